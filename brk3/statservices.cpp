// The timer statistics' new run and interval prompt, and a summary row's
// removal (statservices.h).
#include "statservices.h"

#include <faultlib.h>
#include <handylib.h>
#include <templatechain.h>
#include <timerwin.h>
#include <widglib.h>

#include <cstdint>

namespace brk3 {

namespace {
constexpr size_t kSampleSize = 32;
constexpr WORD kLowOnMemory = 1022;

HINSTANCE instanceOf(HWND window) { return static_cast<HINSTANCE>(GetWindowWord(window, GWW_HINSTANCE)); }
WORD levelOf(HWND window) { return LOWORD(GetWindowLong(window, GWL_STYLE)); }
} // namespace

void ResetTimerStats(HWND window) {
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(window, kTimerWordSample));
    if (!block)
        return;
    void* sample = GlobalLock(block);
    if (!sample) {
        FAULTSHOWID(instanceOf(window), kLowOnMemory, window);
        return;
    }
    HANDYMEMSET(sample, 0, kSampleSize);
    GlobalUnlock(block);
    devwin::ClearTimerBars(window, 0, kTimerIdStartDate, kTimerIdStartTime);
    const WORD level = levelOf(window);
    SetWindowWord(window, kTimerWordChain, kTimerIdle[level < 3 ? level : 2]);
    // A reply still outstanding belongs to the run that ended: it will not
    // be taken, so it is not waited for. A window a failure stopped stays
    // stopped.
    templatechain::DropOutstanding(window, kTimerWordOutstanding);
    SendMessage(window, WM_TIMER, 0, 0);
}

void AskTimerInterval(HWND window) {
    long seconds = 0;
    if (!devwin::PromptTimerInterval(instanceOf(window), window, kTimerIdInterval, seconds, kTimerLongestEntered))
        return;
    SetWindowLong(window, kTimerLongInterval, seconds);
    ResetTimerStats(window);
    HANDYSTOPTIMER(window);
    HANDYSTARTTIMER(window, DWORD(seconds));
}

void DestroySummaryRow(HWND window, int row) {
    if (row < 0 || row > 11)
        return;
    for (int id : {19 + row, 31 + row})
        if (HWND child = GetDlgItem(window, id))
            DestroyWindow(child);
}

} // namespace brk3
