// The board-port controls of the redundancy windows (portchild.h): source
// that every library with a redundancy window builds into itself.
#include "portchild.h"

#include <faultlib.h>
#include <handylib.h>
#include <knoblib.h>

#include <cstdio>

#include "cells.h"

// Keeps one KNOBLIB control for each board slot of a holder window and turns port roles into the
// states those controls draw. The handles sit in a local block named by one of the holder's window
// words. Creating, finding and destroying a control lock that block through LockedTable, and the
// other functions reach a control by way of PortChild. A library whose holder keeps the block in
// another word has to set this variable before the first call, and the holder has to store the
// block there before it creates controls.
int g_portChildTableWord = 2;

namespace {

// Slot 0 is refused too, since the table is indexed with slot - 1.
bool slotInRange(WORD slot) { return slot >= 1 && slot <= kPortChildSlots; }

// The control table, locked for one operation; `entries` null (and the
// holder's error 1193 shown) when it cannot be locked.
class LockedTable {
public:
    explicit LockedTable(HWND holder)
        : handle_(holder ? static_cast<HLOCAL>(GetWindowWord(holder, g_portChildTableWord)) : 0),
          entries(handle_ ? static_cast<WORD*>(LocalLock(handle_)) : nullptr) {
        // A holder without a table (being destroyed) has no controls.
        if (!entries && handle_)
            FAULTSHOWID(g_cellsInstance, kStrLocalLock, holder);
    }
    ~LockedTable() {
        if (entries)
            LocalUnlock(handle_);
    }
    // A copy would unlock the same block a second time in its destructor.
    LockedTable(const LockedTable&) = delete;
    LockedTable& operator=(const LockedTable&) = delete;

private:
    // Stands before `entries` because members are initialised in the order of declaration and
    // `entries` is locked from this handle.
    HLOCAL handle_;

public:
    WORD* const entries;
};

LRESULT knob(HWND control, WPARAM code, LPARAM lParam) {
    return control ? SendMessage(control, WM_COMMAND, code, lParam) : 0;
}

} // namespace

WORD RedundancyRoleCode(LONG type, LONG status) {
    switch (type) {
    case 1: return KNOBSTATE_NOTUSED;
    case 2: return status == 2 ? KNOBSTATE_PRIMARYACTIVE : KNOBSTATE_PRIMARY;
    case 3: return status == 2 ? KNOBSTATE_BACKUPACTIVE : KNOBSTATE_BACKUP;
    default: return KNOBSTATE_NONE;
    }
}

HINSTANCE LoadBoardPortLibrary(HWND holder, LPCSTR createName) {
    HINSTANCE library = LoadLibrary("knoblib.dll");
    // LoadLibrary reports failure as a value below 32, not only as 0.
    if (uintptr_t(library) >= 32)
        return library;
    MessageBox(GetParent(holder), "Cannot load KNOBLIB.DLL", createName, MB_OK);
    return 0;
}

// Slots run from right to left: with a spacing of 30, slot 8 is at x = 11, slot 7 at 40 and slot 1
// at 7 x 29 + 11 = 214.
POINT PortChildPlace(WORD slot, int spacing) { return POINT{(8 - int(slot)) * (spacing - 1) + 11, 66}; }

HWND CreatePortChild(HWND holder, WORD slot, int x, int y, DWORD style, HINSTANCE instance) {
    if (!slotInRange(slot))
        return 0;
    HWND control = 0;
    {
        LockedTable table(holder);
        if (!table.entries)
            return 0;
        // An occupied slot gives 0, not the control it already has.
        if (table.entries[slot - 1])
            return 0;
        control = CreateWindow(KNOBLIB_CLASS, "", style, x, y, 10, 10, holder, HMENU(slot), instance, nullptr);
        if (!control)
            return 0;
        table.entries[slot - 1] = WORD(control);
    }
    knob(control, KNOBSETBOARD, slot);
    return control;
}

