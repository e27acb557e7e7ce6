// The ORLN redundancy window (redundancy.h): one poll cycle a timer tick,
// made of four walks (the circuits, the selected circuit's polling
// addresses and members, and the network's boards), each walk's end a bit
// of window word 16; the next cycle starts only when every walk has ended.
#include "redundancy.h"

#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <knoblib.h>
#include <pollkit.h>
#include <qvalink.h>
#include <title.h>
#include <widglib.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "cells.h"
#include "orln.h"
#include "portchild.h"

namespace orln {

namespace {

// ---- Requests ------------------------------------------------------------------
enum : uint16_t {
    // These ids come back in wParam of kRdComplete and kRdEnd, where onComplete and onEnd choose
    // the next step of a walk by them.
    kReqDevice = 1, kReqNames = 2, kReqAddresses = 3, kReqPortCount = 4, kReqMembers = 5, kReqMember = 6,
    kReqPortType = 7, kReqBoardType = 8
};
enum : uint16_t {
    // kRdValue brings only the attribute id, not the request's, so an id must be unique across all
    // the requests and not just within its own.
    kAttrMax = 1, kAttrInterval = 2, kAttrTime = 3, kAttrBoardMap = 4, kAttrRetries = 6, kAttrName = 7,
    kAttrEnable = 8, kAttrAddress = 9, kAttrPortCount = 10, kAttrMemberCount = 11, kAttrMemberBoard = 12,
    kAttrMemberPort = 13, kAttrPortType = 14, kAttrPortStatus = 15, kAttrModuleType = 16
};

// One attribute: its object and how many arcs of the start's instance it
// takes (0: a scalar).
struct Attribute {
    uint16_t id;
    const char* object;
    uint16_t arcs;
};
struct Request {
    uint16_t id;
    const char* name;
    const Attribute* attributes;
    uint16_t count;
    uint32_t qualifier;  // 3: an instance ending in 0 reads the slot's first row
};

const Attribute kDeviceAttrs[] = {
    {kAttrMax, "rptrRedundMaxCrcts", 0}, {kAttrInterval, "rptrRedundPollInterval", 0}, {kAttrTime, "rptrRedundTestTOD", 0}};
// The enable attribute stands ahead of the name because showCircuitName reads the enabled byte
// that the enable value stores. Taken the other way round, a name would get the mark of the
// circuit before it.
const Attribute kNameAttrs[] = {
    {kAttrEnable, "rptrRedundCrctEnable", 1}, {kAttrRetries, "rptrRedundCrctRetrys", 1}, {kAttrName, "rptrRedundCrctName", 1}};
const Attribute kAddressAttrs[] = {{kAttrAddress, "rptrRedundAddrIPAddr", 2}};
const Attribute kPortCountAttrs[] = {{kAttrPortCount, "rptrPortGrpMgmtPortCount", 1}};
// The board map travels with the member count because the completion of this request starts both
// the board walk and the member walk, and each needs its value stored by then.
const Attribute kMembersAttrs[] = {{kAttrMemberCount, "rptrRedundCrctNumBPs", 1}, {kAttrBoardMap, "rptrMgmtBoardMap", 0}};
const Attribute kMemberAttrs[] = {{kAttrMemberBoard, "rptrRedundPortBoardNum", 2}, {kAttrMemberPort, "rptrRedundPortNum", 2}};
// The type stands ahead of the status: the status value triggers the drawing and combines itself
// with the type byte stored before it.
const Attribute kPortTypeAttrs[] = {{kAttrPortType, "rptrPortRedundType", 2}, {kAttrPortStatus, "rptrPortRedundStatus", 2}};
const Attribute kBoardTypeAttrs[] = {{kAttrModuleType, "chSlotModuleType", 2}};

// Takes the attribute count from the array itself, so a table above can grow without a second
// number to keep in step.
template <size_t N>
constexpr Request request(uint16_t id, const char* name, const Attribute (&a)[N], uint32_t qualifier = 0) {
    return Request{id, name, a, uint16_t(N), qualifier};
}
const Request kRequests[] = {
    request(kReqDevice, "OL_RDN_DEVREQS", kDeviceAttrs),
    request(kReqNames, "OL_RDN_NAMES", kNameAttrs),
    request(kReqAddresses, "OL_RDN_MACADDRS", kAddressAttrs),
    request(kReqPortCount, "ORLN_RDN_PORTREQS", kPortCountAttrs),
    request(kReqMembers, "OL_RDN_NUMBP", kMembersAttrs),
    request(kReqMember, "ORLN_RDN_BP", kMemberAttrs),
    request(kReqPortType, "OL_RDN_PTYPE", kPortTypeAttrs),
    request(kReqBoardType, "OL_RDN_BTYPE", kBoardTypeAttrs, 3),
};

// ---- What all the library's redundancy windows share ---------------------------
// The slot and port of the last click on a board control, for the port
// menu command that follows (cleared after it), and the caption of the
// window made last.
WORD gMenuSlot = 0, gMenuPort = 0;
char gCaption[40] = "";

constexpr const char kPromptCaption[] = "Redundancy";
// Stored in a window word at creation, from where onBoardMap hands it to PortChildPlace;
// neighbouring controls end up 29 apart.
constexpr int kSpacing = 30;

// ---- Small helpers -------------------------------------------------------------
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kRdLongCommClass)); }
WORD indexOf(HWND hwnd) { return GetWindowWord(hwnd, kRdWordCommunityIndex); }
BYTE byteOf(HWND hwnd, int at) { return HANDYGETWINDOWBYTE(hwnd, at); }
void setByte(HWND hwnd, int at, BYTE v) { HANDYSETWINDOWBYTE(hwnd, at, v); }
// Bits are only added here. startCycle sets the word back to 0, and WM_TIMER compares it with
// kCycleWalks to see whether the walks have ended.
void orCycle(HWND hwnd, WORD bits) { SetWindowWord(hwnd, kRdWordCycle, WORD(GetWindowWord(hwnd, kRdWordCycle) | bits)); }
WORD boardMapOf(HWND hwnd) { return GetWindowWord(hwnd, kRdWordBoardMap); }
HWND child(HWND hwnd, int id) { return GetDlgItem(hwnd, id); }

