// Window classes and windows: the records, their handles, creation and
// destruction order, showing, placing, texts, relations and window words.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "internal/hooks.h"
#include "internal/loop.h"
#include "internal/window.h"
#include "windows.h"

namespace hubwin::internal {

namespace {

// RegisterClass refuses counts above this or below zero, for class bytes and window bytes alike,
// so the byte vectors later sized from them stay small.
constexpr int kMaxExtraBytes = 1024;
// The metrics below feed both frameInsets and GetSystemMetrics. A program that works out a window
// size from the system metrics therefore counts with the same pixels as the client area does; keep
// both reading from here.
constexpr int kCaptionHeight = 20;
constexpr int kMenuHeight = 18;
constexpr int kFrameWidth = 4;
constexpr int kScrollWidth = 17;

// One instance serves the whole process. Capture, focus and active are held as handles rather than
// pointers, so a window that has gone shows up as a failed findWindow instead of a dangling
// address.
struct WindowState {
    HandleTable<Window> windows{HandleFamily::Window};
    // Registration order. Windows hold their class by shared pointer as well, and the class counts
    // its windows so that UnregisterClass can refuse while some remain.
    std::vector<std::shared_ptr<WindowClass>> classes;
    // Atoms are handed out upwards from 0xC000; RegisterClass returns here when the 16-bit counter
    // wraps to 0, because 0 is its failure answer.
    ATOM nextAtom = 0xC000;
    std::vector<HWND> topLevel;  // z-order, top first
    HWND desktop = 0;
    HWND capture = 0;
    HWND focus = 0;
    HWND active = 0;
    int screenWidth = 800;
    int screenHeight = 600;
    // Source of the marks SetWindowPtr writes into a window's extra bytes in place of a real
    // pointer.
    uint32_t nextToken = 0x4E500001;
    // Counts default-placed top-level windows, so that each new one is shifted from the last.
    int cascade = 0;
};

// Never destroyed: libraries may still call in while the process exits.
WindowState& state() {
    static WindowState* s = new WindowState;
    return *s;
}

// Names compare without regard to case, and a null b matches nothing.
bool sameName(const std::string& a, LPCSTR b) { return b && strcasecmp(a.c_str(), b) == 0; }

// An atom or resource ordinal travels as a pointer with nothing above its low 16 bits, such as
// 0xC001. Null passes this test too, so callers check for null before asking.
bool isIntAtom(LPCSTR name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

bool isChildStyle(DWORD style) { return (style & WS_CHILD) != 0; }

// Returns the live list, not a copy, chosen by the window's present WS_CHILD bit and parent. Code
// that changes either must unlink the window first, or it would be sought in the wrong list. Don't
// hold the reference across a SendMessage, since a handler may destroy the parent that owns the
// list.
std::vector<HWND>& siblingsOf(Window& w) {
    if (isChildStyle(w.style)) {
        if (Window* p = findWindow(w.parent)) return p->children;
    }
    return state().topLevel;
}

// Removing a handle that isn't in the list does nothing, so this may run on a window already taken
// out.
void unlink(Window& w) {
    std::vector<HWND>& list = siblingsOf(w);
    list.erase(std::remove(list.begin(), list.end(), w.hwnd), list.end());
}

// Climbs parents while the window is a child and stops at the last record found. A top-level
// window answers itself, and an unknown handle gives 0.
HWND topLevelOf(HWND hwnd) {
    Window* w = findWindow(hwnd);
    while (w && isChildStyle(w->style)) {
        Window* p = findWindow(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->hwnd : 0;
}

// Follows parents only, not owners: a pop-up isn't a descendant of the window that owns it. A zero
// hwnd finds no record and gives false, so the focus or capture can be passed without checking
// that one is set.
bool isSelfOrDescendant(HWND ancestor, HWND hwnd) {
    for (Window* w = findWindow(hwnd); w; w = isChildStyle(w->style) ? findWindow(w->parent) : nullptr) {
        if (w->hwnd == ancestor) return true;
    }
    return false;
}

// A child's rect is relative to its parent's client area, so the origins add up along the chain.
// With a frameless child at 10,10 in a parent whose client area starts at 104,123 on the screen,
// the child's client origin is 114,133.
POINT clientOriginOnScreen(const Window& w) {
    // The menu handle counts only for windows without WS_CHILD; children carry an id instead of a
    // menu bar.
    RECT insets = frameInsets(w.style, w.exStyle, w.menu != 0 && !isChildStyle(w.style));
    POINT p{w.rect.left + insets.left, w.rect.top + insets.top};
    if (isChildStyle(w.style)) {
        if (Window* parent = findWindow(w.parent)) {
            POINT o = clientOriginOnScreen(*parent);
            p.x += o.x;
            p.y += o.y;
        }
    }
    return p;
}

SIZE clientSize(const Window& w) {
    RECT c = clientRectInParent(w);
    return SIZE{std::max(0, c.right - c.left), std::max(0, c.bottom - c.top)};
}

// Extra bytes are little-endian whatever the host: 0x34 0x12 reads as 0x1234. The caller must have
// checked the range, as the vector is indexed directly.
WORD readWord(const std::vector<uint8_t>& b, int at) {
    return static_cast<WORD>(b[at] | (b[at + 1] << 8));
}
void writeWord(std::vector<uint8_t>& b, int at, WORD v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
LONG readLong(const std::vector<uint8_t>& b, int at) {
    // Each byte is widened to DWORD before the shift, because a top byte of 0x80 or more shifted
    // by 24 would not fit a signed int.
    return static_cast<LONG>(static_cast<DWORD>(b[at]) | (static_cast<DWORD>(b[at + 1]) << 8) |
                             (static_cast<DWORD>(b[at + 2]) << 16) |
                             (static_cast<DWORD>(b[at + 3]) << 24));
}
void writeLong(std::vector<uint8_t>& b, int at, LONG v) {
    DWORD u = static_cast<DWORD>(v);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}
// True when all width bytes starting at index lie inside the window's extra bytes. With 4 extra
// bytes a long fits at 0 but not at 2, since 2 + 4 exceeds 4. The sign test comes first so that a
// negative index never reaches the unsigned cast.
bool inExtra(const Window& w, int index, int width) {
    return index >= 0 && static_cast<size_t>(index) + width <= w.extra.size();
}

// Gives a new window its first WM_SIZE and WM_MOVE. The record is looked up again between the two
// because the WM_SIZE handler may destroy the window.
void sendSizeAndMove(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    SIZE s = clientSize(*w);
    WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                  : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                             : SIZE_RESTORED;
    // Set before sending, so that code running inside the WM_SIZE handler already sees it.
    w->sizeSent = true;
    SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(s.cx, s.cy));
    w = findWindow(hwnd);
    if (!w) return;
    RECT c = clientRectInParent(*w);
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
}

// A window hidden or disabled with the focus in it loses the focus: the
// control that had it hears WM_KILLFOCUS, and draws no focus mark after.
void dropFocusWithin(HWND hwnd) {
    HWND had = state().focus;
    if (!had || !isSelfOrDescendant(hwnd, had)) return;
    // Cleared before the message goes out, so a handler that calls GetFocus no longer finds the
    // old control.
    state().focus = 0;
    if (findWindow(had)) SendMessage(had, WM_KILLFOCUS, 0, 0);
}

// Shows or hides a window with WM_SHOWWINDOW first, as the window system
// does; answers false when the window went away meanwhile.
bool setVisible(HWND hwnd, bool visible, LPARAM status) {
    Window* w = findWindow(hwnd);
    if (!w) return false;
    bool was = (w->style & WS_VISIBLE) != 0;
    // No change means no message and no hook call, but it still answers true because the window
    // exists.
    if (was == visible) return true;
    // The style bit still has its old value while the handler runs. Every message here may destroy
    // the window, which is why the record is fetched again after each one.
    SendMessage(hwnd, WM_SHOWWINDOW, visible ? TRUE : FALSE, status);
    w = findWindow(hwnd);
    if (!w) return false;
    if (visible) {
        w->style |= WS_VISIBLE;
    } else {
        w->style &= ~WS_VISIBLE;
        dropFocusWithin(hwnd);
        w = findWindow(hwnd);
        if (!w) return false;
    }
    // The hook runs once the bit has changed. The handle is checked once more afterwards, so the
    // answer also covers a window that went away during the hook.
    if (hooks().visibilityChanged) hooks().visibilityChanged(hwnd, visible);
    return findWindow(hwnd) != nullptr;
}

// Central step for a changed rectangle, given in the parent's client coordinates for a child and
// in screen coordinates otherwise. An unchanged one returns early without a hook call or message.
// Going from 0,0,100,80 to 10,0,110,80 keeps the size, so only WM_MOVE follows.
void placeWindow(HWND hwnd, RECT r, bool repaint) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    RECT before = w->rect;
    if (memcmp(&before, &r, sizeof r) == 0) return;
    w->rect = r;
    bool moved = before.left != r.left || before.top != r.top;
    bool sized = (before.right - before.left) != (r.right - r.left) ||
                 (before.bottom - before.top) != (r.bottom - r.top);
    // The hook gets both rectangles after the record has taken the new one, and before the window
    // hears of the change.
    if (hooks().windowMoved) hooks().windowMoved(hwnd, before, r, repaint);
    if (sized) {
        SIZE s = clientSize(*w);
        WPARAM kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(s.cx, s.cy));
    }
    // The lookup is repeated because the WM_SIZE handler may have destroyed the window.
    if (moved && (w = findWindow(hwnd))) {
        RECT c = clientRectInParent(*w);
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
    }
}

// True when `owner` owns the top-level window, directly or through others.
bool ownedBy(HWND hwnd, HWND owner) {
    // Climbs the owner chain, so a dialog owned by a dialog of the main window counts as owned by
    // the main window too.
    for (Window* w = findWindow(hwnd); w && w->owner; w = findWindow(w->owner))
        if (w->owner == owner) return true;
    return false;
}

// A top-level window to the top of the z-order, with the windows it owns
// still above it in their order.
void raiseTopLevel(HWND hwnd) {
    std::vector<HWND>& list = state().topLevel;
    // A stable split: both halves keep their former order. In a list A, B, C, D where C owns A,
    // raising C gives A, C, B, D.
    std::vector<HWND> group, rest;
    for (HWND h : list) (h == hwnd || ownedBy(h, hwnd) ? group : rest).push_back(h);
    // A handle that isn't in the top-level list, such as a child's, leaves the order untouched.
    if (std::find(group.begin(), group.end(), hwnd) == group.end()) return;
    group.insert(group.end(), rest.begin(), rest.end());
    list = std::move(group);
}

// The window that takes activation when the active one goes away: its
// owner (given apart for a window whose record is already gone), else
// the top one shown.
void activateAnother(HWND leaving, HWND owner = 0) {
    Window* w = findWindow(leaving);
    // While the record exists its own owner wins over the argument.
    if (w) owner = w->owner;
    HWND next = 0;
    if (owner && IsWindowVisible(owner) && IsWindowEnabled(owner)) next = owner;
    if (!next) {
        for (HWND h : state().topLevel) {
            // The leaving window is skipped by name because it may still be in the list when it is
            // only being hidden or minimized.
            if (h != leaving && IsWindowVisible(h) && IsWindowEnabled(h)) {
                next = h;
                break;
            }
        }
    }
    // Cleared first so that SetActiveWindow sends no WM_ACTIVATE to the window that is leaving. If
    // no candidate was found, no window stays active.
    state().active = 0;
    if (next) SetActiveWindow(next);
}

// Sends WM_DESTROY from the parent downwards while all the records still exist; freeTree removes
// them afterwards. The caller has already marked the root as destroying.
void sendDestroyTree(HWND hwnd) {
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    Window* w = findWindow(hwnd);
    if (!w) return;
    // Copied because handlers may create, destroy or move children while the loop runs. Each
    // handle is then looked up afresh, and children already being destroyed are passed over.
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
        Window* cw = findWindow(c);
        if (!cw || cw->destroying) continue;
        // The mark makes DestroyWindow return FALSE if a handler calls it on this child, so the
        // child isn't taken down a second time.
        cw->destroying = true;
        cw->style &= ~WS_VISIBLE;
        sendDestroyTree(c);
    }
}

// Removes records from the leaves upwards, so a parent still exists while its children hear
// WM_NCDESTROY. The child list is copied because each freed child unlinks itself from the real
// one.
void freeTree(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND c : children) freeTree(c);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    // Timers and queued messages go after WM_NCDESTROY, so whatever that handler set or posted is
    // swept away as well.
    killWindowTimers(hwnd);
    purgeMessages(hwnd);
    if (hooks().windowDestroyed) hooks().windowDestroyed(hwnd);
    WindowState& s = state();
    if (s.capture == hwnd) s.capture = 0;
    if (s.focus == hwnd) s.focus = 0;
    if (s.active == hwnd) s.active = 0;
    // The message and the hook may have removed the record meanwhile; without this second lookup
    // the class count could drop twice for one window.
    w = findWindow(hwnd);
    if (!w) return;
    unlink(*w);
    // The returned pointer keeps the record alive long enough to lower the class count, which is
    // what later lets UnregisterClass succeed.
    std::shared_ptr<Window> record = s.windows.remove(hwnd);
    if (record && record->cls) --record->cls->windows;
}

// Made on first request and kept from then on. The desktop has no class and isn't in the top-level
// list, so code walking that list doesn't meet it; functions that must not act on it compare
// handles instead.
HWND desktopWindow() {
    WindowState& s = state();
    if (s.desktop) return s.desktop;
    auto w = std::make_shared<Window>();
    w->proc = DefWindowProc;
    w->style = WS_VISIBLE;
    w->rect = RECT{0, 0, s.screenWidth, s.screenHeight};
    w->created = true;
    s.desktop = s.windows.add(w);
    w->hwnd = s.desktop;
    return s.desktop;
}

}  // namespace

