// The alarm limits window: the repeater MIB's alarm settings of a repeater
// network, a board or a port (collision, traffic, broadcast and error
// alarms with their thresholds and enables, the error types, the alarm
// time base and, for boards and ports, whether an alarm disables them).
// It reads them once when it opens; OK checks the fields, sends every
// setting and reads them again.
#include <faultlib.h>
#include <handylib.h>
#include <pollkit.h>
#include <qvalink.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include <devwin.h>

#include "alarmrules.h"
#include "kvar4.h"

namespace kvar4 {

namespace {

// Window extra bytes.
constexpr int kBoardByte = 0;
// Set to 1 at creation and cleared by onBroadcastEnd. Nothing sets it again, so a window that has
// lost its broadcast alarm stays without it until it is closed.
constexpr int kBroadcastByte = 1; // 1 while the agent has the broadcast alarm objects
constexpr int kPortByte = 2;
constexpr int kShownByte = 3;     // which failure boxes this round has shown (kShown...)
// The long takes bytes 4 to 7 and the word bytes 8 and 9, after the four single bytes. That makes
// the 10 extra bytes RegisterAlarmClass asks for; a new field needs a larger number there.
constexpr int kClassLong = 4;
constexpr int kIndexWord = 8;

// Two separate bits, since they are cleared at different times: the read bit at each round of
// reading, the set bit at each OK that passes its checks.
constexpr BYTE kShownSetFailed = 1, kShownReadFailed = 2;

// Messages of the window's requests and sets.
constexpr UINT kMsgBroadcastEnd = 2025, kMsgComplete = 2026, kMsgOther = 2027, kMsgEnd = 2028, kMsgValue = 2029,
               kMsgSetDone = 2030, kMsgSetFailed = 2031;

constexpr char kCreateFailure[] = "Can't Create Alarm Limits Window";

// Children.
enum : int {
    // The gaps in the numbering (3, 6, 8, 11 and so on) belong to the static labels, which the
    // tables below give as plain numbers. WM_SHOWWINDOW passes the first and last id as the range
    // to show, so a new child should get an id between them.
    kBanner = 1,
    kCollValue = 2,
    kCollEnable = 4,
    kCollDisable = 5,
    kTrafValue = 7,
    kTrafEnable = 9,
    kTrafDisable = 10,
    kBroadValue = 12,
    kBroadEnable = 14,
    kBroadDisable = 15,
    kTypeValue = 17,
    kCrc = 19,
    kFraming = 20,
    kRunts = 21,
    kOow = 22,
    kGiants = 23,
    kErrEnable = 24,
    kErrDisable = 25,
    kInterval = 28,
    kIntervalPrompt = 29,
    kOk = 30,
    kCancel = 31,
    kHelp = 32,
};

constexpr DWORD kEdit = ES_RIGHT | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
// A BS_CHECKBOX does not change its own mark when clicked; onCommand does that. With the automatic
// style the mark would be flipped twice and seem not to react.
constexpr DWORD kCheck = BS_CHECKBOX | WS_TABSTOP;

using devwin::ChildControl;
// The children of every level, then those of boards and ports only (the
// "Allow Port to be Disabled on Alarm" boxes).
const ChildControl kChildren[] = {
    {kCollValue, "edit", "", 36, 84, 53, 21, kEdit},
    {3, "static", "% Collisions", 10, 106, 107, 18, SS_CENTER},
    {kCollEnable, "button", "Enable Alarm", 10, 126, 140, 13, kCheck},
    {kTrafValue, "edit", "", 20, 183, 98, 21, kEdit},
    {8, "static", "Packets", 8, 206, 104, 18, SS_CENTER},
    {kTrafEnable, "button", "Enable Alarm", 10, 226, 140, 13, kCheck},
    {kBroadValue, "edit", "", 20, 282, 98, 21, kEdit},
    {13, "static", "Broadcast Packets", 8, 304, 124, 18, SS_CENTER},
    {kBroadEnable, "button", "Enable Alarm", 10, 324, 140, 13, kCheck},
    {kTypeValue, "edit", "", 187, 84, 53, 21, kEdit},
    {18, "static", "% Errors of type:", 167, 106, 132, 18, SS_CENTER},
    {kCrc, "button", "CRC Errors", 167, 127, 133, 16, kCheck},
    {kFraming, "button", "Framing Errors", 167, 144, 134, 16, kCheck},
    {kRunts, "button", "Runts", 167, 161, 133, 16, kCheck},
    {kOow, "button", "OOW Collisions", 167, 178, 134, 16, kCheck},
    {kGiants, "button", "Giants", 167, 195, 133, 16, kCheck},
    {kErrEnable, "button", "Enable Alarm", 167, 226, 140, 13, kCheck},
    {27, "static", "within:", 163, 280, 55, 16, SS_RIGHT},
    {kInterval, "helvtext", "", 220, 280, 65, 16, WS_BORDER | SS_CENTER},
    {kIntervalPrompt, "poptime", "", 290, 279, 20, 19, 0},
    {kOk, "button", "OK", 195, 339, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kCancel, "button", "Cancel", 253, 339, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kHelp, "button", "Help", 253, 316, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
};
// Each caption is spread over two controls, the box with the first line and a static with the
// second. At level 0 none of these ids exists.
const ChildControl kDisableChildren[] = {
    {kCollDisable, "button", "Allow Port to be", 10, 141, 146, 13, kCheck},
    {6, "static", "Disabled on Alarm", 29, 155, 128, 13, 0},
    {kTrafDisable, "button", "Allow Port to be", 10, 241, 146, 13, kCheck},
    {11, "static", "Disabled on Alarm", 29, 255, 128, 13, 0},
    {kBroadDisable, "button", "Allow Port to be", 10, 339, 146, 13, kCheck},
    {16, "static", "Disabled on Alarm", 29, 353, 128, 13, 0},
    {kErrDisable, "button", "Allow Port to be", 167, 241, 146, 13, kCheck},
    {26, "static", "Disabled on Alarm", 185, 255, 128, 13, 0},
};

// The check boxes the window toggles itself.
bool isCheckBox(int id) {
    // A new box has to be listed here as well, or a click on it falls through to the switch in
    // onCommand and changes nothing.
    switch (id) {
    case kCollEnable:
    case kCollDisable:
    case kTrafEnable:
    case kTrafDisable:
    case kBroadEnable:
    case kBroadDisable:
    case kCrc:
    case kFraming:
    case kRunts:
    case kOow:
    case kGiants:
    case kErrEnable:
    case kErrDisable:
        return true;
    default:
        return false;
    }
}

// What an attribute's value is for; each level's objects map onto these.
enum class Role {
    TrafEnable,
    TrafThreshold,
    CollEnable,
    CollThreshold,
    BroadEnable,
    BroadThreshold,
    ErrEnable,
    ErrThreshold,
    ErrSource,
    Timebase,
    TrafDisable,
    CollDisable,
    BroadDisable,
    ErrDisable,
    AllOn, // a set of an enable to 1 before the settings (boards)
};

struct Attribute {
    // Comes back as wParam of kMsgValue. It has to be unique over both requests of a level,
    // because attributeOf searches the two together; different levels may share a number, as 10
    // does for the time base.
    uint16_t id;
    const char* object;
    Role role;
    bool scalar; // read without the window's instance
};

struct Request {
    uint16_t id;
    const char* name;
    // The end message tells the two requests of a level apart: the main one ends in kMsgEnd, the
    // broadcast one in kMsgBroadcastEnd, and the window reacts differently to each.
    UINT msgOther, msgEnd;
    const Attribute* attributes;
    size_t count;
};

const Attribute kDevice1[] = {
    {7, "rptrAlarmsErrEnable", Role::ErrEnable, true},      {8, "rptrAlarmsErrThreshold", Role::ErrThreshold, true},
    {9, "rptrAlarmsErrSource", Role::ErrSource, true},      {3, "rptrAlarmsCollEnable", Role::CollEnable, true},
    {4, "rptrAlarmsCollThreshold", Role::CollThreshold, true}, {1, "rptrAlarmsTrafEnable", Role::TrafEnable, true},
    {2, "rptrAlarmsTrafThreshold", Role::TrafThreshold, true}, {10, "rptrAlarmsAlarmTimebase", Role::Timebase, true},
};
// The broadcast objects have a request of their own, so an agent that lacks them can refuse this
// one while the main settings still arrive.
const Attribute kDevice2[] = {
    {5, "rptrAlarmsBroadEnable", Role::BroadEnable, true},
    {6, "rptrAlarmsBroadThreshold", Role::BroadThreshold, true},
};
// The time base is a scalar of the whole agent, also at this level: changing it for one board
// changes it for the others too.
const Attribute kBoard1[] = {
    {21, "rptrPortGrpAlarmErrEnable", Role::ErrEnable, false},
    {22, "rptrPortGrpAlarmErrThreshold", Role::ErrThreshold, false},
    {23, "rptrPortGrpAlarmErrSource", Role::ErrSource, false},
    {15, "rptrPortGrpAlarmCollEnable", Role::CollEnable, false},
    {16, "rptrPortGrpAlarmCollThreshold", Role::CollThreshold, false},
    {12, "rptrPortGrpAlarmTrafEnable", Role::TrafEnable, false},
    {13, "rptrPortGrpAlarmTrafThreshold", Role::TrafThreshold, false},
    {10, "rptrAlarmsAlarmTimebase", Role::Timebase, true},
    {14, "rptrPortGrpAlarmTrafGrpDisable", Role::TrafDisable, false},
    {17, "rptrPortGrpAlarmCollBdDisable", Role::CollDisable, false},
    {24, "rptrPortGrpAlarmErrGrpDisable", Role::ErrDisable, false},
};
const Attribute kBoard2[] = {
    {18, "rptrPortGrpAlarmBroadEnable", Role::BroadEnable, false},
    {19, "rptrPortGrpAlarmBroadThreshold", Role::BroadThreshold, false},
    {20, "rptrPortGrpAlarmBroadGrpDisable", Role::BroadDisable, false},
};
const Attribute kPort1[] = {
    {10, "rptrAlarmsAlarmTimebase", Role::Timebase, true},
    {36, "rptrPortAlarmErrEnable", Role::ErrEnable, false},
    {37, "rptrPortAlarmErrThreshold", Role::ErrThreshold, false},
    {38, "rptrPortAlarmErrSource", Role::ErrSource, false},
    {30, "rptrPortAlarmCollEnable", Role::CollEnable, false},
    {31, "rptrPortAlarmCollThreshold", Role::CollThreshold, false},
    {27, "rptrPortAlarmTrafEnable", Role::TrafEnable, false},
    {28, "rptrPortAlarmTrafThreshold", Role::TrafThreshold, false},
    {29, "rptrPortAlarmTrafPortDisable", Role::TrafDisable, false},
    {32, "rptrPortAlarmCollPortDisable", Role::CollDisable, false},
    {39, "rptrPortAlarmErrPortDisable", Role::ErrDisable, false},
};
const Attribute kPort2[] = {
    {33, "rptrPortAlarmBroadEnable", Role::BroadEnable, false},
    {34, "rptrPortAlarmBroadThreshold", Role::BroadThreshold, false},
    {35, "rptrPortAlarmBroadPortDisable", Role::BroadDisable, false},
};

// The array's size is taken from its type, so the count follows the table when an attribute is
// added or removed.
template <size_t N>
constexpr Request request(uint16_t id, const char* name, UINT other, UINT end, const Attribute (&a)[N]) {
    return {id, name, other, end, a, N};
}
// By level: the main request, then the broadcast request.
const Request kRequests[3][2] = {
    {request(3, "K4_DEVALARM1", 0, kMsgEnd, kDevice1), request(4, "K4_DEVALARM2", 0, kMsgBroadcastEnd, kDevice2)},
    {request(1, "K4_BRDALARM1", kMsgOther, kMsgEnd, kBoard1),
     request(2, "K4_BRDALARM2", kMsgOther, kMsgBroadcastEnd, kBoard2)},
    {request(5, "K4_PRTALARM1", 0, kMsgEnd, kPort1), request(6, "K4_PRTALARM2", 0, kMsgBroadcastEnd, kPort2)},
};

// The sets of OK, by level, in the order they go out.
struct SetStep {
    const char* object;
    Role role;
    bool scalar;
};
// The time base and the thresholds go out ahead of the enables, so that an alarm is switched on
// after its new limits have been sent, not while the old ones still hold.
const SetStep kDeviceSets[] = {
    {"rptrAlarmsAlarmTimebase", Role::Timebase, true},   {"rptrAlarmsCollThreshold", Role::CollThreshold, true},
    {"rptrAlarmsTrafThreshold", Role::TrafThreshold, true}, {"rptrAlarmsBroadThreshold", Role::BroadThreshold, true},
    {"rptrAlarmsErrThreshold", Role::ErrThreshold, true}, {"rptrAlarmsErrSource", Role::ErrSource, true},
    {"rptrAlarmsCollEnable", Role::CollEnable, true},    {"rptrAlarmsTrafEnable", Role::TrafEnable, true},
    {"rptrAlarmsBroadEnable", Role::BroadEnable, true},  {"rptrAlarmsErrEnable", Role::ErrEnable, true},
};
// The four enables appear twice: first with the fixed value 1, then, after the thresholds, with
// the value of their check box. An alarm whose box is marked thus goes to 1 and back to 2 around
// the change of its limits.
const SetStep kBoardSets[] = {
    {"rptrPortGrpAlarmCollEnable", Role::AllOn, false},
    {"rptrPortGrpAlarmTrafEnable", Role::AllOn, false},
    {"rptrPortGrpAlarmBroadEnable", Role::AllOn, false},
    {"rptrPortGrpAlarmErrEnable", Role::AllOn, false},
    {"rptrAlarmsAlarmTimebase", Role::Timebase, true},
    {"rptrPortGrpAlarmCollThreshold", Role::CollThreshold, false},
    {"rptrPortGrpAlarmTrafThreshold", Role::TrafThreshold, false},
    {"rptrPortGrpAlarmBroadThreshold", Role::BroadThreshold, false},
    {"rptrPortGrpAlarmErrThreshold", Role::ErrThreshold, false},
    {"rptrPortGrpAlarmErrSource", Role::ErrSource, false},
    {"rptrPortGrpAlarmCollEnable", Role::CollEnable, false},
    {"rptrPortGrpAlarmTrafEnable", Role::TrafEnable, false},
    {"rptrPortGrpAlarmBroadEnable", Role::BroadEnable, false},
    {"rptrPortGrpAlarmErrEnable", Role::ErrEnable, false},
    {"rptrPortGrpAlarmCollBdDisable", Role::CollDisable, false},
    {"rptrPortGrpAlarmErrGrpDisable", Role::ErrDisable, false},
    {"rptrPortGrpAlarmTrafGrpDisable", Role::TrafDisable, false},
    {"rptrPortGrpAlarmBroadGrpDisable", Role::BroadDisable, false},
};
const SetStep kPortSets[] = {
    {"rptrAlarmsAlarmTimebase", Role::Timebase, true},
    {"rptrPortAlarmCollThreshold", Role::CollThreshold, false},
    {"rptrPortAlarmTrafThreshold", Role::TrafThreshold, false},
    {"rptrPortAlarmBroadThreshold", Role::BroadThreshold, false},
    {"rptrPortAlarmErrThreshold", Role::ErrThreshold, false},
    {"rptrPortAlarmErrSource", Role::ErrSource, false},
    {"rptrPortAlarmCollEnable", Role::CollEnable, false},
    {"rptrPortAlarmTrafEnable", Role::TrafEnable, false},
    {"rptrPortAlarmBroadEnable", Role::BroadEnable, false},
    {"rptrPortAlarmErrEnable", Role::ErrEnable, false},
    {"rptrPortAlarmCollPortDisable", Role::CollDisable, false},
    {"rptrPortAlarmErrPortDisable", Role::ErrDisable, false},
    {"rptrPortAlarmTrafPortDisable", Role::TrafDisable, false},
    {"rptrPortAlarmBroadPortDisable", Role::BroadDisable, false},
};

// The error-source bits and the boxes that show them.
struct SourceBit {
    DWORD bit;
    int box;
};
// Used in both directions: onValue marks the boxes from the bits, onOk builds the bits from the
// boxes. A value of 0x29 is 0x20 + 0x08 + 0x01 and marks Giants, Framing Errors and CRC Errors.
const SourceBit kSourceBits[] = {{0x01, kCrc}, {0x02, kRunts}, {0x04, kOow}, {0x08, kFraming}, {0x20, kGiants}};

bool broadcastFlagOf(HWND hwnd) { return HANDYGETWINDOWBYTE(hwnd, kBroadcastByte) != 0; }
// A function and not a value, because the alarm rules take a callback; the instance is looked up
// when the rules ask for it.
HINSTANCE libraryInstance() { return g_instance; }

int levelOf(HWND hwnd) { return LevelOf(hwnd); }
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClassLong)); }

