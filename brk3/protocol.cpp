// The protocol window ("b3protocol"): the device's, a board's or a port's
// frames by protocol family (TCP/IP, OSI, DECnet, XNS, Novell, AppleTalk,
// Banyan, Velmo, other), counts and shares, as bars or a pie. The counts
// arrive in another order than the rows show them.
#include "brk3.h"
#include "distribution.h"

namespace brk3 {
namespace {

#define B3_PROTOCOLS(level)                                                                                     \
    {level "OSIFrames", level "NovellFrames", level "BanyanFrames", level "DECNetFrames", level "XNSFrames",     \
     level "IPFrames", level "VelmoFrames", level "AppletalkFrames", level "OtherFrames"}
const DistributionTable kProtocols = {
    kProtocolClass,
    {1412, 1413, 1414},
    "BRK3_PROTOCOL",
    0,
    9,
    {2, 12, 22},
    {B3_PROTOCOLS("device"), B3_PROTOCOLS("board"), B3_PROTOCOLS("port")},
    // The rows: IP, OSI, DECnet, XNS, Novell, AppleTalk, Banyan, Velmo,
    // other.
    {5, 0, 3, 4, 1, 7, 2, 6, 8},
    {0x0000FF, 0x00FF00, 0x8000FF, 0x00FFFF, 0xC0C0C0, 0xFFFF00, 0xFF00FF, 0xFF8000, 0x0080FF},
    229, 238, 239, 248,
    162,
    250, 140, {57, 78, 94},
    {{218, 207, 272, 253}, {271, 207, 334, 253}},
    {4273, 4275, 4277},
};
#undef B3_PROTOCOLS

} // namespace
} // namespace brk3

using namespace brk3;

extern "C" {

HWND FAR PASCAL B3PROTOCOLCREATE(HWND parent, HINSTANCE instance, int x, int y, WORD board, WORD port, WORD zero,
                                 WORD level, LPCSTR community, const DWORD FAR* address) {
    return CreateDistributionWindow(kProtocols, parent, instance, x, y, board, port, zero, level, community,
                                    address);
}

LRESULT FAR PASCAL B3PROTOCOLWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DistributionWindowProc(kProtocols, hwnd, msg, wParam, lParam);
}

} // extern "C"
