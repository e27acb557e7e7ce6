// Menus: menu bars, pop-up menus (tracked at a screen point), the system
// menu, and keyboard accelerators. Without a display (and in tests) a
// tracked pop-up is recorded and answered by script instead of shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "winmsg.h"
#include "wintypes.h"

#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_SYSMENU 0x2000
#define MF_HELP 0x4000
#define MF_MOUSESELECT 0x8000

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Both answer the item's previous state, or -1 when there is no such item.
int EnableMenuItem(HMENU menu, UINT idOrPosition, UINT flags);
int CheckMenuItem(HMENU menu, UINT idOrPosition, UINT flags);
UINT GetMenuState(HMENU menu, UINT idOrPosition, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
int GetMenuString(HMENU menu, UINT idOrPosition, LPSTR buffer, int size, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
void DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// Shows the pop-up at (x, y) in screen coordinates and answers when the
// user chose or dismissed; a choice arrives as WM_COMMAND (lParam 0).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    LPCRECT rect);
HMENU LoadMenuIndirect(const void* menuTemplate);

int TranslateAccelerator(HWND hwnd, HACCEL accelerators, const MSG* msg);
BOOL DestroyAcceleratorTable(HACCEL accelerators);

namespace hubwin {

struct RecordedMenu {
    HMENU menu = 0;
    HWND owner = 0;
    POINT at{};
    std::vector<std::string> items;  // texts as shown ("" for a separator)
    std::vector<UINT> states;        // MF_GRAYED, MF_CHECKED, ... of each
    UINT chosen = 0;                 // 0 when dismissed
};

// With recording on, TrackPopupMenu shows nothing: it records the menu
// and answers the next scripted command (0 dismisses). Recording is on
// whenever no display is in use.
void recordMenus(bool on);
const std::vector<RecordedMenu>& recordedMenus();
void clearRecordedMenus();
void scriptMenuChoice(UINT command);

}  // namespace hubwin
