// The alarm limits window: the module's alarm settings for the whole
// device, one board or one port (the error, collision, traffic and
// broadcast alarms with their thresholds and enables, the error kinds that
// count, the alarm time base and, for a board or a port, whether an alarm
// disables it). It reads them once when it opens; OK checks the fields by
// the alarm field rules, sends every setting and, once the device has
// answered the last set, reads them again.
#include "alarm.h"

#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollkit.h>
#include <title.h>
#include <widglib.h>

#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "alarmrules.h"
#include "brk3.h"

namespace brk3 {

namespace {

// Window extra bytes.
constexpr int kWordSlot = 0;
constexpr int kWordPort = 2;      // the port number (index + 1)
constexpr int kWordMainId = 4;    // 1 device, 3 board, 5 port
constexpr int kWordBroadcast = 6; // 1 while the agent has the broadcast objects
constexpr int kLongClass = 8;

// Messages of the requests and the sets.
constexpr UINT kMsgComplete = 2024, kMsgOther = 2025, kMsgEnd = 2026, kMsgValue = 2027, kMsgSetDone = 2028,
               kMsgSetFailed = 2029, kMsgBroadcastEnd = 2038;
constexpr char kRequestName[] = "BRK3_ALARM";

constexpr WORD kStrIntervalRange = 1150;

enum : int {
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
    kNoResources = 23,
    kGiants = 24,
    kErrEnable = 25,
    kErrDisable = 26,
    kInterval = 29,
    kIntervalPrompt = 30,
    kOk = 31,
    kCancel = 32,
    kHelp = 33,
};

constexpr DWORD kEdit = WS_BORDER | ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kCheck = BS_CHECKBOX | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;

// One child of the window: its place at device, board and port level
// (a zero width: not at that level).
struct Child {
    int id;
    const char* cls;
    const char* text; // null: "Allow Board to be" or "Allow Port to be"
    DWORD style;
    RECT at[3]; // x, y, width, height
};
// In the order they are created. The 13-pixel rows of the check boxes
// and their second lines are 14 pixels high, so that their texts fit; at
// board and port level the six error kinds stand 17 pixels lower than the
// "% Errors of type:" label, which would otherwise cover "CRC Errors".
const Child kChildren[] = {
    {kCollValue, "edit", "", kEdit, {{36, 48, 53, 21}, {31, 84, 53, 21}, {31, 104, 53, 21}}},
    {3, "static", "% Collisions", SS_CENTER, {{10, 73, 107, 18}, {5, 106, 107, 18}, {5, 126, 107, 18}}},
    {kCollEnable, "button", "Enable Alarm", kCheck, {{10, 95, 140, 14}, {5, 126, 140, 14}, {5, 146, 140, 14}}},
    {kCollDisable, "button", nullptr, kCheck, {{}, {5, 141, 146, 14}, {5, 161, 146, 14}}},
    {6, "static", "Disabled on Alarm", SS_LEFT, {{}, {24, 155, 132, 14}, {24, 175, 132, 14}}},
    {kTrafDisable, "button", nullptr, kCheck, {{}, {5, 241, 146, 14}, {5, 261, 146, 14}}},
    {11, "static", "Disabled on Alarm", SS_LEFT, {{}, {24, 255, 132, 14}, {24, 275, 132, 14}}},
    {kBroadDisable, "button", nullptr, kCheck, {{}, {5, 340, 146, 14}, {5, 359, 146, 14}}},
    {16, "static", "Disabled on Alarm", SS_LEFT, {{}, {24, 354, 132, 14}, {24, 373, 132, 14}}},
    {kErrDisable, "button", nullptr, kCheck, {{}, {158, 241, 146, 14}, {158, 261, 146, 14}}},
    {27, "static", "Disabled on Alarm", SS_LEFT, {{}, {178, 255, 132, 14}, {178, 275, 132, 14}}},
    {kTrafValue, "edit", "", kEdit, {{20, 123, 98, 21}, {15, 183, 98, 21}, {15, 203, 98, 21}}},
    {8, "static", "Packets", SS_CENTER, {{9, 148, 104, 18}, {4, 206, 104, 18}, {4, 226, 104, 18}}},
    {kTrafEnable, "button", "Enable Alarm", kCheck, {{10, 166, 140, 14}, {5, 226, 140, 14}, {5, 246, 140, 14}}},
    {kBroadValue, "edit", "", kEdit, {{20, 200, 98, 21}, {15, 282, 98, 21}, {15, 302, 98, 21}}},
    {13, "static", "Broadcast Packets", SS_CENTER, {{9, 228, 124, 18}, {4, 305, 124, 18}, {4, 324, 124, 18}}},
    {kBroadEnable, "button", "Enable Alarm", kCheck, {{10, 252, 140, 14}, {5, 325, 140, 14}, {5, 344, 140, 14}}},
    {kTypeValue, "edit", "", kEdit, {{185, 48, 53, 21}, {180, 84, 53, 21}, {180, 104, 53, 21}}},
    {18, "static", "% Errors of type:", SS_CENTER, {{163, 73, 132, 18}, {158, 106, 132, 18}, {158, 126, 132, 18}}},
    {kErrEnable, "button", "Enable Alarm", kCheck, {{163, 190, 140, 14}, {158, 226, 140, 14}, {158, 246, 140, 14}}},
    {kCrc, "button", "CRC Errors", kCheck, {{163, 90, 133, 16}, {158, 124, 133, 16}, {158, 144, 133, 16}}},
    {kFraming, "button", "Framing Errors", kCheck, {{163, 105, 134, 16}, {158, 141, 134, 16}, {158, 161, 134, 16}}},
    {kRunts, "button", "Runts", kCheck, {{163, 120, 133, 16}, {158, 158, 133, 16}, {158, 178, 133, 16}}},
    {kOow, "button", "OOW Collisions", kCheck, {{163, 135, 134, 16}, {158, 175, 134, 16}, {158, 195, 134, 16}}},
    {kNoResources, "button", "No Resources", kCheck, {{163, 150, 133, 16}, {158, 192, 133, 16}, {158, 212, 133, 16}}},
    {kGiants, "button", "Giants", kCheck, {{163, 165, 133, 16}, {158, 209, 133, 16}, {158, 229, 133, 16}}},
    {28, "static", "within:", SS_RIGHT, {{157, 221, 55, 16}, {157, 280, 58, 16}, {157, 300, 57, 16}}},
    {kInterval, "helvtext", "", WS_BORDER | SS_CENTER, {{215, 221, 65, 16}, {215, 280, 65, 16}, {215, 300, 65, 16}}},
    {kIntervalPrompt, "poptime", "", 0, {{285, 221, 20, 19}, {285, 279, 20, 19}, {285, 299, 20, 19}}},
    {kOk, "button", "OK", kPush, {{195, 280, 56, 21}, {195, 334, 56, 21}, {195, 359, 56, 21}}},
    {kCancel, "button", "Cancel", kPush, {{253, 280, 56, 21}, {254, 334, 56, 21}, {254, 359, 56, 21}}},
    {kHelp, "button", "Help", kPush, {{253, 257, 56, 21}, {254, 311, 56, 21}, {254, 336, 56, 21}}},
};

// The frames of the collision, packet, broadcast and error groups.
const RECT kFrames[3][4] = {
    {{2, 42, 156, 115}, {2, 114, 156, 190}, {2, 189, 156, 270}, {155, 42, 311, 215}},
    {{3, 77, 157, 175}, {3, 174, 157, 275}, {3, 274, 157, 375}, {156, 77, 312, 275}},
    {{3, 97, 157, 195}, {3, 194, 157, 295}, {3, 294, 157, 395}, {156, 97, 312, 295}},
};
const SIZE kSizes[3] = {{315, 335}, {315, 400}, {315, 415}};
const WORD kHelpTopics[3] = {4200, 4202, 4204};

bool isCheckBox(int id) {
    switch (id) {
    case kCollEnable: case kCollDisable: case kTrafEnable: case kTrafDisable: case kBroadEnable:
    case kBroadDisable: case kCrc: case kFraming: case kRunts: case kOow: case kNoResources: case kGiants:
    case kErrEnable: case kErrDisable:
        return true;
    default:
        return false;
    }
}

// What an attribute's value is for.
enum class Role {
    ErrEnable, ErrThreshold, ErrSource, CollEnable, CollThreshold, TrafEnable, TrafThreshold, BroadEnable,
    BroadThreshold, TimeBase, CollDisable, ErrDisable, TrafDisable, BroadDisable, AllOff,
};

struct Attribute {
    uint16_t id;
    const char* object;
    Role role;
};
struct Request {
    uint16_t id;
    UINT msgEnd;
    const Attribute* attributes;
    size_t count;
};

const Attribute kDevice1[] = {
    {1, "devErrorEnable", Role::ErrEnable},     {2, "devErrorThreshold", Role::ErrThreshold},
    {3, "devErrorSource", Role::ErrSource},     {4, "devCollsEnable", Role::CollEnable},
    {5, "devCollsThreshold", Role::CollThreshold}, {6, "devTrafficEnable", Role::TrafEnable},
    {7, "devTrafficThreshold", Role::TrafThreshold}, {10, "deviceTimeBase", Role::TimeBase},
};
const Attribute kDevice2[] = {{8, "devBroadEnable", Role::BroadEnable}, {9, "devBroadThreshold", Role::BroadThreshold}};
const Attribute kBoard1[] = {
    {11, "bdErrorEnable", Role::ErrEnable},       {12, "bdErrorThreshold", Role::ErrThreshold},
    {13, "bdErrorSource", Role::ErrSource},       {14, "bdCollsEnable", Role::CollEnable},
    {15, "bdCollsThreshold", Role::CollThreshold}, {16, "bdTrafficEnable", Role::TrafEnable},
    {17, "bdTrafficThreshold", Role::TrafThreshold}, {10, "deviceTimeBase", Role::TimeBase},
    {20, "bdCollsBdDisable", Role::CollDisable},  {21, "bdErrorBdDisable", Role::ErrDisable},
    {22, "bdTrafficBdDisable", Role::TrafDisable},
};
const Attribute kBoard2[] = {
    {18, "bdBroadEnable", Role::BroadEnable}, {23, "bdBroadDisable", Role::BroadDisable},
    {19, "bdBroadThreshold", Role::BroadThreshold}};
const Attribute kPort1[] = {
    {24, "portErrorEnable", Role::ErrEnable},       {25, "portErrorThreshold", Role::ErrThreshold},
    {26, "portErrorSource", Role::ErrSource},       {27, "portCollsEnable", Role::CollEnable},
    {28, "portCollsThreshold", Role::CollThreshold}, {29, "portTrafficEnable", Role::TrafEnable},
    {30, "portTrafficThreshold", Role::TrafThreshold}, {10, "deviceTimeBase", Role::TimeBase},
    {34, "portCollsPortDisable", Role::CollDisable}, {36, "portErrorPortDisable", Role::ErrDisable},
    {35, "portTrafficPortDisable", Role::TrafDisable},
};
const Attribute kPort2[] = {
    {31, "portBroadEnable", Role::BroadEnable}, {33, "portBroadThreshold", Role::BroadThreshold},
    {32, "portBroadDisable", Role::BroadDisable}};

template <size_t N>
constexpr Request request(uint16_t id, UINT end, const Attribute (&a)[N]) {
    return {id, end, a, N};
}
// By level: the main request, then the broadcast request.
const Request kRequests[3][2] = {
    {request(1, kMsgEnd, kDevice1), request(2, kMsgBroadcastEnd, kDevice2)},
    {request(3, kMsgEnd, kBoard1), request(4, kMsgBroadcastEnd, kBoard2)},
    {request(5, kMsgEnd, kPort1), request(6, kMsgBroadcastEnd, kPort2)},
};

// The sets of OK, by level, in the order they go out: the alarms off, the
// time base and thresholds, the enables by the boxes, the disables.
struct SetStep {
    const char* object;
    Role role;
};
const SetStep kDeviceSets[] = {
    {"devCollsEnable", Role::AllOff},  {"devTrafficEnable", Role::AllOff},  {"devErrorEnable", Role::AllOff},
    {"devBroadEnable", Role::AllOff},  {"deviceTimeBase", Role::TimeBase},  {"devCollsThreshold", Role::CollThreshold},
    {"devTrafficThreshold", Role::TrafThreshold}, {"devBroadThreshold", Role::BroadThreshold},
    {"devErrorThreshold", Role::ErrThreshold}, {"devErrorSource", Role::ErrSource},
    {"devCollsEnable", Role::CollEnable}, {"devTrafficEnable", Role::TrafEnable},
    {"devBroadEnable", Role::BroadEnable}, {"devErrorEnable", Role::ErrEnable},
};
const SetStep kBoardSets[] = {
    {"bdCollsEnable", Role::AllOff},     {"bdTrafficEnable", Role::AllOff},    {"bdBroadEnable", Role::AllOff},
    {"bdErrorEnable", Role::AllOff},     {"deviceTimeBase", Role::TimeBase},   {"bdCollsThreshold", Role::CollThreshold},
    {"bdTrafficThreshold", Role::TrafThreshold}, {"bdBroadThreshold", Role::BroadThreshold},
    {"bdErrorThreshold", Role::ErrThreshold}, {"bdErrorSource", Role::ErrSource},
    {"bdCollsEnable", Role::CollEnable}, {"bdTrafficEnable", Role::TrafEnable}, {"bdBroadEnable", Role::BroadEnable},
    {"bdErrorEnable", Role::ErrEnable},  {"bdCollsBdDisable", Role::CollDisable}, {"bdErrorBdDisable", Role::ErrDisable},
    {"bdTrafficBdDisable", Role::TrafDisable}, {"bdBroadDisable", Role::BroadDisable},
};
const SetStep kPortSets[] = {
    {"portCollsEnable", Role::AllOff},   {"portTrafficEnable", Role::AllOff},  {"portBroadEnable", Role::AllOff},
    {"portErrorEnable", Role::AllOff},   {"deviceTimeBase", Role::TimeBase},   {"portCollsThreshold", Role::CollThreshold},
    {"portTrafficThreshold", Role::TrafThreshold}, {"portBroadThreshold", Role::BroadThreshold},
    {"portErrorThreshold", Role::ErrThreshold}, {"portErrorSource", Role::ErrSource},
    {"portCollsEnable", Role::CollEnable}, {"portTrafficEnable", Role::TrafEnable},
    {"portBroadEnable", Role::BroadEnable}, {"portErrorEnable", Role::ErrEnable},
    {"portCollsPortDisable", Role::CollDisable}, {"portErrorPortDisable", Role::ErrDisable},
    {"portTrafficPortDisable", Role::TrafDisable}, {"portBroadDisable", Role::BroadDisable},
};

// The error-source bits and their boxes.
struct SourceBit {
    DWORD bit;
    int box;
};
const SourceBit kSourceBits[] = {{0x01, kCrc}, {0x02, kRunts},       {0x04, kOow},
                                 {0x08, kFraming}, {0x10, kNoResources}, {0x20, kGiants}};

// What a window has under way: the sets of its last OK not yet answered
// and whether one of them failed (one "Set Failed." for the OK, and the
// settings read again once the last has been answered); and whether the
// read under way has shown its "Reception Failure." (one box a read, for
// its two requests).
// The alarm time base as the device gave it, with the text shown for it:
// the text cannot show 100 hours or more, so an OK that leaves the text as
// shown writes back the device's own value, not the text's.
struct Round {
    int pending = 0;
    bool failed = false;
    bool readFailureShown = false;
    bool haveTimeBase = false;
    DWORD timeBase = 0;
    std::string timeBaseText;
};
std::map<HWND, Round>& rounds() {
    static std::map<HWND, Round> r;
    return r;
}

int levelOf(HWND hwnd) { return int(LOWORD(GetWindowLong(hwnd, GWL_STYLE))); }
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kLongClass)); }
bool broadcastFlag(HWND hwnd) { return GetWindowWord(hwnd, kWordBroadcast) != 0; }
HINSTANCE libraryInstance() { return g_instance; }

