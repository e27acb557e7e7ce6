// The bytes the presenter sends to the X server per poll of a statistics
// window (a private Xvfb): one changed value, and every value changed.
// Before it sent only what changed, a poll cost the whole window image per
// changed value (about 2 MB for a full-screen statistics window).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "windows.h"
#include "winpresent.h"
#include "xvfb.h"

namespace {

void pump() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// A statistics window as the console shows one: 3 columns of 12 labelled
// counters in a 600x420 frame.
struct StatisticsWindow {
    HWND window = 0;
    std::vector<HWND> values;
    StatisticsWindow() {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = "BenchStatistics";
        RegisterClass(&wc);
        window = CreateWindow("BenchStatistics", "Ethernet Statistics", WS_POPUP | WS_CAPTION | WS_SYSMENU, 10, 10,
                              600, 420, 0, 0, 0, nullptr);
        for (int i = 0; i < 36; ++i) {
            int x = 10 + (i / 12) * 195, y = 10 + (i % 12) * 30;
            CreateWindow("static", "Counter:", WS_CHILD | WS_VISIBLE, x, y, 90, 16, window, 0, 0, nullptr);
            values.push_back(CreateWindow("static", "0", WS_CHILD | WS_VISIBLE | WS_BORDER | SS_RIGHT, x + 95, y,
                                          90, 18, window, (HMENU)(100 + i), 0, nullptr));
        }
        ShowWindow(window, SW_SHOW);
        pump();
    }
    ~StatisticsWindow() { DestroyWindow(window); }
};

void BM_PresenterBytesPerPoll(benchmark::State& state) {
    wintest::Xvfb server;
    if (server.name().empty() || !hubwin::startPresenter(server.name().c_str())) {
        state.SkipWithError("no Xvfb");
        return;
    }
    {
        StatisticsWindow w;
        const int changed = static_cast<int>(state.range(0));
        uint64_t before = hubwin::presenterBytesSent();
        long polls = 0, n = 0;
        for (auto _ : state) {
            for (int i = 0; i < changed; ++i) {
                char text[16];
                std::snprintf(text, sizeof text, "%ld", ++n);
                SetWindowText(w.values[static_cast<size_t>(i)], text);
            }
            pump();
            ++polls;
        }
        double perPoll = polls ? double(hubwin::presenterBytesSent() - before) / double(polls) : 0.0;
        state.counters["bytes_per_poll"] = perPoll;
        state.counters["window_image_bytes"] = 600.0 * 420.0 * 4.0;
    }
    hubwin::stopPresenter();
}
BENCHMARK(BM_PresenterBytesPerPoll)->Arg(1)->Arg(36)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
