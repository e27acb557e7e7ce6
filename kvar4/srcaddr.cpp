// The source addresses window ("ORLNSourceAddresses"), opened by KVAR4_SRCADDRCREATE.
// (Stub: its owner writes the window.)
#include "kvar4.h"

namespace kvar4 {

bool RegisterSrcAddrClass(HINSTANCE instance) { return RegisterLibraryClass(instance, kSrcAddrClass, KVAR4_SRCADDRWNDPROC, 16); }

} // namespace kvar4

HWND FAR PASCAL KVAR4_SRCADDRCREATE(HWND, HINSTANCE, int, int, int, int, WORD, const void FAR*) {
    return 0;
}

LRESULT FAR PASCAL KVAR4_SRCADDRWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
