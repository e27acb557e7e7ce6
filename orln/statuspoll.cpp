// What the ORLN status window asks the agent and what it does with the
// answers: the start on QVALINK's message 1624, the power supply lamps,
// the port locks, the board maps and the reload cycle, the walk of the
// chassis slot table that sets up the board controls, the per-port
// requests that colour and label the ports, the bridge board, the source
// address search, and the name, type, enable and lock sets.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>
#include <torv.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "cells.h"
#include "orln.h"
#include "status.h"

namespace orln {

namespace {

using devwin::PollAttribute;
using devwin::PollRequestDef;

// ---- Messages ----------------------------------------------------------------
enum : UINT {
    // StatusReply takes messages from kPortTypeDone to kBusRowDone and drops the rest, so a new
    // message must have a number between these two. Some numbers serve several requests: kValue
    // and kChassisValue are sorted out by attribute id, the shared done and end messages by
    // request id.
    kPortTypeDone = 3394,
    kOther = 3395,
    kEnd = 3396,
    kValue = 3397,
    kSlotRow = 3400,
    kSetDone = 3404,
    kSetFailed = 3405,
    kBusSetDone = 3406,  // the bus connection set's own (busconnect.cpp)
    kLocked = 3410,
    kUnlocked = 3411,
    kNameDone = 3412,
    kMapValue = 3413,
    kMapDone = 3414,
    kMapEnd = 3416,
    kBridgeDone = 3417,
    kBridgeValue = 3418,
    kBridgeOther = 3419,
    kBridgeEnd = 3420,
    kPortValue = 3422,
    kPortOther = 3423,
    kPortEnd = 3424,
    kRicDone = 3425,
    kRicValue = 3426,
    kRicEnd = 3428,
    kCountValue = 3430,
    kCountEnd = 3432,
    kSrcDone = 3451,
    kSrcValue = 3452,
    kSrcOther = 3453,
    kSrcEnd = 3454,
    kOnceEnd = 3456,
    kPowerValue = 3457,
    kChassisValue = 3460,
    kBusRowDone = 3461,
};

// ---- Request ids -------------------------------------------------------------
enum : uint16_t {
    // Per-port requests take their ids from PortBase, slot x 2000 + port x 60, so they lie above
    // 2000 and the ids here must stay below. STOPREQUEST and the end messages name a request by
    // its id alone. The two port count definitions share one id, and rec.reloadRow tells which of
    // them is answering.
    kReqPortCount = 2,
    kReqSlotAfterReload = 6,
    kReqBridgePorts = 9,
    kReqBoardWalk = 10,
    kReqSource = 12,
    kReqLockA = 21,
    kReqRicBase = 120,
    kReqBridgeStateBase = 200,
    kReqPowerBase = 400,
    kReqMapA = 1000,
    kReqChassisMap = 1003,
    kReqChassis = 1004,
    kReqPortType = 1005,
    kReqBusWalk = 1006,
    kReqBoardName = 1007,
    kReqPortName = 1008,
};

constexpr int16_t kOnce = 0, kContinuous = -1;

// ---- The request table ---------------------------------------------------------
#define ATTR(id, name, a, d) {id, name, nullptr, a, d}
const PollAttribute kChassisAttrs[] = {ATTR(83, "chType", 0, 0)};
const PollAttribute kLockAttrs[3][1] = {{ATTR(65, "rptrSrcAddrMgmtPortLock", 0, 0)},
                                        {ATTR(66, "rptrSrcAddrMgmtPortLock", 0, 0)},
                                        {ATTR(67, "rptrSrcAddrMgmtPortLock", 0, 0)}};
const PollAttribute kChassisMapAttrs[] = {ATTR(300, "oRLNBoardMap", 0, 0)};
// StatusReply subtracts 301 to pick mapA, mapB or mapC, so these ids must stay consecutive and in
// network order.
const PollAttribute kNetMapAttrs[3][1] = {{ATTR(301, "rptrMgmtBoardMap", 0, 0)},
                                          {ATTR(302, "rptrMgmtBoardMap", 0, 0)},
                                          {ATTR(303, "rptrMgmtBoardMap", 0, 0)}};
const PollAttribute kBusAttrs[] = {ATTR(69, "hlmConnect", 0, 0), ATTR(70, "hlmCSMACDIndex", 0, 0)};
const PollAttribute kSlotAttrs[] = {ATTR(80, "chSlotID", 0, 0), ATTR(81, "chSlotCompID", 0, 0),
                                    ATTR(82, "chSlotModuleType", 0, 0)};
const PollAttribute kCountFromWalk[] = {ATTR(56, "rptrPortGrpMgmtPortCount", 0, 0)};
const PollAttribute kCountFromRead[] = {ATTR(57, "rptrPortGrpMgmtPortCount", 0, 0)};
const PollAttribute kBridgeCountAttrs[] = {ATTR(73, "dot1dBaseNumPorts", 0, 0)};
const PollAttribute kBridgeStateAttrs[4][1] = {{ATTR(77, "dot1dStpPortState", 1, 0)},
                                               {ATTR(78, "dot1dStpPortState", 1, 0)},
                                               {ATTR(79, "dot1dStpPortState", 1, 0)},
                                               {ATTR(80, "dot1dStpPortState", 1, 0)}};
const PollAttribute kBoardNameAttrs[] = {ATTR(52, "rptrPortGrpMgmtName", 0, 0)};
const PollAttribute kPortNameAttrs[] = {ATTR(53, "rptrPortMgmtName", 0, 0)};
const PollAttribute kPortTypeAttrs[] = {ATTR(54, "rptrPortMgmtPortType", 0, 0)};
#undef ATTR

const PollRequestDef kChassisReq = {kReqChassis, "CHASSIS", kOnce, 0, kChassisValue, 0, kOnceEnd, kChassisAttrs, 1};
const PollRequestDef kLockReq[3] = {
    {kReqLockA, "LOCKA", kContinuous, 0, kValue, kOther, kEnd, kLockAttrs[0], 1},
    {kReqLockA + 1, "LOCKB", kContinuous, 0, kValue, kOther, kEnd, kLockAttrs[1], 1},
    {kReqLockA + 2, "LOCKC", kContinuous, 0, kValue, kOther, kEnd, kLockAttrs[2], 1},
};
// The one board map that is polled continuously: it reveals a board pulled or added, and its
// failure reveals a silent device. It ends with kEnd rather than kMapEnd, so it is not counted
// among the four answers the reload waits for.
const PollRequestDef kChassisMapReq = {kReqChassisMap, nullptr, kContinuous, kMapDone, kMapValue, 0, kEnd,
                                       kChassisMapAttrs, 1};
// Each network's map is read once per start. Its value counts as one answer and so does a failed
// end, so a silent network does not hold up the reload.
const PollRequestDef kNetMapReq[3] = {
    {kReqMapA, nullptr, kOnce, kMapDone, kMapValue, 0, kMapEnd, kNetMapAttrs[0], 1},
    {kReqMapA + 1, nullptr, kOnce, kMapDone, kMapValue, 0, kMapEnd, kNetMapAttrs[1], 1},
    {kReqMapA + 2, nullptr, kOnce, kMapDone, kMapValue, 0, kMapEnd, kNetMapAttrs[2], 1},
};
const PollRequestDef kBusWalkReq = {kReqBusWalk, nullptr, kOnce, kBusRowDone, kChassisValue, 0, kMapEnd, kBusAttrs, 2};
const PollRequestDef kReloadRowReq = {kReqSlotAfterReload, nullptr, kOnce, kSlotRow, kValue, kOther, kEnd,
                                      kSlotAttrs, 3};
const PollRequestDef kBoardWalkReq = {kReqBoardWalk, "ORLNBOARDINFO", kOnce, kSlotRow, kValue, kOther, kEnd,
                                      kSlotAttrs, 3};
const PollRequestDef kCountWalkReq = {kReqPortCount, nullptr, kOnce, 0, kCountValue, 0, kCountEnd, kCountFromWalk, 1};
const PollRequestDef kCountReadReq = {kReqPortCount, nullptr, kOnce, 0, kCountValue, 0, kCountEnd, kCountFromRead, 1};
const PollRequestDef kBridgeCountReq = {kReqBridgePorts, "NUMBRIDGEPORTS", kOnce, kBridgeDone, kValue, kOther, kEnd,
                                        kBridgeCountAttrs, 1};
const PollRequestDef kBoardNameReq = {kReqBoardName, "OLBRDNAM", kOnce, kNameDone, kValue, 0, kOnceEnd,
                                      kBoardNameAttrs, 1};
const PollRequestDef kPortNameReq = {kReqPortName, "OLPRTNAM", kOnce, kNameDone, kValue, 0, kOnceEnd,
                                     kPortNameAttrs, 1};
const PollRequestDef kPortTypeReq = {kReqPortType, "ORLN_PORTTYPE", kOnce, kPortTypeDone, kValue, 0, kEnd,
                                     kPortTypeAttrs, 1};

// ---- Small helpers ---------------------------------------------------------------
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kLongCommClass)); }
HINSTANCE libraryInstance(HWND hwnd) { return static_cast<HINSTANCE>(GetWindowWord(hwnd, kWordInstance)); }

