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
        // may hold values too big for the decoder.
        check(t == static_cast<int16_t>(TAG_GET_RESPONSE) || t == rc::TOO_BIG);
        if (t < 0)
            continue;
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