// The pointer is borrowed: fetch it again after anything that can run a window procedure. Where a
// record must outlive its removal, shareWindow holds it.
Window* findWindow(HWND hwnd) { return hwnd ? state().windows.get(hwnd) : nullptr; }
std::shared_ptr<Window> shareWindow(HWND hwnd) {
    return hwnd ? state().windows.share(hwnd) : nullptr;
}

// A copy without the desktop, so callers may destroy windows while walking it.
std::vector<HWND> allWindows() {
    std::vector<HWND> out = state().windows.handles();
    out.erase(std::remove(out.begin(), out.end(), state().desktop), out.end());
    return out;
}
std::vector<HWND> topLevelWindows() { return state().topLevel; }

// The name may be a string or an atom. Classes private to the instance are tried first and global
// ones second, the latter for whichever instance asks.
std::shared_ptr<WindowClass> findClass(LPCSTR name, HINSTANCE instance) {
    if (!name) return nullptr;
    auto matches = [&](const std::shared_ptr<WindowClass>& c) {
        return isIntAtom(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                               : sameName(c->name, name);
    };
    for (auto& c : state().classes)
        if (!(c->style & CS_GLOBALCLASS) && c->instance == instance && matches(c)) return c;
    for (auto& c : state().classes)
        if ((c->style & CS_GLOBALCLASS) && matches(c)) return c;
    return nullptr;
}

std::vector<std::string> classNamesOf(HINSTANCE instance) {
    std::vector<std::string> out;
    for (auto& c : state().classes)
        if (c->instance == instance) out.push_back(c->name);
    return out;
}

// Thickness of the frame on each side of the client area. A thick frame with caption and menu
// gives 4 on three sides and 4 + 19 + 18 = 41 at the top.
RECT frameInsets(DWORD style, DWORD exStyle, bool hasMenu) {
    int edge = 0;
    if (style & WS_THICKFRAME)
        edge = kFrameWidth;
    else if ((exStyle & WS_EX_DLGMODALFRAME) || ((style & WS_CAPTION) == WS_DLGFRAME))
        edge = kFrameWidth;
    else if (style & WS_BORDER)
        edge = 1;
    RECT r{edge, edge, edge, edge};
    // The caption height already includes one border pixel, hence the minus 1: a plain captioned
    // window gets 1 + 19 = 20 at the top.
    if ((style & WS_CAPTION) == WS_CAPTION) r.top += kCaptionHeight - 1;
    if (hasMenu) r.top += kMenuHeight;
    return r;
}

// The client area in the same coordinates as the window's own rect.
RECT clientRectInParent(const Window& w) {
    RECT in = frameInsets(w.style, w.exStyle, w.menu != 0 && !isChildStyle(w.style));
    RECT c{w.rect.left + in.left, w.rect.top + in.top, w.rect.right - in.right,
           w.rect.bottom - in.bottom};
    // A window smaller than its frame gets an empty client area, not an inverted one.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

// Changes no existing window. The desktop record copies the size when it is first made, so set it
// before that.
void setScreenSize(int width, int height) {
    state().screenWidth = width;
    state().screenHeight = height;
}

// Capture wins over position, so a dragging window keeps receiving the mouse outside its bounds.
// With a disabled target the answer is 0 and client is left unwritten.
HWND mouseTarget(POINT screen, POINT* client) {
    HWND target = GetCapture();
    if (!target) target = WindowFromPoint(screen);
    if (!target || !IsWindowEnabled(target)) return 0;
    if (client) {
        *client = screen;
        ScreenToClient(target, client);
    }
    return target;
}

void destroyAllWindows() {
    WindowState& s = state();
    // Handlers may open new windows while others are being destroyed, so the sweep repeats, but at
    // most four times so that a window which keeps reopening can't hold it forever.
    for (int pass = 0; pass < 4 && !s.topLevel.empty(); ++pass) {
        // DestroyWindow edits the list, hence the copy. A handle that went with its owner earlier
        // in the pass just gets FALSE.
        std::vector<HWND> tops = s.topLevel;
        for (HWND h : tops) DestroyWindow(h);
    }
    // Whatever survived the passes is removed without messages. The desktop and the registered
    // classes stay.
    for (HWND h : s.windows.handles()) {
        if (h == s.desktop) continue;
        if (Window* w = findWindow(h)) {
            unlink(*w);
            auto record = s.windows.remove(h);
            if (record && record->cls) --record->cls->windows;
        }
    }
    s.topLevel.clear();
    s.capture = s.focus = s.active = 0;
    s.cascade = 0;
    killAllTimers();
    clearQueue();
}

}  // namespace hubwin::internal

using namespace hubwin::internal;

// ---- Classes -------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || isIntAtom(wc->lpszClassName) || !*wc->lpszClassName)
        return 0;
    if (!wc->lpfnWndProc) return 0;
    if (wc->cbWndExtra < 0 || wc->cbWndExtra > kMaxExtraBytes) return 0;
    if (wc->cbClsExtra < 0 || wc->cbClsExtra > kMaxExtraBytes) return 0;
    bool global = (wc->style & CS_GLOBALCLASS) != 0;
    for (auto& c : state().classes) {
        if (!sameName(c->name, wc->lpszClassName)) continue;
        bool otherGlobal = (c->style & CS_GLOBALCLASS) != 0;
        // A global class shares its name with no other. Private classes clash only within one
        // instance, so two instances may each register "Main", but neither may once a global
        // "Main" exists.
        if (global || otherGlobal || c->instance == wc->hInstance) return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->cbClsExtra = wc->cbClsExtra;
    c->cbWndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // A menu may be named by ordinal or by string. Only one of the two fields is filled, and
    // CreateWindowEx and GetClassInfo tell the cases apart by that.
    if (wc->lpszMenuName) {
        if (isIntAtom(wc->lpszMenuName))
            c->menuOrdinal = static_cast<WORD>(reinterpret_cast<uintptr_t>(wc->lpszMenuName));
        else
            c->menuName = wc->lpszMenuName;
    }
    c->classExtra.assign(wc->cbClsExtra, 0);
    c->atom = state().nextAtom++;
    if (state().nextAtom == 0) state().nextAtom = 0xC000;
    state().classes.push_back(c);
    return c->atom;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) {
    auto& list = state().classes;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!sameName((*it)->name, className) || (*it)->instance != instance) continue;
        // Live windows still count on the class, so it can't go before the last of them is freed.
        if ((*it)->windows > 0) return FALSE;
        list.erase(it);
        return TRUE;
    }
    return FALSE;
}

