// The MIB tree, the managed objects that register in it and the managed
// tables.
#pragma once

#include <cstdint>

#include "agentcore/snmp.h"
#include "agentcore/tables.h"
#include "agentcore/values.h"

namespace agentcore {

class MANAGEDOBJECT;

struct MIBNODE : public CFHEAPOBJECT {
    MIBNODE() = default;
    explicit MIBNODE(uint32_t a) : arc(a) {}
    uint32_t arc = 0;
    uint32_t flags = 0;  // 1 checks the whole list on set, 2 own instance
    const char* name = nullptr;
    MIBNODE* sibling = nullptr;
    MIBNODE* child = nullptr;
    MANAGEDOBJECT* object = nullptr;
};

constexpr uint32_t MIBNODE_LIST_VALIDATION = 1;
constexpr uint32_t MIBNODE_INSTANCE = 2;

struct MIBHANDLE {
    MIBNODE* node = nullptr;
    void RESET() { node = nullptr; }
};

using MIBNODECFSTACK = CFSTACK<MIBNODE>;

// Which community a request came with.
enum AUTH_ACCESS : int16_t { AUTH_NONE = 0, AUTH_READ = 1, AUTH_WRITE = 2 };

struct AUTHINFO {
    CFSTRING community;
    int16_t word1 = 0;
    int16_t word2 = 2;
    CFIPADDRESS peerAddress;
    uint16_t peerPort = 0;
    CFIPADDRESS secondAddress;
    int16_t word3 = 0;
    int16_t word4 = 0;
    uint8_t kind = 0;
    int16_t access = AUTH_NONE;
};

// Access to the one MIB tree of the process, for one request.
class MIB_T {
public:
    MIB_T() = default;
    explicit MIB_T(const AUTHINFO& auth) : auth_(auth) {}
    void SET_AUTH(const AUTHINFO& auth) { auth_ = auth; }
    const AUTHINFO& AUTH() const { return auth_; }

    int16_t GET(const CFOID& name, CFTV& value);
    int16_t GETNEXT(CFOID& name, CFTV& value);
    int16_t SET(const CFOID& name, const CFTV& value);
    int16_t SETVALIDATE(const CFOID& name, const CFTV& value);
    int16_t LISTVALIDATE(const CFOID& name, const CFTV& value, const ASN1SNMP_VARBINDLIST& list);
    int16_t REGISTER(const CFOID& name, MANAGEDOBJECT* object, MIBHANDLE& handle, uint32_t flags,
                     const char* text);
    int16_t UNREGISTER(const MIBHANDLE& handle);
    int16_t UNREGISTER(const CFOID& name);
    int16_t GET_NAME(const CFOID& name, CFSTRING& text);
    int16_t GET_NAME(const MIBHANDLE& handle, CFSTRING& text);
    int16_t DOWN(MIBHANDLE& handle, uint32_t& arc);
    int16_t OVER(MIBHANDLE& handle, uint32_t& arc);

    // The root of the tree (arc 1).
    static MIBNODE& ROOT();

protected:
    int16_t AUTHENTICATE(const CFOID&, int16_t) { return 1; }
    int16_t LOOKUP_NODE(const CFOID& name, MIBNODE*& node);

private:
    struct Walk;
    int16_t VISIT(Walk& w);
    int16_t DIVE(Walk& w);
    int16_t INITIAL_NEXT(Walk& w);
    int16_t WALK(Walk& w);

    AUTHINFO auth_;
};

enum MOTRIVIAL : int16_t { MO_READONLY = 1, MO_READWRITE = 2 };

// One set request is applied as a whole: what each binding changed is
// remembered so that a later failure can put it back, and persistent saves
// wait until every binding has been set.
struct SETUNDO {
    MANAGEDOBJECT* object = nullptr;
    CFOID name;
    CFTV value;
    uint8_t key[32] = {};  // a table row: its key, and its bytes before
    int16_t keySize = 0;
    uint8_t* row = nullptr;
    int16_t created = 0;
};

class SETTRANSACTION {
public:
    static SETTRANSACTION& INSTANCE();
    static SETTRANSACTION* ACTIVE();
    void BEGIN();
    SETUNDO* RECORD();
    // Queues a persistent save (or removal) until the commit.
    bool QUEUE_SAVE(const CFOID& name, const CFTV& value, uint8_t kind, bool remove);
    // Writes the queued saves to the store in one go; false (with every
    // change of the request put back) when the store could not take them.
    bool COMMIT();
    void ROLLBACK();

private:
    void clear();
    static constexpr int kMax = 128;
    SETUNDO undo_[kMax];
    int undoCount_ = 0;
    struct Pending {
        CFOID name;
        CFTV value;
        uint8_t kind = 0;
        bool remove = false;
    } pending_[kMax];
    int pendingCount_ = 0;
    bool active_ = false;
};

// The generation of the set request being validated; tables use it to
// count the rows a request would create.
uint32_t CURRENT_SET_GENERATION();
void NEW_SET_GENERATION();

class MANAGEDOBJECT {
public:
    MANAGEDOBJECT() = default;
    MANAGEDOBJECT(const CFOID& name, MOTRIVIAL status, const char* text);
    virtual ~MANAGEDOBJECT();
    MANAGEDOBJECT(const MANAGEDOBJECT&) = delete;
    MANAGEDOBJECT& operator=(const MANAGEDOBJECT&) = delete;

