// The board summary window ("ORLNBoardSummaryStats", "ORLN Board Summary
// Stats"): the ports of one repeater board twelve at a time, each with its
// number, its state ("ON", "OFF", "SEG") and a bar of its percent load,
// errors or collisions between two consecutive polls of the port; "Prev"
// and "Next" page through boards of more than twelve ports. The port count
// is read once, then again with every repetition of request 1000, each of
// which starts a pass over the ports unless one is still under way.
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
constexpr int kWordHistory = 0, kWordPorts = 2, kWordView = 4, kWordReply = 6, kWordBase = 8, kLongClass = 10,
              kWordBound = 14, kWordFirst = 16, kWordBoard = 18, kWordFlags = 20, kWordPolled = 22,
              kWordIndex = 24;
// Flags: the failure box of this outage was shown; a pass is under way;
// the rows exist.
constexpr WORD kFlagOutage = 1, kFlagPass = 2, kFlagRows = 4;

constexpr int kRowsShown = 12;
// The most ports a board is polled for: the agent's count beyond it is
// traced and cut (the history holds one record a port).
constexpr WORD kMostPorts = 255;

#pragma pack(push, 1)
// One port's counters at its last completed poll. A tick of 0 marks a port that has no baseline
// yet, so updatePort draws no bar for it.
struct PortHistory {
    uint32_t tick, bytes, errors, collisions, packets;
};
// Stands at the start of the history block with the port records packed directly behind it: 12
// ports take 2 + 12 * 20 = 242 bytes. The count is the bound for indexing the records.
struct HistoryHead {
    uint16_t ports;
};
// Collects the answers for the one port being polled. Nothing in it says which port that is;
// kWordPolled does. startPort zeroes it, so a value that does not come reads as 0.
struct Reply {
    uint32_t admin, segmented, bytes, errors, collisions, collisions2, packets;
};
#pragma pack(pop)

// The single and the repeating count share these messages, so onCount tells them apart by
// attribute number, 3 or 10. The port request has its own four, since its completion must also
// move the pass on.
constexpr UINT kCountComplete = 3394, kCountOther = 3395, kCountEnd = 3396, kCountValue = 3397;
constexpr UINT kPortComplete = 3400, kPortOther = 3401, kPortEnd = 3402, kPortValue = 3403;
constexpr uint16_t kCountRequest = 7, kRepeatRequest = 1000;

const PollAttribute kCountAttributes[] = {{3, "rptrPortGrpMgmtPortCount", nullptr, 1, 0}};
const PollAttribute kRepeatAttributes[] = {{10, "rptrPortGrpMgmtPortCount", nullptr, 0, 0}};
const PollRequestDef kCountDef = {kCountRequest, "ORLN_BSUMM", -1, kCountComplete, kCountValue, kCountOther,
                                  kCountEnd, kCountAttributes, 1};
const PollRequestDef kRepeatDef = {kRepeatRequest, nullptr, -1, kCountComplete, kCountValue, 0, kCountEnd,
                                   kRepeatAttributes, 1};
// The port's attributes; the group name (1) is asked by the board alone.
const PollAttribute kPortAttributes[] = {
    {8, "rptrPortMgmtAdminState", nullptr, 0, 0},   {9, "rptrPortHardwareSegStatus", nullptr, 0, 0},
    {1, "rptrPortGrpMgmtName", nullptr, 0, 0},      {2, "rptrPortMgmtName", nullptr, 0, 0},
    {5, "rptrPortPktStatsBytes", nullptr, 0, 0},    {4, "rptrPortPktStatsPackets", nullptr, 0, 0},
    {6, "rptrPortPktStatsColls", nullptr, 0, 0},    {7, "rptrPortPktStatsErrors", nullptr, 0, 0}};
constexpr char kPortRequestName[] = "ORLN_B1SUMM";

// The cell ids are runs of kRowsShown: numbers 7 to 18, states 19 to 30, bars 31 to 42, each
// reached as base + row. More rows would make the runs overlap.
constexpr int kIdTitle = 1, kIdHelpButton = 2, kIdCancelButton = 3, kIdHeading = 4, kIdPrev = 5, kIdNext = 6,
              kIdNumber = 7, kIdState = 19, kIdBar = 31, kIdScale = 44;
