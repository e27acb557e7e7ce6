// The special filter database ("XewCommonfiltdb1"): ORLN's window, edit
// dialog, filter files and requests (orln/sfilterdb.h) compiled into this
// library with XEWVQM's parameters (sdb::kXewvqmVariant): 32 port blocks a
// filter, records of 421 bytes, the "fdb..." icons of filterdb.rc, help
// "xewvqm".
#include "sfilterdb.h"
#include "xewvqm.h"

namespace xewvqm {

namespace {

LRESULT FAR PASCAL specialDbWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return sdb::SpecialDbWindowProc(sdb::kXewvqmVariant, hwnd, msg, wParam, lParam);
}

} // namespace

bool RegisterSpecialDbClass(HINSTANCE instance) {
    return RegisterLibraryClass(instance, kSpecialDbClass, specialDbWndProc, sdb::kXewvqmVariant.extraBytes);
}

// The banner and the requests go with the status window's community, the
// default one only when it has none (sdb::XewSpecialDbCreate).
HWND CreateSpecialDbWindow(HWND parent, WORD portNaming, const AgentAddress* agent, const char* community) {
    return sdb::XewSpecialDbCreate(g_instance, parent, portNaming, agent, community);
}

} // namespace xewvqm
