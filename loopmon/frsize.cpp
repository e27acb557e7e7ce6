// The frame size and protocol distribution windows: how the frames seen on
// the ring divide into eight classes, by length or by protocol family. Each
// row shows its class's count, its share in per cent and a bar (or, with
// "Pie", one slice of a pie); the window polls its eight counters
// continuously and shows the running totals or the change since the
// previous poll. One implementation, two tables.
#include <faultlib.h>
#include <handylib.h>
#include <qvalink.h>
#include <widglib.h>

#include <cstdio>

#include "devwin.h"
#include "loopmon.h"
#include "pollreq.h"

using namespace loopmon;

namespace {

// Polls eight counters, keeps their latest values and changes in a memory block, and draws them as
// numbers, bars and pie slices. The create function builds the controls, stores the block and the
// comm class in the window's extra bytes and starts the request. From then on windowProc files
// each value in the block, and redisplay runs when a poll is complete or the user switches between
// change and total. The two windows share this code and differ only in the Distribution passed
// along, which also holds their message numbers.
constexpr int kClasses = 8;
// CheckRadioButton works on a range of ids, so the members of each pair, 203 and 204 and then 207
// and 208, must stay adjacent.
constexpr WORD kPie = 203, kBar = 204, kHelp = 205, kCancel = 206, kDelta = 207, kTotal = 208;
// Count fields take every second id, 212 to 226, and the per cent fields follow as 227 to 234. The
// scale and the bars form one run from 235 to 243 that showBars walks through, and the pie at 244
// lies just outside it.
constexpr int kFirstCount = 212, kFirstPercent = 227, kScale = 235, kFirstBar = 236, kLastBar = 243, kPieId = 244;
constexpr int kBanner = 201;
constexpr DWORD kBarStyle = 0x00800018L;

// The class colours, class 0 first: bars, legend fields and pie slices.
constexpr COLORREF kColours[kClasses] = {0x000000FF, 0x0000FF00, 0x008000FF, 0x0000FFFF,
                                         0x00C0C0C0, 0x00FFFF00, 0x00FF00FF, 0x000080FF};

// The counts block: the last value of each class, then each class's
// difference between its last two values.
struct Counts {
    uint32_t total[kClasses];
    uint32_t delta[kClasses];
};
// Two arrays of eight 4-byte values make 64 bytes.
static_assert(sizeof(Counts) == 64, "the counts block is 64 bytes");

// Holds what differs between the two windows. The offsets differ as well, so the extra bytes must
// be reached through blockWord and classLong and never by a fixed number.
struct Distribution {
    const char* className;
    const char* caption;
    WORD layout;
    int blockWord;   // the counts block's handle
    int classLong;   // the comm class
    int barWidth;
    RECT frames[2];  // drawn on paint
    devwin::PollRequestDef request;
};

// The attribute ids 0 to 7 come back as wParam and index the block directly, so they must match
// the order of the rows and colours.
const devwin::PollAttribute kFrameSizeAttributes[kClasses] = {
    {0, "tRingStatsRingFramesizeUpTo63Bytes", nullptr, 0, 0},
    {1, "tRingStatsRingFramesize64To127Bytes", nullptr, 0, 0},
    {2, "tRingStatsRingFramesize128To255Bytes", nullptr, 0, 0},
    {3, "tRingStatsRingFramesize256To511Bytes", nullptr, 0, 0},
    {4, "tRingStatsRingFramesize512To1023Bytes", nullptr, 0, 0},
    {5, "tRingStatsRingFramesize1024To2047Bytes", nullptr, 0, 0},
    {6, "tRingStatsRingFramesize2048To4095Bytes", nullptr, 0, 0},
    {7, "tRingStatsRingFramesize4096AndUpBytes", nullptr, 0, 0},
};
const devwin::PollAttribute kProtocolAttributes[kClasses] = {
    {0, "tRingStatsRingProtocolSnaFrames", nullptr, 0, 0},
    {1, "tRingStatsRingProtocolXnsFrames", nullptr, 0, 0},
    {2, "tRingStatsRingProtocolTcpIpFrames", nullptr, 0, 0},
    {3, "tRingStatsRingProtocolBanyanFrames", nullptr, 0, 0},
    {4, "tRingStatsRingProtocolIpxFrames", nullptr, 0, 0},
    {5, "tRingStatsRingProtocolNetbiosFrames", nullptr, 0, 0},
    {6, "tRingStatsRingProtocolLanNetMgrFrames", nullptr, 0, 0},
    {7, "tRingStatsRingProtocolOtherFrames", nullptr, 0, 0},
};

// The handle word at 4 follows the 4-byte comm class at 0; the protocol window has the word at 0
// and the class at 2. Either way 6 extra bytes are used. The two frames overlap by one unit, 271
// to 272, so they share an edge.
const Distribution kFrameSize = {
    kFrameSizeClass, "Device Frame Sizes", 1420, 4, 0, 152, {{218, 205, 272, 251}, {271, 205, 334, 251}},
    {1000, "LMFrameSizeReq", -1, 3040, 3042, 0, 3041, kFrameSizeAttributes, kClasses}};
const Distribution kProtocol = {
    kProtocolClass, "Device Protocol Statistics", 1421, 0, 2, 162, {{218, 207, 272, 253}, {271, 207, 334, 253}},
    {1, "LMTRProtocolReq", -1, 3048, 3050, 0, 3049, kProtocolAttributes, kClasses}};

CommClass classOf(HWND hwnd, const Distribution& d) { return static_cast<CommClass>(GetWindowLong(hwnd, d.classLong)); }

void startRequest(HWND hwnd, const Distribution& d) {
    CommClass cls = classOf(hwnd, d);
    char community[32];
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    SETCOMMUNITYNAME(cls, community);
    const uint32_t instance[1] = {0};
    devwin::StartPollRequest(cls, hwnd, d.request, 1, instance, 0, community);
}

// A share in per cent: the value times 100 over the sum (1.0 for a sum of
// 0), truncated, and one up when the rest is above one half.
uint32_t share(uint32_t value, double sum) {
    // Working in double keeps the product from overflowing, which 32-bit arithmetic would do for
    // values above 42949672. The caller must pass a sum other than 0.
    double q = static_cast<double>(value) * 100.0 / sum;
    auto p = static_cast<uint32_t>(q);
    // 2 of 3 gives 66.67 and becomes 67, while 1 of 8 gives exactly 12.5 and stays 12. Each row is
    // rounded by itself, so the shares need not add up to 100: eight equal classes show 12 each,
    // 96 in all.
    if (q - p > 0.5)
        ++p;
    return p;
}

void redisplay(HWND hwnd, const Distribution& d) {
    // The block stays locked while values points into it; the lock object must therefore outlive
    // both loops.
    devwin::LockedRow<Counts> block(hwnd, d.blockWord);
    if (!block.row)
        return;
    const uint32_t* values = IsDlgButtonChecked(hwnd, kTotal) ? block.row->total : block.row->delta;
    // The sum of eight 32-bit counters can exceed 32 bits, so it is kept as a double.
    double sum = 0.0;
    for (int k = 0; k < kClasses; ++k)
        sum += values[k];
    // With no frames at all each share becomes 0 instead of the result of 0 divided by 0.
    if (sum == 0.0)
        sum = 1.0;
    HWND pie = GetDlgItem(hwnd, kPieId);
    for (int k = 0; k < kClasses; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(values[k]));
        SetDlgItemText(hwnd, kFirstCount + 2 * k, text);
        uint32_t p = share(values[k], sum);
        HANDYSETEDITLONG(hwnd, kFirstPercent + k, static_cast<LONG>(p), 0);
        // Bars and pie are both updated whichever is visible, so switching between them only has
        // to show and hide windows.
        if (HWND bar = GetDlgItem(hwnd, kFirstBar + k))
            WIDGBARSETVALUE(bar, p);
        if (pie)
            WIDGPIESETVALUE(pie, static_cast<WORD>(k), p);
    }
}

