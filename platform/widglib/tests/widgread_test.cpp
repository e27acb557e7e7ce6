// The graph and pie read-back answers what the window set: each trace's
// points on the axis, both axes' labels, each slice's value and colour.
#include <gtest/gtest.h>

#include <vector>

#include "widglib.h"
#include "widgread.h"
#include "wintest.h"

namespace {

// Sets known data on graph and pie controls through the WIDG calls, then compares what the
// read-back functions return with it, field by field. The fixture opens one visible popup that
// parents the controls a test creates; its session member is initialised before the constructor
// body opens that window. One test drives graphs past their point limit, one changes a pie's
// values and colours, and one passes handles that must be refused.
class ReadBackTest : public ::testing::Test {
protected:
    ReadBackTest() {
        holder =
            CreateWindow("static", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, 0, 0, 0, nullptr);
    }
    static HINSTANCE self() { return GetModuleHandle(nullptr); }
    // The creation result is dropped and the window looked up by its id, so a failed creation
    // comes back as 0 and callers must check for it.
    HWND graph(LONG xRange, WORD id) {
        WIDGCREATEGRAPH(self(), holder, 0, xRange, 0, 570, 100, 4, 4, MAKELONG(300, 150), id, 1, 3);
        return GetDlgItem(holder, id);
    }
    wintest::Session session;
    HWND holder = 0;
};

// Rebuilds the values the graph test feeds to series 2 for indexes from up to but not including
// to, so range(229, 300) starts at 403 and ends at 293.
std::vector<LONG> range(LONG from, LONG to) {
    std::vector<LONG> v;
    for (LONG i = from; i < to; ++i) v.push_back(i * 7 % 600);
    return v;
}

TEST_F(ReadBackTest, AGraphAnswersTheTracesOnItsAxisAndItsLabelsByPosition) {
    // The usual 70-point graph and BRK3's small 30-point one.
    struct Case {
        LONG xRange;
        LONG added;
        LONG shown;
    };
    // An axis keeps xRange / 100 + 1 points: 71 for 7000 and 31 for 3000. The cases stay below
    // that limit, meet it exactly and overrun it.
    static const Case kCases[] = {{7000, 40, 40}, {7000, 71, 71}, {7000, 300, 71}, {3000, 100, 31}};
    // The graphs of all cases stay children of one holder, so each needs its own id for GetDlgItem
    // to find the right one.
    WORD id = 60;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.xRange << " / " << c.added << " points");
        HWND g = graph(c.xRange, id++);
        ASSERT_NE(g, 0);
        // Labels given out of order, one given twice: the last text stands.
        WIDGGRAPHXLABEL(g, 70, "NOW");
        WIDGGRAPHXLABEL(g, 10, "-120");
        WIDGGRAPHXLABEL(g, 40, "-6O");
        WIDGGRAPHXLABEL(g, 40, "-60");
        WIDGGRAPHYLABEL(g, 200, "10");
        WIDGGRAPHYLABEL(g, 100, "1");
        for (LONG i = 0; i < c.added; ++i) {
            WIDGGRAPHADDPOINT(g, 2, i * 7 % 600, 2, 0, i + 1);  // some above the 570 range
            WIDGGRAPHADDPOINT(g, 8, 570 - i % 50, 2, 1, i + 1);
        }
        WIDGGRAPHCLEARSERIES(g, 8);
        WIDGGRAPHADDPOINT(g, 8, 123, 2, 1, 1);

        widglib::ShownGraph shown;
        ASSERT_TRUE(widglib::shownGraph(g, shown));
        EXPECT_EQ(shown.xRange, c.xRange);
        EXPECT_EQ(shown.yRange, 570);
        ASSERT_EQ(shown.series.size(), 2u);
        EXPECT_EQ(shown.series[0].number, 2);
        EXPECT_EQ(shown.series[0].colour, RGB(0, 0, 255));
        // Only the newest points remain, oldest first: 300 added and 71 shown leaves indexes 229
        // to 299. Values above 570, such as 574 at index 82, must come back unclamped.
        EXPECT_EQ(shown.series[0].points, range(c.added - c.shown, c.added));
        const widglib::ShownSeries* orange = shown.find(8);
        ASSERT_NE(orange, nullptr);
        EXPECT_EQ(orange->colour, RGB(255, 128, 0));
        EXPECT_EQ(orange->points, std::vector<LONG>{123}) << "cleared, then one point";
        // A series never added to is absent, unlike series 8, which was cleared and used again.
        EXPECT_EQ(shown.find(4), nullptr);
        EXPECT_EQ(shown.xLabels,
                  (std::vector<widglib::ShownLabel>{{10, "-120"}, {40, "-60"}, {70, "NOW"}}));
        EXPECT_EQ(shown.yLabels, (std::vector<widglib::ShownLabel>{{100, "1"}, {200, "10"}}));
    }
}

TEST_F(ReadBackTest, APieAnswersEachSlicesValueAndColourHiddenOrNot) {
    HWND pie = WIDGCREATEPIE(self(), holder, 50, 10, 10, 100, 100, 0, 4);
    ASSERT_NE(pie, 0);
    widglib::ShownPie shown;
    ASSERT_TRUE(widglib::shownPie(pie, shown));
    EXPECT_EQ(shown.slices, (std::vector<widglib::ShownSlice>{{0, RGB(0, 255, 0)},
                                                              {0, RGB(0, 0, 255)},
                                                              {0, RGB(255, 0, 0)},
                                                              {0, RGB(255, 0, 255)}}))
        << "the default colours";
    WIDGPIESETVALUE(pie, 0, 400);
    // The largest DWORD must come back whole, although the sum of the slices then exceeds 32 bits.
    WIDGPIESETVALUE(pie, 2, 0xFFFFFFFFu);
    WIDGPIESETVALUE(pie, 3, 100);
    WIDGPIESETCOLOR(pie, 1, RGB(1, 2, 3));
    WIDGPIESETVALUE(pie, 4, 999);  // no such slice
    WIDGPIESETCOLOR(pie, 4, RGB(9, 9, 9));
    ShowWindow(pie, SW_HIDE);
    // The same struct is filled again, so the four earlier slices must be replaced, not added to.
    ASSERT_TRUE(widglib::shownPie(pie, shown));
    EXPECT_EQ(shown.slices, (std::vector<widglib::ShownSlice>{{400, RGB(0, 255, 0)},
                                                              {0, RGB(1, 2, 3)},
                                                              {0xFFFFFFFFu, RGB(255, 0, 0)},
                                                              {100, RGB(255, 0, 255)}}));
}

TEST_F(ReadBackTest, OnlyALiveControlOfItsKindAnswers) {
    HWND g = graph(7000, 60);
    HWND pie = WIDGCREATEPIE(self(), holder, 50, 10, 10, 100, 100, 0, 2);
    widglib::ShownGraph shownG;
    widglib::ShownPie shownP;
    EXPECT_FALSE(widglib::shownGraph(pie, shownG));
    EXPECT_FALSE(widglib::shownPie(g, shownP));
    EXPECT_FALSE(widglib::shownGraph(holder, shownG));
    EXPECT_FALSE(widglib::shownGraph(0, shownG));
    DestroyWindow(g);
    DestroyWindow(pie);
    // Both handles are still nonzero here, but their windows are gone.
    EXPECT_FALSE(widglib::shownGraph(g, shownG));
    EXPECT_FALSE(widglib::shownPie(pie, shownP));
}

}  // namespace
