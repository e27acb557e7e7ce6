/*
 * Exercises the GSW graph calls the way a history window uses them: open the server, measure the
 * window, open a graph in it, draw, close. The calls share hidden state, namely the window
 * measured last, the selected graph and a count of server opens, so their order matters and the
 * tests check what happens when a graph or window goes away. The fixture supplies the window, the
 * opening sequence and one standard drawing. Results are read back as child window rectangles, as
 * saved pictures, or as the values and labels of the graph shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gswdll.h"
#include "gswread.h"
#include "snapshot_expect.h"
#include "wingdi.h"
#include "wintest.h"

namespace {

// HUBDESK_SOURCE_DIR must be set in the environment before the reference picture test runs.
std::string refDir() {
    return std::string(std::getenv("HUBDESK_SOURCE_DIR")) + "/platform/gswdll/tests/reference";
}

class GswTest : public ::testing::Test {
protected:
    GswTest() {
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "GswHistory";
        RegisterClass(&wc);
    }
    // WS_POPUP gives a window without border or caption, so its client area is the full 520 x 400
    // that the expected sizes are worked out from.
    HWND historyWindow() {
        return CreateWindow("GswHistory", "RMON History", WS_POPUP | WS_VISIBLE, 0, 0, 520, 400, 0,
                            0, 0, nullptr);
    }
    // What the history window does to show its graph.
    WORD openGraph(HWND w) {
        // GSWOPENGRAPH is given no window handle; measuring w just before is what directs the
        // graph into it. For 520 x 400 the call receives 5.2, 80, 509.6 and 280.
        GSWOPENSERVER("", "C");
        double width = GSWWINDOWWIDTH(w), height = GSWWINDOWHEIGHT(w);
        return GSWOPENGRAPH(0.01 * width, 0.2 * height, 0.98 * width, 0.7 * height, 1000.0, 2, 0,
                            "HISTGRAPH");
    }
    // One drawing of n samples (rows of four series) with axis maximum m;
    // `complete` false stops after the title, as a series without data does.
    void draw(const std::vector<double>& rows, double m, double firstSample, bool complete = true) {
        WORD n = static_cast<WORD>(rows.size() / 4);
        std::vector<double> offsets(n, 0.0);
        std::vector<WORD> markers(n, 0), styles(n, 11);
        const WORD colours[4] = {1, 2, 4, 13};
        // Graph 0 means the one opened last, so with several windows open the drawing goes to the
        // newest graph.
        GSWSELECTGRAPH(0);
        double W = GSWGRAPHWIDTH(), H = GSWGRAPHHEIGHT();
        GSWTEXTMODE(2, 0, 150, 0);
        GSWDRAWTEXT(0.5 * W, 0.99 * H, 1, 18, 2, "RMON History Graph");
        if (!complete) return;
        GSWSETDATA(n, 4, rows.data(), offsets.data(), markers.data(), styles.data(), nullptr,
                   colours);
        // The max keeps a single sample from dividing by zero. With a 510 x 280 graph and 20
        // samples, x0 is 76.5, y0 is 22.4 and dx is 408 / 19, about 21.5.
        double x0 = 0.15 * W, y0 = 0.08 * H, dx = 0.8 * W / std::max(n - 1, 1);
        // Pixels per unit: the axis is 0.8 x H high, so H = 280 and m = 40 give 224 / 40 = 5.6.
        GSWSETDOUBLE48(0.8 * H / m);
        GSWDRAWAXIS(x0, y0, 0.8 * W, 0.02 * H, n - 1, 0, 0, 2, 0);
        GSWDRAWAXIS(x0, y0, 0.8 * H, 0.02 * H, 5, 2, 4, 2, 0);
        GSWXNUMBERS(x0, 0.5 * y0, dx, 0.6 * W / n, 0.4 * y0, firstSample, 1.0, 0, n, 0, 18, 4);
        // Six numbers from 0 in steps of m / 5, set 0.16 x H apart, so the last one, m, falls at
        // the top of the 0.8 x H axis.
        GSWYNUMBERS(0.8 * x0, y0, 0.16 * H, 0.7 * x0, H / 30, 0.0, m / 5, 0, 6, 0, 12, 0);
        GSWDRAWBOX58(x0, y0, dx, 99, 0);
    }
    // Row-major, four values a sample. Packets cycle through 10, 16, 22, 28, 34, so at scale 1 the
    // values stay below the axis maximum of 40, and at scale 2 below 80.
    static std::vector<double> samples(int n, double scale) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i) {
            v.push_back(scale * (10 + (i % 5) * 6));  // packets
            v.push_back(scale * (30 - i));            // octets
            v.push_back(scale * ((i * 7) % 12));      // errors
            v.push_back(0.0);                          // "Nothing"
        }
        return v;
    }
    // As a member it is constructed before the constructor body registers the window class, and it
    // outlives the test body.
    wintest::Session session;
};

TEST_F(GswTest, GraphAreaSitsAtItsPlaceCountedFromTheBottom) {
    HWND w = historyWindow();
    WORD id = openGraph(w);
    ASSERT_NE(id, 0);
    std::vector<HWND> kids = wintest::children(w);
    ASSERT_EQ(kids.size(), 1u);
    RECT r;
    GetWindowRect(kids[0], &r);
    EXPECT_EQ(r.left, 5);    // 0.01 x 520
    EXPECT_EQ(r.top, 40);    // 400 - 0.2 x 400 - 0.7 x 400
    // 0.98 x 520 is 509.6, which comes out as 510 whole pixels.
    EXPECT_EQ(r.right - r.left, 510);
    EXPECT_EQ(r.bottom - r.top, 280);
    GSWSELECTGRAPH(0);
    EXPECT_EQ(GSWGRAPHWIDTH(), 510.0);
    EXPECT_EQ(GSWGRAPHHEIGHT(), 280.0);

    GSWSELECTGRAPH(0);
    GSWCLOSEGRAPH(id);
    GSWCLOSESERVER();
    EXPECT_TRUE(wintest::children(w).empty());
    EXPECT_EQ(GSWGRAPHWIDTH(), 0.0) << "nothing selected once closed";
}

TEST_F(GswTest, HistoryGraphMatchesItsReferencePicture) {
    HWND w = historyWindow();
    ASSERT_NE(openGraph(w), 0);
    draw(samples(20, 1.0), 40.0, 117);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::matchesReference(w, refDir(), "history_graph"));
}

TEST_F(GswTest, DrawingThatStopsAfterTheTitleLeavesThePictureAsItWas) {
    HWND w = historyWindow();
    ASSERT_NE(openGraph(w), 0);
    draw(samples(20, 1.0), 40.0, 117);
    wintest::pumpUntilIdle();
    // Saved to a file because the window is drawn on again; both later comparisons go back to this
    // picture.
    std::string before = wintest::snapshotDir() + "/kept_before.png";
    ASSERT_TRUE(hubwin::saveWindowPng(w, before));

    draw(samples(8, 2.0), 80.0, 300, false);
    wintest::pumpUntilIdle();
    std::string kept = wintest::snapshotDir() + "/kept_after.png";
    ASSERT_TRUE(hubwin::saveWindowPng(w, kept));
    EXPECT_TRUE(hubwin::comparePng(kept, before, 0, 0.0).matches);

    gswdll::ShownGraph kept1;
    ASSERT_TRUE(gswdll::shownGraph(w, kept1));
    EXPECT_EQ(kept1.rows, 20) << "the unfinished drawing is not what is shown";

    draw(samples(8, 2.0), 80.0, 300);  // a complete drawing replaces it
    gswdll::ShownGraph now;
    ASSERT_TRUE(gswdll::shownGraph(w, now));
    EXPECT_TRUE(now.complete);
    EXPECT_EQ(now.rows, 8);
    EXPECT_EQ(now.series, 4);
    EXPECT_EQ(now.values, samples(8, 2.0));
    // Inverts the scale set in draw: 224 / 80 = 2.8 pixels per unit, and 224 / 2.8 gives 80 again.
    EXPECT_DOUBLE_EQ(0.8 * now.height / now.scale, 80.0) << "the axis maximum comes back from the scale";
    // 300 is the first sample number passed to draw, so the label shows that the new x axis is in
    // place.
    EXPECT_NE(std::find(now.labels.begin(), now.labels.end(), "300"), now.labels.end());
    wintest::pumpUntilIdle();
    std::string replaced = wintest::snapshotDir() + "/kept_replaced.png";
    ASSERT_TRUE(hubwin::saveWindowPng(w, replaced));
    hubwin::PngComparison c = hubwin::comparePng(replaced, before, 0, 0.0);
    EXPECT_TRUE(c.comparable);
    EXPECT_FALSE(c.matches);
}

TEST_F(GswTest, TwoHistoryWindowsEachKeepTheirGraphAndTheServerIsCounted) {
    HWND a = historyWindow(), b = historyWindow();
    WORD ga = openGraph(a), gb = openGraph(b);
    ASSERT_NE(ga, 0);
    ASSERT_NE(gb, 0);
    EXPECT_NE(ga, gb);
    GSWSELECTGRAPH(ga);
    EXPECT_EQ(GSWGRAPHWIDTH(), 510.0);
    // The first window goes back to its table; the second keeps its graph.
    GSWSELECTGRAPH(ga);
    GSWCLOSEGRAPH(ga);
    // The server was opened once for each window, so this first close must leave the second graph
    // working.
    GSWCLOSESERVER();
    EXPECT_TRUE(wintest::children(a).empty());
    EXPECT_EQ(wintest::children(b).size(), 1u);
    GSWSELECTGRAPH(0);
    EXPECT_EQ(GSWGRAPHHEIGHT(), 280.0) << "graph 0 is the one opened last";
    // A window destroyed with its graph leaves the server usable.
    DestroyWindow(b);
    // The identifier outlives its window; selecting it must leave nothing selected, which shows as
    // a width of 0.
    GSWSELECTGRAPH(gb);
    EXPECT_EQ(GSWGRAPHWIDTH(), 0.0);
    draw(samples(3, 1.0), 40.0, 1);  // nothing selected: ignored, no crash
    GSWCLOSEGRAPH(gb);
    GSWCLOSESERVER();
    GSWCLOSESERVER();  // one close too many is harmless
    EXPECT_EQ(GSWOPENGRAPH(1, 1, 10, 10, 1000, 2, 0, "HISTGRAPH"), 0)
        << "no measured window left to draw in";
}

// The axes print plain numbers: no exponent however large, fractions as
// written.
TEST_F(GswTest, AxisNumbersArePlainDigits) {
    HWND w = historyWindow();
    openGraph(w);
    const struct {
        double maximum;
        std::vector<std::string> yNumbers;
    } cases[] = {
        {5e9, {"0", "1000000000", "2000000000", "3000000000", "4000000000", "5000000000"}},
        {5e6, {"0", "1000000", "2000000", "3000000", "4000000", "5000000"}},
        {12.5, {"0", "2.5", "5", "7.5", "10", "12.5"}},
        {0.005, {"0", "0.001", "0.002", "0.003", "0.004", "0.005"}},
    };
    for (const auto& c : cases) {
        // The same graph is reused for each case. A complete drawing replaces the labels of the
        // one before, so the count stays at ten.
        draw(samples(3, 1.0), c.maximum, 1.0);
        gswdll::ShownGraph g;
        ASSERT_TRUE(gswdll::shownGraph(w, g));
        // The title, three sample numbers, then the axis numbers.
        ASSERT_EQ(g.labels.size(), 1u + 3u + 6u) << c.maximum;
        // Labels come in the order draw issues them, so index 0 is the title, 1 to 3 are the
        // samples and 4 onwards the axis. A maximum of 12.5 steps by 2.5.
        EXPECT_EQ(std::vector<std::string>(g.labels.begin() + 4, g.labels.end()), c.yNumbers) << c.maximum;
        EXPECT_EQ(g.labels[1], "1");
    }
    GSWCLOSEGRAPH(0);
    GSWCLOSESERVER();
}

}  // namespace
