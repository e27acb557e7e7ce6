/*
 * Restarts the request by id first and turns to NEWREQUEST only when that answers 0, so attributes
 * are added only on a call that creates the request.
 */
#include "pollreq.h"

namespace devwin {

uint16_t StartPollRequest(CommClass cls, HWND receiver, const PollRequestDef& def, uint16_t count,
                          const uint32_t* subids, uint16_t next, const char* community, uint32_t qualifier) {
    // A count of 0 with non-null subids still sets the instance; only 0 with null skips this.
    if (count || subids)
        SETREQUESTINSTANCE(cls, def.id, count, subids, qualifier);
    uint16_t started = STARTREQUEST(cls, def.id, nullptr, next);
    if (!started) {
        uint16_t existed = 0;
        if (!NEWREQUEST(cls, receiver, def.id, &existed, def.name, def.period, def.msgComplete, def.msgValue,
                        def.msgOther, def.msgEnd))
            return 0;
        if (!existed)
            for (uint16_t i = 0; i < def.attributeCount; ++i) {
                // Reached only for a newly created request: one that existed gets no attributes
                // again and is retried with a null name.
                const PollAttribute& a = def.attributes[i];
                if (a.object)
                    ADDATTRIBUTE(cls, def.id, a.id, a.object, a.flagA, a.delta, count, subids, qualifier, 0);
                else
                    ADDCOMPOSITATTRIBUTE(cls, def.id, a.id, a.program, a.flagA, a.delta);
            }
        started = STARTREQUEST(cls, def.id, existed ? nullptr : def.name, next);
    }
    if (started && community)
        SETREQCOMMUNITYNAME(cls, def.id, community);
    return started;
}

} // namespace devwin
