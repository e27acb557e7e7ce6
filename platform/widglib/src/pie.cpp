// "widgpie": slices clockwise from twelve o'clock in index order, each its
// value's share of the sum of all slices.
#include <cmath>
#include <vector>

#include "common.h"
#include "widglib.h"
#include "widgread.h"

namespace widglib {

namespace {

// The protocol pie of the repeater statistics windows has nine.
constexpr int kMaxSlices = 9;
constexpr double kPi = 3.14159265358979323846;

const COLORREF kDefaultColours[kMaxSlices] = {
    RGB(0, 255, 0),   RGB(0, 0, 255),   RGB(255, 0, 0),     RGB(255, 0, 255),
    RGB(255, 255, 0), RGB(0, 255, 255), RGB(192, 192, 192), RGB(128, 0, 0),
    RGB(0, 128, 0)};

// The two vectors run in parallel: entry i of each belongs to slice i. WIDGCREATEPIE gives them
// the same length, and paintPie and shownPie index colours by a position taken from values, so a
// change to one length must change the other.
struct PieState {
    std::vector<DWORD> values;
    std::vector<COLORREF> colours;
};

// The map is made on first use and never destroyed, so a lookup or erase during program exit still
// finds it intact.
std::map<HWND, PieState>& pies() {
    static auto* p = new std::map<HWND, PieState>;
    return *p;
}

PieState* pieOf(HWND hwnd) {
    auto it = pies().find(hwnd);
    return it == pies().end() ? nullptr : &it->second;
}

// The point on the ellipse at `turn` (0 at twelve o'clock, clockwise, 1 a
// whole turn).
POINT pointAt(const RECT& r, double turn) {
    // Halving in double keeps a half-pixel centre, and rounding waits until the end. For a box
    // from 0 to 109, a turn of 0.25 gives x = 54.5 + 54.5 = 109, the rightmost point. The cosine
    // is subtracted because y grows downwards.
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    double a = turn * 2 * kPi;
    return POINT{static_cast<int>(std::lround(cx + rx * std::sin(a))),
                 static_cast<int>(std::lround(cy - ry * std::cos(a)))};
}

void forgetPie(HWND hwnd) { pies().erase(hwnd); }

void paintPie(HWND hwnd, HDC dc, const RECT& client) {
    RECT r = client;
    const Look& look = lookOf(hwnd);
    HBRUSH ground = CreateSolidBrush(look.hasBackground ? look.background
                                                        : GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &r, ground);
    DeleteObject(ground);
    r.right -= 1;
    r.bottom -= 1;
    const PieState* pie = pieOf(hwnd);
    // Nine slices of up to 2^32 - 1 would overflow a 32-bit sum, but not this one.
    uint64_t sum = 0;
    if (pie)
        for (DWORD v : pie->values) sum += v;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // A window without an entry also ends here, since its sum stays zero. The other branch can
    // therefore use pie without a null check.
    if (sum == 0) {
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
        SelectObject(dc, oldBrush);
    } else {
        uint64_t before = 0;
        for (size_t i = 0; i < pie->values.size(); ++i) {
            DWORD v = pie->values[i];
            // An empty slice would start and end at the same point, which GDI draws as a full
            // ellipse.
            if (v == 0) continue;
            HBRUSH brush = CreateSolidBrush(pie->colours[i]);
            HGDIOBJ oldBrush = SelectObject(dc, brush);
            // A slice that holds the whole sum has coinciding ends too, so it is drawn as an
            // ellipse, without a radius line.
            if (v == sum) {
                Ellipse(dc, r.left, r.top, r.right, r.bottom);
            } else {
                // With values 400, 200, 100 and 100, slice 1 has before = 400 and runs from 0.5 to
                // 0.75 of the turn.
                double from = static_cast<double>(before) / sum;
                double to = static_cast<double>(before + v) / sum;
                // Pie runs counter-clockwise from its start point: start at
                // the slice's clockwise end and run back to its beginning.
                POINT start = pointAt(r, to), end = pointAt(r, from);
                ::Pie(dc, r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y);
            }
            // The brush must leave the device context before it is deleted.
            SelectObject(dc, oldBrush);
            DeleteObject(brush);
            before += v;
        }
    }
    SelectObject(dc, oldPen);
}

LRESULT CALLBACK pieProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return paintedControlMessage(hwnd, msg, wParam, lParam, paintPie, forgetPie);
}

// This exists for its side effect: the class is registered during static initialisation, with no
// call from the program.
[[maybe_unused]] const bool kRegistered = registerWidgClass("widgpie", pieProc);

}  // namespace

bool shownPie(HWND pie, ShownPie& out) {
    const PieState* p = IsWindow(pie) ? pieOf(pie) : nullptr;
    if (!p) return false;
    // Clearing out first keeps slices of an earlier call from piling up; on failure out is left
    // untouched.
    out = ShownPie{};
    for (size_t i = 0; i < p->values.size(); ++i)
        out.slices.push_back(ShownSlice{p->values[i], p->colours[i]});
    return true;
}

}  // namespace widglib

using namespace widglib;

HWND WIDGCREATEPIE(HINSTANCE instance, HWND parent, WORD id, int x, int y, int width, int height,
                   WORD, WORD slices) {
    // The upper bound also keeps the colour copy below inside kDefaultColours.
    if (slices < 1 || slices > kMaxSlices) return 0;
    HWND pie = CreateWindow("widgpie", "", WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                            static_cast<HMENU>(id), instance, nullptr);
    if (!pie) return 0;
    PieState& p = pies()[pie];
    p.values.assign(slices, 0);
    p.colours.assign(kDefaultColours, kDefaultColours + slices);
    return pie;
}

void WIDGPIESETCOLOR(HWND pie, WORD slice, COLORREF colour) {
    PieState* p = pieOf(pie);
    if (!p || slice >= p->colours.size()) return;
    p->colours[slice] = colour;
    // No erase is requested because paintPie fills the whole client area itself.
    InvalidateRect(pie, nullptr, FALSE);
}

void WIDGPIESETVALUE(HWND pie, WORD slice, DWORD value) {
    PieState* p = pieOf(pie);
    if (!p || slice >= p->values.size()) return;
    p->values[slice] = value;
    InvalidateRect(pie, nullptr, FALSE);
}
