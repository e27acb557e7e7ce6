// The ring station statistics window: one reading of a station's entry
// in the probe's ring station table, with its last enter and exit times
// as dates worked out from the agent's sysUpTime.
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
constexpr int kCommClass = 0;   // long: the probe
// Two classes serve this window: this one is opened with the record's own community for sysUpTime,
// while kCommClass carries the probe's community for the ring station table.
constexpr int kMib2Class = 4;   // long: MIB-II objects
constexpr int kBlockHandle = 8; // word
constexpr int kBlock = 10;      // long
constexpr int kIfIndex = 14;    // word
constexpr int kRecord = 16;     // long
// The agent's start on the clock of HANDYGETTIME, in seconds. It means something only once
// kUptimeIn is set in kArrived, so showTimes tests that bit before reading it.
constexpr int kTimeBase = 20;   // long
// Which answers are in: the dates need both the station's times and the
// agent's sysUpTime, whichever comes first. Two bytes beyond the 26.
constexpr int kArrived = 26; // word
// These are bits, not states: each is added to kArrived with OR and none is cleared, because the
// window takes one reading in its life.
constexpr WORD kUptimeIn = 1, kStationIn = 2;
// Both requests go to the one agent: when it falls silent both fail, and
// the outage is told once.
constexpr WORD kFailureTold = 4;

// Child ids run from the banner at 0 to kHeading at 520, and those two are the bounds given to
// ShowChildren. A control added with an id above 520 has to move that bound too.
enum : int {
    kBanner = 0,
    kHelp = 10,
    kCancel = 20,
    kMacField = 60,
    kNaunField = 80,
    kStatusField = 100,
    kEnterField = 120,
    kExitField = 140,
    kHeading = 520,
};

constexpr UINT kUptimeValue = 2136, kUptimeEnd = 2138;
// kValue and kUptimeValue are the same number, so the window procedure has one case for both; a
// second case label with that number would not compile. The two end messages differ and share a
// branch instead.
constexpr UINT kComplete = 2135, kValue = 2136, kEnd = 2137;
// Has to stay outside 119 to 139, since onValue tells the agent's answer from the station's by
// this id alone.
constexpr uint16_t kUptimeAttr = 32;

const PollAttribute kUptimeAttributes[] = {{kUptimeAttr, "sysUpTime", nullptr, 0, 0}};
// The sysUpTime answer comes as the same value message as the station's
// (its attribute id tells them apart); its failure has a message of its own.
const PollRequestDef kUptimeRequest = {2700, "RMON_SYSUPTIME", 0, 0, kUptimeValue, 0, kUptimeEnd,
                                       kUptimeAttributes, 1};

// The ids are consecutive, and onValue relies on it: 119 to 123 have cases of their own, 124 to
// 139 index the counters. The request passes the length as a literal 21, to be changed together
// with this table.
const PollAttribute kStationAttributes[] = {
    {119, "ringStationMacAddress", nullptr, 0, 0},
    {120, "ringStationLastNAUN", nullptr, 0, 0},
    {121, "ringStationStationStatus", nullptr, 0, 0},
    {122, "ringStationLastEnterTime", nullptr, 0, 0},
    {123, "ringStationLastExitTime", nullptr, 0, 0},
    {124, "ringStationDuplicateAddresses", nullptr, 0, 0},
    {125, "ringStationInLineErrors", nullptr, 0, 0},
    {126, "ringStationOutLineErrors", nullptr, 0, 0},
    {127, "ringStationInternalErrors", nullptr, 0, 0},
    {128, "ringStationInBurstErrors", nullptr, 0, 0},
    {129, "ringStationOutBurstErrors", nullptr, 0, 0},
    {130, "ringStationACErrors", nullptr, 0, 0},
    {131, "rmon.tokenRing.ringStationTable.ringStationEntry.ringStationAbortErrors", nullptr, 0, 0},
    {132, "ringStationLostFrameErrors", nullptr, 0, 0},
    {133, "ringStationCongestionErrors", nullptr, 0, 0},
    {134, "ringStationFrameCopiedErrors", nullptr, 0, 0},
    {135, "ringStationFrequencyErrors", nullptr, 0, 0},
    {136, "ringStationTokenErrors", nullptr, 0, 0},
    {137, "rmon.tokenRing.ringStationTable.ringStationEntry.ringStationInBeaconErrors", nullptr, 0, 0},
    {138, "ringStationOutBeaconErrors", nullptr, 0, 0},
    {139, "ringStationInsertions", nullptr, 0, 0},
};

