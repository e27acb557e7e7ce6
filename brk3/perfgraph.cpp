// The performance graph windows ("Performance Graph"): two traces of a
// repeater's traffic over the last 120 seconds, for the whole device, one
// board or one port, from one request template polled every second
// (453, 452 {board} or 451 {board, port + 1}) and sampled by
// SampleB3Graph (graph.cpp) onto the logarithmic graph control 7. The
// first trace shows packets or percent load, the second an error or
// collision counter, each chosen from its label's pop-up menu. Opened from
// the status window's device, board and port menus.
//
// A failure reply is shown once an outage and ends the request in flight,
// so that the next tick asks again: a lost datagram does not stop the
// graph.
#include <devwin.h>
#include <doric.h>
#include <faultlib.h>
#include <handylib.h>
#include <templatechain.h>
#include <title.h>
#include <widglib.h>

#include "brk3.h"
#include "graph.h"
#include "graphscale.h"
#include "pollwin.h"

namespace brk3 {

namespace {

// Window words.
constexpr int kWordState = 0, kWordTemplate = 2, kWordOutstanding = 4, kWordPort = 6, kWordBoard = 8,
              kWordEngine = 10, kLongClass = 12;
// Ids 3 and 4 are left to the trace labels and 7 to the graph control, all named in graph.h.
constexpr int kBanner = 1, kTimeLabel = 2, kHelp = 5, kCancel = 6;

// What differs between the device, board and port windows: the height, the request template, the
// help topic and the vertical positions. The x positions and widths are the same at each level and
// are written out in createChildren.
struct Level {
    int height;
    WORD templ;
    WORD help;
    int timeY, packetsY, collisionsY, labelHeight, helpY, cancelY, graphY;
    GraphMarkRect packetsMark, collisionsMark;
};
// Indexed by level: 0 device, 1 board, 2 port. Compared with the device row, the window height and
// the graph's y grow by 16 for a board (227 to 243, 73 to 89) and by 29 for a port (227 to 256, 73
// to 102), so a new control has to be moved down by the same amounts.
const Level kLevels[3] = {
    {227, 453, 4266, 59, 181, 159, 20, 160, 181, 73, {7, 184, 9, 8}, {7, 162, 9, 8}},
    {243, 452, 4268, 75, 197, 175, 17, 176, 197, 89, {7, 200, 9, 8}, {7, 178, 9, 8}},
    {256, 451, 4270, 88, 210, 188, 17, 188, 210, 102, {7, 213, 9, 8}, {7, 191, 9, 8}},
};

// The level travels in the low word of the window style, where createGraphWindow puts it, so it
// can be read as early as WM_CREATE, before a window word could have been filled in. A value
// outside 0 to 2 counts as the device level, which keeps the index into kLevels in range.
int levelOf(HWND hwnd) {
    const int level = LOWORD(GetWindowLong(hwnd, GWL_STYLE));
    return level >= 0 && level <= 2 ? level : 0;
}
const Level& paramsOf(HWND hwnd) { return kLevels[levelOf(hwnd)]; }

// Makes the labels, buttons and graph, then starts the timer. On false some children may already
// exist; the caller destroys the window, and they go with it.
bool createChildren(HWND hwnd, const Level& l) {
    const devwin::ChildControl children[] = {
        {kTimeLabel, "helvtext", "Time in Seconds", 68, l.timeY, 85, 13, SS_CENTER},
        {kGraphFirstLabel, "shadow", "Packets", 20, l.packetsY, 110, l.labelHeight, 0},
        {kGraphSecondLabel, "shadow", "Collisions", 20, l.collisionsY, 110, l.labelHeight, 0},
        {kHelp, "button", "Help", 160, l.helpY, 55, 20, 0},
        {kCancel, "button", "Cancel", 160, l.cancelY, 55, 20, 0},
    };
    if (!devwin::CreateChildControls(hwnd, g_instance, children))
        return false;
    if (!WIDGCREATEGRAPH(g_instance, hwnd, 0, 7000, 0, 570, 100, 8, l.graphY, DWORD(MAKELONG(215, 83)),
                         kGraphWindowControl, 1, 3))
        return false;
    HWND graph = GetDlgItem(hwnd, kGraphWindowControl);
    SetUpGraphValueAxis(graph);
    SetUpGraphTimeAxis(graph);
    // Started only once the graph exists, so neither early return leaves a timer running.
    HANDYSTARTTIMER(hwnd, 1);
    devwin::ShowChildren(hwnd, 0, 9);
    return true;
}

// The request of the window's level, when one is due: word 2 back to the
// idle number, the template sent with the level's instance. A refusal is
// shown and not counted, so that the next tick tries again.
void sendRequest(HWND hwnd) {
    const WORD t = paramsOf(hwnd).templ;
    // Word 2 holds the template number when a request is due and that number plus one when idle:
    // 453 and 454 for a device. onTimer sets it to due just before calling here.
    if (GetWindowWord(hwnd, kWordTemplate) > t)
        return;
    SetWindowWord(hwnd, kWordTemplate, WORD(t + 1));
    // The port word already holds port + 1. At board level it is never filled in, and template 452
    // is asked by board; the device level passes no instance at all.
    const uint8_t instance[2] = {BYTE(GetWindowWord(hwnd, kWordBoard)), BYTE(GetWindowWord(hwnd, kWordPort))};
    if (!templatechain::SendTemplateGet(hwnd, GetDlgItem(hwnd, kBanner), g_instance, HANDYMAPCODE(kMapCodeSet), t,
                                        levelOf(hwnd) == 0 ? nullptr : instance)) {
        FAULTSHOWID(g_instance, kStrTransmissionFailure, hwnd);
        return;
    }
    // Counted only after a successful send, so each count is matched by one reply or failure that
    // takes it back.
    SetWindowWord(hwnd, kWordOutstanding, WORD(GetWindowWord(hwnd, kWordOutstanding) + 1));
}

// Sends the next request only when the last one is answered, so a slow device gets one request at
// a time however many ticks pass meanwhile.
void onTimer(HWND hwnd) {
    const WORD t = paramsOf(hwnd).templ;
    if (GetWindowWord(hwnd, kWordTemplate) > t && GetWindowWord(hwnd, kWordOutstanding) == 0) {
        SetWindowWord(hwnd, kWordTemplate, t);
        sendRequest(hwnd);
    }
}

// The test for zero matters because the word is unsigned: 0 - 1 would store 65535, and onTimer
// would then wait for answers that never come.
void countDown(HWND hwnd) {
    const WORD n = GetWindowWord(hwnd, kWordOutstanding);
    if (n > 0)
        SetWindowWord(hwnd, kWordOutstanding, WORD(n - 1));
}

// The same three strings onFailure can show. One added there belongs here too, or its box would
// appear only once in the window's life.
constexpr WORD kFailureBoxes[] = {kStrReceptionFailure, kStrSetFailed, kStrNotResponding};

// A reply with values is sampled and ends the outage for each failure box. The count goes down in
// either case, even for a reply without values, because onTimer sends nothing while it is above
// zero.
void onData(HWND hwnd, WORD templ, const uint8_t* values) {
    if (templ == paramsOf(hwnd).templ && values) {
        HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, kWordState));
        if (auto* state = static_cast<B3GraphState*>(GlobalLock(block))) {
            // The tick has to be stored before sampling, since the rates are worked out over the
            // time between two ticks. The block is unlocked first because SampleB3Graph, given 0,
            // takes it from window word 0 itself.
            state->currentTick = GetTickCount();
            GlobalUnlock(block);
            SampleB3Graph(hwnd, values + kGraphCountersAt, 0);
        }
        for (WORD box : kFailureBoxes)
            ReplyCameThrough(hwnd, box);
    }
    countDown(hwnd);
}

