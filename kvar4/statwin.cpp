// The statistics window ("k4_stat"): the repeater MIB's packet statistics
// of a repeater network, a board or a port, as totals or as changes
// between polls, with a pie of packets, hard errors, soft errors and
// collisions. Opened by KVAR4_STATCREATE; polls every 2 seconds.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>

#include "kvar4.h"
#include "statpie.h"

namespace kvar4 {

namespace {

using devwin::ChildControl;
using devwin::PollAttribute;
using devwin::PollRequestDef;

// Window bytes (20).
constexpr int kCommClass = 0;     // long
// The words start at 4 because the communication class before them is a long of four bytes.
constexpr int kPort = 4;          // word
constexpr int kBoard = 6;         // word
// Handle of the PieValues block, which onValue fills, onComplete reads and WM_DESTROY frees.
constexpr int kPieHandle = 8;     // word
constexpr int kIndex = 10;        // word: CommunityIndex
constexpr int kOutage = 12;       // word: the reception failure of this outage was shown
// setMode reads the request ids back from these words to switch a running request between totals
// and changes.
constexpr int kCounterReq = 14;   // word
constexpr int kBroadcastReq = 16; // word
constexpr int kUsersReq = 18;     // word

// Two rules hang on these numbers: onValue finds the label of the users and broadcast rows as
// value id - 1, and WM_SHOWWINDOW walks the whole range 201 to 228. A control outside that range
// would not be shown by that loop.
enum : int {
    kUsersLabel = 201,
    kUsersValue = 202,
    kBytesValue = 204,
    kBroadcastLabel = 205,
    kBroadcastValue = 206,
    kPacketsLabel = 207,
    kPacketsValue = 208,
    kCollisionsLabel = 209,
    kCollisionsValue = 210,
    kHardLabel = 211,
    kOowValue = 213,
    kGiantsValue = 215,
    kSoftLabel = 216,
    kAlignValue = 218,
    kCrcValue = 220,
    kRuntsValue = 222,
    kHelp = 223,
    kCancel = 224,
    kTotal = 225,
    kDelta = 226,
    kBanner = 227,
    kPie = 228,
};

constexpr UINT kComplete = 2026, kOther = 2027, kValue = 2029, kEnd = 2032;

// The byte order is blue, green, red, so 0xFF0000 is blue and 0x0000FF is red.
constexpr COLORREF kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF, kRed = 0x0000FF;

// The pie values block.
#pragma pack(push, 1)
struct PieValues {
    // One raw number for each counter, kept beside the texts so that onComplete need not read them
    // back from the controls.
    uint32_t packets, collisions, oow, giants, align, crc, runts, broadcasts;
};
#pragma pack(pop)
static_assert(sizeof(PieValues) == 32, "eight counters");

constexpr DWORD kLabelStyle = WS_BORDER;      // left-aligned
constexpr DWORD kValueStyle = WS_BORDER | 2;  // right-aligned
// The ids written as numbers are those of the enum above. Values start at 134, one unit inside the
// labels' right edge at 65 + 70 = 135, so that the borders fall on each other. The tall "Hard" box
// spans two rows, from 180 to 211, and the "Soft" box three, from 211 to 257.
const ChildControl kChildren[] = {
    {201, nullptr, "Active Users", 65, 73, 70, 16, kLabelStyle},
    {202, nullptr, "", 134, 73, 69, 16, kValueStyle},
    {203, nullptr, "Bytes", 65, 95, 70, 16, kLabelStyle},
    {204, nullptr, "", 134, 95, 69, 16, kValueStyle},
    {205, nullptr, "Broadcasts", 65, 111, 70, 16, kLabelStyle},
    {206, nullptr, "", 134, 111, 69, 16, kValueStyle},
    {207, nullptr, "Packets", 65, 133, 70, 16, kLabelStyle},
    {208, nullptr, "", 134, 133, 69, 16, kValueStyle},
    {209, nullptr, "Collisions", 65, 149, 70, 16, kLabelStyle},
    {210, nullptr, "", 134, 149, 69, 16, kValueStyle},
    {211, nullptr, "Hard\r\nErrors", 8, 180, 58, 31, kLabelStyle},
    {212, nullptr, "OOW", 65, 180, 70, 16, kLabelStyle},
    {213, nullptr, "", 134, 180, 69, 16, kValueStyle},
    {214, nullptr, "Giants", 65, 195, 70, 16, kLabelStyle},
    {215, nullptr, "", 134, 195, 69, 16, kValueStyle},
    {216, nullptr, "Soft\r\nErrors", 8, 211, 58, 46, kLabelStyle},
    {217, nullptr, "Alignment", 65, 211, 70, 16, kLabelStyle},
    {218, nullptr, "", 134, 211, 69, 16, kValueStyle},
    {219, nullptr, "CRC", 65, 226, 70, 16, kLabelStyle},
    {220, nullptr, "", 134, 226, 69, 16, kValueStyle},
    {221, nullptr, "Runts", 65, 241, 70, 16, kLabelStyle},
    {222, nullptr, "", 134, 241, 69, 16, kValueStyle},
    {kHelp, "button", "Help", 214, 241, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kCancel, "button", "Cancel", 214, 265, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kTotal, "button", "Total", 73, 273, 56, 18, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {kDelta, "button", "Delta", 133, 273, 56, 18, BS_AUTORADIOBUTTON},
};
// The counters' items, which Delta sets to "0" before the first change.
const int kCounterItems[] = {kBytesValue,  kPacketsValue, kCollisionsValue, kOowValue,
                             kGiantsValue, kAlignValue,   kCrcValue,        kRuntsValue};

// The requests of each level: the counters, the broadcasts, the active
// users. Period 2, flags 1, 0 (totals).
#define K4_ATTR(id, name) {id, name, nullptr, 1, 0}
// The order of the rows is free, as values are sorted by id, but the ids must keep their meaning:
// packets 1, bytes 2, collisions 3 and so on, as kValueRows lists them.
const PollAttribute kDevCounters[] = {
    K4_ATTR(2, "rptrPktStatsBytes"), K4_ATTR(1, "rptrPktStatsPackets"), K4_ATTR(3, "rptrPktStatsColls"),
    K4_ATTR(5, "rptrPktStatsCRC"),   K4_ATTR(4, "rptrPktStatsAlign"),   K4_ATTR(7, "rptrFrameSzRunt"),
    K4_ATTR(6, "rptrPktStatsOOW"),   K4_ATTR(8, "rptrFrameSzGiant")};
// Each id is the device's id plus 10: packets 11, bytes 12, CRC 15.
const PollAttribute kBrdCounters[] = {
    K4_ATTR(12, "rptrPortGrpPktStatsBytes"), K4_ATTR(11, "rptrPortGrpPktStatsPkts"),
    K4_ATTR(13, "rptrPortGrpPktStatsColls"), K4_ATTR(15, "rptrPortGrpPktStatsCRC"),
    K4_ATTR(14, "rptrPortGrpPktStatsAlign"), K4_ATTR(17, "rptrPortGrpFrameSzRunt"),
    K4_ATTR(16, "rptrPortGrpPktStatsOOW"),   K4_ATTR(18, "rptrPortGrpFrameSzGiant")};
// Each id is the device's id plus 20, so one row of kValueRows serves all three levels.
const PollAttribute kPrtCounters[] = {
    K4_ATTR(22, "rptrPortPktStatsBytes"), K4_ATTR(21, "rptrPortPktStatsPackets"),
    K4_ATTR(23, "rptrPortPktStatsColls"), K4_ATTR(25, "rptrPortPktStatsCRC"),
    K4_ATTR(24, "rptrPortPktStatsAlign"), K4_ATTR(27, "rptrPortFrameSzRunt"),
    K4_ATTR(26, "rptrPortPktStatsOOW"),   K4_ATTR(28, "rptrPortFrameSzGiant")};
const PollAttribute kDevBroadcasts[] = {K4_ATTR(9, "rptrPktStatsBroadcasts")};
const PollAttribute kBrdBroadcasts[] = {K4_ATTR(19, "rptrPortGrpPktStatsBroadcasts")};
const PollAttribute kPrtBroadcasts[] = {K4_ATTR(29, "rptrPortPktStatsBroadcasts")};
const PollAttribute kDevUsers[] = {K4_ATTR(10, "rptrSrcAddrMgmtActiveUsers")};
const PollAttribute kBrdUsers[] = {K4_ATTR(20, "rptrPortGrpSrcAddrActiveUsers")};
const PollAttribute kPrtUsers[] = {K4_ATTR(30, "rptrPortSrcAddrActiveUsers")};
#undef K4_ATTR

// Indexed by level: device, board, port. Only these requests carry kComplete and kEnd, so the pie
// and the failure box follow the counters alone.
const PollRequestDef kCounterRequests[] = {
    {1, "K4DEV_STAT", 2, kComplete, kValue, kOther, kEnd, kDevCounters, 8},
    {2, "K4BRD_STAT", 2, kComplete, kValue, 0, kEnd, kBrdCounters, 8},
    {3, "K4PRT_STAT", 2, kComplete, kValue, kOther, kEnd, kPrtCounters, 8},
};
// Broadcasts are asked for apart from the counters and report values only, with 0 in place of the
// completion and end messages.
const PollRequestDef kBroadcastRequests[] = {
    {4, "K4DEV_STAT2", 2, 0, kValue, 0, 0, kDevBroadcasts, 1},
    {5, "K4BRD_STAT2", 2, 0, kValue, 0, 0, kBrdBroadcasts, 1},
    {6, "K4PRT_STAT2", 2, 0, kValue, 0, 0, kPrtBroadcasts, 1},
};
// The ids run 7, 9, 8 here, so a request's id must be taken from the row of its level and not
// worked out from the level.
const PollRequestDef kUsersRequests[] = {
    {7, "K4DEV_STAT3", 2, 0, kValue, 0, 0, kDevUsers, 1},
    {9, "K4BRD_STAT3", 2, 0, kValue, 0, 0, kBrdUsers, 1},
    {8, "K4PRT_STAT3", 2, 0, kValue, 0, 0, kPrtUsers, 1},
};

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kCommClass)); }
// Whether the child has been shown (whether or not its window is yet).
bool shown(HWND hwnd, int id) { return (GetWindowLong(GetDlgItem(hwnd, id), GWL_STYLE) & WS_VISIBLE) != 0; }

