// Global and local memory blocks behind 16-bit handles, with lock counts,
// and the test switch that makes a chosen allocation fail.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hubwin.h"
#include "internal/handle_table.h"
#include "internal/loop.h"
#include "windows.h"

namespace hubwin::internal {

namespace {

constexpr DWORD kMaxGlobalBlock = 16u * 1024 * 1024;
constexpr DWORD kMaxLocalBlock = 0xFFFF;
constexpr int kMaxLockCount = 0xFF;

struct Block {
    uint8_t* data = nullptr;
    DWORD size = 0;
    DWORD capacity = 0;
    UINT flags = 0;
    int locks = 0;
    // Buffers a locked block grew out of: the pointers its lock handed out
    // still point at them, so they live as long as the block does.
    std::vector<uint8_t*> retired;
    ~Block() {
        free(data);
        for (uint8_t* r : retired) free(r);
    }
};

class Heap {
public:
    Heap(HandleFamily family, DWORD maxBlock) : table_(family), maxBlock_(maxBlock) {}

    HANDLE alloc(UINT flags, DWORD bytes);
    HANDLE realloc(HANDLE h, DWORD bytes, UINT flags);
    HANDLE release(HANDLE h) { return table_.remove(h) ? 0 : h; }
    void* lock(HANDLE h) {
        Block* b = table_.get(h);
        if (!b || !b->data) return nullptr;
        if (b->locks < kMaxLockCount) ++b->locks;
        return b->data;
    }
    BOOL unlock(HANDLE h) {
        Block* b = table_.get(h);
        if (!b) return FALSE;
        if (b->locks > 0) --b->locks;
        return b->locks > 0 ? TRUE : FALSE;
    }
    DWORD size(HANDLE h) const {
        Block* b = table_.get(h);
        return b ? b->size : 0;
    }
    UINT flags(HANDLE h, UINT discardedFlag, UINT discardableFlag) const {
        Block* b = table_.get(h);
        if (!b) return 0;
        UINT f = static_cast<UINT>(b->locks);
        if (!b->data && (b->flags & GMEM_MOVEABLE)) f |= discardedFlag;
        if (b->flags & discardableFlag) f |= discardableFlag;
        return f;
    }
    size_t live() const { return table_.size(); }

private:
    HandleTable<Block> table_;
    DWORD maxBlock_;
};

struct FailureSwitch {
    long allocations = 0;
    long failAt = 0;
    bool every = false;
};

FailureSwitch& failures() {
    static FailureSwitch s;
    return s;
}

Heap& globalHeap() {
    static Heap* h = new Heap(HandleFamily::Global, kMaxGlobalBlock);
    return *h;
}

Heap& localHeap() {
    static Heap* h = new Heap(HandleFamily::Untagged, kMaxLocalBlock);
    return *h;
}

HANDLE Heap::alloc(UINT flags, DWORD bytes) {
    if (shouldFailAllocation()) return 0;
    if (bytes > maxBlock_) return 0;
    auto b = std::make_shared<Block>();
    b->flags = flags & ~GMEM_MODIFY;
    b->size = bytes;
    b->capacity = bytes;
    // Always zero-filled: a block's unwritten bytes are then the same on
    // every run, whatever the caller asked.
    if (bytes) {
        b->data = static_cast<uint8_t*>(calloc(bytes, 1));
        if (!b->data) return 0;
    }
    return table_.add(std::move(b));
}

HANDLE Heap::realloc(HANDLE h, DWORD bytes, UINT flags) {
    Block* b = table_.get(h);
    if (!b) return 0;
    if (flags & GMEM_MODIFY) {
        b->flags = (b->flags & ~(GMEM_MOVEABLE | GMEM_DISCARDABLE)) |
                   (flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE));
        return h;
    }
    if (bytes > maxBlock_) return 0;
    if (bytes == 0) {
        // A movable block re-allocated to nothing is discarded: the handle
        // stays, the memory goes, and a lock answers null.
        if (!(b->flags & GMEM_MOVEABLE) || b->locks > 0) return 0;
        free(b->data);
        b->data = nullptr;
        b->size = 0;
        b->capacity = 0;
        return h;
    }
    if (bytes > b->size && shouldFailAllocation()) return 0;
    if (bytes < b->size && b->locks == 0) {
        // Shrinking an unlocked block gives the memory back.
        if (auto* smaller = static_cast<uint8_t*>(std::realloc(b->data, bytes))) {
            b->data = smaller;
            b->capacity = bytes;
        }
        b->size = bytes;
        return h;
    }
    if (bytes <= b->capacity) {
        // Fits where it is: nothing moves, so pointers from locks stay good.
        if (bytes > b->size) memset(b->data + b->size, 0, bytes - b->size);
        b->size = bytes;
        return h;
    }
    uint8_t* grown = nullptr;
    if (b->locks > 0) {
        // A locked block that must move keeps its old buffer alive: a stale
        // pointer then reads old bytes instead of freed memory.
        grown = static_cast<uint8_t*>(calloc(bytes, 1));
        if (!grown) return 0;
        if (b->data) memcpy(grown, b->data, b->size);
        if (b->data) b->retired.push_back(b->data);
    } else {
        grown = static_cast<uint8_t*>(std::realloc(b->data, bytes));
        if (!grown) return 0;
        memset(grown + b->size, 0, bytes - b->size);
    }
    b->data = grown;
    b->size = bytes;
    b->capacity = bytes;
    return h;
}

}  // namespace

