// Managed tables: instance arcs to row keys and back, sets that create rows.
#include <cstring>

#include "agentcore/mib.h"

namespace agentcore {

namespace {

// Bytes a key takes: C one, S two, L four, so "SL" gives 6. A letter outside these gives -1, which
// usableRows turns into a table of no rows.
int16_t formatWidth(const CFSTRING& format) {
    int16_t width = 0;
    for (int16_t i = 0; i < format.LENGTH(); ++i) {
        switch (format.TEXT()[i]) {
        case 'C': width += 1; break;
        case 'S': width += 2; break;
        case 'L': width += 4; break;
        default: return -1;
        }
    }
    return width;
}

// A table whose key is not exactly its index format gets no rows at all:
// a mismatch would compare stale bytes or overrun the key area.
int16_t usableRows(const CFSTRING& format, int16_t keySize, int16_t rows) {
    int16_t width = formatWidth(format);
    if (width < 0 || width != keySize || width > MO_TABLE::MAX_KEY)
        return 0;
    return rows;
}

}  // namespace

MO_TABLE::MO_TABLE(const CFSTRING& format, int16_t entrySize, int16_t keySize, int16_t rows)
    : CFTABLE_STATIC_BINARY(entrySize, keySize, usableRows(format, keySize, rows)), format_(format) {}

int16_t MO_TABLE::GET_INSTANCE(CFOID& name, int16_t kind) {
    uint8_t key[MAX_KEY + 2] = {};
    int16_t count = 0;
    if (kind == 1) {
        int16_t r = name.FORMAT(format_, key, count);
        if (r != 1 || count < keySize_)
            return rc::BAD_INSTANCE;
        // current_ points into the table and stays the row for the MO_GET or MO_SET that follows.
        current_ = const_cast<uint8_t*>(LOOKUP(key));
        return current_ ? 1 : rc::BAD_INSTANCE;
    }
    if (kind != 3)
        return rc::BAD_INSTANCE;
    int16_t r = name.FORMAT(format_, key, count);
    if (r < 0)
        return rc::BAD_INSTANCE;
    if (name.RLENGTH() == 0) {
        current_ = const_cast<uint8_t*>(NEXT(nullptr));
    } else if (count < keySize_) {
        // A short instance: the missing arcs count as zeros, and the row with
        // exactly that key is the next one after the shorter name.
        current_ = const_cast<uint8_t*>(LOOKUP(key));
        // With format CC and rows 2.0 and 2.5, instance 2 gives key 2, 0 and finds 2.0 itself,
        // where NEXT alone would step on to 2.5. Without row 2.0, NEXT finds 2.5.
        if (!current_)
            current_ = const_cast<uint8_t*>(NEXT(key));
    } else {
        // A full key, with or without arcs behind it: the next greater row.
        current_ = const_cast<uint8_t*>(NEXT(key));
    }
    if (!current_)
        return rc::NO_SUCH_NAME;
    // The asked instance is cut away and the row's key put in its place, which makes name the
    // answer to the get-next.
    name.CUTOFF();
    int16_t used = 0;
    if (name.UNFORMAT(format_, current_, used) != 1)
        return rc::NO_SUCH_NAME;  // the row's name would not fit
    return 1;
}

// BAD_INSTANCE is a malformed instance and NO_SUCH_NAME a well-formed one without a row;
// LOOKUP_INSTANCE relies on the difference to offer creation.
int16_t MO_TABLE::CHECK_SET(const CFTV&) {
    uint8_t key[MAX_KEY + 2] = {};
    int16_t count = 0;
    int16_t r = name_->FORMAT(format_, key, count);
    if (r != 1 || count < keySize_)
        return rc::BAD_INSTANCE;
    current_ = const_cast<uint8_t*>(LOOKUP(key));
    return current_ ? 1 : rc::NO_SUCH_NAME;
}

void MO_TABLE::APPLY_UNDO(SETUNDO& undo) {
    // A created row is deleted by its key; a changed or deleted one is put back from its copy.
    if (undo.created)
        DEL(undo.key);
    else if (undo.row)
        ADD(undo.row);
}

// --- MO_ADTABLE -------------------------------------------------------------

int16_t MO_ADTABLE::CHECK_LEAF(const CFTV&, uint32_t) { return 1; }

int16_t MO_ADTABLE::VALIDATE_INSTANCE(CFOID& name) {
    // One arc per format letter: "CL" asks for two.
    return name.RLENGTH() == format_.LENGTH() ? 1 : rc::BAD_INSTANCE;
}

int16_t MO_ADTABLE::LOOKUP_INSTANCE(CFOID& name, int16_t mayCreate) {
    (void)name;
    int16_t r = MO_TABLE::CHECK_SET(CFTV());
    if (r == rc::NO_SUCH_NAME && mayCreate)
        return 4;
    return r;
}

int16_t MO_ADTABLE::OK_TO_ADD(int16_t rows) {
    // With maxEntries_ 10 and 8 rows present, 2 more pass and 3 give NO_ROOM.
    return (maxEntries_ - entries_) < rows ? rc::NO_ROOM : 1;
}

int16_t MO_ADTABLE::ADD_INSTANCE(CFOID& name) {
    uint8_t key[MAX_KEY + 2] = {};
    int16_t count = 0;
    if (name.FORMAT(format_, key, count) != 1 || count < keySize_)
        return rc::BAD_INSTANCE;
    uint8_t* row = static_cast<uint8_t*>(LocalAlloc(ZERO_FILL, static_cast<size_t>(entrySize_)));
    if (!row)
        return rc::NO_ROOM;
    std::memcpy(row, key, static_cast<size_t>(keySize_));
    int16_t r = ADD(row);
    LocalFree(row);
    if (r < 0)
        return r;
    // The row built above is freed, so current_ must be looked up in the table before INIT_ENTRY
    // runs on it.
    current_ = const_cast<uint8_t*>(LOOKUP(key));
    if (!current_)
        return rc::NO_SUCH_NAME;
    INIT_ENTRY();
    return r;
}

int16_t MO_ADTABLE::DEL_INSTANCE() {
    if (!current_)
        return rc::NO_SUCH_NAME;
    uint8_t key[MAX_KEY + 2] = {};
    // The key is copied out first, because DEL takes away the row that current_ points to.
    std::memcpy(key, current_, static_cast<size_t>(keySize_));
    current_ = nullptr;
    return DEL(key);
}

int16_t MO_ADTABLE::SET_LEAF(const CFTV&, uint32_t) { return rc::NOT_PROVIDED; }

// Several bindings may fill columns of one new row, which must count once: three for row 5 and one
// for row 6 make 2 rows. The key is stored here, but it counts only when the caller raises
// rowsToAdd_.
bool MO_ADTABLE::countNewKey(const uint8_t* key) {
    if (generation_ != CURRENT_SET_GENERATION()) {
        generation_ = CURRENT_SET_GENERATION();
        rowsToAdd_ = 0;
    }
    for (int16_t i = 0; i < rowsToAdd_; ++i)
        if (std::memcmp(newKeys_[i], key, static_cast<size_t>(keySize_)) == 0)
            return false;
    if (rowsToAdd_ >= ASN1SNMP_VARBINDLIST::MAX_BINDINGS)
        return false;
    std::memcpy(newKeys_[rowsToAdd_], key, static_cast<size_t>(keySize_));
    return true;
}

int16_t MO_ADTABLE::CHECK_SET(const CFTV& value) {
    int16_t r = CHECK_LEAF(value, leaf_);
    if (r < 0)
        return r;
    int16_t v = VALIDATE_INSTANCE(*name_);
    if (v < 0)
        return v;
    // Only a leaf whose CHECK_LEAF gives 4 may bring a row into being.
    int16_t l = LOOKUP_INSTANCE(*name_, r == 4);
    if (l < 0)
        return l;
    if (l != 4)
        return 1;
    // The setting pass creates the rows the validation has already counted.
    if (SETTRANSACTION::ACTIVE())
        return 1;
    uint8_t key[MAX_KEY + 2] = {};
    int16_t count = 0;
    name_->FORMAT(format_, key, count);
    if (countNewKey(key))
        ++rowsToAdd_;
    // The total for the request is tested, not this row alone, so two new rows cannot both pass on
    // one free place.
    return OK_TO_ADD(rowsToAdd_);
}

int16_t MO_ADTABLE::MO_SET(const CFTV& value) {
    int16_t l = LOOKUP_INSTANCE(*name_, 1);
    if (l < 0)
        return l;
    SETUNDO* undo = nullptr;
    if (SETTRANSACTION* t = SETTRANSACTION::ACTIVE())
        undo = t->RECORD();
    if (l == 4) {
        int16_t r = ADD_INSTANCE(*name_);
        if (r < 0)
            return r;
        if (undo) {
            undo->object = this;
            undo->created = 1;
        }
    } else if (undo) {
        undo->object = this;
        undo->row = static_cast<uint8_t*>(LocalAlloc(ZERO_FILL, static_cast<size_t>(entrySize_)));
        if (undo->row)
            std::memcpy(undo->row, current_, static_cast<size_t>(entrySize_));
        else
            undo->object = nullptr;
    }
    // The key is taken before SET_LEAF, which may delete the row.
    if (undo && undo->object) {
        undo->keySize = keySize_;
        std::memcpy(undo->key, current_, static_cast<size_t>(keySize_));
    }
    int16_t r = SET_LEAF(value, leaf_);
    // 5 saves the row and 6 removes the saved one; other results leave the store alone.
    if (r < 0 || (r != 5 && r != 6))
        return r;
    // The row is kept persistently under the name of its first column.
    CFOID saved(*name_);
    // All columns share one record per row: a name ending in 3.7, with instance 7, loses 7 and
    // then the column 3, and gets 1 and 7, so it ends in 1.7.
    saved.SET_TO_INST();
    int16_t instanceAt = saved.POSITION();
    CFOID persistent(saved);
    persistent.CUTOFF();
    persistent.DEL_ID();
    persistent.ADD_ID(1);
    for (int16_t i = instanceAt; i < saved.LENGTH(); ++i)
        persistent.ADD_ID(saved.ARCS()[i]);
    // The record is the whole row, so a SET_LEAF that gives 5 must leave current_ at it.
    if (r == 5)
        PERSIST(persistent, CFTV(CFOPAQUE(current_, entrySize_)), 1, false);
    else
        PERSIST(persistent, CFTV(), 1, true);
    return r;
}

}  // namespace agentcore
