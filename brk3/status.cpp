// The BRK3 status window ("B3Status", "BRK3 Status"). Until its window is
// written the create function makes nothing and the procedure is the
// default one.
#include "brk3.h"

extern "C" {

HWND FAR PASCAL B3STATUSCREATE(HWND, int, int, const DWORD FAR*, LPCSTR) { return 0; }

LRESULT FAR PASCAL B3STATUSWINDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
}
