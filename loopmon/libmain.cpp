// The library's start-up: LibMain keeps the instance, refuses to load
// without a local heap, and registers the eleven window classes in their
// order; the table of the library's exports.
#include <hubmodule.h>

#include <type_traits>

#include "loopmon.h"

namespace loopmon {

namespace {
// Start-up stores the instance handle, then registers the window classes, so both are in place
// before a create export makes a window. LibMain walks a table of registration functions, which
// get their common class settings from RegisterLoopmonClass, and a single failure makes the load
// fail. The export table at the end pairs each entry point with a number and a name, and the
// assertions above it check the create functions' types at compile time.
HINSTANCE g_instance = 0;
// The extra byte holds the terminating NUL. All users of ErrorText share this buffer, so a text
// must be used before the next one is fetched.
char g_errorText[kErrorTextSize + 1];
}  // namespace

// Gives 0 until LibMain has run.
HINSTANCE Instance() { return g_instance; }
char* ErrorText() { return g_errorText; }

// RegisterClass returns 0 on failure, for instance when the name is already taken, and that
// becomes false here.
bool RegisterLoopmonClass(HINSTANCE instance, const char* name, int windowBytes, WNDPROC proc, const char* icon) {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.cbClsExtra = 0;
    // These bytes are each window's private storage, so the count must cover every offset the
    // window's procedure uses.
    wc.cbWndExtra = windowBytes;
    wc.hInstance = instance;
    wc.hIcon = icon ? LoadIcon(instance, icon) : 0;
    // The predefined cursors belong to the system and are loaded with a null instance.
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // The added 1 keeps a colour index distinct from a null brush: COLOR_WINDOW is 5, so the field
    // holds 6.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

}  // namespace loopmon

using namespace loopmon;

extern "C" {

// Returning 0 makes the load fail; 1 accepts it.
int FAR PASCAL LibMain(HINSTANCE instance, WORD, WORD heapSize, LPSTR) {
    // Stored ahead of the registrations, so code reached from them can already call Instance().
    g_instance = instance;
    if (heapSize == 0) {
        MessageBox(0, "LibMain Error -- No Heap Available.", "LOOPMON.DLL Error", MB_OK);
        return 0;
    }
    // The first class that cannot be registered refuses the library; the
    // classes already registered stay.
    bool (*const classes[])(HINSTANCE) = {
        RegisterAlarmClass,       RegisterRingStatClass,  RegisterStationStatClass, RegisterRingPortStatusClass,
        RegisterTimerStatsClass,  RegisterDeviceInfoClass, RegisterFrameSizeClass,  RegisterProtocolClass,
        RegisterStationListClass, RegisterMgmStationStatClass, RegisterConfigClass,
    };
    for (auto registerClass : classes)
        if (!registerClass(instance))
            return 0;
    // The value -1 stands for the current data segment. Unlocking it lets Windows move the
    // segment, and only a successful start gets this far.
    UnlockSegment(static_cast<UINT>(-1));
    return 1;
}

// Does no work at unload and reports success whatever the parameter.
int FAR PASCAL WEP(int) { return 1; }

}  // extern "C"

// Each export has the form the platform calls it through.
using namespace hubplatform;
// A changed parameter list stops the build here instead of corrupting the arguments of a caller
// that was compiled against the old form.
static_assert(std::is_same_v<decltype(&LOOPMON_ALARMLIMITCREATE), AlarmLimitCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_CONFIGCREATE), ConfigCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_DEVICEINFOCREATE), CallerXYCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_TRFRAMESIZECREATE), CallerXYCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_TRPROTOCOLCREATE), CallerXYCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_RINGSTATCREATE), RingStatCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_TRRINGPORTSTATUSCREATE), RingPortStatusCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_STATIONLISTCREATE), StationListCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_STNSTATCREATE), StationStatCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_TIMERSTATSCREATE), TimerStatsCreate>);
static_assert(std::is_same_v<decltype(&LOOPMON_MGMSTNSTATSCREATE), MgmStationStatCreate>);

// Windows can bind an import by number as well as by name, so existing numbers must stay with
// their functions. The create exports take 3 to 13 and the window procedures 14 to 24.
HUBWIN_EXPORTS({1, "WEP", HUBWIN_PROC(WEP)},
               {2, "LibMain", HUBWIN_PROC(LibMain)},
               {3, "LOOPMON_ALARMLIMITCREATE", HUBWIN_PROC(LOOPMON_ALARMLIMITCREATE)},
               {4, "LOOPMON_CONFIGCREATE", HUBWIN_PROC(LOOPMON_CONFIGCREATE)},
               {5, "LOOPMON_DEVICEINFOCREATE", HUBWIN_PROC(LOOPMON_DEVICEINFOCREATE)},
               {6, "LOOPMON_TRFRAMESIZECREATE", HUBWIN_PROC(LOOPMON_TRFRAMESIZECREATE)},
               {7, "LOOPMON_TRPROTOCOLCREATE", HUBWIN_PROC(LOOPMON_TRPROTOCOLCREATE)},
               {8, "LOOPMON_RINGSTATCREATE", HUBWIN_PROC(LOOPMON_RINGSTATCREATE)},
               {9, "LOOPMON_TRRINGPORTSTATUSCREATE", HUBWIN_PROC(LOOPMON_TRRINGPORTSTATUSCREATE)},
               {10, "LOOPMON_STATIONLISTCREATE", HUBWIN_PROC(LOOPMON_STATIONLISTCREATE)},
               {11, "LOOPMON_STNSTATCREATE", HUBWIN_PROC(LOOPMON_STNSTATCREATE)},
               {12, "LOOPMON_TIMERSTATSCREATE", HUBWIN_PROC(LOOPMON_TIMERSTATSCREATE)},
               {13, "LOOPMON_MGMSTNSTATSCREATE", HUBWIN_PROC(LOOPMON_MGMSTNSTATSCREATE)},
               {14, "LOOPMON_ALARMLIMITWNDPROC", HUBWIN_PROC(LOOPMON_ALARMLIMITWNDPROC)},
               {15, "LOOPMON_RINGSTATWNDPROC", HUBWIN_PROC(LOOPMON_RINGSTATWNDPROC)},
               {16, "LOOPMON_STNSTATWNDPROC", HUBWIN_PROC(LOOPMON_STNSTATWNDPROC)},
               {17, "LOOPMON_TRRINGPORTSTATUSWNDPROC", HUBWIN_PROC(LOOPMON_TRRINGPORTSTATUSWNDPROC)},
               {18, "LOOPMON_TIMERSTATSWNDPROC", HUBWIN_PROC(LOOPMON_TIMERSTATSWNDPROC)},
               {19, "LOOPMON_DEVICEINFOWNDPROC", HUBWIN_PROC(LOOPMON_DEVICEINFOWNDPROC)},
               {20, "LOOPMON_TRFRAMESIZEWNDPROC", HUBWIN_PROC(LOOPMON_TRFRAMESIZEWNDPROC)},
               {21, "LOOPMON_TRPROTOCOLWNDPROC", HUBWIN_PROC(LOOPMON_TRPROTOCOLWNDPROC)},
               {22, "LOOPMON_STATIONLISTWNDPROC", HUBWIN_PROC(LOOPMON_STATIONLISTWNDPROC)},
               {23, "LOOPMON_MGMSTNSTATSWNDPROC", HUBWIN_PROC(LOOPMON_MGMSTNSTATSWNDPROC)},
               {24, "LOOPMON_CONFIGWNDPROC", HUBWIN_PROC(LOOPMON_CONFIGWNDPROC)});
