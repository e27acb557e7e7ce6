// Managed objects: registration, the common checks of each operation, and
// the typed scalars, the enumeration and the host-variable object.
#include <cstring>

#include "agentcore/agent.h"
#include "agentcore/mib.h"

namespace agentcore {

// --- the set request in progress ---------------------------------------------

namespace {
SETTRANSACTION g_transaction;
// MO_ADTABLE compares this with the number it last saw, to know when its count of new rows belongs
// to an earlier request.
uint32_t g_setGeneration = 1;
}  // namespace

uint32_t CURRENT_SET_GENERATION() { return g_setGeneration; }
void NEW_SET_GENERATION() { ++g_setGeneration; }

SETTRANSACTION& SETTRANSACTION::INSTANCE() { return g_transaction; }

SETTRANSACTION* SETTRANSACTION::ACTIVE() { return g_transaction.active_ ? &g_transaction : nullptr; }

void SETTRANSACTION::BEGIN() {
    clear();
    active_ = true;
}

// Null means no transaction is open or all kMax entries are used, so callers must test the result
// before filling it in.
SETUNDO* SETTRANSACTION::RECORD() {
    if (!active_ || undoCount_ >= kMax)
        return nullptr;
    SETUNDO& u = undo_[undoCount_++];
    // A used slot may hold an older entry; the blank one has no object, and ROLLBACK skips entries
    // without an object.
    u = SETUNDO();
    return &u;
}

// The store is not touched yet: COMMIT works off the queue in the order the saves came. False
// tells PERSIST to go to the store directly.
bool SETTRANSACTION::QUEUE_SAVE(const CFOID& name, const CFTV& value, uint8_t kind, bool remove) {
    if (!active_ || pendingCount_ >= kMax)
        return false;
    Pending& p = pending_[pendingCount_++];
    p.name = name;
    p.value = value;
    p.kind = kind;
    p.remove = remove;
    return true;
}

void SETTRANSACTION::clear() {
    // The undo entries own their row copies, so these are freed here after a commit as well as
    // after a rollback.
    for (int i = 0; i < undoCount_; ++i) {
        undo_[i].row = static_cast<uint8_t*>(LocalFree(undo_[i].row));
        undo_[i].value.RESET();
    }
    for (int i = 0; i < pendingCount_; ++i)
        pending_[i].value.RESET();
    undoCount_ = pendingCount_ = 0;
    active_ = false;
}

bool SETTRANSACTION::COMMIT() {
    // With the transaction closed first, a PERSIST called during the saves below would go to the
    // store and not back into the queue.
    active_ = false;
    if (pendingCount_ == 0) {
        clear();
        return true;
    }
    // A store whose file cannot be read takes no change.
    if (PERSISTENT_OBJECTS().STORE_READY() != 1 || !NVRAM::BATCH_BEGIN()) {
        ROLLBACK();
        return false;
    }
    // The first save that fails ends the commit: nothing of it is kept.
    bool ok = true;
    for (int i = 0; i < pendingCount_ && ok; ++i) {
        Pending& p = pending_[i];
        int16_t r = p.remove ? PERSISTENT_OBJECTS().REMOVE(p.name, p.kind)
                             : PERSISTENT_OBJECTS().SAVE(p.name, p.value, p.kind);
        ok = r >= 0;
    }
    if (!NVRAM::BATCH_END(ok)) {
        // The store keeps what it had, and so do the objects.
        PERSISTENT_OBJECTS().RELOAD();
        ROLLBACK();
        return false;
    }
    clear();
    return true;
}

void SETTRANSACTION::ROLLBACK() {
    active_ = false;
    // Newest first, so that an object set twice gets its oldest value back: going from 5 to 7 to 9
    // records 5 and then 7, and undoing writes 7 and then 5.
    for (int i = undoCount_ - 1; i >= 0; --i)
        if (undo_[i].object)
            undo_[i].object->APPLY_UNDO(undo_[i]);
    clear();
}

// --- MANAGEDOBJECT -----------------------------------------------------------

MANAGEDOBJECT::MANAGEDOBJECT(const CFOID& name, MOTRIVIAL status, const char* text) {
    flags_ = (status == MO_READONLY ? 1u : 0u) | 2u;
    status_ = status;
    MIB_T mib;
    mib.REGISTER(name, this, handle_, 0, text);
}

MANAGEDOBJECT::~MANAGEDOBJECT() {
    // Only the node in handle_ is released. The tree holds a bare pointer to the object, so names
    // added by MULTIREG or MASSREG must be taken back with MULTIUNREG or MASSUNREG before the
    // object goes.
    if (flags_ & 2) {
        MIB_T mib;
        mib.UNREGISTER(handle_);
    }
}

int16_t MANAGEDOBJECT::MO_GET(CFTV&) { return rc::NOT_PROVIDED; }
int16_t MANAGEDOBJECT::MO_SET(const CFTV&) { return rc::NOT_PROVIDED; }
int16_t MANAGEDOBJECT::CHECK_SET(const CFTV&) { return 1; }
int16_t MANAGEDOBJECT::CHECK_LIST(const CFOID&, const CFTV&, const ASN1SNMP_VARBINDLIST&) { return 1; }

// The instance of a scalar is the single arc 0. Kind 1 demands it exactly; kind 3 looks for the
// next one, and any other kind passes unchecked. Tables override this to find their row.
int16_t MANAGEDOBJECT::GET_INSTANCE(CFOID& name, int16_t kind) {
    int16_t rest = name.RLENGTH();
    if (kind == 1) {
        if (rest == 1 && name.ARCS()[name.POSITION()] == 0)
            return 1;
        return rc::BAD_INSTANCE;
    }
    if (kind == 3) {
        if (rest == 0)
            return name.ADD_ID(0);
        if (rest == 1 && name.ARCS()[name.POSITION()] == 0) {
            // After 0 a scalar has nothing more, and NO_SUCH_NAME sends the walk in MIB_T on to
            // the next object.
            name.DEL_ID();
            return rc::NO_SUCH_NAME;
        }
        return rc::BAD_INSTANCE;
    }
    return 1;
}

void MANAGEDOBJECT::SAVE_UNDO(SETUNDO& undo) {
    CFTV old;
    // If the old value cannot be read, undo.object is left unset and ROLLBACK passes this entry
    // by.
    if (MO_GET(old) != 1)
        return;
    undo.object = this;
    undo.name = *name_;
    undo.value = old;
}

// A rollback runs outside the operation that recorded the entry, so name_ and auth_ are set up
// here for an MO_SET that reads them. The old value goes straight to MO_SET, past the access test
// of SET.
void MANAGEDOBJECT::APPLY_UNDO(SETUNDO& undo) {
    CFOID name(undo.name);
    AUTHINFO auth;
    name_ = &name;
    auth_ = &auth;
    MO_SET(undo.value);
    leave();
}

// name_ and auth_ point at locals of the calling operation, so each enter needs its leave before
// that operation returns.
void MANAGEDOBJECT::enter(CFOID& name, const AUTHINFO& auth, AUTHINFO& authCopy) {
    authCopy = auth;
    name_ = &name;
    auth_ = &authCopy;
}

void MANAGEDOBJECT::leave() {
    name_ = nullptr;
    auth_ = nullptr;
}

int16_t MANAGEDOBJECT::SET_STATUS(int16_t status) {
    if (status != MO_READONLY && status != MO_READWRITE)
        return rc::BAD_STATUS;
    status_ = status;
    return 1;
}

int16_t MANAGEDOBJECT::MULTIREG(const CFOID& name, const char* text) {
    MIB_T mib;
    // Flag 8 makes MIB_T::SETVALIDATE answer LIST_VALIDATION before it asks the object. handle_
    // then refers to the name registered last.
    return mib.REGISTER(name, this, handle_, (flags_ & 8) ? MIBNODE_LIST_VALIDATION : 0, text);
}

int16_t MANAGEDOBJECT::MASSREG(const CFOID& base, int16_t n) {
    MIB_T mib;
    for (int16_t i = 1; i <= n; ++i) {
        CFOID name(base);
        name.ADD_ID(static_cast<uint32_t>(i));
        int16_t r = mib.REGISTER(name, this, handle_, (flags_ & 8) ? MIBNODE_LIST_VALIDATION : 0, nullptr);
        if (r != 1)
            return r;
    }
    return 1;
}

int16_t MANAGEDOBJECT::MULTIREG_INSTANCE(const CFOID& name) {
    // Flag 4 says that the registered name already holds the instance, so no arcs may follow it.
    // It applies to the whole object, which therefore cannot mix such names with plain ones.
    flags_ |= 4;
    MIB_T mib;
    return mib.REGISTER(name, this, handle_,
                        MIBNODE_INSTANCE | ((flags_ & 8) ? MIBNODE_LIST_VALIDATION : 0), nullptr);
}

int16_t MANAGEDOBJECT::MULTIUNREG(const CFOID& name) {
    MIB_T mib;
    return mib.UNREGISTER(name);
}

int16_t MANAGEDOBJECT::MASSUNREG(const CFOID& base, int16_t n) {
    MIB_T mib;
    for (int16_t i = 1; i <= n; ++i) {
        CFOID name(base);
        name.ADD_ID(static_cast<uint32_t>(i));
        int16_t r = mib.UNREGISTER(name);
        if (r != 1)
            return r;
    }
    return 1;
}

int16_t MANAGEDOBJECT::GET(const CFOID& request, CFTV& value, const AUTHINFO& auth) {
    CFOID name(request);
    AUTHINFO a;
    enter(name, auth, a);
    // leaf_ gets the arc before the instance, which tables use as the column number.
    int16_t r = name.GET_PRECEDING_ID(leaf_);
    if (r == 1) {
        if (!(flags_ & 4))
            r = GET_INSTANCE(name, 1);
        else if (name.RLENGTH() != 0)
            r = rc::BAD_INSTANCE;
    }
    if (r >= 0)
        r = MO_GET(value);
    leave();
    return r;
}

// The name is changed in place: GET_INSTANCE turns it into the name of the instance found, and
// MIB_T::VISIT hands that back as the answer.
int16_t MANAGEDOBJECT::GETNEXT(CFOID& name, CFTV& value, const AUTHINFO& auth) {
    AUTHINFO a;
    enter(name, auth, a);
    int16_t r = name.GET_PRECEDING_ID(leaf_);
    if (r == 1 && !(flags_ & 4))
        r = GET_INSTANCE(name, 3);
    if (r >= 0)
        r = MO_GET(value);
    leave();
    return r;
}

int16_t MANAGEDOBJECT::CHECK_SET_INSTANCE(CFOID& name) {
    if (flags_ & 4)
        return name.RLENGTH() == 0 ? 1 : rc::BAD_INSTANCE;
    return GET_INSTANCE(name, 1);
}

int16_t MANAGEDOBJECT::SETVALIDATE(const CFOID& request, const CFTV& value, const AUTHINFO& auth) {
    CFOID name(request);
    AUTHINFO a;
    enter(name, auth, a);
    int16_t r = name.GET_PRECEDING_ID(leaf_);
    // Access comes before instance and value, so a read-only object answers NOT_WRITABLE even when
    // the instance is wrong too.
    if (r == 1 && GET_STATUS() != 2)
        r = rc::NOT_WRITABLE;
    if (r == 1)
        r = CHECK_SET_INSTANCE(name);
    if (r >= 0)
        r = CHECK_SET(value);
    leave();
    return r;
}

int16_t MANAGEDOBJECT::LISTVALIDATE(const CFOID& request, const CFTV& value, const AUTHINFO& auth,
                                    const ASN1SNMP_VARBINDLIST& list) {
    CFOID name(request);
    AUTHINFO a;
    enter(name, auth, a);
    int16_t r = name.GET_PRECEDING_ID(leaf_);
    // The access test belongs to every set, also to those checked as a list.
    if (r == 1 && GET_STATUS() != 2)
        r = rc::NOT_WRITABLE;
    if (r == 1)
        r = CHECK_SET_INSTANCE(name);
    if (r >= 0)
        r = CHECK_SET(value);
    if (r >= 0)
        r = CHECK_LIST(name, value, list);
    leave();
    return r;
}

int16_t MANAGEDOBJECT::SET(const CFOID& request, const CFTV& value, const AUTHINFO& auth) {
    CFOID name(request);
    AUTHINFO a;
    enter(name, auth, a);
    int16_t r = name.GET_PRECEDING_ID(leaf_);
    if (r == 1 && GET_STATUS() != 2)
        r = rc::NOT_WRITABLE;
    if (r == 1)
        r = CHECK_SET_INSTANCE(name);
    if (r >= 0)
        r = CHECK_SET(value);
    if (r >= 0) {
        if (SETTRANSACTION* t = SETTRANSACTION::ACTIVE())
            if (SETUNDO* u = t->RECORD())
                SAVE_UNDO(*u);
        r = MO_SET(value);
    }
    // Result 2 asks for the value to be kept under the requested name. MO_ADTABLE saves its rows
    // itself and gives 5 or 6; the caller sees 1 for all of these.
    if (r == 2)
        PERSIST(request, value, 1, false);
    leave();
    return r < 0 ? r : 1;
}

int16_t MANAGEDOBJECT::PERSIST(const CFOID& name, const CFTV& value, uint8_t kind, bool remove) {
    // While a set request is open and the queue has room, the save waits for COMMIT, which writes
    // the queued changes together.
    if (SETTRANSACTION* t = SETTRANSACTION::ACTIVE())
        if (t->QUEUE_SAVE(name, value, kind, remove))
            return 1;
    if (remove)
        return PERSISTENT_OBJECTS().REMOVE(name, kind);
    return PERSISTENT_OBJECTS().SAVE(name, value, kind);
}

// --- MO_ENUM, MO_INDIRECT -------------------------------------------------------

int16_t MO_ENUM::CHECK_SET(const CFTV& value) {
    if (value.GET_TYPE() != CFVT_INTEGER)
        return rc::WRONG_TYPE;
    int32_t v = CFINTEGER(value);
    return (v < min_ || v > max_) ? rc::BAD_VALUE : 1;
}

MO_INDIRECT::MO_INDIRECT(const CFOID& name, MOTRIVIAL status, int16_t type, int16_t size,
                         void* variable, const char* text)
    : MANAGEDOBJECT(name, status, text), variable_(variable), type_(type), size_(size) {}

namespace {
uint32_t readWord(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void writeWord(void* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }
size_t boundedLength(const char* text, int16_t size) {
    size_t n = 0;
    // A text that fills the variable without a closing zero ends at size: room 8 gives 4 for
    // "eth0" and 8 for eight letters.
    while (n < static_cast<size_t>(size) && text[n])
        ++n;
    return n;
}
}  // namespace

int16_t MO_INDIRECT::MO_GET(CFTV& value) {
    const char* text = static_cast<const char*>(variable_);
    switch (type_) {
    case CFVT_INTEGER: value = CFTV(CFINTEGER(static_cast<int32_t>(readWord(variable_)))); return 1;
    case CFVT_STRING:
        value = CFTV(CFSTRING(text, static_cast<int16_t>(boundedLength(text, size_))));
        return 1;
    case CFVT_OPAQUE:
        value = CFTV(CFOPAQUE(text, static_cast<int16_t>(boundedLength(text, size_))));
        return 1;
    case CFVT_OID: {
        const uint32_t* words = static_cast<const uint32_t*>(variable_);
        uint32_t count = readWord(words);
        // The first word is the arc count and the arcs follow. With size_ 20 there is room for 20
        // / 4 - 1 = 4 arcs, so a larger count in the variable does not lead past its end.
        uint32_t room = size_ >= 4 ? static_cast<uint32_t>(size_ / 4 - 1) : 0;
        CFOID oid;
        for (uint32_t i = 0; i < count && i < room; ++i)
            oid.ADD_ID(readWord(words + 1 + i));
        value = CFTV(oid);
        return 1;
    }
    case CFVT_IPADDRESS: value = CFTV(CFIPADDRESS(readWord(variable_))); return 1;
    case CFVT_COUNTER: value = CFTV(CFCOUNTER(readWord(variable_))); return 1;
    case CFVT_GAUGE: value = CFTV(CFGAUGE(readWord(variable_))); return 1;
    case CFVT_TIMETICKS: value = CFTV(CFTIMETICKS(readWord(variable_))); return 1;
    default: return rc::TYPE_NOT_HELD;
    }
}

int16_t MO_INDIRECT::CHECK_SET(const CFTV& value) {
    if (value.GET_TYPE() != type_)
        return rc::WRONG_TYPE;
    if (type_ == CFVT_STRING || type_ == CFVT_OPAQUE) {
        // The variable keeps the text's terminating zero too.
        if (CFSTRING(value).LENGTH() >= size_)
            return rc::BAD_VALUE;
    }
    if (type_ == CFVT_OID) {
        CFOID oid(value);
        // One word goes to the count: size_ 20 takes 4 arcs, (4 + 1) * 4 = 20, and refuses 5,
        // which need 24.
        if ((static_cast<int32_t>(oid.LENGTH()) + 1) * 4 > size_)
            return rc::BAD_VALUE;
    }
    return 1;
}

int16_t MO_INDIRECT::MO_SET(const CFTV& value) {
    if (value.GET_TYPE() != type_)
        return rc::BAD_VALUE;
    // APPLY_UNDO comes here without CHECK_SET, so the size is tested again before anything is
    // written.
    if (CHECK_SET(value) != 1)
        return rc::BAD_VALUE;
    switch (type_) {
    case CFVT_INTEGER: writeWord(variable_, static_cast<uint32_t>(static_cast<int32_t>(CFINTEGER(value)))); return 1;
    case CFVT_IPADDRESS: writeWord(variable_, CFIPADDRESS(value)); return 1;
    case CFVT_COUNTER: writeWord(variable_, CFCOUNTER(value)); return 1;
    case CFVT_GAUGE: writeWord(variable_, CFGAUGE(value)); return 1;
    case CFVT_TIMETICKS: writeWord(variable_, CFTIMETICKS(value)); return 1;
    case CFVT_STRING:
    case CFVT_OPAQUE: {
        CFSTRING s(value);
        char* out = static_cast<char*>(variable_);
        // Clearing the whole variable removes the tail of a longer old text.
        std::memset(out, 0, static_cast<size_t>(size_));
        s.COPYOUT(out);
        return 1;
    }
    case CFVT_OID: {
        CFOID oid(value);
        uint32_t* words = static_cast<uint32_t*>(variable_);
        writeWord(words, static_cast<uint32_t>(oid.LENGTH()));
        for (int16_t i = 0; i < oid.LENGTH(); ++i)
            writeWord(words + 1 + i, oid.ARCS()[i]);
        return 1;
    }
    default: return rc::TYPE_NOT_HELD;
    }
}

}  // namespace agentcore
