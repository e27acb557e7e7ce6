// Steps that drive a modal box of the tests: each runs on the box once its
// modal loop has nothing left to do.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "windows.h"
#include "wintest.h"

namespace dialogsteps {

constexpr int kEditField = 101;  // the entry field of the prompts

inline void whenIdle(std::vector<std::function<void(HWND)>> steps) {
    auto pending = std::make_shared<std::vector<std::function<void(HWND)>>>(std::move(steps));
    wintest::onStarved([pending]() {
        HWND box = wintest::findTopLevel("#32770");
        if (!box || pending->empty()) return false;
        auto step = pending->front();
        pending->erase(pending->begin());
        step(box);
        return true;
    });
}

inline std::function<void(HWND)> type(const char* text) {
    return [text](HWND box) { SetDlgItemText(box, kEditField, text); };
}

inline std::function<void(HWND)> press(int id) {
    return [id](HWND box) {
        PostMessage(box, WM_COMMAND, static_cast<WPARAM>(id),
                    MAKELPARAM(GetDlgItem(box, id), BN_CLICKED));
    };
}

}  // namespace dialogsteps
