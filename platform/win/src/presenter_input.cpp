// Input as the presenter (or a test) hands it over: the key state, the
// window a click or a key reaches, double clicks, keyboard translation,
// and the default answers to non-client hits (caption, menu bar, system
// menu) and to the colour question of controls.
#include <array>
#include <cctype>

#include "internal/hooks.h"
#include "internal/loop.h"
#include "internal/menu_internal.h"
#include "internal/paint_internal.h"
#include "internal/window.h"
#include "windows.h"

namespace hubwin::internal {
namespace {

constexpr uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;

struct InputState {
    std::array<uint8_t, 256> keys{};  // bit 0x80 down, bit 1 toggled
    POINT cursor{};
    HCURSOR cursorShape = 0;
    HWND lastClickWindow = 0;
    uint32_t lastClickTime = 0;
    POINT lastClickPoint{};
    int cursorCount = 0;
    HWND moving = 0;    // a window dragged by its caption
    POINT grab{};       // where in it the caption was taken
};

InputState& input() {
    static InputState* s = new InputState;
    return *s;
}

void setKey(int vk, bool down) {
    uint8_t& k = input().keys[static_cast<size_t>(vk & 0xFF)];
    if (down) {
        if (!(k & 0x80)) k ^= 1;
        k |= 0x80;
    } else {
        k &= static_cast<uint8_t>(~0x80);
    }
}

bool isDown(int vk) { return (input().keys[static_cast<size_t>(vk & 0xFF)] & 0x80) != 0; }

WPARAM mouseKeys() {
    WPARAM k = 0;
    if (isDown(VK_LBUTTON)) k |= MK_LBUTTON;
    if (isDown(VK_RBUTTON)) k |= MK_RBUTTON;
    if (isDown(VK_SHIFT)) k |= MK_SHIFT;
    if (isDown(VK_CONTROL)) k |= MK_CONTROL;
    return k;
}

// The deepest visible window under a screen point whose hit test does not
// let the point through (statics and group boxes do).
HWND windowAt(POINT screen, LRESULT* hit) {
    *hit = HTNOWHERE;
    for (HWND top : topLevelWindows()) {
        Window* w = findWindow(top);
        if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE)) continue;
        RECT r = w->rect;
        if (!PtInRect(&r, screen)) continue;
        HWND found = top;
        for (;;) {
            Window* f = findWindow(found);
            POINT local = screen;
            ScreenToClient(found, &local);
            RECT client;
            GetClientRect(found, &client);
            if (!PtInRect(&client, local)) break;
            HWND next = 0;
            for (HWND c : f->children) {
                Window* cw = findWindow(c);
                if (!cw || !(cw->style & WS_VISIBLE) || !PtInRect(&cw->rect, local)) continue;
                LRESULT h = SendMessage(c, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
                if (h == HTTRANSPARENT) continue;
                next = c;
                break;
            }
            if (!next) break;
            found = next;
        }
        *hit = SendMessage(found, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        return found;
    }
    return 0;
}

// A window that input may reach: it and its ancestors are enabled.
bool reachable(HWND hwnd) {
    for (HWND h = hwnd; h; h = GetParent(h)) {
        if (!IsWindowEnabled(h)) return false;
        if (!(GetWindowLong(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return true;
}

LPARAM clientPoint(HWND hwnd, POINT screen) {
    ScreenToClient(hwnd, &screen);
    return MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
}

// A key's character on a US layout, for input that brings no text of its
// own (a test's key press); the presenter passes the X layout's.
char defaultChar(int vk, bool shift) {
    struct Punctuation {
        int vk;
        char plain, shifted;
    };
    static const Punctuation kPunctuation[] = {
        {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
        {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
        {VK_OEM_3, '`', '~'},      {VK_OEM_4, '[', '{'},    {VK_OEM_5, '\\', '|'},
        {VK_OEM_6, ']', '}'},      {VK_OEM_7, '\'', '"'},  {VK_MULTIPLY, '*', '*'},
        {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'}, {VK_DECIMAL, '.', '.'},
        {VK_DIVIDE, '/', '/'},
    };
    bool caps = (input().keys[VK_CAPITAL] & 1) != 0;
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>((shift != caps) ? vk : std::tolower(vk));
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char>('0' + (vk - VK_NUMPAD0));
    for (const Punctuation& p : kPunctuation)
        if (p.vk == vk) return shift ? p.shifted : p.plain;
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 27;
    default: return 0;
    }
}

// A key message carries the character its press typed above the 32 bits
// of key data a program reads (LPARAM is pointer-sized), so that presses
// read in one batch, before any is translated, each keep their own.
constexpr int kTypedShift = 32;
LPARAM withTyped(LPARAM lParam, char c) {
    if constexpr (sizeof(LPARAM) > 4)
        return static_cast<LPARAM>(static_cast<uint64_t>(static_cast<uint32_t>(lParam)) |
                                   (static_cast<uint64_t>(static_cast<unsigned char>(c)) << kTypedShift));
    return lParam;
}
char typedChar(LPARAM lParam) {
    if constexpr (sizeof(LPARAM) > 4)
        return static_cast<char>((static_cast<uint64_t>(lParam) >> kTypedShift) & 0xFF);
    return 0;
}

BOOL translate(const MSG* msg) {
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    char c = typedChar(msg->lParam);
    // A key message a program posted itself types the key's own character.
    if (!c && !(msg->lParam >> kTypedShift) && !isDown(VK_CONTROL))
        c = defaultChar(msg->wParam & 0xFF, isDown(VK_SHIFT));
    if (!c) return FALSE;
    PostMessage(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR,
                static_cast<unsigned char>(c), msg->lParam);
    return TRUE;
}

// Non-client hit test from the frame's geometry.
LRESULT hitTest(HWND hwnd, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    if (!w) return HTNOWHERE;
    POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    RECT wr;
    GetWindowRect(hwnd, &wr);
    if (!PtInRect(&wr, p)) return HTNOWHERE;
    POINT c = p;
    ScreenToClient(hwnd, &c);
    RECT client;
    GetClientRect(hwnd, &client);
    if (PtInRect(&client, c)) return HTCLIENT;
    RECT in = frameInsets(w->style, w->exStyle, w->menu != 0 && !(w->style & WS_CHILD));
    int x = p.x - wr.left, y = p.y - wr.top;
    int capTop = in.left, capBottom = capTop;
    if ((w->style & WS_CAPTION) == WS_CAPTION) capBottom = capTop + GetSystemMetrics(SM_CYCAPTION) - 1;
    if (y >= capTop && y < capBottom && x >= in.left && x < wr.right - wr.left - in.right) {
        int box = GetSystemMetrics(SM_CYCAPTION) - 2;
        if ((w->style & WS_SYSMENU) && x < in.left + box) return HTSYSMENU;
        int right = wr.right - wr.left - in.right;
        if ((w->style & WS_MAXIMIZEBOX) && x >= right - box) return HTZOOM;
        if (w->style & WS_MAXIMIZEBOX) right -= box;
        if ((w->style & WS_MINIMIZEBOX) && x >= right - box) return HTREDUCE;
        return HTCAPTION;
    }
    if (w->menu && !(w->style & WS_CHILD) && y >= capBottom && y < in.top) return HTMENU;
    return HTBORDER;
}

void nonClientDown(HWND hwnd, WPARAM hit, LPARAM lParam) {
    POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    switch (hit) {
    case HTMENU:
        trackMenuBarAt(hwnd, p);
        break;
    case HTSYSMENU:
        trackSystemMenu(hwnd);
        break;
    case HTCAPTION: {
        // Dragged by the caption until the button is released.
        RECT r;
        GetWindowRect(hwnd, &r);
        input().moving = hwnd;
        input().grab = {p.x - r.left, p.y - r.top};
        BringWindowToTop(hwnd);
        break;
    }
    case HTREDUCE:
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
        break;
    case HTZOOM:
        SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        break;
    default:
        break;
    }
}

bool defProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_NCHITTEST:
        *result = hitTest(hwnd, lParam);
        return true;
    case WM_NCLBUTTONDOWN:
        nonClientDown(hwnd, wParam, lParam);
        *result = 0;
        return true;
    case WM_NCPAINT:
        drawFrame(hwnd);
        *result = 0;
        return true;
    case WM_NCACTIVATE:
        invalidateFrame(hwnd);
        *result = TRUE;
        return true;
    case WM_ACTIVATE:
        // The caption shows whether the window is active.
        invalidateFrame(hwnd);
        return false;
    case WM_SETTEXT:
        *result = defWindowProcCore(hwnd, msg, wParam, lParam);
        if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) invalidateFrame(hwnd);
        return true;
    case WM_CTLCOLOR:
        SetTextColor(wParam, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(wParam, GetSysColor(COLOR_WINDOW));
        *result = COLOR_WINDOW + 1;
        return true;
    case WM_SETCURSOR:
        // The class cursor, unless a program holds one of its own.
        *result = FALSE;
        return true;
    case WM_SYSKEYDOWN: {
        // Alt+F4 closes the top-level window the key came in, not the
        // control that has the focus.
        HWND top = topLevelOf(hwnd);
        if (wParam == VK_F4 && !systemCommandGrayed(top, SC_CLOSE))
            PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (wParam == VK_F10) trackMenuBarByKey(top, 0);
        *result = 0;
        return true;
    }
    case WM_SYSCHAR:
        // Alt+Space opens the system menu; Alt and the letter a menu bar
        // item marks opens that item.
        if (wParam == ' ') {
            HWND top = topLevelOf(hwnd);
            if (GetWindowLong(top, GWL_STYLE) & WS_SYSMENU) trackSystemMenu(top);
        } else {
            trackMenuBarByKey(topLevelOf(hwnd), static_cast<char>(wParam));
        }
        *result = 0;
        return true;
    case WM_SYSCOMMAND:
        // Close when its item is grayed, and Minimize or Maximize on a
        // window without that box (a fixed-size one), do nothing.
        if (((wParam & 0xFFF0) == SC_CLOSE && systemCommandGrayed(hwnd, SC_CLOSE)) ||
            (!(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) && !systemCommandAllowed(hwnd, wParam))) {
            *result = 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}

}  // namespace
}  // namespace hubwin::internal

using namespace hubwin::internal;

namespace {
const bool kInputHooks = [] {
    hooks().translateMessage = translate;
    hooks().defWindowProc = defProc;
    return true;
}();
}  // namespace

SHORT GetKeyState(int vk) {
    uint8_t k = input().keys[static_cast<size_t>(vk & 0xFF)];
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) { return static_cast<SHORT>(isDown(vk) ? 0x8000 : 0); }

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = input().cursorShape;
    input().cursorShape = cursor;
    return old;
}
HCURSOR GetCursor() { return input().cursorShape; }
BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    *point = input().cursor;
    return TRUE;
}
int ShowCursor(BOOL show) { return show ? ++input().cursorCount : --input().cursorCount; }

namespace hubwin {

void mouseMove(POINT screen) {
    input().cursor = screen;
    if (HWND m = input().moving) {
        if (!IsWindow(m) || !isDown(VK_LBUTTON)) {
            input().moving = 0;
        } else {
            SetWindowPos(m, 0, screen.x - input().grab.x, screen.y - input().grab.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
    }
    HWND target = GetCapture();
    LRESULT hit = HTCLIENT;
    if (!target) target = windowAt(screen, &hit);
    if (!target || !reachable(target)) return;
    if (hit == HTCLIENT || GetCapture() == target)
        PostMessage(target, WM_MOUSEMOVE, mouseKeys(), clientPoint(target, screen));
    else
        PostMessage(target, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
}

void mouseButton(POINT screen, bool left, bool down) {
    InputState& s = input();
    s.cursor = screen;
    setKey(left ? VK_LBUTTON : VK_RBUTTON, down);
    if (left && !down && s.moving) {
        s.moving = 0;
        return;
    }
    HWND target = GetCapture();
    LRESULT hit = HTCLIENT;
    if (!target) target = windowAt(screen, &hit);
    if (!target) return;
    if (!reachable(target)) {
        // A click on a window disabled behind a modal dialog.
        if (down) MessageBeep(0);
        return;
    }
    if (down && GetCapture() != target) {
        // A click raises the window it falls in, active or not.
        HWND top = topLevelOf(target);
        if (GetActiveWindow() != top) SetActiveWindow(top);
        else BringWindowToTop(top);
    }
    if (hit != HTCLIENT && GetCapture() != target) {
        if (left && down)
            PostMessage(target, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
        return;
    }
    UINT msg = left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
    if (left && down) {
        Window* w = findWindow(target);
        uint32_t now = GetTickCount();
        bool dbl = w && w->cls && (w->cls->style & CS_DBLCLKS) && s.lastClickWindow == target &&
                   now - s.lastClickTime <= kDoubleClickMs &&
                   std::abs(screen.x - s.lastClickPoint.x) <= kDoubleClickSlop &&
                   std::abs(screen.y - s.lastClickPoint.y) <= kDoubleClickSlop;
        if (dbl) {
            msg = WM_LBUTTONDBLCLK;
            s.lastClickWindow = 0;
        } else {
            s.lastClickWindow = target;
            s.lastClickTime = now;
            s.lastClickPoint = screen;
        }
    }
    PostMessage(target, msg, mouseKeys(), clientPoint(target, screen));
}

void key(int vk, bool down, char text) {
    vk &= 0xFF;
    setKey(vk, down);
    // The character is the one the key gives with the modifiers held as
    // it goes down, even when the message is translated later.
    char c = 0;
    if (down) c = text || isDown(VK_CONTROL) ? text : defaultChar(vk, isDown(VK_SHIFT));
    HWND target = GetFocus();
    if (!target) target = GetActiveWindow();
    if (!target || !reachable(target)) return;
    bool alt = isDown(VK_MENU);
    bool sys = (alt && vk != VK_MENU) || vk == VK_F10;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lParam = 1 | (alt ? (1L << 29) : 0) | (down ? 0 : (3L << 30));
    PostMessage(target, msg, static_cast<WPARAM>(vk), withTyped(lParam, c));
}

}  // namespace hubwin
