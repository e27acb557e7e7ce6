// What the console's windows do alike beyond the shared window helpers:
// their comm class for the probe or the collector, and the interface text
// of their caption.
#include <cstdio>

#include "rmon.h"

namespace rmon {

bool OpenProbeClass(HWND hwnd, HWND banner, const DeviceRecord* record, int classOffset) {
    char community[kCommunityText];
    ProbeCommunity(record, community);
    return OpenCommClass(hwnd, g_instance, banner, community, classOffset, "Can't Create Comm Class");
}

bool OpenCollectorClass(HWND hwnd, HWND banner, const DeviceRecord* record, int classOffset) {
    char community[kCommunityText];
    CollectorCommunity(record, community);
    return OpenCommClass(hwnd, g_instance, banner, community, classOffset, "Can't Create Comm Class");
}

void SetInterfaceText(HWND hwnd, int id, const DeviceRecord* record, int32_t ifIndex) {
    const InterfaceSlot* slot = SlotOf(record, ifIndex);
    char text[160];
    std::snprintf(text, sizeof text, "%u - %s", unsigned(ifIndex), slot ? slot->descr : "");
    SetDlgItemText(hwnd, id, text);
}

void SetInterfaceDescription(HWND hwnd, int id, const DeviceRecord* record, int32_t ifIndex) {
    const InterfaceSlot* slot = SlotOf(record, ifIndex);
    char text[kDescrText + 1] = {};
    if (slot)
        std::snprintf(text, sizeof text, "%.*s", int(kDescrText), slot->descr);
    SetDlgItemText(hwnd, id, text);
}

} // namespace rmon
