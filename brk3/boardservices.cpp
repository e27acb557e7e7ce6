// The status window's board-control services (boardservices.h): board
// replies into TORV board controls, the HLM values the controls keep, the
// load of a port pair, the drawn HLM span, and the chassis bevels.
#include "boardservices.h"

#include <handylib.h>
#include <templatechain.h>
#include <torv.h>

#include <algorithm>
#include <cstring>

#include "brk3.h"

namespace brk3 {

using templatechain::ReplyValue;

namespace {

#pragma pack(push, 1)
// Turns device replies into the state of a window's board controls and reads that state back for
// callers. Port loads come from comparing a reply with the sample kept in the caller's slot
// record, so a port needs two replies before it shows a load. Connection replies are joined into a
// drawn span through one small record, kept in a global block whose handle is in a window word and
// locked for each use. Its start mark carries the open end from one reply to the next, and a high
// mark below start means a span is open.
struct HlmSpan {
    uint16_t start;    // the board control where the drawn span starts
    uint16_t low;      // low mark
    uint16_t current;  // the board last read
    uint16_t high;     // high mark
    uint16_t shown;
};
#pragma pack(pop)
static_assert(sizeof(HlmSpan) == 10);

// Holds the span block locked for one scope, so every early return unlocks it. A missing block or
// a failed lock leaves span null, which callers test before use.
class SpanLock {
public:
    explicit SpanLock(HWND hwnd)
        : handle_(static_cast<HGLOBAL>(GetWindowWord(hwnd, kWordSpan))),
          span(static_cast<HlmSpan*>(handle_ ? GlobalLock(handle_) : nullptr)) {}
    ~SpanLock() {
        if (span)
            GlobalUnlock(handle_);
    }
    // A copy would unlock the same block a second time.
    SpanLock(const SpanLock&) = delete;
    SpanLock& operator=(const SpanLock&) = delete;

private:
    // Must stay declared before span: members are initialised in declaration order, and span's
    // initialiser reads this handle.
    HGLOBAL handle_;

public:
    HlmSpan* const span;
};

const RECT kBusArea = {0, 21, 30, 37};

// Erases and repaints just the bus strip, at once rather than when the next paint message is
// handled.
void repaintBus(HWND control) {
    InvalidateRect(control, &kBusArea, TRUE);
    UpdateWindow(control);
}

// The span flag of one control, repainting it when it changed.
void setSpanFlag(HWND hwnd, int id, WORD (*get)(HWND), void (*set)(HWND, WORD), WORD on) {
    HWND c = BoardControl(hwnd, id);
    if (!c || get(c) == on)
        return;
    set(c, on);
    repaintBus(c);
}

// A result of 0 can mean either a stored 0 or an id without a control.
WORD readBoard(HWND window, int id, WORD (*get)(HWND)) {
    HWND c = BoardControl(window, id);
    return c ? get(c) : 0;
}

} // namespace

// The range check keeps an id outside the slots from reaching some other child of the window.
HWND BoardControl(HWND hwnd, int id) { return id >= 0 && id < kSlots ? GetDlgItem(hwnd, id) : 0; }

// Takes a zero-based port. The first sample of a port is only stored; later ones give a load over
// the time since the previous one. The sample is kept even when there is no control to show it.
void ShowOnePortLoad(HWND control, WORD port, uint32_t bytes, SlotRecord& r) {
    if (port >= kTablePorts)
        return;
    const uint32_t now = GetTickCount();
    if (r.sampled[port]) {
        // Unsigned differences stay right across one wrap of the counter: from 0xFFFFFFF0 to 0x10
        // gives 32.
        const uint32_t dt = now - r.ticks[port];
        const uint32_t dB = bytes - r.bytes[port];
        // The factor 200/25 is 8 bits a byte, so the result is kilobits per second: 125000 bytes
        // in 1000 ms give 1000. The 64-bit product cannot overflow, and two samples in the same
        // tick give 0 instead of a division by zero.
        const uint64_t load = dt == 0 ? 0 : uint64_t(dB) * 200 / (uint64_t(dt) * 25);
        if (control)
            TORVSETPORTLOAD(control, port, WORD(std::min<uint64_t>(load, 0xFFFF)));
    }
    r.bytes[port] = bytes;
    r.ticks[port] = now;
    r.sampled[port] = 1;
}

void ResetHlmSpan(HWND hwnd) {
    SpanLock lock(hwnd);
    if (!lock.span)
        return;
    // Equal marks mean that no span is open; the current board is left as it was.
    lock.span->start = lock.span->low = lock.span->high = lock.span->shown = 0;
}

bool MarkHlmSpanShown(HWND hwnd) {
    SpanLock lock(hwnd);
    if (!lock.span)
        return false;
    lock.span->shown = 1;
    return true;
}

} // namespace brk3

