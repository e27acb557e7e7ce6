// The protocol frame breakdown: three pies of a repeater network's,
// board's or port's frames, by size, by protocol and by address kind
// (unicast computed in the request from the packets), each slice with its
// count. Opened by the performance graph's Protocol button; polls
// continuously.
#include <composite.h>
#include <devwin.h>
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

// Window words beside the breakdowns' own (breakdown.h).
constexpr int kAddresses = 24; // word: multicast, unicast, broadcast
// Each of these words holds the handle of one group's block of counters. The last starts at byte
// 28 and ends at byte 30, the size RegisterProtocolClass asks for, so a further word needs that
// number raised too.
constexpr int kSizes = 26;     // word: runts, 64-127 ... 1024-1518, giants
constexpr int kProtocols = 28; // word: IP ... other

enum : int { kHelp = 1, kCancel = 2, kSizesPie = 7, kProtocolsPie = 8, kAddressesPie = 9 };

// kEnd goes into the poll requests and again into the kProtocol record below; both must carry the
// same number.
constexpr UINT kComplete = breakdown::kComplete, kValue = breakdown::kValue, kEnd = 2032;

// The groups: block word, pie, first count item, count.
struct Group {
    // The word holds a handle, not the counters themselves; allocBlocks fills it and store and
    // onComplete lock it for each use.
    int word;
    int pie;
    int firstItem;
    int count;
};
// onValue picks these rows by position (0 sizes, 1 protocols, 2 addresses), so the order is fixed.
// The first count items and the counts must also agree with the ids and loops in createChildren
// and the slices in createPies.
const Group kGroups[] = {{kSizes, kSizesPie, 18, 7}, {kProtocols, kProtocolsPie, 34, 9},
                         {kAddresses, kAddressesPie, 46, 3}};

// A postfix sum over attribute ids: broadcasts and errors are added, multicasts are added to that,
// and the result is taken from the packets. With 1000 packets, 50 multicasts, 10 errors and 40
// broadcasts, 10 + 40 = 50, then 50 + 50 = 100, and 1000 - 100 leaves 900 unicast frames.
const uint16_t kDeviceUnicast[] = {28, 39, 30, 38, kOpAdd, kOpAdd, kOpSubtract, kOpEnd};
const uint16_t kBoardUnicast[] = {14, 26, 16, 25, kOpAdd, kOpAdd, kOpSubtract, kOpEnd};
// The same sum with the port's ids; 0 here is the packets attribute, not an empty entry.
const uint16_t kPortUnicast[] = {0, 11, 2, 10, kOpAdd, kOpAdd, kOpSubtract, kOpEnd};

// The size ids 31 to 37 and the protocol ids 41 to 49 must stay unbroken and in slice order,
// because onValue turns an id into a slice by subtracting the first one. Packets (28) and errors
// (30) match no branch there: they are polled only to feed the unicast sum.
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
// The same 21 rows for a board: sizes run from 17 to 23 and protocols from 50 to 58. Packets (14)
// and errors (16) serve the unicast sum alone.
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
// For a port the sizes run from 3 to 9 and the protocols from 59 to 67, with packets (0) and
// errors (2) again only feeding the sum.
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
// The 21 at the end of each row is the length of its attribute table and has to change with it.
// The rows stand in the order device, board, port, as those of kIds do.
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
// Only the first id of each run is kept, so these numbers must follow the attribute tables above:
// a board's sizes start at 17 and its protocols at 50.
const LevelIds kIds[3] = {{31, 41, 39, 40, 38}, {17, 50, 26, 27, 25}, {3, 59, 11, 12, 10}};

// A COLORREF holds blue, green and red from the high byte down, so 0x0000FF is red. Entry k
// colours both legend row k and slice k, which is what ties the text to the pie; nine entries
// cover the largest pie.
const COLORREF kColours[9] = {0x0000FF, 0x00FF00, 0x000080, 0x8000FF, 0xC0C0C0,
                              0xFFFF00, 0x800000, 0x008000, 0x000000};
// The labels stand in the order of the attribute ids, since label k, count item k and slice k all
// belong to first id + k.
const char* const kSizeTexts[] = {"Runts", "64-127", "128-255", "256-511", "512-1023", "1024-1518", "Giants"};
const char* const kProtocolTexts[] = {"IP", "OSI", "DECNET", "XNS", "Novell", "Apple", "Banyan", "Velmo", "Other"};
const char* const kAddressTexts[] = {"Multicast", "Unicast", "Broadcast"};


// One legend row: its label and its count in colour k.
bool legendRow(HWND hwnd, int labelId, int countId, const char* text, int x, int y, int k) {
    constexpr DWORD kLegend = SS_LEFT | WS_BORDER;
    // The count starts where the 60 wide label ends, so the two boxes read as one row.
    const devwin::ChildControl row[] = {
        {labelId, nullptr, text, x, y, 60, 16, kLegend},
        {countId, nullptr, "", x + 60, y, 70, 16, kLegend},
    };
    if (!devwin::CreateChildControls(hwnd, g_instance, row))
        return false;
    // The colours can be set only now, as GetDlgItem finds the controls by the ids they were just
    // created with.
    WIDGSETTEXTCOLOR(GetDlgItem(hwnd, row[0].id), kColours[k]);
    WIDGSETTEXTCOLOR(GetDlgItem(hwnd, row[1].id), kColours[k]);
    return true;
}

