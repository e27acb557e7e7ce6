/*
 * Checks the helpers that work on windows: timers, single bytes in the extra bytes, records of
 * which window opened which, placing, and numbers in controls. The timer tests do not wait in real
 * time. They advance the session's clock by exact milliseconds and then let TickCounter drain the
 * message queue. Its count is never reset, so the expected values of pump() are running totals
 * within a test.
 */
#include <vector>

#include "fixture.h"

namespace {

using handytest::HandyTest;

// Counts the WM_TIMERs of a window by pumping each one through a hook.
struct TickCounter {
    explicit TickCounter(HWND w) : window(w) {}
    // The zero filters take messages for any window out of the queue, and all are dispatched, but
    // only WM_TIMER for the watched window is counted. The answer is the total since construction,
    // not the number found by this call.
    int pump() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.hwnd == window) ++ticks;
            DispatchMessage(&msg);
        }
        return ticks;
    }
    HWND window;
    int ticks = 0;
};

TEST_F(HandyTest, PollTimerTicksAtTheSettingsIntervalUntilStopped) {
    setting("PollInterval", "3");
    HWND w = window();
    TickCounter t(w);
    // The start helpers answer 0 for success and something else for failure.
    ASSERT_EQ(HANDYSTARTPOLLTIMER(w), 0);
    // The setting is in seconds, so the tick is due at 3000 ms: nothing at 2999, one at the next
    // millisecond.
    session.clock().advance(2999);
    EXPECT_EQ(t.pump(), 0);
    session.clock().advance(1);
    EXPECT_EQ(t.pump(), 1);
    // A modal box held the loop for ten intervals: one tick, not ten.
    session.clock().advance(30000);
    EXPECT_EQ(t.pump(), 2);
    HANDYSTOPTIMER(w);
    session.clock().advance(30000);
    EXPECT_EQ(t.pump(), 2);
    HANDYSTOPTIMER(w);  // a second stop, with no timer, is harmless
}

TEST_F(HandyTest, PollIntervalDefaultsToFiveSeconds) {
    HWND w = window();
    TickCounter t(w);
    ASSERT_EQ(HANDYSTARTPOLLTIMER(w), 0);
    session.clock().advance(4999);
    EXPECT_EQ(t.pump(), 0);
    session.clock().advance(1);
    EXPECT_EQ(t.pump(), 1);
}

TEST_F(HandyTest, RestartReplacesTheTimerAndStartsItsCountdownOver) {
    HWND w = window();
    TickCounter t(w);
    ASSERT_EQ(HANDYSTARTTIMER(w, 10), 0);
    session.clock().advance(6000);
    // The first timer was due at 10000 ms. Restarted at 6000 it is due at 16000, so the check at
    // 12000 finds nothing and the one at 16000 finds one tick.
    ASSERT_EQ(HANDYSTARTTIMER(w, 10), 0);  // every WM_SHOWWINDOW does this
    session.clock().advance(6000);
    EXPECT_EQ(t.pump(), 0);
    session.clock().advance(4000);
    EXPECT_EQ(t.pump(), 1);
    ASSERT_EQ(HANDYSTARTTIMER(w, 2), 0);  // a new interval replaces the old one
    session.clock().advance(2000);
    EXPECT_EQ(t.pump(), 2);
}

TEST_F(HandyTest, TimerOfZeroSecondsRunsEverySecondAndLongIntervalsWork) {
    HWND w = window();
    TickCounter t(w);
    ASSERT_EQ(HANDYSTARTTIMER(w, 0), 0);
    session.clock().advance(1000);
    EXPECT_EQ(t.pump(), 1);
    ASSERT_EQ(HANDYSTARTTIMER(w, 86400), 0);  // more than 16 bits of milliseconds
    // The one-second timer would have ticked in this span, so an unchanged total also shows that
    // it was replaced.
    session.clock().advance(86399000);
    EXPECT_EQ(t.pump(), 1);
    session.clock().advance(1000);
    EXPECT_EQ(t.pump(), 2);
}

