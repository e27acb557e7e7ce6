// What BRK3's summary and board summary share: the three views of their
// bars ("Status_Switch"), one library-wide choice each window kind keeps,
// and a bar's percentage from the changes of a board's or port's counters.
#pragma once

#include <cstdint>

#include "windows.h"

namespace brk3 {

constexpr WORD kViewLoad = 3111, kViewErrors = 3112, kViewCollisions = 3113;
// "Percent Load", "Percent Errors", "Percent Collisions"; null for another.
const char* SummaryViewText(WORD view);
// A bar from the counters' changes over `ms` milliseconds (64-bit
// arithmetic): the load, bytes x 2 / (ms x 25) (of 10 Mbit/s; 0 when no
// time passed); errors x 100 / (packets + errors); collisions x 100 /
// (packets + collisions) (0 when both are 0).
uint32_t SummaryBar(WORD view, uint32_t bytes, uint32_t errors, uint32_t collisions, uint32_t packets, uint32_t ms);

} // namespace brk3
