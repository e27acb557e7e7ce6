// The statistics window ("k4_stat"), opened by KVAR4_STATCREATE.
// (Stub: its owner writes the window.)
#include "kvar4.h"

namespace kvar4 {

bool RegisterStatClass(HINSTANCE instance) { return RegisterLibraryClass(instance, kStatClass, KVAR4_STATWNDPROC, 20); }

} // namespace kvar4

HWND FAR PASCAL KVAR4_STATCREATE(HWND, HINSTANCE, int, int, int, int, int, WORD, const void FAR*, LPCSTR) {
    return 0;
}

LRESULT FAR PASCAL KVAR4_STATWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
