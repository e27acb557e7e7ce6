// The station list and ring map window ("Station List", "TR Station Map"):
// every station inserted in the token ring, in ring order, found by
// walking the ring through the module (each station's downstream
// neighbour asked for next, until the neighbour is the module's own
// station again), shown as a list of rows or on CIRCLET's ring map. From a
// row or a click on the map it opens a station's statistics, timer
// statistics or alarm limits, or removes the station from the ring.
//
// Every address is kept in canonical form, as the module gives and takes
// them; the MAC form (each byte's bits reversed) is only how they are
// shown. The walk is bounded: it stops at a station it has read already
// or after kWalkLimit stations, as at a failed reply, with one box.
#include <circlet.h>
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "loopmon.h"
#include "ringwin.h"

namespace loopmon {

namespace {

using devwin::ChildControl;
using devwin::PollAttribute;
using devwin::PollRequestDef;

// Offsets into the class's extra bytes. The long fills 0 to 3 and the last word 18 to 19, which
// makes the 20 bytes RegisterStationListClass asks for. A new word needs that number raised.
constexpr int kClassLong = 0;
constexpr int kFormWord = 4;
constexpr int kRecordWord = 6;
constexpr int kCompleteWord = 8;
constexpr int kCountWord = 10;
constexpr int kBannerWord = 12;
constexpr int kMapWord = 14;
constexpr int kMenuWord = 16;
constexpr int kCallerWord = 18;

constexpr WORD kCanonical = 1, kMac = 2;
// The kind that opens the list. LOOPMON_STATIONLISTCREATE opens the map for any other value.
constexpr WORD kListKind = 4;
// The most stations one walk reads (the room the module library's map
// asks for; this map's 500 is more).
constexpr int kWalkLimit = 260;
// buildMap gives this code to the map with CIRCLETM_SETNOTIFY, and onStationClick takes a click
// only when the same code comes back in wParam.
constexpr WORD kMapCode = 514;

constexpr char kListCaption[] = "Station List";
constexpr char kMapCaption[] = "TR Station Map";
constexpr char kTraceModule[] = "lmstlst";

// The order matters. closeWindow destroys the children from kBanner to kLast, CheckRadioButton
// needs the four choices from kStatistics to kAlarms in one run, and buildMap moves kList to
// kAlarms out of sight. The menu commands lie above kLast since they are not children.
enum : int {
    kBanner = 201,
    kModuleName = 202,
    kVersion = 204,
    kCount = 206,
    kFormText = 208,
    kList = 213,
    kStatistics = 214,
    kTimer = 215,
    kRemove = 216,
    kAlarms = 217,
    kForm = 218,
    kPrint = 219,
    kRefresh = 220,
    kHelp = 221,
    kCancel = 222,
    kActiveMonitor = 224,
    kLast = 225,
    kMenuStatistics = 555,
    kMenuTimer = 556,
    kMenuRemove = 557,
    kMenuAlarms = 558,
};

// The window messages the poll requests and the removal answer with. The request tables and the
// SET call carry them, and the window procedure sends them on to onValue, onComplete, onEnd and
// onSetDone.
constexpr UINT kComplete = 3027, kOther = 3028, kEnd = 3029, kValue = 3030, kSetDone = 3031, kSetFailed = 3032;
// These come back as wParam of kComplete and kEnd. Only kStationId moves or stops the walk.
constexpr uint16_t kChassisId = 1, kStationId = 2, kMonitorId = 3;

// The station record: the Part's 45 bytes (the station being read, or the
// one last clicked), then what the window keeps beside it.
#pragma pack(push, 1)
struct StationRecord {
    uint8_t address[6];  // canonical
    char name[21];
    uint32_t board;
    uint32_t port;
    uint8_t neighbour[6];  // canonical
    uint32_t errors;
    // The module's address as the caller gave it (the banner's MAC may be
    // zero): the walk starts and ends at its station.
    AgentAddress agent;
    uint8_t neighbourRead;  // this reply carried a six-byte neighbour
    // Set before the removal is sent and cleared by its success or its failure. onSetDone does
    // nothing without it.
    uint8_t removePending;
    uint8_t removing[6];  // the station a removal was sent for
    // How many entries of visited are in use. Setting it to 0 empties the table, as entries past
    // it are not read.
    uint16_t walked;
    uint8_t visited[kWalkLimit][6];
    // The station last clicked on the map, apart from the station being
    // read: a walk's reply that comes before the menu's command leaves it.
    uint8_t clicked[6];
};
#pragma pack(pop)
// The count is 6 + 21 + 4 + 4 + 6 + 4 = 45, and holds because of the one-byte packing above.
// Without it the compiler may pad before board.
static_assert(offsetof(StationRecord, agent) == 45, "the station's fields are the record's first 45 bytes");

// The first number of an entry is the case onValue knows the attribute by. The numbers 1 to 9 are
// shared out over the three tables, so none may be used twice.
const PollAttribute kChassisAttributes[] = {{1, "chSlotModuleVersion", nullptr, 1, 0},
                                            {2, "chSlotModuleName", nullptr, 1, 0}};
const PollAttribute kMonitorAttributes[] = {{9, "tRingMgmtActiveMonitor", nullptr, 1, 0}};
const PollAttribute kStationAttributes[] = {
    {3, "tRingMgmtStnAddress", nullptr, 0, 0}, {4, "tRingMgmtStnName", nullptr, 0, 0},
    {5, "tRingMgmtStnBoard", nullptr, 0, 0},   {6, "tRingMgmtStnPort", nullptr, 0, 0},
    {7, "tRingMgmtStnDNA", nullptr, 0, 0},     {8, "tRingStatsStnErrors", nullptr, 0, 0}};
// The last number is the length of the attribute table named before it and must follow any change
// there.
const PollRequestDef kChassisDef = {kChassisId, "LMCHSTUFF", 0, kComplete, kValue, kOther, kEnd, kChassisAttributes, 2};
const PollRequestDef kMonitorDef = {kMonitorId, "LMACTIVMON", 0, kComplete, kValue, kOther, kEnd, kMonitorAttributes, 1};
const PollRequestDef kStationDef = {kStationId, "STATLIST", 0, kComplete, kValue, kOther, kEnd, kStationAttributes, 6};

constexpr DWORD kRightAligned = 2;
// Bit 1 puts a control in the list window and bit 2 in the map window, so 3 is both.
// createControls tests the bit of the kind it builds.
constexpr DWORD kBoth = 3, kListOnly = 1;

struct Control {
    ChildControl c;
    DWORD kinds;
};
// The list box is not here because its place and style depend on the kind, so createControls makes
// it apart. The form button starts as "MAC" beside the text "Canonical": the button names the form
// a press leads to, the text the form now shown.
const Control kControls[] = {
    {{kModuleName, nullptr, "", 5, 40, 80, 14, 0}, kBoth},
    {{203, nullptr, "FW Version:", 100, 40, 60, 14, 0}, kBoth},
    {{kVersion, nullptr, "", 160, 40, 50, 14, kRightAligned}, kBoth},
    {{223, nullptr, "Active Monitor :", 224, 4, 90, 16, 0}, kBoth},
    {{kActiveMonitor, nullptr, "", 314, 4, 104, 16, 0}, kBoth},
    {{205, nullptr, "Number of Nodes :", 224, 22, 90, 16, 0}, kBoth},
    {{kCount, nullptr, "", 314, 22, 40, 16, 0}, kBoth},
    {{207, nullptr, "Address Mode    :", 224, 40, 90, 16, 0}, kBoth},
    {{kFormText, nullptr, "Canonical", 314, 40, 80, 16, 0}, kBoth},
    {{kForm, "button", "MAC", 194, 256, 76, 21, BS_PUSHBUTTON}, kBoth},
    {{kHelp, "button", "Help", 360, 256, 56, 21, BS_PUSHBUTTON | WS_DISABLED}, kBoth},
    {{kCancel, "button", "Cancel", 360, 280, 56, 21, BS_PUSHBUTTON}, kBoth},
    {{209, nullptr, "#     Address", 8, 60, 86, 16, 0}, kListOnly},
    {{210, nullptr, " Name", 128, 60, 86, 16, 0}, kListOnly},
    {{212, nullptr, "Board  Port", 300, 60, 80, 16, 0}, kListOnly},
    {{225, nullptr, "Errors", 380, 60, 30, 16, 0}, kListOnly},
    {{kPrint, "button", "Print", 284, 256, 62, 21, BS_PUSHBUTTON}, kListOnly},
    {{kRefresh, "button", "Refresh", 284, 280, 62, 21, BS_PUSHBUTTON}, kListOnly},
    {{kStatistics, "button", "Statistics", 8, 246, 140, 16, BS_RADIOBUTTON}, kListOnly},
    {{kTimer, "button", "Timer Statistics", 8, 262, 140, 16, BS_RADIOBUTTON}, kListOnly},
    {{kRemove, "button", "Remove", 8, 278, 140, 16, BS_RADIOBUTTON}, kListOnly},
    {{kAlarms, "button", "Alarm Limits", 8, 294, 140, 16, BS_RADIOBUTTON}, kListOnly},
};
// Five stops for the six fields of a row: number, address, name, board, port and errors.
// addStation writes the fields in this order and parseRow counts the same tabs.
const int kTabs[] = {16, 82, 200, 225, 250};
// Off while a walk runs. A Refresh in the middle would reset the count with a reply still to come,
// and a change of form would work on rows that are still being added.
const int kWalkButtons[] = {kForm, kPrint, kRefresh};
const int kAfterWalk[] = {kForm, kRefresh};

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClassLong)); }
// The map's handle doubles as the mark of the kind. WM_CREATE sets it to 0 and buildMap fills it,
// so until then even a map window counts as a list.
bool isMap(HWND hwnd) { return GetWindowWord(hwnd, kMapWord) != 0; }
HWND mapOf(HWND hwnd) { return HWND(GetWindowWord(hwnd, kMapWord)); }
bool macForm(HWND hwnd) { return GetWindowWord(hwnd, kFormWord) == kMac; }

