// Keyboard and mouse: virtual keys, the key state, hit-test codes and the
// cursor. Input comes from the presenter (an X display) or from tests.
#pragma once

#include "wintypes.h"

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F10 0x79
#define VK_F12 0x7B

// Hit-test codes (WM_NCHITTEST).
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTREDUCE 8
#define HTZOOM 9
#define HTBORDER 18

// The state of a key as the messages taken so far left it: the high bit
// set while it is down, the low bit toggled by each press.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);

HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(LPPOINT point);
int ShowCursor(BOOL show);

namespace hubwin {
// Input as the presenter (or a test) gives it. Points are screen
// coordinates; the layer finds the window, sets the key state and posts
// the messages (WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_KEYDOWN, WM_CHAR, ...).
void mouseButton(POINT screen, bool left, bool down);
void mouseMove(POINT screen);
// A key press or release; text is the character it types (0 for none).
void key(int virtualKey, bool down, char text);
}  // namespace hubwin
