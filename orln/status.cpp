// The status window "OlStatus" (its create function and procedure).
#include "orln.h"

namespace orln {

bool RegisterStatusClass(HINSTANCE instance) {
    return RegisterLibraryClass(instance, kStatusClass, OLSTATUSWINDPROC, kStatusExtraBytes);
}

} // namespace orln

extern "C" {

HWND FAR PASCAL OLSTATUSCREATE(HINSTANCE, HWND, int, int, const DWORD FAR*, LPCSTR) { return 0; }

LRESULT FAR PASCAL OLSTATUSWINDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
}
