// The library's windows of later issues: their classes are registered now
// (LibMain registers all thirteen), their procedures are the default one
// and their create functions make nothing yet, so that the status window's
// menus that open them show nothing.
#include "orln.h"

// Gives nine window classes a procedure, a registration and, for most, a create function that
// makes no window. The macro stamps out one procedure per class, and each passes its messages
// unchanged to DefWindowProc. A register function pairs a class name with its procedure and its
// number of extra window bytes, and returns what RegisterLibraryClass reports. The create
// functions keep their full parameter lists but ignore them and return a null handle, so a caller
// must treat 0 as a normal answer.
#define ORLN_DEFAULT_PROC(name)                                                  \
    LRESULT FAR PASCAL name(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { \
        return DefWindowProc(hwnd, msg, wParam, lParam);                         \
    }

extern "C" {
// C linkage leaves these names undecorated. The export table in orln.cpp lists the same procedures
// under their ordinals, so a renamed procedure has to be changed there too.
ORLN_DEFAULT_PROC(OLTIMERSTATSWNDPROC)
ORLN_DEFAULT_PROC(OLTRAPWNDPROC)
ORLN_DEFAULT_PROC(OLPERFGRAPHWNDPROC)
ORLN_DEFAULT_PROC(OLPIEGRAPHWNDPROC)
ORLN_DEFAULT_PROC(OLSUMMARYSTATSPROC)
ORLN_DEFAULT_PROC(OLBOARDSUMMARYSTATSPROC)
ORLN_DEFAULT_PROC(OLCHASSISWNDPROC)
ORLN_DEFAULT_PROC(OLUPSWNDPROC)
ORLN_DEFAULT_PROC(OLFPREDUNDANCYWNDPROC)

}

namespace orln {

bool RegisterSummaryStatsClass(HINSTANCE i) { return RegisterLibraryClass(i, kSummaryStatsClass, OLSUMMARYSTATSPROC, 26); }
bool RegisterBoardSummaryClass(HINSTANCE i) {
    return RegisterLibraryClass(i, kBoardSummaryClass, OLBOARDSUMMARYSTATSPROC, 26);
}
bool RegisterTimerStatsClass(HINSTANCE i) { return RegisterLibraryClass(i, kTimerStatsClass, OLTIMERSTATSWNDPROC, 26); }
bool RegisterPerfGraphClass(HINSTANCE i) { return RegisterLibraryClass(i, kPerfGraphClass, OLPERFGRAPHWNDPROC, 28); }
bool RegisterPieGraphClass(HINSTANCE i) { return RegisterLibraryClass(i, kPieGraphClass, OLPIEGRAPHWNDPROC, 24); }
bool RegisterTrapsClass(HINSTANCE i) { return RegisterLibraryClass(i, kTrapsClass, OLTRAPWNDPROC, 12); }
bool RegisterChassisClass(HINSTANCE i) { return RegisterLibraryClass(i, kChassisClass, OLCHASSISWNDPROC, 8); }
// The 8 bytes follow from the window words in fpredund.h: a long at 0, a word at 4 and a word at
// 6, which ends at byte 8.
bool RegisterFpRedundancyClass(HINSTANCE i) {
    return RegisterLibraryClass(i, kFpRedundancyClass, OLFPREDUNDANCYWNDPROC, 8);
}
bool RegisterUpsClass(HINSTANCE i) { return RegisterLibraryClass(i, kUpsClass, OLUPSWNDPROC, 6); }

HWND CreateTimerStatisticsWindow(HINSTANCE, HWND, int, int, WORD, WORD, WORD, WORD, const DWORD FAR*) { return 0; }
HWND CreateNetworkSummaryWindow(HWND, HINSTANCE, int, int, WORD, const DWORD FAR*) { return 0; }
HWND CreateBoardSummaryWindow(HWND, HINSTANCE, int, int, WORD, WORD, const DWORD FAR*) { return 0; }
HWND CreatePerformanceGraphWindow(HINSTANCE, HWND, int, int, WORD, WORD, WORD, WORD, WORD, const DWORD FAR*) {
    return 0;
}
HWND OlFPRedundancyCreate(HWND, int, int, WORD, const DWORD FAR*) { return 0; }
HWND OlTrapSelectionCreate(HWND, HINSTANCE, int, int, WORD, WORD, WORD, WORD, WORD, const DWORD FAR*) { return 0; }
HWND OlChassisCreate(HWND, HINSTANCE, int, int, WORD, const DWORD FAR*) { return 0; }
HWND OlUpsCreate(HWND, HINSTANCE, int, int, WORD, const DWORD FAR*) { return 0; }

} // namespace orln
