// The ring statistics window ("Network Statistics"): the ring's number,
// speed, stations and active monitor, its traffic, ring management and
// beaconing values and eleven soft error counters, as running totals or as
// the change between the last two polls. One continuous request feeds it.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "loopmon.h"
#include "ringwin.h"

namespace loopmon {

namespace {

using devwin::ChildControl;
using devwin::PollAttribute;
using devwin::PollRequestDef;

// The extra bytes: the communication class at 0, the state word at 4 and the handle of the
// counters block at 6, which makes the 8 bytes RegisterRingStatClass asks for.
constexpr int kClassLong = 0;
// Word 4 is free in the Part's layout: the window's own state bits.
constexpr int kStateWord = 4;
constexpr int kBlockWord = 6;
constexpr WORD kCompleted = 1; // the counters hold a whole poll

constexpr char kCaption[] = "Network Statistics";
constexpr char kTraceModule[] = "lmringst";

enum : int {
    kHelp = 1,
    kCancel = 2,
    kBanner = 4,
    kSpeedLabel = 5,
    kSpeed = 6,
    kNumberLabel = 7,
    kNumber = 8,
    kStations = 11,
    kActiveMonitor = 12,
    kBeaconStates = 24,
    kLongestBeacon = 26,
    kLastBeacon = 28,
    kTotal = 29,
    kDelta = 30,
    // The highest control number. Showing and closing the window are both given the range from 1
    // to this one, so a control added beyond it must move it.
    kLastChild = 53,
};

constexpr UINT kComplete = 3054, kEnd = 3055, kValue = 3056;
constexpr uint16_t kRequestId = 100;
// Four ring and traffic counters, then the eleven soft errors; kCounterField and counterOf keep to
// this order.
constexpr int kCounters = 15;

// The counters block: the last value of each counter, then the change
// between the last two values (modulo 2^32).
struct Counters {
    uint32_t total[kCounters];
    uint32_t delta[kCounters];
};
static_assert(sizeof(Counters) == 120, "the counters block is 120 bytes");

// Values are told apart by the number in front, not by their place in the list: 6 stands after 9
// here and still feeds counter 0.
const PollAttribute kAttributes[] = {
    {2, "tRingMgmtRingSpeed", nullptr, 1, 0},
    {3, "tRingMgmtRingNumber", nullptr, 1, 0},
    {4, "tRingMgmtStations", nullptr, 1, 0},
    {5, "tRingMgmtActiveMonitor", nullptr, 1, 0},
    {7, "tRingStatsRingRingPurges", nullptr, 0, 0},
    {8, "tRingStatsRingFrames", nullptr, 0, 0},
    {9, "tRingStatsRingKBytes", nullptr, 0, 0},
    {6, "tRingStatsRingAMChanges", nullptr, 0, 0},
    {10, "tRingStatsRingBeaconEvents", nullptr, 1, 0},
    {11, "tRingStatsRingLongestBeacon", nullptr, 1, 0},
    {12, "tRingStatsRingLastBeacon", nullptr, 1, 0},
    {13, "tRingStatsRingLineErrors", nullptr, 0, 0},
    {14, "tRingStatsRingBurstErrors", nullptr, 0, 0},
    {15, "tRingStatsRingACErrors", nullptr, 0, 0},
    {16, "tRingStatsRingAbortSequences", nullptr, 0, 0},
    {17, "tRingStatsRingInternalErrors", nullptr, 0, 0},
    {18, "tRingStatsRingLostFrames", nullptr, 0, 0},
    {19, "tRingStatsRingCongestErrors", nullptr, 0, 0},
    {20, "tRingStatsRingFCErrors", nullptr, 0, 0},
    {21, "tRingStatsRingTokenErrors", nullptr, 0, 0},
    {22, "tRingStatsRingFreqErrors", nullptr, 0, 0},
    {23, "tRingStatsRingTotalErrors", nullptr, 0, 0},
};
const PollRequestDef kRequest = {kRequestId, "_RNGSTAT_", -1,          kComplete, kValue, 0, kEnd,
                                 kAttributes, sizeof kAttributes / sizeof kAttributes[0]};

// The value field of counter k.
constexpr int kCounterField[kCounters] = {15, 17, 19, 21, 33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53};

// The counter an attribute feeds, or -1.
int counterOf(WPARAM attr) {
    // Attributes 6 to 9 become counters 0 to 3, whose fields are 15, 17, 19 and 21: attribute 8
    // gives counter 2 and so field 19, Total Frames.
    if (attr >= 6 && attr <= 9)
        return int(attr) - 6;
    // Attributes 13 to 23 follow on as counters 4 to 14: 13 gives 4 and field 33, 23 gives 14 and
    // field 53. The gap from 10 to 12 holds the beaconing values, which onValue shows directly.
    if (attr >= 13 && attr <= 23)
        return int(attr) - 13 + 4;
    return -1;
}

// One group: its heading and its rows of label and value field.
struct GroupRow {
    int label;
    const char* text;
    int value;
};
struct Group {
    int heading;
    const char* text;
    int x, y;
    const GroupRow* rows;
    // Written by hand in kGroups; it must equal the length of the row array, because
    // createControls has no other bound.
    int count;
};

// The last number of a row is the control number of its value field. Those of the counters must
// agree with kCounterField and the others with the enum, since the values are written by those
// numbers.
const GroupRow kStatusRows[] = {{10, "Stations Inserted", 11}, {13, "Active Monitor", 12}, {14, "AM Changes", 15},
                                {16, "Ring Purges", 17},       {18, "Total Frames", 19},    {20, "Total KBytes", 21}};
const GroupRow kBeaconRows[] = {{23, "Beacon States", 24}, {25, "Longest Beacon", 26}, {27, "Last Beacon", 28}};
const GroupRow kErrorRows[] = {{32, "Line Errors", 33},       {34, "Burst Errors", 35},      {36, "A.C. Errors", 37},
                               {38, "Abort Sequences", 39},   {40, "Internal Errors", 41},   {42, "Lost Frames", 43},
                               {44, "Congestion Errors", 45}, {46, "F.C. Errors", 47},       {48, "Token Errors", 49},
                               {50, "Frequency Errors", 51},  {52, "Total Errors", 53}};
const Group kGroups[] = {
    {9, "Ring Status", 5, 50, kStatusRows, 6},
    {22, "Beaconing", 5, 170, kBeaconRows, 3},
    {31, "Soft Errors", 200, 50, kErrorRows, 11},
};

constexpr DWORD kCentred = 1, kRightAligned = 2;

// Total and Delta are plain radio buttons, which do not check themselves when clicked; choose does
// it for them.
const ChildControl kTopAndButtons[] = {
    {kNumberLabel, nullptr, "Ring Number:", 230, 8, 80, 14, 0},
    {kNumber, nullptr, "", 310, 8, 60, 14, 0},
    {kSpeedLabel, nullptr, "Ring Speed:", 230, 25, 80, 14, 0},
    {kSpeed, nullptr, "", 310, 25, 60, 14, 0},
    {kTotal, "button", "Total", 5, 242, 95, 16, BS_RADIOBUTTON},
    {kDelta, "button", "Delta", 100, 242, 95, 16, BS_RADIOBUTTON},
    {kHelp, "button", "Help", 270, 240, 55, 20, BS_PUSHBUTTON | WS_DISABLED},
    {kCancel, "button", "Cancel", 330, 240, 55, 20, BS_PUSHBUTTON},
};

bool createControls(HWND hwnd) {
    for (const Group& g : kGroups) {
        const ChildControl heading = {g.heading, nullptr, g.text, g.x, g.y, 190, 16, WS_BORDER | kCentred};
        if (!devwin::CreateChildControls(hwnd, Instance(), &heading, 1))
            return false;
        for (int i = 0; i < g.count; ++i) {
            // Rows are 15 apart but 16 high, so the borders of neighbouring value fields fall on
            // the same line. Ring Status at 50 has its first row at 65 and its sixth at 140, which
            // ends above the Beaconing heading at 170.
            const int y = g.y + 15 * (i + 1);
            const ChildControl row[] = {
                {g.rows[i].label, nullptr, g.rows[i].text, g.x, y, 95, 16, 0},
                {g.rows[i].value, nullptr, "", g.x + 94, y, 96, 16, WS_BORDER | kRightAligned},
            };
            if (!devwin::CreateChildControls(hwnd, Instance(), row))
                return false;
        }
    }
    return devwin::CreateChildControls(hwnd, Instance(), kTopAndButtons);
}

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClassLong)); }
using ringwin::setNumber;

