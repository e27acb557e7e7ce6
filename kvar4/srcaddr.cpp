// The source addresses window: the MAC addresses the repeater has learnt
// on one port, one line each, with the name the source-address name file
// gives it or a mark for an end node; the device's source-address ageing
// time, polled and changed through an input box. A double click on an end
// node's line opens HANDYLIB's end-node view of it.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollkit.h>
#include <pollreq.h>
#include <qvalink.h>
#include <snmpcore.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "kvar4.h"
#include "srcnames.h"

namespace kvar4 {

// The check of an ageing time entry: digits only, 1 to 4320 minutes;
// otherwise a box and 0.
BOOL CheckAgeingTimeEntry(LPCSTR text);

namespace {

// Window extra bytes.
constexpr int kPortWord = 0;
constexpr int kBoardWord = 2;
constexpr int kWalkWord = 4;  // 0 no walk, n the index asked next
constexpr int kNamesWord = 6; // the name tree's block
constexpr int kFlagsWord = 8; // kAgeingFailureShown
constexpr int kClassLong = 10;
constexpr int kIndexWord = 14;

constexpr WORD kAgeingFailureShown = 1;

constexpr UINT kMsgComplete = 2026, kMsgOther = 2027, kMsgEnd = 2028, kMsgValue = 2029, kMsgSetDone = 2030,
               kMsgSetFailed = 2031;

constexpr char kCaption[] = "Source Addresses";
constexpr char kCreateFailure[] = "Can't Create Window";

enum : int { kBanner = 1, kHelp = 2, kCancel = 3, kList = 4, kAgeing = 8, kAgeingPrompt = 9, kAgeingLabel = 10 };

constexpr uint16_t kAgeingId = 200, kAddressId = 100;
constexpr DWORD kMinAgeing = 1, kMaxAgeing = 4320;

const devwin::PollAttribute kAgeingAttributes[] = {{2, "rptrSrcAddrMgmtSrcAgeInterval", nullptr, 0, 0}};
const devwin::PollAttribute kAddressAttributes[] = {{1, "rptrPortSrcAddrAddressList", nullptr, 0, 0}};
const devwin::PollRequestDef kAgeingRequest = {kAgeingId,  "K4SRCADDR_AGEINGTIME", -1, kMsgComplete, kMsgValue,
                                               kMsgOther, kMsgEnd, kAgeingAttributes, 1};
const devwin::PollRequestDef kAddressRequest = {kAddressId, "K4SRC_ADDR", 0, kMsgComplete, kMsgValue,
                                                kMsgOther, kMsgEnd, kAddressAttributes, 1};

// Set once a window of the library could not load the name file: from
// then on no source addresses window looks names up.
bool g_noNames = false;

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClassLong)); }

void networkCommunity(HWND hwnd, char community[kCommunitySize]) {
    RefreshCommunity(hwnd, classOf(hwnd), GetWindowWord(hwnd, kIndexWord), community);
}

void startAgeing(HWND hwnd) {
    char community[kCommunitySize];
    networkCommunity(hwnd, community);
    devwin::StartPollRequest(classOf(hwnd), hwnd, kAgeingRequest, 0, nullptr, 0, community);
}

