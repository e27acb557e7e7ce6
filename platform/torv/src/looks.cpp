// The board's geometry (rows, cells, what a point is over) and what each
// port shows in each view: state colours, the value ramp, port types.
#include <algorithm>
#include <string>

#include "board.h"
#include "wingdi.h"

namespace torv {

namespace {

// Centred in the 28-pixel board, a cell covers x 4-23.
constexpr int kCellWidth = 20;
constexpr int kCellHeight = 11;
constexpr int kRingSpeedTop = 221;

// In the state view kRing and kDiamond both turn on the diamond, while kBridge puts a "B" before
// the port number.
enum Mark { kNone, kRing, kBridge, kDiamond };

struct StateLook {
    COLORREF fill;
    Mark mark;
};

// Codes 0-27 of TORVSETPORTSTATE.
constexpr StateLook kStates[] = {
    {RGB(192, 192, 192), kNone},  // 0 unknown or other
    {RGB(0, 192, 0), kNone},      // 1 enabled
    {RGB(255, 0, 0), kNone},      // 2 disabled
    {RGB(255, 255, 0), kNone},    // 3 partitioned
    {RGB(255, 128, 0), kNone},    // 4 link value 1
    {RGB(0, 128, 128), kNone},    // 5 station enabled, ring state 2
    {RGB(0, 255, 255), kNone},    // 6 station enabled, ring state 1
    {RGB(128, 0, 0), kNone},      // 7 station disabled, ring state 1
    {RGB(0, 255, 0), kNone},      // 8 link value 2 / station disabled, ring state 2
    {RGB(128, 0, 128), kRing},    // 9 ring-in, value 1
    {RGB(128, 0, 128), kRing},    // 10 ring-out, value 1
    {RGB(0, 0, 255), kRing},      // 11 ring-in, value 2
    {RGB(0, 0, 255), kRing},      // 12 ring-out, value 2
    {RGB(255, 0, 255), kRing},    // 13 ring-in, special state
    {RGB(255, 0, 255), kRing},    // 14 ring-out, special state
    {RGB(0, 192, 0), kBridge},    // 15 bridge port "O"
    {RGB(255, 0, 255), kBridge},  // 16 bridge port "S"
    {RGB(255, 0, 0), kBridge},    // 17 bridge port "D"
    {RGB(0, 255, 0), kNone},      // 18 link object 2
    {RGB(255, 128, 0), kNone},    // 19 link object 1
    {RGB(255, 255, 255), kDiamond},  // 20 the extra port
    {RGB(128, 128, 128), kNone},  // 21 link or ring state unknown
    {RGB(255, 0, 0), kBridge},    // 22 spanning tree disabled
    {RGB(0, 0, 255), kBridge},    // 23 blocking
    {RGB(255, 0, 255), kBridge},  // 24 listening
    {RGB(255, 0, 255), kBridge},  // 25 learning
    {RGB(0, 192, 0), kBridge},    // 26 forwarding
    {RGB(0, 0, 0), kBridge},      // 27 broken
};
// The state code is the index into the table, so entries must keep their places and new ones go at
// the end. isKnownState uses this count as the bound.
constexpr int kStateCount = sizeof kStates / sizeof kStates[0];

constexpr COLORREF kNotApplicable = RGB(160, 160, 160);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Port type fills of view 4.
constexpr COLORREF kTypeFills[] = {RGB(255, 255, 255), RGB(192, 224, 255), RGB(255, 255, 192),
                                   RGB(192, 255, 192)};

// Works on the same units as percentText, hundredths of a percent: 4000 is the first red value and
// is labelled "40". Only an exact 0 stays white, so 50 is green with the label "0".
COLORREF rampOf(WORD value) {
    if (value == 0) return kWhite;
    if (value < 100) return RGB(0, 192, 0);
    if (value < 1000) return RGB(255, 255, 0);
    if (value < 4000) return RGB(255, 128, 0);
    return RGB(255, 0, 0);
}

// Rounds down: 250 gives "2" and 9999 gives "99".
std::string percentText(WORD value) {
    if (value >= 10000) return "99+";
    return std::to_string(value / 100);
}

// The weights add up to 1000, so the limit 128000 is a brightness of 128 out of 255. Pure red
// gives 76245 and takes white text; orange (255, 128, 0) gives 151381 and takes black.
COLORREF textOn(COLORREF fill) {
    int lum = GetRValue(fill) * 299 + GetGValue(fill) * 587 + GetBValue(fill) * 114;
    return lum < 128000 ? kWhite : RGB(0, 0, 0);
}

// The result says whether the port was ever given this value, which keeps a real 0 apart from no
// value. cellLook reaches the default case with view 5.
bool valueOf(const Port& p, WORD mode, WORD* value) {
    switch (mode) {
    case 1: *value = p.load; return p.given & kLoad;
    case 2: *value = p.collisions; return p.given & kCollisions;
    case 3: *value = p.errors; return p.given & kErrors;
    default: *value = p.value; return p.given & kStatistic;
    }
}

}  // namespace

Column columnOf(const Board& b) {
    Column c;
    int count = static_cast<int>(b.ports.size());
    // Leaves rows at 0, which spotAt tests before it divides by the row height. Past this point
    // there is at least one row.
    if (isTypeOnly(b) || b.bottom < b.top) return c;
    int shown = b.bottom - b.top + 1;
    c.arrows = shown < count;
    c.portRows = shown;
    // The arrows take two of the 24 rows. With 23 of 40 ports shown, 25 rows would be needed, so
    // 22 ports remain; 24 of 24 fit without arrows. A longer range gets arrows even when it covers
    // every port.
    if (c.portRows + (c.arrows ? 2 : 0) > kMaxRows) {
        c.arrows = true;
        c.portRows = kMaxRows - 2;
    }
    c.rows = c.portRows + (c.arrows ? 2 : 0);
    // 12 of 24 ports make 14 rows with the arrows, each 168 / 14 = 12 pixels high. 24 rows get 7
    // pixels each.
    c.rowHeight = std::min(kMaxRowHeight, kColumnHeight / c.rows);
    c.firstPort = b.top;
    return c;
}

// Rows start one pixel below the column top; spotAt subtracts the same pixel, so the two must
// change together.
RECT rowRect(const Column& c, int row) {
    int y = kColumnTop + 1 + row * c.rowHeight;
    return RECT{0, y, kBoardWidth, y + c.rowHeight};
}

RECT cellRect(const Column& c, int row) {
    RECT r = rowRect(c, row);
    // Keeps a pixel free above and below where it can: a 14-pixel row holds an 11-pixel cell, a
    // 7-pixel row a 5-pixel one.
    int h = std::max(4, std::min(kCellHeight, c.rowHeight - 2));
    int x = (kBoardWidth - kCellWidth) / 2;
    int y = r.top + (c.rowHeight - h) / 2;
    return RECT{x, y, x + kCellWidth, y + h};
}

Spot spotAt(const Board& b, POINT p, int* port) {
    *port = -1;
    if (p.x < 0 || p.x >= kBoardWidth || p.y < 0 || p.y >= kBoardHeight) return Spot::Nothing;
    if (p.y >= kBusTop && p.y < kBusBottom) return Spot::Bus;
    Column c = columnOf(b);
    // The whole width of a row counts as a hit, not just its cell. Points below the last row fall
    // through to the tests at the end.
    if (c.rows && p.y > kColumnTop) {
        int row = (p.y - kColumnTop - 1) / c.rowHeight;
        if (row < c.rows) {
            if (c.arrows && row == 0) return Spot::Up;
            if (c.arrows && row == c.rows - 1) return Spot::Down;
            // With arrows, row 0 is the up arrow and row 1 holds firstPort. The index is
            // zero-based, while labels show index + 1.
            int index = c.firstPort + row - (c.arrows ? 1 : 0);
            if (index >= 0 && index < static_cast<int>(b.ports.size())) {
                *port = index;
                return Spot::Port;
            }
        }
    }
    if (p.y >= kRingSpeedTop && isTokenRing(b) && b.ringSpeed) return Spot::RingSpeed;
    return Spot::Board;
}

bool isTypeOnly(const Board& b) { return b.kind == 2 || b.ports.empty(); }

bool isTokenRing(const Board& b) {
    WORD t = b.type;
    return (t >= 48 && t <= 63) || (t >= 304 && t <= 319) || (t >= 560 && t <= 575) || t == 184 ||
           t == 187 || t == 190 || b.ringSpeed != 0 || b.ringPorts != 0;
}

// When ringPorts equals the port count every port is a ring port; any other nonzero value marks
// just the last two, so on a board of 10 ports indexes 8 and 9.
bool isRingPort(const Board& b, int port) {
    int count = static_cast<int>(b.ports.size());
    if (b.ringPorts == 0 || port < 0 || port >= count) return false;
    return b.ringPorts == count || port >= count - 2;
}

// These ranges repeat the kBridge entries of kStates and have to change with them.
bool isBridgePort(const Board& b, int port) {
    if (port < 0 || port >= static_cast<int>(b.ports.size())) return false;
    BYTE s = b.ports[static_cast<size_t>(port)].state;
    return (s >= 15 && s <= 17) || (s >= 22 && s <= 27);
}

bool isKnownState(BYTE state) { return state < kStateCount; }

CellLook cellLook(const Board& b, int port) {
    CellLook look;
    if (port < 0 || port >= static_cast<int>(b.ports.size())) {
        look.empty = true;
        return look;
    }
    const Port& p = b.ports[static_cast<size_t>(port)];
    std::string number = std::to_string(port + 1);
    // Ring ports get the diamond in every view; the marks of kStates add it only in the default
    // one.
    look.diamond = isRingPort(b, port);
    switch (b.viewMode) {
    case 1:
    case 2:
    case 3:
    case 5: {
        WORD value = 0;
        if (!valueOf(p, b.viewMode, &value)) {
            look.empty = true;
            break;
        }
        look.fill = rampOf(value);
        look.label = percentText(value);
        break;
    }
    case 4:
        if (!(p.given & kType)) {
            look.empty = true;
            break;
        }
        // Types 1-4 have their own fill and 5-9 share grey but keep their digit. Anything else, 0
        // included, is a grey "*".
        look.fill = p.type >= 1 && p.type <= 4 ? kTypeFills[p.type - 1] : RGB(224, 224, 224);
        look.label = p.type >= 1 && p.type <= 9 ? std::to_string(p.type) : "*";
        break;
    case 7:
        look.fill = kNotApplicable;
        look.label = number;
        break;
    default:
        if (!isKnownState(p.state)) {
            look.fill = kWhite;
            look.label = "?";
            break;
        }
        look.fill = kStates[p.state].fill;
        look.label = number;
        if (kStates[p.state].mark == kBridge) look.label = "B" + number;
        if (kStates[p.state].mark == kRing || kStates[p.state].mark == kDiamond)
            look.diamond = true;
        break;
    }
    // Runs after every case, so the text colour follows whichever fill was chosen; an empty cell
    // keeps the white default and gets black text.
    look.text = textOn(look.fill);
    return look;
}

// Works on a copy and keeps the label and diamond. Clearing empty gives a port without a value a
// dark half too.
CellLook flashedLook(CellLook look) {
    look.fill = RGB(0, 0, 0);
    look.text = kWhite;
    look.empty = false;
    return look;
}

}  // namespace torv