bool hasDisableBoxes(int level) { return level == 1 || level == 2; }

// The window's instance: none, {board} or {board, port}.
uint16_t instanceOf(HWND hwnd, uint32_t subids[2]) {
    // Answers how many sub-ids were filled in. For board 5, port 3 at the port level that is 2,
    // with {5, 3}; at level 0 it is 0, and the callers then pass no instance. Board and port come
    // from single bytes, so neither can exceed 255.
    return LevelInstance(levelOf(hwnd), HANDYGETWINDOWBYTE(hwnd, kBoardByte), HANDYGETWINDOWBYTE(hwnd, kPortByte),
                         subids);
}

void trace(const char* text, const char* place, int line) { HANDYTRACE(text, place, line, "k4alarm"); }

void check(HWND hwnd, int id, bool on) { CheckDlgButton(hwnd, id, on ? 1 : 0); }
bool checked(HWND hwnd, int id) { return IsDlgButtonChecked(hwnd, id) != 0; }

// ---- Reading the settings -------------------------------------------------

void startRequests(HWND hwnd) {
    const int level = levelOf(hwnd);
    // The level indexes kRequests, which has three rows.
    if (level < 0 || level > 2)
        return;
    const CommClass cls = classOf(hwnd);
    char community[kCommunitySize] = {};
    RefreshCommunity(hwnd, cls, GetWindowWord(hwnd, kIndexWord), community);
    uint32_t subids[2];
    const uint16_t count = instanceOf(hwnd, subids);
    // A new round of reading: its failures may be shown again.
    HANDYSETWINDOWBYTE(hwnd, kShownByte, BYTE(HANDYGETWINDOWBYTE(hwnd, kShownByte) & ~kShownReadFailed));
    for (const Request& r : kRequests[level]) {
        // The first round defines the requests, and the round after an OK finds them existing.
        // Attributes are therefore added just once, and later rounds renew the instance alone.
        uint16_t existed = 0;
        // A request that cannot be made is passed over, and the other one of the level still runs.
        if (!NEWREQUEST(cls, hwnd, r.id, &existed, r.name, 0, kMsgComplete, kMsgValue, r.msgOther, r.msgEnd))
            continue;
        if (!existed) {
            for (size_t i = 0; i < r.count; ++i) {
                const Attribute& a = r.attributes[i];
                // A scalar goes without the window's instance; with the board or port appended,
                // its name would point at an object that does not exist.
                ADDATTRIBUTE(cls, r.id, a.id, a.object, 0, 0, a.scalar ? 0 : count, a.scalar ? nullptr : subids, 0);
            }
        } else if (count) {
            SETREQUESTINSTANCE(cls, r.id, count, subids, 0);
        }
        STARTREQUEST(cls, r.id, existed ? nullptr : r.name, 0);
        // Board windows alone hand the refreshed community to their requests; at the other levels
        // the text filled in above is not used.
        if (level == 1)
            SETREQCOMMUNITYNAME(cls, r.id, community);
    }
}

