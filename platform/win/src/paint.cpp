// Painting of windows: update areas, the order WM_PAINT comes in,
// BeginPaint and EndPaint, window DCs, the class-brush erase, and the
// frames (borders, captions, menu bars) drawn around client areas.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "internal/gdi_internal.h"
#include "internal/hooks.h"
#include "internal/loop.h"
#include "internal/menu_internal.h"
#include "internal/paint_internal.h"
#include "internal/window.h"
#include "src/controls/control_common.h"
#include "windows.h"
#include "wingdi.h"

namespace hubwin::internal {
namespace {

struct PaintState {
    std::unordered_map<HWND, std::shared_ptr<Surface>> surfaces;  // by top-level window
    std::unordered_map<HWND, std::vector<RECT>> changed;          // since the presenter last took them
    std::unordered_set<HWND> frameDirty;
    PaintListener listener;
};

PaintState& paint() {
    static PaintState* s = new PaintState;
    return *s;
}

bool isChild(const Window& w) { return (w.style & WS_CHILD) != 0; }

RECT insetsOf(const Window& w) { return frameInsets(w.style, w.exStyle, w.menu != 0 && !isChild(w)); }

// Position of the window's rectangle in its top-level's image.
POINT windowOffset(const Window& w) {
    if (!isChild(w)) return {0, 0};
    Window* p = findWindow(w.parent);
    if (!p) return {w.rect.left, w.rect.top};
    POINT po = windowOffset(*p);
    RECT in = insetsOf(*p);
    return {po.x + in.left + w.rect.left, po.y + in.top + w.rect.top};
}

RECT clientSize(const Window& w) {
    RECT c = clientRectInParent(w);
    return {0, 0, c.right - c.left, c.bottom - c.top};
}

bool shown(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }

void addUpdate(Window& w, const RECT& r, bool erase) {
    RECT full = clientSize(w);
    RECT clipped;
    if (!IntersectRect(&clipped, &r, &full)) return;
    if (w.updatePending) UnionRect(&w.update, &w.update, &clipped);
    else w.update = clipped;
    w.updatePending = true;
    if (erase) w.eraseNeeded = true;
}

// Invalidates a rectangle of the client area (client coordinates) and the
// parts of the children under it, which the parent's painting covers.
void invalidateTree(HWND hwnd, const RECT& r, bool erase) {
    Window* w = findWindow(hwnd);
    if (!w || w->destroying) return;
    addUpdate(*w, r, erase);
    // The window paints its whole update rectangle, which may have grown
    // to take in earlier ones: every child under it is drawn again after.
    RECT painted = w->updatePending ? w->update : r;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        Window* cw = findWindow(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        RECT cr = cw->rect, hit;
        if (!IntersectRect(&hit, &cr, &painted)) continue;
        paint().frameDirty.insert(c);
        RECT in = insetsOf(*cw);
        OffsetRect(&hit, -cw->rect.left - in.left, -cw->rect.top - in.top);
        invalidateTree(c, hit, erase);
    }
}

// Siblings draw over one another as they are stacked: the siblings above
// a child whose rectangle (in the parent's client area) is drawn again
// are drawn again after it where they overlap it.
void invalidateSiblingsAbove(const Window& w, const RECT& inParent) {
    if (!isChild(w)) return;
    Window* p = findWindow(w.parent);
    if (!p) return;
    std::vector<HWND> siblings = p->children;  // top first
    for (HWND h : siblings) {
        if (h == w.hwnd) break;
        Window* sw = findWindow(h);
        if (!sw || !(sw->style & WS_VISIBLE)) continue;
        RECT hit;
        if (!IntersectRect(&hit, &sw->rect, &inParent)) continue;
        paint().frameDirty.insert(h);
        RECT in = insetsOf(*sw);
        OffsetRect(&hit, -sw->rect.left - in.left, -sw->rect.top - in.top);
        invalidateTree(h, hit, true);
    }
}

void invalidateWhole(HWND hwnd, bool erase) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    paint().frameDirty.insert(hwnd);
    invalidateTree(hwnd, clientSize(*w), erase);
    if (Window* again = findWindow(hwnd)) invalidateSiblingsAbove(*again, again->rect);
}

// The area a window covered in its parent, given in the parent's client
// coordinates, is repainted by the parent (and whatever else lies there).
void exposeInParent(const Window& w, const RECT& rectInParent) {
    if (!isChild(w)) return;
    Window* p = findWindow(w.parent);
    if (!p || p->destroying) return;
    invalidateTree(w.parent, rectInParent, true);
}

void onMoved(HWND hwnd, const RECT& before, const RECT&, bool) {
    Window* w = findWindow(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return;
    exposeInParent(*w, before);
    invalidateWhole(hwnd, true);
}

void onVisibility(HWND hwnd, bool visible) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    if (visible) {
        invalidateWhole(hwnd, true);
    } else {
        exposeInParent(*w, w->rect);
    }
    if (!isChild(*w) && paint().listener.visibilityChanged)
        paint().listener.visibilityChanged(hwnd, visible);
}

void onDestroyed(HWND hwnd) {
    PaintState& s = paint();
    s.frameDirty.erase(hwnd);
    forgetSystemMenu(hwnd);
    controls::forgetWindowBars(hwnd);
    Window* w = findWindow(hwnd);
    // A window's menu bar goes with it.
    if (w && !isChild(*w) && w->menu && IsMenu(w->menu)) {
        DestroyMenu(w->menu);
        w->menu = 0;
    }
    if (w && (w->style & WS_VISIBLE)) exposeInParent(*w, w->rect);
    s.changed.erase(hwnd);
    if (s.surfaces.erase(hwnd) && s.listener.windowGone) s.listener.windowGone(hwnd);
}

// Depth first, parents before their children, top-level windows in z-order.
HWND firstToPaint(HWND hwnd, HWND filter) {
    Window* w = findWindow(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return 0;
    if (w->updatePending && matchesFilter(filter, hwnd)) return hwnd;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (HWND h = firstToPaint(*it, filter)) return h;
    return 0;
}

HWND nextToPaint(HWND filter) {
    for (HWND top : topLevelWindows())
        if (HWND h = firstToPaint(top, filter)) return h;
    return 0;
}

LRESULT defaultPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT defaultErase(HWND hwnd, WPARAM hdc) {
    Window* w = findWindow(hwnd);
    if (!w || !w->cls || !w->cls->background) return 0;
    RECT box;
    GetClipBox(hdc, &box);
    FillRect(hdc, &box, w->cls->background);
    return 1;
}

HDC makeWindowDc(HWND hwnd, bool whole, const RECT* updateClient) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    HWND top = topLevelOf(hwnd);
    std::shared_ptr<Surface> surface = surfaceOf(top);
    RECT clip = whole ? windowRectInSurface(hwnd) : visibleClientInSurface(hwnd);
    if (whole) {
        // A window DC is still cut off by the ancestors' client areas.
        if (Window* p = isChild(*w) ? findWindow(w->parent) : nullptr) {
            RECT pc = visibleClientInSurface(p->hwnd);
            IntersectRect(&clip, &clip, &pc);
        }
    }
    RECT origin = whole ? windowRectInSurface(hwnd) : clientRectInSurface(hwnd);
    if (updateClient) {
        RECT u = *updateClient;
        OffsetRect(&u, origin.left, origin.top);
        IntersectRect(&clip, &clip, &u);
    }
    HDC hdc = createDc(Dc::Kind::Window, surface, {origin.left, origin.top}, clip);
    if (Dc* dc = findDc(hdc)) {
        dc->hwnd = hwnd;
        dc->cached = true;
    }
    return hdc;
}

// A few rectangles, merged into their bounds past the count, is all the
// presenter needs to send.
constexpr size_t kMaxChanged = 8;

void addChanged(HWND top, RECT r) {
    if (IsRectEmpty(&r)) return;
    std::vector<RECT>& list = paint().changed[top];
    for (RECT& have : list) {
        RECT both;
        if (IntersectRect(&both, &have, &r) || list.size() >= kMaxChanged) {
            UnionRect(&have, &have, &r);
            return;
        }
    }
    list.push_back(r);
}

// `inSurface`: the part of the top-level's image the drawing could reach.
void notifyChanged(HWND hwnd, const RECT& inSurface) {
    HWND top = topLevelOf(hwnd);
    addChanged(top, inSurface);
    if (paint().listener.imageChanged) paint().listener.imageChanged(top);
}

// ---- Frames ------------------------------------------------------------

void hline(HDC dc, int x0, int x1, int y, COLORREF c) {
    RECT r{x0, y, x1, y + 1};
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void fillColor(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// A raised grey box of the caption (system menu, minimize, maximize).
void captionBox(HDC dc, RECT r, int glyph) {
    fillColor(dc, r, GetSysColor(COLOR_BTNFACE));
    hline(dc, r.left, r.right, r.bottom - 1, GetSysColor(COLOR_BTNSHADOW));
    RECT side{r.right - 1, r.top, r.right, r.bottom};
    fillColor(dc, side, GetSysColor(COLOR_BTNSHADOW));
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    HGDIOBJ old = SelectObject(dc, black);
    SelectObject(dc, GetStockObject(NULL_PEN));
    if (glyph == 0) {  // the system menu's bar
        RECT bar{r.left + 3, cy - 1, r.right - 4, cy + 2};
        FillRect(dc, &bar, (HBRUSH)GetStockObject(WHITE_BRUSH));
        FrameRect(dc, &bar, black);
    } else {  // a triangle down (minimize) or up (maximize)
        int d = glyph == 1 ? 1 : -1;
        POINT tri[] = {{cx - 4, cy - 2 * d}, {cx + 4, cy - 2 * d}, {cx, cy + 2 * d}};
        Polygon(dc, tri, 3);
    }
    SelectObject(dc, old);
    SelectObject(dc, GetStockObject(BLACK_PEN));
}

}  // namespace

PaintListener& paintListener() { return paint().listener; }

std::vector<RECT> takeChangedRects(HWND top) {
    auto it = paint().changed.find(top);
    if (it == paint().changed.end()) return {};
    std::vector<RECT> out = std::move(it->second);
    paint().changed.erase(it);
    return out;
}

HWND topLevelOf(HWND hwnd) {
    Window* w = findWindow(hwnd);
    while (w && isChild(*w)) {
        Window* p = findWindow(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->hwnd : 0;
}

std::shared_ptr<Surface> surfaceOf(HWND top) {
    Window* w = findWindow(top);
    if (!w) return makeImageSurface(1, 1);
    int width = std::max(1, w->rect.right - w->rect.left);
    int height = std::max(1, w->rect.bottom - w->rect.top);
    auto& slot = paint().surfaces[top];
    if (!slot || slot->width != width || slot->height != height) {
        slot = makeImageSurface(width, height);
        // A new image holds nothing yet: everything on it is to be drawn.
        cairo_t* cr = cairo_create(slot->surface);
        setSourceColor(cr, GetSysColor(COLOR_WINDOW));
        cairo_paint(cr);
        cairo_destroy(cr);
        paint().changed[top] = {RECT{0, 0, width, height}};
        invalidateWhole(top, true);
    }
    return slot;
}

RECT windowRectInSurface(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return {0, 0, 0, 0};
    POINT o = windowOffset(*w);
    return {o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
}

RECT clientRectInSurface(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return {0, 0, 0, 0};
    RECT r = windowRectInSurface(hwnd);
    RECT c = clientSize(*w);
    RECT in = insetsOf(*w);
    return {r.left + in.left, r.top + in.top, r.left + in.left + c.right, r.top + in.top + c.bottom};
}

RECT visibleClientInSurface(HWND hwnd) {
    RECT r = clientRectInSurface(hwnd);
    Window* w = findWindow(hwnd);
    while (w && isChild(*w)) {
        Window* p = findWindow(w->parent);
        if (!p) break;
        RECT pc = clientRectInSurface(p->hwnd);
        if (!IntersectRect(&r, &r, &pc)) return {0, 0, 0, 0};
        w = p;
    }
    return r;
}

void invalidateFrame(HWND hwnd) {
    if (!findWindow(hwnd)) return;
    paint().frameDirty.insert(hwnd);
    // The frame is drawn by the next BeginPaint; an empty update asks for one.
    Window* w = findWindow(hwnd);
    if (!w->updatePending) {
        w->updatePending = true;
        w->update = {0, 0, 0, 0};
    }
}

void drawFrame(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    paint().frameDirty.erase(hwnd);
    RECT in = insetsOf(*w);
    if (in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0) return;
    HDC dc = makeWindowDc(hwnd, true, nullptr);
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    DWORD style = w->style;
    bool active = GetActiveWindow() == hwnd;
    HBRUSH frame = (HBRUSH)(COLOR_WINDOWFRAME + 1);
    RECT all{0, 0, width, height};
    int edge = in.left;
    if (edge > 1) {
        // A dialog or sizing frame: a black line, a grey band, a black line.
        // Only the band is filled: the client area and the children on it
        // stay as they were drawn.
        COLORREF band = GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        fillColor(dc, {0, 0, width, edge}, band);
        fillColor(dc, {0, height - edge, width, height}, band);
        fillColor(dc, {0, 0, edge, height}, band);
        fillColor(dc, {width - edge, 0, width, height}, band);
        FrameRect(dc, &all, frame);
        RECT inner{edge - 1, edge - 1, width - edge + 1, height - edge + 1};
        FrameRect(dc, &inner, frame);
    } else if (edge == 1) {
        FrameRect(dc, &all, frame);
    }
    int y = edge;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        int capH = GetSystemMetrics(SM_CYCAPTION) - 2;
        RECT cap{edge, edge, width - edge, edge + capH};
        fillColor(dc, cap, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        hline(dc, edge, width - edge, edge + capH, GetSysColor(COLOR_WINDOWFRAME));
        RECT text = cap;
        if (style & WS_SYSMENU) {
            RECT box{cap.left, cap.top, cap.left + capH, cap.bottom};
            captionBox(dc, box, 0);
            text.left = box.right;
        }
        if (style & WS_MAXIMIZEBOX) {
            RECT box{text.right - capH, cap.top, text.right, cap.bottom};
            captionBox(dc, box, 2);
            text.right = box.left;
        }
        if (style & WS_MINIMIZEBOX) {
            RECT box{text.right - capH, cap.top, text.right, cap.bottom};
            captionBox(dc, box, 1);
            text.right = box.left;
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        DrawText(dc, w->text.c_str(), -1, &text,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        y = edge + capH + 1;
    }
    if (w->menu && !isChild(*w)) {
        int menuH = GetSystemMetrics(SM_CYMENU);
        RECT bar{edge, y, width - edge, y + menuH - 1};
        drawMenuBar(dc, bar, w->menu);
        hline(dc, edge, width - edge, y + menuH - 1, GetSysColor(COLOR_WINDOWFRAME));
    }
    ReleaseDC(hwnd, dc);
}

void paintTree(HWND hwnd) {
    for (int guard = 0; guard < 10000; ++guard) {
        HWND next = 0;
        Window* w = findWindow(hwnd);
        if (!w) return;
        next = firstToPaint(hwnd, 0);
        if (!next) return;
        SendMessage(next, WM_PAINT, 0, 0);
        Window* nw = findWindow(next);
        // A procedure that does not validate its update area would be
        // asked forever.
        if (nw && nw->updatePending) ValidateRect(next, nullptr);
    }
}

HFONT windowFont(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (w && w->font && findObject(w->font)) return w->font;
    return (HFONT)GetStockObject(SYSTEM_FONT);
}

}  // namespace hubwin::internal

using namespace hubwin::internal;

namespace {
// The core calls these at the points it leaves to painting.
const bool kHooksSet = [] {
    Hooks& h = hooks();
    h.defPaint = defaultPaint;
    h.defEraseBackground = defaultErase;
    h.nextWindowToPaint = nextToPaint;
    h.windowMoved = onMoved;
    h.visibilityChanged = onVisibility;
    h.windowDestroyed = onDestroyed;
    return true;
}();
}  // namespace

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = findWindow(hwnd);
    if (!w || !ps) return 0;
    *ps = PAINTSTRUCT{};
    HWND top = topLevelOf(hwnd);
    surfaceOf(top);  // may widen the update of a newly sized window
    w = findWindow(hwnd);
    if (paint().frameDirty.count(hwnd)) drawFrame(hwnd);
    RECT update = w->updatePending ? w->update : RECT{0, 0, 0, 0};
    bool erase = w->eraseNeeded;
    w->updatePending = false;
    w->eraseNeeded = false;
    w->update = {0, 0, 0, 0};
    HDC hdc = makeWindowDc(hwnd, false, &update);
    ps->hdc = hdc;
    ps->rcPaint = update;
    ps->fErase = FALSE;
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
    return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return;
    if (Dc* dc = findDc(ps->hdc); dc && dc->hwnd == hwnd) destroyDc(ps->hdc);
    // A paint DC draws only inside its update area (and the frame, drawn
    // by BeginPaint through a window DC, told of on its own).
    RECT reach = ps->rcPaint;
    RECT client = clientRectInSurface(hwnd);
    OffsetRect(&reach, client.left, client.top);
    RECT visible = visibleClientInSurface(hwnd);
    IntersectRect(&reach, &reach, &visible);
    notifyChanged(hwnd, reach);
}

HDC GetDC(HWND hwnd) {
    if (!hwnd) {
        // The screen: measuring fonts works, drawing goes nowhere.
        HDC hdc = createDc(Dc::Kind::Info, makeImageSurface(1, 1), {0, 0}, {0, 0, 1, 1});
        if (Dc* dc = findDc(hdc)) dc->cached = true;
        return hdc;
    }
    return makeWindowDc(hwnd, false, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
    if (!hwnd) return GetDC(0);
    return makeWindowDc(hwnd, true, nullptr);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    Dc* dc = findDc(hdc);
    if (!dc || !dc->cached) return 0;
    destroyDc(hdc);
    if (hwnd) notifyChanged(hwnd, windowRectInSurface(hwnd));
    return 1;
}

void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    if (!hwnd) {
        for (HWND top : topLevelWindows()) InvalidateRect(top, nullptr, erase);
        return;
    }
    Window* w = findWindow(hwnd);
    if (!w) return;
    if (!rect) {
        invalidateWhole(hwnd, erase != FALSE);
        return;
    }
    invalidateTree(hwnd, *rect, erase != FALSE);
    if (isChild(*w)) {
        RECT inParent = *rect;
        RECT in = insetsOf(*w);
        OffsetRect(&inParent, w->rect.left + in.left, w->rect.top + in.top);
        invalidateSiblingsAbove(*w, inParent);
    }
}

void ValidateRect(HWND hwnd, LPCRECT rect) {
    Window* w = findWindow(hwnd);
    if (!w || !w->updatePending) return;
    // Only a rectangle that covers the whole update area empties it.
    RECT u = w->update, both;
    if (rect && !(UnionRect(&both, rect, &u) && EqualRect(&both, rect))) return;
    w->updatePending = false;
    w->eraseNeeded = false;
    w->update = {0, 0, 0, 0};
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    RECT u = w->updatePending ? w->update : RECT{0, 0, 0, 0};
    if (rect) *rect = u;
    return !IsRectEmpty(&u);
}

void UpdateWindow(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w || !shown(hwnd) || !w->updatePending) return;
    SendMessage(hwnd, WM_PAINT, 0, 0);
}

BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN, UINT flags) {
    if (!findWindow(hwnd)) return FALSE;
    if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
    if (flags & RDW_FRAME) invalidateFrame(hwnd);
    if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
    if (flags & RDW_UPDATENOW) {
        if (flags & RDW_ALLCHILDREN) paintTree(hwnd);
        else UpdateWindow(hwnd);
    }
    return TRUE;
}

namespace hubwin {

void paintParentBackground(HWND child, HDC childDc) {
    Window* w = findWindow(child);
    if (!w || !isChild(*w) || !findWindow(w->parent)) return;
    HWND parent = w->parent;
    // Only where the child draws now (its update area), in the parent's
    // client coordinates.
    RECT r = w->rect;
    RECT box;
    if (childDc && GetClipBox(childDc, &box) != 0) {
        RECT in = insetsOf(*w);
        OffsetRect(&box, w->rect.left + in.left, w->rect.top + in.top);
        if (!IntersectRect(&r, &r, &box)) return;
    }
    HDC dc = GetDC(parent);
    if (!dc) return;
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    if (!SendMessage(parent, WM_ERASEBKGND, dc, 0)) {
        Window* p = findWindow(parent);
        HBRUSH brush = p && p->cls && p->cls->background ? p->cls->background : (HBRUSH)(COLOR_WINDOW + 1);
        FillRect(dc, &r, brush);
    }
    ReleaseDC(parent, dc);
}

}  // namespace hubwin
