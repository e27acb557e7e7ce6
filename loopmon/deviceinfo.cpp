// The device information window ("Network Information"): one token ring
// network of the chassis: its name (which can be changed), its token ring
// boards, its total ports, the ports enabled and the ports inserted. A pass
// of chained requests gathers them (the chassis components, the ring's
// port counts, the management module's slot, the slots that follow it, the
// port table); a continuous request is the clock that starts each pass.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>
#include <widglib.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "loopmon.h"
#include "ringwin.h"

namespace loopmon {

namespace {

using devwin::PollAttribute;
using devwin::PollRequestDef;

// Turns poll answers into the fields of one window: onPass takes the answer messages, stores their
// values and starts the request that depends on them. What a pass must remember between two
// messages lives in the window's extra bytes at the offsets below. The idle word keeps passes from
// overlapping: beginPass clears it, and the end of a pass or a failed step sets it again. The
// chosen network is remembered by its component id, because its number is worked out anew in each
// pass.
constexpr int kClassLong = 0;
constexpr int kNumberWord = 4;   // the network shown, from 1
constexpr int kNetIdWord = 6;    // its component id
constexpr int kCountWord = 8;    // networks counted in this pass
// Non-zero means that a walk may go on after the current row. The completion handlers clear it
// before they ask for the next row, and goOn sets it again only if that request started.
constexpr int kWalkWord = 10;    // the request whose walk is in progress
constexpr int kCapacityWord = 12;
constexpr int kTableWord = 14;
constexpr int kLastIdWord = 16;
constexpr int kBoardsWord = 18;
constexpr int kIdleWord = 20;
constexpr int kInsertedWord = 22;
constexpr int kTotalWord = 24;
constexpr int kEnabledWord = 26;
// The slot walk compares each row's slot with this one to see when a new slot begins.
constexpr int kSlotWord = 28;
constexpr int kTypeWord = 30;

constexpr WORD kLayout = 1601;
constexpr char kCaption[] = "Network Information";

enum : int {
    kName = 201,
    kBoards = 203,
    kTotalPorts = 205,
    kPortsEnabled = 207,
    kPortsInserted = 209,
    kShown = 210,
    kCount = 212,
    kPrevious = 213,
    kNext = 214,
    kHelp = 215,
    kCancel = 216,
    kBanner = 300,
    kRename = 301,
};

constexpr UINT kClock = 3036;
constexpr UINT kNetsComplete = 3037, kNetsEnd = 3038, kNetsValue = 3039;
constexpr UINT kInfoComplete = 3033, kInfoEnd = 3034, kInfoValue = 3035;
constexpr UINT kSlotEnd = 3043, kSlotValue = 3044;
constexpr UINT kPortsComplete = 3045, kPortsEnd = 3046, kPortsValue = 3047;
constexpr UINT kSlotsComplete = 3063, kSlotsEnd = 3064, kSlotsValue = 3065;
constexpr UINT kSetDone = 3059, kSetFailed = 3060;

// The ids count from 1 without gaps because start takes the definition from kSteps[id - 1].
enum : uint16_t { kClockReq = 1, kNetsReq = 2, kSlotReq = 3, kInfoReq = 4, kSlotsReq = 5, kPortsReq = 6 };

// The port state code of a port from its admin state (11) and link state
// (12): 19 admin 1 link 1, 20 admin 1 other link, 17 admin 2 link 2, 18
// admin 2 other link, 6 any other admin state.
const uint16_t kPortStateProgram[] = {
    11,     0xFF06, 1,  0xFF0E, 0xFF09, 0xFF12, 15, 12,     0xFF06, 1,      0xFF0E, 0xFF09,
    0xFF12, 4,      0xFF06, 19, 0xFF11, 27,     0xFF06, 20, 0xFF11, 23,     11,     0xFF06,
    2,      0xFF0E, 0xFF12, 4,  0xFF06, 6,      0xFF11, 13, 12,     0xFF06, 2,      0xFF0E,
    0xFF09, 0xFF12, 4,      0xFF06, 17, 0xFF11, 2,      0xFF06, 18, 0xFF01,
};
// Guards the table against a dropped or added word: the 0xFF11 and 0xFF12 entries are followed by
// jump distances, so one word more or less would shift the targets.
static_assert(sizeof kPortStateProgram / sizeof kPortStateProgram[0] == 46, "the program is 46 words");

const PollAttribute kClockAttributes[] = {{4, "tRingMgmtStnPortCount", nullptr, 0, 0}};
const PollAttribute kNetsAttributes[] = {{1, "chCompType", nullptr, 0, 0}, {2, "chCompID", nullptr, 0, 0}};
const PollAttribute kSlotAttributes[] = {{8, "tRingMgmtStnBoard", nullptr, 0, 0}};
const PollAttribute kInfoAttributes[] = {
    {3, "tRingMgmtRingName", nullptr, 0, 0},      {4, "tRingMgmtStnPortCount", nullptr, 0, 0},
    {5, "tRingMgmtRingPortCount", nullptr, 0, 0}, {6, "tRingMgmtStnPortsOn", nullptr, 0, 0},
    {7, "tRingMgmtRingPortsOn", nullptr, 0, 0},
};
const PollAttribute kSlotsAttributes[] = {{10, "chSlotID", nullptr, 0, 0}, {9, "chSlotModuleType", nullptr, 0, 0}};
// Attribute 13 has no name to ask for; the program works it out from attributes 11 and 12, so both
// must stay in this same request.
const PollAttribute kPortsAttributes[] = {
    {11, "tRingPortMgmtPortAdminState", nullptr, 0, 0},
    {12, "tRingPortStnPortLinkState", nullptr, 0, 0},
    {13, nullptr, kPortStateProgram, 0, 0},
};

struct Step {
    PollRequestDef def;
    uint16_t community;
};
// The order must follow the request ids. The clock uses one message for value, completion and end,
// so a clock poll that ends in failure starts a pass too. The slot request has no completion
// message, since its single value already starts the slot walk.
const Step kSteps[] = {
    {{kClockReq, "LMDevinfo_Time_Req", -1, kClock, kClock, 0, kClock, kClockAttributes, 1}, kRingCommunity},
    {{kNetsReq, "LMDevinfo_Nets_Req", 0, kNetsComplete, kNetsValue, 0, kNetsEnd, kNetsAttributes, 2},
     kChassisCommunity},
    {{kSlotReq, "LMDevSlot_Req", 0, 0, kSlotValue, 0, kSlotEnd, kSlotAttributes, 1}, kRingCommunity},
    {{kInfoReq, "LMDevinfo_Req", 0, kInfoComplete, kInfoValue, 0, kInfoEnd, kInfoAttributes, 5}, kRingCommunity},
    {{kSlotsReq, "LMDevinfo_Slots_Req", 0, kSlotsComplete, kSlotsValue, 0, kSlotsEnd, kSlotsAttributes, 2},
     kChassisCommunity},
    {{kPortsReq, "LMDevinfo_PortStatus", 0, kPortsComplete, kPortsValue, 0, kPortsEnd, kPortsAttributes, 3},
     kRingCommunity},
};

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClassLong)); }
WORD word(HWND hwnd, int at) { return GetWindowWord(hwnd, at); }
void setWord(HWND hwnd, int at, WORD v) { SetWindowWord(hwnd, at, v); }

