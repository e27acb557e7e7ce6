// The charting server: graph areas as child windows of the measured
// window, each showing its last complete picture.
#include "gswdll.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "graph.h"
#include "gswread.h"
#include "wingdi.h"

namespace gswdll {

namespace {

constexpr const char* kGraphClass = "GSWGraph";

// Drawing calls fill `drawing`, while WM_PAINT reads `shown`, so a repaint in the middle of a
// drawing still paints the last finished picture.
struct Graph {
    HWND area = 0;
    Picture shown;
    Picture drawing;
    bool drawingStarted = false;
};

// State shared by the calls: measuring picks the window for the next graph, and selecting picks
// the graph that drawing calls go to. Id 0 stands for no graph.
struct Server {
    int openers = 0;
    HWND measured = 0;
    WORD nextId = 1;
    WORD lastOpened = 0;
    WORD selected = 0;
    std::map<WORD, Graph> graphs;
};

Server& server() {
    // Made on first use and not deleted, so it stays valid while other statics are destroyed at
    // exit.
    static auto* s = new Server;
    return *s;
}

// An area can vanish without GSWCLOSEGRAPH, for example with its parent window. Its entry is
// dropped here at the next lookup, so callers get null and not a dead handle. The pointer holds
// until the entry is erased.
Graph* graphOf(WORD id) {
    auto it = server().graphs.find(id);
    if (it == server().graphs.end()) return nullptr;
    if (!IsWindow(it->second.area)) {
        server().graphs.erase(it);
        return nullptr;
    }
    return &it->second;
}

Graph* selectedGraph() { return graphOf(server().selected); }

// The picture being drawn, or null when no graph is selected.
Picture* drawing() {
    Graph* g = selectedGraph();
    return g ? &g->drawing : nullptr;
}

Graph* graphOfArea(HWND area) {
    for (auto& [id, g] : server().graphs)
        if (g.area == area) return &g;
    return nullptr;
}

LRESULT CALLBACK graphProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // No graph is found while CreateWindow is still running, as the handle is stored after it
        // returns; the area is then just white.
        if (Graph* g = graphOfArea(hwnd)) paintPicture(dc, r, g->shown);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool registerGraphClass() {
    WNDCLASS probe;
    if (GetClassInfo(0, kGraphClass, &probe)) return true;
    WNDCLASS wc{};
    // A change of size repaints the whole area, which is needed because heights are measured from
    // the bottom edge.
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = graphProc;
    wc.lpszClassName = kGraphClass;
    return RegisterClass(&wc) != 0;
}

// A dead or null window gives an empty rectangle, so sizes derived from it are 0.
RECT clientOf(HWND window) {
    RECT r{};
    if (IsWindow(window)) GetClientRect(window, &r);
    return r;
}

void closeGraph(WORD id) {
    auto it = server().graphs.find(id);
    if (it == server().graphs.end()) return;
    HWND area = it->second.area;
    // The entry goes before the window, so messages sent during DestroyWindow find no graph. The
    // handle was copied first because erasing ends the life of `it`.
    server().graphs.erase(it);
    if (server().selected == id) server().selected = 0;
    if (IsWindow(area)) DestroyWindow(area);
}

// The 16-colour palette of the colour codes.
COLORREF paletteColour(WORD code) {
    static const COLORREF kPalette[16] = {
        RGB(0, 0, 0),       RGB(0, 0, 170),     RGB(0, 170, 0),     RGB(0, 170, 170),
        RGB(170, 0, 0),     RGB(170, 0, 170),   RGB(170, 85, 0),    RGB(170, 170, 170),
        RGB(85, 85, 85),    RGB(85, 85, 255),   RGB(85, 255, 85),   RGB(85, 255, 255),
        RGB(255, 85, 85),   RGB(255, 85, 255),  RGB(255, 255, 85),  RGB(255, 255, 255)};
    // Codes above 15 wrap round: 17 gives colour 1.
    return kPalette[code & 15];
}

// An axis number as a person writes it: plain digits, never an exponent
// ("1000000", not "1e+06"); a fraction to six significant digits, its
// trailing zeros dropped.
std::string number(double value) {
    char text[64];
    if (!std::isfinite(value)) return "";
    if (value == std::floor(value) && std::fabs(value) < 1e18) {
        snprintf(text, sizeof text, "%.0f", value);
    } else {
        // Decimals are chosen from the power of ten: 33.3 has magnitude 1, so 4 decimals print
        // "33.3000", cut to "33.3". Large whole numbers that come this way get 0 decimals.
        int magnitude = value == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
        int decimals = std::clamp(5 - magnitude, 0, 15);
        snprintf(text, sizeof text, "%.*f", decimals, value);
        std::string t = text;
        // Without a point the zeros at the end are part of the number and must stay.
        if (t.find('.') != std::string::npos) {
            while (t.back() == '0') t.pop_back();
            if (t.back() == '.') t.pop_back();
        }
        // A tiny negative value rounds to "-0.000..." and is cut to "-0"; the sign is dropped.
        return t == "-0" ? "0" : t;
    }
    return strcmp(text, "-0") == 0 ? "0" : text;
}

void addNumbers(double x, double y, double dx, double dy, double height, double start,
                double step, WORD count, int align, bool middle) {
    Picture* p = drawing();
    if (!p) return;
    // The label height is held between 6 and 24; a NaN fails the comparison and gives 6.
    int size = height >= 6 ? static_cast<int>(height) : 6;
    if (size > 24) size = 24;
    // Position and value are computed from i and not summed up, so rounding errors do not build
    // up: start 0 and step 25 give "75" for i = 3.
    for (WORD i = 0; i < count && i < 1000; ++i)
        p->labels.push_back(Label{x + i * dx, y + i * dy, size, align, middle,
                                  number(start + i * step)});
}

}  // namespace

// Reports the finished picture, not the one being drawn. With several graphs in the window the
// lowest id wins; without one `out` is left as it was.
bool shownGraph(HWND window, ShownGraph& out) {
    for (auto& [id, g] : server().graphs) {
        if (!IsWindow(g.area) || GetParent(g.area) != window) continue;
        out = ShownGraph{};
        out.complete = g.shown.complete;
        out.rows = g.shown.rows;
        out.series = g.shown.series;
        out.values = g.shown.values;
        out.scale = g.shown.scale;
        out.height = clientOf(g.area).bottom;
        for (const Label& l : g.shown.labels) out.labels.push_back(l.text);
        return true;
    }
    return false;
}

}  // namespace gswdll

