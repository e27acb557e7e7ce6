// A small library for the module tests: counts its entry and exit calls
// and registers a global class when it loads. The import tests import it
// (tests/modules/impuser.cpp): it opens a window of its class for its
// caller and counts the importers' entries that called it.
#include "hubmodule.h"
#include "windows.h"

namespace {

HINSTANCE g_instance = 0;
int g_libMainCalls = 0;
int g_importerEntries = 0;
int g_wepCalls = 0;
WORD g_lastHeap = 0;

LRESULT CALLBACK boardPortProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int FAR PASCAL LibMain(HINSTANCE instance, WORD, WORD heapSize, LPSTR) {
    ++g_libMainCalls;
    g_lastHeap = heapSize;
    if (heapSize == 0) return 0;
    g_instance = instance;
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = boardPortProc;
    wc.cbWndExtra = 8;
    wc.hInstance = instance;
    wc.lpszClassName = "TestBoardPortWindow";
    return RegisterClass(&wc) ? 1 : 0;
}

int FAR PASCAL WEP(int) {
    ++g_wepCalls;
    return 1;
}

int FAR PASCAL TESTMOD_COUNTS(int which) {
    switch (which) {
    case 0: return g_libMainCalls;
    case 1: return g_wepCalls;
    case 3: return g_importerEntries;
    default: return g_lastHeap;
    }
}

// A window of this library's class, made with its own instance.
HWND FAR PASCAL TESTMOD_CREATE(HWND parent) {
    return CreateWindow("TestBoardPortWindow", "", WS_CHILD, 0, 0, 10, 10, parent, 0, g_instance,
                        nullptr);
}

void FAR PASCAL TESTMOD_NOTE() { ++g_importerEntries; }

}  // namespace

HUBWIN_EXPORTS({1, "WEP", HUBWIN_PROC(WEP)},
               {2, "LibMain", HUBWIN_PROC(LibMain)},
               {5, "TestMod_Counts", HUBWIN_PROC(TESTMOD_COUNTS)},
               {6, "TestMod_Create", HUBWIN_PROC(TESTMOD_CREATE)},
               {7, "TestMod_Note", HUBWIN_PROC(TESTMOD_NOTE)});
