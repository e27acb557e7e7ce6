// What the frame painter and the input code need of menus.
#pragma once

#include "wintypes.h"

namespace hubwin::internal {

// Draws a menu bar's items into the rectangle (window DC coordinates).
void drawMenuBar(HDC hdc, const RECT& bar, HMENU menu);
// A click on a window's menu bar at a screen point.
void trackMenuBarAt(HWND hwnd, POINT screen);
void trackSystemMenu(HWND hwnd);
// Alt and a letter (0: the first item) on a window's menu bar.
void trackMenuBarByKey(HWND hwnd, char letter);
// True when the window's system menu grays or disables the command.
bool systemCommandGrayed(HWND hwnd, UINT command);
// Whether the window's style and state allow the system command at all
// (Minimize needs a minimize box, Maximize a maximize box, Size a sizing
// frame; Restore a minimized or maximized window).
bool systemCommandAllowed(HWND hwnd, UINT command);
// Forgets the window's system menu (the window is gone).
void forgetSystemMenu(HWND hwnd);
// True while a pop-up menu (or a box) is shown interactively.
bool interactiveMenus();

}  // namespace hubwin::internal
