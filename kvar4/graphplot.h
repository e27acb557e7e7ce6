// The performance graph's sampling and plotting: the sample state of a
// graph window (three traces of repeater counters), the rates, levels,
// averages and peaks computed from each completed poll, and the points,
// labels and statistics they put on the window's WIDGLIB graph and value
// items.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kvar4 {

// Trace commands of the graph's pop-up menus (the choice of a trace).
enum : WORD {
    kCmdPercentLoad = 502,
    kCmdActiveUsers = 503,
    kCmdLoadNothing = 504,
    kCmdFrames = 511,
    kCmdFramesNothing = 512,
    kCmdTotalErrors = 551,
    kCmdCollisions = 552,
    kCmdCrcErrors = 553,
    kCmdRunts = 554,
    kCmdGiants = 555,
    kCmdAlignment = 556,
    kCmdOowCollisions = 557,
    kCmdErrorsNothing = 558,
};

// Children of a graph window that the helpers write.
enum : int {
    kGraphControl = 11,
    kGraphLabel0 = 3,    // trace labels 3, 4, 5
    kGraphAverage0 = 12, // averages 12, 13, 14
    kGraphPeak0 = 16,    // peaks 16, 17, 18
    kGraphPeakTime0 = 20 // peak times 20, 21, 22
};

constexpr int kGraphTraces = 3;   // traces used
constexpr int kGraphEntries = 4;  // trace entries kept
constexpr int kGraphPeakSlots = 20;

#pragma pack(push, 1)
struct GraphTrace {
    uint16_t choice;
    uint16_t series;
    uint32_t lastCounter;
    uint32_t carriedCount;
    uint32_t carriedTime;
};
struct GraphState {
    uint32_t previousTick;
    uint32_t currentTick;
    uint16_t firstCycle;
    uint32_t reserved;
    uint32_t peaks[kGraphPeakSlots];
    GraphTrace traces[kGraphEntries];
};
struct GraphSample {
    uint32_t bytes, frames, collisions, crcErrors, alignmentErrors, runts, oowCollisions, totalErrors, giants,
        activeUsers;
    char deviceTime[9];
    char deviceDate[9];
};
struct GraphRateBase {
    // bytes, collisions, total errors, frames, CRC errors, alignment
    // errors, runts, out-of-window collisions, giants, active users
    uint32_t startTick;
    uint32_t start[10];
    uint32_t lastTick;
    uint32_t last[10];
    // How far each counter has moved since the start, summed sample by
    // sample in 64 bits: a counter that wraps (the bytes of a busy network
    // do within the hour) keeps its average since the window opened.
    uint64_t moved[10];
};
#pragma pack(pop)
static_assert(sizeof(GraphState) == 158, "the three-trace graph state is 158 bytes");
static_assert(sizeof(GraphSample) == 58, "a graph sample is 58 bytes");
static_assert(sizeof(GraphRateBase) == 88 + 80, "the rate base: 88 bytes, then the counters' 64-bit growth");

// Where a graph window keeps its blocks (window words).
struct GraphWords {
    int state;    // GraphState
    int rateBase; // GraphRateBase
};
// The performance graph window's words (Part of the window: words 0, 14).
constexpr GraphWords kPerfGraphWords = {0, 14};

// The graph control and its axes, as child 11 at (x, y) of width x height;
// false when it cannot be made.
bool CreatePerformanceGraph(HWND window, HINSTANCE instance, int x, int y, int width, int height);

// The point of each completed 2000 ms of a trace on the graph. Counts
// turn into per-second rates; Percent Load and Active Users are levels
// (their mean over the point's time). 0 on a first cycle, else 1.
int PlotGraphSample(uint32_t value, int remaining, GraphState* state, int trace, HWND window, double divisor,
                    uint32_t elapsed);
// The points of one trace past its first cycle, whatever state layout the
// trace entry sits in (the four-trace graphs of the bridge libraries
// keep the same entries): its carried count and time plus `value` over
// `elapsed` ms, one point each whole 2000 ms on the window's graph
// control, the rest carried. `level` plots the mean of a level (load,
// users) in place of a per-second rate; `lastTrace` marks the last point
// of the update.
void PlotTracePoints(HWND window, GraphTrace& trace, uint32_t value, bool lastTrace, bool level, double divisor,
                     uint32_t elapsed);
// The value (unsigned decimal) into valueItem; with flag, also into the
// peak table at valueItem and the device's time and date into timeItem.
void ShowGraphStatValue(HWND window, int valueItem, int timeItem, uint32_t value, const char* timeText,
                        const char* dateText, int flag, void* peaks);
void ClearGraphPeakTimes(HWND window);
// The label control (3, 4, 5) whose text became the command's, or 0.
int SelectGraphTrace(HWND window, WORD command);
// The trace a command belongs to (0, 1, 2), or -1.
int TraceOfCommand(WORD command);
bool IsNothingCommand(WORD command);
// Allocates the initial GraphState into the window's word; false when
// memory is short.
bool InitGraphState(HWND window, const GraphWords& words = kPerfGraphWords);
void UpdateGraph(HWND window, const GraphSample* sample, const GraphWords& words = kPerfGraphWords);
void UpdateGraphStatistics(HWND window, const GraphSample* sample, GraphState* state,
                           const GraphWords& words = kPerfGraphWords);
// The trace command chosen in a pop-up menu: new label, cleared series
// and peaks, a new first cycle. False for a command that is none.
bool ChangeGraphTrace(HWND window, WORD command, const GraphWords& words = kPerfGraphWords);

} // namespace kvar4
