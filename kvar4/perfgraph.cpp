// The performance graph: three traces of a repeater network's, board's or
// port's counters over the last two minutes, each with its average since
// the window opened, its peak and the device's time of the peak; its
// buttons open the detail and protocol breakdowns of the same counters.
#include <devwin.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "breakdown.h"
#include "graphplot.h"
#include "kvar4.h"

namespace kvar4 {

namespace {

using devwin::PollAttribute;
using devwin::PollRequestDef;

// Window bytes.
constexpr int kState = 0;     // word: GraphState
constexpr int kBoard = 2;     // byte
constexpr int kPort = 3;      // byte
constexpr int kOutage = 4;    // word: the requests failing in this outage (kCounterBit, kTimeBit)
constexpr int kRequest = 6;   // word: id of the counter request
constexpr int kClass = 8;     // long
constexpr int kSample = 12;   // word: GraphSample
constexpr int kRateBase = 14; // word: GraphRateBase
constexpr int kBanner = 24;   // word
// The last word ends at byte 34, the extra size RegisterPerfGraphClass asks for; a field added
// after it needs a larger size there.
constexpr int kIndex = 32;    // word: CommunityIndex

// The highest id here, 26, is also the upper number given to ShowChildren at WM_SHOWWINDOW, so an
// id added above it needs that call changed too.
enum : int {
    kBannerId = 1,
    kTimeLabel = 2,
    kProtocol = 7,
    kDetail = 8,
    kHelp = 9,
    kCancel = 10,
    kAvgHead = 24,
    kPeakHead = 25,
    kTimeHead = 26,
};

constexpr UINT kComplete = 2026, kValue = 2029, kEnd = 2028;
// Counter requests use ids 1 to 3 (level + 1), so 4 cannot be mistaken for one of them.
constexpr uint16_t kTimeRequest = 4;
constexpr WORD kCounterBit = 1, kTimeBit = 2;

// The number in front of each name is what onValue sorts by; the place in the table does not
// matter to it. The three tables take 23-32, 13-22 and 3-12 with the same ten counters in the same
// numeric order, which lets one switch serve every level.
const PollAttribute kDeviceCounters[] = {
    {24, "rptrPktStatsBytes", nullptr, 0, 0},      {23, "rptrPktStatsPackets", nullptr, 0, 0},
    {25, "rptrPktStatsColls", nullptr, 0, 0},      {28, "rptrPktStatsCRC", nullptr, 0, 0},
    {27, "rptrPktStatsAlign", nullptr, 0, 0},      {30, "rptrFrameSzRunt", nullptr, 0, 0},
    {29, "rptrPktStatsOOW", nullptr, 0, 0},        {26, "rptrPktStatsErrors", nullptr, 0, 0},
    {31, "rptrFrameSzGiant", nullptr, 0, 0},       {32, "rptrSrcAddrMgmtActiveUsers", nullptr, 0, 0},
};
const PollAttribute kBoardCounters[] = {
    {14, "rptrPortGrpPktStatsBytes", nullptr, 0, 0}, {13, "rptrPortGrpPktStatsPkts", nullptr, 0, 0},
    {15, "rptrPortGrpPktStatsColls", nullptr, 0, 0}, {18, "rptrPortGrpPktStatsCRC", nullptr, 0, 0},
    {17, "rptrPortGrpPktStatsAlign", nullptr, 0, 0}, {20, "rptrPortGrpFrameSzRunt", nullptr, 0, 0},
    {19, "rptrPortGrpPktStatsOOW", nullptr, 0, 0},   {16, "rptrPortGrpPktStatsErrors", nullptr, 0, 0},
    {21, "rptrPortGrpFrameSzGiant", nullptr, 0, 0},  {22, "rptrPortGrpSrcAddrActiveUsers", nullptr, 0, 0},
};
const PollAttribute kPortCounters[] = {
    {4, "rptrPortPktStatsBytes", nullptr, 0, 0},  {3, "rptrPortPktStatsPackets", nullptr, 0, 0},
    {5, "rptrPortPktStatsColls", nullptr, 0, 0},  {8, "rptrPortPktStatsCRC", nullptr, 0, 0},
    {7, "rptrPortPktStatsAlign", nullptr, 0, 0},  {10, "rptrPortFrameSzRunt", nullptr, 0, 0},
    {9, "rptrPortPktStatsOOW", nullptr, 0, 0},    {6, "rptrPortPktStatsErrors", nullptr, 0, 0},
    {11, "rptrPortFrameSzGiant", nullptr, 0, 0},  {12, "rptrPortSrcAddrActiveUsers", nullptr, 0, 0},
};
// Indexed by level, so the entries must stay in the order device, board, port, and each id must
// stay level + 1, the value the create function keeps in kRequest.
const PollRequestDef kCounterRequests[] = {
    {1, "K2GR_DEV", 2, kComplete, kValue, 0, kEnd, kDeviceCounters, 10},
    {2, "K4GR_BRD", 2, kComplete, kValue, 0, kEnd, kBoardCounters, 10},
    {3, "K4GR_PRT", 2, kComplete, kValue, 0, kEnd, kPortCounters, 10},
};
const PollAttribute kTimeAttributes[] = {
    {1, "deviceTime", nullptr, 0, 0},
    {2, "deviceDate", nullptr, 0, 0},
};
const PollRequestDef kTimeRequestDef = {kTimeRequest, "K4GR_TIMDAT", -1, kComplete, kValue, 0, kEnd,
                                        kTimeAttributes, 2};

constexpr DWORD kStatic = SS_CENTER | WS_BORDER;
constexpr DWORD kValueItem = SS_CENTER | WS_BORDER;
// The value items form a grid: the columns start at 332, 397 and 462, each where the one before
// ends (332 + 65 = 397), and the rows at 36, 62 and 88 are 26 apart. Moving one item means moving
// its column heading and neighbours as well.
const devwin::ChildControl kChildren[] = {
    {kTimeLabel, nullptr, "Time in Seconds", 68, 75, 85, 13, SS_CENTER | WS_VISIBLE},
    {kGraphLabel0, "shadow", "Percent Load", 235, 36, 95, 25, 1},
    {kGraphLabel0 + 1, "shadow", "Frames", 235, 62, 95, 25, 1},
    {kGraphLabel0 + 2, "shadow", "Errors", 235, 88, 95, 25, 1},
    {kProtocol, "button", "Protocol", 350, 151, 70, 20, BS_PUSHBUTTON | WS_TABSTOP},
    {kDetail, "button", "Detail", 350, 172, 70, 20, BS_PUSHBUTTON | WS_TABSTOP},
    {kHelp, "button", "Help", 440, 151, 55, 20, BS_PUSHBUTTON | WS_TABSTOP},
    {kCancel, "button", "Cancel", 440, 172, 55, 20, BS_PUSHBUTTON | WS_TABSTOP},
    {kGraphAverage0, nullptr, "", 332, 36, 65, 26, kValueItem},
    {kGraphAverage0 + 1, nullptr, "", 332, 62, 65, 26, kValueItem},
    {kGraphAverage0 + 2, nullptr, "", 332, 88, 65, 26, kValueItem},
    {kGraphPeak0, nullptr, "", 397, 36, 65, 26, kValueItem},
    {kGraphPeak0 + 1, nullptr, "", 397, 62, 65, 26, kValueItem},
    {kGraphPeak0 + 2, nullptr, "", 397, 88, 65, 26, kValueItem},
    {kGraphPeakTime0, nullptr, "", 462, 36, 100, 26, kValueItem},
    {kGraphPeakTime0 + 1, nullptr, "", 462, 62, 100, 26, kValueItem},
    {kGraphPeakTime0 + 2, nullptr, "", 462, 88, 100, 26, kValueItem},
    {kAvgHead, "STATIC", "Avg.", 332, 10, 65, 26, kStatic},
    {kPeakHead, "STATIC", "Peak", 397, 10, 65, 26, kStatic},
    {kTimeHead, "STATIC", "Peak Time", 462, 10, 100, 26, kStatic},
};
// Text colours of the value items, by trace: green, blue, red (the
// colours of series 6, 2 and 4).
const COLORREF kRowColours[kGraphTraces] = {0x00FF00, 0xFF0000, 0x0000FF};

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClass)); }

