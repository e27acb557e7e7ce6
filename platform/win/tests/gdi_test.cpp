// Drawing on memory DCs: where pixels land, objects and their handles,
// fonts and text, PNG comparison and printing to PDF.
#include <gtest/gtest.h>
#include <tempdir.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "internal/hooks.h"
#include "windows.h"
#include "wingdi.h"
#include "winprint.h"
#include "winsnapshot.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A white bitmap selected into a memory DC.
class Canvas {
public:
    // The bitmap is made from the fresh memory DC and must hold colour, because tests read red and
    // blue back from it. WHITENESS clears it without involving the selected brush.
    Canvas(int w, int h) : w_(w), h_(h) {
        dc = CreateCompatibleDC(0);
        bmp_ = CreateCompatibleBitmap(dc, w, h);
        old_ = SelectObject(dc, bmp_);
        PatBlt(dc, 0, 0, w, h, WHITENESS);
    }
    // The original bitmap goes back first, so bmp_ is no longer selected when it is deleted and
    // the DC goes last.
    ~Canvas() {
        SelectObject(dc, old_);
        DeleteObject(bmp_);
        DeleteDC(dc);
    }
    // Returns CLR_INVALID for a point outside the clip region, which equals none of the colours
    // above.
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
    // Pixels of the rectangle that are not white.
    int inked(RECT r) const {
        // The rectangle is half-open, so {0, 0, 5, 5} reads 25 pixels. A pixel GetPixel cannot
        // read gives CLR_INVALID and counts as ink, so callers must keep to the readable area.
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (at(x, y) != kWhite) ++n;
        return n;
    }
    int inked() const { return inked({0, 0, w_, h_}); }
    HDC dc;

private:
    int w_, h_;
    HBITMAP bmp_;
    HGDIOBJ old_;
};

// Each direction gets a fresh canvas, so the total ink belongs to one line and a stray pixel
// anywhere changes the count.
TEST(GdiLines, LineToCoversTheStartAndLeavesOutTheEnd) {
    struct Case {
        POINT from, to;
        POINT first, last, past;
    };
    static const Case cases[] = {
        {{2, 5}, {8, 5}, {2, 5}, {7, 5}, {8, 5}},   // left to right
        {{8, 5}, {2, 5}, {8, 5}, {3, 5}, {2, 5}},   // right to left
        {{4, 1}, {4, 9}, {4, 1}, {4, 8}, {4, 9}},   // down
        {{4, 9}, {4, 1}, {4, 9}, {4, 2}, {4, 1}},   // up
    };
    for (const Case& c : cases) {
        Canvas cv(12, 12);
        MoveTo(cv.dc, c.from.x, c.from.y);
        LineTo(cv.dc, c.to.x, c.to.y);
        EXPECT_EQ(cv.at(c.first.x, c.first.y), kBlack) << c.from.x << "," << c.from.y;
        EXPECT_EQ(cv.at(c.last.x, c.last.y), kBlack) << c.from.x << "," << c.from.y;
        EXPECT_EQ(cv.at(c.past.x, c.past.y), kWhite) << c.from.x << "," << c.from.y;
        // The horizontal lines cover x 2 to 7 or 8 to 3, six pixels; the vertical ones cover y 1
        // to 8 or 9 to 2, eight pixels.
        EXPECT_EQ(cv.inked(), 6 + (c.from.x == c.to.x ? 2 : 0));
        // The position moves to the end point although that pixel stays unpainted, so a following
        // LineTo starts there and paints it. The low word holds x.
        EXPECT_EQ(LOWORD(GetCurrentPosition(cv.dc)), c.to.x);
    }
}

