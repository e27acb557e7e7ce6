// The alarm limits window's piece that other libraries compile: the four
// group frames of an alarm limits window.
#pragma once

#include "windows.h"

namespace brk3 {

// Paints the window (BeginPaint to EndPaint) with the four rectangles
// framed in the black stock brush.
void PaintAlarmFrames(HWND window, const RECT FAR* frames);

} // namespace brk3
