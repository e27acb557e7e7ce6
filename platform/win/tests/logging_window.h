// A window class for tests: every message it gets is logged, and a test
// may answer any of them itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "windows.h"
#include "wintest.h"

namespace wintest_support {

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// What the test answers; return false to fall through to DefWindowProc.
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;

std::vector<Logged>& log();
Handler& handler();
// Registers "TestWindow" (global, 16 extra bytes) once per process.
void registerTestClass();
HWND createTop(const char* caption = "top", DWORD style = WS_POPUP, HWND owner = 0);
HWND createChild(HWND parent, int id, DWORD style = WS_CHILD);
// The messages of one window, in order, keeping only those in `only`.
std::vector<UINT> messagesOf(HWND hwnd, const std::vector<UINT>& only);
// "hwnd:msg" for each logged message in `only`, for order checks across windows.
std::vector<std::pair<HWND, UINT>> sequence(const std::vector<UINT>& only);

// A test of windows: a harness session, an empty log, no handler (and
// none left behind to reach a finished test's variables).
class LoggingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        log().clear();
        handler() = nullptr;
    }
    void TearDown() override { handler() = nullptr; }
    wintest::Session session;
};

}  // namespace wintest_support
