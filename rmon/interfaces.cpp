// The interfaces window, the console's first and main window: the agent's
// interfaces and chassis components, the collector's On and Off, and the
// buttons that open the windows of one interface. It owns the device
// record that every window it opens points into.
#include <agentctl.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <snmpcore.h>
#include <widglib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rmon.h"

namespace rmon {

namespace {

// Window bytes.
constexpr int kCommClass = 0;   // long
constexpr int kRowHandle = 4;   // word: the interface row buffer
constexpr int kRecord = 12;     // long: the device record
constexpr int kCompRow = 16;    // long: the component row buffer
// Set when the address or community changes and cleared by startWalks. In between, the list is
// empty and onCommunity is expected to start the walks.
constexpr int kRestart = 20;    // word: the walks must be restarted
// CreateInterfacesWindow sets this to 1, so that the first community message starts the walks even
// though the text equals the record's. startWalks clears it.
constexpr int kFirstStart = 22; // word
constexpr int kProbeFound = 24; // byte
constexpr int kCollFound = 25;  // byte
// Holds kOn (20) or kOff (21) while a set is under way. Neither id is 0, so 0 can mean that there
// is nothing to restore.
constexpr int kSetUndo = 26;    // word: the radio checked before a set in flight

// kOn, kOff and kFrame must stay consecutive: CheckRadioButton is given kOn to kOff as a range,
// and WM_SHOWWINDOW shows 20 to 22 as one group.
enum : int {
    kHelp = 1,
    kCancel = 2,
    kList = 3,
    kHead1 = 4,
    kHead2 = 5,
    kStatistics = 6,
    kHistory = 7,
    kHosts = 8,
    kAlarms = 9,
    kAgent = 10,
    kOn = 20,
    kOff = 21,
    kFrame = 22,
    kRingStation = 30,
};

// The two walks run at the same time on one window, so each has its own complete, value and end
// messages. The interface walk takes kMsgValue for its values.
constexpr UINT kIfComplete = 2032, kIfEnd = 2026;
constexpr UINT kChComplete = 2074, kChValue = 2075, kChEnd = 2076;
constexpr UINT kOnDone = 2090, kOffDone = 2091, kSetFailure = 2092;

#pragma pack(push, 1)
// Gathers the values of one interface row, which arrive in separate messages, until onIfComplete
// turns them into a list line and clears the buffer.
struct IfRow {
    int32_t ifIndex;
    char descr[kDescrText];
    uint16_t ifType;
    char phys[18];
    uint8_t spare[6];
};
#pragma pack(pop)
// The other fields take 4 + 2 + 18 + 6 = 30 bytes, so this holds only while kDescrText is 128.
static_assert(sizeof(IfRow) == 158, "the interface row buffer is 158 bytes");

// The leading numbers are the attribute numbers that onIfValue switches on, so a change here needs
// the same change there. The count at the end of kIfWalk must match the number of entries.
const PollAttribute kIfAttributes[] = {
    {2, "ifIndex", nullptr, 0, 0},
    {3, "ifDescr", nullptr, 0, 0},
    {4, "ifType", nullptr, 0, 0},
    {5, "ifPhysAddress", nullptr, 0, 0},
};
const PollRequestDef kIfWalk = {5, "RMON_IF", 0, kIfComplete, kMsgValue, kMsgOther, kIfEnd, kIfAttributes, 4};

// The leading numbers match the cases of onChassisValue. The order of the entries does not matter
// to that switch, but their count is repeated in kChassisWalk.
const PollAttribute kChassisAttributes[] = {
    {6, "chCompID", nullptr, 0, 0},
    {7, "chCompType", nullptr, 0, 0},
    {13, "chCompROCommStr", nullptr, 0, 0},
    {14, "chCompRWCommStr", nullptr, 0, 0},
    {8, "chCompAdminStatus", nullptr, 0, 0},
};
const PollRequestDef kChassisWalk = {2200, "RMON_CHASSIS", 0, kChComplete, kChValue, kMsgOther, kChEnd,
                                     kChassisAttributes, 5};

// The buttons that need an interface start disabled and are enabled when the walks have delivered.
// On and Off are plain radio buttons, not automatic ones, so a click leaves the mark alone until
// the code calls CheckRadioButton.
const ChildControl kChildren[] = {
    {kHead1, nullptr,
     "if         Interface                         Interface                                             Interface ",
     10, 31, 460, 16, 0},
    {kHead2, nullptr,
     "Index  PhysicalAddr                   Description                                            Type     ", 10,
     43, 460, 16, 0},
    {kList, "listbox", "", 10, 60, 460, 101, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS},
    {kCancel, "button", "Cancel", 414, 193, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kHelp, "button", "Help", 414, 168, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kStatistics, "button", "Statistics", 10, 168, 100, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kHistory, "button", "History", 10, 193, 100, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kHosts, "button", "Hosts", 210, 168, 100, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kAlarms, "button", "Alarms/Events", 110, 168, 100, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kFrame, "static", "", 210, 190, 100, 25, SS_BLACKFRAME},
    {kOn, "button", "On", 215, 193, 45, 21, BS_RADIOBUTTON | WS_DISABLED},
    {kOff, "button", "Off", 260, 193, 40, 21, BS_RADIOBUTTON | WS_DISABLED},
    {kRingStation, "button", "RingStation", 110, 193, 100, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
};

// Null until CreateInterfacesWindow has stored the record and again after freeBlocks, so a handler
// that can run outside that span must test it.
DeviceRecord* recordOf(HWND hwnd) { return static_cast<DeviceRecord*>(GetWindowPtr(hwnd, kRecord)); }
ComponentRecord* compRowOf(HWND hwnd) { return static_cast<ComponentRecord*>(GetWindowPtr(hwnd, kCompRow)); }
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kCommClass)); }

