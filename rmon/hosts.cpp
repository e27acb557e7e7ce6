// The host table window: the hosts one host control row of the collector
// has seen, read page by page in address order (hostTable) or in the
// order the collector found them (hostTimeTable), from a start key and up
// to a fetch count; after a page the start field holds the next page's key.
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "hostpage.h"
#include "rmon.h"

namespace rmon {

namespace {

constexpr int kCommClass = kPageClass; // long
// The words at 4, 14 and 16 are this window's own. They must stay clear of the places the shared
// page functions use: 0, 6, 8 and the record pointer at 10.
constexpr int kIfIndex = 4;            // word: the interface, for the top-N list
constexpr int kRowHandle = kPageRow;   // word
constexpr int kControl = kPageControl; // word: the hostControlIndex shown
constexpr int kListed = 14;   // word: lines of the current page
constexpr int kOutage = 16;   // word: a reception failure of this round was shown

// Help and Cancel keep 1 and 2 because PageWindowMessage tests for those numbers, the banner is 0,
// and kFetch is the highest id, given in kLook as the last child to show.
enum : int {
    kBanner = 0, kHelp = 1, kCancel = 2, kIfLabel = 3, kIfText = 4, kHeadAddress = 5, kList = 6,
    kHeadIndex = 7, kHeadOctetsOut = 8, kHeadOctetsIn = 9, kHeadPktsOut = 10, kHeadPktsIn = 11,
    kHeadBcasts = 12, kHeadMcasts = 13, kHeadErrors = 14, kHostsLabel = 15, kHostsValue = 16,
    kOwnerLabel = 17, kOwnerValue = 18, kStartLabel = 19, kStart = 20, kOrderLabel = 21, kByAddress = 22,
    kByCreation = 23, kRefresh = 24, kTopN = 25, kShowLabel = 26, kVendor = 27, kLiteral = 28,
    kFetchLabel = 29, kFetch = 30,
};
// Disabled while a page is read, so that order and address form cannot change in the middle of it
// and Refresh cannot start a second walk over the same row block. EndPage enables them.
const int kPageControls[] = {kByAddress, kByCreation, kVendor, kLiteral, kRefresh};

// Each walk has its own row message, which tells onRow which one delivered. The completion of the
// control read needs no handling, as its values go straight into the fields.
constexpr UINT kAddressRow = 2033, kCreationRow = 2042, kControlComplete = 2035;

// The counters of a row, in the order of attributes 19 to 25.
enum Counter { kInPkts, kOutPkts, kInOctets, kOutOctets, kOutErrors, kOutBroadcasts, kOutMulticasts, kCounters };

// One block serves both walks and is cleared between rows. If no address value arrives, the usable
// flag stays 0 and the row is skipped.
struct HostRow {
    uint8_t mac[kMacBytes];
    char text[kMacText];
    char shown[kMacText];
    uint32_t creationOrder;
    uint32_t hostIndex;
    uint32_t counters[kCounters];
    uint32_t usable; // the address value was six bytes
};

// Ids 16 to 25 in the order of the row's counters.
const PollAttribute kAddressAttributes[] = {
    {16, "rmon.hosts.hostTable.hostEntry.hostAddress", nullptr, 0, 0},
    {17, "rmon.hosts.hostTable.hostEntry.hostCreationOrder", nullptr, 0, 0},
    {18, "rmon.hosts.hostTable.hostEntry.hostIndex", nullptr, 0, 0},
    {19, "rmon.hosts.hostTable.hostEntry.hostInPkts", nullptr, 0, 0},
    {20, "rmon.hosts.hostTable.hostEntry.hostOutPkts", nullptr, 0, 0},
    {21, "rmon.hosts.hostTable.hostEntry.hostInOctets", nullptr, 0, 0},
    {22, "rmon.hosts.hostTable.hostEntry.hostOutOctets", nullptr, 0, 0},
    {23, "rmon.hosts.hostTable.hostEntry.hostOutErrors", nullptr, 0, 0},
    {24, "rmon.hosts.hostTable.hostEntry.hostOutBroadcastPkts", nullptr, 0, 0},
    {25, "rmon.hosts.hostTable.hostEntry.hostOutMulticastPkts", nullptr, 0, 0},
};
// The ids match those of the address order attribute by attribute, so storeValue fills the row
// alike for both walks.
const PollAttribute kCreationAttributes[] = {
    {16, "hostTimeAddress", nullptr, 0, 0},       {17, "hostTimeCreationOrder", nullptr, 0, 0},
    {18, "hostTimeIndex", nullptr, 0, 0},         {19, "hostTimeInPkts", nullptr, 0, 0},
    {20, "hostTimeOutPkts", nullptr, 0, 0},       {21, "hostTimeInOctets", nullptr, 0, 0},
    {22, "hostTimeOutOctets", nullptr, 0, 0},     {23, "hostTimeOutErrors", nullptr, 0, 0},
    {24, "hostTimeOutBroadcastPkts", nullptr, 0, 0}, {25, "hostTimeOutMulticastPkts", nullptr, 0, 0},
};
const PollAttribute kControlAttributes[] = {
    {28, "hostControlTableSize", nullptr, 1, 0},
    {30, "hostControlOwner", nullptr, 0, 0},
    {26, "hostControlIndex", nullptr, 0, 0},
};
// One id per request: the instance chooses the control row, so no index
// can make two of the window's requests meet.
const PollRequestDef kAddressWalk = {300, "RMON_HOST", 0, kAddressRow, kMsgValue, kMsgOther, kMsgEnd,
                                     kAddressAttributes, 10};
const PollRequestDef kCreationWalk = {600, "RMON_HOST_TIME", 0, kCreationRow, kMsgValue, kMsgOther, kMsgEnd,
                                      kCreationAttributes, 10};
// All three requests deliver values through kMsgValue, so the attribute id alone decides where a
// value goes: 16 to 25 into the row, 28 and 30 into fields. These sets must not overlap.
const PollRequestDef kControlRead = {500, "RMON_HOST_CONTROL", 0, kControlComplete, kMsgValue, kMsgOther,
                                     kPageControlEnd, kControlAttributes, 3};

// Declared here because kLook takes its address before the definition.
void addEndLine(HWND hwnd);

const ChildControl kChildren[] = {
    {kIfLabel, nullptr, "Interface:", 225, 30, 100, 16, 0},
    {kIfText, nullptr, "", 325, 30, 275, 16, 0},
    {kOrderLabel, "static", "Order By:", 10, 350, 75, 21, 0},
    {kByAddress, "button", "Address", 165, 348, 75, 21, BS_RADIOBUTTON | WS_TABSTOP},
    {kByCreation, "button", "Creation", 85, 348, 75, 21, BS_RADIOBUTTON | WS_TABSTOP},
    {kShowLabel, "static", "Show Host:", 4, 325, 81, 21, 0}, // room for the text in our font
    {kVendor, "button", "Vendor", 85, 323, 75, 21, BS_RADIOBUTTON | WS_TABSTOP},
    {kLiteral, "button", "Literal", 165, 323, 75, 21, BS_RADIOBUTTON | WS_TABSTOP},
    {kHostsLabel, nullptr, "# of Hosts:", 10, 39, 80, 16, 0},
    {kHostsValue, nullptr, "", 90, 39, 40, 16, 0},
    {kStartLabel, nullptr, "Start at Index:", 225, 60, 100, 16, 0},
    {kStart, "edit", "", 325, 58, 140, 21, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {kFetchLabel, nullptr, "Fetch :", 10, 60, 80, 16, 0},
    {kFetch, "edit", "", 90, 58, 40, 21, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {kOwnerLabel, nullptr, "EntryOwner:", 225, 7, 100, 16, 0},
    {kOwnerValue, nullptr, "", 325, 5, 275, 16, 0},
    {kHeadAddress, nullptr, "    MAC Address", 10, 85, 107, 21, WS_BORDER},
    {kHeadIndex, nullptr, "Index", 117, 85, 31, 21, WS_BORDER},
    {kHeadOctetsIn, nullptr, "   Octets In ", 148, 85, 74, 21, WS_BORDER},
    {kHeadOctetsOut, nullptr, "  Octets Out  ", 222, 85, 74, 21, WS_BORDER},
    {kHeadPktsIn, nullptr, "   Pkts In  ", 296, 85, 59, 21, WS_BORDER},
    {kHeadPktsOut, nullptr, "  Pkts Out", 355, 85, 59, 21, WS_BORDER},
    {kHeadBcasts, nullptr, " BCastsOut", 414, 85, 57, 21, WS_BORDER},
    {kHeadMcasts, nullptr, "MCastsOut", 471, 85, 57, 21, WS_BORDER},
    {kHeadErrors, nullptr, "Errors Out", 528, 85, 57, 21, WS_BORDER},
    {kList, "listbox", "", 11, 106, 589, 210, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS},
    {kCancel, "button", "Cancel", 525, 348, 65, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kRefresh, "button", "Refresh", 460, 348, 65, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kHelp, "button", "Help", 525, 323, 65, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kTopN, "button", " TopN ", 460, 323, 65, 21, BS_PUSHBUTTON | WS_TABSTOP},
};

const int kHeadings[] = {kHeadAddress, kHeadIndex, kHeadOctetsOut, kHeadOctetsIn, kHeadPktsOut,
                         kHeadPktsIn, kHeadBcasts, kHeadMcasts, kHeadErrors};
// Eight stops for the nine columns of a line, the first column needing none.
const int kTabs[] = {70, 95, 145, 195, 230, 270, 310, 345};
const PageWindowLook kLook = {"RMONHost", "RMON Hosts", 610, 400, kChildren, std::size(kChildren), kHeadings,
                              std::size(kHeadings), kTabs, 8, kList, kIfText, kFetch, kFetch, 180, sizeof(HostRow), kPageControls,
                              std::size(kPageControls), kOutage, &kControlRead, addEndLine};


CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kCommClass)); }
uint32_t controlOf(HWND hwnd) { return GetWindowWord(hwnd, kControl); }
bool byAddress(HWND hwnd) { return IsDlgButtonChecked(hwnd, kByAddress) != 0; }

struct LockedHostRow : LockedRow<HostRow> {
    explicit LockedHostRow(HWND hwnd) : LockedRow(hwnd, kRowHandle) {}
};

void endPage(HWND hwnd) { EndPage(hwnd, kLook); }

// The walk has run past the control row's last host, either into another control row or off the
// end of the table. The start goes back to the first row, in the form that the chosen order reads.
void addEndLine(HWND hwnd) {
    SetDlgItemText(hwnd, kStart, byAddress(hwnd) ? kZeroMacText : "1");
    SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kEndOfTableLine));
}

