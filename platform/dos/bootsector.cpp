/*
 * Builds a 512-byte FAT boot sector in the caller's buffer, with multi-byte fields stored low byte
 * first.
 */
#include "bootsector.h"

#include <algorithm>
#include <cstring>

namespace pcdos {

namespace {

constexpr size_t kSectorBytes = 512;

void putWord(std::span<uint8_t> s, size_t at, uint16_t v) {
    s[at] = static_cast<uint8_t>(v);
    s[at + 1] = static_cast<uint8_t>(v >> 8);
}

void putLong(std::span<uint8_t> s, size_t at, uint32_t v) {
    putWord(s, at, static_cast<uint16_t>(v));
    putWord(s, at + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace

bool fillBootSector(std::span<uint8_t> sector, uint64_t totalSectors) {
    // A short buffer is refused before anything is written.
    if (sector.size() < kSectorBytes)
        return false;
    std::fill(sector.begin(), sector.begin() + kSectorBytes, uint8_t{0});
    sector[0] = 0xEB;
    sector[1] = 0x3C;
    sector[2] = 0x90;
    std::memcpy(&sector[3], "HUBDESK ", 8);
    putWord(sector, 11, kSectorBytes);
    sector[13] = 64;  // sectors per cluster
    putWord(sector, 14, 1);
    sector[16] = 2;  // FATs
    putWord(sector, 17, 512);
    // Counts beyond 32 bits are held at the largest value. A total then goes into exactly one of
    // two fields: 40000 fits the word at 19 and leaves the long at 32 zero, while 2097152 leaves
    // the word zero and uses the long.
    uint32_t total = static_cast<uint32_t>(std::min<uint64_t>(totalSectors, 0xFFFFFFFFu));
    putWord(sector, 19, total <= 0xFFFF ? static_cast<uint16_t>(total) : 0);
    sector[21] = 0xF8;
    putWord(sector, 22, 256);
    putWord(sector, 24, 63);
    putWord(sector, 26, 255);
    putLong(sector, 32, total > 0xFFFF ? total : 0);
    sector[510] = 0x55;
    sector[511] = 0xAA;
    return true;
}

}  // namespace pcdos
