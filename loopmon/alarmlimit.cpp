// The alarm limits window (ring and station limits): not built yet. Its class is registered so that the
// library's classes stand in their order; its create function shows
// "Can't Create Window." over the caller's parent and answers 0.
#include <faultlib.h>

#include "loopmon.h"

using namespace loopmon;

bool loopmon::RegisterAlarmClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kAlarmClass, 8, LOOPMON_ALARMLIMITWNDPROC);
}

extern "C" {

LRESULT CALLBACK LOOPMON_ALARMLIMITWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND LOOPMON_ALARMLIMITCREATE(HWND caller, WORD, const DWORD*, const uint8_t*, LPCSTR) {
    FAULTSHOWID(Instance(), kStrCantCreateWindow, OwnerOf(caller));
    return 0;
}

}  // extern "C"
