// The agent driven in-process through transports that the tests fill, under
// the manual clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "agentcore/agent.h"
#include "clock.h"
#include "helpers.h"

using namespace agentcore;
using namespace agentcore::testing;

namespace {

// Drives an SNMPAGENT in-process: a test puts encoded datagrams into a FakeSocket, a
// HANDLE_ONCE(0) pass serves them, and the answers left in the socket's sent list are decoded and
// checked. ask wraps that path for one datagram, while setTrapRow goes past the sockets and writes
// the trap table through the MIB. The MIB and its counters are shared by the tests of the process,
// so counters are compared with values read just before, and a changed object must be left fit for
// the next test. SetUp applies the settings first, then initializes the MIB, then builds the
// agent.
const char* const kIn = "1.3.6.1.2.1.11.1.0";
const char* const kOutPkts = "1.3.6.1.2.1.11.2.0";
const char* const kAuthTraps = "1.3.6.1.2.1.11.30.0";
const char* const kTrapTable = "1.3.6.1.4.1.64999.1.52.2.1";

// Columns as setTrapRow uses them: 1 takes the community, 2 the status, 3 the address. cell(3, 2)
// gives 1.3.6.1.4.1.64999.1.52.2.1.3.2, the address of row 2.
std::string cell(int column, int row) {
    return std::string(kTrapTable) + "." + std::to_string(column) + "." + std::to_string(row);
}

struct AgentTest : ::testing::Test {
    void SetUp() override {
        AGENTCORE_SETTINGS s;
        s.readCommunity = "public";
        s.writeCommunity = "private";
        s.trapPort = 16200;
        s.agentAddress = CFIPADDRESS("10.9.8.7");
        CONFIGURE(s);
        ASSERT_EQ(MORESOURCE::INITIALIZE(), 1);
        // The sockets are members of the fixture and stay owned by it; the agent works through
        // their addresses, so it has to be deleted before they go, which TearDown does.
        agent = new SNMPAGENT(&requests, &trapsIn, &trapsOut);
        // Every row inactive and empty, whatever a test before left.
        for (int row = 1; row <= 8; ++row)
            setTrapRow(row, "", 0, 0);
    }
    void TearDown() override {
        delete agent;
        // Undoes the attachment made by the trap stream test, so that no later insertion reaches
        // for an agent that is gone.
        ONSTREAM::ATTACH(nullptr);
        CONFIGURE(AGENTCORE_SETTINGS());
    }
    void setTrapRow(int row, const char* community, int status, uint32_t address) {
        MIB_T mib;
        ASSERT_GE(mib.SET(CFOID(cell(1, row).c_str()), CFTV(CFSTRING(community))), 0);
        if (address) {
            ASSERT_GE(mib.SET(CFOID(cell(3, row).c_str()), CFTV(CFIPADDRESS(address))), 0);
        }
        // The status goes last, so a row becomes active with its new community and address already
        // in place.
        ASSERT_GE(mib.SET(CFOID(cell(2, row).c_str()), CFTV(CFINTEGER(status))), 0);
    }
    // Sends one datagram and serves it; the answer, if any.
    Reply ask(const Bytes& datagram) {
        // Emptied before serving, not after, so that a test can still look at the raw answer in
        // requests.sent once ask has returned.
        requests.sent.clear();
        requests.deliver(datagram);
        // A datagram that is dropped without an answer counts as handled too, so 1 is expected in
        // either case.
        EXPECT_EQ(agent->HANDLE_ONCE(0), 1);
        // The default Reply has ok false, which is how callers recognize silence. An answer that
        // our own decoder refuses must be told apart by looking at requests.sent.
        if (requests.sent.empty())
            return Reply();
        EXPECT_EQ(requests.sent.size(), 1u);
        EXPECT_EQ(requests.sent[0].address, 0x0A010102u);
        EXPECT_EQ(requests.sent[0].port, 1025);
        return decode(requests.sent[0].bytes);
    }
    // The arc is the one below 1.3.6.1.2.1.11: counter(1) reads the same object as a get of kIn.
    uint32_t counter(int arc) { return SNMP_COUNTER(arc); }

