// The history control entry's rules and the data source of an interface.
#include <gtest/gtest.h>

#include <string>

#include "history.h"

namespace {

using rmon::HistoryCheck;

// One row of the table below: the entry as typed and what the check must say about it. A refused
// row carries zeros for interval and requested, which the loop never compares.
struct EntryCase {
    rmon::HistoryEntryFields fields; // interval min, s; duration d, h, min, s
    HistoryCheck check;
    // Control the result points at: 101, 102 or 103 in these cases, and an accepted entry still
    // names 103.
    int focus;
    const char* message;
    // Interval in seconds and whole buckets: 30 s over 1 h 10 s gives 3610 / 30 = 120, the 10 s
    // left over making it RoundingDown.
    uint32_t interval, requested;
};

TEST(HistoryEntry, ChecksIntervalDurationAndCapacityInOrder) {
    // Limits are tried from both sides: 30 s at a 30 s interval is one bucket, 29 s is none; at 1
    // s, 18:12:15 is 65535 buckets and one second more is refused. The last row's duration is
    // exactly 2^32 s, which would wrap to 0.
    const EntryCase cases[] = {
        {{60, 0, 0, 2, 0, 0}, HistoryCheck::Accepted, 103, "", 3600, 2},
        {{60, 1, 0, 2, 0, 0}, HistoryCheck::Refused, 101, "Interval may not exceed 60 minutes.", 0, 0},
        {{0, 0, 0, 1, 0, 0}, HistoryCheck::Refused, 101, "Interval must br greater than 0.", 0, 0},
        {{0, 30, 0, 1, 0, 0}, HistoryCheck::Accepted, 103, "", 30, 120},
        {{0, 30, 0, 1, 0, 10}, HistoryCheck::RoundingDown, 103, "Duration will be rounded down.", 30, 120},
        {{0, 30, 0, 0, 0, 30}, HistoryCheck::Accepted, 103, "", 30, 1},
        {{0, 30, 0, 0, 0, 29}, HistoryCheck::Refused, 103, "Duration must be greater than interval.", 0, 0},
        {{0, 1, 0, 18, 12, 15}, HistoryCheck::Accepted, 103, "", 1, 65535},
        {{0, 1, 0, 18, 12, 16}, HistoryCheck::Refused, 103,
         "Capacity exceeded. Maximum duration for\n\rgiven interval is 18:12:15.", 0, 0},
        // 1093 minutes would wrap to a 44-second interval if summed in 16 bits.
        {{1093, 0, 0, 1, 0, 0}, HistoryCheck::Refused, 101, "Interval may not exceed 60 minutes.", 0, 0},
        {{0, 60, 0, 1, 0, 0}, HistoryCheck::Refused, 102, "Seconds must be 0 to 59.", 0, 0},
        // A maximum beyond 32-bit TimeTicks is still stated rightly: 60 min × 65535.
        {{60, 0, 4000, 0, 0, 0}, HistoryCheck::Refused, 103,
         "Capacity exceeded. Maximum duration for\n\rgiven interval is 2730 days 15:00:00.", 0, 0},
        // A day count whose 32-bit duration would wrap to a small value.
        {{0, 1, 49710, 6, 28, 16}, HistoryCheck::Refused, 103,
         "Capacity exceeded. Maximum duration for\n\rgiven interval is 18:12:15.", 0, 0},
    };
    for (const EntryCase& c : cases) {
        const auto r = rmon::CheckHistoryEntry(c.fields);
        // All rows share the expectations below, so the trace names the entry that failed.
        SCOPED_TRACE(std::to_string(c.fields.intervalMinutes) + ":" + std::to_string(c.fields.intervalSeconds) + " " +
                     std::to_string(c.fields.days) + "d " + std::to_string(c.fields.hours) + "h " +
                     std::to_string(c.fields.minutes) + "m " + std::to_string(c.fields.seconds) + "s");
        EXPECT_EQ(r.check, c.check);
        EXPECT_EQ(r.focus, c.focus);
        // Compared as std::string because c.message is a bare pointer, which could otherwise be
        // matched by address.
        EXPECT_EQ(std::string(r.message), c.message);
        // A rounded-down entry is usable too, so its numbers are checked like an accepted one's.
        if (c.check != HistoryCheck::Refused) {
            EXPECT_EQ(r.interval, c.interval);
            EXPECT_EQ(r.requested, c.requested);
        }
    }
}

TEST(HistoryEntry, StartFieldsSplitTheDurationAndSurviveAnAgentsLargeRow) {
    const auto f = rmon::HistoryEntryFieldsOf(120, 30);
    EXPECT_EQ(f.intervalMinutes, 0u);
    EXPECT_EQ(f.intervalSeconds, 30u);
    // With the hours checked next, a sum of 1 leaves days, minutes and seconds at zero.
    EXPECT_EQ(f.days + f.hours + f.minutes + f.seconds, 1u) << "one hour";
    EXPECT_EQ(f.hours, 1u);
    // 65535 buckets of 3600 s do not fit 32 bits of seconds.
    const auto big = rmon::HistoryEntryFieldsOf(65535, 3600);
    // 65535 × 3600 = 235,926,000 s, which is 2730 days and 54,000 s, or 15 hours.
    EXPECT_EQ(big.days, 2730u);
    EXPECT_EQ(big.hours, 15u);
    // Feeds the split fields back through the check: 65535 is the largest count it takes, so
    // nothing may be lost on the way.
    EXPECT_EQ(rmon::CheckHistoryEntry(big).requested, 65535u) << "what the dialog shows passes unchanged";
}

TEST(HistoryEntry, DataSourceMatchesTheWholeIfIndexIdentifier) {
    // Ten arcs name the ifIndex column and the eleventh is the interface, here 2.
    const uint32_t mine[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 1, 2};
    const uint32_t otherTable[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 7, 2};
    EXPECT_TRUE(rmon::IsInterfaceSource(mine, 11, 2));
    EXPECT_FALSE(rmon::IsInterfaceSource(mine, 11, 3));
    EXPECT_FALSE(rmon::IsInterfaceSource(otherTable, 11, 2)) << "same last arc, another object";
    // Cut to ten arcs, the identifier ends in the column's own 1, which must not pass for
    // interface 1.
    EXPECT_FALSE(rmon::IsInterfaceSource(mine, 10, 1));
}

} // namespace
