// Text: output with alignment and background modes, extents and metrics,
// tab expansion and DrawText's formatting. Strings are in the Windows
// character set (bytes above 0x7F are Latin-1 characters).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "internal/gdi_internal.h"
#include "wingdi.h"

namespace hubwin::internal {
namespace {

// Turns bytes above 0x7F into two-byte UTF-8 sequences, which cairo's text calls need: 0xE9
// becomes 0xC3 0xA9. The count is cast to an unsigned size, so callers rule out negative counts
// first.
std::string toUtf8(const char* text, int count) {
    std::string out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

int widthOf(FontFace& face, const char* text, int count) {
    // An empty run returns before the text pointer is touched, so a null text with a zero count
    // measures 0.
    if (count <= 0) return 0;
    std::string u = toUtf8(text, count);
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(face.scaled, u.c_str(), &te);
    // The advance is used and not the inked extent, so trailing spaces count and runs laid end to
    // end do not overlap. It is rounded to whole units because the layout works in integers.
    return static_cast<int>(std::lround(te.x_advance));
}

// A negative count means the text ends at its zero byte; null text has length 0 whatever the count
// says.
int lengthOf(LPCSTR text, int count) {
    if (!text) return 0;
    return count < 0 ? static_cast<int>(std::strlen(text)) : count;
}

// Draws a run with its baseline at (x, y) in logical units.
void showRun(Dc& dc, FontFace& face, double x, double y, const char* text, int count,
             COLORREF color) {
    if (count <= 0) return;
    std::string u = toUtf8(text, count);
    cairo_t* cr = dc.cr;
    // The save and restore keep the font, colour and antialias setting from leaking into later
    // drawing on the same context.
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_scaled_font(cr, face.scaled);
    setSourceColor(cr, color);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, u.c_str());
    cairo_restore(cr);
    // Cairo's text call draws no underline, so it is a bar one unit thick below the baseline, as
    // wide as the measured run. A baseline at 20 puts it from 21 to 22.
    if (face.underline) {
        int w = widthOf(face, text, count);
        cairo_save(cr);
        setSourceColor(cr, color);
        cairo_rectangle(cr, std::floor(x), std::floor(y) + 1, w, 1);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void fillLogical(Dc& dc, const RECT& r, COLORREF c) {
    // Empty and inverted rectangles draw nothing. Cairo accepts negative sizes and would fill an
    // inverted one mirrored.
    if (r.right <= r.left || r.bottom <= r.top) return;
    setSourceColor(dc.cr, c);
    cairo_rectangle(dc.cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(dc.cr);
}

// Pixel position of the next tab stop after x (relative to the origin).
int nextTab(int x, int origin, int tabCount, const int* tabs, int defaultTab) {
    int rel = x - origin;
    // A single positive tab value is a repeating interval that replaces the default, not one fixed
    // stop.
    if (tabCount == 1 && tabs && tabs[0] > 0) defaultTab = tabs[0];
    // Several values are fixed stops measured from the origin. The first one beyond the position
    // wins, so the array has to ascend; past the last stop the default interval takes over.
    if (tabCount > 1 && tabs) {
        for (int i = 0; i < tabCount; ++i)
            if (tabs[i] > rel) return origin + tabs[i];
    }
    // Keeps the division below from dividing by zero when the font gives no usable average width.
    if (defaultTab <= 0) defaultTab = 1;
    // Moves on even from an exact stop, so a tab has some width: with an interval of 64, 63 goes
    // to 64 but 64 goes to 128.
    return origin + (rel / defaultTab + 1) * defaultTab;
}

// Measures (and, when draw is set, draws) a line with tabs expanded.
int tabbedRun(Dc& dc, FontFace& face, int x, double baseline, const char* text, int count,
              int tabCount, const int* tabs, int origin, bool draw, COLORREF color) {
    int pos = x;
    int start = 0;
    int defaultTab = 8 * face.metrics.tmAveCharWidth;
    // The loop goes one step past the text so that its end closes the last run just as a tab
    // would. The character there is not read.
    for (int i = 0; i <= count; ++i) {
        if (i < count && text[i] != '\t') continue;
        int w = widthOf(face, text + start, i - start);
        if (draw) showRun(dc, face, pos, baseline, text + start, i - start, color);
        pos += w;
        // A tab moves to a stop, but the end of the text does not, so the returned width ends with
        // the last run.
        if (i < count) pos = nextTab(pos, origin, tabCount, tabs, defaultTab);
        start = i + 1;
    }
    return pos - x;
}

// A line of DrawText: the visible characters and which one a "&" marks.
struct FormattedLine {
    std::string text;
    // Byte index into the stripped text, not into the original with its markers; -1 when nothing
    // is marked.
    int underline = -1;
};

// "&&" becomes one "&", and a single "&" vanishes and marks the next character: "Save && E&xit"
// gives "Save & Exit" with index 8. The last mark wins, and an "&" at the very end stays as text.
FormattedLine stripPrefix(const std::string& s, bool noPrefix) {
    FormattedLine out;
    if (noPrefix) {
        out.text = s;
        return out;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&') out.underline = static_cast<int>(out.text.size());
        }
        out.text.push_back(s[i]);
    }
    return out;
}

// Tabs are measured from position 0 with origin 0, so the width holds wherever the line is later
// placed, provided drawing uses the line's left edge as origin.
int lineWidth(Dc& dc, FontFace& face, const std::string& s, UINT format) {
    if (format & DT_EXPANDTABS)
        return tabbedRun(dc, face, 0, 0, s.data(), static_cast<int>(s.size()), 0, nullptr, 0,
                         false, 0);
    return widthOf(face, s.data(), static_cast<int>(s.size()));
}

// Splits text into the lines DrawText shows.
std::vector<std::string> layoutLines(Dc& dc, FontFace& face, const std::string& text,
                                     UINT format, int width) {
    std::vector<std::string> lines;
    // Line breaks are dropped, not turned into spaces, and word wrapping is ignored in this mode.
    if (format & DT_SINGLELINE) {
        std::string s;
        for (char c : text)
            if (c != '\r' && c != '\n') s.push_back(c);
        lines.push_back(s);
        return lines;
    }
    size_t start = 0;
    // The comparison includes the end, so empty text gives one empty line and "a\n" gives "a" and
    // an empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string para = text.substr(start, end == std::string::npos ? std::string::npos
                                                                       : end - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (!(format & DT_WORDBREAK)) {
            lines.push_back(para);
        } else {
            // Greedy word wrap; a word longer than the line is cut.
            std::string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t j = para.find(' ', i);
                std::string word = para.substr(i, j == std::string::npos ? std::string::npos
                                                                         : j - i);
                std::string trial = line.empty() ? word : line + " " + word;
                // The trial is measured without its "&" markers, since they take no room on
                // screen. The first word of a line is accepted untested; otherwise an overlong
                // word would leave an empty line before it.
                if (!line.empty() && lineWidth(dc, face, stripPrefix(trial, format & DT_NOPREFIX).text, format) > width) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = trial;
                }
                if (j == std::string::npos) break;
                i = j + 1;
            }
            lines.push_back(line);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

int textWidth(FontFace& face, const char* text, int count) { return widthOf(face, text, count); }

}  // namespace hubwin::internal

using namespace hubwin::internal;

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                const int* dx) {
    Dc* dc = findDc(hdc);
    if (!dc) return FALSE;
    // Null text becomes an empty run, so a call can still fill the rectangle alone.
    int n = text ? static_cast<int>(count) : 0;
    FontFace& face = dcFace(*dc);
    const TEXTMETRIC& tm = face.metrics;
    // In this mode the current position replaces the caller's x and y, and is moved on after
    // drawing.
    if (dc->textAlign & TA_UPDATECP) {
        x = dc->current.x;
        y = dc->current.y;
    }
    int width = 0;
    if (dx) {
        // Explicit spacing defines the width for alignment and background too, whatever the glyphs
        // measure.
        for (int i = 0; i < n; ++i) width += dx[i];
    } else {
        width = widthOf(face, text, n);
    }
    int left = x;
    // TA_CENTER has both horizontal alignment bits set, so it also serves as their mask;
    // TA_BASELINE does the same for the vertical bits below.
    switch (dc->textAlign & TA_CENTER) {
    case TA_RIGHT:
        left = x - width;
        break;
    case TA_CENTER:
        left = x - width / 2;
        break;
    default:
        break;
    }
    int top = y;
    switch (dc->textAlign & TA_BASELINE) {
    case TA_BASELINE:
        // Every vertical mode is reduced to the top of the character cell. Drawing adds the ascent
        // back, so here the baseline lands on y again.
        top = y - tm.tmAscent;
        break;
    case TA_BOTTOM:
        top = y - tm.tmHeight;
        break;
    default:
        break;
    }
    cairo_save(dc->cr);
    // The clip is set before the fills so that it limits the backgrounds as well as the text. The
    // final restore lifts it.
    if ((options & ETO_CLIPPED) && rect) {
        cairo_rectangle(dc->cr, rect->left, rect->top, rect->right - rect->left,
                        rect->bottom - rect->top);
        cairo_clip(dc->cr);
    }
    if ((options & ETO_OPAQUE) && rect) fillLogical(*dc, *rect, dc->bkColor);
    // The cell background goes over the rectangle fill and under the glyphs, so this order
    // matters.
    if (dc->bkMode == OPAQUE) fillLogical(*dc, {left, top, left + width, top + tm.tmHeight}, dc->bkColor);
    if (dx) {
        int pos = left;
        for (int i = 0; i < n; ++i) {
            showRun(*dc, face, pos, top + tm.tmAscent, text + i, 1, dc->textColor);
            pos += dx[i];
        }
    } else {
        showRun(*dc, face, left, top + tm.tmAscent, text, n, dc->textColor);
    }
    cairo_restore(dc->cr);
    if (dc->textAlign & TA_UPDATECP) {
        // Left-aligned text moves the position right by the width and right-aligned text moves it
        // left; centred text leaves it alone.
        if ((dc->textAlign & TA_CENTER) == TA_LEFT) dc->current.x = x + width;
        else if ((dc->textAlign & TA_CENTER) == TA_RIGHT) dc->current.x = x - width;
    }
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    // A negative count would turn into a huge unsigned one in the call below.
    if (count < 0) return FALSE;
    return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount,
                   const int* tabs, int origin) {
    Dc* dc = findDc(hdc);
    if (!dc || !text || count < 0) return 0;
    FontFace& face = dcFace(*dc);
    // A measuring pass comes first because the background must be painted before the text. Both
    // passes use the same x and origin, so their tab stops agree.
    int w = tabbedRun(*dc, face, x, 0, text, count, tabCount, tabs, origin, false, 0);
    if (dc->bkMode == OPAQUE)
        fillLogical(*dc, {x, y, x + w, y + face.metrics.tmHeight}, dc->bkColor);
    tabbedRun(*dc, face, x, y + face.metrics.tmAscent, text, count, tabCount, tabs, origin,
              true, dc->textColor);
    return MAKELONG(w, face.metrics.tmHeight);
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount, const int* tabs) {
    Dc* dc = findDc(hdc);
    if (!dc || !text || count < 0) return 0;
    FontFace& face = dcFace(*dc);
    // Measured as if the text began at the tab origin; drawn from another x, the same text can
    // have a different width.
    int w = tabbedRun(*dc, face, 0, 0, text, count, tabCount, tabs, 0, false, 0);
    return static_cast<DWORD>(MAKELONG(w, face.metrics.tmHeight));
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size) {
    Dc* dc = findDc(hdc);
    if (!dc || !size) return FALSE;
    FontFace& face = dcFace(*dc);
    size->cx = widthOf(face, text, lengthOf(text, count));
    size->cy = face.metrics.tmHeight;
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
    SIZE s{};
    if (!GetTextExtentPoint(hdc, text, count, &s)) return 0;
    return static_cast<DWORD>(MAKELONG(s.cx, s.cy));
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC metrics) {
    Dc* dc = findDc(hdc);
    if (!dc || !metrics) return FALSE;
    *metrics = dcFace(*dc).metrics;
    return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR face) {
    Dc* dc = findDc(hdc);
    if (!dc || !face || size <= 0) return 0;
    const char* name = dc->fontObj ? dc->fontObj->font.lfFaceName : "System";
    // The copy is cut to fit and still ends in a zero byte: a size of 5 turns "System" into "Syst"
    // and the result is 4.
    std::snprintf(face, static_cast<size_t>(size), "%s", name);
    return static_cast<int>(std::strlen(face));
}

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    Dc* dc = findDc(hdc);
    if (!dc || !text || !rect) return 0;
    FontFace& face = dcFace(*dc);
    const TEXTMETRIC& tm = face.metrics;
    std::string all(text, static_cast<size_t>(lengthOf(text, count)));
    int width = rect->right - rect->left;
    std::vector<std::string> lines = layoutLines(*dc, face, all, format, width);
    int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    int total = lineHeight * static_cast<int>(lines.size());

