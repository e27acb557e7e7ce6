// The define-and-start sequence of a named request, as every window that
// polls through POLLKIT runs it: set the instance, restart the request by
// its id, and when the engine does not know it yet define it with its
// attributes and start it by name. Compiled into each library that polls.
#pragma once

#include <pollkit.h>

#include <cstdint>

namespace devwin {

// One attribute of a request: a MIB object by name, or a composite program
// (name null).
struct PollAttribute {
    uint16_t id;
    const char* object;
    const uint16_t* program;
    uint16_t flagA;
    uint16_t delta;
};

// A request as a window's static table gives it.
struct PollRequestDef {
    uint16_t id;
    const char* name;
    int16_t period;
    uint16_t msgComplete, msgValue, msgOther, msgEnd;
    const PollAttribute* attributes;
    uint16_t attributeCount;
};

// Starts `def` in `cls` for `receiver` with the instance given (a get when
// next is 0, a walk step when 1), defining it first when needed; a
// non-null community becomes the request's own after the start. No
// instance at all (count 0, no subidentifiers) leaves the request's
// instance as it is: the next step of a walk goes on from its row. Answers
// STARTREQUEST's result: 0 when the request could be neither started nor
// defined. The qualifier goes with the instance (3: an instance ending in
// the arc 0 is read as the first row under the arcs before it).
uint16_t StartPollRequest(CommClass cls, HWND receiver, const PollRequestDef& def, uint16_t count,
                          const uint32_t* subids, uint16_t next, const char* community, uint32_t qualifier = 0);

} // namespace devwin