// Where each attribute's value goes: its item, and its field of the pie
// values (none for bytes and active users).
struct ValueRow {
    uint16_t attr;  // at device level; board + 10, port + 20
    int item;
    // A pointer to member lets onValue store into the right field without a branch for each
    // counter.
    uint32_t PieValues::* field;
};
// Rows are found by position, not by searching attr: row i must belong to attribute i + 1.
const ValueRow kValueRows[] = {
    {1, kPacketsValue, &PieValues::packets},  {2, kBytesValue, nullptr},
    {3, kCollisionsValue, &PieValues::collisions}, {4, kAlignValue, &PieValues::align},
    {5, kCrcValue, &PieValues::crc},          {6, kOowValue, &PieValues::oow},
    {7, kRuntsValue, &PieValues::runts},      {8, kGiantsValue, &PieValues::giants},
    {9, kBroadcastValue, &PieValues::broadcasts}, {10, kUsersValue, nullptr},
};

// Shows a polled value as text and, for the attributes with a field, keeps the number for the next
// pie.
void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    // The range check keeps the row lookup to the ids of the three tables; an id of 0 would wrap
    // in attr - 1.
    if (!value || attr < 1 || attr > 30)
        return;
    // Attribute 25, a port's CRC errors, gives 24 % 10 = 4, the CRC row; 10, 20 and 30 all give 9,
    // the active users.
    const ValueRow& row = kValueRows[(attr - 1) % 10];
    char text[32] = {};
    HANDYVALUETOTEXT(2, reinterpret_cast<const void*>(value), text, sizeof text);
    SetDlgItemText(hwnd, row.item, text);
    if (row.field) {
        // The lock lasts only for this block. When it fails the text is already up to date and the
        // pie keeps its former number.
        devwin::LockedRow<PieValues> pie(hwnd, kPieHandle);
        if (pie.row)
            pie.row->*row.field = devwin::NumberValue(value);
    }
    // The broadcast and active-user rows appear with their first value.
    if (row.item == kBroadcastValue || row.item == kUsersValue) {
        // The label's id is one below the value's: 205 for 206, 201 for 202.
        int label = row.item - 1;
        if (!shown(hwnd, row.item)) {
            // SW_SHOWNA shows the control without activating it, so a value that arrives does not
            // take the focus from where the user is working.
            ShowWindow(GetDlgItem(hwnd, label), SW_SHOWNA);
            ShowWindow(GetDlgItem(hwnd, row.item), SW_SHOWNA);
        }
    }
}

