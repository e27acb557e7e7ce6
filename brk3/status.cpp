// The BRK3 status window ("B3Status", "BRK3 Status"): a front panel of
// eight TORV board controls, the device's uptime, date and time, a small
// live graph of packets and errors, the radio buttons that choose what the
// ports show, and the buttons and menus that open the library's other
// windows or send management sets. Opened by the platform through
// B3STATUSCREATE; it polls along the template chain of statuschain.cpp
// from the WM_TIMER it sends itself after creation.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pelta.h>
#include <title.h>
#include <torv.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "cells.h"
#include "graph.h"
#include "graphscale.h"
#include "status.h"

namespace brk3 {

// Creates and drives a front panel window that polls a device and turns clicks into sets, gets,
// view changes and further windows. B3STATUSCREATE makes the banner, memory blocks, comm class,
// children and timer in that order, and a step that fails destroys the window. After that WM_TIMER
// moves the chain on, replies go to StatusReply, and menu, button and board messages each have
// their own dispatcher. A window's state sits in its window words and in blocks whose handles
// those words hold. Actions that need the agent's address and community read them from the banner
// each time.
TableLock::TableLock(HWND hwnd)
    : handle_(static_cast<HGLOBAL>(GetWindowWord(hwnd, kWordTable))),
      table_(static_cast<StatusTable*>(handle_ ? GlobalLock(handle_) : nullptr)) {}
// Unlocks only what the constructor managed to lock, so a window without a block, or one whose
// lock failed, causes no stray unlock. Callers test the object before they use the table.
TableLock::~TableLock() {
    if (table_)
        GlobalUnlock(handle_);
}

// The chassis bevels: ten pixels deep, from (1, 56), 243 down and 228 across.
const BevelGeometry g_bevelFrames = {1, 56, 10, 243, 1, 56, 228};

// Set during WM_CREATE, so it can be used from the first step after CreateWindow onwards.
HINSTANCE LibraryOf(HWND hwnd) { return static_cast<HINSTANCE>(GetWindowWord(hwnd, kWordInstance)); }
HWND BannerOf(HWND hwnd) { return GetDlgItem(hwnd, kIdBanner); }
void ShowFailure(HWND hwnd, WORD string) { FAULTSHOWID(g_instance, string, hwnd); }

namespace {

using devwin::ChildControl;

// Each row gives id, window class, text, x, y, width, height and added style. The kind button's
// "Total Errors" does not last: createChildren replaces it with "Admin/Link" to match the view the
// window starts in.
const ChildControl kChildren[] = {
    {kIdUptimeLabel, "helvtext", "Uptime:", 1, 37, 55, 16, SS_CENTER},
    {kIdUptime, "helvtext", "", 57, 37, 90, 16, SS_CENTER},
    {kIdGraphLabel, "helvtext", "Time in Seconds", 243, 6, 80, 16, SS_CENTER},
    {kIdPacketsLabel, "helvtext", "Packets", 253, 111, 50, 16, SS_CENTER},
    {kIdErrorsLabel, "helvtext", "Errors", 253, 128, 50, 16, SS_CENTER},
    {kIdMenu, "shadow", "Whole TORV", 115, 345, 94, 20, 0},
    {kIdDate, "helvtext", "", 238, 151, 54, 15, WS_BORDER | SS_CENTER},
    {kIdDateButton, "popdate", "", 293, 149, 24, 18, 0},
    {kIdTime, "helvtext", "", 238, 171, 54, 15, WS_BORDER | SS_CENTER},
    {kIdTimeButton, "poptime", "", 293, 169, 18, 18, 0},
    {kIdLoad, "button", "Load", 235, 193, 92, 17, BS_RADIOBUTTON},
    {kIdPortType, "button", "Port Type", 235, 210, 92, 17, BS_RADIOBUTTON},
    {kIdStatus, "button", "Status", 235, 231, 92, 17, BS_RADIOBUTTON},
    {kIdErrors, "button", "Errors", 235, 248, 92, 17, BS_RADIOBUTTON},
    {kIdFramesize, "button", "Framesize", 235, 265, 92, 17, BS_RADIOBUTTON},
    {kIdProtocol, "button", "Protocol", 235, 282, 92, 17, BS_RADIOBUTTON},
    {kIdKind, "shadow", "Total Errors", 239, 301, 90, 20, 0},
    {kIdHelp, "button", "Help", 214, 345, 55, 20, 0},
    {kIdChassis, "button", "Chassis", 41, 345, 65, 20, 0},
    {kIdCancel, "button", "Cancel", 278, 345, 55, 20, 0},
};

// The counter kinds of the kind button's menus.
struct Kind {
    // The menu item's number as it arrives in WM_COMMAND. It must not repeat a number handled in
    // onMenuCommand's switch, because this table is searched first and would win.
    WORD command;
    const char* text;
    // The number stored in the window's kind word. Values from 40 up are the admin and link
    // states, and setKind treats them differently from the counters below 40.
    WORD kind;
};
// The commands run from 700 to 726 with 723 left out, which onMenuCommand uses for the device
// name. The last three rows are out of numeric order, which does no harm because the search is
// linear.
const Kind kKinds[] = {
    {700, "Errors", 5},         {701, "Collisions", 15},     {702, "Transmit Colls.", 6}, {703, "Receive Colls.", 7},
    {704, "OOW Colls.", 11},    {705, "Giants", 14},         {706, "Alignment", 8},       {707, "CRC", 9},
    {708, "Runts", 10},         {709, "OSI", 19},            {710, "Novell", 20},         {711, "Banyan", 21},
    {712, "DECNET", 22},        {713, "XNS", 23},            {714, "TCP/IP", 24},         {715, "Velmo", 25},
    {716, "Appletalk", 26},     {717, "Other", 27},          {718, "64 - 127", 28},       {719, "128 - 255", 29},
    {720, "256 - 511", 30},     {721, "512 - 1023", 31},     {722, "1024 - 1518", 32},    {726, "Admin/Link", 40},
    {724, "Admin", 41},         {725, "Link", 42},
};

// The Find Source Address entry, kept between searches (the library's).
char gSourceAddress[18] = "00-00-00-00-00-00";

// The agent's address and community as the opened windows take them.
struct Agent {
    AgentAddress address{};
    // One byte longer than the community may be, so agentOf can put a terminator behind a
    // full-length one.
    char community[kCommunitySize + 1] = {};
    // Points into this object, so the Agent has to outlive the call that receives the pointer. The
    // callers keep it in a local variable for that reason.
    const DWORD* ip() const { return reinterpret_cast<const DWORD*>(address.ip); }
};
Agent agentOf(HWND hwnd) {
    Agent a;
    TITLEGETADDRESS(BannerOf(hwnd), &a.address);
    TITLEGETCOMMUNITY(BannerOf(hwnd), a.community);
    a.community[kCommunitySize] = 0;
    return a;
}

// Announces the new window to HANDYNEWCHILDWINDOW unless told not to, as the graph windows ask.
// The announcement is made even for a null window; showing is done only for one that exists.
void opened(HWND hwnd, HWND window, bool announce = true) {
    if (announce)
        HANDYNEWCHILDWINDOW(hwnd, window);
    if (window)
        devwin::ShowOrReportWindow(hwnd, window, g_instance);
}

void setKind(HWND hwnd, const Kind& k) {
    SetDlgItemText(hwnd, kIdKind, k.text);
    SetWindowWord(hwnd, kWordKind, k.kind);
    // Counter kinds also go through ClearKindValues, after the kind word already holds the new
    // number. Kinds 40 to 42 are states and skip it.
    if (k.kind < 40)
        ClearKindValues(hwnd);
}

// The view modes of the boards: `ethernet` on the Ethernet slots, 7 on the
// token ring slots (bit set in byte 15) unless `all`.
void setViewModes(HWND hwnd, WORD ethernet, bool all) {
    // Bit n stands for slot n, counted from 0. With a mask of 0x05 and `all` false, slots 0 and 2
    // get mode 7 and the others `ethernet`. Slots without a board control are passed over.
    const BYTE ring = HANDYGETWINDOWBYTE(hwnd, kByteRingMask);
    for (int id = 0; id < kSlots; ++id)
        if (HWND c = BoardControl(hwnd, id))
            TORVSETVIEWMODE(c, all || !(ring & (1u << id)) ? ethernet : 7);
}

// Switches what the ports show. The view word, kind button and boards' view modes have to change
// together, since viewMenu picks the kind button's menu from the view word alone.
void chooseView(HWND hwnd, int id) {
    // Clears the other buttons of the range, so kIdStatus and kIdProtocol must stay the lowest and
    // highest of the six radio ids.
    CheckRadioButton(hwnd, kIdStatus, kIdProtocol, id);
    HWND kind = GetDlgItem(hwnd, kIdKind);
    switch (id) {
    case kIdStatus:
        EnableWindow(kind, TRUE);
        SetWindowWord(hwnd, kWordView, kViewStatus);
        SetWindowWord(hwnd, kWordKind, kKindAdminLink);
        SetWindowText(kind, "Admin/Link");
        setViewModes(hwnd, 0, true);
        break;
    // Load and port type have no kinds to choose from, so the button is disabled and shows dashes.
    // The kind word keeps its last value, and the next view that has kinds overwrites it.
    case kIdLoad:
        SetWindowWord(hwnd, kWordView, kViewLoad);
        EnableWindow(kind, FALSE);
        SetWindowText(kind, "- - - - -");
        setViewModes(hwnd, 1, false);
        break;
    case kIdPortType:
        SetWindowWord(hwnd, kWordView, kViewPortType);
        EnableWindow(kind, FALSE);
        SetWindowText(kind, "- - - - -");
        setViewModes(hwnd, 4, true);
        break;
    case kIdErrors:
    case kIdFramesize:
    case kIdProtocol: {
        EnableWindow(kind, TRUE);
        const WORD view = id == kIdErrors ? kViewErrors : id == kIdFramesize ? kViewFramesize : kViewProtocol;
        SetWindowWord(hwnd, kWordView, view);
        SetWindowText(kind, id == kIdErrors ? "Total Errors" : id == kIdFramesize ? "Runts" : "Velmo");
        // Each view starts at a fixed kind whose number comes from kKinds: 5 for errors, 10 for
        // runts, 25 for Velmo. Returning to a view therefore drops the kind chosen there earlier.
        // The word is set before ClearKindValues runs, the same order as in setKind.
        SetWindowWord(hwnd, kWordKind, id == kIdErrors ? 5 : id == kIdFramesize ? 10 : 25);
        ClearKindValues(hwnd);
        setViewModes(hwnd, 5, false);
        break;
    }
    default:
        break;
    }
}

// Answers null for the load and port type views, and onButton then opens no menu.
const char* viewMenu(HWND hwnd) {
    switch (GetWindowWord(hwnd, kWordView)) {
    case kViewStatus: return "BRK3StatusMenu";
    case kViewErrors: return "BRK3ErrorMenu";
    case kViewFramesize: return "BRK3FramesizeMenu";
    case kViewProtocol: return "BRK3ProtocolMenu";
    default: return nullptr;
    }
}

void askDeviceName(HWND hwnd) {
    char name[21] = {};
    TITLEGETNAME(BannerOf(hwnd), name, sizeof name);
    // Twenty characters plus the terminator fill `name` exactly, so this limit and the array's
    // size must change together.
    WIDGSETPROMPTLIMIT(hwnd, 20);
    if (!WIDGPROMPTTEXT(hwnd, "Device Name", "Device Name:", name, sizeof name))
        return;
    // This set goes through SET on the window's own comm class and not through a template. The
    // length leaves out the terminator. The two message numbers given are among those the window
    // procedure passes to StatusReply.
    SET(CommClass(GetWindowLong(hwnd, kLongCommClass)), hwnd, "sysName", uint16_t(std::strlen(name)),
        uintptr_t(name), 0, nullptr, kSetFailedDone, kSetFailedError);
}

// Asks until the text is a valid address or the user cancels, and only then sends the set.
void askIpAddress(HWND hwnd) {
    const Agent agent = agentOf(hwnd);
    char text[16] = {}, old[16] = {};
    DWORD ip;
    std::memcpy(&ip, agent.address.ip, 4);
    HANDYFORMATIPADDRESS(HANDYSWAPLONG(ip), old);
    std::strcpy(text, old);
    WIDGSETPROMPTLIMIT(hwnd, 15);
    for (;;) {
        if (!WIDGPROMPTTEXT(hwnd, "Device IP Address", "Device IP Address:", text, sizeof text))
            return;
        if (HANDYISIPADDRESS(text))
            break;
        MessageBox(hwnd, "Invalid IP Address", "", MB_OK | MB_ICONINFORMATION);
        // A refused entry is replaced by the current address, and the length limit is set again
        // before the next prompt.
        std::strcpy(text, old);
        WIDGSETPROMPTLIMIT(hwnd, 15);
    }
    DWORD address = 0;
    HANDYPARSEIPADDRESS(text, &address);
    // The address was swapped before formatting and is swapped back after parsing, so the value
    // sent has the byte order in which the banner holds it.
    const DWORD value = HANDYSWAPLONG(address);
    SendTemplateSet(hwnd, BannerOf(hwnd), kTplIpAddress, &value, LibraryOf(hwnd), 0, 0);
}

// The date (child 10, template 433) or time (child 12, template 434).
void askClock(HWND hwnd, bool date) {
    char text[10] = {};
    // The prompt starts from the text now shown. A count of 9 takes at most eight characters and a
    // terminator, enough for a time such as "23:59:59".
    GetDlgItemText(hwnd, date ? kIdDate : kIdTime, text, 9);
    const int ok = date ? WIDGPROMPTDATE(LibraryOf(hwnd), hwnd, text, "New TORV Date:")
                        : WIDGPROMPTTIME(LibraryOf(hwnd), hwnd, text, "New TORV Time:");
    if (!ok)
        return;
    char values[9] = {};
    if (date)
        HANDYTEXTTODATE(text, values);
    else
        HANDYTEXTTOTIME(text, values);
    // The ninth byte is kept as a terminator whatever the conversion wrote into the eight before
    // it.
    values[8] = 0;
    SendTemplateSet(hwnd, BannerOf(hwnd), date ? kTplDate : kTplTime, values, LibraryOf(hwnd), 0, 0);
}

// Handles the commands that come from menus. Kinds are looked up first and return early, so the
// banner is read only for the remaining commands.
void onMenuCommand(HWND hwnd, WORD command) {
    for (const Kind& k : kKinds)
        if (k.command == command) {
            setKind(hwnd, k);
            return;
        }
    const Agent a = agentOf(hwnd);
    const HINSTANCE inst = LibraryOf(hwnd);
    HWND parent = GetParent(hwnd);
    switch (command) {
    case 680:
        // The four zeros are board, port, the level's high word and the level, here 0 for the
        // whole device. onBoardItem fills the same places for a board or a port.
        opened(hwnd, B3STATSCREATE(parent, inst, 10, 10, 0, 0, 0, 0, a.community, a.ip()));
        break;
    case 678:
        opened(hwnd, B3TIMERSTATSDEVICECREATE(inst, parent, 10, 10, a.community, a.ip()));
        break;
    case 679:
        opened(hwnd, B3SUMMARYSTATSCREATE(parent, inst, 10, 10, a.community, a.ip()));
        break;
    case 688:
        opened(hwnd, CreateB3DeviceGraph(inst, parent, 10, 10, a.community, a.ip()), false);
        break;
    case 677:
        opened(hwnd, B3FRAMESIZECREATE(parent, inst, 10, 10, 0, 0, 0, 0, a.community, a.ip()));
        break;
    case 676:
        opened(hwnd, B3PROTOCOLCREATE(parent, inst, 10, 10, 0, 0, 0, 0, a.community, a.ip()));
        break;
    case 696:
        // Edits the shared buffer in place, so the next search, from this window or another,
        // starts with the last entry. Its 18 bytes hold 17 characters and the terminator.
        // Cancelling starts no search.
        if (WIDGPROMPTVALIDATED(inst, "FINDSRCADDR", hwnd, gSourceAddress, sizeof gSourceAddress,
                                HANDYMACVALIDATOR))
            SearchSourceAddress(hwnd, gSourceAddress);
        break;
    case 697:
        AskLockOrUnlock(hwnd);
        break;
    case 698: {
        // This window goes to the next free position and not to 10, 10, and it is shown without
        // the announcement that `opened` makes.
        const POINT at = HANDYNEXTWINDOWPOS();
        HWND w = PELTASYSGROUPFROMADDR(inst, 0, int16_t(at.x), int16_t(at.y), a.community, a.ip());
        if (w)
            devwin::ShowOrReportWindow(hwnd, w, g_instance);
        break;
    }
    case 723:
        askDeviceName(hwnd);
        break;
    case 729:
        askIpAddress(hwnd);
        break;
    case 728:
        opened(hwnd, B3UPSSETUPCREATE(parent, inst, 10, 10, a.community, a.ip()));
        break;
    case 681:
        opened(hwnd, B3ALARMCREATE(parent, inst, 10, 10, 0, 0, 0, 0, a.community, a.ip()));
        break;
    case 682:
        opened(hwnd, B3RedundancyCreate(inst, 0, 0, 0, a.community, a.ip()));
        break;
    case 687: {
        const DWORD value = 1;
        SendTemplateSet(hwnd, BannerOf(hwnd), kTplRestart, &value, inst, 0, 0);
        break;
    }
    default:
        break;
    }
}

// Handles clicks on the window's own controls. An id that is not listed does nothing.
void onButton(HWND hwnd, int id) {
    const HINSTANCE inst = LibraryOf(hwnd);
    switch (id) {
    case kIdMenu:
        // A nonzero variant word selects the menu "B3TORVMenuNoUPS".
        HANDYTRACKMENU(inst, GetDlgItem(hwnd, kIdMenu), hwnd,
                       GetWindowWord(hwnd, kWordVariant) ? "B3TORVMenuNoUPS" : "B3TORVMenu");
        break;
    case kIdDateButton:
        askClock(hwnd, true);
        break;
    case kIdTimeButton:
        askClock(hwnd, false);
        break;
    case kIdStatus: case kIdLoad: case kIdPortType: case kIdErrors: case kIdFramesize: case kIdProtocol:
        chooseView(hwnd, id);
        break;
    case kIdKind:
        if (const char* menu = viewMenu(hwnd))
            HANDYTRACKMENU(inst, GetDlgItem(hwnd, kIdKind), hwnd, menu);
        break;
    case kIdHelp:
        HANDYSHOWHELP(hwnd, 4307, kHelpFile);
        break;
    case kIdCancel:
        // Closing destroys the window before SendMessage returns, so nothing after this call may
        // use `hwnd`.
        SendMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    case kIdChassis: {
        const Agent a = agentOf(hwnd);
        opened(hwnd, B3CHASSISCREATE(GetParent(hwnd), inst, 10, 10, a.community, a.ip()));
        break;
    }
    default:
        break;
    }
}

void showVqmType(HWND hwnd, WORD slot, bool speed) {
    // Menu items count slots from 1, BoardControl from 0. With no control in the slot, string 0 is
    // asked for.
    HWND c = BoardControl(hwnd, slot - 1);
    char text[100] = {};
    if (!HANDYLOADMODULESTRING("specvqm.dll", c ? TORVGETBOARDTYPE(c) : 0, text, sizeof text)) {
        MessageBox(hwnd, " unknown ", "VQM Type", MB_OK);
        return;
    }
    if (speed) {
        // Room for the longest case: 99 characters of text, 13 for the line break and label, up to
        // 11 for the number and 9 for the unit make 132.
        char line[160];
        std::snprintf(line, sizeof line, "%s\nRing Speed: %d Megabits", text, int(GET_TR_BOARD_SPEED(hwnd, slot - 1)));
        MessageBox(hwnd, line, "VQM Type/Speed", MB_OK);
    } else {
        MessageBox(hwnd, text, "VQM Type", MB_OK);
    }
}

// A name read of the board and port menus (415, 475); its reply opens the
// prompt.
void askName(HWND hwnd, WORD slot, WORD port, bool ofPort) {
    // The agent counts ports from 1, so port 0 goes out as 1. For a board name the caller passes
    // port 0, which leaves 1 in the second byte.
    const uint8_t instance[2] = {BYTE(slot), BYTE(port + 1)};
    if (!templatechain::SendTemplateGet(hwnd, BannerOf(hwnd), LibraryOf(hwnd), HANDYMAPCODE(kMapCodePoll),
                                        ofPort ? kTplPortName : kTplBoardName, instance)) {
        ShowFailure(hwnd, kStrTransmissionFailure);
        return;
    }
    TableLock table(hwnd);
    if (!table)
        return;
    // Counted only once the get has gone out. The count stops at 255, because one more would wrap
    // the byte to 0, the value for no reads at all.
    uint8_t& n = ofPort ? table->portNameReads : table->boardNameReads;
    if (n < 255)
        ++n;
}

void sendPortSet(HWND hwnd, WORD templ, DWORD value, WORD slot, WORD port) {
    // For a whole board the caller passes WORD(-1) as the port: 65535 + 1 cut to a byte is 0. A
    // real port 4 becomes 5.
    SendTemplateSet(hwnd, BannerOf(hwnd), templ, &value, LibraryOf(hwnd), BYTE(slot), BYTE(port + 1));
}

// Carries out an item of a board's or port's menu; `p` is the port counted from 0 and `s` the slot
// counted from 1.
void onBoardItem(HWND hwnd, WORD item, WORD p, WORD s) {
    // Stops a slot outside 1 to kSlots before it is turned into a control index or sent to the
    // agent.
    if (s < 1 || s > kSlots)
        return;
    const Agent a = agentOf(hwnd);
    const HINSTANCE inst = LibraryOf(hwnd);
    HWND parent = GetParent(hwnd);
    switch (item) {
    case 100:
        EditBus(hwnd, s);
        break;
    case 101:
        opened(hwnd, B3UPSCREATE(parent, inst, 10, 10, a.community, a.ip()));
        break;
    // Paired items share one create call, the first for the board and the second for the port. In
    // slot 3 with port 4, item 199 passes 3, 0, 0, 1 and item 219 passes 3, 4, 0, 2. The other
    // pairs below follow the same pattern.
    case 199: case 219:
        opened(hwnd, B3PROTOCOLCREATE(parent, inst, 10, 10, s, item == 219 ? p : 0, 0, item == 219 ? 2 : 1,
                                      a.community, a.ip()));
        break;
    case 200: case 217:
        opened(hwnd, B3FRAMESIZECREATE(parent, inst, 10, 10, s, item == 217 ? p : 0, 0, item == 217 ? 2 : 1,
                                       a.community, a.ip()));
        break;
    case 201: case 209:
        opened(hwnd, B3STATSCREATE(parent, inst, 10, 10, s, item == 209 ? p : 0, 0, item == 209 ? 2 : 1,
                                   a.community, a.ip()));
        break;
    case 202:
        opened(hwnd, B3TIMERSTATSBOARDCREATE(inst, parent, 10, 10, s, a.community, a.ip()));
        break;
    case 210:
        opened(hwnd, B3TIMERSTATSPORTCREATE(inst, parent, 10, 10, s, p, a.community, a.ip()));
        break;
    case 203:
        opened(hwnd, B3BOARDSUMMARYSTATSCREATE(parent, inst, 10, 10, s, a.community, a.ip()));
        break;
    case 204: case 214:
        opened(hwnd, B3ALARMCREATE(parent, inst, 10, 10, s, item == 214 ? p : 0, 0, item == 214 ? 2 : 1,
                                   a.community, a.ip()));
        break;
    case 205:
        askName(hwnd, s, 0, false);
        break;
    case 218:
        askName(hwnd, s, p, true);
        break;
    case 206:
        // No port is meant here: WORD(-1) makes sendPortSet write 0 as the port's byte.
        sendPortSet(hwnd, kTplBoardEnable, 2, s, WORD(-1));
        break;
    case 208:
        opened(hwnd, CreateB3BoardGraph(inst, parent, 10, 40, s, a.community, a.ip()), false);
        break;
    case 213:
        // Port in the low word and slot in the high word, so slot 3 with port 4 is 0x00030004. The
        // board's menu message packs them the same way.
        opened(hwnd, CreateB3PortGraph(inst, parent, 100, 60, MAKELONG(p, s), a.community, a.ip()), false);
        break;
    case 211: case 212:
        sendPortSet(hwnd, kTplPortAdmin, item == 211 ? 2 : 1, s, p);
        break;
    case 215:
        opened(hwnd, B3SOURCEADDRESSINGCREATE(parent, inst, 10, 10, s, p, a.community, a.ip()));
        break;
    case 216:
        opened(hwnd, B3PORTASSOCIATIONCREATE(parent, inst, 10, 10, s, a.community, a.ip()));
        break;
    // The walks take only the slot, while items 236 to 239 set the single port `p`. In these four
    // pairs the even item sends 2 and the odd one 1.
    case 232: case 233:
        StartStationWalk(hwnd, s, item == 232 ? 2 : 1);
        break;
    case 234: case 235:
        StartRingWalk(hwnd, s, item == 234 ? 2 : 1);
        break;
    case 236: case 237:
        sendPortSet(hwnd, kTplStationPort, item == 236 ? 2 : 1, s, p);
        break;
    case 238: case 239:
        sendPortSet(hwnd, kTplRingPort, item == 238 ? 2 : 1, s, p);
        break;
    case 240:
        showVqmType(hwnd, s, false);
        break;
    case 241:
        AskAutomode(hwnd, s);
        break;
    case 242:
        showVqmType(hwnd, s, true);
        break;
    default:
        break;
    }
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // The previous brush is kept and selected again before EndPaint, so the device context goes
    // back as it came. Stock brushes are not deleted.
    HGDIOBJ old = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
    PaintBevelFrames(dc);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The third rectangle is one pixel high and so draws a line. At y 228 it lies between "Port
    // Type", which ends at 227, and "Status", which begins at 231.
    static const RECT frames[] = {{233, 192, 330, 325}, {11, 66, 229, 300}, {233, 228, 330, 229}, {233, 4, 330, 145}};
    for (const RECT& r : frames)
        FrameRect(dc, &r, black);
    if (HANDYGETWINDOWBYTE(hwnd, kByteLock) == 2)
        DrawIcon(dc, kLockRect.left, kLockRect.top, LoadIcon(LibraryOf(hwnd), "Lock"));
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

// Runs inside CreateWindow, before the banner, the blocks and the comm class exist, so it may set
// only the window's own words and bytes.
void onCreate(HWND hwnd) {
    kStatusChain.reset(hwnd);
    HANDYSETWINDOWBYTE(hwnd, kBytePort, 1);
    SetWindowWord(hwnd, kWordInstance, WORD(g_instance));
    SetWindowWord(hwnd, kWordKind, kKindAdminLink);
}

// Also runs for a window whose creation failed partway, so some blocks or the comm class may never
// have been made. Flashing, walk and timer end first, while the table and class are still there.
void onDestroy(HWND hwnd) {
    StopSourceFlashing(hwnd);
    EndWalk(hwnd);
    HANDYSTOPTIMER(hwnd);
    for (int word : {kWordTable, kWordSpan, kWordGraph})
        devwin::FreeRowBlock(hwnd, word);
    HANDYCLOSEHELP(hwnd, kHelpFile);
    devwin::CloseClass(hwnd, kLongCommClass);
    SetWindowWord(hwnd, kWordHasClass, 0);
}

// Shows the message while the window still exists to own the box, then destroys it. WM_DESTROY
// releases whatever had been created so far. A string of 0 shows no box, for callers that have
// already reported.
HWND failCreate(HWND hwnd, WORD string) {
    if (string)
        ShowFailure(hwnd, string);
    DestroyWindow(hwnd);
    return 0;
}

bool createGraph(HWND hwnd) {
    if (!WIDGCREATEGRAPH(g_instance, hwnd, 0, 3000, 0, 570, 100, 235, 24, DWORD(MAKELONG(94, 83)), kIdGraph, 1, 3))
        return false;
    HWND graph = GetDlgItem(hwnd, kIdGraph);
    SetUpGraphValueAxis(graph);
    // Ten positions stand for 20 seconds, two seconds each: position 31 is now, 21 is 20 seconds
    // ago and 11 is 40.
    AddGraphTimeLabel(graph, 11, "-40");
    AddGraphTimeLabel(graph, 21, "-20");
    AddGraphTimeLabel(graph, 31, "NOW");
    return true;
}

bool createChildren(HWND hwnd) {
    if (!devwin::CreateChildControls(hwnd, g_instance, kChildren))
        return false;
    WIDGSETTEXTCOLOR(GetDlgItem(hwnd, kIdPacketsLabel), RGB(0, 0, 128));
    WIDGSETTEXTCOLOR(GetDlgItem(hwnd, kIdErrorsLabel), RGB(128, 0, 0));
    EnableWindow(GetDlgItem(hwnd, kIdKind), TRUE);
    SetDlgItemText(hwnd, kIdKind, "Admin/Link");
    return createGraph(hwnd);
}

} // namespace

} // namespace brk3

using namespace brk3;

extern "C" {

LRESULT FAR PASCAL B3STATUSWINDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        onCreate(hwnd);
        return 0;
    case WM_TIMER:
        kStatusChain.tick(hwnd);
        return 0;
    // Replies, receive failures and the results of sets all take one path, whether the chain, a
    // menu read or a set caused them.
    case DORICM_DATA:
    case DORICM_RECVFAIL:
    case DORICM_SETFAIL:
    case DORICM_NORESPONSE:
    case kSetFailedDone:
    case kSetFailedError:
        StatusReply(hwnd, msg, wParam, lParam);
        return 0;
    case kMsgWaitingShown:
        SetWindowWord(hwnd, kWordWaiting, WORD(wParam));
        return 0;
    // A click on the window's background ends the flashing and still reaches DefWindowProc.
    case WM_LBUTTONDOWN:
        StopSourceFlashing(hwnd);
        break;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 0, 30);
        break;
    case WIDGNAMECHANGED:
    case 0x497:
        return 0;
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_COMMAND:
        // A zero lParam means a menu item. Otherwise its high word is the control's notification
        // code, and only 0, a click, is acted on.
        if (lParam == 0)
            onMenuCommand(hwnd, WORD(wParam));
        else if (HIWORD(lParam) == 0)
            onButton(hwnd, int(wParam));
        return 0;
    case TORVM_MENUCOMMAND:
        // The item is in wParam's low byte, the port in lParam's low word and the slot in its high
        // word.
        onBoardItem(hwnd, LOBYTE(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_DESTROY:
        onDestroy(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND FAR PASCAL B3STATUSCREATE(HWND parent, int x, int y, const DWORD FAR* address, LPCSTR community) {
    g_cellsInstance = g_instance;
    HWND hwnd = CreateWindow(kStatusClass, "BRK3 Status", WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, 337, 390, parent,
                             0, g_instance, nullptr);
    if (!hwnd)
        return 0;
    // The banner comes before the comm class because the class takes its address and community
    // from it.
    if (!TITLECREATEDEVICE(g_instance, hwnd, 0, 1, 0, kIdBanner, address, 0, community, "sysName"))
        return failCreate(hwnd, 0);
    const struct {
        int word;
        size_t size;
    } blocks[] = {{kWordTable, sizeof(StatusTable)}, {kWordSpan, 10}, {kWordGraph, sizeof(B3GraphState)}};
    for (const auto& b : blocks) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, b.size);
        if (!block)
            return failCreate(hwnd, kStrLowOnMemory);
        // Each handle is stored as soon as it exists. If the third allocation fails, onDestroy
        // finds the first two in their words and frees them.
        SetWindowWord(hwnd, b.word, WORD(block));
    }
    HGLOBAL graph = static_cast<HGLOBAL>(GetWindowWord(hwnd, kWordGraph));
    auto* state = static_cast<B3GraphState*>(GlobalLock(graph));
    if (!state)
        return failCreate(hwnd, kStrLowOnMemory);
    InitB3GraphState(*state, kTracePackets, kTraceTotalErrors);
    GlobalUnlock(graph);
    // Makes a class only when the window has none yet. The box has no owner window here, and
    // failCreate gets 0 so that no second one follows.
    if (GetWindowLong(hwnd, kLongCommClass) == 0) {
        const templatechain::BannerAgent agent = templatechain::BannerAgentOf(BannerOf(hwnd));
        CommClass cls = NEWCOMMCLSSTRUCT(g_instance, agent.community, &agent.address);
        if (!cls) {
            MessageBox(0, "Can't Create Comm Class", nullptr, MB_OK);
            return failCreate(hwnd, 0);
        }
        SetWindowWord(hwnd, kWordHasClass, 1);
        SetWindowLong(hwnd, kLongCommClass, LONG(cls));
    }
    if (!createChildren(hwnd))
        return failCreate(hwnd, kStrCantCreateChild);
    // A nonzero answer means that the timer could not be started.
    if (HANDYSTARTPOLLTIMER(hwnd))
        return failCreate(hwnd, kStrCantCreateTimer);
    // Matches the Admin/Link kind that onCreate stored and the text that createChildren gave the
    // kind button.
    CheckRadioButton(hwnd, kIdStatus, kIdProtocol, kIdStatus);
    kStatusChain.sendCurrent(hwnd);
    SendMessage(hwnd, WM_TIMER, 0, 0);
    // The calls just above can run handlers that close the window, so its handle is answered only
    // if it still exists.
    return IsWindow(hwnd) ? hwnd : 0;
}

} // extern "C"
