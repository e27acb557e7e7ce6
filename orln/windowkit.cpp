// The steps the chassis, UPS, trap selection and front panel redundancy
// windows share (windowkit.h).
#include "windowkit.h"

#include <faultlib.h>
#include <handylib.h>
#include <qvalink.h>
#include <title.h>

#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "orln.h"

namespace orln {

namespace {
// The boxes shown for the current outage, by window and string.
std::set<std::pair<HWND, WORD>> gShown;
} // namespace

// Accepts hwnd 0, for a window that was never made, and qvlError 0, for a failure outside QVALINK.
// The constant 0 result lets a create function tell, clean up and return in one statement.
HWND FailWindowCreate(HWND hwnd, const char* caption, uint16_t qvlError) {
    FAULTSHOWTEXT("Can't Create Window", caption);
    if (qvlError && qvlError != QVL_OK) {
        // Passing 255 leaves the last zero byte of the buffer as terminator.
        char why[256] = {};
        QVLTRANSLATEERROR(qvlError, why, 255);
        FAULTSHOWTEXT(why, caption);
    }
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    return 0;
}

// Each step runs only if the one before succeeded. With index 0 `community` keeps what the caller
// put there, so it should come in zeroed, as OlUpsCreate passes it.
uint16_t ChainWindow(HWND hwnd, HWND opener, WORD index, char* community, char* device) {
    uint16_t result = QVLNEWWNDREFERENCE(hwnd, opener);
    if (result == QVL_OK && index != 0)
        result = QVLGETCMTYNAME(hwnd, index, community);
    if (result == QVL_OK)
        result = QVLGETCMTYNAME(hwnd, kDeviceCommunity, device);
    // Done on failure as well, so both buffers end in a zero whatever was written.
    community[kCommunitySize - 1] = device[kCommunitySize - 1] = 0;
    return result;
}

HWND OpenModuleWindow(const char* cls, const char* caption, DWORD style, int x, int y, int width, int height,
                      HWND opener, HINSTANCE instance, WORD index, char* community, char* device, bool tellNoWindow) {
    HWND hwnd = CreateWindow(cls, caption, WS_POPUP | WS_CAPTION | WS_SYSMENU | style, x, y, width, height,
                             opener ? GetParent(opener) : 0, 0, instance, nullptr);
    if (!hwnd)
        return tellNoWindow ? FailWindowCreate(0, caption, 0) : 0;
    const uint16_t result = ChainWindow(hwnd, opener, index, community, device);
    return result == QVL_OK ? hwnd : FailWindowCreate(hwnd, caption, result);
}

void EndWindow(HWND hwnd) {
    const uint16_t code = QVLDELETEREFERENCE(hwnd);
    if (code != QVL_OK) {
        char why[256] = {};
        QVLTRANSLATEERROR(code, why, 255);
        HANDYTRACE(why, "WM_DESTROY");
    }
    HANDYCLOSEHELP(hwnd, kHelpFile);
    if (CommClass cls = ClassOf(hwnd)) {
        DELETECOMMCLS(cls);
        // With long 0 cleared, ClassOf answers 0 from here on and the deleted class cannot be used
        // or deleted again.
        SetWindowLong(hwnd, 0, 0);
    }
    // Pairs sort by window first, so this window's entries lie together from {hwnd, 0} on. They
    // must go because Windows may reuse the handle, and a new window would then miss its first
    // failure box.
    for (auto it = gShown.lower_bound({hwnd, 0}); it != gShown.end() && it->first == hwnd;)
        it = gShown.erase(it);
}

CommClass ClassOf(HWND hwnd) { return CommClass(GetWindowLong(hwnd, 0)); }

bool OpenWindowClass(HWND hwnd, int bannerId, const char* community) {
    HWND banner = GetDlgItem(hwnd, bannerId);
    // The banner must exist already, since it supplies the address. On failure long 0 stays as it
    // was.
    if (!banner)
        return false;
    AgentAddress address = {};
    TITLEGETADDRESS(banner, &address);
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, community, &address);
    if (!cls)
        return false;
    SetWindowLong(hwnd, 0, LONG(cls));
    return true;
}

void ReportOnce(HWND hwnd, WORD stringId) {
    // insert reports true only for a pair not yet in the set, so repeats are silent until
    // ReplyCameThrough erases it.
    if (gShown.insert({hwnd, stringId}).second)
        FAULTSHOWID(g_instance, stringId, hwnd);
}

void ReplyCameThrough(HWND hwnd, WORD stringId) { gShown.erase({hwnd, stringId}); }

bool SendSet(HWND hwnd, const char* object, uint16_t length, uintptr_t value, uint16_t count, const uint32_t* subids,
             UINT done, UINT failed) {
    // A true result means only that the set went out; its outcome comes later as `done` or
    // `failed`. After false no box would otherwise appear, hence the one below.
    if (SET(ClassOf(hwnd), hwnd, object, length, value, count, subids, uint16_t(done), uint16_t(failed)))
        return true;
    FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
    return false;
}

void SetChildText(HWND hwnd, int id, const char* text) {
    // At most 255 characters are read back, so a longer text always counts as changed and is set.
    char shown[256] = {};
    GetDlgItemText(hwnd, id, shown, sizeof shown);
    if (std::strcmp(shown, text) != 0)
        SetDlgItemText(hwnd, id, text);
}

} // namespace orln
