// The board-control services of the status window that the libraries of
// the later template hubs build from this source into themselves: what
// puts a board reply into a TORV board control, reads the backplane-bus
// (HLM) values a control keeps, shows the load of a port pair, keeps the
// drawn HLM span, and paints the chassis bevels. They need nothing of the
// status window but its board controls (child ids = slot - 1), the span
// record in window word 18 and, for the bevels, the library's own
// `brk3::g_bevelFrames`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "windows.h"

namespace brk3 {

constexpr int kSlots = 8;
constexpr int kTablePorts = 24;       // ports of a slot the board table keeps
constexpr int kWordSpan = 18;         // the window word of the HlmSpan record

// One slot of the status window's board table: six arrays of 24 values by
// port - 1, in this order: last packet count, a sampled flag (1 once the
// port has a first sample), last byte count, last collision sum, tick of
// the last sample, last value of the chosen counter column.
struct SlotRecord {
    uint32_t packets[kTablePorts];
    uint32_t sampled[kTablePorts];
    uint32_t bytes[kTablePorts];
    uint32_t collisions[kTablePorts];
    uint32_t ticks[kTablePorts];
    uint32_t kind[kTablePorts];
};
static_assert(sizeof(SlotRecord) == 576);
static_assert(offsetof(SlotRecord, bytes) == 192 && offsetof(SlotRecord, ticks) == 384);

// The board control of child id `id` (0 to 7), 0 when there is none.
HWND BoardControl(HWND hwnd, int id);
// One port's load from its byte counter against the slot's record, in
// hundredths of a percent of 10 Mbit/s, at most 0xFFFF; the first sample
// only keeps the counter and the tick.
void ShowOnePortLoad(HWND control, WORD port, uint32_t bytes, SlotRecord& record);

// The HlmSpan record (a global block of 10 bytes in window word 18): reset
// at a chain start with the bus.
void ResetHlmSpan(HWND hwnd);
// Marks the span as shown for the cycle's bus reply; false when the record
// cannot be locked.
bool MarkHlmSpanShown(HWND hwnd);

// Where a library draws its chassis bevels (PaintBevelFrames): the left
// bevel of n columns from (x0, y0), L high in all; the top bevel of n rows
// from (x1, y1), W long in all.
struct BevelGeometry {
    int x0, y0, n, L;
    int x1, y1, W;
};
// Defined by each library that builds these services.
extern const BevelGeometry g_bevelFrames;

} // namespace brk3

// Each takes the window and a board control id and does nothing (or
// answers 0) when the control does not exist.
// The Ethernet board reply of template 402: port count at byte 25, type at 29.
void ShowBoardPortsAndType(HWND window, int id, const uint8_t FAR* reply);
// The token ring board reply of template 406: port count at byte 8, type
// at 12, ring-port value at 16.
void ShowRingBoardPortsAndType(HWND window, int id, const uint8_t FAR* reply);
void ShowRingBoardPortsAndValue(HWND window, int id, const uint8_t FAR* reply);
void SET_TR_BOARD_SPEED(HWND dialog, int id, DWORD speed);
WORD GET_TR_BOARD_SPEED(HWND dialog, int id);
WORD GET_HLM_LEFT(HWND dialog, int id);
WORD GET_HLM_RIGHT(HWND dialog, int id);
WORD GET_HLM_BYPASS(HWND dialog, int id);
WORD GET_HLM_LEFTARC(HWND dialog, int id);
WORD GET_HLM_RIGHTARC(HWND dialog, int id);
WORD GET_HLM_BYPASSLINE(HWND dialog, int id);
WORD GET_HLM_STATE(HWND dialog, int id);
// The load of a port pair reply (port numbers at bytes 20 and 24, byte
// counters at 52 and 56) against the slot's record (previous byte counters
// at byte 192, previous ticks at 384, by port number - 1); a port number
// outside 1 to 24 is left out (and traced).
void ShowPortLoad(HWND window, int id, const uint8_t FAR* reply, uint8_t FAR* slotRecord);
// The bus reply of template 417 (left, right, bypass, slot): applied to the
// board controls and the span record; answers 406, the chain's next.
WORD HandleHlmConnectionReply(HWND window, const uint8_t FAR* reply);
// Erases the drawn span when it is shown.
void ClearHlmSpan(HWND window);
// Sets (on 1) or clears (on 0) the span's marks from board `lower` up to
// board `upper`: the right arc of the upper board, the left arc of the
// lower one and the bypass line of each board between.
void DrawHlmSpan(HWND window, int upper, int lower, WORD on);
// The chassis outline of the status window, with the selected brush, where
// `brk3::g_bevelFrames` puts it.
void PaintBevelFrames(HDC dc);
