// The summary window ("BRK3SumStats", "BRK3 Summary Statistics"): one row
// per chassis slot with the board's name, its type and a bar of its
// percent load, errors or collisions between two rounds. Built from the
// layout template 1408; the bars, the scale, the heading and the banner
// are added here. The occupied slots are read every five seconds (in the
// engine), and each reading starts a round over the occupied slots, one
// board after another, unless one is still under way.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <title.h>
#include <widglib.h>

#include <cstring>

#include "brk3.h"
#include "summaryview.h"

namespace brk3 {

namespace {

using devwin::PollAttribute;
using devwin::PollRequestDef;

// Window words (14 extra bytes). Word 4's low byte is the slot index
// being read, its high byte the window's flags.
constexpr int kWordSample = 0, kWordMask = 2, kWordIndex = 4, kWordBoard = 6, kWordBase = 8, kLongClass = 10;
// A round is under way; the failure box of this outage was shown; a
// reading of this round failed.
constexpr WORD kFlagRound = 0x100, kFlagOutage = 0x200, kFlagRoundFailed = 0x400;
constexpr int kSlots = 8;

#pragma pack(push, 1)
struct SummarySample {
    uint16_t mask;
    uint32_t tick[kSlots], bytes[kSlots], errors[kSlots], collisions[kSlots], packets[kSlots];
};
struct BoardValues {
    char name[32];
    uint16_t type;
    uint32_t bytes, errors, transmitColls, receiveColls, packets;
};
#pragma pack(pop)
static_assert(sizeof(SummarySample) == 162);
static_assert(sizeof(BoardValues) == 54);

constexpr UINT kSlotsComplete = 2024, kSlotsOther = 2025, kSlotsEnd = 2026, kSlotsValue = 2027;
constexpr UINT kBoardComplete = 2030, kBoardOther = 2031, kBoardEnd = 2032, kBoardValue = 2033;
constexpr UINT kRingComplete = 2034, kRingOther = 2035, kRingEnd = 2036, kRingValue = 2037;
constexpr WORD kRequestRing = 1, kRequestSlots = 2, kRequestBoard = 3;
constexpr LONG kNoSuchName = 2;

const PollAttribute kSlotsAttributes[] = {{1, "deviceOccupiedSlots", nullptr, 0, 0}};
const PollAttribute kBoardAttributes[] = {
    {2, "boardName", nullptr, 0, 0},       {3, "boardType", nullptr, 0, 0},     {4, "boardRecBytes", nullptr, 0, 0},
    {5, "boardTotalPkts", nullptr, 0, 0},  {6, "boardTransColls", nullptr, 0, 0},
    {7, "boardRecColls", nullptr, 0, 0},   {8, "boardErrorPkts", nullptr, 0, 0}};
const PollAttribute kRingAttributes[] = {{2, "boardName", nullptr, 0, 0}, {3, "boardType", nullptr, 0, 0}};

const PollRequestDef kSlotsRequest = {kRequestSlots, "BRK3_SUMM", 5, kSlotsComplete, kSlotsValue, kSlotsOther,
                                      kSlotsEnd, kSlotsAttributes, 1};
const PollRequestDef kBoardRequest = {kRequestBoard, "BRK3_SUMM", 0, kBoardComplete, kBoardValue, kBoardOther,
                                      kBoardEnd, kBoardAttributes, 7};
const PollRequestDef kRingRequest = {kRequestRing, "BRK3_TRSUMM", 0, kRingComplete, kRingValue, kRingOther,
                                     kRingEnd, kRingAttributes, 2};

constexpr int kIdBanner = 201, kIdCancel = 202, kIdHelp = 203, kIdHeading = 4, kIdScale = 999;
constexpr int kIdName = 215, kIdType = 223, kIdBar = 231;
constexpr char kBoxCaption[] = "B3SSTAT";

// The view of the summaries, one for the library.
WORD g_view = kViewLoad;

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kLongClass)); }
int indexOf(HWND hwnd) { return LOBYTE(GetWindowWord(hwnd, kWordIndex)); }
WORD flagsOf(HWND hwnd) { return GetWindowWord(hwnd, kWordIndex) & 0xFF00; }
void setIndex(HWND hwnd, int index) {
    SetWindowWord(hwnd, kWordIndex, WORD(flagsOf(hwnd) | BYTE(index)));
}
void setFlag(HWND hwnd, WORD flag, bool on) {
    const WORD w = GetWindowWord(hwnd, kWordIndex);
    SetWindowWord(hwnd, kWordIndex, WORD(on ? w | flag : w & ~flag));
}
bool occupied(HWND hwnd, int index) {
    return index >= 0 && index < kSlots && ((GetWindowWord(hwnd, kWordMask) >> index) & 1);
}

