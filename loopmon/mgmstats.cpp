// The management station statistics window ("TR Mgmt Station
// Statistics"): the module's own station on the ring: the ring speed, the
// station's eleven soft error counters, the hard error group and the sum of
// both, as running totals or as the change between the last two polls. Two
// continuous requests: the ring's speed and host error status, and the
// station's counters by its MAC address.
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

// The create export builds the window and its controls, attaches a zeroed counters block and a
// comm class, binds the window to QVALINK and then starts two repeating polls. Replies come back
// as messages to the window procedure: each value message updates the block or the speed field,
// and a completion message redraws the counters from the block. All state sits in the window's own
// bytes, the comm class at 0, the state bits at 4 and the block handle at 6, so several such
// windows can be open at once. The block and comm class must be stored before the polls start.
constexpr int kClassLong = 0;
// Word 4 is free in the class's bytes: the window's own state bits.
constexpr int kStateWord = 4;
constexpr int kBlockWord = 6;
constexpr WORD kHardErrorsShown = 1; // the host error box of this spell was shown

constexpr char kCaption[] = "TR Mgmt Station Statistics";
constexpr char kTraceModule[] = "lmmgmsta";

// The missing numbers are the labels and values in the row tables below. kTotal and kDelta must
// stay adjacent, since CheckRadioButton works on a range of ids, and kLastChild must stay the
// highest id, because the show and close steps cover 1 to kLastChild.
enum : int {
    kHelp = 1,
    kCancel = 2,
    kTotal = 3,
    kDelta = 4,
    kBanner = 6,
    kSpeed = 8,
    kSoftHeading = 9,
    kSum = 33,
    kHardHeading = 34,
    kLastChild = 50,
};

// The request definitions name these messages and the window procedure switches on them, so the
// two must agree.
constexpr UINT kComplete = 3054, kEnd = 3055, kValue = 3056;
constexpr uint16_t kRingRequest = 101, kStationRequest = 100;
constexpr int kSoft = 11, kHard = 8;

// Values 0-10 the soft error counters (10 the station's total), 11-18 the
// hard error counters (18 their total); then the differences of each.
struct Counters {
    // The values of the latest poll, which are also the baseline for the next difference.
    uint32_t soft[kSoft];
    uint32_t hard[kHard];
    uint32_t softDelta[kSoft];
    uint32_t hardDelta[kHard];
};
// Two sets of 11 + 8 counters make 38 values of 4 bytes, 152 in all.
static_assert(sizeof(Counters) == 152, "the counters block is 152 bytes");

// The leading number comes back as wParam of the value message, so it must match the tests in
// onValue.
const PollAttribute kRingAttributes[] = {
    {2, "tRingMgmtRingSpeed", nullptr, 1, 0},
    {14, "tRingMgmtHostErrorStatus", nullptr, 1, 0},
};
const PollRequestDef kRingRequestDef = {kRingRequest, "_RNGMGRSTAT1_", -1, kComplete, kValue, 0, kEnd,
                                        kRingAttributes, 2};
// Both requests report through the same messages, so their attribute numbers must not overlap: 2
// and 14 there, 3 to 13 here. The order must also follow kSoftRows, because onValue turns the
// number into a row index.
const PollAttribute kStationAttributes[] = {
    {3, "tRingStatsStnLineErrors", nullptr, 1, 0},      {4, "tRingStatsStnBurstErrors", nullptr, 1, 0},
    {5, "tRingStatsStnACErrors", nullptr, 1, 0},        {6, "tRingStatsStnAbortSequences", nullptr, 1, 0},
    {7, "tRingStatsStnInternalErrors", nullptr, 1, 0},  {8, "tRingStatsStnLostFrames", nullptr, 1, 0},
    {9, "tRingStatsStnCongestErrors", nullptr, 1, 0},   {10, "tRingStatsStnFCErrors", nullptr, 1, 0},
    {11, "tRingStatsStnTokenErrors", nullptr, 1, 0},    {12, "tRingStatsStnFreqErrors", nullptr, 1, 0},
    {13, "tRingStatsStnErrors", nullptr, 1, 0},
};
const PollRequestDef kStationRequestDef = {kStationRequest, "_RNGMGRSTAT2_", -1, kComplete, kValue, 0, kEnd,
                                           kStationAttributes, kSoft};

