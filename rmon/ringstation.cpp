// The ring station window: the probe's ring station control row for one
// token ring interface, read again every 10 seconds, and the ring's
// stations in ring order, walked again whenever the order changes.
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "rmon.h"

namespace rmon {

namespace {

// Window bytes.
constexpr int kCommClass = 0;    // long
// Each of the two blocks has a word for its handle and a long for its pointer; KeepLockedBlock()
// fills such a pair and FreeLockedBlock() releases it. A word takes two bytes and a long four, so
// kWalked ends at byte 36 and the window class must reserve at least that many.
constexpr int kControlHandle = 6; // word
constexpr int kControl = 8;      // long
constexpr int kRowHandle = 12;   // word
constexpr int kRow = 14;         // long
constexpr int kIfIndex = 24;     // word
constexpr int kRecord = 26;      // long
constexpr int kTimerOn = 30;     // word
// The low word of the order count that the latest automatic walk was started for.
constexpr int kOrderChanges = 32; // word
// Whether the order table has been walked: a stable ring whose order
// count never changes still lists its stations. Two bytes beyond the 34.
constexpr int kWalked = 34; // word

// The ids run from 0 to kFrame, the range that ShowChildren() is given when the window appears; a
// control with a higher id would fall outside it.
enum : int {
    kBanner = 0,
    kHelp = 1,
    kCancel = 2,
    kTotalStations = 6,
    kActiveStations = 8,
    kRingState = 10,
    kOrderChangesField = 12,
    kBeaconSender = 14,
    kBeaconNaun = 16,
    kActiveMonitor = 18,
    kList = 19,
    kRefresh = 23,
    kStationStats = 26,
    kStationConfig = 27,
    kFrame = 29,
};

// The control read and the order walk have separate messages because the timer can start a control
// read while a walk is still going on.
constexpr UINT kCtlComplete = 2127, kCtlValue = 2128, kCtlEnd = 2129;
constexpr UINT kOrderEnd = 2132, kOrderComplete = 2133, kOrderValue = 2134;

const PollAttribute kControlAttributes[] = {
    {96, "ringStationControlIfIndex", nullptr, 0, 0},
    {97, "ringStationControlTableSize", nullptr, 0, 0},
    {98, "ringStationControlActiveStations", nullptr, 0, 0},
    {99, "ringStationControlRingState", nullptr, 0, 0},
    {100, "ringStationControlBeaconSender", nullptr, 0, 0},
    {101, "ringStationControlBeaconNAUN", nullptr, 0, 0},
    {102, "ringStationControlActiveMonitor", nullptr, 0, 0},
    {103, "ringStationControlOrderChanges", nullptr, 0, 0},
    {104, "ringStationControlOwner", nullptr, 0, 0},
    {105, "ringStationControlStatus", nullptr, 0, 0},
};
const PollAttribute kOrderAttributes[] = {
    {106, "ringStationOrderIfIndex", nullptr, 0, 0},
    {107, "ringStationOrderOrderIndex", nullptr, 0, 0},
    {108, "ringStationOrderMacAddress", nullptr, 0, 0},
};
const PollRequestDef kControlRequest = {4200, "RMON_TRNG_CTL", 0, kCtlComplete, kCtlValue, kMsgOther, kCtlEnd,
                                        kControlAttributes, 10};
// The request id depends on the interface, so windows for two interfaces walk under different ids:
// interface 3 uses 4503. CreateRingStationWindow() refuses an ifIndex above 61035, which keeps the
// sum within 16 bits.
PollRequestDef orderRequest(uint16_t ifIndex) {
    return {uint16_t(ifIndex + 4500), "RMON_TRNG_SO", 0, kOrderComplete, kOrderValue, kMsgOther, kOrderEnd,
            kOrderAttributes, 3};
}

#pragma pack(push, 1)
// 42 bytes when packed: six of address and two texts of 17 characters with their closing zero. An
// empty text means that no six-byte address came.
struct Address {
    uint8_t bytes[6];
    char text[18];
    char copy[18];
};
struct ControlBlock {
    uint16_t ifIndex;
    uint16_t tableSize;
    uint16_t activeStations;
    Address beaconSender, beaconNaun, activeMonitor;
    uint32_t orderChanges;
    uint32_t ringState;
    // Fills the block up to its fixed size: 270 - 6 - 126 - 8 leaves 130 bytes. A new member must
    // be taken off here too, or the assertion below fails.
    uint8_t spare[270 - 6 - 3 * sizeof(Address) - 8];
};
struct OrderRow {
    uint16_t ifIndex;
    uint16_t orderIndex;
    Address mac; // text empty unless six bytes came
};
#pragma pack(pop)
// Without the byte packing, the alignment of the uint32_t members would round the size up to 272.
static_assert(sizeof(ControlBlock) == 270, "the control block is 270 bytes");
// Two words and one Address: 2 + 2 + 42.
static_assert(sizeof(OrderRow) == 46, "the order row is 46 bytes");

// Station stats and Refresh start out disabled, since there is no list to work on yet; endWalk()
// enables them when the first walk is over.
const ChildControl kChildren[] = {
    {kFrame, "static", "", 7, 45, 206, 185, SS_BLACKFRAME},
    {22, "static", "RING STATION ORDER TABLE", 10, 50, 200, 30, SS_CENTER},
    {20, nullptr, "Order                  macAddress     ", 10, 90, 200, 16, 0},
    {kList, "listbox", "", 10, 108, 200, 125, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS},
    {3, nullptr, "Interface:", 220, 5, 90, 16, 0},
    {4, nullptr, "", 310, 5, 188, 16, 0},
    {9, nullptr, "RingState:", 220, 25, 90, 16, 0},
    {kRingState, nullptr, "", 310, 25, 188, 16, 0},
    {13, nullptr, "BeaconSender:", 220, 45, 90, 16, 0},
    {kBeaconSender, nullptr, "", 310, 45, 188, 16, 0},
    {15, nullptr, "BeaconNAUN:", 220, 65, 90, 16, 0},
    {kBeaconNaun, nullptr, "", 310, 65, 188, 16, 0},
    {17, nullptr, "ActiveMonitor:", 220, 85, 90, 16, 0},
    {kActiveMonitor, nullptr, "", 310, 85, 188, 16, 0},
    {5, nullptr, "TotalStations:", 220, 105, 90, 16, 0},
    {kTotalStations, nullptr, "", 310, 105, 188, 16, 0},
    {7, nullptr, "Active Stations:", 220, 125, 90, 16, 0},
    {kActiveStations, nullptr, "", 310, 125, 188, 16, 0},
    {11, nullptr, "OrderChanges:", 220, 145, 90, 16, 0},
    {kOrderChangesField, nullptr, "", 310, 145, 188, 16, 0},
    {kCancel, "button", "Cancel", 422, 206, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kHelp, "button", "Help", 422, 185, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kStationStats, "button", "StationStats ", 322, 185, 95, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kStationConfig, "button", "StationConfig ", 322, 206, 95, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kRefresh, "button", "Refresh ", 227, 206, 95, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
};

// A COLORREF holds blue in its high byte and red in its low one, so 0x800000 is a dark blue and
// 0x000080 a dark red.
constexpr COLORREF kNavy = 0x800000, kDarkRed = 0x000080, kBlack = 0;

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kCommClass)); }
// Null until CreateRingStationWindow() has set up the block, so the value handlers test it before
// writing.
ControlBlock* controlOf(HWND hwnd) { return static_cast<ControlBlock*>(GetWindowPtr(hwnd, kControl)); }
OrderRow* rowOf(HWND hwnd) { return static_cast<OrderRow*>(GetWindowPtr(hwnd, kRow)); }
uint16_t ifIndexOf(HWND hwnd) { return GetWindowWord(hwnd, kIfIndex); }