// Starts a request with the community of `index` on the class (before the
// definition or restart) and on the request (after the start).
uint16_t startWith(HWND hwnd, const PollRequestDef& def, WORD index, uint16_t count, const uint32_t* subids,
                   uint16_t next) {
    // CommunityOf empties the buffer when it has nothing to give, and the request then starts with
    // an empty community. The result is 0 when there is no comm class; callers that depend on an
    // answer test for 0, because then no message will come.
    char community[32] = {};
    CommunityOf(hwnd, index, community);
    CommClass cls = classOf(hwnd);
    if (!cls)
        return 0;
    SETCOMMUNITYNAME(cls, community);
    return devwin::StartPollRequest(cls, hwnd, def, count, subids, next, community);
}

bool slotInRange(uint32_t slot) { return slot >= 1 && slot <= kSlots; }
// Slot 1 is bit 0 and slot 8 is 0x80. A slot out of range gives 0, which leaves a map unchanged
// when it is set or cleared.
uint32_t slotBit(uint32_t slot) { return slotInRange(slot) ? 1u << (slot - 1) : 0u; }

// A board's type as its control keeps it.
uint32_t controlType(HWND board) { return board ? TORVGETBOARDTYPE(board) : 0; }


// ---- Board set-up --------------------------------------------------------------
void showChannel(HWND hwnd, int code, uint32_t slot) {
    if (code < 0) {
        HANDYDEBUGTEXT("ORLN: no channel for the network of slot %lu", (unsigned long)slot);
        code = 0;
    }
    if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, kWordChannelBlock))) {
        if (auto* shown = static_cast<uint16_t*>(GlobalLock(block))) {
            *shown = uint16_t(code);
            GlobalUnlock(block);
        }
    }
    SetBoardChannel(hwnd, WORD(code), int(slot));
}

// The per-port requests of port p of slot b in mode m (StartPortRequests).
// `statistic`: the board's ports get the mode's statistic request too.
void startPortRequests(HWND hwnd, StatusRecord& rec, uint32_t b, uint32_t p, uint32_t type, WORD mode,
                       bool statistic) {
    // Ports above 32 are refused because their ids would run into the next slot: port 33 starts at
    // 1980, and an offset of 20 or more would decode as the following slot. Port 32 with the
    // highest offset, 51, ends at 1971.
    if (!slotInRange(b) || p < 1 || p > kMaxPolledPorts)
        return;
    const WORD index = BoardNetworkIndex(rec, b);
    // Ids for this port are the base plus an offset: slot 2, port 3 gives 4180. kPortValue takes
    // an id apart again with the same arithmetic, so the two must change together.
    const WORD base = WORD(PortBase(b, p));
    const uint32_t at[2] = {b, p};
    CommClass cls = classOf(hwnd);
    char community[32] = {};
    CommunityOf(hwnd, index, community);
    SETCOMMUNITYNAME(cls, community);

    // The status request: segment, admin, link and the program; the
    // admin state alone on a board without link status.
    const WORD statusId = WORD(base + kStatusOffset);
    STOPREQUEST(cls, statusId);
    WORD program[kMaxProgramWords] = {};
    AdminLinkProgram(WORD(base + kAdminOffset), WORD(base + kSegmentOffset), WORD(base + kLinkOffset), program);
    // Boards of these types get a request with the admin state alone, and kPortValue then colours
    // the port from it whatever the display mode is.
    const bool adminOnly = IsAdminOnlyBoardType(type) != 0;
    const PollAttribute full[] = {{WORD(base + kSegmentOffset), "rptrPortHardwareSegStatus", nullptr, 1, 0},
                                  {WORD(base + kAdminOffset), "rptrPortMgmtAdminState", nullptr, 1, 0},
                                  {WORD(base + kLinkOffset), "rptrPortHardwareLinkStatus", nullptr, 1, 0},
                                  {WORD(base + kAdminLinkOffset), nullptr, program, 1, 0}};
    const PollAttribute adminAttr[] = {{WORD(base + kAdminOffset), "rptrPortMgmtAdminState", nullptr, 1, 0}};
    const PollRequestDef status = {statusId,   "MGMTPORTINFO", kContinuous,
                                   0,          kPortValue,     kPortOther,
                                   kPortEnd,   adminOnly ? adminAttr : full,
                                   uint16_t(adminOnly ? 1 : 4)};
    if (devwin::StartPollRequest(cls, hwnd, status, 2, at, 0, community))
        SETREQUESTMODE(cls, statusId, 1, 0, 0);

    if (!statistic)
        return;
    // The statistic request of the mode; the one this port ran before is
    // stopped, whichever mode started it.
    uint16_t& running = rec.statRequest[b - 1][p - 1];
    const WORD id = WORD(base + DisplayModeOffset(mode));
    if (running && running != id)
        STOPREQUEST(cls, running);
    running = 0;
    if (mode >= kModeAdminLink)
        return;
    char name[16];
    std::snprintf(name, sizeof name, "OL%04XPI", unsigned(id));
    const DisplayModeInfo* m = FindDisplayMode(mode);
    PollAttribute attrs[3] = {};
    WORD words[kMaxProgramWords] = {};
    uint16_t count = 0;
    // The mode's entry decides the shape of the request. Load polls its object and a program over
    // it. Other modes with a program also poll the packet count and feed both to the program. In
    // these two shapes the last field is 1 on the counters, which then count as the change since
    // the last poll, and 0 on the program. The third shape polls a bare object.
    if (m && m->object && m->mode == kModeLoad) {
        LoadProgram(WORD(base + m->objectOffset), words);
        attrs[count++] = {WORD(base + m->objectOffset), m->object, nullptr, 1, 1};
        attrs[count++] = {WORD(base + m->programOffset), nullptr, words, 1, 0};
    } else if (m && m->object && m->programOffset) {
        StatisticProgram(WORD(base + m->objectOffset), WORD(base + kPacketsOffset), words);
        attrs[count++] = {WORD(base + m->objectOffset), m->object, nullptr, 1, 1};
        attrs[count++] = {WORD(base + kPacketsOffset), "rptrPortPktStatsPackets", nullptr, 1, 1};
        attrs[count++] = {WORD(base + m->programOffset), nullptr, words, 1, 0};
    } else if (m && m->object) {
        // "Port Type": the topology state is a state, shown as it is, not
        // as its change since the last poll.
        attrs[count++] = {WORD(base + m->objectOffset), m->object, nullptr, 1, 0};
    }
    const PollRequestDef stat = {id, name, kContinuous, 0, kPortValue, kPortOther, kPortEnd, attrs, count};
    // The id is stored once the request has started, so a failed start leaves 0 and nothing to
    // stop.
    if (devwin::StartPollRequest(cls, hwnd, stat, 2, at, 0, community))
        running = id;
}

