// The library's windows of later issues: their classes are registered now
// (LibMain registers all thirteen), their procedures are the default one
// and their create functions make nothing yet, so that the status window's
// menus that open them show nothing.
#include "orln.h"

#define ORLN_DEFAULT_PROC(name)                                                  \
    LRESULT FAR PASCAL name(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { \
        return DefWindowProc(hwnd, msg, wParam, lParam);                         \
    }

extern "C" {
ORLN_DEFAULT_PROC(SPECIALDBWINDPROC)

BOOL FAR PASCAL SPECIALDBINIT(HINSTANCE instance) {
    return orln::RegisterLibraryClass(instance, orln::kSpecialDbClass, SPECIALDBWINDPROC, 16);
}

HWND FAR PASCAL SPECIALDBCREATE(HWND, WORD, const DWORD FAR*, WORD) { return 0; }
}

namespace orln {

bool RegisterTrapsClass(HINSTANCE i) { return RegisterLibraryClass(i, kTrapsClass, OLTRAPWNDPROC, 12); }
bool RegisterChassisClass(HINSTANCE i) { return RegisterLibraryClass(i, kChassisClass, OLCHASSISWNDPROC, 8); }
bool RegisterFpRedundancyClass(HINSTANCE i) {
    return RegisterLibraryClass(i, kFpRedundancyClass, OLFPREDUNDANCYWNDPROC, 8);
}
bool RegisterUpsClass(HINSTANCE i) { return RegisterLibraryClass(i, kUpsClass, OLUPSWNDPROC, 6); }


} // namespace orln
