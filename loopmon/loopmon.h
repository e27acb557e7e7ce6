// LOOPMON.DLL, the ring statistics library: what its windows share. The
// library is loaded by a program outside the system, which calls one of its
// eleven create exports from a window of its own that holds a QVALINK
// reference to the token ring module (hubplatform.h gives each export's
// form). Every window polls through POLLKIT with a comm class of its own
// and takes the community of the token ring objects from QVALINK
// (community index 11), of the chassis objects with index 2.
//
// Each window's source file holds its class registration, its window
// procedure and its create export; libmain.cpp registers the classes in
// their order and carries the export table.
#pragma once

#include <pollkit.h>

#include <cstddef>
#include <cstdint>

#include "hubplatform.h"
#include "windows.h"

namespace loopmon {

// ---- The library ------------------------------------------------------------
// The instance LibMain was given: every window, string and resource of the
// library is made with it.
HINSTANCE Instance();
// The one 255-character buffer for QVALINK's error texts (256 bytes).
constexpr uint16_t kErrorTextSize = 255;
char* ErrorText();

// The window classes, in their order of registration.
inline constexpr char kAlarmClass[] = "AlarmClass";
inline constexpr char kRingStatClass[] = "RngStatClass";
inline constexpr char kStationStatClass[] = "StnStatClass";
inline constexpr char kRingPortStatusClass[] = "Loopmon_TRRingPortStatus";
inline constexpr char kTimerStatsClass[] = "Loopmon_TimerStats";
inline constexpr char kDeviceInfoClass[] = "Loopmon_DeviceInfo";
inline constexpr char kFrameSizeClass[] = "Loopmon_trfrsize";
inline constexpr char kProtocolClass[] = "lmtrprotocol";
inline constexpr char kStationListClass[] = "Loopmon_StationListWndClass";
inline constexpr char kMgmStationStatClass[] = "MGMStnStatClass";
inline constexpr char kConfigClass[] = "Loopmon TRConfig";

// The style of the pop-up windows: WS_POPUP | WS_BORDER | WS_DLGFRAME |
// WS_SYSMENU.
constexpr DWORD kPopupStyle = 0x80C80000L;
// The help name every window closes.
inline constexpr char kHelpName[] = "Loopmon";
// The community indexes of the chassis and of the token ring objects.
constexpr uint16_t kChassisCommunity = 2;
constexpr uint16_t kRingCommunity = 11;

// The string table.
constexpr WORD kStrCantCreateChild = 101;    // "Can't Create Child Window."
constexpr WORD kStrCantCreateWindow = 104;   // "Can't Create Window."
constexpr WORD kStrCantCreateCommCls = 105;  // "Can't Create CommCls."
constexpr WORD kStrSetFailed = 106;          // "Set Failed."
constexpr WORD kStrReceptionFailure = 107;   // "Reception Failure."
constexpr WORD kStrHardErrors = 108;         // "Hard Errors in Management Station."
constexpr WORD kStrLowOnMemory = 1022;       // "Low on memory."

// ---- Class registration ---------------------------------------------------
// One class of the library: CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW, no
// class bytes, the arrow cursor, COLOR_WINDOW + 1, no menu; `icon` names
// a group icon of the library (null: none).
bool RegisterLoopmonClass(HINSTANCE instance, const char* name, int windowBytes, WNDPROC proc,
                          const char* icon = nullptr);
// Each window's own, in the order LibMain calls them.
bool RegisterAlarmClass(HINSTANCE instance);           // alarmlimit.cpp
bool RegisterRingStatClass(HINSTANCE instance);        // ringstats.cpp
bool RegisterStationStatClass(HINSTANCE instance);     // stnstats.cpp
bool RegisterRingPortStatusClass(HINSTANCE instance);  // ringport.cpp
bool RegisterTimerStatsClass(HINSTANCE instance);      // timerstats.cpp
bool RegisterDeviceInfoClass(HINSTANCE instance);      // deviceinfo.cpp
bool RegisterFrameSizeClass(HINSTANCE instance);       // frsize.cpp
bool RegisterProtocolClass(HINSTANCE instance);        // frsize.cpp
bool RegisterStationListClass(HINSTANCE instance);     // stationlist.cpp
bool RegisterMgmStationStatClass(HINSTANCE instance);  // mgmstats.cpp
bool RegisterConfigClass(HINSTANCE instance);          // ringconfig.cpp

// ---- What the create functions share (create.cpp) --------------------------
// The new window's owner: the parent of the calling window.
HWND OwnerOf(HWND caller);
// The banner: TITLECREATEDEVICE(instance, window, 0, x, y, id, agent, 0,
// community, "sysName").
HWND CreateBanner(HWND window, WORD id, int x, int y, const void* agent, const char* community);
// TITLEGETADDRESS of the banner into `address`, then NEWCOMMCLSSTRUCT with
// the community; 0 when there is no banner or no class.
CommClass NewCommClassFor(HWND banner, const char* community, AgentAddress* address = nullptr);
// QVLNEWWNDREFERENCE(window, caller): 1 when bound, else QVALINK's code.
uint16_t BindReference(HWND window, HWND caller);
// The failure report by texts: FAULTSHOWTEXT("Can't Create Window",
// caption); when `refusal` is a QVALINK code other than 1, its text with
// the same caption; the window destroyed when it exists. Always 0.
HWND FailByTexts(HWND window, const char* caption, uint16_t refusal = 1);
// The failure report by string ids: 105 first when the comm class failed;
// 104 over the owner; when `refusal` is a QVALINK code other than 1, its
// text captioned `caption`; the window destroyed when it exists. Always 0.
HWND FailByIds(HWND caller, HWND window, bool commClassFailed, uint16_t refusal = 1,
               const char* caption = "");

// ---- One box per outage -----------------------------------------------------
// A repeating request whose polls fail shows its failure box once, and
// again only after a poll has succeeded. True when the box is due now (and
// marks the window as in an outage).
bool OutageBegins(HWND window);
// A poll succeeded: the next failure shows its box again.
void OutageEnds(HWND window);
// The window is going: forget it.
void ForgetOutage(HWND window);

// ---- The layout reader (layout.cpp) -----------------------------------------
// The template `number` of `instance` (RCDATA), loaded and locked; its
// handle in *resource (0 when none). Null when the instance or the number
// is 0, or the template cannot be found, loaded or locked. `size`, when
// given, receives the resource's size in bytes.
const uint8_t* LoadLayoutResource(HINSTANCE instance, HGLOBAL* resource, WORD number, DWORD* size = nullptr);
// Frees a template LoadLayoutResource loaded (nothing for 0).
void FreeLayoutResource(HGLOBAL resource);
// The little-endian 16-bit and 32-bit values at any address.
WORD ReadUnalignedWord(const void* at);
DWORD ReadUnalignedLong(const void* at);
// The hidden pop-up window template `number` describes, with every child
// control, owned by `parent`; 0 after its box when it cannot be built.
HWND CreateWindowFromLayout(HWND parent, HINSTANCE instance, int x, int y, WORD number, const char* className);

// The frame size and protocol windows' bars and their scale (items 235 to
// 243), shown or hidden (frsize.cpp).
void ShowFrameSizeControls(HWND window);
void HideFrameSizeControls(HWND window);
void ShowProtocolControls(HWND window);
void HideProtocolControls(HWND window);

} // namespace loopmon

