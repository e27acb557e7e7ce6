// The station statistics window ("Station Statistics"): one station of the
// ring, by its MAC address: its name (which can be changed), the board and
// port it hangs on, when that port's link came up, its frames, bytes and
// eleven soft error counters, as running totals or as the change since the
// previous poll. Two continuous requests: the station's objects, and the
// link time of its port once board and port are known.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "loopmon.h"
#include "ringwin.h"

namespace loopmon {

namespace {

using devwin::ChildControl;
using devwin::PollAttribute;
using devwin::PollRequestDef;

// Offsets into the window's extra bytes. The long at 0 takes bytes 0 to 3, and each word takes
// two, so the last one, at 16, ends at byte 18, the size the class is registered with.
constexpr int kClassLong = 0;
constexpr int kMacWord = 6; // words 6, 8, 10
constexpr int kBlockWord = 12;
constexpr int kBoardWord = 14;
constexpr int kPortWord = 16;

constexpr char kCaption[] = "Station Statistics";
constexpr char kTraceModule[] = "lmstnstt";

// kTotal and kDelta must stay neighbours, as CheckRadioButton takes them as a range. kLastChild
// bounds the range of ids used when children are shown and when the window is closed.
enum : int {
    kHelp = 1,
    kCancel = 2,
    kBanner = 3,
    kAddress = 4,
    kName = 5,
    kRename = 6,
    kPort = 7,
    kBoard = 8,
    kLinkTime = 12,
    kTotal = 41,
    kDelta = 42,
    kLastChild = 42,
};

// Messages this window receives: two for the outcome of a rename, three for the polls. Both poll
// requests use the same three, so the handlers tell them apart by wParam.
constexpr UINT kSetDone = 3031, kSetFailed = 3032;
constexpr UINT kComplete = 3066, kEnd = 3067, kValue = 3068;
constexpr uint16_t kStationRequest = 1, kLinkRequest = 2;
constexpr int kCounters = 13;

// What the polls leave behind: total holds the latest value of each counter, delta its change
// since the poll before. Index k stands for attribute k + 5 in both arrays.
struct Counters {
    uint32_t total[kCounters];
    uint32_t delta[kCounters];
};
// 2 arrays of 13 counters of 4 bytes make 104.
static_assert(sizeof(Counters) == 104, "the counters block is 104 bytes");

// The leading number comes back as wParam of kValue. Numbers 5 to 17 must stay consecutive and in
// this order, because onValue turns them into counter indexes by subtracting 5.
const PollAttribute kStationAttributes[] = {
    {2, "tRingMgmtStnName", nullptr, 0, 0},
    {3, "tRingMgmtStnBoard", nullptr, 0, 0},
    {4, "tRingMgmtStnPort", nullptr, 0, 0},
    {5, "tRingStatsStnFrames", nullptr, 0, 0},
    {6, "tRingStatsStnBytes", nullptr, 0, 0},
    {7, "tRingStatsStnLineErrors", nullptr, 0, 0},
    {8, "tRingStatsStnBurstErrors", nullptr, 0, 0},
    {9, "tRingStatsStnACErrors", nullptr, 0, 0},
    {10, "tRingStatsStnAbortSequences", nullptr, 0, 0},
    {11, "tRingStatsStnInternalErrors", nullptr, 0, 0},
    {12, "tRingStatsStnLostFrames", nullptr, 0, 0},
    {13, "tRingStatsStnCongestErrors", nullptr, 0, 0},
    {14, "tRingStatsStnFCErrors", nullptr, 0, 0},
    {15, "tRingStatsStnTokenErrors", nullptr, 0, 0},
    {16, "tRingStatsStnFreqErrors", nullptr, 0, 0},
    {17, "tRingStatsStnErrors", nullptr, 0, 0},
};
const PollRequestDef kStationRequestDef = {kStationRequest, "LM_STN_STATS_REQ", -1, kComplete, kValue, 0, kEnd,
                                           kStationAttributes,
                                           sizeof kStationAttributes / sizeof kStationAttributes[0]};
// Numbered 18 to follow the station's 2 to 17: both requests deliver through kValue, so a number
// used twice would land in the wrong case of onValue.
const PollAttribute kLinkAttributes[] = {{18, "tRingPortStnPortLinkStateTime", nullptr, 1, 0}};
const PollRequestDef kLinkRequestDef = {kLinkRequest, "LM_STN_STATS_LINK_REQ", -1, kComplete, kValue, 0, kEnd,
                                        kLinkAttributes, 1};

// The field that shows counter k. The ids are not evenly spaced, as 18 is the Soft Errors heading
// and 19 the first error label: counter 2, the line errors of attribute 7, goes to field 20.
constexpr int kCounterField[kCounters] = {15, 17, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40};

// Text alignment bits, with the same values as SS_CENTER and SS_RIGHT.
constexpr DWORD kCentred = 1, kRightAligned = 2;

struct Row {
    int label;
    const char* text;
    int value;
};
// The value ids here and in kErrorRows must agree with kCounterField, or a counter would appear
// beside another's label.
const Row kStatisticsRows[] = {{14, "Total Frames", 15}, {16, "Total KBytes", 17}};
const Row kErrorRows[] = {{19, "Line Errors", 20},       {21, "Burst Errors", 22},    {23, "A.C. Errors", 24},
                          {25, "Abort Sequences", 26},   {27, "Internal Errors", 28}, {29, "Lost Frames", 30},
                          {31, "Congestion Errors", 32}, {33, "F.C. Errors", 34},     {35, "Token Errors", 36},
                          {37, "Frequency Errors", 38},  {39, "Total Errors", 40}};

const ChildControl kTop[] = {
    {kAddress, nullptr, "", 5, 50, 211, 14, 0},
    {kName, "helvtext", "", 5, 64, 215, 14, WS_BORDER},
    {kBoard, nullptr, "Board Number:", 5, 92, 112, 14, 0},
    {kPort, nullptr, "Port Number:", 117, 92, 112, 14, 0},
    {11, nullptr, "Link Time:", 5, 108, 84, 14, 0},
    {kLinkTime, "helvtext", "", 89, 108, 112, 14, 0},
    {13, nullptr, "Statistics", 5, 128, 224, 16, WS_BORDER | kCentred},
};
// Help starts out disabled. The radio buttons sit at y 363, just below the last error row, which
// ends at 359.
const ChildControl kBottom[] = {
    {kTotal, "button", "Total", 5, 363, 112, 16, BS_RADIOBUTTON},
    {kDelta, "button", "Delta", 117, 363, 112, 16, BS_RADIOBUTTON},
    {kHelp, "button", "Help", 240, 315, 55, 20, BS_PUSHBUTTON | WS_DISABLED},
    {kCancel, "button", "Cancel", 240, 340, 55, 20, BS_PUSHBUTTON},
};

// Rows are 16 high but only 15 apart, so neighbouring borders share a line. Eleven rows from 193
// put the last at 193 + 150 = 343. Stops at the first row that cannot be created.
bool createRows(HWND hwnd, const Row* rows, int count, int firstY) {
    for (int i = 0; i < count; ++i) {
        const int y = firstY + 15 * i;
        const ChildControl row[] = {
            {rows[i].label, nullptr, rows[i].text, 5, y, 112, 16, 0},
            {rows[i].value, nullptr, "", 116, y, 113, 16, WS_BORDER | kRightAligned},
        };
        if (!devwin::CreateChildControls(hwnd, Instance(), row))
            return false;
    }
    return true;
}

// Builds the children from top to bottom and gives up at the first failure; the caller then
// abandons the whole window.
bool createControls(HWND hwnd) {
    if (!devwin::CreateChildControls(hwnd, Instance(), kTop))
        return false;
    // The name field runs from x 5 for 215, so the rename button at 220 touches its right edge.
    if (!WIDGCREATEPOPBUTTON(Instance(), hwnd, "poptext", kRename, 220, 64, 10, 14))
        return false;
    if (!createRows(hwnd, kStatisticsRows, 2, 143))
        return false;
    const ChildControl heading = {18, nullptr, "Soft Errors", 5, 180, 224, 14, WS_BORDER | kCentred};
    if (!devwin::CreateChildControls(hwnd, Instance(), &heading, 1) || !createRows(hwnd, kErrorRows, 11, 193))
        return false;
    return devwin::CreateChildControls(hwnd, Instance(), kBottom);
}

// Zero until creation has stored the class, since extra window bytes start out as zero; rename
// tests for that before it sends.
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClassLong)); }

