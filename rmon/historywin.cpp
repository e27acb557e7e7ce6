// The history windows' shared machinery. A window reads its control row's
// buckets, walks every sample the probe still holds (one sysUpTime get
// per sample to date it), then takes one step per sampling interval for
// the samples completed since. It shows five samples as a table or up to
// twenty as a GSWDLL graph of four series chosen from two menus.
#include "historywin.h"

#include <faultlib.h>
#include <gswdll.h>
#include <handylib.h>
#include <title.h>
#include <widglib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace rmon {

namespace {

// Window bytes.
constexpr int kCommClass = 0;      // long
constexpr int kStoreHandle = 6;    // word
constexpr int kCurrentHandle = 8;  // word
constexpr int kViewHandle = 10;    // word
constexpr int kStore = 12;         // long: the locked sample store
constexpr int kCurrent = 16;       // long: the sample being read
constexpr int kView = 20;          // long: the view state
constexpr int kSeriesHandle = 26;  // word
constexpr int kSeries = 28;        // long: the series of the four buttons
constexpr int kRecord = 32;        // long: the device record (Ethernet only)

constexpr int kTablePage = 5, kGraphPage = 20;
constexpr int kRows = 16, kColumns = 5;
constexpr int kMaxWords = 32;

// Requests. Each window has a comm class of its own and the instance
// chooses the row, so fixed ids serve every control index without one
// wrapping into another's.
constexpr uint16_t kBucketsId = 700, kTimeId = 1100;
constexpr UINT kBucketsComplete = 2044, kBucketsValue = 2117, kBucketsEnd = 2043;
constexpr UINT kWalkComplete = 2040, kWalkEnd = 2041, kTimeComplete = 2049;

#pragma pack(push, 1)
struct HistoryViewState {
    uint16_t controlIndex;
    uint16_t lastSampleIndexLow; // the layout's 16-bit field; the whole index is below
    uint16_t storedCount;
    uint16_t shownCount;
    uint8_t retry;
    uint8_t graph;
    uint16_t interval;
    uint16_t graphId;
    uint16_t menuButton;
    uint8_t timer;
    // Beyond the layout: sample indexes pass 65535 on a row sampled every
    // second within a day, so the timer step continues from all 32 bits.
    uint32_t lastSampleIndex;
    uint32_t capacity; // samples the store has room for
    uint8_t busy;      // a walk step or its time get is out
    uint8_t outage;    // a reception failure was shown
    uint8_t stopped;   // the store could not grow: no more steps
    char walkCommunity[kCommunityText];
    char timeCommunity[kCommunityText];
};
#pragma pack(pop)

struct SeriesChoice {
    uint16_t command[4];
};

HistoryViewState* viewOf(HWND hwnd) { return static_cast<HistoryViewState*>(GetWindowPtr(hwnd, kView)); }
SeriesChoice* seriesOf(HWND hwnd) { return static_cast<SeriesChoice*>(GetWindowPtr(hwnd, kSeries)); }
uint32_t* storeOf(HWND hwnd) { return static_cast<uint32_t*>(GetWindowPtr(hwnd, kStore)); }
uint32_t* currentOf(HWND hwnd) { return static_cast<uint32_t*>(GetWindowPtr(hwnd, kCurrent)); }
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kCommClass)); }

const PollAttribute kBucketAttributes[] = {
    {0, "historyControlBucketsGranted", nullptr, 0, 0},
    {0, "historyControlOwner", nullptr, 0, 0},
    {0, "historyControlInterval", nullptr, 0, 0},
};

PollRequestDef bucketsRequest(const HistoryKind& kind, PollAttribute (&attrs)[3]) {
    const uint16_t ids[] = {kind.grantedAttr, kind.ownerAttr, kind.intervalAttr};
    for (int i = 0; i < 3; ++i) {
        attrs[i] = kBucketAttributes[i];
        attrs[i].id = ids[i];
    }
    return {kBucketsId, "RMON_BUCKETS", 0, kBucketsComplete, kBucketsValue, kMsgOther, kBucketsEnd, attrs, 3};
}

PollRequestDef walkRequest(const HistoryKind& kind) {
    return {kind.walkId, kind.walkName, 0, kWalkComplete, kMsgValue, kMsgOther, kWalkEnd, kind.walkAttributes,
            kind.walkAttributeCount};
}

