// The bridge status window ("XEWBrStat", "XEWVQM Status"): the module's
// version, up time, date and time, and its bridge ports four at a time
// (two rows of two), each with the icon of its interface kind, its
// spanning tree state (coloured), its interface type and its speed (WAN
// ports) or physical address. The ports are read one by one from each
// polling tick that finds no sweep running; "Prev" and "Next" page by two
// ports. The "Bridge" button and the port buttons open SPANNA's windows,
// the special filter database, the performance graphs, PELTA's system
// group and the configuration window, and enable or disable bridge ports.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pelta.h>
#include <pollreq.h>
#include <qvalink.h>
#include <spanna.h>
#include <title.h>
#include <widglib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bridge.h"  // BridgeStateColour: ORLN's bridge status window colours its states alike
#include "status.h"

namespace xewvqm {

namespace {

using devwin::LockedRow;

// ---- Window words and blocks ------------------------------------------------------
#pragma pack(push, 1)
// The state block (word 0), in field order; then what this build keeps
// beside it.
struct StatusState {
    uint16_t self;        // the block's own handle
    uint16_t port;        // the port being read, from 1
    uint16_t busy;        // nonzero while a sweep of the ports runs
    uint16_t specialDb;   // nonzero while the special filter database is available
    // Bits by request (1 ports, 2 module, 4 database) of a failure told
    // since its last answer: those bits for a module that did not answer,
    // the same shifted by kRefused for one that refused.
    uint8_t failShown;
    uint8_t setFailShown; // "Set Failed." told for the command running
    uint8_t sweepFailed;  // how ports of the running sweep failed: kSweepSilent, kSweepRefused
};
constexpr int kRefused = 3;
constexpr uint8_t kSilentBits = 0x07, kSweepSilent = 1, kSweepRefused = 2;
// The device block (word 6).
struct WanDevice {
    uint32_t upTime;
    uint32_t dbExist, dbEnabled, fracToggle, tarnEnabled, tarnType, tarnLink, clearNvram;
    char time[9];
    char date[9];
    // Room for 8 characters and their NUL (the revision fields of 8 bytes
    // left none, and "%s" read past them).
    char fwRev[9];
    char hwRev[12];
};
// One entry of the port table (word 12): ports 1 to 32.
struct PortEntry {
    uint16_t type;
    uint32_t speed;
    uint16_t index;
    char state[12];
    char typeText[20];
    uint8_t mac[6];
    // This build's: the port's last read failed, and its row shows it
    // unknown (not the values of the read before).
    uint8_t unread;
};
#pragma pack(pop)

const char* const kIconNames[3] = {"neticon", "trngicon", "wanicon"};

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kStLongCommClass)); }
int firstShown(HWND hwnd) { return int16_t(GetWindowWord(hwnd, kStWordFirst)); }
int ifNumber(HWND hwnd) { return int16_t(GetWindowWord(hwnd, kStWordIfNumber)); }
// The ports the window keeps and shows: 1 to ifNumber, at most 32 (a module
// that reports more has them read, not stored).
int storedPorts(HWND hwnd) { return std::clamp(ifNumber(hwnd), 0, kStPortEntries); }

struct AgentIp {
    AgentAddress address = {};
    const DWORD* ip() const { return reinterpret_cast<const DWORD*>(address.ip); }
};
AgentIp agentOf(HWND hwnd) {
    AgentIp a;
    TITLEGETADDRESS(GetDlgItem(hwnd, kStIdBanner), &a.address);
    return a;
}
// The banner's community (the one the platform gave): the sub-windows read
// and set with it.
void bannerCommunity(HWND hwnd, char (&out)[kCommunitySize]) {
    out[0] = 0;
    TITLEGETCOMMUNITY(GetDlgItem(hwnd, kStIdBanner), out);
    out[kCommunitySize - 1] = 0;
}

void showIfValid(HWND window) {
    if (window)
        devwin::ShowWindowIfValid(window);
}

// ---- Requests ------------------------------------------------------------------------
const devwin::PollAttribute kSdbAttributes[] = {{1, "vlBridgeSdbEnetTotFtrs", nullptr, 0, 0}};
const devwin::PollAttribute kModuleAttributes[] = {
    {15, "xewDbExist", nullptr, 0, 0},     {18, "xewFWRev", nullptr, 0, 0},    {19, "xewHWRev", nullptr, 0, 0},
    {20, "xewTarnEnabled", nullptr, 0, 0}, {21, "xewTarnType", nullptr, 0, 0}, {22, "xewTarnLink", nullptr, 0, 0},
    {23, "xewClearNvramOnBoot", nullptr, 0, 0}};
const devwin::PollAttribute kDbAttributes[] = {{16, "xewDbEnabled", nullptr, 0, 0},
                                               {17, "xewDbFracToggle", nullptr, 0, 0}};
