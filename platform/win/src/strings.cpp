// wsprintf with the 16-bit system's argument sizes, and the lstr family.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "hubwin.h"
#include "winstr.h"

namespace {

// The most wsprintf ever writes, the NUL included, as the system had it.
constexpr size_t kMaxOutput = 1024;

// Starting value for GetWinFlags; setWinFlags replaces it for the whole process.
DWORD g_winFlags = WF_PMODE | WF_CPU486 | WF_ENHANCED | WF_80x87;

}  // namespace

// Builds the text in out and copies it at the end. The buffer's size is not known here, so the
// caller must have room for the result, up to 1024 bytes with the NUL. The answer is the length
// without the NUL.
int wvsprintf(LPSTR buffer, LPCSTR format, va_list args) {
    if (!buffer) return 0;
    std::string out;
    if (!format) format = "";
    for (const char* p = format; *p && out.size() < kMaxOutput;) {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        if (p[1] == '%') {
            out.push_back('%');
            p += 2;
            continue;
        }
        // One conversion: flags, width, precision, an optional l, the type.
        std::string spec = "%";
        const char* q = p + 1;
        while (*q && strchr("-+ #0", *q)) spec.push_back(*q++);
        while (isdigit(static_cast<unsigned char>(*q))) spec.push_back(*q++);
        if (*q == '.') {
            spec.push_back(*q++);
            while (isdigit(static_cast<unsigned char>(*q))) spec.push_back(*q++);
        }
        bool isLong = false;
        // The size letter is stepped over and left out of spec because the arguments are taken as
        // int or unsigned. Passed on, "%ld" would make snprintf expect a long, which can be wider
        // than the argument it is given.
        if (*q == 'l' || *q == 'L') {
            isLong = true;
            ++q;
        } else if (*q == 'h') {
            ++q;
        }
        char type = *q;
        // A format that ends inside a conversion stops here, and the unfinished part is dropped:
        // "abc%5" gives "abc".
        if (!type) break;
        // snprintf cuts each piece to 1023 characters, so a long string or a huge width cannot run
        // past it.
        char piece[kMaxOutput];
        switch (type) {
        case 'd':
        case 'i': {
            // A LONG is an int here, and a promoted short or int is too.
            int v = va_arg(args, int);
            spec.push_back('d');
            snprintf(piece, sizeof piece, spec.c_str(), v);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned v = va_arg(args, unsigned);
            spec.push_back(type);
            snprintf(piece, sizeof piece, spec.c_str(), v);
            break;
        }
        // The piece is added as a NUL-terminated string, so a character of value 0 adds nothing
        // itself.
        case 'c': {
            int v = va_arg(args, int);
            spec.push_back('c');
            snprintf(piece, sizeof piece, spec.c_str(), v);
            break;
        }
        case 's': {
            const char* s = va_arg(args, const char*);
            spec.push_back('s');
            snprintf(piece, sizeof piece, spec.c_str(), s ? s : "(null)");
            break;
        }
        // No argument is taken for an unknown letter, so the conversions after it still get their
        // own.
        default:
            // Not a conversion the system knew: copied as it stands.
            snprintf(piece, sizeof piece, "%.*s", static_cast<int>(q - p + 1), p);
            break;
        }
        (void)isLong;
        out += piece;
        p = q + 1;
    }
    // The loop tests the length only between pieces, so the last one can go over the limit; the
    // cut brings it back to 1023 characters and the NUL.
    if (out.size() > kMaxOutput - 1) out.resize(kMaxOutput - 1);
    memcpy(buffer, out.c_str(), out.size() + 1);
    return static_cast<int>(out.size());
}

int wsprintf(LPSTR buffer, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = wvsprintf(buffer, format, args);
    va_end(args);
    return n;
}

int lstrlen(LPCSTR s) { return s ? static_cast<int>(strlen(s)) : 0; }

// A null source counts as the empty string and a null destination is refused. The destination must
// have room for the whole source and its NUL.
LPSTR lstrcpy(LPSTR dest, LPCSTR src) {
    if (!dest) return nullptr;
    return strcpy(dest, src ? src : "");
}

// max counts the NUL: "hello" with max 4 gives "hel". The result is terminated whenever max is
// above 0, and strnlen keeps the reading of the source within the same limit.
LPSTR lstrcpyn(LPSTR dest, LPCSTR src, int max) {
    if (!dest || max <= 0) return dest;
    size_t n = src ? strnlen(src, static_cast<size_t>(max - 1)) : 0;
    if (n) memcpy(dest, src, n);
    dest[n] = 0;
    return dest;
}

LPSTR lstrcat(LPSTR dest, LPCSTR src) {
    if (!dest) return nullptr;
    return strcat(dest, src ? src : "");
}

// Null compares equal to the empty string here and in lstrcmpi.
int lstrcmp(LPCSTR a, LPCSTR b) { return strcmp(a ? a : "", b ? b : ""); }
int lstrcmpi(LPCSTR a, LPCSTR b) { return strcasecmp(a ? a : "", b ? b : ""); }

LPSTR AnsiLower(LPSTR s) {
    // The cast to unsigned char matters for bytes from 0x80 up: as a negative char they would be
    // outside what tolower accepts. The text is changed in place, and a null pointer comes back as
    // it is.
    for (char* p = s; p && *p; ++p) *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
    return s;
}

LPSTR AnsiUpper(LPSTR s) {
    for (char* p = s; p && *p; ++p) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    return s;
}

DWORD GetWinFlags() { return g_winFlags; }

namespace hubwin {
void setWinFlags(DWORD flags) { g_winFlags = flags; }
}  // namespace hubwin
