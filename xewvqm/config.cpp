// The configuration window ("XEWConfig", "XEWVQM Configuration"): the
// module's firmware and hardware revisions and its clock, and the two
// switches "Clear NV RAM on boot" and "Enable T1 port", sent on "OK" when
// changed. It has no QVALINK reference: its agent's address and community
// come from its own banner, made with the status window's community.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "config.h"

namespace xewvqm {

namespace {

using devwin::LockedRow;

#pragma pack(push, 1)
// The configuration block (word 4), in field order; then what this build
// keeps beside it.
struct ConfigBlock {
    // As reported by the module: only the value 1 enables the T1 box.
    uint32_t dbExist;
    uint32_t dbEnabled;
    // Kept apart from dbEnabled so that onOk can tell a click that changes the module's state from
    // one that ends where it began.
    uint32_t t1Wanted;       // 0 untouched, 1 on, 2 off
    uint32_t fracToggle;
    uint32_t tarnEnabled, tarnType, tarnLink;
    uint32_t clearNvram;
    uint32_t nvramWanted;    // 0 untouched, 1 on, 2 off
    char time[9];
    char date[9];
    char fwRev[9];
    // Room for any 32-bit number as decimal text (9 bytes held only
    // 8 digits).
    char hwRev[12];
    uint16_t pending;        // sets not yet answered
    uint8_t closing;         // "OK" was pressed: close on the last answer
    uint8_t failShown;       // a read failure told since the last answer
};
#pragma pack(pop)

// Still 0 until CreateConfigWindow has stored the class, so sendSet tests it before use.
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kCfgLongCommClass)); }

// The ids 1 to 11 run on through the three tables without a repeat, because onValue receives
// values from all three requests and tells them apart by id alone.
const devwin::PollAttribute kModuleAttributes[] = {
    {1, "xewDbExist", nullptr, 0, 0},     {4, "xewFWRev", nullptr, 0, 0},    {5, "xewHWRev", nullptr, 0, 0},
    {6, "xewTarnEnabled", nullptr, 0, 0}, {7, "xewTarnType", nullptr, 0, 0}, {8, "xewTarnLink", nullptr, 0, 0},
    {9, "xewClearNvramOnBoot", nullptr, 0, 0}};
const devwin::PollAttribute kDbAttributes[] = {{2, "xewDbEnabled", nullptr, 0, 0},
                                               {3, "xewDbFracToggle", nullptr, 0, 0}};
const devwin::PollAttribute kClockAttributes[] = {{10, "comDeviceDate", nullptr, 0, 0},
                                                  {11, "comDeviceTime", nullptr, 0, 0}};
// The order matters: onSetAnswer restarts entries 0 and 1 by index. The last number of each entry
// is the length of its attribute table and has to follow any change there.
const devwin::PollRequestDef kRequests[] = {
    {kCfgReqModule, "XEWCFG", 0, kCfgMsgComplete, kCfgMsgValue, kCfgMsgOther, kCfgMsgEnd, kModuleAttributes, 7},
    {kCfgReqDb, "XEWCFGDB", 0, kCfgMsgComplete, kCfgMsgValue, kCfgMsgOther, kCfgMsgEnd, kDbAttributes, 2},
    {kCfgReqClock, "XEWCFGTD", -1, kCfgMsgClockComplete, kCfgMsgClockValue, kCfgMsgClockOther, kCfgMsgClockEnd,
     kClockAttributes, 2}};

// A request that cannot be started is told to the user but not to the caller, so the window still
// opens, with that request's fields left as they were.
void startRequest(HWND hwnd, const devwin::PollRequestDef& def) {
    if (!devwin::StartPollRequest(classOf(hwnd), hwnd, def, 0, nullptr, 0, nullptr))
        FAULTSHOWID(g_instance, kStrOutOfMemory, hwnd);
}

// What onOk greys while its sets are on their way, and onSetAnswer enables again after a refusal.
const int kControls[] = {kCfgIdHelp, kCfgIdCancel, kCfgIdOk, kCfgIdNvram, kCfgIdT1, kCfgIdPopDate, kCfgIdPopTime};