// The banner's community; empty when it has none (the engine then sends
// its default community, a setting).
void agentCommunity(HWND hwnd, char* out) {
    out[0] = 0;
    TITLEGETCOMMUNITY(GetDlgItem(hwnd, kIdBanner), out);
    out[kCommunitySize - 1] = 0;
}

void startFor(HWND hwnd, const PollRequestDef& def, int index) {
    char c[kCommunitySize + 1];
    agentCommunity(hwnd, c);
    const uint32_t slot = uint32_t(index) + 1;
    if (&def == &kBoardRequest) {
        devwin::LockedRow<BoardValues> board(hwnd, kWordBoard);
        if (board.row)
            std::memset(board.row, 0, sizeof *board.row);
    }
    devwin::StartPollRequest(classOf(hwnd), hwnd, def, 1, &slot, 0, c);
}

// The round reads the occupied slots from `from` on, one at a time; it ends
// after the last (the next reading of the slots starts the next round).
// A round in which every reading succeeded ends the outage, if one was
// told: a board that fails round after round is told once.
void readFrom(HWND hwnd, int from) {
    for (int i = from; i < kSlots; ++i)
        if (occupied(hwnd, i)) {
            setIndex(hwnd, i);
            setFlag(hwnd, kFlagRound, true);
            startFor(hwnd, kBoardRequest, i);
            return;
        }
    setIndex(hwnd, 0);
    setFlag(hwnd, kFlagRound, false);
    if (!(flagsOf(hwnd) & kFlagRoundFailed))
        setFlag(hwnd, kFlagOutage, false);
}

void failure(HWND hwnd) {
    setFlag(hwnd, kFlagRoundFailed, true);
    if (flagsOf(hwnd) & kFlagOutage)
        return;
    setFlag(hwnd, kFlagOutage, true);
    FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
}
// A new round, from a reading of the slots that succeeded.
void startRound(HWND hwnd) {
    setFlag(hwnd, kFlagRoundFailed, false);
    readFrom(hwnd, 0);
}

void onSlots(HWND hwnd, WPARAM attr, LPARAM value) {
    if (attr != 1 || !value)
        return;
    const WORD mask = WORD(devwin::NumberValue(value) & 0xFF), old = GetWindowWord(hwnd, kWordMask);
    if (mask == old)
        return;
    STOPREQUEST(classOf(hwnd), kRequestBoard);
    STOPREQUEST(classOf(hwnd), kRequestRing);
    devwin::LockedRow<SummarySample> sample(hwnd, kWordSample);
    for (int i = 0; i < kSlots; ++i)
        if (((old >> i) & 1) && !((mask >> i) & 1)) {
            SetDlgItemText(hwnd, kIdName + i, "EMPTY");
            SetDlgItemText(hwnd, kIdType + i, "");
            WIDGBARSETVALUE(GetDlgItem(hwnd, kIdBar + i), 0);
            // A board put in later starts with its own first reading.
            if (sample.row)
                sample.row->tick[i] = 0;
        }
    SetWindowWord(hwnd, kWordMask, mask);
    if (sample.row)
        sample.row->mask = mask;
    // The round starts again over the slots as they are now.
    setFlag(hwnd, kFlagRound, false);
}

void onBoardValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    devwin::LockedRow<BoardValues> board(hwnd, kWordBoard);
    if (!board.row)
        return;
    BoardValues& b = *board.row;
    switch (attr) {
    case 2:
        if (occupied(hwnd, indexOf(hwnd)))
            devwin::CopyStringValue(value, b.name, sizeof b.name);
        break;
    case 3: b.type = uint16_t(devwin::NumberValue(value)); break;
    case 4: b.bytes = devwin::NumberValue(value); break;
    case 5: b.packets = devwin::NumberValue(value); break;
    case 6: b.transmitColls = devwin::NumberValue(value); break;
    case 7: b.receiveColls = devwin::NumberValue(value); break;
    case 8: b.errors = devwin::NumberValue(value); break;
    default: break;
    }
}

