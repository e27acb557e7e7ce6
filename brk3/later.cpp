// The library's windows of later issues: their classes are registered now
// (LibMain registers all fifteen), their procedures are the default one
// and their create functions make nothing yet, so that the status window's
// menus that open them show nothing.
#include "brk3.h"

// Gives the library's window classes and openers something to link to: eleven window procedures
// that hand each message to DefWindowProc unchanged, and create functions that return 0 without
// reading their arguments. The procedures and some create functions have C linkage, while the rest
// are C++ functions in namespace brk3. They share no state and need no order of calls.
#define BRK3_DEFAULT_PROC(name)                                                  \
    LRESULT FAR PASCAL name(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { \
        return DefWindowProc(hwnd, msg, wParam, lParam);                         \
    }

extern "C" {
// Inside extern "C" the names stay free of C++ decoration, so each procedure can be found by its
// plain name.
BRK3_DEFAULT_PROC(B3TIMERSTATSWNDPROC)
BRK3_DEFAULT_PROC(B3STATSWNDPROC)
BRK3_DEFAULT_PROC(B3SUMMARYSTATSPROC)
BRK3_DEFAULT_PROC(B3FRAMESIZEWNDPROC)
BRK3_DEFAULT_PROC(B3BOARDSUMMARYSTATSPROC)
BRK3_DEFAULT_PROC(B3PERFGRAPHWNDPROC)
BRK3_DEFAULT_PROC(B3PROTOCOLWNDPROC)
BRK3_DEFAULT_PROC(B3CHASSISWNDPROC)
BRK3_DEFAULT_PROC(B3UPSWNDPROC)
BRK3_DEFAULT_PROC(B3UPSSETUPWNDPROC)
BRK3_DEFAULT_PROC(B3REDUNDANCYPROC)

HWND FAR PASCAL B3STATSCREATE(HWND, HINSTANCE, int, int, WORD, WORD, WORD, WORD, LPCSTR, const DWORD FAR*) {
    // 0 is also what CreateWindow returns on failure, so a caller gets no handle to show or
    // destroy.
    return 0;
}
HWND FAR PASCAL B3FRAMESIZECREATE(HWND, HINSTANCE, int, int, WORD, WORD, WORD, WORD, LPCSTR, const DWORD FAR*) {
    return 0;
}
HWND FAR PASCAL B3PROTOCOLCREATE(HWND, HINSTANCE, int, int, WORD, WORD, WORD, WORD, LPCSTR, const DWORD FAR*) {
    return 0;
}
// Here the instance comes before the parent window, the reverse of the create functions around it.
HWND FAR PASCAL B3TIMERSTATSDEVICECREATE(HINSTANCE, HWND, int, int, LPCSTR, const DWORD FAR*) { return 0; }
HWND FAR PASCAL B3CHASSISCREATE(HWND, HINSTANCE, int, int, LPCSTR, const DWORD FAR*) { return 0; }
HWND FAR PASCAL B3UPSCREATE(HWND, HINSTANCE, int, int, LPCSTR, const DWORD FAR*) { return 0; }
HWND FAR PASCAL B3UPSSETUPCREATE(HWND, HINSTANCE, int, int, LPCSTR, const DWORD FAR*) { return 0; }
}

namespace brk3 {

// From here on the functions have C++ linkage, so parameter types are part of the linked name: a
// changed type here must be changed in the callers' declaration too.
HWND B3SUMMARYSTATSCREATE(HWND, HINSTANCE, int, int, LPCSTR, const DWORD FAR*) { return 0; }
HWND B3TIMERSTATSBOARDCREATE(HINSTANCE, HWND, int, int, WORD, LPCSTR, const DWORD FAR*) { return 0; }
HWND B3TIMERSTATSPORTCREATE(HINSTANCE, HWND, int, int, WORD, WORD, LPCSTR, const DWORD FAR*) { return 0; }
HWND B3BOARDSUMMARYSTATSCREATE(HWND, HINSTANCE, int, int, WORD, LPCSTR, const DWORD FAR*) { return 0; }
HWND B3RedundancyCreate(HINSTANCE, HWND, int, int, LPCSTR, const DWORD FAR*) { return 0; }
HWND CreateB3DeviceGraph(HINSTANCE, HWND, int, int, LPCSTR, const DWORD FAR*) { return 0; }
HWND CreateB3BoardGraph(HINSTANCE, HWND, int, int, WORD, LPCSTR, const DWORD FAR*) { return 0; }
HWND CreateB3PortGraph(HINSTANCE, HWND, int, int, DWORD, LPCSTR, const DWORD FAR*) { return 0; }

} // namespace brk3
