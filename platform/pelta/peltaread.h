// What the tests of PELTA's callers read back: every call of the two
// operations made in this process, with its arguments and its answer.
#pragma once

#include "pelta.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pelta {

struct Call {
    bool byReference = false;  // PELTASYSGROUPFROMREF
    HINSTANCE instance = 0;
    HWND parent = 0;
    int16_t x = 0, y = 0;
    WORD reference = 0;        // PELTASYSGROUPFROMREF only
    std::string community;     // as given, or as the reference gave it
    uint8_t ip[4] = {};        // network order
    HWND window = 0;           // the answer
};

const std::vector<Call>& calls();
void clearCalls();

// How the window shows sysUpTime ("[N day(s) ]hh:mm:ss") and sysServices
// (the number, then the layers its bits name).
std::string upTimeText(uint32_t ticks);
std::string servicesText(uint32_t services);

} // namespace pelta