// Runs when a counter poll has come through: it ends the outage and redraws the pie from the
// stored values.
void onComplete(HWND hwnd) {
    // Cleared before the block is looked at, so a failed lock cannot keep the next outage from
    // being reported.
    SetWindowWord(hwnd, kOutage, 0);
    devwin::LockedRow<PieValues> pie(hwnd, kPieHandle);
    if (!pie.row)
        return;
    const PieValues& v = *pie.row;
    uint32_t slices[4] = {};
    // Each share loses its fraction. With 4 packets, 2 collisions, 1 out-of-window collision and 1
    // alignment error the total is 8, and the slices become 50, 12, 12 and 25. Broadcasts are
    // stored in the block but take no part.
    SplitStatisticsPie({v.packets, v.collisions, v.oow, v.giants, v.align, v.crc, v.runts}, slices);
    HWND chart = GetDlgItem(hwnd, kPie);
    for (WORD s = 0; s < 4; ++s)
        WIDGPIESETVALUE(chart, s, slices[s]);
}

void onEnd(HWND hwnd) {
    // One box an outage: again only after a poll has come through.
    if (GetWindowWord(hwnd, kOutage))
        return;
    // Marked before the box goes up, so that a further kEnd arriving while it is open finds the
    // mark and shows no second one.
    SetWindowWord(hwnd, kOutage, 1);
    FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
}

