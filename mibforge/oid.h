// Object identifiers in the header form of the compiler: a 16-bit count
// and an array of that many unsigned 32-bit arcs, both from the pool.
#pragma once

#include <cstdint>

namespace mibforge {

class Messages;

struct Oid {
    uint16_t count;
    uint32_t* arcs;
};

// oid_cpy: new identifiers. Each answers null, after the error
// "out of memory (%d needed)", when the pool has no room.
Oid* oidFromNumber(uint32_t arc, Messages* messages);
Oid* oidCopy(const Oid* oid, Messages* messages);
// The arcs of a followed by those of b; null when either is missing.
Oid* oidJoin(const Oid* a, const Oid* b, Messages* messages);
// oid_cmp: -1, 0 or 1, arc by arc as unsigned numbers, a prefix first.
int oidCompare(const Oid* a, const Oid* b);
// oid_free: returns an identifier to the pool.
void oidFree(Oid* oid);

} // namespace mibforge
