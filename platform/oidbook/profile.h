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

} // namespace oidbook
