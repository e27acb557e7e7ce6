// The event dialog, for a new event and for a change of one, and the set
// steps of both.
#include <cstring>

#include "alarms.h"
#include "rmon.h"

namespace rmon {

namespace {

enum : int { kDescription = 101, kCommunity = 102, kOwner = 103, kNoAction = 120, kLogAndTrap = 123,
             kIndexLabel = 141 };
const char kEventStatus[] = "eventStatus";

// DialogBox is given the list as owner, so the dialog reaches the row through its parent and needs
// no init parameter.
HWND listOf(HWND dlg) { return GetParent(dlg); }

// Description, type, community and owner, then valid: the row as the
// dialog left it.
void queueRow(Half& half, const EventRow& row) {
    QueueText(half, "eventDescription", row.description);
    QueueNumber(half, "eventType", row.type);
    QueueText(half, "eventCommunity", row.community);
    QueueText(half, "eventOwner", row.owner);
    // Valid goes last, so the row is not made live before its other columns are set.
    QueueNumber(half, kEventStatus, kStatusValid);
}

// Runs the dialog on the row; true when the user confirmed `mode`.
bool runDialog(HWND list, uint32_t mode) {
    // The mode doubles as the dialog's verdict: OK leaves it as set here, and a different mode
    // afterwards counts as not confirmed. DialogBox's own result is checked only for -1, its
    // failure to run.
    if (EventRow* row = EventRowOf(list))
        row->mode = mode;
    const int answer = DialogBox(g_instance, "RMEVNTCR", list, RMEVENTMODIFYPROC);
    // The modal dialog runs its own message loop, in which the list may be destroyed, so the row
    // is fetched again instead of reusing the earlier pointer.
    EventRow* row = IsWindow(list) ? EventRowOf(list) : nullptr;
    return row && answer != -1 && row->mode == mode;
}

} // namespace

BOOL CALLBACK RMEVENTMODIFYPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    EventRow* row = EventRowOf(listOf(dlg));
    switch (msg) {
    case WM_INITDIALOG:
        if (!row)
            return TRUE;
        // Types 1 to 4 map onto buttons 120 to 123: type 2 checks 120 + 2 - 1 = 121. Another type
        // checks no button here.
        if (row->type >= 1 && row->type <= 4)
            CheckRadioButton(dlg, kNoAction, kLogAndTrap, kNoAction + int(row->type) - 1);
        SetFieldNumber(dlg, kIndexLabel, row->index);
        // The agent keeps 127 characters of each.
        for (int id : {kDescription, kCommunity, kOwner})
            SendDlgItemMessage(dlg, id, EM_LIMITTEXT, kRowText - 1, 0);
        SetDlgItemText(dlg, kDescription, row->description);
        SetDlgItemText(dlg, kCommunity, row->community);
        SetDlgItemText(dlg, kOwner, row->owner);
        return TRUE;
    case WM_COMMAND:
        if (!row)
            return FALSE;
        switch (int(wParam)) {
        case IDOK:
            // The size given here counts the NUL, so it matches the limit of kRowText - 1
            // characters set at init.
            GetDlgItemText(dlg, kDescription, row->description, int(kRowText));
            GetDlgItemText(dlg, kCommunity, row->community, int(kRowText));
            GetDlgItemText(dlg, kOwner, row->owner, int(kRowText));
            // The reverse of the mapping at init: button 122 gives type 3. With no button checked
            // the row keeps the type it had.
            for (int id = kNoAction; id <= kLogAndTrap; ++id)
                if (IsDlgButtonChecked(dlg, id))
                    row->type = uint32_t(id - kNoAction + 1);
            EndDialog(dlg, IDOK);
            return TRUE;
        default:
            if (int(wParam) >= kNoAction && int(wParam) <= kLogAndTrap) {
                CheckRadioButton(dlg, kNoAction, kLogAndTrap, int(wParam));
                return TRUE;
            }
            return DialogCancelOrHelp(dlg, row->mode, int(wParam), 171) ? TRUE : FALSE;
        }
    default:
        return FALSE;
    }
}

void CreateEventSequence(HWND list) {
    EventRow* row = EventRowOf(list);
    AlarmHalves* halves = HalvesOf(list);
    if (!row || !halves)
        return;
    SetWindowWord(list, kEventMode, kModeEventCreate);
    // The up time belongs to the agent and not to the event, so it is carried across the clearing
    // of the row.
    const uint32_t upTime = row->sysUpTime;
    std::memset(row, 0, sizeof *row);
    row->sysUpTime = upTime;
    row->mode = kModeEventCreate;
    row->index = GetWindowWord(list, kEventCandidate);
    std::strcpy(row->description, "<Add Description Here>");
    row->type = 2; // log
    MakeOwnerText(row->owner, sizeof row->owner);
    // Claimed first, filled once the agent agreed (as an alarm is).
    BeginStep(list, halves->event, AlarmStep::Claim, kEventStatus, row->index, false);
    QueueNumber(halves->event, kEventStatus, kStatusCreateRequest);
    RunStep(list, halves->event, false);
}

// Second half of a create: the index is already claimed on the agent while the user fills in the
// dialog. Confirming sends the columns and valid; otherwise invalid gives the claimed index back.
void EventClaimed(HWND list) {
    const bool ok = runDialog(list, kModeEventCreate);
    // Checked anew, since runDialog also returns false when the list went away during the dialog.
    EventRow* row = IsWindow(list) ? EventRowOf(list) : nullptr;
    AlarmHalves* halves = IsWindow(list) ? HalvesOf(list) : nullptr;
    if (!row || !halves)
        return;
    Half& half = halves->event;
    BeginStep(list, half, ok ? AlarmStep::Fill : AlarmStep::Withdraw, kEventStatus, row->index, false);
    if (ok)
        queueRow(half, *row);
    else
        QueueNumber(half, kEventStatus, kStatusInvalid);
    RunStep(list, half, false);
}

// True means that the sets were handed to RunStep, not that the agent accepted them.
bool EditEventSequence(HWND list) {
    if (!EventRowOf(list) || !runDialog(list, GetWindowWord(list, kEventMode)))
        return false;
    // Needs no null check: runDialog returns true only if the list still exists and has a row.
    EventRow* row = EventRowOf(list);
    AlarmHalves* halves = HalvesOf(list);
    if (!halves)
        return false;
    Half& half = halves->event;
    BeginStep(list, half, AlarmStep::Edit, kEventStatus, row->index, false);
    // The row is in underCreation while its columns change; the valid that queueRow adds at the
    // end brings it back.
    QueueNumber(half, kEventStatus, kStatusUnderCreation);
    queueRow(half, *row);
    RunStep(list, half, false);
    return true;
}

} // namespace rmon
