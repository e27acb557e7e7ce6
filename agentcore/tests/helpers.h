// Shared pieces of the agent framework's tests: a transport that tests fill
// and read, and the manager's side of a request.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "agentcore/agent.h"

namespace agentcore::testing {

using Bytes = std::vector<uint8_t>;

// Serves both directions: in FakeSocket's inbox the address and port are the sender's, in sent
// they are the destination the agent chose.
struct Datagram {
    uint32_t address;
    uint16_t port;
    Bytes bytes;
};

// Stands in for the network with two queues. Listening takes from the front of inbox; sending
// appends to sent, which the socket itself never empties, so a test that runs several passes
// clears it in between.
class FakeSocket : public CFSOCKET {
public:
    int16_t IS_VALID() const override { return 1; }
    int16_t SOCKET_SEND(const CFIPADDRESS& to, uint16_t port, CFBUFFER& buffer) override {
        sent.push_back({to, port, Bytes(buffer.GET_BUFFER(), buffer.GET_BUFFER() + buffer.LENGTH())});
        return 1;
    }
    int16_t SOCKET_LISTEN(AUTHINFO& auth, CFBUFFER& buffer, int16_t) override {
        // The number is ignored: both overloads return at once, even when inbox is empty.
        return SOCKET_LISTEN(auth, buffer);
    }
    int16_t SOCKET_LISTEN(AUTHINFO& auth, CFBUFFER& buffer) override {
        if (inbox.empty())
            return rc::NOTHING_RECEIVED;
        Datagram d = inbox.front();
        inbox.pop_front();
        auth.peerAddress = CFIPADDRESS(d.address);
        auth.peerPort = d.port;
        // A datagram the buffer does not take still counts as received and the call returns 1. The
        // length is passed as 16 bits, so deliver at most 65535 bytes.
        if (buffer.COPYIN(d.bytes.data(), static_cast<uint16_t>(d.bytes.size())) != 1)
            buffer.SET_PTR_TO_END();
        buffer.SET_CURRENT_TO_END();
        buffer.RESET_PTR();
        return 1;
    }
    void deliver(const Bytes& bytes, uint32_t from = 0x0A010102, uint16_t port = 1025) {
        inbox.push_back({from, port, bytes});
    }
    std::deque<Datagram> inbox;
    std::vector<Datagram> sent;
};

// Returns the message's bytes cut to the length used, or an empty vector when encoding fails or
// needs more than the 4096 bytes offered.
inline Bytes encode(const ASN1SNMP_MESSAGE& m) {
    Bytes out(4096);
    uint16_t used = 0;
    if (m.ENCODE_TO(out.data(), static_cast<uint16_t>(out.size()), used) != 1)
        return {};
    out.resize(used);
    return out;
}

// A request of `tag` with the given names (values NULL, or the given ones).
inline Bytes request(uint16_t tag, const std::string& community, int32_t id,
                     const std::vector<std::string>& names, const std::vector<CFTV>& values = {}) {
    ASN1SNMP_MESSAGE m;
    if (tag == TAG_GET_REQUEST)
        m.CREATE_GET_REQUEST(CFSTRING(community.c_str()), CFINTEGER(id));
    else if (tag == TAG_GETNEXT_REQUEST)
        m.CREATE_GETNEXT_REQUEST(CFSTRING(community.c_str()), CFINTEGER(id));
    else
        m.CREATE_SET_REQUEST(CFSTRING(community.c_str()), CFINTEGER(id));
    // values may be shorter than names: with three names and one value, the first binding gets the
    // value and the other two get NULL.
    for (size_t i = 0; i < names.size(); ++i)
        m.ADD_VARBIND(CFOID(names[i].c_str()), i < values.size() ? values[i] : CFTV(CFNULL()));
    return encode(m);
}

// An index, status of -1 means the decoded message did not supply that field; with ok false every
// field keeps its default.
struct Reply {
    bool ok = false;
    int16_t type = 0;
    int32_t id = 0, status = -1, index = -1;
    std::vector<std::string> names;
    std::vector<CFTV> values;
    CFSTRING community;
};

inline std::string text(const CFOID& o) {
    OSTREAM s;
    s << o;
    return s.TEXT().TEXT();
}

inline Reply decode(const Bytes& bytes) {
    Reply r;
    ASN1SNMP_MESSAGE m;
    if (m.DECODE_FROM(bytes.data(), static_cast<uint16_t>(bytes.size())) < 0)
        return r;
    r.ok = true;
    m.GET_PDU_TYPE(r.type);
    m.GET_COMMUNITY(r.community);
    CFINTEGER v;
    if (m.GET_PDU_REQUEST_ID(v) == 1) r.id = v;
    if (m.GET_PDU_ERROR_STATUS(v) == 1) r.status = v;
    if (m.GET_PDU_ERROR_INDEX(v) == 1) r.index = v;
    // GET_NEXT_VARBIND moves a position within the message, so reading has to start from the
    // beginning of the list.
    m.RESET_LIST_TO_BEGIN();
    CFOID name;
    CFTV value;
    while (m.GET_NEXT_VARBIND(name, value) == 1) {
        r.names.push_back(text(name));
        r.values.push_back(value);
    }
    return r;
}

// Reads digits in pairs and skips spaces between pairs: "0a 1b" gives 0x0A, 0x1B. A single digit
// left at the end is dropped, so "0a1" gives just 0x0A; a pair that does not start a hex number
// makes std::stoi throw.
inline Bytes hex(const std::string& h) {
    Bytes out;
    for (size_t i = 0; i + 1 < h.size();) {
        if (h[i] == ' ') { ++i; continue; }
        out.push_back(static_cast<uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Bytes an encoder wrote into a buffer (from its current position to the end).
inline Bytes written(const ASN1BUFFER& b) { return Bytes(b.ENCODED(), b.ENCODED() + b.ENCODED_LENGTH()); }

}  // namespace agentcore::testing
