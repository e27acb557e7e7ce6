/*
 * Orders two identifiers arc by arc; a null one counts as empty, and 1.3 sorts before 1.3.6.
 */
#include "oid.h"

namespace mibforge {

int oidCompare(const Oid* a, const Oid* b) {
    uint16_t na = a ? a->count : 0;
    uint16_t nb = b ? b->count : 0;
    for (uint16_t i = 0; i < na && i < nb; ++i) {
        if (a->arcs[i] != b->arcs[i])
            return a->arcs[i] < b->arcs[i] ? -1 : 1;
    }
    if (na == nb)
        return 0;
    return na < nb ? -1 : 1;
}

} // namespace mibforge
