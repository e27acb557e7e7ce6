// The console against Debian's snmpd, an agent with MIB-II and no RMON
// groups (each of them answers noSuchName): its interfaces are listed as
// snmpwalk reads them, and a tour through every button of every window
// that opens shows each failure in one box, leaves every window closable
// and creates nothing on the agent.
#include "testagent.h"

#include <agentctl.h>
#include <fixture.h>
#include <snmpcore.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rmon.h"
#include "tour.h"

namespace {

using testkit::unquoted;

constexpr int kList = 3, kStatistics = 6, kHistory = 7, kHosts = 8, kAlarms = 9, kRingStation = 30;

// snmpd with a read and a write community; its tool output is read with
// numeric names.
class Snmpd : public testkit::Snmpd {
public:
    Snmpd() : testkit::Snmpd("rmonread", "rmonwrite") {}
    std::string tool(const char* name, const char* options, const char* oid) const {
        return testkit::Snmpd::tool(name, std::string("-On ") + options, oid);
    }
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// "index\tMAC\tdescr\ttype" of each interface, as snmpwalk reads ifIndex,
// ifPhysAddress ("22 19 BF 7A 20 70 ", written 22-19-BF-7A-20-70),
// ifDescr and ifType; a type the console has no name for stays a number.
std::vector<std::string> walkedInterfaces(const Snmpd& agent) {
    auto column = [&agent](const char* oid) { return linesOf(agent.tool("snmpwalk", "-Oqv", oid)); };
    const auto indexes = column("1.3.6.1.2.1.2.2.1.1"), descrs = column("1.3.6.1.2.1.2.2.1.2"),
               types = column("1.3.6.1.2.1.2.2.1.3"), macs = column("1.3.6.1.2.1.2.2.1.6");
    static const std::map<std::string, std::string> kTypeNames = {
        {"6", "ethernet-csmacd"}, {"7", "802.3csmacd"}, {"9", "802.5tokenRing"}, {"24", "softwareLoopBack"}};
    std::vector<std::string> rows;
    for (size_t i = 0; i < indexes.size() && i < descrs.size() && i < types.size() && i < macs.size(); ++i) {
        std::string mac = unquoted(macs[i]);
        while (!mac.empty() && mac.back() == ' ')
            mac.pop_back();
        std::replace(mac.begin(), mac.end(), ' ', '-');
        auto name = kTypeNames.find(types[i]);
        rows.push_back(indexes[i] + "\t" + mac + "\t" + unquoted(descrs[i]) + "\t" +
                       (name != kTypeNames.end() ? name->second : types[i]));
    }
    return rows;
}

// The lines of the interfaces window, a type without a name written as
// the number the agent gave (the console shows those as it can).
std::vector<std::string> listedInterfaces(HWND w, const std::vector<std::string>& walked) {
    std::vector<std::string> rows = wintest::listLines(w, kList);
    for (size_t i = 0; i < rows.size() && i < walked.size(); ++i) {
        const std::string type = walked[i].substr(walked[i].rfind('\t') + 1);
        if (!type.empty() && std::isdigit(static_cast<unsigned char>(type[0])))
            rows[i] = rows[i].substr(0, rows[i].rfind('\t') + 1) + type;
    }
    return rows;
}

class RealAgent : public ::testing::Test {
protected:
    void SetUp() override {
        TESTKIT_REQUIRE_SNMPD();
        ASSERT_NO_FATAL_FAILURE(tour::registerClasses());
        agent = std::make_unique<Snmpd>();
        ASSERT_TRUE(agent->ready()) << "snmpd did not answer on port " << agent->port();
        enginetest::useTestEnvironment(agent->port());
    }
    void TearDown() override { tour::closeAll(); }

    HWND open(const std::string& community) { return tour::openInterfaces(community); }

