// The message queue and the loop: sent and posted messages, GetMessage and
// PeekMessage over posted messages, the quit message, paint and timers, and
// the wait on timers and watched descriptors with poll().
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "clock.h"
#include "hubwin.h"
#include "internal/hooks.h"
#include "internal/loop.h"
#include "internal/window.h"
#include "windows.h"

namespace hubwin::internal {

namespace {

// A runaway poster gets FALSE rather than taking all memory.
constexpr size_t kMaxQueued = 100000;
// How long a wait on descriptors may last under a manual clock, where no
// timer can come due by waiting.
constexpr int kManualClockFdWaitMs = 5000;
int g_awaitPatienceMs = kManualClockFdWaitMs;
std::function<void()> g_peerBarrier;
// Empty PeekMessage calls closer together than this count as spinning.
constexpr int64_t kSpinGapUs = 50;
constexpr int kSpinsBeforeSleep = 100;
constexpr int kMaxIdleSleepMs = 20;

struct Frame {
    bool sent = false;
    bool replied = false;
    LRESULT reply = 0;
};

struct Watch {
    int id = 0;
    int fd = -1;
    short events = 0;
    FdCallback callback;
    int awaiting = 0;
    // Input its owner already read from the descriptor and holds (a
    // display connection's event queue), which poll() cannot see.
    std::function<bool()> pending;
};

struct LoopState {
    std::deque<MSG> queue;
    std::vector<Frame> frames;
    bool quitPosted = false;
    int quitCode = 0;
    // A quit taken by a nested loop is given again to the loops below it.
    int quitBelowDepth = INT_MAX;
    DWORD lastTime = 0;
    DWORD lastPos = 0;
    std::vector<Watch> watches;
    int nextWatchId = 1;
    std::function<bool()> starved;
    int64_t lastEmptyPeekUs = 0;
    int spins = 0;
};

LoopState& loop() {
    static LoopState* s = new LoopState;
    return *s;
}

int64_t realMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

bool inRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

// Polls the watched descriptors for up to timeoutMs (-1 = no bound) and
// runs the callbacks of those that are ready. Answers whether any was.
bool pollWatches(int timeoutMs) {
    LoopState& s = loop();
    std::vector<pollfd> fds;
    std::vector<int> ids;
    std::vector<bool> held;
    bool anyHeld = false;
    for (const Watch& w : s.watches) {
        fds.push_back(pollfd{w.fd, w.events, 0});
        ids.push_back(w.id);
        held.push_back(w.pending && w.pending());
        anyHeld = anyHeld || held.back();
    }
    if (fds.empty()) {
        if (timeoutMs != 0) poll(nullptr, 0, timeoutMs);
        return false;
    }
    // Input already held is handled now, not at the descriptor's next event.
    int n = poll(fds.data(), fds.size(), anyHeld ? 0 : timeoutMs);
    if (n <= 0 && !anyHeld) return false;
    bool any = false;
    for (size_t i = 0; i < fds.size(); ++i) {
        if (held[i] && !fds[i].revents) fds[i].revents = POLLIN;
        if (!fds[i].revents) continue;
        // The callback may have removed this or other watches meanwhile.
        auto it = std::find_if(s.watches.begin(), s.watches.end(),
                               [&](const Watch& w) { return w.id == ids[i]; });
        if (it == s.watches.end()) continue;
        FdCallback cb = it->callback;
        any = true;
        // A descriptor closed under its watch would be reported on every
        // poll: the owner hears of it once and the watch goes.
        if (fds[i].revents & POLLNVAL) s.watches.erase(it);
        cb(fds[i].fd, fds[i].revents);
    }
    return any;
}

bool findPaint(HWND filter, MSG* out) {
    HWND target = 0;
    if (hooks().nextWindowToPaint) {
        target = hooks().nextWindowToPaint(filter);
    } else {
        for (HWND h : allWindows()) {
            Window* w = findWindow(h);
            if (w && w->updatePending && IsWindowVisible(h) && matchesFilter(filter, h)) {
                target = h;
                break;
            }
        }
    }
    if (!target) return false;
    *out = MSG{target, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
    return true;
}

bool quitDeliverable() { return loop().quitPosted && callDepth() < loop().quitBelowDepth; }

// The next message for the filter, in the order the window system gives
// them: posted messages, the quit message, WM_PAINT, WM_TIMER.
bool findMessage(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    LoopState& s = loop();
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!inRange(it->message, lo, hi)) continue;
        if (filter && !matchesFilter(filter, it->hwnd)) continue;
        *out = *it;
        if (remove) s.queue.erase(it);
        return true;
    }
    if (quitDeliverable()) {
        *out = MSG{0, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, GetTickCount(), {0, 0}};
        if (remove) {
            int depth = callDepth();
            if (depth == 0) {
                s.quitPosted = false;
                s.quitBelowDepth = INT_MAX;
            } else {
                s.quitBelowDepth = depth;
            }
        }
        return true;
    }
    if (inRange(WM_PAINT, lo, hi) && findPaint(filter, out)) return true;
    if (inRange(WM_TIMER, lo, hi) && nextTimerMessage(filter, remove, out)) return true;
    return false;
}

// Waits until something may have produced a message: a timer came due, a
// descriptor became ready, or (under a manual clock) the starved handler
// did something.
void waitForWork() {
    LoopState& s = loop();
    int64_t due = msUntilNextTimer();
    if (due == 0) return;
    bool manual = hubclock::current().isManual();
    if (!manual) {
        int timeout = due < 0 ? -1 : static_cast<int>(std::min<int64_t>(due, INT_MAX));
        pollWatches(timeout);
        return;
    }
    // Only an awaited answer is worth real time; otherwise look once and
    // go on to the starved handler.
    if (!s.watches.empty() && pollWatches(fdsAwaiting() ? g_awaitPatienceMs : 0)) return;
    if (hubwin::settlePeers()) return;
    if (s.starved && s.starved()) return;
    fprintf(stderr,
            "hubwin: the message loop would wait forever (manual clock, no timer due, "
            "nothing to read); advance the clock or answer from a starved handler\n");
    abort();
}

void noteRetrieved(const MSG& msg) {
    loop().lastTime = msg.time;
    loop().lastPos = static_cast<DWORD>(MAKELONG(msg.pt.x, msg.pt.y));
}

}  // namespace