TEST_F(HandyTest, TimerFailsForAWindowThatIsGoneAndDiesWithItsWindow) {
    HWND w = window();
    EXPECT_NE(HANDYSTARTTIMER(0, 5), 0);
    ASSERT_EQ(HANDYSTARTPOLLTIMER(w), 0);
    DestroyWindow(w);
    EXPECT_NE(HANDYSTARTPOLLTIMER(w), 0);
    HANDYSTOPTIMER(w);
    // This window is created after the other one was destroyed. The old timer must not turn up
    // here, even if the handle value is used again.
    HWND other = window();
    TickCounter t(other);
    session.clock().advance(60000);
    EXPECT_EQ(t.pump(), 0);
}

TEST_F(HandyTest, FlagBytesShareTheLittleEndianExtraBytesAndAnswerThePreviousValue) {
    HWND w = window(14);
    // The low byte is stored first, so 0xBBAA puts 0xAA at offset 12 and 0xBB at 13, the last of
    // the 14 bytes.
    SetWindowWord(w, 12, 0xBBAA);
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, 12), 0xAA);
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, 13), 0xBB);  // the last byte of the area
    EXPECT_EQ(HANDYSETWINDOWBYTE(w, 0, 0x81), 0);
    EXPECT_EQ(HANDYSETWINDOWBYTE(w, 0, 0x05), 0x81);
    EXPECT_EQ(HANDYSETWINDOWBYTE(w, 13, 0x7F), 0xBB);
    // Writing byte 13 must leave its neighbour alone: only the high half of the word changes, from
    // 0xBB to 0x7F.
    EXPECT_EQ(GetWindowWord(w, 12), 0x7FAA);
    EXPECT_EQ(HANDYSETWINDOWBYTE(w, 5, 0x11), 0);
    EXPECT_EQ(GetWindowLong(w, 4), 0x1100);  // byte 5 is the long's second byte
    EXPECT_EQ(GetWindowWord(w, 0), 0x0005);
    // Outside the area: nothing written, 0 answered.
    EXPECT_EQ(HANDYSETWINDOWBYTE(w, 14, 9), 0);
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, 14), 0);
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, -1), 0);
    EXPECT_EQ(HANDYGETWINDOWBYTE(0, 0), 0);
}

TEST_F(HandyTest, TiesRecordTheOpenerUntilEitherWindowIsGone) {
    HWND opener = window(), opened = window(), lone = window();
    HANDYNEWCHILDWINDOW(opener, opened);
    HANDYNEWWINDOW(lone);
    HANDYNEWCHILDWINDOW(opener, 0);  // a failed create: ignored
    EXPECT_EQ(handylib::openerOf(opened), opener);
    EXPECT_EQ(handylib::openerOf(lone), 0);
    DestroyWindow(opener);
    EXPECT_TRUE(IsWindow(opened)) << "an opened window outlives its opener";
    // The record must go with the opener, since a kept handle would name a dead window or, later,
    // a different one.
    EXPECT_EQ(handylib::openerOf(opened), 0);
}

