// BRK3's services that are not a window's own (b3services.h).
#include "b3services.h"

#include <faultlib.h>

#include <cstring>

#include "brk3.h"
#include "portchild.h"

namespace brk3 {

// Files the reply's leading four bytes in a global block that the window's extra words locate,
// holding the lock only for the copy.
int StoreCircuitListValue(HWND window, const void FAR* reply) {
    const WORD at = GetWindowWord(window, b3red::kRdWordWalkIndex);
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(window, b3red::kRdWordRetryBlock));
    // Index 3 needs 12 bytes, since its slot covers bytes 8 to 11.
    if (!block || at == 0 || !reply || DWORD(at) * 4 > GlobalSize(block))
        return 0;
    auto* slots = static_cast<BYTE*>(GlobalLock(block));
    if (!slots) {
        FAULTSHOWID(g_instance, kStrGlobalLock, window);
        return 0;
    }
    std::memcpy(slots + (at - 1) * 4, reply, 4);
    GlobalUnlock(block);
    return 1;
}

} // namespace brk3
