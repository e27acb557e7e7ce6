// Keyed tables: slots allocated once, rows kept in key order by moving
// slot numbers and row pointers, never the rows.
#include <cstring>

#include "agentcore/tables.h"

namespace agentcore {

// The key is the first keySize_ bytes of a row, which is why ADD can pass a whole row as the key.
// Bytes compare unsigned from the front, so a number in a key sorts by value only when stored high
// byte first.
int16_t CFTABLE::COMPARE(const void* a, const void* b) const {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (int16_t i = 0; i < keySize_; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

CFTABLE_STATIC::CFTABLE_STATIC(int16_t entrySize, int16_t keySize, int16_t maxEntries)
    : CFTABLE(entrySize, keySize, maxEntries) {
    // Sizes in size_t: the product of rows and row size need not fit 16 bits.
    if (entrySize > 0 && maxEntries > 0 && keySize >= 0 && keySize <= entrySize) {
        area_ = static_cast<uint8_t*>(
            LocalAlloc(ZERO_FILL, static_cast<size_t>(entrySize) * static_cast<size_t>(maxEntries)));
        used_ = static_cast<uint8_t*>(LocalAlloc(ZERO_FILL, static_cast<size_t>(maxEntries)));
    }
    // If either block is missing, both are given up and the capacity becomes 0, so that STORE_DATA
    // answers TABLE_FULL without touching memory. LocalFree returns null, which clears the
    // pointers.
    if (!area_ || !used_) {
        area_ = static_cast<uint8_t*>(LocalFree(area_));
        used_ = static_cast<uint8_t*>(LocalFree(used_));
        maxEntries_ = 0;
    }
}

CFTABLE_STATIC::~CFTABLE_STATIC() {
    LocalFree(area_);
    LocalFree(used_);
}

int16_t CFTABLE_STATIC::STORE_DATA(const void* row, int16_t& slot, uint8_t*& stored) {
    int16_t i = 0;
    // Takes the lowest free slot. Slots above highWater_ have not been filled yet, so the search
    // need not go further: with highWater_ 4 and slot 2 free it picks 2, with none free it picks
    // 5.
    while (i < maxEntries_ && i <= highWater_ && used_[i])
        ++i;
    if (i >= maxEntries_)
        return rc::TABLE_FULL;
    stored = area_ + static_cast<size_t>(i) * static_cast<size_t>(entrySize_);
    std::memcpy(stored, row, static_cast<size_t>(entrySize_));
    used_[i] = 1;
    slot = i;
    if (i > highWater_)
        highWater_ = i;
    return 1;
}

int16_t CFTABLE_STATIC::REMOVE_DATA(int16_t slot) {
    if (slot >= 0 && slot < maxEntries_)
        used_[slot] = 0;
    return 1;
}

int16_t CFTABLE_STATIC::NUKE() {
    for (int16_t i = 0; i <= highWater_ && i < maxEntries_; ++i)
        used_[i] = 0;
    // With no entries the key order is empty too, so slots_ and rows_ need no clearing.
    entries_ = 0;
    return 1;
}

CFTABLE_STATIC_BINARY::CFTABLE_STATIC_BINARY(int16_t entrySize, int16_t keySize, int16_t maxEntries)
    : CFTABLE_STATIC(entrySize, keySize, maxEntries) {
    if (maxEntries_ > 0) {
        slots_ = static_cast<int16_t*>(LocalAlloc(ZERO_FILL, sizeof(int16_t) * static_cast<size_t>(maxEntries_)));
        rows_ = static_cast<uint8_t**>(LocalAlloc(ZERO_FILL, sizeof(uint8_t*) * static_cast<size_t>(maxEntries_)));
    }
    // Capacity 0 makes ADD fail with TABLE_FULL before STORE_KEY could use a null array.
    if (!slots_ || !rows_)
        maxEntries_ = 0;
}

CFTABLE_STATIC_BINARY::~CFTABLE_STATIC_BINARY() {
    LocalFree(slots_);
    LocalFree(rows_);
}

// Needs at least one entry; callers test entries_ first. Returns 1 for a match, 0 with position at
// the first row of greater key, or TABLE_BEYOND with position at the last row. Keys 10, 20, 30
// searched for 25: mid 1 sends lo to 2, and the answer is 0 at position 2.
int16_t CFTABLE_STATIC_BINARY::ENTRY_FIND(const void* key, int16_t& position, uint8_t*& row) const {
    int16_t n = entries_;
    int16_t lo = 0, hi = static_cast<int16_t>(n - 1);
    int16_t mid = static_cast<int16_t>((lo + hi) / 2);
    while (lo != hi) {
        int16_t c = COMPARE(key, rows_[mid]);
        if (c == 0) {
            position = mid;
            row = rows_[mid];
            return 1;
        }
        if (c > 0)
            lo = static_cast<int16_t>(mid + 1);
        else
            hi = mid;
        // Rounding down keeps mid below hi, so each turn shrinks the range even though hi is set
        // to mid and not mid - 1: row mid may itself be the first greater one.
        mid = static_cast<int16_t>((lo + hi) / 2);
    }
    position = lo;
    row = rows_[lo];
    int16_t c = COMPARE(key, row);
    if (c == 0)
        return 1;
    if (lo == n - 1 && c > 0)
        return rc::TABLE_BEYOND;
    return 0;
}

const uint8_t* CFTABLE_STATIC_BINARY::LOOKUP(const void* key) const {
    if (entries_ == 0)
        return nullptr;
    int16_t pos = 0;
    uint8_t* row = nullptr;
    return ENTRY_FIND(key, pos, row) == 1 ? row : nullptr;
}

const uint8_t* CFTABLE_STATIC_BINARY::NEXT(const void* key) const {
    if (entries_ == 0)
        return nullptr;
    // A null key starts a walk; handing back the key of each returned row continues it. The key
    // need not be present: among 10, 20, 30 both 20 and 25 lead to 30, and 30 ends the walk.
    if (!key)
        return rows_[0];
    int16_t pos = 0;
    uint8_t* row = nullptr;
    int16_t r = ENTRY_FIND(key, pos, row);
    if (r == rc::TABLE_BEYOND)
        return nullptr;
    if (r == 0)
        return row;
    return pos + 1 < entries_ ? rows_[pos + 1] : nullptr;
}

int16_t CFTABLE_STATIC_BINARY::ADD(const void* row) {
    int16_t pos = 0;
    if (entries_ > 0) {
        uint8_t* found = nullptr;
        if (ENTRY_FIND(row, pos, found) == 1) {
            // A known key is overwritten in place: slot, order and entry count stay the same.
            std::memcpy(found, row, static_cast<size_t>(entrySize_));
            return 1;
        }
    }
    int16_t slot = 0;
    uint8_t* stored = nullptr;
    int16_t r = STORE_DATA(row, slot, stored);
    if (r != 1)
        return r;
    // entries_ grows only after this call, because STORE_KEY shifts by the old count.
    r = STORE_KEY(stored, slot, pos);
    if (r == 1)
        ++entries_;
    return r;
}

int16_t CFTABLE_STATIC_BINARY::STORE_KEY(uint8_t* row, int16_t slot, int16_t& position) {
    // For a key beyond the end, ENTRY_FIND gave the last row's position, so the new row goes one
    // further. Adding 30 to 10, 20 turns 1 into 2; adding 15 keeps 1 and moves 20 up.
    if (entries_ > 0 && COMPARE(row, rows_[position]) > 0)
        ++position;
    // Runs from the top down so that no pointer is overwritten before it has moved.
    for (int16_t k = entries_; k > position; --k) {
        slots_[k] = slots_[k - 1];
        rows_[k] = rows_[k - 1];
    }
    slots_[position] = slot;
    rows_[position] = row;
    return 1;
}

int16_t CFTABLE_STATIC_BINARY::REMOVE_KEY(const void*, int16_t position) {
    for (int16_t k = position; k + 1 < entries_; ++k) {
        slots_[k] = slots_[k + 1];
        rows_[k] = rows_[k + 1];
    }
    return 1;
}

int16_t CFTABLE_STATIC_BINARY::DEL(const void* key) {
    if (entries_ == 0)
        return rc::TABLE_NO_KEY;
    int16_t pos = 0;
    uint8_t* row = nullptr;
    if (ENTRY_FIND(key, pos, row) != 1)
        return rc::TABLE_NO_KEY;
    // The slot number must be read before REMOVE_KEY closes the gap over it.
    int16_t r = REMOVE_DATA(slots_[pos]);
    if (r != 1)
        return r;
    r = REMOVE_KEY(key, pos);
    if (r == 1)
        --entries_;
    return r;
}

int16_t CFTABLE_STATIC_BINARY::RDEL(const void* first, const void* last) {
    if (entries_ == 0)
        return 1;
    int16_t from = 0, to = 0;
    uint8_t* row = nullptr;
    // from becomes the first row at or above the lower key. A range that lies wholly beyond the
    // last row or before the first is a success with nothing deleted.
    int16_t r = ENTRY_FIND(first, from, row);
    if (r == rc::TABLE_BEYOND)
        return 1;
    int16_t pos = 0;
    r = ENTRY_FIND(last, pos, row);
    if (r == rc::TABLE_BEYOND) {
        to = static_cast<int16_t>(entries_ - 1);
    } else if (r == 1) {
        to = pos;
    } else {
        // Here pos is the first row above the upper key, so the range ends one row earlier.
        if (pos == 0)
            return 1;
        to = static_cast<int16_t>(pos - 1);
    }
    int16_t count = static_cast<int16_t>(to - from + 1);
    // The range falls between two rows, or its ends are reversed: keys 10, 20, 30 with range 12 to
    // 18 give from 1, to 0 and count 0.
    if (count <= 0)
        return rc::TABLE_EMPTY_RANGE;
    for (int16_t k = from; k <= to; ++k)
        REMOVE_DATA(slots_[k]);
    if (to == entries_ - 1) {
        entries_ = from;
        return 1;
    }
    // Closes the gap: deleting 20 to 30 from 10, 20, 30, 40, 50 gives count 2, and 40 moves from
    // index 3 to 1.
    for (int16_t k = static_cast<int16_t>(to + 1); k < entries_; ++k) {
        slots_[k - count] = slots_[k];
        rows_[k - count] = rows_[k];
    }
    entries_ = static_cast<int16_t>(entries_ - count);
    return 1;
}

}  // namespace agentcore