// Builds the headings, the buttons and the three legends, and stops with false at the first
// control that fails. The pies come from createPies, a separate hook.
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
    // Size labels take the ids 11 to 17 and their counts 18 to 24. Rows are 16 apart, so the last
    // one stands at 105 + 16 * 6 = 201.
    for (int k = 0; k < 7; ++k)
        if (!legendRow(hwnd, 11 + k, 18 + k, kSizeTexts[k], 5, 105 + 16 * k, k))
            return false;
    // Protocol labels take the ids 25 to 33 and their counts 34 to 42, starting where kGroups
    // says.
    for (int k = 0; k < 9; ++k)
        if (!legendRow(hwnd, 25 + k, 34 + k, kProtocolTexts[k], 145, 105 + 16 * k, k))
            return false;
    // Address labels take the ids 43 to 45 and their counts 46 to 48, in the order multicast,
    // unicast, broadcast that onValue stores them in.
    for (int k = 0; k < 3; ++k)
        if (!legendRow(hwnd, 43 + k, 46 + k, kAddressTexts[k], 285, 105 + 16 * k, k))
            return false;
    return true;
}

// Slice counts repeat those of kGroups. A pie with fewer slices than its group has counters would
// be handed slice numbers it does not have by onComplete.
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

// Shows one counter at once and keeps its number for the pie, which is redrawn only in onComplete,
// when the other values of the poll have come as well.
void store(HWND hwnd, const Group& g, int k, uint32_t value) {
    // The largest 32-bit value, 4294967295, takes ten digits and a NUL, so 16 characters are
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
    SetDlgItemText(hwnd, g.firstItem + k, text);
    // When the block cannot be locked the text has still been updated; only the pie goes on with
    // the earlier number.
    devwin::LockedRow<uint32_t> block(hwnd, g.word);
    if (block.row)
        block.row[k] = value;
}

// Sorts a polled value into its group and slice by its attribute id, using the id row of the
// window's level. Ids that fit no branch are dropped.
void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    const WORD level = LevelOf(hwnd);
    // A level above 2 would index past kIds, so it is treated as the device level.
    const LevelIds& ids = kIds[level <= 2 ? level : 0];
    // On a board window attribute 20 gives 20 - 17 = 3, the "256-511" slice, and its text goes to
    // item 18 + 3 = 21.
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

// Turns the stored counters of each group into percentages of that group's own total, so every pie
// stands by itself and one with no data does not hold up the others.
void onComplete(HWND hwnd) {
    for (const Group& g : kGroups) {
        devwin::LockedRow<uint32_t> block(hwnd, g.word);
        if (!block.row)
            continue;
        // Several counters near 2^32 would wrap a 32-bit sum; a double holds such a total exactly.
        double total = 0;
        for (int k = 0; k < g.count; ++k)
            total += block.row[k];
        // Without frames there is nothing to divide by, and the pie is left as it is.
        if (!(total > 0))
            continue;
        HWND pie = GetDlgItem(hwnd, g.pie);
        // The cast drops the fraction: three equal counters give 33 each, 99 in all, and 3 frames
        // out of 1000 give 0.
        for (int k = 0; k < g.count; ++k)
            if (block.row[k])
                WIDGPIESETVALUE(pie, WORD(k), DWORD(std::min(100.0, block.row[k] / total * 100.0)));
    }
}

// The blocks take 28, 36 and 12 bytes, one 32-bit counter for each slice. Their length is the only
// bound on k in store and onComplete.
bool allocBlocks(HWND hwnd) {
    for (const Group& g : kGroups)
        if (!breakdown::AllocBlock(hwnd, g.word, g.count * sizeof(uint32_t)))
            return false;
    return true;
}
void freeBlocks(HWND hwnd) {
    for (const Group& g : kGroups)
        breakdown::FreeBlock(hwnd, g.word);
}

// Create and Procedure are both given this one record, so a window is built and served by the same
// requests, ids and hooks. The hooks are matched by position.
const breakdown::Kind kProtocol = {
    kProtocolClass, "", "%s Protocol Frame Breakdown", "Protocol Frame Breakdown", "Can't Create Protocol Window",
    423, 277, kRequests, kEnd, kHelp, kCancel, 108, 48, 971, "k4protcl",
    createChildren, allocBlocks, createPies, freeBlocks, onValue, onComplete,
};

} // namespace

// The 30 covers the window words up to and including kProtocols at byte 28.
bool RegisterProtocolClass(HINSTANCE instance) {
    return RegisterLibraryClass(instance, kProtocolClass, KVAR4_PROTOCOLWNDPROC, 30);
}

HWND CreateProtocolWindow(HWND graph, HINSTANCE instance, int board, int port, int level, WORD communityIndex,
                          LPCSTR prefix, int bannerWord) {
    return breakdown::Create(kProtocol, graph, instance, board, port, level, communityIndex, prefix, bannerWord);
}

} // namespace kvar4

LRESULT FAR PASCAL KVAR4_PROTOCOLWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return kvar4::breakdown::Procedure(kvar4::kProtocol, hwnd, msg, wParam, lParam);
}
