// Keyed tables and pointer stacks.
#include <gtest/gtest.h>

#include <vector>

#include "agentcore/tables.h"

using namespace agentcore;

namespace {

// Two-byte rows: a one-byte key and a payload byte.
class ByteTable : public CFTABLE_STATIC_BINARY {
public:
    // The base class takes the row size, the key size and the number of rows, in that order.
    explicit ByteTable(int16_t rows) : CFTABLE_STATIC_BINARY(2, 1, rows) {}
    int16_t put(uint8_t key, uint8_t payload = 0) {
        uint8_t row[2] = {key, payload};
        return ADD(row);
    }
    // A negative key stands for no key at all and asks for the first row. -1 comes back when no
    // row follows, which no one-byte key can be mistaken for.
    int next(int key) const {
        uint8_t k = static_cast<uint8_t>(key);
        const uint8_t* row = NEXT(key < 0 ? nullptr : &k);
        return row ? row[0] : -1;
    }
    std::vector<int> keys() const {
        std::vector<int> out;
        for (int16_t i = 0; i < GET_NUMENTRIES(); ++i)
            out.push_back(ROW_AT(i)[0]);
        return out;
    }
};

}  // namespace

TEST(KeyedTableTest, LookupAndNextBySortedKey) {
    ByteTable t(5);
    t.put(20);
    t.put(10);
    t.put(30);
    EXPECT_EQ(t.keys(), (std::vector<int>{10, 20, 30}));
    // The key asked about need not be in the table: 15 leads to 20, and 20 itself is passed over
    // for 30.
    struct Case { int key; int next; } cases[] = {{-1, 10}, {15, 20}, {20, 30}, {30, -1}, {35, -1}, {5, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(t.next(c.key), c.next) << c.key;
    uint8_t k15 = 15, k20 = 20;
    EXPECT_EQ(t.LOOKUP(&k15), nullptr);
    EXPECT_NE(t.LOOKUP(&k20), nullptr);

    // Adding a key that is already there replaces its row, so the count stays at 3.
    t.put(20, 99);
    EXPECT_EQ(t.GET_NUMENTRIES(), 3);
    EXPECT_EQ(t.LOOKUP(&k20)[1], 99);
}

TEST(KeyedTableTest, FullTableReusesFreedSlots) {
    ByteTable t(2);
    EXPECT_EQ(t.put(1), 1);
    EXPECT_EQ(t.put(2), 1);
    EXPECT_EQ(t.put(3), rc::TABLE_FULL);
    uint8_t k1 = 1, k9 = 9;
    EXPECT_EQ(t.DEL(&k9), rc::TABLE_NO_KEY);
    EXPECT_EQ(t.DEL(&k1), 1);
    EXPECT_EQ(t.put(3), 1);
    EXPECT_EQ(t.keys(), (std::vector<int>{2, 3}));
    // Emptying the table must free both slots, or the two additions below would not fit.
    EXPECT_EQ(t.NUKE(), 1);
    EXPECT_EQ(t.put(7), 1);
    EXPECT_EQ(t.put(8), 1);
    EXPECT_EQ(t.GET_NUMENTRIES(), 2);
}

TEST(KeyedTableTest, RangeDelete) {
    // Both ends belong to the range, so 10-30 removes all three rows. A range that meets no row
    // still succeeds; one whose ends are reversed is an error and removes nothing.
    struct Case { int first, last; int16_t result; std::vector<int> left; } cases[] = {
        {15, 25, 1, {10, 30}}, {31, 40, 1, {10, 20, 30}}, {25, 15, rc::TABLE_EMPTY_RANGE, {10, 20, 30}},
        {0, 5, 1, {10, 20, 30}}, {10, 30, 1, {}}, {20, 99, 1, {10}}};
    for (const auto& c : cases) {
        ByteTable t(4);
        t.put(10);
        t.put(20);
        t.put(30);
        uint8_t a = static_cast<uint8_t>(c.first), b = static_cast<uint8_t>(c.last);
        EXPECT_EQ(t.RDEL(&a, &b), c.result) << c.first << "-" << c.last;
        EXPECT_EQ(t.keys(), c.left) << c.first << "-" << c.last;
    }
}

TEST(KeyedTableTest, NoStorageMeansNoRows) {
    // Makes the table's first allocation fail. It then reports room for 0 rows, and an addition is
    // refused as if it were full.
    LocalAllocFailAt(1);
    ByteTable t(4);
    LocalAllocFailAt(0);
    EXPECT_EQ(t.GET_MAXNUMENTRIES(), 0);
    EXPECT_EQ(t.put(1), rc::TABLE_FULL);
}

TEST(StackTest, FixedDepth) {
    // The stack holds the pointers themselves, so the checks compare addresses. A push refused at
    // full depth leaves the top as it was.
    UCHAR8CFSTACK s(2);
    uint8_t a = 1, b = 2, c = 3;
    EXPECT_EQ(s.PUSH(&a), 1);
    EXPECT_EQ(s.PUSH(&b), 1);
    EXPECT_EQ(s.PUSH(&c), 0);
    EXPECT_EQ(s.TOP(), &b);
    EXPECT_EQ(s.POP(), &b);
    EXPECT_EQ(s.POP(), &a);
    EXPECT_EQ(s.POP(), nullptr);
}
