/*
 * Provides the window class whose messages tests record. A window made here appends each message
 * it gets to one process-wide log, then offers it to the current handler, and the query functions
 * filter that log in arrival order. Log and handler outlive a test, so they must be reset between
 * tests.
 */
#include "logging_window.h"

#include <algorithm>

namespace wintest_support {

namespace {
LRESULT CALLBACK testProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Logged before the handler runs, so answered messages are recorded too, and messages sent
    // from inside the handler follow the one that caused them.
    log().push_back(Logged{hwnd, msg, wParam, lParam});
    LRESULT r = 0;
    if (handler() && handler()(hwnd, msg, wParam, lParam, r)) return r;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
}  // namespace

std::vector<Logged>& log() {
    static std::vector<Logged> l;
    return l;
}

Handler& handler() {
    static Handler h;
    return h;
}

void registerTestClass() {
    static bool done = false;
    if (done) return;
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = testProc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = "TestWindow";
    // Set only on success, so a failed registration is tried again at the next call.
    done = RegisterClass(&wc) != 0;
}

HWND createTop(const char* caption, DWORD style, HWND owner) {
    registerTestClass();
    return CreateWindow("TestWindow", caption, style, 10, 20, 200, 100, owner, 0, 0, nullptr);
}

HWND createChild(HWND parent, int id, DWORD style) {
    registerTestClass();
    // WS_CHILD is added here, so a caller may pass just WS_VISIBLE.
    return CreateWindow("TestWindow", "", style | WS_CHILD, 1, 2, 30, 40, parent,
                        static_cast<HMENU>(id), 0, nullptr);
}

std::vector<UINT> messagesOf(HWND hwnd, const std::vector<UINT>& only) {
    std::vector<UINT> out;
    for (const Logged& l : log())
        if (l.hwnd == hwnd && std::find(only.begin(), only.end(), l.msg) != only.end())
            out.push_back(l.msg);
    return out;
}

std::vector<std::pair<HWND, UINT>> sequence(const std::vector<UINT>& only) {
    std::vector<std::pair<HWND, UINT>> out;
    for (const Logged& l : log())
        if (std::find(only.begin(), only.end(), l.msg) != only.end()) out.emplace_back(l.hwnd, l.msg);
    return out;
}

}  // namespace wintest_support
