// KVAR4's entry: LibMain registers the six window classes, and the export
// table gives the create functions and window procedures their ordinals.
// Also the steps every create function shares: the QVALINK chain and the
// two communities, the banner of the level, the failure boxes.
#include <faultlib.h>
#include <handylib.h>
#include <qvalink.h>
#include <title.h>

#include <cstdio>
#include <cstring>

#include "hubmodule.h"
#include "kvar4.h"

namespace kvar4 {

HINSTANCE g_instance = 0;

bool RegisterLibraryClass(HINSTANCE instance, const char* name, WNDPROC proc, int extraBytes) {
    WNDCLASS wc = {};
    // CS_GLOBALCLASS lets a window of the class be created under another module's instance, as
    // KVAR4_PERFGRAPHCREATE does with the instance its caller passes.
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extraBytes;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // A class brush given as a system colour must be the colour's index plus one, so that index 0
    // is not taken for no brush.
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

int LevelOf(HWND hwnd) {
    // WS_BORDER and WS_SYSMENU lie in the high word of the style, so a level combined with them
    // comes back unchanged from the low word.
    int level = LOWORD(GetWindowLong(hwnd, GWL_STYLE));
    return level == kBoardLevel || level == kPortLevel ? level : kDeviceLevel;
}

uint16_t LevelInstance(int level, int board, int port, uint32_t* subids) {
    if (level == kBoardLevel) {
        subids[0] = uint32_t(board);
        return 1;
    }
    if (level == kPortLevel) {
        subids[0] = uint32_t(board);
        subids[1] = uint32_t(port);
        return 2;
    }
    // At the device level subids is left untouched, and a caller tells from the 0 that there is no
    // instance to pass.
    return 0;
}

bool ChainReference(HWND hwnd, HWND caller, WORD index, bool withDevice, Communities& out) {
    out.error = QVLNEWWNDREFERENCE(hwnd, caller);
    if (out.error == QVL_OK)
        out.error = QVLGETCMTYNAME(hwnd, index, out.network);
    if (out.error == QVL_OK && withDevice)
        out.error = QVLGETCMTYNAME(hwnd, kDeviceCommunity, out.device);
    // Terminated on success and failure alike, so both names can be read as strings whichever step
    // stopped the chain.
    out.network[kCommunitySize - 1] = out.device[kCommunitySize - 1] = 0;
    return out.error == QVL_OK;
}

HWND CreateLevelBanner(HWND hwnd, HINSTANCE instance, WORD id, int x, int y, int level, const void FAR* agent,
                       const Communities& c, int board, int port) {
    switch (level) {
    case kBoardLevel:
        return TITLECREATEBOARD(instance, hwnd, 0, x, y, id, agent, 0, c.device, "sysName", c.network, WORD(board),
                                "rptrPortGrpMgmtName");
    case kPortLevel:
        return TITLECREATEPORT(instance, hwnd, 0, x, y, id, agent, 0, c.device, "sysName", c.network, WORD(board),
                               "rptrPortGrpMgmtName", c.network, WORD(port), "rptrPortMgmtName");
    default:
        return TITLECREATEDEVICE(instance, hwnd, 0, x, y, id, agent, 0, c.device, "sysName");
    }
}

HWND FailCreate(HWND hwnd, LPCSTR text, LPCSTR caption, uint16_t qvlError) {
    FAULTSHOWTEXT(text, caption);
    if (qvlError != QVL_OK) {
        char why[256] = {};
        // The length passed is one less than the zeroed buffer, which keeps room for the final 0.
        QVLTRANSLATEERROR(qvlError, why, 255);
        FAULTSHOWTEXT(why, caption);
    }
    // Destroying the window sends it WM_DESTROY, so its own procedure releases what a
    // half-finished creation had already stored. A failure before the window existed passes 0 and
    // skips this.
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    return 0;
}

void FormatCaption(char* out, size_t size, const char* format, const char* prefix) {
    // A null pointer for %s is undefined, hence the empty string.
    std::snprintf(out, size, format, prefix ? prefix : "");
}

bool OpenWindowClass(HWND hwnd, HWND banner, const char* community, int offset) {
    if (!banner)
        return false;
    AgentAddress address = {};
    // The address comes from the banner, so the banner has to exist before the comm class can be
    // made.
    TITLEGETADDRESS(banner, &address);
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, community, &address);
    if (!cls)
        return false;
    SetWindowLong(hwnd, offset, LONG(cls));
    return true;
}

void DropReference(HWND hwnd, const char* place, int line, const char* module, bool trace) {
    uint16_t code = QVLDELETEREFERENCE(hwnd);
    if (code == QVL_OK || !trace)
        return;
    char why[256] = {};
    QVLTRANSLATEERROR(code, why, 255);
    HANDYTRACE(why, place, line, module);
}

void RefreshCommunity(HWND hwnd, CommClass cls, WORD index, char* community) {
    // The buffer may still hold the name from an earlier fetch, which must not survive a failed
    // one.
    community[0] = 0;
    QVLGETCMTYNAME(hwnd, index, community);
    // This writes the last of kCommunitySize bytes, so the caller's buffer must be at least that
    // long.
    community[kCommunitySize - 1] = 0;
    SETCOMMUNITYNAME(cls, community);
}

} // namespace kvar4

