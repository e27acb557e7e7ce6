// Values, numbers, option codes, load arithmetic and the dialog-item
// helpers.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "handylib.h"
#include "internal.h"

using handylib::internal::copyBounded;

namespace {

// An AttributeValue holds no type tag: a number is four bytes, a string a
// 16-bit count followed by its bytes. Both in the machine's byte order.
uint32_t valueNumber(const void* value) {
    uint32_t n;
    memcpy(&n, value, sizeof n);
    return n;
}

uint16_t valueCount(const void* value) {
    uint16_t n;
    memcpy(&n, value, sizeof n);
    return n;
}

const uint8_t* valueBytes(const void* value) {
    return static_cast<const uint8_t*>(value) + sizeof(uint16_t);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Blanks, an optional sign, decimal digits to the first other character;
// the value wraps at 32 bits.
uint32_t parseLeadingDecimal(const char* text) {
    if (!text) return 0;
    while (isBlank(*text)) ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    uint32_t value = 0;
    while (*text >= '0' && *text <= '9') value = value * 10u + static_cast<uint32_t>(*text++ - '0');
    return negative ? 0u - value : value;
}

std::string decimal(LONG value, WORD asSigned) {
    char text[16];
    if (asSigned)
        snprintf(text, sizeof text, "%" PRId32, value);
    else
        snprintf(text, sizeof text, "%" PRIu32, static_cast<uint32_t>(value));
    return text;
}

}  // namespace

WORD HANDYMAPCODE(WORD code) {
    // The option word only has to be one the template engine takes; these
    // are the words the other libraries pass for the same traffic.
    struct Mapping {
        WORD code;
        WORD option;
    };
    static const Mapping kCodes[] = {{8986, 32}, {8996, 32}, {9155, 32}, {9109, 5}};
    for (const Mapping& m : kCodes)
        if (m.code == code) return m.option;
    return 32;
}

int HANDYVALUETOTEXT(int kind, const void* attributeValue, LPSTR buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    if (!attributeValue) return 0;
    switch (kind) {
    case 1: {
        // A string that fills its count to the last byte is not ended by a
        // NUL; stop at an embedded NUL so the text is what a C string shows.
        uint16_t count = valueCount(attributeValue);
        const uint8_t* bytes = valueBytes(attributeValue);
        const void* nul = memchr(bytes, 0, count);
        size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes) : count;
        return static_cast<int>(
            copyBounded(buffer, size, std::string(reinterpret_cast<const char*>(bytes), length)));
    }
    case 2:
        return static_cast<int>(copyBounded(buffer, size, decimal(
            static_cast<LONG>(valueNumber(attributeValue)), 0)));
    case 4: {
        size_t count = valueCount(attributeValue);
        if (count > size) count = size;
        memcpy(buffer, valueBytes(attributeValue), count);
        return static_cast<int>(count);
    }
    default:
        return 0;
    }
}

LPSTR HANDYINTTOTEXT(LONG value, LPSTR buffer, int digits, size_t size) {
    if (!buffer || size == 0) return buffer;
    if (digits < 0) digits = 0;
    if (digits > 11) digits = 11;
    char text[32];
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    snprintf(text, sizeof text, "%s%0*" PRIu32, value < 0 ? "-" : "", digits, magnitude);
    copyBounded(buffer, size, text);
    return buffer;
}

LPSTR HANDYBYTETOHEX(BYTE value, LPSTR buffer) {
    static const char kDigits[] = "0123456789ABCDEF";
    if (!buffer) return buffer;
    buffer[0] = kDigits[value >> 4];
    buffer[1] = kDigits[value & 0x0F];
    buffer[2] = '\0';
    return buffer;
}

DWORD HANDYHEXTOLONG(LPCSTR text) {
    if (!text) return 0;
    uint32_t value = 0;
    for (int d; (d = hexDigit(*text)) >= 0; ++text) value = (value << 4) | static_cast<uint32_t>(d);
    return value;
}

SHORT HANDYTEXTTOINT(LPCSTR text) {
    return static_cast<SHORT>(static_cast<uint16_t>(parseLeadingDecimal(text)));
}

LONG HANDYTEXTTOLONG(LPCSTR text) { return static_cast<LONG>(parseLeadingDecimal(text)); }

void HANDYSETITEMTEXT(HWND window, int item, LPCSTR text) {
    HWND control = GetDlgItem(window, item);
    if (!control) return;
    SetWindowText(control, text ? text : "");
}

void HANDYSETITEMLONG(HWND window, int item, LONG value, WORD flag) {
    HANDYSETITEMTEXT(window, item, decimal(value, flag).c_str());
}

void HANDYSETEDITLONG(HWND window, int item, LONG value, WORD flag) {
    HWND control = GetDlgItem(window, item);
    if (!control) return;
    SetWindowText(control, decimal(value, flag).c_str());
    // A value the program wrote is not the user's change.
    SendMessage(control, EM_SETMODIFY, FALSE, 0);
}

LONG HANDYGETITEMLONG(HWND window, int item, WORD* isNumber, WORD allowSigned) {
    if (isNumber) *isNumber = 0;
    HWND control = GetDlgItem(window, item);
    if (!control) return 0;
    char text[64];
    if (GetWindowTextLength(control) >= static_cast<int>(sizeof text) - 1) return 0;
    GetWindowText(control, text, sizeof text);
    const char* p = text;
    while (isBlank(*p)) ++p;
    bool negative = false;
    if (*p == '-' && allowSigned) {
        negative = true;
        ++p;
    }
    uint64_t value = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > 0xFFFFFFFFull) return 0;
    }
    while (isBlank(*p)) ++p;
    if (digits == 0 || *p != '\0') return 0;
    // A signed reading must fit a signed 32-bit number.
    if (negative && value > 0x80000000ull) return 0;
    if (allowSigned && !negative && value > 0x7FFFFFFFull) return 0;
    if (isNumber) *isNumber = 1;
    uint32_t bits = static_cast<uint32_t>(value);
    return static_cast<LONG>(negative ? 0u - bits : bits);
}

WORD HANDYLOADPERCENT(DWORD bytes, DWORD milliseconds) {
    if (milliseconds == 0) return 0;
    uint64_t load = static_cast<uint64_t>(bytes) * 200u / (static_cast<uint64_t>(milliseconds) * 25u);
    return static_cast<WORD>(load > 65535u ? 65535u : load);
}

WORD HANDYPORTRATIO(DWORD whole, DWORD part) {
    if (whole == 0) return 0;
    uint64_t ratio = static_cast<uint64_t>(part) * 10000u / whole;
    return static_cast<WORD>(ratio > 10000u ? 10000u : ratio);
}
