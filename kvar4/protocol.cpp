// The protocol frame breakdown: three pies of a repeater network's,
// board's or port's frames, by size, by protocol and by address kind
// (unicast computed in the request from the packets), each slice with its
// count. Opened by the performance graph's Protocol button; polls
// continuously.
#include <composite.h>
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>
#include <widglib.h>

#include <algorithm>
#include <cstdio>

#include "breakdown.h"
#include "kvar4.h"

namespace kvar4 {

namespace {

using devwin::PollAttribute;
using devwin::PollRequestDef;
using namespace hubsnmp;

// Window bytes.
constexpr int kOutage = 0;     // word: the failure of this outage was shown
constexpr int kBoard = 2;      // byte
constexpr int kPort = 3;       // byte
constexpr int kClass = 4;      // long
constexpr int kIndex = 16;     // word: CommunityIndex
constexpr int kBanner = 22;    // word: the graph's banner
constexpr int kAddresses = 24; // word: multicast, unicast, broadcast
constexpr int kSizes = 26;     // word: runts, 64-127 ... 1024-1518, giants
constexpr int kProtocols = 28; // word: IP ... other

enum : int { kHelp = 1, kCancel = 2, kSizesPie = 7, kProtocolsPie = 8, kAddressesPie = 9 };

constexpr UINT kComplete = 2026, kValue = 2029, kEnd = 2032;

// The groups: block word, pie, first count item, count.
struct Group {
    int word;
    int pie;
    int firstItem;
    int count;
};
const Group kGroups[] = {{kSizes, kSizesPie, 18, 7}, {kProtocols, kProtocolsPie, 34, 9},
                         {kAddresses, kAddressesPie, 46, 3}};

const uint16_t kDeviceUnicast[] = {28, 39, 30, 38, kOpAdd, kOpAdd, kOpSubtract, kOpEnd};
const uint16_t kBoardUnicast[] = {14, 26, 16, 25, kOpAdd, kOpAdd, kOpSubtract, kOpEnd};
const uint16_t kPortUnicast[] = {0, 11, 2, 10, kOpAdd, kOpAdd, kOpSubtract, kOpEnd};

const PollAttribute kDeviceAttributes[] = {
    {31, "rptrFrameSzRunt", nullptr, 0, 0},        {32, "rptrFrameSz64To127", nullptr, 0, 0},
    {33, "rptrFrameSz128To255", nullptr, 0, 0},    {34, "rptrFrameSz256To511", nullptr, 0, 0},
    {35, "rptrFrameSz512To1023", nullptr, 0, 0},   {36, "rptrFrameSz1024To1518", nullptr, 0, 0},
    {37, "rptrFrameSzGiant", nullptr, 0, 0},       {41, "rptrProtocolsIP", nullptr, 0, 0},
    {42, "rptrProtocolsOSI", nullptr, 0, 0},       {43, "rptrProtocolsDECNet", nullptr, 0, 0},
    {44, "rptrProtocolsXNS", nullptr, 0, 0},       {45, "rptrProtocolsNovell", nullptr, 0, 0},
    {46, "rptrProtocolsAppletalk", nullptr, 0, 0}, {47, "rptrProtocolsBanyan", nullptr, 0, 0},
    {48, "rptrProtocolsVelmo", nullptr, 0, 0},     {49, "rptrProtocolsOther", nullptr, 0, 0},
    {38, "rptrPktStatsBroadcasts", nullptr, 0, 0}, {39, "rptrPktStatsMulticasts", nullptr, 0, 0},
    {28, "rptrPktStatsPackets", nullptr, 0, 0},    {30, "rptrPktStatsErrors", nullptr, 0, 0},
    {40, nullptr, kDeviceUnicast, 1, 0},
};
const PollAttribute kBoardAttributes[] = {
    {17, "rptrPortGrpFrameSzRunt", nullptr, 0, 0},        {18, "rptrPortGrpFrameSz64To127", nullptr, 0, 0},
    {19, "rptrPortGrpFrameSz128To255", nullptr, 0, 0},    {20, "rptrPortGrpFrameSz256To511", nullptr, 0, 0},
    {21, "rptrPortGrpFrameSz512To1023", nullptr, 0, 0},   {22, "rptrPortGrpFrameSz1024To1518", nullptr, 0, 0},
    {23, "rptrPortGrpFrameSzGiant", nullptr, 0, 0},       {50, "rptrPortGrpProtocolIP", nullptr, 0, 0},
    {51, "rptrPortGrpProtocolOSI", nullptr, 0, 0},        {52, "rptrPortGrpProtocolDECNet", nullptr, 0, 0},
    {53, "rptrPortGrpProtocolXNS", nullptr, 0, 0},        {54, "rptrPortGrpProtocolNovell", nullptr, 0, 0},
    {55, "rptrPortGrpProtocolAppletalk", nullptr, 0, 0},  {56, "rptrPortGrpProtocolBanyan", nullptr, 0, 0},
    {57, "rptrPortGrpProtocolVelmo", nullptr, 0, 0},      {58, "rptrPortGrpProtocolOther", nullptr, 0, 0},
    {26, "rptrPortGrpPktStatsMulticasts", nullptr, 0, 0}, {25, "rptrPortGrpPktStatsBroadcasts", nullptr, 0, 0},
    {14, "rptrPortGrpPktStatsPkts", nullptr, 0, 0},       {16, "rptrPortGrpPktStatsErrors", nullptr, 0, 0},
    {27, nullptr, kBoardUnicast, 1, 0},
};
const PollAttribute kPortAttributes[] = {
    {3, "rptrPortFrameSzRunt", nullptr, 0, 0},         {4, "rptrPortFrameSz64To127", nullptr, 0, 0},
    {5, "rptrPortFrameSz128To255", nullptr, 0, 0},     {6, "rptrPortFrameSz256To511", nullptr, 0, 0},
    {7, "rptrPortFrameSz512To1023", nullptr, 0, 0},    {8, "rptrPortFrameSz1024To1518", nullptr, 0, 0},
    {9, "rptrPortFrameSzGiant", nullptr, 0, 0},        {59, "rptrPortProtocolIP", nullptr, 0, 0},
    {60, "rptrPortProtocolOSI", nullptr, 0, 0},        {61, "rptrPortProtocolDECNet", nullptr, 0, 0},
    {62, "rptrPortProtocolXNS", nullptr, 0, 0},        {63, "rptrPortProtocolNovell", nullptr, 0, 0},
    {64, "rptrPortProtocolAppletalk", nullptr, 0, 0},  {65, "rptrPortProtocolBanyan", nullptr, 0, 0},
    {66, "rptrPortProtocolVelmo", nullptr, 0, 0},      {67, "rptrPortProtocolOther", nullptr, 0, 0},
    {11, "rptrPortPktStatsMulticasts", nullptr, 0, 0}, {10, "rptrPortPktStatsBroadcasts", nullptr, 0, 0},
    {0, "rptrPortPktStatsPackets", nullptr, 0, 0},     {2, "rptrPortPktStatsErrors", nullptr, 0, 0},
    {12, nullptr, kPortUnicast, 1, 0},
};
const PollRequestDef kRequests[] = {
    {1, "K4GR_PROTOCOLDEV", -1, kComplete, kValue, 0, kEnd, kDeviceAttributes, 21},
    {2, "K4GR_PROTOCOLBRD", -1, kComplete, kValue, 0, kEnd, kBoardAttributes, 21},
    {3, "K4GR_PROTOCOLPRT", -1, kComplete, kValue, 0, kEnd, kPortAttributes, 21},
};

// The attribute ids of each level (device, board, port): the first frame
// size, the first protocol, multicasts, unicast, broadcasts.
struct LevelIds {
    WPARAM firstSize, firstProtocol, multicasts, unicast, broadcasts;
};
const LevelIds kIds[3] = {{31, 41, 39, 40, 38}, {17, 50, 26, 27, 25}, {3, 59, 11, 12, 10}};

const COLORREF kColours[9] = {0x0000FF, 0x00FF00, 0x000080, 0x8000FF, 0xC0C0C0,
                              0xFFFF00, 0x800000, 0x008000, 0x000000};
const char* const kSizeTexts[] = {"Runts", "64-127", "128-255", "256-511", "512-1023", "1024-1518", "Giants"};
const char* const kProtocolTexts[] = {"IP", "OSI", "DECNET", "XNS", "Novell", "Apple", "Banyan", "Velmo", "Other"};
const char* const kAddressTexts[] = {"Multicast", "Unicast", "Broadcast"};

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClass)); }

