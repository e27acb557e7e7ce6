// What the windows and the message loop tell each other.
#pragma once

#include <functional>

#include "wintypes.h"
#include "winmsg.h"

namespace hubwin::internal {

// Removes the window's posted messages and timers (it is being destroyed).
void purgeMessages(HWND hwnd);
void killWindowTimers(HWND hwnd);

// Timers: the due WM_TIMER matching the filter (0 = any window), if any;
// with remove, the timer's next interval starts now.
bool nextTimerMessage(HWND filter, bool remove, MSG* out);
// Milliseconds until the next timer is due: 0 when one is, -1 when none.
int64_t msUntilNextTimer();
// Brackets the dispatch of a timer's WM_TIMER, so the same timer does not
// fire again while its handler runs (inside a nested loop, say).
void timerHandlerRunning(HWND hwnd, UINT id, bool running);
// The procedure of a live timer, checked before DispatchMessage calls it.
bool timerHasProc(HWND hwnd, UINT id, TIMERPROC proc);
void killAllTimers();

// The window's procedure called as a sent message (SendMessage) or as a
// dispatched one; keeps the call depth and the InSendMessage state.
LRESULT callProcedure(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                      bool sent);

// DefWindowProc without the painting piece's hook.
LRESULT defWindowProcCore(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

void clearQueue();

// Tells the loop that a watch's owner may hold input it already read from
// the descriptor (Xlib's event queue): while `pending` answers true the
// watch's callback runs without waiting for the descriptor.
void setFdPending(int id, std::function<bool()> pending);

// True when the filter window is the message's window or one of its ancestors.
bool matchesFilter(HWND filter, HWND hwnd);

}  // namespace hubwin::internal

namespace hubwin::internal {
// Counts an allocation and answers whether the test switch makes it fail.
bool shouldFailAllocation();
}  // namespace hubwin::internal
