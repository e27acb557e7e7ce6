// What the library's redundancy windows share, built into each of them
// from this source (ORLN's and BRK3's): the texts entered and shown, the
// child controls in their places, and the painting of the panel.
#include <devwin.h>
#include <handylib.h>
#include <knoblib.h>
#include <widglib.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cells.h"
#include "redundancy.h"

namespace orln {

namespace {

// CreateRedundancyControls passes these rows on singly, so that one row's failure can count or be
// passed over by its id.
const devwin::ChildControl kChildren[] = {
    {kRdCircuit, "shadow", "Circuit", 294, 60, 60, 18, 0},
    {kRdAddresses, "listbox", "", 250, 163, 159, 60, WS_BORDER | WS_VSCROLL | LBS_NOTIFY},
    {kRdAddressLabel, "helvtext", "Polling Address:", 250, 147, 90, 14, 0},
    {kRdCircuits, "listbox", "", 247, 82, 164, 56, WS_BORDER | WS_VSCROLL | LBS_NOTIFY},
};

} // namespace

// Stops at the first button whose failure counts, but tries the whole of kChildren before giving
// up. Children made before a failure are not destroyed here; they go with the window.
bool CreateRedundancyControls(HWND hwnd, HINSTANCE instance, bool checkAll) {
    // The call stands before the test of checkAll, so the timing fields are attempted in both
    // modes and just the verdict differs.
    if (!CreateCircuitTimingFields(hwnd, 243, 6) && checkAll)
        return false;
    const struct {
        int id;
        const char* text;
        int x, y;
    } buttons[] = {{kRdCancel, "Cancel", 357, 264}, {kRdHelp, "Help", 357, 243}, {kRdReset, "Reset", 299, 264},
                   {kRdTest, "Test", 299, 243},     {kRdAdd, "Add", 266, 219},   {kRdDelete, "Delete", 330, 219}};
    for (const auto& b : buttons)
        if (!WIDGCREATEBUTTON(hwnd, b.text, b.x, b.y, WORD(b.id), WS_CHILD) &&
            (checkAll || (b.id != kRdAdd && b.id != kRdDelete)))
            return false;
    bool made = true;
    for (const devwin::ChildControl& c : kChildren) {
        const bool counted = checkAll || c.id == kRdCircuits;
        if (!devwin::CreateChildControls(hwnd, instance, &c, 1) && counted)
            made = false;
    }
    if (!made)
        return false;
    for (int id : {kRdAddresses, kRdCircuits})
        devwin::SetUpList(hwnd, id, nullptr, 0, 0);
    return true;
}

void PaintRedundancyPanel(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // The objects selected at first are kept and put back before EndPaint, as a DC must not keep a
    // foreign pen or brush. The hollow brush lets the three frames leave their inside untouched.
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 11, 66, 244, 284);
    Rectangle(dc, 240, 4, 412, 41);
    Rectangle(dc, 246, 144, 412, 241);
    // The return value is dropped because it is the hollow brush; the original one is already held
    // in brush.
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    // Two 10 pixel bevels meet along the slanted edge from (1,56) to the panel's corner at
    // (11,66), which gives the panel its raised look.
    const POINT top[] = {{11, 66}, {1, 56}, {234, 56}, {244, 66}};
    const POINT left[] = {{11, 66}, {1, 56}, {1, 273}, {11, 283}};
    Polygon(dc, top, 4);
    Polygon(dc, left, 4);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    EndPaint(hwnd, &ps);
}

// Six characters such as 134500 come out as 13:45:00, which needs a buffer of 9. Other counts are
// copied up to a zero byte, 8 characters or the buffer's end.
void FormatTestTime(const BYTE* chars, size_t count, char* out, size_t size) {
    if (size == 0)
        return;
    if (count == 6) {
        std::snprintf(out, size, "%c%c:%c%c:%c%c", chars[0], chars[1], chars[2], chars[3], chars[4], chars[5]);
        return;
    }
    const size_t n = count < 8 ? count : 8;
    size_t k = 0;
    for (; k < n && k + 1 < size && chars[k]; ++k)
        out[k] = char(chars[k]);
    out[k] = 0;
}

// Characters other than digits are skipped, so 13:45:00 and 134500 both give 134500. 24:00:00
// fails because its first pair is 24. After false, digits may hold part of the entry.
bool ParseTestTime(const char* entered, char digits[7]) {
    size_t n = 0;
    for (const char* c = entered; *c; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            continue;
        // A seventh digit is refused before it is stored, which keeps digits[6] for the
        // terminator.
        if (n == 6)
            return false;
        digits[n++] = *c;
    }
    digits[n] = 0;
    if (n != 6)
        return false;
    auto pair = [&](int at) { return (digits[at] - '0') * 10 + (digits[at + 1] - '0'); };
    return pair(0) <= 23 && pair(2) <= 59 && pair(4) <= 59;
}