const Attribute* attributeOf(HWND hwnd, WPARAM id) {
    const int level = levelOf(hwnd);
    if (level < 0 || level > 2)
        return nullptr;
    // Both requests are searched, since the value message carries the attribute's id but not the
    // request it belongs to.
    for (const Request& r : kRequests[level])
        for (size_t i = 0; i < r.count; ++i)
            if (r.attributes[i].id == id)
                return &r.attributes[i];
    return nullptr;
}

void onValue(HWND hwnd, WPARAM id, LPARAM lParam) {
    const Attribute* a = attributeOf(hwnd, id);
    // An id that is not in this level's tables, or a message without a value, leaves the controls
    // as they are.
    if (!a || !lParam)
        return;
    const DWORD value = devwin::NumberValue(lParam);
    switch (a->role) {
    case Role::TrafEnable:
        // The agent's enables and disables are 2 for on and 1 for off, so a plain test for
        // non-zero would mark every box. boxValue writes the same pair.
        check(hwnd, kTrafEnable, value == 2);
        break;
    case Role::TrafThreshold:
        HANDYSETEDITLONG(hwnd, kTrafValue, LONG(value), 0);
        break;
    case Role::CollEnable:
        check(hwnd, kCollEnable, value == 2);
        break;
    case Role::CollThreshold:
        // The agent keeps hundreds of a per cent of collisions; at most 15.
        HANDYSETEDITLONG(hwnd, kCollValue, LONG(DWORD(uint64_t(value) * 100u)), 0);
        break;
    case Role::BroadEnable:
        check(hwnd, kBroadEnable, value == 2);
        break;
    case Role::BroadThreshold:
        HANDYSETEDITLONG(hwnd, kBroadValue, LONG(value), 0);
        break;
    case Role::ErrEnable:
        check(hwnd, kErrEnable, value == 2);
        break;
    case Role::ErrThreshold:
        HANDYSETEDITLONG(hwnd, kTypeValue, LONG(value), 0);
        break;
    case Role::ErrSource:
        // Each box is set from its bit, marked or cleared, so a type that the agent has dropped
        // since the last round loses its mark.
        for (const SourceBit& b : kSourceBits)
            check(hwnd, b.box, (value & b.bit) != 0);
        break;
    case Role::Timebase: {
        char text[16] = {};
        HANDYSECONDSTOTEXT(value, text, sizeof text);
        SetDlgItemText(hwnd, kInterval, text);
        break;
    }
    case Role::TrafDisable:
        check(hwnd, kTrafDisable, value == 2);
        break;
    case Role::CollDisable:
        check(hwnd, kCollDisable, value == 2);
        break;
    case Role::BroadDisable:
        check(hwnd, kBroadDisable, value == 2);
        break;
    case Role::ErrDisable:
        check(hwnd, kErrDisable, value == 2);
        break;
    // AllOn occurs in the board's sets and in none of the attribute tables; the case is there to
    // keep the switch complete.
    case Role::AllOn:
        break;
    }
}

