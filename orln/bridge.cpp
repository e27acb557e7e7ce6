// The bridge status window ("BrStat", "Bridge Status"): the bridge's up
// time and, for each of its four ports, the spanning tree state (coloured),
// the interface type and the physical address, read port by port on the
// window's polling timer; its buttons open SPANNA's spanning tree and
// filtering database windows, the special database, the performance graph
// and the system group, and enable or disable bridge ports. Its commands
// run through RunBridgeCommand (OlBridgePortCommand), which the status
// window also uses for the items of the bridge board in slot 1.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pelta.h>
#include <pollreq.h>
#include <qvalink.h>
#include <spanna.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "bridge.h"
#include "cells.h"
#include "orln.h"

namespace orln {

namespace {

constexpr int16_t kOnce = 0;

// ---- Children -------------------------------------------------------------------
// In the order of creation (the WIDGLIB buttons 202 and 203 first), all
// visible.
constexpr DWORD kShown = WS_VISIBLE;
// The ids run in port order: for port n the state text is 213 + n, the type 217 + n and the
// address 221 + n. showBridgePort computes them this way, so a change of numbers has to keep the
// three runs.
const devwin::ChildControl kChildren[] = {
    {205, "helvtext", "Up Time:", 5, 41, 60, 16, kShown},
    {206, "helvtext", "", 50, 41, 100, 16, kShown},
    {209, "shadow", "Bridge", 160, 41, 60, 20, kShown | SS_CENTER},
    {210, "shadow", "A", 10, 68, 18, 18, kShown | SS_CENTER},
    {214, "helvtext", "", 30, 68, 70, 14, kShown},
    {211, "shadow", "B", 126, 68, 18, 18, kShown | SS_CENTER},
    {215, "helvtext", "", 146, 68, 70, 14, kShown},
    {212, "shadow", "C", 10, 161, 18, 18, kShown | SS_CENTER},
    {216, "helvtext", "", 30, 161, 70, 14, kShown},
    {213, "shadow", "D", 126, 161, 18, 18, kShown | SS_CENTER},
    {217, "helvtext", "", 146, 161, 70, 14, kShown},
    {218, "helvtext", "", 30, 100, 85, 16, kShown | SS_CENTER},
    {219, "helvtext", "", 144, 100, 85, 16, kShown | SS_CENTER},
    {220, "helvtext", "", 30, 193, 85, 16, kShown | SS_CENTER},
    {221, "helvtext", "", 144, 193, 85, 16, kShown | SS_CENTER},
    {222, "helvtext", "", 12, 118, 90, 16, kShown | SS_CENTER},
    {223, "helvtext", "", 128, 118, 90, 16, kShown | SS_CENTER},
    {224, "helvtext", "", 12, 211, 90, 16, kShown | SS_CENTER},
    {225, "helvtext", "", 128, 211, 90, 16, kShown | SS_CENTER},
    {226, "helvtext", "NET A", 5, 135, 99, 16, kShown | WS_BORDER},
    {227, "helvtext", "NET B", 118, 135, 99, 16, kShown | WS_BORDER},
    {228, "helvtext", "NET C", 5, 228, 99, 16, kShown | WS_BORDER},
    {229, "helvtext", "NET D", 118, 228, 99, 16, kShown | WS_BORDER},
};

// ---- Small helpers ----------------------------------------------------------------
CommClass classOf(HWND hwnd, int classLong) { return static_cast<CommClass>(GetWindowLong(hwnd, classLong)); }

// The community of an index (a 32-byte buffer, empty when QVALINK has none).
void communityOf(HWND hwnd, WORD index, char* buffer) {
    // Empty text is put in first, and the last byte is forced to 0, so callers get a terminated
    // string whatever the lookup does.
    buffer[0] = 0;
    QVLGETCMTYNAME(hwnd, index, buffer);
    buffer[kCommunitySize - 1] = 0;
}

// Gives the address bytes in the DWORD form that the window-opening calls take. The pointer refers
// into this object, so it is good just for the object's lifetime.
struct AgentIp {
    AgentAddress address = {};
    const DWORD* ip() const { return reinterpret_cast<const DWORD*>(address.ip); }
};


// ---- The sets of the bridge commands ----------------------------------------------
// dot1dStpPortEnable of each port given, with the community of index 1.
void setPortEnable(HWND hwnd, int classLong, const uint32_t* ports, int count, uint32_t value) {
    // The value is 1 to enable and 2 to disable, as the object defines. One SET goes out for each
    // port, so a port can be refused on its own.
    CommClass cls = classOf(hwnd, classLong);
    if (!cls)
        return;
    char bridge[kCommunitySize];
    communityOf(hwnd, kBridgeCommunity, bridge);
    SETCOMMUNITYNAME(cls, bridge);
    char cls_name[16] = {};
    GetClassName(hwnd, cls_name, sizeof cls_name);
    // The command can come from another window class, whose word at kBrWordState need not hold a
    // BridgeState; so the state is touched just when this is the bridge status window.
    if (std::strcmp(cls_name, kBridgeStatusClass) == 0) {
        // A new command: its first refusal is told (once).
        devwin::LockedRow<BridgeState> state(hwnd, kBrWordState);
        if (state.row)
            state.row->setFailShown = 0;
    }
    for (int n = 0; n < count; ++n)
        SET(cls, hwnd, "dot1dStpPortEnable", 1, value, 1, &ports[n], kBrMsgSetDone, kBrMsgSetFailed);
}

void showIfValid(HWND window) {
    if (window)
        ShowWindowIfValid(window);
}

// ---- The poll cycle ---------------------------------------------------------------
// Requests 101 and 102 for `port`: defined when new, restarted otherwise.
// 102's sysName and sysUpTime are scalars; its interface objects take the
// port as their instance.
void startPortRequests(HWND hwnd, BYTE port) {
    CommClass cls = classOf(hwnd, kBrLongCommClass);
    if (!cls)
        return;
    {
        // Cleared so that heard tells what came for this port; otherwise a lost answer would let
        // the previous port's texts appear under this one.
        devwin::LockedRow<BridgePortBlock> block(hwnd, kBrWordPort);
        if (block.row)
            *block.row = BridgePortBlock{};
    }
    char bridge[kCommunitySize], device[kCommunitySize];
    communityOf(hwnd, kBridgeCommunity, bridge);
    communityOf(hwnd, kDeviceCommunity, device);
    const uint32_t at = port;
    uint16_t existed = 0;

    SETCOMMUNITYNAME(cls, bridge);
    SETREQUESTINSTANCE(cls, kBrReqState, 1, &at, 0);
    // NEWREQUEST runs just when the restart returned 0; otherwise the definition made earlier is
    // used again with the new instance. Attributes are added to a new request alone, as an
    // existing one keeps those it has.
    if (!STARTREQUEST(cls, kBrReqState, nullptr, 0) &&
        NEWREQUEST(cls, hwnd, kBrReqState, &existed, "OLBRDG", kOnce, kBrMsgComplete, kBrMsgValue, 0, kBrMsgEnd)) {
        if (!existed)
            ADDATTRIBUTE(cls, kBrReqState, 201, "dot1dStpPortState", 0, 0, 1, &at, 0);
        STARTREQUEST(cls, kBrReqState, existed ? nullptr : "OLBRDG", 0);
    }
    SETREQCOMMUNITYNAME(cls, kBrReqState, bridge);

    SETCOMMUNITYNAME(cls, device);
    SETREQUESTINSTANCE(cls, kBrReqPort, 1, &at, 0);
    if (!STARTREQUEST(cls, kBrReqPort, nullptr, 0) &&
        NEWREQUEST(cls, hwnd, kBrReqPort, &existed, "OLBRDG2", kOnce, kBrMsgComplete, kBrMsgValue, 0, kBrMsgEnd)) {
        if (!existed) {
            ADDATTRIBUTE(cls, kBrReqPort, 205, "sysName", 0, 0, 0, nullptr, 0);
            ADDATTRIBUTE(cls, kBrReqPort, 206, "sysUpTime", 0, 0, 0, nullptr, 0);
            ADDATTRIBUTE(cls, kBrReqPort, 202, "ifIndex", 0, 0, 1, &at, 0);
            ADDATTRIBUTE(cls, kBrReqPort, 203, "ifPhysAddress", 0, 0, 1, &at, 0);
            ADDATTRIBUTE(cls, kBrReqPort, 204, "ifType", 0, 0, 1, &at, 0);
        }
        STARTREQUEST(cls, kBrReqPort, existed ? nullptr : "OLBRDG2", 0);
    }
    SETREQCOMMUNITYNAME(cls, kBrReqPort, device);
}

// cycle is raised before the first request goes out, because WM_TIMER starts a cycle when it finds
// it at 0. The reply bits are cleared so that port 1 waits for both of its answers.
void startCycle(HWND hwnd) {
    {
        devwin::LockedRow<BridgeState> state(hwnd, kBrWordState);
        if (state.row)
            state.row->cycle = 1;
    }
    HANDYSETWINDOWBYTE(hwnd, kBrBytePort, 1);
    HANDYSETWINDOWBYTE(hwnd, kBrByteReplies, 0);
    startPortRequests(hwnd, 1);
}

void showUpTime(HWND hwnd) {
    devwin::LockedRow<uint32_t> device(hwnd, kBrWordDevice);
    if (!device.row)
        return;
    // sysUpTime counts hundredths of a second, 8640000 to a day: 17640000 gives 2 days and a rest
    // of 360000, that is 3600 seconds for the clock. The block is not cleared between ports, so
    // after a lost answer the last value is shown again.
    const uint32_t ticks = *device.row;
    char clock[12] = {}, text[40];
    HANDYSECONDSTOTEXT((ticks % 8640000u) / 100u, clock, sizeof clock);
    std::snprintf(text, sizeof text, "%5lu days %s", static_cast<unsigned long>(ticks / 8640000u), clock);
    SetDlgItemText(hwnd, kBrIdUpTime, text);
}

// ShowBridgePort: the port last shown gets the texts of the port block, as
// far as they came (a port whose answer failed keeps what it showed).
void showBridgePort(HWND hwnd) {
    devwin::LockedRow<BridgeState> state(hwnd, kBrWordState);
    devwin::LockedRow<BridgePortBlock> block(hwnd, kBrWordPort);
    if (!state.row || !block.row)
        return;
    // shownPort is 0 before the first port is complete, and the state cell computed from it would
    // be 213, the button "D".
    const int n = state.row->shownPort;
    if (n < 1 || n > 4)
        return;
    const BridgePortBlock& b = *block.row;
    if (b.heard & 1) {
        HWND field = GetDlgItem(hwnd, 213 + n);
        WIDGSETTEXTCOLOR(field, BridgeStateColour(b.state));
        SetWindowText(field, b.state);
        InvalidateRect(field, nullptr, TRUE);
    }
    if (b.heard & 2)
        SetDlgItemText(hwnd, 217 + n, b.type);
    if (b.heard & 4) {
        char text[24] = {};
        devwin::FormatPhysAddress(b.address, b.addressCount, text, sizeof text);
        SetDlgItemText(hwnd, 221 + n, text);
    }
}

// One reply (or end) of request 101 (1) or 102 (2) for the current port.
void countReply(HWND hwnd, BYTE amount) {
    // Bit 1 is the state request and bit 2 the port request. They may finish in either order, and
    // since the bits are or-ed, a repeated message of one does not pass for the other: 1 | 1 stays
    // 1, 1 | 2 gives 3.
    const BYTE replies = BYTE(HANDYGETWINDOWBYTE(hwnd, kBrByteReplies) | amount);
    if (replies != 3) {
        HANDYSETWINDOWBYTE(hwnd, kBrByteReplies, replies);
        return;
    }
    HANDYSETWINDOWBYTE(hwnd, kBrByteReplies, 0);
    const BYTE port = HANDYGETWINDOWBYTE(hwnd, kBrBytePort);
    {
        // showBridgePort reads the port from here, so it is stored first, in a block of its own
        // that ends the lock.
        devwin::LockedRow<BridgeState> state(hwnd, kBrWordState);
        if (state.row)
            state.row->shownPort = port;
    }
    showUpTime(hwnd);
    // Must precede the next startPortRequests, which clears the block shown here.
    showBridgePort(hwnd);
    // Port 4 ends the cycle, as 5 < 5 fails. The port set back to 1 and the cycle set to 0 are
    // what WM_TIMER looks for before it starts again.
    if (port + 1 < 5) {
        HANDYSETWINDOWBYTE(hwnd, kBrBytePort, BYTE(port + 1));
        startPortRequests(hwnd, BYTE(port + 1));
        return;
    }
    HANDYSETWINDOWBYTE(hwnd, kBrBytePort, 1);
    devwin::LockedRow<BridgeState> state(hwnd, kBrWordState);
    if (state.row)
        state.row->cycle = 0;
}

void onValue(HWND hwnd, WORD attribute, LPARAM lParam) {
    if (!lParam)
        return;
    switch (attribute) {
    // Equality with one expected count decides whether menu item 404 is offered; a larger or
    // smaller count turns it off as well.
    case 200: {
        devwin::LockedRow<BridgeState> state(hwnd, kBrWordState);
        if (state.row)
            state.row->specialDb = devwin::NumberValue(lParam) == kSpecialDbFilters ? 1 : 0;
        break;
    }
    case 201: case 203: case 204: {
        devwin::LockedRow<BridgePortBlock> block(hwnd, kBrWordPort);
        if (!block.row)
            break;
        BridgePortBlock& b = *block.row;
        if (attribute == 201) {
            std::snprintf(b.state, sizeof b.state, "%s", BridgePortStateText(devwin::NumberValue(lParam)));
            b.heard |= 1;
        } else if (attribute == 204) {
            std::snprintf(b.type, sizeof b.type, "%s", InterfaceTypeText(devwin::NumberValue(lParam)));
            b.heard |= 2;
        } else {
            // The address as far as it came, six bytes at most.
            const auto* v = reinterpret_cast<const AttributeValueString*>(lParam);
            b.addressCount = BYTE(v->count < 6 ? v->count : 6);
            std::memcpy(b.address, v->bytes, b.addressCount);
            b.heard |= 4;
        }
        break;
    }
    case 206: {
        // The up time has its own block because the port block is emptied for each port while this
        // value has to last.
        devwin::LockedRow<uint32_t> device(hwnd, kBrWordDevice);
        if (device.row)
            *device.row = devwin::NumberValue(lParam);
        break;
    }
    default:
        break;  // 202 ifIndex and 205 sysName are read and not used
    }
}

// ---- Release ------------------------------------------------------------------------
// Once, on WM_QUERYENDSESSION or WM_DESTROY, whichever comes first.
void release(HWND hwnd) {
    // The state handle doubles as the mark that the reference, the help and the timer are still to
    // be released. Setting the word to 0 makes a second call skip this part; the two blocks freed
    // below follow the same rule.
    if (HGLOBAL state = static_cast<HGLOBAL>(GetWindowWord(hwnd, kBrWordState))) {
        const uint16_t result = QVLDELETEREFERENCE(hwnd);
        if (result != QVL_OK) {
            char text[255] = {};
            QVLTRANSLATEERROR(result, text, sizeof text);
            HANDYTRACE(text, "WM_DESTROY");
        }
        HANDYCLOSEHELP(hwnd, kHelpFile);
        HANDYSTOPTIMER(hwnd);
        GlobalFree(state);
        SetWindowWord(hwnd, kBrWordState, 0);
    }
    for (int word : {kBrWordDevice, kBrWordPort})
        if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, word))) {
            GlobalFree(block);
            SetWindowWord(hwnd, word, 0);
        }
    devwin::CloseClass(hwnd, kBrLongCommClass);
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // With the null brush Rectangle draws just its outline and leaves the inside as it is.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Two frames, from y 63 to 154 and from 156 to 247, each split at x 116, make the four port
    // cells.
    for (int dy : {0, 93}) {
        Rectangle(dc, 2, 63 + dy, 230, 154 + dy);
        MoveToEx(dc, 116, 63 + dy, nullptr);
        LineTo(dc, 116, 154 + dy);
    }
    // The device context must let go of the pen before it can be deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    // LoadIcon hands out a shared icon, which must not be destroyed; hence no clean-up for it.
    HICON icon = LoadIcon(g_instance, "neticon");
    if (icon)
        for (POINT at : {POINT{10, 95}, POINT{122, 95}, POINT{10, 188}, POINT{122, 188}})
            DrawIcon(dc, at.x, at.y, icon);
    EndPaint(hwnd, &ps);
}

