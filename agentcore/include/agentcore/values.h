// The SMI values the framework carries: nine value classes under CFTYPE,
// and CFTV, the holder that owns a copy of any of them.
#pragma once

#include <cstdint>

#include "agentcore/memory.h"
#include "agentcore/results.h"

namespace agentcore {

// Represents SMI values as objects that can be compared, printed and copied without knowing their
// class. Each value class derives from CFTYPE, and CFTV owns one value through a CFTYPE pointer,
// which relies on VIRTUAL_NEW to make copies of the right class. The numeric classes convert to
// and from plain integers, while CFSTRING and CFTV manage heap memory and so write out their
// copying. CFOID keeps its arcs inside the object along with a cursor that moves even on a const
// name, so nested walks over one object interfere.
class OSTREAM;
class ISTREAM;
class CFTV;

// These are the library's own codes and not BER tags: an integer is 1 here but has tag 2 in BER.
// The signed base type matches the field in CFTV, which must also hold CFVT_EMPTY, -1.
enum CFVALUETYPE : int16_t {
    CFVT_INTEGER = 1,
    CFVT_STRING = 2,
    CFVT_NULL = 3,
    CFVT_OID = 4,
    CFVT_IPADDRESS = 5,
    CFVT_COUNTER = 6,
    CFVT_GAUGE = 7,
    CFVT_TIMETICKS = 8,
    CFVT_OPAQUE = 9,
};
// The type of an empty CFTV; it has no enumerator.
constexpr int16_t CFVT_EMPTY = -1;

// Decimal text as atol reads it, accumulated modulo 2^32.
uint32_t DecimalText(const char* text);

// A class derived from a concrete value class must override VIRTUAL_NEW and GET_TYPE again, or its
// heap copies are cut down to the parent class and report the parent's type.
class CFTYPE : public CFHEAPOBJECT {
public:
    virtual ~CFTYPE() = default;
    virtual CFVALUETYPE GET_TYPE() const = 0;
    virtual void PRINT(OSTREAM& os) const = 0;
    virtual void PRINT_TYPE_NAME(OSTREAM& os) const = 0;
    // A heap copy, or null when the library's heap has no room.
    virtual CFTYPE* VIRTUAL_NEW() const = 0;
};

class CFINTEGER : public CFTYPE {
public:
    CFINTEGER() = default;
    CFINTEGER(int32_t v) : value_(v) {}
    // The text is gathered as an unsigned number and then taken as signed, so "-5" passes through
    // 4294967291 and ends as -5, and "4294967295" becomes -1.
    explicit CFINTEGER(const char* text) : value_(static_cast<int32_t>(DecimalText(text))) {}
    explicit CFINTEGER(const CFTV& tv);
    CFINTEGER(const CFINTEGER&) = default;
    CFINTEGER& operator=(const CFINTEGER&) = default;
    operator int32_t() const { return value_; }
    // Returns a copy and not a reference, so the result of ++v cannot be used to change v further.
    CFINTEGER operator++();
    CFINTEGER operator--();

    CFVALUETYPE GET_TYPE() const override { return CFVT_INTEGER; }
    void PRINT(OSTREAM& os) const override;
    void PRINT_TYPE_NAME(OSTREAM& os) const override;
    CFTYPE* VIRTUAL_NEW() const override { return new CFINTEGER(*this); }

protected:
    int32_t value_ = 0;
};

// There is no operator--, since an SMI counter only rises; by the SMI definition it starts again
// at 0 after 4294967295.
class CFCOUNTER : public CFTYPE {
public:
    CFCOUNTER() = default;
    CFCOUNTER(uint32_t v) : value_(v) {}
    explicit CFCOUNTER(const char* text) : value_(DecimalText(text)) {}
    explicit CFCOUNTER(const CFTV& tv);
    CFCOUNTER(const CFCOUNTER&) = default;
    CFCOUNTER& operator=(const CFCOUNTER&) = default;
    operator uint32_t() const { return value_; }
    CFCOUNTER operator++();

