// The time to paint a 640x480 window holding 300 child controls, every
// part of it (frame, background, each control) drawn again.
#include <benchmark/benchmark.h>

#include <string>

#include "windows.h"
#include "winsnapshot.h"

namespace {

// Handles nothing itself, so the frame and the background are the default drawing, with the class
// brush.
LRESULT CALLBACK framedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A 20 x 15 grid of controls of every kind the windows use most.
HWND makeWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = framedProc;
    // A system colour stands in for a brush as its index plus one, because a null brush would mean
    // no background.
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "BenchWindow";
    RegisterClass(&wc);
    HWND w = CreateWindow("BenchWindow", "300 controls", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 640, 480,
                          0, 0, 0, nullptr);
    struct Kind {
        const char* cls;
        DWORD style;
        const char* text;
    };
    static const Kind kinds[] = {
        {"button", BS_PUSHBUTTON, "OK"},   {"static", SS_LEFT, "Label"},
        {"edit", WS_BORDER, "1234"},        {"button", BS_AUTOCHECKBOX, "On"},
        {"button", BS_AUTORADIOBUTTON, "A"}, {"static", SS_BLACKFRAME, ""},
    };
    for (int i = 0; i < 300; ++i) {
        const Kind& k = kinds[i % 6];
        // Control 25 stands in column 5, row 1, at 157, 31. The steps of 31 and 29 exceed the
        // control size of 29 x 25, so no two overlap, and the last one ends at 620, 433.
        int x = 2 + (i % 20) * 31, y = 2 + (i / 20) * 29;
        CreateWindow(k.cls, k.text, WS_CHILD | WS_VISIBLE | k.style, x, y, 29, 25, w, (HMENU)(100 + i), 0,
                     nullptr);
    }
    // Has no WS_VISIBLE, so it stays hidden and is not one of the 300.
    CreateWindow("listbox", "", WS_CHILD | WS_BORDER | WS_VSCROLL, 0, 0, 10, 10, w, (HMENU)99, 0, nullptr);
    ShowWindow(w, SW_SHOWNA);
    return w;
}

void BM_PaintWindowWith300Controls(benchmark::State& state) {
    HWND w = makeWindow();
    // A first full drawing before the clock starts keeps one-time work out of the figure.
    RedrawWindow(w, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (auto _ : state) {
        // RDW_UPDATENOW makes the painting happen inside the call; without it the loop would
        // mostly time the marking of regions.
        RedrawWindow(w, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    state.SetLabel("640x480, 300 child controls");
    // Takes the child controls with it.
    DestroyWindow(w);
}
BENCHMARK(BM_PaintWindowWith300Controls)->Unit(benchmark::kMillisecond);

void BM_SaveWindowPicture(benchmark::State& state) {
    HWND w = makeWindow();
    std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/bench_paint.png";
    for (auto _ : state) {
        // Marks the client area for drawing again, background included, before each picture.
        InvalidateRect(w, nullptr, TRUE);
        benchmark::DoNotOptimize(hubwin::saveWindowPng(w, path));
    }
    // Every iteration writes to the same path, so one file is left to delete.
    std::remove(path.c_str());
    DestroyWindow(w);
}
BENCHMARK(BM_SaveWindowPicture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