bool createChildren(HWND hwnd) {
    if (!devwin::CreateChildControls(hwnd, g_instance, kChildren))
        return false;
    // The three items of a trace are found by adding its number to the first id of each column, so
    // the ids in a column must run without gaps.
    for (int k = 0; k < kGraphTraces; ++k)
        for (int item : {kGraphAverage0 + k, kGraphPeak0 + k, kGraphPeakTime0 + k})
            WIDGSETTEXTCOLOR(GetDlgItem(hwnd, item), kRowColours[k]);
    return CreatePerformanceGraph(hwnd, g_instance, 8, 89, 215, 83);
}

void startRequests(HWND hwnd, const char* network, const char* device) {
    CommClass cls = classOf(hwnd);
    const int level = LevelOf(hwnd);
    uint32_t instance[2] = {};
    // A port window on board 3, port 7 gets the instance {3, 7} and 2 arcs; a device window gets 0
    // arcs and passes a null instance below.
    const uint16_t arcs =
        LevelInstance(level, HANDYGETWINDOWBYTE(hwnd, kBoard), HANDYGETWINDOWBYTE(hwnd, kPort), instance);
    // Both requests run on the one comm class, so its community is switched just before each
    // start: the network's for the counters, the device's for the time. The order of the four
    // calls matters.
    SETCOMMUNITYNAME(cls, network);
    devwin::StartPollRequest(cls, hwnd, kCounterRequests[level], arcs, arcs ? instance : nullptr, 0, network);
    SETCOMMUNITYNAME(cls, device);
    devwin::StartPollRequest(cls, hwnd, kTimeRequestDef, 0, nullptr, 0, device);
}

