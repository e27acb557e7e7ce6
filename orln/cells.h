// The board and port cells of a status window's front panel: the helpers
// that put values into its TORV board controls (child id slot − 1) and the
// rules that turn what the agent reports into cells. Shared by
// compilation: BRK3 and the libraries of the later hubs build cells.cpp
// into themselves unchanged; each sets `g_cellsInstance` to its own
// instance in its LibMain (the instance of the boxes, icons and labels).
// Every helper taking a window and a child id does nothing (or answers 0)
// when that child does not exist.
#pragma once

#include <cstddef>
#include <cstdint>

#include "windows.h"

// The library instance the helpers use.
extern HINSTANCE g_cellsInstance;

// ---- Shown ports of a board control (port indexes from 0) ------------------
void SET_BOARD_TOP_PORT(HWND window, int childId, WORD port);
WORD GET_BOARD_TOP_PORT(HWND window, int childId);
void SET_BOARD_BOTTOM_PORT(HWND window, int childId, WORD port);
WORD GET_BOARD_BOTTOM_PORT(HWND window, int childId);

// ---- Windows other windows created -----------------------------------------
// Shows the window (SW_SHOW) when it is one; nothing otherwise.
void ShowWindowIfValid(HWND window);
// Shows the window a create function answered, or reports 1001 "Can't
// create window." (FAULTSHOWID, owned by `owner`) when it is no window.
void ShowOrReportWindow(HWND owner, HWND window);

// The redundancy windows' two timing fields at (x, y): "helvtext" labels
// 1004 "Polling Interval" and 1005 "Test Time of Day", bordered
// right-aligned value fields 1006 and 1007 beside them, and a "poptext"
// pop button 1008 and 1009 beside each; 1 when all were made, 0 at the
// first that could not be.
int CreateCircuitTimingFields(HWND window, int x, int y);

// ---- Board types -------------------------------------------------------------
// 1 in the low word for 0x10000 and 0x10001 (a dual-port board, drawn with
// six port places of which 2 and 5 are used), else 0.
DWORD IsDualPortBoardType(DWORD type);
// 1 for the boards without link and segment status (type 182 and 1 to 12).
int IsAdminOnlyBoardType(DWORD type);
// The module's own bridge board (slot 1).
constexpr DWORD kBridgeBoardType = 185;

// ---- A board's cells -------------------------------------------------------
// TORVSETPORTCOUNT.
void SetBoardPortCount(HWND window, int childId, DWORD ports);
// The board type's low word, then the text HANDYBOARDTYPETEXT gives for it.
void SetBoardType(HWND window, int childId, DWORD type);
// TORVSETBOARDCHANNEL with the library's icons, then the channel strip
// (0, 21)-(30, 37) of the control is repainted. `slot` from 1.
void SetBoardChannel(HWND window, WORD channel, int slot);
// The ports shown after a board's port count is known: all up to 12 (top 0,
// bottom count − 1); a longer board whose top port is still 0 shows 0 to
// 9 and keeps its scroll position otherwise.
void SetShownPorts(HWND window, int childId, DWORD ports);
// The next slot above `slot` (0 to 8) whose bit is in `mask`; 9 when none.
int NextBoardSlot(BYTE mask, int slot);

// ---- Network channels --------------------------------------------------------
// CommunityIndex 3, 4, 5 (networks A, B, C) give 5, 6, 7; 6 (stand-alone)
// 8; 14 (none) 0; any other -1 (the caller traces it and shows 0).
int ChannelCodeOfNetwork(WORD communityIndex);
// An "hlmConnect" value (0 to 3) as TORV's channel code (5 to 8); -1
// outside that range.
int ChannelCodeOfConnection(LONG connect);

