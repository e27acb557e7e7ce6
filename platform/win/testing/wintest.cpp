/*
 * Drives the window layer by hand for tests. A Session puts the layer into a known state at both
 * ends; in between, helpers send or post messages and read windows back. Sent messages have done
 * their work on return, while posted ones wait for pumpUntilIdle, which click and advance run
 * themselves. The quit flag, the quit code and the socket patience live in one state shared by the
 * whole process, so they outlast a single pump and go back to their defaults with the layer.
 */
#include "wintest.h"

#include <algorithm>
#include <climits>

#include "hubmodule.h"
#include "internal/window.h"

namespace wintest {

namespace {

constexpr uint32_t kDefaultSocketPatienceMs = 5000;

struct HarnessState {
    bool quitSeen = false;
    int quitCode = 0;
    uint32_t socketPatienceMs = kDefaultSocketPatienceMs;
};

// Built on first use and shared by every pump; resetLayer assigns a fresh value to it.
HarnessState& harness() {
    static HarnessState s;
    return s;
}

// Windows go first: their destroy handlers may still open boxes or post a quit, and the clears
// that follow wipe those too. The patience is held twice, in the harness and in the layer, so both
// are put back together.
void resetLayer() {
    hubwin::internal::destroyAllWindows();
    hubwin::clearRecordedBoxes();
    hubwin::setMessageBoxAnswerer(nullptr);
    hubwin::setStarvedHandler(nullptr);
    hubwin::failNthAllocation(0);
    hubwin::clearQuit();
    hubwin::setLibMainHeapSize(0x2000);
    harness() = HarnessState{};
    hubwin::setAwaitPatience(static_cast<int>(kDefaultSocketPatienceMs));
}

}  // namespace

Session::Session() {
    resetLayer();
    // resetLayer does not touch the recording switch, so a test that turned it off is undone here,
    // at the next Session.
    hubwin::recordMessageBoxes(true);
}

Session::~Session() { resetLayer(); }

// Alternates between draining the queue and waiting for watched descriptors. It ends on WM_QUIT,
// on maxMessages, when nothing is awaited, or when the patience runs out; WM_QUIT itself is not
// counted.
int pumpUntilIdle(int maxMessages) {
    int dispatched = 0;
    // Real time, because the manual clock stands still while the pump waits and would never use up
    // the patience.
    uint64_t started = hubclock::realMonotonicMs();
    MSG msg;
    while (dispatched < maxMessages) {
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                harness().quitSeen = true;
                harness().quitCode = static_cast<int>(msg.wParam);
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            ++dispatched;
            // The patience counts from the last thing that happened: a
            // long exchange that keeps answering is never cut short.
            started = hubclock::realMonotonicMs();
            continue;
        }
        // With the queue empty and no descriptor awaited there is nothing to wait for, so most
        // pumps of plain windows cost no real time.
        if (hubwin::fdsAwaiting() == 0) break;
        uint64_t waited = hubclock::realMonotonicMs() - started;
        uint64_t patience = harness().socketPatienceMs;
        // A true settlePeers does not restart the wait: the loop looks at the queue once more, and
        // a dispatched message is what resets started.
        if (waited >= patience) {
            // Before giving up, the simulated peers answer what they were
            // sent: an answer that is merely slow is taken, not missed.
            if (hubwin::settlePeers()) continue;
            break;
        }
        // Here waited is below patience, so the difference is at least 1: after 1200 of 5000 ms
        // the call may wait 3800 more.
        hubwin::pumpDescriptors(static_cast<int>(patience - waited));
    }
    return dispatched;
}

void setSocketPatience(uint32_t ms) {
    harness().socketPatienceMs = ms;
    // The layer takes an int, so a larger value is capped at INT32_MAX instead of turning
    // negative.
    hubwin::setAwaitPatience(static_cast<int>(std::min<uint32_t>(ms, INT32_MAX)));
}
uint32_t socketPatience() { return harness().socketPatienceMs; }
void restoreSocketPatience() { setSocketPatience(kDefaultSocketPatienceMs); }

int advance(uint32_t ms) {
    hubclock::current();
    // Under a clock that is not manual the time is left alone and this is a plain pump.
    if (auto* manual = dynamic_cast<hubclock::ManualClock*>(&hubclock::current()))
        manual->advance(ms);
    return pumpUntilIdle();
}