    // As a member it is in place before SetUp builds the agent, so the uptime is measured on
    // manual time and moves when a test calls advance.
    hubclock::ScopedManualClock clock;
    FakeSocket requests, trapsIn, trapsOut;
    // Null until SetUp gets past its assertion. TearDown runs even when SetUp fails, and deleting
    // null does nothing.
    SNMPAGENT* agent = nullptr;
};

}  // namespace

TEST_F(AgentTest, AnswersAGetAndCountsIt) {
    // Arcs of the MIB-II snmp group: 15 counts get requests, 13 the variables read, 28 the
    // responses sent and 1 the packets received.
    uint32_t gets = counter(15), vars = counter(13), responses = counter(28), in = counter(1);
    Reply r = ask(request(TAG_GET_REQUEST, "public", 77, {kIn, kOutPkts}));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.type, static_cast<int16_t>(TAG_GET_RESPONSE));
    EXPECT_EQ(r.id, 77);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.index, 0);
    ASSERT_EQ(r.names.size(), 2u);
    EXPECT_EQ(r.names[1], kOutPkts);
    EXPECT_EQ(r.values[0].GET_TYPE(), CFVT_COUNTER);
    // The value read already includes the request that asks for it, so a packet must be counted
    // before its answer is built.
    EXPECT_EQ(static_cast<uint32_t>(CFCOUNTER(r.values[0])), in + 1);
    EXPECT_EQ(std::string(r.community.TEXT()), "public");
    EXPECT_EQ(counter(15), gets + 1);
    // Counted per binding, not per message: the request names two objects.
    EXPECT_EQ(counter(13), vars + 2);
    EXPECT_EQ(counter(28), responses + 1);
}

// The error index is the position, from 1, of the binding that failed: with kIn sound and the
// second name missing it is 2, although a third, sound name follows.
TEST_F(AgentTest, ErrorAnswersCarryStatusAndIndex) {
    // A writable object, so that the set sent with the read community can fail on nothing but its
    // community.
    MO_STRING probe(CFOID("1.3.6.1.4.1.64999.9.201"), MO_READWRITE, CFSTRING("x"));
    // The read-only case sends a counter to a counter, which leaves access as the reason for
    // noSuchName; a wrong type or a value out of range on a writable object gives badValue
    // instead. GETNEXT past the last object also ends in noSuchName.
    struct Case { const char* what; Bytes datagram; int32_t status, index; } cases[] = {
        {"missing second name", request(TAG_GET_REQUEST, "public", 1, {kIn, "1.3.6.1.2.1.1.1.0", kIn}), SNMP_NOSUCHNAME, 2},
        {"bad instance", request(TAG_GET_REQUEST, "public", 2, {"1.3.6.1.2.1.11.1.1"}), SNMP_NOSUCHNAME, 1},
        {"interior node", request(TAG_GET_REQUEST, "public", 3, {"1.3.6.1.2.1.11"}), SNMP_NOSUCHNAME, 1},
        {"read-only object", request(TAG_SET_REQUEST, "private", 4, {kIn}, {CFTV(CFCOUNTER(5))}), SNMP_NOSUCHNAME, 1},
        {"out of range", request(TAG_SET_REQUEST, "private", 5, {kAuthTraps}, {CFTV(CFINTEGER(3))}), SNMP_BADVALUE, 1},
        {"wrong type", request(TAG_SET_REQUEST, "private", 6, {kAuthTraps}, {CFTV(CFSTRING("x"))}), SNMP_BADVALUE, 1},
        {"set with the read community", request(TAG_SET_REQUEST, "public", 7, {"1.3.6.1.4.1.64999.9.201.0"}, {CFTV(CFSTRING("y"))}), SNMP_NOSUCHNAME, 1},
        {"end of the MIB", request(TAG_GETNEXT_REQUEST, "public", 8, {"1.3.6.1.4.1.64999.99"}), SNMP_NOSUCHNAME, 1},
    };
    for (auto& c : cases) {
        Reply r = ask(c.datagram);
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.index, c.index) << c.what;
    }
    // The refused set must not have touched the object.
    EXPECT_STREQ(probe.TEXT(), "x");
}