const kvar4::AlarmRules& windowRules() {
    static const kvar4::AlarmRules rules = {10,   0xFFFFFFFF, 0xFFFFFFFF, kStrIntervalRange, 1151, 1152, 1153, 1156,
                                            1154, 1155,       kIntervalPrompt, broadcastFlag, libraryInstance};
    return rules;
}

// The window's instance: none, {slot} or {slot, port number}.
uint16_t instanceOf(HWND hwnd, uint32_t subids[2]) {
    subids[0] = GetWindowWord(hwnd, kWordSlot);
    subids[1] = GetWindowWord(hwnd, kWordPort);
    return uint16_t(levelOf(hwnd));
}

void check(HWND hwnd, int id, bool on) { CheckDlgButton(hwnd, id, on ? 1 : 0); }
bool checked(HWND hwnd, int id) { return IsDlgButtonChecked(hwnd, id) != 0; }

// ---- Reading -----------------------------------------------------------------

void startRequest(HWND hwnd, const Request& r) {
    const CommClass cls = classOf(hwnd);
    uint32_t subids[2];
    const uint16_t count = instanceOf(hwnd, subids);
    if (count)
        SETREQUESTINSTANCE(cls, r.id, count, subids, 0);
    if (STARTREQUEST(cls, r.id, nullptr, 0))
        return;
    uint16_t existed = 0;
    if (!NEWREQUEST(cls, hwnd, r.id, &existed, kRequestName, 0, kMsgComplete, kMsgValue, kMsgOther, r.msgEnd))
        return;
    if (!existed)
        for (size_t i = 0; i < r.count; ++i) {
            const Attribute& a = r.attributes[i];
            const bool scalar = a.role == Role::TimeBase || count == 0;
            ADDATTRIBUTE(cls, r.id, a.id, a.object, 0, 0, scalar ? 0 : count, scalar ? nullptr : subids, 0);
        }
    else if (count)
        SETREQUESTINSTANCE(cls, r.id, count, subids, 0);
    STARTREQUEST(cls, r.id, kRequestName, 0);
}

