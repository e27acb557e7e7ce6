// The UPS window ("olups", "UPS"): the uninterruptible power supply
// attached to the chassis, its model, up time, line and battery voltages,
// battery capacity (with a bar) and the result of its self test, with
// "Test" and "Disconnect". The agent must be told the UPS model first:
// the window opens with only the model choice enabled and polls once the
// agent has accepted a model. Opened by the status window's "UPS" button.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <qvalink.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>

#include "chassis.h"
#include "orln.h"
#include "windowkit.h"

namespace orln {

// The id counts up from kFirstUpsModel, so subtracting it gives the table index; the range test
// comes first because an id below it would wrap to a huge unsigned index. An id outside the six
// gives "Model Unknown". The text is static: callers keep the pointer but never free it.
const char* UpsModelText(uint32_t id) {
    static const char* const kModels[kUpsModels] = {"Model 370", "Model 400", "Model 600",
                                                     "Model 900", "Model 1250", "Model 2000"};
    return id >= kFirstUpsModel && id < kFirstUpsModel + kUpsModels ? kModels[id - kFirstUpsModel] : "Model Unknown";
}

// 49 hours read "2 day(s) 1 hour(s)", 24 read "1 day(s) 0 hour(s)" and 23 read "23 hour(s)". The
// text is cut to fit `size`, terminator included.
void FormatUpsUptime(uint32_t hours, char* out, size_t size) {
    if (hours >= 24)
        std::snprintf(out, size, "%u day(s) %u hour(s)", unsigned(hours / 24), unsigned(hours % 24));
    else
        std::snprintf(out, size, "%u hour(s)", unsigned(hours));
}

namespace {

using devwin::ChildControl;
using devwin::PollAttribute;
using devwin::PollRequestDef;

constexpr const char kCaption[] = "UPS";
constexpr COLORREF kGreen = RGB(0, 128, 0), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// 2 to 11, before the bar; 13 to 23 after it. 2 to 18 start disabled.
const ChildControl kValueChildren[] = {
    {2, "static", "UPS ID:", 15, 50, 115, 18, SS_RIGHT | WS_DISABLED},
    {kUpsModel, "static", "", 140, 50, 135, 21, WS_DISABLED},
    {4, "static", "UPS UpTime:", 15, 70, 115, 18, SS_RIGHT | WS_DISABLED},
    {kUpsUptime, "static", "", 140, 70, 130, 21, WS_DISABLED},
    {6, "static", "Line Voltage:", 15, 90, 115, 18, SS_RIGHT | WS_DISABLED},
    {kUpsLine, "static", "", 140, 90, 130, 21, WS_DISABLED},
    {8, "static", "Battery Output:", 15, 110, 115, 18, SS_RIGHT | WS_DISABLED},
    {kUpsBattery, "static", "", 140, 110, 130, 21, WS_DISABLED},
    {10, "static", "Battery Capacity:", 15, 130, 115, 18, SS_RIGHT | WS_DISABLED},
    {kUpsCapacity, "static", "", 140, 130, 130, 21, WS_DISABLED},
};
// Help, Cancel, the model list and Ok start enabled, because a model must be chosen before
// anything else can work. The commands with WS_DISABLED wait for modelAccepted.
const ChildControl kOtherChildren[] = {
    // The bar's scale: each label as wide as its text, so that none hides
    // the next.
    {13, "helvtext", "0%", 25, 155, 40, 18, WS_DISABLED},
    {14, "helvtext", "50%", 120, 155, 40, 18, WS_DISABLED},
    {15, "helvtext", "100%", 219, 155, 40, 18, WS_DISABLED},
    {kUpsTest, "button", "Test", 9, 205, 56, 21, WS_DISABLED},
    {kUpsResult, "helvtext", "", 66, 210, 150, 12, WS_DISABLED},
    {kUpsDisconnect, "button", "Disconnect", 100, 245, 82, 21, WS_DISABLED},
    {kUpsHelp, "button", "Help", 210, 235, 56, 21, 0},
    {kUpsCancel, "button", "Cancel", 210, 259, 56, 21, 0},
    {21, "static", "SET UPS ID:", 5, 305, 90, 18, SS_RIGHT},
    {kUpsModelList, "combobox", "", 105, 300, 115, 140,
     WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL},
    {kUpsOk, "button", "Ok", 115, 330, 56, 21, 0},
};

// The ids in the first column come back as wParam of kMsgValue, and onValue picks the field by
// them. An attribute added here needs a case there and a higher count in kPoll.
const PollAttribute kPollAttributes[] = {
    {kAttrUpsId, "upsID", nullptr, 0, 0},
    {kAttrUpsUptime, "upsUpTime", nullptr, 0, 0},
    {kAttrUpsTest, "upsTest", nullptr, 0, 0},
    {kAttrUpsCapacity, "upsBatteryCapacity", nullptr, 0, 0},
    {kAttrUpsLine, "upsACLineVoltsIn", nullptr, 0, 0},
    {kAttrUpsBattery, "upsBatteryVoltsOut", nullptr, 0, 0},
};
// The closing 6 is the number of rows in kPollAttributes and must follow it. The messages named
// here are the ones OLUPSWNDPROC handles.
const PollRequestDef kPoll = {kReqUpsPoll, "ORLN_UPS", -1, kMsgComplete, kMsgValue, 0, kMsgEnd, kPollAttributes, 6};

// Draws the box around the test result. It starts at the right edge of the "Test" button (9 + 56 =
// 65) and shares its top and bottom, 205 and 226, so moving the button or the result text means
// moving this frame. BeginPaint also validates the window; without it WM_PAINT would keep coming.
// The stock brush is not ours to delete.
void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const RECT frame = {64, 205, 264, 226};
    FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(hwnd, &ps);
}

// Shows the self test's state as text and colour. The values run from 1, the table from 0: 3 takes
// kResults[2], "Bad Battery" in red.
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
    HWND field = GetDlgItem(hwnd, kUpsResult);
    // Zero must be caught here too, since value - 1 would wrap round and index far outside the
    // table.
    if (value < 1 || value > 5) {
        // Anything else: an empty text, its colour as it was.
        SetChildText(hwnd, kUpsResult, "");
        return;
    }
    // The colour goes first, so that a new text is not set while the old colour is still in force.
    if (field)
        WIDGSETTEXTCOLOR(field, kResults[value - 1].colour);
    SetChildText(hwnd, kUpsResult, kResults[value - 1].text);
}

