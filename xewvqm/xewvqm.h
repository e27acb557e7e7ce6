// XEWVQM, the library of the Ethernet/WAN module: its shared declarations.
// The platform loads the library and calls XEBRSTATUSCREATE to open the
// module's bridge status window; the configuration window, the bridge and
// port performance graphs and the special filter database are opened
// from it.
#pragma once

#include <hubplatform.h>
#include <pollkit.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "windows.h"

// ---- The exports -------------------------------------------------------------
// Ordinals: 1 WEP, 2 XEBRSTATUSCREATE; LibMain by name only. The window
// procedures are not exported.
extern "C" {
// The bridge status window of the module whose agent `deviceId` points at
// (its 32-bit device identifier: the IPv4 address's octets, the first in
// the low byte), read with `community`; owned by `parent`, hidden until
// the platform shows it. 0 once it has shown why it could not be made.
HWND FAR PASCAL XEBRSTATUSCREATE(HINSTANCE instance, HWND parent, int x, int y, const DWORD FAR* deviceId,
                                 LPCSTR community);
}

// The platform calls XEBRSTATUSCREATE in this form.
static_assert(std::is_same_v<decltype(&XEBRSTATUSCREATE), hubplatform::InstanceXYIdCreate>);

namespace xewvqm {

// The library's own instance handle, kept by LibMain: the instance of every
// window, control, icon, menu and string the library makes or loads.
extern HINSTANCE g_instance;

// The community buffer the configuration windows share (TITLEGETCOMMUNITY
// of their banner).
constexpr size_t kCommunitySize = 32;
extern char g_community[kCommunitySize];

// The help file of every window.
constexpr const char kHelpFile[] = "xewvqm";

// ---- Window classes, in the order LibMain registers them ------------------------
constexpr const char kStatusClass[] = "XEWBrStat";                      // 32 extra bytes
constexpr const char kSpecialDbClass[] = "XewCommonfiltdb1";            // 18
constexpr const char kPerfGraphClass[] = "XEWVQM Performance Graph";    // 30
constexpr const char kConfigClass[] = "XEWConfig";                      // 6

// Registers one class with the library's style (CS_GLOBALCLASS |
// CS_HREDRAW | CS_VREDRAW, arrow cursor, COLOR_WINDOW + 1, no icon, no
// menu); false when the window layer refused it.
bool RegisterLibraryClass(HINSTANCE instance, const char* name, WNDPROC proc, int extraBytes);

// Each window's registration (its own source).
bool RegisterStatusClass(HINSTANCE instance);
bool RegisterSpecialDbClass(HINSTANCE instance);
bool RegisterPerfGraphClass(HINSTANCE instance);
bool RegisterConfigClass(HINSTANCE instance);

// ---- Strings (the device libraries' numbering) ----------------------------------
constexpr WORD kStrCantCreateChild = 1002;
constexpr WORD kStrSetFailedConfig = 1006;
constexpr WORD kStrOutOfMemory = 1021;
constexpr WORD kStrSetFailedGraph = 1182;
constexpr WORD kStrNotResponding = 1305;
constexpr WORD kStrSetFailed = 1306;
constexpr WORD kStrReceptionFailure = 1307;
constexpr WORD kStrStatusCaption = 1000;      // "XEWVQM Status"
constexpr WORD kStrGraphCaption = 1170;       // "XEWVQM Performance Graph"
constexpr WORD kStrPortGraphCaption = 1171;   // "Port Performance Graph"
constexpr WORD kStrBridgeStatus = 1300;       // "Bridge Status"

// ---- What the status window opens -------------------------------------------------
// Each returns the window made (hidden) or 0 once it has shown why not;
// the status window shows it with ShowWindowIfValid. `ip` points at the
// agent's IPv4 address (network order); `community` is the status
// window's (its banner's): the sub-windows read and set with it, and with
// the engines' default-community setting when it is empty.
//
// The configuration window (config.cpp).
HWND CreateConfigWindow(HWND owner, int x, int y, const void* ip, const char* community);
// The bridge (`level` 0, `port` 0) or one port's (`level` 1) performance
// graph over the bridge's `ports` ports (perfgraph.cpp).
HWND CreatePerfGraphWindow(HINSTANCE instance, HWND parent, int x, int y, int port, int level, int ports,
                           const void* ip, const char* community);
// The special filter database (filterdb.cpp): ports shown as numbers when
// `portNaming` is 0; `agent` the record the caller read from its banner.
HWND CreateSpecialDbWindow(HWND parent, WORD portNaming, const AgentAddress* agent, const char* community);

// The date (`time` false) or time field `fieldId` of `window` offered in
// the prompt "New XEWVQM Date:" or "New XEWVQM Time:"; true with the
// confirmed entry in the device's form ("mmddyy", "hhmmss") in `digits`.
bool PromptDeviceClock(HWND window, int fieldId, bool time, char (&digits)[9]);

// The community a sub-window uses: `community`, or "" for none, which the
// engines replace at send time with their default-community setting (as
// for every window), not a fixed "tovask" of the library's own.
inline const char* SubWindowCommunity(const char* community) { return community ? community : ""; }

} // namespace xewvqm
