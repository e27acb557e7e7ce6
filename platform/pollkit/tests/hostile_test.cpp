// POLLKIT against a hostile agent: every kind of wrong, late, doubled,
// oversized or broken answer gives exactly one outcome of the right kind,
// and a silent agent fails on the manual clock after the lowered retries.
#include "hostileagent.h"

#include "pollkit.h"

#include <gtest/gtest.h>

#include "testagent.h"

namespace {

using namespace enginetest;
using ber::Bound;

// The ids must stay distinct, since run() sorts the recorded messages by id alone. kDone and
// kFailed serve the set, which reports through its own pair.
constexpr UINT kComplete = 2024, kOther = 2025, kEnd = 2026, kValue = 2027, kDone = 2090, kFailed = 2092;

const Arcs kSysName = {1, 3, 6, 1, 2, 1, 1, 5, 0};
const Arcs kSysUpTime = {1, 3, 6, 1, 2, 1, 1, 3, 0};
const Arcs kIfDescr = {1, 3, 6, 1, 2, 1, 2, 2, 1, 2};
const Arcs kIfType = {1, 3, 6, 1, 2, 1, 2, 2, 1, 3};

// Takes the identifier by value, so the shared constants stay as they are. with(kIfDescr, {1}) is
// the ifDescr column with row index 1 appended.
Arcs with(Arcs a, std::initializer_list<uint32_t> more) {
    a.insert(a.end(), more);
    return a;
}

// Leaves the other Reply fields at their defaults, so the answer comes from the agent's own port
// and is not held back.
std::vector<Reply> one(Bytes b) { return {Reply{std::move(b)}}; }

// The sound answers: the get of sysName and sysUpTime, and a walk step of
// ifDescr and ifType from row 0 (row 1 of both).
Bytes goodGet(int32_t id, const std::string& name = "hub-7") {
    // The bindings stand in the order run() adds the attributes, which a reply must keep. Tag 0x43
    // is the SNMP TimeTicks type that sysUpTime has; name is a parameter so that cases can vary
    // the length or mark a forgery.
    return ber::response(id, {{kSysName, ber::octets(name)}, {kSysUpTime, ber::unsignedNumber(1234, 0x43)}});
}
Bytes goodStep(int32_t id) {
    return ber::response(id, {{with(kIfDescr, {1}), ber::octets("eth0")}, {with(kIfType, {1}), ber::integer(6)}});
}

// What came to the window, summed up.
struct Seen {
    int values = 0;
    int completes = 0;
    int ends = 0;
    int32_t endStatus = 0;
    std::vector<Received> valueMessages;
};

struct Case {
    const char* what;
    bool walk;
    // Called for each datagram the agent receives, so an answer can echo the request's id and
    // depend on the names asked, as the tooBig cases do.
    std::function<std::vector<Reply>(const Asked&)> script;
    int32_t end;       // 0: values and the complete; else the end status alone
    int values;        // value messages expected with a complete
    size_t attempts;   // datagrams the agent should have seen (0: not checked)
    bool release;      // let held answers go after the first time-out
    uint32_t start = 0; // the row a walk steps from
};

// gtest finds this by argument-dependent lookup and prints the case's text on a failure; without
// it the parameter would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class PollkitHostile : public ::testing::TestWithParam<Case> {
protected:
    // Runs after the members are built, so the helper agent already has its port. Attribute 1 is
    // marked as a string because it is sysName in the get and ifDescr in the walk.
    PollkitHostile() {
        useTestEnvironment(helper.port());
        rec.valueMessage = kValue;
        rec.kinds[1] = 's';
    }

    // The caller owns the class and ends it with DELETECOMMCLS. The address is copied byte for
    // byte as the agent gives it, with no change of byte order.
    CommClass newClass() {
        AgentAddress a = {};
        uint32_t ip = agent.ipv4();
        std::memcpy(a.ip, &ip, 4);
        return NEWCOMMCLSSTRUCT(1, "public", &a);
    }