// Null text is copied as an empty string. Text that is too long is cut to size - 1 characters and
// still ends in a zero.
void copyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

// The address text as the agent's IPv4 address in network order; false
// for anything but four dotted numbers of 0 to 255.
bool parseAgent(const char* text, AgentAddress& agent) {
    DWORD value = 0;
    if (!HANDYPARSEIPADDRESS(text, &value))
        return false;
    std::memset(&agent, 0, sizeof agent);
    agent.ip[0] = BYTE(value >> 24);
    agent.ip[1] = BYTE(value >> 16);
    agent.ip[2] = BYTE(value >> 8);
    agent.ip[3] = BYTE(value);
    return true;
}

// Replaces the window's comm class with one for the record's present community and agent, so both
// must be up to date before the call. The result is stored even when it is 0, which keeps the
// deleted class from being used or deleted again.
bool newCommClass(HWND hwnd) {
    DeviceRecord* r = recordOf(hwnd);
    CommClass old = classOf(hwnd);
    if (old)
        DELETECOMMCLS(old);
    char community[kCommunityText];
    copyText(community, sizeof community, r->community);
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, community, &r->agent);
    SetWindowLong(hwnd, kCommClass, LONG(cls));
    return cls != 0;
}

// DestroyWindow runs WM_DESTROY before it returns, and that frees the record and the row buffers.
// A caller must return at once and not touch pointers it fetched earlier.
void failCommClass(HWND hwnd) {
    MessageBox(hwnd, "Can't Create Comm Class", nullptr, MB_OK);
    DestroyWindow(hwnd);
}

void enable(HWND hwnd, int id, bool on) { EnableWindow(GetDlgItem(hwnd, id), on ? TRUE : FALSE); }

// Reads the radio button and not the record's adminStatus. While a set is in flight the mark
// stands on Off, so this says false then.
bool collectorOn(HWND hwnd) { return IsDlgButtonChecked(hwnd, kOn) != 0; }

// The list is emptied and every button waits for the walks again.
void clearForRestart(HWND hwnd) {
    SendDlgItemMessage(hwnd, kList, LB_RESETCONTENT, 0, 0);
    for (int id : {kStatistics, kHistory, kHosts, kAlarms, kRingStation})
        enable(hwnd, id, false);
    // Without a collector the radio buttons are hidden and already disabled. The flag itself stays
    // set until startWalks clears it.
    if (HANDYGETWINDOWBYTE(hwnd, kCollFound)) {
        enable(hwnd, kOn, false);
        enable(hwnd, kOff, false);
        CheckRadioButton(hwnd, kOn, kOff, kOff);
    }
}

