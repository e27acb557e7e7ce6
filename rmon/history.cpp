// The history list window: the historyControlTable rows that sample one
// interface, their creation, change and removal through the dialog
// "RMHISTCR", and the window of a row's samples.
#include "history.h"

#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "ctlrow.h"
#include "rmon.h"

namespace rmon {

namespace {

// Lists an agent's history control rows for one interface, and creates, changes, removes and views
// them. A walk reads the rows one by one into a single global memory block, filters them into the
// list box and finds a free index on the way. Create, Modify and Delete then run as chains of
// window messages: a poll, mostly a modal dialog on that same block, and a sequence of sets,
// ending in a new walk that refreshes the list and the buttons. The entry rules at the top are
// plain arithmetic without window access. Window bytes hold the state between messages.
constexpr uint64_t kMaxBuckets = 65535;
constexpr uint32_t kMaxInterval = 3600;
const uint32_t kIfIndexArcs[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 1};

// Leaves interval and requested at 0, so a refused result carries no usable row values; the caller
// needs just the text and the field to focus.
HistoryEntryResult refuse(int focus, const char* text) {
    HistoryEntryResult r = {};
    r.check = HistoryCheck::Refused;
    r.focus = focus;
    std::snprintf(r.message, sizeof r.message, "%s", text);
    return r;
}

} // namespace

// Splits whole days off first, so the clock part stays below 86400 and fits the DWORD cast. 90061
// seconds gives 1 day and a rest of 3661, written as "1 day 01:01:01"; under one day the clock
// stands alone.
void FormatSeconds(uint64_t seconds, char* out, size_t size) {
    const uint64_t days = seconds / 86400;
    char clock[16] = {};
    HANDYSECONDSTOTEXT(static_cast<DWORD>(seconds % 86400), clock, sizeof clock);
    if (days == 0)
        std::snprintf(out, size, "%s", clock);
    else
        std::snprintf(out, size, days == 1 ? "%llu day %s" : "%llu days %s", static_cast<unsigned long long>(days),
                      clock);
}

// Returns at the first rule broken, so a later step may rely on the earlier ones: the division by
// interval is reached with interval between 1 and 3600.
HistoryEntryResult CheckHistoryEntry(const HistoryEntryFields& f) {
    // Each field on its own first: a minute count that only a wrap of the
    // sum would bring under the limit must not pass as a short interval.
    if (f.intervalMinutes > 60)
        return refuse(kHistIntervalMin, "Interval may not exceed 60 minutes.");
    if (f.intervalSeconds > 59)
        return refuse(kHistIntervalSec, "Seconds must be 0 to 59.");
    const uint64_t interval = uint64_t{f.intervalMinutes} * 60 + f.intervalSeconds;
    // Both fields can pass on their own and still add up to too much: 60 minutes and 1 second make
    // 3601.
    if (interval > kMaxInterval)
        return refuse(kHistIntervalMin, "Interval may not exceed 60 minutes.");
    if (interval == 0)
        return refuse(kHistIntervalMin, "Interval must br greater than 0.");
    const uint64_t duration = ((uint64_t{f.days} * 24 + f.hours) * 60 + f.minutes) * 60 + f.seconds;
    // Past this check the division below yields at least 1, so a row is not asked for zero
    // buckets.
    if (interval > duration)
        return refuse(kHistDays, "Duration must be greater than interval.");
    const uint64_t requested = duration / interval;
    // The capacity before the rounding question: agreeing to a rounding
    // that is then refused anyway would only be one box more.
    if (requested > kMaxBuckets) {
        char span[48];
        // The longest span is the interval times the bucket limit. For 30 seconds that is 1966050
        // seconds, shown as "22 days 18:07:30".
        FormatSeconds(interval * kMaxBuckets, span, sizeof span);
        HistoryEntryResult r = refuse(kHistDays, "");
        std::snprintf(r.message, sizeof r.message, "Capacity exceeded. Maximum duration for\n\rgiven interval is %s.",
                      span);
        return r;
    }
    HistoryEntryResult r = {};
    // A remainder means the last bucket would be incomplete. 100 seconds at an interval of 30
    // gives 3 buckets, so 90 seconds are kept and the user is asked first.
    r.check = duration % interval ? HistoryCheck::RoundingDown : HistoryCheck::Accepted;
    r.focus = kHistDays;
    if (r.check == HistoryCheck::RoundingDown)
        std::snprintf(r.message, sizeof r.message, "Duration will be rounded down.");
    r.interval = static_cast<uint32_t>(interval);
    r.requested = static_cast<uint32_t>(requested);
    return r;
}

// The reverse of the sums in CheckHistoryEntry. 120 buckets of 30 seconds make 3600 seconds, which
// become 1 hour with the other duration fields 0, and an interval of 0 minutes 30 seconds.
HistoryEntryFields HistoryEntryFieldsOf(uint32_t requested, uint32_t interval) {
    HistoryEntryFields f = {};
    // Widened before the multiplication, because two 32-bit factors can give a product that 32
    // bits do not hold.
    uint64_t rest = uint64_t{requested} * interval;
    f.days = static_cast<uint32_t>(rest / 86400);
    rest %= 86400;
    f.hours = static_cast<uint32_t>(rest / 3600);
    rest %= 3600;
    f.minutes = static_cast<uint32_t>(rest / 60);
    f.seconds = static_cast<uint32_t>(rest % 60);
    f.intervalMinutes = interval / 60;
    f.intervalSeconds = interval % 60;
    return f;
}

bool IsInterfaceSource(const uint32_t* arcs, uint32_t count, uint32_t ifIndex) {
    // The count is tested before the arcs are read: ten fixed arcs plus the interface number. A
    // zeroed row has count 0 and is turned away here.
    if (count != 11)
        return false;
    for (uint32_t i = 0; i < 10; ++i)
        if (arcs[i] != kIfIndexArcs[i])
            return false;
    return arcs[10] == ifIndex;
}

// ---- The window ----------------------------------------------------------

namespace {

// Byte offsets into the window's extra memory. A word takes two bytes and a long four, so a new
// field must not overlap its neighbours: the uptime fills 10 to 13 and the candidate starts at 14.
// The class has to reserve at least 28 bytes.
constexpr int kCommClass = 0;  // long
constexpr int kClaiming = 4;   // word: the createRequest before the dialog is out
constexpr int kMadeValid = 16; // word: the step under way ends with the row made valid
constexpr int kRowHandle = 6;  // word
constexpr int kIfIndex = 8;    // word
constexpr int kUptime = 10;    // long: the agent's last sysUpTime
constexpr int kCandidate = 14; // word
constexpr int kOutage = 20;    // word: a reception failure was shown
constexpr int kLastSet = 22;   // word: the row just made valid, for the buckets check
constexpr int kRecord = 24;    // long

// The ids run without a gap of meaning for ShowChildren, which is given the range 0 to 12 when the
// window appears; a child numbered above 12 would need that call changed.
enum : int {
    kBanner = 0, kList = 1, kHead = 2, kIfLabel = 4, kIfText = 5, kCancel = 6, kHelp = 7,
    kView = 8, kCreate = 9, kDelete = 10, kModify = 11, kRefresh = 12,
};
enum : int { kDlgOk = 110, kDlgCancel = 111, kDlgHelp = 109 };
// The modes must differ from 0, because the dialog writes 0 into the row to report a cancel.
constexpr uint16_t kModeCreate = 9, kModeModify = 11;

// kCreateFree, kClaimed and kReadDone are posted by this window to itself to continue a chain from
// the message queue; the others are named in the poll requests or the set sequence below.
constexpr UINT kWalkComplete = 2039, kWalkEnd = 2038, kProbeComplete = 2098, kProbeEnd = 2097,
               kControlComplete = 2101, kControlValue = 2102,
               kStepDone = 2103, kCreateFree = 2123, kClaimed = 2124, kReadDone = 2125, kUptimeComplete = 2024;
constexpr uint32_t kSourceArcs = 49;

#pragma pack(push, 1)
// The one block behind kRowHandle. The walk, the dialog and the sets take turns with it, so its
// content belongs to whichever step is under way, and the walk and read steps clear it before new
// values arrive.
struct HistoryControlRow {
    // Number of arcs in use; 0 means no usable data source was stored, which IsInterfaceSource
    // rejects.
    uint32_t sourceCount;
    uint32_t source[kSourceArcs];
    uint32_t index;
    uint32_t requested;
    uint32_t granted;
    uint32_t interval;
    // Set before the dialog opens and compared after it closes: unchanged means OK, 0 means
    // cancelled.
    uint16_t mode;
    char owner[128];
};
#pragma pack(pop)

const char kStatusObject[] = "historyControlStatus";

// The first member is the id that comes back as wParam with a value, and storeValue switches on
// it. The probe request uses just the first entry, so the index has to stay in front.
const PollAttribute kRowAttributes[] = {
    {1, "historyControlIndex", nullptr, 0, 0},           {2, "historyControlDataSource", nullptr, 0, 0},
    {3, "historyControlBucketsRequested", nullptr, 0, 0}, {4, "historyControlBucketsGranted", nullptr, 0, 0},
    {5, "historyControlInterval", nullptr, 0, 0},         {6, "historyControlOwner", nullptr, 0, 0},
};
// Id 7 keeps clear of the row attributes 1 to 6, because walk values and uptime values arrive
// under the same message and are told apart by this id.
const PollAttribute kUptimeAttributes[] = {{7, "sysUpTime", nullptr, 0, 0}};
const PollRequestDef kWalk = {4, "RMON_HISTORYLS", 0, kWalkComplete, kMsgValue, kMsgOther, kWalkEnd, kRowAttributes, 6};
const PollRequestDef kProbe = {3010, "RMON_HISTCR", 0, kProbeComplete, kMsgValue, kMsgOther, kProbeEnd,
                               kRowAttributes, 1};
// One id for the read of any row: the instance chooses the row, so no
// index can make it meet another request's id.
const PollRequestDef kControl = {3030, "RMON_HIST_CONTROL", 0, kControlComplete, kControlValue, kMsgOther, kMsgEnd,
                                 kRowAttributes, 6};
const PollRequestDef kUptimeRequest = {2700, "RMON_SYS_UPTIME", 10, kUptimeComplete, kMsgValue, kMsgOther, kMsgEnd,
                                       kUptimeAttributes, 1};

// The window's set sequence; one per window, kept beside it.
struct WindowState {
    HWND hwnd;
    RowSetSequence sequence;
};
// One slot per open window, with a null hwnd marking a free slot. With eight windows open, a ninth
// finds no slot and its creation fails.
WindowState g_states[8];

// Searches for an existing slot before taking a free one, so a window does not end up with two.
// Creation passes claim; the other callers just look up and must expect null.
RowSetSequence* sequenceOf(HWND hwnd, bool claim = false) {
    for (WindowState& s : g_states)
        if (s.hwnd == hwnd)
            return &s.sequence;
    if (claim)
        for (WindowState& s : g_states)
            if (!s.hwnd) {
                s.hwnd = hwnd;
                return &s.sequence;
            }
    return nullptr;
}
// Resets the whole slot, the sequence included, so the next window that takes it starts without
// leftovers.
void releaseSequence(HWND hwnd) {
    for (WindowState& s : g_states)
        if (s.hwnd == hwnd)
            s = WindowState{};
}

DeviceRecord* recordOf(HWND hwnd) { return static_cast<DeviceRecord*>(GetWindowPtr(hwnd, kRecord)); }
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kCommClass)); }
uint32_t ifIndexOf(HWND hwnd) { return GetWindowWord(hwnd, kIfIndex); }

