// Date and time: the station's clock, calendar fields, clock texts and the
// device's 6-digit time and date texts.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "clock.h"
#include "handylib.h"
#include "internal.h"

using handylib::internal::copyBounded;

namespace {

// Eight characters, as in "hh:mm:ss", plus the terminating null. Functions below that take no size
// argument write up to this much, so their destinations need nine bytes.
constexpr size_t kFieldSize = 9;  // the device's time and date fields

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Seconds to add to UTC for local time. A manual clock has one fixed
// offset; the real clock asks the zone rules for the moment in question.
int64_t localOffsetAt(int64_t utcSeconds) {
    // With a manual clock the argument plays no part. The offset is the clock's local calendar
    // reading, counted as if it were UTC, minus its wall seconds: a reading of 02:00:00 on the
    // epoch day with a wall time of 0 gives 7200.
    hubclock::Clock& clock = hubclock::current();
    if (clock.isManual()) {
        hubclock::DateTime now = clock.localTime();
        int64_t local = hubclock::daysFromCivil(now.year, now.month, now.day) * 86400 +
                        now.hour * 3600 + now.minute * 60 + now.second;
        return local - clock.wallMs() / 1000;
    }
    time_t t = static_cast<time_t>(utcSeconds);
    struct tm local {};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

// Counts the fields as though they were UTC, so the result is still ahead of or behind real UTC by
// the local offset, which the caller takes off.
int64_t fieldsToLocalSeconds(const TimeFields& f) {
    return hubclock::daysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600 +
           f.minute * 60 + f.second;
}

// The first six decimal digits of text, or fewer when it has fewer.
std::string sixDigits(const char* text, size_t limit) {
    std::string digits;
    // The limit counts characters looked at, not digits found: "12:34:56" needs eight of them to
    // give its six digits. A null text gives an empty string.
    for (size_t i = 0; text && i < limit && text[i] && digits.size() < 6; ++i)
        if (text[i] >= '0' && text[i] <= '9') digits += text[i];
    return digits;
}

// Does not check its input; run allDigits over the text first.
int twoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

bool allDigits(const char* text, size_t count) {
    // A terminating null is no digit, so a text shorter than count fails there and is not read
    // further.
    for (size_t i = 0; i < count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// "hh:mm:ss" from "hhmmss" (separator ':') or "mm/dd/yy" ('/'); fewer
// digits leave the text as it came, cut to 8 characters.
LPSTR deviceTextToDisplay(LPCSTR source, LPSTR destination, char separator) {
    if (!destination) return destination;
    // The source is copied before anything is written, because the in-place overloads pass the
    // same buffer as source and destination. At most nine characters are read, so an unterminated
    // device field of that size will do.
    std::string from = source ? std::string(source, strnlen(source, kFieldSize)) : std::string();
    std::string digits = sixDigits(from.c_str(), from.size());
    std::string shown = from.substr(0, 8);
    if (digits.size() == 6)
        shown = digits.substr(0, 2) + separator + digits.substr(2, 2) + separator + digits.substr(4, 2);
    copyBounded(destination, kFieldSize, shown);
    return destination;
}

LPSTR displayToDeviceText(LPCSTR source, LPSTR destination) {
    if (!destination) return destination;
    // The digits are gathered in their own string first, so source and destination may be the same
    // buffer. "09:30:15" becomes "093015"; no zeros are added when there are fewer than six
    // digits.
    std::string digits = sixDigits(source, kFieldSize);
    copyBounded(destination, kFieldSize, digits);
    return destination;
}

}  // namespace

DWORD HANDYGETTIME() { return static_cast<DWORD>(hubclock::wallSeconds()); }

void HANDYSPLITTIME(DWORD seconds, TimeFields* fields) {
    if (!fields) return;
    // Widened to 64 bits before adding, since a negative offset on a small time would wrap in a
    // DWORD.
    int64_t local = static_cast<int64_t>(seconds) + localOffsetAt(seconds);
    // Rounds down for times before the epoch too. For local = -1 this gives day -1 and a rest of
    // 86399, which is 23:59:59 of the day before; plain division would give day 0 and a negative
    // rest.
    int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    int64_t rest = local - days * 86400;
    int year, month, day;
    hubclock::civilFromDays(days, year, month, day);
    fields->month = static_cast<WORD>(month);
    fields->day = static_cast<WORD>(day);
    fields->year = static_cast<WORD>(year);
    fields->hour = static_cast<WORD>(rest / 3600);
    fields->minute = static_cast<WORD>(rest / 60 % 60);
    fields->second = static_cast<WORD>(rest % 60);
}

DWORD HANDYJOINTIME(const TimeFields* fields) {
    if (!fields) return 0;
    int64_t local = fieldsToLocalSeconds(*fields);
    // The offset belongs to the UTC moment; a first guess from the local
    // reading, corrected once, settles it (also across a zone change).
    int64_t utc = local - localOffsetAt(local);
    // Take a zone that goes from +1 to +2 hours at UTC moment T. Local T+3599 first asks at a
    // moment after the change, gets 7200 and lands on T-3601; asking again there gives 3600 and
    // the right answer, T-1.
    utc = local - localOffsetAt(utc);
    return static_cast<DWORD>(utc);
}

// Takes "mmddyy" and "hhmmss"; characters after the sixth are ignored. The fields are cleared
// before the texts are checked, so a refusal does not leave old values behind.
BOOL HANDYMAKETIMERECORD(LPCSTR dateText, LPCSTR timeText, TimeFields* fields) {
    if (!fields) return FALSE;
    *fields = TimeFields{};
    if (!dateText || !timeText || strnlen(dateText, 6) < 6 || strnlen(timeText, 6) < 6 ||
        !allDigits(dateText, 6) || !allDigits(timeText, 6))
        return FALSE;
    int month = twoDigits(dateText), day = twoDigits(dateText + 2), year = twoDigits(dateText + 4);
    int hour = twoDigits(timeText), minute = twoDigits(timeText + 2), second = twoDigits(timeText + 4);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return FALSE;
    fields->month = static_cast<WORD>(month);
    fields->day = static_cast<WORD>(day);
    // Two-digit years turn over at 70: "70" is 1970 and "69" is 2069.
    fields->year = static_cast<WORD>(year < 70 ? 2000 + year : 1900 + year);
    fields->hour = static_cast<WORD>(hour);
    fields->minute = static_cast<WORD>(minute);
    fields->second = static_cast<WORD>(second);
    return TRUE;
}

LPSTR HANDYSECONDSTOTEXT(DWORD seconds, LPSTR buffer, size_t size) {
    if (!buffer || size == 0) return buffer;
    // Shown for 100 hours (360000 seconds) and above, where the hours would need a third digit.
    char text[16] = "99:59:59";
    if (seconds < 100u * 3600u)
        snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    copyBounded(buffer, size, text);
    return buffer;
}

// Reads one to three numbers parted by colons, with blanks allowed around the whole. A result of 0
// can mean either a refused text or a true zero, so callers cannot tell the two apart.
DWORD HANDYTEXTTOSECONDS(LPCSTR text) {
    if (!text) return 0;
    while (isBlank(*text)) ++text;
    uint64_t fields[3];
    int count = 0;
    for (;;) {
        // Reached with three fields stored when another colon follows, so "1:2:3:4" is refused
        // before it could write past the array.
        if (count == 3) return 0;
        // Each field must begin with a digit, which refuses an empty text, "1::2" and a colon at
        // the end.
        if (*text < '0' || *text > '9') return 0;
        uint64_t value = 0;
        while (*text >= '0' && *text <= '9') {
            value = value * 10 + static_cast<uint64_t>(*text++ - '0');
            // Checked after each digit, so a long run of digits cannot overflow value. It also
            // keeps the total below within 64 bits.
            if (value > 0xFFFFFFFFull) return 0;
        }
        fields[count++] = value;
        if (*text != ':') break;
        ++text;
    }
    while (isBlank(*text)) ++text;
    if (*text) return 0;
    uint64_t total = 0;
    // Each step moves the earlier fields up by a factor of 60: "1:02:03" goes 1, 62, 3723. Fields
    // are not held to 59, so "90:00" is 5400.
    for (int i = 0; i < count; ++i) total = total * 60 + fields[i];
    return total > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(total);
}

LPSTR HANDYDATENOW(LPSTR buffer) {
    if (!buffer) return buffer;
    hubclock::DateTime now = hubclock::localNow();
    snprintf(buffer, kFieldSize, "%02d/%02d/%02d", now.month, now.day, now.year % 100);
    return buffer;
}

LPSTR HANDYTIMENOW(LPSTR buffer) {
    if (!buffer) return buffer;
    hubclock::DateTime now = hubclock::localNow();
    snprintf(buffer, kFieldSize, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    return buffer;
}

LPSTR HANDYTIMETOTEXT(LPCSTR source, LPSTR destination) {
    return deviceTextToDisplay(source, destination, ':');
}

LPSTR HANDYDATETOTEXT(LPCSTR source, LPSTR destination) {
    return deviceTextToDisplay(source, destination, '/');
}

// The buffer must hold nine bytes even though the six digits in it need seven, because the text
// grows by two separators.
LPSTR HANDYTIMETOTEXT(LPSTR inPlace) { return HANDYTIMETOTEXT(inPlace, inPlace); }
LPSTR HANDYDATETOTEXT(LPSTR inPlace) { return HANDYDATETOTEXT(inPlace, inPlace); }

LPSTR HANDYTEXTTOTIME(LPCSTR source, LPSTR destination) {
    return displayToDeviceText(source, destination);
}

LPSTR HANDYTEXTTODATE(LPCSTR source, LPSTR destination) {
    return displayToDeviceText(source, destination);
}
