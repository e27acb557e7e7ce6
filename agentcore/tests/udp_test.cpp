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
