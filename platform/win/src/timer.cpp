// Window timers on the process clock. A timer is due when its interval has
// passed; the loop makes one WM_TIMER for it when nothing posted waits, and
// the next interval starts when that message is taken, so a late timer
// fires once, not once per missed interval.
#include <algorithm>
#include <vector>

#include "clock.h"
#include "internal/loop.h"
#include "windows.h"

namespace hubwin::internal {

namespace {

// Far more than the window system had; a runaway caller gets 0.
constexpr size_t kMaxTimers = 4096;

struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    UINT elapse = 0;
    uint64_t due = 0;
    TIMERPROC proc = nullptr;
    bool running = false;  // its WM_TIMER is being handled
};

struct TimerState {
    std::vector<Timer> timers;
    UINT nextFreeId = 1;
};

TimerState& timers() {
    static TimerState* s = new TimerState;
    return *s;
}

uint64_t now() { return hubclock::current().monotonicMs(); }

Timer* find(HWND hwnd, UINT id) {
    for (Timer& t : timers().timers)
        if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
}

}  // namespace

bool nextTimerMessage(HWND filter, bool remove, MSG* out) {
    uint64_t t = now();
    Timer* best = nullptr;
    for (Timer& timer : timers().timers) {
        if (timer.running || timer.due > t) continue;
        if (filter && !matchesFilter(filter, timer.hwnd)) continue;
        if (!best || timer.due < best->due) best = &timer;
    }
    if (!best) return false;
    *out = MSG{best->hwnd, WM_TIMER, static_cast<WPARAM>(best->id),
               reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(t), {0, 0}};
    if (remove) best->due = t + best->elapse;
    return true;
}

int64_t msUntilNextTimer() {
    uint64_t t = now();
    int64_t best = -1;
    for (const Timer& timer : timers().timers) {
        if (timer.running) continue;
        int64_t wait = timer.due > t ? static_cast<int64_t>(timer.due - t) : 0;
        if (best < 0 || wait < best) best = wait;
    }
    return best;
}

void timerHandlerRunning(HWND hwnd, UINT id, bool running) {
    if (Timer* t = find(hwnd, static_cast<UINT>(id))) t->running = running;
}

bool timerHasProc(HWND hwnd, UINT id, TIMERPROC proc) {
    Timer* t = find(hwnd, id);
    return t && t->proc == proc;
}

void killWindowTimers(HWND hwnd) {
    auto& v = timers().timers;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
            v.end());
}

void killAllTimers() { timers().timers.clear(); }

}  // namespace hubwin::internal

using namespace hubwin::internal;

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc) {
    if (hwnd && !IsWindow(hwnd)) return 0;
    TimerState& s = timers();
    UINT elapse = std::max<UINT>(elapseMs, USER_TIMER_MINIMUM);
    if (!hwnd) {
        // A timer without a window gets an id of its own; wParam carries it.
        if (!proc) return 0;
        do {
            id = s.nextFreeId++;
            if (s.nextFreeId == 0) s.nextFreeId = 1;
        } while (id == 0 || find(0, id));
    }
    if (Timer* t = find(hwnd, id)) {
        t->elapse = elapse;
        t->due = now() + elapse;
        t->proc = proc;
        return hwnd ? (id ? id : 1) : id;
    }
    if (s.timers.size() >= kMaxTimers) return 0;
    s.timers.push_back(Timer{hwnd, id, elapse, now() + elapse, proc, false});
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto& v = timers().timers;
    auto it = std::find_if(v.begin(), v.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == v.end()) return FALSE;
    v.erase(it);
    return TRUE;
}

DWORD GetTickCount() { return hubclock::GetTickCount(); }
DWORD GetCurrentTime() { return hubclock::GetTickCount(); }
