// The performance graph ("ORLNPerformanceGraph"): the module's bridge as a
// whole or one of its bridge ports, four traces over the last two minutes
// (frames forwarded, filtered, errors and transmitted) with their averages,
// peaks and the device's time of each peak. The whole bridge is asked port
// by port on the polling timer and its sums plotted after port 4; a bridge
// port's two requests repeat by themselves and a sample is plotted once
// both have answered. Detail opens the breakdown of the same bridge or
// port (detail.cpp). The graph itself is bridgegraph.h's.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>

#include <cstdio>

#include "bridgegraph.h"
#include "orln.h"
#include "perfgraph.h"

namespace orln {

namespace {

using devwin::PollAttribute;
using devwin::PollRequestDef;

// Window bytes and words.
constexpr int kByteBridgePort = 0;
constexpr int kBytePartial = 1;   // a request of this sweep failed: the sweep is not plotted
constexpr int kByteNextPort = 2;  // whole bridge: the port asked next, 1..4
constexpr int kByteAnswered = 3;  // bit 1: the frames request answered, bit 2: the errors request
constexpr int kLongClass = 4;
constexpr int kWordTitle = 8, kWordStatistics = 10, kWordState = 12, kWordPort = 14, kWordBoard = 16,
              kWordFramesId = 18, kWordErrorsId = 20, kWordReply = 22, kWordZero = 24, kWordIndex = 26;

// Offsets of the next-port, answered and partial bytes, handed to BeginSweep and BothAnswered,
// which take them as a parameter instead of using this window's constants.
const SweepBytes kSweep = {kByteNextPort, kByteAnswered, kBytePartial};

constexpr int kBannerId = 1;
constexpr uint16_t kReqTime = 13;

// The number that opens each row comes back as wParam of kMsgGraphValue. All requests share that
// message and onValue looks at the number alone, so numbers 1 to 7 must stay distinct across the
// three tables.
const PollAttribute kFrameAttributes[] = {
    {1, "dot1dTpPortInFrames", nullptr, 0, 0},
    {2, "dot1dTpPortOutFrames", nullptr, 0, 0},
    {3, "dot1dTpPortInDiscards", nullptr, 0, 0},
};
const PollAttribute kErrorAttributes[] = {
    {4, "ifInErrors", nullptr, 0, 0},
    {5, "ifOutErrors", nullptr, 0, 0},
};
const PollAttribute kTimeAttributes[] = {
    {6, "deviceTime", nullptr, 0, 0},
    {7, "deviceDate", nullptr, 0, 0},
};
// Ids 6 and 7 must equal those kindOf gives for level 1, because onAnswer drops an answer whose id
// is not one of the two stored in the window.
const PollRequestDef kPortFramesRequest = {6,  "OLGR_BRIDGEP1", 2, kMsgGraphComplete, kMsgGraphValue,
                                           kMsgGraphOther, kMsgGraphEnd, kFrameAttributes, 3};
const PollRequestDef kPortErrorsRequest = {7,  "OLGR_BRIDGEP2", 2, kMsgGraphComplete, kMsgGraphValue,
                                           kMsgGraphOther, kMsgGraphEnd, kErrorAttributes, 2};
// Completes with a message of its own, which the window procedure ignores, so the device time does
// not count as one of the two answers onAnswer waits for.
const PollRequestDef kTimeRequest = {kReqTime, "OLTIMDAT", -1, kMsgGraphTimeComplete, kMsgGraphValue,
                                     kMsgGraphOther, kMsgGraphEnd, kTimeAttributes, 2};

using bridgegraph::Counter;
// The lists run in parallel: position n of each belongs to the same trace. Forwarded has no
// attribute of its own; onValue takes the In and Discarded counts, and the trace asks for
// InLessDiscarded.
const bridgegraph::Params kGraph = {
    bridgegraph::StateForm::WithBridgePort,
    kWordState,
    kWordReply,
    kWordStatistics,
    {"Forwarded", "Filtered", "Total Errors", "Xmitted"},
    {"Forwarded", "Filtered", "Total Errors", "Xmitted"},
    {"Forwarded", "Filtered", "PopBridgeErrs", "Xmit"},
    {Counter::InLessDiscarded, Counter::Discarded, Counter::Errors, Counter::Out},
    5131,
    kHelpFile,
};

// The level travels in the low word of the window style, where CreatePerformanceGraphWindow puts
// it; WS_BORDER and WS_SYSMENU lie in the high word. It can therefore be read from WM_CREATE on,
// before any window word is set.
int levelOf(HWND hwnd) { return LOWORD(GetWindowLong(hwnd, GWL_STYLE)); }
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kLongClass)); }

