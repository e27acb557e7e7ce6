// The chassis window ("b3chasis", "Chassis"), opened by the status
// window's "Chassis" button: the chassis type, the device's uptime, the
// chassis alarm switch and, while the alarm sounds, a red warning with
// "Quiet".
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <widglib.h>

#include "brk3.h"
#include "chassis.h"
#include "pollwin.h"

namespace brk3 {

namespace {

using devwin::ChildControl;
using devwin::PollAttribute;
using devwin::PollRequestDef;

constexpr const char kCaption[] = "Chassis";
constexpr int kWidth = 265, kHeight = 190;
constexpr int kWordHlm = 4;  // the last "chassisHLM"
// kWarning and kQuiet are missing from kChildren because showAlarm makes and destroys them as the
// alarm state changes.
constexpr int kUptime = 3, kType = 5, kAlarmBox = 6, kWarning = 7, kQuiet = 8, kOk = 9, kHelp = 10, kCancel = 11;
constexpr uint16_t kReqPoll = 1, kReqOnce = 7;
// These numbers come back as wParam of kMsgPollValue, where onValue switches on them. Both
// requests share that message, so a number must not occur in both lists.
constexpr uint16_t kAttrType = 1, kAttrHlm = 2, kAttrAlarmEna = 3, kAttrAlarmState = 4, kAttrUptime = 5;

const ChildControl kChildren[] = {
    {2, "static", "Device Uptime:", 10, 40, 100, 18, SS_RIGHT},
    {kUptime, "static", "", 120, 40, 130, 21, 0},
    {4, "static", "Chassis Type:", 10, 60, 100, 18, SS_RIGHT},
    {kType, "static", "", 120, 60, 130, 21, 0},
    {kAlarmBox, "button", "Enable Chassis Alarm", 40, 80, 200, 21, BS_CHECKBOX},
    {kOk, "button", "Ok", 203, 120, 56, 21, 0},
    {kCancel, "button", "Cancel", 203, 143, 56, 21, 0},
    {kHelp, "button", "Help", 145, 143, 56, 21, 0},
};

// chassisHLM stands before chassisType because onValue stores it in a window word that the type's
// text then reads. If values come in list order, the text uses the bus value of the same poll
// rather than an earlier one.
const PollAttribute kPollAttributes[] = {
    {kAttrHlm, "chassisHLM", nullptr, 0, 0},
    {kAttrUptime, "sysUpTime", nullptr, 0, 0},
    {kAttrType, "chassisType", nullptr, 0, 0},
};
// The closing count must equal the number of entries in kPollAttributes; the same holds for kOnce
// and its list.
const PollRequestDef kPoll = {kReqPoll, "BRK3_CHASSIS_POLL", -1, kMsgPollComplete, kMsgPollValue, kMsgPollOther,
                              kMsgPollEnd, kPollAttributes, 3};
const PollAttribute kOnceAttributes[] = {
    {kAttrAlarmEna, "chassisAlarmEna", nullptr, 0, 0},
    {kAttrAlarmState, "chassisAlarmState", nullptr, 0, 0},
};
const PollRequestDef kOnce = {kReqOnce, "BRK3_CHASSIS_NOPOLL", 0, kMsgPollComplete, kMsgPollValue, kMsgPollOther,
                              kMsgPollEnd, kOnceAttributes, 2};

// The warning and "Quiet" while the alarm sounds: made once, and taken
// away when the alarm has stopped.
void showAlarm(HWND hwnd, bool sounding) {
    // The warning control itself records whether the alarm is already shown, so no separate flag
    // is kept.
    HWND warning = GetDlgItem(hwnd, kWarning);
    if (!sounding) {
        if (warning)
            DestroyWindow(warning);
        // "Quiet" is looked up on its own, since the warning can stand without it when its
        // creation failed.
        if (HWND quiet = GetDlgItem(hwnd, kQuiet))
            DestroyWindow(quiet);
        return;
    }
    // A repeated "sounding" value ends here, so no second pair of controls is laid over the first.
    if (warning)
        return;
    warning = CreateWindow("helvtext", "A Chassis Alarm is Sounding.", WS_CHILD, 50, 105, 200, 21, hwnd,
                           HMENU(kWarning), g_instance, nullptr);
    if (!warning)
        return;
    WIDGSETTEXTCOLOR(warning, RGB(255, 0, 0));
    HWND quiet =
        CreateWindow("button", "Quiet", WS_CHILD, 85, 130, 56, 21, hwnd, HMENU(kQuiet), g_instance, nullptr);
    // Both controls are created without WS_VISIBLE and shown only now, after the red is set.
    // SW_SHOWNA leaves the activation where the user has it.
    ShowWindow(warning, SW_SHOWNA);
    if (quiet)
        ShowWindow(quiet, SW_SHOWNA);
}

void onValue(HWND hwnd, WPARAM attribute, LPARAM value) {
    const uint32_t n = devwin::NumberValue(value);
    char text[64] = {};
    switch (attribute) {
    case kAttrType:
        // The text joins this value with the stored chassisHLM word: type 2 with a stored 2 gives
        // "TORV8-HLM".
        FormatB3ChassisType(n, GetWindowWord(hwnd, kWordHlm), text, sizeof text);
        SetDlgItemText(hwnd, kType, text);
        break;
    case kAttrHlm:
        // Only the word is stored here. A changed bus shows in the text when chassisType next
        // arrives.
        SetWindowWord(hwnd, kWordHlm, WORD(n));
        break;
    case kAttrAlarmEna:
        // The agent's switch values are 2 for on and 1 for off, the same pair that Ok sends; a
        // value other than 2 clears the box.
        CheckDlgButton(hwnd, kAlarmBox, n == 2 ? 1 : 0);
        break;
    case kAttrAlarmState:
        showAlarm(hwnd, n == 2);
        break;
    case kAttrUptime:
        FormatUptimeText(n, text);
        SetDlgItemText(hwnd, kUptime, text);
        break;
    default:
        break;
    }
}

// Starts the one-time request again. Its answers pass through onValue, so the box and the warning
// follow what the agent reports and not what was clicked.
void readSwitches(HWND hwnd) { devwin::StartPollRequest(PolledClassOf(hwnd), hwnd, kOnce, 0, nullptr, 0, nullptr); }

void onCommand(HWND hwnd, int id) {
    switch (id) {
    case kAlarmBox:
        // A BS_CHECKBOX button does not toggle itself, so the click is carried out here. Nothing
        // goes to the agent until Ok.
        CheckDlgButton(hwnd, id, IsDlgButtonChecked(hwnd, id) ? 0 : 1);
        break;
    case kQuiet:
        // The switches are read again once the agent has taken the set.
        SendPolledSet(hwnd, "chassisAlarmState", 1);
        break;
    case kOk:
        SendPolledSet(hwnd, "chassisAlarmEna", IsDlgButtonChecked(hwnd, kAlarmBox) ? 2 : 1);
        break;
    case kHelp:
        HANDYSHOWHELP(hwnd, 4211, kHelpFile);
        break;
    case kCancel:
        DestroyWindow(hwnd);
        break;
    default:
        break;
    }
}

} // namespace

} // namespace brk3

