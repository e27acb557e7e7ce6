// The performance graph's arithmetic on a window of its own: points per
// whole two seconds with the rest carried, the logarithmic positions,
// loads and users as levels, wrapped counters, averages and peaks, and
// what a change of trace starts again.
#include <gtest/gtest.h>
#include <widgread.h>
#include <wintest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphplot.h"

namespace {

using namespace kvar4;

LRESULT CALLBACK holderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class GraphPlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        HINSTANCE self = GetModuleHandle(nullptr);
        WNDCLASS known = {};
        if (!GetClassInfo(self, "K4PlotHolder", &known)) {
            WNDCLASS wc = {};
            wc.lpfnWndProc = holderProc;
            wc.cbWndExtra = 34;
            wc.hInstance = self;
            wc.lpszClassName = "K4PlotHolder";
            ASSERT_TRUE(RegisterClass(&wc));
        }
        holder = CreateWindow("K4PlotHolder", "", WS_POPUP, 0, 0, 570, 218, 0, 0, self, nullptr);
        ASSERT_TRUE(holder);
        for (int id : {3, 4, 5, 12, 13, 14, 16, 17, 18, 20, 21, 22})
            ASSERT_TRUE(CreateWindow("STATIC", "", WS_CHILD, 0, 0, 10, 10, holder, HMENU(id), self, nullptr));
        ASSERT_TRUE(CreatePerformanceGraph(holder, self, 8, 89, 215, 83));
        ASSERT_TRUE(InitGraphState(holder));
        HGLOBAL base = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(GraphRateBase));
        ASSERT_TRUE(base);
        SetWindowWord(holder, kPerfGraphWords.rateBase, WORD(base));
    }
    void TearDown() override {
        GlobalFree(HGLOBAL(GetWindowWord(holder, kPerfGraphWords.state)));
        GlobalFree(HGLOBAL(GetWindowWord(holder, kPerfGraphWords.rateBase)));
        DestroyWindow(holder);
    }

    // One completed poll at `tick` ms.
    void poll(uint32_t tick, const GraphSample& s) {
        withState([&](GraphState& st) { st.currentTick = tick; });
        UpdateGraph(holder, &s);
    }
    template <typename F>
    void withState(F f) {
        HGLOBAL block = HGLOBAL(GetWindowWord(holder, kPerfGraphWords.state));
        auto* st = static_cast<GraphState*>(GlobalLock(block));
        ASSERT_TRUE(st);
        f(*st);
        GlobalUnlock(block);
    }
    std::vector<LONG> points(WORD series) {
        widglib::ShownGraph g;
        EXPECT_TRUE(widglib::shownGraph(GetDlgItem(holder, kGraphControl), g));
        const widglib::ShownSeries* s = g.find(series);
        return s ? s->points : std::vector<LONG>{};
    }
    std::string item(int id) { return wintest::childText(holder, id); }

    wintest::Session session;
    HWND holder = 0;
};

constexpr WORD kLoadSeries = 6, kFrameSeries = 2, kErrorSeries = 4;

TEST_F(GraphPlotTest, TheAxesCarryTheirLabels) {
    widglib::ShownGraph g;
    ASSERT_TRUE(widglib::shownGraph(GetDlgItem(holder, kGraphControl), g));
    EXPECT_EQ(g.xRange, 7000);
    EXPECT_EQ(g.yRange, 570);
    const std::vector<widglib::ShownLabel> y = {{100, "1"}, {200, "10"}, {300, "100"}, {400, "1K"}, {500, "10K"}};
    const std::vector<widglib::ShownLabel> x = {{10, "-120"}, {20, "-100"}, {30, "-80"}, {40, "-60"},
                                                {50, "-40"},  {60, "-20"},  {70, "NOW"}};
    EXPECT_EQ(g.yLabels, y);
    EXPECT_EQ(g.xLabels, x);
}

