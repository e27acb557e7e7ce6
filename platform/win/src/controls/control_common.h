// What the standard controls share: their state kept with the window,
// notifications to the parent, the colours the parent chooses and the
// drawing of raised and sunken edges.
#pragma once

#include <string>
#include <vector>

#include "hubwin.h"

#include "internal/paint_internal.h"
#include "internal/window.h"
#include "windows.h"
#include "winctl.h"
#include "wininput.h"

namespace hubwin::controls {

// The state of a control of type T, made on first use and freed with the
// window.
template <typename T>
T* stateOf(HWND hwnd) {
    internal::Window* w = internal::findWindow(hwnd);
    if (!w) return nullptr;
    if (!w->extension) w->extension = std::make_unique<T>();
    return dynamic_cast<T*>(w->extension.get());
}

inline DWORD styleOf(HWND hwnd) {
    internal::Window* w = internal::findWindow(hwnd);
    return w ? w->style : 0;
}

// WM_COMMAND to the parent: the control's id, its handle and the code.
void notifyParent(HWND control, int code);

// Asks the parent for the control's colours (WM_CTLCOLOR) and sets them
// in the DC; answers the background brush.
HBRUSH controlColors(HWND control, HDC hdc, int type);

// Selects the control's font (WM_SETFONT's, else the system font).
HGDIOBJ selectControlFont(HWND control, HDC hdc);

// The control's WM_SETFONT: keeps the font and repaints when asked.
void setControlFont(HWND control, WPARAM font, LPARAM redraw);

// What every standard control answers alike: WM_SETFONT keeps the font,
// WM_ENABLE repaints, WM_ERASEBKGND is left to WM_PAINT (which fills the
// whole control). True when the message was one of them.
bool commonControlMessage(HWND control, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

void fillRect(HDC hdc, const RECT& r, COLORREF color);
void frameRect(HDC hdc, const RECT& r, COLORREF color);
// A raised (or, pressed, sunken) edge of the given depth inside r.
void bevel(HDC hdc, const RECT& r, bool pressed, int depth);
// A scroll-bar arrow box with a triangle pointing up, down, left or right.
enum class Arrow { Up, Down, Left, Right };
void arrowBox(HDC hdc, const RECT& r, Arrow arrow, bool enabled, bool pressed);

// Text of a window as the core keeps it.
std::string windowText(HWND hwnd);
void setWindowText(HWND hwnd, const std::string& text);

// The metrics of the control's font.
TEXTMETRIC fontMetrics(HWND hwnd);

// The width in pixels of n dialog-unit quarters of the control's font
// (tab stops and dialog templates measure in them).
int dialogUnitsToPixelsX(HWND hwnd, int units);

// Forgets the scroll bars kept for a window that is gone.
void forgetWindowBars(HWND hwnd);

// Registers the classes of the standard controls (once).
void registerStandardClasses();

LRESULT CALLBACK buttonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK staticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK editProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK listBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK scrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comboListProc(HWND, UINT, WPARAM, LPARAM);

// The texts of one static, button or list box that it cannot show whole
// (see hubwin::overflowingTexts), each measured as the control draws it.
void staticTextOverflow(HWND control, std::vector<OverflowingText>& out);
void buttonTextOverflow(HWND control, std::vector<OverflowingText>& out);
void listTextOverflow(HWND control, std::vector<OverflowingText>& out);

}  // namespace hubwin::controls
