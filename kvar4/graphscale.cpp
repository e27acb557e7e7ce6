// The graphs' value axis and labels (graphscale.h).
#include "graphscale.h"

#include <widglib.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// (log10(v) + 1) x 100, cut toward zero to a 32-bit integer.
int32_t positionOf(double v) {
    // A value of 250 gives (2.3979 + 1) x 100 = 339.79, cut to 339.
    double p = (std::log10(v) + 1.0) * 100.0;
    // Both limits are tested before the cast, because converting a double outside the range of
    // int32_t is undefined in C++.
    if (!(p > double(std::numeric_limits<int32_t>::min())))  // also NaN
        return std::numeric_limits<int32_t>::min();
    if (p >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(p);
}

} // namespace

int32_t ScaleGraphValue(uint32_t rate, double divisor) {
    // log10(0) is minus infinity, so without this test a zero rate would land on the lowest 32-bit
    // position instead of 0.
    if (rate == 0)
        return 0;
    double v = double(rate);
    if (divisor > 0.0 && divisor != 1.0)
        v /= divisor;
    return positionOf(v);
}

void AddGraphScaleLabel(HWND graph, uint32_t value, LPCSTR text) {
    WIDGGRAPHYLABEL(graph, value == 0 ? 0 : positionOf(double(value)), text);
}

void SetUpGraphValueAxis(HWND graph) {
    WIDGGRAPHSETPARAMA(graph, 1000);
    WIDGGRAPHSETPARAMB(graph, 100);
    WIDGGRAPHSETPARAMC(graph, 200);
    static const struct {
        uint32_t value;
        const char* text;
    } scale[] = {{1, "1"}, {10, "10"}, {100, "100"}, {1000, "1K"}, {10000, "10K"}};
    for (const auto& s : scale)
        AddGraphScaleLabel(graph, s.value, s.text);
}

void PlotCarriedPoints(HWND graph, WORD series, uint32_t value, bool level, bool lastTrace, double divisor,
                       uint32_t elapsed, uint32_t& carriedCount, uint32_t& carriedTime) {
    auto clamp32 = [](uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(v); };
    // A count adds up; a level (load, users) adds up weighted by its time,
    // so that each point shows its mean over the point's two seconds.
    uint64_t ms = uint64_t(carriedTime) + elapsed;
    // The product is taken in 64 bits, since a level times its milliseconds can pass 32 bits.
    uint64_t count = uint64_t(carriedCount) + (level ? uint64_t(value) * elapsed : uint64_t(value));
    uint64_t rate = 0;
    if (ms)
        rate = level ? count / ms : count * 1000 / ms;
    const LONG position = LONG(ScaleGraphValue(clamp32(rate), divisor));
    // What one point takes out of the carried sum. A count of 500 over 5000 ms is a rate of 100,
    // so two points take 200 each, and 100 is carried with the remaining 1000 ms.
    const uint64_t perPoint = level ? rate * 2000 : rate * 2;
    LONG point = 0;
    WORD last = 0;
    while (ms >= 2000) {
        ++point;
        ms -= 2000;
        if (lastTrace && ms < 2000)
            last = 1;
        WIDGGRAPHADDPOINT(graph, series, position, 2, last, point);
        // The rate was rounded down, so the part lost in rounding stays in the count and goes into
        // the next call.
        count -= std::min(count, perPoint);
    }
    carriedTime = uint32_t(ms);
    carriedCount = clamp32(count);
}

void AddGraphTimeLabel(HWND graph, int32_t position, LPCSTR text) { WIDGGRAPHXLABEL(graph, position, text); }

void SetUpGraphTimeAxis(HWND graph) {
    static const char* const times[] = {"-120", "-100", "-80", "-60", "-40", "-20", "NOW"};
    for (int i = 0; i < 7; ++i)
        AddGraphTimeLabel(graph, int32_t(10 * (i + 1)), times[i]);
}
