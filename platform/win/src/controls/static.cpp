// The "static" class: text (left, centred, right, simple), frames and
// filled rectangles, and icons named by the control's text.
#include "src/controls/control_common.h"
#include "hubwin.h"
#include "winres.h"

namespace hubwin::controls {
namespace {

struct StaticState : internal::WindowExtension {
    HICON icon = 0;
    // True only for an icon loaded here by name; one handed in through STM_SETICON stays the
    // caller's to destroy.
    bool ownsIcon = false;
};

// The kind sits in the low four bits, with flags such as SS_NOPREFIX above them: 0x81 is kind 1,
// SS_CENTER, with that flag set.
int kindOf(DWORD style) { return static_cast<int>(style & 0x0F); }

COLORREF shade(int kind) {
    switch (kind) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME:
        return GetSysColor(COLOR_WINDOWFRAME);
    case SS_GRAYRECT:
    case SS_GRAYFRAME:
        return GetSysColor(COLOR_BACKGROUND);
    default:
        return GetSysColor(COLOR_WINDOW);
    }
}

// Reloads the icon that the window text names, for SS_ICON controls only. The old icon is
// destroyed if it was loaded here; an empty name or a failed load leaves no icon and nothing
// owned.
void loadIcon(HWND hwnd, StaticState& s) {
    if (kindOf(styleOf(hwnd)) != SS_ICON) return;
    if (s.icon && s.ownsIcon) DestroyIcon(s.icon);
    internal::Window* w = internal::findWindow(hwnd);
    std::string name = windowText(hwnd);
    s.icon = name.empty() || !w ? 0 : LoadIcon(w->instance, name.c_str());
    s.ownsIcon = s.icon != 0;
}

bool isText(int kind) {
    return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE ||
           kind == SS_LEFTNOWORDWRAP;
}

// Shared by paint and staticTextOverflow, so the text is measured with the same wrapping it is
// drawn with. Kinds without a case of their own wrap at words like SS_LEFT.
UINT textFormat(DWORD style) {
    UINT format = DT_EXPANDTABS;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    switch (kindOf(style)) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format |= DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: break;
    default: format |= DT_WORDBREAK; break;
    }
    return format;
}

void paint(HWND hwnd, StaticState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    DWORD style = styleOf(hwnd);
    int kind = kindOf(style);
    switch (kind) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        fillRect(dc, r, shade(kind));
        break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        frameRect(dc, r, shade(kind));
        break;
    case SS_ICON: {
        HBRUSH bg = controlColors(hwnd, dc, CTLCOLOR_STATIC);
        FillRect(dc, &r, bg);
        if (s.icon) DrawIcon(dc, 0, 0, s.icon);
        break;
    }
    default: {
        HBRUSH bg = controlColors(hwnd, dc, CTLCOLOR_STATIC);
        // A parent that answers the hollow brush wants its own background
        // under the text: drawn first, so the old text goes.
        if (bg == GetStockObject(NULL_BRUSH)) hubwin::paintParentBackground(hwnd, dc);
        else FillRect(dc, &r, bg);
        HGDIOBJ oldFont = selectControlFont(hwnd, dc);
        SetBkMode(dc, TRANSPARENT);
        // Set after controlColors, so a text colour chosen there cannot replace the grey of a
        // disabled control.
        if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        std::string text = windowText(hwnd);
        DrawText(dc, text.c_str(), -1, &r, textFormat(style));
        SelectObject(dc, oldFont);
        break;
    }
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

// Adds an entry when the text needs more room than the client area. Icon controls are passed over,
// as their text is a resource name and is not drawn.
void staticTextOverflow(HWND hwnd, std::vector<OverflowingText>& out) {
    DWORD style = styleOf(hwnd);
    std::string text = windowText(hwnd);
    if (!isText(kindOf(style)) || text.empty()) return;
    RECT r;
    GetClientRect(hwnd, &r);
    HDC dc = GetDC(hwnd);
    HGDIOBJ oldFont = selectControlFont(hwnd, dc);
    RECT need = r;
    // DT_CALCRECT measures without drawing. Wrapped text keeps the given width and grows
    // downwards: in a 100 by 16 area, text that takes two lines of 16 needs 100 by 32 and is
    // reported for its height.
    DrawText(dc, text.c_str(), -1, &need, textFormat(style) | DT_CALCRECT);
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
    int w = need.right - need.left, h = need.bottom - need.top;
    if (w > r.right - r.left || h > r.bottom - r.top)
        out.push_back({hwnd, "static", text, w, h, r.right - r.left, r.bottom - r.top});
}

LRESULT CALLBACK staticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    StaticState* s = stateOf<StaticState>(hwnd);
    if (!s) return 0;
    LRESULT common = 0;
    if (commonControlMessage(hwnd, msg, wParam, lParam, &common)) return common;
    switch (msg) {
    case WM_CREATE:
        loadIcon(hwnd, *s);
        return 0;
    case WM_DESTROY:
        if (s->icon && s->ownsIcon) DestroyIcon(s->icon);
        // Cleared so that a later STM_GETICON or paint cannot use the destroyed handle.
        s->icon = 0;
        return 0;
    case WM_PAINT:
        paint(hwnd, *s);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // Passes the mouse on to the window underneath, so a label does not swallow clicks.
        return HTTRANSPARENT;
    case WM_SETTEXT: {
        // The default handling comes first because it stores the text, which loadIcon then reads
        // back as the icon's name.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        loadIcon(hwnd, *s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case STM_SETICON: {
        HICON old = s->icon;
        bool owned = s->ownsIcon;
        if (owned && old) DestroyIcon(old);
        s->icon = wParam;
        s->ownsIcon = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        // An icon loaded here has just been destroyed, so 0 is returned instead of a dead handle;
        // a caller's own icon is handed back to it.
        return owned ? 0 : old;
    }
    case STM_GETICON:
        return s->icon;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace hubwin::controls
