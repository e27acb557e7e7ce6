// The fixture the device libraries' window tests share: a simulated device
// (hubsim started on one of tools/hubsim/scenarios/), the device registered
// by the test (no fallback of a community index to the device's own), the
// library loaded by name as the platform loads it, its create function
// called in the platform's form, under the manual clock; what the hub
// received read back from its PDU record, and pictures.
//
//     class Brk3Test : public testkit::DeviceLibraryTest {
//         void SetUp() override { startDevice("brk3.scenario", "BRK3.DLL"); }
//         void registerDevice() override { ... devreg::save(d) ... }
//     };
#pragma once

#include <devreg.h>
#include <fixture.h>
#include <hubmodule.h>
#include <hubplatform.h>
#include <snapshot_expect.h>
#include <winsnapshot.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pdurecord.h"
#include "testkit.h"
#include "wintest.h"

namespace testkit {

class DeviceLibraryTest : public ::testing::Test {
protected:
    // Starts the hub with `scenarioFile` of the scenarios folder (and
    // `extra` lines after it when given, or the `whole` text instead),
    // registers the device and loads `libraryName` ("ORLN.DLL"). A test
    // that starts the hub again after hub.stop() keeps the library loaded.
    void startDevice(const std::string& scenarioFile, const char* libraryName, const std::string& extra = {},
                     const std::string& whole = {}) {
        hubsim::FixtureOptions options;
        const std::string scenario = scenarioDir() + scenarioFile;
        if (!whole.empty())
            options.scenarioText = whole;
        else if (extra.empty())
            options.scenarioPath = scenario;
        else
            options.scenarioText = "include file=" + scenario + "\n" + extra + "\n";
        std::string error;
        ASSERT_TRUE(hub.start(options, error)) << error;
        env = useDeviceTestEnvironment(hub.port());
        registerDevice();
        if (uintptr_t(library) < 32)
            library = LoadLibrary(libraryName);
        ASSERT_GE(uintptr_t(library), 32u) << libraryName << " loads";
    }
    // The registry's entry of the device the test opens.
    virtual void registerDevice() = 0;

    void TearDown() override {
        for (HWND w : wintest::topLevelWindows())
            if (wintest::exists(w))
                DestroyWindow(w);
        wintest::pumpUntilIdle();
        if (uintptr_t(library) >= 32)
            FreeLibrary(library);
    }

    static std::string scenarioDir() {
        const char* source = std::getenv("HUBDESK_SOURCE_DIR");
        return std::string(source ? source : ".") + "/tools/hubsim/scenarios/";
    }
    // `scenarioFile`'s text with each `from` replaced by its `to` (the
    // first place each stands), for a test's own device; a `from` that is
    // not in the text fails the test.
    static std::string editedScenario(const std::string& scenarioFile,
                                      const std::vector<std::pair<std::string, std::string>>& edits) {
        std::ifstream in(scenarioDir() + scenarioFile);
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

    // The library's create export `name` as the platform host calls it
    // (`hubdesk open LIBRARY 127.0.0.1 COMMUNITY`): the library's instance,
    // the host's hidden window as parent, the device identifier and the
    // community. The window is shown as the host shows it when `show`.
    HWND openThroughPlatform(const char* name, uint32_t agent, const char* community, bool show = true, int x = 10,
                             int y = 10) {
        host();
        const hubplatform::CreateExport* e = hubplatform::findCreateExport(name);
        EXPECT_TRUE(e) << name;
        if (!e)
            return 0;
        hubplatform::CreateArguments a;
        a.instance = library;
        a.parent = hostWindow;
        a.x = x;
        a.y = y;
        a.agent = agent;
        a.community = community;
        HWND w = hubplatform::callCreate(GetProcAddress(library, name), e->form, a);
        if (show && w && IsWindow(w))
            ShowWindow(w, SW_SHOW);
        wintest::pumpUntilIdle();
        return w;
    }

    // The host's hidden window (made on first use): the parent the
    // platform gives a library's windows, and a test's own opens.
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
        for (Received& r : receivedPdus(hub.record())) {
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
    DeviceEnvironment env;
    HWND hostWindow = 0;
    HINSTANCE library = 0;
};

} // namespace testkit
