// The alarm limits window ("KVar4_almlmt"), opened by KVAR4_ALARMCREATE.
// (Stub: its owner writes the window.)
#include "kvar4.h"

namespace kvar4 {

bool RegisterAlarmClass(HINSTANCE instance) { return RegisterLibraryClass(instance, kAlarmClass, KVAR4_ALARMWNDPROC, 10); }

} // namespace kvar4

HWND FAR PASCAL KVAR4_ALARMCREATE(HWND, HINSTANCE, int, int, int, int, int, WORD, const void FAR*, LPCSTR) {
    return 0;
}

LRESULT FAR PASCAL KVAR4_ALARMWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
