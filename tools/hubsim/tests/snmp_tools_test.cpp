// hubsim driven from outside with Debian's snmp tools (version 1), on a
// free loopback port, with its clock advanced through the control port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "agentcore/agent.h"
#include "fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Column of interface numbers. With an interface number appended, as in ".2", it names the data
// source of a control row.
const char kIfIndex[] = ".1.3.6.1.2.1.2.2.1.1";


// Counts the lines of a walk that lie below a prefix. The dot added to the prefix keeps neighbours
// apart: ".1.3.6.1.2.1.16.1" matches ".1.3.6.1.2.1.16.1.1" but not ".1.3.6.1.2.1.16.10".
size_t countLines(const std::string& text, const std::string& prefix) {
    size_t n = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix + ".", 0) == 0)
            ++n;
    return n;
}

// A device for each test, on free ports with the manual clock.
class HubsimTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ended the test body early, so the simulator is stopped after a
    // failure too.
    void TearDown() override { sim_.stop(); }

    // Must come before the other helpers, since agent_ and dir_ are filled in here. An empty
    // scenario gives the default chassis that many expected numbers below rest on. A failed ASSERT
    // leaves this helper but not the test that called it.
    void start(const std::string& scenario = "", std::vector<std::string> extra = {}) {
        hubsim::FixtureOptions o;
        o.scenarioText = scenario;
        o.extraArguments = std::move(extra);
        std::string error;
        ASSERT_TRUE(sim_.start(o, error)) << error;
        agent_ = sim_.agent();
        dir_ = sim_.workDir();
    }
    std::string run(const std::string& command) { return hubsim::runCommand(command); }
    std::string get(const std::string& oids, const std::string& c = "public") { return sim_.get(oids, c); }
    std::string walk(const std::string& oid, const std::string& c = "public") { return sim_.walk(oid, c); }
    // Defaults to the write community, while the reading helpers default to the read one; a test
    // of access rights has to name its community.
    std::string set(const std::string& args, const std::string& c = "private") { return sim_.set(args, c); }
    std::string value(const std::string& oid, const std::string& c = "public") { return sim_.value(oid, c); }
    std::string control(const std::string& command) { return sim_.control(command); }
    // Moves the simulated clock and not real time, which is why counters and time stamps can be
    // compared exactly. The cast comes before the multiplication so that it is done in 64 bits.
    void advance(int seconds) { ASSERT_TRUE(sim_.advanceMs(static_cast<uint64_t>(seconds) * 1000)); }

    hubsim::HubsimProcess sim_;
    fs::path dir_;
    std::string agent_;
};

TEST_F(HubsimTest, WalkReachesEveryGroupInOrder) {
    start();
    // Bucket tables stay empty until simulated time has passed, so the walk has to come after
    // this.
    advance(60);
    std::string all = walk(".1.3.6.1.2.1");
    // snmpwalk gives this message and stops when an identifier does not come after the one before
    // it, so its absence shows that the tables follow one another in order.
    EXPECT_EQ(all.find("not increasing"), std::string::npos);
    EXPECT_EQ(all.find("Timeout"), std::string::npos);
    // The prefix of a table's entry and the number of values expected below it, as rows times
    // columns: 3 * 22 is three interfaces with 22 columns each.
    struct Group {
        const char* prefix;
        size_t lines;
    };
    // Rows x columns of the default chassis after one minute.
    const Group groups[] = {
        {".1.3.6.1.2.1.1", 7},            {".1.3.6.1.2.1.2.2.1", 3 * 22},  {".1.3.6.1.2.1.16.1.1.1", 2 * 21},
        {".1.3.6.1.2.1.16.1.2.1", 27},    {".1.3.6.1.2.1.16.2.1.1", 3 * 7}, {".1.3.6.1.2.1.16.2.2.1", 2 * 15},
        {".1.3.6.1.2.1.16.2.3.1", 2 * 27}, {".1.3.6.1.2.1.16.4.1.1", 6},    {".1.3.6.1.2.1.16.4.2.1", 4 * 10},
        {".1.3.6.1.2.1.16.4.3.1", 4 * 10}, {".1.3.6.1.2.1.16.6.1.1", 6},    {".1.3.6.1.2.1.16.6.2.1", 12 * 6},
        {".1.3.6.1.2.1.16.6.3.1", 12 * 6}, {".1.3.6.1.2.1.16.10.1.1", 10},  {".1.3.6.1.2.1.16.10.2.1", 3 * 22},
        {".1.3.6.1.2.1.16.10.3.1", 3 * 3},  {".1.3.6.1.2.1.16.1.3.1", 19},   {".1.3.6.1.2.1.16.2.4.1", 2 * 18}};
    for (const Group& g : groups)
        EXPECT_EQ(countLines(all, g.prefix), g.lines) << g.prefix;
    // Counters moved with a minute of the scenario's traffic: 120 packets
    // a second on interface 1.
    EXPECT_EQ(value(".1.3.6.1.2.1.16.1.1.1.5.1"), "Counter32: 7200");
    // Timeticks are hundredths of a second, so 60 seconds read as 6000.
    EXPECT_EQ(value(".1.3.6.1.2.1.1.3.0"), "Timeticks: (6000) 0:01:00.00");
    // Hosts are indexed by their address with its length (hostAddress has no
    // fixed size); stations by the six bytes alone (MacAddress is SIZE (6)).
    EXPECT_NE(all.find(".1.3.6.1.2.1.16.4.2.1.1.1.6.0.0.129.0.1.1 = Hex-STRING: 00 00 81 00 01 01"), std::string::npos);
    EXPECT_NE(all.find(".1.3.6.1.2.1.16.10.2.1.2.3.0.0.129.0.3.2 = Hex-STRING: 00 00 81 00 03 02"), std::string::npos);
}