// Shows the box that fits the message, once an outage, and takes back the count only for this
// window's own template.
void onFailure(HWND hwnd, UINT msg, WORD templ) {
    ReportOnce(hwnd, msg == DORICM_RECVFAIL ? kStrReceptionFailure
                     : msg == DORICM_SETFAIL ? kStrSetFailed
                                             : kStrNotResponding);
    if (templ == paramsOf(hwnd).templ)
        countDown(hwnd);
}

// A trace chosen from a label's menu: both series start again from a new
// baseline.
void chooseTrace(HWND hwnd, WORD command) {
    const int label = SelectGraphTrace(hwnd, command);
    if (!label)
        return;
    // The label has already changed by now; if the block cannot be locked, the trace keeps its
    // former choice.
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, kWordState));
    auto* state = static_cast<B3GraphState*>(GlobalLock(block));
    if (!state)
        return;
    state->traces[label == kGraphFirstLabel ? 0 : 1].choice = command;
    // Both traces are reset although one changed, because they share the single firstCycle flag:
    // the next reply only sets the baseline, and counts carried from before it must not enter the
    // first new point.
    for (B3GraphTrace& t : state->traces)
        t.carriedCount = t.carriedTime = 0;
    state->firstCycle = 1;
    GlobalUnlock(block);
    HWND graph = GetDlgItem(hwnd, kGraphWindowControl);
    // Series 2 and 4 are those InitB3GraphState gives to traces 0 and 1.
    WIDGGRAPHCLEARSERIES(graph, 2);
    WIDGGRAPHCLEARSERIES(graph, 4);
    InvalidateRect(graph, nullptr, TRUE);
}

void onCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const WORD id = LOWORD(wParam);
    // A menu command arrives with lParam 0, while a control sends its window handle there. This
    // keeps menu commands apart from control ids.
    if (lParam == 0) {
        chooseTrace(hwnd, id);
        return;
    }
    // The high word is the control's notification code; only 0, a click, goes further.
    if (HIWORD(lParam) != 0)
        return;
    switch (id) {
    case kGraphFirstLabel:
        HANDYTRACKMENU(g_instance, GetDlgItem(hwnd, id), hwnd, "PopPkts");
        break;
    case kGraphSecondLabel:
        HANDYTRACKMENU(g_instance, GetDlgItem(hwnd, id), hwnd, "PopErs");
        break;
    case kHelp:
        HANDYSHOWHELP(hwnd, paramsOf(hwnd).help, kHelpFile);
        break;
    case kCancel:
        DestroyGraphWindow(hwnd);
        break;
    default:
        break;
    }
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const Level& l = paramsOf(hwnd);
    // The first mark is filled red and the second blue, so collisions are red and packets blue.
    PaintGraphLegendMarks(dc, &l.collisionsMark, &l.packetsMark);
    EndPaint(hwnd, &ps);
}

// Allocates the sampling state and keeps its handle in window word 0, starting on Packets and
// Collisions. A block that was allocated but cannot be locked is freed here, as no window word
// refers to it yet.
bool createState(HWND hwnd) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(B3GraphState));
    auto* state = static_cast<B3GraphState*>(block ? GlobalLock(block) : nullptr);
    if (!state) {
        if (block)
            GlobalFree(block);
        return false;
    }
    InitB3GraphState(*state, kTracePackets, kTraceCollisions);
    GlobalUnlock(block);
    SetWindowWord(hwnd, kWordState, WORD(block));
    return true;
}

// Also runs for a window that failed halfway through creation, so the state and the comm class are
// released only if their handles are set. Each handle is cleared before its object is freed, so
// nothing later can find it through the window.
void destroy(HWND hwnd) {
    HANDYSTOPTIMER(hwnd);
    if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, kWordState))) {
        SetWindowWord(hwnd, kWordState, 0);
        GlobalFree(block);
    }
    if (CommClass cls = CommClass(GetWindowLong(hwnd, kLongClass))) {
        SetWindowLong(hwnd, kLongClass, 0);
        DELETECOMMCLS(cls);
    }
    HANDYCLOSEHELP(hwnd, kHelpFile);
    ForgetReports(hwnd);
}

enum class Banner { device, board, port };

