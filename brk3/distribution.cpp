// The window procedure and creation the frame size and protocol windows
// share (distribution.h).
#include "distribution.h"

#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <widglib.h>

#include <devwin.h>

#include "brk3.h"
#include "statsfamily.h"

namespace brk3 {
namespace {

// Window bytes (12); the board in word 0, the port in word 2.
constexpr int kRequestWord = 4, kClassLong = 6, kCountsWord = 10;
constexpr int kFirstCount = 212;
// The ids must stay consecutive: the window procedure takes kPie to kTotal as one range, and
// CheckRadioButton clears each pair by its first and last id.
constexpr WORD kPie = 203, kBar = 204, kHelp = 205, kCancel = 206, kDelta = 207, kTotal = 208;
constexpr UINT kComplete = 2024, kOther = 2025, kEnd = 2026, kValue = 2027;
constexpr DWORD kBarStyle = 0x00800018L;

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClassLong)); }
// The remainder fits the level to the table's three-entry arrays.
WORD levelOf(HWND hwnd) { return WORD(StatsLevelOf(hwnd) % 3); }

// The bars and their scale, shown or hidden.
void showBars(const DistributionTable& t, HWND hwnd, int how) {
    // Relies on the scale's id lying just before the bars'. For the frame sizes this covers 232 to
    // 239 and stops short of the pie, 240.
    for (int id = t.scale; id < t.firstBar + t.rows; ++id)
        if (HWND item = GetDlgItem(hwnd, id))
            ShowWindow(item, how);
}

void onValue(const DistributionTable& t, HWND hwnd, WPARAM attr, LPARAM value) {
    const WORD level = levelOf(hwnd);
    // Turns the attribute number back into a place in the counts block. For a port's frame sizes,
    // attribute 17 less 15 is place 2, the 128 to 255 byte class.
    const int place = int(attr) - t.firstAttr[level];
    if (!value || place < 0 || place >= t.rows)
        return;
    char text[32] = {};
    HANDYVALUETOTEXT(2, reinterpret_cast<const void*>(value), text, sizeof text);
    SetDlgItemText(hwnd, kFirstCount + 2 * place, text);
    // The number is kept for onComplete, because a share can be worked out only when the counts of
    // the whole poll are in.
    devwin::LockedRow<uint32_t> counts(hwnd, kCountsWord);
    if (counts.row)
        counts.row[place] = devwin::NumberValue(value);
}

void onComplete(const DistributionTable& t, HWND hwnd) {
    // A completed poll ends an outage that kEnd may have reported earlier.
    StatsOutageOver(hwnd);
    devwin::LockedRow<uint32_t> counts(hwnd, kCountsWord);
    if (!counts.row)
        return;
    // The sum is a double, so nine large 32-bit counts cannot wrap it.
    double total = 0;
    for (int p = 0; p < t.rows; ++p)
        total += counts.row[p];
    // With no frames at all the divisor becomes 1, which makes each share 0 instead of dividing by
    // zero.
    if (total == 0)
        total = 1.0;
    HWND pie = GetDlgItem(hwnd, t.pie);
    for (int r = 0; r < t.rows; ++r) {
        // Counts are stored by place, but percentages, bars and slices are numbered by screen row;
        // placeOfRow links the two orders.
        const uint32_t percent = DistributionPercent(counts.row[t.placeOfRow[r]], total);
        HANDYSETEDITLONG(hwnd, t.firstPercent + r, LONG(percent), 0);
        if (HWND bar = GetDlgItem(hwnd, t.firstBar + r))
            WIDGBARSETVALUE(bar, percent);
        if (pie)
            WIDGPIESETVALUE(pie, WORD(r), percent);
    }
}

void onCommand(const DistributionTable& t, HWND hwnd, WPARAM id) {
    switch (id) {
    case kPie:
        showBars(t, hwnd, SW_HIDE);
        if (HWND pie = GetDlgItem(hwnd, t.pie))
            ShowWindow(pie, SW_SHOWNA);
        CheckRadioButton(hwnd, kPie, kBar, kPie);
        break;
    case kBar:
        if (HWND pie = GetDlgItem(hwnd, t.pie))
            ShowWindow(pie, SW_HIDE);
        showBars(t, hwnd, SW_SHOWNA);
        CheckRadioButton(hwnd, kPie, kBar, kBar);
        break;
    case kHelp:
        HANDYSHOWHELP(hwnd, t.helpTopics[levelOf(hwnd)], kHelpFile);
        break;
    case kCancel:
        DestroyWindow(hwnd);
        break;
    case kDelta:
    case kTotal:
        // Mode 1 asks for changes per poll and 0 for totals. The request is found by the id that
        // creation stored in the window word.
        SETREQUESTMODE(classOf(hwnd), GetWindowWord(hwnd, kRequestWord), 0, id == kDelta ? 1 : 0, 0);
        CheckRadioButton(hwnd, kDelta, kTotal, WORD(id));
        break;
    default:
        break;
    }
}

} // namespace

// The total must not be zero; onComplete sees to that. Each share is rounded alone, so the column
// need not add up to 100: three equal counts give 33, 33 and 33.
uint32_t DistributionPercent(uint32_t count, double total) {
    const double share = double(count) * 100.0 / total;
    uint32_t percent = uint32_t(share);
    if (share - percent > 0.5)
        ++percent;
    return percent;
}

