// The device kinds against Debian's tools: each kind serves its families
// only, one community per view reaches exactly its view, a family's boards
// and ports keep their counters, an action's set changes its targets in
// simulated time, the trap command reaches snmptrapd, the bridge MIB and
// the IEEE 802.5 tables are served whole, and boards and stations come
// and go.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <oidbook.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "clock.h"
#include "device.h"
#include "fixture.h"
#include "host.h"
#include "testkit.h"

namespace {

namespace fs = std::filesystem;

const char kSnmpwalk[] = "/usr/bin/snmpwalk";

// Under the enterprise: the repeater family and the tests' own family
// (tests/hubsim-test.mib).
const std::string kRptr = ".1.3.6.1.4.1.64999.3";
const std::string kTest = ".1.3.6.1.4.1.64999.999";

// A hub of the tests' family: three repeater networks, two boards in
// slot 1 and one in slot 2; a device-wide reset and a board self-test.
const char kTestHub[] =
    "device kind=test-hub families=mib2,chassis,repeater4,testfam\n"
    "family name=testfam devicestate=resetting:2:1-2 boardstate=selftest:2:1-2,result:1 portstate=admin:2:1-2 "
    "counters=frames,octets\n"
    "community name=public access=read\n"
    "community name=private access=write\n"
    "community name=net1 access=read groups=repeater4,testfam network=1\n"
    "community name=net2 access=read groups=repeater4,testfam network=2\n"
    "community name=net3 access=write groups=repeater4,testfam network=3\n"
    "community name=bridged access=read groups=bridge,ieee8025\n"
    "table entry=testDevice family=testfam columns=testDeviceResetting:state.resetting,testDeviceFrames:counter.frames\n"
    "table entry=testBoardEntry family=testfam rows=board index=slot,board "
    "columns=testBoardSlot:slot,testBoardIndex:board,testBoardName:name,testBoardSelfTest:state.selftest,"
    "testBoardTestResult:state.result,testBoardFrames:counter.frames,testBoardOctets:counter.octets\n"
    "table entry=testPortEntry family=testfam rows=port index=slot,board,port "
    "columns=testPortSlot:slot,testPortBoard:board,testPortIndex:port,testPortAdmin:state.admin,"
    "testPortFrames:counter.frames,testPortOctets:counter.octets\n"
    "action object=testBoardSelfTest value=1 after=5 set=state.selftest:2,state.result:2 trap=3 "
    "enterprise=testFamily bindings=testBoardName,testBoardTestResult\n"
    "action object=testDeviceResetting value=1 after=3 set=state.resetting:2,counters:0\n"
    "board slot=1 board=1 family=testfam name=\"Ports A\" ports=3 rate.frames=10 rate.octets=640 network=1\n"
    "port slot=1 board=1 port=2 rate.frames=25\n"
    "board slot=1 board=2 family=testfam name=\"Ports B\" ports=2 rate.frames=7 network=2\n"
    "board slot=2 family=testfam name=\"Ports C\" ports=1 rate.frames=3 network=3\n";

// A bridge, and a token ring hub with its stations.
const char kBridge[] =
    "device kind=bridge\n"
    "community name=public access=read\n"
    "community name=private access=write\n"
    "community name=bridge-view access=read groups=bridge\n"
    "interface index=1 descr=\"Ethernet 1\" type=6 pkts=10 octets=6400\n"
    "interface index=2 descr=\"Ethernet 2\" type=6 pkts=10 octets=6400\n"
    "bridge address=00-00-81-20-00-01 ports=3 inframes=100 outframes=90 discards=1 states=5,5,1\n"
    "fdb mac=00-00-81-00-01-01 port=1\n"
    "fdb mac=00-00-81-00-02-01 port=2\n"
    "static mac=01-80-C2-00-00-00 port=0\n";

const char kTokenRing[] =
    "device kind=token-ring-hub\n"
    "community name=public access=read\n"
    "community name=private access=write\n"
    "community name=ring-view access=read groups=ieee8025\n"
    "interface index=1 descr=\"Token ring 1\" type=9 mtu=4464 speed=16000000 pkts=60 octets=48000 lineerrors=2 "
    "bursterrors=1 softerrors=1\n"
    "station if=1 mac=00-00-81-00-03-01\n"
    "station if=1 mac=00-00-81-00-03-02\n"
    "station if=1 mac=00-00-81-00-03-03\n"
    "stats index=1 source=1 owner=monitor\n"
    "board slot=1 name=\"Token ring\" type=3 ports=4\n";

// The identifiers of a walk's lines, in order.
std::vector<std::string> walkedOids(const std::string& walk) {
    std::vector<std::string> out;
    std::istringstream in(walk);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(".1.", 0) == 0)
            out.push_back(line.substr(0, line.find(' ')));
    return out;
}

// The number a get answers ("Counter32: 450", "Timeticks: (500) 0:00:05.00").
int64_t number(const std::string& value) {
    size_t colon = value.find(": ");
    std::string v = value.substr(colon == std::string::npos ? 0 : colon + 2);
    return std::strtoll(v.c_str() + (v.rfind('(', 0) == 0 ? 1 : 0), nullptr, 10);
}

// A UDP socket on a free loopback port that takes the traps no test reads,
// so that none goes to the standard trap port.
class TrapSink {
public:
    TrapSink() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~TrapSink() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

class KindsTest : public ::testing::Test {
protected:
    void TearDown() override { sim_.stop(); }

    // `extra` may name the trap port; otherwise traps go to the sink.
    void start(const std::string& scenario, std::vector<std::string> extra = {}) {
        hubsim::FixtureOptions o;
        o.scenarioText = scenario;
        o.extraArguments = {"--mibdb", HUBSIM_TEST_MIBDB};
        if (std::find(extra.begin(), extra.end(), "--trap-port") == extra.end())
            extra.insert(extra.end(), {"--trap-port", std::to_string(sink_.port())});
        o.extraArguments.insert(o.extraArguments.end(), extra.begin(), extra.end());
        std::string error;
        ASSERT_TRUE(sim_.start(o, error)) << error;
    }
    int64_t read(const std::string& oid, const std::string& community = "public") {
        return number(sim_.value(oid, community));
    }
    void advance(int seconds) { ASSERT_TRUE(sim_.advanceMs(static_cast<uint64_t>(seconds) * 1000)); }

