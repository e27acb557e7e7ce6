// The test fixture of BRK3's windows: the simulated third-generation
// chassis (hubsim with tools/hubsim/scenarios/brk3.scenario) registered in
// the device registry with its community (no fallback of a community
// index to the device's own), BRK3 loaded by name as the platform loads it
// (LoadLibrary "BRK3.DLL") and B3STATUSCREATE called in the platform's
// form, under the manual clock.
#pragma once

#include <devreg.h>
#include <fixture.h>
#include <hubmodule.h>
#include <hubplatform.h>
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

#include "brk3.h"
#include "pdus.h"
#include "testkit.h"
#include "wintest.h"

namespace brk3test {

// The agent: 127.0.0.1, its identifier the four octets read as a
// little-endian number (the first octet in the low byte).
constexpr uint32_t kDeviceId = 0x0100007F;
// The community the platform hands BRK3 (brk3.scenario's).
constexpr const char kCommunity[] = "brk3-rw";

// MIB names as dotted identifiers, and what the hub received, as KVAR4's
// tests read them.
using k4test::oidOf;
using k4test::Received;

// The enterprise prefix of the templates, as dotted text.
constexpr const char kEnterprise[] = "1.3.6.1.4.1.64999";

class Brk3Test : public ::testing::Test {
protected:
    // Starts the hub with brk3.scenario (and `extra` lines after it when
    // given), registers the device and loads BRK3.
    void SetUp() override { startHost(); }
    // A test may give the whole scenario instead (`whole`), and may start
    // the hub again after hub.stop().
    void startHost(const std::string& extra = {}, const std::string& whole = {}) {
        hubsim::FixtureOptions options;
        const std::string scenario = scenarioDir() + "brk3.scenario";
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
        // A test that starts the hub again keeps the library loaded.
        if (uintptr_t(library) < 32)
            library = LoadLibrary("BRK3.DLL");
        ASSERT_GE(uintptr_t(library), 32u) << "BRK3.DLL loads";
    }
    void TearDown() override {
        for (HWND w : wintest::topLevelWindows())
            if (wintest::exists(w))
                DestroyWindow(w);
        wintest::pumpUntilIdle();
        if (uintptr_t(library) >= 32)
            FreeLibrary(library);
    }
    // brk3.scenario's text with each `from` replaced by its `to` (the
    // first place each stands), for a test's own chassis:
    //     startHost({}, scenarioWith({{"portNumber:port", "portNumber:=99"}}));
    // A `from` that is not in the text fails the test.
    static std::string scenarioWith(const std::vector<std::pair<std::string, std::string>>& edits) {
        std::ifstream in(scenarioDir() + "brk3.scenario");
        std::stringstream all;
        all << in.rdbuf();
        std::string text = all.str();
        for (const auto& [from, to] : edits) {
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                text.replace(at, from.size(), to);
        }
        return text;
    }
    static std::string scenarioDir() {
        const char* source = std::getenv("HUBDESK_SOURCE_DIR");
        return std::string(source ? source : ".") + "/tools/hubsim/scenarios/";
    }

    // The registry's entry: the address, the name and the community.
    virtual void registerDevice() {
        devreg::Device d;
        d.id = kDeviceId;
        d.ipv4 = kDeviceId;
        d.name = "brk3-hub";
        d.communities[2] = kCommunity;
        ASSERT_TRUE(devreg::save(d));
    }

    // B3STATUSCREATE as the platform host calls it (`hubdesk open BRK3
    // 127.0.0.1 brk3-rw`): the host's hidden window as parent, the device
    // identifier and the community. The window is shown as the host shows
    // it when `show`.
    HWND openStatus(bool show = true, int x = 10, int y = 10) {
        if (!hostWindow)
            hostWindow = CreateWindow("static", "hubdesk", WS_POPUP, 0, 0, 10, 10, 0, 0, GetModuleHandle(nullptr),
                                      nullptr);
        const hubplatform::CreateExport* e = hubplatform::findCreateExport("B3STATUSCREATE");
        EXPECT_TRUE(e);
        if (!e)
            return 0;
        hubplatform::CreateArguments a;
        a.instance = library;
        a.parent = hostWindow;
        a.x = x;
        a.y = y;
        a.agent = kDeviceId;
        a.community = kCommunity;
        HWND w = hubplatform::callCreate(GetProcAddress(library, "B3STATUSCREATE"), e->form, a);
        if (show && w && IsWindow(w))
            ShowWindow(w, SW_SHOW);
        wintest::pumpUntilIdle();
        return w;
    }

    // Time passes on both sides: the hub's clock and the window layer's.
    void advance(uint32_t ms) {
        ASSERT_TRUE(hub.advanceMs(ms));
        wintest::advance(ms);
        wintest::pumpUntilIdle();
    }

    // The requests the hub received from the library (the test's own snmp
    // tools use "public" and "private" and are left out), in order: each
    // with its type ("GetRequest", "SetRequest"), community, identifiers
    // and bindings (identifier, value as the record writes it).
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
    // The sets among them.
    std::vector<Pdu> sets() const {
        std::vector<Pdu> out;
        for (Pdu& p : requests())
            if (p.type == "SetRequest")
                out.push_back(std::move(p));
        return out;
    }

    // The number after the type in the snmp tools' value ("INTEGER: 42").
    static int64_t numberOf(const std::string& value) {
        size_t colon = value.find(": ");
        return std::strtoll(value.c_str() + (colon == std::string::npos ? 0 : colon + 2), nullptr, 10);
    }
    // A value the hub serves (as the snmp tools print it), and a number.
    std::string value(const std::string& oid) const { return hub.value(oid, "public"); }
    int64_t served(const std::string& oid) const { return numberOf(value(oid)); }
    // A private object by its tail under the enterprise.
    static std::string tail(const std::string& t) { return std::string(kEnterprise) + "." + t; }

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
    HWND hostWindow = 0;
    HINSTANCE library = 0;
};

} // namespace brk3test