void clearComponents(DeviceRecord* r) {
    std::memset(&r->probe, 0, sizeof r->probe);
    std::memset(&r->collector, 0, sizeof r->collector);
    std::memset(&r->unused, 0, sizeof r->unused);
}

// The row block is movable and locked only while in use. Each successful lock needs one
// unlockIfRow; a null result needs none.
IfRow* lockIfRow(HWND hwnd) {
    return static_cast<IfRow*>(GlobalLock(static_cast<HGLOBAL>(GetWindowWord(hwnd, kRowHandle))));
}
void unlockIfRow(HWND hwnd) { GlobalUnlock(static_cast<HGLOBAL>(GetWindowWord(hwnd, kRowHandle))); }

// Begins both walks from the start for the record's agent and community. The comm class comes
// first because both requests run on it; if it fails the window is gone, so nothing after that may
// run.
void startWalks(HWND hwnd) {
    if (!newCommClass(hwnd)) {
        failCommClass(hwnd);
        return;
    }
    SetWindowWord(hwnd, kRestart, 0);
    SetWindowWord(hwnd, kFirstStart, 0);
    HANDYSETWINDOWBYTE(hwnd, kProbeFound, 0);
    HANDYSETWINDOWBYTE(hwnd, kCollFound, 0);
    SetWindowWord(hwnd, kSetUndo, 0);
    // These controls depend on what the agent has. handleComponent shows On, Off and the frame
    // again for a collector, and onIfComplete shows RingStation for a ring interface.
    for (int id : {kOn, kOff, kFrame, kRingStation})
        ShowWindow(GetDlgItem(hwnd, id), SW_HIDE);
    DeviceRecord* r = recordOf(hwnd);
    clearComponents(r);
    ComponentRecord* row = compRowOf(hwnd);
    // The buffer holds its own global handle, which freeBlocks needs to free it, so the handle is
    // carried across the clearing.
    HGLOBAL keep = row->handle;
    std::memset(row, 0, sizeof *row);
    row->handle = keep;
    CommClass cls = classOf(hwnd);
    uint32_t zero = 0;
    // Passing 1 and an instance of 0 begins a walk. The complete handlers ask for each following
    // row with 0 and no instance, so a walk stops if its handler does not ask again.
    StartPollRequest(cls, hwnd, kChassisWalk, 1, &zero, 1, nullptr);
    StartPollRequest(cls, hwnd, kIfWalk, 1, &zero, 1, nullptr);
}

// Takes the community shown in the agent control. A message with wParam 0 only notes a change: it
// empties the list and sets kRestart. A later one with nonzero wParam starts the walks, even if
// the text has not changed since. The very first message starts them whatever its wParam.
void onCommunity(HWND hwnd, WPARAM wParam) {
    DeviceRecord* r = recordOf(hwnd);
    char shown[kCommunityText] = {};
    OIDBOOKGETCOMMUNITY(GetDlgItem(hwnd, kAgent), shown);
    bool first = GetWindowWord(hwnd, kFirstStart) != 0;
    if (std::strcmp(shown, r->community) != 0) {
        copyText(r->community, sizeof r->community, shown);
        // With nonzero wParam and a restart already pending, the list has been cleared before and
        // the walks start just below, so a second clearing is left out.
        if (!first && (wParam == 0 || !GetWindowWord(hwnd, kRestart))) {
            clearForRestart(hwnd);
            SetWindowWord(hwnd, kRestart, 1);
        }
    }
    if ((wParam && GetWindowWord(hwnd, kRestart)) || first)
        startWalks(hwnd);
}

// Takes over a new agent address but starts nothing. It sets kRestart, and the next community
// message with nonzero wParam starts the walks. An unchanged or null address leaves the list as it
// is.
void onNewAddress(HWND hwnd, const char* text) {
    DeviceRecord* r = recordOf(hwnd);
    if (!text || std::strcmp(text, r->address) == 0)
        return;
    AgentAddress agent;
    if (!parseAgent(text, agent)) {
        // A typing error must not send requests to whatever it parses as.
        MessageBox(hwnd, "The agent's address must be four numbers from 0 to 255 joined by dots (n.n.n.n).",
                   nullptr, MB_OK);
        return;
    }
    clearForRestart(hwnd);
    copyText(r->address, sizeof r->address, text);
    r->agent = agent;
    clearComponents(r);
    // The record takes the shown community at once, so onCommunity will find no difference in the
    // text; the restart rests on kRestart alone.
    OIDBOOKGETCOMMUNITY(GetDlgItem(hwnd, kAgent), r->community);
    SetWindowWord(hwnd, kRestart, 1);
}

