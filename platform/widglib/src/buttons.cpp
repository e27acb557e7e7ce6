// "shadow", the raised button, and the pop buttons "poptext", "popdate"
// and "poptime" that open a prompt beside a value field.
#include <cmath>
#include <string>

#include "common.h"
#include "widglib.h"

namespace widglib {

namespace {

constexpr int kSwatchWidth = 6;
constexpr int kStandardButtonWidth = 56;
constexpr int kStandardButtonHeight = 21;

enum class Glyph { None, Ellipsis, Calendar, Clock };

// Indexing this map creates a missing entry, so a button needs no set-up before its first message.
std::map<HWND, Press>& presses() {
    static auto* p = new std::map<HWND, Press>;
    return *p;
}

// Captions longer than 255 characters are cut to fit the buffer with its terminator.
std::string windowText(HWND hwnd) {
    char text[256];
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

// Glyphs have a fixed pixel size around the centre of the rectangle, so they do not scale with the
// button. Disabled buttons use the system grey as ink.
void drawGlyph(HDC dc, RECT r, Glyph glyph, bool enabled) {
    COLORREF ink = enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT);
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HBRUSH brush = CreateSolidBrush(ink);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    switch (glyph) {
    case Glyph::Ellipsis:
        // Offsets -4, 0 and 4 stack three dots vertically. FillRect leaves out the right and
        // bottom edges, so each dot is 2 by 2 pixels.
        for (int dy = -4; dy <= 4; dy += 4) {
            RECT dot{cx - 1, cy + dy - 1, cx + 1, cy + dy + 1};
            FillRect(dc, &dot, brush);
        }
        break;
    case Glyph::Calendar: {
        // A sheet with its binding line and a grid of days.
        RECT sheet{cx - 6, cy - 5, cx + 7, cy + 6};
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, sheet.left, sheet.top, sheet.right, sheet.bottom);
        SelectObject(dc, oldBrush);
        RECT band{sheet.left, sheet.top, sheet.right, sheet.top + 3};
        FillRect(dc, &band, brush);
        // The bounds leave the frame untouched and give nine dots: columns at cx - 3, cx and cx +
        // 3, rows at cy, cy + 2 and cy + 4.
        for (int gx = sheet.left + 3; gx < sheet.right - 1; gx += 3)
            for (int gy = sheet.top + 5; gy < sheet.bottom - 1; gy += 2) SetPixel(dc, gx, gy, ink);
        break;
    }
    case Glyph::Clock: {
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Ellipse(dc, cx - 6, cy - 6, cx + 7, cy + 7);
        SelectObject(dc, oldBrush);
        MoveTo(dc, cx, cy);
        LineTo(dc, cx, cy - 4);
        MoveTo(dc, cx, cy);
        LineTo(dc, cx + 3, cy + 1);
        break;
    }
    case Glyph::None:
        break;
    }
    // The pen has to leave the device context before it can be deleted. The ink brush was only
    // passed to FillRect, never selected, so it needs no such step.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Draws the face first, then either a glyph or the caption. Glyph buttons return early and ignore
// the window text and look colours, so both exits must call EndPaint.
void paintButton(HWND hwnd, Glyph glyph) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    bool pressed = presses()[hwnd].inside;
    drawRaisedFace(dc, r, pressed);
    // Shifting the content one pixel right and down makes the button appear to sink while it is
    // pressed.
    if (pressed) OffsetRect(&r, 1, 1);
    bool enabled = IsWindowEnabled(hwnd) != 0;
    if (glyph != Glyph::None) {
        drawGlyph(dc, r, glyph, enabled);
        EndPaint(hwnd, &ps);
        return;
    }
    const Look& look = lookOf(hwnd);
    if (look.hasShadow) {
        // A legend: the series colour as a swatch and as the text colour.
        RECT swatch{r.left + 4, r.top + 4, r.left + 4 + kSwatchWidth, r.bottom - 4};
        HBRUSH b = CreateSolidBrush(look.shadow);
        FillRect(dc, &swatch, b);
        DeleteObject(b);
        // The caption is laid out only in the space right of the swatch, so the two cannot
        // overlap.
        r.left = swatch.right;
    }
    std::string text = windowText(hwnd);
    HGDIOBJ oldFont = SelectObject(dc, fontOf(hwnd));
    SetBkMode(dc, TRANSPARENT);
    // The shadow colour wins over the text colour, with black as the fallback. Disabling greys the
    // caption only; the swatch keeps its colour.
    COLORREF colour = look.hasShadow ? look.shadow : look.hasText ? look.text : RGB(0, 0, 0);
    SetTextColor(dc, enabled ? colour : GetSysColor(COLOR_GRAYTEXT));
    // Only the value 2 in the low two style bits aligns right; the other three values centre the
    // caption.
    UINT align = (GetWindowLong(hwnd, GWL_STYLE) & 0x03) == 2 ? DT_RIGHT : DT_CENTER;
    InflateRect(&r, -3, 0);
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX shows an ampersand as it
    // is instead of underlining the next letter.
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r,
             align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// Shared by the four window procedures, which differ only in their glyph. The order matters:
// commonMessage may answer a message first, then pressMessage, and only what both decline reaches
// the painting and default handling here.
LRESULT buttonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, Glyph glyph) {
    LRESULT result = 0;
    if (msg == WM_NCDESTROY) presses().erase(hwnd);
    if (commonMessage(hwnd, msg, wParam, lParam, &result)) return result;
    if (pressMessage(hwnd, msg, lParam, presses()[hwnd])) return 0;
    if (msg == WM_PAINT) {
        paintButton(hwnd, glyph);
        return 0;
    }
    // Answering 1 tells Windows that the background is done, so no separate erase flickers before
    // paintButton draws.
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK shadowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return buttonMessage(h, m, w, l, Glyph::None);
}
LRESULT CALLBACK popTextProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return buttonMessage(h, m, w, l, Glyph::Ellipsis);
}
LRESULT CALLBACK popDateProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return buttonMessage(h, m, w, l, Glyph::Calendar);
}
LRESULT CALLBACK popTimeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return buttonMessage(h, m, w, l, Glyph::Clock);
}

