// Strings of a module named by its file, such as the texts of special
// board types.
#include "handylib.h"

int HANDYLOADMODULESTRING(LPCSTR fileName, UINT code, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    if (!fileName || !*fileName) return 0;
    HINSTANCE module = LoadLibrary(fileName);
    if (module < 32) return 0;  // the codes of a failed load
    // String numbers are 16 bits: a board type code is read by its low word.
    int length = LoadString(module, code & 0xFFFF, buffer, size);
    FreeLibrary(module);
    return length > 0 ? length : 0;
}
