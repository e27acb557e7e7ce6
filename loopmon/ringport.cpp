// The ring port status window ("Ring Port Status"): one ring-in or
// ring-out port of a token ring board: its media type, whether phantom
// current is activated, and when its last wire fault happened; media and
// phantom current can be changed. One continuous request keeps it current.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>

#include <cstdio>

#include "loopmon.h"
#include "ringwin.h"

namespace loopmon {

namespace {

using devwin::PollAttribute;
using devwin::PollRequestDef;

// The extra bytes: four words at 0 to 6, then three longs at 8, 12 and 16, 20 bytes in all, the
// number RegisterRingPortStatusClass asks for. The window keeps its whole state here and has no
// memory block beside it.
constexpr int kBoardWord = 0;
constexpr int kPortWord = 2;
constexpr int kMediaWord = 4;
constexpr int kPhantomWord = 6;
constexpr int kFaultLong = 8;
constexpr int kClassLong = 12;
constexpr int kReadAtLong = 16;

constexpr WORD kLayout = 1608;
constexpr char kCaption[] = "Ring Port Status";

enum : int {
    kBoard = 201,
    kPortText = 203,
    kLastFault = 205,
    kStp = 207,
    kFiber = 208,
    kActivate = 210,
    kDeactivate = 211,
    kOk = 212,
    kHelp = 213,
    kCancel = 214,
    kBanner = 300,
};

constexpr UINT kComplete = 3051, kEnd = 3052, kValue = 3053;
constexpr UINT kMediaDone = 3057, kMediaFailed = 3058, kPhantomDone = 3061, kPhantomFailed = 3062;

const PollAttribute kAttributes[] = {
    {1, "tRingPortRingFaultStateTime", nullptr, 0, 0},
    {2, "tRingPortRingPhantomCurrent", nullptr, 0, 0},
    {3, "tRingPortRingPortMediaSelect", nullptr, 0, 0},
};
// The -1 makes the request go on polling. The values of a round are stored as they come, and
// kComplete then redraws the window.
const PollRequestDef kRequest = {1, "LMRingPortInfo", -1, kComplete, kValue, 0, kEnd, kAttributes, 3};

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClassLong)); }

// The instance is the board, then the port number. Reading and setting both take the pair from
// here, so they address the same port.
void portInstance(HWND hwnd, uint32_t subids[2]) {
    subids[0] = GetWindowWord(hwnd, kBoardWord);
    subids[1] = GetWindowWord(hwnd, kPortWord);
}

void startRequest(HWND hwnd) {
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    SETCOMMUNITYNAME(classOf(hwnd), community);
    uint32_t subids[2];
    portInstance(hwnd, subids);
    devwin::StartPollRequest(classOf(hwnd), hwnd, kRequest, 2, subids, 0, community);
}

void disable(HWND hwnd, int first, int second) {
    EnableWindow(GetDlgItem(hwnd, first), FALSE);
    EnableWindow(GetDlgItem(hwnd, second), FALSE);
}

// Draws from the window words alone, once for a whole poll and not for each value. A button choice
// that OK has not sent yet is replaced by what the module reports.
void redisplay(HWND hwnd) {
    const WORD media = GetWindowWord(hwnd, kMediaWord);
    if (media == 2) {
        CheckRadioButton(hwnd, kStp, kFiber, kStp);
    } else if (media == 3) {
        // With fiber the phantom current group is disabled as well, which makes chosen give 0 for
        // it, so OK sends nothing for that group. The lines further down still check the button
        // for the value read.
        CheckRadioButton(hwnd, kStp, kFiber, kFiber);
        disable(hwnd, kActivate, kDeactivate);
    } else {
        disable(hwnd, kStp, kFiber);
    }
    const WORD phantom = GetWindowWord(hwnd, kPhantomWord);
    if (phantom == 2)
        CheckRadioButton(hwnd, kActivate, kDeactivate, kActivate);
    else if (phantom == 3)
        CheckRadioButton(hwnd, kActivate, kDeactivate, kDeactivate);
    else
        disable(hwnd, kActivate, kDeactivate);
    // 0 means that no fault time has been read; the present time then stands in for the moment of
    // reading.
    DWORD readAt = DWORD(GetWindowLong(hwnd, kReadAtLong));
    if (readAt == 0)
        readAt = HANDYGETTIME();
    TimeFields t{};
    // The value is taken as an age in hundredths of a second at the moment it was read. Counting
    // back from that moment, and not from the time of drawing, keeps the date steady: 360000 read
    // at 10:00 puts the fault at 09:00.
    HANDYSPLITTIME(DWORD(LONG(readAt) - GetWindowLong(hwnd, kFaultLong) / 100), &t);
    char text[40];
    std::snprintf(text, sizeof text, "%2.2u/%2.2u/%2.2u  %2.2u:%2.2u", t.month, t.day, t.year, t.hour, t.minute);
    SetDlgItemText(hwnd, kLastFault, text);
}