// Bit i goes to bit 7 - i. For 0x10, bit 4 is set and 0x80 >> 4 gives 0x08. Reversing twice gives
// the first byte back.
uint8_t reverseByteBits(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r = uint8_t(r | (0x80u >> i));
    return r;
}
// Serves both directions, canonical to MAC and back, since the reversal undoes itself. The bytes
// keep their order: 10 00 5A becomes 08 00 5A, as 5A reads the same from both ends.
void reverseAddressBits(uint8_t* destination, const uint8_t* source) {
    for (int i = 0; i < 6; ++i)
        destination[i] = reverseByteBits(source[i]);
}
// An address as the window shows it, in its form.
void formatShown(HWND hwnd, const uint8_t* canonical, char* text) {
    uint8_t shown[6];
    if (macForm(hwnd))
        reverseAddressBits(shown, canonical);
    else
        std::memcpy(shown, canonical, 6);
    // The text takes 17 characters and the closing zero, so callers pass room for 18.
    HANDYFORMATMAC(shown, text);
}

// The six bytes of a value, when it holds exactly six.
bool macValue(LPARAM value, uint8_t* out) {
    const auto* v = reinterpret_cast<const AttributeValueString*>(value);
    // On false the caller's bytes are left as they were, which onValue relies on for the station's
    // address.
    if (!v || v->count != 6)
        return false;
    std::memcpy(out, v->bytes, 6);
    return true;
}

