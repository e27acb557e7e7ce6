// The alarm limits window ("Alarm Limits"): the ring's seven error alarms
// and, for one station, its five, each an enable and a threshold with a
// fixed range, and the time base the thresholds count within. Two
// repeating requests read them; OK checks every enabled threshold and then
// sends the settings; Reset Defaults sends the module's default thresholds.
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

// The window procedure ties creation, polling and commands together through eight extra window
// bytes: the communication class at 0, the state bits at 4, the station block at 6. Creation fills
// them before the first request starts. Polled values then arrive as messages and pass through
// onValue, which leaves alone whatever the user has edited, while OK, Reset Defaults and the time
// prompt send sets through that same class. kAlarms joins the two directions, since one row gives
// an alarm's controls, its object names, its attribute numbers and its limits.
constexpr int kClassLong = 0;
// Word 4 is free in the Part's layout: the window's own state bits. Bits 0
// to 11 mark the enables the user has changed since the last OK (alarm
// order of kAlarms), so that the repeating reads do not undo them.
constexpr int kStateWord = 4;
// Holds the global handle of a six-byte block with the station's address. It stays zero in a
// ring-only window, which is how stationOf tells the two kinds apart.
constexpr int kStationWord = 6;
// The first bit above the twelve alarm bits, so a thirteenth alarm would collide with it.
constexpr WORD kSetFailureShown = 1 << 12; // this command's set failure was shown

constexpr char kCaption[] = "Alarm Limits";
constexpr char kTraceModule[] = "lmalarm";

// Ids 10 to 19 and 21 to 34 belong to the rows of kAlarms. Showing and closing the children work
// on the range 1 to kLastChild, so a control with a higher id needs kLastChild raised too.
enum : int {
    kHelp = 1,
    kOk = 2,
    kCancel = 3,
    kResetDefaults = 4,
    kBanner = 5,
    kWithin = 6,
    kTimebase = 7,
    kPopTime = 8,
    kStationHeading = 9,
    kRingHeading = 20,
    kLastChild = 34,
};

// Messages that come back to this window: the first three from the poll requests, the last from a
// failed set.
constexpr UINT kComplete = 3024, kValue = 3025, kEnd = 3026, kSetFailed = 3032;
constexpr uint16_t kRingRequest = 101, kStationRequest = 102;
constexpr WPARAM kTimebaseAttr = 2;
constexpr char kTimebaseObject[] = "tRingAlarmsRingTimebase";
constexpr uint32_t kTimebaseLow = 1, kTimebaseHigh = 86399; // what the prompt can hold

// One alarm: the ids of its check box and edit field, then the object name and attribute number
// for each of its two values. The names serve the sets, the numbers identify polled replies. Both
// low and high are themselves accepted.
struct Alarm {
    int box, edit;
    const char* name;
    const char* enable;
    WPARAM enableAttr;
    const char* threshold;
    WPARAM thresholdAttr;
    uint32_t low, high, byDefault;
};