constexpr int16_t kOnce = 0, kContinuous = -1;
const devwin::PollRequestDef kSdbRequest = {kStReqSdb, "XEBRSDB", kOnce, kStMsgSdbComplete, kStMsgSdbValue,
                                            kStMsgSdbOther, kStMsgSdbEnd, kSdbAttributes, 1};
const devwin::PollRequestDef kModuleRequest = {kStReqModule, "XEWREQS", kContinuous, kStMsgModComplete,
                                               kStMsgModValue, kStMsgModOther, kStMsgModEnd, kModuleAttributes, 7};
const devwin::PollRequestDef kDbRequest = {kStReqDb, "XEWDBREQS", kContinuous, kStMsgDbComplete, kStMsgDbValue,
                                           kStMsgDbOther, kStMsgDbEnd, kDbAttributes, 2};

void startSimple(HWND hwnd, const devwin::PollRequestDef& def) {
    if (!devwin::StartPollRequest(classOf(hwnd), hwnd, def, 0, nullptr, 0, nullptr))
        FAULTSHOWID(g_instance, kStrOutOfMemory, hwnd);
}

// Request 11 for `port`: the device's scalars with no instance, the port's
// objects at {port}. A request that exists only gets the instance.
void startPort(HWND hwnd, uint16_t port) {
    CommClass cls = classOf(hwnd);
    if (!cls)
        return;
    const uint32_t at = port;
    SETREQUESTINSTANCE(cls, kStReqPort, 1, &at, 0);
    if (STARTREQUEST(cls, kStReqPort, nullptr, 0))
        return;
    uint16_t existed = 0;
    if (!NEWREQUEST(cls, hwnd, kStReqPort, &existed, "XEBRDG", kOnce, kStMsgPortComplete, kStMsgPortValue,
                    kStMsgPortOther, kStMsgPortEnd)) {
        FAULTSHOWID(g_instance, kStrOutOfMemory, hwnd);
        return;
    }
    if (!existed) {
        static const struct {
            uint16_t id;
            const char* object;
            bool port;
        } kAttributes[] = {{5, "sysName", false},        {6, "sysUpTime", false},        {13, "comDeviceDate", false},
                           {14, "comDeviceTime", false}, {7, "ifNumber", false},         {8, "ifIndex", true},
                           {9, "ifType", true},          {10, "ifSpeed", true},          {11, "ifPhysAddress", true},
                           {12, "dot1dStpPortState", true}};
        for (const auto& a : kAttributes)
            ADDATTRIBUTE(cls, kStReqPort, a.id, a.object, 0, 0, a.port ? 1 : 0, a.port ? &at : nullptr, 0);
    }
    STARTREQUEST(cls, kStReqPort, existed ? nullptr : "XEBRDG", 0);
}

// A sweep over the ports from port 1.
void startSweep(HWND hwnd) {
    {
        LockedRow<StatusState> state(hwnd, kStWordState);
        if (!state.row)
            return;
        state.row->port = 1;
        state.row->busy = 1;
    }
    startPort(hwnd, 1);
}

// ---- Showing ---------------------------------------------------------------------------
void showWanDevice(HWND hwnd) {
    LockedRow<WanDevice> device(hwnd, kStWordDevice);
    if (!device.row)
        return;
    const WanDevice& d = *device.row;
    char clock[12] = {}, text[40];
    HANDYSECONDSTOTEXT((d.upTime % 8640000u) / 100u, clock, sizeof clock);
    std::snprintf(text, sizeof text, "%5ld days %s", long(d.upTime / 8640000u), clock);
    SetDlgItemText(hwnd, kStIdUpTime, text);
    std::snprintf(text, sizeof text, "%s", d.fwRev);
    SetDlgItemText(hwnd, kStIdFirmware, text);
    char shown[9] = {};
    HANDYTIMETOTEXT(d.time, shown);
    SetDlgItemText(hwnd, kStIdTime, shown);
    HANDYDATETOTEXT(d.date, shown);
    SetDlgItemText(hwnd, kStIdDate, shown);
}

HICON rowIconFor(HWND hwnd, uint16_t type) {
    switch (type) {
    case 6: return HICON(GetWindowWord(hwnd, kStWordIcons));
    case 9: return HICON(GetWindowWord(hwnd, kStWordIcons + 2));
    case 23: return HICON(GetWindowWord(hwnd, kStWordIcons + 4));
    default: return 0;  // no icon (the row no longer shows the one of the port before it)
    }
}