bool createControls(HWND hwnd, bool list) {
    for (const Control& c : kControls) {
        if (!(c.kinds & (list ? 1 : 2)))
            continue;
        ChildControl cc = c.c;
        if (!devwin::CreateChildControls(hwnd, Instance(), &cc, 1))
            return false;
    }
    // LBS_NOTIFY brings the double click that opens a station, and LBS_USETABSTOPS makes the tabs
    // in a row count. There is no LBS_SORT, so rows stay in ring order. In the map window this box
    // holds no rows; its rectangle tells buildMap where the map goes.
    const DWORD listStyle = list ? (WS_BORDER | WS_VSCROLL | LBS_USETABSTOPS | LBS_NOTIFY)
                                 : (WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY);
    const ChildControl box = {kList, "listbox", "", 6, list ? 76 : 60, 412, list ? 180 : 196, listStyle};
    if (!devwin::CreateChildControls(hwnd, Instance(), &box, 1))
        return false;
    if (list)
        devwin::SetUpListInItsFont(hwnd, kList, kTabs, 5, 0);
    return true;
}

// Asks for one station; its reply comes back through onValue and onComplete. The address must be
// canonical whatever form the window shows, because its bytes become the index of the request.
void startStation(HWND hwnd, const uint8_t* address) {
    {
        // The station asked for is the one its row names, unless the
        // module answers with an address of six bytes of its own.
        devwin::LockedRow<StationRecord> block(hwnd, kRecordWord);
        if (block.row)
            std::memcpy(block.row->address, address, 6);
    }
    const CommClass cls = classOf(hwnd);
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    SETCOMMUNITYNAME(cls, community);
    // One number of the index for each byte, so an address that begins 10 00 5A gives 16, 0, 90.
    uint32_t arcs[6];
    for (int i = 0; i < 6; ++i)
        arcs[i] = address[i];
    devwin::StartPollRequest(cls, hwnd, kStationDef, 6, arcs, 0, community);
}

// Sends the three requests of a walk. The community is kept in the comm class, so it must be set
// again before a request that needs another one: the chassis community for the first, the ring
// community for the other two.
void startRequests(HWND hwnd, const uint8_t* first) {
    const CommClass cls = classOf(hwnd);
    const uint32_t zero[2] = {0, 0};
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kChassisCommunity, community);
    SETCOMMUNITYNAME(cls, community);
    devwin::StartPollRequest(cls, hwnd, kChassisDef, 2, zero, 1, community);
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    SETCOMMUNITYNAME(cls, community);
    devwin::StartPollRequest(cls, hwnd, kMonitorDef, 1, zero, 0, community);
    startStation(hwnd, first);
}

// The walk is over, finished or not: the form and Refresh buttons again.
void walkEnds(HWND hwnd) {
    devwin::EnableChildren(hwnd, kAfterWalk, true);
}

// A walk that cannot go on: one box, the stations read so far kept.
void walkFails(HWND hwnd) {
    // Set first, so that a station reply still on its way is ignored by onComplete. The box comes
    // last because messages keep arriving while it is open.
    SetWindowWord(hwnd, kCompleteWord, 1);
    walkEnds(hwnd);
    FAULTSHOWID(Instance(), kStrReceptionFailure, hwnd);
}

// Names from the module go into rows and the map: control characters
// (a tab would move the row's fields) become blanks.
void cleanName(char* name) {
    // The cast matters where char is signed: a letter of 0x80 or above would be negative, fall
    // below 0x20 and be blanked as well.
    for (char* p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20)
            *p = ' ';
}

// Adds the station just read to the list or the map. The count goes up first, so the first station
// has number 1 and the count word holds the number last given out.
bool addStation(HWND hwnd, const StationRecord& r) {
    const WORD n = WORD(GetWindowWord(hwnd, kCountWord) + 1);
    SetWindowWord(hwnd, kCountWord, n);
    if (HWND map = mapOf(hwnd)) {
        MapStationRecord m{};
        // The map takes the address as the window stores it in its form.
        if (macForm(hwnd))
            reverseAddressBits(m.address, r.address);
        else
            std::memcpy(m.address, r.address, 6);
        // Number 1 is the station the walk starts from, the module's own, and it gets flags
        // different from the rest.
        m.flags = n == 1 ? 0x8208 : 0x0220;
        m.board = uint16_t(r.board);
        m.port = uint16_t(r.port);
        HANDYSTRNCPY(m.name, r.name, 21);
        m.name[20] = '\0';
        // The record is on the stack. SendMessage returns only when the map has handled it; a
        // posted message would find it gone.
        SendMessage(map, CIRCLETM_ADDSTATION, n, reinterpret_cast<LPARAM>(&m));
        return true;
    }
    char address[18];
    formatShown(hwnd, r.address, address);
    // The longest row is 5 digits, a 17-character address, a 20-character name, three numbers of
    // 10 digits and 5 tabs, 77 characters in all. It fits here and in the 128 bytes switchForm and
    // parseRow read into.
    char row[96];
    // "unknown" stands in place of the board and the port: the error count
    // keeps its own column (the word is narrower than the two columns).
    if (r.board == 0)
        std::snprintf(row, sizeof row, "%u\t%s\t%s\tunknown\t\t%lu", unsigned(n), address, r.name,
                      static_cast<unsigned long>(r.errors));
    else
        std::snprintf(row, sizeof row, "%u\t%s\t%s\t%lu\t%lu\t%lu", unsigned(n), address, r.name,
                      static_cast<unsigned long>(r.board), static_cast<unsigned long>(r.port),
                      static_cast<unsigned long>(r.errors));
    const LRESULT at = SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    return at != LB_ERR && at != LB_ERRSPACE;
}