using namespace brk3;

void ShowBoardPortsAndType(HWND window, int id, const uint8_t FAR* reply) {
    HWND c = BoardControl(window, id);
    if (!c)
        return;
    // The control takes only the low word of the type, while the text is looked up with all 32
    // bits.
    const uint32_t type = ReplyValue(reply, 29);
    TORVSETBOARDTYPE(c, LOWORD(type));
    TORVSETPORTCOUNT(c, WORD(ReplyValue(reply, 25)));
    TORVSETBOARDTYPETEXT(c, HANDYBOARDTYPETEXT(type));
}

void ShowRingBoardPortsAndType(HWND window, int id, const uint8_t FAR* reply) {
    HWND c = BoardControl(window, id);
    if (!c)
        return;
    const uint32_t type = ReplyValue(reply, 12);
    TORVSETPORTCOUNT(c, WORD(ReplyValue(reply, 8)));
    TORVSETBOARDTYPE(c, LOWORD(type));
    TORVSETBOARDTYPETEXT(c, HANDYBOARDTYPETEXT(type));
}

void ShowRingBoardPortsAndValue(HWND window, int id, const uint8_t FAR* reply) {
    HWND c = BoardControl(window, id);
    if (!c)
        return;
    TORVSETPORTCOUNT(c, WORD(ReplyValue(reply, 8)));
    TORVSETRINGPORTS(c, WORD(ReplyValue(reply, 16)));
}

void SET_TR_BOARD_SPEED(HWND dialog, int id, DWORD speed) {
    if (HWND c = BoardControl(dialog, id))
        TORVSETRINGSPEED(c, LOWORD(speed));
}

WORD GET_TR_BOARD_SPEED(HWND dialog, int id) { return readBoard(dialog, id, TORVGETRINGSPEED); }
WORD GET_HLM_LEFT(HWND dialog, int id) { return readBoard(dialog, id, TORVGETHLMLEFT); }
WORD GET_HLM_RIGHT(HWND dialog, int id) { return readBoard(dialog, id, TORVGETHLMRIGHT); }
WORD GET_HLM_BYPASS(HWND dialog, int id) { return readBoard(dialog, id, TORVGETHLMBYPASS); }
WORD GET_HLM_LEFTARC(HWND dialog, int id) { return readBoard(dialog, id, TORVGETHLMLEFTARC); }
WORD GET_HLM_RIGHTARC(HWND dialog, int id) { return readBoard(dialog, id, TORVGETHLMRIGHTARC); }
WORD GET_HLM_BYPASSLINE(HWND dialog, int id) { return readBoard(dialog, id, TORVGETHLMBYPASSLINE); }
WORD GET_HLM_STATE(HWND dialog, int id) { return readBoard(dialog, id, TORVGETHLMSTATE); }

void ShowPortLoad(HWND window, int id, const uint8_t FAR* reply, uint8_t FAR* slotRecord) {
    auto* record = reinterpret_cast<SlotRecord*>(slotRecord);
    HWND c = BoardControl(window, id);
    for (int k = 0; k < 2; ++k) {
        const uint32_t port = ReplyValue(reply, 20 + 4 * k);
        // Ports in the reply count from 1. Testing before the subtraction keeps 0 from wrapping,
        // and a bad port skips only its own half of the pair.
        if (port < 1 || port > kTablePorts) {
            HANDYTRACE("port number outside the board table", "ShowPortLoad", __LINE__, "b3status");
            continue;
        }
        ShowOnePortLoad(c, WORD(port - 1), ReplyValue(reply, 52 + 4 * k), *record);
    }
}

// Ends the span with the right arc of the upper board and the left arc of the lower one, with
// bypass lines on the boards between. For 5 and 2, those are boards 3 and 4. Flags already at the
// wanted value cost no repaint.
void DrawHlmSpan(HWND window, int upper, int lower, WORD on) {
    setSpanFlag(window, upper, TORVGETHLMRIGHTARC, TORVSETHLMRIGHTARC, on);
    setSpanFlag(window, lower, TORVGETHLMLEFTARC, TORVSETHLMLEFTARC, on);
    for (int id = lower + 1; id < upper; ++id)
        setSpanFlag(window, id, TORVGETHLMBYPASSLINE, TORVSETHLMBYPASSLINE, on);
}