bool createControls(HWND hwnd) {
    ChildLook look;
    look.headId = 20;
    look.headText = kNavy;
    if (!CreateChildControls(hwnd, g_instance, kChildren, look))
        return false;
    // Two tab stops for a line that holds one tab, between the order number and the address.
    static const int tabs[] = {42, 80};
    SetUpList(hwnd, kList, tabs, 2, 500);
    return true;
}

// Only a six-byte value is a station address; anything else leaves the
// address empty and answers false.
bool takeAddress(LPARAM value, Address& out) {
    // Cleared before the checks, so that an address from an earlier read cannot stay behind when
    // the new value is refused.
    out = {};
    const auto* v = reinterpret_cast<const AttributeValueString*>(value);
    if (!v || v->count != 6)
        return false;
    std::memcpy(out.bytes, v->bytes, 6);
    HANDYFORMATMAC(out.bytes, out.text);
    std::memcpy(out.copy, out.text, sizeof out.copy);
    return true;
}

void setNumber(HWND hwnd, int id, uint32_t value) {
    // A 32-bit number has at most ten digits, so sixteen characters are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    SetDlgItemText(hwnd, id, text);
}

// Reached from a changed order count, from the first control read and from the Refresh button. It
// empties the list and disables the buttons, so that Refresh cannot be pressed again before
// endWalk() has run.
void startWalk(HWND hwnd) {
    SetWindowWord(hwnd, kWalked, 1);
    SendDlgItemMessage(hwnd, kList, LB_RESETCONTENT, 0, 0);
    for (int id : {kStationStats, kStationConfig, kRefresh})
        EnableWindow(GetDlgItem(hwnd, id), FALSE);
    // A row that was only half received must not lend its values to the first row of the new walk.
    if (OrderRow* row = rowOf(hwnd))
        *row = {};
    // The table is indexed by interface and then by order, which counts from 1. Starting after {3,
    // 0} therefore makes {3, 1} the first row for interface 3.
    const uint32_t instance[] = {ifIndexOf(hwnd), 0};
    StartPollRequest(classOf(hwnd), hwnd, orderRequest(ifIndexOf(hwnd)), 2, instance, 1, nullptr);
}

