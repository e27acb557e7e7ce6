// Pictures of windows: any window, with its children, saved as a PNG file,
// and PNG files compared within a tolerance (for tests and bug reports).
#pragma once

#include <string>

#include "wintypes.h"

namespace hubwin {

// Paints what is pending in the window's tree, then writes the window
// (frame included) with its children as it shows on the screen. False
// for a dead window or a file that cannot be written.
bool saveWindowPng(HWND hwnd, const std::string& path);
// The same for the DC's surface (a memory DC's bitmap, a window's DC).
bool saveDcPng(HDC hdc, const std::string& path);

struct PngComparison {
    bool comparable = false;  // both loaded and the same size
    std::string error;        // why not, when not comparable
    int width = 0;
    int height = 0;
    int differing = 0;        // pixels beyond the channel tolerance
    int maxDelta = 0;         // the largest channel difference seen
    bool matches = false;     // comparable and few enough pixels differ
};

// Compares two PNG files pixel by pixel. A pixel differs when one of its
// channels differs by more than channelTolerance; the files match when at
// most maxDifferingFraction of the pixels differ.
PngComparison comparePng(const std::string& actual, const std::string& reference,
                         int channelTolerance = 8, double maxDifferingFraction = 0.002);

// Writes an image of what differs between two PNG files of one size
// (differing pixels red over a faded copy of the reference).
bool writePngDifference(const std::string& actual, const std::string& reference,
                        const std::string& out, int channelTolerance = 8);

}  // namespace hubwin
