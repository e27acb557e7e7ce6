// The windows still to come: the performance graph and the special filter
// database register their classes here and open nothing yet (their own
// sources replace this one).
#include "xewvqm.h"

namespace xewvqm {

bool RegisterSpecialDbClass(HINSTANCE i) { return RegisterLibraryClass(i, kSpecialDbClass, DefWindowProc, 18); }
bool RegisterPerfGraphClass(HINSTANCE i) { return RegisterLibraryClass(i, kPerfGraphClass, DefWindowProc, 30); }

HWND CreatePerfGraphWindow(HINSTANCE, HWND, int, int, int, int, int, const void*, const char*) {
    MessageBeep(0);
    return 0;
}
HWND CreateSpecialDbWindow(HWND, WORD, const AgentAddress*, const char*) {
    MessageBeep(0);
    return 0;
}

} // namespace xewvqm
