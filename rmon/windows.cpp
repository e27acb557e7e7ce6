// What the console's windows do alike: their comm class for the probe, the
// interface text of their caption, the locked blocks they keep in their
// window words, showing their children, and letting go of the class.
#include <title.h>
#include <widglib.h>

#include <cstdio>

#include "rmon.h"

namespace rmon {

bool OpenCommClass(HWND hwnd, HWND banner, const char* community, int classOffset, const char* failure) {
    AgentAddress agent = {};
    TITLEGETADDRESS(banner, &agent);
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, community, &agent);
    if (!cls) {
        MessageBox(hwnd, failure, nullptr, MB_OK);
        return false;
    }
    SetWindowLong(hwnd, classOffset, LONG(cls));
    return true;
}

bool OpenProbeClass(HWND hwnd, HWND banner, const DeviceRecord* record, int classOffset) {
    char community[kCommunityText];
    ProbeCommunity(record, community);
    return OpenCommClass(hwnd, banner, community, classOffset, "Can't Create Comm Class");
}

bool OpenCollectorClass(HWND hwnd, HWND banner, const DeviceRecord* record, int classOffset) {
    char community[kCommunityText];
    CollectorCommunity(record, community);
    return OpenCommClass(hwnd, banner, community, classOffset, "Can't Create Comm Class");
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

void SetInterfaceDescription(HWND hwnd, int id, const DeviceRecord* record, int32_t ifIndex) {
    const InterfaceSlot* slot = SlotOf(record, ifIndex);
    char text[kDescrText + 1] = {};
    if (slot)
        std::snprintf(text, sizeof text, "%.*s", int(kDescrText), slot->descr);
    SetDlgItemText(hwnd, id, text);
}

void FreeRowBlock(HWND hwnd, int handleAt) {
    if (HGLOBAL row = static_cast<HGLOBAL>(GetWindowWord(hwnd, handleAt))) {
        SetWindowWord(hwnd, handleAt, 0);
        GlobalFree(row);
    }
}

bool CreateChildControls(HWND hwnd, const ChildControl* table, size_t count, const ChildLook& look) {
    for (size_t i = 0; i < count; ++i) {
        const ChildControl& c = table[i];
        HWND child = CreateWindow(c.cls ? c.cls : WIDGLABELCLASS(), c.text, WS_CHILD | c.style, c.x, c.y, c.w, c.h,
                                  hwnd, static_cast<HMENU>(c.id), g_instance, nullptr);
        if (!child)
            return false;
        if (!c.cls && look.labelText != kKeepColour)
            WIDGSETTEXTCOLOR(child, look.labelText);
        if (!c.cls && look.labelBack != kKeepColour)
            WIDGSETBKCOLOR(child, look.labelBack);
        if (c.id == look.headId && look.headText != kKeepColour)
            WIDGSETTEXTCOLOR(child, look.headText);
    }
    return true;
}

HWND CreateLabel(HWND hwnd, int id, const char* text, int x, int y, int w, DWORD style, COLORREF back) {
    HWND c = CreateWindow(WIDGLABELCLASS(), text, WS_CHILD | style, x, y, w, 16, hwnd, static_cast<HMENU>(id),
                          g_instance, nullptr);
    if (c && back != kKeepColour)
        WIDGSETBKCOLOR(c, back);
    return c;
}

void SetUpList(HWND hwnd, int id, const int* tabs, int tabCount, int extent) {
    SendDlgItemMessage(hwnd, id, LB_SETTABSTOPS, WPARAM(tabCount), reinterpret_cast<LPARAM>(tabs));
    if (extent)
        SendDlgItemMessage(hwnd, id, LB_SETHORIZONTALEXTENT, WPARAM(extent), 0);
    SendDlgItemMessage(hwnd, id, WM_SETFONT, WPARAM(WIDGGETFONT()), 0);
}

void SetUpListInItsFont(HWND hwnd, int id, const int* tabs, int tabCount, int extent) {
    SendDlgItemMessage(hwnd, id, WM_SETFONT, WPARAM(WIDGGETFONT()), 0);
    SetUpList(hwnd, id, tabs, tabCount, extent);
}

bool KeepLockedBlock(HWND hwnd, int handleAt, int pointerAt, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(size));
    if (!block)
        return false;
    SetWindowWord(hwnd, handleAt, WORD(block));
    SetWindowPtr(hwnd, pointerAt, GlobalLock(block));
    return true;
}

void FreeLockedBlock(HWND hwnd, int handleAt, int pointerAt) {
    if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, handleAt))) {
        SetWindowPtr(hwnd, pointerAt, nullptr);
        SetWindowWord(hwnd, handleAt, 0);
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

void ShowChildren(HWND hwnd, int first, int last) {
    for (int id = first; id <= last; ++id)
        if (HWND c = GetDlgItem(hwnd, id))
            ShowWindow(c, SW_SHOWNA);
}

} // namespace rmon
