// What a graph area shows, read back for tests and pictures: the values
// handed over, the scale, the labels, and whether a whole drawing reached
// the screen.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

namespace gswdll {

struct ShownGraph {
    bool complete = false;
    int rows = 0;
    int series = 0;
    std::vector<double> values; // row after row
    double scale = 0;           // height units per value
    double height = 0;          // of the graph area
    std::vector<std::string> labels;
};

// The graph shown inside `window` (the window the graph was opened in);
// false when it holds none.
bool shownGraph(HWND window, ShownGraph& out);

}  // namespace gswdll