constexpr char kCaption[] = "ORLN Board Summary Stats";
constexpr char kScale[] = "0%            50%           100%";
constexpr char kModule[] = "olsbstat";

constexpr COLORREF kRed = 0x0000FF, kGreen = 0x008000, kOlive = 0x008080, kNavy = 0x800000;

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kLongClass)); }
WORD portsOf(HWND hwnd) { return GetWindowWord(hwnd, kWordPorts); }
WORD flagsOf(HWND hwnd) { return GetWindowWord(hwnd, kWordFlags); }
void setFlag(HWND hwnd, WORD flag, bool on) {
    const WORD f = flagsOf(hwnd);
    SetWindowWord(hwnd, kWordFlags, WORD(on ? f | flag : f & ~flag));
}

bool boardCommunity(HWND hwnd, char* community) {
    community[0] = 0;
    return QVLGETCMTYNAME(hwnd, GetWindowWord(hwnd, kWordIndex), community) == QVL_OK;
}

void startCount(HWND hwnd, const PollRequestDef& def) {
    char community[kCommunitySize];
    boardCommunity(hwnd, community);
    const uint32_t board = GetWindowWord(hwnd, kWordBoard);
    devwin::StartPollRequest(classOf(hwnd), hwnd, def, 1, &board, 0, community);
}

// "ORLN_B1SUMM" for one port: restarted at {board, port + 1}, or defined
// first (the group name with the board alone) and started by name.
void startPort(HWND hwnd, WORD port) {
    const CommClass cls = classOf(hwnd);
    char community[kCommunitySize];
    boardCommunity(hwnd, community);
    // Ports are counted from 0 in this window and from 1 in the instance: port 0 of board 3 is
    // asked as {3, 1}.
    const uint32_t instance[2] = {GetWindowWord(hwnd, kWordBoard), uint32_t(port) + 1};
    {
        // Cleared before the request starts, or a value missing from this answer would be taken
        // from the previous port.
        devwin::LockedRow<Reply> reply(hwnd, kWordReply);
        if (reply.row)
            std::memset(reply.row, 0, sizeof *reply.row);
    }
    const uint16_t id = GetWindowWord(hwnd, kWordBase);
    SETREQUESTINSTANCE(cls, id, 2, instance, 3);
    // A result of 0 leads to the definition below; otherwise the request defined earlier simply
    // runs again with the new instance.
    uint16_t started = STARTREQUEST(cls, id, nullptr, 0);
    if (!started) {
        uint16_t existed = 0;
        if (!NEWREQUEST(cls, hwnd, id, &existed, kPortRequestName, 0, kPortComplete, kPortValue, kPortOther,
                        kPortEnd))
            return;
        if (!existed)
            for (const PollAttribute& a : kPortAttributes)
                ADDATTRIBUTE(cls, id, a.id, a.object, 0, 0, a.id == 1 ? 1 : 2, instance, 0, 0);
        started = STARTREQUEST(cls, id, existed ? nullptr : kPortRequestName, 0);
    }
    if (started)
        SETREQCOMMUNITYNAME(cls, id, community);
}

// The history of every port, one record each after the count; a new count
// makes a new history (the next pass takes new baselines).
bool sizeHistory(HWND hwnd, WORD ports) {
    HGLOBAL old = static_cast<HGLOBAL>(GetWindowWord(hwnd, kWordHistory));
    if (old) {
        if (const auto* head = static_cast<const HistoryHead*>(GlobalLock(old))) {
            // An unchanged count keeps the block, and with it the baselines, so the bars go on
            // without a gap.
            const bool same = head->ports == ports;
            GlobalUnlock(old);
            if (same)
                return true;
        }
        // The word is cleared with the free, so that a failed allocation below leaves 0 there and
        // not a handle to freed memory.
        GlobalFree(old);
        SetWindowWord(hwnd, kWordHistory, 0);
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(HistoryHead) + sizeof(PortHistory) * ports);
    if (!block)
        return false;
    if (auto* head = static_cast<HistoryHead*>(GlobalLock(block))) {
        head->ports = ports;
        GlobalUnlock(block);
    }
    SetWindowWord(hwnd, kWordHistory, WORD(block));
    return true;
}

