// The statistics window's pie: packets, hard errors (out-of-window
// collisions and giants), soft errors (alignment, CRC, runts) and
// collisions, each in whole per cent of their sum. The sums are taken in
// 64 bits, so that counters near 2^32 do not wrap; the collisions may be a
// sum already (BRK3's transmit and receive collisions).
#pragma once

#include <cstdint>

struct StatPieCounts {
    uint32_t packets;
    uint64_t collisions;
    uint32_t oow, giants, align, crc, runts;
};

// Slices 0 packets, 1 hard errors, 2 soft errors, 3 collisions; all 0 when
// every counter is 0.
inline void SplitStatisticsPie(const StatPieCounts& c, uint32_t slices[4]) {
    const uint64_t hard = uint64_t(c.oow) + c.giants;
    const uint64_t soft = uint64_t(c.align) + c.crc + c.runts;
    const double total = double(uint64_t(c.packets) + c.collisions + hard + soft);
    const double parts[4] = {double(c.packets), double(hard), double(soft), double(c.collisions)};
    for (int s = 0; s < 4; ++s)
        slices[s] = total > 0 ? uint32_t(parts[s] / total * 100.0) : 0;
}