// The community of `index` for this window, "" when QVALINK has none.
void communityOf(HWND hwnd, WORD index, char* out) {
    out[0] = 0;
    if (QVLGETCMTYNAME(hwnd, index, out) != QVL_OK)
        out[0] = 0;
}

// The selected circuit: position in the circuit list + 1, 0 when none is
// selected.
BYTE selectedCircuit(HWND hwnd) {
    const LRESULT at = SendDlgItemMessage(hwnd, kRdCircuits, LB_GETCURSEL, 0, 0);
    // Position 254 gives 255, the highest number a byte holds. A position beyond that counts as no
    // selection, as does the negative answer of a list without one.
    return at < 0 || at > 254 ? 0 : BYTE(at + 1);
}

// Failures: the window's one reporter, once per outage for the replies.
void report(HWND hwnd, WORD id) { FAULTSHOWID(g_instance, id, hwnd); }

// The reception failures of one outage show one box; a cycle without a
// failure ends the outage. Kept by the library for each window (the
// window's extra bytes are all taken): bit 1 the box was shown, bit 2 the
// cycle running has failed.
std::map<HWND, BYTE> gOutages;
void receptionFailure(HWND hwnd) {
    // The first failure of a window creates its entry with 0. It becomes 2, then 3 once the box is
    // due; later failures find bit 1 set and return without a box.
    BYTE& state = gOutages[hwnd];
    state |= 2;
    if (state & 1)
        return;
    state |= 1;
    report(hwnd, kStrReceptionFailure);
}
// Run at the start of each timer cycle. After a failed cycle the state 3 becomes 1: the box stays
// suppressed, but the new cycle has not failed yet. If it then passes without a failure, the next
// call finds 1 and erases the entry, so a later failure shows a box again.
void newCycleForOutage(HWND hwnd) {
    auto it = gOutages.find(hwnd);
    if (it == gOutages.end())
        return;
    if (!(it->second & 2))
        gOutages.erase(it);
    else
        it->second = 1;
}

// ---- Requests ------------------------------------------------------------------
// The Part's one sequence: NEWREQUEST; a new request gets its attributes
// with the instance of this start and is started by name, one that existed
// takes the instance and is started without; then the request's own
// community. The class community is the request's community before the
// start (the network's, the device's for request 8).
void startRequest(HWND hwnd, uint16_t id, uint16_t count, const uint32_t* subids) {
    CommClass cls = classOf(hwnd);
    const Request* r = nullptr;
    for (const Request& q : kRequests)
        if (q.id == id)
            r = &q;
    // Without a communication class, or for an id not in the table, nothing is started.
    if (!cls || !r)
        return;
    char community[32];
    communityOf(hwnd, id == kReqBoardType ? kDeviceCommunity : indexOf(hwnd), community);
    SETCOMMUNITYNAME(cls, community);
    // Set by NEWREQUEST when this window's class already has the request, which is the usual case
    // from the second cycle on and within a walk.
    uint16_t existed = 0;
    if (!NEWREQUEST(cls, hwnd, id, &existed, r->name, 0, kRdComplete, kRdValue, 0, kRdEnd))
        return;
    if (!existed) {
        for (uint16_t a = 0; a < r->count; ++a) {
            const Attribute& at = r->attributes[a];
            // An attribute takes no more arcs than the start supplies. For kReqMembers, started
            // with one arc, the member count takes that arc, while the board map, a scalar, takes
            // 0 and gets a null instance.
            const uint16_t arcs = at.arcs < count ? at.arcs : count;
            ADDATTRIBUTE(cls, id, at.id, at.object, 0, 0, arcs, arcs ? subids : nullptr, r->qualifier);
        }
        STARTREQUEST(cls, id, r->name, 0);
    } else {
        // The attributes stay as they were added at the first start; only the instance moves on,
        // for example from circuit 1 to circuit 2 in the names walk.
        SETREQUESTINSTANCE(cls, id, count, subids, r->qualifier);
        STARTREQUEST(cls, id, nullptr, 0);
    }
    SETREQCOMMUNITYNAME(cls, id, community);
}
void start1(HWND hwnd, uint16_t id, uint32_t a) { startRequest(hwnd, id, 1, &a); }
void start2(HWND hwnd, uint16_t id, uint32_t a, uint32_t b) {
    const uint32_t at[2] = {a, b};
    startRequest(hwnd, id, 2, at);
}
void startBoardType(HWND hwnd, BYTE slot) { start2(hwnd, kReqBoardType, slot, 0); }

void startPortType(HWND hwnd, BYTE board, BYTE port) {
    // onValue stores 0 for a member outside the chassis, so such a member ends here without a
    // request. The member walk goes on, because onComplete asks for the next member by itself.
    if (board == 0 || port == 0) {
        HANDYTRACE("PortTypeRequestsInit Board | Port == 0", "ORLN redundancy");
        return;
    }
    start2(hwnd, kReqPortType, board, port);
}

// A set with the window's class in the network's community.
void set(HWND hwnd, const char* object, uint16_t length, uintptr_t value, uint16_t count, const uint32_t* subids) {
    CommClass cls = classOf(hwnd);
    if (!cls)
        return;
    char community[32];
    communityOf(hwnd, indexOf(hwnd), community);
    // The class is shared with the polling, and startRequest may have left the device's community
    // in it for a board type request, so the network's is put back before each set.
    SETCOMMUNITYNAME(cls, community);
    SET(cls, hwnd, object, length, value, count, subids, kRdSetDone, kRdSetFailed);
}
// A number goes with length 0 and the value itself in the pointer-sized argument, whereas setText
// passes the text's length and its address. The step through DWORD keeps a negative value from
// being sign-extended where pointers are wider than 32 bits.
void setNumber(HWND hwnd, const char* object, LONG value, uint16_t count = 0, const uint32_t* subids = nullptr) {
    set(hwnd, object, 0, uintptr_t(DWORD(value)), count, subids);
}
void setText(HWND hwnd, const char* object, const char* text, uint16_t count = 0, const uint32_t* subids = nullptr) {
    set(hwnd, object, uint16_t(std::strlen(text)), uintptr_t(text), count, subids);
}