// A board's controls, type, port count and the ports shown (the board
// cells), then its per-port requests; from the walk also its "OL_RIC".
void setUpBoard(HWND hwnd, StatusRecord& rec, bool fromWalk) {
    // The controls are brought in line with the map first, since the type, port count and shown
    // ports below are given to a control that must exist.
    ConfigureBoards(hwnd, BYTE(rec.panelMap));
    const uint32_t slot = rec.slot, type = rec.type;
    if (!slotInRange(slot))
        return;
    SetBoardType(hwnd, int(slot) - 1, type);
    // The walk pauses at the bridge board: the kBridgeDone reply starts the port state requests
    // and resumes it.
    if (type == kBridgeBoardType) {
        // The bridge board: its port count comes from dot1dBaseNumPorts.
        startWith(hwnd, kBridgeCountReq, kBridgeCommunity, 0, nullptr, 0);
        return;
    }
    uint32_t ports = rec.ports;
    SetBoardPortCount(hwnd, int(slot) - 1, ports);
    SetShownPorts(hwnd, int(slot) - 1, ports);
    if (ports > kMaxPolledPorts) {
        HANDYDEBUGTEXT("ORLN: slot %lu has %lu ports; the first %d are polled", (unsigned long)slot,
                       (unsigned long)ports, kMaxPolledPorts);
        ports = kMaxPolledPorts;
    }
    const WORD mode = GetWindowWord(hwnd, kWordDisplayMode);
    const WORD index = BoardNetworkIndex(rec, slot);
    // The status request of each port is started in all modes. The statistic request is added for
    // modes below kModeAdminLink, and not for a stand-alone board.
    for (uint32_t p = 1; p <= ports; ++p)
        startPortRequests(hwnd, rec, slot, p, type, mode, mode < kModeAdminLink && index != kStandAloneCommunity);
    if (fromWalk && ports) {
        // Attribute 68 + slot and request 120 + slot let the slot be found again: slot 3 gives
        // attribute 71 and request 123. The request is polled continuously, so the board's channel
        // display follows when the connection changes at the device.
        const PollAttribute ric[] = {{uint16_t(68 + slot), "hlmConnect", nullptr, 1, 0}};
        const PollRequestDef ricReq = {uint16_t(kReqRicBase + slot), "OL_RIC", kContinuous, kRicDone, kRicValue,
                                       0, kRicEnd, ric, 1};
        const uint32_t at = slot;
        startWith(hwnd, ricReq, kDeviceCommunity, 1, &at, 0);
    }
}

// No instance is given, so the walk goes on from the row it reached last.
void stepBoardWalk(HWND hwnd) { startWith(hwnd, kBoardWalkReq, 2, 0, nullptr, 1); }

// The walk answers with the row after {slot, component}. RequestBoardWalk passes {2, 0} and so
// begins with slot 2, leaving out slot 1, the bridge board's. A walk still running under this id
// is stopped first, or two would fill the same record.
void startBoardWalkFrom(HWND hwnd, uint32_t slot, uint32_t component) {
    const uint32_t at[2] = {slot, component};
    CommClass cls = classOf(hwnd);
    STOPREQUEST(cls, kReqBoardWalk);
    startWith(hwnd, kBoardWalkReq, 2, 2, at, 1);
}

// The walk ended (whatever its end status): another when one is wanted,
// otherwise the panel is complete and a change may be reported again.
void endBoardWalk(HWND hwnd) {
    // kByteWalkState is 0 when idle, 1 while a walk or reload runs and 3 when RequestBoardWalk
    // asked for another meanwhile. A display mode changed in mid-walk thus gets a second walk,
    // since the boards already set up were given the old mode's requests.
    if (HANDYGETWINDOWBYTE(hwnd, kByteWalkState) == 3) {
        HANDYSETWINDOWBYTE(hwnd, kByteWalkState, 1);
        startBoardWalkFrom(hwnd, 2, 0);
        return;
    }
    HANDYSETWINDOWBYTE(hwnd, kByteWalkState, 0);
    devwin::LockedRow<StatusRecord> rec(hwnd, kWordModuleRecord);
    if (rec.row)
        ConfigureBoards(hwnd, BYTE(rec.row->panelMap));
    // From here on a difference between chassis map and panel may be reported; earlier, a panel
    // still being built would itself look like a change.
    HANDYSETWINDOWBYTE(hwnd, kByteUpdateGuard, 0);
}

// A slot that differs between the chassis and the panel: the device
// changed. Reported once until the reload has finished.
void reportDeviceChange(HWND hwnd) {
    if (HANDYGETWINDOWBYTE(hwnd, kByteUpdateGuard)) {
        HANDYDEBUGTEXT("ORLN: device change while a reload runs");
        return;
    }
    // Set before QVALINK is told, because the chassis map is polled continuously and would report
    // the same difference at each poll.
    HANDYSETWINDOWBYTE(hwnd, kByteUpdateGuard, 1);
    QVLUPDATEREFERENCE(hwnd);
}

