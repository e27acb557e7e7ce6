// The performance graph's sampling and plotting (see graphplot.h).
#include "graphplot.h"

#include <devwin.h>
#include <handylib.h>
#include <widglib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphscale.h"

namespace kvar4 {

namespace {

// The counters of a rate base, in its order.
enum : int {
    kBytes,
    kCollisions,
    kTotalErrors,
    kFrames,
    kCrc,
    kAlignment,
    kRunts,
    kOow,
    kGiants,
    // Kept last of the counters: loops that stop at kActiveUsers take the growing counters and
    // leave out this one, which is a level and has no meaningful growth.
    kActiveUsers,
    kCounters
};

// Copied by name because GraphSample lists its fields in another order. The result has the ten
// entries of the start and last arrays, so it can be copied into them whole.
void valuesOf(const GraphSample& s, uint32_t (&v)[kCounters]) {
    v[kBytes] = s.bytes;
    v[kCollisions] = s.collisions;
    v[kTotalErrors] = s.totalErrors;
    v[kFrames] = s.frames;
    v[kCrc] = s.crcErrors;
    v[kAlignment] = s.alignmentErrors;
    v[kRunts] = s.runts;
    v[kOow] = s.oowCollisions;
    v[kGiants] = s.giants;
    v[kActiveUsers] = s.activeUsers;
}

// The counter a trace command plots, or -1 for "Nothing" and the rest.
int counterOf(WORD choice) {
    switch (choice) {
    case kCmdPercentLoad:
        return kBytes;
    case kCmdActiveUsers:
        return kActiveUsers;
    case kCmdFrames:
        return kFrames;
    case kCmdTotalErrors:
        return kTotalErrors;
    case kCmdCollisions:
        return kCollisions;
    case kCmdCrcErrors:
        return kCrc;
    case kCmdRunts:
        return kRunts;
    case kCmdGiants:
        return kGiants;
    case kCmdAlignment:
        return kAlignment;
    case kCmdOowCollisions:
        return kOow;
    // Callers must test for -1 before using the result as an index.
    default:
        return -1;
    }
}

// Levels are plotted as a mean over the point's time, the other choices as a rate.
bool isLevel(WORD choice) { return choice == kCmdPercentLoad || choice == kCmdActiveUsers; }

uint32_t clamp32(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(v); }

// A quotient of a counter's growth: 64-bit, 0 for no time, and 1 when it
// rounds to 0 although the counter moved.
uint32_t quotient(uint64_t moved, uint64_t factor, uint64_t divisor) {
    // The product is 64-bit, so a large growth times 2000 does not wrap at 32 bits. A growth of
    // 100 in 4000 ms with factor 2000 gives 50; a growth of 1 in 5000 ms would give 0 and becomes
    // 1.
    uint64_t q = divisor ? moved * factor / divisor : 0;
    if (q == 0 && moved != 0)
        q = 1;
    return clamp32(q);
}

struct TraceText {
    WORD command;
    const char* label;
};
// "Nothing" appears three times, once for each trace, because the command also decides which label
// is written.
const TraceText kTraceTexts[] = {
    {kCmdPercentLoad, "Percent Load"}, {kCmdActiveUsers, "Active Users"}, {kCmdLoadNothing, "Nothing"},
    {kCmdFrames, "Frames"},            {kCmdFramesNothing, "Nothing"},    {kCmdTotalErrors, "Total Errors"},
    {kCmdCollisions, "Collisions"},    {kCmdCrcErrors, "CRC Errors"},     {kCmdRunts, "Runt Packets"},
    {kCmdGiants, "Giant Packets"},     {kCmdAlignment, "Algn. Errors"},   {kCmdOowCollisions, "OOW Collns."},
    {kCmdErrorsNothing, "Nothing"},
};

} // namespace

bool CreatePerformanceGraph(HWND window, HINSTANCE instance, int x, int y, int width, int height) {
    if (!WIDGCREATEGRAPH(instance, window, 0, 7000, 0, 570, 100, x, y, DWORD(MAKELONG(width, height)),
                         kGraphControl, 1, 3))
        return false;
    // The axes are set on the control itself, so it has to exist first.
    HWND graph = GetDlgItem(window, kGraphControl);
    SetUpGraphValueAxis(graph);
    SetUpGraphTimeAxis(graph);
    return true;
}

void PlotTracePoints(HWND window, GraphTrace& t, uint32_t value, bool lastTrace, bool level, double divisor,
                     uint32_t elapsed) {
    // The trace is a packed struct, whose fields may be unaligned and should not be bound to
    // references. The carried values go through locals and are written back afterwards.
    uint32_t carriedCount = t.carriedCount, carriedTime = t.carriedTime;
    PlotCarriedPoints(GetDlgItem(window, kGraphControl), t.series, value, level, lastTrace, divisor, elapsed,
                      carriedCount, carriedTime);
    t.carriedCount = carriedCount;
    t.carriedTime = carriedTime;
}

// UpdateGraph calls this once for each trace that shows something, with remaining counting down to
// 1. The traces share firstCycle and previousTick, so only the last call may change them;
// otherwise the later traces would see a finished cycle.
int PlotGraphSample(uint32_t value, int remaining, GraphState* state, int trace, HWND window, double divisor,
                    uint32_t elapsed) {
    GraphTrace& t = state->traces[trace];
    // A first cycle has no earlier sample to measure from, so it plots nothing and only sets the
    // starting point.
    if (state->firstCycle) {
        state->previousTick = state->currentTick;
        t.lastCounter = value;
        if (remaining == 1)
            state->firstCycle = 0;
        return 0;
    }
    PlotTracePoints(window, t, value, remaining == 1, isLevel(t.choice), divisor, elapsed);
    if (remaining == 1)
        state->previousTick = state->currentTick;
    return 1;
}

// Averages come with flag 0 and get the number alone. A new peak comes with flag 1, which also
// records it in the table and shows when it happened.
void ShowGraphStatValue(HWND window, int valueItem, int timeItem, uint32_t value, const char* timeText,
                        const char* dateText, int flag, void* peaks) {
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
    SetDlgItemText(window, valueItem, text);
    if (!flag)
        return;
    // The table sits unaligned in the packed state.
    if (peaks && valueItem >= 0 && valueItem < kGraphPeakSlots)
        std::memcpy(static_cast<char*>(peaks) + valueItem * sizeof value, &value, sizeof value);
    // Each text has room for eight characters and its end; joined by a space they take at most 18
    // bytes of when.
    char time[9] = {}, date[9] = {};
    HANDYTIMETOTEXT(timeText ? timeText : "", time);
    HANDYDATETOTEXT(dateText ? dateText : "", date);
    char when[20];
    std::snprintf(when, sizeof when, "%s %s", time, date);
    SetDlgItemText(window, timeItem, when);
}

void ClearGraphPeakTimes(HWND window) {
    for (int k = 0; k < kGraphTraces; ++k)
        SetDlgItemText(window, kGraphPeakTime0 + k, " ");
}

// The ranges are 502 to 504, 511 to 512 and 551 to 558; the numbers between them belong to no
// trace.
int TraceOfCommand(WORD command) {
    if (command >= kCmdPercentLoad && command <= kCmdLoadNothing)
        return 0;
    if (command >= kCmdFrames && command <= kCmdFramesNothing)
        return 1;
    if (command >= kCmdTotalErrors && command <= kCmdErrorsNothing)
        return 2;
    return -1;
}

bool IsNothingCommand(WORD command) {
    return command == kCmdLoadNothing || command == kCmdFramesNothing || command == kCmdErrorsNothing;
}

// Command 553 belongs to trace 2, so item 5 becomes "CRC Errors". Label items start at 3, which
// leaves 0 free to mean an unknown command. The peak times of all three traces are blanked, as the
// peaks restart together.
int SelectGraphTrace(HWND window, WORD command) {
    for (const TraceText& t : kTraceTexts)
        if (t.command == command) {
            int label = kGraphLabel0 + TraceOfCommand(command);
            SetDlgItemText(window, label, t.label);
            ClearGraphPeakTimes(window);
            return label;
        }
    return 0;
}

// Makes the state only; the rate base in the other word is left alone. The fourth trace entry
// stays zero.
bool InitGraphState(HWND window, const GraphWords& words) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(GraphState));
    if (!block)
        return false;
    auto* s = static_cast<GraphState*>(GlobalLock(block));
    if (!s) {
        GlobalFree(block);
        return false;
    }
    // Makes the first sample a starting point instead of a growth from 0.
    s->firstCycle = 1;
    s->traces[0].choice = kCmdPercentLoad;
    s->traces[0].series = 6;
    s->traces[1].choice = kCmdFrames;
    s->traces[1].series = 2;
    s->traces[2].choice = kCmdTotalErrors;
    s->traces[2].series = 4;
    GlobalUnlock(block);
    SetWindowWord(window, words.state, WORD(block));
    return true;
}