// The order carries meaning: an index below kRingAlarms is a ring alarm, and the index is also the
// alarm's bit in the state word. Moving a row means checking both.
constexpr int kRingAlarms = 7, kAlarmCount = 12;
// The ring's alarms first, in the order OK sends them, then the station's.
const Alarm kAlarms[kAlarmCount] = {
    {21, 22, "Ring Purges", "tRingAlarmsRingRingPurgesEnable", 3, "tRingAlarmsRingRingPurgesThreshold", 10, 1, 36000,
     70},
    {23, 24, "AMP", "tRingAlarmsRingAMPErrsEnable", 4, "tRingAlarmsRingAMPErrsThreshold", 11, 1, 1800, 1},
    {25, 26, "Token Errors", "tRingAlarmsRingTokenErrsEnable", 5, "tRingAlarmsRingTokenErrsThreshold", 12, 5, 7200,
     10},
    {27, 28, "Claim Token", "tRingAlarmsRingClaimTknErrsEnable", 6, "tRingAlarmsRingClaimTknThreshold", 13, 1, 7200,
     5},
    {29, 30, "Lost Frame", "tRingAlarmsRingLostFramesEnable", 7, "tRingAlarmsRingLostFramesThreshold", 14, 5, 7200,
     10},
    {31, 32, "Beacon", "tRingAlarmsRingBeaconStateEnable", 8, "tRingAlarmsRingBeaconStateThreshold", 15, 1, 7200, 1},
    {33, 34, "Frame Count", "tRingAlarmsRingFrameCountEnable", 9, "tRingAlarmsRingFrameCountThreshold", 16, 2430,
     250000, 33890},
    {10, 11, "Line", "tRingAlarmsStnEnblLineErrsEnable", 17, "tRingAlarmsStnThrshLineErrsThreshold", 22, 1, 3600, 2},
    {12, 13, "Internal", "tRingAlarmsStnEnblInternalErrsEnable", 18, "tRingAlarmsStnThrshInternalErrsThreshold", 23, 1,
     3600, 1},
    {14, 15, "Burst", "tRingAlarmsStnEnblBurstErrsEnable", 19, "tRingAlarmsStnThrshBurstErrsThreshold", 24, 5, 18000,
     10},
    {16, 17, "A.C.", "tRingAlarmsStnEnblACErrsEnable", 20, "tRingAlarmsStnThrshACErrsThreshold", 25, 1, 1800, 2},
    {18, 19, "Rx Congestion", "tRingAlarmsStnEnblRcvrCongestEnable", 21, "tRingAlarmsStnThrshRcvrCongestThreshold", 26,
     1, 90000, 124},
};

// The numbers here must agree with enableAttr and thresholdAttr in kAlarms, because a reply is
// matched to its alarm by number alone. Number 2, the time base, has no row there and is handled
// separately.
const PollAttribute kRingAttributes[] = {
    {2, kTimebaseObject, nullptr, 1, 0},
    {3, "tRingAlarmsRingRingPurgesEnable", nullptr, 1, 0},
    {4, "tRingAlarmsRingAMPErrsEnable", nullptr, 1, 0},
    {5, "tRingAlarmsRingTokenErrsEnable", nullptr, 1, 0},
    {6, "tRingAlarmsRingClaimTknErrsEnable", nullptr, 1, 0},
    {7, "tRingAlarmsRingLostFramesEnable", nullptr, 1, 0},
    {8, "tRingAlarmsRingBeaconStateEnable", nullptr, 1, 0},
    {9, "tRingAlarmsRingFrameCountEnable", nullptr, 1, 0},
    {10, "tRingAlarmsRingRingPurgesThreshold", nullptr, 1, 0},
    {11, "tRingAlarmsRingAMPErrsThreshold", nullptr, 1, 0},
    {12, "tRingAlarmsRingTokenErrsThreshold", nullptr, 1, 0},
    {13, "tRingAlarmsRingClaimTknThreshold", nullptr, 1, 0},
    {14, "tRingAlarmsRingLostFramesThreshold", nullptr, 1, 0},
    {15, "tRingAlarmsRingBeaconStateThreshold", nullptr, 1, 0},
    {16, "tRingAlarmsRingFrameCountThreshold", nullptr, 1, 0},
};
// Kept apart from the ring's attributes because these are read with a different index, the six
// bytes of the station's address, and are not requested at all without a station.
const PollAttribute kStationAttributes[] = {
    {17, "tRingAlarmsStnEnblLineErrsEnable", nullptr, 1, 0},
    {18, "tRingAlarmsStnEnblInternalErrsEnable", nullptr, 1, 0},
    {19, "tRingAlarmsStnEnblBurstErrsEnable", nullptr, 1, 0},
    {20, "tRingAlarmsStnEnblACErrsEnable", nullptr, 1, 0},
    {21, "tRingAlarmsStnEnblRcvrCongestEnable", nullptr, 1, 0},
    {22, "tRingAlarmsStnThrshLineErrsThreshold", nullptr, 1, 0},
    {23, "tRingAlarmsStnThrshInternalErrsThreshold", nullptr, 1, 0},
    {24, "tRingAlarmsStnThrshBurstErrsThreshold", nullptr, 1, 0},
    {25, "tRingAlarmsStnThrshACErrsThreshold", nullptr, 1, 0},
    {26, "tRingAlarmsStnThrshRcvrCongestThreshold", nullptr, 1, 0},
};
const PollRequestDef kRingDef = {kRingRequest, "AlarmLimit", -1, kComplete, kValue, 0, kEnd, kRingAttributes,
                                 sizeof kRingAttributes / sizeof kRingAttributes[0]};