// The values equal SS_CENTER, SS_RIGHT and SS_LEFT, the static control alignments.
constexpr DWORD kCentred = 1, kRightAligned = 2, kLeftAligned = 0;

struct Row {
    int label;
    const char* text;
    int value;
    int y;
};
// Row k shows attribute k + 3: row 0, "Line Errors", is attribute 3, and row 10, the station's
// total, is attribute 13.
const Row kSoftRows[kSoft] = {
    {10, "Line Errors", 11, 77},         {12, "Burst Errors", 13, 92},    {14, "A.C. Errors", 15, 107},
    {16, "Abort Sequences", 17, 122},    {18, "Internal Errors", 19, 137}, {20, "Lost Frames", 21, 152},
    {22, "Congestion Errors", 23, 167},  {24, "F.C. Errors", 25, 182},     {26, "Token Errors", 27, 197},
    {28, "Frequency Errors", 29, 212},   {30, "Soft Errors", 31, 229},
};
// The last row sits at 229, level with the soft error total in the other column.
const Row kHardRows[kHard] = {
    {35, "Signals Lost", 36, 77},   {37, "Transmitted Beacons", 38, 92}, {39, "Recoveries", 40, 107},
    {41, "Lobe Wire Fault", 42, 122}, {43, "Remove Frames", 44, 137},     {45, "Auto Removes", 46, 152},
    {47, "Single Station", 48, 167},  {49, "Hard Errors", 50, 229},
};

// Makes a label and a value field for each row and stops at the first failure. Children already
// made are left to the caller, whose failure path destroys the window and them with it. Rows are
// 16 high but 15 apart, so neighbouring borders share a pixel: the row at 77 ends at 93 and the
// next starts at 92.
bool createRows(HWND hwnd, const Row* rows, int count, int x, int labelWidth, int valueX) {
    for (int i = 0; i < count; ++i) {
        const ChildControl row[] = {
            {rows[i].label, nullptr, rows[i].text, x, rows[i].y, labelWidth, 16, WS_BORDER | kLeftAligned},
            {rows[i].value, nullptr, "", valueX, rows[i].y, 90, 16, WS_BORDER | kRightAligned},
        };
        if (!devwin::CreateChildControls(hwnd, Instance(), row))
            return false;
    }
    return true;
}

bool createControls(HWND hwnd) {
    const ChildControl top[] = {
        {7, nullptr, "Ring Speed:", 250, 36, 70, 16, 0},
        {kSpeed, nullptr, "", 320, 36, 60, 16, kLeftAligned},
        {kSoftHeading, nullptr, "Soft Errors", 4, 60, 179, 18, WS_BORDER | kCentred},
    };
    const ChildControl hardHeading[] = {
        {kHardHeading, nullptr, "Hard Errors", 188, 60, 194, 18, WS_BORDER | kCentred},
    };
    // These are plain radio buttons, not automatic ones, so a click does not move the mark; the
    // program has to set it.
    const ChildControl bottom[] = {
        {32, nullptr, "Total Errors", 93, 257, 90, 16, WS_BORDER | kLeftAligned},
        {kSum, nullptr, "", 182, 257, 90, 16, WS_BORDER | kRightAligned},
        {kHelp, "button", "Help", 325, 257, 56, 21, BS_PUSHBUTTON | WS_DISABLED},
        {kCancel, "button", "Cancel", 325, 281, 56, 21, BS_PUSHBUTTON},
        {kTotal, "button", "Total", 93, 281, 88, 16, BS_RADIOBUTTON},
        {kDelta, "button", "Delta", 182, 281, 88, 16, BS_RADIOBUTTON},
    };
    // The value columns overlap their labels by one pixel for the same shared border: 4 + 90 is 94
    // against 93, and 188 + 105 is 293 against 292.
    return devwin::CreateChildControls(hwnd, Instance(), top) && createRows(hwnd, kSoftRows, kSoft, 4, 90, 93) &&
           devwin::CreateChildControls(hwnd, Instance(), hardHeading) &&
           createRows(hwnd, kHardRows, kHard, 188, 105, 292) &&
           devwin::CreateChildControls(hwnd, Instance(), bottom);
}

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClassLong)); }
using ringwin::setNumber;