    TrapSink sink_;
    hubsim::HubsimProcess sim_;
};

TEST_F(KindsTest, EachKindServesOnlyItsFamilies) {
    TESTKIT_REQUIRE_PROGRAM(kSnmpwalk);
    struct Case {
        const char* scenario;
        std::vector<std::string> present, absent;
    };
    const std::string probe = std::string("device kind=rmon-probe\n") + "community name=public access=read\n" +
                              "interface index=1 descr=e1 type=6 pkts=5\nstats index=1 source=1 owner=m\n" +
                              "board slot=1 name=Probe type=6 ports=2\n";
    const Case cases[] = {
        {probe.c_str(), {".1.3.6.1.2.1.1.1.0", ".1.3.6.1.2.1.16.1.1.1.1.1", ".1.3.6.1.4.1.64999.2.2.1.1.1.0"},
         {kRptr, ".1.3.6.1.4.1.64999.1.2", ".1.3.6.1.2.1.17", ".1.3.6.1.3.4"}},
        {kBridge, {".1.3.6.1.2.1.17.1.1.0", ".1.3.6.1.2.1.2.2.1.1.1"}, {".1.3.6.1.2.1.16", kRptr, ".1.3.6.1.3.4"}},
        {kTokenRing, {".1.3.6.1.3.4.1.1.1.1", ".1.3.6.1.2.1.16.1.2.1.1.1", ".1.3.6.1.4.1.64999.1.2.2.3.1.1.1"},
         {kRptr, ".1.3.6.1.2.1.17", ".1.3.6.1.2.1.16.4"}},
    };
    for (const Case& c : cases) {
        start(c.scenario);
        std::string walk = sim_.walk(".1.3.6.1");
        EXPECT_EQ(walk.find("Timeout"), std::string::npos) << walk;
        std::vector<std::string> oids = walkedOids(walk);
        for (const std::string& want : c.present)
            EXPECT_NE(std::find(oids.begin(), oids.end(), want), oids.end()) << want << " missing from\n" << walk;
        for (const std::string& not_ : c.absent)
            for (const std::string& oid : oids)
                EXPECT_NE(oid.rfind(not_ + ".", 0), 0u) << oid << " served by this kind";
        sim_.stop();
    }
}

TEST_F(KindsTest, OneCommunityPerViewWalksExactlyItsView) {
    TESTKIT_REQUIRE_PROGRAM(kSnmpwalk);
    start(kTestHub);
    // Each network's view: the repeater tables and the tests' family, with
    // that network's boards only; the device's own scalars in every view.
    auto view = [](uint32_t slot, uint32_t board, uint32_t ports, bool firstOfSlot) {
        std::vector<std::string> v;
        std::string s = std::to_string(slot), b = std::to_string(board);
        if (firstOfSlot) {
            v.push_back(kRptr + ".2.1.1." + s);
            v.push_back(kRptr + ".2.1.2." + s);
            for (const char* col : {"1", "2", "3"})
                for (uint32_t p = 1; p <= ports; ++p)
                    v.push_back(kRptr + ".3.1." + col + "." + s + "." + std::to_string(p));
        }
        v.push_back(kTest + ".1.1.0");
        v.push_back(kTest + ".1.2.0");
        for (int col = 1; col <= 7; ++col)
            v.push_back(kTest + ".2.1." + std::to_string(col) + "." + s + "." + b);
        for (int col = 1; col <= 6; ++col)
            for (uint32_t p = 1; p <= ports; ++p)
                v.push_back(kTest + ".3.1." + std::to_string(col) + "." + s + "." + b + "." + std::to_string(p));
        return v;
    };
    struct Case {
        const char* community;
        std::vector<std::string> expected;
    };
    const Case cases[] = {{"net1", view(1, 1, 3, true)}, {"net2", view(1, 2, 2, false)}, {"net3", view(2, 1, 1, true)}};
    for (const Case& c : cases) {
        std::vector<std::string> got = walkedOids(sim_.walk(".1.3.6.1", c.community));
        std::vector<std::string> want = c.expected;
        std::sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
            std::vector<uint32_t> x, y;
            oidbook::textToOid(a.substr(1), x);
            oidbook::textToOid(b.substr(1), y);
            return x < y;
        });
        EXPECT_EQ(got, want) << c.community;
    }
    // A view reaches neither another network's rows nor the MIB-II groups.
    EXPECT_NE(sim_.get(".1.3.6.1.2.1.1.3.0", "net1").find("noSuchName"), std::string::npos);
    EXPECT_NE(sim_.get(kTest + ".2.1.3.1.2", "net1").find("noSuchName"), std::string::npos);
    // A set through a network's view changes its own board only.
    EXPECT_EQ(sim_.set(kTest + ".2.1.3.2.1 s Renamed", "net3").find("Error"), std::string::npos);
    EXPECT_NE(sim_.set(kTest + ".2.1.3.1.1 s Renamed", "net3").find("noSuchName"), std::string::npos);
    EXPECT_EQ(sim_.value(kTest + ".2.1.3.2.1"), "STRING: \"Renamed\"");
    EXPECT_EQ(sim_.value(kTest + ".2.1.3.1.1"), "STRING: \"Ports A\"");
    // A community that reaches only families this kind does not serve gets
    // no answer at all.
    EXPECT_NE(sim_.get(".1.3.6.1.2.1.1.3.0", "bridged").find("Timeout"), std::string::npos);
}

TEST_F(KindsTest, BoardCountersAreTheSumOfTheirPortsAsTheClockMoves) {
    TESTKIT_REQUIRE_PROGRAM(kSnmpwalk);
    start(kTestHub);
    struct Board {
        std::string index;
        int ports;
    };
    const Board boards[] = {{"1.1", 3}, {"1.2", 2}, {"2.1", 1}};
    int64_t lastDevice = -1;
    for (int step : {0, 7, 60}) {
        advance(step);
        int64_t device = 0;
        for (const Board& b : boards) {
            for (const char* counter : {"6", "7"}) {
                int64_t sum = 0;
                for (int p = 1; p <= b.ports; ++p)
                    sum += read(kTest + ".3.1." + (counter[0] == '6' ? "5" : "6") + "." + b.index + "." + std::to_string(p));
                EXPECT_EQ(read(kTest + ".2.1." + counter + "." + b.index), sum) << "board " << b.index;
                if (counter[0] == '6')
                    device += sum;
            }
        }
        EXPECT_EQ(read(kTest + ".1.2.0"), device);
        EXPECT_GT(device, lastDevice);
        lastDevice = device;
    }
    // The port rates as given: 10, 25 and 10 frames a second on board 1.1.
    EXPECT_EQ(read(kTest + ".2.1.6.1.1"), 45 * 67);
    EXPECT_EQ(read(kTest + ".3.1.5.1.1.2"), 25 * 67);
    EXPECT_EQ(sim_.value(kTest + ".3.1.5.1.1.2").rfind("Counter32:", 0), 0u);
}