TEST_F(GraphPlotTest, ARateIsPlottedOnTheLogarithmicAxis) {
    // Frames per second and the position of their point.
    struct Case {
        uint32_t perSecond;
        LONG position;
    };
    const Case cases[] = {{0, 0}, {1, 100}, {10, 200}, {256, 340}, {10000, 500}};
    uint32_t tick = 1000, frames = 0;
    GraphSample s = {};
    poll(tick, s); // the first cycle only sets the baselines
    EXPECT_TRUE(points(kFrameSeries).empty());
    std::vector<LONG> expected;
    for (const Case& c : cases) {
        tick += 2000;
        frames += 2 * c.perSecond;
        s.frames = frames;
        poll(tick, s);
        expected.push_back(c.position);
    }
    EXPECT_EQ(points(kFrameSeries), expected);
    // Errors stayed at 0 and plot at 0.
    EXPECT_EQ(points(kErrorSeries), std::vector<LONG>(5, 0));
}

TEST_F(GraphPlotTest, ShortIntervalsAreCarriedAndLongOnesGiveAPointPerTwoSeconds) {
    GraphSample s = {};
    poll(0, s);
    s.frames = 30;
    poll(1500, s); // too soon: carried
    EXPECT_TRUE(points(kFrameSeries).empty());
    s.frames = 40;
    poll(2500, s); // 40 frames in 2500 ms: 16 a second, 500 ms carried
    EXPECT_EQ(points(kFrameSeries), std::vector<LONG>({int(std::log10(16.0) * 100 + 100)}));
    withState([](GraphState& st) { EXPECT_EQ(uint32_t(st.traces[1].carriedTime), 500u); });
    s.frames = 40 + 100;
    poll(7000, s); // 4500 ms more: two points, 1000 ms carried
    EXPECT_EQ(points(kFrameSeries).size(), 3u);
    withState([](GraphState& st) { EXPECT_EQ(uint32_t(st.traces[1].carriedTime), 1000u); });
}

TEST_F(GraphPlotTest, LoadAndUsersArePlottedAsLevels) {
    GraphSample s = {};
    s.activeUsers = 7;
    poll(0, s);
    withState([](GraphState& st) { st.traces[1].choice = kCmdFramesNothing; });
    // 5 Mbit/s (625000 bytes a second), polled each second: 50 per cent
    // at every point, not half of it.
    for (uint32_t t = 1000; t <= 4000; t += 1000) {
        s.bytes += 625000;
        poll(t, s);
    }
    EXPECT_EQ(points(kLoadSeries), std::vector<LONG>({269, 269}));
    ASSERT_TRUE(ChangeGraphTrace(holder, kCmdActiveUsers));
    EXPECT_EQ(item(3), "Active Users");
    poll(5000, s);
    for (uint32_t t = 6000; t <= 9000; t += 1000)
        poll(t, s);
    // Seven users, the count itself.
    EXPECT_EQ(points(kLoadSeries), std::vector<LONG>({184, 184}));
}

TEST_F(GraphPlotTest, ACounterThatFallsIsPlottedAsItsWrappedDifference) {
    GraphSample s = {};
    s.frames = 0xFFFFFF00u;
    poll(0, s);
    s.frames = 0x100; // 512 frames on
    poll(2000, s);
    EXPECT_EQ(points(kFrameSeries), std::vector<LONG>({340}));
}