TEST_F(AgentTest, SetWithReadCommunityIsCountedAsMisuse) {
    MO_INTEGER probe(CFOID("1.3.6.1.4.1.64999.9.202"), MO_READWRITE, CFINTEGER(1));
    // Arc 5 counts known communities used for an operation they do not permit; an unknown
    // community is counted under arc 4, as the drop test shows.
    uint32_t uses = counter(5);
    Reply r = ask(request(TAG_SET_REQUEST, "public", 9, {"1.3.6.1.4.1.64999.9.202.0"}, {CFTV(CFINTEGER(5))}));
    EXPECT_EQ(r.status, SNMP_NOSUCHNAME);
    EXPECT_EQ(counter(5), uses + 1);
    EXPECT_EQ(static_cast<int32_t>(probe), 1);
    // The same set with the write community succeeds, which proves that the object and the value
    // were not the cause of the refusal.
    r = ask(request(TAG_SET_REQUEST, "private", 10, {"1.3.6.1.4.1.64999.9.202.0"}, {CFTV(CFINTEGER(5))}));
    EXPECT_EQ(r.status, SNMP_NOERROR);
    EXPECT_EQ(static_cast<int32_t>(probe), 5);
}

// In SNMPv1 a request and its response share one layout, so an agent that turns the request into
// the answer must overwrite both fields. Leftovers would show here as status 5 and index 3.
TEST_F(AgentTest, RequestErrorFieldsDoNotLeakIntoTheAnswer) {
    // A get that arrives with error-status genErr and error-index 3.
    Bytes d = hex("3026 020100 04067075626c6963 a019 020105 020105 020103 300e 300c 06082b06010201 0b0100 0500");
    Reply r = ask(d);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.status, SNMP_NOERROR);
    EXPECT_EQ(r.index, 0);
}

TEST_F(AgentTest, DropsWhatItMustNotAnswer) {
    ASN1SNMP_MESSAGE v2;
    v2.CREATE_GET_REQUEST(CFSTRING("public"), CFINTEGER(1));
    v2.ADD_VARBIND(CFOID(kIn), CFTV(CFNULL()));
    // On the wire version 0 is SNMPv1 and 1 is SNMPv2c.
    v2.SET_VERSION(CFINTEGER(1));
    ASN1SNMP_MESSAGE response;
    response.SET_PDU(new ASN1SNMP_GETRESPONSE_PDU(CFINTEGER(3)));
    response.SET_COMMUNITY(CFSTRING("public"));
    response.ADD_VARBIND(CFOID(kIn), CFTV(CFNULL()));
    ASN1SNMP_MESSAGE trap;
    trap.CREATE_TRAP(CFSTRING("public"), CFINTEGER(6), CFINTEGER(44));
    trap.ADD_VARBIND(CFOID(kIn), CFTV(CFNULL()));
    Bytes huge(2100, 0x30);
    // Each case names the counter that records its reason: 3 bad versions, 4 unknown communities,
    // 6 parse errors, 18 get-responses and 19 traps received.
    struct Case { const char* what; Bytes datagram; int arc; } cases[] = {
        {"version 2c", encode(v2), 3},
        {"unknown community", request(TAG_GET_REQUEST, "nonsense", 1, {kIn}), 4},
        {"malformed", hex("3003020100"), 6},
        {"get-response", encode(response), 18},
        {"trap on the request port", encode(trap), 19},
    };
    for (auto& c : cases) {
        uint32_t before = counter(c.arc), in = counter(1), parse = counter(6);
        Reply r = ask(c.datagram);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(requests.sent.empty()) << c.what;
        EXPECT_EQ(counter(c.arc), before + 1) << c.what;
        EXPECT_EQ(counter(1), in + 1) << c.what;
        // For the malformed case counter 6 is the expected one and has just risen; for the others
        // it must stand still, or one datagram would be counted under two reasons.
        if (c.arc != 6) {
            EXPECT_EQ(counter(6), parse) << c.what;
        }
    }
    uint32_t in = counter(1), parse = counter(6);
    // 2100 bytes are more than the 2048 a message may have. The datagram counts as received but
    // not as a parse error.
    ask(huge);
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_EQ(counter(1), in + 1);
    EXPECT_EQ(counter(6), parse);
}