#pragma pack(push, 1)
// Everything the two requests have answered, packed so that the size adds up without padding: 86
// bytes of index, addresses and texts, 12 of status and times, 64 of counters and 4 of sysUpTime
// make 166.
struct StationBlock {
    uint16_t ifIndex;
    uint8_t mac[6];
    char macText[18];
    char macCopy[18];
    uint8_t naun[6];
    char naunText[18];
    char naunCopy[18];
    uint32_t status;
    uint32_t lastEnter;
    uint32_t lastExit;
    // One place per attribute from 124 to 139, at attribute id less 124: 124 is at 0 and 139 at
    // 15.
    uint32_t counters[16];
    uint32_t sysUpTime;
};
#pragma pack(pop)
static_assert(sizeof(StationBlock) == 166, "the station block is 166 bytes");

// The counters 124 to 139: label id and text, field, x, y, widths.
struct Row {
    uint16_t attr;
    int label;
    const char* text;
    int field;
    int x, y, labelWidth, fieldX, fieldWidth;
    bool right;
};
// Each attribute from 124 to 139 has to appear exactly once: onValue searches this table for the
// field to fill, and an id without a row would be neither stored nor shown.
const Row kCounterRows[] = {
    {124, 180, "Duplicate Addresses", 190, 10, 170, 120, 130, 110, false},
    {125, 200, "In Line Errors", 210, 300, 65, 80, 380, 75, true},
    {126, 220, "Out Line Errors", 230, 300, 80, 80, 380, 75, true},
    {127, 240, "Internal Errors", 250, 300, 95, 80, 380, 75, true},
    {128, 260, "In Burst Errors", 270, 300, 110, 80, 380, 75, true},
    {129, 280, "Out Burst Errors", 290, 300, 125, 80, 380, 75, true},
    {130, 300, "AC Errors", 310, 300, 140, 80, 380, 75, true},
    {131, 400, "Abort Errors", 410, 300, 155, 80, 380, 75, true},
    {132, 420, "Lost Frm Errs", 430, 300, 170, 80, 380, 75, true},
    {133, 440, "Congestion Errs", 450, 300, 185, 80, 380, 75, true},
    {134, 460, "Frm Copied Errs", 470, 300, 200, 80, 380, 75, true},
    {135, 480, "Frequency Errs", 490, 300, 215, 80, 380, 75, true},
    {136, 500, "Token Errors", 510, 300, 230, 80, 380, 75, true},
    {137, 150, "In Beacons Errors:", 155, 10, 110, 120, 130, 110, false},
    {138, 160, "Out Beacons Errors:", 165, 10, 125, 120, 130, 110, false},
    {139, 170, "Insertions:", 175, 10, 140, 120, 130, 110, false},
};

struct Label {
    int id;
    const char* text;
    int x, y, w;
    DWORD style;
    bool blue;
};
// Entries with an empty text are the fields filled later: 40 with the interface's description at
// creation, the others from the station's answer.
const Label kLabels[] = {
    {30, "Interface:", 220, 5, 60, 0, false},
    {40, "", 290, 5, 160, 0, false},
    {50, "MacAddr:", 220, 25, 60, 0, false},
    {kMacField, "", 290, 25, 160, 0, false},
    {90, "Ring Status", 10, 50, 80, 0, true},
    {kStatusField, "", 90, 50, 150, 0, false},
    {70, "LastNAUN:", 10, 65, 80, 0, false},
    {kNaunField, "", 90, 65, 150, 0, false},
    {110, "Last Enter Time:", 10, 80, 80, 0, false},
    {kEnterField, "", 90, 80, 150, 0, false},
    {130, "Last Exit Time:", 10, 95, 80, 0, false},
    {kExitField, "", 90, 95, 150, 0, false},
    {kHeading, "       Soft Errors", 300, 50, 155, 0, true},
};

constexpr COLORREF kBlue = 0xFF0000;

StationBlock* blockOf(HWND hwnd) { return static_cast<StationBlock*>(GetWindowPtr(hwnd, kBlock)); }

HWND label(HWND hwnd, int id, const char* text, int x, int y, int w, DWORD style) {
    return CreateLabel(hwnd, g_instance, id, text, x, y, w, style);
}

// Stops at the first control that cannot be made. The children made so far belong to the window
// and go with it when the caller destroys it.
bool createControls(HWND hwnd) {
    constexpr DWORD kRightAligned = 2;
    for (const Row& r : kCounterRows) {
        HWND l = label(hwnd, r.label, r.text, r.x, r.y, r.labelWidth, 0);
        if (!l || !label(hwnd, r.field, "", r.fieldX, r.y, r.fieldWidth, r.right ? kRightAligned : 0))
            return false;
        // Duplicate Addresses is the one counter label drawn in blue; the other blue labels are
        // marked in kLabels.
        if (r.attr == 124)
            WIDGSETTEXTCOLOR(l, kBlue);
    }
    for (const Label& l : kLabels) {
        HWND c = label(hwnd, l.id, l.text, l.x, l.y, l.w, l.style);
        if (!c)
            return false;
        if (l.blue)
            WIDGSETTEXTCOLOR(c, kBlue);
    }
    // The buttons are created without WS_VISIBLE and appear when WM_SHOWWINDOW has the children
    // shown.
    if (!CreateWindow("button", "Cancel", WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP, 400, 260, 56, 21, hwnd,
                      static_cast<HMENU>(kCancel), g_instance, nullptr) ||
        !CreateWindow("button", "Help", WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP, 342, 260, 56, 21, hwnd,
                      static_cast<HMENU>(kHelp), g_instance, nullptr))
        return false;
    return true;
}