TEST_F(KindsTest, AnActionChangesItsTargetsAfterItsTime) {
    TESTKIT_REQUIRE_PROGRAM(kSnmpwalk);
    start(kTestHub);
    const std::string selfTest = kTest + ".2.1.4.1.2", result = kTest + ".2.1.5.1.2";
    ASSERT_EQ(sim_.set(selfTest + " i 1").find("Error"), std::string::npos);
    EXPECT_EQ(read(selfTest), 1);
    advance(4);
    EXPECT_EQ(read(selfTest), 1) << "the test ended before its time";
    EXPECT_EQ(read(result), 1);
    advance(1);
    EXPECT_EQ(read(selfTest), 2);
    EXPECT_EQ(read(result), 2);
    // The other board of the slot was not tested.
    EXPECT_EQ(read(kTest + ".2.1.5.1.1"), 1);
    // A value other than the action's starts nothing; one out of the
    // declared range is refused.
    ASSERT_EQ(sim_.set(kTest + ".2.1.4.1.1 i 2").find("Error"), std::string::npos);
    EXPECT_NE(sim_.set(kTest + ".2.1.4.1.1 i 7").find("badValue"), std::string::npos);
    advance(10);
    EXPECT_EQ(read(kTest + ".2.1.5.1.1"), 1);

    // The device-wide reset: the counters of every board start again from 0
    // three seconds later.
    advance(20);
    ASSERT_GT(read(kTest + ".1.2.0"), 0);
    ASSERT_EQ(sim_.set(kTest + ".1.1.0 i 1").find("Error"), std::string::npos);
    advance(2);
    EXPECT_GT(read(kTest + ".2.1.6.2.1"), 0);
    EXPECT_EQ(read(kTest + ".1.1.0"), 1);
    advance(1);
    EXPECT_EQ(read(kTest + ".1.1.0"), 2);
    EXPECT_EQ(read(kTest + ".1.2.0"), 0);
    EXPECT_EQ(read(kTest + ".3.1.5.1.1.2"), 0);
    advance(1);
    EXPECT_EQ(read(kTest + ".2.1.6.1.1"), 45);
}

TEST_F(KindsTest, BoardsComeOutAndGoBackIn) {
    TESTKIT_REQUIRE_PROGRAM(kSnmpwalk);
    start(kTestHub);
    advance(10);
    ASSERT_EQ(sim_.control("board remove 1 2"), "ok");
    EXPECT_EQ(sim_.control("board remove 1 2").rfind("error", 0), 0u);
    auto served = [&](const std::string& under, const std::string& oid) {
        std::vector<std::string> oids = walkedOids(sim_.walk(under));
        return std::find(oids.begin(), oids.end(), oid) != oids.end();
    };
    EXPECT_FALSE(served(kTest + ".2", kTest + ".2.1.1.1.2"));
    EXPECT_TRUE(served(kTest + ".2", kTest + ".2.1.1.1.1"));
    EXPECT_FALSE(served(kTest + ".3", kTest + ".3.1.1.1.2.1"));
    EXPECT_TRUE(served(kTest + ".3", kTest + ".3.1.1.1.1.1"));
    EXPECT_NE(sim_.get(kTest + ".2.1.6.1.2").find("noSuchName"), std::string::npos);
    // The only board of slot 2 out: the slot is empty in the chassis too.
    ASSERT_EQ(sim_.control("board remove 2"), "ok");
    EXPECT_EQ(sim_.walk(".1.3.6.1.4.1.64999.2.2").find("64999.2.2.1.1.2."), std::string::npos);
    EXPECT_EQ(sim_.walk(kRptr + ".2").find(".2.1.1.2 ="), std::string::npos);

    advance(5);
    ASSERT_EQ(sim_.control("board insert 1 2"), "ok");
    ASSERT_EQ(sim_.control("board insert 2"), "ok");
    EXPECT_EQ(sim_.control("board insert 2").rfind("error", 0), 0u);
    EXPECT_EQ(sim_.control("board remove 9").rfind("error", 0), 0u);
    // Back as it came: its counters from 0, then growing again.
    EXPECT_EQ(read(kTest + ".2.1.6.1.2"), 0);
    EXPECT_EQ(sim_.value(kTest + ".2.1.3.1.2"), "STRING: \"Ports B\"");
    EXPECT_NE(sim_.walk(".1.3.6.1.4.1.64999.2.2").find("64999.2.2.1.1.2."), std::string::npos);
    advance(2);
    EXPECT_EQ(read(kTest + ".2.1.6.1.2"), 2 * 2 * 7);
}

TEST_F(KindsTest, StationsLeaveAndJoinTheRing) {
    TESTKIT_REQUIRE_PROGRAM(kSnmpwalk);
    start(kTokenRing);
    advance(5);
    const std::string order = ".1.3.6.1.2.1.16.10.3.1.3", control = ".1.3.6.1.2.1.16.10.1.1";
    const std::string upStream = ".1.3.6.1.3.4.1.1.7.1";
    ASSERT_EQ(walkedOids(sim_.walk(order)).size(), 3u);
    EXPECT_EQ(sim_.value(upStream), "Hex-STRING: 00 00 81 00 03 03 ");

    ASSERT_EQ(sim_.control("station leave 1 00-00-81-00-03-03"), "ok");
    EXPECT_EQ(sim_.control("station leave 1 00-00-81-00-03-03").rfind("error", 0), 0u);
    advance(1);
    EXPECT_EQ(walkedOids(sim_.walk(order)).size(), 2u);
    EXPECT_EQ(read(control + ".3.1"), 2);  // active stations
    EXPECT_EQ(read(control + ".2.1"), 3);  // every station seen
    // It stays in the station table, inactive, with the time it left.
    EXPECT_EQ(read(".1.3.6.1.2.1.16.10.2.1.4.1.0.0.129.0.3.3"), 2);
    EXPECT_EQ(read(".1.3.6.1.2.1.16.10.2.1.6.1.0.0.129.0.3.3"), 500);
    EXPECT_EQ(sim_.value(upStream), "Hex-STRING: 00 00 81 00 03 02 ");

    ASSERT_EQ(sim_.control("station leave 1 00-00-81-00-03-01"), "ok");
    ASSERT_EQ(sim_.control("station leave 1 00-00-81-00-03-02"), "ok");
    EXPECT_EQ(read(".1.3.6.1.3.4.1.1.3.1"), 64);  // Single Station
    EXPECT_TRUE(walkedOids(sim_.walk(order)).empty());

    ASSERT_EQ(sim_.control("station join 1 00-00-81-00-03-03"), "ok");
    ASSERT_EQ(sim_.control("station join 1 00-00-81-00-03-09"), "ok");
    EXPECT_EQ(sim_.control("station join 1 00-00-81-00-03-09").rfind("error", 0), 0u);
    EXPECT_EQ(sim_.control("station join 7 00-00-81-00-03-09").rfind("error", 0), 0u);
    EXPECT_EQ(walkedOids(sim_.walk(order)).size(), 2u);
    EXPECT_EQ(read(".1.3.6.1.3.4.1.1.3.1"), 0);
    EXPECT_EQ(read(".1.3.6.1.2.1.16.10.2.1.4.1.0.0.129.0.3.3"), 1);
    EXPECT_EQ(read(".1.3.6.1.2.1.16.10.2.1.22.1.0.0.129.0.3.3"), 2);  // insertions
    EXPECT_EQ(read(".1.3.6.1.2.1.16.10.2.1.5.1.0.0.129.0.3.9"), 600);  // entered
    EXPECT_EQ(sim_.value(upStream), "Hex-STRING: 00 00 81 00 03 09 ");
}

