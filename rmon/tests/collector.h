// What the tests of the windows on the hub's collector (and the pictures
// of the console's windows) share: the simulated hub with a scenario of
// its own, the interfaces window that opens the other windows, readers of
// lists and of the hub's PDU record, and window snapshots.
#pragma once

#include "testagent.h"

#include <fixture.h>
#include <snmpcore.h>
#include <winsnapshot.h>
#include <snapshot_expect.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "clipped_texts.h"
#include "rmon.h"

namespace collectortest {

constexpr int kIfList = 3, kIfHosts = 8;
// The host and matrix control list's children.
constexpr int kHostList = 3, kHostView = 6, kHostCreate = 15, kHostDelete = 17, kHostRefresh = 19;
constexpr int kMatrixList = 10, kMatrixView = 7, kMatrixCreate = 16, kMatrixDelete = 18, kMatrixRefresh = 20;

using wintest::listLines;

using testkit::defaultScenarioWith;
using testkit::received;

using enginetest::NoRetries;

class CollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        rmon::g_instance = GetModuleHandle(nullptr);
        WNDCLASS known = {};
        if (!GetClassInfo(rmon::g_instance, "RMONInterfaces", &known))
            ASSERT_TRUE(rmon::RegisterClasses(rmon::g_instance));
    }
    void TearDown() override {
        for (HWND w : wintest::topLevelWindows())
            if (wintest::exists(w) && w != interfaces)
                DestroyWindow(w);
        if (interfaces && wintest::exists(interfaces))
            DestroyWindow(interfaces);
        wintest::pumpUntilIdle();
    }

    // Starts the hub and presses `button` of the interfaces window for the
    // interface on the given line of its list (0 is ifIndex 1); answers
    // the top-level window of class `opened`.
    HWND openFromInterfaces(const std::string& scenarioText, int ifLine, int button, const char* opened) {
        hubsim::FixtureOptions options;
        options.scenarioText = scenarioText;
        std::string error;
        if (!hub.start(options, error)) {
            ADD_FAILURE() << error;
            return 0;
        }
        enginetest::useTestEnvironment(hub.port());
        interfaces = rmon::CreateInterfacesWindow(0, rmon::g_instance, 0, 0, "127.0.0.1 public OV");
        if (!interfaces)
            return 0;
        ShowWindow(interfaces, SW_SHOW);
        wintest::pumpUntilIdle();
        SendDlgItemMessage(interfaces, kIfList, LB_SETCURSEL, WPARAM(ifLine), 0);
        wintest::command(interfaces, button);
        wintest::pumpUntilIdle();
        return wintest::findTopLevel(opened);
    }
    // The host and matrix control list of an interface.
    HWND openHostList(const std::string& scenarioText = {}, int ifLine = 0) {
        return openFromInterfaces(scenarioText, ifLine, kIfHosts, "RMONHostList");
    }

    // Opens the host table (or the matrix) of the list's line `line`.
    HWND view(HWND list, bool matrix, int line = 0) {
        SendDlgItemMessage(list, matrix ? kMatrixList : kHostList, LB_SETCURSEL, WPARAM(line), 0);
        wintest::command(list, matrix ? kMatrixView : kHostView);
        wintest::pumpUntilIdle();
        return wintest::findTopLevel(matrix ? "RMONMatrix" : "RMONHost");
    }

    // A snapshot into the test's temporary folder, and under its docs name
    // into HUBDESK_DOCS_DIR when that is set.
    void picture(HWND hwnd, const std::string& name) {
        const std::string path = hub.workDir() + "/" + name;
        ASSERT_TRUE(hubwin::saveWindowPng(hwnd, path));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
        const rmon_tests::ClippedTexts allowed;
        EXPECT_TRUE(wintest::textsFit(hwnd)) << name;
        if (const char* docs = std::getenv("HUBDESK_DOCS_DIR"); docs && *docs)
            ASSERT_TRUE(hubwin::saveWindowPng(hwnd, std::string(docs) + "/" + name));
    }

    // Silences the hub and presses each button (whose reads disable it);
    // answers once they are enabled again, having given every read of the
    // round the time to fail.
    void pressWhileSilent(HWND w, std::initializer_list<int> buttons) {
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        wintest::setSocketPatience(100); // no answer is coming
        wintest::clearBoxes();
        for (int id : buttons)
            wintest::command(w, id);
        for (int id : buttons)
            for (int i = 0; i < 10 && !wintest::enabled(wintest::child(w, id)); ++i)
                wintest::advance(5000);
        wintest::advance(5000);
        // Every request has timed out by now; the answers that come once
        // the hub speaks again are waited for as usual.
        wintest::restoreSocketPatience();
    }

    wintest::Session session;
    hubsim::HubsimProcess hub;
    HWND interfaces = 0;
};

} // namespace collectortest
