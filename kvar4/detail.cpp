// The detail breakdown: two pies of a repeater network's, board's or
// port's counters since they were cleared, the frames (good, errors,
// collisions) and the errors by kind, each slice with its count. Opened
// by the performance graph's Detail button; polls every two seconds.
#include <devwin.h>
#include <handylib.h>
#include <widglib.h>

#include <algorithm>

#include "breakdown.h"
#include "kvar4.h"

namespace kvar4 {

namespace {

using devwin::PollAttribute;
using devwin::PollRequestDef;

// Window words beside the breakdowns' own (breakdown.h).
constexpr int kValues = 18; // word: DetailValues

enum : int { kHelp = 2, kCancel = 3, kFramesPie = 8, kErrorsPie = 9 };

constexpr UINT kComplete = breakdown::kComplete, kValue = breakdown::kValue, kEnd = 2028;

// The latest counters, which onValue writes one at a time and onComplete reads together. The block
// starts zero-filled, so a counter that has not arrived counts as 0.
struct DetailValues {
    uint32_t packets, collisions, crcErrors, alignmentErrors, runts, oowCollisions, totalErrors, giants;
};
static_assert(sizeof(DetailValues) == 32, "the detail values are eight counters");

// The leading number of a row is what onValue receives as attr and looks up in kShown. The three
// tables use separate ranges: 21 to 31 here, 11 to 20 for a board, 1 to 10 for a port.
const PollAttribute kDeviceAttributes[] = {
    {22, "rptrPktStatsBytes", nullptr, 0, 0},  {21, "rptrPktStatsPackets", nullptr, 0, 0},
    {23, "rptrPktStatsColls", nullptr, 0, 0},  {26, "rptrPktStatsCRC", nullptr, 0, 0},
    {25, "rptrPktStatsAlign", nullptr, 0, 0},  {29, "rptrFrameSzRunt", nullptr, 0, 0},
    {27, "rptrPktStatsOOW", nullptr, 0, 0},    {24, "rptrPktStatsErrors", nullptr, 0, 0},
    {28, "rptrPktStatsNoRsc", nullptr, 0, 0},  {30, "rptrFrameSzGiant", nullptr, 0, 0},
    {31, "rptrSrcAddrMgmtActiveUsers", nullptr, 0, 0},
};
const PollAttribute kBoardAttributes[] = {
    {11, "rptrPortGrpPktStatsBytes", nullptr, 0, 0}, {12, "rptrPortGrpPktStatsPkts", nullptr, 0, 0},
    {13, "rptrPortGrpPktStatsColls", nullptr, 0, 0}, {14, "rptrPortGrpPktStatsCRC", nullptr, 0, 0},
    {15, "rptrPortGrpPktStatsAlign", nullptr, 0, 0}, {16, "rptrPortGrpFrameSzRunt", nullptr, 0, 0},
    {17, "rptrPortGrpPktStatsOOW", nullptr, 0, 0},   {18, "rptrPortGrpPktStatsErrors", nullptr, 0, 0},
    {19, "rptrPortGrpFrameSzGiant", nullptr, 0, 0},  {20, "rptrPortGrpSrcAddrActiveUsers", nullptr, 0, 0},
};
const PollAttribute kPortAttributes[] = {
    {2, "rptrPortPktStatsBytes", nullptr, 0, 0}, {1, "rptrPortPktStatsPackets", nullptr, 0, 0},
    {3, "rptrPortPktStatsColls", nullptr, 0, 0}, {6, "rptrPortPktStatsCRC", nullptr, 0, 0},
    {5, "rptrPortPktStatsAlign", nullptr, 0, 0}, {8, "rptrPortFrameSzRunt", nullptr, 0, 0},
    {7, "rptrPortPktStatsOOW", nullptr, 0, 0},   {4, "rptrPortPktStatsErrors", nullptr, 0, 0},
    {9, "rptrPortFrameSzGiant", nullptr, 0, 0},  {10, "rptrPortSrcAddrActiveUsers", nullptr, 0, 0},
};
// Create picks the row by level, so the order must stay device 0, board 1, port 2. The last number
// is the length of the attribute table and must follow it when rows are added or removed.
const PollRequestDef kRequests[] = {
    {1, "K2GR_DETAILDEV", 2, kComplete, kValue, 0, kEnd, kDeviceAttributes, 11},
    {2, "K4GR_DETAILBRD", 2, kComplete, kValue, 0, kEnd, kBoardAttributes, 10},
    {3, "K4GR_DETAILPRT", 2, kComplete, kValue, 0, kEnd, kPortAttributes, 10},
};

// Where each shown value goes: its attribute at port, board and device
// level, its item and its field.
struct Shown {
    // The columns run port, board, device, the reverse of the level numbers; onValue translates.
    WPARAM attr[3];
    int item;
    // A pointer to member, so that one assignment in onValue serves the whole table.
    uint32_t DetailValues::*field;
};
// At device level attribute 24 goes to item 17 and totalErrors. Polled attributes without a row
// here, such as the byte counts and active users, are ignored when they arrive.
const Shown kShown[] = {
    {{1, 12, 21}, 16, &DetailValues::packets},       {{3, 13, 23}, 18, &DetailValues::collisions},
    {{4, 18, 24}, 17, &DetailValues::totalErrors},   {{5, 15, 25}, 24, &DetailValues::alignmentErrors},
    {{6, 14, 26}, 25, &DetailValues::crcErrors},     {{7, 17, 27}, 32, &DetailValues::oowCollisions},
    {{8, 16, 29}, 26, &DetailValues::runts},         {{9, 19, 30}, 27, &DetailValues::giants},
};

// A COLORREF holds blue in the high byte and red in the low one, so 0x0000FF is red.
constexpr COLORREF kGreen = 0x00FF00, kRed = 0x0000FF, kMagenta = 0xFF00FF, kBlue = 0xFF0000,
                   kDarkRed = 0x000080;
constexpr DWORD kLegend = SS_LEFT | WS_BORDER;

// A control with the colour of its text; kKeepColour leaves the text colour alone.
struct Child {
    devwin::ChildControl control;
    COLORREF colour;
};
// Each legend label is followed by its value item, whose id is the label's plus 4: Good is 12, its
// count 16. The pair's colour must match the pie slice it explains, set from kSliceColours.
const Child kChildren[] = {
    {{4, nullptr, "Frames", 35, 10, 65, 16, SS_CENTER}, devwin::kKeepColour},
    {{5, nullptr, "Errors", 170, 10, 75, 16, SS_CENTER}, devwin::kKeepColour},
    {{12, nullptr, "Good", 5, 105, 60, 16, kLegend}, kGreen},
    {{16, nullptr, "", 65, 105, 70, 16, kLegend}, kGreen},
    {{13, nullptr, "Total Errors", 5, 121, 60, 16, kLegend}, kRed},
    {{17, nullptr, "", 65, 121, 70, 16, kLegend}, kRed},
    {{14, nullptr, "Collisions", 5, 137, 60, 16, kLegend}, kMagenta},
    {{18, nullptr, "", 65, 137, 70, 16, kLegend}, kMagenta},
    {{20, nullptr, "Alignment", 145, 105, 60, 16, kLegend}, kGreen},
    {{24, nullptr, "", 205, 105, 70, 16, kLegend}, kGreen},
    {{21, nullptr, "CRC", 145, 121, 60, 16, kLegend}, kRed},
    {{25, nullptr, "", 205, 121, 70, 16, kLegend}, kRed},
    {{22, nullptr, "Runts", 145, 137, 60, 16, kLegend}, kMagenta},
    {{26, nullptr, "", 205, 137, 70, 16, kLegend}, kMagenta},
    {{23, nullptr, "Giants", 145, 153, 60, 16, kLegend}, kBlue},
    {{27, nullptr, "", 205, 153, 70, 16, kLegend}, kBlue},
    {{28, nullptr, "OOW Colls", 145, 169, 60, 16, kLegend}, kDarkRed},
    {{32, nullptr, "", 205, 169, 70, 16, kLegend}, kDarkRed},
    {{kHelp, "button", "Help", 150, 189, 55, 20, BS_PUSHBUTTON | WS_TABSTOP}, devwin::kKeepColour},
    {{kCancel, "button", "Cancel", 214, 189, 55, 20, BS_PUSHBUTTON | WS_TABSTOP}, devwin::kKeepColour},
};
// By slice number, in the order of kinds in onComplete: alignment, CRC, giants, runts, OOW. Giants
// come before runts here, unlike in the legend on screen.
const COLORREF kSliceColours[5] = {kGreen, kRed, kBlue, kMagenta, kDarkRed};


// The controls are made one by one so that each can be coloured straight after it exists. The
// first failure ends the work, and Create then gives up the window.
bool createChildren(HWND hwnd) {
    for (const Child& c : kChildren) {
        if (!devwin::CreateChildControls(hwnd, g_instance, &c.control, 1))
            return false;
        if (c.colour != devwin::kKeepColour)
            WIDGSETTEXTCOLOR(GetDlgItem(hwnd, c.control.id), c.colour);
    }
    return true;
}

// Runs after the comm class is made and before polling starts, so onComplete can count on finding
// both pies.
bool createPies(HWND hwnd) {
    HWND frames = WIDGCREATEPIE(g_instance, hwnd, kFramesPie, 37, 30, 65, 65, 0, 5);
    HWND errors = WIDGCREATEPIE(g_instance, hwnd, kErrorsPie, 177, 30, 65, 65, 0, 5);
    if (!frames || !errors)
        return false;
    // The frames pie shares the first four colours. It fills slices 0, 1 and 3 only; slice 2 is
    // skipped so that collisions get the magenta of their legend.
    for (WORD s = 0; s < 4; ++s) {
        WIDGPIESETCOLOR(frames, s, kSliceColours[s]);
        WIDGPIESETCOLOR(errors, s, kSliceColours[s]);
    }
    // The fifth kind, OOW collisions, exists in the errors pie only.
    WIDGPIESETCOLOR(errors, 4, kDarkRed);
    return true;
}

// Called once for each attribute of an answer. It shows the count at once and stores it, but
// leaves the pies to onComplete, since a share needs the other counters too.
void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    const WORD level = LevelOf(hwnd);
    // Level 2, a port, reads column 0; a board column 1; a device column 2.
    const int column = level == 2 ? 0 : level == 1 ? 1 : 2;
    for (const Shown& s : kShown)
        if (s.attr[column] == attr) {
            char text[16];
            HANDYVALUETOTEXT(2, reinterpret_cast<const void*>(value), text, sizeof text);
            SetDlgItemText(hwnd, s.item, text);
            // The text is already on screen by now, so without a block only the pies lose the
            // value.
            devwin::LockedRow<DetailValues> values(hwnd, kValues);
            if (values.row)
                values.row->*s.field = devwin::NumberValue(value);
        }
}

// A slice's share in per cent of a total above 0, truncated, at most 100.
DWORD share(uint32_t count, double total) { return DWORD(std::min(100.0, double(count) / total * 100.0)); }

// Runs when a poll has come through and turns the stored counters into shares. With 900 packets
// and 100 errors the total is 1000, and the frames pie gets 90 and 10.
void onComplete(HWND hwnd) {
    devwin::LockedRow<DetailValues> values(hwnd, kValues);
    if (!values.row)
        return;
    const DetailValues& v = *values.row;
    // Summed wide: near the counters' limit a 32-bit sum would wrap.
    const double total = double(v.packets) + double(v.totalErrors);
    // Nothing counted yet: the pies stay as they are, and share never divides by 0.
    if (!(total > 0))
        return;
    HWND frames = GetDlgItem(hwnd, kFramesPie);
    if (v.packets)
        WIDGPIESETVALUE(frames, 0, share(v.packets, total));
    if (v.totalErrors)
        WIDGPIESETVALUE(frames, 1, share(v.totalErrors, total));
    // Collisions are not part of the total, so their ratio can pass 100; share caps it. 50
    // collisions against a total of 1000 give 5.
    if (v.collisions)
        WIDGPIESETVALUE(frames, 3, share(v.collisions, total));
    // The errors pie divides by totalErrors, so it is left alone while that is 0.
    if (!v.totalErrors)
        return;
    HWND errors = GetDlgItem(hwnd, kErrorsPie);
    // The position is the slice number and must agree with kSliceColours. One CRC error among
    // three errors sets slice 1 to 33, the fraction being cut off.
    const uint32_t kinds[5] = {v.alignmentErrors, v.crcErrors, v.giants, v.runts, v.oowCollisions};
    for (WORD s = 0; s < 5; ++s)
        if (kinds[s])
            WIDGPIESETVALUE(errors, s, share(kinds[s], double(v.totalErrors)));
}

// The size must be that of the type onValue and onComplete lock in this word.
bool allocBlocks(HWND hwnd) { return breakdown::AllocBlock(hwnd, kValues, sizeof(DetailValues)); }
void freeBlocks(HWND hwnd) { breakdown::FreeBlock(hwnd, kValues); }

// The fields are set by position, so this list must follow the order of breakdown::Kind. The
// functions at the end are called from Create and Procedure.
const breakdown::Kind kDetail = {
    kDetailClass, "Frame Breakdown", "%s Detail Breakdown", "Detail Breakdown", "Can't Create Window", 280, 236,
    kRequests, kEnd, kHelp, kCancel, 103, 43, 317, "k4detail",
    createChildren, allocBlocks, createPies, freeBlocks, onValue, onComplete,
};

} // namespace

bool RegisterDetailClass(HINSTANCE instance) {
    return RegisterLibraryClass(instance, kDetailClass, KVAR4_DETAILGRAPHWNDPROC, 30);
}

// The failures and the order of construction are handled in breakdown::Create; kDetail supplies
// what is special to this window.
HWND CreateDetailWindow(HWND graph, HINSTANCE instance, int board, int port, int level, WORD communityIndex,
                        LPCSTR prefix, int bannerWord) {
    return breakdown::Create(kDetail, graph, instance, board, port, level, communityIndex, prefix, bannerWord);
}

} // namespace kvar4

// The class's window procedure, given in RegisterDetailClass. It lies outside the namespace and
// adds only the kind.
LRESULT FAR PASCAL KVAR4_DETAILGRAPHWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return kvar4::breakdown::Procedure(kvar4::kDetail, hwnd, msg, wParam, lParam);
}
