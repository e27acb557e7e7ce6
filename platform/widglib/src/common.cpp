/*
 * Gives the painted controls their common ground: class registration, a table of colours and
 * fonts, shared message answers, press tracking and the drawing of a raised face. A window
 * procedure hands a message to paintedControlMessage, which lets commonMessage answer first, then
 * paints through the function it was given and leaves the rest to DefWindowProc. The colour
 * setters and WM_SETFONT write to the same table, keyed by window handle, and paint code reads it
 * back through lookOf and fontOf. Clickable controls also call pressMessage, with a Press that
 * they store themselves.
 */
#include "common.h"

#include "widglib.h"

namespace widglib {

namespace {

// Built on the first call and never deleted, so it works during static initialisation in whatever
// order and outlives static destruction.
std::map<HWND, Look>& looks() {
    static auto* l = new std::map<HWND, Look>;
    return *l;
}

// The SHORT casts matter under mouse capture, when the pointer can be left of or above the client
// area: 0xFFFB must read as -5, not 65531. PtInRect leaves out the right and bottom edges.
bool inside(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    return PtInRect(&r, p);
}

}  // namespace

bool registerWidgClass(const char* name, WNDPROC proc, int extraBytes, UINT style) {
    WNDCLASS probe;
    // A name that is already registered counts as success, and its first procedure stays in force.
    if (GetClassInfo(0, name, &probe)) return true;
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW | style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extraBytes;
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

// Creates a default entry for an unknown handle, so call it only for live windows. The reference
// stays valid while other entries come and go, until forgetLook erases this one.
Look& lookOf(HWND control) { return looks()[control]; }
void forgetLook(HWND control) { looks().erase(control); }

HFONT fontOf(HWND control) {
    auto it = looks().find(control);
    // Looks up with find, so asking for a font adds no entry.
    return it != looks().end() && it->second.font ? it->second.font : WIDGGETFONT();
}

bool commonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_SETFONT:
        lookOf(hwnd).font = static_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        *result = 0;
        return true;
    case WM_GETFONT:
        *result = fontOf(hwnd);
        return true;
    case WM_SETTEXT:
        *result = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return true;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        *result = 0;
        return true;
    case WM_NCDESTROY:
        // Window handles are reused, so an entry left behind would give its colours and font to a
        // later window.
        forgetLook(hwnd);
        *result = DefWindowProc(hwnd, msg, wParam, lParam);
        return true;
    default:
        return false;
    }
}

void notifyParent(HWND control) {
    HWND parent = GetParent(control);
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)),
                MAKELPARAM(control, 0));
}

bool pressMessage(HWND hwnd, UINT msg, LPARAM lParam, Press& press) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    // A class with CS_DBLCLKS gets the second press of a quick pair as a double click, so that
    // counts as a press too.
    case WM_LBUTTONDBLCLK:
        press.tracking = press.inside = true;
        // Capture keeps the moves and the release coming here after the pointer has left the
        // control.
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return true;
    case WM_MOUSEMOVE:
        if (!press.tracking) return false;
        if (inside(hwnd, lParam) != press.inside) {
            press.inside = !press.inside;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return true;
    case WM_LBUTTONUP: {
        if (!press.tracking) return false;
        bool clicked = inside(hwnd, lParam);
        // The state is cleared before the parent is told. The parent may destroy the control in
        // its handler, and the Press with it, so nothing may touch press after notifyParent.
        press.tracking = press.inside = false;
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, TRUE);
        if (clicked) notifyParent(hwnd);
        return true;
    }
    default:
        return false;
    }
}

void paintWhole(HWND hwnd, PaintFunction paint) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(hwnd, &client);
    paint(hwnd, dc, client);
    EndPaint(hwnd, &ps);
}

LRESULT paintedControlMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                              PaintFunction paint, void (*forget)(HWND)) {
    LRESULT result = 0;
    // Must come before commonMessage, which answers WM_NCDESTROY and so ends this call.
    if (msg == WM_NCDESTROY && forget) forget(hwnd);
    if (commonMessage(hwnd, msg, wParam, lParam, &result)) return result;
    switch (msg) {
    case WM_PAINT:
        paintWhole(hwnd, paint);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint covers the whole control
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void drawRaisedFace(HDC dc, const RECT& r, bool pressed) {
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &r, face);
    DeleteObject(face);
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    COLORREF topLeft = pressed ? dark : light, bottomRight = pressed ? light : dark;
    // Draws two nested one-pixel rings. LineTo leaves out its end pixel, hence the extra -1 at the
    // bottom left: for a face 20 wide and 10 high the first ring's bottom line runs from x 19
    // towards -1 and so still paints x 0.
    for (int i = 0; i < 2; ++i) {
        HPEN tl = CreatePen(PS_SOLID, 1, topLeft), br = CreatePen(PS_SOLID, 1, bottomRight);
        HGDIOBJ old = SelectObject(dc, tl);
        MoveTo(dc, r.left + i, r.bottom - 1 - i);
        LineTo(dc, r.left + i, r.top + i);
        LineTo(dc, r.right - 1 - i, r.top + i);
        SelectObject(dc, br);
        MoveTo(dc, r.right - 1 - i, r.top + i);
        LineTo(dc, r.right - 1 - i, r.bottom - 1 - i);
        LineTo(dc, r.left + i - 1, r.bottom - 1 - i);
        SelectObject(dc, old);
        DeleteObject(tl);
        DeleteObject(br);
    }
}

}  // namespace widglib

using namespace widglib;

namespace {

void setColour(HWND control, bool Look::*has, COLORREF Look::*colour, COLORREF value) {
    // Without this test, lookOf would add an entry for a dead handle.
    if (!IsWindow(control)) return;
    Look& l = lookOf(control);
    l.*has = true;
    l.*colour = value;
    InvalidateRect(control, nullptr, TRUE);
}

}  // namespace

void WIDGSETTEXTCOLOR(HWND control, COLORREF colour) {
    setColour(control, &Look::hasText, &Look::text, colour);
}

void WIDGSETBKCOLOR(HWND control, COLORREF colour) {
    setColour(control, &Look::hasBackground, &Look::background, colour);
}

void WIDGSETSHADOWCOLOR(HWND control, COLORREF colour) {
    setColour(control, &Look::hasShadow, &Look::shadow, colour);
}

HFONT WIDGGETFONT() {
    // Shared by every control and list box of the process; never deleted.
    static HFONT font = 0;
    if (!font)
        font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                          VARIABLE_PITCH | FF_SWISS, "Helv");
    return font;
}

HFONT WIDGCREATEFONT() {
    // Fixed pitch, so that tab-stopped columns line up.
    return CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                      FIXED_PITCH | FF_MODERN, "Courier");
}

DWORD WIDGMULDIV(DWORD a, DWORD b, DWORD c) {
    if (c == 0) return 0;
    // The 64-bit product keeps large values exact: 3000000000 * 2 / 4 gives 1500000000, where a
    // 32-bit product would wrap. The fraction is dropped.
    return static_cast<DWORD>(static_cast<uint64_t>(a) * b / c);
}

// Here the divisor is the second argument. Multiplying first keeps precision: 10, 4, 6 gives 60 /
// 4 = 15, while dividing first would give 12.
DWORD WIDGDIVMUL(DWORD a, DWORD b, DWORD c) {
    if (b == 0) return 0;
    return static_cast<DWORD>(static_cast<uint64_t>(a) * c / b);
}

LPCSTR WIDGLABELCLASS() { return "helvtext"; }
LPCSTR WIDGLABELCLASS2() { return "shadow"; }