const PollRequestDef kStationDef = {kStationRequest, "StnAlarmLimit", -1,  kComplete, kValue, 0, kEnd,
                                    kStationAttributes, sizeof kStationAttributes / sizeof kStationAttributes[0]};

constexpr DWORD kCentred = 1;

const ChildControl kOtherControls[] = {
    {kStationHeading, "static", "Station Errors", 5, 50, 190, 23, SS_LEFT},
    {kRingHeading, "static", "Ring Errors", 215, 50, 175, 25, SS_LEFT},
    {kWithin, "helvtext", "Within:", 15, 255, 40, 16, 0},
    {kTimebase, "helvtext", "", 56, 255, 50, 16, WS_BORDER | kCentred},
    {kResetDefaults, "button", "Reset Defaults", 17, 275, 120, 20, BS_PUSHBUTTON},
    {kHelp, "button", "Help", 330, 265, 55, 25, BS_PUSHBUTTON | WS_DISABLED},
    {kOk, "button", "OK", 210, 265, 55, 25, BS_PUSHBUTTON},
    {kCancel, "button", "Cancel", 270, 265, 55, 25, BS_PUSHBUTTON},
};

bool isStation(int alarm) { return alarm >= kRingAlarms; }

// Children are made while the parent is still hidden. A false return leaves those already made to
// the caller's failure path.
bool createControls(HWND hwnd) {
    int stationRow = 0, ringRow = 0;
    // Station and ring rows count separately, so both columns start at y 75. The seventh ring row
    // is at 75 + 25 * 6 = 225 and ends at 248, just above the dividing line at 250.
    for (const Alarm& a : kAlarms) {
        const bool station = &a - kAlarms >= kRingAlarms;
        const int y = 75 + 25 * (station ? stationRow++ : ringRow++);
        const ChildControl row[] = {
            {a.box, "button", a.name, station ? 5 : 215, y, station ? 120 : 105, 23, BS_AUTOCHECKBOX},
            {a.edit, "edit", "", station ? 125 : 320, y, 70, 23, WS_BORDER | ES_AUTOHSCROLL},
        };
        if (!devwin::CreateChildControls(hwnd, Instance(), row))
            return false;
    }
    if (!devwin::CreateChildControls(hwnd, Instance(), kOtherControls))
        return false;
    HWND pop = WIDGCREATEPOPBUTTON(Instance(), hwnd, "poptime", kPopTime, 107, 253, 18, 18);
    if (!pop)
        return false;
    ShowWindow(pop, SW_HIDE); // shown with the others
    return true;
}

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClassLong)); }
bool hasState(HWND hwnd, WORD bits) { return ringwin::hasState(hwnd, kStateWord, bits); }
void setState(HWND hwnd, WORD bits, bool on) { ringwin::setState(hwnd, kStateWord, bits, on); }
// Alarm 0 gives bit 0 and alarm 11 gives bit 11. Passing kAlarmCount gives the bit just past them,
// which releaseEntries uses to build its mask.
WORD touchedBit(int alarm) { return WORD(1u << alarm); }

// The station's address, from the block in word 6; false for the ring only.
bool stationOf(HWND hwnd, uint32_t (&subids)[6]) {
    devwin::LockedRow<uint8_t> mac(hwnd, kStationWord);
    if (!mac.row)
        return false;
    // Each address byte becomes one index component, so a byte 0x10 is sent as 16.
    for (int i = 0; i < 6; ++i)
        subids[i] = mac.row[i];
    return true;
}

// The sets carry no community of their own, so each command puts the ring's community on the class
// before its first set.
void useRingCommunity(HWND hwnd) {
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    SETCOMMUNITYNAME(classOf(hwnd), community);
}

