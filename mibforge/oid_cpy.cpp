/*
 * Builds identifiers in pool memory: newOid makes the header and the arc array and reports a
 * failure, and the public functions fill in the arcs.
 */
#include "oid.h"

#include "msgs.h"
#include "pool.h"

#include <cstring>

namespace mibforge {
namespace {

Oid* newOid(uint32_t count, Messages* messages) {
    if (count > 0xFFFF) {
        if (messages)
            messages->error("out of memory (%d needed)", static_cast<int>(count * sizeof(uint32_t)));
        return nullptr;
    }
    Oid* oid = pool::make<Oid>();
    void* arcs = count ? pool::allocate(count * sizeof(uint32_t)) : nullptr;
    // Either allocation may fail alone, so both are handed back. A null arcs pointer is a failure
    // only when arcs were asked for, since an empty identifier has none.
    if (!oid || (count && !arcs)) {
        pool::free(oid);
        pool::free(arcs);
        if (messages)
            messages->error("out of memory (%d needed)", static_cast<int>(count * sizeof(uint32_t)));
        return nullptr;
    }
    oid->count = static_cast<uint16_t>(count);
    oid->arcs = static_cast<uint32_t*>(arcs);
    return oid;
}

} // namespace

Oid* oidFromNumber(uint32_t arc, Messages* messages) {
    Oid* oid = newOid(1, messages);
    if (oid)
        oid->arcs[0] = arc;
    return oid;
}

Oid* oidCopy(const Oid* src, Messages* messages) {
    if (!src)
        return nullptr;
    Oid* oid = newOid(src->count, messages);
    if (oid && src->count)
        std::memcpy(oid->arcs, src->arcs, src->count * sizeof(uint32_t));
    return oid;
}

Oid* oidJoin(const Oid* a, const Oid* b, Messages* messages) {
    if (!a || !b)
        return nullptr;
    // The sum is taken in 32 bits, so 40000 and 30000 arcs reach newOid as 70000 and are refused
    // instead of wrapping to 4464.
    Oid* oid = newOid(static_cast<uint32_t>(a->count) + b->count, messages);
    if (!oid)
        return nullptr;
    if (a->count)
        std::memcpy(oid->arcs, a->arcs, a->count * sizeof(uint32_t));
    if (b->count)
        std::memcpy(oid->arcs + a->count, b->arcs, b->count * sizeof(uint32_t));
    return oid;
}

} // namespace mibforge
