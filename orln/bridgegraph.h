// The bridge performance graph: four traces of a bridge's frame counters
// (forwarded, filtered, errors and a fourth, transmitted or received) over
// the last two minutes on WIDGLIB's logarithmic graph, each with its
// average since the window opened, its peak and the device's time of the
// peak. ORLN's graph window is built on it, and so is XEWVQM's, which
// compiles this same source with its own parameters: the window words of
// its blocks, the form of its sample state, the counter behind each trace,
// the texts, the menus and the help topic. The window itself polls and
// fills the reply block; this code does the rest of what the two windows
// share: the children, the sampling, rates, averages and peaks, and the
// choice of a trace.
//
// The points themselves are KVAR4's (graphplot.h): the trace entries have
// its layout, and each plotted trace goes through PlotTracePoints.
#pragma once

#include <windows.h>

#include <cstdint>

#include "graphplot.h"

namespace bridgegraph {

// Trace commands of the pop-up menus: the counter of each trace or
// "Nothing".
enum : WORD {
    kCmdForwarded = 502,
    kCmdForwardedNothing = 504,
    kCmdFiltered = 511,
    kCmdFilteredNothing = 512,
    kCmdErrors = 551,
    kCmdErrorsNothing = 558,
    kCmdFourth = 581,
    kCmdFourthNothing = 582,
};

// Children.
enum : int {
    kTimeLabel = 2,
    kTraceButton0 = 3, // buttons 3, 4, 5, 6, one a trace
    kDetailButton = 8,
    kHelpButton = 9,
    kCancelButton = 10,
    kGraph = kvar4::kGraphControl, // 11
    kAverage0 = 12,                // 12 .. 15
    kPeak0 = 16,                   // 16 .. 19
    kPeakTime0 = 20,               // 20 .. 23
    kAverageHead = 24,
    kPeakHead = 25,
    kPeakTimeHead = 26,
    kLastChild = 28,
};

constexpr int kTraces = 4;

// The counters a trace can plot, from the reply block.
enum class Counter : uint8_t {
    In,             // frames in
    Out,            // frames out
    Discarded,      // frames discarded (filtered)
    Errors,         // in and out errors
    InLessDiscarded // frames in less those discarded (forwarded)
};

// The two forms of the sample state.
enum class StateForm : uint8_t {
    WithBridgePort, // ORLN: a bridge port word after the first-cycle flag
    Plain           // XEWVQM: none
};

#pragma pack(push, 1)
struct OrlnGraphState {
    uint32_t previousTick;
    uint32_t currentTick;
    uint16_t firstCycle;
    uint16_t bridgePort;
    uint32_t peaks[20]; // by value item id, 16..19 used
    kvar4::GraphTrace traces[kTraces];
};
struct XewGraphState {
    uint32_t previousTick;
    uint32_t currentTick;
    uint16_t firstCycle;
    uint32_t peaks[20];
    kvar4::GraphTrace traces[kTraces];
};
// What the window's requests deliver: the device's time and date texts,
// then frames in, out, discarded and errors (sums over the bridge ports
// for a whole bridge).
struct Reply {
    char deviceTime[9];
    char deviceDate[9];
    uint32_t framesIn;
    uint32_t framesOut;
    uint32_t framesDiscarded;
    uint32_t errors;
};
// The baselines of the averages and peaks: the tick and each trace's
// counter at the start and at the last computation.
struct Statistics {
    uint32_t startTick;
    uint32_t lastTick;
    struct {
        uint32_t start;
        uint32_t last;
    } traces[kTraces];
};
#pragma pack(pop)
static_assert(sizeof(OrlnGraphState) == 156, "ORLN's graph state is 156 bytes");
static_assert(sizeof(XewGraphState) == 154, "XEWVQM's graph state is 154 bytes");
static_assert(sizeof(Reply) == 34, "the reply block's fields take 34 bytes");
static_assert(sizeof(Statistics) == 40, "the statistics block is 40 bytes");

// What a library gives the graph.
struct Params {
    StateForm form;
    // Window words holding the handles of the GraphState, reply and
    // statistics blocks.
    int stateWord, replyWord, statisticsWord;
    // The trace buttons' texts as created, and each trace's label when its
    // counter command (502, 511, 551, 581) is chosen.
    const char* buttonTexts[kTraces];
    const char* chosenTexts[kTraces];
    // The pop-up menu of each trace button, a menu resource of the
    // library.
    const char* menus[kTraces];
    // The counter behind each trace's counter command.
    Counter counters[kTraces];
    // Help of the Help button.
    LONG helpTopic;
    const char* helpFile;
};

// The state block into its word, with the initial traces: 502 on series
// 6, 511 on series 8, 551 on series 4 and 581 on series 2; in the ORLN
// form a bridge port number of 0 keeps only three traces (511 on series
// 2, no fourth). False when memory is short.
bool InitState(const Params& p, HWND window, WORD bridgePort);
// The reply and statistics blocks into their words; false when memory is
// short.
bool AllocBlocks(const Params& p, HWND window);
// Frees the three blocks, once.
void FreeBlocks(const Params& p, HWND window);

// The children (labels, trace buttons, value items in their rows'
// colours, Detail, Help, Cancel and the graph control), hidden; false at
// the first that cannot be made.
bool CreateChildren(const Params& p, HWND window, HINSTANCE instance);
// Shows the children 0 .. 28 without activating them.
void ShowChildren(HWND window);
// The black line between the graph and the value rows.
void Paint(HWND window);

// A completion arrived: the current tick of the state is GetTickCount.
void SetCurrentTick(const Params& p, HWND window);
// One of the reply's counters: stored, or added (sums over ports).
void TakeCounter(const Params& p, HWND window, Counter which, uint32_t value, bool add);
// The device's time (`date` false) or date text of a value message, cut
// to its 8 characters.
void TakeDeviceText(const Params& p, HWND window, bool date, LPARAM value);
// Plots one sample of the reply block (statistics first); clears the
// reply's counters after it when `clearCounters` (sums that the next
// sweep adds up again). Nothing when a block cannot be locked.
void PlotSample(const Params& p, HWND window, bool clearCounters);
// Clears the reply's four counters.
void ClearCounters(const Params& p, HWND window);

// A trace command of a pop-up menu: the trace's new label, all series
// cleared, peaks from 0, a new first cycle. False for any other command
// (and for a trace the window does not have).
bool ChangeTrace(const Params& p, HWND window, WORD command);
// The trace buttons (their menus), Help and Cancel; false for other ids
// (Detail is the window's own).
bool OnButton(const Params& p, HWND window, HINSTANCE instance, int id);

} // namespace bridgegraph