// Starts request `id` (a get, or a walk's first step when `walk`) with the
// instance given; a walk's id goes into word 10 when it started.
void start(HWND hwnd, uint16_t id, uint16_t count, const uint32_t* subids, bool walk) {
    // The pass switches between the chassis and the ring community on a single comm class, so the
    // community is looked up and set again before each request starts.
    const Step& s = kSteps[id - 1];
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, s.community, community);
    SETCOMMUNITYNAME(classOf(hwnd), community);
    const uint16_t r = devwin::StartPollRequest(classOf(hwnd), hwnd, s.def, count, subids, walk ? 1 : 0, community);
    // A get leaves the walk word alone, so its completion is not taken for a row of a walk.
    if (walk && r)
        setWord(hwnd, kWalkWord, id);
}

// The walk in progress goes on from its row.
void goOn(HWND hwnd, uint16_t id) {
    // No instance is passed, because the request continues from the row it has reached.
    if (STARTREQUEST(classOf(hwnd), id, nullptr, 1))
        setWord(hwnd, kWalkWord, id);
}

// A failed step ends the pass; the clock retries it from the start. A
// device that stays silent shows the box once, not once a pass.
void failStep(HWND hwnd) {
    // OutageBegins is true only for the first failure since the last full pass, so later failures
    // stay quiet until kPortsEnd has called OutageEnds.
    if (OutageBegins(hwnd))
        FAULTSHOWID(Instance(), kStrReceptionFailure, hwnd);
    // Without this the guard in beginPass would drop the following clock messages and the window
    // would stop updating.
    setWord(hwnd, kIdleWord, 1);
}