// Only a six-byte value is a station address; any other length shows
// empty.
void takeAddress(LPARAM value, uint8_t* bytes, char* text, char* copy) {
    // Clearing bytes and texts before the checks means that a missing or odd-sized value leaves an
    // empty text, not the one of an earlier answer.
    std::memset(bytes, 0, 6);
    text[0] = copy[0] = 0;
    const auto* v = reinterpret_cast<const AttributeValueString*>(value);
    if (!v || v->count != 6)
        return;
    std::memcpy(bytes, v->bytes, 6);
    HANDYFORMATMAC(bytes, text);
    // All 18 bytes are copied: 17 characters of six hex pairs with their separators, and the NUL.
    std::memcpy(copy, text, 18);
}

// Called from both arrivals, the uptime value and the end of the station's reading. Whichever
// comes first returns at the test below, and the second one fills in the dates.
void showTimes(HWND hwnd) {
    StationBlock* b = blockOf(hwnd);
    if (!b || (GetWindowWord(hwnd, kArrived) & (kUptimeIn | kStationIn)) != (kUptimeIn | kStationIn))
        return;
    // The cast back to unsigned undoes the LONG used for storage, so a start time with its top bit
    // set survives the round trip.
    uint32_t base = uint32_t(GetWindowLong(hwnd, kTimeBase));
    const struct {
        uint32_t ticks;
        int field;
    } times[] = {{b->lastEnter, kEnterField}, {b->lastExit, kExitField}};
    for (const auto& t : times) {
        char text[40] = "Unknown";
        // Ticks are hundredths of a second since the agent's start. With a base of 799996400, a
        // time of 90000 ticks is 900 seconds later and gives 799997300. Zero ticks keep the text
        // "Unknown" rather than showing the agent's start as a date.
        if (t.ticks)
            FormatDateTime(base + t.ticks / 100, text, sizeof text);
        SetDlgItemText(hwnd, t.field, text);
    }
}

// Takes the values of both requests. An empty value is dropped before any flag is set, so an
// uptime answer without a value leaves the date fields blank.
void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    StationBlock* b = blockOf(hwnd);
    if (!b || !value)
        return;
    switch (attr) {
    case kUptimeAttr:
        b->sysUpTime = NumberValue(value);
        // Start is now less uptime: with a clock of 800000000 and 360000 ticks, 3600 seconds are
        // taken off and 799996400 is kept. The base must be stored before kUptimeIn is set and
        // showTimes reads it.
        SetWindowLong(hwnd, kTimeBase, LONG(HANDYGETTIME() - b->sysUpTime / 100));
        SetWindowWord(hwnd, kArrived, GetWindowWord(hwnd, kArrived) | kUptimeIn);
        showTimes(hwnd);
        return;
    case 119:
        takeAddress(value, b->mac, b->macText, b->macCopy);
        SetDlgItemText(hwnd, kMacField, b->macText);
        return;
    case 120:
        takeAddress(value, b->naun, b->naunText, b->naunCopy);
        SetDlgItemText(hwnd, kNaunField, b->naunText);
        return;
    case 121: {
        b->status = NumberValue(value);
        char text[64];
        StationStatusText(uint16_t(b->status), text, sizeof text);
        SetDlgItemText(hwnd, kStatusField, text);
        return;
    }
    // The two times are only stored here. Showing them waits for kComplete, when both are in, and
    // for the uptime.
    case 122:
        b->lastEnter = NumberValue(value);
        return;
    case 123:
        b->lastExit = NumberValue(value);
        return;
    default:
        break;
    }
    // The remaining ids are the counters. An id without a row falls through the loop and is
    // ignored, which also keeps the index below within its 16 places.
    for (const Row& r : kCounterRows)
        if (r.attr == attr) {
            uint32_t n = NumberValue(value);
            b->counters[attr - 124] = n;
            char text[16];
            std::snprintf(text, sizeof text, "%u", n);
            SetDlgItemText(hwnd, r.field, text);
            return;
        }
}

} // namespace

