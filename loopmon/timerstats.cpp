// The timer statistics window: not built yet. Its class is registered so that the
// library's classes stand in their order; its create function shows
// "Can't Create Window." over the caller's parent and answers 0.
#include <faultlib.h>

#include "loopmon.h"

using namespace loopmon;

bool loopmon::RegisterTimerStatsClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kTimerStatsClass, 30, LOOPMON_TIMERSTATSWNDPROC);
}

extern "C" {

LRESULT CALLBACK LOOPMON_TIMERSTATSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND LOOPMON_TIMERSTATSCREATE(WORD, HWND caller, int, int, MacAddress, WORD, const DWORD*, LPCSTR) {
    FAULTSHOWID(Instance(), kStrCantCreateWindow, OwnerOf(caller));
    return 0;
}

}  // extern "C"
