// Device contexts and what draws through them: the selected objects and
// modes, lines, shapes, fills and bit transfers. Shapes are drawn without
// anti-aliasing and on whole pixels, so a line from (0, 0) to (10, 0)
// covers pixels 0 to 9 exactly as the windows' layouts expect.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "hubwin.h"
#include "internal/gdi_internal.h"
#include "internal/handle_table.h"
#include "internal/print_internal.h"
#include "wingdi.h"

namespace hubwin::internal {

// Draws on cairo surfaces through handles that look up a Dc in one table. The Dc holds the
// selected objects, modes, origins and clip; the cairo context holds a transform and clip derived
// from them, so a change to the origins, clip or surface must be applied to it again. Solid
// horizontal and vertical lines and frames become whole-pixel rectangle fills, while curves,
// slanted and styled lines are stroked. Selected and saved objects are held by shared reference
// beside their handles, so they outlive the deletion of the handle.
struct Dc::Saved {
    HGDIOBJ pen, brush, font, bitmap;
    // These references keep the objects alive while the state is saved, even if the program
    // deletes the handles meanwhile.
    std::shared_ptr<GdiObject> penObj, brushObj, fontObj, bitmapObj;
    std::shared_ptr<FontFace> face;
    COLORREF textColor, bkColor;
    int bkMode;
    UINT textAlign;
    int rop2, polyFillMode;
    // The origins are logical settings, but the clip below is kept in surface coordinates and does
    // not move when an origin changes.
    POINT current, viewportOrg, windowOrg;
    RECT clip;
};

namespace {

HandleTable<Dc>& dcs() {
    // Created on first use, and holds a shared reference to each Dc until destroyDc removes it.
    static HandleTable<Dc> table(HandleFamily::Dc);
    return table;
}

constexpr double kPi = 3.14159265358979323846;

// The logical-to-surface translation of a DC.
POINT offsetOf(const Dc& dc) {
    // With an origin of 100, a viewport origin of 10 and a window origin of 3, logical x 5 lands
    // on 5 + 107 = 112.
    return {dc.origin.x + dc.viewportOrg.x - dc.windowOrg.x,
            dc.origin.y + dc.viewportOrg.y - dc.windowOrg.y};
}

void applyTransform(Dc& dc) {
    POINT o = offsetOf(dc);
    // Starts from identity so that repeated calls do not add up. The scale comes first, so the
    // offset is counted in unscaled pixels.
    cairo_identity_matrix(dc.cr);
    cairo_scale(dc.cr, dc.scale, dc.scale);
    cairo_translate(dc.cr, o.x, o.y);
}

void applyClip(Dc& dc) {
    // cairo_clip can only narrow the current clip, so the old one is dropped first. The new one is
    // set without the offset, as it is stored in surface coordinates, and the full transform is
    // put back at the end.
    cairo_reset_clip(dc.cr);
    cairo_identity_matrix(dc.cr);
    cairo_scale(dc.cr, dc.scale, dc.scale);
    cairo_rectangle(dc.cr, dc.clip.left, dc.clip.top, dc.clip.right - dc.clip.left,
                    dc.clip.bottom - dc.clip.top);
    cairo_clip(dc.cr);
    applyTransform(dc);
}

// Fails without changing the DC when the handle is unknown. On success the handle and the shared
// reference change together and the previous handle goes out through old.
bool selectInto(Dc& dc, HGDIOBJ handle, HGDIOBJ* old) {
    std::shared_ptr<GdiObject> o = findObject(handle);
    if (!o) return false;
    switch (o->kind) {
    case GdiObject::Kind::Pen:
        *old = dc.pen;
        dc.pen = handle;
        dc.penObj = o;
        return true;
    case GdiObject::Kind::Brush:
        *old = dc.brush;
        dc.brush = handle;
        dc.brushObj = o;
        return true;
    case GdiObject::Kind::Font:
        *old = dc.font;
        dc.font = handle;
        dc.fontObj = o;
        // The resolved face belonged to the previous font; dcFace finds the new one when it is
        // next needed.
        dc.face.reset();
        return true;
    case GdiObject::Kind::Bitmap:
        // Only a memory DC draws into a bitmap; the others keep their own surface.
        if (dc.kind != Dc::Kind::Memory || !o->bitmap) return false;
        *old = dc.bitmap;
        dc.bitmap = handle;
        dc.bitmapObj = o;
        // The DC draws straight into the bitmap from here on, and any clip set before is replaced
        // by the whole bitmap.
        retargetDc(dc, o->bitmap, {0, 0, o->bitmap->width, o->bitmap->height});
        return true;
    }
    return false;
}

bool penVisible(const Dc& dc) { return dc.penObj && dc.penObj->pen.lopnStyle != PS_NULL; }
// A width of 0 still draws one pixel, the thinnest line there is.
int penWidth(const Dc& dc) { return std::max(1, dc.penObj ? dc.penObj->pen.lopnWidth.x : 1); }

// R2_BLACK and R2_WHITE override the colour; the other modes draw it as it is. The mask drops the
// high byte, which is not part of the colour.
COLORREF ropColor(const Dc& dc, COLORREF c) {
    switch (dc.rop2) {
    case R2_BLACK:
        return 0;
    case R2_WHITE:
        return 0xFFFFFF;
    default:
        return c & 0xFFFFFF;
    }
}

// Sets up the cairo state to stroke with the selected pen.
void setPen(Dc& dc) {
    // The pen must exist here, so callers check penVisible first.
    const LOGPEN& p = dc.penObj->pen;
    setSourceColor(dc.cr, ropColor(dc, p.lopnColor));
    cairo_set_line_width(dc.cr, penWidth(dc));
    cairo_set_line_cap(dc.cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(dc.cr, CAIRO_LINE_JOIN_MITER);
    // Lengths in pixels, drawn and skipped by turns.
    static const double dash[] = {6, 2};
    static const double dot[] = {1, 1};
    static const double dashDot[] = {6, 2, 1, 2};
    static const double dashDotDot[] = {6, 2, 1, 2, 1, 2};
    // Styled lines exist only one pixel wide.
    if (penWidth(dc) > 1) {
        // Clears any dash left in the context by an earlier pen.
        cairo_set_dash(dc.cr, nullptr, 0, 0);
        return;
    }
    switch (p.lopnStyle) {
    case PS_DASH:
        cairo_set_dash(dc.cr, dash, 2, 0);
        break;
    case PS_DOT:
        cairo_set_dash(dc.cr, dot, 2, 0);
        break;
    case PS_DASHDOT:
        cairo_set_dash(dc.cr, dashDot, 4, 0);
        break;
    case PS_DASHDOTDOT:
        cairo_set_dash(dc.cr, dashDotDot, 6, 0);
        break;
    default:
        cairo_set_dash(dc.cr, nullptr, 0, 0);
        break;
    }
}

// The colour of the DC's brush: its own reference survives a DeleteObject
// of the handle while it is selected.
bool selectedBrushColor(const Dc& dc, COLORREF* c) {
    // FALSE means there is nothing to fill with, as for a null brush; callers then leave out the
    // fill and draw only the outline.
    if (dc.brushObj) {
        if (dc.brushObj->brush.lbStyle == BS_NULL) return false;
        *c = dc.brushObj->brush.lbColor & 0xFFFFFF;
        return true;
    }
    return brushColor(dc.brush, c);
}

// Only sets the source colour; the caller does the fill when this returns true.
bool brushFill(Dc& dc) {
    COLORREF c;
    if (!selectedBrushColor(dc, &c)) return false;
    setSourceColor(dc.cr, ropColor(dc, c));
    return true;
}

// The right and bottom edges are left out, and swapped corners are accepted. An empty rectangle
// draws nothing.
void logicalRect(Dc& dc, int l, int t, int r, int b, COLORREF c) {
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    if (r == l || b == t) return;
    setSourceColor(dc.cr, c);
    cairo_rectangle(dc.cr, l, t, r - l, b - t);
    cairo_fill(dc.cr);
}

// A line of the selected pen from one point to another, the end point
// left out.
void penLine(Dc& dc, int x0, int y0, int x1, int y1) {
    if (!penVisible(dc)) return;
    int w = penWidth(dc);
    // A pen wider than one pixel counts as solid whatever its style, the same rule as in setPen.
    bool solid = dc.penObj->pen.lopnStyle == PS_SOLID ||
                 dc.penObj->pen.lopnStyle == PS_INSIDEFRAME || w > 1;
    COLORREF c = ropColor(dc, dc.penObj->pen.lopnColor);
    // Pixels on the upper or left side of the line: a width of 3 at y 10 covers rows 9 to 11, and
    // a width of 2 covers rows 9 and 10.
    int lo = w / 2;
    if (solid && y0 == y1) {
        if (x0 == x1) return;
        // From x 10 to x 0 the range 0 to 10 is shifted to 1 to 11, which fills pixels 1 to 10:
        // the start is drawn and pixel 0 is not.
        int a = std::min(x0, x1), b = std::max(x0, x1);
        if (x1 < x0) ++a, ++b;  // drawn right to left: the start is in, the end out
        logicalRect(dc, a, y0 - lo, b, y0 - lo + w, c);
        return;
    }
    if (solid && x0 == x1) {
        int a = std::min(y0, y1), b = std::max(y0, y1);
        if (y1 < y0) ++a, ++b;
        logicalRect(dc, x0 - lo, a, x0 - lo + w, b, c);
        return;
    }
    setPen(dc);
    // An odd width is centred on the middle of a pixel and an even one on the edge between two, so
    // that the stroke covers whole pixels.
    double off = (w % 2) ? 0.5 : 0.0;
    cairo_move_to(dc.cr, x0 + off, y0 + off);
    cairo_line_to(dc.cr, x1 + off, y1 + off);
    cairo_stroke(dc.cr);
}

// The border of a shape's bounding box drawn with the pen inside it.
void framePen(Dc& dc, int l, int t, int r, int b) {
    if (!penVisible(dc)) return;
    int w = penWidth(dc);
    COLORREF c = ropColor(dc, dc.penObj->pen.lopnColor);
    bool solid = dc.penObj->pen.lopnStyle == PS_SOLID ||
                 dc.penObj->pen.lopnStyle == PS_INSIDEFRAME || w > 1;
    if (!solid) {
        setPen(dc);
        // The path runs through pixel centres: a box from 0 to 10 is stroked from 0.5 to 9.5 and
        // covers pixels 0 to 9.
        cairo_rectangle(dc.cr, l + 0.5, t + 0.5, r - l - 1, b - t - 1);
        cairo_stroke(dc.cr);
        return;
    }
    // Limits the pen to half the box, rounded up, so it does not spill outside: a width of 5 in a
    // box 6 wide becomes 3.
    w = std::min({w, (r - l + 1) / 2, (b - t + 1) / 2});
    logicalRect(dc, l, t, r, t + w, c);
    logicalRect(dc, l, b - w, r, b, c);
    // The side bars begin below the top bar and end above the bottom one, which already cover the
    // corners.
    logicalRect(dc, l, t + w, l + w, b - w, c);
    logicalRect(dc, r - w, t + w, r, b - w, c);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A scale of zero cannot be inverted and would put the context into an error state, hence the
    // lower limit. The scale is undone before stroking, so the pen keeps an even width.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// Fills the current path with the brush (kept) and strokes it with the pen.
void fillAndStroke(Dc& dc) {
    if (brushFill(dc)) cairo_fill_preserve(dc.cr);
    if (penVisible(dc)) {
        setPen(dc);
        cairo_stroke(dc.cr);
    }
    // With a null pen the path would still be there and would be drawn along with the next shape.
    cairo_new_path(dc.cr);
}

// y grows downwards, so growing angles turn clockwise on the screen, as cairo's do.
double angleOf(double cx, double cy, int x, int y) { return std::atan2(y - cy, x - cx); }

enum class ArcKind { Arc, Pie, Chord };

BOOL drawArc(HDC hdc, ArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    Dc* dc = findDc(hdc);
    if (!dc) return FALSE;
    double w = penVisible(*dc) ? penWidth(*dc) : 0;
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    // The radii shrink by the pen width so that the stroke stays in the box: 100 pixels with a pen
    // of 4 give a radius of 48, and the stroke reaches from 46 to 50.
    double rx = (r - l - w) / 2.0, ry = (b - t - w) / 2.0;
    // A box too small for the pen has nothing to show, which counts as success.
    if (rx <= 0 || ry <= 0) return TRUE;
    // Only the directions of the two points matter, not their distance from the centre. Equal
    // directions give a full turn, so the whole ellipse is drawn.
    double a0 = angleOf(cx, cy, xs, ys), a1 = angleOf(cx, cy, xe, ye);
    // Windows draws counter-clockwise as seen on the screen.
    if (a1 >= a0) a1 -= 2 * kPi;
    cairo_t* cr = dc->cr;
    cairo_new_path(cr);
    // With the centre as first point, the arc is joined to it by one radius and closing the path
    // adds the other. A chord has no such point, so closing joins the two ends.
    if (kind == ArcKind::Pie) cairo_move_to(cr, cx, cy);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc_negative(cr, 0, 0, 1, a0, a1);
    cairo_restore(cr);
    // An arc is an open curve: it is stroked only, and the brush is not used.
    if (kind == ArcKind::Arc) {
        if (penVisible(*dc)) {
            setPen(*dc);
            cairo_stroke(cr);
        }
        cairo_new_path(cr);
        return TRUE;
    }
    cairo_close_path(cr);
    fillAndStroke(*dc);
    return TRUE;
}

}  // namespace

Dc::~Dc() {
    if (cr) cairo_destroy(cr);
}

Dc* findDc(HDC hdc) { return dcs().get(hdc); }

HDC createDc(Dc::Kind kind, std::shared_ptr<Surface> surface, POINT origin, RECT clip,
             int logPixels) {
    auto dc = std::make_shared<Dc>();
    dc->kind = kind;
    dc->origin = origin;
    dc->logPixels = logPixels;
    dc->surface = std::move(surface);
    dc->clip = clip;
    // Without a surface the DC has no cairo context, but it can still hold selected objects and
    // modes.
    if (dc->surface) {
        dc->cr = cairo_create(dc->surface->surface);
        cairo_set_antialias(dc->cr, CAIRO_ANTIALIAS_NONE);
        applyClip(*dc);
    }
    HDC hdc = dcs().add(dc);
    // When no handle is given out, the local reference is the last one left and the new Dc is
    // freed on return.
    if (!hdc) return 0;
    dc->hdc = hdc;
    HGDIOBJ old;
    // A new DC starts with the stock pen, brush and font; the previous handles are of no interest
    // here.
    selectInto(*dc, GetStockObject(BLACK_PEN), &old);
    selectInto(*dc, GetStockObject(WHITE_BRUSH), &old);
    selectInto(*dc, GetStockObject(SYSTEM_FONT), &old);
    return hdc;
}

// Replaces the cairo context, so a pointer to the old one must not be used after this call.
void retargetDc(Dc& dc, std::shared_ptr<Surface> surface, RECT clip) {
    if (dc.cr) cairo_destroy(dc.cr);
    dc.surface = std::move(surface);
    dc.clip = clip;
    dc.cr = cairo_create(dc.surface->surface);
    // A new context starts with cairo's defaults, so the antialiasing mode, the clip and the
    // transform all have to be set again.
    cairo_set_antialias(dc.cr, CAIRO_ANTIALIAS_NONE);
    applyClip(dc);
}

void destroyDc(HDC hdc) { dcs().remove(hdc); }

FontFace& dcFace(Dc& dc) {
    // Resolved on first use and kept until another font is selected or a saved state is restored.
    // Without a font object an empty description is resolved.
    if (!dc.face) {
        LOGFONT lf{};
        if (dc.fontObj) lf = dc.fontObj->font;
        dc.face = resolveFont(lf, dc.logPixels);
    }
    return *dc.face;
}

int fontBaseWidth(HFONT font) {
    HDC hdc = GetDC(0);
    HGDIOBJ old = SelectObject(hdc, font ? font : GetStockObject(SYSTEM_FONT));
    Dc* dc = findDc(hdc);
    // The font must be selected before the face is asked for. The width is at least 1, so callers
    // can divide by it.
    int width = dc ? std::max(1, dcFace(*dc).baseWidth) : 1;
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    return width;
}

}  // namespace hubwin::internal

int hubwin::dialogBaseWidth(HFONT font) { return internal::fontBaseWidth(font); }

using namespace hubwin::internal;

// ---- Objects and modes -------------------------------------------------

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    Dc* dc = findDc(hdc);
    if (!dc) return 0;
    HGDIOBJ old = 0;
    if (!selectInto(*dc, object, &old)) return 0;
    return old;
}

// The DC passed in is not consulted; the result has a surface of its own until a bitmap is
// selected into it.
HDC CreateCompatibleDC(HDC) {
    // A memory DC starts with a one-pixel bitmap, as on Windows.
    return createDc(Dc::Kind::Memory, makeImageSurface(1, 1), {0, 0}, {0, 0, 1, 1});
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    return CreateBitmap(width, height, 1, 24, nullptr);
}

HBITMAP CreateBitmap(int width, int height, UINT, UINT, const void*) {
    // Sizes that are not positive or exceed 8192 on either side give 0 instead of a surface.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return 0;
    GdiObject o;
    o.kind = GdiObject::Kind::Bitmap;
    o.bitmap = makeImageSurface(width, height);
    // A new bitmap is black, like fresh video memory.
    cairo_t* cr = cairo_create(o.bitmap->surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return addObject(std::move(o));
}

BOOL DeleteDC(HDC hdc) {
    Dc* dc = findDc(hdc);
    // A DC marked as cached is refused and stays valid.
    if (!dc || dc->cached) return FALSE;
    HFONT deviceFont = 0;
    if (dc->job) {
        finishPrintJob(*dc, false);
        // Copied out first, because the job cannot be reached once the DC is destroyed. The font
        // itself is deleted last, when no DC has it selected.
        deviceFont = dc->job->deviceFont;
    }
    destroyDc(hdc);
    if (deviceFont) DeleteObject(deviceFont);
    return TRUE;
}

int SaveDC(HDC hdc) {
    Dc* dc = findDc(hdc);
    if (!dc) return 0;
    // The values are given by position and must follow the order of the fields in Dc::Saved; a new
    // field has to be added in both places and in RestoreDC.
    auto s = std::make_shared<Dc::Saved>(Dc::Saved{
        dc->pen, dc->brush, dc->font, dc->bitmap, dc->penObj, dc->brushObj, dc->fontObj,
        dc->bitmapObj, dc->face, dc->textColor, dc->bkColor, dc->bkMode, dc->textAlign,
        dc->rop2, dc->polyFillMode, dc->current, dc->viewportOrg, dc->windowOrg, dc->clip});
    dc->saved.push_back(s);
    // The level is the depth after saving, so the first save returns 1 and 0 is left for failure.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
    Dc* dc = findDc(hdc);
    if (!dc || dc->saved.empty()) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // A negative level counts back from the newest: with three saved states, -1 becomes 3 and -3
    // becomes 1.
    if (level < 0) level = n + 1 + level;
    if (level < 1 || level > n) return FALSE;
    // Copied before the list is cut, since the cut removes this entry.
    Dc::Saved s = *dc->saved[static_cast<size_t>(level - 1)];
    // Drops the restored level and those saved after it, so the same level cannot be restored
    // twice.
    dc->saved.resize(static_cast<size_t>(level - 1));
    dc->pen = s.pen, dc->brush = s.brush, dc->font = s.font;
    dc->penObj = s.penObj, dc->brushObj = s.brushObj, dc->fontObj = s.fontObj;
    dc->face = s.face;
    dc->textColor = s.textColor, dc->bkColor = s.bkColor, dc->bkMode = s.bkMode;
    dc->textAlign = s.textAlign, dc->rop2 = s.rop2, dc->polyFillMode = s.polyFillMode;
    dc->current = s.current, dc->viewportOrg = s.viewportOrg, dc->windowOrg = s.windowOrg;
    dc->clip = s.clip;
    // Applies the transform as well, which brings back the restored origins.
    applyClip(*dc);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    Dc* dc = findDc(hdc);
    if (!dc) return 0;
    bool printer = dc->kind == Dc::Kind::Printer || dc->job;
    int w = dc->surface ? dc->surface->width : 0;
    int h = dc->surface ? dc->surface->height : 0;
    // For a printer the page size replaces the size of the surface.
    if (printer) printerPageSize(*dc, &w, &h);
    switch (index) {
    case DRIVERVERSION:
        return 0x30A;
    case TECHNOLOGY:
        return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES:
        return w;
    case VERTRES:
        return h;
    case HORZSIZE:
        // Pixels to millimetres in whole numbers, with 25.4 millimetres to the inch: 640 pixels at
        // 96 per inch give 162560 / 960 = 169.
        return w * 254 / (dc->logPixels * 10);
    case VERTSIZE:
        return h * 254 / (dc->logPixels * 10);
    case BITSPIXEL:
        return printer ? 1 : 24;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // -1 says that there are more colours than the return value is meant to count.
        return printer ? 2 : -1;
    case NUMBRUSHES:
    case NUMPENS:
        return -1;
    case NUMFONTS:
        return 0;
    case RASTERCAPS:
        return RC_BITBLT;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return dc->logPixels;
    default:
        return 0;
    }
}

HWND WindowFromDC(HDC hdc) {
    Dc* dc = findDc(hdc);
    return dc ? dc->hwnd : 0;
}

// Declares dc in the function that uses it and returns the given value for an unknown handle. It
// expands to several statements and expects a parameter named hdc, so it belongs at the top of a
// function body.
#define DC_OR(value)        \
    Dc* dc = findDc(hdc);   \
    if (!dc) return value;

COLORREF SetTextColor(HDC hdc, COLORREF c) {
    DC_OR(CLR_INVALID);
    // The swap leaves the old colour in the parameter, which is then returned; the other setters
    // work the same way.
    std::swap(dc->textColor, c);
    return c;
}
COLORREF GetTextColor(HDC hdc) {
    DC_OR(CLR_INVALID);
    return dc->textColor;
}
COLORREF SetBkColor(HDC hdc, COLORREF c) {
    DC_OR(CLR_INVALID);
    std::swap(dc->bkColor, c);
    return c;
}
COLORREF GetBkColor(HDC hdc) {
    DC_OR(CLR_INVALID);
    return dc->bkColor;
}
int SetBkMode(HDC hdc, int mode) {
    DC_OR(0);
    // An unknown mode returns 0 and leaves the current one in place.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    std::swap(dc->bkMode, mode);
    return mode;
}
int GetBkMode(HDC hdc) {
    DC_OR(0);
    return dc->bkMode;
}
UINT SetTextAlign(HDC hdc, UINT align) {
    DC_OR(0);
    std::swap(dc->textAlign, align);
    return align;
}
UINT GetTextAlign(HDC hdc) {
    DC_OR(0);
    return dc->textAlign;
}
int SetROP2(HDC hdc, int mode) {
    DC_OR(0);
    // Any mode is stored, but drawing goes through ropColor, which gives only black and white an
    // effect of their own.
    std::swap(dc->rop2, mode);
    return mode;
}
int SetPolyFillMode(HDC hdc, int mode) {
    DC_OR(0);
    if (mode != ALTERNATE && mode != WINDING) return 0;
    std::swap(dc->polyFillMode, mode);
    return mode;
}
int SetMapMode(HDC hdc, int mode) {
    DC_OR(0);
    // Every window and printer of the system draws in pixels.
    return mode == MM_TEXT ? MM_TEXT : 0;
}
DWORD SetViewportOrg(HDC hdc, int x, int y) {
    DC_OR(0);
    POINT old = dc->viewportOrg;
    dc->viewportOrg = {x, y};
    // Only the transform changes; the clip stays at the same place on the surface.
    applyTransform(*dc);
    // The old origin is packed with x in the low word and y in the high word, 16 bits each.
    return static_cast<DWORD>(MAKELONG(old.x, old.y));
}
DWORD SetWindowOrg(HDC hdc, int x, int y) {
    DC_OR(0);
    POINT old = dc->windowOrg;
    dc->windowOrg = {x, y};
    applyTransform(*dc);
    return static_cast<DWORD>(MAKELONG(old.x, old.y));
}
DWORD GetViewportOrg(HDC hdc) {
    DC_OR(0);
    return static_cast<DWORD>(MAKELONG(dc->viewportOrg.x, dc->viewportOrg.y));
}

#define NULLREGION 1
#define SIMPLEREGION 2

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
    DC_OR(0);
    POINT o = offsetOf(*dc);
    // Brings the rectangle into surface coordinates, where the clip is kept: with an offset of 20,
    // 0 to 10 becomes 20 to 30.
    RECT want{l + o.x, t + o.y, r + o.x, b + o.y};
    RECT out;
    // The clip can only shrink here; to widen it again, save the DC before and restore it after.
    // An empty result is stored as zeros and stops all drawing.
    if (!IntersectRect(&out, &dc->clip, &want)) out = {0, 0, 0, 0};
    dc->clip = out;
    applyClip(*dc);
    return IsRectEmpty(&out) ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC hdc, LPRECT rect) {
    DC_OR(0);
    if (!rect) return 0;
    POINT o = offsetOf(*dc);
    *rect = dc->clip;
    // Back to logical coordinates, so the caller can compare the box with what it is about to
    // draw.
    OffsetRect(rect, -o.x, -o.y);
    return IsRectEmpty(rect) ? NULLREGION : SIMPLEREGION;
}

// ---- Lines and shapes --------------------------------------------------

DWORD MoveTo(HDC hdc, int x, int y) {
    DC_OR(0);
    POINT old = dc->current;
    dc->current = {x, y};
    return static_cast<DWORD>(MAKELONG(old.x, old.y));
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    DC_OR(FALSE);
    if (previous) *previous = dc->current;
    dc->current = {x, y};
    return TRUE;
}

DWORD GetCurrentPosition(HDC hdc) {
    DC_OR(0);
    return static_cast<DWORD>(MAKELONG(dc->current.x, dc->current.y));
}

BOOL LineTo(HDC hdc, int x, int y) {
    DC_OR(FALSE);
    penLine(*dc, dc->current.x, dc->current.y, x, y);
    // The end point is not drawn but becomes the start of the next line, which then draws it. A
    // chain of calls therefore has no gaps and no pixel drawn twice at the joints.
    dc->current = {x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
    DC_OR(FALSE);
    if (!pts || count < 2) return FALSE;
    // The last point stays undrawn, and the current position is neither used nor moved.
    for (int i = 1; i < count; ++i) penLine(*dc, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
    DC_OR(FALSE);
    if (!pts || count < 2) return FALSE;
    cairo_t* cr = dc->cr;
    cairo_new_path(cr);
    // Matters only where the outline crosses itself: the even-odd rule leaves doubly enclosed
    // areas empty, while winding can fill them.
    cairo_set_fill_rule(cr, dc->polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING
                                                         : CAIRO_FILL_RULE_EVEN_ODD);
    // The first call acts as a move, since the new path has no current point.
    for (int i = 0; i < count; ++i) cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
    cairo_close_path(cr);
    if (brushFill(*dc)) cairo_fill_preserve(cr);
    // penLine adds to the current path, so a leftover polygon would be drawn again with every
    // edge.
    cairo_new_path(cr);
    // The outline as separate pen lines keeps its pixels where LineTo puts them.
    for (int i = 0; i < count; ++i) {
        const POINT& a = pts[i];
        // The remainder closes the figure: with three points the last edge goes from point 2 back
        // to point 0.
        const POINT& b = pts[(i + 1) % count];
        penLine(*dc, a.x, a.y, b.x, b.y);
    }
    return TRUE;
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
    DC_OR(FALSE);
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    COLORREF c;
    // The fill covers the whole box and the frame is drawn over its edge, so the order matters.
    if (selectedBrushColor(*dc, &c)) logicalRect(*dc, l, t, r, b, ropColor(*dc, c));
    framePen(*dc, l, t, r, b);
    return TRUE;
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int ew, int eh) {
    DC_OR(FALSE);
    // The corner sizes are full widths and heights of an ellipse, so they are halved, and they are
    // limited to half the box: a width of 20 gives a radius of 10.
    double rx = std::min(ew / 2.0, (r - l) / 2.0), ry = std::min(eh / 2.0, (b - t) / 2.0);
    if (rx <= 0 || ry <= 0) return Rectangle(hdc, l, t, r, b);
    double w = penVisible(*dc) ? penWidth(*dc) : 0;
    // Moved inwards by half the pen so that the stroke stays within the box.
    double x0 = l + w / 2, y0 = t + w / 2, x1 = r - w / 2, y1 = b - w / 2;
    cairo_t* cr = dc->cr;
    cairo_new_path(cr);
    auto corner = [&](double cx, double cy, double from) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        // A quarter turn. cairo joins each arc to the previous one with a straight line, so the
        // four calls below, in clockwise order from the top right, also draw the sides.
        cairo_arc(cr, 0, 0, 1, from, from + kPi / 2);
        cairo_restore(cr);
    };
    corner(x1 - rx, y0 + ry, -kPi / 2);
    corner(x1 - rx, y1 - ry, 0);
    corner(x0 + rx, y1 - ry, kPi / 2);
    corner(x0 + rx, y0 + ry, kPi);
    cairo_close_path(cr);
    fillAndStroke(*dc);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
    DC_OR(FALSE);
    double w = penVisible(*dc) ? penWidth(*dc) : 0;
    cairo_new_path(dc->cr);
    ellipsePath(dc->cr, (l + r) / 2.0, (t + b) / 2.0, (r - l - w) / 2.0, (b - t - w) / 2.0);
    fillAndStroke(*dc);
    return TRUE;
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return drawArc(hdc, ArcKind::Arc, l, t, r, b, xs, ys, xe, ye);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return drawArc(hdc, ArcKind::Pie, l, t, r, b, xs, ys, xe, ye);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return drawArc(hdc, ArcKind::Chord, l, t, r, b, xs, ys, xe, ye);
}

int FillRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
    DC_OR(0);
    if (!rect) return 0;
    COLORREF c;
    // The brush passed in is used, not the selected one, and the raster mode has no effect. A
    // brush without a colour returns 0 and draws nothing.
    if (!brushColor(brush, &c)) return 0;
    logicalRect(*dc, rect->left, rect->top, rect->right, rect->bottom, c);
    return 1;
}

int FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
    DC_OR(0);
    if (!rect) return 0;
    COLORREF c;
    if (!brushColor(brush, &c)) return 0;
    int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    // An empty rectangle has no border to draw but still counts as success.
    if (r <= l || b <= t) return 1;
    logicalRect(*dc, l, t, r, t + 1, c);
    logicalRect(*dc, l, b - 1, r, b, c);
    // The sides leave out the rows already drawn at the top and bottom. The frame is one pixel
    // wide whatever the pen.
    logicalRect(*dc, l, t + 1, l + 1, b - 1, c);
    logicalRect(*dc, r - 1, t + 1, r, b - 1, c);
    return 1;
}