void onIfValue(HWND hwnd, WPARAM attr, LPARAM value) {
    IfRow* row = lockIfRow(hwnd);
    if (!row)
        return;
    switch (attr) {
    case 2:
        row->ifIndex = int32_t(NumberValue(value));
        break;
    case 3:
        CopyStringValue(value, row->descr, sizeof row->descr);
        break;
    case 4:
        row->ifType = uint16_t(NumberValue(value));
        break;
    case 5:
        // This case reads the count and bytes through the pointer itself, so a null value must be
        // skipped. The field then stays empty from the last clearing.
        if (value) {
            const auto* v = reinterpret_cast<const AttributeValueString*>(value);
            FormatPhysAddress(v->bytes, v->count, row->phys, sizeof row->phys);
        }
        break;
    default:
        break;
    }
    unlockIfRow(hwnd);
}

// Ends one interface row: keeps it in its slot, adds its line to the list, clears the buffer and
// asks for the next row.
void onIfComplete(HWND hwnd) {
    DeviceRecord* r = recordOf(hwnd);
    IfRow* row = lockIfRow(hwnd);
    if (!row)
        return;
    // Only interfaces 1 to 7 have a slot; an agent's 0 or negative index
    // must not reach before the slots.
    if (row->ifIndex >= 1 && row->ifIndex <= kSlots) {
        // Slots count from 0 and interfaces from 1, so interface 3 goes to slots[2]. Interface 12
        // gets no slot but is still listed below.
        InterfaceSlot& slot = r->slots[row->ifIndex - 1];
        slot.ifIndex = row->ifIndex;
        copyText(slot.descr, sizeof slot.descr, row->descr);
        slot.ifType = row->ifType;
    }
    const char* type = IfTypeName(row->ifType);
    char line[320];
    // The index must come first, because selectedIf reads it back from the line's text. The three
    // tabs match the three tab stops set in createChildren.
    std::snprintf(line, sizeof line, "%d\t%s\t%s\t%s", row->ifIndex, row->phys, row->descr, type ? type : "");
    SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    if (row->ifType == 9)
        ShowWindow(GetDlgItem(hwnd, kRingStation), SW_SHOWNA);
    // The first row to arrive becomes the selection, so the buttons have an interface to work on.
    // A choice the user made while rows were still arriving is kept.
    if (SendDlgItemMessage(hwnd, kList, LB_GETCURSEL, 0, 0) == LB_ERR)
        SendDlgItemMessage(hwnd, kList, LB_SETCURSEL, 0, 0);
    // Cleared before the next request, so that an attribute absent from the next row does not show
    // this row's value.
    std::memset(row, 0, sizeof *row);
    unlockIfRow(hwnd);
    StartPollRequest(classOf(hwnd), hwnd, kIfWalk, 0, nullptr, 1, nullptr);
}

// Enables the buttons once the interface walk has ended. After a failed walk, or one that listed
// nothing, they stay disabled.
void onIfEnd(HWND hwnd, LONG status) {
    if (!isNormalEnd(status)) {
        FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
        return;
    }
    if (SendDlgItemMessage(hwnd, kList, LB_GETCOUNT, 0, 0) <= 0)
        return;
    for (int id : {kStatistics, kHistory, kAlarms, kRingStation})
        enable(hwnd, id, true);
    // The host windows need a collector that is on, when there is one.
    enable(hwnd, kHosts, !HANDYGETWINDOWBYTE(hwnd, kCollFound) || collectorOn(hwnd));
}

