#include "profile.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace oidbook {
namespace {

std::string& overridePath() {
    static std::string path;
    return path;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// One key of one section of an ini file, names compared without case.
std::string iniValue(const std::string& file, const std::string& section, const std::string& key) {
    std::ifstream in(file);
    std::string line, current;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            current = lower(trim(line.substr(1, line.size() - 2)));
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || current != lower(section))
            continue;
        if (lower(trim(line.substr(0, eq))) == lower(key))
            return trim(line.substr(eq + 1));
    }
    return std::string();
}

} // namespace

void setDefaultDataPath(const std::string& path) { overridePath() = path; }

std::string winIniString(const std::string& section, const std::string& key, const std::string& def) {
    const char* winIni = std::getenv("HUBDESK_WININI");
    if (!winIni || !*winIni)
        return def;
    std::string v = iniValue(winIni, section, key);
    return v.empty() ? def : v;
}

std::string defaultDataPath() {
    if (!overridePath().empty())
        return overridePath();
    // The window layer's profile services will answer this; until then the
    // WIN.INI that HUBDESK_WININI names is read the same way.
    std::string ovIni = winIniString("Openview", "OVINISTRING", "");
    if (!ovIni.empty())
        return iniValue(ovIni, "Openview", "DefaultDataPath");
    return winIniString("Openview", "DefaultDataPath", "");
}

} // namespace oidbook
