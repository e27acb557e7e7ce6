// The console's start, its message loop and its end.
#include <pollkit.h>
#include <rostra.h>

#include "rmon.h"

namespace rmon {

HINSTANCE g_instance = 0;
HWND g_activeDialog = 0;
int g_interfacesWindows = 0;

namespace {

struct ClassRow {
    const char* name;
    int extraBytes;
    WNDPROC proc;
};

const ClassRow kClasses[] = {
    {"RMONInterfaces", 30, RMONINTERFACESWNDPROC},
    // Two bytes beyond the 24 of its layout: the outage flag.
    {"RMONStatistics", 26, RMONSTATSWNDPROC},
    // Two bytes beyond the 16 of its layout: whether this round's
    // reception failure was shown.
    {"RMONHost", 18, RMONHOSTWNDPROC},
    {"RMONHistoryList", 28, RMONHISTORYLISTWNDPROC},
    {"RMONHistory", 36, RMONHISTORYWNDPROC},
    // Four bytes beyond the 16 of its layout: the whole 32-bit duration.
    {"RMONTopN", 20, RMONHOSTTOPNWNDPROC},
    // Two bytes beyond the 36 of its layout: the row to select again after a walk.
    {"RMONTopNListCreateTopNList", 38, RMONTOPNLISTWNDPROC},
    {"RMONHostList", 20, RMONHOSTLISTWNDPROC},
    {"RMONMatrix", 16, RMONMATRIXWNDPROC},
    {"RMONAlarmEventList", 44, RMONALARMEVENTLISTWNDPROC},
    {"RMONEventLog", 18, RMONEVENTLOGWNDPROC},
    {"RMONStatsList", 14, RMONSTATSLISTWNDPROC},
    // Two bytes beyond the 16 of its layout: the outage flag.
    {"RMONTRStatistics", 18, RMONTRSTATSWNDPROC},
    // Two bytes beyond the 34 of its layout: whether the order was walked.
    {"RMON Token Ring", 36, RMONTRNGWNDPROC},
    // Two bytes beyond the 26 of its layout: which answers are in.
    {"RMON Token Ring Station Stats", 28, RMONTRSTATIONSTATSWNDPROC},
    {"RMONTRHistory", 32, RMONTRHISTORYWNDPROC},
};

// Exit codes: a run that ends through its window gives the quit code; a
// console that could not start says so to whoever started it.
constexpr int kBadCommandLine = 1;
constexpr int kCannotStart = 2;

} // namespace

bool RegisterClasses(HINSTANCE instance) {
    bool first = true;
    for (const ClassRow& row : kClasses) {
        WNDCLASS wc = {};
        wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = row.proc;
        wc.cbWndExtra = row.extraBytes;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = row.name;
        ATOM atom = RegisterClass(&wc);
        if (!atom && !first)
            return false;
        first = false;
    }
    return true;
}

int RunConsole(HINSTANCE instance, LPCSTR commandLine) {
    g_instance = instance;
    ROSTRASTART();
    STARTDB();
    auto finish = [](int code) {
        STOPDB();
        ROSTRASTOP();
        return code;
    };
    WNDCLASS known = {};
    if (!GetClassInfo(instance, "RMONInterfaces", &known) && !RegisterClasses(instance))
        return finish(kCannotStart);
    HWND first = CreateInterfacesWindow(0, instance, 0, 0, commandLine);
    if (!first)
        return finish(kBadCommandLine);
    // The window may already have closed itself (no comm class).
    if (IsWindow(first)) {
        ShowWindow(first, SW_SHOW);
        StartPictureTour(first);
    }
    MSG msg;
    int code = 0;
    // GetMessage waits in poll() on the engine's sockets and the next
    // timer; there is no busy loop.
    for (;;) {
        BOOL got = GetMessage(&msg, 0, 0, 0);
        if (got <= 0) {
            code = got == 0 ? int(msg.wParam) : kCannotStart;
            break;
        }
        if (g_activeDialog && IsWindow(g_activeDialog) && IsDialogMessage(g_activeDialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return finish(code);
}

} // namespace rmon