// The main request, and the broadcast request while the agent has its
// objects: when the window opens and after the sets of an OK, so that the
// window shows what the device holds, the broadcast alarm too (its
// "off" of the first step stays on the device when the later "on" fails).
void readSettings(HWND hwnd) {
    const int level = levelOf(hwnd);
    rounds()[hwnd].readFailureShown = false;
    startRequest(hwnd, kRequests[level][0]);
    if (broadcastFlag(hwnd))
        startRequest(hwnd, kRequests[level][1]);
}

// A request of the read ended without its values: "Reception Failure.",
// once for the read.
void onReadFailure(HWND hwnd) {
    Round& round = rounds()[hwnd];
    if (round.readFailureShown)
        return;
    round.readFailureShown = true;
    FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
}

const Attribute* attributeOf(HWND hwnd, WPARAM id) {
    const int level = levelOf(hwnd);
    if (level < 0 || level > 2 || id < 1 || id > 36)
        return nullptr;
    for (const Request& r : kRequests[level])
        for (size_t i = 0; i < r.count; ++i)
            if (r.attributes[i].id == id)
                return &r.attributes[i];
    return nullptr;
}

void onValue(HWND hwnd, WPARAM id, LPARAM lParam) {
    const Attribute* a = attributeOf(hwnd, id);
    if (!a || !lParam)
        return;
    const DWORD value = devwin::NumberValue(lParam);
    switch (a->role) {
    case Role::ErrEnable: check(hwnd, kErrEnable, value == 2); break;
    case Role::ErrThreshold: HANDYSETEDITLONG(hwnd, kTypeValue, LONG(value), 0); break;
    case Role::ErrSource:
        for (const SourceBit& b : kSourceBits)
            check(hwnd, b.box, (value & b.bit) != 0);
        break;
    case Role::CollEnable: check(hwnd, kCollEnable, value == 2); break;
    case Role::CollThreshold: HANDYSETEDITLONG(hwnd, kCollValue, LONG(DWORD(uint64_t(value) * 100u)), 0); break;
    case Role::TrafEnable: check(hwnd, kTrafEnable, value == 2); break;
    case Role::TrafThreshold: HANDYSETEDITLONG(hwnd, kTrafValue, LONG(value), 0); break;
    case Role::BroadEnable: check(hwnd, kBroadEnable, value == 2); break;
    case Role::BroadThreshold: HANDYSETEDITLONG(hwnd, kBroadValue, LONG(value), 0); break;
    case Role::TimeBase: {
        char text[32] = {};
        HANDYSECONDSTOTEXT(value, text, sizeof text);
        SetDlgItemText(hwnd, kInterval, text);
        Round& round = rounds()[hwnd];
        round.haveTimeBase = true;
        round.timeBase = value;
        round.timeBaseText = text;
        break;
    }
    case Role::CollDisable: check(hwnd, kCollDisable, value == 2); break;
    case Role::ErrDisable: check(hwnd, kErrDisable, value == 2); break;
    case Role::TrafDisable: check(hwnd, kTrafDisable, value == 2); break;
    case Role::BroadDisable: check(hwnd, kBroadDisable, value == 2); break;
    case Role::AllOff: break;
    }
}