// The "Bridge" button's menu, 404 grayed unless the special database is
// available, under the button.
void bridgeMenu(HWND hwnd) {
    HMENU menu = HANDYLOADPOPUPMENU(g_instance, "bridge_status");
    if (!menu)
        return;
    bool special = false;
    {
        // The flag is copied and the lock dropped before the menu opens: TrackPopupMenu dispatches
        // messages while it is up, and their handlers use the same state.
        devwin::LockedRow<BridgeState> state(hwnd, kBrWordState);
        special = state.row && state.row->specialDb;
    }
    EnableMenuItem(menu, 404, MF_BYCOMMAND | (special ? MF_ENABLED : MF_GRAYED));
    RECT r = {};
    // GetWindowRect gives screen coordinates, which is what TrackPopupMenu expects, so no
    // conversion is needed. The choice comes back as WM_COMMAND.
    GetWindowRect(GetDlgItem(hwnd, kBrIdBridge), &r);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, r.left, r.bottom, 0, hwnd, nullptr);
    DestroyMenu(menu);
}

void onCommand(HWND hwnd, WORD id) {
    // Runs first for every id; those it does not know fall through its default. Its numbers and
    // those of the switch below must stay apart, or one command would be carried out twice.
    OlBridgePortCommand(hwnd, id, kBrLongCommClass, kBrIdBanner);
    switch (id) {
    case kBrIdHelp:
        HANDYSHOWHELP(hwnd, 5112, kHelpFile);
        break;
    case kBrIdCancel:
        PostMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    case kBrIdBridge:
        bridgeMenu(hwnd);
        break;
    case 210: case 211: case 212: case 213: {
        char name[20];
        std::snprintf(name, sizeof name, "port%d_statistics", id - 209);
        HANDYTRACKMENU(g_instance, GetDlgItem(hwnd, id), hwnd, name);
        break;
    }
    case 415: case 416: case 417: case 418: {
        AgentIp agent;
        TITLEGETADDRESS(GetDlgItem(hwnd, kBrIdBanner), &agent.address);
        showIfValid(CreatePerformanceGraphWindow(g_instance, hwnd, 20, 20, WORD(id - 414), 0, 1, 1, 1, agent.ip()));
        break;
    }
    case 421: case 423: case 425: case 427:
    case 422: case 424: case 426: case 428: {
        // Two items for each port, the odd one to disable and the even one to enable: 423 gives
        // (423 - 419) / 2 = 2 and value 2; 424 gives 5 / 2 = 2 as well, with value 1.
        const uint32_t port = uint32_t((id - 419) / 2);
        setPortEnable(hwnd, kBrLongCommClass, &port, 1, id % 2 ? 2 : 1);
        break;
    }
    default:
        break;
    }
}

