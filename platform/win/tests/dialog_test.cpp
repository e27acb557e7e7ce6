// Dialogs from templates: modal loops, the keyboard interface, EndDialog
// from nested calls, the "WAITING" pattern, modeless dialogs, dialog units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_template.h"
#include "windows.h"
#include "wintest.h"

namespace {

using wintest::DialogTemplateBuilder;

// The style shared by the test dialogs. It lacks WS_VISIBLE, so a modeless dialog made with it
// must be shown by the test.
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// What loggingDialog saw and how it should behave. A dialog procedure has no access to the
// fixture, so this goes through the file-level gLog, which SetUp resets before each test.
struct DialogLog {
    std::vector<UINT> commands;
    LPARAM init = 0;
    int initFocusId = 0;
    // Starts as true so that a test expecting a disabled owner fails if no command ever arrives.
    bool ownerEnabledInside = true;
    HWND owner = 0;
    bool endOnOk = true;
};
DialogLog gLog;

// Logs the start-up parameters and each button command, and ends the dialog with the id of the
// button. IDCANCEL always ends it; IDOK and 1026 do so only while endOnOk is set.
BOOL CALLBACK loggingDialog(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        gLog.init = lParam;
        // In WM_INITDIALOG wParam is the control about to receive the focus, and returning TRUE
        // lets the dialog give it the focus.
        gLog.initFocusId = GetDlgCtrlID(wParam);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(lParam) != BN_CLICKED) return FALSE;  // the edits' notifications
        gLog.commands.push_back(wParam);
        // Sampled while the dialog is still up, because the owner is enabled again by the time the
        // modal call returns.
        gLog.ownerEnabledInside = gLog.owner && IsWindowEnabled(gLog.owner);
        if ((wParam == IDOK || wParam == 1026) && gLog.endOnOk) EndDialog(dlg, (int)wParam);
        if (wParam == IDCANCEL) EndDialog(dlg, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

// Presses keys in turn each time the modal loop runs out of work.
void pressKeysWhenIdle(std::vector<int> keys) {
    // The callback runs after this function has returned, so it shares ownership of the list.
    // Copies of the callback would also take keys from the same list.
    auto pending = std::make_shared<std::vector<int>>(std::move(keys));
    wintest::onStarved([pending]() {
        // False tells the caller that there is no more input to offer.
        if (pending->empty()) return false;
        int vk = pending->front();
        pending->erase(pending->begin());
        // A negative code means the key is pressed together with Shift; the sign is removed before
        // the key is sent.
        bool shift = vk < 0;
        if (shift) vk = -vk;
        if (shift) hubwin::key(VK_SHIFT, true, 0);
        hubwin::key(vk, true, vk == VK_RETURN ? '\r' : 0);
        hubwin::key(vk, false, 0);
        if (shift) hubwin::key(VK_SHIFT, false, 0);
        return true;
    });
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        gLog = DialogLog{};
        wintest_owner = CreateWindow("static", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0,
                                     0, nullptr);
        gLog.owner = wintest_owner;
    }
    // Builds the form most tests use: three edits, of which 102 is disabled, then a default button
    // and Cancel. The order of the items is also the Tab order, so moving one changes what the Tab
    // test expects.
    static DialogTemplateBuilder form(DWORD defaultId = IDOK) {
        DialogTemplateBuilder b(kModal, 10, 10, 160, 90, "Form", 8, "Arial");
        b.item(0x81, 10, 10, 60, 12, 101, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
        b.item(0x81, 10, 26, 60, 12, 102, WS_BORDER | WS_TABSTOP | WS_DISABLED);
        b.item(0x81, 10, 42, 60, 12, 103, WS_BORDER | WS_TABSTOP);
        b.item(0x80, 100, 10, 50, 14, (WORD)defaultId, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK");
        b.item(0x80, 100, 30, 50, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, "Cancel");
        return b;
    }
    wintest::Session session;
    HWND wintest_owner = 0;
};

TEST_F(Dialogs, ModalDialogDisablesItsOwnerAndAnswersEnterWithTheDefaultButton) {
    DialogTemplateBuilder t = form();
    // Must be set up first, because the modal call below does not return until a key has ended the
    // dialog.
    pressKeysWhenIdle({VK_RETURN});
    int r = DialogBoxIndirectParam(0, t.data(), wintest_owner, loggingDialog, 1234);
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(gLog.init, 1234);
    EXPECT_EQ(gLog.initFocusId, 101);
    EXPECT_EQ(gLog.commands, (std::vector<UINT>{IDOK}));
    EXPECT_FALSE(gLog.ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(wintest_owner));
    EXPECT_EQ(wintest::findTopLevel("#32770"), 0);
}

TEST_F(Dialogs, EnterAndEscapeSendTheIdsTheTemplateGives) {
    struct Case {
        WORD defaultId;
        int key;
        UINT command;
        int result;
    };
    static const Case cases[] = {
        {IDOK, VK_ESCAPE, IDCANCEL, IDCANCEL},
        {1026, VK_RETURN, 1026, 1026},
    };
    for (const Case& c : cases) {
        // The log is cleared for each case, but gLog.owner must remain set, so the whole log is
        // not replaced here.
        gLog.commands.clear();
        DialogTemplateBuilder t = form(c.defaultId);
        pressKeysWhenIdle({c.key});
        EXPECT_EQ(DialogBoxIndirect(0, t.data(), wintest_owner, loggingDialog), c.result);
        EXPECT_EQ(gLog.commands, (std::vector<UINT>{c.command})) << c.key;
    }
    // A dialog that handles neither IDOK nor IDCANCEL stays up on Esc.
    gLog = DialogLog{};
    gLog.owner = wintest_owner;
    gLog.endOnOk = false;
    DialogTemplateBuilder t = form(1026);
    int escapes = 0;
    // The first two times the loop runs dry this presses Esc; the third time it checks that the
    // dialog is still visible and ends it with 77. Without that last step the modal call would
    // never return.
    wintest::onStarved([&]() {
        HWND dlg = wintest::findTopLevel("#32770");
        if (!dlg) return false;
        if (escapes++ < 2) {
            hubwin::key(VK_ESCAPE, true, 0);
            hubwin::key(VK_ESCAPE, false, 0);
            return true;
        }
        EXPECT_TRUE(IsWindowVisible(dlg));
        EndDialog(dlg, 77);
        return true;
    });
    // Logs button commands but ends nothing. The lambda captures nothing, so it converts to the
    // plain function pointer a dialog procedure has to be.
    BOOL(CALLBACK * ignoring)(HWND, UINT, WPARAM, LPARAM) = [](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (msg == WM_COMMAND && HIWORD(lParam) == BN_CLICKED) gLog.commands.push_back(wParam);
        return msg == WM_INITDIALOG;
    };
    EXPECT_EQ(DialogBoxIndirect(0, t.data(), wintest_owner, ignoring), 77);
    EXPECT_EQ(gLog.commands, (std::vector<UINT>{IDCANCEL, IDCANCEL}));
}

TEST_F(Dialogs, TabMovesThroughEnabledTabStopsInTemplateOrder) {
    DialogTemplateBuilder t = form();
    HWND dlg = CreateDialogIndirect(0, t.data(), wintest_owner, loggingDialog);
    ASSERT_NE(dlg, 0);
    ShowWindow(dlg, SW_SHOW);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);
    SetDlgItemText(dlg, 103, "abc");
    std::vector<int> order;
    // A modeless dialog has no loop of its own. Each message is offered to IsDialogMessage first,
    // which handles Tab; only what it declines is dispatched.
    auto pump = [&] {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dlg, &msg)) DispatchMessage(&msg);
    };
    auto tab = [&](bool back) {
        if (back) hubwin::key(VK_SHIFT, true, 0);
        hubwin::key(VK_TAB, true, 0);
        pump();
        hubwin::key(VK_TAB, false, 0);
        if (back) hubwin::key(VK_SHIFT, false, 0);
        pump();
        order.push_back(GetDlgCtrlID(GetFocus()));
    };
    tab(false);
    // The focused edit's text is selected when Tab reaches it.
    EXPECT_EQ(SendDlgItemMessage(dlg, 103, EM_GETSEL, 0, 0), MAKELRESULT(0, 3));
    tab(false);
    tab(false);
    tab(false);
    tab(true);
    // From 101, Tab skips the disabled 102 and reaches 103, OK and Cancel, then wraps round to
    // 101. Shift+Tab wraps back to Cancel.
    EXPECT_EQ(order, (std::vector<int>{103, IDOK, IDCANCEL, 101, IDCANCEL}));
    DestroyWindow(dlg);
    EXPECT_FALSE(IsWindow(GetDlgItem(dlg, 101)));
}

