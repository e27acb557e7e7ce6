// Printing as the station list prints: a modeless print dialog with Close
// grayed, the owner disabled, an abort procedure that pumps every message
// (other windows' replies too) and IsDialogMessage for the dialog.
#include <gtest/gtest.h>
#include <tempdir.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dialog_template.h"
#include "windows.h"
#include "wintest.h"

namespace {

// Shared by the dialog procedure and the abort procedure: nonzero only while the dialog exists.
// printDlgProc zeroes it on Cancel, and abortProc tests it before each IsDialogMessage call.
HWND gPrintDialog = 0;
HWND gListWindow = 0;
bool gAbort = false;
int gRepliesSeen = 0;

// Cancel does not stop the printing itself. It sets gAbort, and the job ends when abortProc next
// reports that to the print call that invoked it.
BOOL CALLBACK printDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        EnableMenuItem(GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_GRAYED);
        return TRUE;
    case WM_COMMAND:
        // The control id is the whole of wParam and the notification code is the high word of
        // lParam. Esc, which IsDialogMessage turns into an IDCANCEL command, passes this test too
        // because BN_CLICKED is 0.
        if (wParam == IDCANCEL && HIWORD(lParam) == BN_CLICKED) {
            gAbort = true;
            // The owner is enabled before the dialog goes, since a disabled window can't take the
            // activation and another window would get it.
            EnableWindow(gListWindow, TRUE);
            DestroyWindow(dlg);
            gPrintDialog = 0;
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// Drains the queue without a window filter, so the posted reply for the other window is dispatched
// here too. gAbort is tested before each PeekMessage: once Cancel is handled, no further message
// is removed, and the FALSE returned tells the print call to give up.
BOOL CALLBACK abortProc(HDC, int) {
    MSG msg;
    while (!gAbort && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (!gPrintDialog || !IsDialogMessage(gPrintDialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return !gAbort;
}

LRESULT CALLBACK replyTarget(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 0xCB) ++gRepliesSeen;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(PrintingWithDialog, CancelInThePrintDialogAbortsAtTheNextPageAndLeavesNoFile) {
    wintest::Session session;
    const testkit::TempDir folder("print_dialog_test");
    const std::string dir = folder.str();
    setenv("HUBDESK_PRINTDIR", dir.c_str(), 1);
    WNDCLASS wc{};
    wc.lpfnWndProc = replyTarget;
    wc.lpszClassName = "ReplyTarget";
    RegisterClass(&wc);
    gListWindow = CreateWindow("ReplyTarget", "Station List", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 300,
                               200, 0, 0, 0, nullptr);
    HWND other = CreateWindow("ReplyTarget", "Other", WS_POPUP | WS_VISIBLE, 320, 0, 100, 100, 0, 0, 0, nullptr);
    gAbort = false;
    gRepliesSeen = 0;

    wintest::DialogTemplateBuilder t(0x90C80000, 20, 20, 150, 76, "Print");
    t.item(0x82, 10, 10, 130, 20, 101, SS_CENTER, "Printing Token Ring Station List");
    t.item(0x80, 50, 50, 50, 14, IDCANCEL, BS_DEFPUSHBUTTON | WS_TABSTOP, "Cancel");
    HDC dc = CreateDC("HPPCL", "LaserJet", "LPT1:", nullptr);
    ASSERT_NE(dc, 0);
    EnableWindow(gListWindow, FALSE);
    gPrintDialog = CreateDialogIndirect(0, t.data(), gListWindow, printDlgProc);
    ASSERT_NE(gPrintDialog, 0);
    EXPECT_TRUE(IsWindowVisible(gPrintDialog));
    EXPECT_EQ(GetMenuState(GetSystemMenu(gPrintDialog, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED,
              (UINT)MF_GRAYED);
    Escape(dc, SETABORTPROC, 0, (LPCSTR)(void*)abortProc, nullptr);
    // The length passed with STARTDOC leaves out the terminating NUL: sizeof is 24, so 23 is
    // passed.
    static const char kDoc[] = "Token Ring Station List";
    ASSERT_GT(Escape(dc, STARTDOC, sizeof kDoc - 1, kDoc, nullptr), 0);

    TextOut(dc, 0, 0, "station 1", 9);
    // Posted, not sent, so it waits in the queue. The count of 1 after NEWFRAME shows that the
    // escape ran abortProc, as the test has no message loop of its own.
    PostMessage(other, WM_USER + 0xCB, 0, 0);  // a reply arriving meanwhile
    EXPECT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    EXPECT_EQ(gRepliesSeen, 1);
    EXPECT_FALSE(IsWindowEnabled(gListWindow));

    // The user presses Cancel (Esc reaches it through IsDialogMessage).
    hubwin::key(VK_ESCAPE, true, 0);
    hubwin::key(VK_ESCAPE, false, 0);
    TextOut(dc, 0, 0, "station 2", 9);
    EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), SP_APPABORT);
    EXPECT_TRUE(gAbort);
    EXPECT_EQ(gPrintDialog, 0);
    EXPECT_TRUE(IsWindowEnabled(gListWindow));
    // No ENDDOC after a failure; the document never appears.
    DeleteDC(dc);
    // Neither the finished name nor the .part name may exist after the abort. The expected names
    // are the document title with its spaces as underscores.
    EXPECT_NE(access((dir + "/Token_Ring_Station_List.pdf").c_str(), F_OK), 0);
    EXPECT_NE(access((dir + "/Token_Ring_Station_List.pdf.part").c_str(), F_OK), 0);
    unsetenv("HUBDESK_PRINTDIR");
}

}  // namespace
