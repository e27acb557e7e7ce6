// Pictures of a dialog holding every control kind, and of a message box
// shown as a window, against references that were looked at by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dialog_template.h"
#include "snapshot_expect.h"
#include "windows.h"
#include "winpresent.h"
#include "wintest.h"

namespace {

std::string refDir() { return std::string(std::getenv("HUBDESK_SOURCE_DIR")) + "/platform/win/tests/ref"; }

// Runs inside CreateDialogIndirect, when WM_INITDIALOG arrives, so the controls hold their
// contents before the dialog is first shown. Other messages get FALSE, which leaves them to the
// dialog's default handling.
BOOL CALLBACK fillControls(HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG) return FALSE;
    SetDlgItemText(dlg, 110, "public");
    CheckDlgButton(dlg, 121, BST_CHECKED);
    // Checks 131 and clears the rest of 130 to 131. Button 132 lies outside the range and keeps
    // its unchecked state.
    CheckRadioButton(dlg, 130, 131, 131);
    static const int tabs[] = {40};
    // Tab stops count in dialog units, a quarter of the average character width, so 40 puts the
    // text after the tab ten characters in.
    SendDlgItemMessage(dlg, 140, LB_SETTABSTOPS, 1, (LPARAM)tabs);
    for (const char* line : {"1\tAlarm one", "2\tAlarm two", "3\tAlarm three", "4\tAlarm four",
                             "5\tAlarm five", "6\tAlarm six"})
        SendDlgItemMessage(dlg, 140, LB_ADDSTRING, 0, (LPARAM)line);
    SendDlgItemMessage(dlg, 140, LB_SETCURSEL, 1, 0);
    for (const char* model : {"UPS 400", "UPS 600"}) SendDlgItemMessage(dlg, 150, CB_ADDSTRING, 0, (LPARAM)model);
    SendDlgItemMessage(dlg, 150, CB_SETCURSEL, 0, 0);
    // The range has to come before the position: a position is clamped to the current range, and a
    // new scroll bar control starts with an empty one.
    SetScrollRange(GetDlgItem(dlg, 160), SB_CTL, 0, 10, FALSE);
    SetScrollPos(GetDlgItem(dlg, 160), SB_CTL, 4, FALSE);
    SetDlgItemText(dlg, 170, "line one\r\nline two\r\nline three\r\nline four\r\nline five");
    return FALSE;  // no focus: the picture shows no caret or focus frame
}

