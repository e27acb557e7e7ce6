/*
 * Answers every time question through one replaceable clock pointer, which starts at the system
 * clock. The free functions read whatever clock is installed, except the real monotonic time,
 * which goes straight to the machine. The system clock breaks down local time with the C library
 * and the machine's zone, while the manual clock uses the calendar arithmetic here and its own
 * offset.
 */
#include "clock.h"

#include <time.h>

namespace hubclock {

namespace {

SystemClock g_system;
Clock* g_current = &g_system;

DateTime fromWallMs(int64_t ms, int offsetMinutes) {
    int64_t local = ms + static_cast<int64_t>(offsetMinutes) * 60000;
    // Rounds down for times before 1970 too, so rest is never negative: -1 ms gives day -1 and
    // rest 86399999, which is 23:59:59.999.
    int64_t days = local >= 0 ? local / 86400000 : -((-local + 86399999) / 86400000);
    int64_t rest = local - days * 86400000;
    DateTime dt{};
    civilFromDays(days, dt.year, dt.month, dt.day);
    dt.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    dt.hour = static_cast<int>(rest / 3600000);
    dt.minute = static_cast<int>(rest / 60000 % 60);
    dt.second = static_cast<int>(rest / 1000 % 60);
    dt.millisecond = static_cast<int>(rest % 1000);
    return dt;
}

}  // namespace

// Counts years from March, so a leap day falls at the end of its year. 1970-01-01 is day 306 of
// year 1969 and comes out as 0.
int64_t daysFromCivil(int year, int month, int day) {
    int64_t y = year - (month <= 2 ? 1 : 0);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of a 400-year era, 146096,
    // the final term keeps the result at 399 instead of 400.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

DateTime Clock::localTime() {
    int64_t ms = wallMs();
    time_t secs = static_cast<time_t>(ms / 1000);
    struct tm tm {};
    localtime_r(&secs, &tm);
    DateTime dt{};
    dt.year = tm.tm_year + 1900;
    dt.month = tm.tm_mon + 1;
    dt.day = tm.tm_mday;
    dt.dayOfWeek = tm.tm_wday;
    dt.hour = tm.tm_hour;
    dt.minute = tm.tm_min;
    dt.second = tm.tm_sec;
    dt.millisecond = static_cast<int>(ms % 1000);
    return dt;
}

uint64_t SystemClock::monotonicMs() { return realMonotonicMs(); }

int64_t SystemClock::wallMs() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

ManualClock::ManualClock()
    : mono_(1000), wall_(daysFromCivil(2026, 1, 5) * 86400000 + (9 * 3600 + 30 * 60) * 1000LL) {}

DateTime ManualClock::localTime() { return fromWallMs(wall_, offsetMinutes_); }

// Uses the offset in force now, so set the offset first; changing it later shifts the local time.
// The tick count is not touched.
void ManualClock::setLocal(int year, int month, int day, int hour, int minute, int second) {
    int64_t secs = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    wall_ = (secs - static_cast<int64_t>(offsetMinutes_) * 60) * 1000;
}

Clock& current() { return *g_current; }

// The pointer is borrowed: the clock must outlive its installation.
void install(Clock* clock) { g_current = clock ? clock : &g_system; }

uint32_t GetTickCount() { return static_cast<uint32_t>(g_current->monotonicMs()); }

uint32_t GetCurrentTime() { return GetTickCount(); }

std::time_t wallSeconds() { return static_cast<std::time_t>(g_current->wallMs() / 1000); }

DateTime localNow() { return g_current->localTime(); }

uint64_t realMonotonicMs() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

}  // namespace hubclock
