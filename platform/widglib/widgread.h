// What WIDGLIB's graph and pie controls show, read back for tests: a view
// of what each control keeps and draws from, so that a test of a window
// checks the traces, labels and slices it set, not only that it opened.
// (Bars answer WIDGBARGETVALUE.)
#pragma once

#include <string>
#include <vector>

#include "windows.h"

namespace widglib {

struct ShownLabel {
    LONG position = 0;  // as given to WIDGGRAPHXLABEL / WIDGGRAPHYLABEL
    std::string text;
    bool operator==(const ShownLabel&) const = default;
};

struct ShownSeries {
    WORD number = 0;       // 2, 4, 6 or 8
    COLORREF colour = 0;   // of its trace
    // The points on the time axis, oldest first, the last at "NOW": at
    // most x range / 100 + 1 of them, each the value as given (the trace
    // is drawn clamped to 0 ... y range). Empty after WIDGGRAPHCLEARSERIES.
    std::vector<LONG> points;
};

struct ShownGraph {
    LONG xRange = 0;
    LONG yRange = 0;
    std::vector<ShownSeries> series;  // in the order each was first added to
    std::vector<ShownLabel> xLabels;  // time axis, by position
    std::vector<ShownLabel> yLabels;  // value axis, by position

    // The series of that number, or nullptr when no point was added to it.
    const ShownSeries* find(WORD number) const {
        for (const ShownSeries& s : series)
            if (s.number == number) return &s;
        return nullptr;
    }
};

struct ShownSlice {
    DWORD value = 0;
    COLORREF colour = 0;
    bool operator==(const ShownSlice&) const = default;
};

struct ShownPie {
    std::vector<ShownSlice> slices;  // by index, as many as it was made with
};

// The graph control `graph` (a "widggraph" window, e.g. GetDlgItem of its
// id); false when it is none.
bool shownGraph(HWND graph, ShownGraph& out);
// The pie control `pie` (a "widgpie" window); false when it is none. A
// hidden pie answers the values it keeps.
bool shownPie(HWND pie, ShownPie& out);

}  // namespace widglib