// The two names handed back point into the class record, so they are good only while the class
// exists; a caller that needs them longer must copy them.
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS wc) {
    auto c = findClass(className, instance);
    if (!c || !wc) return FALSE;
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->cbClsExtra;
    wc->cbWndExtra = c->cbWndExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    // An ordinal goes back in the pointer form RegisterClass accepts, so the filled structure can
    // be used to register a derived class.
    wc->lpszMenuName = c->menuOrdinal ? reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(c->menuOrdinal))
                       : c->menuName.empty() ? nullptr
                                             : c->menuName.c_str();
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
    Window* w = findWindow(hwnd);
    if (!w || !w->cls || !buffer || size <= 0) return 0;
    // One byte is kept for the terminator: "Button" with a size of 4 gives "But" and returns 3.
    int n = std::min<int>(static_cast<int>(w->cls->name.size()), size - 1);
    memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return n;
}

// The named negative indexes read class fields; from 0 upwards the index is a byte offset into the
// class's extra bytes, shared by all windows of the class.
WORD GetClassWord(HWND hwnd, int index) {
    Window* w = findWindow(hwnd);
    if (!w || !w->cls) return 0;
    WindowClass& c = *w->cls;
    switch (index) {
    case GCW_HBRBACKGROUND: return c.background;
    case GCW_HCURSOR: return c.cursor;
    case GCW_HICON: return c.icon;
    case GCW_HMODULE: return c.instance;
    case GCW_CBWNDEXTRA: return static_cast<WORD>(c.cbWndExtra);
    case GCW_CBCLSEXTRA: return static_cast<WORD>(c.cbClsExtra);
    case GCW_STYLE: return static_cast<WORD>(c.style);
    default: break;
    }
    // Also catches negative indexes the switch doesn't know, before the cast to unsigned.
    if (index < 0 || static_cast<size_t>(index) + 2 > c.classExtra.size()) return 0;
    return readWord(c.classExtra, index);
}

