// The source addressing window: the source MAC addresses the device has
// seen on one port, one line each, marked " (E)" for an end node and with
// the name the source-address name file gives it; the device's ageing time
// of source addresses, polled and changed. The name file is the one the
// platform's ini names ("SrcAddrFileName" of its [Openview] section); its
// loader and name tree are KVAR4's, built from the same source.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollkit.h>
#include <title.h>
#include <widglib.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include <templatechain.h>

#include "brk3.h"
#include "srcnames.h"

namespace brk3 {

namespace {

// Window extra bytes.
constexpr int kWordPort = 0;  // the port number, from 1
constexpr int kWordSlot = 2;
constexpr int kWordWalk = 4;  // 0 no walk, else the next index asked for
constexpr int kWordNames = 6; // the name tree's block
constexpr int kWordHasClass = 8;
constexpr int kLongClass = 10;

constexpr UINT kMsgComplete = 2024, kMsgOther = 2025, kMsgError = 2026, kMsgValue = 2027, kMsgSetDone = 2028,
               kMsgSetFailed = 2029;
constexpr uint16_t kAgeingId = 1, kAddressId = 5;
constexpr char kAgeingName[] = "BRK3_SRCADDR_AGINGTIME", kAddressName[] = "BRK3_SRCADDR";
constexpr char kAgeingObject[] = "deviceSrcAddrAgingTime", kAddressObject[] = "portSourceAddr";

constexpr WORD kStrSrcReception = 1181, kStrSrcSetFailed = 1182, kStrSrcChild = 1184, kStrSrcTimer = 1185;
constexpr WORD kHelpTopic = 4295;
constexpr char kCaption[] = "Source Addresses";
constexpr char kAgeingRange[] = "Ageing time must be between 1 and 1440";
// A walk stops here however many addresses the device reports.
constexpr WORD kMostAddresses = 10000;

enum : int { kBanner = 1, kHelp = 2, kCancel = 3, kList = 4, kAgeing = 8, kAgeingPrompt = 9, kAgeingLabel = 10 };

// Set once the name file could not be loaded: from then on no window of
// the library looks names up.
bool g_noNames = false;

// The windows whose ageing poll has failed since its last value: the
// continuous poll says so once an outage, not at every poll.
std::set<HWND>& ageingFailed() {
    static std::set<HWND> windows;
    return windows;
}

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kLongClass)); }

// The name file: "SrcAddrFileName" of the platform's ini (the file WIN.INI's
// "ovinistring" names), by default src_add.doc in HANDYLIB's directory.
std::string namesFile() {
    char ini[260] = {}, directory[256] = {}, fallback[256] = {}, path[256] = {};
    GetProfileString("Openview", "ovinistring", "", ini, sizeof ini);
    HANDYGETDIRECTORY(directory, sizeof directory);
    HANDYMAKEPATH(fallback, directory, "src_add", "doc", sizeof fallback);
    if (!ini[0])
        return fallback;
    GetPrivateProfileString("Openview", "SrcAddrFileName", fallback, path, sizeof path, ini);
    return path;
}

// Starts one of the window's two requests: restarted when the engine
// knows it, else defined with its attribute and started by name.
void startRequest(HWND hwnd, uint16_t id, const uint32_t* instance) {
    const CommClass cls = classOf(hwnd);
    if (instance)
        SETREQUESTINSTANCE(cls, id, 3, instance, 0);
    if (STARTREQUEST(cls, id, nullptr, 0))
        return;
    uint16_t existed = 0;
    const bool ageing = id == kAgeingId;
    if (!NEWREQUEST(cls, hwnd, id, &existed, ageing ? kAgeingName : kAddressName, ageing ? -1 : 0, kMsgComplete,
                    kMsgValue, kMsgOther, kMsgError))
        return;
    if (!existed)
        ADDATTRIBUTE(cls, id, ageing ? 0 : 1, ageing ? kAgeingObject : kAddressObject, 0, 0, instance ? 3 : 0,
                     instance, 0);
    else if (instance)
        SETREQUESTINSTANCE(cls, id, 3, instance, 0);
    STARTREQUEST(cls, id, existed ? nullptr : (ageing ? kAgeingName : kAddressName), 0);
}