using namespace gswdll;

void GSWOPENSERVER(LPCSTR, LPCSTR) { ++server().openers; }

void GSWCLOSESERVER() {
    Server& s = server();
    // A close without an open is ignored, so the count cannot go below 0.
    if (s.openers == 0) return;
    if (--s.openers > 0) return;
    // The last opener is gone: so are the graphs it left open.
    while (!s.graphs.empty()) closeGraph(s.graphs.begin()->first);
    s.measured = 0;
}

double GSWWINDOWWIDTH(HWND window) {
    // Measuring also chooses the window that GSWOPENGRAPH will use, so it has to come first.
    server().measured = window;
    RECT r = clientOf(window);
    return r.right - r.left;
}

double GSWWINDOWHEIGHT(HWND window) {
    server().measured = window;
    RECT r = clientOf(window);
    return r.bottom - r.top;
}

WORD GSWOPENGRAPH(double x, double y, double width, double height, double, WORD, WORD, LPCSTR) {
    Server& s = server();
    if (!IsWindow(s.measured) || !registerGraphClass()) return 0;
    // Written as a negated condition so that a NaN size, which fails each comparison, is refused
    // too.
    if (!(width >= 1 && height >= 1 && width < 32768 && height < 32768 && std::isfinite(x) &&
          std::isfinite(y)))
        return 0;
    RECT host = clientOf(s.measured);
    int w = static_cast<int>(std::lround(width)), h = static_cast<int>(std::lround(height));
    int left = static_cast<int>(std::lround(x));
    // From bottom-left to top-left origin: in a window 300 high, y = 20 and a height of 200 put
    // the top at 80.
    int top = (host.bottom - host.top) - static_cast<int>(std::lround(y)) - h;
    // The counter wraps after 65535, so 0 and ids still in use are passed over.
    WORD id = s.nextId;
    while (id == 0 || s.graphs.count(id)) ++id;
    s.nextId = static_cast<WORD>(id + 1);
    HWND area = CreateWindow(kGraphClass, "", WS_CHILD | WS_VISIBLE, left, top, w, h, s.measured,
                             static_cast<HMENU>(0xF000 + (id & 0x0FFF)), 0, nullptr);
    if (!area) return 0;
    s.graphs[id].area = area;
    // Opening does not select: drawing calls reach the new graph after GSWSELECTGRAPH.
    s.lastOpened = id;
    return id;
}

