// The template chain of every template-library window (BRK3, and BRIDGE,
// BRX, MINITORV and FEROSNMP as they come): the window polls its device
// with one DORIC request at a time, and the reply to one template decides
// which template comes next. The chain lives in two words of the polling
// window: the current template (the one in flight, or the window's idle
// number between cycles) and the count of outstanding replies.
//
// The chain rule, the same for every window:
// - a timer tick starts a cycle (the window's first number) only when the
//   chain is idle with nothing outstanding;
// - only a reply to the request in flight (its template is the current one,
//   a reply is outstanding, the chain has not stopped) moves the chain or
//   the count; a reply of any other request of the window, or one that
//   comes late, moves nothing;
// - a request the engine refuses still counts as outstanding, and a
//   failure reply of the request in flight stops the chain where it is:
//   the window keeps its last values and polls no more until it is closed
//   (the window shows its box for the failure once). A window's own
//   branches on a failure (another template tried in its place) go on
//   with advance().
#pragma once

#include <pollkit.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "windows.h"

namespace templatechain {

// The 32-bit value at byte `at` of a template reply's values (the engine
// lays them out little-endian, unaligned).
inline uint32_t ReplyValue(const uint8_t FAR* values, size_t at) {
    uint32_t v;
    std::memcpy(&v, values + at, 4);
    return v;
}

// The agent of a TITLE banner: its address, and its community bounded to
// the banner's 32 bytes (empty when the banner has none: the engines send
// their default community in its place).
struct BannerAgent {
    AgentAddress address{};
    char community[33] = {};
};
BannerAgent BannerAgentOf(HWND banner);

// DORICGET of template `templ` of `templates` with the agent of `banner`,
// option `option` and the instance bytes (null: none), the reply posted to
// `window`; true when the engine took it.
bool SendTemplateGet(HWND window, HWND banner, HINSTANCE templates, WORD option, WORD templ,
                     const uint8_t* instance);

// Sends the request of template `templ` for `window` (building its
// instance from the window's own state); true when the engine took it.
// A refusal is the sender's to report.
using ChainSender = bool (*)(HWND window, WORD templ);

// The constants of one kind of polling window. Window words hold the
// state, so one constant TemplateChain serves every window of its class.
struct TemplateChain {
    WORD idle;                   // the number between cycles
    WORD first;                  // the first template of a cycle
    ChainSender send;            // how the window sends one template
    int currentOffset = 0;       // window word: the current template
    int outstandingOffset = 2;   // window word: replies outstanding

    // WM_CREATE: idle, nothing outstanding.
    void reset(HWND window) const;
    WORD current(HWND window) const;
    // Replies outstanding (0 or 1 under the chain rule).
    WORD outstanding(HWND window) const;
    // Whether a failure has stopped the chain (it polls no more).
    bool stopped(HWND window) const;
    bool idleNow(HWND window) const { return current(window) == idle; }

    // A timer tick: when idle with nothing outstanding (and not stopped),
    // the first template becomes current and is sent; true then. Otherwise
    // the tick does nothing.
    bool tick(HWND window) const;
    // Sends the current template (nothing when idle); it counts as
    // outstanding whether or not the engine took it. True when sent.
    bool sendCurrent(HWND window) const;

    // Whether a reply of `templ` (the message's wParam) is the answer to
    // the request in flight.
    bool isAnswer(HWND window, WPARAM templ) const;
    // The answer to the request in flight has been handled: one reply
    // less, `next` becomes current and, unless it is the idle number, is
    // sent at once. False, and nothing changes, when `templ` is not the
    // answer in flight.
    bool advance(HWND window, WPARAM templ, WORD next) const;
    // A failure reply (reception failure, set failure, no response) of
    // `templ`: when it is the answer to the request in flight the chain
    // stops where it is, and true (the window shows its box); false, and
    // nothing changes, for any other reply.
    bool fail(HWND window, WPARAM templ) const;
};

// A new run of a polling window whose chain keeps its count in window word
// `outstandingOffset`: the replies still outstanding belong to the run
// that ended and are no longer waited for; a chain that a failure stopped
// stays stopped (it polls no more until the window is closed).
void DropOutstanding(HWND window, int outstandingOffset);

} // namespace templatechain