// Follows row 5 of the history control table through the row status in column 7: 2 asks for
// creation, 3 is under creation, 1 is valid and 4 deletes the row. The answer to a creation echoes
// the 2 that was sent, while a later read gives 3.
TEST_F(HubsimTest, HistoryRowGoesThroughItsLifeAndFillsBuckets) {
    start();
    const std::string hc = ".1.3.6.1.2.1.16.2.1.1.";
    EXPECT_NE(set(hc + "7.5 i 2").find("INTEGER: 2"), std::string::npos);
    EXPECT_EQ(value(hc + "7.5"), "INTEGER: 3");
    // Not valid while its data source is missing.
    EXPECT_NE(set(hc + "7.5 i 1").find("badValue"), std::string::npos);
    // The refused change must leave the row under creation, still open to being completed.
    EXPECT_EQ(value(hc + "7.5"), "INTEGER: 3");
    // A createRequest on an existing row is refused.
    EXPECT_NE(set(hc + "7.5 i 2").find("badValue"), std::string::npos);
    // Bindings take effect in the order given, so the status comes last, when the data source, 120
    // wanted buckets, the 30 second interval and the owner are in place.
    std::string out = set(hc + "2.5 o " + std::string(kIfIndex) + ".2 " + hc + "3.5 i 120 " + hc + "5.5 i 30 " + hc +
                          "6.5 s tester " + hc + "7.5 i 1");
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    EXPECT_EQ(value(hc + "7.5"), "INTEGER: 1");
    EXPECT_EQ(value(hc + "4.5"), "INTEGER: 50");  // granted: the probe's limit
    // A bucket appears when its interval is over, so a row that has just become valid has none.
    EXPECT_EQ(walk(".1.3.6.1.2.1.16.2.2.1.2.5").find(".5."), std::string::npos);
    // Parameters of a valid row stay as they are.
    EXPECT_NE(set(hc + "5.5 i 60").find("badValue"), std::string::npos);
    advance(30);
    EXPECT_EQ(value(".1.3.6.1.2.1.16.2.2.1.2.5.1"), "INTEGER: 1");
    // 80 packets a second over the 30 second interval make 2400.
    EXPECT_EQ(value(".1.3.6.1.2.1.16.2.2.1.6.5.1"), "Counter32: 2400");  // 80 packets a second
    advance(60);
    // 90 seconds have passed since the row became valid, which is three full intervals of 30.
    EXPECT_EQ(countLines(walk(".1.3.6.1.2.1.16.2.2.1.2"), ".1.3.6.1.2.1.16.2.2.1.2.5"), 3u);
    // Column 3 holds the start of the interval, not its end: the third bucket runs from second 60
    // to second 90.
    EXPECT_EQ(value(".1.3.6.1.2.1.16.2.2.1.3.5.3"), "Timeticks: (6000) 0:01:00.00");
    // underCreation stops it for a change, invalid deletes it.
    EXPECT_EQ(set(hc + "7.5 i 3 " + hc + "5.5 i 60 " + hc + "7.5 i 1").find("Error"), std::string::npos);
    // The same change was refused while the row was valid. It works here because status 3 came
    // first in the request and status 1 last.
    EXPECT_EQ(value(hc + "5.5"), "INTEGER: 60");
    EXPECT_EQ(set(hc + "7.5 i 4").find("Error"), std::string::npos);
    EXPECT_NE(value(hc + "7.5").find("noSuchName"), std::string::npos);
}