// Switches the counters and broadcasts between totals and changes. The pie's block is not cleared:
// the slices stay as they are until new values and a completion arrive.
void setMode(HWND hwnd, bool delta) {
    CommClass cls = classOf(hwnd);
    if (delta) {
        // The totals on display would be misread as changes, so they give way to "0" until the
        // first change comes. Going back to Total leaves the last changes standing until the next
        // poll.
        for (int id : kCounterItems)
            SetDlgItemText(hwnd, id, "0");
        // A broadcast row that has not yet had a value is still hidden and keeps its first text.
        if (shown(hwnd, kBroadcastValue))
            SetDlgItemText(hwnd, kBroadcastValue, "0");
    }
    // The pair is 1, 0 for totals, as in K4_ATTR, and 0, 1 for changes. The active users are left
    // out, so they go on showing the plain number in Delta mode.
    for (int word : {kCounterReq, kBroadcastReq})
        SETREQUESTMODE(cls, GetWindowWord(hwnd, word), delta ? 0 : 1, delta ? 1 : 0, 0);
}

// Starts the three requests of the level. The board, port and class are read from the window's own
// bytes, so these must be filled before the call.
void startRequests(HWND hwnd, int level, const char* community) {
    uint32_t subids[2] = {};
    // LevelInstance fills in the instance the counters are asked at and returns how many of its
    // parts are used; none means a null instance is passed below.
    const uint16_t count = LevelInstance(level, GetWindowWord(hwnd, kBoard), GetWindowWord(hwnd, kPort), subids);
    CommClass cls = classOf(hwnd);
    devwin::StartPollRequest(cls, hwnd, kCounterRequests[level], count, count ? subids : nullptr, 0, community);
    // The network's broadcasts are asked at the instance {0}.
    const uint32_t zero = 0;
    if (level == kDeviceLevel)
        devwin::StartPollRequest(cls, hwnd, kBroadcastRequests[level], 1, &zero, 0, community);
    else
        devwin::StartPollRequest(cls, hwnd, kBroadcastRequests[level], count, subids, 0, community);
    devwin::StartPollRequest(cls, hwnd, kUsersRequests[level], count, count ? subids : nullptr, 0, community);
}

} // namespace

// Twenty bytes: the last word starts at 18.
bool RegisterStatClass(HINSTANCE instance) { return RegisterLibraryClass(instance, kStatClass, KVAR4_STATWNDPROC, 20); }

} // namespace kvar4

using namespace kvar4;

