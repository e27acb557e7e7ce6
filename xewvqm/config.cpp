// The configuration window ("XEWConfig", "XEWVQM Configuration").
#include "xewvqm.h"

namespace xewvqm {

bool RegisterConfigClass(HINSTANCE i) { return RegisterLibraryClass(i, kConfigClass, DefWindowProc, 6); }

HWND CreateConfigWindow(HWND, int, int, const void*, const char*) { return 0; }

} // namespace xewvqm