// Ties alarm row 2 to event row 4 and drives the watched counter with traffic bursts. The
// thresholds of 2000 and 100 lie on either side of the normal 1200 packets per sample, so normal
// traffic neither raises the alarm nor arms it again.
TEST_F(HubsimTest, AlarmCrossingItsThresholdLogsItsEventOnce) {
    start();
    const std::string ev = ".1.3.6.1.2.1.16.9.1.1.", al = ".1.3.6.1.2.1.16.3.1.1.";
    // The event row is made valid before the alarm that refers to it is completed.
    ASSERT_EQ(set(ev + "7.4 i 2").find("Error"), std::string::npos);
    ASSERT_EQ(set(ev + "2.4 s Overload " + ev + "3.4 i 2 " + ev + "7.4 i 1").find("Error"), std::string::npos);
    ASSERT_EQ(set(al + "12.2 i 2").find("Error"), std::string::npos);
    // A variable that is not a number cannot be watched.
    EXPECT_NE(set(al + "3.2 o .1.3.6.1.2.1.1.1.0").find("badValue"), std::string::npos);
    // Samples the packet counter of interface 1 every 10 seconds as a difference (type 2), rising
    // at 2000 and falling at 100, with event 4 for both directions. Status 1 is again the last
    // binding.
    std::string out = set(al + "2.2 i 10 " + al + "3.2 o .1.3.6.1.2.1.16.1.1.1.5.1 " + al + "4.2 i 2 " + al +
                          "6.2 i 1 " + al + "7.2 i 2000 " + al + "8.2 i 100 " + al + "9.2 i 4 " + al + "10.2 i 4 " +
                          al + "12.2 i 1");
    ASSERT_EQ(out.find("Error"), std::string::npos) << out;
    advance(10);
    // 120 packets a second for 10 seconds are 1200, below the rising threshold, so the log is
    // still empty.
    EXPECT_EQ(value(al + "5.2"), "INTEGER: 1200");
    EXPECT_EQ(walk(".1.3.6.1.2.1.16.9.2.1.1").find(".1.3.6.1.2.1.16.9.2.1.1.4."), std::string::npos);
    ASSERT_EQ(control("burst 1 pkts 5000"), "ok");
    advance(10);
    // The burst comes on top of the normal traffic: 1200 + 5000 = 6200, which crosses 2000.
    EXPECT_EQ(value(al + "5.2"), "INTEGER: 6200");
    // The log entry is indexed by event 4 and entry 1, and carries the time of the sample that
    // crossed the threshold, 20 seconds after the start.
    EXPECT_EQ(value(".1.3.6.1.2.1.16.9.2.1.3.4.1"), "Timeticks: (2000) 0:00:20.00");
    EXPECT_NE(value(".1.3.6.1.2.1.16.9.2.1.4.4.1").find("rising alarm 2"), std::string::npos);
    EXPECT_EQ(value(ev + "5.4"), "Timeticks: (2000) 0:00:20.00");
    // Still above the falling threshold and again over the rising one:
    // no second event until the value has fallen back.
    ASSERT_EQ(control("burst 1 pkts 5000"), "ok");
    // This sample is high again as well. Since no sample in between came down to 100, the log must
    // stay at one entry.
    advance(10);
    EXPECT_EQ(countLines(walk(".1.3.6.1.2.1.16.9.2.1.1"), ".1.3.6.1.2.1.16.9.2.1.1.4"), 1u);
    // Deleting the event deletes its log.
    ASSERT_EQ(set(ev + "7.4 i 4").find("Error"), std::string::npos);
    EXPECT_EQ(countLines(walk(".1.3.6.1.2.1.16.9.2.1.1"), ".1.3.6.1.2.1.16.9.2.1.1.4"), 0u);
}

// Uses report row 7, whose column 4 is both the requested duration and the countdown: setting it
// to 60 starts the collection, and the report tables are filled when it reaches 0.
TEST_F(HubsimTest, TopNReportIsComputedAtTheEndOfItsDuration) {
    start();
    const std::string tc = ".1.3.6.1.2.1.16.5.1.1.";
    ASSERT_EQ(set(tc + "10.7 i 2").find("Error"), std::string::npos);
    // Not valid until it names a valid host control row.
    EXPECT_NE(set(tc + "10.7 i 1").find("badValue"), std::string::npos);
    // Takes host control row 1, ranks by packets sent (rate base 2), runs for 60 seconds and asks
    // for three entries.
    std::string out = set(tc + "2.7 i 1 " + tc + "3.7 i 2 " + tc + "4.7 i 60 " + tc + "6.7 i 3 " + tc + "10.7 i 1");
    ASSERT_EQ(out.find("Error"), std::string::npos) << out;
    EXPECT_EQ(value(tc + "7.7"), "INTEGER: 3");
    advance(30);
    EXPECT_EQ(value(tc + "4.7"), "INTEGER: 30");
    // Halfway through, the report must not exist yet, not even in part.
    EXPECT_EQ(walk(".1.3.6.1.2.1.16.5.2.1.4.7").find(".5.2.1.4.7."), std::string::npos);
    advance(30);
    EXPECT_EQ(value(tc + "4.7"), "INTEGER: 0");
    std::string report = walk(".1.3.6.1.2.1.16.5.2.1");
    // The three busiest senders of interface 1, busiest first: shares 4, 3
    // and 2 of 10 of 120 packets a second over 60 seconds.
    EXPECT_NE(report.find(".1.3.6.1.2.1.16.5.2.1.3.7.1 = Hex-STRING: 00 00 81 00 01 01"), std::string::npos) << report;
    // 120 packets a second for 60 seconds are 7200; four tenths of that are 2880, three tenths
    // 2160 and two tenths 1440.
    EXPECT_NE(report.find(".1.3.6.1.2.1.16.5.2.1.4.7.1 = INTEGER: 2880"), std::string::npos) << report;
    EXPECT_NE(report.find(".1.3.6.1.2.1.16.5.2.1.4.7.2 = INTEGER: 2160"), std::string::npos) << report;
    EXPECT_NE(report.find(".1.3.6.1.2.1.16.5.2.1.4.7.3 = INTEGER: 1440"), std::string::npos) << report;
    // The trailing space ends the identifier, so this looks for an entry with exactly the index 4.
    // The requested size of three has to cut the list there.
    EXPECT_EQ(report.find(".5.2.1.4.7.4 "), std::string::npos);
}

// One request that must fail: the arguments for snmpset, the community to use and the error name
// expected in its output.
struct RefusedSet {
    const char* args;
    const char* community;
    const char* error;
};