// Starts the frames and errors requests at {port}, each with its
// community (defined at the first start).
void startBridgeRequests(HWND hwnd, const GraphCommunities& c, uint32_t port) {
    const int level = levelOf(hwnd);
    const PollRequestDef& frames = level == 0 ? kBridgeFramesRequest : kPortFramesRequest;
    const PollRequestDef& errors = level == 0 ? kBridgeErrorsRequest : kPortErrorsRequest;
    CommClass cls = classOf(hwnd);
    // One comm class serves both requests, so the community is set again before each start: the
    // frames are read with the window's community, the errors with the device's.
    SETCOMMUNITYNAME(cls, c.window);
    devwin::StartPollRequest(cls, hwnd, frames, 1, &port, 0, c.window);
    SETCOMMUNITYNAME(cls, c.device);
    devwin::StartPollRequest(cls, hwnd, errors, 1, &port, 0, c.device);
}

// Makes the first requests, once, from the creation function. The board word, the class and the
// request ids must be in the window by then. The time request is started here alone; later sweeps
// do not repeat it.
void startRequests(HWND hwnd, const GraphCommunities& c) {
    const int level = levelOf(hwnd);
    if (level == 0 || level == 1) {
        // At level 0 the board word serves as the first port of the sweep; it is 1 for the whole
        // bridge, in step with the next-port byte, which also starts at 1.
        startBridgeRequests(hwnd, c, GetWindowWord(hwnd, kWordBoard));
    } else if (HANDYTRACEON(0, 0)) {
        char text[64];
        std::snprintf(text, sizeof text, "default reached:  %s\r\n", "olgrreq");
        HANDYTRACE(text);
    }
    CommClass cls = classOf(hwnd);
    SETCOMMUNITYNAME(cls, c.device);
    devwin::StartPollRequest(cls, hwnd, kTimeRequest, 0, nullptr, 0, c.device);
}

// A new sweep of the whole bridge from port 1 (a tick during one starts
// nothing).
void onTimer(HWND hwnd) {
    GraphCommunities c;
    if (levelOf(hwnd) != 0 || !BeginSweep(hwnd, kSweep, GetWindowWord(hwnd, kWordIndex), c))
        return;
    // At level 0 onValue adds to the counters, so they must be empty before port 1 is asked or
    // older counts would go into the new sums.
    bridgegraph::ClearCounters(kGraph, hwnd);
    startBridgeRequests(hwnd, c, 1);
}

// Files one attribute's value under its counter. A null lParam carries no value and leaves the
// counter as it was.
void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    if (attr == 6 || attr == 7) {
        bridgegraph::TakeDeviceText(kGraph, hwnd, attr == 7, value);
        return;
    }
    // The whole bridge sums its ports; a port's own values are stored
    // (its errors are in and out together).
    const bool sum = levelOf(hwnd) == 0;
    const uint32_t v = devwin::NumberValue(value);
    switch (attr) {
    case 1: bridgegraph::TakeCounter(kGraph, hwnd, Counter::In, v, sum); break;
    case 2: bridgegraph::TakeCounter(kGraph, hwnd, Counter::Out, v, sum); break;
    case 3: bridgegraph::TakeCounter(kGraph, hwnd, Counter::Discarded, v, sum); break;
    case 4: bridgegraph::TakeCounter(kGraph, hwnd, Counter::Errors, v, sum); break;
    // Added even for a single port, since attribute 4 has just stored the inbound errors. With 10
    // in and 3 out the counter goes 10, then 13; the next round's attribute 4 replaces the 13.
    // This relies on 4 arriving before 5, the order of the table.
    case 5: bridgegraph::TakeCounter(kGraph, hwnd, Counter::Errors, v, true); break;
    default: break;
    }
}

