// The timer statistics "ORLN Net B Timer Statistics" (and its board and
// port forms) against the simulated module: opened from the status
// window's network, board and port menus, its interval from the platform
// ini, its bars checked against the counters the hub serves, and its
// samples driven one by one where a test needs exact counter values.
#include <handylib.h>

#include <functional>

#include "sumtest.h"

namespace {

using namespace orlntest;

constexpr int kClear = 16, kStartDate = 17, kStartTime = 18, kPopTime = 20, kInterval = 21, kPeakTime = 28;
constexpr UINT kComplete = 3400, kValue = 3403;

class TimerStatistics : public SummaryTest {
protected:
    // Network n from its "Timer Stats..." item.
    HWND openNetwork(HWND status, int n) { return openFromMenu(status, 728 + n, orln::kTimerStatsClass); }
    // One sample as the engine delivers it, `ms` after the last one (the
    // window's clock only).
    void sample(HWND w, uint32_t bytes, uint32_t packets, uint32_t collisions, uint32_t errors, uint32_t ms = 2000) {
        session.clock().advance(ms);
        const uint32_t values[4] = {bytes, packets, collisions, errors};
        const WPARAM attrs[4] = {21, 20, 22, 23};
        for (int k = 0; k < 4; ++k)
            wintest::send(w, kValue, attrs[k], LPARAM(&values[k]));
        wintest::send(w, kComplete, 18, 0);
    }
    static std::vector<DWORD> bars(HWND w) {
        std::vector<DWORD> v;
        for (int id = 1; id <= 9; ++id)
            v.push_back(bar(w, id));
        return v;
    }
};

// The three levels: caption, banner, the request of each with its
// instance and community, the device clock with the device's community.
TEST_F(TimerStatistics, OpensAtEveryLevel) {
    HWND status = openSettledStatus();
    struct Case {
        const char* caption;
        std::function<HWND()> open;
        std::string counter;  // an object of the level's request, with its instance
        WORD index;
        WORD level;
    };
    const Case cases[] = {
        {"ORLN Net B Timer Statistics", [&] { return openNetwork(status, 1); }, oidOf("rptrPktStatsBytes", ".0"), 4,
         0},
        {"ORLN Board Timer Statistics",
         [&] { return openFromBoard(status, 202, 2, 0, orln::kTimerStatsClass); },
         oidOf("rptrPortGrpPktStatsBytes", ".2"), 3, 1},
        {"ORLN Port Timer Statistics", [&] { return openFromBoard(status, 210, 4, 2, orln::kTimerStatsClass); },
         oidOf("rptrPortPktStatsBytes", ".4.3"), 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        HWND w = c.open();
        ASSERT_TRUE(w);
        EXPECT_EQ(wintest::text(w), c.caption);
        EXPECT_EQ(sizeOf(w).cx, 320);
        EXPECT_EQ(sizeOf(w).cy, 274);
        EXPECT_EQ(LOWORD(wintest::style(w)), c.level);
        polls(2);
        EXPECT_GT(countRequests(c.counter, "GetRequest", communityOf(c.index)), 0u);
        EXPECT_GT(countRequests(oidOf("deviceTime", ".0"), "GetRequest", kDeviceCommunity), 0u);
        EXPECT_EQ(wintest::childText(w, 10), "% Load");
        EXPECT_EQ(wintest::childText(w, 11), "% Collisions");
        EXPECT_EQ(wintest::childText(w, 12), "% Errors");
        DestroyWindow(w);
    }
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// Net B (slot 4: 24 ports of 5120 bytes, 10 packets, one collision and one
// error a second): the elapsed and average bars as the served counters
// give them, each row on one scale, and the peaks stamped with the
// device's time and date.
TEST_F(TimerStatistics, BarsFollowTheServedCounters) {
    HWND status = openSettledStatus();
    HWND w = openNetwork(status, 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::childText(w, kInterval), "00:00:01") << "the ini names no interval: 1 second";
    const std::string bytes = oidOf("rptrPktStatsBytes", ".0"), packets = oidOf("rptrPktStatsPackets", ".0"),
                      collisions = oidOf("rptrPktStatsColls", ".0"), errors = oidOf("rptrPktStatsErrors", ".0");
    const int64_t b0 = served(bytes, 4), p0 = served(packets, 4), c0 = served(collisions, 4), e0 = served(errors, 4);
    polls(3);
    const int64_t db = served(bytes, 4) - b0, dp = served(packets, 4) - p0, dc = served(collisions, 4) - c0,
                  de = served(errors, 4) - e0;
    const double load = double(db) * 2 / (6000.0 * 25), coll = double(dc) * 100 / double(dp),
                 err = double(de) * 100 / double(dp);
    EXPECT_NEAR(double(bar(w, 1)), load, 1.0);
    EXPECT_NEAR(double(bar(w, 2)), load, 1.0);
    EXPECT_NEAR(double(bar(w, 4)), coll, 1.0);
    EXPECT_NEAR(double(bar(w, 5)), coll, 1.0);
    EXPECT_NEAR(double(bar(w, 7)), err, 1.0);
    EXPECT_NEAR(double(bar(w, 8)), err, 1.0);
    for (int row = 0; row < 3; ++row) {
        EXPECT_GE(bar(w, 3 + 3 * row), bar(w, 1 + 3 * row)) << "the peak";
        EXPECT_NEAR(double(bar(w, 3 + 3 * row)), double(bar(w, 1 + 3 * row)), 1.0) << "of a steady row";
    }
    char time[9], date[9];
    std::string t = hub.value(oidOf("deviceTime", ".0"), kDeviceCommunity),
                d = hub.value(oidOf("deviceDate", ".0"), kDeviceCommunity);
    t = t.substr(t.find('"') + 1, 6);
    d = d.substr(d.find('"') + 1, 6);
    HANDYTIMETOTEXT(t.c_str(), time);
    HANDYDATETOTEXT(d.c_str(), date);
    EXPECT_EQ(wintest::childText(w, kPeakTime), std::string("Time of Peak\n") + time + "\n" + date);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// Samples driven one by one (a long interval keeps the engine's own away):
// a quiet network divides by nothing, a moving counter without packets
// shows 1, samples less than a second apart change nothing, a counter that
// wraps keeps the run and is counted modulo 2^32, several counters falling
// at once start a new run with the bars kept, and Clear starts over.
TEST_F(TimerStatistics, SamplesOfARun) {
    useBackgroundInterval("3600");
    HWND status = openSettledStatus();
    HWND w = openNetwork(status, 2);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::childText(w, kInterval), "01:00:00");
    // A run of our own: four counters below the device's start it.
    sample(w, 1000, 100, 10, 10);
    sample(w, 1000, 100, 10, 10);
    EXPECT_EQ(bars(w), std::vector<DWORD>(9, 0)) << "a quiet network: nothing to show, no crash";
    sample(w, 1000, 100, 13, 10);
    EXPECT_EQ(bar(w, 4), 1u) << "collisions moved without packets";
    EXPECT_EQ(bar(w, 7), 0u) << "errors did not move";
    // Under a second: nothing changes.
    const std::vector<DWORD> before = bars(w);
    sample(w, 900000, 5000, 500, 500, 400);
    EXPECT_EQ(bars(w), before);
    // Packets, collisions and errors fall: a new run near the top of the
    // byte counter.
    sample(w, 0xFFF00000u, 50, 5, 5, 1600);
    EXPECT_EQ(bars(w), before) << "a new run keeps the bars";
    // 2 seconds at 500000 bytes a second: 40 % of 10 Mbit/s.
    sample(w, 0xFFF00000u + 1000000u, 1050, 5, 5);
    EXPECT_EQ(bar(w, 1), 40u);
    EXPECT_EQ(bar(w, 2), 40u);
    // The byte counter wraps: 1500000 bytes counted modulo 2^32, and the
    // run goes on.
    sample(w, uint32_t(0xFFF00000ull + 2500000ull - 0x100000000ull), 2050, 5, 5);
    EXPECT_EQ(bar(w, 1), 60u);
    EXPECT_EQ(bar(w, 2), 50u) << "2500000 bytes over the run's 4 seconds";
    EXPECT_EQ(bar(w, 3), 60u) << "the peak";
    // Bytes and packets fall together: a new run, the bars as they were.
    const std::vector<DWORD> kept = bars(w);
    sample(w, 10, 10, 0, 0);
    EXPECT_EQ(bars(w), kept);
    sample(w, 250010, 1010, 0, 0);
    EXPECT_EQ(bar(w, 1), 10u);
    EXPECT_EQ(bar(w, 2), 10u) << "the new run's average";
    // Clear: empty bars and peaks, the start shown as now.
    wintest::command(w, kClear);
    EXPECT_EQ(bars(w), std::vector<DWORD>(9, 0));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(wintest::childText(w, kPeakTime + k), " ");
    char date[9], time[9];
    EXPECT_EQ(wintest::childText(w, kStartDate), HANDYDATENOW(date));
    EXPECT_EQ(wintest::childText(w, kStartTime), HANDYTIMENOW(time));
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// "BackgroundInterval" 0 or less is 1 second; the interval prompt: a
// cancel changes nothing, an interval the request cannot carry is refused
// with the range, a good one is the new period.
TEST_F(TimerStatistics, TheInterval) {
    HWND status = openSettledStatus();
    for (const char* value : {"0", "-5"}) {
        useBackgroundInterval(value);
        HWND w = openNetwork(status, 0);
        ASSERT_TRUE(w);
        EXPECT_EQ(wintest::childText(w, kInterval), "00:00:01") << value;
        DestroyWindow(w);
    }
    useBackgroundInterval("5");
    HWND w = openNetwork(status, 0);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::childText(w, kInterval), "00:00:05");
    answerPrompt(nullptr);
    wintest::command(w, kPopTime);
    EXPECT_EQ(wintest::childText(w, kInterval), "00:00:05");
    answerPrompt("18:12:15");
    wintest::command(w, kPopTime);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Value must be between 0:00:01 and 9:06:07."});
    EXPECT_EQ(wintest::childText(w, kInterval), "00:00:05");
    wintest::clearBoxes();
    answerPrompt("00:00:10");
    wintest::command(w, kPopTime);
    EXPECT_EQ(wintest::childText(w, kInterval), "00:00:10");
    const std::string oid = oidOf("rptrPktStatsBytes", ".0");
    const size_t polled = countRequests(oid, "GetRequest", kNetACommunity);
    for (int i = 0; i < 12; ++i)
        advance(5000);
    const size_t n = countRequests(oid, "GetRequest", kNetACommunity) - polled;
    EXPECT_GE(n, 5u);
    EXPECT_LE(n, 7u) << "one poll in 10 s";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A silent device: one "Reception Failure." for the outage; the run goes
// on once the device answers.
TEST_F(TimerStatistics, ASilentDeviceIsToldOnce) {
    HWND status = openSettledStatus();
    HWND w = openNetwork(status, 1);
    ASSERT_TRUE(w);
    DestroyWindow(status);
    polls(2);
    silentFor(10);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    ASSERT_TRUE(IsWindow(w));
    wintest::command(w, kClear);
    polls(3);
    EXPECT_GT(bar(w, 1), 0u);
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

TEST_F(TimerStatistics, Picture) {
    useBackgroundInterval("2");
    HWND status = openSettledStatus();
    HWND w = openFromBoard(status, 202, 2, 0, orln::kTimerStatsClass);
    ASSERT_TRUE(w);
    polls(4);
    picture(w, "orln-timerstats.png");
}

} // namespace

// A device time and date longer than their 8 characters are cut to them.
class TimerStatisticsOfLongClock : public TimerStatistics {
protected:
    void SetUp() override {
        startWith({}, scenarioWith({{"time:093015,date:122726", "time:" + std::string(40, '1') + ",date:" +
                                                                     std::string(40, '2')}}));
    }
};

TEST_F(TimerStatisticsOfLongClock, CutsItToItsField) {
    HWND status = openSettledStatus();
    HWND w = openNetwork(status, 0);
    ASSERT_TRUE(w);
    polls(3);
    const std::string peak = wintest::childText(w, kPeakTime);
    ASSERT_EQ(peak.rfind("Time of Peak\n", 0), 0u) << peak;
    EXPECT_LE(peak.size(), std::string("Time of Peak\n").size() + 8 + 1 + 8) << peak;
}
