// The station list and ring map window: not built yet. Its class is registered so that the
// library's classes stand in their order; its create function shows
// "Can't Create Window." over the caller's parent and answers 0.
#include <faultlib.h>

#include "loopmon.h"

using namespace loopmon;

bool loopmon::RegisterStationListClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kStationListClass, 20, LOOPMON_STATIONLISTWNDPROC, "circleticon");
}

extern "C" {

LRESULT CALLBACK LOOPMON_STATIONLISTWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND LOOPMON_STATIONLISTCREATE(HWND caller, int, int, WORD, const AgentAddress*, LPCSTR) {
    FAULTSHOWID(Instance(), kStrCantCreateWindow, OwnerOf(caller));
    return 0;
}

}  // extern "C"
