// The UDP transport and the agent on real loopback sockets.
#include <gtest/gtest.h>

#include <poll.h>

#include "agentcore/agent.h"
#include "helpers.h"
#include "winsock.h"

using namespace agentcore;
using namespace agentcore::testing;

namespace {
const CFIPADDRESS kLoopback(0x7F000001u);

bool waitFor(const UDPSOCKET& s) {
    pollfd p{s.WAIT_HANDLE(), POLLIN, 0};
    return ::poll(&p, 1, 2000) == 1;
}
}  // namespace

TEST(UdpSocketTest, TaskRecordsFollowTheSockets) {
    hubwinsock::SetCurrentTaskForTest(901);
    int before = SOCKET_TASKS().GetCount();
    {
        UDPSOCKET a(0, kLoopback);
        UDPSOCKET b(0, kLoopback);
        EXPECT_EQ(a.IS_VALID(), 1);
        EXPECT_EQ(SOCKET_TASKS().GetCount(), before + 2);
        EXPECT_EQ(hubwinsock::StartCountForTest(901), 2);
    }
    EXPECT_EQ(SOCKET_TASKS().GetCount(), before);
    EXPECT_EQ(hubwinsock::StartCountForTest(901), 0);
    hubwinsock::SetCurrentTaskForTest(0);
}

TEST(UdpSocketTest, AnInvalidSocketRefusesEverything) {
    UDPSOCKET taken(0, kLoopback);
    UDPSOCKET clash(taken.LOCAL_PORT(), kLoopback);  // the port is in use
    EXPECT_EQ(clash.IS_VALID(), 0);
    CFBUFFER b(4);
    AUTHINFO auth;
    EXPECT_EQ(clash.SOCKET_SEND(kLoopback, 9, b), rc::TRANSPORT_FAILURE);
    EXPECT_EQ(clash.SOCKET_LISTEN(auth, b), rc::TRANSPORT_FAILURE);
    EXPECT_EQ(clash.WAIT_HANDLE(), -1);
}

TEST(UdpSocketTest, DatagramBecomesTheBufferWindow) {
    UDPSOCKET a(0, kLoopback), b(0, kLoopback);
    AUTHINFO auth;
    ASN1BUFFER buffer(2048);
    EXPECT_EQ(b.SOCKET_LISTEN(auth, buffer), rc::NOTHING_RECEIVED);
    EXPECT_EQ(buffer.LENGTH(), 2048);

    CFBUFFER out(100);
    for (int i = 0; i < 100; ++i)
        out.PUT(static_cast<uint8_t>(i));
    ASSERT_EQ(a.SOCKET_SEND(kLoopback, b.LOCAL_PORT(), out), 1);
    ASSERT_TRUE(waitFor(b));
    ASSERT_EQ(b.SOCKET_LISTEN(auth, buffer), 1);
    EXPECT_EQ(buffer.LENGTH(), 100);
    EXPECT_EQ(buffer.POSITION(), 0);
    EXPECT_EQ(buffer.GET_BUFFER()[99], 99);
    EXPECT_EQ(static_cast<uint32_t>(auth.peerAddress), 0x7F000001u);
    EXPECT_EQ(auth.peerPort, a.LOCAL_PORT());

    // Longer than the receive area: seen as too long, not as a shorter one.
    CFBUFFER huge(5000);
    huge.SET_PTR_TO_END();
    ASSERT_EQ(a.SOCKET_SEND(kLoopback, b.LOCAL_PORT(), huge), 1);
    ASSERT_TRUE(waitFor(b));
    ASN1BUFFER second(2048);
    ASSERT_EQ(b.SOCKET_LISTEN(auth, second), 1);
    EXPECT_EQ(second.ERROR_DETECTED(), 1);
}

TEST(UdpSocketTest, AgentAnswersOverLoopback) {
    AGENTCORE_SETTINGS s;
    CONFIGURE(s);
    ASSERT_EQ(MORESOURCE::INITIALIZE(), 1);
    UDPSOCKET serverSocket(0, kLoopback), client(0, kLoopback);
    SNMPAGENT agent(&serverSocket, nullptr, nullptr);
    Bytes req = request(TAG_GET_REQUEST, "public", 99, {"1.3.6.1.2.1.11.1.0"});
    CFBUFFER out(static_cast<uint16_t>(req.size()));
    out.COPYIN(req.data(), static_cast<uint16_t>(req.size()));
    ASSERT_EQ(client.SOCKET_SEND(kLoopback, serverSocket.LOCAL_PORT(), out), 1);
    // The pass waits on the socket until the request is there.
    EXPECT_EQ(agent.HANDLE_ONCE(2000), 1);
    ASSERT_TRUE(waitFor(client));
    AUTHINFO auth;
    ASN1BUFFER reply(2048);
    ASSERT_EQ(client.SOCKET_LISTEN(auth, reply), 1);
    Reply r = decode(Bytes(reply.GET_BUFFER(), reply.GET_BUFFER() + reply.LENGTH()));
    EXPECT_EQ(r.id, 99);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(agent.HANDLE_ONCE(0), 0);
}