TEST_F(AgentTest, TooBigAnswersAFreshResponse) {
    // 900 bytes are within the string limit, so one copy can be read; three copies make 2700 and
    // pass the 2048 bytes of an answer, while the request that asks for them stays small.
    MO_STRING big(CFOID("1.3.6.1.4.1.64999.9.203"), MO_READWRITE, CFSTRING(std::string(900, 'b').c_str()));
    const char* name = "1.3.6.1.4.1.64999.9.203.0";
    uint32_t tooBigs = counter(20);
    // An answer that would not fit 2048 bytes.
    Reply r = ask(request(TAG_GET_REQUEST, "public", 41, {name, name, name}));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.type, static_cast<int16_t>(TAG_GET_RESPONSE));
    EXPECT_EQ(r.id, 41);
    EXPECT_EQ(r.status, SNMP_TOOBIG);
    // tooBig concerns the whole message, not one binding, hence index 0.
    EXPECT_EQ(r.index, 0);
    ASSERT_EQ(r.names.size(), 3u);
    EXPECT_EQ(r.values[0].GET_TYPE(), CFVT_NULL);  // the request's own bindings
    // A request too big to decode: a 1000-byte string.
    // Our own decoder refuses such a string too, so the answer is read by its bytes:
    // a get-response with request-id 42, tooBig, index 0 and the whole binding.
    r = ask(request(TAG_SET_REQUEST, "private", 42, {name}, {CFTV(CFSTRING(std::string(1000, 'a').c_str()))}));
    // The returned Reply is of no use here because decoding stops at the long string, so the test
    // goes on with the bytes that ask left in sent.
    ASSERT_EQ(requests.sent.size(), 1u);
    const Bytes& answer = requests.sent[0].bytes;
    EXPECT_GT(answer.size(), 1000u);
    // 0xA2 is the get-response tag, and 82 announces two length bytes, needed because the echoed
    // string makes the PDU longer than 255 bytes.
    Bytes header = hex("a2 82");
    // 2a is 42, the request-id; the 1 after it is tooBig and the 0 is the index. The id shows that
    // it was still recovered from a request that could not be decoded in full.
    Bytes fields = hex("02012a 020101 020100");
    EXPECT_NE(std::search(answer.begin(), answer.end(), header.begin(), header.end()), answer.end());
    EXPECT_NE(std::search(answer.begin(), answer.end(), fields.begin(), fields.end()), answer.end());
    EXPECT_EQ(counter(20), tooBigs + 2);
    // The set that got tooBig was not applied: the string is still 900 bytes long, not 1000.
    EXPECT_EQ(big.LENGTH(), 900);
    // ... but not to a stranger.
    r = ask(request(TAG_SET_REQUEST, "nonsense", 43, {name}, {CFTV(CFSTRING(std::string(1000, 'a').c_str()))}));
    EXPECT_FALSE(r.ok);
}

TEST_F(AgentTest, TooBigIsNotAnsweredForAMalformedList) {
    Bytes d = request(TAG_SET_REQUEST, "private", 44, {"1.3.6.1.4.1.64999.9.204.0"},
                      {CFTV(CFSTRING(std::string(1000, 'a').c_str()))});
    // The binding's own header is the last "30 82" before the name.
    size_t at = 0;
    // Runs to the end and keeps the last match. The string that follows cannot give a false one:
    // its header starts with 04 and its filler is 0x61.
    for (size_t i = 0; i + 1 < d.size(); ++i)
        if (d[i] == 0x30 && d[i + 1] == 0x82)
            at = i;
    // Index 0 is the header of the message itself, so a match there, or none, would mean that no
    // binding was found.
    ASSERT_GT(at, 0u);
    // d[at + 3] is the low length byte. The name takes 14 bytes and the value 1004, so the length
    // is 1018, 03 fa, and becomes 03 f9 without a borrow. The outer lengths still agree with the
    // datagram.
    d[at + 3] = static_cast<uint8_t>(d[at + 3] - 1);  // the binding now ends inside its value
    uint32_t parse = counter(6);
    ask(d);
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_EQ(counter(6), parse + 1);
}

