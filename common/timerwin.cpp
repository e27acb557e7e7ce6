/*
 * Supplies the parts shared by windows that show three rows of three bars measured from a start
 * time, and the interval they run at. CreateTimerBars must come first: it numbers the bars 1 to 9,
 * row by row, and scaling and clearing find them again by these ids alone. One colour table serves
 * both the bars and the painted legend, so the two agree. Nothing is kept here between calls; the
 * state lives in the window's controls and in the caller's interval.
 */
#include "timerwin.h"

#include <handylib.h>
#include <widglib.h>

#include <cstdio>

namespace devwin {

namespace {
// A COLORREF holds red in its lowest byte, so 0xFF0000 is blue and not red.
constexpr COLORREF kTrio[3] = {0x00FF00, 0xFF0000, 0xFF00FF};  // green, blue, magenta
constexpr int kRowStep = 42;
} // namespace

long TimerIntervalFromIni(long longest) {
    char ini[129] = "";
    // Two steps: WIN.INI names the private file, and that file holds the interval. A missing entry
    // gives 1, and the result is kept within 1 and the longest.
    GetProfileString("OpenView", "ovinistring", " ", ini, 128);
    long seconds = long(GetPrivateProfileInt("OpenView", "BackgroundInterval", 1, ini));
    if (seconds < 1)
        seconds = 1;
    if (seconds > longest)
        seconds = longest;
    return seconds;
}

bool CreateTimerBars(HWND hwnd, HINSTANCE instance, int top, DWORD style) {
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k) {
            // Row 2, k 1 gets id 1 + 6 + 1 = 8 and sits 2 * 42 + 13 = 97 below top.
            HWND bar = WIDGCREATEBAR(instance, hwnd, WORD(1 + 3 * row + k), 73, top + kRowStep * row + 13 * k, 174,
                                     13, style, kTrio[k]);
            if (!bar)
                return false;
            WIDGBARSETRANGE(bar, 0, 100);
        }
    return true;
}

void ScaleTimerBars(HWND hwnd) {
    for (int row = 0; row < 3; ++row)
        WIDGBARTRIOSCALE(hwnd, WORD(1 + 3 * row), WORD(2 + 3 * row), WORD(3 + 3 * row));
}

void ShowTimerStart(HWND hwnd, int startDateId, int startTimeId) {
    char date[9], time[9];
    SetDlgItemText(hwnd, startDateId, HANDYDATENOW(date));
    SetDlgItemText(hwnd, startTimeId, HANDYTIMENOW(time));
}

void ClearTimerBars(HWND hwnd, int firstPeakCell, int startDateId, int startTimeId) {
    for (int id = 1; id <= 9; ++id) {
        HWND bar = GetDlgItem(hwnd, id);
        WIDGBARSETRANGE(bar, 0, 0);
        WIDGBARSETVALUE(bar, 0);
    }
    ShowTimerStart(hwnd, startDateId, startTimeId);
    // A first peak cell of 0 means that the window has no such cells, and the loop does not run.
    for (int row = 0; firstPeakCell && row < 3; ++row)
        SetDlgItemText(hwnd, firstPeakCell + row, " ");
}

void PaintTimerFrames(HWND hwnd, int dy) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    static const RECT kFrames[] = {{60, 200, 118, 250}, {73, 73, 249, 114}, {73, 115, 249, 156}, {73, 157, 249, 198},
                                   {1, 73, 73, 114},    {1, 115, 73, 156},  {1, 157, 73, 198}};
    for (RECT r : kFrames) {
        // The loop works on a copy, so the static table keeps its positions for the next paint.
        OffsetRect(&r, 0, dy);
        FrameRect(dc, &r, black);
    }
    static const RECT kLegend[3] = {{2, 202, 14, 212}, {2, 218, 14, 228}, {2, 234, 14, 244}};
    for (int k = 0; k < 3; ++k) {
        // The black stock brush stands in when a brush cannot be made.
        HBRUSH brush = CreateSolidBrush(kTrio[k]);
        RECT r = kLegend[k];
        OffsetRect(&r, 0, dy);
        FillRect(dc, &r, brush ? brush : black);
        if (brush)
            DeleteObject(brush);
    }
    EndPaint(hwnd, &ps);
}

// False means cancelled or out of range; the field and the caller's seconds then stay as they
// were.
bool PromptTimerInterval(HINSTANCE instance, HWND hwnd, int intervalId, long& seconds, long longest) {
    char text[9] = "";
    GetDlgItemText(hwnd, intervalId, text, sizeof text);
    if (WIDGPROMPTTIME(instance, hwnd, text, "New Timer Interval:") != 1)
        return false;
    // An interval of 0 would rate everything 0 and tick without pause; the
    // requests' signed 16-bit period carries no more than the longest.
    const DWORD entered = HANDYTEXTTOSECONDS(text);
    if (entered < 1 || entered > DWORD(longest)) {
        char range[64];
        // A longest of 32767 seconds reads 9:06:07 here.
        std::snprintf(range, sizeof range, "Value must be between 0:00:01 and %ld:%02ld:%02ld.", longest / 3600,
                      longest / 60 % 60, longest % 60);
        MessageBox(hwnd, range, "New Timer Interval", MB_OK | MB_ICONSTOP);
        return false;
    }
    SetDlgItemText(hwnd, intervalId, text);
    seconds = long(entered);
    return true;
}

} // namespace devwin
