// The top-N report window: the hosts of one finished top-N measurement,
// ranked by its rate base, each with its rate per second, under the
// measurement's start and duration.
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "history.h"
#include "hostpage.h"
#include "rmon.h"
#include "topn.h"

namespace rmon {

// Builds one list line for a host and returns false when there is nothing to show, so the caller
// adds no line. The tabs in the formats match the stops that createChildren sets on the list. With
// a duration of 60, a rate of 4500 gives 75 per second and a rate of 30 gives " < 1".
bool TopNReportLine(uint32_t rank, const char* address, uint32_t rate, uint32_t duration, char* out, size_t size) {
    if (rate == 0)
        return false;
    if (duration == 0) {
        // No duration to divide by: the count itself, marked as such.
        std::snprintf(out, size, "%-5u\t %17s\t  %7u total", rank, address, rate);
        return true;
    }
    // Integer division drops the fraction, so a zero here means a count that is above zero but
    // smaller than the duration. It is written as " < 1" because a plain 0 would look like a host
    // without traffic.
    const uint32_t perSecond = rate / duration;
    if (perSecond)
        std::snprintf(out, size, "%-5u\t %17s\t  %7u", rank, address, perSecond);
    else
        std::snprintf(out, size, "%-5u\t %17s\t  %7s", rank, address, " < 1");
    return true;
}

namespace {

// Byte offsets into the window's extra bytes. A long takes four and a word two, so the last field
// ends at byte 19 and the window class must reserve at least 20.
constexpr int kCommClass = 0;  // long
constexpr int kOver = 4;       // word: the walk has left the report
constexpr int kRowHandle = 6;  // word
constexpr int kIndex = 8;      // word: the top-N control index
constexpr int kDuration16 = 10; // word: the duration as the layout keeps it
constexpr int kRecord = 12;    // long
constexpr int kDuration = 16;  // long: the whole duration, the divisor of the rates

enum : int {
    kBanner = 0, kHelp = 1, kCancel = 2, kIfLabel = 3, kIfText = 4, kAddressHead = 7, kIndexHead = 8,
    kRateHead = 9, kList = 10, kStartLabel = 11, kStartText = 12, kDurationLabel = 13, kDurationText = 14,
};
constexpr UINT kComplete = 2045;
constexpr COLORREF kHeadColour = RGB(0, 0, 128), kNotStartedColour = RGB(255, 0, 255);
const char kEmptyLine[] = "No hosts had > 0 of selected rate base.";

#pragma pack(push, 1)
// The one row being collected. onValue fills it field by field, and onComplete prints it and
// zeroes it for the next host, so the block never holds more than one row.
struct TopNHostRow {
    uint8_t address[6];
    char addressText[kMacText]; // empty for a value that names no host
    uint32_t report;
    uint32_t rank;
    uint32_t rate;
};
#pragma pack(pop)

const PollAttribute kAttributes[] = {
    {69, "hostTopNAddress", nullptr, 0, 0},
    {67, "hostTopNReport", nullptr, 0, 0},
    {68, "hostTopNIndex", nullptr, 0, 0},
    {70, "hostTopNRate", nullptr, 0, 0},
};
// Each report window has its class of its own, so one id serves every
// report; the instance chooses the report.
const PollRequestDef kWalk = {800, "RMON_TOPN", 0, kComplete, kMsgValue, kMsgOther, kMsgEnd, kAttributes, 4};

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kCommClass)); }

using Locked = LockedRow<TopNHostRow>;

// Asks the list itself whether it is empty, so rows that were received but skipped, for a zero
// rate or a missing address, also lead to this line.
void addEmptyLineIfNone(HWND hwnd) {
    if (SendDlgItemMessage(hwnd, kList, LB_GETCOUNT, 0, 0) == 0)
        SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kEmptyLine));
}