void showBars(HWND hwnd, int how) {
    for (int id = kScale; id <= kLastBar; ++id)
        if (HWND item = GetDlgItem(hwnd, id))
            ShowWindow(item, how);
}

HWND create(const Distribution& d, HWND caller, int x, int y, const DWORD* agent, LPCSTR community) {
    HINSTANCE instance = Instance();
    HWND hwnd = HANDYCREATEFROMTEMPLATE(OwnerOf(caller), instance, x, y, d.layout, 0, d.className, "loopmon.dll");
    if (!hwnd)
        return FailByIds(caller, 0, false);
    // A window that cannot take the caller's device would poll with a
    // community QVALINK does not give it: it is refused with QVALINK's text.
    uint16_t bound = BindReference(hwnd, caller);
    if (bound != 1)
        return FailByIds(caller, hwnd, false, bound, d.caption);
    for (int k = 0; k < kClasses; ++k) {
        // The bars are 16 high but only 15 apart, from 76 down to 181, so neighbours overlap by
        // one unit.
        HWND bar = WIDGCREATEBAR(instance, hwnd, static_cast<WORD>(kFirstBar + k), 237, 76 + 15 * k, d.barWidth, 16,
                                 kBarStyle, kColours[k]);
        if (!bar)
            return FailByIds(caller, hwnd, false);
        WIDGBARSETRANGE(bar, 0, 100);
    }
    for (int k = 0; k < kClasses; ++k) {
        // The per cent field carries the colour of its bar and slice and so serves as the legend.
        if (HWND legend = GetDlgItem(hwnd, kFirstPercent + k))
            WIDGSETBKCOLOR(legend, kColours[k]);
        SetDlgItemText(hwnd, kFirstCount + 2 * k, "0");
    }
    CheckRadioButton(hwnd, kPie, kBar, kBar);
    CheckRadioButton(hwnd, kDelta, kTotal, kTotal);
    HWND pie = WIDGCREATEPIE(instance, hwnd, kPieId, 250, 57, 140, 140, 0, kClasses);
    if (!pie)
        return FailByIds(caller, hwnd, false);
    for (int k = 0; k < kClasses; ++k)
        WIDGPIESETCOLOR(pie, static_cast<WORD>(k), kColours[k]);
    // The pie starts hidden to agree with the "Bar" button checked above.
    ShowWindow(pie, SW_HIDE);
    HWND banner = CreateBanner(hwnd, kBanner, 0, 0, agent, community);
    if (!banner)
        return FailByIds(caller, hwnd, false);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Counts));
    if (!block)
        return FailByIds(caller, hwnd, false);
    // Once the handle is in the window, WM_DESTROY frees the block, so the failure path below
    // needs no release of its own.
    SetWindowWord(hwnd, d.blockWord, static_cast<WORD>(block));
    CommClass cls = NewCommClassFor(banner, community);
    if (!cls)
        return FailByIds(caller, hwnd, true);
    // startRequest reads the class back from the window, so it has to be stored first.
    SetWindowLong(hwnd, d.classLong, static_cast<LONG>(cls));
    startRequest(hwnd, d);
    return hwnd;
}