void redisplay(HWND hwnd) {
    // Before the first whole poll the counter fields stay empty.
    if (!ringwin::hasState(hwnd, kStateWord, kCompleted))
        return;
    devwin::LockedRow<Counters> block(hwnd, kBlockWord);
    if (!block.row)
        return;
    // Both forms are kept for every counter, so changing between them needs only new text and no
    // new poll.
    const bool delta = IsDlgButtonChecked(hwnd, kDelta) != 0;
    for (int k = 0; k < kCounters; ++k)
        setNumber(hwnd, kCounterField[k], delta ? block.row->delta[k] : block.row->total[k]);
}

// The ring's settings and the beaconing values are shown as they arrive. The counters are only
// stored here and appear together when onComplete calls redisplay.
void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    switch (attr) {
    case 1:
        return;
    case 2:
        setNumber(hwnd, kSpeed, devwin::NumberValue(value), "%luMegaBits");
        return;
    case 3:
        setNumber(hwnd, kNumber, devwin::NumberValue(value));
        return;
    case 4:
        setNumber(hwnd, kStations, devwin::NumberValue(value));
        return;
    case 5: {
        // Only a six-byte value is an address; anything else leaves the
        // field blank rather than reading past the value.
        const auto* v = reinterpret_cast<const AttributeValueString*>(value);
        char text[18] = "";
        if (v->count == 6)
            HANDYFORMATMAC(v->bytes, text);
        SetDlgItemText(hwnd, kActiveMonitor, text);
        return;
    }
    case 10:
        setNumber(hwnd, kBeaconStates, devwin::NumberValue(value));
        return;
    case 11:
        setNumber(hwnd, kLongestBeacon, devwin::NumberValue(value));
        return;
    case 12:
        setNumber(hwnd, kLastBeacon, devwin::NumberValue(value));
        return;
    default:
        break;
    }
    const int k = counterOf(attr);
    if (k < 0) {
        char text[64];
        std::snprintf(text, sizeof text, "default Reached RecAttr: %d - %lu", int(attr),
                      static_cast<unsigned long>(uint32_t(value)));
        HANDYTRACE(text, "WM_RNGSTAT_RECATTR: ", __LINE__, kTraceModule);
        return;
    }
    devwin::LockedRow<Counters> block(hwnd, kBlockWord);
    if (!block.row)
        return;
    const uint32_t v = devwin::NumberValue(value);
    // The change must be worked out before the total is overwritten. Unsigned subtraction carries
    // a counter over its wrap: from 4294967290 to 4 gives 10. The block starts as zeros, so at the
    // first poll the change equals the total.
    block.row->delta[k] = v - block.row->total[k];
    block.row->total[k] = v;
}

