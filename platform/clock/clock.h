// The one clock of a process. Everything that asks the time (tick counts,
// timers, the date and the time of day) asks it here, so that tests can put
// a manual clock in its place and never wait out an interval.
#pragma once

#include <cstdint>
#include <ctime>

namespace hubclock {

struct DateTime {
    int year;         // e.g. 2026
    int month;        // 1..12
    int day;          // 1..31
    int dayOfWeek;    // 0 = Sunday
    int hour;         // 0..23
    int minute;       // 0..59
    int second;       // 0..59
    int millisecond;  // 0..999
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual uint64_t monotonicMs() = 0;
    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual int64_t wallMs() = 0;
    // Broken-down local time of wallMs().
    virtual DateTime localTime();
    // True for a clock that only moves when a test moves it.
    virtual bool isManual() const { return false; }
};

// The real clock of the machine.
class SystemClock : public Clock {
public:
    uint64_t monotonicMs() override;
    int64_t wallMs() override;
};

// A clock that stands still until advanced. Its local time is its wall time
// shifted by a fixed offset, so results do not depend on the machine's zone.
class ManualClock : public Clock {
public:
    // Starts at 2026-01-05 09:30:00 UTC (a Monday), tick 1000.
    ManualClock();
    uint64_t monotonicMs() override { return mono_; }
    int64_t wallMs() override { return wall_; }
    DateTime localTime() override;
    bool isManual() const override { return true; }

    void advance(uint64_t ms) { mono_ += ms; wall_ += static_cast<int64_t>(ms); }
    void setMonotonic(uint64_t ms) { mono_ = ms; }
    void setWall(int64_t msSinceEpoch) { wall_ = msSinceEpoch; }
    // Sets the wall clock to a local date and time (seconds resolution).
    void setLocal(int year, int month, int day, int hour, int minute, int second);
    void setUtcOffsetMinutes(int minutes) { offsetMinutes_ = minutes; }

private:
    uint64_t mono_;
    int64_t wall_;
    int offsetMinutes_ = 0;
};

// The clock in use. install(nullptr) puts the system clock back.
Clock& current();
void install(Clock* clock);

// Installs a manual clock for the lifetime of the object (tests).
class ScopedManualClock {
public:
    ScopedManualClock() : previous_(&current()) { install(&clock_); }
    ~ScopedManualClock() { install(previous_ == &clock_ ? nullptr : previous_); }
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;
    ManualClock& operator*() { return clock_; }
    ManualClock* operator->() { return &clock_; }

private:
    ManualClock clock_;
    Clock* previous_;
};

// Milliseconds since the clock's start, wrapping at 2^32 like the
// Windows tick count.
uint32_t GetTickCount();
uint32_t GetCurrentTime();

// Seconds since 1970 UTC, and the local date and time.
std::time_t wallSeconds();
DateTime localNow();

// The machine's real monotonic milliseconds, whatever clock is installed;
// only for bounding real waits (sockets), never for program time.
uint64_t realMonotonicMs();

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(int64_t days, int& year, int& month, int& day);

}  // namespace hubclock
