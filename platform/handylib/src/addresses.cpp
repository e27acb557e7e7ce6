// MAC and IPv4 addresses: their texts, their checks, and the byte swap
// between wire order and dotted-text order.
#include <cstdio>
#include <cstring>

#include "handylib.h"

namespace {

// Six pairs of digits and five dashes: 6 x 2 + 5 = 17, without the NUL.
constexpr int kMacTextLength = 17;

// Gives -1 for a character that is no hexadecimal digit, the terminating NUL included; readMac
// relies on that to stop at the end of a short text.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The six bytes of a dashed address at the start of text, or false.
bool readMac(const char* text, BYTE* out) {
    // On failure out may already hold some of the bytes, so callers pass a local array and use it
    // only after success.
    if (!text) return false;
    for (int i = 0; i < 6; ++i) {
        const char* pair = text + 3 * i;
        int high = hexDigit(pair[0]);
        if (high < 0) return false;
        int low = hexDigit(pair[1]);
        if (low < 0) return false;
        // The sixth pair has no dash to check; whatever follows it is left to the caller.
        if (i < 5 && pair[2] != '-') return false;
        out[i] = static_cast<BYTE>(high * 16 + low);
    }
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool readDotted(const char* text, DWORD* out) {
    if (!text) return false;
    while (isBlank(*text)) ++text;
    DWORD value = 0;
    for (int field = 0; field < 4; ++field) {
        if (field > 0 && *text++ != '.') return false;
        int digits = 0;
        unsigned octet = 0;
        while (*text >= '0' && *text <= '9') {
            // Three digits at most keep octet at 999 or less, so it cannot overflow before the
            // range check.
            if (++digits > 3) return false;
            octet = octet * 10 + static_cast<unsigned>(*text++ - '0');
        }
        if (digits == 0 || octet > 255) return false;
        value = (value << 8) | octet;
    }
    while (isBlank(*text)) ++text;
    if (*text != '\0') return false;
    *out = value;
    return true;
}

}  // namespace

LPSTR HANDYFORMATMAC(const BYTE* mac, LPSTR buffer) {
    if (!buffer) return buffer;
    static const BYTE kNone[6] = {0, 0, 0, 0, 0, 0};
    // A missing address is shown as 00-00-00-00-00-00.
    if (!mac) mac = kNone;
    snprintf(buffer, kMacTextLength + 1, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2],
             mac[3], mac[4], mac[5]);
    return buffer;
}

int HANDYPARSEMAC(LPCSTR text, BYTE* mac) {
    BYTE bytes[6];
    if (!readMac(text, bytes)) return 0;
    // mac may be null when only the check is wanted. Copying after a full parse keeps a failed one
    // from touching the destination.
    if (mac) memcpy(mac, bytes, sizeof bytes);
    return kMacTextLength;
}

BOOL HANDYMACVALIDATOR(LPCSTR text) {
    BYTE bytes[6];
    if (!readMac(text, bytes)) return FALSE;
    // A successful readMac proves that 17 characters are there, so the scan starts no later than
    // the NUL.
    for (const char* rest = text + kMacTextLength; *rest; ++rest)
        if (!isBlank(*rest)) return FALSE;
    return TRUE;
}

BOOL HANDYISEMPTYADDRESS(const BYTE* mac) {
    if (!mac) return TRUE;
    for (int i = 0; i < 6; ++i)
        if (mac[i]) return FALSE;
    return TRUE;
}

BOOL HANDYISRESERVEDADDRESS(const BYTE* mac) {
    static const BYTE kReserved[5] = {0x01, 0x80, 0xC2, 0x00, 0x00};
    return mac && memcmp(mac, kReserved, sizeof kReserved) == 0 && mac[5] <= 0x0F;
}

LPSTR HANDYFORMATIPADDRESS(DWORD address, LPSTR buffer) {
    if (!buffer) return buffer;
    snprintf(buffer, 16, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
             (address >> 8) & 0xFF, address & 0xFF);
    return buffer;
}

BOOL HANDYPARSEIPADDRESS(LPCSTR text, DWORD* address) {
    DWORD value = 0;
    bool ok = readDotted(text, &value);
    // The caller's value is set on failure too, so an old address cannot be mistaken for the
    // result.
    if (address) *address = ok ? value : 0;
    return ok ? TRUE : FALSE;
}

BOOL HANDYISIPADDRESS(LPCSTR text) {
    DWORD ignored;
    return readDotted(text, &ignored) ? TRUE : FALSE;
}

// Reverses the four bytes, 0x11223344 becoming 0x44332211; applying it twice gives the value back.
DWORD HANDYSWAPLONG(DWORD value) {
    return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) |
           (value >> 24);
}
