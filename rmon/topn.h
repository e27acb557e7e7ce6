// The top-N windows' rules that need no agent: what the control entry
// dialog accepts, and how a list line and a report line read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rmon {

// Dialog items of "RMTOPNCR".
constexpr int kTopNDuration = 101, kTopNSize = 102, kTopNOwner = 140, kTopNIndex = 141;
constexpr int kTopNFirstRate = 120, kTopNLastRate = 126;

// What the user typed: each number as its field reads, `readable` false
// for a text that is not a plain decimal number (an empty field reads 0).
struct TopNField {
    uint64_t value;
    bool readable;
};

struct TopNEntryResult {
    bool accepted;
    int focus;          // the field to correct when refused
    char message[64];   // the box that says so
    uint32_t size;      // hosts, 1 to 65535
    uint32_t remaining; // seconds, 1 to 2147483647
};

// A field's text as a number: blanks around it allowed, nothing else.
TopNField ReadTopNField(const char* text);

// OK of the dialog: a sample interval of 0 (or none) measures for 60
// seconds; any other value must be one the agent's objects can hold.
TopNEntryResult CheckTopNEntry(TopNField duration, TopNField size);

// One list line of a hostTopNControlTable row: index, duration, hosts
// granted, rate base, the time remaining ("done" once a measurement ran
// out), owner.
void TopNListLine(uint32_t index, uint32_t duration, uint32_t granted, const char* rateBase, uint32_t remaining,
                  const char* owner, char* out, size_t size);

// A report line of one host, its rate per second of the measurement; a
// measurement of no known duration shows the rate as counted. False when
// the host had nothing of the rate base (it is not listed).
bool TopNReportLine(uint32_t rank, const char* address, uint32_t rate, uint32_t duration, char* out, size_t size);

} // namespace rmon
