// The control-row machinery: the free-index candidate, what a probe's end
// says about the index, and the sets of one step against the simulated
// hub, read back from its PDU record and from the agent's table.
#include "testagent.h"

#include <fixture.h>
#include <pollkit.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "ctlrow.h"
#include "rmon.h"

namespace {

// Runs row-set sequences against a hub simulated in its own process and checks both ends: what the
// receiver was told and what reached the wire. A test queues sets with begin and the add calls,
// start sends the first, and the message loop then carries each result to a hidden window, whose
// procedure hands it back to the sequence and so drives the next set. Outcomes and probe ends
// collect in one record, reached through a global because a window procedure takes no context.
// Tests that run a second sequence must first clear that record. A few plain tests check the index
// search, probe status and owner text without a hub.
constexpr UINT kDone = 3001, kFailed = 3002, kProbeComplete = 3003, kProbeEnd = 3004;
const char kStatus[] = "historyControlStatus";
// The columns' common prefix, with its closing dot. What remains of a set is column and row, so
// the status of row 9 set to 4 reads "7.9=INTEGER:4".
const char kColumns[] = "1.3.6.1.2.1.16.2.1.1.";

// What the receiving window saw.
struct Seen {
    // Must be set before a message arrives, since the window procedure calls through it unchecked.
    // Assigning a fresh Seen nulls it, so each reset sets it again.
    rmon::RowSetSequence* sequence = nullptr;
    std::vector<rmon::RowSetSequence::Outcome> outcomes;
    // The status carried in lParam by each probe end, kept raw so that a test can classify it.
    std::vector<LONG> probeEnds;
    int probeCompletes = 0;
    // The receiver goes after this many accepted sets (0: it stays).
    int abandonAfter = 0;
    int accepted = 0;
};
// Null outside the span from the end of SetUp to the start of TearDown. Messages sent while the
// window is created or destroyed then go straight to DefWindowProc.
Seen* g_seen = nullptr;

LRESULT CALLBACK ReceiverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g_seen) {
        auto outcome = rmon::RowSetSequence::Outcome::Pending;
        if (msg == kDone) {
            outcome = g_seen->sequence->onDone();
            // The count is raised before the comparison, so an abandonAfter of 0 does not match
            // the first set or those after it. onDone has already sent the next set by now:
            // abandoning after 1 accepted set still leaves 2 on the wire before any withdrawal.
            if (++g_seen->accepted == g_seen->abandonAfter) {
                g_seen->sequence->abandon();
                // Drops what onDone returned, so that a receiver that has gone records no outcome.
                outcome = rmon::RowSetSequence::Outcome::Pending;
            }
        }
        else if (msg == kFailed)
            outcome = g_seen->sequence->onFailed(static_cast<LONG>(lParam));
        else if (msg == kProbeComplete)
            ++g_seen->probeCompletes;
        else if (msg == kProbeEnd)
            g_seen->probeEnds.push_back(static_cast<LONG>(lParam));
        // Pending means more sets are to come; only a final outcome is recorded, which lets run()
        // expect exactly one.
        if (outcome != rmon::RowSetSequence::Outcome::Pending)
            g_seen->outcomes.push_back(outcome);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(FreeIndex, EndsAtTheLowestIndexNoRowHolds) {
    struct Case {
        std::vector<uint32_t> rows;
        uint16_t candidate;
    };
    // The gap at 3 in {1, 2, 4} wins over the end of the list, and an empty table gives 1. In {1,
    // 1, 2} the repeated row must not move the candidate twice: the answer is 3, not 4.
    const Case cases[] = {{{1, 2, 4}, 3}, {{2, 3}, 1}, {{}, 1}, {{1, 2, 3}, 4}, {{1, 1, 2}, 3}};
    rmon::FreeIndex free;
    for (const Case& c : cases) {
        free.restart(); // each walk starts again at 1, whatever the last one found
        for (uint32_t row : c.rows)
            free.row(row);
        EXPECT_EQ(free.candidate(), c.candidate) << c.rows.size() << " rows";
    }
}

TEST(ProbeEnd, OnlyTheAgentsNoSuchNameFreesTheIndex) {
    EXPECT_EQ(rmon::ClassifyProbeEnd(2), rmon::ProbeEnd::Free);
    // Local failures, success and other agent errors prove nothing about the row, so none of them
    // may pass for a free index.
    for (int32_t status : {POLLKIT_NO_RESPONSE, POLLKIT_BAD_REPLY, POLLKIT_CANNOT_SEND, POLLKIT_WALK_END, 0, 5, 10})
        EXPECT_EQ(rmon::ClassifyProbeEnd(status), rmon::ProbeEnd::Unknown) << status;
}

TEST(OwnerText, IsThePrefixAndTheStationsAddressCutToTheField) {
    char owner[64];
    rmon::MakeOwnerText(owner, sizeof owner);
    EXPECT_EQ(std::string(owner).rfind(rmon::kOwnerPrefix, 0), 0u);
    // Room for five characters and the terminating null, hence the five compared below.
    char shortOwner[6];
    rmon::MakeOwnerText(shortOwner, sizeof shortOwner);
    EXPECT_EQ(std::string(shortOwner), std::string(rmon::kOwnerPrefix).substr(0, 5));
}

// The SET requests of the record, as "OID=VALUE" of their one binding.
std::vector<std::string> setsIn(const std::string& record) { return testkit::received(record, "SetRequest", kColumns); }

class ControlRow : public ::testing::Test {
protected:
    void SetUp() override {
        // A window class lasts for the whole process and registering its name twice fails, while
        // SetUp runs anew for each test.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc = {};
            wc.lpfnWndProc = ReceiverProc;
            wc.hInstance = GetModuleHandle(nullptr);
            wc.lpszClassName = "CtlRowReceiver";
            ASSERT_NE(RegisterClass(&wc), 0);
            registered = true;
        }
        std::string error;
        ASSERT_TRUE(hub.start({}, error)) << error;
        // The port is known only once the hub has started, and the environment has to name it
        // before the database and the connection are opened.
        enginetest::useTestEnvironment(hub.port());
        STARTDB();
        AgentAddress agent = {{0}, {127, 0, 0, 1}};
        cls = NEWCOMMCLSSTRUCT(GetModuleHandle(nullptr), "private", &agent);
        receiver = CreateWindow("CtlRowReceiver", "", 0, 0, 0, 10, 10, 0, 0, GetModuleHandle(nullptr), nullptr);
        seen.sequence = &sequence;
        g_seen = &seen;
    }
    void TearDown() override {
        // Cleared first, so that messages arriving during the teardown and its last pump no longer
        // reach the sequence.
        g_seen = nullptr;
        DestroyWindow(receiver);
        DELETECOMMCLS(cls);
        STOPDB();
        wintest::pumpUntilIdle();
    }

    // The history row of the console's create: createRequest, data source,
    // buckets, interval, owner, valid.
    void beginCreate(uint32_t index) {
        // The OID of interface 1's ifIndex, eleven parts long, which is how RMON names the
        // interface a row samples.
        static const uint32_t source[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 1, 1};
        // Only queues the six sets; nothing is sent until start(). The closing true marks the row
        // as one this sequence creates, which is what allows it to be withdrawn on failure or
        // abandonment. Modifying tests pass false.
        sequence.begin(cls, receiver, kStatus, index, kDone, kFailed, true);
        sequence.addStatus(rmon::kStatusCreateRequest);
        sequence.addOid("historyControlDataSource", source, 11);
        sequence.addNumber("historyControlBucketsRequested", 40);
        sequence.addNumber("historyControlInterval", 900);
        sequence.addText("historyControlOwner", "VELMO KESTRIN - 10.0.0.9");
        sequence.addStatus(rmon::kStatusValid);
    }
    // Sends the queued sets and pumps messages until the step has ended. A start that does not
    // return Pending is already final and is returned as it is. With no outcome recorded the
    // result is Pending, which fails the caller's comparison too.
    rmon::RowSetSequence::Outcome run() {
        auto first = sequence.start();
        if (first != rmon::RowSetSequence::Outcome::Pending)
            return first;
        wintest::pumpUntilIdle();
        EXPECT_EQ(seen.outcomes.size(), 1u) << "one outcome per step";
        return seen.outcomes.empty() ? first : seen.outcomes.back();
    }

    // Declared first, so it is destroyed last, after the sequence and the hub.
    wintest::Session session;
    hubsim::HubsimProcess hub;
    CommClass cls = 0;
    HWND receiver = 0;
    rmon::RowSetSequence sequence;
    Seen seen;
};

