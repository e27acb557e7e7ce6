// The top-N list window: the hostTopNControlTable rows that rank the hosts
// of one host table, their creation, change, restart and removal through
// the dialog "RMTOPNCR", and the report of a finished measurement. While a
// listed row is measuring the table is walked again every 10 seconds.
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <title.h>
#include <widglib.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

#include "ctlrow.h"
#include "history.h"
#include "hostpage.h"
#include "rmon.h"
#include "topn.h"

namespace rmon {

namespace {
constexpr uint64_t kMaxInteger = 2147483647; // what an INTEGER object holds
constexpr uint32_t kDefaultDuration = 60;

TopNEntryResult refuse(int focus, uint64_t low, uint64_t high) {
    TopNEntryResult r = {};
    r.focus = focus;
    std::snprintf(r.message, sizeof r.message, "Value must be between %llu and %llu.",
                  static_cast<unsigned long long>(low), static_cast<unsigned long long>(high));
    return r;
}
} // namespace

TopNField ReadTopNField(const char* text) {
    TopNField f = {0, true};
    const char* p = text ? text : "";
    while (*p == ' ')
        ++p;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Saturates: a number too long for 64 bits is still too big.
        f.value = f.value > (UINT64_MAX - 9) / 10 ? UINT64_MAX : f.value * 10 + uint64_t(*p - '0');
    }
    while (*p == ' ')
        ++p;
    if (*p) {
        f.value = 0;
        f.readable = false;
    }
    return f;
}

TopNEntryResult CheckTopNEntry(TopNField duration, TopNField size) {
    // An unreadable text reads 0, as an empty one does: the sample
    // interval then takes its default, the size is refused.
    const uint64_t seconds = duration.readable && duration.value ? duration.value : kDefaultDuration;
    if (seconds > kMaxInteger)
        return refuse(kTopNDuration, 1, kMaxInteger);
    const uint64_t hosts = size.readable ? size.value : 0;
    if (hosts < 1 || hosts > kMaxInteger)
        return refuse(kTopNSize, 1, kMaxInteger);
    TopNEntryResult r = {};
    r.accepted = true;
    r.size = static_cast<uint32_t>(hosts);
    r.remaining = static_cast<uint32_t>(seconds);
    return r;
}

void TopNListLine(uint32_t index, uint32_t duration, uint32_t granted, const char* rateBase, uint32_t remaining,
                  const char* owner, char* out, size_t size) {
    char span[48], left[48];
    FormatSeconds(duration, span, sizeof span);
    if (duration != 0 && remaining == 0)
        std::snprintf(left, sizeof left, "done");
    else
        FormatSeconds(remaining, left, sizeof left);
    std::snprintf(out, size, "%u\t%s\t%u\t%s\t%s\t%s", index, span, granted, rateBase, left, owner);
}

// ---- The window ----------------------------------------------------------

