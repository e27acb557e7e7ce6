// A hostile agent for the engines' tests: a raw UDP socket on a loopback
// address of its own, served from the message loop, that answers each
// request with whatever datagrams its script crafts (BER written by hand,
// so that it can be wrong in every way), from its own port or another one,
// at once or when the test lets them go.
#pragma once

#include <agentcore/snmp.h>

#include <arpa/inet.h>
#include <hubwin.h>
#include <wintest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "snmpcore.h"

namespace enginetest {

using Bytes = std::vector<uint8_t>;
using Arcs = std::vector<uint32_t>;

// ---- BER, by hand --------------------------------------------------------------
namespace ber {

inline Bytes tlv(uint8_t tag, const Bytes& content) {
    Bytes out{tag};
    size_t n = content.size();
    if (n < 0x80) {
        out.push_back(static_cast<uint8_t>(n));
    } else if (n < 0x100) {
        out.push_back(0x81);
        out.push_back(static_cast<uint8_t>(n));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.push_back(static_cast<uint8_t>(n));
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A signed number in its shortest two's complement form.
inline Bytes integer(int64_t v, uint8_t tag = 0x02) {
    Bytes content;
    for (;;) {
        content.insert(content.begin(), static_cast<uint8_t>(v & 0xFF));
        bool done = (v >= -128 && v <= 127);
        v >>= 8;
        if (done)
            break;
    }
    return tlv(tag, content);
}

// Counter (0x41), Gauge (0x42), TimeTicks (0x43): unsigned.
inline Bytes unsignedNumber(uint32_t v, uint8_t tag) { return integer(static_cast<int64_t>(v), tag); }

inline Bytes octets(const std::string& s, uint8_t tag = 0x04) { return tlv(tag, Bytes(s.begin(), s.end())); }

inline Bytes null() { return {0x05, 0x00}; }

// An identifier; no arcs gives an empty one.
inline Bytes oid(const Arcs& arcs) {
    Bytes content;
    auto arc = [&](uint32_t a) {
        Bytes b{static_cast<uint8_t>(a & 0x7F)};
        for (a >>= 7; a; a >>= 7)
            b.insert(b.begin(), static_cast<uint8_t>(0x80 | (a & 0x7F)));
        content.insert(content.end(), b.begin(), b.end());
    };
    if (arcs.size() >= 2) {
        arc(arcs[0] * 40 + arcs[1]);
        for (size_t i = 2; i < arcs.size(); ++i)
            arc(arcs[i]);
    }
    return tlv(0x06, content);
}

using Bound = std::pair<Arcs, Bytes>; // a name and its value, already coded

inline Bytes response(int32_t id, const std::vector<Bound>& bindings, int32_t status = 0, int32_t index = 0,
                      const std::string& community = "public") {
    Bytes list;
    for (const auto& [name, value] : bindings) {
        Bytes one = tlv(0x30, cat({oid(name), value}));
        list.insert(list.end(), one.begin(), one.end());
    }
    Bytes pdu = tlv(0xA2, cat({integer(id), integer(status), integer(index), tlv(0x30, list)}));
    return tlv(0x30, cat({integer(0), octets(community), pdu}));
}

} // namespace ber

// ---- The agent -----------------------------------------------------------------
// One request as it came.
struct Asked {
    int32_t id = 0;
    int16_t pduType = 0;
    std::vector<Arcs> names;
};

// One datagram of an answer.
struct Reply {
    Bytes bytes;
    bool fromOtherPort = false; // sent from a second socket of the agent's address
    bool held = false;          // kept until the test calls release()
};

class HostileAgent {
public:
    // host: the agent's loopback address in host order (127.0.0.x).
    explicit HostileAgent(uint32_t host = 0x7F000003) {
        fd_ = open(host, port_);
        uint16_t unused = 0;
        other_ = open(host, unused);
        ipv4_ = htonl(host);
        watch_ = hubwin::watchFd(fd_, POLLIN, [this](int, short) { serve(); });
        setenv(portVariable().c_str(), std::to_string(port_).c_str(), 1);
        hubsnmp::reloadSettings();
    }
    ~HostileAgent() {
        hubwin::unwatchFd(watch_);
        close(fd_);
        close(other_);
        unsetenv(portVariable().c_str());
        hubsnmp::reloadSettings();
    }
    HostileAgent(const HostileAgent&) = delete;
    HostileAgent& operator=(const HostileAgent&) = delete;

    uint16_t port() const { return port_; }
    uint32_t ipv4() const { return ipv4_; } // as stored
    // The answers to one request (none: the agent is silent).
    std::function<std::vector<Reply>(const Asked&)> script;
    std::vector<Asked> asked;

    // Sends what was held, in the order it was crafted.
    void release() {
        auto held = std::move(held_);
        held_.clear();
        for (auto& [reply, to] : held)
            send(reply, to);
    }

private:
    static int open(uint32_t host, uint16_t& port) {
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(host);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        return fd;
    }
    std::string portVariable() const {
        uint32_t h = ntohl(ipv4_);
        return "HUBDESK_PORT_" + std::to_string(h >> 24) + "_" + std::to_string((h >> 16) & 0xFF) + "_" +
               std::to_string((h >> 8) & 0xFF) + "_" + std::to_string(h & 0xFF);
    }
    void send(const Reply& r, const sockaddr_in& to) {
        sendto(r.fromOtherPort ? other_ : fd_, r.bytes.data(), r.bytes.size(), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    void serve() {
        static uint8_t buf[65536];
        for (;;) {
            sockaddr_in from = {};
            socklen_t len = sizeof from;
            ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0)
                return;
            agentcore::ASN1SNMP_MESSAGE m;
            if (m.DECODE_FROM(buf, static_cast<uint16_t>(n)) < 0)
                continue;
            Asked a;
            agentcore::CFINTEGER id;
            m.GET_PDU_REQUEST_ID(id);
            a.id = id;
            m.GET_PDU_TYPE(a.pduType);
            m.RESET_LIST_TO_BEGIN();
            agentcore::CFOID name;
            agentcore::CFTV value;
            while (m.GET_NEXT_VARBIND(name, value) == 1) {
                a.names.emplace_back(name.ARCS(), name.ARCS() + name.LENGTH());
                name.CLEAR();
            }
            asked.push_back(a);
            if (!script)
                continue;
            for (auto& r : script(a)) {
                if (r.held)
                    held_.emplace_back(r, from);
                else
                    send(r, from);
            }
        }
    }
    int fd_ = -1;
    int other_ = -1;
    int watch_ = 0;
    uint16_t port_ = 0;
    uint32_t ipv4_ = 0;
    std::vector<std::pair<Reply, sockaddr_in>> held_;
};

// A test name from a case's description: its letters and digits.
inline std::string caseName(const char* what) {
    std::string name;
    for (const char* p = what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

// Timeout and Retries lowered while it lives (seconds and attempts after
// the first), so that the manual clock runs a silent agent's time-outs,
// and the socket patience lowered, so that a pump gives up soon on an
// attempt the agent leaves unanswered (an answering agent on loopback is
// there at once).
struct QuickTimeouts {
    QuickTimeouts(const char* timeout = "1", const char* retries = "1") {
        setenv("HUBDESK_TIMEOUT", timeout, 1);
        setenv("HUBDESK_RETRIES", retries, 1);
        hubsnmp::reloadSettings();
        wintest::setSocketPatience(100);
    }
    ~QuickTimeouts() {
        unsetenv("HUBDESK_TIMEOUT");
        unsetenv("HUBDESK_RETRIES");
        hubsnmp::reloadSettings();
        wintest::restoreSocketPatience();
    }
    QuickTimeouts(const QuickTimeouts&) = delete;
    QuickTimeouts& operator=(const QuickTimeouts&) = delete;
};

} // namespace enginetest