TEST(GdiShapes, RectangleFramesInsideWithThePenAndFillsWithTheBrush) {
    Canvas cv(20, 20);
    HPEN pen = CreatePen(PS_SOLID, 2, kBlack);
    HBRUSH brush = CreateSolidBrush(kRed);
    HGDIOBJ oldPen = SelectObject(cv.dc, pen);
    HGDIOBJ oldBrush = SelectObject(cv.dc, brush);
    // The edges at 12 are exclusive, so the shape covers 2 to 11 each way, 10 x 10 = 100 pixels.
    // The 2-pixel pen takes 2-3 and 10-11 and leaves 4 to 9 to the brush.
    Rectangle(cv.dc, 2, 2, 12, 12);
    EXPECT_EQ(cv.at(2, 2), kBlack);
    EXPECT_EQ(cv.at(3, 3), kBlack);
    EXPECT_EQ(cv.at(11, 11), kBlack);
    EXPECT_EQ(cv.at(4, 4), kRed);
    EXPECT_EQ(cv.at(12, 12), kWhite);
    EXPECT_EQ(cv.inked(), 100);

    // A hollow brush leaves the inside alone.
    SelectObject(cv.dc, GetStockObject(HOLLOW_BRUSH));
    // Selecting the stock pen also releases the 2-pixel one, so both created objects are free to
    // be deleted at the end.
    SelectObject(cv.dc, GetStockObject(BLACK_PEN));
    Rectangle(cv.dc, 14, 14, 19, 19);
    EXPECT_EQ(cv.at(14, 14), kBlack);
    EXPECT_EQ(cv.at(16, 16), kWhite);
    // The shape covers 14 to 18, 5 x 5 = 25 pixels; without its 3 x 3 inside the one-pixel frame
    // has 16.
    EXPECT_EQ(cv.inked({14, 14, 20, 20}), 16);

    // SelectObject answers with the object it replaces, here the stock pen selected for the second
    // rectangle.
    EXPECT_EQ(SelectObject(cv.dc, oldPen), GetStockObject(BLACK_PEN));
    SelectObject(cv.dc, oldBrush);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST(GdiShapes, FillAndFrameRectStopBeforeRightAndBottomAndTakeSystemColours) {
    Canvas cv(20, 20);
    RECT r{1, 1, 5, 4};
    EXPECT_EQ(FillRect(cv.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH)), 1);
    // Columns 1 to 4 and rows 1 to 3 are filled: 4 x 3 = 12.
    EXPECT_EQ(cv.inked(), 12);
    RECT sys{6, 6, 8, 8};
    // A system colour index plus one can stand in for a brush handle; the one keeps colour index 0
    // apart from a null handle.
    FillRect(cv.dc, &sys, (HBRUSH)(COLOR_BTNSHADOW + 1));
    EXPECT_EQ(cv.at(6, 6), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(cv.at(8, 8), kWhite);
    RECT f{10, 10, 15, 15};
    HBRUSH blue = CreateSolidBrush(kBlue);
    FrameRect(cv.dc, &f, blue);
    // FrameRect draws a one-pixel border with the brush instead of the pen: 25 pixels less the 3 x
    // 3 inside. Pixel 14 is the last one in, as 15 is exclusive.
    EXPECT_EQ(cv.inked(f), 16);
    EXPECT_EQ(cv.at(12, 12), kWhite);
    EXPECT_EQ(cv.at(14, 14), kBlue);
    // A hollow brush paints nothing and says so.
    EXPECT_EQ(FillRect(cv.dc, &f, (HBRUSH)GetStockObject(NULL_BRUSH)), 0);
    DeleteObject(blue);
}

// The shapes sit side by side in 20-pixel columns, so each probe point can only be reached by its
// own shape. The outline comes from the DC's default black pen.
TEST(GdiShapes, EllipsePiePolygonAndPatBltFillWhereExpected) {
    Canvas cv(60, 20);
    SelectObject(cv.dc, GetStockObject(GRAY_BRUSH));
    Ellipse(cv.dc, 0, 0, 20, 20);
    EXPECT_EQ(cv.at(10, 10), RGB(128, 128, 128));
    EXPECT_EQ(cv.at(1, 1), kWhite);  // outside the curve
    EXPECT_EQ(cv.at(10, 0), kBlack);  // the outline

    // A quarter pie from 3 o'clock counter-clockwise to 12 o'clock.
    Pie(cv.dc, 20, 0, 40, 20, 40, 10, 30, 0);
    // The pie's centre is (30, 10). This point lies 4 right of it and 5 above, inside the quarter
    // and clear of the outline; the next one is in the opposite quarter.
    EXPECT_EQ(cv.at(34, 5), RGB(128, 128, 128));
    EXPECT_EQ(cv.at(26, 15), kWhite);

    static const POINT tri[] = {{42, 18}, {50, 2}, {58, 18}};
    Polygon(cv.dc, tri, 3);
    // In row 14 the triangle spans about x 44 to 56, while near its tip in row 3 it is only about
    // a pixel wide around x 50.
    EXPECT_EQ(cv.at(50, 14), RGB(128, 128, 128));
    EXPECT_EQ(cv.at(43, 3), kWhite);

    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(cv.dc, red);
    // One column, rows 0 to 2. The corner lies outside the ellipse, so row 3 is still white.
    PatBlt(cv.dc, 0, 0, 1, 3, PATCOPY);
    EXPECT_EQ(cv.at(0, 2), kRed);
    EXPECT_EQ(cv.at(0, 3), kWhite);
    SetPixel(cv.dc, 59, 0, kBlue);
    EXPECT_EQ(cv.at(59, 0), kBlue);
    // Another brush has to take red's place before red is deleted, since it is still selected.
    SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiObjects, HandlesAreSixteenBitPerKindAndNotReusedSoon) {
    HBRUSH a = CreateSolidBrush(kRed);
    ASSERT_NE(a, 0);
    // Values up to COLOR_ENDCOLORS + 1 stand for system colours as brushes.
    EXPECT_GT(a, COLOR_ENDCOLORS + 1);
    // The first delete frees the object; the second finds nothing under that value and fails, as
    // does GetObject afterwards.
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_FALSE(DeleteObject(a));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObject(a, sizeof(lb), &lb), 0);
    HBRUSH b = CreateSolidBrush(kBlue);
    // The freed value is not handed straight out again, so a stale copy of the old handle cannot
    // name the new brush.
    EXPECT_NE(b, a);
    // GetObject answers with the number of bytes it filled in, and 0 for a handle that names no
    // object.
    ASSERT_EQ(GetObject(b, sizeof(lb), &lb), (int)sizeof(LOGBRUSH));
    EXPECT_EQ(lb.lbColor, kBlue);
    // A DC is not a drawing object and the other way round.
    HDC dc = CreateCompatibleDC(0);
    // SelectObject checks the kind of both arguments: a DC is refused as the object, and a brush
    // is refused as the DC.
    EXPECT_EQ(SelectObject(dc, dc), 0);
    EXPECT_EQ(SelectObject(b, b), 0);
    // Stock objects are always the same and survive DeleteObject.
    HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    EXPECT_TRUE(DeleteObject(black));
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), black);
    EXPECT_EQ(GetObject(black, sizeof(lb), &lb), (int)sizeof(LOGBRUSH));
    DeleteDC(dc);
    DeleteObject(b);
}