// Pumps once before moving the clock, so that work already pending runs at the old time. The last
// step is cut to fit: 250 ms in steps of 100 goes 100, 100, 50. A stepMs of 0 means one step of
// the whole time.
int advanceInSteps(uint32_t totalMs, uint32_t stepMs) {
    if (stepMs == 0) stepMs = totalMs ? totalMs : 1;
    int n = pumpUntilIdle();
    for (uint32_t done = 0; done < totalMs;) {
        uint32_t step = std::min(stepMs, totalMs - done);
        n += advance(step);
        done += step;
    }
    return n;
}

bool quitSeen() { return harness().quitSeen; }
int quitCode() { return harness().quitCode; }

LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessage(hwnd, msg, wParam, lParam);
}

bool post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessage(hwnd, msg, wParam, lParam) != FALSE;
}

LRESULT command(HWND hwnd, int id, int notification) {
    HWND from = GetDlgItem(hwnd, id);
    // Without such a child the notification is dropped, since a menu command has no place for it.
    if (!from) return menuCommand(hwnd, id);
    return SendMessage(hwnd, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(from, notification));
}

LRESULT menuCommand(HWND hwnd, int id) {
    return SendMessage(hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

HWND click(HWND hwnd, int x, int y) {
    if (!IsWindow(hwnd)) return 0;
    POINT screen{x, y};
    ClientToScreen(hwnd, &screen);
    POINT at{};
    // The target may be another window than hwnd, so the messages carry at, the point mouseTarget
    // fills in, and not x and y.
    HWND target = hubwin::internal::mouseTarget(screen, &at);
    if (!target) return 0;
    PostMessage(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessage(target, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    pumpUntilIdle();
    // The handlers have run by now, so the handle may name a window that the click itself closed.
    return target;
}

HWND child(HWND parent, int id) { return GetDlgItem(parent, id); }

std::string text(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    // One byte more than the length for the terminator; the resize below then cuts the string to
    // what was really copied.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    int got = GetWindowText(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(got));
    return s;
}

std::string childText(HWND parent, int id) { return text(GetDlgItem(parent, id)); }

std::vector<std::string> listLines(HWND list) {
    std::vector<std::string> lines;
    // A failed count is negative, so the loop does not run and the result is empty. A failed line
    // becomes an empty string, which keeps the indexes in step with the list.
    LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        LRESULT length = SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0);
        std::string line(size_t(length < 0 ? 0 : length) + 1, '\0');
        LRESULT got = SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line.data()));
        line.resize(size_t(got < 0 ? 0 : got));
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> listLines(HWND parent, int id) { return listLines(GetDlgItem(parent, id)); }
bool exists(HWND hwnd) { return IsWindow(hwnd) != FALSE; }
bool visible(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }
bool enabled(HWND hwnd) { return IsWindowEnabled(hwnd) != FALSE; }
DWORD style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

std::string className(HWND hwnd) {
    char buf[256];
    int n = GetClassName(hwnd, buf, sizeof buf);
    return std::string(buf, static_cast<size_t>(n));
}

std::vector<HWND> topLevelWindows() { return hubwin::internal::topLevelWindows(); }

std::vector<HWND> children(HWND parent) {
    std::vector<HWND> out;
    // Direct children only; grandchildren need a call of their own.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

HWND findTopLevel(const char* cls, const char* caption) { return FindWindow(cls, caption); }

HWND findVisibleCaption(const std::string& caption) {
    for (HWND w : topLevelWindows())
        if (text(w) == caption && visible(w))
            return w;
    return 0;
}

const std::vector<hubwin::RecordedBox>& boxes() { return hubwin::recordedBoxes(); }

std::vector<std::string> boxTexts() {
    std::vector<std::string> texts;
    for (const auto& b : hubwin::recordedBoxes())
        texts.push_back(b.text);
    return texts;
}

const hubwin::RecordedBox* lastBox() {
    const auto& b = hubwin::recordedBoxes();
    // Points into the recorded list, so it must not be kept past the next box or clearBoxes.
    return b.empty() ? nullptr : &b.back();
}

void clearBoxes() { hubwin::clearRecordedBoxes(); }
void answerNextBox(int answer) { hubwin::scriptMessageBoxAnswer(answer); }
void onBox(std::function<int(const hubwin::RecordedBox&)> answerer) {
    hubwin::setMessageBoxAnswerer(std::move(answerer));
}
void onStarved(std::function<bool()> handler) { hubwin::setStarvedHandler(std::move(handler)); }
void failNthAllocation(int nth, bool every) { hubwin::failNthAllocation(nth, every); }

}  // namespace wintest
