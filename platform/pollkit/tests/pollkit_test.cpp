// POLLKIT against an agent on loopback: gets, walks, deltas and
// composites, repetition under the manual clock, cancellation, sets,
// retries, and what bad datagrams do.
#include <agentcore/snmp.h>

#include "pollkit.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>

#include "composite.h"
#include "mibnames.h"
#include "testagent.h"

namespace {

using namespace enginetest;

// NEWREQUEST takes the complete, value, other and end messages, SET the done and failed ones. They
// must differ from each other, since the tests tell events apart by number alone. The trace test
// looks for 2027 and 2024 as text, so a change of kValue or kComplete must be made there too. No
// test here expects kOther.
constexpr UINT kComplete = 2024, kOther = 2025, kEnd = 2026, kValue = 2027, kDone = 2090, kFailed = 2092;

// Both stop at the object, without the instance 0 of a scalar; the scripted answers further down
// write that 0 out.
const char kSysName[] = "1.3.6.1.2.1.1.5";
const char kSysUpTime[] = "1.3.6.1.2.1.1.3";

// Joins the library under test to an agent on loopback and a window that records. A test defines a
// request, starts it, then pumps the message loop or moves the clock; the answers come back as
// messages in rec.messages, which the test compares by number, wParam and lParam. Nothing arrives
// until the loop is pumped or the clock is advanced.
class Pollkit : public ::testing::Test {
protected:
    Pollkit()
        : sysName(CFOID(kSysName), MO_READWRITE, CFSTRING("hub-7")),
          sysUpTime(CFOID(kSysUpTime), MO_READONLY, CFTIMETICKS(1234u)), ifDescr("1.3.6.1.2.1.2.2.1.2"),
          ifType("1.3.6.1.2.1.2.2.1.3"), octets("1.3.6.1.2.1.16.1.1.1.4"), pkts("1.3.6.1.2.1.16.1.1.1.5") {
        // Called in the body, when agent exists and its port is known; requests to the loopback
        // address then reach this agent.
        useTestEnvironment(agent.port());
        ifDescr.rows[{1}] = CFTV(CFSTRING("eth0"));
        ifDescr.rows[{2}] = CFTV(CFSTRING("eth1"));
        ifDescr.rows[{3}] = CFTV(CFSTRING("lo"));
        // ifType has rows 1 and 3 but none for 2, which makes it the sparse column that the walk
        // test relies on.
        ifType.rows[{1}] = CFTV(CFINTEGER(6));
        ifType.rows[{3}] = CFTV(CFINTEGER(24));
        octets.rows[{1}] = CFTV(CFCOUNTER(100));
        // Sixteen short of 2^32, so that a small later value makes the counter wrap in the delta
        // test.
        pkts.rows[{1}] = CFTV(CFCOUNTER(0xFFFFFFF0u));
        // Names the message that carries a value. The tests also set rec.kinds by attribute id:
        // 's' before a value is read with bytesText, 'd' before real; those read with number have
        // no kind set.
        rec.valueMessage = kValue;
    }

    // The address is a 32-bit number in network byte order and its bytes are copied as they lie in
    // memory. On a little-endian machine 0x0200007F gives the bytes 127, 0, 0, 2. The structure
    // starts zeroed, so anything outside the copied address is 0.
    CommClass newClass(const char* community = "public", uint32_t ip = loopback()) {
        AgentAddress a = {};
        std::memcpy(a.ip, &ip, 4);
        return NEWCOMMCLSSTRUCT(1, community, &a);
    }

    // Defines a request and adds its attributes, all with the same instance and delta flag; tests
    // that need them to differ call ADDATTRIBUTE themselves. The id must be new in the class. A
    // failed ASSERT returns only from this helper, so the calling test goes on after it.
    void define(CommClass c, uint16_t id, int16_t period, const std::vector<std::pair<uint16_t, const char*>>& attrs,
                std::vector<uint32_t> inst = {}, uint16_t delta = 0) {
        // Starts at 9, which is neither 0 nor 1, so the check below also fails if NEWREQUEST
        // leaves the variable untouched.
        uint16_t existed = 9;
        ASSERT_NE(NEWREQUEST(c, rec.hwnd(), id, &existed, "TEST_REQ", period, kComplete, kValue, kOther, kEnd), 0);
        ASSERT_EQ(existed, 0);
        for (const auto& [attr, name] : attrs)
            ADDATTRIBUTE(c, id, attr, name, 0, delta, static_cast<uint16_t>(inst.size()), inst.empty() ? nullptr : inst.data(), 0, 0);
    }

    // Copies the messages and empties the recorder, so that the next count covers only what
    // arrives after this call.
    std::vector<Received> take() {
        auto m = rec.messages;
        rec.messages.clear();
        return m;
    }

    // Members are built in this order and destroyed in reverse: the session is there before the
    // agent, the objects and the recorder, and outlives them all.
    wintest::Session session;
    Agent agent;
    MO_STRING sysName;
    MO_TIMETICKS sysUpTime;
    Column ifDescr, ifType, octets, pkts;
    Recorder rec;
};

// Follows one request through its life: a start before the definition is refused, the start after
// it only queues work, and pumping delivers the values in the order the attributes were added,
// with the complete last.
TEST_F(Pollkit, GetDeliversEveryValueThroughTheQueueThenTheComplete) {
    CommClass c = newClass();
    ASSERT_NE(c, 0u);
    EXPECT_EQ(STARTREQUEST(c, 1, nullptr, 0), 0) << "not yet defined";
    define(c, 1, 0, {{1, "sysName"}, {0, "sysUpTime"}});
    rec.kinds[1] = 's';
    uint16_t existed = 0;
    // Repeats the id with the message numbers 1 to 4. The call still returns non-zero, but the
    // messages checked below arrive as kValue and kComplete, so the first definition stays in
    // force.
    EXPECT_NE(NEWREQUEST(c, rec.hwnd(), 1, &existed, "OTHER", 5, 1, 2, 3, 4), 0);
    EXPECT_EQ(existed, 1) << "an existing id is left as it is";
    ASSERT_NE(STARTREQUEST(c, 1, "TEST_REQ", 0), 0);
    EXPECT_TRUE(rec.messages.empty()) << "nothing is delivered from inside a call";
    wintest::pumpUntilIdle();
    auto m = take();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].msg, kValue);
    // In a value message wParam is the attribute id; in the complete and end messages it is the
    // request id. Here both happen to be 1, so the message number has to be checked first.
    EXPECT_EQ(m[0].wParam, 1);
    EXPECT_EQ(bytesText(m[0]), "hub-7");
    EXPECT_EQ(m[1].msg, kValue);
    EXPECT_EQ(m[1].wParam, 0) << "attribute id 0 is a valid id";
    EXPECT_EQ(number(m[1]), 1234u);
    EXPECT_EQ(m[2].msg, kComplete);
    EXPECT_EQ(m[2].wParam, 1);
    DELETECOMMCLS(c);
}

