// The timer statistics window ("TR Ring Timer Statistics", "TR Station
// Timer Statistics"): three counters of the ring or of one station over
// time, frames, errors and kilobytes, each as the rate over the last
// sample, the average since the start and the peak with its date and time,
// all per timer interval. The interval comes from "BackgroundInterval" of
// the platform's ini and can be changed; the request repeats at it.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <timerwin.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "loopmon.h"
#include "ringwin.h"

namespace loopmon {

namespace {

using devwin::PollAttribute;
using devwin::PollRequestDef;

// Byte offsets into the window's extra bytes, where it keeps its state between messages. The last
// address word, at 28, ends exactly at the 30 bytes given in RegisterTimerStatsClass, so a further
// field needs a larger number there.
constexpr int kBlockWord = 2;
// The interval in seconds. It serves as the request's period and, times 1000, as the unit of the
// rates.
constexpr int kIntervalLong = 6;
constexpr int kRequestWord = 10;
constexpr int kClassLong = 12;
// Handle of the Sample block; kBlockWord above holds that of the TimerStatsSample block.
constexpr int kSampleWord = 18;
constexpr int kKindWord = 22;
// The station's address, two bytes to a word with the earlier byte low.
constexpr int kMacWord = 24; // words 24, 26, 28

// These values are also put into the low word of the window's style. Create refuses other kinds.
constexpr WORD kRingKind = 0, kStationKind = 2;
constexpr char kTraceModule[] = "lmtstat";

enum : int {
    kClear = 16,
    kStartDate = 17,
    kStartTime = 18,
    kPopTime = 20,
    kInterval = 21,
    kBanner = 22,
    kHelp = 23,
    kCancel = 24,
    kBoard = 26,
    kName = 27,
    kRename = 28,
    kPeakTimeFirst = 29,
    kAddress = 32,
    kPort = 33,
    // WM_SHOWWINDOW shows the children from 1 up to this id, so a control with a higher id would
    // stay hidden.
    kLastChild = 35,
};

// Ring and station have message numbers of their own, but the window procedure sends both sets to
// the same handlers.
constexpr UINT kRingComplete = 3054, kRingEnd = 3055, kRingValue = 3056;
constexpr UINT kStationComplete = 3066, kStationEnd = 3067, kStationValue = 3068;
constexpr UINT kSetDone = 3059, kSetFailed = 3060;
constexpr uint16_t kRingRequest = 1, kStationRequest = 2;

// The block of the first and the last sample, in this order.
struct TimerStatsSample {
    // The start values are the base of the averages. A startTick of 0 means that no run has begun,
    // which is how the zeroed block and clear() make the next sample a new start.
    uint32_t startTick, startKBytes, startErrors, startFrames;
    // The sample before the current one, from which the rates are taken.
    uint32_t lastTick, lastKBytes, lastErrors, lastFrames;
};
static_assert(sizeof(TimerStatsSample) == 32, "the sample block is 32 bytes");
// The values of the poll in progress.
struct Sample {
    // Filled by onValue one message at a time and read by onComplete. It is not cleared between
    // polls, so a value that does not arrive keeps its last reading.
    uint32_t frames, errors, kbytes;
};
static_assert(sizeof(Sample) == 12, "the current sample is 12 bytes");

// The number at the front comes back as wParam of the value message, and onValue chooses the row
// by it.
const PollAttribute kRingAttributes[] = {
    {2, "tRingStatsRingKBytes", nullptr, 0, 0},
    {3, "tRingStatsRingTotalErrors", nullptr, 0, 0},
    {4, "tRingStatsRingFrames", nullptr, 0, 0},
};
// 2, 3 and 4 feed the same rows as in the ring's table, so onValue needs no test of the kind. 7 to
// 9 are asked for a station only.
const PollAttribute kStationAttributes[] = {
    {2, "tRingStatsStnBytes", nullptr, 0, 0},  {3, "tRingStatsStnErrors", nullptr, 0, 0},
    {4, "tRingStatsStnFrames", nullptr, 0, 0}, {7, "tRingMgmtStnBoard", nullptr, 0, 0},
    {8, "tRingMgmtStnPort", nullptr, 0, 0},    {9, "tRingMgmtStnName", nullptr, 0, 0},
};

constexpr DWORD kCentred = 1, kRightAligned = 2;

struct Control {
    int id;
    const char* cls;
    WORD textId; // 0: the text given
    // Used when textId is 0, and also when the string cannot be loaded.
    const char* text;
    int x, y, w, h;
    DWORD style;
};
const Control kCommonControls[] = {
    {10, "helvtext", 530, "", 2, 87, 70, 13, kCentred},
    {11, "helvtext", 531, "", 2, 129, 70, 13, kCentred},
    {12, "helvtext", 532, "", 2, 171, 70, 13, kCentred},
    {29, "helvtext", 0, " ", 250, 73, 67, 41, WS_BORDER},
    {30, "helvtext", 0, " ", 250, 115, 67, 41, WS_BORDER},
    {31, "helvtext", 0, " ", 250, 157, 67, 41, WS_BORDER},
    {13, "helvtext", 533, "", 16, 201, 42, 16, 0},
    {14, "helvtext", 534, "", 16, 217, 42, 16, 0},
    {15, "helvtext", 535, "", 16, 231, 42, 16, 0},
    {kClear, "button", 536, "", 62, 202, 55, 20, BS_PUSHBUTTON},
    {kStartDate, "helvtext", 0, "", 61, 223, 55, 13, kCentred},
    {kStartTime, "helvtext", 0, "", 61, 236, 55, 13, kCentred},
    {19, "helvtext", 537, "", 120, 207, 54, 13, 0},
    {kInterval, "helvtext", 0, "", 120, 221, 54, 16, WS_BORDER | kCentred},
    {kHelp, "button", 510, "Help", 194, 210, 55, 20, BS_PUSHBUTTON},
    {kCancel, "button", 511, "Cancel", 194, 231, 55, 20, BS_PUSHBUTTON},
};
const Control kStationControls[] = {
    {kName, "helvtext", 0, "", 7, 38, 205, 16, WS_BORDER},
    {25, "helvtext", 538, "", 7, 55, 60, 14, 0},
    {kBoard, "helvtext", 0, "", 67, 55, 20, 14, 0},
    {35, "helvtext", 539, "", 92, 55, 60, 14, 0},
    {kPort, "helvtext", 0, "", 152, 55, 20, 14, 0},
    {kAddress, "helvtext", 0, "", 177, 55, 100, 14, kRightAligned},
};

// Stops at the first control that fails. The children made so far go with the window, which Create
// then destroys.
bool createControls(HWND hwnd, const Control* table, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Control& c = table[i];
        char text[64];
        if (!c.textId || LoadString(Instance(), c.textId, text, sizeof text) <= 0)
            std::snprintf(text, sizeof text, "%s", c.text);
        const devwin::ChildControl child = {c.id, c.cls, text, c.x, c.y, c.w, c.h, c.style};
        if (!devwin::CreateChildControls(hwnd, Instance(), &child, 1))
            return false;
    }
    return true;
}

bool createAllControls(HWND hwnd, WORD kind) {
    if (!createControls(hwnd, kCommonControls, sizeof kCommonControls / sizeof kCommonControls[0]))
        return false;
    if (!devwin::CreateTimerBars(hwnd, Instance()))
        return false;
    if (!WIDGCREATEPOPBUTTON(Instance(), hwnd, "poptime", kPopTime, 174, 220, 18, 18))
        return false;
    if (kind == kStationKind) {
        if (!createControls(hwnd, kStationControls, sizeof kStationControls / sizeof kStationControls[0]) ||
            !WIDGCREATEPOPBUTTON(Instance(), hwnd, "poptext", kRename, 212, 38, 9, 16))
            return false;
    }
    char text[9];
    // Reads the interval that WM_CREATE stored, so this runs only on a window whose creation has
    // finished. The nine bytes hold "hh:mm:ss" and its end.
    SetDlgItemText(hwnd, kInterval, HANDYSECONDSTOTEXT(DWORD(GetWindowLong(hwnd, kIntervalLong)), text));
    devwin::ShowTimerStart(hwnd, kStartDate, kStartTime);
    return true;
}

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClassLong)); }

