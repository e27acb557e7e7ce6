// Shared pieces of the standard controls and their registration.
#include "src/controls/control_common.h"

#include "internal/gdi_internal.h"

#include <algorithm>

namespace hubwin::controls {

// Holds what the control classes share: notifying the parent, asking it for colours, choosing
// fonts, drawing frames and arrows, reading window text and registering the classes. Registration
// runs during static initialisation, through the constant at the end. A control's procedure hands
// a message to commonControlMessage first and handles it itself only on false. The drawing helpers
// create their brushes and pens for one call and delete them before returning.
void notifyParent(HWND control, int code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    // The identifier travels in wParam, the control's handle in the low word of lParam and the
    // code in the high word, so the handle has to fit in 16 bits.
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)),
                MAKELPARAM(control, static_cast<WORD>(code)));
}

HBRUSH controlColors(HWND control, HDC hdc, int type) {
    // The defaults go in before WM_CTLCOLOR is sent, so that the parent's handler can replace them
    // in the same device context.
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    HWND parent = GetParent(control);
    HBRUSH brush = 0;
    if (parent)
        brush = static_cast<HBRUSH>(
            SendMessage(parent, WM_CTLCOLOR, hdc, MAKELPARAM(control, static_cast<WORD>(type))));
    // Zero means the parent made no choice. A system colour index plus one serves as a brush
    // handle for FillRect.
    if (!brush) brush = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    return brush;
}

// Returns the previous font, which the caller selects again before giving the device context back.
HGDIOBJ selectControlFont(HWND control, HDC hdc) {
    return SelectObject(hdc, internal::windowFont(control));
}

void setControlFont(HWND control, WPARAM font, LPARAM redraw) {
    if (internal::Window* w = internal::findWindow(control)) w->font = font;
    if (redraw) InvalidateRect(control, nullptr, TRUE);
}

// True means the message is finished and *result is the answer; on false, *result is left
// untouched.
bool commonControlMessage(HWND control, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_SETFONT:
        setControlFont(control, wParam, lParam);
        *result = 0;
        return true;
    case WM_ENABLE:
        // Controls draw themselves differently when disabled, so a change needs a full repaint.
        InvalidateRect(control, nullptr, TRUE);
        *result = 0;
        return true;
    case WM_ERASEBKGND:
        *result = 1;
        return true;
    default:
        return false;
    }
}

void fillRect(HDC hdc, const RECT& r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FillRect(hdc, &r, b);
    DeleteObject(b);
}

void frameRect(HDC hdc, const RECT& r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FrameRect(hdc, &r, b);
    DeleteObject(b);
}

void bevel(HDC hdc, const RECT& r, bool pressed, int depth) {
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    if (pressed) {
        // Pressed: only the shadow, along the top and the left.
        for (int i = 0; i < depth; ++i) {
            fillRect(hdc, {r.left + i, r.top + i, r.right - i, r.top + i + 1}, dark);
            fillRect(hdc, {r.left + i, r.top + i, r.left + i + 1, r.bottom - i}, dark);
        }
        return;
    }
    for (int i = 0; i < depth; ++i) {
        // The light strips stop one pixel short, which gives the top right and bottom left corners
        // to the shadow. Each further pass moves one pixel inward.
        fillRect(hdc, {r.left + i, r.top + i, r.right - i - 1, r.top + i + 1}, light);
        fillRect(hdc, {r.left + i, r.top + i, r.left + i + 1, r.bottom - i - 1}, light);
        fillRect(hdc, {r.left + i, r.bottom - i - 1, r.right - i, r.bottom - i}, dark);
        fillRect(hdc, {r.right - i - 1, r.top + i, r.right - i, r.bottom - i}, dark);
    }
}

