// The SNMP message: version, community and one PDU.
#include "agentcore/mib.h"
#include "agentcore/snmp.h"
#include "agentcore/streams.h"

namespace agentcore {

ASN1SNMP_MESSAGE::ASN1SNMP_MESSAGE(const ASN1SNMP_MESSAGE& other)
    : version_(other.version_), community_(other.community_) {
    // A message deletes its pdu_ itself, so a copy takes the object VIRTUAL_NEW returns and not
    // the shared pointer.
    pdu_ = other.pdu_ ? other.pdu_->VIRTUAL_NEW() : nullptr;
}

ASN1SNMP_MESSAGE& ASN1SNMP_MESSAGE::operator=(const ASN1SNMP_MESSAGE& other) {
    // Without this test, self-assignment would delete the PDU and then call VIRTUAL_NEW on it.
    if (this == &other)
        return *this;
    version_ = other.version_;
    community_ = other.community_;
    delete pdu_;
    pdu_ = other.pdu_ ? other.pdu_->VIRTUAL_NEW() : nullptr;
    return *this;
}

int16_t ASN1SNMP_MESSAGE::DECODE(ASN1BUFFER& b) {
    uint16_t tag = 0, length = 0;
    if (b.DECODE_TYPE_LENGTH(tag, length) != 1)
        return rc::BAD_TAG_LENGTH;
    if (tag != TAG_SEQUENCE)
        return rc::WRONG_TAG;
    // Where the sequence claims to end; it is compared with the real end only once the PDU has
    // been read.
    const uint8_t* end = b.CURRENT() + length;
    int16_t r = version_.DECODE(b);
    if (r < 0)
        return r;
    if ((r = community_.DECODE(b)) < 0)
        return r;
    b.MARK_PDU_TYPE();
    int16_t pduTag = b.ASN1_TYPE_CHECK();
    delete pdu_;
    // Cleared before the switch, so that an unknown tag leaves the message without a PDU and not
    // with a deleted one.
    pdu_ = nullptr;
    switch (pduTag) {
    case TAG_GET_REQUEST: pdu_ = new ASN1SNMP_GETREQUEST_PDU(); break;
    case TAG_GETNEXT_REQUEST: pdu_ = new ASN1SNMP_GETNEXTREQUEST_PDU(); break;
    case TAG_GET_RESPONSE: pdu_ = new ASN1SNMP_GETRESPONSE_PDU(); break;
    case TAG_SET_REQUEST: pdu_ = new ASN1SNMP_SETREQUEST_PDU(); break;
    case TAG_TRAP: pdu_ = new ASN1SNMP_TRAP_PDU(); break;
    default: return rc::WRONG_TAG;
    }
    if (!pdu_)
        return rc::NO_MEMORY;
    if ((r = pdu_->DECODE(b)) < 0)
        return r;
    // The message fills the datagram exactly: nothing may trail it.
    if (b.CURRENT() != end || end != b.END())
        return rc::BAD_TAG_LENGTH;
    // Success is the PDU's tag, not 1, so the caller learns the request type; failures are
    // negative.
    return pduTag;
}

int16_t ASN1SNMP_MESSAGE::RESOLVE(AUTHINFO& auth) {
    if (!pdu_)
        return rc::NO_PDU;
    // Set before the PDU resolves, so that the community is there when its RESOLVE receives auth.
    auth.community = community_;
    return pdu_->RESOLVE(auth);
}

int16_t ASN1SNMP_MESSAGE::ENCODE(ASN1BUFFER& b) const {
    if (!pdu_)
        return rc::NO_PDU;
    int16_t r;
    // The buffer fills from its end towards its start, so the fields go in last to first: PDU,
    // community, version. The sequence header comes last, when the length of its content is known.
    if ((r = pdu_->ENCODE(b)) < 0 || (r = community_.ENCODE(b)) < 0 || (r = version_.ENCODE(b)) < 0)
        return r;
    return b.ENCODE_TYPE_LENGTH(TAG_SEQUENCE);
}

int16_t ASN1SNMP_MESSAGE::ENCODE_RESPONSE(ASN1BUFFER& b) const {
    int16_t type = 0;
    // A trap has no response, so it is refused here, while ENCODE accepts it. A message without a
    // PDU falls through to ENCODE, which reports NO_PDU.
    if (pdu_ && pdu_->GET_PDU_TYPE(type) == 1 && type == static_cast<int16_t>(TAG_TRAP))
        return rc::WRONG_TAG;
    return ENCODE(b);
}

int16_t ASN1SNMP_MESSAGE::DECODE_FROM(const void* bytes, uint16_t n, uint16_t stringLimit) {
    // The buffer gets the datagram's own size, so that DECODE's test against END() catches bytes
    // left over after the message.
    ASN1BUFFER b(n);
    if (b.ERROR_DETECTED())
        return rc::NO_MEMORY;
    b.FILL(bytes, n);
    b.SET_STRING_LIMIT(stringLimit);
    int16_t r = DECODE(b);
    // The buffer keeps its own error flag, which can be set although the decoding steps returned
    // success.
    if (r >= 0 && b.ERROR_DETECTED())
        return rc::BAD_TAG_LENGTH;
    return r;
}

int16_t ASN1SNMP_MESSAGE::ENCODE_TO(void* area, uint16_t size, uint16_t& used) const {
    // Cleared first, so each failure below reports no bytes used.
    used = 0;
    ASN1BUFFER b(size);
    if (b.ERROR_DETECTED())
        return rc::NO_MEMORY;
    // Encoding runs backwards, so the pointer has to start at the end.
    b.SET_PTR_TO_END();
    int16_t r = ENCODE(b);
    if (r < 0)
        return r;
    if (b.ERROR_DETECTED())
        return rc::BUFFER_RANGE;
    used = b.ENCODED_LENGTH();
    // area is written only after the whole message was encoded without error; it must hold size
    // bytes.
    b.COPYOUT(area, used);
    return 1;
}

// Takes ownership of pdu and deletes the one held before. A null pdu means that the caller's new
// failed: the message is then left without a PDU, and later calls answer NO_PDU.
int16_t ASN1SNMP_MESSAGE::create(const CFSTRING& community, ASN1SNMP_PDUS* pdu) {
    community_ = community;
    delete pdu_;
    pdu_ = pdu;
    return pdu ? 1 : rc::NO_MEMORY;
}

int16_t ASN1SNMP_MESSAGE::CREATE_GET_REQUEST(const CFSTRING& c, const CFINTEGER& id) {
    return create(c, new ASN1SNMP_GETREQUEST_PDU(id));
}
int16_t ASN1SNMP_MESSAGE::CREATE_GETNEXT_REQUEST(const CFSTRING& c, const CFINTEGER& id) {
    return create(c, new ASN1SNMP_GETNEXTREQUEST_PDU(id));
}
int16_t ASN1SNMP_MESSAGE::CREATE_SET_REQUEST(const CFSTRING& c, const CFINTEGER& id) {
    return create(c, new ASN1SNMP_SETREQUEST_PDU(id));
}
int16_t ASN1SNMP_MESSAGE::CREATE_TRAP(const CFSTRING& c, const CFINTEGER& g, const CFINTEGER& s) {
    return create(c, new ASN1SNMP_TRAP_PDU(g, s));
}
int16_t ASN1SNMP_MESSAGE::CREATE_TRAP(const CFSTRING& c, const CFINTEGER& g, const CFINTEGER& s,
                                      const CFOID& enterprise) {
    return create(c, new ASN1SNMP_TRAP_PDU(g, s, enterprise));
}

// Expands to a test and a return, so it has to be the whole body of a method. It lets callers use
// a message without a PDU and get NO_PDU back.
#define AGENTCORE_FORWARD(CALL) \
    if (!pdu_)                  \
        return rc::NO_PDU;      \
    return pdu_->CALL

int16_t ASN1SNMP_MESSAGE::ADD_VARBIND(const CFOID& n) { AGENTCORE_FORWARD(ADD_VARBIND(n)); }
int16_t ASN1SNMP_MESSAGE::ADD_VARBIND(const CFOID& n, const CFTV& v) { AGENTCORE_FORWARD(ADD_VARBIND(n, v)); }
int16_t ASN1SNMP_MESSAGE::SET_PDU_REQUEST_ID(const CFINTEGER& v) { AGENTCORE_FORWARD(SET_PDU_REQUEST_ID(v)); }
int16_t ASN1SNMP_MESSAGE::SET_TRAP_AGENT_ADDR(const CFIPADDRESS& v) { AGENTCORE_FORWARD(SET_TRAP_AGENT_ADDR(v)); }
int16_t ASN1SNMP_MESSAGE::SET_TRAP_TIME_STAMP(const CFTIMETICKS& v) { AGENTCORE_FORWARD(SET_TRAP_TIME_STAMP(v)); }
int16_t ASN1SNMP_MESSAGE::GET_PDU_TYPE(int16_t& v) const { AGENTCORE_FORWARD(GET_PDU_TYPE(v)); }
int16_t ASN1SNMP_MESSAGE::GET_PDU_REQUEST_ID(CFINTEGER& v) const { AGENTCORE_FORWARD(GET_PDU_REQUEST_ID(v)); }
int16_t ASN1SNMP_MESSAGE::GET_PDU_ERROR_STATUS(CFINTEGER& v) const { AGENTCORE_FORWARD(GET_PDU_ERROR_STATUS(v)); }
int16_t ASN1SNMP_MESSAGE::GET_PDU_ERROR_INDEX(CFINTEGER& v) const { AGENTCORE_FORWARD(GET_PDU_ERROR_INDEX(v)); }
int16_t ASN1SNMP_MESSAGE::GET_TRAP_ENTERPRISE(CFOID& v) const { AGENTCORE_FORWARD(GET_TRAP_ENTERPRISE(v)); }
int16_t ASN1SNMP_MESSAGE::GET_TRAP_AGENT_ADDR(CFIPADDRESS& v) const { AGENTCORE_FORWARD(GET_TRAP_AGENT_ADDR(v)); }
int16_t ASN1SNMP_MESSAGE::GET_TRAP_GENERIC(CFINTEGER& v) const { AGENTCORE_FORWARD(GET_TRAP_GENERIC(v)); }
int16_t ASN1SNMP_MESSAGE::GET_TRAP_SPECIFIC(CFINTEGER& v) const { AGENTCORE_FORWARD(GET_TRAP_SPECIFIC(v)); }
int16_t ASN1SNMP_MESSAGE::GET_TRAP_TIME_STAMP(CFTIMETICKS& v) const { AGENTCORE_FORWARD(GET_TRAP_TIME_STAMP(v)); }
int16_t ASN1SNMP_MESSAGE::RESET_LIST_TO_BEGIN() { AGENTCORE_FORWARD(RESET_LIST_TO_BEGIN()); }
int16_t ASN1SNMP_MESSAGE::GET_NEXT_VARBIND(CFOID& n, CFTV& v) { AGENTCORE_FORWARD(GET_NEXT_VARBIND(n, v)); }
int16_t ASN1SNMP_MESSAGE::GET_NUM_VARBINDS(int16_t& c) const { AGENTCORE_FORWARD(GET_NUM_VARBINDS(c)); }

#undef AGENTCORE_FORWARD

OSTREAM& operator<<(OSTREAM& os, const ASN1SNMP_MESSAGE& m) {
    os << "SNMP Message ::=\n\t{\n\t\tversion ";
    // SNMP version 1 is encoded as 0.
    os << (static_cast<int32_t>(m.version_) == 0 ? "version-1,\n" : "unknown,\n");
    os << "\t\tcommunity \"";
    os << static_cast<const CFSTRING&>(m.community_).TEXT();
    os << "\",\n\t\tdata {\n";
    if (m.pdu_) {
        m.pdu_->PRINT(os);
        os << "\t\t}\n}";
    }
    return os;
}

namespace {

// One tag and length within [p, end): the content, or null.
const uint8_t* item(const uint8_t* p, const uint8_t* end, uint8_t& tag, size_t& length) {
    if (end - p < 2)
        return nullptr;
    tag = p[0];
    uint8_t b = p[1];
    p += 2;
    if (b & 0x80) {
        // The low seven bits say how many length bytes follow: 82 01 00 gives k = 2 and length
        // 256. A k of 0, the indefinite form, and more than two length bytes are refused.
        int k = b & 0x7F;
        if (k == 0 || k > 2 || end - p < k)
            return nullptr;
        length = 0;
        for (int i = 0; i < k; ++i)
            length = (length << 8) | *p++;
    } else {
        length = b;
    }
    // Compares against the bytes left before anyone adds length to p, so callers can form the
    // content's end without running past the buffer.
    return static_cast<size_t>(end - p) >= length ? p : nullptr;
}

// An identifier's content by the decoder's rules, but of any number of arcs.
bool wellFormedOid(const uint8_t* p, const uint8_t* end) {
    bool first = true;
    while (p < end) {
        // A number that starts with 0x80 has a leading zero group, so it is not in its shortest
        // form. The test applies to the first byte of each number.
        if (*p == 0x80)
            return false;
        uint64_t arc = 0;
        bool ended = false;
        while (p < end && !ended) {
            uint8_t x = *p++;
            // Seven bits per byte, high group first: 86 48 gives 6 * 128 + 72 = 840.
            arc = (arc << 7) | (x & 0x7F);
            // The first number packs two arcs as 40 * first + second, so with first = 2 it may
            // exceed 32 bits by 80. Testing after every byte also keeps the 64-bit value from
            // overflowing.
            if (arc > 0xFFFFFFFFull + (first ? 80ull : 0ull))
                return false;
            ended = !(x & 0x80);
        }
        // The content ended on a byte whose top bit promised another one.
        if (!ended)
            return false;
        first = false;
    }
    return true;
}

// A value's content by the decoders' rules, without their limits: a string
// of any length, an identifier of any number of arcs.
bool wellFormedValue(uint8_t tag, const uint8_t* p, size_t n) {
    switch (tag) {
    case 0x02: return n >= 1 && n <= 4;                       // INTEGER
    case 0x04: case 0x44: return true;                        // OCTET STRING, Opaque
    case 0x05: return n == 0;                                 // NULL
    case 0x06: return wellFormedOid(p, p + n);                // OBJECT IDENTIFIER
    case 0x40: return n == 4;                                 // IpAddress
    // Counter, Gauge and TimeTicks are unsigned 32-bit values, so one with the top bit set needs a
    // fifth, zero byte in front: 0x80000000 is 00 80 00 00 00.
    case 0x41: case 0x42: case 0x43: return n >= 1 && n <= 5 && (n < 5 || p[0] == 0);
    default: return false;
    }
}

// A binding list every item of which would decode were it not for the
// decoder's limits (the number of bindings, a string's length, a name's
// arcs): the only kind of list a tooBig answer may carry back.
bool wellFormedList(const uint8_t* p, const uint8_t* end) {
    // An empty list passes.
    while (p < end) {
        uint8_t tag = 0;
        size_t length = 0;
        const uint8_t* binding = item(p, end, tag, length);
        if (!binding || tag != 0x30)
            return false;
        const uint8_t* bindingEnd = binding + length;
        const uint8_t* name = item(binding, bindingEnd, tag, length);
        if (!name || tag != 0x06 || !wellFormedOid(name, name + length))
            return false;
        // The name's end is worked out before item overwrites length. The value must then finish
        // exactly where its binding does.
        const uint8_t* value = item(name + length, bindingEnd, tag, length);
        if (!value || value + length != bindingEnd || !wellFormedValue(tag, value, length))
            return false;
        p = bindingEnd;
    }
    return p == end;
}

}  // namespace

// Answers with the request's own id, community and bindings, and status tooBig. A request that is
// malformed or of another type gives DISCARDED, and out is untouched until every check has passed.
int16_t BUILD_TOO_BIG_RESPONSE(const ASN1BUFFER& request, ASN1BUFFER& out) {
    // Decoding moves the read pointer, so it runs on a copy.
    ASN1BUFFER in(request);
    if (in.ERROR_DETECTED())
        return rc::DISCARDED;
    in.RESET_PTR();
    uint16_t tag = 0, length = 0;
    ASN1INTEGER version, requestId, status, index;
    ASN1STRING community;
    // The message and its PDU both end where the datagram does.
    if (in.DECODE_TYPE_LENGTH(tag, length) != 1 || tag != TAG_SEQUENCE || in.CURRENT() + length != in.END() ||
        version.DECODE(in) != 1 || community.DECODE(in) != 1)
        return rc::DISCARDED;
    if (in.DECODE_TYPE_LENGTH(tag, length) != 1 || in.CURRENT() + length != in.END() ||
        (tag != TAG_GET_REQUEST && tag != TAG_GETNEXT_REQUEST && tag != TAG_SET_REQUEST))
        return rc::DISCARDED;
    if (requestId.DECODE(in) != 1 || status.DECODE(in) != 1 || index.DECODE(in) != 1)
        return rc::DISCARDED;
    // Taken before the list's header is read, so the bytes copied back include its tag and length
    // and need no new header.
    const uint8_t* listStart = in.CURRENT();
    if (in.DECODE_TYPE_LENGTH(tag, length) != 1 || tag != TAG_SEQUENCE)
        return rc::DISCARDED;
    const uint8_t* listEnd = in.CURRENT() + length;
    if (listEnd != in.END() || !wellFormedList(in.CURRENT(), listEnd))
        return rc::DISCARDED;
    uint16_t listLength = static_cast<uint16_t>(listEnd - listStart);

    out.RESET_LENGTH();
    // An error left from earlier use of out would make the final check discard a good answer.
    out.RESET_ERROR();
    out.SET_PTR_TO_END();
    out.ENCODE_BEGIN();
    // Built back to front: the list, error index 0, the status, the request id and the PDU header,
    // then community, version and the outer header. Each header has to follow its content, since
    // it covers what was written before it.
    out.COPYBACK_IN(listStart, listLength);
    ASN1INTEGER(0).ENCODE(out);
    ASN1INTEGER(SNMP_TOOBIG).ENCODE(out);
    requestId.ENCODE(out);
    out.ENCODE_TYPE_LENGTH(TAG_GET_RESPONSE);
    community.ENCODE(out);
    ASN1INTEGER(0).ENCODE(out);
    out.ENCODE_TYPE_LENGTH(TAG_SEQUENCE);
    // The results of the single steps are not tested; one look at the buffer's error flag covers
    // them all.
    if (out.ERROR_DETECTED())
        return rc::DISCARDED;
    // Leaves out positioned at the first byte of the finished message.
    out.SET_CURRENT_TO_BEGIN();
    return 1;
}

}  // namespace agentcore