// Each attribute arrives as a message of its own. The station's values gather in the record until
// kComplete lets nextStation use them together, while the module's name, its version and the
// active monitor go straight into their fields.
void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    devwin::LockedRow<StationRecord> block(hwnd, kRecordWord);
    if (!block.row)
        return;
    StationRecord& r = *block.row;
    char text[64];
    switch (attr) {
    case 1:
        HANDYVALUETOTEXT(1, reinterpret_cast<const void*>(value), text, sizeof text);
        SetDlgItemText(hwnd, kVersion, text);
        break;
    case 2:
        HANDYVALUETOTEXT(1, reinterpret_cast<const void*>(value), text, sizeof text);
        SetDlgItemText(hwnd, kModuleName, text);
        break;
    case 3:
        // The result is not needed: a value that is not six bytes leaves the address startStation
        // wrote, the one asked for.
        macValue(value, r.address);
        break;
    case 4:
        devwin::CopyStringValue(value, r.name, 21);
        // Ends the name whatever was copied, since cleanName runs until it meets a zero.
        r.name[20] = '\0';
        cleanName(r.name);
        break;
    case 5:
        r.board = devwin::NumberValue(value);
        break;
    case 6:
        r.port = devwin::NumberValue(value);
        break;
    case 7:
        // nextStation takes this flag and clears it, so a neighbour left from an earlier reply
        // cannot carry the walk on.
        r.neighbourRead = macValue(value, r.neighbour) ? 1 : 0;
        break;
    case 8:
        r.errors = devwin::NumberValue(value);
        break;
    case 9: {
        uint8_t a[6];
        // Stays empty when the value is not an address, which clears the field.
        char shown[18] = "";
        if (macValue(value, a))
            formatShown(hwnd, a, shown);
        SetDlgItemText(hwnd, kActiveMonitor, shown);
        break;
    }
    default:
        break;
    }
}

bool nextStation(HWND hwnd, uint8_t* next);

void onComplete(HWND hwnd, WPARAM id) {
    // The chassis and monitor requests complete here too but have no part in the walk. After the
    // walk has ended, a late station reply must not start it again.
    if (id != kStationId || GetWindowWord(hwnd, kCompleteWord) == 1)
        return;
    uint8_t next[6];
    // The next address is copied out of the record, so nextStation has let go of its lock before
    // startStation takes one.
    if (nextStation(hwnd, next))
        startStation(hwnd, next);
}

// The station of this reply added; true with the next one to ask for.
bool nextStation(HWND hwnd, uint8_t* next) {
    devwin::LockedRow<StationRecord> block(hwnd, kRecordWord);
    if (!block.row)
        return false;
    StationRecord& r = *block.row;
    const bool read = r.neighbourRead != 0;
    r.neighbourRead = 0;
    if (!read) {
        // No six-byte neighbour: there is no station to ask for next.
        walkFails(hwnd);
        return false;
    }
    // The station goes into the table before the tests below, so one that names itself as its
    // neighbour is caught as already read.
    if (r.walked < kWalkLimit)
        std::memcpy(r.visited[r.walked++], r.address, 6);
    // Must come before the search of visited: the module's station is normally the first entry
    // there, and a complete ring would pass for a loop. In a ring of M, A and B, M names A, A
    // names B and B names M, so B is added as number 3 and the walk is complete. A module alone
    // names itself and ends with 1.
    if (std::memcmp(r.neighbour, r.agent.mac, 6) == 0) {
        SetWindowWord(hwnd, kCompleteWord, 1);
        addStation(hwnd, r);
        ringwin::setNumber(hwnd, kCount, GetWindowWord(hwnd, kCountWord), "%u");
        walkEnds(hwnd);
        if (HWND map = mapOf(hwnd))
            SendMessage(map, CIRCLETM_RINGCOMPLETE, 0, 0);
        return false;
    }
    addStation(hwnd, r);
    // A ring that loops without the module, or one longer than any walk.
    bool seen = false;
    for (int i = 0; i < r.walked; ++i)
        seen = seen || std::memcmp(r.visited[i], r.neighbour, 6) == 0;
    // With 260 stations the last one may still name the module and complete the ring above. If it
    // names another, it has been added already, and the walk stops here with the count shown.
    if (seen || r.walked >= kWalkLimit) {
        ringwin::setNumber(hwnd, kCount, GetWindowWord(hwnd, kCountWord), "%u");
        walkFails(hwnd);
        return false;
    }
    std::memcpy(next, r.neighbour, 6);
    return true;
}

