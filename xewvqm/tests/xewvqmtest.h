// The test fixture of XEWVQM's windows: the simulated Ethernet/WAN module
// (hubsim with tools/hubsim/scenarios/xewvqm.scenario, or that scenario
// with lines of a test's own after it) registered in the device registry
// with the module's community "xew-rw" for every index (no fallback to
// another community), XEWVQM loaded by name as the platform loads it
// (LoadLibrary "XEWVQM.DLL") and XEBRSTATUSCREATE called in the platform's
// form, under the manual clock.
#pragma once

#include <devreg.h>
#include <fixture.h>
#include <hubmodule.h>
#include <hubplatform.h>
#include <qvalink.h>
#include <snapshot_expect.h>
#include <winsnapshot.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdus.h"
#include "testkit.h"
#include "wintest.h"
#include "xewvqm.h"

namespace xewtest {

// The module's community, and a read-only one of the same view.
constexpr const char kCommunity[] = "xew-rw";
constexpr const char kReadOnlyCommunity[] = "xew-ro";
constexpr WORD kIndexes[] = {1, 2};

// The agent: 127.0.0.1, its identifier the four octets read as a
// little-endian number (the first octet in the low byte).
constexpr uint32_t kDeviceId = 0x0100007F;

// The interfaces of xewvqm.scenario (bridge port n on interface n).
struct ScenarioPort {
    int type;
    uint32_t speed;
    const char* mac;
    int stpState;
};
constexpr ScenarioPort kPorts[] = {
    {6, 10000000, "00-00-81-60-00-11", 5}, {6, 10000000, "00-00-81-60-00-12", 2},
    {9, 16000000, "00-00-81-60-00-13", 1}, {6, 10000000, "00-00-81-60-00-14", 4},
    {23, 1544000, "00-00-81-60-00-15", 5}, {23, 9600, "00-00-81-60-00-16", 3},
};
constexpr int kIfNumber = 6;

using k4test::oidOf;
using k4test::Received;

class XewTest : public ::testing::Test {
protected:
    void SetUp() override { startHost(); }
    // Starts the hub with xewvqm.scenario (and `extra` lines after it when
    // given), registers the device with `community` and loads XEWVQM.
    // A test may give the whole scenario instead (`whole`).
    void startHost(const std::string& extra = {}, const std::string& whole = {}) {
        hubsim::FixtureOptions options;
        const std::string scenario = scenarioDir() + "xewvqm.scenario";
        if (!whole.empty())
            options.scenarioText = whole;
        else if (extra.empty())
            options.scenarioPath = scenario;
        else
            options.scenarioText = "include file=" + scenario + "\n" + extra + "\n";
        std::string error;
        ASSERT_TRUE(hub.start(options, error)) << error;
        env = testkit::useDeviceTestEnvironment(hub.port());
        registerDevice();
        library = LoadLibrary("XEWVQM.DLL");
        ASSERT_GE(uintptr_t(library), 32u) << "XEWVQM.DLL loads";
    }
    void TearDown() override {
        for (HWND w : wintest::topLevelWindows())
            if (wintest::exists(w))
                DestroyWindow(w);
        wintest::pumpUntilIdle();
        if (uintptr_t(library) >= 32)
            FreeLibrary(library);
    }
    // xewvqm.scenario's text with `from` replaced by `to`.
    static std::string scenarioWith(const std::string& from, const std::string& to) {
        std::ifstream in(scenarioDir() + "xewvqm.scenario");
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            s.replace(at, from.size(), to);
        return s;
    }
    static std::string scenarioDir() {
        const char* source = std::getenv("HUBDESK_SOURCE_DIR");
        return std::string(source ? source : ".") + "/tools/hubsim/scenarios/";
    }

    void registerDevice() {
        devreg::Device d;
        d.id = kDeviceId;
        d.ipv4 = kDeviceId;
        d.name = "xew-bridge";
        for (WORD i : kIndexes)
            d.communities[i] = deviceCommunity;
        ASSERT_TRUE(devreg::save(d));
    }

