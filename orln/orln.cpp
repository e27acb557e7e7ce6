// ORLN's entry: LibMain registers the thirteen window classes, the export
// table gives the window procedures their ordinals, and KVAR4's four
// create functions are imported by ordinal.
#include <faultlib.h>

#include "cells.h"
#include "hubmodule.h"
#include "orln.h"

namespace orln {

// Holds the library's shared instance handle and the pointers to KVAR4's create functions, and
// ties the window classes to the load and export tables. LibMain walks a table of register
// functions, most of which end in RegisterLibraryClass, and stores the instance only once they
// have all succeeded. Code that runs during registration must therefore use the instance it is
// passed, as the global is still 0.
HINSTANCE g_instance = 0;

// Null until the import table below binds them. The source address function has a pointer type of
// its own, so it cannot be swapped with the other three.
KVAR4CREATEPROC g_kvar4AlarmCreate = nullptr;
KVAR4CREATEPROC g_kvar4PerfGraphCreate = nullptr;
KVAR4SRCADDRCREATEPROC g_kvar4SrcAddrCreate = nullptr;
KVAR4CREATEPROC g_kvar4StatCreate = nullptr;

// The class is global, so other modules of the program can create windows of it by name. The extra
// bytes must reach past the last window word its procedure uses. The result is false when
// RegisterClass refuses, for instance because the name is already taken.
bool RegisterLibraryClass(HINSTANCE instance, const char* name, WNDPROC proc, int extraBytes) {
    WNDCLASS wc = {};
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extraBytes;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // A system colour is given as its index plus one, so that index 0 is not mistaken for no
    // brush.
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

} // namespace orln

HUBWIN_IMPORTS(HUBWIN_IMPORT("KVAR4", 2, "KVAR4_ALARMCREATE", orln::g_kvar4AlarmCreate),
               HUBWIN_IMPORT("KVAR4", 5, "KVAR4_PERFGRAPHCREATE", orln::g_kvar4PerfGraphCreate),
               HUBWIN_IMPORT("KVAR4", 8, "KVAR4_SRCADDRCREATE", orln::g_kvar4SrcAddrCreate),
               HUBWIN_IMPORT("KVAR4", 10, "KVAR4_STATCREATE", orln::g_kvar4StatCreate));

namespace {

// Turns the result of SPECIALDBINIT into a bool, so that it fits the table of register functions.
bool RegisterSpecialDb(HINSTANCE instance) { return SPECIALDBINIT(instance) != 0; }

int FAR PASCAL LibMain(HINSTANCE instance, WORD, WORD heapSize, LPSTR) {
    // The classes first, in the order of the table; a refusal (or a missing
    // local heap after them) refuses the load without a word.
    using Register = bool (*)(HINSTANCE);
    static const Register kOrder[] = {
        orln::RegisterStatusClass,      orln::RegisterBridgeStatusClass, RegisterSpecialDb,
        orln::RegisterSummaryStatsClass, orln::RegisterBoardSummaryClass, orln::RegisterTimerStatsClass,
        orln::RegisterPerfGraphClass,   orln::RegisterPieGraphClass,     orln::RegisterTrapsClass,
        orln::RegisterRedundancyClass,  orln::RegisterChassisClass,      orln::RegisterFpRedundancyClass,
        orln::RegisterUpsClass};
    // Stops at the first refusal; the classes after it are not tried and the instance globals stay
    // unset.
    for (Register r : kOrder)
        if (!r(instance))
            return 0;
    if (heapSize == 0)
        return 0;
    // (Win16 unlocked the data segment here; this layer has no segments.)
    orln::g_instance = instance;
    // The cell code keeps an instance variable of its own, which is set together with the
    // library's.
    g_cellsInstance = instance;
    return 1;
}

// The exit procedure does no cleanup and only reports success.
int FAR PASCAL WEP(int) { return 1; }

} // namespace

// A module that imports by ordinal depends on these numbers, so an existing entry must keep its
// own and a new one needs a free number, from 19 on.
HUBWIN_EXPORTS({0, "LibMain", HUBWIN_PROC(LibMain)}, {1, "WEP", HUBWIN_PROC(WEP)},
               {2, "OLSTATUSCREATE", HUBWIN_PROC(OLSTATUSCREATE)},
               {3, "OLSTATUSWINDPROC", HUBWIN_PROC(OLSTATUSWINDPROC)},
               {4, "OLTIMERSTATSWNDPROC", HUBWIN_PROC(OLTIMERSTATSWNDPROC)},
               {5, "OLTRAPWNDPROC", HUBWIN_PROC(OLTRAPWNDPROC)},
               {6, "OLPERFGRAPHWNDPROC", HUBWIN_PROC(OLPERFGRAPHWNDPROC)},
               {7, "OLPIEGRAPHWNDPROC", HUBWIN_PROC(OLPIEGRAPHWNDPROC)},
               {8, "OLBRSTATUSPROC", HUBWIN_PROC(OLBRSTATUSPROC)},
               {9, "RICHLMCONNECTIONSDLGPROC", HUBWIN_PROC(RICHLMCONNECTIONSDLGPROC)},
               {10, "OLSUMMARYSTATSPROC", HUBWIN_PROC(OLSUMMARYSTATSPROC)},
               {11, "OLBOARDSUMMARYSTATSPROC", HUBWIN_PROC(OLBOARDSUMMARYSTATSPROC)},
               {12, "OLCHASSISWNDPROC", HUBWIN_PROC(OLCHASSISWNDPROC)},
               {13, "OLUPSWNDPROC", HUBWIN_PROC(OLUPSWNDPROC)},
               {14, "OLREDUNDANCYPROC", HUBWIN_PROC(OLREDUNDANCYPROC)},
               {15, "OLFPREDUNDANCYWNDPROC", HUBWIN_PROC(OLFPREDUNDANCYWNDPROC)},
               {16, "SPECIALDBINIT", HUBWIN_PROC(SPECIALDBINIT)},
               {17, "SPECIALDBCREATE", HUBWIN_PROC(SPECIALDBCREATE)},
               {18, "SPECIALDBWINDPROC", HUBWIN_PROC(SPECIALDBWINDPROC)});
