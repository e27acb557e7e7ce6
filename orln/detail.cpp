// The detail breakdown ("olpiegraph"): how the bridge's traffic divides
// among its four LANs (the bridge ports), opened by the performance
// graph's Detail button. For the whole bridge, per LAN the frames
// forwarded, filtered, errors and transmitted, one pie a column, the LANs
// asked in turn on the polling timer with the graph's requests; for one
// bridge port the frames it forwarded to each other LAN and received from
// each, two pies, from one continuous request.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>
#include <widglib.h>

#include <algorithm>
#include <cstdio>

#include "orln.h"
#include "perfgraph.h"

namespace orln {

namespace {

// Window words and bytes.
constexpr int kWordPort = 0, kWordBoard = 2, kWordFramesId = 4, kWordErrorsId = 6, kLongClass = 8, kWordValues = 12,
              kWordSecond = 14, kWordTitle = 16, kWordIndex = 22;
// Written once at creation. The window procedure also tests it: Help opens only when it is not 0.
constexpr int kByteBridgePort = 18;
constexpr int kByteNextLan = 19;   // whole bridge: the LAN asked next, 1..4
constexpr int kByteAnswered = 20;  // bit 1 frames, bit 2 errors
constexpr int kBytePartial = 21;   // a request of this sweep failed: no pies drawn from it

// Tells the sweep helpers BeginSweep and BothAnswered where this window keeps its sweep state. The
// three offsets must stay in the order of SweepBytes.
const SweepBytes kSweep = {kByteNextLan, kByteAnswered, kBytePartial};

// The child ids form blocks: 1 and 2 the buttons, 3 to 6 the headings, 7 to 10 the pies (kPie0
// plus the column) and 11 to 42 the table cells. The id arithmetic further down depends on these
// blocks staying put.
enum : int { kHelp = 1, kCancel = 2, kPie0 = 7 };
constexpr uint16_t kReqForwarding = 27;
constexpr int kLans = 4;

// A COLORREF holds blue, green and red from high byte to low, so 0x0000FF is red and 0xFF0000 is
// blue.
constexpr COLORREF kGreen = 0x00FF00, kRed = 0x0000FF, kMagenta = 0xFF00FF, kBlue = 0xFF0000, kDarkRed = 0x000080;
// One colour a table row, used for the cells and for the pie slices of the same index, so that the
// table serves as the pies' legend.
const COLORREF kRowColours[kLans] = {kGreen, kRed, kMagenta, kBlue};

#pragma pack(push, 1)
// One LAN's counters as onValue stores them. The errors are the sum of two attributes, and the
// forwarded frames are not stored but worked out as framesIn less framesDiscarded.
struct LanCounters {
    uint32_t framesIn, framesOut, framesDiscarded, errors;
};
// Lives in a global memory block whose handle is in kWordValues. The whole bridge uses lans; a
// single bridge port uses the two arrays of three, in the ascending order of the other ports that
// othersOf gives.
struct Values {
    LanCounters lans[kLans];
    uint32_t forwardedTo[3];
    uint32_t forwardedFrom[3];
};
#pragma pack(pop)
// Four LANs of 16 bytes make 64, and six counters of 4 bytes make 24.
static_assert(sizeof(Values) == 88, "the value block holds four LANs and six forwarding counters");

// The level, 0 for the whole bridge and 1 for one bridge port, is carried in the low word of the
// window style, where CreateDetailBreakdownWindow puts it. That word is left to the window class,
// so no extra bytes are needed.
int levelOf(HWND hwnd) { return LOWORD(GetWindowLong(hwnd, GWL_STYLE)); }
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kLongClass)); }

// The three bridge ports other than `own`, in ascending order.
void othersOf(int own, uint32_t (&others)[3]) {
    // For own 2 the result is 1, 3, 4. The bound on n matters when own is not among 1 to 4: for 0
    // the loop stops at 1, 2, 3 instead of writing a fourth entry.
    int n = 0;
    for (uint32_t p = 1; p <= 4 && n < 3; ++p)
        if (int(p) != own)
            others[n++] = p;
}

