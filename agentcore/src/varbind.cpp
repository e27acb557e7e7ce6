// Variable bindings, binding lists and the walks that answer a request.
#include <utility>

#include "agentcore/mib.h"
#include "agentcore/snmp.h"
#include "agentcore/streams.h"

namespace agentcore {

// --- one binding --------------------------------------------------------------

ASN1SNMP_VARBIND::ASN1SNMP_VARBIND(const CFOID& name, const CFTV& value) : name_(name) {
    // A constructor cannot return SET_VALUE's code, so a failure shows only as a null VALUE(),
    // which ADD_VARBIND tests for.
    SET_VALUE(value);
}

ASN1SNMP_VARBIND::ASN1SNMP_VARBIND(const ASN1SNMP_VARBIND& other)
    : CFHEAPOBJECT(other), name_(other.name_) {
    // The value is cloned because each binding deletes its own in the destructor.
    value_ = other.value_ ? other.value_->AVIRTUAL_NEW() : nullptr;
}

ASN1SNMP_VARBIND& ASN1SNMP_VARBIND::operator=(const ASN1SNMP_VARBIND& other) {
    // Assigning a binding to itself would otherwise delete the value and then try to clone it.
    if (this == &other)
        return *this;
    name_ = other.name_;
    delete value_;
    value_ = other.value_ ? other.value_->AVIRTUAL_NEW() : nullptr;
    return *this;
}

ASN1SNMP_VARBIND::~ASN1SNMP_VARBIND() { delete value_; }

int16_t ASN1SNMP_VARBIND::SET_VALUE(const CFTV& value) {
    // The old value is gone before the new one is built, so a failure does not bring it back.
    delete value_;
    int16_t r = 1;
    value_ = NewSyntaxForValue(value, r);
    return r;
}

// Reads a sequence of a name and a value, and measures both against end, taken from the sequence's
// length. With a length of 12, a value that stops after 11 bytes or runs to 13 gives
// BAD_TAG_LENGTH. After a failure the binding can hold the new name with no value or with one
// partly read, so it should not be used.
int16_t ASN1SNMP_VARBIND::DECODE(ASN1BUFFER& b) {
    uint16_t tag = 0, length = 0;
    if (b.DECODE_TYPE_LENGTH(tag, length) != 1)
        return rc::BAD_TAG_LENGTH;
    if (tag != TAG_SEQUENCE)
        return rc::WRONG_TAG;
    const uint8_t* end = b.CURRENT() + length;
    int16_t r = name_.DECODE(b);
    if (r < 0)
        return r;
    delete value_;
    value_ = nullptr;
    // When the sequence ends right after the name there is no value, and a tag read here would
    // belong to whatever follows the binding.
    if (b.CURRENT() >= end)
        return rc::BAD_TAG_LENGTH;
    // NewSyntaxForTag can return null for two reasons; known tells a tag it does not support from
    // an allocation that failed.
    bool known = false;
    value_ = NewSyntaxForTag(b.ASN1_TYPE_CHECK(), known);
    if (!known)
        return rc::WRONG_TAG;
    if (!value_)
        return rc::NO_MEMORY;
    r = value_->DECODE(b);
    if (r < 0)
        return r;
    // The name and the value must fill the binding exactly.
    return b.CURRENT() == end ? r : rc::BAD_TAG_LENGTH;
}

// Works from back to front: the value, then the name, and last the sequence header, whose length
// is known only when the contents are written. DECODE meets them in the opposite order, so
// swapping the two calls would put the value before the name.
int16_t ASN1SNMP_VARBIND::ENCODE(ASN1BUFFER& b) const {
    if (!value_)
        return rc::NO_VALUE;
    b.ENCODE_BEGIN();
    int16_t r = value_->ENCODE(b);
    if (r < 0)
        return r;
    r = name_.ENCODE(b);
    if (r < 0)
        return r;
    return b.ENCODE_TYPE_LENGTH(TAG_SEQUENCE);
}

// With no value it returns before touching either output.
int16_t ASN1SNMP_VARBIND::GET_VARBIND(CFOID& name, CFTV& value) const {
    if (!value_)
        return rc::NO_VALUE;
    name = name_;
    value_->GET_VALUE(value);
    return 1;
}

// SNMPv1 has few error codes, so several internal ones share an answer: an object that cannot be
// written is reported as noSuchName, just like one that does not exist. Codes not listed become
// genErr.
void ASN1SNMP_VARBIND::RESOLVE_ERROR_STATUS(int16_t code, CFINTEGER& errorStatus) {
    switch (code) {
    case rc::NOT_WRITABLE:
    case rc::BAD_INSTANCE:
    case rc::NO_SUCH_NAME: errorStatus = SNMP_NOSUCHNAME; break;
    case rc::WRONG_TYPE:
    case rc::BAD_VALUE: errorStatus = SNMP_BADVALUE; break;
    default: errorStatus = SNMP_GENERR; break;
    }
}

// Puts the object's value into the binding itself, so the request's list turns into the answer's
// list. A failure in SET_VALUE leaves errorStatus alone, and the list walk then makes it genErr
// through failed.
int16_t ASN1SNMP_VARBIND::GET_RESOLVE(MIB_T& mib, CFINTEGER& errorStatus) {
    CFTV value;
    int16_t r = mib.GET(name_, value);
    if (r < 0) {
        RESOLVE_ERROR_STATUS(r, errorStatus);
        return r;
    }
    return SET_VALUE(value);
}

// Works like GET_RESOLVE, but name_ is only the starting point of the search. Nothing here assigns
// it afterwards, so the name that goes into the answer is the one mib.GETNEXT leaves in it.
int16_t ASN1SNMP_VARBIND::GETNEXT_RESOLVE(MIB_T& mib, CFINTEGER& errorStatus) {
    CFTV value;
    int16_t r = mib.GETNEXT(name_, value);
    if (r < 0) {
        RESOLVE_ERROR_STATUS(r, errorStatus);
        return r;
    }
    return SET_VALUE(value);
}

namespace {
// Shared by the three stages of a set: takes the value out of the binding, hands it to step and
// maps a failure to an error status.
template <typename F>
int16_t setStep(const ASN1SNMP_VARBIND& vb, CFINTEGER& errorStatus, F&& step,
                void (*map)(int16_t, CFINTEGER&)) {
    if (!vb.VALUE())
        return rc::NO_VALUE;
    CFTV value;
    vb.VALUE()->GET_VALUE(value);
    int16_t r = step(value);
    // LIST_VALIDATION is negative but only asks for a later check over the list. Mapping it would
    // leave genErr in errorStatus even when the set goes on to succeed.
    if (r < 0 && r != rc::LIST_VALIDATION)
        map(r, errorStatus);
    return r;
}
}  // namespace

int16_t ASN1SNMP_VARBIND::SET_RESOLVE(MIB_T& mib, CFINTEGER& errorStatus) {
    return setStep(*this, errorStatus, [&](const CFTV& v) { return mib.SET(name_, v); },
                   RESOLVE_ERROR_STATUS);
}

int16_t ASN1SNMP_VARBIND::SETVALIDATE_RESOLVE(MIB_T& mib, CFINTEGER& errorStatus) {
    return setStep(*this, errorStatus, [&](const CFTV& v) { return mib.SETVALIDATE(name_, v); },
                   RESOLVE_ERROR_STATUS);
}

int16_t ASN1SNMP_VARBIND::LISTVALIDATE_RESOLVE(MIB_T& mib, CFINTEGER& errorStatus,
                                               const ASN1SNMP_VARBINDLIST& list) {
    return setStep(*this, errorStatus,
                   [&](const CFTV& v) { return mib.LISTVALIDATE(name_, v, list); },
                   RESOLVE_ERROR_STATUS);
}

OSTREAM& operator<<(OSTREAM& os, const ASN1SNMP_VARBIND& vb) {
    os << "\t\t\t\t\t{\n\t\t\t\t\t\tname " << static_cast<const CFOID&>(vb.name_);
    if (vb.value_) {
        os << ",\n\t\t\t\t\t\tvalue {\n";
        vb.value_->APRINT(os);
    }
    os << "\t\t\t\t\t\t}\n\t\t\t\t\t}\n";
    return os;
}

// --- the linked list ------------------------------------------------------------

ASN1SNMP_VARBINDCFLIST::ASN1SNMP_VARBINDCFLIST(const ASN1SNMP_VARBINDCFLIST& other) {
    COPY_LIST(other.head_);
}

ASN1SNMP_VARBINDCFLIST& ASN1SNMP_VARBINDCFLIST::operator=(const ASN1SNMP_VARBINDCFLIST& other) {
    // COPY_LIST clears this list first, so copying it onto itself would lose every binding.
    if (this != &other)
        COPY_LIST(other.head_);
    return *this;
}

void ASN1SNMP_VARBINDCFLIST::CLEAR() {
    while (head_) {
        ASN1SNMP_VARBINDCFLNODE* next = head_->next;
        delete head_;
        head_ = next;
    }
    head_ = cursor_ = tail_ = nullptr;
    count_ = 0;
}

// Returns the binding at the cursor and then steps on. The list still owns it, so the pointer is
// good only until CLEAR or destruction.
ASN1SNMP_VARBIND* ASN1SNMP_VARBINDCFLIST::NEXT() {
    if (!cursor_)
        return nullptr;
    ASN1SNMP_VARBIND* b = &cursor_->binding;
    cursor_ = cursor_->next;
    return b;
}

// Shares cursor_ with NEXT, which has already moved on: in a list A, B, C, after NEXT has returned
// A, BACK returns B. Once either has run off its end both return null, and RESET or END is needed.
ASN1SNMP_VARBIND* ASN1SNMP_VARBINDCFLIST::BACK() {
    if (!cursor_)
        return nullptr;
    ASN1SNMP_VARBIND* b = &cursor_->binding;
    cursor_ = cursor_->prev;
    return b;
}

// Links an empty node at the tail and leaves cursor_ alone, so a list filled from empty needs
// RESET before NEXT finds anything.
ASN1SNMP_VARBINDCFLIST::ASN1SNMP_VARBINDCFLNODE* ASN1SNMP_VARBINDCFLIST::append() {
    auto* node = new ASN1SNMP_VARBINDCFLNODE();
    if (!node)
        return nullptr;
    node->prev = tail_;
    (tail_ ? tail_->next : head_) = node;
    tail_ = node;
    ++count_;
    return node;
}

bool ASN1SNMP_VARBINDCFLIST::ADD(const ASN1SNMP_VARBIND& binding) {
    ASN1SNMP_VARBINDCFLNODE* node = append();
    if (!node)
        return false;
    node->binding = binding;
    return true;
}

// Only the pointers and the count change hands. No node is copied, and bindings obtained earlier
// stay valid but now belong to the other list.
void ASN1SNMP_VARBINDCFLIST::SWAP(ASN1SNMP_VARBINDCFLIST& other) {
    std::swap(head_, other.head_);
    std::swap(cursor_, other.cursor_);
    std::swap(tail_, other.tail_);
    std::swap(count_, other.count_);
}

// CLEAR runs before the walk, so first must not be a node of this list. The copy ends at the first
// node that cannot be added, which leaves a shorter list, and the source's cursor is not taken
// over.
void ASN1SNMP_VARBINDCFLIST::COPY_LIST(const ASN1SNMP_VARBINDCFLNODE* first) {
    CLEAR();
    for (const ASN1SNMP_VARBINDCFLNODE* n = first; n; n = n->next)
        if (!ADD(n->binding))
            break;
}

// --- the PDU's list -----------------------------------------------------------------

int16_t ASN1SNMP_VARBINDLIST::DECODE(ASN1BUFFER& b) {
    CLEAR();
    uint16_t tag = 0, length = 0;
    if (b.DECODE_TYPE_LENGTH(tag, length) != 1)
        return rc::BAD_TAG_LENGTH;
    if (tag != TAG_SEQUENCE)
        return rc::WRONG_TAG;
    const uint8_t* end = b.CURRENT() + length;
    while (b.CURRENT() < end) {
        // Tested before each append, so the list never grows past MAX_BINDINGS here. SET_RESOLVE
        // sizes an array by the same limit.
        if (count_ >= MAX_BINDINGS)
            return rc::TOO_BIG;
        ASN1SNMP_VARBINDCFLNODE* node = append();
        if (!node)
            return rc::NO_MEMORY;
        // The node is already in the list when it is decoded, so after an error the list ends with
        // the binding that failed.
        int16_t r = node->binding.DECODE(b);
        if (r < 0)
            return r;
    }
    // The loop also ends when the last binding runs past end, so only an exact match counts as
    // success.
    return b.CURRENT() == end ? 1 : rc::BAD_TAG_LENGTH;
}

// Walks from the last binding to the first, because the buffer is filled from back to front and
// the list must read forwards when decoded. An empty list gives a sequence with no contents. The
// shared cursor is used up afterwards.
int16_t ASN1SNMP_VARBINDLIST::ENCODE(ASN1BUFFER& b) {
    b.ENCODE_BEGIN();
    END();
    while (ASN1SNMP_VARBIND* vb = BACK()) {
        int16_t r = vb->ENCODE(b);
        if (r < 0)
            return r;
    }
    return b.ENCODE_TYPE_LENGTH(TAG_SEQUENCE);
}

int16_t ASN1SNMP_VARBINDLIST::ADD_VARBIND(const CFOID& name) {
    // The binding needs some value, because ENCODE refuses one that has none.
    return ADD_VARBIND(name, CFTV(CFSTRING()));
}

int16_t ASN1SNMP_VARBINDLIST::ADD_VARBIND(const CFOID& name, const CFTV& value) {
    if (count_ >= MAX_BINDINGS)
        return rc::TOO_BIG;
    ASN1SNMP_VARBIND vb(name, value);
    if (!vb.VALUE())
        return rc::NO_MEMORY;
    return ADD(vb) ? 1 : rc::NO_MEMORY;
}

int16_t ASN1SNMP_VARBINDLIST::ADD_VARBIND(const ASN1SNMP_VARBIND& binding) {
    if (count_ >= MAX_BINDINGS)
        return rc::TOO_BIG;
    return ADD(binding) ? 1 : rc::NO_MEMORY;
}

// Moves the shared cursor, so callers start with RESET and repeat until END_OF_LIST.
int16_t ASN1SNMP_VARBINDLIST::GET_NEXT_VARBIND(CFOID& name, CFTV& value) {
    ASN1SNMP_VARBIND* vb = NEXT();
    if (!vb)
        return rc::END_OF_LIST;
    return vb->GET_VARBIND(name, value);
}

namespace {

// A failure that no error-status names is still answered, as genErr.
int16_t failed(int16_t r, ASN1INTEGER& errorStatus) {
    // A status already chosen by RESOLVE_ERROR_STATUS is kept. The walks do not clear errorStatus
    // themselves, so it must be noError when they start.
    if (static_cast<int32_t>(errorStatus) == SNMP_NOERROR)
        errorStatus = SNMP_GENERR;
    return r;
}

// Applies step to each binding in order and stops at the first failure. errorIndex counts from 1
// and is left at the failing binding, so a failure in the third gives 3; success sets it back to
// 0. Bindings before the failing one have already been changed by step.
template <typename STEP>
int16_t walkList(ASN1SNMP_VARBINDLIST& list, AUTHINFO& auth, ASN1INTEGER& errorStatus,
                 ASN1INTEGER& errorIndex, STEP step) {
    MIB_T mib(auth);
    errorIndex = 0;
    list.RESET();
    while (ASN1SNMP_VARBIND* vb = list.NEXT()) {
        errorIndex = static_cast<int32_t>(errorIndex) + 1;
        int16_t r = step(*vb, mib);
        if (r < 0)
            return failed(r, errorStatus);
    }
    errorIndex = 0;
    return 1;
}

}  // namespace

int16_t ASN1SNMP_VARBINDLIST::GET_RESOLVE(AUTHINFO& auth, ASN1INTEGER& errorStatus,
                                          ASN1INTEGER& errorIndex) {
    return walkList(*this, auth, errorStatus, errorIndex,
                    [&](ASN1SNMP_VARBIND& vb, MIB_T& mib) { return vb.GET_RESOLVE(mib, errorStatus); });
}

int16_t ASN1SNMP_VARBINDLIST::GETNEXT_RESOLVE(AUTHINFO& auth, ASN1INTEGER& errorStatus,
                                              ASN1INTEGER& errorIndex) {
    return walkList(*this, auth, errorStatus, errorIndex, [&](ASN1SNMP_VARBIND& vb, MIB_T& mib) {
        return vb.GETNEXT_RESOLVE(mib, errorStatus);
    });
}

// A set is all or nothing: every binding is validated (each object's own
// checks, access included, then the checks over the whole list), then all
// are set; a failure while setting puts back what was already changed, and
// persistent copies are written only once every binding has been set.
int16_t ASN1SNMP_VARBINDLIST::SET_RESOLVE(AUTHINFO& auth, ASN1INTEGER& errorStatus,
                                          ASN1INTEGER& errorIndex) {
    MIB_T mib(auth);
    NEW_SET_GENERATION();
    // Indexed by errorIndex - 1. This stays in range because DECODE and ADD_VARBIND stop at
    // MAX_BINDINGS.
    bool listChecked[MAX_BINDINGS] = {};
    bool anyList = false;
    errorIndex = 0;
    RESET();
    while (ASN1SNMP_VARBIND* vb = NEXT()) {
        errorIndex = static_cast<int32_t>(errorIndex) + 1;
        int16_t r = vb->SETVALIDATE_RESOLVE(mib, errorStatus);
        if (r == rc::LIST_VALIDATION) {
            // The check is put off until every binding has passed its own validation.
            listChecked[static_cast<int32_t>(errorIndex) - 1] = true;
            anyList = true;
            continue;
        }
        if (r < 0)
            return failed(r, errorStatus);
    }
    if (anyList) {
        ASN1SNMP_VARBINDLIST seen;
        errorIndex = 0;
        RESET();
        while (ASN1SNMP_VARBIND* vb = NEXT()) {
            errorIndex = static_cast<int32_t>(errorIndex) + 1;
            // seen grows before the test below, so bindings that asked for no list check are in it
            // too. If only the second of three asked, it is checked against the first two, itself
            // included; the third is not yet there.
            seen.ADD(*vb);
            if (!listChecked[static_cast<int32_t>(errorIndex) - 1])
                continue;
            int16_t r = vb->LISTVALIDATE_RESOLVE(mib, errorStatus, seen);
            if (r < 0)
                return failed(r, errorStatus);
        }
    }
    SETTRANSACTION* txn = &SETTRANSACTION::INSTANCE();
    // The transaction begins before the first object is changed, since ROLLBACK is what undoes the
    // earlier sets when a later one fails.
    txn->BEGIN();
    errorIndex = 0;
    RESET();
    while (ASN1SNMP_VARBIND* vb = NEXT()) {
        errorIndex = static_cast<int32_t>(errorIndex) + 1;
        int16_t r = vb->SET_RESOLVE(mib, errorStatus);
        if (r < 0) {
            txn->ROLLBACK();
            return failed(r, errorStatus);
        }
    }
    // Reached only when every set succeeded, so no single binding is to blame for a failure here.
    if (!txn->COMMIT()) {
        // Set, but not kept: the request as a whole has failed.
        errorIndex = 1;
        errorStatus = SNMP_GENERR;
        return rc::STORE_FAILURE;
    }
    errorIndex = 0;
    return 1;
}

OSTREAM& operator<<(OSTREAM& os, ASN1SNMP_VARBINDLIST& list) {
    // Starts at the cursor without a RESET, so bindings already passed by NEXT are not printed,
    // and the cursor is at its end afterwards.
    while (ASN1SNMP_VARBIND* vb = list.NEXT())
        os << *vb;
    return os;
}

}  // namespace agentcore