// Starts a page walk; a walk that cannot start leaves the window usable.
void startPage(HWND hwnd, const PollRequestDef& walk, const uint32_t* instance, uint16_t count) {
    SetWindowWord(hwnd, kListed, 0);
    if (LockedHostRow r(hwnd); r.row)
        std::memset(r.row, 0, sizeof *r.row);
    if (!StartPollRequest(classOf(hwnd), hwnd, walk, count, instance, 1, nullptr))
        endPage(hwnd);
}

void startAddressPage(HWND hwnd, const uint8_t* mac) {
    uint32_t instance[15];
    const uint16_t n = PageInstance(controlOf(hwnd), mac, kMacBytes, instance);
    startPage(hwnd, kAddressWalk, instance, n);
}

// For example, start 5 gives the instance {control, 4}, and the get-next delivers order 5 or, if
// there is none, the next above it. Starts 0 and 1 both give 0 and so the first row.
void startCreationPage(HWND hwnd, uint32_t start) {
    // The row before the first of the page: creation orders count from 1.
    const uint32_t instance[2] = {controlOf(hwnd), start > 1 ? start - 1 : 0};
    startPage(hwnd, kCreationWalk, instance, 2);
}

// Checks the start before it clears anything, so a mistyped address leaves the old page on show.
// The controls are disabled before the page starts, because a walk that fails to start enables
// them again at once.
void refresh(HWND hwnd) {
    uint8_t mac[kMacBytes] = {};
    // A start that is no address would page from wherever the parser
    // stopped: the user corrects it first.
    if (byAddress(hwnd) && !ReadStartAddress(hwnd, kStart, mac))
        return;
    SendDlgItemMessage(hwnd, kList, LB_RESETCONTENT, 0, 0);
    EnableChildren(hwnd, kPageControls, false);
    // A new round may show a failure box of its own.
    SetWindowWord(hwnd, kOutage, 0);
    // Called for its effect on the field: a count above 500 is set back before the first row
    // arrives.
    ReadFetchCount(hwnd, kFetch);
    if (byAddress(hwnd)) {
        startAddressPage(hwnd, mac);
    } else {
        BOOL ok = FALSE;
        const UINT start = GetDlgItemInt(hwnd, kStart, &ok, FALSE);
        // A start that is no number, or a negative one, pages from the first row.
        startCreationPage(hwnd, ok ? start : 0);
    }
    // Runs beside the page walk, with an end message of its own; size and owner are filled in
    // whenever they arrive.
    StartControlRead(hwnd, kLook);
}

