// PELTA: the system-group window of an agent. It reads the agent's MIB-II
// system group (description, object identifier, up time, contact, name,
// location, services) when it opens and on "Refresh", and sets the
// contact, name and location the user changed on "Set". The window is
// returned hidden (its caller shows it) and lives on by itself: no caller
// keeps its handle, and it ends with its "Close" button or its owner.
// PELTA shows no box of its own: a failed creation answers 0, which each
// caller reports (or not) as its own code says; a failed read or set is
// told on the window's status line.
#pragma once

#include "windows.h"

#include <cstdint>

extern "C" {

// `community`: the agent's community (at most 31 characters are kept);
// `ip`: the agent's 4-byte IPv4 address in network order (bytes 6-9 of an
// AgentAddress). `parent` 0 makes an unowned top-level window, a window an
// owned one. 0 when the window cannot be made (no community, no address,
// a parent that is no window).
HWND PELTASYSGROUPFROMADDR(HINSTANCE instance, HWND parent, int16_t x, int16_t y, LPCSTR community,
                           const void* ip);
// The agent and its community (index 2, the device's own) looked up by the
// platform's device reference word; then as PELTASYSGROUPFROMADDR. 0 for a
// reference the platform does not know or a device without community 2.
HWND PELTASYSGROUPFROMREF(HINSTANCE instance, HWND parent, WORD reference, int16_t x, int16_t y);

} // extern "C"

// The window's class and the ids of its children, for the tests of its
// callers and its own.
#define PELTA_CLASS "PeltaSysGroup"
enum : int {
    PELTA_DESCR = 201,     // sysDescr (read-only)
    PELTA_OBJECTID = 202,  // sysObjectID, dotted
    PELTA_UPTIME = 203,    // sysUpTime, "[N days ]hh:mm:ss"
    PELTA_CONTACT = 204,   // sysContact (edit)
    PELTA_NAME = 205,      // sysName (edit)
    PELTA_LOCATION = 206,  // sysLocation (edit)
    PELTA_SERVICES = 207,  // sysServices, the number and its layers
    PELTA_STATUS = 210,    // the status line
    PELTA_SET = 301,       // buttons
    PELTA_REFRESH = 302,
    PELTA_CLOSE = 303,
};
