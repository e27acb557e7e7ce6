/*
 * Calls the three error box functions and checks the boxes that wintest records: text, caption,
 * owner and style. The strings come from the test program's own table, so which numbers that table
 * holds decides the path a case takes. Recorded boxes pile up until they are cleared, which lets a
 * test count them.
 */
#include <gtest/gtest.h>

#include "faultlib.h"
#include "wintest.h"

namespace {

class FaultTest : public ::testing::Test {
protected:
    // The class is registered on the first call; registering the same name again would fail, so
    // the probe comes first.
    HWND owner(const char* caption) {
        WNDCLASS probe;
        if (!GetClassInfo(0, "FaultTestOwner", &probe)) {
            WNDCLASS wc{};
            wc.style = CS_GLOBALCLASS;
            wc.lpfnWndProc = DefWindowProc;
            wc.lpszClassName = "FaultTestOwner";
            RegisterClass(&wc);
        }
        return CreateWindow("FaultTestOwner", caption, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0,
                            0, nullptr);
    }
    // A null module name gives the running program, whose string table plays the caller's.
    static HINSTANCE self() { return GetModuleHandle(nullptr); }
    wintest::Session session;
};

struct IdCase {
    WORD id;
    const char* text;
};

TEST_F(FaultTest, ShowIdTakesTheCallersStringThenTheSharedTextThenTheNumber) {
    // 1001 is in both tables, with different texts, which proves the order of the search. 650 is
    // in neither and is formatted as a number.
    static const IdCase kCases[] = {
        {1001, "Can't create the status window."},  // the table's own text wins
        {104, "Can't Create Window."},
        {1022, "Low on memory."},                    // not in the table: shared text
        {1005, "Transmission failure."},
        {650, "Error 650."},
    };
    HWND w = owner("RMON Statistics");
    for (const IdCase& c : kCases) {
        wintest::clearBoxes();
        EXPECT_EQ(FAULTSHOWID(self(), c.id, w), IDOK);
        ASSERT_EQ(wintest::boxes().size(), 1u) << c.id;
        const hubwin::RecordedBox& box = wintest::boxes()[0];
        EXPECT_EQ(box.text, c.text) << c.id;
        EXPECT_EQ(box.caption, "RMON Statistics");
        EXPECT_EQ(box.owner, w);
        EXPECT_EQ(box.style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    }
}

// A destroyed window and a null owner must end alike: no owner, and a caption that is empty but
// not null, as MessageBox titles a null one "Error".
TEST_F(FaultTest, ShowIdWithoutALiveOwnerStillShowsTheBoxWithAnEmptyCaption) {
    HWND gone = owner("gone");
    DestroyWindow(gone);
    FAULTSHOWID(self(), 1001, gone);
    FAULTSHOWID(self(), 1001, 0);
    ASSERT_EQ(wintest::boxes().size(), 2u);
    for (const hubwin::RecordedBox& box : wintest::boxes()) {
        EXPECT_EQ(box.owner, 0);
        EXPECT_EQ(box.caption, "");
        EXPECT_TRUE(box.hasCaption);
        EXPECT_EQ(box.text, "Can't create the status window.");
    }
}

TEST_F(FaultTest, ShowIdCaptionTakesBothStringsAndFallsBackToError) {
    FAULTSHOWIDCAPTION(self(), 1302, 1300);
    // Neither number is known. The text falls back to the number, but the caption becomes plain
    // "Error" and not "Error 500."
    FAULTSHOWIDCAPTION(self(), 650, 500);
    ASSERT_EQ(wintest::boxes().size(), 2u);
    EXPECT_EQ(wintest::boxes()[0].text, "Can't create polling timer.");
    EXPECT_EQ(wintest::boxes()[0].caption, "Bridge Status");
    EXPECT_EQ(wintest::boxes()[0].owner, 0);
    EXPECT_EQ(wintest::boxes()[1].text, "Error 650.");
    EXPECT_EQ(wintest::boxes()[1].caption, "Error");
}

TEST_F(FaultTest, ShowTextIsModalSoASecondBoxFollowsTheFirst) {
    std::vector<std::string> shown;
    int timerTicks = 0;
    HWND w = owner("poller");
    SetTimer(w, 1, 100, [](HWND, UINT, UINT, DWORD) {});
    // The handler plays the user. It moves the clock on by one timer period and pumps messages
    // before it dismisses the box, so each of the three boxes yields one WM_TIMER and the final
    // count is 3.
    wintest::onBox([&](const hubwin::RecordedBox& box) {
        shown.push_back(box.text);
        // Messages go on while the box is up.
        session.clock().advance(100);
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER) ++timerTicks;
            DispatchMessage(&msg);
        }
        return IDOK;
    });
    EXPECT_EQ(FAULTSHOWTEXT("Can't Create CommCls", "Status"), IDOK);
    EXPECT_EQ(shown.size(), 1u) << "returns only once dismissed";
    FAULTSHOWTEXT("Timed out", "Status");
    FAULTSHOWTEXT("Ageing time must be between 1 and 1440", "");
    ASSERT_EQ(wintest::boxes().size(), 3u);
    EXPECT_EQ(shown, (std::vector<std::string>{"Can't Create CommCls", "Timed out",
                                               "Ageing time must be between 1 and 1440"}));
    EXPECT_EQ(wintest::boxes()[1].caption, "Status");
    EXPECT_EQ(wintest::boxes()[2].caption, "");
    EXPECT_EQ(timerTicks, 3);
}

}  // namespace
