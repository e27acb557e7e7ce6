/*
 * Fills, empties and refills handle tables to pin down how 16-bit values are shared out: families
 * keep apart, 0 means no handle, and a freed value waits until all others have been used.
 */
#include <gtest/gtest.h>

#include <set>

#include "internal/handle_table.h"

using hubwin::internal::HandleFamily;
using hubwin::internal::HandleTable;

namespace {

TEST(HandleTable, FamiliesNeverShareValuesAndAFullFamilyAnswersZero) {
    HandleTable<int> windows(HandleFamily::Window);
    HandleTable<int> blocks(HandleFamily::Global);
    std::set<uint16_t> seen;
    // The low three bits carry the family, 1 for windows, leaving 13 bits to count with. 0x1FFF =
    // 8191 handles fill the table.
    for (int i = 0; i < 0x1FFF; ++i) {
        uint16_t h = windows.add(std::make_shared<int>(i));
        ASSERT_NE(h, 0);
        EXPECT_EQ(h & 7, 1);
        seen.insert(h);
    }
    EXPECT_EQ(seen.size(), 0x1FFFu);
    EXPECT_EQ(windows.add(std::make_shared<int>(0)), 0);  // full
    uint16_t block = blocks.add(std::make_shared<int>(5));
    EXPECT_EQ(windows.get(block), nullptr);  // a block's handle is no window
    EXPECT_EQ(*blocks.get(block), 5);
    EXPECT_EQ(blocks.get(0), nullptr);
}

TEST(HandleTable, AFreedValueComesBackOnlyAfterEveryOtherValue) {
    HandleTable<int> table(HandleFamily::Untagged);
    uint16_t first = table.add(std::make_shared<int>(1));
    ASSERT_TRUE(table.remove(first));
    EXPECT_EQ(table.get(first), nullptr);
    EXPECT_EQ(table.remove(first), nullptr);  // a second free finds nothing
    std::set<uint16_t> handed;
    // Together with first, these 0xFFFE handles make 65535, every nonzero 16-bit value, so the
    // next add must return to first.
    for (int i = 0; i < 0xFFFE; ++i) {
        uint16_t h = table.add(std::make_shared<int>(i));
        ASSERT_NE(h, first) << "after " << i << " handles";
        handed.insert(h);
        table.remove(h);
    }
    EXPECT_EQ(table.add(std::make_shared<int>(2)), first);  // the oldest freed value
    EXPECT_EQ(table.size(), 1u);
}

TEST(HandleTable, ModuleHandlesStartAboveTheFailureCodes) {
    HandleTable<int> modules(HandleFamily::Module, 4);
    // Win16 module loading reports errors as values below 32.
    EXPECT_GE(modules.add(std::make_shared<int>(0)), 32);
}

}  // namespace
