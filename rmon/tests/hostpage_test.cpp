// The paging rules of the host and matrix windows: the walk's instance
// from a key, what a row does to a page, addresses as shown, and which
// address values are MACs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hostpage.h"

namespace {

using rmon::PageRow;

// A GetNext answers with the first instance after the one sent, so a page that is to include its
// key must ask from one below it: 08-00-20-00-00-00 becomes 08-00-1F-FF-FF-FF. The 6 before each
// address is its length in the instance.
TEST(HostPage, TheInstanceComesJustBeforeTheKey) {
    struct Case {
        uint32_t control;
        std::vector<uint8_t> key;
        std::vector<uint32_t> instance;
    } const cases[] = {
        // The zero key: the control index alone precedes its first row,
        // also for control index 1, whose predecessor would be 0.
        {1, {0, 0, 0, 0, 0, 0}, {1}},
        {7, std::vector<uint8_t>(12, 0), {7}},
        {2, {0, 0, 0, 0, 0, 1}, {2, 6, 0, 0, 0, 0, 0, 0}},
        {2, {0x08, 0, 0x20, 0, 0, 0}, {2, 6, 0x08, 0, 0x1F, 0xFF, 0xFF, 0xFF}},
        {3, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {3, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
        // A pair borrows across its two addresses.
        {4, {0, 0, 0x81, 0, 1, 2, 0, 0, 0, 0, 0, 0},
         {4, 6, 0, 0, 0x81, 0, 1, 1, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {4, {0, 0, 0x81, 0, 1, 2, 0, 0, 0x81, 0, 1, 4},
         {4, 6, 0, 0, 0x81, 0, 1, 2, 6, 0, 0, 0x81, 0, 1, 3}},
    };
    for (const Case& c : cases) {
        // Fifteen places hold the longest instance, a pair: the control index and twice a length
        // with six bytes.
        uint32_t out[15] = {};
        const uint16_t n = rmon::PageInstance(c.control, c.key.data(), c.key.size(), out);
        EXPECT_EQ(std::vector<uint32_t>(out, out + n), c.instance) << c.control << " " << c.key.size();
    }
}

// The order of the tests matters. A row of another control index ends the table even if it is
// unusable or the page is full; an unusable row is skipped even on a full page; only then is the
// count compared. The last case catches a comparison that adds one to listed, which would wrap to
// 0.
TEST(HostPage, ARowListsSkipsFillsOrEndsThePage) {
    struct Case {
        uint32_t rowIndex, control;
        bool usable;
        uint32_t fetch, listed;
        PageRow expected;
    } const cases[] = {
        {2, 2, true, 10, 0, PageRow::List},
        {2, 2, true, 10, 9, PageRow::List},
        {2, 2, true, 10, 10, PageRow::Full},
        {2, 2, true, 0, 0, PageRow::Full},
        {2, 2, false, 10, 3, PageRow::Skip},
        {2, 2, false, 0, 0, PageRow::Skip},
        {3, 2, true, 10, 0, PageRow::TableEnd},
        {3, 2, false, 10, 10, PageRow::TableEnd},
        {2, 2, true, 0xFFFFFFFF, 0xFFFFFFFF, PageRow::Full},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rmon::ClassifyPageRow(c.rowIndex, c.control, c.usable, c.fetch, c.listed), c.expected)
            << c.rowIndex << " " << c.fetch << " " << c.listed;
}

// A known vendor replaces the first three bytes and their dashes, nine characters, by eight. An
// unknown one leaves both texts equal.
TEST(HostPage, AnAddressIsShownWithItsVendorOrLiterally) {
    struct Case {
        uint8_t mac[6];
        const char* literal;
        const char* shown;
    } const cases[] = {
        {{0x08, 0x00, 0x20, 0x12, 0x34, 0x56}, "08-00-20-12-34-56", "--Sun---12-34-56"},
        {{0x00, 0x00, 0x81, 0xAB, 0x00, 0x01}, "00-00-81-AB-00-01", "Synptcs-AB-00-01"},
        {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, "12-34-56-78-9A-BC", "12-34-56-78-9A-BC"},
    };
    for (const Case& c : cases) {
        char literal[rmon::kMacText] = {}, shown[rmon::kMacText] = {};
        rmon::MakeAddressTexts(c.mac, literal, shown);
        EXPECT_STREQ(literal, c.literal);
        EXPECT_STREQ(shown, c.shown);
    }
}

TEST(HostPage, OnlySixBytesAreAMac) {
    // A value starts with a two-byte count, followed by its bytes.
    for (uint16_t count : {0, 5, 6, 7, 8}) {
        // Large enough for the highest count tested, and filled so that a copied byte differs from
        // the zeroed mac.
        std::vector<uint8_t> value(2 + 8, 0xAA);
        std::memcpy(value.data(), &count, 2);
        uint8_t mac[6] = {};
        EXPECT_EQ(rmon::TakeMac(reinterpret_cast<LPARAM>(value.data()), mac), count == 6) << count;
        // A refused value must leave the caller's address untouched.
        EXPECT_EQ(mac[0], count == 6 ? 0xAA : 0) << count;
    }
    uint8_t mac[6] = {};
    // A null value is refused like a wrong length.
    EXPECT_FALSE(rmon::TakeMac(0, mac));
}

} // namespace
