// Where the default MIB database lives: "DefaultDataPath" in the
// platform's ini file (named by WIN.INI's [Openview] "OVINISTRING"), or in
// WIN.INI's own [Openview] section when no file is named.
#pragma once

#include <string>

namespace oidbook {

std::string defaultDataPath();
// Overrides the setting for this process (an empty text drops the
// override).
void setDefaultDataPath(const std::string& path);

// One key of WIN.INI, section and key compared without case; def when
// the key is missing.
std::string winIniString(const std::string& section, const std::string& key, const std::string& def);

} // namespace oidbook
