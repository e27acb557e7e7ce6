// Input routing: the window a click reaches (capture, controls that let
// clicks through, disabled windows), double clicks and typed characters.
#include <gtest/gtest.h>

#include <string>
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

// Alt held while the key is pressed and released, then the messages pumped.
void altChord(int vk) {
    hubwin::key(VK_MENU, true, 0);
    hubwin::key(vk, true, 0);
    hubwin::key(vk, false, 0);
    hubwin::key(VK_MENU, false, 0);
    wintest::pumpUntilIdle();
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

// Every key that types something gives its character: punctuation with and
// without Shift, the shifted digits and the keypad.
TEST_F(Input, PunctuationShiftedSymbolsAndTheKeypadTypeTheirCharacters) {
    struct Case {
        int vk;
        bool shift;
        char want;
    };
    const Case cases[] = {
        {VK_OEM_PERIOD, false, '.'}, {VK_OEM_MINUS, false, '-'}, {VK_OEM_MINUS, true, '_'},
        {VK_OEM_2, false, '/'},      {VK_OEM_1, true, ':'},      {VK_OEM_1, false, ';'},
        {'1', true, '!'},            {'9', true, '('},           {VK_OEM_5, false, '\\'},
        {VK_NUMPAD0, false, '0'},    {VK_NUMPAD7, false, '7'},   {VK_DECIMAL, false, '.'},
        {VK_ADD, false, '+'},        {VK_SUBTRACT, false, '-'},  {VK_MULTIPLY, false, '*'},
        {VK_DIVIDE, false, '/'},
    };
    SetFocus(child);
    std::string want;
    for (const Case& c : cases) {
        if (c.shift) hubwin::key(VK_SHIFT, true, 0);
        hubwin::key(c.vk, true, 0);
        hubwin::key(c.vk, false, 0);
        if (c.shift) hubwin::key(VK_SHIFT, false, 0);
        wintest::pumpUntilIdle();
        want += c.want;
    }
    // The text the display's layout gives wins over the key's own.
    hubwin::key(VK_OEM_8, true, '@');
    hubwin::key(VK_OEM_8, false, 0);
    want += '@';
    wintest::pumpUntilIdle();
    std::string got;
    for (const Click& c : gClicks)
        if (c.msg == WM_CHAR) got += static_cast<char>(c.at.x);
    EXPECT_EQ(got, want);
}

// Alt+F4 in a field closes the window the field is in, not the field.
TEST_F(Input, AltF4ClosesTheTopLevelWindowNotTheFocusedControl) {
    HWND edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 80, 100, 20, top, (HMENU)5, 0,
                             nullptr);
    SetFocus(edit);
    altChord(VK_F4);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(edit));
}

// Alt+Space opens the system menu of the window the key came in.
TEST_F(Input, AltSpaceOpensTheSystemMenu) {
    HWND w = CreateWindow("ClickLog", "Sys", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 20, 200,
                          120, 0, 0, 0, nullptr);
    SetActiveWindow(w);
    SetFocus(w);
    hubwin::clearRecordedMenus();
    altChord(VK_SPACE);
    ASSERT_EQ(hubwin::recordedMenus().size(), 1u);
    EXPECT_EQ(hubwin::recordedMenus()[0].menu, GetSystemMenu(w, FALSE));
    EXPECT_EQ(hubwin::recordedMenus()[0].owner, w);
    DestroyWindow(w);
}

std::vector<WPARAM> gMenuCommands;
LRESULT CALLBACK menuOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) gMenuCommands.push_back(wParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// While a pop-up menu is open, the letter an item marks chooses it.
TEST_F(Input, LettersChooseItemsOfAnOpenMenu) {
    WNDCLASS wc{};
    wc.lpfnWndProc = menuOwnerProc;
    wc.lpszClassName = "LetterMenuOwner";
    RegisterClass(&wc);
    HWND owner = CreateWindow("LetterMenuOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 501, "&Status");
    AppendMenu(popup, MF_STRING | MF_GRAYED, 503, "&Reset");
    AppendMenu(popup, MF_STRING, 502, "&Counters");
    hubwin::recordMenus(false);
    gMenuCommands.clear();
    int step = 0;
    wintest::onStarved([&]() {
        // A letter no item marks, a grayed item's letter, then Counters'.
        const int keys[] = {'Q', 'R', 'C'};
        if (step >= 3) return false;
        hubwin::key(keys[step], true, 0);
        hubwin::key(keys[step], false, 0);
        ++step;
        return true;
    });
    int beeps = hubwin::messageBeeps();
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTBUTTON, 10, 10, 0, owner, nullptr));
    wintest::onStarved(nullptr);
    hubwin::recordMenus(true);
    wintest::pumpUntilIdle();
    EXPECT_EQ(step, 3);
    EXPECT_EQ(hubwin::messageBeeps(), beeps + 1);
    ASSERT_EQ(gMenuCommands.size(), 1u);
    EXPECT_EQ(gMenuCommands[0], 502u);
    DestroyMenu(popup);
    DestroyWindow(owner);
}

