// SNMP version 1 messages: variable bindings and their lists, the five
// PDUs and the message. A manager uses these classes as an agent does:
// CREATE_GET_REQUEST, ADD_VARBIND, ENCODE_TO; then DECODE_FROM the reply
// and read it with GET_PDU_ERROR_STATUS and GET_NEXT_VARBIND.
#pragma once

#include <cstdint>

#include "agentcore/smi.h"

namespace agentcore {

// Models an SNMP exchange from the whole message down to a single name and value. A message owns
// one PDU, the PDU holds a binding list, and each binding owns a syntax object, so decoding and
// encoding pass down through these levels. A received request is decoded first, then resolved
// against the MIB under an AUTHINFO, then encoded; error status and index travel back up by
// reference. Each list keeps its own cursor, so two walks with RESET and NEXT over the same list
// disturb each other.
class MIB_T;
struct AUTHINFO;
class ASN1SNMP_VARBINDLIST;

// Tags of the SEQUENCE and the five PDUs.
constexpr uint16_t TAG_SEQUENCE = 0x30;
// The PDU tags are the BER context-specific constructed base 0xA0 plus the PDU number: 0xA0 + 3 =
// 0xA3 is set-request. The largest, 0xA4 = 164, still fits the signed 16-bit type of GET_PDU_TYPE.
constexpr uint16_t TAG_GET_REQUEST = 0xA0;
constexpr uint16_t TAG_GETNEXT_REQUEST = 0xA1;
constexpr uint16_t TAG_GET_RESPONSE = 0xA2;
constexpr uint16_t TAG_SET_REQUEST = 0xA3;
constexpr uint16_t TAG_TRAP = 0xA4;

// SNMP error-status values.
enum SNMP_ERROR_STATUS : int32_t {
    // The enumerators are the numbers sent in the error-status field, so they must not be
    // renumbered.
    SNMP_NOERROR = 0,
    SNMP_TOOBIG = 1,
    SNMP_NOSUCHNAME = 2,
    SNMP_BADVALUE = 3,
    SNMP_READONLY = 4,
    SNMP_GENERR = 5,
};

// One name with its value. The binding owns the heap object behind value_, so copying, assignment
// and destruction are written out; sharing the pointer would delete it twice. A default binding
// has no value, and value_ is then null.
class ASN1SNMP_VARBIND : public CFHEAPOBJECT {
public:
    ASN1SNMP_VARBIND() = default;
    ASN1SNMP_VARBIND(const CFOID& name, const CFTV& value);
    ASN1SNMP_VARBIND(const ASN1SNMP_VARBIND& other);
    ASN1SNMP_VARBIND& operator=(const ASN1SNMP_VARBIND& other);
    ~ASN1SNMP_VARBIND();

    int16_t DECODE(ASN1BUFFER& buffer);
    int16_t ENCODE(ASN1BUFFER& buffer) const;
    int16_t GET_VARBIND(CFOID& name, CFTV& value) const;
    // Two results come back: the return value is the library's own code, while errorStatus
    // receives the SNMP status meant for the reply. RESOLVE_ERROR_STATUS turns the first into the
    // second.
    int16_t GET_RESOLVE(MIB_T& mib, CFINTEGER& errorStatus);
    int16_t GETNEXT_RESOLVE(MIB_T& mib, CFINTEGER& errorStatus);
    int16_t SET_RESOLVE(MIB_T& mib, CFINTEGER& errorStatus);
    int16_t SETVALIDATE_RESOLVE(MIB_T& mib, CFINTEGER& errorStatus);
    // Unlike SETVALIDATE_RESOLVE, this step also receives the whole list, so a binding can be
    // judged together with the others in its request.
    int16_t LISTVALIDATE_RESOLVE(MIB_T& mib, CFINTEGER& errorStatus, const ASN1SNMP_VARBINDLIST& list);

    const ASN1OID& NAME() const { return name_; }
    // Lends the held object without giving it away; test for null first, and do not keep the
    // pointer across SET_VALUE or the life of the binding.
    const ASN1SMI_OBJECTSYNTAX* VALUE() const { return value_; }
    int16_t SET_VALUE(const CFTV& value);