// A token ring module's stations count their own frames and errors each
// second while they are on the ring, and stand while one is off it; ring
// ports at two-arc instances keep a state each.
TEST_F(KindsTest, ModuleStationsCountWhileOnTheRingAndEachRingPortKeepsItsState) {
    TESTKIT_REQUIRE_PROGRAM(kSnmpwalk);
    start("device kind=token-ring-module\n"
          "community name=ring access=write groups=tokenring,ieee8025\n"
          "interface index=1 descr=\"Token ring 1\" type=9 mtu=4464 speed=16000000\n"
          "family name=tokenring devicestate=media2.1:2:2-3,media3.2:3:2-3 counters=frames,errors\n"
          "station if=1 mac=10-00-5A-00-00-01 rate.frames=20 rate.errors=2\n"
          "station if=1 mac=10-00-5A-00-00-02 rate.frames=5\n"
          "table entry=tRingMgmtStnEntry family=tokenring rows=station "
          "columns=tRingMgmtStnAddress:address,tRingStatsStnFrames:counter.frames,tRingStatsStnErrors:counter.errors\n"
          "table entry=tRingPortRingEntry family=tokenring rows=device index==2.1|3.2 "
          "columns=tRingPortRingBoard:arc.1,tRingPortRingPort:arc.2,tRingPortRingPortMediaSelect:state.media#\n");
    const std::string stn = ".1.3.6.1.4.1.64999.1.2.2.2.3.2.", first = ".16.0.90.0.0.1", second = ".16.0.90.0.0.2";
    advance(3);
    EXPECT_EQ(read(stn + "12" + first, "ring"), 60);
    EXPECT_EQ(read(stn + "28" + first, "ring"), 6);
    EXPECT_EQ(read(stn + "12" + second, "ring"), 15);
    EXPECT_EQ(read(stn + "28" + second, "ring"), 0) << "no rate: 0";
    ASSERT_EQ(sim_.control("station leave 1 10-00-5A-00-00-02"), "ok");
    advance(2);
    EXPECT_NE(sim_.get(stn + "12" + second, "ring").find("noSuchName"), std::string::npos) << "off the ring";
    ASSERT_EQ(sim_.control("station join 1 10-00-5A-00-00-02"), "ok");
    EXPECT_EQ(read(stn + "12" + second, "ring"), 15) << "its counters stood while it was away";
    advance(1);
    EXPECT_EQ(read(stn + "12" + second, "ring"), 20);
    EXPECT_EQ(read(stn + "12" + first, "ring"), 120);

    const std::string port = ".1.3.6.1.4.1.64999.4.6.1.";
    EXPECT_EQ(read(port + "1.3.2", "ring"), 3);
    EXPECT_EQ(read(port + "2.3.2", "ring"), 2);
    EXPECT_EQ(read(port + "5.2.1", "ring"), 2);
    EXPECT_EQ(read(port + "5.3.2", "ring"), 3);
    ASSERT_EQ(sim_.set(port + "5.2.1 i 3", "ring").find("Error"), std::string::npos);
    EXPECT_EQ(read(port + "5.2.1", "ring"), 3);
    ASSERT_EQ(sim_.set(port + "5.3.2 i 2", "ring").find("Error"), std::string::npos);
    EXPECT_EQ(read(port + "5.3.2", "ring"), 2);
    EXPECT_EQ(read(port + "5.2.1", "ring"), 3) << "each ring port its own state";
    EXPECT_NE(sim_.set(port + "5.2.1 i 1", "ring").find("badValue"), std::string::npos);
}

// Every leaf of a module, from the MIB database the simulator reads.
std::vector<std::vector<uint32_t>> leavesUnder(const std::string& name) {
    std::vector<std::vector<uint32_t>> out;
    VistaTask task;
    if (oidbook::open(hubsim::defaultMibDatabase(), vista::OpenMode::Shared, false, &task) != 0)
        return out;
    oidbook::Node root;
    if (oidbook::findByName(name, root)) {
        std::function<void(const std::vector<uint32_t>&)> visit = [&](const std::vector<uint32_t>& at) {
            std::vector<oidbook::Node> kids;
            oidbook::children(at, kids);
            for (const oidbook::Node& k : kids) {
                std::vector<oidbook::Node> below;
                oidbook::children(k.oid, below);
                if (below.empty() && (k.flags & oidbook::kFlagRead))
                    out.push_back(k.oid);
                else
                    visit(k.oid);
            }
        };
        visit(root.oid);
    }
    oidbook::close(&task);
    return out;
}

TEST_F(KindsTest, EveryObjectOfTheBridgeAndIeee8025ModulesIsServed) {
    TESTKIT_REQUIRE_PROGRAM(kSnmpwalk);
    struct Case {
        const char* scenario;
        const char* module;
        const char* root;
        const char* community;
        size_t leaves;
        const char* makers; // the maker's own objects of the module, beside it
    };
    // The module's objects as the standards have them: the 74 of RFC 1286
    // less its 6 tables and 6 entries; RFC 1231's 39 columns. The bridge's
    // view also holds the maker's bridge objects (its forwarding between
    // ports).
    const Case cases[] = {{kBridge, "dot1dBridge", ".1.3.6.1.2.1.17", "bridge-view", 62, ".1.3.6.1.4.1.64999.5"},
                          {kTokenRing, "ieee8025", ".1.3.6.1.3.4", "ring-view", 39, nullptr}};
    for (const Case& c : cases) {
        std::vector<std::vector<uint32_t>> leaves = leavesUnder(c.module);
        ASSERT_EQ(leaves.size(), c.leaves) << c.module;
        start(c.scenario);
        advance(3);
        // The view's walk from the top of the tree holds the module alone.
        std::string walk = sim_.walk(".1.3.6.1", c.community);
        std::vector<std::string> oids = walkedOids(walk);
        ASSERT_FALSE(oids.empty()) << walk;
        std::set<std::string> served;
        for (const std::string& oid : oids) {
            if (c.makers && oid.rfind(std::string(c.makers) + ".", 0) == 0)
                continue;
            EXPECT_EQ(oid.rfind(std::string(c.root) + ".", 0), 0u) << oid << " outside " << c.module;
            std::vector<uint32_t> arcs;
            oidbook::textToOid(oid.substr(1), arcs);
            for (const auto& leaf : leaves)
                if (arcs.size() > leaf.size() && std::equal(leaf.begin(), leaf.end(), arcs.begin()))
                    served.insert(oidbook::oidToText(leaf));
        }
        for (const auto& leaf : leaves)
            EXPECT_TRUE(served.count(oidbook::oidToText(leaf))) << oidbook::oidToText(leaf) << " not served";
        sim_.stop();
    }
}

