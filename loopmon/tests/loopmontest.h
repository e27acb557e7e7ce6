// What LOOPMON's window tests share: the simulated token ring module
// (tools/hubsim/scenarios/loopmon.scenario, or a text of the test's own),
// enrolled in the device registry with its communities by index (2
// "private", 11 "ring-rw"); a host window and, as its child, the calling
// window that holds a QVALINK reference to the module; the library loaded
// as the platform loads it; and window pictures.
#pragma once

#include <devreg.h>
#include <fixture.h>
#include <qvalink.h>
#include <snapshot_expect.h>
#include <winsnapshot.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testkit.h"
#include "windows.h"
#include "wintest.h"

namespace loopmontest {

using wintest::childText;

// The module's identity: 127.0.0.1, its station's MAC.
constexpr DWORD kAgent = 0x0100007F;  // 127.0.0.1 as stored
constexpr uint8_t kModuleMac[6] = {0x10, 0x00, 0x5A, 0x00, 0x00, 0x01};
inline constexpr char kDeviceCommunity[] = "private";
inline constexpr char kRingCommunity[] = "ring-rw";
// Under the enterprise.
inline const std::string kP = ".1.3.6.1.4.1.64999";

// The module's scenario as it stands in the tree.
inline std::string moduleScenario() {
    const char* src = std::getenv("HUBDESK_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : ".") + "/tools/hubsim/scenarios/loopmon.scenario");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The scenario with its token ring boards (slots 2 and 3) replaced by the
// lines given.
inline std::string moduleScenarioWithBoards(const std::string& boards) {
    std::istringstream in(moduleScenario());
    std::string out, line;
    while (std::getline(in, line))
        if (line.rfind("board slot=2 ", 0) != 0 && line.rfind("board slot=3 ", 0) != 0)
            out += line + "\n";
    return out + boards + "\n";
}

inline LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class LoopmonTest : public ::testing::Test {
protected:
    // The module in the platform's device registry, with its chassis and
    // ring communities (the registry lives in the ini WIN.INI names).
    static void enrollModule() {
        devreg::Device d;
        d.id = kAgent;
        d.ipv4 = kAgent;
        std::copy(kModuleMac, kModuleMac + 6, d.mac);
        d.name = "ring-hub";
        d.communities = {{2, kDeviceCommunity}, {11, kRingCommunity}};
        ASSERT_TRUE(devreg::enroll(d));
    }
    // Starts the module (the scenario text, or the tree's), registers it
    // and makes the host and calling windows; the calling window holds the
    // reference unless `reference` is false.
    void startModule(const std::string& scenario = {}, bool reference = true) {
        hubsim::FixtureOptions options;
        options.scenarioText = scenario.empty() ? moduleScenario() : scenario;
        std::string error;
        ASSERT_TRUE(hub.start(options, error)) << error;
        testkit::useDeviceTestEnvironment(hub.port());
        ASSERT_NO_FATAL_FAILURE(enrollModule());
        WNDCLASS wc{};
        wc.lpfnWndProc = hostProc;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "LoopmonTestHost";
        if (!GetClassInfo(wc.hInstance, wc.lpszClassName, &wc))
            ASSERT_TRUE(RegisterClass(&wc));
        host = CreateWindow("LoopmonTestHost", "host", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, GetModuleHandle(nullptr),
                            nullptr);
        ASSERT_TRUE(host);
        caller = CreateWindow("LoopmonTestHost", "", WS_CHILD, 0, 0, 0, 0, host, static_cast<HMENU>(1),
                              GetModuleHandle(nullptr), nullptr);
        ASSERT_TRUE(caller);
        if (reference)
            ASSERT_EQ(QVLNEWREFERENCE(caller, kAgent, kDeviceCommunity, 0, 0), QVL_OK);
        library = LoadLibrary("LOOPMON.DLL");
        ASSERT_GE(static_cast<unsigned>(library), 32u);
        wintest::pumpUntilIdle();
    }
    void TearDown() override {
        for (HWND w : wintest::topLevelWindows())
            if (wintest::exists(w) && w != host)
                DestroyWindow(w);
        if (host && wintest::exists(host))
            DestroyWindow(host);
        wintest::pumpUntilIdle();
        if (library >= 32)
            FreeLibrary(library);
    }
    template <typename Proc>
    Proc exportOf(const char* name) {
        return reinterpret_cast<Proc>(GetProcAddress(library, name));
    }
    // One more poll: the module's clock and the engine's both move on by
    // `ms` (the engine polls its continuous requests every 2 s).
    void poll(uint32_t ms = 2000) {
        ASSERT_TRUE(hub.advanceMs(ms));
        wintest::advance(ms);
        wintest::pumpUntilIdle();
    }
    // The number a get of `oid` answers with the ring's community.
    uint64_t number(const std::string& oid) {
        std::string v = hub.value(oid, kRingCommunity);
        size_t colon = v.find(':');
        return std::strtoull(v.substr(colon == std::string::npos ? 0 : colon + 1).c_str(), nullptr, 10);
    }
    std::vector<std::string> pdus(const std::string& kind, const std::string& prefix) {
        return testkit::received(hub.record(), kind, prefix);
    }
    // A snapshot into the test's folder, and under its docs name into
    // HUBDESK_DOCS_DIR when that is set.
    void picture(HWND hwnd, const std::string& name) {
        const std::string path = hub.workDir() + "/" + name;
        ASSERT_TRUE(hubwin::saveWindowPng(hwnd, path));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
        const wintest::ClippedTextAllowed scale(
            "0%                                         100%",
            "the frame sizes' scale spaces \"100%\" out to the bars' end with 41 blanks, which with the "
            "figures need 159 pixels of the label's 148");
        EXPECT_TRUE(wintest::textsFit(hwnd)) << name;
        if (const char* docs = std::getenv("HUBDESK_DOCS_DIR"); docs && *docs)
            ASSERT_TRUE(hubwin::saveWindowPng(hwnd, std::string(docs) + "/" + name));
    }
    std::vector<std::string> boxTexts() { return wintest::boxTexts(); }

    wintest::Session session;
    hubsim::HubsimProcess hub;
    HWND host = 0;
    HWND caller = 0;
    HINSTANCE library = 0;
};

}  // namespace loopmontest
