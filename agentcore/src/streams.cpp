// Text streams.
#include <cstdio>
#include <cstring>

#include "agentcore/streams.h"

namespace agentcore {

// A count of zero or less returns before bytes is read, which lets operator<< hand over a null
// pointer with length 0. The inserters below reach text_ through put and this method.
void IOS::append(const char* bytes, int32_t count) {
    if (count <= 0)
        return;
    // A piece that cannot be added (no room, or beyond what a string can
    // hold) is dropped; the text collected so far stays.
    CFSTRING piece;
    if (!piece.ASSIGN(bytes, count))
        return;
    text_ = text_ || piece;
}

// SPECIAL runs after each put, even when append added nothing, and a chain of several << runs it
// several times. OSTRSTREAM uses it to refresh its area, ONSTREAM to send the text as a trap and
// clear it.
OSTREAM& OSTREAM::put(const char* bytes, int32_t count) {
    append(bytes, count);
    SPECIAL();
    return *this;
}

namespace {
template <typename T>
int format(char (&out)[64], const char* fmt, T v) {
    int n = std::snprintf(out, sizeof out, fmt, v);
    // snprintf returns the length the full text would have had, not what it stored. 1e100 with %lf
    // needs 108 characters, so n is 108 and 63 is returned, the characters really in out. A
    // negative result counts as no text.
    return n < 0 ? 0 : (n >= static_cast<int>(sizeof out) ? static_cast<int>(sizeof out) - 1 : n);
}
}  // namespace

// A zero character adds nothing, since its count is 0.
OSTREAM& OSTREAM::operator<<(char c) { return put(&c, c ? 1 : 0); }
OSTREAM& OSTREAM::operator<<(unsigned char c) {
    char ch = static_cast<char>(c);
    return put(&ch, c ? 1 : 0);
}
OSTREAM& OSTREAM::operator<<(const char* text) {
    return put(text, text ? static_cast<int32_t>(std::strlen(text)) : 0);
}
OSTREAM& OSTREAM::operator<<(short v) { char b[64]; return put(b, format(b, "%hd", v)); }
OSTREAM& OSTREAM::operator<<(unsigned short v) { char b[64]; return put(b, format(b, "%hu", v)); }
OSTREAM& OSTREAM::operator<<(int v) { char b[64]; return put(b, format(b, "%d", v)); }
OSTREAM& OSTREAM::operator<<(unsigned int v) { char b[64]; return put(b, format(b, "%u", v)); }
OSTREAM& OSTREAM::operator<<(long v) { char b[64]; return put(b, format(b, "%ld", v)); }
OSTREAM& OSTREAM::operator<<(unsigned long v) { char b[64]; return put(b, format(b, "%lu", v)); }
OSTREAM& OSTREAM::operator<<(double v) { char b[64]; return put(b, format(b, "%lf", v)); }
OSTREAM& OSTREAM::operator<<(float v) {
    char b[64];
    return put(b, format(b, "%f", static_cast<double>(v)));
}
OSTREAM& OSTREAM::operator<<(const OSTREAM& other) {
    return put(other.TEXT().TEXT(), other.TEXT().LENGTH());
}

OSTREAM& HEX(OSTREAM& os) {
    os.SET_RADIX(1);
    return os;
}
OSTREAM& DEC(OSTREAM& os) {
    os.SET_RADIX(2);
    return os;
}

bool ISTREAM::READ_WORD(CFSTRING&, int16_t) {
    width_ = 0;
    return false;
}

ISTREAM& operator>>(ISTREAM& is, SETW w) {
    is.SET_WIDTH(w.width);
    return is;
}

int16_t OSTRSTREAM::SPECIAL() {
    // text_ is not cleared here, so each call copies from its beginning again. With size_ 10 and
    // 25 characters collected, n is 10. No ending zero is added.
    int16_t n = size_ < text_.LENGTH() ? size_ : text_.LENGTH();
    if (area_ && n > 0)
        std::memcpy(area_, text_.TEXT(), static_cast<size_t>(n));
    return 1;
}

}  // namespace agentcore