// One legend row: its label and its count in colour k.
bool legendRow(HWND hwnd, int labelId, int countId, const char* text, int x, int y, int k) {
    constexpr DWORD kLegend = SS_LEFT | WS_BORDER;
    const devwin::ChildControl row[] = {
        {labelId, nullptr, text, x, y, 60, 16, kLegend},
        {countId, nullptr, "", x + 60, y, 70, 16, kLegend},
    };
    if (!devwin::CreateChildControls(hwnd, g_instance, row))
        return false;
    WIDGSETTEXTCOLOR(GetDlgItem(hwnd, row[0].id), kColours[k]);
    WIDGSETTEXTCOLOR(GetDlgItem(hwnd, row[1].id), kColours[k]);
    return true;
}

bool createChildren(HWND hwnd) {
    const devwin::ChildControl fixed[] = {
        {3, nullptr, "Frame Size", 35, 10, 65, 16, SS_CENTER},
        {4, nullptr, "Protocol", 175, 10, 65, 16, SS_CENTER},
        {5, nullptr, "Address", 312, 10, 65, 16, SS_CENTER},
        {kHelp, "button", "Help", 304, 184, 55, 20, BS_PUSHBUTTON | WS_TABSTOP},
        {kCancel, "button", "Cancel", 304, 220, 55, 20, BS_PUSHBUTTON | WS_TABSTOP},
    };
    if (!devwin::CreateChildControls(hwnd, g_instance, fixed))
        return false;
    for (int k = 0; k < 7; ++k)
        if (!legendRow(hwnd, 11 + k, 18 + k, kSizeTexts[k], 5, 105 + 16 * k, k))
            return false;
    for (int k = 0; k < 9; ++k)
        if (!legendRow(hwnd, 25 + k, 34 + k, kProtocolTexts[k], 145, 105 + 16 * k, k))
            return false;
    for (int k = 0; k < 3; ++k)
        if (!legendRow(hwnd, 43 + k, 46 + k, kAddressTexts[k], 285, 105 + 16 * k, k))
            return false;
    return true;
}