// A last argument of 1 makes STARTREQUEST read the next row after the current position, and each
// start moves one row. Beginning at instance 0, the starts reach rows 1, 2 and 3, and the fourth
// finds nothing and ends the walk.
TEST_F(Pollkit, WalkDeliversEachRowAndEndsWithMinusOneLeavingSparseColumnsOut) {
    CommClass c = newClass();
    uint32_t zero = 0;
    define(c, 5, 0, {{1, "ifDescr"}, {2, "ifType"}}, {zero});
    rec.kinds[1] = 's';
    // The walk is driven from the window: each complete starts the next step. The end message
    // starts nothing, which is what stops the loop.
    rec.onMessage = [&](const Received& m) {
        if (m.msg == kComplete)
            STARTREQUEST(c, 5, nullptr, 1);
    };
    STARTREQUEST(c, 5, "TEST_REQ", 1);
    wintest::pumpUntilIdle();
    auto m = take();
    std::vector<std::pair<UINT, WPARAM>> seen;
    std::vector<std::string> names;
    for (const auto& x : m) {
        seen.push_back({x.msg, x.wParam});
        if (x.msg == kValue && x.wParam == 1)
            names.push_back(bytesText(x));
    }
    // Row 1 gives both columns, row 2 only ifDescr because ifType has no such row, row 3 both
    // again; each is closed by its own complete. A missing cell therefore sends no value and does
    // not end the walk.
    std::vector<std::pair<UINT, WPARAM>> expected = {{kValue, 1}, {kValue, 2}, {kComplete, 5}, {kValue, 1},
                                                     {kComplete, 5}, {kValue, 1}, {kValue, 2}, {kComplete, 5},
                                                     {kEnd, 5}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(names, (std::vector<std::string>{"eth0", "eth1", "lo"}));
    ASSERT_FALSE(m.empty());
    // The status is carried in lParam and is read as a signed LONG, so that negative statuses
    // compare correctly.
    EXPECT_EQ(static_cast<LONG>(m.back().lParam), POLLKIT_WALK_END);
}

TEST_F(Pollkit, AWalkStopsAtItsRowLimitAndANewerStartReplacesTheOneInFlight) {
    // The limit is taken up by reloadSettings, so setting and unsetting the variable are each
    // followed by a reload; without the second one the limit would still hold for the rest of this
    // test.
    setenv("HUBDESK_WALKLIMIT", "2", 1);
    hubsnmp::reloadSettings();
    CommClass c = newClass();
    uint32_t zero = 0;
    define(c, 5, 0, {{1, "ifDescr"}}, {zero});
    rec.kinds[1] = 's';
    rec.onMessage = [&](const Received& m) {
        if (m.msg == kComplete)
            STARTREQUEST(c, 5, nullptr, 1);
    };
    STARTREQUEST(c, 5, "TEST_REQ", 1);
    wintest::pumpUntilIdle();
    unsetenv("HUBDESK_WALKLIMIT");
    hubsnmp::reloadSettings();
    auto m = take();
    // Two rows of one value and one complete make four messages, and the third start gives the
    // end. Row 3 exists in the column, so it is the limit and not the table that stops the walk.
    ASSERT_EQ(m.size(), 5u) << "two rows, then the end as a walk's normal end";
    EXPECT_EQ(m.back().msg, kEnd);
    EXPECT_EQ(static_cast<LONG>(m.back().lParam), POLLKIT_WALK_END);

    // Two starts of a one-shot request in one turn: one poll, one answer.
    rec.onMessage = nullptr;
    // Both starts happen before the loop is pumped, and the instance is changed between them. Row
    // 0 does not exist and row 2 is eth1, so one value and one complete show that only the second
    // start was carried out, with its own instance. The last argument 0 reads the instance itself
    // and not the row after it.
    uint32_t two = 2;
    SETREQUESTINSTANCE(c, 5, 1, &zero, 0);
    STARTREQUEST(c, 5, nullptr, 0);
    SETREQUESTINSTANCE(c, 5, 1, &two, 0);
    STARTREQUEST(c, 5, nullptr, 0);
    wintest::pumpUntilIdle();
    m = take();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(bytesText(m[0]), "eth1");
}

TEST_F(Pollkit, AFailedStepKeepsItsPositionAfterExactlyOneFailureAndAllRetries) {
    CommClass c = newClass();
    uint32_t zero = 0;
    define(c, 5, 0, {{1, "ifDescr"}}, {zero});
    rec.kinds[1] = 's';
    STARTREQUEST(c, 5, "TEST_REQ", 1);
    wintest::pumpUntilIdle();
    // The first step gives eth0 and its complete, which leaves the walk at row 1. That is the
    // position the failure below must not move.
    ASSERT_EQ(take().size(), 2u);

    agent.answering = false;
    // Waiting for answers is switched off whenever a test silences the agent, and on again when
    // the agent is revived; the time-outs are then run by moving the clock.
    hubsnmp::setWaitForAnswers(false);
    // Counters are compared as differences throughout, so what was sent or dropped before this
    // point does not disturb the result.
    uint64_t sentBefore = hubsnmp::counters().sent;
    STARTREQUEST(c, 5, nullptr, 1);
    wintest::pumpUntilIdle();
    for (int i = 0; i < 4; ++i)
        wintest::advance(2000);
    // Another ten seconds after the time-outs, to show that no second failure message and no fifth
    // attempt follows.
    wintest::advance(10000);
    auto m = take();
    ASSERT_EQ(m.size(), 1u) << "one failure, however many attempts";
    EXPECT_EQ(m[0].msg, kEnd);
    EXPECT_EQ(static_cast<LONG>(m[0].lParam), POLLKIT_NO_RESPONSE);
    EXPECT_EQ(hubsnmp::counters().sent - sentBefore, 4u) << "the first attempt and three retries";

    agent.drain();
    agent.answering = true;
    hubsnmp::setWaitForAnswers(true);
    STARTREQUEST(c, 5, nullptr, 1);
    wintest::pumpUntilIdle();
    m = take();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(bytesText(m[0]), "eth1") << "the walk goes on from the row it had reached";
}

TEST_F(Pollkit, DeltasAndCompositesFromTheFirstPollOn) {
    CommClass c = newClass();
    uint32_t one = 1;
    define(c, 7, 0, {{1, "etherStatsOctets"}}, {one});
    // Attribute 2 is added separately because its delta flag is 1 while attribute 1 reports the
    // raw counter.
    ADDATTRIBUTE(c, 7, 2, "etherStatsPkts", 0, 1, 1, &one, 0, 0);
    // A composite is written in postfix order and closed by kOpEnd: attribute ids push their
    // values and an operator works on what stands before it. This one divides attribute 1 by
    // attribute 2.
    static const uint16_t perPacket[] = {1, 2, hubsnmp::kOpDivide, hubsnmp::kOpEnd};
    static const uint16_t elapsed[] = {hubsnmp::kOpElapsed, hubsnmp::kOpEnd};
    ADDCOMPOSITATTRIBUTE(c, 7, 40, perPacket, 0, 0);
    ADDCOMPOSITATTRIBUTE(c, 7, 41, elapsed, 0, 0);
    rec.kinds[40] = rec.kinds[41] = 'd';

    STARTREQUEST(c, 7, "TEST_REQ", 0);
    wintest::pumpUntilIdle();
    auto m = take();
    // Two attributes, then the two composites in the order they were added, then the complete.
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(number(m[0]), 100u);
    EXPECT_EQ(number(m[1]), 0u) << "no previous poll: the delta is 0";
    EXPECT_EQ(real(m[2]), 0.0) << "a division by zero gives 0";
    EXPECT_EQ(real(m[3]), 0.0) << "no elapsed time at the first poll";

    octets.rows[{1}] = CFTV(CFCOUNTER(740));
    // The counter goes from 0xFFFFFFF0 to 0x10: 16 steps up to the wrap and 16 beyond it, a delta
    // of 32 or 0x20. The composite then divides the raw 740 by this delta, which gives 23.125, and
    // the elapsed time is the 3000 ms that the clock is moved.
    pkts.rows[{1}] = CFTV(CFCOUNTER(0x10));
    wintest::advance(3000);
    STARTREQUEST(c, 7, nullptr, 0);
    wintest::pumpUntilIdle();
    m = take();
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(number(m[0]), 740u);
    EXPECT_EQ(number(m[1]), 0x20u) << "counters wrap modulo 2^32";
    EXPECT_DOUBLE_EQ(real(m[2]), 740.0 / 32);
    EXPECT_DOUBLE_EQ(real(m[3]), 3000.0);

    // Totals mode keeps the raw values, so switching to delta shows the
    // change since the last poll.
    SETREQUESTMODE(c, 7, 0, 1, 0);
    SETATTRIBUTEMODE(c, 7, 40, 0, 0, 0);
    // Attribute 1 has reported totals so far and its last one was 740, so 790 must now give 50 in
    // delta mode. The packet counter has not changed since the last poll, so its delta is 0.
    octets.rows[{1}] = CFTV(CFCOUNTER(790));
    STARTREQUEST(c, 7, nullptr, 0);
    wintest::pumpUntilIdle();
    m = take();
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(number(m[0]), 50u);
    EXPECT_EQ(number(m[1]), 0u);
}

TEST_F(Pollkit, ContinuousAndPeriodicRequestsRepeatOnTheClock) {
    CommClass c = newClass();
    // A period of -1 asks for continuous polling, which the steps below show to be one poll every
    // 2000 ms; request 2 gives its period in seconds, here 5.
    define(c, 1, -1, {{1, "sysUpTime"}});
    NEWREQUEST(c, rec.hwnd(), 2, nullptr, "PERIODIC", 5, kComplete, kValue, kOther, kEnd);
    ADDATTRIBUTE(c, 2, 1, "sysUpTime", 0, 0, 0, nullptr, 0, 0);
    STARTREQUEST(c, 1, "TEST_REQ", 0);
    STARTREQUEST(c, 2, "PERIODIC", 0);
    wintest::pumpUntilIdle();
    // Counts over all messages recorded so far and clears nothing, so the expected numbers below
    // are running totals.
    auto completes = [&](WPARAM id) {
        int n = 0;
        for (const auto& x : rec.messages)
            n += x.msg == kComplete && x.wParam == id;
        return n;
    };
    // The steps add up to 0, 1999, 2000, 4000, 5000 and 10000 ms. The continuous request polls at
    // 0, 2000 and 4000; its next poll was due at 6000, and the single jump to 10000 gives it just
    // one. The periodic one polls at 0, 5000 and 10000.
    const struct {
        uint32_t step;
        int continuous, periodic;
    } steps[] = {{0, 1, 1}, {1999, 1, 1}, {1, 2, 1}, {2000, 3, 1}, {1000, 3, 2}, {5000, 4, 3}};
    // (a late timer gives one poll, not one per interval missed)
    for (const auto& s : steps) {
        wintest::advance(s.step);
        EXPECT_EQ(completes(1), s.continuous) << "after " << s.step;
        EXPECT_EQ(completes(2), s.periodic) << "after " << s.step;
    }
    // A restart of a running request polls at once, never a second chain.
    STARTREQUEST(c, 1, nullptr, 0);
    wintest::pumpUntilIdle();
    EXPECT_EQ(completes(1), 5);
    wintest::advance(2000);
    // Exactly one more poll after 2000 ms: had the old timer survived the restart, two chains
    // would be running and the total would pass 6. The periodic request is not due again until
    // 15000 and the clock stands at 12000, so it stays at 3.
    EXPECT_EQ(completes(1), 6);
    // A stopped and a deleted request must both fall silent, so ten more seconds leave the two
    // totals as they were.
    STOPREQUEST(c, 1);
    DELETEREQUEST(c, 2);
    wintest::advance(10000);
    EXPECT_EQ(completes(1), 6);
    EXPECT_EQ(completes(2), 3);
}

TEST_F(Pollkit, ARepeatingRequestGoesOnAfterAFailedPoll) {
    CommClass c = newClass();
    define(c, 1, -1, {{1, "sysUpTime"}});
    hubsnmp::setWaitForAnswers(false);
    agent.answering = false;
    STARTREQUEST(c, 1, "TEST_REQ", 0);
    // The clock is moved in small pieces because each attempt's time-out is set only after the one
    // before it has run out; the whole chain has to fit in these eight seconds and end in one
    // failure message.
    wintest::advanceInSteps(8000, 1000);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].msg, kEnd);
    agent.drain();
    agent.answering = true;
    hubsnmp::setWaitForAnswers(true);
    // There is no new STARTREQUEST after the failure, so the complete that arrives comes from the
    // request's own repetition.
    wintest::advance(2000);
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages.back().msg, kComplete);
}