TEST_F(KindsTest, BridgeCountersMoveAndItsSettingsAndStaticTableAreWritten) {
    TESTKIT_REQUIRE_PROGRAM(kSnmpwalk);
    start(kBridge);
    advance(10);
    EXPECT_EQ(read(".1.3.6.1.2.1.17.4.4.1.3.1"), 1000);  // in frames
    EXPECT_EQ(read(".1.3.6.1.2.1.17.4.4.1.4.2"), 900);   // out frames
    // What port 1 forwarded (in less discarded) went to port 2 only
    // (vlBridgeTpPortFwdPackets {from, to}): port 3 is disabled, and none
    // goes to itself.
    const int64_t forwarded = read(".1.3.6.1.2.1.17.4.4.1.3.1") - read(".1.3.6.1.2.1.17.4.4.1.5.1");
    EXPECT_EQ(read(".1.3.6.1.4.1.64999.5.2.1.1.3.1.2"), forwarded);
    EXPECT_EQ(read(".1.3.6.1.4.1.64999.5.2.1.1.3.1.3"), 0);
    EXPECT_NE(sim_.get(".1.3.6.1.4.1.64999.5.2.1.1.3.1.1").find("noSuchName"), std::string::npos);
    EXPECT_EQ(sim_.value(".1.3.6.1.2.1.17.1.1.0"), "Hex-STRING: 00 00 81 20 00 01 ");
    EXPECT_EQ(read(".1.3.6.1.2.1.17.4.3.1.2.0.0.129.0.2.1"), 2);  // a learned address's port
    // Settings within the standard's ranges, and a disabled port stops.
    EXPECT_EQ(sim_.set(".1.3.6.1.2.1.17.2.12.0 i 1000 .1.3.6.1.2.1.17.2.15.1.4.2 i 2").find("Error"),
              std::string::npos);
    EXPECT_NE(sim_.set(".1.3.6.1.2.1.17.2.12.0 i 100").find("badValue"), std::string::npos);
    EXPECT_EQ(read(".1.3.6.1.2.1.17.2.12.0"), 1000);
    EXPECT_EQ(read(".1.3.6.1.2.1.17.2.15.1.3.2"), 1);  // disabled
    advance(5);
    EXPECT_EQ(read(".1.3.6.1.2.1.17.4.4.1.3.2"), 1000);
    // A port the scenario gives as disabled forwards once enabled.
    EXPECT_EQ(read(".1.3.6.1.2.1.17.2.15.1.3.3"), 1);
    EXPECT_EQ(read(".1.3.6.1.2.1.17.2.15.1.4.3"), 2);
    ASSERT_EQ(sim_.set(".1.3.6.1.2.1.17.2.15.1.4.3 i 1").find("Error"), std::string::npos);
    EXPECT_EQ(read(".1.3.6.1.2.1.17.2.15.1.3.3"), 5);
    // A static entry made by a set, then removed by its status invalid.
    const std::string row = ".0.0.129.0.9.9.2";
    ASSERT_EQ(sim_.set(".1.3.6.1.2.1.17.5.1.1.4" + row + " i 3").find("Error"), std::string::npos);
    EXPECT_EQ(read(".1.3.6.1.2.1.17.5.1.1.2" + row), 2);
    ASSERT_EQ(sim_.set(".1.3.6.1.2.1.17.5.1.1.4" + row + " i 2").find("Error"), std::string::npos);
    EXPECT_NE(sim_.get(".1.3.6.1.2.1.17.5.1.1.2" + row).find("noSuchName"), std::string::npos);
}

// A disabled or blocking bridge port receives and forwards no frame and
// is forwarded none; a set of dot1dStpPortEnable takes effect at the next
// second, and what was counted before it stays.
TEST_F(KindsTest, ADisabledOrBlockingBridgePortForwardsNothingUntilASetEnablesIt) {
    TESTKIT_REQUIRE_PROGRAM(kSnmpwalk);
    // 99 frames a second forwarded by each forwarding port; port 3 disabled,
    // port 4 blocking.
    start("device kind=bridge\ncommunity name=public access=read\ncommunity name=private access=write\n"
          "bridge address=00-00-81-20-00-02 ports=4 inframes=100 outframes=90 discards=1 states=5,5,1,2\n");
    const std::string fwd = ".1.3.6.1.4.1.64999.5.2.1.1.3.", enable = ".1.3.6.1.2.1.17.2.15.1.4.";
    // Each port's in frames, out frames and in discards, and what it
    // forwarded to each other port.
    struct Seen {
        int64_t frames[4][3];
        int64_t to[4][4];
    };
    auto look = [&] {
        Seen s{};
        for (int p = 1; p <= 4; ++p) {
            for (int c = 0; c < 3; ++c)
                s.frames[p - 1][c] = read(".1.3.6.1.2.1.17.4.4.1." + std::to_string(3 + c) + "." + std::to_string(p));
            for (int q = 1; q <= 4; ++q)
                s.to[p - 1][q - 1] = p == q ? 0 : read(fwd + std::to_string(p) + "." + std::to_string(q));
        }
        return s;
    };
    // Whether port p (1 to 4) counted nothing between a and b: no frame
    // in, out or discarded, none forwarded from it or to it.
    auto still = [](const Seen& a, const Seen& b, int p) {
        bool same = true;
        for (int c = 0; c < 3; ++c)
            same = same && a.frames[p - 1][c] == b.frames[p - 1][c];
        for (int q = 0; q < 4; ++q)
            same = same && a.to[p - 1][q] == b.to[p - 1][q] && a.to[q][p - 1] == b.to[q][p - 1];
        return same;
    };
    advance(10);
    const Seen first = look();
    // Ports 1 and 2 forward to each other only.
    EXPECT_EQ(first.frames[0][0], 1000);
    EXPECT_EQ(first.to[0][1], 990);
    EXPECT_EQ(first.to[1][0], 990);
    for (int p : {3, 4}) {
        SCOPED_TRACE(p);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(first.frames[p - 1][c], 0) << c;
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(first.to[p - 1][q] + first.to[q][p - 1], 0) << q;
    }

    // Port 3 enabled: from the next second it forwards, and port 1's
    // frames go two fifths to port 2 and three fifths to port 3.
    ASSERT_EQ(sim_.set(enable + "3 i 1").find("Error"), std::string::npos);
    EXPECT_EQ(read(".1.3.6.1.2.1.17.2.15.1.3.3"), 5);  // forwarding
    advance(10);
    const Seen second = look();
    EXPECT_EQ(second.frames[2][0], 1000);
    EXPECT_EQ(second.to[0][1], 990 + 990 * 2 / 5);
    EXPECT_EQ(second.to[0][2], 990 * 3 / 5);
    EXPECT_EQ(second.to[2][0], 990 * 1 / 3);
    EXPECT_EQ(second.to[2][1], 990 * 2 / 3);
    EXPECT_TRUE(still(first, second, 4)) << "a blocking port forwards nothing";

    // Port 1 disabled: at the next second it stands, and ports 2 and 3
    // forward to each other only; what it counted before stays.
    ASSERT_EQ(sim_.set(enable + "1 i 2").find("Error"), std::string::npos);
    advance(1);
    const Seen third = look();
    EXPECT_TRUE(still(second, third, 1)) << "the set took effect late";
    EXPECT_EQ(third.to[0][1], second.to[0][1]);
    EXPECT_EQ(third.to[1][2] - second.to[1][2], 99);
    EXPECT_EQ(third.to[2][1] - second.to[2][1], 99);
    EXPECT_TRUE(still(second, third, 4));

    // Enabled again, it forwards again, to ports 2 and 3 as 2 to 3.
    ASSERT_EQ(sim_.set(enable + "1 i 1").find("Error"), std::string::npos);
    advance(5);
    const Seen fourth = look();
    EXPECT_EQ(fourth.frames[0][0] - third.frames[0][0], 500);
    EXPECT_EQ(fourth.to[0][1] - third.to[0][1], 495 * 2 / 5);
    EXPECT_EQ(fourth.to[0][2] - third.to[0][2], 495 * 3 / 5);
    EXPECT_GT(fourth.to[1][0], third.to[1][0]);
    EXPECT_GT(fourth.to[2][0], third.to[2][0]);
    EXPECT_TRUE(still(third, fourth, 4));
}