void onEnd(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // The second test catches a -1 that came as 32 bits and was not sign-extended into a wider
    // LPARAM.
    if (lParam == -1 || int32_t(lParam) == -1)
        return;
    HANDYDEBUGTEXT("WM_COMMERROR: wParam = %u, lParam %lu", unsigned(wParam),
                   static_cast<unsigned long>(uint32_t(lParam)));
    // The walk's own request stops the walk; the two others' failures of
    // the same outage show no second box.
    const bool walking = GetWindowWord(hwnd, kCompleteWord) == 0;
    if (wParam == kStationId && walking) {
        SetWindowWord(hwnd, kCompleteWord, 1);
        walkEnds(hwnd);
    }
    if (OutageBegins(hwnd))
        FAULTSHOWID(Instance(), kStrReceptionFailure, hwnd);
}

// Refresh: an empty list or map and a new walk from the module's station.
void refresh(HWND hwnd) {
    // Both words must be reset before the requests go out. With the complete word still 1,
    // onComplete would drop the first reply, and the count must be 0 for the module's station to
    // be number 1 again.
    SetWindowWord(hwnd, kCountWord, 0);
    SetWindowWord(hwnd, kCompleteWord, 0);
    OutageEnds(hwnd);
    uint8_t first[6] = {};
    {
        devwin::LockedRow<StationRecord> block(hwnd, kRecordWord);
        if (!block.row)
            return;
        // Without this the old table would still hold the first neighbour, and the new walk would
        // stop as a loop after one station.
        block.row->walked = 0;
        block.row->neighbourRead = 0;
        std::memcpy(first, block.row->agent.mac, 6);
    }
    devwin::EnableChildren(hwnd, kWalkButtons, false);
    if (HWND map = mapOf(hwnd))
        SendMessage(map, CIRCLETM_CLEAR, 0, 0);
    else
        SendDlgItemMessage(hwnd, kList, LB_RESETCONTENT, 0, 0);
    SetDlgItemText(hwnd, kCount, "");
    startRequests(hwnd, first);
}

// Changes the form of what is on show without asking the module again. The map is told the form
// and does its own part; the rows of the list are rewritten one by one.
void switchForm(HWND hwnd) {
    const bool toMac = !macForm(hwnd);
    SetDlgItemText(hwnd, kForm, toMac ? "Canonical" : "MAC");
    SetDlgItemText(hwnd, kFormText, toMac ? "Mac" : "Canonical");
    SetWindowWord(hwnd, kFormWord, toMac ? kMac : kCanonical);
    if (HWND map = mapOf(hwnd)) {
        SendMessage(map, CIRCLETM_SETADDRFORM, toMac ? 1 : 0, 0);
        return;
    }
    // The form button is off during a walk, so this runs between walks, and walkEnds below can
    // switch the buttons on again without cutting into one.
    devwin::EnableChildren(hwnd, kWalkButtons, false);
    HWND list = GetDlgItem(hwnd, kList);
    const int rows = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < rows; ++i) {
        char row[128] = "";
        // A row that would not fit is left alone. LB_ERR is negative and gets past this test, but
        // then row stays empty and the search for a tab ends the matter.
        if (SendMessage(list, LB_GETTEXTLEN, i, 0) >= LRESULT(sizeof row))
            continue;
        SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row));
        char* tab = std::strchr(row, '\t');
        uint8_t a[6];
        // The length is tested first because the string is built from 17 characters whatever
        // follows the tab.
        if (!tab || std::strlen(tab + 1) < 17 || !HANDYPARSEMAC(std::string(tab + 1, 17).c_str(), a))
            continue;
        uint8_t r[6];
        reverseAddressBits(r, a);
        char text[18];
        HANDYFORMATMAC(r, text);
        // Old and new address are both 17 characters, so the fields after them stay where they
        // are.
        std::memcpy(tab + 1, text, 17);
        // A list box has no message to change a row's text, so the row is taken out and put back
        // at the same place.
        SendMessage(list, LB_DELETESTRING, i, 0);
        SendMessage(list, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(row));
    }
    walkEnds(hwnd);
}

// The station a list row names: its canonical address, board and port.
bool parseRow(HWND hwnd, int i, uint8_t* address, uint32_t& board, uint32_t& port) {
    HWND list = GetDlgItem(hwnd, kList);
    char row[128] = "";
    if (i < 0 || SendMessage(list, LB_GETTEXTLEN, i, 0) >= LRESULT(sizeof row))
        return false;
    SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row));
    const char* tab = std::strchr(row, '\t');
    uint8_t a[6];
    if (!tab || std::strlen(tab + 1) < 17 || !HANDYPARSEMAC(std::string(tab + 1, 17).c_str(), a))
        return false;
    // Rows hold the address as shown. Callers compare it with the record or send it to the module,
    // so it is turned back to canonical.
    if (macForm(hwnd))
        reverseAddressBits(address, a);
    else
        std::memcpy(address, a, 6);
    const char* nameTab = std::strchr(tab + 1, '\t');
    // Tabs are enough to find the fields because cleanName has taken them out of the names. In a
    // row of 3, address, SRV, 2, 7, 0 the second tab ends the address, the third ends the name,
    // and board 2 and port 7 follow.
    const char* boardField = nameTab ? std::strchr(nameTab + 1, '\t') : nullptr;
    board = port = 0;
    if (!boardField)
        return true;
    ++boardField;
    // addStation writes "unknown" for board 0, so such a row gives back 0 for the board, and the
    // port is given as 0 too.
    if (*boardField == 'u' || *boardField == 'U')
        return true;
    board = uint32_t(HANDYTEXTTOINT(std::string(boardField, std::strcspn(boardField, "\t")).c_str()));
    if (const char* portField = std::strchr(boardField, '\t'))
        port = uint32_t(HANDYTEXTTOINT(std::string(portField + 1, std::strcspn(portField + 1, "\t")).c_str()));
    return true;
}

