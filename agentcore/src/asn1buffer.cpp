// The BER buffer: tags and lengths, read forwards and written backwards.
#include "agentcore/buffer.h"

namespace agentcore {

// Adds BER tags and lengths to the byte buffer. Reading goes forwards; writing goes backwards,
// contents before header, so a length is known when its turn comes. ENCODE_BEGIN saves the cursor
// as the end of an item, and the matching ENCODE_TYPE_LENGTH takes it off the stack, so calls must
// nest.
ASN1BUFFER::ASN1BUFFER(uint16_t size) : CFBUFFER(size) {
    saved_ = static_cast<uint8_t**>(LocalAlloc(ZERO_FILL, sizeof(uint8_t*) * MAX_OPEN));
    capacity_ = saved_ ? MAX_OPEN : 0;
}

// The copy needs its own stack, as each destructor frees one.
ASN1BUFFER::ASN1BUFFER(const ASN1BUFFER& other) : CFBUFFER(other) {
    saved_ = static_cast<uint8_t**>(LocalAlloc(ZERO_FILL, sizeof(uint8_t*) * MAX_OPEN));
    capacity_ = saved_ ? MAX_OPEN : 0;
}

// Keeps its own stack but forgets the open items, even on self-assignment.
ASN1BUFFER& ASN1BUFFER::operator=(const ASN1BUFFER& other) {
    CFBUFFER::operator=(other);
    // The old marks and saved positions pointed into the old block.
    pduMark_ = errorMark_ = nullptr;
    count_ = 0;
    return *this;
}

ASN1BUFFER::~ASN1BUFFER() { LocalFree(saved_); }

void ASN1BUFFER::RESET() {
    RESET_LENGTH();
    RESET_PTR();
    RESET_ERROR();
    pduMark_ = errorMark_ = nullptr;
    count_ = 0;
    stringLimit_ = AGENT_STRING_LIMIT;
}

// Long lengths may have one or two bytes: 82 01 2C gives 300. Success guarantees that the whole
// content lies within the window.
int16_t ASN1BUFFER::DECODE_TYPE_LENGTH(uint16_t& tag, uint16_t& length) {
    uint8_t t = 0, b = 0;
    GET(t);
    tag = t;
    length = 0;
    if (GET(b) != 1)
        return rc::BAD_TAG_LENGTH;
    if (!(b & 0x80)) {
        length = b;
    } else {
        int k = b & 0x7F;
        if (k == 0 || k > 2)
            return rc::BAD_TAG_LENGTH;
        uint16_t n = 0;
        for (int i = 0; i < k; ++i) {
            uint8_t x = 0;
            if (GET(x) != 1)
                return rc::BAD_TAG_LENGTH;
            n = static_cast<uint16_t>((n << 8) | x);
        }
        length = n;
    }
    if (length > static_cast<uint16_t>(end_ - current_))
        return rc::BAD_TAG_LENGTH;
    return 1;
}

// If the stack could not be allocated, capacity_ is 0 and the first call already fails.
int16_t ASN1BUFFER::ENCODE_BEGIN() {
    if (count_ < capacity_) {
        saved_[count_++] = current_;
        return 1;
    }
    status_ = rc::TOO_MANY_OPEN;
    return 0;
}

int16_t ASN1BUFFER::ENCODE_TYPE_LENGTH(uint16_t tag) {
    // With no open item, the content reaches to the end of the window.
    uint8_t* itemEnd = end_;
    if (count_ > 0) {
        uint8_t* saved = saved_[--count_];
        if (saved)
            itemEnd = saved;
    }
    size_t n = static_cast<size_t>(itemEnd - current_);
    if (n < 128) {
        PUT_BACK(static_cast<uint8_t>(n));
    } else if (n < 256) {
        PUT_BACK(static_cast<uint8_t>(n));
        PUT_BACK(0x81);
    } else {
        // Low byte first, because writing runs backwards: 300 is read as 82 01 2C.
        PUT_BACK(static_cast<uint8_t>(n));
        PUT_BACK(static_cast<uint8_t>(n >> 8));
        PUT_BACK(0x82);
    }
    PUT_BACK(static_cast<uint8_t>(tag));
    return 1;
}

// Returns 0 at the end of the window, without setting an error.
int16_t ASN1BUFFER::ASN1_TYPE_CHECK() const { return current_ < end_ ? *current_ : 0; }

void ASN1BUFFER::SET_PDU_TYPE(uint16_t tag) {
    if (pduMark_)
        *pduMark_ = static_cast<uint8_t>(tag);
}

void ASN1BUFFER::SET_PDU_ERROR(uint16_t value) {
    // Skips two bytes, the tag and length of a one-byte item, to reach its value.
    if (errorMark_ && errorMark_ + 2 < limit_)
        errorMark_[2] = static_cast<uint8_t>(value);
}

// Trims the window to the copied bytes and rewinds for reading. Too large an input copies nothing
// and sets the error.
int16_t ASN1BUFFER::FILL(const void* bytes, uint16_t n) {
    RESET_LENGTH();
    RESET_PTR();
    int16_t r = COPYIN(bytes, n);
    SET_CURRENT_TO_END();
    RESET_PTR();
    return r;
}

}  // namespace agentcore
