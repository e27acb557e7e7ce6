/*
 * Gives an Oid back to the pool, its arcs first, since the pointer to them goes with the Oid; null
 * is ignored.
 */
#include "oid.h"

#include "pool.h"

namespace mibforge {

void oidFree(Oid* oid) {
    if (!oid)
        return;
    pool::free(oid->arcs);
    pool::free(oid);
}

} // namespace mibforge
