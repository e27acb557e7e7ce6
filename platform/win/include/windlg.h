// Dialogs: modal and modeless dialogs built from dialog templates (the
// compiled resource form, or the same bytes in memory), dialog units, the
// keyboard interface (Tab, Enter, Esc, arrows in groups) and the item
// helpers. A modal dialog's loop dispatches every message of the process,
// and EndDialog may be called from any nested call.
#pragma once

#include "winmsg.h"
#include "wintypes.h"

typedef BOOL (CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// The class of dialogs and what its windows keep.
#define WC_DIALOG "#32770"
#define DLGWINDOWEXTRA 30
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                   LPARAM init);
int DialogBoxIndirect(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc);
int DialogBoxIndirectParam(HINSTANCE instance, const void* dialogTemplate, HWND owner,
                           DLGPROC proc, LPARAM init);
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                       LPARAM init);
HWND CreateDialogIndirect(HINSTANCE instance, const void* dialogTemplate, HWND owner,
                          DLGPROC proc);
HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialogTemplate, HWND owner,
                               DLGPROC proc, LPARAM init);
void EndDialog(HWND dialog, int result);
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dialog, LPMSG msg);

// Unsigned 16-bit values (signed when asked); a text that is not a number
// answers 0 with *translated FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears every other button of first..last; an id
// outside the range leaves them all clear.
void CheckRadioButton(HWND dialog, int first, int last, int check);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// The system font's dialog base units: width in the low word, height in
// the high word.
LONG GetDialogBaseUnits();
void MapDialogRect(HWND dialog, LPRECT rect);