// Works from the rate base, apart from the plotting, which keeps its own last counters and ticks.
// Without a rate base the statistics stay unchanged while UpdateGraph still plots.
void UpdateGraphStatistics(HWND window, const GraphSample* sample, GraphState* state, const GraphWords& words) {
    devwin::LockedRow<GraphRateBase> base(window, words.rateBase);
    if (!base.row)
        return;
    GraphRateBase& b = *base.row;
    uint32_t v[kCounters];
    valuesOf(*sample, v);
    const uint32_t now = state->currentTick;
    if (state->firstCycle) {
        // Also reached after a trace change, so averages then count from the next sample.
        b.startTick = b.lastTick = now;
        std::memcpy(b.start, v, sizeof v);
        std::memcpy(b.last, v, sizeof v);
        std::memset(b.moved, 0, sizeof b.moved);
        for (int k = 0; k < kGraphTraces; ++k) {
            SetDlgItemText(window, kGraphAverage0 + k, "0");
            SetDlgItemText(window, kGraphPeak0 + k, "0");
        }
        return;
    }
    // Unsigned differences stay right when the tick wraps: from 0xFFFFFF00 to 500 is 756 ms.
    const uint32_t sinceStart = now - b.startTick, sinceLast = now - b.lastTick;
    // Too short an interval is left unrecorded. As last and lastTick stay put, the next sample
    // covers the whole time and no growth is lost.
    if (sinceStart < 2000 || sinceLast < 2000)
        return;
    // Each difference modulo 2^32, added up since the start.
    for (int c = 0; c < kActiveUsers; ++c)
        b.moved[c] += uint32_t(v[c] - b.last[c]);
    for (int k = 0; k < kGraphTraces; ++k) {
        const WORD choice = state->traces[k].choice;
        const int c = counterOf(choice);
        if (c < 0)
            continue;
        uint32_t peak = 0, average = 0;
        if (choice == kCmdActiveUsers) {
            // A level has no growth to divide: the current number serves as both, and the peak
            // table keeps the highest.
            peak = average = v[c];
        } else if (choice == kCmdPercentLoad) {
            // Bytes times 2 over ms times 25 is the percentage of 10 Mbit/s: 1,250,000 bytes in
            // 2000 ms give 2,500,000 / 50,000 = 50.
            peak = quotient(v[c] - b.last[c], 2, uint64_t(sinceLast) * 25);
            average = quotient(b.moved[c], 2, uint64_t(sinceStart) * 25);
        } else {
            // The growth per 2000 ms, since the last sample for the peak and since the start for
            // the average.
            peak = quotient(v[c] - b.last[c], 2000, sinceLast);
            average = quotient(b.moved[c], 2000, sinceStart);
        }
        ShowGraphStatValue(window, kGraphAverage0 + k, 0, average, nullptr, nullptr, 0, nullptr);
        // Only a higher value replaces the peak, so an equal one keeps the time of the first. The
        // table is indexed by item number, 16 to 18.
        if (peak > state->peaks[kGraphPeak0 + k])
            ShowGraphStatValue(window, kGraphPeak0 + k, kGraphPeakTime0 + k, peak, sample->deviceTime,
                               sample->deviceDate, 1, state->peaks);
    }
    // Moved on only after the traces have used the old values for their peaks.
    b.lastTick = now;
    for (int c = 0; c < kActiveUsers; ++c)
        b.last[c] = v[c];
}

