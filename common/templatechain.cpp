// The template chain of the template-library windows (templatechain.h).
// The count of outstanding replies keeps its value when the chain stops;
// the word's top bit marks the stop, so that a late reply of the same
// template cannot start the chain again.
#include "templatechain.h"

#include <doric.h>
#include <title.h>

#include <cstring>

namespace templatechain {

namespace {

constexpr WORD kStoppedBit = 0x8000;

WORD rawOutstanding(const TemplateChain& c, HWND window) { return GetWindowWord(window, c.outstandingOffset); }
void setRawOutstanding(const TemplateChain& c, HWND window, WORD value) {
    SetWindowWord(window, c.outstandingOffset, value);
}

} // namespace

BannerAgent BannerAgentOf(HWND banner) {
    BannerAgent a;
    if (!banner || !IsWindow(banner))
        return a;
    TITLEGETADDRESS(banner, &a.address);
    TITLEGETCOMMUNITY(banner, a.community);
    a.community[sizeof a.community - 1] = 0;
    return a;
}

bool SendTemplateGet(HWND window, HWND banner, HINSTANCE templates, WORD option, WORD templ,
                     const uint8_t* instance) {
    const BannerAgent a = BannerAgentOf(banner);
    return DORICGET(0, templates, window, option, &a.address, a.community, MAKEINTRESOURCE(templ), instance, 0) == 0;
}

void TemplateChain::reset(HWND window) const {
    SetWindowWord(window, currentOffset, idle);
    setRawOutstanding(*this, window, 0);
}

WORD TemplateChain::current(HWND window) const { return GetWindowWord(window, currentOffset); }

WORD TemplateChain::outstanding(HWND window) const { return rawOutstanding(*this, window) & ~kStoppedBit; }

bool TemplateChain::stopped(HWND window) const { return (rawOutstanding(*this, window) & kStoppedBit) != 0; }

bool TemplateChain::tick(HWND window) const {
    if (current(window) != idle || rawOutstanding(*this, window) != 0)
        return false;
    SetWindowWord(window, currentOffset, first);
    sendCurrent(window);
    return true;
}

bool TemplateChain::sendCurrent(HWND window) const {
    const WORD templ = current(window);
    if (templ == idle || stopped(window))
        return false;
    const bool sent = send && send(window, templ);
    // Counted either way: a refused request stops the chain, as a failure
    // reply does (no reply will come to lower the count).
    WORD raw = rawOutstanding(*this, window);
    if ((raw & ~kStoppedBit) < 0x7FFF)
        raw = WORD(raw + 1);
    if (!sent)
        raw |= kStoppedBit;
    setRawOutstanding(*this, window, raw);
    return sent;
}

bool TemplateChain::isAnswer(HWND window, WPARAM templ) const {
    const WORD now = current(window);
    return WORD(templ) == now && now != idle && !stopped(window) && outstanding(window) > 0;
}

bool TemplateChain::advance(HWND window, WPARAM templ, WORD next) const {
    if (!isAnswer(window, templ))
        return false;
    setRawOutstanding(*this, window, WORD(outstanding(window) - 1));
    SetWindowWord(window, currentOffset, next);
    if (next != idle)
        sendCurrent(window);
    return true;
}

bool TemplateChain::fail(HWND window, WPARAM templ) const {
    if (!isAnswer(window, templ))
        return false;
    setRawOutstanding(*this, window, WORD(rawOutstanding(*this, window) | kStoppedBit));
    return true;
}

void DropOutstanding(HWND window, int outstandingOffset) {
    SetWindowWord(window, outstandingOffset, WORD(GetWindowWord(window, outstandingOffset) & kStoppedBit));
}

} // namespace templatechain
