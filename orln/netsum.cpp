// The network summary window ("ORLNSumStats", "ORLN Net A Summary Stats"):
// for one repeater network one row per slot 1 to 8, the board's name, its
// type and a bar of its percent load, errors or collisions between two
// consecutive polls of that board. Built from the layout template 1408;
// the bars, the scale and the heading are added here. The board map
// repeats inside the engine; each of its completions starts a pass over
// the boards it shows, unless a pass is still under way.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "sumwin.h"

namespace orln {

namespace {

using devwin::PollAttribute;
using devwin::PollRequestDef;

// Window words (26 extra bytes).
constexpr int kWordHistory = 0, kWordMap = 2, kWordRow = 4, kWordReply = 6, kWordBase = 8, kLongClass = 10,
              kWordView = 14, kWordFlags = 16, kWordIndex = 24;
// Flags: the failure box of this outage was shown; a pass is under way.
constexpr WORD kFlagOutage = 1, kFlagPass = 2;

// Rows count from 0 and slots from 1, so row r shows slot r + 1 and bit r of the board map stands
// for it. The three families of cell ids below are spaced by this same 8.
constexpr int kRows = 8;

#pragma pack(push, 1)
// The counters of each row as they stood at its last completed poll, from which updateRow takes
// differences. A tick of 0 marks a row that has no earlier poll.
struct History {
    uint8_t reserved[16];
    uint16_t map;
    uint32_t tick[kRows], bytes[kRows], errors[kRows], collisions[kRows], packets[kRows];
};
// Collects the values of the one board being read. There is a single such block per window, so
// only one board can be read at a time; startBoard clears it and updateRow consumes it.
struct Reply {
    char name[32];
    uint32_t type, bytes, errors, collisions, collisions2, packets;
};
#pragma pack(pop)

// Each kind of request reports through its own messages: value for one attribute, complete when
// the read succeeded, and end, handled by onEnd, with a status in lParam.
constexpr UINT kMapComplete = 3394, kMapValue = 3397, kMapEnd = 3396;
constexpr UINT kBoardComplete = 3400, kBoardValue = 3403, kBoardEnd = 3402;
constexpr UINT kSlotComplete = 3406, kSlotValue = 3409, kSlotEnd = 3408;
// The SNMP error status noSuchName: the agent does not have the object or the row asked for.
constexpr int32_t kNoSuchName = 2;

const PollAttribute kMapAttributes[] = {{5, "rptrMgmtBoardMap", nullptr, 0, 0}};
// The leading numbers come back as wParam of the value message and must match the cases in
// onBoardValue.
const PollAttribute kBoardAttributes[] = {
    {4, "rptrPortGrpMgmtName", nullptr, 0, 0},     {7, "rptrPortGrpPktStatsBytes", nullptr, 0, 0},
    {6, "rptrPortGrpPktStatsPkts", nullptr, 0, 0}, {8, "rptrPortGrpPktStatsColls", nullptr, 0, 0},
    {9, "rptrPortGrpPktStatsErrors", nullptr, 0, 0}};
// Its values arrive as kBoardValue together with those of the board request, so its number 1 must
// stay different from 4 and 6 to 9.
const PollAttribute kTypeAttributes[] = {{1, "chSlotModuleType", nullptr, 0, 0}};
const PollAttribute kSlotAttributes[] = {{1, "chSlotModuleType", nullptr, 0, 0},
                                         {2, "chSlotModuleName", nullptr, 0, 0}};

// The requests' ids count from the window's base b (14).
PollRequestDef mapRequest(WORD b) {
    // With the base 14 the map request has id 15, the board 16, the chassis type 17 and the slot
    // read 14 itself. onEnd relies on these offsets to tell the board from the type, as both end
    // with kBoardEnd.
    return {uint16_t(b + 1), "ORLN_SUMM", -1, kMapComplete, kMapValue, 0, kMapEnd, kMapAttributes, 1};
}
PollRequestDef boardRequest(WORD b) {
    return {uint16_t(b + 2), "ORLN_1SUMM", 0, kBoardComplete, kBoardValue, 0, kBoardEnd, kBoardAttributes, 5};
}
PollRequestDef typeRequest(WORD b) {
    // The place of the complete message holds 0, so that a finished type read does not bring a
    // second kBoardComplete and move the pass on twice.
    return {uint16_t(b + 3), "ORLN_SMT", 0, 0, kBoardValue, 0, kBoardEnd, kTypeAttributes, 1};
}
PollRequestDef slotRequest(WORD b) {
    return {b, "ORLN_TRSUMM", 0, kSlotComplete, kSlotValue, 0, kSlotEnd, kSlotAttributes, 2};
}

constexpr int kIdTitle = 201, kIdCancelButton = 202, kIdHelpButton = 203, kIdHeading = 4, kIdScale = 999;
// Each family takes eight ids, one per row: names 215 to 222, types 223 to 230, bars 231 to 238.
// More rows would make them overlap.
constexpr int kIdNameCell = 215, kIdTypeCell = 223, kIdBar = 231;
constexpr char kScale[] = "0%              50%            100%";
constexpr char kCaption[] = "Summary Statistics";
constexpr char kModule[] = "olsstat";

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kLongClass)); }
WORD baseOf(HWND hwnd) { return GetWindowWord(hwnd, kWordBase); }