namespace {
// An agent whose traps all go to one other agent.
class PointedAgent : public SNMPAGENT {
public:
    PointedAgent(CFSOCKET* requests, CFSOCKET* trapsOut, uint32_t peer)
        : SNMPAGENT(requests, nullptr, trapsOut), peer_(peer) {}
    CFIPADDRESS MAP_TRAP_DESTINATION(const CFIPADDRESS&) override { return CFIPADDRESS(peer_); }

private:
    uint32_t peer_;
};
}  // namespace

// Two agents send their traps to each other's request port, with a
// community neither knows: a trap or an answer from a stranger raises no
// authentication trap, so one datagram cannot start a storm; only a request
// does, once.
TEST(UdpSocketTest, AgentsPointedAtEachOtherStartNoTrapStorm) {
    const uint32_t kFirst = 0x7F000001u, kSecond = 0x7F000002u;
    UDPSOCKET firstRequests(0, CFIPADDRESS(kFirst));
    ASSERT_EQ(firstRequests.IS_VALID(), 1);
    const uint16_t port = firstRequests.LOCAL_PORT();
    UDPSOCKET secondRequests(port, CFIPADDRESS(kSecond));
    ASSERT_EQ(secondRequests.IS_VALID(), 1);
    UDPSOCKET firstTraps(0, CFIPADDRESS(kFirst)), secondTraps(0, CFIPADDRESS(kSecond)), client(0, kLoopback);
    AGENTCORE_SETTINGS s;
    s.readCommunity = "public";
    s.writeCommunity = "private";
    s.trapPort = port;  // the request port of both
    CONFIGURE(s);
    ASSERT_EQ(MORESOURCE::INITIALIZE(), 1);
    MIB_T mib;
    const std::string row = "1.3.6.1.4.1.64999.1.52.2.1.";
    ASSERT_GE(mib.SET(CFOID((row + "1.1").c_str()), CFTV(CFSTRING("elsewhere"))), 0);
    ASSERT_GE(mib.SET(CFOID((row + "3.1").c_str()), CFTV(CFIPADDRESS(kSecond))), 0);
    ASSERT_GE(mib.SET(CFOID((row + "2.1").c_str()), CFTV(CFINTEGER(1))), 0);
    ASSERT_EQ(mib.SET(CFOID("1.3.6.1.2.1.11.30.0"), CFTV(CFINTEGER(1))), 1);
    PointedAgent first(&firstRequests, &firstTraps, kSecond), second(&secondRequests, &secondTraps, kFirst);

    auto send = [&](const Bytes& d, uint32_t to) {
        CFBUFFER out(static_cast<uint16_t>(d.size()));
        out.COPYIN(d.data(), static_cast<uint16_t>(d.size()));
        ASSERT_EQ(client.SOCKET_SEND(CFIPADDRESS(to), port, out), 1);
    };
    // A bounded number of passes of both agents; the traps they sent.
    auto run = [&]() {
        uint32_t before = SNMP_COUNTER(29);
        for (int round = 0; round < 100; ++round) {
            first.HANDLE_ONCE(2);
            second.HANDLE_ONCE(2);
        }
        return SNMP_COUNTER(29) - before;
    };
    ASN1SNMP_MESSAGE trap;
    trap.CREATE_TRAP(CFSTRING("stranger"), CFINTEGER(6), CFINTEGER(1));
    ASN1SNMP_MESSAGE response;
    response.SET_PDU(new ASN1SNMP_GETRESPONSE_PDU(CFINTEGER(3)));
    response.SET_COMMUNITY(CFSTRING("stranger"));
    ASN1SNMP_MESSAGE longTrap;
    longTrap.CREATE_TRAP(CFSTRING(std::string(1200, 'x').c_str()), CFINTEGER(6), CFINTEGER(1));
    uint32_t strangers = SNMP_COUNTER(4);
    send(encode(trap), kFirst);
    send(encode(response), kSecond);
    send(encode(longTrap), kFirst);
    EXPECT_EQ(run(), 0u);
    EXPECT_EQ(SNMP_COUNTER(4), strangers + 3);

    // A get from a stranger: one trap, which the other agent drops.
    strangers = SNMP_COUNTER(4);
    send(request(TAG_GET_REQUEST, "guess", 1, {"1.3.6.1.2.1.11.1.0"}), kFirst);
    EXPECT_EQ(run(), 1u);
    EXPECT_EQ(SNMP_COUNTER(4), strangers + 2);

    mib.SET(CFOID("1.3.6.1.2.1.11.30.0"), CFTV(CFINTEGER(2)));
    mib.SET(CFOID((row + "2.1").c_str()), CFTV(CFINTEGER(0)));
    CONFIGURE(AGENTCORE_SETTINGS());
}