void onChassisValue(HWND hwnd, WPARAM attr, LPARAM value) {
    ComponentRecord* row = compRowOf(hwnd);
    if (!row || !value)
        return;
    switch (attr) {
    case 6:
        row->id = int32_t(NumberValue(value));
        break;
    case 7: {
        const auto* v = reinterpret_cast<const AttributeValueOid*>(value);
        // An identifier longer than the field is not kept: the row then
        // names no known component.
        if (v->count >= 1 && v->count <= kCompTypeArcs) {
            row->typeCount = v->count;
            std::memcpy(row->typeArcs, v->subids, v->count * sizeof(uint32_t));
        } else {
            row->typeCount = 0;
        }
        break;
    }
    case 8:
        row->adminStatus = int32_t(NumberValue(value));
        break;
    case 13:
        CopyStringValue(value, row->roCommunity, sizeof row->roCommunity);
        break;
    case 14:
        CopyStringValue(value, row->rwCommunity, sizeof row->rwCommunity);
        break;
    default:
        break;
    }
}

// An empty community in the row does not wipe one already kept, so with several rows of the same
// type the last non-empty text wins.
void keepCommunities(ComponentRecord& into, const ComponentRecord& row) {
    if (row.roCommunity[0])
        copyText(into.roCommunity, sizeof into.roCommunity, row.roCommunity);
    if (row.rwCommunity[0])
        copyText(into.rwCommunity, sizeof into.rwCommunity, row.rwCommunity);
}

void handleComponent(HWND hwnd) {
    ComponentRecord* row = compRowOf(hwnd);
    DeviceRecord* r = recordOf(hwnd);
    // The last number of the type identifier tells the component: one ending in 6 is the probe,
    // one ending in 13 the collector. An identifier that was not kept gives 0, which matches
    // neither.
    row->type = row->typeCount ? int32_t(row->typeArcs[row->typeCount - 1]) : 0;
    if (row->type == 6) {
        HANDYSETWINDOWBYTE(hwnd, kProbeFound, 1);
        keepCommunities(r->probe, *row);
        r->probe.id = row->id;
        r->probe.type = 6;
    } else if (row->type == 13) {
        // onIfEnd reads this flag, so the two walks may end in either order: if the interfaces end
        // later, Hosts is decided there from the radio button set here.
        HANDYSETWINDOWBYTE(hwnd, kCollFound, 1);
        for (int id : {kOn, kOff, kFrame})
            ShowWindow(GetDlgItem(hwnd, id), SW_SHOWNA);
        keepCommunities(r->collector, *row);
        r->collector.id = row->id;
        r->collector.adminStatus = row->adminStatus;
        r->collector.type = 13;
        enable(hwnd, kOn, true);
        enable(hwnd, kOff, true);
        // Status 3 counts as on, the same value setCollector sends for On. Every other status is
        // shown as Off, with Hosts disabled.
        if (row->adminStatus == 3) {
            CheckRadioButton(hwnd, kOn, kOff, kOn);
            // Hosts waits for the interface list like the other buttons.
            enable(hwnd, kHosts, SendDlgItemMessage(hwnd, kList, LB_GETCOUNT, 0, 0) > 0 &&
                                     IsWindowEnabled(GetDlgItem(hwnd, kStatistics)));
        } else {
            enable(hwnd, kHosts, false);
            if (!IsDlgButtonChecked(hwnd, kOff))
                CheckRadioButton(hwnd, kOn, kOff, kOff);
        }
    }
    // An emptied row has id 0, which tells onChassisEnd that no row is waiting. It also keeps one
    // component's communities from reaching the next.
    HGLOBAL keep = row->handle;
    std::memset(row, 0, sizeof *row);
    row->handle = keep;
}

void onChassisComplete(HWND hwnd) {
    handleComponent(hwnd);
    StartPollRequest(classOf(hwnd), hwnd, kChassisWalk, 0, nullptr, 1, nullptr);
}

void onChassisEnd(HWND hwnd, LONG status) {
    // A chassis table that cannot be read leaves no probe and no
    // collector: their communities fall back to the window's.
    if (isNormalEnd(status) && compRowOf(hwnd)->id != 0)
        handleComponent(hwnd);
}

// The ifIndex of the selected line, or false when no line is selected.
bool selectedIf(HWND hwnd, int32_t& ifIndex) {
    LRESULT at = SendDlgItemMessage(hwnd, kList, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR)
        return false;
    // Holds as much as the buffer in which onIfComplete builds the line, so LB_GETTEXT, which
    // takes no length, cannot run past it.
    char line[320] = {};
    if (SendDlgItemMessage(hwnd, kList, LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(line)) == LB_ERR)
        return false;
    // The number at the start of the line is the index: a line beginning with 3 and a tab gives 3.
    ifIndex = HANDYTEXTTOLONG(line);
    return true;
}