// The row block stays locked only while one message handles it.
struct LockedHistoryRow : LockedRow<HistoryControlRow> {
    explicit LockedHistoryRow(HWND hwnd) : LockedRow(hwnd, kRowHandle) {}
};

// View, Modify and Delete act on a selected line, so the callers pass `all` according to whether
// the list has one; Create and Refresh work on an empty list too.
void enableActions(HWND hwnd, bool all) {
    EnableWindow(GetDlgItem(hwnd, kCreate), TRUE);
    EnableWindow(GetDlgItem(hwnd, kRefresh), TRUE);
    for (int id : {kView, kModify, kDelete})
        EnableWindow(GetDlgItem(hwnd, id), all ? TRUE : FALSE);
}
void disableActions(HWND hwnd) {
    for (int id : {kView, kCreate, kModify, kDelete, kRefresh})
        EnableWindow(GetDlgItem(hwnd, id), FALSE);
}

// The common end of the create, change and delete chains as well as the Refresh button. The
// buttons stay disabled until onWalkEnd turns them on, which keeps a second action from using the
// row block during the walk.
void startWalk(HWND hwnd) {
    disableActions(hwnd);
    SendDlgItemMessage(hwnd, kList, LB_RESETCONTENT, 0, 0);
    // The search for a free index starts over with the list; onWalkComplete raises it as rows come
    // in.
    SetWindowWord(hwnd, kCandidate, 1);
    if (LockedHistoryRow r(hwnd); r.row)
        std::memset(r.row, 0, sizeof *r.row);
    char community[kCommunityText];
    ProbeCommunity(recordOf(hwnd), community);
    SETCOMMUNITYNAME(classOf(hwnd), community);
    uint32_t zero = 0;
    // The walk starts from instance 0, below the lowest row index, so row 1 is found as well. If
    // the request does not start, no end message will follow, and the buttons have to be turned on
    // here.
    if (!StartPollRequest(classOf(hwnd), hwnd, kWalk, 1, &zero, 1, community))
        enableActions(hwnd, false);
}