// ---- Values ------------------------------------------------------------------------
void onValue(HWND hwnd, WORD attribute, LPARAM value) {
    // An attribute that comes without a value leaves the block and the controls as they were.
    if (!value)
        return;
    LockedRow<ConfigBlock> block(hwnd, kCfgWordBlock);
    if (!block.row)
        return;
    ConfigBlock& b = *block.row;
    const uint32_t n = devwin::NumberValue(value);
    switch (attribute) {
    case 1:
        b.dbExist = n;
        // The box is created disabled and is greyed again after a refused set; this is the one
        // place that enables it by itself.
        if (n == 1)
            EnableWindow(GetDlgItem(hwnd, kCfgIdT1), TRUE);
        break;
    case 2:
        b.dbEnabled = n;
        CheckDlgButton(hwnd, kCfgIdT1, n == 1 ? BST_CHECKED : BST_UNCHECKED);
        break;
    case 3: b.fracToggle = n; break;
    case 4: devwin::CopyStringValue(value, b.fwRev, sizeof b.fwRev); break;
    // Shown as a signed number: 0xFFFFFFFF becomes "-1". The longest result, "-2147483648", is 11
    // characters and fills the 12 bytes with its terminator.
    case 5: std::snprintf(b.hwRev, sizeof b.hwRev, "%ld", long(int32_t(n))); break;
    case 6: b.tarnEnabled = n; break;
    case 7: b.tarnType = n; break;
    case 8: b.tarnLink = n; break;
    case 9:
        b.clearNvram = n;
        EnableWindow(GetDlgItem(hwnd, kCfgIdNvram), n == 1);
        CheckDlgButton(hwnd, kCfgIdNvram, n == 1 ? BST_CHECKED : BST_UNCHECKED);
        break;
    case 10: {
        // The block keeps the text as the device sent it; only this converted copy, at most eight
        // characters and a terminator, goes to the field.
        char text[9] = {};
        devwin::CopyStringValue(value, b.date, sizeof b.date);
        HANDYDATETOTEXT(b.date, text);
        SetDlgItemText(hwnd, kCfgIdDate, text);
        break;
    }
    case 11: {
        char text[9] = {};
        devwin::CopyStringValue(value, b.time, sizeof b.time);
        HANDYTIMETOTEXT(b.time, text);
        SetDlgItemText(hwnd, kCfgIdTime, text);
        break;
    }
    default: break;
    }
}

// Runs at the end of both the module and the database request, since they share kCfgMsgComplete.
// If the database request ends first, the revisions are still blank from the zeroed block and are
// filled in when the module request completes.
void showRevisions(HWND hwnd) {
    LockedRow<ConfigBlock> block(hwnd, kCfgWordBlock);
    if (!block.row)
        return;
    block.row->failShown = 0;
    SetDlgItemText(hwnd, kCfgIdFirmware, block.row->fwRev);
    SetDlgItemText(hwnd, kCfgIdHardware, block.row->hwRev);
}

// A failed read: told once until the module answers again.
void readFailed(HWND hwnd, LPARAM status) {
    // Starts as true so that a window without its block shows nothing.
    bool shown = true;
    {
        LockedRow<ConfigBlock> block(hwnd, kCfgWordBlock);
        if (block.row) {
            shown = block.row->failShown;
            block.row->failShown = 1;
        }
    }
    // Shown only after the inner scope has let go of the block, with failShown already set, so a
    // second failure arriving while the message is up stays silent.
    if (!shown)
        FAULTSHOWID(g_instance, status == POLLKIT_NO_RESPONSE ? kStrNotResponding : kStrReceptionFailure, hwnd);
}

// ---- Sets ----------------------------------------------------------------------------
void sendSet(HWND hwnd, const char* object, WORD length, uintptr_t value) {
    // `value` is the number itself for the switches and the address of the digits for the clock;
    // `length` is 1 or the text's length to match. Without a comm class or a block nothing is sent
    // and nothing is counted.
    CommClass cls = classOf(hwnd);
    if (!cls)
        return;
    {
        LockedRow<ConfigBlock> block(hwnd, kCfgWordBlock);
        if (!block.row)
            return;
        // Counted before the SET, so that its answer finds itself in the count.
        ++block.row->pending;
    }
    SET(cls, hwnd, object, length, value, 0, nullptr, kCfgMsgSetDone, kCfgMsgSetFailed);
}

