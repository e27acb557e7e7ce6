// Icons and cursors: pictures with transparency, built from the PNG bytes
// of icon resources or drawn for the system's own icons, and drawn with
// DrawIcon.
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "internal/gdi_internal.h"
#include "internal/handle_table.h"
#include "internal/hooks.h"
#include "windows.h"

namespace hubwin::internal {
namespace {

// Icons and cursors are both kept as Cairo surfaces behind handles in one table. PNG bytes, Cairo
// drawing and raw pixels with a mask are the three sources, and each ends in addIcon, which gives
// the surface to its table entry. The PNG and system builders are reached through hooks that are
// set during static initialisation. Drawing and destroying start from a handle lookup, and a
// failed lookup gives FALSE.
constexpr int kIconSize = 32;

struct Icon {
    cairo_surface_t* image = nullptr;  // ARGB32
    bool cursor = false;
    bool system = false;  // shared, never destroyed
    ~Icon() {
        if (image) cairo_surface_destroy(image);
    }
};

HandleTable<Icon>& icons() {
    static auto* table = new HandleTable<Icon>(HandleFamily::Icon);
    return *table;
}

// Takes over the caller's reference to the image: the Icon destructor releases it, so callers must
// not.
HICON addIcon(cairo_surface_t* image, bool cursor, bool system) {
    auto icon = std::make_shared<Icon>();
    icon->image = image;
    icon->cursor = cursor;
    icon->system = system;
    return icons().add(icon);
}

struct PngReader {
    const unsigned char* data;
    size_t size;
    size_t at;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    // The subtraction cannot wrap, because at grows only by lengths that passed this test. With
    // size 100 and at 90, a request for 20 fails and copies nothing.
    if (r->size - r->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

HICON buildIcon(const void* data, DWORD size, bool cursor) {
    if (!data || size == 0) return 0;
    PngReader reader{static_cast<const unsigned char*>(data), size, 0};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readPng, &reader);
    // Cairo reports failure through an error surface, not a null pointer, so the status has to be
    // asked.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return 0;
    }
    return addIcon(image, cursor, false);
}

// The system icons: a sign in a coloured disc, as the message boxes show.
cairo_surface_t* drawSystemIcon(WORD id) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconSize, kIconSize);
    cairo_t* cr = cairo_create(s);
    const double c = kIconSize / 2.0;
    auto disc = [&](double r, double g, double b) {
        cairo_arc(cr, c, c, c - 2, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, r, g, b);
        // Keeps the path, so that the stroke below outlines the same disc.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    };
    auto sign = [&](const char* text, double r, double g, double b) {
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 22);
        cairo_text_extents_t te;
        cairo_text_extents(cr, text, &te);
        cairo_set_source_rgb(cr, r, g, b);
        // Centres the inked box, not the advance. With x_bearing 2 and width 10 the origin is 16 -
        // 2 - 5 = 9, so the ink runs from 11 to 21.
        cairo_move_to(cr, c - te.x_bearing - te.width / 2, c - te.y_bearing - te.height / 2);
        cairo_show_text(cr, text);
    };
    switch (id) {
    case 32513:  // IDI_HAND
        disc(0.85, 0, 0);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, 10, 10);
        cairo_line_to(cr, 22, 22);
        cairo_move_to(cr, 22, 10);
        cairo_line_to(cr, 10, 22);
        cairo_stroke(cr);
        break;
    case 32514:  // IDI_QUESTION
        disc(1, 1, 1);
        sign("?", 0, 0, 0.5);
        break;
    case 32515:  // IDI_EXCLAMATION
        disc(1, 1, 0);
        sign("!", 0, 0, 0);
        break;
    case 32516:  // IDI_ASTERISK
        disc(1, 1, 1);
        sign("i", 0, 0, 0.8);
        break;
    default:  // IDI_APPLICATION and the cursors
        // The half-pixel offsets make the 1-wide outline cover whole pixels: the left edge at 3.5
        // fills column 3 exactly.
        cairo_rectangle(cr, 3.5, 5.5, 25, 21);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_rectangle(cr, 4, 6, 24, 4);
        cairo_set_source_rgb(cr, 0, 0, 0.5);
        cairo_fill(cr);
        break;
    }
    cairo_destroy(cr);
    return s;
}

HICON systemIcon(WORD id, bool cursor) {
    static std::map<std::pair<WORD, bool>, HICON> made;
    HICON& h = made[{id, cursor}];
    // Draws on first use and then hands out the same handle. The cursor flag is part of the key,
    // so one id can have two handles.
    if (!icons().contains(h)) h = addIcon(drawSystemIcon(id), cursor, true);
    return h;
}

}  // namespace
}  // namespace hubwin::internal

using namespace hubwin::internal;

namespace {
const bool kIconHooks = [] {
    hooks().buildIcon = buildIcon;
    hooks().systemIcon = systemIcon;
    return true;
}();
}  // namespace

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    Dc* dc = findDc(hdc);
    Icon* ic = icons().get(icon);
    if (!dc || !ic || !ic->image) return FALSE;
    // The save and restore keep the icon from staying behind as the DC's source.
    cairo_save(dc->cr);
    cairo_set_source_surface(dc->cr, ic->image, x, y);
    cairo_paint(dc->cr);
    cairo_restore(dc->cr);
    return TRUE;
}

BOOL DestroyIcon(HICON icon) {
    Icon* ic = icons().get(icon);
    if (!ic) return FALSE;
    // A system icon reports success but stays in the table, so the handle that systemIcon keeps
    // remains valid.
    if (!ic->system) icons().remove(icon);
    return TRUE;
}

HICON CreateIconFromPixels(int width, int height, const COLORREF* pixels, const BYTE* mask) {
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || !pixels) return 0;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Mask rows are padded to 32 bits: width 32 takes 4 bytes, width 33 takes 8.
    int maskStride = ((width + 31) / 32) * 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = pixels[y * width + x];
            // The leftmost pixel is the high bit, and a set bit means transparent: x = 10 tests
            // 0x20 in byte 1. Without a mask every pixel is opaque.
            bool clear = mask && (mask[y * maskStride + x / 8] & (0x80 >> (x % 8)));
            // ARGB32 is premultiplied, so a clear pixel must be all zero. COLORREF holds red in
            // the low byte, so 0x0000FF becomes 0xFFFF0000.
            uint32_t px = clear ? 0
                                : (0xFFu << 24) | (static_cast<uint32_t>(GetRValue(c)) << 16) |
                                      (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
            std::memcpy(data + y * stride + x * 4, &px, 4);
        }
    }
    // Cairo must be told that the pixels were written behind its back.
    cairo_surface_mark_dirty(s);
    return addIcon(s, false, false);
}
