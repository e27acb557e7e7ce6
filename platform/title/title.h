// TITLE: the title banner child of a window. It shows the agent's name
// (and a board's and a port's), read from the agent once at creation and
// again after a rename, and keeps the agent's address and community for
// its window. A double click on the name offers a rename; on OK the banner
// tells its parent with WIDGNAMECHANGED (wParam its id, lParam its handle)
// and reads the name again two seconds later.
#pragma once

#include "windows.h"

// `agent` points at the agent's IPv4 address in network order; `attribute`
// names the device object ("sysName"). 0 when the banner cannot be made.
HWND TITLECREATEDEVICE(HINSTANCE instance, HWND parent, LONG link, int x, int y, WORD id,
                       const void* agent, LONG reserved, LPCSTR community, LPCSTR attribute);
HWND TITLECREATEBOARD(HINSTANCE instance, HWND parent, LONG link, int x, int y, WORD id,
                      const void* agent, LONG reserved, LPCSTR community, LPCSTR attribute,
                      LPCSTR boardCommunity, WORD board, LPCSTR boardAttribute);
HWND TITLECREATEPORT(HINSTANCE instance, HWND parent, LONG link, int x, int y, WORD id,
                     const void* agent, LONG reserved, LPCSTR community, LPCSTR attribute,
                     LPCSTR boardCommunity, WORD board, LPCSTR boardAttribute,
                     LPCSTR portCommunity, WORD port, LPCSTR portAttribute);
// As TITLECREATEDEVICE, showing the agent's description ("sysDescr").
HWND TITLECREATEDESCR(HINSTANCE instance, HWND parent, LONG link, int x, int y, WORD id,
                      const void* agent, LONG reserved, LPCSTR community, LPCSTR attribute);

// The 10-byte AgentAddress: the agent's physical address as the platform's
// device registry holds it (zero for a device it does not know), then the
// IPv4 address in network order.
void TITLEGETADDRESS(HWND banner, void* address);
// The device community given at creation, in a 32-byte buffer.
void TITLEGETCOMMUNITY(HWND banner, LPSTR community);
// The name as shown, at most 20 characters and cut to size - 1.
void TITLEGETNAME(HWND banner, LPSTR buffer, int size);
WORD TITLEGETWORD(HWND banner);