// A silent agent and many reads: once two reads in a row have had no
// answer after all their attempts, the reads that wait behind them with
// their community fail with them instead of each waiting out its own
// time-outs; a read with another community is still tried, and a set
// still goes out (and the reads behind it fail with it). Once the agent
// answers, everything is read as before.
TEST_F(Pollkit, ReadsFailTogetherOnceTwoInARowGetNoAnswer) {
    CommClass c = newClass(), other = newClass("other");
    for (uint16_t id = 1; id <= 8; ++id)
        define(c, id, 0, {{1, "sysName"}});
    define(other, 9, 0, {{1, "sysName"}});
    rec.kinds[1] = 's';
    hubsnmp::setWaitForAnswers(false);
    agent.answering = false;
    // Taken before the first start, so the difference at the end covers exactly the nine reads and
    // the one set of this test.
    const uint64_t sent = hubsnmp::counters().sent;
    for (uint16_t id = 1; id <= 6; ++id)
        STARTREQUEST(c, id, "TEST_REQ", 0);
    const char* name = "gamma";
    // For a string the fourth argument is its length and the value is a pointer to the text;
    // \"gamma\" has five characters. The set stands between reads 6 and 7, so reads started later
    // wait behind it.
    ASSERT_NE(SET(c, rec.hwnd(), "sysName", 5, reinterpret_cast<uintptr_t>(name), 0, nullptr, kDone, kFailed, 0), 0);
    STARTREQUEST(c, 7, "TEST_REQ", 0);
    STARTREQUEST(other, 9, "TEST_REQ", 0);
    STARTREQUEST(c, 8, "TEST_REQ", 0);
    // The time-outs of the first two reads (reads 3 to 6 fail with them),
    // of the set (reads 7 and 8 fail with it) and of the other community's
    // read: four requests' time-outs, not nine.
    const uint32_t timeout = hubsnmp::settings().timeoutMs;
    const uint64_t attempts = static_cast<uint64_t>(hubsnmp::settings().retries + 1);
    // Reads 1 and 2, the set and read 9 each use up all their attempts one after another, so four
    // times the attempts times the time-out covers them; 500 ms are added as a margin.
    wintest::advanceInSteps(static_cast<uint32_t>(4 * attempts) * timeout + 500, 250);
    auto m = take();
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const auto& r : m)
        seen.push_back({r.msg, r.msg == kEnd ? r.wParam : 0});
    // The failures arrive in the order the calls were made, not in the order they became known:
    // read 8 fails with the set but is still reported after read 9, which was started before it.
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{{kEnd, 1}, {kEnd, 2}, {kEnd, 3}, {kEnd, 4}, {kEnd, 5},
                                                          {kEnd, 6}, {kFailed, 0}, {kEnd, 7}, {kEnd, 9}, {kEnd, 8}}));
    for (const auto& r : m)
        if (r.msg == kEnd)
            EXPECT_EQ(static_cast<LONG>(r.lParam), POLLKIT_NO_RESPONSE) << r.wParam;
    EXPECT_EQ(hubsnmp::counters().sent - sent, 4 * attempts)
        << "every attempt of the first two reads, the set and the other community's read";
    // The agent answers again: the next turn reads as before.
    agent.drain();
    agent.answering = true;
    hubsnmp::setWaitForAnswers(true);
    STARTREQUEST(c, 1, nullptr, 0);
    STARTREQUEST(c, 2, nullptr, 0);
    wintest::pumpUntilIdle();
    m = take();
    // Each of the two reads gives a value and a complete. Requests with this community are tried
    // again at once, so the earlier failures are not held against them.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(bytesText(m[0]), "hub-7");
    EXPECT_EQ(m[3].msg, kComplete);
}

