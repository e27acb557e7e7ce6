// The board summary window ("BRK3BoardSummaryStats", "Board Summary
// Stats"): the ports of one board twelve a page, each with its number, its
// state ("ON", "OFF", "SEG") and a bar of its percent load, errors or
// collisions between two cycles. Each poll tick reads the board's port
// count (444) and then each port (445) along the template chain.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <templatechain.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "brk3.h"
#include "statservices.h"
#include "summaryview.h"

namespace brk3 {

using templatechain::ReplyValue;

namespace {

// Window words (14 extra bytes).
constexpr int kWordSample = 0, kWordOutstanding = 2, kWordSlot = 4, kBytePort = 6, kWordChain = 8,
              kWordPorts = 10, kWordFirst = 12;
// A row's children take base id plus row: numbers 7 to 18, states 19 to 30, bars 31 to 42. The
// bases lie exactly 12 apart, so a larger kRows would make the ranges overlap.
constexpr int kIdBanner = 1, kIdHelp = 2, kIdCancel = 3, kIdHeading = 4, kIdPrev = 5, kIdNext = 6,
              kIdNumber = 7, kIdState = 19, kIdBar = 31, kIdScale = 44;
// The first two are request templates; kIdleNumber is what nextPort hands the chain in place of a
// template to end a cycle.
constexpr WORD kTplBoard = 444, kTplPort = 445, kIdleNumber = 447;
constexpr int kRows = 12;
// The ports whose counters the sample block keeps; the ports after them
// show their state without a bar.
constexpr int kSampledPorts = 24;
constexpr char kCaption[] = "Board Summary Stats";

// A COLORREF is laid out 0x00BBGGRR, so red sits in the lowest byte and 0x800000 is a dark blue.
constexpr COLORREF kRed = 0x0000FF, kGreen = 0x008000, kOlive = 0x008080, kNavy = 0x800000;

#pragma pack(push, 1)
// The last counters of each port, indexed by port number - 1. A tick of 0 means that the port has
// no sample yet, which is what the zeroed allocation gives. Packing keeps the arrays right behind
// the leading word: 2 + 5 * 24 * 4 = 482 bytes.
struct BoardSample {
    uint16_t unused;
    uint32_t tick[kSampledPorts], bytes[kSampledPorts], errors[kSampledPorts], collisions[kSampledPorts],
        packets[kSampledPorts];
};
#pragma pack(pop)
static_assert(sizeof(BoardSample) == 482);

// The view of the board summaries, one for the library.
WORD g_view = kViewLoad;

// The index counts from 0; 255 stands for "before the first port", since adding 1 in a byte wraps
// it to 0.
BYTE portIndex(HWND hwnd) { return LOBYTE(GetWindowWord(hwnd, kBytePort)); }
// Replaces the low byte only and keeps the high byte of the word as it was.
void setPortIndex(HWND hwnd, BYTE index) {
    SetWindowWord(hwnd, kBytePort, WORD((GetWindowWord(hwnd, kBytePort) & 0xFF00) | index));
}
WORD portsOf(HWND hwnd) { return GetWindowWord(hwnd, kWordPorts); }
WORD firstOf(HWND hwnd) { return GetWindowWord(hwnd, kWordFirst); }

// The chain's send callback. The instance is slot and port number: index 0 asks for port 1, and
// the 255 at a cycle's start wraps to port 0 for the board request. The index must therefore be
// set before the chain moves on.
bool sendStep(HWND hwnd, WORD templ) {
    const uint8_t instance[2] = {BYTE(GetWindowWord(hwnd, kWordSlot)), BYTE(portIndex(hwnd) + 1)};
    const bool sent = templatechain::SendTemplateGet(hwnd, GetDlgItem(hwnd, kIdBanner), g_instance,
                                                     HANDYMAPCODE(kMapCodeSet), templ, instance);
    if (!sent)
        FAULTSHOWID(g_instance, kStrTransmissionFailure, hwnd);
    return sent;
}

// Holds no state of its own: the current step and the outstanding count live in each window's
// words, so one constant serves every board summary window.
constexpr templatechain::TemplateChain kChain = {kIdleNumber, kTplBoard, sendStep, kWordChain, kWordOutstanding};

// The rows of the page: numbers from the page's first port, empty states,
// bars at 0; rows past the last port hidden; "Prev" and "Next" as far as
// there is a page before or after.
void showPage(HWND hwnd) {
    const int first = firstOf(hwnd), ports = portsOf(hwnd);
    // States and bars are cleared because the row may now stand for another port; they fill again
    // as the replies for the ports of this page come in.
    for (int r = 0; r < kRows; ++r) {
        char number[8];
        std::snprintf(number, sizeof number, "%d", first + r + 1);
        SetDlgItemText(hwnd, kIdNumber + r, number);
        SetDlgItemText(hwnd, kIdState + r, "");
        if (HWND bar = GetDlgItem(hwnd, kIdBar + r))
            WIDGBARSETVALUE(bar, 0);
        const bool used = first + r < ports;
        // In a hidden window the row's items are hidden as well; WM_SHOWWINDOW brings back the
        // used ones.
        for (int id : {kIdNumber + r, kIdState + r, kIdBar + r})
            if (HWND item = GetDlgItem(hwnd, id))
                ShowWindow(item, used && IsWindowVisible(hwnd) ? SW_SHOWNA : SW_HIDE);
    }
    EnableWindow(GetDlgItem(hwnd, kIdPrev), first > 0);
    // With 24 ports, page 0 gives 12 < 24 and enables "Next"; the page from 12 gives 24 < 24 and
    // disables it.
    EnableWindow(GetDlgItem(hwnd, kIdNext), first + kRows < ports);
}

// Makes the number, state and bar of row r, visible only if the window already is. False as soon
// as one of them cannot be made; setPortRows then reports it and stops adding rows.
bool createRow(HWND hwnd, int r) {
    const int y = 72 + 16 * r;
    char number[8];
    std::snprintf(number, sizeof number, "%d", firstOf(hwnd) + r + 1);
    const DWORD shown = IsWindowVisible(hwnd) ? WS_VISIBLE : 0;
    if (!CreateWindow("helvtext", number, WS_CHILD | shown | WS_BORDER | SS_CENTER, 15, y, 15, 16, hwnd,
                      HMENU(kIdNumber + r), g_instance, nullptr) ||
        !CreateWindow("helvtext", "", WS_CHILD | shown | WS_BORDER, 29, y, 30, 16, hwnd, HMENU(kIdState + r),
                      g_instance, nullptr))
        return false;
    HWND bar = WIDGCREATEBAR(g_instance, hwnd, WORD(kIdBar + r), 58, y, 144, 16, WS_BORDER | 0x10, kGreen);
    if (!bar)
        return false;
    WIDGBARSETRANGE(bar, 0, 100);
    WIDGBARSETVALUE(bar, 0);
    if (shown)
        ShowWindow(bar, SW_SHOWNA);
    return true;
}

// The rows for a port count: the rows past it go (only rows 0 to 11 have
// children), the missing ones are made; a page that no longer exists goes
// back to the first.
void setPortRows(HWND hwnd, WORD n) {
    const WORD old = portsOf(hwnd);
    if (n == old)
        return;
    SetWindowWord(hwnd, kWordPorts, n);
    // Only the first page's worth of rows has children. From 5 to 14 ports had is 5 and has is 12,
    // so rows 5 to 11 are made; from 24 to 8 rows 8 to 11 are destroyed; from 24 to 16 both are 12
    // and showPage alone adjusts the page.
    const int had = old < kRows ? old : kRows, has = n < kRows ? n : kRows;
    for (int r = has; r < had; ++r) {
        DestroySummaryRow(hwnd, r);
        // A row number of a port the board no longer has goes with it.
        if (HWND number = GetDlgItem(hwnd, 7 + r))
            DestroyWindow(number);
    }
    for (int r = had; r < has; ++r)
        if (!createRow(hwnd, r)) {
            FAULTSHOWID(g_instance, kStrCantCreateChild, hwnd);
            break;
        }
    // For example, a page starting at port index 12 falls back to 0 when the board now reports 10
    // ports. This precedes showPage, which numbers the rows from the first port.
    if (firstOf(hwnd) >= n)
        SetWindowWord(hwnd, kWordFirst, 0);
    showPage(hwnd);
}

// Takes the reply for port index a. The state and bar change only if the port is on the current
// page, but the counters are kept for ports off the page too, so that turning to them does not
// need a fresh first sample.
void updatePort(HWND hwnd, int a, const uint8_t* reply) {
    const int first = firstOf(hwnd);
    const bool shown = a >= first && a < first + kRows && a < portsOf(hwnd);
    const int row = a - first;
    if (shown) {
        // Any other pair of values leaves the cell empty.
        const uint32_t admin = ReplyValue(reply, 0), seg = ReplyValue(reply, 4);
        const char* text = "";
        COLORREF colour = kNavy;
        if (admin == 1) {
            text = "OFF";
            colour = kRed;
        } else if (admin == 2 && seg == 1) {
            text = "ON";
            colour = kGreen;
        } else if (admin == 2 && seg == 2) {
            text = "SEG";
            colour = kOlive;
        }
        if (HWND cell = GetDlgItem(hwnd, kIdState + row)) {
            WIDGSETTEXTCOLOR(cell, colour);
            SetWindowText(cell, text);
        }
    }
    // The sample arrays end at index 23; a later port must not reach them.
    if (a >= kSampledPorts)
        return;
    devwin::LockedRow<BoardSample> lock(hwnd, kWordSample);
    if (!lock.row) {
        MessageBox(hwnd, "Global Lock failure", "error in b3sbstat", MB_OK);
        return;
    }
    BoardSample& s = *lock.row;
    const uint32_t bytes = ReplyValue(reply, 8), errors = ReplyValue(reply, 12),
                   collisions = ReplyValue(reply, 16) + ReplyValue(reply, 20), packets = ReplyValue(reply, 24);
    const uint32_t now = GetTickCount();
    // A bar needs an earlier sample to compare with. The differences are unsigned, so a counter
    // that wrapped once still counts right: from 0xFFFFFFF0 to 0x10 gives 0x20.
    if (s.tick[a] && shown)
        if (HWND bar = GetDlgItem(hwnd, kIdBar + row))
            WIDGBARSETVALUE(bar, SummaryBar(g_view, bytes - s.bytes[a], errors - s.errors[a],
                                            collisions - s.collisions[a], packets - s.packets[a], now - s.tick[a]));
    // 0 is reserved for "no sample", so a tick count of exactly 0 is stored as 1.
    s.tick[a] = now ? now : 1;
    s.bytes[a] = bytes;
    s.errors[a] = errors;
    s.collisions[a] = collisions;
    s.packets[a] = packets;
}

// The step after a port: the next port, or the cycle's end.
void nextPort(HWND hwnd, WPARAM templ) {
    // With two ports the index runs 255, 0, 1 and back to 255, where the chain goes idle. A board
    // with no ports ends at once, as 0 < 0 fails. The index is stored before advance because
    // sendStep reads it.
    const BYTE next = BYTE(portIndex(hwnd) + 1);
    if (next < LOBYTE(portsOf(hwnd))) {
        setPortIndex(hwnd, next);
        kChain.advance(hwnd, templ, kTplPort);
    } else {
        setPortIndex(hwnd, 255);
        kChain.advance(hwnd, templ, kIdleNumber);
    }
}

void onData(HWND hwnd, WPARAM templ, const uint8_t* reply) {
    // Drops replies that the chain is not waiting for and those without data, leaving the port
    // index untouched.
    if (!kChain.isAnswer(hwnd, templ) || !reply)
        return;
    if (templ == kTplBoard) {
        setPortRows(hwnd, WORD(ReplyValue(reply, 21)));
        // Whatever index an unfinished cycle left, the ports start again from the first: nextPort
        // turns 255 into 0.
        setPortIndex(hwnd, 255);
    } else {
        updatePort(hwnd, portIndex(hwnd), reply);
    }
    nextPort(hwnd, templ);
}

void page(HWND hwnd, int by) {
    // Signed arithmetic, so that going back from the first page gives -12 and is refused instead
    // of wrapping to a large WORD.
    const int first = int(firstOf(hwnd)) + by;
    if (first < 0 || first >= portsOf(hwnd))
        return;
    SetWindowWord(hwnd, kWordFirst, WORD(first));
    showPage(hwnd);
}

void onCommand(HWND hwnd, WORD id) {
    switch (id) {
    case kIdHelp: HANDYSHOWHELP(hwnd, 4310, kHelpFile); break;
    case kIdCancel: DestroyWindow(hwnd); break;
    case kIdHeading:
        if (HANDYTRACKMENU(g_instance, GetDlgItem(hwnd, kIdHeading), hwnd, "Status_Switch"))
            MessageBox(hwnd, "Error on menu load 'Status_Switch'", "b3sbstat", MB_OK);
        break;
    case kIdNext: page(hwnd, kRows); break;
    case kIdPrev: page(hwnd, -kRows); break;
    // Bars already drawn stay until their port's next reply. No new sample is needed, as the block
    // keeps the counters for all the views.
    case kViewLoad:
    case kViewErrors:
    case kViewCollisions:
        g_view = id;
        SetDlgItemText(hwnd, kIdHeading, SummaryViewText(id));
        break;
    default: break;
    }
}

// Ends a failed creation: shows the string unless it is 0, then destroys the window, whose
// WM_DESTROY frees the sample block if it was already stored. The 0 lets callers return the result
// directly.
HWND fail(HWND hwnd, WORD string) {
    if (string)
        FAULTSHOWID(g_instance, string, hwnd);
    DestroyWindow(hwnd);
    return 0;
}

} // namespace

HWND B3BOARDSUMMARYSTATSCREATE(HWND parent, HINSTANCE instance, int x, int y, WORD slot, LPCSTR community,
                               const DWORD FAR* address) {
    HWND hwnd = CreateWindow(kBoardSummaryClass, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, 264, 339,
                             parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    const char* c = community ? community : "";
    if (!TITLECREATEBOARD(g_instance, hwnd, 0, 0, 0, kIdBanner, address, 0, c, "sysName", c, slot, "boardName"))
        return fail(hwnd, 0);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BoardSample));
    if (!block)
        return fail(hwnd, kStrOutOfMemory);
    // From here on WM_DESTROY owns the block.
    SetWindowWord(hwnd, kWordSample, WORD(block));
    SetWindowWord(hwnd, kWordSlot, slot);
    g_view = kViewLoad;
    HWND prev = WIDGCREATEBUTTON(hwnd, "Prev", 204, 249, kIdPrev, WS_VISIBLE);
    HWND next = WIDGCREATEBUTTON(hwnd, "Next", 204, 226, kIdNext, WS_VISIBLE);
    if (!prev || !next || !WIDGCREATEBUTTON(hwnd, "Help", 204, 272, kIdHelp, WS_VISIBLE) ||
        !WIDGCREATEBUTTON(hwnd, "Cancel", 204, 295, kIdCancel, WS_VISIBLE) ||
        !CreateWindow("helvtext", "0%            50%           100%", WS_CHILD, 56, 56, 150, 14, hwnd,
                      HMENU(kIdScale), g_instance, nullptr) ||
        !WIDGCREATETEXTBOX(g_instance, hwnd, SummaryViewText(kViewLoad), kIdHeading, 40, 275, 130, 30))
        return fail(hwnd, kStrCantCreateChild);
    // No port count is known yet; showPage enables the buttons once the board reply has brought
    // one.
    EnableWindow(prev, FALSE);
    EnableWindow(next, FALSE);
    if (HANDYSTARTPOLLTIMER(hwnd) != 0)
        return fail(hwnd, kStrCantCreateTimer);
    // Starts the first cycle now instead of after a timer period. It comes last because the
    // request needs the banner and the slot word.
    SendMessage(hwnd, WM_TIMER, 0, 0);
    return hwnd;
}

} // namespace brk3

