// PNG pictures of windows: the window's part of its top-level image after
// every pending paint of the tree is done.
#include <cairo.h>

#include "internal/paint_internal.h"
#include "internal/window.h"
#include "windows.h"
#include "winsnapshot.h"

namespace hubwin {

bool saveWindowPng(HWND hwnd, const std::string& path) {
    if (!internal::findWindow(hwnd)) return false;
    HWND top = internal::topLevelOf(hwnd);
    std::shared_ptr<internal::Surface> surface = internal::surfaceOf(top);
    internal::paintTree(top);
    surface = internal::surfaceOf(top);
    RECT r = internal::windowRectInSurface(hwnd);
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    cairo_surface_flush(surface->surface);
    cairo_surface_t* crop = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(crop);
    cairo_set_source_surface(cr, surface->surface, -r.left, -r.top);
    cairo_paint(cr);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(crop, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(crop);
    return ok;
}

}  // namespace hubwin
