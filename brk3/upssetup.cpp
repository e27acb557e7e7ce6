// The UPS setup window ("b3upssetup", "UPS Setup"), opened by "UPS
// Setup..." of the status window's chassis menu: the model of the attached
// UPS picked from a list and sent to the agent, under a red warning not to
// set it when no UPS is attached. Ok is offered only once a model is
// picked: with no selection, and when the agent has no UPS object, there
// is nothing to send.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <widglib.h>

#include "brk3.h"
#include "chassis.h"
#include "pollwin.h"

namespace brk3 {

namespace {

using devwin::ChildControl;
using devwin::PollAttribute;
using devwin::PollRequestDef;

constexpr const char kCaption[] = "UPS Setup";
constexpr int kWidth = 285, kHeight = 200;
constexpr int kList = 3, kWarning1 = 4, kWarning2 = 5, kOk = 6, kHelp = 7, kCancel = 8;
constexpr uint16_t kReqRead = 1, kAttrId = 1;
constexpr LPARAM kNoSuchName = 2;

const ChildControl kChildren[] = {
    {2, "static", "UPS ID:", 5, 55, 60, 18, SS_RIGHT},
    {kList, "combobox", "", 95, 50, 115, 140, WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL},
    {kWarning1, "helvtext", "WARNING!  DO NOT SET THE UPS ID IF THERE", 10, 85, 275, 18, 0},
    {kWarning2, "helvtext", "IS NO UPS ATTACHED TO THIS BRK3.", 10, 105, 275, 18, 0},
    {kOk, "button", "Ok", 150, 130, 56, 21, WS_DISABLED},
    {kHelp, "button", "Help", 210, 130, 56, 21, 0},
    {kCancel, "button", "Cancel", 210, 154, 56, 21, 0},
};

const PollAttribute kAttributes[] = {{kAttrId, "upsID", nullptr, 0, 0}};
const PollRequestDef kRead = {kReqRead, "BRK3_UPSSETUP", 0, kMsgPollComplete, kMsgPollValue, kMsgPollOther,
                              kMsgPollEnd, kAttributes, 1};

LRESULT selection(HWND hwnd) { return SendDlgItemMessage(hwnd, kList, CB_GETCURSEL, 0, 0); }

void offerOk(HWND hwnd) {
    const LRESULT p = selection(hwnd);
    EnableWindow(GetDlgItem(hwnd, kOk), p >= 0 && p < LRESULT(kUpsModels));
}

void onValue(HWND hwnd, WPARAM attribute, LPARAM value) {
    if (attribute != kAttrId)
        return;
    const uint32_t id = devwin::NumberValue(value);
    // A model outside the list leaves none selected.
    const WPARAM p = id >= kFirstUpsModel && id < kFirstUpsModel + kUpsModels ? WPARAM(id - kFirstUpsModel)
                                                                              : WPARAM(-1);
    SendDlgItemMessage(hwnd, kList, CB_SETCURSEL, p, 0);
    offerOk(hwnd);
}

void onCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kList:
        if (HIWORD(lParam) == CBN_SELCHANGE)
            offerOk(hwnd);
        break;
    case kOk: {
        const LRESULT p = selection(hwnd);
        if (p < 0 || p >= LRESULT(kUpsModels)) {
            MessageBeep(0);
            break;
        }
        SendPolledSet(hwnd, "upsID", kFirstUpsModel + uint32_t(p));
        break;
    }
    case kHelp:
        HANDYSHOWHELP(hwnd, 4404, kHelpFile);
        break;
    case kCancel:
        DestroyWindow(hwnd);
        break;
    default:
        break;
    }
}

} // namespace

} // namespace brk3

using namespace brk3;

extern "C" {

HWND FAR PASCAL B3UPSSETUPCREATE(HWND parent, HINSTANCE instance, int x, int y, LPCSTR community,
                                 const DWORD FAR* address) {
    bool made = false;
    HWND hwnd = OpenPolledWindow(kUpsSetupClass, kCaption, x, y, kWidth, kHeight, parent, instance, community,
                                 address, made);
    if (!made)
        return 0;
    if (!CreatePolledChildren(hwnd, kChildren))
        return 0;
    SendDlgItemMessage(hwnd, kList, CB_RESETCONTENT, 0, 0);
    for (uint32_t m = 0; m < kUpsModels; ++m)
        SendDlgItemMessage(hwnd, kList, CB_ADDSTRING, 0, LPARAM(B3UpsModelText(kFirstUpsModel + m)));
    WIDGSETTEXTCOLOR(GetDlgItem(hwnd, kWarning1), RGB(255, 0, 0));
    WIDGSETTEXTCOLOR(GetDlgItem(hwnd, kWarning2), RGB(255, 0, 0));
    StartPolledRequests(hwnd, {&kRead});
    return hwnd;
}

LRESULT FAR PASCAL B3UPSSETUPWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgPollValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kMsgPollEnd:
        // An agent without the UPS object (noSuchName): no model to set,
        // nothing to say.
        if (lParam == kNoSuchName) {
            SendDlgItemMessage(hwnd, kList, CB_SETCURSEL, WPARAM(-1), 0);
            EnableWindow(GetDlgItem(hwnd, kOk), FALSE);
        } else {
            FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
        }
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, wParam, lParam);
        return 0;
    default: {
        LRESULT result;
        return PolledWindowMessage(hwnd, msg, wParam, lParam, 8, result) ? result
                                                                         : DefWindowProc(hwnd, msg, wParam, lParam);
    }
    }
}

} // extern "C"
