// Pens, brushes, fonts and bitmaps: their handle space, the stock objects,
// the system colours, the map from Windows face names to installed fonts,
// and the rectangle helpers.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>

#include "internal/gdi_internal.h"
#include "internal/handle_table.h"
#include "wingdi.h"

namespace hubwin::internal {
namespace {

// Brush values 1 to 21 are system colour indexes + 1; object handles start
// above them so the two never meet.
constexpr uint16_t kFirstObjectSerial = 8;

HandleTable<GdiObject>& objects() {
    static HandleTable<GdiObject> table(HandleFamily::GdiObject, kFirstObjectSerial);
    return table;
}

// The colours of a freshly installed system, index by COLOR_*.
COLORREF gSysColors[COLOR_ENDCOLORS + 1] = {
    0xC0C0C0,  // COLOR_SCROLLBAR
    0xC0C0C0,  // COLOR_BACKGROUND
    0x800000,  // COLOR_ACTIVECAPTION (navy)
    0xFFFFFF,  // COLOR_INACTIVECAPTION
    0xFFFFFF,  // COLOR_MENU
    0xFFFFFF,  // COLOR_WINDOW
    0x000000,  // COLOR_WINDOWFRAME
    0x000000,  // COLOR_MENUTEXT
    0x000000,  // COLOR_WINDOWTEXT
    0xFFFFFF,  // COLOR_CAPTIONTEXT
    0xC0C0C0,  // COLOR_ACTIVEBORDER
    0xC0C0C0,  // COLOR_INACTIVEBORDER
    0xC0C0C0,  // COLOR_APPWORKSPACE
    0x800000,  // COLOR_HIGHLIGHT
    0xFFFFFF,  // COLOR_HIGHLIGHTTEXT
    0xC0C0C0,  // COLOR_BTNFACE
    0x808080,  // COLOR_BTNSHADOW
    0x808080,  // COLOR_GRAYTEXT
    0x000000,  // COLOR_BTNTEXT
    0x000000,  // COLOR_INACTIVECAPTIONTEXT
    0xFFFFFF,  // COLOR_BTNHIGHLIGHT
};

struct FaceAlias {
    const char* windowsName;
    const char* installed;
};

// The faces the windows were laid out with were Windows' own: the bold
// bitmap System font (16 pixels high, 7 wide on average), the bitmap
// MS Sans Serif that Helv also named (13 high, 5 to 6 wide at 8 points),
// TrueType Arial and Courier. Each is given the installed face nearest in
// widths and heights: Liberation Sans Narrow, bold for the System font
// (Liberation Sans Bold is a quarter wider and clipped "Alarms/Events" on
// its button) and plain for MS Sans Serif and Helv (Liberation Sans is
// wider than that bitmap face by a sixth, and cut the maker's right-aligned
// labels); Liberation Sans, which has Arial's widths, for Arial and the
// other sans serifs; Liberation Mono for the fixed faces. fontconfig alone
// would send "Helv" and "MS Sans Serif" to DejaVu, wider still.
// Liberation Sans Narrow carries no hinting of its own: below 12 pixels
// its monochrome digits lose their shapes ("4" an arrow, "5" a "6"), and
// the small labels and the port numbers of the front panels are just
// that. There the narrow face is drawn as hinted Liberation Sans pressed
// to the narrow face's widths.
constexpr double kSmallNarrowBelow = 12.0;
constexpr double kNarrowWidth = 0.82;
const char kNarrowFace[] = "Liberation Sans Narrow";
const char kSansFace[] = "Liberation Sans";
const char kMonoFace[] = "Liberation Mono";
const char kSerifFace[] = "Liberation Serif";

// Windows' own dialog base widths (the letters' average width that list
// box tab stops and dialog templates measure in quarters of) of the bitmap
// faces that the narrow face stands in for, by the em in screen pixels.
// The stand-in matches those faces' text widths closely but averages a
// little narrower over the alphabet, and a column layout placed with
// Windows' widths (list headings at fixed pixels over tab stops in dialog
// units) would otherwise drift left by a fifth: MS Sans Serif at 8 points
// averages 6 pixels, the narrow face 5.
struct BitmapBaseWidth {
    const char* windowsName;
    int em;
    int width;
};
const BitmapBaseWidth kBitmapBaseWidths[] = {{"ms sans serif", 11, 6}, {"helv", 11, 6}};

const FaceAlias kFaceAliases[] = {
    {"arial", kSansFace},        {"helv", kNarrowFace},     {"helvetica", kSansFace},
    {"ms sans serif", kNarrowFace}, {"system", kNarrowFace}, {"courier", kMonoFace},
    {"courier new", kMonoFace}, {"terminal", kMonoFace},      {"fixedsys", kMonoFace},
    {"times new roman", kSerifFace}, {"tms rmn", kSerifFace}, {"times", kSerifFace},
    {"ms serif", kSerifFace},
};

struct StockFont {
    int index;
    int height;
    int weight;
    BYTE pitchAndFamily;
    const char* face;
};

const StockFont kStockFonts[] = {
    {SYSTEM_FONT, 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"},
    {ANSI_VAR_FONT, -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "Helv"},
    {ANSI_FIXED_FONT, 12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier"},
    {OEM_FIXED_FONT, 12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal"},
    {SYSTEM_FIXED_FONT, 16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys"},
    {DEVICE_DEFAULT_FONT, 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"},
};

std::string lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

HGDIOBJ makeStock(int index) {
    GdiObject o;
    o.stock = true;
    switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH: {
        static const COLORREF shades[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        o.kind = GdiObject::Kind::Brush;
        o.brush = {BS_SOLID, shades[index], 0};
        return addObject(o);
    }
    case NULL_BRUSH:
        o.kind = GdiObject::Kind::Brush;
        o.brush = {BS_NULL, 0, 0};
        return addObject(o);
    case WHITE_PEN:
    case BLACK_PEN:
        o.kind = GdiObject::Kind::Pen;
        o.pen = {PS_SOLID, {1, 0}, index == WHITE_PEN ? 0xFFFFFFu : 0u};
        return addObject(o);
    case NULL_PEN:
        o.kind = GdiObject::Kind::Pen;
        o.pen = {PS_NULL, {1, 0}, 0};
        return addObject(o);
    default:
        break;
    }
    for (const StockFont& f : kStockFonts) {
        if (f.index != index) continue;
        o.kind = GdiObject::Kind::Font;
        o.font.lfHeight = f.height;
        o.font.lfWeight = f.weight;
        o.font.lfPitchAndFamily = f.pitchAndFamily;
        std::snprintf(o.font.lfFaceName, LF_FACESIZE, "%s", f.face);
        return addObject(o);
    }
    return 0;
}

cairo_font_options_t* fontOptions() {
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        // Drawn as the bitmap fonts were: whole pixels, no grey edges.
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_FULL);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
        return o;
    }();
    return options;
}

// The pressed face: its hinted outlines on fractional advances, so that a
// text is as wide as in the narrow face (whole-pixel advances would widen
// every narrow glyph).
cairo_font_options_t* pressedFontOptions() {
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_copy(fontOptions());
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        return o;
    }();
    return options;
}

cairo_scaled_font_t* makeScaled(const std::string& family, bool bold, bool italic,
                                double size, double widthScale = 1.0) {
    cairo_font_face_t* face = cairo_toy_font_face_create(
        family.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_matrix_t font, ctm;
    cairo_matrix_init_scale(&font, size * widthScale, size);
    cairo_matrix_init_identity(&ctm);
    cairo_scaled_font_t* scaled =
        cairo_scaled_font_create(face, &font, &ctm, widthScale == 1.0 ? fontOptions() : pressedFontOptions());
    cairo_font_face_destroy(face);
    return scaled;
}

}  // namespace

HGDIOBJ addObject(GdiObject object) {
    return objects().add(std::make_shared<GdiObject>(std::move(object)));
}

FontFace::~FontFace() {
    if (scaled) cairo_scaled_font_destroy(scaled);
}

std::shared_ptr<Surface> makeImageSurface(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    return std::make_shared<Surface>(s, width, height);
}

std::string mapFaceName(const std::string& face, BYTE pitchAndFamily) {
    bool fixed = (pitchAndFamily & 3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN;
    std::string key = lower(face);
    for (const FaceAlias& a : kFaceAliases) {
        if (key != a.windowsName) continue;
        // A fixed-pitch request for a proportional face ("System" in a list
        // of aligned columns) wants columns more than the face.
        if (fixed && std::strcmp(a.installed, kMonoFace) != 0) return kMonoFace;
        return a.installed;
    }
    if (fixed) return kMonoFace;
    if ((pitchAndFamily & 0xF0) == FF_ROMAN) return kSerifFace;
    return kSansFace;
}

std::shared_ptr<FontFace> resolveFont(const LOGFONT& lf, int logPixelsY) {
    // Fonts are resolved again for every DC that selects them; the few a
    // program uses are kept.
    static auto* cache = new std::map<std::string, std::shared_ptr<FontFace>>;
    std::string key(reinterpret_cast<const char*>(&lf), offsetof(LOGFONT, lfFaceName));
    key += lower(lf.lfFaceName);
    key += '@';
    key += std::to_string(logPixelsY);
    auto hit = cache->find(key);
    if (hit != cache->end()) return hit->second;
    if (cache->size() > 256) cache->clear();
    auto face = std::make_shared<FontFace>();
    (*cache)[key] = face;
    face->family = mapFaceName(lf.lfFaceName, lf.lfPitchAndFamily);
    face->bold = lf.lfWeight >= FW_SEMIBOLD;
    face->italic = lf.lfItalic != 0;
    face->underline = lf.lfUnderline != 0;

    // Heights are screen pixels on a 96-dpi screen; a printer scales them.
    double scale = logPixelsY / 96.0;
    int height = lf.lfHeight == 0 ? -12 : lf.lfHeight;
    double em;
    if (height < 0) {
        em = -height * scale;
    } else {
        // A positive height is the cell (ascent + descent).
        cairo_scaled_font_t* probe = makeScaled(face->family, face->bold, face->italic, 100.0);
        cairo_font_extents_t fe;
        cairo_scaled_font_extents(probe, &fe);
        cairo_scaled_font_destroy(probe);
        double cell = fe.ascent + fe.descent;
        em = cell > 0 ? height * scale * 100.0 / cell : height * scale;
    }
    face->pixelSize = std::max(em, 1.0);
    // The cell is the narrow face's either way (the layouts' line heights).
    cairo_font_extents_t fe;
    {
        cairo_scaled_font_t* own = makeScaled(face->family, face->bold, face->italic, face->pixelSize);
        cairo_scaled_font_extents(own, &fe);
        cairo_scaled_font_destroy(own);
    }
    if (face->family == kNarrowFace && face->pixelSize < kSmallNarrowBelow) {
        face->family = kSansFace;
        face->widthScale = kNarrowWidth;
    }
    face->scaled = makeScaled(face->family, face->bold, face->italic, face->pixelSize, face->widthScale);
    TEXTMETRIC& tm = face->metrics;
    tm.tmAscent = static_cast<int>(std::ceil(fe.ascent - 0.01));
    tm.tmDescent = static_cast<int>(std::ceil(fe.descent - 0.01));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - static_cast<int>(std::lround(em)));
    tm.tmExternalLeading = 0;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(face->scaled, kLetters, &te);
    tm.tmAveCharWidth = std::max(1, static_cast<int>(std::lround(te.x_advance / 52.0)));
    tm.tmMaxCharWidth = static_cast<int>(std::ceil(fe.max_x_advance));
    face->baseWidth = tm.tmAveCharWidth;
    if (!face->bold && logPixelsY == 96)
        for (const BitmapBaseWidth& b : kBitmapBaseWidths)
            if (lower(lf.lfFaceName) == b.windowsName && std::lround(em) == b.em) face->baseWidth = b.width;
    tm.tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    // Windows sets the low bit for a variable-pitch font (the name misleads).
    bool mono = face->family == kMonoFace;
    tm.tmPitchAndFamily = static_cast<BYTE>((mono ? 0 : 1) | (lf.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = lf.lfCharSet;
    tm.tmDigitizedAspectX = logPixelsY;
    tm.tmDigitizedAspectY = logPixelsY;
    return face;
}

std::shared_ptr<GdiObject> findObject(HGDIOBJ handle) { return objects().share(handle); }

bool brushColor(HBRUSH brush, COLORREF* color) {
    if (brush >= 1 && brush <= COLOR_ENDCOLORS + 1) {
        *color = gSysColors[brush - 1];
        return true;
    }
    GdiObject* o = objects().get(brush);
    if (!o || o->kind != GdiObject::Kind::Brush || o->brush.lbStyle == BS_NULL) return false;
    *color = o->brush.lbColor & 0xFFFFFF;
    return true;
}

void setSourceColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void fillSurfaceRect(cairo_t* cr, const RECT& r, COLORREF color) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    setSourceColor(cr, color);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace hubwin::internal

using namespace hubwin::internal;

// ---- Rectangle helpers ---------------------------------------------------

void SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (r) *r = {left, top, right, bottom};
}
void SetRectEmpty(LPRECT r) {
    if (r) *r = {0, 0, 0, 0};
}
void CopyRect(LPRECT dst, LPCRECT src) {
    if (dst && src) *dst = *src;
}
BOOL IsRectEmpty(LPCRECT r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL EqualRect(LPCRECT a, LPCRECT b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}
void InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
}
void OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *dst = {0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    if (IsRectEmpty(a)) {
        *dst = *b;
    } else if (IsRectEmpty(b)) {
        *dst = *a;
    } else {
        *dst = {std::min(a->left, b->left), std::min(a->top, b->top),
                std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(dst);
}
BOOL PtInRect(LPCRECT r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

// ---- Objects ---------------------------------------------------------------

HGDIOBJ GetStockObject(int index) {
    static HGDIOBJ stock[SYSTEM_FIXED_FONT + 1] = {};
    if (index < 0 || index > SYSTEM_FIXED_FONT || index == 9 || index == DEFAULT_PALETTE)
        return 0;
    if (!stock[index]) stock[index] = makeStock(index);
    return stock[index];
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
    GdiObject o;
    o.kind = GdiObject::Kind::Pen;
    o.pen = {static_cast<UINT>(style), {std::max(width, 0), 0}, color};
    return addObject(o);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) return 0;
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    GdiObject o;
    o.kind = GdiObject::Kind::Brush;
    o.brush = {BS_SOLID, color, 0};
    return addObject(o);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    GdiObject o;
    o.kind = GdiObject::Kind::Brush;
    o.brush = {BS_HATCHED, color, hatch};
    return addObject(o);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return 0;
    GdiObject o;
    o.kind = GdiObject::Kind::Brush;
    o.brush = *brush;
    return addObject(o);
}

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) return 0;
    GdiObject o;
    o.kind = GdiObject::Kind::Font;
    o.font = *font;
    o.font.lfFaceName[LF_FACESIZE - 1] = '\0';
    return addObject(o);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (face) std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
    return CreateFontIndirect(&lf);
}

BOOL DeleteObject(HGDIOBJ handle) {
    GdiObject* o = objects().get(handle);
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    // A DC that still has it selected keeps its own reference, so drawing
    // there stays safe; the handle itself is dead from now on.
    objects().remove(handle);
    return TRUE;
}

int GetObject(HGDIOBJ handle, int size, void* buffer) {
    GdiObject* o = objects().get(handle);
    if (!o) return 0;
    const void* src = nullptr;
    int n = 0;
    switch (o->kind) {
    case GdiObject::Kind::Pen:
        src = &o->pen;
        n = sizeof(LOGPEN);
        break;
    case GdiObject::Kind::Brush:
        src = &o->brush;
        n = sizeof(LOGBRUSH);
        break;
    case GdiObject::Kind::Font:
        src = &o->font;
        n = sizeof(LOGFONT);
        break;
    case GdiObject::Kind::Bitmap:
        return 0;
    }
    if (!buffer) return n;
    n = std::min(n, size);
    if (n > 0) std::memcpy(buffer, src, static_cast<size_t>(n));
    return std::max(n, 0);
}

BOOL UnrealizeObject(HGDIOBJ handle) { return objects().contains(handle); }

COLORREF GetSysColor(int index) {
    if (index < 0 || index > COLOR_ENDCOLORS) return 0;
    return gSysColors[index];
}

void SetSysColors(int count, const int* indexes, const COLORREF* colors) {
    if (!indexes || !colors) return;
    for (int i = 0; i < count; ++i)
        if (indexes[i] >= 0 && indexes[i] <= COLOR_ENDCOLORS)
            gSysColors[indexes[i]] = colors[i] & 0xFFFFFF;
}
