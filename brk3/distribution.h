// The frame size and protocol windows: how the frames of the device, one
// board or one port divide into classes (seven sizes, nine protocol
// families), each row a count, its share in per cent and a bar or a pie
// slice, as totals or changes per poll. One window procedure and one
// creation for both; each window gives its table (frsize.cpp,
// protocol.cpp).
#pragma once

#include <cstdint>

#include "windows.h"

namespace brk3 {

constexpr int kMaxDistributionRows = 9;

struct DistributionTable {
    const char* className;
    WORD templates[3];         // device, board, port
    const char* requestName;
    uint16_t flagA;            // of every attribute
    int rows;
    // The attribute of counts block place p at level l is firstAttr[l] + p,
    // its object objects[l][p].
    uint16_t firstAttr[3];
    const char* objects[3][kMaxDistributionRows];
    // The counts block place each screen row shows, row 0 first.
    int placeOfRow[kMaxDistributionRows];
    COLORREF colours[kMaxDistributionRows];  // row 0 first
    int firstPercent, scale, firstBar, pie;  // count items are 212 + 2 × place
    int barWidth;
    int pieX, pieSize, pieY[3];
    RECT frames[2];            // at device level; 20 lower a level
    LONG helpTopics[3];
};

HWND CreateDistributionWindow(const DistributionTable& t, HWND parent, HINSTANCE instance, int x, int y, WORD board,
                              WORD port, WORD zero, WORD level, LPCSTR community, const DWORD FAR* address);
LRESULT DistributionWindowProc(const DistributionTable& t, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A share in whole per cent: count × 100 / total, truncated, and one more
// when what was cut off is above one half (12.5 gives 12, 12.51 13).
uint32_t DistributionPercent(uint32_t count, double total);

} // namespace brk3