void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    if (!value)
        return;
    const uint32_t n = devwin::NumberValue(value);
    switch (attr) {
    case 1:
        // The age and its time of reading belong together; storing one without the other would
        // shift the date that redisplay works out.
        SetWindowLong(hwnd, kFaultLong, LONG(n));
        SetWindowLong(hwnd, kReadAtLong, LONG(HANDYGETTIME()));
        break;
    case 2:
        SetWindowWord(hwnd, kPhantomWord, WORD(n));
        break;
    case 3:
        SetWindowWord(hwnd, kMediaWord, WORD(n));
        break;
    default:
        break;
    }
}

// The value a group's buttons give, or 0 when the group is disabled or
// none of its buttons is checked: such a group sends nothing.
int chosen(HWND hwnd, int first, int second) {
    // disable treats both buttons of a group alike, so asking the first is enough. The 2 and 3
    // given back are the module's own values for the first and the second button.
    if (!IsWindowEnabled(GetDlgItem(hwnd, first)))
        return 0;
    if (IsDlgButtonChecked(hwnd, first))
        return 2;
    if (IsDlgButtonChecked(hwnd, second))
        return 3;
    return 0;
}

void ok(HWND hwnd) {
    const CommClass cls = classOf(hwnd);
    if (!cls)
        return;
    uint32_t subids[2];
    portInstance(hwnd, subids);
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    SETCOMMUNITYNAME(cls, community);
    const int media = chosen(hwnd, kStp, kFiber);
    // The media type is read and set as the one object the module serves
    // (tRingPortRingMediaSelect is that object's other name).
    if (media && media != GetWindowWord(hwnd, kMediaWord)) {
        // chosen never gives 1, so the word matches neither button until a poll brings the
        // module's value, and a second OK before that sends again. With 2 stored and fiber chosen,
        // 3 differs from 2 and is sent.
        SetWindowWord(hwnd, kMediaWord, 1);
        SET(cls, hwnd, "tRingPortRingPortMediaSelect", 0, uintptr_t(media), 2, subids, kMediaDone, kMediaFailed);
    }
    const int phantom = chosen(hwnd, kActivate, kDeactivate);
    if (phantom && phantom != GetWindowWord(hwnd, kPhantomWord)) {
        SetWindowWord(hwnd, kPhantomWord, 0);
        SET(cls, hwnd, "tRingPortRingPhantomCurrent", 0, uintptr_t(phantom), 2, subids, kPhantomDone,
            kPhantomFailed);
    }
}

// The port's text: "In " when the port number's lowest bit equals the side
// flag (any nonzero flag counts as 1), otherwise "Out".
void FormatRingPortText(WORD port, WORD side, char* out, size_t size) {
    // With side 1, port 3 is "In " and port 4 is "Out"; with side 0 it is the other way round.
    const bool in = (port & 1) == (side ? 1 : 0);
    std::snprintf(out, size, "%d Ring %3s", int(port), in ? "In " : "Out");
}

void onEnd(HWND hwnd) {
    // The request goes on polling: one box for the outage, not one a poll.
    if (OutageBegins(hwnd))
        FAULTSHOWID(Instance(), kStrReceptionFailure, hwnd);
}

} // namespace

} // namespace loopmon