// The rows show the page from the first port shown: the numbers, empty
// states and bars of 0; rows past the last port hidden; "Prev" and "Next"
// as far as there is a page before or after.
void showPage(HWND hwnd) {
    const WORD first = GetWindowWord(hwnd, kWordFirst);
    const WORD ports = portsOf(hwnd);
    for (int r = 0; r < kRowsShown; ++r) {
        // With 20 ports and the page from 12, rows 0 to 7 show ports 13 to 20 and rows 8 to 11 are
        // hidden.
        const bool used = first + r < ports;
        char number[8];
        std::snprintf(number, sizeof number, "%d", first + r + 1);
        SetDlgItemText(hwnd, kIdNumber + r, number);
        // The old page's states and bars belong to other ports; the cells stay blank until
        // updatePort reaches the new ones in a pass.
        SetDlgItemText(hwnd, kIdState + r, "");
        if (HWND bar = GetDlgItem(hwnd, kIdBar + r))
            WIDGBARSETVALUE(bar, 0);
        for (int id : {kIdNumber + r, kIdState + r, kIdBar + r})
            if (HWND item = GetDlgItem(hwnd, id))
                ShowWindow(item, used ? SW_SHOWNA : SW_HIDE);
    }
    EnableWindow(GetDlgItem(hwnd, kIdPrev), first > 0);
    EnableWindow(GetDlgItem(hwnd, kIdNext), first + kRowsShown < ports);
}

bool createRows(HWND hwnd) {
    for (int r = 0; r < kRowsShown; ++r) {
        // Rows of 16 touch, from 72 down to 248 for the last. Across, the state cell and the bar
        // start one pixel before their left neighbour ends (29 against 14 + 16, 58 against 29 +
        // 30), so that the edges coincide.
        const int y = 72 + 16 * r;
        char number[8];
        std::snprintf(number, sizeof number, "%d", r + 1);
        // The number cell reaches one pixel further left than the board's
        // layout has it, so that two-digit port numbers fit in our font.
        if (!CreateWindow("helvtext", number, WS_CHILD | WS_VISIBLE | WS_BORDER | SS_CENTER, 14, y, 16, 16, hwnd,
                          HMENU(kIdNumber + r), g_instance, nullptr) ||
            !CreateWindow("helvtext", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 29, y, 30, 16, hwnd,
                          HMENU(kIdState + r), g_instance, nullptr))
            return false;
        HWND bar = WIDGCREATEBAR(g_instance, hwnd, WORD(kIdBar + r), 58, y, 144, 16, 0x00800010, kGreen);
        if (!bar)
            return false;
        WIDGBARSETRANGE(bar, 0, 100);
        ShowWindow(bar, SW_SHOWNA);
    }
    return true;
}

// A port count: the first makes the rows and starts the repeating count,
// whose every value then starts a pass unless one is under way.
void onCount(HWND hwnd, WPARAM attr, LPARAM value) {
    if ((attr != 3 && attr != 10) || !value)
        return;
    uint32_t n = devwin::NumberValue(value);
    if (n > kMostPorts) {
        char text[64];
        std::snprintf(text, sizeof text, "port count %lu cut to %u", static_cast<unsigned long>(n), kMostPorts);
        HANDYTRACE(text, "ORLN_BSUMM", __LINE__, kModule);
        n = kMostPorts;
    }
    const WORD ports = WORD(n);
    // The answer to the single count. Once the rows exist a further one is dropped, as a second
    // createRows would double the controls.
    if (attr == 3) {
        if (flagsOf(hwnd) & kFlagRows)
            return;
        if (ports <= kRowsShown) {
            EnableWindow(GetDlgItem(hwnd, kIdPrev), FALSE);
            EnableWindow(GetDlgItem(hwnd, kIdNext), FALSE);
        }
        // A board of no ports is asked again at the next repetition.
        if (ports == 0)
            return;
        // Read once: request 1000 repeats the count from here on.
        STOPREQUEST(classOf(hwnd), kCountRequest);
        // After DestroyWindow the handle is dead, hence the return before anything more is stored
        // in the window.
        if (!createRows(hwnd)) {
            FAULTSHOWID(g_instance, kStrCantCreateChild, hwnd);
            DestroyWindow(hwnd);
            return;
        }
        setFlag(hwnd, kFlagRows, true);
        SetWindowWord(hwnd, kWordPorts, ports);
        SetWindowWord(hwnd, kWordBound, ports);
        SetWindowWord(hwnd, kWordPolled, 0);
        if (!sizeHistory(hwnd, ports))
            FAULTSHOWID(g_instance, kStrLowOnMemory, hwnd);
        showPage(hwnd);
        startCount(hwnd, kRepeatDef);
        return;
    }
    // A new count is taken between passes alone: nextPort compares with it and updatePort indexes
    // a history of that size, so a change in mid-pass would mix two layouts. The first repetition
    // that finds no pass picks it up.
    if (ports != portsOf(hwnd) && !(flagsOf(hwnd) & kFlagPass)) {
        // The board changed: the pages follow the new count.
        SetWindowWord(hwnd, kWordPorts, ports);
        SetWindowWord(hwnd, kWordBound, ports);
        // A page whose first port is gone falls back to the start: first 12 with 10 ports becomes
        // 0, with 13 ports it stays.
        if (GetWindowWord(hwnd, kWordFirst) >= ports)
            SetWindowWord(hwnd, kWordFirst, 0);
        sizeHistory(hwnd, ports);
        showPage(hwnd);
    }
    if ((flagsOf(hwnd) & kFlagPass) || portsOf(hwnd) == 0)
        return;
    // The flag and the port are set before the request goes out, since a port completion without
    // the flag is ignored.
    setFlag(hwnd, kFlagPass, true);
    SetWindowWord(hwnd, kWordPolled, 0);
    startPort(hwnd, 0);
}

void onPortValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    devwin::LockedRow<Reply> reply(hwnd, kWordReply);
    if (!reply.row)
        return;
    Reply& r = *reply.row;
    const uint32_t n = devwin::NumberValue(value);
    switch (attr) {
    case 8: r.admin = n; break;
    case 9: r.segmented = n; break;
    case 5: r.bytes = n; break;
    case 7: r.errors = n; break;
    case 6: r.collisions = n; break;
    case 4: r.packets = n; break;
    default: break;
    }
}

void updatePort(HWND hwnd, WORD port) {
    Reply r;
    {
        devwin::LockedRow<Reply> reply(hwnd, kWordReply);
        if (!reply.row)
            return;
        r = *reply.row;
    }
    const WORD first = GetWindowWord(hwnd, kWordFirst);
    // Ports off the page are still processed for their history; row is meaningful just when shown
    // is true: port 15 on the page from 12 is row 3.
    const bool shown = port >= first && port < first + kRowsShown;
    const int row = port - first;
    if (shown) {
        const char* text = "";
        COLORREF colour = kNavy;
        // Values outside these pairs, such as the 0 of an answer that did not come, leave the cell
        // empty.
        if (r.admin == 1) {
            text = "OFF";
            colour = kRed;
        } else if (r.admin == 2 && r.segmented == 1) {
            text = "ON";
            colour = kGreen;
        } else if (r.admin == 2 && r.segmented == 2) {
            text = "SEG";
            colour = kOlive;
        }
        if (HWND cell = GetDlgItem(hwnd, kIdState + row)) {
            WIDGSETTEXTCOLOR(cell, colour);
            SetWindowText(cell, text);
        }
    }
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, kWordHistory));
    auto* head = static_cast<HistoryHead*>(GlobalLock(block));
    if (!head) {
        FAULTSHOWTEXT("Global Lock failure", kCaption);
        return;
    }
    if (port < head->ports) {
        PortHistory& h = reinterpret_cast<PortHistory*>(head + 1)[port];
        const uint32_t now = GetTickCount();
        // The first poll has nothing to compare with and just records. From the second on the
        // differences are unsigned, so a counter that wraps from 4294967290 to 10 still gives 16;
        // the tick count wraps the same way.
        if (h.tick && shown)
            if (HWND bar = GetDlgItem(hwnd, kIdBar + row))
                WIDGBARSETVALUE(bar, SummaryPercent(GetWindowWord(hwnd, kWordView), r.bytes - h.bytes,
                                                    r.errors - h.errors, r.collisions - h.collisions,
                                                    r.packets - h.packets, now - h.tick));
        // A tick of exactly 0 is stored as 1, as 0 would read as no baseline. Ports off the page
        // are recorded too, so after paging their bars need one more poll and not two.
        h = {now ? now : 1, r.bytes, r.errors, r.collisions, r.packets};
    }
    GlobalUnlock(block);
}