// Undoes the packing done at creation, where the even byte of each pair is the low half of the
// word: for 10-00 the word is 0x0010, which gives back 0x10 and then 0x00.
void stationOf(HWND hwnd, uint8_t mac[6]) {
    for (int i = 0; i < 3; ++i) {
        const WORD w = GetWindowWord(hwnd, kMacWord + 2 * i);
        mac[2 * i] = uint8_t(w & 0xFF);
        mac[2 * i + 1] = uint8_t(w >> 8);
    }
}

// The station's objects are indexed by its address, one number for each byte: 10-00-5A-00-00-02
// becomes 16.0.90.0.0.2.
void stationInstance(HWND hwnd, uint32_t subids[6]) {
    uint8_t mac[6];
    stationOf(hwnd, mac);
    for (int i = 0; i < 6; ++i)
        subids[i] = mac[i];
}

// A field's text is replaced only when it changes, so that an unchanged
// counter does not flicker.
void setField(HWND hwnd, int id, const char* text) {
    // Both length checks only leave a trace; the text is still compared and set.
    const size_t n = std::strlen(text);
    if (n > 80)
        HANDYTRACE("SetDataWindow is over 80 chars", kCaption, __LINE__, kTraceModule);
    else if (n == 0)
        HANDYTRACE("SetDataWindow is under 1 char", kCaption, __LINE__, kTraceModule);
    char shown[96] = "";
    GetDlgItemText(hwnd, id, shown, sizeof shown);
    if (std::strcmp(shown, text) != 0)
        SetDlgItemText(hwnd, id, text);
}