// However the walk ends (the table's end, a row of another interface, a
// failure), the buttons come back.
void endWalk(HWND hwnd) {
    // Selecting the first line lets Station stats work without a click in the list;
    // selectedStation() answers false when nothing is selected. An empty list is left alone.
    if (SendDlgItemMessage(hwnd, kList, LB_GETCOUNT, 0, 0) > 0)
        SendDlgItemMessage(hwnd, kList, LB_SETCURSEL, 0, 0);
    EnableWindow(GetDlgItem(hwnd, kStationStats), TRUE);
    EnableWindow(GetDlgItem(hwnd, kRefresh), TRUE);
}

// Each attribute is stored and shown as soon as it arrives, so the window needs no message for the
// complete row. A value that is missing leaves the field as it was.
void onControlValue(HWND hwnd, WPARAM attr, LPARAM value) {
    ControlBlock* c = controlOf(hwnd);
    if (!c || !value)
        return;
    switch (attr) {
    case 96:
        c->ifIndex = uint16_t(NumberValue(value));
        break;
    case 97:
        c->tableSize = uint16_t(NumberValue(value));
        setNumber(hwnd, kTotalStations, c->tableSize);
        break;
    case 98:
        c->activeStations = uint16_t(NumberValue(value));
        setNumber(hwnd, kActiveStations, c->activeStations);
        break;
    case 99: {
        c->ringState = NumberValue(value);
        char text[64];
        RingStateText(uint16_t(c->ringState), text, sizeof text);
        HWND field = GetDlgItem(hwnd, kRingState);
        // State 1 is drawn in black and any other state in dark red. The colour is set first, so
        // that the new text is painted in it.
        WIDGSETTEXTCOLOR(field, c->ringState == 1 ? kBlack : kDarkRed);
        SetWindowText(field, text);
        break;
    }
    case 100:
    case 101:
    case 102: {
        Address& a = attr == 100 ? c->beaconSender : attr == 101 ? c->beaconNaun : c->activeMonitor;
        // The answer is not needed here: a value that is not six bytes long empties the text, and
        // the field goes blank instead of showing an old station.
        takeAddress(value, a);
        SetDlgItemText(hwnd, attr == 100 ? kBeaconSender : attr == 101 ? kBeaconNaun : kActiveMonitor, a.text);
        break;
    }
    case 103: {
        c->orderChanges = NumberValue(value);
        setNumber(hwnd, kOrderChangesField, c->orderChanges);
        // A first count of 0 equals the word the window starts with, so only kWalked sets off the
        // first walk. Ten seconds later another 0 changes nothing, while a 1 walks the table
        // again. Just the low words are compared, because the window keeps no more than that.
        if (WORD(c->orderChanges) != GetWindowWord(hwnd, kOrderChanges) || !GetWindowWord(hwnd, kWalked)) {
            // Stored before the walk starts, so that the next timer read with the same count does
            // not begin it again.
            SetWindowWord(hwnd, kOrderChanges, WORD(c->orderChanges));
            startWalk(hwnd);
        }
        break;
    }
    default:
        break;
    }
}

