// The console's texts: time and date forms, enumerations, vendor names,
// physical addresses and the values taken from composites.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "rmon.h"

namespace {

using namespace rmon;

TEST(ConsoleTexts, TimeTicksUseDaysOnlyFromOneDayOn) {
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
        char out[16] = {};
        EXPECT_EQ(VendorName(c.mac, out, sizeof out), c.result);
        EXPECT_STREQ(out, c.name);
    }
}

TEST(ConsoleTexts, PhysicalAddressesShowWhatCameCutToSixBytes) {
    const uint8_t bytes[8] = {0x00, 0x00, 0x81, 0x10, 0x00, 0x01, 0xEE, 0xFF};
    struct Case {
        size_t count;
        const char* text;
    } const cases[] = {{0, ""}, {2, "00-00"}, {6, "00-00-81-10-00-01"}, {8, "00-00-81-10-00-01"}};
    for (const Case& c : cases) {
        char out[18];
        std::memset(out, 'x', sizeof out);
        FormatPhysAddress(bytes, c.count, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.count;
    }
}

TEST(ConsoleTexts, CompositesBecomeSafeNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(PercentOf(nan), 0u);
    EXPECT_EQ(PercentOf(inf), 100u);
    EXPECT_EQ(PercentOf(-3), 0u);
    EXPECT_EQ(PercentOf(42.9), 42u);
    EXPECT_EQ(CountOf(-1), 0u);
    EXPECT_EQ(CountOf(nan), 0u);
    EXPECT_EQ(CountOf(1e12), 4294967295u);
    EXPECT_EQ(CountOf(1234.7), 1234u);
}

} // namespace
