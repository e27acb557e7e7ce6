// The UDP transport over Windows Sockets.
#include <cstring>

#include "agentcore/agent.h"
#include "winsock.h"

namespace agentcore {

namespace ws = hubwinsock;

namespace {

bool taskHasRecord(uint16_t task) {
    // GetNext returns the record at pos and moves pos on, to null after the last one, which ends
    // the loop.
    hubmfc::POSITION pos = SOCKET_TASKS().GetHeadPosition();
    while (pos)
        if (static_cast<SOCKETTASK*>(SOCKET_TASKS().GetNext(pos))->task == task)
            return true;
    return false;
}

// Deletes one record even when the task has several, since every opened socket added its own. The
// position is kept in at because GetNext has already moved pos on when the match is found.
void removeFirstRecord(uint16_t task) {
    hubmfc::CObList& list = SOCKET_TASKS();
    hubmfc::POSITION pos = list.GetHeadPosition();
    while (pos) {
        hubmfc::POSITION at = pos;
        auto* record = static_cast<SOCKETTASK*>(list.GetNext(pos));
        if (record->task == task) {
            list.RemoveAt(at);
            delete record;
            return;
        }
    }
}

}  // namespace

UDPSOCKET::UDPSOCKET(uint16_t port) { open(port, 0); }

UDPSOCKET::UDPSOCKET(uint16_t port, const CFIPADDRESS& local) { open(port, local); }

// Builds the socket in steps and returns at the first failure. valid_ is set only once bind has
// succeeded, and sending and receiving refuse to work without it. The destructor releases what was
// reached, going by socket_ and started_. A local address of 0 binds to all interfaces, and port 0
// lets the socket layer choose.
void UDPSOCKET::open(uint16_t port, uint32_t local) {
    area_ = static_cast<uint8_t*>(LocalAlloc(ZERO_FILL, RECEIVE_AREA));
    if (!area_)
        return;
    uint16_t task = ws::GetCurrentTask();
    if (!taskHasRecord(task)) {
        ws::WSADATA data{};
        if (ws::WSAStartup(ws::MAKEWORD(1, 0), &data) != 0)
            return;
    } else {
        // Every socket holds one start, so that each close can release one.
        ws::WSADATA data{};
        ws::WSAStartup(ws::MAKEWORD(1, 0), &data);
    }
    // Set before the socket is created, so that a failure further down still gets its WSACleanup
    // and has its record removed.
    started_ = true;
    SOCKET_TASKS().AddTail(new SOCKETTASK(task));
    socket_ = ws::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket_ == ws::INVALID_SOCKET)
        return;
    // SOCKET_LISTEN depends on this mode: with nothing waiting, recvfrom must fail at once with
    // WSAEWOULDBLOCK instead of holding up the caller.
    uint32_t nonBlocking = 1;
    if (ws::ioctlsocket(socket_, FIONBIO, &nonBlocking) != 0)
        return;
    // Broadcast stays off: trap destinations are single hosts.
    linger off{0, 0};
    if (ws::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &off, sizeof off) != 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ws::htons(port);
    address.sin_addr.s_addr = ws::htonl(local);
    if (ws::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        valid_ = 1;
}

// The socket is closed while the socket layer is still started, so WSACleanup comes after it. The
// record is found by the current task, so the object has to be destroyed in the task that opened
// it.
UDPSOCKET::~UDPSOCKET() {
    if (socket_ != ws::INVALID_SOCKET)
        ws::closesocket(socket_);
    if (started_) {
        removeFirstRecord(ws::GetCurrentTask());
        ws::WSACleanup();
    }
    LocalFree(area_);
}

// Asks the socket layer instead of keeping the number given to open, so it also tells the port
// chosen when that number was 0. A result of 0 means the port could not be found.
uint16_t UDPSOCKET::LOCAL_PORT() const {
    if (socket_ == ws::INVALID_SOCKET)
        return 0;
    sockaddr_in address{};
    int length = sizeof address;
    if (ws::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ws::ntohs(address.sin_port);
}

int16_t UDPSOCKET::SOCKET_SEND(const CFIPADDRESS& to, uint16_t port, CFBUFFER& buffer) {
    if (!valid_)
        return rc::TRANSPORT_FAILURE;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // CFIPADDRESS and the port arguments are in host order; they are turned to network order here
    // and back again in SOCKET_LISTEN.
    address.sin_port = ws::htons(port);
    address.sin_addr.s_addr = ws::htonl(to);
    int n = ws::sendto(socket_, buffer.GET_BUFFER(), buffer.LENGTH(), 0,
                       reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (n >= 0)
        return 1;
    // A datagram that is too big gets its own code, so the caller can tell it from a failing
    // transport.
    return ws::WSAGetLastError() == ws::WSAEMSGSIZE ? rc::DATAGRAM_TOO_LONG : rc::TRANSPORT_FAILURE;
}

int16_t UDPSOCKET::SOCKET_LISTEN(AUTHINFO&, CFBUFFER&, int16_t) { return rc::TRANSPORT_FAILURE; }

int16_t UDPSOCKET::SOCKET_LISTEN(AUTHINFO& auth, CFBUFFER& buffer) {
    if (!valid_)
        return rc::TRANSPORT_FAILURE;
    sockaddr_in from{};
    int fromLength = sizeof from;
    int n = ws::recvfrom(socket_, area_, RECEIVE_AREA, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0)
        return ws::WSAGetLastError() == ws::WSAEWOULDBLOCK ? rc::NOTHING_RECEIVED : rc::TRANSPORT_FAILURE;
    // The sender is recorded before the length is looked at, so auth names the peer even when an
    // empty datagram is reported as a failure.
    auth.peerAddress = CFIPADDRESS(ws::ntohl(from.sin_addr.s_addr));
    auth.peerPort = ws::ntohs(from.sin_port);
    if (n == 0)
        return rc::TRANSPORT_FAILURE;
    // A datagram longer than the buffer (or than the receive area, whose
    // true length the socket layer still tells) leaves the buffer's status
    // at -4017, which the agent treats as a buffer failure.
    if (n > RECEIVE_AREA || buffer.COPYIN(area_, static_cast<uint16_t>(n)) != 1) {
        buffer.SET_PTR_TO_END();
        buffer.SET_STATUS(rc::BUFFER_RANGE);
    }
    buffer.SET_CURRENT_TO_END();
    buffer.RESET_PTR();
    // The result is 1 for an over-long datagram too, so the caller has to look at the buffer's
    // status as well.
    return 1;
}

}  // namespace agentcore
