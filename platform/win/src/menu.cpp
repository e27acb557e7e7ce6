#include "internal/menu_internal.h"

namespace hubwin::internal {
void drawMenuBar(HDC, const RECT&, HMENU) {}
int menuBarItemAt(HDC, const RECT&, HMENU, int, RECT*) { return -1; }
}  // namespace hubwin::internal
