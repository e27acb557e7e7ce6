// The chassis window ("olchasis", "Chassis"): the agent's up time, the
// chassis type and hardware revision, the chassis alarm (its enable box,
// and while it sounds a red notice with a "Quiet" button) and the device's
// clock, whose time and date the user sets through two prompts. Opened by
// the status window's "Chassis" button with the device's CommunityIndex.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>
#include <widglib.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "chassis.h"
#include "orln.h"
#include "windowkit.h"

namespace orln {

// The hundredths are peeled off unit by unit, each remainder feeding the next division: 8640000 to
// a day, 360000 to an hour, 6000 to a minute, 100 to a second. 9000123 ticks give 1 day with
// 360123 left, then 1 hour, 0 minutes and 1 second, so "1 days 01:00:01". Hundredths left at the
// end are dropped.
void FormatDeviceUptime(uint32_t ticks, char* out, size_t size) {
    const uint32_t days = ticks / 8640000;
    uint32_t rest = ticks % 8640000;
    const uint32_t hours = rest / 360000;
    rest %= 360000;
    const uint32_t minutes = rest / 6000;
    rest %= 6000;
    const uint32_t seconds = rest / 100;
    // Stays empty under one day, so the text is then hh:mm:ss alone. The largest 32-bit tick count
    // is 497 days, which fits easily.
    char dayText[24] = {};
    if (days)
        std::snprintf(dayText, sizeof dayText, "%u days ", unsigned(days));
    std::snprintf(out, size, "%s%02u:%02u:%02u", dayText, unsigned(hours), unsigned(minutes), unsigned(seconds));
}

// Types 2 to 9 index the table from 0, so 2 is "TORV8" and 9 is "T-8"; 1, 10 and the rest outside
// that range become "OTHER". The "-HLM" suffix depends on the flag alone and follows "OTHER" as
// well.
void FormatChassisType(uint32_t type, bool hlm, char* out, size_t size) {
    static const char* const kTypes[] = {"TORV8", "TORV5", "TORV3", "MINITORV", "PXQV",
                                         "T3HLMShunt", "T5HLMShunt", "T-8"};
    const char* text = type >= 2 && type <= 9 ? kTypes[type - 2] : "OTHER";
    std::snprintf(out, size, "%s%s", text, hlm ? "-HLM" : "");
}

namespace {

// Three fields of two digits joined by `separator`, each within its range.
bool twoDigitFields(const char* text, char separator, const int (&lo)[3], const int (&hi)[3], int (&v)[3]) {
    // The exact length comes first because the loop reads at offsets 0, 3 and 6 without looking
    // for the terminator.
    if (std::strlen(text) != 8)
        return false;
    for (int f = 0; f < 3; ++f) {
        const char* p = text + 3 * f;
        // The cast matters: isdigit is undefined for a negative char, which a typed accented
        // letter can be.
        if (!std::isdigit(static_cast<unsigned char>(p[0])) || !std::isdigit(static_cast<unsigned char>(p[1])))
            return false;
        // Only the first two fields are followed by a separator; after the third, p[2] is the
        // terminator.
        if (f < 2 && p[2] != separator)
            return false;
        v[f] = (p[0] - '0') * 10 + (p[1] - '0');
        if (v[f] < lo[f] || v[f] > hi[f])
            return false;
    }
    return true;
}

} // namespace

// A null pointer is refused before the text is looked at. "23:59:59" passes, "24:00:00" fails on
// the first field's limit, and "9:05:00" fails for having seven characters.
bool IsTimeOfDay(const char* text) {
    int v[3];
    return text && twoDigitFields(text, ':', {0, 0, 0}, {23, 59, 59}, v);
}

// Two stages: each field within its own range, then the day against its month. "02/30/24" passes
// the first (30 is at most 31) and fails the second (February allows 29); "02/29/23" passes both
// and fails the leap year test, as 23 % 4 is 3.
bool IsCalendarDate(const char* text) {
    int v[3];
    if (!text || !twoDigitFields(text, '/', {1, 1, 0}, {12, 31, 99}, v))
        return false;
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month was held to 1 to 12 above, so the index stays within the twelve entries.
    if (v[1] > kDays[v[0] - 1])
        return false;
    // The two-digit year: every fourth one is a leap year (2000 was one).
    return !(v[0] == 2 && v[1] == 29 && v[2] % 4 != 0);
}

namespace {

using devwin::ChildControl;
using devwin::PollAttribute;
using devwin::PollRequestDef;

constexpr const char kCaption[] = "Chassis";

// In the order the window creates them (2 to 19 but the notice and
// "Quiet", which the alarm makes).
const ChildControl kChildren[] = {
    {2, "static", "Device Uptime:", 10, 40, 100, 18, SS_RIGHT},
    {kChassisUptime, "static", "", 120, 40, 130, 21, 0},
    {4, "static", "Chassis Type:", 10, 60, 100, 18, SS_RIGHT},
    {kChassisType, "static", "", 120, 60, 130, 21, 0},
    {6, "static", "Hardware Rev:", 10, 80, 100, 18, SS_RIGHT},
    {kChassisHwRev, "static", "", 120, 80, 130, 21, 0},
    {kChassisAlarmBox, "button", "Enable Chassis Alarm", 40, 100, 200, 21, BS_CHECKBOX},
    {kChassisOk, "button", "Ok", 145, 150, 56, 21, 0},
    {kChassisCancel, "button", "Cancel", 203, 173, 56, 21, 0},
    {kChassisHelp, "button", "Help", 203, 150, 56, 21, 0},
    {14, "static", "Time:", 10, 150, 40, 18, SS_RIGHT},
    {kChassisTime, "helvtext", "", 55, 150, 75, 16, WS_BORDER | SS_CENTER},
};
// Kept apart from kChildren because OlChassisCreate makes the time's pop button between the two
// tables.
const ChildControl kDateChildren[] = {
    {15, "static", "Date:", 10, 173, 40, 18, SS_RIGHT},
    {kChassisDate, "helvtext", "", 55, 173, 75, 16, WS_BORDER | SS_CENTER},
};

const PollAttribute kPollAttributes[] = {
    {kAttrSysUpTime, "sysUpTime", nullptr, 0, 0},
    {kAttrDeviceTime, "deviceTime", nullptr, 0, 0},
    {kAttrDeviceDate, "deviceDate", nullptr, 0, 0},
};
// The -1, where kOnce has 0, makes this the repeating request. The closing 3 is the number of
// entries in kPollAttributes and must change with that table.
const PollRequestDef kPoll = {kReqChassisPoll, "ORLN_QVL_CHASSIS_POLL", -1, kMsgComplete, kMsgValue, 0, kMsgEnd,
                              kPollAttributes, 3};
// chassisHLM is listed ahead of chassisType, because onValue stores the first in the window's word
// and reads that word when it builds the type's text. A type that arrives before its flag is
// written with the word's earlier value.
const PollAttribute kOnceAttributes[] = {
    {kAttrHlm, "chassisHLM", nullptr, 0, 0},
    {kAttrHwRev, "chassisHWRev", nullptr, 0, 0},
    {kAttrAlarmEna, "chassisAlarmEna", nullptr, 0, 0},
    {kAttrAlarmState, "chassisAlarmState", nullptr, 0, 0},
    {kAttrChassisType, "chassisType", nullptr, 0, 0},
};
const PollRequestDef kOnce = {kReqChassisOnce, "ORLN_CHASSIS_NOPOLL", 0, kMsgComplete, kMsgValue, 0, kMsgEnd,
                              kOnceAttributes, 5};

// The number itself travels in the pointer-sized argument, where setClock passes the address of
// its digits.
void setNumber(HWND hwnd, const char* object, uint32_t value) {
    SendSet(hwnd, object, 1, uintptr_t(value), 0, nullptr);
}

// The alarm sounds: its notice and "Quiet", once; they go when it stops.
void showAlarm(HWND hwnd, bool sounding) {
    HWND notice = GetDlgItem(hwnd, kChassisAlarmNotice);
    // Each control is looked up and destroyed by itself, so this also works when only the notice
    // could be made, and does nothing when neither is there.
    if (!sounding) {
        if (notice)
            DestroyWindow(notice);
        if (HWND quiet = GetDlgItem(hwnd, kChassisQuiet))
            DestroyWindow(quiet);
        return;
    }
    // An existing notice means the alarm is already shown. Without this return, every further
    // reading of a sounding alarm would add a second pair of controls with the same ids.
    if (notice)
        return;
    // Either failing leaves the window as it is, without a box.
    notice = CreateWindow("helvtext", "A Chassis Alarm is Sounding.", WS_CHILD, 50, 125, 200, 21, hwnd,
                          HMENU(kChassisAlarmNotice), g_instance, nullptr);
    // "Quiet" is made only after the notice exists, so the button never appears without the text
    // it belongs to.
    if (!notice)
        return;
    WIDGSETTEXTCOLOR(notice, RGB(255, 0, 0));
    HWND quiet = CreateWindow("button", "Quiet", WS_CHILD, 145, 173, 56, 21, hwnd, HMENU(kChassisQuiet), g_instance,
                              nullptr);
    // Both controls are created without WS_VISIBLE and shown here, after the colour is set;
    // SW_SHOWNA shows them without activating them.
    ShowWindow(notice, SW_SHOWNA);
    if (quiet)
        ShowWindow(quiet, SW_SHOWNA);
}

// The attribute id given in the request tables picks the case. Most cases build their text in the
// one zeroed buffer and put it in the matching child; the HLM flag goes to a window word and the
// two alarm values to controls.
void onValue(HWND hwnd, WPARAM attribute, LPARAM value) {
    char text[64] = {};
    switch (attribute) {
    case kAttrSysUpTime:
        FormatDeviceUptime(devwin::NumberValue(value), text, sizeof text);
        SetChildText(hwnd, kChassisUptime, text);
        break;
    case kAttrDeviceTime:
    case kAttrDeviceDate: {
        // The device's "hhmmss" and "mmddyy" (at most eight characters).
        char raw[9] = {};
        devwin::CopyStringValue(value, raw, sizeof raw);
        if (attribute == kAttrDeviceTime)
            HANDYTIMETOTEXT(raw, text);
        else
            HANDYDATETOTEXT(raw, text);
        SetChildText(hwnd, attribute == kAttrDeviceTime ? kChassisTime : kChassisDate, text);
        break;
    }
    case kAttrHwRev:
        std::snprintf(text, sizeof text, "%u", unsigned(devwin::NumberValue(value)));
        SetChildText(hwnd, kChassisHwRev, text);
        break;
    case kAttrHlm:
        // Reduced to 0 or 1 and kept in the window, because the chassis type arrives as a separate
        // value and needs this flag for its suffix.
        SetWindowWord(hwnd, kChassisWordHlm, WORD(devwin::NumberValue(value) ? 1 : 0));
        break;
    case kAttrChassisType:
        FormatChassisType(devwin::NumberValue(value), GetWindowWord(hwnd, kChassisWordHlm) != 0, text, sizeof text);
        SetChildText(hwnd, kChassisType, text);
        break;
    case kAttrAlarmEna:
        // 2 stands for enabled, the same coding the Ok button sends: 2 for a checked box, 1 for an
        // unchecked one.
        CheckDlgButton(hwnd, kChassisAlarmBox, devwin::NumberValue(value) == 2 ? 1 : 0);
        break;
    case kAttrAlarmState:
        // 2 means sounding; "Quiet" sets the same object to 1.
        showAlarm(hwnd, devwin::NumberValue(value) == 2);
        break;
    default:
        break;
    }
}

void readAgain(HWND hwnd) { STARTREQUEST(ClassOf(hwnd), kReqChassisOnce, "ORLN_CHASIS_NOPOLL", 0); }

// The clock's prompt: the shown text offered, asked again until it has the
// form; the device's six digits set when confirmed.
void setClock(HWND hwnd, bool time) {
    // The prompt starts from what the field shows, so the user can correct the polled time or
    // date. The entry buffer holds the ten characters of the prompt's limit and a terminator.
    const int field = time ? kChassisTime : kChassisDate;
    char entry[11] = {};
    GetDlgItemText(hwnd, field, entry, sizeof entry);
    for (;;) {
        WIDGSETPROMPTLIMIT(hwnd, 10);
        // A result other than 1 leaves without setting anything. After a refused entry the loop
        // comes back here with the user's text still in the buffer, so it can be corrected instead
        // of typed again.
        if (WIDGPROMPTTEXT(hwnd, time ? "Time" : "Date", time ? "Current time:" : "Current Date:", entry,
                           sizeof entry) != 1)
            return;
        if (time ? IsTimeOfDay(entry) : IsCalendarDate(entry))
            break;
        MessageBox(hwnd,
                   time ? "Enter the time as hh:mm:ss, from 00:00:00 to 23:59:59."
                        : "Enter the date as mm/dd/yy, a day of the calendar.",
                   time ? "Time" : "Date", MB_OK | MB_ICONEXCLAMATION);
    }
    // Reached only with an entry of the checked eight-character form, so the conversions never see
    // a half-typed text. The length sent with the set is counted from the converted digits.
    char digits[9] = {};
    if (time)
        HANDYTEXTTOTIME(entry, digits);
    else
        HANDYTEXTTODATE(entry, digits);
    SendSet(hwnd, time ? "deviceTime" : "deviceDate", WORD(std::strlen(digits)), uintptr_t(digits), 0, nullptr);
}

void onCommand(HWND hwnd, int id) {
    switch (id) {
    case kChassisAlarmBox:
        // A BS_CHECKBOX button does not change its own mark, so it is flipped here. Nothing is
        // sent to the agent until Ok.
        CheckDlgButton(hwnd, id, IsDlgButtonChecked(hwnd, id) ? 0 : 1);
        break;
    case kChassisQuiet:
        // Read again once the agent took it: the notice goes with the alarm.
        setNumber(hwnd, "chassisAlarmState", 1);
        break;
    case kChassisOk:
        // Ok sends the box's state and leaves the window open; Cancel is the button that closes
        // it.
        setNumber(hwnd, "chassisAlarmEna", IsDlgButtonChecked(hwnd, kChassisAlarmBox) ? 2 : 1);
        readAgain(hwnd);
        break;
    case kChassisHelp:
        HANDYSHOWHELP(hwnd, 5153, kHelpFile);
        break;
    case kChassisCancel:
        DestroyWindow(hwnd);
        break;
    case kChassisTimePop:
    case kChassisDatePop:
        setClock(hwnd, id == kChassisTimePop);
        break;
    default:
        break;
    }
}

} // namespace

// Builds the window in a fixed order: the opened window, its index word, the title, the children,
// the comm class, then the two requests. A step that fails after the window exists hands it to
// FailWindowCreate, and the return value is then that function's.
HWND OlChassisCreate(HWND opener, HINSTANCE instance, int x, int y, WORD communityIndex, const DWORD FAR* ip) {
    // One reference for the window (a second call would change nothing).
    char community[kCommunitySize] = {}, device[kCommunitySize] = {};
    HWND hwnd = OpenModuleWindow(kChassisClass, kCaption, 0, x, y, kChassisWidth, kChassisHeight, opener, instance,
                                 communityIndex, community, device);
    if (!hwnd)
        return 0;
    SetWindowWord(hwnd, kChassisWordIndex, communityIndex);
    // The || chain stops at the first failure, so later steps can count on the earlier ones.
    // OpenWindowClass comes last and must precede ClassOf below, which fetches the class it
    // opened.
    if (!TITLECREATEDEVICE(g_instance, hwnd, 0, 0, 0, kChassisBanner, ip, 0, community, "sysName") ||
        !devwin::CreateChildControls(hwnd, g_instance, kChildren) ||
        !WIDGCREATEPOPBUTTON(g_instance, hwnd, "poptext", kChassisTimePop, 130, 150, 10, 16) ||
        !devwin::CreateChildControls(hwnd, g_instance, kDateChildren) ||
        !WIDGCREATEPOPBUTTON(g_instance, hwnd, "poptext", kChassisDatePop, 130, 173, 10, 16) ||
        !OpenWindowClass(hwnd, kChassisBanner, community))
        return FailWindowCreate(hwnd, kCaption, 0);
    const CommClass cls = ClassOf(hwnd);
    // The replies come back to the window procedure as kMsgValue, kMsgComplete and kMsgEnd, so the
    // children they write to have to exist by now.
    if (!devwin::StartPollRequest(cls, hwnd, kPoll, 0, nullptr, 0, nullptr) ||
        !devwin::StartPollRequest(cls, hwnd, kOnce, 0, nullptr, 0, nullptr))
        return FailWindowCreate(hwnd, kCaption, 0);
    return hwnd;
}

} // namespace orln

using namespace orln;

// The request messages and commands are finished here and return 0; showing and destroying do
// their own part and then go on to DefWindowProc.
LRESULT FAR PASCAL OLCHASSISWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kMsgComplete:
        ReplyCameThrough(hwnd, kStrReceptionFailure);
        return 0;
    case kMsgEnd:
        // The up time repeats: one box an outage.
        HANDYTRACE("Reception Failure.", "OLCHASSISWNDPROC");
        ReportOnce(hwnd, kStrReceptionFailure);
        return 0;
    case kMsgSetDone:
        readAgain(hwnd);
        return 0;
    case kMsgSetFailed:
        // One box a failed set: each is one action of the user.
        FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, int(wParam));
        return 0;
    case WM_SHOWWINDOW:
        // Ids 1 to 19 run from the banner to the date's pop button. A child added with a higher id
        // needs this bound raised.
        if (wParam)
            devwin::ShowChildren(hwnd, 1, 19);
        break;
    case WM_DESTROY:
        EndWindow(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
