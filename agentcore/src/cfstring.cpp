// Byte strings and opaque values.
#include <cstring>

#include "agentcore/streams.h"
#include "agentcore/values.h"

namespace agentcore {

namespace {
// One shared zero byte serves as the text of every empty string, so text_ is never null. It is
// recognised by its address and must not be freed or written to.
char g_emptyText[1] = {0};
}  // namespace

CFSTRING::CFSTRING() : text_(g_emptyText), length_(0) {}

CFSTRING::CFSTRING(const char* text) : CFSTRING() {
    if (text)
        ASSIGN(text, static_cast<int32_t>(std::strlen(text)));
}

CFSTRING::CFSTRING(const void* bytes, int16_t count) : CFSTRING() {
    if (bytes && count > 0)
        ASSIGN(bytes, count);
}

CFSTRING::CFSTRING(const CFTV& tv) : CFSTRING() {
    if (tv.TYPE() == CFVT_STRING || tv.TYPE() == CFVT_OPAQUE) {
        auto* s = static_cast<const CFSTRING*>(tv.VALUE());
        ASSIGN(s->text_, s->length_);
    }
}

// text_ must point at the shared empty text before ASSIGN runs, because ASSIGN releases whatever
// text_ holds.
CFSTRING::CFSTRING(const CFSTRING& other) : CFTYPE(other), text_(g_emptyText), length_(0) {
    ASSIGN(other.text_, other.length_);
}

CFSTRING& CFSTRING::operator=(const CFSTRING& other) {
    if (this != &other)
        ASSIGN(other.text_, other.length_);
    return *this;
}

CFSTRING::~CFSTRING() { release(); }

void CFSTRING::release() {
    if (text_ != g_emptyText)
        LocalFree(text_);
    text_ = g_emptyText;
    length_ = 0;
}

bool CFSTRING::ASSIGN(const void* bytes, int32_t count) {
    // A count out of range empties the string; only a count of exactly 0 is reported as success.
    if (count <= 0 || count > MAX_LENGTH) {
        release();
        return count == 0;
    }
    // The new block is filled before the old one is released, so bytes may point into this
    // string's own text. The extra zeroed byte is the terminator.
    char* block = static_cast<char*>(LocalAlloc(ZERO_FILL, static_cast<size_t>(count) + 1));
    if (block)
        std::memcpy(block, bytes, static_cast<size_t>(count));
    release();
    // After a failed allocation the string is empty; the old value is not kept.
    if (!block)
        return false;
    text_ = block;
    length_ = static_cast<int16_t>(count);
    return true;
}

void CFSTRING::CLEAR() { release(); }

void CFSTRING::COPYOUT(void* destination) const {
    // Copies the bytes without a terminator; the destination needs room for LENGTH() bytes.
    if (length_ > 0)
        std::memcpy(destination, text_, static_cast<size_t>(length_));
}

void CFSTRING::COPYOUT(void* destination, int16_t limit) const {
    // A zero or negative limit copies nothing.
    int16_t n = limit < length_ ? limit : length_;
    if (n > 0)
        std::memcpy(destination, text_, static_cast<size_t>(n));
}

void CFSTRING::PRINT(OSTREAM& os) const { os << text_; }
void CFSTRING::PRINT_TYPE_NAME(OSTREAM& os) const { os << "STRING"; }

CFSTRING operator||(const CFSTRING& a, const CFSTRING& b) {
    // Added in 32 bits, since the sum of two 16-bit lengths may not fit in 16.
    int32_t total = static_cast<int32_t>(a.LENGTH()) + b.LENGTH();
    // A concatenation that the 16-bit length cannot hold keeps the left side.
    if (total > CFSTRING::MAX_LENGTH)
        return a;
    char* block = static_cast<char*>(LocalAlloc(ZERO_FILL, static_cast<size_t>(total) + 1));
    if (!block)
        return a;
    a.COPYOUT(block);
    b.COPYOUT(block + a.LENGTH());
    // The constructor makes its own copy, so the work block is still owned here and has to be
    // freed.
    CFSTRING joined(block, static_cast<int16_t>(total));
    LocalFree(block);
    return joined;
}

int16_t STRINGCMP(const CFSTRING& a, const CFSTRING& b) {
    int16_t n = a.LENGTH() < b.LENGTH() ? a.LENGTH() : b.LENGTH();
    for (int16_t i = 0; i < n; ++i) {
        uint8_t x = a.BYTES()[i], y = b.BYTES()[i];
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With an equal common part the shorter string comes first. Only the sign counts: "ab" against
    // "abcd" gives -2.
    return static_cast<int16_t>(a.LENGTH() - b.LENGTH());
}

int16_t operator==(const CFSTRING& a, const CFSTRING& b) { return STRINGCMP(a, b) == 0; }
// Returns the raw comparison, which may be negative: test it for nonzero, not for 1.
int16_t operator!=(const CFSTRING& a, const CFSTRING& b) { return STRINGCMP(a, b); }
int16_t operator>(const CFSTRING& a, const CFSTRING& b) { return STRINGCMP(a, b) > 0; }
int16_t operator>=(const CFSTRING& a, const CFSTRING& b) { return STRINGCMP(a, b) >= 0; }
int16_t operator<(const CFSTRING& a, const CFSTRING& b) { return STRINGCMP(a, b) < 0; }
int16_t operator<=(const CFSTRING& a, const CFSTRING& b) { return STRINGCMP(a, b) <= 0; }

OSTREAM& operator<<(OSTREAM& os, const CFSTRING& s) {
    bool printable = true;
    for (int16_t i = 0; i < s.LENGTH() && printable; ++i) {
        uint8_t c = s.BYTES()[i];
        // A zero byte inside the string also counts as unprintable, so TEXT() below is used only
        // when no byte would end it early.
        printable = c >= 0x20 && c < 0x7F;  // isprint in the C locale
    }
    if (printable) {
        os << s.TEXT();
        return os;
    }
    os << "(unprintable) ";
    os.WIDTH(2);
    os.FILL('0');
    for (int16_t i = 0; i < s.LENGTH(); ++i)
        os << HEX << "0x" << static_cast<unsigned int>(s.BYTES()[i]) << " ";
    // Puts the stream back to decimal for whatever is written next.
    os << DEC;
    return os;
}

ISTREAM& operator>>(ISTREAM& is, CFSTRING& s) {
    CFSTRING word;
    // A failed read leaves s as it was.
    if (is.READ_WORD(word, 1000))
        s = word;
    return is;
}

CFOPAQUE& CFOPAQUE::operator=(const CFOPAQUE& other) {
    // Going through a copy makes assignment to itself harmless.
    CFSTRING copy(other);
    CFSTRING::operator=(copy);
    return *this;
}

}  // namespace agentcore
