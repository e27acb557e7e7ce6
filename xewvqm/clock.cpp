// The module's clock as both windows that show it let the user set it:
// the date or time field's text offered in WIDGLIB's prompt, and the
// confirmed entry in the device's six-digit form.
#include <handylib.h>
#include <widglib.h>

#include "xewvqm.h"

namespace xewvqm {

bool PromptDeviceClock(HWND window, int fieldId, bool time, char (&digits)[9]) {
    digits[0] = 0;
    GetDlgItemText(window, fieldId, digits, sizeof digits);
    const int ok = time ? WIDGPROMPTTIME(g_instance, window, digits, "New XEWVQM Time:")
                        : WIDGPROMPTDATE(g_instance, window, digits, "New XEWVQM Date:");
    if (ok != 1)
        return false;
    if (time)
        HANDYTEXTTOTIME(digits, digits);
    else
        HANDYTEXTTODATE(digits, digits);
    return true;
}

} // namespace xewvqm
