// POLLKIT's batches and walks: a batch settles under every cancel of a
// request split after tooBig; a silent agent holds back no other agent's
// answers and a request's polls arrive in their order; walks from a bare
// column step on, and a stop at WalkLimit is counted.
#include "hostileagent.h"

#include "pollkit.h"

#include <gtest/gtest.h>

#include "testagent.h"

namespace {

using namespace enginetest;
using ber::Bound;

// Drives the polling calls against scripted or simulated agents and judges them by the window
// messages that come back. A test makes a class for an agent's address, adds requests and
// attributes, starts them, pumps until idle and then reads what the Recorder collected. The four
// numbers here are handed to each NEWREQUEST. A value message carries the attribute's number in
// wParam and a completion the request's number, so requests that run in one test need attribute
// numbers that differ.
constexpr UINT kComplete = 2024, kOther = 2025, kEnd = 2026, kValue = 2027;

// The last arc, 0, is the instance of a scalar object. The scripts compare whole names, so without
// it sysName would never match.
const Arcs kSysName = {1, 3, 6, 1, 2, 1, 1, 5, 0};

CommClass classFor(uint32_t ipv4) {
    // Zeroed first, as only the address bytes are filled in below; they are copied in stored
    // order, with no byte swap.
    AgentAddress a = {};
    std::memcpy(a.ip, &ipv4, 4);
    return NEWCOMMCLSSTRUCT(1, "public", &a);
}

// Answers sysName with a text and other bindings with ten times their last
// arc, and tooBig to more than one binding; answers that begin with
// sysName are held.
std::vector<Reply> oneAtATime(const Asked& a) {
    std::vector<Bound> out;
    // An instance such as ifType.1 gets 1 * 10 = 10, so a value shows which row was asked for.
    for (const auto& n : a.names)
        out.push_back({n, n == kSysName ? ber::octets("hub") : ber::integer(static_cast<int64_t>(n.back()) * 10)});
    // The error status is 1, tooBig, for two or more names and 0 for a single one, so a request
    // gets its values only once it has been split down to single objects.
    Reply r{ber::response(a.id, out, a.names.size() > 1 ? 1 : 0, 0)};
    r.held = a.names.size() == 1 && a.names[0] == kSysName;
    return {r};
}

enum class Cancel { Stop, Delete, Restart, DeleteClass };

void PrintTo(Cancel c, std::ostream* os) {
    // Indexed by the enumerator's value, so the texts must stay in the order of Cancel. GoogleTest
    // finds this function by its name and uses it to print the parameter.
    const char* names[] = {"stop", "delete", "restart", "delete the class"};
    *os << names[static_cast<int>(c)];
}

class PollkitBatches : public ::testing::TestWithParam<Cancel> {
protected:
    PollkitBatches() {
        useTestEnvironment(helper.port());
        rec.valueMessage = kValue;
    }
    // Declared first, so the session is made before the agents and the recorder and goes after
    // them.
    wintest::Session session;
    Agent helper;
    HostileAgent agent;
    Recorder rec;
};

// Both requests are started before any message is pumped, and the cancel comes while the sysName
// answer is still held. At that point nothing has reached the window, so whatever is delivered
// later was let through after the cancel.
TEST_P(PollkitBatches, ASplitRequestCancelledLeavesTheOtherAnswersOfItsTurnDelivered) {
    agent.script = oneAtATime;
    CommClass a = classFor(agent.ipv4()), b = classFor(agent.ipv4());
    uint32_t one = 1;
    // Request 1: two objects, split after tooBig; request 2 of another
    // class to the same agent, in the same turn.
    NEWREQUEST(a, rec.hwnd(), 1, nullptr, "SPLIT", 0, kComplete, kValue, kOther, kEnd);
    ADDATTRIBUTE(a, 1, 1, "sysName", 0, 0, 0, nullptr, 0, 0);
    ADDATTRIBUTE(a, 1, 2, "ifType", 0, 0, 1, &one, 0, 0);
    NEWREQUEST(b, rec.hwnd(), 2, nullptr, "OTHER", 0, kComplete, kValue, kOther, kEnd);
    ADDATTRIBUTE(b, 2, 7, "ifType", 0, 0, 1, &one, 0, 0);
    STARTREQUEST(a, 1, "SPLIT", 0);
    STARTREQUEST(b, 2, "OTHER", 0);
    wintest::setSocketPatience(100); // the held answer is not waited for
    wintest::pumpUntilIdle();
    ASSERT_EQ(agent.asked.size(), 2u) << "the whole request, then its first half, whose answer is held";
    EXPECT_TRUE(rec.messages.empty());

    switch (GetParam()) {
    case Cancel::Stop:
        STOPREQUEST(a, 1);
        break;
    case Cancel::Delete:
        DELETEREQUEST(a, 1);
        break;
    case Cancel::Restart:
        STARTREQUEST(a, 1, nullptr, 0);
        break;
    case Cancel::DeleteClass:
        DELETECOMMCLS(a);
        break;
    }
    // The cancel is worked off before the held answer is let go, so that answer arrives for a poll
    // that has already been given up.
    wintest::pumpUntilIdle();
    agent.release();
    wintest::pumpUntilIdle();
    // A restarted poll asks for two objects again, is split again and has its sysName answer held
    // again, so one release would not bring it to its end.
    agent.release();
    wintest::pumpUntilIdle();
    std::vector<std::pair<UINT, WPARAM>> other;
    int firstRequest = 0;
    for (const auto& m : rec.messages) {
        // Attribute 7 and request 2 belong to the second class. Anything else, a kOther or kEnd
        // included, counts for the first request, so a stray message fails the test too.
        bool isOther = (m.msg == kValue && m.wParam == 7) || (m.msg == kComplete && m.wParam == 2);
        if (isOther)
            other.push_back({m.msg, m.wParam});
        else
            ++firstRequest;
    }
    EXPECT_EQ(other, (std::vector<std::pair<UINT, WPARAM>>{{kValue, 7}, {kComplete, 2}}))
        << "the other request's answer of that turn is delivered";
    // Three messages make up the restarted poll: the values of attributes 1 and 2 and one
    // completion.
    EXPECT_EQ(firstRequest, GetParam() == Cancel::Restart ? 3 : 0)
        << "nothing of the cancelled poll; a restart's own poll comes whole";
}

INSTANTIATE_TEST_SUITE_P(EveryCancel, PollkitBatches,
                         ::testing::Values(Cancel::Stop, Cancel::Delete, Cancel::Restart, Cancel::DeleteClass));

// The silent request is started first, so an engine that waited for its answer would keep the
// second request's poll from the window.
TEST(PollkitAgents, ASilentAgentHoldsBackNoOtherAgentAndPollsArriveInOrder) {
    wintest::Session session;
    Agent helper;
    useTestEnvironment(helper.port());
    HostileAgent silent(0x7F000003), counting(0x7F000004);
    QuickTimeouts quick("4", "1"); // the silent agent fails after 8 s
    Recorder rec;
    rec.valueMessage = kValue;
    uint32_t polls = 0;
    // Each answer carries the number of the poll it answers, so the values themselves show the
    // order: 1, 2, 3 and so on.
    counting.script = [&](const Asked& a) {
        ++polls;
        return std::vector<Reply>{Reply{ber::response(a.id, {{a.names[0], ber::unsignedNumber(polls, 0x43)}})}};
    };
    CommClass s = classFor(silent.ipv4()), c = classFor(counting.ipv4());
    NEWREQUEST(s, rec.hwnd(), 1, nullptr, "SILENT", 0, kComplete, kValue, kOther, kEnd);
    ADDATTRIBUTE(s, 1, 1, "sysUpTime", 0, 0, 0, nullptr, 0, 0);
    // The -1 makes the request poll on until it is stopped, where the 0 of the other requests asks
    // for a single poll.
    NEWREQUEST(c, rec.hwnd(), 2, nullptr, "CONTINUOUS", -1, kComplete, kValue, kOther, kEnd);
    ADDATTRIBUTE(c, 2, 2, "sysUpTime", 0, 0, 0, nullptr, 0, 0);
    STARTREQUEST(s, 1, "SILENT", 0);
    STARTREQUEST(c, 2, "CONTINUOUS", 0);
    wintest::pumpUntilIdle();
    ASSERT_EQ(rec.messages.size(), 2u) << "the answering agent's poll comes at once";
    EXPECT_EQ(rec.messages[1].msg, kComplete);

    // 9000 ms takes the clock past the 8 s at which the silent agent fails, and the 18 steps of
    // 500 ms let the other request go on polling meanwhile.
    wintest::advanceInSteps(9000, 500);
    std::vector<uint32_t> values;
    int ends = 0;
    for (const auto& m : rec.messages) {
        if (m.msg == kValue && m.wParam == 2)
            values.push_back(number(m));
        // The continuous request is still running here, so the one end expected is the silent
        // agent's.
        ends += m.msg == kEnd;
    }
    EXPECT_EQ(ends, 1) << "the silent agent's request fails once";
    // With too few values the order check below would pass without showing anything.
    ASSERT_GE(values.size(), 4u);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], i + 1) << "a request's polls arrive in the order they went";
    STOPREQUEST(c, 2);
}