TEST(ReferencePictures, DialogWithEveryControlKind) {
    wintest::Session session;
    using wintest::DialogTemplateBuilder;
    // Sizes here and in the items are dialog units, scaled by the 8 point Arial font, so a change
    // of font moves and resizes the whole picture.
    DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 230, 170,
                            "Every Control", 8, "Arial");
    // Class codes: 0x80 button, 0x81 edit, 0x82 static, 0x83 list box, 0x84 scroll bar, 0x85 combo
    // box. Then come x, y, width, height, the control's number, its style and its text.
    t.item(0x82, 6, 8, 40, 8, 100, SS_LEFT, "Left text");
    t.item(0x82, 50, 8, 50, 10, 101, SS_CENTER | WS_BORDER, "Centred");
    t.item(0x82, 104, 8, 50, 8, 102, SS_RIGHT, "within:");
    t.item(0x82, 160, 4, 64, 16, 103, SS_BLACKFRAME);
    t.item(0x81, 6, 22, 70, 12, 110, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP);
    t.item(0x81, 80, 22, 40, 12, 111, WS_BORDER | ES_RIGHT | WS_TABSTOP, "250");
    t.item(0x80, 130, 22, 44, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK");
    t.item(0x80, 180, 22, 44, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, "Cancel");
    t.item(0x80, 130, 40, 44, 14, 112, BS_PUSHBUTTON | WS_DISABLED, "Help");
    t.item(0x80, 6, 40, 60, 10, 120, BS_CHECKBOX | WS_TABSTOP, "Plain");
    t.item(0x80, 68, 40, 60, 10, 121, BS_AUTOCHECKBOX | WS_TABSTOP, "Auto");
    t.item(0x80, 6, 54, 118, 34, 129, BS_GROUPBOX, "Media Type :");
    t.item(0x80, 12, 64, 50, 10, 130, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "Total");
    t.item(0x80, 12, 75, 50, 10, 131, BS_AUTORADIOBUTTON, "Delta");
    // WS_GROUP ends the group begun at 130, so an automatic radio button there does not clear this
    // one.
    t.item(0x80, 70, 64, 50, 10, 132, BS_RADIOBUTTON | WS_GROUP, "Plain");
    t.item(0x83, 6, 92, 118, 46, 140, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | WS_TABSTOP);
    t.item(0x85, 130, 60, 94, 60, 150, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.item(0x84, 130, 78, 94, 10, 160, SBS_HORZ);
    t.item(0x81, 130, 92, 94, 46, 170, WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL);
    t.item(0x82, 6, 146, 218, 16, 180, SS_LEFT, "A long label that wraps onto a second line in the dialog.");
    HWND dlg = CreateDialogIndirect(0, t.data(), 0, fillControls);
    ASSERT_NE(dlg, 0);
    ShowWindow(dlg, SW_SHOWNA);
    EXPECT_TRUE(wintest::matchesReference(dlg, refDir(), "dialog_every_control"));
    DestroyWindow(dlg);
}

TEST(ReferencePictures, MessageBoxWindowWithIconTextAndButtons) {
    wintest::Session session;
    hubwin::recordMessageBoxes(false);
    hubwin::drawMessageBoxes(true);
    int answers = 0;
    // MessageBox does not return until the box is answered, so the picture and the answer both
    // have to come from this callback, run while the box waits.
    wintest::onStarved([&]() {
        HWND box = wintest::findTopLevel("#32770");
        if (!box) return false;
        // The first pass takes the picture and tries Esc. If Esc closed the box, no second pass
        // would find it and the count checked below would stay 1.
        if (answers++ == 0) {
            EXPECT_TRUE(wintest::matchesReference(box, refDir(), "message_box_yes_no"));
            // Esc cannot answer a Yes/No box; No can.
            hubwin::key(VK_ESCAPE, true, 0);
            hubwin::key(VK_ESCAPE, false, 0);
            return true;
        }
        // Posted, not sent: the box's own loop handles the click after the callback has returned.
        PostMessage(box, WM_COMMAND, IDNO, MAKELPARAM(GetDlgItem(box, IDNO), BN_CLICKED));
        return true;
    });
    int r = MessageBox(0, "Change HLM configuration?", "Confirm", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(r, IDNO);
    EXPECT_EQ(answers, 2);
    // Enter answers the default button; a null caption shows "Error".
    wintest::onStarved([&]() {
        HWND box = wintest::findTopLevel("#32770");
        if (!box) return false;
        EXPECT_EQ(wintest::text(box), "Error");
        hubwin::key(VK_RETURN, true, '\r');
        hubwin::key(VK_RETURN, false, 0);
        return true;
    });
    // MB_DEFBUTTON2 makes Cancel the default of OK and Cancel, so Enter gives IDCANCEL.
    EXPECT_EQ(MessageBox(0, "Delete index 3?", nullptr, MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    hubwin::drawMessageBoxes(false);
}

TEST(MessageBoxWindows, SystemModalBoxesKeepEveryOtherWindowOutUntilAnswered) {
    wintest::Session session;
    hubwin::recordMessageBoxes(false);
    hubwin::drawMessageBoxes(true);
    HWND owner = CreateWindow("static", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
    HWND other = CreateWindow("static", "other", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, 0, 0, 0, nullptr);
    // Taken while the box is up, since both windows are enabled again by the time MessageBox
    // returns.
    bool ownerOff = false, otherOff = false;
    wintest::onStarved([&]() {
        HWND box = wintest::findTopLevel("#32770");
        if (!box) return false;
        ownerOff = !IsWindowEnabled(owner);
        otherOff = !IsWindowEnabled(other);
        PostMessage(box, WM_COMMAND, IDOK, MAKELPARAM(GetDlgItem(box, IDOK), BN_CLICKED));
        return true;
    });
    EXPECT_EQ(MessageBox(owner, "DEVICE READ ONLY", "Device Set Error", MB_OK | MB_SYSTEMMODAL), IDOK);
    EXPECT_TRUE(ownerOff);
    EXPECT_TRUE(otherOff);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(IsWindowEnabled(other));
    // An application-modal box keeps only its owner out.
    EXPECT_EQ(MessageBox(owner, "Could not Poll", nullptr, MB_OK | MB_ICONHAND), IDOK);
    // The callback is still installed and has overwritten both flags during the second box.
    EXPECT_TRUE(ownerOff);
    EXPECT_FALSE(otherOff);
    hubwin::drawMessageBoxes(false);
}

}  // namespace