bool ParseSmallNumber(const char* entered, LONG* value) {
    LONG v = 0;
    int digits = 0;
    for (const char* c = entered; *c; ++c) {
        // The limit of two digits keeps v at 99 at most, so it cannot overflow: 100 fails at its
        // third character, while 07 gives 7.
        if (!std::isdigit(static_cast<unsigned char>(*c)) || ++digits > 2)
            return false;
        v = v * 10 + (*c - '0');
    }
    if (digits == 0 || v < 1)
        return false;
    *value = v;
    return true;
}

std::string RedundancyListText(HWND list, LRESULT at) {
    const LRESULT n = SendMessage(list, LB_GETTEXTLEN, WPARAM(at), 0);
    if (n < 0)
        return {};
    // LB_GETTEXT writes a terminator too, hence the extra byte. The length announced may exceed
    // the text's, so the string is cut at the terminator afterwards.
    std::string s(size_t(n) + 1, '\0');
    SendMessage(list, LB_GETTEXT, WPARAM(at), LPARAM(s.data()));
    s.resize(std::strlen(s.c_str()));
    return s;
}

void ShowCircuitName(HWND list, LRESULT at, const char* name, bool enabled) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%s", name, enabled ? " ~" : "");
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    if (count <= at) {
        const LRESULT added = SendMessage(list, LB_ADDSTRING, 0, LPARAM(text));
        if (added >= 0)
            SendMessage(list, LB_SETITEMDATA, WPARAM(added), enabled ? 1 : 0);
        if (at == 0)
            SendMessage(list, LB_SETCURSEL, 0, 0);
    } else if (RedundancyListText(list, at) != text) {
        // Read before the deletion, since deleting the selected line loses the selection.
        const LRESULT selected = SendMessage(list, LB_GETCURSEL, 0, 0);
        SendMessage(list, LB_DELETESTRING, WPARAM(at), 0);
        SendMessage(list, LB_INSERTSTRING, WPARAM(at), LPARAM(text));
        // The inserted line starts without its predecessor's item data, and RedundancyCircuitName
        // relies on it.
        SendMessage(list, LB_SETITEMDATA, WPARAM(at), enabled ? 1 : 0);
        SendMessage(list, LB_SETCURSEL, WPARAM(selected < 0 ? 0 : selected), 0);
    }
    if (SendMessage(list, LB_GETCURSEL, 0, 0) < 0)
        SendMessage(list, LB_SETCURSEL, 0, 0);
}

std::string RedundancyCircuitName(HWND list, int number) {
    std::string text = RedundancyListText(list, number - 1);
    // Both the item data and the ending must agree, so a disabled circuit whose own name ends in "
    // ~" keeps it.
    if (SendMessage(list, LB_GETITEMDATA, WPARAM(number - 1), 0) == 1 && text.size() >= 2 &&
        text.compare(text.size() - 2, 2, " ~") == 0)
        text.resize(text.size() - 2);
    return text;
}

bool PromptSmallNumber(HWND window, const char* caption, const char* prompt, char* buffer, size_t size, LONG* value) {
    for (;;) {
        WIDGSETPROMPTLIMIT(window, 2);
        if (WIDGPROMPTTEXT(window, caption, prompt, buffer, size) <= 0)
            return false;
        if (ParseSmallNumber(buffer, value))
            return true;
        MessageBox(window, "Value must be between 1 and 99.", caption, MB_OK);
    }
}

bool PromptTestTime(HWND window, const char* caption, const char* shown, char digits[7]) {
    char text[16] = {};
    // At most 8 characters of shown are taken, the same limit the prompt gets.
    std::snprintf(text, 9, "%s", shown);
    for (;;) {
        WIDGSETPROMPTLIMIT(window, 8);
        if (WIDGPROMPTTEXT(window, caption, "Test Time of Day:", text, 9) <= 0)
            return false;
        if (ParseTestTime(text, digits))
            return true;
        MessageBox(window, "Invalid Time", "CIRCUIT REDUNDANCY", MB_OK);
    }
}

void TrackRedundancyPortMenu(HINSTANCE instance, HWND window, HWND control, WORD port) {
    RECT place = {};
    // SendMessage returns after the control has handled the request, so pointing it at the local
    // rectangle is sound.
    KNOBPORTRECTREQUEST ask = {port, &place};
    SendMessage(control, WM_COMMAND, KNOBGETPORTRECT, LPARAM(&ask));
    HANDYTRACKMENURECT(instance, &place, window, "RedundancyPortMenu");
}

} // namespace orln
