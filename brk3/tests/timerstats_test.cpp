// The timer statistics windows ("BRK3 Timer Statistics", "Board Timer
// Statistics", "Port Timer Statistics") against the simulated chassis:
// opened from the status window's menus, one template request a tick,
// their bars checked against the counters the hub serves, their samples
// driven one by one where a test needs exact counter values, and the
// interval from the platform ini and the prompt.
#include <handylib.h>

#include "sumtest.h"

namespace brk3test {
namespace {

constexpr int kClear = 16, kStartDate = 17, kStartTime = 18, kPopTime = 20, kInterval = 21;

class TimerStats : public SummaryWindows {
protected:
    HWND openDevice(HWND status) { return openFromMenu(status, 678, brk3::kTimerStatsClass); }
    static std::vector<DWORD> bars(HWND w) {
        std::vector<DWORD> v;
        for (int id = 1; id <= 9; ++id)
            v.push_back(bar(w, id));
        return v;
    }
    // One sample of our own, `ms` after the last (the window's clock only):
    // the tick sends the request, and this reply is taken as its answer
    // before the hub's arrives (which then finds nothing in flight).
    void sample(HWND w, WORD templ, uint32_t packets, uint32_t errors, uint32_t bytes, uint32_t ms = 1000) {
        session.clock().advance(ms);
        wintest::send(w, WM_TIMER, 0, 0);
        const uint32_t values[5] = {1, 0xFF, packets, errors, bytes};
        wintest::send(w, DORICM_DATA, templ, LPARAM(values));
        wintest::pumpUntilIdle();
    }
};

// The three levels: caption, size, level, the request of each with the
// level's instance, the children's texts and the interval from the ini.
TEST_F(TimerStats, OpensAtEveryLevel) {
    HWND status = openAndSettle();
    struct Case {
        const char* caption;
        std::function<HWND()> open;
        std::string counter;  // the first counter of the level's request
        int height;
        WORD level;
    };
    const Case cases[] = {
        {"BRK3 Timer Statistics", [&] { return openDevice(status); }, "1.2.1.1.7.0", 258, 0},
        {"Board Timer Statistics", [&] { return openFromBoard(status, 202, 2, 0, brk3::kTimerStatsClass); },
         "1.2.2.3.2.1.2", 276, 1},
        {"Port Timer Statistics", [&] { return openFromBoard(status, 210, 1, 2, brk3::kTimerStatsClass); },
         "1.2.2.4.2.4.1.3", 294, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const size_t before = polls("1.1.1.1.0", 5).size();
        HWND w = c.open();
        ASSERT_TRUE(w);
        EXPECT_EQ(wintest::text(w), c.caption);
        EXPECT_EQ(sizeOf(w).cx, 252);
        EXPECT_EQ(sizeOf(w).cy, c.height);
        EXPECT_EQ(LOWORD(wintest::style(w)), c.level);
        EXPECT_EQ(wintest::childText(w, 10), "Packets");
        EXPECT_EQ(wintest::childText(w, 11), "Errors");
        EXPECT_EQ(wintest::childText(w, 12), "Bytes");
        EXPECT_EQ(wintest::childText(w, kInterval), "00:00:01") << "the ini names no interval: 1 second";
        advance(1000);
        advance(1000);
        const std::vector<Pdu> sent = polls("1.1.1.1.0", 5);
        ASSERT_GE(sent.size(), before + 3) << "one request at once and one a second";
        EXPECT_EQ(sent.back().oids[2], tail(c.counter));
        EXPECT_EQ(sent.back().community, kCommunity);
        DestroyWindow(w);
    }
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// The device's packets, errors and bytes a second, as the hub serves them:
// the first reply only starts the run; from the second the elapsed,
// average and peak bars show the rate.
TEST_F(TimerStats, BarsFollowTheServedCounters) {
    HWND status = openAndSettle();
    HWND w = openDevice(status);
    ASSERT_TRUE(w);
    const char* counters[3] = {"1.2.1.1.7.0", "1.2.1.1.8.0", "1.2.1.1.16.0"};
    int64_t first[3];
    for (int k = 0; k < 3; ++k)
        first[k] = served(tail(counters[k]));
    EXPECT_EQ(bars(w), std::vector<DWORD>(9, 0)) << "the first reply starts the run";
    advance(1000);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(counters[k]);
        const int64_t rate = served(tail(counters[k])) - first[k];
        EXPECT_GT(rate, 0);
        EXPECT_EQ(int64_t(bar(w, 1 + 3 * k)), rate) << "elapsed";
        EXPECT_EQ(int64_t(bar(w, 2 + 3 * k)), rate) << "average";
        EXPECT_EQ(int64_t(bar(w, 3 + 3 * k)), rate) << "peak";
    }
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// Samples driven one by one (an interval of an hour keeps the window's own
// ticks away; rates are per hour): a counter that goes back restarts the
// run with no bar changed, the peak keeps the highest rate, Clear empties
// the bars and its first reply only starts the new run.
TEST_F(TimerStats, SamplesOfARun) {
    useBackgroundInterval("3600");
    HWND status = openAndSettle();
    HWND w = openDevice(status);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::childText(w, kInterval), "01:00:00");
    wintest::command(w, kClear);
    sample(w, 427, 1000, 10, 50000);
    EXPECT_EQ(bars(w), std::vector<DWORD>(9, 0));
    sample(w, 427, 1001, 10, 50002);  // a packet and two bytes in a second
    EXPECT_EQ(bar(w, 1), 3600u);
    EXPECT_EQ(bar(w, 4), 0u);
    EXPECT_EQ(bar(w, 7), 7200u);
    sample(w, 427, 1001, 10, 50002);  // a quiet second: the peak stays
    EXPECT_EQ(bar(w, 1), 0u);
    EXPECT_EQ(bar(w, 2), 1800u) << "one packet over the run's two seconds";
    EXPECT_EQ(bar(w, 3), 3600u);
    // The device counts again from 0: no negative rate, a new run.
    const std::vector<DWORD> kept = bars(w);
    sample(w, 427, 5, 0, 100);
    EXPECT_EQ(bars(w), kept);
    sample(w, 427, 7, 0, 100);
    EXPECT_EQ(bar(w, 1), 7200u);
    EXPECT_EQ(bar(w, 2), 7200u) << "the new run's average";
    // Clear: empty bars, the start shown as now, and a new run.
    wintest::command(w, kClear);
    EXPECT_EQ(bars(w), std::vector<DWORD>(9, 0));
    char date[9], time[9];
    EXPECT_EQ(wintest::childText(w, kStartDate), HANDYDATENOW(date));
    EXPECT_EQ(wintest::childText(w, kStartTime), HANDYTIMENOW(time));
    sample(w, 427, 100, 10, 1000);
    EXPECT_EQ(bars(w), std::vector<DWORD>(9, 0)) << "the first reply after Clear starts the run";
    sample(w, 427, 101, 10, 1000);
    EXPECT_EQ(bar(w, 1), 3600u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// "BackgroundInterval" missing, 0 or less is 1 second, and a long one
// stands as far as the interval cell shows; the prompt: a cancel changes
// nothing, 00:00:00 is refused with the range, a long interval is taken,
// a good interval is the new pace of the requests.
TEST_F(TimerStats, TheInterval) {
    HWND status = openAndSettle();
    const struct {
        const char* value;
        const char* shown;
    } fromIni[] = {{nullptr, "00:00:01"}, {"0", "00:00:01"},  {"-5", "00:00:01"},
                   {"36000", "10:00:00"}, {"400000", "99:59:59"}};
    for (const auto& c : fromIni) {
        useBackgroundInterval(c.value);
        HWND w = openDevice(status);
        ASSERT_TRUE(w);
        EXPECT_EQ(wintest::childText(w, kInterval), c.shown) << (c.value ? c.value : "missing");
        DestroyWindow(w);
    }
    useBackgroundInterval("5");
    HWND w = openDevice(status);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::childText(w, kInterval), "00:00:05");
    answerPrompt(nullptr);
    wintest::command(w, kPopTime);
    EXPECT_EQ(wintest::childText(w, kInterval), "00:00:05");
    answerPrompt("00:00:00");
    wintest::command(w, kPopTime);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Value must be between 0:00:01 and 23:59:59."});
    EXPECT_EQ(wintest::childText(w, kInterval), "00:00:05");
    wintest::clearBoxes();
    answerPrompt("12:00:00");
    wintest::command(w, kPopTime);
    EXPECT_EQ(wintest::childText(w, kInterval), "12:00:00") << "the window's own timer keeps a long interval";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    answerPrompt("00:00:02");
    wintest::command(w, kPopTime);
    EXPECT_EQ(wintest::childText(w, kInterval), "00:00:02");
    const size_t polled = polls("1.1.1.1.0", 5).size();
    for (int i = 0; i < 10; ++i)
        advance(1000);
    const size_t n = polls("1.1.1.1.0", 5).size() - polled;
    EXPECT_GE(n, 5u);
    EXPECT_LE(n, 6u) << "one request in 2 s (and the new run's first)";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A failure: the device silent, or the board taken out of its slot (its
// reading refused with noSuchName). One box says so, the bars keep what
// they showed, the window stays usable and polls no more: Clear starts a
// new run of empty bars that stays empty, even once the device answers.
TEST_F(TimerStats, AFailureIsToldOnce) {
    for (const Failure& c : boardSixFailures(6000, 1000)) {
        SCOPED_TRACE(c.what);
        HWND status = openAndSettle();
        HWND w = openFromBoard(status, 202, 6, 0, brk3::kTimerStatsClass);
        ASSERT_TRUE(w);
        DestroyWindow(status);
        advance(1000);
        advance(1000);
        const std::vector<DWORD> shown = bars(w);
        ASSERT_GT(shown[0], 0u);
        wintest::clearBoxes();
        c.fail();
        EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{c.box});
        ASSERT_TRUE(IsWindow(w));
        EXPECT_EQ(bars(w), shown);
        c.mend();
        const size_t asked = requests().size();
        advance(1000);
        wintest::command(w, kClear);
        char now[16];
        EXPECT_EQ(wintest::childText(w, kStartTime), HANDYTIMENOW(now)) << "the new run starts";
        advance(1000);
        advance(1000);
        EXPECT_EQ(bars(w), std::vector<DWORD>(9, 0));
        EXPECT_EQ(requests().size(), asked) << "nothing more is sent";
        EXPECT_EQ(wintest::boxes().size(), 1u);
        DestroyWindow(w);
    }
}

// Short of memory, a timer statistics window is not made at any level:
// nothing is left of it, its block's failure says "Out of memory.", and
// the status window stays.
TEST_F(TimerStats, WithoutMemoryNoWindowIsLeft) {
    HWND status = openAndSettle();
    struct Case {
        const char* level;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"device", [&] { wintest::menuCommand(status, 678); }},
        {"board", [&] { wintest::send(status, TORVM_MENUCOMMAND, 202, MAKELPARAM(0, 2)); }},
        {"port", [&] { wintest::send(status, TORVM_MENUCOMMAND, 210, MAKELPARAM(2, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const std::vector<std::string> told = refusedOpenings(c.open, brk3::kTimerStatsClass, 16);
        EXPECT_NE(std::find(told.begin(), told.end(), "Out of memory."), told.end());
    }
    EXPECT_TRUE(IsWindow(status));
}

// Opened for a device given no community, a timer statistics window asks
// with the engines' default community.
TEST_F(TimerStats, AnEmptyCommunityGivesTheEnginesDefault) {
    const DefaultCommunity setting(kCommunity);
    HWND status = openWithoutCommunity();
    const size_t before = requests().size();
    HWND w = openFromBoard(status, 210, 1, 2, brk3::kTimerStatsClass);
    ASSERT_TRUE(w);
    DestroyWindow(status);
    advance(1000);
    advance(1000);
    EXPECT_EQ(communitiesSince(before), std::vector<std::string>{kCommunity});
    EXPECT_GT(bar(w, 1), 0u) << "the port's packets a second";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(TimerStats, Picture) {
    useBackgroundInterval("2");
    HWND status = openAndSettle();
    HWND w = openFromBoard(status, 210, 2, 3, brk3::kTimerStatsClass);
    ASSERT_TRUE(w);
    for (int i = 0; i < 4; ++i)
        advance(2000);
    picture(w, "brk3-timerstats.png");
}

} // namespace
} // namespace brk3test
