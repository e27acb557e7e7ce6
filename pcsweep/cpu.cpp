/*
 * Classifies the processor and estimates its clock rate. MeasureSpeedIndex counts how often the
 * tick can be read in a fixed time, LookupMhz finds that count in the rows for the class from
 * GetCpuType, and SpeedText prints the rate.
 */
#include "cpu.h"

#include <cstdio>

namespace pcsweep {

namespace {

constexpr uint32_t kTop = 0x0FFFFFFF;
constexpr uint32_t kMeasuredTicks = 10;
constexpr int kRowsSearched = 8;

}  // namespace

// Rows and entries not listed are zero; a zero entry matches nothing, as no index is below 0.
const CPU_TABLE CPU_Speeds[kCpuTableRows] = {
    {88, {{4.77, 0, 8000}, {8.0, 8001, kTop}}},
    {286,
     {{6.0, 0, 32000},
      {8.0, 32001, 40000},
      {10.0, 40001, 48000},
      {12.0, 48001, 55000},
      {16.0, 55001, 85000},
      {20.0, 85001, kTop}}},
    {386,
     {{16.0, 0, 102000},
      {20.0, 102001, 113000},
      {25.0, 113001, 225000},
      {33.0, 225001, 375000},
      {50.0, 375001, kTop}}},
    {486,
     {{16.0, 0, 300000},
      {20.0, 300001, 425000},
      {25.0, 425001, 500000},
      {33.0, 500001, 750000},
      {50.0, 750001, kTop}}},
};

int16_t GetCpuType(pcdos::Facts& facts) {
    int family = facts.cpuFamily();
    if (family < 0 || family >= 4)
        return 486;
    if (family == 3)
        return 386;
    if (family == 2)
        return 286;
    return 88;
}

uint32_t MeasureSpeedIndex(pcdos::Facts& facts, uint32_t limit) {
    uint32_t start = facts.biosTicks();
    uint32_t now = start;
    // Waiting for a tick to change starts the count on its edge; starting mid-tick would cut the
    // first one short.
    for (uint32_t waited = 0; now == start; ++waited) {
        if (waited >= limit)
            return 0;
        now = facts.biosTicks();
    }
    uint32_t end = now + kMeasuredTicks;
    uint32_t index = 0;
    while (facts.biosTicks() < end && index < limit)
        ++index;
    return index;
}

double LookupMhz(int16_t processor, uint32_t index) {
    double mhz = 0.0;
    for (int row = 0; row < kRowsSearched; ++row) {
        if (CPU_Speeds[row].CPU != processor)
            continue;
        for (const SPEED_TABLE& e : CPU_Speeds[row].speeds) {
            // For a 286, 45000 lies between 40001 and 48000 and gives 10.0. An index of 0, from a
            // tick that never moved, gives 0.0.
            if (e.minspeed < index && index < e.maxspeed)
                mhz = e.Mhz;
        }
    }
    return mhz;
}

std::string SpeedText(double mhz) {
    char text[64];
    std::snprintf(text, sizeof text, "%lf", mhz);
    std::string s = text;
    // The point stops the stripping, so "10.000000" becomes "10." and then "10", not "1";
    // "4.770000" becomes "4.77".
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

}  // namespace pcsweep
