// Menus from compiled templates, item states, pop-ups tracked by script,
// menu bars and clicks on them, the system menu and accelerators.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "internal/hooks.h"
#include "windows.h"
#include "wintest.h"

namespace {

// A compiled menu: "&File" (Open 301, a separator, Exit 303) and "&Help" 320.
std::vector<uint8_t> menuTemplate() {
    // The header is two zero words, so the first item follows it directly.
    std::vector<uint8_t> t = {0, 0, 0, 0};
    // Appends one item in the 16-bit layout: a flags word, an id word, then 8-bit text with its
    // closing zero, low bytes first. A pop-up entry carries no id, so it passes -1 and the word is
    // left out; writing one would shift everything after it.
    auto item = [&](uint16_t flags, int id, const char* text) {
        t.push_back(static_cast<uint8_t>(flags));
        t.push_back(static_cast<uint8_t>(flags >> 8));
        if (id >= 0) {
            t.push_back(static_cast<uint8_t>(id));
            t.push_back(static_cast<uint8_t>(id >> 8));
        }
        for (const char* p = text; *p; ++p) t.push_back(static_cast<uint8_t>(*p));
        t.push_back(0);
    };
    // 0x10 opens a pop-up whose items follow at once, and 0x80 marks the last item of a level. So
    // 303 closes the list under "&File" and the next entry, 320, is back on the bar, where its own
    // 0x80 ends the template.
    item(0x10, -1, "&File");
    item(0, 301, "&Open...");
    item(0, 0, "");
    item(0x80 | MF_GRAYED, 303, "E&xit\tAlt+X");
    item(0x80, 320, "&Help");
    return t;
}

// WM_COMMAND as (wParam, lParam) pairs in order of arrival. Both lists outlive a test, so SetUp
// empties them.
std::vector<std::pair<UINT, LPARAM>> gCommands;
std::vector<WPARAM> gSysCommands;

LRESULT CALLBACK menuOwner(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) gCommands.push_back({wParam, lParam});
    // The low four bits of this wParam are the system's own, so they are masked off before the
    // command is kept: 0xF063 is stored as 0xF060.
    if (msg == WM_SYSCOMMAND) gSysCommands.push_back(wParam & 0xFFF0);
    // Recorded messages still go on to the default procedure; closing through SC_CLOSE depends on
    // that.
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Gives each test a fresh visible owner window without a menu, and empty records. The session is a
// member, so it exists before SetUp creates the window.
class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        // The class is registered once for the process. The flag is set only on success, so a
        // failed registration is tried again by the next test.
        static bool done = false;
        if (!done) {
            WNDCLASS wc{};
            wc.lpfnWndProc = menuOwner;
            wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
            wc.lpszClassName = "MenuOwner";
            done = RegisterClass(&wc) != 0;
        }
        gCommands.clear();
        gSysCommands.clear();
        hubwin::clearRecordedMenus();
        // The position matters to the click test, which works in screen coordinates, and
        // WS_SYSMENU is what gives the window a system menu to gray.
        owner = CreateWindow("MenuOwner", "Owner", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50, 50,
                             300, 200, 0, 0, 0, nullptr);
    }
    wintest::Session session;
    HWND owner = 0;
};

TEST_F(Menus, TemplatesBuildItemsWhoseStatesCanBeChanged) {
    std::vector<uint8_t> t = menuTemplate();
    HMENU bar = LoadMenuIndirect(t.data());
    ASSERT_NE(bar, 0);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, 0);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 301u);
    // "&File" opens a pop-up and has no command id, which is answered as -1.
    EXPECT_EQ(GetMenuItemID(bar, 0), (UINT)-1);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
    char text[32];
    // The search starts at the bar but 303 lies in the pop-up, so a lookup by command has to
    // descend into submenus.
    GetMenuString(bar, 303, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "E&xit\tAlt+X");
    // EnableMenuItem and CheckMenuItem answer the previous state, -1 for no item.
    EXPECT_EQ(EnableMenuItem(bar, 303, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 301, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(bar, 301, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 999, MF_GRAYED), -1);
    EXPECT_EQ(CheckMenuItem(bar, 320, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(bar, 320, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
    // The separator is removed by position, as it has no command id of its own to be found by.
    // Open and Exit remain.
    EXPECT_TRUE(DeleteMenu(file, 1, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(file), 2);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file));  // destroyed with its bar
    EXPECT_EQ(LoadMenuIndirect(nullptr), 0);
}

TEST_F(Menus, TrackedPopupIsRecordedAndItsScriptedChoiceComesAsCommandWithLparamZero) {
    std::vector<uint8_t> t = menuTemplate();
    HMENU bar = LoadMenuIndirect(t.data());
    HMENU file = GetSubMenu(bar, 0);
    // The choice is scripted before the menu is tracked, because tracking consumes it instead of
    // waiting for a user.
    hubwin::scriptMenuChoice(301);
    EXPECT_TRUE(TrackPopupMenu(file, TPM_LEFTBUTTON, 120, 80, 0, owner, nullptr));
    // The queue is run before counting, so a command that was posted has reached menuOwner.
    wintest::pumpUntilIdle();
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].first, 301u);
    EXPECT_EQ(gCommands[0].second, 0);
    const auto& shown = hubwin::recordedMenus();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].at.x, 120);
    // The record keeps the raw text, with its ampersands and tab, and the separator holds its
    // place as an empty string.
    EXPECT_EQ(shown[0].items, (std::vector<std::string>{"&Open...", "", "E&xit\tAlt+X"}));
    // A grayed item cannot be chosen; no script dismisses.
    hubwin::scriptMenuChoice(303);
    // The first call uses up the scripted 303 and is refused; the second finds no script left.
    // Neither adds to the one command already recorded.
    TrackPopupMenu(file, TPM_LEFTBUTTON, 0, 0, 0, owner, nullptr);
    TrackPopupMenu(file, TPM_LEFTBUTTON, 0, 0, 0, owner, nullptr);
    wintest::pumpUntilIdle();
    EXPECT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(hubwin::recordedMenus().back().chosen, 0u);
    // This bar was not attached to a window, so the test destroys it itself.
    DestroyMenu(bar);
}

