// What the timer statistics and board summary windows of the template
// libraries share (BRK3's, and BRIDGE's, BRX's, MINITORV's and FEROSNMP's
// as they come): a new run of a three-counter timer statistics window, its
// interval prompt, and removing one row of a summary. Each works on the
// window's own words and children and takes the instance from the window.
#pragma once

#include "windows.h"

namespace brk3 {

// The timer statistics window's words: the chain's template (0), the
// sample block (2), the interval in seconds (long 6); its children: the
// bars 1 to 9, the start date 17 and time 18, the interval 21. The level
// (0 device, 1 board, 2 port) is the low word of the window's style.
constexpr int kTimerWordChain = 0, kTimerWordSample = 2, kTimerWordOutstanding = 4, kTimerLongInterval = 6;
constexpr int kTimerIdStartDate = 17, kTimerIdStartTime = 18, kTimerIdInterval = 21;
// The idle number of the chain at each level.
constexpr WORD kTimerIdle[3] = {428, 429, 430};
// The longest intervals: the window's own timer keeps the interval (no
// request carries it), so the ini's "BackgroundInterval" may go as far as
// the interval cell shows (99:59:59), the prompt as far as it takes a time
// (23:59:59).
constexpr long kTimerLongestFromIni = 99L * 3600 + 59 * 60 + 59, kTimerLongestEntered = 23L * 3600 + 59 * 60 + 59;

// Starts a new run: the 32-byte sample block cleared, the nine bars at 0
// with range 0..0, today's date and the time now as the start, the chain
// idle with no reply awaited, and the window sent WM_TIMER (its first
// sample; none when a failure has stopped its chain). Nothing without a
// block; "Low on memory." (1022) when it cannot be locked.
void ResetTimerStats(HWND window);
// The interval prompt ("New Timer Interval:" over the interval's text):
// an accepted interval of at least one second shows, becomes long 6, starts
// a new run and the window's timer again at that interval; an interval of
// 0:00:00 is refused with a box naming the range and nothing changes;
// cancelled: nothing.
void AskTimerInterval(HWND window);
// Removes row `row` of a board summary: its state (19 + row) and bar
// (31 + row), those that exist; rows 0 to 11 only (no other row has
// children, and their ids would name other controls). The caller removes
// the row's number cell, if it has one.
void DestroySummaryRow(HWND window, int row);

} // namespace brk3
