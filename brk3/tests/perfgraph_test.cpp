// The performance graph windows at device, board and port level, opened
// from the status window's menus against the simulated chassis: each
// polls its template once a second with its level's instance, plots what
// the hub's counters gained (collisions both directions', percent load
// divided by 100), changes its traces from its menus and goes on after a
// silent spell with one box.
#include <handylib.h>
#include <widglib.h>
#include <widgread.h>

#include <cmath>

#include "graph.h"
#include "graphscale.h"
#include "statustest.h"

namespace brk3test {
namespace {

using namespace brk3;

struct GraphLevel {
    const char* name;
    WORD level;
    int height;
    WORD command;  // 0: the device menu's 688; else a board item
    WORD portIndex;
    // The template's third object (its first counter, the bytes) with the
    // level's instance, and the packets and both collision counters.
    const char* bytes;
    const char* packets;
    const char* colls[2];
};
void PrintTo(const GraphLevel& l, std::ostream* os) { *os << l.name; }
const GraphLevel kLevels[] = {
    {"Device", 0, 227, 0, 0, "1.2.1.1.16.0", "1.2.1.1.7.0", {"1.2.1.1.9.0", "1.2.1.1.10.0"}},
    {"Board", 1, 243, 208, 0, "1.2.2.3.2.10.1", "1.2.2.3.2.1.1", {"1.2.2.3.2.3.1", "1.2.2.3.2.4.1"}},
    {"Port", 2, 256, 213, 2, "1.2.2.4.2.13.1.3", "1.2.2.4.2.4.1.3", {"1.2.2.4.2.6.1.3", "1.2.2.4.2.7.1.3"}},
};

class GraphWindow : public StatusWindow {
protected:
    // Opens the graph of `l` from the status window, which is closed after.
    HWND openGraph(const GraphLevel& l, WORD portIndex) {
        HWND status = openAndSettle();
        if (!status)
            return 0;
        if (l.command == 0)
            menu(status, 688);
        else
            boardItem(status, l.command, 1, portIndex);
        HWND w = wintest::findTopLevel(kPerfGraphClass);
        DestroyWindow(status);
        wintest::pumpUntilIdle();
        return w;
    }
    // The graph's requests since `from`: those whose third object is `first`.
    size_t polls(const std::string& first, size_t from = 0) const {
        size_t n = 0;
        const auto all = requests();
        for (size_t i = from; i < all.size(); ++i)
            n += all[i].type == "GetRequest" && all[i].oids.size() == 12 && all[i].oids[2] == tail(first);
        return n;
    }
    int64_t counter(const char* t) const { return served(tail(t)); }
    static widglib::ShownGraph graphOf(HWND w) {
        widglib::ShownGraph g;
        EXPECT_TRUE(widglib::shownGraph(GetDlgItem(w, kGraphWindowControl), g));
        return g;
    }
    static LONG lastPoint(HWND w, WORD series) {
        const widglib::ShownGraph g = graphOf(w);
        const widglib::ShownSeries* s = g.find(series);
        return s && !s->points.empty() ? s->points.back() : -1;
    }
    void seconds(int n) {
        for (int i = 0; i < n; ++i)
            advance(1000);
    }
};

class GraphLevels : public GraphWindow, public ::testing::WithParamInterface<GraphLevel> {};

// Each level: its window, its template once a second with its instance,
// and the hub's packet and collision rates on the graph.
TEST_P(GraphLevels, PollsItsTemplateAndPlotsTheCounters) {
    const GraphLevel& l = GetParam();
    HWND w = openGraph(l, l.portIndex);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "Performance Graph");
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 230);
    EXPECT_EQ(r.bottom - r.top, l.height);
    EXPECT_EQ(LOWORD(GetWindowLong(w, GWL_STYLE)), l.level);
    EXPECT_TRUE(wintest::visible(w));
    EXPECT_EQ(wintest::childText(w, kGraphFirstLabel), "Packets");
    EXPECT_EQ(wintest::childText(w, kGraphSecondLabel), "Collisions");
    EXPECT_TRUE(wintest::visible(wintest::child(w, 1))) << "the banner";
    const size_t from = requests().size();
    const int64_t packets0 = counter(l.packets), colls0 = counter(l.colls[0]) + counter(l.colls[1]);
    seconds(8);
    const int64_t packets = (counter(l.packets) - packets0) / 8;
    const int64_t colls = (counter(l.colls[0]) + counter(l.colls[1]) - colls0) / 8;
    const size_t n = polls(l.bytes, from);
    EXPECT_GE(n, 7u);
    EXPECT_LE(n, 9u);
    EXPECT_EQ(polls(l.bytes, from), requests().size() - from) << "nothing else is asked";
    ASSERT_GT(packets, 0);
    ASSERT_GT(colls, 0);
    EXPECT_NEAR(lastPoint(w, 2), ScaleGraphValue(uint32_t(packets), 1.0), 2);
    // Both directions' collisions (the reply's fifth and sixth values).
    EXPECT_NEAR(lastPoint(w, 4), ScaleGraphValue(uint32_t(colls), 1.0), 2);
    const widglib::ShownGraph g = graphOf(w);
    EXPECT_EQ(g.xRange, 7000);
    ASSERT_EQ(g.xLabels.size(), 7u);
    EXPECT_EQ(g.xLabels.back().text, "NOW");
    EXPECT_GE(g.find(2)->points.size(), 3u);
    EXPECT_TRUE(wintest::boxes().empty());
    if (l.level == 0) {
        // A minute of traffic for the picture.
        seconds(60);
        picture(w, "brk3-graph.png");
    }
    wintest::command(w, 6);
    EXPECT_FALSE(IsWindow(w));
    const size_t after = requests().size();
    seconds(3);
    EXPECT_EQ(requests().size(), after) << "a closed graph asks no more";
}