// ---- The lists -----------------------------------------------------------------

void emptyAddresses(HWND hwnd) { SendDlgItemMessage(hwnd, kRdAddresses, LB_RESETCONTENT, 0, 0); }

// The circuit's name belongs at list position byte 23 - 1, with " ~" while
// the circuit is enabled; the item data keeps that mark's state, so that
// Rename starts from the name alone.
void showCircuitName(HWND hwnd, const char* name) {
    HWND list = child(hwnd, kRdCircuits);
    const BYTE k = byteOf(hwnd, kRdByteCircuitIndex);
    // Byte 23 counts from 1 and list positions from 0; a 0 in the byte would give position -1.
    if (list && k != 0)
        ShowCircuitName(list, k - 1, name, byteOf(hwnd, kRdByteEnabled) != 0);
}

// An address of the walk at list position word 20 - 1.
void showPollingAddress(HWND hwnd, const BYTE* octets) {
    HWND list = child(hwnd, kRdAddresses);
    if (!list)
        return;
    DWORD raw = 0;
    std::memcpy(&raw, octets, 4);
    char text[16];
    HANDYFORMATIPADDRESS(HANDYSWAPLONG(raw), text);
    const WORD k = GetWindowWord(hwnd, kRdWordAddressIndex);
    if (k == 0)
        return;
    const LRESULT at = k - 1;
    // A line that already shows this address is left untouched, which keeps the user's selection
    // for Delete and avoids a repaint in every cycle. A different line is deleted and the new text
    // inserted in its place.
    if (SendMessage(list, LB_GETCOUNT, 0, 0) > at) {
        if (RedundancyListText(list, at) == text)
            return;
        SendMessage(list, LB_DELETESTRING, WPARAM(at), 0);
    }
    // LB_INSERTSTRING puts the text at the given position without sorting, so list positions keep
    // following the walk's index.
    SendMessage(list, LB_INSERTSTRING, WPARAM(at), LPARAM(text));
}

// At the end of the address walk the lines from the walk's end on go: an
// address deleted on the device is no longer listed.
void endAddressWalk(HWND hwnd) {
    HWND list = child(hwnd, kRdAddresses);
    // The index is the one that got no answer. With three addresses on the device it is 4 here, so
    // the lines from position 3 on are removed; a list that still had five lines loses its last
    // two.
    const WORD k = GetWindowWord(hwnd, kRdWordAddressIndex);
    if (!list || k == 0)
        return;
    // The failure check ends the loop if a line cannot be deleted, since the count would then
    // never fall.
    while (SendMessage(list, LB_GETCOUNT, 0, 0) > LRESULT(k - 1))
        if (SendMessage(list, LB_DELETESTRING, WPARAM(k - 1), 0) < 0)
            break;
}

// ---- The retry block -----------------------------------------------------------
// One 32-bit retry count a circuit; sized by the maximum, and sized again
// when the maximum changes.
void sizeRetryBlock(HWND hwnd, BYTE circuits) {
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, kRdWordRetryBlock));
    // A maximum of 0 still gets room for one count, so the block is never allocated with no bytes.
    const DWORD bytes = DWORD(circuits ? circuits : 1) * 4;
    // A block of the right size is kept together with its counts. A new one starts at zero and is
    // filled again as the names walk brings each circuit's retries.
    if (block && GlobalSize(block) == bytes)
        return;
    if (block)
        GlobalFree(block);
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    // Stored even when the allocation failed: the word then holds 0 and not the handle of the
    // block just freed, and retryOf treats 0 as no block.
    SetWindowWord(hwnd, kRdWordRetryBlock, WORD(block));
    if (!block)
        report(hwnd, kStrOutOfMemory);
}

// Stores `*store` first and reads `*value` afterwards, either of which may be null. False means
// that nothing was read or written: there is no block, the number is 0 or past the block's end, or
// the lock failed.
bool retryOf(HWND hwnd, BYTE number, LONG* value, const LONG* store) {
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, kRdWordRetryBlock));
    if (!block || number == 0)
        return false;
    // The bound comes from the block itself, not from the maximum byte: circuit 3 needs 12 bytes.
    // The product is taken in 32 bits.
    if (DWORD(number) * 4 > GlobalSize(block))
        return false;
    auto* counts = static_cast<LONG*>(GlobalLock(block));
    if (!counts) {
        report(hwnd, kStrGlobalLock);
        return false;
    }
    if (store)
        counts[number - 1] = *store;
    if (value)
        *value = counts[number - 1];
    GlobalUnlock(block);
    return true;
}

// ---- The cycle -----------------------------------------------------------------
// The lowest slot of the board map above `after` (1 to 8), 9 when none.
BYTE nextSlot(WORD map, BYTE after) {
    // With map 0x29 (slots 1, 4 and 6), 0 gives 1, 1 gives 4, 4 gives 6 and 6 gives 9. Starting
    // from 9 the loop does not run and the answer is 9 again.
    for (BYTE s = BYTE(after + 1); s <= 8; ++s)
        if (map & (1u << (s - 1)))
            return s;
    return 9;
}

