// "widggraph": the scrolling performance graph. Values arrive already on
// the graph's own (logarithmic) scale, 0 at the bottom to the y range at
// the top; the time axis holds x range / 100 points, the newest at "NOW"
// on the right, and older points shift left until they fall off.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "common.h"
#include "widglib.h"
#include "widgread.h"

namespace widglib {

namespace {

// Time-axis units between two neighbouring points: a range of 7000 spans 70 steps and shows 71
// points.
constexpr LONG kUnitsPerPoint = 100;
constexpr int kLabelWidth = 28;
constexpr int kLabelHeight = 12;

struct Series {
    WORD number = 0;
    std::deque<LONG> points;  // oldest first
};

// The defaults hold until the creator or a setter replaces them. Grid steps are in the units of
// their axis, while keep counts stored points per series.
struct Graph {
    LONG xRange = 7000;
    LONG yRange = 570;
    LONG gridX = 1000;
    LONG gridY = 100;
    size_t keep = 200;
    bool grid = true;
    int margin = 3;
    std::vector<Series> series;
    // X label positions count points from the left end, y label positions are values on the
    // graph's scale.
    std::vector<std::pair<LONG, std::string>> xLabels, yLabels;
};

std::map<HWND, Graph>& graphs() {
    static auto* g = new std::map<HWND, Graph>;
    return *g;
}

Graph* graphOf(HWND hwnd) {
    auto it = graphs().find(hwnd);
    return it == graphs().end() ? nullptr : &it->second;
}

COLORREF seriesColour(WORD series) {
    switch (series) {
    case 2: return RGB(0, 0, 255);
    case 4: return RGB(255, 0, 0);
    case 6: return RGB(0, 160, 0);
    case 8: return RGB(255, 128, 0);
    default: return RGB(0, 0, 0);
    }
}

// Maps graph units to pixels inside area. Values off the scale are clamped to its ends, so they
// draw along the edge. Both ranges must not be negative, because clamp needs its limits in order.
struct Plot {
    RECT area;
    LONG xRange, yRange;
    int x(LONG units) const {
        units = std::clamp<LONG>(units, 0, xRange);
        // The product is taken in 64 bits so that it cannot overflow. With left 31, a width of 400
        // and a range of 7000, 3500 units give 31 + 200 = 231.
        return area.left + static_cast<int>(static_cast<int64_t>(units) *
                                             (area.right - area.left) / std::max<LONG>(xRange, 1));
    }
    int y(LONG value) const {
        value = std::clamp<LONG>(value, 0, yRange);
        // Pixels grow downwards, so the height is taken off the bottom: with bottom 220, a height
        // of 200 and a range of 570, value 285 lies at 220 - 100 = 120.
        return area.bottom - static_cast<int>(static_cast<int64_t>(value) *
                                              (area.bottom - area.top) / std::max<LONG>(yRange, 1));
    }
};

// There is one label per position: a second text for the same position replaces the first. Null
// text blanks the label but keeps its entry.
void setLabel(std::vector<std::pair<LONG, std::string>>& labels, LONG position, LPCSTR text) {
    for (auto& l : labels)
        if (l.first == position) {
            l.second = text ? text : "";
            return;
        }
    labels.emplace_back(position, text ? text : "");
}

void drawLabel(HDC dc, int x, int y, const std::string& text, UINT align) {
    SetTextAlign(dc, align);
    TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

LONG pointsOnAxis(const Graph& g) { return g.xRange / kUnitsPerPoint; }

// The oldest point still on the axis: the newest stands at "NOW" and each
// older one a point left, down to the axis' left end.
size_t firstShown(const Graph& g, const Series& s) {
    // One more than the number of steps, as both ends of the axis carry a point. With 200 points
    // stored and 70 steps, drawing starts at index 200 - 71 = 129.
    size_t onAxis = static_cast<size_t>(pointsOnAxis(g)) + 1;
    return s.points.size() > onAxis ? s.points.size() - onAxis : 0;
}

void forgetGraph(HWND hwnd) { graphs().erase(hwnd); }

void paintGraph(HWND hwnd, HDC dc, const RECT& r) {
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const Graph* g = graphOf(hwnd);
    if (!g) return;
    // Room is left for y labels at the left, x labels below and half a label above, so that the
    // topmost y label fits. A 300 by 200 control with margin 3 gets left 31, top 9, right 289 and
    // bottom 185.
    Plot plot{RECT{r.left + g->margin + kLabelWidth, r.top + g->margin + kLabelHeight / 2,
                   r.right - g->margin - 8, r.bottom - g->margin - kLabelHeight},
              g->xRange, g->yRange};
    HGDIOBJ oldFont = SelectObject(dc, WIDGGETFONT());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));