// A click on the visible part of a window below another raises it, and the
// next click where the other lay reaches it; hit testing and the window
// order agree.
TEST_F(Input, AClickRaisesTheWindowAndTheNextClickReachesIt) {
    // `top` lies at 100,100-300,250; `upper` over its right part.
    HWND upper = CreateWindow("ClickLog", "", WS_POPUP | WS_VISIBLE, 200, 100, 200, 150, 0, 0, 0, nullptr);
    ASSERT_EQ(wintest::topLevelWindows().front(), upper);
    click(150, 200);  // top's own part
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(wintest::topLevelWindows().front(), top);
    gClicks.clear();
    click(250, 200);  // where upper lay above it
    ASSERT_EQ(gClicks.size(), 1u);
    EXPECT_EQ(gClicks[0].hwnd, top);
    // An active window below a shown-without-activation one comes up too.
    SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(GetActiveWindow(), top);
    click(150, 200);
    gClicks.clear();
    click(250, 200);
    ASSERT_EQ(gClicks.size(), 1u);
    EXPECT_EQ(gClicks[0].hwnd, top);
    DestroyWindow(upper);
}

// Raising a window keeps what it owns above it; destroying the active owned
// pop-up activates its owner, not the window on top.
TEST_F(Input, OwnedPopUpsStayAboveTheirOwnerAndGiveBackActivation) {
    HWND owned = CreateWindow("ClickLog", "", WS_POPUP | WS_VISIBLE, 120, 120, 60, 60, top, 0, 0, nullptr);
    HWND other = CreateWindow("ClickLog", "", WS_POPUP | WS_VISIBLE, 400, 100, 100, 100, 0, 0, 0, nullptr);
    ASSERT_EQ(GetActiveWindow(), other);
    SetActiveWindow(top);
    std::vector<HWND> order = wintest::topLevelWindows();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], owned);
    EXPECT_EQ(order[1], top);
    SetActiveWindow(other);
    SetActiveWindow(owned);
    ASSERT_EQ(wintest::topLevelWindows().front(), owned);
    DestroyWindow(owned);
    EXPECT_EQ(GetActiveWindow(), top);
    DestroyWindow(other);
}

std::vector<WPARAM> gSizes;
LRESULT CALLBACK sizeLog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SIZE) gSizes.push_back(wParam);
    if (msg == WM_LBUTTONDOWN || msg == WM_NCLBUTTONDOWN) gClicks.push_back({hwnd, msg, {}});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Minimize makes a window iconic and Restore brings it back; a fixed-size
// window (no maximize box) stays as it is laid out, and its system menu
// shows the items its style rules out grayed.
TEST_F(Input, MinimizeAndRestoreWorkAndAFixedSizeWindowIsNotMaximized) {
    WNDCLASS wc{};
    wc.lpfnWndProc = sizeLog;
    wc.lpszClassName = "SizeLog";
    RegisterClass(&wc);
    HWND w = CreateWindow("SizeLog", "Fixed", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE,
                          20, 20, 300, 200, 0, 0, 0, nullptr);
    RECT before;
    GetWindowRect(w, &before);
    gSizes.clear();
    SendMessage(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    RECT after;
    GetWindowRect(w, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_FALSE(IsZoomed(w));

    SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(w));
    ASSERT_FALSE(gSizes.empty());
    EXPECT_EQ(gSizes.back(), (WPARAM)SIZE_MINIMIZED);
    // An iconic window takes no clicks at its old place.
    gClicks.clear();
    click(50, 50);  // where only the minimized window lay
    EXPECT_TRUE(gClicks.empty());
    SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    click(50, 50);
    EXPECT_EQ(gClicks.size(), 1u) << "restored, it takes clicks again";
    SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_EQ(gSizes.back(), (WPARAM)SIZE_RESTORED);
    GetWindowRect(w, &after);
    EXPECT_TRUE(EqualRect(&before, &after));

    // The system menu: Maximize and Size grayed (no box, no sizing frame),
    // Minimize not, Restore grayed while the window is as laid out.
    SetActiveWindow(w);
    SetFocus(w);
    hubwin::clearRecordedMenus();
    altChord(VK_SPACE);
    ASSERT_EQ(hubwin::recordedMenus().size(), 1u);
    HMENU sys = GetSystemMenu(w, FALSE);
    auto grayed = [&](UINT command) { return (GetMenuState(sys, command, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    EXPECT_TRUE(grayed(SC_MAXIMIZE));
    EXPECT_TRUE(grayed(SC_SIZE));
    EXPECT_TRUE(grayed(SC_RESTORE));
    EXPECT_FALSE(grayed(SC_MINIMIZE));
    EXPECT_FALSE(grayed(SC_CLOSE));
    DestroyWindow(w);
}

}  // namespace
