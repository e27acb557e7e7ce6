// The board and port cells of a front panel (cells.h): source that every
// library with a chassis front panel builds into itself.
#include "cells.h"

#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <torv.h>
#include <widglib.h>

#include <iterator>

// Drives the TORV board controls of a chassis front panel and translates agent values, board types
// and display modes into the codes they take. The board helpers find their control through one
// lookup and skip an absent board, so callers may loop over all eight slots without checking. The
// mode table ties each display mode to its texts and its request and attribute offsets, and the
// program builders write the word sequences that compute a port's value from such attributes.
// Flashing is a start and stop pair that shares a caller's flag, a label and the mouse capture.
// g_cellsInstance must be set before anything here creates a window.
HINSTANCE g_cellsInstance = 0;
BOOL g_sourcePortsFlashing = FALSE;

namespace {

// The board control `childId` of `window`, or 0 when there is none.
HWND BoardControl(HWND window, int childId) {
    HWND control = window ? GetDlgItem(window, childId) : 0;
    return control && IsWindow(control) ? control : 0;
}

// Apart from that of Load, the program offsets run from 31 to 51 in row order, and 51 is the
// highest offset here; kMaxPortsPerBoard rests on it. Slot 1, port 32 gives 3920 + 51 = 3971,
// still below the 4000 where slot 2 begins, while port 33 would reach 4031.
const DisplayModeInfo kModes[] = {
    {kModeErrors, "Total Errors", "Total Errors", 5, 6, "rptrPortPktStatsErrors", 10, 31},
    {kModeCollisions, "Collisions", "Collisions", 5, 7, "rptrPortPktStatsColls", 11, 32},
    {kModeOow, "OOW Coll.", "OOW", 5, 12, "rptrPortPktStatsOOW", 16, 33},
    {kModeAlignment, "Alignment", "Alignment", 5, 8, "rptrPortPktStatsAlign", 12, 34},
    {kModeCrc, "CRC", "CRC", 5, 9, "rptrPortPktStatsCRC", 13, 35},
    {kModeRunts, "Runts", "Runts", 5, 10, "rptrPortFrameSzRunt", 14, 36},
    {kModeGiants, "Giants", "Giants", 5, 11, "rptrPortFrameSzGiant", 15, 37},
    {kModeOsi, "OSI", "OSI", 5, 14, "rptrPortProtocolOSI", 18, 38},
    {kModeNovell, "Novell", "Novell", 5, 17, "rptrPortProtocolNovell", 21, 39},
    {kModeBanyan, "Banyan", "Banyan", 5, 19, "rptrPortProtocolBanyan", 23, 40},
    {kModeDecnet, "DECNet", "DECNet", 5, 15, "rptrPortProtocolDECNet", 19, 41},
    {kModeXns, "XNS", "XNS", 5, 16, "rptrPortProtocolXNS", 20, 42},
    {kModeIp, "IP", "IP", 5, 13, "rptrPortProtocolIP", 17, 43},
    {kModeVelmo, "Velmo", "Velmo", 5, 20, "rptrPortProtocolVelmo", 24, 44},
    {kModeAppleTalk, "AppleTalk", "AppleTalk", 5, 18, "rptrPortProtocolAppletalk", 22, 45},
    {kModeOther, "Other", "Other", 5, 21, "rptrPortProtocolOther", 25, 46},
    {kMode64, "64-127", "64-127", 5, 22, "rptrPortFrameSz64To127", 26, 47},
    {kMode128, "128-255", "128-255", 5, 23, "rptrPortFrameSz128To255", 27, 48},
    {kMode256, "256-511", "256-511", 5, 24, "rptrPortFrameSz256To511", 28, 49},
    {kMode512, "512-1023", "512-1023", 5, 25, "rptrPortFrameSz512To1023", 29, 50},
    {kMode1024, "1024-1518", "1024-1518", 5, 26, "rptrPortFrameSz1024To1518", 30, 51},
    {kModeLoad, "Load", "Load", 5, 27, "rptrPortPktStatsBytes", kBytesOffset, kLoadProgramOffset},
    {kModePortType, "Port Type", "PortType", 4, 5, "rptrPortSrcAddrTopoState", kTopoOffset, 0},
    {kModeAdminLink, "Admin/Link", "Admin/Link", 0, 2, nullptr, 0, 0},
    {kModeAdmin, "Admin", "Admin", 0, 3, nullptr, 0, 0},
    {kModeLink, "Link", "Link", 0, 4, nullptr, 0, 0},
};

constexpr char kFlashText[] = "Source Ports\r\nare Flashing.\r\nClick to stop.";

} // namespace