// The three ranges are the same sixteen codes at steps of 256: 48 to 63, then 256 + 48 = 304 to
// 319, then 512 + 48 = 560 to 575. So 50 and 306 match, while 64 does not.
bool isTokenRingBoard(WORD type) {
    return (type >= 48 && type <= 63) || (type >= 304 && type <= 319) || (type >= 560 && type <= 575);
}

// The last arc of an identifier value; false for an empty one.
bool lastArc(LPARAM value, uint32_t* arc) {
    // An identifier ending in 1.3 gives 3. When the result is false *arc is left as it was, which
    // is why the callers start it at 0.
    const auto* oid = reinterpret_cast<const AttributeValueOid*>(value);
    if (!oid || oid->count == 0)
        return false;
    *arc = oid->subids[oid->count - 1];
    return true;
}

void setNumberItem(HWND hwnd, int id, WORD n) { ringwin::setNumber(hwnd, id, n); }

void beginPass(HWND hwnd) {
    // One clock poll can send kClock more than once, for its value and for its completion. The
    // first message starts the pass and the others find the idle word at 0 and are dropped, as are
    // clock ticks that arrive during a long pass.
    if (word(hwnd, kIdleWord) != 1)
        return;
    setWord(hwnd, kIdleWord, 0);
    // The board count starts at 1 for the board in the management module's own slot; the slot walk
    // adds only the slots after it.
    setWord(hwnd, kBoardsWord, 1);
    // The port counts are built by adding, so they must be zeroed here or each pass would pile its
    // numbers on top of the last.
    setWord(hwnd, kTotalWord, 0);
    setWord(hwnd, kEnabledWord, 0);
    setWord(hwnd, kInsertedWord, 0);
    setWord(hwnd, kSlotWord, 1);
    // During the network walk this word counts the ids stored so far, and kNetsComplete compares
    // it with the networks counted. kNetIdWord is deliberately not reset, so that the user's
    // choice outlives the pass.
    setWord(hwnd, kNumberWord, 0);
    setWord(hwnd, kCountWord, 0);
    const uint32_t zero = 0;
    start(hwnd, kNetsReq, 1, &zero, true);
}

// Stores a network's id at `position`, growing the table by 4 entries when
// it is full; false when it cannot grow (the network is then not counted).
bool storeNetwork(HWND hwnd, WORD position, WORD id) {
    HGLOBAL table = HGLOBAL(word(hwnd, kTableWord));
    WORD capacity = word(hwnd, kCapacityWord);
    // Positions arrive in sequence, so one step of 4 is always enough: position 0 makes room for 4
    // ids, position 4 grows the table to 8. Later passes reuse the block and overwrite it from
    // position 0.
    if (!table || capacity <= position) {
        const WORD grown = WORD(capacity + 4);
        HGLOBAL t = table ? GlobalReAlloc(table, grown * 2u, GMEM_MOVEABLE | GMEM_ZEROINIT)
                          : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, grown * 2u);
        // If growing fails, the old block and both window words are still valid, so the ids stored
        // earlier are kept.
        if (!t)
            return false;
        table = t;
        capacity = grown;
        setWord(hwnd, kTableWord, WORD(table));
        setWord(hwnd, kCapacityWord, capacity);
    }
    auto* ids = static_cast<WORD*>(GlobalLock(table));
    if (!ids)
        return false;
    ids[position] = id;
    GlobalUnlock(table);
    return true;
}