// One "Reception Failure." per round of reading, however many of its
// requests fail.
void showReadFailure(HWND hwnd) {
    const BYTE shown = HANDYGETWINDOWBYTE(hwnd, kShownByte);
    if (shown & kShownReadFailed)
        return;
    // The bit is set before the box goes up, so a second failure that arrives while the box is
    // open finds it set and adds no other.
    HANDYSETWINDOWBYTE(hwnd, kShownByte, BYTE(shown | kShownReadFailed));
    FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
}

void onBroadcastEnd(HWND hwnd, LONG status) {
    // Only an agent that says it has no such objects loses the broadcast
    // alarm; a time-out or any other failure is a failed read like the
    // others, and the controls stay.
    if (status != 2) {
        showReadFailure(hwnd);
        return;
    }
    // Status 2 is SNMP's noSuchName. Clearing the byte also affects OK: the broadcast field is no
    // longer read into the values, and the broadcast sets are left out.
    HANDYSETWINDOWBYTE(hwnd, kBroadcastByte, 0);
    // The threshold field, its label, the enable box, and the disable box with its label. The last
    // two were not created at level 0.
    static const int broadcastControls[] = {12, 13, 14, 15, 16};
    devwin::EnableChildren(hwnd, broadcastControls, false);
}

// ---- OK ------------------------------------------------------------------------