bool createPies(HWND hwnd) {
    static const struct {
        int id, x, slices;
    } pies[] = {{kSizesPie, 37, 7}, {kProtocolsPie, 177, 9}, {kAddressesPie, 310, 3}};
    for (const auto& p : pies) {
        HWND pie = WIDGCREATEPIE(g_instance, hwnd, WORD(p.id), p.x, 30, 65, 65, 0, WORD(p.slices));
        if (!pie)
            return false;
        for (int k = 0; k < p.slices; ++k)
            WIDGPIESETCOLOR(pie, WORD(k), kColours[k]);
    }
    return true;
}

void store(HWND hwnd, const Group& g, int k, uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
    SetDlgItemText(hwnd, g.firstItem + k, text);
    devwin::LockedRow<uint32_t> block(hwnd, g.word);
    if (block.row)
        block.row[k] = value;
}

void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    const WORD level = LevelOf(hwnd);
    const LevelIds& ids = kIds[level <= 2 ? level : 0];
    if (attr >= ids.firstSize && attr < ids.firstSize + 7)
        store(hwnd, kGroups[0], int(attr - ids.firstSize), devwin::NumberValue(value));
    else if (attr >= ids.firstProtocol && attr < ids.firstProtocol + 9)
        store(hwnd, kGroups[1], int(attr - ids.firstProtocol), devwin::NumberValue(value));
    else if (attr == ids.multicasts)
        store(hwnd, kGroups[2], 0, devwin::NumberValue(value));
    else if (attr == ids.unicast)
        // Packets less the other kinds: never below 0, whatever the
        // counters read at different instants say.
        store(hwnd, kGroups[2], 1, devwin::CountOf(devwin::CompositeValue(value)));
    else if (attr == ids.broadcasts)
        store(hwnd, kGroups[2], 2, devwin::NumberValue(value));
}

