// The timer statistics window ("ORLNTimerStats", "ORLN Net A Timer
// Statistics", "ORLN Board Timer Statistics", "ORLN Port Timer
// Statistics"): for one repeater network, board or port, percent load,
// collisions and errors over a run that starts when the window opens (or
// is cleared), each as the value of the last interval, the average of the
// run and the peak with the device's time and date of it. The engine
// repeats the counter request at the interval, which comes from the
// platform ini's "BackgroundInterval" and can be changed.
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

#include "sumwin.h"

namespace orln {

namespace {

using devwin::ChildControl;
using devwin::PollAttribute;
using devwin::PollRequestDef;

// Window words (26 extra bytes); the level is the low word of the style.
constexpr int kWordFlags = 0, kWordRun = 2, kWordUnused = 4, kLongInterval = 6, kWordBoard = 10, kWordPort = 12,
              kWordRequest = 14, kLongClass = 16, kWordReply = 22, kWordIndex = 24;
// Bit in kWordFlags that marks a reception outage already reported. onEnd sets it through
// BeginOutage, and both completion messages take it back through EndOutage.
constexpr WORD kFlagOutage = 1;

#pragma pack(push, 1)
// The run: the Part's start and last values, then what the run has
// counted since its start (the counters wrap; the sums do not).
struct Run {
    // A startTick of 0 means that no run exists yet, which is how the zeroed block begins and what
    // clear() restores. onSample then takes the next reply as the baseline.
    uint32_t startTick, startBytes, startCollisions, startErrors, startPackets;
    uint32_t lastTick, lastBytes, lastCollisions, lastErrors, lastPackets;
    // Sums of the differences between samples, which the averages are worked out from. They are 64
    // bits wide so that a long run can pass the range of the device's 32-bit counters.
    uint64_t bytes, collisions, errors, packets;
};
// The latest answers, written one at a time by onValue and read together by onSample. Nothing
// empties the block between polls, so a value that does not arrive keeps its former content.
struct Reply {
    uint32_t packets, bytes, collisions, errors;
    char timeValue[9], dateValue[9];
    char timeText[9], dateText[9];
};
#pragma pack(pop)

// Counters and clock share the value and end messages but complete with different ones, so a clock
// reply does not count as a sample in onSample.
constexpr UINT kComplete = 3400, kValue = 3403, kEnd = 3402, kClockComplete = 3394;
// Has to differ from the counter requests 18 to 20: newInterval deletes the counter request by
// number and must leave the clock's running.
constexpr uint16_t kClockRequest = 13;

// The attribute numbers differ between the three levels and the clock, so onValue can tell them
// apart without asking for the level. The length of each table is repeated by hand in its
// StartPollRequest call and has to change with it.
const PollAttribute kNetworkAttributes[] = {
    {21, "rptrPktStatsBytes", nullptr, 0, 0}, {20, "rptrPktStatsPackets", nullptr, 0, 0},
    {22, "rptrPktStatsColls", nullptr, 0, 0}, {23, "rptrPktStatsErrors", nullptr, 0, 0}};
const PollAttribute kBoardAttributes[] = {
    {4, "rptrPortGrpMgmtName", nullptr, 0, 0},      {9, "rptrPortGrpPktStatsBytes", nullptr, 0, 0},
    {8, "rptrPortGrpPktStatsPkts", nullptr, 0, 0},  {10, "rptrPortGrpPktStatsColls", nullptr, 0, 0},
    {11, "rptrPortGrpPktStatsErrors", nullptr, 0, 0}};
const PollAttribute kPortAttributes[] = {
    {16, "rptrPortPktStatsBytes", nullptr, 0, 0}, {15, "rptrPortPktStatsPackets", nullptr, 0, 0},
    {17, "rptrPortPktStatsColls", nullptr, 0, 0}, {18, "rptrPortPktStatsErrors", nullptr, 0, 0}};
const PollAttribute kClockAttributes[] = {{1, "deviceTime", nullptr, 0, 0}, {2, "deviceDate", nullptr, 0, 0}};

// The peak time boxes are 28, 29 and 30, one for each row of bars. onSample reaches them as
// kIdPeakTime + row, so they must stay consecutive and in the order load, collisions, errors.
constexpr int kIdClear = 16, kIdStartDate = 17, kIdStartTime = 18, kIdPopTime = 20, kIdInterval = 21,
              kIdTitle = 22, kIdHelpButton = 23, kIdCancelButton = 24, kIdPeakTime = 28;
constexpr char kModule[] = "oltstat";

constexpr DWORD kCentred = SS_CENTER;
const ChildControl kChildren[] = {
    {10, "helvtext", "% Load", 2, 87, 70, 13, kCentred},
    {11, "helvtext", "% Collisions", 2, 129, 70, 13, kCentred},
    {12, "helvtext", "% Errors", 2, 171, 70, 13, kCentred},
    {28, "helvtext", " ", 250, 73, 67, 41, WS_BORDER},
    {29, "helvtext", " ", 250, 115, 67, 41, WS_BORDER},
    {30, "helvtext", " ", 250, 157, 67, 41, WS_BORDER},
    {13, "helvtext", "Elapsed", 16, 201, 42, 16, 0},
    {14, "helvtext", "Average", 16, 217, 42, 16, 0},
    {15, "helvtext", "Peak", 16, 231, 42, 16, 0},
    {kIdClear, "button", "Clear", 62, 202, 55, 20, BS_PUSHBUTTON},
    {kIdStartDate, "helvtext", "", 61, 223, 55, 13, kCentred},
    {kIdStartTime, "helvtext", "", 61, 236, 55, 13, kCentred},
    {19, "helvtext", "Interval:", 120, 207, 54, 13, 0},
    {kIdInterval, "helvtext", "", 120, 221, 54, 16, WS_BORDER | kCentred},
    {kIdHelpButton, "button", "Help", 194, 210, 55, 20, BS_PUSHBUTTON},
    {kIdCancelButton, "button", "Cancel", 194, 231, 55, 20, BS_PUSHBUTTON},
};

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kLongClass)); }
WORD levelOf(HWND hwnd) { return LOWORD(GetWindowLong(hwnd, GWL_STYLE)); }

