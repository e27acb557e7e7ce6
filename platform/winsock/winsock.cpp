/*
 * Maps a Winsock-style interface onto Linux socket calls. The socket wrappers turn a negative
 * result into SOCKET_ERROR through one helper, which keeps the error for WSAGetLastError. Start
 * counts live in a separate map keyed by task, and no socket call consults them. System calls
 * carry a leading :: because the plain name would find the wrapper itself.
 */
#include "winsock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <map>

namespace hubwinsock {

namespace {

int g_lastError = 0;
uint16_t g_testTask = 0;
std::map<uint16_t, int>& starts() {
    static std::map<uint16_t, int> counts;
    return counts;
}

// Must run straight after the failed call, before anything else can change errno. A zero errno
// becomes EIO, so a failure never reads back as no error.
int fail() {
    g_lastError = errno == EAGAIN ? WSAEWOULDBLOCK : errno;
    if (g_lastError == 0)
        g_lastError = EIO;
    return SOCKET_ERROR;
}

}  // namespace

int WSAStartup(uint16_t version, WSADATA* data) {
    if (data) {
        data->wVersion = version;
        data->wHighVersion = version;
    }
    ++starts()[GetCurrentTask()];
    return 0;
}

int WSACleanup() {
    auto it = starts().find(GetCurrentTask());
    if (it == starts().end() || it->second == 0) {
        g_lastError = EINVAL;
        return SOCKET_ERROR;
    }
    // Erasing at zero keeps only tasks with open starts in the map: after two starts, the first
    // cleanup leaves 1 and the second removes the entry.
    if (--it->second == 0)
        starts().erase(it);
    return 0;
}

int WSAGetLastError() { return g_lastError; }

SOCKET socket(int family, int type, int protocol) {
    int s = ::socket(family, type | SOCK_CLOEXEC, protocol);
    return s < 0 ? fail() : s;
}

int ioctlsocket(SOCKET s, uint32_t command, uint32_t* argument) {
    if (command != static_cast<uint32_t>(FIONBIO) || !argument) {
        g_lastError = EINVAL;
        return SOCKET_ERROR;
    }
    int flags = ::fcntl(s, F_GETFL, 0);
    if (flags < 0)
        return fail();
    // Only the O_NONBLOCK bit changes; the other status flags are written back as read.
    flags = *argument ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(s, F_SETFL, flags) < 0 ? fail() : 0;
}

int setsockopt(SOCKET s, int level, int option, const void* value, int length) {
    // The callers pass 16-bit flags; Linux wants an int.
    if (level == SOL_SOCKET && length == 2 && option != SO_LINGER) {
        // Widened as unsigned, so 0xFFFF arrives as 65535, not -1.
        int v = *static_cast<const uint16_t*>(value);
        return ::setsockopt(s, level, option, &v, sizeof v) < 0 ? fail() : 0;
    }
    return ::setsockopt(s, level, option, value, static_cast<socklen_t>(length)) < 0 ? fail() : 0;
}

int bind(SOCKET s, const sockaddr* address, int length) {
    return ::bind(s, address, static_cast<socklen_t>(length)) < 0 ? fail() : 0;
}

int sendto(SOCKET s, const void* data, int length, int flags, const sockaddr* to, int toLength) {
    // MSG_NOSIGNAL makes a broken stream connection come back as an error instead of raising
    // SIGPIPE.
    ssize_t n = ::sendto(s, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL, to,
                         static_cast<socklen_t>(toLength));
    return n < 0 ? fail() : static_cast<int>(n);
}

int recvfrom(SOCKET s, void* data, int length, int flags, sockaddr* from, int* fromLength) {
    socklen_t fl = fromLength ? static_cast<socklen_t>(*fromLength) : 0;
    // MSG_TRUNC makes Linux answer the datagram's true length, so that an
    // over-long datagram is seen as such instead of as a shorter one.
    ssize_t n = ::recvfrom(s, data, static_cast<size_t>(length), flags | MSG_TRUNC, from,
                           fromLength ? &fl : nullptr);
    if (n < 0)
        return fail();
    if (fromLength)
        *fromLength = static_cast<int>(fl);
    // A 20-byte datagram read into 8 bytes answers 20 with only 8 stored, so callers must compare
    // the result with length before using it as a byte count.
    return static_cast<int>(n);
}

int recv(SOCKET s, void* data, int length, int flags) {
    return recvfrom(s, data, length, flags, nullptr, nullptr);
}

int closesocket(SOCKET s) { return ::close(s) < 0 ? fail() : 0; }

int getsockname(SOCKET s, sockaddr* address, int* length) {
    socklen_t l = static_cast<socklen_t>(*length);
    if (::getsockname(s, address, &l) < 0)
        return fail();
    *length = static_cast<int>(l);
    return 0;
}

uint16_t htons(uint16_t v) { return ::htons(v); }
uint32_t htonl(uint32_t v) { return ::htonl(v); }
uint16_t ntohs(uint16_t v) { return ::ntohs(v); }
uint32_t ntohl(uint32_t v) { return ::ntohl(v); }

uint16_t GetCurrentTask() {
    if (g_testTask)
        return g_testTask;
    // XORs the two halves of the id: 70000 is 0x11170, so 0x1170 ^ 1 gives 4465. 65537 folds to 0
    // and becomes 1, because 0 stands for no override.
    uint32_t pid = static_cast<uint32_t>(::getpid());
    uint16_t folded = static_cast<uint16_t>((pid & 0xFFFF) ^ (pid >> 16));
    return folded ? folded : 1;
}

void SetCurrentTaskForTest(uint16_t task) { g_testTask = task; }

int StartCountForTest(uint16_t task) {
    auto it = starts().find(task);
    return it == starts().end() ? 0 : it->second;
}

}  // namespace hubwinsock
