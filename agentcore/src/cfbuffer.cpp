// The byte buffer.
#include <cstring>

#include "agentcore/buffer.h"
#include "agentcore/streams.h"

namespace agentcore {

// Keeps a block of bytes with a movable window and a cursor. base_ and limit_ bound the block,
// begin_ and end_ the window inside it, and reads and writes move current_ between those two. A
// step that does not fit records an error in status_, which later successful steps leave in place,
// so a caller can run many steps and check once.
void CFBUFFER::allocate(uint16_t size) {
    uint8_t* block = size ? static_cast<uint8_t*>(LocalAlloc(ZERO_FILL, size)) : nullptr;
    if (size && !block) {
        // With all pointers equal, later reads and writes find no room and fail instead of
        // touching memory.
        begin_ = end_ = current_ = base_ = limit_ = nullptr;
        length_ = 0;
        status_ = rc::BUFFER_NO_MEMORY;
        return;
    }
    begin_ = current_ = base_ = block;
    end_ = limit_ = block ? block + size : nullptr;
    length_ = static_cast<int16_t>(size);
    status_ = 1;
}

// An oversized request gives an empty buffer with good status, so the error shows at the first
// write.
CFBUFFER::CFBUFFER(uint16_t size) {
    if (size > 0x7FFF)
        size = 0;  // the window's length is a signed 16-bit count
    allocate(size);
}

// Copies the window, not the block: a 100-byte window in 2048 bytes becomes a 100-byte block with
// the cursor at its start. The old block is not freed here; operator= does that first.
void CFBUFFER::copyWindow(const CFBUFFER& other) {
    allocate(static_cast<uint16_t>(other.length_));
    if (status_ == 1 && other.length_ > 0)
        std::memcpy(begin_, other.begin_, static_cast<size_t>(other.length_));
}

CFBUFFER::CFBUFFER(const CFBUFFER& other) { copyWindow(other); }

CFBUFFER& CFBUFFER::operator=(const CFBUFFER& other) {
    // Without this test, self-assignment would free the bytes it is about to copy.
    if (this == &other)
        return *this;
    LocalFree(base_);
    copyWindow(other);
    return *this;
}

CFBUFFER::~CFBUFFER() { LocalFree(base_); }

// Used after writing backwards: drops the unused front.
void CFBUFFER::SET_CURRENT_TO_BEGIN() {
    begin_ = current_;
    length_ = static_cast<int16_t>(end_ - begin_);
}

// Used after writing forwards: drops the unused tail.
void CFBUFFER::SET_CURRENT_TO_END() {
    end_ = current_;
    length_ = static_cast<int16_t>(end_ - begin_);
}

// Can only shrink the window, pulling the cursor back inside; RESET_LENGTH widens it again.
int16_t CFBUFFER::SET_LENGTH(int16_t n) {
    if (n > length_ || n < 0)
        return rc::BUFFER_RANGE;
    end_ = begin_ + n;
    if (current_ > end_)
        current_ = end_;
    length_ = n;
    return 1;
}

void CFBUFFER::RESET_LENGTH() {
    begin_ = base_;
    end_ = limit_;
    length_ = static_cast<int16_t>(limit_ - base_);
}

int16_t CFBUFFER::fail() {
    status_ = rc::BUFFER_RANGE;
    return rc::BUFFER_RANGE;
}

int16_t CFBUFFER::PUT(uint8_t byte) {
    if (end_ - current_ < 1)
        return fail();
    *current_++ = byte;
    return 1;
}

// Steps back before writing, so current_ rests on the byte written last, the first of the data so
// far.
int16_t CFBUFFER::PUT_BACK(uint8_t byte) {
    if (current_ - begin_ < 1)
        return fail();
    *--current_ = byte;
    return 1;
}

int16_t CFBUFFER::GET(uint8_t& byte) {
    if (end_ - current_ < 1)
        return fail();
    byte = *current_++;
    return 1;
}

// On failure the caller's byte keeps its value.
int16_t CFBUFFER::GET(char& byte) {
    uint8_t b = 0;
    int16_t r = GET(b);
    if (r == 1)
        byte = static_cast<char>(b);
    return r;
}

// Although const, a failed peek still records the error, as GET does.
int16_t CFBUFFER::PEEK(uint8_t& byte) const {
    if (end_ - current_ < 1) {
        const_cast<CFBUFFER*>(this)->status_ = rc::BUFFER_RANGE;
        return rc::BUFFER_RANGE;
    }
    byte = *current_;
    return 1;
}

int16_t CFBUFFER::PEEK(char& byte) const {
    uint8_t b = 0;
    int16_t r = PEEK(b);
    if (r == 1)
        byte = static_cast<char>(b);
    return r;
}

// Copies all or nothing. On failure the cursor jumps to the end, so a smaller piece cannot slip in
// after a missing one.
int16_t CFBUFFER::COPYIN(const void* bytes, uint16_t n) {
    if (end_ - current_ < n) {
        current_ = end_;
        return fail();
    }
    if (n)
        std::memcpy(current_, bytes, n);
    current_ += n;
    return 1;
}

// The mirror of COPYIN: a failure moves the cursor to the start of the window, leaving no room for
// further backward writes.
int16_t CFBUFFER::COPYBACK_IN(const void* bytes, uint16_t n) {
    if (current_ - begin_ < n) {
        current_ = begin_;
        return fail();
    }
    current_ -= n;
    if (n)
        std::memcpy(current_, bytes, n);
    return 1;
}

// On failure the destination is untouched and the rest of the window is skipped.
int16_t CFBUFFER::COPYOUT(void* destination, uint16_t n) {
    if (end_ - current_ < n) {
        current_ = end_;
        return fail();
    }
    if (n)
        std::memcpy(destination, current_, n);
    current_ += n;
    return 1;
}

void CFBUFFER::HEXDUMP(OSTREAM& os) const {
    for (int16_t i = 0; i < length_; ++i)
        os << HEX << "byte " << static_cast<int>(i) << ":\t" << static_cast<unsigned int>(begin_[i])
           << "\n";
    os.FLUSH();
}

// Compares windows from their start, wherever the cursors are. If one is a prefix of the other,
// the length difference decides: 3 bytes against 5 give -2, so test the sign, not for -1 or 1.
int16_t BUFCMP(const CFBUFFER& a, const CFBUFFER& b) {
    int16_t n = a.LENGTH() < b.LENGTH() ? a.LENGTH() : b.LENGTH();
    for (int16_t i = 0; i < n; ++i) {
        uint8_t x = a.GET_BUFFER()[i], y = b.GET_BUFFER()[i];
        if (x != y)
            return x < y ? -1 : 1;
    }
    return static_cast<int16_t>(a.LENGTH() - b.LENGTH());
}

int16_t operator==(const CFBUFFER& a, const CFBUFFER& b) { return BUFCMP(a, b) == 0; }
// Returns the raw comparison, so unequal buffers can give a negative number or one above 1.
int16_t operator!=(const CFBUFFER& a, const CFBUFFER& b) { return BUFCMP(a, b); }
int16_t operator>(const CFBUFFER& a, const CFBUFFER& b) { return BUFCMP(a, b) > 0; }
int16_t operator>=(const CFBUFFER& a, const CFBUFFER& b) { return BUFCMP(a, b) >= 0; }
int16_t operator<(const CFBUFFER& a, const CFBUFFER& b) { return BUFCMP(a, b) < 0; }
int16_t operator<=(const CFBUFFER& a, const CFBUFFER& b) { return BUFCMP(a, b) <= 0; }

}  // namespace agentcore