// Returns the former value. The module and the two extra-byte counts can be read but not set: they
// fall through to the range check, which turns negative indexes away with 0.
WORD SetClassWord(HWND hwnd, int index, WORD value) {
    Window* w = findWindow(hwnd);
    if (!w || !w->cls) return 0;
    WindowClass& c = *w->cls;
    WORD old = GetClassWord(hwnd, index);
    switch (index) {
    case GCW_HBRBACKGROUND: c.background = value; return old;
    case GCW_HCURSOR: c.cursor = value; return old;
    case GCW_HICON: c.icon = value; return old;
    case GCW_STYLE: c.style = value; return old;
    default: break;
    }
    if (index < 0 || static_cast<size_t>(index) + 2 > c.classExtra.size()) return 0;
    writeWord(c.classExtra, index, value);
    return old;
}

LONG GetClassLong(HWND hwnd, int index) {
    Window* w = findWindow(hwnd);
    if (!w || !w->cls) return 0;
    // Class fields are words, so a negative index goes through the word version.
    if (index < 0) return GetClassWord(hwnd, index);
    if (static_cast<size_t>(index) + 4 > w->cls->classExtra.size()) return 0;
    return readLong(w->cls->classExtra, index);
}

LONG SetClassLong(HWND hwnd, int index, LONG value) {
    Window* w = findWindow(hwnd);
    if (!w || !w->cls) return 0;
    if (index < 0) return SetClassWord(hwnd, index, static_cast<WORD>(value));
    if (static_cast<size_t>(index) + 4 > w->cls->classExtra.size()) return 0;
    LONG old = readLong(w->cls->classExtra, index);
    writeLong(w->cls->classExtra, index, value);
    return old;
}

// ---- Creation and destruction ------------------------------------------

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent,
                          menuOrId, instance, param);
}

