#include "diskfree.h"

#include <sys/statvfs.h>

namespace mibforge {
namespace {

FreeSpaceProbe& probe() {
    static FreeSpaceProbe p;
    return p;
}

// Space an unprivileged writer may use, in 64 bits: large volumes
// overflow any 32-bit product of their geometry.
bool statvfsKilobytes(const std::string& path, uint64_t* kilobytes) {
    std::string dir = path;
    size_t slash = dir.find_last_of('/');
    dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
    struct statvfs fs {};
    if (statvfs(dir.c_str(), &fs) != 0)
        return false;
    *kilobytes = static_cast<uint64_t>(fs.f_bavail) * static_cast<uint64_t>(fs.f_frsize) / 1024;
    return true;
}

} // namespace

bool freeKilobytes(const std::string& path, uint64_t* kilobytes) {
    if (!kilobytes)
        return false;
    return probe() ? probe()(path, kilobytes) : statvfsKilobytes(path, kilobytes);
}

void setFreeSpaceProbe(FreeSpaceProbe p) { probe() = std::move(p); }

} // namespace mibforge