// The agent accepted a board's new bus connection (busconnect.cpp): its
// channel, maps B and C (and the stand-alone map) and the buttons "B" and
// "C" follow, and the change of the device is reported.
void applyBusConnection(HWND hwnd, StatusRecord& rec) {
    // Works on the set noted in the record. The slot is cleared before use, so an answer is
    // applied once, and slot 0 yields no bit and ends the function. Moving slot 3 from B to C
    // means bit 0x04 and code 7: the bit leaves mapB and enters mapC, and each of the two buttons
    // is then enabled if its map still holds a board.
    const uint32_t slot = rec.busSetSlot, bit = slotBit(slot);
    const uint16_t code = rec.busSetCode;
    rec.busSetSlot = 0;
    if (!bit)
        return;
    showChannel(hwnd, code, slot);
    if (rec.busSetOldIndex == kNetBCommunity)
        rec.mapB &= ~bit;
    else if (rec.busSetOldIndex == kNetCCommunity)
        rec.mapC &= ~bit;
    rec.standAloneMap &= ~bit;
    if (code == 6)
        rec.mapB |= bit;
    else if (code == 7)
        rec.mapC |= bit;
    else if (code == 8)
        rec.standAloneMap |= bit;
    rec.busMap |= bit;
    EnableWindow(GetDlgItem(hwnd, kIdNetB), rec.mapB != 0);
    EnableWindow(GetDlgItem(hwnd, kIdNetC), rec.mapC != 0);
    reportDeviceChange(hwnd);
}

// One map answer counted; the fourth starts the reload (request 6).
void countAnswer(StatusRecord& rec) { ++rec.answers; }
// The four are the maps of networks A, B and C and the end of the bus walk. They have to be in
// before boards are set up, because BoardNetworkIndex picks a board's community from these maps.
// The number stays 4 when a network has no community, as StartStatusPolling counts that one
// itself.
void reloadWhenAnswered(HWND hwnd, StatusRecord& rec) {
    if (rec.answers < 4)
        return;
    // Zeroed so that the chassis map's later polls, which also come through here, do not start the
    // reload again.
    rec.answers = 0;
    const uint32_t at[2] = {1, 1};
    STOPREQUEST(classOf(hwnd), kReqSlotAfterReload);
    HANDYSETWINDOWBYTE(hwnd, kByteWalkState, 1);
    startWith(hwnd, kReloadRowReq, 2, 2, at, 1);
}

// ---- Power supplies --------------------------------------------------------------
const POINT kLampAt[4] = {{245, 216}, {285, 216}, {245, 236}, {285, 236}};
int lampsOf(uint32_t chassisType) {
    switch (chassisType) {
    case 2: case 10: case 13: return 4;
    case 3: case 8: case 9: case 12: case 14: return 2;
    default: return 1;
    }
}
void createLamps(HWND hwnd, uint32_t chassisType) {
    const int lamps = lampsOf(chassisType);
    for (int n = 1; n <= lamps; ++n) {
        const int id = kIdPs1 + n - 1;
        HWND lamp = GetDlgItem(hwnd, id);
        // A restart finds the lamps of the previous start and reuses them. The state request below
        // is made anew in either case, as the comm class has been replaced.
        if (!lamp) {
            char text[8];
            std::snprintf(text, sizeof text, "PS-%d", n);
            lamp = CreateWindow(WIDGLABELCLASS(), text, WS_CHILD | WS_BORDER | SS_CENTER, kLampAt[n - 1].x,
                                kLampAt[n - 1].y, 30, 15, hwnd, static_cast<HMENU>(id), libraryInstance(hwnd),
                                nullptr);
            if (!lamp)
                return;
        }
        ShowWindow(lamp, SW_SHOWNA);
        // Supply n is read under attribute 84 + n and request 400 + n: supply 3 is attribute 87,
        // and kPowerValue subtracts 84 to find lamp 3.
        const PollAttribute attr[] = {{uint16_t(84 + n), "powerSupplyState", nullptr, 1, 0}};
        const PollRequestDef req = {uint16_t(kReqPowerBase + n), nullptr, kOnce, 0, kPowerValue, 0, kOnceEnd, attr, 1};
        const uint32_t at = uint32_t(n);
        startWith(hwnd, req, 2, 1, &at, 0);
    }
}
void colourLamp(HWND hwnd, int n, uint32_t state) {
    HWND lamp = GetDlgItem(hwnd, kIdPs1 + n - 1);
    if (!lamp)
        return;
    // Colours are 0x00BBGGRR: state 3 is green, state 4 red and any other state blue, including
    // the 0 that ValueNumber gives for a missing value.
    WIDGSETBKCOLOR(lamp, state == 3 ? 0x00FF00 : state == 4 ? 0x0000FF : 0xFF0000);
    InvalidateRect(lamp, nullptr, TRUE);
}

// ---- Locks ---------------------------------------------------------------------
const RECT kLockRect[3] = {{225, 48, 262, 120}, {263, 48, 299, 120}, {300, 48, 338, 120}};
// The network is 1 to 3 here, so network A uses bit 1 (0x02) and entry 0 of kLockRect. The bit
// numbering has to match paint and AskLockOrUnlock.
void setLockBit(HWND hwnd, int network, bool locked) {
    const BYTE bit = BYTE(1u << network);
    const BYTE flags = HANDYGETWINDOWBYTE(hwnd, kByteLockFlags);
    const BYTE now = locked ? BYTE(flags | bit) : BYTE(flags & ~bit);
    // The locks are polled continuously; leaving here when nothing changed avoids a repaint at
    // each poll.
    if (now == flags)
        return;
    HANDYSETWINDOWBYTE(hwnd, kByteLockFlags, now);
    InvalidateRect(hwnd, &kLockRect[network - 1], TRUE);
}

// ---- Source address ------------------------------------------------------------
void flashFoundPort(HWND hwnd, StatusRecord& rec) {
    const BYTE slot = HANDYGETWINDOWBYTE(hwnd, kByteFoundSlot);
    const BYTE port = HANDYGETWINDOWBYTE(hwnd, kByteFoundPort);
    // Both found bits are required, so a slot left from an earlier search cannot pair with a new
    // port. A value above 255 was stored as 0 and fails the range tests here.
    HWND board = (rec.foundValues & 3) == 3 && slotInRange(slot) ? BoardControl(hwnd, slot - 1) : 0;
    if (!board || port < 1 || port > TORVGETPORTCOUNT(board)) {
        FAULTSHOWID(libraryInstance(hwnd), kStrSourceNotFound, hwnd);
        return;
    }
    FlashSourcePort(hwnd, slot, port, &rec.flashing, kIdFlashLabel);
}

