// BRK3's performance graph sampling: the two-trace GraphState this library
// keeps, and the routine that turns one reply of template 453, 452 or 451
// into points on a WIDGLIB graph control. The status window's small graph
// uses it with its own state block and graph control 30; the performance
// graph windows with the state of their window word 0 and control 7.
#pragma once

#include <cstdint>

#include "windows.h"

namespace brk3 {

// Trace commands of the graph's pop-up menus.
enum : WORD {
    kTracePackets = 501,
    kTracePercentLoad = 502,
    kTracePacketsNothing = 503,
    kTraceTotalErrors = 551,
    kTraceCollisions = 552,
    kTraceCrcErrors = 553,
    kTraceRunts = 554,
    kTraceGiants = 555,
    kTraceAlignment = 556,
    kTraceOowCollisions = 557,
    kTraceErrorsNothing = 558,
};

// The graph controls: the performance graph window's, and the status
// window's small graph.
constexpr int kGraphWindowControl = 7;
constexpr int kStatusGraphControl = 30;

#pragma pack(push, 1)
struct B3GraphTrace {
    uint16_t choice;
    uint16_t series;
    uint32_t lastCounter;
    uint32_t carriedCount;
    uint32_t carriedTime;
};
struct B3GraphState {
    uint32_t previousTick;
    uint32_t currentTick;
    uint16_t firstCycle;
    B3GraphTrace traces[2];
};
#pragma pack(pop)
static_assert(sizeof(B3GraphState) == 42, "BRK3's graph state is 42 bytes");

// The reply of templates 451, 452 and 453: twelve 32-bit values, the
// device type and slot mask, then the ten counters the sampling reads, in
// this order.
enum GraphCounter : int {
    kCountBytes, kCountPackets, kCountReceiveColls, kCountTransmitColls, kCountCrc, kCountAlignment, kCountRunts,
    kCountOow, kCountTotalErrors, kCountGiants, kGraphCounters
};
constexpr size_t kGraphCountersAt = 8;  // byte offset of the first counter in the reply

// A fresh state: first cycle, trace 0 on `first` (series 2), trace 1 on
// `second` (series 4).
void InitB3GraphState(B3GraphState& state, WORD first, WORD second);

// One point per whole 2000 ms of a trace on graph control `controlId` of
// `window` (0 means 7); counts become per-second rates, Percent Load a
// level (its mean over the point's time) divided by `divisor` before the
// logarithm. 0 on a first cycle, else 1.
int PlotGraphSample(uint32_t value, int remaining, B3GraphState* state, int trace, HWND window, double divisor,
                    uint32_t elapsed, int controlId);

// Samples one reply (`counters` the reply's values from the third on,
// kGraphCounters of them) into the graph: `state` 0 takes the window's own block (word 0) and
// control 7, another block is the status window's, drawn on control 30.
// The caller has stored the reply's tick as the current tick.
void SampleB3Graph(HWND window, const uint8_t* counters, HGLOBAL state);

// ---- What the performance graph windows share with the later libraries ----
// The trace labels: 3 the first trace's, 4 the second's.
constexpr int kGraphFirstLabel = 3, kGraphSecondLabel = 4;
// A legend mark: x, y, width, height.
#pragma pack(push, 1)
struct GraphMarkRect {
    int16_t x, y, width, height;
};
#pragma pack(pop)
// Fills `second` with solid blue (0x00FF0000) and then `first` with solid
// red (0x000000FF) by PatBlt (PATCOPY), each brush created, selected, used
// and deleted in turn.
void PaintGraphLegendMarks(HDC dc, const GraphMarkRect* first, const GraphMarkRect* second);
// The label a trace command names gets the command's text: 501 "Packets",
// 502 "Percent Load", 503 "Nothing" on label 3; 551 "Total Errors", 552
// "Collisions", 553 "CRC Errors", 554 "Runt Packets", 555 "Giant
// Packets", 556 "Algn. Errors", 557 "OOW Collns.", 558 "Nothing" on
// label 4. The label's id, or 0 (nothing changed) for another command.
int SelectGraphTrace(HWND window, WORD command);
// The graph windows' Cancel: the window destroyed.
void DestroyGraphWindow(HWND window);

} // namespace brk3