void SET_BOARD_TOP_PORT(HWND window, int childId, WORD port) {
    if (HWND control = BoardControl(window, childId))
        TORVSETTOPPORT(control, port);
}

WORD GET_BOARD_TOP_PORT(HWND window, int childId) {
    HWND control = BoardControl(window, childId);
    return control ? TORVGETTOPPORT(control) : 0;
}

void SET_BOARD_BOTTOM_PORT(HWND window, int childId, WORD port) {
    if (HWND control = BoardControl(window, childId))
        TORVSETBOTTOMPORT(control, port);
}

WORD GET_BOARD_BOTTOM_PORT(HWND window, int childId) {
    HWND control = BoardControl(window, childId);
    return control ? TORVGETBOTTOMPORT(control) : 0;
}

void ShowWindowIfValid(HWND window) { devwin::ShowWindowIfValid(window); }

void ShowOrReportWindow(HWND owner, HWND window) { devwin::ShowOrReportWindow(owner, window, g_cellsInstance); }

int CreateCircuitTimingFields(HWND window, int x, int y) {
    const DWORD label = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    const struct {
        int id;
        const char* text;
        int dx, dy, w, h;
        DWORD style;
    } fields[] = {{1004, "Polling Interval", 0, 1, 90, 14, label},
                  {1005, "Test Time of Day", 0, 17, 90, 14, label},
                  {1006, "", 90, 0, 67, 16, WS_CHILD | WS_BORDER | SS_RIGHT},
                  {1007, "", 90, 17, 67, 16, WS_CHILD | WS_BORDER | SS_RIGHT}};
    // The styles lack WS_VISIBLE, so the fields stay hidden until someone shows them. A failure
    // returns at once and leaves the children already made to go with their parent window.
    for (const auto& f : fields)
        if (!CreateWindow("helvtext", f.text, f.style, x + f.dx, y + f.dy, f.w, f.h, window, HMENU(f.id),
                          g_cellsInstance, nullptr))
            return 0;
    for (int k = 0; k < 2; ++k)
        if (!WIDGCREATEPOPBUTTON(g_cellsInstance, window, "poptext", WORD(1008 + k), x + 157, y + 17 * k, 9, 16))
            return 0;
    return 1;
}

DWORD IsDualPortBoardType(DWORD type) { return HIWORD(type) == 1 && LOWORD(type) < 2 ? 1 : 0; }

// The whole value is compared, so the dual-port type 0x10001 (65537) is not taken for type 1.
int IsAdminOnlyBoardType(DWORD type) { return type == 182 || (type >= 1 && type <= 12) ? 1 : 0; }

void SetBoardPortCount(HWND window, int childId, DWORD ports) {
    if (HWND control = BoardControl(window, childId))
        TORVSETPORTCOUNT(control, WORD(ports));
}

void SetBoardType(HWND window, int childId, DWORD type) {
    HWND control = BoardControl(window, childId);
    if (!control)
        return;
    // Only the low word reaches the control: 0x10001 arrives as 1, so the dual-port test needs the
    // full type.
    TORVSETBOARDTYPE(control, LOWORD(type));
    LPCSTR text = HANDYBOARDTYPETEXT(LOWORD(type));
    TORVSETBOARDTYPETEXT(control, text ? text : "");
}

// Takes a slot from 1, where the neighbouring setters take a child id from 0; a child id passed
// here would address the previous board.
void SetBoardChannel(HWND window, WORD channel, int slot) {
    HWND control = BoardControl(window, slot - 1);
    if (!control)
        return;
    TORVSETBOARDCHANNEL(control, channel, g_cellsInstance);
    RECT strip = {0, 21, 30, 37};
    InvalidateRect(control, &strip, TRUE);
    // Paints the strip now instead of when the message queue runs empty.
    UpdateWindow(control);
}

