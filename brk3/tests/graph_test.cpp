// SampleB3Graph on a holder window of its own: the status window's form
// (its own state block, graph control 30) and the graph window's (the
// block of window word 0, control 7); the first sample only sets the
// baselines, a point per whole two seconds with the rest carried, the
// load divided by 100 before the logarithm, both collision counters in the
// "Collisions" trace, nothing at all with both traces at "Nothing".
#include <gtest/gtest.h>
#include <handylib.h>
#include <widglib.h>
#include <widgread.h>
#include <wintest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graph.h"
#include "graphscale.h"

namespace {

using namespace brk3;

LRESULT CALLBACK holderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

constexpr WORD kFirstSeries = 2, kSecondSeries = 4;

class B3Graph : public ::testing::Test {
protected:
    void SetUp() override {
        HINSTANCE self = GetModuleHandle(nullptr);
        WNDCLASS known = {};
        if (!GetClassInfo(self, "B3GraphHolder", &known)) {
            WNDCLASS wc = {};
            wc.lpfnWndProc = holderProc;
            wc.cbWndExtra = 16;
            wc.hInstance = self;
            wc.lpszClassName = "B3GraphHolder";
            ASSERT_TRUE(RegisterClass(&wc));
        }
        holder = CreateWindow("B3GraphHolder", "", WS_POPUP, 0, 0, 337, 390, 0, 0, self, nullptr);
        ASSERT_TRUE(holder);
        for (int id : {kStatusGraphControl, kGraphWindowControl})
            ASSERT_TRUE(WIDGCREATEGRAPH(self, holder, 0, 7000, 0, 570, 100, 8, 8, DWORD(MAKELONG(94, 83)), WORD(id),
                                        1, 3));
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(B3GraphState));
        ASSERT_TRUE(block);
        setTraces(kTracePackets, kTraceTotalErrors);
    }
    void TearDown() override {
        GlobalFree(block);
        DestroyWindow(holder);
    }
    void setTraces(WORD first, WORD second) {
        auto* st = static_cast<B3GraphState*>(GlobalLock(block));
        InitB3GraphState(*st, first, second);
        GlobalUnlock(block);
    }
    // One reply at `tick` ms: the ten counters, each given by its index.
    void sample(uint32_t tick, const uint32_t (&c)[kGraphCounters], HGLOBAL state) {
        HGLOBAL b = state ? state : HGLOBAL(GetWindowWord(holder, 0));
        auto* st = static_cast<B3GraphState*>(GlobalLock(b));
        st->currentTick = tick;
        GlobalUnlock(b);
        uint8_t counters[4 * kGraphCounters];
        std::memcpy(counters, c, sizeof counters);
        SampleB3Graph(holder, counters, state);
    }
    std::vector<LONG> points(int control, WORD series) {
        widglib::ShownGraph g;
        EXPECT_TRUE(widglib::shownGraph(GetDlgItem(holder, control), g));
        const widglib::ShownSeries* s = g.find(series);
        return s ? s->points : std::vector<LONG>{};
    }
    static uint32_t (&counters(uint32_t (&c)[kGraphCounters], uint32_t bytes, uint32_t packets, uint32_t errors,
                               uint32_t rcolls = 0, uint32_t xcolls = 0))[kGraphCounters] {
        std::memset(c, 0, sizeof c);
        c[kCountBytes] = bytes;
        c[kCountPackets] = packets;
        c[kCountTotalErrors] = errors;
        c[kCountReceiveColls] = rcolls;
        c[kCountTransmitColls] = xcolls;
        return c;
    }

    wintest::Session session;
    HWND holder = 0;
    HGLOBAL block = 0;
};

