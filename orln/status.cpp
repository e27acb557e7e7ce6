// The ORLN status window ("OlStatus", "ORLN Status"): the module's banner,
// the chassis front panel of eight TORV board controls, the lock icons of
// the three repeater networks, the power supply lamps, and the buttons and
// menus that open KVAR4's windows, the system group window and ORLN's own
// windows. Opened by the platform through OLSTATUSCREATE; it polls only
// once QVALINK reports the device reference ready (statuspoll.cpp).
#include <devwin.h>
#include <doric.h>
#include <faultlib.h>
#include <handylib.h>
#include <pelta.h>
#include <qvalink.h>
#include <title.h>
#include <torv.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "bridge.h"
#include "cells.h"
#include "orln.h"
#include "status.h"

namespace orln {

namespace {

using devwin::ChildControl;

// Each row gives child id, window class, text, position, size and style. The buttons A, B and C
// start disabled; a status reply enables one when its network's board map comes back nonzero. Code
// below subtracts kIdNetA from a button's id to index a table, so these three ids must stay
// consecutive.
const ChildControl kChildren[] = {
    {kIdDevice, "shadow", "DEVICE", 234, 115, 96, 19, 0},
    {kIdMode, "shadow", "Admin/Link", 234, 138, 96, 19, SS_CENTER},
    {kIdHelp, "button", "Help", 225, 256, 55, 20, 0},
    {kIdCancel, "button", "Cancel", 282, 256, 55, 20, 0},
    {kIdChassis, "button", "Chassis", 248, 164, 65, 20, 0},
    {kIdUps, "button", "UPS", 248, 189, 65, 20, 0},
    {kIdNetA, "shadow", "A", 232, 90, 22, 19, WS_DISABLED},
    {kIdNetB, "shadow", "B", 269, 90, 22, 19, WS_DISABLED},
    {kIdNetC, "shadow", "C", 304, 90, 22, 19, WS_DISABLED},
};

const RECT kPanel = {4, 42, 222, 276};
// Icon positions for networks A, B and C. setLockBit repaints a rectangle per network that starts
// at the same corner, so a moved icon needs its rectangle in statuspoll.cpp moved as well, or a
// lock change would not be redrawn.
const POINT kLockAt[3] = {{225, 48}, {263, 48}, {300, 48}};

// The Find Source Address entry, kept between searches (the library's).
char gSourceAddress[18] = "00-00-00-00-00-00";

HINSTANCE libraryOf(HWND hwnd) { return static_cast<HINSTANCE>(GetWindowWord(hwnd, kWordInstance)); }
HWND bannerOf(HWND hwnd) { return static_cast<HWND>(GetWindowWord(hwnd, kWordBanner)); }

// Shows a window a create function returned: nothing for 0 (the create
// function has reported), 1001 for a handle that is no window.
void showOpened(HWND hwnd, HWND opened) {
    if (opened)
        ShowOrReportWindow(hwnd, opened);
}

const char* const kNetPrefix[3] = {"ORLN Net A", "ORLN Net B", "ORLN Net C"};

// Bit n + 1 of the lock byte belongs to network n, and bit 0 is not looked at: a byte of 0x04
// gives n = 1 and draws the icon at (263, 48) for network B. setLockBit writes the bits with the
// same numbering and invalidates the icon's area, which brings control here.
void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HGDIOBJ old = SelectObject(dc, GetStockObject(GRAY_BRUSH));
    FrameRect(dc, &kPanel, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const BYTE locks = HANDYGETWINDOWBYTE(hwnd, kByteLockFlags);
    HICON lock = LoadIcon(libraryOf(hwnd), "Lock");
    for (int n = 0; n < 3; ++n)
        if ((locks >> (n + 1)) & 1)
            DrawIcon(dc, kLockAt[n].x, kLockAt[n].y, lock);
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

// The agent's IPv4 address as the opened windows take it.
struct AgentIp {
    AgentAddress address = {};
    // The pointer leads into this object, so the object has to live until the call that receives
    // it has returned. The command handlers hold theirs in a local.
    const DWORD* ip() const { return reinterpret_cast<const DWORD*>(address.ip); }
};
AgentIp agentOf(HWND hwnd) {
    AgentIp a;
    TITLEGETADDRESS(bannerOf(hwnd), &a.address);
    return a;
}

// The old mode is saved before it is overwritten. The new one must be in its window word before
// the walk is requested, because setUpBoard reads that word to choose the statistic request of
// each port, and the reply handler reads it to decide which arriving values to show.
void changeDisplayMode(HWND hwnd, WORD mode) {
    SetWindowWord(hwnd, kWordPreviousMode, GetWindowWord(hwnd, kWordDisplayMode));
    SetWindowWord(hwnd, kWordDisplayMode, mode);
    SetDisplayModeText(hwnd, mode, kIdMode);
    SetBoardViewModes(hwnd, mode);
    RequestBoardWalk(hwnd);
}

void onMenuCommand(HWND hwnd, WORD command) {
    const AgentIp agent = agentOf(hwnd);
    const HINSTANCE inst = libraryOf(hwnd);
    // Menu ids in these ranges are the display mode itself: command 723 makes 723 the mode. Ids
    // 702, 703 and 724 lie between the ranges and go on to the switch, where they have no case.
    if ((command >= 700 && command <= 701) || (command >= 704 && command <= 723) ||
        (command >= 750 && command <= 753)) {
        changeDisplayMode(hwnd, command);
        return;
    }
    switch (command) {
    case 698: {
        char community[32] = {};
        CommunityOf(hwnd, 2, community);
        showOpened(hwnd, PELTASYSGROUPFROMADDR(inst, GetParent(hwnd), 50, 50, community, agent.ip()));
        return;
    }
    case 725: case 726: case 727: {
        // Command 726 gives n = 1: community index 4 and the title prefix of network B. The entry
        // pointer is tested first, so the command does nothing while it is not set.
        const int n = command - 725;
        if (g_kvar4PerfGraphCreate)
            showOpened(hwnd, g_kvar4PerfGraphCreate(hwnd, inst, 20, 20, 0, 0, 0, WORD(3 + n), agent.ip(), kNetPrefix[n]));
        return;
    }
    case 731: case 732: case 733: {
        const int n = command - 731;
        if (g_kvar4StatCreate)
            showOpened(hwnd, g_kvar4StatCreate(hwnd, inst, 20 + 20 * n, 20, WORD(1 + n), 0, 0, WORD(3 + n), agent.ip(),
                                             kNetPrefix[n]));
        return;
    }
    case 737: case 738: case 739: {
        const int n = command - 737;
        if (g_kvar4AlarmCreate)
            showOpened(hwnd, g_kvar4AlarmCreate(hwnd, inst, 10, 10, 0, 0, 0, WORD(3 + n), agent.ip(), kNetPrefix[n]));
        return;
    }
    case 740: case 741: case 742: {
        // The prompt works on gSourceAddress itself, 17 characters and the terminator, which is
        // why the next search starts from the last entry.
        const WORD network = WORD(3 + command - 740);
        if (WIDGPROMPTVALIDATED(inst, "FINDSRCADDR", hwnd, gSourceAddress, sizeof gSourceAddress, HANDYMACVALIDATOR))
            SearchSourceAddress(hwnd, gSourceAddress, network);
        return;
    }
    case 743: case 744: case 745:
        AskLockOrUnlock(hwnd, WORD(3 + command - 743));
        return;
    case 746: case 747: case 748:
        // The redundancy window shows itself.
        OlRedundancyCreate(inst, hwnd, 0, 0, WORD(3 + command - 746), agent.ip());
        return;
    case 676:
        showOpened(hwnd, OlBridgeStatusCreate(hwnd, 20, 20, TITLEGETWORD(bannerOf(hwnd)), agent.ip()));
        return;
    default:
        // The bridge, timer, summary, front panel redundancy and trap
        // windows are ORLN's later windows: nothing opens yet.
        return;
    }
}

void onButton(HWND hwnd, int id) {
    const HINSTANCE inst = libraryOf(hwnd);
    switch (id) {
    case kIdDevice:
        HANDYTRACKMENU(inst, GetDlgItem(hwnd, id), hwnd, "OlDevMenu");
        break;
    case kIdHelp:
        HANDYSHOWHELP(hwnd, 5108, "orln");
        break;
    case kIdCancel:
        SendMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    case kIdMode: {
        HMENU menu = LoadMenu(inst, "OlStatusMenu");
        if (!menu)
            break;
        POINT at = {234, 138};
        ClientToScreen(hwnd, &at);
        // The choice comes back as WM_COMMAND with lParam 0 and so reaches onMenuCommand. The menu
        // was loaded for this one use and belongs to no window, so it must be destroyed
        // afterwards.
        TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTBUTTON, at.x, at.y, 0, hwnd, nullptr);
        DestroyMenu(menu);
        break;
    }
    case kIdNetA: case kIdNetB: case kIdNetC: {
        static const char* const kMenus[3] = {"RepeaterA", "RepeaterB", "RepeaterC"};
        HANDYTRACKMENU(inst, GetDlgItem(hwnd, id), hwnd, kMenus[id - kIdNetA]);
        break;
    }
    default:
        // Chassis and UPS open ORLN's later windows.
        break;
    }
}

void showVqmType(HWND hwnd, WORD slot) {
    HWND board = BoardControl(hwnd, int(slot) - 1);
    const WORD code = board ? TORVGETBOARDTYPE(board) : 0;
    char text[100] = {};
    if (!HANDYLOADMODULESTRING("specvqm.dll", code, text, sizeof text))
        std::strcpy(text, " unknown ");
    MessageBox(hwnd, text, "VQM Type", MB_OK);
}

// p counts ports from 0 while the agent counts from 1, hence p + 1 below; s is the slot, from 1.
// The KVAR4 graph, statistic and alarm windows take three numbers in a row: board items pass s, 0,
// 1 and port items s, p + 1, 2. n is the slot's network index, 14 when no map holds the board.
void onBoardItem(HWND hwnd, WORD item, WORD p, WORD s) {
    const AgentIp agent = agentOf(hwnd);
    const HINSTANCE inst = libraryOf(hwnd);
    const WORD n = BoardNetworkIndexOf(hwnd, s);
    switch (item) {
    case 100:
        ChangeBusConnection(hwnd, s);
        break;
    case 201:
        if (g_kvar4StatCreate)
            showOpened(hwnd, g_kvar4StatCreate(hwnd, inst, 50, 20, s, 0, 1, n, agent.ip(), "ORLN Board"));
        break;
    case 204:
        if (g_kvar4AlarmCreate)
            showOpened(hwnd, g_kvar4AlarmCreate(hwnd, inst, 20, 20, s, 0, 1, n, agent.ip(), "ORLN Board"));
        break;
    case 205:
        AskBoardName(hwnd, s);
        break;
    case 206:
        SetBoardPortsEnable(hwnd, s);
        break;
    case 208:
        if (g_kvar4PerfGraphCreate)
            showOpened(hwnd, g_kvar4PerfGraphCreate(hwnd, inst, 20, 20, s, 0, 1, n, agent.ip(), "ORLN Board"));
        break;
    case 209:
        if (g_kvar4StatCreate)
            showOpened(hwnd, g_kvar4StatCreate(hwnd, inst, 30, 30, s, p + 1, 2, n, agent.ip(), "ORLN Port"));
        break;
    case 211:
    case 212:
        SetPortAdminState(hwnd, s, WORD(p + 1), item == 211 ? 2 : 1);
        break;
    case 213:
        if (g_kvar4PerfGraphCreate)
            showOpened(hwnd, g_kvar4PerfGraphCreate(hwnd, inst, 20, 20, s, p + 1, 2, n, agent.ip(), "ORLN Port"));
        break;
    case 214:
        if (g_kvar4AlarmCreate)
            showOpened(hwnd, g_kvar4AlarmCreate(hwnd, inst, 30, 30, s, p + 1, 2, n, agent.ip(), "ORLN Port"));
        break;
    case 215:
        if (g_kvar4SrcAddrCreate)
            showOpened(hwnd, g_kvar4SrcAddrCreate(hwnd, inst, 20, 20, s, p + 1, n, agent.ip()));
        break;
    case 218:
        AskPortName(hwnd, s, WORD(p + 1));
        break;
    case 240:
        showVqmType(hwnd, s);
        break;
    // dot1dStpPortEnable takes 1 for enabled and 2 for disabled, so 245 disables the port and 246
    // enables it. The slot is not passed, as the bridge numbers its own ports.
    case 245:
    case 246:
        SetBridgePortEnable(hwnd, WORD(p + 1), item == 245 ? 2 : 1);
        break;
    case 761:
        AskPortType(hwnd, s, WORD(p + 1));
        break;
    default:
        // The bridge board's other items are the bridge status window's
        // commands; 202, 203, 210, 244, 759, 760 open ORLN's later windows.
        if (s == 1)
            OlBridgePortCommand(hwnd, item, kLongCommClass, kIdBanner);
        break;
    }
}

// Runs inside CreateWindow, before OLSTATUSCREATE stores a single handle. The zeros let onDestroy
// tell which blocks were never made when creation stops halfway, and let the request functions
// return early while there is no comm class.
void onCreate(HWND hwnd, HINSTANCE instance) {
    for (int b = 0; b <= 6; ++b)
        HANDYSETWINDOWBYTE(hwnd, b, 0);
    SetWindowWord(hwnd, kWordModuleRecord, 0);
    SetWindowWord(hwnd, 28, 0);
    SetWindowWord(hwnd, kWordPreviousMode, 0);
    SetWindowWord(hwnd, kWordChannelBlock, 0);
    SetWindowLong(hwnd, kLongCommClass, 0);
    SetWindowWord(hwnd, kWordInstance, WORD(instance));
    SetWindowWord(hwnd, kWordDisplayMode, kModeAdminLink);
    if (DORICREGISTERWINDOW(hwnd))
        FAULTSHOWIDCAPTION(instance, 650, 500);
}

// The flashing is stopped first because its state lies in the module record, which is freed below.
// A failed QVLDELETEREFERENCE is traced and the rest of the teardown still runs.
void onDestroy(HWND hwnd) {
    StopSourceFlashing(hwnd);
    const uint16_t result = QVLDELETEREFERENCE(hwnd);
    if (result != QVL_OK) {
        char text[255] = {};
        QVLTRANSLATEERROR(result, text, sizeof text);
        HANDYTRACE(text, "WM_DESTROY");
    }
    // Creation may have failed before either block existed, so a zero word is skipped. Clearing
    // the word after the free keeps a stale handle from being used again.
    for (int word : {kWordModuleRecord, kWordChannelBlock}) {
        if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(hwnd, word))) {
            GlobalFree(block);
            SetWindowWord(hwnd, word, 0);
        }
    }
    HANDYCLOSEHELP(hwnd, "orln");
    devwin::CloseClass(hwnd, kLongCommClass);
    DORICUNREGISTERWINDOW(hwnd);
}

