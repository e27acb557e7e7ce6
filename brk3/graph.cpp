// BRK3's performance graph sampling, and the legend, trace choice and
// Cancel of its graph windows (graph.h). The windows are perfgraph.cpp's.
#include "graph.h"

#include <handylib.h>
#include <widglib.h>

#include <cstring>

#include "graphscale.h"

namespace brk3 {

namespace {

// Each of the two traces has its own "Nothing" command, so both must be tested.
bool isNothing(WORD choice) { return choice == kTracePacketsNothing || choice == kTraceErrorsNothing; }

// The counter a trace plots, as a difference from its last value; -1 for
// Percent Load and "Nothing".
int counterOf(WORD choice) {
    // Collisions fall to -1 as well: SampleB3Graph adds up two counters for them and does not ask
    // here.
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

// Counters lie 4 bytes apart in the machine's own byte order. Copying them avoids asking for an
// aligned address.
uint32_t counterAt(const uint8_t* counters, int k) {
    uint32_t v;
    std::memcpy(&v, counters + 4 * k, 4);
    return v;
}

} // namespace

void InitB3GraphState(B3GraphState& state, WORD first, WORD second) {
    state = {};
    // Makes the next sample a baseline only, since a difference needs an earlier reading.
    state.firstCycle = 1;
    state.traces[0].choice = first;
    state.traces[0].series = 2;
    state.traces[1].choice = second;
    state.traces[1].series = 4;
}

// Returns 1 when points were plotted and 0 when the sample only set the baseline. The remaining
// count includes this trace, so 1 marks the last of the cycle.
int PlotGraphSample(uint32_t value, int remaining, B3GraphState* state, int trace, HWND window, double divisor,
                    uint32_t elapsed, int controlId) {
    B3GraphTrace& t = state->traces[trace];
    if (state->firstCycle) {
        state->previousTick = state->currentTick;
        t.lastCounter = value;
        // Only the last trace ends the first cycle. Cleared by the first of two, the flag would
        // let the second plot without a baseline.
        if (remaining == 1)
            state->firstCycle = 0;
        return 0;
    }
    // The load is a level: each point shows its mean whatever the poll's
    // pace.
    uint32_t carriedCount = t.carriedCount, carriedTime = t.carriedTime;
    PlotCarriedPoints(GetDlgItem(window, controlId ? controlId : kGraphWindowControl), t.series, value,
                      t.choice == kTracePercentLoad, remaining == 1, divisor, elapsed, carriedCount, carriedTime);
    // The carried values go back into the trace, so the next sample continues from what this one
    // left over.
    t.carriedCount = carriedCount;
    t.carriedTime = carriedTime;
    if (remaining == 1)
        state->previousTick = state->currentTick;
    return 1;
}

void SampleB3Graph(HWND window, const uint8_t* counters, HGLOBAL block) {
    // Without a block the state handle comes from the window's own word 0 and the graph window's
    // control is drawn; with one, the status graph control is.
    const bool own = block == 0;
    HGLOBAL handle = own ? static_cast<HGLOBAL>(GetWindowWord(window, 0)) : block;
    auto* state = static_cast<B3GraphState*>(GlobalLock(handle));
    if (!state || !counters) {
        // Unlocks only what was locked: the state may be there while the counters are missing.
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
        // Taken once before the loop, so both traces use the same interval even though the last
        // one moves previousTick.
        const uint32_t elapsed = state->currentTick - state->previousTick;
        for (int k = 0; k < 2; ++k) {
            B3GraphTrace& t = state->traces[k];
            if (isNothing(t.choice)) {
                // This trace was not counted in remaining, so the count is left alone.
                t.lastCounter = 0;
                continue;
            }
            uint32_t counter;
            if (t.choice == kTracePercentLoad) {
                counter = counterAt(counters, kCountBytes);
                // The load comes from the bytes counted since the last sample and the time that
                // took, not from a counter of its own.
                const WORD load = HANDYLOADPERCENT(counter - t.lastCounter, elapsed);
                PlotGraphSample(load, remaining, state, k, window, 100.0, elapsed, control);
            } else {
                // Collisions are both directions' (the reply carries the
                // receive collisions just before the transmit ones).
                counter = t.choice == kTraceCollisions
                              ? counterAt(counters, kCountReceiveColls) + counterAt(counters, kCountTransmitColls)
                              : counterOf(t.choice) >= 0 ? counterAt(counters, counterOf(t.choice)) : 0;
                // Unsigned subtraction survives a counter wrap: from 4294967290 to 5 is 11.
                PlotGraphSample(counter - t.lastCounter, remaining, state, k, window, 1.0, elapsed, control);
            }
            // Must follow the plot call. On the first cycle PlotGraphSample stores the value it
            // was given, which is a percentage for the load; the next difference needs the raw
            // counter.
            t.lastCounter = counter;
            --remaining;
        }
    }
    GlobalUnlock(handle);
}

namespace {

void fillMark(HDC dc, const GraphMarkRect* r, COLORREF colour) {
    if (!r)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, r->x, r->y, r->width, r->height, PATCOPY);
    // The old brush is selected back first, because a brush must not be deleted while a device
    // context holds it.
    SelectObject(dc, old);
    DeleteObject(brush);
}

struct TraceText {
    WORD command;
    int label;
    const char* text;
};
// Ties each menu command to the legend label it changes; a new trace needs a row here as well as a
// case in counterOf or SampleB3Graph.
const TraceText kTraceTexts[] = {
    {kTracePackets, kGraphFirstLabel, "Packets"},
    {kTracePercentLoad, kGraphFirstLabel, "Percent Load"},
    {kTracePacketsNothing, kGraphFirstLabel, "Nothing"},
    {kTraceTotalErrors, kGraphSecondLabel, "Total Errors"},
    {kTraceCollisions, kGraphSecondLabel, "Collisions"},
    {kTraceCrcErrors, kGraphSecondLabel, "CRC Errors"},
    {kTraceRunts, kGraphSecondLabel, "Runt Packets"},
    {kTraceGiants, kGraphSecondLabel, "Giant Packets"},
    {kTraceAlignment, kGraphSecondLabel, "Algn. Errors"},
    {kTraceOowCollisions, kGraphSecondLabel, "OOW Collns."},
    {kTraceErrorsNothing, kGraphSecondLabel, "Nothing"},
};

} // namespace

// The colours are in blue-green-red order, so the first trace is marked red and the second blue.
// The first is painted last and wins where the marks overlap.
void PaintGraphLegendMarks(HDC dc, const GraphMarkRect* first, const GraphMarkRect* second) {
    fillMark(dc, second, 0x00FF0000);
    fillMark(dc, first, 0x000000FF);
}

// Changes the legend text only and returns the label's id, which tells the caller which trace was
// meant; 0 means the command is no trace choice. Storing the choice in the state is left to the
// caller.
int SelectGraphTrace(HWND window, WORD command) {
    for (const TraceText& t : kTraceTexts)
        if (t.command == command) {
            SetDlgItemText(window, t.label, t.text);
            return t.label;
        }
    return 0;
}

void DestroyGraphWindow(HWND window) { DestroyWindow(window); }

} // namespace brk3