// Once per outage: a probe that stops answering must not open a box for
// every poll of the repeating sysUpTime.
void receptionFailure(HWND hwnd) {
    if (GetWindowWord(hwnd, kOutage))
        return;
    SetWindowWord(hwnd, kOutage, 1);
    FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
}

// Files one attribute under its row field. `modify` marks the read before the change dialog, which
// treats the data source and the bucket count differently from the walk.
void storeValue(HistoryControlRow& row, WPARAM attr, LPARAM value, bool modify) {
    switch (attr) {
    case 1:
        row.index = NumberValue(value);
        break;
    case 2: {
        const auto* v = reinterpret_cast<const AttributeValueOid*>(value);
        row.sourceCount = 0;
        // A source longer than the array is dropped as a whole rather than cut, leaving count 0.
        // For a change it is not kept, since queueRowSets sends the source for a new row alone.
        if (!modify && v->count <= kSourceArcs) {
            row.sourceCount = v->count;
            std::memcpy(row.source, v->subids, v->count * sizeof(uint32_t));
        }
        break;
    }
    case 3:
        if (!modify)
            row.requested = NumberValue(value);
        break;
    case 4:
        row.granted = NumberValue(value);
        // The change dialog starts from what the agent granted: a row asked for 500 buckets and
        // given 100 opens with the duration of 100. Case 3 skips its value in this mode, so the
        // order of arrival does not matter.
        if (modify)
            row.requested = row.granted;
        break;
    case 5:
        row.interval = NumberValue(value);
        break;
    case 6:
        CopyStringValue(value, row.owner, sizeof row.owner);
        break;
    default:
        break;
    }
}

