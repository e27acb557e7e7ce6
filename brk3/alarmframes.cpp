// The four group frames of an alarm limits window (alarm.h).
#include "alarm.h"

namespace brk3 {

void PaintAlarmFrames(HWND window, const RECT FAR* frames) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)))
        for (int i = 0; i < 4; ++i)
            FrameRect(dc, &frames[i], black);
    EndPaint(window, &ps);
}

} // namespace brk3
