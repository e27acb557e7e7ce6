// KNOBLIB: the library loaded by name, its class "BoardPortWindow", and
// the control's answers to its holder's commands and queries.
#include <algorithm>
#include <cstring>
#include <map>

#include "board.h"
#include "hubmodule.h"
#include "wingdi.h"

using namespace knoblib;

namespace {

// One timer drives every flashing place of a board. Each 500 ms tick flips the shade, so a full
// dark and light cycle takes one second.
constexpr UINT kFlashTimer = 1;
constexpr UINT kFlashMs = 500;

// The map is allocated once and never destroyed, so no static destructor takes it away from a late
// message. Map nodes stay put as other boards come and go, so a Board pointer holds until
// WM_NCDESTROY erases its entry.
std::map<HWND, Board>& boards() {
    static auto* b = new std::map<HWND, Board>;
    return *b;
}

// Gives null before WM_CREATE and after WM_NCDESTROY, so callers check it before use.
Board* boardOf(HWND hwnd) {
    auto it = boards().find(hwnd);
    return it == boards().end() ? nullptr : &it->second;
}

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// The layout is computed afresh from the style and the number of places on each call. Nothing is
// cached, so painting, clicks and queries cannot disagree after a count change.
Layout layoutOf(HWND hwnd, const Board& board) {
    return layoutFor(styleOf(hwnd), static_cast<int>(board.places.size()));
}

// Where the client area starts inside the window (its border).
POINT clientOffset(HWND hwnd) {
    RECT window;
    GetWindowRect(hwnd, &window);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    return POINT{origin.x - window.left, origin.y - window.top};
}

// Layouts count from the window's corner, drawing and mouse messages from the client area's. With
// a one-pixel border, a place at (8, 16) becomes (7, 15).
RECT toClient(HWND hwnd, RECT r) {
    POINT o = clientOffset(hwnd);
    OffsetRect(&r, -o.x, -o.y);
    return r;
}

// The port (from 1) whose place holds the client point, 0 for none.
int portAt(HWND hwnd, const Board& board, POINT client) {
    Layout l = layoutOf(hwnd, board);
    for (size_t i = 0; i < l.places.size(); ++i) {
        RECT r = toClient(hwnd, l.places[i]);
        // PtInRect leaves out the right and bottom edges. In a row, places are 13 wide and start
        // 15 apart, so the two pixels between neighbours belong to no port.
        if (PtInRect(&r, client)) return static_cast<int>(i + 1);
    }
    return 0;
}

void invalidatePlace(HWND hwnd, const Board& board, size_t index) {
    Layout l = layoutOf(hwnd, board);
    if (index >= l.places.size()) return;
    RECT r = toClient(hwnd, l.places[index]);
    InvalidateRect(hwnd, &r, FALSE);
}

void notifyParent(HWND hwnd, UINT port) {
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                    MAKELPARAM(port, 0));
}