    CFVALUETYPE GET_TYPE() const override { return CFVT_COUNTER; }
    void PRINT(OSTREAM& os) const override;
    void PRINT_TYPE_NAME(OSTREAM& os) const override;
    CFTYPE* VIRTUAL_NEW() const override { return new CFCOUNTER(*this); }

protected:
    uint32_t value_ = 0;
};

// An SMI gauge can rise and fall, hence both step operators. peak_ is kept beside the value and is
// copied with it.
class CFGAUGE : public CFTYPE {
public:
    CFGAUGE() = default;
    CFGAUGE(uint32_t v) : value_(v) {}
    explicit CFGAUGE(const char* text) : value_(DecimalText(text)) {}
    explicit CFGAUGE(const CFTV& tv);
    CFGAUGE(const CFGAUGE&) = default;
    CFGAUGE& operator=(const CFGAUGE&) = default;
    operator uint32_t() const { return value_; }
    CFGAUGE operator++();
    CFGAUGE operator--();
    // Tests for the top value alone: 4294967295 gives 1, and 4294967294 gives 0.
    int16_t IS_LATCHED() const { return value_ == 0xFFFFFFFFu ? 1 : 0; }
    // Starts a new measuring period at the present value and not at 0: with a peak of 20 and a
    // value of 7, GET_PEAK gives 7 afterwards.
    void RESET_PEAK() { peak_ = value_; }
    uint32_t GET_PEAK() const { return peak_; }

    CFVALUETYPE GET_TYPE() const override { return CFVT_GAUGE; }
    void PRINT(OSTREAM& os) const override;
    void PRINT_TYPE_NAME(OSTREAM& os) const override;
    CFTYPE* VIRTUAL_NEW() const override { return new CFGAUGE(*this); }

protected:
    uint32_t value_ = 0;
    uint32_t peak_ = 0;
};

// SMI time ticks are hundredths of a second, so 32 bits last about 497 days before the count
// starts again.
class CFTIMETICKS : public CFTYPE {
public:
    CFTIMETICKS() = default;
    CFTIMETICKS(uint32_t v) : value_(v) {}
    explicit CFTIMETICKS(const char* text) : value_(DecimalText(text)) {}
    explicit CFTIMETICKS(const CFTV& tv);
    CFTIMETICKS(const CFTIMETICKS&) = default;
    CFTIMETICKS& operator=(const CFTIMETICKS&) = default;
    operator uint32_t() const { return value_; }
    CFTIMETICKS operator++();

    CFVALUETYPE GET_TYPE() const override { return CFVT_TIMETICKS; }
    void PRINT(OSTREAM& os) const override;
    void PRINT_TYPE_NAME(OSTREAM& os) const override;
    CFTYPE* VIRTUAL_NEW() const override { return new CFTIMETICKS(*this); }

protected:
    uint32_t value_ = 0;
};

class CFIPADDRESS : public CFTYPE {
public:
    CFIPADDRESS() = default;
    CFIPADDRESS(uint32_t address) : address_(address) {}
    // address_ is already 0 when the body runs. A constructor cannot return DECODE_ASCII's result,
    // so the caller gets no code from this form.
    explicit CFIPADDRESS(const char* dotted) { DECODE_ASCII(dotted); }
    explicit CFIPADDRESS(const CFTV& tv);
    CFIPADDRESS(const CFIPADDRESS&) = default;
    CFIPADDRESS& operator=(const CFIPADDRESS&) = default;
    operator uint32_t() const { return address_; }

    int16_t GET_ADDRESS_CLASS() const;
    uint32_t GET_NATURAL_MASK() const;
    uint32_t GET_NETWORK_ID() const { return address_ & GET_NATURAL_MASK(); }
    uint32_t GET_HOST_ID() const;
    int16_t IS_THIS_HOST() const { return address_ == 0 ? 1 : 0; }
    int16_t IS_LIMITED_BROADCAST() const { return address_ == 0xFFFFFFFFu ? 1 : 0; }
    // Looks at the top byte alone, so the whole 127 network counts as loopback: 0x7F000001 >> 24
    // is 127.
    int16_t IS_LOOPBACK() const { return (address_ >> 24) == 127 ? 1 : 0; }