void InvertRect(HDC hdc, LPCRECT rect) {
    if (!rect) return;
    PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
           DSTINVERT);
}

void DrawFocusRect(HDC hdc, LPCRECT rect) {
    Dc* dc = findDc(hdc);
    if (!dc || !rect) return;
    // A dotted frame; drawn in black (not inverted) so a repaint that draws
    // it again leaves the same picture.
    cairo_t* cr = dc->cr;
    setSourceColor(cr, 0);
    static const double dot[] = {1, 1};
    // A single length is used both for the drawn and the skipped part, giving one pixel on and one
    // off.
    cairo_set_dash(cr, dot, 1, 0);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, rect->left + 0.5, rect->top + 0.5, rect->right - rect->left - 1,
                    rect->bottom - rect->top - 1);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    DC_OR(FALSE);
    cairo_t* cr = dc->cr;
    switch (rop) {
    case PATCOPY: {
        COLORREF c;
        // With a null brush nothing is painted, yet the call succeeds.
        if (selectedBrushColor(*dc, &c)) logicalRect(*dc, x, y, x + width, y + height, c);
        return TRUE;
    }
    case BLACKNESS:
        logicalRect(*dc, x, y, x + width, y + height, 0);
        return TRUE;
    case WHITENESS:
        logicalRect(*dc, x, y, x + width, y + height, 0xFFFFFF);
        return TRUE;
    case DSTINVERT:
    case PATINVERT: {
        cairo_save(cr);
        // The difference from white inverts each channel: 0x30 becomes 0xCF, and a second call
        // brings 0x30 back. The saved state around it returns to the normal operator.
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        COLORREF c = 0xFFFFFF;
        // The difference from black changes nothing, so a null brush leaves the picture as it is.
        if (rop == PATINVERT && !selectedBrushColor(*dc, &c)) c = 0;
        setSourceColor(cr, c);
        cairo_rectangle(cr, x, y, width, height);
        cairo_fill(cr);
        cairo_restore(cr);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL BitBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xs, int ys, DWORD rop) {
    Dc* dst = findDc(hdst);
    if (!dst) return FALSE;
    // The other operations are left to PatBlt, which needs no source DC and returns FALSE for
    // those it does not know.
    if (rop != SRCCOPY) return PatBlt(hdst, x, y, width, height, rop);
    Dc* src = findDc(hsrc);
    if (!src || !src->surface) return FALSE;
    // Pending drawing must reach the source's pixels before they are read.
    cairo_surface_flush(src->surface->surface);
    POINT so = offsetOf(*src);
    cairo_t* cr = dst->cr;
    cairo_save(cr);
    // Places the source so that its point (xs, ys) falls on (x, y): with x 50, xs 10 and no source
    // offset its left edge goes to 40, and source pixel 10 lands on 50.
    cairo_set_source_surface(cr, src->surface->surface, x - xs - so.x, y - ys - so.y);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DC_OR(CLR_INVALID);
    logicalRect(*dc, x, y, x + 1, y + 1, color & 0xFFFFFF);
    // Returned even when the pixel lies outside the clip and nothing was drawn.
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DC_OR(CLR_INVALID);
    // Only an image surface keeps its pixels in memory where they can be read; others, such as a
    // printer's, give CLR_INVALID.
    if (!dc->surface || cairo_surface_get_type(dc->surface->surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return CLR_INVALID;
    POINT o = offsetOf(*dc);
    int sx = x + o.x, sy = y + o.y;
    // Tested against both the clip and the surface, so the address computed below stays within the
    // pixel data.
    if (!PtInRect(&dc->clip, POINT{sx, sy}) || sx >= dc->surface->width ||
        sy >= dc->surface->height || sx < 0 || sy < 0)
        return CLR_INVALID;
    cairo_surface_flush(dc->surface->surface);
    const unsigned char* data = cairo_image_surface_get_data(dc->surface->surface);
    int stride = cairo_image_surface_get_stride(dc->surface->surface);
    uint32_t px;
    // Rows are stride bytes apart, which can be more than four times the width. Copying the four
    // bytes avoids reading them through a pointer of another type.
    std::memcpy(&px, data + sy * stride + sx * 4, 4);
    // cairo keeps red in bits 16 to 23, while a COLORREF has it in the lowest byte: the pixel
    // 0x112233 is returned as 0x332211.
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}