// Turns the packed address back into six numbers, one for each byte. 10-00-5A-00-00-01 is kept as
// the words 0x0010, 0x005A and 0x0100 and becomes 16, 0, 90, 0, 0, 1.
void stationInstance(HWND hwnd, uint32_t subids[6]) {
    for (int i = 0; i < 3; ++i) {
        const WORD w = GetWindowWord(hwnd, kMacWord + 2 * i);
        subids[2 * i] = w & 0xFF;
        subids[2 * i + 1] = w >> 8;
    }
}

// Needs the class, kind, interval and address already stored in the window, as it takes its input
// from there. Used at creation and again after a new interval.
void startRequest(HWND hwnd) {
    const CommClass cls = classOf(hwnd);
    const WORD kind = GetWindowWord(hwnd, kKindWord);
    // The period is a signed 16-bit number of seconds. The longest interval newInterval names,
    // 9:06:07, is 32767 seconds, the most that fits.
    const int16_t period = int16_t(GetWindowLong(hwnd, kIntervalLong));
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    SETCOMMUNITYNAME(cls, community);
    if (kind == kRingKind) {
        const PollRequestDef def = {kRingRequest, "LMTXRNG_TSTAT", period, kRingComplete, kRingValue, 0, kRingEnd,
                                    kRingAttributes, 3};
        // The ring's objects are asked for at the single instance 0, those of a station at the six
        // numbers of its address.
        const uint32_t zero = 0;
        devwin::StartPollRequest(cls, hwnd, def, 1, &zero, 0, community);
    } else if (kind == kStationKind) {
        const PollRequestDef def = {kStationRequest, "LMTXSTN_TSTAT",  period, kStationComplete, kStationValue,
                                    0,               kStationEnd,      kStationAttributes, 6};
        uint32_t subids[6];
        stationInstance(hwnd, subids);
        HANDYDEBUGTEXT("pInstance: %lx-%lx-%lx-%lx-%lx-%lx\n", static_cast<unsigned long>(subids[0]),
                       static_cast<unsigned long>(subids[1]), static_cast<unsigned long>(subids[2]),
                       static_cast<unsigned long>(subids[3]), static_cast<unsigned long>(subids[4]),
                       static_cast<unsigned long>(subids[5]));
        devwin::StartPollRequest(cls, hwnd, def, 6, subids, 0, community);
    }
}