int callDepth() { return static_cast<int>(loop().frames.size()); }

bool matchesFilter(HWND filter, HWND hwnd) {
    if (!filter) return true;
    return hwnd == filter || IsChild(filter, hwnd);
}

void purgeMessages(HWND hwnd) {
    auto& q = loop().queue;
    q.erase(std::remove_if(q.begin(), q.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
            q.end());
}

void clearQueue() {
    LoopState& s = loop();
    s.queue.clear();
    s.quitPosted = false;
    s.quitBelowDepth = INT_MAX;
}

LRESULT callProcedure(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                      bool sent) {
    if (!proc) return 0;
    LoopState& s = loop();
    s.frames.push_back(Frame{sent, false, 0});
    LRESULT r = proc(hwnd, msg, wParam, lParam);
    Frame f = s.frames.back();
    s.frames.pop_back();
    return f.replied ? f.reply : r;
}

LRESULT defWindowProcCore(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return TRUE;
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        size_t n = std::min<size_t>(w->text.size(), wParam - 1u);
        memcpy(buffer, w->text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_PAINT:
        if (hooks().defPaint) return hooks().defPaint(hwnd);
        w->updatePending = false;
        w->eraseNeeded = false;
        return 0;
    case WM_ERASEBKGND:
        if (hooks().defEraseBackground) return hooks().defEraseBackground(hwnd, wParam);
        return 1;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd) && !IsChild(hwnd, GetFocus()) &&
            GetFocus() != hwnd)
            SetFocus(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        return 1;  // MA_ACTIVATE
    case WM_NCHITTEST:
        return 1;  // HTCLIENT
    case WM_GETFONT:
        return w->font;
    default:
        return 0;
    }
}

}  // namespace hubwin::internal

