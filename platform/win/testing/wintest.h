// The test harness of the window layer: a manual clock, message boxes
// recorded instead of shown, a pump that runs the loop until nothing is
// left to do, and short ways to poke windows and read them back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "clock.h"
#include "hubwin.h"
#include "windows.h"

namespace wintest {

// One per test: installs a manual clock, records message boxes (answering
// each with its default button, IDOK for OK boxes, unless scripted), and
// leaves the layer clean at both ends (windows, timers, queue, quit,
// boxes, the allocation switch).
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    hubclock::ManualClock& clock() { return *clock_; }

private:
    hubclock::ScopedManualClock clock_;
};

// Dispatches until no posted message, paint or due timer is left, and no
// watched descriptor awaits an answer (those get at most the socket
// patience in real time, below). Stops at WM_QUIT (see quitCode). Answers the messages dispatched.
int pumpUntilIdle(int maxMessages = 1000000);
// The real time a pump waits for an awaited descriptor after the last
// message it dispatched (5000 ms unless set: a loaded machine can take
// seconds over an answer).
// A test whose agent is meant to stay silent lowers it so that each of its
// polls does not cost the full wait; the session puts it back.
void setSocketPatience(uint32_t ms);
uint32_t socketPatience();
void restoreSocketPatience();
// Moves the manual clock on, then pumps.
int advance(uint32_t ms);
// Moves the clock on in steps of stepMs, pumping after each (for timers
// that must fire once per interval).
int advanceInSteps(uint32_t totalMs, uint32_t stepMs);

// True once a pump met WM_QUIT; its wParam.
bool quitSeen();
int quitCode();

LRESULT send(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
bool post(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// WM_COMMAND to the window as its child `id` would send it (lParam the
// child and the notification), or as a menu command (lParam 0) when no
// such child exists.
LRESULT command(HWND hwnd, int id, int notification = 0);
LRESULT menuCommand(HWND hwnd, int id);

// A left click at (x, y) of the window's client area, routed as the mouse
// would be: to the capture window while one captures, else to the window
// under the point. Posts the button down and up, pumps, and answers the
// window that got them (0 when none did: a disabled window).
HWND click(HWND hwnd, int x, int y);

HWND child(HWND parent, int id);
std::string text(HWND hwnd);
std::string childText(HWND parent, int id);
// The lines of a list box, or of the list box child `id`, in order.
std::vector<std::string> listLines(HWND list);
std::vector<std::string> listLines(HWND parent, int id);
bool exists(HWND hwnd);
bool visible(HWND hwnd);
bool enabled(HWND hwnd);
DWORD style(HWND hwnd);
std::string className(HWND hwnd);
std::vector<HWND> topLevelWindows();
std::vector<HWND> children(HWND parent);
HWND findTopLevel(const char* className, const char* caption = nullptr);
// The visible top-level window with this caption (dialogs and boxes
// included), or 0.
HWND findVisibleCaption(const std::string& caption);

// Message boxes shown so far (in the order they opened).
const std::vector<hubwin::RecordedBox>& boxes();
// The texts of the recorded boxes, in order.
std::vector<std::string> boxTexts();
const hubwin::RecordedBox* lastBox();
void clearBoxes();
// The answer of the next box (queued: one per box).
void answerNextBox(int answer);
// Called for boxes without a queued answer; may pump (the box is modal).
void onBox(std::function<int(const hubwin::RecordedBox&)> answerer);

// Called when a loop (a modal one, say) would otherwise wait forever.
void onStarved(std::function<bool()> handler);

// The nth allocation from now fails (1 = the next); 0 turns it off.
void failNthAllocation(int nth, bool every = false);

}  // namespace wintest
