/*
 * Finds the directory of the default MIB database afresh on each call: a process-wide override
 * wins while it is not empty, and otherwise the profile files are read.
 */
#include "profile.h"

#include <windows.h>

namespace oidbook {
namespace {

std::string& overridePath() {
    static std::string path;
    return path;
}

// GetProfileString cuts a longer value to 255 characters and a NUL, and the callers here are not
// told.
constexpr int kValueSize = 256;

} // namespace

void setDefaultDataPath(const std::string& path) { overridePath() = path; }

std::string winIniString(const std::string& section, const std::string& key, const std::string& def) {
    char buf[kValueSize] = {};
    GetProfileString(section.c_str(), key.c_str(), def.c_str(), buf, sizeof buf);
    return buf;
}

std::string defaultDataPath() {
    if (!overridePath().empty())
        return overridePath();
    std::string ovIni = winIniString("Openview", "OVINISTRING", "");
    char buf[kValueSize] = {};
    if (!ovIni.empty())
        GetPrivateProfileString("Openview", "DefaultDataPath", "", buf, sizeof buf, ovIni.c_str());
    else
        GetProfileString("Openview", "DefaultDataPath", "", buf, sizeof buf);
    return buf;
}

} // namespace oidbook
