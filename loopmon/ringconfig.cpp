// The ring configuration window ("Configuration"): when the token ring
// management module was last started, its station name on the ring, its
// error report timer delay and whether it inhibits active monitor
// contention. Read once when the window opens; OK sends what changed.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>
#include <widglib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "loopmon.h"
#include "ringwin.h"

namespace loopmon {

namespace {

using devwin::ChildControl;
using devwin::PollAttribute;
using devwin::PollRequestDef;

// The window's extra bytes: a long at 0 with the communication class, then a word at 4 with the
// handle of the settings block. They fill the 6 bytes that RegisterConfigClass asks for, so a
// further field means raising that number too.
constexpr int kClassLong = 0;
constexpr int kBlockWord = 4;

constexpr char kCaption[] = "Configuration";
constexpr char kTraceModule[] = "lmconfig";

enum : int {
    kBanner = 2,
    kUptime = 4,
    kName = 6,
    kLocation = 8,
    kDelay = 12,
    kInhibit = 17,
    kOk = 19,
    kHelp = 20,
    kCancel = 21,
};

constexpr UINT kComplete = 3027, kEnd = 3029, kValue = 3030, kSetDone = 3031, kSetFailed = 3032;
constexpr int kNameLength = 20;
constexpr uint32_t kInhibitOn = 1, kInhibitOff = 2;
// The delay the module's object holds (milliseconds).
constexpr long kDelayLow = 0, kDelayHigh = 65535;

constexpr WORD kSetFailureShown = 1; // this OK's set failure was shown

// The settings block: the last values read or sent, then what the window
// keeps beside them.
#pragma pack(push, 1)
struct Settings {
    char name[kNameLength + 1];
    uint32_t delay;
    uint32_t contention;
    // The module's address as the caller gave it: its physical address is
    // the instance of the module's station objects (the banner's may be
    // zero).
    AgentAddress agent;
    WORD state;
    uint8_t spare[32];
};
#pragma pack(pop)
// The members sum to 21 + 4 + 4 + 10 + 2 + 32, the address being 10 bytes. Without the packing,
// delay would move up to a four-byte boundary and the sum would no longer hold.
static_assert(sizeof(Settings) == 73, "the settings block is 73 bytes");

// The number in front of an attribute comes back as the wParam of kValue, and onValue picks the
// field by it, so the numbers must differ across all four requests. Number 1 has no case there;
// its arrival only ends an outage.
const PollAttribute kChassisAttributes[] = {{1, "comDeviceIPAddress", nullptr, 0, 0}};
const PollAttribute kUptimeAttributes[] = {{2, "sysUpTime", nullptr, 0, 0}};
const PollAttribute kHostAttributes[] = {{6, "tRingMgmtHostTErrorReport", nullptr, 0, 0},
                                         {7, "tRingMgmtHostAMContention", nullptr, 0, 0}};
const PollAttribute kStationAttributes[] = {{4, "tRingMgmtStnName", nullptr, 0, 0},
                                            {3, "tRingMgmtStnPhysLocation", nullptr, 0, 0},
                                            {5, "tRingMgmtStnFuncClasses", nullptr, 0, 0}};
// The 0 after the name makes these single reads; the continuous requests of the other two windows
// give -1. The last number is the length of the attribute array and must follow it.
const PollRequestDef kChassisDef = {1, "LMConfigChInfoReq", 0, kComplete, kValue, 0, kEnd, kChassisAttributes, 1};
const PollRequestDef kUptimeDef = {4, "LMConfigUpTimeReq", 0, kComplete, kValue, 0, kEnd, kUptimeAttributes, 1};
const PollRequestDef kHostDef = {2, "LMTrInfoReq1", 0, kComplete, kValue, 0, kEnd, kHostAttributes, 2};
const PollRequestDef kStationDef = {3, "LMTrInfoReq2", 0, kComplete, kValue, 0, kEnd, kStationAttributes, 3};

constexpr DWORD kRightAligned = 2;

const ChildControl kControls[] = {
    {3, nullptr, "Uptime :", 5, 42, 85, 16, WS_VISIBLE | kRightAligned},
    {kUptime, nullptr, "", 95, 42, 260, 16, WS_VISIBLE | kRightAligned},
    {5, nullptr, "Device Name :", 5, 70, 85, 16, WS_VISIBLE | kRightAligned},
    {kName, "edit", "", 95, 66, 260, 24, WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL},
    {7, nullptr, "Device Location :", 5, 98, 85, 16, WS_VISIBLE | kRightAligned},
    {kLocation, "edit", "", 95, 94, 260, 24, WS_VISIBLE},
    {11, nullptr, "Error Report Timer Delay :", 2, 154, 134, 16, kRightAligned},
    {kDelay, "edit", "", 175, 150, 50, 24, WS_BORDER},
    {13, "button", "Ring Performance Monitor", 4, 188, 200, 18, BS_AUTOCHECKBOX},
    {14, "button", "Ring Error Monitor", 4, 216, 200, 18, BS_AUTOCHECKBOX},
    {15, "button", "Conf. Report Server", 4, 244, 200, 18, BS_AUTOCHECKBOX},
    {16, "button", "Ring Parameter Server", 212, 188, 180, 18, BS_AUTOCHECKBOX},
    {kInhibit, "button", "Inhibit Active Monitor", 212, 216, 180, 18, BS_AUTOCHECKBOX},
    {18, "button", "Beacon Recovery", 212, 244, 180, 18, BS_AUTOCHECKBOX},
    {kHelp, "button", "Help", 325, 274, 55, 20, BS_PUSHBUTTON},
    {kOk, "button", "OK", 255, 296, 55, 20, BS_PUSHBUTTON},
    {kCancel, "button", "Cancel", 325, 296, 55, 20, BS_PUSHBUTTON},
};
const int kDisabled[] = {13, 14, 15, 16, 18, kLocation};

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClassLong)); }

