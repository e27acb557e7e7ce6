// The compiler's memory pool: large blocks cut into guarded chunks,
// zero-filled allocation, and marks that release at once every block taken
// since the mark (all memory of one compile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace mibforge::pool {

constexpr size_t kBlockSize = 65535;
constexpr size_t kHeaderSize = 6;
constexpr size_t kMaxChunk = kBlockSize - kHeaderSize; // 65529
constexpr int kMaxBlocks = 256;
constexpr int kMaxMarks = 10;
constexpr uint16_t kGuard = 12345;

// A mark value; kNoMark is what mark() answers when it cannot take one,
// and release(kNoMark) does nothing.
using Mark = int;
constexpr Mark kNoMark = -1;

bool create(bool moveable);
void destroy();
bool exists();

void* allocate(size_t size);
void free(void* p);
void* resize(void* p, size_t size);
char* duplicate(const char* text);

Mark mark();
void release(Mark m);

void lockAll();
void unlockAll();
bool locked();

int blockCount();

// A damaged guard word ends the program; tests replace the ending.
using FatalHandler = void (*)(const char* debugText);
void setFatalHandler(FatalHandler handler);

// A zero-filled object from the pool. Only for types whose destructor
// does nothing: pool memory is released by mark, never destroyed.
template <typename T>
T* make() {
    static_assert(std::is_trivially_destructible_v<T>, "pool objects are never destroyed");
    void* p = allocate(sizeof(T));
    return p ? new (p) T() : nullptr;
}

} // namespace mibforge::pool
