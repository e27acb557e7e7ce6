// The board control's class, its window procedure (painting, clicks,
// flashing, menu answers) and the operations the holders call.
#include <algorithm>
#include <cstring>
#include <map>

#include "board.h"
#include "torv.h"
#include "wingdi.h"

namespace torv {

namespace {

constexpr const char* kClassName = "TORVBOARD";
// Up to this many ports are shown at once; a board with more shows a window of them that can be
// scrolled.
constexpr int kSmallBoard = 12;

// Never deleted, so windows destroyed late in the program's exit can still remove their records.
// Pointers to one board stay valid while others are added or erased.
std::map<HWND, Board>& boards() {
    static auto* b = new std::map<HWND, Board>;
    return *b;
}

void repaint(const Board& b) { InvalidateRect(b.hwnd, nullptr, FALSE); }

bool anyFlashing(const Board& b) {
    return std::any_of(b.ports.begin(), b.ports.end(), [](const Port& p) { return p.flashing; });
}

// Has to run after every change to a port's flashing or to the number of ports. Setting the timer
// again under the same id replaces it and adds no second one. When nothing flashes, the dark phase
// is cleared so that no port stays drawn in it.
void updateFlashTimer(Board& b) {
    if (anyFlashing(b)) {
        SetTimer(b.hwnd, kFlashTimer, kFlashMs, nullptr);
        return;
    }
    KillTimer(b.hwnd, kFlashTimer);
    b.flashDark = false;
}

// Ports count from 0: with 8 ports, 7 is the last and 8 gives nullptr.
Port* portOf(HWND hwnd, WORD port) {
    Board* b = boardOf(hwnd);
    if (!b || port >= b->ports.size()) return nullptr;
    return &b->ports[port];
}

// Sets one field of a port and repaints; a port outside the board is left.
template <typename Field>
void setPortField(HWND hwnd, WORD port, Field field) {
    Port* p = portOf(hwnd, port);
    if (!p) return;
    field(*p);
    repaint(*boardOf(hwnd));
}

// Applies a change and repaints; a handle without a board is ignored. The exported setters go
// through here or through setPortField, so a new setter that does the same needs no repaint of its
// own.
template <typename Field>
void setBoardField(HWND hwnd, Field field) {
    Board* b = boardOf(hwnd);
    if (!b) return;
    field(*b);
    repaint(*b);
}

// Gives 0 for a handle without a board, which a caller cannot tell from a field that is 0.
template <typename Field>
WORD boardField(HWND hwnd, Field field) {
    Board* b = boardOf(hwnd);
    return b ? static_cast<WORD>(field(*b)) : 0;
}

// Keeps the first and last visible port, both inclusive, within the board. An empty board is 0 to
// -1, so a loop from top to bottom does not run. Top is settled first because it is the lower
// limit for bottom: with 8 ports, 10 to 3 becomes 7 to 7.
void clampWindow(Board& b) {
    int count = static_cast<int>(b.ports.size());
    if (count == 0) {
        b.top = 0;
        b.bottom = -1;
        return;
    }
    b.top = std::clamp(b.top, 0, count - 1);
    b.bottom = std::clamp(b.bottom, b.top, count - 1);
}

void setPortCount(Board& b, WORD wanted) {
    int count = std::min<int>(wanted, kMaxPorts);
    int before = static_cast<int>(b.ports.size());
    // Setting the same count again must not disturb the scroll position.
    if (count == before) return;
    // Ports that remain keep their values; added ones start with the defaults.
    b.ports.resize(static_cast<size_t>(count));
    if (count <= kSmallBoard) {
        b.top = 0;
        b.bottom = count - 1;
    } else if (before <= kSmallBoard) {
        // Only a board that grows out of the small size starts at its first ports. One that was
        // already large keeps its position, subject to the clamp below: showing 12 to 23 and cut
        // from 24 ports to 16, it shows 12 to 15.
        b.top = 0;
        b.bottom = kWindowOfLargeBoard - 1;
    }
    clampWindow(b);
    // The ports just removed may have been the last ones flashing.
    updateFlashTimer(b);
}

void scroll(Board& b, int by) {
    int count = static_cast<int>(b.ports.size());
    // The window moves as a whole or not at all, so its length is kept at both ends.
    if (b.top + by < 0 || b.bottom + by >= count) return;
    b.top += by;
    b.bottom += by;
    repaint(b);
}

// A click while source ports flash only stops the flashing, on every
// board of the window.
bool stopFlashingOfWindow(HWND parent) {
    bool stopped = false;
    for (auto& [hwnd, b] : boards()) {
        // Boards are siblings when they share a parent. The loop goes on after the first hit so
        // that every flashing sibling stops.
        if (GetParent(hwnd) != parent || !anyFlashing(b)) continue;
        for (Port& p : b.ports) p.flashing = false;
        updateFlashTimer(b);
        repaint(b);
        stopped = true;
    }
    return stopped;
}

// The parent gets the item in wParam, the port in the low word of lParam and the board's slot in
// the high word. The call returns after the parent has handled it.
void tellParent(const Board& b, WORD item, WORD port) {
    SendMessage(GetParent(b.hwnd), TORVM_MENUCOMMAND, item, MAKELPARAM(port, b.slot));
}

// A port below 0 asks for the board's own menu. An empty name from chooseMenu means there is none
// to show.
void popMenu(Board& b, int port, POINT at) {
    std::string name = chooseMenu(b, port);
    if (name.empty()) return;
    HMENU menu = LoadMenu(b.instance, name.c_str());
    if (!menu) return;
    // A menu resource loads as a bar whose first entry holds the pop-up; a resource without a
    // submenu there is used directly.
    HMENU popup = GetSubMenu(menu, 0);
    if (!popup) popup = menu;
    if (port < 0 && b.callerKind == TORV_CALLER_BRK3 && b.slot == 1) {
        AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
        AppendMenu(popup, MF_STRING, TORV_ITEM_UPS, "UPS...");
    }
    // Stored before the menu opens, because the choice arrives separately as WM_COMMAND, which
    // carries the item but no port. The board's own menu stores 0, the same as port 0.
    b.menuPort = static_cast<WORD>(port < 0 ? 0 : port);
    ClientToScreen(b.hwnd, &at);
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, b.hwnd, nullptr);
    // Destroys the pop-up with it, since that is a submenu of the loaded menu.
    DestroyMenu(menu);
}

void click(Board& b, POINT at) {
    // Comes first, so the click that ends the flashing neither scrolls nor opens a menu.
    if (stopFlashingOfWindow(GetParent(b.hwnd))) return;
    int port = -1;
    switch (spotAt(b, at, &port)) {
    case Spot::Bus: tellParent(b, TORV_ITEM_BUS, 0); break;
    case Spot::RingSpeed: tellParent(b, TORV_ITEM_RINGSPEED, 0); break;
    case Spot::Up: scroll(b, -1); break;
    case Spot::Down: scroll(b, 1); break;
    case Spot::Port: popMenu(b, port, at); break;
    case Spot::Board: popMenu(b, -1, at); break;
    case Spot::Nothing: break;
    }
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even without a board record; otherwise the area would stay
    // invalid and WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd, &ps);
    if (Board* b = boardOf(hwnd)) paintBoard(*b, dc);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK boardProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // The record is made this early so that the messages that follow during creation, and the
    // creating call itself, find it.
    case WM_NCCREATE: {
        Board& b = boards()[hwnd];
        b.hwnd = hwnd;
        b.instance = reinterpret_cast<const CREATESTRUCT*>(lParam)->hInstance;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    // With CS_DBLCLKS the second of two quick clicks arrives as a double click. Treating both
    // alike keeps fast clicking on the scroll spots from losing every other step.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (Board* b = boardOf(hwnd))
            click(*b, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        return 0;
    case WM_TIMER:
        if (Board* b = boardOf(hwnd); b && wParam == kFlashTimer) {
            // One phase for the whole board, so its flashing ports change together.
            b->flashDark = !b->flashDark;
            repaint(*b);
        }
        return 0;
    // Menu choices have an lParam of 0, which sets them apart from notices sent by controls.
    case WM_COMMAND:
        // The item chosen from the board's own pop-up menu.
        if (Board* b = boardOf(hwnd); b && lParam == 0) tellParent(*b, wParam, b->menuPort);
        return 0;
    case WM_NCDESTROY:
        KillTimer(hwnd, kFlashTimer);
        boards().erase(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Registers the class while the module's statics are initialised. The result is kept, and creation
// gives 0 if it failed.
const bool kRegistered = [] {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = boardProc;
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) != 0;
}();

}  // namespace

// The pointer holds until the window's WM_NCDESTROY. Code that may have let the window go has to
// look it up again.
Board* boardOf(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    auto it = boards().find(hwnd);
    return it == boards().end() ? nullptr : &it->second;
}

}  // namespace torv

using torv::Board;
using torv::Port;

extern "C" {

HWND TORVCREATEBOARD(HINSTANCE instance, HWND parent, WORD id, int x, int y, WORD slot,
                     WORD callerKind, WORD flag) {
    if (!parent || !IsWindow(parent) || !torv::kRegistered) return 0;
    // Created without WS_VISIBLE, so the holder has to show it once it is set up.
    HWND hwnd = CreateWindow(torv::kClassName, "", WS_CHILD, x, y, torv::kBoardWidth,
                             torv::kBoardHeight, parent, static_cast<HMENU>(id), instance,
                             nullptr);
    // Also catches a failed CreateWindow, since a handle of 0 has no board.
    Board* b = torv::boardOf(hwnd);
    if (!b) return 0;
    b->instance = instance;
    b->slot = slot;
    b->callerKind = callerKind;
    b->flag = flag;
    return hwnd;
}

void TORVSETVIEWMODE(HWND board, WORD mode) {
    torv::setBoardField(board, [mode](Board& b) { b.viewMode = mode; });
}

void TORVSETBOARDTYPE(HWND board, WORD type) {
    torv::setBoardField(board, [type](Board& b) { b.type = type; });
}
WORD TORVGETBOARDTYPE(HWND board) {
    return torv::boardField(board, [](const Board& b) { return b.type; });
}

void TORVSETBOARDTYPETEXT(HWND board, LPCSTR text) {
    torv::setBoardField(board, [text](Board& b) {
        // Null clears the text, and a longer one is cut to kTypeTextMax characters.
        b.typeText = text ? std::string(text, strnlen(text, torv::kTypeTextMax)) : std::string();
    });
}

void TORVSETBOARDKIND(HWND board, WORD kind) {
    torv::setBoardField(board, [kind](Board& b) { b.kind = kind; });
}

void TORVSETPORTCOUNT(HWND board, WORD count) {
    torv::setBoardField(board, [count](Board& b) { torv::setPortCount(b, count); });
}
WORD TORVGETPORTCOUNT(HWND board) {
    return torv::boardField(board, [](const Board& b) { return b.ports.size(); });
}

// Set the port count first, then top, then bottom, as each is clamped against the values already
// there. Going from 12 to 23 back to 0 to 11, bottom first would be held at 12 and leave 0 to 12.
void TORVSETTOPPORT(HWND board, WORD port) {
    torv::setBoardField(board, [port](Board& b) {
        b.top = port;
        torv::clampWindow(b);
    });
}
WORD TORVGETTOPPORT(HWND board) {
    return torv::boardField(board, [](const Board& b) { return b.top; });
}

void TORVSETBOTTOMPORT(HWND board, WORD port) {
    torv::setBoardField(board, [port](Board& b) {
        b.bottom = port;
        torv::clampWindow(b);
    });
}
WORD TORVGETBOTTOMPORT(HWND board) {
    // An empty board has a bottom of -1, which would come out as 65535 in a WORD.
    return torv::boardField(board, [](const Board& b) { return std::max(b.bottom, 0); });
}

void TORVSETPORTSTATE(HWND board, WORD port, BYTE state) {
    torv::setPortField(board, port, [state](Port& p) { p.state = state; });
}

void TORVSETPORTTYPE(HWND board, WORD port, WORD type) {
    torv::setPortField(board, port, [type](Port& p) {
        p.type = type;
        // The bit records that the value was given, which the number alone cannot show when it is
        // 0. The load, collision, error and statistic setters do the same; the state has no such
        // bit.
        p.given |= torv::kType;
    });
}

void TORVSETPORTLOAD(HWND board, WORD port, WORD value) {
    torv::setPortField(board, port, [value](Port& p) {
        p.load = value;
        p.given |= torv::kLoad;
    });
}

void TORVSETPORTCOLLISIONS(HWND board, WORD port, WORD value) {
    torv::setPortField(board, port, [value](Port& p) {
        p.collisions = value;
        p.given |= torv::kCollisions;
    });
}

void TORVSETPORTERRORS(HWND board, WORD port, WORD value) {
    torv::setPortField(board, port, [value](Port& p) {
        p.errors = value;
        p.given |= torv::kErrors;
    });
}

void TORVSETPORTVALUE(HWND board, WORD port, WORD value) {
    torv::setPortField(board, port, [value](Port& p) {
        p.value = value;
        p.given |= torv::kStatistic;
    });
}

void TORVFLASHPORT(HWND board, WORD port, WORD on) {
    torv::setPortField(board, port, [on](Port& p) { p.flashing = on != 0; });
    // The timer belongs to the board, so it is settled after the port's flag has changed.
    if (Board* b = torv::boardOf(board)) torv::updateFlashTimer(*b);
}

void TORVSETRINGSPEED(HWND board, WORD megabits) {
    torv::setBoardField(board, [megabits](Board& b) { b.ringSpeed = megabits; });
}
WORD TORVGETRINGSPEED(HWND board) {
    return torv::boardField(board, [](const Board& b) { return b.ringSpeed; });
}

void TORVSETRINGPORTS(HWND board, WORD value) {
    torv::setBoardField(board, [value](Board& b) { b.ringPorts = value; });
}
BOOL TORVHASRINGPORTS(HWND board) {
    return torv::boardField(board, [](const Board& b) { return b.ringPorts != 0; });
}

// Shares busState with TORVSETHLMSTATE: the later call wins, and channelSet tells which of the two
// meanings the number has. TORVGETHLMSTATE returns the channel after this call.
void TORVSETBOARDCHANNEL(HWND board, WORD channel, HINSTANCE icons) {
    torv::setBoardField(board, [channel, icons](Board& b) {
        b.busState = channel;
        b.channelSet = true;
        b.channelIcons = icons;
    });
}

void TORVSETHLMSTATE(HWND board, WORD state) {
    torv::setBoardField(board, [state](Board& b) {
        b.busState = state;
        b.channelSet = false;
    });
}
WORD TORVGETHLMSTATE(HWND board) {
    return torv::boardField(board, [](const Board& b) { return b.busState; });
}

// Defines a setter and getter pair for one WORD field of the board, with the same repaint and the
// same 0 for an unknown handle as the functions written out above.
#define TORV_BUS_WORD(SET, GET, FIELD)                                              \
    void SET(HWND board, WORD value) {                                              \
        torv::setBoardField(board, [value](Board& b) { b.FIELD = value; });         \
    }                                                                               \
    WORD GET(HWND board) {                                                          \
        return torv::boardField(board, [](const Board& b) { return b.FIELD; });     \
    }

TORV_BUS_WORD(TORVSETHLMLEFT, TORVGETHLMLEFT, left)
TORV_BUS_WORD(TORVSETHLMRIGHT, TORVGETHLMRIGHT, right)
TORV_BUS_WORD(TORVSETHLMBYPASS, TORVGETHLMBYPASS, bypass)
TORV_BUS_WORD(TORVSETHLMLEFTARC, TORVGETHLMLEFTARC, leftArc)
TORV_BUS_WORD(TORVSETHLMRIGHTARC, TORVGETHLMRIGHTARC, rightArc)
TORV_BUS_WORD(TORVSETHLMBYPASSLINE, TORVGETHLMBYPASSLINE, bypassLine)

}  // extern "C"
