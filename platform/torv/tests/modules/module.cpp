// A library standing for one of the board controls' callers: its content
// is its resources (menus, and for some the "EDITHLM" dialog and icons).
#include "windows.h"

extern "C" int torv_test_module_present() { return 1; }
