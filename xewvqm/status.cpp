// The bridge status window ("XEWBrStat", "XEWVQM Status").
#include "xewvqm.h"

namespace xewvqm {

bool RegisterStatusClass(HINSTANCE i) { return RegisterLibraryClass(i, kStatusClass, DefWindowProc, 32); }

} // namespace xewvqm

HWND FAR PASCAL XEBRSTATUSCREATE(HINSTANCE, HWND, int, int, const DWORD FAR*, LPCSTR) { return 0; }