void updateRow(HWND hwnd, int i) {
    BoardValues b;
    {
        devwin::LockedRow<BoardValues> board(hwnd, kWordBoard);
        if (!board.row)
            return;
        b = *board.row;
    }
    SetDlgItemText(hwnd, kIdName + i, b.name);
    SetDlgItemText(hwnd, kIdType + i, HANDYBOARDTYPETEXT(b.type));
    if (!occupied(hwnd, i))
        return;
    devwin::LockedRow<SummarySample> sample(hwnd, kWordSample);
    if (!sample.row)
        return;
    SummarySample& s = *sample.row;
    const uint32_t now = GetTickCount(), collisions = b.transmitColls + b.receiveColls;
    if (s.tick[i])
        WIDGBARSETVALUE(GetDlgItem(hwnd, kIdBar + i),
                        SummaryBar(g_view, b.bytes - s.bytes[i], b.errors - s.errors[i],
                                   collisions - s.collisions[i], b.packets - s.packets[i], now - s.tick[i]));
    s.tick[i] = now ? now : 1;
    s.bytes[i] = b.bytes;
    s.errors[i] = b.errors;
    s.collisions[i] = collisions;
    s.packets[i] = b.packets;
}

void onRingValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    const int i = indexOf(hwnd);
    if (attr == 2 && occupied(hwnd, i)) {
        char name[32];
        devwin::CopyStringValue(value, name, sizeof name);
        SetDlgItemText(hwnd, kIdName + i, name);
    } else if (attr == 3) {
        SetDlgItemText(hwnd, kIdType + i, HANDYBOARDTYPETEXT(devwin::NumberValue(value)));
    }
}

void onEnd(HWND hwnd, UINT msg, WPARAM id, LPARAM status) {
    const int i = indexOf(hwnd);
    if (msg == kBoardEnd && id == kRequestBoard && LONG(status) == kNoSuchName) {
        // A board without Ethernet counters: its name and type alone.
        STOPREQUEST(classOf(hwnd), kRequestBoard);
        startFor(hwnd, kRingRequest, i);
        return;
    }
    // A slot found empty by the token ring request has lost its board since
    // the slots were read: the next reading empties its row.
    if (!(msg == kRingEnd && LONG(status) == kNoSuchName))
        failure(hwnd);
    // A board that fails is passed over; the round goes on.
    if (msg == kBoardEnd || msg == kRingEnd) {
        STOPREQUEST(classOf(hwnd), msg == kBoardEnd ? kRequestBoard : kRequestRing);
        if (flagsOf(hwnd) & kFlagRound)
            readFrom(hwnd, i + 1);
    }
}

void onCommand(HWND hwnd, WORD id) {
    switch (id) {
    case kIdHeading:
        if (HANDYTRACKMENU(g_instance, GetDlgItem(hwnd, kIdHeading), hwnd, "Status_Switch"))
            MessageBox(hwnd, "Error on menu load 'Status_Switch'", kBoxCaption, MB_OK);
        break;
    case kViewLoad:
    case kViewErrors:
    case kViewCollisions:
        g_view = id;
        SetDlgItemText(hwnd, kIdHeading, SummaryViewText(id));
        break;
    case kIdCancel: DestroyWindow(hwnd); break;
    case kIdHelp: HANDYSHOWHELP(hwnd, 4308, kHelpFile); break;
    default: break;
    }
}

HWND fail(HWND hwnd, WORD string) {
    if (string)
        FAULTSHOWID(g_instance, string, hwnd);
    DestroyWindow(hwnd);
    return 0;
}

} // namespace