// Builds the window in steps and starts polling last. A step that fails ends in FailCreate, which
// is handed the window as soon as there is one.
HWND FAR PASCAL KVAR4_STATCREATE(HWND caller, HINSTANCE instance, int x, int y, WORD board, int port, WORD level,
                                 WORD communityIndex, const DWORD FAR* agent, LPCSTR prefix) {
    char caption[128] = {};
    FormatCaption(caption, sizeof caption, "%s Statistics", prefix);
    // The level travels in the low 16 bits of the style, which a popup window leaves to its class.
    // It is masked so that it cannot disturb the WS_ bits above.
    const DWORD levelBits = DWORD(level) & 0xFFFF;
    HWND hwnd = CreateWindow(kStatClass, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | levelBits, x, y, 280, 316,
                             GetParent(caller), 0, instance, nullptr);
    if (!hwnd)
        return FailCreate(0, "Can't Create Window", caption, 1);
    SetWindowText(hwnd, caption);
    // From here on the level is the one the window itself reports, and that value indexes the
    // request tables.
    level = LevelOf(hwnd);
    SetWindowWord(hwnd, kBoard, WORD(board));
    SetWindowWord(hwnd, kPort, WORD(port));
    SetWindowWord(hwnd, kIndex, communityIndex);
    Communities c;
    if (!devwin::CreateChildControls(hwnd, g_instance, kChildren))
        return FailCreate(hwnd, "Can't Create Window", caption, 1);
    // Fills c with the communities that the banner, the class and the requests need, so it has to
    // come before them; on failure c.error holds the reason to report.
    if (!ChainReference(hwnd, caller, communityIndex, true, c))
        return FailCreate(hwnd, "Can't Create Window", caption, c.error);
    for (int id : kCounterItems)
        SetDlgItemText(hwnd, id, "0");
    SetDlgItemText(hwnd, kUsersValue, "0");
    SetDlgItemText(hwnd, kBroadcastValue, "0");
    // Zeroed, so a counter that has not arrived by the first completion counts as 0 in the pie.
    HGLOBAL pie = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PieValues));
    if (!pie)
        return FailCreate(hwnd, "Can't Create Window", caption, 1);
    // Once the handle is in its word, WM_DESTROY can find the block and free it.
    SetWindowWord(hwnd, kPieHandle, WORD(pie));
    HWND banner = CreateLevelBanner(hwnd, g_instance, kBanner, 0, 0, level, agent, c, board, port);
    if (!banner)
        return FailCreate(hwnd, "Can't Create Window", caption, 1);
    // Kept for setMode, which knows the window but not the level's request tables.
    SetWindowWord(hwnd, kCounterReq, kCounterRequests[level].id);
    SetWindowWord(hwnd, kBroadcastReq, kBroadcastRequests[level].id);
    SetWindowWord(hwnd, kUsersReq, kUsersRequests[level].id);
    // The label backgrounds are the pie's legend and must match the slice colours set further
    // down.
    WIDGSETBKCOLOR(GetDlgItem(hwnd, kPacketsLabel), kGreen);
    WIDGSETBKCOLOR(GetDlgItem(hwnd, kHardLabel), kBlue);
    WIDGSETBKCOLOR(GetDlgItem(hwnd, kSoftLabel), kYellow);
    WIDGSETBKCOLOR(GetDlgItem(hwnd, kCollisionsLabel), kRed);
    // startRequests takes the communication class from the window, so the class must be open
    // before it runs.
    if (!OpenWindowClass(hwnd, banner, c.network, kCommClass))
        return FailCreate(hwnd, "Can't Create Window", caption, 1);
    HWND chart = WIDGCREATEPIE(instance, hwnd, kPie, 210, 132, 65, 65, 0, 4);
    if (!chart)
        return FailCreate(hwnd, "Can't Create Window", caption, 1);
    // The order is that of SplitStatisticsPie: packets, hard errors, soft errors, collisions.
    const COLORREF colours[4] = {kGreen, kBlue, kYellow, kRed};
    for (WORD s = 0; s < 4; ++s)
        WIDGPIESETCOLOR(chart, s, colours[s]);
    // Comes last, when the controls, the pie and its block that the answers are written to all
    // exist.
    startRequests(hwnd, level, c.network);
    return hwnd;
}

LRESULT FAR PASCAL KVAR4_STATWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kComplete:
        onComplete(hwnd);
        return 0;
    case kEnd:
        onEnd(hwnd);
        return 0;
    case WM_COMMAND:
        switch (wParam) {
        case kHelp:
            HANDYSHOWHELP(hwnd, 101, "kvar");
            break;
        case kCancel:
            DestroyWindow(hwnd);
            break;
        // The radio buttons check themselves, being BS_AUTORADIOBUTTON; only the requests have to
        // be told.
        case kTotal:
            setMode(hwnd, false);
            break;
        case kDelta:
            setMode(hwnd, true);
            break;
        default:
            break;
        }
        return 0;
    case WM_SHOWWINDOW:
        // wParam is zero when the window is being hidden, and then the children are left alone.
        if (wParam) {
            // The active-user and broadcast rows are passed over: onValue shows each with its
            // first value, so a device that never reports them leaves no empty row.
            for (int id = 201; id <= 228; ++id)
                if (id != kUsersLabel && id != kUsersValue && id != kBroadcastLabel && id != kBroadcastValue)
                    if (HWND child = GetDlgItem(hwnd, id))
                        ShowWindow(child, SW_SHOWNA);
            // The radio of the mode in force: Total at the first show,
            // and still Delta when the window is shown again in Delta.
            if (!IsDlgButtonChecked(hwnd, kDelta))
                CheckRadioButton(hwnd, kTotal, kDelta, kTotal);
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        DropReference(hwnd, "WM_DESTROY", 550, "k4stat");
        // Gives back the pie block, whose handle is read from the window's word and is therefore
        // still within reach here.
        devwin::FreeRowBlock(hwnd, kPieHandle);
        devwin::CloseClass(hwnd, kCommClass);
        HANDYCLOSEHELP(hwnd, "kvar");
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