void say(HWND hwnd, const char* text) { MessageBox(hwnd, text, nullptr, MB_OK); }

void open(HWND hwnd, HWND window) {
    HANDYNEWCHILDWINDOW(hwnd, window);
    ShowNewWindow(hwnd, window);
}

// Opens the window that belongs to the button for the selected interface, or says why its type has
// none. With no line selected it does nothing.
void onButton(HWND hwnd, int id) {
    int32_t ifIndex = 0;
    if (!selectedIf(hwnd, ifIndex))
        return;
    DeviceRecord* r = recordOf(hwnd);
    r->selectedIf = ifIndex;
    const InterfaceSlot* slot = SlotOf(r, ifIndex);
    // An interface without a slot counts as type 0, neither ethernet (6 or 7) nor ring (9). For it
    // only Alarms/Events opens a window; the other buttons show their message.
    uint16_t type = slot ? slot->ifType : 0;
    bool ethernet = type == 6 || type == 7, ring = type == 9;
    switch (id) {
    case kStatistics:
        if (ethernet || ring)
            open(hwnd, CreateStatsListWindow(0, g_instance, ifIndex, 10, 60, r));
        else
            say(hwnd, "TOKEN RING RMON STATISTICS NOT SUPPORTED AT THIS TIME");
        break;
    case kHistory:
        if (ethernet)
            open(hwnd, CreateHistoryListWindow(0, g_instance, ifIndex, 10, 60, r));
        else
            say(hwnd, ring ? "RMON TOKEN RING HISTORY NOT SUPPORTED"
                           : "RMON HISTORY STATISTICS NOT SUPPORTED ON THIS MEDIA");
        break;
    case kHosts:
        if (ethernet || ring)
            open(hwnd, CreateHostList(0, g_instance, ifIndex, 10, 60, r));
        else
            say(hwnd, "RMON HOST STATISTICS NOT SUPPORTED ON THIS MEDIA");
        break;
    case kAlarms:
        open(hwnd, CreateAlarmEventList(0, g_instance, ifIndex, 10, 60, r));
        break;
    case kRingStation:
        if (ring)
            open(hwnd, CreateRingStationWindow(0, g_instance, ifIndex, 10, 60, r));
        else
            say(hwnd, "RING STATION ONLY SUPPORTED ON TOKEN RING INTERFACES");
        break;
    default:
        break;
    }
}

// Asks the agent to turn the collector on or off. The outcome comes later as a message, so until
// then Off is shown and Hosts is disabled. A click on the button already marked sends nothing.
void setCollector(HWND hwnd, int radio) {
    if (IsDlgButtonChecked(hwnd, radio))
        return;
    DeviceRecord* r = recordOf(hwnd);
    // Must be read before the mark is moved to Off below, or a failed set would always restore
    // Off.
    int before = collectorOn(hwnd) ? kOn : kOff;
    enable(hwnd, kHosts, false);
    CheckRadioButton(hwnd, kOn, kOff, kOff);
    if (radio == kOn) {
        enable(hwnd, kOn, false);
        enable(hwnd, kOff, false);
    }
    // Stored before the set is sent, because a request that cannot be sent runs onSetFailed within
    // the SendMessage below, and that reads it.
    SetWindowWord(hwnd, kSetUndo, WORD(before));
    uint32_t instance = uint32_t(r->collector.id);
    // The collector's id selects its row; 3 asks for on and 7 for off. The success message differs
    // for the two, so the answer itself tells onSetDone which state was reached.
    uint16_t sent = SET(classOf(hwnd), hwnd, "chCompAdminStatus", 1, radio == kOn ? 3 : 7, 1, &instance,
                        radio == kOn ? kOnDone : kOffDone, kSetFailure);
    if (!sent)
        SendMessage(hwnd, kSetFailure, 0, 0);
}

// Only here does the On mark appear after a click on On. The record's status is brought into line
// with the radio button, and nothing is left to restore.
void onSetDone(HWND hwnd, bool on) {
    SetWindowWord(hwnd, kSetUndo, 0);
    enable(hwnd, kOn, true);
    enable(hwnd, kOff, true);
    enable(hwnd, kHosts, on);
    CheckRadioButton(hwnd, kOn, kOff, on ? kOn : kOff);
    recordOf(hwnd)->collector.adminStatus = on ? 3 : 7;
}