// One of the two bridge requests answered (or, `failed`, ended without an
// answer: it counts as answered, so the sweep goes on, and the sweep is
// not plotted).
void onAnswer(HWND hwnd, WPARAM request, bool failed) {
    const WORD framesId = GetWindowWord(hwnd, kWordFramesId), errorsId = GetWindowWord(hwnd, kWordErrorsId);
    const int level = levelOf(hwnd);
    // Also filters out a failed time request: its end message comes through onEnd with id 13,
    // which matches neither stored id.
    if ((level != 0 && level != 1) || (request != framesId && request != errorsId))
        return;
    bridgegraph::SetCurrentTick(kGraph, hwnd);
    // The first answer of a pair only sets its bit; the work below runs on the second, in
    // whichever order they come.
    if (!BothAnswered(hwnd, kSweep, request == framesId, failed))
        return;
    if (level == 1) {
        // Both repeating requests have answered since the last sample: a
        // sample of the port's counters as they stand (they are stored,
        // not summed, so nothing is cleared).
        if (!HANDYGETWINDOWBYTE(hwnd, kBytePartial))
            bridgegraph::PlotSample(kGraph, hwnd, false);
        // No BeginSweep runs at level 1, so the mark is cleared here; otherwise one failure would
        // keep every later sample off the graph.
        HANDYSETWINDOWBYTE(hwnd, kBytePartial, 0);
        return;
    }
    // Zero when the window was opened without the bridge flag; there are then no further ports to
    // walk.
    if (!HANDYGETWINDOWBYTE(hwnd, kByteBridgePort))
        return;
    // The byte holds the port just answered. From 1 it goes to 2 and port 2 is asked; from 4 it
    // would become 5, so the sweep is complete and falls through to the plotting.
    const BYTE next = BYTE(HANDYGETWINDOWBYTE(hwnd, kByteNextPort) + 1);
    if (next <= 4) {
        HANDYSETWINDOWBYTE(hwnd, kByteNextPort, next);
        GraphCommunities c;
        if (CommunitiesOf(hwnd, GetWindowWord(hwnd, kWordIndex), c))
            startBridgeRequests(hwnd, c, next);
        return;
    }
    // With a port missing the sums would be too low and show as a false dip, so they are thrown
    // away instead of plotted.
    if (HANDYGETWINDOWBYTE(hwnd, kBytePartial))
        bridgegraph::ClearCounters(kGraph, hwnd);
    else
        bridgegraph::PlotSample(kGraph, hwnd, true);
    HANDYSETWINDOWBYTE(hwnd, kBytePartial, 0);
    // Back at 1 the byte lets BeginSweep accept the next timer tick.
    HANDYSETWINDOWBYTE(hwnd, kByteNextPort, 1);
}

// Traces the failure of any request, then passes it on as a failed answer; onAnswer ignores it
// unless it belongs to the current pair.
void onEnd(HWND hwnd, WPARAM request, LPARAM status) {
    TraceBoardError(request, status, 1523, "olgraph");
    onAnswer(hwnd, request, true);
}

// Detail is handled here because it needs this window's board, port, level and community; the
// other buttons go to the shared graph code.
void onButton(HWND hwnd, int id) {
    if (id == bridgegraph::kDetailButton) {
        CreateDetailBreakdownWindow(hwnd, static_cast<HWND>(GetWindowWord(hwnd, kWordTitle)), g_instance,
                                    GetWindowWord(hwnd, kWordBoard), GetWindowWord(hwnd, kWordPort),
                                    levelOf(hwnd), HANDYGETWINDOWBYTE(hwnd, kByteBridgePort),
                                    GetWindowWord(hwnd, kWordIndex));
        return;
    }
    bridgegraph::OnButton(kGraph, hwnd, g_instance, id);
}