namespace {

constexpr int kMainClass = 0;   // long: the collector's community
constexpr int kUptimeClass = 4; // long: the command line's community, for sysUpTime
constexpr int kIfNumber = 8;    // word
constexpr int kHostIndex = 10;  // word: the host table whose rows are listed
constexpr int kPending = 12;    // word: the command whose row read is out
constexpr int kRowHandle = 14;  // word
constexpr int kRowPointer = 16; // long
constexpr int kCandidate = 20;  // word
constexpr int kSteps = 22;      // word: what the operation under way has seen (kStep...)
constexpr int kOutage = 24;     // word: a failed walk was reported
constexpr int kRecord = 26;     // long
constexpr int kIdle = 30;       // word
constexpr int kMeasuring = 32;  // word
constexpr int kTimerOn = 34;    // word
constexpr int kKeep = 36;       // word: the row selected before a walk, selected again after it

constexpr WORD kStepClaiming = 1, kStepRowIn = 2, kStepUptimeIn = 4, kStepPosted = 8, kStepByTimer = 16;

enum : int {
    kBanner = 0, kHelp = 1, kCancel = 2, kList = 3, kHead1 = 5, kHead2 = 6, kView = 7, kIfLabel = 8, kIfText = 9,
    kModify = 10, kCreate = 11, kRefresh = 12, kDelete = 13, kRestart = 14,
};
enum : int { kDlgOk = 1, kDlgCancel = 2, kDlgHelp = 200 };
constexpr uint16_t kModeView = 7, kModeModify = 10, kModeCreate = 11, kModeRestart = 14;

constexpr UINT kWalkComplete = 2057, kWalkEnd = 2064, kProbeComplete = 2093, kProbeEnd = 2094,
               kControlComplete = 2046, kControlValue = 2067, kStepDone = 2058, kReadDone = 2122,
               kCreateFree = 2123, kClaimed = 2124, kUptimeComplete = 2125, kUptimeEnd = 2126;
constexpr COLORREF kHeadColour = RGB(0, 0, 128);

#pragma pack(push, 1)
struct TopNControlRow {
    uint32_t index;
    uint32_t hostIndex;
    uint32_t rateBase;
    uint32_t remaining;
    uint32_t duration;
    uint32_t requested;
    uint32_t granted;
    uint32_t startTime;
    char owner[128];
    uint32_t status;
    uint16_t mode;
    char rateText[20];
    uint32_t start;
    uint32_t sysUpTime;
};
#pragma pack(pop)

const char kStatusObject[] = "hostTopNStatus";

const PollAttribute kRowAttributes[] = {
    {56, "hostTopNControlIndex", nullptr, 0, 0}, {58, "hostTopNHostIndex", nullptr, 0, 0},
    {59, "hostTopNRateBase", nullptr, 0, 0},     {60, "hostTopNTimeRemaining", nullptr, 0, 0},
    {61, "hostTopNDuration", nullptr, 0, 0},     {62, "hostTopNRequestedSize", nullptr, 0, 0},
    {63, "hostTopNGrantedSize", nullptr, 0, 0},  {64, "hostTopNStartTime", nullptr, 0, 0},
    {65, "hostTopNOwner", nullptr, 0, 0},        {66, "hostTopNStatus", nullptr, 0, 0},
};
// The row read leaves out the host index, as the walk has it.
const PollAttribute kReadAttributes[] = {
    {56, "hostTopNControlIndex", nullptr, 0, 0}, {59, "hostTopNRateBase", nullptr, 0, 0},
    {60, "hostTopNTimeRemaining", nullptr, 0, 0}, {61, "hostTopNDuration", nullptr, 0, 0},
    {62, "hostTopNRequestedSize", nullptr, 0, 0}, {63, "hostTopNGrantedSize", nullptr, 0, 0},
    {64, "hostTopNStartTime", nullptr, 0, 0},     {65, "hostTopNOwner", nullptr, 0, 0},
    {66, "hostTopNStatus", nullptr, 0, 0},
};
const PollAttribute kProbeAttributes[] = {{57, "hostTopNControlIndex", nullptr, 0, 0}};
const PollAttribute kUptimeAttributes[] = {{32, "sysUpTime", nullptr, 0, 0}};

const PollRequestDef kWalk = {1600, "RMON_TOPN_CTLLS", 0, kWalkComplete, kMsgValue, kMsgOther, kWalkEnd,
                              kRowAttributes, 10};
const PollRequestDef kProbe = {2800, "RMON_TOPNCR", 0, kProbeComplete, kMsgValue, kMsgOther, kProbeEnd,
                               kProbeAttributes, 1};
// One id for the read of any row: the instance chooses it, so no index
// can make it meet the probe's id.
const PollRequestDef kControl = {1800, "RMON_TOPN_CONTROL", 0, kControlComplete, kControlValue, kMsgOther, kMsgEnd,
                                 kReadAttributes, 9};
// Its answer is awaited, and its failure told, before any date is made
// from it.
const PollRequestDef kUptime = {2700, "RMON_TOPN_SYSUPTIME", 0, kUptimeComplete, kControlValue, kMsgOther, kUptimeEnd,
                                kUptimeAttributes, 1};

std::map<HWND, RowSetSequence> g_sequences;

DeviceRecord* recordOf(HWND hwnd) { return static_cast<DeviceRecord*>(GetWindowPtr(hwnd, kRecord)); }
CommClass mainClass(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kMainClass)); }
CommClass uptimeClass(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kUptimeClass)); }
TopNControlRow* rowOf(HWND hwnd) { return static_cast<TopNControlRow*>(GetWindowPtr(hwnd, kRowPointer)); }
WORD steps(HWND hwnd) { return GetWindowWord(hwnd, kSteps); }
void addSteps(HWND hwnd, WORD bits) { SetWindowWord(hwnd, kSteps, WORD(steps(hwnd) | bits)); }
LRESULT listCount(HWND hwnd) { return SendDlgItemMessage(hwnd, kList, LB_GETCOUNT, 0, 0); }

