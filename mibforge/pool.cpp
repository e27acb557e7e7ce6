#include "pool.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mibforge::pool {
namespace {

// Each block is one 64 KB segment. Its first chunk header starts two bytes
// in, so chunk data lies on 8-byte boundaries; sizes are rounded so that
// every following header keeps that alignment (pointers are stored in
// pool nodes).
constexpr size_t kLead = 2;
constexpr size_t kAlign = 8;

struct Header {
    uint16_t guard;
    uint16_t size;
    uint16_t inUse;
};
static_assert(sizeof(Header) == kHeaderSize);

struct State {
    bool exists = false;
    bool moveable = false;
    bool locked = false;
    unsigned char* blocks[kMaxBlocks] = {};
    // Per block, what earlier searches learnt, so that a search need not
    // walk again what cannot serve it: every chunk before start is in
    // use, and no run of free chunks is longer than room.
    uint32_t start[kMaxBlocks] = {};
    uint32_t room[kMaxBlocks] = {};
    int blockCount = 0;
    int marks[kMaxMarks] = {};
    int markCount = 0;
    // Statistics, for debugging only.
    unsigned long allocations = 0, frees = 0, failures = 0, largest = 0;
};
State& st() {
    static State s;
    return s;
}

void defaultFatal(const char* debugText) {
    std::fputs(debugText, stderr);
    std::fputs("Fatal Error: Memory Corruption !!!\n", stderr);
    // A corrupted pool is a failure, never a success.
    std::_Exit(1);
}
FatalHandler g_fatal = defaultFatal;

Header readHeader(const unsigned char* p) {
    Header h;
    std::memcpy(&h, p, sizeof h);
    return h;
}
void writeHeader(unsigned char* p, uint16_t size, uint16_t inUse) {
    Header h{kGuard, size, inUse};
    std::memcpy(p, &h, sizeof h);
}

size_t roundedSize(size_t size) {
    size_t total = (size + kHeaderSize + kAlign - 1) & ~(kAlign - 1);
    return total - kHeaderSize;
}

unsigned char* newBlock() {
    auto* b = static_cast<unsigned char*>(std::calloc(1, kLead + kBlockSize + kAlign));
    if (!b)
        return nullptr;
    writeHeader(b + kLead, static_cast<uint16_t>(kMaxChunk), 0);
    return b;
}

// Where the chunk headers of a block end: the next header may not pass
// the end of the segment.
unsigned char* blockEnd(unsigned char* b) { return b + kLead + kBlockSize - kHeaderSize; }

// First fit in one block, from the first chunk that is not in use; start
// is moved to the first chunk that is still free afterwards.
void* allocInBlock(unsigned char* b, size_t want, uint32_t& start) {
    unsigned char* base = b + kLead;
    unsigned char* p = base + start;
    unsigned char* end = blockEnd(b);
    unsigned char* firstFree = nullptr;
    while (p <= end) {
        Header h = readHeader(p);
        if (h.guard != kGuard) {
            g_fatal("Memory Corruption !!! (Alloc) \r\n");
            return nullptr;
        }
        size_t size = h.size;
        if (!h.inUse && !firstFree)
            firstFree = p;
        if (!h.inUse && size < want) {
            // Absorb the free chunks that directly follow.
            unsigned char* q = p + kHeaderSize + size;
            while (q <= end) {
                Header n = readHeader(q);
                if (n.guard != kGuard) {
                    g_fatal("Memory Corruption !!! (Alloc) \r\n");
                    return nullptr;
                }
                if (n.inUse)
                    break;
                size += n.size + kHeaderSize;
                std::memset(q, 0, kHeaderSize);
                q = p + kHeaderSize + size;
                if (size >= want)
                    break;
            }
            writeHeader(p, static_cast<uint16_t>(size), 0);
        }
        if (!h.inUse && size >= want) {
            if (size - want > kHeaderSize) {
                unsigned char* rest = p + kHeaderSize + want;
                writeHeader(rest, static_cast<uint16_t>(size - want - kHeaderSize), 0);
                size = want;
            }
            writeHeader(p, static_cast<uint16_t>(size), 1);
            start = static_cast<uint32_t>((firstFree == p ? p + kHeaderSize + size : firstFree) - base);
            return p + kHeaderSize;
        }
        p += kHeaderSize + size;
    }
    start = static_cast<uint32_t>((firstFree ? firstFree : p) - base);
    return nullptr;
}

int blockOf(const void* ptr) {
    auto* p = static_cast<const unsigned char*>(ptr);
    State& s = st();
    for (int i = 0; i < s.blockCount; ++i) {
        unsigned char* b = s.blocks[i];
        if (p >= b + kLead + kHeaderSize && p < b + kLead + kBlockSize)
            return i;
    }
    return -1;
}

} // namespace