// Puts one polled value into its field; it runs once for each kMsgValue. The 64 bytes hold the
// longest text made here: the largest 32-bit up time gives "178956970 day(s) 15 hour(s)", 27
// characters.
void onValue(HWND hwnd, WPARAM attribute, LPARAM value) {
    const uint32_t n = devwin::NumberValue(value);
    char text[64] = {};
    switch (attribute) {
    case kAttrUpsId:
        SetChildText(hwnd, kUpsModel, UpsModelText(n));
        break;
    case kAttrUpsUptime:
        FormatUpsUptime(n, text, sizeof text);
        SetChildText(hwnd, kUpsUptime, text);
        break;
    case kAttrUpsTest:
        showTestResult(hwnd, n);
        break;
    case kAttrUpsCapacity:
        // The bar stops at its ends; the text says what the agent said.
        if (HWND bar = GetDlgItem(hwnd, kUpsBar))
            WIDGBARSETVALUE(bar, n > 100 ? 100 : n);
        std::snprintf(text, sizeof text, "%u%%", unsigned(n));
        SetChildText(hwnd, kUpsCapacity, text);
        break;
    // Both voltages share one format, and the attribute alone decides which child gets the text.
    case kAttrUpsLine:
    case kAttrUpsBattery:
        std::snprintf(text, sizeof text, "%u VAC", unsigned(n));
        SetChildText(hwnd, attribute == kAttrUpsLine ? kUpsLine : kUpsBattery, text);
        break;
    default:
        break;
    }
}

// The agent took the model: the values, the bar and the commands come
// alive and the poll starts.
void modelAccepted(HWND hwnd) {
    // The loop relies on the ids: everything to be enabled lies between 2 and kUpsDisconnect, the
    // bar included. A gap in the ids is skipped. A new control that must wait for the model
    // belongs inside this range.
    for (int id = 2; id <= kUpsDisconnect; ++id)
        if (HWND c = GetDlgItem(hwnd, id))
            EnableWindow(c, TRUE);
    // The poll runs on the comm class that OlUpsCreate put in long 0. If it cannot start, the user
    // is told, but the controls stay enabled.
    if (!devwin::StartPollRequest(ClassOf(hwnd), hwnd, kPoll, 0, nullptr, 0, nullptr)) {
        HANDYTRACE("!NewRequests", "OLUPSWNDPROC");
        FAULTSHOWID(g_instance, kStrOutOfMemory, hwnd);
    }
}