// ---- Names ---------------------------------------------------------------------
void askNewName(HWND hwnd, StatusRecord& rec, bool port, LPARAM value) {
    char name[33] = {};
    devwin::CopyStringValue(value, name, sizeof name);
    name[20] = 0;  // the entry field takes 20 characters
    if (!HANDYINPUTBOX(hwnd, name, port ? "Enter PortName" : "Enter BoardName", 21, nullptr))
        return;
    // AskBoardName and AskPortName noted in these words what they asked about. For a board the
    // count passed to SET is 1, so the port word, perhaps left from an older question, is not
    // used.
    const uint32_t at[2] = {GetWindowWord(hwnd, kWordNameSlot), GetWindowWord(hwnd, kWordNamePort)};
    char community[32] = {};
    CommunityOf(hwnd, BoardNetworkIndex(rec, at[0]), community);
    CommClass cls = classOf(hwnd);
    SETCOMMUNITYNAME(cls, community);
    SET(cls, hwnd, port ? "rptrPortMgmtName" : "rptrPortGrpMgmtName", uint16_t(lstrlen(name)),
        reinterpret_cast<uintptr_t>(name), uint16_t(port ? 2 : 1), at, kSetDone, kSetFailed);
}

} // namespace

// ---- Shared with the window ----------------------------------------------------
uint32_t ValueNumber(LPARAM value) {
    if (!value)
        return 0;
    return devwin::NumberValue(value);
}

bool CommunityOf(HWND hwnd, WORD index, char* buffer) {
    buffer[0] = 0;
    return QVLGETCMTYNAME(hwnd, index, buffer) == 1;
}

HWND BoardControl(HWND hwnd, int childId) {
    if (childId < 0 || childId >= kSlots)
        return 0;
    HWND board = GetDlgItem(hwnd, childId);
    return board && IsWindow(board) ? board : 0;
}

// Looks through the maps in a fixed order, A, B, C, then stand-alone or bus, and the first that
// holds the slot wins. Slot 5 has bit 0x10: with that bit in both mapB and busMap the answer is 4.
// A board known just to the bus walk gets 6, and one in no map gets 14.
WORD BoardNetworkIndex(const StatusRecord& rec, uint32_t slot) {
    HANDYDEBUGTEXT("ORLN: maps A %08lX B %08lX C %08lX solo %08lX bus %08lX", (unsigned long)rec.mapA,
                   (unsigned long)rec.mapB, (unsigned long)rec.mapC, (unsigned long)rec.standAloneMap,
                   (unsigned long)rec.busMap);
    if (slot < 1 || slot > 32)
        return 14;
    const uint32_t bit = 1u << (slot - 1);
    if (rec.mapA & bit)
        return 3;
    if (rec.mapB & bit)
        return 4;
    if (rec.mapC & bit)
        return 5;
    if ((rec.standAloneMap | rec.busMap) & bit)
        return 6;
    return 14;
}

WORD BoardNetworkIndexOf(HWND hwnd, uint32_t slot) {
    devwin::LockedRow<StatusRecord> rec(hwnd, kWordModuleRecord);
    return rec.row ? BoardNetworkIndex(*rec.row, slot) : 0;
}

// Touches the slots whose bit differs from the stored mask and no others, so it can be called
// before each set-up without disturbing boards already shown. Going from 0x07 to 0x05 destroys
// slot 2's control and leaves slots 1 and 3 as they are.
void ConfigureBoards(HWND hwnd, BYTE mask) {
    const BYTE previous = HANDYSETWINDOWBYTE(hwnd, kByteBoardMask, mask);
    static const int kX[kSlots] = {194, 167, 140, 113, 86, 59, 32, 5};
    for (int i = 0; i < kSlots; ++i) {
        const BYTE bit = BYTE(1u << i);
        if ((previous & bit) == (mask & bit))
            continue;
        if (mask & bit) {
            HWND board = TORVCREATEBOARD(libraryInstance(hwnd), hwnd, WORD(i), kX[i], 42, WORD(i + 1),
                                         TORV_CALLER_ORLN, 0);
            if (board) {
                ShowWindow(board, SW_SHOWNA);
                HANDYDEBUGTEXT("ORLN: board of slot %d added", i + 1);
            } else {
                FAULTSHOWID(libraryInstance(hwnd), kStrCantCreateChild, hwnd);
            }
        } else if (HWND board = BoardControl(hwnd, i)) {
            DestroyWindow(board);
            HANDYDEBUGTEXT("ORLN: board of slot %d deleted", i + 1);
        }
    }
}

// Replaces the comm class made at creation or by an earlier start, then asks for the chassis type,
// locks, chassis map, network maps and bus walk. The replies carry on from there: four answers
// start the reload, and the reload leads into the board walk that sets up the remaining boards.
bool StartStatusPolling(HWND hwnd) {
    devwin::CloseClass(hwnd, kLongCommClass);
    HWND banner = static_cast<HWND>(GetWindowWord(hwnd, kWordBanner));
    char community[32] = {};
    TITLEGETCOMMUNITY(banner, community);
    AgentAddress agent = {};
    TITLEGETADDRESS(banner, &agent);
    CommClass cls = NEWCOMMCLSSTRUCT(libraryInstance(hwnd), community, &agent);
    if (!cls) {
        FAULTSHOWTEXT("Can't Create CommCls", "ORLN Status");
        return false;
    }
    SetWindowLong(hwnd, kLongCommClass, LONG(cls));
    {
        devwin::LockedRow<StatusRecord> rec(hwnd, kWordModuleRecord);
        if (rec.row) {
            // A start forgets the maps and the answers, not the ports that
            // flash: the label and the mouse are still the window's, and
            // the next click frees them.
            const BOOL flashing = rec.row->flashing;
            *rec.row = StatusRecord{};
            rec.row->flashing = flashing;
        }
    }
    // No walk runs yet, and the guard keeps the first chassis map from being reported as a change
    // while the panel is built.
    HANDYSETWINDOWBYTE(hwnd, kByteWalkState, 0);
    HANDYSETWINDOWBYTE(hwnd, kByteUpdateGuard, 1);
    startWith(hwnd, kChassisReq, 2, 0, nullptr, 0);
    char net[32];
    for (int n = 0; n < 3; ++n)
        if (CommunityOf(hwnd, WORD(3 + n), net))
            startWith(hwnd, kLockReq[n], WORD(3 + n), 0, nullptr, 0);
    startWith(hwnd, kChassisMapReq, 2, 0, nullptr, 0);
    for (int n = 0; n < 3; ++n) {
        // A network without a community will send no answer, so it is counted at once. With a
        // community for A alone, two answers are counted here; A's map and the end of the bus walk
        // complete the four.
        if (CommunityOf(hwnd, WORD(3 + n), net)) {
            startWith(hwnd, kNetMapReq[n], WORD(3 + n), 0, nullptr, 0);
        } else {
            devwin::LockedRow<StatusRecord> rec(hwnd, kWordModuleRecord);
            if (rec.row)
                countAnswer(*rec.row);
        }
    }
    const uint32_t from = 1;
    DELETEREQUEST(cls, kReqBusWalk);
    startWith(hwnd, kBusWalkReq, 2, 1, &from, 1);
    return true;
}