// A later turn that is over first waits for the turns before it: the
// second turn's read fails with the first turn's two, while the first
// turn's read of another community is still being tried; its failure
// still comes after the first turn's messages.
TEST_F(Pollkit, TheTurnsOfOneAgentArriveInTheirOrder) {
    CommClass c = newClass(), other = newClass("other");
    for (uint16_t id = 1; id <= 3; ++id)
        define(c, id, 0, {{1, "sysName"}});
    define(other, 9, 0, {{1, "sysName"}});
    hubsnmp::setWaitForAnswers(false);
    agent.answering = false;
    STARTREQUEST(c, 1, "TEST_REQ", 0);
    STARTREQUEST(c, 2, "TEST_REQ", 0);
    STARTREQUEST(other, 9, "TEST_REQ", 0);
    wintest::pumpUntilIdle(1); // the first turn goes out
    STARTREQUEST(c, 3, "TEST_REQ", 0);
    // The time one request needs to use up all its attempts. Reads 1, 2 and 9 take one such span
    // each, while read 3 fails along with the first two and needs none of its own; hence three
    // spans and a margin.
    const uint32_t chain = hubsnmp::settings().timeoutMs * static_cast<uint32_t>(hubsnmp::settings().retries + 1);
    wintest::advanceInSteps(3 * chain + 500, 250);
    std::vector<WPARAM> ends;
    for (const auto& r : take())
        if (r.msg == kEnd)
            ends.push_back(r.wParam);
    // Read 3 is over after the second span but read 9 only after the third, and 9 still comes
    // first because it belongs to the earlier turn.
    EXPECT_EQ(ends, (std::vector<WPARAM>{1, 2, 9, 3}));
}

