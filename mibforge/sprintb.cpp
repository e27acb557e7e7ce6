/*
 * Formats printf-style text into a std::string, first in a fixed stack buffer and again at full
 * length only when the result has 256 characters or more.
 */
#include "sprintb.h"

#include <cstdio>

namespace mibforge {

std::string vsprintb(const char* fmt, va_list args) {
    va_list copy;
    // vsnprintf uses up its list, so the first try takes the copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    return out;
}

std::string sprintb(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = vsprintb(fmt, args);
    va_end(args);
    return s;
}

std::string cutText(const std::string& text, size_t max) {
    if (text.size() <= max)
        return text;
    if (max <= 3)
        return text.substr(0, max);
    return text.substr(0, max - 3) + "...";
}

} // namespace mibforge