void onBroadcastEnd(HWND hwnd, LONG status) {
    // Only an agent that has no such objects (noSuchName) loses the
    // broadcast alarm; any other failure is a failed read.
    if (status != 2) {
        onReadFailure(hwnd);
        return;
    }
    SetWindowWord(hwnd, kWordBroadcast, 0);
    static const int controls[] = {kBroadEnable, 13, kBroadValue, kBroadDisable, 16};
    devwin::EnableChildren(hwnd, controls, false);
}

// ---- OK ------------------------------------------------------------------------

struct Values {
    DWORD interval = 0, collisions = 0, packets = 0, broadcasts = 0, type = 0, source = 0;
};

DWORD boxValue(HWND hwnd, int id) { return checked(hwnd, id) ? 2 : 1; }

DWORD valueFor(HWND hwnd, Role role, const Values& v) {
    switch (role) {
    case Role::TimeBase: return v.interval;
    case Role::CollThreshold: return v.collisions;
    case Role::TrafThreshold: return v.packets;
    case Role::BroadThreshold: return v.broadcasts;
    case Role::ErrThreshold: return v.type;
    case Role::ErrSource: return v.source;
    case Role::CollEnable: return boxValue(hwnd, kCollEnable);
    case Role::TrafEnable: return boxValue(hwnd, kTrafEnable);
    case Role::BroadEnable: return boxValue(hwnd, kBroadEnable);
    case Role::ErrEnable: return boxValue(hwnd, kErrEnable);
    case Role::CollDisable: return boxValue(hwnd, kCollDisable);
    case Role::TrafDisable: return boxValue(hwnd, kTrafDisable);
    case Role::BroadDisable: return boxValue(hwnd, kBroadDisable);
    case Role::ErrDisable: return boxValue(hwnd, kErrDisable);
    case Role::AllOff: return 1;
    }
    return 0;
}