// The fixed height of 16 equals the row step in createChildren, so the cells of a column touch.
// kKeepColour leaves the control's own text colour alone.
bool createLabel(HWND hwnd, int id, const char* text, int x, int y, int w, DWORD style, COLORREF colour) {
    const devwin::ChildControl c = {id, nullptr, text, x, y, w, 16, style};
    if (!devwin::CreateChildControls(hwnd, g_instance, &c, 1))
        return false;
    if (colour != devwin::kKeepColour)
        WIDGSETTEXTCOLOR(GetDlgItem(hwnd, id), colour);
    return true;
}

bool createChildren(HWND hwnd, int level, int bridgePort) {
    static const char* const kLanNames[kLans] = {"LAN A", "LAN B", "LAN C", "LAN D"};
    const DWORD cell = SS_LEFT | WS_BORDER;
    // The whole bridge has four columns by four LANs; one port has two columns by its three
    // partner ports.
    const int columns = level == 0 ? 4 : 2, rows = level == 0 ? 4 : 3;
    static const char* const kHeadings[2][4] = {{"Forwarded", "Filtered", "Errors", "Xmitted"},
                                                {"Forwarded to", "Forwarded from", nullptr, nullptr}};
    static const int kHeadingX[4] = {35, 170, 315, 455}, kHeadingW[4] = {65, 75, 65, 65};
    for (int col = 0; col < columns; ++col)
        if (!createLabel(hwnd, 3 + col, kHeadings[level][col], kHeadingX[col], 10, kHeadingW[col], SS_CENTER,
                         devwin::kKeepColour))
            return false;
    uint32_t others[3] = {};
    othersOf(bridgePort, others);
    for (int col = 0; col < columns; ++col)
        for (int r = 0; r < rows; ++r) {
            // Each column takes eight ids, four for names and four for values. Column 2, row 1 has
            // name 28 and value 32, at y 121. onValue and onAnswer write to the value cells by
            // these same numbers, so a change here has to be made there too.
            const int nameId = 11 + 8 * col + r, valueId = 15 + 8 * col + r, y = 105 + 16 * r;
            // othersOf gives port numbers from 1 while the names are indexed from 0, so port 3 is
            // "LAN C".
            const char* name = level == 0 ? kLanNames[r] : kLanNames[others[r] - 1];
            if (!createLabel(hwnd, nameId, name, 5 + 140 * col, y, 60, cell, kRowColours[r]) ||
                !createLabel(hwnd, valueId, "", 65 + 140 * col, y, 70, cell, kRowColours[r]))
                return false;
        }
    // The narrower port window has its buttons further left, and Help is disabled for the whole
    // bridge.
    const devwin::ChildControl buttons[] = {
        {kHelp, "button", "Help", level == 0 ? 390 : 150, 189, 55, 20,
         DWORD(BS_PUSHBUTTON | WS_TABSTOP | (level == 0 ? WS_DISABLED : 0))},
        {kCancel, "button", "Cancel", level == 0 ? 454 : 214, 189, 55, 20, BS_PUSHBUTTON | WS_TABSTOP},
    };
    return devwin::CreateChildControls(hwnd, g_instance, buttons);
}

// Pie n stands over table column n, at the same step of 140, and has id kPie0 + n, by which
// drawPie finds it.
bool createPies(HWND hwnd, int level) {
    const int pies = level == 0 ? 4 : 2;
    for (int n = 0; n < pies; ++n) {
        HWND pie = WIDGCREATEPIE(g_instance, hwnd, WORD(kPie0 + n), 37 + 140 * n, 30, 65, 65, 0, 5);
        if (!pie)
            return false;
        // All four row colours are set even for a bridge port, whose pies fill only the first
        // three slices.
        for (WORD s = 0; s < kLans; ++s)
            WIDGPIESETCOLOR(pie, s, kRowColours[s]);
        if (n == 1)
            WIDGPIESETCOLOR(pie, 4, kDarkRed);
    }
    return true;
}