    CFVALUETYPE GET_TYPE() const override { return CFVT_IPADDRESS; }
    void PRINT(OSTREAM& os) const override;
    void PRINT_TYPE_NAME(OSTREAM& os) const override;
    CFTYPE* VIRTUAL_NEW() const override { return new CFIPADDRESS(*this); }

    friend ISTREAM& operator>>(ISTREAM& is, CFIPADDRESS& a);

protected:
    int16_t DECODE_ASCII(const char* dotted);
    uint32_t address_ = 0;
};

class CFNULL : public CFTYPE {
public:
    CFNULL() = default;
    // The argument is ignored, because a null has no content to take over.
    explicit CFNULL(const CFTV&) {}
    CFNULL(const CFNULL&) = default;
    CFNULL& operator=(const CFNULL&) = default;
    operator uint32_t() const { return 0; }

    CFVALUETYPE GET_TYPE() const override { return CFVT_NULL; }
    void PRINT(OSTREAM& os) const override;
    void PRINT_TYPE_NAME(OSTREAM& os) const override;
    CFTYPE* VIRTUAL_NEW() const override { return new CFNULL(*this); }
};

// A byte string (OCTET STRING), and the library's general text class. Every
// text it allocates has a zero byte behind the counted bytes.
class CFSTRING : public CFTYPE {
public:
    // Longest string the class keeps: its length is a signed 16-bit count.
    static constexpr int32_t MAX_LENGTH = 32767;

    CFSTRING();
    CFSTRING(const char* text);
    CFSTRING(const void* bytes, int16_t count);
    explicit CFSTRING(const CFTV& tv);
    CFSTRING(const CFSTRING& other);
    CFSTRING& operator=(const CFSTRING& other);
    ~CFSTRING() override;

    void CLEAR();
    int16_t LENGTH() const { return length_; }
    // Has no size argument, so the destination must have room for at least LENGTH() bytes; use the
    // form with a limit for a fixed area.
    void COPYOUT(void* destination) const;
    void COPYOUT(void* destination, int16_t limit) const;
    // The bytes, always followed by a zero byte.
    const char* TEXT() const { return text_; }
    // The content may hold zero bytes of its own, so read it by LENGTH and not up to the first
    // zero.
    const uint8_t* BYTES() const { return reinterpret_cast<const uint8_t*>(text_); }
    // Takes count bytes as the new content; false (and empty) without room.
    bool ASSIGN(const void* bytes, int32_t count);

    CFVALUETYPE GET_TYPE() const override { return CFVT_STRING; }
    void PRINT(OSTREAM& os) const override;
    void PRINT_TYPE_NAME(OSTREAM& os) const override;
    CFTYPE* VIRTUAL_NEW() const override { return new CFSTRING(*this); }

    friend ISTREAM& operator>>(ISTREAM& is, CFSTRING& s);

protected:
    void release();
    // Neither field has an initial value here, unlike in the numeric classes, so each constructor
    // has to set both.
    char* text_;
    int16_t length_;
};

// Yields a new string, whereas the same operator on two CFOIDs further down answers a yes-or-no
// question. Being overloaded, it evaluates both operands.
CFSTRING operator||(const CFSTRING& a, const CFSTRING& b);
int16_t STRINGCMP(const CFSTRING& a, const CFSTRING& b);
int16_t operator==(const CFSTRING& a, const CFSTRING& b);
int16_t operator!=(const CFSTRING& a, const CFSTRING& b);
int16_t operator>(const CFSTRING& a, const CFSTRING& b);
int16_t operator>=(const CFSTRING& a, const CFSTRING& b);
int16_t operator<(const CFSTRING& a, const CFSTRING& b);
int16_t operator<=(const CFSTRING& a, const CFSTRING& b);
OSTREAM& operator<<(OSTREAM& os, const CFSTRING& s);

// Holds bytes just as CFSTRING does and differs in its type code, which keeps opaque data apart
// from text on its way to the wire.
class CFOPAQUE : public CFSTRING {
public:
    CFOPAQUE() = default;
    CFOPAQUE(const char* text) : CFSTRING(text) {}
    CFOPAQUE(const void* bytes, int16_t count) : CFSTRING(bytes, count) {}
    explicit CFOPAQUE(const CFTV& tv) : CFSTRING(tv) {}
    // Explicit, so that a plain string does not turn into opaque data unnoticed and change its
    // type.
    explicit CFOPAQUE(const CFSTRING& s) : CFSTRING(s) {}
    CFOPAQUE(const CFOPAQUE& other) = default;
    CFOPAQUE& operator=(const CFOPAQUE& other);