// Registers the record first and then lets the window procedure accept or refuse it. The order is
// WM_NCCREATE, WM_CREATE, the first WM_SIZE and WM_MOVE, and then showing. Since a handler may
// destroy the window at any step, the handle is checked after each, and 0 is returned once it is
// gone.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menuOrId,
                    HINSTANCE instance, void* param) {
    WindowState& s = state();
    std::shared_ptr<WindowClass> cls = findClass(className, instance);
    if (!cls) return 0;
    // The desktop as parent means no parent, so such a window is an ordinary top-level one.
    if (parent == s.desktop) parent = 0;
    // A window going away takes no new children or pop-ups: they would
    // miss the WM_DESTROY its destruction sends.
    if (parent && (!findWindow(parent) || findWindow(topLevelOf(parent))->destroying ||
                   findWindow(parent)->destroying))
        return 0;
    bool child = isChildStyle(style);
    if (child && !parent) return 0;

    auto w = std::make_shared<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    w->exStyle = exStyle;
    w->instance = instance;
    w->text = windowName ? windowName : "";
    w->extra.assign(cls->cbWndExtra, 0);
    // Visibility is held back so that ShowWindow at the end sees a real change from hidden to
    // shown and sends WM_SHOWWINDOW.
    DWORD created = style & ~WS_VISIBLE;
    if (child) {
        w->parent = parent;
        // The same argument is a control id for a child and a menu handle for a top-level window.
        w->id = menuOrId;
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    } else {
        // An owner is always a top-level window; an overlapped window
        // always gets a caption (the low word of the style is left alone:
        // callers keep their own data there).
        w->owner = parent ? topLevelOf(parent) : 0;
        w->menu = menuOrId;
        // A class menu is the menu bar of every window that names none.
        if (!w->menu && cls->menuOrdinal)
            w->menu = LoadMenu(cls->instance, MAKEINTRESOURCE(cls->menuOrdinal));
        else if (!w->menu && !cls->menuName.empty())
            w->menu = LoadMenu(cls->instance, cls->menuName.c_str());
        // Added to the window's own style only; the CREATESTRUCT below carries the style as the
        // caller gave it.
        if (!(style & WS_POPUP)) created |= WS_CAPTION | WS_CLIPSIBLINGS;
        if (x == CW_USEDEFAULT) {
            // Steps 20, 40 and so on up to 200, then back to 20. A default x also replaces
            // whatever y was passed.
            x = y = 20 * (1 + s.cascade++ % 10);
        }
        if (width == CW_USEDEFAULT) {
            // Two thirds of the screen: 800 by 600 gives 533 by 400. A default width replaces the
            // height too.
            width = s.screenWidth * 2 / 3;
            height = s.screenHeight * 2 / 3;
        }
    }
    w->style = created;
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};

    // From here on the window can be found by handle, which the messages below depend on. The
    // class count rises only after the handle exists, so a failed add needs no undoing.
    HWND hwnd = s.windows.add(w);
    if (!hwnd) return 0;
    w->hwnd = hwnd;
    ++cls->windows;
    if (child) {
        // A new child joins at the bottom of its siblings, so a dialog's controls stay in creation
        // order; a new top-level window goes on top.
        findWindow(parent)->children.push_back(hwnd);
    } else {
        s.topLevel.insert(s.topLevel.begin(), hwnd);
    }

    // Position and size are filled in after the defaults are settled, so handlers see real numbers
    // and not CW_USEDEFAULT. The structure lives on this stack frame and is valid only during the
    // two messages.
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cy = height;
    cs.cx = width;
    cs.y = y;
    cs.x = x;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    // A refusal here frees the window directly: it hears WM_NCDESTROY but no WM_DESTROY, as it
    // never reached WM_CREATE.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (findWindow(hwnd)) {
            findWindow(hwnd)->destroying = true;
            freeTree(hwnd);
        }
        return 0;
    }
    if (!findWindow(hwnd)) return 0;
    // Only -1 refuses. By now the window counts as made, so the full DestroyWindow runs,
    // WM_DESTROY included.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    Window* live = findWindow(hwnd);
    // A WM_CREATE handler may have begun destroying its own window; a record still present but
    // marked must not be returned as a working one.
    if (!live || live->destroying) return 0;
    live->created = true;
    if (!live->sizeSent) sendSizeAndMove(hwnd);
    if (!findWindow(hwnd)) return 0;
    // Children are shown without activation; a top-level window goes through SW_SHOW and becomes
    // active.
    if (style & WS_VISIBLE) ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
    return findWindow(hwnd) ? hwnd : 0;
}

// Takes the window down in a fixed order: owned pop-ups, capture and focus, WM_DESTROY, the
// records, then activation of another window. FALSE for an unknown handle, the desktop, or a
// window already on its way out.
BOOL DestroyWindow(HWND hwnd) {
    WindowState& s = state();
    // The shared pointer keeps the record readable here even after its handle has been removed.
    std::shared_ptr<Window> w = shareWindow(hwnd);
    if (!w || w->destroying || hwnd == s.desktop) return FALSE;
    // Set before anything can call back, so a nested DestroyWindow from a handler returns at once,
    // and CreateWindowEx refuses new children and pop-ups for it.
    w->destroying = true;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    w->style &= ~WS_VISIBLE;
    if (wasVisible && hooks().visibilityChanged) hooks().visibilityChanged(hwnd, false);

    // Owned pop-ups go first, each completely.
    if (!isChildStyle(w->style)) {
        // Each pop-up removes itself from the real list, so the loop walks a copy and looks each
        // handle up again.
        std::vector<HWND> tops = s.topLevel;
        for (HWND h : tops) {
            Window* t = findWindow(h);
            if (t && t->owner == hwnd) DestroyWindow(h);
        }
    }
    if (isSelfOrDescendant(hwnd, s.capture)) s.capture = 0;
    if (isSelfOrDescendant(hwnd, s.focus)) s.focus = 0;
    // Noted now because freeTree clears the active handle and the record with its owner field;
    // activateAnother needs both facts afterwards.
    bool wasActive = s.active == hwnd;
    HWND owner = w->owner;

    // WM_DESTROY reaches the window first, then its children while the
    // window itself still exists; the records go afterwards, children first.
    sendDestroyTree(hwnd);
    freeTree(hwnd);
    if (wasActive) activateAnother(hwnd, owner);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return findWindow(hwnd) != nullptr; }

BOOL IsChild(HWND parent, HWND hwnd) {
    // Stricter than isSelfOrDescendant: a window isn't its own child.
    return parent && hwnd != parent && isSelfOrDescendant(parent, hwnd);
}

// Visible only if the window and each parent above it have the bit, so a control in a hidden
// dialog answers FALSE though its own bit is set.
BOOL IsWindowVisible(HWND hwnd) {
    for (Window* w = findWindow(hwnd); w; w = isChildStyle(w->style) ? findWindow(w->parent) : nullptr) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
    }
    return findWindow(hwnd) != nullptr;
}

// Looks at the window's own bit only, unlike IsWindowVisible, which climbs the parents.
BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

// ---- Showing -------------------------------------------------------------

void ShowOwnedPopups(HWND owner, BOOL show) {
    Window* o = findWindow(owner);
    if (!o) return;
    if (!show) {
        std::vector<HWND> tops = state().topLevel;
        for (HWND h : tops) {
            Window* t = findWindow(h);
            if (!t || t->owner != owner || !(t->style & WS_VISIBLE)) continue;
            // Handlers run in here, hence the owner is looked up again before its list is touched.
            if (!setVisible(h, false, SW_PARENTCLOSING)) continue;
            if ((o = findWindow(owner))) o->hiddenWithOwner.push_back(h);
        }
        return;
    }
    std::vector<HWND> hidden = o->hiddenWithOwner;
    // The list is copied and emptied first, so handlers that hide pop-ups again start a new one
    // without disturbing this loop. Pop-ups that have died or changed owner since are skipped.
    o->hiddenWithOwner.clear();
    for (HWND h : hidden) {
        Window* t = findWindow(h);
        if (t && t->owner == owner) setVisible(h, true, SW_PARENTOPENING);
    }
}

