// The retained picture of one graph, and its painter.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

namespace gswdll {

struct Label {
    double x = 0, y = 0;
    int size = 12;
    int align = 2;  // 1 left, 2 centre, 3 right
    bool middle = false;  // centred on y rather than hanging from it
    std::string text;
};

struct Axis {
    double x = 0, y = 0, length = 0, tick = 0;
    int divisions = 0;
    bool vertical = false;
};

struct Picture {
    std::vector<Label> labels;
    int rows = 0;
    int series = 0;
    std::vector<double> values;
    std::vector<COLORREF> colours;
    double scale = 1.0;
    std::vector<Axis> axes;
    double plotX = 0, plotY = 0, plotDx = 0;
    bool complete = false;
};

// Paints the picture into a graph area `height` pixels high.
void paintPicture(HDC dc, const RECT& area, const Picture& picture);

}  // namespace gswdll