// What the list's radio buttons and the map's menu both come down to, so that act serves the two.
enum class Action { Statistics, Timer, Remove, Alarms };

// Does the chosen action for a station, given by its canonical address. The agent is copied out so
// that the record is not locked while windows open or a message box runs.
void act(HWND hwnd, Action action, const uint8_t* address) {
    AgentAddress agent{};
    {
        devwin::LockedRow<StationRecord> block(hwnd, kRecordWord);
        if (!block.row)
            return;
        agent = block.row->agent;
    }
    // The module's own station has a statistics window of its own, gets its alarm limits without a
    // station address, and cannot be removed.
    const bool management = std::memcmp(address, agent.mac, 6) == 0;
    // Points into the local copy, so it holds only until this function returns.
    const DWORD* agentId = reinterpret_cast<const DWORD*>(agent.ip);
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kChassisCommunity, community);
    MacAddress station{};
    std::memcpy(station.b, address, 6);
    switch (action) {
    case Action::Statistics:
        if (management)
            LOOPMON_MGMSTNSTATSCREATE(hwnd, 0, station, agentId, community);
        else
            LOOPMON_STNSTATCREATE(hwnd, Instance(), station, agentId, community);
        return;
    case Action::Timer:
        // From this window, which holds its own reference: the window that
        // opened it may be gone.
        LOOPMON_TIMERSTATSCREATE(0, hwnd, 20, 20, station, management ? 0 : 2, agentId, community);
        return;
    case Action::Alarms:
        LOOPMON_ALARMLIMITCREATE(hwnd, 0, agentId, management ? nullptr : address, community);
        return;
    case Action::Remove: {
        // The map's menu grays Remove for this station, but the list's radio button does not, so
        // the test is needed here.
        if (management) {
            MessageBox(hwnd, "Can NOT remove Management Station", "Remove", MB_ICONEXCLAMATION | MB_OK);
            return;
        }
        if (MessageBox(hwnd, "Do you want to REMOVE this Station ?", "Remove", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        {
            // Locked only after the answer to the box. The address must be in the record before
            // the SET goes out, because onSetDone gets no address with its message and looks for
            // it there.
            devwin::LockedRow<StationRecord> block(hwnd, kRecordWord);
            if (!block.row)
                return;
            std::memcpy(block.row->removing, address, 6);
            block.row->removePending = 1;
        }
        const CommClass cls = classOf(hwnd);
        QVLGETCMTYNAME(hwnd, kRingCommunity, community);
        SETCOMMUNITYNAME(cls, community);
        uint32_t arcs[6];
        for (int i = 0; i < 6; ++i)
            arcs[i] = address[i];
        SET(cls, hwnd, "tRingMgmtStnRemoveStn", 0, 2, 6, arcs, kSetDone, kSetFailed);
        return;
    }
    }
}

Action actionOfRadio(HWND hwnd) {
    if (IsDlgButtonChecked(hwnd, kTimer))
        return Action::Timer;
    if (IsDlgButtonChecked(hwnd, kRemove))
        return Action::Remove;
    if (IsDlgButtonChecked(hwnd, kAlarms))
        return Action::Alarms;
    // Also the answer when no button is checked.
    return Action::Statistics;
}

void onDoubleClick(HWND hwnd) {
    // The first click of the double click has selected the row, so the selection is the row meant.
    const int i = int(SendDlgItemMessage(hwnd, kList, LB_GETCURSEL, 0, 0));
    uint8_t address[6];
    uint32_t board = 0, port = 0;
    if (i == LB_ERR || !parseRow(hwnd, i, address, board, port))
        return;
    act(hwnd, actionOfRadio(hwnd), address);
}

// The removal went through: its station's row goes (the list), or the
// ring is walked again (the map).
void onSetDone(HWND hwnd) {
    uint8_t removed[6];
    {
        devwin::LockedRow<StationRecord> block(hwnd, kRecordWord);
        if (!block.row || !block.row->removePending)
            return;
        // Cleared as the address is taken, so one removal is acted on once. The lock ends with
        // this block, before refresh takes its own.
        block.row->removePending = 0;
        std::memcpy(removed, block.row->removing, 6);
    }
    if (isMap(hwnd)) {
        refresh(hwnd);
        return;
    }
    HWND list = GetDlgItem(hwnd, kList);
    const int rows = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < rows; ++i) {
        uint8_t a[6];
        uint32_t board, port;
        // Both addresses are canonical here, whichever form the rows show. The search stops at the
        // row it deletes, since the rows after it move up by one.
        if (parseRow(hwnd, i, a, board, port) && std::memcmp(a, removed, 6) == 0) {
            SendMessage(list, LB_DELETESTRING, i, 0);
            return;
        }
    }
}