struct Values {
    DWORD interval = 0, collisions = 0, packets = 0, broadcasts = 0, type = 0, source = 0;
};

// The reverse of the "value == 2" tests in onValue; the two have to change together.
DWORD boxValue(HWND hwnd, int id) { return checked(hwnd, id) ? 2 : 1; }

// The numbers come from the values onOk has already checked, while the enables and disables are
// read from their boxes at the moment each set goes out.
DWORD valueFor(HWND hwnd, Role role, const Values& v) {
    switch (role) {
    case Role::Timebase:
        return v.interval;
    case Role::CollThreshold:
        return v.collisions;
    case Role::TrafThreshold:
        return v.packets;
    case Role::BroadThreshold:
        return v.broadcasts;
    case Role::ErrThreshold:
        return v.type;
    case Role::ErrSource:
        return v.source;
    case Role::CollEnable:
        return boxValue(hwnd, kCollEnable);
    case Role::TrafEnable:
        return boxValue(hwnd, kTrafEnable);
    case Role::BroadEnable:
        return boxValue(hwnd, kBroadEnable);
    case Role::ErrEnable:
        return boxValue(hwnd, kErrEnable);
    case Role::CollDisable:
        return boxValue(hwnd, kCollDisable);
    case Role::TrafDisable:
        return boxValue(hwnd, kTrafDisable);
    case Role::BroadDisable:
        return boxValue(hwnd, kBroadDisable);
    case Role::ErrDisable:
        return boxValue(hwnd, kErrDisable);
    case Role::AllOn:
        // The same value an unmarked box gives, whatever the user has chosen; the choice itself
        // follows later in kBoardSets.
        return 1;
    }
    // Every role listed in the enum has returned above.
    return 0;
}

