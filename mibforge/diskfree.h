// The free space of the file system that holds a path, in kilobytes,
// through a probe that tests can replace.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace mibforge {

// False when the space cannot be learnt.
using FreeSpaceProbe = std::function<bool(const std::string& path, uint64_t* kilobytes)>;

bool freeKilobytes(const std::string& path, uint64_t* kilobytes);
// An empty probe puts back the real one (statvfs).
void setFreeSpaceProbe(FreeSpaceProbe probe);

} // namespace mibforge