void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    // Without a value the sample keeps what it had.
    if (!value)
        return;
    devwin::LockedRow<Sample> sample(hwnd, kSampleWord);
    if (!sample.row)
        return;
    const uint32_t n = devwin::NumberValue(value);
    char text[32];
    switch (attr) {
    case 2:
        sample.row->kbytes = n;
        break;
    case 3:
        sample.row->errors = n;
        break;
    case 4:
        sample.row->frames = n;
        break;
    case 7:
    case 8:
        // Board or port 0 is shown as "?".
        if (n)
            std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(n));
        else
            std::strcpy(text, "?");
        SetDlgItemText(hwnd, attr == 7 ? kBoard : kPort, text);
        break;
    case 9: {
        char name[256] = "";
        HANDYVALUETOTEXT(1, reinterpret_cast<const void*>(value), name, sizeof name);
        // Cuts a longer name to 20 characters, the length rename() allows. Shorter names already
        // end before this position.
        name[20] = 0;
        SetDlgItemText(hwnd, kName, name);
        break;
    }
    default:
        break;
    }
}

// The rate of a counter over dLast milliseconds, per interval I: never 0
// for a counter that grew.
uint32_t rateOf(uint32_t grown, uint32_t interval, uint32_t dLast) {
    // No growth is a true 0, and a time of 0 must not reach the division.
    if (dLast == 0 || grown == 0)
        return 0;
    // The product needs 64 bits: 5000000 counts at an interval of 1000 ms already exceed 32 bits.
    // 500 frames in 2000 ms give 500 * 1000 / 2000 = 250.
    const uint64_t q = uint64_t(grown) * interval / dLast;
    if (q == 0)
        return 1;
    return q > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(q);
}

