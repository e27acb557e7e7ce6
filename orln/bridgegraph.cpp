// The bridge performance graph's children, sampling and statistics
// (bridgegraph.h).
#include "bridgegraph.h"

#include <devwin.h>
#include <handylib.h>
#include <widglib.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace bridgegraph {

namespace {

constexpr DWORD kValueItem = SS_CENTER | WS_BORDER;
constexpr DWORD kPushButton = BS_PUSHBUTTON | WS_TABSTOP;

// Text colours of each row's value items: the colours of series 6, 8, 4
// and 2 (green, orange, red, blue).
const COLORREF kRowColours[kTraces] = {0x00FF00, 0x0080FF, 0x0000FF, 0xFF0000};

bool isNothing(WORD command) {
    return command == kCmdForwardedNothing || command == kCmdFilteredNothing || command == kCmdErrorsNothing ||
           command == kCmdFourthNothing;
}
// A trace that plots: a counter command (a trace the window lacks has
// command 0).
bool plots(WORD command) { return command != 0 && !isNothing(command); }

// The trace of a menu command, or -1.
int traceOf(WORD command) {
    switch (command) {
    case kCmdForwarded: case kCmdForwardedNothing: return 0;
    case kCmdFiltered: case kCmdFilteredNothing: return 1;
    case kCmdErrors: case kCmdErrorsNothing: return 2;
    case kCmdFourth: case kCmdFourthNothing: return 3;
    default: return -1;
    }
}

// InLessDiscarded has no field of its own: it is worked out here from two stored counts, so it is
// right only once both have arrived for the sample.
uint32_t counterValue(const Reply& r, Counter c) {
    switch (c) {
    case Counter::In: return r.framesIn;
    case Counter::Out: return r.framesOut;
    case Counter::Discarded: return r.framesDiscarded;
    case Counter::Errors: return r.errors;
    case Counter::InLessDiscarded: return r.framesIn - r.framesDiscarded;
    }
    return 0;
}

// The counter trace k plots now (its command is a counter command).
uint32_t traceCounter(const Params& p, const Reply& r, int k) { return counterValue(r, p.counters[k]); }

// A count per 2000 ms: 64-bit, 0 without time, and 1 when it comes out 0
// although the counter moved.
uint32_t per2000(uint32_t moved, uint32_t ms) {
    // The product needs 64 bits: moved * 2000 passes 32 bits once moved reaches 2147484. For
    // example, 30 frames in 5000 ms give 12, while 1 frame in 5000 ms divides to 0 and is raised
    // to 1 below, so slight traffic still shows.
    uint64_t q = ms ? uint64_t(moved) * 2000 / ms : 0;
    if (q == 0 && moved != 0)
        q = 1;
    // With ms of 2000 or more the quotient cannot exceed moved, so the cap matters only for
    // shorter intervals.
    return q > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(q);
}

void showNumber(HWND window, int item, uint32_t value) {
    kvar4::ShowGraphStatValue(window, item, 0, value, nullptr, nullptr, 0, nullptr);
}

void clearPeakTimes(HWND window) {
    for (int k = 0; k < kTraces; ++k)
        SetDlgItemText(window, kPeakTime0 + k, " ");
}

// The peak table sits unaligned in the packed XEWVQM form: read and
// written by copy.
template <typename State>
char* peakTable(State& s) {
    return reinterpret_cast<char*>(&s) + offsetof(State, peaks);
}
// item is the child id of a peak item (kPeak0 + k), not the trace number: the table is indexed by
// control id, four bytes an entry.
template <typename State>
uint32_t peakOf(State& s, int item) {
    uint32_t v;
    std::memcpy(&v, peakTable(s) + item * sizeof v, sizeof v);
    return v;
}
template <typename State>
void setPeak(State& s, int item, uint32_t v) {
    std::memcpy(peakTable(s) + item * sizeof v, &v, sizeof v);
}

// Works out each plotting trace's rate since the last update, its peak and its average since the
// start. It must run before plotSample ends the first cycle, because firstCycle is what makes it
// take the baselines.
template <typename State>
void updateStatistics(const Params& p, HWND window, State& s, const Reply& r) {
    devwin::LockedRow<Statistics> locked(window, p.statisticsWord);
    if (!locked.row)
        return;
    Statistics& st = *locked.row;
    const uint32_t now = s.currentTick;
    if (s.firstCycle) {
        st.startTick = st.lastTick = now;
        for (int k = 0; k < kTraces; ++k) {
            // A trace that does not plot gets baseline 0. That value is not used later, since
            // choosing a counter for the trace sets firstCycle again and brings all four baselines
            // back through here.
            const uint32_t v = plots(s.traces[k].choice) ? traceCounter(p, r, k) : 0;
            st.traces[k].start = st.traces[k].last = v;
            SetDlgItemText(window, kAverage0 + k, "0");
            SetDlgItemText(window, kPeak0 + k, "0");
        }
        return;
    }
    // Unsigned differences stay right when the tick count wraps: from 0xFFFFFF00 to 0x00000700 is
    // 2048 ms.
    const uint32_t sinceStart = now - st.startTick, sinceLast = now - st.lastTick;
    // Returning here leaves lastTick and the last counters as they were, so a sample that comes
    // too early is not lost: the next update covers the longer interval.
    if (sinceStart < 2000 || sinceLast < 2000)
        return;
    for (int k = 0; k < kTraces; ++k) {
        if (!plots(s.traces[k].choice))
            continue;
        const uint32_t v = traceCounter(p, r, k);
        const uint32_t current = per2000(v - st.traces[k].last, sinceLast);
        // Strictly greater, so a rate that only equals the peak keeps the time at which the peak
        // was first reached.
        if (current > peakOf(s, kPeak0 + k)) {
            // ShowGraphStatValue stores the peak through a pointer: by copy.
            uint32_t peaks[20];
            std::memcpy(peaks, peakTable(s), sizeof peaks);
            kvar4::ShowGraphStatValue(window, kPeak0 + k, kPeakTime0 + k, current, r.deviceTime, r.deviceDate, 1,
                                      peaks);
            // The call above worked on the local copy, which is dropped. Without this store the
            // next sample would be compared with the old peak.
            setPeak(s, kPeak0 + k, current);
        }
        // The average spans the whole run from the first cycle and is not a mean of the single
        // rates: 600 frames in 60000 ms show 20.
        showNumber(window, kAverage0 + k, per2000(v - st.traces[k].start, sinceStart));
        st.traces[k].last = v;
    }
    // Set once after the loop, so that the tick and the last counters, moved on above, describe
    // the same sample.
    st.lastTick = now;
}

// Plots one sample from the reply block. currentTick must have been set before, as both the
// statistics and the elapsed time are taken from it.
template <typename State>
void plotSample(const Params& p, HWND window, State& s, const Reply& r) {
    updateStatistics(p, window, s, r);
    // Counts the plotting traces still to come, this one included. At 1 the loop is at the last of
    // them, where the work done once per sample belongs. If no trace plots, firstCycle stays set.
    int remaining = 0;
    for (const kvar4::GraphTrace& t : s.traces)
        if (plots(t.choice))
            ++remaining;
    if (s.firstCycle) {
        for (kvar4::GraphTrace& t : s.traces)
            t.lastCounter = 0;
        s.previousTick = 0;
    }
    // Taken once before the loop, so every trace is plotted with the same interval even though
    // previousTick changes at the last one. In the first cycle it is not used.
    const uint32_t elapsed = s.currentTick - s.previousTick;
    for (int k = 0; k < kTraces; ++k) {
        kvar4::GraphTrace& t = s.traces[k];
        if (!plots(t.choice)) {
            t.lastCounter = 0;
            // A nonzero choice here is one of the Nothing commands, whose row is reset. Choice 0
            // marks a trace the window lacks, and its items are left alone.
            if (t.choice) {
                SetDlgItemText(window, kAverage0 + k, "0");
                SetDlgItemText(window, kPeak0 + k, "0");
                setPeak(s, kPeak0 + k, 0);
                SetDlgItemText(window, kPeakTime0 + k, " ");
            }
            continue;
        }
        const uint32_t counter = traceCounter(p, r, k);
        const uint32_t delta = counter - t.lastCounter;
        if (s.firstCycle) {
            // Only the baselines: the flag ends at the last trace to plot.
            s.previousTick = s.currentTick;
            // Clearing the flag at an earlier trace would send the later ones to the plotting
            // branch with lastCounter 0, and a counter at 50000 would be drawn as a jump of 50000.
            if (remaining == 1)
                s.firstCycle = 0;
        } else {
            kvar4::PlotTracePoints(window, t, delta, remaining == 1, false, 1.0, elapsed);
            if (remaining == 1)
                s.previousTick = s.currentTick;
        }
        t.lastCounter = counter;
        --remaining;
    }
}

// Allocates the zeroed state block, fills in the traces and stores the handle in the window word.
// On failure the word is left unchanged and no block is kept.
template <typename State>
bool initState(HWND window, int word, WORD bridgePort, bool threeOnly) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(State));
    if (!block)
        return false;
    auto* s = static_cast<State*>(GlobalLock(block));
    if (!s) {
        GlobalFree(block);
        return false;
    }
    if constexpr (std::is_same_v<State, OrlnGraphState>)
        s->bridgePort = bridgePort;
    s->firstCycle = 1;
    const WORD commands[kTraces] = {kCmdForwarded, kCmdFiltered, kCmdErrors, kCmdFourth};
    // With three traces the second takes series 2, which the missing fourth leaves free.
    const WORD series[kTraces] = {6, WORD(threeOnly ? 2 : 8), 4, 2};
    for (int k = 0; k < kTraces; ++k)
        if (!(threeOnly && k == 3)) {
            s->traces[k].choice = commands[k];
            s->traces[k].series = series[k];
        }
    GlobalUnlock(block);
    // From here the window word holds the only handle to the block, and FreeBlocks releases it.
    SetWindowWord(window, word, WORD(block));
    return true;
}