// Needs the class stored in the window and the device reference in place, so creation calls it
// last. The ring's values are read with the single index 0, the station's with its six address
// bytes.
void startRequests(HWND hwnd) {
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    SETCOMMUNITYNAME(classOf(hwnd), community);
    const uint32_t zero = 0;
    devwin::StartPollRequest(classOf(hwnd), hwnd, kRingDef, 1, &zero, 0, community);
    uint32_t station[6];
    if (stationOf(hwnd, station))
        devwin::StartPollRequest(classOf(hwnd), hwnd, kStationDef, 6, station, 0, community);
}

// Attribute 12, for example, finds Token Errors with enable false, as it is that row's threshold.
// When nothing matches, enable is left as the caller set it.
const Alarm* alarmOfAttribute(WPARAM attr, bool& enable) {
    for (const Alarm& a : kAlarms) {
        if (a.enableAttr == attr || a.thresholdAttr == attr) {
            enable = a.enableAttr == attr;
            return &a;
        }
    }
    return nullptr;
}

void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    const uint32_t n = devwin::NumberValue(value);
    // The time base has no guard for user changes: the next poll shows whatever the agent reports,
    // even just after a new one was sent.
    if (attr == kTimebaseAttr) {
        char text[16];
        HANDYSECONDSTOTEXT(n, text, sizeof text);
        SetDlgItemText(hwnd, kTimebase, text);
        return;
    }
    bool enable = false;
    const Alarm* a = alarmOfAttribute(attr, enable);
    if (!a) {
        char text[64];
        std::snprintf(text, sizeof text, "Alarm Status RecAttr: %d - %lu", int(attr),
                      static_cast<unsigned long>(uint32_t(value)));
        HANDYTRACE(text, "Router Status", __LINE__, kTraceModule);
        return;
    }
    // What the user has changed and not yet sent stays as the user left it.
    if (enable) {
        // The agent's 1 means off and 2 means on, so n - 1 is the check state. Other numbers leave
        // the box as it is.
        if (!hasState(hwnd, touchedBit(int(a - kAlarms))) && (n == 1 || n == 2))
            CheckDlgButton(hwnd, a->box, n - 1);
        return;
    }
    // The edit control's own modify flag plays the part that the state bits play for the boxes;
    // releaseEntries clears it.
    if (SendDlgItemMessage(hwnd, a->edit, EM_GETMODIFY, 0, 0))
        return;
    ringwin::setNumber(hwnd, a->edit, n);
}

// The threshold of an alarm within its range: true with the value, else
// the "Valid Range" box and the focus on the field.
bool checkRange(HWND hwnd, const Alarm& a, uint32_t& value) {
    char name[81] = "", text[80] = "";
    GetDlgItemText(hwnd, a.box, name, sizeof name);
    GetDlgItemText(hwnd, a.edit, text, sizeof text);
    // The value is compared unsigned, so a negative entry would wrap to far above each high. Since
    // no low is below 1, a zero is refused as well.
    value = uint32_t(HANDYTEXTTOLONG(text));
    if (value >= a.low && value <= a.high)
        return true;
    char message[48];
    std::snprintf(message, sizeof message, "Valid Range %lu-%lu", static_cast<unsigned long>(a.low),
                  static_cast<unsigned long>(a.high));
    // The check box's caption is the title, which tells the user which of the alarms was refused.
    MessageBox(hwnd, message, name, MB_OK);
    SetFocus(GetDlgItem(hwnd, a.edit));
    return false;
}

// The index must suit the object: six components for a station, one zero for the ring. mac is read
// just when station is true, so ring calls may pass null or an unfilled array.
void set(HWND hwnd, const char* object, uint32_t value, bool station, const uint32_t* mac) {
    const uint32_t zero = 0;
    SET(classOf(hwnd), hwnd, object, 0, value, station ? 6 : 1, station ? mac : &zero, 0, kSetFailed);
}

// The user's entries are sent (or replaced by the defaults): the reads may
// show the agent's values again.
void releaseEntries(HWND hwnd, bool boxes) {
    for (const Alarm& a : kAlarms)
        SendDlgItemMessage(hwnd, a.edit, EM_SETMODIFY, 0, 0);
    // Bit 12 minus one is 0x0FFF, which clears the twelve alarm bits and leaves kSetFailureShown
    // alone.
    if (boxes)
        setState(hwnd, WORD(touchedBit(kAlarmCount) - 1), false);
}

