// The simulator inside the test's process, on the test's manual clock.
#include <gtest/gtest.h>

#include <fstream>

#include "agentcore/agent.h"
#include "client.h"
#include "clock.h"
#include "host.h"

namespace hubsim {
namespace {

using agentcore::CFCOUNTER;
using agentcore::CFOID;
using agentcore::CFSTRING;
using agentcore::CFTV;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A value that is not a
// counter comes back as 0xDEAD, which no caller expects, so it cannot pass for a real 0.
uint32_t counter(LoopbackClient& client, const char* oid) {
    CFOID name(oid);
    CFTV value;
    EXPECT_TRUE(client.get(name, value)) << oid << " status " << client.errorStatus;
    return value.GET_TYPE() == agentcore::CFVT_COUNTER ? static_cast<uint32_t>(CFCOUNTER(value)) : 0xDEADu;
}

// The default scenario on a free port, on the clock the test installed.
void startDefault(Simulator& sim) {
    Options o;
    o.port = 0;
    std::string error;
    // A failed ASSERT returns from this helper only, so the calling test has to check for a fatal
    // failure before it uses the simulator.
    ASSERT_TRUE(sim.start(o, error)) << error;
}

// A scenario of the test's own, written to a temporary file of that name.
void startScenario(Simulator& sim, const char* name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before start() reads it.
    std::ofstream(path) << text;
    Options o;
    o.port = 0;
    o.scenario = path;
    std::string error;
    ASSERT_TRUE(sim.start(o, error)) << error;
}

TEST(InProcessTest, TheTestsClockMovesTheCounters) {
    // Installed before the simulator is constructed, and destroyed after it, so the simulator runs
    // on this clock for its whole life.
    hubclock::ScopedManualClock clock;
    Simulator sim;
    startDefault(sim);
    ASSERT_FALSE(HasFatalFailure());
    LoopbackClient client(sim);
    EXPECT_EQ(counter(client, "1.3.6.1.2.1.16.1.1.1.5.1"), 0u);
    clock->advance(10000);
    // Ten seconds at 120 packets a second, the rate the default scenario gives interface 1.
    EXPECT_EQ(counter(client, "1.3.6.1.2.1.16.1.1.1.5.1"), 1200u);
    // Less than a second more moves nothing.
    clock->advance(999);
    EXPECT_EQ(counter(client, "1.3.6.1.2.1.16.1.1.1.5.1"), 1200u);
    LoopbackClient stranger(sim, "stranger");
    CFOID name("1.3.6.1.2.1.1.5.0");
    CFTV value;
    // A failed get with errorStatus still 0 means that no reply came, as distinct from a reply
    // carrying an error.
    EXPECT_FALSE(stranger.get(name, value));
    EXPECT_EQ(stranger.errorStatus, 0) << "no answer at all";
}

// Both rounds change the name and add 5 packets. The second round must read 5 again, not 10, which
// shows that nothing is carried over from the simulator before it.
TEST(InProcessTest, EachSimulatorStartsFromItsScenario) {
    for (int round = 0; round < 2; ++round) {
        hubclock::ScopedManualClock clock;
        Simulator sim;
        startDefault(sim);
        ASSERT_FALSE(HasFatalFailure());
        sim.device().sysName = "changed";
        sim.device().touch();
        // The burst adds to the counter without the clock moving, so the value read below is
        // exactly 5.
        ASSERT_EQ(sim.command("burst 1 pkts 5"), "ok");
        LoopbackClient client(sim);
        EXPECT_EQ(counter(client, "1.3.6.1.2.1.16.1.1.1.5.1"), 5u) << "round " << round;
        // The name has no instance arc, so the request for the next object lands on its instance
        // .0.
        CFOID name("1.3.6.1.2.1.1.5");
        CFTV value;
        ASSERT_TRUE(client.next(name, value));
        EXPECT_STREQ(CFSTRING(value).TEXT(), "changed");
        EXPECT_EQ(sim.command("advance 10"), "error: the clock is not manual");
        // The range is checked before the clock: 10 is within it and meets the clock error above,
        // while 86400001, one millisecond over a day, is refused for its size.
        EXPECT_EQ(sim.command("advance 86400001"), "error: advance takes milliseconds, at most 86400000");
        EXPECT_EQ(sim.command("burst 9 pkts 1"), "error: no interface 9 or no counter pkts");
        EXPECT_EQ(sim.command("fly"), "error: unknown command fly");
    }
}

// A delta alarm of the scenario on a probe object: the simulator starts
// and the alarm's value is the change of each interval.
TEST(InProcessTest, AScenarioDeltaAlarmOnAProbeCounterSamplesEachInterval) {
    // At 120 packets a second an interval of 10 seconds adds 1200. The second pass must read 1200
    // as well, where an absolute sample would read 2400. The first pass shows that the alarm
    // already had its base value from the start, taken from the stats row of the same scenario.
    hubclock::ScopedManualClock clock;
    Simulator sim;
    ASSERT_NO_FATAL_FAILURE(startScenario(sim, "delta_alarm.scenario",
                           "community name=public access=read\n"
                           "interface index=1 descr=\"Segment\" type=6 pkts=120\n"
                           "component id=2 type=6 admin=3 descr=\"RMON probe\" ro=public rw=public\n"
                           "stats index=1 source=1 owner=t\n"
                           "alarm index=1 interval=10 variable=1.3.6.1.2.1.16.1.1.1.5.1 sample=2 startup=1 "
                           "rising=5000 falling=0 risingevent=0 fallingevent=0 owner=t\n"));
    LoopbackClient client(sim);
    for (int interval = 0; interval < 2; ++interval) {
        clock->advance(10000);
        CFOID name("1.3.6.1.2.1.16.3.1.1.5.1");
        CFTV value;
        ASSERT_TRUE(client.get(name, value));
        EXPECT_EQ(static_cast<int32_t>(agentcore::CFINTEGER(value)), 1200) << "interval " << interval;
    }
}

// An alarm and an event whose index column a scenario makes wrong: the
// row keeps its place in the table, and only the column says otherwise.
TEST(InProcessTest, IndexValueServesAnotherNumberInTheIndexColumn) {
    // The last arc of each identifier below is the row's declared index, which still finds the row
    // when indexvalue=0 changes the column. Event 3 has no indexvalue and serves its own number,
    // 3, as the control.
    hubclock::ScopedManualClock clock;
    Simulator sim;
    ASSERT_NO_FATAL_FAILURE(startScenario(sim, "index_value.scenario",
                           "community name=public access=read\n"
                           "interface index=1 descr=\"Segment\" type=6\n"
                           "component id=2 type=6 admin=3 descr=\"RMON probe\" ro=public rw=public\n"
                           "stats index=1 source=1 owner=t\n"
                           "event index=2 descr=\"e\" type=2 community=\"\" owner=t indexvalue=0\n"
                           "event index=3 descr=\"f\" type=2 community=\"\" owner=t\n"
                           "alarm index=4 interval=10 variable=1.3.6.1.2.1.16.1.1.1.5.1 sample=2 startup=1 "
                           "rising=5 falling=0 risingevent=0 fallingevent=0 owner=t indexvalue=0\n"));
    LoopbackClient client(sim);
    const struct {
        const char* oid;
        int32_t value;
    } cases[] = {{"1.3.6.1.2.1.16.9.1.1.1.2", 0}, {"1.3.6.1.2.1.16.9.1.1.1.3", 3}, {"1.3.6.1.2.1.16.3.1.1.1.4", 0}};
    for (const auto& c : cases) {
        CFOID name(c.oid);
        CFTV value;
        // ASSERT ends the test at the first row not found, since there would be no value to
        // compare.
        ASSERT_TRUE(client.get(name, value)) << c.oid;
        EXPECT_EQ(static_cast<int32_t>(agentcore::CFINTEGER(value)), c.value) << c.oid;
    }
}

}  // namespace
}  // namespace hubsim