// Draws all thirteen counters from the stored block, so it serves both a finished poll and a
// switch between Total and Delta. Before the first poll the block is zero-filled and every field
// would read 0.
void redisplay(HWND hwnd) {
    devwin::LockedRow<Counters> block(hwnd, kBlockWord);
    if (!block.row)
        return;
    const bool delta = IsDlgButtonChecked(hwnd, kDelta) != 0;
    for (int k = 0; k < kCounters; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "%lu",
                      static_cast<unsigned long>(delta ? block.row->delta[k] : block.row->total[k]));
        setField(hwnd, kCounterField[k], text);
    }
}

// Called once, as the last step of creation, when the class and the address are already stored in
// the window. The community is set on the class before the request starts.
void startStationRequest(HWND hwnd) {
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    SETCOMMUNITYNAME(classOf(hwnd), community);
    uint8_t mac[6];
    stationOf(hwnd, mac);
    // Six pairs of hex digits and five dashes take 17 characters, plus the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    SetDlgItemText(hwnd, kAddress, text);
    uint32_t subids[6];
    stationInstance(hwnd, subids);
    devwin::StartPollRequest(classOf(hwnd), hwnd, kStationRequestDef, 6, subids, 0, community);
}

// Called after every completed station poll, since that poll supplies the board and port that
// index the link time.
void startLinkRequest(HWND hwnd) {
    char community[32] = "";
    QVLGETCMTYNAME(hwnd, kRingCommunity, community);
    SETCOMMUNITYNAME(classOf(hwnd), community);
    const uint32_t subids[2] = {GetWindowWord(hwnd, kBoardWord), GetWindowWord(hwnd, kPortWord)};
    // Both words are zero until onValue has stored them, and without both there is no port to ask
    // about.
    if (subids[0] == 0 || subids[1] == 0)
        return;
    devwin::StartPollRequest(classOf(hwnd), hwnd, kLinkRequestDef, 2, subids, 0, community);
}

// The format must take an unsigned first and an unsigned long second. It may use just the first,
// as the call in onValue does, since surplus arguments are ignored.
void trace(const char* format, WPARAM wParam, LPARAM lParam, const char* place, int line) {
    char text[96];
    std::snprintf(text, sizeof text, format, unsigned(wParam), static_cast<unsigned long>(uint32_t(lParam)));
    HANDYTRACE(text, place, line, kTraceModule);
}

