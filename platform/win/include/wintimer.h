// Window timers. WM_TIMER is made by the message loop when a timer is due
// and no posted message waits; a late timer gives one WM_TIMER, not one per
// missed interval. Time comes from the process clock (platform/clock).
#pragma once

#include "wintypes.h"

// The shortest interval a timer runs at, in milliseconds.
#define USER_TIMER_MINIMUM 10

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);
DWORD GetTickCount();
DWORD GetCurrentTime();