void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    devwin::LockedRow<GraphSample> sample(hwnd, kSample);
    if (!sample.row || !value)
        return;
    GraphSample& s = *sample.row;
    if (attr == 1 || attr == 2) {
        // The device's texts are kept to their 8 characters.
        char* field = attr == 1 ? s.deviceTime : s.deviceDate;
        // The size of deviceTime bounds both texts, so deviceDate must be at least as long.
        HANDYVALUETOTEXT(1, reinterpret_cast<const void*>(value), field, sizeof s.deviceTime);
        return;
    }
    if (attr < 3 || attr > 32)
        return;
    uint32_t v = devwin::NumberValue(value);
    // (4 - 3) % 10, (14 - 3) % 10 and (24 - 3) % 10 are all 1, so the byte counts of a port, a
    // board and the device end up in the same field.
    switch ((attr - 3) % 10) {
    case 0: s.frames = v; break;
    case 1: s.bytes = v; break;
    case 2: s.collisions = v; break;
    case 3: s.totalErrors = v; break;
    case 4: s.alignmentErrors = v; break;
    case 5: s.crcErrors = v; break;
    case 6: s.oowCollisions = v; break;
    case 7: s.runts = v; break;
    case 8: s.giants = v; break;
    case 9: s.activeUsers = v; break;
    }
}

// The outage bit of a request of the window.
WORD outageBit(HWND hwnd, WPARAM request) {
    // The window starts just two requests, so an id that is not the counters' is the time
    // request's.
    return request == GetWindowWord(hwnd, kRequest) ? kCounterBit : kTimeBit;
}

void onComplete(HWND hwnd, WPARAM request) {
    // This comes before the id test below because a completed time request has to be noted as
    // well.
    breakdown::PollCameThrough(hwnd, kOutage, outageBit(hwnd, request));
    // Only a poll of the counters is a sample: the time request's
    // completions bring no counts and would cut the sampling interval.
    if (request != GetWindowWord(hwnd, kRequest))
        return;
    {
        devwin::LockedRow<GraphState> state(hwnd, kState);
        if (!state.row)
            return;
        state.row->currentTick = GetTickCount();
    }
    devwin::LockedRow<GraphSample> sample(hwnd, kSample);
    if (sample.row)
        UpdateGraph(hwnd, sample.row);
}

void openBreakdown(HWND hwnd, bool detail) {
    const int board = HANDYGETWINDOWBYTE(hwnd, kBoard), port = HANDYGETWINDOWBYTE(hwnd, kPort);
    const WORD index = GetWindowWord(hwnd, kIndex);
    if (detail)
        CreateDetailWindow(hwnd, g_instance, board, port, LevelOf(hwnd), index, nullptr, kBanner);
    else
        CreateProtocolWindow(hwnd, g_instance, board, port, LevelOf(hwnd), index, nullptr, kBanner);
}

void onCommand(HWND hwnd, WPARAM id) {
    // The menu names stand in trace order, since the label's distance from kGraphLabel0 picks one.
    static const char* const kMenus[kGraphTraces] = {"PopPkts", "PopFrms", "PopErs"};
    switch (id) {
    case kGraphLabel0:
    case kGraphLabel0 + 1:
    case kGraphLabel0 + 2:
        HANDYTRACKMENU(g_instance, GetDlgItem(hwnd, int(id)), hwnd, kMenus[id - kGraphLabel0]);
        return;
    case kProtocol:
        openBreakdown(hwnd, false);
        return;
    case kDetail:
        openBreakdown(hwnd, true);
        return;
    case kHelp:
        HANDYSHOWHELP(hwnd, 103, "kvar");
        return;
    case kCancel:
        DestroyWindow(hwnd);
        return;
    default:
        // Every id without a case above is handed on as a trace choice, so a new button needs its
        // own case.
        ChangeGraphTrace(hwnd, WORD(id));
        return;
    }
}

void onPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    // The line divides the window at x = 232, just left of the labels at 235. Its end at 225 lies
    // past the window's height of 218, so it reaches the bottom edge.
    MoveTo(dc, 232, 0);
    LineTo(dc, 232, 225);
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