bool windowCommunity(HWND hwnd, char* community) {
    community[0] = 0;
    return QVLGETCMTYNAME(hwnd, GetWindowWord(hwnd, kWordIndex), community) == QVL_OK;
}

// Starts the repeating request for the window's level. It reads the class, interval, index, board
// and port from the window words, so all of them must be stored before the call.
void startCounters(HWND hwnd) {
    const CommClass cls = classOf(hwnd);
    // The request's period is a signed 16-bit number of seconds, so the stored interval must not
    // exceed 32767: 40000 would arrive here as -25536.
    const int16_t period = int16_t(GetWindowLong(hwnd, kLongInterval));
    char community[kCommunitySize];
    windowCommunity(hwnd, community);
    // The port is kept counting from 0 while the agent's instance counts from 1, so port word 4
    // asks for port 5. A board request passes only the first of the two numbers, a network request
    // neither.
    const uint32_t instance[2] = {GetWindowWord(hwnd, kWordBoard), uint32_t(GetWindowWord(hwnd, kWordPort)) + 1};
    switch (levelOf(hwnd)) {
    case 0:
        // The request numbers 18, 19 and 20 are 18 + level, the same sum that window creation
        // stores in kWordRequest. newInterval depends on the two agreeing to delete the right
        // request.
        devwin::StartPollRequest(cls, hwnd, {18, "OLDTSTAT", period, kComplete, kValue, 0, kEnd, kNetworkAttributes, 4},
                                 0, nullptr, 0, community);
        break;
    case 1:
        devwin::StartPollRequest(cls, hwnd, {19, "OLBTSTAT", period, kComplete, kValue, 0, kEnd, kBoardAttributes, 5},
                                 1, instance, 0, community);
        break;
    default:
        devwin::StartPollRequest(cls, hwnd, {20, "OLPTSTAT", period, kComplete, kValue, 0, kEnd, kPortAttributes, 4},
                                 2, instance, 0, community);
        break;
    }
}

// Asks for the device's own time and date, which label the peaks. They are read with the device's
// community, not with that of the window's network.
void startClock(HWND hwnd) {
    char device[kCommunitySize] = {};
    QVLGETCMTYNAME(hwnd, kDeviceCommunity, device);
    devwin::StartPollRequest(classOf(hwnd), hwnd,
                             {kClockRequest, "OLTTIMDAT", -1, kClockComplete, kValue, 0, kEnd, kClockAttributes, 2}, 0,
                             nullptr, 0, device);
}

bool createChildren(HWND hwnd, HINSTANCE instance) {
    if (!devwin::CreateChildControls(hwnd, instance, kChildren) || !devwin::CreateTimerBars(hwnd, instance) ||
        !WIDGCREATEPOPBUTTON(instance, hwnd, "poptime", kIdPopTime, 174, 220, 18, 18))
        return false;
    char text[9];
    SetDlgItemText(hwnd, kIdInterval, HANDYSECONDSTOTEXT(DWORD(GetWindowLong(hwnd, kLongInterval)), text));
    devwin::ShowTimerStart(hwnd, kIdStartDate, kIdStartTime);
    return true;
}