class PollkitWalks : public ::testing::Test {
protected:
    PollkitWalks() : ifDescr("1.3.6.1.2.1.2.2.1.2"), ifType("1.3.6.1.2.1.2.2.1.3") {
        useTestEnvironment(agent.port());
        ifDescr.rows[{1}] = CFTV(CFSTRING("eth0"));
        ifDescr.rows[{2}] = CFTV(CFSTRING("eth1"));
        ifDescr.rows[{3}] = CFTV(CFSTRING("lo"));
        // Only row 2 has a type, so the walk has to pass rows 1 and 3, where the second column
        // holds nothing.
        ifType.rows[{2}] = CFTV(CFINTEGER(6));
        rec.valueMessage = kValue;
        rec.kinds[1] = 's';
        // A walk takes one step for each start. Starting request 5 again at each completion
        // carries it on until kEnd comes in place of a completion.
        rec.onMessage = [this](const Received& m) {
            if (m.msg == kComplete)
                STARTREQUEST(cls, 5, nullptr, 1);
        };
    }
    // Walks request 5 to its end: the first attribute's texts, the end status.
    std::pair<std::vector<std::string>, int32_t> walk() {
        STARTREQUEST(cls, 5, "WALK", 1);
        wintest::pumpUntilIdle();
        std::vector<std::string> names;
        int32_t end = 0;
        for (const auto& m : rec.messages) {
            if (m.msg == kValue && m.wParam == 1)
                names.push_back(bytesText(m));
            if (m.msg == kEnd)
                end = static_cast<LONG>(m.lParam);
        }
        // Emptied so that a second walk in the same test does not count the first one's messages.
        rec.messages.clear();
        return {names, end};
    }
    wintest::Session session;
    Agent agent;
    Column ifDescr, ifType;
    Recorder rec;
    CommClass cls = classFor(loopback());
};

