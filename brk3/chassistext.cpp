// The texts of the chassis and UPS windows (chassis.h).
#include "chassis.h"

#include <cstdio>

namespace brk3 {

void FormatB3ChassisType(uint32_t type, uint32_t hlm, char* out, size_t size) {
    static const char* const kTypes[] = {"OTHER", "TORV8", "TORV5", "TORV3", "MINITORV", "PXQV"};
    // Types count from 1 and the table from 0, so type 3 reads entry 2, "TORV5". The bound 6 must
    // grow with the table.
    if (type >= 1 && type <= 6)
        std::snprintf(out, size, "%s%s", kTypes[type - 1], hlm == 2 ? "-HLM" : "");
    else
        std::snprintf(out, size, "Unknown (%u)", unsigned(type));
}

const char* B3UpsModelText(uint32_t id) {
    static const char* const kModels[kUpsModels] = {"Model 370", "Model 400", "Model 600",
                                                     "Model 900", "Model 1250", "Model 2000"};
    // The lower bound is tested before the subtraction, which would wrap for a smaller unsigned
    // id. Id 259 gives index 2, "Model 600".
    return id >= kFirstUpsModel && id < kFirstUpsModel + kUpsModels ? kModels[id - kFirstUpsModel] : "Model Unknown";
}

void FormatB3UpsUptime(uint32_t hours, char* out, size_t size) {
    const uint32_t days = hours / 24;
    // Under a day the day part is dropped; 30 hours gives "1 day 6 hours".
    if (days == 0)
        std::snprintf(out, size, "%u hours", unsigned(hours));
    else
        std::snprintf(out, size, days == 1 ? "%u day %u hours" : "%u days %u hours", unsigned(days),
                      unsigned(hours % 24));
}

} // namespace brk3