void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    // An attribute without a value leaves the former answer in place.
    if (!value)
        return;
    devwin::LockedRow<Reply> reply(hwnd, kWordReply);
    if (!reply.row)
        return;
    Reply& r = *reply.row;
    const uint32_t n = devwin::NumberValue(value);
    // Each case joins the network, board and port number of the same counter. The board's name,
    // attribute 4, falls to the default and is not kept.
    switch (attr) {
    case 20: case 8: case 15: r.packets = n; break;
    case 21: case 9: case 16: r.bytes = n; break;
    case 22: case 10: case 17: r.collisions = n; break;
    case 23: case 11: case 18: r.errors = n; break;
    case 1: HANDYVALUETOTEXT(1, reinterpret_cast<const void*>(value), r.timeValue, sizeof r.timeValue); break;
    case 2: HANDYVALUETOTEXT(1, reinterpret_cast<const void*>(value), r.dateValue, sizeof r.dateValue); break;
    default: break;
    }
}

// A quotient of 0 for a counter that moved is shown as 1.
uint32_t shown(uint64_t quotient, uint64_t moved) {
    // Keeps a little activity visible: 1 collision in 1000 packets gives 100 / 1000 = 0 and is
    // shown as 1.
    if (quotient == 0 && moved != 0)
        return 1;
    return quotient > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(quotient);
}
// Percent of 1250 bytes a millisecond, which is 10 Mbit/s: bytes * 100 / (ms * 1250) shortens to
// bytes * 2 / (ms * 25). So 625000 bytes in 1000 ms give 1250000 / 25000 = 50.
uint32_t load(uint64_t bytes, uint32_t ms) { return ms ? shown(bytes * 2 / (uint64_t(ms) * 25), bytes) : 0; }
// Events per hundred packets, rounded down: 3 in 200 packets give 1. Without packets the quotient
// is taken as 0, so events alone still show as 1. The result can pass 100 when there are more
// events than packets.
uint32_t perPackets(uint64_t count, uint64_t packets) { return shown(packets ? count * 100 / packets : 0, count); }

// Turns the collected reply into bar values. The first sample of a run only sets the baseline, and
// each later one is measured against the last sample for the interval and against the sums for the
// average.
void onSample(HWND hwnd) {
    EndOutage(hwnd, kWordFlags, kFlagOutage);
    devwin::LockedRow<Reply> reply(hwnd, kWordReply);
    devwin::LockedRow<Run> run(hwnd, kWordRun);
    if (!reply.row || !run.row)
        return;
    Reply& r = *reply.row;
    Run& b = *run.row;
    const uint32_t now = GetTickCount();
    // A counter below its last value has wrapped; several at once mean the
    // device started counting again, and so does a new run.
    const int fell = (r.bytes < b.lastBytes) + (r.collisions < b.lastCollisions) + (r.errors < b.lastErrors) +
                     (r.packets < b.lastPackets);
    // The tick count wraps after about 49.7 days. The new tick is then below the last one, and a
    // new run begins instead of one with a wrong elapsed time.
    if (b.startTick != 0 && now > b.lastTick && fell < 2) {
        const uint32_t sinceLast = now - b.lastTick, sinceStart = now - b.startTick;
        // Samples less than a second apart are left out before anything is stored, so their counts
        // are not lost. If one comes after 400 ms and the next after 5000 ms, the latter covers
        // the whole 5000 ms.
        if (sinceStart < 1000 || sinceLast < 1000)
            return;
        HANDYTIMETOTEXT(r.timeValue, r.timeText);
        HANDYDATETOTEXT(r.dateValue, r.dateText);
        // Unsigned subtraction gives the right difference across a single wrap: from 4294967290 to
        // 10 is 16.
        const uint32_t dBytes = r.bytes - b.lastBytes, dCollisions = r.collisions - b.lastCollisions,
                       dErrors = r.errors - b.lastErrors, dPackets = r.packets - b.lastPackets;
        b.bytes += dBytes;
        b.collisions += dCollisions;
        b.errors += dErrors;
        b.packets += dPackets;
        const uint32_t interval[3] = {load(dBytes, sinceLast), perPackets(dCollisions, dPackets),
                                      perPackets(dErrors, dPackets)};
        const uint32_t average[3] = {load(b.bytes, sinceStart), perPackets(b.collisions, b.packets),
                                     perPackets(b.errors, b.packets)};
        for (int row = 0; row < 3; ++row) {
            // The bars of a row have consecutive ids for interval, average and peak: 1 to 3 for
            // load, 4 to 6 for collisions, 7 to 9 for errors.
            const WORD first = WORD(1 + 3 * row);
            WIDGBARSETVALUE(GetDlgItem(hwnd, first), interval[row]);
            WIDGBARSETVALUE(GetDlgItem(hwnd, first + 1), average[row]);
            HWND peak = GetDlgItem(hwnd, first + 2);
            // The peak is held only in its bar, not in Run. An equal value does not replace it, so
            // the time shown is that of the first sample to reach the peak.
            if (interval[row] > WIDGBARGETVALUE(peak)) {
                WIDGBARSETVALUE(peak, interval[row]);
                char text[40];
                std::snprintf(text, sizeof text, "Time of Peak\n%s\n%s", r.timeText, r.dateText);
                SetDlgItemText(hwnd, kIdPeakTime + row, text);
            }
        }
        devwin::ScaleTimerBars(hwnd);
        b.lastTick = now;
        b.lastBytes = r.bytes;
        b.lastCollisions = r.collisions;
        b.lastErrors = r.errors;
    } else {
        // Dropping the old sums together with the baseline keeps the averages from mixing two
        // runs. The bars are not touched here, so earlier peaks stay until clear().
        b = Run{};
        // A tick count of 0 is stored as 1, because 0 would mean that there is no run.
        b.startTick = b.lastTick = now ? now : 1;
        b.startBytes = b.lastBytes = r.bytes;
        b.startCollisions = b.lastCollisions = r.collisions;
        b.startErrors = b.lastErrors = r.errors;
        b.startPackets = r.packets;
    }
    b.lastPackets = r.packets;
}

