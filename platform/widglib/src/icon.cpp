// "widgicon": an icon cell. Its window text names an icon resource of the
// module it was created for; window word 4 holds a port label drawn over
// the icon's lower right (both bytes the same letter: that letter; high
// byte 0: the number; 255: nothing).
#include <cstdio>
#include <string>

#include "common.h"
#include "widglib.h"

namespace widglib {

namespace {

constexpr int kLabelWord = 4;
// The label word takes bytes 4 and 5, so this must stay at least 6.
constexpr int kExtraBytes = 6;
constexpr int kIconSize = 32;
constexpr WORD kNoLabel = 255;

std::map<HWND, Press>& presses() {
    static auto* p = new std::map<HWND, Press>;
    return *p;
}

// 0x4141 gives "A", 0x0005 gives "5" and 0x4142 gives nothing. kNoLabel has to be tested before
// the number case, because its high byte is 0 and it would show as "255".
std::string labelText(WORD label) {
    BYTE low = LOBYTE(label), high = HIBYTE(label);
    if (label == kNoLabel) return {};
    if (high == low && high >= 'A' && high <= 'Z') return std::string(1, static_cast<char>(high));
    if (high == 0) return std::to_string(low);
    return {};
}

void paintIcon(HWND hwnd, HDC dc, const RECT& r) {
    HBRUSH ground = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(dc, &r, ground);
    DeleteObject(ground);
    char name[64];
    GetWindowText(hwnd, name, sizeof name);
    HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE));
    // With no name, or when LoadIcon finds no such resource, the cell shows only its background
    // and label.
    if (HICON icon = *name ? LoadIcon(instance, name) : 0) {
        // Centres the icon. In a cell smaller than 32 pixels the offset turns negative and the
        // icon is cut evenly: a width of 20 gives -6.
        DrawIcon(dc, (r.right - kIconSize) / 2, (r.bottom - kIconSize) / 2, icon);
        DestroyIcon(icon);
    }
    std::string label = labelText(GetWindowWord(hwnd, kLabelWord));
    if (label.empty()) return;
    HGDIOBJ oldFont = SelectObject(dc, fontOf(hwnd));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // Anchors the text by its lower right corner, so longer numbers grow to the left and stay in
    // the cell.
    SetTextAlign(dc, TA_RIGHT | TA_BOTTOM);
    TextOut(dc, r.right - 1, r.bottom - 1, label.c_str(), static_cast<int>(label.size()));
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK iconProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCDESTROY) presses().erase(hwnd);
    // Messages that belong to a press end here, and the rest go on to the shared procedure.
    if (msg != WM_PAINT && msg != WM_ERASEBKGND && pressMessage(hwnd, msg, lParam, presses()[hwnd]))
        return 0;
    return paintedControlMessage(hwnd, msg, wParam, lParam, paintIcon, nullptr);
}

[[maybe_unused]] const bool kRegistered = registerWidgClass("widgicon", iconProc, kExtraBytes);

}  // namespace

}  // namespace widglib

HWND WIDGCREATEICONCTRL(HINSTANCE instance, HWND parent, LPCSTR iconName, WORD id, int x, int y,
                        int width, int height) {
    HWND cell = CreateWindow("widgicon", iconName, WS_CHILD | WS_VISIBLE, x, y, width, height,
                             parent, static_cast<HMENU>(id), instance, nullptr);
    // Extra window bytes start at zero, which labelText would show as the number 0, so a new cell
    // is explicitly marked as having no label.
    if (cell) SetWindowWord(cell, widglib::kLabelWord, widglib::kNoLabel);
    return cell;
}