void onOk(HWND hwnd) {
    uint32_t mac[6];
    const bool station = stationOf(hwnd, mac);
    // Without a station the loops stop at the ring's seven alarms, so the unfilled mac is never
    // used.
    const int count = station ? kAlarmCount : kRingAlarms;
    // Every enabled threshold is checked before anything is sent, so that
    // a refused value leaves the module as it was.
    uint32_t values[kAlarmCount] = {};
    // Unchecked alarms are skipped: a threshold out of range does not hold up OK while its alarm
    // is off, and it is not sent either.
    for (int i = 0; i < count; ++i)
        if (IsDlgButtonChecked(hwnd, kAlarms[i].box) && !checkRange(hwnd, kAlarms[i], values[i]))
            return;
    useRingCommunity(hwnd);
    // Cleared before the sets go out, so that this command can show its own failure box once.
    setState(hwnd, kSetFailureShown, false);
    for (int i = 0; i < count; ++i) {
        const Alarm& a = kAlarms[i];
        const bool on = IsDlgButtonChecked(hwnd, a.box) != 0;
        set(hwnd, a.enable, on ? 2 : 1, isStation(i), mac);
        if (on)
            set(hwnd, a.threshold, values[i], isStation(i), mac);
    }
    // This also drops threshold edits of unchecked alarms, which were not sent; the next read may
    // replace them.
    releaseEntries(hwnd, true);
}

void onResetDefaults(HWND hwnd) {
    uint32_t mac[6];
    const bool station = stationOf(hwnd, mac);
    useRingCommunity(hwnd);
    setState(hwnd, kSetFailureShown, false);
    for (int i = 0; i < (station ? kAlarmCount : kRingAlarms); ++i) {
        const Alarm& a = kAlarms[i];
        set(hwnd, a.threshold, a.byDefault, isStation(i), mac);
        ringwin::setNumber(hwnd, a.edit, a.byDefault);
    }
    // Only thresholds were sent, so check boxes the user has clicked keep their marks and still
    // wait for OK.
    releaseEntries(hwnd, false);
}

void onTimebase(HWND hwnd) {
    char text[9] = "";
    // Nine characters hold a time as hh:mm:ss with its terminator. The prompt starts from the
    // shown time and returns the new one in the same buffer.
    GetDlgItemText(hwnd, kTimebase, text, sizeof text);
    if (!WIDGPROMPTTIME(Instance(), hwnd, text, "New Alarm Timebase:"))
        return;
    // A time base of no time would never let an alarm count.
    const uint32_t seconds = HANDYTEXTTOSECONDS(text);
    if (seconds < kTimebaseLow || seconds > kTimebaseHigh) {
        char message[48];
        std::snprintf(message, sizeof message, "Valid Range %lu-%lu", static_cast<unsigned long>(kTimebaseLow),
                      static_cast<unsigned long>(kTimebaseHigh));
        MessageBox(hwnd, message, "Alarm Timebase", MB_OK);
        return;
    }
    SetDlgItemText(hwnd, kTimebase, text);
    useRingCommunity(hwnd);
    setState(hwnd, kSetFailureShown, false);
    set(hwnd, kTimebaseObject, seconds, false, nullptr);
}

void onEnd(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    ringwin::traceReply("Detail Error", wParam, lParam, "WM_ALARM_ERROR", __LINE__, kTraceModule);
    // The reads go on repeating: one box for the outage, not one a poll.
    if (OutageBegins(hwnd))
        FAULTSHOWID(Instance(), kStrReceptionFailure, hwnd);
}

void onSetFailed(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    ringwin::traceReply("Detail Error", wParam, lParam, "WM_COMMSETERROR", __LINE__, kTraceModule);
    // One box for the sets of one command, not one for each of them.
    if (hasState(hwnd, kSetFailureShown))
        return;
    setState(hwnd, kSetFailureShown, true);
    FAULTSHOWID(Instance(), kStrSetFailed, hwnd);
}

void onPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // The lines set off the banner, part the station column from the ring column, and fence the
    // time base corner from the buttons.
    static const int kLines[][4] = {{0, 45, 400, 45}, {205, 45, 205, 250}, {0, 250, 400, 250}, {155, 250, 155, 320}};
    for (const auto& l : kLines) {
        MoveTo(dc, l[0], l[1]);
        LineTo(dc, l[2], l[3]);
    }
    EndPaint(hwnd, &ps);
}

} // namespace

} // namespace loopmon

using namespace loopmon;

bool loopmon::RegisterAlarmClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kAlarmClass, 8, LOOPMON_ALARMLIMITWNDPROC);
}

extern "C" {

// A null station makes a ring-only window. The steps depend on one another: the class is made from
// the banner, and the requests need both the class and the reference.
HWND LOOPMON_ALARMLIMITCREATE(HWND caller, WORD, const DWORD* agent, const uint8_t* station, LPCSTR community) {
    HWND hwnd = CreateWindow(kAlarmClass, kCaption, kPopupStyle, 50, 50, 400, 320, OwnerOf(caller), 0,
                             Instance(), nullptr);
    uint16_t refused = 0;
    bool made = hwnd && createControls(hwnd);
    if (made && station) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 6);
        void* bytes = block ? GlobalLock(block) : nullptr;
        if (bytes) {
            std::memcpy(bytes, station, 6);
            GlobalUnlock(block);
            // From here the block belongs to the window, which hands this word to closeWindow when
            // it is destroyed.
            SetWindowWord(hwnd, kStationWord, WORD(block));
        } else {
            if (block)
                GlobalFree(block);
            made = false;
        }
    } else if (made) {
        // Ids 10 to 19 are the five station rows, box and edit alike; they stay visible but cannot
        // be used.
        for (int id = 10; id <= 19; ++id)
            EnableWindow(GetDlgItem(hwnd, id), FALSE);
    }
    if (made && CreateBanner(hwnd, kBanner, 5, 5, agent, community)) {
        if (CommClass cls = NewCommClassFor(GetDlgItem(hwnd, kBanner), community)) {
            SetWindowLong(hwnd, kClassLong, LONG(cls));
            // Showing comes after all children exist, because WM_SHOWWINDOW is what makes them
            // visible.
            ShowWindow(hwnd, SW_SHOW);
            refused = QVLNEWWNDREFERENCE(hwnd, caller);
            if (refused == QVL_OK) {
                startRequests(hwnd);
                return hwnd;
            }
        }
    }
    // Reached from each failed step, possibly with no window at all. refused is nonzero just when
    // the device reference was turned down.
    return FailByTexts(hwnd, kCaption, refused ? refused : QVL_OK);
}

LRESULT CALLBACK LOOPMON_ALARMLIMITWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        return 0;
    case kComplete:
        // A poll came through: the next failure is a new outage.
        OutageEnds(hwnd);
        return 0;
    case WM_DESTROY:
        ringwin::closeWindow(hwnd, kClassLong, kStationWord, 1, kLastChild, kTraceModule, __LINE__);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT:
        onPaint(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 1, kLastChild);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_COMMAND:
        // The high word is the notification code, and a button click is 0. Edit notifications such
        // as a text change are dropped here.
        if (HIWORD(lParam) != 0)
            return 0;
        switch (wParam) {
        case kHelp:
            MessageBox(hwnd, "Help is not yet available", "Router Message", MB_OK);
            break;
        case kOk:
            onOk(hwnd);
            break;
        case kCancel:
            DestroyWindow(hwnd);
            break;
        case kResetDefaults:
            onResetDefaults(hwnd);
            break;
        case kPopTime:
            onTimebase(hwnd);
            break;
        default:
            // A click on an enable: the user's choice holds until OK.
            for (int i = 0; i < kAlarmCount; ++i)
                if (int(wParam) == kAlarms[i].box)
                    setState(hwnd, touchedBit(i), true);
            break;
        }
        return 0;
    case kValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kEnd:
        onEnd(hwnd, wParam, lParam);
        return 0;
    case kSetFailed:
        onSetFailed(hwnd, wParam, lParam);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // extern "C"