// Called by WM_TIMER once all the walks have set their bits. The indexes and the cycle word are
// set back before the requests go out, because the value handlers use these indexes to decide
// where an answer belongs.
void startCycle(HWND hwnd) {
    newCycleForOutage(hwnd);
    setByte(hwnd, kRdByteCircuitIndex, 1);
    SetWindowWord(hwnd, kRdWordCycle, 0);
    SetWindowWord(hwnd, kRdWordAddressIndex, 1);
    // Set by clearView after a reset. Clearing it here lets this cycle's member states be drawn
    // again.
    if (byteOf(hwnd, kRdByteCleared)) {
        emptyAddresses(hwnd);
        setByte(hwnd, kRdByteCleared, 0);
    }
    BYTE circuit = selectedCircuit(hwnd);
    // With no circuit selected the view follows circuit 1, although the menu commands still do
    // nothing without a selection.
    if (circuit == 0)
        circuit = 1;
    // Another circuit was selected since the last cycle. The addresses and roles on display belong
    // to the old one, and the member walk draws only the members it reads, so the old roles have
    // to be wiped here.
    if (circuit != byteOf(hwnd, kRdByteSelected)) {
        emptyAddresses(hwnd);
        setByte(hwnd, kRdByteSelected, circuit);
        ClearPortRoles(hwnd, boardMapOf(hwnd));
    }
    // These four run side by side. The device request stands alone, names and addresses step
    // through their own walks, and the members request opens the board and member walks when it
    // completes.
    startRequest(hwnd, kReqDevice, 0, nullptr);
    start1(hwnd, kReqMembers, circuit);
    start1(hwnd, kReqNames, 1);
    start2(hwnd, kReqAddresses, circuit, 1);
}

// Each completion moves its walk one step on. By then the step's values have been stored by
// onValue, so the handler can read them from the window bytes and start the next request, or set
// the walk's bit when nothing is left.
void onComplete(HWND hwnd, WORD id) {
    switch (id) {
    case kReqDevice:
        orCycle(hwnd, kCycleDevice);
        break;
    case kReqNames: {
        const BYTE k = byteOf(hwnd, kRdByteCircuitIndex);
        // Moved on before the next start, since the enable, retries and name values are placed by
        // this byte.
        setByte(hwnd, kRdByteCircuitIndex, BYTE(k + 1));
        // With a maximum of 4, the completions for 1, 2 and 3 each ask for the next circuit and
        // the fourth ends the walk. A maximum still at 0 ends it after circuit 1. The limit of 255
        // guards against the byte wrapping to 0.
        if (k < byteOf(hwnd, kRdByteMaxCircuits) && k < 255)
            start1(hwnd, kReqNames, k + 1u);
        else
            orCycle(hwnd, kCycleCircuits);
        break;
    }
    case kReqAddresses: {
        const WORD k = GetWindowWord(hwnd, kRdWordAddressIndex);
        // The number of addresses is not known beforehand: the walk keeps asking for the next
        // index until a request ends without an answer, and onEnd closes it.
        SetWindowWord(hwnd, kRdWordAddressIndex, WORD(k + 1));
        start2(hwnd, kReqAddresses, byteOf(hwnd, kRdByteSelected), k + 1u);
        break;
    }
    case kReqPortCount: {
        // The count of one board is done, so the walk goes to the next occupied slot; 9 means that
        // no slot is left.
        const BYTE next = nextSlot(boardMapOf(hwnd), byteOf(hwnd, kRdByteWalkSlot));
        setByte(hwnd, kRdByteWalkSlot, next);
        if (next > 8)
            orCycle(hwnd, kCycleBoards);
        else
            startBoardType(hwnd, next);
        break;
    }
    case kReqMembers: {
        // The board walk can start only now: onBoardMap has just handled the map of this request,
        // creating and removing controls to match. An empty map ends the walk at once.
        const BYTE first = nextSlot(boardMapOf(hwnd), 0);
        setByte(hwnd, kRdByteWalkSlot, first);
        if (first <= 8)
            startBoardType(hwnd, first);
        else
            orCycle(hwnd, kCycleBoards);
        // The member count decides only whether the walk starts. From there it runs until a member
        // request ends, so a count that is out of date does not cut it short.
        if (GetWindowWord(hwnd, kRdWordMemberCount)) {
            SetWindowWord(hwnd, kRdWordMemberIndex, 1);
            start2(hwnd, kReqMember, byteOf(hwnd, kRdByteSelected), 1);
        } else {
            orCycle(hwnd, kCycleMembers);
        }
        break;
    }
    case kReqMember: {
        // Goes out ahead of the next member's request, because the answer is drawn at the board
        // and port held in the two member bytes and the next member's values overwrite them.
        startPortType(hwnd, byteOf(hwnd, kRdByteMemberBoard), byteOf(hwnd, kRdByteMemberPort));
        const WORD k = GetWindowWord(hwnd, kRdWordMemberIndex);
        SetWindowWord(hwnd, kRdWordMemberIndex, WORD(k + 1));
        start2(hwnd, kReqMember, byteOf(hwnd, kRdByteSelected), k + 1u);
        break;
    }
    case kReqBoardType:
        // The port count is asked after the board type of the same slot, because SetPortChildCount
        // asks the control for its type to tell whether the board is dual-port.
        start1(hwnd, kReqPortCount, byteOf(hwnd, kRdByteWalkSlot));
        break;
    default:
        break;
    }
}

// The end of a request: the normal ends of the three walks; any other end
// is a reception failure, shown once an outage, and ends its walk so that
// the next tick tries again.
void onEnd(HWND hwnd, WORD id, LONG status) {
    switch (id) {
    case kReqAddresses:
        // Any end of an address request counts as the end of the list, whatever its status, so no
        // failure box is shown for it.
        endAddressWalk(hwnd);
        orCycle(hwnd, kCycleAddresses);
        return;
    case kReqPortCount:
        orCycle(hwnd, kCycleBoards);
        return;
    case kReqMember:
        orCycle(hwnd, kCycleMembers);
        // Status 2 is the ordinary end, reached by asking one member past the last. Any other
        // status also closes the walk but falls through to the failure box.
        if (status == 2)
            return;
        break;
    case kReqNames:
        orCycle(hwnd, kCycleCircuits);
        break;
    case kReqMembers:
        // Both walks start from the completion of this request, so when it fails neither would
        // ever set its own bit and the timer would start no further cycle.
        orCycle(hwnd, kCycleBoards | kCycleMembers);
        break;
    case kReqBoardType:
        orCycle(hwnd, kCycleBoards);
        break;
    default:
        // The device and port type requests are no step that a walk waits for, so their failure is
        // only reported.
        break;
    }
    receptionFailure(hwnd);
}