HWND PortChild(HWND holder, WORD slot) {
    if (!slotInRange(slot))
        return 0;
    LockedTable table(holder);
    if (!table.entries)
        return 0;
    HWND control = static_cast<HWND>(table.entries[slot - 1]);
    // A handle whose window is already gone counts as no control; its entry stays until
    // DestroyPortChild clears it.
    return control && IsWindow(control) ? control : 0;
}

int IsPortChildUsable(HWND holder, WORD slot, LPARAM port) {
    HWND control = PortChild(holder, slot);
    if (!control)
        return 0;
    return LOWORD(knob(control, KNOBGETPORTSTATE, MAKELPARAM(LOWORD(port), 0))) != KNOBSTATE_NONE ? 1 : 0;
}

int DestroyPortChild(HWND holder, WORD slot) {
    if (!slotInRange(slot))
        return 0;
    LockedTable table(holder);
    if (!table.entries || !table.entries[slot - 1])
        return 0;
    HWND control = static_cast<HWND>(table.entries[slot - 1]);
    // Cleared before the window goes, so that a lookup made during DestroyWindow finds no control
    // here.
    table.entries[slot - 1] = 0;
    if (IsWindow(control))
        DestroyWindow(control);
    return 1;
}

void DestroyPortChildren(HWND holder, WORD boardMap) {
    for (WORD slot = 1; slot <= kPortChildSlots; ++slot)
        if (boardMap & (1u << (slot - 1)))
            DestroyPortChild(holder, slot);
}

namespace {

// A dual-port board's places: 2 and 5 are plain filler, the other four
// its ports (as every holder's state table has it).
WORD startState(bool dual, WORD place) {
    return dual && (place == 2 || place == 5) ? KNOBSTATE_PLAIN : KNOBSTATE_NONE;
}

bool isDual(HWND control) { return IsDualPortBoardType(DWORD(LONG(knob(control, KNOBGETBOARDTYPE, 0)))) & 1; }

} // namespace

void ClearPortRoles(HWND holder, WORD boardMap) {
    for (WORD slot = 1; slot <= kPortChildSlots; ++slot) {
        if (!(boardMap & (1u << (slot - 1))))
            continue;
        HWND control = PortChild(holder, slot);
        if (!control)
            continue;
        const bool dual = isDual(control);
        const LRESULT count = knob(control, KNOBGETPORTCOUNT, 0);
        // KNOB_MAX_PORTS bounds the loop as well, whatever count the control answers.
        for (LRESULT n = 1; n <= count && n <= KNOB_MAX_PORTS; ++n)
            knob(control, KNOBSETPORTSTATE, MAKELPARAM(WORD(n), startState(dual, WORD(n))));
    }
}

void SetPortChildCount(HWND holder, WORD slot, DWORD ports) {
    HWND control = PortChild(holder, slot);
    if (!control)
        return;
    const bool dual = isDual(control);
    DWORD count = dual ? 6 : ports;
    if (count > KNOB_MAX_PORTS) {
        char text[64];
        std::snprintf(text, sizeof text, "slot %u: %lu ports, %u drawn", unsigned(slot), (unsigned long)count,
                      unsigned(KNOB_MAX_PORTS));
        HANDYTRACE(text, "SetPortChildCount");
        count = KNOB_MAX_PORTS;
    }
    // An unchanged count leaves the control alone; otherwise each poll would wipe the roles
    // already drawn on it.
    if (DWORD(knob(control, KNOBGETPORTCOUNT, slot)) == count)
        return;
    knob(control, KNOBSETPORTCOUNT, LPARAM(count));
    // Counts down and stops at 1, so a count of 0 sends nothing and the unsigned `n` never wraps.
    for (DWORD n = count; n >= 1; --n)
        knob(control, KNOBSETPORTSTATE, MAKELPARAM(WORD(n), startState(dual, WORD(n))));
}