void clearRow(HWND hwnd) {
    if (TopNControlRow* row = rowOf(hwnd))
        std::memset(row, 0, sizeof *row);
}

void disableActions(HWND hwnd) {
    SetWindowWord(hwnd, kIdle, 0);
    for (int id : {kDelete, kView, kModify, kCreate, kRefresh, kRestart})
        EnableWindow(GetDlgItem(hwnd, id), FALSE);
}
// Idle again: Create always, the row commands when there is a row.
void enableActions(HWND hwnd) {
    SetWindowWord(hwnd, kIdle, 1);
    EnableWindow(GetDlgItem(hwnd, kCreate), TRUE);
    const BOOL rows = listCount(hwnd) > 0 ? TRUE : FALSE;
    for (int id : {kDelete, kView, kModify, kRefresh, kRestart})
        EnableWindow(GetDlgItem(hwnd, id), rows);
}

// The index at the start of the selected line; 0 without a selection.
uint32_t selectedIndex(HWND hwnd) {
    uint32_t index = 0;
    return SelectedLineIndex(hwnd, kList, index) && index <= 65535 ? index : 0;
}

void onWalkEnd(HWND hwnd, LONG status);

// The list walked again from its first row. Whoever calls it has made sure
// no walk or operation is under way.
void walk(HWND hwnd, bool byTimer = false) {
    SetWindowWord(hwnd, kSteps, byTimer ? kStepByTimer : 0);
    SetWindowWord(hwnd, kKeep, WORD(selectedIndex(hwnd)));
    SetWindowWord(hwnd, kMeasuring, 0);
    SendDlgItemMessage(hwnd, kList, LB_RESETCONTENT, 0, 0);
    disableActions(hwnd);
    SetWindowWord(hwnd, kCandidate, 1);
    clearRow(hwnd);
    const uint32_t zero = 0;
    if (!StartPollRequest(mainClass(hwnd), hwnd, kWalk, 1, &zero, 1, nullptr))
        onWalkEnd(hwnd, POLLKIT_UNKNOWN_NAME);
}

// Refresh and the timer walk only an idle window: a walk or an operation
// under way walks again itself when it ends.
void walkIfIdle(HWND hwnd, bool byTimer = false) {
    if (GetWindowWord(hwnd, kIdle) == 1)
        walk(hwnd, byTimer);
}

void storeValue(TopNControlRow& row, WPARAM attr, LPARAM value) {
    const uint32_t n = NumberValue(value);
    switch (attr) {
    case 56: row.index = n; break;
    case 58: row.hostIndex = n; break;
    case 59:
        row.rateBase = n;
        RateBaseText(uint16_t(n > 0xFFFF ? 0 : n), row.rateText, sizeof row.rateText);
        break;
    case 60: row.remaining = n; break;
    case 61: row.duration = n; break;
    case 62: row.requested = n; break;
    case 63: row.granted = n; break;
    case 64: row.startTime = n; break;
    case 65: CopyStringValue(value, row.owner, sizeof row.owner); break;
    case 66: row.status = n; break;
    case 32: row.sysUpTime = n; break;
    default: break;
    }
}

