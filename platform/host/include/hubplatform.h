// The platform's calls into a device library: the argument list of every
// create function that the platform host (`hubdesk open`) calls, one C
// signature each. A library can check its export against its form:
//
//     static_assert(std::is_same_v<decltype(&OLSTATUSCREATE), hubplatform::InstanceXYIdCreate>);
//
// Arguments as the host hands them: the instance is the library's own (as
// LoadLibrary gave it); the parent is the host's own hidden window; x and
// y are signed positions; a device identifier or agent identifier points
// at the agent's IPv4 address in network order (first octet in the low
// byte of the little-endian DWORD); the community is the device's own
// (community index 2 of its registry entry); the reference word is the
// device's in the registry; a packed position is MAKELONG(y, x), x in the
// high word; an unread word is 0.
#pragma once

#include <cstdint>

#include "pollkit.h"
#include "windows.h"

struct MacAddress {
    uint8_t b[6];
};
static_assert(sizeof(MacAddress) == 6, "a MAC address by value is six bytes");

namespace hubplatform {

// ---- Status create functions ----------------------------------------------
// OLSTATUSCREATE, XEBRSTATUSCREATE: instance, parent, x, y, device
// identifier, community.
using InstanceXYIdCreate = HWND (*)(HINSTANCE, HWND, int, int, const DWORD*, LPCSTR);
// B3STATUSCREATE: parent, x, y, agent address, community.
using XYAddressCreate = HWND (*)(HWND, int, int, const DWORD*, LPCSTR);
// VQSTATUS_CREATE: unread word, parent, reference word, packed position.
using ReferencePackedCreate = HWND (*)(WORD, HWND, WORD, LONG);
// PX28STATUS_CREATE, BRKSNMPSTATUS_CREATE: unread word, parent,
// reference word, x, y.
using ReferenceXYCreate = HWND (*)(WORD, HWND, WORD, int, int);
// MINITORVSTATUS_CREATE: parent, reference word, x, y.
using ParentReferenceXYCreate = HWND (*)(HWND, WORD, int, int);
// FEROSTATUS_CREATE, TRSTATIONSTATUSCREATE: unread word, parent, x, y,
// agent address, community.
using WordXYAddressCreate = HWND (*)(WORD, HWND, int, int, const DWORD*, LPCSTR);

// ---- LOOPMON's exports: the calling window holds a QVALINK reference -----
// LOOPMON_ALARMLIMITCREATE: calling window, unread word, agent identifier,
// station MAC or null (the ring's limits), community.
using AlarmLimitCreate = HWND (*)(HWND, WORD, const DWORD*, const uint8_t*, LPCSTR);
// LOOPMON_CONFIGCREATE: unread word, calling window, x, y, AgentAddress,
// community.
using ConfigCreate = HWND (*)(WORD, HWND, int, int, const AgentAddress*, LPCSTR);
// LOOPMON_DEVICEINFOCREATE, LOOPMON_TRFRAMESIZECREATE,
// LOOPMON_TRPROTOCOLCREATE: calling window, unread word, x, y, agent
// identifier, community.
using CallerXYCreate = HWND (*)(HWND, WORD, int, int, const DWORD*, LPCSTR);
// LOOPMON_RINGSTATCREATE: calling window, instance, agent identifier,
// community.
using RingStatCreate = HWND (*)(HWND, HINSTANCE, const DWORD*, LPCSTR);
// LOOPMON_TRRINGPORTSTATUSCREATE: calling window, unread word, x, y,
// board, ring port, port side, agent identifier, community.
using RingPortStatusCreate = HWND (*)(HWND, WORD, int, int, WORD, WORD, WORD, const DWORD*, LPCSTR);
// LOOPMON_STATIONLISTCREATE: calling window, x, y, kind (4 list, else the
// ring map), AgentAddress, community.
using StationListCreate = HWND (*)(HWND, int, int, WORD, const AgentAddress*, LPCSTR);
// LOOPMON_STNSTATCREATE: calling window, instance, station MAC by value,
// agent identifier, community.
using StationStatCreate = HWND (*)(HWND, HINSTANCE, MacAddress, const DWORD*, LPCSTR);
// LOOPMON_TIMERSTATSCREATE: unread word, calling window, x, y, station
// MAC by value, kind (0 ring, 2 station), agent identifier, community.
using TimerStatsCreate = HWND (*)(WORD, HWND, int, int, MacAddress, WORD, const DWORD*, LPCSTR);
// LOOPMON_MGMSTNSTATSCREATE: calling window, unread word, management
// station MAC by value, agent identifier, community.
using MgmStationStatCreate = HWND (*)(HWND, WORD, MacAddress, const DWORD*, LPCSTR);

// ---- Windows that other deliverables open, opened by the host alone ------
// BRIDGESTATUSCREATE: parent, x, y, reference word.
using ParentXYReferenceCreate = HWND (*)(HWND, int, int, WORD);
// BRSUMSTATS_CREATE, BRIDGESPANNINGTREECREATE, BRFILTDB_CREATE: parent,
// instance, x, y, reference word, bridge kind.
using BridgeWindowCreate = HWND (*)(HWND, HINSTANCE, int, int, WORD, WORD);
// KVAR4_ALARMCREATE, KVAR4_PERFGRAPHCREATE, KVAR4_STATCREATE: calling
// window (it holds the reference), instance, x, y, board, port, level,
// community index, agent identifier, title prefix.
using Kvar4WindowCreate = HWND (*)(HWND, HINSTANCE, int, int, WORD, int, WORD, WORD, const DWORD*, LPCSTR);
// KVAR4_SRCADDRCREATE: calling window, instance, x, y, board, port,
// community index, agent identifier.
using Kvar4SourceAddressCreate = HWND (*)(HWND, HINSTANCE, int, int, WORD, int, WORD, const DWORD*);
// SPECIALDBCREATE: calling window (it holds the reference), flag (1),
// agent identifier, port naming (1: letters).
using SpecialDbCreate = HWND (*)(HWND, WORD, const DWORD*, WORD);

// Every form, named.
enum class Form {
    InstanceXYId,
    XYAddress,
    ReferencePacked,
    ReferenceXY,
    ParentReferenceXY,
    WordXYAddress,
    AlarmLimit,
    Config,
    CallerXY,
    RingStat,
    RingPortStatus,
    StationList,
    StationStat,
    TimerStats,
    MgmStationStat,
    ParentXYReference,
    BridgeWindow,
    Kvar4Window,
    Kvar4SourceAddress,
    SpecialDb,
};

struct CreateExport {
    const char* name;    // the export
    const char* library; // the library that exports it
    Form form;
    bool caller;         // called from a window holding a reference
};

// The table of every create function the host knows, in library order;
// the first of a library is the one it opens by default (none for LOOPMON
// and KVAR4, whose windows are opened from another's). Null when the name
// is not a create function the host knows.
const CreateExport* findCreateExport(const char* name);
const CreateExport* defaultCreateExport(const char* library);
const CreateExport* createExports(size_t* count);

} // namespace hubplatform

namespace hubplatform {

// What the host hands over, each create function taking its part.
struct CreateArguments {
    HINSTANCE instance = 0;   // the library's
    HWND parent = 0;          // the host's window
    HWND caller = 0;          // LOOPMON, KVAR4: the window holding the reference
    int x = 0;
    int y = 0;
    DWORD agent = 0;          // IPv4 address as stored, network order
    AgentAddress address{};   // MAC, then the same address
    WORD reference = 0;
    const char* community = "";
    bool station = false;     // a station MAC was given
    MacAddress stationMac{};
    WORD board = 1;
    WORD ringPort = 1;
    WORD side = 0;
    WORD kind = 0;            // LOOPMON's window kind, BRIDGE's bridge kind
    int port = 0;             // KVAR4
    WORD level = 0;
    WORD communityIndex = 3;
    const char* titlePrefix = "";
};

// Calls the export through its form's signature; answers what it returned.
HWND callCreate(FARPROC proc, Form form, const CreateArguments& a);

} // namespace hubplatform
