// The token ring statistics window: one entry of the probe's MAC-layer
// statistics as totals or per-poll changes, and a pie of MAC packets
// against the soft errors of each poll.
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>

#include "rmon.h"

namespace rmon {

namespace {


// Window bytes.
constexpr int kCommClass = 0; // long
constexpr int kEntry = 6;     // word
constexpr int kBlockHandle = 10; // word
// A long takes four bytes, so the block pointer fills 12 to 15 and the outage word 16 and 17. The
// window class therefore needs at least 18 extra bytes, and a new field must not overlap these.
constexpr int kBlock = 12;    // long
// A silent agent fails every poll: the failure is told once, and again
// only after a poll has come through. Two bytes beyond the window's 16.
constexpr int kOutage = 16; // word

// The ids that kRows and kLabels give as plain numbers share this space, so a new id must be
// checked against those tables too. CheckRadioButton clears the buttons from kTotal to kDelta, so
// no other control may lie between 550 and 560.
enum : int {
    kBanner = 0,
    kHelp = 10,
    kCancel = 20,
    kIfLabel = 30,
    kIfText = 40,
    kOwnerLabel = 41,
    kOwner = 42,
    kFrame = 540,
    kTotal = 550,
    kDelta = 560,
    kPie = 570,
};

constexpr UINT kComplete = 2024;
// The request id is this base plus the entry and must fit 16 bits, which limits the entry to 65535
// - 4700 = 60835.
constexpr uint16_t kRequestBase = 4700;
// The soft errors are summed by range: the attributes 13 to 23, both included, must all be error
// counters, as they are in kAttributes.
constexpr uint16_t kPacketsAttr = 5, kFirstError = 13, kLastError = 23, kOwnerAttr = 25;

// A COLORREF holds red in its lowest byte and blue in its third, so 0x0000FF is red.
constexpr COLORREF kGreen = 0x00FF00, kRed = 0x0000FF, kBlue = 0xFF0000;

// Attributes in id order, each with its delta flag clear until Delta is
// chosen.
const PollAttribute kAttributes[] = {
    {3, "tokenRingMLStatsDropEvents", nullptr, 0, 0},
    {4, "tokenRingMLStatsMacOctets", nullptr, 0, 0},
    {5, "tokenRingMLStatsMacPkts", nullptr, 0, 0},
    {6, "tokenRingMLStatsRingPurgeEvents", nullptr, 0, 0},
    {7, "tokenRingMLStatsRingPurgePkts", nullptr, 0, 0},
    {8, "tokenRingMLStatsBeaconEvents", nullptr, 0, 0},
    {9, "tokenRingMLStatsBeaconTime", nullptr, 0, 0},
    {10, "tokenRingMLStatsBeaconPkts", nullptr, 0, 0},
    {11, "tokenRingMLStatsClaimTokenPkts", nullptr, 0, 0},
    {12, "tokenRingMLStatsNAUNChanges", nullptr, 0, 0},
    {13, "tokenRingMLStatsLineErrors", nullptr, 0, 0},
    {14, "tokenRingMLStatsInternalErrors", nullptr, 0, 0},
    {15, "tokenRingMLStatsBurstErrors", nullptr, 0, 0},
    {16, "tokenRingMLStatsACErrors", nullptr, 0, 0},
    {17, "tokenRingMLStatsAbortErrors", nullptr, 0, 0},
    {18, "tokenRingMLStatsLostFrameErrors", nullptr, 0, 0},
    {19, "tokenRingMLStatsCongestionErrors", nullptr, 0, 0},
    {20, "tokenRingMLStatsFrameCopiedErrors", nullptr, 0, 0},
    {21, "tokenRingMLStatsFrequencyErrors", nullptr, 0, 0},
    {22, "tokenRingMLStatsTokenErrors", nullptr, 0, 0},
    {23, "tokenRingMLStatsSoftErrorReports", nullptr, 0, 0},
    {24, "tokenRingMLStatsRingPollEvents", nullptr, 0, 0},
    {25, "tokenRingMLStatsOwner", nullptr, 0, 0},
};
constexpr uint16_t kAttributeCount = sizeof kAttributes / sizeof kAttributes[0];

// The rows: attribute, label id and text, value field, column, y.
struct Row {
    // Must be an id of kAttributes, for onValue finds the row of an arriving value by it.
    uint16_t attr;
    int label;
    const char* text;
    int value;
    bool right;
    int y;
    COLORREF background; // 0: white
};
// The owner, attribute 25, has no row, as onValue treats it as text before it searches here. The
// green of MAC Packets is the colour of its slice in the pie.
const Row kRows[] = {
    {4, 70, "MAC Octets", 80, false, 65, 0},
    {5, 90, "MAC Packets", 100, false, 80, kGreen},
    {3, 110, "Drop Events", 120, false, 95, 0},
    {6, 140, "Purge Events", 150, false, 130, 0},
    {7, 160, "Purge Packets", 170, false, 145, 0},
    {8, 180, "Beacon Events", 190, false, 160, 0},
    {9, 200, "Beacon Time", 210, false, 175, 0},
    {10, 220, "Beacon Pkts", 230, false, 190, 0},
    {24, 240, "Ring Polls", 250, false, 205, 0},
    {11, 260, "Claim Tkn Pkts", 270, false, 220, 0},
    {12, 280, "NAUN Changes", 290, false, 235, 0},
    {13, 320, "Line Errors", 330, true, 65, 0},
    {14, 340, "Internal Errors", 350, true, 80, 0},
    {15, 360, "Burst Errors", 370, true, 95, 0},
    {16, 380, "AC Errors", 390, true, 110, 0},
    {17, 400, "Abort Errors", 410, true, 125, 0},
    {18, 420, "Lost Frm Errs", 430, true, 140, 0},
    {19, 440, "Congestion Errs", 450, true, 155, 0},
    {20, 460, "Frm Copied Errs", 470, true, 170, 0},
    {21, 480, "Frequency Errs", 490, true, 185, 0},
    {22, 500, "Token Errors", 510, true, 200, 0},
    {23, 520, "Soft Err Reports", 530, true, 215, 0},
};

struct Label {
    int id;
    const char* text;
    int x, y, w;
    bool heading;
    COLORREF background; // 0: white
};
// The interface and owner texts start empty: creation fills the first, the poll the second. "Ring
// Status" is 154 wide to span both columns, since the values start 79 to the right of their labels
// and are 75 wide.
const Label kLabels[] = {
    {kIfLabel, "Interface:", 230, 5, 56, false, 0},
    {kIfText, "", 290, 5, 175, false, 0},
    {kOwnerLabel, "Owner:", 230, 20, 56, false, 0},
    {kOwner, "", 290, 20, 175, false, 0},
    {50, "Statistic", 10, 50, 80, true, 0},
    {60, "Total Count", 89, 50, 75, true, 0},
    {130, "Ring Status", 10, 115, 154, true, 0},
    {300, "Soft Errors", 310, 50, 80, true, kRed},
    {310, "Total Count", 389, 50, 75, true, 0},
};

// The poll block: MAC packets and the sum of the soft errors of the poll
// under way.
#pragma pack(push, 1)
struct PollBlock {
    // Overwritten by its one attribute, whereas errors gathers eleven of them and so has to start
    // from zero in each poll.
    uint32_t packets;
    uint32_t errors;
};
#pragma pack(pop)
static_assert(sizeof(PollBlock) == 8, "the poll block is 8 bytes");

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kCommClass)); }
// Null until creation has attached the block, so both users test it first.
PollBlock* blockOf(HWND hwnd) { return static_cast<PollBlock*>(GetWindowPtr(hwnd, kBlock)); }
// Built again from the stored entry, so that setMode reaches the very request that creation
// started.
uint16_t requestId(HWND hwnd) { return uint16_t(GetWindowWord(hwnd, kEntry) + kRequestBase); }

