// PNG files of surfaces and their comparison.
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "internal/gdi_internal.h"
#include "winsnapshot.h"

namespace hubwin {
namespace {

// Owns one cairo surface and releases it at the end of the scope, which covers the early returns
// of the comparisons. Copying is barred because two owners would each destroy the same reference.
struct SurfaceRef {
    cairo_surface_t* s;
    explicit SurfaceRef(cairo_surface_t* surface) : s(surface) {}
    ~SurfaceRef() {
        if (s) cairo_surface_destroy(s);
    }
    SurfaceRef(const SurfaceRef&) = delete;
    SurfaceRef& operator=(const SurfaceRef&) = delete;
    // When a PNG cannot be read cairo gives back a surface in an error state and not null, so the
    // status has to be asked.
    bool ok() const { return s && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
};

// Rows are found by the stride, which may be larger than four times the width. memcpy gives the
// pixel in the machine's own byte order, so red is in bits 16 to 23, green in 8 to 15 and blue in
// 0 to 7. x and y must lie inside the image.
uint32_t pixelAt(cairo_surface_t* s, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    uint32_t px;
    std::memcpy(&px, data + y * stride + x * 4, 4);
    // The alpha byte means nothing for what a window shows.
    return px & 0xFFFFFF;
}

// The answer is the largest difference of the three colours, not their sum: 0x102030 against
// 0x112840 differs by 1, 8 and 16 and gives 16.
int channelDelta(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        d = std::max(d, std::abs(ca - cb));
    }
    return d;
}

}  // namespace

bool saveDcPng(HDC hdc, const std::string& path) {
    internal::Dc* dc = internal::findDc(hdc);
    // Only image surfaces have pixels in memory that pixelAt and its like can read, so other kinds
    // are refused.
    if (!dc || !dc->surface ||
        cairo_surface_get_type(dc->surface->surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    // Finishes drawing that cairo still holds back, so the file shows all of it.
    cairo_surface_flush(dc->surface->surface);
    return cairo_surface_write_to_png(dc->surface->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// Pictures that cannot be read or differ in size come back with error set and before comparable
// is; only after that are the counts meaningful.
PngComparison comparePng(const std::string& actual, const std::string& reference,
                         int channelTolerance, double maxDifferingFraction) {
    PngComparison r;
    SurfaceRef a(cairo_image_surface_create_from_png(actual.c_str()));
    SurfaceRef b(cairo_image_surface_create_from_png(reference.c_str()));
    if (!a.ok()) {
        r.error = "cannot read " + actual;
        return r;
    }
    if (!b.ok()) {
        r.error = "cannot read " + reference;
        return r;
    }
    int w = cairo_image_surface_get_width(a.s), h = cairo_image_surface_get_height(a.s);
    if (w != cairo_image_surface_get_width(b.s) || h != cairo_image_surface_get_height(b.s)) {
        r.error = "sizes differ: " + std::to_string(w) + "x" + std::to_string(h) + " against " +
                  std::to_string(cairo_image_surface_get_width(b.s)) + "x" +
                  std::to_string(cairo_image_surface_get_height(b.s));
        return r;
    }
    r.comparable = true;
    r.width = w;
    r.height = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int d = channelDelta(pixelAt(a.s, x, y), pixelAt(b.s, x, y));
            r.maxDelta = std::max(r.maxDelta, d);
            // A difference equal to the tolerance still passes: with 8, a delta of 8 is accepted
            // and 9 is counted. maxDelta records both.
            if (d > channelTolerance) ++r.differing;
        }
    }
    // The fraction is turned into a whole number of pixels, rounded down. For 10 by 10 pixels and
    // 0.25 up to 25 may differ; with 0.001 the limit is 0 and one pixel is enough to fail.
    r.matches = r.differing <= static_cast<int>(maxDifferingFraction * w * h);
    return r;
}

// Draws the reference in pale grey with the differing pixels in full red, by the same tolerance
// test as comparePng. False means an unreadable input, unequal sizes or a failed write.
bool writePngDifference(const std::string& actual, const std::string& reference,
                        const std::string& out, int channelTolerance) {
    SurfaceRef a(cairo_image_surface_create_from_png(actual.c_str()));
    SurfaceRef b(cairo_image_surface_create_from_png(reference.c_str()));
    if (!a.ok() || !b.ok()) return false;
    int w = cairo_image_surface_get_width(a.s), h = cairo_image_surface_get_height(a.s);
    if (w != cairo_image_surface_get_width(b.s) || h != cairo_image_surface_get_height(b.s))
        return false;
    SurfaceRef d(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    unsigned char* data = cairo_image_surface_get_data(d.s);
    int stride = cairo_image_surface_get_stride(d.s);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t pa = pixelAt(a.s, x, y), pb = pixelAt(b.s, x, y);
            uint32_t px;
            if (channelDelta(pa, pb) > channelTolerance) {
                px = 0xFF0000;
            } else {
                uint32_t g = (((pb >> 16) & 0xFF) + ((pb >> 8) & 0xFF) + (pb & 0xFF)) / 3;
                // Squeezes the mean of the three colours into 192 to 255, black giving 192 and
                // white 192 + 63 = 255, so the picture stays recognisable and red stands out.
                g = 192 + g / 4;
                px = (g << 16) | (g << 8) | g;
            }
            std::memcpy(data + y * stride + x * 4, &px, 4);
        }
    }
    // The pixels were written behind cairo's back; this tells it to drop what it may have kept of
    // the surface before it is written out.
    cairo_surface_mark_dirty(d.s);
    return cairo_surface_write_to_png(d.s, out.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace hubwin
