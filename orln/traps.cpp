// The trap selection window ("oltraps", "ORLN ... Trap Selection"): the
// repeater's link state, segmentation and source address traps switched
// on or off for the whole device, one repeater network, one board or one
// port. It reads what the agent has at every level first, and "OK" sends
// only the pairs that have a choice, so a trap the user never looked at is
// left as the agent has it. Opened from the status window's device,
// network, board and port menus ("Trap Selection...").
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>

#include <cstdio>
#include <map>

#include "orln.h"
#include "traps.h"
#include "windowkit.h"

namespace orln {

namespace {

using devwin::ChildControl;
using devwin::PollAttribute;
using devwin::PollRequestDef;

// The objects of each level: link state, segmentation, source address.
const char* const kObjects[3][3] = {
    {"rptrHwTrapSetLink", "rptrHwTrapSetSeg", "rptrSaTrapSetSrcaddr"},
    {"rptrPortGrpHwTrapSetLink", "rptrPortGrpHwTrapSetSeg", "rptrPortGrpSaTrapSetSrcaddr"},
    {"rptrPortHwTrapSetLink", "rptrPortHwTrapSetSeg", "rptrPortSaTrapSetSrcaddr"},
};
constexpr int kEnableId[3] = {kTrapLinkEnable, kTrapSegEnable, kTrapSaEnable};
constexpr int kDisableId[3] = {kTrapLinkDisable, kTrapSegDisable, kTrapSaDisable};
// The networks a device-level window reads and sets, in order.
constexpr WORD kNetworks[] = {kNetACommunity, kNetBCommunity, kNetCCommunity, kStandAloneCommunity};

// The labels and radio buttons are 16 high, the height of their font's
// line (they stand 15 apart).
const ChildControl kChildren[] = {
    {2, "static", "Link State Traps", 25, 75, 130, 16, 0},
    {kTrapLinkEnable, "button", "Enable", 25, 90, 75, 16, BS_AUTORADIOBUTTON | WS_GROUP},
    {kTrapLinkDisable, "button", "Disable", 25, 105, 75, 16, BS_AUTORADIOBUTTON},
    {5, "static", "Segmentation Traps", 25, 135, 130, 16, 0},
    {kTrapSegEnable, "button", "Enable", 25, 150, 75, 16, BS_AUTORADIOBUTTON | WS_GROUP},
    {kTrapSegDisable, "button", "Disable", 25, 165, 75, 16, BS_AUTORADIOBUTTON},
    {kTrapSaLabel, "static", "Source Address Traps", 25, 195, 130, 16, 0},
    {kTrapSaEnable, "button", "Enable", 25, 210, 75, 16, BS_AUTORADIOBUTTON | WS_GROUP},
    {kTrapSaDisable, "button", "Disable", 25, 225, 75, 16, BS_AUTORADIOBUTTON},
    {kTrapOk, "button", "OK", 110, 245, 56, 21, 0},
    {kTrapCancel, "button", "Cancel", 170, 245, 56, 21, 0},
    {kTrapHelp, "button", "Help", 170, 220, 56, 21, 0},
};

// The pairs already answered, by window: at device level the networks
// answer one after the other, and a pair they disagree on is left without
// a choice.
std::map<HWND, uint8_t> gAnswered;

int levelOf(HWND hwnd) {
    const int level = LOWORD(GetWindowLong(hwnd, GWL_STYLE));
    return level == kTrapBoardLevel || level == kTrapPortLevel ? level : kTrapDeviceLevel;
}

uint16_t instanceOf(HWND hwnd, int level, uint32_t (&subids)[2]) {
    subids[0] = GetWindowWord(hwnd, kTrapWordBoard);
    subids[1] = GetWindowWord(hwnd, kTrapWordPort);
    return level == kTrapPortLevel ? 2 : level == kTrapBoardLevel ? 1 : 0;
}

bool withoutSourceAddress(HWND hwnd) { return GetWindowWord(hwnd, kTrapWordNoSourceAddress) != 0; }

void startReads(HWND hwnd) {
    const CommClass cls = ClassOf(hwnd);
    const int level = levelOf(hwnd);
    const WORD index = GetWindowWord(hwnd, kTrapWordIndex);
    uint32_t subids[2];
    const uint16_t count = instanceOf(hwnd, level, subids);
    const char* const* objects = kObjects[level];
    if (level != kTrapDeviceLevel || index != 0) {
        // One network, board or port, with the window's community.
        const PollAttribute first[] = {{kAttrTrapLink, objects[0], nullptr, 0, 0},
                                       {kAttrTrapSeg, objects[1], nullptr, 0, 0}};
        const PollAttribute second[] = {{kAttrTrapSa, objects[2], nullptr, 0, 0}};
        const PollRequestDef one = {kReqTrapFirst, "OL_TRAP1", 0, kMsgComplete, kMsgValue, 0, kMsgEnd, first, 2};
        const PollRequestDef two = {kReqTrapSecond, "OL_TRAP2", 0, kMsgComplete, kMsgValue, 0, kMsgEnd, second, 1};
        devwin::StartPollRequest(cls, hwnd, one, count, count ? subids : nullptr, 0, nullptr);
        if (!withoutSourceAddress(hwnd))
            devwin::StartPollRequest(cls, hwnd, two, count, count ? subids : nullptr, 0, nullptr);
        return;
    }
    // The whole device: each network with its own community.
    static const char* const kNames[] = {"OL_TRAP_NETA", "OL_TRAP_NETB", "OL_TRAP_NETC", "OL_TRAP_SOLO"};
    for (size_t n = 0; n < sizeof kNetworks / sizeof kNetworks[0]; ++n) {
        char community[kCommunitySize] = {};
        if (QVLGETCMTYNAME(hwnd, kNetworks[n], community) != QVL_OK)
            continue;
        const PollAttribute attributes[] = {{kAttrTrapLink, objects[0], nullptr, 0, 0},
                                            {kAttrTrapSeg, objects[1], nullptr, 0, 0},
                                            {kAttrTrapSa, objects[2], nullptr, 0, 0}};
        const uint16_t objectCount = kNetworks[n] == kStandAloneCommunity ? 2 : 3;
        const PollRequestDef def = {uint16_t(kReqTrapNetworks + n), kNames[n], 0, kMsgComplete, kMsgValue, 0,
                                    kMsgEnd, attributes, objectCount};
        devwin::StartPollRequest(cls, hwnd, def, 0, nullptr, 0, community);
    }
}

void onValue(HWND hwnd, WPARAM attribute, LPARAM value) {
    if (attribute < kAttrTrapLink || attribute > kAttrTrapSa)
        return;
    const int kind = int(attribute - kAttrTrapLink);
    const uint32_t v = devwin::NumberValue(value);
    if (v != 1 && v != 2)
        return;  // neither: the pair stays as it is
    const int chosen = v == 2 ? kEnableId[kind] : kDisableId[kind];
    uint8_t& answered = gAnswered[hwnd];
    if (answered & (1u << kind)) {
        // A second network's answer: kept only when it agrees.
        if (!IsDlgButtonChecked(hwnd, chosen)) {
            CheckDlgButton(hwnd, kEnableId[kind], 0);
            CheckDlgButton(hwnd, kDisableId[kind], 0);
        }
        return;
    }
    answered |= uint8_t(1u << kind);
    CheckRadioButton(hwnd, kEnableId[kind], kDisableId[kind], chosen);
}

// 2 when the pair's "Enable" is chosen, 1 for "Disable", 0 for no choice.
uint32_t choiceOf(HWND hwnd, int kind) {
    if (IsDlgButtonChecked(hwnd, kEnableId[kind]))
        return 2;
    return IsDlgButtonChecked(hwnd, kDisableId[kind]) ? 1 : 0;
}

// The chosen pairs, with the class's community as it stands.
size_t sendChoices(HWND hwnd, const char* const* objects, uint16_t count, const uint32_t* subids, bool withSa) {
    size_t sent = 0;
    for (int kind = 0; kind < (withSa ? 3 : 2); ++kind)
        if (const uint32_t v = choiceOf(hwnd, kind))
            sent += SendSet(hwnd, objects[kind], 1, uintptr_t(v), count, subids) ? 1 : 0;
    return sent;
}

void sendTrapSelection(HWND hwnd) {
    const CommClass cls = ClassOf(hwnd);
    const int level = levelOf(hwnd);
    const WORD index = GetWindowWord(hwnd, kTrapWordIndex);
    uint32_t subids[2];
    const uint16_t count = instanceOf(hwnd, level, subids);
    // A new action: its first failure is told.
    ReplyCameThrough(hwnd, kStrSetFailed);
    char community[kCommunitySize] = {};
    if (level != kTrapDeviceLevel || index != 0) {
        if (QVLGETCMTYNAME(hwnd, index, community) != QVL_OK)
            return;
        SETCOMMUNITYNAME(cls, community);
        sendChoices(hwnd, kObjects[level], count, count ? subids : nullptr, !withoutSourceAddress(hwnd));
        return;
    }
    for (WORD network : kNetworks) {
        if (QVLGETCMTYNAME(hwnd, network, community) != QVL_OK)
            continue;
        SETCOMMUNITYNAME(cls, community);
        sendChoices(hwnd, kObjects[kTrapDeviceLevel], 0, nullptr, network != kStandAloneCommunity);
    }
    if (QVLGETCMTYNAME(hwnd, kDeviceCommunity, community) == QVL_OK)
        SETCOMMUNITYNAME(cls, community);
}

} // namespace

HWND OlTrapSelectionCreate(HWND opener, HINSTANCE instance, int x, int y, WORD board, WORD port, WORD, WORD level,
                           WORD communityIndex, const DWORD FAR* ip) {
    if (level > kTrapPortLevel)
        level = kTrapDeviceLevel;
    char caption[64];
    const char* what = "Device";
    char net[8] = {};
    if (level == kTrapBoardLevel)
        what = "Board";
    else if (level == kTrapPortLevel)
        what = "Port";
    else if (communityIndex != 0) {
        std::snprintf(net, sizeof net, "Net %c",
                      communityIndex >= kNetACommunity && communityIndex <= kNetCCommunity
                          ? char('A' + communityIndex - kNetACommunity)
                          : '?');
        what = net;
    }
    std::snprintf(caption, sizeof caption, "ORLN %s Trap Selection", what);
    char request[kCommunitySize] = {}, device[kCommunitySize] = {};
    HWND hwnd = OpenModuleWindow(kTrapsClass, caption, level, x, y, kTrapsWidth, kTrapsHeight, opener, instance,
                                 communityIndex, request, device);
    if (!hwnd)
        return 0;
    SetWindowWord(hwnd, kTrapWordBoard, board);
    SetWindowWord(hwnd, kTrapWordPort, WORD(port + 1));
    SetWindowWord(hwnd, kTrapWordIndex, communityIndex);
    HWND banner = 0;
    if (level == kTrapBoardLevel)
        banner = TITLECREATEBOARD(g_instance, hwnd, 0, 0, 0, kTrapBanner, ip, 0, device, "sysName", request, board,
                                  "rptrPortGrpMgmtName");
    else if (level == kTrapPortLevel)
        banner = TITLECREATEPORT(g_instance, hwnd, 0, 0, 0, kTrapBanner, ip, 0, device, "sysName", request, board,
                                 "rptrPortGrpMgmtName", request, WORD(port + 1), "rptrPortMgmtName");
    else
        banner = TITLECREATEDEVICE(g_instance, hwnd, 0, 0, 0, kTrapBanner, ip, 0, device, "sysName");
    // The whole device's class has the device's community: each network's
    // sets put their own on it.
    if (!banner || !OpenWindowClass(hwnd, kTrapBanner, communityIndex ? request : device) ||
        !devwin::CreateChildControls(hwnd, g_instance, kChildren))
        return FailWindowCreate(hwnd, caption, 0);
    const bool noSa = communityIndex == kStandAloneCommunity;
    SetWindowWord(hwnd, kTrapWordNoSourceAddress, noSa ? 1 : 0);
    if (noSa)
        for (int id : {kTrapSaLabel, kTrapSaEnable, kTrapSaDisable})
            EnableWindow(GetDlgItem(hwnd, id), FALSE);
    startReads(hwnd);
    return hwnd;
}

} // namespace orln

using namespace orln;

LRESULT FAR PASCAL OLTRAPWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kMsgEnd:
        ReportOnce(hwnd, kStrReceptionFailure);
        return 0;
    case kMsgSetFailed:
        // One box an "OK", however many of its sets fail.
        ReportOnce(hwnd, kStrSetFailed);
        return 0;
    case kMsgComplete:
    case kMsgSetDone:
        return 0;
    case WM_COMMAND:
        switch (int(wParam)) {
        case kTrapOk:
            sendTrapSelection(hwnd);
            return 0;
        case kTrapCancel:
            DestroyWindow(hwnd);
            return 0;
        case kTrapHelp:
            HANDYSHOWHELP(hwnd, 5366, kHelpFile);
            return 0;
        default:
            break;
        }
        break;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 1, kTrapHelp);
        break;
    case WM_DESTROY:
        gAnswered.erase(hwnd);
        EndWindow(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