void showIfDiffers(HWND hwnd, int id, const char* text) {
    HWND field = child(hwnd, id);
    if (!field)
        return;
    char shown[64] = {};
    GetWindowText(field, shown, sizeof shown);
    // Writing only a changed text spares the field a repaint in every poll cycle.
    if (std::strcmp(shown, text) != 0)
        SetWindowText(field, text);
}

// Compares the new map with the stored one and touches only the slots that differ. From 0x05 to
// 0x06, slot 1 loses its control, slot 2 gets one and slot 3 keeps its control with everything
// drawn on it.
void onBoardMap(HWND hwnd, DWORD map) {
    const WORD old = boardMapOf(hwnd);
    const WORD now = WORD(map & 0xFF);
    if (map & ~DWORD(0xFF))
        HANDYTRACE("board map beyond slot 8", "ORLN redundancy");
    for (WORD slot = 1; slot <= 8; ++slot) {
        const WORD bit = WORD(1u << (slot - 1));
        if ((now & bit) && !(old & bit)) {
            const POINT at = PortChildPlace(slot, GetWindowWord(hwnd, kRdWordSpacing));
            CreatePortChild(hwnd, slot, at.x, at.y, kPortChildStyle, g_instance);
        } else if (!(now & bit) && (old & bit)) {
            DestroyPortChild(hwnd, slot);
        }
    }
    // Stored last, as the loop needs the old map to tell new boards from known ones.
    SetWindowWord(hwnd, kRdWordBoardMap, now);
}

void onValue(HWND hwnd, WORD attribute, LPARAM value) {
    if (!value)
        return;
    const auto* string = reinterpret_cast<const AttributeValueString*>(value);
    // Taken for every attribute before its kind is known; the text, time, address and object id
    // cases ignore it and read the value in their own form.
    const DWORD number = devwin::NumberValue(value);
    char text[64];
    switch (attribute) {
    case kAttrMax: {
        // The maximum lives in one window byte, so 300 is kept as 255 rather than cut to 44. It
        // limits the names walk and sizes the retry block.
        BYTE circuits = BYTE(number > 255 ? 255 : number);
        if (number > 255)
            HANDYTRACE("more than 255 circuits: 255 kept", "ORLN redundancy");
        setByte(hwnd, kRdByteMaxCircuits, circuits);
        sizeRetryBlock(hwnd, circuits);
        break;
    }
    case kAttrInterval:
        HANDYVALUETOTEXT(2, reinterpret_cast<const void*>(value), text, sizeof text);
        showIfDiffers(hwnd, kRdInterval, text);
        break;
    case kAttrTime:
        FormatTestTime(string->bytes, string->count, text, sizeof text);
        showIfDiffers(hwnd, kRdTime, text);
        break;
    case kAttrBoardMap:
        onBoardMap(hwnd, number);
        break;
    case kAttrRetries: {
        const LONG retries = LONG(number);
        // The retries belong to the circuit the names walk is at. Until a block large enough
        // exists, retryOf drops the value, and the next cycle brings it again.
        retryOf(hwnd, byteOf(hwnd, kRdByteCircuitIndex), nullptr, &retries);
        break;
    }
    case kAttrName: {
        // Twenty characters and the terminator, the same limit as the Rename prompt.
        char name[21];
        HANDYVALUETOTEXT(1, reinterpret_cast<const void*>(value), name, sizeof name);
        showCircuitName(hwnd, name);
        break;
    }
    case kAttrEnable:
        // 2 means enabled, the value that the Enable command writes; anything else shows the
        // circuit without its mark.
        setByte(hwnd, kRdByteEnabled, number == 2 ? 1 : 0);
        break;
    case kAttrAddress:
        if (string->count == 4)
            showPollingAddress(hwnd, string->bytes);
        else
            HANDYTRACE("a polling address not of four octets", "ORLN redundancy");
        break;
    case kAttrPortCount:
        SetPortChildCount(hwnd, byteOf(hwnd, kRdByteWalkSlot), number);
        break;
    case kAttrMemberCount:
        // Capped so that a large count cannot be cut to 0: 0x10000 would become 0 in a word and
        // read as a circuit without members.
        SetWindowWord(hwnd, kRdWordMemberCount, WORD(number > 0xFFFF ? 0xFFFF : number));
        break;
    case kAttrMemberBoard:
    case kAttrMemberPort:
        // A member on a slot beyond the chassis or a port beyond 255 is
        // read as no member (0), which draws nothing.
        if ((attribute == kAttrMemberBoard && number > 8) || number > 255) {
            HANDYTRACE("a member outside the chassis", "ORLN redundancy");
            setByte(hwnd, attribute == kAttrMemberBoard ? kRdByteMemberBoard : kRdByteMemberPort, 0);
        } else {
            setByte(hwnd, attribute == kAttrMemberBoard ? kRdByteMemberBoard : kRdByteMemberPort, BYTE(number));
        }
        break;
    case kAttrPortType:
        setByte(hwnd, kRdByteMemberType, BYTE(number));
        break;
    case kAttrPortStatus:
        // After a reset the roles were just wiped, and answers still on their way would draw the
        // old ones again, so they are dropped until startCycle clears the byte. For a member
        // without a board, PortChild gives 0 and nothing is drawn.
        if (!byteOf(hwnd, kRdByteCleared))
            if (HWND control = PortChild(hwnd, byteOf(hwnd, kRdByteMemberBoard)))
                SendMessage(control, WM_COMMAND, KNOBSETPORTSTATE,
                            MAKELPARAM(byteOf(hwnd, kRdByteMemberPort),
                                       RedundancyRoleCode(byteOf(hwnd, kRdByteMemberType), LONG(number))));
        break;
    case kAttrModuleType: {
        const auto* oid = reinterpret_cast<const AttributeValueOid*>(value);
        // An empty object id has no last arc to read.
        if (oid->count == 0)
            break;
        // The board type is the last arc of the object id: one ending in .7.42 gives 42.
        const DWORD type = oid->subids[oid->count - 1];
        if (HWND control = PortChild(hwnd, byteOf(hwnd, kRdByteWalkSlot)))
            if (DWORD(LONG(SendMessage(control, WM_COMMAND, KNOBGETBOARDTYPE, 0))) != type)
                SendMessage(control, WM_COMMAND, KNOBSETBOARDTYPE, LPARAM(LONG(type)));
        SetWindowWord(hwnd, kRdWordBoardType, WORD(type));
        break;
    }
    default:
        break;
    }
}

