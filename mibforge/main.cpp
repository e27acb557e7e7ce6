// MIBFORGE: the MIB database utility. An optional argument names the
// database to open at start.
#include "app.h"

#include <hubmodule.h>

int main(int argc, char** argv) { return hubwin::runWinMain(mibforge::WinMain, argc, argv); }