TEST_F(KindsTest, TrapCommandReachesSnmptrapdWithItsBindings) {
    TESTKIT_REQUIRE_PROGRAM(testkit::kSnmptrapdProgram);
    {
        testkit::Snmptrapd receiver;
        ASSERT_TRUE(receiver.ready()) << receiver.contents();
        start(kTestHub, {"--trap-port", std::to_string(receiver.port())});
        advance(12);
        std::string answer = sim_.control(
            "trap community=private enterprises.64999.999 17 testBoardName.1.2 s \"Ports B\" "
            ".1.3.6.1.4.1.64999.999.2.1.6.1.2 c 84 .1.3.6.1.2.1.1.3.0 t 1200 .1.3.6.1.2.1.4.20.1.1.0 a 127.0.0.5 "
            "sysObjectID.0 o .1.3.6.1.4.1.64999.1 .1.3.6.1.4.1.64999.999.1.1.0 i -3 "
            ".1.3.6.1.4.1.64999.999.1.3.0 x 00-00-81-AA");
        ASSERT_EQ(answer, "ok");
        ASSERT_TRUE(receiver.waitFor("Enterprise Specific Trap (17)")) << receiver.contents();
        const std::string log = receiver.contents();
        EXPECT_NE(log.find("community private"), std::string::npos) << log;
        EXPECT_NE(log.find(".1.3.6.1.4.1.64999.999 Enterprise Specific Trap (17) Uptime: 0:00:12.00"), std::string::npos)
            << log;
        for (const char* binding :
             {".1.3.6.1.4.1.64999.999.2.1.3.1.2 = STRING: \"Ports B\"", ".1.3.6.1.4.1.64999.999.2.1.6.1.2 = Counter32: 84",
              ".1.3.6.1.2.1.1.3.0 = Timeticks: (1200) 0:00:12.00", ".1.3.6.1.2.1.4.20.1.1.0 = IpAddress: 127.0.0.5",
              ".1.3.6.1.2.1.1.2.0 = OID: .1.3.6.1.4.1.64999.1", ".1.3.6.1.4.1.64999.999.1.1.0 = INTEGER: -3",
              ".1.3.6.1.4.1.64999.999.1.3.0 = Hex-STRING: 00 00 81 AA"})
            EXPECT_NE(log.find(binding), std::string::npos) << binding << " missing from\n" << log;
        // A binding the simulator cannot make is refused, and nothing sent.
        EXPECT_EQ(sim_.control("trap enterprises.64999.999 18 sysName.0 q 1").rfind("error", 0), 0u);
        EXPECT_EQ(sim_.control("trap enterprises.64999.999").rfind("error", 0), 0u);

        // An action's trap when it ends, with the values of its row.
        ASSERT_EQ(sim_.set(kTest + ".2.1.4.1.2 i 1").find("Error"), std::string::npos);
        advance(4);
        EXPECT_FALSE(receiver.waitFor("Enterprise Specific Trap (3)", 300)) << "the action's trap came early";
        advance(1);
        ASSERT_TRUE(receiver.waitFor("Enterprise Specific Trap (3)")) << receiver.contents();
        const std::string after = receiver.contents();
        EXPECT_NE(after.find(".1.3.6.1.4.1.64999.999 Enterprise Specific Trap (3) Uptime: 0:00:17.00"),
                  std::string::npos)
            << after;
        EXPECT_NE(after.find(".1.3.6.1.4.1.64999.999.2.1.3.1.2 = STRING: \"Ports B\"\t"
                             ".1.3.6.1.4.1.64999.999.2.1.5.1.2 = INTEGER: 2"),
                  std::string::npos)
            << after;
    }
}