TEST_F(ControlRow, CreateSetsEachObjectInOrderAndTheRowBecomesValid) {
    beginCreate(9);
    EXPECT_EQ(run(), rmon::RowSetSequence::Outcome::Done);
    const auto sets = setsIn(hub.record());
    ASSERT_EQ(sets.size(), 6u) << hub.record();
    // Status, data source, buckets, interval, owner, then status again: the row is claimed first
    // and made valid only when its parameters are in.
    const char* const order[] = {"7.9", "2.9", "3.9", "5.9", "6.9", "7.9"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(sets[i].rfind(order[i], 0), 0u) << sets[i];
    EXPECT_NE(hub.value("1.3.6.1.2.1.16.2.1.1.7.9").find("1"), std::string::npos);
    EXPECT_NE(hub.value("1.3.6.1.2.1.16.2.1.1.5.9").find("900"), std::string::npos);
    EXPECT_NE(hub.value("1.3.6.1.2.1.16.2.1.1.6.9").find("VELMO KESTRIN - 10.0.0.9"), std::string::npos);
    EXPECT_FALSE(sequence.busy());
}

TEST_F(ControlRow, ARefusedParameterWithdrawsTheCreatedRowInsteadOfMakingItValid) {
    ASSERT_NE(hub.control("refuse 1.3.6.1.2.1.16.2.1.1.5").find("ok"), std::string::npos);
    beginCreate(9);
    EXPECT_EQ(run(), rmon::RowSetSequence::Outcome::Failed);
    EXPECT_NE(sequence.failureStatus(), 0);
    const auto sets = setsIn(hub.record());
    // createRequest, data source, buckets, the refused interval and the withdrawal.
    ASSERT_EQ(sets.size(), 5u) << hub.record();
    EXPECT_EQ(sets[3].rfind("5.9", 0), 0u) << "the refused interval";
    EXPECT_EQ(sets[4].rfind("7.9", 0), 0u) << "then the withdrawal, never the owner nor valid";
    EXPECT_EQ(sets[4], "7.9=INTEGER:4");
    const std::string status = hub.get("1.3.6.1.2.1.16.2.1.1.7.9");
    EXPECT_NE(status.find("noSuchName"), std::string::npos) << "no row is left: " << status;
}

TEST_F(ControlRow, ARefusedCreateRequestSendsNothingMore) {
    ASSERT_NE(hub.control("refuse 1.3.6.1.2.1.16.2.1.1.7").find("ok"), std::string::npos);
    beginCreate(9);
    EXPECT_EQ(run(), rmon::RowSetSequence::Outcome::Failed);
    // The refused set claimed no row, so there is nothing to withdraw; a withdrawal would make
    // this 2.
    EXPECT_EQ(setsIn(hub.record()).size(), 1u) << hub.record();
}

TEST_F(ControlRow, ARefusedModifyStopsAndLeavesTheRowUnderCreation) {
    beginCreate(9);
    ASSERT_EQ(run(), rmon::RowSetSequence::Outcome::Done);
    // run() expects one outcome in the record, and the create has already left its own there.
    seen.outcomes.clear();
    // Refused only now, because the create above sets the same buckets column.
    ASSERT_NE(hub.control("refuse 1.3.6.1.2.1.16.2.1.1.3").find("ok"), std::string::npos);
    sequence.begin(cls, receiver, kStatus, 9, kDone, kFailed, false);
    sequence.addStatus(rmon::kStatusUnderCreation);
    sequence.addNumber("historyControlBucketsRequested", 60);
    sequence.addNumber("historyControlInterval", 30);
    sequence.addStatus(rmon::kStatusValid);
    EXPECT_EQ(run(), rmon::RowSetSequence::Outcome::Failed);
    EXPECT_EQ(setsIn(hub.record()).size(), 6u + 2u) << "underCreation and the refused buckets only";
    // The interval of 30 stood behind the refused buckets and was never sent, so the create's
    // value remains.
    EXPECT_NE(hub.value("1.3.6.1.2.1.16.2.1.1.5.9").find("900"), std::string::npos);
    EXPECT_NE(hub.value("1.3.6.1.2.1.16.2.1.1.7.9").find("3"), std::string::npos) << "still underCreation";
}

// The receiver goes in the middle of a create: the row it claimed is
// withdrawn unless its valid set was already out; a row it changes is left
// to the agent; nothing answers the receiver afterwards.
TEST_F(ControlRow, AReceiverThatGoesWithdrawsTheRowItCreatedButDidNotMakeValid) {
    struct Case {
        int abandonAfter;              // accepted sets of the create's six
        std::vector<std::string> wire; // "COLUMN" or "COLUMN=VALUE" of each set
        bool rowLeft;
    } const cases[] = {
        {1, {"7=INTEGER:2", "2", "7=INTEGER:4"}, false},
        {3, {"7=INTEGER:2", "2", "3", "5", "7=INTEGER:4"}, false},
        {5, {"7=INTEGER:2", "2", "3", "5", "6", "7=INTEGER:1"}, true},
    };
    uint32_t index = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abandonAfter);
        // Each case gets a row of its own, 21 to 23, because the last case leaves its row in the
        // agent's table.
        const std::string suffix = "." + std::to_string(++index);
        const size_t before = setsIn(hub.record()).size();
        seen = Seen{};
        seen.sequence = &sequence;
        seen.abandonAfter = c.abandonAfter;
        beginCreate(index);
        // Not run(), which would expect an outcome; here the record has to stay empty.
        ASSERT_EQ(sequence.start(), rmon::RowSetSequence::Outcome::Pending);
        wintest::pumpUntilIdle();
        EXPECT_TRUE(seen.outcomes.empty()) << "the receiver is told nothing after it went";
        EXPECT_FALSE(sequence.busy());
        auto sets = setsIn(hub.record());
        // The hub's record grows through the whole test, so the sets of earlier cases are cut off
        // the front.
        sets.erase(sets.begin(), sets.begin() + long(before));
        ASSERT_EQ(sets.size(), c.wire.size()) << hub.record();
        for (size_t i = 0; i < sets.size(); ++i) {
            const std::string& w = c.wire[i];
            const size_t eq = w.find('=');
            // For row 21, "2" becomes "2.21=", which matches whatever value follows, and
            // "7=INTEGER:4" becomes "7.21=INTEGER:4".
            const std::string expected =
                eq == std::string::npos ? w + suffix + "=" : w.substr(0, eq) + suffix + w.substr(eq);
            EXPECT_EQ(sets[i].rfind(expected, 0), 0u) << sets[i];
        }
        const std::string status = hub.get("1.3.6.1.2.1.16.2.1.1.7" + suffix);
        EXPECT_EQ(status.find("noSuchName") == std::string::npos, c.rowLeft) << status;
    }

    // A claim kept over to the next step (as before a dialog) is withdrawn
    // when the receiver goes between the steps; a changed row never is.
    seen = Seen{};
    seen.sequence = &sequence;
    sequence.begin(cls, receiver, kStatus, 10, kDone, kFailed, true);
    sequence.addStatus(rmon::kStatusCreateRequest);
    ASSERT_EQ(run(), rmon::RowSetSequence::Outcome::Done);
    // Beginning again on the same row, still as its creator, keeps the claim. Nothing is queued,
    // so the one set that follows can only be the withdrawal.
    sequence.begin(cls, receiver, kStatus, 10, kDone, kFailed, true);
    sequence.abandon();
    wintest::pumpUntilIdle();
    EXPECT_EQ(setsIn(hub.record()).back(), "7.10=INTEGER:4");
    EXPECT_NE(hub.get("1.3.6.1.2.1.16.2.1.1.7.10").find("noSuchName"), std::string::npos);

    beginCreate(11);
    seen.outcomes.clear();
    ASSERT_EQ(run(), rmon::RowSetSequence::Outcome::Done);
    const size_t made = setsIn(hub.record()).size();
    sequence.begin(cls, receiver, kStatus, 11, kDone, kFailed, false);
    sequence.addStatus(rmon::kStatusUnderCreation);
    sequence.addNumber("historyControlInterval", 30);
    sequence.addStatus(rmon::kStatusValid);
    ASSERT_EQ(sequence.start(), rmon::RowSetSequence::Outcome::Pending);
    // Called before any message is pumped, so the underCreation is out but its answer has not been
    // handled. The interval and valid sets behind it must not follow.
    sequence.abandon();
    wintest::pumpUntilIdle();
    EXPECT_EQ(setsIn(hub.record()).size(), made + 1) << "only the underCreation already out";
}

