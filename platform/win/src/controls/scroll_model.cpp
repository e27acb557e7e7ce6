/*
 * Maps a scroll position to rectangles along a bar, and points on the bar back to scroll codes or
 * positions. scrollParts holds the geometry; painting, hit testing and thumb dragging all call it,
 * so what is drawn and what is clicked agree. The model is only read here, so a caller has to
 * store the resulting position itself.
 */
#include "src/controls/scroll_model.h"

#include <algorithm>

#include "src/controls/control_common.h"

namespace hubwin::controls {

// Steps may overshoot, since the final clamp brings them back: at 3 in a range of 0 to 100, a page
// up of 10 gives -7 and returns 0. A code not listed, such as SB_ENDSCROLL, keeps the current
// position.
int scrolledTo(const ScrollModel& m, int code, int thumb, int line, int page) {
    int p = m.pos;
    switch (code) {
    case SB_LINEUP: p -= line; break;
    case SB_LINEDOWN: p += line; break;
    case SB_PAGEUP: p -= page; break;
    case SB_PAGEDOWN: p += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: p = thumb; break;
    case SB_TOP: p = m.minPos; break;
    case SB_BOTTOM: p = m.maxPos; break;
    default: break;
    }
    return m.clamp(p);
}

int scrollBarWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

ScrollParts scrollParts(const RECT& bar, const ScrollModel& m) {
    ScrollParts p{};
    int len = m.vertical ? bar.bottom - bar.top : bar.right - bar.left;
    int thick = m.vertical ? bar.right - bar.left : bar.bottom - bar.top;
    // On a short bar the arrows shrink to share the length: 16 thick and 20 long gives two arrows
    // of 10 and an empty track.
    int arrow = std::min(thick, len / 2);
    auto span = [&](int a, int b) {
        return m.vertical ? RECT{bar.left, bar.top + a, bar.right, bar.top + b}
                          : RECT{bar.left + a, bar.top, bar.left + b, bar.bottom};
    };
    p.lineUp = span(0, arrow);
    p.lineDown = span(len - arrow, len);
    p.track = span(arrow, len - arrow);
    int trackLen = len - 2 * arrow;
    // Leaving early for an empty range also keeps the division below from dividing by zero.
    if (!m.scrollable() || trackLen < thick) {
        p.thumb = RECT{0, 0, 0, 0};
        return p;
    }
    int travel = trackLen - thick;
    // A bar 116 long and 16 thick has a track of 84 and a travel of 68, so position 50 of 0 to 100
    // puts the thumb at 16 + 34 = 50. The product is taken in 64 bits because travel times range
    // can exceed an int.
    int at = arrow + static_cast<int>(static_cast<long long>(travel) * (m.pos - m.minPos) /
                                      (m.maxPos - m.minPos));
    p.thumb = span(at, at + thick);
    return p;
}

void drawScrollBar(HDC hdc, const RECT& bar, const ScrollModel& m) {
    ScrollParts p = scrollParts(bar, m);
    fillRect(hdc, bar, GetSysColor(COLOR_SCROLLBAR));
    frameRect(hdc, bar, GetSysColor(COLOR_WINDOWFRAME));
    bool on = m.scrollable();
    arrowBox(hdc, p.lineUp, m.vertical ? Arrow::Up : Arrow::Left, on, false);
    arrowBox(hdc, p.lineDown, m.vertical ? Arrow::Down : Arrow::Right, on, false);
    if (!IsRectEmpty(&p.thumb)) {
        fillRect(hdc, p.thumb, GetSysColor(COLOR_BTNFACE));
        frameRect(hdc, p.thumb, GetSysColor(COLOR_WINDOWFRAME));
        RECT in = p.thumb;
        InflateRect(&in, -1, -1);
        bevel(hdc, in, false, 1);
    }
}

void drawEdgeBars(HDC hdc, const RECT* vbar, const ScrollModel& v, const RECT* hbar,
                  const ScrollModel& h) {
    if (vbar) drawScrollBar(hdc, *vbar, v);
    if (hbar) drawScrollBar(hdc, *hbar, h);
    if (vbar && hbar)
        fillRect(hdc, {vbar->left, hbar->top, vbar->right, hbar->bottom}, GetSysColor(COLOR_BTNFACE));
}

int scrollHit(const RECT& bar, const ScrollModel& m, POINT pt) {
    if (!PtInRect(&bar, pt) || !m.scrollable()) return -1;
    ScrollParts p = scrollParts(bar, m);
    if (PtInRect(&p.lineUp, pt)) return SB_LINEUP;
    if (PtInRect(&p.lineDown, pt)) return SB_LINEDOWN;
    if (PtInRect(&p.thumb, pt)) return SB_THUMBTRACK;
    bool before = m.vertical ? pt.y < p.thumb.top : pt.x < p.thumb.left;
    return before ? SB_PAGEUP : SB_PAGEDOWN;
}

int scrollPosAt(const RECT& bar, const ScrollModel& m, POINT pt) {
    ScrollParts p = scrollParts(bar, m);
    int thick = m.vertical ? bar.right - bar.left : bar.bottom - bar.top;
    int start = m.vertical ? p.track.top : p.track.left;
    int travel = (m.vertical ? p.track.bottom - p.track.top : p.track.right - p.track.left) - thick;
    if (travel <= 0) return m.pos;
    // Reverses the placement in scrollParts, measuring from the thumb's centre: on that same bar,
    // y = 58 gives 58 - 16 - 8 = 34, and 34 * 100 / 68 is position 50. The clamp lets a drag past
    // either end settle on the limit.
    int at = (m.vertical ? pt.y : pt.x) - start - thick / 2;
    at = std::clamp(at, 0, travel);
    return m.minPos + static_cast<int>(static_cast<long long>(at) * (m.maxPos - m.minPos + 0) /
                                           travel);
}

}  // namespace hubwin::controls
