// The "scrollbar" control and the scroll-bar functions. A control's bar
// (SB_CTL) keeps its range and position with the control; the bars of
// other windows (SB_HORZ, SB_VERT) are kept per window for the list boxes
// and edits that draw them and for windows that only keep a position.
#include <map>
#include <utility>

#include "src/controls/control_common.h"
#include "src/controls/scroll_model.h"

namespace hubwin::controls {
namespace {

struct ScrollBarState : internal::WindowExtension {
    ScrollModel model;
    int tracking = -1;  // the SB_ code held down, or -1
    // Position of the thumb during a drag, kept apart from model.pos, which dragging leaves alone.
    int trackPos = 0;
};

struct WindowBars {
    ScrollModel horz{0, 0, 0, false, true};
    ScrollModel vert{0, 0, 0, true, true};
    bool shownHorz = true;
    bool shownVert = true;
};

// Allocated once and never destroyed, so the map stays usable while other statics are torn down at
// exit.
std::map<HWND, WindowBars>& windowBars() {
    static auto* bars = new std::map<HWND, WindowBars>;
    return *bars;
}

bool isBarControl(HWND hwnd) {
    internal::Window* w = internal::findWindow(hwnd);
    return w && w->proc == scrollBarProc;
}

// Finds the model behind a window and bar code, or null for an unknown window, an unknown code, or
// SB_CTL on a window that is not a scroll bar control. The SB_HORZ and SB_VERT models are created
// on first use, and their addresses hold until forgetWindowBars erases the entry, because map
// nodes do not move.
ScrollModel* modelOf(HWND hwnd, int bar) {
    if (!internal::findWindow(hwnd)) return nullptr;
    if (bar == SB_CTL) {
        if (!isBarControl(hwnd)) return nullptr;
        return &stateOf<ScrollBarState>(hwnd)->model;
    }
    WindowBars& b = windowBars()[hwnd];
    if (bar == SB_HORZ) return &b.horz;
    if (bar == SB_VERT) return &b.vert;
    return nullptr;
}

void repaintBar(HWND hwnd, int bar) {
    // No background erase is needed here, as drawScrollBar fills the whole bar.
    if (bar == SB_CTL) InvalidateRect(hwnd, nullptr, FALSE);
    else InvalidateRect(hwnd, nullptr, TRUE);
}

// WM_HSCROLL / WM_VSCROLL to the owner: the code in wParam, the position
// and the bar in lParam.
void notify(HWND bar, const ScrollModel& m, int code, int pos) {
    HWND parent = GetParent(bar);
    if (!parent) return;
    SendMessage(parent, m.vertical ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(code),
                MAKELPARAM(static_cast<WORD>(pos), bar));
}

void paint(HWND hwnd, ScrollBarState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    // Changes go to a copy, so the window's disabled state and the drag position affect only this
    // picture and not the stored model.
    ScrollModel m = s.model;
    m.enabled = m.enabled && IsWindowEnabled(hwnd);
    if (s.tracking == SB_THUMBTRACK) m.pos = s.trackPos;
    drawScrollBar(dc, r, m);
    EndPaint(hwnd, &ps);
}

// The words are read as signed because captured mouse moves can lie left of or above the window:
// 0xFFFB is -5, not 65531.
POINT pointOf(LPARAM lParam) {
    return {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

}  // namespace

// Turns mouse and key input into messages to the parent. The control does not move its own
// position: the parent is expected to answer with SetScrollPos, and until then model.pos keeps its
// old value.
LRESULT CALLBACK scrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ScrollBarState* s = stateOf<ScrollBarState>(hwnd);
    if (!s) return 0;
    LRESULT common = 0;
    if (commonControlMessage(hwnd, msg, wParam, lParam, &common)) return common;
    switch (msg) {
    case WM_CREATE:
        s->model.vertical = (styleOf(hwnd) & SBS_VERT) != 0;
        return 0;
    case WM_PAINT:
        paint(hwnd, *s);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!IsWindowEnabled(hwnd)) return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        int code = scrollHit(r, s->model, pointOf(lParam));
        if (code < 0) return 0;
        s->tracking = code;
        s->trackPos = s->model.pos;
        // Capture keeps the moves and the button release coming here when the pointer leaves the
        // bar.
        SetCapture(hwnd);
        // Pressing the thumb sends nothing yet; the first move to a different position does.
        if (code != SB_THUMBTRACK) notify(hwnd, s->model, code, s->model.pos);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->tracking == SB_THUMBTRACK) {
            RECT r;
            GetClientRect(hwnd, &r);
            int pos = scrollPosAt(r, s->model, pointOf(lParam));
            // Several pixels can map to one position, so the parent hears only of real changes.
            if (pos != s->trackPos) {
                s->trackPos = pos;
                InvalidateRect(hwnd, nullptr, FALSE);
                notify(hwnd, s->model, SB_THUMBTRACK, pos);
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        if (s->tracking < 0) return 0;
        int code = s->tracking;
        // Cleared before the parent is told, so a repaint during those calls shows model.pos
        // rather than the drag position.
        s->tracking = -1;
        ReleaseCapture();
        // The final thumb position goes out before SB_ENDSCROLL, which closes every kind of press.
        if (code == SB_THUMBTRACK) notify(hwnd, s->model, SB_THUMBPOSITION, s->trackPos);
        notify(hwnd, s->model, SB_ENDSCROLL, s->model.pos);
        // If the parent did not take the new position, this repaint puts the thumb back at
        // model.pos.
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_KEYDOWN: {
        static const struct {
            WPARAM key;
            int code;
        } kKeys[] = {{VK_UP, SB_LINEUP},    {VK_LEFT, SB_LINEUP},     {VK_DOWN, SB_LINEDOWN},
                     {VK_RIGHT, SB_LINEDOWN}, {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN},
                     {VK_HOME, SB_TOP},      {VK_END, SB_BOTTOM}};
        for (const auto& k : kKeys) {
            if (k.key != wParam) continue;
            notify(hwnd, s->model, k.code, s->model.pos);
            notify(hwnd, s->model, SB_ENDSCROLL, s->model.pos);
        }
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The bars of a window that a list box or an edit draws itself.
ScrollModel* windowBar(HWND hwnd, int bar) { return modelOf(hwnd, bar); }

// Pointers obtained from windowBar for this window dangle after this call.
void forgetWindowBars(HWND hwnd) { windowBars().erase(hwnd); }

}  // namespace hubwin::controls

using namespace hubwin::controls;

// Returns the previous position, or 0 when there is no such bar, so 0 alone does not tell the two
// apart. The position is clamped first, and a call that changes nothing does not repaint.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    ScrollModel* m = modelOf(hwnd, bar);
    if (!m) return 0;
    int old = m->pos;
    m->pos = m->clamp(pos);
    if (redraw && old != m->pos) repaintBar(hwnd, bar);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    ScrollModel* m = modelOf(hwnd, bar);
    return m ? m->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    ScrollModel* m = modelOf(hwnd, bar);
    if (!m) return;
    // Reversed limits are put in order, since clamp and scrollable rely on minPos not exceeding
    // maxPos.
    if (maxPos < minPos) std::swap(minPos, maxPos);
    m->minPos = minPos;
    m->maxPos = maxPos;
    // A narrower range pulls the position along: 80 becomes 50 when the range shrinks to 0 to 50.
    m->pos = m->clamp(m->pos);
    if (redraw) repaintBar(hwnd, bar);
}

// Either pointer may be null; without a bar both limits read as 0.
void GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    ScrollModel* m = modelOf(hwnd, bar);
    if (minPos) *minPos = m ? m->minPos : 0;
    if (maxPos) *maxPos = m ? m->maxPos : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOWNA : SW_HIDE);
        return;
    }
    if (!hubwin::internal::findWindow(hwnd)) return;
    WindowBars& b = windowBars()[hwnd];
    if (bar == SB_HORZ || bar == SB_BOTH) b.shownHorz = show != FALSE;
    if (bar == SB_VERT || bar == SB_BOTH) b.shownVert = show != FALSE;
    InvalidateRect(hwnd, nullptr, TRUE);
}

BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows) {
    // modelOf knows no SB_BOTH, so the vertical bar stands for the pair and its flag is copied to
    // the horizontal one below.
    ScrollModel* m = modelOf(hwnd, bar == SB_BOTH ? SB_VERT : bar);
    if (!m) return FALSE;
    m->enabled = arrows != ESB_DISABLE_BOTH;
    if (bar == SB_BOTH)
        if (ScrollModel* h = modelOf(hwnd, SB_HORZ)) h->enabled = m->enabled;
    repaintBar(hwnd, bar);
    return TRUE;
}
