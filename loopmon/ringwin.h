// What the ring statistics, alarm limits and configuration windows do
// alike beyond the library's create steps: their traces of a reply, the
// release of what they hold when they go, the state bits they keep in a
// free window word, and a number into a field.
#pragma once

#include <devwin.h>
#include <handylib.h>
#include <qvalink.h>
#include <widglib.h>

#include <cstdio>

#include "loopmon.h"

namespace loopmon::ringwin {

// HANDYTRACE of "`what`: wParam - lParam" at `place`.
inline void traceReply(const char* what, WPARAM wParam, LPARAM lParam, const char* place, int line,
                       const char* module) {
    char text[96];
    std::snprintf(text, sizeof text, "%s: %u - %lu", what, unsigned(wParam),
                  static_cast<unsigned long>(uint32_t(lParam)));
    HANDYTRACE(text, place, line, module);
}

// On WM_DESTROY: the comm class in the long at classLong, the window's
// outage mark, its reference (a refusal traced with QVALINK's text), the
// block whose handle is in the word at blockWord, and the children first
// to last that exist.
inline void closeWindow(HWND hwnd, int classLong, int blockWord, int firstChild, int lastChild, const char* module,
                        int line) {
    devwin::CloseClass(hwnd, classLong);
    ForgetOutage(hwnd);
    if (const uint16_t r = QVLDELETEREFERENCE(hwnd); r != QVL_OK) {
        QVLTRANSLATEERROR(r, ErrorText(), kErrorTextSize);
        HANDYTRACE(ErrorText(), "WM_DESTROY", line, module);
    }
    devwin::FreeRowBlock(hwnd, blockWord);
    for (int id = firstChild; id <= lastChild; ++id)
        if (HWND c = GetDlgItem(hwnd, id))
            DestroyWindow(c);
}

// Bits of the window's own in a word its class leaves free.
inline bool hasState(HWND hwnd, int word, WORD bits) { return (GetWindowWord(hwnd, word) & bits) != 0; }
inline void setState(HWND hwnd, int word, WORD bits, bool on) {
    const WORD now = GetWindowWord(hwnd, word);
    SetWindowWord(hwnd, word, on ? WORD(now | bits) : WORD(now & ~bits));
}

// An unsigned number into a field, in `format` ("%lu" unless given).
inline void setNumber(HWND hwnd, int id, uint32_t n, const char* format = "%lu") {
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<unsigned long>(n));
    SetDlgItemText(hwnd, id, text);
}

// The class takes the community of the token ring objects (index 11).
inline void useRingCommunity(HWND hwnd, CommClass cls) {
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    SETCOMMUNITYNAME(cls, community);
}

// A name of at most 20 characters asked for over the field `item`, which
// gives the prompt's first text; on OK the field shows it and true.
inline bool promptName(HWND hwnd, int item, const char* caption, const char* prompt, char (&name)[21]) {
    name[0] = 0;
    GetDlgItemText(hwnd, item, name, sizeof name);
    WIDGSETPROMPTLIMIT(hwnd, 20);
    if (!WIDGPROMPTTEXT(hwnd, caption, prompt, name, sizeof name))
        return false;
    name[20] = 0;
    SetDlgItemText(hwnd, item, name);
    return true;
}

// Total or Delta pressed: a change of the checked button redisplays.
inline void chooseTotalOrDelta(HWND hwnd, int total, int delta, int pressed, void (*redisplay)(HWND)) {
    if (!IsDlgButtonChecked(hwnd, pressed == total ? delta : total))
        return;
    CheckRadioButton(hwnd, total, delta, pressed);
    redisplay(hwnd);
}

} // namespace loopmon::ringwin