// The pass goes on with the port after `port`, or ends.
void nextPort(HWND hwnd, WORD port) {
    // Of 12 ports, port 10 leads to 11 and port 11 ends the pass. kWordPolled is set before the
    // start because the reply is matched to a port through it.
    if (port + 1 < portsOf(hwnd)) {
        SetWindowWord(hwnd, kWordPolled, WORD(port + 1));
        HANDYDEBUGTEXT("wPortNumToPoll = %u\r\n", unsigned(port + 1));
        startPort(hwnd, WORD(port + 1));
        return;
    }
    SetWindowWord(hwnd, kWordPolled, 0);
    setFlag(hwnd, kFlagPass, false);
}

// A failed port keeps its history record, so its next bar spans both intervals, with counters and
// time taken from the same older poll. A failed count has no port to move on from and is just
// reported.
void onEnd(HWND hwnd, UINT msg) {
    if (BeginOutage(hwnd, kWordFlags, kFlagOutage))
        FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
    // A port that fails is passed over.
    if (msg == kPortEnd && (flagsOf(hwnd) & kFlagPass))
        nextPort(hwnd, GetWindowWord(hwnd, kWordPolled));
}

// Computed as int, because 0 - 12 has to come out negative to be refused, which a WORD cannot
// show. Steps of 12 keep the first port a multiple of 12.
void page(HWND hwnd, int by) {
    const int first = int(GetWindowWord(hwnd, kWordFirst)) + by;
    if (first < 0 || first >= portsOf(hwnd))
        return;
    SetWindowWord(hwnd, kWordFirst, WORD(first));
    showPage(hwnd);
}

void onCommand(HWND hwnd, WORD id) {
    switch (id) {
    case kIdHelpButton:
        HANDYSHOWHELP(hwnd, 5120, kHelpFile);
        break;
    case kIdCancelButton:
        DestroyWindow(hwnd);
        break;
    case kIdHeading:
        if (HANDYTRACKMENU(g_instance, GetDlgItem(hwnd, kIdHeading), hwnd, "Status_Switch"))
            FAULTSHOWTEXT("Error on menu load 'Status_Switch'", kCaption);
        break;
    case kIdPrev:
        page(hwnd, -kRowsShown);
        break;
    case kIdNext:
        page(hwnd, kRowsShown);
        break;
    case kViewLoad:
    case kViewErrors:
    case kViewCollisions:
        // The command id itself is stored as the view and read by updatePort. Bars on show keep
        // their old value until their port is polled again.
        SetWindowWord(hwnd, kWordView, id);
        SetDlgItemText(hwnd, kIdHeading, ViewHeading(id));
        break;
    default:
        break;
    }
}

// Takes 0 for a window that was not created. Otherwise WM_DESTROY releases what the window words
// hold by then, so callers need no clean-up of their own.
HWND failCreation(HWND hwnd, HINSTANCE instance) {
    FAULTSHOWTEXT("Can't Create ORLN Board Summary Stats Window.", kCaption);
    if (hwnd && IsWindow(hwnd)) {
        FAULTSHOWID(instance, kStrCantCreateChild, hwnd);
        DestroyWindow(hwnd);
    }
    return 0;
}

} // namespace

