// SPANNA: the spanning tree and filtering database windows of a bridge,
// over the bridge MIB (dot1dStp, dot1dTp). The spanning tree window shows
// the bridge's spanning tree scalars and the rows of its ports 1 to n, and
// enables or disables the port chosen; the filtering database window
// lists every address of the bridge's forwarding database with its port
// and status. Both read when they open and on "Refresh".
//
// Each window chains a QVALINK reference to its opener (a window that
// holds one: the bridge windows of ORLN and XEWVQM) and takes its
// communities from it by CommunityIndex. A window is returned hidden (its
// caller shows it), owned by the opener, and lives until closed or until
// the opener goes. Because the callers stay silent on 0, SPANNA reports a
// failed creation itself: "Can't Create Window" captioned with the
// window's name, then QVALINK's text when QVALINK refused. A failed read
// or set is told on the window's status line.
#pragma once

#include "windows.h"

#include <cstdint>

extern "C" {

// `ip`: the agent's 4-byte IPv4 address in network order (bytes 6-9 of an
// AgentAddress). `ports`: the number of bridge ports whose rows are read
// (1 to 1024; ORLN passes 4, XEWVQM the device's ifNumber); `readIndex`
// and `setIndex`: the CommunityIndex of the reads and of the sets (ORLN 1
// and 1, XEWVQM 2 and 2). `instance` 0 takes the process's.
HWND SPANNASPANNINGTREE(HWND opener, HINSTANCE instance, int16_t x, int16_t y, const void* ip, WORD ports,
                        WORD readIndex, WORD setIndex);
// `portNaming` 1 shows bridge ports 1 to 4 as "NET A" to "NET D" and reads
// with CommunityIndex 1 (ORLN's bridge); 0 shows ports as numbers and
// reads with CommunityIndex 2 (XEWVQM's device). The window opens at 10, 10.
HWND SPANNAFILTERDB(HWND opener, const void* ip, WORD portNaming);

} // extern "C"

// The windows' classes and the ids of their children, for the tests of
// their callers and their own.
#define SPANNA_TREE_CLASS "SpannaSpanningTree"
#define SPANNA_FDB_CLASS "SpannaFilterDb"
enum : int {
    // The spanning tree scalars (read-only texts), in the order of their
    // arcs: dot1dStpProtocolSpecification (1) to dot1dStpBridgeForwardDelay (14).
    SPANNA_STP_FIRST = 201,
    SPANNA_STP_LAST = 214,
    SPANNA_PORTS = 220,       // the port rows, one line a port, tab-separated
    SPANNA_FDB_LIST = 230,    // the forwarding entries, one line an address
    SPANNA_FDB_AGING = 231,   // dot1dTpAgingTime, "300 s"
    SPANNA_FDB_COUNT = 232,   // "40 entries"
    SPANNA_STATUS = 240,      // the status line of either window
    SPANNA_ENABLE = 301,      // buttons
    SPANNA_DISABLE = 302,
    SPANNA_REFRESH = 303,
    SPANNA_CLOSE = 304,
};
