// Fuzz target: one datagram through message decoding (which must re-encode
// to the same bytes) and through a whole agent pass (whose answer, if any,
// must be a well-formed get-response to the same request).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "agentcore/agent.h"
#include "helpers.h"

using namespace agentcore;
using namespace agentcore::testing;

namespace {

// The library starts before any object of the world is made.
struct StartUp {
    StartUp() {
        AGENTCORE_SETTINGS s;
        s.readCommunity = "public";
        s.writeCommunity = "private";
        CONFIGURE(s);
        MORESOURCE::MAIN_INITIALIZE();
        MORESOURCE::INITIALIZE();
    }
};

struct World : StartUp {
    MO_INTEGER integer{CFOID("1.3.6.1.4.1.64999.9.1"), MO_READWRITE, CFINTEGER(1)};
    MO_STRING string{CFOID("1.3.6.1.4.1.64999.9.2"), MO_READWRITE, CFSTRING("s")};
    MO_ENUM choice{CFOID("1.3.6.1.4.1.64999.9.3"), MO_READWRITE, CFINTEGER(1), 1, 2, nullptr};
    MO_OPAQUE opaque{CFOID("1.3.6.1.4.1.64999.9.4"), MO_READWRITE, CFOPAQUE("o")};
    MO_COUNTER counter{CFOID("1.3.6.1.4.1.64999.9.5"), MO_READONLY, CFCOUNTER(0xFFFFFFFFu)};
    MO_OID oid{CFOID("1.3.6.1.4.1.64999.9.6"), MO_READWRITE, CFOID("1.3")};
    char text[8] = "abc";
    MO_INDIRECT indirect{CFOID("1.3.6.1.4.1.64999.9.7"), MO_READWRITE, CFVT_STRING, 8, text, nullptr};
    MO_GAUGE gauge{CFOID("1.3.6.1.4.1.64999.9.9"), MO_READWRITE, CFGAUGE(3u)};
    MO_IPADDRESS ip{CFOID("1.3.6.1.4.1.64999.9.11"), MO_READWRITE, CFIPADDRESS(1u)};
    FakeSocket requests, trapsOut;
    SNMPAGENT agent{&requests, nullptr, &trapsOut};
};

World& world() {
    static World* w = new World();
    return *w;
}

void check(bool ok) {
    if (!ok)
        std::abort();
}

// An identifier's content, by its bytes: every arc ends, none is padded
// with a leading 0x80, none is beyond 32 bits; its number of arcs, or -1.
int arcsOf(const uint8_t* p, const uint8_t* end) {
    int arcs = 0;
    while (p < end) {
        if (*p == 0x80)
            return -1;
        uint64_t arc = 0;
        bool ended = false;
        while (p < end && !ended) {
            arc = (arc << 7) | (*p & 0x7F);
            ended = !(*p++ & 0x80);
        }
        if (!ended || arc > 0xFFFFFFFFull + (arcs == 0 ? 80u : 0u))
            return -1;
        arcs += arcs == 0 ? 2 : 1;
    }
    return arcs;
}

// One item of a binding: an identifier of more arcs than a name holds is
// judged by its bytes, anything else by its decoder without a string limit.
bool soundItem(ASN1BUFFER& b, const uint8_t* end, bool isName) {
    if (b.CURRENT() >= end)
        return false;
    const uint8_t* start = b.CURRENT();
    uint16_t tag = 0, length = 0;
    if (b.DECODE_TYPE_LENGTH(tag, length) != 1 || b.CURRENT() + length > end)
        return false;
    if (tag == 0x06 && arcsOf(b.CURRENT(), b.CURRENT() + length) > CFOID::MAX_IDS) {
        b.SET_CURRENT(b.CURRENT() + length);
        return true;
    }
    if (isName && tag != 0x06)
        return false;
    b.SET_CURRENT(const_cast<uint8_t*>(start));
    bool known = false;
    ASN1SMI_OBJECTSYNTAX* item = NewSyntaxForTag(static_cast<int16_t>(tag), known);
    bool ok = item && item->DECODE(b) == 1 && b.CURRENT() <= end;
    delete item;
    return ok;
}

// A tooBig answer the decoder stopped in at one of its limits: past the
// limit each binding, taken on its own, must still be well-formed.
bool soundPastTheLimit(const Bytes& answer) {
    ASN1BUFFER b(static_cast<uint16_t>(answer.size()));
    b.FILL(answer.data(), static_cast<uint16_t>(answer.size()));
    b.SET_STRING_LIMIT(0xFFFF);
    uint16_t tag = 0, length = 0;
    ASN1INTEGER version, id, status, index;
    ASN1STRING community;
    if (b.DECODE_TYPE_LENGTH(tag, length) != 1 || tag != 0x30 || version.DECODE(b) != 1 ||
        community.DECODE(b) != 1 || b.DECODE_TYPE_LENGTH(tag, length) != 1 || tag != TAG_GET_RESPONSE ||
        id.DECODE(b) != 1 || status.DECODE(b) != 1 || static_cast<int32_t>(status) != SNMP_TOOBIG ||
        index.DECODE(b) != 1 || b.DECODE_TYPE_LENGTH(tag, length) != 1 || tag != 0x30 ||
        b.CURRENT() + length != b.END())
        return false;
    while (b.CURRENT() < b.END()) {
        if (b.DECODE_TYPE_LENGTH(tag, length) != 1 || tag != 0x30)
            return false;
        const uint8_t* end = b.CURRENT() + length;
        if (!soundItem(b, end, true) || !soundItem(b, end, false) || b.CURRENT() != end)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    World& w = world();

    // Decoding: what decodes encodes again to exactly the same bytes, or
    // (for items the encoder writes in a shorter form) to bytes that decode
    // to the same message.
    ASN1SNMP_MESSAGE message;
    int16_t r = size <= 2048 ? message.DECODE_FROM(data, static_cast<uint16_t>(size)) : rc::TOO_BIG;
    if (r >= 0) {
        Bytes again = encode(message);
        check(!again.empty());
        ASN1SNMP_MESSAGE second;
        check(second.DECODE_FROM(again.data(), static_cast<uint16_t>(again.size())) == r);
        check(encode(second) == again);
    }

    // A whole agent pass.
    w.requests.sent.clear();
    w.trapsOut.sent.clear();
    w.requests.deliver(Bytes(data, data + size));
    check(w.agent.HANDLE_ONCE(0) == 1);
    check(w.requests.sent.size() <= 1);
    for (const Datagram& d : w.requests.sent) {
        check(d.bytes.size() <= 2048);
        ASN1SNMP_MESSAGE answer;
        int16_t t = answer.DECODE_FROM(d.bytes.data(), static_cast<uint16_t>(d.bytes.size()));
        // A tooBig answer carries the request's bindings as they came, which
        // may hold items over the decoder's limits, but only well-formed ones.
        check(t == static_cast<int16_t>(TAG_GET_RESPONSE) || t == rc::TOO_BIG);
        if (t < 0) {
            check(soundPastTheLimit(d.bytes));
            continue;
        }
        CFINTEGER id, status;
        answer.GET_PDU_REQUEST_ID(id);
        answer.GET_PDU_ERROR_STATUS(status);
        check(static_cast<int32_t>(status) >= 0 && static_cast<int32_t>(status) <= 5);
        if (r >= 0) {
            CFINTEGER asked;
            message.GET_PDU_REQUEST_ID(asked);
            check(static_cast<int32_t>(asked) == static_cast<int32_t>(id));
        }
    }
    return 0;
}