// Handles one finished row of the walk, then asks for the next. The block is cleared in between,
// so a value absent from the next row reads as 0 and not as this row's.
void onWalkComplete(HWND hwnd) {
    LockedHistoryRow r(hwnd);
    if (!r.row)
        return;
    // Finds the lowest free index, given that rows come in ascending order. Rows 1, 2 and 4 move
    // the candidate to 2, then 3, where it stays. This runs before the interface filter, because
    // rows of other interfaces occupy indexes too.
    if (r.row->index == GetWindowWord(hwnd, kCandidate))
        SetWindowWord(hwnd, kCandidate, WORD(GetWindowWord(hwnd, kCandidate) + 1));
    // The agent may grant fewer buckets than asked: the walk after a
    // create or a change reads both, so no request of its own is needed.
    const bool checkBuckets = r.row->index && r.row->index == GetWindowWord(hwnd, kLastSet);
    if (checkBuckets)
        SetWindowWord(hwnd, kLastSet, 0);
    // The walk passes over the rows of the whole table; those sampling another interface are
    // counted above but not listed.
    if (IsInterfaceSource(r.row->source, r.row->sourceCount, ifIndexOf(hwnd))) {
        char interval[40], duration[40], line[256];
        FormatSeconds(r.row->interval, interval, sizeof interval);
        FormatSeconds(uint64_t{r.row->granted} * r.row->interval, duration, sizeof duration);
        // Index first, then the interval after the first tab: selectedIndex and the View command
        // read the line back by these positions.
        std::snprintf(line, sizeof line, "%u\t%s\t%s\t%s", r.row->index, interval, duration, r.row->owner);
        SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        // Selects the first line added, so the buttons that need a selection have one when the
        // walk ends.
        if (SendDlgItemMessage(hwnd, kList, LB_GETCURSEL, 0, 0) == LB_ERR)
            SendDlgItemMessage(hwnd, kList, LB_SETCURSEL, 0, 0);
    }
    // Compared before the block is cleared, which would make both counts 0; the box itself waits
    // until the next request is out.
    const bool truncated = checkBuckets && r.row->granted < r.row->requested;
    std::memset(r.row, 0, sizeof *r.row);
    StartPollRequest(classOf(hwnd), hwnd, kWalk, 0, nullptr, 1, nullptr);
    if (truncated)
        MessageBox(hwnd, "Duration truncated due to limited resources.", "RMON History Control Entry", MB_OK);
}

void onWalkEnd(HWND hwnd, LONG status) {
    const bool normal = isNormalEnd(status);
    // The walk and the repeating uptime ask the same agent: one box tells
    // an outage, whichever of them meets it first; the lines so far stay.
    if (normal)
        SetWindowWord(hwnd, kOutage, 0);
    else
        receptionFailure(hwnd);
    // After a failed walk the lines stay visible, but the actions on a line remain off until a
    // walk ends normally.
    enableActions(hwnd, normal && SendDlgItemMessage(hwnd, kList, LB_GETCOUNT, 0, 0) > 0);
}

// The index at the start of the selected line; false without a selection.
bool selectedIndex(HWND hwnd, uint32_t& index, char* line, size_t size) {
    LRESULT at = SendDlgItemMessage(hwnd, kList, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR || size < 2)
        return false;
    line[0] = 0;
    SendDlgItemMessage(hwnd, kList, LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(line));
    const char* p = line;
    while (*p && (*p < '0' || *p > '9'))
        ++p;
    index = static_cast<uint32_t>(HANDYTEXTTOLONG(p));
    return index != 0;
}

// Sends the first queued set. If even that cannot start, no answer will come, so the failure is
// told and the list rebuilt here instead of in stepOutcome.
void runSequence(HWND hwnd) {
    RowSetSequence* seq = sequenceOf(hwnd);
    if (seq && seq->start() == RowSetSequence::Outcome::Failed) {
        SetWindowWord(hwnd, kClaiming, 0);
        FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
        startWalk(hwnd);
    }
}

