// Absolute disk reads and the test that a drive holds a FAT volume.
#pragma once

#include <cstdint>
#include <span>

#include "dosfacts.h"

namespace pcsweep {

// Room for the first sector of any drive: sectors of up to 4096 bytes.
inline constexpr size_t kSectorBufferBytes = 4096;

// Reads count sectors from first on drive (0 = A:): 0 read, -1 failed. A
// volume too large for the short form is read again through the packet form.
int16_t AbsRead(pcdos::Facts& facts, uint8_t drive, uint16_t count, uint32_t first,
                std::span<uint8_t> buffer);

// Whether a first sector looks like a FAT boot sector: a jump, two FATs,
// at least 2 heads and at least 9 sectors per track.
bool IsFatBootSector(std::span<const uint8_t> sector);

// drive from 1 = A:. 0 when the drive holds a FAT volume, -1 otherwise.
int16_t DriveExists(pcdos::Facts& facts, int drive);

}  // namespace pcsweep