void storeValue(HWND hwnd, WPARAM attribute, LPARAM value) {
    if (!value)
        return;
    // Values of the control read go to the screen and return before the row is opened, so they
    // leave the walk's row alone.
    if (attribute == 28) {
        SetDlgItemInt(hwnd, kHostsValue, NumberValue(value), FALSE);
        return;
    }
    if (attribute == 30) {
        char owner[51];
        CopyStringValue(value, owner, sizeof owner);
        SetDlgItemText(hwnd, kOwnerValue, owner);
        return;
    }
    LockedHostRow r(hwnd);
    if (!r.row)
        return;
    HostRow& row = *r.row;
    if (attribute == 16) {
        row.usable = TakeMac(value, row.mac);
        // Both texts are made for each usable address: which one a line shows depends on the
        // Vendor button, and the literal one is also what a full page puts into the start field.
        if (row.usable)
            MakeAddressTexts(row.mac, row.text, row.shown);
    } else if (attribute == 17) {
        row.creationOrder = NumberValue(value);
    } else if (attribute == 18) {
        row.hostIndex = NumberValue(value);
    } else if (attribute >= 19 && attribute <= 25) {
        // For example, id 21 gives place 2, kInOctets.
        row.counters[attribute - 19] = NumberValue(value);
    }
}