TEST_F(Menus, MenuBarTakesRoomFromTheClientAreaAndAClickOnItTracksThePopup) {
    std::vector<uint8_t> t = menuTemplate();
    HMENU bar = LoadMenuIndirect(t.data());
    RECT before;
    GetClientRect(owner, &before);
    ASSERT_TRUE(SetMenu(owner, bar));
    EXPECT_EQ(GetMenu(owner), bar);
    RECT after;
    GetClientRect(owner, &after);
    // A client rectangle starts at 0, so the difference of the bottoms is the height lost. The
    // outer window keeps its size.
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    // A click on "&File" in the bar (just below the caption).
    RECT wr;
    GetWindowRect(owner, &wr);
    // With the owner at (50, 50) this is the screen point (62, 56 + caption height), inside the
    // first bar item.
    POINT onFile{wr.left + 12, wr.top + GetSystemMetrics(SM_CYCAPTION) + 6};
    hubwin::scriptMenuChoice(301);
    // Press and release differ in the last argument. Both are fed before the loop runs, so the
    // choice must already be scripted.
    hubwin::mouseButton(onFile, true, true);
    hubwin::mouseButton(onFile, true, false);
    wintest::pumpUntilIdle();
    ASSERT_EQ(hubwin::recordedMenus().size(), 1u);
    EXPECT_EQ(hubwin::recordedMenus()[0].items.size(), 3u);
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].first, 301u);
    // The system menu's Close, grayed, is refused; restored, it closes.
    HMENU sys = GetSystemMenu(owner, FALSE);
    // Graying must block the command itself, not just its drawing: the WM_SYSCOMMAND sent next
    // asks for the close directly.
    EnableMenuItem(sys, SC_CLOSE, MF_GRAYED);
    SendMessage(owner, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(owner));
    // TRUE resets the system menu to its default, which drops the graying. The handle in `sys`
    // should not be used after this.
    GetSystemMenu(owner, TRUE);
    SendMessage(owner, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(owner));
    // The menu bar went with its window.
    EXPECT_FALSE(IsMenu(bar));
}

TEST_F(Menus, AltAndAMarkedLetterOpensTheMenuBarItem) {
    std::vector<uint8_t> t = menuTemplate();
    SetMenu(owner, LoadMenuIndirect(t.data()));
    // Keystrokes go to the window with the focus, so without this the owner would not see them.
    SetFocus(owner);
    hubwin::scriptMenuChoice(301);
    hubwin::key(VK_MENU, true, 0);
    // The last argument is the typed character. The lower-case 'f' has to match the marked letter
    // of "&File", so case does not count.
    hubwin::key('F', true, 'f');
    hubwin::key('F', false, 0);
    hubwin::key(VK_MENU, false, 0);
    wintest::pumpUntilIdle();
    ASSERT_EQ(hubwin::recordedMenus().size(), 1u);
    EXPECT_EQ(hubwin::recordedMenus()[0].items[0], "&Open...");
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].first, 301u);
    // "&Help" has no pop-up: Alt+H sends its command at once.
    hubwin::key(VK_MENU, true, 0);
    hubwin::key('H', true, 'h');
    hubwin::key('H', false, 0);
    hubwin::key(VK_MENU, false, 0);
    wintest::pumpUntilIdle();
    ASSERT_EQ(gCommands.size(), 2u);
    EXPECT_EQ(gCommands[1].first, 320u);
}

// The table is one five-byte entry: flags, where 0x80 marks the last entry, then the key and the
// command as words, low byte first. 303 is thus stored as 0x2F, 0x01.
TEST_F(Menus, AcceleratorsSendTheirCommandOnlyForTheirKeys) {
    // "AccMibRec": Alt+X gives 303.
    const uint8_t table[] = {FVIRTKEY | FALT | 0x80, 'X', 0, 303 & 0xFF, 303 >> 8};
    // As the resource loader builds a compiled table.
    HACCEL acc = hubwin::internal::hooks().buildAccelerators(table, sizeof table);
    ASSERT_NE(acc, 0);
    // Bit 29 of lParam is set while Alt is down; the low 1 is the repeat count. The plain press
    // differs in both message and bit.
    MSG altX{owner, WM_SYSKEYDOWN, 'X', 1 | (1L << 29), 0, {0, 0}};
    MSG plainX{owner, WM_KEYDOWN, 'X', 1, 0, {0, 0}};
    // The answer 0 tells a message loop that the key was not used and must still be dispatched.
    EXPECT_EQ(TranslateAccelerator(owner, acc, &plainX), 0);
    EXPECT_TRUE(gCommands.empty());
    EXPECT_EQ(TranslateAccelerator(owner, acc, &altX), 1);
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].first, 303u);
    // A high word of 1 marks a command from an accelerator; one chosen from a menu has lParam 0.
    EXPECT_EQ(HIWORD(gCommands[0].second), 1);
    EXPECT_TRUE(DestroyAcceleratorTable(acc));
    EXPECT_EQ(TranslateAccelerator(owner, acc, &altX), 0);
}

}  // namespace
