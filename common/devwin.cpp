/*
 * Helpers that keep a window's resources in its own extra words and longs, so no state is held
 * here between calls: the caller passes the window and the offsets or ids to work on.
 * OpenCommClass pairs with CloseClass and KeepLockedBlock with FreeLockedBlock; the releasing half
 * takes a zero slot to mean nothing is held, so it can run twice. The value readers take the
 * address carried in a message's LPARAM and turn null into zero or empty text, and the converters
 * after them clamp or cut to what a field can show.
 */
#include "devwin.h"

#include <faultlib.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

namespace devwin {

bool OpenCommClass(HWND hwnd, HINSTANCE instance, HWND banner, const char* community, int classOffset,
                   const char* failure) {
    AgentAddress agent = {};
    TITLEGETADDRESS(banner, &agent);
    CommClass cls = NEWCOMMCLSSTRUCT(instance, community, &agent);
    if (!cls) {
        MessageBox(hwnd, failure, nullptr, MB_OK);
        return false;
    }
    // The window class must reserve extra bytes for a long at classOffset, and CloseClass must be
    // given the same offset.
    SetWindowLong(hwnd, classOffset, LONG(cls));
    return true;
}

void CloseClass(HWND hwnd, int classOffset) {
    if (CommClass cls = static_cast<CommClass>(GetWindowLong(hwnd, classOffset))) {
        // The slot is cleared before the delete, so a second call finds 0 and does nothing.
        SetWindowLong(hwnd, classOffset, 0);
        DELETECOMMCLS(cls);
    }
}

// Children get WS_CHILD but not WS_VISIBLE, so those whose table style lacks it stay hidden until
// shown, for instance by ShowChildren. On failure the children already made remain, and go when
// the parent is destroyed.
bool CreateChildControls(HWND hwnd, HINSTANCE instance, const ChildControl* table, size_t count,
                         const ChildLook& look) {
    for (size_t i = 0; i < count; ++i) {
        const ChildControl& c = table[i];
        HWND child = CreateWindow(c.cls ? c.cls : WIDGLABELCLASS(), c.text, WS_CHILD | c.style, c.x, c.y, c.w, c.h,
                                  hwnd, static_cast<HMENU>(c.id), instance, nullptr);
        if (!child)
            return false;
        if (!c.cls && look.labelText != kKeepColour)
            WIDGSETTEXTCOLOR(child, look.labelText);
        if (!c.cls && look.labelBack != kKeepColour)
            WIDGSETBKCOLOR(child, look.labelBack);
        // Comes after the label colours so that the heading's own colour wins over labelText.
        if (c.id == look.headId && look.headText != kKeepColour)
            WIDGSETTEXTCOLOR(child, look.headText);
    }
    return true;
}

HWND CreateLabel(HWND hwnd, HINSTANCE instance, int id, const char* text, int x, int y, int w, DWORD style,
                 COLORREF back) {
    HWND c = CreateWindow(WIDGLABELCLASS(), text, WS_CHILD | style, x, y, w, 16, hwnd, static_cast<HMENU>(id),
                          instance, nullptr);
    if (c && back != kKeepColour)
        WIDGSETBKCOLOR(c, back);
    return c;
}

void ShowChildren(HWND hwnd, int first, int last) {
    for (int id = first; id <= last; ++id)
        if (HWND c = GetDlgItem(hwnd, id))
            ShowWindow(c, SW_SHOWNA);
}

void EnableChildren(HWND hwnd, const int* ids, size_t count, bool enable) {
    for (size_t i = 0; i < count; ++i)
        EnableWindow(GetDlgItem(hwnd, ids[i]), enable ? TRUE : FALSE);
}

// The tab stops are set before the font on purpose: they are measured in the font the list has at
// that moment, so swapping the steps would move the columns.
void SetUpList(HWND hwnd, int id, const int* tabs, int tabCount, int extent) {
    SendDlgItemMessage(hwnd, id, LB_SETTABSTOPS, WPARAM(tabCount), reinterpret_cast<LPARAM>(tabs));
    if (extent)
        SendDlgItemMessage(hwnd, id, LB_SETHORIZONTALEXTENT, WPARAM(extent), 0);
    SendDlgItemMessage(hwnd, id, WM_SETFONT, WPARAM(WIDGGETFONT()), 0);
}

void SetUpListInItsFont(HWND hwnd, int id, const int* tabs, int tabCount, int extent) {
    // Setting the font first makes SetUpList measure the stops in it; the second WM_SETFONT there
    // changes nothing.
    SendDlgItemMessage(hwnd, id, WM_SETFONT, WPARAM(WIDGGETFONT()), 0);
    SetUpList(hwnd, id, tabs, tabCount, extent);
}

bool KeepLockedBlock(HWND hwnd, int handleAt, int pointerAt, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(size));
    if (!block)
        return false;
    SetWindowWord(hwnd, handleAt, WORD(block));
    // The block stays locked from here on, which keeps the stored address valid although the
    // memory is movable.
    SetWindowPtr(hwnd, pointerAt, GlobalLock(block));
    return true;
}

