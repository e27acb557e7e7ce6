// The processor: its class, the speed loop over the BIOS tick and the table
// that turns the loop's count into a clock rate.
#pragma once

#include <cstdint>
#include <string>

#include "dosfacts.h"

namespace pcsweep {

struct SPEED_TABLE {
    double Mhz;
    uint32_t minspeed;
    uint32_t maxspeed;
};

struct CPU_TABLE {
    int16_t CPU;
    SPEED_TABLE speeds[10];
};

inline constexpr int kCpuTableRows = 10;
extern const CPU_TABLE CPU_Speeds[kCpuTableRows];

// The loop stops counting here: no row of the table reaches beyond it, and
// it bounds the loop on a tick that never moves.
inline constexpr uint32_t kSpeedLoopLimit = 0x0FFFFFFF;

// 88, 286, 386 or 486; every later processor, and any processor that is not
// an x86, is the 486 (the newest class the inventory format knows).
int16_t GetCpuType(pcdos::Facts& facts);

// Waits for the tick to move, then counts reads of it for 10 ticks (about
// 0.55 s). Gives 0 when the tick does not move within limit reads, and
// stops at limit when it does not reach the end.
uint32_t MeasureSpeedIndex(pcdos::Facts& facts, uint32_t limit = kSpeedLoopLimit);

// The table's clock rate for a processor class and loop count (bounds are
// strict; a later match wins); 0.0 when nothing matches.
double LookupMhz(int16_t processor, uint32_t index);

// "%lf" without trailing zeros and then without a trailing point.
std::string SpeedText(double mhz);

}  // namespace pcsweep