void onWalkComplete(HWND hwnd) {
    TopNControlRow* row = rowOf(hwnd);
    if (!row)
        return;
    if (row->index == GetWindowWord(hwnd, kCandidate) && row->index < 0xFFFF)
        SetWindowWord(hwnd, kCandidate, WORD(row->index + 1));
    if (row->hostIndex == GetWindowWord(hwnd, kHostIndex)) {
        char line[300];
        TopNListLine(row->index, row->duration, row->granted, row->rateText, row->remaining, row->owner, line,
                     sizeof line);
        const LRESULT at = SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        if (row->duration && row->remaining)
            SetWindowWord(hwnd, kMeasuring, 1);
        // The user's row stays selected across the walks of the timer.
        if (at != LB_ERR && row->index == GetWindowWord(hwnd, kKeep))
            SendDlgItemMessage(hwnd, kList, LB_SETCURSEL, WPARAM(at), 0);
        else if (SendDlgItemMessage(hwnd, kList, LB_GETCURSEL, 0, 0) == LB_ERR)
            SendDlgItemMessage(hwnd, kList, LB_SETCURSEL, 0, 0);
    }
    clearRow(hwnd);
    StartPollRequest(mainClass(hwnd), hwnd, kWalk, 0, nullptr, 1, nullptr);
}

void onWalkEnd(HWND hwnd, LONG status) {
    if (isNormalEnd(status)) {
        SetWindowWord(hwnd, kOutage, 0);
        const bool running = GetWindowWord(hwnd, kTimerOn) != 0;
        if (GetWindowWord(hwnd, kMeasuring) && !running) {
            if (HANDYSTARTTIMER(hwnd, 10) == 0)
                SetWindowWord(hwnd, kTimerOn, 1);
        } else if (!GetWindowWord(hwnd, kMeasuring) && running) {
            HANDYSTOPTIMER(hwnd);
            SetWindowWord(hwnd, kTimerOn, 0);
        }
    } else if (!(steps(hwnd) & kStepByTimer) || !GetWindowWord(hwnd, kOutage)) {
        // What the user asked for is always answered; the timer's walks
        // tell an outage once, not every 10 seconds.
        SetWindowWord(hwnd, kOutage, 1);
        FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd); // the lines so far stay
    }
    SetWindowWord(hwnd, kSteps, 0);
    enableActions(hwnd);
}

RowSetSequence& sequenceOf(HWND hwnd) { return g_sequences[hwnd]; }

// `unanswered`: the step failed for want of an answer. Its box has told
// the outage, so the walk that follows says nothing more, as a timer's
// walk would, while the agent stays silent.
void stepOutcome(HWND hwnd, RowSetSequence::Outcome outcome, bool unanswered = false) {
    if (outcome == RowSetSequence::Outcome::Pending)
        return;
    SetWindowWord(hwnd, kSteps, 0);
    const bool failed = outcome == RowSetSequence::Outcome::Failed;
    if (failed)
        FAULTSHOWID(g_instance, kStrSetFailed, hwnd); // once per step
    if (!IsWindow(hwnd)) // the box is modal: the window may have gone under it
        return;
    if (failed && unanswered)
        SetWindowWord(hwnd, kOutage, 1);
    walk(hwnd, failed && unanswered);
}

void runSequence(HWND hwnd) { stepOutcome(hwnd, sequenceOf(hwnd).start()); }

BOOL CALLBACK RMTOPNMODIFYPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// Runs the dialog on the row block; true on OK.
bool runDialog(HWND hwnd, uint16_t mode) {
    TopNControlRow* row = rowOf(hwnd);
    if (!row)
        return false;
    row->mode = mode;
    // A dialog that could not be made counts as cancelled: a claimed row
    // is withdrawn, not filled with defaults the user never saw.
    const int ended = DialogBoxParam(g_instance, "RMTOPNCR", hwnd, RMTOPNMODIFYPROC, LPARAM(hwnd));
    row = rowOf(hwnd);
    return ended == IDOK && row && row->mode == mode;
}

void queueRowSets(RowSetSequence& seq, const TopNControlRow& row) {
    seq.addNumber("hostTopNRequestedSize", row.requested);
    seq.addNumber("hostTopNTimeRemaining", row.remaining);
    seq.addNumber("hostTopNRateBase", row.rateBase);
    seq.addText("hostTopNOwner", row.owner);
    seq.addStatus(kStatusValid);
}