    wintest::Session session;
    enginetest::NoRetries noRetries;
    std::unique_ptr<Snmpd> agent;
};

TEST_F(RealAgent, ListsTheInterfacesSnmpwalkReads) {
    HWND w = open("rmonread");
    ASSERT_NE(w, 0);
    std::vector<std::string> walked = walkedInterfaces(*agent);
    ASSERT_FALSE(walked.empty());
    EXPECT_EQ(listedInterfaces(w, walked), walked);
    EXPECT_TRUE(wintest::boxes().empty());
    EXPECT_FALSE(wintest::visible(wintest::child(w, 20))) << "snmpd has no chassis components";
}

// Every button, with the read and with the write community: one box at
// most per action, every window closed by its Cancel, no RMON row made.
TEST_F(RealAgent, EveryButtonOfEveryWindowFailsOnceAndCreatesNothing) {
    for (const char* community : {"rmonread", "rmonwrite"}) {
        SCOPED_TRACE(community);
        HWND w = open(community);
        ASSERT_NE(w, 0);
        {
            tour::Tour t(session);
            t.interfaces(w, kList, {kStatistics, kHistory, kHosts, kAlarms, kRingStation});
            EXPECT_TRUE(t.stuck().empty()) << t.stuck().front();
            std::set<std::string> visited = t.visited();
            EXPECT_TRUE(t.clipped().empty()) << "texts their controls cannot show:\n" << t.clippedLog();
            for (const char* cls : {"RMONStatsList", "RMONHistoryList", "RMONHostList", "RMONAlarmEventList"})
                EXPECT_TRUE(visited.count(cls)) << cls << " was not opened";
            // An agent without the group refuses the claim of a row: the
            // create says so once and goes no further.
            size_t creates = 0;
            for (const tour::Action& a : t.actions()) {
                if (a.button == "Create") {
                    ++creates;
                    EXPECT_EQ(a.boxes, std::vector<std::string>{"Set Failed."}) << a.where;
                } else if (a.where != "RMONInterfaces") {
                    EXPECT_TRUE(a.boxes.empty()) << a.where << " / " << a.button << ": an empty table is no failure";
                }
            }
            EXPECT_GT(creates, 0u) << t.log();
        }
        ASSERT_TRUE(wintest::exists(w));
        tour::closeByCancel(w);
    }
    EXPECT_EQ(agent->tool("snmpwalk", "-Oq", "1.3.6.1.2.1.16").find("1.3.6.1.2.1.16."), std::string::npos)
        << "nothing was created under rmon";
}

// The agent stops in the middle of the session: each action tells it in
// one box at most and every window still closes by its Cancel; continued,
// the agent answers the requests that waited, which the console must pass
// over, and a new window fills as before.
TEST_F(RealAgent, AnAgentThatStopsIsToldOnceAndItsLateAnswersArePassedOver) {
    HWND w = open("rmonwrite");
    ASSERT_NE(w, 0);
    const size_t interfaces = wintest::listLines(w, kList).size();
    agent->stop();
    {
        // The requests of a window wait behind those of the windows before
        // it: time enough for all of them to be given up.
        tour::Tour t(session, 4, 15000);
        wintest::setSocketPatience(20); // no answer is coming
        t.interfaces(w, kList, {kStatistics, kHistory, kHosts, kAlarms});
        EXPECT_TRUE(t.stuck().empty()) << t.stuck().front();
        size_t told = 0;
        for (const tour::Action& a : t.actions())
            told += std::count(a.boxes.begin(), a.boxes.end(), "Reception Failure.");
        EXPECT_GT(told, 0u) << t.log();
    }
    agent->resume();
    wintest::restoreSocketPatience();
    wintest::clearBoxes();
    // The late answers arrive for requests long given up.
    for (int i = 0; i < 4; ++i) {
        usleep(50000);
        wintest::advance(1000);
    }
    EXPECT_TRUE(wintest::boxes().empty());
    EXPECT_EQ(wintest::listLines(w, kList).size(), interfaces);
    SendDlgItemMessage(w, kList, LB_SETCURSEL, WPARAM(interfaces - 1), 0);
    wintest::command(w, kHistory);
    wintest::pumpUntilIdle();
    HWND list = wintest::findTopLevel("RMONHistoryList");
    ASSERT_NE(list, 0);
    EXPECT_TRUE(wintest::enabled(tour::buttonNamed(list, "Create"))) << "the agent answered the walk's end";
    EXPECT_TRUE(wintest::boxes().empty());
}

// The user points the window at an address where no agent listens: the
// interface walk is told failed once, the buttons wait, and pointing it
// back at snmpd lists its interfaces again.
TEST_F(RealAgent, AnAddressWithoutAnAgentIsToldOnceAndTheWindowFollowsTheNextOne) {
    HWND w = open("rmonread");
    ASSERT_NE(w, 0);
    const auto before = wintest::listLines(w, kList);
    ASSERT_FALSE(before.empty());
    setenv("HUBDESK_PORT_127_0_0_3", std::to_string(enginetest::freePort()).c_str(), 1);
    hubsnmp::reloadSettings();
    HWND control = wintest::child(w, 10);
    wintest::setSocketPatience(20); // no answer is coming
    OIDBOOKSETADDRESS(control, "127.0.0.3");
    for (int i = 0; i < 10; ++i)
        wintest::advance(1500);
    std::vector<std::string> told;
    for (const auto& b : wintest::boxes())
        told.push_back(b.text);
    EXPECT_EQ(told, std::vector<std::string>{"Reception Failure."});
    EXPECT_TRUE(wintest::listLines(w, kList).empty());
    EXPECT_FALSE(wintest::enabled(wintest::child(w, kStatistics)));
    wintest::restoreSocketPatience();
    wintest::clearBoxes();
    OIDBOOKSETADDRESS(control, "127.0.0.1");
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::listLines(w, kList), before);
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kStatistics)));
    EXPECT_TRUE(wintest::boxes().empty());
    unsetenv("HUBDESK_PORT_127_0_0_3");
}

} // namespace
