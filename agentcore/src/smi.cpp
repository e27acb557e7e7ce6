// BER coding of the SMI types. Decoding is strict: every item must carry
// exactly the content its type allows, and nothing is read beyond it.
#include "agentcore/smi.h"
#include "agentcore/streams.h"

namespace agentcore {

namespace {

// Converts the SMI value types to and from BER items of tag, length and content. Decoding runs
// forward: header checks the tag, and a reader shared by types with the same form of content takes
// the rest. Encoding runs backwards from the end of the buffer, content first, so that
// ENCODE_TYPE_LENGTH can put the finished length in front. The two factories at the end choose the
// class by wire tag or by value type, and the result is then used through ASN1SMI_OBJECTSYNTAX.
constexpr uint16_t TAG_INTEGER = 0x02;
constexpr uint16_t TAG_STRING = 0x04;
constexpr uint16_t TAG_NULL = 0x05;
constexpr uint16_t TAG_OID = 0x06;
// From here on the tags carry BER's application class bit 0x40, with type numbers 0 to 4 below it.
constexpr uint16_t TAG_IPADDRESS = 0x40;
constexpr uint16_t TAG_COUNTER = 0x41;
constexpr uint16_t TAG_GAUGE = 0x42;
constexpr uint16_t TAG_TIMETICKS = 0x43;
constexpr uint16_t TAG_OPAQUE = 0x44;

// Leaves the cursor on the first content byte and the content size in length. A header that cannot
// be read and a tag of another type give different codes.
int16_t header(ASN1BUFFER& b, uint16_t want, uint16_t& length) {
    uint16_t tag = 0;
    int16_t r = b.DECODE_TYPE_LENGTH(tag, length);
    if (r != 1)
        return rc::BAD_TAG_LENGTH;
    return tag == want ? 1 : rc::WRONG_TAG;
}

int16_t readSigned(ASN1BUFFER& b, uint16_t want, int32_t& out) {
    uint16_t n = 0;
    int16_t r = header(b, want, n);
    if (r != 1)
        return r;
    // Must come before the sign test below, which reads the first content byte and so needs at
    // least one.
    if (n < 1 || n > 4)
        return rc::BAD_TAG_LENGTH;
    // Filling with the sign first lets short forms extend themselves as bytes are shifted in: FF
    // 7F gives 0xFFFFFF7F, which is -129. Four bytes push the filling out completely.
    uint32_t v = (b.CURRENT()[0] & 0x80) ? 0xFFFFFFFFu : 0u;
    for (uint16_t i = 0; i < n; ++i) {
        uint8_t x = 0;
        b.GET(x);
        v = (v << 8) | x;
    }
    out = static_cast<int32_t>(v);
    return 1;
}

int16_t readUnsigned(ASN1BUFFER& b, uint16_t want, uint32_t& out) {
    uint16_t n = 0;
    int16_t r = header(b, want, n);
    if (r != 1)
        return r;
    // A fifth byte is allowed only as a leading zero, the form a value with its top bit set needs:
    // 00 FF FF FF FF is 4294967295. Any other first byte would not fit 32 bits.
    if (n < 1 || n > 5 || (n == 5 && b.CURRENT()[0] != 0))
        return rc::BAD_TAG_LENGTH;
    uint32_t v = 0;
    for (uint16_t i = 0; i < n; ++i) {
        uint8_t x = 0;
        b.GET(x);
        v = (v << 8) | x;
    }
    out = v;
    return 1;
}

int16_t readString(ASN1BUFFER& b, uint16_t want, CFSTRING& s) {
    uint16_t n = 0;
    int16_t r = header(b, want, n);
    if (r != 1)
        return r;
    // The buffer's user says how long a string may be.
    if (n >= b.STRING_LIMIT()) {
        s.CLEAR();
        return rc::TOO_BIG;
    }
    if (!s.ASSIGN(b.CURRENT(), n))
        return rc::NO_MEMORY;
    // ASSIGN reads at the cursor without moving it, so the content is stepped over here.
    b.SET_CURRENT(b.CURRENT() + n);
    return 1;
}

// Emits the lowest byte first, each landing in front of the last, until only sign bits remain. The
// loop body runs at least once, so 0 still gets its one content byte.
int16_t writeSigned(ASN1BUFFER& b, int32_t value, uint16_t tag) {
    b.ENCODE_BEGIN();
    uint32_t v = static_cast<uint32_t>(value);
    uint8_t last = 0;
    do {
        last = static_cast<uint8_t>(v);
        int16_t r = b.PUT_BACK(last);
        if (r != 1)
            return r;
        // The shift is done on the signed type so that the sign moves in from the left; an
        // unsigned shift would never bring a negative value to all ones.
        v = static_cast<uint32_t>(static_cast<int32_t>(v) >> 8);
    } while (v != 0 && v != 0xFFFFFFFFu);
    // The top bit of the leading byte is read as the sign, so one more byte is added where it
    // would mislead. -129 leaves 7F and gets FF in front; 128 leaves 80 and gets 00.
    if (value < 0 && !(last & 0x80)) {
        if (b.PUT_BACK(0xFF) != 1)
            return rc::BUFFER_RANGE;
    } else if (value >= 0 && (last & 0x80)) {
        if (b.PUT_BACK(0x00) != 1)
            return rc::BUFFER_RANGE;
    }
    return b.ENCODE_TYPE_LENGTH(tag);
}

int16_t writeUnsigned(ASN1BUFFER& b, uint32_t v, uint16_t tag) {
    b.ENCODE_BEGIN();
    uint8_t last = 0;
    do {
        last = static_cast<uint8_t>(v);
        int16_t r = b.PUT_BACK(last);
        if (r != 1)
            return r;
        v >>= 8;
    } while (v != 0);
    // A leading zero keeps a large value from looking negative: 128 goes out as 00 80, and values
    // from 0x80000000 up take five bytes.
    if (last & 0x80)
        if (b.PUT_BACK(0x00) != 1)
            return rc::BUFFER_RANGE;
    return b.ENCODE_TYPE_LENGTH(tag);
}

int16_t writeBytes(ASN1BUFFER& b, const CFSTRING& s, uint16_t tag) {
    b.ENCODE_BEGIN();
    b.COPYBACK_IN(s.BYTES(), static_cast<uint16_t>(s.LENGTH()));
    return b.ENCODE_TYPE_LENGTH(tag);
}

// One subidentifier in base 128, written backwards.
void writeArc(ASN1BUFFER& b, uint64_t arc) {
    b.PUT_BACK(static_cast<uint8_t>(arc & 0x7F));
    arc >>= 7;
    while (arc) {
        b.PUT_BACK(static_cast<uint8_t>(0x80 | (arc & 0x7F)));
        arc >>= 7;
    }
}

void printUnsigned(OSTREAM& os, uint32_t v) { os << static_cast<unsigned long>(v); }

}  // namespace

OSTREAM& operator<<(OSTREAM& os, const ASN1SMI_OBJECTSYNTAX& item) {
    item.APRINT(os);
    return os;
}

// --- INTEGER --------------------------------------------------------------
int16_t ASN1INTEGER::DECODE(ASN1BUFFER& b) { return readSigned(b, TAG_INTEGER, value_); }
int16_t ASN1INTEGER::ENCODE(ASN1BUFFER& b) const { return writeSigned(b, value_, TAG_INTEGER); }
void ASN1INTEGER::GET_VALUE(CFTV& tv) const { tv = CFTV(static_cast<const CFINTEGER&>(*this)); }
// Goes out through the unsigned printer, so -1 appears as 4294967295.
void ASN1INTEGER::APRINT(OSTREAM& os) const { printUnsigned(os, static_cast<uint32_t>(value_)); }

// --- STRING ---------------------------------------------------------------
int16_t ASN1STRING::DECODE(ASN1BUFFER& b) { return readString(b, TAG_STRING, *this); }
int16_t ASN1STRING::ENCODE(ASN1BUFFER& b) const { return writeBytes(b, *this, TAG_STRING); }
void ASN1STRING::GET_VALUE(CFTV& tv) const { tv = CFTV(static_cast<const CFSTRING&>(*this)); }
// The cast selects the CFSTRING output. The operator for ASN1SMI_OBJECTSYNTAX calls APRINT and
// would lead straight back here.
void ASN1STRING::APRINT(OSTREAM& os) const { os << static_cast<const CFSTRING&>(*this); }

// --- OPAQUE ---------------------------------------------------------------
int16_t ASN1OPAQUE::DECODE(ASN1BUFFER& b) { return readString(b, TAG_OPAQUE, *this); }
int16_t ASN1OPAQUE::ENCODE(ASN1BUFFER& b) const { return writeBytes(b, *this, TAG_OPAQUE); }
void ASN1OPAQUE::GET_VALUE(CFTV& tv) const { tv = CFTV(static_cast<const CFOPAQUE&>(*this)); }
void ASN1OPAQUE::APRINT(OSTREAM& os) const { os << static_cast<const CFSTRING&>(*this); }

// --- NULL -----------------------------------------------------------------
int16_t ASN1NULL::DECODE(ASN1BUFFER& b) {
    uint16_t n = 0;
    int16_t r = header(b, TAG_NULL, n);
    if (r != 1)
        return r;
    // A null is nothing but its header, so any content is an error of its own kind.
    return n == 0 ? 1 : rc::NULL_WITH_CONTENT;
}
int16_t ASN1NULL::ENCODE(ASN1BUFFER& b) const {
    b.ENCODE_BEGIN();
    b.ENCODE_TYPE_LENGTH(TAG_NULL);
    return 1;
}
void ASN1NULL::GET_VALUE(CFTV& tv) const { tv = CFTV(static_cast<const CFNULL&>(*this)); }
void ASN1NULL::APRINT(OSTREAM& os) const { printUnsigned(os, 0); }

// --- IpAddress --------------------------------------------------------------
int16_t ASN1IPADDRESS::DECODE(ASN1BUFFER& b) {
    uint16_t n = 0;
    int16_t r = header(b, TAG_IPADDRESS, n);
    if (r != 1)
        return r;
    if (n != 4)
        return rc::BAD_TAG_LENGTH;
    uint8_t x[4] = {};
    r = b.COPYOUT(x, 4);
    if (r != 1)
        return r;
    // The first byte on the wire is the highest of the number: 01 02 03 04 becomes 0x01020304.
    // ENCODE takes it apart in the same order.
    address_ = (uint32_t{x[0]} << 24) | (uint32_t{x[1]} << 16) | (uint32_t{x[2]} << 8) | x[3];
    return 1;
}
int16_t ASN1IPADDRESS::ENCODE(ASN1BUFFER& b) const {
    b.ENCODE_BEGIN();
    uint8_t x[4] = {static_cast<uint8_t>(address_ >> 24), static_cast<uint8_t>(address_ >> 16),
                    static_cast<uint8_t>(address_ >> 8), static_cast<uint8_t>(address_)};
    b.COPYBACK_IN(x, 4);
    return b.ENCODE_TYPE_LENGTH(TAG_IPADDRESS);
}
void ASN1IPADDRESS::GET_VALUE(CFTV& tv) const { tv = CFTV(static_cast<const CFIPADDRESS&>(*this)); }
void ASN1IPADDRESS::APRINT(OSTREAM& os) const { os << static_cast<const CFIPADDRESS&>(*this); }

// --- Counter, Gauge, TimeTicks ----------------------------------------------
int16_t ASN1COUNTER::DECODE(ASN1BUFFER& b) { return readUnsigned(b, TAG_COUNTER, value_); }
int16_t ASN1COUNTER::ENCODE(ASN1BUFFER& b) const { return writeUnsigned(b, value_, TAG_COUNTER); }
void ASN1COUNTER::GET_VALUE(CFTV& tv) const { tv = CFTV(static_cast<const CFCOUNTER&>(*this)); }
void ASN1COUNTER::APRINT(OSTREAM& os) const { printUnsigned(os, value_); }

int16_t ASN1GAUGE::DECODE(ASN1BUFFER& b) {
    int16_t r = readUnsigned(b, TAG_GAUGE, value_);
    // The peak restarts at the decoded value, and only on success; a failed decode leaves both
    // value and peak as they were.
    if (r == 1)
        peak_ = value_;
    return r;
}
int16_t ASN1GAUGE::ENCODE(ASN1BUFFER& b) const { return writeUnsigned(b, value_, TAG_GAUGE); }
void ASN1GAUGE::GET_VALUE(CFTV& tv) const { tv = CFTV(static_cast<const CFGAUGE&>(*this)); }
void ASN1GAUGE::APRINT(OSTREAM& os) const { printUnsigned(os, value_); }

int16_t ASN1TIMETICKS::DECODE(ASN1BUFFER& b) { return readUnsigned(b, TAG_TIMETICKS, value_); }
int16_t ASN1TIMETICKS::ENCODE(ASN1BUFFER& b) const { return writeUnsigned(b, value_, TAG_TIMETICKS); }
void ASN1TIMETICKS::GET_VALUE(CFTV& tv) const { tv = CFTV(static_cast<const CFTIMETICKS&>(*this)); }
void ASN1TIMETICKS::APRINT(OSTREAM& os) const { printUnsigned(os, value_); }

// --- OBJECT IDENTIFIER --------------------------------------------------------
int16_t ASN1OID::DECODE(ASN1BUFFER& b) {
    // The old arcs go before anything can fail, so a failed decode never leaves the previous name
    // in place, though it may leave the first arcs of the new one.
    CLEAR();
    uint16_t n = 0;
    int16_t r = header(b, TAG_OID, n);
    if (r != 1)
        return r;
    const uint8_t* p = b.CURRENT();
    const uint8_t* end = p + n;
    // The cursor is moved past the item before the arcs are parsed, and from here on only p reads
    // the content.
    b.SET_CURRENT(b.CURRENT() + n);
    bool first = true;
    while (p < end) {
        // A subidentifier may not start with a padding group 0x80.
        if (*p == 0x80)
            return rc::BAD_TAG_LENGTH;
        uint64_t arc = 0;
        bool ended = false;
        while (p < end) {
            uint8_t x = *p++;
            arc = (arc << 7) | (x & 0x7F);
            // Checked after every group of seven bits, so arc cannot overflow its 64 bits however
            // long the run is. The first subidentifier gets 80 more because it holds 40 times the
            // first arc plus the second: 2.4294967295 arrives as 4294967375.
            if (arc > 0xFFFFFFFFull + (first ? 80ull : 0ull))
                return rc::BAD_TAG_LENGTH;
            if (!(x & 0x80)) {
                ended = true;
                break;
            }
        }
        // The content ended on a byte with the continuation bit set, so the last subidentifier is
        // incomplete.
        if (!ended)
            return rc::BAD_TAG_LENGTH;
        if (first) {
            // Splits the joined pair: 43 is below 80, so it gives 1 and 43 - 40 = 3. From 80 up
            // the first arc is 2 and all the rest belongs to the second.
            uint32_t a = arc < 40 ? 0 : (arc < 80 ? 1 : 2);
            uint64_t second = arc - 40ull * a;
            if (second > 0xFFFFFFFFull)
                return rc::BAD_TAG_LENGTH;
            if (ADD_ID(a) != 1 || ADD_ID(static_cast<uint32_t>(second)) != 1)
                return rc::TOO_BIG;
            first = false;
            continue;
        }
        if (ADD_ID(static_cast<uint32_t>(arc)) != 1)
            return rc::TOO_BIG;
    }
    return 1;
}

int16_t ASN1OID::ENCODE(ASN1BUFFER& b) const {
    b.ENCODE_BEGIN();
    // Stops at index 2, because the first two arcs share one subidentifier, written last so that
    // it stands in front.
    for (int16_t i = static_cast<int16_t>(length_ - 1); i >= 2; --i)
        writeArc(b, arcs_[i]);
    // An empty name goes out as 0.0 and a one-arc name as x.0: BER has no
    // shorter identifier.
    uint64_t a = length_ > 0 ? arcs_[0] : 0;
    uint64_t c = length_ > 1 ? arcs_[1] : 0;
    // 1.3 becomes 43, a single byte 2B, while 2.999 becomes 1079 and takes two bytes, 88 37. An
    // empty name sent as 0.0 decodes to two arcs, not to an empty name.
    writeArc(b, a * 40u + c);
    return b.ENCODE_TYPE_LENGTH(TAG_OID);
}
void ASN1OID::GET_VALUE(CFTV& tv) const { tv = CFTV(static_cast<const CFOID&>(*this)); }
void ASN1OID::APRINT(OSTREAM& os) const { os << static_cast<const CFOID&>(*this); }

// Creates an empty item ready for DECODE, which the caller then owns. known tells a tag without a
// type apart from a null pointer of other origin.
ASN1SMI_OBJECTSYNTAX* NewSyntaxForTag(int16_t tag, bool& known) {
    known = true;
    switch (tag) {
    case TAG_INTEGER: return new ASN1INTEGER();
    case TAG_STRING: return new ASN1STRING();
    case TAG_NULL: return new ASN1NULL();
    case TAG_OID: return new ASN1OID();
    case TAG_IPADDRESS: return new ASN1IPADDRESS();
    case TAG_COUNTER: return new ASN1COUNTER();
    case TAG_GAUGE: return new ASN1GAUGE();
    case TAG_TIMETICKS: return new ASN1TIMETICKS();
    case TAG_OPAQUE: return new ASN1OPAQUE();
    default: known = false; return nullptr;
    }
}

// Creates an item that already carries tv's value, ready for ENCODE and owned by the caller.
// result is set on every path: WRONG_TAG for a value type without a wire form here, NO_MEMORY for
// a null object, otherwise 1.
ASN1SMI_OBJECTSYNTAX* NewSyntaxForValue(const CFTV& tv, int16_t& result) {
    ASN1SMI_OBJECTSYNTAX* v = nullptr;
    switch (tv.GET_TYPE()) {
    case CFVT_INTEGER: v = new ASN1INTEGER(tv); break;
    case CFVT_STRING: v = new ASN1STRING(tv); break;
    case CFVT_NULL: v = new ASN1NULL(tv); break;
    case CFVT_OID: v = new ASN1OID(tv); break;
    case CFVT_IPADDRESS: v = new ASN1IPADDRESS(tv); break;
    case CFVT_COUNTER: v = new ASN1COUNTER(tv); break;
    case CFVT_GAUGE: v = new ASN1GAUGE(tv); break;
    case CFVT_TIMETICKS: v = new ASN1TIMETICKS(tv); break;
    case CFVT_OPAQUE: v = new ASN1OPAQUE(tv); break;
    default: result = rc::WRONG_TAG; return nullptr;
    }
    result = v ? 1 : rc::NO_MEMORY;
    return v;
}

}  // namespace agentcore
