// The history control entry dialog's rules: the interval and duration the
// user typed, turned into the row's interval and bucket count, or the box
// that says what to correct and the field to correct it in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rmon {

// Dialog items of "RMHISTCR".
constexpr int kHistIntervalMin = 101, kHistIntervalSec = 102, kHistDays = 103, kHistHours = 104,
              kHistMinutes = 105, kHistSeconds = 106, kHistOwner = 107, kHistIndex = 108;

// The numbers as the dialog's fields read (an unreadable text as 0).
struct HistoryEntryFields {
    uint32_t intervalMinutes, intervalSeconds;
    uint32_t days, hours, minutes, seconds;
};

enum class HistoryCheck {
    Accepted,     // interval and requested are the row's values
    RoundingDown, // accepted once the user agrees to "Duration will be rounded down."
    Refused,      // `message` into a box, the focus to `focus`
};

struct HistoryEntryResult {
    HistoryCheck check;
    int focus;
    char message[128];
    uint32_t interval;  // seconds, 1 to 3600
    uint32_t requested; // buckets, 1 to 65535
};

// The checks of OK in their order. Everything is computed in 64 bits, so
// no field wraps into a smaller value that would pass.
HistoryEntryResult CheckHistoryEntry(const HistoryEntryFields& fields);

// The dialog's start: the duration requested × interval split into days,
// hours, minutes and seconds, the interval into minutes and seconds.
HistoryEntryFields HistoryEntryFieldsOf(uint32_t requested, uint32_t interval);

// A span of seconds as the console writes spans: "hh:mm:ss", with
// "n days " before it from one day on; no limit of its own.
void FormatSeconds(uint64_t seconds, char* out, size_t size);

// True when the data source is ifIndex.<ifIndex> as a whole, not just by
// its last subidentifier.
bool IsInterfaceSource(const uint32_t* arcs, uint32_t count, uint32_t ifIndex);

} // namespace rmon