    // Measuring changes the rectangle's right and bottom edges and returns before anything is
    // drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::string& l : lines)
            widest = std::max(widest, lineWidth(*dc, face, stripPrefix(l, format & DT_NOPREFIX).text, format));
        // The rectangle takes the width of the widest line, wrapped or not.
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - total) / 2;
        else if (format & DT_BOTTOM) top = rect->bottom - total;
    }
    cairo_save(dc->cr);
    if (!(format & DT_NOCLIP)) {
        cairo_rectangle(dc->cr, rect->left, rect->top, width, rect->bottom - rect->top);
        cairo_clip(dc->cr);
    }
    for (const std::string& raw : lines) {
        FormattedLine line = stripPrefix(raw, format & DT_NOPREFIX);
        int w = lineWidth(*dc, face, line.text, format);
        int left = rect->left;
        if (format & DT_CENTER) left = rect->left + (width - w) / 2;
        else if (format & DT_RIGHT) left = rect->right - w;
        if (dc->bkMode == OPAQUE) fillLogical(*dc, {left, top, left + w, top + tm.tmHeight}, dc->bkColor);
        int n = static_cast<int>(line.text.size());
        // Using the line's left edge as tab origin reproduces the stops that lineWidth measured
        // from 0.
        if (format & DT_EXPANDTABS)
            tabbedRun(*dc, face, left, top + tm.tmAscent, line.text.data(), n, 0, nullptr, left,
                      true, dc->textColor);
        else
            showRun(*dc, face, left, top + tm.tmAscent, line.text.data(), n, dc->textColor);
        if (line.underline >= 0) {
            int ux = left + widthOf(face, line.text.data(), line.underline);
            int uw = widthOf(face, line.text.data() + line.underline, 1);
            fillLogical(*dc, {ux, top + tm.tmAscent + 1, ux + uw, top + tm.tmAscent + 2},
                        dc->textColor);
        }
        top += lineHeight;
    }
    cairo_restore(dc->cr);
    return total;
}