// Stores one attribute of the current row by its id from kAttributes. Nothing is shown here,
// because a line needs the report, rank, address and rate together; onComplete builds it.
void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    Locked r(hwnd, kRowHandle);
    if (!r.row || !value)
        return;
    switch (attr) {
    case 67:
        r.row->report = NumberValue(value);
        break;
    case 68:
        r.row->rank = NumberValue(value);
        break;
    case 70:
        r.row->rate = NumberValue(value);
        break;
    case 69: {
        // Both forms of the address are cleared first, so a value that TakeMac rejects leaves
        // addressText empty and onComplete skips the host.
        std::memset(r.row->address, 0, sizeof r.row->address);
        r.row->addressText[0] = 0;
        char literal[kMacText];
        if (TakeMac(value, r.row->address))
            MakeAddressTexts(r.row->address, literal, r.row->addressText);
        break;
    }
    default:
        break;
    }
}

// Ends one row and decides whether the walk goes on. For index 3, rows of report 3 are listed and
// each asks for the next one; the first row of report 4 stops the walk.
void onComplete(HWND hwnd) {
    if (GetWindowWord(hwnd, kOver))
        return;
    bool mine = false;
    {
        Locked r(hwnd, kRowHandle);
        if (!r.row)
            return;
        // A row whose report value never came still holds 0, which matches no index because the
        // index is at least 1, so such a row also ends the walk.
        mine = r.row->report == GetWindowWord(hwnd, kIndex);
        char line[128];
        if (mine && r.row->addressText[0] &&
            TopNReportLine(r.row->rank, r.row->addressText, r.row->rate,
                           static_cast<uint32_t>(GetWindowLong(hwnd, kDuration)), line, sizeof line))
            SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        // Zeroed before the next request, so an attribute missing from the next row cannot be
        // taken over from this host. The result is kept in mine because the report number is lost
        // here.
        std::memset(r.row, 0, sizeof *r.row);
    }
    if (mine) {
        StartPollRequest(classOf(hwnd), hwnd, kWalk, 0, nullptr, 1, nullptr);
        return;
    }
    // The next row is another report's: this one is complete.
    SetWindowWord(hwnd, kOver, 1);
    addEmptyLineIfNone(hwnd);
}

// Handles the end of the walk as signalled by the poller, and also a first request that could not
// be started. The kOver test keeps an end that follows the last row from adding a second empty
// line or an error.
void onEnd(HWND hwnd, LONG status) {
    if (GetWindowWord(hwnd, kOver))
        return;
    SetWindowWord(hwnd, kOver, 1);
    if (isNormalEnd(status))
        addEmptyLineIfNone(hwnd);
    else
        FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd); // an unreachable agent is no empty report
}

const ChildControl kChildren[] = {
    {kIfLabel, nullptr, "Interface:", 10, 50, 60, 16, 0},
    {kIfText, nullptr, "", 70, 50, 175, 16, 0},
    {kStartLabel, nullptr, "Measurement Started:", 10, 70, 120, 16, 0},
    {kStartText, nullptr, "", 130, 70, 175, 16, 0},
    {kDurationLabel, nullptr, "Measurement Ran For Duration of:", 10, 90, 190, 16, 0}, // wide enough for our font
    {kDurationText, nullptr, "", 200, 90, 75, 16, 0},
    {kIndexHead, nullptr, " Index", 10, 110, 45, 21, WS_BORDER},
    {kAddressHead, nullptr, "    MAC Address", 55, 110, 125, 21, WS_BORDER},
    {kRateHead, nullptr, "", 180, 110, 91, 21, WS_BORDER},
    {kList, "listbox", "", 11, 131, 259, 169,
     LBS_NOTIFY | LBS_USETABSTOPS | WS_BORDER | WS_VSCROLL | WS_CLIPSIBLINGS | WS_CLIPCHILDREN},
    {kCancel, "button", "Cancel", 205, 305, 65, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kHelp, "button", "Help", 140, 305, 65, 21, BS_PUSHBUTTON | WS_TABSTOP},
};

bool createChildren(HWND hwnd, const DeviceRecord* record) {
    if (!TITLECREATEDEVICE(g_instance, hwnd, 0, 0, 0, kBanner, record->agent.ip, 0, record->community, "sysName"))
        return false;
    ChildLook look;
    look.labelBack = RGB(255, 255, 255);
    if (!CreateChildControls(hwnd, g_instance, kChildren, look))
        return false;
    for (int id : {kIndexHead, kAddressHead, kRateHead})
        WIDGSETTEXTCOLOR(GetDlgItem(hwnd, id), kHeadColour);
    // Two stops for the two tabs in each line, before the address and before the rate.
    static const int tabs[] = {30, 115};
    SetUpListInItsFont(hwnd, kList, tabs, 2, 0);
    return true;
}

} // namespace

