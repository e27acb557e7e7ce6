// What a TORV board control shows, read back for tests and pictures: the
// view, each port's state, values and the colour and label its cell shows
// in that view, flashing, the shown window of ports, and the bus picture.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

namespace torv {

struct ShownPort {
    BYTE state = 0;
    WORD type = 0;
    WORD load = 0, collisions = 0, errors = 0, value = 0;
    COLORREF colour = 0;  // the cell's fill in the board's view (not the flash)
    std::string label;    // the text in the cell
    bool empty = false;   // no value of the view given yet
    bool diamond = false; // drawn as a ring port
    bool flashing = false;
};

struct ShownBoard {
    WORD viewMode = 0;
    WORD slot = 0;
    WORD callerKind = 0;
    WORD boardKind = 0;
    WORD type = 0;
    std::string typeText;
    bool typeOnly = false;
    bool tokenRing = false;
    std::vector<ShownPort> ports;  // every port of the board
    int topPort = 0;               // the window of ports shown
    int bottomPort = -1;
    bool arrows = false;           // the column scrolls
    int rowHeight = 0;
    bool flashDark = false;        // the flashing half shows now
    WORD ringSpeed = 0;
    WORD ringPorts = 0;
    WORD busState = 0;
    bool channel = false;          // the bus strip shows a channel, not the HLM marks
    WORD left = 0, right = 0, bypass = 0;
    WORD leftArc = 0, rightArc = 0, bypassLine = 0;
};

// The board of control `board`; false when it is no board control.
bool shownBoard(HWND board, ShownBoard& out);

}  // namespace torv
