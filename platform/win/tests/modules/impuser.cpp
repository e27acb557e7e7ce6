// The importing library of the import tests: imports three functions of
// hubwintestmod by ordinal and calls them from its LibMain and its own
// export. Built once sound and, with IMPUSER_FAULT, once per fault of its
// import table: 1 an ordinal the library lacks, 2 an ordinal that names
// another function, 3 a library that does not exist.
#include "hubmodule.h"
#include "windows.h"

#ifndef IMPUSER_FAULT
#define IMPUSER_FAULT 0
#endif

namespace {

typedef HWND(FAR PASCAL* CREATEPROC)(HWND parent);
typedef int(FAR PASCAL* COUNTSPROC)(int which);
typedef void(FAR PASCAL* NOTEPROC)();

CREATEPROC g_create = nullptr;
COUNTSPROC g_counts = nullptr;
NOTEPROC g_note = nullptr;
[[maybe_unused]] COUNTSPROC g_faulty = nullptr;

int g_libMainCalls = 0;
int g_wepCalls = 0;
int g_baseEntriesSeen = -1;

int FAR PASCAL LibMain(HINSTANCE, WORD, WORD heapSize, LPSTR) {
    ++g_libMainCalls;
    // The imports are there before this library's own entry runs.
    g_baseEntriesSeen = g_counts ? g_counts(0) : -1;
    if (g_note) g_note();
    return heapSize ? 1 : 0;
}

int FAR PASCAL WEP(int) {
    ++g_wepCalls;
    return 1;
}

HWND FAR PASCAL IMPUSER_OPEN(HWND parent) { return g_create ? g_create(parent) : 0; }

int FAR PASCAL IMPUSER_COUNTS(int which) {
    switch (which) {
    case 0: return g_libMainCalls;
    case 1: return g_wepCalls;
    case 2: return g_baseEntriesSeen;
    default: return g_create && g_counts && g_note;
    }
}

}  // namespace

#if IMPUSER_FAULT == 1
#define IMPUSER_FAULTY_IMPORT , HUBWIN_IMPORT("HUBWINTESTMOD", 9, "TestMod_Gone", g_faulty)
#elif IMPUSER_FAULT == 2
#define IMPUSER_FAULTY_IMPORT , HUBWIN_IMPORT("HUBWINTESTMOD", 5, "TestMod_Create", g_faulty)
#elif IMPUSER_FAULT == 3
#define IMPUSER_FAULTY_IMPORT , HUBWIN_IMPORT("HUBWINNOSUCHLIB", 2, "NOSUCH_CREATE", g_faulty)
#else
#define IMPUSER_FAULTY_IMPORT
#endif

HUBWIN_IMPORTS(HUBWIN_IMPORT("HUBWINTESTMOD", 6, "TestMod_Create", g_create),
               HUBWIN_IMPORT("hubwintestmod.dll", 5, "TESTMOD_COUNTS", g_counts),
               HUBWIN_IMPORT("HUBWINTESTMOD", 7, "TestMod_Note", g_note) IMPUSER_FAULTY_IMPORT);

HUBWIN_EXPORTS({1, "WEP", HUBWIN_PROC(WEP)},
               {0, "LibMain", HUBWIN_PROC(LibMain)},
               {2, "IMPUSER_OPEN", HUBWIN_PROC(IMPUSER_OPEN)},
               {3, "IMPUSER_COUNTS", HUBWIN_PROC(IMPUSER_COUNTS)});