WORD HandleHlmConnectionReply(HWND window, const uint8_t FAR* reply) {
    const uint32_t L = ReplyValue(reply, 0), R = ReplyValue(reply, 4), B = ReplyValue(reply, 8), S = ReplyValue(reply, 12);
    if (S < 1 || S > kSlots) {
        HANDYTRACE("bus reply of no slot", "HandleHlmConnectionReply", __LINE__, "b3status");
        return kTplRingBoard;
    }
    SpanLock lock(window);
    if (!lock.span)
        return kTplRingBoard;
    HlmSpan& s = *lock.span;
    const WORD id = WORD(S - 1);
    HWND c = BoardControl(window, id);
    s.current = id;
    WORD state = 0;
    // A bypassed board with both neighbours at 2 leaves an open span untouched, so the span can
    // run across it.
    if (B == 2) {
        state = 1;
        if (c) {
            TORVSETHLMRIGHTARC(c, 0);
            TORVSETHLMLEFTARC(c, 0);
        }
        if (R != 2 && s.high <= s.start)
            DrawHlmSpan(window, id, s.start, 0);
        if (L != 2) {
            if (c)
                TORVSETHLMBYPASSLINE(c, 0);
            if (s.high <= s.start)
                DrawHlmSpan(window, id, s.start, 0);
            // All three marks on this board close whatever was open.
            s.start = s.low = s.high = id;
        }
    } else {
        if (c)
            TORVSETHLMBYPASSLINE(c, 0);
        if (L == 1 || L == 3) {
            if (R == 2) {
                state = 4;
                // With start 2 and high 0, a reply for board 5 draws the span from 2 to 5; without
                // an open span the same call erases.
                DrawHlmSpan(window, id, s.start, s.high < s.start ? 1 : 0);
            } else {
                state = 1;
                if (s.high < s.start)
                    DrawHlmSpan(window, id, s.start, 0);
                else if (c)
                    TORVSETHLMRIGHTARC(c, 0);
            }
            if (c)
                TORVSETHLMLEFTARC(c, 0);
            s.start = s.low = s.high = id;
        } else if (L == 2) {
            if (R != 2) {
                state = 3;
                if (s.high < s.start)
                    DrawHlmSpan(window, id, s.start, 0);
                else if (c)
                    TORVSETHLMRIGHTARC(c, 0);
                // Moving start alone lifts it above high, which opens a span here for a later
                // reply to complete.
                s.start = id;
            } else {
                state = 2;
                DrawHlmSpan(window, id, s.start, s.high < s.start ? 1 : 0);
                // High stays behind, so the span drawn up to this board remains open from it
                // onward.
                s.start = s.low = id;
            }
        }
    }
    if (c) {
        TORVSETHLMSTATE(c, state);
        TORVSETHLMLEFT(c, WORD(L));
        TORVSETHLMRIGHT(c, WORD(R));
        TORVSETHLMBYPASS(c, WORD(B));
        repaintBus(c);
    }
    return kTplRingBoard;
}

void ClearHlmSpan(HWND window) {
    SpanLock lock(window);
    if (!lock.span || !lock.span->shown)
        return;
    HlmSpan& s = *lock.span;
    // Cleared first, so a second call does nothing until the span is marked shown again.
    s.shown = 0;
    // Only an end still open behind the last board read has anything to erase.
    if (s.low <= s.start && s.start < s.current)
        DrawHlmSpan(window, s.current, s.start, 0);
}

void PaintBevelFrames(HDC dc) {
    const BevelGeometry& g = g_bevelFrames;
    // The top bevel: n rows from (x1, y1), W - n long, each one pixel right
    // of and below the last.
    for (int i = 0; i < g.n; ++i)
        PatBlt(dc, g.x1 + i, g.y1 + i, g.W - g.n, 1, PATCOPY);
    // The first point is repeated because Polyline does not close a figure. The outline follows
    // the fill so that it stays on top.
    const POINT top[] = {{g.x1, g.y1},
                         {g.x1 + g.W - g.n, g.y1},
                         {g.x1 + g.W, g.y1 + g.n},
                         {g.x1 + g.n, g.y1 + g.n},
                         {g.x1, g.y1}};
    Polyline(dc, top, 5);
    // The left bevel: n columns from (x0, y0), L - n high.
    for (int i = 0; i < g.n; ++i)
        PatBlt(dc, g.x0 + i, g.y0 + i, 1, g.L - g.n, PATCOPY);
    const POINT left[] = {{g.x0, g.y0},
                          {g.x0, g.y0 + g.L - g.n},
                          {g.x0 + g.n, g.y0 + g.L},
                          {g.x0 + g.n, g.y0 + g.n},
                          {g.x0, g.y0}};
    Polyline(dc, left, 5);
    // Polyline leaves the current position alone, so it is set here. This doubles the slanted edge
    // one pixel lower; LineTo omits its end point, so n of 3 draws three pixels.
    MoveToEx(dc, g.x0, g.y0 + 1, nullptr);
    LineTo(dc, g.x0 + g.n, g.y0 + g.n + 1);
}