bool create(bool moveable) {
    State& s = st();
    if (s.exists)
        destroy();
    s = State{};
    s.exists = true;
    s.moveable = moveable;
    return true;
}

void destroy() {
    State& s = st();
    for (int i = 0; i < s.blockCount; ++i)
        std::free(s.blocks[i]);
    s = State{};
}

bool exists() { return st().exists; }

void* allocate(size_t size) {
    State& s = st();
    if (!s.exists) {
        // Without a pool, zero-filled memory of the ordinary heap; freed
        // by free() below.
        void* p = std::calloc(1, size ? size : 1);
        if (!p)
            std::fputs("Out of Local Memory !!! \n\r", stderr);
        return p;
    }
    if (size > kMaxChunk || !s.locked) {
        ++s.failures;
        std::fputs("Out of Heap Memory !!! \n\r", stderr);
        return nullptr;
    }
    size_t want = roundedSize(size ? size : 1);
    if (want > kMaxChunk)
        want = kMaxChunk;
    int first = s.markCount ? s.marks[s.markCount - 1] : 0;
    for (int i = first; i < kMaxBlocks; ++i) {
        if (i >= s.blockCount) {
            unsigned char* b = newBlock();
            if (!b)
                break;
            s.start[s.blockCount] = 0;
            s.room[s.blockCount] = UINT32_MAX;
            s.blocks[s.blockCount++] = b;
            i = s.blockCount - 1;
        }
        if (want > s.room[i])
            continue;
        void* p = allocInBlock(s.blocks[i], want, s.start[i]);
        if (!p) {
            // Every free run of the block is shorter than want.
            s.room[i] = static_cast<uint32_t>(want - 1);
            continue;
        }
        {
            ++s.allocations;
            if (size > s.largest)
                s.largest = size;
            return p;
        }
    }
    ++s.failures;
    std::fputs("Out of Heap Memory !!! \n\r", stderr);
    return nullptr;
}

void free(void* ptr) {
    if (!ptr)
        return;
    State& s = st();
    if (!s.exists) {
        std::free(ptr);
        return;
    }
    int block = blockOf(ptr);
    if (block < 0)
        return;
    auto* h = static_cast<unsigned char*>(ptr) - kHeaderSize;
    Header hd = readHeader(h);
    if (hd.guard != kGuard) {
        // The next search walks the block from its start again, and meets
        // the damage too.
        s.start[block] = 0;
        s.room[block] = UINT32_MAX;
        g_fatal("Memory Corruption !!! (Free) \r\n");
        return;
    }
    if (!hd.inUse)
        return;
    std::memset(h, 0, kHeaderSize + hd.size);
    writeHeader(h, hd.size, 0);
    auto offset = static_cast<uint32_t>(h - (s.blocks[block] + kLead));
    if (offset < s.start[block])
        s.start[block] = offset;
    s.room[block] = UINT32_MAX;
    ++s.frees;
}

void* resize(void* ptr, size_t size) {
    if (!ptr)
        return allocate(size);
    size_t old = 0;
    if (st().exists) {
        if (blockOf(ptr) < 0)
            return nullptr;
        old = readHeader(static_cast<unsigned char*>(ptr) - kHeaderSize).size;
    } else {
        void* p = std::realloc(ptr, size ? size : 1);
        return p;
    }
    void* p = allocate(size);
    if (!p)
        return nullptr;
    std::memcpy(p, ptr, old < size ? old : size);
    free(ptr);
    return p;
}

char* duplicate(const char* text) {
    if (!text)
        return nullptr;
    size_t n = std::strlen(text);
    auto* p = static_cast<char*>(allocate(n + 1));
    if (p)
        std::memcpy(p, text, n + 1);
    return p;
}

Mark mark() {
    State& s = st();
    if (!s.exists || s.markCount >= kMaxMarks || s.blockCount >= kMaxBlocks - 1)
        return kNoMark;
    s.marks[s.markCount++] = s.blockCount;
    return s.markCount - 1;
}

void release(Mark m) {
    State& s = st();
    if (!s.exists || m < 0 || m >= s.markCount)
        return;
    int from = s.marks[m];
    for (int i = from; i < s.blockCount; ++i) {
        std::free(s.blocks[i]);
        s.blocks[i] = nullptr;
    }
    s.blockCount = from;
    s.markCount = m;
}

void lockAll() { st().locked = true; }
void unlockAll() { st().locked = false; }
bool locked() { return st().locked; }
int blockCount() { return st().blockCount; }

void setFatalHandler(FatalHandler handler) { g_fatal = handler ? handler : defaultFatal; }

} // namespace mibforge::pool