void onComplete(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    ringwin::traceReply("Ring Complete", wParam, lParam, "WM_RNGSTAT_COMPLETE", __LINE__, kTraceModule);
    // A poll came through: the next failure is a new outage.
    OutageEnds(hwnd);
    // redisplay does nothing without this bit, so it is set first. It is not cleared when a poll
    // fails: the last values then stay on show.
    ringwin::setState(hwnd, kStateWord, kCompleted, true);
    redisplay(hwnd);
}

void onEnd(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    ringwin::traceReply("Detail Error", wParam, lParam, "WM_RNGSTAT_ERROR", __LINE__, kTraceModule);
    // The request goes on polling: one box for the outage, not one a poll.
    if (OutageBegins(hwnd))
        FAULTSHOWID(Instance(), kStrReceptionFailure, hwnd);
}

void startRequest(HWND hwnd) {
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    SETCOMMUNITYNAME(classOf(hwnd), community);
    const uint32_t zero = 0;
    // One request with instance 0 covers every attribute in the list, the ring's settings as well
    // as its counters.
    devwin::StartPollRequest(classOf(hwnd), hwnd, kRequest, 1, &zero, 0, community);
}

void choose(HWND hwnd, int id) {
    const int other = id == kTotal ? kDelta : kTotal;
    // If the other button is not checked, the clicked one already is, and there is nothing to
    // redraw.
    if (!IsDlgButtonChecked(hwnd, other))
        return;
    CheckRadioButton(hwnd, kTotal, kDelta, id);
    redisplay(hwnd);
}

} // namespace

} // namespace loopmon

