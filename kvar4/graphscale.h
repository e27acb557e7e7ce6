// The performance graphs' logarithmic value axis and their axis labels,
// shared by every device library that draws a performance graph (built
// from this source into each). A position on the value axis is
// (log10(rate) + 1) x 100: 1 per second at 100, 10 at 200, 10000 at 500.
#pragma once

#include <cstdint>

#include "windows.h"

// The position of `rate` on the value axis: 0 for a rate of 0; otherwise
// the rate, divided by `divisor` when that is above 0 and not 1, as
// (log10(quotient) + 1.0) x 100.0 cut to an integer (a quotient below 1
// gives a position below 100, below 0.1 a negative one).
int32_t ScaleGraphValue(uint32_t rate, double divisor);
// One label on the value axis of the graph control at the position of
// `value` (0 for a value of 0): WIDGGRAPHYLABEL.
void AddGraphScaleLabel(HWND graph, uint32_t value, LPCSTR text);
// The value axis every performance graph sets up once its control is
// made: parameters 1000, 100, 200 and the labels "1", "10", "100", "1K",
// "10K" at their positions.
void SetUpGraphValueAxis(HWND graph);
// The points of one trace's new value on `graph`: one per whole 2000 ms
// of the carried time and `elapsed`, each the rate since the last point
// (a count per second, or a level's mean when `level`) at its position by
// `divisor`; the last point of the last trace (`lastTrace`) is flagged.
// What is left of the count and the time is carried in the two values.
void PlotCarriedPoints(HWND graph, WORD series, uint32_t value, bool level, bool lastTrace, double divisor,
                       uint32_t elapsed, uint32_t& carriedCount, uint32_t& carriedTime);
// One label on the time axis at `position`: WIDGGRAPHXLABEL.
void AddGraphTimeLabel(HWND graph, int32_t position, LPCSTR text);
// The time axis of a two-minute graph: "-120", "-100" .. "-20", "NOW" at
// positions 10 to 70.
void SetUpGraphTimeAxis(HWND graph);