bool concernsBroadcasts(const SetStep& s) {
    return s.role == Role::BroadThreshold || s.role == Role::BroadEnable || s.role == Role::BroadDisable ||
           (s.role == Role::AllOff && std::strstr(s.object, "Broad"));
}

void sendSets(HWND hwnd, const Values& values) {
    const SetStep* steps = kDeviceSets;
    size_t count = std::size(kDeviceSets);
    if (levelOf(hwnd) == 1) {
        steps = kBoardSets;
        count = std::size(kBoardSets);
    } else if (levelOf(hwnd) == 2) {
        steps = kPortSets;
        count = std::size(kPortSets);
    }
    const CommClass cls = classOf(hwnd);
    uint32_t subids[2];
    const uint16_t instance = instanceOf(hwnd, subids);
    const bool broadcasts = broadcastFlag(hwnd);
    Round& round = rounds()[hwnd];
    round.pending = 0;
    round.failed = false;
    for (size_t i = 0; i < count; ++i) {
        const SetStep& s = steps[i];
        if (!broadcasts && concernsBroadcasts(s))
            continue;
        const bool scalar = s.role == Role::TimeBase;
        if (SET(cls, hwnd, s.object, 1, uintptr_t(valueFor(hwnd, s.role, values)), scalar ? 0 : instance,
                scalar ? nullptr : subids, kMsgSetDone, kMsgSetFailed, 0))
            ++round.pending;
        else
            round.failed = true;
    }
    if (round.pending == 0) {
        // Nothing could be sent: say so once and read what the device has.
        FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
        readSettings(hwnd);
    }
}