TEST(GdiObjects, ObjectDeletedWhileSelectedStillDrawsSafely) {
    Canvas cv(10, 10);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(cv.dc, red);
    // Deleting succeeds at once, yet the DC goes on painting with the brush. When another is
    // selected, the old handle value is still what comes back.
    EXPECT_TRUE(DeleteObject(red));
    PatBlt(cv.dc, 0, 0, 2, 2, PATCOPY);
    EXPECT_EQ(cv.at(1, 1), kRed);
    EXPECT_EQ(SelectObject(cv.dc, old), red);
}

TEST(GdiFonts, FaceNamesMapToInstalledFamiliesAndMetricsFollowTheFont) {
    struct Case {
        const char* face;
        BYTE pitch;
        bool mono;
    };
    // With no pitch bits, Courier is fixed by its name while Arial and Helv are proportional. An
    // unknown face falls back on the family bits: proportional for 0, fixed for FF_MODERN. System
    // turns fixed when FIXED_PITCH is asked for.
    static const Case cases[] = {
        {"Arial", 0, false},         {"Helv", 0, false},       {"MS Sans Serif", 0, false},
        {"Courier", 0, true},        {"System", FIXED_PITCH, true},
        {"NoSuchFace", 0, false},    {"NoSuchFace", FF_MODERN, true},
    };
    Canvas cv(10, 10);
    for (const Case& c : cases) {
        // A negative height asks for the character height without internal leading, so the cell
        // may be taller than 11: 11 to 14 pixels are accepted below.
        HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, c.pitch,
                             c.face);
        HGDIOBJ old = SelectObject(cv.dc, f);
        int narrow = LOWORD(GetTextExtent(cv.dc, "iiii", 4));
        int wide = LOWORD(GetTextExtent(cv.dc, "WWWW", 4));
        // Four narrow and four wide letters have equal extents only in a fixed-pitch font.
        EXPECT_EQ(narrow == wide, c.mono) << c.face;
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(cv.dc, &tm));
        EXPECT_GE(tm.tmHeight, 11) << c.face;
        EXPECT_LE(tm.tmHeight, 14) << c.face;
        // The lowest bit of tmPitchAndFamily has the reverse sense of its name: it is set for
        // variable pitch and clear for fixed.
        EXPECT_EQ((tm.tmPitchAndFamily & 1) == 0, c.mono) << c.face;
        SelectObject(cv.dc, old);
        DeleteObject(f);
    }
    // The system font: a 16-pixel cell, wider characters than an 8-point face.
    TEXTMETRIC sys;
    // The loop put the original font back each time, so these metrics are those of the DC's
    // default font.
    GetTextMetrics(cv.dc, &sys);
    EXPECT_EQ(sys.tmHeight, 16);
    EXPECT_GE(sys.tmAveCharWidth, 6);
    EXPECT_EQ(sys.tmAscent + sys.tmDescent, sys.tmHeight);
    DWORD ext = GetTextExtent(cv.dc, "Hello", 5);
    EXPECT_EQ(HIWORD(ext), 16);
    EXPECT_GT(LOWORD(ext), LOWORD(GetTextExtent(cv.dc, "Hell", 4)));
}