TEST_F(HubsimTest, RefusedSetsChangeNothing) {
    start();
    const RefusedSet cases[] = {
        {".1.3.6.1.2.1.1.1.0 s other", "private", "noSuchName"},     // read-only object
        {".1.3.6.1.2.1.1.5.0 s other", "public", "noSuchName"},      // read community
        {".1.3.6.1.2.1.1.5.0 i 5", "private", "badValue"},           // wrong type
        {".1.3.6.1.2.1.2.2.1.7.1 i 9", "private", "badValue"},       // out of range
        {".1.3.6.1.2.1.16.1.1.1.5.1 u 9", "private", "noSuchName"},  // counter
        // The first binding would be good: the whole request is refused.
        {".1.3.6.1.2.1.1.5.0 s other .1.3.6.1.2.1.1.1.0 s other", "private", "noSuchName"},
    };
    // The cases share one running device, so a change let through by one of them would still be
    // there in the reads after the loop.
    for (const RefusedSet& c : cases) {
        std::string out = set(c.args, c.community);
        EXPECT_NE(out.find(c.error), std::string::npos) << c.args << ": " << out;
    }
    // Also covers the last case, whose first binding was good for this very object: the refusal of
    // the second binding must keep it from being stored.
    EXPECT_EQ(value(".1.3.6.1.2.1.1.5.0"), "STRING: \"velmora-hub\"");
    EXPECT_EQ(value(".1.3.6.1.2.1.1.1.0"), "STRING: \"Velmora chassis hub, RMON probe\"");
    EXPECT_EQ(value(".1.3.6.1.2.1.2.2.1.7.1"), "INTEGER: 1");
    // The same object takes a proper value, so the refusals above came from the requests and not
    // from an object that cannot be set.
    EXPECT_EQ(set(".1.3.6.1.2.1.1.5.0 s renamed").find("Error"), std::string::npos);
    EXPECT_EQ(value(".1.3.6.1.2.1.1.5.0"), "STRING: \"renamed\"");
    // A refusal asked for through the control port.
    ASSERT_EQ(control("refuse 1.3.6.1.2.1.1.5"), "ok");
    EXPECT_NE(set(".1.3.6.1.2.1.1.5.0 s again").find("badValue"), std::string::npos);
    // The refusal covers the named subtree and leaves its neighbour writable.
    EXPECT_EQ(set(".1.3.6.1.2.1.1.6.0 s closet").find("Error"), std::string::npos);
    ASSERT_EQ(control("refuse none"), "ok");
    EXPECT_EQ(set(".1.3.6.1.2.1.1.5.0 s again").find("Error"), std::string::npos);
    EXPECT_EQ(control("refuse x.y"), "error: refuse takes a dotted identifier or none");
    // One subtree ignored: its requests go unanswered, the rest is answered.
    ASSERT_EQ(control("ignore 1.3.6.1.2.1.1.5"), "ok");
    // No retries and a timeout of 0.2 seconds, so that a request which is meant to go unanswered
    // does not hold up the test.
    const std::string quick = "snmpget -v1 -On -r0 -t0.2 -c public " + agent_ + " ";
    EXPECT_NE(run(quick + ".1.3.6.1.2.1.1.5.0").find("Timeout"), std::string::npos);
    EXPECT_NE(run(quick + ".1.3.6.1.2.1.1.6.0 .1.3.6.1.2.1.1.5.0").find("Timeout"), std::string::npos)
        << "a request naming it anywhere";
    // Read with its own request, the neighbour is still answered; it timed out above because the
    // ignored object was in the same request.
    EXPECT_EQ(value(".1.3.6.1.2.1.1.6.0"), "STRING: \"closet\"");
    ASSERT_EQ(control("ignore none"), "ok");
    // The value set before the subtree was ignored is still there, so ignoring affects answers and
    // not the stored data.
    EXPECT_EQ(value(".1.3.6.1.2.1.1.5.0"), "STRING: \"again\"");
    EXPECT_EQ(control("ignore x.y"), "error: ignore takes a dotted identifier or none");
}

// Sends one read, one write and one request with an unknown community, then compares the record
// with them. A further answered request in this test would change the count at its end.
TEST_F(HubsimTest, RecordsEveryPduAndAnswersNoWrongCommunity) {
    start();
    get(".1.3.6.1.2.1.1.5.0");
    set(".1.3.6.1.2.1.16.2.1.1.7.9 i 2 .1.3.6.1.2.1.16.2.1.1.2.9 o .1.3.6.1.2.1.2.2.1.1.1 "
        ".1.3.6.1.2.1.16.2.1.1.6.9 s me");
    std::string wrong = run("snmpget -v1 -On -r0 -t0.2 -c nobody " + agent_ + " .1.3.6.1.2.1.1.5.0");
    EXPECT_NE(wrong.find("Timeout"), std::string::npos) << wrong;
    std::string log = sim_.record();
    // The client's port differs from run to run, so the match stops at the colon.
    EXPECT_NE(log.find("received 127.0.0.1:"), std::string::npos);
    EXPECT_NE(log.find("GetRequest community=\"public\""), std::string::npos) << log;
    EXPECT_NE(log.find("GetResponse community=\"public\""), std::string::npos) << log;
    // The record writes identifiers without the leading dot that the snmp tools print, and puts
    // the type between the identifier and its value.
    EXPECT_NE(log.find(" 1.3.6.1.2.1.1.5.0=OCTET STRING:\"velmora-hub\""), std::string::npos) << log;
    EXPECT_NE(log.find("SetRequest community=\"private\" id="), std::string::npos) << log;
    // The bindings must appear in the order in which they were sent, each with its type.
    EXPECT_NE(log.find(" 1.3.6.1.2.1.16.2.1.1.7.9=INTEGER:2 1.3.6.1.2.1.16.2.1.1.2.9=OBJECT IDENTIFIER:"
                       "1.3.6.1.2.1.2.2.1.1.1 1.3.6.1.2.1.16.2.1.1.6.9=OCTET STRING:\"me\""),
              std::string::npos)
        << log;
    // The wrong community's request is recorded and never answered.
    EXPECT_NE(log.find("community=\"nobody\""), std::string::npos);
    EXPECT_EQ(countLines(log, "sent"), 0u);
    size_t answers = 0;
    // Searches for the word between spaces because it stands inside a record line and not at its
    // start.
    for (size_t at = log.find(" sent "); at != std::string::npos; at = log.find(" sent ", at + 1))
        ++answers;
    // One answer for the read and one for the write; a third would mean that the unknown community
    // was answered.
    EXPECT_EQ(answers, 2u);
}