TEST_F(ControlRow, AProbeOfAFreeIndexEndsWithNoSuchNameAndOfATakenOneCompletes) {
    // Static, because the probe definition keeps a pointer to this array.
    static const devwin::PollAttribute attributes[] = {{1, "historyControlIndex", nullptr, 0, 0}};
    static const devwin::PollRequestDef probe = {3010, "RMON_HISTCR", 0, kProbeComplete, 2027, 2025, kProbeEnd,
                                                 attributes, 1};
    const uint32_t freeIndex = 12;
    ASSERT_NE(devwin::StartPollRequest(cls, receiver, probe, 1, &freeIndex, 0, nullptr), 0);
    wintest::pumpUntilIdle();
    ASSERT_EQ(seen.probeEnds.size(), 1u);
    // The agent's error status arrives unchanged in the message's lParam, so it can be classified
    // directly.
    EXPECT_EQ(rmon::ClassifyProbeEnd(seen.probeEnds[0]), rmon::ProbeEnd::Free) << seen.probeEnds[0];
    EXPECT_EQ(seen.probeCompletes, 0);

    // Takes the index just found free, so the same request sent again must now end in a
    // completion.
    beginCreate(12);
    ASSERT_EQ(run(), rmon::RowSetSequence::Outcome::Done);
    ASSERT_NE(devwin::StartPollRequest(cls, receiver, probe, 1, &freeIndex, 0, nullptr), 0);
    wintest::pumpUntilIdle();
    EXPECT_EQ(seen.probeCompletes, 1) << "the agent answered: the index is taken";
}

} // namespace