    virtual int16_t GET_STATUS() { return (flags_ & 1) ? 1 : 2; }
    virtual int16_t MO_GET(CFTV& value);
    virtual int16_t MO_SET(const CFTV& value);
    virtual int16_t GET_INSTANCE(CFOID& name, int16_t kind);
    virtual int16_t CHECK_SET(const CFTV& value);
    virtual int16_t CHECK_LIST(const CFOID& name, const CFTV& value, const ASN1SNMP_VARBINDLIST& list);
    // Whether a set names an instance of this object: a scalar's one
    // instance 0, or the object's own registered instance. Tables check
    // their instances themselves.
    virtual int16_t CHECK_SET_INSTANCE(CFOID& name);
    // Remembers the present value before a set, and puts it back.
    virtual void SAVE_UNDO(SETUNDO& undo);
    virtual void APPLY_UNDO(SETUNDO& undo);

    const CFOID* GET_OID() const { return name_; }
    const AUTHINFO* GET_AUTH() const { return auth_; }
    uint32_t GET_LEAF_ID() const { return leaf_; }
    int16_t SET_STATUS(int16_t status);
    int16_t MULTIREG(const CFOID& name, const char* text);
    int16_t MASSREG(const CFOID& base, int16_t n);
    int16_t MULTIREG_INSTANCE(const CFOID& name);
    int16_t MULTIUNREG(const CFOID& name);
    int16_t MASSUNREG(const CFOID& base, int16_t n);
    void ENABLE_LIST_VALIDATION() { flags_ |= 8; }
    uint32_t FLAGS() const { return flags_; }

    // Called by MIB_T.
    int16_t GET(const CFOID& name, CFTV& value, const AUTHINFO& auth);
    int16_t GETNEXT(CFOID& name, CFTV& value, const AUTHINFO& auth);
    int16_t SETVALIDATE(const CFOID& name, const CFTV& value, const AUTHINFO& auth);
    int16_t LISTVALIDATE(const CFOID& name, const CFTV& value, const AUTHINFO& auth,
                         const ASN1SNMP_VARBINDLIST& list);
    int16_t SET(const CFOID& name, const CFTV& value, const AUTHINFO& auth);

protected:
    // Saves a value persistently now, or at the commit of the set request
    // in progress.
    static int16_t PERSIST(const CFOID& name, const CFTV& value, uint8_t kind, bool remove);
    void enter(CFOID& name, const AUTHINFO& auth, AUTHINFO& authCopy);
    void leave();

    CFOID* name_ = nullptr;
    const AUTHINFO* auth_ = nullptr;
    uint32_t leaf_ = 0;
    int16_t status_ = 0;
    MIBHANDLE handle_;
    uint32_t flags_ = 0;
};

// The typed scalars hold their own value.
template <typename VALUE, int16_t TYPE>
class MO_TYPED : public VALUE, public MANAGEDOBJECT {
public:
    MO_TYPED() = default;
    MO_TYPED(const CFOID& name, MOTRIVIAL status, const char* text = nullptr)
        : MANAGEDOBJECT(name, status, text) {}
    MO_TYPED(const CFOID& name, MOTRIVIAL status, const VALUE& initial, const char* text = nullptr)
        : VALUE(initial), MANAGEDOBJECT(name, status, text) {}
    explicit MO_TYPED(const VALUE& initial) : VALUE(initial) {}
    MO_TYPED& operator=(const VALUE& v) {
        VALUE::operator=(v);
        return *this;
    }

