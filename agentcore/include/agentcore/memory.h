// The library's own heap. Every object the framework makes comes from here:
// zero-filled blocks, a null pointer when there is no room.
#pragma once

#include <cstddef>
#include <cstdint>

namespace agentcore {

// The flags of a fixed, zero-filled block (the window layer's LPTR); named
// apart so that a process including both layers' headers sees no clash.
constexpr uint16_t ZERO_FILL = 0x0040;

void* LocalAlloc(uint16_t flags, std::size_t bytes);
std::size_t LocalSize(const void* block);
void* LocalFree(void* block);  // null when freed

// Compaction and segment locking mean nothing on this platform; start-up
// still calls them in its order.
uint32_t GlobalCompact(uint32_t minFree);
int16_t UnlockSegment(uint16_t segment);

// Test switch: the nth allocation from now on fails (1 = the next one);
// 0 switches failures off. Blocks in use can be counted to find leaks.
void LocalAllocFailAt(uint32_t nth);
std::size_t LocalBlocksInUse();

// Base of every class whose objects the library makes with new: their
// storage comes from LocalAlloc, and new yields null when there is no room.
struct CFHEAPOBJECT {
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* block) noexcept;
};

}  // namespace agentcore