void onCreateFree(HWND hwnd) {
    TopNControlRow* row = rowOf(hwnd);
    if (!row)
        return;
    const uint32_t index = GetWindowWord(hwnd, kCandidate);
    std::memset(row, 0, sizeof *row);
    row->mode = kModeCreate;
    row->index = index;
    row->requested = 10;
    row->rateBase = 1;
    row->duration = kDefaultDuration;
    MakeOwnerText(row->owner, sizeof row->owner);
    // The index is claimed before the dialog, so that no other manager
    // takes it while the user types; the dialog opens once the agent agreed.
    SetWindowWord(hwnd, kSteps, kStepClaiming);
    RowSetSequence& seq = sequenceOf(hwnd);
    seq.begin(mainClass(hwnd), hwnd, kStatusObject, index, kStepDone, kMsgSetFailed, true);
    seq.addStatus(kStatusCreateRequest);
    runSequence(hwnd);
}

void onClaimed(HWND hwnd) {
    RowSetSequence& seq = sequenceOf(hwnd);
    const uint32_t index = seq.index();
    const bool ok = runDialog(hwnd, kModeCreate);
    // The window may have gone while the dialog was up: it withdrew the
    // claimed row as it went.
    if (!IsWindow(hwnd))
        return;
    const TopNControlRow* row = rowOf(hwnd);
    seq.begin(mainClass(hwnd), hwnd, kStatusObject, index, kStepDone, kMsgSetFailed, true);
    if (ok && row) {
        seq.addNumber("hostTopNHostIndex", GetWindowWord(hwnd, kHostIndex));
        queueRowSets(seq, *row);
    } else {
        seq.addStatus(kStatusInvalid);
    }
    runSequence(hwnd);
}

void onStepAnswer(HWND hwnd, UINT msg, LONG status) {
    RowSetSequence& seq = sequenceOf(hwnd);
    const auto outcome = msg == kStepDone ? seq.onDone() : seq.onFailed(status);
    if (outcome == RowSetSequence::Outcome::Done && (steps(hwnd) & kStepClaiming)) {
        SetWindowWord(hwnd, kSteps, 0);
        // The dialog runs from the queue, not inside the engine's delivery
        // of this answer.
        PostMessage(hwnd, kClaimed, 0, 0);
        return;
    }
    stepOutcome(hwnd, outcome, msg != kStepDone && status == POLLKIT_NO_RESPONSE);
}

// A row read (or its sysUpTime) that failed: told once, and the window is
// usable again with the lines it has.
void readFailed(HWND hwnd) {
    if (!GetWindowWord(hwnd, kPending))
        return; // the other answer of the same read already failed
    SetWindowWord(hwnd, kPending, 0);
    SetWindowWord(hwnd, kSteps, 0);
    SetWindowWord(hwnd, kOutage, 1);
    FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
    enableActions(hwnd);
}

// Both answers a command needs are in: go on from the queue.
void readProgress(HWND hwnd) {
    const WORD pending = GetWindowWord(hwnd, kPending);
    if (!pending)
        return;
    const WORD need = pending == kModeView ? WORD(kStepRowIn | kStepUptimeIn) : kStepRowIn;
    if ((steps(hwnd) & need) == need && !(steps(hwnd) & kStepPosted)) {
        addSteps(hwnd, kStepPosted);
        PostMessage(hwnd, kReadDone, 0, 0);
    }
}

void startRead(HWND hwnd, uint16_t command) {
    const uint32_t index = selectedIndex(hwnd);
    if (!index)
        return;
    disableActions(hwnd);
    SetWindowWord(hwnd, kPending, command);
    SetWindowWord(hwnd, kSteps, 0);
    clearRow(hwnd);
    if (!StartPollRequest(mainClass(hwnd), hwnd, kControl, 1, &index, 0, nullptr)) {
        readFailed(hwnd);
        return;
    }
    // Only the report needs the agent's clock, for the start's date.
    if (command == kModeView && !StartPollRequest(uptimeClass(hwnd), hwnd, kUptime, 0, nullptr, 0, nullptr))
        readFailed(hwnd);
}

