/*
 * Checks that the list keeps insertion order, unlinks nodes from the middle and the head, and
 * leaves the stored objects alone.
 */
#include "afx.h"

#include <gtest/gtest.h>

#include <vector>

using hubmfc::CObject;
using hubmfc::CObList;
using hubmfc::POSITION;

namespace {

struct Item : CObject {
    explicit Item(int v) : value(v) {}
    int value;
};

// The cast from CObject holds because the test puts nothing but Item objects in the list.
std::vector<int> values(const CObList& list) {
    std::vector<int> out;
    POSITION pos = list.GetHeadPosition();
    while (pos)
        out.push_back(static_cast<Item*>(list.GetNext(pos))->value);
    return out;
}

}  // namespace

TEST(CObListTest, KeepsOrderAndRemovesAnyPlace) {
    CObList list(10);
    Item a(1), b(2), c(3);
    list.AddTail(&a);
    POSITION middle = list.AddTail(&b);
    list.AddTail(&c);
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3}));
    list.RemoveAt(middle);
    EXPECT_EQ(values(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetCount(), 2);
    list.RemoveAt(list.GetHeadPosition());
    // One node is left here, both head and tail, so this removal must reset both ends.
    list.RemoveAt(list.GetHeadPosition());
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    // The objects are not the list's: they are still alive here.
    EXPECT_EQ(a.value + b.value + c.value, 6);
}
