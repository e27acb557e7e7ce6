/*
 * Checks the manual clock's ticks and local time, the handover between manual and system clock,
 * and the calendar conversions. Each manual test installs its own scoped clock, so nothing it sets
 * reaches the next test.
 */
#include "clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ManualClockTest, StandsStillUntilAdvanced) {
    hubclock::ScopedManualClock clock;
    uint32_t start = hubclock::GetTickCount();
    EXPECT_EQ(start, hubclock::GetTickCount());
    clock->advance(250);
    EXPECT_EQ(start + 250, hubclock::GetTickCount());
    EXPECT_EQ(hubclock::GetCurrentTime(), hubclock::GetTickCount());
}

TEST(ManualClockTest, TickCountWrapsAt32Bits) {
    hubclock::ScopedManualClock clock;
    // 0xFFFFFFF0 + 0x20 is 0x100000010, whose low 32 bits are 0x10.
    clock->setMonotonic(0xFFFFFFF0ULL);
    clock->advance(0x20);
    EXPECT_EQ(0x10u, hubclock::GetTickCount());
}

TEST(ManualClockTest, LocalTimeFollowsWallAndOffset) {
    hubclock::ScopedManualClock clock;
    // Three seconds from here cross midnight, the leap day and the month's end at once.
    clock->setLocal(2000, 2, 29, 23, 59, 58);
    clock->advance(3000);
    hubclock::DateTime dt = hubclock::localNow();
    EXPECT_EQ(2000, dt.year);
    EXPECT_EQ(3, dt.month);
    EXPECT_EQ(1, dt.day);
    EXPECT_EQ(0, dt.hour);
    EXPECT_EQ(0, dt.minute);
    EXPECT_EQ(1, dt.second);
    EXPECT_EQ(3, dt.dayOfWeek);  // 2000-03-01 was a Wednesday

    // The offset comes first because setLocal uses it: 23:30 local at +60 minutes is stored as
    // 22:30 UTC.
    clock->setUtcOffsetMinutes(60);
    clock->setLocal(2026, 12, 31, 23, 30, 0);
    EXPECT_EQ(2026, hubclock::localNow().year);
    EXPECT_EQ(22 * 3600 + 30 * 60, hubclock::wallSeconds() % 86400);
}

TEST(ClockTest, ScopedClockRestoresSystemClock) {
    {
        hubclock::ScopedManualClock clock;
        EXPECT_TRUE(hubclock::current().isManual());
    }
    EXPECT_FALSE(hubclock::current().isManual());
    EXPECT_GT(hubclock::wallSeconds(), 1700000000);
}

TEST(CivilDaysTest, RoundTripsAcrossCenturies) {
    // The dates before 1970 need negative day numbers in both directions.
    struct { int y, m, d; int64_t days; } cases[] = {
        {1970, 1, 1, 0}, {1999, 12, 31, 10956}, {2000, 1, 1, 10957}, {1900, 3, 1, -25508},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.days, hubclock::daysFromCivil(c.y, c.m, c.d)) << c.y;
        int y = 0, m = 0, d = 0;
        hubclock::civilFromDays(c.days, y, m, d);
        EXPECT_EQ(c.y, y);
        EXPECT_EQ(c.m, m);
        EXPECT_EQ(c.d, d);
    }
}

}  // namespace