    friend OSTREAM& operator<<(OSTREAM& os, const ASN1SNMP_VARBIND& vb);

private:
    static void RESOLVE_ERROR_STATUS(int16_t code, CFINTEGER& errorStatus);
    ASN1OID name_;
    ASN1SMI_OBJECTSYNTAX* value_ = nullptr;
};

// A doubly linked list that owns its nodes and carries its own cursor. An empty list has null
// head_, cursor_ and tail_ and a count_ of 0; code that links or unlinks a node has to keep these
// in step.
class ASN1SNMP_VARBINDCFLIST {
public:
    // The binding is stored by value, so a node and its binding live and die together. A node
    // comes from the library's heap, which may have no room, and so adding one can fail.
    struct ASN1SNMP_VARBINDCFLNODE : public CFHEAPOBJECT {
        ASN1SNMP_VARBIND binding;
        ASN1SNMP_VARBINDCFLNODE* next = nullptr;
        ASN1SNMP_VARBINDCFLNODE* prev = nullptr;
    };

    ASN1SNMP_VARBINDCFLIST() = default;
    ASN1SNMP_VARBINDCFLIST(const ASN1SNMP_VARBINDCFLIST& other);
    ASN1SNMP_VARBINDCFLIST& operator=(const ASN1SNMP_VARBINDCFLIST& other);
    virtual ~ASN1SNMP_VARBINDCFLIST() { CLEAR(); }

    void CLEAR();
    // Moves the cursor and returns the node in one step; on an empty list both become null.
    ASN1SNMP_VARBINDCFLNODE* RESET() { return cursor_ = head_; }
    ASN1SNMP_VARBINDCFLNODE* END() { return cursor_ = tail_; }
    ASN1SNMP_VARBIND* NEXT();
    ASN1SNMP_VARBIND* BACK();
    int16_t LENGTH() const { return count_; }
    // Appends a copy of a binding; false without room.
    bool ADD(const ASN1SNMP_VARBIND& binding);
    // Exchanges the contents of two lists (no copying).
    void SWAP(ASN1SNMP_VARBINDCFLIST& other);
    // Lets a const caller walk the nodes through `next` without touching the cursor, which RESET
    // and NEXT would move.
    ASN1SNMP_VARBINDCFLNODE* HEAD() const { return head_; }

protected:
    // Returns the new node so that its binding can be filled in place, whereas ADD starts from a
    // finished binding and copies it.
    ASN1SNMP_VARBINDCFLNODE* append();
    void COPY_LIST(const ASN1SNMP_VARBINDCFLNODE* first);
    ASN1SNMP_VARBINDCFLNODE* head_ = nullptr;
    ASN1SNMP_VARBINDCFLNODE* cursor_ = nullptr;
    ASN1SNMP_VARBINDCFLNODE* tail_ = nullptr;
    // LENGTH and GET_NUM_VARBINDS read this count without walking the nodes, so it must change
    // with each node added or removed.
    int16_t count_ = 0;
};

class ASN1SNMP_VARBINDLIST : public ASN1SNMP_VARBINDCFLIST {
public:
    static constexpr int16_t MAX_BINDINGS = 120;

    int16_t DECODE(ASN1BUFFER& buffer);
    int16_t ENCODE(ASN1BUFFER& buffer);
    // Serves get and get-next requests, where the name is known and the value is what the reply
    // will bring.
    int16_t ADD_VARBIND(const CFOID& name);
    int16_t ADD_VARBIND(const CFOID& name, const CFTV& value);
    int16_t ADD_VARBIND(const ASN1SNMP_VARBIND& binding);
    // Reports 1 for an empty list too, so success here does not mean that there is a binding to
    // read.
    int16_t RESET_LIST_TO_BEGIN() {
        RESET();
        return 1;
    }
    // Copies the binding out into the caller's objects. Call RESET_LIST_TO_BEGIN before a fresh
    // read, since the cursor may stand anywhere after an earlier walk.
    int16_t GET_NEXT_VARBIND(CFOID& name, CFTV& value);
    int16_t GET_NUM_VARBINDS(int16_t& count) const {
        count = count_;
        return 1;
    }
    // SNMP counts bindings from 1 in the error-index: if the second of three names fails, the
    // index is 2. An index of 0 points to no particular binding.
    int16_t GET_RESOLVE(AUTHINFO& auth, ASN1INTEGER& errorStatus, ASN1INTEGER& errorIndex);
    int16_t GETNEXT_RESOLVE(AUTHINFO& auth, ASN1INTEGER& errorStatus, ASN1INTEGER& errorIndex);
    // SNMP wants a set request to take effect as a whole or not at all, which is why the bindings
    // have validating steps apart from the one that sets.
    int16_t SET_RESOLVE(AUTHINFO& auth, ASN1INTEGER& errorStatus, ASN1INTEGER& errorIndex);