void onSetFailed(HWND hwnd) {
    // The buttons come back as they were before the set, so that the user
    // can try again.
    int before = GetWindowWord(hwnd, kSetUndo);
    SetWindowWord(hwnd, kSetUndo, 0);
    if (HANDYGETWINDOWBYTE(hwnd, kCollFound)) {
        enable(hwnd, kOn, true);
        enable(hwnd, kOff, true);
        // With 0 no earlier state is known, for instance after startWalks cleared it, and the mark
        // is left alone. If turning off failed, before is 20: On is marked again, and Hosts comes
        // back if the interface walk has enabled Statistics.
        if (before) {
            CheckRadioButton(hwnd, kOn, kOff, before);
            enable(hwnd, kHosts, before == kOn && IsWindowEnabled(GetDlgItem(hwnd, kStatistics)));
        }
    }
    FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
}

bool createChildren(HWND hwnd) {
    ChildLook look;
    look.labelText = RGB(0, 0, 0x80);
    if (!CreateChildControls(hwnd, g_instance, kChildren, look))
        return false;
    // The type column stands under its heading: at 220 it would fall
    // beyond the list's right edge in this font.
    static const int tabs[] = {20, 90, 160};
    SetUpList(hwnd, kList, tabs, 3, 0);
    return true;
}

// Frees the window's three blocks. Each slot is emptied before its block goes, and empty slots are
// skipped, so it also works for a window destroyed before the blocks were stored.
void freeBlocks(HWND hwnd) {
    if (DeviceRecord* r = recordOf(hwnd)) {
        // The handle lies inside the block, so it is read out before the block is unlocked.
        HGLOBAL h = r->handle;
        SetWindowPtr(hwnd, kRecord, nullptr);
        GlobalUnlock(h);
        GlobalFree(h);
    }
    if (ComponentRecord* row = compRowOf(hwnd)) {
        HGLOBAL h = row->handle;
        SetWindowPtr(hwnd, kCompRow, nullptr);
        GlobalUnlock(h);
        GlobalFree(h);
    }
    // This block is unlocked after each use, so unlike the other two it needs no GlobalUnlock
    // here.
    if (HGLOBAL h = static_cast<HGLOBAL>(GetWindowWord(hwnd, kRowHandle))) {
        SetWindowWord(hwnd, kRowHandle, 0);
        GlobalFree(h);
    }
}

} // namespace

// Builds the window from the command line and returns 0 if the text is malformed or any step
// fails. It does not start the walks: the first community message from the agent control does. The
// caller gets the window without its being shown here.
HWND CreateInterfacesWindow(HWND parent, HINSTANCE instance, int x, int y, LPCSTR commandLine) {
    (void)x;
    (void)y;
    // "ADDRESS COMMUNITY OV": single blanks, "OV" ending the line.
    if (!commandLine || !*commandLine)
        return 0;
    const char* first = commandLine;
    const char* p = first;
    while (*p && *p != ' ')
        ++p;
    size_t firstLen = size_t(p - first);
    if (*p)
        ++p;
    const char* second = p;
    while (*p && *p != ' ')
        ++p;
    size_t secondLen = size_t(p - second);
    if (*p)
        ++p;
    if (std::strcmp(p, "OV") != 0)
        return 0;
    std::string address(first, firstLen), community(second, secondLen);
    AgentAddress agent;
    if (!parseAgent(address.c_str(), agent))
        return 0;

    // WM_CREATE has counted the window by the time this returns, so each failure below must go
    // through DestroyWindow to count it out again.
    HWND hwnd = CreateWindow("RMONInterfaces", "Velmora Remote-MONitor", WS_POPUP | WS_CAPTION | WS_SYSMENU, 10,
                             10, 480, 250, parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    SetWindowWord(hwnd, kFirstStart, 1);
    // Each block is asked for only if the one before was obtained, so a nonzero rowBlock means
    // that all three exist.
    HGLOBAL recordBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DeviceRecord));
    HGLOBAL compBlock = recordBlock ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(ComponentRecord)) : 0;
    HGLOBAL rowBlock = compBlock ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(IfRow)) : 0;
    if (!rowBlock) {
        if (compBlock)
            FAULTSHOWID(instance, kStrLowMemory, hwnd);
        if (compBlock)
            GlobalFree(compBlock);
        if (recordBlock)
            GlobalFree(recordBlock);
        // No block has been stored in the window yet, so WM_DESTROY finds none to free; they had
        // to be freed by hand above.
        DestroyWindow(hwnd);
        return 0;
    }
    // The record and component blocks stay locked for the window's whole life, since their
    // addresses are kept in the window and handed to the windows it opens.
    auto* r = static_cast<DeviceRecord*>(GlobalLock(recordBlock));
    auto* comp = static_cast<ComponentRecord*>(GlobalLock(compBlock));
    r->handle = recordBlock;
    comp->handle = compBlock;
    SetWindowPtr(hwnd, kRecord, r);
    SetWindowPtr(hwnd, kCompRow, comp);
    SetWindowWord(hwnd, kRowHandle, WORD(rowBlock));

    copyText(r->community, sizeof r->community, community.c_str());
    copyText(r->address, sizeof r->address, address.c_str());
    if (!r->community[0])
        copyText(r->community, sizeof r->community, hubsnmp::settings().defaultCommunity.c_str());
    r->agent = agent;
    // The agent control is given the record's texts, so they must be filled in first. From here on
    // WM_DESTROY frees the blocks, and r is no longer valid after DestroyWindow.
    if (!OIDBOOKNEWAGENTCONTROL(hwnd, kAgent, 10, 2, r->address, r->community) || !createChildren(hwnd)) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (!newCommClass(hwnd)) {
        failCommClass(hwnd);
        return 0;
    }
    return hwnd;
}

