// Drawing a board: plate, top cap with the type text, bus strip (HLM marks
// or the channel icon), port column with its scroll arrows, and foot.
#include <algorithm>
#include <string>

#include "board.h"
#include "wingdi.h"

namespace torv {

namespace {

constexpr COLORREF kPlate = RGB(192, 192, 192);
constexpr COLORREF kRingPlate = RGB(180, 190, 216);
constexpr COLORREF kCap = RGB(112, 112, 112);
constexpr COLORREF kHatch = RGB(150, 150, 150);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 192, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr int kCapLineChars = 5;
constexpr int kIconSize = 16;
// This is twice kIconSize, because halving reads pixels up to index 30 in each direction. The two
// constants have to keep that ratio.
constexpr int kSourceIcon = 32;

// Shared by every board of the process; never deleted.
HFONT smallFont() {
    // The negative height asks for a character height of 8 pixels instead of a cell height. The
    // static is created on the first call and handed out again afterwards, so a caller selects it
    // but must not delete it.
    static HFONT f = CreateFont(-8, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                VARIABLE_PITCH | FF_SWISS, "Helv");
    return f;
}
HFONT boldFont() {
    static HFONT f = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                VARIABLE_PITCH | FF_SWISS, "Helv");
    return f;
}

// FillRect leaves out the right and bottom edges, so rectangles here are given one past their last
// pixel. The brush lives for this call alone, which keeps repeated painting from using up GDI
// objects.
void fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void frame(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

// TA_CENTER makes cx the middle of the text and TA_TOP makes y its upper edge. Only the font is
// put back afterwards; background mode, text colour and alignment stay changed on the DC, so other
// drawing must not count on their earlier values.
void centredText(HDC dc, const std::string& text, int cx, int y, COLORREF colour, HFONT font) {
    if (text.empty()) return;
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    TextOut(dc, cx, y, text.c_str(), static_cast<int>(text.size()));
    SelectObject(dc, old);
}

// The type text in two lines of up to five characters: split after a
// first word that fits, else by characters.
void capLines(const std::string& text, std::string& first, std::string& second) {
    size_t space = text.find(' ');
    // A leading space, or a first word longer than five characters, falls through to the split by
    // characters. "TR RING" gives "TR" and "RING"; "BRIDGE" gives "BRIDG" and "E".
    if (space != std::string::npos && space > 0 && space <= static_cast<size_t>(kCapLineChars)) {
        first = text.substr(0, space);
        // A run of spaces is skipped as one. If nothing but spaces follows the first word, the
        // second line is empty and centredText draws nothing for it.
        size_t rest = text.find_first_not_of(' ', space);
        second = rest == std::string::npos ? "" : text.substr(rest, kCapLineChars);
        return;
    }
    first = text.substr(0, kCapLineChars);
    second = text.size() > kCapLineChars ? text.substr(kCapLineChars, kCapLineChars) : "";
}

// The order matters: the first fill covers the whole board, the hatch goes over it, then the cap
// and foot. These stay one pixel inside the edge, which leaves room for the black frame.
void paintPlate(const Board& b, HDC dc) {
    RECT whole{0, 0, kBoardWidth, kBoardHeight};
    fill(dc, whole, isTokenRing(b) ? kRingPlate : kPlate);
    if (isTypeOnly(b)) {
        HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, kHatch);
        RECT plate{1, kCapBottom, kBoardWidth - 1, kFootTop};
        // With a transparent background the gaps between the hatch lines keep the plate colour
        // already painted; an opaque one would fill them with the DC's background colour.
        SetBkMode(dc, TRANSPARENT);
        FillRect(dc, &plate, hatch);
        DeleteObject(hatch);
    }
    fill(dc, RECT{1, 1, kBoardWidth - 1, kCapBottom}, kCap);
    fill(dc, RECT{1, kFootTop, kBoardWidth - 1, kBoardHeight - 1}, kCap);
    frame(dc, whole, kBlack);
    std::string first, second;
    capLines(b.typeText, first, second);
    centredText(dc, first, kBoardWidth / 2, 2, kWhite, smallFont());
    centredText(dc, second, kBoardWidth / 2, 11, kWhite, smallFont());
}

void paintTypeColumn(const Board& b, HDC dc) {
    // The type text runs down the plate, one character a line.
    constexpr int kLine = 9;
    int y = kColumnTop + 4;
    for (char ch : b.typeText) {
        // A character whose line would reach into the foot ends the loop, so a long text is cut
        // off there. A space draws nothing but still takes up its line.
        if (y + kLine > kFootTop) break;
        if (ch != ' ') centredText(dc, std::string(1, ch), kBoardWidth / 2, y, kBlack, smallFont());
        y += kLine;
    }
}

void paintArrow(HDC dc, const RECT& row, bool up, bool enabled) {
    // Half the row height, held between 3 and 5, sets the arrow's half width. A row 14 pixels high
    // gives 7, cut to 5; an up arrow then has its tip 3 pixels above the middle and its base 2
    // below.
    int cx = kBoardWidth / 2, h = std::max(3, std::min(5, (row.bottom - row.top) / 2));
    int cy = (row.top + row.bottom) / 2;
    POINT pts[3];
    if (up) {
        pts[0] = {cx, cy - h / 2 - 1};
        pts[1] = {cx - h, cy + h / 2};
        pts[2] = {cx + h, cy + h / 2};
    } else {
        pts[0] = {cx, cy + h / 2 + 1};
        pts[1] = {cx - h, cy - h / 2};
        pts[2] = {cx + h, cy - h / 2};
    }
    HBRUSH brush = CreateSolidBrush(enabled ? kBlack : kGrey);
    HPEN pen = CreatePen(PS_SOLID, 1, enabled ? kBlack : kGrey);
    HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, pen);
    Polygon(dc, pts, 3);
    // The old brush and pen go back before the deletes, because GDI does not properly delete an
    // object that is still selected into a DC.
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(brush);
    DeleteObject(pen);
}