    friend OSTREAM& operator<<(OSTREAM& os, ASN1SNMP_VARBINDLIST& list);
};

// One interface wide enough for the request and response PDUs and for the trap. Questions that fit
// only one kind have default bodies returning rc::WRONG_TAG, so a caller needs no cast: asking a
// trap for its request-id, or a get-request for a trap's enterprise, yields that code.
class ASN1SNMP_PDUS : public CFHEAPOBJECT {
public:
    virtual ~ASN1SNMP_PDUS() = default;
    virtual int16_t DECODE(ASN1BUFFER& buffer) = 0;
    virtual int16_t RESOLVE(AUTHINFO& auth) = 0;
    virtual int16_t ENCODE(ASN1BUFFER& buffer) const = 0;
    virtual int16_t SET_PDU_REQUEST_ID(const CFINTEGER&) { return rc::WRONG_TAG; }
    virtual int16_t SET_TRAP_AGENT_ADDR(const CFIPADDRESS&) { return rc::WRONG_TAG; }
    virtual int16_t SET_TRAP_TIME_STAMP(const CFTIMETICKS&) { return rc::WRONG_TAG; }
    virtual int16_t ADD_VARBIND(const CFOID& name, const CFTV& value) = 0;
    virtual int16_t ADD_VARBIND(const CFOID& name) = 0;
    virtual int16_t GET_PDU_TYPE(int16_t& type) const = 0;
    virtual int16_t GET_PDU_REQUEST_ID(CFINTEGER&) const { return rc::WRONG_TAG; }
    virtual int16_t GET_PDU_ERROR_STATUS(CFINTEGER&) const { return rc::WRONG_TAG; }
    virtual int16_t GET_PDU_ERROR_INDEX(CFINTEGER&) const { return rc::WRONG_TAG; }
    virtual int16_t GET_TRAP_ENTERPRISE(CFOID&) const { return rc::WRONG_TAG; }
    virtual int16_t GET_TRAP_AGENT_ADDR(CFIPADDRESS&) const { return rc::WRONG_TAG; }
    virtual int16_t GET_TRAP_GENERIC(CFINTEGER&) const { return rc::WRONG_TAG; }
    virtual int16_t GET_TRAP_SPECIFIC(CFINTEGER&) const { return rc::WRONG_TAG; }
    virtual int16_t GET_TRAP_TIME_STAMP(CFTIMETICKS&) const { return rc::WRONG_TAG; }
    virtual int16_t RESET_LIST_TO_BEGIN() = 0;
    virtual int16_t GET_NEXT_VARBIND(CFOID& name, CFTV& value) = 0;
    virtual int16_t GET_NUM_VARBINDS(int16_t& count) const = 0;
    virtual void PRINT(OSTREAM& os) const = 0;
    // The message knows its PDU just through this base, so copying the PDU has to go through its
    // real class. The copy belongs to the caller.
    virtual ASN1SNMP_PDUS* VIRTUAL_NEW() const = 0;
    virtual ASN1SNMP_VARBINDLIST& BINDINGS() = 0;
};

OSTREAM& operator<<(OSTREAM& os, const ASN1SNMP_PDUS& pdu);

// The four PDUs derived from this class have the same fields: request-id, error-status,
// error-index and bindings. They differ in tag, printed heading and RESOLVE, so a derived class
// passes the first two to the constructor and supplies RESOLVE and VIRTUAL_NEW itself.
class ASN1SNMP_PDU : public ASN1SNMP_PDUS {
public:
    int16_t DECODE(ASN1BUFFER& buffer) override;
    int16_t ENCODE(ASN1BUFFER& buffer) const override;
    int16_t SET_PDU_REQUEST_ID(const CFINTEGER& id) override;
    int16_t ADD_VARBIND(const CFOID& name, const CFTV& value) override {
        return bindings_.ADD_VARBIND(name, value);
    }
    int16_t ADD_VARBIND(const CFOID& name) override { return bindings_.ADD_VARBIND(name); }
    int16_t GET_PDU_TYPE(int16_t& type) const override;
    int16_t GET_PDU_REQUEST_ID(CFINTEGER& v) const override;
    int16_t GET_PDU_ERROR_STATUS(CFINTEGER& v) const override;
    int16_t GET_PDU_ERROR_INDEX(CFINTEGER& v) const override;
    int16_t RESET_LIST_TO_BEGIN() override { return bindings_.RESET_LIST_TO_BEGIN(); }
    int16_t GET_NEXT_VARBIND(CFOID& name, CFTV& value) override {
        return bindings_.GET_NEXT_VARBIND(name, value);
    }
    int16_t GET_NUM_VARBINDS(int16_t& count) const override { return bindings_.GET_NUM_VARBINDS(count); }
    void PRINT(OSTREAM& os) const override;
    ASN1SNMP_VARBINDLIST& BINDINGS() override { return bindings_; }
    virtual int16_t PDU_ENCODE_TYPE_LENGTH(ASN1BUFFER& buffer) const;