// A result of 0 stands for a failure outside QVALINK and adds no second text. Destroying the
// window sends WM_DESTROY, whose release frees the blocks already stored.
HWND failCreate(HWND hwnd, uint16_t qvalinkResult) {
    FAULTSHOWTEXT("Can't Create Window", kBridgeStatusCaption);
    if (qvalinkResult && qvalinkResult != QVL_OK) {
        char text[255] = {};
        QVLTRANSLATEERROR(qvalinkResult, text, sizeof text);
        FAULTSHOWTEXT(text, kBridgeStatusCaption);
    }
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    return 0;
}

} // namespace

bool RegisterBridgeStatusClass(HINSTANCE i) { return RegisterLibraryClass(i, kBridgeStatusClass, OLBRSTATUSPROC, 16); }

// Works for another window too, since the caller names the window long of the class and the id of
// its banner; the address is read from that banner at each command. An id outside the cases does
// nothing.
void OlBridgePortCommand(HWND window, WORD command, int classLong, int bannerId) {
    char device[kCommunitySize], bridge[kCommunitySize];
    communityOf(window, kDeviceCommunity, device);
    communityOf(window, kBridgeCommunity, bridge);
    AgentIp agent;
    TITLEGETADDRESS(GetDlgItem(window, bannerId), &agent.address);
    switch (command) {
    case 402:
        showIfValid(SPANNASPANNINGTREE(window, g_instance, 10, 10, agent.ip(), 4, 1, 1));
        break;
    case 403:
        showIfValid(SPANNAFILTERDB(window, agent.ip(), 1));
        break;
    case 404:
        showIfValid(SPECIALDBCREATE(window, 1, agent.ip(), 1));
        break;
    case 407:
    case 408: {
        static const uint32_t kPorts[4] = {1, 2, 3, 4};
        // 407 disables and 408 enables the four ports, in four separate SETs.
        setPortEnable(window, classLong, kPorts, 4, command == 407 ? 2 : 1);
        break;
    }
    case 414:
        showIfValid(CreatePerformanceGraphWindow(g_instance, window, 20, 20, 1, 0, 0, 1, 1, agent.ip()));
        break;
    case 419:
        showIfValid(PELTASYSGROUPFROMADDR(g_instance, GetParent(window), 30, 30, device, agent.ip()));
        break;
    default:
        break;
    }
}