// Each answered name becomes the next question, as a manager walks an agent. The walk ends at the
// first noSuchName, which must carry the name asked for and not a new one.
TEST_F(AgentTest, WalkOfTheWholeMibIncreasesAndEnds) {
    std::string name = "1";
    std::string last;
    int steps = 0;
    for (;; ++steps) {
        Reply r = ask(request(TAG_GETNEXT_REQUEST, "public", steps, {name}));
        ASSERT_TRUE(r.ok);
        if (r.status != 0) {
            EXPECT_EQ(r.status, SNMP_NOSUCHNAME);
            EXPECT_EQ(r.names[0], name);
            break;
        }
        // Names must rise strictly, compared arc by arc as CFOIDs and not as text; a repeated name
        // would make the walk circle.
        EXPECT_TRUE(CFOID(r.names[0].c_str()) > CFOID(name.c_str())) << r.names[0];
        name = r.names[0];
        // Bounds the loop should the MIB never report its end.
        ASSERT_LT(steps, 500);
    }
    // The snmp group (30) and the trap table (24) at least.
    EXPECT_GE(steps, 54);
}

TEST_F(AgentTest, TrapsGoToActiveRowsWithUptimeAndAddress) {
    setTrapRow(2, "two", 1, 0x7F000002);
    setTrapRow(3, "three", 1, 0x7F000003);
    setTrapRow(4, "four", 0, 0x7F000004);
    // 5000 on this clock has to appear as 500 in the trap, since TimeTicks are hundredths of a
    // second.
    clock->advance(5000);
    ASN1SNMP_MESSAGE trap;
    // The community "x" is a placeholder: every copy sent must carry the community of its row
    // instead.
    trap.CREATE_TRAP(CFSTRING("x"), CFINTEGER(6), CFINTEGER(1));
    uint32_t before = counter(29);
    // The result reports success, not the number of traps: it is 1 while two datagrams leave. Row
    // 4 is inactive and gets none.
    EXPECT_EQ(agent->SEND_TRAP(trap), 1);
    ASSERT_EQ(trapsOut.sent.size(), 2u);
    EXPECT_EQ(counter(29), before + 2);
    const char* communities[] = {"two", "three"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(trapsOut.sent[i].port, 16200);
        // Copies leave in row order, so the first goes to 0x7F000002 and the second to 0x7F000003.
        EXPECT_EQ(trapsOut.sent[i].address, 0x7F000002u + static_cast<uint32_t>(i));
        ASN1SNMP_MESSAGE got;
        ASSERT_EQ(got.DECODE_FROM(trapsOut.sent[i].bytes.data(), static_cast<uint16_t>(trapsOut.sent[i].bytes.size())),
                  TAG_TRAP);
        EXPECT_STREQ(got.COMMUNITY().TEXT(), communities[i]);
        CFTIMETICKS stamp;
        got.GET_TRAP_TIME_STAMP(stamp);
        EXPECT_EQ(static_cast<uint32_t>(stamp), 500u);
        CFIPADDRESS addr;
        got.GET_TRAP_AGENT_ADDR(addr);
        EXPECT_EQ(static_cast<uint32_t>(addr), 0x0A090807u);
    }
}

TEST_F(AgentTest, TrapStreamSendsEachInsertion) {
    // Both rows are active, but a trap from the stream goes to the row with the community "cout"
    // and not to "other".
    setTrapRow(1, "cout", 1, 0x7F000001);
    setTrapRow(2, "other", 1, 0x7F000009);
    ONSTREAM::ATTACH(agent);
    TRAP_STREAM() << "disk full";
    ASSERT_EQ(trapsOut.sent.size(), 1u);
    // The text is cleared once it is sent; otherwise the next insertion would send "disk full"
    // again.
    EXPECT_EQ(TRAP_STREAM().TEXT().LENGTH(), 0);
    ASN1SNMP_MESSAGE got;
    got.DECODE_FROM(trapsOut.sent[0].bytes.data(), static_cast<uint16_t>(trapsOut.sent[0].bytes.size()));
    CFINTEGER generic, specific;
    got.GET_TRAP_GENERIC(generic);
    got.GET_TRAP_SPECIFIC(specific);
    // Generic 6 is enterpriseSpecific, which makes the specific code 44 meaningful.
    EXPECT_EQ(static_cast<int32_t>(generic), 6);
    EXPECT_EQ(static_cast<int32_t>(specific), 44);
    CFOID name;
    CFTV value;
    // GET_NEXT_VARBIND walks with a position kept in the message, which is set to the start first.
    got.RESET_LIST_TO_BEGIN();
    ASSERT_EQ(got.GET_NEXT_VARBIND(name, value), 1);
    EXPECT_EQ(text(name), "1.3.6.1.4.1.64999");
    EXPECT_STREQ(CFSTRING(value).TEXT(), "disk full");
    TRAP_STREAM() << "at " << 5;
    // One trap from before and one for each of the two insertions, "at " and 5: a chained
    // expression is not gathered into a single trap.
    EXPECT_EQ(trapsOut.sent.size(), 3u);
}