    // Runs one request against the agent, past every time-out.
    Seen run(bool walk, bool release, uint32_t start = 0) {
        CommClass c = newClass();
        // Holds the row index the walk starts from, which is start and not necessarily 0. Both
        // columns get the same index; the get passes no index at all.
        uint32_t zero = start;
        NEWREQUEST(c, rec.hwnd(), 1, nullptr, "HOSTILE", 0, kComplete, kValue, kOther, kEnd);
        if (walk) {
            ADDATTRIBUTE(c, 1, 1, "ifDescr", 0, 0, 1, &zero, 0, 0);
            ADDATTRIBUTE(c, 1, 2, "ifType", 0, 0, 1, &zero, 0, 0);
        } else {
            ADDATTRIBUTE(c, 1, 1, "sysName", 0, 0, 0, nullptr, 0, 0);
            ADDATTRIBUTE(c, 1, 2, "sysUpTime", 0, 0, 0, nullptr, 0, 0);
        }
        STARTREQUEST(c, 1, "HOSTILE", walk ? 1 : 0);
        wintest::pumpUntilIdle();
        // Held answers let go after this step arrive when the retry is already out, which is why
        // the late case expects two datagrams and still a single complete.
        wintest::advance(1000); // the first time-out: the retry goes
        if (release)
            agent.release();
        wintest::pumpUntilIdle();
        wintest::advanceInSteps(3000, 500); // every time-out has run
        // Releasing once more after the request has failed lets a stale answer in before the
        // messages are counted, so a second outcome caused by it would show up in the totals.
        agent.release();                    // answers later than every attempt
        wintest::pumpUntilIdle();
        Seen s;
        for (const auto& m : rec.messages) {
            if (m.msg == kValue) {
                ++s.values;
                s.valueMessages.push_back(m);
            } else if (m.msg == kComplete) {
                ++s.completes;
            } else if (m.msg == kEnd) {
                ++s.ends;
                // The status travels in lParam; the cast takes it back to a signed 32-bit value so
                // that it compares with Case::end.
                s.endStatus = static_cast<LONG>(m.lParam);
            }
        }
        DELETECOMMCLS(c);
        return s;
    }

    // Members are built in this order and destroyed in reverse, so the session outlives the
    // agents, the time-out setting and the recorder.
    wintest::Session session;
    Agent helper; // only for the environment's MIB database
    HostileAgent agent;
    QuickTimeouts quick;
    Recorder rec;
};

TEST_P(PollkitHostile, GivesExactlyOneOutcomeOfTheRightKind) {
    const Case& c = GetParam();
    agent.script = c.script;
    Seen s = run(c.walk, c.release, c.start);
    // Checked before the kind of outcome, so a request that reports both a complete and an end
    // fails here whatever the case expects.
    EXPECT_EQ(s.completes + s.ends, 1) << c.what << ": exactly one outcome";
    if (c.end == 0) {
        EXPECT_EQ(s.completes, 1) << c.what;
        EXPECT_EQ(s.values, c.values) << c.what;
    } else {
        EXPECT_EQ(s.ends, 1) << c.what;
        EXPECT_EQ(s.endStatus, c.end) << c.what;
        EXPECT_EQ(s.values, 0) << c.what << ": a failure delivers no value";
    }
    // The count tells an accepted answer from a retried one: a bad reply ends the request after
    // one datagram, while silence takes two.
    if (c.attempts)
        EXPECT_EQ(agent.asked.size(), c.attempts) << c.what;
}

std::vector<Reply> wrongPortThenRight(const Asked& a) {
    // The forged reply goes first, from the other port. It must be passed over while the request
    // goes on waiting, because the case expects the agent's own answer to complete it with no
    // second datagram.
    Reply forged{goodGet(a.id, "forged"), true};
    return {forged, Reply{goodGet(a.id)}};
}