void onOk(HWND hwnd) {
    if (rounds().count(hwnd) && rounds()[hwnd].pending > 0)
        return; // the last OK's sets are still under way
    if (kvar4::CheckAlarmLimitFields(hwnd, kInterval, kCollValue, kTrafValue, kTypeValue, kBroadValue,
                                     windowRules()))
        return;
    Values v;
    kvar4::CheckAlarmTimePeriod(hwnd, kInterval, &v.interval, windowRules());
    {
        const Round& round = rounds()[hwnd];
        char shown[32] = {};
        GetDlgItemText(hwnd, kInterval, shown, sizeof shown);
        if (round.haveTimeBase && round.timeBaseText == shown)
            v.interval = round.timeBase;
    }
    kvar4::CheckAlarmCollisionPercent(hwnd, kCollValue, &v.collisions, windowRules());
    kvar4::CheckAlarmPacketField(hwnd, kTrafValue, &v.packets, windowRules());
    kvar4::CheckAlarmTypePercent(hwnd, kTypeValue, &v.type, windowRules());
    if (broadcastFlag(hwnd))
        kvar4::CheckAlarmBroadcastField(hwnd, kBroadValue, &v.broadcasts, windowRules());
    for (const SourceBit& b : kSourceBits)
        if (checked(hwnd, b.box))
            v.source |= b.bit;
    sendSets(hwnd, v);
}

