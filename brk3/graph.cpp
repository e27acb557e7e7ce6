// BRK3's performance graph sampling (graph.h). The performance graph
// windows themselves are added here beside it.
#include "graph.h"

#include <handylib.h>
#include <widglib.h>

#include <algorithm>
#include <cstring>

#include "graphscale.h"

namespace brk3 {

namespace {

uint32_t clamp32(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(v); }

bool isNothing(WORD choice) { return choice == kTracePacketsNothing || choice == kTraceErrorsNothing; }

// The counter a trace plots, as a difference from its last value; -1 for
// Percent Load and "Nothing".
int counterOf(WORD choice) {
    switch (choice) {
    case kTracePackets: return kCountPackets;
    case kTraceTotalErrors: return kCountTotalErrors;
    case kTraceCrcErrors: return kCountCrc;
    case kTraceRunts: return kCountRunts;
    case kTraceGiants: return kCountGiants;
    case kTraceAlignment: return kCountAlignment;
    case kTraceOowCollisions: return kCountOow;
    default: return -1;
    }
}

uint32_t counterAt(const uint8_t* counters, int k) {
    uint32_t v;
    std::memcpy(&v, counters + 4 * k, 4);
    return v;
}

} // namespace

void InitB3GraphState(B3GraphState& state, WORD first, WORD second) {
    state = {};
    state.firstCycle = 1;
    state.traces[0].choice = first;
    state.traces[0].series = 2;
    state.traces[1].choice = second;
    state.traces[1].series = 4;
}

int PlotGraphSample(uint32_t value, int remaining, B3GraphState* state, int trace, HWND window, double divisor,
                    uint32_t elapsed, int controlId) {
    B3GraphTrace& t = state->traces[trace];
    if (state->firstCycle) {
        state->previousTick = state->currentTick;
        t.lastCounter = value;
        if (remaining == 1)
            state->firstCycle = 0;
        return 0;
    }
    // A count adds up; the load is a level and adds up weighted by its
    // time, so that a point shows its mean whatever the poll's pace.
    const bool level = t.choice == kTracePercentLoad;
    uint64_t ms = uint64_t(t.carriedTime) + elapsed;
    uint64_t count = uint64_t(t.carriedCount) + (level ? uint64_t(value) * elapsed : uint64_t(value));
    uint64_t rate = 0;
    if (ms)
        rate = level ? count / ms : count * 1000 / ms;
    const LONG position = LONG(ScaleGraphValue(clamp32(rate), divisor));
    const uint64_t perPoint = level ? rate * 2000 : rate * 2;
    HWND graph = GetDlgItem(window, controlId ? controlId : kGraphWindowControl);
    LONG point = 0;
    WORD last = 0;
    while (ms >= 2000) {
        ++point;
        ms -= 2000;
        if (remaining == 1 && ms < 2000)
            last = 1;
        WIDGGRAPHADDPOINT(graph, t.series, position, 2, last, point);
        count -= std::min(count, perPoint);
    }
    t.carriedTime = uint32_t(ms);
    t.carriedCount = clamp32(count);
    if (remaining == 1)
        state->previousTick = state->currentTick;
    return 1;
}

void SampleB3Graph(HWND window, const uint8_t* counters, HGLOBAL block) {
    const bool own = block == 0;
    HGLOBAL handle = own ? static_cast<HGLOBAL>(GetWindowWord(window, 0)) : block;
    auto* state = static_cast<B3GraphState*>(GlobalLock(handle));
    if (!state || !counters) {
        if (state)
            GlobalUnlock(handle);
        return;
    }
    const int control = own ? kGraphWindowControl : kStatusGraphControl;
    int remaining = 0;
    for (const B3GraphTrace& t : state->traces)
        if (!isNothing(t.choice))
            ++remaining;
    if (remaining) {
        if (state->firstCycle) {
            state->traces[0].lastCounter = state->traces[1].lastCounter = 0;
            state->previousTick = 0;
        }
        const uint32_t elapsed = state->currentTick - state->previousTick;
        for (int k = 0; k < 2; ++k) {
            B3GraphTrace& t = state->traces[k];
            if (isNothing(t.choice)) {
                t.lastCounter = 0;
                continue;
            }
            uint32_t counter;
            if (t.choice == kTracePercentLoad) {
                counter = counterAt(counters, kCountBytes);
                const WORD load = HANDYLOADPERCENT(counter - t.lastCounter, elapsed);
                PlotGraphSample(load, remaining, state, k, window, 100.0, elapsed, control);
            } else {
                // Collisions are both directions' (the reply carries the
                // receive collisions just before the transmit ones).
                counter = t.choice == kTraceCollisions
                              ? counterAt(counters, kCountReceiveColls) + counterAt(counters, kCountTransmitColls)
                              : counterOf(t.choice) >= 0 ? counterAt(counters, counterOf(t.choice)) : 0;
                PlotGraphSample(counter - t.lastCounter, remaining, state, k, window, 1.0, elapsed, control);
            }
            t.lastCounter = counter;
            --remaining;
        }
    }
    GlobalUnlock(handle);
}

} // namespace brk3
