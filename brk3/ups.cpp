// The UPS window ("b3ups", "UPS"), opened by the status window's UPS item:
// the model of the uninterruptible power supply attached to the module,
// its uptime, line voltage, battery output and capacity (with a bar) and
// the result of its self-test, with "Test" and "Disconnect".
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <widglib.h>

#include <cstdio>

#include "brk3.h"
#include "chassis.h"
#include "pollwin.h"

namespace brk3 {

namespace {

using devwin::ChildControl;
using devwin::PollAttribute;
using devwin::PollRequestDef;

constexpr const char kCaption[] = "UPS";
constexpr int kWidth = 285, kHeight = 305;
constexpr int kModel = 3, kUptime = 5, kLine = 7, kBattery = 9, kCapacity = 11, kBar = 12, kTest = 16,
              kResult = 17, kDisconnect = 18, kHelp = 19, kCancel = 20;
constexpr uint16_t kReqPoll = 1;
constexpr uint16_t kAttrId = 1, kAttrUptime = 2, kAttrTest = 3, kAttrCapacity = 4, kAttrLine = 5, kAttrBattery = 6;
constexpr COLORREF kGreen = RGB(0, 128, 0), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// Captions carry the even ids and value fields the odd ones that onValue writes to. Each caption
// ends at x 130 (15 + 115) and its value starts at 140, in rows 20 pixels apart. The values begin
// empty and stay so until a poll delivers one.
const ChildControl kValueChildren[] = {
    {2, "static", "UPS ID:", 15, 50, 115, 18, SS_RIGHT},
    {kModel, "static", "", 140, 50, 135, 21, 0},
    {4, "static", "UPS UpTime:", 15, 70, 115, 18, SS_RIGHT},
    {kUptime, "static", "", 140, 70, 130, 21, 0},
    {6, "static", "Line Voltage:", 15, 90, 115, 18, SS_RIGHT},
    {kLine, "static", "", 140, 90, 130, 21, 0},
    {8, "static", "Battery Output:", 15, 110, 115, 18, SS_RIGHT},
    {kBattery, "static", "", 140, 110, 130, 21, 0},
    {10, "static", "Battery Capacity:", 15, 130, 115, 18, SS_RIGHT},
    {kCapacity, "static", "", 140, 130, 130, 21, 0},
};
// Placed around the bar, which is made separately at x 30 to 230 and y 175: the scale labels end
// just above it at y 173 (155 + 18), and the 50% label starts at 120, near the bar's middle at
// 130.
const ChildControl kOtherChildren[] = {
    // The bar's scale, each label as wide as its text so that none hides
    // the next.
    {13, "helvtext", "0%", 25, 155, 40, 18, 0},
    {14, "helvtext", "50%", 120, 155, 40, 18, 0},
    {15, "helvtext", "100%", 219, 155, 40, 18, 0},
    {kTest, "button", "Test", 9, 205, 56, 21, 0},
    {kResult, "helvtext", "", 66, 210, 150, 12, 0},
    {kDisconnect, "button", "Disconnect", 100, 245, 82, 21, 0},
    {kHelp, "button", "Help", 210, 235, 56, 21, 0},
    {kCancel, "button", "Cancel", 210, 259, 56, 21, 0},
};

// The first member of each row comes back as the attribute number in kMsgPollValue, where onValue
// switches on it. A new row needs a case there, and the count of 6 in kPoll must grow with it.
const PollAttribute kPollAttributes[] = {
    {kAttrId, "upsID", nullptr, 0, 0},
    {kAttrUptime, "upsUpTime", nullptr, 0, 0},
    {kAttrTest, "upsTest", nullptr, 0, 0},
    {kAttrCapacity, "upsBatteryCapacity", nullptr, 0, 0},
    {kAttrLine, "upsACLineVoltsIn", nullptr, 0, 0},
    {kAttrBattery, "upsBatteryVoltsOut", nullptr, 0, 0},
};
const PollRequestDef kPoll = {kReqPoll, "BRK3_UPS", -1, kMsgPollComplete, kMsgPollValue, kMsgPollOther,
                              kMsgPollEnd, kPollAttributes, 6};

// Values 1 to 5 index kResults less one: 3 picks kResults[2], "Bad Battery" in red. Anything else,
// including the 0 that NumberValue gives for a null value, clears the field, so an old result does
// not linger.
void showTestResult(HWND hwnd, uint32_t value) {
    struct Result {
        const char* text;
        COLORREF colour;
    };
    static const Result kResults[] = {{"  Unit OK", kGreen},
                                      {"  Unit Failed", kRed},
                                      {"  Bad Battery", kRed},
                                      {"  No Recent Test", kGreen},
                                      {"  Testing...Please standby", kBlue}};
    if (value < 1 || value > 5) {
        SetDlgItemText(hwnd, kResult, "");
        return;
    }
    // The colour goes in before the text, so the new wording is not left standing in the previous
    // result's colour.
    if (HWND field = GetDlgItem(hwnd, kResult))
        WIDGSETTEXTCOLOR(field, kResults[value - 1].colour);
    SetDlgItemText(hwnd, kResult, kResults[value - 1].text);
}

// NumberValue turns a null value into 0, so a missing capacity reads "0%" here, just as a real
// zero does.
void onValue(HWND hwnd, WPARAM attribute, LPARAM value) {
    const uint32_t n = devwin::NumberValue(value);
    char text[64] = {};
    switch (attribute) {
    case kAttrId:
        SetDlgItemText(hwnd, kModel, B3UpsModelText(n));
        break;
    case kAttrUptime:
        FormatB3UpsUptime(n, text, sizeof text);
        SetDlgItemText(hwnd, kUptime, text);
        break;
    case kAttrTest:
        showTestResult(hwnd, n);
        break;
    case kAttrCapacity:
        // The bar stops at its ends; the text says what the agent said.
        if (HWND bar = GetDlgItem(hwnd, kBar))
            WIDGBARSETVALUE(bar, n > 100 ? 100 : n);
        // A capacity of 120 shows as "120%" beside a bar held at 100.
        std::snprintf(text, sizeof text, "%u%%", unsigned(n));
        SetDlgItemText(hwnd, kCapacity, text);
        break;
    case kAttrLine:
    case kAttrBattery:
        std::snprintf(text, sizeof text, "%u VAC", unsigned(n));
        SetDlgItemText(hwnd, attribute == kAttrLine ? kLine : kBattery, text);
        break;
    default:
        break;
    }
}

void onCommand(HWND hwnd, int id) {
    switch (id) {
    case kTest:
        // Writes the same name that kPoll reads as kAttrTest. The result field is not touched
        // here; showTestResult fills it when a value arrives.
        SendPolledSet(hwnd, "upsTest", 1);
        break;
    case kDisconnect:
        SendPolledSet(hwnd, "upsDisconnect", 1);
        break;
    case kHelp:
        HANDYSHOWHELP(hwnd, 4410, kHelpFile);
        break;
    case kCancel:
        DestroyWindow(hwnd);
        break;
    default:
        break;
    }
}

// The frame is drawn on the window itself, 200 by 21 pixels, around the result field at 66, 210
// and against the right edge of the Test button. BeginPaint and EndPaint are needed even for this
// little: they validate the update region, without which WM_PAINT would keep coming. The brush is
// a stock object and needs no deleting.
void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const RECT frame = {64, 205, 264, 226};
    FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(hwnd, &ps);
}

} // namespace

} // namespace brk3