void onDestroy(HWND hwnd) {
    // FailCreate also leads here when creation stops halfway, so some of these blocks and the
    // class may never have been made.
    DropReference(hwnd, "WM_DESTROY:", 1130, "k4graph");
    HANDYCLOSEHELP(hwnd, "kvar");
    breakdown::FreeBlock(hwnd, kState);
    breakdown::FreeBlock(hwnd, kSample);
    breakdown::FreeBlock(hwnd, kRateBase);
    devwin::CloseClass(hwnd, kClass);
}

} // namespace

bool RegisterPerfGraphClass(HINSTANCE instance) {
    return RegisterLibraryClass(instance, kPerfGraphClass, KVAR4_PERFGRAPHWNDPROC, 34);
}

} // namespace kvar4

using namespace kvar4;

HWND FAR PASCAL KVAR4_PERFGRAPHCREATE(HWND caller, HINSTANCE instance, int x, int y, WORD board, int port, WORD level,
                                      WORD communityIndex, const DWORD FAR* agent, LPCSTR prefix) {
    char caption[128];
    // With a null or empty prefix the format has no %s, and snprintf ignores the surplus argument,
    // so the null is not read.
    std::snprintf(caption, sizeof caption, prefix && *prefix ? "%s Performance Graph" : "Performance Graph",
                  prefix);
    // The level indexes kCounterRequests and goes into the style, so anything above 2 is refused
    // before a window exists.
    if (level < kDeviceLevel || level > kPortLevel)
        return FailCreate(0, "Can't Create Window", caption, QVL_OK);
    // Without WS_VISIBLE the window starts hidden, so the children can be made first. Its owner is
    // the caller's parent, so destroying the caller alone does not destroy it.
    HWND hwnd = CreateWindow(kPerfGraphClass, "", WS_BORDER | WS_SYSMENU | DWORD(level), x, y, 570, 218,
                             GetParent(caller), 0, instance, nullptr);
    if (!hwnd)
        return FailCreate(0, "Can't Create Window", caption, QVL_OK);
    // WM_CREATE has already run inside CreateWindow and zeroed these fields, so they can be filled
    // only from here on.
    SetWindowWord(hwnd, kIndex, communityIndex);
    HANDYSETWINDOWBYTE(hwnd, kBoard, BYTE(board));
    HANDYSETWINDOWBYTE(hwnd, kPort, BYTE(port));
    Communities c;
    if (!ChainReference(hwnd, caller, communityIndex, true, c))
        return FailCreate(hwnd, "Can't Create Window", caption, c.error);
    // Replies are matched against this id, so it has to be set before the requests start. A board
    // window (level 1) keeps 2, the id of K4GR_BRD.
    SetWindowWord(hwnd, kRequest, WORD(level + 1));
    HWND banner = CreateLevelBanner(hwnd, g_instance, 1, 5, 1, level, agent, c, board, port);
    if (!banner)
        return FailCreate(hwnd, "Can't Create Window", caption, QVL_OK);
    SetWindowWord(hwnd, kBanner, WORD(banner));
    SetWindowText(hwnd, caption);
    bool ok = breakdown::AllocBlock(hwnd, kSample, sizeof(GraphSample)) && breakdown::AllocBlock(hwnd, kRateBase, sizeof(GraphRateBase)) &&
              createChildren(hwnd);
    if (ok) {
        AgentAddress address = {};
        TITLEGETADDRESS(banner, &address);
        CommClass cls = NEWCOMMCLSSTRUCT(g_instance, c.network, &address);
        SetWindowLong(hwnd, kClass, LONG(cls));
        ok = cls != 0;
    }
    if (!ok)
        return FailCreate(hwnd, "Can't Create Window", caption, QVL_OK);
    // Started last, because the requests need the comm class and their replies the sample block
    // made above.
    startRequests(hwnd, c.network, c.device);
    return hwnd;
}

LRESULT FAR PASCAL KVAR4_PERFGRAPHWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        for (int word : {kRequest, kRateBase, kIndex, kOutage, kSample})
            SetWindowWord(hwnd, word, 0);
        SetWindowLong(hwnd, kClass, 0);
        HANDYSETWINDOWBYTE(hwnd, kBoard, 0);
        HANDYSETWINDOWBYTE(hwnd, kPort, 0);
        // Without its sample state the graph has nothing to plot with.
        return InitGraphState(hwnd) ? 0 : -1;
    case kValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kComplete:
        onComplete(hwnd, wParam);
        return 0;
    case kEnd:
        // Each request has its own bit in kOutage, so an outage of one is kept apart from an
        // outage of the other.
        breakdown::ReportOutageOnce(hwnd, kOutage, outageBit(hwnd, wParam));
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, wParam);
        return 0;
    case WM_PAINT:
        onPaint(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 1, 26);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        onDestroy(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