void onComplete(HWND hwnd) {
    // Comes before the blocks are locked, so an answer ends the outage in any case and the next
    // failure shows its box again.
    OutageEnds(hwnd);
    devwin::LockedRow<Sample> sample(hwnd, kSampleWord);
    devwin::LockedRow<TimerStatsSample> block(hwnd, kBlockWord);
    if (!sample.row || !block.row)
        return;
    const Sample s = *sample.row;
    TimerStatsSample& b = *block.row;
    const uint32_t now = GetTickCount();
    // Starts a new run when there is none, when the tick count has not moved on, or when a counter
    // went back. The differences below are unsigned and would come out huge otherwise. This sample
    // only becomes the base, and the bars keep their values.
    if (b.startTick == 0 || now <= b.lastTick || s.frames < b.lastFrames || s.errors < b.lastErrors ||
        s.kbytes < b.lastKBytes) {
        b.startTick = b.lastTick = now;
        b.startFrames = b.lastFrames = s.frames;
        b.startErrors = b.lastErrors = s.errors;
        b.startKBytes = b.lastKBytes = s.kbytes;
        return;
    }
    const uint32_t interval = uint32_t(GetWindowLong(hwnd, kIntervalLong)) * 1000u;
    const uint32_t dLast = now - b.lastTick, dStart = now - b.startTick;
    // Returns without moving the last sample, so a dropped one costs nothing: after 500 ms and
    // then 2000 ms, the next rate covers the whole 2500 ms.
    if (dStart <= 999 || dLast <= 999)
        return;
    struct RowValues {
        uint32_t v, l, s;
    };
    // The row order fixes the control ids: row r has its rate in 1 + 3r, its average in 2 + 3r and
    // its peak in 3 + 3r.
    const RowValues rows[3] = {{s.frames, b.lastFrames, b.startFrames},
                               {s.errors, b.lastErrors, b.startErrors},
                               {s.kbytes, b.lastKBytes, b.startKBytes}};
    for (int r = 0; r < 3; ++r) {
        const uint32_t rate = rateOf(rows[r].v - rows[r].l, interval, dLast);
        WIDGBARSETVALUE(GetDlgItem(hwnd, 1 + 3 * r), rate);
        HWND peak = GetDlgItem(hwnd, 3 + 3 * r);
        // The peak is kept nowhere but in its bar. Only a higher rate replaces it, so an equal one
        // leaves the earlier time standing.
        if (rate > WIDGBARGETVALUE(peak)) {
            char date[9], time[9], text[48];
            std::snprintf(text, sizeof text, "Time of Peak\n%s\n%s", HANDYDATENOW(date), HANDYTIMENOW(time));
            SetDlgItemText(hwnd, kPeakTimeFirst + r, text);
            WIDGBARSETVALUE(peak, rate);
        }
        // The growth since the start, per interval over the whole run: 500 counts in 2000 ms at
        // 1000 ms give 250.
        WIDGBARSETVALUE(GetDlgItem(hwnd, 2 + 3 * r), WIDGDIVMUL(rows[r].v - rows[r].s, dStart, interval));
    }
    devwin::ScaleTimerBars(hwnd);
    // Only the last sample moves on. The start stays, or the average would become a second rate.
    b.lastTick = now;
    b.lastFrames = s.frames;
    b.lastErrors = s.errors;
    b.lastKBytes = s.kbytes;
}