bool concernsBroadcasts(const SetStep& s) {
    // AllOn is shared by all four alarms, so for that role the object's name has to decide. In the
    // board's table just rptrPortGrpAlarmBroadEnable contains "Broad".
    return s.role == Role::BroadThreshold || s.role == Role::BroadEnable || s.role == Role::BroadDisable ||
           (s.role == Role::AllOn && std::strstr(s.object, "Broad"));
}

// Hands over one set per table entry without waiting for answers; they come later as kMsgSetDone
// or kMsgSetFailed. One refused set therefore does not keep the following ones back.
void sendSets(HWND hwnd, const Values& values) {
    const int level = levelOf(hwnd);
    const SetStep* steps = nullptr;
    size_t count = 0;
    switch (level) {
    case 0:
        steps = kDeviceSets;
        count = sizeof kDeviceSets / sizeof kDeviceSets[0];
        break;
    case 1:
        steps = kBoardSets;
        count = sizeof kBoardSets / sizeof kBoardSets[0];
        break;
    case 2:
        steps = kPortSets;
        count = sizeof kPortSets / sizeof kPortSets[0];
        break;
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "default:  (reached) wWindowStyle = %u", unsigned(level));
        trace(text, "DoSets ()", 1589);
        return;
    }
    }
    // The agent-wide snmpEnableAuthenTraps is not set: the user changes
    // this window's alarm limits, not the agent's authentication traps.
    const CommClass cls = classOf(hwnd);
    uint32_t subids[2];
    const uint16_t instance = instanceOf(hwnd, subids);
    // Read once before the loop, so that all sets of one OK follow the same decision.
    const bool broadcasts = broadcastFlagOf(hwnd);
    for (size_t i = 0; i < count; ++i) {
        const SetStep& s = steps[i];
        // Without the broadcast alarm a network sends 8 of its 10 sets, a board 14 of 18 and a
        // port 11 of 14.
        if (!broadcasts && concernsBroadcasts(s))
            continue;
        SET(cls, hwnd, s.object, 1, uintptr_t(valueFor(hwnd, s.role, values)), s.scalar ? 0 : instance,
            s.scalar ? nullptr : subids, kMsgSetDone, kMsgSetFailed, 0);
    }
}

const AlarmRules& windowRules() {
    // Built at the first call: the library's common rules with this window's source of strings put
    // in. Being static, it outlives the call, so the reference handed out stays valid.
    static const AlarmRules rules = [] {
        AlarmRules r = kKvar4AlarmRules;
        r.stringInstance = libraryInstance;
        return r;
    }();
    return rules;
}