// Changing one trace restarts all of them, because they share firstCycle and the tick baselines.
// False means that the command is not a trace command, or that the window lacks the trace or its
// state.
template <typename State>
bool changeTrace(const Params& p, HWND window, WORD command) {
    const int k = traceOf(command);
    if (k < 0)
        return false;
    devwin::LockedRow<State> locked(window, p.stateWord);
    if (!locked.row || locked.row->traces[k].series == 0)
        return false;
    State& s = *locked.row;
    SetDlgItemText(window, kTraceButton0 + k, isNothing(command) ? "Nothing" : p.chosenTexts[k]);
    clearPeakTimes(window);
    s.traces[k].choice = command;
    HWND graph = GetDlgItem(window, kGraph);
    for (kvar4::GraphTrace& t : s.traces) {
        if (t.series)
            WIDGGRAPHCLEARSERIES(graph, t.series);
        // The series restart empty: nothing carried from before.
        t.carriedCount = 0;
        t.carriedTime = 0;
    }
    std::memset(peakTable(s), 0, sizeof s.peaks);
    // Makes the next sample take new baselines and put "0" back into the average and peak items.
    // Until then those items show their old numbers.
    s.firstCycle = 1;
    InvalidateRect(graph, nullptr, TRUE);
    return true;
}

// Needs both the state and the reply block, and does nothing when either is absent.
template <typename State>
void plotLocked(const Params& p, HWND window, bool clearCounters) {
    devwin::LockedRow<State> state(window, p.stateWord);
    devwin::LockedRow<Reply> reply(window, p.replyWord);
    if (!state.row || !reply.row)
        return;
    plotSample(p, window, *state.row, *reply.row);
    // Cleared only after plotting. Where TakeCounter adds, replies of 10, 20, 30 and 40 make 100,
    // and without the clearing the next round would start from 100 instead of 0.
    if (clearCounters)
        reply.row->framesIn = reply.row->framesOut = reply.row->framesDiscarded = reply.row->errors = 0;
}