void clear(HWND hwnd) {
    devwin::LockedRow<TimerStatsSample> block(hwnd, kBlockWord);
    if (!block.row) {
        FAULTSHOWID(Instance(), kStrLowOnMemory, hwnd);
        return;
    }
    // The zeros make startTick 0, so the next sample starts a run instead of being compared with
    // the old one. The bars are cleared with it, since they hold the peaks.
    std::memset(block.row, 0, sizeof *block.row);
    devwin::ClearTimerBars(hwnd, kPeakTimeFirst, kStartDate, kStartTime);
}

void newInterval(HWND hwnd) {
    char text[9] = "";
    // The running interval is what the prompt starts from; text then carries the answer back.
    GetDlgItemText(hwnd, kInterval, text, sizeof text);
    if (!WIDGPROMPTTIME(Instance(), hwnd, text, "New Timer Interval:"))
        return;
    // An interval the request's period cannot carry is refused, and the
    // running one stays.
    const DWORD seconds = HANDYTEXTTOSECONDS(text);
    if (seconds < 1 || seconds > DWORD(devwin::kLongestTimerInterval)) {
        MessageBox(hwnd, "The interval must be from 1 second to 9:06:07.", "Timer Interval", MB_OK);
        return;
    }
    SetDlgItemText(hwnd, kInterval, text);
    SetWindowLong(hwnd, kIntervalLong, LONG(seconds));
    // The bars are per interval, so values from the old one, the peaks above all, could not be
    // compared with new ones.
    clear(hwnd);
    // The new request uses the same id as the old, so the old one is deleted first.
    DELETEREQUEST(classOf(hwnd), GetWindowWord(hwnd, kRequestWord));
    startRequest(hwnd);
}

void rename(HWND hwnd) {
    // 20 characters and the terminating zero.
    char name[21];
    const CommClass cls = classOf(hwnd);
    if (!ringwin::promptName(hwnd, kName, "Station Name", "Name:", name) || !cls)
        return;
    ringwin::useRingCommunity(hwnd, cls);
    uint32_t subids[6];
    stationInstance(hwnd, subids);
    // The outcome arrives later as kSetDone or kSetFailed; only a failure shows a box.
    SET(cls, hwnd, "tRingMgmtStnName", uint16_t(HANDYSTRLEN(name)), reinterpret_cast<uintptr_t>(name), 6, subids,
        kSetDone, kSetFailed);
}

void onEnd(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    char text[64];
    std::snprintf(text, sizeof text, "error: wParam = %u, lParam %lu", unsigned(wParam),
                  static_cast<unsigned long>(uint32_t(lParam)));
    // Written to the trace at every failure, while the box below appears only at the start of an
    // outage.
    HANDYTRACE(text, "Timer stats:", __LINE__, kTraceModule);
    // The request goes on polling: one box for the outage, not one a poll.
    if (OutageBegins(hwnd))
        FAULTSHOWID(Instance(), kStrReceptionFailure, hwnd);
}

} // namespace

} // namespace loopmon

using namespace loopmon;

bool loopmon::RegisterTimerStatsClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kTimerStatsClass, 30, LOOPMON_TIMERSTATSWNDPROC);
}

