// HANDYLIB's settings, read from WIN.INI once and kept.
#include <cstring>
#include <memory>

#include "handylib.h"
#include "internal.h"
#include "textview.h"

namespace handylib::internal {

namespace {

constexpr const char* kSection = "HandyLib";

// A missing key reads as an empty string, which readSettings takes as the sign to use a default.
std::string profileString(const char* key) {
    char buffer[1024];
    GetProfileString(kSection, key, "", buffer, sizeof buffer);
    return buffer;
}

// Strips repeated separators but keeps a lone one, so "/data//" becomes "/data" while "/" stays
// the root.
std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

Settings readSettings() {
    Settings s;
    int poll = static_cast<int>(GetProfileInt(kSection, "PollInterval", 5));
    // The signed reading lets a negative entry be caught along with 0; both become one second.
    s.pollSeconds = poll < 1 ? 1u : static_cast<uint32_t>(poll);
    s.trace = GetProfileInt(kSection, "Trace", 0) != 0;
    s.traceFile = profileString("TraceFile");
    s.dataDirectory = profileString("DataDirectory");
    if (s.dataDirectory.empty()) {
        char dir[1024];
        GetWindowsDirectory(dir, sizeof dir);
        s.dataDirectory = dir;
    }
    s.dataDirectory = withoutTrailingSeparator(s.dataDirectory);
    s.helpDirectory = withoutTrailingSeparator(profileString("HelpDirectory"));
    // Must follow the trimming of dataDirectory, since the default is built from it: "/data" gives
    // "/data/help".
    if (s.helpDirectory.empty()) s.helpDirectory = s.dataDirectory + "/help";
    return s;
}

// The holder is allocated once and not destroyed, so the settings stay usable while static objects
// are torn down at exit.
std::unique_ptr<Settings>& current() {
    static std::unique_ptr<Settings>* s = new std::unique_ptr<Settings>;
    return *s;
}

}  // namespace

// The reference is valid until reloadSettings() drops the object; don't keep it across that call.
const Settings& settings() {
    if (!current()) current() = std::make_unique<Settings>(readSettings());
    return *current();
}

std::string typeText(const char* section, uint32_t code) {
    char key[16];
    snprintf(key, sizeof key, "%u", code);
    char buffer[256];
    GetProfileString(section, key, "", buffer, sizeof buffer);
    return buffer;
}

// For a size of 4, "HANDY" is stored as "HAN" and the answer is 3, the length copied and not the
// length wanted.
size_t copyBounded(char* buffer, size_t size, const std::string& text) {
    if (!buffer || size == 0) return 0;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

}  // namespace handylib::internal

namespace handylib {

void reloadSettings() {
    internal::closeTrace();
    // Only discards the old values; the next call of settings() does the reading.
    internal::current().reset();
    internal::forgetEndNodes();
}

void shutdown() {
    internal::closeAllHelp();
    internal::closeTrace();
}

}  // namespace handylib
