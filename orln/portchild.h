// The board-port controls of the redundancy windows: one KNOBLIB
// "BoardPortWindow" control a board, driven with KNOBLIB's codes
// (knoblib.h), and the port roles of circuit members. Shared by
// compilation: every library with a redundancy window builds portchild.cpp
// into itself unchanged and tells it, through `g_portChildTableWord`, which
// of its holder's window words keeps the control table (ORLN word 2, BRK3
// word 18). The table is a movable, zero-filled local block of eight
// 16-bit handles, entry k - 1 for slot k; a control's child id is its slot.
// Failures of the table's lock are the holder's error 1193 ("Fatal
// Error:Local Lock", FAULTSHOWID of the library `g_cellsInstance`, owned
// by the holder), and the operation is skipped.
#pragma once

#include <cstdint>

#include "windows.h"

// The holder's window word of the control table.
extern int g_portChildTableWord;

constexpr WORD kStrLocalLock = 1193;   // "Fatal Error:Local Lock"
constexpr WORD kStrGlobalLock = 1190;  // "Fatal Error: Glocal Lock"
constexpr int kPortChildSlots = 8;
constexpr UINT kPortChildTableBytes = kPortChildSlots * sizeof(WORD);

// The port state of a circuit member from its redundancy type and status
// as the agent reports them: type 1 gives 15 (not used); 2 gives 12 when
// the status is 2 (active), else 10; 3 gives 13 when active, else 11; any
// other type 14 (no role).
WORD RedundancyRoleCode(LONG type, LONG status);

// Loads "knoblib.dll" for `holder` (at its WM_CREATE): the module, or 0
// after the box "Cannot load KNOBLIB.DLL" (OK, owned by the holder's
// parent, captioned `createName`) when loading failed.
HINSTANCE LoadBoardPortLibrary(HWND holder, LPCSTR createName);

// Creates the control of `slot` (1 to 8) at (x, y), 10 x 10 (the control
// sizes itself), with `style`, in `instance`, unless the slot has one, and
// sends it KNOBSETBOARD with the slot; its handle, or 0 when none was made
// (KNOBLIB missing, a slot out of range, a failed lock).
HWND CreatePortChild(HWND holder, WORD slot, int x, int y, DWORD style, HINSTANCE instance);
// The usual place of a slot's control: x = (8 - slot) x (spacing - 1) + 11,
// y = 66.
POINT PortChildPlace(WORD slot, int spacing);
constexpr DWORD kPortChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER;
// The control of `slot`, 0 when it has none.
HWND PortChild(HWND holder, WORD slot);
// 1 when the slot has a control and KNOBGETPORTSTATE for the port (the low
// word of `port`) answers anything but 14; else 0.
int IsPortChildUsable(HWND holder, WORD slot, LPARAM port);
// Destroys the slot's control and clears its entry: 1 when one was
// destroyed, 0 when there was none.
int DestroyPortChild(HWND holder, WORD slot);
// DestroyPortChild for every slot of `boardMap` (bit k - 1 for slot k).
void DestroyPortChildren(HWND holder, WORD boardMap);
// Every port of the controls of `boardMap` back to 14 (no role): a
// dual-port board's places 2 and 5, the other places of it staying plain
// (1).
void ClearPortRoles(HWND holder, WORD boardMap);
// The port count of a board as its control draws it: `ports` places, or
// for a dual-port board (IsDualPortBoardType) six of which only 2 and 5
// are ports; set, with every place's start state, only when the control
// draws another count.
void SetPortChildCount(HWND holder, WORD slot, DWORD ports);