// The Ethernet management module (scenarios/orln.scenario): each repeater
// network's community sees its own boards; a network's counters are the
// sums over its boards, a board's over its ports; each network keeps its
// own alarm settings; the ports' source addresses are a table of their own.
TEST_F(KindsTest, EachRepeaterNetworkCountsItsOwnBoardsAndListsItsPortsAddresses) {
    TESTKIT_REQUIRE_PROGRAM(kSnmpwalk);
    start(std::string("include file=") + HUBSIM_SCENARIOS_DIR + "/orln.scenario\n");
    advance(10);
    struct Network {
        const char* community;
        std::vector<std::pair<int, int>> boards;  // slot, ports
    };
    const Network networks[] = {{"orln-net-a", {{2, 12}, {3, 8}}}, {"orln-net-b", {{4, 24}}}, {"orln-net-c", {{5, 32}}},
                                {"orln-solo", {{6, 8}}},  // the boards off the networks
                                {"orln-nonet", {{7, 8}}}};
    // Packets and bytes: the network scalar, the board column, the port column.
    const std::pair<const char*, std::pair<int, int>> counters[] = {{".4.1.2.0", {3, 4}}, {".4.1.1.0", {2, 3}}};
    for (const Network& n : networks) {
        for (const auto& [scalar, columns] : counters) {
            int64_t network = 0;
            for (auto [slot, ports] : n.boards) {
                int64_t board = 0;
                for (int p = 1; p <= ports; ++p)
                    board += read(kRptr + ".9.1." + std::to_string(columns.second) + "." + std::to_string(slot) + "." +
                                      std::to_string(p),
                                  n.community);
                EXPECT_EQ(read(kRptr + ".7.1." + std::to_string(columns.first) + "." + std::to_string(slot), n.community),
                          board)
                    << n.community << " slot " << slot;
                EXPECT_GT(board, 0);
                network += board;
            }
            EXPECT_EQ(read(kRptr + scalar, n.community), network) << n.community << " " << scalar;
        }
    }
    // Another network's board is not there.
    EXPECT_NE(sim_.get(kRptr + ".7.1.3.2", "orln-net-b").find("noSuchName"), std::string::npos);
    // The alarm timebase of network A changes for A only.
    EXPECT_EQ(sim_.set(kRptr + ".6.10.0 i 120", "orln-net-a").find("Error"), std::string::npos);
    EXPECT_EQ(read(kRptr + ".6.10.0", "orln-net-a"), 120);
    EXPECT_EQ(read(kRptr + ".6.10.0", "orln-net-b"), 60);
    EXPECT_NE(sim_.set(kRptr + ".6.4.0 i 16", "orln-net-a").find("badValue"), std::string::npos)
        << "a collision threshold above 15";
    // The address lists: by slot, port and number, each six octets.
    const std::vector<std::string> a = walkedOids(sim_.walk(kRptr + ".11.1.4", "orln-net-a"));
    EXPECT_EQ(a, (std::vector<std::string>{kRptr + ".11.1.4.2.1.1", kRptr + ".11.1.4.2.1.2", kRptr + ".11.1.4.2.1.3",
                                           kRptr + ".11.1.4.2.2.1"}));
    EXPECT_EQ(sim_.value(kRptr + ".11.1.4.2.1.2", "orln-net-a"), "Hex-STRING: 08 00 2B 11 22 33 ");
    EXPECT_EQ(walkedOids(sim_.walk(kRptr + ".11.1.4", "orln-net-b")).size(), 2u);
    EXPECT_NE(sim_.get(kRptr + ".11.1.4.2.1.4", "orln-net-a").find("noSuchName"), std::string::npos)
        << "the end of a port's list";
    // The device community reaches the clock, and no repeater object.
    EXPECT_EQ(sim_.value(".1.3.6.1.4.1.64999.1.1.1.4.0", "orln-dev"), "STRING: \"093015\"");
    EXPECT_NE(sim_.get(kRptr + ".4.1.2.0", "orln-dev").find("noSuchName"), std::string::npos);
}

// The module's chassis: a UPS self test shows itself at once and ends five
// seconds later; the front panel's polling addresses are a list that sets
// add to and take from; each network keeps its own trap enables.
TEST_F(KindsTest, TheModulesUpsTestAndItsFrontPanelAddressesFollowTheSets) {
    TESTKIT_REQUIRE_PROGRAM(kSnmpwalk);
    start(std::string("include file=") + HUBSIM_SCENARIOS_DIR + "/orln.scenario\n");
    const std::string chassis = ".1.3.6.1.4.1.64999.2", dev = "orln-dev";
    EXPECT_EQ(read(chassis + ".7.3.0", dev), 4);
    ASSERT_EQ(sim_.set(chassis + ".7.3.0 i 1", dev).find("Error"), std::string::npos);
    EXPECT_EQ(read(chassis + ".7.3.0", dev), 5) << "testing";
    advance(4);
    EXPECT_EQ(read(chassis + ".7.3.0", dev), 5);
    advance(1);
    EXPECT_EQ(read(chassis + ".7.3.0", dev), 1) << "the unit is OK";
    EXPECT_NE(sim_.set(chassis + ".7.1.0 i 300", dev).find("badValue"), std::string::npos) << "no such model";

    auto listed = [&] {
        std::vector<std::string> out;
        std::istringstream in(sim_.walk(chassis + ".9.1.2", dev));
        for (std::string line; std::getline(in, line);)
            if (size_t at = line.find("IpAddress: "); at != std::string::npos)
                out.push_back(line.substr(at + 11));
        return out;
    };
    EXPECT_EQ(listed(), (std::vector<std::string>{"10.1.1.1", "10.1.1.2", "10.1.1.3"}));
    EXPECT_EQ(read(chassis + ".8.3.0", dev), 3);
    ASSERT_EQ(sim_.set(chassis + ".8.6.0 a 10.4.4.4", dev).find("Error"), std::string::npos);
    ASSERT_EQ(sim_.set(chassis + ".8.7.0 a 10.1.1.1", dev).find("Error"), std::string::npos);
    EXPECT_NE(sim_.set(chassis + ".8.7.0 a 10.1.1.1", dev).find("badValue"), std::string::npos) << "gone already";
    EXPECT_EQ(listed(), (std::vector<std::string>{"10.1.1.2", "10.1.1.3", "10.4.4.4"}));
    EXPECT_EQ(read(chassis + ".8.3.0", dev), 3);
    EXPECT_NE(sim_.get(chassis + ".9.1.2.4", dev).find("noSuchName"), std::string::npos) << "past the last";

    const std::string link = ".1.3.6.1.4.1.64999.3.30.1.0";
    ASSERT_EQ(sim_.set(link + " i 1", "orln-net-c").find("Error"), std::string::npos);
    EXPECT_EQ(read(link, "orln-net-c"), 1);
    EXPECT_EQ(read(link, "orln-net-a"), 2);
}

// The scenario's declarations are checked as they are read: each mistake
// is refused with its line and what is wrong.
struct BadDeclaration {
    const char* text;
    const char* message;
};

class KindsDeclarationTest : public ::testing::TestWithParam<BadDeclaration> {};

