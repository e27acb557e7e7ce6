// What the console's windows do alike: their comm class for the probe, the
// interface text of their caption, showing their children, and letting go
// of the class.
#include <title.h>

#include <cstdio>

#include "rmon.h"

namespace rmon {

bool OpenProbeClass(HWND hwnd, HWND banner, const DeviceRecord* record, int classOffset) {
    char community[kCommunityText];
    ProbeCommunity(record, community);
    AgentAddress agent = {};
    TITLEGETADDRESS(banner, &agent);
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, community, &agent);
    if (!cls) {
        MessageBox(hwnd, "Can't Create Comm Class", nullptr, MB_OK);
        return false;
    }
    SetWindowLong(hwnd, classOffset, LONG(cls));
    return true;
}

void CloseClass(HWND hwnd, int classOffset) {
    if (CommClass cls = static_cast<CommClass>(GetWindowLong(hwnd, classOffset))) {
        SetWindowLong(hwnd, classOffset, 0);
        DELETECOMMCLS(cls);
    }
}

void SetInterfaceText(HWND hwnd, int id, const DeviceRecord* record, int32_t ifIndex) {
    const InterfaceSlot* slot = SlotOf(record, ifIndex);
    char text[160];
    std::snprintf(text, sizeof text, "%u - %s", unsigned(ifIndex), slot ? slot->descr : "");
    SetDlgItemText(hwnd, id, text);
}

void ShowChildren(HWND hwnd, int first, int last) {
    for (int id = first; id <= last; ++id)
        if (HWND c = GetDlgItem(hwnd, id))
            ShowWindow(c, SW_SHOWNA);
}

} // namespace rmon