HWND CreateBoardSummaryWindow(HWND opener, HINSTANCE instance, int x, int y, WORD slot, WORD communityIndex,
                              const DWORD FAR* ip) {
    HWND hwnd = CreateWindow(kBoardSummaryClass, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, 264, 339,
                             GetParent(opener), 0, instance, nullptr);
    if (!hwnd)
        return failCreation(0, instance);
    // Stored after CreateWindow has returned, since WM_CREATE zeroes this word.
    SetWindowWord(hwnd, kWordIndex, communityIndex);
    char board[kCommunitySize], device[kCommunitySize];
    if (ChainReference(hwnd, opener, communityIndex, board, device) != QVL_OK)
        return failCreation(hwnd, instance);
    HWND banner = TITLECREATEBOARD(g_instance, hwnd, 0, 0, 0, kIdTitle, ip, 0, device, "sysName", board, slot,
                                   "rptrPortGrpMgmtName");
    SetWindowWord(hwnd, kWordBoard, slot);
    // The banner's address comes first, the caller's ip is the substitute when there is no banner,
    // and with neither it stays zero.
    AgentAddress address = {};
    if (banner)
        TITLEGETADDRESS(banner, &address);
    else if (ip)
        std::memcpy(address.ip, ip, sizeof address.ip);
    const CommClass cls = NEWCOMMCLSSTRUCT(instance, board, &address);
    if (!cls)
        return failCreation(hwnd, instance);
    SetWindowLong(hwnd, kLongClass, LONG(cls));
    // Number of the per-port request; the counts use 7 and 1000, and the three run in one class,
    // so they must differ.
    SetWindowWord(hwnd, kWordBase, 6);
    startCount(hwnd, kCountDef);
    // A header alone, with a count of 0; onCount replaces it once the ports are known.
    HGLOBAL history = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(HistoryHead));
    SetWindowWord(hwnd, kWordHistory, WORD(history));
    HGLOBAL reply = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Reply));
    SetWindowWord(hwnd, kWordReply, WORD(reply));
    // The handles went into the window words before this test, so the failure path finds there
    // whichever block was allocated.
    if (!history || !reply || !WIDGCREATEBUTTON(hwnd, "Help", 204, 272, kIdHelpButton, WS_VISIBLE) ||
        !WIDGCREATEBUTTON(hwnd, "Cancel", 204, 295, kIdCancelButton, WS_VISIBLE))
        return failCreation(hwnd, instance);
    HWND prev = WIDGCREATEBUTTON(hwnd, "Prev", 204, 249, kIdPrev, WS_VISIBLE);
    if (!prev || !WIDGCREATEBUTTON(hwnd, "Next", 204, 226, kIdNext, WS_VISIBLE) ||
        !CreateWindow("helvtext", kScale, WS_CHILD, 56, 56, 150, 14, hwnd, HMENU(kIdScale), g_instance, nullptr) ||
        !WIDGCREATETEXTBOX(g_instance, hwnd, "Percent Load", kIdHeading, 40, 275, 130, 30))
        return failCreation(hwnd, instance);
    EnableWindow(prev, FALSE);
    SetWindowWord(hwnd, kWordView, kViewLoad);
    return hwnd;
}

// The 26 bytes end right after kWordIndex at 24; another word needs a larger number here.
bool RegisterBoardSummaryClass(HINSTANCE i) {
    return RegisterLibraryClass(i, kBoardSummaryClass, OLBOARDSUMMARYSTATSPROC, 26);
}

} // namespace orln

using namespace orln;

LRESULT FAR PASCAL OLBOARDSUMMARYSTATSPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        for (int word : {kWordFlags, kWordHistory, kWordBound, kWordFirst, kWordBase, kWordIndex, kWordPorts,
                         kWordReply, kWordView})
            SetWindowWord(hwnd, word, 0);
        SetWindowLong(hwnd, kLongClass, 0);
        SetWindowWord(hwnd, kWordPolled, WORD(-1));
        return 0;
    case WM_SHOWWINDOW:
        if (wParam) {
            // ShowChildren covers the ids of the rows too, so showPage follows to hide the rows
            // past the last port again. Before the rows exist there is nothing to page.
            devwin::ShowChildren(hwnd, 1, 44);
            if (GetWindowWord(hwnd, kWordFlags) & kFlagRows)
                showPage(hwnd);
        }
        break;
    case WM_COMMAND:
        onCommand(hwnd, WORD(wParam));
        return 0;
    case WM_DESTROY: {
        static const int kBlocks[] = {kWordHistory, kWordReply};
        ReleaseWindow(hwnd, kLongClass, kBlocks, 2, 625, kModule);
        break;
    }
    case kCountValue:
        onCount(hwnd, wParam, lParam);
        return 0;
    case kCountComplete:
    case kPortComplete:
        EndOutage(hwnd, kWordFlags, kFlagOutage);
        if (msg == kPortComplete && (GetWindowWord(hwnd, kWordFlags) & kFlagPass)) {
            const WORD port = GetWindowWord(hwnd, kWordPolled);
            // updatePort must come first: nextPort starts the following request, and startPort
            // wipes the Reply that updatePort reads.
            updatePort(hwnd, port);
            nextPort(hwnd, port);
        }
        return 0;
    case kPortValue:
        onPortValue(hwnd, wParam, lParam);
        return 0;
    case kCountEnd:
    case kPortEnd:
        onEnd(hwnd, msg);
        return 0;
    case kCountOther:
    case kPortOther:
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
