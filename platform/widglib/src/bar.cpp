// "widgbar": a horizontal bar filled from the left in its colour on white.
#include "common.h"
#include "widglib.h"

namespace widglib {

namespace {

// One entry exists per bar made through WIDGCREATEBAR, found by window handle. A window of this
// class without an entry paints plain white, and the setters ignore it.
struct Bar {
    DWORD low = 0;
    DWORD high = 100;
    DWORD value = 0;
    COLORREF colour = RGB(0, 128, 0);
};

// Allocated once and left alive on purpose, so that the map outlasts the destruction of other
// statics at exit.
std::map<HWND, Bar>& bars() {
    static auto* b = new std::map<HWND, Bar>;
    return *b;
}

Bar* barOf(HWND hwnd) {
    auto it = bars().find(hwnd);
    return it == bars().end() ? nullptr : &it->second;
}

// The filled width: a value above the range fills it, an empty or
// inverted range shows nothing.
int filledWidth(const Bar& b, int width) {
    if (b.high <= b.low || b.value <= b.low) return 0;
    if (b.value >= b.high) return width;
    // Multiplying first, in 64 bits, keeps precision and cannot overflow: 50 in a range of 0 to
    // 200 on 120 pixels gives 50 * 120 / 200 = 30.
    uint64_t part = static_cast<uint64_t>(b.value - b.low) * static_cast<uint64_t>(width);
    return static_cast<int>(part / (b.high - b.low));
}

void forgetBar(HWND hwnd) { bars().erase(hwnd); }

void paintBar(HWND hwnd, HDC dc, const RECT& r) {
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (const Bar* b = barOf(hwnd)) {
        RECT filled = r;
        filled.right = r.left + filledWidth(*b, r.right - r.left);
        HBRUSH brush = CreateSolidBrush(b->colour);
        FillRect(dc, &filled, brush);
        DeleteObject(brush);
    }
}

LRESULT CALLBACK barProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return paintedControlMessage(hwnd, msg, wParam, lParam, paintBar, forgetBar);
}

[[maybe_unused]] const bool kRegistered = registerWidgClass("widgbar", barProc);

// No erase is requested, because paintBar lays white under the fill itself, which also clears the
// old length when a value shrinks.
void changed(HWND bar) { InvalidateRect(bar, nullptr, FALSE); }

// Candidates rise, so the first hit is the smallest: 130 gives 200. Zero gives 1 to keep the range
// non-empty, and 3000000000 gives the 32-bit maximum because 5000000000 does not fit.
DWORD niceScale(DWORD largest) {
    if (largest == 0) return 1;
    // The smallest 1, 2 or 5 x 10^k at least the largest value.
    for (uint64_t decade = 1; decade <= 1000000000ull; decade *= 10)
        for (uint64_t step : {1ull, 2ull, 5ull})
            if (step * decade >= largest && step * decade <= 0xFFFFFFFFull)
                return static_cast<DWORD>(step * decade);
    return 0xFFFFFFFFu;
}

}  // namespace

}  // namespace widglib

using namespace widglib;

HWND WIDGCREATEBAR(HINSTANCE instance, HWND parent, WORD id, int x, int y, int width, int height,
                   DWORD style, COLORREF colour) {
    // The low style bits name looks no caller relies on; the frame stays.
    HWND bar = CreateWindow("widgbar", "", WS_CHILD | WS_VISIBLE | (style & WS_BORDER), x, y,
                            width, height, parent, static_cast<HMENU>(id), instance, nullptr);
    if (bar) bars()[bar].colour = colour;
    return bar;
}

void WIDGBARSETRANGE(HWND bar, DWORD low, DWORD high) {
    Bar* b = barOf(bar);
    if (!b) return;
    b->low = low;
    b->high = high;
    changed(bar);
}

// The value is stored unclamped; filledWidth limits it when painting, so a later range change
// shows it correctly.
void WIDGBARSETVALUE(HWND bar, DWORD value) {
    Bar* b = barOf(bar);
    if (!b) return;
    b->value = value;
    changed(bar);
}

DWORD WIDGBARGETVALUE(HWND bar) {
    Bar* b = barOf(bar);
    return b ? b->value : 0;
}

// Gives the three bars one common range so that their lengths compare. Call it after setting the
// values: 130, 40 and 180 yield 0 to 200.
void WIDGBARTRIOSCALE(HWND parent, WORD rateId, WORD averageId, WORD peakId) {
    HWND trio[3] = {GetDlgItem(parent, rateId), GetDlgItem(parent, averageId),
                    GetDlgItem(parent, peakId)};
    DWORD largest = 0;
    for (HWND h : trio)
        if (Bar* b = barOf(h)) largest = b->value > largest ? b->value : largest;
    DWORD scale = niceScale(largest);
    for (HWND h : trio) WIDGBARSETRANGE(h, 0, scale);
}