extern "C" {

HWND LOOPMON_TIMERSTATSCREATE(WORD, HWND caller, int x, int y, MacAddress station, WORD kind, const DWORD* agent,
                              LPCSTR community) {
    char caption[40];
    std::snprintf(caption, sizeof caption, "TR %s Timer Statistics", kind == kStationKind ? "Station" : "Ring");
    // A kind that is neither the ring nor a station would open a window
    // that never polls.
    if (kind != kRingKind && kind != kStationKind) {
        FAULTSHOWTEXT("Can't Create TR Timer Statistics Window", caption);
        return 0;
    }
    // WM_CREATE runs inside this call and stores the interval, so the extra bytes written below
    // must not come before it.
    HWND hwnd = CreateWindow(kTimerStatsClass, caption, kPopupStyle | kind, x, y, 320, 274, OwnerOf(caller), 0,
                             Instance(), nullptr);
    // Stays false unless the whole chain below succeeds; a failure at any step falls through to
    // the one box and the cleanup.
    bool made = false;
    if (hwnd) {
        SetWindowWord(hwnd, kKindWord, kind);
        if (QVLNEWWNDREFERENCE(hwnd, caller) == QVL_OK) {
            SetWindowWord(hwnd, kRequestWord, kind == kRingKind ? kRingRequest : kStationRequest);
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(TimerStatsSample));
            // Stored before it is checked, so that WM_DESTROY finds the block and frees it if a
            // later step fails. The same goes for the sample.
            SetWindowWord(hwnd, kBlockWord, WORD(block));
            HGLOBAL sample = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Sample));
            SetWindowWord(hwnd, kSampleWord, WORD(sample));
            HWND banner = block && sample ? CreateBanner(hwnd, kBanner, 5, 1, agent, community) : 0;
            for (int i = 0; i < 3; ++i)
                SetWindowWord(hwnd, kMacWord + 2 * i, WORD(station.b[2 * i] | (station.b[2 * i + 1] << 8)));
            if (banner && createAllControls(hwnd, kind)) {
                if (kind == kStationKind) {
                    char mac[18];
                    SetDlgItemText(hwnd, kAddress, HANDYFORMATMAC(station.b, mac));
                }
                if (CommClass cls = NewCommClassFor(banner, community)) {
                    // Must be stored before startRequest, which reads the class back from the
                    // window.
                    SetWindowLong(hwnd, kClassLong, LONG(cls));
                    startRequest(hwnd);
                    ShowWindow(hwnd, SW_SHOW);
                    made = true;
                }
            }
        }
    }
    if (made)
        return hwnd;
    FAULTSHOWTEXT("Can't Create TR Timer Statistics Window", caption);
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    return 0;
}

LRESULT CALLBACK LOOPMON_TIMERSTATSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        SetWindowLong(hwnd, kIntervalLong, devwin::TimerIntervalFromIni());
        SetWindowWord(hwnd, kBlockWord, 0);
        SetWindowWord(hwnd, 4, 0);
        return 0;
    case WM_DESTROY: {
        // This call is given only the offset of kBlockWord, so the sample block is released
        // separately on the next line.
        ringwin::closeWindow(hwnd, kClassLong, kBlockWord, 1, 0, kTraceModule, __LINE__);
        devwin::FreeRowBlock(hwnd, kSampleWord);
        HANDYCLOSEHELP(hwnd, kHelpName);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_PAINT:
        devwin::PaintTimerFrames(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 1, kLastChild);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_COMMAND:
        switch (wParam) {
        case kClear:
            clear(hwnd);
            break;
        case kPopTime:
            newInterval(hwnd);
            break;
        case kCancel:
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case kRename:
            // The ring's window has neither a Rename button nor a station address, so the command
            // does nothing there.
            if (GetWindowWord(hwnd, kKindWord) == kStationKind)
                rename(hwnd);
            break;
        default:
            break;
        }
        return 0;
    case kRingComplete:
    case kStationComplete:
        onComplete(hwnd);
        return 0;
    case kRingValue:
    case kStationValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kRingEnd:
    case kStationEnd:
        onEnd(hwnd, wParam, lParam);
        return 0;
    case kSetDone:
        return 0;
    case kSetFailed:
        FAULTSHOWID(Instance(), kStrSetFailed, hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // extern "C"
