// String and memory helpers. Every copy is bounded by the size it is given.
#include <cstring>

#include "handylib.h"

// A null pointer compares as an empty string, here and in HANDYSTRNCMP.
int HANDYSTRCMP(LPCSTR a, LPCSTR b) { return strcmp(a ? a : "", b ? b : ""); }

int HANDYSTRNCMP(LPCSTR a, LPCSTR b, size_t n) { return strncmp(a ? a : "", b ? b : "", n); }

size_t HANDYSTRLEN(LPCSTR text) { return text ? strlen(text) : 0; }

// Unlike strncpy, this ends the result with a NUL and does not pad the rest: with n = 4, "HANDY"
// becomes "HAN". A null source gives an empty string.
LPSTR HANDYSTRNCPY(LPSTR destination, LPCSTR source, size_t n) {
    if (!destination || n == 0) return destination;
    size_t length = source ? strnlen(source, n - 1) : 0;
    if (length) memcpy(destination, source, length);
    destination[length] = '\0';
    return destination;
}

// The limit is the whole size of the destination, not the number of bytes to add. With limit 8,
// "ABCDE" plus "FGHI" has room for 2 more and gives "ABCDEFG".
LPSTR HANDYSTRNCAT(LPSTR destination, LPCSTR source, size_t limit) {
    if (!destination || limit == 0) return destination;
    size_t have = strnlen(destination, limit);
    if (have >= limit) {
        // Not ended within its size: end it there rather than run past.
        destination[limit - 1] = '\0';
        return destination;
    }
    size_t add = source ? strnlen(source, limit - 1 - have) : 0;
    if (add) memcpy(destination + have, source, add);
    destination[have + add] = '\0';
    return destination;
}

int HANDYMEMCMP(const void* a, const void* b, size_t count) {
    if (count == 0) return 0;
    return memcmp(a, b, count);
}

// Uses memmove, so the two ranges may overlap.
void* HANDYMEMCPY(void* destination, const void* source, size_t count) {
    if (count == 0) return destination;
    return memmove(destination, source, count);
}

void* HANDYMEMSET(void* destination, BYTE value, size_t count) {
    if (count == 0) return destination;
    return memset(destination, value, count);
}

void HANDYFREEBLOCK(HGLOBAL block) {
    if (!block) return;
    // A block may be locked several times over, so it is unlocked until its count reads zero. The
    // bound on the loop keeps it from running forever if the count does not fall.
    for (int locks = 0; locks <= GMEM_LOCKCOUNT && (GlobalFlags(block) & GMEM_LOCKCOUNT); ++locks)
        if (!GlobalUnlock(block)) break;
    GlobalFree(block);
}
