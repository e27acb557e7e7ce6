/*
 * Runs the socket layer against the real system, without mocks. One test drives the start counts
 * by switching the task id; the other sends a datagram between two loopback sockets and checks the
 * would-block error, the reported length and the sender's address. Both sockets come from one
 * helper, which also hands back the port the peer must send to.
 */
#include "winsock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

namespace ws = hubwinsock;

namespace {

sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = ws::htons(port);
    a.sin_addr.s_addr = ws::htonl(INADDR_LOOPBACK);
    return a;
}

// Port 0 lets the kernel choose a free port, so runs don't collide, and getsockname reads the
// choice back. Non-blocking mode makes a receive on an empty socket return at once instead of
// hanging the test.
ws::SOCKET boundSocket(uint16_t& port) {
    ws::SOCKET s = ws::socket(AF_INET, SOCK_DGRAM, 0);
    EXPECT_NE(s, ws::INVALID_SOCKET);
    uint32_t on = 1;
    EXPECT_EQ(ws::ioctlsocket(s, FIONBIO, &on), 0);
    sockaddr_in a = loopback(0);
    EXPECT_EQ(ws::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    int len = sizeof a;
    EXPECT_EQ(ws::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
    port = ws::ntohs(a.sin_port);
    return s;
}

}  // namespace

TEST(WinsockTest, StartsAreCountedPerTask) {
    ws::SetCurrentTaskForTest(4711);
    ws::WSADATA data{};
    EXPECT_EQ(ws::WSAStartup(ws::MAKEWORD(1, 0), &data), 0);
    EXPECT_EQ(ws::WSAStartup(ws::MAKEWORD(1, 0), &data), 0);
    EXPECT_EQ(ws::StartCountForTest(4711), 2);
    ws::SetCurrentTaskForTest(4712);
    EXPECT_EQ(ws::WSACleanup(), ws::SOCKET_ERROR);  // this task never started
    ws::SetCurrentTaskForTest(4711);
    EXPECT_EQ(ws::WSACleanup(), 0);
    EXPECT_EQ(ws::WSACleanup(), 0);
    EXPECT_EQ(ws::StartCountForTest(4711), 0);
    // The override is process-wide, so 0 puts the real id back for whatever runs next.
    ws::SetCurrentTaskForTest(0);
}

TEST(WinsockTest, NonBlockingReceiveTellsWouldBlockAndTrueLength) {
    uint16_t portA = 0, portB = 0;
    ws::SOCKET a = boundSocket(portA);
    ws::SOCKET b = boundSocket(portB);
    char buf[8];
    sockaddr_in from{};
    int fromLen = sizeof from;
    EXPECT_EQ(ws::recvfrom(b, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen),
              ws::SOCKET_ERROR);
    EXPECT_EQ(ws::WSAGetLastError(), ws::WSAEWOULDBLOCK);

    char big[20];
    std::memset(big, 'x', sizeof big);
    sockaddr_in to = loopback(portB);
    EXPECT_EQ(ws::sendto(a, big, sizeof big, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 20);
    // The length is both capacity and result, so it is set afresh before the next receive.
    fromLen = sizeof from;
    // The datagram is longer than the area: its true length comes back.
    EXPECT_EQ(ws::recvfrom(b, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen), 20);
    EXPECT_EQ(ws::ntohs(from.sin_port), portA);
    EXPECT_EQ(ws::ntohl(from.sin_addr.s_addr), static_cast<uint32_t>(INADDR_LOOPBACK));
    EXPECT_EQ(ws::closesocket(a), 0);
    EXPECT_EQ(ws::closesocket(b), 0);
}
