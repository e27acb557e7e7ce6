// The detail breakdown window ("KVar4_Detailgraph"), opened by the performance graph.
// (Stub: its owner writes the window.)
#include "kvar4.h"

namespace kvar4 {

bool RegisterDetailClass(HINSTANCE instance) { return RegisterLibraryClass(instance, kDetailClass, KVAR4_DETAILGRAPHWNDPROC, 30); }

} // namespace kvar4

LRESULT FAR PASCAL KVAR4_DETAILGRAPHWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
