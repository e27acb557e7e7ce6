// Global and local memory blocks behind 16-bit handles, with lock counts,
// and the test switch that makes a chosen allocation fail.
#include <cstdlib>
#include <cstring>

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
    UINT flags = 0;
    int locks = 0;
    ~Block() { free(data); }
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
        return h;
    }
    if (bytes > b->size && shouldFailAllocation()) return 0;
    auto* grown = static_cast<uint8_t*>(std::realloc(b->data, bytes));
    if (!grown) return 0;
    if (bytes > b->size) memset(grown + b->size, 0, bytes - b->size);
    b->data = grown;
    b->size = bytes;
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