    int16_t MO_GET(CFTV& value) override {
        value = CFTV(static_cast<const VALUE&>(*this));
        return 1;
    }
    int16_t CHECK_SET(const CFTV& value) override {
        return value.GET_TYPE() == TYPE ? 1 : rc::WRONG_TYPE;
    }
    int16_t MO_SET(const CFTV& value) override {
        VALUE::operator=(VALUE(value));
        return 1;
    }
};

using MO_INTEGER = MO_TYPED<CFINTEGER, CFVT_INTEGER>;
using MO_STRING = MO_TYPED<CFSTRING, CFVT_STRING>;
using MO_OID = MO_TYPED<CFOID, CFVT_OID>;
using MO_IPADDRESS = MO_TYPED<CFIPADDRESS, CFVT_IPADDRESS>;
using MO_COUNTER = MO_TYPED<CFCOUNTER, CFVT_COUNTER>;
using MO_GAUGE = MO_TYPED<CFGAUGE, CFVT_GAUGE>;
using MO_TIMETICKS = MO_TYPED<CFTIMETICKS, CFVT_TIMETICKS>;
using MO_OPAQUE = MO_TYPED<CFOPAQUE, CFVT_OPAQUE>;

class MO_NULL : public CFNULL, public MANAGEDOBJECT {
public:
    MO_NULL() = default;
    MO_NULL(const CFOID& name, const char* text) : MANAGEDOBJECT(name, MO_READONLY, text) {}
    explicit MO_NULL(const CFNULL& v) : CFNULL(v) {}
    int16_t MO_GET(CFTV& value) override {
        value = CFTV(static_cast<const CFNULL&>(*this));
        return 1;
    }
};

class MO_ENUM : public MO_INTEGER {
public:
    MO_ENUM(int32_t minimum, int32_t maximum) : min_(minimum), max_(maximum) {}
    MO_ENUM(const CFOID& name, MOTRIVIAL status, int32_t minimum, int32_t maximum, const char* text)
        : MO_INTEGER(name, status, text), min_(minimum), max_(maximum) {}
    MO_ENUM(const CFOID& name, MOTRIVIAL status, const CFINTEGER& initial, int32_t minimum,
            int32_t maximum, const char* text)
        : MO_INTEGER(name, status, initial, text), min_(minimum), max_(maximum) {}
    explicit MO_ENUM(const CFINTEGER& initial) : MO_INTEGER(initial) {}
    int16_t CHECK_SET(const CFTV& value) override;

private:
    int32_t min_ = 0;
    int32_t max_ = 0;
};

// A value that lives in a variable of the host. Texts are kept with their
// terminating zero inside `size` bytes; identifiers as a count word and the
// arcs, the whole within `size` bytes.
class MO_INDIRECT : public MANAGEDOBJECT {
public:
    MO_INDIRECT(const CFOID& name, MOTRIVIAL status, int16_t type, int16_t size, void* variable,
                const char* text);
    int16_t MO_GET(CFTV& value) override;
    int16_t CHECK_SET(const CFTV& value) override;
    int16_t MO_SET(const CFTV& value) override;

private:
    void* variable_;
    int16_t type_;
    int16_t size_;
};

// A MIB table: one managed object whose rows live in a keyed table.
class MO_TABLE : public MANAGEDOBJECT, public CFTABLE_STATIC_BINARY {
public:
    static constexpr int16_t MAX_KEY = 30;

    MO_TABLE(const CFSTRING& format, int16_t entrySize, int16_t keySize, int16_t rows);
    int16_t GET_INSTANCE(CFOID& name, int16_t kind) override;
    int16_t CHECK_SET(const CFTV& value) override;
    int16_t CHECK_SET_INSTANCE(CFOID&) override { return 1; }
    void SAVE_UNDO(SETUNDO&) override {}
    // Whether a row read back from the store may take its place again.
    virtual bool RESTORABLE_ROW(const CFSTRING& bytes, const CFOID& name) const {
        (void)name;
        return bytes.LENGTH() == entrySize_;
    }
    void APPLY_UNDO(SETUNDO& undo) override;
    const uint8_t* CURRENT_ROW() const { return current_; }
    const CFSTRING& INDEX_FORMAT() const { return format_; }

protected:
    uint8_t* current_ = nullptr;
    CFSTRING format_;
};

class MO_ADTABLE : public MO_TABLE {
public:
    MO_ADTABLE(const CFSTRING& format, int16_t entrySize, int16_t keySize, int16_t rows)
        : MO_TABLE(format, entrySize, keySize, rows) {}
    int16_t MO_SET(const CFTV& value) override;
    int16_t CHECK_SET(const CFTV& value) override;

    virtual int16_t CHECK_LEAF(const CFTV& value, uint32_t column);
    virtual int16_t VALIDATE_INSTANCE(CFOID& name);
    virtual int16_t LOOKUP_INSTANCE(CFOID& name, int16_t mayCreate);
    virtual int16_t OK_TO_ADD(int16_t rows);
    virtual int16_t ADD_INSTANCE(CFOID& name);
    virtual int16_t DEL_INSTANCE();
    virtual int16_t SET_LEAF(const CFTV& value, uint32_t column);
    virtual void INIT_ENTRY() {}

protected:
    int16_t rowsToAdd_ = 0;

private:
    // The distinct new keys the set request being validated would create.
    bool countNewKey(const uint8_t* key);
    uint32_t generation_ = 0;
    uint8_t newKeys_[ASN1SNMP_VARBINDLIST::MAX_BINDINGS][MAX_KEY] = {};
};

}  // namespace agentcore
