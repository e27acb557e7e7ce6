/*
 * Takes the console's start and end calls through one run: settings written to a temporary profile
 * must take effect at the start, and the stop must close a help viewer and write the trace to its
 * file.
 */
#include <gtest/gtest.h>
#include <tempdir.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "handylib.h"
#include "rostra.h"
#include "wintest.h"

namespace {

TEST(Rostra, StartReadsTheSettingsAndStopClosesHelpAndFlushesTheTrace) {
    wintest::Session session;
    const testkit::TempDir folder("rostra");
    const std::string dir = folder.str();
    setenv("HUBDESK_WINDIR", dir.c_str(), 1);
    std::string trace = dir + "/trace.log";
    // Read while no trace switch is set, so the later check proves that the start reads the
    // settings again.
    handylib::reloadSettings();
    EXPECT_FALSE(HANDYTRACEON(0, 0));
    WriteProfileString("HandyLib", "Trace", "1");
    WriteProfileString("HandyLib", "TraceFile", trace.c_str());

    ROSTRASTART();
    ROSTRASTART();  // a second start changes nothing
    EXPECT_TRUE(HANDYTRACEON(0, 0));
    HANDYTRACE("started", "WinMain", 1, "rmon");

    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "RostraTestWindow";
    RegisterClass(&wc);
    HWND w = CreateWindow("RostraTestWindow", "x", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0);
    HANDYSHOWHELP(w, 100, "rmon");
    ASSERT_NE(handylib::helpViewer("rmon"), 0);

    ROSTRASTOP();
    EXPECT_EQ(handylib::helpViewer("rmon"), 0);
    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "rmon(1) WinMain: started\n");
    ROSTRASTOP();  // and a second stop is harmless

    // Drops the temporary profile's settings, so later tests do not inherit them.
    unsetenv("HUBDESK_WINDIR");
    handylib::reloadSettings();
}

}  // namespace