namespace {

int FAR PASCAL LibMain(HINSTANCE instance, WORD, WORD heapSize, LPSTR) {
    kvar4::g_instance = instance;
    // Returning 0 from LibMain makes the load of the library fail.
    if (heapSize == 0) {
        MessageBox(0, "LibMain Error -- No Heap Available.", "KVAR4.DLL Error", MB_OK);
        return 0;
    }
    using Register = bool (*)(HINSTANCE);
    static const Register kOrder[] = {kvar4::RegisterAlarmClass,  kvar4::RegisterPerfGraphClass,
                                      kvar4::RegisterProtocolClass, kvar4::RegisterDetailClass,
                                      kvar4::RegisterSrcAddrClass, kvar4::RegisterStatClass};
    for (Register r : kOrder)
        if (!r(instance))
            return 0;
    // (Win16 unlocked the data segment here; this layer has no segments.)
    return 1;
}

int FAR PASCAL WEP(int) { return 1; }

} // namespace

// Callers bind to these numbers, so an existing export keeps its ordinal and a new one takes a
// free number.
HUBWIN_EXPORTS({0, "LibMain", HUBWIN_PROC(LibMain)}, {1, "WEP", HUBWIN_PROC(WEP)},
               {2, "KVAR4_ALARMCREATE", HUBWIN_PROC(KVAR4_ALARMCREATE)},
               {3, "KVAR4_ALARMWNDPROC", HUBWIN_PROC(KVAR4_ALARMWNDPROC)},
               {4, "KVAR4_DETAILGRAPHWNDPROC", HUBWIN_PROC(KVAR4_DETAILGRAPHWNDPROC)},
               {5, "KVAR4_PERFGRAPHCREATE", HUBWIN_PROC(KVAR4_PERFGRAPHCREATE)},
               {6, "KVAR4_PERFGRAPHWNDPROC", HUBWIN_PROC(KVAR4_PERFGRAPHWNDPROC)},
               {7, "KVAR4_PROTOCOLWNDPROC", HUBWIN_PROC(KVAR4_PROTOCOLWNDPROC)},
               {8, "KVAR4_SRCADDRCREATE", HUBWIN_PROC(KVAR4_SRCADDRCREATE)},
               {9, "KVAR4_SRCADDRWNDPROC", HUBWIN_PROC(KVAR4_SRCADDRWNDPROC)},
               {10, "KVAR4_STATCREATE", HUBWIN_PROC(KVAR4_STATCREATE)},
               {11, "KVAR4_STATWNDPROC", HUBWIN_PROC(KVAR4_STATWNDPROC)});
