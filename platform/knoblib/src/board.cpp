#include "board.h"

#include <algorithm>

namespace knoblib {

namespace {

constexpr int kPlace = 13;       // a place's width (and height, but in the status panel)
constexpr int kPitch = 15;       // from one place to the next
constexpr int kPanelPlaceHeight = 18;
constexpr int kRowHeight = 24;   // of the horizontal forms
constexpr int kPerRow = 12;      // places in a row (or a single column) before the board doubles

struct StateLook {
    WORD code;
    COLORREF fill;
    COLORREF outline;
    const char* mark;
    COLORREF markColour;
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);

const StateLook kStates[] = {
    {KNOBSTATE_PLAIN, RGB(192, 192, 192), kBlack, "", kBlack},
    {KNOBSTATE_ON, RGB(0, 192, 0), kBlack, "", kBlack},
    {KNOBSTATE_OFF, RGB(255, 0, 0), kBlack, "", kBlack},
    {KNOBSTATE_SEGMENTED, RGB(255, 255, 0), kBlack, "", kBlack},
    {KNOBSTATE_OTHER, kBlue, kBlack, "", kBlack},
    {KNOBSTATE_NOLINK, RGB(255, 128, 0), kBlack, "", kBlack},
    {KNOBSTATE_PRIMARY, kWhite, kBlack, "P", kBlue},
    {KNOBSTATE_BACKUP, kWhite, kBlack, "B", kBlue},
    {KNOBSTATE_PRIMARYACTIVE, RGB(0, 192, 0), kBlack, "P", kBlack},
    {KNOBSTATE_BACKUPACTIVE, RGB(0, 192, 0), kBlack, "B", kBlack},
    {KNOBSTATE_NONE, kWhite, RGB(128, 128, 128), "", kBlack},
    {KNOBSTATE_NOTUSED, RGB(128, 128, 128), kBlack, "N", kWhite},
};

// A code no holder sends: a neutral white place that says it does not know.
constexpr StateLook kUnknownState{0, kWhite, kBlack, "?", kBlack};

COLORREF valueFill(WORD value) {
    if (value == 0) return kWhite;
    if (value < 100) return RGB(0, 192, 0);
    if (value < 1000) return RGB(255, 255, 0);
    if (value < 4000) return RGB(255, 128, 0);
    return RGB(255, 0, 0);
}

}  // namespace

Layout layoutFor(DWORD style, int portCount) {
    Layout l;
    int n = std::clamp(portCount, 0, KNOB_MAX_PORTS);
    l.mainModule = (style & KNOBS_MAINMODULE) != 0;
    l.boardClicks = (style & KNOBS_BOARDCLICKS) != 0;
    if (!(style & KNOBS_HORIZONTAL)) {
        // A column under the slot header, two narrower columns beyond 12.
        l.form = KNOBFORM_VERTICAL;
        l.columns = n > kPerRow ? 2 : (n > 0 ? 1 : 0);
        l.rows = l.columns == 2 ? (n + 1) / 2 : n;
        l.width = 30;
        l.height = 16 + kPitch * l.rows;
        l.headerBottom = 15;
        for (int i = 0; i < n; ++i) {
            int column = i / std::max(l.rows, 1), row = i % std::max(l.rows, 1);
            int x = l.columns == 2 ? 2 + kPlace * column : 8;
            int y = 16 + kPitch * row;
            l.places.push_back(RECT{x, y, x + kPlace, y + kPlace});
        }
        return l;
    }
    l.form = l.boardClicks ? KNOBFORM_STATUSPANEL : KNOBFORM_HORIZONTAL;
    l.rows = n > kPerRow ? (n + kPerRow - 1) / kPerRow : 1;
    l.columns = (n + l.rows - 1) / l.rows;
    l.width = 8 + kPitch * l.columns;
    l.height = kRowHeight * l.rows;
    int placeHeight = l.form == KNOBFORM_STATUSPANEL ? kPanelPlaceHeight : kPlace;
    int top = (kRowHeight - placeHeight) / 2;
    for (int i = 0; i < n; ++i) {
        int row = i / l.columns, column = i % l.columns;
        int x = 5 + kPitch * column, y = kRowHeight * row + top;
        l.places.push_back(RECT{x, y, x + kPlace, y + placeHeight});
    }
    return l;
}

Look lookOf(const Board& board, size_t index) {
    Look look;
    if (index >= board.places.size()) return look;
    const Place& p = board.places[index];
    if (board.showValues) {
        // The value as a whole percent, 0 to 100, on the colour of its range;
        // a place without a value yet stays empty.
        look.outline = kBlack;
        look.markColour = kBlack;
        look.valueText = true;
        look.fill = p.valueSet ? valueFill(p.value) : kWhite;
        if (p.valueSet) look.mark = std::to_string(std::min<unsigned>(p.value, 10000) / 100);
        return look;
    }
    const StateLook* s = &kUnknownState;
    for (const StateLook& candidate : kStates)
        if (candidate.code == p.state) s = &candidate;
    look.fill = s->fill;
    look.outline = s->outline;
    look.mark = s->mark;
    look.markColour = s->markColour;
    return look;
}

}  // namespace knoblib
