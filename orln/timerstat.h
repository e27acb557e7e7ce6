// The timer statistics window's interval (timerstat.cpp).
#pragma once

namespace orln {

// The longest interval a request's signed 16-bit period carries (9:06:07).
constexpr long kLongestTimerInterval = 32767;
// The interval the platform ini gives: WIN.INI's [OpenView] "ovinistring"
// names the ini, whose [OpenView] "BackgroundInterval" is the number of
// seconds (1 when missing); 0 or less is 1, more than the longest is the
// longest.
long TimerIntervalFromIni();

} // namespace orln