template <typename State>
void setTick(const Params& p, HWND window) {
    devwin::LockedRow<State> state(window, p.stateWord);
    if (state.row)
        state.row->currentTick = GetTickCount();
}

void freeWord(HWND window, int word) {
    if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(window, word))) {
        GlobalFree(block);
        // Zeroing the word makes a second call harmless, since the handle would otherwise be freed
        // twice.
        SetWindowWord(window, word, 0);
    }
}

bool allocWord(HWND window, int word, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block)
        return false;
    SetWindowWord(window, word, WORD(block));
    return true;
}

} // namespace

// The plain form ignores bridgePort and has four traces. In the other form, port 0 gives a window
// with three traces and any other port gives four.
bool InitState(const Params& p, HWND window, WORD bridgePort) {
    if (p.form == StateForm::Plain)
        return initState<XewGraphState>(window, p.stateWord, 0, false);
    return initState<OrlnGraphState>(window, p.stateWord, bridgePort, bridgePort == 0);
}

bool AllocBlocks(const Params& p, HWND window) {
    // If the second allocation fails, the reply block stays in its window word, so FreeBlocks must
    // still be called.
    return allocWord(window, p.replyWord, sizeof(Reply)) && allocWord(window, p.statisticsWord, sizeof(Statistics));
}