void RequestBoardWalk(HWND hwnd) {
    if (!classOf(hwnd))
        return;
    if (HANDYGETWINDOWBYTE(hwnd, kByteWalkState) == 0) {
        HANDYSETWINDOWBYTE(hwnd, kByteWalkState, 1);
        startBoardWalkFrom(hwnd, 2, 0);
    } else {
        HANDYSETWINDOWBYTE(hwnd, kByteWalkState, 3);
    }
}

void AskBoardName(HWND hwnd, WORD slot) {
    devwin::LockedRow<StatusRecord> rec(hwnd, kWordModuleRecord);
    if (!rec.row || rec.row->namePending || !classOf(hwnd))
        return;  // one name at a time: the answer names the board asked
    // Set before the request starts, and cleared by its value, its end or a failed start.
    // kWordNameSlot holds a single slot, so a second question meanwhile would send the entered
    // name to the wrong board.
    rec.row->namePending = 1;
    SetWindowWord(hwnd, kWordNameSlot, slot);
    const uint32_t at = slot;
    if (!startWith(hwnd, kBoardNameReq, BoardNetworkIndex(*rec.row, slot), 1, &at, 0))
        rec.row->namePending = 0;
}

void AskPortName(HWND hwnd, WORD slot, WORD port) {
    devwin::LockedRow<StatusRecord> rec(hwnd, kWordModuleRecord);
    if (!rec.row || rec.row->namePending || !classOf(hwnd))
        return;
    rec.row->namePending = 1;
    SetWindowWord(hwnd, kWordNameSlot, slot);
    SetWindowWord(hwnd, kWordNamePort, port);
    const uint32_t at[2] = {slot, port};
    if (!startWith(hwnd, kPortNameReq, BoardNetworkIndex(*rec.row, slot), 2, at, 0))
        rec.row->namePending = 0;
}

void AskPortType(HWND hwnd, WORD slot, WORD port) {
    if (!classOf(hwnd))
        return;
    const uint32_t at[2] = {slot, port};
    if (!startWith(hwnd, kPortTypeReq, BoardNetworkIndexOf(hwnd, slot), 2, at, 0))
        FAULTSHOWID(libraryInstance(hwnd), kStrOutOfMemory, hwnd);
}

namespace {
// A number goes to SET with length 1 and the value itself in the argument where askNewName passes
// a pointer. The caller chooses the message for success; a failure comes back as kSetFailed
// whatever was set.
void setNumber(HWND hwnd, WORD index, const char* object, uint16_t count, const uint32_t* at, uint32_t value,
               UINT done) {
    CommClass cls = classOf(hwnd);
    if (!cls)
        return;
    char community[32] = {};
    CommunityOf(hwnd, index, community);
    SETCOMMUNITYNAME(cls, community);
    SET(cls, hwnd, object, 1, value, count, at, uint16_t(done), kSetFailed);
}
} // namespace

void SetBoardPortsEnable(HWND hwnd, WORD slot) {
    const uint32_t at = slot;
    setNumber(hwnd, BoardNetworkIndexOf(hwnd, slot), "rptrPortGrpMgmtPortsEnable", 1, &at, 2, kSetDone);
}

void SetPortAdminState(HWND hwnd, WORD slot, WORD port, uint32_t value) {
    const uint32_t at[2] = {slot, port};
    setNumber(hwnd, BoardNetworkIndexOf(hwnd, slot), "rptrPortMgmtAdminState", 2, at, value, kSetDone);
}

void SetBridgePortEnable(HWND hwnd, WORD port, uint32_t value) {
    const uint32_t at = port;
    setNumber(hwnd, 1, "dot1dStpPortEnable", 1, &at, value, kSetDone);
}

void AskLockOrUnlock(HWND hwnd, WORD network) {
    if (network < 3 || network > 5)
        return;
    // Network 3, 4 or 5 becomes 65, 66 or 67, the attribute id of its lock. The kLocked and
    // kUnlocked replies read this word to learn which network the answer belongs to.
    SetWindowWord(hwnd, kWordLockAttribute, WORD(62 + network));
    const bool locked = (HANDYGETWINDOWBYTE(hwnd, kByteLockFlags) >> (network - 2)) & 1;
    const int answer = locked ? MessageBox(hwnd, "Locked! Do you want to Unlock?", "Lock/Unlock Ports",
                                           MB_YESNO | MB_ICONQUESTION)
                              : MessageBox(hwnd, "NOT Locked! Are you sure you want to Lock?", "Lock/Unlock Ports",
                                           MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES)
        return;
    // A value of 2 locks and 1 unlocks, in line with the lock poll, which takes 2 as locked. The
    // success message already changes the icon, without waiting for the next poll.
    setNumber(hwnd, network, "rptrSrcAddrMgmtPortLock", 0, nullptr, locked ? 1 : 2, locked ? kUnlocked : kLocked);
}

bool SearchSourceAddress(HWND hwnd, const char* text, WORD network) {
    CommClass cls = classOf(hwnd);
    if (!cls)
        return false;
    {
        devwin::LockedRow<StatusRecord> rec(hwnd, kWordModuleRecord);
        if (rec.row)
            rec.row->foundValues = 0;  // only this answer's board and port count
    }
    char community[kCommunitySize] = {};
    CommunityOf(hwnd, network, community);
    // An earlier search is stopped, so its late answer cannot be taken for this one.
    STOPREQUEST(cls, kReqSourceAddress);
    return FindSourceAddress(hwnd, cls, text, community, kIdBanner) != 0;
}

bool StopSourceFlashing(HWND hwnd) {
    devwin::LockedRow<StatusRecord> rec(hwnd, kWordModuleRecord);
    if (!rec.row || !rec.row->flashing)
        return false;
    StopFlashingPorts(hwnd, &rec.row->flashing, kIdFlashLabel);
    return true;
}