// Each slice its counter's whole per cent of the pie's total (summed
// wide, so that counters near their limit do not wrap); a slice whose
// counter is 0 is left as it was, a pie whose counters are all 0 too.
void drawPie(HWND hwnd, int id, const uint32_t* counters, int count) {
    double total = 0;
    for (int i = 0; i < count; ++i)
        total += counters[i];
    // Also keeps the division below from running with a total of 0.
    if (!(total > 0))
        return;
    HWND pie = GetDlgItem(hwnd, id);
    // The conversion to DWORD cuts off the fraction, so the slices need not add up to 100:
    // counters 1, 2 and 0 give 33 and 66, and the third slice is not touched. std::min caps a
    // share at 100.
    for (int i = 0; i < count; ++i)
        if (counters[i] > 0)
            WIDGPIESETVALUE(pie, WORD(i), DWORD(std::min(100.0, double(counters[i]) / total * 100.0)));
}

void drawPies(HWND hwnd) {
    devwin::LockedRow<Values> locked(hwnd, kWordValues);
    if (!locked.row)
        return;
    // Works on a copy of the block, so both levels draw from one consistent set of counters.
    const Values v = *locked.row;
    if (levelOf(hwnd) == 1) {
        const uint32_t to[3] = {v.forwardedTo[0], v.forwardedTo[1], v.forwardedTo[2]};
        const uint32_t from[3] = {v.forwardedFrom[0], v.forwardedFrom[1], v.forwardedFrom[2]};
        drawPie(hwnd, kPie0, to, 3);
        drawPie(hwnd, kPie0 + 1, from, 3);
        return;
    }
    // Turns the per-LAN records into one array a pie, in the order of the headings: forwarded,
    // filtered, errors, transmitted. A LAN with 1000 frames in and 200 discarded counts 800 in the
    // first pie and 200 in the second.
    uint32_t columns[4][kLans];
    for (int s = 0; s < kLans; ++s) {
        const LanCounters& l = v.lans[s];
        columns[0][s] = l.framesIn - l.framesDiscarded;
        columns[1][s] = l.framesDiscarded;
        columns[2][s] = l.errors;
        columns[3][s] = l.framesOut;
    }
    for (int n = 0; n < 4; ++n)
        drawPie(hwnd, kPie0 + n, columns[n], kLans);
}

// The whole bridge's two requests for LAN `lan`, with the graph's
// communities.
void startLan(HWND hwnd, const GraphCommunities& c, uint32_t lan) {
    CommClass cls = classOf(hwnd);
    // The community belongs to the comm class, not to the request, so it is switched before each
    // one: the window's for the frames, the device's for the errors. The class is left with the
    // device's.
    SETCOMMUNITYNAME(cls, c.window);
    devwin::StartPollRequest(cls, hwnd, kBridgeFramesRequest, 1, &lan, 0, c.window);
    SETCOMMUNITYNAME(cls, c.device);
    devwin::StartPollRequest(cls, hwnd, kBridgeErrorsRequest, 1, &lan, 0, c.device);
}

// "VLBRDG": the frames the port forwarded to each other LAN (8, 9, 10) and
// received from each (11, 12, 13).
void startForwarding(HWND hwnd, int own) {
    CommClass cls = classOf(hwnd);
    uint32_t others[3] = {};
    othersOf(own, others);
    // Each instance is a pair, the forwarding port and then the receiving one. For own 2 they are
    // (2,1), (2,3), (2,4) and then (1,2), (3,2), (4,2): what the port received from another is
    // read as what that other forwarded to it.
    uint32_t instances[6][2];
    for (int i = 0; i < 3; ++i) {
        instances[i][0] = uint32_t(own);
        instances[i][1] = others[i];
        instances[3 + i][0] = others[i];
        instances[3 + i][1] = uint32_t(own);
    }
    uint16_t existed = 0;
    if (!NEWREQUEST(cls, hwnd, kReqForwarding, &existed, "VLBRDG", -1, kMsgGraphTimeComplete, kMsgGraphValue, 0,
                    kMsgGraphEnd)) {
        HANDYTRACE("NEWREQUEST failed", "VLBRDG", 0, "olpiegr");
        FAULTSHOWID(g_instance, kStrOutOfMemory, hwnd);
        return;
    }
    // Attribute ids 8 to 13 follow the order of the instance pairs, and onValue subtracts 8 to
    // find the array slot. A request that already existed has its attributes, so only their
    // instances are replaced.
    for (uint16_t i = 0; i < 6; ++i) {
        if (existed)
            SETATTRIBUTEINSTANCE(cls, kReqForwarding, uint16_t(8 + i), 2, instances[i], 0);
        else
            ADDATTRIBUTE(cls, kReqForwarding, uint16_t(8 + i), "vlBridgeTpPortFwdPackets", 0, 0, 2, instances[i], 0);
    }
    STARTREQUEST(cls, kReqForwarding, existed ? nullptr : "VLBRDG", 0);
}

