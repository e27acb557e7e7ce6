// The source-address name tree: lines of the name file into nodes, never
// past the block they go into.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "addrnames.h"

namespace {

// A block of `capacity` nodes and the lines put into it, counted as the
// loader counts them.
struct Tree {
    explicit Tree(uint32_t capacity) : nodes(capacity + 1) {  // one guard node
        std::memset(nodes.data(), 0xA5, nodes.size() * sizeof(SourceAddressName));
        StartSourceAddressNameLoad(capacity);
    }
    int put(const std::string& line) {
        int r = ParseSourceAddressLine(nodes.data(), line.c_str());
        if (r == 1)
            ++SourceAddressNameState().count;
        return r;
    }
    uint32_t count() const { return SourceAddressNameState().count; }
    // The lookup as a window makes it: from node 0 down the links.
    const char* find(const uint8_t (&mac)[6]) const {
        if (count() == 0)
            return nullptr;
        uint32_t at = 0;
        for (uint32_t steps = 0; steps <= count(); ++steps) {
            const SourceAddressName& n = nodes[at];
            int c = std::memcmp(mac, n.address, 6);
            if (c == 0)
                return n.name;
            at = c < 0 ? n.smaller : n.equalOrGreater;
            if (at == 0)
                return nullptr;
        }
        return nullptr;
    }
    std::vector<SourceAddressName> nodes;
};

TEST(SourceAddressNames, LinesGiveAddressesTheirNames) {
    Tree t(10);
    const struct {
        std::string line;
        int given;
    } lines[] = {
        {"00-00-5E-00-01-02 = Printer 2\n", 1},
        {"08-00-2B-11-22-33\t\tEngineering Router\n", 1},  // the first 12 characters
        {" 00-00-81-00-00-01 indented", 0},                // not at the very start
        {"# 00-00-81-00-00-02 a comment", 0},
        {"not an address", 0},
        {"", 0},
        {"00-00-81-00-00-03", 1},                          // no name at all
        {"00-00-81-00-00-04==\t=Tab", 1},
        {"00-00-5E-00-01-02 second of the same", 1},       // the first one is found
        {"00-00-81-00-00-05 ab\ncd", 1},                   // a line feed ends the name
    };
    for (const auto& l : lines)
        EXPECT_EQ(t.put(l.line), l.given) << l.line;
    EXPECT_EQ(t.count(), 6u);
    const struct {
        uint8_t mac[6];
        const char* name;
    } expected[] = {
        {{0x00, 0x00, 0x5E, 0x00, 0x01, 0x02}, "Printer 2"},
        {{0x08, 0x00, 0x2B, 0x11, 0x22, 0x33}, "Engineering "},
        {{0x00, 0x00, 0x81, 0x00, 0x00, 0x03}, ""},
        {{0x00, 0x00, 0x81, 0x00, 0x00, 0x04}, "Tab"},
        {{0x00, 0x00, 0x81, 0x00, 0x00, 0x05}, "ab"},
    };
    for (const auto& e : expected) {
        const char* name = t.find(e.mac);
        ASSERT_TRUE(name) << e.name;
        EXPECT_STREQ(name, e.name);
    }
    const uint8_t unnamed[6] = {0x00, 0x00, 0x81, 0x00, 0x00, 0x01};
    EXPECT_EQ(t.find(unnamed), nullptr);
    // Node 0 is the file's first entry; node k the (k+1)-th.
    EXPECT_STREQ(t.nodes[0].name, "Printer 2");
    EXPECT_STREQ(t.nodes[1].name, "Engineering ");
}

TEST(SourceAddressNames, AFullBlockTakesNoMoreEntries) {
    // Sorted addresses make a list: every entry goes to the end of it.
    Tree t(3);
    for (int i = 0; i < 6; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "00-00-81-00-00-%02X host %d", i, i);
        EXPECT_EQ(t.put(line), i < 3 ? 1 : 0) << i;
    }
    EXPECT_EQ(t.count(), 3u);
    // The guard node after the block was never written.
    const unsigned char* guard = reinterpret_cast<const unsigned char*>(&t.nodes[3]);
    for (size_t i = 0; i < sizeof(SourceAddressName); ++i)
        EXPECT_EQ(guard[i], 0xA5) << i;
    const uint8_t last[6] = {0x00, 0x00, 0x81, 0x00, 0x00, 0x02};
    ASSERT_TRUE(t.find(last));
    EXPECT_STREQ(t.find(last), "host 2");
}

TEST(SourceAddressNames, NamesAreCutAndEnded) {
    char name[13];
    std::memset(name, 'x', sizeof name);
    const char line[] = "00-00-81-00-00-01\t= =A name longer than twelve";
    EXPECT_EQ(CopySourceAddressName(line, 17, name), 1);
    EXPECT_STREQ(name, "A name longe");
    // A short line: nothing past its end is read.
    const char* shortLine = "00-00-81-00-00-01 ab";
    EXPECT_EQ(CopySourceAddressName(shortLine, 17, name), 1);
    EXPECT_STREQ(name, "ab");
    char text[] = "one\ntwo\nthree";
    CutAtNewline(text);
    EXPECT_STREQ(text, "one");
    EXPECT_STREQ(text + 4, "two") << "every line feed becomes a NUL";
}

} // namespace