    // XEBRSTATUSCREATE as the platform host calls it (`hubdesk open XEWVQM
    // 127.0.0.1 xew-rw`): the library's instance, the host's hidden window
    // as parent, the device identifier and the device community. Shown as
    // the host shows it when `show`.
    HWND openStatus(bool show = true, int x = 10, int y = 10) {
        const hubplatform::CreateExport* e = hubplatform::findCreateExport("XEBRSTATUSCREATE");
        EXPECT_TRUE(e);
        if (!e)
            return 0;
        hubplatform::CreateArguments a;
        a.instance = library;
        a.parent = host();
        a.x = x;
        a.y = y;
        a.agent = kDeviceId;
        a.community = deviceCommunity.c_str();
        HWND w = hubplatform::callCreate(GetProcAddress(library, "XEBRSTATUSCREATE"), e->form, a);
        if (show && w && IsWindow(w))
            ShowWindow(w, SW_SHOW);
        wintest::pumpUntilIdle();
        return w;
    }
    HWND host() {
        if (!hostWindow)
            hostWindow = CreateWindow("static", "hubdesk", WS_POPUP, 0, 0, 10, 10, 0, 0, GetModuleHandle(nullptr),
                                      nullptr);
        return hostWindow;
    }

    // Time passes on both sides: the hub's clock and the window layer's.
    void advance(uint32_t ms) {
        ASSERT_TRUE(hub.advanceMs(ms));
        wintest::advance(ms);
        wintest::pumpUntilIdle();
    }
    // Polling timer ticks (and the replies they bring), `ticks` of them.
    void settle(int ticks = 12, uint32_t ms = 1000) {
        for (int i = 0; i < ticks; ++i)
            advance(ms);
    }

    // The requests the hub received from the library (the test's own snmp
    // tools use "public" and "private" and are left out), in order.
    struct Pdu {
        std::string type, community;
        std::vector<std::string> oids;
        std::vector<std::pair<std::string, std::string>> bindings;
    };
    std::vector<Pdu> requests() const {
        std::vector<Pdu> out;
        for (Received& r : k4test::receivedPdus(hub.record())) {
            if (r.community == "public" || r.community == "private")
                continue;
            Pdu p{r.kind, r.community, {}, std::move(r.bindings)};
            for (const auto& [oid, value] : p.bindings)
                p.oids.push_back(oid);
            out.push_back(std::move(p));
        }
        return out;
    }
    // The sets the hub received, each binding as (identifier, value).
    std::vector<std::pair<std::string, std::string>> sets() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const Pdu& p : requests())
            if (p.type == "SetRequest")
                out.insert(out.end(), p.bindings.begin(), p.bindings.end());
        return out;
    }
    // How many requests named an object (a dotted prefix), optionally with
    // a type and a community.
    size_t countRequests(const std::string& prefix, const std::string& type = {},
                         const std::string& community = {}) const {
        size_t n = 0;
        for (const Pdu& p : requests()) {
            if ((!type.empty() && p.type != type) || (!community.empty() && p.community != community))
                continue;
            for (const std::string& oid : p.oids)
                if (oid.rfind(prefix, 0) == 0) {
                    ++n;
                    break;
                }
        }
        return n;
    }

    // The number after the type in the snmp tools' value ("INTEGER: 42").
    static int64_t numberOf(const std::string& value) {
        size_t colon = value.find(": ");
        return std::strtoll(value.c_str() + (colon == std::string::npos ? 0 : colon + 2), nullptr, 10);
    }
    // What the hub serves for an object (snmpget with "public").
    std::string served(const std::string& name, const std::string& instance = ".0") const {
        return hub.value(oidOf(name, instance), "public");
    }
    int64_t servedNumber(const std::string& name, const std::string& instance = ".0") const {
        return numberOf(served(name, instance));
    }

    // A snapshot into the hub's work folder, and under its docs name into
    // HUBDESK_DOCS_DIR when that is set.
    void picture(HWND hwnd, const std::string& name) {
        const std::string path = hub.workDir() + "/" + name;
        ASSERT_TRUE(hubwin::saveWindowPng(hwnd, path));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
        EXPECT_TRUE(wintest::textsFit(hwnd)) << name;
        if (const char* docs = std::getenv("HUBDESK_DOCS_DIR"); docs && *docs)
            ASSERT_TRUE(hubwin::saveWindowPng(hwnd, std::string(docs) + "/" + name));
    }

    wintest::Session session;
    hubsim::HubsimProcess hub;
    testkit::DeviceEnvironment env;
    std::string deviceCommunity = kCommunity;
    HWND hostWindow = 0;
    HINSTANCE library = 0;
};

} // namespace xewtest
