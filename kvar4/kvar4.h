// KVAR4, the repeater statistics windows: the library's shared
// declarations. ORLN opens the windows through the four create exports
// (by ordinal); each window keeps its own comm class, its own QVALINK
// reference chained to its opener and its own requests. Every window works
// at one level, kept in the low word of its window style: 0 the repeater
// network, 1 a board, 2 a port.
#pragma once

#include <hubplatform.h>
#include <pollkit.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "windows.h"

// ---- The exports -------------------------------------------------------
// Ordinals: 2 KVAR4_ALARMCREATE, 3 KVAR4_ALARMWNDPROC,
// 4 KVAR4_DETAILGRAPHWNDPROC, 5 KVAR4_PERFGRAPHCREATE,
// 6 KVAR4_PERFGRAPHWNDPROC, 7 KVAR4_PROTOCOLWNDPROC, 8 KVAR4_SRCADDRCREATE,
// 9 KVAR4_SRCADDRWNDPROC, 10 KVAR4_STATCREATE, 11 KVAR4_STATWNDPROC;
// LibMain by name, WEP 1.
//
// The create functions answer the new window, or 0 once they have shown
// why it could not be made. `agent` is what TITLE's banners take as the
// agent (its IPv4 address in network order); `prefix` takes the place of
// %s in the window's caption.
extern "C" {
HWND FAR PASCAL KVAR4_ALARMCREATE(HWND caller, HINSTANCE instance, int x, int y, WORD board, int port, WORD level,
                                  WORD communityIndex, const DWORD FAR* agent, LPCSTR prefix);
HWND FAR PASCAL KVAR4_PERFGRAPHCREATE(HWND caller, HINSTANCE instance, int x, int y, WORD board, int port, WORD level,
                                      WORD communityIndex, const DWORD FAR* agent, LPCSTR prefix);
HWND FAR PASCAL KVAR4_SRCADDRCREATE(HWND caller, HINSTANCE instance, int x, int y, WORD board, int port,
                                    WORD communityIndex, const DWORD FAR* agent);
HWND FAR PASCAL KVAR4_STATCREATE(HWND caller, HINSTANCE instance, int x, int y, WORD board, int port, WORD level,
                                 WORD communityIndex, const DWORD FAR* agent, LPCSTR prefix);

LRESULT FAR PASCAL KVAR4_ALARMWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL KVAR4_PERFGRAPHWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL KVAR4_PROTOCOLWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL KVAR4_DETAILGRAPHWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL KVAR4_SRCADDRWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL KVAR4_STATWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
}

// The create functions as their callers hold them: the platform's forms,
// which the library's exports are checked against.
typedef hubplatform::Kvar4WindowCreate KVAR4CREATEPROC;
typedef hubplatform::Kvar4SourceAddressCreate KVAR4SRCADDRCREATEPROC;
static_assert(std::is_same_v<decltype(&KVAR4_ALARMCREATE), KVAR4CREATEPROC>);
static_assert(std::is_same_v<decltype(&KVAR4_PERFGRAPHCREATE), KVAR4CREATEPROC>);
static_assert(std::is_same_v<decltype(&KVAR4_STATCREATE), KVAR4CREATEPROC>);
static_assert(std::is_same_v<decltype(&KVAR4_SRCADDRCREATE), KVAR4SRCADDRCREATEPROC>);