TEST_F(Pollkit, StopDeleteAndAGoneWindowDropWhatIsQueued) {
    CommClass c = newClass();
    define(c, 1, 0, {{1, "sysName"}, {2, "sysUpTime"}});
    define(c, 2, 0, {{1, "sysName"}, {2, "sysUpTime"}});
    // The handler acts in the middle of a delivery. When the first value arrives, the second value
    // and the complete of the same poll are still to come, and stopping the request must keep both
    // from the window.
    rec.onMessage = [&](const Received& m) {
        if (m.msg == kValue && m.wParam == 1)
            STOPREQUEST(c, 1);
    };
    STARTREQUEST(c, 1, "TEST_REQ", 0);
    wintest::pumpUntilIdle();
    EXPECT_EQ(take().size(), 1u) << "the rest of the stopped request's poll is dropped";

    // Here the first value deletes the whole class, so the rest of request 1 and all of request 2
    // must vanish. A start on the deleted class then returns 0.
    rec.onMessage = [&](const Received& m) {
        if (m.msg == kValue)
            DELETECOMMCLS(c);
    };
    STARTREQUEST(c, 1, nullptr, 0);
    STARTREQUEST(c, 2, nullptr, 0);
    wintest::pumpUntilIdle();
    EXPECT_EQ(take().size(), 1u) << "nothing of a deleted class after its deletion";
    EXPECT_EQ(STARTREQUEST(c, 1, nullptr, 0), 0);

    CommClass d = newClass();
    define(d, 3, 0, {{1, "sysName"}});
    uint64_t discarded = hubsnmp::counters().discarded;
    STARTREQUEST(d, 3, "TEST_REQ", 0);
    wintest::pumpUntilIdle(1); // the flush: the request is on its way
    // The window goes while the answer is still outstanding. The value and the complete that would
    // have been posted to it are counted as discarded, which makes the 2 checked below.
    DestroyWindow(rec.hwnd());
    wintest::pumpUntilIdle();
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(hubsnmp::counters().discarded - discarded, 2u);
}

// Five sets are accepted and two refused. The first three succeed, the fourth is refused by the
// agent because sysUpTime is read-only, and the fifth fails in the same way but names no failure
// message, which leaves four messages. SET itself only queues: none of them arrives before the
// loop is pumped.
TEST_F(Pollkit, SetsGoOutInOrderWithDoneAndFailedMessages) {
    CommClass c = newClass("private");
    const char* alpha = "alpha";
    const char* beta = "beta";
    uint32_t one = 1;
    ASSERT_NE(SET(c, rec.hwnd(), "sysName", 5, reinterpret_cast<uintptr_t>(alpha), 0, nullptr, kDone, kFailed, 0), 0);
    ASSERT_NE(SET(c, rec.hwnd(), "sysName", 4, reinterpret_cast<uintptr_t>(beta), 0, nullptr, kDone, kFailed, 0), 0);
    ASSERT_NE(SET(c, rec.hwnd(), "ifType", 1, 117, 1, &one, kDone, kFailed), 0) << "an integer passes itself";
    ASSERT_NE(SET(c, rec.hwnd(), "sysUpTime", 1, 5, 0, nullptr, kDone, kFailed, 0), 0);
    ASSERT_NE(SET(c, rec.hwnd(), "sysUpTime", 1, 5, 0, nullptr, kDone, 0, 0), 0) << "no failure message wanted";
    // An unknown object and an unknown class are both refused at the call with 0; they queue
    // nothing and send no failure message later.
    EXPECT_EQ(SET(c, rec.hwnd(), "noSuchThing", 1, 5, 0, nullptr, kDone, kFailed, 0), 0);
    EXPECT_EQ(SET(0x7777, rec.hwnd(), "sysName", 1, 5, 0, nullptr, kDone, kFailed, 0), 0);
    EXPECT_TRUE(rec.messages.empty());
    wintest::pumpUntilIdle();
    auto m = take();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].msg, kDone);
    EXPECT_EQ(m[1].msg, kDone);
    EXPECT_EQ(m[2].msg, kDone);
    EXPECT_EQ(m[3].msg, kFailed);
    EXPECT_EQ(m[3].wParam, 1) << "the error index";
    EXPECT_GT(static_cast<LONG>(m[3].lParam), 0) << "the agent's error status";
    // Both sets wrote the same object, so the value left in the agent shows their order: beta was
    // sent after alpha.
    EXPECT_STREQ(sysName.TEXT(), "beta") << "the later set was carried out last";
    EXPECT_EQ(static_cast<int32_t>(CFINTEGER(ifType.rows[{1}])), 117);
}

