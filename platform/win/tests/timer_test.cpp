/*
 * Drives timers with a clock that moves when a test advances it, and counts the WM_TIMER messages
 * that reach the logged windows. An advance over several intervals yields one message unless it is
 * split into steps. The tests set a timer, advance, and then count from the log; one replaces the
 * window's handler to run a nested loop, another uses a timer procedure with a global counter.
 */
#include <gtest/gtest.h>

#include "logging_window.h"
#include "wintest.h"

using namespace wintest_support;

namespace {

class TimerTest : public LoggingWindowTest {
protected:
    size_t timersOf(HWND w) { return messagesOf(w, {WM_TIMER}).size(); }
};

TEST_F(TimerTest, FiresOnlyWhenDueOnTheManualClockAndCoalescesLateTicks) {
    HWND w = createTop();
    ASSERT_EQ(SetTimer(w, 1, 1000, nullptr), 1u);
    wintest::advance(999);
    EXPECT_EQ(timersOf(w), 0u);
    wintest::advance(1);
    EXPECT_EQ(timersOf(w), 1u);
    wintest::advance(5000);  // five intervals late: one message
    EXPECT_EQ(timersOf(w), 2u);
    wintest::advanceInSteps(3000, 1000);
    EXPECT_EQ(timersOf(w), 5u);
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 1));
    wintest::advance(10000);
    EXPECT_EQ(timersOf(w), 5u);
}

TEST_F(TimerTest, OneTimerPerWindowAndIdRestartedBySetTimer) {
    HWND w = createTop();
    SetTimer(w, 7, 1000, nullptr);
    wintest::advance(600);
    SetTimer(w, 7, 1000, nullptr);  // starts over with the new interval
    // 1200 have passed since the first SetTimer but 600 since the second; the 400 below complete
    // the 1000.
    wintest::advance(600);
    EXPECT_EQ(timersOf(w), 0u);
    wintest::advance(400);
    EXPECT_EQ(timersOf(w), 1u);
    for (const Logged& l : log()) {
        if (l.msg == WM_TIMER) {
            EXPECT_EQ(l.wParam, 7);
        }
    }
}

TEST_F(TimerTest, PostedMessagesGoBeforeDueTimersAndTimersDieWithTheirWindow) {
    HWND w = createTop();
    SetTimer(w, 1, 100, nullptr);
    // Moves the clock without delivering anything, so the posted message and the due timer wait
    // together when the pump starts.
    session.clock().advance(100);
    PostMessage(w, WM_USER, 0, 0);
    wintest::pumpUntilIdle();
    EXPECT_EQ(messagesOf(w, {WM_USER, WM_TIMER}), (std::vector<UINT>{WM_USER, WM_TIMER}));
    DestroyWindow(w);
    HWND other = createTop();
    wintest::advance(1000);
    EXPECT_EQ(timersOf(other), 0u);
}

TEST_F(TimerTest, ATimerDoesNotFireAgainWhileItsHandlerRunsANestedLoop) {
    HWND w = createTop();
    int depth = 0, maxDepth = 0, ticks = 0;
    handler() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg != WM_TIMER) return false;
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        // Limited to the first tick; otherwise the late tick would advance the clock again.
        if (ticks == 1) wintest::advance(5000);  // a modal loop inside the handler
        --depth;
        return true;
    };
    SetTimer(w, 1, 1000, nullptr);
    wintest::advance(1000);
    EXPECT_EQ(maxDepth, 1);
    // Once the handler is back, the late timer fires once more.
    EXPECT_EQ(ticks, 2);
}

int g_procTicks = 0;
void CALLBACK countingProc(HWND, UINT msg, UINT, DWORD) {
    if (msg == WM_TIMER) ++g_procTicks;
}

TEST_F(TimerTest, TimerWithoutWindowCallsItsProcedureAndForgedTimerMessagesCallNothing) {
    g_procTicks = 0;
    UINT id = SetTimer(0, 0, 50, countingProc);
    ASSERT_NE(id, 0u);
    wintest::advance(50);
    EXPECT_EQ(g_procTicks, 1);
    EXPECT_EQ(GetTickCount(), hubclock::GetTickCount());
    KillTimer(0, id);
    // The timer is dead by now, so neither its old number nor the procedure address in lParam may
    // lead to a call.
    MSG forged{0, WM_TIMER, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(countingProc), 0, {0, 0}};
    DispatchMessage(&forged);
    EXPECT_EQ(g_procTicks, 1);
}

}  // namespace