// A failed creation: the box, QVALINK's text when it answered with an
// error, and the window is gone.
HWND failCreate(HWND hwnd, uint16_t qvalinkResult) {
    FAULTSHOWTEXT("Can't Create Window", "ORLN Status");
    if (qvalinkResult && qvalinkResult != QVL_OK) {
        char text[255] = {};
        QVLTRANSLATEERROR(qvalinkResult, text, sizeof text);
        FAULTSHOWTEXT(text, "ORLN Status");
    }
    // DestroyWindow sends WM_DESTROY, so onDestroy frees the blocks and closes the class stored so
    // far.
    if (hwnd)
        DestroyWindow(hwnd);
    return 0;
}

} // namespace

bool RegisterStatusClass(HINSTANCE instance) {
    return RegisterLibraryClass(instance, kStatusClass, OLSTATUSWINDPROC, kStatusExtraBytes);
}

} // namespace orln

using namespace orln;

// StatusReply sees a message first, acts on numbers 3394 to 3461 and returns at once for others.
// Its messages have no case in the switch below and end in DefWindowProc.
LRESULT FAR PASCAL OLSTATUSWINDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    StatusReply(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        onCreate(hwnd, g_instance);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 0, 34);
        break;
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_TIMER:
        return 0;
    case WM_LBUTTONDOWN:
        StopSourceFlashing(hwnd);
        break;
    case WM_DESTROY:
        onDestroy(hwnd);
        break;
    // A menu choice has lParam 0. For a control, the high word of lParam is the notification code,
    // and 0 is a button click; other notifications are dropped.
    case WM_COMMAND:
        if (lParam == 0)
            onMenuCommand(hwnd, WORD(wParam));
        else if (HIWORD(lParam) == 0)
            onButton(hwnd, int(wParam));
        return 0;
    case TORVM_MENUCOMMAND:
        onBoardItem(hwnd, WORD(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    // A wParam of 1 means the device reference is ready. Another value is QVALINK's error code,
    // which is shown before the window goes.
    case QVLM_REFERENCE:
        if (wParam == 1) {
            if (!StartStatusPolling(hwnd))
                DestroyWindow(hwnd);
        } else {
            char text[255] = {};
            QVLTRANSLATEERROR(uint16_t(wParam), text, sizeof text);
            FAULTSHOWTEXT(text, "ORLN Status");
            DestroyWindow(hwnd);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Builds the window in stages and leaves it hidden for the caller to show. Each handle is stored
// in its window word as soon as it exists, so failCreate can end at any stage and onDestroy
// releases what was made. No request starts here: QVALINK's reference message does that through
// StartStatusPolling.
HWND FAR PASCAL OLSTATUSCREATE(HINSTANCE instance, HWND parent, int x, int y, const DWORD* deviceId,
                               LPCSTR community) {
    HWND hwnd = CreateWindow(kStatusClass, "ORLN Status", WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, 343, 305, parent,
                             0, instance, nullptr);
    if (!hwnd)
        return failCreate(0, 0);
    for (int word : {kWordModuleRecord, kWordChannelBlock}) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, word == kWordModuleRecord ? sizeof(StatusRecord) : 2);
        if (!block)
            return failCreate(hwnd, 0);
        SetWindowWord(hwnd, word, static_cast<WORD>(block));
    }
    HWND banner = TITLECREATEDEVICE(g_instance, hwnd, 0, 5, 3, kIdBanner, deviceId, 0, community, "sysName");
    if (!banner)
        return failCreate(hwnd, 0);
    SetWindowWord(hwnd, kWordBanner, static_cast<WORD>(banner));
    AgentAddress agent = {};
    TITLEGETADDRESS(banner, &agent);
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, community, &agent);
    if (!cls)
        return failCreate(hwnd, 0);
    SetWindowLong(hwnd, kLongCommClass, LONG(cls));
    SETCOMMUNITYNAME(cls, community);
    if (!devwin::CreateChildControls(hwnd, g_instance, kChildren))
        return failCreate(hwnd, 0);
    // Holds back reportDeviceChange until a board walk has ended and endBoardWalk clears the
    // guard. Until then the panel is still empty and would differ from the chassis map.
    HANDYSETWINDOWBYTE(hwnd, kByteUpdateGuard, 1);
    const uint16_t result = QVLNEWREFERENCE(hwnd, deviceId ? *deviceId : 0, community, QVLM_REFERENCE, QVLM_REFERENCE);
    if (result != QVL_OK)
        return failCreate(hwnd, result);
    return hwnd;
}