// No instance is given for either column, so the first step has to find row 1 by itself.
TEST_F(PollkitWalks, AWalkFromTheBareColumnStepsFromRowToRow) {
    NEWREQUEST(cls, rec.hwnd(), 5, nullptr, "WALK", 0, kComplete, kValue, kOther, kEnd);
    ADDATTRIBUTE(cls, 5, 1, "ifDescr", 0, 0, 0, nullptr, 0, 0);
    ADDATTRIBUTE(cls, 5, 2, "ifType", 0, 0, 0, nullptr, 0, 0);
    auto [names, end] = walk();
    EXPECT_EQ(names, (std::vector<std::string>{"eth0", "eth1", "lo"}));
    EXPECT_EQ(end, POLLKIT_WALK_END);
}

TEST_F(PollkitWalks, AStopAtWalkLimitIsTheNormalEndAndIsCounted) {
    NEWREQUEST(cls, rec.hwnd(), 5, nullptr, "WALK", 0, kComplete, kValue, kOther, kEnd);
    // Instance 0 lies before row 1, so the walk still begins with the first row.
    uint32_t zero = 0;
    ADDATTRIBUTE(cls, 5, 1, "ifDescr", 0, 0, 1, &zero, 0, 0);
    ADDATTRIBUTE(cls, 5, 2, "ifType", 0, 0, 1, &zero, 0, 0);
    // Kept as a starting point, since the counter may already have been raised by earlier walks in
    // the same process.
    uint64_t before = hubsnmp::counters().walkLimits;
    auto [all, end] = walk();
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(end, POLLKIT_WALK_END);
    EXPECT_EQ(hubsnmp::counters().walkLimits, before) << "the table's end is no stop at the limit";

    setenv("HUBDESK_WALKLIMIT", "2", 1);
    // The new limit counts only once the settings are read again; the second reload below takes it
    // back for later tests.
    hubsnmp::reloadSettings();
    // The first walk has moved the instance on, so attribute 1 goes back to 0 and the second walk
    // starts at the top: two steps give eth0 and eth1, and lo is not reached.
    SETREQUESTINSTANCE(cls, 5, 1, &zero, 0);
    auto [some, stopped] = walk();
    unsetenv("HUBDESK_WALKLIMIT");
    hubsnmp::reloadSettings();
    EXPECT_EQ(some, (std::vector<std::string>{"eth0", "eth1"}));
    EXPECT_EQ(stopped, POLLKIT_WALK_END) << "callers see the normal end";
    EXPECT_EQ(hubsnmp::counters().walkLimits, before + 1);
}

} // namespace