// Starts a sweep with LAN 1 when BeginSweep allows one; LANs 2 to 4 are then started one after
// another by onAnswer.
void onTimer(HWND hwnd) {
    GraphCommunities c;
    if (levelOf(hwnd) == 0 && BeginSweep(hwnd, kSweep, GetWindowWord(hwnd, kWordIndex), c))
        startLan(hwnd, c, 1);
}

void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    devwin::LockedRow<Values> locked(hwnd, kWordValues);
    if (!locked.row)
        return;
    Values& v = *locked.row;
    const uint32_t n = devwin::NumberValue(value);
    // The forwarding counters carry their place in the attribute id. Attribute 12 gives i = 4,
    // which is forwardedFrom[1] and value cell 24, the second row of the second column.
    if (attr >= 8 && attr <= 13) {
        const int i = int(attr) - 8;
        if (i < 3)
            v.forwardedTo[i] = n;
        else
            v.forwardedFrom[i - 3] = n;
        HANDYSETEDITLONG(hwnd, i < 3 ? 15 + i : 23 + (i - 3), LONG(n), 0);
        return;
    }
    // Attributes 1 to 5 do not say which LAN they belong to; the byte does. That is why the LANs
    // are asked in turn: two asked at once could not be told apart here.
    const int s = HANDYGETWINDOWBYTE(hwnd, kByteNextLan);
    if (s < 1 || s > kLans)
        return;
    LanCounters& l = v.lans[s - 1];
    // The value cells follow from the id scheme of createChildren: 22 + s is column 1, 30 + s
    // column 2 and 38 + s column 3. framesIn is only stored, since the forwarded count also needs
    // the discarded frames; onAnswer writes that cell.
    switch (attr) {
    case 1: l.framesIn = n; break;
    case 2: l.framesOut = n; HANDYSETEDITLONG(hwnd, 38 + s, LONG(n), 0); break;
    case 3: l.framesDiscarded = n; HANDYSETEDITLONG(hwnd, 22 + s, LONG(n), 0); break;
    case 4: l.errors = n; break;
    // Adds to what attribute 4 stored, so 4 has to arrive first: 7 and then 3 show 10. The plain
    // assignment in case 4 is what starts the sum afresh on each sweep.
    case 5: l.errors += n; HANDYSETEDITLONG(hwnd, 30 + s, LONG(l.errors), 0); break;
    default: break;
    }
}