// Called when the window opens and again after a refused set. Each community is put into the class
// just before the requests that use it: the chassis community for the first two, the ring
// community for the last two. Without a settings block nothing is sent, because the station's
// address comes from there.
void startRequests(HWND hwnd) {
    devwin::LockedRow<Settings> block(hwnd, kBlockWord);
    if (!block.row)
        return;
    const CommClass cls = classOf(hwnd);
    const uint32_t zero = 0;
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kChassisCommunity, community);
    SETCOMMUNITYNAME(cls, community);
    devwin::StartPollRequest(cls, hwnd, kChassisDef, 1, &zero, 0, community);
    devwin::StartPollRequest(cls, hwnd, kUptimeDef, 0, nullptr, 0, community);
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    SETCOMMUNITYNAME(cls, community);
    devwin::StartPollRequest(cls, hwnd, kHostDef, 1, &zero, 0, community);
    // The station objects take the address as six sub-identifiers, one for each byte, so an
    // address byte 0x10 goes out as the number 16.
    uint32_t mac[6];
    for (int i = 0; i < 6; ++i)
        mac[i] = block.row->agent.mac[i];
    devwin::StartPollRequest(cls, hwnd, kStationDef, 6, mac, 0, community);
}

void showStart(HWND hwnd, uint32_t upTime) {
    // sysUpTime counts hundredths of a second, while the clock is handled in seconds: 360000
    // becomes 3600, so the start shown is one hour before now.
    const DWORD start = HANDYGETTIME() - upTime / 100;
    TimeFields t = {};
    HANDYSPLITTIME(start, &t);
    char text[40];
    std::snprintf(text, sizeof text, "%2.2u/%2.2u/%2.2u  %2.2u:%2.2u", unsigned(t.month), unsigned(t.day),
                  unsigned(t.year), unsigned(t.hour), unsigned(t.minute));
    SetDlgItemText(hwnd, kUptime, text);
}