using namespace hubwin::internal;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : topLevelWindows())
            if (Window* w = findWindow(h)) callProcedure(w->proc, h, msg, wParam, lParam, true);
        return 0;
    }
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    return callProcedure(w->proc, hwnd, msg, wParam, lParam, true);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LoopState& s = loop();
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : topLevelWindows()) PostMessage(h, msg, wParam, lParam);
        return TRUE;
    }
    if (hwnd && !findWindow(hwnd)) return FALSE;
    if (s.queue.size() >= kMaxQueued) return FALSE;
    s.queue.push_back(MSG{hwnd, msg, wParam, lParam, GetTickCount(), {0, 0}});
    return TRUE;
}

BOOL PostAppMessage(HTASK, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessage(0, msg, wParam, lParam);
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) return FALSE;
    // Waiting for a window that does not exist would never end.
    if (hwnd && !IsWindow(hwnd)) return -1;
    for (;;) {
        if (!loop().watches.empty()) pollWatches(0);
        if (findMessage(msg, hwnd, filterMin, filterMax, true)) {
            noteRetrieved(*msg);
            return msg->message != WM_QUIT;
        }
        waitForWork();
    }
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    if (!msg || (hwnd && !IsWindow(hwnd))) return FALSE;
    LoopState& s = loop();
    if (!s.watches.empty()) pollWatches(0);
    bool take = (remove & PM_REMOVE) != 0;
    if (findMessage(msg, hwnd, filterMin, filterMax, take)) {
        s.spins = 0;
        if (take) noteRetrieved(*msg);
        return TRUE;
    }
    // A loop that does nothing but peek would take a whole core: once empty
    // peeks come back to back, each one waits a little for a timer or a
    // descriptor (nothing else can post, there being one thread).
    int64_t now = realMicros();
    s.spins = (now - s.lastEmptyPeekUs < kSpinGapUs) ? s.spins + 1 : 0;
    if (s.spins >= kSpinsBeforeSleep && !hubclock::current().isManual()) {
        int level = std::min(4, (s.spins - kSpinsBeforeSleep) / 50);
        int64_t wait = std::min(kMaxIdleSleepMs, 1 << level);
        int64_t due = msUntilNextTimer();
        if (due >= 0) wait = std::min(wait, due);
        if (wait > 0) pollWatches(static_cast<int>(wait));
        s.lastEmptyPeekUs = realMicros();
        if (findMessage(msg, hwnd, filterMin, filterMax, take)) {
            s.spins = 0;
            if (take) noteRetrieved(*msg);
            return TRUE;
        }
        return FALSE;
    }
    s.lastEmptyPeekUs = realMicros();
    return FALSE;
}

BOOL WaitMessage() {
    MSG m;
    if (!loop().watches.empty()) pollWatches(0);
    if (findMessage(&m, 0, 0, 0, false)) return TRUE;
    waitForWork();
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || !hooks().translateMessage) return FALSE;
    return hooks().translateMessage(msg);
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        UINT id = msg->wParam;
        // Only a procedure that a live timer holds is called: a stray
        // WM_TIMER with a made-up lParam must not jump anywhere.
        if (!timerHasProc(msg->hwnd, id, proc)) return 0;
        timerHandlerRunning(msg->hwnd, id, true);
        loop().frames.push_back(Frame{});
        proc(msg->hwnd, WM_TIMER, id, GetTickCount());
        loop().frames.pop_back();
        timerHandlerRunning(msg->hwnd, id, false);
        return 0;
    }
    Window* w = findWindow(msg->hwnd);
    if (!w) return 0;
    if (msg->message == WM_TIMER) {
        timerHandlerRunning(msg->hwnd, msg->wParam, true);
        LRESULT r = callProcedure(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam, false);
        timerHandlerRunning(msg->hwnd, msg->wParam, false);
        return r;
    }
    return callProcedure(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam, false);
}