LRESULT windowProc(const Distribution& d, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        SetWindowLong(hwnd, d.classLong, 0);
        SetWindowWord(hwnd, d.blockWord, 0);
        return 0;
    case WM_DESTROY: {
        // A window given up before its comm class existed still has the 0 from WM_CREATE here, and
        // there is then nothing to delete.
        if (CommClass cls = classOf(hwnd, d)) {
            DELETECOMMCLS(cls);
            SetWindowLong(hwnd, d.classLong, 0);
        }
        QVLDELETEREFERENCE(hwnd);
        devwin::FreeRowBlock(hwnd, d.blockWord);
        HANDYCLOSEHELP(hwnd, kHelpName);
        // The outage set is keyed by window handle, and the system may give the same handle to a
        // later window.
        ForgetOutage(hwnd);
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        for (const RECT& r : d.frames)
            FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SHOWWINDOW:
        // The bars and their scale come back only while "Bar" is chosen:
        // in pie mode the pie alone stands.
        if (wParam) {
            bool bars = IsDlgButtonChecked(hwnd, kBar);
            // Ids without a control are skipped. The range stops before the pie, whose visibility
            // is left to the "Pie" and "Bar" buttons.
            for (int id = kBanner; id <= kLastBar; ++id)
                if (HWND item = GetDlgItem(hwnd, id))
                    if (bars || id < kScale)
                        ShowWindow(item, SW_SHOWNA);
        }
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kPie:
            showBars(hwnd, SW_HIDE);
            if (HWND pie = GetDlgItem(hwnd, kPieId))
                ShowWindow(pie, SW_SHOWNORMAL);
            CheckRadioButton(hwnd, kPie, kBar, kPie);
            return 0;
        case kBar:
            if (HWND pie = GetDlgItem(hwnd, kPieId))
                ShowWindow(pie, SW_HIDE);
            showBars(hwnd, SW_SHOWNORMAL);
            CheckRadioButton(hwnd, kPie, kBar, kBar);
            return 0;
        case kHelp: return 0;
        case kCancel: DestroyWindow(hwnd); return 0;
        case kDelta:
        case kTotal:
            // The button must be switched before redisplay, which reads its state to choose the
            // array. The stored block is enough for this, so the view changes without waiting for
            // a poll.
            CheckRadioButton(hwnd, kDelta, kTotal, LOWORD(wParam));
            redisplay(hwnd, d);
            return 0;
        }
        break;
    default:
        // The message numbers come from the table and are not constants, so they are compared here
        // and cannot be case labels.
        if (msg == d.request.msgValue) {
            devwin::LockedRow<Counts> block(hwnd, d.blockWord);
            if (!block.row)
                break;
            // wParam is used as an index, so an id of 8 or above is ignored instead of being
            // written past the arrays.
            if (wParam < kClasses) {
                uint32_t v = devwin::NumberValue(lParam);
                // The difference must be taken before the total is overwritten: 500 followed by
                // 530 gives 30. Unsigned subtraction also survives a counter that wraps: from
                // 4294967290 to 5 gives 11.
                block.row->delta[wParam] = v - block.row->total[wParam];
                block.row->total[wParam] = v;
            }
            return 0;
        }
        // Drawing waits until the poll is complete, so the shares are computed from eight values
        // of the same poll.
        if (msg == d.request.msgComplete) {
            OutageEnds(hwnd);
            redisplay(hwnd, d);
            return 0;
        }
        if (msg == d.request.msgEnd) {
            // One box per outage: the engine goes on polling, and the next
            // answer ends the outage.
            if (OutageBegins(hwnd))
                FAULTSHOWID(Instance(), kStrReceptionFailure, hwnd);
            return 0;
        }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

bool loopmon::RegisterFrameSizeClass(HINSTANCE instance) {
    // 6 bytes hold the 4-byte comm class and the 2-byte block handle, in whichever order the table
    // sets.
    return RegisterLoopmonClass(instance, kFrameSizeClass, 6, LOOPMON_TRFRAMESIZEWNDPROC);
}

bool loopmon::RegisterProtocolClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kProtocolClass, 6, LOOPMON_TRPROTOCOLWNDPROC);
}

