/*
 * Checks the conversions between counts of seconds, clock texts, the six-digit texts of devices
 * and separate calendar fields. The text tests run tables through the helpers, mostly in both
 * directions. The calendar tests first set the UTC offset of the session's clock, so their results
 * do not hang on the machine's own time zone, and then check splitting and joining against each
 * other.
 */
#include <cstring>

#include "fixture.h"

namespace {

using handytest::HandyTest;

TEST(HandyClockTexts, SecondsToTextAndBack) {
    struct Case {
        DWORD seconds;
        const char* text;
    };
    // Hours do not wrap at 24: 90000 seconds are 25 hours. 65535 is 18 * 3600 + 12 * 60 + 15. From
    // 360000 on, two hour digits no longer suffice, and the text stays at 99:59:59 to keep its
    // eight characters.
    static const Case kCases[] = {
        {0, "00:00:00"},         {3600, "01:00:00"}, {65535, "18:12:15"},
        {86399, "23:59:59"},     {90000, "25:00:00"}, {359999, "99:59:59"},
        {360000, "99:59:59"},    {0xFFFFFFFFu, "99:59:59"},
    };
    for (const Case& c : kCases) {
        char buffer[10];
        memset(buffer, 'x', sizeof buffer);
        EXPECT_STREQ(HANDYSECONDSTOTEXT(c.seconds, buffer), c.text) << c.seconds;
        EXPECT_EQ(buffer[9], 'x') << "an 8-character text and its NUL, nothing more";
        // Larger values were held at 99:59:59, so their text cannot lead back to them.
        if (c.seconds < 360000) EXPECT_EQ(HANDYTEXTTOSECONDS(buffer), c.seconds);
    }
}

TEST(HandyClockTexts, TextToSecondsAcceptsClockFormsAndRefusesOthersWithZero) {
    struct Case {
        const char* text;
        DWORD seconds;
    };
    // The last number is seconds, the one before it minutes, then hours, so "1:30" is 90. Minutes
    // may exceed 59: "0:90:00" is 5400. Blanks are accepted around the text but not inside it.
    // 1193046:28:16 is exactly 4294967296, one more than a DWORD holds.
    static const Case kCases[] = {
        {"00:10:00", 600}, {"90", 90},     {"1:30", 90},      {" 2:00:00 ", 7200},
        {"0:90:00", 5400}, {"", 0},        {"abc", 0},        {"1:2:3:4", 0},
        {"10:", 0},        {":10", 0},     {"1 0", 0},        {"99999999999", 0},
        {"1193046:28:16", 0},  // past 32 bits
    };
    for (const Case& c : kCases) EXPECT_EQ(HANDYTEXTTOSECONDS(c.text), c.seconds) << c.text;
}

TEST(HandyDeviceTimeTexts, TurnSixDigitsIntoDisplayTextsAndBack) {
    struct Case {
        const char* device;
        const char* time;
        const char* date;
    };
    // Six leading digits are split into pairs and the rest is dropped, without a range check, so
    // 95 seconds stay 95. A text without them passes through unchanged, cut to eight characters.
    static const Case kCases[] = {
        {"123456", "12:34:56", "12/34/56"},
        {"013195xx", "01:31:95", "01/31/95"},
        {"12:34:56", "12:34:56", "12/34/56"},  // a device that sends a clock text
        {"1234", "1234", "1234"},
        {"abcdefghi", "abcdefgh", "abcdefgh"},
        {"", "", ""},
    };
    for (const Case& c : kCases) {
        char out[9];
        EXPECT_STREQ(HANDYTIMETOTEXT(c.device, out), c.time) << c.device;
        EXPECT_STREQ(HANDYDATETOTEXT(c.device, out), c.date) << c.device;
        // With one argument the helper converts within the same buffer. Six digits grow to eight
        // characters, so the field needs nine bytes, and no digit may be overwritten before it is
        // read.
        char inPlace[9] = {};
        strncpy(inPlace, c.device, 8);
        EXPECT_STREQ(HANDYTIMETOTEXT(inPlace), std::string(c.time).substr(0, 8).c_str());
    }
    char field[9];
    EXPECT_STREQ(HANDYTEXTTOTIME("12:34:56", field), "123456");
    EXPECT_STREQ(HANDYTEXTTODATE("01/31/95", field), "013195");
    char same[9] = "01/31/95";
    EXPECT_STREQ(HANDYTEXTTODATE(same, same), "013195");
    // A 9-byte field filled to its end is read no further.
    char full[9];
    memcpy(full, "123456789", 9);
    EXPECT_STREQ(HANDYTEXTTOTIME(full, field), "123456");
}

TEST_F(HandyTest, SplitAndJoinUseTheStationsLocalTime) {
    session.clock().setUtcOffsetMinutes(60);
    session.clock().setLocal(2026, 12, 21, 18, 5, 9);
    DWORD now = HANDYGETTIME();
    EXPECT_EQ(static_cast<int64_t>(now), hubclock::wallSeconds());
    TimeFields f{};
    HANDYSPLITTIME(now, &f);
    EXPECT_EQ(f.month, 12);
    EXPECT_EQ(f.day, 21);
    EXPECT_EQ(f.year, 2026);
    EXPECT_EQ(f.hour, 18);
    EXPECT_EQ(f.minute, 5);
    EXPECT_EQ(f.second, 9);
    EXPECT_EQ(HANDYJOINTIME(&f), now);

    char date[9], time[9];
    EXPECT_STREQ(HANDYDATENOW(date), "12/21/26");
    EXPECT_STREQ(HANDYTIMENOW(time), "18:05:09");

    // An agent's start: now less its uptime, across a month and a year.
    HANDYSPLITTIME(now - 356 * 86400u, &f);
    EXPECT_EQ(f.year, 2025);
    EXPECT_EQ(f.month, 12);
    EXPECT_EQ(f.day, 30);
}

TEST_F(HandyTest, TimeRecordFromTheDevicesTextsTurnsIntoSeconds) {
    session.clock().setUtcOffsetMinutes(-300);
    TimeFields f{};
    ASSERT_TRUE(HANDYMAKETIMERECORD("013195", "235959", &f));
    EXPECT_EQ(f.year, 1995);
    EXPECT_EQ(f.month, 1);
    EXPECT_EQ(f.day, 31);
    EXPECT_EQ(f.hour, 23);
    // Year 95 gave 1995 but 69 gives 2069, so the century changes between the two. This date also
    // lies past 2038, where a signed 32-bit count of seconds ends, and therefore needs the full
    // unsigned range of DWORD.
    ASSERT_TRUE(HANDYMAKETIMERECORD("030169", "000000", &f));
    EXPECT_EQ(f.year, 2069);
    DWORD t = HANDYJOINTIME(&f);
    TimeFields back{};
    HANDYSPLITTIME(t - 1, &back);
    EXPECT_EQ(back.year, 2069);
    EXPECT_EQ(back.month, 2);
    EXPECT_EQ(back.day, 28);
    EXPECT_EQ(back.hour, 23);
    EXPECT_EQ(back.second, 59);

    // In turn: a month with letters in the day, month 13, hour 24, and a date that is too short.
    static const char* const kBad[][2] = {
        {"13xx95", "000000"}, {"133195", "000000"}, {"013195", "240000"}, {"0131", "000000"}};
    for (const auto& bad : kBad) {
        // Any value but 0 will do here; it lets the check below show that a refused text clears
        // the record.
        f.year = 1;
        EXPECT_FALSE(HANDYMAKETIMERECORD(bad[0], bad[1], &f)) << bad[0] << ' ' << bad[1];
        EXPECT_EQ(f.year, 0);
    }
}

}  // namespace
