// The performance graph ("XEWVQM Performance Graph"): the module's bridge
// as a whole (level 0) or one bridge port (level 1), four traces over the
// last two minutes (frames forwarded, filtered, errors and received) with
// their averages, peaks and the device's time of each peak. One request
// per bridge port, "XEDGRAPH": the whole bridge is asked port by port from
// each polling tick and its sums plotted after the last port; a port's
// graph asks its own port alone. The children, sampling, rates, averages,
// peaks and the choice of a trace are ORLN's bridge graph
// (orln/bridgegraph.h) with this library's parameters.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollkit.h>
#include <title.h>

#include <cstdio>
#include <cstring>

#include "bridgegraph.h"
#include "xewvqm.h"

namespace xewvqm {

namespace {

// Window longs and words.
constexpr int kLongClass = 0;
constexpr int kLongNextPort = 4;  // the bridge port asked next, 1..N
constexpr int kLongPorts = 8;     // N
constexpr int kLongPort = 12;     // the port of a level-1 graph, else 0
constexpr int kLongSecondClass = 16;
constexpr int kWordState = 20, kWordRequest = 22, kWordReply = 24, kWordStatistics = 26;
// Beyond the words the graph shares: a sweep in flight, and a failed
// request shown (until a sweep completes again).
constexpr int kWordFlags = 28;
constexpr WORD kFlagSweeping = 1, kFlagFailureShown = 2, kFlagNoRequestShown = 4, kFlagNoPortShown = 8,
               kFlagPortAnswered = 16;
// The agent's answer for an interface that is no bridge port.
constexpr LONG kNoSuchName = 2;

constexpr char kBridgeCaption[] = "XEWVQM Bridge Performance Graph";
constexpr int kBannerId = 1;

constexpr uint16_t kReqGraph = 17;
constexpr UINT kMsgComplete = 1550, kMsgValue = 1553, kMsgOther = 1551, kMsgEnd = 1552;
enum : WORD { kAttrIn = 1, kAttrOut, kAttrDiscards, kAttrInErrors, kAttrOutErrors, kAttrTime, kAttrDate };

struct GraphAttribute {
    WORD id;
    const char* object;
    bool perPort;  // at the instance {bridge port}; else a scalar
};
const GraphAttribute kAttributes[] = {
    {kAttrIn, "dot1dTpPortInFrames", true},   {kAttrOut, "dot1dTpPortOutFrames", true},
    {kAttrDiscards, "dot1dTpPortInDiscards", true}, {kAttrInErrors, "ifInErrors", true},
    {kAttrOutErrors, "ifOutErrors", true},    {kAttrTime, "comDeviceTime", false},
    {kAttrDate, "comDeviceDate", false},
};

using bridgegraph::Counter;
// The fourth trace plots the frames received, and its menu item says so
// (the menu "Xmit" of graph.rc).
const bridgegraph::Params kGraph = {
    bridgegraph::StateForm::Plain,
    kWordState,
    kWordReply,
    kWordStatistics,
    {"Forwarded", "Filtered", "Errors", "Received"},
    {"Forwarded", "Filtered", "Total Errors", "Received"},
    {"Forwarded", "Filtered", "PopErs", "Xmit"},
    {Counter::Out, Counter::Discarded, Counter::Errors, Counter::In},
    118,
    kHelpFile,
};

LRESULT FAR PASCAL graphWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

int levelOf(HWND hwnd) { return LOWORD(GetWindowLong(hwnd, GWL_STYLE)); }
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kLongClass)); }
HINSTANCE instanceOf(HWND hwnd) { return static_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE)); }

WORD flags(HWND hwnd) { return GetWindowWord(hwnd, kWordFlags); }
void setFlag(HWND hwnd, WORD flag, bool on) {
    const WORD f = flags(hwnd);
    SetWindowWord(hwnd, kWordFlags, on ? WORD(f | flag) : WORD(f & ~flag));
}

// A port's graph sweeps its own port alone; the bridge's sweeps 1..N.
uint32_t sweepBound(HWND hwnd) {
    return levelOf(hwnd) == 1 ? 1 : uint32_t(GetWindowLong(hwnd, kLongPorts));
}
uint32_t instanceAt(HWND hwnd, uint32_t step) {
    return levelOf(hwnd) == 1 ? uint32_t(GetWindowLong(hwnd, kLongPort)) : step;
}