// Draws the shape first and the label over it, both in the colours cellLook or flashedLook chose.
// The pen is a stock object and is not deleted; the brush is made here and is.
void paintCell(HDC dc, const RECT& r, const CellLook& look) {
    HBRUSH brush = CreateSolidBrush(look.fill);
    HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, GetStockObject(BLACK_PEN));
    if (look.diamond) {
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        POINT pts[4] = {{cx, r.top - 1}, {r.right, cy}, {cx, r.bottom}, {r.left - 1, cy}};
        Polygon(dc, pts, 4);
    } else {
        RoundRect(dc, r.left, r.top, r.right, r.bottom, 4, 4);
    }
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(brush);
    // centredText places text by its top edge, so the start is moved 5 pixels up from the middle
    // of the cell.
    int textY = (r.top + r.bottom) / 2 - 5;
    centredText(dc, look.label, (r.left + r.right) / 2, textY, look.text, smallFont());
}

// Walks the rows that columnOf lays out. When there are arrows, the first and last rows belong to
// them and the rows between show ports from c.firstPort on; otherwise each row is a port row.
void paintColumn(const Board& b, HDC dc) {
    Column c = columnOf(b);
    int count = static_cast<int>(b.ports.size());
    for (int row = 0; row < c.rows; ++row) {
        if (c.arrows && row == 0) {
            paintArrow(dc, rowRect(c, row), true, b.top > 0);
            continue;
        }
        // The down arrow is black while ports remain below the visible ones. With 24 ports and ten
        // port rows, first port 13 gives 23 < 24 and black; first port 14 gives 24 and grey.
        if (c.arrows && row == c.rows - 1) {
            paintArrow(dc, rowRect(c, row), false, c.firstPort + c.portRows < count);
            continue;
        }
        // The up arrow uses up row 0, so port rows shift by one: with arrows and first port 5, row
        // 1 is port 5. A row with no port behind it is left as bare plate.
        int port = c.firstPort + row - (c.arrows ? 1 : 0);
        if (port < 0 || port >= count) continue;
        CellLook look = cellLook(b, port);
        // The flashed look needs both the port's own mark and the board's dark phase, so the
        // flashing ports of a board change together.
        if (b.ports[static_cast<size_t>(port)].flashing && b.flashDark) look = flashedLook(look);
        paintCell(dc, cellRect(c, row), look);
    }
}

// A channel icon brought to 16 x 16: drawn on the plate colour in a
// memory picture, then copied (halved when it is larger than 16 x 16).
bool paintChannelIcon(HDC dc, HINSTANCE instance, const char* name, COLORREF ground, int x,
                      int y) {
    HICON icon = LoadIcon(instance, name);
    // Nothing has been drawn yet at this point, so on false the caller is free to put a letter in
    // the same place.
    if (!icon) return false;
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bits = CreateCompatibleBitmap(dc, kSourceIcon, kSourceIcon);
    HGDIOBJ old = SelectObject(mem, bits);
    // The ground colour doubles as the transparency key: whatever still has it after DrawIcon
    // counts as background and is not copied.
    fill(mem, RECT{0, 0, kSourceIcon, kSourceIcon}, ground);
    DrawIcon(mem, 0, 0, icon);
    DestroyIcon(icon);
    // An icon counts as large once a pixel outside the top left 16 x 16 differs from the ground.
    // The flag in both loop conditions ends the search at the first such pixel.
    bool large = false;
    for (int j = 0; j < kSourceIcon && !large; ++j)
        for (int i = 0; i < kSourceIcon && !large; ++i)
            if ((i >= kIconSize || j >= kIconSize) && GetPixel(mem, i, j) != ground) large = true;
    int step = large ? 2 : 1;
    for (int j = 0; j < kIconSize; ++j)
        for (int i = 0; i < kIconSize; ++i) {
            // A large icon is halved by taking every second pixel, so target (5, 3) comes from
            // source (10, 6); a small one is copied one to one.
            COLORREF c = GetPixel(mem, i * step, j * step);
            if (c != ground) SetPixel(dc, x + i, y + j, c);
        }
    SelectObject(mem, old);
    DeleteObject(bits);
    DeleteDC(mem);
    return true;
}

