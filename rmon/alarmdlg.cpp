// The alarm dialogs and their set steps: the creation dialog, with the MIB
// browser that picks the variable to watch, and the modification dialog.
// Thresholds are the agent's 32-bit signed numbers and every number is
// edited whole, so that an alarm shown and sent back is the alarm the
// agent had.
#include <handylib.h>
#include <browser.h>
#include <oidbook.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "alarms.h"
#include "rmon.h"

namespace rmon {

namespace {

enum : int {
    kInterval = 101, kRising = 102, kRisingEvent = 103, kFalling = 104, kFallingEvent = 105, kOwner = 106,
    kVariable = 107, kInstance = 108, kAbsolute = 120, kDelta = 121, kStartRising = 131, kStartFalling = 132,
    kStartBoth = 133, kIndexLabel = 141, kNameLabel = 142, kBrowser = 180, kChoices = 190, kPickRising = 195,
    kPickFalling = 196, kHelp = 200,
};
constexpr UINT kBrowserRoot = 1130, kBrowserPick = 1126;
constexpr size_t kEventChoices = 25;
const char kAlarmStatus[] = "alarmStatus";
const char kNoType[] = "!!Can't set alarm on this type!!";

// OIDBOOK's codes of the types an alarm can sample: INTEGER, Counter,
// Gauge and TimeTicks.
bool samplable(WPARAM syntax) { return syntax == 2 || syntax == 4 || syntax == 5 || syntax == 6; }

HWND listOf(HWND dlg) { return GetParent(dlg); }

// The browser fills the dialog's right side between the variable fields
// and the buttons, whatever the dialog font makes of its units, so that it
// never covers OK, Help or Cancel.
HWND newBrowser(HWND dlg) {
    RECT r = {190, 34, 350, 150};
    MapDialogRect(dlg, &r);
    return OIDBOOKNEWBROWSER(dlg, g_instance, kBrowser, r.left, r.top, r.right - r.left, r.bottom - r.top, "rmon");
}

void fillChoices(HWND dlg, HWND list) {
    SendDlgItemMessage(dlg, kChoices, LB_SETHORIZONTALEXTENT, 730, 0);
    SendDlgItemMessage(dlg, kChoices, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("0 = <NONE>"));
    const LRESULT events = SendDlgItemMessage(list, kAelEventList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < events && size_t(i) < kEventChoices; ++i) {
        char line[520] = {}, choice[560];
        if (SendDlgItemMessage(list, kAelEventList, LB_GETTEXTLEN, WPARAM(i), 0) >= LRESULT(sizeof line))
            continue;
        SendDlgItemMessage(list, kAelEventList, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
        std::snprintf(choice, sizeof choice, "%u = %s", LeadingNumber(line), AfterThirdTab(line));
        SendDlgItemMessage(dlg, kChoices, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice));
    }
    if (size_t(events) < kEventChoices) {
        SendDlgItemMessage(dlg, kChoices, LB_SETCURSEL, 0, 0);
        SetFieldNumber(dlg, kRisingEvent, 0);
        SetFieldNumber(dlg, kFallingEvent, 0);
    }
}

void pickEvent(HWND dlg, int field) {
    const LRESULT at = SendDlgItemMessage(dlg, kChoices, LB_GETCURSEL, 0, 0);
    char line[560] = {};
    if (at == LB_ERR || SendDlgItemMessage(dlg, kChoices, LB_GETTEXTLEN, WPARAM(at), 0) >= LRESULT(sizeof line))
        return;
    SendDlgItemMessage(dlg, kChoices, LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(line));
    SetFieldNumber(dlg, field, LeadingNumber(line));
}

// The browser's pick: its name into the variable field when an alarm can
// watch it.
void picked(HWND dlg, AlarmRow& row, WPARAM syntax, const int32_t* oid) {
    if (!oid || oid[0] <= 0 || uint32_t(oid[0]) >= kVariableArcs)
        return;
    OIDBOOKOIDTOTEXT(row.dotted, oid);
    char name[oidbook::kMaxName + 1] = {}, rest[oidbook::kMaxText + 1] = {};
    if (OIDBOOKTEXTTONAME(row.dotted, name, rest))
        std::snprintf(row.name, sizeof row.name, "%s", name);
    row.variableCount = uint32_t(oid[0]);
    std::memcpy(row.variable, oid + 1, row.variableCount * sizeof(uint32_t));
    if (samplable(syntax)) {
        SetDlgItemText(dlg, kVariable, row.name);
        row.mode = kModeAlarmCreate;
    } else {
        SetDlgItemText(dlg, kVariable, kNoType);
        row.mode = 0;
    }
}

// The numbers both alarm dialogs edit, checked before any is stored.
struct AlarmNumbers {
    int64_t interval, rising, falling, risingEvent, fallingEvent;
};
bool readNumbers(HWND dlg, AlarmNumbers& n) {
    return ReadField(dlg, kInterval, kIntervalRange, n.interval) && ReadField(dlg, kRising, kThresholdRange, n.rising) &&
           ReadField(dlg, kRisingEvent, kEventIndexRange, n.risingEvent) &&
           ReadField(dlg, kFalling, kThresholdRange, n.falling) &&
           ReadField(dlg, kFallingEvent, kEventIndexRange, n.fallingEvent);
}
void storeNumbers(AlarmRow& row, const AlarmNumbers& n) {
    row.interval = uint32_t(n.interval);
    row.risingThreshold = int32_t(n.rising);
    row.fallingThreshold = int32_t(n.falling);
    row.risingEvent = uint32_t(n.risingEvent);
    row.fallingEvent = uint32_t(n.fallingEvent);
}
void showNumbers(HWND dlg, const AlarmRow& row, bool events) {
    SetFieldNumber(dlg, kInterval, row.interval);
    SetFieldNumber(dlg, kRising, row.risingThreshold);
    SetFieldNumber(dlg, kFalling, row.fallingThreshold);
    if (events) {
        SetFieldNumber(dlg, kRisingEvent, row.risingEvent);
        SetFieldNumber(dlg, kFallingEvent, row.fallingEvent);
    }
}

// Cancel, Help and the radio groups, alike in both alarm dialogs.
bool alarmCommand(HWND dlg, AlarmRow& row, int id) {
    if (id == kAbsolute || id == kDelta)
        CheckRadioButton(dlg, kAbsolute, kDelta, id);
    else if (id >= kStartRising && id <= kStartBoth)
        CheckRadioButton(dlg, kStartRising, kStartBoth, id);
    else
        return DialogCancelOrHelp(dlg, row.mode, id, 169);
    return true;
}

void createOk(HWND dlg, AlarmRow& row) {
    AlarmNumbers n = {};
    int64_t instance = 0;
    if (!readNumbers(dlg, n) || !ReadField(dlg, kInstance, kInstanceRange, instance))
        return; // the box told what to correct; the dialog stays
    GetDlgItemText(dlg, kVariable, row.name, sizeof row.name);
    int32_t oid[oidbook::kOidLongs] = {};
    const int arcs = OIDBOOKNAMETOOID(oid, row.name);
    if (arcs <= 0 || uint32_t(arcs) >= kVariableArcs) {
        row.mode = 0;
        MessageBox(listOf(dlg), "Alarm Variable Lookup Failed!", nullptr, MB_OK);
        EndDialog(dlg, IDCANCEL);
        return;
    }
    // The name in the field decides, also after a pick the dialog could
    // not take: what the user confirms is what is sent.
    row.mode = kModeAlarmCreate;
    row.variableCount = uint32_t(arcs);
    for (int i = 0; i < arcs; ++i)
        row.variable[i] = uint32_t(oid[i + 1]);
    SetWindowWord(listOf(dlg), kAlarmInstance, WORD(instance));
    storeNumbers(row, n);
    ReadAlarmRadios(dlg, row);
    GetDlgItemText(dlg, kOwner, row.owner, sizeof row.owner);
    EndDialog(dlg, IDOK);
}

} // namespace

bool DialogCancelOrHelp(HWND dlg, uint32_t& mode, int id, int helpTopic) {
    if (id == IDCANCEL) {
        mode = 0;
        EndDialog(dlg, IDCANCEL);
    } else if (id == kHelp) {
        HANDYSHOWHELP(dlg, helpTopic, "rmon");
    } else {
        return false;
    }
    return true;
}

bool ParseField(const char* text, const FieldRange& range, int64_t& value, char* message, size_t size) {
    const char* p = text ? text : "";
    while (*p == ' ')
        ++p;
    const char* end = p + std::strlen(p);
    while (end > p && end[-1] == ' ')
        --end;
    if (p == end && range.emptyAllowed) {
        value = range.empty;
        return true;
    }
    bool ok = p != end;
    int64_t v = 0;
    if (ok) {
        std::string digits(p, end);
        char* stop = nullptr;
        errno = 0;
        const long long parsed = std::strtoll(digits.c_str(), &stop, 10);
        ok = errno == 0 && stop && *stop == 0 && parsed >= range.low && parsed <= range.high;
        v = parsed;
    }
    if (!ok) {
        std::snprintf(message, size, "Value must be between %" PRId64 " and %" PRId64 ".", range.low, range.high);
        return false;
    }
    value = v;
    return true;
}

bool ReadField(HWND dlg, int id, const FieldRange& range, int64_t& value) {
    char text[64] = {}, message[96];
    GetDlgItemText(dlg, id, text, sizeof text);
    if (ParseField(text, range, value, message, sizeof message))
        return true;
    MessageBox(dlg, message, nullptr, MB_OK);
    SetFocus(GetDlgItem(dlg, id));
    return false;
}

void SetFieldNumber(HWND dlg, int id, int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    SetDlgItemText(dlg, id, text);
}

void CheckAlarmRadios(HWND dlg, const AlarmRow& row) {
    if (row.sampleType == 1 || row.sampleType == 2)
        CheckRadioButton(dlg, kAbsolute, kDelta, kAbsolute + int(row.sampleType) - 1);
    if (row.startupAlarm >= 1 && row.startupAlarm <= 3)
        CheckRadioButton(dlg, kStartRising, kStartBoth, kStartRising + int(row.startupAlarm) - 1);
}

void ReadAlarmRadios(HWND dlg, AlarmRow& row) {
    row.sampleType = IsDlgButtonChecked(dlg, kAbsolute) ? 1 : 2;
    row.startupAlarm = IsDlgButtonChecked(dlg, kStartRising) ? 1 : IsDlgButtonChecked(dlg, kStartFalling) ? 2 : 3;
}

BOOL CALLBACK RMALARMCREATEPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    AlarmRow* row = AlarmRowOf(listOf(dlg));
    switch (msg) {
    case WM_INITDIALOG:
        if (!row)
            return FALSE;
        CheckAlarmRadios(dlg, *row);
        showNumbers(dlg, *row, false);
        SetFieldNumber(dlg, kInstance, GetWindowWord(listOf(dlg), kAlarmInstance));
        SendDlgItemMessage(dlg, kOwner, EM_LIMITTEXT, kRowText - 1, 0);
        SetDlgItemText(dlg, kOwner, row->owner);
        // Without a browser the variable is typed by hand.
        if (HWND browser = newBrowser(dlg)) {
            ShowWindow(browser, SW_SHOWNA);
            SendMessage(browser, kBrowserRoot, 0, reinterpret_cast<LPARAM>("rmon"));
        }
        fillChoices(dlg, listOf(dlg));
        return FALSE;
    case kBrowserPick:
        if (row)
            picked(dlg, *row, wParam, reinterpret_cast<const int32_t*>(lParam));
        return TRUE;
    case WM_ACTIVATE:
        g_activeDialog = wParam != WA_INACTIVE ? dlg : 0;
        return FALSE;
    case WM_DESTROY:
        // A dialog ended without being deactivated leaves no stale handle
        // to the main loop.
        if (g_activeDialog == dlg)
            g_activeDialog = 0;
        return FALSE;
    case WM_COMMAND:
        if (!row)
            return FALSE;
        switch (int(wParam)) {
        case IDOK:
            createOk(dlg, *row);
            return TRUE;
        case kPickRising:
            pickEvent(dlg, kRisingEvent);
            return TRUE;
        case kPickFalling:
            pickEvent(dlg, kFallingEvent);
            return TRUE;
        default:
            return alarmCommand(dlg, *row, int(wParam)) ? TRUE : FALSE;
        }
    default:
        return FALSE;
    }
}

