// The graphs' logarithmic value axis and labels.
#include <widglib.h>
#include <widgread.h>

#include <gtest/gtest.h>

#include "graphscale.h"
#include "wintest.h"

namespace {

// A position is 100 * log10(rate / divisor) + 100, cut toward zero: 5 gives 169.9 and lands on
// 169, and 5 / 100 gives -30.1 and lands on -30. A rate of 0 has no logarithm and is placed at 0,
// which keeps it apart from 1 at 100.
TEST(GraphScale, RatesLandOnTheLogarithmicAxis) {
    const struct {
        uint32_t rate;
        double divisor;
        int32_t position;
    } cases[] = {
        {0, 1.0, 0},          {1, 1.0, 100},        {10, 1.0, 200},     {100, 1.0, 300},
        {10000, 1.0, 500},    {5, 1.0, 169},        {4294967295u, 1.0, 1063},
        {100, 100.0, 100},    // Percent Load: divided by 100 before the logarithm
        {1000, 100.0, 200},   {50, 100.0, 69},      // a quotient below 1: below 100
        {5, 100.0, -30},      // below 0.1: negative
        {10, 0.0, 200},       {10, -4.0, 200},      // a divisor of 0 or below is not used
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleGraphValue(c.rate, c.divisor), c.position) << c.rate << " / " << c.divisor;
}

TEST(GraphScale, LabelsGoToTheirAxes) {
    wintest::Session session;
    HWND parent = CreateWindow("static", "", WS_POPUP, 0, 0, 600, 200, 0, 0, GetModuleHandle(nullptr), nullptr);
    ASSERT_TRUE(WIDGCREATEGRAPH(GetModuleHandle(nullptr), parent, 0, 7000, 0, 570, 100, 10, 10, MAKELONG(500, 150),
                                11, 1, 3));
    HWND graph = GetDlgItem(parent, 11);
    const struct {
        uint32_t value;
        const char* text;
    } scale[] = {{0, "0"}, {1, "1"}, {10, "10"}, {100, "100"}, {1000, "1K"}, {10000, "10K"}};
    // Value labels are given as rates and pass through the same scale as the points, so "1K" for
    // 1000 ends up at 400.
    for (const auto& s : scale)
        AddGraphScaleLabel(graph, s.value, s.text);
    // Time labels are not scaled: the 10 given here is read back as 10.
    AddGraphTimeLabel(graph, 10, "-120");
    AddGraphTimeLabel(graph, 70, "NOW");
    widglib::ShownGraph g;
    ASSERT_TRUE(widglib::shownGraph(graph, g));
    // Stops the test if a label is missing, since the loop below indexes all six.
    ASSERT_EQ(g.yLabels.size(), 6u);
    const LONG positions[] = {0, 100, 200, 300, 400, 500};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(g.yLabels[i].position, positions[i]) << scale[i].text;
        EXPECT_EQ(g.yLabels[i].text, scale[i].text);
    }
    ASSERT_EQ(g.xLabels.size(), 2u);
    EXPECT_EQ(g.xLabels[0].position, 10);
    EXPECT_EQ(g.xLabels[1].text, "NOW");
    DestroyWindow(parent);
}

} // namespace