// ShowWanPort: the row of the entry's port, when that port is on the page.
void showWanPort(HWND hwnd, const PortEntry& e) {
    const int first = firstShown(hwnd);
    if (e.index == 0 || e.index < first || e.index > first + 3 || e.index > ifNumber(hwnd) ||
        e.index > kStPortEntries)
        return;
    const int r = e.index - first;
    HWND field = GetDlgItem(hwnd, kStIdState + r);
    SetWindowText(field, e.state);
    WIDGSETBKCOLOR(field, orln::BridgeStateColour(e.state));
    InvalidateRect(field, nullptr, TRUE);
    SetDlgItemText(hwnd, kStIdType + r, e.typeText);
    char text[24];
    std::snprintf(text, sizeof text, "%d", int(e.index));
    SetDlgItemText(hwnd, kStIdPort + r, text);
    if (e.unread) {
        text[0] = 0;
    } else if (e.type == 23) {
        if (e.speed > 9999 || e.speed > 0xFFFF)
            std::snprintf(text, sizeof text, "%d Kbps", int(e.speed / 1000));
        else
            std::snprintf(text, sizeof text, "%d bps", int(e.speed));
    } else {
        HANDYFORMATMAC(e.mac, text);
    }
    SetDlgItemText(hwnd, kStIdSpeed + r, text);
    const HICON icon = rowIconFor(hwnd, e.type);
    if (WORD(uintptr_t(icon)) != GetWindowWord(hwnd, kStWordRowIcon + 2 * r)) {
        SetWindowWord(hwnd, kStWordRowIcon + 2 * r, WORD(uintptr_t(icon)));
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// The rows of the ports first shown .. first shown + 3 that the table holds.
void showPage(HWND hwnd) {
    LockedRow<PortEntry> table(hwnd, kStWordPorts);
    if (!table.row)
        return;
    const int first = firstShown(hwnd);
    for (int p = first; p <= first + 3 && p <= storedPorts(hwnd); ++p)
        showWanPort(hwnd, table.row[p - 1]);
}

// A row without a port: its texts emptied, its state field white, no icon.
void blankRow(HWND hwnd, int r) {
    for (int id : {kStIdState, kStIdType, kStIdPort, kStIdSpeed})
        SetDlgItemText(hwnd, id + r, "");
    WIDGSETBKCOLOR(GetDlgItem(hwnd, kStIdState + r), RGB(255, 255, 255));
    InvalidateRect(GetDlgItem(hwnd, kStIdState + r), nullptr, TRUE);
    SetWindowWord(hwnd, kStWordRowIcon + 2 * r, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void enablePaging(HWND hwnd) {
    const int first = firstShown(hwnd);
    EnableWindow(GetDlgItem(hwnd, kStIdNext), storedPorts(hwnd) >= first + 4);
    EnableWindow(GetDlgItem(hwnd, kStIdPrev), first != 1);
}

void pageNext(HWND hwnd) {
    int first = firstShown(hwnd);
    if (storedPorts(hwnd) < first + 4) {
        MessageBeep(0);
        return;
    }
    first += 2;
    SetWindowWord(hwnd, kStWordFirst, WORD(first));
    showPage(hwnd);
    for (int r = storedPorts(hwnd) - first + 1; r < 4; ++r)
        if (r >= 0)
            blankRow(hwnd, r);
    EnableWindow(GetDlgItem(hwnd, kStIdNext), storedPorts(hwnd) >= first + 4);
    EnableWindow(GetDlgItem(hwnd, kStIdPrev), TRUE);
}

void pagePrev(HWND hwnd) {
    const int old = firstShown(hwnd);
    if (old <= 1) {
        MessageBeep(0);
        return;
    }
    const int first = std::max(old - 2, 1);
    SetWindowWord(hwnd, kStWordFirst, WORD(first));
    showPage(hwnd);
    if (storedPorts(hwnd) >= old + 2)
        EnableWindow(GetDlgItem(hwnd, kStIdNext), TRUE);
    if (first == 1)
        EnableWindow(GetDlgItem(hwnd, kStIdPrev), FALSE);
}

// ---- Values -----------------------------------------------------------------------------
const char* stateText(uint32_t v) {
    static const char* const kStates[] = {"DISABLED", "BLOCKING", "LISTENING", "LEARNING", "FORWARDING"};
    return v >= 1 && v <= 5 ? kStates[v - 1] : "BROKEN";
}
const char* typeText(uint32_t v) {
    static const char* const kTypes[] = {"other",      "regular1822",     "hdh1822",           "ddn-x25",
                                         "rfc877-x25", "Ethernet",        "iso88023-csmacd",   "iso88024-tokenBus",
                                         "Token Ring"};
    if (v >= 1 && v <= 9)
        return kTypes[v - 1];
    return v == 23 ? "WAN" : "Unknown";
}

// A value of request 11 for a port into its entry.
void storePortValue(PortEntry& e, WORD attribute, LPARAM value) {
    const uint32_t n = devwin::NumberValue(value);
    switch (attribute) {
    case 8: e.index = uint16_t(n); break;
    case 9:
        e.type = uint16_t(n);
        std::snprintf(e.typeText, sizeof e.typeText, "%s", typeText(n));
        break;
    case 10: e.speed = n; break;
    case 11: {
        // Taken only when it is six bytes long.
        const auto* v = reinterpret_cast<const AttributeValueString*>(value);
        if (v->count == 6)
            std::memcpy(e.mac, v->bytes, 6);
        break;
    }
    case 12: std::snprintf(e.state, sizeof e.state, "%s", stateText(n)); break;
    default: break;
    }
}

// `f` on the entry of the port being read, and its port; nothing for a
// port above 32, which is read, not stored.
template <typename F>
void withEntryBeingRead(HWND hwnd, F&& f) {
    uint16_t port = 0;
    {
        LockedRow<StatusState> state(hwnd, kStWordState);
        if (state.row)
            port = state.row->port;
    }
    if (port < 1 || port > kStPortEntries)
        return;
    LockedRow<PortEntry> table(hwnd, kStWordPorts);
    if (table.row)
        f(table.row[port - 1], port);
}

// The port being read could not be read: its entry holds no values but
// the port, and its row shows the texts of an unknown state and type
// ("BROKEN", "Unknown"), no speed or address and no icon, until the port
// answers again.
void portUnknown(HWND hwnd) {
    withEntryBeingRead(hwnd, [hwnd](PortEntry& e, uint16_t port) {
        e.index = port;
        e.type = 0;
        e.speed = 0;
        std::snprintf(e.state, sizeof e.state, "%s", stateText(0));
        std::snprintf(e.typeText, sizeof e.typeText, "%s", typeText(0));
        e.unread = 1;
        showWanPort(hwnd, e);
    });
}

void onPortValue(HWND hwnd, WORD attribute, LPARAM value) {
    withEntryBeingRead(hwnd, [attribute, value](PortEntry& e, uint16_t) { storePortValue(e, attribute, value); });
}

void onValue(HWND hwnd, WORD attribute, LPARAM value) {
    if (!value)
        return;
    switch (attribute) {
    case 1: {
        LockedRow<StatusState> state(hwnd, kStWordState);
        if (state.row)
            state.row->specialDb = devwin::NumberValue(value) == 19 ? 1 : 0;
        return;
    }
    case 7: {
        SetWindowWord(hwnd, kStWordIfNumber, WORD(std::min<uint32_t>(devwin::NumberValue(value), 0x7FFF)));
        enablePaging(hwnd);
        return;
    }
    case 8: case 9: case 10: case 11: case 12:
        onPortValue(hwnd, attribute, value);
        return;
    default:
        break;
    }
    LockedRow<WanDevice> device(hwnd, kStWordDevice);
    if (!device.row)
        return;
    WanDevice& d = *device.row;
    const uint32_t n = devwin::NumberValue(value);
    switch (attribute) {
    case 6: d.upTime = n; break;
    case 13: devwin::CopyStringValue(value, d.date, sizeof d.date); break;
    case 14: devwin::CopyStringValue(value, d.time, sizeof d.time); break;
    case 15: d.dbExist = n; break;
    case 16: d.dbEnabled = n; break;
    case 17: d.fracToggle = n; break;
    case 18: devwin::CopyStringValue(value, d.fwRev, sizeof d.fwRev); break;
    case 19: std::snprintf(d.hwRev, sizeof d.hwRev, "%ld", long(int32_t(n))); break;
    case 20: d.tarnEnabled = n; break;
    case 21: d.tarnType = n; break;
    case 22: d.tarnLink = n; break;
    case 23: d.clearNvram = n; break;
    default: break;  // 5 sysName is read and not used
    }
}

// The bit of a request's failures in the state block.
uint8_t failBit(UINT message) {
    switch (message) {
    case kStMsgPortComplete: case kStMsgPortEnd: return 1;
    case kStMsgModComplete: case kStMsgModEnd: return 2;
    default: return 4;
    }
}

// An answer of a request: its next failures, of either kind, are told
// again (`silent`, `refused`: which of them).
void heard(HWND hwnd, UINT message, bool silent = true, bool refused = true) {
    LockedRow<StatusState> state(hwnd, kStWordState);
    if (!state.row)
        return;
    const uint8_t bit = failBit(message);
    const uint8_t clear = uint8_t((silent ? bit : 0) | (refused ? bit << kRefused : 0));
    state.row->failShown = uint8_t(state.row->failShown & ~clear);
}

// A failed read: 1305 when the module did not answer at all, 1307 when it
// refused; each told once until the request answers again. A module that
// keeps refusing an object (an interface that is no bridge port) is told
// that once, and does not hide a later silence of the whole module.
void readFailed(HWND hwnd, UINT message, LPARAM status) {
    const bool silent = LONG(status) == POLLKIT_NO_RESPONSE;
    const uint8_t kind = silent ? kSilentBits : uint8_t(kSilentBits << kRefused);
    bool shown = true;
    {
        LockedRow<StatusState> state(hwnd, kStWordState);
        if (state.row) {
            shown = (state.row->failShown & kind) != 0;
            state.row->failShown = uint8_t(state.row->failShown | (failBit(message) << (silent ? 0 : kRefused)));
        }
    }
    if (!shown)
        FAULTSHOWIDCAPTION(g_instance, silent ? kStrNotResponding : kStrReceptionFailure, kStrBridgeStatus);
}

// The port's answer came (or failed, `status` the end's): the next port,
// or the sweep is over.
void nextPort(HWND hwnd, bool completed, LPARAM status = 0) {
    uint16_t port = 0;
    {
        LockedRow<StatusState> state(hwnd, kStWordState);
        if (!state.row)
            return;
        port = state.row->port;
    }
    if (completed) {
        showWanDevice(hwnd);
        LockedRow<PortEntry> table(hwnd, kStWordPorts);
        if (table.row && port >= 1 && port <= kStPortEntries) {
            table.row[port - 1].unread = 0;
            showWanPort(hwnd, table.row[port - 1]);
        }
    }
    const bool over = port + 1 > ifNumber(hwnd);
    uint8_t failed = 0;
    {
        LockedRow<StatusState> state(hwnd, kStWordState);
        if (!state.row)
            return;
        if (!completed)
            state.row->sweepFailed |= LONG(status) == POLLKIT_NO_RESPONSE ? kSweepSilent : kSweepRefused;
        state.row->port = over ? 1 : uint16_t(port + 1);
        state.row->busy = over ? 0 : 1;
        if (over) {
            failed = state.row->sweepFailed;
            state.row->sweepFailed = 0;
        }
    }
    // A sweep without a port that went unanswered (or refused): the ports'
    // next failure of that kind is told again (a port that fails in every
    // sweep is told once).
    if (over)
        heard(hwnd, kStMsgPortComplete, !(failed & kSweepSilent), !(failed & kSweepRefused));
    if (!over)
        startPort(hwnd, uint16_t(port + 1));
}

// ---- Sets ---------------------------------------------------------------------------------
void newCommand(HWND hwnd) {
    LockedRow<StatusState> state(hwnd, kStWordState);
    if (state.row)
        state.row->setFailShown = 0;
}

void setPortEnable(HWND hwnd, int from, int to, uint32_t value) {
    CommClass cls = classOf(hwnd);
    if (!cls)
        return;
    newCommand(hwnd);
    for (int p = from; p <= to; ++p) {
        const uint32_t at = uint32_t(p);
        SET(cls, hwnd, "dot1dStpPortEnable", 0, value, 1, &at, kStMsgSetDone, kStMsgSetFailed);
    }
}

// The date (215) or the time (216): offered as shown, set when confirmed.
void promptClock(HWND hwnd, bool time) {
    char buffer[9] = {};
    if (!PromptDeviceClock(hwnd, time ? kStIdTime : kStIdDate, time, buffer))
        return;
    CommClass cls = classOf(hwnd);
    if (!cls)
        return;
    newCommand(hwnd);
    SET(cls, hwnd, time ? "comDeviceTime" : "comDeviceDate", WORD(std::strlen(buffer)), uintptr_t(buffer), 0,
        nullptr, kStMsgSetDone, kStMsgSetFailed);
}

// ---- Commands -----------------------------------------------------------------------------
void bridgeMenu(HWND hwnd) {
    HMENU menu = HANDYLOADPOPUPMENU(g_instance, "bridge_status");
    if (!menu)
        return;
    bool special = false;
    {
        LockedRow<StatusState> state(hwnd, kStWordState);
        special = state.row && state.row->specialDb;
    }
    EnableMenuItem(menu, kStCmdSpecialDb, MF_BYCOMMAND | (special ? MF_ENABLED : MF_GRAYED));
    RECT r = {};
    GetWindowRect(GetDlgItem(hwnd, kStIdBridge), &r);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, r.left, r.bottom, 0, hwnd, nullptr);
    DestroyMenu(menu);
}

void onCommand(HWND hwnd, WORD id) {
    const HWND parent = GetParent(hwnd);
    char community[kCommunitySize];
    switch (id) {
    case kStIdHelp:
        HANDYSHOWHELP(hwnd, 107, kHelpFile);
        return;
    case kStIdCancel:
        PostMessage(hwnd, WM_CLOSE, 0, 0);
        return;
    case kStIdBridge:
        bridgeMenu(hwnd);
        return;
    case kStIdPopDate:
    case kStIdPopTime:
        promptClock(hwnd, id == kStIdPopTime);
        return;
    case kStIdPrev:
        pagePrev(hwnd);
        return;
    case kStIdNext:
        pageNext(hwnd);
        return;
    case kStCmdSpanningTree:
        showIfValid(SPANNASPANNINGTREE(hwnd, g_instance, 10, 10, agentOf(hwnd).ip(), WORD(ifNumber(hwnd)), 2, 2));
        return;
    case kStCmdFilterDb:
        showIfValid(SPANNAFILTERDB(hwnd, agentOf(hwnd).ip(), 0));
        return;
    case kStCmdSpecialDb: {
        const AgentIp agent = agentOf(hwnd);
        bannerCommunity(hwnd, community);
        showIfValid(CreateSpecialDbWindow(parent, 0, &agent.address, SubWindowCommunity(community)));
        return;
    }
    case kStCmdDisableBridge:
    case kStCmdEnableBridge:
        setPortEnable(hwnd, 1, ifNumber(hwnd), id == kStCmdDisableBridge ? 2 : 1);
        return;
    case kStCmdConfigure:
        bannerCommunity(hwnd, community);
        showIfValid(CreateConfigWindow(parent, 20, 20, agentOf(hwnd).ip(), SubWindowCommunity(community)));
        return;
    case kStCmdGraph:
        bannerCommunity(hwnd, community);
        showIfValid(CreatePerfGraphWindow(g_instance, parent, 20, 20, 0, 0, ifNumber(hwnd), agentOf(hwnd).ip(),
                                          SubWindowCommunity(community)));
        return;
    case kStCmdSystemGroup: {
        const POINT at = HANDYNEXTWINDOWPOS();
        bannerCommunity(hwnd, community);
        showIfValid(PELTASYSGROUPFROMADDR(g_instance, parent, int16_t(at.x), int16_t(at.y), community,
                                          agentOf(hwnd).ip()));
        return;
    }
    default:
        break;
    }
    if (id >= kStIdPort && id <= kStIdPort + 3) {
        const int r = id - kStIdPort;
        char name[20];
        std::snprintf(name, sizeof name, "port%d_statistics", r + 1);
        if (firstShown(hwnd) + r <= storedPorts(hwnd))
            HANDYTRACKMENU(g_instance, GetDlgItem(hwnd, id), hwnd, name);
        else
            MessageBeep(0);
    } else if (id >= kStCmdPortGraph && id <= kStCmdPortGraph + 3) {
        bannerCommunity(hwnd, community);
        showIfValid(CreatePerfGraphWindow(g_instance, parent, 20, 20, firstShown(hwnd) + id - kStCmdPortGraph, 1,
                                          ifNumber(hwnd), agentOf(hwnd).ip(), SubWindowCommunity(community)));
    } else if (id >= kStCmdPortDisable && id <= kStCmdPortDisable + 7) {
        // 422/423 row 1, ... 428/429 row 4: even disables, odd enables.
        const int r = (id - kStCmdPortDisable) / 2;
        const int port = firstShown(hwnd) + r;
        if (port <= ifNumber(hwnd))
            setPortEnable(hwnd, port, port, (id - kStCmdPortDisable) % 2 ? 1 : 2);
    }
}

// ---- Painting and release -------------------------------------------------------------------
void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 2, 88, 270, 233);
    MoveToEx(dc, 135, 88, nullptr);
    LineTo(dc, 135, 233);
    MoveToEx(dc, 2, 160, nullptr);
    LineTo(dc, 270, 160);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    const POINT at[4] = {{10, 120}, {142, 120}, {10, 193}, {142, 193}};
    for (int r = 0; r < 4; ++r)
        if (HICON icon = HICON(uintptr_t(GetWindowWord(hwnd, kStWordRowIcon + 2 * r))))
            DrawIcon(dc, at[r].x, at[r].y, icon);
    EndPaint(hwnd, &ps);
}

// Once, on WM_DESTROY (or at the end of the session), clearing each handle.
void release(HWND hwnd) {
    if (HGLOBAL state = HGLOBAL(uintptr_t(GetWindowWord(hwnd, kStWordState)))) {
        const uint16_t result = QVLDELETEREFERENCE(hwnd);
        if (result != QVL_OK) {
            char text[255] = {};
            QVLTRANSLATEERROR(result, text, sizeof text);
            HANDYTRACE(text, "WM_DESTROY");
        }
        HANDYCLOSEHELP(hwnd, kHelpFile);
        HANDYSTOPTIMER(hwnd);
        GlobalFree(state);
        SetWindowWord(hwnd, kStWordState, 0);
    }
    for (int word : {kStWordDevice, kStWordPorts})
        if (HGLOBAL block = HGLOBAL(uintptr_t(GetWindowWord(hwnd, word)))) {
            GlobalFree(block);
            SetWindowWord(hwnd, word, 0);
        }
    for (int i = 0; i < 3; ++i)
        if (WORD icon = GetWindowWord(hwnd, kStWordIcons + 2 * i)) {
            DestroyIcon(HICON(uintptr_t(icon)));
            SetWindowWord(hwnd, kStWordIcons + 2 * i, 0);
        }
    for (int r = 0; r < 4; ++r)
        SetWindowWord(hwnd, kStWordRowIcon + 2 * r, 0);
    devwin::CloseClass(hwnd, kStLongCommClass);
}

// ---- Creation ---------------------------------------------------------------------------------
constexpr DWORD kShown = WS_VISIBLE;
const devwin::ChildControl kUpperChildren[] = {
    // 45 wide, not 60: the up time at x 55 is not covered.
    {208, "helvtext", "Up Time:", 10, 66, 45, 16, kShown},
    // 40 wide, not 50: the firmware revision at x 195 is not covered.
    {206, "helvtext", "Version:", 155, 40, 40, 20, kShown},
    {205, "helvtext", "XEWVQM", 30, 40, 50, 20, kShown},
    {213, "helvtext", "", 10, 235, 70, 18, WS_BORDER | SS_CENTER},
};
const devwin::ChildControl kTimeChild[] = {{214, "helvtext", "", 10, 257, 70, 18, WS_BORDER | SS_CENTER}};
const devwin::ChildControl kLowerChildren[] = {
    {209, "helvtext", "", 55, 66, 100, 16, kShown},
    {207, "helvtext", "", 195, 40, 60, 20, kShown},
    {212, "shadow", "Bridge", 200, 66, 60, 20, kShown | SS_CENTER},
    {217, "shadow", "", 10, 93, 22, 18, kShown | SS_CENTER},
    {221, "helvtext", "", 35, 93, 90, 14, kShown | WS_BORDER | SS_CENTER},
    {218, "shadow", "", 146, 93, 22, 18, kShown | SS_CENTER},
    {222, "helvtext", "", 171, 93, 90, 14, kShown | WS_BORDER | SS_CENTER},
    {219, "shadow", "", 10, 166, 22, 18, kShown | SS_CENTER},
    {223, "helvtext", "", 35, 166, 90, 14, kShown | WS_BORDER | SS_CENTER},
    {220, "shadow", "", 146, 166, 22, 18, kShown | SS_CENTER},
    {224, "helvtext", "", 171, 166, 90, 14, kShown | WS_BORDER | SS_CENTER},
    {225, "helvtext", "", 35, 125, 90, 16, kShown | SS_CENTER},
    {226, "helvtext", "", 169, 125, 90, 16, kShown | SS_CENTER},
    {227, "helvtext", "", 35, 198, 90, 16, kShown | SS_CENTER},
    {228, "helvtext", "", 169, 198, 90, 16, kShown | SS_CENTER},
    {229, "helvtext", "", 12, 143, 100, 16, kShown | SS_CENTER},
    {230, "helvtext", "", 148, 143, 100, 16, kShown | SS_CENTER},
    {231, "helvtext", "", 12, 216, 100, 16, kShown | SS_CENTER},
    {232, "helvtext", "", 148, 216, 100, 16, kShown | SS_CENTER},
};

bool createChildren(HWND hwnd) {
    const DWORD button = WS_CHILD | WS_VISIBLE;
    return WIDGCREATEBUTTON(hwnd, "Help", 215, 235, kStIdHelp, button) &&
           WIDGCREATEBUTTON(hwnd, "Cancel", 215, 257, kStIdCancel, button) &&
           WIDGCREATEBUTTON(hwnd, "Prev", 132, 235, kStIdPrev, button) &&
           WIDGCREATEBUTTON(hwnd, "Next", 132, 257, kStIdNext, button) &&
           devwin::CreateChildControls(hwnd, g_instance, kUpperChildren) &&
           WIDGCREATEPOPBUTTON(g_instance, hwnd, "popdate", kStIdPopDate, 83, 235, 24, 18) &&
           devwin::CreateChildControls(hwnd, g_instance, kTimeChild) &&
           WIDGCREATEPOPBUTTON(g_instance, hwnd, "poptime", kStIdPopTime, 87, 257, 20, 18) &&
           devwin::CreateChildControls(hwnd, g_instance, kLowerChildren);
}

HWND failCreate(HWND hwnd, uint16_t qvalinkResult) {
    FAULTSHOWTEXT("Can't Create Window", kStatusCaption);
    if (qvalinkResult && qvalinkResult != QVL_OK) {
        char text[255] = {};
        QVLTRANSLATEERROR(qvalinkResult, text, sizeof text);
        FAULTSHOWTEXT(text, kStatusCaption);
    }
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    return 0;
}

LRESULT CALLBACK StatusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace

bool RegisterStatusClass(HINSTANCE i) { return RegisterLibraryClass(i, kStatusClass, StatusProc, 32); }

namespace {

LRESULT CALLBACK StatusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kStMsgStart:
        // Whatever the wParam: the four requests, the ports from port 1.
        startSimple(hwnd, kSdbRequest);
        startSweep(hwnd);
        startSimple(hwnd, kModuleRequest);
        startSimple(hwnd, kDbRequest);
        return 0;
    case WM_TIMER: {
        uint32_t dbExist = 0, fracToggle = 1;
        {
            LockedRow<WanDevice> device(hwnd, kStWordDevice);
            if (device.row) {
                dbExist = device.row->dbExist;
                fracToggle = device.row->fracToggle;
            }
        }
        if (dbExist == 1 && fracToggle == 0)
            STARTREQUEST(classOf(hwnd), kStReqDb, nullptr, 0);
        bool idle = false;
        {
            LockedRow<StatusState> state(hwnd, kStWordState);
            idle = state.row && state.row->port == 1 && state.row->busy == 0;
        }
        if (idle && classOf(hwnd))
            startSweep(hwnd);
        return 0;
    }
    case kStMsgPortValue:
    case kStMsgModValue:
    case kStMsgDbValue:
    case kStMsgSdbValue:
        onValue(hwnd, WORD(wParam), lParam);
        return 0;
    case kStMsgPortComplete:
        nextPort(hwnd, true);
        return 0;
    case kStMsgModComplete:
    case kStMsgDbComplete:
        heard(hwnd, msg);
        return 0;
    case kStMsgPortEnd:
        // A port that cannot be read, refused or unanswered, shows its row
        // unknown rather than the values of its last read, and the sweep
        // goes on with the next port (past "ifNumber" it waits for the next
        // tick): without a handler the port stayed above 1 and no tick
        // started a sweep again. Told once, unanswered or refused, until a
        // sweep has no port that failed so.
        readFailed(hwnd, msg, lParam);
        portUnknown(hwnd);
        nextPort(hwnd, false, lParam);
        return 0;
    case kStMsgModEnd:
    case kStMsgDbEnd:
        readFailed(hwnd, msg, lParam);
        return 0;
    case kStMsgSdbEnd: {
        LockedRow<StatusState> state(hwnd, kStWordState);
        if (state.row)
            state.row->specialDb = 0;
        return 0;
    }
    case kStMsgSetDone:
        return 0;
    case kStMsgSetFailed: {
        // Told once a command, however many of its sets were refused.
        bool shown = true;
        {
            LockedRow<StatusState> state(hwnd, kStWordState);
            if (state.row) {
                shown = state.row->setFailShown;
                state.row->setFailShown = 1;
            }
        }
        if (!shown)
            FAULTSHOWIDCAPTION(g_instance, kStrSetFailed, kStrBridgeStatus);
        return 0;
    }
    case WM_COMMAND:
        onCommand(hwnd, WORD(wParam));
        return 0;
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 201, 234);
        break;
    case WM_QUERYENDSESSION:
        // Released already here, once: WM_DESTROY then finds nothing.
        release(hwnd);
        return TRUE;
    case WM_DESTROY:
        release(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

} // namespace xewvqm

using namespace xewvqm;

HWND FAR PASCAL XEBRSTATUSCREATE(HINSTANCE instance, HWND parent, int x, int y, const DWORD FAR* deviceId,
                                 LPCSTR community) {
    if (!deviceId)
        return failCreate(0, 0);
    HWND hwnd = CreateWindow(kStatusClass, kStatusCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, kStatusWidth,
                             kStatusHeight, parent, 0, instance, nullptr);
    if (!hwnd)
        return failCreate(0, 0);
    const struct {
        int word;
        DWORD size;
    } blocks[] = {{kStWordState, sizeof(StatusState)},
                  {kStWordDevice, sizeof(WanDevice)},
                  {kStWordPorts, sizeof(PortEntry) * kStPortEntries}};
    for (const auto& b : blocks) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, b.size);
        if (!block)
            return failCreate(hwnd, 0);
        SetWindowWord(hwnd, b.word, WORD(uintptr_t(block)));
    }
    {
        LockedRow<StatusState> state(hwnd, kStWordState);
        if (state.row) {
            state.row->self = GetWindowWord(hwnd, kStWordState);
            state.row->port = 1;
        }
    }
    SetWindowWord(hwnd, kStWordFirst, 1);
    for (int w = kStWordIfNumber; w <= kStWordRowIcon + 6; w += 2)
        SetWindowWord(hwnd, w, 0);
    for (int i = 0; i < 3; ++i)
        SetWindowWord(hwnd, kStWordIcons + 2 * i, WORD(uintptr_t(LoadIcon(g_instance, kIconNames[i]))));
    const char* cmty = community ? community : "";
    HWND banner = TITLECREATEDEVICE(g_instance, hwnd, 0, 30, 3, kStIdBanner, deviceId, 0, cmty, "sysName");
    if (!banner)
        return failCreate(hwnd, 0);
    AgentAddress address = {};
    TITLEGETADDRESS(banner, &address);
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, cmty, &address);
    if (!cls)
        return failCreate(hwnd, 0);
    SetWindowLong(hwnd, kStLongCommClass, LONG(cls));
    if (HANDYSTARTPOLLTIMER(hwnd) != 0 || !createChildren(hwnd))
        return failCreate(hwnd, 0);
    const uint16_t result = QVLNEWREFERENCE(hwnd, *deviceId, cmty, kStMsgStart, kStMsgStart);
    if (result != QVL_OK)
        return failCreate(hwnd, result);
    return hwnd;
}
