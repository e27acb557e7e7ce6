// A board control's record, the form and places its style and port count
// give it, and the look of each place: one source for the painting, the
// clicks, KNOBGETPORTRECT and the read-back.
#pragma once

#include <string>
#include <vector>

#include "knoblib.h"
#include "knobread.h"

namespace knoblib {

struct Place {
    WORD state = KNOBSTATE_NONE;
    WORD value = 0;
    bool valueSet = false;
    bool flashing = false;
};

struct Board {
    WORD slot = 0;
    DWORD boardType = 0;
    std::vector<Place> places;  // places[0] is port 1
    bool showValues = false;
    bool flashDark = false;
    bool flashTimer = false;
};

// Where everything stands, in board coordinates: the window's own
// rectangle with (0, 0) at its top left corner, frame included.
struct Layout {
    int form = KNOBFORM_VERTICAL;
    bool mainModule = false;
    bool boardClicks = false;
    int width = 0;
    int height = 0;
    int rows = 0;
    int columns = 0;
    int headerBottom = 0;  // the vertical form's slot header: y 1 to this (exclusive)
    std::vector<RECT> places;
};

Layout layoutFor(DWORD style, int portCount);

struct Look {
    COLORREF fill = 0;
    COLORREF outline = 0;
    COLORREF markColour = 0;
    std::string mark;
    bool valueText = false;  // the mark is a value (smaller font)
};

// The place of `port` (from 1) as the board shows it now, flashing aside.
Look lookOf(const Board& board, size_t index);

constexpr COLORREF kPlate = RGB(160, 160, 160);
constexpr COLORREF kHeader = RGB(96, 96, 96);

}  // namespace knoblib
