// ORLN, the library of the Ethernet management module: its shared
// declarations. The platform loads the library and calls OLSTATUSCREATE
// to open a module's status window; every other window of the library is
// opened from there. The status window's front panel is a row of TORV
// board controls whose cells the helpers of cells.h fill.
#pragma once

#include <hubplatform.h>
#include <pollkit.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "kvar4.h"
#include "windows.h"

// ---- The exports ---------------------------------------------------------
// Ordinals: 1 WEP, 2 OLSTATUSCREATE, 3 OLSTATUSWINDPROC,
// 4 OLTIMERSTATSWNDPROC, 5 OLTRAPWNDPROC, 6 OLPERFGRAPHWNDPROC,
// 7 OLPIEGRAPHWNDPROC, 8 OLBRSTATUSPROC, 9 RICHLMCONNECTIONSDLGPROC,
// 10 OLSUMMARYSTATSPROC, 11 OLBOARDSUMMARYSTATSPROC, 12 OLCHASSISWNDPROC,
// 13 OLUPSWNDPROC, 14 OLREDUNDANCYPROC, 15 OLFPREDUNDANCYWNDPROC,
// 16 SPECIALDBINIT, 17 SPECIALDBCREATE, 18 SPECIALDBWINDPROC; LibMain by
// name only.
extern "C" {
// The status window of the module whose agent `deviceId` points at (its
// IPv4 address in network order), read with `community` (the device's,
// CommunityIndex 2); hidden until the platform shows it. 0 once it has
// shown why it could not be made.
HWND FAR PASCAL OLSTATUSCREATE(HINSTANCE instance, HWND parent, int x, int y, const DWORD FAR* deviceId,
                               LPCSTR community);

LRESULT FAR PASCAL OLSTATUSWINDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL OLTIMERSTATSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL OLTRAPWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL OLPERFGRAPHWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL OLPIEGRAPHWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL OLBRSTATUSPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL FAR PASCAL RICHLMCONNECTIONSDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL OLSUMMARYSTATSPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL OLBOARDSUMMARYSTATSPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL OLCHASSISWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL OLUPSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL OLREDUNDANCYPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL OLFPREDUNDANCYWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Registers the class "Commonfiltdb1" in `instance`; nonzero when it did.
BOOL FAR PASCAL SPECIALDBINIT(HINSTANCE instance);
// The special filter database window of the bridge whose agent's IPv4
// address (network order) `ip` points at, owned by `caller`'s parent, its
// QVALINK reference taken from `caller`; `flag` is kept (1 from the bridge
// status window), `portNaming` nonzero shows ports as letters. Hidden; 0
// once it has shown why it could not be made (sfilterdb.h).
HWND FAR PASCAL SPECIALDBCREATE(HWND caller, WORD flag, const DWORD FAR* ip, WORD portNaming);
LRESULT FAR PASCAL SPECIALDBWINDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
}

// The platform calls OLSTATUSCREATE in this form.
static_assert(std::is_same_v<decltype(&OLSTATUSCREATE), hubplatform::InstanceXYIdCreate>);
// The host opens the special filter database in this form (--export).
static_assert(std::is_same_v<decltype(&SPECIALDBCREATE), hubplatform::SpecialDbCreate>);