// A LAN's request answered (or, `failed`, ended: it counts as answered so
// that the sweep goes on, and the sweep draws no pies).
void onAnswer(HWND hwnd, WPARAM request, bool failed) {
    // One port has a single request, so a complete answer is drawn at once; after a failure the
    // pies keep their last state.
    if (levelOf(hwnd) == 1) {
        if (!failed && request == kReqForwarding)
            drawPies(hwnd);
        return;
    }
    if (request != GetWindowWord(hwnd, kWordFramesId) && request != GetWindowWord(hwnd, kWordErrorsId))
        return;
    // Goes on only when both the frames and the errors request of this LAN are in. A failure is
    // noted along the way, to be looked at when the sweep ends.
    if (!BothAnswered(hwnd, kSweep, request == GetWindowWord(hwnd, kWordFramesId), failed))
        return;
    const int s = HANDYGETWINDOWBYTE(hwnd, kByteNextLan);
    if (s >= 1 && s <= kLans) {
        devwin::LockedRow<Values> locked(hwnd, kWordValues);
        if (locked.row) {
            const LanCounters& l = locked.row->lans[s - 1];
            // Both terms belong to the same LAN's answer by now, so the difference can be shown.
            // Cell 14 + s is the first column.
            HANDYSETEDITLONG(hwnd, 14 + s, LONG(l.framesIn - l.framesDiscarded), 0);
        }
    }
    if (s + 1 <= kLans) {
        // The byte moves on before the next LAN is started, because onValue files the replies
        // under the LAN it names.
        HANDYSETWINDOWBYTE(hwnd, kByteNextLan, BYTE(s + 1));
        GraphCommunities c;
        if (CommunitiesOf(hwnd, GetWindowWord(hwnd, kWordIndex), c))
            startLan(hwnd, c, uint32_t(s + 1));
        return;
    }
    // After the last LAN the pies are drawn only if no request of the sweep failed; otherwise the
    // earlier pies stay. Then the failure mark is cleared and the next sweep begins at LAN 1
    // again.
    if (!HANDYGETWINDOWBYTE(hwnd, kBytePartial))
        drawPies(hwnd);
    HANDYSETWINDOWBYTE(hwnd, kBytePartial, 0);
    HANDYSETWINDOWBYTE(hwnd, kByteNextLan, 1);
}

void onEnd(HWND hwnd, WPARAM request, LPARAM status) {
    TraceBoardError(request, status, 907, "olpiegr");
    onAnswer(hwnd, request, true);
}

// A word of 0 means no block and is skipped, and each word is cleared after freeing, so a second
// call frees nothing twice.
void freeBlocks(HWND hwnd) {
    for (int word : {kWordValues, kWordSecond})
        if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, word))) {
            GlobalFree(block);
            SetWindowWord(hwnd, word, 0);
        }
}

void onDestroy(HWND hwnd) {
    DropGraphReference(hwnd, 331, "olpiegr");
    // The timer is started only for the whole bridge, so it is stopped only there.
    if (levelOf(hwnd) == 0)
        HANDYSTOPTIMER(hwnd);
    freeBlocks(hwnd);
    devwin::CloseClass(hwnd, kLongClass);
    HANDYCLOSEHELP(hwnd, kHelpFile);
}

// The memory is zeroed, so counters not yet answered count as 0 in drawPie. Each handle is stored
// as soon as it is obtained: if the second allocation fails, freeBlocks still finds the first when
// the window is destroyed.
bool allocBlocks(HWND hwnd) {
    HGLOBAL values = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Values));
    if (!values)
        return false;
    SetWindowWord(hwnd, kWordValues, WORD(values));
    HGLOBAL second = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Values));
    if (!second)
        return false;
    SetWindowWord(hwnd, kWordSecond, WORD(second));
    return true;
}

} // namespace