using namespace brk3;

extern "C" {

HWND FAR PASCAL B3UPSCREATE(HWND parent, HINSTANCE instance, int x, int y, LPCSTR community,
                            const DWORD FAR* address) {
    bool made = false;
    HWND hwnd =
        OpenPolledWindow(kUpsClass, kCaption, x, y, kWidth, kHeight, parent, instance, community, address, made);
    // Unless made is set, the handle goes back as it came: no children are added and no polling is
    // started on it.
    if (!made)
        return hwnd;
    if (!CreatePolledChildren(hwnd, kValueChildren))
        return 0;
    // The bar comes from its own WIDGLIB call rather than a table, so its failure is handled here
    // by destroying the window, which takes the children already made with it. At 200 pixels for a
    // range of 0 to 100, one percent is about two pixels.
    HWND bar = WIDGCREATEBAR(g_instance, hwnd, kBar, 30, 175, 200, 21, WS_BORDER | 0x18, kBlue);
    if (!bar) {
        DestroyWindow(hwnd);
        return 0;
    }
    WIDGBARSETRANGE(bar, 0, 100);
    if (!CreatePolledChildren(hwnd, kOtherChildren))
        return 0;
    // Polling starts last, once the fields and the bar exist, because onValue finds them by id and
    // a value for a control not yet made would be lost.
    StartPolledRequests(hwnd, {&kPoll});
    return hwnd;
}

LRESULT FAR PASCAL B3UPSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgPollValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, int(LOWORD(wParam)));
        return 0;
    case WM_PAINT:
        paint(hwnd);
        return 0;
    // Whatever PolledWindowMessage does not take goes to DefWindowProc; result is read only when
    // it returned true. The 20 equals kCancel, the highest child id in this window.
    default: {
        LRESULT result;
        return PolledWindowMessage(hwnd, msg, wParam, lParam, 20, result) ? result
                                                                          : DefWindowProc(hwnd, msg, wParam, lParam);
    }
    }
}

} // extern "C"
