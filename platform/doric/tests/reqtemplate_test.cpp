// The request template format: parsing, identifiers with instance bytes,
// widths, and what is not a template.
#include "reqtemplate.h"

#include <gtest/gtest.h>

namespace {

using namespace doric;

// Each number becomes two bytes, low byte first, so a negative one goes in as two's complement: -8
// is stored as F8 FF and 64999 as E7 FD.
std::vector<uint8_t> words(std::initializer_list<int> ws) {
    std::vector<uint8_t> b;
    for (int w : ws) {
        b.push_back(static_cast<uint8_t>(w & 0xFF));
        b.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
    }
    return b;
}

TEST(RequestTemplate, BuildsIdentifiersFromPrefixTailAndInstanceBytes) {
    // 1.2.2.4.2.{3}.{0}.{1} counter 4 and an identifier tail of 8.
    auto b = words({7, 1, 3, 6, 1, 4, 1, 64999, 2, -8, 1, 2, 2, 4, 2, 3, 0, 1, 4, 4, 3, -3, -2, -1, 3, 9, 9, 9,
                    10, 8, 0, 0, 0});
    // The words hold seven prefix arcs, a count of two entries, then the entries. The first tail
    // length is -8, where the minus sign marks a tail with placeholders, and the list 3, -3, -2,
    // -1 after its syntax and width names the last three arcs.
    RequestTemplate t;
    ASSERT_TRUE(parseTemplate(b.data(), b.size(), t));
    ASSERT_EQ(t.entries.size(), 2u);
    const uint8_t instance[] = {5, 2, 0, 13};
    // The placeholder arcs 3, 0 and 1 are indexes into instance, which gives 13, 5 and 2.
    EXPECT_EQ(entryOid(t, 0, instance), (std::vector<uint32_t>{1, 3, 6, 1, 4, 1, 64999, 1, 2, 2, 4, 2, 13, 5, 2}));
    EXPECT_EQ(entryOid(t, 0, nullptr), (std::vector<uint32_t>{1, 3, 6, 1, 4, 1, 64999, 1, 2, 2, 4, 2, 0, 0, 0}))
        << "no instance: every placeholder is 0";
    EXPECT_EQ(entryOid(t, 1, instance), (std::vector<uint32_t>{1, 3, 6, 1, 4, 1, 64999, 9, 9, 9}));
    EXPECT_EQ(valuesSize(t), 4u + 9u) << "an identifier tail takes its size and a count byte";
    // This is the highest index plus one, not the number of placeholders: three placeholders with
    // 3 as the top index need 4 bytes.
    EXPECT_EQ(instanceBytesUsed(t), 4u);
}

TEST(RequestTemplate, RefusesWhatIsNotATemplate) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"odd byte", {1}},
        {"negative prefix", words({-1, 1})},
        {"no entries", words({0, 0})},
        {"entry past the end", words({0, 1, 3, 1, 3})},
        {"unknown syntax", words({0, 1, 1, 1, 7, 4})},
        {"integer wider than 4", words({0, 1, 1, 1, 0, 8})},
        {"counter not 4 wide", words({0, 1, 1, 1, 4, 2})},
        {"text of size 0", words({0, 1, 1, 1, 15, 0})},
        {"placeholder outside its tail", words({0, 1, -2, 1, 0, 0, 4, 1, -3})},
        {"placeholder not counted from the end", words({0, 1, -2, 1, 0, 0, 4, 1, 0})},
        {"placeholder index beyond a byte", words({0, 1, -2, 1, 300, 0, 4, 1, -1})},
        {"no placeholders listed", words({0, 1, -2, 1, 0, 0, 4, 0})},
    };
    // A fresh template for each case keeps one parse from affecting the next.
    for (const auto& c : cases) {
        RequestTemplate t;
        EXPECT_FALSE(parseTemplate(c.bytes.data(), c.bytes.size(), t)) << c.what;
    }
}

} // namespace