TEST_F(HandyTest, NextWindowPositionCascadesAndWrapsOnTheScreen) {
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    POINT first = HANDYNEXTWINDOWPOS();
    POINT second = HANDYNEXTWINDOWPOS();
    // Only the difference is checked, because each call moves on from the position before and the
    // starting point is not assumed.
    EXPECT_EQ(second.x - first.x, 20);
    EXPECT_EQ(second.y - first.y, 20);
    bool wrapped = false;
    // The cap of 1000 only ends the loop in case the position never returns to 20, 20.
    for (int i = 0; i < 1000 && !wrapped; ++i) {
        POINT p = HANDYNEXTWINDOWPOS();
        // A window of 300 by 300 at this position must still fit on the screen.
        EXPECT_LE(p.x + 300, width);
        EXPECT_LE(p.y + 300, height);
        wrapped = p.x == 20 && p.y == 20;
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(HandyTest, PlaceControlsPutsThemInARowAtTheBottomRight) {
    HWND w = window();
    child(w, 221, 0, 0, 50, 20);
    child(w, 222, 0, 0, 60, 24);
    // 222 goes into the bottom right corner and 221 to its left, with 2 pixels between them and to
    // the edges. Their heights differ, 20 and 24, so it is the bottom edges that line up.
    HANDYPLACECONTROLS(w, 221, 222, 2);
    RECT client, help, cancel;
    GetClientRect(w, &client);
    GetWindowRect(GetDlgItem(w, 222), &cancel);
    GetWindowRect(GetDlgItem(w, 221), &help);
    // GetWindowRect answers screen coordinates; they are mapped into the window's client area to
    // be comparable with the client rectangle.
    HANDYMAPRECT(0, w, &cancel);
    HANDYMAPRECT(0, w, &help);
    EXPECT_EQ(cancel.right, client.right - 2);
    EXPECT_EQ(cancel.bottom, client.bottom - 2);
    EXPECT_EQ(cancel.right - cancel.left, 60);
    EXPECT_EQ(help.right, cancel.left - 2);
    EXPECT_EQ(help.bottom, client.bottom - 2);

    RECT copy{};
    HANDYCOPYRECT(&copy, &help);
    EXPECT_EQ(copy.left, help.left);
    EXPECT_EQ(copy.bottom, help.bottom);
}

TEST_F(HandyTest, ItemNumbersAreWrittenAndReadBackWithTheirChecks) {
    HWND w = window();
    child(w, 203);
    // The last argument chooses signed or unsigned: the same -1 is written as 4294967295 with 0
    // and as "-1" with 1.
    HANDYSETITEMLONG(w, 203, -1, 0);
    EXPECT_EQ(wintest::childText(w, 203), "4294967295");
    HANDYSETEDITLONG(w, 203, -1, 1);
    EXPECT_EQ(wintest::childText(w, 203), "-1");
    HANDYSETITEMTEXT(w, 203, "text");
    EXPECT_EQ(wintest::childText(w, 203), "text");
    HANDYSETITEMLONG(w, 999, 5, 0);  // no such item: nothing happens

    struct Case {
        const char* text;
        WORD allowSigned;
        WORD isNumber;
        LONG value;
    };
    // Unsigned input goes up to 4294967295, which comes back as -1 in a LONG; one more is refused.
    // Signed input ends at -2147483648, and 2147483648 is already too large. Outer blanks are
    // accepted, while inner blanks, a plus sign and trailing letters are not.
    static const Case kCases[] = {
        {"1500", 0, 1, 1500},          {"  100  ", 0, 1, 100},   {"", 0, 0, 0},
        {"12a", 0, 0, 0},              {"-5", 0, 0, 0},          {"-5", 1, 1, -5},
        {"4294967295", 0, 1, -1},      {"4294967296", 0, 0, 0},  {"+5", 0, 0, 0},
        {"1 000", 0, 0, 0},            {"2147483648", 1, 0, 0},  {"-2147483648", 1, 1, INT32_MIN},
    };
    for (const Case& c : kCases) {
        HANDYSETITEMTEXT(w, 203, c.text);
        // 7 is neither answer, so the check fails if the helper leaves the flag unwritten.
        WORD isNumber = 7;
        EXPECT_EQ(HANDYGETITEMLONG(w, 203, &isNumber, c.allowSigned), c.value) << c.text;
        EXPECT_EQ(isNumber, c.isNumber) << c.text;
    }
    WORD isNumber = 7;
    // A missing control reads like a text that is no number: value 0 and flag 0.
    EXPECT_EQ(HANDYGETITEMLONG(w, 999, &isNumber, 0), 0);
    EXPECT_EQ(isNumber, 0);
}

}  // namespace
