// Comparing a window's picture with a reference PNG kept beside the tests.
// With HUBDESK_UPDATE_REFS=1 in the environment the reference is written
// (or rewritten) from the window instead; look at it before keeping it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "hubwin.h"
#include "winsnapshot.h"

namespace wintest {

// Texts that the window's own layout cannot hold (a caption longer than
// the button it was given), allowed by the test while this object lives;
// the reason says why it is so, for the reader and for the failure that
// names a text no longer clipped.
class ClippedTextAllowed {
public:
    ClippedTextAllowed(std::vector<std::string> texts, std::string reason)
        : texts_(std::move(texts)), reason_(std::move(reason)) {
        for (const std::string& t : texts_) allowed().push_back(t);
    }
    ClippedTextAllowed(std::string text, std::string reason)
        : ClippedTextAllowed(std::vector<std::string>{std::move(text)}, std::move(reason)) {}
    ~ClippedTextAllowed() {
        auto& a = allowed();
        for (const std::string& t : texts_)
            if (auto it = std::find(a.begin(), a.end(), t); it != a.end()) a.erase(it);
    }
    ClippedTextAllowed(const ClippedTextAllowed&) = delete;
    ClippedTextAllowed& operator=(const ClippedTextAllowed&) = delete;
    const std::string& reason() const { return reason_; }
    static bool isAllowed(const std::string& text) {
        const auto& a = allowed();
        return std::find(a.begin(), a.end(), text) != a.end();
    }

private:
    static std::vector<std::string>& allowed() {
        static std::vector<std::string> texts;
        return texts;
    }
    std::vector<std::string> texts_;
    std::string reason_;
};

// Succeeds when every static, button and list box text of the window (and
// its children) fits its control, save those a ClippedTextAllowed allows;
// else names each text that does not, with what it needs and what it has.
inline ::testing::AssertionResult textsFit(HWND window) {
    std::string clipped;
    for (const hubwin::OverflowingText& t : hubwin::overflowingTexts(window)) {
        if (ClippedTextAllowed::isAllowed(t.text)) continue;
        clipped += "\n  " + t.className + " \"" + t.text + "\" needs " + std::to_string(t.width) +
                   "x" + std::to_string(t.height) + ", has " + std::to_string(t.roomWidth) + "x" +
                   std::to_string(t.roomHeight);
    }
    if (clipped.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "texts wider or taller than their controls:" << clipped;
}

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
    // A picture is only worth keeping when it shows every text whole.
    if (::testing::AssertionResult fit = textsFit(hwnd); !fit) return fit;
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
