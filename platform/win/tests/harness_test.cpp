/*
 * Drives the test harness itself: sent commands and clicks, the message pump, waits on descriptors
 * and the handler asked when a wait has nothing due. Windows come from createTop and createChild,
 * so what they receive lands in the shared log, and the tests check that log or the value a
 * harness call returns.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "logging_window.h"

using namespace wintest_support;

namespace {

class HarnessTest : public LoggingWindowTest {};

TEST_F(HarnessTest, CommandsGoAsTheChildWouldSendThemOrAsMenuCommands) {
    HWND w = createTop("panel");
    HWND button = createChild(w, 110);
    wintest::command(w, 110);
    wintest::command(w, 305);  // no such child: a menu command
    std::vector<Logged> commands;
    for (const Logged& l : log())
        if (l.hwnd == w && l.msg == WM_COMMAND) commands.push_back(l);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].wParam, 110);
    // A command from a child carries the child's handle in the low word of lParam and the
    // notification code, here 0, in the high word; a menu command has lParam 0.
    EXPECT_EQ(LOWORD(commands[0].lParam), button);
    EXPECT_EQ(HIWORD(commands[0].lParam), 0);
    EXPECT_EQ(commands[1].wParam, 305);
    EXPECT_EQ(commands[1].lParam, 0);
    SetWindowText(button, "View Graph");
    EXPECT_EQ(wintest::childText(w, 110), "View Graph");
    EXPECT_EQ(wintest::children(w), std::vector<HWND>{button});
    EXPECT_EQ(wintest::findTopLevel("TestWindow", "panel"), w);
}

TEST_F(HarnessTest, ClicksGoToTheWindowUnderThePointOrToTheCaptureWindow) {
    HWND status = createTop("status", WS_POPUP | WS_VISIBLE);
    HWND board = createChild(status, 7, WS_VISIBLE);  // at (1, 2), 30 x 40
    // The child covers x 1 to 30 and y 2 to 41 of its parent, so (5, 5) falls on it and (100, 50)
    // only on the parent.
    EXPECT_EQ(wintest::click(status, 5, 5), board);
    EXPECT_EQ(wintest::click(status, 100, 50), status);
    SetCapture(status);  // while ports flash, every click reaches the status window
    log().clear();
    EXPECT_EQ(wintest::click(status, 5, 5), status);
    ASSERT_EQ(messagesOf(status, {WM_LBUTTONDOWN}).size(), 1u);
    // Under capture the point stays in the capture window's coordinates; relative to the child it
    // would be (4, 3).
    EXPECT_EQ(log()[0].lParam, MAKELPARAM(5, 5));
    ReleaseCapture();
    EnableWindow(board, FALSE);
    // A disabled child does not pass the click on to its parent: the result is 0.
    EXPECT_EQ(wintest::click(status, 5, 5), 0);
}

TEST_F(HarnessTest, PumpStopsAtQuitAndKeepsItsCode) {
    HWND w = createTop();
    PostMessage(w, WM_USER, 0, 0);
    PostQuitMessage(4);
    PostMessage(w, WM_USER + 1, 0, 0);
    EXPECT_EQ(wintest::pumpUntilIdle(), 2);  // posted messages go before the quit
    EXPECT_TRUE(wintest::quitSeen());
    EXPECT_EQ(wintest::quitCode(), 4);
}

// The pump waits (in real time, on the descriptor) for answers still in
// flight, and no longer than they are awaited.
TEST_F(HarnessTest, PumpWaitsForAwaitedDescriptorsThenStops) {
    HWND w = createTop();
    int tfd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK);
    ASSERT_GE(tfd, 0);
    itimerspec its{};
    its.it_value.tv_nsec = 20 * 1000 * 1000;
    ASSERT_EQ(timerfd_settime(tfd, 0, &its, nullptr), 0);
    int id = 0;
    id = hubwin::watchFd(tfd, POLLIN, [&](int fd, short) {
        // Reading the expiration count makes the descriptor unreadable again; left unread, POLLIN
        // would stay set.
        uint64_t n;
        (void)!read(fd, &n, sizeof n);
        // With nothing awaited any more the pump can end; the message posted next is the 1 it
        // returns.
        hubwin::setFdAwaiting(id, 0);
        PostMessage(w, WM_USER + 2, 0, 0);
    });
    hubwin::setFdAwaiting(id, 1);
    EXPECT_EQ(hubwin::fdsAwaiting(), 1);
    EXPECT_EQ(wintest::pumpUntilIdle(), 1);
    EXPECT_EQ(messagesOf(w, {WM_USER + 2}).size(), 1u);
    EXPECT_EQ(hubwin::fdsAwaiting(), 0);
    hubwin::unwatchFd(id);
    close(tfd);
}

TEST_F(HarnessTest, AWaitThatCouldNeverEndAsksTheStarvedHandler) {
    HWND w = createTop();
    int asked = 0;
    wintest::onStarved([&] {
        ++asked;
        PostMessage(w, WM_USER, 0, 0);
        return true;
    });
    MSG m;
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));  // nothing due: the handler gives work
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(asked, 1);
    SetTimer(w, 1, 500, nullptr);
    wintest::onStarved([&] {
        // Moving the session clock by the timer's full 500 makes it due without a real wait.
        session.clock().advance(500);
        return true;
    });
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
}

}  // namespace
