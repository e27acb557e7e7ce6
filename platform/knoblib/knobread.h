// What a KNOBLIB board shows, read back for tests: its form, slot, type,
// places, and for each place its state, value, colours, mark and whether
// it flashes. A test of a holder includes this header only; the answers
// come from the KNOBLIB the holder loaded (knoblib::shownBoard is false
// while none is loaded, or for a window that is not a board).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "knoblib.h"

extern "C" {

// The library's own read-back records (exported as KNOBREADBOARD and
// KNOBREADPORT; fixed layout, so the header and the library agree).
typedef struct tagKNOBSHOWNBOARD {
    WORD form;          // KNOBFORM_...
    WORD slot;          // the number of KNOBSETBOARD (0 before it)
    DWORD boardType;    // the type of KNOBSETBOARDTYPE
    WORD portCount;
    WORD rows;          // of places
    WORD columns;
    BOOL mainModule;    // heavier outline
    BOOL boardClicks;   // clicks outside the places report port 0
    BOOL showValues;    // KNOBSHOWVALUES 1
    BOOL flashDark;     // the flashing places show black just now
    BOOL flashTimer;    // the flash timer runs
    int width;          // of the window, border included
    int height;
    COLORREF plate;
} KNOBSHOWNBOARD;

typedef struct tagKNOBSHOWNPORT {
    WORD state;         // as set (KNOBGETPORTSTATE)
    WORD value;         // as set, in hundredths of a percent
    BOOL valueSet;      // a value was given since the last count change
    BOOL flashing;
    COLORREF fill;      // of the place in the current mode (not the flash)
    COLORREF outline;
    COLORREF markColour;
    char mark[8];       // the letter or value text the place shows ("" none)
    RECT rect;          // the place in the control's client coordinates
} KNOBSHOWNPORT;

typedef BOOL (*KNOBREADBOARDPROC)(HWND board, KNOBSHOWNBOARD* out);
typedef BOOL (*KNOBREADPORTPROC)(HWND board, WORD port, KNOBSHOWNPORT* out);
}

#define KNOBFORM_VERTICAL 0
#define KNOBFORM_HORIZONTAL 1
#define KNOBFORM_STATUSPANEL 2

namespace knoblib {

struct ShownPort {
    WORD state = 0;
    WORD value = 0;
    bool valueSet = false;
    bool flashing = false;
    COLORREF fill = 0;
    COLORREF outline = 0;
    COLORREF markColour = 0;
    std::string mark;
    RECT rect{};
};

struct ShownBoard {
    int form = KNOBFORM_VERTICAL;
    WORD slot = 0;
    DWORD boardType = 0;
    int rows = 0;
    int columns = 0;
    bool mainModule = false;
    bool boardClicks = false;
    bool showValues = false;
    bool flashDark = false;
    bool flashTimer = false;
    int width = 0;
    int height = 0;
    COLORREF plate = 0;
    std::vector<ShownPort> ports;  // ports[0] is port 1
};

inline FARPROC knoblibProc(LPCSTR name) {
    HMODULE module = GetModuleHandle("KNOBLIB.DLL");
    return module ? GetProcAddress(module, name) : nullptr;
}

inline bool shownBoard(HWND board, ShownBoard& out) {
    out = ShownBoard{};
    auto readBoard = reinterpret_cast<KNOBREADBOARDPROC>(knoblibProc("KNOBREADBOARD"));
    auto readPort = reinterpret_cast<KNOBREADPORTPROC>(knoblibProc("KNOBREADPORT"));
    KNOBSHOWNBOARD b{};
    if (!readBoard || !readPort || !readBoard(board, &b)) return false;
    out.form = b.form;
    out.slot = b.slot;
    out.boardType = b.boardType;
    out.rows = b.rows;
    out.columns = b.columns;
    out.mainModule = b.mainModule != 0;
    out.boardClicks = b.boardClicks != 0;
    out.showValues = b.showValues != 0;
    out.flashDark = b.flashDark != 0;
    out.flashTimer = b.flashTimer != 0;
    out.width = b.width;
    out.height = b.height;
    out.plate = b.plate;
    for (WORD port = 1; port <= b.portCount; ++port) {
        KNOBSHOWNPORT p{};
        if (!readPort(board, port, &p)) return false;
        ShownPort s;
        s.state = p.state;
        s.value = p.value;
        s.valueSet = p.valueSet != 0;
        s.flashing = p.flashing != 0;
        s.fill = p.fill;
        s.outline = p.outline;
        s.markColour = p.markColour;
        s.mark.assign(p.mark, strnlen(p.mark, sizeof p.mark));
        s.rect = p.rect;
        out.ports.push_back(s);
    }
    return true;
}

// One place (port from 1); false when the board lacks it.
inline bool shownPort(HWND board, WORD port, ShownPort& out) {
    ShownBoard b;
    if (!shownBoard(board, b) || port == 0 || port > b.ports.size()) return false;
    out = b.ports[port - 1];
    return true;
}

}  // namespace knoblib