namespace kvar4 {

// The library's own instance handle, stored by LibMain before anything else.
extern HINSTANCE g_instance;

// ---- Window classes, in the order LibMain registers them ------------------
constexpr const char kAlarmClass[] = "KVar4_almlmt";            // 10 extra bytes
constexpr const char kPerfGraphClass[] = "K4PerformanceGraph";  // 34
constexpr const char kProtocolClass[] = "KVar4_Protocol";       // 30
constexpr const char kDetailClass[] = "KVar4_Detailgraph";      // 30
constexpr const char kSrcAddrClass[] = "ORLNSourceAddresses";   // 16
constexpr const char kStatClass[] = "k4_stat";                  // 20

// Each registers its window's class in `instance` (the style, cursor and
// brush every class of the library has): false when it cannot.
bool RegisterAlarmClass(HINSTANCE instance);
bool RegisterPerfGraphClass(HINSTANCE instance);
bool RegisterProtocolClass(HINSTANCE instance);
bool RegisterDetailClass(HINSTANCE instance);
bool RegisterSrcAddrClass(HINSTANCE instance);
bool RegisterStatClass(HINSTANCE instance);
// The registration they share: CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW, no
// class extra bytes, no icon, the arrow cursor, COLOR_WINDOW + 1, no menu.
bool RegisterLibraryClass(HINSTANCE instance, const char* name, WNDPROC proc, int extraBytes);

// ---- Levels and community indexes ----------------------------------------
enum Level : int { kDeviceLevel = 0, kBoardLevel = 1, kPortLevel = 2 };

// The level kept in the low word of the window's style (0 for anything
// other than 1 or 2).
int LevelOf(HWND hwnd);
// The request instance of the level: none, {board}, {board, port}; answers
// the number of subidentifiers written into `subids` (room for 2).
uint16_t LevelInstance(int level, int board, int port, uint32_t* subids);

// CommunityIndex values (the device community is 2; the repeater networks
// A, B, C are 3, 4, 5; boards off the networks 6 and 14).
constexpr WORD kDeviceCommunity = 2;
constexpr size_t kCommunitySize = 32;

// ---- The reply messages of the library (2025-2032) ------------------------
constexpr UINT kMsgRangeFirst = 2025, kMsgRangeLast = 2032;

// ---- Creating a window (the shape every create function shares) -----------
// What a create function fetched from QVALINK: the network community of
// the given index and the device community (index 2), and the first result
// that was not 1 (QVL_OK when both were fetched).
struct Communities {
    char network[kCommunitySize] = {};
    char device[kCommunitySize] = {};
    uint16_t error = 1;
};
// Chains `hwnd`'s QVALINK reference to `caller`, then fetches the network
// community of `index` and, when `withDevice`, the device community; each
// only after the one before it succeeded. True when all succeeded.
bool ChainReference(HWND hwnd, HWND caller, WORD index, bool withDevice, Communities& out);
// The banner of the level (TITLECREATEDEVICE with "sysName",
// TITLECREATEBOARD adding "rptrPortGrpMgmtName", TITLECREATEPORT adding
// "rptrPortMgmtName"), as child `id` of `hwnd` at (x, y); 0 when not made.
HWND CreateLevelBanner(HWND hwnd, HINSTANCE instance, WORD id, int x, int y, int level, const void FAR* agent,
                       const Communities& communities, int board, int port);
// The failure of a create function: `text` with FAULTSHOWTEXT and the
// caption, then (when `qvlError` is not 1) QVALINK's text of the error with
// the same caption; destroys the window when there is one. Answers 0, the
// create function's result.
HWND FailCreate(HWND hwnd, LPCSTR text, LPCSTR caption, uint16_t qvlError);
// The window's caption: `format` ("%s Statistics") with the prefix (an
// empty prefix when null), cut to `size`.
void FormatCaption(char* out, size_t size, const char* format, const char* prefix);
// The comm class of a window: NEWCOMMCLSSTRUCT(library instance,
// `community`, the address the banner shows), kept in the window's long at
// `offset`. False, and nothing kept, when none can be made (the caller
// reports it).
bool OpenWindowClass(HWND hwnd, HWND banner, const char* community, int offset);
// Drops the window's QVALINK reference at WM_DESTROY; a failure is traced
// (HANDYTRACE with `place`, `line` and `module`) when `trace` is set, never
// shown.
void DropReference(HWND hwnd, const char* place, int line, const char* module, bool trace = true);
// Fetches the kept index's community again, as a window does whenever it
// (re)starts its requests, and gives it to the comm class (SETCOMMUNITYNAME);
// the QVALINK result is not tested: the buffer is left empty on failure.
void RefreshCommunity(HWND hwnd, CommClass cls, WORD index, char* community);

// ---- Strings of the library's table ---------------------------------------
constexpr WORD kStrCantCreateChild = 101;   // "Can't Create Child Window."
constexpr WORD kStrCantCreateWindow = 104;  // "Can't Create Window."
constexpr WORD kStrCantCreateClass = 105;   // "Can't Create CommCls."
constexpr WORD kStrSetFailed = 106;         // "Set Failed."
constexpr WORD kStrReceptionFailure = 107;  // "Reception Failure."
// 201-207: the alarm limit fields' checks.

} // namespace kvar4
