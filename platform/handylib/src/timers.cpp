// One timer per window on the window layer's timers: a restart replaces
// it, and the layer makes at most one WM_TIMER per timer, only when no
// posted message waits, so ticks never pile up behind a modal box.
#include <cstdint>

#include "handylib.h"
#include "internal.h"

namespace {

// Apart from the small ids windows give their own timers.
constexpr UINT kHandyTimerId = 0x4854;

}  // namespace

WORD HANDYSTARTTIMER(HWND window, DWORD seconds) {
    if (!IsWindow(window)) return 1;
    // A bad entry in a timer field reads as 0 seconds; a timer that never
    // fires would stop the window silently.
    if (seconds == 0) seconds = 1;
    uint64_t ms = static_cast<uint64_t>(seconds) * 1000u;
    if (ms > 0xFFFFFFFFull) ms = 0xFFFFFFFFull;
    return SetTimer(window, kHandyTimerId, static_cast<UINT>(ms), nullptr) ? 0 : 1;
}

WORD HANDYSTARTPOLLTIMER(HWND window) {
    return HANDYSTARTTIMER(window, handylib::internal::settings().pollSeconds);
}

void HANDYSTOPTIMER(HWND window) {
    if (window) KillTimer(window, kHandyTimerId);
}
