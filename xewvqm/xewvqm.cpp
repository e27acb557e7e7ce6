// XEWVQM's entry: LibMain registers the four window classes in the order
// of the table and keeps the library's instance; the export table gives
// WEP and XEBRSTATUSCREATE their ordinals.
#include <hubmodule.h>

#include "xewvqm.h"

namespace xewvqm {

HINSTANCE g_instance = 0;
char g_community[kCommunitySize] = {};

bool RegisterLibraryClass(HINSTANCE instance, const char* name, WNDPROC proc, int extraBytes) {
    WNDCLASS wc = {};
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extraBytes;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

} // namespace xewvqm

namespace {

struct ClassStep {
    bool (*registerClass)(HINSTANCE);
    const char* name;
};
const ClassStep kOrder[] = {
    {xewvqm::RegisterStatusClass, xewvqm::kStatusClass},
    {xewvqm::RegisterSpecialDbClass, xewvqm::kSpecialDbClass},
    {xewvqm::RegisterPerfGraphClass, xewvqm::kPerfGraphClass},
    {xewvqm::RegisterConfigClass, xewvqm::kConfigClass},
};

// The classes registered so far are taken back when the load is refused:
// global classes left behind would make every later load fail at its
// first class.
void UnregisterFirst(size_t count, HINSTANCE instance) {
    for (size_t i = 0; i < count; ++i)
        UnregisterClass(kOrder[i].name, instance);
}

int FAR PASCAL LibMain(HINSTANCE instance, WORD, WORD heapSize, LPSTR) {
    // The classes first, in the order of the table; a refusal (or a missing
    // local heap after them) refuses the load without a word.
    for (size_t i = 0; i < std::size(kOrder); ++i)
        if (!kOrder[i].registerClass(instance)) {
            UnregisterFirst(i, instance);
            return 0;
        }
    if (heapSize == 0) {
        UnregisterFirst(std::size(kOrder), instance);
        return 0;
    }
    // (Win16 unlocked the data segment here; this layer has no segments.)
    xewvqm::g_instance = instance;
    return 1;
}

int FAR PASCAL WEP(int) { return 1; }

} // namespace

HUBWIN_EXPORTS({0, "LibMain", HUBWIN_PROC(LibMain)}, {1, "WEP", HUBWIN_PROC(WEP)},
               {2, "XEBRSTATUSCREATE", HUBWIN_PROC(XEBRSTATUSCREATE)});
