// printf-style formatting into a growable text, so that no message of any
// length can overrun a buffer.
#pragma once

#include <cstdarg>
#include <string>

namespace mibforge {

std::string sprintb(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vsprintb(const char* fmt, va_list args);

// The text cut to at most max characters, with "..." marking a cut.
std::string cutText(const std::string& text, size_t max);

} // namespace mibforge