// Sizes the control for its form and port count; a new width is told to
// the holder, which lays out its boards by it.
void resize(HWND hwnd, bool afterCountChange) {
    Board* board = boardOf(hwnd);
    if (!board) return;
    Layout l = layoutOf(hwnd, *board);
    RECT r;
    GetWindowRect(hwnd, &r);
    int oldWidth = r.right - r.left, oldHeight = r.bottom - r.top;
    // Repaints even when the size stays the same, since a new slot number or a reset of the places
    // changes the picture without changing the size.
    InvalidateRect(hwnd, nullptr, TRUE);
    if (oldWidth == l.width && oldHeight == l.height) return;
    SetWindowPos(hwnd, 0, 0, 0, l.width, l.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Only the width counts here. A column going from 12 to 13 ports shrinks from 196 to 121 high
    // but stays 30 wide, so the parent hears nothing; a row going from 4 to 5 ports grows from 68
    // to 83 and is reported.
    if (oldWidth != l.width && GetParent(hwnd))
        SendMessage(GetParent(hwnd), WM_COMMAND, KNOBN_SIZE,
                    MAKELPARAM(hwnd, afterCountChange ? 1 : 0));
}

// Clears the marks, the timer and the dark phase together, so a later KNOBFLASHPORT finds no timer
// and starts a new one. It may be called when nothing flashes.
void stopFlashing(HWND hwnd, Board& board) {
    for (Place& p : board.places) p.flashing = false;
    if (board.flashTimer) KillTimer(hwnd, kFlashTimer);
    board.flashTimer = false;
    board.flashDark = false;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void setPortCount(HWND hwnd, LONG requested) {
    Board* board = boardOf(hwnd);
    if (!board) return;
    // Out-of-range requests are clamped: -5 becomes 0 and 300 becomes 255.
    size_t count = static_cast<size_t>(std::clamp<LONG>(requested, 0, KNOB_MAX_PORTS));
    if (count == board->places.size()) return;  // the panels send it on every reply
    // The new places start at KNOBSTATE_NONE without a value; only the flashing marks of ports
    // that still exist are carried over.
    std::vector<Place> places(count);
    for (size_t i = 0; i < count && i < board->places.size(); ++i)
        places[i].flashing = board->places[i].flashing;
    board->places = std::move(places);
    // Shrinking may drop the last flashing port, and the timer would then run for nothing. An
    // empty board also counts as having none.
    if (std::none_of(board->places.begin(), board->places.end(),
                     [](const Place& p) { return p.flashing; }))
        stopFlashing(hwnd, *board);
    // Comes last because it may send KNOBN_SIZE: a parent that sets states again from inside that
    // message must find the new places already there.
    resize(hwnd, true);
}

// A port from a holder: its place, or nothing for a port the board lacks.
Place* placeOf(Board& board, WORD port) {
    // The pointer leads into the vector, so it is stale once setPortCount has replaced the places.
    return port >= 1 && port <= board.places.size() ? &board.places[port - 1] : nullptr;
}

LRESULT command(HWND hwnd, WORD code, LPARAM lParam) {
    Board* board = boardOf(hwnd);
    if (!board) return 0;
    // Decoded for every command, though for some the low word is a slot or part of a pointer; only
    // the cases that take a port look at place.
    WORD port = LOWORD(lParam);
    Place* place = placeOf(*board, port);
    switch (code) {
    case KNOBSETBOARD:
        board->slot = LOWORD(lParam);
        resize(hwnd, false);
        return 0;
    case KNOBSETPORTCOUNT:
        setPortCount(hwnd, static_cast<LONG>(lParam));
        return 0;
    case KNOBSETPORTSTATE:
        if (place && place->state != HIWORD(lParam)) {
            place->state = HIWORD(lParam);
            // While values are shown the state is just stored; switching back with KNOBSHOWVALUES
            // repaints the whole board.
            if (!board->showValues) invalidatePlace(hwnd, *board, port - 1u);
        }
        return 0;
    case KNOBSETPORTVALUE:
        if (place) {
            place->value = HIWORD(lParam);
            // Tells a value of 0, shown as "0", from no value yet, which leaves the place empty.
            place->valueSet = true;
            if (board->showValues) invalidatePlace(hwnd, *board, port - 1u);
        }
        return 0;
    case KNOBSETBOARDTYPE:
        board->boardType = static_cast<DWORD>(static_cast<LONG>(lParam));
        return 0;
    case KNOBSHOWVALUES:
        if (board->showValues != (static_cast<LONG>(lParam) != 0)) {
            board->showValues = static_cast<LONG>(lParam) != 0;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case KNOBFLASHPORT:
        // Repeating the command for a flashing port changes nothing, so its rhythm is not
        // disturbed.
        if (place && !place->flashing) {
            place->flashing = true;
            // Further ports join the running timer and its current phase, so all places blink
            // together.
            if (!board->flashTimer) {
                // Dark at once, so the found port shows without waiting.
                board->flashTimer = SetTimer(hwnd, kFlashTimer, kFlashMs, nullptr) != 0;
                board->flashDark = true;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            invalidatePlace(hwnd, *board, port - 1u);
        }
        return 0;
    case KNOBSTOPFLASH:
        stopFlashing(hwnd, *board);
        return 0;
    case KNOBGETPORTCOUNT:
        return static_cast<LRESULT>(board->places.size());
    case KNOBGETPORTSTATE:
        return place ? place->state : KNOBSTATE_NONE;
    case KNOBGETBOARDTYPE:
        // Goes through LONG so that a type with its top bit set comes back as the same negative
        // number, also where LRESULT is wider than 32 bits.
        return static_cast<LRESULT>(static_cast<LONG>(board->boardType));
    case KNOBGETPORTRECT: {
        auto* request = reinterpret_cast<KNOBPORTRECTREQUEST*>(lParam);
        if (!request || !request->rect) return 0;
        // The port comes from the record, since lParam is a pointer here. The check also keeps the
        // index into the layout in range, as the layout has one rectangle per place.
        Place* asked = placeOf(*board, request->port);
        if (!asked) return 0;
        RECT r = toClient(hwnd, layoutOf(hwnd, *board).places[request->port - 1u]);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        ClientToScreen(hwnd, &corners[0]);
        ClientToScreen(hwnd, &corners[1]);
        *request->rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        return 0;
    }
    default:
        return 0;
    }
}

void fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void frame(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

void drawText(HDC dc, const std::string& text, RECT r, COLORREF colour, HFONT font) {
    if (text.empty()) return;
    // The previous font is put back before returning, because paint deletes its fonts and a font
    // must not be deleted while selected.
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r,
             DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    SelectObject(dc, old);
}

// A negative height asks for the character height rather than the cell height.
HFONT smallFont(int height, int weight) {
    return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                      VARIABLE_PITCH | FF_SWISS, "Helv");
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    Board* board = boardOf(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    // The plate goes down first, as WM_ERASEBKGND leaves the background alone.
    fill(dc, client, kPlate);
    if (board) {
        Layout l = layoutOf(hwnd, *board);
        POINT o = clientOffset(hwnd);
        RECT whole = toClient(hwnd, RECT{0, 0, l.width, l.height});
        if (o.x == 0 && o.y == 0) frame(dc, whole, RGB(0, 0, 0));  // no border of its own
        // Drawn one pixel inside the window's edge, so it thickens either the frame just drawn or
        // the window's own border.
        if (l.mainModule) {
            RECT inner = whole;
            InflateRect(&inner, -1, -1);
            frame(dc, inner, RGB(0, 0, 0));
        }
        HFONT markFont = smallFont(-9, FW_BOLD);
        HFONT valueFont = smallFont(-8, FW_NORMAL);
        HFONT fullFont = smallFont(-6, FW_NORMAL);  // "100" in the width of a place
        if (l.form == KNOBFORM_VERTICAL) {
            RECT header = toClient(hwnd, RECT{1, 1, l.width - 1, l.headerBottom});
            fill(dc, header, kHeader);
            // Slot 0, the value before KNOBSETBOARD, leaves the header blank.
            if (board->slot)
                drawText(dc, std::to_string(board->slot), header, RGB(255, 255, 255), markFont);
        }
        for (size_t i = 0; i < l.places.size(); ++i) {
            RECT r = toClient(hwnd, l.places[i]);
            Look look = lookOf(*board, i);
            bool dark = board->places[i].flashing && board->flashDark;
            // The whole place is filled in the outline colour, then its inside one pixel smaller,
            // which leaves a one-pixel outline. In the dark phase both are black and the mark
            // turns white.
            fill(dc, r, dark ? RGB(0, 0, 0) : look.outline);
            RECT inside = r;
            InflateRect(&inside, -1, -1);
            fill(dc, inside, dark ? RGB(0, 0, 0) : look.fill);
            drawText(dc, look.mark, inside, dark ? RGB(255, 255, 255) : look.markColour,
                     !look.valueText            ? markFont
                     : look.mark.size() > 2 ? fullFont
                                            : valueFont);
        }
        DeleteObject(markFont);
        DeleteObject(valueFont);
        DeleteObject(fullFont);
    }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK boardProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // The window keeps the size its creator gave it; the first resize comes with a slot or
        // count command.
        boards()[hwnd] = Board{};
        return 0;
    case WM_COMMAND:
        return command(hwnd, wParam, lParam);
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint covers the whole control
    case WM_LBUTTONDOWN: {
        Board* board = boardOf(hwnd);
        if (!board) return 0;
        // Sign-extended, because client coordinates can be negative.
        POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        int port = portAt(hwnd, *board, p);
        // Holders of the redundancy boards act on any port that comes, so
        // only the status panels hear of clicks beside the places.
        if (port > 0 || (styleOf(hwnd) & KNOBS_BOARDCLICKS))
            notifyParent(hwnd, static_cast<UINT>(port));
        return 0;
    }
    case WM_TIMER:
        if (wParam == kFlashTimer) {
            if (Board* board = boardOf(hwnd)) {
                board->flashDark = !board->flashDark;
                for (size_t i = 0; i < board->places.size(); ++i)
                    if (board->places[i].flashing) invalidatePlace(hwnd, *board, i);
            }
        }
        return 0;
    // The last message a window gets, so anything sent during its destruction still finds the
    // record.
    case WM_NCDESTROY:
        if (Board* board = boardOf(hwnd); board && board->flashTimer) KillTimer(hwnd, kFlashTimer);
        boards().erase(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

int FAR PASCAL LibMain(HINSTANCE instance, WORD, WORD heapSize, LPSTR) {
    if (heapSize == 0) return 0;  // no local heap for the boards' records
    // A class left by an earlier load whose last holder freed the library
    // before destroying a control: taken back once its windows are gone,
    // else kept (it is this procedure), so the library loads again.
    WNDCLASS left;
    if (GetClassInfo(0, KNOBLIB_CLASS, &left)) {
        if (left.lpfnWndProc != boardProc) return 0;  // another library's class
        // Fails while a window of the class still exists; the load then succeeds with the
        // registered class as it is.
        if (!UnregisterClass(KNOBLIB_CLASS, left.hInstance)) return 1;
    }
    WNDCLASS wc{};
    // A global class lets holders create the control under their own instance handle.
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = boardProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = KNOBLIB_CLASS;
    return RegisterClass(&wc) != 0;
}

int FAR PASCAL WEP(int) { return 1; }

}  // namespace

extern "C" {

// On FALSE the caller's record is left untouched. Form, rows and columns come from the layout, but
// width and height from the real window.
BOOL KNOBREADBOARD(HWND hwnd, KNOBSHOWNBOARD* out) {
    Board* board = boardOf(hwnd);
    if (!board || !out || !IsWindow(hwnd)) return FALSE;
    Layout l = layoutOf(hwnd, *board);
    *out = KNOBSHOWNBOARD{};
    out->form = static_cast<WORD>(l.form);
    out->slot = board->slot;
    out->boardType = board->boardType;
    out->portCount = static_cast<WORD>(board->places.size());
    out->rows = static_cast<WORD>(l.rows);
    out->columns = static_cast<WORD>(l.columns);
    out->mainModule = l.mainModule;
    out->boardClicks = l.boardClicks;
    out->showValues = board->showValues;
    out->flashDark = board->flashDark;
    out->flashTimer = board->flashTimer;
    RECT r;
    GetWindowRect(hwnd, &r);
    out->width = r.right - r.left;
    out->height = r.bottom - r.top;
    out->plate = kPlate;
    return TRUE;
}

BOOL KNOBREADPORT(HWND hwnd, WORD port, KNOBSHOWNPORT* out) {
    Board* board = boardOf(hwnd);
    if (!board || !out || port < 1 || port > board->places.size()) return FALSE;
    const Place& p = board->places[port - 1u];
    Look look = lookOf(*board, port - 1u);
    *out = KNOBSHOWNPORT{};
    out->state = p.state;
    out->value = p.value;
    out->valueSet = p.valueSet;
    out->flashing = p.flashing;
    out->fill = look.fill;
    out->outline = look.outline;
    out->markColour = look.markColour;
    // The record was zeroed just before, so copying at most seven characters always leaves a
    // terminator.
    strncpy(out->mark, look.mark.c_str(), sizeof out->mark - 1);
    out->rect = toClient(hwnd, layoutOf(hwnd, *board).places[port - 1u]);
    return TRUE;
}

}  // extern "C"

// The read-back names must match the strings knobread.h looks up with GetProcAddress.
HUBWIN_EXPORTS({1, "WEP", HUBWIN_PROC(WEP)}, {2, "LibMain", HUBWIN_PROC(LibMain)},
               {3, "KNOBREADBOARD", HUBWIN_PROC(KNOBREADBOARD)},
               {4, "KNOBREADPORT", HUBWIN_PROC(KNOBREADPORT)});