// Returns whether the window's own visible bit was set before the call, not whether the call
// worked. Commands that should activate only note it; the activation happens at the end, if the
// window still exists and is enabled.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
    std::shared_ptr<Window> w = shareWindow(hwnd);
    if (!w || hwnd == state().desktop) return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool child = isChildStyle(w->style);
    bool activate = false;
    switch (cmdShow) {
    case SW_HIDE:
        setVisible(hwnd, false, 0);
        if (state().active == hwnd) activateAnother(hwnd);
        return wasVisible;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: {
        if (w->style & WS_MINIMIZE) break;
        // A maximized window already saved its normal place, and overwriting it with the
        // full-screen rect would lose that. The rect itself doesn't change on minimizing.
        if (!(w->style & WS_MAXIMIZE)) w->restoreRect = w->rect;
        w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        // Owned pop-ups are hidden before the window shows as an icon; restoring or maximizing
        // brings them back.
        if (!child) ShowOwnedPopups(hwnd, FALSE);
        if (!setVisible(hwnd, true, 0)) return wasVisible;
        // Drawn again, so the presenter shows it iconified.
        if (!child) InvalidateRect(hwnd, nullptr, TRUE);
        SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        // A minimized window gives up activation after hearing WM_SIZE.
        if (!child && state().active == hwnd) activateAnother(hwnd);
        return wasVisible;
    }
    case SW_SHOWMAXIMIZED: {
        // Saved only from the normal state, for the same reason as when minimizing.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->restoreRect = w->rect;
        bool wasMinimized = (w->style & WS_MINIMIZE) != 0;
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        RECT full{0, 0, state().screenWidth, state().screenHeight};
        if (child) {
            RECT pc{};
            // A maximized child fills its parent's client area, already in the coordinates a
            // child's rect uses.
            GetClientRect(w->parent, &pc);
            full = pc;
        }
        if (!setVisible(hwnd, true, 0)) return wasVisible;
        placeWindow(hwnd, full, true);
        if (wasMinimized && !child) ShowOwnedPopups(hwnd, TRUE);
        activate = !child;
        break;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL: {
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            bool wasMinimized = (w->style & WS_MINIMIZE) != 0;
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            if (!setVisible(hwnd, true, 0)) return wasVisible;
            // From maximized this changes the rect. From minimized the rect may already match, and
            // then placeWindow sends nothing.
            placeWindow(hwnd, w->restoreRect, true);
            if (!findWindow(hwnd)) return wasVisible;
            if (!child) InvalidateRect(hwnd, nullptr, TRUE);
            SIZE s = clientSize(*w);
            // Sent whether or not the rect changed, since a window coming back from an icon must
            // hear SIZE_RESTORED even at its old size.
            SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(s.cx, s.cy));
            if (wasMinimized && !child) ShowOwnedPopups(hwnd, TRUE);
        } else if (!setVisible(hwnd, true, 0)) {
            return wasVisible;
        }
        activate = !child;
        break;
    }
    case SW_SHOW:
        if (!setVisible(hwnd, true, 0)) return wasVisible;
        activate = !child;
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        setVisible(hwnd, true, 0);
        break;
    default:
        return wasVisible;
    }
    if (activate && findWindow(hwnd) && IsWindowEnabled(hwnd)) SetActiveWindow(hwnd);
    return wasVisible;
}

// Returns whether the window was disabled before. If it already is as asked, no message is sent.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (static_cast<bool>(enable) == !wasDisabled) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // The style bit is set first, then focus and capture are let go, and WM_ENABLE comes last,
        // so its handler sees the finished state.
        dropFocusWithin(hwnd);
        if (state().capture == hwnd) state().capture = 0;
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// ---- Places --------------------------------------------------------------

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    if (!findWindow(hwnd)) return FALSE;
    // Negative sizes become 0, which keeps right and bottom from falling before left and top.
    placeWindow(hwnd, RECT{x, y, x + std::max(0, width), y + std::max(0, height)}, repaint != 0);
    return TRUE;
}

// Settles the z-order first, then the rectangle, then visibility. With SWP_NOMOVE and SWP_NOSIZE
// together the rect stays equal, and placeWindow returns without a message.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        int width = r.right - r.left, height = r.bottom - r.top;
        r = RECT{x, y, x + width, y + height};
    }
    if (!(flags & SWP_NOSIZE)) {
        // Measured from r.left, which is the new position if the window moves and the old one if
        // it doesn't.
        r.right = r.left + std::max(0, cx);
        r.bottom = r.top + std::max(0, cy);
    }
    if (!(flags & SWP_NOZORDER) && !isChildStyle(w->style) && insertAfter == HWND_TOP) {
        // Raising a top-level window takes its owned windows along; the other cases move this
        // single handle.
        raiseTopLevel(hwnd);
    } else if (!(flags & SWP_NOZORDER)) {
        std::vector<HWND>& list = siblingsOf(*w);
        // Removed before the search, so the position found is right for the list without it. An
        // insertAfter that isn't a sibling puts the window in front.
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        if (insertAfter == HWND_BOTTOM) {
            list.push_back(hwnd);
        } else {
            auto at = std::find(list.begin(), list.end(), insertAfter);
            if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST ||
                insertAfter == HWND_NOTOPMOST || at == list.end())
                list.insert(list.begin(), hwnd);
            else
                list.insert(at + 1, hwnd);
        }
    }
    placeWindow(hwnd, r, !(flags & SWP_NOREDRAW));
    w = findWindow(hwnd);
    if (!w) return TRUE;
    if (flags & SWP_SHOWWINDOW) {
        // Sets the bit and tells the hook directly; unlike ShowWindow it sends no WM_SHOWWINDOW
        // and activates nothing.
        w->style |= WS_VISIBLE;
        if (hooks().visibilityChanged) hooks().visibilityChanged(hwnd, true);
    } else if (flags & SWP_HIDEWINDOW) {
        w->style &= ~WS_VISIBLE;
        if (hooks().visibilityChanged) hooks().visibilityChanged(hwnd, false);
    }
    return TRUE;
}

void BringWindowToTop(HWND hwnd) { SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Answers in screen coordinates, so a child's rect is shifted by its parent's client origin. An
// unknown window leaves an all-zero rect.
void GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    *rect = RECT{};
    Window* w = findWindow(hwnd);
    if (!w) return;
    *rect = w->rect;
    if (isChildStyle(w->style)) {
        if (Window* p = findWindow(w->parent)) {
            POINT o = clientOriginOnScreen(*p);
            rect->left += o.x;
            rect->right += o.x;
            rect->top += o.y;
            rect->bottom += o.y;
        }
    }
}

void GetClientRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    *rect = RECT{};
    Window* w = findWindow(hwnd);
    if (!w) return;
    SIZE s = clientSize(*w);
    *rect = RECT{0, 0, s.cx, s.cy};
}

void ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* w = findWindow(hwnd);
    if (!w || !point) return;
    POINT o = clientOriginOnScreen(*w);
    point->x += o.x;
    point->y += o.y;
}

void ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = findWindow(hwnd);
    if (!w || !point) return;
    POINT o = clientOriginOnScreen(*w);
    point->x -= o.x;
    point->y -= o.y;
}