void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    devwin::LockedRow<Settings> block(hwnd, kBlockWord);
    if (!block.row || !value)
        return;
    // Something came through: the next failure is a new outage.
    OutageEnds(hwnd);
    switch (attr) {
    case 2:
        showStart(hwnd, devwin::NumberValue(value));
        break;
    case 4:
        devwin::CopyStringValue(value, block.row->name, sizeof block.row->name);
        SetDlgItemText(hwnd, kName, block.row->name);
        break;
    case 6: {
        block.row->delay = devwin::NumberValue(value);
        char text[16];
        // Shown as signed, so a module that answers 4294967295 gives -1. readDelay refuses that
        // because of the minus sign, and the user must enter another value before OK sends
        // anything.
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(int32_t(block.row->delay)));
        SetDlgItemText(hwnd, kDelay, text);
        break;
    }
    case 7:
        block.row->contention = devwin::NumberValue(value);
        CheckDlgButton(hwnd, kInhibit, block.row->contention == kInhibitOn ? 1 : 0);
        break;
    default:
        break;
    }
}

// The delay field as a number the module can hold: true with it, else a
// box naming the range and the focus on the field.
bool readDelay(HWND hwnd, uint32_t& delay) {
    char text[128] = "";
    GetDlgItemText(hwnd, kDelay, text, sizeof text);
    const char* p = text;
    while (*p == ' ')
        ++p;
    char* end = nullptr;
    // strtoll would accept a sign and give 0 for an empty field, so the first character after the
    // blanks must be a digit: an empty field, +5 and -5 are all refused.
    const bool digits = std::isdigit(static_cast<unsigned char>(*p)) != 0;
    // A number too long for the type comes back as the largest long long, which is still above
    // 65535 and so is refused.
    const long long n = digits ? std::strtoll(p, &end, 10) : -1;
    if (end)
        while (*end == ' ')
            ++end;
    // The order of the tests matters: without a digit, end is still null, and !digits stops the
    // expression before it is read. 250 with blanks on both sides passes, while 250x leaves end on
    // the x and is refused.
    if (!digits || *end || n < kDelayLow || n > kDelayHigh) {
        char message[64];
        std::snprintf(message, sizeof message, "Value must be between %ld and %ld.", kDelayLow, kDelayHigh);
        MessageBox(hwnd, message, kCaption, MB_OK);
        SetFocus(GetDlgItem(hwnd, kDelay));
        return false;
    }
    delay = uint32_t(n);
    return true;
}

// Up to three sets go out, one for each value that differs from the block. The block takes each
// new value as it is sent, without waiting for the reply, so a second OK does not send it again;
// after a refusal onSetFailed reads the module back. The window stays open.
void onOk(HWND hwnd) {
    devwin::LockedRow<Settings> block(hwnd, kBlockWord);
    if (!block.row)
        return;
    Settings& s = *block.row;
    // The delay is checked first, so that a refused entry sends nothing.
    uint32_t delay = 0;
    if (!readDelay(hwnd, delay))
        return;
    const CommClass cls = classOf(hwnd);
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    SETCOMMUNITYNAME(cls, community);
    // The sets of one OK get a single failure box between them, so the mark left by an earlier OK
    // is cleared before the first set is sent.
    s.state &= WORD(~kSetFailureShown);
    const uint32_t zero = 0;

    char name[kNameLength + 1] = "";
    GetDlgItemText(hwnd, kName, name, sizeof name);
    if (std::strcmp(name, s.name) != 0) {
        uint32_t mac[6];
        for (int i = 0; i < 6; ++i)
            mac[i] = s.agent.mac[i];
        // For a string, SET gets the length and the address of the text; the numeric sets below
        // pass 0 and the value itself in the same two places.
        SET(cls, hwnd, "tRingMgmtStnName", uint16_t(std::strlen(name)), reinterpret_cast<uintptr_t>(name), 6, mac,
            kSetDone, kSetFailed);
        std::memcpy(s.name, name, sizeof s.name);
    }
    const uint32_t contention = IsDlgButtonChecked(hwnd, kInhibit) ? kInhibitOn : kInhibitOff;
    if (contention != s.contention) {
        SET(cls, hwnd, "tRingMgmtHostAMContention", 0, contention, 1, &zero, kSetDone, kSetFailed);
        s.contention = contention;
    }
    if (delay != s.delay) {
        SET(cls, hwnd, "tRingMgmtHostTErrorReport", 0, delay, 1, &zero, kSetDone, kSetFailed);
        s.delay = delay;
    }
}

void onEnd(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    HANDYDEBUGTEXT("WM_COMMERROR: %u - %lu", unsigned(wParam), static_cast<unsigned long>(uint32_t(lParam)));
    // Four reads fail together when the module is silent: one box.
    if (OutageBegins(hwnd))
        FAULTSHOWID(Instance(), kStrReceptionFailure, hwnd);
}