// "OK": the switches that changed are set. The window closes once the
// module has taken them all (it used to close at once, so that a refusal
// reached no window and went untold); with nothing to send it closes now.
void onOk(HWND hwnd) {
    uint32_t t1 = 0, nvram = 0;
    {
        LockedRow<ConfigBlock> block(hwnd, kCfgWordBlock);
        if (!block.row)
            return;
        const ConfigBlock& b = *block.row;
        // With dbEnabled 1, clearing the box makes t1Wanted 2, which differs and is sent. Checking
        // it again makes it 1, which is equal, so t1 stays 0 and nothing is sent.
        if (b.t1Wanted && b.t1Wanted != b.dbEnabled)
            t1 = b.t1Wanted;
        if (b.nvramWanted && b.nvramWanted != b.clearNvram)
            nvram = b.nvramWanted;
    }
    if (!t1 && !nvram) {
        // Posted, so the window is destroyed only after this command has returned; DefWindowProc
        // turns WM_CLOSE into WM_DESTROY, which releases the block and the class.
        PostMessage(hwnd, WM_CLOSE, 0, 0);
        return;
    }
    {
        // Set before the first set goes out, because onSetAnswer closes or reopens the window only
        // when it finds this flag.
        LockedRow<ConfigBlock> block(hwnd, kCfgWordBlock);
        if (block.row)
            block.row->closing = 1;
    }
    devwin::EnableChildren(hwnd, kControls, false);
    if (t1)
        sendSet(hwnd, "xewDbEnabled", 1, t1);
    if (nvram)
        sendSet(hwnd, "xewClearNvramOnBoot", 1, nvram);
}

// Answers to all sets come here, the clock's included. With both switches sent, pending is 2: the
// first success lowers it to 1 and the window stays, the second reaches 0 and closes it. If the
// first is refused, closing is cleared, so the other's success only lowers the count.
void onSetAnswer(HWND hwnd, bool done) {
    bool close = false, reopen = false;
    {
        LockedRow<ConfigBlock> block(hwnd, kCfgWordBlock);
        if (!block.row)
            return;
        ConfigBlock& b = *block.row;
        // Guards the unsigned count, which would wrap from 0 to 65535 and keep the window from
        // closing.
        if (b.pending)
            --b.pending;
        if (!done && b.closing) {
            // Refused: the window stays, with the module's values read again.
            b.closing = 0;
            // Forgets the refused choices, so the next "OK" sends only what is clicked after the
            // values are read again.
            b.t1Wanted = b.nvramWanted = 0;
            reopen = true;
        } else if (done && b.closing && b.pending == 0) {
            close = true;
        }
    }
    // Also tells of a clock set refused while the window is simply open, where nothing needs
    // reopening.
    if (!done)
        FAULTSHOWID(g_instance, kStrSetFailedConfig, hwnd);
    if (reopen) {
        devwin::EnableChildren(hwnd, kControls, true);
        // EnableChildren has just enabled everything in kControls. These three go grey again: the
        // boxes until onValue brings the module's current values, "OK" until a box is clicked.
        EnableWindow(GetDlgItem(hwnd, kCfgIdOk), FALSE);
        EnableWindow(GetDlgItem(hwnd, kCfgIdT1), FALSE);
        EnableWindow(GetDlgItem(hwnd, kCfgIdNvram), FALSE);
        startRequest(hwnd, kRequests[0]);
        startRequest(hwnd, kRequests[1]);
    }
    if (close && IsWindow(hwnd))
        PostMessage(hwnd, WM_CLOSE, 0, 0);
}

