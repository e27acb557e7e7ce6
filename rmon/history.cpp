// The history list window: the historyControlTable rows that sample one
// interface, their creation, change and removal through the dialog
// "RMHISTCR", and the window of a row's samples.
#include "history.h"

#include <handylib.h>

#include <cstdio>

#include "rmon.h"

namespace rmon {

namespace {

constexpr uint64_t kMaxBuckets = 65535;
constexpr uint32_t kMaxInterval = 3600;
const uint32_t kIfIndexArcs[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 1};

HistoryEntryResult refuse(int focus, const char* text) {
    HistoryEntryResult r = {};
    r.check = HistoryCheck::Refused;
    r.focus = focus;
    std::snprintf(r.message, sizeof r.message, "%s", text);
    return r;
}

} // namespace

void FormatSeconds(uint64_t seconds, char* out, size_t size) {
    const uint64_t days = seconds / 86400;
    char clock[16] = {};
    HANDYSECONDSTOTEXT(static_cast<DWORD>(seconds % 86400), clock, sizeof clock);
    if (days == 0)
        std::snprintf(out, size, "%s", clock);
    else
        std::snprintf(out, size, days == 1 ? "%llu day %s" : "%llu days %s", static_cast<unsigned long long>(days),
                      clock);
}

HistoryEntryResult CheckHistoryEntry(const HistoryEntryFields& f) {
    // Each field on its own first: a minute count that only a wrap of the
    // sum would bring under the limit must not pass as a short interval.
    if (f.intervalMinutes > 60)
        return refuse(kHistIntervalMin, "Interval may not exceed 60 minutes.");
    if (f.intervalSeconds > 59)
        return refuse(kHistIntervalSec, "Seconds must be 0 to 59.");
    const uint64_t interval = uint64_t{f.intervalMinutes} * 60 + f.intervalSeconds;
    if (interval > kMaxInterval)
        return refuse(kHistIntervalMin, "Interval may not exceed 60 minutes.");
    if (interval == 0)
        return refuse(kHistIntervalMin, "Interval must br greater than 0.");
    const uint64_t duration = ((uint64_t{f.days} * 24 + f.hours) * 60 + f.minutes) * 60 + f.seconds;
    if (interval > duration)
        return refuse(kHistDays, "Duration must be greater than interval.");
    const uint64_t requested = duration / interval;
    // The capacity before the rounding question: agreeing to a rounding
    // that is then refused anyway would only be one box more.
    if (requested > kMaxBuckets) {
        char span[48];
        FormatSeconds(interval * kMaxBuckets, span, sizeof span);
        HistoryEntryResult r = refuse(kHistDays, "");
        std::snprintf(r.message, sizeof r.message, "Capacity exceeded. Maximum duration for\n\rgiven interval is %s.",
                      span);
        return r;
    }
    HistoryEntryResult r = {};
    r.check = duration % interval ? HistoryCheck::RoundingDown : HistoryCheck::Accepted;
    r.focus = kHistDays;
    if (r.check == HistoryCheck::RoundingDown)
        std::snprintf(r.message, sizeof r.message, "Duration will be rounded down.");
    r.interval = static_cast<uint32_t>(interval);
    r.requested = static_cast<uint32_t>(requested);
    return r;
}

HistoryEntryFields HistoryEntryFieldsOf(uint32_t requested, uint32_t interval) {
    HistoryEntryFields f = {};
    uint64_t rest = uint64_t{requested} * interval;
    f.days = static_cast<uint32_t>(rest / 86400);
    rest %= 86400;
    f.hours = static_cast<uint32_t>(rest / 3600);
    rest %= 3600;
    f.minutes = static_cast<uint32_t>(rest / 60);
    f.seconds = static_cast<uint32_t>(rest % 60);
    f.intervalMinutes = interval / 60;
    f.intervalSeconds = interval % 60;
    return f;
}

bool IsInterfaceSource(const uint32_t* arcs, uint32_t count, uint32_t ifIndex) {
    if (count != 11)
        return false;
    for (uint32_t i = 0; i < 10; ++i)
        if (arcs[i] != kIfIndexArcs[i])
            return false;
    return arcs[10] == ifIndex;
}

} // namespace rmon
