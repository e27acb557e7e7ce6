// The SMI syntax classes: each is a value and a BER-codable item.
#pragma once

#include <cstdint>

#include "agentcore/buffer.h"
#include "agentcore/values.h"

namespace agentcore {

// Nine value classes get a wire form here: each concrete class inherits its data and conversions
// from a CF value class and its coding slots from ASN1SMI_OBJECTSYNTAX. A reader that meets a tag
// asks NewSyntaxForTag for an empty object and then has it DECODE the content; a writer that holds
// a CFTV goes through NewSyntaxForValue and ENCODE. GET_VALUE leads back from the syntax object to
// a CFTV. The factories and AVIRTUAL_NEW hand over raw pointers, so the receiver has to delete
// what it gets.
class ASN1SMI_OBJECTSYNTAX {
public:
    // Owners delete through this base, which is the second base of the concrete classes and does
    // not derive from CFHEAPOBJECT. The virtual destructor makes delete find the start of the
    // whole object and the deallocation function of its real class.
    virtual ~ASN1SMI_OBJECTSYNTAX() = default;
    virtual int16_t DECODE(ASN1BUFFER& buffer) = 0;
    virtual int16_t ENCODE(ASN1BUFFER& buffer) const = 0;
    virtual void GET_VALUE(CFTV& tv) const = 0;
    virtual void APRINT(OSTREAM& os) const = 0;
    // Copies the object with its coding slots. The VIRTUAL_NEW that the concrete classes inherit
    // from their CF base copies just the plain value, which cannot be encoded.
    virtual ASN1SMI_OBJECTSYNTAX* AVIRTUAL_NEW() const = 0;
};

// Neither branch adds a member; they separate INTEGER, STRING, NULL and OID from the application
// types by type alone.
class ASN1SMI_SIMPLESYNTAX : public ASN1SMI_OBJECTSYNTAX {};
class ASN1SMI_APPLICATIONSYNTAX : public ASN1SMI_OBJECTSYNTAX {};

OSTREAM& operator<<(OSTREAM& os, const ASN1SMI_OBJECTSYNTAX& item);

// Four slots are declared here for definition elsewhere; AVIRTUAL_NEW is defined in place because
// it must name the class it copies. The macro sets no access level, so use it in a public section.
#define AGENTCORE_SYNTAX_SLOTS(CLASS)                         \
    int16_t DECODE(ASN1BUFFER& buffer) override;              \
    int16_t ENCODE(ASN1BUFFER& buffer) const override;        \
    void GET_VALUE(CFTV& tv) const override;                  \
    void APRINT(OSTREAM& os) const override;                  \
    ASN1SMI_OBJECTSYNTAX* AVIRTUAL_NEW() const override { return new CLASS(*this); }

class ASN1INTEGER : public CFINTEGER, public ASN1SMI_SIMPLESYNTAX {
public:
    ASN1INTEGER() = default;
    ASN1INTEGER(int32_t v) : CFINTEGER(v) {}
    explicit ASN1INTEGER(const char* text) : CFINTEGER(text) {}
    explicit ASN1INTEGER(const CFTV& tv) : CFINTEGER(tv) {}
    ASN1INTEGER(const CFINTEGER& v) : CFINTEGER(v) {}
    ASN1INTEGER(const ASN1INTEGER&) = default;
    ASN1INTEGER& operator=(const ASN1INTEGER&) = default;
    AGENTCORE_SYNTAX_SLOTS(ASN1INTEGER)
};

class ASN1STRING : public CFSTRING, public ASN1SMI_SIMPLESYNTAX {
public:
    ASN1STRING() = default;
    ASN1STRING(const char* text) : CFSTRING(text) {}
    ASN1STRING(const void* bytes, int16_t n) : CFSTRING(bytes, n) {}
    explicit ASN1STRING(const CFTV& tv) : CFSTRING(tv) {}
    ASN1STRING(const ASN1STRING& other) : CFSTRING(other) {}
    // Lets a plain CFSTRING be assigned, as SET_COMMUNITY does: the compiler builds a temporary
    // ASN1STRING with this constructor and passes it to operator= below.
    ASN1STRING(const CFSTRING& s) : CFSTRING(s) {}
    ASN1STRING& operator=(const ASN1STRING& other) {
        CFSTRING::operator=(other);
        return *this;
    }
    AGENTCORE_SYNTAX_SLOTS(ASN1STRING)
};

class ASN1NULL : public CFNULL, public ASN1SMI_SIMPLESYNTAX {
public:
    ASN1NULL() = default;
    explicit ASN1NULL(const CFNULL& v) : CFNULL(v) {}
    explicit ASN1NULL(const CFTV& tv) : CFNULL(tv) {}
    ASN1NULL(const ASN1NULL&) = default;
    operator uint32_t() const { return 0; }
    AGENTCORE_SYNTAX_SLOTS(ASN1NULL)
};

class ASN1OID : public CFOID, public ASN1SMI_SIMPLESYNTAX {
public:
    ASN1OID() = default;
    explicit ASN1OID(const char* dotted) : CFOID(dotted) {}
    explicit ASN1OID(const uint32_t* counted) : CFOID(counted) {}
    ASN1OID(const uint32_t* counted, uint32_t arc) : CFOID(counted, arc) {}
    explicit ASN1OID(const CFTV& tv) : CFOID(tv) {}
    ASN1OID(const CFOID& o) : CFOID(o) {}
    ASN1OID(const ASN1OID&) = default;
    ASN1OID& operator=(const ASN1OID&) = default;
    // Takes a CFOID directly; without this overload the assignment would first build a temporary
    // ASN1OID with its full array of 128 arcs.
    ASN1OID& operator=(const CFOID& o) {
        CFOID::operator=(o);
        return *this;
    }
    AGENTCORE_SYNTAX_SLOTS(ASN1OID)
};

class ASN1IPADDRESS : public CFIPADDRESS, public ASN1SMI_APPLICATIONSYNTAX {
public:
    ASN1IPADDRESS() = default;
    ASN1IPADDRESS(uint32_t a) : CFIPADDRESS(a) {}
    explicit ASN1IPADDRESS(const char* text) : CFIPADDRESS(text) {}
    explicit ASN1IPADDRESS(const CFTV& tv) : CFIPADDRESS(tv) {}
    ASN1IPADDRESS(const CFIPADDRESS& a) : CFIPADDRESS(a) {}
    ASN1IPADDRESS(const ASN1IPADDRESS&) = default;
    ASN1IPADDRESS& operator=(const ASN1IPADDRESS&) = default;
    AGENTCORE_SYNTAX_SLOTS(ASN1IPADDRESS)
};

class ASN1COUNTER : public CFCOUNTER, public ASN1SMI_APPLICATIONSYNTAX {
public:
    ASN1COUNTER() = default;
    ASN1COUNTER(const CFCOUNTER& v) : CFCOUNTER(v) {}
    ASN1COUNTER(uint32_t v) : CFCOUNTER(v) {}
    explicit ASN1COUNTER(const char* text) : CFCOUNTER(text) {}
    explicit ASN1COUNTER(const CFTV& tv) : CFCOUNTER(tv) {}
    ASN1COUNTER(const ASN1COUNTER&) = default;
    ASN1COUNTER& operator=(const ASN1COUNTER&) = default;
    AGENTCORE_SYNTAX_SLOTS(ASN1COUNTER)
};

class ASN1GAUGE : public CFGAUGE, public ASN1SMI_APPLICATIONSYNTAX {
public:
    ASN1GAUGE() = default;
    ASN1GAUGE(uint32_t v) : CFGAUGE(v) {}
    explicit ASN1GAUGE(const char* text) : CFGAUGE(text) {}
    explicit ASN1GAUGE(const CFTV& tv) : CFGAUGE(tv) {}
    // The peak comes along with the value, because the CFGAUGE copy constructor is defaulted and
    // copies both fields.
    ASN1GAUGE(const CFGAUGE& v) : CFGAUGE(v) {}
    ASN1GAUGE(const ASN1GAUGE&) = default;
    ASN1GAUGE& operator=(const ASN1GAUGE&) = default;
    AGENTCORE_SYNTAX_SLOTS(ASN1GAUGE)
};

class ASN1TIMETICKS : public CFTIMETICKS, public ASN1SMI_APPLICATIONSYNTAX {
public:
    ASN1TIMETICKS() = default;
    explicit ASN1TIMETICKS(const char* text) : CFTIMETICKS(text) {}
    ASN1TIMETICKS(uint32_t v) : CFTIMETICKS(v) {}
    explicit ASN1TIMETICKS(const CFTV& tv) : CFTIMETICKS(tv) {}
    ASN1TIMETICKS(const CFTIMETICKS& v) : CFTIMETICKS(v) {}
    ASN1TIMETICKS(const ASN1TIMETICKS&) = default;
    ASN1TIMETICKS& operator=(const ASN1TIMETICKS&) = default;
    AGENTCORE_SYNTAX_SLOTS(ASN1TIMETICKS)
};

class ASN1OPAQUE : public CFOPAQUE, public ASN1SMI_APPLICATIONSYNTAX {
public:
    ASN1OPAQUE() = default;
    ASN1OPAQUE(const char* text) : CFOPAQUE(text) {}
    ASN1OPAQUE(const void* bytes, int16_t n) : CFOPAQUE(bytes, n) {}
    explicit ASN1OPAQUE(const CFTV& tv) : CFOPAQUE(tv) {}
    ASN1OPAQUE(const ASN1OPAQUE& other) : CFOPAQUE(other) {}
    // A plain CFSTRING does not reach this constructor unasked, since its conversion to CFOPAQUE
    // is explicit.
    ASN1OPAQUE(const CFOPAQUE& o) : CFOPAQUE(o) {}
    ASN1OPAQUE& operator=(const ASN1OPAQUE& other) {
        CFOPAQUE::operator=(other);
        return *this;
    }
    AGENTCORE_SYNTAX_SLOTS(ASN1OPAQUE)
};

#undef AGENTCORE_SYNTAX_SLOTS

// A new, empty syntax object for a BER tag (null for another tag or no room;
// `known` tells the two apart), or built from a typed value.
ASN1SMI_OBJECTSYNTAX* NewSyntaxForTag(int16_t tag, bool& known);
ASN1SMI_OBJECTSYNTAX* NewSyntaxForValue(const CFTV& tv, int16_t& result);

}  // namespace agentcore