// ---- Commands ------------------------------------------------------------------
void beep() { MessageBeep(0); }

// Every port of every board back to no role, after a reset; the next
// member values are not drawn until the next cycle.
void clearView(HWND hwnd) {
    ClearPortRoles(hwnd, boardMapOf(hwnd));
    setByte(hwnd, kRdByteCleared, 1);
}


void askInterval(HWND hwnd) {
    char text[21] = {};
    // The prompt starts from the interval on display. The field itself is not changed after the
    // set; the device request of a later cycle shows what the device then reports.
    GetWindowText(child(hwnd, kRdInterval), text, sizeof text);
    LONG value = 0;
    if (PromptSmallNumber(hwnd, kPromptCaption, "Polling Interval:", text, sizeof text, &value))
        setNumber(hwnd, "rptrRedundPollInterval", value);
}

void askTestTime(HWND hwnd) {
    // `digits` holds six characters and the terminator. The next line reads at most eight
    // characters of the field.
    char shown[16] = {}, digits[7];
    GetWindowText(child(hwnd, kRdTime), shown, 9);
    if (PromptTestTime(hwnd, kPromptCaption, shown, digits))
        setText(hwnd, "rptrRedundTestTOD", digits);
}

void addAddress(HWND hwnd, BYTE circuit) {
    char text[18] = {};
    // The limit leaves room for the terminator in the 18-byte buffer.
    WIDGSETPROMPTLIMIT(hwnd, 17);
    if (WIDGPROMPTTEXT(hwnd, kPromptCaption, "Polling IP Address to add:", text, sizeof text) <= 0)
        return;
    DWORD address = 0;
    if (!HANDYPARSEIPADDRESS(text, &address)) {
        FAULTSHOWTEXT("Invalid IP address", gCaption);
        return;
    }
    // The circuit number is the instance of the set. The list is left alone here; the address
    // appears when a later address walk reads it from the device.
    const uint32_t at = circuit;
    set(hwnd, "rptrRedundCrctAddAddr", 4, uintptr_t(HANDYSWAPLONG(address)), 1, &at);
}

void deleteAddress(HWND hwnd, BYTE circuit) {
    HWND list = child(hwnd, kRdAddresses);
    const LRESULT selected = SendMessage(list, LB_GETCURSEL, 0, 0);
    DWORD address = 0;
    // The test for a missing selection comes first, so a negative position never reaches
    // RedundancyListText.
    if (selected < 0 || !HANDYPARSEIPADDRESS(RedundancyListText(list, selected).c_str(), &address)) {
        beep();
        return;
    }
    const uint32_t at = circuit;
    set(hwnd, "rptrRedundCrctDelAddr", 4, uintptr_t(HANDYSWAPLONG(address)), 1, &at);
    // Removed at once without waiting for the set's result. If the device keeps the address, the
    // next address walk puts it back in its place.
    SendMessage(list, LB_DELETESTRING, WPARAM(selected), 0);
}

void onCircuitCommand(HWND hwnd, WORD command) {
    // Taken once at the start, so the circuit stays the same even if the selection changes while a
    // prompt is open. Without a selection the command is ignored.
    const BYTE circuit = selectedCircuit(hwnd);
    if (circuit == 0)
        return;
    const uint32_t at = circuit;
    switch (command) {
    case kRdAdd:
        addAddress(hwnd, circuit);
        break;
    case kRdDelete:
        deleteAddress(hwnd, circuit);
        break;
    case kRdRename: {
        char name[21] = {};
        std::snprintf(name, sizeof name, "%s", RedundancyCircuitName(child(hwnd, kRdCircuits), circuit).c_str());
        WIDGSETPROMPTLIMIT(hwnd, 20);
        if (WIDGPROMPTTEXT(hwnd, kPromptCaption, "Circuit Name:", name, sizeof name) > 0)
            setText(hwnd, "rptrRedundCrctName", name, 1, &at);
        break;
    }
    case kRdRetry: {
        // Stays 0 when no count is stored for the circuit, and the prompt then starts with 0.
        LONG stored = 0;
        retryOf(hwnd, circuit, &stored, nullptr);
        char text[21] = {};
        std::snprintf(text, sizeof text, "%ld", long(stored));
        LONG value = 0;
        if (PromptSmallNumber(hwnd, kPromptCaption, "Circuit Retry:", text, sizeof text, &value)) {
            // Kept locally right away so that a prompt opened again before the next names walk
            // starts from the new number. The retries value of that walk then replaces it with the
            // device's.
            retryOf(hwnd, circuit, nullptr, &value);
            setNumber(hwnd, "rptrRedundCrctRetrys", value, 1, &at);
        }
        break;
    }
    case kRdCircuitReset:
        setNumber(hwnd, "rptrRedundCrctReset", 2, 1, &at);
        clearView(hwnd);
        break;
    case kRdEnable:
    case kRdDisable:
        // The list's mark does not change here; it follows when the names walk reads the enable
        // value again.
        setNumber(hwnd, "rptrRedundCrctEnable", command == kRdEnable ? 2 : 1, 1, &at);
        break;
    default:
        break;
    }
}