// One walk step: the address that came (none at the start) goes into the
// list, and the next index is asked for.
void nextSourceAddress(HWND hwnd, const BYTE* address) {
    const WORD n = GetWindowWord(hwnd, kWordWalk);
    if (n == 0)
        return;
    if (n != 1 && address) {
        char line[64] = {};
        HANDYFORMATMAC(address, line);
        if (HANDYISENDNODE(line))
            std::strcat(line, " (E)");
        if (const char* name = g_noNames ? nullptr : kvar4::FindSourceAddressName(hwnd, address, kWordNames)) {
            std::strcat(line, "   ");
            std::strncat(line, name, kvar4::kSourceNameSize - 1);
        }
        SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    if (n >= kMostAddresses) {
        SetWindowWord(hwnd, kWordWalk, 0);
        return;
    }
    SetWindowWord(hwnd, kWordWalk, WORD(n + 1));
    const uint32_t instance[3] = {GetWindowWord(hwnd, kWordSlot), GetWindowWord(hwnd, kWordPort), n};
    startRequest(hwnd, kAddressId, instance);
}

void onValue(HWND hwnd, WPARAM attr, LPARAM lParam) {
    if (!lParam)
        return;
    if (attr == 0) {
        ageingFailed().erase(hwnd);
        HANDYSETITEMLONG(hwnd, kAgeing, LONG(devwin::NumberValue(lParam)), 0);
        return;
    }
    if (attr != 1)
        return;
    // Only six octets are an address; anything else ends the walk.
    const auto* v = reinterpret_cast<const AttributeValueString*>(lParam);
    if (v->count != 6) {
        SetWindowWord(hwnd, kWordWalk, 0);
        return;
    }
    BYTE address[6];
    std::memcpy(address, v->bytes, sizeof address);
    nextSourceAddress(hwnd, address);
}

void onError(HWND hwnd, WPARAM id, LPARAM status) {
    if (id == kAddressId) {
        // The port has no more addresses (noSuchName): the walk ends
        // quietly; any other failure is said once, and ends it too.
        SetWindowWord(hwnd, kWordWalk, 0);
        if (LONG(status) == 2)
            return;
    } else if (!ageingFailed().insert(hwnd).second) {
        return;
    }
    FAULTSHOWID(g_instance, kStrSrcReception, hwnd);
}

// What an ageing time entry is: the minutes, or why it is refused.
enum class Ageing { kMinutes, kNotDigits, kOutOfRange };

// The entry, blanks around it aside, must be decimal digits (anything
// else, an empty entry too, is no number at all) whose value is 1 to 1440;
// it is read without wrapping, so that no long entry comes back in range.
Ageing ageingMinutes(LPCSTR text, DWORD& minutes) {
    const char* p = text;
    while (*p == ' ')
        ++p;
    int digits = 0;
    DWORD value = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits)
        if (digits < 4)
            value = value * 10 + DWORD(*p - '0');
    while (*p == ' ')
        ++p;
    if (*p || digits == 0)
        return Ageing::kNotDigits;
    if (digits > 4 || value < 1 || value > 1440)
        return Ageing::kOutOfRange;
    minutes = value;
    return Ageing::kMinutes;
}

// The entry's minutes, or false once a box has said why not: a plain box
// for an entry that is no number, FAULTLIB's captioned one for a number
// out of range.
bool checkedAgeing(LPCSTR text, DWORD& minutes) {
    switch (ageingMinutes(text, minutes)) {
    case Ageing::kMinutes:
        return true;
    case Ageing::kNotDigits:
        MessageBox(GetActiveWindow(), kAgeingRange, nullptr, MB_OK);
        return false;
    case Ageing::kOutOfRange:
        break;
    }
    FAULTSHOWTEXT(kAgeingRange, kCaption);
    return false;
}

BOOL FAR PASCAL checkAgeing(LPSTR text) {
    DWORD minutes = 0;
    return checkedAgeing(text, minutes);
}

void onAgeing(HWND hwnd) {
    char buffer[34] = {};
    GetDlgItemText(hwnd, kAgeing, buffer, 33);
    if (!EditOneTitle(g_instance, hwnd, buffer, "Enter Device Ageing Time", 33, checkAgeing))
        return;
    // An entry confirmed unchanged is not checked by the dialog.
    DWORD minutes = 0;
    if (!checkedAgeing(buffer, minutes))
        return;
    SET(classOf(hwnd), hwnd, kAgeingObject, 0, uintptr_t(minutes), 0, nullptr, kMsgSetDone, kMsgSetFailed, 0);
}