HWND CreateTopNReportWindow(HWND parent, HINSTANCE instance, LPCSTR rateBase, uint32_t start, int32_t index,
                            uint32_t duration, int32_t ifNumber, int x, int y, DeviceRecord* record) {
    // The index is kept in a window word and compared with the report number. A value of 65536
    // would be cut to 0 there and match no report.
    if (!record || index < 1 || index > 65535)
        return 0;
    char rate[32], caption[48];
    std::snprintf(rate, sizeof rate, "%s/sec", rateBase ? rateBase : "");
    std::snprintf(caption, sizeof caption, "Top Hosts by %s", rateBase ? rateBase : "");
    HWND hwnd = CreateWindow("RMONTopN", caption, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_DLGFRAME, x, y, 280, 350,
                             parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    SetWindowPtr(hwnd, kRecord, record);
    if (!createChildren(hwnd, record)) {
        DestroyWindow(hwnd);
        return 0;
    }
    SetDlgItemText(hwnd, kRateHead, rate);
    SetInterfaceDescription(hwnd, kIfText, record, ifNumber);
    // A measurement that has not started has no rows to fetch, so the window is returned with its
    // labels only, before any class is opened or row allocated.
    if (start == 0) {
        SetDlgItemText(hwnd, kStartText, "NOT YET STARTED");
        WIDGSETTEXTCOLOR(GetDlgItem(hwnd, kStartText), kNotStartedColour);
        return hwnd;
    }
    char text[48];
    FormatDateTime(start, text, sizeof text);
    SetDlgItemText(hwnd, kStartText, text);
    // In seconds: a long duration in hundredths would not fit TimeTicks.
    char span[48];
    FormatSeconds(duration, span, sizeof span);
    SetDlgItemText(hwnd, kDurationText, span);
    if (!OpenCollectorClass(hwnd, GetDlgItem(hwnd, kBanner), record, kCommClass)) {
        DestroyWindow(hwnd);
        return 0;
    }
    HGLOBAL row = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(TopNHostRow));
    if (!row) {
        FAULTSHOWID(instance, kStrLowMemory, hwnd);
        DestroyWindow(hwnd);
        return 0;
    }
    // The handle, index and duration must be in place before the first request, since the message
    // handlers read them from the window. From here on WM_DESTROY frees the block.
    SetWindowWord(hwnd, kRowHandle, WORD(row));
    SetWindowWord(hwnd, kIndex, WORD(index));
    SetWindowWord(hwnd, kDuration16, WORD(duration > 0xFFFF ? 0xFFFF : duration));
    SetWindowLong(hwnd, kDuration, LONG(duration));
    // Rows are ordered by report and then by rank, so starting at rank 0 of this report makes rank
    // 1 the first row after it.
    const uint32_t from[] = {uint32_t(index), 0};
    // If the request does not start, onEnd is called directly to close the walk, and the window is
    // still returned to the caller.
    if (!StartPollRequest(classOf(hwnd), hwnd, kWalk, 2, from, 1, nullptr))
        onEnd(hwnd, POLLKIT_UNKNOWN_NAME);
    return hwnd;
}

LRESULT CALLBACK RMONHOSTTOPNWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kComplete:
        onComplete(hwnd);
        return 0;
    case kMsgEnd:
        onEnd(hwnd, LONG(lParam));
        return 0;
    // Notifications from the list also arrive here; they match neither button and are ignored.
    case WM_COMMAND:
        if (wParam == kHelp)
            HANDYSHOWHELP(hwnd, 194, "rmon");
        else if (wParam == kCancel)
            DestroyWindow(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            ShowChildren(hwnd, 0, 14);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Also runs when creation fails part way, through DestroyWindow. The class is closed before
    // the row block is freed, because arriving values are written into that block.
    case WM_DESTROY:
        CloseClass(hwnd, kCommClass);
        FreeRowBlock(hwnd, kRowHandle);
        HANDYCLOSEHELP(hwnd, "rmon");
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
