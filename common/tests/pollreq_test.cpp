// The define-and-start sequence: defines once, then restarts by id, walks
// a table with a composite over each row.
#include "testagent.h"

#include <gtest/gtest.h>

#include "composite.h"
#include "pollreq.h"

namespace {

using namespace enginetest;
using namespace devwin;

// The four message numbers are handed to the request definition below, and the recorder and the
// checks tell the walk's events apart by them.
constexpr UINT kComplete = 2074, kValue = 2075, kOther = 2025, kEnd = 2076;

// Postfix program: take attribute 2, take the literal 12, compare. A row whose status is 12 gives
// 1, any other status gives 0.
const uint16_t kTypeIsProbe[] = {2, hubsnmp::kOpLiteral, 12, hubsnmp::kOpEqual, hubsnmp::kOpEnd};
// Attributes 8 and 2 read the same column; the composite refers to it by id 2. Attribute 20 names
// no object and has just the program.
const PollAttribute kChassis[] = {
    {6, "chCompID", nullptr, 0, 0},
    {8, "chCompAdminStatus", nullptr, 0, 0},
    {2, "chCompAdminStatus", nullptr, 0, 0},
    {20, nullptr, kTypeIsProbe, 0, 0},
};
const PollRequestDef kChassisWalk = {2200, "RMON_CHASSIS", 0, kComplete, kValue, kOther, kEnd, kChassis, 4};

TEST(StartPollRequest, DefinesOnceThenWalksRowByRow) {
    wintest::Session session;
    Agent agent;
    useTestEnvironment(agent.port());
    Column ids("1.3.6.1.4.1.64999.2.1.1.1"), status("1.3.6.1.4.1.64999.2.1.1.3");
    ids.rows[{1}] = CFTV(CFINTEGER(1));
    ids.rows[{4}] = CFTV(CFINTEGER(4));
    status.rows[{1}] = CFTV(CFINTEGER(3));
    status.rows[{4}] = CFTV(CFINTEGER(12));
    Recorder rec;
    rec.valueMessage = kValue;
    rec.kinds[20] = 'd';
    AgentAddress address = {};
    uint32_t ip = loopback();
    std::memcpy(address.ip, &ip, 4);
    CommClass cls = NEWCOMMCLSSTRUCT(1, "public", &address);
    uint32_t zero = 0;
    // Each completed row asks for the next one from inside the message handler. No start instance
    // and no community are passed here, so the restart leans on what the first call defined.
    rec.onMessage = [&](const Received& m) {
        if (m.msg == kComplete)
            EXPECT_NE(StartPollRequest(cls, rec.hwnd(), kChassisWalk, 0, nullptr, 1, nullptr), 0);
    };
    ASSERT_NE(StartPollRequest(cls, rec.hwnd(), kChassisWalk, 1, &zero, 1, "public"), 0);
    wintest::pumpUntilIdle();
    std::vector<std::pair<WPARAM, double>> rows;
    for (const auto& m : rec.messages)
        if (m.msg == kValue && m.wParam == 20)
            rows.push_back({m.wParam, real(m)});
    ASSERT_EQ(rows.size(), 2u);
    // Row 1 has status 3, so the comparison gives 0; row 4 has status 12 and gives 1.
    EXPECT_EQ(rows[0].second, 0.0);
    EXPECT_EQ(rows[1].second, 1.0) << "the composite is evaluated over each row";
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages.back().msg, kEnd);
    EXPECT_EQ(static_cast<LONG>(rec.messages.back().lParam), -1);
    size_t values = 0;
    for (const auto& m : rec.messages)
        values += m.msg == kValue;
    // Two rows of four attributes make 8. A restart that added the attributes again would raise
    // the count.
    EXPECT_EQ(values, 8u) << "four attributes per row, defined once";
    DELETECOMMCLS(cls);
}

} // namespace