TEST_F(AgentTest, AuthenticationFailureTrapWhenEnabled) {
    setTrapRow(5, "watch", 1, 0x7F000005);
    MIB_T mib;
    // 1 enables the traps and 2 disables them, as the last line of the test does.
    ASSERT_EQ(mib.SET(CFOID(kAuthTraps), CFTV(CFINTEGER(1))), 1);
    ask(request(TAG_GET_REQUEST, "guess", 1, {kIn}));
    ASSERT_EQ(trapsOut.sent.size(), 1u);
    ASN1SNMP_MESSAGE got;
    got.DECODE_FROM(trapsOut.sent[0].bytes.data(), static_cast<uint16_t>(trapsOut.sent[0].bytes.size()));
    CFINTEGER generic;
    got.GET_TRAP_GENERIC(generic);
    // 4 is the generic code authenticationFailure, caused by the unknown community "guess".
    EXPECT_EQ(static_cast<int32_t>(generic), 4);
    // The object outlives this test. Left enabled, it would add a trap for every unknown community
    // that a later test sends.
    mib.SET(CFOID(kAuthTraps), CFTV(CFINTEGER(2)));
}

TEST_F(AgentTest, TrapTableColumnsAreChecked) {
    // The community column holds at most 31 characters, so these two lie on either side of the
    // limit.
    std::string c31(31, 'c'), c32(32, 'c');
    struct Case { std::string name; CFTV value; int32_t status; } cases[] = {
        {cell(1, 3), CFTV(CFSTRING(c31.c_str())), SNMP_NOERROR},
        {cell(1, 3), CFTV(CFSTRING(c32.c_str())), SNMP_BADVALUE},
        {cell(2, 2), CFTV(CFINTEGER(2)), SNMP_BADVALUE},
        {cell(2, 9), CFTV(CFINTEGER(1)), SNMP_NOSUCHNAME},
        {cell(2, 0), CFTV(CFINTEGER(1)), SNMP_NOSUCHNAME},
        {cell(3, 2), CFTV(CFIPADDRESS("255.255.255.255")), SNMP_BADVALUE},
        {cell(3, 2), CFTV(CFIPADDRESS("224.0.0.9")), SNMP_BADVALUE},
        {cell(3, 2), CFTV(CFIPADDRESS("0.0.0.0")), SNMP_BADVALUE},
        {cell(3, 2), CFTV(CFIPADDRESS("0.1.2.3")), SNMP_BADVALUE},
        {cell(3, 2), CFTV(CFIPADDRESS("10.255.255.255")), SNMP_BADVALUE},
        {cell(3, 2), CFTV(CFIPADDRESS("172.16.255.255")), SNMP_BADVALUE},
        {cell(3, 2), CFTV(CFIPADDRESS("192.168.1.255")), SNMP_BADVALUE},
        {cell(3, 2), CFTV(CFIPADDRESS("10.255.255.254")), SNMP_NOERROR},
        {cell(3, 2), CFTV(CFIPADDRESS("10.0.255.255")), SNMP_NOERROR},
        {cell(3, 2), CFTV(CFIPADDRESS("192.168.1.9")), SNMP_NOERROR},
    };
    for (auto& c : cases) {
        Reply r = ask(request(TAG_SET_REQUEST, "private", 1, {c.name}, {c.value}));
        EXPECT_EQ(r.status, c.status) << c.name;
    }
    // The refused string of 32 characters must leave the earlier one of 31 in place.
    Reply r = ask(request(TAG_GET_REQUEST, "public", 1, {cell(1, 3)}));
    EXPECT_STREQ(CFSTRING(r.values[0]).TEXT(), c31.c_str());
}