// The order of the steps matters: the banner comes first because both classes take the agent's
// address from it, and the block comes before the requests because onValue drops values while
// there is none. The failure paths rely on DestroyWindow, whose WM_DESTROY closes the classes and
// frees the block.
HWND CreateRingStationStatsWindow(HWND parent, HINSTANCE instance, int32_t ifIndex, const BYTE* mac, int x, int y,
                                  DeviceRecord* record) {
    // The upper bound keeps the request id, ifIndex + 4600, within 16 bits: 60935 gives 65535. The
    // lower bound rules out 0, which is no interface number.
    if (!record || !mac || ifIndex < 1 || ifIndex > 0xFFFF - 4600)
        return 0;
    HWND hwnd = CreateWindow("RMON Token Ring Station Stats", "RMON Token Ring Station Stats",
                             WS_POPUPWINDOW | WS_DLGFRAME, x, y, 475, 320, parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    SetWindowWord(hwnd, kIfIndex, WORD(ifIndex));
    SetWindowPtr(hwnd, kRecord, record);
    if (!TITLECREATEDEVICE(instance, hwnd, 0, 1, 1, kBanner, record->agent.ip, 0, record->community, "sysName") ||
        !createControls(hwnd)) {
        DestroyWindow(hwnd);
        return 0;
    }
    SetInterfaceDescription(hwnd, 40, record, ifIndex);
    // The address is read back from the banner, not taken from the record.
    AgentAddress agent = {};
    TITLEGETADDRESS(GetDlgItem(hwnd, kBanner), &agent);
    CommClass mib2 = NEWCOMMCLSSTRUCT(g_instance, record->community, &agent);
    if (!mib2) {
        MessageBox(hwnd, "Can't Create MIB2 Comm Class", nullptr, MB_OK);
        DestroyWindow(hwnd);
        return 0;
    }
    SetWindowLong(hwnd, kMib2Class, LONG(mib2));
    if (!OpenProbeClass(hwnd, GetDlgItem(hwnd, kBanner), record, kCommClass)) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (!KeepLockedBlock(hwnd, kBlockHandle, kBlock, sizeof(StationBlock))) {
        FAULTSHOWID(instance, kStrLowMemory, hwnd);
        DestroyWindow(hwnd);
        return 0;
    }
    // The uptime request has no instance and goes over the MIB-II class. Its answer may arrive
    // before or after the station's.
    StartPollRequest(mib2, hwnd, kUptimeRequest, 0, nullptr, 0, nullptr);
    // The station's index: the interface and the six address bytes. The
    // token ring MacAddress type has a fixed size, so by the indexing rules
    // its bytes stand alone, without a length arc in front.
    uint32_t inst[7] = {uint32_t(ifIndex)};
    // Each address byte becomes an arc of its own: interface 3 and address 10 00 5A 01 02 03 give
    // 3.16.0.90.1.2.3.
    for (int i = 0; i < 6; ++i)
        inst[1 + i] = mac[i];
    // The id starts at 4601, so it cannot meet the fixed 2700 of the uptime request.
    const PollRequestDef def = {uint16_t(ifIndex + 4600), "RMON_TRNGSTATIONSTAT", 0, kComplete, kValue, kMsgOther,
                                kEnd, kStationAttributes, 21};
    StartPollRequest(static_cast<CommClass>(GetWindowLong(hwnd, kCommClass)), hwnd, def, 7, inst, 0, nullptr);
    return hwnd;
}

LRESULT CALLBACK RMONTRSTATIONSTATSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    // The flag is set here and not at the first value, so that showTimes never works with only one
    // of the two times stored.
    case kComplete:
        SetWindowWord(hwnd, kArrived, GetWindowWord(hwnd, kArrived) | kStationIn);
        showTimes(hwnd);
        return 0;
    case kEnd:
    case kUptimeEnd:
        // Both end messages share this branch and one flag, so two failing requests bring up a
        // single box. The flag is set before the box is shown, so that a second end message
        // handled meanwhile finds it already set.
        if (!isNormalEnd(LONG(lParam)) && !(GetWindowWord(hwnd, kArrived) & kFailureTold)) {
            SetWindowWord(hwnd, kArrived, GetWindowWord(hwnd, kArrived) | kFailureTold);
            FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
        }
        return 0;
    case WM_COMMAND:
        if (wParam == kHelp)
            HANDYSHOWHELP(hwnd, 119, "rmon");
        else if (wParam == kCancel)
            DestroyWindow(hwnd);
        return 0;
    // wParam is nonzero when the window is being shown. Hiding needs nothing for the children,
    // which disappear with their parent.
    case WM_SHOWWINDOW:
        if (wParam)
            ShowChildren(hwnd, 0, kHeading);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Also reached from the failure paths of CreateRingStationStatsWindow, when the window may
    // hold only part of what is released here.
    case WM_DESTROY:
        CloseClass(hwnd, kCommClass);
        CloseClass(hwnd, kMib2Class);
        FreeLockedBlock(hwnd, kBlockHandle, kBlock);
        HANDYCLOSEHELP(hwnd, "rmon");
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
