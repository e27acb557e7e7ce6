// Menus and accelerator tables: their handle space, items and states, the
// menu bar drawn in a window's frame, pop-up menus tracked in their own
// modal loop (or recorded and answered by script), the system menu, and
// menus and accelerators built from compiled resources.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "internal/handle_table.h"
#include "internal/hooks.h"
#include "internal/menu_internal.h"
#include "internal/paint_internal.h"
#include "internal/window.h"
#include "windows.h"
#include "winmenu.h"

namespace hubwin::internal {
namespace {

// Padding on both sides of a bar label: a label 30 wide gets an item 46 wide.
constexpr int kItemPadX = 8;
// Side padding of pop-up rows, and also the gap between the labels and the shortcut column.
constexpr int kPopupPadX = 16;
constexpr int kSeparatorHeight = 8;

// Flags of compiled menu templates and accelerator tables (see the
// resource format) that the API's own flags do not name the same way.
constexpr uint16_t kResPopup = 0x0010;
// Set on the last item of its own level, which is how the parser knows when to return from a
// submenu.
constexpr uint16_t kResEnd = 0x0080;
constexpr uint8_t kResLastAccelerator = 0x80;

// MF_POPUP in the flags decides which field counts: popup holds the submenu then and id stays 0;
// otherwise it is the other way round.
struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    HMENU popup = 0;
};

struct Accel {
    BYTE flags;
    WORD key;
    WORD cmd;
};

// Menus and accelerator tables share one handle table, so the accelerators flag has to be checked
// before a handle is used as either kind.
struct MenuObject {
    bool accelerators = false;
    bool popup = false;
    std::vector<MenuItem> items;
    std::vector<Accel> accels;
};

// A window's system menu is made when first asked for and stays in the map until it is reverted or
// forgotten. The scripted commands are answers waiting for menus that are recorded instead of
// shown.
struct MenuState {
    HandleTable<MenuObject> table{HandleFamily::Menu};
    std::map<HWND, HMENU> systemMenus;
    enum class Recording { Auto, On, Off } recording = Recording::Auto;
    std::vector<hubwin::RecordedMenu> recorded;
    std::deque<UINT> scripted;
};

// Created on first use and not destroyed, so it is there for static initialisers and for code that
// still runs at exit.
MenuState& menus() {
    static MenuState* s = new MenuState;
    return *s;
}

// Gives null for an accelerator table as well as for an unknown handle, so the menu functions
// reject both with one check.
MenuObject* menuOf(HMENU h) {
    MenuObject* m = menus().table.get(h);
    return m && !m->accelerators ? m : nullptr;
}

// The item a position or command names; with a command, pop-ups are
// searched too (the owning menu is returned in *owner).
MenuItem* findItem(HMENU h, UINT which, UINT flags, HMENU* owner = nullptr) {
    MenuObject* m = menuOf(h);
    if (!m) return nullptr;
    // A position refers to this menu alone; submenus are not searched.
    if (flags & MF_BYPOSITION) {
        if (which >= m->items.size()) return nullptr;
        if (owner) *owner = h;
        return &m->items[which];
    }
    // Depth-first in item order, so the first match wins when an id occurs twice. The returned
    // pointer leads into the items vector and goes stale once items are added or removed there.
    for (MenuItem& it : m->items) {
        if (!(it.flags & MF_POPUP) && it.id == which) {
            if (owner) *owner = h;
            return &it;
        }
        if (it.flags & MF_POPUP)
            if (MenuItem* inner = findItem(it.popup, which, flags, owner)) return inner;
    }
    return nullptr;
}

MenuItem makeItem(UINT flags, UINT idOrPopup, LPCSTR text) {
    MenuItem it;
    // These bits say how a call addresses or changes an item. Stored, they would mix with the
    // item's state.
    it.flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_DELETE | MF_REMOVE | MF_CHANGE);
    if (flags & MF_POPUP) {
        it.popup = static_cast<HMENU>(idOrPopup);
        if (MenuObject* sub = menuOf(it.popup)) sub->popup = true;
    } else {
        it.id = idOrPopup;
    }
    // Bitmap and owner-drawn items pass something other than a string in this argument, so it is
    // not read as text for them.
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) it.text = text;
    return it;
}

HMENU newMenu(bool popup) {
    auto m = std::make_shared<MenuObject>();
    m->popup = popup;
    return menus().table.add(m);
}