// An agent without sockets must return an error at once from each entry point, including
// MESSAGE_HANDLER, rather than wait for datagrams that cannot come.
TEST_F(AgentTest, NoTransportsNoService) {
    SNMPAGENT bare;
    EXPECT_EQ(bare.HANDLE_ONCE(0), rc::NO_TRANSPORT);
    EXPECT_EQ(bare.MESSAGE_HANDLER(), rc::NO_TRANSPORT);
    ASN1SNMP_MESSAGE trap;
    trap.CREATE_TRAP(CFSTRING("x"), CFINTEGER(0), CFINTEGER(0));
    EXPECT_EQ(bare.SEND_TRAP(trap), rc::NO_TRANSPORT);
}

TEST_F(AgentTest, IncomingTrapsAreCounted) {
    ASN1SNMP_MESSAGE trap;
    trap.CREATE_TRAP(CFSTRING("public"), CFINTEGER(6), CFINTEGER(44));
    uint32_t before = counter(19);
    trapsIn.deliver(encode(trap));
    requests.deliver(request(TAG_GET_REQUEST, "public", 5, {kIn}));
    // One pass serves both transports.
    EXPECT_EQ(agent->HANDLE_ONCE(0), 2);
    EXPECT_EQ(counter(19), before + 1);
    // The get is answered and the trap is not.
    EXPECT_EQ(requests.sent.size(), 1u);
}

TEST_F(AgentTest, TwoAgentsDoNotBounceDatagramsForever) {
    // Each agent's answers are delivered to the other, as a forged source
    // address would have it.
    FakeSocket otherRequests;
    SNMPAGENT other(&otherRequests, nullptr, nullptr);
    std::string big(1000, 'a');
    // The two requests provoke both kinds of answer: tooBig for the string of 1000 bytes and an
    // ordinary response for the get.
    requests.deliver(request(TAG_SET_REQUEST, "private", 1, {"1.3.6.1.4.1.64999.9.205.0"}, {CFTV(CFSTRING(big.c_str()))}));
    requests.deliver(request(TAG_GET_REQUEST, "public", 2, {kIn}));
    size_t exchanged = 0;
    for (int round = 0; round < 10; ++round) {
        // Emptied each round, so that an answer is passed on once. What the agent sends reaches
        // the other in the same round, and replies come back in the next.
        requests.sent.clear();
        otherRequests.sent.clear();
        agent->HANDLE_ONCE(0);
        for (auto& d : requests.sent)
            otherRequests.deliver(d.bytes);
        other.HANDLE_ONCE(0);
        for (auto& d : otherRequests.sent)
            requests.deliver(d.bytes);
        exchanged += requests.sent.size() + otherRequests.sent.size();
    }
    EXPECT_EQ(exchanged, 2u);  // the two answers, and nothing comes back
    // With both inboxes drained, the low count cannot come from datagrams still waiting.
    EXPECT_TRUE(requests.inbox.empty());
    EXPECT_TRUE(otherRequests.inbox.empty());
}

namespace {
// Writes the shortest length form: 5 gives 05, 200 gives 81 c8, 1000 gives 82 03 e8. Two length
// bytes carry at most 65535.
Bytes tlv(uint8_t tag, const Bytes& content) {
    Bytes out{tag};
    size_t n = content.size();
    if (n >= 256)
        out.insert(out.end(), {0x82, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    else if (n >= 128)
        out.insert(out.end(), {0x81, static_cast<uint8_t>(n)});
    else
        out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), content.begin(), content.end());
    return out;
}
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A set request of the given bindings, request-id 45.
Bytes setOf(const std::vector<Bytes>& bindings) {
    Bytes list;
    for (const Bytes& b : bindings)
        list = list + b;
    // 2d is request-id 45, followed by error-status 0 and error-index 0.
    Bytes pdu = hex("02012d 020100 020100") + tlv(0x30, list);
    // Version 0, the community "private", then 0xA3, the set-request tag. tlv computes the outer
    // lengths from the content, so in a malformed case the fault stays inside the binding list.
    return tlv(0x30, hex("020100") + tlv(0x04, Bytes{'p', 'r', 'i', 'v', 'a', 't', 'e'}) + tlv(0xA3, pdu));
}
// The name is given as bare content bytes, the value as a complete item with its own tag and
// length.
Bytes binding(const Bytes& name, const Bytes& value) { return tlv(0x30, tlv(0x06, name) + value); }
}  // namespace

