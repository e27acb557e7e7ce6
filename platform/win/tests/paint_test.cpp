// Painting of windows: update areas, the order of WM_ERASEBKGND and
// WM_PAINT, the class-brush erase, children covered by their parent's
// painting, and pictures of windows with their children.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "snapshot_expect.h"
#include "tests/logging_window.h"
#include "windows.h"
#include "wintest.h"

namespace {

struct PaintLog {
    HWND hwnd;
    UINT msg;
    RECT rcPaint;
};
std::vector<PaintLog> gPaints;
COLORREF gFill = RGB(0, 0, 255);

LRESULT CALLBACK paintingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ERASEBKGND) gPaints.push_back({hwnd, msg, {}});
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        gPaints.push_back({hwnd, msg, ps.rcPaint});
        // Children paint themselves red, top-level windows their fill colour.
        HBRUSH b = CreateSolidBrush((GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) ? RGB(255, 0, 0)
                                                                                 : gFill);
        RECT inner;
        GetClientRect(hwnd, &inner);
        InflateRect(&inner, -2, -2);
        FillRect(dc, &inner, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerPainting() {
    static bool done = false;
    if (done) return;
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = paintingProc;
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = "PaintTest";
    done = RegisterClass(&wc) != 0;
    wc.lpszClassName = "PaintTestNoBrush";
    wc.hbrBackground = 0;
    RegisterClass(&wc);
}

class Painting : public ::testing::Test {
protected:
    void SetUp() override {
        registerPainting();
        gPaints.clear();
        gFill = RGB(0, 0, 255);
    }
    HWND top(DWORD style = WS_POPUP | WS_VISIBLE, const char* cls = "PaintTest") {
        return CreateWindow(cls, "Painted", style, 10, 10, 120, 80, 0, 0, 0, nullptr);
    }
    COLORREF pixel(HWND hwnd, int x, int y) {
        HDC dc = GetDC(hwnd);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(hwnd, dc);
        return c;
    }
    std::vector<UINT> messagesOf(HWND hwnd) {
        std::vector<UINT> out;
        for (const PaintLog& p : gPaints)
            if (p.hwnd == hwnd) out.push_back(p.msg);
        return out;
    }
    wintest::Session session;
};

TEST_F(Painting, AnInvalidatedAreaIsErasedThenPaintedOnceAndThenValid) {
    HWND w = top();
    wintest::pumpUntilIdle();
    EXPECT_EQ(messagesOf(w), (std::vector<UINT>{WM_ERASEBKGND, WM_PAINT}));
    gPaints.clear();
    RECT r{5, 6, 30, 20};
    InvalidateRect(w, &r, TRUE);
    InvalidateRect(w, &r, FALSE);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    EXPECT_TRUE(EqualRect(&u, &r));
    wintest::pumpUntilIdle();
    ASSERT_EQ(messagesOf(w), (std::vector<UINT>{WM_ERASEBKGND, WM_PAINT}));
    EXPECT_TRUE(EqualRect(&gPaints[1].rcPaint, &r));
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
    gPaints.clear();
    // Without erase only WM_PAINT comes; the areas of two calls are joined.
    RECT a{0, 0, 10, 10}, b{50, 40, 60, 50};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    wintest::pumpUntilIdle();
    ASSERT_EQ(messagesOf(w), (std::vector<UINT>{WM_PAINT}));
    RECT both{0, 0, 60, 50};
    EXPECT_TRUE(EqualRect(&gPaints[0].rcPaint, &both));
}

TEST_F(Painting, UpdateWindowPaintsAtOnceOnlyWhenSomethingIsPending) {
    HWND w = top();
    UpdateWindow(w);
    EXPECT_EQ(messagesOf(w).size(), 2u);
    gPaints.clear();
    UpdateWindow(w);
    EXPECT_TRUE(gPaints.empty());
    // A hidden window is not painted.
    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(gPaints.empty());
}

TEST_F(Painting, EraseUsesTheClassBrushIncludingSystemColourIndexes) {
    HWND w = top();
    UpdateWindow(w);
    EXPECT_EQ(pixel(w, 0, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(pixel(w, 10, 10), RGB(0, 0, 255));
    HWND bare = top(WS_POPUP | WS_VISIBLE, "PaintTestNoBrush");
    UpdateWindow(bare);
    // No brush: nothing erased, the background stays as the image began.
    EXPECT_EQ(pixel(bare, 0, 0), GetSysColor(COLOR_WINDOW));
}

TEST_F(Painting, ParentInvalidationCoversOnlyTheChildrenUnderIt) {
    HWND w = top();
    HWND left = CreateWindow("PaintTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, w, (HMENU)1, 0,
                             nullptr);
    HWND right = CreateWindow("PaintTest", "", WS_CHILD | WS_VISIBLE, 80, 0, 20, 20, w,
                              (HMENU)2, 0, nullptr);
    wintest::pumpUntilIdle();
    // Parents are painted before their children.
    ASSERT_GE(gPaints.size(), 6u);
    EXPECT_EQ(gPaints[1].hwnd, w);
    gPaints.clear();
    RECT r{10, 10, 40, 40};
    InvalidateRect(w, &r, TRUE);
    wintest::pumpUntilIdle();
    EXPECT_EQ(messagesOf(w).size(), 2u);
    ASSERT_EQ(messagesOf(left).size(), 2u);
    EXPECT_TRUE(messagesOf(right).empty());
    RECT childPart{10, 10, 20, 20};
    EXPECT_TRUE(EqualRect(&gPaints.back().rcPaint, &childPart));
    // Hiding a child gives its place back to the parent.
    gPaints.clear();
    ShowWindow(right, SW_HIDE);
    wintest::pumpUntilIdle();
    ASSERT_EQ(messagesOf(w).size(), 2u);
    RECT place{80, 0, 100, 20};
    EXPECT_TRUE(EqualRect(&gPaints.back().rcPaint, &place));
    EXPECT_EQ(pixel(w, 90, 10), RGB(0, 0, 255));
}

TEST_F(Painting, WindowPictureShowsFrameCaptionAndChildren) {
    HWND w = CreateWindow("PaintTest", "Caption", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                          10, 10, 160, 100, 0, 0, 0, nullptr);
    CreateWindow("PaintTest", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 40, 30, w, (HMENU)1,
                 0, nullptr);
    std::string ref = std::string(std::getenv("HUBDESK_SOURCE_DIR")) + "/platform/win/tests/ref";
    EXPECT_TRUE(wintest::matchesReference(w, ref, "caption_window_with_child"));
    // The same window in another colour is told apart.
    gFill = RGB(0, 255, 0);
    InvalidateRect(w, nullptr, TRUE);
    std::string green = wintest::snapshotDir() + "/green.png";
    ASSERT_TRUE(hubwin::saveWindowPng(w, green));
    hubwin::PngComparison c = hubwin::comparePng(green, ref + "/caption_window_with_child.png");
    EXPECT_TRUE(c.comparable);
    EXPECT_FALSE(c.matches);
}

TEST_F(Painting, DefaultPaintValidatesAndGetDcDrawsOnTheClientArea) {
    wintest_support::registerTestClass();
    HWND w = CreateWindow("TestWindow", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 50, 50, 0, 0,
                          0, nullptr);
    ASSERT_NE(w, 0);
    wintest::pumpUntilIdle();
    RECT u;
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
    HDC dc = GetDC(w);
    SetPixel(dc, 0, 0, RGB(1, 2, 3));
    ReleaseDC(w, dc);
    // Client (0, 0) lies inside the one-pixel border.
    HDC wdc = GetWindowDC(w);
    EXPECT_EQ(GetPixel(wdc, 1, 1), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(wdc, 0, 0), RGB(0, 0, 0));
    ReleaseDC(w, wdc);
    EXPECT_EQ(ReleaseDC(w, wdc), 0);
}

// Two areas uncovered apart make one update rectangle, which the parent
// paints whole: a child lying between them is drawn again after it, and a
// child shown again or a lower sibling drawn again leaves the siblings
// above it on top.
TEST_F(Painting, UncoveredAndReShownAreasAreDrawnWithTheChildrenOnTop) {
    HWND parent = CreateWindow("PaintTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, 0, 0, 0, nullptr);
    HWND between = CreateWindow("PaintTest", "", WS_CHILD | WS_VISIBLE, 100, 100, 50, 50, parent, (HMENU)1, 0,
                                nullptr);
    // `upper` lies above `lower` (created first, so first in the order).
    HWND upper = CreateWindow("PaintTest", "", WS_CHILD | WS_VISIBLE, 210, 20, 40, 40, parent, (HMENU)2, 0,
                              nullptr);
    HWND lower = CreateWindow("PaintTest", "", WS_CHILD | WS_VISIBLE, 200, 10, 80, 80, parent, (HMENU)3, 0,
                              nullptr);
    wintest::pumpUntilIdle();
    ASSERT_EQ(pixel(between, 25, 25), RGB(255, 0, 0));

    RECT a{0, 0, 10, 10}, b{260, 260, 270, 270};
    InvalidateRect(parent, &a, TRUE);
    InvalidateRect(parent, &b, TRUE);
    gPaints.clear();
    wintest::pumpUntilIdle();
    EXPECT_EQ(pixel(between, 25, 25), RGB(255, 0, 0)) << "the parent's painting left the child covered";
    EXPECT_NE(std::find(messagesOf(between).begin(), messagesOf(between).end(), (UINT)WM_PAINT),
              messagesOf(between).end());

    // The lower sibling drawn again (alone, or shown again) paints over the
    // upper one; the upper one is drawn again after it.
    gPaints.clear();
    InvalidateRect(lower, nullptr, TRUE);
    wintest::pumpUntilIdle();
    std::vector<HWND> order;
    for (const PaintLog& p : gPaints)
        if (p.msg == WM_PAINT) order.push_back(p.hwnd);
    ASSERT_EQ(order, (std::vector<HWND>{lower, upper}));
    // Inside `upper` at 15,15 its own border (2 pixels) is the erase colour,
    // its middle red: what matters is that the lower one's red is not over
    // the upper one's edge.
    EXPECT_EQ(pixel(upper, 0, 0), GetSysColor(COLOR_BTNFACE));
    ShowWindow(lower, SW_HIDE);
    ShowWindow(lower, SW_SHOWNA);
    wintest::pumpUntilIdle();
    EXPECT_EQ(pixel(upper, 0, 0), GetSysColor(COLOR_BTNFACE));
    DestroyWindow(parent);
}

}  // namespace
