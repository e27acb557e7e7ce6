// The performance graph window ("K4PerformanceGraph"), opened by KVAR4_PERFGRAPHCREATE.
// (Stub: its owner writes the window.)
#include "kvar4.h"

namespace kvar4 {

bool RegisterPerfGraphClass(HINSTANCE instance) { return RegisterLibraryClass(instance, kPerfGraphClass, KVAR4_PERFGRAPHWNDPROC, 34); }

} // namespace kvar4

HWND FAR PASCAL KVAR4_PERFGRAPHCREATE(HWND, HINSTANCE, int, int, int, int, int, WORD, const void FAR*, LPCSTR) {
    return 0;
}

LRESULT FAR PASCAL KVAR4_PERFGRAPHWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
