// The records behind device contexts and drawing objects, shared by the
// painting, control, snapshot and printing pieces of the window layer.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "wingdi.h"
#include "wintypes.h"

namespace hubwin::internal {

// A cairo surface owned by whoever holds the pointer (a window's backing
// store, a memory bitmap, a printer's document).
struct Surface {
    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;
    Surface(cairo_surface_t* s, int w, int h) : surface(s), width(w), height(h) {}
    ~Surface() {
        if (surface) cairo_surface_destroy(surface);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

std::shared_ptr<Surface> makeImageSurface(int width, int height);

// A font as the drawing code uses it: the installed face a Windows face
// name maps to, its pixel size and the metrics every text function needs.
struct FontFace {
    std::string family;  // installed family, e.g. "Liberation Sans"
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double pixelSize = 0;  // cairo size (the em, in pixels)
    double widthScale = 1.0;  // glyphs drawn narrower than the family's own
    cairo_scaled_font_t* scaled = nullptr;
    TEXTMETRIC metrics{};
    // The average width a dialog unit is a quarter of (list box tab stops):
    // the Windows face's own where the installed face stands in for a
    // Windows face of other widths, else tmAveCharWidth.
    int baseWidth = 1;
    ~FontFace();
};

// The installed family a Windows face name maps to.
std::string mapFaceName(const std::string& face, BYTE pitchAndFamily);
std::shared_ptr<FontFace> resolveFont(const LOGFONT& font, int logPixelsY);

struct GdiObject {
    enum class Kind { Pen, Brush, Font, Bitmap };
    Kind kind = Kind::Pen;
    bool stock = false;
    LOGPEN pen{};
    LOGBRUSH brush{};
    LOGFONT font{};
    std::shared_ptr<Surface> bitmap;
};

struct PrintJob;

struct Dc {
    enum class Kind { Window, Memory, Printer, Info };
    HDC hdc = 0;
    Kind kind = Kind::Window;
    HWND hwnd = 0;
    bool cached = false;     // from GetDC / BeginPaint: freed by ReleaseDC / EndPaint
    std::shared_ptr<Surface> surface;
    cairo_t* cr = nullptr;
    POINT origin{};          // surface position of logical (0, 0)
    POINT viewportOrg{};     // SetViewportOrg
    POINT windowOrg{};       // SetWindowOrg
    RECT clip{};             // surface coordinates
    int logPixels = 96;
    double scale = 1.0;      // surface units per pixel (a PDF page is in points)

    HGDIOBJ pen = 0, brush = 0, font = 0, bitmap = 0;
    std::shared_ptr<GdiObject> penObj, brushObj, fontObj, bitmapObj;
    std::shared_ptr<FontFace> face;  // resolved font of fontObj

    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT textAlign = 0;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    POINT current{};

    struct Saved;
    std::vector<std::shared_ptr<Saved>> saved;
    std::unique_ptr<PrintJob> job;

    ~Dc();
};

// The live DC of a handle, or null.
Dc* findDc(HDC hdc);
// Makes a DC drawing onto the surface with the origin and clip given in
// surface coordinates; the default objects are selected.
HDC createDc(Dc::Kind kind, std::shared_ptr<Surface> surface, POINT origin, RECT clip,
             int logPixels = 96);
// Points the DC at another surface (a bitmap selected into a memory DC).
void retargetDc(Dc& dc, std::shared_ptr<Surface> surface, RECT clip);
void destroyDc(HDC hdc);

std::shared_ptr<GdiObject> findObject(HGDIOBJ handle);
HGDIOBJ addObject(GdiObject object);

// Colour of a brush handle, which may also be a system colour index + 1;
// false for a hollow brush or a dead handle.
bool brushColor(HBRUSH brush, COLORREF* color);

// Fills a rectangle (surface coordinates already clipped) with a colour.
void fillSurfaceRect(cairo_t* cr, const RECT& rect, COLORREF color);
void setSourceColor(cairo_t* cr, COLORREF color);

// The face and metrics of the font selected into a DC.
FontFace& dcFace(Dc& dc);
// The dialog base width of a font (FontFace::baseWidth) on the screen.
int fontBaseWidth(HFONT font);
// Width in pixels of a run of text in a face.
int textWidth(FontFace& face, const char* text, int count);

}  // namespace hubwin::internal