// The buffer must hold kCommunitySize characters. It starts as an empty string because the callers
// here ignore the result and pass the buffer on to the request either way.
bool communityOf(HWND hwnd, WORD index, char* community) {
    community[0] = 0;
    return QVLGETCMTYNAME(hwnd, index, community) == QVL_OK;
}

// Reads the community index, the comm class and the id base from the window words, so all three
// must be stored before this is called.
void startMap(HWND hwnd) {
    char community[kCommunitySize];
    communityOf(hwnd, GetWindowWord(hwnd, kWordIndex), community);
    devwin::StartPollRequest(classOf(hwnd), hwnd, mapRequest(baseOf(hwnd)), 0, nullptr, 0, community);
}

// The chassis slot requests read the slot's first row ({slot, 0}, the
// first-row qualifier); the repeater objects are asked by the slot alone.
void startBoard(HWND hwnd, int row) {
    const WORD b = baseOf(hwnd);
    const CommClass cls = classOf(hwnd);
    char network[kCommunitySize], device[kCommunitySize];
    communityOf(hwnd, GetWindowWord(hwnd, kWordIndex), network);
    communityOf(hwnd, kDeviceCommunity, device);
    // Row 2 gives {3, 0}. The type request passes both numbers, the board request only the first.
    const uint32_t slotRow[2] = {uint32_t(row + 1), 0};
    {
        // Cleared before the reads start, so an attribute that does not arrive shows as empty or 0
        // and not as the previous board's value. The inner block ends the lock before the requests
        // are started.
        devwin::LockedRow<Reply> reply(hwnd, kWordReply);
        if (reply.row)
            std::memset(reply.row, 0, sizeof *reply.row);
    }
    devwin::StartPollRequest(cls, hwnd, typeRequest(b), 2, slotRow, 0, device, 3);
    devwin::StartPollRequest(cls, hwnd, boardRequest(b), 1, slotRow, 0, network);
}

// The fallback for a board without the repeater objects. The pass stays on this row until
// kSlotComplete or kSlotEnd moves it on.
void startSlotRead(HWND hwnd, int row) {
    char device[kCommunitySize];
    communityOf(hwnd, kDeviceCommunity, device);
    const uint32_t slotRow[2] = {uint32_t(row + 1), 0};
    devwin::StartPollRequest(classOf(hwnd), hwnd, slotRequest(baseOf(hwnd)), 2, slotRow, 0, device, 3);
}

// The range check comes first and keeps the shift within the eight rows. A map of 0x05 holds rows
// 0 and 2, which are slots 1 and 3.
bool rowInMap(HWND hwnd, int row) { return row >= 0 && row < kRows && ((GetWindowWord(hwnd, kWordMap) >> row) & 1); }

void emptyRow(HWND hwnd, int row) {
    SetDlgItemText(hwnd, kIdNameCell + row, "EMPTY");
    SetDlgItemText(hwnd, kIdTypeCell + row, "");
    if (HWND bar = GetDlgItem(hwnd, kIdBar + row))
        WIDGBARSETVALUE(bar, 0);
}

// The next board of the pass after `row`, or the pass ends.
void nextBoard(HWND hwnd, int row) {
    // The map is read afresh at every step, so a map that arrives during a pass already decides
    // which board comes next. With 0x15, row 2 is followed by row 4, and after row 4 the pass
    // ends.
    const WORD map = GetWindowWord(hwnd, kWordMap);
    for (int r = row + 1; r < kRows; ++r)
        if ((map >> r) & 1) {
            // The row must be stored before the read starts: the value messages carry no row, and
            // their handlers take it from this word.
            SetWindowWord(hwnd, kWordRow, WORD(r));
            startBoard(hwnd, r);
            return;
        }
    // With the flag cleared, the next completed map may start a new pass.
    SetWindowWord(hwnd, kWordFlags, WORD(GetWindowWord(hwnd, kWordFlags) & ~kFlagPass));
}

void onMapValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (attr != 5 || !value)
        return;
    // Only the low eight bits have a row in this window.
    const WORD map = WORD(devwin::NumberValue(value) & 0xFF);
    if (!map)
        return;  // a map of 0 changes nothing
    const WORD old = GetWindowWord(hwnd, kWordMap);
    // Empties the rows whose bit changed and is now clear. From 0x07 to 0x05 the difference is
    // 0x02, so only row 1 is emptied. A newly set bit needs nothing here, as the pass fills its
    // row.
    for (int r = 0; r < kRows; ++r)
        if (((old ^ map) >> r & 1) && !((map >> r) & 1))
            emptyRow(hwnd, r);
    SetWindowWord(hwnd, kWordMap, map);
    devwin::LockedRow<History> history(hwnd, kWordHistory);
    if (history.row)
        history.row->map = map;
}

void onMapComplete(HWND hwnd) {
    EndOutage(hwnd, kWordFlags, kFlagOutage);
    // Read after EndOutage because the whole word is written back below; an older copy would undo
    // what EndOutage changed in it.
    const WORD flags = GetWindowWord(hwnd, kWordFlags);
    const WORD map = GetWindowWord(hwnd, kWordMap);
    if ((flags & kFlagPass) || !map)
        return;
    // The loop ends because the map is known to be nonzero and has bits only in its low eight
    // places. A map of 0x0C starts the pass at row 2, slot 3.
    int first = 0;
    while (!((map >> first) & 1))
        ++first;
    SetWindowWord(hwnd, kWordRow, WORD(first));
    SetWindowWord(hwnd, kWordFlags, WORD(flags | kFlagPass));
    startBoard(hwnd, first);
}

// Takes the values of both the type and the board request. They are only stored here; the row is
// drawn from them together once kBoardComplete arrives.
void onBoardValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    const int row = GetWindowWord(hwnd, kWordRow);
    devwin::LockedRow<Reply> reply(hwnd, kWordReply);
    if (!reply.row)
        return;
    Reply& r = *reply.row;
    switch (attr) {
    case 1:
        r.type = LastArc(value);
        break;
    case 4:
        if (rowInMap(hwnd, row))
            TextValue(value, r.name, sizeof r.name);
        break;
    case 7:
        r.bytes = devwin::NumberValue(value);
        break;
    case 9:
        r.errors = devwin::NumberValue(value);
        break;
    case 8:
        r.collisions = devwin::NumberValue(value);
        break;
    case 6:
        r.packets = devwin::NumberValue(value);
        break;
    default:
        break;
    }
}

void updateRow(HWND hwnd, int row) {
    if (row < 0 || row >= kRows)
        return;
    // A copy is taken so that the reply block is no longer locked while the controls are updated.
    Reply r;
    {
        devwin::LockedRow<Reply> reply(hwnd, kWordReply);
        if (!reply.row)
            return;
        r = *reply.row;
    }
    SetDlgItemText(hwnd, kIdNameCell + row, r.name);
    SetDlgItemText(hwnd, kIdTypeCell + row, HANDYBOARDTYPETEXT(r.type));
    if (!rowInMap(hwnd, row))
        return;
    devwin::LockedRow<History> history(hwnd, kWordHistory);
    if (!history.row)
        return;
    History& h = *history.row;
    const uint32_t now = GetTickCount();
    // The first poll of a row only lays down the counters, since a percentage needs two polls. The
    // bar keeps its value until the second.
    if (h.tick[row]) {
        // Unsigned subtraction gives the right difference even when a counter or the tick has
        // wrapped once: from 0xFFFFFFF0 to 0x10 it yields 0x20.
        const uint32_t percent = SummaryPercent(GetWindowWord(hwnd, kWordView), r.bytes - h.bytes[row],
                                                r.errors - h.errors[row], r.collisions - h.collisions[row],
                                                r.packets - h.packets[row], now - h.tick[row]);
        if (HWND bar = GetDlgItem(hwnd, kIdBar + row))
            WIDGBARSETVALUE(bar, percent);
    }
    // A tick count of exactly 0 is stored as 1, because 0 would mean that the row has no earlier
    // poll.
    h.tick[row] = now ? now : 1;
    h.bytes[row] = r.bytes;
    h.errors[row] = r.errors;
    h.collisions[row] = r.collisions;
    h.packets[row] = r.packets;
}