// Parses items of a compiled menu template until the level's last item.
bool parseItems(HMENU into, const uint8_t*& p, const uint8_t* end) {
    for (;;) {
        // Each read is checked against the end first, and a template that stops short fails as a
        // whole.
        if (end - p < 2) return false;
        uint16_t flags = static_cast<uint16_t>(p[0] | (p[1] << 8));
        p += 2;
        uint16_t id = 0;
        // Pop-up entries carry no id; their text follows the flags directly.
        if (!(flags & kResPopup)) {
            if (end - p < 2) return false;
            id = static_cast<uint16_t>(p[0] | (p[1] << 8));
            p += 2;
        }
        // The search is bounded by the template's end, so a missing terminator is an error and not
        // a read past the data.
        const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
        if (!nul) return false;
        std::string text(reinterpret_cast<const char*>(p), static_cast<size_t>(nul - p));
        p = nul + 1;
        UINT itemFlags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP);
        if (flags & kResPopup) {
            HMENU sub = newMenu(true);
            // The position is passed by reference, so the recursion leaves it after the submenu's
            // last item and this level carries on from there.
            if (!parseItems(sub, p, end)) {
                // The submenu is not attached yet, so it must be destroyed here. Those already
                // attached go when the caller destroys the menu above them.
                DestroyMenu(sub);
                return false;
            }
            AppendMenu(into, itemFlags | MF_POPUP, sub, text.c_str());
        } else if (id == 0 && text.empty() && (flags & ~kResEnd) == 0) {
            // A separator has no flag of its own in the template: it is an entry with no id, no
            // text and no flag but the end mark.
            AppendMenu(into, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenu(into, itemFlags, id, text.c_str());
        }
        // Tested after the item is added, so the last item counts. The flags are local, so a
        // submenu's end mark does not end this level.
        if (flags & kResEnd) return true;
    }
}

HMENU buildMenu(const void* data, DWORD size) {
    if (!data || size < 4) return 0;
    // The first four bytes are a header whose contents are not looked at.
    const uint8_t* p = static_cast<const uint8_t*>(data) + 4;
    const uint8_t* end = static_cast<const uint8_t*>(data) + size;
    HMENU menu = newMenu(false);
    // A template with nothing after its header is a valid empty menu, not an error.
    if (p == end) return menu;
    if (!parseItems(menu, p, end)) {
        DestroyMenu(menu);
        return 0;
    }
    return menu;
}

HACCEL buildAccelerators(const void* data, DWORD size) {
    auto m = std::make_shared<MenuObject>();
    m->accelerators = true;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Entries take five bytes: one of flags, then the key and the command, low byte first. A size
    // of 12 gives entries at 0 and 5 and ignores the two bytes left over; null data gives an empty
    // table.
    for (DWORD at = 0; p && at + 5 <= size; at += 5) {
        Accel a{p[at], static_cast<WORD>(p[at + 1] | (p[at + 2] << 8)),
                static_cast<WORD>(p[at + 3] | (p[at + 4] << 8))};
        m->accels.push_back(a);
        // The entry with the end mark has already been stored, so it is part of the table.
        if (a.flags & kResLastAccelerator) break;
    }
    return menus().table.add(m);
}

HMENU defaultSystemMenu() {
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    return m;
}

// ---- Drawing -------------------------------------------------------------

std::string labelOf(const std::string& text) {
    // A tab separates the label from the shortcut text, as in "&Close\tAlt+F4", which gives
    // "&Close".
    size_t tab = text.find('\t');
    return tab == std::string::npos ? text : text.substr(0, tab);
}

