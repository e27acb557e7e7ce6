// The top-N rules that need no agent: the control entry dialog's checks,
// and the list and report lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "topn.h"

namespace {

using rmon::TopNField;

// Exercises the top-N functions that work on plain values: reading a dialog field, checking the
// two fields together, and writing the list and report lines. The field reader hands on a 64-bit
// number and whether the text was readable; the entry check turns two such fields into either
// accepted 32-bit values or a message and the field to correct. The cases sit at the limits, where
// a narrower type would wrap to a plausible number.
TEST(TopNEntry, FieldsReadOnlyPlainNumbers) {
    struct Case {
        const char* text;
        uint64_t value;
        bool readable;
    } const cases[] = {
        {"", 0, true},          {"  42 ", 42, true},    {"0", 0, true},
        {"12abc", 0, false},    {"-5", 0, false},       {"abc", 0, false},
        {"4294967296", 4294967296ull, true},
        {"999999999999999999999999", UINT64_MAX, true}, // too long for 64 bits: still too big
    };
    for (const Case& c : cases) {
        const TopNField f = rmon::ReadTopNField(c.text);
        EXPECT_EQ(f.value, c.value) << c.text;
        EXPECT_EQ(f.readable, c.readable) << c.text;
    }
}

// The limit is 2147483647, so 2147483648 is the first value refused. 4294967356 is 2^32 + 60: cut
// to 32 bits it would pass as 60 seconds, which is why the fields are read as 64 bits. Zero is
// treated differently in the two fields: a duration of 0 becomes 60, a size of 0 is refused.
TEST(TopNEntry, OkTakesTheDefaultIntervalAndRefusesWhatTheObjectsCannotHold) {
    struct Case {
        const char* duration;
        const char* size;
        bool accepted;
        uint32_t remaining, hosts;
        int focus;
        const char* message;
    } const cases[] = {
        {"60", "10", true, 60, 10, 0, ""},
        {"0", "10", true, 60, 10, 0, ""},   // no interval measures the default 60 seconds
        {"", "5", true, 60, 5, 0, ""},
        {"x", "5", true, 60, 5, 0, ""},     // an unreadable text reads 0, as the field always did
        {"2147483647", "1", true, 2147483647u, 1, 0, ""},
        {"2147483648", "1", false, 0, 0, rmon::kTopNDuration, "Value must be between 1 and 2147483647."},
        {"4294967356", "1", false, 0, 0, rmon::kTopNDuration, "Value must be between 1 and 2147483647."},
        {"60", "0", false, 0, 0, rmon::kTopNSize, "Value must be between 1 and 2147483647."},
        {"60", "", false, 0, 0, rmon::kTopNSize, "Value must be between 1 and 2147483647."},
        {"60", "ten", false, 0, 0, rmon::kTopNSize, "Value must be between 1 and 2147483647."},
        {"60", "2147483648", false, 0, 0, rmon::kTopNSize, "Value must be between 1 and 2147483647."},
    };
    for (const Case& c : cases) {
        const auto r = rmon::CheckTopNEntry(rmon::ReadTopNField(c.duration), rmon::ReadTopNField(c.size));
        EXPECT_EQ(r.accepted, c.accepted) << c.duration << " / " << c.size;
        // Only the half of the result that applies is compared; the zeros and empty texts in the
        // table's other columns are fillers.
        if (c.accepted) {
            EXPECT_EQ(r.remaining, c.remaining) << c.duration;
            EXPECT_EQ(r.size, c.hosts) << c.size;
        } else {
            EXPECT_EQ(r.focus, c.focus) << c.duration << " / " << c.size;
            EXPECT_STREQ(r.message, c.message);
        }
    }
}

// A remaining time of 0 reads as done only when a duration was set. The last case is 24855 days
// and 11647 seconds, or 03:14:07.
TEST(TopNLines, ListLineShowsTheTimeLeftOrDone) {
    struct Case {
        uint32_t duration, remaining;
        const char* line;
    } const cases[] = {
        {60, 42, "3\t00:01:00\t10\tInPkts\t00:00:42\tmonitor"},
        {60, 0, "3\t00:01:00\t10\tInPkts\tdone\tmonitor"},
        {0, 0, "3\t00:00:00\t10\tInPkts\t00:00:00\tmonitor"}, // never started: not "done"
        // Past what TimeTicks in hundredths can hold.
        {2147483647u, 2147483647u, "3\t24855 days 03:14:07\t10\tInPkts\t24855 days 03:14:07\tmonitor"},
    };
    for (const Case& c : cases) {
        char line[200];
        rmon::TopNListLine(3, c.duration, 10, "InPkts", c.remaining, "monitor", line, sizeof line);
        EXPECT_EQ(std::string(line), c.line);
    }
}

// The rate is divided by the duration in whole numbers: 120 / 60 gives 2, while 30 / 60 would give
// 0 and is shown as < 1. A rate of 0 gets no line and returns false. With a duration of 0 there is
// nothing to divide by, so the count is shown as a total.
TEST(TopNLines, ReportLineIsTheRatePerSecondOfTheMeasurement) {
    struct Case {
        uint32_t rate, duration;
        bool listed;
        const char* line;
    } const cases[] = {
        {120, 60, true, "1    \t 00-00-01-00-01-01\t        2"},
        {30, 60, true, "1    \t 00-00-01-00-01-01\t      < 1"},
        {0, 60, false, ""},
        // Durations a 16-bit copy would have made 0.
        {131072, 65536, true, "1    \t 00-00-01-00-01-01\t        2"},
        {4294967295u, 1, true, "1    \t 00-00-01-00-01-01\t  4294967295"},
        {500, 0, true, "1    \t 00-00-01-00-01-01\t      500 total"},
    };
    for (const Case& c : cases) {
        char line[128] = {};
        EXPECT_EQ(rmon::TopNReportLine(1, "00-00-01-00-01-01", c.rate, c.duration, line, sizeof line), c.listed)
            << c.rate << "/" << c.duration;
        if (c.listed)
            EXPECT_EQ(std::string(line), c.line);
    }
}

} // namespace