HWND B3SUMMARYSTATSCREATE(HWND parent, HINSTANCE instance, int x, int y, LPCSTR community,
                          const DWORD FAR* address) {
    HWND hwnd = HANDYCREATEFROMTEMPLATE(parent, instance, x, y, 1408, 0L, kSummaryStatsClass, "brk3.dll");
    if (!hwnd)
        return 0;
    const char* c = community ? community : "";
    if (!CreateWindow("helvtext", "0%              50%            100%", WS_CHILD, 140, 40, 153, 16, hwnd,
                      HMENU(kIdScale), g_instance, nullptr) ||
        !WIDGCREATETEXTBOX(g_instance, hwnd, SummaryViewText(kViewLoad), kIdHeading, 40, 201, 130, 30))
        return fail(hwnd, kStrCantCreateChild);
    HWND banner = TITLECREATEDEVICE(g_instance, hwnd, 0L, 0, 0, kIdBanner, address, 0L, c, "sysName");
    if (!banner)
        return fail(hwnd, kStrCantCreateChild);
    HGLOBAL sample = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(SummarySample));
    SetWindowWord(hwnd, kWordSample, WORD(sample));
    HGLOBAL board = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BoardValues));
    SetWindowWord(hwnd, kWordBoard, WORD(board));
    if (!sample || !board)
        return fail(hwnd, kStrOutOfMemory);
    AgentAddress agent = {};
    TITLEGETADDRESS(banner, &agent);
    const CommClass cls = NEWCOMMCLSSTRUCT(g_instance, c, &agent);
    if (!cls) {
        MessageBox(hwnd, "Can't Create Comm Class", kBoxCaption, MB_OK | MB_ICONINFORMATION);
        return fail(hwnd, 0);
    }
    SetWindowWord(hwnd, kWordBase, 1);
    SetWindowLong(hwnd, kLongClass, LONG(cls));
    char cc[kCommunitySize + 1];
    agentCommunity(hwnd, cc);
    devwin::StartPollRequest(cls, hwnd, kSlotsRequest, 0, nullptr, 0, cc);
    g_view = kViewLoad;
    for (int i = 0; i < kSlots; ++i) {
        SetDlgItemText(hwnd, kIdName + i, "EMPTY");
        HWND bar = WIDGCREATEBAR(g_instance, hwnd, WORD(kIdBar + i), 142, 56 + 16 * i, 153, 16, WS_BORDER | 0x10,
                                 0x008000);
        if (!bar)
            return fail(hwnd, kStrCantCreateChild);
        WIDGBARSETRANGE(bar, 0, 100);
        WIDGBARSETVALUE(bar, 0);
        ShowWindow(bar, SW_SHOWNA);
    }
    return hwnd;
}

} // namespace brk3

using namespace brk3;

LRESULT FAR PASCAL B3SUMMARYSTATSPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        for (int word : {kWordSample, kWordMask, kWordIndex, kWordBoard, kWordBase})
            SetWindowWord(hwnd, word, 0);
        SetWindowLong(hwnd, kLongClass, 0);
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, WORD(wParam));
        return 0;
    case WM_SHOWWINDOW:
        if (wParam) {
            devwin::ShowChildren(hwnd, kIdBanner, 238);
            if (HWND scale = GetDlgItem(hwnd, kIdScale))
                ShowWindow(scale, SW_SHOWNA);
        }
        break;
    case WM_DESTROY:
        for (int word : {kWordSample, kWordBoard})
            if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, word))) {
                SetWindowWord(hwnd, word, 0);
                GlobalFree(block);
            }
        devwin::CloseClass(hwnd, kLongClass);
        HANDYCLOSEHELP(hwnd, kHelpFile);
        break;
    case kSlotsValue:
        onSlots(hwnd, wParam, lParam);
        return 0;
    case kSlotsComplete:
        if (!(flagsOf(hwnd) & kFlagRound))
            startRound(hwnd);
        return 0;
    case kBoardValue:
        onBoardValue(hwnd, wParam, lParam);
        return 0;
    case kBoardComplete: {
        STOPREQUEST(classOf(hwnd), kRequestBoard);
        const int i = indexOf(hwnd);
        updateRow(hwnd, i);
        readFrom(hwnd, i + 1);
        return 0;
    }
    case kRingValue:
        onRingValue(hwnd, wParam, lParam);
        return 0;
    case kRingComplete:
        STOPREQUEST(classOf(hwnd), kRequestRing);
        readFrom(hwnd, indexOf(hwnd) + 1);
        return 0;
    case kSlotsEnd:
    case kBoardEnd:
    case kRingEnd:
        onEnd(hwnd, msg, wParam, lParam);
        return 0;
    case kSlotsOther:
    case kBoardOther:
    case kRingOther:
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