// Words that hold 0 are skipped, so this also suits a window whose blocks were only partly set up.
void FreeBlocks(const Params& p, HWND window) {
    for (int word : {p.stateWord, p.replyWord, p.statisticsWord})
        freeWord(window, word);
}

// Stops at the first child that cannot be created and returns false. Children made before that are
// left to the window.
bool CreateChildren(const Params& p, HWND window, HINSTANCE instance) {
    const devwin::ChildControl fixed[] = {
        {kTimeLabel, nullptr, "Time in Seconds", 68, 75, 85, 13, SS_CENTER},
        {kTraceButton0, "shadow", p.buttonTexts[0], 235, 36, 95, 25, 1},
        {kTraceButton0 + 1, "shadow", p.buttonTexts[1], 235, 62, 95, 25, 1},
        {kTraceButton0 + 2, "shadow", p.buttonTexts[2], 235, 88, 95, 25, 1},
        {kTraceButton0 + 3, "shadow", p.buttonTexts[3], 235, 114, 95, 25, 1},
        {kAverageHead, "STATIC", "Avg.", 332, 10, 65, 26, kValueItem},
        {kPeakHead, "STATIC", "Peak", 397, 10, 65, 26, kValueItem},
        {kPeakTimeHead, "STATIC", "Peak Time", 462, 10, 100, 26, kValueItem},
        {kDetailButton, "button", "Detail", 350, 172, 70, 20, kPushButton},
        {kHelpButton, "button", "Help", 440, 151, 55, 20, kPushButton},
        {kCancelButton, "button", "Cancel", 440, 172, 55, 20, kPushButton},
    };
    if (!devwin::CreateChildControls(window, instance, fixed))
        return false;
    for (int k = 0; k < kTraces; ++k) {
        // Gives 36, 62, 88 and 114, the same tops as the four trace buttons, so each row lines up
        // with its button.
        const int y = 36 + 26 * k;
        const devwin::ChildControl row[] = {
            {kAverage0 + k, nullptr, "", 332, y, 65, 26, kValueItem},
            {kPeak0 + k, nullptr, "", 397, y, 65, 26, kValueItem},
            {kPeakTime0 + k, nullptr, "", 462, y, 100, 26, kValueItem},
        };
        if (!devwin::CreateChildControls(window, instance, row))
            return false;
        for (const devwin::ChildControl& c : row)
            WIDGSETTEXTCOLOR(GetDlgItem(window, c.id), kRowColours[k]);
    }
    return kvar4::CreatePerformanceGraph(window, instance, 8, 89, 215, 83);
}

