// Text forms of identifiers: the dotted text of an OID_CODE and back, and
// the relative identifier text of a store record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mibforge {

constexpr int kOidCodeLongs = 48;
constexpr int kOidCodeMaxArcs = 47;

// "%lu" for the first arc, ".%lu" for each further one.
std::string oidText(const uint32_t* arcs, size_t count);
std::string oidText(const std::vector<uint32_t>& arcs);

// Dotted text to arcs: digits accumulate an arc, "." ends one (an empty
// arc is 0), the end ends the last. Fails on any other character, on no
// digit at all, on an arc above 4294967295 and on more than 47 arcs.
bool oidFromText(const std::string& text, std::vector<uint32_t>& out);

// ".%lu" for each arc, then one blank.
std::string relativeText(const uint32_t* arcs, size_t count);

} // namespace mibforge