    CFVALUETYPE GET_TYPE() const override { return CFVT_OPAQUE; }
    // An opaque copy stays opaque, so that it is sent with its own tag.
    CFTYPE* VIRTUAL_NEW() const override { return new CFOPAQUE(*this); }
};

// An object identifier with a cursor and an instance mark, so that a name
// can be walked arc by arc down the MIB tree.
class CFOID : public CFTYPE {
public:
    // SNMP allows 128 subidentifiers in a name.
    static constexpr int16_t MAX_IDS = 128;

    CFOID() = default;
    explicit CFOID(const char* dotted) { DECODE_ASCII(dotted); }
    // A counted array spends one element on the count: ENTERPRISE_PREFIX has seven arcs in eight
    // elements.
    explicit CFOID(const uint32_t* counted);
    CFOID(const uint32_t* counted, uint32_t arc);
    explicit CFOID(const CFTV& tv);
    CFOID(const CFOID&) = default;
    CFOID& operator=(const CFOID&) = default;

    int16_t COPYOUT(uint32_t* arcs) const;
    int16_t ADD_ID(uint32_t arc);
    int16_t ADD_IDS(int16_t count, const uint32_t* arcs);
    int16_t DEL_ID();
    int16_t DEL_IDS(int16_t count);
    void CLEAR();
    int16_t CUTOFF();

    // Const because the cursor is mutable. The arcs and the instance mark stay as they are.
    void RESET() const { position_ = 0; }
    int16_t GET_NEXT_ID(uint32_t& arc) const;
    int16_t GET_PRECEDING_ID(uint32_t& arc) const;
    int16_t LOOK_BACK_N(int16_t n, uint32_t& arc) const;
    int16_t GET_END_ID(uint32_t& arc) const;
    int16_t GET_NTH_ID(int16_t n, uint32_t& arc) const;
    int16_t LENGTH() const { return length_; }
    // Counts the arcs from the cursor to the end: a name of 9 arcs with the cursor at 7 has 2
    // left.
    int16_t RLENGTH() const { return static_cast<int16_t>(length_ - position_); }
    int16_t POSITION() const { return position_; }
    // Remembers the cursor's place, so that SET_TO_INST can return there after further reading.
    // With 8 arcs of a name walked, the mark is 8.
    void SET_INST() const { mark_ = position_; }
    int16_t SET_TO_INST() const;
    // Only the first LENGTH() elements belong to the name.
    const uint32_t* ARCS() const { return arcs_; }

    int16_t FORMAT(const CFSTRING& format, uint8_t* out, int16_t& count) const;
    int16_t UNFORMAT(const CFSTRING& format, const uint8_t* in, int16_t& count);

    CFVALUETYPE GET_TYPE() const override { return CFVT_OID; }
    void PRINT(OSTREAM& os) const override;
    void PRINT_TYPE_NAME(OSTREAM& os) const override;
    CFTYPE* VIRTUAL_NEW() const override { return new CFOID(*this); }

    friend ISTREAM& operator>>(ISTREAM& is, CFOID& o);

protected:
    int16_t DECODE_ASCII(const char* dotted);