using namespace brk3;

LRESULT FAR PASCAL B3BOARDSUMMARYSTATSPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // Runs inside CreateWindow, so even an early failure finds a zero sample word and frees
        // nothing.
        for (int word : {kWordSample, kWordPorts, kWordFirst})
            SetWindowWord(hwnd, word, 0);
        kChain.reset(hwnd);
        // The first cycle starts with port index 0.
        SetWindowWord(hwnd, kBytePort, 255);
        return 0;
    case WM_TIMER:
        kChain.tick(hwnd);
        return 0;
    case DORICM_DATA:
        onData(hwnd, wParam, reinterpret_cast<const uint8_t*>(lParam));
        return 0;
    case DORICM_RECVFAIL:
    case DORICM_SETFAIL:
    case DORICM_NORESPONSE:
        // The chain decides whether the failure belongs to its current request; only then is a
        // message shown.
        if (kChain.fail(hwnd, wParam))
            FAULTSHOWID(g_instance,
                        msg == DORICM_RECVFAIL  ? kStrReceptionFailure
                        : msg == DORICM_SETFAIL ? kStrSetFailed
                                                : kStrNotResponding,
                        hwnd);
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, WORD(wParam));
        return 0;
    case WM_SHOWWINDOW:
        if (wParam) {
            // This covers the whole id range, unused rows included, hence the loop after it.
            devwin::ShowChildren(hwnd, 1, 44);
            // Rows past the board's last port stay hidden.
            const int first = firstOf(hwnd), ports = portsOf(hwnd);
            for (int r = 0; r < kRows; ++r)
                if (first + r >= ports)
                    for (int id : {kIdNumber + r, kIdState + r, kIdBar + r})
                        if (HWND item = GetDlgItem(hwnd, id))
                            ShowWindow(item, SW_HIDE);
        }
        break;
    case WM_DESTROY:
        if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, kWordSample))) {
            // Cleared before the free, so that the window never holds a handle to a freed block.
            SetWindowWord(hwnd, kWordSample, 0);
            GlobalFree(block);
        }
        HANDYSTOPTIMER(hwnd);
        HANDYCLOSEHELP(hwnd, kHelpFile);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