TEST_F(Pollkit, TheAnswersOfOneTurnArriveTogetherInTheOrderIssued) {
    // Two classes started in one handler: the window, acting on the first
    // request's complete, posts itself a message that reads the second's
    // value; that value must already be there.
    constexpr UINT kMine = 2122;
    CommClass a = newClass(), b = newClass();
    define(a, 1, 0, {{1, "sysName"}});
    NEWREQUEST(b, rec.hwnd(), 2, nullptr, "UPTIME", 0, kComplete, kValue, kOther, kEnd);
    ADDATTRIBUTE(b, 2, 7, "sysUpTime", 1, 0, 0, nullptr, 0, 0);
    // A posted message goes to the back of the queue. It lands behind the second request's value
    // only if that value was already queued when the first complete was handled; if answers were
    // posted one by one as they came in, it could overtake it.
    rec.onMessage = [&](const Received& m) {
        if (m.msg == kComplete && m.wParam == 1)
            PostMessage(rec.hwnd(), kMine, 0, 0);
    };
    STARTREQUEST(a, 1, "TEST_REQ", 0);
    STARTREQUEST(b, 2, "UPTIME", 0);
    wintest::pumpUntilIdle();
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const auto& m : rec.messages)
        seen.push_back({m.msg, m.wParam});
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{
                        {kValue, 1}, {kComplete, 1}, {kValue, 7}, {kComplete, 2}, {kMine, 0}}));
}

// The instance set for the whole request has two arcs, {3, 0}. sysName was added with no instance
// arcs and keeps reading its scalar; ifDescr was added with one, so it takes only the first arc
// and reads row 3, which is lo.
TEST_F(Pollkit, TheInstanceRuleKeepsScalarsAndCutsLongerInstances) {
    CommClass c = newClass();
    uint32_t one = 1;
    define(c, 9, 0, {{1, "sysName"}});
    ADDATTRIBUTE(c, 9, 2, "ifDescr", 0, 0, 1, &one, 0, 0);
    rec.kinds[1] = rec.kinds[2] = 's';
    SETREQUESTINSTANCE(c, 42, 1, &one, 0); // an id not defined: harmless
    uint32_t inst[] = {3, 0};
    SETREQUESTINSTANCE(c, 9, 2, inst, 3);
    STARTREQUEST(c, 9, nullptr, 0);
    wintest::pumpUntilIdle();
    auto m = take();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(bytesText(m[0]), "hub-7");
    EXPECT_EQ(bytesText(m[1]), "lo");
}

// NEWCOMMCLS takes the address as a number, in the form loopback() gives it, where newClass fills
// a structure. Both attributes name the same column and start at row 1; changing the instance of
// attribute 2 alone must leave attribute 1 at eth0.
TEST_F(Pollkit, OneAttributesInstanceAndAClassMadeFromTheStoredAddress) {
    CommClass c = NEWCOMMCLS(1, loopback(), "public", nullptr);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(NEWCOMMCLS(1, 0, "public", nullptr), 0u) << "no address, no class";
    uint32_t one = 1, three = 3;
    define(c, 8, 0, {{1, "ifDescr"}, {2, "ifDescr"}}, {one});
    rec.kinds[1] = rec.kinds[2] = 's';
    SETATTRIBUTEINSTANCE(c, 8, 2, 1, &three, 0);
    STARTREQUEST(c, 8, "TEST_REQ", 0);
    wintest::pumpUntilIdle();
    auto m = take();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(bytesText(m[0]), "eth0");
    EXPECT_EQ(bytesText(m[1]), "lo");
}

// The bad name is not reported when the attribute is added but when the request is started. The
// request then fails as a whole: the single message is the end, and not even the value of the
// valid sysName is delivered.
TEST_F(Pollkit, AnUnknownNameEndsTheRequestWithItsOwnStatus) {
    CommClass c = newClass();
    define(c, 4, 0, {{1, "sysName"}, {2, "noSuchThingAtAll"}});
    STARTREQUEST(c, 4, "TEST_REQ", 0);
    wintest::pumpUntilIdle();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].msg, kEnd);
    EXPECT_EQ(static_cast<LONG>(rec.messages[0].lParam), POLLKIT_UNKNOWN_NAME);
}

TEST_F(Pollkit, TheTraceShowsEveryPduAndEveryMessageButNoCommunity) {
    setenv("HUBDESK_TRACE", "1", 1);
    hubsnmp::reloadSettings();
    CommClass c = newClass("public");
    define(c, 1, 0, {{1, "sysUpTime"}});
    ::testing::internal::CaptureStderr();
    STARTREQUEST(c, 1, "TEST_REQ", 0);
    wintest::pumpUntilIdle();
    // The capture is closed and the setting put back before the checks, so a failed check prints
    // its trace on the ordinary output.
    std::string trace = ::testing::internal::GetCapturedStderr();
    unsetenv("HUBDESK_TRACE");
    hubsnmp::reloadSettings();
    EXPECT_NE(trace.find("get 127.0.0.1:" + std::to_string(agent.port())), std::string::npos) << trace;
    EXPECT_NE(trace.find("answer 127.0.0.1"), std::string::npos) << trace;
    EXPECT_NE(trace.find("message 2027"), std::string::npos) << trace;
    EXPECT_NE(trace.find("message 2024"), std::string::npos) << trace;
    // The class was made with exactly this community, so finding the word anywhere in the trace
    // would mean it had been written out.
    EXPECT_EQ(trace.find("public"), std::string::npos) << "communities stay out of the trace";
}

// The count is compared with what it was on entry, since it need not be zero then. It does not go
// below zero: from 1, two stops give 0 and not -1, and one start then gives 1.
TEST_F(Pollkit, TheDatabaseCallsOnlyCount) {
    int before = pollkit::databaseUsers();
    STOPDB();
    STOPDB();
    EXPECT_EQ(pollkit::databaseUsers(), std::max(0, before - 2));
    STARTDB();
    EXPECT_EQ(pollkit::databaseUsers(), std::max(0, before - 2) + 1);
    STOPDB();
}