// Reads the mode from the Delta button on each call, so no separate flag has to be kept in step.
// It runs after a completed poll and when the user changes the mode. Without a block the fields
// keep what they show.
void redisplay(HWND hwnd) {
    devwin::LockedRow<Counters> block(hwnd, kBlockWord);
    if (!block.row)
        return;
    const bool delta = IsDlgButtonChecked(hwnd, kDelta) != 0;
    const uint32_t* soft = delta ? block.row->softDelta : block.row->soft;
    const uint32_t* hard = delta ? block.row->hardDelta : block.row->hard;
    for (int k = 0; k < kSoft; ++k)
        setNumber(hwnd, kSoftRows[k].value, soft[k]);
    // No object gives the hard error counters: their fields stay blank
    // rather than show zeros as data, and the sum is the soft total.
    (void)hard;
    setNumber(hwnd, kSum, soft[kSoft - 1]);
}

// Takes one attribute per message. The test for a block and a value comes first, so it applies to
// the speed and the host status as well as to the counters.
void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    devwin::LockedRow<Counters> block(hwnd, kBlockWord);
    if (!block.row || !value)
        return;
    Counters& c = *block.row;
    if (attr == 1)
        return;
    if (attr == 2) {
        // The speed goes straight to its field and is not kept in the block.
        setNumber(hwnd, kSpeed, devwin::NumberValue(value), "%lu MegaBits");
        return;
    }
    if (attr >= 3 && attr <= 13) {
        const int k = int(attr) - 3;
        const uint32_t v = devwin::NumberValue(value);
        // The difference must be taken before the old value is overwritten. Unsigned arithmetic
        // carries it over a counter wrap: from 4294967290 to 5 gives 11. On the first poll the old
        // value is 0, so the difference equals the count itself.
        c.softDelta[k] = v - c.soft[k];
        c.soft[k] = v;
        return;
    }
    if (attr == 14) {
        if (devwin::NumberValue(value) != 0) {
            // One box when the status turns nonzero, not one a poll.
            if (!ringwin::hasState(hwnd, kStateWord, kHardErrorsShown)) {
                // The bit is set before the box is shown, so a further nonzero status arriving
                // while the box is open does not raise another. A zero status clears it: the
                // sequence 0, 1, 1, 0, 1 gives two boxes.
                ringwin::setState(hwnd, kStateWord, kHardErrorsShown, true);
                FAULTSHOWID(Instance(), kStrHardErrors, hwnd);
            }
        } else {
            ringwin::setState(hwnd, kStateWord, kHardErrorsShown, false);
            std::memset(c.hard, 0, sizeof c.hard);
            std::memset(c.hardDelta, 0, sizeof c.hardDelta);
        }
        return;
    }
    // Only attribute numbers outside the two requests get this far. The longest text is 49
    // characters, so it fits the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "default Reached RecAttr: %d - %lu", int(attr),
                  static_cast<unsigned long>(uint32_t(value)));
    HANDYTRACE(text, "WM_RNGSTAT_RECATTR: ", __LINE__, kTraceModule);
}

// Serves both requests. The counters are redrawn together from the block here, not one by one as
// their values arrive.
void onComplete(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    ringwin::traceReply("Ring Complete", wParam, lParam, "WM_RNGSTAT_COMPLETE", __LINE__, kTraceModule);
    OutageEnds(hwnd);
    redisplay(hwnd);
}

// The outage is tracked by window, not by request: a failure of either request can begin it and a
// completion of either ends it. The message's parameters are only traced.
void onEnd(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // Both requests go on polling: one box for the outage, not one a poll.
    if (OutageBegins(hwnd))
        FAULTSHOWID(Instance(), kStrReceptionFailure, hwnd);
    HANDYDEBUGTEXT("Ring stat error: wParam = %u, lParam %lu", unsigned(wParam),
                   static_cast<unsigned long>(uint32_t(lParam)));
}