namespace orln {

// The library's own instance handle, kept by LibMain: the instance of every
// window, control, menu, icon and string the library makes or loads.
extern HINSTANCE g_instance;

// ---- Window classes, in the order LibMain registers them ------------------
constexpr const char kStatusClass[] = "OlStatus";                           // 34 extra bytes
constexpr const char kBridgeStatusClass[] = "BrStat";                       // 16
constexpr const char kSpecialDbClass[] = "Commonfiltdb1";                   // 16 (SPECIALDBINIT)
constexpr const char kSummaryStatsClass[] = "ORLNSumStats";                 // 26
constexpr const char kBoardSummaryClass[] = "ORLNBoardSummaryStats";        // 26
constexpr const char kTimerStatsClass[] = "ORLNTimerStats";                 // 26
constexpr const char kPerfGraphClass[] = "ORLNPerformanceGraph";            // 28
constexpr const char kPieGraphClass[] = "olpiegraph";                       // 24
constexpr const char kTrapsClass[] = "oltraps";                             // 12
constexpr const char kRedundancyClass[] = "ORLNRedundancyClass";            // 38
constexpr const char kChassisClass[] = "olchasis";                          // 8
constexpr const char kFpRedundancyClass[] = "OrlnFPRedundancy";             // 8
constexpr const char kUpsClass[] = "olups";                                 // 6

// The registration every class of the library shares: CS_GLOBALCLASS |
// CS_HREDRAW | CS_VREDRAW, no class extra bytes, no icon, the arrow cursor,
// COLOR_WINDOW + 1, no menu; false when RegisterClass refuses.
bool RegisterLibraryClass(HINSTANCE instance, const char* name, WNDPROC proc, int extraBytes);
// One a class, in LibMain's order (SPECIALDBINIT registers the third).
bool RegisterStatusClass(HINSTANCE instance);
bool RegisterBridgeStatusClass(HINSTANCE instance);
bool RegisterSummaryStatsClass(HINSTANCE instance);
bool RegisterBoardSummaryClass(HINSTANCE instance);
bool RegisterTimerStatsClass(HINSTANCE instance);
bool RegisterPerfGraphClass(HINSTANCE instance);
bool RegisterPieGraphClass(HINSTANCE instance);
bool RegisterTrapsClass(HINSTANCE instance);
bool RegisterRedundancyClass(HINSTANCE instance);
bool RegisterChassisClass(HINSTANCE instance);
bool RegisterFpRedundancyClass(HINSTANCE instance);
bool RegisterUpsClass(HINSTANCE instance);

// ---- KVAR4's create functions, imported by ordinal ------------------------
// Written when the library is loaded (KVAR4.DLL is loaded first), null
// before.
extern KVAR4CREATEPROC g_kvar4AlarmCreate;       // ordinal 2
extern KVAR4CREATEPROC g_kvar4PerfGraphCreate;   // ordinal 5
extern KVAR4SRCADDRCREATEPROC g_kvar4SrcAddrCreate;  // ordinal 8
extern KVAR4CREATEPROC g_kvar4StatCreate;        // ordinal 10

// ---- The help file and the library's strings -------------------------------
constexpr const char kHelpFile[] = "orln";
constexpr WORD kStrCantCreateWindow = 1001;     // "Can't create window."
constexpr WORD kStrCantCreateChild = 1002;      // "Can't create child window."
constexpr WORD kStrNotResponding = 1003;        // "Device not responding."
constexpr WORD kStrCantCreateTimer = 1004;      // "Can't create polling timer."
constexpr WORD kStrSetFailed = 1006;            // "Set Failed."
constexpr WORD kStrReceptionFailure = 1007;     // "Reception Failure."
constexpr WORD kStrOutOfMemory = 1021;          // "Out of memory."
constexpr WORD kStrLowOnMemory = 1022;          // "Low on memory."
constexpr WORD kStrSourceNotFound = 1187;       // "Source Address Not Found."
constexpr WORD kStrBridgeStatus = 1300;         // "Bridge Status"
constexpr WORD kStrBridgeSummary = 1308;        // "Bridge Summary Statistics"
// The DORIC registration failure: text 650 with caption 500.
constexpr WORD kStrDoricFailed = 650, kStrDoricCaption = 500;

// ---- CommunityIndex values ------------------------------------------------
constexpr WORD kBridgeCommunity = 1, kDeviceCommunity = 2, kNetACommunity = 3, kNetBCommunity = 4,
               kNetCCommunity = 5, kStandAloneCommunity = 6, kNoNetworkCommunity = 14;
constexpr size_t kCommunitySize = 32;

// ---- The status window ----------------------------------------------------
constexpr const char kStatusCaption[] = "ORLN Status";
constexpr int kStatusWidth = 343, kStatusHeight = 305, kStatusExtraBytes = 34;
// Window extra bytes.
constexpr int kByteBoardMask = 0, kByteFoundSlot = 1, kByteWalkState = 2, kByteLockFlags = 3, kByteFoundPort = 4,
              kByteUpdateGuard = 7;
constexpr int kLongCommClass = 8, kWordModuleRecord = 12, kWordBanner = 14, kWordDisplayMode = 16,
              kWordLockAttribute = 18, kWordNameSlot = 20, kWordNamePort = 22, kWordInstance = 26,
              kWordZero = 28, kWordPreviousMode = 30, kWordChannelBlock = 32;
// Child ids: the board controls are 0 to 7 (slot − 1).
constexpr int kIdBanner = 8, kIdDevice = 9, kIdHelp = 20, kIdCancel = 21, kIdFlashLabel = 22, kIdChassis = 23,
              kIdPs1 = 24, kIdUps = 28, kIdMode = 29, kIdNetA = 32, kIdNetB = 33, kIdNetC = 34;
constexpr int kSlots = 8;
// QVALINK's message when the reference is ready (or failed).
constexpr UINT kMsgReferenceReady = 1624;
// TORV's menu command to its parent.
constexpr UINT kMsgTorvMenuCommand = 0x48D;

// The module record (the global block of window word 12), in field order.
struct ModuleRecord {
    uint16_t busConnection;  // "hlmConnect" of the bus row last read
    uint16_t busIndex;       // "hlmCSMACDIndex" of that row
    uint32_t mapA, mapB, mapC;
    uint32_t standAloneMap;  // bus connection 3
    uint32_t busMap;         // nonzero bus connection
    uint32_t chassisMap;     // "oRLNBoardMap"
    uint32_t slot;           // "chSlotID" of the board being set up
    uint32_t ports;          // its "rptrPortGrpMgmtPortCount"
    uint32_t type;           // last arc of its "chSlotModuleType"
    uint32_t component;      // its "chSlotCompID"
    uint32_t answers;        // map answers since the last reload
    uint32_t panelMap;       // chassis map the board controls were last built from
};

// ---- The source address search ---------------------------------------------
// Request 12 "OLSRCREQ" and its messages (complete / value / other / end);
// its values: attribute 71 the board, 72 the port where the address was
// seen.
constexpr uint16_t kReqSourceAddress = 12;
constexpr uint16_t kAttrSourceBoard = 71, kAttrSourcePort = 72;
constexpr UINT kMsgSourceComplete = 3451, kMsgSourceValue = 3452, kMsgSourceOther = 3453, kMsgSourceEnd = 3454;
// Parses `text` as six hexadecimal pairs joined by '-' (HANDYPARSEMAC);
// 0, and nothing done, when it is no address, when `window` has no child
// `bannerId` or when there is no comm class. Otherwise the six bytes are
// the instance of request 12, started in `cls` with `community` (the
// searched network's) for `window`; 1.
int FindSourceAddress(HWND window, CommClass cls, LPCSTR text, LPCSTR community, int bannerId);

// ---- The library's windows of later issues --------------------------------
// Each answers its window, or 0 once it has shown why it could not be made
// (until written, 0 and nothing shown). "IP" is the agent's IPv4 address as
// the status window's menus hand it over.
HWND OlBridgeStatusCreate(HWND opener, int x, int y, WORD link, const DWORD FAR* ip);
HWND CreateTimerStatisticsWindow(HINSTANCE instance, HWND opener, int x, int y, WORD board, WORD port, WORD level,
                                 WORD communityIndex, const DWORD FAR* ip);
HWND CreateNetworkSummaryWindow(HWND opener, HINSTANCE instance, int x, int y, WORD communityIndex,
                                const DWORD FAR* ip);
HWND CreateBoardSummaryWindow(HWND opener, HINSTANCE instance, int x, int y, WORD slot, WORD communityIndex,
                              const DWORD FAR* ip);
// The performance graph (perfgraph.cpp) of the whole bridge (level 0,
// board 1) or of bridge port `board` (level 1), with `bridgeFlag` 1.
HWND CreatePerformanceGraphWindow(HINSTANCE instance, HWND opener, int x, int y, WORD board, WORD port,
                                  WORD level, WORD bridgeFlag, WORD communityIndex, const DWORD FAR* ip);
HWND OlRedundancyCreate(HINSTANCE instance, HWND opener, int x, int y, WORD communityIndex, const DWORD FAR* ip);
HWND OlFPRedundancyCreate(HWND opener, int x, int y, WORD communityIndex, const DWORD FAR* ip);
HWND OlTrapSelectionCreate(HWND opener, HINSTANCE instance, int x, int y, WORD board, WORD port, WORD unused,
                           WORD level, WORD communityIndex, const DWORD FAR* ip);
HWND OlChassisCreate(HWND opener, HINSTANCE instance, int x, int y, WORD communityIndex, const DWORD FAR* ip);
HWND OlUpsCreate(HWND opener, HINSTANCE instance, int x, int y, WORD communityIndex, const DWORD FAR* ip);
// The bridge commands (RunBridgeCommand): the spanning tree and
// filtering database windows, the special database, the bridge's enable
// and disable, its performance graph and the system group, for `window`
// whose comm class is in the window long at `classLong` and whose banner is
// its child `bannerId`. The bridge status window runs every command
// through it; the status window hands it the items of slot 1 it does not
// know (its class at long 8, its banner 8). Other commands do nothing.
void OlBridgePortCommand(HWND window, WORD command, int classLong, int bannerId);
// The bus connection dialog "RICHLM": true when the user chose a
// connection other than `code`'s (then written into it).
struct BusConnection {
    WORD slot;
    WORD code;  // TORV's channel code 5 to 8
};
bool AskBusConnection(HINSTANCE instance, HWND owner, BusConnection FAR* connection);

} // namespace orln