// A set answered: after the last one of the OK, one "Set Failed." when any
// failed, and the main settings read again.
void onSetAnswer(HWND hwnd, bool failed) {
    auto it = rounds().find(hwnd);
    if (it == rounds().end() || it->second.pending == 0) {
        if (failed)
            FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
        return;
    }
    Round& round = it->second;
    round.failed |= failed;
    if (--round.pending > 0)
        return;
    const bool anyFailed = round.failed;
    round.failed = false;
    if (anyFailed)
        FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
    if (IsWindow(hwnd))
        readSettings(hwnd);
}

void onIntervalPrompt(HWND hwnd) {
    char buffer[256] = {};
    GetDlgItemText(hwnd, kInterval, buffer, sizeof buffer);
    if (WIDGPROMPTTIME(g_instance, hwnd, buffer, "Alarm Interval:"))
        SetDlgItemText(hwnd, kInterval, buffer);
}

void onCommand(HWND hwnd, int id) {
    if (isCheckBox(id)) {
        if (GetDlgItem(hwnd, id))
            check(hwnd, id, !checked(hwnd, id));
        return;
    }
    switch (id) {
    case kIntervalPrompt: onIntervalPrompt(hwnd); break;
    case kOk: onOk(hwnd); break;
    case kCancel: DestroyWindow(hwnd); break;
    case kHelp: HANDYSHOWHELP(hwnd, kHelpTopics[levelOf(hwnd)], kHelpFile); break;
    default: break;
    }
}

bool createChildren(HWND hwnd, int level) {
    for (const Child& c : kChildren) {
        const RECT& r = c.at[level];
        if (r.right == 0)
            continue;
        const char* text = c.text ? c.text : level == 1 ? "Allow Board to be" : "Allow Port to be";
        HWND child = 0;
        if (c.id == kIntervalPrompt)
            child = WIDGCREATEPOPBUTTON(g_instance, hwnd, c.cls, WORD(c.id), r.left, r.top, r.right, r.bottom);
        else {
            const devwin::ChildControl one[] = {{c.id, c.cls, text, int(r.left), int(r.top), int(r.right),
                                                 int(r.bottom), c.style}};
            if (devwin::CreateChildControls(hwnd, g_instance, one))
                child = GetDlgItem(hwnd, c.id);
        }
        if (!child)
            return false;
        // The library's small font: the 13-pixel check boxes fit it.
        SendMessage(child, WM_SETFONT, WPARAM(WIDGGETFONT()), 0);
        ShowWindow(child, SW_HIDE);
    }
    SendDlgItemMessage(hwnd, kCollValue, EM_LIMITTEXT, 4, 0);
    SendDlgItemMessage(hwnd, kTrafValue, EM_LIMITTEXT, 10, 0);
    SendDlgItemMessage(hwnd, kBroadValue, EM_LIMITTEXT, 10, 0);
    SendDlgItemMessage(hwnd, kTypeValue, EM_LIMITTEXT, 3, 0);
    return true;
}