// Writes straight into the cells, without the reply block. The slot table brings no counters, so
// neither the bar nor the history is touched.
void onSlotValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    const int row = GetWindowWord(hwnd, kWordRow);
    if (row < 0 || row >= kRows)
        return;
    if (attr == 1) {
        SetDlgItemText(hwnd, kIdTypeCell + row, HANDYBOARDTYPETEXT(LastArc(value)));
    } else if (attr == 2 && rowInMap(hwnd, row)) {
        char name[32];
        TextValue(value, name, sizeof name);
        SetDlgItemText(hwnd, kIdNameCell + row, name);
    }
}

// BeginOutage decides whether the box appears, so repeated failures do not each raise one. The
// completion handlers call EndOutage.
void failure(HWND hwnd) {
    if (BeginOutage(hwnd, kWordFlags, kFlagOutage))
        FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
}

void onEnd(HWND hwnd, UINT msg, WPARAM id, LPARAM status) {
    const WORD b = baseOf(hwnd);
    const int row = GetWindowWord(hwnd, kWordRow);
    if (msg == kBoardEnd && id == WPARAM(b + 3))
        return;  // the chassis type is only a label; the board's own read goes on
    // Only the board request has this fallback. Returning here keeps the pass on the same row;
    // calling nextBoard as well would start another board while the slot read is still running.
    if (msg == kBoardEnd && id == WPARAM(b + 2) && LONG(status) == kNoSuchName) {
        // The board does not answer the repeater objects: the chassis slot
        // table names it instead.
        startSlotRead(hwnd, row);
        return;
    }
    // A slot found empty has lost its board since the map was read: the
    // next map empties its row.
    if (!(msg == kSlotEnd && LONG(status) == kNoSuchName))
        failure(hwnd);
    // A board that fails is passed over; the pass goes on with the next.
    if (msg == kBoardEnd || msg == kSlotEnd)
        nextBoard(hwnd, row);
}

// A view without a heading changes nothing. A new view reaches the bars with each row's next poll;
// since the history keeps all the counters whatever the view, no new first poll is needed.
void setView(HWND hwnd, WORD view) {
    if (const char* heading = ViewHeading(view)) {
        SetWindowWord(hwnd, kWordView, view);
        SetDlgItemText(hwnd, kIdHeading, heading);
    }
}

void onCommand(HWND hwnd, WORD id) {
    switch (id) {
    case kIdHeading:
        // A choice from this menu comes back as a command with one of the view ids below. A
        // nonzero result is taken as a failure to load the menu.
        if (HANDYTRACKMENU(g_instance, GetDlgItem(hwnd, kIdHeading), hwnd, "Status_Switch"))
            FAULTSHOWTEXT("Error on menu load 'Status_Switch'", kCaption);
        break;
    case kViewLoad:
    case kViewErrors:
    case kViewCollisions:
        setView(hwnd, id);
        break;
    case kIdCancelButton:
        DestroyWindow(hwnd);
        break;
    case kIdHelpButton:
        HANDYSHOWHELP(hwnd, 5120, kHelpFile);
        break;
    default:
        break;
    }
}

} // namespace