// Runs inside CreateWindow, before the creation function has stored anything, so values set here
// are defaults that it overwrites. The creation data is a WORD on that function's stack and must
// be read now, not kept by address.
void onCreate(HWND hwnd, const CREATESTRUCT* cs) {
    for (int word : {kWordFramesId, kWordErrorsId, kWordBoard, kWordPort, kWordZero, kWordStatistics, kWordIndex,
                     kWordReply})
        SetWindowWord(hwnd, word, 0);
    SetWindowLong(hwnd, kLongClass, 0);
    const WORD bridgePort = cs && cs->lpCreateParams ? *static_cast<const WORD*>(cs->lpCreateParams) : 0;
    // Without its state the window is not shown, and its creation fails
    // when it makes its children.
    if (bridgegraph::InitState(kGraph, hwnd, bridgePort))
        ShowWindow(hwnd, SW_SHOW);
}

// Runs as well for a half-built window that FailGraphCreate destroys, so the class may still be 0
// and the timer not yet started. The level comes from the style and is valid even then.
void onDestroy(HWND hwnd) {
    DropGraphReference(hwnd, 576, "olgraph");
    HANDYCLOSEHELP(hwnd, kHelpFile);
    if (levelOf(hwnd) == 0)
        HANDYSTOPTIMER(hwnd);
    bridgegraph::FreeBlocks(kGraph, hwnd);
    devwin::CloseClass(hwnd, kLongClass);
}

// The caption and the ids of the two requests of a level.
struct Kind {
    char caption[64];
    WORD framesId, errorsId;
};
// Levels other than 0 and 1 keep the defaults: the caption word "Port" and ids 3 and 0. At level 0
// without the bridge flag the community index picks the network letter: index 4 gives 'A' + 4 - 3,
// which is 'B'; an index outside 3 to 5 gives '?'.
Kind kindOf(WORD level, WORD bridgeFlag, WORD bridgePort, WORD communityIndex) {
    Kind k = {};
    char what[32] = "Port";
    k.framesId = 3;
    k.errorsId = 0;
    if (level == 0) {
        const char net = communityIndex >= kNetACommunity && communityIndex <= kNetCCommunity
                             ? char('A' + communityIndex - kNetACommunity)
                             : '?';
        if (bridgeFlag)
            std::snprintf(what, sizeof what, "Bridge");
        else
            std::snprintf(what, sizeof what, "Net %c", net);
        k.framesId = kReqBridgeFrames;
        k.errorsId = kReqBridgeErrors;
    } else if (level == 1) {
        if (bridgeFlag)
            std::snprintf(what, sizeof what, "Bridge Port %c", BridgePortLetter(bridgePort));
        else
            std::snprintf(what, sizeof what, "Board");
        k.framesId = 6;
        k.errorsId = 7;
    }
    std::snprintf(k.caption, sizeof k.caption, "ORLN %s Performance Graph", what);
    return k;
}

// Names the device for a bridge or level 0, the board for level 1, and otherwise the port. The
// port is passed one higher than the caller's, so 0 names port 1, and 0xFFFF wraps to 0.
HWND createBanner(HWND hwnd, WORD level, WORD bridgeFlag, const DWORD FAR* agent, const GraphCommunities& c, WORD board,
                  WORD port) {
    if (bridgeFlag || level == 0)
        return TITLECREATEDEVICE(g_instance, hwnd, 0, 5, 1, kBannerId, agent, 0, c.device, "sysName");
    if (level == 1)
        return TITLECREATEBOARD(g_instance, hwnd, 0, 5, 1, kBannerId, agent, 0, c.device, "sysName", c.window,
                                board, "rptrPortGrpMgmtName");
    return TITLECREATEPORT(g_instance, hwnd, 0, 5, 1, kBannerId, agent, 0, c.device, "sysName", c.window, board,
                           "rptrPortGrpMgmtName", c.window, WORD(port + 1), "rptrPortMgmtName");
}

} // namespace

// These two share the attribute tables of the port requests, so onValue treats both levels alike
// and differs only in summing or storing.
const PollRequestDef kBridgeFramesRequest = {kReqBridgeFrames, "OLGR_BRIDGED1", 0, kMsgGraphComplete,
                                             kMsgGraphValue,   kMsgGraphOther,  kMsgGraphEnd, kFrameAttributes, 3};
const PollRequestDef kBridgeErrorsRequest = {kReqBridgeErrors, "OLGR_BRIDGED2", 0, kMsgGraphComplete,
                                             kMsgGraphValue,   kMsgGraphOther,  kMsgGraphEnd, kErrorAttributes, 2};