// Adds the source origin and subtracts the target's. A handle with no window counts as the screen
// at 0,0, so a zero from or to converts from or to screen coordinates.
void MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    if (!points) return;
    POINT a{0, 0}, b{0, 0};
    if (Window* f = findWindow(from)) a = clientOriginOnScreen(*f);
    if (Window* t = findWindow(to)) b = clientOriginOnScreen(*t);
    for (UINT i = 0; i < count; ++i) {
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
}

namespace {
// Right and bottom edges are outside, so neighbours that touch never both claim a point.
bool containsPoint(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
}  // namespace

// The point is in the parent's client coordinates and only direct children are tested, front
// first. Disabled children count; hidden ones don't.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    Window* p = findWindow(parent);
    if (!p) return 0;
    for (HWND c : p->children) {
        Window* cw = findWindow(c);
        if (cw && (cw->style & WS_VISIBLE) && containsPoint(cw->rect, point)) return c;
    }
    RECT client{};
    GetClientRect(parent, &client);
    return containsPoint(client, point) ? parent : 0;
}

// Takes the topmost visible window under a screen point, then descends into its children until
// none contains the point. Disabled windows are returned as well; mouseTarget does its own check.
HWND WindowFromPoint(POINT point) {
    for (HWND h : state().topLevel) {
        Window* w = findWindow(h);
        if (!w || !(w->style & WS_VISIBLE) || !containsPoint(w->rect, point)) continue;
        HWND found = h;
        for (;;) {
            Window* f = findWindow(found);
            POINT local = point;
            // Recomputed from the screen point at each level, because child rects are relative to
            // the client area of the window just entered.
            POINT o = clientOriginOnScreen(*f);
            local.x -= o.x;
            local.y -= o.y;
            HWND next = 0;
            for (HWND c : f->children) {
                Window* cw = findWindow(c);
                if (cw && (cw->style & WS_VISIBLE) && containsPoint(cw->rect, local)) {
                    next = c;
                    break;
                }
            }
            if (!next) break;
            found = next;
        }
        return found;
    }
    return 0;
}

// ---- Texts ---------------------------------------------------------------

void SetWindowText(HWND hwnd, LPCSTR text) {
    // Goes through the window procedure rather than writing the record, so a control can react to
    // its new text. Null is sent as an empty string.
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Terminated first, so the caller holds an empty string even when the window doesn't exist.
    buffer[0] = 0;
    if (!findWindow(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::min(size, 0xFFFF)),
                                        reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    if (!findWindow(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- Relations -------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    // For a top-level window this is its owner, or 0 without one.
    return isChildStyle(w->style) ? w->parent : w->owner;
}

// Returns the former parent, or the desktop for a window that was top-level, so 0 means failure.
HWND SetParent(HWND child, HWND newParent) {
    Window* w = findWindow(child);
    if (!w || child == state().desktop) return 0;
    if (newParent == state().desktop) newParent = 0;
    // A window can't move under itself or its own descendant: the parent chain would become a ring
    // and the loops that climb it would never end.
    if (newParent && (!findWindow(newParent) || isSelfOrDescendant(child, newParent))) return 0;
    HWND old = isChildStyle(w->style) ? w->parent : 0;
    // Must come before the style and parent change, because siblingsOf picks the list from exactly
    // those fields.
    unlink(*w);
    if (newParent) {
        w->style = (w->style | WS_CHILD) & ~WS_POPUP;
        w->parent = newParent;
        w->owner = 0;
        // Goes in front of its new siblings, unlike a child made by CreateWindowEx, which goes
        // behind them.
        findWindow(newParent)->children.insert(findWindow(newParent)->children.begin(), child);
    } else {
        w->style &= ~WS_CHILD;
        w->parent = 0;
        state().topLevel.insert(state().topLevel.begin(), child);
    }
    return old ? old : desktopWindow();
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    if (relation == GW_OWNER) return isChildStyle(w->style) ? 0 : w->owner;
    if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    if (hwnd == state().desktop) return 0;
    // Next and previous follow the z-order of the window's own list, next being the one behind;
    // the ends give 0.
    std::vector<HWND>& list = siblingsOf(*w);
    auto at = std::find(list.begin(), list.end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST: return list.empty() ? 0 : list.front();
    case GW_HWNDLAST: return list.empty() ? 0 : list.back();
    case GW_HWNDNEXT: return (at == list.end() || at + 1 == list.end()) ? 0 : *(at + 1);
    case GW_HWNDPREV: return (at == list.end() || at == list.begin()) ? 0 : *(at - 1);
    default: return 0;
    }
}

HWND GetTopWindow(HWND hwnd) {
    // The desktop's record lists no children, so the top-level list stands in for them.
    if (!hwnd || hwnd == state().desktop) return state().topLevel.empty() ? 0 : state().topLevel.front();
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT relation) { return GetWindow(hwnd, relation); }

HWND GetDesktopWindow() { return desktopWindow(); }

// Searches top-level windows from the top down; a null class or title matches anything. Both
// compare without regard to case.
HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    for (HWND h : state().topLevel) {
        Window* w = findWindow(h);
        if (!w || !w->cls) continue;
        if (className) {
            bool classMatches = isIntAtom(className)
                                    ? w->cls->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))
                                    : sameName(w->cls->name, className);
            if (!classMatches) continue;
        }
        if (windowName && !sameName(w->text, windowName)) continue;
        return h;
    }
    return 0;
}

HWND GetDlgItem(HWND parent, int id) {
    Window* p = findWindow(parent);
    if (!p) return 0;
    for (HWND c : p->children) {
        Window* cw = findWindow(c);
        // Ids are compared as 16-bit words, so -1 finds the control whose id is 0xFFFF. If several
        // share an id, the first in sibling order wins.
        if (cw && cw->id == static_cast<WORD>(id)) return c;
    }
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return (w && isChildStyle(w->style)) ? w->id : 0;
}

LRESULT SendDlgItemMessage(HWND parent, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(parent, id);
    return item ? SendMessage(item, msg, wParam, lParam) : 0;
}

void SetDlgItemText(HWND parent, int id, LPCSTR text) {
    if (HWND item = GetDlgItem(parent, id)) SetWindowText(item, text);
}