PollRequestDef timeRequest(const HistoryKind& kind, PollAttribute& attr) {
    attr = {kind.uptimeAttr, "sysUpTime", nullptr, 1, 0};
    return {kTimeId, "RMON_TIME", 0, kTimeComplete, kMsgValue, kMsgOther, kMsgEnd, &attr, 1};
}

// ---- Reception failures ---------------------------------------------------

// Once per outage: a probe that stops answering must not open a box at
// every sampling interval.
void receptionFailure(HWND hwnd, HistoryViewState& v) {
    if (v.outage)
        return;
    v.outage = 1;
    FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
}

// ---- The table -------------------------------------------------------------

void cellText(const HistoryTableRow& row, const uint32_t* sample, char* out, size_t size) {
    const uint32_t value = sample[row.field];
    switch (row.format) {
    case CellFormat::Empty:
        out[0] = 0;
        break;
    case CellFormat::Date:
        FormatSampleDate(value, out, size);
        break;
    case CellFormat::Clock:
        FormatSampleClock(value, out, size);
        break;
    case CellFormat::Number:
        std::snprintf(out, size, "%u", value);
        break;
    case CellFormat::Hundredths:
        std::snprintf(out, size, "%u.%02u", value / 100, value % 100);
        break;
    }
}

void showTable(const HistoryKind& kind, HWND hwnd, int position) {
    HistoryViewState* v = viewOf(hwnd);
    const uint32_t* store = storeOf(hwnd);
    if (!v || position < 0)
        return;
    for (int c = 0; c < kColumns; ++c) {
        const uint32_t at = uint32_t(position) + uint32_t(c);
        const bool shown = store && at < v->shownCount && at < v->storedCount;
        for (int r = 0; r < kRows; ++r) {
            char text[32] = "";
            if (shown)
                cellText(kind.rows[r], store + size_t(at) * kind.words, text, sizeof text);
            SetDlgItemText(hwnd, HistoryCell(c, r), text);
        }
    }
}

// ---- The graph -------------------------------------------------------------

const HistorySeries* seriesFor(const HistoryKind& kind, uint16_t command) {
    for (size_t i = 0; i < kind.seriesCount; ++i)
        if (kind.series[i].command == command)
            return &kind.series[i];
    return nullptr;
}

void drawGraph(const HistoryKind& kind, HWND hwnd, int position) {
    HistoryViewState* v = viewOf(hwnd);
    const SeriesChoice* choice = seriesOf(hwnd);
    const uint32_t* store = storeOf(hwnd);
    if (!v || !choice || !store || !v->graph || position < 0)
        return;
    const uint32_t first = uint32_t(position);
    uint32_t n = std::min<uint32_t>(v->shownCount, kGraphPage);
    n = std::min<uint32_t>(n, v->storedCount > first ? v->storedCount - first : 0);
    if (n == 0)
        return;
    double values[kGraphPage * 4] = {};
    double offsets[kGraphPage] = {};
    WORD markers[kGraphPage] = {}, styles[kGraphPage];
    std::fill(styles, styles + kGraphPage, WORD(11));
    const WORD colours[4] = {1, 2, 4, 13};

    // The window's own graph: with two history windows in graph view, the
    // one opened last is not necessarily this one.
    GSWSELECTGRAPH(v->graphId);
    const double W = GSWGRAPHWIDTH(), H = GSWGRAPHHEIGHT();
    GSWTEXTMODE(2, 0, 150, 0);
    GSWDRAWTEXT(0.5 * W, 0.99 * H, 1, 18, 2, kind.graphTitle);
    double top = 5.0;
    for (int b = 0; b < 4; ++b) {
        const HistorySeries* s = seriesFor(kind, choice->command[b]);
        if (!s || s->field < 0)
            continue;
        for (uint32_t i = 0; i < n; ++i) {
            // Counters are unsigned: one past 2^31 is a large count, not a
            // negative one.
            const double value = double(store[size_t(first + i) * kind.words + size_t(s->field)]) * s->factor;
            values[i * 4 + uint32_t(b)] = value;
            top = std::max(top, value);
        }
    }
    GSWSETDATA(WORD(n), 4, values, offsets, markers, styles, nullptr, colours);
    const double M = HistoryAxisMaximum(top);
    const double x0 = 0.15 * W, y0 = 0.08 * H;
    const double dx = 0.8 * W / double(std::max<uint32_t>(n - 1, 1));
    GSWSETDOUBLE48(0.8 * H / M);
    GSWDRAWAXIS(x0, y0, 0.8 * W, 0.02 * H, WORD(n - 1), 0, 0, 2, 0);
    GSWDRAWAXIS(x0, y0, 0.8 * H, 0.02 * H, 5, 2, 4, 2, 0);
    GSWXNUMBERS(x0, 0.5 * y0, dx, 0.6 * W / n, 0.4 * y0, double(store[size_t(first) * kind.words + kind.sampleField]),
                1.0, 0, WORD(n), 0, 18, 4);
    GSWYNUMBERS(0.8 * x0, y0, 0.16 * H, 0.7 * x0, H / 30, 0.0, M / 5, 0, 6, 0, 12, 0);
    GSWDRAWBOX58(x0, y0, dx, 99, 0);
}

