// The status window's board controls, the backplane-bus (HLM) span that
// joins token ring boards on the picture and its edit dialog, and the
// management actions of the board and port menus: the port walks under
// the "WAITING" dialog, board automode, locking the ports, and the search
// for a source address with the flashing of the port found.
#include <faultlib.h>
#include <handylib.h>
#include <torv.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "cells.h"
#include "status.h"

namespace brk3 {

namespace {

uint32_t valueAt(const uint8_t* reply, size_t at) {
    uint32_t v;
    std::memcpy(&v, reply + at, 4);
    return v;
}

#pragma pack(push, 1)
struct HlmSpan {
    uint16_t start;    // the board control where the drawn span starts
    uint16_t low;      // low mark
    uint16_t current;  // the board last read
    uint16_t high;     // high mark
    uint16_t shown;
};
#pragma pack(pop)
static_assert(sizeof(HlmSpan) == 10);

class SpanLock {
public:
    explicit SpanLock(HWND hwnd)
        : handle_(static_cast<HGLOBAL>(GetWindowWord(hwnd, kWordSpan))),
          span(static_cast<HlmSpan*>(handle_ ? GlobalLock(handle_) : nullptr)) {}
    ~SpanLock() {
        if (span)
            GlobalUnlock(handle_);
    }
    SpanLock(const SpanLock&) = delete;
    SpanLock& operator=(const SpanLock&) = delete;

private:
    HGLOBAL handle_;

public:
    HlmSpan* const span;
};

const RECT kBusArea = {0, 21, 30, 37};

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

bool isOpen(HWND hwnd) { return hwnd && IsWindow(hwnd); }

// The search's notice, blue, under the chassis.
constexpr char kFlashNotice[] = "Source Ports are Flashing. Click to stop.";

} // namespace

HWND BoardControl(HWND hwnd, int id) { return id >= 0 && id < kSlots ? GetDlgItem(hwnd, id) : 0; }

WORD ViewModeForNewBoard(HWND hwnd) {
    switch (GetWindowWord(hwnd, kWordView)) {
    case kViewErrors:
        return GetWindowWord(hwnd, kWordKind) == kKindCollisions ? 2 : 5;
    case kViewProtocol:
    case kViewFramesize:
        return 5;
    case kViewLoad:
        return 1;
    case kViewPortType:
        return 4;
    default:
        return 0;
    }
}

void SyncBoardControls(HWND hwnd, BYTE mask) {
    const BYTE old = HANDYGETWINDOWBYTE(hwnd, kByteSlotMask);
    HANDYSETWINDOWBYTE(hwnd, kByteSlotMask, mask);
    for (int s = 1; s <= kSlots; ++s) {
        const BYTE bit = BYTE(1u << (s - 1));
        if ((old & bit) == (mask & bit))
            continue;
        if (mask & bit) {
            HWND c = TORVCREATEBOARD(LibraryOf(hwnd), hwnd, WORD(s - 1), 201 - 27 * (s - 1), 66, WORD(s),
                                     TORV_CALLER_BRK3, 0);
            if (!c) {
                ShowFailure(hwnd, kStrCantCreateChild);
                continue;
            }
            TORVSETVIEWMODE(c, ViewModeForNewBoard(hwnd));
            ShowWindow(c, SW_SHOWNA);
        } else if (HWND c = BoardControl(hwnd, s - 1)) {
            DestroyWindow(c);
        }
    }
}

void ShowExtraPortCount(HWND hwnd, int id, DWORD count) {
    HWND c = BoardControl(hwnd, id);
    if (!c)
        return;
    if (id == 0 && GetWindowWord(hwnd, kWordExtraPort)) {
        TORVSETPORTCOUNT(c, WORD(count + 1));
        TORVSETPORTSTATE(c, WORD(count), 20);
    } else {
        TORVSETPORTCOUNT(c, WORD(count));
    }
}

// ---- The backplane-bus span ----------------------------------------------------

void ResetHlmSpan(HWND hwnd) {
    SpanLock lock(hwnd);
    if (!lock.span)
        return;
    lock.span->start = lock.span->low = lock.span->high = lock.span->shown = 0;
}

bool MarkHlmSpanShown(HWND hwnd) {
    SpanLock lock(hwnd);
    if (!lock.span)
        return false;
    lock.span->shown = 1;
    return true;
}

void EditBus(HWND hwnd, WORD slot) {
    if (slot <= 1 || slot > kSlots)
        return;
    const int S = slot;
    // The ring goes on above (up) or below (down) the three boards shown.
    WORD up = 0, down = 0;
    for (int id = S; id <= kSlots; ++id) {
        const WORD bypass = GET_HLM_BYPASS(hwnd, id);
        if (bypass == 0)
            break;
        if (bypass == 1 && GET_HLM_RIGHT(hwnd, id) == 2) {
            up = 1;
            break;
        }
    }
    for (int id = S - 2; id >= 0; --id) {
        const WORD bypass = GET_HLM_BYPASS(hwnd, id);
        if (bypass == 0)
            break;
        if (bypass == 1 && GET_HLM_LEFT(hwnd, id) == 2) {
            down = 1;
            break;
        }
    }
    WORD record[TORV_HLMRECORD_WORDS] = {};
    record[0] = WORD(S);
    for (int k = 0; k < 3; ++k) {
        const int id = S - k;
        record[1 + 3 * k] = GET_HLM_LEFT(hwnd, id);
        record[2 + 3 * k] = GET_HLM_RIGHT(hwnd, id);
        record[3 + 3 * k] = GET_HLM_BYPASS(hwnd, id);
        record[10 + k] = GET_HLM_STATE(hwnd, id);
        record[15 + 3 * k] = GET_HLM_BYPASSLINE(hwnd, id);
        record[16 + 3 * k] = GET_HLM_LEFTARC(hwnd, id);
        record[17 + 3 * k] = GET_HLM_RIGHTARC(hwnd, id);
    }
    record[13] = up;
    record[14] = down;
    const DWORD left = record[4], right = record[5], bypass = record[6];
    if (!TORVEDITHLM(LibraryOf(hwnd), hwnd, record))
        return;
    const BYTE s = BYTE(S);
    if (record[6] != bypass) {
        const DWORD v = record[6];
        SendTemplateSet(hwnd, BannerOf(hwnd), kTplBusBypass, &v, LibraryOf(hwnd), s, 0);
    }
    if (left != 3 && record[4] != left) {
        const DWORD v = record[4];
        SendTemplateSet(hwnd, BannerOf(hwnd), kTplBusLeft, &v, LibraryOf(hwnd), s, 0);
    }
    if (right != 3 && record[5] != right) {
        const DWORD v = record[5];
        SendTemplateSet(hwnd, BannerOf(hwnd), kTplBusRight, &v, LibraryOf(hwnd), s, 0);
    }
}

// ---- Port walks ------------------------------------------------------------------

namespace {

// Runs the "WAITING" dialog over the walk; whatever ends it (the last
// answer, a failure, the user) the walk is over once it returns.
void waitForWalk(HWND hwnd, WORD templ) {
    {
        TableLock table(hwnd);
        if (table)
            table->walkTemplate = uint8_t(templ - 400);
    }
    DialogBox(LibraryOf(hwnd), "WAITING", hwnd, reinterpret_cast<DLGPROC>(B3WAITINGDLGPROC));
    SetWindowWord(hwnd, kWordWaiting, 0);
    if (!IsWindow(hwnd))
        return;
    TableLock table(hwnd);
    if (table)
        table->walkTemplate = 0;
}

bool sendWalkSet(HWND hwnd, WORD templ, DWORD value) {
    const BYTE slot = HANDYGETWINDOWBYTE(hwnd, kByteWalkSlot), port = HANDYGETWINDOWBYTE(hwnd, kByteWalkPort);
    return SendTemplateSet(hwnd, BannerOf(hwnd), templ, &value, LibraryOf(hwnd), slot, port);
}

WORD walkTemplate(HWND hwnd) {
    TableLock table(hwnd);
    return table && table->walkTemplate ? WORD(400 + table->walkTemplate) : 0;
}

} // namespace

void StartStationWalk(HWND hwnd, WORD slot, DWORD value) {
    if (slot < 1 || slot > kSlots || !BoardControl(hwnd, slot - 1))
        return;
    HANDYSETWINDOWBYTE(hwnd, kByteWalkSlot, BYTE(slot));
    HANDYSETWINDOWBYTE(hwnd, kByteWalkPort, 1);
    if (sendWalkSet(hwnd, kTplStationWalk, value))
        waitForWalk(hwnd, kTplStationWalk);
}

void StartRingWalk(HWND hwnd, WORD slot, DWORD value) {
    HWND c = slot >= 1 && slot <= kSlots ? BoardControl(hwnd, slot - 1) : 0;
    if (!c)
        return;
    const WORD n = TORVGETPORTCOUNT(c);
    if (n < 2 || n > 255)
        return;
    HANDYSETWINDOWBYTE(hwnd, kByteWalkSlot, BYTE(slot));
    HANDYSETWINDOWBYTE(hwnd, kByteWalkPort, BYTE(n - 1));
    if (sendWalkSet(hwnd, kTplRingWalk, value))
        waitForWalk(hwnd, kTplRingWalk);
}

void EndWalk(HWND hwnd) {
    HWND dialog = static_cast<HWND>(GetWindowWord(hwnd, kWordWaiting));
    SetWindowWord(hwnd, kWordWaiting, 0);
    {
        TableLock table(hwnd);
        if (table)
            table->walkTemplate = 0;
    }
    if (isOpen(dialog))
        SendMessage(dialog, kMsgEndWaiting, 0, 0);
}

void WalkReply(HWND hwnd, WORD templ, const uint8_t* values) {
    // Only the answer to the walk's own set goes on with it.
    if (walkTemplate(hwnd) != templ)
        return;
    HWND c = BoardControl(hwnd, HANDYGETWINDOWBYTE(hwnd, kByteWalkSlot) - 1);
    const int count = c ? TORVGETPORTCOUNT(c) : 0;
    const int bound = templ == kTplStationWalk && c && TORVHASRINGPORTS(c) ? count - 2 : count;
    const BYTE port = HANDYGETWINDOWBYTE(hwnd, kByteWalkPort);
    if (port < bound && port < 255) {
        HANDYSETWINDOWBYTE(hwnd, kByteWalkPort, BYTE(port + 1));
        if (!sendWalkSet(hwnd, templ, values ? valueAt(values, 0) : 0))
            EndWalk(hwnd);
    } else {
        EndWalk(hwnd);
    }
}

void AskAutomode(HWND hwnd, WORD slot) {
    if (MessageBox(hwnd, "Do you want to set board to AUTOMODE ?", "Board AUTOMODE", MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    const DWORD value = 2;
    SendTemplateSet(hwnd, BannerOf(hwnd), kTplAutomode, &value, LibraryOf(hwnd), BYTE(slot), 0);
}

void AskLockOrUnlock(HWND hwnd) {
    const bool locked = HANDYGETWINDOWBYTE(hwnd, kByteLock) == 2;
    if (MessageBox(hwnd, locked ? "Locked! Do you want to Unlock?" : "NOT Locked! Are you sure you want to Lock?",
                   "Lock/Unlock Ports", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const DWORD value = locked ? 1 : 2;
    if (SendTemplateSet(hwnd, BannerOf(hwnd), kTplLock, &value, LibraryOf(hwnd), 0, 0)) {
        TableLock table(hwnd);
        if (table && table->lockSets < 255)
            ++table->lockSets;
    }
}

// ---- The source address search ---------------------------------------------------

void SearchSourceAddress(HWND hwnd, const char* text) {
    BYTE mac[6] = {};
    if (!HANDYPARSEMAC(text, mac))
        return;
    if (!templatechain::SendTemplateGet(hwnd, BannerOf(hwnd), LibraryOf(hwnd), HANDYMAPCODE(kMapCodeSet),
                                        kTplSourceAddress, mac)) {
        ShowFailure(hwnd, kStrSearchNotSent);
        return;
    }
    TableLock table(hwnd);
    if (table && table->searches < 255)
        ++table->searches;
}

void SourceAddressReply(HWND hwnd, const uint8_t* values) {
    const BYTE b = values[0], p = values[1];
    HWND c = b >= 1 && b <= kSlots ? BoardControl(hwnd, b - 1) : 0;
    if (!c || p < 1 || p > TORVGETPORTCOUNT(c)) {
        MessageBox(hwnd, "Source Address Not Found", "Find Source Address", MB_OK | MB_ICONINFORMATION);
        return;
    }
    TORVFLASHPORT(c, WORD(p - 1), 1);
    if (!GetDlgItem(hwnd, kIdFlashNotice)) {
        HWND notice = CreateWindow("helvtext", kFlashNotice, WS_CHILD, 41, 329, 300, 14, hwnd,
                                   HMENU(kIdFlashNotice), LibraryOf(hwnd), nullptr);
        if (notice) {
            WIDGSETTEXTCOLOR(notice, RGB(0, 0, 255));
            ShowWindow(notice, SW_SHOWNA);
            UpdateWindow(notice);
        }
    }
    SetCapture(hwnd);
    HANDYSETWINDOWBYTE(hwnd, kByteFlashing, 1);
}

bool StopSourceFlashing(HWND hwnd) {
    if (!HANDYGETWINDOWBYTE(hwnd, kByteFlashing))
        return false;
    BOOL flag = TRUE;
    StopFlashingPorts(hwnd, &flag, kIdFlashNotice);
    HANDYSETWINDOWBYTE(hwnd, kByteFlashing, 0);
    return true;
}

} // namespace brk3

using namespace brk3;

// ---- Shared by compilation ------------------------------------------------------------

void ShowBoardPortsAndType(HWND window, int id, const uint8_t FAR* reply) {
    HWND c = BoardControl(window, id);
    if (!c)
        return;
    const uint32_t type = valueAt(reply, 29);
    TORVSETBOARDTYPE(c, LOWORD(type));
    TORVSETPORTCOUNT(c, WORD(valueAt(reply, 25)));
    TORVSETBOARDTYPETEXT(c, HANDYBOARDTYPETEXT(type));
}

void ShowRingBoardPortsAndType(HWND window, int id, const uint8_t FAR* reply) {
    HWND c = BoardControl(window, id);
    if (!c)
        return;
    const uint32_t type = valueAt(reply, 12);
    TORVSETPORTCOUNT(c, WORD(valueAt(reply, 8)));
    TORVSETBOARDTYPE(c, LOWORD(type));
    TORVSETBOARDTYPETEXT(c, HANDYBOARDTYPETEXT(type));
}

void ShowRingBoardPortsAndValue(HWND window, int id, const uint8_t FAR* reply) {
    HWND c = BoardControl(window, id);
    if (!c)
        return;
    TORVSETPORTCOUNT(c, WORD(valueAt(reply, 8)));
    TORVSETRINGPORTS(c, WORD(valueAt(reply, 16)));
}

void SET_TR_BOARD_SPEED(HWND dialog, int id, DWORD speed) {
    if (HWND c = BoardControl(dialog, id))
        TORVSETRINGSPEED(c, LOWORD(speed));
}

namespace {
WORD readBoard(HWND window, int id, WORD (*get)(HWND)) {
    HWND c = BoardControl(window, id);
    return c ? get(c) : 0;
}
} // namespace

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
        const uint32_t port = valueAt(reply, 20 + 4 * k);
        if (port < 1 || port > kTablePorts) {
            HANDYTRACE("port number outside the board table", "ShowPortLoad", __LINE__, "b3status");
            continue;
        }
        ShowOnePortLoad(c, WORD(port - 1), valueAt(reply, 52 + 4 * k), *record);
    }
}

void DrawHlmSpan(HWND window, int upper, int lower, WORD on) {
    setSpanFlag(window, upper, TORVGETHLMRIGHTARC, TORVSETHLMRIGHTARC, on);
    setSpanFlag(window, lower, TORVGETHLMLEFTARC, TORVSETHLMLEFTARC, on);
    for (int id = lower + 1; id < upper; ++id)
        setSpanFlag(window, id, TORVGETHLMBYPASSLINE, TORVSETHLMBYPASSLINE, on);
}

WORD HandleHlmConnectionReply(HWND window, const uint8_t FAR* reply) {
    const uint32_t L = valueAt(reply, 0), R = valueAt(reply, 4), B = valueAt(reply, 8), S = valueAt(reply, 12);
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
            s.start = s.low = s.high = id;
        }
    } else {
        if (c)
            TORVSETHLMBYPASSLINE(c, 0);
        if (L == 1 || L == 3) {
            if (R == 2) {
                state = 4;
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
                s.start = id;
            } else {
                state = 2;
                DrawHlmSpan(window, id, s.start, s.high < s.start ? 1 : 0);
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
    s.shown = 0;
    if (s.low <= s.start && s.start < s.current)
        DrawHlmSpan(window, s.current, s.start, 0);
}

void PaintBevelFrames(HDC dc) {
    // The top bevel: ten lines from (1, 56), 218 long, each one pixel
    // right of and below the last.
    for (int i = 0; i < 10; ++i)
        PatBlt(dc, 1 + i, 56 + i, 218, 1, PATCOPY);
    const POINT top[] = {{1, 56}, {219, 56}, {229, 66}, {11, 66}, {1, 56}};
    Polyline(dc, top, 5);
    // The left bevel: ten columns 233 high.
    for (int i = 0; i < 10; ++i)
        PatBlt(dc, 1 + i, 56 + i, 1, 233, PATCOPY);
    const POINT left[] = {{1, 56}, {1, 289}, {11, 299}, {11, 66}, {1, 56}};
    Polyline(dc, left, 5);
    MoveToEx(dc, 1, 57, nullptr);
    LineTo(dc, 11, 67);
}