// Asks the bridge port of sweep step `step`: defines the request at its
// first use (the five counters at the port, the device's time and date
// as scalars) and starts it by name; later steps set the instance and
// start it again. False when it could not be defined or started.
bool askStep(HWND hwnd, uint32_t step) {
    CommClass cls = classOf(hwnd);
    if (!cls)
        return false;
    uint32_t port = instanceAt(hwnd, step);
    SETREQUESTINSTANCE(cls, kReqGraph, 1, &port, 0);
    if (STARTREQUEST(cls, kReqGraph, nullptr, 0))
        return true;
    uint16_t existed = 0;
    if (!NEWREQUEST(cls, hwnd, kReqGraph, &existed, "XEDGRAPH", 0, kMsgComplete, kMsgValue, kMsgOther, kMsgEnd)) {
        // Said once: every later tick tries again.
        if (!(flags(hwnd) & kFlagNoRequestShown)) {
            setFlag(hwnd, kFlagNoRequestShown, true);
            FAULTSHOWID(instanceOf(hwnd), kStrOutOfMemory, hwnd);
        }
        return false;
    }
    if (!existed)
        for (const GraphAttribute& a : kAttributes)
            ADDATTRIBUTE(cls, kReqGraph, a.id, a.object, 0, 0, a.perPort ? 1 : 0, a.perPort ? &port : nullptr, 0, 0);
    return STARTREQUEST(cls, kReqGraph, existed ? nullptr : "XEDGRAPH", 0) != 0;
}

// A tick starts a sweep at step 1, unless one is in flight.
void onTimer(HWND hwnd) {
    if (GetWindowLong(hwnd, kLongNextPort) != 1 || (flags(hwnd) & kFlagSweeping))
        return;
    bridgegraph::ClearCounters(kGraph, hwnd);
    setFlag(hwnd, kFlagPortAnswered, false);
    setFlag(hwnd, kFlagSweeping, askStep(hwnd, 1));
}

void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    switch (attr) {
    case kAttrIn: bridgegraph::TakeCounter(kGraph, hwnd, Counter::In, devwin::NumberValue(value), true); break;
    case kAttrOut: bridgegraph::TakeCounter(kGraph, hwnd, Counter::Out, devwin::NumberValue(value), true); break;
    case kAttrDiscards:
        bridgegraph::TakeCounter(kGraph, hwnd, Counter::Discarded, devwin::NumberValue(value), true);
        break;
    case kAttrInErrors:
    case kAttrOutErrors:
        bridgegraph::TakeCounter(kGraph, hwnd, Counter::Errors, devwin::NumberValue(value), true);
        break;
    case kAttrTime: bridgegraph::TakeDeviceText(kGraph, hwnd, false, value); break;
    case kAttrDate: bridgegraph::TakeDeviceText(kGraph, hwnd, true, value); break;
    default: break;
    }
}

// A port answered (or is left out, `answered` false): the next one is
// asked, or after the last the sums are plotted and the sweep is over. A
// sweep in which no port answered has no sums to plot.
void onComplete(HWND hwnd, WPARAM request, bool answered = true) {
    if (request != kReqGraph)
        return;
    if (answered)
        setFlag(hwnd, kFlagPortAnswered, true);
    bridgegraph::SetCurrentTick(kGraph, hwnd);
    const uint32_t next = uint32_t(GetWindowLong(hwnd, kLongNextPort)) + 1;
    if (next > sweepBound(hwnd)) {
        if (flags(hwnd) & kFlagPortAnswered)
            bridgegraph::PlotSample(kGraph, hwnd, true);
        else
            bridgegraph::ClearCounters(kGraph, hwnd);
        SetWindowLong(hwnd, kLongNextPort, 1);
        setFlag(hwnd, kFlagSweeping | kFlagFailureShown, false);
        return;
    }
    SetWindowLong(hwnd, kLongNextPort, LONG(next));
    if (!askStep(hwnd, next)) {
        SetWindowLong(hwnd, kLongNextPort, 1);
        setFlag(hwnd, kFlagSweeping, false);
    }
}

