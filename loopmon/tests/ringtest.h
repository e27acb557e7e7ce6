// What the tests of the ring-level windows share: hubsim playing the token
// ring module of tools/hubsim/scenarios/loopmon.scenario, the module in
// the device registry with its chassis (index 2) and token ring (index 11)
// communities and no fallback, LOOPMON.DLL loaded as the platform loads
// it, and a calling window that holds a QVALINK reference to the module,
// the child of a host window (the new windows' owner).
#pragma once

#include <gtest/gtest.h>

#include <devreg.h>
#include <fixture.h>
#include <qvalink.h>
#include <testkit.h>
#include <winsnapshot.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hubplatform.h"
#include "windows.h"
#include "wintest.h"

namespace ringtest {

// The maker's enterprise and the module's objects the tests read back.
inline const std::string kP = "1.3.6.1.4.1.64999";
inline const std::string kRingMgmt = kP + ".4.1.";      // .n.0
inline const std::string kRingStats = kP + ".4.3.";     // .n.0
inline const std::string kRingAlarms = kP + ".4.4.";    // .n.0
inline const std::string kStation = kP + ".1.2.2.2.3.2."; // .column.MAC
inline const std::string kHost = kP + ".1.2.2.2.3.3.1."; // .7.0, .15.0
// The module's station 10-00-5A-00-00-01, as an instance.
inline const std::string kModuleInstance = "16.0.90.0.0.1";

constexpr DWORD kAgentId = 0x0100007F; // 127.0.0.1 as stored
constexpr uint8_t kModuleMac[6] = {0x10, 0x00, 0x5A, 0x00, 0x00, 0x01};
inline const char kChassisCommunity[] = "private";
inline const char kRingCommunity[] = "ring-rw";

// The number in a value the snmp tools print ("Counter32: 12" -> 12,
// "Timeticks: (120000) 0:20:00.00" -> 120000).
inline long long numberIn(const std::string& value) {
    size_t colon = value.find(": ");
    size_t at = colon == std::string::npos ? 0 : colon + 2;
    if (at < value.size() && value[at] == '(')
        ++at;
    return std::strtoll(value.c_str() + at, nullptr, 10);
}

class RingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        hubsim::FixtureOptions options;
        options.scenarioPath = std::string(std::getenv("HUBDESK_SOURCE_DIR")) +
                               "/tools/hubsim/scenarios/loopmon.scenario";
        std::string error;
        ASSERT_TRUE(hub.start(options, error)) << error;
        testkit::useDeviceTestEnvironment(hub.port());
        library = LoadLibrary("LOOPMON.DLL");
        ASSERT_GE(unsigned(library), 32u);
        devreg::Device device;
        device.id = kAgentId;
        device.ipv4 = kAgentId;
        std::memcpy(device.mac, kModuleMac, sizeof device.mac);
        device.name = "ring-hub";
        device.communities = {{2, kChassisCommunity}, {11, kRingCommunity}};
        ASSERT_TRUE(devreg::enroll(device));
        WNDCLASS wc = {};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "RingTestHost";
        RegisterClass(&wc);
        host = CreateWindow("RingTestHost", "Host", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
        caller = CreateWindow("RingTestHost", "", WS_CHILD, 0, 0, 0, 0, host, HMENU(1), 0, nullptr);
        ASSERT_EQ(QVLNEWREFERENCE(caller, kAgentId, kChassisCommunity, 0, 0), QVL_OK);
    }
    void TearDown() override {
        for (HWND w : wintest::topLevelWindows())
            if (wintest::exists(w))
                DestroyWindow(w);
        wintest::pumpUntilIdle();
        if (unsigned(library) >= 32u)
            FreeLibrary(library);
    }

    template <typename F>
    F exported(const char* name) {
        F f = reinterpret_cast<F>(GetProcAddress(library, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    // A calling window of the host that holds no reference.
    HWND unreferencedCaller() {
        return CreateWindow("RingTestHost", "", WS_CHILD, 0, 0, 0, 0, host, HMENU(2), 0, nullptr);
    }

    std::string ring(const std::string& oid) const { return hub.value(oid, kRingCommunity); }
    long long ringNumber(const std::string& oid) const { return numberIn(ring(oid)); }
    // The PDUs of one kind the hub received with a binding under `prefix`.
    std::vector<std::string> received(const std::string& kind, const std::string& prefix) const {
        return testkit::received(hub.record(), kind, prefix);
    }

    // The boxes shown since the last clearBoxes, as "caption: text".
    static std::vector<std::string> shownBoxes() {
        std::vector<std::string> out;
        for (const auto& b : wintest::boxes())
            out.push_back(b.caption + ": " + b.text);
        return out;
    }

    // Makes the hub silent and lets `polls` polls of a window fail.
    void silence(int polls) {
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        wintest::setSocketPatience(50);
        for (int i = 0; i < polls; ++i)
            wintest::advance(10000);
    }
    void speakAgain() {
        ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
        wintest::restoreSocketPatience();
        wintest::advance(10000);
    }

    // A snapshot into the hub's work folder, and under its docs name into
    // HUBDESK_DOCS_DIR when that is set.
    void picture(HWND hwnd, const std::string& name) {
        const std::string path = hub.workDir() + "/" + name;
        ASSERT_TRUE(hubwin::saveWindowPng(hwnd, path));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
        if (const char* docs = std::getenv("HUBDESK_DOCS_DIR"); docs && *docs)
            ASSERT_TRUE(hubwin::saveWindowPng(hwnd, std::string(docs) + "/" + name));
    }

    wintest::Session session;
    hubsim::HubsimProcess hub;
    testkit::NoRetries noRetries;
    HINSTANCE library = 0;
    HWND host = 0, caller = 0;
    DWORD agent = kAgentId;
};

} // namespace ringtest
