// The bridge performance graph's sampling and statistics (bridgegraph.h),
// built into the tests with ORLN's parameters and with those XEWVQM's
// graph gives (its window words, its state without the bridge port word,
// frames out behind "Forwarded" and frames in behind its fourth trace),
// on a window of their own under the manual clock.
#include <handylib.h>
#include <pollkit.h>
#include <widgread.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "bridgegraph.h"
#include "wintest.h"

namespace {

using bridgegraph::Counter;

// The lists of four run in trace order, so the text and the counter at one position belong
// together: the fourth trace counts frames out here and frames in for kXewvqm. The initialiser is
// positional, and a change in the order of the fields in Params must be followed in both tables.
const bridgegraph::Params kOrln = {
    bridgegraph::StateForm::WithBridgePort, 12, 22, 10,
    {"Forwarded", "Filtered", "Total Errors", "Xmitted"},
    {"Forwarded", "Filtered", "Total Errors", "Xmitted"},
    {"Forwarded", "Filtered", "PopBridgeErrs", "Xmit"},
    {Counter::InLessDiscarded, Counter::Discarded, Counter::Errors, Counter::Out},
    5131, "orln",
};
const bridgegraph::Params kXewvqm = {
    bridgegraph::StateForm::Plain, 20, 24, 26,
    {"Forwarded", "Filtered", "Errors", "Received"},
    {"Forwarded", "Filtered", "Total Errors", "Received"},
    {"Forwarded", "Filtered", "PopErs", "Xmit"},
    {Counter::Out, Counter::Discarded, Counter::Errors, Counter::In},
    118, "xewvqm",
};

struct Counts {
    uint32_t in, out, discarded, errors;
};

// Each variant brings its own function for the expected values, worked out apart from the counters
// listed in its Params, so a counter set behind the wrong trace shows up as a difference.
struct Variant {
    const char* name;
    const bridgegraph::Params* params;
    // The four traces' values of the counts (0, 1, 2, 3).
    uint32_t (*traces)(const Counts&, int);
};
// The tests pass in how far the counters moved, not their totals. With 900 in, 600 out, 100
// discarded and 10 errors, the traces are 800, 100, 10 and 600.
uint32_t orlnTraces(const Counts& c, int k) {
    const uint32_t v[4] = {c.in - c.discarded, c.discarded, c.errors, c.out};
    return v[k];
}
uint32_t xewTraces(const Counts& c, int k) {
    const uint32_t v[4] = {c.out, c.discarded, c.errors, c.in};
    return v[k];
}
// GoogleTest finds this by its name and the type's namespace, and prints the variant's name in
// failures. Otherwise it would print the bytes of the structure.
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }
const Variant kVariants[] = {{"Orln", &kOrln, orlnTraces}, {"Xewvqm", &kXewvqm, xewTraces}};

// The window does nothing by itself: no timer and no request reaches the graph, and a sample is
// taken only when a test calls for one.
LRESULT FAR PASCAL graphProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class BridgeGraph : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override {
        WNDCLASS wc = {};
        wc.lpfnWndProc = graphProc;
        // The highest window word in the two tables starts at byte 26 and ends at 28, so 30 extra
        // bytes hold the words of either form.
        wc.cbWndExtra = 30;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "BridgeGraphTest";
        RegisterClass(&wc);
        window = CreateWindow("BridgeGraphTest", "", WS_BORDER | WS_SYSMENU, 0, 0, 570, 218, 0, 0,
                              GetModuleHandle(nullptr), nullptr);
        ASSERT_TRUE(window);
        ASSERT_TRUE(bridgegraph::InitState(p(), window, 3));
        ASSERT_TRUE(bridgegraph::AllocBlocks(p(), window));
        ASSERT_TRUE(bridgegraph::CreateChildren(p(), window, GetModuleHandle(nullptr)));
    }
    void TearDown() override {
        // The block handles are kept in the window's words, so they have to be freed while the
        // window exists. The class comes last, since it cannot be unregistered while a window of
        // it is left.
        bridgegraph::FreeBlocks(p(), window);
        DestroyWindow(window);
        UnregisterClass("BridgeGraphTest", GetModuleHandle(nullptr));
    }
    const bridgegraph::Params& p() const { return *GetParam().params; }

    // One sample of these counts, `ms` after the previous one, as a window
    // takes it: each counter stored, the tick, the plot.
    void sample(const Counts& c, uint32_t ms) {
        // The clock moves first, so that SetCurrentTick records the new time. All four counters
        // are stored before the plot, because a trace may need two of them, as ORLN's first one
        // does with frames in and discarded.
        wintest::advance(ms);
        bridgegraph::TakeCounter(p(), window, Counter::In, c.in, false);
        bridgegraph::TakeCounter(p(), window, Counter::Out, c.out, false);
        bridgegraph::TakeCounter(p(), window, Counter::Discarded, c.discarded, false);
        bridgegraph::TakeCounter(p(), window, Counter::Errors, c.errors, false);
        bridgegraph::SetCurrentTick(p(), window);
        bridgegraph::PlotSample(p(), window, false);
    }
    std::string item(int id) { return wintest::childText(window, id); }
    std::vector<LONG> points(WORD series) {
        widglib::ShownGraph g;
        EXPECT_TRUE(widglib::shownGraph(wintest::child(window, bridgegraph::kGraph), g));
        // A series that the graph does not hold gives an empty list, so a test can ask for "no
        // points" without a special case.
        const widglib::ShownSeries* s = g.find(series);
        return s ? s->points : std::vector<LONG>{};
    }
    // The first-cycle flag, at its place in either form.
    uint16_t firstCycle() {
        // Both forms of the state keep this 16-bit flag at byte 8, so it is copied from there
        // without naming a form. A block that cannot be locked reads as 0.
        HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(window, p().stateWord));
        const char* s = static_cast<const char*>(GlobalLock(block));
        uint16_t flag = 0;
        if (s)
            std::memcpy(&flag, s + 8, sizeof flag);
        GlobalUnlock(block);
        return flag;
    }

    wintest::Session session;
    HWND window = 0;
};