int barMax(HWND hwnd, int id) {
    int low = 0, high = 0;
    GetScrollRange(GetDlgItem(hwnd, id), SB_CTL, &low, &high);
    return high;
}
int barPos(HWND hwnd, int id) { return GetScrollPos(GetDlgItem(hwnd, id), SB_CTL); }

// The view shown, redrawn at its bar's position.
void redrawView(const HistoryKind& kind, HWND hwnd) {
    HistoryViewState* v = viewOf(hwnd);
    if (!v)
        return;
    if (v->graph)
        drawGraph(kind, hwnd, std::min(barPos(hwnd, kHistGraphBar), barMax(hwnd, kHistGraphBar)));
    else
        showTable(kind, hwnd, std::min(barPos(hwnd, kHistTableBar), barMax(hwnd, kHistTableBar)));
}

void setRanges(HWND hwnd, uint32_t stored) {
    const struct {
        int id, page;
    } bars[] = {{kHistTableBar, kTablePage}, {kHistGraphBar, kGraphPage}};
    for (const auto& b : bars) {
        HWND bar = GetDlgItem(hwnd, b.id);
        const int high = stored < uint32_t(b.page) ? 0 : int(stored - uint32_t(b.page));
        SetScrollRange(bar, SB_CTL, 0, high, TRUE);
        EnableWindow(bar, stored >= uint32_t(b.page) ? TRUE : FALSE);
    }
}

// ---- Requests ----------------------------------------------------------------

void walkStep(const HistoryKind& kind, HWND hwnd, HistoryViewState& v, uint16_t count, const uint32_t* subids) {
    const char* community = nullptr;
    if (kind.walkCommunity) {
        community = v.walkCommunity;
        SETCOMMUNITYNAME(classOf(hwnd), community);
    }
    v.busy = 1;
    if (!StartPollRequest(classOf(hwnd), hwnd, walkRequest(kind), count, subids, 1, community))
        v.busy = 0;
}

void startTime(const HistoryKind& kind, HWND hwnd, HistoryViewState& v) {
    PollAttribute attr;
    const char* community = nullptr;
    if (kind.timeWithRecordCommunity) {
        community = v.timeCommunity;
        SETCOMMUNITYNAME(classOf(hwnd), community);
    }
    if (!StartPollRequest(classOf(hwnd), hwnd, timeRequest(kind, attr), 0, nullptr, 0, community))
        v.busy = 0;
}

void startTimer(HWND hwnd, HistoryViewState& v) {
    if (v.timer || v.stopped)
        return;
    if (HANDYSTARTTIMER(hwnd, std::max<DWORD>(v.interval, 1)) == 0)
        v.timer = 1;
}

// How a walk ended: past the table, at another row's sample, or short of
// both because a read failed.
enum class WalkEnd { TableEnd, NextRow, Failed };

void finishWalk(const HistoryKind& kind, HWND hwnd, HistoryViewState& v, WalkEnd how) {
    v.busy = 0;
    // A step that reached the end of the row's samples was answered, even
    // with nothing new: the outage is over, and the next one is told.
    if (how != WalkEnd::Failed)
        v.outage = 0;
    if (v.storedCount == 0) {
        if (how == WalkEnd::Failed) {
            // Not a row without samples: the probe did not answer. The
            // timer tries again, so the window does not stay empty for good.
            startTimer(hwnd, v);
        } else if (how == WalkEnd::TableEnd || kind.boxOnNextRow) {
            // The row has no sample: the window stays without data and
            // without a timer. One started after a failed first walk stops
            // here, so the box is not shown again at every interval.
            if (v.timer) {
                HANDYSTOPTIMER(hwnd);
                v.timer = 0;
            }
            MessageBox(hwnd, "First sample not yet completed", "RMON History", MB_OK);
        }
        return;
    }
    // Only samples that arrived are shown: never the empty slots of
    // buckets granted but not filled.
    v.shownCount = v.storedCount;
    redrawView(kind, hwnd);
    EnableWindow(GetDlgItem(hwnd, kHistViewGraph), TRUE);
    startTimer(hwnd, v);
}

