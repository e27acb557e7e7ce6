// RMON: started by the platform with "ADDRESS COMMUNITY OV". The arguments
// are joined with single blanks into the one line the console parses, so
// an empty argument keeps its two blanks.
#include <hubmodule.h>

#include "rmon.h"

namespace {
int PASCAL WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    return rmon::RunConsole(instance, commandLine);
}
} // namespace

int main(int argc, char** argv) { return hubwin::runWinMain(WinMain, argc, argv); }