void ShowChildren(HWND window) { devwin::ShowChildren(window, 0, kLastChild); }

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // A stock pen is not deleted. The former pen is put back before EndPaint gives up the device
    // context.
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveTo(dc, 232, 0);
    LineTo(dc, 232, 225);
    SelectObject(dc, old);
    EndPaint(window, &ps);
}

// To be called before PlotSample: the intervals are measured between these ticks, not between the
// moments of plotting.
void SetCurrentTick(const Params& p, HWND window) {
    if (p.form == StateForm::Plain)
        setTick<XewGraphState>(p, window);
    else
        setTick<OrlnGraphState>(p, window);
}

// With add the value is summed onto the field, so that several replies can make up one sample;
// otherwise it replaces the field.
void TakeCounter(const Params& p, HWND window, Counter which, uint32_t value, bool add) {
    devwin::LockedRow<Reply> reply(window, p.replyWord);
    if (!reply.row)
        return;
    Reply& r = *reply.row;
    switch (which) {
    case Counter::In: r.framesIn = add ? r.framesIn + value : value; break;
    case Counter::Out: r.framesOut = add ? r.framesOut + value : value; break;
    case Counter::Discarded: r.framesDiscarded = add ? r.framesDiscarded + value : value; break;
    case Counter::Errors: r.errors = add ? r.errors + value : value; break;
    // Derived from In and Discarded when it is read, so there is nothing to store.
    case Counter::InLessDiscarded: break;
    }
}

void TakeDeviceText(const Params& p, HWND window, bool date, LPARAM value) {
    devwin::LockedRow<Reply> reply(window, p.replyWord);
    // A null value keeps the text that came last.
    if (!reply.row || !value)
        return;
    char* field = date ? reply.row->deviceDate : reply.row->deviceTime;
    HANDYVALUETOTEXT(1, reinterpret_cast<const void*>(value), field, sizeof reply.row->deviceTime);
}

void PlotSample(const Params& p, HWND window, bool clearCounters) {
    if (p.form == StateForm::Plain)
        plotLocked<XewGraphState>(p, window, clearCounters);
    else
        plotLocked<OrlnGraphState>(p, window, clearCounters);
}

// Zeroes the four counts but keeps the device's time and date texts.
void ClearCounters(const Params& p, HWND window) {
    devwin::LockedRow<Reply> reply(window, p.replyWord);
    if (reply.row)
        reply.row->framesIn = reply.row->framesOut = reply.row->framesDiscarded = reply.row->errors = 0;
}

bool ChangeTrace(const Params& p, HWND window, WORD command) {
    return p.form == StateForm::Plain ? changeTrace<XewGraphState>(p, window, command)
                                      : changeTrace<OrlnGraphState>(p, window, command);
}

// False tells the caller that the id was not handled here, as with kDetailButton.
bool OnButton(const Params& p, HWND window, HINSTANCE instance, int id) {
    if (id >= kTraceButton0 && id < kTraceButton0 + kTraces) {
        HANDYTRACKMENU(instance, GetDlgItem(window, id), window, p.menus[id - kTraceButton0]);
        return true;
    }
    if (id == kHelpButton) {
        HANDYSHOWHELP(window, p.helpTopic, p.helpFile);
        return true;
    }
    if (id == kCancelButton) {
        // The window handle is no longer valid after this, so nothing may use it before returning.
        DestroyWindow(window);
        return true;
    }
    return false;
}

} // namespace bridgegraph
