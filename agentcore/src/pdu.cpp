// The five PDUs of SNMP version 1.
#include "agentcore/mib.h"
#include "agentcore/snmp.h"
#include "agentcore/streams.h"

namespace agentcore {

// Decodes, resolves, encodes and prints SNMP version 1 PDUs. The get, get-next and set requests
// share one layout in ASN1SNMP_PDU and differ here only in the call RESOLVE makes on the bindings,
// which also receives the PDU's own error fields. The trap has different fields and keeps no error
// status. Decoding runs front to back, while encoding runs from the last field to the first
// because the buffer is filled from its end. A negative result from a field stops the work and is
// passed on.
const uint32_t ENTERPRISE_PREFIX[8] = {7, 1, 3, 6, 1, 4, 1, 64999};

OSTREAM& operator<<(OSTREAM& os, const ASN1SNMP_PDUS& pdu) {
    pdu.PRINT(os);
    return os;
}

namespace {

// Returns the tag, or a negative code that callers test for. The cursor already stands behind the
// header when end is computed, so 30 bytes of content put end at CURRENT() + 30. DECODE compares
// the two after the last field.
int16_t openItem(ASN1BUFFER& b, const uint8_t*& end) {
    uint16_t tag = 0, length = 0;
    if (b.DECODE_TYPE_LENGTH(tag, length) != 1)
        return rc::BAD_TAG_LENGTH;
    end = b.CURRENT() + length;
    return static_cast<int16_t>(tag);
}

const char* errorName(int32_t status) {
    static const char* const names[] = {"noError,\n", "tooBig,\n", "noSuchName,\n",
                                        "badValue,\n", "readOnly,\n", "genErr,\n"};
    // The range test guards the index: a status of 6 or -1 off the wire gives "unknown". The
    // strings carry their own comma and newline, so PRINT adds none after them.
    return status >= 0 && status <= 5 ? names[status] : "unknown,\n";
}

const char* genericName(int32_t generic) {
    static const char* const names[] = {"coldStart,\n", "warmStart,\n", "linkDown,\n", "linkUp,\n",
                                        "authenticationFailure,\n", "egpNeighborLoss,\n",
                                        "enterpriseSpecific,\n"};
    return generic >= 0 && generic <= 6 ? names[generic] : "unknown,\n";
}

}  // namespace

// Openitem's result is tested only for failure and not compared with tag_, so the object must
// already be of the class that fits the message. After a failure the fields read so far keep their
// new values.
int16_t ASN1SNMP_PDU::DECODE(ASN1BUFFER& b) {
    const uint8_t* end = nullptr;
    int16_t r = openItem(b, end);
    if (r < 0)
        return r;
    if ((r = requestId_.DECODE(b)) < 0)
        return r;
    // Reached only once request-id has been decoded, so on any later failure requestId_ already
    // holds the sender's value.
    b.MARK_PDU_ERROR();
    if ((r = errorStatus_.DECODE(b)) < 0)
        return r;
    if ((r = errorIndex_.DECODE(b)) < 0)
        return r;
    if ((r = bindings_.DECODE(b)) < 0)
        return r;
    // The fields must use up the announced length exactly. Bytes left over, or a field that ran
    // past end, make the PDU malformed.
    return b.CURRENT() == end ? r : rc::BAD_TAG_LENGTH;
}

// Request-id is written last so that it ends up in front, and the header follows when the length
// of all the content is known. Swapping two calls would swap the fields on the wire.
int16_t ASN1SNMP_PDU::ENCODE(ASN1BUFFER& b) const {
    b.ENCODE_BEGIN();
    int16_t r;
    if ((r = bindings_.ENCODE(b)) < 0)
        return r;
    if ((r = errorIndex_.ENCODE(b)) < 0)
        return r;
    if ((r = errorStatus_.ENCODE(b)) < 0)
        return r;
    if ((r = requestId_.ENCODE(b)) < 0)
        return r;
    return PDU_ENCODE_TYPE_LENGTH(b);
}

int16_t ASN1SNMP_PDU::PDU_ENCODE_TYPE_LENGTH(ASN1BUFFER& b) const { return b.ENCODE_TYPE_LENGTH(tag_); }

int16_t ASN1SNMP_PDU::SET_PDU_REQUEST_ID(const CFINTEGER& id) {
    requestId_ = id;
    return 1;
}

int16_t ASN1SNMP_PDU::GET_PDU_TYPE(int16_t& type) const {
    type = static_cast<int16_t>(tag_);
    return 1;
}
int16_t ASN1SNMP_PDU::GET_PDU_REQUEST_ID(CFINTEGER& v) const {
    v = requestId_;
    return 1;
}
int16_t ASN1SNMP_PDU::GET_PDU_ERROR_STATUS(CFINTEGER& v) const {
    v = errorStatus_;
    return 1;
}
int16_t ASN1SNMP_PDU::GET_PDU_ERROR_INDEX(CFINTEGER& v) const {
    v = errorIndex_;
    return 1;
}

void ASN1SNMP_PDU::PRINT(OSTREAM& os) const {
    os << heading_;
    // The step through uint32_t keeps a negative value to 32 bits where long is wider: -1 prints
    // as 4294967295.
    os << "\t\t\t\trequest-id " << static_cast<unsigned long>(static_cast<uint32_t>(requestId_)) << ",\n";
    os << "\t\t\t\terror-status " << errorName(errorStatus_);
    os << "\t\t\t\terror-index " << static_cast<unsigned long>(static_cast<uint32_t>(errorIndex_)) << ",\n";
    os << "\t\t\t\tvariable-bindings {\n" << bindings_ << "\t\t\t\t}\n";
    os << "\t\t\t}\n";
}

int16_t ASN1SNMP_GETREQUEST_PDU::RESOLVE(AUTHINFO& auth) {
    return bindings_.GET_RESOLVE(auth, errorStatus_, errorIndex_);
}
int16_t ASN1SNMP_GETNEXTREQUEST_PDU::RESOLVE(AUTHINFO& auth) {
    return bindings_.GETNEXT_RESOLVE(auth, errorStatus_, errorIndex_);
}
int16_t ASN1SNMP_SETREQUEST_PDU::RESOLVE(AUTHINFO& auth) {
    return bindings_.SET_RESOLVE(auth, errorStatus_, errorIndex_);
}

// --- trap ---------------------------------------------------------------------

ASN1SNMP_TRAP_PDU::ASN1SNMP_TRAP_PDU(const CFINTEGER& generic, const CFINTEGER& specific)
    : enterprise_(ENTERPRISE_PREFIX), generic_(generic), specific_(specific) {}

// Takes the caller's enterprise, where the constructor above uses ENTERPRISE_PREFIX, whose leading
// 7 is the count of the arcs after it.
ASN1SNMP_TRAP_PDU::ASN1SNMP_TRAP_PDU(const CFINTEGER& generic, const CFINTEGER& specific,
                                     const CFOID& enterprise)
    : enterprise_(enterprise), generic_(generic), specific_(specific) {}

int16_t ASN1SNMP_TRAP_PDU::DECODE(ASN1BUFFER& b) {
    const uint8_t* end = nullptr;
    int16_t r = openItem(b, end);
    if (r < 0)
        return r;
    // The chain stops at the first negative result, so r holds either that code or the result of
    // the bindings.
    if ((r = enterprise_.DECODE(b)) < 0 || (r = agentAddr_.DECODE(b)) < 0 ||
        (r = generic_.DECODE(b)) < 0 || (r = specific_.DECODE(b)) < 0 ||
        (r = timeStamp_.DECODE(b)) < 0 || (r = bindings_.DECODE(b)) < 0)
        return r;
    return b.CURRENT() == end ? r : rc::BAD_TAG_LENGTH;
}

// A trap has no error fields, so the status and index go into locals and only the return value
// reports the outcome.
int16_t ASN1SNMP_TRAP_PDU::RESOLVE(AUTHINFO& auth) {
    ASN1INTEGER status, index;
    return bindings_.GET_RESOLVE(auth, status, index);
}

int16_t ASN1SNMP_TRAP_PDU::ENCODE(ASN1BUFFER& b) const {
    b.ENCODE_BEGIN();
    int16_t r;
    // The exact reverse of the order in DECODE, since each item lands in front of the one before
    // it.
    if ((r = bindings_.ENCODE(b)) < 0 || (r = timeStamp_.ENCODE(b)) < 0 ||
        (r = specific_.ENCODE(b)) < 0 || (r = generic_.ENCODE(b)) < 0 ||
        (r = agentAddr_.ENCODE(b)) < 0 || (r = enterprise_.ENCODE(b)) < 0)
        return r;
    return b.ENCODE_TYPE_LENGTH(TAG_TRAP);
}

int16_t ASN1SNMP_TRAP_PDU::GET_TRAP_ENTERPRISE(CFOID& v) const {
    v = enterprise_;
    return 1;
}
int16_t ASN1SNMP_TRAP_PDU::GET_TRAP_AGENT_ADDR(CFIPADDRESS& v) const {
    v = agentAddr_;
    return 1;
}
int16_t ASN1SNMP_TRAP_PDU::GET_TRAP_GENERIC(CFINTEGER& v) const {
    v = generic_;
    return 1;
}
int16_t ASN1SNMP_TRAP_PDU::GET_TRAP_SPECIFIC(CFINTEGER& v) const {
    v = specific_;
    return 1;
}
int16_t ASN1SNMP_TRAP_PDU::GET_TRAP_TIME_STAMP(CFTIMETICKS& v) const {
    v = timeStamp_;
    return 1;
}

void ASN1SNMP_TRAP_PDU::PRINT(OSTREAM& os) const {
    os << "\t\t\t\tenterprise " << static_cast<const CFOID&>(enterprise_);
    os << ",\n\t\t\t\tagent-addr " << static_cast<const CFIPADDRESS&>(agentAddr_);
    // The name ends its own line, so the next item starts without the comma and newline that the
    // others need.
    os << ",\n\t\t\t\tgeneric-trap " << genericName(generic_);
    os << "\t\t\t\tspecific-trap " << static_cast<unsigned long>(static_cast<uint32_t>(specific_));
    os << ",\n\t\t\t\ttime-stamp " << static_cast<unsigned long>(static_cast<uint32_t>(timeStamp_));
    os << ",\n\t\t\t\tvariable-bindings {\n" << bindings_ << "\t\t\t\t}\n";
}

}  // namespace agentcore
