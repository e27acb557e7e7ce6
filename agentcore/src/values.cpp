// The value base, the typed value and the numeric value classes.
#include "agentcore/streams.h"
#include "agentcore/values.h"

namespace agentcore {

// Skips blanks, takes one optional sign and then digits, and stops at the first other character,
// so "12x" gives 12. Null or text without digits gives 0. The arithmetic is modulo 2 to the power
// 32, which is how "-1" becomes 0xFFFFFFFF.
uint32_t DecimalText(const char* text) {
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint32_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        v = v * 10u + static_cast<uint32_t>(*p - '0');
    return negative ? 0u - v : v;
}

// --- CFTV ---------------------------------------------------------------

void CFTV::take(CFTYPE* copy, int16_t type) {
    // The copy now belongs to this object and RESET deletes it. An earlier value is not released
    // here, so operator= has to call RESET first. A null copy is marked empty whatever type was
    // passed.
    value_ = copy;
    type_ = copy ? type : CFVT_EMPTY;
}

// Each constructor pairs its copy with a type code. The held template relies on that pairing when
// it casts, so a wrong code here would make it read the object as another class.
CFTV::CFTV(const CFINTEGER& v) { take(new CFINTEGER(v), CFVT_INTEGER); }
CFTV::CFTV(const CFSTRING& v) { take(new CFSTRING(v), CFVT_STRING); }
CFTV::CFTV(const CFNULL& v) { take(new CFNULL(v), CFVT_NULL); }
CFTV::CFTV(const CFOID& v) { take(new CFOID(v), CFVT_OID); }
CFTV::CFTV(const CFIPADDRESS& v) { take(new CFIPADDRESS(v), CFVT_IPADDRESS); }
CFTV::CFTV(const CFCOUNTER& v) { take(new CFCOUNTER(v), CFVT_COUNTER); }
CFTV::CFTV(const CFGAUGE& v) { take(new CFGAUGE(v), CFVT_GAUGE); }
CFTV::CFTV(const CFTIMETICKS& v) { take(new CFTIMETICKS(v), CFVT_TIMETICKS); }
CFTV::CFTV(const CFOPAQUE& v) { take(new CFOPAQUE(v), CFVT_OPAQUE); }

CFTV::CFTV(const CFTV& other) {
    // VIRTUAL_NEW clones through the base class, so no switch on the type is needed, and each CFTV
    // has its own object to delete.
    if (other.value_)
        take(other.value_->VIRTUAL_NEW(), other.type_);
}

CFTV& CFTV::operator=(const CFTV& other) {
    // Without this test RESET would delete the very value that is about to be copied.
    if (this == &other)
        return *this;
    RESET();
    if (other.value_)
        take(other.value_->VIRTUAL_NEW(), other.type_);
    return *this;
}

void CFTV::RESET() {
    delete value_;
    value_ = nullptr;
    type_ = CFVT_EMPTY;
}

// Asks the held object for its type instead of returning type_.
int16_t CFTV::GET_TYPE() const { return value_ ? static_cast<int16_t>(value_->GET_TYPE()) : CFVT_EMPTY; }

OSTREAM& operator<<(OSTREAM& os, const CFTV& tv) {
    if (tv.value_)
        tv.value_->PRINT(os);
    else
        os << "Unknown";
    return os;
}

// Writes the type's name where << writes the value: a counter of 5 gives "Counter" here and "5"
// there.
OSTREAM& operator<=(OSTREAM& os, const CFTV& tv) {
    if (tv.value_)
        tv.value_->PRINT_TYPE_NAME(os);
    else
        os << "Unknown";
    return os;
}

// --- numeric classes ------------------------------------------------------

namespace {
// Gives null unless the type code matches. static_cast checks nothing at run time, so callers must
// pass the code that belongs to T.
template <typename T>
const T* held(const CFTV& tv, int16_t type) {
    return tv.TYPE() == type ? static_cast<const T*>(tv.VALUE()) : nullptr;
}
}  // namespace

// A value of another type is not converted; value_ is simply left as initialised. Callers that
// must know the difference test the type first, as CHECK_LEAF does.
CFINTEGER::CFINTEGER(const CFTV& tv) {
    if (auto* v = held<CFINTEGER>(tv, CFVT_INTEGER))
        value_ = *v;
}
CFINTEGER CFINTEGER::operator++() {
    // Signed overflow is undefined, so the sum is made in unsigned arithmetic: 2147483647 goes to
    // -2147483648.
    value_ = static_cast<int32_t>(static_cast<uint32_t>(value_) + 1u);
    return *this;
}
CFINTEGER CFINTEGER::operator--() {
    value_ = static_cast<int32_t>(static_cast<uint32_t>(value_) - 1u);
    return *this;
}
void CFINTEGER::PRINT(OSTREAM& os) const { os << static_cast<long>(value_); }
void CFINTEGER::PRINT_TYPE_NAME(OSTREAM& os) const { os << "INTEGER"; }

CFCOUNTER::CFCOUNTER(const CFTV& tv) {
    if (auto* v = held<CFCOUNTER>(tv, CFVT_COUNTER))
        value_ = *v;
}
CFCOUNTER CFCOUNTER::operator++() {
    // Goes from 4294967295 back to 0.
    ++value_;
    return *this;
}
void CFCOUNTER::PRINT(OSTREAM& os) const { os << static_cast<unsigned long>(value_); }
void CFCOUNTER::PRINT_TYPE_NAME(OSTREAM& os) const { os << "Counter"; }

CFGAUGE::CFGAUGE(const CFTV& tv) {
    // The peak starts again at the copied value; the peak of the gauge inside tv is not carried
    // over.
    if (auto* v = held<CFGAUGE>(tv, CFVT_GAUGE))
        value_ = peak_ = *v;
}
CFGAUGE CFGAUGE::operator++() {
    // While latched, the gauge moves neither up here nor down in operator--. Counting down leaves
    // peak_ alone, so it keeps the highest value reached.
    if (!IS_LATCHED())
        ++value_;
    if (value_ > peak_)
        peak_ = value_;
    return *this;
}
CFGAUGE CFGAUGE::operator--() {
    if (value_ != 0 && !IS_LATCHED())
        --value_;
    return *this;
}
void CFGAUGE::PRINT(OSTREAM& os) const { os << static_cast<unsigned long>(value_); }
void CFGAUGE::PRINT_TYPE_NAME(OSTREAM& os) const { os << "Gauge"; }

CFTIMETICKS::CFTIMETICKS(const CFTV& tv) {
    if (auto* v = held<CFTIMETICKS>(tv, CFVT_TIMETICKS))
        value_ = *v;
}
CFTIMETICKS CFTIMETICKS::operator++() {
    // Stays at the highest value, unlike CFCOUNTER, which starts again from 0.
    if (value_ != 0xFFFFFFFFu)
        ++value_;
    return *this;
}
void CFTIMETICKS::PRINT(OSTREAM& os) const { os << static_cast<unsigned long>(value_); }
void CFTIMETICKS::PRINT_TYPE_NAME(OSTREAM& os) const { os << "TimeTicks"; }

CFIPADDRESS::CFIPADDRESS(const CFTV& tv) {
    if (auto* v = held<CFIPADDRESS>(tv, CFVT_IPADDRESS))
        address_ = *v;
}

int16_t CFIPADDRESS::GET_ADDRESS_CLASS() const {
    for (int16_t cls = 1; cls <= 5; ++cls) {
        // Class n has n-1 leading ones followed by a zero.
        uint32_t ones = cls == 1 ? 0u : (0xFFFFFFFFu << (33 - cls));
        uint32_t mask = 0xFFFFFFFFu << (32 - cls);
        if ((address_ & mask) == ones)
            return cls;
    }
    return 0;
}

uint32_t CFIPADDRESS::GET_NATURAL_MASK() const {
    switch (GET_ADDRESS_CLASS()) {
    case 1: return 0xFF000000u;
    case 2: return 0xFFFF0000u;
    case 3: return 0xFFFFFF00u;
    default: return 0;
    }
}

uint32_t CFIPADDRESS::GET_HOST_ID() const {
    uint32_t mask = GET_NATURAL_MASK();
    // Without the test, a class that has no natural mask would return the whole address as its
    // host part.
    return mask ? (address_ & ~mask) : 0;
}

int16_t CFIPADDRESS::DECODE_ASCII(const char* dotted) {
    address_ = 0;
    if (!dotted)
        return 1;
    const char* scan = dotted;
    const char* piece = dotted;
    for (int pass = 0; pass < 4; ++pass) {
        if (*scan == '\0')
            continue;
        scan = piece;
        while (*scan != '.' && *scan != '\0')
            ++scan;
        // The piece is read on its own: copy it so DecimalText stops at its end.
        char digits[16] = {};
        size_t n = static_cast<size_t>(scan - piece);
        // At most 15 characters are copied, so the last byte of digits stays zero and ends the
        // text for DecimalText.
        for (size_t i = 0; i < n && i < sizeof digits - 1; ++i)
            digits[i] = piece[i];
        uint32_t v = DecimalText(digits);
        // This also refuses "-1", which DecimalText turns into 0xFFFFFFFF. On this return address_
        // still holds the pieces read before the bad one.
        if (v > 255)
            return rc::IP_PIECE;
        address_ = (address_ << 8) | v;
        if (*scan == '.')
            ++scan;
        piece = scan;
    }
    return 1;
}

// Writes the address as a single number, 167772161 for 10.0.0.1. The dotted form comes from
// operator<< below.
void CFIPADDRESS::PRINT(OSTREAM& os) const { os << static_cast<unsigned long>(address_); }
void CFIPADDRESS::PRINT_TYPE_NAME(OSTREAM& os) const { os << "IpAddress"; }

OSTREAM& operator<<(OSTREAM& os, const CFIPADDRESS& a) {
    uint32_t v = a;
    os << static_cast<unsigned long>(v >> 24) << "." << static_cast<unsigned long>((v >> 16) & 0xFF)
       << "." << static_cast<unsigned long>((v >> 8) & 0xFF) << "."
       << static_cast<unsigned long>(v & 0xFF);
    return os;
}

ISTREAM& operator>>(ISTREAM& is, CFIPADDRESS& a) {
    CFSTRING word;
    if (is.READ_WORD(word, 16))
        a.DECODE_ASCII(word.TEXT());
    return is;
}

namespace {
template <typename T>
ISTREAM& readNumber(ISTREAM& is, T& v) {
    CFSTRING word;
    // When no word is read, v keeps its old value.
    if (is.READ_WORD(word, 16))
        v = T(word.TEXT());
    return is;
}
}  // namespace

ISTREAM& operator>>(ISTREAM& is, CFINTEGER& v) { return readNumber(is, v); }
ISTREAM& operator>>(ISTREAM& is, CFCOUNTER& v) { return readNumber(is, v); }
ISTREAM& operator>>(ISTREAM& is, CFGAUGE& v) { return readNumber(is, v); }
ISTREAM& operator>>(ISTREAM& is, CFTIMETICKS& v) { return readNumber(is, v); }

void CFNULL::PRINT(OSTREAM& os) const { os << "0"; }
void CFNULL::PRINT_TYPE_NAME(OSTREAM& os) const { os << "NULL"; }

}  // namespace agentcore
