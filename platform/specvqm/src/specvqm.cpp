// specvqm holds nothing but its string table (specvqm.rc): a board type's
// text under the low 16 bits of the type code.
#include "hubmodule.h"
#include "windows.h"

namespace {

int FAR PASCAL LibMain(HINSTANCE, WORD, WORD, LPSTR) { return 1; }
int FAR PASCAL WEP(int) { return 1; }

}  // namespace

HUBWIN_EXPORTS({1, "WEP", HUBWIN_PROC(WEP)}, {2, "LibMain", HUBWIN_PROC(LibMain)});