// Remembers the station clicked and opens the menu for it. It returns 1 when the menu was shown
// and 0 when the click was not taken.
LRESULT onStationClick(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const auto* click = reinterpret_cast<const MapStationRecord*>(lParam);
    if (wParam != kMapCode || !click || (click->flags & CIRCLET_NOMENU))
        return 0;
    bool own = false;
    {
        devwin::LockedRow<StationRecord> block(hwnd, kRecordWord);
        if (!block.row)
            return 0;
        // The map reports addresses in canonical form.
        std::memcpy(block.row->clicked, click->address, 6);
        own = std::memcmp(click->address, block.row->agent.mac, 6) == 0;
    }
    HMENU menu = HMENU(GetWindowWord(hwnd, kMenuWord));
    if (!menu)
        return 0;
    // Set at each click, both ways, because one menu serves all stations and would keep the state
    // of the last click.
    EnableMenuItem(menu, kMenuRemove, MF_BYCOMMAND | (own ? MF_GRAYED : MF_ENABLED));
    // Menu choices come as WM_COMMAND with 555 to 558 and reach onMenu, which reads the address
    // stored above. The record is unlocked by now, as poll replies may be handled while the menu
    // is open.
    TrackPopupMenu(menu, 0, click->x, click->y, 0, hwnd, nullptr);
    return 1;
}

void onMenu(HWND hwnd, Action action) {
    uint8_t address[6];
    {
        devwin::LockedRow<StationRecord> block(hwnd, kRecordWord);
        if (!block.row)
            return;
        std::memcpy(address, block.row->clicked, 6);
    }
    act(hwnd, action, address);
}

// The map's buttons in one row at the bottom right.
void placeMapButtons(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    HWND cancel = GetDlgItem(hwnd, kCancel), help = GetDlgItem(hwnd, kHelp), form = GetDlgItem(hwnd, kForm);
    if (!cancel || !help || !form)
        return;
    RECT c, h, f;
    GetWindowRect(cancel, &c);
    GetWindowRect(help, &h);
    GetWindowRect(form, &f);
    // Cancel's height sets the line for all three buttons. The rectangles are in screen
    // coordinates, but only their differences are used, so they need no conversion.
    const int y = rc.bottom - 2 - (c.bottom - c.top);
    // Works from right to left with gaps of 2. In a client area 400 wide, with buttons of 56, 56
    // and 76, Cancel goes to 342, Help to 284 and the form button to 206.
    int x = rc.right - 2 - (c.right - c.left);
    MoveWindow(cancel, x, y, c.right - c.left, c.bottom - c.top, TRUE);
    x -= 2 + (h.right - h.left);
    MoveWindow(help, x, y, h.right - h.left, h.bottom - h.top, TRUE);
    x -= 2 + (f.right - f.left);
    MoveWindow(form, x, y, f.right - f.left, f.bottom - f.top, TRUE);
}

// Puts the map where createControls placed the list box, so the controls must exist first.
bool buildMap(HWND hwnd) {
    HWND list = GetDlgItem(hwnd, kList);
    HWND help = GetDlgItem(hwnd, kHelp);
    if (!list || !help)
        return false;
    RECT hr, wr, lr;
    GetWindowRect(help, &hr);
    GetWindowRect(hwnd, &wr);
    GetWindowRect(list, &lr);
    // The new height reaches from the window's top to the list's bottom, plus the height of Help
    // and 9 more for the row of buttons. The map word is still 0, so WM_SIZE does not place the
    // buttons and the next call has to.
    MoveWindow(hwnd, wr.left, wr.top, wr.right - wr.left, (lr.bottom - wr.top) + (hr.bottom - hr.top) + 9, FALSE);
    placeMapButtons(hwnd);
    RECT client, area;
    GetClientRect(list, &client);
    // Turns the list's own client rectangle into coordinates of this window, the map's parent.
    HANDYMAPRECT(list, hwnd, &client);
    HANDYCOPYRECT(&area, &client);
    HWND map = CIRCLETCREATEMAP(hwnd, &area, 3, 500, -1);
    if (!map)
        return false;
    // From here on the window counts as a map: addStation sends stations to it, and WM_SIZE passes
    // sizes on.
    SetWindowWord(hwnd, kMapWord, WORD(map));
    // The list box is moved away, not hidden, because WM_SHOWWINDOW shows the children from
    // kBanner to kLast and would bring it back. The radio buttons in this range do not exist in a
    // map window and are skipped.
    for (int id = kList; id <= kAlarms; ++id)
        if (HWND c = GetDlgItem(hwnd, id))
            MoveWindow(c, -1000, -1000, 1, 1, FALSE);
    SetWindowWord(hwnd, kMenuWord, WORD(HANDYLOADPOPUPMENU(Instance(), "TRMapSelections")));
    // Canonical, to agree with the form word WM_CREATE has set.
    SendMessage(map, CIRCLETM_SETADDRFORM, 0, 0);
    SendMessage(map, CIRCLETM_549, 0, 0);
    SendMessage(map, CIRCLETM_SETNOTIFY, kMapCode, MAKELPARAM(WORD(hwnd), 0));
    return true;
}

} // namespace

} // namespace loopmon

using namespace loopmon;

bool loopmon::RegisterStationListClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kStationListClass, 20, LOOPMON_STATIONLISTWNDPROC, "circleticon");
}