// Closes a set sequence. Pending means more sets are on their way, and nothing may change yet;
// success and failure both lead to a walk, which shows what the agent now holds and turns the
// buttons on again.
void stepOutcome(HWND hwnd, RowSetSequence::Outcome outcome) {
    if (outcome == RowSetSequence::Outcome::Pending)
        return;
    if (outcome == RowSetSequence::Outcome::Done && GetWindowWord(hwnd, kMadeValid)) {
        // Remembers the row for onWalkComplete, which compares granted with requested buckets when
        // the walk passes this index.
        if (RowSetSequence* seq = sequenceOf(hwnd))
            SetWindowWord(hwnd, kLastSet, WORD(seq->index()));
    }
    SetWindowWord(hwnd, kMadeValid, 0);
    if (outcome == RowSetSequence::Outcome::Failed)
        FAULTSHOWID(g_instance, kStrSetFailed, hwnd); // once per step
    startWalk(hwnd);
}

BOOL CALLBACK HistoryControlDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// Runs the dialog on the row block; true on OK.
bool runDialog(HWND hwnd, uint16_t mode) {
    {
        LockedHistoryRow r(hwnd);
        if (!r.row)
            return false;
        r.row->mode = mode;
    }
    DialogBoxParam(g_instance, "RMHISTCR", hwnd, HistoryControlDialogProc, LPARAM(hwnd));
    LockedHistoryRow r(hwnd);
    return r.row && r.row->mode == mode;
}

// The status goes last, so the row becomes valid with its values already in place. The data source
// is sent for a new row alone; a change leaves it as the agent has it.
void queueRowSets(RowSetSequence& seq, const HistoryControlRow& row, bool create) {
    if (create)
        seq.addOid("historyControlDataSource", row.source, static_cast<uint16_t>(row.sourceCount));
    seq.addNumber("historyControlBucketsRequested", row.requested);
    seq.addNumber("historyControlInterval", row.interval);
    seq.addText("historyControlOwner", row.owner);
    seq.addStatus(kStatusValid);
}

// Second step of Create, reached when the probe found the candidate index unused. Fills the block
// with the new row's defaults and asks the agent to reserve the index.
void onCreateFree(HWND hwnd) {
    RowSetSequence* seq = sequenceOf(hwnd);
    const uint32_t index = GetWindowWord(hwnd, kCandidate);
    {
        LockedHistoryRow r(hwnd);
        if (!r.row || !seq)
            return;
        std::memset(r.row, 0, sizeof *r.row);
        r.row->index = index;
        r.row->sourceCount = 11;
        std::memcpy(r.row->source, kIfIndexArcs, sizeof kIfIndexArcs);
        r.row->source[10] = ifIndexOf(hwnd);
        // The dialog opens on 120 buckets of 30 seconds, that is one hour.
        r.row->requested = 120;
        r.row->interval = 30;
        MakeOwnerText(r.row->owner, sizeof r.row->owner);
    }
    // The index is claimed before the dialog, so that no other manager
    // takes it while the user types; the dialog opens once the agent agreed.
    SetWindowWord(hwnd, kClaiming, 1);
    seq->begin(classOf(hwnd), hwnd, kStatusObject, index, kStepDone, kMsgSetFailed, true);
    seq->addStatus(kStatusCreateRequest);
    runSequence(hwnd);
}

// Third step of Create: the index is reserved, and the user now fills in the row. The block was
// prepared by onCreateFree and is rewritten by the dialog on OK.
void onClaimed(HWND hwnd) {
    RowSetSequence* seq = sequenceOf(hwnd);
    // Taken from the sequence, which reserved it, before begin starts the sequence anew for the
    // same row.
    const uint32_t index = seq->index();
    const bool ok = runDialog(hwnd, kModeCreate);
    if (!IsWindow(hwnd))
        return; // the window withdrew the row as it went
    LockedHistoryRow r(hwnd);
    seq->begin(classOf(hwnd), hwnd, kStatusObject, index, kStepDone, kMsgSetFailed, true);
    // On cancel the reserved row is set to invalid, which removes it; otherwise it would remain on
    // the agent half made.
    if (ok && r.row) {
        queueRowSets(*seq, *r.row, true);
        SetWindowWord(hwnd, kMadeValid, 1);
    }
    else
        seq->addStatus(kStatusInvalid);
    runSequence(hwnd);
}

// Second step of Modify, with the row freshly read from the agent into the block.
void onControlComplete(HWND hwnd) {
    RowSetSequence* seq = sequenceOf(hwnd);
    if (!seq)
        return;
    uint32_t index = 0;
    {
        LockedHistoryRow r(hwnd);
        if (!r.row)
            return;
        index = r.row->index;
    }
    // Nothing goes to the agent unless the user confirms: a cancelled
    // change leaves the row exactly as it was.
    if (!runDialog(hwnd, kModeModify)) {
        if (IsWindow(hwnd))
            startWalk(hwnd);
        return;
    }
    LockedHistoryRow r(hwnd);
    seq->begin(classOf(hwnd), hwnd, kStatusObject, index, kStepDone, kMsgSetFailed, false);
    // RMON does not allow these columns to change while the row is valid, so it is taken out of
    // that state first; queueRowSets ends by making it valid again.
    seq->addStatus(kStatusUnderCreation);
    queueRowSets(*seq, *r.row, false);
    SetWindowWord(hwnd, kMadeValid, 1);
    runSequence(hwnd);
}

