// The library's windows of later issues: their classes are registered now
// (LibMain registers all fifteen), their procedures are the default one
// and their create functions make nothing yet, so that the status window's
// menus that open them show nothing.
#include "brk3.h"

#define BRK3_DEFAULT_PROC(name)                                                  \
    LRESULT FAR PASCAL name(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { \
        return DefWindowProc(hwnd, msg, wParam, lParam);                         \
    }

extern "C" {
BRK3_DEFAULT_PROC(B3ALARMWNDPROC)
BRK3_DEFAULT_PROC(B3SOURCEADDRESSINGPROC)
BRK3_DEFAULT_PROC(B3PORTASSOCIATIONPROC)

HWND FAR PASCAL B3ALARMCREATE(HWND, HINSTANCE, int, int, WORD, WORD, WORD, WORD, LPCSTR, const DWORD FAR*) {
    return 0;
}
}

namespace brk3 {

HWND B3SOURCEADDRESSINGCREATE(HWND, HINSTANCE, int, int, WORD, WORD, LPCSTR, const DWORD FAR*) { return 0; }
HWND B3PORTASSOCIATIONCREATE(HWND, HINSTANCE, int, int, WORD, LPCSTR, const DWORD FAR*) { return 0; }

} // namespace brk3