bool growStore(const HistoryKind& kind, HWND hwnd, HistoryViewState& v, uint32_t wanted) {
    if (wanted <= v.capacity)
        return true;
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, kStoreHandle));
    if (!block)
        return false;
    GlobalUnlock(block);
    HGLOBAL grown = GlobalReAlloc(block, DWORD(size_t(wanted) * kind.words * sizeof(uint32_t)),
                                  GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) {
        SetWindowPtr(hwnd, kStore, GlobalLock(block));
        return false;
    }
    SetWindowWord(hwnd, kStoreHandle, WORD(grown));
    SetWindowPtr(hwnd, kStore, GlobalLock(grown));
    v.capacity = wanted;
    return true;
}

void onSample(const HistoryKind& kind, HWND hwnd) {
    HistoryViewState* vp = viewOf(hwnd);
    uint32_t* sample = currentOf(hwnd);
    if (!vp || !sample)
        return;
    HistoryViewState& v = *vp;
    v.outage = 0;
    if (sample[kind.indexField] != v.controlIndex) {
        std::memset(sample, 0, size_t(kind.words) * sizeof(uint32_t));
        finishWalk(kind, hwnd, v, WalkEnd::NextRow);
        return;
    }
    const uint32_t n = v.storedCount + 1u;
    if (n > v.capacity && v.capacity < kHistoryMaxSamples &&
        !growStore(kind, hwnd, v, std::min<uint32_t>(std::max(n, v.capacity + v.capacity / 2), kHistoryMaxSamples))) {
        // What is stored stays on screen; the window only stops collecting.
        v.stopped = 1;
        HANDYSTOPTIMER(hwnd);
        v.timer = 0;
        v.busy = 0;
        v.shownCount = v.storedCount;
        redrawView(kind, hwnd);
        MessageBox(hwnd, "Memory exhausted - cannot collect more samples", "RMON History", MB_OK);
        return;
    }
    sample[kind.timeField] += sample[kind.startField] / 100;
    v.storedCount = uint16_t(AppendSample(storeOf(hwnd), v.storedCount, v.capacity, sample, kind.words));
    v.lastSampleIndex = sample[kind.sampleField];
    v.lastSampleIndexLow = uint16_t(v.lastSampleIndex);
    setRanges(hwnd, v.storedCount);
    std::memset(sample, 0, size_t(kind.words) * sizeof(uint32_t));
    if (v.storedCount == kTablePage + 1 && !v.graph)
        showTable(kind, hwnd, 0);
    walkStep(kind, hwnd, v, 0, nullptr);
}

void onWalkEnd(const HistoryKind& kind, HWND hwnd, LONG status) {
    HistoryViewState* v = viewOf(hwnd);
    if (!v)
        return;
    if (!isNormalEnd(status)) {
        if (!v->retry) {
            // One more step from where the walk stood: one lost answer
            // does not end the first walk.
            v->retry = 1;
            walkStep(kind, hwnd, *v, 0, nullptr);
            return;
        }
        receptionFailure(hwnd, *v);
        // The box is modal: the window may have gone under it.
        if (IsWindow(hwnd))
            finishWalk(kind, hwnd, *v, WalkEnd::Failed);
        return;
    }
    finishWalk(kind, hwnd, *v, WalkEnd::TableEnd);
}

// ---- Commands ----------------------------------------------------------------

void setSeriesButtons(HWND hwnd, bool show) {
    for (int id = kHistSeriesFirst; id <= kHistSeriesLast; ++id)
        ShowWindow(GetDlgItem(hwnd, id), show ? SW_SHOWNA : SW_HIDE);
}

void showTableChildren(HWND hwnd, bool show) {
    for (int id = 4; id <= kHistTableBar; ++id)
        if (HWND c = GetDlgItem(hwnd, id))
            ShowWindow(c, show ? SW_SHOWNA : SW_HIDE);
}