void SetShownPorts(HWND window, int childId, DWORD ports) {
    // A missing board has to leave here, because GET_BOARD_TOP_PORT answers 0 for it just as for a
    // board that is not scrolled.
    if (!BoardControl(window, childId))
        return;
    if (ports <= 12) {
        SET_BOARD_TOP_PORT(window, childId, 0);
        // 8 ports end at index 7. A count of 0 is caught first, since 0 - 1 wraps in a DWORD and
        // its low word would be 65535.
        SET_BOARD_BOTTOM_PORT(window, childId, WORD(ports ? ports - 1 : 0));
    } else if (GET_BOARD_TOP_PORT(window, childId) == 0) {
        SET_BOARD_TOP_PORT(window, childId, 0);
        SET_BOARD_BOTTOM_PORT(window, childId, 9);
    }
}

// With mask 0x85 (slots 1, 3 and 8), starting from 0 gives 1, then 3, then 8, then 9, so a loop
// starts at 0 and runs while the answer is at most 8.
int NextBoardSlot(BYTE mask, int slot) {
    for (int s = slot + 1; s <= 8; ++s)
        if (s >= 1 && (mask & (1u << (s - 1))))
            return s;
    return 9;
}

// 0 is a real answer (index 14), so a caller has to test for -1 and not for zero.
int ChannelCodeOfNetwork(WORD communityIndex) {
    switch (communityIndex) {
    case 3: return 5;
    case 4: return 6;
    case 5: return 7;
    case 6: return 8;
    case 14: return 0;
    default: return -1;
    }
}

// The inverse of the code - 5 that ChangeBusConnection sends: network B is code 6, set as 1, and 1
// comes back as 6.
int ChannelCodeOfConnection(LONG connect) { return connect >= 0 && connect <= 3 ? int(connect) + 5 : -1; }

// The answer points into the static table, so the caller must not free it.
const DisplayModeInfo* FindDisplayMode(WORD mode) {
    for (const DisplayModeInfo& m : kModes)
        if (m.mode == mode)
            return &m;
    return nullptr;
}

const DisplayModeInfo* DisplayModes(size_t* count) {
    if (count)
        *count = std::size(kModes);
    return kModes;
}

int SetDisplayModeText(HWND window, WORD mode, int childId) {
    const DisplayModeInfo* m = FindDisplayMode(mode);
    if (HWND button = window ? GetDlgItem(window, childId) : 0)
        SetWindowText(button, m ? m->buttonText : "Status");
    return 1;
}

WORD DisplayModeOffset(WORD mode) {
    const DisplayModeInfo* m = FindDisplayMode(mode);
    return m ? m->offset : 2;
}

// The values 5, 4 and 0 repeat the table's viewMode column instead of reading it, so a change to
// one must be made in the other.
void SetBoardViewModes(HWND window, WORD mode) {
    const bool statistic = IsStatisticMode(mode);
    const WORD view = statistic ? 5 : mode == kModePortType ? 4 : 0;
    for (int id = statistic ? 1 : 0; id < 8; ++id)
        if (HWND control = BoardControl(window, id))
            TORVSETVIEWMODE(control, view);
}

// 5 errors in 200 packets give 5 × 10000 ÷ 200 = 250, which is 2.50 percent.
size_t StatisticProgram(WORD statistic, WORD packets, WORD* out) {
    const WORD words[] = {statistic, 0xFF06, 10000, 0xFF04, packets, 0xFF05, 0xFF01};
    std::copy(std::begin(words), std::end(words), out);
    return std::size(words);
}

// 1,250,000 bytes in 1000 milliseconds give 250,000,000 ÷ 25,000 = 10000, a full load at 10
// Mbit/s. The 9 after 0xFF12 counts from the word behind it and lands on the closing 0xFF01, so it
// must follow any change in length.
size_t LoadProgram(WORD bytes, WORD* out) {
    const WORD words[] = {0xFF06, 1,      0xFF07, 0xFF0D, 0xFF12, 9,      bytes,  0xFF06,
                          200,    0xFF04, 0xFF07, 0xFF06, 25,     0xFF04, 0xFF05, 0xFF01};
    std::copy(std::begin(words), std::end(words), out);
    return std::size(words);
}

