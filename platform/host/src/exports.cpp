// The create functions the platform calls, each through its own form.
#include <strings.h>

#include <iterator>

#include "hubplatform.h"

namespace hubplatform {

namespace {

// Row order matters: defaultCreateExport takes the first row of a library, so BRX opens with
// VQSTATUS_CREATE and ORLN with OLSTATUSCREATE, not with SPECIALDBCREATE at the end. The form must
// match the export's real argument list, because callCreate casts by it unchecked. The last field
// tells openLibrary to make a child window holding a device reference; the forms of those rows
// pass a.caller, the others a.parent.
const CreateExport kExports[] = {
    {"OLSTATUSCREATE", "ORLN", Form::InstanceXYId, false},
    {"XEBRSTATUSCREATE", "XEWVQM", Form::InstanceXYId, false},
    {"B3STATUSCREATE", "BRK3", Form::XYAddress, false},
    {"VQSTATUS_CREATE", "BRX", Form::ReferencePacked, false},
    {"PX28STATUS_CREATE", "BRX", Form::ReferenceXY, false},
    {"BRKSNMPSTATUS_CREATE", "BRX", Form::ReferenceXY, false},
    {"MINITORVSTATUS_CREATE", "MINITORV", Form::ParentReferenceXY, false},
    {"FEROSTATUS_CREATE", "FEROSNMP", Form::WordXYAddress, false},
    {"TRSTATIONSTATUSCREATE", "FEROSNMP", Form::WordXYAddress, false},
    {"LOOPMON_ALARMLIMITCREATE", "LOOPMON", Form::AlarmLimit, true},
    {"LOOPMON_CONFIGCREATE", "LOOPMON", Form::Config, true},
    {"LOOPMON_DEVICEINFOCREATE", "LOOPMON", Form::CallerXY, true},
    {"LOOPMON_TRFRAMESIZECREATE", "LOOPMON", Form::CallerXY, true},
    {"LOOPMON_TRPROTOCOLCREATE", "LOOPMON", Form::CallerXY, true},
    {"LOOPMON_RINGSTATCREATE", "LOOPMON", Form::RingStat, true},
    {"LOOPMON_TRRINGPORTSTATUSCREATE", "LOOPMON", Form::RingPortStatus, true},
    {"LOOPMON_STATIONLISTCREATE", "LOOPMON", Form::StationList, true},
    {"LOOPMON_STNSTATCREATE", "LOOPMON", Form::StationStat, true},
    {"LOOPMON_TIMERSTATSCREATE", "LOOPMON", Form::TimerStats, true},
    {"LOOPMON_MGMSTNSTATSCREATE", "LOOPMON", Form::MgmStationStat, true},
    {"BRIDGESTATUSCREATE", "BRIDGE", Form::ParentXYReference, false},
    {"BRSUMSTATS_CREATE", "BRIDGE", Form::BridgeWindow, false},
    {"BRIDGESPANNINGTREECREATE", "BRIDGE", Form::BridgeWindow, false},
    {"BRFILTDB_CREATE", "BRIDGE", Form::BridgeWindow, false},
    {"KVAR4_STATCREATE", "KVAR4", Form::Kvar4Window, true},
    {"KVAR4_ALARMCREATE", "KVAR4", Form::Kvar4Window, true},
    {"KVAR4_PERFGRAPHCREATE", "KVAR4", Form::Kvar4Window, true},
    {"KVAR4_SRCADDRCREATE", "KVAR4", Form::Kvar4SourceAddress, true},
    {"SPECIALDBCREATE", "ORLN", Form::SpecialDb, true},
};

// The cast checks nothing, so a proc called through another function's type is undefined
// behaviour. Proc and form therefore have to come from the same row.
template <typename Proc> Proc as(FARPROC proc) { return reinterpret_cast<Proc>(proc); }

} // namespace

// Ignores case, so openLibrary looks the export up in the library by the row's spelling, not the
// user's. The result points into the static table: it stays valid for the whole run and is not to
// be freed.
const CreateExport* findCreateExport(const char* name) {
    if (!name)
        return nullptr;
    for (const CreateExport& e : kExports)
        if (strcasecmp(e.name, name) == 0)
            return &e;
    return nullptr;
}

const CreateExport* defaultCreateExport(const char* library) {
    // These two have rows but no default among them; the null makes openLibrary ask for --export.
    if (!library || strcasecmp(library, "LOOPMON") == 0 || strcasecmp(library, "KVAR4") == 0)
        return nullptr;
    for (const CreateExport& e : kExports)
        if (strcasecmp(e.library, library) == 0)
            return &e;
    return nullptr;
}

// The table has no end marker, so a caller that walks it needs the count; a null count is
// accepted.
const CreateExport* createExports(size_t* count) {
    if (count)
        *count = std::size(kExports);
    return kExports;
}

// Hands back whatever the library answers, unchecked; openLibrary tests it with IsWindow before
// showing it.
HWND callCreate(FARPROC proc, Form form, const CreateArguments& a) {
    if (!proc)
        return 0;
    // Points into the caller's structure, not at a local copy. openLibrary keeps that structure
    // static, so a library that holds on to the pointer still finds the address there.
    const DWORD* agent = &a.agent;
    switch (form) {
    case Form::InstanceXYId:
        return as<InstanceXYIdCreate>(proc)(a.instance, a.parent, a.x, a.y, agent, a.community);
    case Form::XYAddress:
        return as<XYAddressCreate>(proc)(a.parent, a.x, a.y, agent, a.community);
    // The position travels in one LONG, y in the low word and x in the high: x 40 and y 10 give
    // 0x0028000A. The WORD casts keep a negative y, such as -1 (0xFFFF), from spilling into x.
    case Form::ReferencePacked:
        return as<ReferencePackedCreate>(proc)(0, a.parent, a.reference,
                                               static_cast<LONG>(MAKELONG(static_cast<WORD>(a.y),
                                                                          static_cast<WORD>(a.x))));
    case Form::ReferenceXY:
        return as<ReferenceXYCreate>(proc)(0, a.parent, a.reference, a.x, a.y);
    case Form::ParentReferenceXY:
        return as<ParentReferenceXYCreate>(proc)(a.parent, a.reference, a.x, a.y);
    case Form::WordXYAddress:
        return as<WordXYAddressCreate>(proc)(0, a.parent, a.x, a.y, agent, a.community);
    // Without --station the library gets a null pointer here rather than a zero address.
    case Form::AlarmLimit:
        return as<AlarmLimitCreate>(proc)(a.caller, 0, agent, a.station ? a.stationMac.b : nullptr,
                                          a.community);
    // Takes the whole address, MAC and IP together, where most forms take only the agent's IPv4
    // address.
    case Form::Config:
        return as<ConfigCreate>(proc)(0, a.caller, a.x, a.y, &a.address, a.community);
    case Form::CallerXY:
        return as<CallerXYCreate>(proc)(a.caller, 0, a.x, a.y, agent, a.community);
    case Form::RingStat:
        return as<RingStatCreate>(proc)(a.caller, a.instance, agent, a.community);
    case Form::RingPortStatus:
        return as<RingPortStatusCreate>(proc)(a.caller, 0, a.x, a.y, a.board, a.ringPort, a.side, agent,
                                              a.community);
    case Form::StationList:
        return as<StationListCreate>(proc)(a.caller, a.x, a.y, a.kind, &a.address, a.community);
    // openLibrary refuses this form and MgmStationStat unless --station was given, so the address
    // is set by then.
    case Form::StationStat:
        return as<StationStatCreate>(proc)(a.caller, a.instance, a.stationMac, agent, a.community);
    // The station address is passed even when none was given; unless --kind overrides it, kind is
    // then 0 for the ring, and 2 with a station.
    case Form::TimerStats:
        return as<TimerStatsCreate>(proc)(0, a.caller, a.x, a.y, a.stationMac, a.kind, agent, a.community);
    case Form::MgmStationStat:
        return as<MgmStationStatCreate>(proc)(a.caller, 0, a.stationMac, agent, a.community);
    case Form::ParentXYReference:
        return as<ParentXYReferenceCreate>(proc)(a.parent, a.x, a.y, a.reference);
    case Form::BridgeWindow:
        return as<BridgeWindowCreate>(proc)(a.parent, a.instance, a.x, a.y, a.reference, a.kind);
    case Form::Kvar4Window:
        return as<Kvar4WindowCreate>(proc)(a.caller, a.instance, a.x, a.y, a.board, a.port, a.level,
                                           a.communityIndex, agent, a.titlePrefix);
    case Form::Kvar4SourceAddress:
        return as<Kvar4SourceAddressCreate>(proc)(a.caller, a.instance, a.x, a.y, a.board, a.port,
                                                  a.communityIndex, agent);
    case Form::SpecialDb:
        return as<SpecialDbCreate>(proc)(a.caller, 1, agent, 1);
    }
    // Reached only by a form value that has no case above; openLibrary reports the 0 as no window
    // opened.
    return 0;
}

} // namespace hubplatform
