/*
 * Calls the string, memory and block helpers on small local buffers and compares the results with
 * fixed expectations. Some buffers are filled with 'x' first, so an 'x' that survives past the
 * limit shows where writing stopped. The block test has no buffer to look at and compares the
 * number of live global blocks before and after instead.
 */
#include <cstring>

#include "fixture.h"

namespace {

TEST(HandyStrings, CopyKeepsOneLessThanTheSizeAndAlwaysEnds) {
    struct Case {
        size_t n;
        const char* kept;
    };
    // The source has 25 characters, so every size here cuts it. With 13, twelve characters stay,
    // the last being the blank after "Engineering", and the NUL lands at index 12.
    static const Case kCases[] = {
        {13, "Engineering "}, {12, "Engineering"}, {1, ""}, {21, "Engineering and more"}};
    for (const Case& c : kCases) {
        char buffer[32];
        memset(buffer, 'x', sizeof buffer);
        HANDYSTRNCPY(buffer, "Engineering and more text", c.n);
        EXPECT_STREQ(buffer, c.kept) << c.n;
        EXPECT_EQ(buffer[c.n], 'x') << "nothing written past the size " << c.n;
    }
    // A size of 0 leaves no room even for the NUL, so the old text has to stay as it was.
    char buffer[4] = "abc";
    HANDYSTRNCPY(buffer, "zz", 0);
    EXPECT_STREQ(buffer, "abc");
}

TEST(HandyStrings, AppendStaysWithinTheLimitIncludingTheNul) {
    char caption[41];
    memset(caption, 'x', sizeof caption);
    strcpy(caption, "DUNR ");
    // The limit counts the whole destination, not the added part as in strncat. Five characters
    // are there already, so 34 of the 38 new ones fit before the NUL at index 39.
    HANDYSTRNCAT(caption, "Status of a very long device name here", 40);
    EXPECT_EQ(strlen(caption), 39u);
    EXPECT_EQ(caption[40], 'x');
    HANDYSTRNCAT(caption, "more", 40);
    EXPECT_EQ(strlen(caption), 39u);

    char small[8] = "ab";
    HANDYSTRNCAT(small, "cd", sizeof small);
    EXPECT_STREQ(small, "abcd");
    // A destination not ended within its limit is ended, never overrun.
    char unended[4] = {'a', 'b', 'c', 'd'};
    HANDYSTRNCAT(unended, "e", sizeof unended);
    EXPECT_STREQ(unended, "abc");
}

TEST(HandyStrings, ComparisonsAreByteWiseAndUnsigned) {
    EXPECT_EQ(HANDYSTRCMP("DUNR", "DUNR"), 0);
    EXPECT_NE(HANDYSTRCMP("DUNR", "dunr"), 0);
    EXPECT_EQ(HANDYSTRNCMP("QX25 chassis", "QX25", 4), 0);
    EXPECT_EQ(HANDYSTRNCMP("", "ORLN", 0), 0);
    EXPECT_LT(HANDYSTRNCMP("QX20", "QX25", 4), 0);
    EXPECT_EQ(HANDYSTRLEN("MINI"), 4u);
    EXPECT_EQ(HANDYSTRLEN(nullptr), 0u);
    // As a signed byte 0x80 would be -128 and sort below 0x00, so this pair tells an unsigned
    // comparison from a signed one. The first byte decides; the trailing 1 in low must not matter.
    const uint8_t low[6] = {0x00, 0, 0, 0, 0, 1};
    const uint8_t high[6] = {0x80, 0, 0, 0, 0, 0};
    EXPECT_LT(HANDYMEMCMP(low, high, 6), 0);
    EXPECT_GT(HANDYMEMCMP(high, low, 6), 0);
    EXPECT_EQ(HANDYMEMCMP(low, low, 6), 0);

    uint8_t node[27];
    HANDYMEMSET(node, 0, sizeof node);
    HANDYMEMCPY(node, high, 6);
    EXPECT_EQ(node[0], 0x80);
    EXPECT_EQ(node[6], 0);
}

TEST(HandyFreeBlock, FreesALockedBlockAndIgnoresNone) {
    wintest::Session session;
    size_t before = hubwin::liveGlobalBlocks();
    HGLOBAL block = GlobalAlloc(GHND, 22);
    ASSERT_NE(block, 0);
    ASSERT_NE(GlobalLock(block), nullptr);
    HANDYFREEBLOCK(block);
    EXPECT_EQ(hubwin::liveGlobalBlocks(), before);
    HANDYFREEBLOCK(0);
    HANDYFREEBLOCK(block);  // already gone: harmless
    EXPECT_EQ(hubwin::liveGlobalBlocks(), before);
}

}  // namespace