INSTANTIATE_TEST_SUITE_P(AtEachLevel, GraphLevels, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.name); });

// Port -1 asks the instance {board, 0}.
TEST_F(GraphWindow, PortMinusOneAsksPortZero) {
    HWND w = openGraph(kLevels[2], 0xFFFF);
    ASSERT_TRUE(w);
    const size_t from = requests().size();
    seconds(3);
    EXPECT_GE(polls("1.2.2.4.2.13.1.0", from), 2u);
}

// The menus: Percent Load is the load level divided by 100 before the
// logarithm, a change starts both traces again, and both traces at
// "Nothing" plot nothing.
TEST_F(GraphWindow, TheMenusChangeTheTraces) {
    HWND w = openGraph(kLevels[0], 0);
    ASSERT_TRUE(w);
    seconds(5);
    wintest::menuCommand(w, kTracePercentLoad);
    EXPECT_EQ(wintest::childText(w, kGraphFirstLabel), "Percent Load");
    EXPECT_TRUE(graphOf(w).find(2)->points.empty());
    const int64_t bytes0 = counter(kLevels[0].bytes);
    seconds(6);
    const uint32_t rate = uint32_t((counter(kLevels[0].bytes) - bytes0) / 6);
    EXPECT_NEAR(lastPoint(w, 2), ScaleGraphValue(HANDYLOADPERCENT(rate, 1000), 100.0), 2);
    // A command of no trace changes nothing.
    EXPECT_EQ(SelectGraphTrace(w, 600), 0);
    EXPECT_EQ(wintest::childText(w, kGraphFirstLabel), "Percent Load");
    struct Choice {
        WORD command;
        int label;
        const char* text;
    };
    for (const Choice& c : {Choice{kTraceCrcErrors, 4, "CRC Errors"}, Choice{kTraceOowCollisions, 4, "OOW Collns."},
                            Choice{kTracePacketsNothing, 3, "Nothing"}, Choice{kTraceErrorsNothing, 4, "Nothing"}}) {
        wintest::menuCommand(w, c.command);
        EXPECT_EQ(wintest::childText(w, c.label), c.text);
    }
    const size_t from = requests().size();
    seconds(6);
    EXPECT_GE(polls(kLevels[0].bytes, from), 5u) << "it still polls";
    const widglib::ShownGraph g = graphOf(w);
    for (WORD s : {2, 4})
        EXPECT_TRUE(!g.find(s) || g.find(s)->points.empty()) << "series " << s;
}

// A silent spell: one "Device not responding." box, and the graph polls
// again once the hub answers.
TEST_F(GraphWindow, ASilentSpellDoesNotStopTheGraph) {
    HWND w = openGraph(kLevels[0], 0);
    ASSERT_TRUE(w);
    seconds(3);
    {
        const testkit::NoRetries quick;
        wintest::setSocketPatience(20);
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        for (int i = 0; i < 20; ++i)
            advance(1000);
        ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
        wintest::restoreSocketPatience();
    }
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Device not responding."});
    const size_t from = requests().size();
    const size_t points = graphOf(w).find(2)->points.size();
    seconds(6);
    EXPECT_GE(polls(kLevels[0].bytes, from), 4u);
    EXPECT_GT(graphOf(w).find(2)->points.size(), points);
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

// The legend marks beside the labels: blue beside the first trace's,
// red beside the second's.
TEST_F(GraphWindow, TheLegendMarksAreBlueAndRed) {
    HWND w = openGraph(kLevels[0], 0);
    ASSERT_TRUE(w);
    UpdateWindow(w);
    wintest::pumpUntilIdle();
    HDC dc = GetDC(w);
    EXPECT_EQ(GetPixel(dc, 11, 188), COLORREF(0x00FF0000));
    EXPECT_EQ(GetPixel(dc, 11, 166), COLORREF(0x000000FF));
    ReleaseDC(w, dc);
}

} // namespace
} // namespace brk3test