void arrowBox(HDC hdc, const RECT& r, Arrow arrow, bool enabled, bool pressed) {
    fillRect(hdc, r, GetSysColor(COLOR_BTNFACE));
    frameRect(hdc, r, GetSysColor(COLOR_WINDOWFRAME));
    RECT in = r;
    InflateRect(&in, -1, -1);
    bevel(hdc, in, pressed, pressed ? 1 : 2);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    if (pressed) ++cx, ++cy;
    // A quarter of the shorter side, but at least 2. A box of 16 by 20 gives 4, and its Down arrow
    // has the corners (4,8), (12,8) and (8,13).
    int s = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    POINT tri[3];
    switch (arrow) {
    case Arrow::Up: tri[0] = {cx - s, cy + s / 2}; tri[1] = {cx + s, cy + s / 2}; tri[2] = {cx, cy - s / 2 - 1}; break;
    case Arrow::Down: tri[0] = {cx - s, cy - s / 2}; tri[1] = {cx + s, cy - s / 2}; tri[2] = {cx, cy + s / 2 + 1}; break;
    case Arrow::Left: tri[0] = {cx + s / 2, cy - s}; tri[1] = {cx + s / 2, cy + s}; tri[2] = {cx - s / 2 - 1, cy}; break;
    case Arrow::Right: tri[0] = {cx - s / 2, cy - s}; tri[1] = {cx - s / 2, cy + s}; tri[2] = {cx + s / 2 + 1, cy}; break;
    }
    HBRUSH b = CreateSolidBrush(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    HPEN p = CreatePen(PS_SOLID, 1, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    HGDIOBJ ob = SelectObject(hdc, b), op = SelectObject(hdc, p);
    Polygon(hdc, tri, 3);
    // The old objects go back first, since a selected brush or pen must not be deleted.
    SelectObject(hdc, ob);
    SelectObject(hdc, op);
    DeleteObject(b);
    DeleteObject(p);
}

std::string windowText(HWND hwnd) {
    internal::Window* w = internal::findWindow(hwnd);
    return w ? w->text : std::string();
}

// Writes the record directly: no WM_SETTEXT is sent and nothing is repainted, so the caller
// invalidates the window itself.
void setWindowText(HWND hwnd, const std::string& text) {
    if (internal::Window* w = internal::findWindow(hwnd)) w->text = text;
}

TEXTMETRIC fontMetrics(HWND hwnd) {
    // The screen's device context is enough for measuring, so this also works outside WM_PAINT.
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, internal::windowFont(hwnd));
    // Starts as zeros, so a failed query yields a height of 0; callers that divide by the height
    // raise it to at least 1.
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    return tm;
}

// Windows' list box measures its tab stops in quarters of the font's
// dialog base width, which for a stand-in face is the Windows face's.
int dialogUnitsToPixelsX(HWND hwnd, int units) {
    // Multiplying first keeps the fraction: 10 units at a base width of 7 give 70 / 4 = 17, while
    // 7 / 4 first would give 10.
    return units * internal::fontBaseWidth(internal::windowFont(hwnd)) / 4;
}

void registerStandardClasses() {
    static bool done = false;
    // Further calls do nothing, so it may be called again after the static initialisation.
    if (done) return;
    done = true;
    struct Entry {
        const char* name;
        WNDPROC proc;
        UINT style;
    };
    // CS_DBLCLKS makes the second press of a quick pair arrive as WM_LBUTTONDBLCLK, which is why
    // the button and combo box procedures treat it like WM_LBUTTONDOWN.
    static const Entry kClasses[] = {
        {"button", buttonProc, CS_DBLCLKS},
        {"static", staticProc, 0},
        {"edit", editProc, CS_DBLCLKS},
        {"listbox", listBoxProc, CS_DBLCLKS},
        {"scrollbar", scrollBarProc, CS_DBLCLKS},
        {"combobox", comboBoxProc, CS_DBLCLKS},
        {"ComboLBox", comboListProc, CS_DBLCLKS | CS_SAVEBITS},
    };
    for (const Entry& e : kClasses) {
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS | CS_PARENTDC | e.style;
        wc.lpfnWndProc = e.proc;
        wc.lpszClassName = e.name;
        wc.hCursor = 0;
        RegisterClass(&wc);
    }
}

namespace {
// The standard classes exist from the start, as in the window system.
const bool kRegistered = (registerStandardClasses(), true);
}  // namespace

}  // namespace hubwin::controls
