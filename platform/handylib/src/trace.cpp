// The debug trace: off unless the "Trace" setting is on; one line per
// HANDYTRACE, texts of HANDYDEBUGTEXT as they are given.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "handylib.h"
#include "internal.h"

namespace {

// Handed out by reference so that sink() can store the opened file and closeTrace() can reset the
// same pointer.
FILE*& sinkFile() {
    static FILE* f = nullptr;
    return f;
}

FILE* sink() {
    const auto& s = handylib::internal::settings();
    if (!s.trace) return nullptr;
    FILE*& f = sinkFile();
    // Opened on first use and kept until closeTrace. If the open fails the pointer stays null, so
    // this text goes to stderr and the next one tries again.
    if (!f && !s.traceFile.empty()) f = fopen(s.traceFile.c_str(), "a");
    return f ? f : stderr;
}

void write(const std::string& text) {
    FILE* f = sink();
    if (!f) return;
    fputs(text.c_str(), f);
    fflush(f);
}

}  // namespace

namespace handylib::internal {

void closeTrace() {
    FILE*& f = sinkFile();
    // stderr is never stored in this pointer, so it cannot be closed here.
    if (f) fclose(f);
    f = nullptr;
}

}  // namespace handylib::internal

void HANDYTRACE(LPCSTR message, LPCSTR place, int line, LPCSTR module) {
    if (!HANDYTRACEON()) return;
    char number[16];
    snprintf(number, sizeof number, "%d", line);
    std::string text = std::string(module ? module : "") + "(" + number + ") " +
                       (place ? place : "") + ": " + (message ? message : "") + "\n";
    write(text);
}

BOOL HANDYTRACEON(WORD, WORD) { return handylib::internal::settings().trace ? TRUE : FALSE; }

void HANDYDEBUGTEXT(LPCSTR format, ...) {
    if (!HANDYTRACEON() || !format) return;
    va_list args;
    va_start(args, format);
    // The measuring call uses up its argument list, so it gets a copy and the second call reads
    // the original.
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        // One extra byte for the null that vsnprintf writes; the resize afterwards drops it.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(length));
        write(text);
    }
    va_end(args);
}
