// Comparing a window's picture with a reference PNG kept beside the tests.
// With HUBDESK_UPDATE_REFS=1 in the environment the reference is written
// (or rewritten) from the window instead; look at it before keeping it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "winsnapshot.h"

namespace wintest {

inline std::string snapshotDir() {
    static std::string dir = [] {
        std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        std::string pattern = base + "/hubdesk_snapshots_XXXXXX";
        char* made = mkdtemp(pattern.data());
        return std::string(made ? made : base.c_str());
    }();
    return dir;
}

// refDir/name.png against the window; the actual picture (and, when they
// differ, an image of the difference) stays in snapshotDir().
inline ::testing::AssertionResult matchesReference(HWND hwnd, const std::string& refDir,
                                                   const std::string& name,
                                                   int channelTolerance = 48,
                                                   double maxDifferingFraction = 0.01) {
    std::string actual = snapshotDir() + "/" + name + ".png";
    std::string reference = refDir + "/" + name + ".png";
    const char* update = std::getenv("HUBDESK_UPDATE_REFS");
    if (!hubwin::saveWindowPng(hwnd, update && *update == '1' ? reference : actual))
        return ::testing::AssertionFailure() << "cannot save the window's picture";
    if (update && *update == '1') return ::testing::AssertionSuccess();
    hubwin::PngComparison c =
        hubwin::comparePng(actual, reference, channelTolerance, maxDifferingFraction);
    if (c.matches) return ::testing::AssertionSuccess();
    if (!c.comparable) return ::testing::AssertionFailure() << c.error << " (" << actual << ")";
    std::string diff = snapshotDir() + "/" + name + ".diff.png";
    hubwin::writePngDifference(actual, reference, diff, channelTolerance);
    return ::testing::AssertionFailure()
           << c.differing << " of " << c.width * c.height << " pixels differ from " << reference
           << " (largest channel difference " << c.maxDelta << "); see " << actual << " and "
           << diff;
}

}  // namespace wintest
