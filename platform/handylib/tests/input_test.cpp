/*
 * Drives the modal entry box and the pop-up menus without a user. For the box, a list of steps is
 * queued before the call, and each step runs when the modal loop is idle, since the call does not
 * return until the box closes. For the menus, a choice is scripted beforehand, and the recorded
 * menu and the owner's message queue are examined afterwards. The texts passed to the check
 * function are collected in a list shared by the box tests.
 */
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog_steps.h"
#include "fixture.h"

namespace {

using handytest::HandyTest;

using namespace dialogsteps;

std::vector<std::string>& checked() {
    static std::vector<std::string> c;
    return c;
}

BOOL CALLBACK agingCheck(LPCSTR text) {
    // Recorded before the range is judged, so refused texts appear in the list too.
    checked().push_back(text);
    long v = strtol(text, nullptr, 10);
    return v >= 1 && v <= 1440;  // the caller shows its own box on a refusal
}

class InputBoxTest : public HandyTest {
protected:
    // The list outlives a single test, so each one starts by emptying it.
    InputBoxTest() { checked().clear(); }
};

TEST_F(InputBoxTest, ChangedTextIsCheckedAndARefusalKeepsTheBoxUp) {
    HWND owner = window();
    char buffer[33] = "300";
    HWND tiedBox = 0;
    // Queued before the box exists. "5000" is above 1440, so the first OK is refused and the box
    // stays up for "600" and the second OK.
    whenIdle({[&](HWND box) {
                  EXPECT_EQ(wintest::childText(box, 101), "300");
                  EXPECT_EQ(wintest::childText(box, 100), "Enter Device Ageing Time");
                  tiedBox = box;
                  EXPECT_EQ(handylib::openerOf(box), owner);
                  type("5000")(box);
              },
              press(IDOK), type("600"), press(IDOK)});
    EXPECT_TRUE(HANDYINPUTBOX(owner, buffer, "Enter Device Ageing Time", 33, agingCheck));
    EXPECT_STREQ(buffer, "600");
    EXPECT_EQ(checked(), (std::vector<std::string>{"5000", "600"}));
    EXPECT_NE(tiedBox, 0);
    // The handle was kept from inside the loop because the box must be gone, and its owner enabled
    // again, once the call returns.
    EXPECT_FALSE(IsWindow(tiedBox));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(InputBoxTest, OkWithoutAChangeAndCancelLeaveTheBufferAlone) {
    HWND owner = window();
    char buffer[21] = "Engineering";
    whenIdle({press(IDOK)});
    EXPECT_TRUE(HANDYINPUTBOX(owner, buffer, "Enter BoardName", 21, agingCheck));
    EXPECT_STREQ(buffer, "Engineering");
    EXPECT_TRUE(checked().empty()) << "an unchanged text is not checked";
    // A null check function is allowed; the cancel alone keeps "Sales" out of the buffer.
    whenIdle({type("Sales"), press(IDCANCEL)});
    EXPECT_FALSE(HANDYINPUTBOX(owner, buffer, "Enter BoardName", 21, nullptr));
    EXPECT_STREQ(buffer, "Engineering");
}

TEST_F(InputBoxTest, EntryNeverGoesPastTheGivenLength) {
    HWND owner = window();
    char buffer[32];
    memset(buffer, 'x', sizeof buffer);
    strcpy(buffer, "Port");
    // The length of 21 includes the null, so 20 characters are kept. The byte at index 21 still
    // holds its fill and marks the first one outside the limit.
    whenIdle({type("A very long port name indeed"), press(IDOK)});
    EXPECT_TRUE(HANDYINPUTBOX(owner, buffer, "Enter PortName", 21, nullptr));
    EXPECT_STREQ(buffer, "A very long port nam");
    EXPECT_EQ(buffer[21], 'x');
}

TEST_F(HandyTest, TrackMenuShowsTheFirstPopUpUnderTheControlAndPostsTheChoice) {
    HINSTANCE self = GetModuleHandle(nullptr);
    HWND owner = window();
    HWND button = child(owner, 126, 20, 30, 60, 20);
    hubwin::recordMenus(true);
    hubwin::clearRecordedMenus();
    // Must be set before the call, since the menu takes its answer from here.
    hubwin::scriptMenuChoice(302);
    std::vector<UINT> commands;
    ASSERT_EQ(HANDYTRACKMENU(self, button, owner, "STATUS_SWITCH"), 0);
    ASSERT_EQ(hubwin::recordedMenus().size(), 1u);
    const hubwin::RecordedMenu& shown = hubwin::recordedMenus()[0];
    EXPECT_EQ(shown.items, (std::vector<std::string>{"Percent Load", "Percent Collisions"}));
    RECT r;
    GetWindowRect(button, &r);
    EXPECT_EQ(shown.at.x, r.left);
    EXPECT_EQ(shown.at.y, r.bottom);
    EXPECT_EQ(shown.owner, owner);
    MSG msg;
    // The choice is posted rather than sent, so it can be taken from the queue after the call has
    // returned 0.
    ASSERT_TRUE(PeekMessage(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        << "the choice waits in the queue until the caller has returned";
    EXPECT_EQ(msg.wParam, 302);
    EXPECT_EQ(msg.lParam, 0);

    RECT port{100, 100, 120, 110};
    // A scripted choice of 0 stands for a menu closed without choosing: the call still succeeds
    // but no command is posted.
    hubwin::scriptMenuChoice(0);
    EXPECT_EQ(HANDYTRACKMENURECT(self, &port, owner, "Status_Switch"), 0);
    EXPECT_EQ(hubwin::recordedMenus().back().at.y, 110);
    EXPECT_FALSE(PeekMessage(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE)) << "dismissed";

    EXPECT_NE(HANDYTRACKMENU(self, button, owner, "NoSuchMenu"), 0);
    EXPECT_NE(HANDYTRACKMENU(self, button, owner, "Empty_Menu"), 0);
    EXPECT_NE(HANDYTRACKMENU(self, 0, owner, "Status_Switch"), 0);
    // The three refused calls, for an unknown menu, an empty one and a missing control, recorded
    // nothing beyond the two menus shown earlier.
    EXPECT_EQ(hubwin::recordedMenus().size(), 2u);
}

TEST_F(HandyTest, LoadPopupMenuGivesADetachedPopUpTheCallerDestroys) {
    HINSTANCE self = GetModuleHandle(nullptr);
    HMENU popup = HANDYLOADPOPUPMENU(self, "status_switch");
    ASSERT_NE(popup, 0);
    EXPECT_EQ(GetMenuItemCount(popup), 2);
    EXPECT_EQ(GetMenuItemID(popup, 1), 302u);
    // The pop-up belongs to the caller and is no part of a window's menu, so it has to be
    // destroyed explicitly.
    EXPECT_TRUE(DestroyMenu(popup));
    EXPECT_FALSE(IsMenu(popup));
    EXPECT_EQ(HANDYLOADPOPUPMENU(self, "NoSuchMenu"), 0);
    EXPECT_EQ(HANDYLOADPOPUPMENU(self, "Empty_Menu"), 0);
}

}  // namespace
