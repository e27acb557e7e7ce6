// What a board control keeps, and the pieces of the control that work on
// it: the table of boards, the geometry, the looks, the painter and the
// menu choice.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "windows.h"

namespace torv {

constexpr int kBoardWidth = 28;
constexpr int kBoardHeight = 234;
constexpr int kCapBottom = 21;        // the top cap: y 0-20
constexpr int kBusTop = 21;           // the bus strip: y 21-37
constexpr int kBusBottom = 38;
constexpr int kColumnTop = 38;        // the port column: y 38-207
constexpr int kColumnHeight = 168;
constexpr int kFootTop = 208;         // the foot: y 208-233
constexpr int kMaxRowHeight = 14;
constexpr int kMaxPorts = 255;
constexpr int kMaxRows = 24;          // rows drawn at most (7 pixels each)
constexpr int kWindowOfLargeBoard = 10;
constexpr int kTypeTextMax = 32;
constexpr UINT kFlashTimer = 1;
constexpr UINT kFlashMs = 500;

// Which of the four values a port has been given (a port never given its
// view's value shows an empty cell).
enum ValueBit : BYTE { kLoad = 1, kCollisions = 2, kErrors = 4, kStatistic = 8, kType = 16 };

struct Port {
    BYTE state = 0;
    WORD type = 0;
    WORD load = 0;
    WORD collisions = 0;
    WORD errors = 0;
    WORD value = 0;
    BYTE given = 0;  // ValueBit
    bool flashing = false;
};

struct Board {
    HWND hwnd = 0;
    // Creation data.
    HINSTANCE instance = 0;
    WORD slot = 0;
    WORD callerKind = 0;
    WORD flag = 0;
    // Board data.
    WORD viewMode = 0;
    WORD type = 0;
    std::string typeText;
    WORD kind = 0;
    std::vector<Port> ports;
    int top = 0;
    int bottom = -1;
    // Ring data.
    WORD ringSpeed = 0;
    WORD ringPorts = 0;
    // Bus data: one word for the HLM state and the channel code.
    WORD busState = 0;
    bool channelSet = false;  // TORVSETBOARDCHANNEL was the last writer
    HINSTANCE channelIcons = 0;
    WORD left = 0, right = 0, bypass = 0;
    WORD leftArc = 0, rightArc = 0, bypassLine = 0;
    // Flashing: the phase shown now (true: the dark half).
    bool flashDark = false;
    // The port of the menu being answered (0 for a board menu).
    WORD menuPort = 0;
};

// The board of a control; null for anything else (0, gone, another class).
Board* boardOf(HWND hwnd);

// ---- Geometry ---------------------------------------------------------------
struct Column {
    int rows = 0;       // rows drawn, arrows included
    int rowHeight = 0;
    bool arrows = false;
    int firstPort = 0;  // the port of the first port row
    int portRows = 0;   // rows holding ports
};
Column columnOf(const Board& b);
RECT rowRect(const Column& c, int row);
RECT cellRect(const Column& c, int row);
// What a point of the control is over.
enum class Spot { Nothing, Bus, Port, Up, Down, RingSpeed, Board };
Spot spotAt(const Board& b, POINT p, int* port);

// ---- Looks ------------------------------------------------------------------
bool isTypeOnly(const Board& b);
bool isTokenRing(const Board& b);
bool isRingPort(const Board& b, int port);
bool isBridgePort(const Board& b, int port);
bool isKnownState(BYTE state);
struct CellLook {
    COLORREF fill = RGB(255, 255, 255);
    COLORREF text = RGB(0, 0, 0);
    std::string label;
    bool diamond = false;
    bool empty = false;  // nothing to show yet
};
// What port `port` shows in the board's view, flashing left out.
CellLook cellLook(const Board& b, int port);
// The flashing half: black with a white label.
CellLook flashedLook(CellLook look);

// ---- Painting and menus -----------------------------------------------------
void paintBoard(const Board& b, HDC dc);
void paintBusMarks(HDC dc, int x, int y, WORD state, WORD bypassLine, WORD leftArc,
                   WORD rightArc);
// The menu name chosen for a click on a port (port >= 0) or the board
// (port < 0), the first one the instance holds; empty for none.
std::string chooseMenu(const Board& b, int port);

}  // namespace torv