    // Sets both fields together because the index has a meaning only beside its status:
    // SET_ERROR(SNMP_NOSUCHNAME, 2) blames the second binding, and SET_ERROR(SNMP_NOERROR, 0)
    // clears an earlier error.
    void SET_ERROR(int32_t status, int32_t index) {
        errorStatus_ = status;
        errorIndex_ = index;
    }
    int32_t ERROR_STATUS() const { return errorStatus_; }
    int32_t ERROR_INDEX() const { return errorIndex_; }
    int32_t REQUEST_ID() const { return requestId_; }

protected:
    // Error status and index are left at their default 0, so a new PDU starts with noError.
    ASN1SNMP_PDU(uint16_t tag, const char* heading, const CFINTEGER& id)
        : tag_(tag), heading_(heading), requestId_(id) {}
    // The derived classes' VIRTUAL_NEW depends on this copy; the bindings go through the list's
    // own copy constructor, so the copy does not share nodes with its source.
    ASN1SNMP_PDU(const ASN1SNMP_PDU&) = default;

    uint16_t tag_;
    // The pointer is kept, not the text, so a heading must outlive the PDU; the string literals
    // passed below do.
    const char* heading_;
    ASN1INTEGER requestId_;
    ASN1INTEGER errorStatus_;
    ASN1INTEGER errorIndex_;
    // Mutable because the list's ENCODE is not const and its walks move a cursor, while ENCODE and
    // PRINT of the PDU are const.
    mutable ASN1SNMP_VARBINDLIST bindings_;
};

class ASN1SNMP_GETREQUEST_PDU : public ASN1SNMP_PDU {
public:
    ASN1SNMP_GETREQUEST_PDU(const CFINTEGER& id = CFINTEGER(0))
        : ASN1SNMP_PDU(TAG_GET_REQUEST, "\t\t\tget-request {\n", id) {}
    int16_t RESOLVE(AUTHINFO& auth) override;
    ASN1SNMP_PDUS* VIRTUAL_NEW() const override { return new ASN1SNMP_GETREQUEST_PDU(*this); }
};

class ASN1SNMP_GETNEXTREQUEST_PDU : public ASN1SNMP_PDU {
public:
    ASN1SNMP_GETNEXTREQUEST_PDU(const CFINTEGER& id = CFINTEGER(0))
        : ASN1SNMP_PDU(TAG_GETNEXT_REQUEST, "\t\t\tget-next-request {\n", id) {}
    int16_t RESOLVE(AUTHINFO& auth) override;
    ASN1SNMP_PDUS* VIRTUAL_NEW() const override { return new ASN1SNMP_GETNEXTREQUEST_PDU(*this); }
};

class ASN1SNMP_GETRESPONSE_PDU : public ASN1SNMP_PDU {
public:
    ASN1SNMP_GETRESPONSE_PDU(const CFINTEGER& id = CFINTEGER(0))
        : ASN1SNMP_PDU(TAG_GET_RESPONSE, "\t\t\tget-response {\n", id) {}
    // A response already is the answer, so there is nothing to look up and it succeeds at once.
    int16_t RESOLVE(AUTHINFO&) override { return 1; }
    ASN1SNMP_PDUS* VIRTUAL_NEW() const override { return new ASN1SNMP_GETRESPONSE_PDU(*this); }
};

class ASN1SNMP_SETREQUEST_PDU : public ASN1SNMP_PDU {
public:
    ASN1SNMP_SETREQUEST_PDU(const CFINTEGER& id = CFINTEGER(0))
        : ASN1SNMP_PDU(TAG_SET_REQUEST, "\t\t\tset-request {\n", id) {}
    int16_t RESOLVE(AUTHINFO& auth) override;
    ASN1SNMP_PDUS* VIRTUAL_NEW() const override { return new ASN1SNMP_SETREQUEST_PDU(*this); }
};

// Stands beside ASN1SNMP_PDU and not under it, because a version 1 trap has no request-id or error
// fields; enterprise, agent address, generic and specific codes and a time stamp take their place.
class ASN1SNMP_TRAP_PDU : public ASN1SNMP_PDUS {
public:
    ASN1SNMP_TRAP_PDU() = default;
    ASN1SNMP_TRAP_PDU(const CFINTEGER& generic, const CFINTEGER& specific);
    ASN1SNMP_TRAP_PDU(const CFINTEGER& generic, const CFINTEGER& specific, const CFOID& enterprise);