void GSWSELECTGRAPH(WORD graph) {
    Server& s = server();
    s.selected = graph ? graph : s.lastOpened;
    // Drops a drawing that was not finished; the picture on screen stays. With an unknown id the
    // drawing calls that follow do nothing.
    if (Graph* g = selectedGraph()) g->drawing = Picture{};
}

void GSWCLOSEGRAPH(WORD graph) { closeGraph(graph); }

double GSWGRAPHWIDTH() {
    Graph* g = selectedGraph();
    RECT r = clientOf(g ? g->area : 0);
    return r.right - r.left;
}

double GSWGRAPHHEIGHT() {
    Graph* g = selectedGraph();
    RECT r = clientOf(g ? g->area : 0);
    return r.bottom - r.top;
}

void GSWTEXTMODE(WORD, WORD, WORD, WORD) {}

void GSWDRAWTEXT(double x, double y, WORD, WORD size, WORD align, LPCSTR text) {
    Picture* p = drawing();
    if (!p || !text) return;
    // The text is copied, and a size of 0 means 12.
    p->labels.push_back(Label{x, y, size ? size : 12, align, false, text});
}

void GSWSETDATA(WORD rows, WORD series, const double* values, const double*, const WORD*,
                const WORD*, const void*, const WORD* colours) {
    Picture* p = drawing();
    if (!p || !values) return;
    p->rows = rows;
    p->series = series;
    // Copies rows * series values, which the caller's array must hold; it may be freed after the
    // call. Without colours the series take codes 1, 2, 3 and so on.
    p->values.assign(values, values + static_cast<size_t>(rows) * series);
    p->colours.clear();
    for (WORD i = 0; i < series; ++i) p->colours.push_back(paletteColour(colours ? colours[i] : i + 1));
}

void GSWSETDOUBLE48(double scale) {
    // A scale that is not finite becomes 0, which lays the series flat on the base line.
    if (Picture* p = drawing()) p->scale = std::isfinite(scale) ? scale : 0.0;
}

void GSWDRAWAXIS(double x, double y, double length, double tick, WORD divisions, WORD orientation,
                 WORD, WORD, WORD) {
    if (Picture* p = drawing())
        p->axes.push_back(Axis{x, y, length, tick, divisions, orientation == 2});
}

void GSWXNUMBERS(double x, double y, double dx, double, double height, double start, double step,
                 WORD, WORD count, WORD, WORD, WORD) {
    // Centred under each position, hanging from y.
    addNumbers(x, y, dx, 0, height, start, step, count, 2, false);
}

void GSWYNUMBERS(double x, double y, double dy, double, double height, double start, double step,
                 WORD, WORD count, WORD, WORD, WORD) {
    // Right-aligned at x and centred on y, so each number ends level with its tick.
    addNumbers(x, y, 0, dy, height, start, step, count, 3, true);
}

void GSWDRAWBOX58(double x, double y, double dx, WORD, WORD) {
    Graph* g = selectedGraph();
    if (!g) return;
    g->drawing.plotX = x;
    g->drawing.plotY = y;
    g->drawing.plotDx = dx;
    // Set before the copy, because paintPicture skips a picture that is not complete. The repaint
    // follows with the next WM_PAINT.
    g->drawing.complete = true;
    g->shown = g->drawing;
    InvalidateRect(g->area, nullptr, TRUE);
}