// Collects the three values of one row; onOrderComplete() then uses and clears them.
void onOrderValue(HWND hwnd, WPARAM attr, LPARAM value) {
    OrderRow* row = rowOf(hwnd);
    if (!row || !value)
        return;
    if (attr == 106)
        row->ifIndex = uint16_t(NumberValue(value));
    else if (attr == 107)
        row->orderIndex = uint16_t(NumberValue(value));
    else if (attr == 108)
        takeAddress(value, row->mac);
}

void onOrderComplete(HWND hwnd) {
    OrderRow* row = rowOf(hwnd);
    if (!row)
        return;
    // The walk runs on past the last station into the rows of the next interface, and this ends it
    // there. A row that brought no ifIndex ends it as well: the cleared row holds 0, and the
    // window's own index is at least 1.
    if (row->ifIndex != ifIndexOf(hwnd)) {
        endWalk(hwnd);
        return;
    }
    // A row without a six-byte address gets no line, but the walk goes on behind it.
    if (row->mac.text[0]) {
        char line[48];
        // selectedStation() reads the address back out of this line, so the tab, the single blank
        // and the 17 characters must stay as they are. At most 24 characters are written.
        std::snprintf(line, sizeof line, "%-5u\t %17s", unsigned(row->orderIndex), row->mac.text);
        SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    *row = {};
    // No instance is passed this time: the request goes on from the row just received. The row was
    // cleared first, ready for the next values.
    StartPollRequest(classOf(hwnd), hwnd, orderRequest(ifIndexOf(hwnd)), 0, nullptr, 1, nullptr);
}

// Comes when the request itself ends, normally or not; only a failure brings up a message.
void onOrderEnd(HWND hwnd, LONG status) {
    if (!isNormalEnd(status))
        FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
    endWalk(hwnd);
}

// Used once when the window is created and then at each timer tick. The control table has one row
// for each interface, so the ifIndex is the whole instance.
void getControlRow(HWND hwnd) {
    const uint32_t instance = ifIndexOf(hwnd);
    StartPollRequest(classOf(hwnd), hwnd, kControlRequest, 1, &instance, 0, nullptr);
}

// The address of the selected line: the 17 characters after the tab and
// the blank.
bool selectedStation(HWND hwnd, BYTE* mac) {
    LRESULT at = SendDlgItemMessage(hwnd, kList, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR)
        return false;
    char line[64] = {};
    SendDlgItemMessage(hwnd, kList, LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(line));
    const char* tab = std::strchr(line, '\t');
    // The tab, the blank and 17 address characters make 19; a shorter rest cannot hold a full
    // address.
    if (!tab || std::strlen(tab) < 19)
        return false;
    char text[18] = {};
    // The buffer has 18 zeroed characters, so the copy stays terminated. For station 12 the line
    // is "12", three blanks of padding, the tab, a blank and the address, which begins two
    // characters after the tab.
    std::memcpy(text, tab + 2, 17);
    return HANDYPARSEMAC(text, mac) != 0;
}

} // namespace