void onSetFailed(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    HANDYDEBUGTEXT("WM_COMMSETERROR: %u - %lu", unsigned(wParam), static_cast<unsigned long>(uint32_t(lParam)));
    {
        // The inner scope ends the lock before the box goes up and before startRequests locks the
        // block again. A later failure of the same OK leaves at the return, with no second box.
        devwin::LockedRow<Settings> block(hwnd, kBlockWord);
        if (block.row) {
            if (block.row->state & kSetFailureShown)
                return;
            block.row->state |= kSetFailureShown;
        }
    }
    // Messages still run while the box is up, so the window may be gone when this returns; hence
    // the IsWindow test before anything is read again.
    FAULTSHOWID(Instance(), kStrSetFailed, hwnd);
    // The block took the refused value: read the module again, so that the
    // window shows, and compares with, what the module holds.
    if (IsWindow(hwnd))
        startRequests(hwnd);
}

} // namespace

} // namespace loopmon

using namespace loopmon;

bool loopmon::RegisterConfigClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kConfigClass, 6, LOOPMON_CONFIGWNDPROC);
}

extern "C" {

// Builds the window in the order its parts depend on each other: the reference to the caller's
// device, the banner and controls, the settings block, the communication class, then the requests.
// A step that fails falls through to the one exit at the bottom, which is given QVALINK's refusal
// code, or QVL_OK when the cause was something else.
HWND LOOPMON_CONFIGCREATE(WORD, HWND caller, int x, int y, const AgentAddress* address, LPCSTR community) {
    HWND hwnd = CreateWindow(kConfigClass, kCaption, kPopupStyle, x, y, 400, 340, OwnerOf(caller), 0,
                             Instance(), nullptr);
    uint16_t refused = 0;
    if (hwnd && address) {
        refused = QVLNEWWNDREFERENCE(hwnd, caller);
        if (refused == QVL_OK &&
            CreateBanner(hwnd, kBanner, 5, 5, address->ip, community) &&
            devwin::CreateChildControls(hwnd, Instance(), kControls)) {
            devwin::EnableChildren(hwnd, kDisabled, false);
            SendDlgItemMessage(hwnd, kName, EM_LIMITTEXT, kNameLength, 0);
            if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Settings))) {
                // The handle goes into the window word before anything else can fail, since both
                // startRequests and closeWindow look for the block there.
                SetWindowWord(hwnd, kBlockWord, WORD(block));
                if (auto* s = static_cast<Settings*>(GlobalLock(block))) {
                    // startRequests takes the station's instance from this copy, so it must be in
                    // place before the requests start.
                    s->agent = *address;
                    GlobalUnlock(block);
                    if (CommClass cls = NEWCOMMCLSSTRUCT(Instance(), community, address)) {
                        SetWindowLong(hwnd, kClassLong, LONG(cls));
                        startRequests(hwnd);
                        return hwnd;
                    }
                }
            }
        }
    }
    return FailByTexts(hwnd, kCaption, refused ? refused : QVL_OK);
    return 0;
}

LRESULT CALLBACK LOOPMON_CONFIGWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DESTROY:
        ringwin::closeWindow(hwnd, kClassLong, kBlockWord, 2, kHelp, kTraceModule, __LINE__);
        HANDYCLOSEHELP(hwnd, "Loopmon");
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 2, kCancel);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_COMMAND:
        // Controls put their notification code in the high word. A button click is 0; the change
        // and focus notices of the edit fields are not, and stop here.
        if (HIWORD(lParam) != 0)
            return 0;
        if (wParam == kOk)
            onOk(hwnd);
        else if (wParam == kCancel)
            DestroyWindow(hwnd);
        return 0;
    // Nothing is left to do: the values were shown as they came, and the block took the sent
    // values in onOk.
    case kComplete:
    case kSetDone:
        return 0;
    case kEnd:
        onEnd(hwnd, wParam, lParam);
        return 0;
    case kValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kSetFailed:
        onSetFailed(hwnd, wParam, lParam);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // extern "C"