// The waiting dialog of a walk: it announces itself to its owner, whose
// reply handler (dispatched by the dialog's own loop) ends it with
// message 2.
HWND gWaiting = 0;
// The order of events across both window procedures; the test compares the whole list.
std::vector<std::string> gSteps;
constexpr UINT kAnnounce = 0x4D2;
constexpr UINT kReply = 0x4CB;

// Announces itself once and calls EndDialog at each WM_DESTROY. That happens twice: first for the
// message the owner sends, then for the real destruction.
BOOL CALLBACK waitingProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        // Sent, not posted, so the owner has stored the handle before the dialog's loop can
        // deliver the reply.
        SendMessage(GetParent(dlg), kAnnounce, dlg, 0);
        return TRUE;
    case WM_DESTROY:
        gSteps.push_back("message 2");
        EndDialog(dlg, 1);
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CALLBACK walkingOwner(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND: {
        // Static, together with the flag, because item appends to the template: building it at
        // each command would add the label again.
        static DialogTemplateBuilder waiting(WS_POPUP | WS_DLGFRAME, 92, 72, 112, 30, "");
        static bool built = false;
        if (!built) {
            waiting.item(0x82, 4, 10, 104, 10, 1, SS_CENTER | WS_VISIBLE, "Enabling/Disabling Ports...");
            built = true;
        }
        gSteps.push_back("walk starts");
        PostMessage(hwnd, kReply, 0, 0);  // a reply arriving while the dialog is up
        int r = DialogBoxIndirect(0, waiting.data(), hwnd, waitingProc);
        gSteps.push_back("dialog returned " + std::to_string(r));
        return 0;
    }
    case kAnnounce:
        gWaiting = wParam;
        gSteps.push_back("announced");
        return 0;
    case kReply:
        // Also records whether the owner is disabled, which shows that the reply was dispatched
        // while the modal dialog was up.
        gSteps.push_back(IsWindowEnabled(hwnd) ? "reply, owner enabled" : "reply, owner disabled");
        // gWaiting is 0 before the first announcement and stale after the dialog has gone, so the
        // handle is checked before use.
        if (IsWindow(gWaiting)) {
            SendMessage(gWaiting, WM_DESTROY, 0, 0);
            // An ordinary call: the dialog still exists when it returns.
            gSteps.push_back(IsWindow(gWaiting) ? "still there" : "gone");
        }
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

TEST_F(Dialogs, WaitingDialogIsEndedByMessageTwoFromItsOwnersReplyHandler) {
    WNDCLASS wc{};
    wc.lpfnWndProc = walkingOwner;
    wc.lpszClassName = "WalkingOwner";
    RegisterClass(&wc);
    gSteps.clear();
    gWaiting = 0;
    HWND owner = CreateWindow("WalkingOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    // Posted, so the command is handled inside pumpUntilIdle. The dialog's loop then runs nested
    // within that dispatch until the reply ends it.
    PostMessage(owner, WM_COMMAND, 500, 0);
    wintest::pumpUntilIdle();
    EXPECT_EQ(gSteps, (std::vector<std::string>{"walk starts", "announced", "reply, owner disabled",
                                                 "message 2", "still there",
                                                 // the real WM_DESTROY when DialogBox ends
                                                 "message 2", "dialog returned 1"}));
    EXPECT_FALSE(IsWindow(gWaiting));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// Receives the outer dialog's handle in lParam and ends both dialogs with different results, 5 and
// 6, so the test can tell which call returned which.
BOOL CALLBACK innerEndsOuter(HWND dlg, UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // Ends the outer dialog from inside the inner one's set-up, then itself.
        EndDialog((HWND)lParam, 5);
        EndDialog(dlg, 6);
        return TRUE;
    }
    return FALSE;
}

BOOL CALLBACK outerRunsInner(HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        // Posted so that the inner dialog starts from the outer one's message loop, after its
        // set-up has finished.
        PostMessage(dlg, WM_USER + 9, 0, 0);
        return TRUE;
    }
    if (msg == WM_USER + 9) {
        DialogTemplateBuilder inner(kModal, 0, 0, 50, 30, "inner");
        gLog.commands.push_back(DialogBoxIndirectParam(0, inner.data(), dlg, innerEndsOuter, dlg));
        return TRUE;
    }
    return FALSE;
}

TEST_F(Dialogs, EndDialogWorksFromANestedDialogAndFailuresAnswerMinusOne) {
    DialogTemplateBuilder outer(kModal, 0, 0, 80, 40, "outer");
    EXPECT_EQ(DialogBoxIndirect(0, outer.data(), wintest_owner, outerRunsInner), 5);
    // The inner call returned its own 6 to the outer dialog's procedure before the outer call
    // returned 5.
    EXPECT_EQ(gLog.commands, (std::vector<UINT>{6}));
    EXPECT_EQ(DialogBox(0, "NOSUCHDIALOG", wintest_owner, loggingDialog), -1);
    // Creates and destroys a window to get a handle that was once valid, which is a different case
    // from having no owner.
    HWND dead = CreateWindow("static", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    DestroyWindow(dead);
    EXPECT_EQ(DialogBoxIndirect(0, outer.data(), dead, loggingDialog), -1);
}

TEST_F(Dialogs, MnemonicsPressButtonsAndMoveTheFocusPastLabels) {
    DialogTemplateBuilder t(kModal, 0, 0, 160, 80, "Keys", 8, "Arial");
    t.item(0x82, 4, 4, 40, 8, 100, SS_LEFT, "&Name:");
    t.item(0x81, 50, 4, 60, 12, 101, WS_BORDER | WS_TABSTOP);
    t.item(0x80, 4, 20, 60, 10, 102, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "&Total");
    t.item(0x80, 4, 32, 60, 10, 103, BS_AUTORADIOBUTTON, "&Delta");
    t.item(0x80, 100, 50, 50, 14, 200, BS_PUSHBUTTON | WS_TABSTOP, "&Help");
    HWND dlg = CreateDialogIndirect(0, t.data(), wintest_owner, loggingDialog);
    ASSERT_NE(dlg, 0);
    // Queues one keystroke, with Alt held if asked, and runs the messages after the press and
    // again after the release. Alt goes up only after the letter, as on a real keyboard.
    auto press = [&](int vk, char ch, bool alt) {
        if (alt) hubwin::key(VK_MENU, true, 0);
        hubwin::key(vk, true, ch);
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dlg, &msg)) DispatchMessage(&msg);
        hubwin::key(vk, false, 0);
        if (alt) hubwin::key(VK_MENU, false, 0);
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dlg, &msg)) DispatchMessage(&msg);
    };
    SetFocus(GetDlgItem(dlg, 200));
    press('D', 'd', true);
    // Alt+D both checks the radio button and moves the focus to it.
    EXPECT_EQ(IsDlgButtonChecked(dlg, 103), 1u);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 103);
    // Without Alt a letter works where the focus takes no typing.
    press('H', 'h', false);
    EXPECT_EQ(gLog.commands, (std::vector<UINT>{103, 200}));
    press('N', 'n', true);
    // A label cannot take the focus, so its mnemonic passes it to the next control, the edit 101.
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);
    // In the edit the letter is text, not a mnemonic.
    press('H', 'h', false);
    EXPECT_EQ(wintest::childText(dlg, 101), "h");
    // Still the two commands from 103 and 200: this h did not press Help a second time.
    EXPECT_EQ(gLog.commands.size(), 2u);
    DestroyWindow(dlg);
}

