// Load client: keeps a window of get or get-next requests in flight to one
// agent over loopback and counts the answers per second. Requests are
// encoded with the framework's own message classes, each with its own
// request-id, and an answer counts only when its request-id is one in flight.
//
//   agentcore_loadgen [--clients N] [--echo] PORT SECONDS WINDOW get|next|set OID [COMMUNITY]
//
// A set request puts a text of its own into OID (a string object). With
// --clients, N processes each keep their own window on their own socket
// and the answers of all are summed. With --echo, a datagram counts whatever
// its PDU type (the echo server sends the request back).
#include <arpa/inet.h>
#include <poll.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "agentcore/snmp.h"

using namespace agentcore;

namespace {

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

enum Mode { GET, NEXT, SET };

std::vector<uint8_t> encodeRequest(Mode mode, const char* oid, const char* community, int32_t id) {
    ASN1SNMP_MESSAGE m;
    if (mode == NEXT)
        m.CREATE_GETNEXT_REQUEST(CFSTRING(community), CFINTEGER(id));
    else if (mode == SET)
        m.CREATE_SET_REQUEST(CFSTRING(community), CFINTEGER(id));
    else
        m.CREATE_GET_REQUEST(CFSTRING(community), CFINTEGER(id));
    if (mode == SET) {
        char text[24];
        std::snprintf(text, sizeof text, "set %d", static_cast<int>(id));
        m.ADD_VARBIND(CFOID(oid), CFTV(CFSTRING(text)));
    } else {
        m.ADD_VARBIND(CFOID(oid), CFTV(CFNULL()));
    }
    std::vector<uint8_t> out(512);
    uint16_t used = 0;
    m.ENCODE_TO(out.data(), static_cast<uint16_t>(out.size()), used);
    out.resize(used);
    return out;
}

struct Counts {
    long answered = 0, sent = 0, resent = 0;
};

// One client: its own socket and window, for the given time.
Counts run(int port, double seconds, int window, Mode mode, const char* oid, const char* community, bool echo) {
    Counts c;
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        std::perror("socket");
        return c;
    }
    int rcv = 1 << 20;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);

    // A pool of pre-encoded requests; the request-id is the slot number
    // plus a generation, so a late answer is not counted twice.
    const int kSlots = window;
    std::vector<int32_t> inFlight(static_cast<size_t>(kSlots), -1);
    std::vector<double> sentAt(static_cast<size_t>(kSlots), 0);
    int32_t nextId = 1;
    double start = now(), end = start + seconds;
    auto send = [&](int slot) {
        int32_t id = nextId++;
        std::vector<uint8_t> d = encodeRequest(mode, oid, community, id * 1024 + slot);
        inFlight[static_cast<size_t>(slot)] = id * 1024 + slot;
        sentAt[static_cast<size_t>(slot)] = now();
        ::send(s, d.data(), d.size(), 0);
        ++c.sent;
    };
    for (int i = 0; i < kSlots; ++i)
        send(i);
    uint8_t buf[4096];
    while (now() < end) {
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            ssize_t n = ::recv(s, buf, sizeof buf, 0);
            if (n <= 0)
                continue;
            ASN1SNMP_MESSAGE m;
            int16_t type = m.DECODE_FROM(buf, static_cast<uint16_t>(n));
            if (type < 0 || (!echo && type != static_cast<int16_t>(TAG_GET_RESPONSE)))
                continue;
            CFINTEGER id;
            m.GET_PDU_REQUEST_ID(id);
            int slot = static_cast<int32_t>(id) & 1023;
            if (slot >= kSlots || inFlight[static_cast<size_t>(slot)] != static_cast<int32_t>(id))
                continue;
            ++c.answered;
            send(slot);
        }
        // A request lost for 200 ms is sent again in a new form.
        double t = now();
        for (int i = 0; i < kSlots; ++i)
            if (t - sentAt[static_cast<size_t>(i)] > 0.2) {
                ++c.resent;
                send(i);
            }
    }
    ::close(s);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 1;
    bool echo = false;
    int a = 1;
    for (; a < argc && argv[a][0] == '-' && argv[a][1] == '-'; ++a) {
        if (std::strcmp(argv[a], "--echo") == 0)
            echo = true;
        else if (std::strcmp(argv[a], "--clients") == 0 && a + 1 < argc)
            clients = std::atoi(argv[++a]);
    }
    if (argc - a < 5 || clients < 1) {
        std::fprintf(stderr, "usage: %s [--clients N] [--echo] PORT SECONDS WINDOW get|next|set OID [COMMUNITY]\n",
                     argv[0]);
        return 2;
    }
    int port = std::atoi(argv[a]);
    double seconds = std::atof(argv[a + 1]);
    int window = std::atoi(argv[a + 2]);
    Mode mode = std::strcmp(argv[a + 3], "next") == 0 ? NEXT : (std::strcmp(argv[a + 3], "set") == 0 ? SET : GET);
    const char* oid = argv[a + 4];
    const char* community = argc > a + 5 ? argv[a + 5] : "public";

    // Each client in a process of its own reports its counts through a pipe.
    double start = now();
    std::vector<int> pipes;
    for (int i = 0; i < clients; ++i) {
        int fds[2];
        if (::pipe(fds) != 0) {
            std::perror("pipe");
            return 1;
        }
        pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            Counts c = run(port, seconds, window, mode, oid, community, echo);
            ssize_t w = ::write(fds[1], &c, sizeof c);
            ::_exit(w == static_cast<ssize_t>(sizeof c) ? 0 : 1);
        }
        ::close(fds[1]);
        pipes.push_back(fds[0]);
    }
    Counts total;
    for (int fd : pipes) {
        Counts c;
        if (::read(fd, &c, sizeof c) == static_cast<ssize_t>(sizeof c)) {
            total.answered += c.answered;
            total.sent += c.sent;
            total.resent += c.resent;
        }
        ::close(fd);
    }
    while (::wait(nullptr) > 0) {
    }
    double took = now() - start;
    static const char* const names[] = {"get", "get-next", "set"};
    std::printf("%s %.0f answers/s (%d clients, %ld answered, %ld sent, %ld resent, %.2f s)\n", names[mode],
                static_cast<double>(total.answered) / took, clients, total.answered, total.sent, total.resent, took);
    return total.answered > 0 ? 0 : 1;
}