void onRow(HWND hwnd, const PollRequestDef& walk) {
    const uint32_t listed = GetWindowWord(hwnd, kListed);
    // Read again for each row, so a count changed during the page takes effect at the next row.
    const uint32_t fetch = ReadFetchCount(hwnd, kFetch);
    bool next = false;
    {
        LockedHostRow r(hwnd);
        if (!r.row)
            return;
        const HostRow& row = *r.row;
        switch (ClassifyPageRow(row.hostIndex, controlOf(hwnd), row.usable != 0, fetch, listed)) {
        case PageRow::List: {
            char line[256];
            // The values follow the headings from left to right, not the order of the counters;
            // the Index column holds the creation order. Vendor or literal is settled here, so a
            // later click on those buttons changes no line already listed.
            std::snprintf(line, sizeof line,
                          "%17s\t  %-5lu\t  %-12lu\t %-12lu\t %-9lu\t %-9lu\t %-9lu\t %-9lu\t %-9lu",
                          IsDlgButtonChecked(hwnd, kVendor) ? row.shown : row.text, (unsigned long)row.creationOrder,
                          (unsigned long)row.counters[kInOctets], (unsigned long)row.counters[kOutOctets],
                          (unsigned long)row.counters[kInPkts], (unsigned long)row.counters[kOutPkts],
                          (unsigned long)row.counters[kOutBroadcasts], (unsigned long)row.counters[kOutMulticasts],
                          (unsigned long)row.counters[kOutErrors]);
            SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
            SetWindowWord(hwnd, kListed, WORD(listed + 1));
            next = true;
            break;
        }
        case PageRow::Skip: // an address that is no MAC names no host
            next = true;
            break;
        case PageRow::Full:
            // The row that found no room is not listed; its key goes into the start field, so the
            // next Refresh begins with it. With a fetch count of 200 that is the 201st usable row.
            // The address goes in literally, because ReadStartAddress asks for that form and not
            // for a vendor's name.
            if (&walk == &kAddressWalk)
                SetDlgItemText(hwnd, kStart, row.text);
            else
                SetDlgItemInt(hwnd, kStart, row.creationOrder, FALSE);
            break;
        case PageRow::TableEnd:
            addEndLine(hwnd);
            break;
        }
        // Cleared after its use, so that a value missing from the next row reads as 0 and a
        // missing address as unusable.
        std::memset(r.row, 0, sizeof *r.row);
    }
    ContinuePage(hwnd, kLook, walk, next);
}