// Zeroing the run makes the next sample a baseline, so new figures appear with the sample after
// that. The bars have to be cleared as well, since they hold the peaks.
void clear(HWND hwnd) {
    devwin::LockedRow<Run> run(hwnd, kWordRun);
    if (!run.row) {
        FAULTSHOWID(g_instance, kStrLowOnMemory, hwnd);
        return;
    }
    HANDYMEMSET(run.row, 0, sizeof *run.row);
    devwin::ClearTimerBars(hwnd, kIdPeakTime, kIdStartDate, kIdStartTime);
}

void newInterval(HWND hwnd) {
    long seconds = 0;
    if (!devwin::PromptTimerInterval(g_instance, hwnd, kIdInterval, seconds))
        return;
    // The order matters: startCounters reads the interval from the window, and the old request
    // must be gone before another with the same number starts. Clearing the run keeps the averages
    // from spanning two intervals.
    SetWindowLong(hwnd, kLongInterval, seconds);
    clear(hwnd);
    DELETEREQUEST(classOf(hwnd), GetWindowWord(hwnd, kWordRequest));
    startCounters(hwnd);
}

void onEnd(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    char text[64];
    std::snprintf(text, sizeof text, "wParam = %u, lParam %lu", unsigned(wParam),
                  static_cast<unsigned long>(uint32_t(lParam)));
    HANDYTRACE(text, "WM_BOARDERROR:", 895, kModule);
    // The run goes on: one box for the outage, not one a poll.
    if (BeginOutage(hwnd, kWordFlags, kFlagOutage))
        FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
}

} // namespace

