// The text view: a plain window whose client area is a read-only
// multi-line field, so that long help topics scroll.
#include "textview.h"

#include <map>

#include "handylib.h"

namespace handylib::internal {

namespace {

constexpr const char* kClassName = "HandyTextView";
constexpr int kWidth = 440;
constexpr int kHeight = 320;
constexpr int kFieldId = 1;

// Keeps each view's text as it was given, because the field holds a copy with converted line ends.
// The map is not destroyed at exit, so a view closing late can still erase its entry.
std::map<HWND, std::string>& bodies() {
    static auto* b = new std::map<HWND, std::string>;
    return *b;
}

// The field's lines end in CR LF.
std::string fieldText(const std::string& body) {
    std::string text;
    for (char c : body) {
        // "a\nb" becomes "a\r\nb"; the body is expected to use bare LF, as a CR before it is not
        // looked for.
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

void fitField(HWND view) {
    RECT r;
    GetClientRect(view, &r);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    MoveWindow(GetDlgItem(view, kFieldId), 0, 0, r.right, r.bottom, TRUE);
}

LRESULT CALLBACK textViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        RECT r;
        GetClientRect(hwnd, &r);
        HWND field = CreateWindow("edit", "",
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
                                  0, 0, r.right, r.bottom, hwnd, static_cast<HMENU>(kFieldId), 0,
                                  nullptr);
        // Answering -1 to WM_CREATE makes CreateWindow fail, so openTextView answers 0 instead of
        // showing a view without its field.
        if (!field) return -1;
        SendMessage(field, WM_SETFONT, static_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), 0);
        return 0;
    }
    case WM_SIZE:
        fitField(hwnd);
        return 0;
    case WM_NCDESTROY:
        // Dropped with the window, so that a later window given the same handle does not inherit
        // the old text.
        bodies().erase(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Looks for the class first, because registering the same name again would fail and openTextView
// calls this for each view.
bool registerClass() {
    WNDCLASS probe;
    if (GetClassInfo(0, kClassName, &probe)) return true;
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = textViewProc;
    // A system colour used as a class brush is given as its index plus one.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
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
    // The text is set while the view is still hidden, so it does not first appear empty.
    setTextView(view, caption, body);
    ShowWindow(view, SW_SHOW);
    return view;
}

void setTextView(HWND view, const std::string& caption, const std::string& body) {
    // A body stored for a dead window would stay in the map, since no WM_NCDESTROY would come to
    // erase it.
    if (!IsWindow(view)) return;
    SetWindowText(view, caption.c_str());
    bodies()[view] = body;
    SetDlgItemText(view, kFieldId, fieldText(body).c_str());
}

std::string textViewBody(HWND view) {
    // Uses find rather than indexing, so that asking about an unknown window adds no entry and
    // gives an empty string.
    auto it = bodies().find(view);
    return it == bodies().end() ? std::string() : it->second;
}

}  // namespace handylib::internal