// A positive end is the SNMP error-status handed through unchanged, such as 1 for tooBig or 2 for
// noSuchName; the POLLKIT_ values are the library's own outcomes. The size cases bracket a limit:
// a string of 20000 bytes is delivered, a reply of about 60000 is refused.
const Case kCases[] = {
    {"a sound get", false, [](const Asked& a) { return one(goodGet(a.id)); }, 0, 2, 1, false},
    {"a sound walk step", true, [](const Asked& a) { return one(goodStep(a.id)); }, 0, 2, 1, false},
    {"an answer from another port, then the agent's", false, wrongPortThenRight, 0, 2, 1, false},
    {"an answer with another id, then the right one", false,
     [](const Asked& a) { return std::vector<Reply>{Reply{goodGet(a.id + 1, "forged")}, Reply{goodGet(a.id)}}; }, 0, 2,
     1, false},
    {"the answer twice", false,
     [](const Asked& a) { return std::vector<Reply>{Reply{goodGet(a.id)}, Reply{goodGet(a.id)}}; }, 0, 2, 1, false},
    {"answers late, after the retry went", false,
     [](const Asked& a) { return std::vector<Reply>{Reply{goodGet(a.id), false, true}}; }, 0, 2, 2, true},
    {"answers later than every attempt", false,
     [](const Asked& a) { return std::vector<Reply>{Reply{goodGet(a.id), false, true}}; }, POLLKIT_NO_RESPONSE, 0, 2,
     false},
    {"silent", false, [](const Asked&) { return std::vector<Reply>{}; }, POLLKIT_NO_RESPONSE, 0, 2, false},
    {"more bindings than asked", false,
     [](const Asked& a) {
         // The first two bindings are just what was asked, yet the extra third spoils the whole
         // reply and neither value is delivered.
         return one(ber::response(a.id, {{kSysName, ber::octets("x")}, {kSysUpTime, ber::unsignedNumber(1, 0x43)},
                                         {kSysUpTime, ber::unsignedNumber(2, 0x43)}}));
     },
     POLLKIT_BAD_REPLY, 0, 1, false},
    {"fewer bindings than asked", false,
     [](const Asked& a) { return one(ber::response(a.id, {{kSysName, ber::octets("x")}})); }, POLLKIT_BAD_REPLY, 0, 1,
     false},
    {"the bindings reordered", false,
     [](const Asked& a) {
         return one(ber::response(a.id, {{kSysUpTime, ber::unsignedNumber(1, 0x43)}, {kSysName, ber::octets("x")}}));
     },
     POLLKIT_BAD_REPLY, 0, 1, false},
    {"wrong identifiers", false,
     [](const Asked& a) {
         return one(ber::response(a.id, {{{1, 3, 6, 1, 2, 1, 1, 6, 0}, ber::octets("x")},
                                         {kSysUpTime, ber::unsignedNumber(1, 0x43)}}));
     },
     POLLKIT_BAD_REPLY, 0, 1, false},
    {"a wrong type", false,
     [](const Asked& a) {
         // The identifiers are right and only the type of sysName is wrong, so matching names
         // alone is not enough to accept a binding.
         return one(ber::response(a.id, {{kSysName, ber::integer(7)}, {kSysUpTime, ber::unsignedNumber(1, 0x43)}}));
     },
     POLLKIT_BAD_REPLY, 0, 1, false},
    {"a string of 1000 bytes", false, [](const Asked& a) { return one(goodGet(a.id, std::string(1000, 'a'))); }, 0, 2,
     1, false},
    {"a string of 20000 bytes", false, [](const Asked& a) { return one(goodGet(a.id, std::string(20000, 'b'))); }, 0,
     2, 1, false},
    {"a reply of 60000 bytes", false, [](const Asked& a) { return one(goodGet(a.id, std::string(59950, 'c'))); },
     POLLKIT_BAD_REPLY, 0, 1, false},
    {"truncated BER", false,
     [](const Asked& a) {
         Bytes b = goodGet(a.id);
         // The length fields are already encoded, so the outer ones still promise the six bytes
         // cut off here.
         b.resize(b.size() - 6);
         return one(b);
     },
     POLLKIT_BAD_REPLY, 0, 1, false},
    {"an application tag no SNMP v1 agent sends", false,
     [](const Asked& a) {
         return one(ber::response(a.id, {{kSysName, ber::octets("x")}, {kSysUpTime, ber::unsignedNumber(9, 0x47)}}));
     },
     POLLKIT_BAD_REPLY, 0, 1, false},
    {"an error-status no agent sends", false,
     [](const Asked& a) { return one(ber::response(a.id, {}, 17, 0)); }, POLLKIT_BAD_REPLY, 0, 1, false},
    {"tooBig to everything", false,
     [](const Asked& a) {
         // Echoes whatever names were asked, so a request for a single name gets tooBig too. The
         // expected three datagrams are the pair and then each name alone.
         std::vector<Bound> echo;
         for (const auto& n : a.names)
             echo.push_back({n, ber::null()});
         return one(ber::response(a.id, echo, 1, 0));
     },
     1, 0, 3, false},
    {"tooBig, then the second half's error-index near 2^31", false,
     [](const Asked& a) {
         if (a.names.size() > 1)
             return one(ber::response(a.id, {{kSysName, ber::null()}, {kSysUpTime, ber::null()}}, 1, 0));
         // The pair is refused above, so the names come singly. sysName succeeds here and
         // sysUpTime then fails with status 5; the case expects no values, so the half that worked
         // must be held back until the other is known.
         if (a.names[0] == kSysName)
             return one(ber::response(a.id, {{kSysName, ber::octets("x")}}));
         // 0x7FFFFFFF is the largest signed 32-bit number. Adding even 1 to it, for the binding
         // that came before this half, would overflow.
         return one(ber::response(a.id, {{kSysUpTime, ber::null()}}, 5, 0x7FFFFFFF));
     },
     5, 0, 3, false},
    {"noSuchName with an error-index out of range", false,
     [](const Asked& a) { return one(ber::response(a.id, {}, 2, 0x7FFFFFFF)); }, 2, 0, 1, false},
    {"a walk step past the column: the table's end", true,
     [](const Asked& a) {
         // The first binding has left ifDescr (column 2) for column 3, which is how a walk learns
         // that its table is finished.
         return one(ber::response(a.id, {{{1, 3, 6, 1, 2, 1, 2, 2, 1, 3, 1}, ber::integer(6)},
                                         {{1, 3, 6, 1, 2, 1, 2, 2, 1, 4, 1}, ber::integer(1500)}}));
     },
     POLLKIT_WALK_END, 0, 1, false},
    {"a walk step answering the same identifier", true,
     [](const Asked& a) {
         // Row 0 is the row the walk started from, so the answer makes no progress; ending the
         // walk here keeps it from asking for the same row forever.
         return one(ber::response(a.id, {{with(kIfDescr, {0}), ber::octets("x")}, {with(kIfType, {1}), ber::integer(6)}}));
     },
     POLLKIT_WALK_END, 0, 1, false},
    {"a walk step answering a row before the one asked", true,
     [](const Asked& a) {
         // The walk starts from row 2, so row 1 in the first column goes backwards. The second
         // column's row 3 does lie ahead but does not save the step.
         return one(ber::response(a.id, {{with(kIfDescr, {1}), ber::octets("x")}, {with(kIfType, {3}), ber::integer(6)}}));
     },
     POLLKIT_WALK_END, 0, 1, false, 2},
    {"a walk step answering the bare column", true,
     [](const Asked& a) {
         // The identifier stops at the column and has no row index, so there is no row to report
         // or to step on from.
         return one(ber::response(a.id, {{kIfDescr, ber::octets("x")}, {with(kIfType, {1}), ber::integer(6)}}));
     },
     POLLKIT_BAD_REPLY, 0, 1, false},
    {"a walk step answering empty identifiers", true,
     [](const Asked& a) { return one(ber::response(a.id, {{{}, ber::octets("x")}, {{}, ber::integer(6)}})); },
     POLLKIT_BAD_REPLY, 0, 1, false},
    {"a walk step with its bindings reordered", true,
     [](const Asked& a) {
         // The first binding is the same ifType.1 that ends the walk in the case past the column.
         // Here the second one, ifDescr.1, lies before the ifType row asked, and that makes the
         // reply bad instead of an end.
         return one(ber::response(a.id, {{with(kIfType, {1}), ber::integer(6)}, {with(kIfDescr, {1}), ber::octets("x")}}));
     },
     POLLKIT_BAD_REPLY, 0, 1, false},
    {"a walk step with wrong identifiers", true,
     [](const Asked& a) {
         return one(ber::response(a.id, {{{1, 3, 6, 1, 2, 1, 1, 1, 0}, ber::octets("x")},
                                         {{1, 3, 6, 1, 2, 1, 1, 1, 0}, ber::octets("y")}}));
     },
     POLLKIT_BAD_REPLY, 0, 1, false},
    {"a walk step whose later column names nothing beyond", true,
     [](const Asked& a) {
         // The first column moves on to row 1 but ifType answers the row already asked, so the
         // reply is refused although its first binding is sound.
         return one(ber::response(a.id, {{with(kIfDescr, {1}), ber::octets("x")}, {with(kIfType, {0}), ber::integer(6)}}));
     },
     POLLKIT_BAD_REPLY, 0, 1, false},
    {"a walk step whose later column is of another row", true,
     [](const Asked& a) {
         // The first column decides the row, here 1. The ifType value belongs to row 3 and is left
         // out, so the step completes with the ifDescr value alone.
         return one(ber::response(a.id, {{with(kIfDescr, {1}), ber::octets("x")}, {with(kIfType, {3}), ber::integer(6)}}));
     },
     0, 1, 1, false},
    {"a walk step with fewer bindings", true,
     [](const Asked& a) { return one(ber::response(a.id, {{with(kIfDescr, {1}), ber::octets("x")}})); },
     POLLKIT_BAD_REPLY, 0, 1, false},
    {"a walk step answered noSuchName", true, [](const Asked& a) { return one(ber::response(a.id, {}, 2, 1)); },
     POLLKIT_WALK_END, 0, 1, false},
};