// Labels lie on white of their own, so that a value that changes leaves
// nothing of the one before.
HWND label(HWND hwnd, int id, const char* text, int x, int y, int w, DWORD style, COLORREF background) {
    return CreateLabel(hwnd, g_instance, id, text, x, y, w, style, background ? background : RGB(255, 255, 255));
}

// Makes all child controls and stops with false at the first that fails. It destroys nothing
// itself: the caller destroys the window, and the children go with it.
bool createControls(HWND hwnd) {
    constexpr DWORD kRightAligned = 2, kCentred = 1;
    for (const Row& r : kRows) {
        int x = r.right ? 310 : 10;
        if (!label(hwnd, r.label, r.text, x, r.y, 80, 0, r.background) ||
            !label(hwnd, r.value, "0", x + 79, r.y, 75, kRightAligned, 0))
            return false;
    }
    for (const Label& l : kLabels) {
        HWND c = label(hwnd, l.id, l.text, l.x, l.y, l.w, l.id == 130 ? kCentred : 0, l.background);
        if (!c)
            return false;
        if (l.heading)
            WIDGSETTEXTCOLOR(c, kBlue);
    }
    HWND pie = WIDGCREATEPIE(g_instance, hwnd, kPie, 190, 50, 85, 85, 0, 2);
    if (!pie)
        return false;
    // Hidden until the parent is shown, when the WM_SHOWWINDOW case shows the children.
    ShowWindow(pie, SW_HIDE);
    // The slice colours match the backgrounds of "MAC Packets" and "Soft Errors", which thereby
    // serve as the legend. onComplete sets the slices by the same numbers, 0 for packets and 1 for
    // errors.
    WIDGPIESETCOLOR(pie, 0, kGreen);
    WIDGPIESETCOLOR(pie, 1, kRed);
    static const ChildControl kButtons[] = {
        {kFrame, "static", "", 205, 150, 61, 40, SS_BLACKFRAME},
        {kTotal, "button", "Total", 206, 152, 55, 18, BS_RADIOBUTTON | WS_TABSTOP},
        {kDelta, "button", "Delta", 206, 170, 55, 18, BS_RADIOBUTTON | WS_TABSTOP},
        {kCancel, "button", "Cancel", 400, 240, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
        {kHelp, "button", "Help", 330, 240, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    };
    return CreateChildControls(hwnd, g_instance, kButtons);
}

// Takes one value of the poll under way: it shows the value at once and keeps what the pie needs
// in the block until onComplete. An attribute without a row is ignored.
void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (attr == kOwnerAttr) {
        char owner[128] = {};
        CopyStringValue(value, owner, sizeof owner);
        SetDlgItemText(hwnd, kOwner, owner);
        return;
    }
    for (const Row& r : kRows)
        if (r.attr == attr) {
            uint32_t n = NumberValue(value);
            // The largest 32-bit value has ten digits, so 16 bytes hold it with its end mark.
            char text[16];
            std::snprintf(text, sizeof text, "%u", n);
            SetDlgItemText(hwnd, r.value, text);
            // Fetched only after the text is set, so a row shows its number even when there is no
            // block to add to.
            PollBlock* block = blockOf(hwnd);
            if (!block)
                return;
            if (attr == kPacketsAttr)
                block->packets = n;
            else if (attr >= kFirstError && attr <= kLastError)
                block->errors += n; // unsigned: wraps rather than overflowing
            return;
        }
}

// Turns the gathered counts into percentages and clears the block for the next poll. With 300
// packets and 100 errors the slices get 75 and 25. Fractions are cut off, so 2 packets and 1 error
// give 66 and 33.
void onComplete(HWND hwnd) {
    PollBlock* block = blockOf(hwnd);
    if (!block)
        return;
    // The sum in 64 bits, so that a ring near the counters' top cannot
    // wrap it to a small divisor.
    uint64_t sum = uint64_t(block->packets) + block->errors;
    // A poll without packets or errors would divide zero by zero. The pie then keeps its last
    // shares, while the block is cleared all the same.
    if (sum != 0) {
        HWND pie = GetDlgItem(hwnd, kPie);
        WIDGPIESETVALUE(pie, 0, uint32_t(100.0 * block->packets / double(sum)));
        WIDGPIESETVALUE(pie, 1, uint32_t(100.0 * block->errors / double(sum)));
    }
    *block = {};
}

// Switches the running request between totals and changes and moves the radio mark to match.
// Numbers already shown stay until new values arrive.
void setMode(HWND hwnd, bool delta) {
    SETREQUESTMODE(classOf(hwnd), requestId(hwnd), 0, delta ? 1 : 0);
    CheckRadioButton(hwnd, kTotal, kDelta, delta ? kDelta : kTotal);
}

} // namespace