    if (g->grid) {
        HPEN grey = CreatePen(PS_SOLID, 1, RGB(200, 200, 200));
        HGDIOBJ old = SelectObject(dc, grey);
        // Lines start one step in and stop short of the range: 7000 with step 1000 gives six, at
        // 1000 to 6000. The test for a positive step inside the condition also prevents an endless
        // loop.
        for (LONG u = g->gridX; g->gridX > 0 && u < g->xRange; u += g->gridX) {
            MoveTo(dc, plot.x(u), plot.area.top);
            LineTo(dc, plot.x(u), plot.area.bottom);
        }
        for (LONG v = g->gridY; g->gridY > 0 && v < g->yRange; v += g->gridY) {
            MoveTo(dc, plot.area.left, plot.y(v));
            LineTo(dc, plot.area.right, plot.y(v));
        }
        SelectObject(dc, old);
        DeleteObject(grey);
    }
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveTo(dc, plot.area.left, plot.area.top);
    LineTo(dc, plot.area.left, plot.area.bottom);
    // LineTo omits its last pixel, so the axis needs one more to reach the right edge.
    LineTo(dc, plot.area.right + 1, plot.area.bottom);
    SelectObject(dc, oldPen);

    for (const auto& [position, text] : g->xLabels)
        drawLabel(dc, plot.x(position * kUnitsPerPoint), plot.area.bottom + 1, text,
                  TA_CENTER | TA_TOP);
    for (const auto& [position, text] : g->yLabels)
        drawLabel(dc, plot.area.left - 3, plot.y(position) - kLabelHeight / 2, text,
                  TA_RIGHT | TA_TOP);

    // Set only after the labels are drawn, because they lie outside the plot area and would be cut
    // off. The added 1 keeps the right and bottom edge pixels visible.
    IntersectClipRect(dc, plot.area.left, plot.area.top, plot.area.right + 1, plot.area.bottom + 1);
    LONG points = pointsOnAxis(*g);
    for (const Series& s : g->series) {
        if (s.points.empty()) continue;
        HPEN pen = CreatePen(PS_SOLID, 1, seriesColour(s.number));
        HGDIOBJ old = SelectObject(dc, pen);
        size_t n = s.points.size(), from = firstShown(*g, s);
        for (size_t i = from; i < n; ++i) {
            // The newest point has age 0 and stands at the right end. With 70 steps, three points
            // have ages 2, 1 and 0 and lie at 6800, 6900 and 7000 units, so each new value moves
            // the older ones a step left.
            LONG age = static_cast<LONG>(n - 1 - i);
            int px = plot.x((points - age) * kUnitsPerPoint), py = plot.y(s.points[i]);
            if (i == from)
                MoveTo(dc, px, py);
            else
                LineTo(dc, px, py);
        }
        // A single point has only been moved to and would leave no mark, so a line one pixel long
        // makes it visible.
        if (n == 1) LineTo(dc, plot.x(points * kUnitsPerPoint) + 1, plot.y(s.points[0]));
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK graphProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return paintedControlMessage(hwnd, msg, wParam, lParam, paintGraph, forgetGraph);
}

[[maybe_unused]] const bool kRegistered = registerWidgClass("widggraph", graphProc);

// Finds a series by number. The pointer goes into the vector, so it holds only until another
// series is added.
Series* seriesOf(Graph& g, WORD number, bool create) {
    for (Series& s : g.series)
        if (s.number == number) return &s;
    if (!create) return nullptr;
    g.series.push_back(Series{number, {}});
    return &g.series.back();
}

std::vector<ShownLabel> byPosition(const std::vector<std::pair<LONG, std::string>>& labels) {
    std::vector<ShownLabel> out;
    for (const auto& [position, text] : labels) out.push_back(ShownLabel{position, text});
    std::stable_sort(out.begin(), out.end(), [](const ShownLabel& a, const ShownLabel& b) {
        return a.position < b.position;
    });
    return out;
}

}  // namespace

// Reports what paintGraph would show: the same visible points, the same colours, and the labels
// sorted by position. When the handle is no live graph it returns false and leaves out untouched.
bool shownGraph(HWND graph, ShownGraph& out) {
    const Graph* g = IsWindow(graph) ? graphOf(graph) : nullptr;
    if (!g) return false;
    out = ShownGraph{};
    out.xRange = g->xRange;
    out.yRange = g->yRange;
    for (const Series& s : g->series) {
        ShownSeries shown{s.number, seriesColour(s.number), {}};
        shown.points.assign(s.points.begin() + static_cast<std::ptrdiff_t>(firstShown(*g, s)),
                            s.points.end());
        out.series.push_back(std::move(shown));
    }
    out.xLabels = byPosition(g->xLabels);
    out.yLabels = byPosition(g->yLabels);
    return true;
}

}  // namespace widglib

