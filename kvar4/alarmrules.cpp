// The alarm limit field checks (see alarmrules.h).
#include "alarmrules.h"

#include <faultlib.h>
#include <handylib.h>

namespace kvar4 {

namespace {
bool broadcastByte(HWND window) { return HANDYGETWINDOWBYTE(window, 1) != 0; }
} // namespace

// The initialisers are positional, so they must stay in the member order of AlarmRules; two
// swapped string numbers would still compile. The null last member makes CheckAlarmLimitFields
// pass instance 0 to FAULTSHOWID.
const AlarmRules kKvar4AlarmRules = {10, 86399, 0x7FFFFFFF, 201, 202, 203, 204, 205, 206, 207, 29, broadcastByte, nullptr};

WORD CheckAlarmTimePeriod(HWND window, int item, DWORD* result, const AlarmRules& rules) {
    char text[256] = {};
    GetDlgItemText(window, item, text, sizeof text);
    const DWORD seconds = HANDYTEXTTOSECONDS(text);
    if (result)
        *result = seconds;
    // Both bounds are inclusive: with the default rules 10 and 86399 pass, 9 and 86400 fail. A
    // maxInterval of 0xFFFFFFFF can't be exceeded by a DWORD.
    return seconds < rules.minInterval || seconds > rules.maxInterval ? rules.intervalRange : 0;
}

WORD CheckAlarmCollisionPercent(HWND window, int item, DWORD* result, const AlarmRules& rules) {
    WORD isNumber = 0;
    const DWORD value = DWORD(HANDYGETITEMLONG(window, item, &isNumber, 0));
    // Rounds to the nearest hundred, halves upward: 149 gives 1, 150 gives 2. The range test below
    // uses the unrounded value, so 99 is refused although it also rounds to 1.
    if (result)
        *result = (value + 50u) / 100u;
    if (!isNumber)
        return rules.collisionFormat;
    return value < 100 || value > 1500 ? rules.collisionRange : 0;
}

namespace {
// Packets and broadcasts: any number the agent's threshold objects hold.
WORD checkCount(HWND window, int item, DWORD* result, DWORD most, WORD failure) {
    WORD isNumber = 0;
    const DWORD value = DWORD(HANDYGETITEMLONG(window, item, &isNumber, 0));
    if (result)
        *result = value;
    // Zero and `most` itself pass. The cast to DWORD turns -1 into 4294967295, which is above the
    // default limit of 2147483647.
    return isNumber && value <= most ? 0 : failure;
}
} // namespace

WORD CheckAlarmPacketField(HWND window, int item, DWORD* result, const AlarmRules& rules) {
    return checkCount(window, item, result, rules.maxCount, rules.packetFormat);
}

WORD CheckAlarmBroadcastField(HWND window, int item, DWORD* result, const AlarmRules& rules) {
    return checkCount(window, item, result, rules.maxCount, rules.broadcastFormat);
}

WORD CheckAlarmTypePercent(HWND window, int item, DWORD* result, const AlarmRules& rules) {
    WORD isNumber = 0;
    const DWORD value = DWORD(HANDYGETITEMLONG(window, item, &isNumber, 0));
    if (result)
        *result = value;
    if (!isNumber)
        return rules.typeFormat;
    return value < 1 || value > 100 ? rules.typeRange : 0;
}

int CheckAlarmLimitFields(HWND window, int intervalItem, int collisionItem, int packetItem, int typeItem,
                          int broadcastItem, const AlarmRules& rules) {
    struct Step {
        int item;
        WORD (*check)(HWND, int, DWORD*, const AlarmRules&);
    };
    // Row order decides which failure is reported when several fields are wrong.
    const Step steps[] = {
        {intervalItem, CheckAlarmTimePeriod}, {collisionItem, CheckAlarmCollisionPercent},
        {packetItem, CheckAlarmPacketField},  {typeItem, CheckAlarmTypePercent},
        {broadcastItem, CheckAlarmBroadcastField},
    };
    for (const Step& step : steps) {
        // The broadcast row is recognised by its function pointer; a null broadcastFlag skips it
        // just as a false answer does.
        if (step.check == CheckAlarmBroadcastField && !(rules.broadcastFlag && rules.broadcastFlag(window)))
            continue;
        const WORD failure = step.check(window, step.item, nullptr, rules);
        if (!failure)
            continue;
        FAULTSHOWID(rules.stringInstance ? rules.stringInstance() : 0, failure, window);
        // Posting queues the command, so this function returns before the window handles it.
        if (step.item == intervalItem)
            PostMessage(window, WM_COMMAND, WPARAM(rules.intervalPrompt), 0);
        else
            SetFocus(GetDlgItem(window, step.item));
        // The added 1 keeps a failing item numbered 0 distinct from success.
        return step.item + 1;
    }
    return 0;
}

} // namespace kvar4