// Builds the window in dependent steps: window words and community names first, then the blocks,
// the banner, the address taken from the banner, the communication class made from that address,
// and at last the requests that use the class.
HWND CreateTimerStatisticsWindow(HINSTANCE instance, HWND opener, int x, int y, WORD board, WORD port, WORD level,
                                 WORD communityIndex, const DWORD FAR* ip) {
    char caption[48], what[8];
    if (level == 0)
        std::snprintf(what, sizeof what, "Net %c", NetworkLetter(communityIndex));
    else
        std::snprintf(what, sizeof what, "%s", level == 1 ? "Board" : "Port");
    std::snprintf(caption, sizeof caption, "ORLN %s Timer Statistics", what);
    constexpr char kFailed[] = "Can't Create Window";
    // A level beyond the port's would poll nothing.
    if (level > 2)
        return FailCreation(0, kFailed, caption, 0);
    // The level travels in the low word of the style, which these WS_ flags leave free, and
    // levelOf reads it back from there.
    HWND hwnd = CreateWindow(kTimerStatsClass, caption, WS_POPUP | WS_CAPTION | WS_SYSMENU | level, x, y, 320, 274,
                             GetParent(opener), 0, instance, nullptr);
    if (!hwnd)
        return FailCreation(0, kFailed, caption, 0);
    SetWindowWord(hwnd, kWordRequest, WORD(18 + level));
    SetWindowWord(hwnd, kWordIndex, communityIndex);
    char community[kCommunitySize], device[kCommunitySize];
    const uint16_t chained = ChainReference(hwnd, opener, communityIndex, community, device);
    if (chained != QVL_OK)
        return FailCreation(hwnd, kFailed, caption, chained);
    // Each handle is stored before either is tested, so that WM_DESTROY finds whichever block was
    // allocated.
    HGLOBAL run = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Run));
    SetWindowWord(hwnd, kWordRun, WORD(run));
    HGLOBAL reply = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Reply));
    SetWindowWord(hwnd, kWordReply, WORD(reply));
    // A port of WORD(-1) is taken as the first port, 0. The banner and the requests both add 1 to
    // this value, so they name the same port.
    const WORD shownPort = port == WORD(-1) ? 0 : port;
    HWND banner = 0;
    if (run && reply) {
        if (level == 0)
            banner = TITLECREATEDEVICE(g_instance, hwnd, 0, 5, 1, kIdTitle, ip, 0, device, "sysName");
        else if (level == 1)
            banner = TITLECREATEBOARD(g_instance, hwnd, 0, 5, 1, kIdTitle, ip, 0, device, "sysName", community, board,
                                      "rptrPortGrpMgmtName");
        else
            banner = TITLECREATEPORT(g_instance, hwnd, 0, 5, 1, kIdTitle, ip, 0, device, "sysName", community, board,
                                     "rptrPortGrpMgmtName", community, WORD(shownPort + 1), "rptrPortMgmtName");
    }
    SetWindowWord(hwnd, kWordBoard, board);
    if (level == 2)
        SetWindowWord(hwnd, kWordPort, shownPort);
    // Also catches a failed allocation, since no banner is tried unless both blocks exist.
    if (!banner)
        return FailCreation(hwnd, kFailed, caption, 0);
    AgentAddress address = {};
    TITLEGETADDRESS(banner, &address);
    const CommClass cls = NEWCOMMCLSSTRUCT(g_instance, community, &address);
    if (!cls)
        return FailCreation(hwnd, kFailed, caption, 0);
    // Must come before the two requests below, which fetch the class from the window.
    SetWindowLong(hwnd, kLongClass, LONG(cls));
    SetWindowText(hwnd, caption);
    startCounters(hwnd);
    startClock(hwnd);
    if (!createChildren(hwnd, instance))
        return FailCreation(hwnd, kFailed, caption, 0);
    return hwnd;
}

bool RegisterTimerStatsClass(HINSTANCE i) {
    return RegisterLibraryClass(i, kTimerStatsClass, OLTIMERSTATSWNDPROC, 26);
}

} // namespace orln

using namespace orln;

LRESULT FAR PASCAL OLTIMERSTATSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        SetWindowWord(hwnd, kWordUnused, 0);
        SetWindowWord(hwnd, kWordRun, 0);
        SetWindowWord(hwnd, kWordFlags, 0);
        // This runs inside CreateWindow, so the interval is in place before startCounters and the
        // interval box read it.
        SetWindowLong(hwnd, kLongInterval, devwin::TimerIntervalFromIni());
        return 0;
    case WM_COMMAND:
        switch (wParam) {
        case kIdClear:
            clear(hwnd);
            break;
        case kIdPopTime:
            newInterval(hwnd);
            break;
        case kIdHelpButton:
            HANDYSHOWHELP(hwnd, 5117, kHelpFile);
            break;
        case kIdCancelButton:
            // WM_CLOSE is not handled here, so DefWindowProc destroys the window and the clean-up
            // under WM_DESTROY follows.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        default:
            break;
        }
        return 0;
    case WM_PAINT:
        devwin::PaintTimerFrames(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 1, 32);
        break;
    case WM_DESTROY: {
        // The words of the two global blocks allocated at creation. A further block needs its word
        // here and the count of 2 in the call raised.
        static const int kBlocks[] = {kWordRun, kWordReply};
        ReleaseWindow(hwnd, kLongClass, kBlocks, 2, 1016, kModule);
        break;
    }
    case kValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kComplete:
        onSample(hwnd);
        return 0;
    case kClockComplete:
        // A clock reply shows that the device answers again, so the next failure gets its own
        // message box.
        EndOutage(hwnd, kWordFlags, kFlagOutage);
        return 0;
    case kEnd:
        onEnd(hwnd, wParam, lParam);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