void paintBus(const Board& b, HDC dc) {
    if (b.channelSet) {
        static const char* const kIcons[] = {"CHANNEL_A", "CHANNEL_B", "CHANNEL_C", "STAND_ALONE"};
        static const char* const kLetters[] = {"A", "B", "C", "SA"};
        // When a channel is set, busState holds the channel: 5 to 8 pick entries 0 to 3 of both
        // tables. Another value, such as 0, leaves the strip empty, and the check also keeps the
        // index inside the tables.
        if (b.busState < 5 || b.busState > 8) return;
        int i = b.busState - 5;
        int x = (kBoardWidth - kIconSize) / 2, y = kBusTop;
        // The ground passed here must be the colour paintPlate used, so that the icon's soft or
        // empty parts blend with the plate.
        if (!paintChannelIcon(dc, b.channelIcons, kIcons[i],
                              isTokenRing(b) ? kRingPlate : kPlate, x, y))
            centredText(dc, kLetters[i], kBoardWidth / 2, kBusTop + 2, kBlack, boldFont());
        return;
    }
    paintBusMarks(dc, 0, kBusTop, b.busState, b.bypassLine, b.leftArc, b.rightArc);
}

void paintFoot(const Board& b, HDC dc) {
    centredText(dc, std::to_string(b.slot), kBoardWidth / 2, kFootTop + 1, kWhite, boldFont());
    // A ring speed of 16 is drawn as "16M" under the slot number; a speed of 0 leaves that line
    // out.
    if (isTokenRing(b) && b.ringSpeed)
        centredText(dc, std::to_string(b.ringSpeed) + "M", kBoardWidth / 2, kFootTop + 14, kWhite,
                    smallFont());
}

}  // namespace

// Takes plain values and the strip's top left corner instead of a Board, so the same marks can be
// drawn at another place than a board's own strip.
void paintBusMarks(HDC dc, int x, int y, WORD state, WORD bypassLine, WORD leftArc,
                   WORD rightArc) {
    // Strip-relative: centre line at 8, the marker centred at (13, 4).
    if (bypassLine) fill(dc, RECT{x, y + 7, x + kBoardWidth, y + 9}, kBlack);
    HPEN pen = CreatePen(PS_SOLID, 2, kBlack);
    HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Arc runs counterclockwise from the first point to the second within its bounding box. The
    // right arc is therefore the upper left quarter, from (27, 8) down to (13, 16); the left arc
    // is the upper right quarter, from (13, 16) up to (0, 8).
    if (rightArc) Arc(dc, x + 13, y + 8, x + 41, y + 24, x + 27, y + 8, x + 13, y + 16);
    if (leftArc) Arc(dc, x - 13, y + 8, x + 13, y + 24, x + 13, y + 16, x, y + 8);
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(pen);
    RECT mark{x + 10, y + 1, x + 17, y + 8};
    switch (state) {
    case 1:
        frame(dc, mark, kGrey);
        break;
    case 2:
    case 3:
    case 4:
        // State 2 draws the green line on both sides of the marker, state 3 on the left only and
        // state 4 on the right only.
        if (state != 4) fill(dc, RECT{x, y + 4, x + 10, y + 5}, kGreen);
        if (state != 3) fill(dc, RECT{x + 17, y + 4, x + kBoardWidth, y + 5}, kGreen);
        fill(dc, mark, kGreen);
        frame(dc, mark, kBlack);
        break;
    default:
        break;
    }
}

// The plate has to come first because it fills the whole board; the other parts are drawn on top
// of it.
void paintBoard(const Board& b, HDC dc) {
    paintPlate(b, dc);
    paintBus(b, dc);
    if (isTypeOnly(b))
        paintTypeColumn(b, dc);
    else
        paintColumn(b, dc);
    paintFoot(b, dc);
}

}  // namespace torv
