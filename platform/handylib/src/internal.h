// What the pieces of HANDYLIB share: its settings and the bounded copy
// every writer into a caller's buffer goes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "windows.h"

namespace handylib::internal {

struct Settings {
    uint32_t pollSeconds = 5;
    bool trace = false;
    std::string traceFile;      // empty: standard error
    std::string dataDirectory;  // without a trailing separator
    std::string helpDirectory;
};

// Read once, on first use; reloadSettings() reads them again.
const Settings& settings();

// A type text of the sections "HandyLib.BoardTypes" and the like; empty
// when the section has no such code.
std::string typeText(const char* section, uint32_t code);

// Copies at most size - 1 bytes of text and a NUL; answers the length.
size_t copyBounded(char* buffer, size_t size, const std::string& text);

// Ends the trace sink (flushes and closes its file).
void closeTrace();
// Closes every help viewer.
void closeAllHelp();

}  // namespace handylib::internal