void closeGraph(HistoryViewState& v) {
    GSWSELECTGRAPH(v.graphId);
    GSWCLOSEGRAPH(v.graphId);
    GSWCLOSESERVER();
    v.graphId = 0;
}

void toggleGraph(const HistoryKind& kind, HWND hwnd) {
    HistoryViewState* v = viewOf(hwnd);
    if (!v)
        return;
    if (!v->graph) {
        v->graph = 1;
        SetDlgItemText(hwnd, kHistViewGraph, "View Table");
        showTableChildren(hwnd, false);
        GSWOPENSERVER("", "C");
        if (HWND server = FindWindow("GS_Server", "Graphics Server"))
            ShowWindow(server, SW_HIDE);
        const double width = GSWWINDOWWIDTH(hwnd), height = GSWWINDOWHEIGHT(hwnd);
        v->graphId = GSWOPENGRAPH(0.01 * width, 0.2 * height, 0.98 * width, 0.7 * height, 1000.0, 2, 0, "HISTGRAPH");
        ShowWindow(GetDlgItem(hwnd, kHistGraphBar), SW_SHOWNA);
        drawGraph(kind, hwnd, std::min(barPos(hwnd, kHistGraphBar), barMax(hwnd, kHistGraphBar)));
        setSeriesButtons(hwnd, true);
        return;
    }
    closeGraph(*v);
    SetDlgItemText(hwnd, kHistViewGraph, "View Graph");
    ShowWindow(GetDlgItem(hwnd, kHistGraphBar), SW_HIDE);
    v->graph = 0;
    showTable(kind, hwnd, std::min(barPos(hwnd, kHistTableBar), barMax(hwnd, kHistTableBar)));
    setSeriesButtons(hwnd, false);
    showTableChildren(hwnd, true);
}

void onSeriesCommand(const HistoryKind& kind, HWND hwnd, const HistorySeries& s) {
    HistoryViewState* v = viewOf(hwnd);
    SeriesChoice* choice = seriesOf(hwnd);
    if (!v || !choice || v->menuButton < kHistSeriesFirst || v->menuButton > kHistSeriesLast)
        return;
    choice->command[v->menuButton - kHistSeriesFirst] = s.command;
    SetDlgItemText(hwnd, v->menuButton, s.text);
    drawGraph(kind, hwnd, std::min(barPos(hwnd, kHistGraphBar), barMax(hwnd, kHistGraphBar)));
}

// Both bars keep one position, a sample number; the bar that moved says
// which view is redrawn.
void onScroll(const HistoryKind& kind, HWND hwnd, WPARAM code, LPARAM lParam) {
    HWND bar = static_cast<HWND>(HIWORD(lParam));
    const bool graph = bar == GetDlgItem(hwnd, kHistGraphBar);
    if (!graph && bar != GetDlgItem(hwnd, kHistTableBar))
        return;
    const int id = graph ? kHistGraphBar : kHistTableBar;
    const int page = graph ? kGraphPage : kTablePage;
    const int high = barMax(hwnd, id);
    int pos = barPos(hwnd, id);
    switch (code) {
    case SB_LINELEFT:
        if (pos - 1 < 0)
            return;
        pos -= 1;
        break;
    case SB_LINERIGHT:
        pos = std::min(pos + 1, high);
        break;
    case SB_PAGELEFT:
        pos = std::max(pos - page, 0);
        break;
    case SB_PAGERIGHT:
        pos = std::min(pos + page, high);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The thumb at the end of its bar shows the last page.
        pos = std::clamp(int(LOWORD(lParam)), 0, high);
        break;
    default:
        return;
    }
    SetScrollPos(GetDlgItem(hwnd, kHistTableBar), SB_CTL, pos, TRUE);
    SetScrollPos(GetDlgItem(hwnd, kHistGraphBar), SB_CTL, pos, TRUE);
    if (graph)
        drawGraph(kind, hwnd, pos);
    else
        showTable(kind, hwnd, pos);
}

void onTimer(const HistoryKind& kind, HWND hwnd) {
    HistoryViewState* v = viewOf(hwnd);
    // A step still out (a slow probe, a short interval) is not started
    // over: its answers would mix with the new step's.
    if (!v || v->busy || v->stopped)
        return;
    const uint32_t instance[2] = {v->controlIndex, v->lastSampleIndex};
    walkStep(kind, hwnd, *v, 2, instance);
}