WORD tableEntry(HWND hwnd, WORD number) {
    HGLOBAL table = HGLOBAL(word(hwnd, kTableWord));
    auto* ids = static_cast<WORD*>(GlobalLock(table));
    if (!ids)
        return 0;
    // The number counts from 1 and the table from 0. A number outside the table gives 0, which
    // chooseNetwork reads as no choice made.
    const WORD id = number >= 1 && number <= word(hwnd, kCapacityWord) ? ids[number - 1] : 0;
    GlobalUnlock(table);
    return id;
}

void startInfo(HWND hwnd) {
    // The agent's instances count from 0, so network 1 is asked for as instance 0. The number must
    // be at least 1 here, or the subtraction would wrap around.
    const uint32_t instance = uint32_t(word(hwnd, kNumberWord)) - 1;
    start(hwnd, kInfoReq, 1, &instance, false);
}

void chooseNetwork(HWND hwnd) {
    const WORD count = word(hwnd, kCountWord);
    HGLOBAL table = HGLOBAL(word(hwnd, kTableWord));
    // The table is locked only when a network was counted, so a count of 0 and a failed lock both
    // take the branch that ends the pass.
    auto* ids = count ? static_cast<WORD*>(GlobalLock(table)) : nullptr;
    if (!ids) {
        // No network to show: the pass ends here.
        setWord(hwnd, kIdleWord, 1);
        return;
    }
    WORD number = 1;
    if (const WORD id = word(hwnd, kNetIdWord)) {
        // Falls back to the last network when the remembered id is no longer in the table. The
        // loop replaces this number if it finds the id, for example the id at position 0 gives
        // number 1.
        number = count;
        for (WORD p = 0; p < count; ++p)
            if (ids[p] == id) {
                number = WORD(p + 1);
                break;
            }
    }
    if (number > count)
        number = 1;
    // The id is stored again because the fallback may have picked another network than the one
    // remembered.
    setWord(hwnd, kNetIdWord, ids[number - 1]);
    GlobalUnlock(table);
    setWord(hwnd, kNumberWord, number);
    setNumberItem(hwnd, kShown, number);
    setNumberItem(hwnd, kCount, count);
    EnableWindow(GetDlgItem(hwnd, kPrevious), number > 1);
    EnableWindow(GetDlgItem(hwnd, kNext), count > 1 && number < count);
    startInfo(hwnd);
}

void startSlotWalk(HWND hwnd) {
    // The walk starts at the management module's slot, so the rows of that slot come first and
    // those of higher slots follow.
    const uint32_t instance[2] = {word(hwnd, kSlotWord), 0};
    start(hwnd, kSlotsReq, 2, instance, true);
}

void startPortWalk(HWND hwnd) {
    const uint32_t instance[2] = {0, 0};
    start(hwnd, kPortsReq, 2, instance, true);
}

void startSlotRequest(HWND hwnd) {
    AgentAddress a{};
    TITLEGETADDRESS(GetDlgItem(hwnd, kBanner), &a);
    static const uint8_t zero[6] = {};
    if (std::memcmp(a.mac, zero, 6) == 0) {
        // No address of the module to ask its slot by: walk from slot 1,
        // as for a module whose board reads 0.
        setWord(hwnd, kSlotWord, 1);
        startSlotWalk(hwnd);
        return;
    }
    // Each address byte becomes one part of the instance, so an address starting with the bytes
    // 0x10 and 0x5A gives 16 and 90.
    uint32_t instance[6];
    for (int i = 0; i < 6; ++i)
        instance[i] = a.mac[i];
    start(hwnd, kSlotReq, 6, instance, false);
}