void showEndBox(HWND hwnd, WPARAM request) {
    char text[128];
    std::snprintf(text, sizeof text, "Board Error Request %d for Request Block %d in XEGRAPH for Board ",
                  int(request), int(GetWindowWord(hwnd, kWordRequest)));
    MessageBox(hwnd, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// A port's request ended without its answer. Left where it stopped, the
// sweep would never start again, and a box at every failure would pile
// up: the sweep's partial sums are dropped instead, the next tick starts a
// new sweep from port 1, and the box is shown once until a sweep completes
// again.
//
// A port the agent has no such objects for (an interface that is no bridge
// port) is left out of the sums, and the sweep goes on: dropped there,
// every sweep would be dropped and the graph would never plot. That is
// shown once for the window.
void onEnd(HWND hwnd, WPARAM request, LPARAM status) {
    if (request != kReqGraph)
        return;
    if (LONG(status) == kNoSuchName && (flags(hwnd) & kFlagSweeping)) {
        const bool shown = flags(hwnd) & kFlagNoPortShown;
        setFlag(hwnd, kFlagNoPortShown, true);
        onComplete(hwnd, request, false);
        if (!shown)
            showEndBox(hwnd, request);
        return;
    }
    bridgegraph::ClearCounters(kGraph, hwnd);
    SetWindowLong(hwnd, kLongNextPort, 1);
    setFlag(hwnd, kFlagSweeping, false);
    if (flags(hwnd) & kFlagFailureShown)
        return;
    setFlag(hwnd, kFlagFailureShown, true);
    showEndBox(hwnd, request);
}

// What the window's requests send back; false for any other message.
bool graphReplies(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER: onTimer(hwnd); return true;
    case kMsgValue: onValue(hwnd, wParam, lParam); return true;
    case kMsgComplete: onComplete(hwnd, wParam); return true;
    case kMsgOther: return true;
    case kMsgEnd: onEnd(hwnd, wParam, lParam); return true;
    default: return false;
    }
}

void onButton(HWND hwnd, int id) {
    if (id == bridgegraph::kDetailButton) {
        MessageBox(hwnd, "Detail screen for XEWVQM not implemented.", "XEWVQM", MB_OK | MB_ICONINFORMATION);
        return;
    }
    bridgegraph::OnButton(kGraph, hwnd, instanceOf(hwnd), id);
}

void onCreate(HWND hwnd) {
    if (bridgegraph::InitState(kGraph, hwnd, 0))
        ShowWindow(hwnd, SW_SHOW);
}

void onDestroy(HWND hwnd) {
    HANDYCLOSEHELP(hwnd, kHelpFile);
    // The timer runs at every level, and stops at every level.
    HANDYSTOPTIMER(hwnd);
    bridgegraph::FreeBlocks(kGraph, hwnd);
    devwin::CloseClass(hwnd, kLongClass);
    devwin::CloseClass(hwnd, kLongSecondClass);
}

LRESULT FAR PASCAL graphWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_CREATE && msg != WM_PAINT && graphReplies(hwnd, msg, wParam, lParam))
        return 0;
    switch (msg) {
    case WM_CREATE:
        onCreate(hwnd);
        return 0;
    case WM_PAINT:
        bridgegraph::Paint(hwnd);
        return 0;
    case WM_COMMAND:
        if (lParam == 0)
            bridgegraph::ChangeTrace(kGraph, hwnd, WORD(wParam));
        else if (HIWORD(lParam) == 0)
            onButton(hwnd, int(wParam));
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

HWND failCreate(HWND hwnd, WORD stringId) {
    if (stringId)
        FAULTSHOWID(instanceOf(hwnd), stringId, hwnd);
    DestroyWindow(hwnd);
    return 0;
}

} // namespace

bool RegisterPerfGraphClass(HINSTANCE instance) {
    return RegisterLibraryClass(instance, kPerfGraphClass, graphWndProc, 30);
}

HWND CreatePerfGraphWindow(HINSTANCE instance, HWND parent, int x, int y, int port, int level, int ports,
                           const void* ip, const char* community) {
    if (!ip)
        return 0;
    HWND hwnd = CreateWindow(kPerfGraphClass, "", WS_BORDER | WS_SYSMENU | DWORD(level), x, y, 570, 218, parent, 0,
                             instance, nullptr);
    if (!hwnd)
        return 0;
    // The port's graph is captioned as one, the bridge's as the bridge's.
    char caption[64] = {};
    if (level != 1 || !LoadString(instance, kStrPortGraphCaption, caption, sizeof caption))
        std::snprintf(caption, sizeof caption, "%s", kBridgeCaption);
    SetWindowText(hwnd, caption);
    // The opener's community: the module need not accept the default one.
    HWND banner = TITLECREATEDEVICE(instance, hwnd, 0, 5, 1, kBannerId, ip, 0, SubWindowCommunity(community),
                                    "sysName");
    if (!banner)
        return failCreate(hwnd, 0);
    SetWindowWord(hwnd, kWordFlags, 0);
    if (!bridgegraph::AllocBlocks(kGraph, hwnd) || !GetWindowWord(hwnd, kWordState))
        return failCreate(hwnd, kStrOutOfMemory);
    SetWindowWord(hwnd, kWordRequest, 0);
    SetWindowLong(hwnd, kLongClass, 0);
    SetWindowLong(hwnd, kLongSecondClass, 0);
    SetWindowLong(hwnd, kLongNextPort, 1);
    SetWindowLong(hwnd, kLongPort, LONG(port));
    SetWindowLong(hwnd, kLongPorts, LONG(ports));

    AgentAddress address = {};
    TITLEGETADDRESS(banner, &address);
    char own[32] = {};
    TITLEGETCOMMUNITY(banner, own);
    CommClass cls = NEWCOMMCLSSTRUCT(instance, SubWindowCommunity(own), &address);
    if (!cls) {
        MessageBox(hwnd, "Can't Create Comm Class", nullptr, MB_OK);
        return failCreate(hwnd, 0);
    }
    SetWindowWord(hwnd, kWordRequest, kReqGraph);
    SetWindowLong(hwnd, kLongClass, LONG(cls));
    setFlag(hwnd, kFlagSweeping, askStep(hwnd, 1));

    if (!bridgegraph::CreateChildren(kGraph, hwnd, instance))
        return failCreate(hwnd, kStrCantCreateChild);
    bridgegraph::ShowChildren(hwnd);
    if (HANDYSTARTPOLLTIMER(hwnd))
        return failCreate(hwnd, 0);
    return hwnd;
}

} // namespace xewvqm
