// Pop-up menus from a module's menu resources. The window layer posts the
// chosen command to the owner, so it arrives as a menu command (lParam 0)
// after the call has returned and the caller has stored what it needs.
#include "handylib.h"

namespace {

WORD trackAt(HINSTANCE instance, POINT at, HWND owner, LPCSTR menuName) {
    if (!IsWindow(owner)) return 1;
    HMENU popup = HANDYLOADPOPUPMENU(instance, menuName);
    if (!popup) return 1;
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, owner, nullptr);
    DestroyMenu(popup);
    return 0;
}

}  // namespace

HMENU HANDYLOADPOPUPMENU(HINSTANCE instance, LPCSTR menuName) {
    HMENU bar = LoadMenu(instance, menuName);
    if (!bar) return 0;
    HMENU popup = GetSubMenu(bar, 0);
    // Detached from its bar, so that destroying it frees it.
    if (popup) RemoveMenu(bar, 0, MF_BYPOSITION);
    DestroyMenu(bar);
    return popup;
}

WORD HANDYTRACKMENU(HINSTANCE instance, HWND control, HWND owner, LPCSTR menuName) {
    if (!IsWindow(control)) return 1;
    RECT r;
    GetWindowRect(control, &r);
    return trackAt(instance, POINT{r.left, r.bottom}, owner, menuName);
}

WORD HANDYTRACKMENURECT(HINSTANCE instance, const RECT* screenRect, HWND owner, LPCSTR menuName) {
    if (!screenRect) return 1;
    return trackAt(instance, POINT{screenRect->left, screenRect->bottom}, owner, menuName);
}
