// The read-back of torvread.h.
#include "board.h"
#include "torvread.h"

namespace torv {

// Answers false and leaves out as it was when the window has no board behind it.
bool shownBoard(HWND hwnd, ShownBoard& out) {
    const Board* b = boardOf(hwnd);
    if (!b) return false;
    // Starting from a fresh value drops the ports of an earlier read, which push_back would
    // otherwise add to.
    out = ShownBoard{};
    out.viewMode = b->viewMode;
    out.slot = b->slot;
    out.callerKind = b->callerKind;
    out.boardKind = b->kind;
    out.type = b->type;
    out.typeText = b->typeText;
    out.typeOnly = isTypeOnly(*b);
    out.tokenRing = isTokenRing(*b);
    for (size_t i = 0; i < b->ports.size(); ++i) {
        const Port& p = b->ports[i];
        // Colour and label come from the same cellLook that painting uses, but without
        // flashedLook. A flashing port therefore reads back with its steady colour, and the phase
        // is reported apart in flashDark.
        CellLook look = cellLook(*b, static_cast<int>(i));
        ShownPort s;
        s.state = p.state;
        s.type = p.type;
        s.load = p.load;
        s.collisions = p.collisions;
        s.errors = p.errors;
        s.value = p.value;
        s.colour = look.fill;
        s.label = look.label;
        s.empty = look.empty;
        s.diamond = look.diamond;
        s.flashing = p.flashing;
        out.ports.push_back(s);
    }
    // Arrows and row height are not stored in the board; they are worked out here by the layout
    // that paintColumn uses.
    Column c = columnOf(*b);
    out.topPort = b->top;
    out.bottomPort = b->bottom;
    out.arrows = c.arrows;
    out.rowHeight = c.rowHeight;
    out.flashDark = b->flashDark;
    out.ringSpeed = b->ringSpeed;
    out.ringPorts = b->ringPorts;
    out.busState = b->busState;
    out.channel = b->channelSet;
    out.left = b->left;
    out.right = b->right;
    out.bypass = b->bypass;
    out.leftArc = b->leftArc;
    out.rightArc = b->rightArc;
    out.bypassLine = b->bypassLine;
    return true;
}

}  // namespace torv