extern "C" {

// Builds the window and starts the first walk. Handles go into their window words as soon as they
// are made, where WM_DESTROY looks for them, and a step that fails returns through FailByTexts.
HWND LOOPMON_STATIONLISTCREATE(HWND caller, int x, int y, WORD kind, const AgentAddress* address, LPCSTR community) {
    const bool list = kind == kListKind;
    const char* caption = list ? kListCaption : kMapCaption;
    HWND hwnd = CreateWindow(kStationListClass, caption, list ? kPopupStyle : WS_OVERLAPPEDWINDOW, x, y,
                             list ? 426 : 431, list ? 336 : 400, OwnerOf(caller), 0, Instance(), nullptr);
    if (!hwnd)
        return FailByTexts(0, caption);
    SetWindowWord(hwnd, kCallerWord, WORD(caller));
    const uint16_t refused = address ? QVLNEWWNDREFERENCE(hwnd, caller) : QVL_OK;
    if (!address || refused != QVL_OK)
        return FailByTexts(hwnd, caption, refused);
    // The zeros matter: no station walked, no neighbour read and no removal pending, so the first
    // walk can start without refresh.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(StationRecord));
    if (!block)
        return FailByTexts(hwnd, caption);
    SetWindowWord(hwnd, kRecordWord, WORD(block));
    if (auto* r = static_cast<StationRecord*>(GlobalLock(block))) {
        // A copy, since later walks and the windows opened from here need the address after the
        // caller's own may be gone.
        r->agent = *address;
        GlobalUnlock(block);
    }
    HWND banner = CreateBanner(hwnd, kBanner, 5, 4, address->ip, community);
    SetWindowWord(hwnd, kBannerWord, WORD(banner));
    // Without a banner there is no class either, so the one test below covers both failures.
    CommClass cls = banner ? NEWCOMMCLSSTRUCT(Instance(), community ? community : "", address) : 0;
    SetWindowLong(hwnd, kClassLong, LONG(cls));
    if (!cls || !createControls(hwnd, list))
        return FailByTexts(hwnd, caption);
    if (list) {
        CheckRadioButton(hwnd, kStatistics, kAlarms, kStatistics);
        devwin::EnableChildren(hwnd, kWalkButtons, false);
    } else {
        // The form button waits for the walk in the map too.
        EnableWindow(GetDlgItem(hwnd, kForm), FALSE);
        if (!buildMap(hwnd))
            return FailByTexts(hwnd, caption);
    }
    // Comes last because the replies write into the controls, and addStation chooses between list
    // and map by the map word.
    startRequests(hwnd, address->mac);
    return hwnd;
}

LRESULT CALLBACK LOOPMON_STATIONLISTWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        SetWindowWord(hwnd, kFormWord, kCanonical);
        SetWindowWord(hwnd, kCompleteWord, 0);
        SetWindowWord(hwnd, kCountWord, 0);
        SetWindowWord(hwnd, kMapWord, 0);
        return 0;
    case WM_DESTROY:
        // The popup menu is not attached to the window, so Windows does not destroy it along with
        // it.
        if (HMENU menu = HMENU(GetWindowWord(hwnd, kMenuWord))) {
            DestroyMenu(menu);
            SetWindowWord(hwnd, kMenuWord, 0);
        }
        ringwin::closeWindow(hwnd, kClassLong, kRecordWord, kBanner, kLast, kTraceModule, __LINE__);
        WIDGWINDOWDONE(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SIZE:
        if (HWND map = mapOf(hwnd)) {
            placeMapButtons(hwnd);
            // Posted, so the map takes its new size after this message is done, with the buttons
            // already moved.
            PostMessage(map, CIRCLETM_SIZE, wParam, lParam);
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, kBanner, kLast);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_COMMAND:
        switch (int(wParam)) {
        case kList:
            // A single click only selects. The notification code is in the high word of lParam,
            // the control's id in wParam.
            if (HIWORD(lParam) == LBN_DBLCLK)
                onDoubleClick(hwnd);
            return 0;
        case kStatistics:
        case kTimer:
        case kRemove:
        case kAlarms:
            // These are plain BS_RADIOBUTTON buttons, which do not move their check themselves.
            CheckRadioButton(hwnd, kStatistics, kAlarms, int(wParam));
            return 0;
        case kForm:
            switchForm(hwnd);
            return 0;
        case kRefresh:
            refresh(hwnd);
            return 0;
        case kCancel:
            // By WM_CLOSE, so that Cancel ends the window the same way as its system menu, through
            // WM_DESTROY.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case kMenuStatistics:
            onMenu(hwnd, Action::Statistics);
            return 0;
        case kMenuTimer:
            onMenu(hwnd, Action::Timer);
            return 0;
        case kMenuRemove:
            onMenu(hwnd, Action::Remove);
            return 0;
        case kMenuAlarms:
            onMenu(hwnd, Action::Alarms);
            return 0;
        default:
            return 0;
        }
    case CIRCLETM_STATIONCLICK:
        return onStationClick(hwnd, wParam, lParam);
    case kComplete:
        onComplete(hwnd, wParam);
        return 0;
    case kEnd:
        onEnd(hwnd, wParam, lParam);
        return 0;
    case kValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kSetDone:
        onSetDone(hwnd);
        return 0;
    case kSetFailed:
        HANDYDEBUGTEXT("WM_COMMSETERROR: wParam = %u, lParam %lu", unsigned(wParam),
                       static_cast<unsigned long>(uint32_t(lParam)));
        {
            devwin::LockedRow<StationRecord> block(hwnd, kRecordWord);
            // Nothing was removed, so the row must stay. The flag is cleared before the box opens
            // and other messages can come in.
            if (block.row)
                block.row->removePending = 0;
        }
        FAULTSHOWID(Instance(), kStrSetFailed, hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // extern "C"
