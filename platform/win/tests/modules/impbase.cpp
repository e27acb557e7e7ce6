// The imported library of the import tests: registers a class at load,
// opens a window of it for its caller, and counts its entry, its exit and
// the importers' entries that called it.
#include "hubmodule.h"
#include "windows.h"

namespace {

HINSTANCE g_instance = 0;
int g_libMainCalls = 0;
int g_wepCalls = 0;
int g_importerEntries = 0;

LRESULT CALLBACK importedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int FAR PASCAL LibMain(HINSTANCE instance, WORD, WORD heapSize, LPSTR) {
    ++g_libMainCalls;
    if (heapSize == 0) return 0;
    g_instance = instance;
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = importedProc;
    wc.hInstance = instance;
    wc.lpszClassName = "TestImportedWindow";
    return RegisterClass(&wc) ? 1 : 0;
}

int FAR PASCAL WEP(int) {
    ++g_wepCalls;
    return 1;
}

// A window of this library's class, made with its own instance.
HWND FAR PASCAL IMPBASE_CREATE(HWND parent) {
    return CreateWindow("TestImportedWindow", "", WS_CHILD, 0, 0, 10, 10, parent, 0, g_instance,
                        nullptr);
}

int FAR PASCAL IMPBASE_COUNTS(int which) {
    switch (which) {
    case 0: return g_libMainCalls;
    case 1: return g_wepCalls;
    default: return g_importerEntries;
    }
}

void FAR PASCAL IMPBASE_NOTE() { ++g_importerEntries; }

}  // namespace

// LibMain has no ordinal, so the table's ordinals stay its functions'.
HUBWIN_EXPORTS({1, "WEP", HUBWIN_PROC(WEP)},
               {0, "LibMain", HUBWIN_PROC(LibMain)},
               {2, "IMPBASE_CREATE", HUBWIN_PROC(IMPBASE_CREATE)},
               {3, "IMPBASE_COUNTS", HUBWIN_PROC(IMPBASE_COUNTS)},
               {4, "IMPBASE_NOTE", HUBWIN_PROC(IMPBASE_NOTE)});
