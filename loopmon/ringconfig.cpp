// The ring configuration window: not built yet. Its class is registered so that the
// library's classes stand in their order; its create function shows
// "Can't Create Window." over the caller's parent and answers 0.
#include <faultlib.h>

#include "loopmon.h"

using namespace loopmon;

bool loopmon::RegisterConfigClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kConfigClass, 6, LOOPMON_CONFIGWNDPROC);
}

extern "C" {

LRESULT CALLBACK LOOPMON_CONFIGWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND LOOPMON_CONFIGCREATE(WORD, HWND caller, int, int, const AgentAddress*, LPCSTR) {
    FAULTSHOWID(Instance(), kStrCantCreateWindow, OwnerOf(caller));
    return 0;
}

}  // extern "C"