// ---- Display modes -------------------------------------------------------------
// The command ids of the display menu.
enum DisplayMode : WORD {
    kModeErrors = 700, kModeCollisions = 701, kModeOow = 704, kModeGiants = 705, kModeAlignment = 706,
    kModeCrc = 707, kModeRunts = 708, kModeOsi = 709, kModeNovell = 710, kModeBanyan = 711, kModeDecnet = 712,
    kModeXns = 713, kModeIp = 714, kModeVelmo = 715, kModeAppleTalk = 716, kModeOther = 717, kMode64 = 718,
    kMode128 = 719, kMode256 = 720, kMode512 = 721, kMode1024 = 722, kModeLoad = 723, kModePortType = 750,
    kModeAdminLink = 751, kModeAdmin = 752, kModeLink = 753,
};
// One row of the display mode table.
struct DisplayModeInfo {
    WORD mode;
    const char* menuText;
    const char* buttonText;
    WORD viewMode;      // TORVSETVIEWMODE of the boards
    WORD offset;        // request offset k from the port base
    const char* object; // the statistic ("rptrPortPktStatsErrors"), or null
    WORD objectOffset;  // its attribute offset
    WORD programOffset; // the program's attribute offset (0: none)
};
// The row of `mode`; null for a mode outside the table.
const DisplayModeInfo* FindDisplayMode(WORD mode);
// Every row, in the table's order (700 first), and their number.
const DisplayModeInfo* DisplayModes(size_t* count);
// The mode button's text; always 1.
int SetDisplayModeText(HWND window, WORD mode, int childId);
// The request offset k of the mode (2 for modes outside the table).
WORD DisplayModeOffset(WORD mode);
// The boards' view modes for `mode`: the statistic modes switch slots 2 to
// 8 to 5 (slot 1, the bridge board, keeps its own), "Port Type" all eight
// to 4, every other mode all eight to 0.
void SetBoardViewModes(HWND window, WORD mode);
constexpr bool IsStatisticMode(WORD mode) { return mode >= kModeErrors && mode <= kModeLoad; }
// The attribute offsets of the packets counter and the bytes counter, and
// of the "Load" program.
constexpr WORD kPacketsOffset = 9, kBytesOffset = 5, kLoadProgramOffset = 6, kTopoOffset = 7;

// ---- Port ids ------------------------------------------------------------------
// base = slot × 2000 + port × 60 (port from 1); request and attribute ids
// are the base plus an offset.
constexpr DWORD PortBase(DWORD slot, DWORD port) { return slot * 2000 + port * 60; }
struct PortId {
    DWORD slot, port, offset;
};
constexpr PortId DecodePortId(DWORD id) {
    DWORD slot = id / 2000;
    DWORD port = (id - slot * 2000) / 60;
    return {slot, port, id - slot * 2000 - port * 60};
}
// Port ids decode back only while base + 51 stays below the next slot's
// base: ports beyond 32 would be drawn on the next board, so a board's
// per-port requests stop at port 32 (the caller traces the rest).
constexpr DWORD kMaxPortsPerBoard = 32;
static_assert(PortBase(1, kMaxPortsPerBoard) + 51 < PortBase(2, 0));
// A statistic or load value (hundredths of a percent, as a double) as the
// 16-bit value of a port: NaN and anything below 0 give 0, anything above
// 10000 gives 10000 (a quiet interval, counters that fall, errors above
// packets), else truncated.
WORD PortValueOf(double value);
// Offsets of the status request's attributes.
constexpr WORD kStatusOffset = 1, kAdminOffset = 2, kLinkOffset = 3, kAdminLinkOffset = 4;
// The segment status shares the status request's own offset.
constexpr WORD kSegmentOffset = 1;

// ---- Programs (POLLKIT composite words) ---------------------------------------
// Each writes its words into `out` (room for kMaxProgramWords) with the
// attribute words set to the given ids, and answers how many.
constexpr size_t kMaxProgramWords = 48;
// statistic × 10000 ÷ packets, on differences.
size_t StatisticProgram(WORD statistic, WORD packets, WORD* out);
// d(bytes) × 200 ÷ (d(milliseconds) × 25), the division left out when no
// milliseconds passed.
size_t LoadProgram(WORD bytes, WORD* out);
// The admin and link state code: admin 1 gives 2; not 1 or 2 gives 0; 2
// with segment 2 gives 3; 2 with link 1 gives 19; otherwise 1.
size_t AdminLinkProgram(WORD admin, WORD segment, WORD link, WORD* out);

// ---- Port state codes (TORVSETPORTSTATE) --------------------------------------
BYTE AdminStateCode(LONG admin);      // 1 → 2, 2 → 1, else 0
BYTE LinkStateCode(LONG link);        // 1 → 4, 2 → 8, else 21
BYTE BridgePortStateCode(LONG state); // 1..6 → 22..27, else 0

// ---- Source address search ------------------------------------------------------
// The library's flag, set while source ports flash.
extern BOOL g_sourcePortsFlashing;
// TORVFLASHPORT on port − 1 of the control of slot − 1; the label `labelId`
// ("Source Ports\r\nare Flashing.\r\nClick to stop.") is made when missing
// (1021 "Out of memory." when it cannot be, flashing goes on); the mouse is
// captured and `*flag` set. Nothing for a slot outside 1 to 8 or port 0.
void FlashSourcePort(HWND window, BYTE slot, BYTE port, BOOL FAR* flag, int labelId);
// Ends the flashing: the label goes, every port of every board control
// stops flashing, the capture is released and `*flag` cleared.
void StopFlashingPorts(HWND window, BOOL FAR* flag, int labelId);
