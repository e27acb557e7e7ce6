#include "rostra.h"

#include "handylib.h"

namespace {

bool& started() {
    static bool s = false;
    return s;
}

}  // namespace

void ROSTRASTART(void) {
    if (started()) return;
    started() = true;
    // The settings of this run (the trace switch, the poll interval), not
    // those some earlier use happened to read.
    handylib::reloadSettings();
}

void ROSTRASTOP(void) {
    // On every exit path: help viewers close, the trace reaches its file.
    handylib::shutdown();
    started() = false;
}