HWND OlBridgeStatusCreate(HWND opener, int x, int y, WORD link, const DWORD FAR* ip) {
    HWND hwnd = CreateWindow(kBridgeStatusClass, kBridgeStatusCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y,
                             kBridgeStatusWidth, kBridgeStatusHeight, opener ? GetParent(opener) : 0, 0, g_instance,
                             nullptr);
    if (!hwnd)
        return failCreate(0, 0);
    // The communities are looked up by window, so the reference taken over from the opener must
    // exist before the first QVLGETCMTYNAME.
    uint16_t result = QVLNEWWNDREFERENCE(hwnd, opener);
    char community[kCommunitySize] = {};
    if (result == QVL_OK)
        result = QVLGETCMTYNAME(hwnd, kDeviceCommunity, community);
    if (result != QVL_OK)
        return failCreate(hwnd, result);
    HANDYSETWINDOWBYTE(hwnd, kBrBytePort, 1);
    HANDYSETWINDOWBYTE(hwnd, kBrByteReplies, 0);
    const struct {
        int word;
        DWORD size;
    } blocks[] = {{kBrWordState, sizeof(BridgeState)}, {kBrWordDevice, sizeof(uint32_t)},
                  {kBrWordPort, sizeof(BridgePortBlock)}};
    for (const auto& b : blocks) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, b.size);
        if (!block)
            return failCreate(hwnd, 0);
        // Stored at once, so that a later failure finds the handle in the window and release can
        // free it.
        SetWindowWord(hwnd, b.word, WORD(block));
    }
    {
        devwin::LockedRow<BridgeState> state(hwnd, kBrWordState);
        if (state.row)
            state.row->self = GetWindowWord(hwnd, kBrWordState);
    }
    // The cast through int16_t keeps the sign: a link of 65535 reaches the banner as -1.
    HWND banner = TITLECREATEDEVICE(g_instance, hwnd, LONG(int16_t(link)), 0, 0, kBrIdBanner, ip, 0, community,
                                    "sysName");
    if (!banner)
        return failCreate(hwnd, 0);
    AgentAddress address = {};
    TITLEGETADDRESS(banner, &address);
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, community, &address);
    if (!cls)
        return failCreate(hwnd, 0);
    SetWindowLong(hwnd, kBrLongCommClass, LONG(cls));
    if (!WIDGCREATEBUTTON(hwnd, "Help", 100, 250, kBrIdHelp, WS_CHILD | WS_VISIBLE) ||
        !WIDGCREATEBUTTON(hwnd, "Cancel", 175, 250, kBrIdCancel, WS_CHILD | WS_VISIBLE))
        return failCreate(hwnd, 0);
    if (!devwin::CreateChildControls(hwnd, g_instance, kChildren))
        return failCreate(hwnd, 0);
    // This call reports success as 0, unlike the button and control calls above.
    if (HANDYSTARTPOLLTIMER(hwnd) != 0)
        return failCreate(hwnd, 0);
    // The special database's filter count, then port 1 of the first cycle.
    char bridge[kCommunitySize];
    communityOf(hwnd, kBridgeCommunity, bridge);
    SETCOMMUNITYNAME(cls, bridge);
    const devwin::PollAttribute filters[] = {{200, "vlBridgeSdbEnetTotFtrs", nullptr, 0, 0}};
    // No completion message is asked for (0), so this request cannot be counted as a reply of a
    // port; its value or its end is enough.
    const devwin::PollRequestDef special = {kBrReqSpecialDb, "OLBRSDB", kOnce, 0, kBrMsgValue, 0, kBrMsgEnd,
                                            filters, 1};
    devwin::StartPollRequest(cls, hwnd, special, 0, nullptr, 0, bridge);
    // Started here and not left to the timer, so port 1 is asked without waiting for a first tick.
    startCycle(hwnd);
    return hwnd;
}

} // namespace orln