using namespace brk3;

extern "C" {

HWND FAR PASCAL B3CHASSISCREATE(HWND parent, HINSTANCE instance, int x, int y, LPCSTR community,
                                const DWORD FAR* address) {
    bool made = false;
    HWND hwnd =
        OpenPolledWindow(kChassisClass, kCaption, x, y, kWidth, kHeight, parent, instance, community, address, made);
    // Without a newly made window there is nothing to fill: adding the children and requests again
    // would double them. The caller gets the handle as it came.
    if (!made)
        return hwnd;
    if (!CreatePolledChildren(hwnd, kChildren))
        return 0;
    // The requests start after the children exist, because onValue writes straight into those
    // controls.
    StartPolledRequests(hwnd, {&kPoll, &kOnce});
    return hwnd;
}

LRESULT FAR PASCAL B3CHASSISWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result;
    switch (msg) {
    case kMsgPollValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kMsgSetDone:
        // Runs after a set from either Ok or "Quiet", and it is what takes the warning away once
        // chassisAlarmState no longer reads 2.
        readSwitches(hwnd);
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, int(LOWORD(wParam)));
        return 0;
    default:
        // The result variable is read only when PolledWindowMessage reports that it handled the
        // message; otherwise it may be unset.
        return PolledWindowMessage(hwnd, msg, wParam, lParam, 11, result) ? result
                                                                          : DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // extern "C"