void onComplete(HWND hwnd) {
    SetWindowWord(hwnd, kOutage, 0);
    for (const Group& g : kGroups) {
        devwin::LockedRow<uint32_t> block(hwnd, g.word);
        if (!block.row)
            continue;
        double total = 0;
        for (int k = 0; k < g.count; ++k)
            total += block.row[k];
        if (!(total > 0))
            continue;
        HWND pie = GetDlgItem(hwnd, g.pie);
        for (int k = 0; k < g.count; ++k)
            if (block.row[k])
                WIDGPIESETVALUE(pie, WORD(k), DWORD(std::min(100.0, block.row[k] / total * 100.0)));
    }
}

void onEnd(HWND hwnd) {
    if (GetWindowWord(hwnd, kOutage))
        return;
    SetWindowWord(hwnd, kOutage, 1);
    FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
}

void onDestroy(HWND hwnd) {
    DropReference(hwnd, "WM_DESTROY:", 971, "k4protcl");
    HANDYCLOSEHELP(hwnd, "kvar");
    for (const Group& g : kGroups)
        if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, g.word))) {
            SetWindowWord(hwnd, g.word, 0);
            GlobalFree(block);
        }
    devwin::CloseClass(hwnd, kClass);
}

bool allocGroup(HWND hwnd, const Group& g) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(g.count * sizeof(uint32_t)));
    SetWindowWord(hwnd, g.word, WORD(block));
    return block != 0;
}

} // namespace

bool RegisterProtocolClass(HINSTANCE instance) { return RegisterLibraryClass(instance, kProtocolClass, KVAR4_PROTOCOLWNDPROC, 30); }

HWND CreateProtocolWindow(HWND graph, HINSTANCE instance, int board, int port, int level, WORD communityIndex,
                          LPCSTR prefix, int bannerWord) {
    char caption[128] = "";
    HWND hwnd = CreateWindow("KVar4_Protocol", "", WS_BORDER | WS_SYSMENU | DWORD(level < 0 ? 0 : level), 20, 20, 423, 277,
                             GetParent(graph), 0, instance, nullptr);
    uint16_t qvl = QVL_OK;
    Communities c;
    const char* network = c.network;
    bool ok = hwnd != 0 && level >= kDeviceLevel && level <= kPortLevel;
    if (ok) {
        HANDYSETWINDOWBYTE(hwnd, kBoard, BYTE(board));
        HANDYSETWINDOWBYTE(hwnd, kPort, BYTE(port));
        SetWindowWord(hwnd, kIndex, communityIndex);
        ok = ChainReference(hwnd, graph, communityIndex, false, c);
        qvl = c.error;
    }
    HWND banner = static_cast<HWND>(GetWindowWord(graph, bannerWord));
    if (ok) {
        SetWindowWord(hwnd, kBanner, WORD(banner));
        // The graph gives no prefix: the caption is then the bare title.
        std::snprintf(caption, sizeof caption,
                      prefix && *prefix ? "%s Protocol Frame Breakdown" : "Protocol Frame Breakdown", prefix);
        SetWindowText(hwnd, caption);
        ok = createChildren(hwnd) && allocGroup(hwnd, kGroups[0]);
    }
    if (ok) {
        AgentAddress address = {};
        TITLEGETADDRESS(banner, &address);
        CommClass cls = NEWCOMMCLSSTRUCT(g_instance, network, &address);
        SetWindowLong(hwnd, kClass, LONG(cls));
        ok = cls != 0 && allocGroup(hwnd, kGroups[2]) && allocGroup(hwnd, kGroups[1]);
    }
    if (ok)
        ok = createPies(hwnd);
    if (!ok)
        return FailCreate(hwnd, "Can't Create Protocol Window", caption, qvl);
    uint32_t instanceArcs[2] = {};
    const uint16_t arcs = LevelInstance(level, board, port, instanceArcs);
    SETCOMMUNITYNAME(classOf(hwnd), network);
    devwin::StartPollRequest(classOf(hwnd), hwnd, kRequests[level], arcs, arcs ? instanceArcs : nullptr, 0, network);
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

} // namespace kvar4

using namespace kvar4;

LRESULT FAR PASCAL KVAR4_PROTOCOLWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kComplete:
        onComplete(hwnd);
        return 0;
    case kEnd:
        onEnd(hwnd);
        return 0;
    case WM_COMMAND:
        if (wParam == kHelp)
            HANDYSHOWHELP(hwnd, 108, "kvar");
        else if (wParam == kCancel)
            DestroyWindow(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 1, 48);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        onDestroy(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
