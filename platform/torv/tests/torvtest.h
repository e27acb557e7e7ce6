// The holder window of the board tests (a status window's stand-in that
// records what its boards tell it) and the libraries standing for the
// boards' callers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "torv.h"
#include "torvread.h"
#include "wingdi.h"
#include "wintest.h"

namespace torvtest {

struct Told {
    WORD item;
    WORD port;
    WORD slot;
};

inline std::vector<Told>& told() {
    static std::vector<Told> t;
    return t;
}

// When set, the holder destroys the board that told it something, as a
// holder closing a slot's control in answer would.
inline bool& destroyOnTold() {
    static bool d = false;
    return d;
}

// WM_COMMANDs the holder got (the boards send none).
inline int& commandsSeen() {
    static int n = 0;
    return n;
}

// ORLN frames its face without bevels; the other holders draw a chassis.
inline bool& orlnFace() {
    static bool orln = false;
    return orln;
}

// The chassis face the holders draw themselves: bevels and a framed face.
inline void paintChassis(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (orlnFace()) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 4, 42, 222, 276);
        SelectObject(dc, old);
        EndPaint(hwnd, &ps);
        return;
    }
    HGDIOBJ ob = SelectObject(dc, GetStockObject(GRAY_BRUSH));
    POINT top[] = {{1, 56}, {219, 56}, {229, 66}, {11, 66}};
    POINT left[] = {{1, 56}, {1, 289}, {11, 299}, {11, 66}};
    Polygon(dc, top, 4);
    Polygon(dc, left, 4);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 11, 66, 229, 300);
    SelectObject(dc, ob);
    EndPaint(hwnd, &ps);
}

inline LRESULT CALLBACK holderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == TORVM_MENUCOMMAND) {
        told().push_back(Told{wParam, LOWORD(lParam), HIWORD(lParam)});
        if (destroyOnTold()) DestroyWindow(GetDlgItem(hwnd, HIWORD(lParam) - 1));
        return 0;
    }
    if (msg == WM_COMMAND) ++commandsSeen();
    if (msg == WM_PAINT) {
        paintChassis(hwnd);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A caller's library by name ("TORVBRX.DLL", ...), freed with the test.
class Module {
public:
    explicit Module(const char* name) : instance_(LoadLibrary(name)) {}
    ~Module() {
        if (instance_ >= 32) FreeLibrary(instance_);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    HINSTANCE get() const { return instance_; }

private:
    HINSTANCE instance_;
};

class BoardTest : public ::testing::Test {
protected:
    BoardTest() {
        told().clear();
        commandsSeen() = 0;
        destroyOnTold() = false;
        orlnFace() = false;
        hubwin::clearRecordedMenus();
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = holderProc;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "TorvHolder";
        RegisterClass(&wc);
        holder = CreateWindow("TorvHolder", "Status", WS_POPUP | WS_VISIBLE, 0, 0, 240, 310, 0, 0,
                              0, nullptr);
    }
    // The board of `slot` at its place in a full chassis, shown.
    HWND board(WORD slot, HINSTANCE instance = 0, WORD callerKind = TORV_CALLER_BRX,
               WORD flag = 0) {
        HWND b = TORVCREATEBOARD(instance, holder, static_cast<WORD>(slot - 1),
                                 201 - 27 * (slot - 1), 66, slot, callerKind, flag);
        if (b) ShowWindow(b, SW_SHOWNA);
        return b;
    }
    static torv::ShownBoard shown(HWND b) {
        torv::ShownBoard s;
        EXPECT_TRUE(torv::shownBoard(b, s));
        return s;
    }
    static std::string refDir() {
        return std::string(std::getenv("HUBDESK_SOURCE_DIR")) + "/platform/torv/tests/reference";
    }
    wintest::Session session;
    HWND holder = 0;
};

// The y of the middle of row `row` of a board showing `rows` rows.
inline int rowY(int row, int rows = 12) {
    int h = std::min(14, 168 / rows);
    return 39 + row * h + h / 2;
}

}  // namespace torvtest