// Four tests, each leaving with its own code, then the default 1. The 4 after each 0xFF12 skips
// that test's result and lands on the next test; the 34, 24, 13 and 2 after 0xFF11, counted from
// the following word, all land on the closing 0xFF01 at index 45. Adding or removing a word means
// recounting every distance that spans it.
size_t AdminLinkProgram(WORD admin, WORD segment, WORD link, WORD* out) {
    const WORD words[] = {admin,   0xFF06, 1,      0xFF0E, 0xFF09, 0xFF12, 4,      0xFF06, 2,      0xFF11, 34,
                          admin,   0xFF06, 2,      0xFF0E, 0xFF12, 4,      0xFF06, 0,      0xFF11, 24,
                          segment, 0xFF06, 2,      0xFF0E, 0xFF09, 0xFF12, 4,      0xFF06, 3,      0xFF11, 13,
                          link,    0xFF06, 1,      0xFF0E, 0xFF09, 0xFF12, 4,      0xFF06, 19,     0xFF11, 2,
                          0xFF06,  1,      0xFF01};
    static_assert(std::size(words) <= kMaxProgramWords);
    std::copy(std::begin(words), std::end(words), out);
    return std::size(words);
}

WORD PortValueOf(double value) {
    // Written as a negated comparison because each comparison with NaN is false; value <= 0.0
    // would let NaN through to the conversion.
    if (!(value > 0.0))
        return 0;  // NaN too
    // The limit comes before the conversion, as a double too large for a WORD has no defined
    // result. 9999.9 becomes 9999.
    return value >= 10000.0 ? WORD(10000) : WORD(value);
}

// Keep in step with AdminLinkProgram, which also gives 2 for admin 1, and 1 for admin 2 when
// neither segment nor link decides.
BYTE AdminStateCode(LONG admin) { return admin == 1 ? 2 : admin == 2 ? 1 : 0; }

BYTE LinkStateCode(LONG link) { return link == 1 ? 4 : link == 2 ? 8 : 21; }

BYTE BridgePortStateCode(LONG state) { return state >= 1 && state <= 6 ? BYTE(21 + state) : 0; }

void FlashSourcePort(HWND window, BYTE slot, BYTE port, BOOL FAR* flag, int labelId) {
    // A slot or port the agent should not have reported is no port of the
    // panel: nothing flashes and the mouse stays free.
    HWND control = slot >= 1 && slot <= 8 && port >= 1 ? BoardControl(window, slot - 1) : 0;
    if (!control)
        return;
    // The agent counts ports from 1, the control from 0. Ports flashed by earlier calls are left
    // flashing.
    TORVFLASHPORT(control, WORD(port - 1), 1);
    // One label serves all flashing ports, so a second call finds it and makes no other.
    if (!GetDlgItem(window, labelId)) {
        HWND label = CreateWindow("helvtext", kFlashText, WS_CHILD | SS_CENTER, 248, 4, 64, 44, window,
                                  HMENU(labelId), g_cellsInstance, nullptr);
        if (label) {
            WIDGSETTEXTCOLOR(label, 0xFF0000);
            ShowWindow(label, SW_SHOWNA);
            UpdateWindow(label);
        } else {
            FAULTSHOWID(g_cellsInstance, 1021, window);
        }
    }
    // With the capture, a click over a board control or the label goes to the window itself, which
    // can then call StopFlashingPorts.
    SetCapture(window);
    if (flag)
        *flag = TRUE;
}

void StopFlashingPorts(HWND window, BOOL FAR* flag, int labelId) {
    if (HWND label = GetDlgItem(window, labelId))
        DestroyWindow(label);
    // No record is kept of which ports flash, so every port of every board present is reset.
    for (int id = 0; id < 8; ++id)
        if (HWND control = BoardControl(window, id))
            for (WORD p = 0, n = TORVGETPORTCOUNT(control); p < n; ++p)
                TORVFLASHPORT(control, p, 0);
    // The mouse only when this window holds it: another window's flashing
    // keeps its own.
    if (GetCapture() == window)
        ReleaseCapture();
    if (flag)
        *flag = FALSE;
}