// The caller must have put the sample's tick into currentTick; it is only read here.
void UpdateGraph(HWND window, const GraphSample* sample, const GraphWords& words) {
    devwin::LockedRow<GraphState> locked(window, words.state);
    if (!locked.row)
        return;
    GraphState& s = *locked.row;
    // Must come before the plotting, which ends the first cycle: afterwards the rate base would
    // miss its starting sample.
    UpdateGraphStatistics(window, sample, &s, words);
    // Traces set to "Nothing" are not counted, so the last one that plots arrives with 1. With one
    // of three off, the calls get 2 and 1.
    int remaining = 0;
    for (int k = 0; k < kGraphTraces; ++k)
        if (!IsNothingCommand(s.traces[k].choice))
            ++remaining;
    if (s.firstCycle) {
        for (GraphTrace& t : s.traces)
            t.lastCounter = 0;
        s.previousTick = 0;
    }
    // Taken once before the loop, because the last plotted trace moves previousTick.
    const uint32_t elapsed = s.currentTick - s.previousTick;
    uint32_t v[kCounters];
    valuesOf(*sample, v);
    for (int k = 0; k < kGraphTraces; ++k) {
        GraphTrace& t = s.traces[k];
        const int c = counterOf(t.choice);
        if (c < 0) {
            t.lastCounter = 0;
            // Flag 0 writes just the zeros: the peak table and the peak time stay as they are.
            ShowGraphStatValue(window, kGraphAverage0 + k, 0, 0, sample->deviceTime, sample->deviceDate, 0,
                               s.peaks);
            ShowGraphStatValue(window, kGraphPeak0 + k, kGraphPeakTime0 + k, 0, sample->deviceTime,
                               sample->deviceDate, 0, s.peaks);
            continue;
        }
        if (t.choice == kCmdPercentLoad) {
            WORD load = HANDYLOADPERCENT(v[c] - t.lastCounter, elapsed);
            PlotGraphSample(load, remaining, &s, k, window, 100.0, elapsed);
        } else if (t.choice == kCmdActiveUsers) {
            PlotGraphSample(v[c], remaining, &s, k, window, 1.0, elapsed);
        } else {
            // The unsigned difference survives one wrap of the counter: from 0xFFFFFFFF to 4 is 5.
            PlotGraphSample(v[c] - t.lastCounter, remaining, &s, k, window, 1.0, elapsed);
        }
        // Also replaces what PlotGraphSample stored on a first cycle, which for Percent Load is a
        // percentage. The next difference needs the raw counter.
        t.lastCounter = v[c];
        --remaining;
    }
}

// True means that the command was known. If the state cannot be locked, the label has changed but
// the trace has not.
bool ChangeGraphTrace(HWND window, WORD command, const GraphWords& words) {
    if (!SelectGraphTrace(window, command))
        return false;
    {
        devwin::LockedRow<GraphState> locked(window, words.state);
        if (locked.row) {
            GraphState& s = *locked.row;
            // The index is valid because SelectGraphTrace has already accepted the command.
            s.traces[TraceOfCommand(command)].choice = command;
            HWND graph = GetDlgItem(window, kGraphControl);
            for (int k = 0; k < kGraphTraces; ++k) {
                // The other two traces are cleared as well, since the new first cycle restarts the
                // three together.
                WIDGGRAPHCLEARSERIES(graph, s.traces[k].series);
                // The series restart empty: nothing carried from the
                // counter a trace showed before.
                s.traces[k].carriedCount = 0;
                s.traces[k].carriedTime = 0;
            }
            // With the table at 0, the next value above 0 becomes the new peak with its own time.
            std::memset(s.peaks, 0, sizeof s.peaks);
            s.firstCycle = 1;
        }
    }
    InvalidateRect(GetDlgItem(window, kGraphControl), nullptr, TRUE);
    return true;
}

} // namespace kvar4