BOOL CALLBACK RMALARMMODIFYPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    AlarmRow* row = AlarmRowOf(listOf(dlg));
    switch (msg) {
    case WM_INITDIALOG:
        if (!row)
            return TRUE;
        CheckAlarmRadios(dlg, *row);
        SetFieldNumber(dlg, kIndexLabel, row->index);
        SetDlgItemText(dlg, kNameLabel, row->name);
        showNumbers(dlg, *row, true);
        return TRUE;
    case WM_COMMAND:
        if (!row)
            return FALSE;
        switch (int(wParam)) {
        case IDOK: {
            AlarmNumbers n = {};
            if (!readNumbers(dlg, n))
                return TRUE;
            storeNumbers(*row, n);
            ReadAlarmRadios(dlg, *row);
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        default:
            return alarmCommand(dlg, *row, int(wParam)) ? TRUE : FALSE;
        }
    default:
        return FALSE;
    }
}

// ---- The steps ---------------------------------------------------------------------

namespace {
// The row's parameters in the agent's order, the owner last, then valid.
void queueRow(Half& half, const AlarmRow& row) {
    QueueNumber(half, "alarmInterval", row.interval);
    // A variable too long to keep was not read: the agent keeps its own.
    if (row.variableCount)
        QueueOid(half, "alarmVariable", row.variable, uint16_t(row.variableCount));
    QueueNumber(half, "alarmSampleType", row.sampleType);
    QueueNumber(half, "alarmRisingThreshold", uint32_t(row.risingThreshold));
    QueueNumber(half, "alarmFallingThreshold", uint32_t(row.fallingThreshold));
    QueueNumber(half, "alarmRisingEventIndex", row.risingEvent);
    QueueNumber(half, "alarmFallingEventIndex", row.fallingEvent);
    QueueNumber(half, "alarmStartupAlarm", row.startupAlarm);
    QueueText(half, "alarmOwner", row.owner);
    QueueNumber(half, kAlarmStatus, kStatusValid);
}
} // namespace