// gtest needs parameter names that are unique and made of letters, digits and underscores, so the
// texts must still differ once caseName has turned them into names.
INSTANTIATE_TEST_SUITE_P(Answers, PollkitHostile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return caseName(info.param.what); });

// Long strings come whole, in the counted record.
TEST_F(PollkitHostile, ALongStringArrivesWhole) {
    // The tail "end" after 1000 equal bytes shows up a cut that a plain run of one letter could
    // hide.
    agent.script = [](const Asked& a) { return one(goodGet(a.id, std::string(1000, 'a') + "end")); };
    Seen s = run(false, false);
    // An assert and not an expect, because the next line indexes the first value message. That one
    // is sysName, the first attribute added.
    ASSERT_EQ(s.values, 2);
    EXPECT_EQ(bytesText(s.valueMessages[0]), std::string(1000, 'a') + "end");
}

// A set's failure carries the error-index only when it names one of its
// bindings.
TEST_F(PollkitHostile, ASetFailureNamesNoBindingForAnIndexOutOfRange) {
    // Status 3 comes with index 77, but the set has one binding. The status must still reach
    // lParam, while wParam stays 0 to say that no binding is named.
    agent.script = [](const Asked& a) { return one(ber::response(a.id, {}, 3, 77)); };
    CommClass c = newClass();
    ASSERT_NE(SET(c, rec.hwnd(), "sysName", 1, reinterpret_cast<uintptr_t>("x"), 0, nullptr, kDone, kFailed), 0);
    // The clock is not advanced: the agent answers at once, so pumping the messages is enough to
    // bring the failure in.
    wintest::pumpUntilIdle();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].msg, kFailed);
    EXPECT_EQ(static_cast<LONG>(rec.messages[0].lParam), 3);
    EXPECT_EQ(rec.messages[0].wParam, 0u);
    DELETECOMMCLS(c);
}

} // namespace
