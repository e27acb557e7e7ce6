// What the create functions of the library do alike: the owner, the title
// banner, the comm class from the banner's address, the binding to the
// caller's device, the two ways of reporting a window that could not be
// made, and the one-box-per-outage rule of the repeating requests.
#include <faultlib.h>
#include <qvalink.h>
#include <title.h>

#include <set>

#include "loopmon.h"

namespace loopmon {

HWND OwnerOf(HWND caller) { return caller && IsWindow(caller) ? GetParent(caller) : 0; }

HWND CreateBanner(HWND window, WORD id, int x, int y, const void* agent, const char* community) {
    return TITLECREATEDEVICE(Instance(), window, 0, x, y, id, agent, 0, community, "sysName");
}

CommClass NewCommClassFor(HWND banner, const char* community, AgentAddress* address) {
    if (!banner)
        return 0;
    AgentAddress a{};
    TITLEGETADDRESS(banner, &a);
    if (address)
        *address = a;
    return NEWCOMMCLSSTRUCT(Instance(), community ? community : "", &a);
}

uint16_t BindReference(HWND window, HWND caller) { return QVLNEWWNDREFERENCE(window, caller); }

namespace {
void ShowRefusal(uint16_t refusal, const char* caption) {
    if (refusal == 1)
        return;
    QVLTRANSLATEERROR(refusal, ErrorText(), kErrorTextSize);
    FAULTSHOWTEXT(ErrorText(), caption ? caption : "");
}
}  // namespace

HWND FailByTexts(HWND window, const char* caption, uint16_t refusal) {
    FAULTSHOWTEXT("Can't Create Window", caption);
    ShowRefusal(refusal, caption);
    if (window && IsWindow(window))
        DestroyWindow(window);
    return 0;
}

HWND FailByIds(HWND caller, HWND window, bool commClassFailed, uint16_t refusal, const char* caption) {
    HWND owner = OwnerOf(caller);
    if (commClassFailed)
        FAULTSHOWID(Instance(), kStrCantCreateCommCls, owner);
    FAULTSHOWID(Instance(), kStrCantCreateWindow, owner);
    ShowRefusal(refusal, caption);
    if (window && IsWindow(window))
        DestroyWindow(window);
    return 0;
}

namespace {
std::set<HWND>& outages() {
    static std::set<HWND> windows;
    return windows;
}
}  // namespace

bool OutageBegins(HWND window) { return outages().insert(window).second; }
void OutageEnds(HWND window) { outages().erase(window); }
void ForgetOutage(HWND window) { outages().erase(window); }

}  // namespace loopmon