    // The arcs sit in the object itself, 128 of 4 bytes, or 512 bytes per name. Copying a name
    // therefore needs no heap and cannot fail for lack of room, but copies are large, so pass
    // names by reference.
    uint32_t arcs_[MAX_IDS] = {};
    int16_t length_ = 0;
    mutable int16_t position_ = 0;
    // Until SET_INST is called the mark holds rc::OID_NO_MARK, which tells "never marked" from a
    // mark at position 0.
    mutable int16_t mark_ = rc::OID_NO_MARK;
};

int16_t operator==(const CFOID& a, const CFOID& b);
int16_t operator!=(const CFOID& a, const CFOID& b);
int16_t operator&&(const CFOID& a, const CFOID& b);  // a is a prefix of b
int16_t operator||(const CFOID& a, const CFOID& b);  // one is a prefix of the other
// Arcs compare as numbers and not as text, so 1.3.9 comes before 1.3.10, and 1.3.6 before 1.3.6.1.
int16_t operator<(const CFOID& a, const CFOID& b);
int16_t operator<=(const CFOID& a, const CFOID& b);
int16_t operator>(const CFOID& a, const CFOID& b);
int16_t operator>=(const CFOID& a, const CFOID& b);
// -1, 0 or 1 in lexicographic order (a prefix orders first).
int CompareOids(const CFOID& a, const CFOID& b);
OSTREAM& operator<<(OSTREAM& os, const CFOID& o);

// The typed value: owns one heap copy of a value together with its type code.
class CFTV {
public:
    CFTV() = default;
    // This and the constructors below are implicit, so a value can be passed directly where a
    // const CFTV& is wanted, as in ADD_VARBIND(name, CFINTEGER(5)).
    CFTV(const CFINTEGER& v);
    CFTV(const CFSTRING& v);
    CFTV(const CFNULL& v);
    CFTV(const CFOID& v);
    CFTV(const CFIPADDRESS& v);
    CFTV(const CFCOUNTER& v);
    CFTV(const CFGAUGE& v);
    CFTV(const CFTIMETICKS& v);
    // The overload is chosen by the static type: a CFOPAQUE seen as const CFSTRING& goes to the
    // string constructor, and this is where TYPE and GET_TYPE can differ.
    CFTV(const CFOPAQUE& v);
    CFTV(const CFTV& other);
    CFTV& operator=(const CFTV& other);
    ~CFTV() { RESET(); }

    void RESET();
    // The held object's own type; CFVT_EMPTY when there is none.
    int16_t GET_TYPE() const;
    // The type field as it was filled; CFVT_EMPTY when empty.
    int16_t TYPE() const { return type_; }
    // Lends the held object, or null when empty; the CFTV keeps it, so the pointer must not
    // outlive a RESET, an assignment or the CFTV itself.
    const CFTYPE* VALUE() const { return value_; }

    friend OSTREAM& operator<<(OSTREAM& os, const CFTV& tv);
    // A second output form under another operator. It binds more loosely than <<, so put it in
    // parentheses inside a chain: os << a <= tv << b would group as (os << a) <= (tv << b).
    friend OSTREAM& operator<=(OSTREAM& os, const CFTV& tv);

private:
    // Becomes the owner of a fresh heap copy. VIRTUAL_NEW gives null when the heap is full, so the
    // pointer may be null here.
    void take(CFTYPE* copy, int16_t type);
    CFTYPE* value_ = nullptr;
    int16_t type_ = CFVT_EMPTY;
};

// Without this overload the implicit conversion to uint32_t would come into play, and an address
// could be printed as one large number.
OSTREAM& operator<<(OSTREAM& os, const CFIPADDRESS& a);
ISTREAM& operator>>(ISTREAM& is, CFINTEGER& v);
ISTREAM& operator>>(ISTREAM& is, CFCOUNTER& v);
ISTREAM& operator>>(ISTREAM& is, CFGAUGE& v);
ISTREAM& operator>>(ISTREAM& is, CFTIMETICKS& v);

}  // namespace agentcore