void onCommand(HWND hwnd, int id, int notification) {
    switch (id) {
    case kHelp:
        HANDYSHOWHELP(hwnd, kHelpTopic, kHelpFile);
        break;
    case kCancel:
        DestroyWindow(hwnd);
        break;
    case kList:
        if (notification == LBN_DBLCLK)
            kvar4::OpenSelectedEndNode(hwnd, kList);
        break;
    case kAgeingPrompt:
        onAgeing(hwnd);
        break;
    default:
        break;
    }
}

bool createChildren(HWND hwnd) {
    static const devwin::ChildControl children[] = {
        {kList, "listbox", "", 8, 92, 265, 95, WS_BORDER | WS_VSCROLL | LBS_NOTIFY},
        {kAgeingLabel, "helvtext", "Device Ageing Time (minutes):", 15, 189, 150, 15, SS_LEFT},
        {kAgeing, "helvtext", "", 46, 207, 60, 15, WS_BORDER | SS_CENTER},
        {kAgeingPrompt, "poptext", "", 106, 207, 9, 15, 0},
    };
    if (!devwin::CreateChildControls(hwnd, g_instance, children))
        return false;
    for (const auto& c : children)
        ShowWindow(GetDlgItem(hwnd, c.id), SW_HIDE);
    return WIDGCREATEBUTTON(hwnd, "Help", 200, 190, kHelp, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE) &&
           WIDGCREATEBUTTON(hwnd, "Cancel", 200, 212, kCancel, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE);
}

HWND failCreate(HWND hwnd, WORD box) {
    if (box)
        FAULTSHOWID(g_instance, box, hwnd);
    DestroyWindow(hwnd);
    return 0;
}

} // namespace

HWND B3SOURCEADDRESSINGCREATE(HWND parent, HINSTANCE instance, int x, int y, WORD slot, WORD port,
                              LPCSTR community, const DWORD FAR* address) {
    HWND hwnd = CreateWindow(kSourceAddressingClass, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, 280, 256,
                             parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    HWND banner = TITLECREATEPORT(g_instance, hwnd, 0, 0, 0, kBanner, address, 0, community, "sysName", community,
                                  slot, "boardName", community, WORD(port + 1), "commonP.portName");
    if (!banner)
        return failCreate(hwnd, 0);
    const templatechain::BannerAgent agent = templatechain::BannerAgentOf(banner);
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, agent.community[0] ? agent.community : "tovask", &agent.address);
    if (!cls) {
        MessageBox(hwnd, "Can't Create Comm Class", nullptr, MB_OK);
        return failCreate(hwnd, 0);
    }
    SetWindowWord(hwnd, kWordHasClass, 5);
    SetWindowLong(hwnd, kLongClass, LONG(cls));
    startRequest(hwnd, kAgeingId, nullptr);
    if (!createChildren(hwnd))
        return failCreate(hwnd, kStrSrcChild);
    if (!g_noNames && !kvar4::LoadSourceAddressNamesFrom(hwnd, kWordNames, namesFile().c_str()))
        g_noNames = true;
    if (HANDYSTARTPOLLTIMER(hwnd))
        return failCreate(hwnd, kStrSrcTimer);
    SetWindowWord(hwnd, kWordSlot, slot);
    SetWindowWord(hwnd, kWordPort, WORD(port + 1));
    ShowWindow(hwnd, SW_SHOWNA);
    SetWindowWord(hwnd, kWordWalk, 1);
    nextSourceAddress(hwnd, nullptr);
    return IsWindow(hwnd) ? hwnd : 0;
}

} // namespace brk3

extern "C" LRESULT FAR PASCAL B3SOURCEADDRESSINGPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    using namespace brk3;
    switch (msg) {
    case WM_COMMAND:
        onCommand(hwnd, int(LOWORD(wParam)), int(HIWORD(lParam)));
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, kBanner, kAgeingLabel);
        break;
    case kMsgValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kMsgError:
        onError(hwnd, wParam, lParam);
        return 0;
    case kMsgSetFailed:
        FAULTSHOWID(g_instance, kStrSrcSetFailed, hwnd);
        return 0;
    case kMsgComplete:
    case kMsgOther:
    case kMsgSetDone:
    case WM_TIMER:
        return 0;
    case WM_DESTROY:
        HANDYSTOPTIMER(hwnd);
        ageingFailed().erase(hwnd);
        kvar4::FreeSourceAddressNames(hwnd, kWordNames);
        if (GetWindowLong(hwnd, kLongClass))
            devwin::CloseClass(hwnd, kLongClass);
        HANDYCLOSEHELP(hwnd, kHelpFile);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
