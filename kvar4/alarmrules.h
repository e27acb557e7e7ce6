// The checks of an alarm limits window's five fields before its thresholds
// are sent: the alarm interval, % collisions, packets, % of type and
// broadcasts. Each library's alarm window gives its own interval range,
// string numbers and prompt button (AlarmRules); the repeater statistics
// library's are kKvar4AlarmRules. Compiled into each library that shows
// alarm limits.
#pragma once

#include <cstdint>

#include "windows.h"

namespace kvar4 {

struct AlarmRules {
    DWORD minInterval;        // seconds
    DWORD maxInterval;        // seconds; 0xFFFFFFFF: no upper bound
    // The largest packets and broadcasts threshold the agent's objects hold
    // (a larger number is refused with the field's format-or-range text).
    DWORD maxCount;
    WORD intervalRange;       // "Time period out of range."
    WORD collisionFormat;     // "% collisions: invalid format."
    WORD collisionRange;      // "% collisions: out of range. Should be 100-1500"
    WORD packetFormat;        // "Packets: value out of range or invalid format."
    WORD broadcastFormat;     // "Broadcasts: value out of range or invalid format."
    WORD typeFormat;          // "% of type: invalid format."
    WORD typeRange;           // "% of type: out of range. Should be 1-100"
    int intervalPrompt;       // the button that opens the interval's time prompt
    // Whether the window's agent answered the broadcast alarm objects (the
    // broadcasts field is checked only then).
    bool (*broadcastFlag)(HWND window);
    // Whose string table the numbers are in (the caller's library; the
    // library's own instance, not the window's, which is its opener's).
    HINSTANCE (*stringInstance)();
};

// The repeater statistics library's rules: 10 to 86399 seconds, counts up
// to 2147483647 (the repeater MIB's thresholds are INTEGERs), strings 201
// to 207, prompt button 29, the broadcast flag in window byte 1; the
// library sets its instance in a copy.
extern const AlarmRules kKvar4AlarmRules;

// Each check reads its item of `window` and answers 0 when the field is
// valid, else the string number of its failure; `result`, when given,
// receives the value to send (also when the field is not valid).
WORD CheckAlarmTimePeriod(HWND window, int item, DWORD* result, const AlarmRules& rules = kKvar4AlarmRules);
// Sent as (value + 50) / 100 in unsigned 32-bit arithmetic: 1 to 15.
WORD CheckAlarmCollisionPercent(HWND window, int item, DWORD* result, const AlarmRules& rules = kKvar4AlarmRules);
WORD CheckAlarmPacketField(HWND window, int item, DWORD* result, const AlarmRules& rules = kKvar4AlarmRules);
WORD CheckAlarmBroadcastField(HWND window, int item, DWORD* result, const AlarmRules& rules = kKvar4AlarmRules);
WORD CheckAlarmTypePercent(HWND window, int item, DWORD* result, const AlarmRules& rules = kKvar4AlarmRules);

// Checks interval, % collisions, packets, % of type and (while the
// broadcast flag is set) broadcasts, stopping at the first failure, which
// it reports with FAULTSHOWID; an interval failure then posts the window
// the command of the prompt button, any other moves the focus to the
// field. Answers 0 when every field is valid, else the failing item + 1.
int CheckAlarmLimitFields(HWND window, int intervalItem, int collisionItem, int packetItem, int typeItem,
                          int broadcastItem, const AlarmRules& rules = kKvar4AlarmRules);

} // namespace kvar4