// The faces the windows were laid out with, and what stands for each: the
// bitmap System font's 16-pixel cell and 7-pixel characters, the narrow
// 5-pixel characters of MS Sans Serif and Helv at 8 points (a pixel more
// of cell than their 13), Arial 8 of the dialogs, Courier's fixed cells;
// never smaller than the point size asked for, and drawn in whole pixels
// of the text colour, as bitmaps were.
TEST(GdiFonts, EachWindowsFaceHasTheCellAndWidthsItsLayoutsWereMadeFor) {
    struct Case {
        const char* what;
        HFONT font;
        int height;
        int averageWidth;
        int em;  // the pixels of the requested size (0: a cell height was asked for)
    };
    // The CreateFont entries are made while the array is initialised and must be deleted by the
    // test; the two stock fonts before them must not be counted as its own.
    const Case cases[] = {
        {"System", (HFONT)GetStockObject(SYSTEM_FONT), 16, 7, 0},
        {"Helv 8", (HFONT)GetStockObject(ANSI_VAR_FONT), 14, 5, 11},
        {"MS Sans Serif 8", CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                       VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"), 14, 5, 11},
        {"Arial 8", CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                               VARIABLE_PITCH | FF_SWISS, "Arial"), 13, 6, 11},
        {"Courier 8", CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                 FIXED_PITCH | FF_MODERN, "Courier"), 14, 7, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas cv(120, 20);
        HGDIOBJ old = SelectObject(cv.dc, c.font);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(cv.dc, &tm));
        EXPECT_EQ(tm.tmHeight, c.height);
        EXPECT_EQ(tm.tmAveCharWidth, c.averageWidth);
        // Cell height less internal leading is the character height. For an 11-pixel size, a
        // 14-pixel cell may hold at most 3 pixels of leading and Arial's 13-pixel cell at most 2.
        if (c.em) EXPECT_GE(tm.tmHeight - tm.tmInternalLeading, c.em) << "never below the size asked for";
        SetTextColor(cv.dc, kBlack);
        SetBkMode(cv.dc, TRANSPARENT);
        TextOut(cv.dc, 2, 2, "Alarms/Events 30", 16);
        EXPECT_GT(cv.inked(), 50);
        // Black text on white with a transparent background leaves just two colours, so any third
        // one comes from a blended edge.
        int grey = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 120; ++x)
                if (cv.at(x, y) != kWhite && cv.at(x, y) != kBlack) ++grey;
        EXPECT_EQ(grey, 0) << "no antialiased edge";
        SelectObject(cv.dc, old);
    }
    // Starts at 2 to pass over the stock fonts.
    for (size_t i = 2; i < std::size(cases); ++i) DeleteObject(cases[i].font);
    // "Alarms/Events" on the interfaces window's 100-pixel button, which
    // draws its caption in the 94 pixels inside its frame and bevel.
    Canvas cv(10, 10);
    SelectObject(cv.dc, GetStockObject(SYSTEM_FONT));
    EXPECT_LE(LOWORD(GetTextExtent(cv.dc, "Alarms/Events", 13)), 94);
}