// ---- The reply handler -----------------------------------------------------------
void StatusReply(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg < kPortTypeDone || msg > kBusRowDone)
        return;
    devwin::LockedRow<StatusRecord> locked(hwnd, kWordModuleRecord);
    if (!locked.row)
        return;
    StatusRecord& rec = *locked.row;
    // In value messages wParam is the attribute id; in the done and end messages tested below it
    // is the request id.
    const WORD attr = WORD(wParam);
    const WORD mode = GetWindowWord(hwnd, kWordDisplayMode);
    switch (msg) {
    case kChassisValue:
        if (attr == 83)
            createLamps(hwnd, ValueNumber(lParam));
        else if (attr == 69)
            rec.busConnection = uint16_t(ValueNumber(lParam));
        else if (attr == 70)
            rec.busIndex = uint16_t(ValueNumber(lParam));
        break;
    case kPowerValue:
        if (attr >= 85 && attr <= 88)
            colourLamp(hwnd, attr - 84, ValueNumber(lParam));
        break;
    // A row is complete: its connection and index came in as attributes 69 and 70. Index 4 with
    // connection 3 sets bit 0x08 in both standAloneMap and busMap; connection 0 sets neither. The
    // walk is then stepped to the next row.
    case kBusRowDone:
        if (slotInRange(rec.busIndex)) {
            const uint32_t bit = slotBit(rec.busIndex);
            // Connections are 0 to 3; anything else puts the board on no bus.
            if (rec.busConnection == 3)
                rec.standAloneMap |= bit;
            if (rec.busConnection >= 1 && rec.busConnection <= 3)
                rec.busMap |= bit;
        }
        rec.busConnection = 0;
        startWith(hwnd, kBusWalkReq, 2, 0, nullptr, 1);
        break;
    case kMapValue: {
        const uint32_t map = ValueNumber(lParam);
        // The chassis map is cut to the eight slots of the panel and not counted as an answer. A
        // network map is counted, and enables its button when it holds a board. Indexing from mapA
        // relies on mapA, mapB and mapC lying one after another.
        if (attr == 300) {
            rec.chassisMap = map & 0xFF;
            rec.panelMap = map & 0xFF;
        } else if (attr >= 301 && attr <= 303) {
            (&rec.mapA)[attr - 301] = map;
            if (map)
                EnableWindow(GetDlgItem(hwnd, kIdNetA + (attr - 301)), TRUE);
            countAnswer(rec);
        }
        break;
    }
    case kMapDone:
        if (WORD(wParam) == kReqChassisMap) {
            if (rec.chassisOutage) {
                // The device answers again: the panel shows the mode's
                // values once more, as the polls bring them.
                rec.chassisOutage = 0;
                SetBoardViewModes(hwnd, GetWindowWord(hwnd, kWordDisplayMode));
            }
            if (rec.chassisMap && BYTE(rec.chassisMap) != HANDYGETWINDOWBYTE(hwnd, kByteBoardMask))
                reportDeviceChange(hwnd);
        }
        reloadWhenAnswered(hwnd, rec);
        break;
    case kMapEnd:
        // A network map that failed is entered as empty and still counted, or the reload would
        // wait for it for ever.
        if (WORD(wParam) >= kReqMapA && WORD(wParam) <= kReqMapA + 2) {
            (&rec.mapA)[WORD(wParam) - kReqMapA] = 0;
            countAnswer(rec);
        } else if (WORD(wParam) == kReqBusWalk) {
            // Any end ends the walk: a failed one counts with what it found.
            DELETEREQUEST(classOf(hwnd), kReqBusWalk);
            countAnswer(rec);
        } else {
            HANDYDEBUGTEXT("ORLN: end of request %u unexpected", unsigned(wParam));
        }
        reloadWhenAnswered(hwnd, rec);
        break;
    case kValue:
        switch (attr) {
        case 65: case 66: case 67:
            setLockBit(hwnd, attr - 64, ValueNumber(lParam) == 2);
            break;
        case 80:
            rec.slot = ValueNumber(lParam);
            break;
        case 81:
            rec.component = ValueNumber(lParam);
            break;
        case 82: {
            // The module type comes as an object identifier whose last arc is the type number. A
            // missing or empty one gives 0.
            const auto* oid = reinterpret_cast<const AttributeValueOid*>(lParam);
            rec.type = oid && oid->count ? oid->subids[oid->count - 1] : 0;
            break;
        }
        case 73:
            if (HWND board = BoardControl(hwnd, 0))
                TORVSETPORTCOUNT(board, WORD(ValueNumber(lParam) > 4 ? 4 : ValueNumber(lParam)));
            break;
        case 52:
        case 53:
            rec.namePending = 0;
            askNewName(hwnd, rec, attr == 53, lParam);
            break;
        case 54: {
            char text[64] = {};
            HANDYFORMATTYPE(reinterpret_cast<const void*>(lParam), text, sizeof text);
            MessageBox(hwnd, text, "Type", MB_OK);
            break;
        }
        default:
            break;
        }
        break;
    case kSlotRow:
        if (WORD(wParam) == kReqSlotAfterReload) {
            // The row after {1, 1}: the bridge board is set up at once (and
            // continues the walk); any other board is read and set up, and
            // the walk goes on from it too.
            if (rec.type == 185) {
                setUpBoard(hwnd, rec, true);
            } else {
                // Tells kCountValue and kCountEnd that the count belongs to the reload row. They
                // then start the walk from this row instead of stepping a walk that is not running
                // yet.
                rec.reloadRow = 1;
                const uint32_t at = rec.slot;
                startWith(hwnd, kCountReadReq, BoardNetworkIndex(rec, rec.slot), 1, &at, 0);
            }
        } else if (WORD(wParam) == kReqBoardWalk) {
            // The bridge board is left to the reload row, so the walk passes over it.
            if (rec.type == 185) {
                stepBoardWalk(hwnd);
                break;
            }
            const WORD index = BoardNetworkIndex(rec, rec.slot);
            if (!slotInRange(rec.slot)) {
                stepBoardWalk(hwnd);
                break;
            }
            ConfigureBoards(hwnd, BYTE(rec.panelMap));
            showChannel(hwnd, ChannelCodeOfNetwork(index), rec.slot);
            rec.reloadRow = 0;
            const uint32_t at = rec.slot;
            // The count's answer is what moves the walk on. If the request cannot start there will
            // be none, so the walk is stepped here; otherwise it would stand still with its state
            // at 1 and the guard set.
            if (!startWith(hwnd, kCountWalkReq, index, 1, &at, 0))
                stepBoardWalk(hwnd);
        }
        break;
    case kCountValue:
        rec.ports = ValueNumber(lParam);
        // The reload row's board is set up without the OL_RIC request, and the walk then begins
        // from its slot and component. A row of the running walk gets OL_RIC too, and the walk
        // steps on.
        if (rec.reloadRow) {
            rec.reloadRow = 0;
            setUpBoard(hwnd, rec, false);
            rec.ports = 0;
            startBoardWalkFrom(hwnd, rec.slot, rec.component);
        } else {
            setUpBoard(hwnd, rec, true);
            rec.ports = 0;
            stepBoardWalk(hwnd);
        }
        break;
    // No port count came. The board still shows its type, and the walk goes on as it does after a
    // count, so one silent board does not end it.
    case kCountEnd:
        if (slotInRange(rec.slot))
            SetBoardType(hwnd, int(rec.slot) - 1, rec.type);
        if (rec.reloadRow) {
            rec.reloadRow = 0;
            startBoardWalkFrom(hwnd, rec.slot, rec.component);
        } else {
            stepBoardWalk(hwnd);
        }
        break;
    case kBridgeDone:
        if (WORD(wParam) == kReqBridgePorts) {
            HWND board = BoardControl(hwnd, 0);
            if (board && TORVGETTOPPORT(board) == 0)
                TORVSETBOTTOMPORT(board, 3);
            // Port n is polled as request 200 + n with attribute 76 + n, and kBridgeValue
            // subtracts 77 because the control counts its ports from 0: attribute 78 is bridge
            // port 2 and port 1 of the control.
            for (int n = 1; n <= 4; ++n) {
                const uint32_t at = uint32_t(n);
                const PollRequestDef req = {uint16_t(kReqBridgeStateBase + n), "BRIDGEPORTINFO", kContinuous,
                                            kBridgeDone, kBridgeValue, kBridgeOther, kBridgeEnd,
                                            kBridgeStateAttrs[n - 1], 1};
                startWith(hwnd, req, 1, 1, &at, 0);
            }
            HANDYSETWINDOWBYTE(hwnd, kByteWalkState, 1);
            startBoardWalkFrom(hwnd, rec.slot, rec.component);
        }
        break;
    case kBridgeValue:
        if (attr >= 77 && attr <= 80)
            if (HWND board = BoardControl(hwnd, 0))
                TORVSETPORTSTATE(board, WORD(attr - 77), BridgePortStateCode(LONG(ValueNumber(lParam))));
        break;
    case kEnd:
        if (WORD(wParam) == kReqBoardWalk) {
            endBoardWalk(hwnd);
        } else if (WORD(wParam) == kReqSlotAfterReload || WORD(wParam) == kReqBridgePorts) {
            // Nothing more of the panel can be set up: the reload is over.
            HANDYSETWINDOWBYTE(hwnd, kByteWalkState, 0);
            // The state is set to 0 first because it may be 3 by now, and endBoardWalk would then
            // start another walk. This way it completes the panel and releases the guard.
            endBoardWalk(hwnd);
        } else if (WORD(wParam) == kReqChassisMap && LONG(lParam) != POLLKIT_WALK_END) {
            // The device stopped answering: said once an outage.
            if (!rec.chassisOutage) {
                // The poll can go on failing while the device is silent; the flag holds back
                // further boxes until kMapDone has cleared it.
                rec.chassisOutage = 1;
                // What the panel shows is no longer known: every board
                // shows its ports as not applicable until the device
                // answers again.
                for (int id = 0; id < 8; ++id)
                    if (HWND board = BoardControl(hwnd, id))
                        TORVSETVIEWMODE(board, 7);
                FAULTSHOWID(libraryInstance(hwnd), kStrNotResponding, hwnd);
            }
        }
        break;
    case kPortValue: {
        // Undoes the id arithmetic of startPortRequests: attribute 4183 gives b = 2, then 183 / 60
        // = 3 for p, and offset 3, the link state. Several values of a port arrive side by side,
        // so the branches check the mode and drop what the panel is not showing; a late value of
        // the former mode is dropped the same way.
        const uint32_t b = attr / 2000, p = (attr - b * 2000) / 60, offset = attr - b * 2000 - p * 60;
        HWND board = slotInRange(b) ? BoardControl(hwnd, int(b) - 1) : 0;
        if (!board || p < 1)
            break;
        const WORD port = WORD(p - 1);
        if (offset == 2) {
            if (mode == 752 || IsAdminOnlyBoardType(controlType(board)))
                TORVSETPORTSTATE(board, port, AdminStateCode(LONG(ValueNumber(lParam))));
        } else if (offset == 3) {
            if (mode == 753)
                TORVSETPORTSTATE(board, port, LinkStateCode(LONG(ValueNumber(lParam))));
        } else if (offset == 4) {
            if (mode == kModeAdminLink)
                TORVSETPORTSTATE(board, port, BYTE(int(devwin::CompositeValue(lParam))));
        } else if (offset == 6) {
            if (mode == 723)
                TORVSETPORTVALUE(board, port, PortValueOf(devwin::CompositeValue(lParam)));
        } else if (offset == 7) {
            if (mode == 750)
                TORVSETPORTTYPE(board, port, WORD(ValueNumber(lParam)));
        } else if (offset >= 31 && offset <= 51) {
            const DisplayModeInfo* m = FindDisplayMode(mode);
            // Of the offsets 31 to 51, just the program result of the present mode is shown.
            // Counters polled along with it are passed over.
            if (m && m->programOffset == offset)
                TORVSETPORTVALUE(board, port, PortValueOf(devwin::CompositeValue(lParam)));
        }
        break;
    }
    case kRicValue:
        if (attr >= 69 && attr <= 76) {
            const uint32_t v = ValueNumber(lParam);
            // Connection 0 is network A's: a board that network A's map does
            // not hold is on no network and keeps channel 0.
            const uint32_t slot = attr - 68u;
            if (v == 0 && !(rec.mapA & slotBit(slot)))
                showChannel(hwnd, 0, slot);
            else if (v <= 3)
                showChannel(hwnd, ChannelCodeOfConnection(LONG(v)), slot);
        }
        break;
    case kSrcValue:
        if (attr == 71 || attr == 72) {
            // The window keeps each in a byte: a larger value is no board
            // or port (0), not its low byte.
            const uint32_t v = ValueNumber(lParam);
            if (v > 0xFF)
                HANDYDEBUGTEXT("ORLN: source address seen at %s %lu", attr == 71 ? "board" : "port",
                               (unsigned long)v);
            HANDYSETWINDOWBYTE(hwnd, attr == 71 ? kByteFoundSlot : kByteFoundPort, BYTE(v > 0xFF ? 0 : v));
            rec.foundValues |= attr == 71 ? 1 : 2;
        }
        break;
    case kSrcDone:
        flashFoundPort(hwnd, rec);
        break;
    case kSrcEnd:
        FAULTSHOWID(libraryInstance(hwnd), kStrSourceNotFound, hwnd);
        break;
    case kNameDone:
        break;
    case kOnceEnd:
        // Frees the name question when the read ended without a value; otherwise no further name
        // could be asked for until a restart.
        if (WORD(wParam) == kReqBoardName || WORD(wParam) == kReqPortName)
            rec.namePending = 0;
        if (LONG(lParam) != POLLKIT_WALK_END)
            FAULTSHOWID(libraryInstance(hwnd), kStrReceptionFailure, hwnd);
        break;
    case kSetFailed:
        FAULTSHOWID(libraryInstance(hwnd), kStrSetFailed, hwnd);
        rec.busSetSlot = 0;  // a refused bus connection changes nothing
        break;
    case kBusSetDone:
        applyBusConnection(hwnd, rec);
        break;
    case kLocked:
    case kUnlocked: {
        // AskLockOrUnlock wrote this word. The range test keeps any other number from reaching
        // setLockBit, where it would index outside kLockRect.
        const WORD lockAttr = GetWindowWord(hwnd, kWordLockAttribute);
        if (lockAttr >= 65 && lockAttr <= 67)
            setLockBit(hwnd, lockAttr - 64, msg == kLocked);
        break;
    }
    default:
        break;
    }
}

} // namespace orln
