/*
 * Hands out zeroed heap blocks, each behind a header holding its size, and counts those in use.
 * LocalAlloc returns the address just past the header, so LocalSize and LocalFree step back over
 * it and accept only its pointers. CFHEAPOBJECT's new and delete use the same pair, so its objects
 * share the count and the forced failures.
 */
#include "agentcore/memory.h"

#include <cstdlib>

namespace agentcore {

namespace {

// Each block carries its size in front, so that LocalSize can answer.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t bytes;
};

uint32_t g_failCountdown = 0;
std::size_t g_inUse = 0;

}  // namespace

void* LocalAlloc(uint16_t, std::size_t bytes) {
    // A countdown of 3 lets two calls pass, fails the third, and then rests at 0, which switches
    // it off.
    if (g_failCountdown && --g_failCountdown == 0)
        return nullptr;
    // Keeps the header size from wrapping the sum below.
    if (bytes > (SIZE_MAX / 2))
        return nullptr;
    void* raw = std::calloc(1, sizeof(BlockHeader) + bytes);
    if (!raw)
        return nullptr;
    static_cast<BlockHeader*>(raw)->bytes = bytes;
    ++g_inUse;
    return static_cast<BlockHeader*>(raw) + 1;
}

std::size_t LocalSize(const void* block) {
    return block ? (static_cast<const BlockHeader*>(block) - 1)->bytes : 0;
}

void* LocalFree(void* block) {
    if (!block)
        return nullptr;
    --g_inUse;
    std::free(static_cast<BlockHeader*>(block) - 1);
    return nullptr;
}

uint32_t GlobalCompact(uint32_t) { return 0x7FFFFFFF; }
int16_t UnlockSegment(uint16_t) { return 0; }

void LocalAllocFailAt(uint32_t nth) { g_failCountdown = nth; }
std::size_t LocalBlocksInUse() { return g_inUse; }

void* CFHEAPOBJECT::operator new(std::size_t bytes) noexcept { return LocalAlloc(ZERO_FILL, bytes); }
void CFHEAPOBJECT::operator delete(void* block) noexcept { LocalFree(block); }

}  // namespace agentcore