// Needs the window's QVALINK reference to be in place. On false, `c` may be half filled and must
// not be used.
bool CommunitiesOf(HWND hwnd, WORD communityIndex, GraphCommunities& c) {
    return QVLGETCMTYNAME(hwnd, communityIndex, c.window) == QVL_OK &&
           QVLGETCMTYNAME(hwnd, kDeviceCommunity, c.device) == QVL_OK;
}

// The common way out of a failed creation: shows the general message, then QVALINK's own text
// unless the result is QVL_OK. Destroying the window sends WM_DESTROY, and onDestroy releases what
// was made so far. `hwnd` is 0 when there is no window yet.
HWND FailGraphCreate(HWND hwnd, const char* caption, uint16_t qvalinkResult) {
    FAULTSHOWTEXT("Can't Create Window", caption);
    if (qvalinkResult != QVL_OK) {
        char text[255] = {};
        QVLTRANSLATEERROR(qvalinkResult, text, sizeof text);
        FAULTSHOWTEXT(text, caption);
    }
    if (hwnd)
        DestroyWindow(hwnd);
    return 0;
}

// A refusal is only traced, so the rest of the window's cleanup still runs.
void DropGraphReference(HWND hwnd, int line, const char* module) {
    const uint16_t result = QVLDELETEREFERENCE(hwnd);
    if (result != QVL_OK) {
        char text[255] = {};
        QVLTRANSLATEERROR(result, text, sizeof text);
        HANDYTRACE(text, "WM_DESTROY", line, module);
    }
}

void TraceBoardError(WPARAM request, LPARAM status, int line, const char* module) {
    char text[64];
    std::snprintf(text, sizeof text, "WM_BOARDERROR: %d - %lu", int(request), static_cast<unsigned long>(status));
    HANDYTRACE(text, "", line, module);
}

bool BeginSweep(HWND hwnd, const SweepBytes& b, WORD communityIndex, GraphCommunities& c) {
    if (HANDYGETWINDOWBYTE(hwnd, b.next) != 1 || !CommunitiesOf(hwnd, communityIndex, c))
        return false;
    // Reset together, so that neither a lone answer nor a failure left from before is counted in
    // the new sweep.
    HANDYSETWINDOWBYTE(hwnd, b.answered, 0);
    HANDYSETWINDOWBYTE(hwnd, b.partial, 0);
    return true;
}

// Notes one answer and tells whether the pair is complete. Frames set bit 1 and errors bit 2:
// after frames the byte is 1, after errors it would be 3, so it is stored as 0 for the next pair
// and true is returned. The partial mark stays set until the caller or BeginSweep clears it.
bool BothAnswered(HWND hwnd, const SweepBytes& b, bool frames, bool failed) {
    if (failed)
        HANDYSETWINDOWBYTE(hwnd, b.partial, 1);
    const BYTE answered = HANDYGETWINDOWBYTE(hwnd, b.answered) | (frames ? 1 : 2);
    HANDYSETWINDOWBYTE(hwnd, b.answered, answered == 3 ? 0 : answered);
    return answered == 3;
}

char BridgePortLetter(int bridgePort) { return bridgePort >= 1 && bridgePort <= 4 ? char('A' + bridgePort - 1) : '?'; }