// Takes one attribute per message. Name, board, port and link time go to the screen at once, while
// counters are only stored, to be drawn together by redisplay when the poll completes.
void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    trace("Station Recattr: %u", attr, 0, "WM_STNSTAT_RECATTR", __LINE__);
    // No data for this attribute: the field or counter keeps what it had.
    if (!value)
        return;
    char text[64];
    switch (attr) {
    case 2: {
        char name[256] = "";
        if (HANDYVALUETOTEXT(1, reinterpret_cast<const void*>(value), name, sizeof name) <= 0)
            HANDYTRACE("ConvertData Failed", kCaption, __LINE__, kTraceModule);
        // Names are shown with at most 20 characters, the same limit as the buffer in rename.
        name[20] = 0;
        setField(hwnd, kName, name);
        return;
    }
    case 3:
    case 4: {
        const uint32_t n = devwin::NumberValue(value);
        // Kept in the window as well as shown, because startLinkRequest reads them back as the
        // index of the port.
        SetWindowWord(hwnd, attr == 3 ? kBoardWord : kPortWord, WORD(n));
        std::snprintf(text, sizeof text, "%s%lu", attr == 3 ? "Board Number:" : "Port Number:",
                      static_cast<unsigned long>(n));
        setField(hwnd, attr == 3 ? kBoard : kPort, text);
        return;
    }
    case 18: {
        TimeFields t{};
        // The value counts hundredths of a second back from now: 360000 is 3600 seconds, so the
        // link came up an hour ago.
        HANDYSPLITTIME(HANDYGETTIME() - devwin::NumberValue(value) / 100, &t);
        std::snprintf(text, sizeof text, "%2.2u/%2.2u/%2.2u  %2.2u:%2.2u", t.month, t.day, t.year, t.hour, t.minute);
        setField(hwnd, kLinkTime, text);
        return;
    }
    default:
        break;
    }
    if (attr >= 5 && attr <= 17) {
        devwin::LockedRow<Counters> block(hwnd, kBlockWord);
        if (!block.row)
            return;
        const int k = int(attr) - 5;
        const uint32_t v = devwin::NumberValue(value);
        // The delta must be taken before the total is overwritten. Going from 100 to 130 gives 30,
        // and unsigned arithmetic carries over a counter's wrap: 4294967290 to 4 gives 10. On the
        // first poll the old total is 0, so the delta equals the total.
        block.row->delta[k] = v - block.row->total[k];
        block.row->total[k] = v;
        return;
    }
    std::snprintf(text, sizeof text, "STNSTAT default reached: Status RecAttr: %d - %lu", int(attr),
                  static_cast<unsigned long>(uint32_t(value)));
    HANDYTRACE(text, kCaption, __LINE__, kTraceModule);
}

void onComplete(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    trace("Station Complete: %u - %lu", wParam, lParam, "WM_STNSTAT_COMPLETE", __LINE__);
    // The link request's completion stops here: its value is already on screen, it does not end an
    // outage, and going on would start the link request again from its own completion.
    if (wParam != kStationRequest)
        return;
    OutageEnds(hwnd);
    redisplay(hwnd);
    startLinkRequest(hwnd);
}

void onEnd(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    trace("StnStat Error: %u - %lu", wParam, lParam, kCaption, __LINE__);
    // Both requests go on polling: one box for the outage, not one a poll.
    if (OutageBegins(hwnd))
        FAULTSHOWID(Instance(), kStrReceptionFailure, hwnd);
}

// Sends the new name to the station's own row. The outcome comes later as kSetDone or kSetFailed.
void rename(HWND hwnd) {
    uint32_t subids[6];
    stationInstance(hwnd, subids);
    const CommClass cls = classOf(hwnd);
    ringwin::useRingCommunity(hwnd, cls);
    // Room for 20 characters and the terminator.
    char name[21];
    if (ringwin::promptName(hwnd, kName, "Station Name", "Name:", name) && cls)
        SET(cls, hwnd, "tRingMgmtStnName", uint16_t(std::strlen(name)), reinterpret_cast<uintptr_t>(name), 6,
            subids, kSetDone, kSetFailed);
}

} // namespace

} // namespace loopmon