using namespace loopmon;

bool loopmon::RegisterRingPortStatusClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kRingPortStatusClass, 20, LOOPMON_TRRINGPORTSTATUSWNDPROC);
}

extern "C" {

HWND LOOPMON_TRRINGPORTSTATUSCREATE(HWND caller, WORD, int x, int y, WORD board, WORD ringPort, WORD side,
                                    const DWORD* agent, LPCSTR community) {
    HWND hwnd = CreateWindowFromLayout(OwnerOf(caller), Instance(), x, y, kLayout, kRingPortStatusClass);
    if (!hwnd)
        return FailByIds(caller, 0, false);
    // A window that cannot take the caller's device would poll with a
    // community QVALINK does not give it: it is refused with QVALINK's text.
    const uint16_t bound = BindReference(hwnd, caller);
    // BindReference reports success as 1, and another result is handed on as the reason. It has to
    // come before startRequest, which looks up the community by this window.
    if (bound != 1)
        return FailByIds(caller, hwnd, false, bound, kCaption);
    HWND banner = CreateBanner(hwnd, kBanner, 2, 0, agent, community);
    if (!banner)
        return FailByIds(caller, hwnd, false);
    // Both words, and the class further down, must be stored before startRequest, which reads them
    // back from the window.
    SetWindowWord(hwnd, kBoardWord, board);
    SetWindowWord(hwnd, kPortWord, ringPort);
    HANDYSETITEMLONG(hwnd, kBoard, LONG(board), 0);
    char text[32];
    FormatRingPortText(ringPort, side, text, sizeof text);
    SetDlgItemText(hwnd, kPortText, text);
    CommClass cls = NewCommClassFor(banner, community);
    if (!cls)
        return FailByIds(caller, hwnd, true);
    SetWindowLong(hwnd, kClassLong, LONG(cls));
    startRequest(hwnd);
    return hwnd;
}

LRESULT CALLBACK LOOPMON_TRRINGPORTSTATUSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // 0 marks the media type, the phantom current and the time of reading as not yet read, and
        // redisplay relies on that.
        SetWindowWord(hwnd, kMediaWord, 0);
        SetWindowWord(hwnd, kPhantomWord, 0);
        SetWindowLong(hwnd, kFaultLong, 0);
        SetWindowLong(hwnd, kReadAtLong, 0);
        SetWindowLong(hwnd, kClassLong, 0);
        return 0;
    case WM_DESTROY:
        devwin::CloseClass(hwnd, kClassLong);
        // Windows can give the same handle to a later window, so the outage noted for this one
        // must not outlive it.
        ForgetOutage(hwnd);
        QVLDELETEREFERENCE(hwnd);
        HANDYCLOSEHELP(hwnd, kHelpName);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam) {
            // The banner's number lies outside the range of the other controls, so it is shown by
            // a call of its own.
            devwin::ShowChildren(hwnd, kBanner, kBanner);
            devwin::ShowChildren(hwnd, 200, 214);
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_COMMAND:
        switch (wParam) {
        case kStp:
        case kFiber:
            // A click only moves the mark; nothing is sent before OK.
            CheckRadioButton(hwnd, kStp, kFiber, int(wParam));
            break;
        case kActivate:
        case kDeactivate:
            CheckRadioButton(hwnd, kActivate, kDeactivate, int(wParam));
            break;
        case kOk:
            ok(hwnd);
            break;
        case kCancel:
            DestroyWindow(hwnd);
            break;
        default:
            break;
        }
        return 0;
    case kComplete:
        OutageEnds(hwnd);
        redisplay(hwnd);
        return 0;
    case kValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kEnd:
        onEnd(hwnd);
        return 0;
    case kMediaDone:
    case kPhantomDone:
        return 0;
    case kMediaFailed:
    case kPhantomFailed:
        // Nothing needs undoing: ok left the word at 1 or 0, and the next poll fills it with what
        // the module holds.
        FAULTSHOWID(Instance(), kStrSetFailed, hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // extern "C"