bool shouldFailAllocation() {
    FailureSwitch& f = failures();
    ++f.allocations;
    if (!f.failAt) return false;
    return f.allocations == f.failAt || (f.every && f.allocations > f.failAt);
}

}  // namespace hubwin::internal

using namespace hubwin::internal;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) { return globalHeap().alloc(flags, bytes); }
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
    return globalHeap().realloc(mem, bytes, flags);
}
HGLOBAL GlobalFree(HGLOBAL mem) { return globalHeap().release(mem); }
void* GlobalLock(HGLOBAL mem) { return globalHeap().lock(mem); }
BOOL GlobalUnlock(HGLOBAL mem) { return globalHeap().unlock(mem); }
DWORD GlobalSize(HGLOBAL mem) { return globalHeap().size(mem); }
UINT GlobalFlags(HGLOBAL mem) { return globalHeap().flags(mem, GMEM_DISCARDED, GMEM_DISCARDABLE); }
DWORD GlobalCompact(DWORD) { return kMaxGlobalBlock; }

HLOCAL LocalAlloc(UINT flags, UINT bytes) { return localHeap().alloc(flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags) {
    return localHeap().realloc(mem, bytes, flags);
}
HLOCAL LocalFree(HLOCAL mem) { return localHeap().release(mem); }
void* LocalLock(HLOCAL mem) { return localHeap().lock(mem); }
BOOL LocalUnlock(HLOCAL mem) { return localHeap().unlock(mem); }
UINT LocalSize(HLOCAL mem) { return localHeap().size(mem); }
UINT LocalFlags(HLOCAL mem) { return localHeap().flags(mem, LMEM_DISCARDED, LMEM_DISCARDABLE); }
UINT LocalCompact(UINT) { return kMaxLocalBlock; }

void UnlockSegment(UINT) {}
void LockSegment(UINT) {}
HTASK GetCurrentTask() { return 1; }

namespace hubwin {

void failNthAllocation(int nth, bool every) {
    FailureSwitch& f = failures();
    f.failAt = nth > 0 ? f.allocations + nth : 0;
    f.every = every;
}

long allocationCount() { return failures().allocations; }
size_t liveGlobalBlocks() { return globalHeap().live(); }
size_t liveLocalBlocks() { return localHeap().live(); }

}  // namespace hubwin
