// Strings of the window system: wsprintf with the 16-bit system's sizes
// (%d and %u an int, %ld and %lu a 32-bit LONG or DWORD, never a 64-bit
// long; at most 1024 bytes written, the NUL included), the lstr family,
// and the mode flags.
#pragma once

#include <cstdarg>

#include "wintypes.h"

int wsprintf(LPSTR buffer, LPCSTR format, ...);
int wvsprintf(LPSTR buffer, LPCSTR format, va_list args);

int lstrlen(LPCSTR s);
LPSTR lstrcpy(LPSTR dest, LPCSTR src);
// Copies at most max - 1 characters and a NUL.
LPSTR lstrcpyn(LPSTR dest, LPCSTR src, int max);
LPSTR lstrcat(LPSTR dest, LPCSTR src);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
LPSTR AnsiLower(LPSTR s);
LPSTR AnsiUpper(LPSTR s);

#define WF_PMODE 0x0001
#define WF_CPU286 0x0002
#define WF_CPU386 0x0004
#define WF_CPU486 0x0008
#define WF_STANDARD 0x0010
#define WF_WIN286 0x0010
#define WF_ENHANCED 0x0020
#define WF_WIN386 0x0020
#define WF_80x87 0x0400

// 386 enhanced mode on a 486 unless a test says otherwise
// (hubwin::setWinFlags in hubwin.h).
DWORD GetWinFlags();
