// The protocol frame breakdown window ("KVar4_Protocol"), opened by the performance graph.
// (Stub: its owner writes the window.)
#include "kvar4.h"

namespace kvar4 {

bool RegisterProtocolClass(HINSTANCE instance) { return RegisterLibraryClass(instance, kProtocolClass, KVAR4_PROTOCOLWNDPROC, 30); }

} // namespace kvar4

LRESULT FAR PASCAL KVAR4_PROTOCOLWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
