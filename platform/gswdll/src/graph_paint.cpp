// Painting of a graph's picture: labels, axes with ticks, the series as
// lines and a frame around the plot. Picture units have y upwards.
#include <cmath>

#include "graph.h"
#include "wingdi.h"

namespace gswdll {

namespace {

// Rounds to whole pixels and bounds the result, since converting a double that int cannot hold is
// undefined: 1e9 becomes 30000. NaN and both infinities become 0, not a limit.
int toPixel(double v) {
    if (!std::isfinite(v)) return 0;
    if (v > 30000) return 30000;
    if (v < -30000) return -30000;
    return static_cast<int>(std::lround(v));
}

// Turns y upwards into rows counted from the top: in an area 200 high, y = 30 is row 170.
struct Mapper {
    int height;
    POINT at(double x, double y) const { return POINT{toPixel(x), height - toPixel(y)}; }
};

void drawLabel(HDC dc, const Mapper& m, const Label& l) {
    // A negative height asks for the character height without the internal leading.
    HFONT font = CreateFont(-l.size, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                            VARIABLE_PITCH | FF_SWISS, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    UINT align = l.align == 1 ? TA_LEFT : l.align == 3 ? TA_RIGHT : TA_CENTER;
    SetTextAlign(dc, align | TA_TOP);
    POINT p = m.at(l.x, l.y);
    if (l.middle) {
        // The metrics are those of the selected font, so this has to follow SelectObject.
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        p.y -= tm.tmHeight / 2;
    }
    TextOut(dc, p.x, p.y, l.text.c_str(), static_cast<int>(l.text.size()));
    // The font must be out of the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
}

void drawAxis(HDC dc, const Mapper& m, const Axis& a) {
    POINT from = m.at(a.x, a.y);
    POINT to = a.vertical ? m.at(a.x, a.y + a.length) : m.at(a.x + a.length, a.y);
    MoveTo(dc, from.x, from.y);
    LineTo(dc, to.x, to.y);
    int steps = a.divisions > 0 ? a.divisions : 0;
    // n divisions give n + 1 ticks, both ends included; without divisions there is one tick at the
    // start. Ticks point away from the plot, down or to the left.
    for (int i = 0; i <= steps && i <= 1000; ++i) {
        double along = steps ? a.length * i / steps : 0;
        POINT t = a.vertical ? m.at(a.x, a.y + along) : m.at(a.x + along, a.y);
        POINT end = a.vertical ? m.at(a.x - a.tick, a.y + along) : m.at(a.x + along, a.y - a.tick);
        MoveTo(dc, t.x, t.y);
        LineTo(dc, end.x, end.y);
    }
}

void drawSeries(HDC dc, const Mapper& m, const Picture& p) {
    for (int s = 0; s < p.series; ++s) {
        HPEN pen = CreatePen(PS_SOLID, 2, p.colours[s]);
        HGDIOBJ old = SelectObject(dc, pen);
        for (int i = 0; i < p.rows; ++i) {
            // Values lie row after row: with 2 series, sample 1 of series 1 is at 1 * 2 + 1 = 3.
            // GSWSETDATA sets rows, series, values and colours together to keep this in range.
            double v = p.values[static_cast<size_t>(i) * p.series + s];
            POINT pt = m.at(p.plotX + i * p.plotDx, p.plotY + v * p.scale);
            if (i == 0)
                MoveTo(dc, pt.x, pt.y);
            else
                LineTo(dc, pt.x, pt.y);
            if (p.rows == 1) LineTo(dc, pt.x + 1, pt.y);  // one sample is still seen
        }
        SelectObject(dc, old);
        DeleteObject(pen);
    }
}

void drawFrame(HDC dc, const Mapper& m, const Picture& p) {
    double width = 0, height = 0;
    // The frame takes its size from the last axis of each direction, and is left out unless both
    // exist.
    for (const Axis& a : p.axes) (a.vertical ? height : width) = a.length;
    if (width <= 0 || height <= 0) return;
    POINT lowLeft = m.at(p.plotX, p.plotY), highRight = m.at(p.plotX + width, p.plotY + height);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Rectangle excludes its right and bottom edges, hence the + 1.
    Rectangle(dc, lowLeft.x, highRight.y, highRight.x + 1, lowLeft.y + 1);
    SelectObject(dc, oldBrush);
}

}  // namespace

// The series go over frame and axes, and the labels on top. The mapping uses just the height of
// the area, which must therefore start at (0, 0), as a client rectangle does.
void paintPicture(HDC dc, const RECT& area, const Picture& picture) {
    if (!picture.complete) return;
    Mapper m{area.bottom - area.top};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    drawFrame(dc, m, picture);
    for (const Axis& a : picture.axes) drawAxis(dc, m, a);
    SelectObject(dc, oldPen);
    drawSeries(dc, m, picture);
    for (const Label& l : picture.labels) drawLabel(dc, m, l);
}

}  // namespace gswdll
