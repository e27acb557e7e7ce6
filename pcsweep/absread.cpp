/*
 * Reads raw sectors through the DOS facts and decides from a drive's first sector whether it holds
 * a FAT volume. DriveExists joins the two halves: it reads sector 0 with AbsRead and passes it to
 * IsFatBootSector.
 */
#include "absread.h"

#include <array>

namespace pcsweep {

namespace {

// The last field tested is the word at 26, which ends at byte 27.
constexpr size_t kBootSectorChecked = 28;

uint16_t wordAt(std::span<const uint8_t> s, size_t at) {
    return static_cast<uint16_t>(s[at] | s[at + 1] << 8);
}

}  // namespace

int16_t AbsRead(pcdos::Facts& facts, uint8_t drive, uint16_t count, uint32_t first,
                std::span<uint8_t> buffer) {
    // The short form addresses 16-bit sector numbers only.
    if (first <= 0xFFFF) {
        pcdos::RegResult r = facts.absRead(drive, count, static_cast<uint16_t>(first), buffer);
        if (!r.carry)
            return 0;
        // Only the "volume too large" error earns a second try; any other is final.
        if (r.ax != pcdos::kErrorVolumeTooLarge)
            return -1;
    }
    pcdos::RegResult r = facts.absReadPacket(drive, first, count, buffer);
    return r.carry ? -1 : 0;
}

bool IsFatBootSector(std::span<const uint8_t> sector) {
    if (sector.size() < kBootSectorChecked)
        return false;
    if (sector[0] != 0xE9 && sector[0] != 0xEB)
        return false;
    return sector[16] == 2 && wordAt(sector, 26) >= 2 && wordAt(sector, 24) >= 9;
}

int16_t DriveExists(pcdos::Facts& facts, int drive) {
    if (drive < 1 || drive > 26)
        return -1;
    std::array<uint8_t, kSectorBufferBytes> sector{};
    // Drives count from 1 here but from 0 in AbsRead: 3 becomes 2, C:.
    if (AbsRead(facts, static_cast<uint8_t>(drive - 1), 1, 0, sector) != 0)
        return -1;
    return IsFatBootSector(sector) ? 0 : -1;
}

}  // namespace pcsweep
