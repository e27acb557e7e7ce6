// A library that holds nothing but request templates in its resources, as
// the template libraries do.
#include "hubmodule.h"
#include "windows.h"

namespace {

int FAR PASCAL LibMain(HINSTANCE, WORD, WORD, LPSTR) { return 1; }

} // namespace

HUBWIN_EXPORTS({2, "LibMain", HUBWIN_PROC(LibMain)});