TEST(GdiText, BackgroundModeAlignmentAndDrawTextPlacement) {
    Canvas cv(200, 40);
    SetBkColor(cv.dc, kRed);
    TextOut(cv.dc, 0, 0, "Ab", 2);
    // Row 15 is the last of the 16-pixel cell, below the baseline of "Ab", so only the background
    // can colour it.
    EXPECT_EQ(cv.at(0, 15), kRed);  // opaque: the cell is filled
    SetBkMode(cv.dc, TRANSPARENT);
    TextOut(cv.dc, 100, 0, "Ab", 2);
    EXPECT_EQ(cv.at(100, 15), kWhite);
    EXPECT_GT(cv.inked({100, 0, 130, 16}), 10);

    // Right alignment ends the text at x.
    Canvas right(100, 20);
    SetBkMode(right.dc, TRANSPARENT);
    // x now names the right edge of the text, so the two letters end before column 50.
    SetTextAlign(right.dc, TA_RIGHT);
    TextOut(right.dc, 50, 0, "MM", 2);
    EXPECT_EQ(right.inked({50, 0, 100, 20}), 0);
    EXPECT_GT(right.inked({30, 0, 50, 20}), 10);

    // DT_CENTER | DT_VCENTER: ink in the middle, none near the edges.
    Canvas mid(100, 40);
    RECT r{0, 0, 100, 40};
    SetBkMode(mid.dc, TRANSPARENT);
    // The ampersand marks the next letter as the shortcut and takes no width. The 16-pixel line is
    // centred in 40 rows, (40 - 16) / 2 = 12, so it occupies rows 12 to 27. The length -1 means
    // the string runs to its terminator.
    int h = DrawText(mid.dc, "&OK", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(mid.inked({0, 0, 35, 40}), 0);
    EXPECT_EQ(mid.inked({65, 0, 100, 40}), 0);
    EXPECT_EQ(mid.inked({0, 0, 100, 10}), 0);
    EXPECT_GT(mid.inked({35, 10, 65, 30}), 20);

    // DT_CALCRECT measures wrapped lines without drawing.
    Canvas calc(10, 10);
    RECT c{0, 0, 60, 0};
    // The width of 60 is given and the height of 0 is filled in. The text needs at least two
    // 16-pixel lines, and since top is 0 the bottom equals the returned height.
    int lines = DrawText(calc.dc, "one two three four", -1, &c, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(lines % 16, 0);
    EXPECT_GE(lines, 32);
    EXPECT_EQ(c.bottom, lines);
    EXPECT_EQ(calc.inked(), 0);
}

TEST(GdiText, TabStopsPlaceColumns) {
    Canvas cv(300, 20);
    SetBkMode(cv.dc, TRANSPARENT);
    static const int tabs[] = {100, 200};
    // Stops are pixel positions counted from the tab origin, the last argument, which is 0 here.
    // So b starts at 100 and c at 200, however narrow the text before them.
    TabbedTextOut(cv.dc, 0, 0, "a\tb\tc", 5, 2, tabs, 0);
    EXPECT_GT(cv.inked({0, 0, 20, 20}), 0);
    EXPECT_EQ(cv.inked({20, 0, 100, 20}), 0);
    EXPECT_GT(cv.inked({100, 0, 115, 20}), 0);
    EXPECT_EQ(cv.inked({115, 0, 200, 20}), 0);
    EXPECT_GT(cv.inked({200, 0, 215, 20}), 0);
    // The extent runs up to the end of b, so the tab's jump to 100 replaces the width of a.
    EXPECT_EQ(LOWORD(GetTabbedTextExtent(cv.dc, "a\tb", 3, 2, tabs)),
              100 + LOWORD(GetTextExtent(cv.dc, "b", 1)));
}

TEST(GdiObjects, RestoreDcBringsBackObjectsColoursAndTheClip) {
    Canvas cv(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    int saved = SaveDC(cv.dc);
    SelectObject(cv.dc, red);
    SetTextColor(cv.dc, kBlue);
    IntersectClipRect(cv.dc, 0, 0, 5, 5);
    // The fill asks for all 400 pixels, but the clip lets 5 x 5 = 25 through. Counting stays
    // inside the clip because pixels beyond it would read as ink.
    PatBlt(cv.dc, 0, 0, 20, 20, PATCOPY);
    EXPECT_EQ(cv.inked({0, 0, 5, 5}), 25);
    EXPECT_EQ(cv.at(10, 10), CLR_INVALID);  // outside the clip
    // One restore undoes the brush, text colour and clip together. It also releases red, which can
    // then be deleted.
    EXPECT_TRUE(RestoreDC(cv.dc, saved));
    EXPECT_EQ(GetTextColor(cv.dc), kBlack);
    PatBlt(cv.dc, 0, 0, 20, 20, PATCOPY);  // the white brush, everywhere again
    // This proves the clip is gone as well: a pixel still outside it would read CLR_INVALID and be
    // counted.
    EXPECT_EQ(cv.inked(), 0);
    // The saved state was used up by the first restore, so its level cannot be restored twice.
    EXPECT_FALSE(RestoreDC(cv.dc, saved));
    DeleteObject(red);
}

TEST(GdiRects, HelpersFollowHalfOpenRectangles) {
    RECT r;
    SetRect(&r, 0, 0, 10, 10);
    EXPECT_TRUE(PtInRect(&r, POINT{9, 9}));
    EXPECT_FALSE(PtInRect(&r, POINT{10, 5}));
    // Negative amounts shrink the rectangle on all sides, turning 0..10 into 1..9.
    InflateRect(&r, -1, -1);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.right, 9);
    RECT other{5, 5, 20, 20}, out;
    EXPECT_TRUE(IntersectRect(&out, &r, &other));
    EXPECT_EQ(out.left, 5);
    EXPECT_EQ(out.right, 9);
    RECT far{50, 50, 60, 60};
    // Rectangles that do not meet give FALSE and leave an empty result, overwriting the 5..9 from
    // before.
    EXPECT_FALSE(IntersectRect(&out, &r, &far));
    EXPECT_TRUE(IsRectEmpty(&out));
    UnionRect(&out, &r, &far);
    EXPECT_EQ(out.right, 60);
    EXPECT_EQ(out.left, 1);
}

// One canvas is saved three times as it changes, so c.png holds both the near-white pixel and the
// black one.
TEST(Snapshot, ComparePngCountsPixelsBeyondTheTolerance) {
    const testkit::TempDir folder("gdi_test");
    const std::string dir = folder.str();
    Canvas a(20, 10);
    ASSERT_TRUE(hubwin::saveDcPng(a.dc, dir + "/a.png"));
    SetPixel(a.dc, 3, 3, RGB(250, 250, 250));  // within tolerance
    ASSERT_TRUE(hubwin::saveDcPng(a.dc, dir + "/b.png"));
    SetPixel(a.dc, 4, 4, kBlack);
    ASSERT_TRUE(hubwin::saveDcPng(a.dc, dir + "/c.png"));
    Canvas wide(21, 10);
    ASSERT_TRUE(hubwin::saveDcPng(wide.dc, dir + "/d.png"));

    hubwin::PngComparison same = hubwin::comparePng(dir + "/b.png", dir + "/a.png");
    EXPECT_TRUE(same.matches);
    EXPECT_EQ(same.differing, 0);
    // The largest channel difference is reported even when it is tolerated: 255 - 250 = 5.
    EXPECT_EQ(same.maxDelta, 5);
    // The tolerance is 8 per channel and the last argument is the share of pixels allowed to
    // differ. One of 200 is 0.005, too much for 0.0 but within the 0.01 used below.
    hubwin::PngComparison one = hubwin::comparePng(dir + "/c.png", dir + "/a.png", 8, 0.0);
    EXPECT_TRUE(one.comparable);
    EXPECT_FALSE(one.matches);
    EXPECT_EQ(one.differing, 1);
    EXPECT_TRUE(hubwin::comparePng(dir + "/c.png", dir + "/a.png", 8, 0.01).matches);
    // A difference in size makes the pictures incomparable rather than merely unequal, and error
    // says why. A file that cannot be read is incomparable too.
    hubwin::PngComparison size = hubwin::comparePng(dir + "/d.png", dir + "/a.png");
    EXPECT_FALSE(size.comparable);
    EXPECT_NE(size.error.find("sizes differ"), std::string::npos);
    EXPECT_FALSE(hubwin::comparePng(dir + "/missing.png", dir + "/a.png").comparable);
    EXPECT_TRUE(hubwin::writePngDifference(dir + "/c.png", dir + "/a.png", dir + "/diff.png"));
}

TEST(GdiIcons, IconsFromPngResourcesAndSystemIconsDraw) {
    const testkit::TempDir folder("gdi_test");
    const std::string dir = folder.str();
    Canvas source(8, 8);
    RECT r{2, 2, 6, 6};
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(source.dc, &r, blue);
    DeleteObject(blue);
    ASSERT_TRUE(hubwin::saveDcPng(source.dc, dir + "/icon.png"));
    std::ifstream in(dir + "/icon.png", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // As the resource loader builds an icon resource's bytes.
    HICON icon = hubwin::internal::hooks().buildIcon(png.data(), (DWORD)png.size(), false);
    ASSERT_NE(icon, 0);
    EXPECT_EQ(hubwin::internal::hooks().buildIcon("not a png", 9, false), 0);
    Canvas cv(40, 40);
    EXPECT_TRUE(DrawIcon(cv.dc, 10, 10, icon));
    // Icon pixel (3, 3) lands at (13, 13) in the blue square, and (1, 1) lands at (11, 11) in the
    // white border. The square is 4 x 4, so 16 inked pixels also show that nothing was scaled.
    EXPECT_EQ(cv.at(13, 13), kBlue);
    EXPECT_EQ(cv.at(11, 11), kWhite);
    EXPECT_EQ(cv.inked(), 16);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIcon(cv.dc, 0, 0, icon));
    // The stop icon is a red disc; system icons outlive DestroyIcon.
    HICON hand = LoadIcon(0, IDI_HAND);
    ASSERT_NE(hand, 0);
    // Destroying a system icon reports success but leaves it drawable, unlike the icon built
    // above.
    EXPECT_TRUE(DestroyIcon(hand));
    Canvas sys(32, 32);
    EXPECT_TRUE(DrawIcon(sys.dc, 0, 0, hand));
    EXPECT_EQ(GetRValue(sys.at(16, 5)), 217);
    EXPECT_EQ(GetGValue(sys.at(16, 5)), 0);
}

// ---- Printing --------------------------------------------------------------

std::string readFile(const std::string& path) {
    // Binary mode keeps the PDF's bytes unchanged. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The search text is also the start of "/Type /Pages", the page tree node, so those hits are left
// out by comparing one character more. Two page objects and one tree node give 2.
int pageCount(const std::string& pdf) {
    int n = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++n;
    return n;
}

// The abort callback has no parameter for test data, so its count and its answer live in globals
// that SetUp resets before each printing test.
int gAbortCalls = 0;
bool gAbortAnswer = true;
BOOL CALLBACK testAbortProc(HDC, int) {
    ++gAbortCalls;
    return gAbortAnswer;
}

// Points HUBDESK_PRINTDIR at a new temporary folder for each test, since googletest builds a new
// fixture every time. TearDown removes the variable so later tests in the process do not inherit
// it.
class Printing : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = tmp_.str();
        setenv("HUBDESK_PRINTDIR", dir_.c_str(), 1);
        gAbortCalls = 0;
        gAbortAnswer = true;
    }
    void TearDown() override { unsetenv("HUBDESK_PRINTDIR"); }
    testkit::TempDir tmp_{"gdi_test"};
    std::string dir_;
};

TEST_F(Printing, EscapesWriteOnePdfPagePerFrame) {
    HDC dc = CreateDC("HPPCL", "LaserJet", "LPT1:", nullptr);
    ASSERT_NE(dc, 0);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    // Lines are spaced by cell height plus external leading, as a listing would print them; the
    // bounds only ask for a plausible page.
    int lines = GetDeviceCaps(dc, VERTRES) / (tm.tmHeight + tm.tmExternalLeading);
    EXPECT_GT(lines, 40);
    EXPECT_LT(lines, 80);
    // The device font is fixed-pitch: columns of characters line up.
    EXPECT_EQ(tm.tmPitchAndFamily & 1, 0);
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "iiiiii", 6)), LOWORD(GetTextExtent(dc, "WWWWWW", 6)));
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_GT(Escape(dc, SETABORTPROC, 0, (LPCSTR)(void*)testAbortProc, nullptr), 0);
    static const char kDoc[] = "Token Ring Station List";
    // The length leaves out the terminating zero. The title's spaces become underscores in the
    // file name.
    ASSERT_GT(Escape(dc, STARTDOC, sizeof(kDoc) - 1, kDoc, nullptr), 0);
    TextOut(dc, 0, 0, "page one", 8);
    EXPECT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    TextOut(dc, 0, 0, "page two", 8);
    EXPECT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    // Nothing is visible until the document ends.
    EXPECT_STREQ(hubwin::lastPrintedFile(), hubwin::lastPrintedFile());
    EXPECT_FALSE(std::ifstream(dir_ + "/Token_Ring_Station_List.pdf").good());
    EXPECT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    EXPECT_TRUE(DeleteDC(dc));
    // One call for each of the two NEWFRAMEs.
    EXPECT_EQ(gAbortCalls, 2);
    std::string path = dir_ + "/Token_Ring_Station_List.pdf";
    EXPECT_EQ(std::string(hubwin::lastPrintedFile()), path);
    std::string pdf = readFile(path);
    EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
    // NEWFRAME closes a page, and ENDDOC right after the last one must not add an empty third.
    EXPECT_EQ(pageCount(pdf), 2);
}