    int16_t DECODE(ASN1BUFFER& buffer) override;
    int16_t RESOLVE(AUTHINFO& auth) override;
    int16_t ENCODE(ASN1BUFFER& buffer) const override;
    int16_t SET_TRAP_AGENT_ADDR(const CFIPADDRESS& a) override {
        agentAddr_ = a;
        return 1;
    }
    int16_t SET_TRAP_TIME_STAMP(const CFTIMETICKS& t) override {
        timeStamp_ = t;
        return 1;
    }
    int16_t ADD_VARBIND(const CFOID& name, const CFTV& value) override {
        return bindings_.ADD_VARBIND(name, value);
    }
    int16_t ADD_VARBIND(const CFOID& name) override { return bindings_.ADD_VARBIND(name); }
    int16_t GET_PDU_TYPE(int16_t& type) const override {
        type = TAG_TRAP;
        return 1;
    }
    int16_t GET_TRAP_ENTERPRISE(CFOID& v) const override;
    int16_t GET_TRAP_AGENT_ADDR(CFIPADDRESS& v) const override;
    int16_t GET_TRAP_GENERIC(CFINTEGER& v) const override;
    int16_t GET_TRAP_SPECIFIC(CFINTEGER& v) const override;
    int16_t GET_TRAP_TIME_STAMP(CFTIMETICKS& v) const override;
    int16_t RESET_LIST_TO_BEGIN() override { return bindings_.RESET_LIST_TO_BEGIN(); }
    int16_t GET_NEXT_VARBIND(CFOID& name, CFTV& value) override {
        return bindings_.GET_NEXT_VARBIND(name, value);
    }
    int16_t GET_NUM_VARBINDS(int16_t& count) const override { return bindings_.GET_NUM_VARBINDS(count); }
    void PRINT(OSTREAM& os) const override;
    ASN1SNMP_PDUS* VIRTUAL_NEW() const override { return new ASN1SNMP_TRAP_PDU(*this); }
    ASN1SNMP_VARBINDLIST& BINDINGS() override { return bindings_; }

private:
    ASN1OID enterprise_;
    ASN1IPADDRESS agentAddr_;
    ASN1INTEGER generic_;
    ASN1INTEGER specific_;
    ASN1TIMETICKS timeStamp_;
    mutable ASN1SNMP_VARBINDLIST bindings_;
};

// The maker's enterprise prefix 1.3.6.1.4.1.64999.
extern const uint32_t ENTERPRISE_PREFIX[8];

// The message owns the PDU behind pdu_, which is null in a default message. Copying and assignment
// are written out because two messages with the same pointer would both delete it.
class ASN1SNMP_MESSAGE {
public:
    ASN1SNMP_MESSAGE() = default;
    ASN1SNMP_MESSAGE(const ASN1SNMP_MESSAGE& other);
    ASN1SNMP_MESSAGE& operator=(const ASN1SNMP_MESSAGE& other);
    ~ASN1SNMP_MESSAGE() { delete pdu_; }

    int16_t DECODE(ASN1BUFFER& buffer);
    int16_t RESOLVE(AUTHINFO& auth);
    int16_t ENCODE(ASN1BUFFER& buffer) const;
    int16_t ENCODE_RESPONSE(ASN1BUFFER& buffer) const;
    // Whole-datagram helpers for managers and hosts: decode the bytes of one
    // datagram, or encode into a caller's area (the length goes to `used`).
    // Strings of stringLimit bytes or more do not decode: an agent keeps its
    // own bound; a manager passes the datagram's size and takes any string
    // the datagram can hold.
    int16_t DECODE_FROM(const void* bytes, uint16_t n,
                        uint16_t stringLimit = ASN1BUFFER::AGENT_STRING_LIMIT);
    int16_t ENCODE_TO(void* area, uint16_t size, uint16_t& used) const;