using namespace loopmon;

bool loopmon::RegisterRingStatClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kRingStatClass, 8, LOOPMON_RINGSTATWNDPROC);
}

extern "C" {

// Makes the controls and the banner, then the class, which is built from the banner, then the
// reference and the counters block. The request starts last because it needs the class and the
// reference, and its values need the block. Failures reach the single exit at the bottom, with
// QVALINK's code when it was the one to refuse.
HWND LOOPMON_RINGSTATCREATE(HWND caller, HINSTANCE instance, const DWORD* agent, LPCSTR community) {
    HWND hwnd = CreateWindow(kRingStatClass, kCaption, kPopupStyle, 50, 50, 400, 285, OwnerOf(caller), 0,
                             instance, nullptr);
    uint16_t refused = 0;
    if (hwnd && createControls(hwnd) &&
        CreateBanner(hwnd, kBanner, 5, 5, agent, community)) {
        // choose acts only when the other button is checked, so with neither checked at the start
        // no click would ever take effect.
        CheckRadioButton(hwnd, kTotal, kDelta, kTotal);
        if (CommClass cls = NewCommClassFor(GetDlgItem(hwnd, kBanner), community)) {
            SetWindowLong(hwnd, kClassLong, LONG(cls));
            // For a hidden window this sends WM_SHOWWINDOW at once, and that case shows the
            // children, so they must exist by now.
            ShowWindow(hwnd, SW_SHOW);
            const uint16_t r = QVLNEWWNDREFERENCE(hwnd, caller);
            if (r != QVL_OK) {
                refused = r;
            } else if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Counters))) {
                // Stored before the request starts, because onValue finds the block through this
                // word and drops the counters when there is none.
                SetWindowWord(hwnd, kBlockWord, WORD(block));
                startRequest(hwnd);
                return hwnd;
            }
        }
    }
    return FailByTexts(hwnd, kCaption, refused ? refused : QVL_OK);
}

LRESULT CALLBACK LOOPMON_RINGSTATWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY: {
        ringwin::closeWindow(hwnd, kClassLong, kBlockWord, 1, kLastChild, kTraceModule, __LINE__);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn, but the pair marks the window as painted; without it Windows would go
        // on sending WM_PAINT.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 1, kLastChild);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_COMMAND:
        // The high word is the control's notification code, and only 0, a button click, is acted
        // on.
        if (HIWORD(lParam) != 0)
            return 0;
        switch (wParam) {
        case kHelp:
            MessageBox(hwnd, "Help is not yet available", "Loopmon Message", MB_OK);
            break;
        case kCancel:
            // WM_CLOSE has no case here, so DefWindowProc destroys the window, which is gone when
            // the call returns.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case kTotal:
        case kDelta:
            choose(hwnd, int(wParam));
            break;
        default:
            break;
        }
        return 0;
    case kComplete:
        onComplete(hwnd, wParam, lParam);
        return 0;
    case kValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kEnd:
        onEnd(hwnd, wParam, lParam);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // extern "C"