using namespace widglib;

// The unnamed parameters are ignored. size packs the width in its low word and the height in its
// high word.
HWND WIDGCREATEGRAPH(HINSTANCE instance, HWND parent, LONG, LONG xRange, LONG, LONG yRange, LONG,
                     int x, int y, DWORD size, WORD id, WORD grid, WORD margin) {
    // Refused before a window exists: the time axis needs at least one whole step, and the value
    // scale must be positive.
    if (xRange < kUnitsPerPoint || yRange <= 0) return 0;
    HWND graph = CreateWindow("widggraph", "", WS_CHILD | WS_VISIBLE, x, y, LOWORD(size),
                              HIWORD(size), parent, static_cast<HMENU>(id), instance, nullptr);
    if (!graph) return 0;
    Graph& g = graphs()[graph];
    g.xRange = xRange;
    g.yRange = yRange;
    g.grid = grid != 0;
    g.margin = margin;
    return graph;
}

// Sets the spacing of the vertical grid lines. 0 or less draws none, and the change shows at the
// next repaint.
void WIDGGRAPHSETPARAMA(HWND graph, LONG value) {
    if (Graph* g = graphOf(graph)) g->gridX = value;
}

void WIDGGRAPHSETPARAMB(HWND graph, LONG value) {
    if (Graph* g = graphOf(graph)) g->gridY = value;
}

// Values below 1 count as 1. Stored points are not trimmed here but when the series next gets a
// point.
void WIDGGRAPHSETPARAMC(HWND graph, LONG value) {
    if (Graph* g = graphOf(graph)) g->keep = value > 0 ? static_cast<size_t>(value) : 1;
}

// The first point for a new number creates its series.
void WIDGGRAPHADDPOINT(HWND graph, WORD series, LONG value, WORD, WORD, LONG) {
    Graph* g = graphOf(graph);
    if (!g) return;
    Series* s = seriesOf(*g, series, true);
    s->points.push_back(value);
    // A small limit never starves the axis: with keep at 10 and a range of 7000, 71 points still
    // stay.
    size_t keep = std::max<size_t>(g->keep, static_cast<size_t>(g->xRange / kUnitsPerPoint) + 1);
    while (s->points.size() > keep) s->points.pop_front();
    // No erase is asked for, since paintGraph fills the background itself.
    InvalidateRect(graph, nullptr, FALSE);
}

void WIDGGRAPHCLEARSERIES(HWND graph, WORD series) {
    Graph* g = graphOf(graph);
    if (!g) return;
    // The emptied series stays in the list and so keeps its place in the drawing order. An unknown
    // number creates nothing.
    if (Series* s = seriesOf(*g, series, false)) s->points.clear();
    InvalidateRect(graph, nullptr, FALSE);
}

void WIDGGRAPHXLABEL(HWND graph, LONG position, LPCSTR text) {
    Graph* g = graphOf(graph);
    if (!g) return;
    // The position counts points from the left end, so with a range of 7000, 70 is the right end.
    setLabel(g->xLabels, position, text);
    InvalidateRect(graph, nullptr, FALSE);
}

void WIDGGRAPHYLABEL(HWND graph, LONG position, LPCSTR text) {
    Graph* g = graphOf(graph);
    if (!g) return;
    setLabel(g->yLabels, position, text);
    InvalidateRect(graph, nullptr, FALSE);
}