TEST_F(B3Graph, TheStatusWindowsBlockPlotsOnItsOwnControlAPointPerTwoSeconds) {
    uint32_t c[kGraphCounters];
    sample(1000, counters(c, 0, 100, 10), block);
    EXPECT_TRUE(points(kStatusGraphControl, kFirstSeries).empty()) << "the first sample only sets the baselines";
    // 5000 ms later: 500 packets, 50 errors: two points each at 100 and 10
    // per second, 1000 ms carried.
    sample(6000, counters(c, 0, 600, 60), block);
    EXPECT_EQ(points(kStatusGraphControl, kFirstSeries), (std::vector<LONG>{ScaleGraphValue(100, 1.0),
                                                                            ScaleGraphValue(100, 1.0)}));
    EXPECT_EQ(points(kStatusGraphControl, kSecondSeries),
              (std::vector<LONG>{ScaleGraphValue(10, 1.0), ScaleGraphValue(10, 1.0)}));
    EXPECT_TRUE(points(kGraphWindowControl, kFirstSeries).empty()) << "the window's own control is left alone";
    // 1000 ms later the carried second makes one more point of both
    // seconds' counts: (100 + 300) per two seconds.
    sample(7000, counters(c, 0, 900, 60), block);
    const std::vector<LONG> first = points(kStatusGraphControl, kFirstSeries);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2], ScaleGraphValue(200, 1.0));
    // A sample under two seconds after the last point plots nothing yet.
    sample(8000, counters(c, 0, 1000, 60), block);
    EXPECT_EQ(points(kStatusGraphControl, kFirstSeries).size(), 3u);
}

TEST_F(B3Graph, WithoutABlockTheWindowsOwnStateAndControlSeven) {
    HGLOBAL own = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(B3GraphState));
    ASSERT_TRUE(own);
    auto* st = static_cast<B3GraphState*>(GlobalLock(own));
    InitB3GraphState(*st, kTracePercentLoad, kTraceCollisions);
    GlobalUnlock(own);
    SetWindowWord(holder, 0, WORD(own));
    uint32_t c[kGraphCounters];
    sample(0, counters(c, 0, 0, 0, 0, 0), 0);
    // 2000 ms: 250000 bytes is a load of 1000 (10 % of 10 Mbit/s), plotted
    // as 10;
    // collisions count both directions: 30 + 10 per two seconds.
    sample(2000, counters(c, 250000, 0, 0, 30, 10), 0);
    EXPECT_EQ(points(kGraphWindowControl, kFirstSeries),
              (std::vector<LONG>{ScaleGraphValue(HANDYLOADPERCENT(250000, 2000), 100.0)}));
    EXPECT_EQ(points(kGraphWindowControl, kFirstSeries).front(), ScaleGraphValue(10, 1.0));
    EXPECT_EQ(points(kGraphWindowControl, kSecondSeries), (std::vector<LONG>{ScaleGraphValue(20, 1.0)}));
    EXPECT_TRUE(points(kStatusGraphControl, kFirstSeries).empty());
    GlobalFree(own);
}

TEST_F(B3Graph, BothTracesAtNothingTakeNoSample) {
    setTraces(kTracePacketsNothing, kTraceErrorsNothing);
    uint32_t c[kGraphCounters];
    for (uint32_t t = 0; t <= 10000; t += 2000)
        sample(t, counters(c, t * 10, t, t), block);
    EXPECT_TRUE(points(kStatusGraphControl, kFirstSeries).empty());
    EXPECT_TRUE(points(kStatusGraphControl, kSecondSeries).empty());
    auto* st = static_cast<B3GraphState*>(GlobalLock(block));
    EXPECT_EQ(st->firstCycle, 1) << "with nothing to plot the first cycle stays";
    GlobalUnlock(block);
}

TEST_F(B3Graph, OneTraceAtNothingLeavesTheOtherPlotting) {
    setTraces(kTracePacketsNothing, kTraceTotalErrors);
    uint32_t c[kGraphCounters];
    sample(0, counters(c, 0, 0, 0), block);
    sample(2000, counters(c, 0, 500, 8), block);
    EXPECT_TRUE(points(kStatusGraphControl, kFirstSeries).empty());
    EXPECT_EQ(points(kStatusGraphControl, kSecondSeries), (std::vector<LONG>{ScaleGraphValue(4, 1.0)}));
    // A counter that falls wraps (32 bits) and is plotted as such.
    sample(4000, counters(c, 0, 500, 6), block);
    EXPECT_EQ(points(kStatusGraphControl, kSecondSeries).back(),
              ScaleGraphValue(uint32_t(uint64_t(0xFFFFFFFEu) * 1000 / 2000), 1.0));
}

} // namespace