TEST_F(Dialogs, DialogUnitsFollowTheTemplateFont) {
    DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 16, 15, 155, 83, "Units", 8, "Arial");
    t.item(0x82, 8, 8, 40, 8, 100, SS_LEFT, "Label:");
    HWND dlg = CreateDialogIndirect(0, t.data(), wintest_owner, loggingDialog);
    ASSERT_NE(dlg, 0);
    // The label's place in dialog units as left, top, right and bottom: 8 + 40 = 48 and 8 + 8 =
    // 16.
    RECT expect{8, 8, 48, 16};
    MapDialogRect(dlg, &expect);
    RECT got;
    GetWindowRect(GetDlgItem(dlg, 100), &got);
    POINT origin{0, 0};
    ClientToScreen(dlg, &origin);
    // GetWindowRect answers in screen coordinates, so the dialog's client origin is subtracted
    // before the comparison.
    OffsetRect(&got, -origin.x, -origin.y);
    EXPECT_TRUE(EqualRect(&got, &expect));
    RECT client;
    GetClientRect(dlg, &client);
    // The size in the template is that of the client area; caption and frame are added outside it.
    RECT size{0, 0, 155, 83};
    MapDialogRect(dlg, &size);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    // An 8-point face is smaller than the system font's units.
    LONG sys = GetDialogBaseUnits();
    // The low word is the system font's base width, and a horizontal unit is a quarter of it. A
    // base width of 8, for example, would make the 40 units 80 pixels.
    EXPECT_LT(expect.right - expect.left, 40 * LOWORD(sys) / 4);
    DestroyWindow(dlg);
}

}  // namespace