bool onPass(HWND hwnd, UINT msg, WPARAM attr, LPARAM lParam) {
    switch (msg) {
    case kClock:
        beginPass(hwnd);
        return true;
    case kNetsValue: {
        uint32_t arc = 0;
        // Only a component type ending in 3 is counted as a network. The row's id arrives as a
        // separate value, so it is held in kLastIdWord until the row is complete.
        if (attr == 1 && lParam && lastArc(lParam, &arc) && arc == 3)
            setWord(hwnd, kCountWord, WORD(word(hwnd, kCountWord) + 1));
        else if (attr == 2 && lParam)
            setWord(hwnd, kLastIdWord, WORD(devwin::NumberValue(lParam)));
        return true;
    }
    case kNetsComplete:
        // The counts differ exactly when the row just finished was a network. With two ids stored
        // and a third network counted, the id goes to position 2 and the stored count becomes 3,
        // which makes the two equal again.
        if (word(hwnd, kCountWord) != word(hwnd, kNumberWord)) {
            if (storeNetwork(hwnd, word(hwnd, kNumberWord), word(hwnd, kLastIdWord)))
                setWord(hwnd, kNumberWord, WORD(word(hwnd, kNumberWord) + 1));
            else
                setWord(hwnd, kCountWord, word(hwnd, kNumberWord)); // not counted: it has no place
        }
        if (word(hwnd, kWalkWord)) {
            setWord(hwnd, kWalkWord, 0);
            goOn(hwnd, kNetsReq);
        }
        return true;
    case kNetsEnd:
        setWord(hwnd, kWalkWord, 0);
        // A walk always finishes with an end message; only this code means that the rows ran out,
        // and any other is a failure.
        if (LONG(lParam) == POLLKIT_WALK_END) {
            // The word changes its meaning here from the number of stored ids to the number of the
            // network shown.
            setWord(hwnd, kNumberWord, 1);
            // Only the first network is offered.
            if (word(hwnd, kCountWord) > 1)
                setWord(hwnd, kCountWord, 1);
            chooseNetwork(hwnd);
        } else {
            failStep(hwnd);
        }
        return true;
    case kInfoValue: {
        if (attr == 3) {
            // Room for 20 characters and the terminator. A missing value leaves the text empty,
            // which clears a name shown earlier.
            char name[21] = "";
            if (lParam)
                devwin::CopyStringValue(lParam, name, sizeof name);
            SetDlgItemText(hwnd, kName, name);
        } else if (lParam && (attr == 4 || attr == 5)) {
            // The total is the sum of two counters: 12 station ports and 2 ring ports give 14.
            // Attributes 6 and 7 are added up the same way for the enabled ports.
            setWord(hwnd, kTotalWord, WORD(word(hwnd, kTotalWord) + devwin::NumberValue(lParam)));
        } else if (lParam && (attr == 6 || attr == 7)) {
            setWord(hwnd, kEnabledWord, WORD(word(hwnd, kEnabledWord) + devwin::NumberValue(lParam)));
        }
        return true;
    }
    case kInfoComplete:
        // The sums are shown only now because the two halves of each arrive as separate values.
        setNumberItem(hwnd, kTotalPorts, word(hwnd, kTotalWord));
        setNumberItem(hwnd, kPortsEnabled, word(hwnd, kEnabledWord));
        startSlotRequest(hwnd);
        return true;
    // These two requests are gets, not walks, so an end message can only mean failure and no end
    // code is checked.
    case kInfoEnd:
    case kSlotEnd:
        failStep(hwnd);
        return true;
    case kSlotValue: {
        if (attr != 8)
            return true;
        WORD slot = lParam ? WORD(devwin::NumberValue(lParam)) : 0;
        // A slot of 0 or a missing value becomes 1, so the walk has a slot to start from.
        setWord(hwnd, kSlotWord, slot ? slot : 1);
        startSlotWalk(hwnd);
        return true;
    }
    case kSlotsValue:
        if (attr == 9) {
            uint32_t arc = 0;
            // An empty type is no token ring board.
            setWord(hwnd, kTypeWord, lParam && lastArc(lParam, &arc) ? WORD(arc) : 0);
        } else if (attr == 10 && lParam) {
            setWord(hwnd, kLastIdWord, WORD(devwin::NumberValue(lParam)));
        }
        return true;
    case kSlotsComplete: {
        // The walk word is read before it is cleared, because the decision whether to go on falls
        // further down.
        bool goesOn = word(hwnd, kWalkWord) != 0;
        setWord(hwnd, kWalkWord, 0);
        // Several rows of one slot count once. If the module sits in slot 3 and the rows give slot
        // 3, slot 4 with type 50 and slot 5 with type 100, the count goes from 1 to 2 at slot 4
        // and the walk stops at slot 5.
        if (word(hwnd, kLastIdWord) != word(hwnd, kSlotWord)) {
            if (isTokenRingBoard(word(hwnd, kTypeWord)))
                setWord(hwnd, kBoardsWord, WORD(word(hwnd, kBoardsWord) + 1));
            else
                goesOn = false;
            setWord(hwnd, kSlotWord, word(hwnd, kLastIdWord));
        }
        if (goesOn) {
            goOn(hwnd, kSlotsReq);
        } else {
            // Stopping early sends no end message for the walk, so this branch has to do what
            // kSlotsEnd does when the rows run out.
            setNumberItem(hwnd, kBoards, word(hwnd, kBoardsWord));
            startPortWalk(hwnd);
        }
        return true;
    }
    case kSlotsEnd:
        setWord(hwnd, kWalkWord, 0);
        if (LONG(lParam) == POLLKIT_WALK_END) {
            setNumberItem(hwnd, kBoards, word(hwnd, kBoardsWord));
            startPortWalk(hwnd);
        } else {
            failStep(hwnd);
        }
        return true;
    case kPortsValue:
        if (attr == 13 && lParam) {
            const double v = devwin::CompositeValue(lParam);
            // Converting a value that is not finite to long is undefined in C++, so such a value
            // becomes code 0, which is not counted.
            const long code = std::isfinite(v) ? long(v) : 0;
            // Of the codes the state program can give, only 17 is in this list, so a port counts
            // as inserted when its admin state and its link state are both 2.
            if (code == 17 || code == 2 || code == 10 || code == 11)
                setWord(hwnd, kInsertedWord, WORD(word(hwnd, kInsertedWord) + 1));
        }
        return true;
    case kPortsComplete:
        if (word(hwnd, kWalkWord)) {
            setWord(hwnd, kWalkWord, 0);
            goOn(hwnd, kPortsReq);
        }
        return true;
    case kPortsEnd:
        setWord(hwnd, kWalkWord, 0);
        if (LONG(lParam) == POLLKIT_WALK_END) {
            setNumberItem(hwnd, kPortsInserted, word(hwnd, kInsertedWord));
            // The outage ends only when the whole chain has succeeded; an answer to an early step
            // does not reset it.
            OutageEnds(hwnd);
            setWord(hwnd, kIdleWord, 1);
        } else {
            failStep(hwnd);
        }
        return true;
    default:
        return false;
    }
}