HWND CreateRingStationWindow(HWND parent, HINSTANCE instance, int32_t ifIndex, int x, int y, DeviceRecord* record) {
    // The lower bound keeps 0 free to mean an empty row in onOrderComplete(); the upper one lets
    // orderRequest() add 4500 without overflow.
    if (!record || ifIndex < 1 || ifIndex > 0xFFFF - 4500)
        return 0;
    HWND hwnd = CreateWindow("RMON Token Ring", "RMON Token Ring ", WS_POPUPWINDOW | WS_DLGFRAME, x, y, 500, 260,
                             parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    SetWindowWord(hwnd, kIfIndex, WORD(ifIndex));
    // The window keeps the pointer and does not free the record on closing, so the record must
    // outlive it; a station statistics window opened later is given the same one.
    SetWindowPtr(hwnd, kRecord, record);
    if (!TITLECREATEDEVICE(instance, hwnd, 0, 1, 1, kBanner, record->agent.ip, 0, record->community, "sysName") ||
        !createControls(hwnd)) {
        DestroyWindow(hwnd);
        return 0;
    }
    SetInterfaceDescription(hwnd, 4, record, ifIndex);
    // From here on, each failure path destroys the window, and WM_DESTROY closes and frees what
    // was set up.
    if (!OpenProbeClass(hwnd, GetDlgItem(hwnd, kBanner), record, kCommClass)) {
        DestroyWindow(hwnd);
        return 0;
    }
    // Both blocks must be in place before the first request, because the handlers drop values that
    // find no block.
    if (!KeepLockedBlock(hwnd, kControlHandle, kControl, sizeof(ControlBlock)) ||
        !KeepLockedBlock(hwnd, kRowHandle, kRow, sizeof(OrderRow))) {
        FAULTSHOWID(instance, kStrLowMemory, hwnd);
        DestroyWindow(hwnd);
        return 0;
    }
    // Read at once, so that the fields do not stay empty until the first timer tick.
    getControlRow(hwnd);
    return hwnd;
}

LRESULT CALLBACK RMONTRNGWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kCtlValue:
        onControlValue(hwnd, wParam, lParam);
        return 0;
    // Nothing is left to do, since the values were shown on arrival. A control read that fails is
    // passed over without a message, and the next tick tries again.
    case kCtlComplete:
    case kCtlEnd:
        return 0;
    case kOrderValue:
        onOrderValue(hwnd, wParam, lParam);
        return 0;
    case kOrderComplete:
        onOrderComplete(hwnd);
        return 0;
    case kOrderEnd:
        onOrderEnd(hwnd, LONG(lParam));
        return 0;
    case WM_TIMER:
        getControlRow(hwnd);
        return 0;
    case WM_COMMAND:
        switch (wParam) {
        case kRefresh:
            startWalk(hwnd);
            break;
        case kStationStats: {
            BYTE mac[6];
            // mac is filled in only when this answers true; with no usable line selected the
            // button does nothing.
            if (selectedStation(hwnd, mac)) {
                HWND window = CreateRingStationStatsWindow(0, g_instance, ifIndexOf(hwnd), mac, 10, 60,
                                                           static_cast<DeviceRecord*>(GetWindowPtr(hwnd, kRecord)));
                HANDYNEWCHILDWINDOW(hwnd, window);
                ShowNewWindow(hwnd, window);
            }
            break;
        }
        case kHelp:
            HANDYSHOWHELP(hwnd, 119, "rmon");
            break;
        case kCancel:
            DestroyWindow(hwnd);
            break;
        default:
            break;
        }
        return 0;
    case WM_SHOWWINDOW:
        // One timer for the window's life, however often it is shown.
        if (!GetWindowWord(hwnd, kTimerOn) && HANDYSTARTTIMER(hwnd, 10))
            SetWindowWord(hwnd, kTimerOn, 1);
        // wParam is zero when the window is being hidden, and then the children need no showing.
        if (wParam)
            ShowChildren(hwnd, 0, kFrame);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        // Requests are closed before the blocks go, because arriving values are written into those
        // blocks.
        CloseClass(hwnd, kCommClass);
        FreeLockedBlock(hwnd, kControlHandle, kControl);
        FreeLockedBlock(hwnd, kRowHandle, kRow);
        if (GetWindowWord(hwnd, kTimerOn)) {
            HANDYSTOPTIMER(hwnd);
            SetWindowWord(hwnd, kTimerOn, 0);
        }
        HANDYCLOSEHELP(hwnd, "rmon");
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