HWND CreateDetailBreakdownWindow(HWND graph, HWND banner, HINSTANCE instance, WORD board, WORD port, LONG level,
                                 WORD bridgePort, WORD communityIndex) {
    char caption[64];
    if (level == 1)
        std::snprintf(caption, sizeof caption, "ORLN Bridge Port %c Detail Breakdown", BridgePortLetter(bridgePort));
    else
        std::snprintf(caption, sizeof caption, "ORLN Bridge Detail Breakdown");
    // Other levels are refused before they can reach the window style or index the headings table.
    // The caption is built earlier because the failure report takes it.
    if (level != 0 && level != 1)
        return FailGraphCreate(0, caption, QVL_OK);
    // The level is merged into the style's low word for levelOf. WS_VISIBLE is left out, so the
    // window stays hidden until everything has been made.
    HWND hwnd = CreateWindow(kPieGraphClass, "", WS_BORDER | WS_SYSMENU | DWORD(level), 20, 20,
                             level == 0 ? 560 : 280, 236, GetParent(graph), 0, instance, nullptr);
    if (!hwnd)
        return FailGraphCreate(0, caption, QVL_OK);
    SetWindowText(hwnd, caption);
    GraphCommunities c;
    uint16_t result = QVLNEWWNDREFERENCE(hwnd, graph);
    if (result == QVL_OK)
        result = QVLGETCMTYNAME(hwnd, kDeviceCommunity, c.device);
    if (result != QVL_OK)
        return FailGraphCreate(hwnd, caption, result);
    HANDYSETWINDOWBYTE(hwnd, kByteAnswered, 0);
    HANDYSETWINDOWBYTE(hwnd, kBytePartial, 0);
    HANDYSETWINDOWBYTE(hwnd, kByteBridgePort, BYTE(bridgePort));
    HANDYSETWINDOWBYTE(hwnd, kByteNextLan, 1);
    SetWindowWord(hwnd, kWordTitle, WORD(banner));
    SetWindowWord(hwnd, kWordBoard, board);
    SetWindowWord(hwnd, kWordPort, port);
    SetWindowWord(hwnd, kWordFramesId, level == 0 ? kReqBridgeFrames : 6);
    SetWindowWord(hwnd, kWordErrorsId, level == 0 ? kReqBridgeErrors : 7);
    SetWindowWord(hwnd, kWordIndex, communityIndex);
    // The cells and the value block come before the requests, since onValue writes to both.
    if (!createChildren(hwnd, int(level), bridgePort) || !allocBlocks(hwnd))
        return FailGraphCreate(hwnd, caption, QVL_OK);
    AgentAddress address = {};
    TITLEGETADDRESS(banner, &address);
    result = QVLGETCMTYNAME(hwnd, communityIndex, c.window);
    if (result != QVL_OK)
        return FailGraphCreate(hwnd, caption, result);
    // The class gets the agent's address from the banner and the window's own community; the
    // handle is stored before the requests start, because they fetch it through classOf.
    CommClass cls = NEWCOMMCLSSTRUCT(instance, c.window, &address);
    if (!cls)
        return FailGraphCreate(hwnd, caption, QVL_OK);
    SetWindowLong(hwnd, kLongClass, LONG(cls));
    if (level == 0)
        startLan(hwnd, c, bridgePort);
    else
        startForwarding(hwnd, bridgePort);
    if (!createPies(hwnd, int(level)))
        return FailGraphCreate(hwnd, caption, QVL_OK);
    ShowWindow(hwnd, SW_SHOW);
    ShowWindow(GetDlgItem(hwnd, kPie0), SW_SHOWNA);
    // A nonzero result from HANDYSTARTPOLLTIMER is a refusal, and without the timer no further
    // sweeps would start.
    if (level == 0 && HANDYSTARTPOLLTIMER(hwnd))
        return FailGraphCreate(hwnd, caption, QVL_OK);
    return hwnd;
}

// The 24 extra bytes end with the word at offset 22 (kWordIndex). Another word needs this number
// raised.
bool RegisterPieGraphClass(HINSTANCE i) { return RegisterLibraryClass(i, kPieGraphClass, OLPIEGRAPHWNDPROC, 24); }

} // namespace orln

using namespace orln;

LRESULT FAR PASCAL OLPIEGRAPHWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER:
        onTimer(hwnd);
        return 0;
    case kMsgGraphValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kMsgGraphComplete:
    case kMsgGraphTimeComplete:
        onAnswer(hwnd, wParam, false);
        return 0;
    case kMsgGraphEnd:
        onEnd(hwnd, wParam, lParam);
        return 0;
    case WM_COMMAND:
        // In a 16-bit WM_COMMAND the low word of lParam is the control's handle and the high word
        // its notification code, so this lets through button clicks (code 0) and no menu commands.
        if (lParam != 0 && HIWORD(lParam) == 0) {
            if (wParam == kHelp && HANDYGETWINDOWBYTE(hwnd, kByteBridgePort))
                HANDYSHOWHELP(hwnd, 5134, kHelpFile);
            else if (wParam == kCancel)
                DestroyWindow(hwnd);
        }
        return 0;
    case WM_SHOWWINDOW:
        // 42 is the highest child id, the value cell of column 3, row 3: 15 + 24 + 3.
        if (wParam)
            devwin::ShowChildren(hwnd, 1, 42);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        onDestroy(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
