// The console's texts: time and date forms, enumerations and vendor
// names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rmon.h"

namespace {

using namespace rmon;

// Compares the console's text functions with fixed tables of inputs and results, including the
// values at the edges of each range and values that have no name; no window or agent is needed.
TEST(ConsoleTexts, TimeTicksUseDaysOnlyFromOneDayOn) {
    // Ticks are hundredths of a second, so a day is 24 x 3600 x 100 = 8640000. The largest value
    // is 42949672 whole seconds: 497 days and 8872 seconds, or 02:27:52.
    struct Case {
        uint32_t ticks;
        const char* text;
    } const cases[] = {
        {0, "00:00:00"},
        {8640000u - 1, "23:59:59"},
        {8640000u, "1 day 00:00:00"},
        {2 * 8640000u + 6100, "2 days 00:01:01"},
        {4294967295u, "497 days 02:27:52"},
    };
    for (const Case& c : cases) {
        char out[40];
        FormatTimeTicks(c.ticks, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.ticks;
    }
}

TEST(ConsoleTexts, EnumerationsNameKnownValuesAndMarkOthers) {
    char out[32];
    EntryStatusText(2, out, sizeof out);
    EXPECT_STREQ(out, "createRequest");
    EntryStatusText(5, out, sizeof out);
    EXPECT_STREQ(out, "?????????");
    RateBaseText(7, out, sizeof out);
    EXPECT_STREQ(out, "OutMcstPkts");
    EventTypeText(4, out, sizeof out);
    EXPECT_STREQ(out, "log&trap");
    RingStateText(0, out, sizeof out);
    EXPECT_STREQ(out, "?????????");
    StationStatusText(3, out, sizeof out);
    EXPECT_STREQ(out, "forcedRemoval");
    EXPECT_STREQ(IfTypeName(6), "ethernet-csmacd");
    EXPECT_STREQ(IfTypeName(32), "frame-relay");
    // IfTypeName answers an unknown type with null where the functions above write question marks,
    // so its callers have to test for it.
    EXPECT_EQ(IfTypeName(0), nullptr);
    EXPECT_EQ(IfTypeName(33), nullptr);
}

TEST(ConsoleTexts, VendorNamesTakeTheFirstRowAndFillEightCharacters) {
    struct Case {
        uint8_t mac[6];
        int result;
        const char* name;
    } const cases[] = {
        {{0x08, 0x00, 0x10, 1, 2, 3}, 0, "--ATT&T-"},
        {{0x00, 0x00, 0x1D, 0x12, 0x34, 0x56}, 0, "Velmrax"},
        {{0x00, 0x08, 0xA1, 0, 0, 0}, 0, "McroTst"},
        {{0x12, 0x34, 0x56, 0, 0, 0}, -1, ""},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the unknown vendor compares equal to an empty text and
        // not to the name before it.
        char out[16] = {};
        EXPECT_EQ(VendorName(c.mac, out, sizeof out), c.result);
        EXPECT_STREQ(out, c.name);
    }
}

} // namespace