void onCommand(HWND hwnd, int id) {
    char line[256];
    uint32_t index = 0;
    switch (id) {
    case kRefresh:
        startWalk(hwnd);
        break;
    case kCreate:
        disableActions(hwnd);
        {
            const uint32_t candidate = GetWindowWord(hwnd, kCandidate);
            // Reads just the candidate's index from the agent. An answer means the row exists by
            // now, and the case kProbeComplete reports it; an end classified as free goes on to
            // onCreateFree.
            if (!StartPollRequest(classOf(hwnd), hwnd, kProbe, 1, &candidate, 0, nullptr))
                startWalk(hwnd);
        }
        break;
    case kModify:
        if (!selectedIndex(hwnd, index, line, sizeof line))
            break;
        disableActions(hwnd);
        // Cleared before the read, so the dialog does not show values left from an earlier step.
        if (LockedHistoryRow r(hwnd); r.row)
            std::memset(r.row, 0, sizeof *r.row);
        if (!StartPollRequest(classOf(hwnd), hwnd, kControl, 1, &index, 0, nullptr))
            startWalk(hwnd);
        break;
    case kDelete: {
        if (!selectedIndex(hwnd, index, line, sizeof line))
            break;
        char ask[48];
        std::snprintf(ask, sizeof ask, "Delete index %u?", index);
        if (MessageBox(hwnd, ask, "Delete entry", MB_OKCANCEL) != IDOK)
            break;
        RowSetSequence* seq = sequenceOf(hwnd);
        if (!seq)
            break;
        disableActions(hwnd);
        seq->begin(classOf(hwnd), hwnd, kStatusObject, index, kStepDone, kMsgSetFailed, false);
        seq->addStatus(kStatusInvalid);
        runSequence(hwnd);
        break;
    }
    case kView: {
        if (!selectedIndex(hwnd, index, line, sizeof line))
            break;
        // The interval is the second column; the agent's uptime must cover it.
        const char* tab = std::strchr(line, '\t');
        unsigned h = 0, m = 0, s = 0;
        if (!tab || std::sscanf(tab + 1, "%2u:%2u:%2u", &h, &m, &s) != 3)
            break;
        // sysUpTime counts hundredths of a second, so the interval is scaled to match: "00:00:30"
        // becomes 3000. Until the first uptime answer the stored value is 0, and the box appears.
        const uint64_t ticks = ((uint64_t{h} * 60 + m) * 60 + s) * 100;
        if (uint64_t{static_cast<uint32_t>(GetWindowLong(hwnd, kUptime))} < ticks) {
            MessageBox(hwnd, "First sample not yet completed", "RMON History", MB_OK);
            break;
        }
        // The record's type now, not when the list was opened: the
        // interfaces window may have turned to another agent since.
        DeviceRecord* record = recordOf(hwnd);
        const InterfaceSlot* slot = SlotOf(record, int32_t(ifIndexOf(hwnd)));
        // An interface without a slot in the record falls to the second window, the same as a type
        // other than 9.
        HWND samples = slot && slot->ifType == 9
                           ? CreateTokenRingHistoryWindow(GetParent(hwnd), g_instance, int32_t(index), 10, 60, record)
                           : CreateHistoryWindow(GetParent(hwnd), g_instance, int32_t(index), 10, 60, record);
        HANDYNEWCHILDWINDOW(hwnd, samples);
        ShowNewWindow(hwnd, samples);
        break;
    }
    case kHelp:
        HANDYSHOWHELP(hwnd, 127, "rmon");
        break;
    case kCancel:
        DestroyWindow(hwnd);
        break;
    default:
        break;
    }
}

// The two arrays pair up by position; WM_INITDIALOG uses the same order to fill the fields. A new
// field has to be added at the same place in both.
void readFields(HWND dlg, HistoryEntryFields& f) {
    const int ids[] = {kHistIntervalMin, kHistIntervalSec, kHistDays, kHistHours, kHistMinutes, kHistSeconds};
    uint32_t* out[] = {&f.intervalMinutes, &f.intervalSeconds, &f.days, &f.hours, &f.minutes, &f.seconds};
    for (int i = 0; i < 6; ++i) {
        BOOL ok = FALSE;
        UINT v = GetDlgItemInt(dlg, ids[i], &ok, FALSE);
        *out[i] = ok ? v : 0;
    }
}