// Builds the window in the order its parts depend on each other: entry, banner, controls, comm
// class, block and last the poll. Returns 0 on any failure, with nothing left open.
HWND CreateTokenRingStatisticsWindow(HWND parent, HINSTANCE instance, int32_t entry, int x, int y,
                                     DeviceRecord* record, int32_t ifIndex) {
    // The upper limit keeps the request id within 16 bits, and with it the entry fits its window
    // word.
    if (!record || entry < 0 || entry > 0xFFFF - kRequestBase)
        return 0;
    HWND hwnd = CreateWindow("RMONTRStatistics", "RMON Token Ring Statistics", WS_POPUPWINDOW | WS_DLGFRAME, x, y,
                             475, 290, parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    SetWindowWord(hwnd, kEntry, WORD(entry));
    if (!TITLECREATEDEVICE(instance, hwnd, 0, 10, 2, kBanner, record->agent.ip, 0, record->community, "sysName") ||
        !createControls(hwnd)) {
        // Destroying the window sends WM_DESTROY, whose case does the cleanup for every failure
        // from here on. It can therefore run while the class and block fields are still zero.
        DestroyWindow(hwnd);
        return 0;
    }
    // An ifIndex of zero means that the caller gave none, and the entry number stands in for it.
    SetInterfaceText(hwnd, kIfText, record, ifIndex ? ifIndex : entry);
    CheckRadioButton(hwnd, kTotal, kDelta, kTotal);
    if (!OpenProbeClass(hwnd, GetDlgItem(hwnd, kBanner), record, kCommClass)) {
        DestroyWindow(hwnd);
        return 0;
    }
    // Has to come before the poll starts, or the first values would find no block and be missing
    // from the pie.
    if (!KeepLockedBlock(hwnd, kBlockHandle, kBlock, sizeof(PollBlock))) {
        FAULTSHOWID(instance, kStrLowMemory, hwnd);
        DestroyWindow(hwnd);
        return 0;
    }
    uint32_t inst = uint32_t(entry);
    const PollRequestDef def = {uint16_t(entry + kRequestBase), "RMON_TRSTATS", -1, kComplete, kMsgValue,
                                kMsgOther, kMsgEnd, kAttributes, kAttributeCount};
    if (!StartPollRequest(classOf(hwnd), hwnd, def, 1, &inst, 0, nullptr)) {
        DestroyWindow(hwnd);
        return 0;
    }
    return hwnd;
}

LRESULT CALLBACK RMONTRSTATSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kComplete:
        // A poll has come through, so the next failure is news again and will be told.
        SetWindowWord(hwnd, kOutage, 0);
        onComplete(hwnd);
        return 0;
    case kMsgEnd:
        if (!GetWindowWord(hwnd, kOutage)) {
            // Marked before the message is shown, so that another failure handled while it is up
            // does not raise a second one.
            SetWindowWord(hwnd, kOutage, 1);
            FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
        }
        return 0;
    case WM_COMMAND:
        switch (wParam) {
        case kTotal:
            setMode(hwnd, false);
            break;
        case kDelta:
            setMode(hwnd, true);
            break;
        case kHelp:
            HANDYSHOWHELP(hwnd, 119, "rmon");
            break;
        case kCancel:
            DestroyWindow(hwnd);
            break;
        default:
            break;
        }
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            ShowChildren(hwnd, 0, kPie);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        // The class is closed before the block is freed, because values arriving through it are
        // written to that block.
        CloseClass(hwnd, kCommClass);
        FreeLockedBlock(hwnd, kBlockHandle, kBlock);
        HANDYCLOSEHELP(hwnd, "rmon");
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