void onOk(HWND hwnd) {
    // Any answer but 0 ends the OK here: nothing is sent, and the window stays open with the
    // user's entries.
    if (CheckAlarmLimitFields(hwnd, kInterval, kCollValue, kTrafValue, kTypeValue, kBroadValue, windowRules()))
        return;
    Values v;
    // The fields have passed the check above; these calls run for the numbers they store, so their
    // answers are not looked at.
    CheckAlarmTimePeriod(hwnd, kInterval, &v.interval);
    CheckAlarmCollisionPercent(hwnd, kCollValue, &v.collisions);
    CheckAlarmPacketField(hwnd, kTrafValue, &v.packets);
    CheckAlarmTypePercent(hwnd, kTypeValue, &v.type);
    // Otherwise the value stays 0, which does no harm to the agent's setting because sendSets
    // leaves the broadcast threshold out.
    if (broadcastFlagOf(hwnd))
        CheckAlarmBroadcastField(hwnd, kBroadValue, &v.broadcasts);
    for (const SourceBit& b : kSourceBits)
        if (checked(hwnd, b.box))
            v.source |= b.bit;
    // One "Set Failed." for this OK, however many of its sets fail.
    HANDYSETWINDOWBYTE(hwnd, kShownByte, BYTE(HANDYGETWINDOWBYTE(hwnd, kShownByte) & ~kShownSetFailed));
    // The sets are handed over before the new round of reading, so that the fields end up showing
    // what the agent has taken, not what was typed. In the other order the reads would ask for the
    // old settings.
    sendSets(hwnd, v);
    startRequests(hwnd);
}

// Each failed set leaves a trace line, but just the first one after an OK shows a box. A board can
// have up to 18 sets fail at once.
void onSetFailed(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    char text[64];
    std::snprintf(text, sizeof text, "wParam = %u, lParam = %lu", unsigned(wParam), (unsigned long)(DWORD)lParam);
    trace(text, "WM_COMMSETERROR:", 499);
    const BYTE shown = HANDYGETWINDOWBYTE(hwnd, kShownByte);
    if (shown & kShownSetFailed)
        return;
    HANDYSETWINDOWBYTE(hwnd, kShownByte, BYTE(shown | kShownSetFailed));
    FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
}

void onIntervalPrompt(HWND hwnd) {
    char buffer[256] = {};
    // Reads at most 8 characters and the NUL, enough for hh:mm:ss. The buffer is larger than that
    // because the prompt writes its answer into it.
    GetDlgItemText(hwnd, kInterval, buffer, 9);
    if (WIDGPROMPTTIME(g_instance, hwnd, buffer, "Alarm Interval:") > 0)
        SetDlgItemText(hwnd, kInterval, buffer);
}

void onCommand(HWND hwnd, int id) {
    if (isCheckBox(id)) {
        // The new state is the opposite of the one shown. It reaches the agent with the next OK
        // and not before.
        check(hwnd, id, !checked(hwnd, id));
        return;
    }
    switch (id) {
    case kIntervalPrompt:
        onIntervalPrompt(hwnd);
        break;
    case kOk:
        // OK does not close the window: the answers to its sets and the new round of reading still
        // have to arrive here.
        onOk(hwnd);
        break;
    case kCancel:
        DestroyWindow(hwnd);
        break;
    case kHelp:
        HANDYSHOWHELP(hwnd, 111, "kvar");
        break;
    default:
        break;
    }
}

void onPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // Neighbouring frames overlap by one pixel, because a RECT's right and bottom edges lie
    // outside it. The first frame's bottom line is drawn at y = 175, where the second one starts,
    // so the two look like a single line.
    static const RECT frames[] = {{3, 67, 161, 176}, {3, 175, 161, 276}, {3, 275, 161, 376}, {160, 67, 314, 276}};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (const RECT& r : frames)
        FrameRect(dc, &r, black);
    EndPaint(hwnd, &ps);
}

void onDestroy(HWND hwnd) {
    // A reference that cannot be dropped is of no concern to the user, and
    // this window does not trace it either.
    DropReference(hwnd, "WM_DESTROY", 0, "k4alarm", false);
    HANDYCLOSEHELP(hwnd, "kvar");
    // A window destroyed before its class was stored arrives here with 0 in the long, since a new
    // window's extra bytes are zero.
    devwin::CloseClass(hwnd, kClassLong);
}

bool createChildren(HWND hwnd, int level) {
    // The second table is tried just for boards and ports, and after the first has succeeded. On
    // false the caller gives the whole window up, so children already made need no care here.
    if (!devwin::CreateChildControls(hwnd, g_instance, kChildren) ||
        (hasDisableBoxes(level) && !devwin::CreateChildControls(hwnd, g_instance, kDisableChildren)))
        return false;
    // These limits hold for typing and not for text the program sets. Ten digits hold the largest
    // 32-bit number, 4294967295, and three are enough for 100 per cent.
    SendDlgItemMessage(hwnd, kCollValue, EM_LIMITTEXT, 4, 0);
    SendDlgItemMessage(hwnd, kTrafValue, EM_LIMITTEXT, 10, 0);
    SendDlgItemMessage(hwnd, kTypeValue, EM_LIMITTEXT, 3, 0);
    return true;
}

} // namespace

