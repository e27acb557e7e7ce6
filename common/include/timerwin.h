// What the timer statistics windows of the device libraries share (ORLN's
// and LOOPMON's): three rows of three bars, the interval, the average of
// the run and the peak, each row on one scale; the frames and the legend
// they draw; clearing a run's bars; and the interval from the platform
// ini. Compiled into each user; helpers that create take its instance.
#pragma once

#include "windows.h"

namespace devwin {

// The longest interval a request's signed 16-bit period carries (9:06:07).
constexpr long kLongestTimerInterval = 32767;
// The interval the platform ini gives: WIN.INI's [OpenView] "ovinistring"
// names the ini, whose [OpenView] "BackgroundInterval" is the number of
// seconds (1 when missing); 0 or less is 1, more than the longest is the
// longest.
long TimerIntervalFromIni();

// The nine bars, ids 1 to 9 (row r = 0..2 has 1 + 3r interval, 2 + 3r
// average, 3 + 3r peak, in green, blue and magenta), at x 73, rows at y 74,
// 116 and 158, 174 x 13, range 0..100. False at the first that cannot be
// made.
bool CreateTimerBars(HWND hwnd, HINSTANCE instance);
// Brings each row's three bars to one scale.
void ScaleTimerBars(HWND hwnd);
// A run cleared: every bar at range 0..0 and value 0, the three peak-time
// cells from `firstPeakCell` one blank each, and the start cells showing
// today's date and the time now.
void ClearTimerBars(HWND hwnd, int firstPeakCell, int startDateId, int startTimeId);
// The start cells: today's date and the time now.
void ShowTimerStart(HWND hwnd, int startDateId, int startTimeId);
// WM_PAINT: the black frames of the rows, their labels and the legend, and
// the legend's three squares in the bars' colours.
void PaintTimerFrames(HWND hwnd);

} // namespace devwin