// The buffer holds eight characters and a terminator, as PromptDeviceClock requires. A cancelled
// prompt sends nothing, and the field on screen is not touched here; it changes when the clock
// request next delivers a value.
void promptClock(HWND hwnd, bool time) {
    char buffer[9] = {};
    if (!PromptDeviceClock(hwnd, time ? kCfgIdTime : kCfgIdDate, time, buffer))
        return;
    sendSet(hwnd, time ? "comDeviceTime" : "comDeviceDate", WORD(std::strlen(buffer)), uintptr_t(buffer));
}

void onCommand(HWND hwnd, WORD id) {
    switch (id) {
    case kCfgIdT1:
    case kCfgIdNvram: {
        EnableWindow(GetDlgItem(hwnd, kCfgIdOk), TRUE);
        // An automatic check box has already toggled when its click arrives, so this reads the new
        // state. Cleared is stored as 2 because 0 stands for untouched. "OK" stays enabled even if
        // the box is clicked back; onOk then finds no change and just closes.
        const uint32_t wanted = IsDlgButtonChecked(hwnd, id) == BST_CHECKED ? 1 : 2;
        LockedRow<ConfigBlock> block(hwnd, kCfgWordBlock);
        if (block.row)
            (id == kCfgIdT1 ? block.row->t1Wanted : block.row->nvramWanted) = wanted;
        break;
    }
    case kCfgIdOk:
        onOk(hwnd);
        break;
    case kCfgIdCancel:
        PostMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    case kCfgIdHelp:
        HANDYSHOWHELP(hwnd, 210, kHelpFile);
        break;
    case kCfgIdPopDate:
    case kCfgIdPopTime:
        promptClock(hwnd, id == kCfgIdPopTime);
        break;
    default:
        break;
    }
}

// Once, clearing each handle.
void release(HWND hwnd) {
    // The block's window word doubles as the mark that release has run: a second call finds 0 and
    // neither closes the help nor frees the block again.
    if (HGLOBAL block = HGLOBAL(uintptr_t(GetWindowWord(hwnd, kCfgWordBlock)))) {
        HANDYCLOSEHELP(hwnd, kHelpFile);
        GlobalFree(block);
        SetWindowWord(hwnd, kCfgWordBlock, 0);
    }
    devwin::CloseClass(hwnd, kCfgLongCommClass);
}

// ---- Creation -------------------------------------------------------------------------------
const devwin::ChildControl kLabels[] = {
    {205, "helvtext", "Firmware Rev:", 102, 45, 70, 16, WS_VISIBLE},
    {206, "helvtext", "", 172, 45, 60, 16, WS_VISIBLE},
    {207, "helvtext", "Hardware Rev:", 10, 45, 75, 16, WS_VISIBLE},
    {208, "helvtext", "", 85, 45, 16, 16, WS_VISIBLE},
    {210, "button", "Clear NV RAM on boot", 40, 70, 200, 20, WS_VISIBLE | BS_AUTOCHECKBOX | WS_DISABLED},
    {209, "button", "Enable T1 port", 40, 90, 200, 20, WS_VISIBLE | BS_AUTOCHECKBOX | WS_DISABLED},
    {211, "helvtext", "", 10, 115, 70, 18, WS_VISIBLE | WS_BORDER | SS_CENTER},
};
// Separate from kLabels so that createChildren can make the date's pop button between the date and
// time fields.
const devwin::ChildControl kTimeLabel[] = {{213, "helvtext", "", 10, 138, 70, 18, WS_VISIBLE | WS_BORDER | SS_CENTER}};

// The chain stops at the first control that cannot be made; the caller then destroys the window
// along with the children already there.
bool createChildren(HWND hwnd) {
    const DWORD button = WS_CHILD | WS_VISIBLE;
    HWND ok = 0;
    const bool made = WIDGCREATEBUTTON(hwnd, "Help", 112, 115, kCfgIdHelp, button) &&
                      WIDGCREATEBUTTON(hwnd, "Cancel", 170, 138, kCfgIdCancel, button) &&
                      (ok = WIDGCREATEBUTTON(hwnd, "OK", 170, 115, kCfgIdOk, button)) != 0 &&
                      devwin::CreateChildControls(hwnd, g_instance, kLabels) &&
                      WIDGCREATEPOPBUTTON(g_instance, hwnd, "popdate", kCfgIdPopDate, 83, 115, 24, 18) &&
                      devwin::CreateChildControls(hwnd, g_instance, kTimeLabel) &&
                      WIDGCREATEPOPBUTTON(g_instance, hwnd, "poptime", kCfgIdPopTime, 87, 138, 20, 18);
    // Greyed until a click on one of the boxes gives it something to send.
    if (ok)
        EnableWindow(ok, FALSE);
    return made;
}

