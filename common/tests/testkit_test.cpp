// The shared test helpers: the device libraries' environment, the hub's
// PDU record read by kind and prefix, the scenario builder, the temporary
// folder, and Debian's snmpd as a peer.
#include <fixture.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit.h"

namespace {

// The marker keeps a variable that is not set apart from one set to an empty text.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "<unset>";
}

TEST(TestKit, DeviceTestsRunWithoutFallbackOnAFreeTrapPortAndTwoAgents) {
    const uint16_t first = testkit::freePort(), second = testkit::freePort();
    testkit::DeviceEnvironment e = testkit::useDeviceTestEnvironment(first, second);
    EXPECT_EQ(env("HUBDESK_COMMUNITYFALLBACK"), "0");
    // 162 is the standard SNMP trap port, which a test must not occupy; 0 would mean that no port
    // had been chosen.
    EXPECT_NE(e.trapPort, 162);
    EXPECT_NE(e.trapPort, 0);
    EXPECT_EQ(env("HUBDESK_TRAPPORT"), std::to_string(e.trapPort));
    EXPECT_EQ(env("HUBDESK_PORT_127_0_0_1"), std::to_string(first));
    EXPECT_EQ(env("HUBDESK_PORT_127_0_0_2"), std::to_string(second));
    // The fallback passed here is "1", the opposite of the expected answer, so "0" can come just
    // from the environment. The trap port below is checked the same way with 162.
    EXPECT_EQ(hubsnmp::settingText("CommunityFallback", "1"), "0") << "the engines read it";
    EXPECT_EQ(hubsnmp::settingText("TrapPort", "162"), std::to_string(e.trapPort));
    EXPECT_TRUE(std::filesystem::exists(env("HUBDESK_WINDIR") + "/WIN.INI"));
    EXPECT_TRUE(std::filesystem::exists(env("HUBDESK_WINDIR") + "/mibdb/DBMIB.DBD"));

    // The environment outlives the first call, so a call with one port has to remove the second
    // agent's variable and not merely leave it alone.
    testkit::useDeviceTestEnvironment(first);
    EXPECT_EQ(env("HUBDESK_PORT_127_0_0_2"), "<unset>") << "no second agent";
}

TEST(TestKit, TheRecordIsReadByKindAndPrefix) {
    // Two entries are near misses: the set with id=3 has the right kind but lies outside the
    // prefix, and the response with id=1 lies inside it but was sent.
    const std::string record =
        "0.000 received GetRequest id=1 community=\"public\" 1.3.6.1.2.1.1.3.0=NULL\n"
        "0.010 sent GetResponse id=1 1.3.6.1.2.1.16.2.1.1.5.1=INTEGER:1\n"
        "0.020 received SetRequest id=2 community=\"private\" 1.3.6.1.2.1.16.2.1.1.5.1=INTEGER:2\n"
        "0.030 received SetRequest id=3 community=\"private\" 1.3.6.1.2.1.1.5.0=STRING:\"x\"\n"
        "0.040 received GetNextRequest id=4 community=\"public\" 1.3.6.1.2.1.16.2.1.1.1=NULL\n";
    // The answer is what follows the prefix: 1.3.6.1.2.1.16.2.1.1.5.1 without its first part
    // leaves 5.1, with type and value kept.
    EXPECT_EQ(testkit::received(record, "SetRequest", "1.3.6.1.2.1.16.2.1.1."),
              std::vector<std::string>{"5.1=INTEGER:2"});
    EXPECT_EQ(testkit::received(record, "GetNextRequest", "1.3.6.1.2.1.16.2.1.1."),
              std::vector<std::string>{"1=NULL"});
    EXPECT_TRUE(testkit::received(record, "GetResponse", "1.3.6.1.2.1.16.").empty()) << "only what was received";
}

TEST(TestKit, TheScenarioBuilderAddsLinesAfterTheDefault) {
    std::ifstream in(env("HUBDESK_SOURCE_DIR") + "/tools/hubsim/default.scenario");
    const std::string def((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(def.empty());
    const std::string text = testkit::defaultScenarioWith("stats index=7 source=1 owner=x\n");
    // Searching backwards from position 0 can match at the start alone, so this is a "begins with"
    // test.
    EXPECT_EQ(text.rfind(def, 0), 0u);
    // The builder puts a line feed of its own before the addition, which keeps the new line apart
    // from the default's last one.
    EXPECT_EQ(text.substr(def.size()), "\nstats index=7 source=1 owner=x\n");
}

TEST(TestKit, ATemporaryFolderGoesWithWhatItHolds) {
    std::string path;
    {
        testkit::TempDir dir("testkit");
        path = dir.str();
        EXPECT_EQ(path.rfind("/tmp/testkit-", 0), 0u);
        // The folder holds a file and a subfolder when the block ends, so its removal has to be
        // recursive.
        std::ofstream(dir.file("a")) << "x";
        std::filesystem::create_directory(dir.file("b"));
        EXPECT_TRUE(std::filesystem::exists(dir.file("a")));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TestKit, SnmpdAnswersItsCommunitiesOnly) {
    TESTKIT_REQUIRE_SNMPD();
    testkit::Snmpd snmpd("kitread");
    ASSERT_TRUE(snmpd.ready()) << "snmpd did not answer on port " << snmpd.port();
    EXPECT_NE(snmpd.tool("snmpget", "-Ovq", "1.3.6.1.2.1.1.5.0"), "");
    // An SNMPv1 agent drops a request with an unknown community without a reply, so the client can
    // report nothing but a time-out. One try of 0.3 seconds keeps that wait short.
    const std::string other =
        hubsim::runCommand("MIBS= snmpget -v1 -c other -t 0.3 -r 0 -Ovq " + snmpd.target() + " 1.3.6.1.2.1.1.5.0");
    EXPECT_NE(other.find("Timeout"), std::string::npos) << "another community gets no answer: " << other;
}

} // namespace