void rename(HWND hwnd) {
    char name[21];
    const CommClass cls = classOf(hwnd);
    if (!ringwin::promptName(hwnd, kName, "NETNAME", "Network Name:", name) || !cls)
        return;
    ringwin::useRingCommunity(hwnd, cls);
    // The name is written where it is read: the network's number - 1.
    const uint32_t instance = uint32_t(word(hwnd, kNumberWord) ? word(hwnd, kNumberWord) : 1) - 1;
    SET(cls, hwnd, "tRingMgmtRingName", uint16_t(HANDYSTRLEN(name)), reinterpret_cast<uintptr_t>(name), 1,
        &instance, kSetDone, kSetFailed);
}

void step(HWND hwnd, int by) {
    const WORD count = word(hwnd, kCountWord);
    int number = int(word(hwnd, kNumberWord)) + by;
    // The upper limit is applied first so that the lower one has the last word: with a count of 0
    // the number becomes 0 and then 1.
    if (number > int(count))
        number = count;
    if (number < 1)
        number = 1;
    setWord(hwnd, kNumberWord, WORD(number));
    // beginPass resets the number, so the choice is handed over as an id, which chooseNetwork
    // looks up once the networks are counted again.
    setWord(hwnd, kNetIdWord, tableEntry(hwnd, WORD(number)));
    SendMessage(hwnd, kClock, 0, 0);
}

} // namespace

} // namespace loopmon

