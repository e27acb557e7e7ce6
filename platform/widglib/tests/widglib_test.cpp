/*
 * Checks the library's controls by creating real windows and looking at what they paint and what
 * they tell their parent. Most tests build controls on a holder window, pump messages until
 * painting is done, then compare the window with a stored picture or read single pixels. Clicks
 * come back through holderProc, which takes WM_COMMAND apart into a static list that tests clear
 * before a click and inspect after it. The arithmetic and font tests need no holder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hubwin.h"
#include "snapshot_expect.h"
#include "widglib.h"
#include "wingdi.h"
#include "wintest.h"

namespace {

std::string refDir() {
    // HUBDESK_SOURCE_DIR must be set, as a std::string cannot be built from a null pointer.
    return std::string(std::getenv("HUBDESK_SOURCE_DIR")) + "/platform/widglib/tests/reference";
}

// One WM_COMMAND in its 16-bit layout: the id is wParam, the control's handle is the low word of
// lParam and the notification code the high word.
struct Command {
    WORD id;
    HWND control;
    WORD notification;
};

// Static so that the window procedure can reach it. It carries over between tests, hence the clear
// in the fixture and before each click.
std::vector<Command>& commands() {
    static std::vector<Command> c;
    return c;
}

LRESULT CALLBACK holderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND)
        commands().push_back(Command{wParam, static_cast<HWND>(LOWORD(lParam)), HIWORD(lParam)});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Registers the holder class and keeps a window session for the length of a test. Tests make their
// own holders, in the size their picture needs.
class WidgTest : public ::testing::Test {
protected:
    WidgTest() {
        commands().clear();
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = holderProc;
        // A class background given as a system colour is the colour's index plus one.
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "WidgHolder";
        RegisterClass(&wc);
    }
    HWND holder(int width, int height) {
        return CreateWindow("WidgHolder", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 0,
                            nullptr);
    }
    static HINSTANCE self() { return GetModuleHandle(nullptr); }
    wintest::Session session;
};

TEST_F(WidgTest, ClassesExistOnceTheLibraryIsLoaded) {
    HWND w = holder(100, 100);
    // No set-up call precedes this loop. pie.cpp, for one, registers its class from a static
    // initialiser, so a missing class would show up here as a failed creation.
    for (const char* name : {"helvtext", "shadow", "poptext", "popdate", "poptime", "widgtextbox",
                             "widgbar", "widgpie", "widggraph"}) {
        HWND c = CreateWindow(name, "x", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w, 0, 0, nullptr);
        EXPECT_NE(c, 0) << name;
    }
    EXPECT_STREQ(WIDGLABELCLASS(), "helvtext");
    EXPECT_STREQ(WIDGLABELCLASS2(), "shadow");
}

TEST_F(WidgTest, ClickableControlsTellTheirParentOnARelease) {
    HWND w = holder(300, 100);
    HWND shadow = CreateWindow("shadow", "DEVICE", WS_CHILD | WS_VISIBLE | 1, 10, 10, 60, 20, w,
                               static_cast<HMENU>(126), 0, nullptr);
    HWND pop = WIDGCREATEPOPBUTTON(self(), w, "poptime", 17, 80, 10, 18, 18);
    HWND box = WIDGCREATETEXTBOX(self(), w, "Percent Load", 201, 110, 10, 100, 20);
    ASSERT_NE(pop, 0);
    ASSERT_NE(box, 0);
    EXPECT_TRUE(wintest::visible(pop));
    for (HWND c : {shadow, pop, box}) {
        commands().clear();
        RECT r;
        GetClientRect(c, &r);
        // click gives back the window it hit, so this also shows that nothing lies over the
        // control's centre.
        EXPECT_EQ(wintest::click(c, r.right / 2, r.bottom / 2), c);
        // Exactly one message: a control that reported both the press and the release would fail.
        ASSERT_EQ(commands().size(), 1u) << wintest::className(c);
        EXPECT_EQ(commands()[0].id, GetDlgCtrlID(c));
        EXPECT_EQ(commands()[0].control, c);
        EXPECT_EQ(commands()[0].notification, 0);
    }
    // A press released outside the button is no click; a greyed one takes none.
    commands().clear();
    PostMessage(shadow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The button is 60 pixels wide, so x = 200 is well outside it. The messages are posted to the
    // button itself, which therefore sees both the press and the release.
    PostMessage(shadow, WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
    wintest::pumpUntilIdle();
    EXPECT_TRUE(commands().empty());
    EnableWindow(shadow, FALSE);
    wintest::click(shadow, 5, 5);
    EXPECT_TRUE(commands().empty());
}

TEST_F(WidgTest, ControlsLookAsTheyShouldBeside) {
    HWND w = holder(320, 90);
    CreateWindow("helvtext", "Interface:", WS_CHILD | WS_VISIBLE, 6, 6, 70, 14, w,
                 static_cast<HMENU>(1), 0, nullptr);
    HWND value = CreateWindow("helvtext", "12345", WS_CHILD | WS_VISIBLE | WS_BORDER | 2, 80, 6,
                              60, 16, w, static_cast<HMENU>(2), 0, nullptr);
    HWND heading = CreateWindow("helvtext", "Frames\r\nIn", WS_CHILD | WS_VISIBLE | 1, 150, 4, 50,
                                28, w, static_cast<HMENU>(3), 0, nullptr);
    WIDGSETTEXTCOLOR(heading, RGB(0, 0, 255));
    HWND lamp = CreateWindow("helvtext", "OK", WS_CHILD | WS_VISIBLE | WS_BORDER | 1, 210, 6, 40,
                             16, w, static_cast<HMENU>(4), 0, nullptr);
    WIDGSETBKCOLOR(lamp, RGB(0, 255, 0));
    HWND legend = CreateWindow("shadow", "Packets", WS_CHILD | WS_VISIBLE | 1, 6, 40, 80, 22, w,
                               static_cast<HMENU>(126), 0, nullptr);
    WIDGSETSHADOWCOLOR(legend, RGB(0, 0, 255));
    // WS_DISABLED at creation puts the greyed look into the picture as well.
    HWND greyed = CreateWindow("shadow", "A", WS_CHILD | WS_VISIBLE | WS_DISABLED | 1, 92, 40, 30,
                               22, w, static_cast<HMENU>(127), 0, nullptr);
    ASSERT_NE(greyed, 0);
    WIDGCREATEPOPBUTTON(self(), w, "poptext", 10, 130, 40, 10, 16);
    WIDGCREATEPOPBUTTON(self(), w, "popdate", 11, 146, 40, 24, 18);
    WIDGCREATEPOPBUTTON(self(), w, "poptime", 12, 176, 40, 18, 18);
    WIDGCREATETEXTBOX(self(), w, "Percent Load", 13, 200, 40, 110, 22);
    // All controls must have painted before the comparison.
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::text(value), "12345");
    EXPECT_TRUE(wintest::matchesReference(w, refDir(), "controls"));
}

// A label tells the harness how it lays out its text: inside its insets
// on one line, or wrapped in its height where the text has line breaks.
TEST_F(WidgTest, ALabelWiderOrTallerThanItsTextIsFoundByThePictureCheck) {
    HWND w = holder(320, 90);
    HWND label = CreateWindow("helvtext", "Device Location :", WS_CHILD | WS_VISIBLE | 2, 6, 6, 200, 16, w,
                              static_cast<HMENU>(1), 0, nullptr);
    HWND heading = CreateWindow("helvtext", "Frames\r\nIn", WS_CHILD | WS_VISIBLE | 1, 6, 30, 60, 40, w,
                                static_cast<HMENU>(2), 0, nullptr);
    // The starting sizes are generous, so what is found later is due to the moves alone.
    EXPECT_TRUE(hubwin::overflowingTexts(w).empty());
    // Measures a label's text in the shared font, which must be selected first because a fresh
    // device context has another one. The text is measured as a single line, so for the two-line
    // heading only the height is of use: it is that of one line.
    const auto need = [](HWND l) {
        HDC dc = GetDC(l);
        HGDIOBJ old = SelectObject(dc, WIDGGETFONT());
        std::string text = wintest::text(l);
        SIZE s{};
        GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &s);
        SelectObject(dc, old);
        ReleaseDC(l, dc);
        return s;
    };
    // Two pixels of inset on either side.
    MoveWindow(label, 6, 6, need(label).cx + 4, 16, FALSE);
    EXPECT_TRUE(hubwin::overflowingTexts(w).empty());
    // One pixel less than the text and its insets need, so the label must now be reported.
    MoveWindow(label, 6, 6, need(label).cx + 3, 16, FALSE);
    MoveWindow(heading, 6, 30, 60, need(heading).cy, FALSE);  // one line of two
    const auto found = hubwin::overflowingTexts(w);
    // Both are expected, the label before the heading, in the order they were created.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].text, "Device Location :");
    EXPECT_EQ(found[0].className, "helvtext");
    EXPECT_EQ(found[1].text, "Frames\r\nIn");
    EXPECT_FALSE(wintest::textsFit(w));
}

TEST_F(WidgTest, BarsFillByTheirRangeAndKeepTheExactValue) {
    HWND w = holder(220, 150);
    struct Row {
        DWORD low, high, value;
    };
    // Half full, a wrapped counter above the range, an emptied bar, an
    // inverted range, a large unsigned value.
    static const Row kRows[] = {{0, 100, 50}, {0, 100, 250}, {0, 0, 0}, {100, 50, 70},
                                {0, 0xFFFFFFFFu, 0xC0000000u}};
    int y = 8;
    WORD id = 300;
    // The bars stand 26 pixels apart, at y = 8, 34, 60, 86 and 112, so the first two are green and
    // the other three magenta.
    for (const Row& row : kRows) {
        HWND bar = WIDGCREATEBAR(self(), w, id++, 10, y, 200, 16, 0x00800018,
                                 y < 40 ? RGB(0, 128, 0) : RGB(255, 0, 255));
        ASSERT_NE(bar, 0);
        WIDGBARSETRANGE(bar, row.low, row.high);
        WIDGBARSETVALUE(bar, row.value);
        // The value must come back as set even where it lies outside the range, such as 250 in a
        // range of 0 to 100.
        EXPECT_EQ(WIDGBARGETVALUE(bar), row.value);
        y += 26;
    }
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::matchesReference(w, refDir(), "bars"));
}

TEST_F(WidgTest, TrioScaleBringsThreeBarsToOneNiceRangeWithoutTouchingValues) {
    struct Case {
        DWORD rate, average, peak;
        DWORD scale;
    };
    // The scale is the largest of the three values raised to the next 1, 2 or 5 times a power of
    // ten: 7 gives 10, 19 gives 20, 45 gives 50 and 101 gives 200, while 100 stays. Three zeros
    // give 1. For 4000000000 the next step would be 5000000000, which a DWORD cannot hold, so the
    // largest DWORD is expected.
    static const Case kCases[] = {{0, 0, 0, 1},        {3, 1, 7, 10},      {12, 5, 19, 20},
                                  {30, 41, 45, 50},    {100, 1, 100, 100}, {101, 0, 0, 200},
                                  {0, 0, 4000000000u, 0xFFFFFFFFu}};
    HWND w = holder(300, 60);
    HWND rate = WIDGCREATEBAR(self(), w, 40, 0, 0, 100, 10, 0, RGB(0, 255, 0));
    HWND average = WIDGCREATEBAR(self(), w, 41, 0, 12, 100, 10, 0, RGB(0, 0, 255));
    HWND peak = WIDGCREATEBAR(self(), w, 42, 0, 24, 100, 10, 0, RGB(255, 0, 255));
    // Measures the filled part along row 5, the middle of a 10-pixel bar, up to the first white
    // pixel. It pumps first so that the value just set has been painted. The bars are 100 pixels
    // wide, so the result reads as a percentage.
    auto filledTo = [&](HWND bar) {
        wintest::pumpUntilIdle();
        HDC dc = GetDC(bar);
        int x = 0;
        while (x < 100 && GetPixel(dc, x, 5) != RGB(255, 255, 255)) ++x;
        ReleaseDC(bar, dc);
        return x;
    };
    for (const Case& c : kCases) {
        // Names the peak in the message when a check in this round fails.
        SCOPED_TRACE(c.peak);
        WIDGBARSETVALUE(rate, c.rate);
        WIDGBARSETVALUE(average, c.average);
        WIDGBARSETVALUE(peak, c.peak);
        // The bars are named by their ids within the holder, not by handle.
        WIDGBARTRIOSCALE(w, 40, 41, 42);
        EXPECT_EQ(WIDGBARGETVALUE(rate), c.rate);
        EXPECT_EQ(WIDGBARGETVALUE(peak), c.peak);
        // The range found is seen on the bars: the scale fills one, half of
        // it fills half.
        WIDGBARSETVALUE(average, c.scale);
        EXPECT_EQ(filledTo(average), 100);
        WIDGBARSETVALUE(average, c.scale / 2);
        // Integer division makes half of a scale of 1 zero, so nothing is filled there. One pixel
        // of tolerance allows for rounding.
        EXPECT_NEAR(filledTo(average), c.scale >= 2 ? 50 : 0, 1);
    }
}

TEST_F(WidgTest, PieSlicesAreSharesOfTheSumClockwiseFromTwelve) {
    HWND w = holder(260, 130);
    HWND pie = WIDGCREATEPIE(self(), w, 50, 10, 10, 110, 110, 0, 4);
    ASSERT_NE(pie, 0);
    // Raw counters, as the bridge windows pass them: 1/2, 1/4, 1/8, 1/8.
    WIDGPIESETVALUE(pie, 0, 400);
    WIDGPIESETVALUE(pie, 1, 200);
    WIDGPIESETVALUE(pie, 2, 100);
    WIDGPIESETVALUE(pie, 3, 100);
    WIDGPIESETCOLOR(pie, 3, RGB(255, 255, 0));
    WIDGPIESETVALUE(pie, 4, 999);  // no such slice: ignored
    // Two slices that are never given a value: the sum is zero, so paintPie draws a bare outline.
    HWND empty = WIDGCREATEPIE(self(), w, 51, 140, 10, 110, 110, 0, 2);
    ASSERT_NE(empty, 0);
    // Ten slices are more than the nine allowed, so no window is made.
    EXPECT_EQ(WIDGCREATEPIE(self(), w, 52, 0, 0, 10, 10, 0, 10), 0);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::matchesReference(w, refDir(), "pies"));
    HDC dc = GetDC(pie);
    // The pie's centre is near (54, 54). The three points lie at about 0.25, 0.62 and 0.96 of a
    // turn, inside the slices that run from 0 to 0.5, 0.5 to 0.75 and 0.875 to 1.
    EXPECT_EQ(GetPixel(dc, 80, 55), RGB(0, 255, 0)) << "the first half is on the right";
    EXPECT_EQ(GetPixel(dc, 35, 75), RGB(0, 0, 255)) << "the next quarter at the lower left";
    EXPECT_EQ(GetPixel(dc, 45, 15), RGB(255, 255, 0)) << "the last eighth before twelve";
    ReleaseDC(pie, dc);
}

// Adds a graph with fixed axes and labels and a repeatable feed, so that two graphs given the same
// points can be compared as pictures.
class GraphTest : public WidgTest {
protected:
    HWND makeGraph(HWND w, WORD id, int y) {
        WIDGCREATEGRAPH(self(), w, 0, 7000, 0, 570, 100, 4, y, MAKELONG(300, 150), id, 1, 3);
        // The graph is looked up by its id instead of being taken from the creating call.
        HWND g = GetDlgItem(w, id);
        WIDGGRAPHSETPARAMA(g, 1000);
        WIDGGRAPHSETPARAMB(g, 100);
        WIDGGRAPHSETPARAMC(g, 200);
        static const char* const kX[] = {"-120", "-100", "-80", "-60", "-40", "-20", "NOW"};
        // Seven labels at 10 to 70 along x; the y labels below stand at 100 to 500, one for each
        // power of ten.
        for (int i = 0; i < 7; ++i) WIDGGRAPHXLABEL(g, 10 * (i + 1), kX[i]);
        static const char* const kY[] = {"1", "10", "100", "1K", "10K"};
        for (int i = 0; i < 5; ++i) WIDGGRAPHYLABEL(g, 100 * (i + 1), kY[i]);
        return g;
    }
    // The values depend on i alone, so feeding the same index twice gives the same point. They
    // stay between 100 and 399 here and between 50 and 169 for red.
    static LONG blue(int i) { return 100 + (i * 37) % 300; }
    static LONG red(int i) { return 50 + (i * 11) % 120; }
    // Adds points from up to, but not including, to. Each index goes to both series, 2 and 4, at
    // position i + 1.
    static void feed(HWND g, int from, int to) {
        for (int i = from; i < to; ++i) {
            WIDGGRAPHADDPOINT(g, 2, blue(i), 2, 0, i + 1);
            WIDGGRAPHADDPOINT(g, 4, red(i), 2, 1, i + 1);
        }
    }
};

TEST_F(GraphTest, GraphScrollsOnePointPerCallAndMatchesItsReference) {
    HWND w = holder(308, 158);
    HWND g = makeGraph(w, 60, 4);
    ASSERT_NE(g, 0);
    feed(g, 0, 40);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::matchesReference(w, refDir(), "graph"));
}

TEST_F(GraphTest, PointsOlderThanTheAxisFallOffAndAClearedSeriesStartsEmpty) {
    HWND a = holder(308, 158), b = holder(308, 158);
    HWND long_ = makeGraph(a, 60, 4), recent = makeGraph(b, 60, 4);
    feed(long_, 0, 300);     // far more than the 70 points shown
    // Indices 229 to 299, the same last 71 points that the long graph received.
    feed(recent, 229, 300);  // only what can still be seen
    wintest::pumpUntilIdle();
    std::string pa = wintest::snapshotDir() + "/graph_long.png";
    std::string pb = wintest::snapshotDir() + "/graph_recent.png";
    ASSERT_TRUE(hubwin::saveWindowPng(a, pa));
    ASSERT_TRUE(hubwin::saveWindowPng(b, pb));
    // The two windows must look the same, so the older points of the long graph may leave no
    // trace.
    EXPECT_TRUE(hubwin::comparePng(pa, pb, 0, 0.0).matches);

    // Both series are cleared in both graphs. Feeding then starts again at index 0, so positions
    // begin at 1 once more.
    WIDGGRAPHCLEARSERIES(long_, 2);
    WIDGGRAPHCLEARSERIES(long_, 4);
    WIDGGRAPHCLEARSERIES(recent, 2);
    WIDGGRAPHCLEARSERIES(recent, 4);
    feed(long_, 0, 5);
    feed(recent, 0, 5);
    wintest::pumpUntilIdle();
    ASSERT_TRUE(hubwin::saveWindowPng(a, pa));
    ASSERT_TRUE(hubwin::saveWindowPng(b, pb));
    EXPECT_TRUE(hubwin::comparePng(pa, pb, 0, 0.0).matches);
    HDC dc = GetDC(long_);
    // Equal pictures would not prove the clear, as both graphs had shown the same points before
    // it. Counting blue in the left 150 columns does: five new points at the right cannot reach
    // there, but old ones would.
    int bluePixels = 0;
    for (int x = 0; x < 150; ++x)
        for (int y = 0; y < 150; ++y)
            if (GetPixel(dc, x, y) == RGB(0, 0, 255)) ++bluePixels;
    ReleaseDC(long_, dc);
    EXPECT_EQ(bluePixels, 0) << "after the clear only five recent points, all at the right";
}

TEST(WidgArithmetic, MulDivUsesA64BitProductAndGivesZeroForNoDivisor) {
    struct Case {
        DWORD a, b, c, mulDiv, divMul;
    };
    // mulDiv is a * b / c and divMul is a * c / b, both rounded down: 10 * 3 / 2 = 15 and 10 * 2 /
    // 3 = 6. In row 2 the product 4000000000 * 1000 needs 64 bits, and the divMul result of
    // 8000000000 keeps its low 32 bits. Rows 3 and 4 put the zero divisor in divMul and then in
    // mulDiv. The last row has the largest product possible.
    static const Case kCases[] = {
        {10, 3, 2, 15, 6},
        {4000000000u, 1000, 2000, 2000000000u, 8000000000ull & 0xFFFFFFFFu},
        {7, 0, 5, 0, 0},
        {7, 5, 0, 0, 0},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(WIDGMULDIV(c.a, c.b, c.c), c.mulDiv) << c.a << ' ' << c.b << ' ' << c.c;
        EXPECT_EQ(WIDGDIVMUL(c.a, c.b, c.c), c.divMul) << c.a << ' ' << c.b << ' ' << c.c;
    }
}

TEST(WidgFonts, SharedFontStaysAndCreatedFontsAreTheCallersOwn) {
    wintest::Session session;
    HFONT shared = WIDGGETFONT();
    ASSERT_NE(shared, 0);
    // The same handle comes back on a second call, so a caller must not delete it: others may be
    // drawing with it.
    EXPECT_EQ(WIDGGETFONT(), shared);
    HFONT own = WIDGCREATEFONT();
    ASSERT_NE(own, 0);
    EXPECT_NE(own, shared);
    LOGFONT lf{};
    ASSERT_GT(GetObject(own, sizeof lf, &lf), 0);
    // The low two bits hold the pitch; the rest is the font family, which is masked off.
    EXPECT_EQ(lf.lfPitchAndFamily & 0x03, FIXED_PITCH);
    // The created font belongs to the caller, who has to delete it.
    EXPECT_TRUE(DeleteObject(own));
}

}  // namespace

namespace {

TEST_F(WidgTest, IconCellShowsTheNamedIconWithItsPortLabelAndTellsOfClicks) {
    HWND w = holder(200, 50);
    HWND forward = WIDGCREATEICONCTRL(self(), w, "filtfwd12", 70, 4, 4, 40, 40);
    HWND blocked = WIDGCREATEICONCTRL(self(), w, "filtfwd12", 71, 50, 4, 40, 40);
    HWND numbered = WIDGCREATEICONCTRL(self(), w, "filtfwd12", 72, 96, 4, 40, 40);
    // An unknown icon name still gives a window, just without a picture.
    HWND bare = WIDGCREATEICONCTRL(self(), w, "nosuchicon", 73, 142, 4, 40, 40);
    ASSERT_NE(bare, 0);
    // The label is the word at offset 4 of the window's extra bytes. Here it holds two letters;
    // for the numbered cell below the low byte is 12 and the high byte 0.
    SetWindowWord(forward, 4, MAKEWORD('B', 'B'));
    SetWindowWord(numbered, 4, MAKEWORD(12, 0));
    // Changing the text (then hiding and showing) changes the icon.
    SetWindowText(blocked, "filtblk12");
    ShowWindow(blocked, SW_HIDE);
    ShowWindow(blocked, SW_SHOW);
    wintest::pumpUntilIdle();
    EXPECT_EQ(GetWindowWord(blocked, 4), 255) << "a new cell has no label";
    EXPECT_TRUE(wintest::matchesReference(w, refDir(), "icons"));
    commands().clear();
    wintest::click(numbered, 20, 20);
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0].id, 72);
}

TEST_F(WidgTest, StandardButtonsHaveTheTemplateSizeAndTheCallersStyle) {
    HWND w = holder(200, 80);
    HWND help = WIDGCREATEBUTTON(w, "Help", 10, 10, 221, WS_VISIBLE);
    // Without WS_VISIBLE in the caller's style the button must stay hidden, which is checked
    // below.
    HWND hidden = WIDGCREATEBUTTON(w, "Test", 80, 10, 222, 0);
    HWND sized = WIDGCREATEBUTTONSIZED(w, "Loop Test", 10, 40, 80, 24, 223, WS_VISIBLE);
    ASSERT_NE(help, 0);
    ASSERT_NE(hidden, 0);
    ASSERT_NE(sized, 0);
    EXPECT_EQ(wintest::className(help), "button");
    RECT r;
    GetWindowRect(help, &r);
    // WIDGCREATEBUTTON takes no size, so 56 by 21 has to come from the library; the sized variant
    // must keep the 80 it was given.
    EXPECT_EQ(r.right - r.left, 56);
    EXPECT_EQ(r.bottom - r.top, 21);
    GetWindowRect(sized, &r);
    EXPECT_EQ(r.right - r.left, 80);
    EXPECT_TRUE(wintest::visible(help));
    EXPECT_FALSE(wintest::visible(hidden));
    commands().clear();
    wintest::click(help, 10, 10);
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0].id, 221);
}

}  // namespace

#include "handylib.h"

namespace {

TEST_F(WidgTest, LayoutTemplateBuildsTheRealControlsOfTheLibraries) {
    // The class must be registered before the template names it.
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProc;
    wc.cbWndExtra = 14;
    wc.lpszClassName = "WidgSumStats";
    RegisterClass(&wc);
    HWND w = HANDYCREATEFROMTEMPLATE(0, self(), 10, 10, 1408, 0, "WidgSumStats", nullptr);
    ASSERT_NE(w, 0);
    struct Expected {
        int id;
        const char* className;
        const char* text;
    };
    static const Expected kControls[] = {
        {201, "helvtext", "Percent Load"}, {221, "button", "Help"}, {203, "edit", ""},
        {204, "listbox", ""}};
    for (const Expected& e : kControls) {
        // Looking the controls up by id shows that the template created them as children of the
        // new window.
        HWND c = GetDlgItem(w, e.id);
        ASSERT_NE(c, 0) << e.id;
        EXPECT_EQ(wintest::className(c), e.className);
        EXPECT_EQ(wintest::text(c), e.text);
        EXPECT_FALSE(wintest::visible(c)) << "shown by the window when it is shown";
    }
    // The edit field takes a number and ends unmodified, as a value the
    // program wrote is not the user's change.
    HWND edit = GetDlgItem(w, 203);
    // The modified flag is set by hand first; otherwise finding it clear afterwards would prove
    // nothing.
    SendMessage(edit, EM_SETMODIFY, TRUE, 0);
    HANDYSETEDITLONG(w, 203, 1500, 0);
    EXPECT_EQ(wintest::text(edit), "1500");
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), 0);
    // Starts at 0 so that the 1 checked below must have been written by the call.
    WORD isNumber = 0;
    EXPECT_EQ(HANDYGETITEMLONG(w, 203, &isNumber, 0), 1500);
    EXPECT_EQ(isNumber, 1);
}

// Dark pixels of a window's client area right of x (its old text's trace).
int darkPixelsRightOf(HWND hwnd, int x) {
    HDC dc = GetDC(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int i = x; i < r.right; ++i) {
            COLORREF c = GetPixel(dc, i, y);
            // The three channels add up to at most 765. Black text falls below 200 and counts; a
            // light background does not, nor does a single channel at full strength.
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++dark;
        }
    ReleaseDC(hwnd, dc);
    return dark;
}

// A plain label lies on its parent's background: a shorter new text leaves
// nothing of the old one, and the same text drawn again does not thicken.
TEST_F(WidgTest, APlainLabelsNewTextReplacesItsOldText) {
    HWND w = holder(200, 60);
    HWND label = CreateWindow("helvtext", "Start at Index:", WS_CHILD | WS_VISIBLE, 10, 10, 150, 16, w, 0, 0,
                              nullptr);
    wintest::pumpUntilIdle();
    // The first text must reach past column 30, or the zero expected after the change would be met
    // without any erasing.
    ASSERT_GT(darkPixelsRightOf(label, 30), 0);
    SetWindowText(label, "X");
    wintest::pumpUntilIdle();
    // "X" is narrower than 30 pixels, so a dark pixel from there on would be left over from the
    // old text.
    EXPECT_EQ(darkPixelsRightOf(label, 30), 0);
    SetWindowText(label, "Start at Addr:");
    wintest::pumpUntilIdle();
    // Counted from column 0, to take in the whole new text after a single drawing.
    int once = darkPixelsRightOf(label, 0);
    // If the label drew over itself without clearing, soft letter edges would darken with each
    // round and the count would rise.
    for (int i = 0; i < 3; ++i) {
        InvalidateRect(label, nullptr, TRUE);
        wintest::pumpUntilIdle();
    }
    EXPECT_EQ(darkPixelsRightOf(label, 0), once);
}

}  // namespace