// Sets up a community limited to two groups and two components with communities of their own, then
// reads the same objects through different ones. An object outside a community's groups is
// answered with noSuchName, as if it did not exist.
TEST_F(HubsimTest, CommunitiesReachOnlyTheirGroups) {
    start("community name=rmon-ro access=read groups=mib2,chassis\n"
          "interface index=1 type=6 pkts=10\n"
          "host if=1 mac=00-00-00-00-00-01\n"
          "component id=1 type=6 ro=probe-ro rw=probe-rw\n"
          "component id=2 type=13 ro=coll-ro rw=coll-rw\n"
          "stats index=1 source=1\n"
          "hostcontrol index=1 source=1\n");
    EXPECT_EQ(value(".1.3.6.1.2.1.2.2.1.1.1", "rmon-ro"), "INTEGER: 1");
    EXPECT_NE(value(".1.3.6.1.2.1.16.1.1.1.1.1", "rmon-ro").find("noSuchName"), std::string::npos);
    EXPECT_EQ(value(".1.3.6.1.2.1.16.1.1.1.1.1", "probe-ro"), "INTEGER: 1");
    // Write access does not widen the view: the probe's write community cannot even read the host
    // table.
    EXPECT_NE(value(".1.3.6.1.2.1.16.4.1.1.1.1", "probe-rw").find("noSuchName"), std::string::npos);
    EXPECT_EQ(value(".1.3.6.1.2.1.16.4.1.1.1.1", "coll-ro"), "INTEGER: 1");
    EXPECT_NE(value(".1.3.6.1.2.1.1.5.0", "coll-rw").find("noSuchName"), std::string::npos);
    // A walk with the collector's community sees its groups only.
    std::string w = walk(".1.3.6.1.2.1", "coll-ro");
    EXPECT_EQ(countLines(w, ".1.3.6.1.2.1.16.1"), 0u);
    // The six columns of the one host control row in this scenario.
    EXPECT_EQ(countLines(w, ".1.3.6.1.2.1.16.4.1.1"), 6u);
    // Read-only component communities set nothing.
    EXPECT_NE(set(".1.3.6.1.2.1.16.4.1.1.6.2 i 2", "coll-ro").find("noSuchName"), std::string::npos);
    // The same request that was refused for the read community creates row 2 here, so the
    // community alone made the difference.
    EXPECT_EQ(set(".1.3.6.1.2.1.16.4.1.1.6.2 i 2", "coll-rw").find("Error"), std::string::npos);
}

TEST_F(HubsimTest, HostileModeServesValuesThatTestAManager) {
    start();
    ASSERT_EQ(control("hostile on"), "ok");
    std::string w = walk(".1.3.6.1.2.1.2.2");
    // The output is cut to 400 characters to keep the failure message readable.
    EXPECT_NE(w.find("not increasing"), std::string::npos) << w.substr(0, 400);
    EXPECT_EQ(value(".1.3.6.1.2.1.2.2.1.6.1"), "\"\"");
    // Eight bytes where a hardware address normally has six; interface 1 above has none at all.
    EXPECT_EQ(value(".1.3.6.1.2.1.2.2.1.6.2"), "Hex-STRING: 00 00 81 10 00 02 01 02 ");
    // The largest 32-bit arc, read as a signed number, is -1. Together with index 0 below it
    // covers both ends of the index range.
    EXPECT_EQ(value(".1.3.6.1.2.1.2.2.1.1.4294967295"), "INTEGER: -1");
    EXPECT_EQ(value(".1.3.6.1.2.1.2.2.1.1.0"), "INTEGER: 0");
    // The default description is 31 characters long, so filling it up to 600 leaves 569 letters D
    // to look for.
    EXPECT_NE(value(".1.3.6.1.2.1.1.1.0").find(std::string(600 - 31, 'D')), std::string::npos);
    std::string oid = value(".1.3.6.1.2.1.1.2.0");
    // The printed form begins with a dot, so 100 dots mean 100 arcs.
    EXPECT_EQ(std::count(oid.begin(), oid.end(), '.'), 100);
    // MAC values of eight and seven bytes.
    EXPECT_EQ(value(".1.3.6.1.2.1.16.10.1.1.7.3"), "Hex-STRING: 00 00 81 00 03 01 01 02 ");
    // The index gives the length 7 and then the bytes in decimal: 129 is hex 81 and 238 is hex EE.
    EXPECT_EQ(value(".1.3.6.1.2.1.16.4.2.1.1.1.7.0.0.129.238.238.238.238"), "Hex-STRING: 00 00 81 EE EE EE EE ");
    // ... also as a matrix source, in both orders of the matrix.
    EXPECT_EQ(value(".1.3.6.1.2.1.16.6.2.1.1.1.7.0.0.129.238.238.238.238.6.0.0.129.0.1.1"),
              "Hex-STRING: 00 00 81 EE EE EE EE ");
    // In this table the destination comes before the source in the index, so the long address
    // moves to the end while column 1 still returns the source.
    EXPECT_EQ(value(".1.3.6.1.2.1.16.6.3.1.1.1.6.0.0.129.0.1.1.7.0.0.129.238.238.238.238"),
              "Hex-STRING: 00 00 81 EE EE EE EE ");
    EXPECT_EQ(value(".1.3.6.1.2.1.16.4.1.1.3.1"), "INTEGER: 4");
    // Host and matrix control rows: owners too long to keep, and one more
    // row whose data source is too long to keep.
    for (const char* owner : {".1.3.6.1.2.1.16.4.1.1.5.1", ".1.3.6.1.2.1.16.6.1.1.5.1"})
        EXPECT_NE(value(owner).find(std::string(300, 'O')), std::string::npos) << owner;
    for (const char* source : {".1.3.6.1.2.1.16.4.1.1.2.2", ".1.3.6.1.2.1.16.6.1.1.2.2"}) {
        std::string arcs = value(source);
        EXPECT_EQ(std::count(arcs.begin(), arcs.end(), '.'), 60) << arcs; // a leading dot and 59 between
    }
    ASSERT_EQ(control("hostile off"), "ok");
    // Turning the mode off must bring back the ordered table without a restart.
    EXPECT_EQ(walk(".1.3.6.1.2.1.2.2").find("not increasing"), std::string::npos);
}