// The port menu's commands, on the slot and port of the last click.
void onPortCommand(HWND hwnd, WORD command) {
    // Copied and cleared first, so one click serves one command. A command without a new click
    // finds slot and port 0 and is refused or ignored.
    const WORD slot = gMenuSlot, port = gMenuPort;
    gMenuSlot = gMenuPort = 0;
    const uint32_t at[2] = {slot, port};
    // Usable means that the control shows the port with some state other than "no role".
    const bool usable = slot && port && IsPortChildUsable(hwnd, slot, port);
    switch (command) {
    case kRdPrimary:
    case kRdBackup: {
        const BYTE circuit = selectedCircuit(hwnd);
        if (!slot || !port || !PortChild(hwnd, slot) || !circuit) {
            beep();
            return;
        }
        // A port without a role is first put into the selected circuit and then given its role.
        // Backup on slot 3, port 2 with circuit 4 selected sets the circuit number at instance 3.2
        // to 4, then the type there to 3. A port that already has a role keeps its circuit.
        if (!usable)
            setNumber(hwnd, "rptrPortRedundCrctNum", circuit, 2, at);
        setNumber(hwnd, "rptrPortRedundType", command == kRdPrimary ? 2 : 3, 2, at);
        return;
    }
    case kRdNotUsed:
        if (!usable) {
            beep();
            return;
        }
        setNumber(hwnd, "rptrPortRedundType", 1, 2, at);
        // Drawn at once, because the member walk visits only the circuit's members and would leave
        // the old role standing on a port that is no longer one.
        SendMessage(PortChild(hwnd, slot), WM_COMMAND, KNOBSETPORTSTATE, MAKELPARAM(port, KNOBSTATE_NONE));
        return;
    case kRdActivate:
    case kRdDeactivate:
        if (!usable) {
            beep();
            return;
        }
        // 2 is the status that RedundancyRoleCode draws as active.
        setNumber(hwnd, "rptrPortRedundStatus", command == kRdActivate ? 2 : 3, 2, at);
        return;
    default:
        return;
    }
}

// A click on a port of a board control: the port menu at the port.
void onPortClick(HWND hwnd, WORD slot, WORD port) {
    HWND control = PortChild(hwnd, slot);
    if (!control)
        return;
    // Stored before the menu opens, since the menu's command carries neither slot nor port and
    // onPortCommand reads both from here.
    gMenuSlot = slot;
    gMenuPort = port;
    TrackRedundancyPortMenu(g_instance, hwnd, control, port);
}

void onCommand(HWND hwnd, WORD id, LPARAM lParam) {
    // A board control's child id is its slot, so the ids 1 to 8 are port clicks with the port in
    // the low word of lParam. No other control or menu item of this window may use these ids.
    if (id >= 1 && id <= 8) {
        onPortClick(hwnd, id, LOWORD(lParam));
        return;
    }
    switch (id) {
    case kRdCancel:
        DestroyWindow(hwnd);
        return;
    case kRdHelp:
        HANDYSHOWHELP(hwnd, 5260, kHelpFile);
        return;
    case kRdReset:
        setNumber(hwnd, "rptrRedundReset", 2);
        clearView(hwnd);
        return;
    case kRdIntervalPop:
        askInterval(hwnd);
        return;
    case kRdTimePop:
        askTestTime(hwnd);
        return;
    case kRdTest:
        setNumber(hwnd, "rptrRedundPerformTest", 2);
        return;
    case kRdCircuit:
        HANDYTRACKMENU(g_instance, child(hwnd, kRdCircuit), hwnd, "RedundancyCircuitMenu");
        return;
    case kRdAdd:
    case kRdDelete:
    case kRdRename:
    case kRdRetry:
    case kRdCircuitReset:
    case kRdEnable:
    case kRdDisable:
        // A menu command has lParam 0, while a control's notification carries its window handle
        // there. Add and Delete are accepted from both; the rest of this group only from the menu.
        if (lParam == 0 || id == kRdAdd || id == kRdDelete)
            onCircuitCommand(hwnd, id);
        return;
    case kRdPrimary:
    case kRdBackup:
    case kRdNotUsed:
    case kRdActivate:
    case kRdDeactivate:
        if (lParam == 0)
            onPortCommand(hwnd, id);
        return;
    default:
        return;
    }
}

// ---- Life ------------------------------------------------------------------------
bool onCreate(HWND hwnd) {
    setByte(hwnd, kRdByteMaxCircuits, 0);
    // Matches the create function, whose first address and member requests are for circuit 1;
    // otherwise the first timer cycle would see a change of selection and wipe the view.
    setByte(hwnd, kRdByteSelected, 1);
    setByte(hwnd, kRdByteCircuitIndex, 1);
    SetWindowWord(hwnd, kRdWordRetryBlock, 0);
    SetWindowWord(hwnd, kRdWordHaveClass, 0);
    SetWindowLong(hwnd, kRdLongCommClass, 0);
    // CreatePortChild finds its table through this word, so it must be in place before the first
    // board map arrives.
    SetWindowWord(hwnd, kRdWordControlTable, WORD(LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, kPortChildTableBytes)));
    SetWindowWord(hwnd, kRdWordBoardMap, 0);
    SetWindowWord(hwnd, kRdWordSpacing, kSpacing);
    SetWindowWord(hwnd, kRdWordKnoblib, WORD(LoadBoardPortLibrary(hwnd, kRedundancyCreateName)));
    // A nonzero answer is a failure. The false returned here becomes -1 from WM_CREATE, which
    // makes CreateWindow give 0.
    if (HANDYSTARTPOLLTIMER(hwnd)) {
        report(hwnd, kStrCantCreateTimer);
        return false;
    }
    return true;
}

