// The timer statistics windows ("BRK3TimerStats": "BRK3 Timer Statistics",
// "Board Timer Statistics", "Port Timer Statistics"): for the device, a
// board or a port, the packets, errors and bytes per interval since the
// last sample, the average of the run and the peak, three bars a row. One
// template request a timer tick; the interval comes from the platform
// ini's "BackgroundInterval" and can be changed in the window.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <templatechain.h>
#include <timerwin.h>
#include <title.h>
#include <widglib.h>

#include <cstring>

#include "brk3.h"
#include "statservices.h"

namespace brk3 {

using templatechain::ReplyValue;

namespace {

using devwin::ChildControl;

// Window words (20 extra bytes) beyond those of statservices.h.
constexpr int kWordSlot = 10, kWordPort = 12, kWordClassState = 14, kLongClass = 16;
// The bars have the ids 1 to 9 and the other children go on from 10. WM_SHOWWINDOW shows the ids 1
// to 27, so a child given a higher id would stay hidden.
constexpr int kIdClear = 16, kIdPopTime = 20, kIdBanner = 22, kIdHelp = 23, kIdCancel = 24, kIdPortNote = 27;

#pragma pack(push, 1)
// One run of samples: the counters at its start and at the last sample, both in the order packets,
// errors, bytes. A startTick of 0 means that no run has begun, which is how the zero-filled block
// starts out.
struct TimerStatsSample {
    uint32_t startTick, start[3], lastTick, last[3];
};
#pragma pack(pop)
static_assert(sizeof(TimerStatsSample) == 32);

struct Level {
    const char* title;
    int height;
    WORD first;
    LONG helpTopic;
};
// Indexed by level: 0 device, 1 board, 2 port, in step with kChains. The heights grow by 18 a
// level, as much as shiftOf moves the children down.
constexpr Level kLevels[3] = {{"BRK3 Timer Statistics", 258, 427, 4313},
                              {"Board Timer Statistics", 276, 428, 4315},
                              {"Port Timer Statistics", 294, 429, 4317}};

// The level travels in the low word of the window style, so it is known already in WM_CREATE,
// before the window words are set. A value above 2 counts as a port, which keeps the table indexes
// in range.
WORD levelOf(HWND hwnd) {
    const WORD level = LOWORD(GetWindowLong(hwnd, GWL_STYLE));
    return level < 3 ? level : 2;
}

bool sendLevel(HWND hwnd, WORD templ) {
    // The port is kept counted from 0 and asked for counted from 1: a port word of 2 goes out as
    // 3. Template 428 takes the slot byte alone and 429 takes both; the device's 427 has no
    // placeholder and gets no instance.
    const uint8_t instance[2] = {BYTE(GetWindowWord(hwnd, kWordSlot)), BYTE(GetWindowWord(hwnd, kWordPort) + 1)};
    const bool sent = templatechain::SendTemplateGet(hwnd, GetDlgItem(hwnd, kIdBanner), g_instance,
                                                     HANDYMAPCODE(kMapCodeSet), templ,
                                                     levelOf(hwnd) == 0 ? nullptr : instance);
    if (!sent)
        FAULTSHOWID(g_instance, kStrNotResponding, hwnd);
    return sent;
}

constexpr templatechain::TemplateChain kChains[3] = {
    {kTimerIdle[0], 427, sendLevel, kTimerWordChain, kTimerWordOutstanding},
    {kTimerIdle[1], 428, sendLevel, kTimerWordChain, kTimerWordOutstanding},
    {kTimerIdle[2], 429, sendLevel, kTimerWordChain, kTimerWordOutstanding}};
const templatechain::TemplateChain& chainOf(HWND hwnd) { return kChains[levelOf(hwnd)]; }

// The children at the device's places; the board's stand 18 lower and the
// port's 36 (the banner excepted).
const ChildControl kChildren[] = {
    {10, "helvtext", "Packets", 2, 71, 70, 13, SS_CENTER},
    {11, "helvtext", "Errors", 2, 113, 70, 13, SS_CENTER},
    {12, "helvtext", "Bytes", 2, 155, 70, 13, SS_CENTER},
    {13, "helvtext", "Elapsed", 16, 185, 42, 16, 0},
    {14, "helvtext", "Average", 16, 201, 42, 16, 0},
    {15, "helvtext", "Peak", 16, 215, 42, 16, 0},
    {kIdClear, "button", "Clear", 62, 186, 55, 20, BS_PUSHBUTTON},
    {kTimerIdStartDate, "helvtext", "", 61, 207, 55, 13, SS_CENTER},
    {kTimerIdStartTime, "helvtext", "", 61, 220, 55, 13, SS_CENTER},
    {19, "helvtext", "Interval:", 120, 191, 54, 13, 0},
    {kTimerIdInterval, "helvtext", "", 120, 205, 54, 16, WS_BORDER | SS_CENTER},
    {kIdHelp, "button", "Help", 194, 194, 55, 20, BS_PUSHBUTTON},
    {kIdCancel, "button", "Cancel", 194, 218, 55, 20, BS_PUSHBUTTON},
};

// Gives 0, 18 and 36. WM_PAINT places the frames by it too, so frames and children move together.
int shiftOf(WORD level) { return 18 * level; }

bool createChildren(HWND hwnd) {
    const WORD level = levelOf(hwnd);
    const int dy = shiftOf(level);
    // kChildren is shared by all the windows, so the shift is applied to a copy: a board's Clear
    // button goes from 186 to 204.
    ChildControl moved[std::size(kChildren)];
    for (size_t i = 0; i < std::size(kChildren); ++i) {
        moved[i] = kChildren[i];
        moved[i].y += dy;
    }
    if (!devwin::CreateChildControls(hwnd, g_instance, moved) || !devwin::CreateTimerBars(hwnd, g_instance, 58 + dy, 3) ||
        !WIDGCREATEPOPBUTTON(g_instance, hwnd, "poptime", kIdPopTime, 174, 204 + dy, 18, 18))
        return false;
    if (level == 2 && !CreateWindow("helvtext", "", WS_CHILD | SS_CENTER, 2, 40 + dy, 248, 13, hwnd,
                                    static_cast<HMENU>(kIdPortNote), g_instance, nullptr))
        return false;
    char text[9];
    SetDlgItemText(hwnd, kTimerIdInterval,
                   HANDYSECONDSTOTEXT(DWORD(GetWindowLong(hwnd, kTimerLongInterval)), text));
    devwin::ShowTimerStart(hwnd, kTimerIdStartDate, kTimerIdStartTime);
    return true;
}

void onSample(HWND hwnd, const uint8_t* reply) {
    devwin::LockedRow<TimerStatsSample> lock(hwnd, kTimerWordSample);
    // Without a sample block, before it is made or after WM_DESTROY has let it go, a reply is
    // dropped.
    if (!lock.row || !reply)
        return;
    TimerStatsSample& s = *lock.row;
    // The reply: two numbers, then the packets, errors and bytes.
    const uint32_t c[3] = {ReplyValue(reply, 8), ReplyValue(reply, 12), ReplyValue(reply, 16)};
    const uint32_t now = GetTickCount();
    const DWORD interval = DWORD(GetWindowLong(hwnd, kTimerLongInterval)) * 1000;
    // The divisions below divide by the time since an earlier tick, so now must be past lastTick.
    // This also catches the tick count wrapping round to 0, which then starts a new run.
    bool counting = s.startTick != 0 && now > s.lastTick;
    for (int k = 0; k < 3; ++k)
        counting = counting && c[k] >= s.last[k];
    if (counting) {
        for (int k = 0; k < 3; ++k) {
            // A row's bars are elapsed, average and peak in id order: 1 to 3 for packets, 4 to 6
            // for errors, 7 to 9 for bytes.
            const WORD first = WORD(1 + 3 * k);
            // Scales the change since the last sample to a whole interval. With an interval of an
            // hour, one packet in 1000 ms gives 1 * 3600000 / 1000 = 3600.
            const DWORD current = WIDGMULDIV(c[k] - s.last[k], interval, now - s.lastTick);
            WIDGBARSETVALUE(GetDlgItem(hwnd, first), current);
            HWND peak = GetDlgItem(hwnd, first + 2);
            // The peak is raised here and not lowered. As a restarted run touches no bar, the peak
            // also outlives a counter that went back.
            if (current > WIDGBARGETVALUE(peak))
                WIDGBARSETVALUE(peak, current);
            // The average counts from the start of the run: one packet in 2000 ms, at an interval
            // of an hour, gives 1800. The divisor is the second argument here and the multiplier
            // the third, the reverse of WIDGMULDIV.
            WIDGBARSETVALUE(GetDlgItem(hwnd, first + 1), WIDGDIVMUL(c[k] - s.start[k], now - s.startTick, interval));
        }
        devwin::ScaleTimerBars(hwnd);
    } else {
        // The first sample of a run, a counter that went back (the device
        // counts again) or a clock that did not move: a new run starts.
        s.startTick = now ? now : 1;
        std::memcpy(s.start, c, sizeof s.start);
    }
    // Done in both branches and after the comparisons, so the next sample is measured against this
    // one. Tick 0 is stored as 1, in step with startTick, where 0 stands for no run.
    s.lastTick = now ? now : 1;
    std::memcpy(s.last, c, sizeof s.last);
}

// Takes down a half-made window at any step. WM_DESTROY does the freeing, and as WM_CREATE has set
// the sample word to 0, a block not yet made is passed over. A string of 0 shows no box here.
HWND fail(HWND hwnd, WORD string) {
    if (string)
        FAULTSHOWID(g_instance, string, hwnd);
    DestroyWindow(hwnd);
    return 0;
}

HWND createTimerStats(HINSTANCE instance, HWND parent, int x, int y, WORD level, WORD slot, WORD port,
                      LPCSTR community, const DWORD FAR* address) {
    const Level& l = kLevels[level];
    HWND hwnd = CreateWindow(kTimerStatsClass, l.title, WS_POPUP | WS_CAPTION | WS_SYSMENU | level, x, y, 252,
                             l.height, parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    SetWindowWord(hwnd, kWordSlot, slot);
    SetWindowWord(hwnd, kWordPort, port);
    const char* c = community ? community : "";
    HWND banner = 0;
    if (level == 0)
        banner = TITLECREATEDEVICE(g_instance, hwnd, 0, 0, 0, kIdBanner, address, 0, c, "sysName");
    else if (level == 1)
        banner = TITLECREATEBOARD(g_instance, hwnd, 0, 0, 0, kIdBanner, address, 0, c, "sysName", c, slot,
                                  "boardName");
    else
        banner = TITLECREATEPORT(g_instance, hwnd, 0, 0, 0, kIdBanner, address, 0, c, "sysName", c, slot,
                                 "boardName", c, WORD(port + 1), "commonP.portName");
    if (!banner)
        return fail(hwnd, 0);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(TimerStatsSample));
    if (!block)
        return fail(hwnd, kStrOutOfMemory);
    // From here on the window owns the block and WM_DESTROY frees it, so the later failures need
    // no GlobalFree.
    SetWindowWord(hwnd, kTimerWordSample, WORD(block));
    if (!devwin::OpenCommClass(hwnd, g_instance, banner, c, kLongClass, "Can't Create Comm Class"))
        return fail(hwnd, 0);
    SetWindowWord(hwnd, kWordClassState, level == 0 ? 1 : 5);
    if (!createChildren(hwnd))
        return fail(hwnd, kStrCantCreateChild);
    if (HANDYSTARTTIMER(hwnd, DWORD(GetWindowLong(hwnd, kTimerLongInterval))) != 0)
        return fail(hwnd, kStrCantCreateTimer);
    // Sends the first request at once and not an interval later. It comes last because the request
    // needs the banner, slot and port. Its reply just starts the run; the bars get their values
    // from the second sample.
    SendMessage(hwnd, WM_TIMER, 0, 0);
    return hwnd;
}

} // namespace

HWND B3TIMERSTATSBOARDCREATE(HINSTANCE instance, HWND parent, int x, int y, WORD slot, LPCSTR community,
                             const DWORD FAR* address) {
    return createTimerStats(instance, parent, x, y, 1, slot, 0, community, address);
}

HWND B3TIMERSTATSPORTCREATE(HINSTANCE instance, HWND parent, int x, int y, WORD slot, WORD port, LPCSTR community,
                            const DWORD FAR* address) {
    return createTimerStats(instance, parent, x, y, 2, slot, port, community, address);
}

} // namespace brk3