// A request over one of the decoder's limits gets its tooBig answer, which
// carries its bindings back, only when those bindings are well-formed BER
// past the limit too; else it is dropped as malformed.
TEST_F(AgentTest, TooBigAnswersOnlyAWellFormedRemainder) {
    const Bytes name = hex("2b06010401 83fb67 09 cf 00");  // 1.3.6.1.4.1.64999.9.207.0
    // 1000 bytes, one more than the longest string the agent's decoder takes.
    const Bytes big = binding(name, tlv(0x04, Bytes(1000, 'a')));
    // 0x2b holds the first two arcs, 1 and 3, so 127 bytes more make 129.
    Bytes deepName = hex("2b");
    for (int i = 0; i < 127; ++i)
        deepName.push_back(0x01);  // 129 arcs
    const Bytes deep = binding(deepName, hex("0500"));
    std::vector<Bytes> many(121, binding(hex("2b06"), hex("0500")));
    // Copies the list before appending, so many stays at 121 bindings for the case that uses it
    // alone.
    auto withMany = [&](const Bytes& last) {
        std::vector<Bytes> list = many;
        list.push_back(last);
        return list;
    };
    // The limit is passed first and the fault comes after it, or in the same name in the last
    // case. The agent therefore has to check the part behind the limit as well before it echoes
    // it. The name 2b0683 ends with its continuation bit set, and 2b068001 starts an arc with an
    // empty group.
    struct Case { const char* what; Bytes datagram; bool answered; } cases[] = {
        {"long string, then a sound binding", setOf({big, binding(name, hex("020107"))}), true},
        {"121 bindings", setOf(many), true},
        {"a name of 129 arcs", setOf({deep, binding(name, hex("0500"))}), true},
        {"long string, then an integer of 5 bytes", setOf({big, binding(name, hex("02050100000000"))}), false},
        {"long string, then NULL with content", setOf({big, binding(name, hex("050100"))}), false},
        {"long string, then an address of 3 bytes", setOf({big, binding(name, hex("4003010203"))}), false},
        {"long string, then a counter of 6 bytes", setOf({big, binding(name, hex("4106000000000001"))}), false},
        {"long string, then an unknown value type", setOf({big, binding(name, hex("470100"))}), false},
        {"long string, then a name cut inside an arc", setOf({big, binding(hex("2b0683"), hex("0500"))}), false},
        {"long string, then a name padded with 0x80", setOf({big, binding(hex("2b068001"), hex("0500"))}), false},
        {"long string, then a value longer than its binding",
         setOf({big, tlv(0x30, tlv(0x06, name) + hex("020401")), binding(name, hex("0500"))}), false},
        {"121 bindings, then a malformed one", setOf(withMany(binding(name, hex("0200")))), false},
        {"a name of 129 arcs, then a malformed one", setOf({deep, binding(name, hex("40020102"))}), false},
        {"a name of 129 arcs cut inside an arc", setOf({binding(deepName + hex("81"), hex("0500"))}), false},
    };
    for (const auto& c : cases) {
        // Within the receive limit, so the outcome depends on the decoder and not on the size of
        // the datagram.
        ASSERT_LE(c.datagram.size(), 2048u) << c.what;
        uint32_t parse = counter(6), tooBigs = counter(20);
        ask(c.datagram);
        if (!c.answered) {
            EXPECT_TRUE(requests.sent.empty()) << c.what;
            EXPECT_EQ(counter(6), parse + 1) << c.what;
            continue;
        }
        ASSERT_EQ(requests.sent.size(), 1u) << c.what;
        // Searched as bytes, because the answer repeats the bindings that our own decoder refuses.
        const Bytes& answer = requests.sent[0].bytes;
        Bytes fields = hex("02012d 020101 020100");
        EXPECT_NE(std::search(answer.begin(), answer.end(), fields.begin(), fields.end()), answer.end()) << c.what;
        EXPECT_EQ(counter(20), tooBigs + 1) << c.what;
    }
}