// ---- The exports ------------------------------------------------------------
extern "C" {
int FAR PASCAL LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);
int FAR PASCAL WEP(int parameter);

HWND LOOPMON_ALARMLIMITCREATE(HWND caller, WORD unused, const DWORD* agent, const uint8_t* station,
                              LPCSTR community);
HWND LOOPMON_CONFIGCREATE(WORD unused, HWND caller, int x, int y, const AgentAddress* address, LPCSTR community);
HWND LOOPMON_DEVICEINFOCREATE(HWND caller, WORD unused, int x, int y, const DWORD* agent, LPCSTR community);
HWND LOOPMON_TRFRAMESIZECREATE(HWND caller, WORD unused, int x, int y, const DWORD* agent, LPCSTR community);
HWND LOOPMON_TRPROTOCOLCREATE(HWND caller, WORD unused, int x, int y, const DWORD* agent, LPCSTR community);
HWND LOOPMON_RINGSTATCREATE(HWND caller, HINSTANCE instance, const DWORD* agent, LPCSTR community);
HWND LOOPMON_TRRINGPORTSTATUSCREATE(HWND caller, WORD unused, int x, int y, WORD board, WORD ringPort, WORD side,
                                    const DWORD* agent, LPCSTR community);
HWND LOOPMON_STATIONLISTCREATE(HWND caller, int x, int y, WORD kind, const AgentAddress* address,
                               LPCSTR community);
HWND LOOPMON_STNSTATCREATE(HWND caller, HINSTANCE instance, MacAddress station, const DWORD* agent,
                           LPCSTR community);
HWND LOOPMON_TIMERSTATSCREATE(WORD unused, HWND caller, int x, int y, MacAddress station, WORD kind,
                              const DWORD* agent, LPCSTR community);
HWND LOOPMON_MGMSTNSTATSCREATE(HWND caller, WORD unused, MacAddress station, const DWORD* agent,
                               LPCSTR community);

LRESULT CALLBACK LOOPMON_ALARMLIMITWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LOOPMON_RINGSTATWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LOOPMON_STNSTATWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LOOPMON_TRRINGPORTSTATUSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LOOPMON_TIMERSTATSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LOOPMON_DEVICEINFOWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LOOPMON_TRFRAMESIZEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LOOPMON_TRPROTOCOLWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LOOPMON_STATIONLISTWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LOOPMON_MGMSTNSTATSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LOOPMON_CONFIGWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
}
