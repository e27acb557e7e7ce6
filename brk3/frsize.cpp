// The frame size window ("b3frsize"): the device's, a board's or a port's
// frames in seven size classes (runts, 64-127, 128-255, 256-511, 512-1023
// and 1024-1518 bytes, giants), counts and shares, as bars or a pie.
#include "brk3.h"
#include "distribution.h"

namespace brk3 {
namespace {

const DistributionTable kFrameSizes = {
    kFrameSizeClass,
    {1409, 1410, 1411},
    "BRK3_FRAMESIZE",
    1,
    7,
    {1, 8, 15},
    {{"deviceRunts", "device64To127Frames", "device128To255Frames", "device256To511Frames", "device512To1023Frames",
      "device1024To1518Frames", "deviceGiantFrames"},
     {"boardRunts", "board64To127Frames", "board128To255Frames", "board256To511Frames", "board512To1023Frames",
      "board1024To1518Frames", "boardGiants"},
     {"ethernetP.portRunts", "port64To127Frames", "port128To255Frames", "port256To511Frames", "port512To1023Frames",
      "port1024To1518Frames", "portGiants"}},
    {0, 1, 2, 3, 4, 5, 6},
    {0x0000FF, 0x00FF00, 0x8000FF, 0x00FFFF, 0xC0C0C0, 0xFFFF00, 0xFF00FF},
    225, 232, 233, 240,
    152,
    250, 120, {45, 65, 85},
    {{218, 170, 272, 216}, {271, 170, 334, 216}},
    {4223, 4225, 4227},
};

} // namespace
} // namespace brk3

using namespace brk3;

extern "C" {

HWND FAR PASCAL B3FRAMESIZECREATE(HWND parent, HINSTANCE instance, int x, int y, WORD board, WORD port, WORD zero,
                                  WORD level, LPCSTR community, const DWORD FAR* address) {
    return CreateDistributionWindow(kFrameSizes, parent, instance, x, y, board, port, zero, level, community,
                                    address);
}

LRESULT FAR PASCAL B3FRAMESIZEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DistributionWindowProc(kFrameSizes, hwnd, msg, wParam, lParam);
}

} // extern "C"
