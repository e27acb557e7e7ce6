// Object identifiers: arcs, cursor, instance mark, order and index keys.
#include <cstdio>
#include <cstring>

#include "agentcore/streams.h"
#include "agentcore/values.h"

namespace agentcore {

CFOID::CFOID(const uint32_t* counted) {
    // The low 16 bits of the first word give the arc count and the arcs follow it. A count of
    // 0x8000 or more turns negative in the cast, so ADD_IDS adds nothing.
    if (counted)
        ADD_IDS(static_cast<int16_t>(counted[0] & 0xFFFF), counted + 1);
}

CFOID::CFOID(const uint32_t* counted, uint32_t arc) : CFOID(counted) { ADD_ID(arc); }

CFOID::CFOID(const CFTV& tv) {
    if (tv.TYPE() == CFVT_OID)
        *this = *static_cast<const CFOID*>(tv.VALUE());
}

int16_t CFOID::COPYOUT(uint32_t* arcs) const {
    // No size is passed in: the caller must have room for LENGTH() arcs. The cursor and the mark
    // are not copied.
    std::memcpy(arcs, arcs_, sizeof(uint32_t) * static_cast<size_t>(length_));
    return 1;
}

int16_t CFOID::ADD_ID(uint32_t arc) {
    if (length_ >= MAX_IDS)
        return rc::OID_FULL;
    arcs_[length_++] = arc;
    // Each added arc leaves the cursor at the end, so GET_NEXT_ID finds nothing until the cursor
    // is moved back, for example by SET_TO_INST.
    position_ = length_;
    return 1;
}

int16_t CFOID::ADD_IDS(int16_t count, const uint32_t* arcs) {
    // Arcs that fitted before the failure stay in the name; nothing is rolled back.
    for (int16_t i = 0; i < count; ++i)
        if (ADD_ID(arcs[i]) != 1)
            return rc::OID_FULL;
    return 1;
}

int16_t CFOID::DEL_ID() {
    if (length_ == 0)
        return rc::OID_NOTHING_BEFORE;
    --length_;
    // The mark is left alone here and may now lie past the end, which is why SET_TO_INST checks it
    // against length_.
    position_ = length_;
    return 1;
}

int16_t CFOID::DEL_IDS(int16_t count) {
    for (int16_t i = 0; i < count; ++i)
        if (DEL_ID() != 1)
            return rc::OID_NOTHING_BEFORE;
    return 1;
}

void CFOID::CLEAR() {
    length_ = 0;
    position_ = 0;
    mark_ = rc::OID_NO_MARK;
}

int16_t CFOID::CUTOFF() {
    // Keeps the arcs already passed: with five arcs and the cursor at 3, the first three remain.
    length_ = position_;
    return 1;
}

int16_t CFOID::GET_NEXT_ID(uint32_t& arc) const {
    if (position_ >= length_)
        return rc::OID_NOTHING_AFTER;
    // The cursor moves even in a const object, so all readers of one identifier share it and a
    // nested walk would disturb the outer one.
    arc = arcs_[position_++];
    return 1;
}

int16_t CFOID::GET_PRECEDING_ID(uint32_t& arc) const {
    if (position_ == 0)
        return rc::OID_NOTHING_BEFORE;
    arc = arcs_[position_ - 1];
    return 1;
}

int16_t CFOID::LOOK_BACK_N(int16_t n, uint32_t& arc) const {
    if (n < 1)
        return rc::OID_BAD_INDEX;
    if (n > position_)
        return rc::OID_NOTHING_BEFORE;
    // Counts back from the cursor, not from the end, and does not move it: n = 1 gives the same
    // arc as GET_PRECEDING_ID.
    arc = arcs_[position_ - n];
    return 1;
}

int16_t CFOID::GET_END_ID(uint32_t& arc) const {
    if (length_ == 0)
        return rc::OID_NOTHING_AFTER;
    arc = arcs_[length_ - 1];
    return 1;
}

int16_t CFOID::GET_NTH_ID(int16_t n, uint32_t& arc) const {
    if (n < 1 || n > length_)
        return rc::OID_BAD_INDEX;
    arc = arcs_[n - 1];
    return 1;
}

int16_t CFOID::SET_TO_INST() const {
    // A mark equal to length_ is allowed: it puts the cursor at the end, meaning that no arcs
    // follow the mark.
    if (mark_ < 0 || mark_ > length_)
        return rc::OID_NO_MARK;
    position_ = mark_;
    return 1;
}

int16_t CFOID::DECODE_ASCII(const char* dotted) {
    CLEAR();
    if (!dotted)
        return 1;
    const char* piece = dotted;
    while (*piece != '\0') {
        const char* scan = piece;
        while (*scan != '.' && *scan != '\0')
            ++scan;
        // The zero fill supplies the terminator; at most 23 characters of a piece are kept.
        char digits[24] = {};
        size_t n = static_cast<size_t>(scan - piece);
        for (size_t i = 0; i < n && i < sizeof digits - 1; ++i)
            digits[i] = piece[i];
        ADD_ID(DecimalText(digits));
        if (*scan == '\0')
            break;
        // For "1.3." piece now points at the terminator, so the test below adds 0 and the loop
        // ends with 1.3.0.
        piece = scan + 1;
        // A trailing '.' adds a last arc 0.
        if (*piece == '\0')
            ADD_ID(0);
    }
    return 1;
}

namespace {

// Index formats are short: one letter per instance arc.
constexpr int kMaxFormat = 29;

// Width in bytes of one key field; 0 doubles as the sign of an unknown letter.
int widthOf(char letter) {
    switch (letter) {
    case 'C': return 1;
    case 'S': return 2;
    case 'L': return 4;
    default: return 0;
    }
}

}  // namespace

// Turns the arcs from the cursor on into key bytes without moving the cursor. High bytes go first,
// so a bytewise compare such as CFTABLE::COMPARE orders keys as the arcs are ordered. Format "SC"
// with arcs 258 and 7 gives 01 02 07.
int16_t CFOID::FORMAT(const CFSTRING& format, uint8_t* out, int16_t& count) const {
    count = 0;
    int letters = format.LENGTH() < kMaxFormat ? format.LENGTH() : kMaxFormat;
    int offset = 0;
    for (int i = 0; i < letters; ++i) {
        char letter = format.TEXT()[i];
        int width = widthOf(letter);
        if (width == 0)
            return rc::OID_BAD_FORMAT;
        int at = position_ + i;
        bool exists = at < length_;
        // A missing arc is written as zeros but not counted: "SS" with the single arc 5 gives 00
        // 05 00 00 and a count of 2.
        uint32_t arc = exists ? arcs_[at] : 0;
        // Checked before writing, since the casts below would silently drop the high bits and
        // yield the key of another row.
        if ((width == 1 && arc > 0xFF) || (width == 2 && arc > 0xFFFF))
            return rc::OID_ARC_TOO_LARGE;
        for (int b = 0; b < width; ++b)
            out[offset + b] = static_cast<uint8_t>(arc >> (8 * (width - 1 - b)));
        offset += width;
        if (exists)
            count = static_cast<int16_t>(count + width);
    }
    // 1 means that the format covered all arcs after the cursor, 0 that some are left over: cursor
    // 8, two letters and length 11 give 0.
    return position_ + letters >= length_ ? 1 : 0;
}

int16_t CFOID::UNFORMAT(const CFSTRING& format, const uint8_t* in, int16_t& count) {
    int letters = format.LENGTH() < kMaxFormat ? format.LENGTH() : kMaxFormat;
    int offset = 0;
    int16_t result = 1;
    for (int i = 0; i < letters; ++i) {
        int width = widthOf(format.TEXT()[i]);
        if (width == 0)
            return rc::OID_BAD_FORMAT;
        uint32_t arc = 0;
        for (int b = 0; b < width; ++b)
            arc = (arc << 8) | in[offset + b];
        offset += width;
        // A name that cannot take the whole key is reported, not cut short.
        if (ADD_ID(arc) != 1)
            result = rc::OID_FULL;
    }
    // Counts the bytes read from the key, including those of an arc that did not fit.
    count = static_cast<int16_t>(offset);
    return result;
}

void CFOID::PRINT(OSTREAM& os) const { os << *this; }
void CFOID::PRINT_TYPE_NAME(OSTREAM& os) const { os << "OBJECT IDENTIFIER"; }

OSTREAM& operator<<(OSTREAM& os, const CFOID& o) {
    if (o.LENGTH() == 0) {
        os << "0.0";
        return os;
    }
    // One insertion for the whole name, so that a trap stream sends it whole.
    char text[CFOID::MAX_IDS * 11 + 1];
    size_t used = 0;
    for (int16_t i = 0; i < o.LENGTH(); ++i) {
        // The longest piece is a dot and ten digits, 4294967295, plus the terminator; text is
        // sized by the same eleven characters per arc.
        char piece[12];
        int n = std::snprintf(piece, sizeof piece, i ? ".%u" : "%u", o.ARCS()[i]);
        std::memcpy(text + used, piece, static_cast<size_t>(n));
        used += static_cast<size_t>(n);
    }
    text[used] = '\0';
    os << static_cast<const char*>(text);
    return os;
}

ISTREAM& operator>>(ISTREAM& is, CFOID& o) {
    CFSTRING word;
    if (is.READ_WORD(word, 500))
        o.DECODE_ASCII(word.TEXT());
    return is;
}

// Orders arc by arc, and a name comes before its own extensions: 1.3 < 1.3.6 < 1.4. Arcs are
// compared rather than subtracted, because a difference of unsigned values has no sign.
int CompareOids(const CFOID& a, const CFOID& b) {
    int16_t n = a.LENGTH() < b.LENGTH() ? a.LENGTH() : b.LENGTH();
    for (int16_t i = 0; i < n; ++i)
        if (a.ARCS()[i] != b.ARCS()[i])
            return a.ARCS()[i] < b.ARCS()[i] ? -1 : 1;
    return a.LENGTH() == b.LENGTH() ? 0 : (a.LENGTH() < b.LENGTH() ? -1 : 1);
}

namespace {
bool isPrefix(const CFOID& a, const CFOID& b) {
    if (a.LENGTH() > b.LENGTH())
        return false;
    // Only equality is asked of memcmp, so the byte order of the arcs does not matter. An empty a
    // is a prefix of every name.
    return std::memcmp(a.ARCS(), b.ARCS(), sizeof(uint32_t) * static_cast<size_t>(a.LENGTH())) == 0;
}
}  // namespace

int16_t operator==(const CFOID& a, const CFOID& b) { return CompareOids(a, b) == 0; }
int16_t operator!=(const CFOID& a, const CFOID& b) { return CompareOids(a, b) != 0; }
// Not symmetric: true when a is a prefix of b, while || accepts either direction. Being
// overloaded, both operators evaluate both operands, with no short circuit.
int16_t operator&&(const CFOID& a, const CFOID& b) { return isPrefix(a, b); }
int16_t operator||(const CFOID& a, const CFOID& b) { return isPrefix(a, b) || isPrefix(b, a); }
int16_t operator<(const CFOID& a, const CFOID& b) { return CompareOids(a, b) < 0; }
int16_t operator<=(const CFOID& a, const CFOID& b) { return CompareOids(a, b) <= 0; }
int16_t operator>(const CFOID& a, const CFOID& b) { return CompareOids(a, b) > 0; }
int16_t operator>=(const CFOID& a, const CFOID& b) { return CompareOids(a, b) >= 0; }

}  // namespace agentcore