HWND CreatePerformanceGraphWindow(HINSTANCE instance, HWND opener, int x, int y, WORD board, WORD port, WORD level,
                                  WORD bridgeFlag, WORD communityIndex, const DWORD FAR* agent) {
    // The creation data: the bridge port number.
    const WORD bridgePort = bridgeFlag ? WORD(board + bridgeFlag - 1) : 0;
    const Kind kind = kindOf(level, bridgeFlag, bridgePort, communityIndex);
    WORD creationData = bridgePort;
    HWND hwnd = CreateWindow(kPerfGraphClass, "", WS_BORDER | WS_SYSMENU | DWORD(level), x, y, 570, 218,
                             GetParent(opener), 0, instance, &creationData);
    if (!hwnd)
        return FailGraphCreate(0, kind.caption, QVL_OK);
    HANDYSETWINDOWBYTE(hwnd, kByteAnswered, 0);
    HANDYSETWINDOWBYTE(hwnd, kByteBridgePort, BYTE(bridgePort));
    // BeginSweep accepts a tick only while this byte is 1, so it has to be set before the timer
    // starts.
    HANDYSETWINDOWBYTE(hwnd, kByteNextPort, 1);
    SetWindowWord(hwnd, kWordIndex, communityIndex);
    // The reference comes first because both community names are then asked for through the new
    // window.
    uint16_t result = QVLNEWWNDREFERENCE(hwnd, opener);
    GraphCommunities c;
    if (result == QVL_OK) {
        result = QVLGETCMTYNAME(hwnd, communityIndex, c.window);
        if (result == QVL_OK)
            result = QVLGETCMTYNAME(hwnd, kDeviceCommunity, c.device);
    }
    if (result != QVL_OK)
        return FailGraphCreate(hwnd, kind.caption, result);
    // Made before the comm class, whose agent address is read back from this banner.
    HWND banner = createBanner(hwnd, level, bridgeFlag, agent, c, board, port);
    if (!banner)
        return FailGraphCreate(hwnd, kind.caption, QVL_OK);
    SetWindowWord(hwnd, kWordTitle, WORD(banner));
    if (!bridgegraph::AllocBlocks(kGraph, hwnd))
        return FailGraphCreate(hwnd, kind.caption, QVL_OK);
    SetWindowWord(hwnd, kWordBoard, board);
    // Only level 2 keeps a port; 0xFFFF is stored as 0.
    if (level == 2)
        SetWindowWord(hwnd, kWordPort, port == 0xFFFF ? 0 : port);
    AgentAddress address = {};
    TITLEGETADDRESS(banner, &address);
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, c.window, &address);
    if (!cls)
        return FailGraphCreate(hwnd, kind.caption, QVL_OK);
    // Class and request ids must be stored before startRequests: it reads the class from the
    // window, and onAnswer compares each answer with the ids.
    SetWindowLong(hwnd, kLongClass, LONG(cls));
    SetWindowText(hwnd, kind.caption);
    SetWindowWord(hwnd, kWordFramesId, kind.framesId);
    SetWindowWord(hwnd, kWordErrorsId, kind.errorsId);
    startRequests(hwnd, c);
    // A missing state block means InitState failed in WM_CREATE; that failure is reported only
    // here.
    if (!GetWindowWord(hwnd, kWordState) || !bridgegraph::CreateChildren(kGraph, hwnd, g_instance))
        return FailGraphCreate(hwnd, kind.caption, QVL_OK);
    bridgegraph::ShowChildren(hwnd);
    // A nonzero result means the timer could not be started. Only a whole bridge opened with the
    // flag needs it, to begin each new sweep.
    if (level == 0 && bridgeFlag && HANDYSTARTPOLLTIMER(hwnd))
        return FailGraphCreate(hwnd, kind.caption, QVL_OK);
    return hwnd;
}

// The 28 extra bytes end with the word at offset 26; a further field needs a larger number here.
bool RegisterPerfGraphClass(HINSTANCE i) { return RegisterLibraryClass(i, kPerfGraphClass, OLPERFGRAPHWNDPROC, 28); }

} // namespace orln

using namespace orln;

LRESULT FAR PASCAL OLPERFGRAPHWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        onCreate(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
        return 0;
    case WM_TIMER:
        onTimer(hwnd);
        return 0;
    case kMsgGraphValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kMsgGraphComplete:
        onAnswer(hwnd, wParam, false);
        return 0;
    case kMsgGraphTimeComplete:
    case kMsgGraphOther:
        return 0;
    case kMsgGraphEnd:
        onEnd(hwnd, wParam, lParam);
        return 0;
    case WM_COMMAND:
        // A menu command has lParam 0 and must be tested first, because its high word is 0 too.
        // For a control the low word holds its handle and the high word the notification code,
        // where 0 is a button click.
        if (lParam == 0)
            bridgegraph::ChangeTrace(kGraph, hwnd, WORD(wParam));
        else if (HIWORD(lParam) == 0)
            onButton(hwnd, int(wParam));
        return 0;
    case WM_PAINT:
        bridgegraph::Paint(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            bridgegraph::ShowChildren(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        onDestroy(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
