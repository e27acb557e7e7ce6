// The ring port status window: not built yet. Its class is registered so that the
// library's classes stand in their order; its create function shows
// "Can't Create Window." over the caller's parent and answers 0.
#include <faultlib.h>

#include "loopmon.h"

using namespace loopmon;

bool loopmon::RegisterRingPortStatusClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kRingPortStatusClass, 20, LOOPMON_TRRINGPORTSTATUSWNDPROC);
}

extern "C" {

LRESULT CALLBACK LOOPMON_TRRINGPORTSTATUSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND LOOPMON_TRRINGPORTSTATUSCREATE(HWND caller, WORD, int, int, WORD, WORD, WORD, const DWORD*, LPCSTR) {
    FAULTSHOWID(Instance(), kStrCantCreateWindow, OwnerOf(caller));
    return 0;
}

}  // extern "C"
