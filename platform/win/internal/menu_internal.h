// What the frame painter and the input code need of menus.
#pragma once

#include "wintypes.h"

namespace hubwin::internal {

// Draws a menu bar's items into the rectangle (window DC coordinates).
void drawMenuBar(HDC hdc, const RECT& bar, HMENU menu);
// The command of the menu bar item under x (bar coordinates), its index,
// or -1.
int menuBarItemAt(HDC hdc, const RECT& bar, HMENU menu, int x, RECT* itemRect);

}  // namespace hubwin::internal
