// The MIB browser: a child window that shows the MIB tree below a root
// node, for dialogs that let the user pick an object. It tells its parent
// about each node selected with the tree window's messages, in this order:
// OIDBOOK_NAME, OIDBOOK_IDENTIFIER (wParam the type code), OIDBOOK_SYNTAX,
// OIDBOOK_FLAGS (wParam 0). OIDBOOK_SHOWNAME (lParam a node name) roots the
// tree at that node and answers 1, or 0 and an empty tree when the name is
// not in the database or no database can be read.
#pragma once

#include "oidtree.h"

// The browser (hidden until its parent shows it), rooted at `root`; 0 when
// it cannot be created.
HWND OIDBOOKNEWBROWSER(HWND dialog, HINSTANCE instance, int id, int x, int y, int width, int height,
                       const char* root);