void onDestroy(HWND hwnd) {
    HistoryViewState* v = viewOf(hwnd);
    const bool graph = v && v->graph;
    HANDYSTOPTIMER(hwnd);
    CloseClass(hwnd, kCommClass);
    if (graph)
        closeGraph(*v);
    FreeLockedBlock(hwnd, kViewHandle, kView);
    FreeLockedBlock(hwnd, kStoreHandle, kStore);
    FreeLockedBlock(hwnd, kCurrentHandle, kCurrent);
    FreeLockedBlock(hwnd, kSeriesHandle, kSeries);
    HANDYCLOSEHELP(hwnd, "rmon");
}

// ---- Creation ----------------------------------------------------------------

struct LabelColour {
    int id;
    COLORREF colour;
};

bool createChildren(const HistoryKind& kind, HWND hwnd) {
    constexpr DWORD kCentre = SS_CENTER, kRight = SS_RIGHT;
    const ChildControl head[] = {
        {kHistTableBar, "scrollbar", "", 90, 292, 400, 17, SBS_HORZ | WS_VISIBLE | WS_DISABLED},
        {kHistGraphBar, "scrollbar", "", 79, 314, 390, 17, SBS_HORZ | WS_DISABLED},
        {kHistCancel, "button", "Cancel", 420, 370, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
        {kHistHelp, "button", "Help", 350, 370, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
        {kHistViewGraph, "button", "View Graph", 235, 370, 86, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
        {126, "shadow", "", 15, 345, 90, 21, 1},
        {127, "shadow", "", 15, 370, 90, 21, 1},
        {128, "shadow", "", 110, 345, 90, 21, 1},
        {129, "shadow", "", 110, 370, 90, 21, 1},
        {3, nullptr, "Interface:", 220, 8, 55, 16, 0},
        {kHistInterface, nullptr, "", 275, 8, 175, 16, 0},
        {123, nullptr, "Index:", kind.indexX[0], 24, kind.indexW[0], 16, 0},
        {kHistIndex, nullptr, "", kind.indexX[1], 24, kind.indexW[1], 16, kRight},
        {kHistOwner, nullptr, "", kind.indexX[2], 24, kind.indexW[2], 16, 0},
    };
    if (!CreateChildControls(hwnd, g_instance, head, sizeof head / sizeof head[0]))
        return false;
    for (int b = 0; b < 4; ++b) {
        const HistorySeries* s = seriesFor(kind, kind.initialChoice[b]);
        SetDlgItemText(hwnd, kHistSeriesFirst + b, s ? s->text : "");
    }
    static const LabelColour kColours[] = {
        {126, 0xFF0000}, {127, 0xFF00}, {128, 0xFF}, {129, 0xFF00FF}};
    for (const LabelColour& c : kColours)
        WIDGSETSHADOWCOLOR(GetDlgItem(hwnd, c.id), c.colour);
    // The banner reaches a little under the headings beside it: they are
    // drawn over it, so that they read whole.
    for (int id : {3, 123}) {
        WIDGSETTEXTCOLOR(GetDlgItem(hwnd, id), 0xFF0000);
        BringWindowToTop(GetDlgItem(hwnd, id));
    }
    static const int kRowY[kRows] = {50, 65, 80, 96, 111, 126, 141, 156, 171, 186, 202, 217, 232, 247, 262, 277};
    for (int r = 0; r < kRows; ++r) {
        const ChildControl label = {kind.rows[r].labelId, nullptr, kind.rows[r].label, 10, kRowY[r], 80, 16, WS_BORDER};
        if (!CreateChildControls(hwnd, g_instance, &label, 1))
            return false;
    }
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            const ChildControl cell = {HistoryCell(c, r), nullptr, "",    90 + 80 * c, kRowY[r], 80, 16,
                                       DWORD(WS_BORDER | (r < 3 ? kCentre : kRight))};
            if (!CreateChildControls(hwnd, g_instance, &cell, 1))
                return false;
        }
    return true;
}

HWND fail(HWND hwnd, HINSTANCE instance, bool memory) {
    if (memory)
        FAULTSHOWID(instance, kStrLowMemory, hwnd);
    DestroyWindow(hwnd);
    return 0;
}

} // namespace

double HistoryAxisMaximum(double top) {
    top = std::max(top, 5.0);
    double p = 1e-12;
    while (p <= top)
        p *= 10.0;
    double m = p;
    while (m / 2 > top)
        m /= 2;
    return m;
}

void FormatSampleDate(uint32_t seconds, char* out, size_t size) {
    TimeFields t = {};
    HANDYSPLITTIME(seconds, &t);
    std::snprintf(out, size, "%2.2u/%2.2u/%2.2u", unsigned(t.month), unsigned(t.day), unsigned(t.year % 100));
}

void FormatSampleClock(uint32_t seconds, char* out, size_t size) {
    TimeFields t = {};
    HANDYSPLITTIME(seconds, &t);
    std::snprintf(out, size, "%2.2u:%2.2u:%2.2u", unsigned(t.hour), unsigned(t.minute), unsigned(t.second));
}

uint32_t AppendSample(uint32_t* store, uint32_t stored, uint32_t capacity, const uint32_t* sample, uint16_t words) {
    if (!store || capacity == 0)
        return stored;
    if (stored >= capacity) {
        std::memmove(store, store + words, size_t(capacity - 1) * words * sizeof(uint32_t));
        stored = capacity - 1;
    }
    std::memcpy(store + size_t(stored) * words, sample, size_t(words) * sizeof(uint32_t));
    return stored + 1;
}

HWND CreateHistoryWindowOf(const HistoryKind& kind, HWND parent, HINSTANCE instance, int32_t index, int x, int y,
                           DeviceRecord* record) {
    if (!record || index < 1 || index > 65535 || kind.words > kMaxWords)
        return 0;
    HWND hwnd = CreateWindow(kind.className, kind.caption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, 500, 415, parent,
                             0, instance, nullptr);
    if (!hwnd)
        return 0;
    if (!TITLECREATEDEVICE(instance, hwnd, 0, 5, 5, kHistBanner, record->agent.ip, 0, record->community, "sysName"))
        return fail(hwnd, instance, false);
    if (!KeepLockedBlock(hwnd, kSeriesHandle, kSeries, sizeof(SeriesChoice)))
        return fail(hwnd, instance, true);
    if (!OpenProbeClass(hwnd, GetDlgItem(hwnd, kHistBanner), record, kCommClass))
        return fail(hwnd, instance, false);
    if (kind.keepsRecord)
        SetWindowPtr(hwnd, kRecord, record);
    if (!KeepLockedBlock(hwnd, kViewHandle, kView, sizeof(HistoryViewState)))
        return fail(hwnd, instance, true);
    HistoryViewState* v = viewOf(hwnd);
    v->controlIndex = uint16_t(index);
    // The communities as they are now: a later change of agent in the
    // interfaces window must not turn this window to another probe's.
    ProbeCommunity(record, v->walkCommunity);
    std::snprintf(v->timeCommunity, sizeof v->timeCommunity, "%s", record->community);
    std::memcpy(seriesOf(hwnd)->command, kind.initialChoice, sizeof kind.initialChoice);
    if (!createChildren(kind, hwnd))
        return fail(hwnd, instance, false);
    SetInterfaceText(hwnd, kHistInterface, record, record->selectedIf);
    char text[16];
    std::snprintf(text, sizeof text, "%u", unsigned(index));
    SetDlgItemText(hwnd, kHistIndex, text);
    if (!KeepLockedBlock(hwnd, kCurrentHandle, kCurrent, size_t(kind.words) * sizeof(uint32_t)))
        return fail(hwnd, instance, true);
    PollAttribute attrs[3];
    const uint32_t instanceArcs[1] = {uint32_t(index)};
    StartPollRequest(classOf(hwnd), hwnd, bucketsRequest(kind, attrs), 1, instanceArcs, 0, nullptr);
    return hwnd;
}

LRESULT HistoryWindowProc(const HistoryKind& kind, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kBucketsValue: {
        HistoryViewState* v = viewOf(hwnd);
        if (!v || !lParam)
            return 0;
        if (wParam == kind.grantedAttr)
            v->shownCount = uint16_t(std::min<uint32_t>(NumberValue(lParam), kHistoryMaxSamples));
        else if (wParam == kind.intervalAttr)
            v->interval = uint16_t(std::min<uint32_t>(NumberValue(lParam), 0xFFFF));
        else if (wParam == kind.ownerAttr) {
            char owner[128];
            CopyStringValue(lParam, owner, sizeof owner);
            SetDlgItemText(hwnd, kHistOwner, owner);
        }
        return 0;
    }
    case kBucketsComplete: {
        HistoryViewState* v = viewOf(hwnd);
        if (!v)
            return 0;
        const uint32_t capacity = std::max<uint32_t>(v->shownCount, 1);
        if (!KeepLockedBlock(hwnd, kStoreHandle, kStore, size_t(capacity) * kind.words * sizeof(uint32_t))) {
            FAULTSHOWID(g_instance, kStrLowMemory, hwnd);
            DestroyWindow(hwnd);
            return 0;
        }
        v->capacity = capacity;
        const uint32_t start[2] = {v->controlIndex, 0};
        walkStep(kind, hwnd, *v, 2, start);
        return 0;
    }
    case kBucketsEnd:
        if (HistoryViewState* v = viewOf(hwnd))
            receptionFailure(hwnd, *v);
        return 0;
    case kMsgValue: {
        uint32_t* sample = currentOf(hwnd);
        HistoryViewState* v = viewOf(hwnd);
        if (!sample || !v || !lParam)
            return 0;
        if (wParam == kind.uptimeAttr) {
            sample[kind.timeField] = HANDYGETTIME() - NumberValue(lParam) / 100;
            return 0;
        }
        if (kind.compositeAttr && wParam == kind.compositeAttr) {
            for (size_t i = 0; i < kind.fieldCount; ++i)
                if (kind.fields[i].attr == wParam)
                    sample[kind.fields[i].field] = CountOf(CompositeValue(lParam));
            return 0;
        }
        for (size_t i = 0; i < kind.fieldCount; ++i)
            if (kind.fields[i].attr == wParam)
                sample[kind.fields[i].field] = NumberValue(lParam);
        return 0;
    }
    case kWalkComplete:
        if (HistoryViewState* v = viewOf(hwnd))
            startTime(kind, hwnd, *v);
        return 0;
    case kTimeComplete:
        onSample(kind, hwnd);
        return 0;
    case kMsgEnd:
        // The sample's date could not be read: the walk stops here, the
        // samples so far are shown, and the timer takes it up again from
        // the last stored sample.
        if (HistoryViewState* v = viewOf(hwnd)) {
            receptionFailure(hwnd, *v);
            if (!IsWindow(hwnd)) // closed under the box
                return 0;
            if (uint32_t* sample = currentOf(hwnd))
                std::memset(sample, 0, size_t(kind.words) * sizeof(uint32_t));
            finishWalk(kind, hwnd, *v, WalkEnd::Failed);
        }
        return 0;
    case kWalkEnd:
        onWalkEnd(kind, hwnd, LONG(lParam));
        return 0;
    case WM_TIMER:
        onTimer(kind, hwnd);
        return 0;
    case WM_HSCROLL:
        onScroll(kind, hwnd, wParam, lParam);
        return 0;
    case WM_COMMAND:
        switch (wParam) {
        case kHistHelp:
            HANDYSHOWHELP(hwnd, 134, "rmon");
            return 0;
        case kHistCancel:
            DestroyWindow(hwnd);
            return 0;
        case kHistViewGraph:
            toggleGraph(kind, hwnd);
            return 0;
        case 126:
        case 127:
        case 128:
        case 129:
            if (HistoryViewState* v = viewOf(hwnd)) {
                v->menuButton = uint16_t(wParam);
                HANDYTRACKMENU(g_instance, GetDlgItem(hwnd, int(wParam)), hwnd,
                               wParam <= 127 ? kind.upperMenu : kind.lowerMenu);
            }
            return 0;
        default:
            // Only the series this window can draw are taken; another
            // command leaves the button and the graph as they are.
            if (const HistorySeries* s = seriesFor(kind, uint16_t(wParam))) {
                onSeriesCommand(kind, hwnd, *s);
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    case WM_SHOWWINDOW:
        if (wParam) {
            const HistoryViewState* v = viewOf(hwnd);
            if (v && v->graph) {
                ShowChildren(hwnd, 0, 3);
                ShowChildren(hwnd, kHistTableBar + 1, kHistOwner);
            } else {
                ShowChildren(hwnd, 0, kHistOwner);
            }
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        onDestroy(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