// One step of the address walk: the address that came (none at the start)
// goes into the list, and the next index is asked for.
void AddSourceAddressLine(HWND hwnd, const BYTE* address) {
    const WORD n = GetWindowWord(hwnd, kWalkWord);
    if (n == 0)
        return;
    if (n != 1 && address) {
        char line[64];
        HANDYFORMATMAC(address, line);
        const char* name = g_noNames ? nullptr : FindSourceAddressName(hwnd, address, kNamesWord);
        if (name) {
            std::strcat(line, "   ");
            std::strncat(line, name, kSourceNameSize - 1);
        } else if (HANDYISENDNODE(line)) {
            std::strcat(line, " (E)");
        }
        SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    // The walk is bounded like every walk over the agent's data.
    if (n > hubsnmp::settings().walkLimit || n == 0xFFFF) {
        SetWindowWord(hwnd, kWalkWord, 0);
        return;
    }
    SetWindowWord(hwnd, kWalkWord, WORD(n + 1));
    const uint32_t subids[3] = {GetWindowWord(hwnd, kBoardWord), GetWindowWord(hwnd, kPortWord), n};
    char community[kCommunitySize];
    networkCommunity(hwnd, community);
    devwin::StartPollRequest(classOf(hwnd), hwnd, kAddressRequest, 3, subids, 0, community);
}

void onValue(HWND hwnd, WPARAM attr, LPARAM lParam) {
    if (!lParam)
        return;
    if (attr == 2) {
        SetWindowWord(hwnd, kFlagsWord, WORD(GetWindowWord(hwnd, kFlagsWord) & ~kAgeingFailureShown));
        HANDYSETITEMLONG(hwnd, kAgeing, LONG(devwin::NumberValue(lParam)), 0);
        return;
    }
    if (attr != 1)
        return;
    // Only a value of six octets is an address; anything else ends the
    // walk rather than be read past its end or cut.
    const auto* v = reinterpret_cast<const AttributeValueString*>(lParam);
    if (v->count != 6) {
        SetWindowWord(hwnd, kWalkWord, 0);
        return;
    }
    BYTE address[6];
    std::memcpy(address, v->bytes, sizeof address);
    AddSourceAddressLine(hwnd, address);
}

void onEnd(HWND hwnd, WPARAM id) {
    if (id == kAddressId) {
        SetWindowWord(hwnd, kWalkWord, 0);
        return;
    }
    // The ageing time repeats: one box per outage, until a poll succeeds.
    const WORD flags = GetWindowWord(hwnd, kFlagsWord);
    if (flags & kAgeingFailureShown)
        return;
    SetWindowWord(hwnd, kFlagsWord, WORD(flags | kAgeingFailureShown));
    FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
}


void onAgeing(HWND hwnd) {
    char buffer[34] = {};
    GetDlgItemText(hwnd, kAgeing, buffer, 34);
    if (!HANDYINPUTBOX(hwnd, buffer, "Enter Device Ageing Time", 33, CheckAgeingTimeEntry))
        return;
    // OK on an unchanged entry is not checked by the box: an empty field
    // (no ageing time read yet) must not go out as 0.
    if (!CheckAgeingTimeEntry(buffer))
        return;
    const DWORD minutes = DWORD(std::strtoul(buffer, nullptr, 10));
    SET(classOf(hwnd), hwnd, "rptrSrcAddrMgmtSrcAgeInterval", 0, uintptr_t(minutes), 0, nullptr, kMsgSetDone,
        kMsgSetFailed, 0);
}

void onCommand(HWND hwnd, int id, int notification) {
    switch (id) {
    case kHelp:
        HANDYSHOWHELP(hwnd, 119, "kvar");
        break;
    case kCancel:
        DestroyWindow(hwnd);
        break;
    case kList:
        if (notification == LBN_DBLCLK)
            OpenSelectedEndNode(hwnd, kList);
        break;
    case kAgeingPrompt:
        onAgeing(hwnd);
        break;
    default:
        break;
    }
}

void onDestroy(HWND hwnd) {
    DropReference(hwnd, "WM_DESTROY", 708, "k4srcadd");
    FreeSourceAddressNames(hwnd, kNamesWord);
    devwin::CloseClass(hwnd, kClassLong);
    HANDYCLOSEHELP(hwnd, "kvar");
}

bool createChildren(HWND hwnd) {
    static const devwin::ChildControl children[] = {
        {kList, "listbox", "", 8, 92, 265, 95, WS_BORDER | WS_VSCROLL | LBS_NOTIFY},
        {kAgeingLabel, "helvtext", "Device Ageing Time (minutes):", 15, 189, 150, 15, SS_CENTER},
        {kAgeing, "helvtext", "", 46, 207, 60, 15, WS_BORDER | SS_CENTER},
        {kAgeingPrompt, "poptext", "", 106, 207, 9, 15, 0},
    };
    return devwin::CreateChildControls(hwnd, g_instance, children) &&
           WIDGCREATEBUTTON(hwnd, "Help", 200, 190, kHelp, BS_PUSHBUTTON | WS_TABSTOP) &&
           WIDGCREATEBUTTON(hwnd, "Cancel", 200, 212, kCancel, BS_PUSHBUTTON | WS_TABSTOP);
}

} // namespace