// What the window holds goes once (WM_QUERYENDSESSION, then WM_DESTROY).
void release(HWND hwnd) {
    // A failure is only traced, since the window is going anyway and the rest still has to be
    // released.
    const uint16_t result = QVLDELETEREFERENCE(hwnd);
    if (result != QVL_OK) {
        char text[255] = {};
        QVLTRANSLATEERROR(result, text, sizeof text);
        HANDYTRACE(text, "WM_DESTROY");
    }
    HANDYSTOPTIMER(hwnd);
    if (HLOCAL table = static_cast<HLOCAL>(GetWindowWord(hwnd, kRdWordControlTable))) {
        // The controls go while both their table and KNOBLIB are still there: DestroyPortChild
        // needs the table, and the controls' window procedure is in the library freed below.
        DestroyPortChildren(hwnd, 0xFF);
        LocalFree(table);
        // Handles are set to 0 after they are freed, so the call from WM_DESTROY that follows one
        // from WM_QUERYENDSESSION does not free them twice.
        SetWindowWord(hwnd, kRdWordControlTable, 0);
    }
    SetWindowWord(hwnd, kRdWordBoardMap, 0);
    if (HINSTANCE knoblib = static_cast<HINSTANCE>(GetWindowWord(hwnd, kRdWordKnoblib))) {
        FreeLibrary(knoblib);
        SetWindowWord(hwnd, kRdWordKnoblib, 0);
    }
    devwin::CloseClass(hwnd, kRdLongCommClass);
    SetWindowWord(hwnd, kRdWordHaveClass, 0);
    if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, kRdWordRetryBlock))) {
        GlobalFree(block);
        SetWindowWord(hwnd, kRdWordRetryBlock, 0);
    }
    HANDYCLOSEHELP(hwnd, kHelpFile);
    // Windows may give the same handle to a later window, which would otherwise inherit this one's
    // outage and not show its first failure.
    gOutages.erase(hwnd);
}

// Destroying the window sends WM_DESTROY, and release then frees whatever had been acquired up to
// the failure. The create function therefore needs no cleanup of its own on its failure paths.
HWND failCreate(HWND hwnd, const char* caption) {
    FAULTSHOWTEXT("Can't Create ORLN Redundancy Window", caption);
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    return 0;
}

} // namespace

HWND OlRedundancyCreate(HINSTANCE instance, HWND opener, int x, int y, WORD communityIndex, const DWORD FAR* ip) {
    const char letter = communityIndex == kNetACommunity   ? 'A'
                        : communityIndex == kNetBCommunity ? 'B'
                        : communityIndex == kNetCCommunity ? 'C'
                                                           : '?';
    char network[8];
    std::snprintf(network, sizeof network, "Net %c", letter);
    std::snprintf(gCaption, sizeof gCaption, "ORLN %s Redundancy", network);
    // WM_CREATE runs inside this call, so the tables, the timer and KNOBLIB are set up by onCreate
    // before it returns.
    HWND hwnd = CreateWindow(kRedundancyClass, gCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, kRedundancyWidth,
                             kRedundancyHeight, GetParent(opener), 0, instance, nullptr);
    if (!hwnd)
        return failCreate(0, gCaption);
    // Must be stored before the first request, since startRequest and the sets look up the
    // network's community through this word.
    SetWindowWord(hwnd, kRdWordCommunityIndex, communityIndex);
    char networkCommunity[32] = {}, deviceCommunity[32] = {};
    if (QVLNEWWNDREFERENCE(hwnd, opener) != QVL_OK || QVLGETCMTYNAME(hwnd, communityIndex, networkCommunity) != QVL_OK ||
        QVLGETCMTYNAME(hwnd, kDeviceCommunity, deviceCommunity) != QVL_OK)
        return failCreate(hwnd, gCaption);
    HWND banner = TITLECREATEDEVICE(instance, hwnd, 0, 5, 2, kRdBanner, ip, 0, deviceCommunity, "sysName");
    if (!banner)
        return failCreate(hwnd, gCaption);
    // The banner is made first because the agent's address for the communication class is read
    // from it.
    AgentAddress agent = {};
    TITLEGETADDRESS(banner, &agent);
    CommClass cls = NEWCOMMCLSSTRUCT(instance, networkCommunity, &agent);
    if (!cls)
        return failCreate(hwnd, gCaption);
    SetWindowWord(hwnd, kRdWordHaveClass, 1);
    // From here on classOf answers nonzero and requests can start; a timer tick that came earlier
    // found no class and did nothing.
    SetWindowLong(hwnd, kRdLongCommClass, LONG(cls));
    // With no walk's bit set, the timer leaves the first cycle below alone until its walks have
    // ended.
    SetWindowWord(hwnd, kRdWordCycle, 0);
    if (!CreateRedundancyControls(hwnd, g_instance, true))
        return failCreate(hwnd, gCaption);
    // The first cycle (the next ones come with the timer).
    startRequest(hwnd, kReqDevice, 0, nullptr);
    start1(hwnd, kReqNames, 1);
    // Set before the request, as showPollingAddress places the first address by it and ignores an
    // index of 0.
    SetWindowWord(hwnd, kRdWordAddressIndex, 1);
    start2(hwnd, kReqAddresses, byteOf(hwnd, kRdByteSelected), 1);
    start1(hwnd, kReqMembers, 1);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    devwin::ShowChildren(hwnd, kRdBanner, kRdCircuits);
    return hwnd;
}

bool RegisterRedundancyClass(HINSTANCE i) {
    return RegisterLibraryClass(i, kRedundancyClass, OLREDUNDANCYPROC, kRedundancyExtraBytes);
}

} // namespace orln

using namespace orln;

LRESULT FAR PASCAL OLREDUNDANCYPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // -1 makes Windows destroy the window and CreateWindow return 0, which the create function
        // reports.
        return onCreate(hwnd) ? 0 : -1;
    case WM_PAINT:
        PaintRedundancyPanel(hwnd);
        return 0;
    case WM_TIMER:
        // A tick that finds a walk still running is dropped, not queued: two cycles at once would
        // share the same index bytes and place answers wrongly.
        if ((GetWindowWord(hwnd, kRdWordCycle) & kCycleWalks) == kCycleWalks && classOf(hwnd))
            startCycle(hwnd);
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, WORD(wParam), lParam);
        return 0;
    case kRdComplete:
        onComplete(hwnd, WORD(wParam));
        return 0;
    case kRdValue:
        onValue(hwnd, WORD(wParam), lParam);
        return 0;
    case kRdEnd:
        onEnd(hwnd, WORD(wParam), LONG(lParam));
        return 0;
    case kRdSetFailed:
        report(hwnd, kStrSetFailed);
        return 0;
    case kRdSetDone:
        return 0;
    case WM_QUERYENDSESSION:
        release(hwnd);
        return TRUE;
    case WM_DESTROY:
        // Child windows still exist when their parent gets WM_DESTROY, so release can destroy the
        // board controls itself before KNOBLIB is freed.
        release(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