void view(HWND hwnd, TopNControlRow& row) {
    if (row.duration && row.remaining) {
        char text[64];
        std::snprintf(text, sizeof text, "%u seconds still remain in measurement", row.remaining);
        MessageBox(hwnd, text, nullptr, MB_OK);
    } else if (row.duration || row.remaining) {
        char rate[24];
        RateBaseText(uint16_t(row.rateBase > 0xFFFF ? 0 : row.rateBase), rate, sizeof rate);
        HWND report = CreateTopNReportWindow(GetParent(hwnd), g_instance, rate, row.start, int32_t(row.index),
                                             row.duration, GetWindowWord(hwnd, kIfNumber), 10, 60, recordOf(hwnd));
        if (report)
            HANDYNEWCHILDWINDOW(hwnd, report);
        ShowNewWindow(hwnd, report);
    } else {
        MessageBox(hwnd, "Measurement Never Started!", nullptr, MB_OK);
    }
}

void onReadDone(HWND hwnd) {
    const uint16_t command = GetWindowWord(hwnd, kPending);
    SetWindowWord(hwnd, kPending, 0);
    SetWindowWord(hwnd, kSteps, 0);
    TopNControlRow* row = rowOf(hwnd);
    if (!command || !row)
        return;
    row->start = 0;
    // The agent's clock against the station's: how long ago it started.
    if (row->startTime)
        row->start = HANDYGETTIME() - (row->sysUpTime - row->startTime) / 100u;
    row->mode = command;
    RowSetSequence& seq = sequenceOf(hwnd);
    switch (command) {
    case kModeView:
        view(hwnd, *row);
        break;
    case kModeModify:
        // Nothing goes to the agent unless the user confirms: a cancelled
        // change leaves the row measuring as it was.
        if (!runDialog(hwnd, kModeModify)) {
            if (!IsWindow(hwnd))
                return;
            break;
        }
        row = rowOf(hwnd);
        seq.begin(mainClass(hwnd), hwnd, kStatusObject, row->index, kStepDone, kMsgSetFailed, false);
        seq.addStatus(kStatusUnderCreation);
        queueRowSets(seq, *row);
        runSequence(hwnd);
        return;
    case kModeRestart:
        if (row->duration == 0) {
            MessageBox(hwnd, "Interval Not Set, Using Default of 60 seconds", nullptr, MB_OK);
            if (!IsWindow(hwnd))
                return;
            row->duration = kDefaultDuration;
        }
        seq.begin(mainClass(hwnd), hwnd, kStatusObject, row->index, kStepDone, kMsgSetFailed, false);
        seq.addNumber("hostTopNTimeRemaining", row->duration);
        runSequence(hwnd);
        return;
    default:
        break;
    }
    if (IsWindow(hwnd)) // a box of View may have outlived the window
        walk(hwnd);
}

void onCommand(HWND hwnd, int id) {
    switch (id) {
    case kRefresh:
        walkIfIdle(hwnd);
        break;
    case kCreate: {
        if (GetWindowWord(hwnd, kIdle) != 1)
            break;
        disableActions(hwnd);
        const uint32_t candidate = GetWindowWord(hwnd, kCandidate);
        if (!StartPollRequest(mainClass(hwnd), hwnd, kProbe, 1, &candidate, 0, nullptr))
            walk(hwnd);
        break;
    }
    case kView:
        if (GetWindowWord(hwnd, kIdle) == 1)
            startRead(hwnd, kModeView);
        break;
    case kModify:
        if (GetWindowWord(hwnd, kIdle) == 1)
            startRead(hwnd, kModeModify);
        break;
    case kRestart:
        if (GetWindowWord(hwnd, kIdle) == 1)
            startRead(hwnd, kModeRestart);
        break;
    case kDelete: {
        const uint32_t index = selectedIndex(hwnd);
        if (GetWindowWord(hwnd, kIdle) != 1 || !index)
            break;
        disableActions(hwnd);
        RowSetSequence& seq = sequenceOf(hwnd);
        seq.begin(mainClass(hwnd), hwnd, kStatusObject, index, kStepDone, kMsgSetFailed, false);
        seq.addStatus(kStatusInvalid);
        runSequence(hwnd);
        break;
    }
    case kHelp:
        HANDYSHOWHELP(hwnd, 191, "rmon");
        break;
    case kCancel:
        DestroyWindow(hwnd);
        break;
    default:
        break;
    }
}