BOOL CheckAgeingTimeEntry(LPCSTR text) {
    // Every character a digit, the value read without wrapping.
    bool ok = text && *text;
    uint64_t value = 0;
    for (const char* p = text; ok && *p; ++p) {
        if (*p < '0' || *p > '9') {
            ok = false;
            break;
        }
        value = value * 10 + uint64_t(*p - '0');
        if (value > kMaxAgeing)
            ok = false;
    }
    if (ok && value >= kMinAgeing && value <= kMaxAgeing)
        return TRUE;
    char message[64];
    std::snprintf(message, sizeof message, "Ageing time must be between %d and %d", int(kMinAgeing),
                  int(kMaxAgeing));
    FAULTSHOWTEXT(message, kCaption);
    return FALSE;
}

bool RegisterSrcAddrClass(HINSTANCE instance) {
    return RegisterLibraryClass(instance, kSrcAddrClass, KVAR4_SRCADDRWNDPROC, 16);
}

static LRESULT srcAddrProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        onCommand(hwnd, int(wParam), int(HIWORD(lParam)));
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, kBanner, kAgeingLabel);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case kMsgValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kMsgEnd:
        onEnd(hwnd, wParam);
        return 0;
    case kMsgSetFailed:
        FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
        return 0;
    case kMsgComplete:
    case kMsgOther:
    case kMsgSetDone:
        return 0;
    case WM_DESTROY:
        onDestroy(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace kvar4

using namespace kvar4;

HWND FAR PASCAL KVAR4_SRCADDRCREATE(HWND caller, HINSTANCE instance, int x, int y, WORD board, int port,
                                    WORD communityIndex, const DWORD FAR* agent) {
    HWND hwnd = CreateWindow(kSrcAddrClass, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, 280, 256,
                             GetParent(caller), 0, instance, nullptr);
    if (!hwnd)
        return FailCreate(0, kCreateFailure, kCaption, 1);
    Communities communities;
    if (!ChainReference(hwnd, caller, communityIndex, true, communities))
        return FailCreate(hwnd, kCreateFailure, kCaption, communities.error);
    // Always the port's banner; it is given the port as it came.
    HWND banner = CreateLevelBanner(hwnd, g_instance, kBanner, 0, 0, kPortLevel, agent, communities, board, port);
    if (!banner)
        return FailCreate(hwnd, kCreateFailure, kCaption, 1);
    if (!OpenWindowClass(hwnd, banner, communities.network, kClassLong))
        return FailCreate(hwnd, kCreateFailure, kCaption, 1);
    SetWindowWord(hwnd, kIndexWord, communityIndex);
    startAgeing(hwnd);
    if (!createChildren(hwnd))
        return FailCreate(hwnd, kCreateFailure, kCaption, 1);
    if (!g_noNames && !LoadSourceAddressNames(hwnd, kNamesWord))
        g_noNames = true;
    SetWindowWord(hwnd, kBoardWord, WORD(board));
    SetWindowWord(hwnd, kPortWord, port == -1 ? 0 : WORD(port));
    SetWindowWord(hwnd, kWalkWord, 1);
    AddSourceAddressLine(hwnd, nullptr);
    return hwnd;
}

LRESULT FAR PASCAL KVAR4_SRCADDRWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return kvar4::srcAddrProc(hwnd, msg, wParam, lParam);
}
