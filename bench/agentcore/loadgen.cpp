// Load client: keeps a window of get or get-next requests in flight to one
// agent over loopback and counts the answers per second. Requests are
// encoded with the framework's own message classes, each with its own
// request-id, and an answer counts only when its request-id is one in flight.
//
//   agentcore_loadgen PORT SECONDS WINDOW get|next|set OID [COMMUNITY]
//
// A set request puts a text of its own into OID (a string object).
#include <arpa/inet.h>
#include <poll.h>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s PORT SECONDS WINDOW get|next OID [COMMUNITY]\n", argv[0]);
        return 2;
    }
    int port = std::atoi(argv[1]);
    double seconds = std::atof(argv[2]);
    int window = std::atoi(argv[3]);
    Mode mode = std::strcmp(argv[4], "next") == 0 ? NEXT : (std::strcmp(argv[4], "set") == 0 ? SET : GET);
    const char* oid = argv[5];
    const char* community = argc > 6 ? argv[6] : "public";

    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        std::perror("socket");
        return 1;
    }
    int rcv = 1 << 20;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);

    // A pool of pre-encoded requests; the request-id is the slot number
    // plus a generation, so a late answer is not counted twice.
    const int kSlots = window;
    std::vector<int32_t> inFlight(static_cast<size_t>(kSlots), -1);
    std::vector<double> sentAt(static_cast<size_t>(kSlots), 0);
    int32_t nextId = 1;
    long answered = 0, sent = 0, resent = 0;
    double start = now(), end = start + seconds;
    auto send = [&](int slot) {
        int32_t id = nextId++;
        std::vector<uint8_t> d = encodeRequest(mode, oid, community, id * 1024 + slot);
        inFlight[static_cast<size_t>(slot)] = id * 1024 + slot;
        sentAt[static_cast<size_t>(slot)] = now();
        ::send(s, d.data(), d.size(), 0);
        ++sent;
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
            if (m.DECODE_FROM(buf, static_cast<uint16_t>(n)) != static_cast<int16_t>(TAG_GET_RESPONSE))
                continue;
            CFINTEGER id;
            m.GET_PDU_REQUEST_ID(id);
            int slot = static_cast<int32_t>(id) & 1023;
            if (slot >= kSlots || inFlight[static_cast<size_t>(slot)] != static_cast<int32_t>(id))
                continue;
            ++answered;
            send(slot);
        }
        // A request lost for 200 ms is sent again in a new form.
        double t = now();
        for (int i = 0; i < kSlots; ++i)
            if (t - sentAt[static_cast<size_t>(i)] > 0.2) {
                ++resent;
                send(i);
            }
    }
    double took = now() - start;
    static const char* const names[] = {"get", "get-next", "set"};
    std::printf("%s %.0f answers/s (%ld answered, %ld sent, %ld resent, %.2f s)\n", names[mode],
                static_cast<double>(answered) / took, answered, sent, resent, took);
    return answered > 0 ? 0 : 1;
}
