// Every topic a Help button of RMON or MIBFORGE asks for has its text: a
// title and lines that say what the window shows and what its buttons do.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "handylib.h"
#include "clock.h"
#include "hubwin.h"
#include "wingdi.h"
#include "winpresent.h"
#include "wintest.h"
#include "snapshot_expect.h"
#include "xvfb.h"

namespace {

struct Topic {
    const char* base;
    LONG number;
    const char* title;
};

// The topics the programs' Help buttons and dialogs ask for.
const Topic kTopics[] = {
    {"rmon", 100, "RMON Interfaces"},     {"rmon", 117, "RMON Statistics List"},
    {"rmon", 119, "RMON Statistics"},     {"rmon", 127, "RMON History List"},
    {"rmon", 134, "RMON History"},        {"rmon", 153, "RMON Alarm/Event List"},
    {"rmon", 169, "RMON Alarm Entry"},    {"rmon", 171, "RMON Event Entry"},
    {"rmon", 173, "RMON Event Log"},      {"rmon", 177, "RMON Host Table List"},
    {"rmon", 180, "RMON Hosts"},          {"rmon", 191, "RMON TopN List"},
    {"rmon", 194, "RMON TopN Report"},    {"rmon", 202, "RMON TopN Entry"},
    {"rmon", 205, "RMON Matrix"},         {"rmon", 217, "RMON History Control Entry"},
    {"oidgrove", 132, "MibForge"},
};

TEST(HelpTexts, EveryTopicTheProgramsAskForHasItsText) {
    // A windows folder of our own whose WIN.INI points at the shipped texts.
    char dir[] = "/tmp/hubdesk-help-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("HUBDESK_WINDIR", dir, 1);
    std::ofstream(std::string(dir) + "/WIN.INI")
        << "[HandyLib]\nHelpDirectory=" << std::getenv("HUBDESK_SOURCE_DIR") << "/help\n";
    wintest::Session session;
    for (const Topic& t : kTopics) {
        HWND owner = CreateWindow("static", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
        HANDYSHOWHELP(owner, t.number, t.base);
        std::string text = handylib::helpViewerText(t.base);
        EXPECT_EQ(text.rfind(std::string(t.title) + "\n\n", 0), 0u) << t.base << " " << t.number << ":\n" << text;
        EXPECT_GT(text.size(), 150u) << t.base << " " << t.number;
        if (std::string(t.base) == "rmon" && t.number != 205 && t.number != 180)
            EXPECT_NE(text.find("Help"), std::string::npos) << "what the Help button does, " << t.number;
        HANDYCLOSEHELP(owner, t.base);
        DestroyWindow(owner);
    }
    (void)!std::system((std::string("rm -rf '") + dir + "'").c_str());
}

// On a display, the help window shows its text as soon as it opens: the
// screen is the viewer's picture, text and all, without a click.
TEST(HelpTexts, TheHelpWindowShowsItsTextAtOnceOnTheDisplay) {
    char dir[] = "/tmp/hubdesk-help-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("HUBDESK_WINDIR", dir, 1);
    std::ofstream(std::string(dir) + "/WIN.INI")
        << "[HandyLib]\nHelpDirectory=" << std::getenv("HUBDESK_SOURCE_DIR") << "/help\n";
    wintest::Session session;
    wintest::Xvfb server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(hubwin::startPresenter(server.name().c_str()));
    HWND owner = CreateWindow("static", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    HANDYSHOWHELP(owner, 134, "rmon");
    HWND viewer = handylib::helpViewer("rmon");
    ASSERT_NE(viewer, 0);
    // What the display has had time to show (no input reaches it).
    uint64_t until = hubclock::realMonotonicMs() + 300;
    while (hubclock::realMonotonicMs() < until) {
        hubwin::pumpDescriptors(20);
        wintest::pumpUntilIdle();
    }
    hubwin::PngComparison c = wintest::screenAgainstPicture(viewer, "DISPLAY=" + server.name() + " ",
                                                             wintest::snapshotDir() + "/help");
    EXPECT_TRUE(c.matches) << c.error << " " << c.differing << " pixels differ";
    EXPECT_NE(wintest::text(GetDlgItem(viewer, 1)).find("View Graph"), std::string::npos);
    // The text is drawn: dark pixels on the field's left half (the frame,
    // when drawn again, no longer paints over it).
    HWND field = GetDlgItem(viewer, 1);
    HDC dc = GetDC(field);
    int dark = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            COLORREF p = GetPixel(dc, x, y);
            if (GetRValue(p) + GetGValue(p) + GetBValue(p) < 200) ++dark;
        }
    ReleaseDC(field, dc);
    EXPECT_GT(dark, 200);
    HANDYCLOSEHELP(owner, "rmon");
    DestroyWindow(owner);
    hubwin::stopPresenter();
    (void)!std::system((std::string("rm -rf '") + dir + "'").c_str());
}

}  // namespace