void onCommand(HWND hwnd, int id) {
    switch (id) {
    case kUpsOk: {
        // CB_GETCURSEL answers -1 (CB_ERR) while nothing is chosen, so Ok without a model only
        // beeps and sends nothing.
        const LRESULT p = SendDlgItemMessage(hwnd, kUpsModelList, CB_GETCURSEL, 0, 0);
        if (p < 0 || p >= LRESULT(kUpsModels)) {
            MessageBeep(0);
            break;
        }
        // The list position is the model's offset from kFirstUpsModel: position 2, "Model 600",
        // sends kFirstUpsModel + 2. The set has its own done message, so that only an accepted
        // model, and not a finished test or disconnect, leads to modelAccepted.
        SendSet(hwnd, "upsID", 1, uintptr_t(kFirstUpsModel + uint32_t(p)), 0, nullptr, kMsgModelDone,
                kMsgModelFailed);
        break;
    }
    case kUpsTest:
        // The default reply messages are enough here: success is ignored, and the outcome of the
        // test arrives through the polled "upsTest" value.
        SendSet(hwnd, "upsTest", 1, 1, 0, nullptr);
        break;
    case kUpsDisconnect:
        SendSet(hwnd, "upsDisconnect", 1, 1, 0, nullptr);
        break;
    case kUpsHelp:
        HANDYSHOWHELP(hwnd, 5354, kHelpFile);
        break;
    case kUpsCancel:
        // Destroying the window leads to WM_DESTROY, where EndWindow releases what it holds.
        DestroyWindow(hwnd);
        break;
    default:
        break;
    }
}

} // namespace

// Builds the window step by step and returns it still hidden, or 0. The banner comes early because
// OpenWindowClass reads the agent's address from it at the end. Once the window exists, each
// failure destroys it, which takes its children along and runs the WM_DESTROY clean-up.
HWND OlUpsCreate(HWND opener, HINSTANCE instance, int x, int y, WORD communityIndex, const DWORD FAR* ip) {
    char community[kCommunitySize] = {}, device[kCommunitySize] = {};
    HWND hwnd = OpenModuleWindow(kUpsClass, kCaption, 0, x, y, kUpsWidth, kUpsHeight, opener, instance,
                                 communityIndex, community, device);
    if (!hwnd)
        return 0;
    SetWindowWord(hwnd, kUpsWordIndex, communityIndex);
    if (!TITLECREATEDEVICE(g_instance, hwnd, 0, 0, 0, kUpsBanner, ip, 0, device, "sysName") ||
        !devwin::CreateChildControls(hwnd, g_instance, kValueChildren))
        return FailWindowCreate(hwnd, kCaption, 0);
    // The bar spans x from 30 to 230, two units to each percent, so its middle at 130 lies beneath
    // the "50%" label. Creating it between the two tables keeps the children in the order of their
    // ids.
    HWND bar = WIDGCREATEBAR(g_instance, hwnd, kUpsBar, 30, 175, 200, 21, 0x00800018, kBlue);
    if (!bar) {
        DestroyWindow(hwnd);
        return 0;
    }
    WIDGBARSETRANGE(bar, 0, 100);
    // Like the values around it, the bar stays disabled until modelAccepted.
    EnableWindow(bar, FALSE);
    if (!devwin::CreateChildControls(hwnd, g_instance, kOtherChildren))
        return FailWindowCreate(hwnd, kCaption, 0);
    // The strings must stay in id order, because onCommand turns the list position back into an
    // id. The list therefore has no CBS_SORT: sorting would put "Model 1250" first and send the
    // wrong model.
    SendDlgItemMessage(hwnd, kUpsModelList, CB_RESETCONTENT, 0, 0);
    for (uint32_t m = 0; m < kUpsModels; ++m)
        SendDlgItemMessage(hwnd, kUpsModelList, CB_ADDSTRING, 0, LPARAM(UpsModelText(kFirstUpsModel + m)));
    if (!OpenWindowClass(hwnd, kUpsBanner, community))
        return FailWindowCreate(hwnd, kCaption, 0);
    return hwnd;
}

} // namespace orln

using namespace orln;

// Takes the engine's replies as well as the window's own messages. Cases that return 0 are
// finished here; those that break still go to DefWindowProc.
LRESULT FAR PASCAL OLUPSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    // A completed poll ends the outage. If two polls fail, one completes and the next fails, two
    // boxes appear in all: one for the first failure and one for the last.
    case kMsgComplete:
        ReplyCameThrough(hwnd, kStrReceptionFailure);
        return 0;
    case kMsgEnd:
        // The poll repeats: one box an outage.
        ReportOnce(hwnd, kStrReceptionFailure);
        return 0;
    case kMsgModelDone:
        modelAccepted(hwnd);
        return 0;
    // A refused model changes no control, so another can be chosen and Ok pressed again.
    case kMsgSetFailed:
    case kMsgModelFailed:
        FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
        return 0;
    case kMsgSetDone:
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, int(wParam));
        return 0;
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        // wParam is nonzero when the window is being shown; hiding it needs no work on the
        // children.
        if (wParam)
            devwin::ShowChildren(hwnd, 1, 23);
        break;
    // Every way of closing comes through here, a creation that failed halfway included, so
    // EndWindow may find no comm class yet.
    case WM_DESTROY:
        EndWindow(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
