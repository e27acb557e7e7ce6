// RMON: started by the platform with "ADDRESS COMMUNITY OV". The arguments
// are joined with single blanks into the one line the console parses, so
// an empty argument keeps its two blanks.
#include <hubmodule.h>
#include <winpresent.h>

#include <cstdio>
#include <cstdlib>

#include "rmon.h"

namespace {
int PASCAL WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    return rmon::RunConsole(instance, commandLine);
}
} // namespace

int main(int argc, char** argv) {
    // On a display the windows and their message boxes are shown to the
    // user; the picture mode stays off the screen.
    const char* display = std::getenv("DISPLAY");
    const char* pictures = std::getenv("HUBDESK_RMON_PICTURES");
    if (display && *display && !(pictures && *pictures) && !hubwin::startPresenter(display))
        std::fprintf(stderr, "RMON: cannot open the display %s; running without it\n", display);
    return hubwin::runWinMain(WinMain, argc, argv);
}