using namespace loopmon;

bool loopmon::RegisterDeviceInfoClass(HINSTANCE instance) {
    // The 32 extra bytes end right after the last word, which starts at offset 30. A new field
    // needs a larger size here.
    return RegisterLoopmonClass(instance, kDeviceInfoClass, 32, LOOPMON_DEVICEINFOWNDPROC);
}

extern "C" {

HWND LOOPMON_DEVICEINFOCREATE(HWND caller, WORD, int x, int y, const DWORD* agent, LPCSTR community) {
    HWND hwnd = CreateWindowFromLayout(OwnerOf(caller), Instance(), x, y, kLayout, kDeviceInfoClass);
    if (!hwnd)
        return FailByIds(caller, 0, false);
    // A window that cannot take the caller's device would poll with a
    // community QVALINK does not give it: it is refused with QVALINK's text.
    const uint16_t bound = BindReference(hwnd, caller);
    if (bound != 1)
        return FailByIds(caller, hwnd, false, bound, kCaption);
    HWND banner = CreateBanner(hwnd, kBanner, 5, 1, agent, community);
    if (!banner || !WIDGCREATEPOPBUTTON(Instance(), hwnd, "poptext", kRename, 211, 76, 9, 16))
        return FailByIds(caller, hwnd, false);
    // Both buttons stay off until chooseNetwork knows how many networks there are.
    EnableWindow(GetDlgItem(hwnd, kPrevious), FALSE);
    EnableWindow(GetDlgItem(hwnd, kNext), FALSE);
    CommClass cls = NewCommClassFor(banner, community);
    if (!cls)
        return FailByIds(caller, hwnd, true);
    // The class must be stored before the clock starts, because start reads it back from the
    // window.
    SetWindowLong(hwnd, kClassLong, LONG(cls));
    const uint32_t zero = 0;
    start(hwnd, kClockReq, 1, &zero, false);
    return hwnd;
}

LRESULT CALLBACK LOOPMON_DEVICEINFOWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        for (int at : {kNetIdWord, kWalkWord, kLastIdWord, kCapacityWord, kTableWord})
            setWord(hwnd, at, 0);
        // The window starts out idle; with 0 here beginPass would ignore the clock and no first
        // pass would ever run.
        setWord(hwnd, kIdleWord, 1);
        SetWindowLong(hwnd, kClassLong, 0);
        return 0;
    case WM_DESTROY:
        devwin::CloseClass(hwnd, kClassLong);
        // Window handles are reused by the system, so an entry left behind could silence the first
        // failure box of a later window.
        ForgetOutage(hwnd);
        QVLDELETEREFERENCE(hwnd);
        HANDYCLOSEHELP(hwnd, kHelpName);
        devwin::FreeRowBlock(hwnd, kTableWord);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam) {
            devwin::ShowChildren(hwnd, kBanner, kRename);
            devwin::ShowChildren(hwnd, 200, 216);
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_COMMAND:
        switch (wParam) {
        case kPrevious:
            step(hwnd, -1);
            break;
        case kNext:
            step(hwnd, 1);
            break;
        case kHelp:
            MessageBox(hwnd, "Network Information help is not avalible", kCaption, MB_OK);
            break;
        case kCancel:
            DestroyWindow(hwnd);
            break;
        case kRename:
            rename(hwnd);
            break;
        default:
            break;
        }
        return 0;
    // Nothing is redrawn here because each pass reads the name again and writes it to its field.
    case kSetDone:
        return 0;
    case kSetFailed:
        FAULTSHOWID(Instance(), kStrSetFailed, hwnd);
        return 0;
    default:
        if (onPass(hwnd, msg, wParam, lParam))
            return 0;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // extern "C"
