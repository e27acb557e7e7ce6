// What BRK3's POLLKIT windows (chassis, UPS, UPS setup) do alike: the
// window and its device banner, the comm class made from the banner, the
// replies' messages, a set of one number, and the failure boxes of a
// repeating request shown once an outage.
#pragma once

#include <devwin.h>
#include <pollkit.h>
#include <pollreq.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "windows.h"

namespace brk3 {

// The reply messages of these windows' requests and sets.
constexpr UINT kMsgPollComplete = 2024, kMsgPollOther = 2025, kMsgPollEnd = 2026, kMsgPollValue = 2027,
               kMsgSetDone = 2028, kMsgSetFailed = 2029, kMsgSetRefused = 0x4CA;
// The banner's id, and the window long of the comm class.
constexpr int kPolledBanner = 1, kLongPolledClass = 0;

// CreateWindow of `cls` (WS_POPUP | WS_CAPTION | WS_SYSMENU, hidden,
// owned by `parent`) and its device banner (id 1 at 0, 0, "sysName").
// `made` is false when either failed: the window is then destroyed, and
// its (dead) handle, or 0 when there was none, is what the create function
// returns, which its opener reports.
HWND OpenPolledWindow(const char* cls, const char* caption, int x, int y, int width, int height, HWND parent,
                      HINSTANCE instance, LPCSTR community, const DWORD FAR* address, bool& made);
// The comm class from the banner's address and community into long 0;
// "Can't Create Comm Class" (no caption, OK) and false when none can be made.
bool OpenPolledClass(HWND hwnd);
CommClass PolledClassOf(HWND hwnd);
// WM_DESTROY: the help closed, the comm class deleted, the window's boxes
// forgotten.
void ClosePolledWindow(HWND hwnd);

// The children of `table`; "Can't create child window." and the window
// destroyed when one cannot be made (false).
bool CreatePolledChildren(HWND hwnd, const devwin::ChildControl* table, size_t count);
template <size_t N>
bool CreatePolledChildren(HWND hwnd, const devwin::ChildControl (&table)[N]) {
    return CreatePolledChildren(hwnd, table, N);
}
// The comm class from the banner, then `requests` defined and started:
// false, the window destroyed, when no class can be made ("Out of memory."
// when a request cannot be started, the window kept).
bool StartPolledRequests(HWND hwnd, std::initializer_list<const devwin::PollRequestDef*> requests);

// The messages every such window answers alike: a completed poll (a later
// failure is a new outage), a failed poll (one box an outage), a failed
// set (its box), WM_SHOWWINDOW (children 1 to `lastChild` shown) and
// WM_DESTROY (ClosePolledWindow). True when `msg` was answered with
// `result`.
bool PolledWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int lastChild, LRESULT& result);

// A set of a one-byte number (done 2028, failed 2029); "Set Failed." at
// once when the engine refuses to send it.
bool SendPolledSet(HWND hwnd, const char* object, uint32_t value);

// String `stringId` shown once an outage: again only after
// ReplyCameThrough.
void ReportOnce(HWND hwnd, WORD stringId);
void ReplyCameThrough(HWND hwnd, WORD stringId);
// The window's boxes forgotten (its WM_DESTROY).
void ForgetReports(HWND hwnd);

} // namespace brk3