// Builds the window in steps that depend on each other: template and child controls, community
// names, data blocks, banner, comm class, first map request, then the rows. Any step that fails
// leaves through FailCreation, which from the second step on also gets the window.
HWND CreateNetworkSummaryWindow(HWND opener, HINSTANCE instance, int x, int y, WORD communityIndex,
                                const DWORD FAR* ip) {
    constexpr char kFailed[] = "Can't Create Window";
    HWND hwnd = HANDYCREATEFROMTEMPLATE(GetParent(opener), instance, x, y, 1408, 0, kSummaryStatsClass, nullptr);
    if (!hwnd)
        return FailCreation(0, kFailed, kCaption, 0);
    if (!CreateWindow("helvtext", kScale, WS_CHILD, 140, 40, 153, 16, hwnd, HMENU(kIdScale), instance, nullptr) ||
        !WIDGCREATETEXTBOX(instance, hwnd, "Percent Load", kIdHeading, 40, 201, 130, 30))
        return FailCreation(hwnd, kFailed, kCaption, 0);
    SetWindowWord(hwnd, kWordIndex, communityIndex);
    char network[kCommunitySize], device[kCommunitySize];
    // Fills in both community names, which the banner and the comm class below need.
    const uint16_t chained = ChainReference(hwnd, opener, communityIndex, network, device);
    if (chained != QVL_OK)
        return FailCreation(hwnd, kFailed, kCaption, chained);
    HGLOBAL history = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(History));
    // Each handle is stored at once, before either is checked, so that WM_DESTROY finds the block
    // that was obtained even if the other allocation failed.
    SetWindowWord(hwnd, kWordHistory, WORD(history));
    HGLOBAL reply = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Reply));
    SetWindowWord(hwnd, kWordReply, WORD(reply));
    HWND banner = history && reply ? TITLECREATEDEVICE(g_instance, hwnd, 0, 0, 0, kIdTitle, ip, 0, device, "sysName")
                                   : 0;
    if (!banner)
        return FailCreation(hwnd, kFailed, kCaption, 0);
    // The agent's address is read back from the banner, so the banner has to exist before the comm
    // class can be made.
    AgentAddress address = {};
    TITLEGETADDRESS(banner, &address);
    const CommClass cls = NEWCOMMCLSSTRUCT(instance, network, &address);
    if (!cls)
        return FailCreation(hwnd, kFailed, kCaption, 0);
    // The class and the base go into the window words before startMap, which reads them from
    // there.
    SetWindowLong(hwnd, kLongClass, LONG(cls));
    SetWindowWord(hwnd, kWordBase, 14);
    startMap(hwnd);
    char caption[40];
    std::snprintf(caption, sizeof caption, "ORLN Net %c Summary Stats", NetworkLetter(communityIndex));
    SetWindowText(hwnd, caption);
    for (int r = 0; r < kRows; ++r) {
        SetDlgItemText(hwnd, kIdNameCell + r, "EMPTY");
        // Rows are 16 apart from 56 down, so row 7 sits at 168. The bars are as wide as the scale
        // above them, 153.
        HWND bar = WIDGCREATEBAR(instance, hwnd, WORD(kIdBar + r), 142, 56 + 16 * r, 153, 16, 0x00800010, 0x008000);
        if (!bar)
            return FailCreation(hwnd, kFailed, kCaption, 0);
        ShowWindow(bar, SW_SHOWNA);
        // Matches the percent that updateRow passes in.
        WIDGBARSETRANGE(bar, 0, 100);
        WIDGBARSETVALUE(bar, 0);
    }
    SetWindowWord(hwnd, kWordView, kViewLoad);
    return hwnd;
}

// The last window word lies at offset 24 and takes two bytes, hence 26.
bool RegisterSummaryStatsClass(HINSTANCE i) {
    return RegisterLibraryClass(i, kSummaryStatsClass, OLSUMMARYSTATSPROC, 26);
}

} // namespace orln

using namespace orln;

LRESULT FAR PASCAL OLSUMMARYSTATSPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // Runs while the window is being created, before CreateNetworkSummaryWindow stores its own
        // values in these words.
        for (int word : {kWordHistory, kWordRow, kWordMap, kWordIndex, kWordView, kWordFlags})
            SetWindowWord(hwnd, word, 0);
        SetWindowLong(hwnd, kLongClass, 0);
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, WORD(wParam));
        return 0;
    case WM_SHOWWINDOW:
        // The range ends at 238, the bar of the last row (231 + 7). The scale's id 999 lies
        // outside it, so the scale is shown separately.
        if (wParam)
            devwin::ShowChildren(hwnd, kIdTitle, 238);
        if (HWND scale = GetDlgItem(hwnd, kIdScale))
            ShowWindow(scale, SW_SHOWNA);
        break;
    case WM_DESTROY: {
        // The offsets of the words that hold the two memory blocks, handed to ReleaseWindow
        // together with the place of the comm class.
        static const int kBlocks[] = {kWordHistory, kWordReply};
        ReleaseWindow(hwnd, kLongClass, kBlocks, 2, 394, kModule);
        break;
    }
    case kMapValue:
        // 3397 and 3403 carry values of the map and of a board's read.
        onMapValue(hwnd, wParam, lParam);
        return 0;
    case kMapComplete:
        onMapComplete(hwnd);
        return 0;
    case kBoardValue:
        onBoardValue(hwnd, wParam, lParam);
        return 0;
    case kBoardComplete: {
        EndOutage(hwnd, kWordFlags, kFlagOutage);
        const int row = GetWindowWord(hwnd, kWordRow);
        // The row must be drawn before nextBoard, which may store another row and clear the reply
        // block for it.
        updateRow(hwnd, row);
        nextBoard(hwnd, row);
        return 0;
    }
    case kSlotValue:
        onSlotValue(hwnd, wParam, lParam);
        return 0;
    case kSlotComplete:
        EndOutage(hwnd, kWordFlags, kFlagOutage);
        // No updateRow here: onSlotValue has already written the cells, and the reply block holds
        // no poll to compare.
        nextBoard(hwnd, GetWindowWord(hwnd, kWordRow));
        return 0;
    case kMapEnd:
    case kBoardEnd:
    case kSlotEnd:
        onEnd(hwnd, msg, wParam, lParam);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
