// The summaries' views and bars (summaryview.h).
#include "summaryview.h"

namespace brk3 {

// The returned strings are literals, so a caller may keep the pointer and must not free it.
const char* SummaryViewText(WORD view) {
    switch (view) {
    case kViewLoad: return "Percent Load";
    case kViewErrors: return "Percent Errors";
    case kViewCollisions: return "Percent Collisions";
    default: return nullptr;
    }
}

uint32_t SummaryBar(WORD view, uint32_t bytes, uint32_t errors, uint32_t collisions, uint32_t packets,
                    uint32_t ms) {
    // Stays 0 for a view that matches none of the three.
    uint64_t value = 0;
    // 10 Mbit/s is 1250 bytes per ms, so 625000 bytes in 1000 ms give 1250000 / 25000 = 50. The
    // load isn't capped at 100: twice those bytes give 100, four times give 200.
    if (view == kViewLoad)
        value = ms ? uint64_t(bytes) * 2 / (uint64_t(ms) * 25) : 0;
    else if (view == kViewErrors)
        value = uint64_t(packets) + errors ? uint64_t(errors) * 100 / (uint64_t(packets) + errors) : 0;
    else if (view == kViewCollisions)
        value = uint64_t(packets) + collisions ? uint64_t(collisions) * 100 / (uint64_t(packets) + collisions) : 0;
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(value);
}

} // namespace brk3