int GetDlgItemText(HWND parent, int id, LPSTR buffer, int size) {
    HWND item = GetDlgItem(parent, id);
    if (!item) {
        // Keeps the promise of GetWindowText that a usable buffer comes back terminated.
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return GetWindowText(item, buffer, size);
}

// ---- Window words ----------------------------------------------------------

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    // The fields below 0 read the same as longs; a word gets the low half
    // (GWL_STYLE as a word is the style's low word).
    if (index < 0) return LOWORD(GetWindowLong(hwnd, index));
    return inExtra(*w, index, 2) ? readWord(w->extra, index) : 0;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    // Read before the change; the names below 0 set fields and the rest needs two whole extra
    // bytes.
    WORD old = GetWindowWord(hwnd, index);
    switch (index) {
    case GWW_ID: w->id = value; return old;
    case GWW_HINSTANCE: w->instance = value; return old;
    // Replaces only the low half. WS_CHILD and the other window style bits sit in the high half,
    // so the window stays in its list.
    case GWL_STYLE: w->style = (w->style & 0xFFFF0000u) | value; return old;
    default: break;
    }
    if (!inExtra(*w, index, 2)) return 0;
    writeWord(w->extra, index, value);
    return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWW_ID: return w->id;
    case GWW_HINSTANCE: return w->instance;
    // The parent for a child and the owner for a top-level window, as GetParent decides.
    case GWW_HWNDPARENT: return GetParent(hwnd);
    default: break;
    }
    return inExtra(*w, index, 4) ? readLong(w->extra, index) : 0;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    LONG old = GetWindowLong(hwnd, index);
    switch (index) {
    case GWL_STYLE: w->style = static_cast<DWORD>(value); return old;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    case GWW_ID: w->id = static_cast<WORD>(value); return old;
    default: break;
    }
    // Indexes below 0 that have no case above, such as the instance, end here with 0 and change
    // nothing.
    if (!inExtra(*w, index, 4)) return 0;
    writeLong(w->extra, index, value);
    return old;
}

// Pointers may be wider than the four bytes a program reserves, so the extra bytes hold only a
// 32-bit token and the pointer itself stays in ptrSlots under the same offset.
void* GetWindowPtr(HWND hwnd, int offset) {
    Window* w = findWindow(hwnd);
    if (!w || !inExtra(*w, offset, 4)) return nullptr;
    auto it = w->ptrSlots.find(offset);
    if (it == w->ptrSlots.end()) return nullptr;
    // The long may have been overwritten since; then the pointer is gone.
    if (static_cast<uint32_t>(readLong(w->extra, offset)) != it->second.token) return nullptr;
    return it->second.pointer;
}

void* SetWindowPtr(HWND hwnd, int offset, void* pointer) {
    Window* w = findWindow(hwnd);
    if (!w || !inExtra(*w, offset, 4)) return nullptr;
    void* old = GetWindowPtr(hwnd, offset);
    // Storing null frees the slot and zeroes the long, so a program reading it with GetWindowLong
    // sees 0.
    if (!pointer) {
        w->ptrSlots.erase(offset);
        writeLong(w->extra, offset, 0);
        return old;
    }
    uint32_t token = state().nextToken++;
    // Zero marks an empty slot, so the counter skips it when it wraps. A fresh token for each
    // store means an older value written back into the long no longer matches.
    if (token == 0) token = state().nextToken++;
    w->ptrSlots[offset] = Window::PtrSlot{token, pointer};
    writeLong(w->extra, offset, static_cast<LONG>(token));
    return old;
}

WNDPROC GetWindowProc(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? w->proc : nullptr;
}

// Returns the former procedure so a caller that replaces it can pass messages on. Null is refused,
// and the class keeps its own procedure for later windows.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
    Window* w = findWindow(hwnd);
    if (!w || !proc) return nullptr;
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

// ---- Capture, focus, activation ------------------------------------------

HWND SetCapture(HWND hwnd) {
    HWND old = state().capture;
    // An unknown handle leaves the present capture in place; ReleaseCapture is the way to end it.
    if (findWindow(hwnd)) state().capture = hwnd;
    return old;
}

void ReleaseCapture() { state().capture = 0; }

HWND GetCapture() {
    // A stale handle is dropped on reading, so callers never get a window that is gone.
    if (!findWindow(state().capture)) state().capture = 0;
    return state().capture;
}

// Activates the top-level window around the target first, then moves the focus and tells both
// sides. A zero handle just takes the focus away. Returns the former holder, or 0.
HWND SetFocus(HWND hwnd) {
    WindowState& s = state();
    HWND old = findWindow(s.focus) ? s.focus : 0;
    if (hwnd && !findWindow(hwnd)) return 0;
    if (hwnd == old) return old;
    if (hwnd) {
        HWND top = topLevelOf(hwnd);
        if (top && top != s.active) SetActiveWindow(top);
        // Activation runs handlers, which may have destroyed the target.
        if (!findWindow(hwnd)) return old;
    }
    // Changed before either message, so GetFocus inside the handlers gives the new holder.
    s.focus = hwnd;
    if (old && findWindow(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere; then this window must not be
    // told that it has it.
    if (hwnd && findWindow(hwnd) && s.focus == hwnd) SendMessage(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetFocus() {
    if (!findWindow(state().focus)) state().focus = 0;
    return state().focus;
}

HWND SetActiveWindow(HWND hwnd) {
    WindowState& s = state();
    HWND old = findWindow(s.active) ? s.active : 0;
    // A child stands for the top-level window around it, so only top-level windows become active.
    hwnd = topLevelOf(hwnd);
    if (!hwnd || hwnd == old) return old;
    // The active window comes to the top, with what it owns above it.
    raiseTopLevel(hwnd);
    s.active = hwnd;
    if (old) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, IsIconic(old)));
    // Sent only if the window still exists and the deactivated one didn't activate another in its
    // handler.
    if (findWindow(hwnd) && s.active == hwnd)
        SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(old, IsIconic(hwnd)));
    return old;
}

HWND GetActiveWindow() {
    if (!findWindow(state().active)) state().active = 0;
    return state().active;
}

int GetSystemMetrics(int index) {
    const WindowState& s = state();
    switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: return s.screenWidth;
    case SM_CYSCREEN: return s.screenHeight;
    // What a maximized window has left under its caption: 600 - 20 = 580.
    case SM_CYFULLSCREEN: return s.screenHeight - kCaptionHeight;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
    case SM_CYVTHUMB: case SM_CXHTHUMB: return kScrollWidth;
    case SM_CYCAPTION: return kCaptionHeight;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: case SM_CXFRAME: case SM_CYFRAME: return kFrameWidth;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return kMenuHeight;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXMIN: case SM_CXMINTRACK: return 100;
    // Room for the caption and a thick frame above and below: 20 + 2 * 4 = 28.
    case SM_CYMIN: case SM_CYMINTRACK: return kCaptionHeight + 2 * kFrameWidth;
    case SM_CXSIZE: case SM_CYSIZE: return kCaptionHeight - 2;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}