// Gives two components different behaviour: component 2 accepts changes of its state, while
// component 5 starts in state 7 and refuses them. The board in slot 3 has two ports, which sets
// the limit for the port checks at the end.
TEST_F(HubsimTest, ChassisServesComponentsSlotsBoardsAndPorts) {
    start("community name=rmon-ro access=read groups=mib2,chassis\n"
          "community name=rmon-rw access=write groups=mib2,chassis\n"
          "component id=2 type=6 admin=3 ro=probe-ro rw=probe-rw\n"
          "component id=5 type=13 admin=7 ro=coll-ro refuseadmin=yes\n"
          "board slot=3 comp=2 type=6 name=Probe version=1.4 ports=2\n");
    const std::string comp = ".1.3.6.1.4.1.64999.2.1.1.";
    // The walk takes the identifier without the closing dot that the other lines need for
    // appending column and row.
    std::string w = walk(comp.substr(0, comp.size() - 1), "rmon-ro");
    EXPECT_NE(w.find(comp + "1.5 = INTEGER: 5"), std::string::npos) << w;
    // The type is the last arc of the identifier.
    EXPECT_NE(w.find(comp + "2.2 = OID: .1.3.6.1.4.1.64999.2.0.6\n"), std::string::npos) << w;
    EXPECT_NE(w.find(comp + "4.2 = STRING: \"probe-ro\""), std::string::npos) << w;
    // Component 5 was given no write community in the scenario, and that reads as an empty string
    // and not as a missing object.
    EXPECT_NE(w.find(comp + "5.5 = \"\""), std::string::npos) << w;
    // Off and On again; a component may refuse the change.
    EXPECT_EQ(set(comp + "3.2 i 7", "rmon-rw").find("Error"), std::string::npos);
    EXPECT_EQ(value(comp + "3.2", "rmon-ro"), "INTEGER: 7");
    EXPECT_EQ(set(comp + "3.2 i 3", "rmon-rw").find("Error"), std::string::npos);
    EXPECT_EQ(value(comp + "3.2", "rmon-ro"), "INTEGER: 3");
    EXPECT_NE(set(comp + "3.5 i 3", "rmon-rw").find("badValue"), std::string::npos);
    // The refused change must leave the state the scenario gave it.
    EXPECT_EQ(value(comp + "3.5", "rmon-ro"), "INTEGER: 7");
    // A changed component community takes effect at once.
    EXPECT_EQ(set(comp + "4.2 s probe-new", "rmon-rw").find("Error"), std::string::npos);
    // The probe's community is answered (the chassis is not its group),
    // the old one no longer.
    EXPECT_NE(value(".1.3.6.1.4.1.64999.2.1.1.1.2", "probe-new").find("noSuchName"), std::string::npos);
    // Run with a short timeout because silence is the expected result: a community that is no
    // longer known gets no answer, not an error.
    EXPECT_NE(run("snmpget -v1 -On -r0 -t0.2 -c probe-ro " + agent_ + " .1.3.6.1.2.1.1.5.0").find("Timeout"),
              std::string::npos);
    EXPECT_EQ(value(".1.3.6.1.4.1.64999.2.2.1.4.3.2", "rmon-ro"), "STRING: \"Probe\"");
    EXPECT_EQ(value(".1.3.6.1.4.1.64999.1.2.2.3.1.4.3", "rmon-ro"), "INTEGER: 2");
    EXPECT_EQ(set(".1.3.6.1.4.1.64999.1.2.2.4.1.7.3.2 s Uplink", "rmon-rw").find("Error"), std::string::npos);
    // The name was written through one table and is read through another, so both must show the
    // same port.
    EXPECT_EQ(value(".1.3.6.1.4.1.64999.3.3.1.3.3.2", "rmon-ro"), "STRING: \"Uplink\"");
    // Port 3 does not exist on a board with two ports, and writing to it must not create it.
    EXPECT_NE(set(".1.3.6.1.4.1.64999.1.2.2.4.1.7.3.3 s None", "rmon-rw").find("noSuchName"), std::string::npos);
}

