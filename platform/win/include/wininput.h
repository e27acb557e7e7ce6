// Keyboard and mouse: virtual keys, the key state, hit-test codes and the
// cursor. Input comes from the presenter (an X display) or from tests.
#pragma once

#include "winkeys.h"
#include "wintypes.h"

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
