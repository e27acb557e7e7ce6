/*
 * Checks the steps that lead to the CPU speed text: the family becomes a processor class, a loop
 * counts reads of the tick counter, and the class and count together pick a rate that is printed
 * without needless zeros. FixedFacts moves its tick after a set number of reads, so the counts do
 * not depend on the machine that runs the tests.
 */
#include "cpu.h"

#include <gtest/gtest.h>

#include "fixed_facts.h"

namespace pcsweep {
namespace {

struct SpeedCase {
    int16_t processor;
    uint32_t index;
    const char* text;
};

// Bounds are strict on both sides, so a count on a bound matches nothing.
const SpeedCase kSpeedCases[] = {
    {88, 100, "4.77"},     {88, 8000, "0"},       {88, 8001, "0"},     {88, 8002, "8"},
    {286, 32000, "0"},     {286, 32001, "0"},     {286, 32002, "8"},   {286, 90000, "20"},
    {386, 150000, "25"},   {386, 225000, "0"},    {386, 400000, "50"}, {486, 0, "0"},
    {486, 1, "16"},        {486, 600000, "33"},   {486, 0x0FFFFFFF, "0"}, {486, 0xFFFFFFFF, "0"},
    {586, 150000, "0"},
};

TEST(CpuSpeedTable, GivesTheRateOfTheEntryStrictlyAroundTheCount) {
    for (const SpeedCase& c : kSpeedCases) {
        SCOPED_TRACE(::testing::Message() << c.processor << " " << c.index);
        EXPECT_EQ(SpeedText(LookupMhz(c.processor, c.index)), c.text);
    }
}

TEST(CpuSpeedText, DropsTrailingZerosAndThenThePoint) {
    const std::pair<double, const char*> cases[] = {
        {4.77, "4.77"}, {33.0, "33"}, {0.0, "0"}, {100.0, "100"}, {2596.136, "2596.136"}, {2.5, "2.5"},
    };
    for (const auto& [mhz, text] : cases)
        EXPECT_EQ(SpeedText(mhz), text) << mhz;
}

TEST(CpuType, MapsTheFamilyToTheClassesTheInventoryKnows) {
    // Families 6 and 25 and even a negative one come out as 486.
    const std::pair<int, int16_t> cases[] = {{0, 88}, {1, 88}, {2, 286}, {3, 386}, {4, 486}, {6, 486},
                                             {25, 486}, {-1, 486}};
    pcdos::FixedFacts facts;
    for (const auto& [family, type] : cases) {
        facts.family = family;
        EXPECT_EQ(GetCpuType(facts), type) << family;
    }
}

// Ten ticks of 15000 reads make 150000; the read that sees the tick move is not counted, which
// leaves 149999.
TEST(CpuSpeedLoop, CountsTheReadsOfTenTicksAfterTheFirstChange) {
    pcdos::FixedFacts facts;
    facts.readsPerTick = 15000;
    facts.tickStart = 500;
    // Every read below the end of the tenth tick after the change counts.
    EXPECT_EQ(MeasureSpeedIndex(facts), 149999u);
    EXPECT_EQ(SpeedText(LookupMhz(386, 149999)), "25");
}

TEST(CpuSpeedLoop, GivesUpOnATickThatNeverMoves) {
    pcdos::FixedFacts facts;
    // With no reads per tick the counter stands still, so the limit of 1000 is all that ends the
    // wait.
    facts.readsPerTick = 0;
    EXPECT_EQ(MeasureSpeedIndex(facts, 1000), 0u);
    EXPECT_LE(facts.tickReads, 1001u);
}

TEST(CpuSpeedLoop, StopsCountingAtItsLimit) {
    pcdos::FixedFacts facts;
    // A tick of a million reads cannot end before the limit of 5000, so the limit itself is the
    // result.
    facts.readsPerTick = 1'000'000;
    facts.tickReads = 999'999;  // the next read sees the tick move
    EXPECT_EQ(MeasureSpeedIndex(facts, 5000), 5000u);
}

}  // namespace
}  // namespace pcsweep