HWND failCreate(HWND hwnd) {
    DestroyWindow(hwnd);
    return 0;
}

LRESULT alarmProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        onCommand(hwnd, int(LOWORD(wParam)));
        return 0;
    case WM_PAINT: {
        const int level = levelOf(hwnd);
        if (level >= 0 && level <= 2) {
            PaintAlarmFrames(hwnd, kFrames[level]);
            return 0;
        }
        break;
    }
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 1, 34);
        break;
    case kMsgValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kMsgEnd:
        onReadFailure(hwnd);
        return 0;
    case kMsgBroadcastEnd:
        onBroadcastEnd(hwnd, LONG(lParam));
        return 0;
    case kMsgSetDone:
    case kMsgSetFailed:
        onSetAnswer(hwnd, msg == kMsgSetFailed);
        return 0;
    case kMsgComplete:
    case kMsgOther:
        return 0;
    case WM_DESTROY:
        rounds().erase(hwnd);
        if (GetWindowLong(hwnd, kLongClass))
            devwin::CloseClass(hwnd, kLongClass);
        HANDYCLOSEHELP(hwnd, kHelpFile);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

} // namespace brk3

extern "C" {

LRESULT FAR PASCAL B3ALARMWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return brk3::alarmProc(hwnd, msg, wParam, lParam);
}

HWND FAR PASCAL B3ALARMCREATE(HWND parent, HINSTANCE instance, int x, int y, WORD slot, WORD port, WORD zero,
                              WORD level, LPCSTR community, const DWORD FAR* address) {
    using namespace brk3;
    if (zero != 0 || level > 2)
        return 0;
    HWND hwnd = CreateWindow(kAlarmClass, "Alarm Limits", WS_POPUPWINDOW | WS_DLGFRAME | DWORD(level), x, y,
                             kSizes[level].cx, kSizes[level].cy, parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    if (level >= 1)
        SetWindowWord(hwnd, kWordSlot, slot);
    if (level == 2)
        SetWindowWord(hwnd, kWordPort, WORD(port + 1));
    HWND banner = 0;
    if (level == 0)
        banner = TITLECREATEDEVICE(g_instance, hwnd, 0, 0, 0, kBanner, address, 0, community, "sysName");
    else if (level == 1)
        banner = TITLECREATEBOARD(g_instance, hwnd, 0, 0, 0, kBanner, address, 0, community, "sysName", community,
                                  slot, "boardName");
    else
        banner = TITLECREATEPORT(g_instance, hwnd, 0, 0, 0, kBanner, address, 0, community, "sysName", community,
                                 slot, "boardName", community, WORD(port + 1), "commonP.portName");
    if (!banner)
        return failCreate(hwnd);
    if (!createChildren(hwnd, level)) {
        FAULTSHOWID(g_instance, kStrCantCreateChild, hwnd);
        return failCreate(hwnd);
    }
    SetWindowWord(hwnd, kWordBroadcast, 1);
    AgentAddress agent = {};
    TITLEGETADDRESS(banner, &agent);
    char bannerCommunity[kCommunitySize + 1] = {};
    TITLEGETCOMMUNITY(banner, bannerCommunity);
    if (!bannerCommunity[0])
        std::strcpy(bannerCommunity, "tovask");
    uint32_t ip = 0;
    std::memcpy(&ip, agent.ip, sizeof ip);
    CommClass cls = NEWCOMMCLS(g_instance, ip, bannerCommunity, nullptr);
    if (!cls) {
        MessageBox(hwnd, "Can't Create Comm Class", nullptr, MB_OK);
        return failCreate(hwnd);
    }
    SetWindowWord(hwnd, kWordMainId, WORD(1 + 2 * level));
    SetWindowLong(hwnd, kLongClass, LONG(cls));
    readSettings(hwnd);
    return hwnd;
}

} // extern "C"
