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
// seconds (1 when missing); 0 or less is 1, more than `longest` is
// `longest` (a window whose timer alone keeps the interval passes its own).
long TimerIntervalFromIni(long longest = kLongestTimerInterval);

// The nine bars, ids 1 to 9 (row r = 0..2 has 1 + 3r interval, 2 + 3r
// average, 3 + 3r peak, in green, blue and magenta), at x 73, rows at y
// top, top + 42 and top + 84, 174 x 13, range 0..100, in WIDGLIB's bar
// style `style`. False at the first that cannot be made.
bool CreateTimerBars(HWND hwnd, HINSTANCE instance, int top = 74, DWORD style = 0x00000021);
// Brings each row's three bars to one scale.
void ScaleTimerBars(HWND hwnd);
// A run cleared: every bar at range 0..0 and value 0, the three peak-time
// cells from `firstPeakCell` one blank each (none when it is 0), and the
// start cells showing today's date and the time now.
void ClearTimerBars(HWND hwnd, int firstPeakCell, int startDateId, int startTimeId);
// The start cells: today's date and the time now.
void ShowTimerStart(HWND hwnd, int startDateId, int startTimeId);
// WM_PAINT: the black frames of the rows, their labels and the legend, and
// the legend's three squares in the bars' colours; `dy` moves them all
// down from where they stand under bars made at top 74.
void PaintTimerFrames(HWND hwnd, int dy = 0);
// The interval prompt: offers the interval cell's text in WIDGPROMPTTIME
// ("New Timer Interval:"). An accepted interval of 0:00:01 to `longest`
// shows in the cell, goes to `seconds` and answers true; another one is
// refused with a box naming the range and the running interval stays;
// cancelled: false.
bool PromptTimerInterval(HINSTANCE instance, HWND hwnd, int intervalId, long& seconds,
                         long longest = kLongestTimerInterval);

} // namespace devwin