// Works on the owner window's row block: filled in at the start, written back on OK. A refused
// entry or a declined rounding returns before EndDialog, so the dialog stays open with the user's
// text.
BOOL CALLBACK HistoryControlDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    HWND owner = GetParent(dlg);
    switch (msg) {
    case WM_INITDIALOG: {
        LockedHistoryRow r(owner);
        if (!r.row)
            return TRUE;
        const HistoryEntryFields f = HistoryEntryFieldsOf(r.row->requested, r.row->interval);
        const int ids[] = {kHistIntervalMin, kHistIntervalSec, kHistDays, kHistHours, kHistMinutes, kHistSeconds};
        const uint32_t values[] = {f.intervalMinutes, f.intervalSeconds, f.days, f.hours, f.minutes, f.seconds};
        for (int i = 0; i < 6; ++i)
            SetDlgItemInt(dlg, ids[i], values[i], FALSE);
        SetDlgItemInt(dlg, kHistIndex, r.row->index, FALSE);
        SendDlgItemMessage(dlg, kHistOwner, EM_LIMITTEXT, 127, 0);
        SetDlgItemText(dlg, kHistOwner, r.row->owner);
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam == kDlgOk) {
            HistoryEntryFields f = {};
            readFields(dlg, f);
            HistoryEntryResult res = CheckHistoryEntry(f);
            if (res.check == HistoryCheck::Refused) {
                MessageBox(dlg, res.message, nullptr, MB_OK);
                SetFocus(GetDlgItem(dlg, res.focus));
                return TRUE;
            }
            if (res.check == HistoryCheck::RoundingDown &&
                MessageBox(dlg, res.message, nullptr, MB_OKCANCEL) != IDOK) {
                SetFocus(GetDlgItem(dlg, kHistDays));
                return TRUE;
            }
            // Locked after the message boxes, once the values are accepted. The mode is left as it
            // is, which runDialog reads as OK.
            LockedHistoryRow r(owner);
            if (r.row) {
                r.row->interval = res.interval;
                r.row->requested = res.requested;
                GetDlgItemText(dlg, kHistOwner, r.row->owner, 106);
            }
            EndDialog(dlg, IDOK);
        } else if (wParam == kDlgCancel || wParam == IDCANCEL) {
            // The cancel is told through the block, since runDialog does not look at the value
            // given to EndDialog.
            if (LockedHistoryRow r(owner); r.row)
                r.row->mode = 0;
            EndDialog(dlg, IDCANCEL);
        } else if (wParam == kDlgHelp) {
            HANDYSHOWHELP(dlg, 217, "rmon");
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// The five action buttons start disabled and are turned on by enableActions when the first walk
// ends or cannot start; Cancel and Help work from the beginning.
const ChildControl kChildren[] = {
    {kHead, nullptr, "Index           Interval              Duration              Owner", 10, 70, 360, 16, 0},
    {kIfLabel, nullptr, "Interface:", 10, 50, 70, 16, 0},
    {kIfText, nullptr, "", 80, 50, 200, 16, 0},
    {kList, "listbox", "", 10, 87, 380, 100,
     LBS_NOTIFY | LBS_USETABSTOPS | WS_BORDER | WS_VSCROLL | WS_CLIPSIBLINGS | WS_CLIPCHILDREN},
    {kCancel, "button", "Cancel", 322, 208, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kHelp, "button", "Help", 322, 183, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kView, "button", "View", 10, 183, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kCreate, "button", "Create", 71, 183, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kRefresh, "button", "Refresh", 132, 183, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kModify, "button", "Modify", 10, 208, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kDelete, "button", "Delete", 71, 208, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
};

bool createChildren(HWND hwnd, DeviceRecord* record, uint32_t ifIndex) {
    if (!TITLECREATEDEVICE(g_instance, hwnd, 0, 0, 0, kBanner, record->agent.ip, 0, record->community, "sysName"))
        return false;
    ChildLook look;
    look.labelBack = RGB(255, 255, 255);
    if (!CreateChildControls(hwnd, g_instance, kChildren, look))
        return false;
    // Three stops for the three tabs that separate index, interval, duration and owner in a line.
    static const int tabs[] = {32, 80, 140};
    SetUpList(hwnd, kList, tabs, 3, 1200);
    SetInterfaceText(hwnd, kIfText, record, int32_t(ifIndex));
    return true;
}

} // namespace

// Builds the window in dependency order: the window bytes, the sequence slot, the children, the
// comm class, the row block, and the requests last. From the moment the window exists, a failure
// goes through DestroyWindow, so WM_DESTROY does the clean-up.
HWND CreateHistoryListWindow(HWND parent, HINSTANCE instance, int32_t ifIndex, int x, int y, DeviceRecord* record) {
    if (!record)
        return 0;
    HWND hwnd = CreateWindow("RMONHistoryList", "RMON History List", WS_POPUP | WS_BORDER | WS_SYSMENU | WS_DLGFRAME,
                             x, y, 400, 255, parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    SetWindowWord(hwnd, kIfIndex, WORD(ifIndex));
    SetWindowWord(hwnd, kCandidate, 1);
    SetWindowPtr(hwnd, kRecord, record);
    if (!sequenceOf(hwnd, true) || !createChildren(hwnd, record, uint32_t(ifIndex)) ||
        !OpenProbeClass(hwnd, GetDlgItem(hwnd, kBanner), record, kCommClass)) {
        DestroyWindow(hwnd);
        return 0;
    }
    HGLOBAL row = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(HistoryControlRow));
    if (!row) {
        FAULTSHOWID(instance, kStrLowMemory, hwnd);
        DestroyWindow(hwnd);
        return 0;
    }
    // The handle has to be stored before startWalk, which clears the block through it, and before
    // the first values arrive.
    SetWindowWord(hwnd, kRowHandle, WORD(row));
    startWalk(hwnd);
    StartPollRequest(classOf(hwnd), hwnd, kUptimeRequest, 0, nullptr, 0, record->community);
    return hwnd;
}

// Receives the poll answers, the set results and the window's own posted steps. Values come one
// attribute at a time and are gathered in the row block; the complete or end message that follows
// moves the chain on.
LRESULT CALLBACK RMONHISTORYLISTWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgValue:
        if (wParam == 7) {
            SetWindowLong(hwnd, kUptime, LONG(NumberValue(lParam)));
            // An uptime answer shows the agent is back, so the next failure may open a box again.
            SetWindowWord(hwnd, kOutage, 0);
        } else if (LockedHistoryRow r(hwnd); r.row && lParam) {
            storeValue(*r.row, wParam, lParam, false);
        }
        return 0;
    case kControlValue:
        if (LockedHistoryRow r(hwnd); r.row && lParam)
            storeValue(*r.row, wParam, lParam, true);
        return 0;
    case kWalkComplete:
        onWalkComplete(hwnd);
        return 0;
    case kWalkEnd:
        onWalkEnd(hwnd, LONG(lParam));
        return 0;
    case kProbeComplete:
        // The read succeeded, so the index is taken, for instance by another manager since the
        // walk. The new walk looks for a free one again.
        MessageBox(hwnd, "History Create Failed", nullptr, MB_OK);
        startWalk(hwnd);
        return 0;
    case kProbeEnd:
        if (ClassifyProbeEnd(LONG(lParam)) == ProbeEnd::Free) {
            PostMessage(hwnd, kCreateFree, 0, 0);
        } else {
            FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
            enableActions(hwnd, SendDlgItemMessage(hwnd, kList, LB_GETCOUNT, 0, 0) > 0);
        }
        return 0;
    case kCreateFree:
        onCreateFree(hwnd);
        return 0;
    case kClaimed:
        onClaimed(hwnd);
        return 0;
    case kReadDone:
        onControlComplete(hwnd);
        return 0;
    case kControlComplete:
        // Posted rather than called, because onControlComplete opens a modal dialog, which should
        // not run inside the delivery of the answer.
        PostMessage(hwnd, kReadDone, 0, 0);
        return 0;
    case kMsgEnd:
        if (!isNormalEnd(LONG(lParam))) {
            receptionFailure(hwnd);
            // Reached by the failed read of a row for Modify too, after which no walk follows;
            // without this the buttons disabled for it would stay off.
            if (!IsWindowEnabled(GetDlgItem(hwnd, kRefresh)))
                enableActions(hwnd, SendDlgItemMessage(hwnd, kList, LB_GETCOUNT, 0, 0) > 0);
        }
        return 0;
    case kStepDone:
    case kMsgSetFailed:
        if (RowSetSequence* seq = sequenceOf(hwnd)) {
            // A set without an answer tells the outage in its own box; the
            // walk after it stays quiet while the agent is silent.
            if (msg == kMsgSetFailed && LONG(lParam) == POLLKIT_NO_RESPONSE)
                SetWindowWord(hwnd, kOutage, 1);
            const auto outcome = msg == kStepDone ? seq->onDone() : seq->onFailed(LONG(lParam));
            if (outcome == RowSetSequence::Outcome::Done && GetWindowWord(hwnd, kClaiming)) {
                // Cleared before the dialog, so that the answers to the sets sent after it go to
                // stepOutcome instead of opening the dialog again.
                SetWindowWord(hwnd, kClaiming, 0);
                // The dialog runs from the queue, not inside the engine's
                // delivery of this answer.
                PostMessage(hwnd, kClaimed, 0, 0);
            } else {
                if (outcome != RowSetSequence::Outcome::Pending)
                    SetWindowWord(hwnd, kClaiming, 0);
                stepOutcome(hwnd, outcome);
            }
        }
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, int(wParam));
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            ShowChildren(hwnd, 0, 12);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        // A row claimed for the dialog or its sets and not made valid goes
        // with the window, not left claimed on the agent.
        if (RowSetSequence* seq = sequenceOf(hwnd))
            seq->abandon();
        // Closed after abandon, since the sequence was begun on this comm class, and before the
        // slot and the row block are given up.
        CloseClass(hwnd, kCommClass);
        releaseSequence(hwnd);
        FreeRowBlock(hwnd, kRowHandle);
        HANDYCLOSEHELP(hwnd, "rmon");
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