void CreateAlarmSequence(HWND list) {
    AlarmRow* row = AlarmRowOf(list);
    AlarmHalves* halves = HalvesOf(list);
    if (!row || !halves)
        return;
    SetWindowWord(list, kAlarmMode, kModeAlarmCreate);
    std::memset(row, 0, sizeof *row);
    row->mode = kModeAlarmCreate;
    row->index = GetWindowWord(list, kAlarmCandidate);
    row->interval = 60;
    row->sampleType = 1;
    row->startupAlarm = 3;
    MakeOwnerText(row->owner, sizeof row->owner);
    // The index is claimed before the dialog, so that no other manager
    // takes it while the user fills it in; the dialog opens once the agent
    // agreed.
    BeginStep(list, halves->alarm, AlarmStep::Claim, kAlarmStatus, row->index, true);
    QueueNumber(halves->alarm, kAlarmStatus, kStatusCreateRequest);
    RunStep(list, halves->alarm, true);
}

void AlarmClaimed(HWND list) {
    const int answer = DialogBox(g_instance, "RMALRMCR", list, RMALARMCREATEPROC);
    // The window may have gone while the dialog was up.
    AlarmRow* row = IsWindow(list) ? AlarmRowOf(list) : nullptr;
    AlarmHalves* halves = IsWindow(list) ? HalvesOf(list) : nullptr;
    if (!row || !halves)
        return;
    Half& half = halves->alarm;
    // A dialog that could not run leaves nothing half made on the agent.
    const bool ok = answer != -1 && row->mode == kModeAlarmCreate && row->variableCount < kVariableArcs;
    if (!ok) {
        BeginStep(list, half, AlarmStep::Withdraw, kAlarmStatus, row->index, true);
        QueueNumber(half, kAlarmStatus, kStatusInvalid);
        RunStep(list, half, true);
        return;
    }
    row->variable[row->variableCount++] = GetWindowWord(list, kAlarmInstance);
    BeginStep(list, half, AlarmStep::Fill, kAlarmStatus, row->index, true);
    queueRow(half, *row);
    RunStep(list, half, true);
}

bool EditAlarmSequence(HWND list) {
    AlarmRow* row = AlarmRowOf(list);
    if (!row)
        return false;
    row->mode = GetWindowWord(list, kAlarmMode);
    const int answer = DialogBox(g_instance, "RMALRMMD", list, RMALARMMODIFYPROC);
    row = IsWindow(list) ? AlarmRowOf(list) : nullptr;
    AlarmHalves* halves = IsWindow(list) ? HalvesOf(list) : nullptr;
    if (!row || !halves || answer == -1 || row->mode != kModeAlarmEdit)
        return false;
    // Nothing changes on the agent until the user confirmed the change.
    Half& half = halves->alarm;
    BeginStep(list, half, AlarmStep::Edit, kAlarmStatus, row->index, true);
    QueueNumber(half, kAlarmStatus, kStatusUnderCreation);
    queueRow(half, *row);
    RunStep(list, half, true);
    return true;
}

} // namespace rmon
