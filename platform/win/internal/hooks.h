// Places where the core of the window layer hands over to its painting,
// control and dialog pieces. Each hook is a plain function pointer, null
// until the piece that owns it sets it (from a static initialiser of its
// own source file); the core behaves sensibly without it.
#pragma once

#include <string>

#include "winmsg.h"
#include "wintypes.h"

namespace hubwin::internal {

struct Hooks {
    // DefWindowProc's answer to WM_PAINT; without it the update area is
    // simply validated so the loop does not ask again.
    LRESULT (*defPaint)(HWND hwnd);
    // DefWindowProc's answer to WM_ERASEBKGND (wParam the HDC).
    LRESULT (*defEraseBackground)(HWND hwnd, WPARAM hdc);
    // DefWindowProc for the messages the core does not know (WM_CTLCOLOR,
    // WM_NCPAINT, ...); answers true and sets *result when it handled one.
    bool (*defWindowProc)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The next window that needs WM_PAINT (matching the filter, 0 = any),
    // or 0. Without it WM_PAINT comes only from windows whose update area
    // the core keeps (updatePending).
    HWND (*nextWindowToPaint)(HWND filter);
    // A window changed place or size (rectangles in its parent's space).
    void (*windowMoved)(HWND hwnd, const RECT& before, const RECT& after, bool repaint);
    // A window was shown or hidden.
    void (*visibilityChanged)(HWND hwnd, bool visible);
    // The last message of a window before its record goes (after WM_NCDESTROY).
    void (*windowDestroyed)(HWND hwnd);
    // TranslateMessage for keyboard messages; answers whether it posted one.
    BOOL (*translateMessage)(const MSG* msg);
    // Draws a message box and runs its modal loop; answers the button.
    // Without it (and always under the test harness) boxes are recorded.
    int (*showMessageBox)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
    // Builders of objects from their compiled resources (bytes as the
    // resource compiler stores them; see resource_format.h).
    HMENU (*buildMenu)(const void* data, DWORD size);
    HICON (*buildIcon)(const void* data, DWORD size, bool cursor);
    HACCEL (*buildAccelerators)(const void* data, DWORD size);
    // The system icons and cursors (IDI_*, IDC_*), asked with instance 0.
    HICON (*systemIcon)(WORD id, bool cursor);
};

Hooks& hooks();

// The display's clipboard, when the presenter has one: `claim` makes the
// process the owner of the text, `fetch` asks the owner (false when there
// is none or it does not answer; the process's own text is used then).
struct ClipboardLink {
    void (*claim)(const std::string& text) = nullptr;
    bool (*fetch)(std::string* text) = nullptr;
};
ClipboardLink& clipboardLink();

}  // namespace hubwin::internal
