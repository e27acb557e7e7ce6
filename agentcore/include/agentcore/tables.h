// Keyed tables of fixed-size rows, sorted by a key at the front of each row,
// and fixed-depth pointer stacks.
#pragma once

#include <cstdint>

#include "agentcore/memory.h"
#include "agentcore/results.h"

namespace agentcore {

// Keeps fixed-size rows that are found by the key at their front, up to a capacity given at
// construction. CFTABLE itself stores nothing: its lookups find no row, and its ADD reports
// success without keeping one. CFTABLE_STATIC adds the row storage with numbered slots, and
// CFTABLE_STATIC_BINARY adds an index in key order, so that storing a row and placing its key are
// separate steps. CFSTACK stands apart from the tables.
class CFTABLE {
public:
    virtual ~CFTABLE() = default;
    virtual const uint8_t* LOOKUP(const void* key) const { (void)key; return nullptr; }
    virtual const uint8_t* NEXT(const void* key) const { (void)key; return nullptr; }
    virtual int16_t ADD(const void* row) { (void)row; return 1; }
    virtual int16_t DEL(const void* key) { (void)key; return 1; }
    virtual int16_t RDEL(const void* first, const void* last) { (void)first; (void)last; return 1; }
    virtual int16_t NUKE() { entries_ = 0; return 1; }
    int16_t GET_NUMENTRIES() const { return entries_; }
    int16_t GET_MAXNUMENTRIES() const { return maxEntries_; }
    int16_t ENTRY_SIZE() const { return entrySize_; }
    int16_t KEY_SIZE() const { return keySize_; }

protected:
    CFTABLE(int16_t entrySize, int16_t keySize, int16_t maxEntries)
        : entrySize_(entrySize), keySize_(keySize), maxEntries_(maxEntries) {}
    // Virtual, so a derived table can define its own key order; rows already entered rely on that
    // order staying the same.
    virtual int16_t COMPARE(const void* a, const void* b) const;

    int16_t entrySize_;
    int16_t keySize_;
    int16_t entries_ = 0;
    int16_t maxEntries_;
};

class CFTABLE_STATIC : public CFTABLE {
public:
    ~CFTABLE_STATIC() override;
    int16_t NUKE() override;

protected:
    CFTABLE_STATIC(int16_t entrySize, int16_t keySize, int16_t maxEntries);
    // Hands back both the slot number and the address of the stored row, the two things STORE_KEY
    // needs to index it.
    int16_t STORE_DATA(const void* row, int16_t& slot, uint8_t*& stored);
    int16_t REMOVE_DATA(int16_t slot);

    uint8_t* area_ = nullptr;
    uint8_t* used_ = nullptr;
    int16_t highWater_ = 0;
};

class CFTABLE_STATIC_BINARY : public CFTABLE_STATIC {
public:
    ~CFTABLE_STATIC_BINARY() override;
    const uint8_t* LOOKUP(const void* key) const override;
    const uint8_t* NEXT(const void* key) const override;
    int16_t ADD(const void* row) override;
    int16_t DEL(const void* key) override;
    int16_t RDEL(const void* first, const void* last) override;
    // The row at position k of the key order (0 = smallest), or null.
    uint8_t* ROW_AT(int16_t k) const { return k >= 0 && k < entries_ ? rows_[k] : nullptr; }

protected:
    CFTABLE_STATIC_BINARY(int16_t entrySize, int16_t keySize, int16_t maxEntries);
    int16_t ENTRY_FIND(const void* key, int16_t& position, uint8_t*& row) const;
    virtual int16_t STORE_KEY(uint8_t* row, int16_t slot, int16_t& position);
    virtual int16_t REMOVE_KEY(const void* key, int16_t position);

    int16_t* slots_ = nullptr;
    // The first entries_ pointers stand in key order, which ROW_AT relies on; slots_ is the
    // companion index array and must be kept in step.
    uint8_t** rows_ = nullptr;
};

// A fixed-depth stack of pointers.
template <typename T>
class CFSTACK {
public:
    explicit CFSTACK(int16_t capacity) {
        if (capacity > 0)
            items_ = static_cast<T**>(LocalAlloc(ZERO_FILL, sizeof(T*) * static_cast<size_t>(capacity)));
        // Without memory, or with a capacity of 0 or less, the stack has capacity 0: PUSH refuses,
        // and POP and TOP return null without touching items_.
        capacity_ = items_ ? capacity : 0;
    }
    // Releases just the pointer array; the items pointed to stay with their owner.
    ~CFSTACK() { LocalFree(items_); }
    CFSTACK(const CFSTACK&) = delete;
    CFSTACK& operator=(const CFSTACK&) = delete;

    // With capacity 2, the third push returns 0 and leaves the stack as it was.
    int16_t PUSH(T* item) {
        if (depth_ >= capacity_)
            return 0;
        items_[depth_++] = item;
        return 1;
    }
    // Null means empty, but a null that was pushed looks the same; DEPTH tells them apart.
    T* POP() { return depth_ ? items_[--depth_] : nullptr; }
    T* TOP() const { return depth_ ? items_[depth_ - 1] : nullptr; }
    int16_t DEPTH() const { return depth_; }
    int16_t CAPACITY() const { return capacity_; }
    void CLEAR() { depth_ = 0; }

private:
    T** items_ = nullptr;
    int16_t capacity_ = 0;
    int16_t depth_ = 0;
};

using UCHAR8CFSTACK = CFSTACK<uint8_t>;

}  // namespace agentcore