bool RegisterAlarmClass(HINSTANCE instance) {
    // The 10 extra bytes are those laid out by the constants from kBoardByte to kIndexWord.
    return RegisterLibraryClass(instance, kAlarmClass, KVAR4_ALARMWNDPROC, 10);
}

static LRESULT alarmProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        onCommand(hwnd, int(wParam));
        return 0;
    case WM_PAINT:
        onPaint(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        // A wParam other than 0 means that the window is being shown; on hiding, the children are
        // left alone. The default handling follows in both cases.
        if (wParam)
            devwin::ShowChildren(hwnd, kBanner, kHelp);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case kMsgValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kMsgEnd:
        // The status is not looked at: an end of the main request counts as a failed read whatever
        // its reason, unlike that of the broadcast request.
        showReadFailure(hwnd);
        return 0;
    case kMsgBroadcastEnd:
        onBroadcastEnd(hwnd, LONG(lParam));
        return 0;
    case kMsgSetFailed:
        onSetFailed(hwnd, wParam, lParam);
        return 0;
    // Nothing is left to do for these: the values have been shown one by one as they came, and a
    // set that succeeded needs no word to the user.
    case kMsgComplete:
    case kMsgOther:
    case kMsgSetDone:
        return 0;
    case WM_DESTROY:
        onDestroy(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace kvar4

using namespace kvar4;

HWND FAR PASCAL KVAR4_ALARMCREATE(HWND caller, HINSTANCE instance, int x, int y, WORD board, int port, WORD level,
                                  WORD communityIndex, const DWORD FAR* agent, LPCSTR prefix) {
    char caption[128] = {};
    // The level travels in the low word of the window style and is not kept in the extra bytes, so
    // levelOf needs nothing but the window handle.
    HWND hwnd = CreateWindow(kAlarmClass, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | DWORD(LOWORD(level)), x, y, 320,
                             400, GetParent(caller), 0, instance, nullptr);
    if (!hwnd)
        return FailCreate(0, kCreateFailure, caption, 1);
    // The broadcast objects are taken to exist until the agent denies them, so this has to be set
    // before the first request can be answered.
    HANDYSETWINDOWBYTE(hwnd, kBroadcastByte, 1);
    Communities communities;
    if (!ChainReference(hwnd, caller, communityIndex, true, communities))
        return FailCreate(hwnd, kCreateFailure, caption, communities.error);
    // A level outside the range is traced here; the same test below then leaves the banner 0, and
    // the creation fails there.
    if (level < kDeviceLevel || level > kPortLevel) {
        char text[64];
        std::snprintf(text, sizeof text, "default:  (reached) wType = %lu", (unsigned long)(DWORD)level);
        trace(text, "KVar4_AlarmCreate ()", 648);
    }
    // Without a banner the window would have no agent address to send to.
    HWND banner = level < kDeviceLevel || level > kPortLevel
                      ? 0
                      : CreateLevelBanner(hwnd, g_instance, kBanner, 0, 0, level, agent, communities, board, port);
    if (!banner || !createChildren(hwnd, level))
        return FailCreate(hwnd, kCreateFailure, caption, 1);
    // Board, port and community index have to be in the window before startRequests, which builds
    // the instance and fetches the community from them.
    HANDYSETWINDOWBYTE(hwnd, kBoardByte, BYTE(board));
    HANDYSETWINDOWBYTE(hwnd, kPortByte, BYTE(port));
    SetWindowWord(hwnd, kIndexWord, communityIndex);
    FormatCaption(caption, sizeof caption, "%s Alarm Limits", prefix);
    SetWindowText(hwnd, caption);
    AgentAddress address = {};
    // The address is taken back from the banner, so the requests go to the agent that the window
    // names.
    TITLEGETADDRESS(banner, &address);
    uint32_t ip = 0;
    // Copies the four bytes as they stand, without changing their order.
    std::memcpy(&ip, address.ip, sizeof ip);
    CommClass cls = NEWCOMMCLS(g_instance, ip, communities.device, nullptr);
    if (!cls)
        return FailCreate(hwnd, kCreateFailure, caption, 1);
    // From here on WM_DESTROY closes the class. It also has to be stored before the requests
    // start, because classOf reads it from the window.
    SetWindowLong(hwnd, kClassLong, LONG(cls));
    startRequests(hwnd);
    return hwnd;
}

LRESULT FAR PASCAL KVAR4_ALARMWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return kvar4::alarmProc(hwnd, msg, wParam, lParam);
}