TEST_P(KindsDeclarationTest, RefusesAMistakeWithItsLine) {
    hubclock::ScopedManualClock clock;
    const std::string head =
        "community name=public\n"
        "family name=fam boardstate=test:2:1-2 portstate=admin:2 counters=frames\n"
        "table entry=e family=fam rows=board columns=c1:slot,c2:state.test\n";
    hubsim::Scenario s;
    std::string error;
    ASSERT_TRUE(hubsim::parseScenario(head + GetParam().text + "\n", s, error)) << error;
    hubsim::Device d;
    EXPECT_FALSE(d.load(s, [](const std::string&, hubsim::Arcs&) { return false; }, error));
    EXPECT_NE(error.find("line 4: "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// A port's source addresses are six bytes each.
TEST(KindsAddresses, APortsAddressListIsChecked) {
    hubclock::ScopedManualClock clock;
    const struct {
        const char* addresses;
        const char* message;  // null: accepted
    } cases[] = {{"00-00-81-01-02-03,08-00-2B-11-22-33", nullptr},
                 {"00-00-81", "six bytes each"},
                 {"00-00-81-01-02-03,zz", "a list of MAC addresses"},
                 {"00-00-81-01-02-03-04", "six bytes each"}};
    for (const auto& c : cases) {
        hubsim::Scenario s;
        std::string error;
        ASSERT_TRUE(hubsim::parseScenario(std::string("community name=public\nboard slot=1 ports=2\n"
                                                      "port slot=1 port=2 addresses=") +
                                              c.addresses + "\n",
                                          s, error))
            << error;
        hubsim::Device d;
        bool loaded = d.load(s, [](const std::string&, hubsim::Arcs&) { return false; }, error);
        if (!c.message) {
            EXPECT_TRUE(loaded) << error;
            EXPECT_EQ(d.boards[hubsim::BoardKey(1, 1)].ports[1].addresses.size(), 2u);
        } else {
            EXPECT_FALSE(loaded) << c.addresses;
            EXPECT_NE(error.find("line 3: "), std::string::npos) << error;
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
}

// The bridge's special filter database: its items are checked, and a
// filter's data is filled to 156 characters.
TEST(KindsSpecialFilters, TheItemsAreCheckedLineByLine) {
    hubclock::ScopedManualClock clock;
    const std::string head = "community name=public\nbridge address=00-00-81-00-00-01 ports=4\nsdb total=2\n"
                             "sdbfilter number=1 state=1 offset=0 data=FF\n";
    const struct {
        const char* line;
        const char* message;  // null: accepted
    } cases[] = {{"sdbport filter=1 port=4 allowed=80-00-00-00", nullptr},
                 {"sdb total=3", "one special filter database"},
                 {"sdbfilter number=21 data=FF", "number= from 1 to 20"},
                 {"sdbfilter number=1 data=FF", "needs a new number="},
                 {"sdbfilter number=2 offset=1438", "offset"},
                 {"sdbport filter=3 port=1 allowed=00-00-00-00", "a filter= given before"},
                 {"sdbport filter=1 port=5 allowed=00-00-00-00", "a new port= of the bridge"},
                 {"sdbport filter=1 port=1 allowed=00-00", "allowed= of 4 bytes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        hubsim::Scenario s;
        std::string error;
        ASSERT_TRUE(hubsim::parseScenario(head + c.line + "\n", s, error)) << error;
        hubsim::Device d;
        const bool loaded = d.load(s, [](const std::string&, hubsim::Arcs&) { return false; }, error);
        if (!c.message) {
            ASSERT_TRUE(loaded) << error;
            const hubsim::SpecialFilter& f = d.bridge.sdb.filters[1];
            EXPECT_EQ(f.data, "FF" + std::string(154, 'X'));
            EXPECT_EQ(f.ports.at(4), std::string("\x80\0\0\0", 4));
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_NE(error.find("line 5: "), std::string::npos) << error;
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
    // Without a bridge there is no special filter database.
    hubsim::Scenario s;
    std::string error;
    ASSERT_TRUE(hubsim::parseScenario("community name=public\nsdb total=1\n", s, error)) << error;
    hubsim::Device d;
    EXPECT_FALSE(d.load(s, [](const std::string&, hubsim::Arcs&) { return false; }, error));
    EXPECT_NE(error.find("needs a bridge item"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, KindsDeclarationTest,
    ::testing::Values(
        BadDeclaration{"device kind=ufo", "give its families="},
        BadDeclaration{"device kind=ufo families=mib2,warp", "families must be a list"},
        BadDeclaration{"community name=x groups=mib2,nothing", "groups must be a list"},
        BadDeclaration{"community name=x network=6", "network must be from 1 to 5"},
        BadDeclaration{"family name=fam", "no other family has"},
        BadDeclaration{"family name=probe", "serves itself"},
        BadDeclaration{"family name=g boardstate=a:5:1-2", "outside its range"},
        BadDeclaration{"family name=g counters=a,a", "distinct names"},
        BadDeclaration{"board slot=1 family=nofam", "not declared"},
        BadDeclaration{"board slot=1 family=fam state.nothing=1", "no board state"},
        BadDeclaration{"board slot=1 family=fam rate.octets=1", "no counter"},
        BadDeclaration{"board slot=1 ports=2 network=0", "network must be from 1 to 5"},
        BadDeclaration{"port slot=1 port=1", "a port of a board given before"},
        BadDeclaration{"table entry=e family=fam rows=port columns=c:state.test", "not a source"},
        BadDeclaration{"table entry=e family=fam rows=device index=slot columns=c:=1", "device rows have none"},
        BadDeclaration{"table entry=e family=fam rows=rack columns=c:slot", "rows must be"},
        BadDeclaration{"action object=c1 after=5 set=state.test:2", "state column"},
        BadDeclaration{"action object=c2 after=0 set=state.test:2", "after must be"},
        BadDeclaration{"action object=c2 after=5 set=state.nothing:2", "set is a list"},
        BadDeclaration{"action object=c2 after=5 set=counters:3", "set is a list"},
        BadDeclaration{"action object=c2 after=5 set=state.test:2 trap=3 enterprise=nowhere", "trap= needs enterprise="},
        BadDeclaration{"action object=c2 after=5 set=state.test:2 bindings=c1", "go with trap="},
        BadDeclaration{"states family=nofam devicestate=x:1", "declared before"},
        BadDeclaration{"states family=fam boardstate=test:1", "declared already"},
        BadDeclaration{"table entry=e family=fam rows=list columns=c:item", "need list="},
        BadDeclaration{"table entry=e family=fam rows=device columns=c:count.nothing", "not a source"},
        BadDeclaration{"table entry=e family=fam rows=device index==1.2|3.4 columns=c:arc.3", "not a source"},
        BadDeclaration{"table entry=e family=fam rows=station columns=c:counter.octets", "not a source"},
        BadDeclaration{"action object=c2 after=5 set=state.test:2 start=state.nothing:1", "start is a list"},
        BadDeclaration{"fdb mac=00-00-81-00-00-01 port=1", "needs a bridge item"},
        BadDeclaration{"bridge address=00-00-81 ports=2", "six bytes"},
        BadDeclaration{"redundancy network=4 circuits=2", "network must be a repeater network"},
        BadDeclaration{"redundancy network=1 circuits=300", "circuits must be from 0 to 255"},
        BadDeclaration{"circuit network=1 number=1", "number must be from 1 to the circuits="},
        BadDeclaration{"member slot=1 port=1 circuit=1", "a port of a board given before"},
        BadDeclaration{"bridge address=00-00-81-00-00-01 ports=2 states=5,7", "port states from 1 to 6"},
        BadDeclaration{"bridge address=00-00-81-00-00-01 ports=2 states=5,,2", "port states from 1 to 6"},
        BadDeclaration{"bridge address=00-00-81-00-00-01 ports=2 states=5,2,3", "more states than"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Each library's scenario in scenarios/ starts on the default database.
TEST(KindsScenarios, EveryLibraryScenarioStarts) {
    hubclock::ScopedManualClock clock;
    size_t started = 0;
    for (const auto& entry : fs::directory_iterator(HUBSIM_SCENARIOS_DIR)) {
        if (entry.path().extension() != ".scenario")
            continue;
        hubsim::Simulator sim;
        hubsim::Options o;
        o.port = 0;
        o.scenario = entry.path().string();
        std::string error;
        EXPECT_TRUE(sim.start(o, error)) << entry.path() << ": " << error;
        ++started;
    }
    EXPECT_GE(started, 1u);
}

}  // namespace