void FreeLockedBlock(HWND hwnd, int handleAt, int pointerAt) {
    if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, handleAt))) {
        SetWindowPtr(hwnd, pointerAt, nullptr);
        SetWindowWord(hwnd, handleAt, 0);
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

// Does no unlocking, so no lock may be outstanding; a LockedRow on the block must have gone out of
// scope first.
void FreeRowBlock(HWND hwnd, int handleAt) {
    if (HGLOBAL row = static_cast<HGLOBAL>(GetWindowWord(hwnd, handleAt))) {
        SetWindowWord(hwnd, handleAt, 0);
        GlobalFree(row);
    }
}

bool ShowWindowIfValid(HWND window) {
    if (!window || !IsWindow(window))
        return false;
    ShowWindow(window, SW_SHOW);
    return true;
}

void ShowOrReportWindow(HWND owner, HWND window, HINSTANCE instance) {
    if (!ShowWindowIfValid(window))
        FAULTSHOWID(instance, kStrCantCreateWindow, owner);
}

// With size 8 and a count of 20, seven bytes are copied and out[7] ends the text. The check for
// size 0 also keeps size - 1 from wrapping round.
void CopyStringValue(LPARAM value, char* out, size_t size) {
    if (size == 0)
        return;
    out[0] = 0;
    if (!value)
        return;
    const auto* v = reinterpret_cast<const AttributeValueString*>(value);
    size_t n = v->count < size - 1 ? v->count : size - 1;
    std::memcpy(out, v->bytes, n);
    out[n] = 0;
    // A value with a NUL inside ends there, as the text it is shown as.
}

// The LPARAM is the address of the number, not the number itself. Null gives 0, which a caller
// cannot tell from a real zero.
uint32_t NumberValue(LPARAM value) {
    uint32_t v = 0;
    if (value)
        std::memcpy(&v, reinterpret_cast<const void*>(value), 4);
    return v;
}

double CompositeValue(LPARAM value) {
    double v = 0;
    if (value)
        std::memcpy(&v, reinterpret_cast<const void*>(value), sizeof v);
    return v;
}

// The negated test catches NaN as well as negatives, since NaN fails every comparison. Fractions
// are dropped, so 99.9 gives 99; the upper limit is tested before the cast because converting a
// double out of range is undefined.
uint32_t PercentOf(double value) {
    if (!(value >= 0))
        return 0;
    return value >= 100 ? 100u : static_cast<uint32_t>(value);
}

uint32_t CountOf(double value) {
    if (!(value >= 0))
        return 0;
    return value >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(value);
}

// Six bytes need a size of 18: five take 14 characters, the sixth brings used to 17, and the NUL
// fills the last place.
void FormatPhysAddress(const uint8_t* bytes, size_t count, char* out, size_t size) {
    if (size == 0)
        return;
    out[0] = 0;
    size_t used = 0;
    for (size_t i = 0; i < count && i < 6; ++i) {
        int n = std::snprintf(out + used, size - used, i ? "-%02X" : "%02X", bytes[i]);
        if (n < 0 || used + size_t(n) >= size)
            break;
        used += size_t(n);
    }
}

// Statuses 1 to 4 are the SNMP errors tooBig, noSuchName, badValue and readOnly; others fall
// through to their number, so 5 reads "error 5".
std::string RequestFailureText(LONG status) {
    switch (status) {
    case 1: return "the value is too big";
    case 2: return "the agent does not have it";
    case 3: return "the agent refused the value";
    case 4: return "the agent holds it read-only";
    case POLLKIT_NO_RESPONSE: return "no answer from the agent";
    default: return "error " + std::to_string(status);
    }
}

} // namespace devwin