TEST_F(Printing, AbortLeavesNoFileAndMissingPrinterGivesNoDc) {
    // Empty names give no DC, and neither does a known driver and device without a port.
    EXPECT_EQ(CreateDC("", "", "", nullptr), 0);
    EXPECT_EQ(CreateDC("HPPCL", "LaserJet", nullptr, nullptr), 0);
    HDC dc = CreateDC("HPPCL", "LaserJet", "LPT1:", nullptr);
    ASSERT_NE(dc, 0);
    SetAbortProc(dc, testAbortProc);
    DOCINFO di{sizeof(DOCINFO), "../../escape attempt", nullptr};
    ASSERT_GT(StartDoc(dc, &di), 0);
    StartPage(dc);
    TextOut(dc, 0, 0, "x", 1);
    // The procedure is asked when the page ends, so changing its answer now cancels the job at
    // EndPage. EndDoc then has no document left to finish and reports an error.
    gAbortAnswer = false;
    EXPECT_EQ(EndPage(dc), SP_APPABORT);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DeleteDC(dc);
    // The folder holds nothing: neither the document nor its partial file.
    std::string listing;
    // The -A option lists dot files as well, so a partial file with a hidden name would show up.
    FILE* p = popen(("ls -A " + dir_).c_str(), "r");
    char buf[256];
    while (p && fgets(buf, sizeof buf, p)) listing += buf;
    if (p) pclose(p);
    EXPECT_EQ(listing, "");
}

TEST_F(Printing, DocumentNamesStayInsideThePrintFolder) {
    HDC dc = CreateDC("HPPCL", "LaserJet", "LPT1:", nullptr);
    // Dots and slashes are dropped from the title, which leaves "etcpasswd" as a plain file name
    // in the print folder.
    DOCINFO di{sizeof(DOCINFO), "../../etc/passwd", nullptr};
    ASSERT_GT(StartDoc(dc, &di), 0);
    // Text is drawn without StartPage, and the document still ends successfully.
    TextOut(dc, 0, 0, "x", 1);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_EQ(std::string(hubwin::lastPrintedFile()), dir_ + "/etcpasswd.pdf");
    // A second document of the same name does not overwrite the first.
    dc = CreateDC("HPPCL", "LaserJet", "LPT1:", nullptr);
    StartDoc(dc, &di);
    // Even with nothing drawn the document gets its own file, and the name already taken gains
    // "-2".
    EndDoc(dc);
    DeleteDC(dc);
    EXPECT_EQ(std::string(hubwin::lastPrintedFile()), dir_ + "/etcpasswd-2.pdf");
}

}  // namespace
