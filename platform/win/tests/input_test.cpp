// Input routing: the window a click reaches (capture, controls that let
// clicks through, disabled windows), double clicks and typed characters.
#include <gtest/gtest.h>

#include <vector>

#include "windows.h"
#include "wintest.h"

namespace {

struct Click {
    HWND hwnd;
    UINT msg;
    POINT at;
};
std::vector<Click> gClicks;

LRESULT CALLBACK clickLog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK)
        gClicks.push_back({hwnd, msg, {(SHORT)LOWORD(lParam), (SHORT)HIWORD(lParam)}});
    if (msg == WM_CHAR) gClicks.push_back({hwnd, msg, {(int)wParam, 0}});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        static bool done = false;
        if (!done) {
            WNDCLASS wc{};
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = clickLog;
            wc.lpszClassName = "ClickLog";
            done = RegisterClass(&wc) != 0;
        }
        gClicks.clear();
        top = CreateWindow("ClickLog", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, 0, 0, 0, nullptr);
        child = CreateWindow("ClickLog", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, (HMENU)1, 0, nullptr);
    }
    void click(int x, int y) {
        hubwin::mouseButton({x, y}, true, true);
        hubwin::mouseButton({x, y}, true, false);
        wintest::pumpUntilIdle();
    }
    wintest::Session session;
    HWND top = 0, child = 0;
};

TEST_F(Input, ClicksReachTheDeepestWindowUnlessAnotherHoldsTheCapture) {
    click(120, 120);
    ASSERT_EQ(gClicks.size(), 1u);
    EXPECT_EQ(gClicks[0].hwnd, child);
    EXPECT_EQ(gClicks[0].at.x, 10);
    // While the top window holds the capture, a click over the child is its own.
    SetCapture(top);
    click(120, 120);
    ASSERT_EQ(gClicks.size(), 2u);
    EXPECT_EQ(gClicks[1].hwnd, top);
    EXPECT_EQ(gClicks[1].at.x, 20);
    ReleaseCapture();
    // A second click at once on a CS_DBLCLKS window is a double click.
    click(150, 150);
    click(150, 150);
    ASSERT_EQ(gClicks.size(), 4u);
    EXPECT_EQ(gClicks[3].msg, (UINT)WM_LBUTTONDBLCLK);
    // Later, it is a click again.
    wintest::advance(1000);
    click(150, 150);
    EXPECT_EQ(gClicks.back().msg, (UINT)WM_LBUTTONDOWN);
}

TEST_F(Input, GroupBoxesLetClicksThroughAndDisabledWindowsTakeNone) {
    HWND radio = CreateWindow("button", "Total", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 80, 30, 80, 16, top,
                              (HMENU)2, 0, nullptr);
    // The group box lies over the radio button in the z-order.
    HWND group = CreateWindow("button", "Media Type :", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 70, 10, 120, 60,
                              top, (HMENU)3, 0, nullptr);
    SetWindowPos(group, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    click(185, 137);
    EXPECT_EQ(SendMessage(radio, BM_GETCHECK, 0, 0), 1);
    EnableWindow(top, FALSE);
    int beeps = hubwin::messageBeeps();
    gClicks.clear();
    click(120, 120);
    EXPECT_TRUE(gClicks.empty());
    EXPECT_EQ(hubwin::messageBeeps(), beeps + 1);
}

TEST_F(Input, DraggingTheCaptionMovesTheWindow) {
    HWND w = CreateWindow("ClickLog", "Drag me", WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 200, 120, 80, 0, 0, 0,
                          nullptr);
    POINT grab{340, 208};  // in the caption
    hubwin::mouseButton(grab, true, true);
    wintest::pumpUntilIdle();
    hubwin::mouseMove({360, 230});
    hubwin::mouseMove({390, 250});
    hubwin::mouseButton({390, 250}, true, false);
    wintest::pumpUntilIdle();
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 350);
    EXPECT_EQ(r.top, 242);
    EXPECT_EQ(r.right - r.left, 120);
    // After the release the mouse moves nothing.
    hubwin::mouseMove({10, 10});
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 350);
}

TEST_F(Input, KeysGoToTheFocusAndTranslateIntoCharacters) {
    SetFocus(child);
    hubwin::key(VK_SHIFT, true, 0);
    hubwin::key('A', true, 'A');
    hubwin::key('A', false, 0);
    hubwin::key(VK_SHIFT, false, 0);
    hubwin::key('B', true, 0);  // no text given: the key's own letter
    hubwin::key('B', false, 0);
    wintest::pumpUntilIdle();
    ASSERT_EQ(gClicks.size(), 2u);
    EXPECT_EQ(gClicks[0].hwnd, child);
    EXPECT_EQ(gClicks[0].at.x, 'A');
    EXPECT_EQ(gClicks[1].at.x, 'b');
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

}  // namespace
