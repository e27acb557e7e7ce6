// The frame size and protocol distribution windows: not built yet.
#include <faultlib.h>

#include "loopmon.h"

using namespace loopmon;

bool loopmon::RegisterFrameSizeClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kFrameSizeClass, 6, LOOPMON_TRFRAMESIZEWNDPROC);
}

bool loopmon::RegisterProtocolClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kProtocolClass, 6, LOOPMON_TRPROTOCOLWNDPROC);
}

extern "C" {

LRESULT CALLBACK LOOPMON_TRFRAMESIZEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK LOOPMON_TRPROTOCOLWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND LOOPMON_TRFRAMESIZECREATE(HWND caller, WORD, int, int, const DWORD*, LPCSTR) {
    FAULTSHOWID(Instance(), kStrCantCreateWindow, OwnerOf(caller));
    return 0;
}

HWND LOOPMON_TRPROTOCOLCREATE(HWND caller, WORD, int, int, const DWORD*, LPCSTR) {
    FAULTSHOWID(Instance(), kStrCantCreateWindow, OwnerOf(caller));
    return 0;
}

}  // extern "C"
