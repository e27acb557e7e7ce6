// A library whose only content is its string table, loaded by name in the
// module-string tests.
#include "windows.h"

extern "C" int handytestmod_present() { return 1; }