using namespace brk3;

HWND FAR PASCAL B3TIMERSTATSDEVICECREATE(HINSTANCE instance, HWND parent, int x, int y, LPCSTR community,
                                         const DWORD FAR* address) {
    return createTimerStats(instance, parent, x, y, 0, 0, 0, community, address);
}

LRESULT FAR PASCAL B3TIMERSTATSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        SetWindowWord(hwnd, kTimerWordSample, 0);
        chainOf(hwnd).reset(hwnd);
        // Must be set this early, since createChildren shows the interval and createTimerStats
        // starts the timer with it.
        SetWindowLong(hwnd, kTimerLongInterval, devwin::TimerIntervalFromIni(kTimerLongestFromIni));
        SetWindowLong(hwnd, kLongClass, 0);
        SetWindowWord(hwnd, kWordClassState, 0);
        return 0;
    case WM_TIMER:
        chainOf(hwnd).tick(hwnd);
        return 0;
    case DORICM_DATA: {
        const templatechain::TemplateChain& chain = chainOf(hwnd);
        if (chain.isAnswer(hwnd, wParam)) {
            onSample(hwnd, reinterpret_cast<const uint8_t*>(lParam));
            chain.advance(hwnd, wParam, chain.idle);
        }
        return 0;
    }
    case DORICM_RECVFAIL:
    case DORICM_SETFAIL:
    case DORICM_NORESPONSE:
        // The box appears when the chain takes the failure as its own. The window stays open and
        // the bars keep what they show.
        if (chainOf(hwnd).fail(hwnd, wParam))
            FAULTSHOWID(g_instance,
                        msg == DORICM_RECVFAIL  ? kStrReceptionFailure
                        : msg == DORICM_SETFAIL ? kStrSetFailed
                                                : kStrNotResponding,
                        hwnd);
        return 0;
    case WM_COMMAND:
        switch (wParam) {
        case kIdClear: ResetTimerStats(hwnd); break;
        case kIdPopTime: AskTimerInterval(hwnd); break;
        case kIdHelp: HANDYSHOWHELP(hwnd, kLevels[levelOf(hwnd)].helpTopic, kHelpFile); break;
        case kIdCancel: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        default: break;
        }
        return 0;
    case WM_PAINT:
        devwin::PaintTimerFrames(hwnd, shiftOf(levelOf(hwnd)) - 16);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 1, 27);
        break;
    case WM_DESTROY:
        HANDYSTOPTIMER(hwnd);
        if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, kTimerWordSample))) {
            // The word is cleared before the block is freed, so a reply handled after this finds
            // no block and is dropped.
            SetWindowWord(hwnd, kTimerWordSample, 0);
            GlobalFree(block);
        }
        devwin::CloseClass(hwnd, kLongClass);
        HANDYCLOSEHELP(hwnd, kHelpFile);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