TEST_P(BridgeGraph, EachTraceShowsItsOwnCounterPerTwoSeconds) {
    // The first sample is only the baseline. Its totals of 1000 must not appear as a rate, hence
    // the four zeros.
    sample({1000, 1000, 10, 5}, 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(item(bridgegraph::kAverage0 + k), "0");
    const Counts later = {1000 + 900, 1000 + 600, 10 + 100, 5 + 10};
    sample(later, 2000);
    const Counts moved = {900, 600, 100, 10};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const std::string expected = std::to_string(GetParam().traces(moved, k));
        EXPECT_EQ(item(bridgegraph::kAverage0 + k), expected);
        EXPECT_EQ(item(bridgegraph::kPeak0 + k), expected);
    }
    EXPECT_EQ(item(bridgegraph::kTraceButton0 + 3), p().buttonTexts[3]);
}

// The statistics' arithmetic on one trace (the filtered frames, the same
// counter in both forms): a counter moved by `moved` over `ms`.
struct Case {
    const char* name;
    uint32_t start, moved, ms;
    const char* average;
};
// The average is the movement times 2000 divided by the milliseconds. From 0xFFFFFFF0 a step of
// 0x20 wraps to 0x10, still a difference of 32, and over 4000 ms that gives 16. Four billion times
// 2000 does not fit in 32 bits, so the product needs a wider type. One frame in ten seconds would
// be 0.2 and is raised to 1.
TEST_P(BridgeGraph, AveragesFollowTheirRulesAtTheEdges) {
    const Case cases[] = {
        {"a difference of 1 over ten seconds shows 1, not 0", 7, 1, 10000, "1"},
        {"within 2000 ms of the start nothing changes", 7, 500, 1999, "0"},
        {"a counter that wraps moves by its difference", 0xFFFFFFF0u, 0x20, 4000, "16"},
        {"four billion frames in four seconds do not overflow", 0, 4000000000u, 4000, "2000000000"},
        {"a quiet counter shows 0", 7, 0, 6000, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridgegraph::ChangeTrace(p(), window, bridgegraph::kCmdFiltered); // a new first cycle
        // Frames in follow the discarded ones exactly, so ORLN's first trace, in less discarded,
        // stays at 0 while the filtered trace is tested.
        sample({c.start, 0, c.start, 0}, 0);
        sample({c.start + c.moved, 0, c.start + c.moved, 0}, c.ms);
        EXPECT_EQ(item(bridgegraph::kAverage0 + 1), c.average);
        EXPECT_EQ(item(bridgegraph::kPeak0 + 1), c.average);
    }
}

TEST_P(BridgeGraph, ASampleFiveSecondsOnPlotsTwoPointsAndCarriesTheRest) {
    sample({0, 0, 0, 0}, 0);
    sample({500, 500, 0, 0}, 5000);
    // 100 frames a second: two points at 300 (log10(100) + 1 = 3), then the
    // remaining second carried into the next sample.
    const WORD series = 6;
    const std::vector<LONG> shown = points(series);
    EXPECT_EQ(shown, std::vector<LONG>(2, 300));
    sample({700, 700, 0, 0}, 1000);
    // A point stands for two seconds. The 5000 ms gave two points and left 1000 ms, and the 1000
    // ms added here complete the third.
    EXPECT_EQ(points(series).size(), 3u);
}

TEST_P(BridgeGraph, ANothingTraceIsNotCountedAndItsRowStaysAtZero) {
    ASSERT_TRUE(bridgegraph::ChangeTrace(p(), window, bridgegraph::kCmdFourthNothing));
    EXPECT_EQ(item(bridgegraph::kTraceButton0 + 3), "Nothing");
    EXPECT_EQ(item(bridgegraph::kPeakTime0 + 3), " ");
    // Changing a trace starts a new first cycle. If its end waited for the fourth trace, which now
    // counts nothing, the flag would still be 1 after the next sample.
    EXPECT_EQ(firstCycle(), 1);
    sample({100, 100, 1, 1}, 0);
    // The first cycle ends at the last of the three traces that plot.
    EXPECT_EQ(firstCycle(), 0);
    sample({300, 500, 3, 3}, 2000);
    EXPECT_EQ(item(bridgegraph::kAverage0 + 3), "0");
    EXPECT_EQ(item(bridgegraph::kPeak0 + 3), "0");
    EXPECT_TRUE(points(2).empty()); // the fourth trace's series
    EXPECT_EQ(points(6).size(), 1u);
    // A command that is no trace choice is answered with false.
    EXPECT_FALSE(bridgegraph::ChangeTrace(p(), window, 777));
    ASSERT_TRUE(bridgegraph::ChangeTrace(p(), window, bridgegraph::kCmdFourth));
    EXPECT_EQ(item(bridgegraph::kTraceButton0 + 3), p().chosenTexts[3]);
}

TEST_P(BridgeGraph, APeakIsShownWithTheDevicesTimeCutToItsField) {
    // A time text of nine characters keeps eight.
    std::vector<uint8_t> value(2 + 9);
    // The value starts with a 16-bit length, low byte first, and the text follows at offset 2
    // without a closing NUL. The vector ends right after the text, so the length alone says where
    // to stop.
    value[0] = 9;
    std::memcpy(value.data() + 2, "12:34:56X", 9);
    bridgegraph::TakeDeviceText(p(), window, false, reinterpret_cast<LPARAM>(value.data()));
    std::vector<uint8_t> date(2 + 6);
    date[0] = 6;
    std::memcpy(date.data() + 2, "122726", 6);
    bridgegraph::TakeDeviceText(p(), window, true, reinterpret_cast<LPARAM>(date.data()));
    sample({0, 0, 0, 0}, 0);
    sample({0, 0, 0, 40}, 2000);
    EXPECT_EQ(item(bridgegraph::kPeak0 + 2), "40");
    EXPECT_EQ(item(bridgegraph::kPeakTime0 + 2), "12:34:56 12/27/26");
    // A lower rate leaves the peak and its time.
    sample({0, 0, 0, 50}, 2000);
    // Ten errors in the last two seconds are a lower rate than the 40 before, so the peak stays.
    // The average runs from the start of the cycle: 50 errors in 4000 ms give 25 per two seconds.
    EXPECT_EQ(item(bridgegraph::kPeak0 + 2), "40");
    EXPECT_EQ(item(bridgegraph::kAverage0 + 2), "25");
}

// The variant's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(BothLibraries, BridgeGraph, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& i) { return std::string(i.param.name); });

TEST(BridgeGraphState, OrlnWithoutABridgePortKeepsThreeTraces) {
    wintest::Session session;
    WNDCLASS wc = {};
    wc.lpfnWndProc = graphProc;
    wc.cbWndExtra = 30;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "BridgeGraphState";
    RegisterClass(&wc);
    HWND w = CreateWindow("BridgeGraphState", "", WS_BORDER, 0, 0, 10, 10, 0, 0, GetModuleHandle(nullptr), nullptr);
    ASSERT_TRUE(bridgegraph::InitState(kOrln, w, 0));
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(w, kOrln.stateWord));
    auto* s = static_cast<bridgegraph::OrlnGraphState*>(GlobalLock(block));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->firstCycle, 1);
    EXPECT_EQ(s->bridgePort, 0);
    // With 0 as the bridge port the fourth trace has neither choice nor series, while the first
    // three are set up as usual.
    const WORD choices[4] = {502, 511, 551, 0}, series[4] = {6, 2, 4, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s->traces[k].choice, choices[k]) << k;
        EXPECT_EQ(s->traces[k].series, series[k]) << k;
    }
    GlobalUnlock(block);
    // The second state goes into the same window. The two forms use different window words, 12 and
    // 20, so neither overwrites the other and both have to be freed at the end.
    ASSERT_TRUE(bridgegraph::InitState(kXewvqm, w, 0));
    block = static_cast<HGLOBAL>(GetWindowWord(w, kXewvqm.stateWord));
    auto* x = static_cast<bridgegraph::XewGraphState*>(GlobalLock(block));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->traces[1].series, 8);
    EXPECT_EQ(x->traces[3].choice, 581);
    GlobalUnlock(block);
    bridgegraph::FreeBlocks(kXewvqm, w);
    bridgegraph::FreeBlocks(kOrln, w);
    DestroyWindow(w);
}

} // namespace