using namespace orln;

LRESULT FAR PASCAL OLBRSTATUSPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER: {
        // A tick starts the next cycle only when none runs.
        bool running = true;
        {
            devwin::LockedRow<BridgeState> state(hwnd, kBrWordState);
            // Without a state block the cycle is taken to run, so a tick after release starts
            // nothing.
            running = !state.row || state.row->cycle;
        }
        if (!running && HANDYGETWINDOWBYTE(hwnd, kBrBytePort) == 1)
            startCycle(hwnd);
        return 0;
    }
    case kBrMsgValue:
        onValue(hwnd, WORD(wParam), lParam);
        return 0;
    case kBrMsgComplete:
        // wParam is the request number; the two become the bits 1 and 2 that countReply collects.
        if (WORD(wParam) == kBrReqState || WORD(wParam) == kBrReqPort)
            countReply(hwnd, WORD(wParam) == kBrReqState ? 1 : 2);
        return 0;
    case kBrMsgEnd: {
        char trace[64];
        std::snprintf(trace, sizeof trace, "WM_BOARDERROR: %u - %lu", unsigned(WORD(wParam)),
                      static_cast<unsigned long>(lParam));
        HANDYTRACE(trace, "OLBRSTATUSPROC");
        if (WORD(wParam) == kBrReqSpecialDb) {
            devwin::LockedRow<BridgeState> state(hwnd, kBrWordState);
            if (state.row)
                state.row->specialDb = 0;
        } else if (WORD(wParam) == kBrReqState || WORD(wParam) == kBrReqPort) {
            // A lost answer counts as that request's reply: the port keeps
            // what it showed and the cycle goes on.
            countReply(hwnd, WORD(wParam) == kBrReqState ? 1 : 2);
        }
        return 0;
    }
    case kBrMsgSetDone:
        return 0;
    case kBrMsgSetFailed: {
        // Told once a command, however many of its sets were refused.
        bool shown = true;
        {
            // The old mark is read and set in one go, and the lock ends before the box opens, so a
            // refusal that arrives while the box is up finds the mark set. Without a state block
            // nothing is told.
            devwin::LockedRow<BridgeState> state(hwnd, kBrWordState);
            if (state.row) {
                shown = state.row->setFailShown;
                state.row->setFailShown = 1;
            }
        }
        if (!shown)
            FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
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
            devwin::ShowChildren(hwnd, 201, 233);
        break;
    case WM_QUERYENDSESSION:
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
