// The first sector of a FAT volume, as a drive's absolute read answers it
// where the drive is a directory of the host rather than a DOS disk.
#pragma once

#include <cstdint>
#include <span>

namespace pcdos {

// Writes a FAT boot sector (jump, two FATs, 255 heads, 63 sectors per
// track) for a volume of totalSectors 512-byte sectors. Needs 512 bytes.
bool fillBootSector(std::span<uint8_t> sector, uint64_t totalSectors);

// The largest volume, in 512-byte sectors, that the short form of the
// absolute read can reach (32 MB).
inline constexpr uint64_t kShortReadSectors = 65535;

}  // namespace pcdos
