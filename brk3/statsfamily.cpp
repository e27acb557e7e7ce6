// The pieces the statistics, frame size and protocol windows share.
#include "statsfamily.h"

#include <faultlib.h>
#include <handylib.h>
#include <title.h>

#include <cstring>
#include <set>

#include "brk3.h"

namespace brk3 {

// Builds the windows that open at device, board or port level and serves them while they poll. The
// level chooses the layout template, the window words filled, the banner's form and the length of
// an object's instance. The banner must exist before the comm class is opened, because the agent's
// address and community are read back from it. Outages are kept apart from this, in one set of
// window handles shared by these windows.
HWND BuildStatsWindow(HWND parent, HINSTANCE instance, int x, int y, const WORD templates[3], WORD zero, WORD level,
                      const char* className, WORD board, WORD port) {
    // Checked before `templates[level]` is read, so a level past 2 cannot index beyond the three
    // templates.
    if (!IsStatsLevel(zero, level))
        return 0;
    HWND hwnd = HANDYCREATEFROMTEMPLATE(parent, instance, x, y, templates[level], level, className, "brk3.dll");
    if (!hwnd)
        return 0;
    if (level != kLevelDevice)
        SetWindowWord(hwnd, 0, board);
    if (level == kLevelPort)
        SetWindowWord(hwnd, 2, port);
    return hwnd;
}

HWND GiveUpStatsWindow(HWND hwnd) {
    DestroyWindow(hwnd);
    return 0;
}

CommClass OpenStatsClass(HWND hwnd, HINSTANCE instance, HWND banner, bool byStruct) {
    AgentAddress agent;
    char community[32];
    StatsBannerAgent(banner, &agent, community);
    uint32_t ipv4 = 0;
    std::memcpy(&ipv4, agent.ip, 4);
    const CommClass cls =
        byStruct ? NEWCOMMCLSSTRUCT(instance, community, &agent) : NEWCOMMCLS(instance, ipv4, community, nullptr);
    if (!cls)
        MessageBox(hwnd, "Can't Create Comm Class", nullptr, MB_OK);
    return cls;
}

HWND CreateStatsBanner(HINSTANCE instance, HWND hwnd, WORD level, WORD board, WORD port, LPCSTR community,
                       const DWORD FAR* agent) {
    switch (level) {
    case kLevelDevice:
        return TITLECREATEDEVICE(instance, hwnd, 0L, 0, 0, kStatsBanner, agent, 0L, community, "sysName");
    case kLevelBoard:
        return TITLECREATEBOARD(instance, hwnd, 0L, 0, 0, kStatsBanner, agent, 0L, community, "sysName", community,
                                board, "boardName");
    default:
        return TITLECREATEPORT(instance, hwnd, 0L, 0, 0, kStatsBanner, agent, 0L, community, "sysName", community,
                               board, "boardName", community, WORD(port + 1), "commonP.portName");
    }
}

void StatsBannerAgent(HWND banner, AgentAddress* address, char community[32]) {
    std::memset(address, 0, sizeof *address);
    std::memset(community, 0, 32);
    TITLEGETADDRESS(banner, address);
    TITLEGETCOMMUNITY(banner, community);
    community[31] = 0;
    // Both buffers were zeroed first, so a banner that writes no community ends up here too.
    if (!community[0])
        std::strcpy(community, "tovask");
}

uint16_t StatsInstance(WORD level, WORD board, WORD port, uint32_t subids[2]) {
    if (level == kLevelDevice)
        return 0;
    subids[0] = board;
    if (level == kLevelBoard)
        return 1;
    // Widened before the addition so that port 65535 cannot wrap. Board 3, port 0 gives {3, 1}.
    subids[1] = uint32_t(port) + 1;
    return 2;
}

namespace {
std::set<HWND>& outages() {
    static std::set<HWND> windows;
    return windows;
}
} // namespace

void StatsPollFailed(HWND hwnd, HINSTANCE instance) {
    // The handle goes in before the box opens, so a failure arriving while it is up adds no second
    // one.
    if (outages().insert(hwnd).second)
        FAULTSHOWID(instance, kStrReceptionFailure, hwnd);
}
// A handle left behind would silence a later window that is given the same value.
void StatsOutageOver(HWND hwnd) { outages().erase(hwnd); }

} // namespace brk3