// A peer on 127.0.0.2 that answers with what the test scripts.
class ScriptedPeer {
public:
    // Binding to port 0 lets the system choose a free port, which getsockname reads back; the
    // tests hand it on through the environment variable for this address. The callback holds this
    // object's address, so the peer must stay where it was built.
    ScriptedPeer() {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(0x7F000002);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        watch_ = hubwin::watchFd(fd_, POLLIN, [this](int, short) { serve(); });
    }
    // The watch is removed before the descriptor is closed, so that a number the system may give
    // to another file is no longer watched on the peer's behalf.
    ~ScriptedPeer() {
        hubwin::unwatchFd(watch_);
        close(fd_);
    }
    uint16_t port() const { return port_; }
    // Each answer: given the request's id, the datagram to send back.
    std::vector<std::function<std::vector<uint8_t>(int32_t)>> answers;
    // When set, answers each request instead of `answers`.
    std::function<std::vector<uint8_t>(ASN1SNMP_MESSAGE&, int32_t)> responder;
    std::vector<std::string> communities;
    std::vector<int> bindingCounts;

private:
    void serve() {
        uint8_t buf[4096];
        sockaddr_in from = {};
        socklen_t len = sizeof from;
        ssize_t n;
        // Reads until nothing is waiting. The socket is non-blocking, so an empty queue gives -1
        // and ends the loop instead of halting the test. Datagrams that do not decode are passed
        // over and appear in neither record.
        while ((n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len)) > 0) {
            ASN1SNMP_MESSAGE m;
            if (m.DECODE_FROM(buf, static_cast<uint16_t>(n)) < 0)
                continue;
            CFINTEGER id;
            m.GET_PDU_REQUEST_ID(id);
            communities.push_back(m.COMMUNITY().TEXT());
            int16_t count = 0;
            m.GET_NUM_VARBINDS(count);
            bindingCounts.push_back(count);
            if (responder) {
                auto out = responder(m, id);
                sendto(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
                continue;
            }
            // Every scripted answer is sent for the same request, one after another, so a single
            // request can be met with several datagrams.
            for (auto& answer : answers) {
                auto out = answer(id);
                sendto(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
            }
        }
    }
    int fd_ = -1;
    int watch_ = 0;
    uint16_t port_ = 0;
};

// Starts from a get request and swaps in a response PDU with the given id, then cuts the buffer to
// the length used. The community is public whatever the request carried; the answer to Network-A
// below is accepted all the same, so answers are not matched on it.
std::vector<uint8_t> response(int32_t id, const char* oid, const CFTV& value) {
    ASN1SNMP_MESSAGE m;
    m.CREATE_GET_REQUEST(CFSTRING("public"), CFINTEGER(id));
    m.SET_PDU(new ASN1SNMP_GETRESPONSE_PDU(CFINTEGER(id)));
    m.ADD_VARBIND(CFOID(oid), value);
    std::vector<uint8_t> out(4096);
    uint16_t used = 0;
    m.ENCODE_TO(out.data(), static_cast<uint16_t>(out.size()), used);
    out.resize(used);
    return out;
}

// An agent that cannot answer more than two bindings at once: it answers
// tooBig, else each binding with ten times its last arc.
std::vector<uint8_t> smallAgent(ASN1SNMP_MESSAGE& request, int32_t id) {
    ASN1SNMP_MESSAGE m;
    m.CREATE_GET_REQUEST(CFSTRING("public"), CFINTEGER(id));
    auto* pdu = new ASN1SNMP_GETRESPONSE_PDU(CFINTEGER(id));
    int16_t count = 0;
    request.GET_NUM_VARBINDS(count);
    // Error status 1 is tooBig in SNMP. The bindings are still added below, so the error status is
    // what tells the client that the answer is of no use.
    if (count > 2)
        pdu->SET_ERROR(1, 0);
    m.SET_PDU(pdu);
    request.RESET_LIST_TO_BEGIN();
    CFOID name;
    CFTV value;
    while (request.GET_NEXT_VARBIND(name, value) == 1) {
        // The instance is the last arc of the name, so each value shows which row it belongs to:
        // ifType row 3 answers 30. Values joined in the wrong order would be noticed.
        m.ADD_VARBIND(name, CFTV(CFINTEGER(static_cast<int32_t>(name.ARCS()[name.LENGTH() - 1] * 10))));
        name.CLEAR();
    }
    std::vector<uint8_t> out(4096);
    uint16_t used = 0;
    m.ENCODE_TO(out.data(), static_cast<uint16_t>(out.size()), used);
    out.resize(used);
    return out;
}

TEST_F(Pollkit, AnAnswerTooBigIsAskedForInHalvesAndJoined) {
    ScriptedPeer peer;
    setenv("HUBDESK_PORT_127_0_0_2", std::to_string(peer.port()).c_str(), 1);
    hubsnmp::reloadSettings();
    peer.responder = smallAgent;
    CommClass c = newClass("public", 0x0200007F);
    NEWREQUEST(c, rec.hwnd(), 1, nullptr, "WIDE", 0, kComplete, kValue, kOther, kEnd);
    // The same variable's address is passed each time and its value changes afterwards, so the
    // rows 1 to 5 come out right only because the instance is taken over during the call.
    for (uint32_t i = 1; i <= 5; ++i)
        ADDATTRIBUTE(c, 1, static_cast<uint16_t>(i), "ifType", 0, 0, 1, &i, 0, 0);
    STARTREQUEST(c, 1, "WIDE", 0);
    wintest::pumpUntilIdle();
    std::vector<uint32_t> values;
    for (const auto& m : rec.messages)
        if (m.msg == kValue)
            values.push_back(number(m));
    EXPECT_EQ(values, (std::vector<uint32_t>{10, 20, 30, 40, 50}));
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages.back().msg, kComplete);
    // Five bindings are too many, so they are split into 2 and 3. The two are answered, the three
    // are again too many and split into 1 and 2. The window sees none of this: it gets the values
    // in the order of the attributes and then the complete.
    EXPECT_EQ(peer.bindingCounts, (std::vector<int>{5, 2, 3, 1, 2}));
    unsetenv("HUBDESK_PORT_127_0_0_2");
}

