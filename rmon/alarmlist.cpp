// The alarm and event list window: the agent's alarm table and event table
// side by side, each half with its own Create, Show/Edit, Delete and
// Refresh, and the log of the selected event. Rows are created and changed
// through the dialogs of alarmdlg.cpp and eventdlg.cpp; the sets of each
// step go out one after the other, each once the agent accepted the one
// before.
#include <faultlib.h>
#include <handylib.h>
#include <oidbook.h>
#include <pollreq.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "alarms.h"
#include "history.h"
#include "rmon.h"

namespace rmon {

namespace {

// The value messages differ between walk and read so that the window procedure can tell the store
// functions, through `single`, where a value came from.
constexpr UINT kAlarmWalkValue = 2068, kAlarmWalkComplete = 2070, kAlarmWalkEnd = 2103;
constexpr UINT kEventWalkValue = 2069, kEventWalkComplete = 2071, kEventWalkEnd = 2104;
constexpr UINT kEventReadValue = 2078, kEventReadComplete = 2079, kAlarmReadValue = 2084, kAlarmReadComplete = 2085;
// A probe's complete message means that the index asked for exists on the agent; its end message
// carries the status from which `probeEnded` learns whether the index is free.
constexpr UINT kEventProbeComplete = 2086, kEventProbeEnd = 2087, kAlarmProbeComplete = 2088,
               kAlarmProbeEnd = 2089;
// The uptime and the event read end on messages of their own, so that a
// failure is told to the half that waits for it.
constexpr UINT kUptimeComplete = 2124, kUptimeEnd = 2125, kEventReadEnd = 2126;
// The uptime request delivers its value on `kEventWalkValue`, the message of the event walk. This
// id, the one in `kUptimeAttributes`, is what keeps the uptime from being taken for a column of an
// event row.
constexpr WPARAM kUptimeAttr = 32;

// The ids 71 to 82 are the case labels of `storeAlarmValue`, and the walk and the read both pass
// 12 as the length of this table. A column added here needs its case there and a new count in both
// requests.
const PollAttribute kAlarmAttributes[] = {
    {71, "alarmIndex", nullptr, 0, 0},           {72, "alarmInterval", nullptr, 0, 0},
    {73, "alarmVariable", nullptr, 0, 0},        {74, "alarmSampleType", nullptr, 0, 0},
    {75, "alarmValue", nullptr, 0, 0},           {76, "alarmStartupAlarm", nullptr, 0, 0},
    {77, "alarmRisingThreshold", nullptr, 0, 0}, {78, "alarmFallingThreshold", nullptr, 0, 0},
    {79, "alarmRisingEventIndex", nullptr, 0, 0}, {80, "alarmFallingEventIndex", nullptr, 0, 0},
    {81, "alarmOwner", nullptr, 0, 0},           {82, "alarmStatus", nullptr, 0, 0},
};
// The probe has an id of its own, 83 and not 71, so that its answer falls through
// `storeAlarmValue` and leaves the row block as it was.
const PollAttribute kAlarmProbeAttributes[] = {{83, "alarmIndex", nullptr, 0, 0}};
// The ids 84 to 90 are the case labels of `storeEventValue`; the length 7 is repeated in the event
// walk and the event read.
const PollAttribute kEventAttributes[] = {
    {84, "eventIndex", nullptr, 0, 0},   {85, "eventDescription", nullptr, 0, 0},
    {86, "eventType", nullptr, 0, 0},    {87, "eventCommunity", nullptr, 0, 0},
    {88, "eventLastTimeSent", nullptr, 0, 0}, {89, "eventOwner", nullptr, 0, 0},
    {90, "eventStatus", nullptr, 0, 0},
};
const PollAttribute kEventProbeAttributes[] = {{91, "eventIndex", nullptr, 0, 0}};
const PollAttribute kUptimeAttributes[] = {{32, "sysUpTime", nullptr, 0, 0}};

// One value message comes per column, then the complete message for the row, on which
// `addAlarmRow` asks for the next one; the end message closes the walk and gives the buttons back.
const PollRequestDef kAlarmWalk = {1900, "RMON_ALARMLS", 0, kAlarmWalkComplete, kAlarmWalkValue, kMsgOther,
                                   kAlarmWalkEnd, kAlarmAttributes, 12};
const PollRequestDef kEventWalk = {2000, "RMON_EVENTLS", 0, kEventWalkComplete, kEventWalkValue, kMsgOther,
                                   kEventWalkEnd, kEventAttributes, 7};
// The read of an alarm ends on the general `kMsgEnd`, which the window procedure therefore hands
// to the alarm half; the read of an event has `kEventReadEnd` to itself.
const PollRequestDef kAlarmRead = {2400, "RMON_ALARM", 0, kAlarmReadComplete, kAlarmReadValue, kMsgOther, kMsgEnd,
                                   kAlarmAttributes, 12};
const PollRequestDef kAlarmProbe = {2600, "RMON_ALARMCR", 0, kAlarmProbeComplete, kAlarmReadValue, kMsgOther,
                                    kAlarmProbeEnd, kAlarmProbeAttributes, 1};
// One id for the read and one for the probe of any event: the instance
// chooses the row, so no event index can make them meet another request.
const PollRequestDef kEventRead = {2300, "RMON_EVENT", 0, kEventReadComplete, kEventReadValue, kMsgOther,
                                   kEventReadEnd, kEventAttributes, 7};
const PollRequestDef kEventProbe = {2500, "RMON_EVENTCR", 0, kEventProbeComplete, kEventReadValue, kMsgOther,
                                    kEventProbeEnd, kEventProbeAttributes, 1};
const PollRequestDef kUptime = {2700, "RMON_SYSUPTIME", 0, kUptimeComplete, kEventWalkValue, kMsgOther, kUptimeEnd,
                                kUptimeAttributes, 1};

const char kAlarmStatus[] = "alarmStatus";
const char kEventStatus[] = "eventStatus";

// Walks, reads, probes and sets of both halves go through the class at `kAlarmClass`, events
// included; `startUptime` alone passes the other slot.
CommClass classOf(HWND hwnd, int at = kAlarmClass) { return static_cast<CommClass>(GetWindowLong(hwnd, at)); }
DeviceRecord* recordOf(HWND hwnd) { return static_cast<DeviceRecord*>(GetWindowPtr(hwnd, kListRecord)); }
LRESULT lineCount(HWND hwnd, int list) { return SendDlgItemMessage(hwnd, list, LB_GETCOUNT, 0, 0); }

// Create needs just `enable`, the other buttons need a listed row as well. `refreshAlways` is for
// a walk or request that failed: with an empty list, (true, false) leaves Create as the one
// enabled button of the half, while (true, true) enables Refresh too, so that the user can try
// again.
void setButtons(HWND hwnd, bool alarm, bool enable, bool refreshAlways) {
    const bool lines = enable && lineCount(hwnd, alarm ? kAelAlarmList : kAelEventList) > 0;
    auto set = [hwnd](int id, bool on) { EnableWindow(GetDlgItem(hwnd, id), on ? TRUE : FALSE); };
    if (alarm) {
        set(kAelAlarmCreate, enable);
        set(kAelAlarmEdit, lines);
        set(kAelAlarmDelete, lines);
        set(kAelAlarmRefresh, lines || (enable && refreshAlways));
    } else {
        set(kAelEventCreate, enable);
        set(kAelEventEdit, lines);
        set(kAelEventDelete, lines);
        set(kAelEventRefresh, lines || (enable && refreshAlways));
        set(kAelViewLog, lines);
    }
}

// Once per outage of the window: both halves ask the same agent, so when
// it stops answering the half that meets it second says nothing more. The
// box comes again only after an answer.
void receptionFailure(HWND hwnd, Half& half) {
    const AlarmHalves* halves = HalvesOf(hwnd);
    // A flag in either half counts as told, so the second half to fail stays silent. Without the
    // halves block, the half passed in decides alone.
    const bool told = halves ? halves->alarm.outage || halves->event.outage : half.outage;
    // Set before the box goes up: messages still reach the window while the box is open, and a
    // failure of the other half arriving then must find the outage already told.
    half.outage = true;
    if (!told)
        FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
}

// ---- Rows as the agent sends them ----------------------------------------------

void storeVariable(AlarmRow& row, LPARAM value) {
    const auto* v = reinterpret_cast<const AttributeValueOid*>(value);
    row.variableCount = 0;
    // Both texts are emptied first, so that an identifier refused below leaves no name of an
    // earlier one behind.
    row.name[0] = row.dotted[0] = 0;
    // An identifier longer than the row keeps is not kept at all: a cut
    // one would name another object.
    if (v->count == 0 || v->count > kVariableArcs)
        return;
    row.variableCount = v->count;
    std::memcpy(row.variable, v->subids, v->count * sizeof(uint32_t));
    // The call is given the address of the count and reads the arcs behind it. It depends on
    // `variable` following `variableCount` directly in the packed `AlarmRow`; a field put between
    // the two would break it.
    OIDBOOKOIDTOTEXT(row.dotted, reinterpret_cast<const int32_t*>(&row.variableCount));
    // The text is split into the known name and what is left of it: a name `ifInOctets` with the
    // rest `3` is kept as `ifInOctets.3`, and with an empty rest as the name alone. When the book
    // does not know the identifier, `name` stays empty and `dotted` still holds the numbers.
    char name[oidbook::kMaxName + 1] = {}, rest[oidbook::kMaxText + 1] = {};
    if (OIDBOOKTEXTTONAME(row.dotted, name, rest))
        std::snprintf(row.name, sizeof row.name, rest[0] ? "%s.%s" : "%s%s", name, rest);
}

// Puts one column into the row block; the row is complete only when the request's complete message
// comes. Thresholds and the sampled value arrive as unsigned numbers and are turned back into
// signed ones: 4294967286 is stored as -10.
void storeAlarmValue(AlarmRow& row, WPARAM attr, LPARAM value, bool single) {
    const uint32_t n = NumberValue(value);
    switch (attr) {
    case 71: row.index = n; break;
    case 72: row.interval = n; break;
    case 73: storeVariable(row, value); break;
    case 74: row.sampleType = n; break;
    // The sampled value is taken from the walk alone. After a read the field keeps the 0 that
    // `startRead` put there.
    case 75:
        if (!single)
            row.value = int32_t(n);
        break;
    case 76: row.startupAlarm = n; break;
    case 77: row.risingThreshold = int32_t(n); break;
    case 78: row.fallingThreshold = int32_t(n); break;
    case 79: row.risingEvent = n; break;
    case 80: row.fallingEvent = n; break;
    case 81: CopyStringValue(value, row.owner, sizeof row.owner); break;
    case 82: row.status = n; break;
    default: break; // 83: the probe's own answer
    }
}

void storeEventValue(EventRow& row, WPARAM attr, LPARAM value, bool single) {
    const uint32_t n = NumberValue(value);
    switch (attr) {
    case 84: row.index = n; break;
    case 85: CopyStringValue(value, row.description, sizeof row.description); break;
    case 86: row.type = n; break;
    case 87: CopyStringValue(value, row.community, sizeof row.community); break;
    // As with the alarm's sampled value, the time is stored for the lines of the walk and left at
    // 0 by a read.
    case 88:
        if (!single)
            row.lastTimeSent = n;
        break;
    case 89: CopyStringValue(value, row.owner, sizeof row.owner); break;
    case 90: row.status = n; break;
    default: break; // 91: the probe's own answer
    }
}

// Finds the lowest free index while the walk passes: the candidate starts at 1 and steps up each
// time the row just listed has that number. Rows 1, 2 and 4 take it to 2, then 3, where it stays.
// This counts on rows coming in ascending order; were it wrong, the probe before a create would
// still find the index taken.
void nextCandidate(HWND hwnd, int at, uint32_t index) {
    const WORD candidate = GetWindowWord(hwnd, at);
    // The candidate lives in a window word, so it stops at 65535 instead of wrapping to 0, which
    // is no valid index.
    if (index == candidate && candidate < 0xFFFF)
        SetWindowWord(hwnd, at, WORD(candidate + 1));
}

// A line the user picked while the walk was still running keeps its selection. On an empty list
// the second message has nothing to select and changes nothing.
void selectFirstIfNone(HWND hwnd, int list) {
    if (SendDlgItemMessage(hwnd, list, LB_GETCURSEL, 0, 0) == LB_ERR)
        SendDlgItemMessage(hwnd, list, LB_SETCURSEL, 0, 0);
}

// A row whose index column reads 0 names no alarm: it is passed over,
// and the walk goes on, so that one bad row does not leave the walk
// without its end and the half's buttons disabled.
bool passOverNoIndex(HWND hwnd, const PollRequestDef& walk, uint32_t index) {
    if (index != 0)
        return false;
    // The request that carries a walk on names no index, unlike the first one in `WalkAlarms` and
    // `WalkEvents`, which starts from index 0.
    StartPollRequest(classOf(hwnd), hwnd, walk, 0, nullptr, 1, nullptr);
    return true;
}

// Runs once per row of the walk, after its columns were stored: turns the row block into a list
// line, clears the block and asks for the next row.
void addAlarmRow(HWND hwnd) {
    AlarmRow* row = AlarmRowOf(hwnd);
    if (!row)
        return;
    if (passOverNoIndex(hwnd, kAlarmWalk, row->index)) {
        std::memset(row, 0, sizeof *row);
        return;
    }
    char interval[40], sample[16], status[16], line[400];
    // In seconds: an interval of more than 497 days has no TimeTicks.
    FormatSeconds(row->interval, interval, sizeof interval);
    // Any sample type but 2 reads as absolute, also the 0 of a column the agent did not send.
    std::snprintf(sample, sizeof sample, "%s", row->sampleType == 2 ? "delta" : "absolute");
    EntryStatusText(uint16_t(row->status), status, sizeof status);
    // Thresholds are signed: a falling threshold below zero reads as one.
    std::snprintf(line, sizeof line, "%-5u\t%s\t%s\t%-5d\t%-5u\t%-5d\t%-5u\t%s\t%s", row->index, interval, sample,
                  row->fallingThreshold, row->fallingEvent, row->risingThreshold, row->risingEvent, status, row->name);
    // The list has no sort style, so lines stay in the order of the walk. The index has to stay
    // the first thing in the text: `selectedIndex` reads it back from there, and no other link
    // from line to row is kept.
    SendDlgItemMessage(hwnd, kAelAlarmList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    nextCandidate(hwnd, kAlarmCandidate, row->index);
    // Cleared before the next request goes out, so that a column missing from the next row shows
    // as 0 or empty and not with this row's value.
    std::memset(row, 0, sizeof *row);
    StartPollRequest(classOf(hwnd), hwnd, kAlarmWalk, 0, nullptr, 1, nullptr);
}

// The event half's counterpart of `addAlarmRow`. The date of a line is worked out here from the
// agent's start time, so a later uptime does not change lines already listed.
void addEventRow(HWND hwnd) {
    EventRow* row = EventRowOf(hwnd);
    if (!row)
        return;
    if (passOverNoIndex(hwnd, kEventWalk, row->index)) {
        // `sysUpTime` shares the block with the row but comes from a request of its own, not with
        // the columns. It is carried over the clearing, or the first row of a walk would wipe it.
        const uint32_t upTime = row->sysUpTime;
        std::memset(row, 0, sizeof *row);
        row->sysUpTime = upTime;
        return;
    }
    char type[16], when[40], line[520];
    EventTypeText(uint16_t(row->type), type, sizeof type);
    const uint32_t start = static_cast<uint32_t>(GetWindowLong(hwnd, kStartTime));
    // The time is in hundredths of a second since the agent's start, and 0 means that the event
    // was not sent yet. With a start of 996,400 and a time of 60,000 the line shows the date of
    // second 997,000.
    if (row->lastTimeSent == 0)
        std::snprintf(when, sizeof when, "--none--");
    else if (start == 0)
        std::snprintf(when, sizeof when, "--unknown--"); // the agent's uptime never came
    else
        FormatDateTime(start + row->lastTimeSent / 100, when, sizeof when);
    // The description comes last, behind the third tab, because `viewLog` takes everything after
    // that tab for its title; tabs inside the description therefore do no harm to it.
    std::snprintf(line, sizeof line, "%-5u\t %s\t %s\t%s", row->index, when, type, row->description);
    SendDlgItemMessage(hwnd, kAelEventList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    nextCandidate(hwnd, kEventCandidate, row->index);
    const uint32_t upTime = row->sysUpTime;
    std::memset(row, 0, sizeof *row);
    row->sysUpTime = upTime;
    StartPollRequest(classOf(hwnd), hwnd, kEventWalk, 0, nullptr, 1, nullptr);
}

// Ends a walk for its half, whatever the status. A normal end shows that the agent answers, so it
// clears the outage of both halves and the next failure is told again.
void walkEnded(HWND hwnd, bool alarm, LONG status) {
    AlarmHalves* halves = HalvesOf(hwnd);
    const bool normal = isNormalEnd(status);
    if (halves) {
        Half& half = alarm ? halves->alarm : halves->event;
        if (normal)
            halves->alarm.outage = halves->event.outage = false;
        else
            receptionFailure(hwnd, half); // the lines so far stay
    }
    selectFirstIfNone(hwnd, alarm ? kAelAlarmList : kAelEventList);
    // After a failed walk Refresh is enabled even with no line listed; after a normal walk of an
    // empty table Create is the one way on.
    setButtons(hwnd, alarm, true, !normal);
}

// Asks for the uptime, on which the event dates rest. The flag is set and not cleared when
// `walkEventsAfter` is false, so that a refresh of the alarms cannot cancel an event walk already
// waiting.
void startUptime(HWND hwnd, bool walkEventsAfter) {
    AlarmHalves* halves = HalvesOf(hwnd);
    if (halves && walkEventsAfter)
        halves->event.walkAfterUptime = true;
    // A request that did not start brings no answer that could release the waiting event walk, so
    // the walk is started here, without a new start time.
    if (!StartPollRequest(classOf(hwnd, kUptimeClass), hwnd, kUptime, 0, nullptr, 0, nullptr) && halves &&
        halves->event.walkAfterUptime) {
        halves->event.walkAfterUptime = false;
        WalkEvents(hwnd);
    }
}

void uptimeValue(HWND hwnd, LPARAM value) {
    const uint32_t upTime = NumberValue(value);
    if (EventRow* row = EventRowOf(hwnd))
        row->sysUpTime = upTime;
    // The agent's start is the present time less the uptime, in seconds: at second 1,000,000 an
    // uptime of 360,000 hundredths gives 996,400. The event lines and the log windows add their
    // event times to it.
    SetWindowLong(hwnd, kStartTime, LONG(HANDYGETTIME() - upTime / 100));
}

// The event lines show dates from the agent's start: their walk waits
// for the uptime, and runs without it only once it failed.
void uptimeAnswered(HWND hwnd, bool ok) {
    AlarmHalves* halves = HalvesOf(hwnd);
    if (!halves)
        return;
    if (!ok) {
        receptionFailure(hwnd, halves->event);
        // The box is modal: the window, and its halves, may have gone under it.
        halves = IsWindow(hwnd) ? HalvesOf(hwnd) : nullptr;
        if (!halves)
            return;
    }
    // The flag is taken back before the walk starts, so that a second uptime answer, such as the
    // one a refresh of the alarms asks for, does not begin the walk again.
    if (halves->event.walkAfterUptime) {
        halves->event.walkAfterUptime = false;
        WalkEvents(hwnd);
    }
}

// The selected line of a list, or false without one.
bool selectedLine(HWND hwnd, int list, char* line, size_t size) {
    const LRESULT at = SendDlgItemMessage(hwnd, list, LB_GETCURSEL, 0, 0);
    // The length excludes the closing zero, so a line must be shorter than the buffer: with 520
    // bytes, 519 characters are taken and 520 are refused rather than overrun the buffer.
    if (at == LB_ERR || SendDlgItemMessage(hwnd, list, LB_GETTEXTLEN, WPARAM(at), 0) >= LRESULT(size))
        return false;
    line[0] = 0;
    SendDlgItemMessage(hwnd, list, LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(line));
    return true;
}

// Returns 0 when nothing is selected. That cannot be mistaken for a row, since `passOverNoIndex`
// keeps index 0 out of both lists.
uint32_t selectedIndex(HWND hwnd, int list) {
    char line[520];
    return selectedLine(hwnd, list, line, sizeof line) ? LeadingNumber(line) : 0;
}

void viewLog(HWND hwnd) {
    char line[520];
    if (!selectedLine(hwnd, kAelEventList, line, sizeof line)) {
        MessageBox(hwnd, "No Event Entry Selected!", nullptr, MB_OK);
        return;
    }
    const uint32_t index = LeadingNumber(line);
    char title[400];
    std::snprintf(title, sizeof title, "Log for Event # %-5u  %s", index, AfterThirdTab(line));
    // The log becomes a child of the list's parent, not of the list. The start time passed is 0
    // when the agent's uptime never came.
    HWND log = CreateEventLog(GetParent(hwnd), g_instance, int32_t(index), title,
                              static_cast<uint32_t>(GetWindowLong(hwnd, kStartTime)), 10, 60, recordOf(hwnd));
    HANDYNEWCHILDWINDOW(hwnd, log);
    ShowNewWindow(hwnd, log);
}

// First step of Create: asks the agent whether the index found by the last walk is still free,
// since another manager may have taken it. A complete message means taken, and the window lists
// the table anew; an end message goes to `probeEnded`.
void startProbe(HWND hwnd, bool alarm) {
    const uint32_t candidate = GetWindowWord(hwnd, alarm ? kAlarmCandidate : kEventCandidate);
    if (alarm)
        DisableAlarmButtons(hwnd);
    else
        DisableEventButtons(hwnd);
    // With no request under way no message will come to enable the buttons, so it is done here.
    if (!StartPollRequest(classOf(hwnd), hwnd, alarm ? kAlarmProbe : kEventProbe, 1, &candidate, 0, nullptr))
        setButtons(hwnd, alarm, true, true);
}

// First step of Show/Edit: reads the selected row afresh rather than trusting the line, which may
// be old and does not show every field. The complete message posts `kAlarmReadIn` or
// `kEventReadIn`, on which the dialog opens.
void startRead(HWND hwnd, bool alarm) {
    const uint32_t index = selectedIndex(hwnd, alarm ? kAelAlarmList : kAelEventList);
    if (index == 0)
        return;
    if (alarm) {
        DisableAlarmButtons(hwnd);
        SetWindowWord(hwnd, kAlarmMode, kModeAlarmEdit);
        // Emptied before the read, so that the dialog does not show leftovers of a walk in fields
        // the agent does not send.
        if (AlarmRow* row = AlarmRowOf(hwnd))
            std::memset(row, 0, sizeof *row);
    } else {
        DisableEventButtons(hwnd);
        SetWindowWord(hwnd, kEventMode, kModeEventEdit);
        if (EventRow* row = EventRowOf(hwnd))
            std::memset(row, 0, sizeof *row);
    }
    if (!StartPollRequest(classOf(hwnd), hwnd, alarm ? kAlarmRead : kEventRead, 1, &index, 0, nullptr))
        setButtons(hwnd, alarm, true, true);
}

// A step with a single set, the row's status to invalid. When the agent takes it, `finishStep`
// walks the table again; when it refuses, the list stays and the buttons come back.
void deleteRow(HWND hwnd, bool alarm) {
    const uint32_t index = selectedIndex(hwnd, alarm ? kAelAlarmList : kAelEventList);
    AlarmHalves* halves = HalvesOf(hwnd);
    // Checked before the buttons are disabled: leaving after that would keep them disabled, as no
    // step would be there to end.
    if (index == 0 || !halves)
        return;
    Half& half = alarm ? halves->alarm : halves->event;
    if (alarm)
        DisableAlarmButtons(hwnd);
    else
        DisableEventButtons(hwnd);
    // The order of the three calls is fixed. `BeginStep` resets the counts and the sequence, the
    // queue call adds to them, and `RunStep` sends the first set.
    BeginStep(hwnd, half, AlarmStep::Delete, alarm ? kAlarmStatus : kEventStatus, index, alarm);
    QueueNumber(half, alarm ? kAlarmStatus : kEventStatus, kStatusInvalid);
    RunStep(hwnd, half, alarm);
}

// A normal end needs nothing: the read's complete message has already posted the opening of the
// dialog, which must not find its half's buttons enabled again.
void readFailed(HWND hwnd, bool alarm, LONG status) {
    if (isNormalEnd(status))
        return;
    if (AlarmHalves* halves = HalvesOf(hwnd))
        receptionFailure(hwnd, alarm ? halves->alarm : halves->event);
    // The half stays usable: its buttons come back with what is listed.
    setButtons(hwnd, alarm, true, true);
}

void probeEnded(HWND hwnd, bool alarm, LONG status) {
    if (ClassifyProbeEnd(status) == ProbeEnd::Free) {
        // Posted rather than called, so that the create sequence runs from the queue after this
        // message has been dealt with. The buttons stay disabled until that sequence ends.
        PostMessage(hwnd, alarm ? kAlarmCreateFree : kEventCreateFree, 0, 0);
        return;
    }
    // No answer says nothing about the row: nothing is created there.
    if (AlarmHalves* halves = HalvesOf(hwnd))
        receptionFailure(hwnd, alarm ? halves->alarm : halves->event);
    setButtons(hwnd, alarm, true, true);
}

void onCommand(HWND hwnd, int id) {
    switch (id) {
    case kAelHelp:
        HANDYSHOWHELP(hwnd, 153, "rmon");
        break;
    case kAelCancel:
        DestroyWindow(hwnd);
        break;
    case kAelAlarmCreate:
        startProbe(hwnd, true);
        break;
    case kAelEventCreate:
        startProbe(hwnd, false);
        break;
    case kAelAlarmEdit:
        startRead(hwnd, true);
        break;
    case kAelEventEdit:
        startRead(hwnd, false);
        break;
    case kAelAlarmDelete:
        deleteRow(hwnd, true);
        break;
    case kAelEventDelete:
        deleteRow(hwnd, false);
        break;
    case kAelAlarmRefresh:
        // Renews the agent's start time without touching the event lines; the alarm walk does not
        // wait for it, as alarm lines carry no dates.
        startUptime(hwnd, false);
        WalkAlarms(hwnd);
        break;
    case kAelEventRefresh:
        // The event walk starts only after the uptime answer, so the list is emptied and the
        // buttons disabled right here; otherwise the old lines could be used for an edit or delete
        // in the meantime. `WalkEvents` does both again, harmlessly.
        SendDlgItemMessage(hwnd, kAelEventList, LB_RESETCONTENT, 0, 0);
        DisableEventButtons(hwnd);
        startUptime(hwnd, true);
        break;
    case kAelViewLog:
        viewLog(hwnd);
        break;
    default:
        break;
    }
}

// The buttons of both halves start disabled, since their lists are empty and their walks not yet
// ended; Cancel and Help work from the start. The threshold and event columns in the alarm heading
// stand in the order in which `addAlarmRow` writes them, falling before rising.
const ChildControl kChildren[] = {
    {kAelAlarmFrame, "static", " ALARMS WATCH", 10, 50, 480, 30, WS_BORDER},
    {kAelAlarmHead, nullptr,
     "Index  Interval     Sample   LoThrshld Event#        HiThrshld Event#       Status       Alarm Variable ", 10,
     80, 480, 25, WS_BORDER},
    {kAelAlarmList, "listbox", "", 10, 105, 480, 120,
     WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_USETABSTOPS},
    {kAelEventFrame, "static", " EVENTS WATCH", 10, 235, 480, 30, WS_BORDER},
    {kAelEventHead, nullptr,
     "Index            LastTime                                Type                   Description  ", 10, 265, 480, 25,
     WS_BORDER},
    {kAelEventList, "listbox", "", 10, 290, 480, 120,
     WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_USETABSTOPS},
    {kAelCancel, "button", "Cancel", 440, 425, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kAelHelp, "button", "Help", 380, 425, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kAelViewLog, "button", "View Log", 305, 425, 70, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kAelAlarmRefresh, "button", "Refresh", 160, 53, 70, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kAelAlarmCreate, "button", "Create", 240, 53, 70, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kAelAlarmEdit, "button", "Show/Edit", 320, 53, 70, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kAelAlarmDelete, "button", "Delete", 400, 53, 70, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kAelEventRefresh, "button", "Refresh", 160, 238, 70, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kAelEventCreate, "button", "Create", 240, 238, 70, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kAelEventEdit, "button", "Show/Edit", 320, 238, 70, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kAelEventDelete, "button", "Delete", 400, 238, 70, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
};

bool createChildren(HWND hwnd, DeviceRecord* record) {
    // The banner comes first: both comm classes are opened with its window handle, so this
    // function must have run before they are.
    if (!TITLECREATEDEVICE(g_instance, hwnd, 0, 0, 0, kAelBanner, record->agent.ip, 0, record->community, "sysName"))
        return false;
    ChildLook look;
    look.labelText = RGB(0, 0, 128); // the two column headings
    if (!CreateChildControls(hwnd, g_instance, kChildren, look))
        return false;
    // One tab stop per tab in a line: eight for the nine alarm columns, three for the four event
    // columns. A column added to a line needs its stop here and the new count below.
    static const int alarmTabs[] = {22, 55, 90, 125, 160, 195, 230, 265};
    static const int eventTabs[] = {22, 140, 185};
    SetUpListInItsFont(hwnd, kAelAlarmList, alarmTabs, 8, 730);
    SetUpListInItsFont(hwnd, kAelEventList, eventTabs, 3, 730);
    return true;
}

// sysUpTime is MIB-II's: it is read with the record's own community.
bool openUptimeClass(HWND hwnd, const DeviceRecord* record) {
    char community[kCommunityText];
    std::snprintf(community, sizeof community, "%s", record->community);
    return OpenCommClass(hwnd, g_instance, GetDlgItem(hwnd, kAelBanner), community, kUptimeClass, "Can't Create MIB2 Comm Class");
}

// Ends a step once its sequence is no longer pending. It is reached from `RunStep`, when the
// outcome is known at once, and from `StepAnswered` after an answer.
void finishStep(HWND hwnd, Half& half, bool alarm, RowSetSequence::Outcome outcome) {
    if (outcome == RowSetSequence::Outcome::Pending)
        return;
    const AlarmStep step = half.step;
    // The half is marked idle before a box or a walk below can let further messages in, and the
    // claim's dialog begins the next step on the same half.
    half.step = AlarmStep::None;
    if (outcome == RowSetSequence::Outcome::Done) {
        if (step == AlarmStep::Claim)
            // The dialog runs from the queue, not inside the engine's
            // delivery of this answer.
            PostMessage(hwnd, alarm ? kAlarmClaimed : kEventClaimed, 0, 0);
        else if (alarm)
            WalkAlarms(hwnd);
        else
            WalkEvents(hwnd);
        return;
    }
    // Once per step, naming what the agent would not take.
    const char* refused = half.accepted < half.count ? half.objects[half.accepted] : "";
    if (alarm && std::strcmp(refused, "alarmVariable") == 0)
        MessageBox(hwnd, "Set failed, ensure variable is readable.", nullptr, MB_OK);
    else
        FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
    // A refused claim, fill, withdrawal or edit may have left the table changed, so those walk
    // again; a refused delete changed nothing.
    if (step == AlarmStep::Delete)
        setButtons(hwnd, alarm, true, true); // the list is as it was
    else if (alarm)
        WalkAlarms(hwnd);
    else
        WalkEvents(hwnd);
}

} // namespace

// ---- What the dialogs and sequences share --------------------------------------

AlarmRow* AlarmRowOf(HWND list) { return static_cast<AlarmRow*>(GetWindowPtr(list, kAlarmRowPtr)); }
EventRow* EventRowOf(HWND list) { return static_cast<EventRow*>(GetWindowPtr(list, kEventRowPtr)); }
AlarmHalves* HalvesOf(HWND list) { return static_cast<AlarmHalves*>(GetWindowPtr(list, kHalves)); }

// The wide counter is checked after each digit, so it cannot overflow itself: 4294967295 is
// returned, 4294967296 gives 0, which callers treat as no row.
uint32_t LeadingNumber(const char* line) {
    const char* p = line;
    while (*p && (*p < '0' || *p > '9'))
        ++p;
    uint64_t n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + uint64_t(*p - '0');
        if (n > 0xFFFFFFFFull)
            return 0;
    }
    return static_cast<uint32_t>(n);
}

// Returns a pointer into `line`, good only as long as that buffer; a line with fewer than three
// tabs gives an empty text.
const char* AfterThirdTab(const char* line) {
    const char* p = line;
    for (int tabs = 0; tabs < 3; ++tabs) {
        p = std::strchr(p, '\t');
        if (!p)
            return "";
        ++p;
    }
    return p;
}

void DisableAlarmButtons(HWND list) { setButtons(list, true, false, false); }
void DisableEventButtons(HWND list) { setButtons(list, false, false, false); }
void EnableAlarmButtons(HWND list) { setButtons(list, true, true, false); }
void EnableEventButtons(HWND list) { setButtons(list, false, true, false); }

// Lists the alarm table from its start. The end message, not this function, gives the buttons
// back, so the half cannot begin another request on a half-filled list.
void WalkAlarms(HWND list) {
    SendDlgItemMessage(list, kAelAlarmList, LB_RESETCONTENT, 0, 0);
    DisableAlarmButtons(list);
    // Back to 1, because `nextCandidate` only counts upward: without this an index freed by a
    // delete would not be offered again.
    SetWindowWord(list, kAlarmCandidate, 1);
    if (AlarmRow* row = AlarmRowOf(list))
        std::memset(row, 0, sizeof *row);
    // The walk asks for what follows index 0, so the first row it can bring is index 1. The
    // argument after the index is 1 for walks and 0 for reads, probes and the uptime.
    const uint32_t zero = 0;
    if (!StartPollRequest(classOf(list), list, kAlarmWalk, 1, &zero, 1, nullptr))
        setButtons(list, true, true, true);
}

void WalkEvents(HWND list) {
    SendDlgItemMessage(list, kAelEventList, LB_RESETCONTENT, 0, 0);
    DisableEventButtons(list);
    SetWindowWord(list, kEventCandidate, 1);
    if (EventRow* row = EventRowOf(list)) {
        // The uptime arrived before this walk began and must outlive the clearing of the row.
        const uint32_t upTime = row->sysUpTime;
        std::memset(row, 0, sizeof *row);
        row->sysUpTime = upTime;
    }
    const uint32_t zero = 0;
    if (!StartPollRequest(classOf(list), list, kEventWalk, 1, &zero, 1, nullptr))
        setButtons(list, false, true, true);
}

void BeginStep(HWND list, Half& half, AlarmStep step, const char* statusObject, uint32_t index, bool alarm) {
    // Only the filling of a row just claimed withdraws it when refused;
    // a refused change leaves the row for the user to see.
    const bool create = step == AlarmStep::Claim || step == AlarmStep::Fill;
    // Each half has its own pair of done and failed messages, so both can have a step under way at
    // the same time and the window procedure still finds the half an answer belongs to.
    half.sequence.begin(classOf(list), list, statusObject, index, alarm ? kAlarmSetDone : kEventSetDone,
                        alarm ? kAlarmSetFailed : kEventSetFailed, create);
    half.step = step;
    half.count = half.accepted = 0;
    half.failed = false;
}

namespace {
// Keeps the pointer, not a copy: the name must live until the step ends, as the literals and
// constants used here do. From the 17th set on the name is dropped while the set itself is still
// queued, and `finishStep` then falls back to the general box.
void remember(Half& half, const char* object) {
    if (half.count < sizeof half.objects / sizeof half.objects[0])
        half.objects[half.count++] = object;
}
} // namespace

// The name is noted in the same call that queues the set, so that names and sets stay in the same
// order; a set added to the sequence directly would shift the name reported for a refusal.
void QueueNumber(Half& half, const char* object, uint32_t value) {
    remember(half, object);
    half.sequence.addNumber(object, value);
}
void QueueText(Half& half, const char* object, const char* text) {
    remember(half, object);
    half.sequence.addText(object, text);
}
void QueueOid(Half& half, const char* object, const uint32_t* arcs, uint16_t count) {
    remember(half, object);
    half.sequence.addOid(object, arcs, count);
}

// The outcome of `start` goes through `finishStep` as well, so that a step over at once still ends
// like the others and does not leave the buttons disabled.
void RunStep(HWND list, Half& half, bool alarm) { finishStep(list, half, alarm, half.sequence.start()); }

void StepAnswered(HWND list, Half& half, bool alarm, bool accepted, LONG status) {
    if (!half.sequence.busy())
        return; // an answer of a step that is over
    // Count the sets the agent took until one is refused; what comes after
    // is the withdrawal of the row.
    const bool withdrawing = half.failed;
    const RowSetSequence::Outcome outcome = accepted ? half.sequence.onDone() : half.sequence.onFailed(status);
    if (!withdrawing) {
        if (accepted)
            ++half.accepted;
        else
            half.failed = true;
    }
    // A set that got no answer has told the outage with its own box: the
    // walk that follows it says nothing more while the agent is silent.
    if (!accepted && status == POLLKIT_NO_RESPONSE)
        half.outage = true;
    finishStep(list, half, alarm, outcome);
}

HWND CreateAlarmEventList(HWND parent, HINSTANCE instance, int32_t ifIndex, int x, int y, DeviceRecord* record) {
    // The banner and both comm classes are set up from the record, so no window is made without
    // one.
    if (!record)
        return 0;
    HWND hwnd = CreateWindow("RMONAlarmEventList", "RMON Alarm/Event List", WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y,
                             500, 475, parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    SetWindowWord(hwnd, kEventCandidate, 1);
    SetWindowWord(hwnd, kAlarmCandidate, 1);
    SetWindowWord(hwnd, kAlarmInstance, WORD(ifIndex));
    // The pointer is kept and used again when a log is opened: the record has to outlive the
    // window.
    SetWindowPtr(hwnd, kListRecord, record);
    if (!createChildren(hwnd, record) || !openUptimeClass(hwnd, record) ||
        !OpenProbeClass(hwnd, GetDlgItem(hwnd, kAelBanner), record, kAlarmClass)) {
        DestroyWindow(hwnd);
        return 0;
    }
    // Both blocks must exist before the first request goes out, since the value messages write
    // into them and the complete messages return without asking for a next row when they are
    // missing.
    if (!KeepLockedBlock(hwnd, kAlarmRowHandle, kAlarmRowPtr, sizeof(AlarmRow)) ||
        !KeepLockedBlock(hwnd, kEventRowHandle, kEventRowPtr, sizeof(EventRow))) {
        FAULTSHOWID(instance, kStrLowMemory, hwnd);
        DestroyWindow(hwnd);
        return 0;
    }
    // Made last, after the steps that can fail. Until then `HalvesOf` gives null, which the
    // destroy handling of a failed creation allows for; from here on the window owns the block and
    // deletes it in `WM_DESTROY`.
    SetWindowPtr(hwnd, kHalves, new AlarmHalves);
    // The event walk waits for this answer, while the alarm walk on the next line starts at once.
    startUptime(hwnd, true);
    WalkAlarms(hwnd);
    return hwnd;
}

LRESULT CALLBACK RMONALARMEVENTLISTWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kAlarmWalkValue:
    case kAlarmReadValue:
        if (AlarmRow* row = AlarmRowOf(hwnd); row && lParam)
            storeAlarmValue(*row, wParam, lParam, msg == kAlarmReadValue);
        return 0;
    case kEventWalkValue:
    case kEventReadValue:
        if (!lParam)
            return 0;
        // Tested before the row is touched, because the uptime shares this message with the
        // columns of the event walk.
        if (msg == kEventWalkValue && wParam == kUptimeAttr)
            uptimeValue(hwnd, lParam);
        else if (EventRow* row = EventRowOf(hwnd))
            storeEventValue(*row, wParam, lParam, msg == kEventReadValue);
        return 0;
    case kAlarmWalkComplete:
        addAlarmRow(hwnd);
        return 0;
    case kEventWalkComplete:
        addEventRow(hwnd);
        return 0;
    case kAlarmWalkEnd:
        walkEnded(hwnd, true, LONG(lParam));
        return 0;
    case kEventWalkEnd:
        walkEnded(hwnd, false, LONG(lParam));
        return 0;
    case kUptimeComplete:
        uptimeAnswered(hwnd, true);
        return 0;
    case kUptimeEnd:
        // A normal end follows an uptime already dealt with by the complete message, so only a
        // failure is passed on.
        if (!isNormalEnd(LONG(lParam)))
            uptimeAnswered(hwnd, false);
        return 0;
    case kAlarmProbeComplete:
    case kEventProbeComplete: {
        // The probe found a row at the candidate index, so the list is out of date. The new walk
        // shows that row and works out another candidate for the next Create.
        const bool alarm = msg == kAlarmProbeComplete;
        MessageBox(hwnd, alarm ? "Alarm Create Failed" : "Event Create Failed", nullptr, MB_OK);
        if (alarm)
            WalkAlarms(hwnd);
        else
            WalkEvents(hwnd);
        return 0;
    }
    case kAlarmProbeEnd:
    case kEventProbeEnd:
        probeEnded(hwnd, msg == kAlarmProbeEnd, LONG(lParam));
        return 0;
    case kAlarmReadComplete:
    case kEventReadComplete:
        // The dialog is opened from the queue and not inside the delivery of the read's answer.
        PostMessage(hwnd, msg == kAlarmReadComplete ? kAlarmReadIn : kEventReadIn, 0, 0);
        return 0;
    case kMsgEnd:
        readFailed(hwnd, true, LONG(lParam));
        return 0;
    case kEventReadEnd:
        readFailed(hwnd, false, LONG(lParam));
        return 0;
    case kAlarmCreateFree:
        CreateAlarmSequence(hwnd);
        return 0;
    case kEventCreateFree:
        CreateEventSequence(hwnd);
        return 0;
    case kAlarmClaimed:
        AlarmClaimed(hwnd);
        return 0;
    case kEventClaimed:
        EventClaimed(hwnd);
        return 0;
    case kAlarmReadIn:
        // False means that no set went out, so nothing else would enable the buttons. After true,
        // the walk at the end of the edit step does it. The window may have been destroyed while
        // its dialog was open, hence the second test.
        if (!EditAlarmSequence(hwnd) && IsWindow(hwnd))
            EnableAlarmButtons(hwnd);
        return 0;
    case kEventReadIn:
        if (!EditEventSequence(hwnd) && IsWindow(hwnd))
            EnableEventButtons(hwnd);
        return 0;
    case kAlarmSetDone:
    case kAlarmSetFailed:
        if (AlarmHalves* halves = HalvesOf(hwnd))
            StepAnswered(hwnd, halves->alarm, true, msg == kAlarmSetDone, LONG(lParam));
        return 0;
    case kEventSetDone:
    case kEventSetFailed:
        if (AlarmHalves* halves = HalvesOf(hwnd))
            StepAnswered(hwnd, halves->event, false, msg == kEventSetDone, LONG(lParam));
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, int(wParam));
        return 0;
    case WM_SHOWWINDOW:
        // 0 and 19 are the lowest and the highest child id, from `kAelBanner` to
        // `kAelEventRefresh`; a child with a higher id needs a higher bound here.
        if (wParam)
            ShowChildren(hwnd, 0, 19);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        // A row claimed for a dialog or its sets and not made valid goes
        // with the window, not left claimed on the agent.
        if (AlarmHalves* halves = HalvesOf(hwnd)) {
            // Done before the classes are closed: the sequences were begun on the class at
            // `kAlarmClass`, and a withdrawal still has to go out through it.
            halves->alarm.sequence.abandon();
            halves->event.sequence.abandon();
        }
        CloseClass(hwnd, kAlarmClass);
        CloseClass(hwnd, kUptimeClass);
        // The row blocks go after the classes whose requests fill them are closed.
        FreeLockedBlock(hwnd, kAlarmRowHandle, kAlarmRowPtr);
        FreeLockedBlock(hwnd, kEventRowHandle, kEventRowPtr);
        delete HalvesOf(hwnd);
        // Cleared after the delete, so that a message still reaching the window finds no halves
        // instead of a freed block.
        SetWindowPtr(hwnd, kHalves, nullptr);
        HANDYCLOSEHELP(hwnd, "rmon");
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