void PostQuitMessage(int exitCode) {
    LoopState& s = loop();
    s.quitPosted = true;
    s.quitCode = exitCode;
    s.quitBelowDepth = INT_MAX;
}

BOOL InSendMessage() {
    const auto& f = loop().frames;
    return !f.empty() && f.back().sent ? TRUE : FALSE;
}

void ReplyMessage(LRESULT result) {
    auto& f = loop().frames;
    if (f.empty() || !f.back().sent || f.back().replied) return;
    f.back().replied = true;
    f.back().reply = result;
}

DWORD GetMessageTime() { return loop().lastTime; }
DWORD GetMessagePos() { return loop().lastPos; }
LONG GetMessageExtraInfo() { return 0; }

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    if (hooks().defWindowProc && hooks().defWindowProc(hwnd, msg, wParam, lParam, &r)) return r;
    return defWindowProcCore(hwnd, msg, wParam, lParam);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    const auto& f = loop().frames;
    bool sent = !f.empty() && f.back().sent;
    return callProcedure(proc, hwnd, msg, wParam, lParam, sent);
}

BOOL GetInputState() { return FALSE; }

BOOL ExitWindows(DWORD, UINT) {
    std::vector<HWND> asked;
    bool agreed = true;
    for (HWND h : topLevelWindows()) {
        if (!IsWindow(h)) continue;
        asked.push_back(h);
        if (!SendMessage(h, WM_QUERYENDSESSION, 0, 0)) {
            agreed = false;
            break;
        }
    }
    for (HWND h : asked)
        if (IsWindow(h)) SendMessage(h, WM_ENDSESSION, agreed ? TRUE : FALSE, 0);
    return agreed ? TRUE : FALSE;
}

// ---- Watched descriptors and loop state -----------------------------------

namespace hubwin {

int watchFd(int fd, short events, FdCallback callback) {
    if (fd < 0 || !callback) return 0;
    LoopState& s = loop();
    Watch w;
    w.id = s.nextWatchId++;
    w.fd = fd;
    w.events = events;
    w.callback = std::move(callback);
    s.watches.push_back(std::move(w));
    return s.watches.back().id;
}

}  // namespace hubwin

namespace hubwin::internal {
void setFdPending(int id, std::function<bool()> pending) {
    for (Watch& w : loop().watches)
        if (w.id == id) w.pending = std::move(pending);
}
}  // namespace hubwin::internal

namespace hubwin {

bool unwatchFd(int id) {
    auto& ws = loop().watches;
    auto it = std::find_if(ws.begin(), ws.end(), [&](const Watch& w) { return w.id == id; });
    if (it == ws.end()) return false;
    ws.erase(it);
    return true;
}

void setFdAwaiting(int id, int outstanding) {
    for (Watch& w : loop().watches)
        if (w.id == id) w.awaiting = std::max(0, outstanding);
}

int fdsAwaiting() {
    int n = 0;
    for (const Watch& w : loop().watches) n += w.awaiting;
    return n;
}

bool quitPending() { return loop().quitPosted; }

void clearQuit() {
    loop().quitPosted = false;
    loop().quitBelowDepth = INT_MAX;
}

void setStarvedHandler(std::function<bool()> handler) { loop().starved = std::move(handler); }

void setAwaitPatience(int ms) { g_awaitPatienceMs = ms < 0 ? 0 : ms; }

void setPeerBarrier(std::function<void()> barrier) { g_peerBarrier = std::move(barrier); }

bool settlePeers() {
    LoopState& s = loop();
    if (!g_peerBarrier || s.watches.empty() || !fdsAwaiting()) return false;
    g_peerBarrier();
    return pollWatches(0);
}

}  // namespace hubwin

namespace hubwin {
bool pumpDescriptors(int timeoutMs) {
    if (loop().watches.empty()) return false;
    return pollWatches(timeoutMs);
}
}  // namespace hubwin
