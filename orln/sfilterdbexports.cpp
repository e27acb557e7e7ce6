// ORLN's special filter database: the class "Commonfiltdb1" and its
// create function, over the window both libraries build (sfilterdb.h)
// with ORLN's parameters: five port blocks an entry, the "sdb..." icons.
#include "orln.h"
#include "sfilterdb.h"

extern "C" {

LRESULT FAR PASCAL SPECIALDBWINDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return sdb::SpecialDbWindowProc(sdb::kOrlnVariant, hwnd, msg, wParam, lParam);
}

BOOL FAR PASCAL SPECIALDBINIT(HINSTANCE instance) {
    return orln::RegisterLibraryClass(instance, orln::kSpecialDbClass, SPECIALDBWINDPROC, sdb::kOrlnVariant.extraBytes);
}

HWND FAR PASCAL SPECIALDBCREATE(HWND caller, WORD flag, const DWORD FAR* ip, WORD portNaming) {
    if (!ip || !caller || !IsWindow(caller))
        return 0;
    return sdb::CreateSpecialDbWindow(sdb::kOrlnVariant, orln::g_instance, GetParent(caller), caller, ip, nullptr,
                                      nullptr, flag, portNaming);
}
}
