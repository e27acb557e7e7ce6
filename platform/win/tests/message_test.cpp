/*
 * Checks how messages are posted, sent, filtered and dispatched, and how the wait for them also
 * serves file descriptors. Most tests install a handler that the logging window calls for its
 * messages, then drive the queue with pumpUntilIdle or a hand-written loop and compare the log or
 * the captured variables. Posted messages need such a loop to run, while sent ones are answered
 * within the call. The order of posting, clearing the log and pumping is therefore part of each
 * check.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "logging_window.h"
#include "wintest.h"

using namespace wintest_support;

namespace {

class MessageTest : public LoggingWindowTest {};

TEST_F(MessageTest, PostedMessagesQueueInOrderAndSentOnesRunAtOnceAndNest) {
    HWND a = createTop("a");
    HWND b = createTop("b");
    // The handler returns true when it has answered, with the result in r, and false to leave the
    // message to the default. Here 4 goes to a, which sends it on to b; b answers 40 and a adds 1,
    // giving 41.
    handler() = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT& r) {
        if (msg == WM_USER && hwnd == a) {
            r = SendMessage(b, WM_USER + 1, wParam, 0) + 1;  // re-entrant send
            return true;
        }
        if (msg == WM_USER + 1) {
            r = wParam * 10;
            return true;
        }
        return false;
    };
    EXPECT_EQ(SendMessage(a, WM_USER, 4, 0), 41);
    // Drops what creation and the sends above logged, so only the posted messages are compared.
    log().clear();
    for (UINT m : {0x4C9u, 0x4CBu, 0x400u}) PostMessage(b, m, 0, 0);
    EXPECT_TRUE(messagesOf(b, {0x4C9, 0x4CB, 0x400}).empty());  // nothing until the loop runs
    // The pump's result is the number of messages it handled, one for each post.
    EXPECT_EQ(wintest::pumpUntilIdle(), 3);
    EXPECT_EQ(messagesOf(b, {0x4C9, 0x4CB, 0x400}), (std::vector<UINT>{0x4C9, 0x4CB, 0x400}));
}

TEST_F(MessageTest, MessageTwoSentToAWindowIsAnOrdinaryCallThatDestroysNothing) {
    HWND dialog = createTop("WAITING");
    bool ended = false;
    handler() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_DESTROY) return false;
        ended = true;
        r = 1;
        return true;
    };
    // Message 2 is WM_DESTROY. Sending it runs the handler and brings back its 1, but the window
    // is taken down by DestroyWindow, not by this number.
    EXPECT_EQ(SendMessage(dialog, 2, 0, 0), 1);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(IsWindow(dialog));
}

TEST_F(MessageTest, LongValuesTravelSignExtendedAndPackingReadsTheLowThirtyTwoBits) {
    HWND w = createTop();
    // The cast to LONG fixes the value at 32 bits before it widens to a pointer-sized LPARAM, so
    // both halves read back as 0xFFFF.
    PostMessage(w, WM_USER, 0xFFFF, (LPARAM)(LONG)-1);
    // The 16-bit window handle travels in the low word and the code 1 in the high word, the 16-bit
    // packing of WM_COMMAND.
    PostMessage(w, WM_COMMAND, 1001, MAKELPARAM(w, 1));
    MSG m;
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ((LONG)m.lParam, -1);
    EXPECT_EQ(LOWORD(m.lParam), 0xFFFF);
    EXPECT_EQ(HIWORD(m.lParam), 0xFFFF);
    EXPECT_EQ(m.wParam, 0xFFFF);
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.wParam, 1001);
    EXPECT_EQ(LOWORD(m.lParam), w);
    EXPECT_EQ(HIWORD(m.lParam), 1);
    EXPECT_EQ(MAKELONG(0xFFFF, 0x7FFF), 0x7FFFFFFF);
    // WPARAM and handles stay 16 bits wide, but LPARAM must be able to hold a native pointer.
    EXPECT_EQ(sizeof(WPARAM), 2u);
    EXPECT_EQ(sizeof(HWND), 2u);
    EXPECT_EQ(sizeof(LONG), 4u);
    EXPECT_EQ(sizeof(LPARAM), sizeof(void*));
}

TEST_F(MessageTest, PeekFiltersByWindowAndRangeAndNoRemoveLeavesTheMessage) {
    HWND a = createTop("a");
    HWND b = createTop("b");
    HWND bChild = createChild(b, 1);
    PostMessage(a, WM_USER, 1, 0);
    PostMessage(bChild, WM_USER + 5, 2, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, bChild);  // a window's filter takes its children's messages
    // No window is named here, so the range alone selects the child's message, although the one
    // for `a` was posted earlier.
    ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 5, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2);
    // The queue still holds the message for `a`; the filter on `b` must not see it.
    EXPECT_FALSE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    // A filter window that is gone: no wait, an error.
    HWND gone = createTop("gone");
    DestroyWindow(gone);
    // A message waits for `a` so that the failures below come from the dead filter window and not
    // from an empty queue.
    PostMessage(a, WM_USER, 0, 0);
    // The error is -1, which counts as true: a loop that tests only for nonzero would go on with
    // an unfilled message.
    EXPECT_EQ(GetMessage(&m, gone, 0, 0), -1);
    EXPECT_FALSE(PeekMessage(&m, gone, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    // The quit message comes whatever the filter.
    PostQuitMessage(3);
    // The quit message has no window and lies outside the WM_USER range, yet it passes both
    // filters. Removing it uses it up.
    ASSERT_TRUE(PeekMessage(&m, a, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, NestedLoopDispatchesOtherWindowsMessagesUntilItsOwnEnds) {
    HWND owner = createTop("owner");
    HWND other = createTop("other");
    std::vector<std::string> events;
    bool done = false;
    // The owner's WM_COMMAND runs its own loop inside the outer dispatch. That inner loop takes
    // the two messages still queued, so "modal ends" is logged after both replies.
    handler() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (hwnd == owner && msg == WM_COMMAND) {
            events.push_back("modal begins");
            MSG m;
            while (!done && GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
            events.push_back("modal ends");
        } else if (hwnd == other && msg == WM_USER) {
            events.push_back("reply to other");
        } else if (hwnd == owner && msg == WM_USER + 1) {
            events.push_back("reply to owner");
            // Set during the inner DispatchMessage. The loop tests it before calling GetMessage
            // again, which would otherwise wait on an empty queue.
            done = true;
        }
        return false;
    };
    PostMessage(owner, WM_COMMAND, 1, 0);
    PostMessage(other, WM_USER, 0, 0);
    PostMessage(owner, WM_USER + 1, 0, 0);
    wintest::pumpUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"modal begins", "reply to other", "reply to owner",
                                                "modal ends"}));
}

TEST_F(MessageTest, QuitMetByANestedLoopStillEndsTheOuterLoopOnce) {
    HWND w = createTop();
    int nestedEndedWith = -1;
    handler() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (hwnd != w || msg != WM_COMMAND) return false;
        // The quit is requested inside a dispatch, so the inner loop meets it first and ends with
        // the exit code 9 in wParam. The outer GetMessage must still return 0 afterwards.
        PostQuitMessage(9);
        MSG m;
        BOOL more;
        while ((more = GetMessage(&m, 0, 0, 0))) DispatchMessage(&m);
        nestedEndedWith = static_cast<int>(m.wParam);
        return false;
    };
    PostMessage(w, WM_COMMAND, 1, 0);
    MSG m;
    int outerRounds = 0;
    while (GetMessage(&m, 0, 0, 0)) {
        DispatchMessage(&m);
        // Bounds the loop, so a quit that failed to end it while messages kept coming fails the
        // test instead of running on.
        ASSERT_LT(++outerRounds, 10);
    }
    EXPECT_EQ(nestedEndedWith, 9);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 9);
    EXPECT_FALSE(hubwin::quitPending());  // the outermost loop took it for good
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, InSendMessageTellsSentFromPostedAndReplyMessageAnswersTheSender) {
    HWND w = createTop();
    std::vector<BOOL> inSend;
    handler() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_USER) return false;
        inSend.push_back(InSendMessage());
        // The sender's answer is settled here as 77; the 5 stored afterwards does not replace it.
        // A posted message has no sender to answer, so its pass skips this.
        if (InSendMessage()) ReplyMessage(77);
        r = 5;
        return true;
    };
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 77);
    PostMessage(w, WM_USER, 0, 0);
    wintest::pumpUntilIdle();
    EXPECT_EQ(inSend, (std::vector<BOOL>{TRUE, FALSE}));
    EXPECT_FALSE(InSendMessage());
}

TEST_F(MessageTest, WatchedDescriptorWakesGetMessageAndItsCallbackPosts) {
    HWND w = createTop();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int calls = 0;
    // The callback must read the byte: a pipe with unread data stays readable, and the next poll
    // would report it again.
    int id = hubwin::watchFd(fds[0], POLLIN, [&](int fd, short revents) {
        char c;
        ASSERT_EQ(read(fd, &c, 1), 1);
        EXPECT_TRUE(revents & POLLIN);
        ++calls;
        PostMessage(w, WM_USER + 7, static_cast<WPARAM>(c), 0);
    });
    ASSERT_GT(id, 0);
    ASSERT_EQ(write(fds[1], "k", 1), 1);
    MSG m;
    // The queue is empty at this point, so GetMessage waits on the descriptor, runs the callback
    // and returns the message it posted.
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 7));
    EXPECT_EQ(m.wParam, 'k');
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(hubwin::unwatchFd(id));
    EXPECT_FALSE(hubwin::unwatchFd(id));
    // Ids are positive, which leaves 0 to report a descriptor that cannot be watched.
    EXPECT_EQ(hubwin::watchFd(-1, POLLIN, [](int, short) {}), 0);
    // A descriptor closed while watched is reported once, then forgotten.
    int closedCalls = 0;
    int closedId = hubwin::watchFd(fds[0], POLLIN, [&](int, short revents) {
        EXPECT_TRUE(revents & POLLNVAL);
        ++closedCalls;
    });
    // Closed without unwatching, so poll reports POLLNVAL for it. The second peek below shows that
    // the watch is already gone, and unwatchFd then finds no such id.
    close(fds[0]);
    close(fds[1]);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(closedCalls, 1);
    EXPECT_FALSE(hubwin::unwatchFd(closedId));
}

// A loop that only peeks (as a program's idle loop may) must sleep in poll
// rather than spin: on a real clock, peeking until a descriptor fires 30 ms
// later must take far fewer rounds than a spinning loop would.
TEST(IdleLoop, PeekingLoopWaitsInPollInsteadOfSpinning) {
    int tfd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK);
    ASSERT_GE(tfd, 0);
    itimerspec its{};
    // The interval stays zero, so the timer fires once, after 30 ms.
    its.it_value.tv_nsec = 30 * 1000 * 1000;
    ASSERT_EQ(timerfd_settime(tfd, 0, &its, nullptr), 0);
    bool fired = false;
    int id = hubwin::watchFd(tfd, POLLIN, [&](int fd, short) {
        uint64_t n;
        (void)!read(fd, &n, sizeof n);
        fired = true;
    });
    long rounds = 0;
    MSG m;
    uint64_t start = hubclock::realMonotonicMs();
    // The two-second limit ends the loop if the watch does not fire; the check on `fired` then
    // fails.
    while (!fired && hubclock::realMonotonicMs() - start < 2000) {
        PeekMessage(&m, 0, 0, 0, PM_NOREMOVE);
        ++rounds;
    }
    hubwin::unwatchFd(id);
    close(tfd);
    EXPECT_TRUE(fired);
    // 20000 rounds in 30 ms would be one every 1.5 microseconds, a pace that a loop sleeping in
    // poll stays far below.
    EXPECT_LT(rounds, 20000);
}

TEST_F(MessageTest, EndSessionAsksEveryWindowAndStopsAtARefusal) {
    HWND a = createTop("a");
    HWND b = createTop("b");
    bool refuse = true;
    handler() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_QUERYENDSESSION || !refuse) return false;
        // Only `a` refuses, so the session must go on whichever window is asked first.
        r = hwnd == a ? FALSE : TRUE;
        return true;
    };
    EXPECT_FALSE(ExitWindows(0, 0));
    refuse = false;
    // The refused attempt logged queries too; they must not count towards the second one.
    log().clear();
    EXPECT_TRUE(ExitWindows(0, 0));
    for (HWND h : {a, b}) {
        EXPECT_EQ(messagesOf(h, {WM_QUERYENDSESSION, WM_ENDSESSION}),
                  (std::vector<UINT>{WM_QUERYENDSESSION, WM_ENDSESSION}));
        EXPECT_TRUE(IsWindow(h));
    }
}

}  // namespace
