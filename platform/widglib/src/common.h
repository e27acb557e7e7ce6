// What the controls share: class registration at load, each control's
// colours, the shared font, and the press-and-release of clickable
// controls.
#pragma once

#include <map>

#include "wingdi.h"
#include "windows.h"

namespace widglib {

// Registers a global class; used from static initialisers, so the classes
// exist as soon as the library is loaded.
bool registerWidgClass(const char* name, WNDPROC proc, int extraBytes = 0, UINT style = 0);

struct Look {
    bool hasText = false;
    COLORREF text = 0;
    bool hasBackground = false;
    COLORREF background = 0;
    bool hasShadow = false;
    COLORREF shadow = 0;
    HFONT font = 0;  // from WM_SETFONT; 0 for the shared font
};

// The look of a control (created on first use, dropped with the window).
Look& lookOf(HWND control);
void forgetLook(HWND control);
HFONT fontOf(HWND control);

// Answers the messages every control handles alike (WM_SETFONT,
// WM_GETFONT, WM_SETTEXT's repaint, WM_ENABLE, WM_NCDESTROY); true when
// it did, with *result set.
bool commonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The press of a clickable control: true while pressed and inside.
struct Press {
    bool tracking = false;
    bool inside = false;
};
// Handles the button messages; answers true when it did. A release inside
// tells the parent.
bool pressMessage(HWND hwnd, UINT msg, LPARAM lParam, Press& press);
void notifyParent(HWND control);

// The procedure of a control that paints itself whole and keeps its state
// in a table of its own: paint gets the client rectangle, forget (if any)
// drops the state when the window goes.
using PaintFunction = void (*)(HWND hwnd, HDC dc, const RECT& client);
LRESULT paintedControlMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                              PaintFunction paint, void (*forget)(HWND));
void paintWhole(HWND hwnd, PaintFunction paint);

// A raised (or, pressed, sunken) face over the whole client area.
void drawRaisedFace(HDC dc, const RECT& r, bool pressed);

}  // namespace widglib