// DrawText does the measuring so that the "&" markers are left out, just as when the label is
// drawn.
int labelWidth(HDC dc, const std::string& text) {
    RECT r{0, 0, 0, 0};
    DrawText(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    return r.right - r.left;
}

// The rectangles of a bar's items from its left edge.
std::vector<RECT> barLayout(HDC dc, const RECT& bar, const MenuObject& m) {
    // Items sit edge to edge, in item order. From a left edge of 4, labels 30 and 20 wide give 4
    // to 50 and 50 to 86.
    std::vector<RECT> out;
    int x = bar.left;
    for (const MenuItem& it : m.items) {
        int w = labelWidth(dc, labelOf(it.text)) + 2 * kItemPadX;
        out.push_back({x, bar.top, x + w, bar.bottom});
        x += w;
    }
    return out;
}

// Rows are in the pop-up's own client coordinates and have the same indexes as the menu's items.
struct PopupGeometry {
    int width = 0;
    int height = 0;
    int rowHeight = 0;
    std::vector<RECT> rows;
};

PopupGeometry popupGeometry(const MenuObject& m) {
    PopupGeometry g;
    HDC dc = GetDC(0);
    // The same font as in drawPopup; with another one the measured rows would not fit the drawn
    // text.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    g.rowHeight = tm.tmHeight + 2;
    int labels = 0, accels = 0;
    for (const MenuItem& it : m.items) {
        labels = std::max(labels, labelWidth(dc, labelOf(it.text)));
        size_t tab = it.text.find('\t');
        if (tab != std::string::npos) accels = std::max(accels, labelWidth(dc, it.text.substr(tab + 1)));
    }
    ReleaseDC(0, dc);
    // The shortcut column and its gap are added only when some item has one. Labels of 60 and
    // shortcuts of 40 give 60 + 56 + 32 + 2 = 150; without shortcuts it is 94. The last 2 is the
    // border.
    g.width = labels + (accels ? accels + kPopupPadX : 0) + 2 * kPopupPadX + 2;
    // Rows start inside the one-unit border, and the height adds the lower one. Two rows of 18 and
    // a separator of 8 end at 45, for a height of 46.
    int y = 1;
    for (const MenuItem& it : m.items) {
        int h = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : g.rowHeight;
        g.rows.push_back({1, y, g.width - 1, y + h});
        y += h;
    }
    g.height = y + 1;
    return g;
}

void drawPopup(HDC dc, HMENU h, int hot) {
    MenuObject* m = menuOf(h);
    if (!m) return;
    // Worked out afresh from the items as they are now, so the rows match even if the menu changed
    // while open.
    PopupGeometry g = popupGeometry(*m);
    RECT all{0, 0, g.width, g.height};
    // A system colour's index plus one stands in for a brush handle in the fill calls, so there is
    // no brush to create or free.
    HBRUSH white = static_cast<HBRUSH>(COLOR_MENU + 1);
    FillRect(dc, &all, white);
    FrameRect(dc, &all, static_cast<HBRUSH>(COLOR_WINDOWFRAME + 1));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        RECT r = g.rows[i];
        if (it.flags & MF_SEPARATOR) {
            RECT line{r.left, (r.top + r.bottom) / 2, r.right, (r.top + r.bottom) / 2 + 1};
            FillRect(dc, &line, static_cast<HBRUSH>(COLOR_MENUTEXT + 1));
            continue;
        }
        // An item that cannot be chosen is not highlighted, though it can still be the hot one.
        bool lit = static_cast<int>(i) == hot && !(it.flags & (MF_GRAYED | MF_DISABLED));
        if (lit) FillRect(dc, &r, static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
        // Only MF_GRAYED changes the colour; an item that is merely disabled looks normal but
        // cannot be taken.
        SetTextColor(dc, GetSysColor((it.flags & MF_GRAYED) ? COLOR_GRAYTEXT
                                     : lit                  ? COLOR_HIGHLIGHTTEXT
                                                            : COLOR_MENUTEXT));
        RECT text = r;
        text.left += kPopupPadX;
        text.right -= kPopupPadX / 2;
        DrawText(dc, labelOf(it.text).c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        size_t tab = it.text.find('\t');
        if (tab != std::string::npos)
            DrawText(dc, it.text.substr(tab + 1).c_str(), -1, &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        if (it.flags & MF_CHECKED) {
            RECT mark{r.left + 4, r.top + g.rowHeight / 2 - 2, r.left + 10, r.top + g.rowHeight / 2 + 2};
            FillRect(dc, &mark, static_cast<HBRUSH>((lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT) + 1));
        }
        if (it.flags & MF_POPUP) {
            int cx = r.right - 8, cy = (r.top + r.bottom) / 2;
            POINT tri[] = {{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}};
            HGDIOBJ ob = SelectObject(dc, GetStockObject(BLACK_BRUSH));
            Polygon(dc, tri, 3);
            SelectObject(dc, ob);
        }
    }
}

// ---- Tracking --------------------------------------------------------------

struct Tracking {
    HMENU menu = 0;
    // Index of the item under the mouse or reached by the arrow keys, -1 for none.
    int hot = -1;
    bool done = false;
    // Stays 0 when the menu is dismissed, and also when a submenu handled the choice itself.
    UINT chosen = 0;
};

// State of the innermost open pop-up, where popupProc finds it. It points at a local of
// trackInteractively, which must put the outer value back before it returns.
Tracking* gTracking = nullptr;

// The item whose text marks the letter with '&', or the item count.
size_t mnemonicIndex(const MenuObject& m, char letter) {
    // The comparison ignores case, and the character goes through unsigned char because tolower is
    // undefined for negative values.
    char want = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    for (size_t i = 0; i < m.items.size(); ++i) {
        size_t amp = m.items[i].text.find('&');
        if (amp != std::string::npos && amp + 1 < m.items[i].text.size() &&
            std::tolower(static_cast<unsigned char>(m.items[i].text[amp + 1])) == want)
            return i;
    }
    return m.items.size();
}

// An item of the open pop-up taken (a click, Enter or its letter): a
// command ends the tracking with it, a submenu opens beside its row.
void takeItem(HWND hwnd, Tracking* t, const PopupGeometry& g, int index) {
    MenuObject* m = menuOf(t->menu);
    // The index can be out of range if the items changed since the geometry was computed.
    if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
    MenuItem& it = m->items[static_cast<size_t>(index)];
    if (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) return;
    if (it.flags & MF_POPUP) {
        // The submenu opens at this pop-up's right edge, level with the row. Tracking takes screen
        // coordinates, hence the conversion.
        POINT at{g.width, g.rows[static_cast<size_t>(index)].top};
        ClientToScreen(hwnd, &at);
        Tracking* outer = gTracking;
        // This runs the submenu to its end and posts its command to the owner. The chosen id here
        // is therefore left at 0, or the owner would get a second command.
        TrackPopupMenu(it.popup, 0, at.x, at.y, 0, GetWindow(hwnd, GW_OWNER), nullptr);
        gTracking = outer;
        // This pop-up closes after the submenu even if nothing was chosen there.
        t->done = true;
    } else {
        t->chosen = it.id;
        t->done = true;
    }
}

LRESULT CALLBACK popupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Tracking* t = gTracking;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // The state is null when no tracking is under way, so messages can arrive with nothing to
        // draw.
        if (t) drawPopup(dc, t->menu, t->hot);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased, since drawPopup fills the whole area itself; erasing
        // first would flicker.
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        if (!t) return 0;
        MenuObject* m = menuOf(t->menu);
        if (!m) return 0;
        PopupGeometry g = popupGeometry(*m);
        // The window has the mouse captured, so positions left of or above it arrive as negative
        // 16-bit values. The signed cast turns 0xFFFB into -5 instead of 65531.
        POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        int hit = -1;
        for (size_t i = 0; i < g.rows.size(); ++i)
            if (PtInRect(&g.rows[i], p)) hit = static_cast<int>(i);
        if (hit != t->hot) {
            t->hot = hit;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        // Thanks to the capture, a press outside the pop-up arrives here and closes it.
        if (msg == WM_LBUTTONDOWN && hit < 0) t->done = true;
        // A release outside the rows is ignored, so letting go of the click that opened the menu
        // does not close it.
        if ((msg == WM_LBUTTONUP || msg == WM_RBUTTONUP) && hit >= 0) takeItem(hwnd, t, g, hit);
        return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
        // The letter an item marks takes it, as a click on it would.
        MenuObject* m = t ? menuOf(t->menu) : nullptr;
        // Enter and Escape also produce characters, but WM_KEYDOWN deals with them. Letting them
        // through would look for an item and beep.
        if (!m || wParam <= ' ') return 0;
        size_t index = mnemonicIndex(*m, static_cast<char>(wParam));
        if (index == m->items.size()) {
            MessageBeep(0);
            return 0;
        }
        t->hot = static_cast<int>(index);
        takeItem(hwnd, t, popupGeometry(*m), t->hot);
        return 0;
    }
    case WM_KEYDOWN:
        if (!t) return 0;
        if (wParam == VK_ESCAPE) t->done = true;
        if (wParam == VK_RETURN && t->hot >= 0)
            if (MenuObject* m = menuOf(t->menu)) takeItem(hwnd, t, popupGeometry(*m), t->hot);
        if (wParam == VK_DOWN || wParam == VK_UP) {
            MenuObject* m = menuOf(t->menu);
            int n = m ? static_cast<int>(m->items.size()) : 0;
            // At most one full round, so a menu made of separators alone does not loop for ever.
            for (int step = 0; n && step < n; ++step) {
                // Wraps at both ends. With 5 items, Down from -1 gives 0 and from 4 gives 0; Up
                // from 0 gives 4. Up from -1 needs the extra 1 to reach 4 and not 3.
                t->hot = (t->hot + (wParam == VK_DOWN ? 1 : n - 1) + (t->hot < 0 && wParam == VK_UP ? 1 : 0)) % n;
                if (!(m->items[static_cast<size_t>(t->hot)].flags & MF_SEPARATOR)) break;
            }
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_CANCELMODE:
        if (t) t->done = true;
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void registerPopupClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
    wc.lpfnWndProc = popupProc;
    wc.lpszClassName = "#32768";
    RegisterClass(&wc);
}

// A forced setting wins; in Auto, menus are recorded when interactive menus are off.
bool recording() {
    MenuState& s = menus();
    if (s.recording == MenuState::Recording::On) return true;
    if (s.recording == MenuState::Recording::Off) return false;
    return !interactiveMenus();
}

UINT recordAndAnswer(HMENU h, HWND owner, int x, int y) {
    MenuState& s = menus();
    hubwin::RecordedMenu r;
    r.menu = h;
    r.owner = owner;
    r.at = {x, y};
    if (MenuObject* m = menuOf(h)) {
        // Texts and flags are copied, so the record keeps the menu as it was at this moment even
        // if it is changed or destroyed later.
        for (const MenuItem& it : m->items) {
            r.items.push_back(it.text);
            r.states.push_back(it.flags);
        }
    }
    UINT choice = 0;
    // One scripted command is used up for each menu, even when it turns out not to be choosable.
    if (!s.scripted.empty()) {
        choice = s.scripted.front();
        s.scripted.pop_front();
    }
    // A grayed or missing command cannot be chosen.
    HMENU where = 0;
    // Zero means no choice, so it is not looked up; it would otherwise match items whose id is 0,
    // such as separators.
    MenuItem* it = choice ? findItem(h, choice, MF_BYCOMMAND, &where) : nullptr;
    if (!it || (it->flags & (MF_GRAYED | MF_DISABLED))) choice = 0;
    r.chosen = choice;
    s.recorded.push_back(r);
    return choice;
}

UINT trackInteractively(HMENU h, HWND owner, int x, int y) {
    registerPopupClass();
    MenuObject* m = menuOf(h);
    if (!m || m->items.empty()) return 0;
    PopupGeometry g = popupGeometry(*m);
    // Shifts the pop-up to fit the screen: on one 640 wide, a pop-up of 150 asked for at 600 opens
    // at 490. The inner maximum keeps the upper bound from going below 0, which std::clamp does
    // not allow.
    x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - g.width));
    y = std::clamp(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - g.height));
    Tracking t;
    t.menu = h;
    Tracking* outer = gTracking;
    // Set before the window is created, because popupProc reads it for the window's messages.
    gTracking = &t;
    HWND popup = CreateWindow("#32768", "", WS_POPUP, x, y, g.width, g.height, owner, 0, 0, nullptr);
    if (!popup) {
        gTracking = outer;
        return 0;
    }
    ShowWindow(popup, SW_SHOWNA);
    HWND oldCapture = GetCapture();
    SetCapture(popup);
    HWND oldFocus = GetFocus();
    SetFocus(popup);
    MSG msg;
    // The window can also be destroyed from outside during dispatch, and then nothing would set
    // done.
    while (!t.done && IsWindow(popup)) {
        if (!GetMessage(&msg, 0, 0, 0)) {
            // The quit message was taken by this inner loop, so it is posted again with its exit
            // code for the loop outside.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Put back before the window is destroyed, so that messages sent during its destruction no
    // longer see this call's local state.
    gTracking = outer;
    // Released only if this pop-up still holds it, as a handler may have moved the capture
    // meanwhile.
    if (GetCapture() == popup) ReleaseCapture();
    if (oldCapture && IsWindow(oldCapture)) SetCapture(oldCapture);
    DestroyWindow(popup);
    if (oldFocus && IsWindow(oldFocus)) SetFocus(oldFocus);
    return t.chosen;
}

// Where a window's menu bar items are on the screen.
std::vector<RECT> barItemsOnScreen(const Window& w, const MenuObject& m) {
    RECT wr = w.rect;
    RECT in = frameInsets(w.style, w.exStyle, true);
    int menuH = GetSystemMetrics(SM_CYMENU);
    // The top inset includes the bar, so the bar begins its own height above where the inset ends.
    // A window top of 100, an inset of 42 and a bar height of 20 give 122 to 141, leaving one row
    // below the items.
    RECT bar{wr.left + in.left, wr.top + in.top - menuH, wr.right - in.right, wr.top + in.top - 1};
    HDC dc = GetDC(0);
    // Must be the font drawMenuBar uses, or clicks would be matched against other item widths than
    // those drawn.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    std::vector<RECT> rects = barLayout(dc, bar, m);
    ReleaseDC(0, dc);
    return rects;
}

}  // namespace

void drawMenuBar(HDC dc, const RECT& bar, HMENU h) {
    FillRect(dc, &bar, static_cast<HBRUSH>(COLOR_MENU + 1));
    MenuObject* m = menuOf(h);
    if (!m) return;
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    std::vector<RECT> rects = barLayout(dc, bar, *m);
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        SetTextColor(dc, GetSysColor((it.flags & MF_GRAYED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        DrawText(dc, labelOf(it.text).c_str(), -1, &rects[i], DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void trackMenuBarAt(HWND hwnd, POINT screen) {
    Window* w = findWindow(hwnd);
    MenuObject* m = w ? menuOf(w->menu) : nullptr;
    if (!m) return;
    std::vector<RECT> rects = barItemsOnScreen(*w, *m);
    for (size_t i = 0; i < rects.size(); ++i) {
        if (!PtInRect(&rects[i], screen)) continue;
        // A copy, because the messages sent below let the window change its menu, which could
        // leave a reference dangling.
        MenuItem it = m->items[i];
        if (it.flags & (MF_GRAYED | MF_DISABLED)) return;
        // Sent, not posted, so the window has finished updating its menu before the pop-up is
        // shown.
        SendMessage(hwnd, WM_INITMENU, w->menu, 0);
        if (it.flags & MF_POPUP) {
            // The low word is the item's position; the zero high word says that this is not the
            // system menu.
            SendMessage(hwnd, WM_INITMENUPOPUP, it.popup, MAKELPARAM(i, 0));
            TrackPopupMenu(it.popup, 0, rects[i].left, rects[i].bottom + 1, 0, hwnd, nullptr);
        } else {
            PostMessage(hwnd, WM_COMMAND, static_cast<WPARAM>(it.id), 0);
        }
        return;
    }
}

void trackMenuBarByKey(HWND hwnd, char letter) {
    Window* w = findWindow(hwnd);
    MenuObject* m = w ? menuOf(w->menu) : nullptr;
    if (!m || m->items.empty()) return;
    size_t index = 0;
    // With no letter the first item is opened.
    if (letter) {
        index = mnemonicIndex(*m, letter);
        if (index == m->items.size()) {
            MessageBeep(0);
            return;
        }
    }
    // The same as a click on the item, at its place in the bar.
    std::vector<RECT> rects = barItemsOnScreen(*w, *m);
    trackMenuBarAt(hwnd, {rects[index].left + 1, rects[index].top + 1});
}

bool systemCommandAllowed(HWND hwnd, UINT command) {
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    bool iconic = IsIconic(hwnd) != FALSE, zoomed = IsZoomed(hwnd) != FALSE;
    // The low four bits of a system command can carry extra detail and are masked off: 0xF012 is
    // treated as 0xF010, which is SC_MOVE.
    switch (command & 0xFFF0) {
    case SC_MINIMIZE: return (style & WS_MINIMIZEBOX) && !iconic;
    case SC_MAXIMIZE: return (style & WS_MAXIMIZEBOX) && !zoomed;
    case SC_SIZE: return (style & WS_THICKFRAME) && !iconic && !zoomed;
    case SC_MOVE: return !zoomed;
    case SC_RESTORE: return iconic || zoomed;
    default: return true;
    }
}

void trackSystemMenu(HWND hwnd) {
    HMENU sys = GetSystemMenu(hwnd, FALSE);
    // The items a window's style or state rules out are grayed.
    for (UINT command : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
        if (GetMenuState(sys, command, MF_BYCOMMAND) != static_cast<UINT>(-1))
            EnableMenuItem(sys, command, MF_BYCOMMAND | (systemCommandAllowed(hwnd, command) ? MF_ENABLED : MF_GRAYED));
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // The high word of 1 tells the window that this is its system menu.
    SendMessage(hwnd, WM_INITMENUPOPUP, sys, MAKELPARAM(0, 1));
    // Its commands go to the window as WM_SYSCOMMAND, not WM_COMMAND.
    UINT choice = recording() ? recordAndAnswer(sys, hwnd, wr.left, wr.top + GetSystemMetrics(SM_CYCAPTION))
                              : trackInteractively(sys, hwnd, wr.left, wr.top + GetSystemMetrics(SM_CYCAPTION));
    if (choice) PostMessage(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(choice), 0);
}

bool systemCommandGrayed(HWND hwnd, UINT command) {
    auto it = menus().systemMenus.find(hwnd);
    // No system menu has been made for this window, so nothing in one can be grayed.
    if (it == menus().systemMenus.end()) return false;
    UINT state = GetMenuState(it->second, command, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED));
}

// The map owns these menus, so the menu has to be destroyed before its entry goes, or its handle
// would be lost.
void forgetSystemMenu(HWND hwnd) {
    auto it = menus().systemMenus.find(hwnd);
    if (it == menus().systemMenus.end()) return;
    DestroyMenu(it->second);
    menus().systemMenus.erase(it);
}

}  // namespace hubwin::internal

using namespace hubwin::internal;

namespace {
// Fills the two hooks during static initialisation, so resource loading can build menus without
// calling this code directly. The constant exists only to run the lambda.
const bool kMenuHooks = [] {
    hooks().buildMenu = buildMenu;
    hooks().buildAccelerators = buildAccelerators;
    return true;
}();
}  // namespace

HMENU CreateMenu() { return newMenu(false); }
HMENU CreatePopupMenu() { return newMenu(true); }
BOOL IsMenu(HMENU menu) { return menuOf(menu) != nullptr; }

BOOL DestroyMenu(HMENU menu) {
    MenuObject* m = menuOf(menu);
    if (!m) return FALSE;
    // The items are copied because removing the handle can free the menu that holds them.
    std::vector<MenuItem> items = m->items;
    // Removed before the submenus are visited, so a menu that contains itself is not found again
    // and the recursion ends.
    menus().table.remove(menu);
    for (const MenuItem& it : items)
        if (it.flags & MF_POPUP) DestroyMenu(it.popup);
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text) {
    MenuObject* m = menuOf(menu);
    if (!m) return FALSE;
    // A pop-up item must refer to an existing menu when it is appended.
    if ((flags & MF_POPUP) && !menuOf(static_cast<HMENU>(idOrPopup))) return FALSE;
    m->items.push_back(makeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text) {
    MenuObject* m = menuOf(menu);
    if (!m) return FALSE;
    size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        // 0xFFFF and positions beyond the end fall back to appending.
        if (position != 0xFFFF && position < at) at = position;
    } else {
        // Looks in this menu alone, not in its submenus. The last match counts, and an unknown id
        // appends the item.
        for (size_t i = 0; i < m->items.size(); ++i)
            if (!(m->items[i].flags & MF_POPUP) && m->items[i].id == position) at = i;
    }
    m->items.insert(m->items.begin() + static_cast<long>(at), makeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text) {
    // The item is replaced as a whole, so a check mark or grayed state missing from the new flags
    // is lost.
    MenuItem* it = findItem(menu, position, flags);
    if (!it) return FALSE;
    *it = makeItem(flags, idOrPopup, text);
    return TRUE;
}

namespace {
BOOL removeItem(HMENU menu, UINT position, UINT flags, bool destroyPopup) {
    HMENU owner = 0;
    MenuItem* it = findItem(menu, position, flags, &owner);
    // By command, the item may sit in a submenu, so it has to be erased from the menu findItem
    // reports and not from the one passed in.
    MenuObject* m = menuOf(owner);
    if (!it || !m) return FALSE;
    // Copied first, since the pointer no longer refers to this item after the erase.
    MenuItem copy = *it;
    m->items.erase(m->items.begin() + (it - m->items.data()));
    // RemoveMenu skips this, leaving the submenu alive for the caller to use again or destroy.
    if (destroyPopup && (copy.flags & MF_POPUP)) DestroyMenu(copy.popup);
    return TRUE;
}

int setState(HMENU menu, UINT which, UINT flags, UINT mask) {
    MenuItem* it = findItem(menu, which, flags);
    if (!it) return -1;
    int old = static_cast<int>(it->flags & mask);
    // Only bits inside the mask change, so addressing flags such as MF_BYPOSITION do not get into
    // the item. Mask bits missing from the flags are cleared, which is how MF_ENABLED, being 0,
    // enables an item.
    it->flags = (it->flags & ~mask) | (flags & mask);
    return old;
}
}  // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, false); }

int EnableMenuItem(HMENU menu, UINT which, UINT flags) {
    return setState(menu, which, flags, MF_GRAYED | MF_DISABLED);
}

int CheckMenuItem(HMENU menu, UINT which, UINT flags) { return setState(menu, which, flags, MF_CHECKED); }

UINT GetMenuState(HMENU menu, UINT which, UINT flags) {
    MenuItem* it = findItem(menu, which, flags);
    if (!it) return static_cast<UINT>(-1);
    UINT state = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR |
                              MF_MENUBARBREAK | MF_MENUBREAK | MF_HILITE);
    if (it->flags & MF_POPUP) {
        MenuObject* sub = menuOf(it->popup);
        // A pop-up's item count goes above the low byte: a submenu of 3 items adds 0x300.
        state |= static_cast<UINT>((sub ? sub->items.size() : 0) << 8);
    }
    return state;
}

int GetMenuItemCount(HMENU menu) {
    MenuObject* m = menuOf(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    MenuObject* m = menuOf(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : it.id;
}

int GetMenuString(HMENU menu, UINT which, LPSTR buffer, int size, UINT flags) {
    MenuItem* it = findItem(menu, which, flags);
    if (!it) return 0;
    // Without a buffer the full length is returned, so a caller can size one. With a buffer the
    // result is the length copied: size 4 cuts "&File" to "&Fi" and returns 3.
    if (!buffer || size <= 0) return static_cast<int>(it->text.size());
    std::snprintf(buffer, static_cast<size_t>(size), "%s", it->text.c_str());
    return static_cast<int>(std::strlen(buffer));
}

HMENU GetSubMenu(HMENU menu, int position) {
    MenuObject* m = menuOf(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0;
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) ? it.popup : 0;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = findWindow(hwnd);
    // Child windows have no menu, so the field is not reported for them.
    return w && !(w->style & WS_CHILD) ? w->menu : 0;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = findWindow(hwnd);
    if (!w || (w->style & WS_CHILD) || (menu && !menuOf(menu))) return FALSE;
    bool hadMenu = w->menu != 0;
    w->menu = menu;
    // Swapping one menu for another leaves the client size as it was, so WM_SIZE is sent only when
    // the bar appears or disappears. The old menu is not destroyed.
    if (hadMenu != (menu != 0)) {
        // The client area grew or shrank by the bar.
        RECT c;
        GetClientRect(hwnd, &c);
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

void DrawMenuBar(HWND hwnd) { invalidateFrame(hwnd); }

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!findWindow(hwnd)) return 0;
    auto& map = menus().systemMenus;
    auto it = map.find(hwnd);
    // Reverting drops the changed menu and returns 0; the next call without revert builds a fresh
    // default one.
    if (revert) {
        if (it != map.end()) {
            DestroyMenu(it->second);
            map.erase(it);
        }
        return 0;
    }
    // The handle is checked because the program may have destroyed the menu itself, in which case
    // a new default replaces it.
    if (it != map.end() && menuOf(it->second)) return it->second;
    HMENU m = defaultSystemMenu();
    map[hwnd] = m;
    return m;
}

BOOL TrackPopupMenu(HMENU menu, UINT, int x, int y, int, HWND owner, LPCRECT) {
    if (!menuOf(menu) || (owner && !IsWindow(owner))) return FALSE;
    UINT choice = recording() ? recordAndAnswer(menu, owner, x, y) : trackInteractively(menu, owner, x, y);
    // The command is posted and the result says just that the menu was tracked, so a dismissed
    // menu returns TRUE as well. Without an owner the choice is dropped.
    if (choice && owner) PostMessage(owner, WM_COMMAND, static_cast<WPARAM>(choice), 0);
    return TRUE;
}

HMENU LoadMenuIndirect(const void* menuTemplate) {
    if (!menuTemplate) return 0;
    // A template's size is where its last top-level item ends; the parser
    // stops there, so a generous bound is safe only for well-formed input.
    return buildMenu(menuTemplate, 0x10000);
}

int TranslateAccelerator(HWND hwnd, HACCEL accelerators, const MSG* msg) {
    MenuObject* table = menus().table.get(accelerators);
    if (!table || !table->accelerators || !msg || !hwnd) return 0;
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !charMsg) return 0;
    // Bit 29 of a key message's lParam is set while Alt is held.
    bool alt = (msg->lParam & (1L << 29)) != 0;
    bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    for (const Accel& a : table->accels) {
        bool virt = (a.flags & FVIRTKEY) != 0;
        // Virtual-key entries are compared with key presses and character entries with character
        // messages, so one keystroke does not trigger the same entry twice.
        if (virt != keyDown) continue;
        if (virt) {
            if (a.key != msg->wParam) continue;
            // Both modifiers must match exactly: an entry for Ctrl+S does not answer Ctrl+Shift+S.
            // Character entries skip this test because the character already reflects Shift.
            if (((a.flags & FSHIFT) != 0) != shift || ((a.flags & FCONTROL) != 0) != control) continue;
        } else if (a.key != msg->wParam) {
            continue;
        }
        if (((a.flags & FALT) != 0) != alt) continue;
        // A command whose menu item is grayed is not sent.
        UINT state = GetMenuState(GetMenu(hwnd), a.cmd, MF_BYCOMMAND);
        // Returns 1 although nothing is sent, so the key counts as handled. A command found in no
        // menu gives -1 and is sent.
        if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED))) return 1;
        // The high word of 1 marks the command as coming from an accelerator and not from a menu.
        SendMessage(hwnd, WM_COMMAND, a.cmd, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}

BOOL DestroyAcceleratorTable(HACCEL accelerators) {
    MenuObject* table = menus().table.get(accelerators);
    // Refuses menu handles, which live in the same table; DestroyMenu in turn refuses accelerator
    // tables.
    if (!table || !table->accelerators) return FALSE;
    menus().table.remove(accelerators);
    return TRUE;
}

namespace hubwin {

void recordMenus(bool on) {
    menus().recording = on ? MenuState::Recording::On : MenuState::Recording::Off;
}
// The reference is to the live list, so it grows as further menus are recorded and empties when
// cleared.
const std::vector<RecordedMenu>& recordedMenus() { return menus().recorded; }
void clearRecordedMenus() {
    menus().recorded.clear();
    // Leftover answers are dropped too, or they would be given to later menus.
    menus().scripted.clear();
}
// Answers are queued and used in the order they were added.
void scriptMenuChoice(UINT command) { menus().scripted.push_back(command); }

}  // namespace hubwin