TEST_F(GraphPlotTest, AveragesAndPeaksFollowTheCountersSinceTheWindowOpened) {
    GraphSample s = {};
    std::strcpy(s.deviceTime, "123456");
    std::strcpy(s.deviceDate, "122726");
    poll(0, s);
    EXPECT_EQ(item(13), "0");
    EXPECT_EQ(item(17), "0");
    s.frames = 2000; // 1000 a second: 2000 every two seconds
    poll(2000, s);
    EXPECT_EQ(item(13), "2000");
    EXPECT_EQ(item(17), "2000");
    EXPECT_EQ(item(21), "12:34:56 12/27/26");
    std::strcpy(s.deviceTime, "123500");
    s.frames = 3000; // slower: the peak stays
    poll(4000, s);
    EXPECT_EQ(item(13), "1500");
    EXPECT_EQ(item(17), "2000");
    EXPECT_EQ(item(21), "12:34:56 12/27/26");
    // An error in a long time rounds to 0 and shows 1.
    s.totalErrors = 1;
    poll(1000000, s);
    EXPECT_EQ(item(14), "1");
    EXPECT_EQ(item(18), "1");
    // A change of trace starts every peak again.
    ASSERT_TRUE(ChangeGraphTrace(holder, kCmdCollisions));
    EXPECT_EQ(item(5), "Collisions");
    EXPECT_EQ(item(22), " ");
    withState([](GraphState& st) {
        EXPECT_EQ(int(st.firstCycle), 1);
        EXPECT_EQ(uint32_t(st.peaks[17]), 0u);
    });
    EXPECT_TRUE(points(kFrameSeries).empty());
    poll(1002000, s);
    s.frames += 20;
    poll(1004000, s);
    EXPECT_EQ(item(17), "20");
}

TEST_F(GraphPlotTest, AveragesStayRightAfterHoursOfTraffic) {
    // 1000 frames a second for 100 minutes: beyond 32-bit products.
    GraphSample s = {};
    s.bytes = 0;
    poll(0, s);
    const uint32_t ms = 100 * 60 * 1000;
    s.frames = 1000 * (ms / 1000);
    s.bytes = 625 * ms; // 50 per cent of 10 Mbit/s
    poll(ms, s);
    EXPECT_EQ(item(13), "2000");
    EXPECT_EQ(item(12), "50");
}

TEST_F(GraphPlotTest, AveragesKeepTheirCountsWhenTheCountersWrap) {
    // Half of 10 Mbit/s and 1000 frames a second for four hours, polled
    // every ten minutes: the byte counter goes round twice, the frame
    // counter at the first poll.
    GraphSample s = {};
    s.bytes = 0xF0000000u;
    s.frames = 0xFFFF0000u;
    poll(0, s);
    constexpr uint32_t kStep = 10 * 60 * 1000;
    for (uint32_t t = kStep; t <= 24 * kStep; t += kStep) {
        s.bytes += 625u * kStep;
        s.frames += kStep;
        poll(t, s);
    }
    EXPECT_EQ(item(12), "50") << "the load since the window opened";
    EXPECT_EQ(item(13), "2000") << "frames every two seconds";
    EXPECT_EQ(item(16), "50") << "the load of the last interval";
}

TEST_F(GraphPlotTest, NothingOnEveryTraceKeepsTheFirstCycle) {
    for (WORD c : {kCmdLoadNothing, kCmdFramesNothing, kCmdErrorsNothing})
        ASSERT_TRUE(ChangeGraphTrace(holder, c));
    GraphSample s = {};
    for (uint32_t t = 0; t <= 10000; t += 2000) {
        s.frames += 100;
        poll(t, s);
    }
    withState([](GraphState& st) { EXPECT_EQ(int(st.firstCycle), 1); });
    for (WORD series : {kLoadSeries, kFrameSeries, kErrorSeries})
        EXPECT_TRUE(points(series).empty());
    EXPECT_EQ(item(13), "0");
    EXPECT_EQ(item(17), "0");
}

TEST_F(GraphPlotTest, EachTraceCommandWritesItsLabel) {
    struct Case {
        WORD command;
        int label;
        const char* text;
    };
    const Case cases[] = {
        {502, 3, "Percent Load"}, {503, 3, "Active Users"},  {504, 3, "Nothing"},      {511, 4, "Frames"},
        {512, 4, "Nothing"},      {551, 5, "Total Errors"},  {552, 5, "Collisions"},   {553, 5, "CRC Errors"},
        {554, 5, "Runt Packets"}, {555, 5, "Giant Packets"}, {556, 5, "Algn. Errors"}, {557, 5, "OOW Collns."},
        {558, 5, "Nothing"},      {505, 0, nullptr},         {510, 0, nullptr},        {559, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(SelectGraphTrace(holder, c.command), c.label);
        if (c.text)
            EXPECT_EQ(item(c.label), c.text);
    }
}

} // namespace