LRESULT CALLBACK RMONINTERFACESWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        ++g_interfacesWindows;
        return 0;
    case OIDBOOK_COMMUNITY:
        // The control may send this before the record is stored or after it is freed, and the
        // handler uses the record without testing it.
        if (recordOf(hwnd))
            onCommunity(hwnd, wParam);
        return 0;
    case OIDBOOK_NEWADDRESS:
        if (recordOf(hwnd))
            onNewAddress(hwnd, reinterpret_cast<const char*>(lParam));
        return 0;
    case kMsgValue:
        onIfValue(hwnd, wParam, lParam);
        return 0;
    case kIfComplete:
        onIfComplete(hwnd);
        return 0;
    case kIfEnd:
        onIfEnd(hwnd, LONG(lParam));
        return 0;
    case kChValue:
        onChassisValue(hwnd, wParam, lParam);
        return 0;
    case kChComplete:
        onChassisComplete(hwnd);
        return 0;
    case kChEnd:
        onChassisEnd(hwnd, LONG(lParam));
        return 0;
    case kOnDone:
        onSetDone(hwnd, true);
        return 0;
    case kOffDone:
        onSetDone(hwnd, false);
        return 0;
    case kSetFailure:
    case kMsgSetFailed:
        onSetFailed(hwnd);
        return 0;
    case WM_COMMAND:
        switch (wParam) {
        case kHelp:
            HANDYSHOWHELP(hwnd, 100, "rmon");
            break;
        case kCancel:
            DestroyWindow(hwnd);
            break;
        case kStatistics:
        case kHistory:
        case kHosts:
        case kAlarms:
        case kRingStation:
            onButton(hwnd, int(wParam));
            break;
        case kOn:
        case kOff:
            setCollector(hwnd, int(wParam));
            break;
        default:
            break;
        }
        return 0;
    case WM_SHOWWINDOW:
        // The range 0 to 10 leaves out RingStation (30), which appears only when the interface
        // walk meets a ring interface.
        if (wParam)
            ShowChildren(hwnd, 0, 10);
        // On and Off stand only for a collector that the chassis walk found.
        if (HANDYGETWINDOWBYTE(hwnd, kCollFound))
            ShowChildren(hwnd, 20, 22);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        // The comm class was made with a pointer to the agent address in the record, so it is
        // closed before the record is freed.
        CloseClass(hwnd, kCommClass);
        freeBlocks(hwnd);
        HANDYCLOSEHELP(hwnd, "rmon");
        // The message loop is told to end when the last interfaces window goes, not when any one
        // of them is closed.
        if (--g_interfacesWindows == 0)
            PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