// What the three creators share: the window of the level, its banner, the
// comm class, the children, the first tick.
HWND createGraphWindow(HINSTANCE instance, HWND parent, int x, int y, int level, WORD board, WORD portPlusOne,
                       LPCSTR community, const DWORD FAR* address) {
    const Level& l = kLevels[level];
    // WM_CREATE runs inside this call and allocates the state, so each later failure only has to
    // destroy the window for destroy() to release it.
    HWND hwnd = CreateWindow(kPerfGraphClass, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | DWORD(level), x, y, 230,
                             l.height, parent, 0, instance, nullptr);
    if (!hwnd) {
        FAULTSHOWID(g_instance, kStrCantCreateWindow, parent);
        return 0;
    }
    HWND banner = 0;
    switch (level) {
    case 0:
        banner = TITLECREATEDEVICE(g_instance, hwnd, 0, 0, 0, kBanner, address, 0, community, "sysName");
        break;
    case 1:
        banner = TITLECREATEBOARD(g_instance, hwnd, 0, 0, 0, kBanner, address, 0, community, "sysName", community,
                                  board, "boardName");
        break;
    default:
        banner = TITLECREATEPORT(g_instance, hwnd, 0, 0, 0, kBanner, address, 0, community, "sysName", community,
                                 board, "boardName", community, portPlusOne, "commonP.portName");
        break;
    }
    if (!banner) {
        DestroyWindow(hwnd);
        return 0;
    }
    // The comm class takes its address and community from the banner, which is why the banner is
    // made first.
    const templatechain::BannerAgent agent = templatechain::BannerAgentOf(banner);
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, agent.community, &agent.address);
    if (!cls) {
        MessageBox(0, "Can't Create Comm Class", nullptr, MB_OK);
        DestroyWindow(hwnd);
        return 0;
    }
    // Stored before the children are made, so that destroy() deletes the class if they fail.
    SetWindowLong(hwnd, kLongClass, LONG(cls));
    SetWindowWord(hwnd, kWordEngine, 1);
    // Board and port must be in place before the first tick, which builds the request's instance
    // from them.
    if (level >= 1)
        SetWindowWord(hwnd, kWordBoard, board);
    if (level == 2)
        SetWindowWord(hwnd, kWordPort, portPlusOne);
    if (!createChildren(hwnd, l)) {
        FAULTSHOWID(g_instance, kStrCantCreateChild, hwnd);
        DestroyWindow(hwnd);
        return 0;
    }
    // Sent rather than posted, so the first request goes out before the creator returns instead of
    // a timer period later.
    SendMessage(hwnd, WM_TIMER, 1, 0);
    return hwnd;
}

} // namespace

HWND CreateB3DeviceGraph(HINSTANCE instance, HWND parent, int x, int y, LPCSTR community, const DWORD FAR* address) {
    return createGraphWindow(instance, parent, x, y, 0, 0, 0, community, address);
}

HWND CreateB3BoardGraph(HINSTANCE instance, HWND parent, int x, int y, WORD board, LPCSTR community,
                        const DWORD FAR* address) {
    return createGraphWindow(instance, parent, x, y, 1, board, 0, community, address);
}

// The board is the high word of boardPort and the port the low word: 0x00030004 is board 3, port
// 4, asked for as {3, 5}.
HWND CreateB3PortGraph(HINSTANCE instance, HWND parent, int x, int y, DWORD boardPort, LPCSTR community,
                       const DWORD FAR* address) {
    // Port -1 (0xFFFF) asks the instance {board, 0}.
    return createGraphWindow(instance, parent, x, y, 2, HIWORD(boardPort), WORD(LOWORD(boardPort) + 1), community,
                             address);
}

} // namespace brk3

using namespace brk3;

// Messages handled in full return 0, while WM_SHOWWINDOW and WM_DESTROY also go on to
// DefWindowProc. DORICM_DATA carries the template in wParam and a pointer to the values in lParam.
extern "C" LRESULT FAR PASCAL B3PERFGRAPHWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        SetWindowWord(hwnd, kWordOutstanding, 0);
        // Starts idle with nothing outstanding, the one combination in which onTimer sends.
        SetWindowWord(hwnd, kWordTemplate, WORD(paramsOf(hwnd).templ + 1));
        SetWindowWord(hwnd, kWordEngine, 0);
        SetWindowLong(hwnd, kLongClass, 0);
        SetWindowText(hwnd, "Performance Graph");
        // Without its sample state the graph has nothing to plot with.
        return createState(hwnd) ? 0 : -1;
    case WM_TIMER:
        onTimer(hwnd);
        return 0;
    case DORICM_DATA:
        onData(hwnd, WORD(wParam), reinterpret_cast<const uint8_t*>(lParam));
        return 0;
    case DORICM_RECVFAIL:
    case DORICM_SETFAIL:
    case DORICM_NORESPONSE:
        onFailure(hwnd, msg, WORD(wParam));
        return 0;
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, wParam, lParam);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 0, 9);
        break;
    case WM_DESTROY:
        destroy(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
