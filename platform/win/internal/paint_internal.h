// How windows map onto the surfaces they are drawn on. Every top-level
// window has a backing image of its whole rectangle; its children draw
// into the same image, clipped to their parents' client areas.
#pragma once

#include <memory>
#include <vector>

#include "internal/gdi_internal.h"
#include "internal/window.h"

namespace hubwin::internal {

HWND topLevelOf(HWND hwnd);
// The backing image of a top-level window (made or resized on demand).
std::shared_ptr<Surface> surfaceOf(HWND top);
// Where the window's rectangle and client area lie in its top-level's image.
RECT windowRectInSurface(HWND hwnd);
RECT clientRectInSurface(HWND hwnd);
// The part of the client area not cut off by an ancestor.
RECT visibleClientInSurface(HWND hwnd);

// Paints every pending update of the window and its descendants now.
void paintTree(HWND hwnd);

// Marks the frame (caption, borders, menu bar) for drawing at the next paint.
void invalidateFrame(HWND hwnd);

// Draws a window's frame into a DC on its top-level's image.
void drawFrame(HWND hwnd);

// Told whenever a top-level window's image changed (the presenter shows it).
struct PaintListener {
    void (*imageChanged)(HWND top) = nullptr;
    void (*windowGone)(HWND top) = nullptr;
    void (*visibilityChanged)(HWND top, bool visible) = nullptr;
};
PaintListener& paintListener();

// The parts of a top-level window's image drawn since they were last
// taken (image coordinates); the presenter sends only those.
std::vector<RECT> takeChangedRects(HWND top);

// The font a window draws its text with: the one WM_SETFONT gave it, or
// the system font.
HFONT windowFont(HWND hwnd);

}  // namespace hubwin::internal