using namespace loopmon;

// 18 extra bytes reach just past the word at kPortWord; a new field after it needs a larger number
// here.
bool loopmon::RegisterStationStatClass(HINSTANCE instance) {
    return RegisterLoopmonClass(instance, kStationStatClass, 18, LOOPMON_STNSTATWNDPROC);
}

extern "C" {

// Each step runs only if the one before succeeded, and every failure falls through to FailByTexts
// at the end. Only a refused reference leaves a code in refused; other failures pass QVL_OK.
HWND LOOPMON_STNSTATCREATE(HWND caller, HINSTANCE instance, MacAddress station, const DWORD* agent,
                           LPCSTR community) {
    HWND hwnd = CreateWindow(kStationStatClass, kCaption, kPopupStyle, 50, 50, 300, 404, OwnerOf(caller), 0,
                             instance, nullptr);
    uint16_t refused = 0;
    if (hwnd && createControls(hwnd)) {
        CheckRadioButton(hwnd, kTotal, kDelta, kTotal);
        // Two address bytes to a word, the first in the low half, as stationOf expects.
        for (int i = 0; i < 3; ++i)
            SetWindowWord(hwnd, kMacWord + 2 * i, WORD(station.b[2 * i] | (station.b[2 * i + 1] << 8)));
        if (HWND banner = CreateBanner(hwnd, kBanner, 5, 5, agent, community)) {
            if (CommClass cls = NewCommClassFor(banner, community)) {
                SetWindowLong(hwnd, kClassLong, LONG(cls));
                // The zero fill matters: the first poll's deltas are computed against these
                // totals.
                if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Counters))) {
                    SetWindowWord(hwnd, kBlockWord, WORD(block));
                    ShowWindow(hwnd, SW_SHOW);
                    const uint16_t r = QVLNEWWNDREFERENCE(hwnd, caller);
                    if (r == QVL_OK) {
                        // Must come last: it reads the class and address from the window, and the
                        // values it brings in need the counters block.
                        startStationRequest(hwnd);
                        return hwnd;
                    }
                    refused = r;
                }
            }
        }
    }
    return FailByTexts(hwnd, kCaption, refused ? refused : QVL_OK);
}

LRESULT CALLBACK LOOPMON_STNSTATWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DESTROY:
        ringwin::closeWindow(hwnd, kClassLong, kBlockWord, 1, kLastChild, kTraceModule, __LINE__);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Nothing is drawn here, but BeginPaint and EndPaint clear the update region; without them
    // Windows would keep sending WM_PAINT.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 1, kLastChild);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_COMMAND:
        // In this message layout wParam is the control id and the high word of lParam the
        // notification code. A button click has code 0; anything else is ignored.
        if (HIWORD(lParam) != 0)
            return 0;
        switch (wParam) {
        case kHelp:
            MessageBox(0, "Help is not yet available", "Router Message", MB_OK);
            break;
        case kCancel:
            // Goes through WM_CLOSE, whose default handling destroys the window, so the cleanup
            // under WM_DESTROY runs here as for any other close.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case kRename:
            rename(hwnd);
            break;
        case kTotal:
        case kDelta:
            // Passes redisplay along because both views come from the stored block; switching
            // needs no new poll.
            ringwin::chooseTotalOrDelta(hwnd, kTotal, kDelta, int(wParam), redisplay);
            break;
        default:
            break;
        }
        return 0;
    // Only traced: the name field is refreshed when a later poll delivers the name.
    case kSetDone:
        trace("Set Complete: %u - %lu", wParam, lParam, kCaption, __LINE__);
        return 0;
    case kSetFailed:
        trace("Set Error: %u - %lu", wParam, lParam, kCaption, __LINE__);
        FAULTSHOWID(Instance(), kStrSetFailed, hwnd);
        return 0;
    case kComplete:
        onComplete(hwnd, wParam, lParam);
        return 0;
    case kValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kEnd:
        onEnd(hwnd, wParam, lParam);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // extern "C"
