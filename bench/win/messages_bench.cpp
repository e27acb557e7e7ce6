// How fast the window layer moves messages: sent (a direct call through
// the handle table) and posted (the queue, GetMessage, DispatchMessage).
#include <benchmark/benchmark.h>

#include "clock.h"
#include "windows.h"

namespace {

long g_handled = 0;

LRESULT CALLBACK countingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER) {
        ++g_handled;
        return wParam;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND benchWindow() {
    static HWND hwnd = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = countingProc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = "BenchWindow";
        RegisterClass(&wc);
        return CreateWindow("BenchWindow", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    }();
    return hwnd;
}

void BM_SendMessage(benchmark::State& state) {
    HWND w = benchWindow();
    for (auto _ : state) benchmark::DoNotOptimize(SendMessage(w, WM_USER, 1, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessage);

// Posts a batch, then takes and dispatches it, as a busy loop does.
void BM_PostGetDispatch(benchmark::State& state) {
    HWND w = benchWindow();
    const int batch = static_cast<int>(state.range(0));
    MSG msg;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) PostMessage(w, WM_USER, 1, i);
        for (int i = 0; i < batch; ++i) {
            GetMessage(&msg, 0, 0, 0);
            DispatchMessage(&msg);
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PostGetDispatch)->Arg(1)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
