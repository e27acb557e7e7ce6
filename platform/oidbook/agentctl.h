// OIDBOOK's agent control: a child window with the agent's address and
// its community in two fields, which tells its parent when either is
// given anew.
//
// The parent gets OIDBOOK_COMMUNITY (2524) posted once after creation with
// wParam 1, then sent with wParam 0 while the community is being edited
// and with wParam 1 when the user commits it (Enter, or the field loses
// the focus); and OIDBOOK_NEWADDRESS (2525) when the user commits a
// changed address (lParam the text, valid during the message), followed
// by OIDBOOK_COMMUNITY with wParam 1. The community field is masked: a
// community is a credential.
#pragma once

#include "windows.h"

#define OIDBOOK_COMMUNITY 2524
#define OIDBOOK_NEWADDRESS 2525

// Child ids of the control's two fields.
#define OIDBOOK_ADDRESSFIELD 101
#define OIDBOOK_COMMUNITYFIELD 102

// The control's window, or 0. It takes copies of both texts.
HWND OIDBOOKNEWAGENTCONTROL(HWND parent, WORD id, int x, int y, LPCSTR address, LPCSTR community);
// The community the control shows: at most 63 characters and a NUL.
void OIDBOOKGETCOMMUNITY(HWND control, LPSTR buffer);
// Makes the control show another address (a commit by hand does the same).
void OIDBOOKSETADDRESS(HWND control, LPCSTR address);