// Destroying the window runs WM_DESTROY and so release, which frees whatever creation had stored
// by then. A null text fails silently; the 0 returned lets callers pass the result straight on.
HWND fail(HWND hwnd, const char* text) {
    if (text)
        FAULTSHOWTEXT(text, kConfigCaption);
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    return 0;
}

LRESULT CALLBACK ConfigProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kCfgMsgValue:
    case kCfgMsgClockValue:
        onValue(hwnd, WORD(wParam), lParam);
        return 0;
    case kCfgMsgComplete:
        showRevisions(hwnd);
        return 0;
    case kCfgMsgClockComplete: {
        LockedRow<ConfigBlock> block(hwnd, kCfgWordBlock);
        // The clock shares failShown with the other two requests, so its answer also lets their
        // next failure be told.
        if (block.row)
            block.row->failShown = 0;
        return 0;
    }
    case kCfgMsgEnd:
    case kCfgMsgClockEnd:
        readFailed(hwnd, lParam);
        return 0;
    case kCfgMsgSetDone:
    case kCfgMsgSetFailed:
        onSetAnswer(hwnd, msg == kCfgMsgSetDone);
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, WORD(wParam));
        return 0;
    case WM_SHOWWINDOW:
        // The ends of this window's child ids, from the banner to the time's pop button; a child
        // numbered outside them needs this range widened.
        if (wParam)
            devwin::ShowChildren(hwnd, 201, 214);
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

// Six extra bytes: the comm class as a long at 0 and the block's handle as a word at 4.
bool RegisterConfigClass(HINSTANCE i) { return RegisterLibraryClass(i, kConfigClass, ConfigProc, 6); }

HWND CreateConfigWindow(HWND owner, int x, int y, const void* ip, const char* community) {
    HWND hwnd = CreateWindow(kConfigClass, kConfigCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, kConfigWidth,
                             kConfigHeight, owner, 0, g_instance, nullptr);
    if (!hwnd)
        return 0;
    // Zeroed memory is a valid start: both switches untouched, no set pending, not closing.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(ConfigBlock));
    if (!block)
        return fail(hwnd, nullptr);
    // Stored at once, so that every later failure frees the block through release, and before the
    // requests start, because onValue drops values while there is no block.
    SetWindowWord(hwnd, kCfgWordBlock, WORD(uintptr_t(block)));
    // The banner with the status window's community (the engines' default
    // one only when it has none): the module's own community reaches the
    // objects.
    HWND banner = TITLECREATEDEVICE(g_instance, hwnd, 0, 10, 3, kCfgIdBanner, ip, 0, SubWindowCommunity(community),
                                    "sysName");
    if (!banner)
        return fail(hwnd, "Can't Create Title Window");
    AgentAddress address = {};
    TITLEGETADDRESS(banner, &address);
    // The community is read back into the library's shared buffer, emptied beforehand and cut off
    // at its last byte, so the class below gets a terminated string.
    g_community[0] = 0;
    TITLEGETCOMMUNITY(banner, g_community);
    g_community[kCommunitySize - 1] = 0;
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, g_community, &address);
    if (!cls)
        return fail(hwnd, "Can't Create Comm Class");
    // Has to come before the requests, which fetch the class from the window; from here on release
    // closes it.
    SetWindowLong(hwnd, kCfgLongCommClass, LONG(cls));
    for (const devwin::PollRequestDef& def : kRequests)
        startRequest(hwnd, def);
    if (!createChildren(hwnd))
        return fail(hwnd, "Can't Create Children");
    return hwnd;
}

} // namespace xewvqm
