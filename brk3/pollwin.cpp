// BRK3's POLLKIT windows' shared steps (pollwin.h).
#include "pollwin.h"

#include <faultlib.h>
#include <handylib.h>
#include <templatechain.h>
#include <title.h>

#include <set>
#include <utility>

#include "brk3.h"

namespace brk3 {

namespace {
// Carries a polled window through its life: the window and its banner, the comm class built from
// that banner, the requests run on the class, their replies, and the cleanup. The banner must
// exist before OpenPolledClass, which reads the address and community from it. This set is the
// only state shared between windows: a pair of window and string id is in it from the time that
// box is shown until a reply comes through or the window is destroyed.
std::set<std::pair<HWND, WORD>> gShown;
}

HWND OpenPolledWindow(const char* cls, const char* caption, int x, int y, int width, int height, HWND parent,
                      HINSTANCE instance, LPCSTR community, const DWORD FAR* address, bool& made) {
    made = false;
    HWND hwnd = CreateWindow(cls, caption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, width, height, parent, 0,
                             instance, nullptr);
    if (!hwnd)
        return 0;
    if (!TITLECREATEDEVICE(instance, hwnd, 0, 0, 0, kPolledBanner, address, 0, community, "sysName")) {
        DestroyWindow(hwnd);
        return hwnd;
    }
    made = true;
    return hwnd;
}

bool OpenPolledClass(HWND hwnd) {
    const templatechain::BannerAgent agent = templatechain::BannerAgentOf(GetDlgItem(hwnd, kPolledBanner));
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, agent.community, &agent.address);
    if (!cls) {
        MessageBox(0, "Can't Create Comm Class", nullptr, MB_OK);
        return false;
    }
    SetWindowLong(hwnd, kLongPolledClass, LONG(cls));
    return true;
}

CommClass PolledClassOf(HWND hwnd) { return CommClass(GetWindowLong(hwnd, kLongPolledClass)); }

void ClosePolledWindow(HWND hwnd) {
    HANDYCLOSEHELP(hwnd, kHelpFile);
    if (CommClass cls = PolledClassOf(hwnd)) {
        // Cleared before the delete, so PolledClassOf can no longer return a deleted class.
        SetWindowLong(hwnd, kLongPolledClass, 0);
        DELETECOMMCLS(cls);
    }
    ForgetReports(hwnd);
}

// Windows can reuse a handle, and a leftover pair would silence the new window's first failure.
// erase returns the next iterator, so the loop survives removals.
void ForgetReports(HWND hwnd) {
    for (auto it = gShown.begin(); it != gShown.end();)
        it = it->first == hwnd ? gShown.erase(it) : std::next(it);
}

bool CreatePolledChildren(HWND hwnd, const devwin::ChildControl* table, size_t count) {
    if (devwin::CreateChildControls(hwnd, g_instance, table, count))
        return true;
    FAULTSHOWID(g_instance, kStrCantCreateChild, hwnd);
    DestroyWindow(hwnd);
    return false;
}

bool StartPolledRequests(HWND hwnd, std::initializer_list<const devwin::PollRequestDef*> requests) {
    if (!OpenPolledClass(hwnd)) {
        DestroyWindow(hwnd);
        return false;
    }
    // The requests share one class. The first that cannot start ends the loop, and those before it
    // keep running.
    for (const devwin::PollRequestDef* r : requests)
        if (!devwin::StartPollRequest(PolledClassOf(hwnd), hwnd, *r, 0, nullptr, 0, nullptr)) {
            FAULTSHOWID(g_instance, kStrOutOfMemory, hwnd);
            break;
        }
    return true;
}

bool PolledWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int lastChild, LRESULT& result) {
    result = 0;
    switch (msg) {
    case kMsgPollComplete:
        // Only this string is cleared, as it is the only one reported once here; a failed set
        // shows its box each time.
        ReplyCameThrough(hwnd, kStrReceptionFailure);
        return true;
    case kMsgPollEnd:
        // The poll repeats: one box an outage.
        ReportOnce(hwnd, kStrReceptionFailure);
        return true;
    case kMsgSetFailed:
    case kMsgSetRefused:
        FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
        return true;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 1, lastChild);
        break;
    case WM_DESTROY:
        ClosePolledWindow(hwnd);
        break;
    default:
        return false;
    }
    // Reached only by WM_SHOWWINDOW and WM_DESTROY, which still need the default handling.
    result = DefWindowProc(hwnd, msg, wParam, lParam);
    return true;
}

bool SendPolledSet(HWND hwnd, const char* object, uint32_t value) {
    // The number itself is passed in the pointer-sized argument, not its address.
    if (SET(PolledClassOf(hwnd), hwnd, object, 1, uintptr_t(value), 0, nullptr, kMsgSetDone, kMsgSetFailed))
        return true;
    FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
    return false;
}

void ReportOnce(HWND hwnd, WORD stringId) {
    // insert reports false for a pair already present, so three failures in a row show one box.
    if (gShown.insert({hwnd, stringId}).second)
        FAULTSHOWID(g_instance, stringId, hwnd);
}

void ReplyCameThrough(HWND hwnd, WORD stringId) { gShown.erase({hwnd, stringId}); }

} // namespace brk3