// Reads the token ring tables of interface 3 after 30 seconds, then removes one station and checks
// that the ring's count and its station order follow.
TEST_F(HubsimTest, TokenRingGroupsFollowTheRing) {
    start();
    advance(30);
    const std::string ml = ".1.3.6.1.2.1.16.1.2.1.";
    EXPECT_EQ(value(ml + "2.3"), "OID: .1.3.6.1.2.1.2.2.1.1.3");
    // 1200 octets a second for 30 seconds make 36000.
    EXPECT_EQ(value(ml + "4.3"), "Counter32: 36000");   // 1200 MAC octets a second
    EXPECT_EQ(value(ml + "25.3"), "Counter32: 30");     // ring polls
    EXPECT_EQ(value(ml + "26.3"), "STRING: \"monitor\"");
    // Data frames of the ring by size: the sizes add up to the frames.
    const std::string p = ".1.3.6.1.2.1.16.1.3.1.";
    EXPECT_EQ(value(p + "5.1"), "Counter32: 1800");
    uint64_t sizes = 0;
    // Columns 8 to 17 count frames by size. The text "Counter32: " is cut off before the
    // conversion; sizeof also counts the closing zero, hence the minus one.
    for (int c = 8; c <= 17; ++c)
        sizes += std::stoull(value(p + std::to_string(c) + ".1").substr(sizeof("Counter32: ") - 1));
    EXPECT_EQ(sizes, 1800u);
    EXPECT_EQ(value(".1.3.6.1.2.1.16.2.4.1.6.3.1"), "Counter32: 1800");
    // A history row on the token ring interface fills token ring buckets.
    EXPECT_EQ(value(".1.3.6.1.2.1.16.2.3.1.6.3.1"), "Counter32: 900");
    EXPECT_EQ(value(".1.3.6.1.2.1.16.2.3.1.27.3.1"), "INTEGER: 3");
    // Row 3 must not show up in the Ethernet bucket table as well.
    EXPECT_EQ(walk(".1.3.6.1.2.1.16.2.2.1.1.3").find(".2.2.1.1.3."), std::string::npos);
    const std::string rc = ".1.3.6.1.2.1.16.10.1.1.";
    EXPECT_EQ(value(rc + "7.3"), "Hex-STRING: 00 00 81 00 03 01 ");
    // Interface 3 followed by the six address bytes, with no length in front because the address
    // has a fixed size.
    const std::string station = ".3.0.0.129.0.3.2";
    const std::string cc = ".1.3.6.1.2.1.16.10.4.1.";
    // A station's configuration is absent until an update is asked for with the set on the next
    // line.
    EXPECT_NE(value(".1.3.6.1.2.1.16.10.5.1.3" + station).find("noSuchName"), std::string::npos);
    EXPECT_EQ(set(cc + "4" + station + " i 2").find("Error"), std::string::npos);
    // The entry carries the time of the update, 30 seconds after the start.
    EXPECT_EQ(value(".1.3.6.1.2.1.16.10.5.1.3" + station), "Timeticks: (3000) 0:00:30.00");
    EXPECT_EQ(set(cc + "3" + station + " i 2").find("Error"), std::string::npos);
    // The ring had three active stations in the bucket read above; removing one leaves two.
    EXPECT_EQ(value(rc + "2.3"), "INTEGER: 2");
    EXPECT_EQ(countLines(walk(".1.3.6.1.2.1.16.10.3.1.3"), ".1.3.6.1.2.1.16.10.3.1.3.3"), 2u);
    // The station has left the ring, so a second removal finds no row to act on.
    EXPECT_NE(set(cc + "3" + station + " i 2").find("noSuchName"), std::string::npos);
}

TEST_F(HubsimTest, OneRequestCreatesARowWholeOrChangesNothing) {
    start();
    const std::string hc = ".1.3.6.1.2.1.16.2.1.1.";
    // valid of a row that does not exist, after a good binding.
    EXPECT_NE(set(".1.3.6.1.2.1.1.5.0 s other " + hc + "7.9 i 1").find("badValue"), std::string::npos);
    // The binding for this name was good and came first, yet the fault in the second one must keep
    // it from taking effect.
    EXPECT_EQ(value(".1.3.6.1.2.1.1.5.0"), "STRING: \"velmora-hub\"");
    // valid before the data source in one request: the row is taken back.
    EXPECT_NE(set(hc + "7.9 i 2 " + hc + "7.9 i 1 " + hc + "2.9 o " + kIfIndex + ".1").find("badValue"),
              std::string::npos);
    // Creation by itself would have succeeded, so a row left under creation here would mean that
    // the failed request was undone only in part.
    EXPECT_NE(value(hc + "7.9").find("noSuchName"), std::string::npos);
    // Created, completed and started by one request.
    std::string out = set(hc + "7.9 i 2 " + hc + "2.9 o " + kIfIndex + ".1 " + hc + "7.9 i 1");
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    EXPECT_EQ(value(hc + "7.9"), "INTEGER: 1");
}