// Called once the window has its QVALINK reference, because the community name is asked for by
// window.
void startRequests(HWND hwnd, const MacAddress& station) {
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    const CommClass cls = classOf(hwnd);
    // Replaces the community the comm class was created with.
    SETCOMMUNITYNAME(cls, community);
    // A single sub-identifier 0 is the SNMP instance of an object that is not in a table.
    const uint32_t zero = 0;
    devwin::StartPollRequest(cls, hwnd, kRingRequestDef, 1, &zero, 0, community);
    uint32_t subids[6];
    // The station's table row is addressed by its MAC address, one sub-identifier per byte:
    // 02-00-0C-... becomes 2, 0, 12 and so on.
    for (int i = 0; i < 6; ++i)
        subids[i] = station.b[i];
    HANDYDEBUGTEXT("pInstance = %lx-%lx-%lx-%lx-%lx-%lx\n\r", static_cast<unsigned long>(subids[0]),
                   static_cast<unsigned long>(subids[1]), static_cast<unsigned long>(subids[2]),
                   static_cast<unsigned long>(subids[3]), static_cast<unsigned long>(subids[4]),
                   static_cast<unsigned long>(subids[5]));
    devwin::StartPollRequest(cls, hwnd, kStationRequestDef, 6, subids, 0, community);
}

} // namespace

} // namespace loopmon

using namespace loopmon;

bool loopmon::RegisterMgmStationStatClass(HINSTANCE instance) {
    // The 8 bytes are the 4-byte comm class at 0 and the two words at 4 and 6.
    return RegisterLoopmonClass(instance, kMgmStationStatClass, 8, LOOPMON_MGMSTNSTATSWNDPROC);
}

extern "C" {

// Each step runs only if the one before succeeded, and any failure drops to the common exit, which
// destroys the window and returns 0.
HWND LOOPMON_MGMSTNSTATSCREATE(HWND caller, WORD, MacAddress station, const DWORD* agent, LPCSTR community) {
    HWND hwnd = CreateWindow(kMgmStationStatClass, kCaption, kPopupStyle, 50, 50, 400, 325, OwnerOf(caller), 0,
                             Instance(), nullptr);
    uint16_t refused = 0;
    // The banner is required, not decoration: the comm class takes its address from it.
    if (hwnd && createControls(hwnd) && CreateBanner(hwnd, kBanner, 2, 0, agent, community)) {
        // The window opens showing totals, and redisplay reads this mark.
        CheckRadioButton(hwnd, kTotal, kDelta, kTotal);
        // Without a block the window stays and shows no counters.
        if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Counters)))
            SetWindowWord(hwnd, kBlockWord, WORD(block));
        WIDGSETTEXTCOLOR(GetDlgItem(hwnd, kSoftHeading), RGB(255, 0, 0));
        WIDGSETTEXTCOLOR(GetDlgItem(hwnd, kHardHeading), RGB(255, 0, 0));
        if (CommClass cls = NewCommClassFor(GetDlgItem(hwnd, kBanner), community)) {
            // Stored before anything later can fail, so that the WM_DESTROY handler finds it if
            // the window is destroyed on the failure path.
            SetWindowLong(hwnd, kClassLong, LONG(cls));
            ShowWindow(hwnd, SW_SHOW);
            const uint16_t r = QVLNEWWNDREFERENCE(hwnd, caller);
            if (r == QVL_OK) {
                startRequests(hwnd, station);
                return hwnd;
            }
            refused = r;
        }
    }
    // A zero here means QVALINK was not reached; it is passed on as QVL_OK, so only the general
    // failure text appears. Otherwise QVALINK's own text follows it.
    return FailByTexts(hwnd, kCaption, refused ? refused : QVL_OK);
}

LRESULT CALLBACK LOOPMON_MGMSTNSTATSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        // WM_DESTROY arrives while the child windows and the window's bytes still exist, so the
        // clean-up can still read both.
        ringwin::closeWindow(hwnd, kClassLong, kBlockWord, 1, kLastChild, kTraceModule, __LINE__);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn, but the pair must stay: it validates the update region, and without it
        // Windows would keep sending WM_PAINT.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SHOWWINDOW:
        // Only showing is passed on to the children; when the window is hidden they vanish with
        // it.
        if (wParam)
            devwin::ShowChildren(hwnd, 1, kLastChild);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_COMMAND:
        // In 16-bit Windows wParam is the control id alone; the notification code travels in
        // lParam.
        switch (wParam) {
        case kHelp:
            HANDYSHOWHELP(hwnd, 2029, "fero");
            break;
        case kCancel:
            // DefWindowProc answers WM_CLOSE by destroying the window, so hwnd must not be used
            // after this call.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case kTotal:
        case kDelta:
            // Hands over redisplay so that a new mode is drawn from the stored counters without
            // waiting for a poll.
            ringwin::chooseTotalOrDelta(hwnd, kTotal, kDelta, int(wParam), redisplay);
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