BOOL CALLBACK RMTOPNMODIFYPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    TopNControlRow* row = rowOf(GetParent(dlg));
    switch (msg) {
    case WM_INITDIALOG:
        if (!row)
            return TRUE;
        if (row->rateBase >= 1 && row->rateBase <= 7)
            CheckRadioButton(dlg, kTopNFirstRate, kTopNLastRate, int(119 + row->rateBase));
        SetDlgItemInt(dlg, kTopNSize, row->requested, FALSE);
        SetDlgItemInt(dlg, kTopNDuration, row->duration, FALSE);
        SetDlgItemInt(dlg, kTopNIndex, row->index, FALSE);
        SendDlgItemMessage(dlg, kTopNOwner, EM_LIMITTEXT, 126, 0);
        SetDlgItemText(dlg, kTopNOwner, row->owner);
        return TRUE;
    case WM_COMMAND: {
        const int id = int(wParam);
        if (id >= kTopNFirstRate && id <= kTopNLastRate) {
            CheckRadioButton(dlg, kTopNFirstRate, kTopNLastRate, id);
        } else if (id == kDlgOk) {
            char duration[32] = {}, size[32] = {};
            GetDlgItemText(dlg, kTopNDuration, duration, sizeof duration);
            GetDlgItemText(dlg, kTopNSize, size, sizeof size);
            const TopNEntryResult r = CheckTopNEntry(ReadTopNField(duration), ReadTopNField(size));
            if (!r.accepted) {
                MessageBox(dlg, r.message, nullptr, MB_OK);
                SetFocus(GetDlgItem(dlg, r.focus));
                return TRUE;
            }
            if (row) {
                row->requested = r.size;
                row->remaining = r.remaining;
                for (int b = kTopNFirstRate; b <= kTopNLastRate; ++b)
                    if (IsDlgButtonChecked(dlg, b))
                        row->rateBase = uint32_t(b - 119);
                GetDlgItemText(dlg, kTopNOwner, row->owner, 127);
            }
            EndDialog(dlg, IDOK);
        } else if (id == kDlgCancel) {
            if (row)
                row->mode = 0;
            EndDialog(dlg, IDCANCEL);
        } else if (id == kDlgHelp) {
            HANDYSHOWHELP(dlg, 202, "rmon");
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

const ChildControl kChildren[] = {
    {kHead1, nullptr, "            Interval      Top              Rate             Time            ", 10, 55, 360, 16,
     0},
    {kHead2, nullptr, "Index   hr:min:sec      N               Base            Remaining    Owner", 10, 70, 360, 16,
     0},
    {kIfLabel, nullptr, "Interface:", 35, 34, 70, 16, 0},
    {kIfText, nullptr, "", 105, 34, 275, 16, 0},
    {kList, "listbox", "", 10, 87, 360, 100,
     LBS_NOTIFY | LBS_USETABSTOPS | WS_BORDER | WS_VSCROLL | WS_CLIPSIBLINGS | WS_CLIPCHILDREN},
    {kCancel, "button", "Cancel", 314, 204, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kHelp, "button", "Help", 314, 183, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kView, "button", "View", 10, 183, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kRefresh, "button", "Refresh", 122, 183, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kRestart, "button", "Restart", 122, 204, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kModify, "button", "Modify", 10, 204, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kCreate, "button", "Create", 66, 183, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kDelete, "button", "Delete", 66, 204, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
};

bool createChildren(HWND hwnd, const DeviceRecord* record, int32_t ifNumber) {
    if (!TITLECREATEDEVICE(g_instance, hwnd, 0, 0, 0, kBanner, record->agent.ip, 0, record->community, "sysName"))
        return false;
    ChildLook look;
    look.labelBack = RGB(255, 255, 255);
    if (!CreateChildControls(hwnd, g_instance, kChildren, look))
        return false;
    for (int id : {kHead1, kHead2})
        WIDGSETTEXTCOLOR(GetDlgItem(hwnd, id), kHeadColour);
    static const int tabs[] = {22, 64, 96, 140, 184};
    SetUpListInItsFont(hwnd, kList, tabs, 5, 600);
    SetInterfaceDescription(hwnd, kIfText, record, ifNumber);
    return true;
}

} // namespace

HWND CreateTopNListWindow(HWND parent, HINSTANCE instance, int32_t hostIndex, int32_t ifNumber, int x, int y,
                          DeviceRecord* record) {
    if (!record || hostIndex < 1 || hostIndex > 65535)
        return 0;
    HWND hwnd = CreateWindow("RMONTopNListCreateTopNList", "RMON TopN List",
                             WS_POPUP | WS_BORDER | WS_SYSMENU | WS_DLGFRAME, x, y, 380, 250, parent, 0, instance,
                             nullptr);
    if (!hwnd)
        return 0;
    SetWindowPtr(hwnd, kRecord, record);
    SetWindowWord(hwnd, kIfNumber, WORD(ifNumber));
    SetWindowWord(hwnd, kHostIndex, WORD(hostIndex));
    SetWindowWord(hwnd, kCandidate, 1);
    if (!createChildren(hwnd, record, ifNumber) ||
        !OpenCommClass(hwnd, g_instance, GetDlgItem(hwnd, kBanner), record->community, kUptimeClass,
                       "Can't Create MIB2 Comm Class") ||
        !OpenCollectorClass(hwnd, GetDlgItem(hwnd, kBanner), record, kMainClass)) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (!KeepLockedBlock(hwnd, kRowHandle, kRowPointer, sizeof(TopNControlRow))) {
        FAULTSHOWID(instance, kStrLowMemory, hwnd);
        DestroyWindow(hwnd);
        return 0;
    }
    walk(hwnd);
    return hwnd;
}

LRESULT CALLBACK RMONTOPNLISTWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgValue:
    case kControlValue:
        if (TopNControlRow* row = rowOf(hwnd); row && lParam) {
            storeValue(*row, wParam, lParam);
            if (msg == kControlValue && wParam == 32)
                addSteps(hwnd, kStepUptimeIn);
        }
        return 0;
    case kWalkComplete:
        onWalkComplete(hwnd);
        return 0;
    case kWalkEnd:
        onWalkEnd(hwnd, LONG(lParam));
        return 0;
    case kProbeComplete:
        MessageBox(hwnd, "TopN Create Failed", nullptr, MB_OK);
        walk(hwnd);
        return 0;
    case kProbeEnd:
        if (ClassifyProbeEnd(LONG(lParam)) == ProbeEnd::Free) {
            PostMessage(hwnd, kCreateFree, 0, 0);
        } else {
            SetWindowWord(hwnd, kOutage, 1);
            FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
            enableActions(hwnd);
        }
        return 0;
    case kCreateFree:
        onCreateFree(hwnd);
        return 0;
    case kClaimed:
        onClaimed(hwnd);
        return 0;
    case kControlComplete:
        addSteps(hwnd, kStepRowIn);
        readProgress(hwnd);
        return 0;
    case kUptimeComplete:
        readProgress(hwnd);
        return 0;
    case kMsgEnd:
    case kUptimeEnd:
        if (!isNormalEnd(LONG(lParam)))
            readFailed(hwnd);
        return 0;
    case kReadDone:
        onReadDone(hwnd);
        return 0;
    case kStepDone:
    case kMsgSetFailed:
        onStepAnswer(hwnd, msg, LONG(lParam));
        return 0;
    case WM_TIMER:
        walkIfIdle(hwnd, true);
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, int(wParam));
        return 0;
    case WM_SHOWWINDOW:
        if (wParam) {
            ShowChildren(hwnd, 0, 15);
            // The timer starts once; being shown says nothing about whether
            // a walk or an operation is under way.
            if (!GetWindowWord(hwnd, kTimerOn) && HANDYSTARTTIMER(hwnd, 10) == 0)
                SetWindowWord(hwnd, kTimerOn, 1);
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        HANDYCLOSEHELP(hwnd, "rmon");
        if (GetWindowWord(hwnd, kTimerOn)) {
            HANDYSTOPTIMER(hwnd);
            SetWindowWord(hwnd, kTimerOn, 0);
        }
        // A row claimed for the dialog or its sets and not made valid goes
        // with the window, not left claimed on the agent.
        if (auto at = g_sequences.find(hwnd); at != g_sequences.end())
            at->second.abandon();
        CloseClass(hwnd, kUptimeClass);
        CloseClass(hwnd, kMainClass);
        g_sequences.erase(hwnd);
        FreeLockedBlock(hwnd, kRowHandle, kRowPointer);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