    // Bindings live in the PDU, so call a CREATE_ method first and ADD_VARBIND after it; bindings
    // added earlier belong to the PDU that was there before.
    int16_t CREATE_GET_REQUEST(const CFSTRING& community, const CFINTEGER& id);
    int16_t CREATE_GETNEXT_REQUEST(const CFSTRING& community, const CFINTEGER& id);
    int16_t CREATE_SET_REQUEST(const CFSTRING& community, const CFINTEGER& id);
    int16_t CREATE_TRAP(const CFSTRING& community, const CFINTEGER& generic, const CFINTEGER& specific);
    int16_t CREATE_TRAP(const CFSTRING& community, const CFINTEGER& generic, const CFINTEGER& specific,
                        const CFOID& enterprise);
    int16_t ADD_VARBIND(const CFOID& name);
    int16_t ADD_VARBIND(const CFOID& name, const CFTV& value);
    int16_t SET_COMMUNITY(const CFSTRING& community) {
        community_ = community;
        return 1;
    }
    int16_t SET_VERSION(const CFINTEGER& v) {
        version_ = v;
        return 1;
    }
    int16_t SET_PDU_REQUEST_ID(const CFINTEGER& id);
    int16_t SET_TRAP_AGENT_ADDR(const CFIPADDRESS& a);
    int16_t SET_TRAP_TIME_STAMP(const CFTIMETICKS& t);
    int16_t GET_VERSION(CFINTEGER& v) const {
        v = version_;
        return 1;
    }
    int16_t GET_COMMUNITY(CFSTRING& c) const {
        c = community_;
        return 1;
    }
    int16_t GET_PDU_TYPE(int16_t& type) const;
    int16_t GET_PDU_REQUEST_ID(CFINTEGER& v) const;
    int16_t GET_PDU_ERROR_STATUS(CFINTEGER& v) const;
    int16_t GET_PDU_ERROR_INDEX(CFINTEGER& v) const;
    int16_t GET_TRAP_ENTERPRISE(CFOID& v) const;
    int16_t GET_TRAP_AGENT_ADDR(CFIPADDRESS& v) const;
    int16_t GET_TRAP_GENERIC(CFINTEGER& v) const;
    int16_t GET_TRAP_SPECIFIC(CFINTEGER& v) const;
    int16_t GET_TRAP_TIME_STAMP(CFTIMETICKS& v) const;
    int16_t RESET_LIST_TO_BEGIN();
    int16_t GET_NEXT_VARBIND(CFOID& name, CFTV& value);
    int16_t GET_NUM_VARBINDS(int16_t& count) const;

    const ASN1STRING& COMMUNITY() const { return community_; }
    // Lends the PDU, or gives null when there is none; the message still deletes it, and the
    // pointer ends its life at the next SET_PDU.
    ASN1SNMP_PDUS* PDU() const { return pdu_; }
    // Puts a PDU in place of the present one (the message owns it).
    void SET_PDU(ASN1SNMP_PDUS* pdu) {
        // Deleting null does nothing, so this also serves a message without a PDU. The argument
        // must be a different heap object from the one held, because the old one is gone before
        // the new pointer is stored.
        delete pdu_;
        pdu_ = pdu;
    }

    friend OSTREAM& operator<<(OSTREAM& os, const ASN1SNMP_MESSAGE& m);

private:
    int16_t create(const CFSTRING& community, ASN1SNMP_PDUS* pdu);
    // The default 0 is the number that SNMP version 1 carries in its version field.
    ASN1INTEGER version_;
    ASN1STRING community_;
    ASN1SNMP_PDUS* pdu_ = nullptr;
};

// The answer to a request that cannot be answered in full: a get-response
// of identical form (same community, request-id and bindings as received)
// with error-status tooBig and error-index 0, built fresh into `out`.
// The request's bindings are copied as they came, so this also serves
// requests that were too big to decode.
int16_t BUILD_TOO_BIG_RESPONSE(const ASN1BUFFER& request, ASN1BUFFER& out);

}  // namespace agentcore
