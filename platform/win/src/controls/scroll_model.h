// A scroll bar as drawn and hit: arrows at both ends, a track, and a
// square thumb placed by the position within the range. Used by the
// "scrollbar" control and by the bars of list boxes and edits.
#pragma once

#include "windows.h"

namespace hubwin::controls {

struct ScrollModel {
    int minPos = 0;
    int maxPos = 0;
    int pos = 0;
    bool vertical = true;
    bool enabled = true;

    int clamp(int p) const { return p < minPos ? minPos : p > maxPos ? maxPos : p; }
    bool scrollable() const { return enabled && maxPos > minPos; }
};

struct ScrollParts {
    RECT lineUp, lineDown, track, thumb;
};

ScrollParts scrollParts(const RECT& bar, const ScrollModel& m);
void drawScrollBar(HDC hdc, const RECT& bar, const ScrollModel& m);

// The bars a list box or an edit shows along its right and bottom edges,
// with the corner between them.
void drawEdgeBars(HDC hdc, const RECT* vbar, const ScrollModel& v, const RECT* hbar,
                  const ScrollModel& h);

// What a click at p does: an SB_ code, or SB_THUMBTRACK for the thumb,
// or -1 outside the bar.
int scrollHit(const RECT& bar, const ScrollModel& m, POINT p);
// The position the thumb shows when its centre is dragged to p.
int scrollPosAt(const RECT& bar, const ScrollModel& m, POINT p);

// The position a WM_HSCROLL / WM_VSCROLL code moves to from m.pos, in
// steps of line and page, kept within the range.
int scrolledTo(const ScrollModel& m, int code, int thumb, int line, int page);

// Width of a vertical bar (height of a horizontal one).
int scrollBarWidth();

}  // namespace hubwin::controls
