#include "textview.h"

#include <map>

#include "handylib.h"

namespace handylib::internal {

namespace {

constexpr const char* kClassName = "HandyTextView";
constexpr int kWidth = 440;
constexpr int kHeight = 320;

std::map<HWND, std::string>& bodies() {
    static auto* b = new std::map<HWND, std::string>;
    return *b;
}

constexpr int kMargin = 8;

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    RECT r;
    GetClientRect(hwnd, &r);
    InflateRect(&r, -kMargin, -kMargin);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(dc, TRANSPARENT);
    const std::string& body = bodies()[hwnd];
    DrawText(dc, body.c_str(), static_cast<int>(body.size()), &r,
             DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK textViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_NCDESTROY:
        bodies().erase(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool registerClass() {
    WNDCLASS probe;
    if (GetClassInfo(0, kClassName, &probe)) return true;
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = textViewProc;
    wc.hbrBackground = static_cast<HBRUSH>(5 + 1);  // the window colour
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) != 0;
}

}  // namespace

HWND openTextView(HWND owner, const std::string& caption, const std::string& body) {
    if (!registerClass()) return 0;
    POINT at = HANDYNEXTWINDOWPOS();
    HWND view = CreateWindow(kClassName, caption.c_str(), WS_OVERLAPPEDWINDOW, at.x, at.y, kWidth,
                             kHeight, IsWindow(owner) ? owner : 0, 0, 0, nullptr);
    if (!view) return 0;
    bodies()[view] = body;
    ShowWindow(view, SW_SHOW);
    return view;
}

void setTextView(HWND view, const std::string& caption, const std::string& body) {
    if (!IsWindow(view)) return;
    SetWindowText(view, caption.c_str());
    bodies()[view] = body;
    InvalidateRect(view, nullptr, TRUE);
}

std::string textViewBody(HWND view) {
    auto it = bodies().find(view);
    return it == bodies().end() ? std::string() : it->second;
}

}  // namespace handylib::internal