void openTopN(HWND hwnd) {
    HWND list = CreateTopNListWindow(GetParent(hwnd), g_instance, GetWindowWord(hwnd, kControl),
                                     GetWindowWord(hwnd, kIfIndex), 10, 60,
                                     static_cast<DeviceRecord*>(GetWindowPtr(hwnd, kPageRecord)));
    if (list)
        HANDYNEWCHILDWINDOW(hwnd, list);
    ShowNewWindow(hwnd, list);
}

void onCommand(HWND hwnd, int id) {
    switch (id) {
    case kByAddress:
        // Only a real change of order resets the start field: an address is no start for the
        // creation order, nor the other way round, while a second click on the chosen button keeps
        // what was typed. The buttons are not automatic, so the other one is cleared by hand.
        if (CheckIfNot(hwnd, kByAddress)) {
            CheckDlgButton(hwnd, kByCreation, BST_UNCHECKED);
            SetDlgItemText(hwnd, kStart, kZeroMacText);
            SetDlgItemText(hwnd, kStartLabel, "Start at Addr:");
        }
        break;
    case kByCreation:
        if (CheckIfNot(hwnd, kByCreation)) {
            CheckDlgButton(hwnd, kByAddress, BST_UNCHECKED);
            SetDlgItemText(hwnd, kStart, "1");
            SetDlgItemText(hwnd, kStartLabel, "Start at Index:");
        }
        break;
    case kVendor:
    case kLiteral:
        CheckRadioButton(hwnd, kVendor, kLiteral, id);
        break;
    case kRefresh:
        refresh(hwnd);
        break;
    case kTopN:
        openTopN(hwnd);
        break;
    default:
        break;
    }
}

} // namespace

HWND CreateHostTable(HWND parent, HINSTANCE instance, uint32_t control, int32_t ifIndex, int x, int y,
                     DeviceRecord* record) {
    HWND hwnd = CreatePageWindow(kLook, parent, instance, ifIndex, x, y, record);
    if (!hwnd)
        return 0;
    // The control index has to be in place before the first page and the control read, which both
    // take it from the window.
    SetWindowWord(hwnd, kControl, WORD(control));
    SetWindowWord(hwnd, kIfIndex, WORD(ifIndex));
    CheckDlgButton(hwnd, kByCreation, BST_CHECKED);
    CheckDlgButton(hwnd, kVendor, BST_CHECKED);
    SetDlgItemText(hwnd, kStart, "1");
    EnableChildren(hwnd, kPageControls, false);
    startCreationPage(hwnd, 1);
    StartControlRead(hwnd, kLook);
    return hwnd;
}

LRESULT CALLBACK RMONHOSTWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The shared handler goes first: it takes the end messages, Help, Cancel and the destruction.
    // Commands it does not know come on to onCommand.
    if (PageWindowMessage(hwnd, kLook, msg, wParam, lParam))
        return 0;
    switch (msg) {
    case kMsgValue:
        storeValue(hwnd, wParam, lParam);
        return 0;
    case kAddressRow:
        onRow(hwnd, kAddressWalk);
        return 0;
    case kCreationRow:
        onRow(hwnd, kCreationWalk);
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, int(wParam));
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