namespace loopmon {
// These four functions touch only the scale and the bars; the pie and the radio buttons stay as
// they are. Both windows number their controls alike, so one helper serves them.
void ShowFrameSizeControls(HWND hwnd) { showBars(hwnd, SW_SHOWNORMAL); }
void HideFrameSizeControls(HWND hwnd) { showBars(hwnd, SW_HIDE); }
void ShowProtocolControls(HWND hwnd) { showBars(hwnd, SW_SHOWNORMAL); }
void HideProtocolControls(HWND hwnd) { showBars(hwnd, SW_HIDE); }
}  // namespace loopmon

extern "C" {

// The window procedure must be paired with the same table as the create function of its class,
// since the table decides where the block and the comm class are found.
LRESULT CALLBACK LOOPMON_TRFRAMESIZEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return windowProc(kFrameSize, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK LOOPMON_TRPROTOCOLWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return windowProc(kProtocol, hwnd, msg, wParam, lParam);
}

HWND LOOPMON_TRFRAMESIZECREATE(HWND caller, WORD, int x, int y, const DWORD* agent, LPCSTR community) {
    return create(kFrameSize, caller, x, y, agent, community);
}

HWND LOOPMON_TRPROTOCOLCREATE(HWND caller, WORD, int x, int y, const DWORD* agent, LPCSTR community) {
    return create(kProtocol, caller, x, y, agent, community);
}

}  // extern "C"
