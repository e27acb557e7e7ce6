// Windows Sockets as the agent framework's UDP transport calls it, over the
// POSIX socket calls. Every constant is the Linux one, by its symbolic name;
// a socket is a file descriptor and "no socket" is INVALID_SOCKET (-1).
#pragma once

#include <cstdint>

#include <errno.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

// The C library may make these macros; here they are functions of our own.
#undef htons
#undef htonl
#undef ntohs
#undef ntohl

namespace hubwinsock {

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

// The two errors the transport tells apart, and everything else.
constexpr int WSAEWOULDBLOCK = EWOULDBLOCK;
constexpr int WSAEMSGSIZE = EMSGSIZE;

// ioctlsocket takes the system's own FIONBIO as its non-blocking switch.

struct WSADATA {
    uint16_t wVersion;
    uint16_t wHighVersion;
};

constexpr uint16_t MAKEWORD(uint8_t low, uint8_t high) {
    return static_cast<uint16_t>(low | (high << 8));
}

// Starts are counted per task; WSACleanup fails for a task without one.
int WSAStartup(uint16_t version, WSADATA* data);
int WSACleanup();
int WSAGetLastError();

SOCKET socket(int family, int type, int protocol);
int ioctlsocket(SOCKET s, uint32_t command, uint32_t* argument);
int setsockopt(SOCKET s, int level, int option, const void* value, int length);
int bind(SOCKET s, const sockaddr* address, int length);
int sendto(SOCKET s, const void* data, int length, int flags, const sockaddr* to, int toLength);
// Receives one datagram. Answers the datagram's true length, which may be
// more than `length` (the rest is lost), or SOCKET_ERROR.
int recvfrom(SOCKET s, void* data, int length, int flags, sockaddr* from, int* fromLength);
int recv(SOCKET s, void* data, int length, int flags);
int closesocket(SOCKET s);
// The local address a socket is bound to (the port when bound to port 0).
int getsockname(SOCKET s, sockaddr* address, int* length);

uint16_t htons(uint16_t v);
uint32_t htonl(uint32_t v);
uint16_t ntohs(uint16_t v);
uint32_t ntohl(uint32_t v);

// The 16-bit handle of the calling task: the process id folded to 16 bits,
// unless a test has put another in its place (0 puts the real one back).
uint16_t GetCurrentTask();
void SetCurrentTaskForTest(uint16_t task);
// How many starts the task has that are not yet cleaned up.
int StartCountForTest(uint16_t task);

}  // namespace hubwinsock
