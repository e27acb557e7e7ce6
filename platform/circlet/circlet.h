// CIRCLET: the token ring map of the station list windows. A child window
// that draws a ring's stations in the order they are added, the first
// (the managing station) marked, each with its name and address, and
// reports a click on a station to the window it was told to notify.
// Shared, loaded with the libraries that show it.
//
// Addresses: the map keeps every address in canonical form. A station
// added while the form is MAC (CIRCLETM_SETADDRFORM 1) is turned back on
// entry, since its adder stores addresses in its current form; the map
// shows addresses in the current form and reports a click's in canonical
// form.
#pragma once

#include <cstdint>

#include "windows.h"

// Messages to the map, and the one it sends.
constexpr UINT CIRCLETM_SETADDRFORM = 0x545;   // wParam 0 canonical, 1 MAC
constexpr UINT CIRCLETM_SIZE = 0x546;          // the parent's WM_SIZE, posted on
constexpr UINT CIRCLETM_SETNOTIFY = 0x547;     // wParam the code, LOWORD(lParam) the window
constexpr UINT CIRCLETM_ADDSTATION = 0x548;    // wParam the number, lParam a MapStationRecord*
constexpr UINT CIRCLETM_549 = 0x549;           // ready: the map draws from now on
constexpr UINT CIRCLETM_RINGCOMPLETE = 0x54A;  // the ring is closed
constexpr UINT CIRCLETM_STATIONCLICK = 0x54B;  // to the notify window: wParam the code, lParam a MapStationRecord*
constexpr UINT CIRCLETM_CLEAR = 0x54C;         // forget every station

// The flag word of a station.
constexpr uint32_t CIRCLET_FIRST = 0x8000;     // the managing station
constexpr uint32_t CIRCLET_NOMENU = 0x4000;    // the station offers no menu (byte 7's 0x40)

// The 39-byte map station record of CIRCLETM_ADDSTATION and
// CIRCLETM_STATIONCLICK (little-endian, packed).
#pragma pack(push, 1)
struct MapStationRecord {
    uint8_t address[6];
    uint32_t flags;
    uint16_t board;
    uint16_t port;
    int16_t x, y;  // a click's screen position (ignored when added)
    char name[21];
};
#pragma pack(pop)
static_assert(sizeof(MapStationRecord) == 39, "the map station record is 39 bytes");

extern "C" {
// A map child of `parent` over `area` (parent client coordinates) holding
// at most `most` stations (further ones are ignored); `kind` and
// `defaults` are accepted and not read. 0 when it cannot be made.
HWND CIRCLETCREATEMAP(HWND parent, const RECT* area, WORD kind, WORD most, int16_t defaults);

// ---- Read back (tests and pictures) ----------------------------------------
// The number of stations the map holds, in ring order.
int CIRCLETSTATIONCOUNT(HWND map);
// Station n (from 0) as the map shows it: its address in the shown form,
// its name, flags, board and port; x and y the centre of its mark in the
// map's client area. False when there is none.
BOOL CIRCLETSTATIONAT(HWND map, int n, MapStationRecord* out);
// True once CIRCLETM_RINGCOMPLETE came and no CIRCLETM_CLEAR since.
BOOL CIRCLETRINGCOMPLETE(HWND map);
}
