// The MIB tree: a tree control that lists a node's children from its
// SIBLINGS set, ordered by their last arc, and the tree window of the MIB
// utility built on it, which tells its parent about the node selected.
#pragma once

#include "oidbook.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// ---- The tree control ("OidbookTreeControl") ------------------------------
// A child window; it notifies its parent with WM_COMMAND (wParam its id,
// lParam MAKELPARAM(control, code)).
#define OTC_SETROOT (WM_USER + 100)     // lParam: root name; 1, or 0 when not found
#define OTC_RELOAD (WM_USER + 101)      // keeps what was open and selected; 1 or 0
#define OTC_SELECTNAME (WM_USER + 102)  // lParam: name; opens its branch; 1 or 0
#define OTC_GETSELECTED (WM_USER + 103) // lParam: oidbook::Node*; 1 or 0
#define OTC_EXPAND (WM_USER + 104)      // wParam 1 opens, 0 closes the selected node
#define OTC_GETCOUNT (WM_USER + 105)    // the lines shown

#define OTCN_SELCHANGE 1

namespace oidbook {
// Creates the control (registered under the instance on first use).
HWND createTreeControl(HWND parent, int id, int x, int y, int width, int height, HINSTANCE instance);
// Registers a class of these windows under the instance unless it is
// already: 4 extra bytes, arrow cursor, white background.
bool registerTreeClass(HINSTANCE instance, const char* className, WNDPROC proc);
} // namespace oidbook

// ---- The tree window -------------------------------------------------------
// Messages to the parent when a node is selected, in this order.
#define OIDBOOK_NAME 1125        // lParam: the name text
#define OIDBOOK_IDENTIFIER 1126  // wParam: type code; lParam: 48 longs, count then arcs
#define OIDBOOK_DESCRIPTION 1127 // lParam: the description text
#define OIDBOOK_FLAGS 1128       // wParam 0; lParam: the flag bits
#define OIDBOOK_SYNTAX 1129      // wParam: the type code
// Messages to the tree window.
#define OIDBOOK_SHOWNAME 1130    // lParam: the name of the node to select
#define OIDBOOK_RUNBEGINS 1134   // a compile or a cut begins: read nothing, ignore input
#define OIDBOOK_RUNENDS 1135
#define OIDBOOK_SETPATH 1136     // lParam: the dictionary path of the database
#define OIDBOOK_RELOAD 1137      // answers 0 when the database cannot be read
#define OIDBOOK_SETCALLBACK 1138 // lParam: the program's database callback

// The tree window with its control and the buttons "Expand" and
// "Collapse" (buttonHeight high) below it; 0 when it cannot be created.
HWND OIDBOOKNEWTREEWINDOW(HWND parent, HINSTANCE instance, int id, int x, int y, int width, int height,
                          const char* root, int buttonHeight);