TEST_F(Pollkit, BadDatagramsAreDroppedAndAWrongTypeFailsTheRequest) {
    ScriptedPeer peer;
    setenv("HUBDESK_PORT_127_0_0_2", std::to_string(peer.port()).c_str(), 1);
    hubsnmp::reloadSettings();
    // One request is answered three times: with a foreign id, with the right id but five bytes
    // short, and with a well-formed integer where sysName needs a string. The first two are
    // dropped and leave the request waiting; only the third counts as its answer and ends it with
    // a bad reply.
    peer.answers = {
        [](int32_t id) { return response(id + 1000, "1.3.6.1.2.1.1.5.0", CFTV(CFSTRING("x"))); },
        [](int32_t id) {
            auto d = response(id, "1.3.6.1.2.1.1.5.0", CFTV(CFSTRING("truncated")));
            d.resize(d.size() - 5);
            return d;
        },
        [](int32_t id) { return response(id, "1.3.6.1.2.1.1.5.0", CFTV(CFINTEGER(7))); },
    };
    CommClass c = newClass("", 0x0200007F);
    define(c, 1, 0, {{1, "sysName"}});
    uint64_t dropped = hubsnmp::counters().dropped;
    STARTREQUEST(c, 1, "TEST_REQ", 0);
    wintest::pumpUntilIdle();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].msg, kEnd);
    EXPECT_EQ(static_cast<LONG>(rec.messages[0].lParam), POLLKIT_BAD_REPLY);
    EXPECT_EQ(hubsnmp::counters().dropped - dropped, 2u);
    ASSERT_EQ(peer.communities.size(), 1u);
    EXPECT_EQ(peer.communities[0], "tovask") << "an empty community is the default one";

    // The request's own community, set after the start in the same turn,
    // goes out with that very poll.
    peer.answers = {[](int32_t id) { return response(id, "1.3.6.1.2.1.1.5.0", CFTV(CFSTRING("ok"))); }};
    STARTREQUEST(c, 1, nullptr, 0);
    SETREQCOMMUNITYNAME(c, 1, "Network-A");
    wintest::pumpUntilIdle();
    // Two datagrams for two starts, so neither poll was repeated.
    ASSERT_EQ(peer.communities.size(), 2u);
    EXPECT_EQ(peer.communities[1], "Network-A");
    EXPECT_EQ(rec.messages.back().msg, kComplete);
    unsetenv("HUBDESK_PORT_127_0_0_2");
}

// Qualifier 3 on an instance that ends in the arc 0 reads the first row
// under the arcs before it ({slot, 0}: the slot's first board, whatever its
// component): a get-next, accepted only when it stays under those arcs;
// otherwise the request ends with status 2. Other qualifiers read the
// instance as it stands.
TEST(PollkitFirstRow, AnInstanceEndingInZeroWithQualifierThreeReadsTheFirstRowUnderIt) {
    // A plain TEST with its own session and agent, because it needs a table whose rows are keyed
    // by two arcs, slot and component, in place of the fixture's objects.
    wintest::Session session;
    Agent agent;
    useTestEnvironment(agent.port());
    Column compId("1.3.6.1.4.1.64999.2.2.1.2"), moduleName("1.3.6.1.4.1.64999.2.2.1.4");
    for (auto [slot, comp, name] : {std::tuple{1u, 1u, "module"}, {1u, 2u, "bridge"}, {3u, 4u, "ports"}}) {
        compId.rows[{slot, comp}] = CFTV(CFINTEGER(int32_t(comp)));
        moduleName.rows[{slot, comp}] = CFTV(CFSTRING(name));
    }
    Recorder rec;
    rec.valueMessage = kValue;
    rec.kinds[2] = 's';
    AgentAddress a = {};
    uint32_t ip = loopback();
    std::memcpy(a.ip, &ip, 4);
    CommClass c = NEWCOMMCLSSTRUCT(1, "public", &a);
    // The instance given here has two arcs, so the two-arc instances set in the loop are not cut.
    // It is replaced before the first start and is never read itself.
    const uint32_t initial[] = {1, 0};
    ASSERT_NE(NEWREQUEST(c, rec.hwnd(), 17, nullptr, "ORLN_SMT", 0, kComplete, kValue, kOther, kEnd), 0);
    ADDATTRIBUTE(c, 17, 1, "chSlotCompID", 0, 0, 2, initial, 3);
    ADDATTRIBUTE(c, 17, 2, "chSlotModuleName", 0, 0, 2, initial, 3);
    struct Case {
        uint32_t slot;
        uint32_t qualifier;
        const char* name;  // null: the request ends with status 2
        uint32_t comp;
    };
    // The rows are {1,1}, {1,2} and {3,4}. After {1,0} comes {1,1}, still under slot 1. After
    // {2,0} comes {3,4}, which is under slot 3 and so refused. After {9,0} there is nothing.
    const Case cases[] = {
        {1, 3, "module", 1},  // the first of the slot's two rows
        {3, 3, "ports", 4},   // a component other than 1
        {2, 3, nullptr, 0},   // the next row is another slot's
        {9, 3, nullptr, 0},   // past the table
        {1, 0, nullptr, 0},   // without the qualifier: {1, 0} itself, which is none
    };
    for (const Case& k : cases) {
        const uint32_t inst[] = {k.slot, 0};
        // The qualifier given here replaces the 3 that the attributes were added with; the last
        // case depends on that to read {1,0} as it stands.
        SETREQUESTINSTANCE(c, 17, 2, inst, k.qualifier);
        rec.messages.clear();
        ASSERT_NE(STARTREQUEST(c, 17, "ORLN_SMT", 0), 0);
        wintest::pumpUntilIdle();
        const std::string label = "slot " + std::to_string(k.slot) + " qualifier " + std::to_string(k.qualifier);
        if (k.name) {
            ASSERT_EQ(rec.messages.size(), 3u) << label;
            // Attribute 1 brings the component of the row that was really read, so the check
            // proves which row the get-next reached and not merely that some row answered.
            EXPECT_EQ(number(rec.messages[0]), k.comp) << label;
            EXPECT_EQ(bytesText(rec.messages[1]), k.name) << label;
            EXPECT_EQ(rec.messages[2].msg, kComplete) << label;
        } else {
            ASSERT_EQ(rec.messages.size(), 1u) << label;
            EXPECT_EQ(rec.messages[0].msg, kEnd) << label;
            EXPECT_EQ(static_cast<LONG>(rec.messages[0].lParam), 2) << label;
        }
    }
    DELETECOMMCLS(c);
}

} // namespace
