// "helvtext", the text label, and "widgtextbox", the clickable text panel.
#include <string>

#include "common.h"
#include "hubwin.h"
#include "widglib.h"

namespace widglib {

namespace {

constexpr DWORD kAlignMask = 0x03;  // 0 left, 1 centred, 2 right
constexpr DWORD kNoPrefix = 0x80;
constexpr int kTextInset = 2;

// GetWindowText writes a NUL as well, so the string gets one character more for the call and is
// then cut back to the text itself.
std::string windowText(HWND hwnd) {
    int length = GetWindowTextLength(hwnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowText(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

UINT alignOf(DWORD style) {
    switch (style & kAlignMask) {
    case 1: return DT_CENTER;
    case 2: return DT_RIGHT;
    // The unassigned value 3 is treated as left-aligned too.
    default: return DT_LEFT;
    }
}

// Painting and measuring both take their format from here, which keeps labelOverflow's result true
// to what drawText puts on the screen.
UINT textFormat(const std::string& text, UINT align, bool noPrefix) {
    UINT format = align | (noPrefix ? DT_NOPREFIX : 0);
    // Texts with line breaks (two-line headings) are laid out as lines;
    // one line is centred vertically.
    format |= text.find('\n') == std::string::npos ? (DT_SINGLELINE | DT_VCENTER) : DT_WORDBREAK;
    return format;
}

// Takes the rectangle by value, so the inset below does not reach the caller.
void drawText(HWND hwnd, HDC dc, RECT r, UINT align, bool noPrefix) {
    const Look& look = lookOf(hwnd);
    std::string text = windowText(hwnd);
    HGDIOBJ oldFont = SelectObject(dc, fontOf(hwnd));
    SetBkMode(dc, TRANSPARENT);
    COLORREF colour = look.hasText ? look.text : GetSysColor(COLOR_WINDOWTEXT);
    // Comes after the control's own colour is chosen, so a disabled control is grey whatever
    // WIDGSETTEXTCOLOR has set.
    if (!IsWindowEnabled(hwnd)) colour = GetSysColor(COLOR_GRAYTEXT);
    SetTextColor(dc, colour);
    InflateRect(&r, -kTextInset, 0);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, textFormat(text, align, noPrefix));
    SelectObject(dc, oldFont);
}

// What of a label's text its room cannot show, for the tests that look
// for clipped texts.
void labelOverflow(HWND hwnd, std::vector<hubwin::OverflowingText>& out) {
    std::string text = windowText(hwnd);
    if (text.empty()) return;
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    RECT r;
    GetClientRect(hwnd, &r);
    // The same inset as in drawText, so the room measured is the room painted.
    InflateRect(&r, -kTextInset, 0);
    RECT need = r;
    HDC dc = GetDC(hwnd);
    HGDIOBJ oldFont = SelectObject(dc, fontOf(hwnd));
    UINT format = textFormat(text, alignOf(style), (style & kNoPrefix) != 0);
    // DT_CALCRECT draws nothing and changes need to the size the text takes. The control's font
    // must be selected by then, or the sizes would belong to another font.
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &need, format | DT_CALCRECT);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
    int w = need.right - need.left, h = need.bottom - need.top;
    // The text shows whole when its glyphs fit: the leading of the cell
    // above them (its first line's, or the centred line's) may fall outside.
    h -= tm.tmInternalLeading;
    int roomWidth = r.right - r.left, roomHeight = r.bottom - r.top;
    // Text 16 pixels high with 3 of internal leading counts as 13, so it passes in a room 14 high.
    // Exceeding either dimension is enough for an entry.
    if (w > roomWidth || h > roomHeight) out.push_back({hwnd, "helvtext", text, w, h, roomWidth, roomHeight});
}

void fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// An explicit colour wins over the white of a bordered label, and that wins over the parent's
// background. One of them must cover the area, since the erase message does nothing and the old
// text would show through.
void paintLabel(HWND hwnd, HDC dc, const RECT& r) {
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    const Look& look = lookOf(hwnd);
    // Bordered labels are value fields on white; plain ones lie on their
    // parent's background.
    if (look.hasBackground)
        fill(dc, r, look.background);
    else if (style & WS_BORDER)
        fill(dc, r, RGB(255, 255, 255));
    else
        hubwin::paintParentBackground(hwnd, dc);  // the old text goes first
    drawText(hwnd, dc, r, alignOf(style), (style & kNoPrefix) != 0);
}

LRESULT CALLBACK labelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return paintedControlMessage(hwnd, msg, wParam, lParam, paintLabel, nullptr);
}

std::map<HWND, Press>& textBoxPresses() {
    static auto* p = new std::map<HWND, Press>;
    return *p;
}

void paintTextBox(HWND hwnd, HDC dc, const RECT& client) {
    RECT r = client;
    const Look& look = lookOf(hwnd);
    // Without a colour of its own the panel takes the button face, unlike a label, which falls
    // back on white or its parent.
    fill(dc, r, look.hasBackground ? look.background : GetSysColor(COLOR_BTNFACE));
    // A sunken one-pixel edge.
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ old = SelectObject(dc, dark);
    MoveTo(dc, r.left, r.bottom - 1);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    // The position carries over from the top right corner, so the light pen draws the right and
    // bottom edges from there.
    SelectObject(dc, light);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(dark);
    DeleteObject(light);
    // While the button is held inside, the text moves one pixel right and down. The edge is
    // already drawn and stays put. pressMessage repaints whenever inside changes, which moves the
    // text back.
    if (textBoxPresses()[hwnd].inside) OffsetRect(&r, 1, 1);
    // Prefixes are off, so an ampersand in the text is shown as it is.
    drawText(hwnd, dc, r, DT_CENTER, true);
}

LRESULT CALLBACK textBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // Must come before commonMessage, which answers WM_NCDESTROY and returns. That return also
    // keeps the index operator below from making a new entry for the dying window.
    if (msg == WM_NCDESTROY) textBoxPresses().erase(hwnd);
    if (commonMessage(hwnd, msg, wParam, lParam, &result)) return result;
    // Reached only by messages commonMessage has left alone. The table entry is created with the
    // first of them.
    if (pressMessage(hwnd, msg, lParam, textBoxPresses()[hwnd])) return 0;
    if (msg == WM_PAINT) {
        paintWhole(hwnd, paintTextBox);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The chain stops at the first class that fails to register, so the overflow measure is set only
// when both exist. The comma expression makes the last term true whatever the call returns.
[[maybe_unused]] const bool kRegistered =
    registerWidgClass("helvtext", labelProc) && registerWidgClass("widgtextbox", textBoxProc) &&
    (hubwin::setTextOverflowMeasure("helvtext", labelOverflow), true);

}  // namespace

}  // namespace widglib

HWND WIDGCREATETEXTBOX(HINSTANCE instance, HWND parent, LPCSTR text, WORD id, int x, int y,
                       int width, int height) {
    // For a child window the menu argument carries the control id, which notifyParent sends to the
    // parent with WM_COMMAND on a click.
    return CreateWindow("widgtextbox", text, WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                        static_cast<HMENU>(id), instance, nullptr);
}
