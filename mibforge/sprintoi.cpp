/*
 * Turns identifiers into dotted text and back through oidbook, and builds the relative form
 * itself.
 */
#include "sprintoi.h"

#include "sprintb.h"

#include <oidbook.h>

namespace mibforge {

std::string oidText(const uint32_t* arcs, size_t count) {
    return oidbook::oidToText(std::vector<uint32_t>(arcs, arcs + count));
}

std::string oidText(const std::vector<uint32_t>& arcs) { return oidbook::oidToText(arcs); }

bool oidFromText(const std::string& text, std::vector<uint32_t>& out) { return oidbook::textToOid(text, out); }

// Arcs 1 and 1 give ".1.1 "; a count of 0 gives the blank alone.
std::string relativeText(const uint32_t* arcs, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += sprintb(".%u", arcs[i]);
    return out + " ";
}

} // namespace mibforge
