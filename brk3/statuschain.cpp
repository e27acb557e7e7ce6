// The status window's poll cycle: the TemplateChain of idle 404 and first
// 400 that walks the chassis slot by slot and each board's ports two by
// two, what every reply stores and draws, and how the ports are coloured
// in each view and counter kind; and the window's other replies (the port
// walks' sets, the name reads, the source search, the lock set), which
// never move the cycle.
#include <faultlib.h>
#include <handylib.h>
#include <torv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cells.h"
#include "graph.h"
#include "status.h"

namespace brk3 {

using templatechain::ReplyValue;

namespace {

// A text field of a reply, bounded by its size whether or not the agent's
// text filled it.
void textAt(const uint8_t* reply, size_t at, size_t size, char* out, size_t outSize) {
    const size_t n = std::min(strnlen(reinterpret_cast<const char*>(reply + at), size), outSize - 1);
    std::memcpy(out, reply + at, n);
    out[n] = 0;
}

BYTE slotIndex(HWND hwnd) { return HANDYGETWINDOWBYTE(hwnd, kByteSlot); }
BYTE cyclePort(HWND hwnd) { return HANDYGETWINDOWBYTE(hwnd, kBytePort); }

// The second port of the pair the cycle asks: the next one, or the port
// itself when it is the board's last.
BYTE secondPort(HWND hwnd) {
    const BYTE port = cyclePort(hwnd);
    HWND c = BoardControl(hwnd, slotIndex(hwnd));
    const BYTE count = c ? LOBYTE(TORVGETPORTCOUNT(c)) : 0;
    return port == count ? port : BYTE(port + 1);
}

bool sendStatusTemplate(HWND hwnd, WORD templ) {
    uint8_t instance[4] = {BYTE(slotIndex(hwnd) + 1), cyclePort(hwnd), secondPort(hwnd), 0};
    if (templ == kTplPortPair) {
        const WORD kind = GetWindowWord(hwnd, kWordKind);
        instance[3] = BYTE(kind < 40 && kind != kKindCollisions ? kind : kKindErrors);
    }
    if (templatechain::SendTemplateGet(hwnd, BannerOf(hwnd), LibraryOf(hwnd), HANDYMAPCODE(kMapCodePoll), templ,
                                       instance))
        return true;
    ShowFailure(hwnd, kStrTransmissionFailure);
    return false;
}

bool isPortlessType(WORD type) { return type == 34 || type == 35 || type == 42 || type == 43; }

// The slot a board reply is about: the cycle's own. A reply naming another
// slot is traced and taken as the cycle's.
int cycleSlot(HWND hwnd, uint32_t replied) {
    const int slot = slotIndex(hwnd) + 1;
    if (replied != uint32_t(slot))
        HANDYTRACE("a board reply names another slot", "cycleSlot", __LINE__, "b3status");
    return slot;
}

// The common tail of the board replies: the next occupied slot, or the
// end of the cycle.
WORD nextSlot(HWND hwnd) {
    const int n = NextBoardSlot(HANDYGETWINDOWBYTE(hwnd, kByteSlotMask), slotIndex(hwnd) + 1);
    if (n > kSlots) {
        HANDYSETWINDOWBYTE(hwnd, kByteSlot, 0);
        return kTplIdle;
    }
    HANDYSETWINDOWBYTE(hwnd, kByteSlot, BYTE(n - 1));
    return GetWindowWord(hwnd, kWordVariant) ? kTplBoardMasks : kTplRingMask;
}

// The next slot after a token ring board, the drawn span erased when the
// cycle ends there.
WORD nextSlotAfterRing(HWND hwnd) {
    const WORD next = nextSlot(hwnd);
    if (next == kTplIdle)
        ClearHlmSpan(hwnd);
    return next;
}

// The board part of the cycle for the slot of byte 5: 409 or 517 decide
// how the board is read. The cycle starts at the first occupied slot.
WORD firstBoard(HWND hwnd) {
    BYTE mask = 0;
    {
        TableLock table(hwnd);
        if (table)
            mask = table->chassisMask;
    }
    const int slot = slotIndex(hwnd) + 1;
    if (!(mask & (1u << (slot - 1)))) {
        const int n = NextBoardSlot(mask, slot);
        if (n > kSlots)
            return kTplIdle;
        HANDYSETWINDOWBYTE(hwnd, kByteSlot, BYTE(n - 1));
    }
    return GetWindowWord(hwnd, kWordVariant) ? kTplBoardMasks : kTplRingMask;
}

// The ports shown after a board's count is known: a board of at most 12
// ports shows them all (slot 1 with its extra port one more), a larger one
// ports 1 to 10 until the user scrolls it.
void showPortWindow(HWND hwnd, int id, DWORD count) {
    if (count > 12) {
        SetShownPorts(hwnd, id, count);
        return;
    }
    const bool extra = id == 0 && GetWindowWord(hwnd, kWordExtraPort);
    SET_BOARD_TOP_PORT(hwnd, id, 0);
    SET_BOARD_BOTTOM_PORT(hwnd, id, WORD(extra ? count : count ? count - 1 : 0));
}

void showTypeOnly(HWND hwnd, int id, DWORD type) {
    HWND c = BoardControl(hwnd, id);
    if (!c)
        return;
    TORVSETBOARDKIND(c, TORV_KIND_TYPEONLY);
    TORVSETBOARDTYPE(c, LOWORD(type));
    TORVSETBOARDTYPETEXT(c, HANDYBOARDTYPETEXT(type));
    TORVSETPORTCOUNT(c, 0);
}

WORD boardMasks(HWND hwnd, const uint8_t* v, bool withProbe) {
    const BYTE ring = LOBYTE(ReplyValue(v, 0));
    HANDYSETWINDOWBYTE(hwnd, kByteRingMask, ring);
    const int s = cycleSlot(hwnd, ReplyValue(v, withProbe ? 8 : 4));
    const unsigned bit = 1u << (s - 1);
    if (ring & bit) {
        if (GetWindowWord(hwnd, kWordBus))
            return MarkHlmSpanShown(hwnd) ? kTplBus : kTplIdle;
        return kTplRingBoard;
    }
    if (withProbe && (ReplyValue(v, 4) & bit))
        return kTplTypeProbe;
    return kTplEthernetBoard;
}

// ---- Port colours ------------------------------------------------------------

BYTE statusCode(WORD kind, uint32_t admin, uint32_t segment, uint32_t link) {
    if (kind == kKindAdmin)
        return admin == 1 ? 2 : admin == 2 ? 1 : 0;
    if (kind == kKindLink)
        return link == 1 ? 19 : link == 2 ? 18 : 21;
    if (admin == 1)
        return 2;
    if (admin == 2)
        return segment == 2 ? 3 : link == 1 ? 4 : 1;
    return 0;
}

WORD clamp16(uint64_t v) { return WORD(std::min<uint64_t>(v, 0xFFFF)); }

// One Ethernet port of a pair reply.
struct PortValues {
    uint32_t segment, admin, link, bytes, collisions7, collisions6, packets, type, kind;
};

void showEthernetPort(HWND hwnd, HWND c, int slot, int port, const PortValues& p, SlotRecord* record) {
    if (!c || port < 1)
        return;
    const WORD index = WORD(port - 1);
    TORVSETPORTSTATE(c, index, statusCode(GetWindowWord(hwnd, kWordKind), p.admin, p.segment, p.link));
    TORVSETPORTTYPE(c, index, WORD(p.type));
    if (!record || port > kTablePorts) {
        if (port > kTablePorts)
            HANDYTRACE("no samples kept beyond port 24", "showEthernetPort", __LINE__, "b3status");
        return;
    }
    (void)slot;
    SlotRecord& r = *record;
    const bool sampled = r.sampled[index] != 0;
    ShowOnePortLoad(c, index, p.bytes, r);
    const uint32_t sum = p.collisions6 + p.collisions7;
    const uint32_t dC = sum - r.collisions[index];
    const uint32_t dP = p.packets - r.packets[index];
    if (sampled) {
        const uint64_t whole = uint64_t(dC) + dP;
        TORVSETPORTCOLLISIONS(c, index, whole ? clamp16(uint64_t(dC) * 10000 / whole) : 0);
        const uint32_t dK = p.kind - r.kind[index];
        TORVSETPORTVALUE(c, index,
                         dP == 0 || dK == 0 || r.kind[index] == 0 ? 0 : clamp16(uint64_t(dK) * 10000 / dP));
    }
    r.collisions[index] = sum;
    r.kind[index] = p.kind;
    r.packets[index] = p.packets;
}

void showEthernetPair(HWND hwnd, const PortValues (&pair)[2]) {
    const int id = slotIndex(hwnd);
    HWND c = BoardControl(hwnd, id);
    const int ports[2] = {cyclePort(hwnd), secondPort(hwnd)};
    TableLock table(hwnd);
    SlotRecord* record = table ? &table->slots[id] : nullptr;
    for (int k = 0; k < 2; ++k)
        showEthernetPort(hwnd, c, id + 1, ports[k], pair[k], record);
}

BYTE stationCode(WORD kind, uint32_t admin, uint32_t ring) {
    if (kind == kKindAdmin)
        return admin == 1 ? 2 : admin == 2 ? 1 : 0;
    if (kind == kKindLink)
        return ring == 1 || ring == 2 ? 19 : 21;
    if (admin == 1)
        return ring == 2 ? 8 : ring == 1 ? 7 : 0;
    if (admin == 2)
        return ring == 2 ? 5 : ring == 1 ? 6 : 0;
    return 0;
}

BYTE ringPortCode(WORD kind, uint32_t admin, int port, int count) {
    if (kind == kKindAdmin)
        return admin == 1 ? 2 : admin == 2 ? 1 : 0;
    if (kind == kKindLink)
        return 21;
    const bool in = port == count - 1, out = port == count;
    if (admin == 1)
        return in ? 9 : out ? 10 : 0;
    if (admin == 2)
        return in ? 11 : out ? 12 : 0;
    return 0;
}

// A token ring pair: station ports (407) or ring ports (408).
void showRingPair(HWND hwnd, const uint8_t* v, bool station) {
    HWND c = BoardControl(hwnd, slotIndex(hwnd));
    if (!c)
        return;
    const WORD kind = GetWindowWord(hwnd, kWordKind);
    const int count = int(ReplyValue(v, 8));
    const int ports[2] = {cyclePort(hwnd), secondPort(hwnd)};
    for (int k = 0; k < 2; ++k) {
        if (ports[k] < 1)
            continue;
        const WORD index = WORD(ports[k] - 1);
        if (station) {
            TORVSETPORTSTATE(c, index, stationCode(kind, ReplyValue(v, 32 + 4 * k), ReplyValue(v, 24 + 4 * k)));
            TORVSETPORTTYPE(c, index, 1);
        } else {
            TORVSETPORTSTATE(c, index, ringPortCode(kind, ReplyValue(v, 24 + 4 * k), ports[k], count));
            TORVSETPORTTYPE(c, index, 2);
        }
    }
}

bool isRingPortBoardType(WORD type) {
    switch (type) {
    case 49: case 51: case 305: case 307: case 58: case 314: case 570: case 56:
        return true;
    default:
        return false;
    }
}

// ---- The replies of the cycle -----------------------------------------------------

WORD chainReply(HWND hwnd, WORD templ, const uint8_t* v) {
    switch (templ) {
    case kTplChassis: {
        {
            TableLock table(hwnd);
            if (table)
                table->chassisMask = LOBYTE(ReplyValue(v, 21));
        }
        if (ReplyValue(v, 25) == 2) {
            SetWindowWord(hwnd, kWordBus, 1);
            ResetHlmSpan(hwnd);
        }
        return kTplVariant;
    }
    case kTplVariant:
        if (ReplyValue(v, 0) == 2) {
            SetWindowWord(hwnd, kWordVariant, 1);
            return kTplUptime;
        }
        return kTplExtraPort;
    case kTplExtraPort:
        SetWindowWord(hwnd, kWordExtraPort, 1);
        return kTplUptime;
    case kTplUptime: {
        char text[32] = {};
        FormatUptimeText(ReplyValue(v, 0), text);
        SetDlgItemText(hwnd, kIdUptime, text);
        return kTplClock;
    }
    case kTplClock: {
        char time[9] = {}, date[9] = {}, shown[16];
        textAt(v, 0, 9, time, sizeof time);
        textAt(v, 9, 9, date, sizeof date);
        // Six characters each; a shorter text leaves blanks.
        auto six = [](const char* t, char sep, char* out, size_t size) {
            char c[6];
            for (int i = 0; i < 6; ++i)
                c[i] = i < int(std::strlen(t)) ? t[i] : ' ';
            std::snprintf(out, size, "%c%c%c%c%c%c%c%c", c[0], c[1], sep, c[2], c[3], sep, c[4], c[5]);
        };
        six(time, ':', shown, sizeof shown);
        SetDlgItemText(hwnd, kIdTime, shown);
        six(date, '/', shown, sizeof shown);
        SetDlgItemText(hwnd, kIdDate, shown);
        return kTplDeviceGraph;
    }
    case kTplDeviceGraph: {
        HGLOBAL graph = static_cast<HGLOBAL>(GetWindowWord(hwnd, kWordGraph));
        if (auto* state = static_cast<B3GraphState*>(graph ? GlobalLock(graph) : nullptr)) {
            state->currentTick = GetTickCount();
            GlobalUnlock(graph);
            SampleB3Graph(hwnd, v + kGraphCountersAt, graph);
        }
        return kTplLock;
    }
    case kTplLock: {
        const BYTE lock = LOBYTE(ReplyValue(v, 0));
        if (HANDYGETWINDOWBYTE(hwnd, kByteLock) != lock) {
            HANDYSETWINDOWBYTE(hwnd, kByteLock, lock);
            InvalidateRect(hwnd, &kLockRect, TRUE);
        }
        return firstBoard(hwnd);
    }
    case kTplBoardMasks:
        return boardMasks(hwnd, v, true);
    case kTplRingMask:
        return boardMasks(hwnd, v, false);
    case kTplTypeProbe: {
        const WORD type = LOWORD(ReplyValue(v, 0));
        if (type == 190)
            return kTplProbedBoard;
        if (isPortlessType(type))
            return kTplEthernetBoard;
        // Another type is no board this window can draw: the next slot.
        return nextSlot(hwnd);
    }
    case kTplProbedBoard: {
        SyncBoardControls(hwnd, LOBYTE(ReplyValue(v, 4)));
        const int s = cycleSlot(hwnd, ReplyValue(v, 8));
        showTypeOnly(hwnd, s - 1, ReplyValue(v, 12));
        const BYTE ring = LOBYTE(ReplyValue(v, 0));
        if (s < kSlots && NextBoardSlot(ring, s) == s + 1) {
            HANDYSETWINDOWBYTE(hwnd, kByteSlot, BYTE(s));
            return kTplProbedBoard;
        }
        return nextSlot(hwnd);
    }
    case kTplBus: {
        uint8_t reply[16];
        std::memcpy(reply, v, sizeof reply);
        const uint32_t slot = uint32_t(cycleSlot(hwnd, ReplyValue(v, 12)));
        std::memcpy(reply + 12, &slot, 4);
        return HandleHlmConnectionReply(hwnd, reply);
    }
    case kTplRingBoard: {
        SyncBoardControls(hwnd, LOBYTE(ReplyValue(v, 0)));
        const int s = cycleSlot(hwnd, ReplyValue(v, 4));
        const int id = s - 1;
        SET_TR_BOARD_SPEED(hwnd, id, ReplyValue(v, 20));
        ShowRingBoardPortsAndType(hwnd, id, v);
        ShowRingBoardPortsAndValue(hwnd, id, v);
        const uint32_t ports = ReplyValue(v, 8);
        showPortWindow(hwnd, id, ports);
        if (ports == 0)
            return nextSlotAfterRing(hwnd);
        HANDYSETWINDOWBYTE(hwnd, kBytePort, 1);
        return ReplyValue(v, 16) == ports ? kTplRingPair : kTplStationPair;
    }
    case kTplStationPair: {
        showRingPair(hwnd, v, true);
        const BYTE port = BYTE(cyclePort(hwnd) + 2);
        HANDYSETWINDOWBYTE(hwnd, kBytePort, port);
        const uint32_t count = ReplyValue(v, 8);
        if (count < port)
            return nextSlotAfterRing(hwnd);
        if (count == uint32_t(port) + 1 && isRingPortBoardType(LOWORD(ReplyValue(v, 12))))
            return kTplRingPair;
        return kTplStationPair;
    }
    case kTplRingPair: {
        showRingPair(hwnd, v, false);
        const BYTE port = BYTE(cyclePort(hwnd) + 2);
        HANDYSETWINDOWBYTE(hwnd, kBytePort, port);
        return ReplyValue(v, 8) >= port ? kTplRingPair : nextSlotAfterRing(hwnd);
    }
    case kTplEthernetBoard: {
        SyncBoardControls(hwnd, LOBYTE(ReplyValue(v, 37)));
        const int s = cycleSlot(hwnd, ReplyValue(v, 21));
        const int id = s - 1;
        const uint32_t type = ReplyValue(v, 29);
        WORD next;
        if (isPortlessType(LOWORD(type))) {
            showTypeOnly(hwnd, id, type);
            next = nextSlot(hwnd);
        } else {
            const uint32_t ports = ReplyValue(v, 25);
            ShowBoardPortsAndType(hwnd, id, v);
            ShowExtraPortCount(hwnd, id, ports);
            showPortWindow(hwnd, id, ports);
            if (ports == 0) {
                next = nextSlot(hwnd);
            } else {
                HANDYSETWINDOWBYTE(hwnd, kBytePort, 1);
                next = LOWORD(type) < 16 || LOWORD(type) == 182 ? kTplTwoPortBoard : kTplPortPair;
            }
        }
        if (GetWindowWord(hwnd, kWordBus)) {
            if (!GetWindowWord(hwnd, kWordSpan))
                return kTplIdle;
            ClearHlmSpan(hwnd);
        }
        return next;
    }
    case kTplPortPair: {
        PortValues pair[2];
        for (int k = 0; k < 2; ++k)
            pair[k] = {ReplyValue(v, 28 + 4 * k), ReplyValue(v, 36 + 4 * k), ReplyValue(v, 44 + 4 * k),
                       ReplyValue(v, 52 + 4 * k), ReplyValue(v, 60 + 4 * k), ReplyValue(v, 68 + 4 * k),
                       ReplyValue(v, 76 + 4 * k), ReplyValue(v, 84 + 4 * k), ReplyValue(v, 92 + 4 * k)};
        showEthernetPair(hwnd, pair);
        const BYTE port = BYTE(cyclePort(hwnd) + 2);
        HANDYSETWINDOWBYTE(hwnd, kBytePort, port);
        return ReplyValue(v, 0) >= port ? kTplPortPair : nextSlot(hwnd);
    }
    case kTplTwoPortBoard: {
        // The two ports carry no status objects: shown enabled with link,
        // of no port type, without a counter column.
        PortValues pair[2];
        for (int k = 0; k < 2; ++k)
            pair[k] = {1, 2, 2, ReplyValue(v, 24 + 4 * k), ReplyValue(v, 32 + 4 * k), ReplyValue(v, 40 + 4 * k),
                       ReplyValue(v, 48 + 4 * k), 0, 0};
        showEthernetPair(hwnd, pair);
        return nextSlot(hwnd);
    }
    default:
        return kTplIdle;
    }
}

// Templates of the cycle: a late or stray reply of one of them moves
// nothing and shows nothing.
bool isCycleTemplate(WORD templ) {
    switch (templ) {
    case kTplChassis: case kTplClock: case kTplEthernetBoard: case kTplPortPair: case kTplRingBoard:
    case kTplStationPair: case kTplRingPair: case kTplBoardMasks: case kTplBus: case kTplUptime:
    case kTplExtraPort: case kTplDeviceGraph: case kTplTwoPortBoard: case kTplTypeProbe: case kTplProbedBoard:
    case kTplVariant: case kTplRingMask:
        return true;
    default:
        return false;
    }
}

// One awaited reply of the window's own requests less; false when none
// was awaited.
bool takeAwaited(uint8_t& count) {
    if (!count)
        return false;
    --count;
    return true;
}

// The name prompts of the board and port menus, answered by 415 and 475.
void nameReply(HWND hwnd, WORD templ, const uint8_t* v) {
    const bool port = templ == kTplPortName;
    char name[34] = {};
    textAt(v, 0, 33, name, sizeof name);
    name[21] = 0;
    const uint32_t board = ReplyValue(v, 33), number = port ? ReplyValue(v, 37) : 0;
    if (!EditOneTitle(LibraryOf(hwnd), hwnd, name, port ? "Enter Port Name" : "Enter Board Name", 21, nullptr))
        return;
    if (board < 1 || board > kSlots || (port && (number < 1 || number > 255))) {
        HANDYTRACE("a name reply of no board or port", "nameReply", __LINE__, "b3status");
        return;
    }
    const CommClass cls = CommClass(GetWindowLong(hwnd, kLongCommClass));
    const uint32_t at[2] = {board, number};
    SET(cls, hwnd, port ? "commonP.portName" : "boardName", uint16_t(std::strlen(name)), uintptr_t(name),
        port ? 2 : 1, at, kSetFailedDone, kSetFailedError);
}

enum class Awaited { none, boardName, portName, search, lock, walk };

// Which of the window's own requests a reply of `templ` answers (one
// awaited reply is taken).
Awaited awaitedReply(HWND hwnd, WORD templ) {
    TableLock table(hwnd);
    if (!table)
        return Awaited::none;
    switch (templ) {
    case kTplBoardName:
        return takeAwaited(table->boardNameReads) ? Awaited::boardName : Awaited::none;
    case kTplPortName:
        return takeAwaited(table->portNameReads) ? Awaited::portName : Awaited::none;
    case kTplSourceAddress:
        return takeAwaited(table->searches) ? Awaited::search : Awaited::none;
    case kTplLock:
        return takeAwaited(table->lockSets) ? Awaited::lock : Awaited::none;
    case kTplStationWalk:
    case kTplRingWalk:
        return table->walkTemplate == templ - 400 ? Awaited::walk : Awaited::none;
    default:
        return Awaited::none;
    }
}

void onData(HWND hwnd, WORD templ, const uint8_t* v) {
    if (!v)
        return;
    if (kStatusChain.isAnswer(hwnd, templ)) {
        kStatusChain.advance(hwnd, templ, chainReply(hwnd, templ, v));
        return;
    }
    switch (awaitedReply(hwnd, templ)) {
    case Awaited::boardName:
    case Awaited::portName:
        nameReply(hwnd, templ, v);
        break;
    case Awaited::search:
        SourceAddressReply(hwnd, v);
        break;
    case Awaited::lock: {
        // The lock set's echo: the lock icon follows, the cycle does not move.
        const BYTE lock = LOBYTE(ReplyValue(v, 0));
        if (HANDYGETWINDOWBYTE(hwnd, kByteLock) != lock) {
            HANDYSETWINDOWBYTE(hwnd, kByteLock, lock);
            InvalidateRect(hwnd, &kLockRect, TRUE);
        }
        break;
    }
    case Awaited::walk:
        WalkReply(hwnd, templ, v);
        break;
    default:
        break;
    }
}

// A failure reply: the cycle's own stops the cycle (or takes its branch),
// a walk's ends the walk; each shows its box once.
void onFailure(HWND hwnd, UINT msg, WORD templ, LONG code) {
    const WORD box = msg == DORICM_RECVFAIL ? kStrReceptionFailure : msg == DORICM_SETFAIL ? kStrSetFailed
                                                                                          : kStrNotResponding;
    if (kStatusChain.isAnswer(hwnd, templ)) {
        if (msg == DORICM_RECVFAIL && templ == kTplExtraPort) {
            kStatusChain.advance(hwnd, templ, kTplUptime);
            return;
        }
        if (msg == DORICM_RECVFAIL && templ == kTplVariant && code == DORIC_NO_SUCH_OBJECT) {
            kStatusChain.advance(hwnd, templ, kTplExtraPort);
            return;
        }
        kStatusChain.fail(hwnd, templ);
        ShowFailure(hwnd, box);
        return;
    }
    if (isCycleTemplate(templ))
        return;  // late: the cycle has stopped already
    switch (awaitedReply(hwnd, templ)) {
    case Awaited::walk:
        EndWalk(hwnd);
        break;
    case Awaited::search:
        if (msg == DORICM_RECVFAIL) {
            ShowFailure(hwnd, kStrSourceNotFound);
            return;
        }
        break;
    default:
        break;
    }
    ShowFailure(hwnd, box);
}

} // namespace

const templatechain::TemplateChain kStatusChain = {kTplIdle, kTplChassis, sendStatusTemplate, kWordTemplate,
                                                   kWordOutstanding};

void ClearKindValues(HWND hwnd) {
    TableLock table(hwnd);
    if (!table)
        return;
    for (SlotRecord& s : table->slots)
        std::fill(std::begin(s.kind), std::end(s.kind), 0u);
}

void StatusReply(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WORD templ = WORD(wParam);
    switch (msg) {
    case DORICM_DATA:
        onData(hwnd, templ, reinterpret_cast<const uint8_t*>(lParam));
        break;
    case DORICM_RECVFAIL:
    case DORICM_SETFAIL:
    case DORICM_NORESPONSE:
        onFailure(hwnd, msg, templ, LONG(lParam));
        break;
    case kSetFailedError:
        ShowFailure(hwnd, kStrSetFailed);
        break;
    default:
        break;
    }
}

} // namespace brk3
