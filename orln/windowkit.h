// What the chassis, UPS, trap selection and front panel redundancy windows
// do alike: the failure of a create function, the reference dropped at the
// end, the replies' messages, and the failure boxes of their repeating
// requests and sets shown once an outage.
#pragma once

#include <pollkit.h>

#include <cstdint>

#include "windows.h"

namespace orln {

// The reply messages these windows' requests and sets use.
constexpr UINT kMsgComplete = 3394, kMsgOther = 3395, kMsgEnd = 3396, kMsgValue = 3397, kMsgSetDone = 3398,
               kMsgSetFailed = 3399;

// A failed creation: "Can't Create Window" captioned `caption`, QVALINK's
// text in a second box when a QVALINK call answered `qvlError` (other than
// 1), the window destroyed; 0.
HWND FailWindowCreate(HWND hwnd, const char* caption, uint16_t qvlError);
// The first steps of a create function: the window of `cls` (WS_POPUP |
// WS_CAPTION | WS_SYSMENU | `style`, hidden, owned by the opener's
// parent) and its QVALINK steps (ChainWindow, the communities into
// `community` and `device`). 0 once the failure is told and the window
// gone; a window that cannot be made at all is told only when `tellNoWindow`.
HWND OpenModuleWindow(const char* cls, const char* caption, DWORD style, int x, int y, int width, int height,
                      HWND opener, HINSTANCE instance, WORD index, char* community, char* device,
                      bool tellNoWindow = true);
// The QVALINK steps of a create function: the window's own reference
// from the opener's, the community of `index` into `community` (not asked
// for index 0) and the device's (index 2) into `device`, each a 32-byte
// buffer; QVALINK's first result other than 1, else 1.
uint16_t ChainWindow(HWND hwnd, HWND opener, WORD index, char* community, char* device);
// WM_DESTROY: the QVALINK reference dropped (a failure traced with its
// text under "WM_DESTROY"), the help "orln" closed, the comm class of long
// 0 deleted, the window's failure boxes forgotten.
void EndWindow(HWND hwnd);
// The comm class of long 0 (0 when none).
CommClass ClassOf(HWND hwnd);
// A new comm class for `community` at the address the banner `bannerId`
// shows, into long 0; false when none can be made.
bool OpenWindowClass(HWND hwnd, int bannerId, const char* community);

// Failure boxes of a window, once an outage: string `stringId` of the
// library (1006 "Set Failed.", 1007 "Reception Failure.") is shown when it
// was not shown since the window's last good reply of that kind.
void ReportOnce(HWND hwnd, WORD stringId);
// A good reply: the next failure of that kind is a new outage.
void ReplyCameThrough(HWND hwnd, WORD stringId);

// A set of `object` to the window (done kMsgSetDone, failed
// kMsgSetFailed unless given); "Set Failed." at once when the engine
// cannot even send it. False then.
bool SendSet(HWND hwnd, const char* object, uint16_t length, uintptr_t value, uint16_t count, const uint32_t* subids,
             UINT done = kMsgSetDone, UINT failed = kMsgSetFailed);

// Child `id`'s text is set only when it changes (no flicker on a poll).
void SetChildText(HWND hwnd, int id, const char* text);

} // namespace orln