// Builds the controls first, then the class and the counts block, and starts polling last. Once
// the window exists, a failed step leaves through GiveUpStatsWindow.
HWND CreateDistributionWindow(const DistributionTable& t, HWND parent, HINSTANCE instance, int x, int y, WORD board,
                              WORD port, WORD zero, WORD level, LPCSTR community, const DWORD FAR* address) {
    HWND hwnd = BuildStatsWindow(parent, instance, x, y, t.templates, zero, level, t.className, board, port);
    if (!hwnd)
        return 0;
    // Each level moves the rows down 20 pixels. Row 2 of a board window has its bar at 61 + 30 +
    // 20 = 111.
    const int dy = 20 * level;
    for (int r = 0; r < t.rows; ++r) {
        HWND bar = WIDGCREATEBAR(instance, hwnd, WORD(t.firstBar + r), 237, 61 + 15 * r + dy, t.barWidth, 16,
                                 kBarStyle, t.colours[r]);
        if (!bar)
            return GiveUpStatsWindow(hwnd);
        WIDGBARSETRANGE(bar, 0, 100);
    }
    for (int r = 0; r < t.rows; ++r) {
        // The percentage field takes the colour of its row's bar and slice, and so serves as the
        // legend for the pie.
        if (HWND percent = GetDlgItem(hwnd, t.firstPercent + r))
            WIDGSETBKCOLOR(percent, t.colours[r]);
        SetDlgItemText(hwnd, kFirstCount + 2 * r, "0");
    }
    CheckRadioButton(hwnd, kPie, kBar, kBar);
    CheckRadioButton(hwnd, kDelta, kTotal, kTotal);
    HWND pie = WIDGCREATEPIE(instance, hwnd, WORD(t.pie), t.pieX, t.pieY[level], t.pieSize, t.pieSize, 0,
                             WORD(t.rows));
    if (!pie)
        return GiveUpStatsWindow(hwnd);
    for (int r = 0; r < t.rows; ++r)
        WIDGPIESETCOLOR(pie, WORD(r), t.colours[r]);
    // The pie starts hidden to agree with the "Bar" button checked above.
    ShowWindow(pie, SW_HIDE);
    HWND banner = CreateStatsBanner(instance, hwnd, level, board, port, community, address);
    if (!banner)
        return GiveUpStatsWindow(hwnd);
    const CommClass cls = OpenStatsClass(hwnd, instance, banner, false);
    if (!cls)
        return GiveUpStatsWindow(hwnd);
    // Kept in the window so that the Delta and Total buttons and WM_DESTROY can reach the class.
    SetWindowLong(hwnd, kClassLong, LONG(cls));
    // Zero-filled, so a class whose value has not arrived counts as 0 in the shares.
    HGLOBAL counts = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(uint32_t) * t.rows);
    if (!counts) {
        FAULTSHOWID(instance, kStrLowOnMemory, hwnd);
        return GiveUpStatsWindow(hwnd);
    }
    SetWindowWord(hwnd, kCountsWord, WORD(counts));
    // Levels 0, 1 and 2 give request ids 1, 3 and 5.
    const uint16_t id = uint16_t(1 + 2 * level);
    SetWindowWord(hwnd, kRequestWord, id);
    devwin::PollAttribute attributes[kMaxDistributionRows];
    // Attributes are numbered in place order from the level's first number, which is what lets
    // onValue recover the place by subtraction.
    for (int p = 0; p < t.rows; ++p)
        attributes[p] = {uint16_t(t.firstAttr[level] + p), t.objects[level][p], nullptr, t.flagA, 0};
    const devwin::PollRequestDef request = {id, t.requestName, -1, kComplete, kValue, kOther, kEnd, attributes,
                                            uint16_t(t.rows)};
    uint32_t subids[2] = {};
    const uint16_t count = StatsInstance(level, board, port, subids);
    // Values may now arrive: the counts block, the request id and the controls they need are all
    // in place.
    devwin::StartPollRequest(cls, hwnd, request, count, count ? subids : nullptr, 0, nullptr);
    return hwnd;
}

LRESULT DistributionWindowProc(const DistributionTable& t, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // Both slots read as zero until creation fills them, also when the window is destroyed
        // half built.
        SetWindowWord(hwnd, kCountsWord, 0);
        SetWindowLong(hwnd, kClassLong, 0);
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        const int dy = 20 * levelOf(hwnd);
        // The frame is taken by value, so OffsetRect shifts a copy and the shared table stays as
        // it is.
        for (RECT r : t.frames) {
            OffsetRect(&r, 0, dy);
            FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SHOWWINDOW:
        // Not the pie: it stands only while "Pie" is chosen; nor the bars
        // then.
        if (wParam) {
            const bool bars = IsDlgButtonChecked(hwnd, kBar) != 0;
            // Walks from the banner to the last bar; with "Pie" chosen, ids from the scale on are
            // passed over.
            for (int id = kStatsBanner; id < t.firstBar + t.rows; ++id)
                if (bars || id < t.scale)
                    if (HWND c = GetDlgItem(hwnd, id))
                        ShowWindow(c, SW_SHOWNA);
            if (!bars)
                if (HWND pie = GetDlgItem(hwnd, t.pie))
                    ShowWindow(pie, SW_SHOWNA);
        }
        break;
    case WM_DESTROY:
        // The class is closed before the counts block that its values are written to is freed.
        devwin::CloseClass(hwnd, kClassLong);
        devwin::FreeRowBlock(hwnd, kCountsWord);
        HANDYCLOSEHELP(hwnd, kHelpFile);
        StatsOutageOver(hwnd);
        break;
    case WM_COMMAND:
        // Commands outside the button range go on to DefWindowProc.
        if (wParam >= kPie && wParam <= kTotal) {
            onCommand(t, hwnd, wParam);
            return 0;
        }
        break;
    case kComplete:
        onComplete(t, hwnd);
        return 0;
    case kOther:
        return 0;
    case kEnd:
        StatsPollFailed(hwnd, g_instance);
        return 0;
    case kValue:
        onValue(t, hwnd, wParam, lParam);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace brk3