// Registration runs during static initialisation, before a window can be created. The chain stops
// at the first failure, leaving the later classes unregistered.
[[maybe_unused]] const bool kRegistered =
    registerWidgClass("shadow", shadowProc) && registerWidgClass("poptext", popTextProc) &&
    registerWidgClass("popdate", popDateProc) && registerWidgClass("poptime", popTimeProc);

}  // namespace

}  // namespace widglib

// A null class name gives 0 without trying to create a window.
HWND WIDGCREATEPOPBUTTON(HINSTANCE instance, HWND parent, LPCSTR className, WORD id, int x, int y,
                         int width, int height) {
    if (!className) return 0;
    return CreateWindow(className, "", WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                        static_cast<HMENU>(id), instance, nullptr);
}

// The instance comes from the parent, so the parent must be a valid window. WS_VISIBLE is not
// added here, unlike in WIDGCREATEPOPBUTTON, so the caller's style must include it for the button
// to show.
HWND WIDGCREATEBUTTONSIZED(HWND parent, LPCSTR text, int x, int y, int width, int height, WORD id,
                           DWORD style) {
    HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(parent, GWW_HINSTANCE));
    return CreateWindow("button", text, WS_CHILD | style, x, y, width, height, parent,
                        static_cast<HMENU>(id), instance, nullptr);
}

HWND WIDGCREATEBUTTON(HWND parent, LPCSTR text, int x, int y, WORD id, DWORD style) {
    return WIDGCREATEBUTTONSIZED(parent, text, x, y, widglib::kStandardButtonWidth,
                                 widglib::kStandardButtonHeight, id, style);
}
