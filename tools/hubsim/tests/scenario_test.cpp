/*
 * Tests how scenario text becomes items and how an item's values are then checked. parseScenario
 * turns lines into items with a kind and key/value strings, and ItemReader converts those strings
 * by type and range, so syntax faults and bad values surface at different steps. loadScenario does
 * the same from disk and follows includes. Failures are told apart by the text left in the error
 * string, so rewording a message breaks these tests.
 */
#include "scenario.h"

#include <gtest/gtest.h>

#include <fstream>

namespace hubsim {
namespace {

TEST(ScenarioTest, ReadsKindsKeysAndQuotedValues) {
    Scenario s;
    std::string error;
    ASSERT_TRUE(parseScenario("# comment\n\ninterface index=1 descr=\"Ethernet one\" mac=00-00-81-01-02-03 # end\n"
                              "community name=public\n",
                              s, error))
        << error;
    ASSERT_EQ(s.items.size(), 2u);
    EXPECT_EQ(s.items[0].kind, "interface");
    EXPECT_EQ(s.items[0].line, 3);
    EXPECT_EQ(s.items[0].values.at("descr"), "Ethernet one");
    EXPECT_EQ(s.items[0].values.at("mac"), "00-00-81-01-02-03");
    EXPECT_EQ(s.items[1].values.at("name"), "public");
}

struct BadLine {
    const char* text;
    const char* message;
};

class ScenarioErrorTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScenarioErrorTest, NamesTheLineAndTheFault) {
    Scenario s;
    std::string error;
    EXPECT_FALSE(parseScenario(std::string("system name=x\n") + GetParam().text, s, error));
    EXPECT_NE(error.find("line 2: "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Lines, ScenarioErrorTest,
                         ::testing::Values(BadLine{"interface index", "expected key=value"},
                                           BadLine{"interface descr=\"open", "unterminated"},
                                           BadLine{"interface index=1 index=2", "given twice"},
                                           BadLine{"=1", "starts with its kind"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

struct BadValue {
    const char* value;
    const char* message;
};

class ItemReaderTest : public ::testing::TestWithParam<BadValue> {};

TEST_P(ItemReaderTest, RefusesValuesOutOfTheirForm) {
    Scenario s;
    std::string error;
    // These texts are well formed, so parsing must succeed; the fault may show only when the
    // values are read.
    ASSERT_TRUE(parseScenario(std::string("interface ") + GetParam().value, s, error));
    ItemReader r(s.items[0], error);
    int32_t type = 6;
    std::string mac;
    // An absent key passes and leaves its variable alone: mac=00-zz gets through i32 with type
    // still 6 and fails in mac. A misspelt key gets past both readers and is caught by finish.
    bool ok = r.i32("type", 1, 32, type) && r.mac("mac", mac) && r.finish();
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_EQ(type, 6);
}

INSTANTIATE_TEST_SUITE_P(Values, ItemReaderTest,
                         ::testing::Values(BadValue{"type=abc", "whole number"}, BadValue{"type=33", "from 1 to 32"},
                                           BadValue{"type=-1", "from 1 to 32"}, BadValue{"mac=00-zz", "hexadecimal"},
                                           BadValue{"speeed=10", "unknown key speeed"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ScenarioTest, ReadsMacAddressesOfAnyLength) {
    Scenario s;
    std::string error;
    ASSERT_TRUE(parseScenario("host mac=00:00:81:0a:0B:ff long=01-02-03-04-05-06-07-08\n", s, error));
    ItemReader r(s.items[0], error);
    std::string mac, longer;
    ASSERT_TRUE(r.mac("mac", mac) && r.mac("long", longer) && r.finish()) << error;
    // The explicit length is needed because the address begins with zero bytes, where a plain C
    // string would end.
    EXPECT_EQ(mac, std::string("\x00\x00\x81\x0a\x0b\xff", 6));
    EXPECT_EQ(longer.size(), 8u);
}

TEST(ScenarioTest, IncludeReadsAnotherFileInItsPlace) {
    const std::string dir = testing::TempDir();
    // Each temporary stream closes at the end of its statement, so the files are complete on disk
    // before loadScenario opens them.
    std::ofstream(dir + "family-part.scenario") << "system name=shared\n";
    std::ofstream(dir + "kind.scenario") << "community name=a\ninclude file=family-part.scenario\ncommunity name=b\n";
    std::ofstream(dir + "loop.scenario") << "include file=loop.scenario\n";
    std::ofstream(dir + "broken.scenario") << "include file=missing.scenario\n";
    Scenario s;
    std::string error;
    ASSERT_TRUE(loadScenario(dir + "kind.scenario", s, error)) << error;
    ASSERT_EQ(s.items.size(), 3u);
    EXPECT_EQ(s.items[1].kind, "system");
    EXPECT_EQ(s.items[1].values.at("name"), "shared");
    EXPECT_EQ(s.items[2].values.at("name"), "b");
    // A file that includes itself must end in an error, not in endless recursion.
    EXPECT_FALSE(loadScenario(dir + "loop.scenario", s, error));
    EXPECT_NE(error.find("nest too deep"), std::string::npos) << error;
    EXPECT_FALSE(loadScenario(dir + "broken.scenario", s, error));
    EXPECT_NE(error.find("cannot read " + dir + "missing.scenario"), std::string::npos) << error;
}

}  // namespace
}  // namespace hubsim