// Listens on a UDP socket of its own, points the device's traps at it and lets an alarm cross its
// threshold. The socket has to be bound before the device starts, because its port number goes on
// the command line.
TEST_F(HubsimTest, TrapEventSendsRisingAlarmToItsCommunity) {
    int receiver = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the system picks a free one, which getsockname then reads
    // back.
    ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t n = sizeof a;
    getsockname(receiver, reinterpret_cast<sockaddr*>(&a), &n);
    start("", {"--trap-port", std::to_string(ntohs(a.sin_port))});
    const std::string tt = ".1.3.6.1.4.1.64999.1.52.2.1.";
    // Registers the receiver with the community "traps", which the event row below names as well.
    // The row's status is the last binding.
    ASSERT_EQ(set(tt + "1.1 s traps " + tt + "3.1 a 127.0.0.1 " + tt + "2.1 i 1").find("Error"), std::string::npos);
    const std::string ev = ".1.3.6.1.2.1.16.9.1.1.", al = ".1.3.6.1.2.1.16.3.1.1.";
    // Event type 3 sends a trap, where the alarm test above used type 2 for a log entry.
    ASSERT_EQ(set(ev + "7.2 i 2 " + ev + "3.2 i 3 " + ev + "4.2 s traps " + ev + "7.2 i 1").find("Error"),
              std::string::npos);
    // Samples the octet counter of interface 2 every 5 seconds as an absolute value (type 1), with
    // 100000 as the rising threshold and event 2 for it.
    std::string out = set(al + "12.1 i 2 " + al + "2.1 i 5 " + al + "3.1 o .1.3.6.1.2.1.16.1.1.1.4.2 " + al +
                          "4.1 i 1 " + al + "7.1 i 100000 " + al + "8.1 i 10 " + al + "9.1 i 2 " + al + "12.1 i 1");
    ASSERT_EQ(out.find("Error"), std::string::npos) << out;
    advance(5);  // 40960 octets a second on interface 2: 204800 absolute
    unsigned char datagram[2048];
    // Does not wait: the trap has to be in the socket by the time the clock command has returned,
    // and a missing trap fails the test at once instead of hanging it.
    ssize_t got = recv(receiver, datagram, sizeof datagram, MSG_DONTWAIT);
    close(receiver);
    ASSERT_GT(got, 0) << "no trap";
    agentcore::ASN1SNMP_MESSAGE trap;
    ASSERT_GE(trap.DECODE_FROM(datagram, static_cast<uint16_t>(got)), 0);
    agentcore::CFINTEGER generic, specific;
    agentcore::CFOID enterprise, name;
    agentcore::CFTV v;
    trap.GET_TRAP_GENERIC(generic);
    trap.GET_TRAP_SPECIFIC(specific);
    trap.GET_TRAP_ENTERPRISE(enterprise);
    // Generic type 6 marks an enterprise specific trap, so the meaning lies in the enterprise
    // identifier and the specific number, here 1 for the rising alarm.
    EXPECT_EQ(static_cast<int32_t>(generic), 6);
    EXPECT_EQ(static_cast<int32_t>(specific), 1);
    EXPECT_TRUE(enterprise == agentcore::CFOID("1.3.6.1.2.1.16"));
    EXPECT_STREQ(trap.COMMUNITY().TEXT(), "traps");
    // Sets the reading position to the start of the list, so that the next call returns the first
    // binding.
    trap.RESET_LIST_TO_BEGIN();
    ASSERT_GE(trap.GET_NEXT_VARBIND(name, v), 0);
    EXPECT_TRUE(name == agentcore::CFOID("1.3.6.1.2.1.16.1.1.1.4.2"));
    // The first binding is the watched counter itself with its sampled value: 40960 * 5 = 204800.
    EXPECT_EQ(static_cast<int32_t>(agentcore::CFINTEGER(v)), 204800);
    EXPECT_NE(sim_.record().find(" Trap community=\"traps\""), std::string::npos) << sim_.record();
}

// Start must fail and hand back the program's own message, so that a mistake in a scenario can be
// found by file, line and key.
TEST_F(HubsimTest, ScenarioErrorsStopTheProgramWithTheLine) {
    hubsim::FixtureOptions o;
    o.scenarioText = "community name=public\ninterface index=1 speeed=10\n";
    std::string error;
    EXPECT_FALSE(sim_.start(o, error));
    EXPECT_NE(error.find("test.scenario: line 2: interface: unknown key speeed"), std::string::npos) << error;
    // Back to the defaults, so that the bad scenario cannot cause the second failure.
    o = hubsim::FixtureOptions();
    // Has the shape of a dotted address, but its last part is above 255.
    o.address = "127.0.0.300";
    EXPECT_FALSE(sim_.start(o, error));
    EXPECT_NE(error.find("--address must be a dotted IPv4 address"), std::string::npos) << error;
}

// Runs two devices at once on different loopback addresses. Their different system names show
// which one answered.
TEST_F(HubsimTest, SecondAgentAnswersOnItsOwnAddress) {
    hubsim::FixtureOptions o;
    o.address = "127.0.0.2";
    o.scenarioText = "system name=second\ncommunity name=public\n";
    std::string error;
    ASSERT_TRUE(sim_.start(o, error)) << error;
    hubsim::HubsimProcess first;
    ASSERT_TRUE(first.start(hubsim::FixtureOptions(), error)) << error;
    // Compares the start only, since the port after the colon is not fixed.
    EXPECT_EQ(sim_.agent().rfind("127.0.0.2:", 0), 0u);
    EXPECT_EQ(sim_.value(".1.3.6.1.2.1.1.5.0"), "STRING: \"second\"");
    EXPECT_EQ(first.value(".1.3.6.1.2.1.1.5.0"), "STRING: \"velmora-hub\"");
}

}  // namespace
