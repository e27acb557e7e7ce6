// The front panel redundancy window ("OrlnFPRedundancy", "Front Panel
// Redundancy"): which of the module's two AUI ports is primary, whether
// front panel redundancy is enabled, the addresses the module polls over
// the primary port, the polling interval and the retry count, each changed
// by a set. Opened by the status window's "Front Panel Redundancy...".
// The polling addresses are read by a walk that the window's polling
// timer starts again once the last has ended.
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
#include <map>

#include "fpredund.h"
#include "orln.h"
#include "windowkit.h"

namespace orln {

namespace {

using devwin::ChildControl;
using devwin::PollAttribute;
using devwin::PollRequestDef;

constexpr const char kCaption[] = "Front Panel Redundancy";

// Text labels 16 high, the height of their font's line.
const ChildControl kChildren[] = {
    {2, "helvtext", "Polling Address:", 28, 47, 90, 16, 0},
    {kFpList, "listbox", "", 28, 63, 159, 60, WS_BORDER | WS_VSCROLL | LBS_NOTIFY},
    {6, "helvtext", "Polling Interval", 243, 7, 90, 16, 0},
    {7, "helvtext", "Retrys", 243, 23, 90, 16, 0},
    {kFpInterval, "helvtext", "", 333, 6, 67, 16, WS_BORDER | SS_RIGHT},
    {kFpRetrys, "helvtext", "", 333, 23, 67, 16, WS_BORDER | SS_RIGHT},
    {kFpAui1Primary, "button", "", 240, 67, 13, 16, BS_RADIOBUTTON},
    {kFpAui2Primary, "button", "", 240, 84, 13, 16, BS_RADIOBUTTON},
    {15, "helvtext", "AUI 1              AUI 2", 255, 50, 150, 16, SS_CENTER},
    {16, "helvtext", "PRIMARY", 253, 67, 75, 16, WS_BORDER | SS_CENTER},
    {17, "helvtext", "BACKUP", 253, 84, 75, 16, WS_BORDER | SS_CENTER},
    {18, "helvtext", "BACKUP", 327, 67, 75, 16, WS_BORDER | SS_CENTER},
    {19, "helvtext", "PRIMARY", 327, 84, 75, 16, WS_BORDER | SS_CENTER},
};
// Buttons made by WIDGCREATEBUTTON, which takes no width or height, so they have a table apart
// from kChildren.
struct WidgButton {
    int id;
    const char* text;
    int x, y;
};
const WidgButton kButtons[] = {
    {kFpAdd, "Add", 44, 119},       {kFpDelete, "Delete", 108, 119}, {kFpOk, "OK", 299, 113},
    {kFpReset, "Reset", 299, 134},  {kFpHelp, "Help", 357, 113},     {kFpCancel, "Cancel", 357, 134},
    {kFpEnable, "Enable", 241, 113}, {kFpDisable, "Disable", 241, 134},
};

const PollAttribute kPollAttributes[] = {
    {kAttrFpActivePort, "fPRedundActivePort", nullptr, 1, 0}, {kAttrFpEnable, "fPRedundEnable", nullptr, 0, 0},
    {kAttrFpNumAddr, "fPRedundNumAddr", nullptr, 1, 0},       {kAttrFpInterval, "fPRedundPollInterval", nullptr, 1, 0},
    {kAttrFpRetrys, "fPRedundRetrys", nullptr, 1, 0},
};
// Repeats because of the -1; the closing 5 must match the number of entries in kPollAttributes.
const PollRequestDef kPoll = {kReqFpPoll, "FPREDUND_POLL", -1, kMsgComplete, kMsgValue, kMsgOther, kMsgEnd,
                              kPollAttributes, 5};
const PollAttribute kAddressAttributes[] = {{kAttrFpAddress, "fPRedundAddrIPAddr", nullptr, 0, 0}};
// Fetches one address and then ends. The instance is not in the table: startAddress supplies the
// current place each time.
const PollRequestDef kAddress = {kReqFpAddress, "FPREDUND_ADDR", 0, kMsgComplete, kMsgValue, kMsgOther, kMsgEnd,
                                 kAddressAttributes, 1};

// What the window keeps beside its words: the last address count, and
// whether the user has chosen a port assignment not yet sent (the polls
// leave the radio buttons alone then).
struct Kept {
    // -1 is no count yet, so that even a first count of 0 differs from it and resets the list.
    long count = -1;
    // Set by a click on a radio button, and cleared by OK, which sends the choice, or by Reset,
    // which drops it.
    bool choicePending = false;
};
// An entry comes into being with the first value or command a window gets, through operator[], and
// is erased on WM_DESTROY.
std::map<HWND, Kept> gKept;

// If the name cannot be had, the class keeps the community it has.
void useDeviceCommunity(HWND hwnd) {
    char community[kCommunitySize] = {};
    if (QVLGETCMTYNAME(hwnd, kDeviceCommunity, community) == QVL_OK)
        SETCOMMUNITYNAME(ClassOf(hwnd), community);
}

// The place counts from 1 and is the address's instance; the list box line is one less.
void startAddress(HWND hwnd) {
    const uint32_t k = GetWindowWord(hwnd, kFpWordPlace);
    devwin::StartPollRequest(ClassOf(hwnd), hwnd, kAddress, 1, &k, 0, nullptr);
}

// The address walk ends (its end message): the lines past the last
// address go, and the timer starts the next walk.
void walkEnded(HWND hwnd) {
    HWND list = GetDlgItem(hwnd, kFpList);
    const LRESULT last = GetWindowWord(hwnd, kFpWordPlace) - 1;
    while (list && SendMessage(list, LB_GETCOUNT, 0, 0) > last && last >= 0)
        SendMessage(list, LB_DELETESTRING, WPARAM(last), 0);
    // Only marks the end; the next walk waits for the timer, which keeps an ended walk from
    // restarting at once in a tight loop.
    SetWindowWord(hwnd, kFpWordWalkEnded, 1);
    SetWindowWord(hwnd, kFpWordPlace, 1);
}

void showAddress(HWND hwnd, LPARAM value) {
    uint8_t octets[16] = {};
    if (HANDYVALUETOTEXT(4, reinterpret_cast<const void*>(value), reinterpret_cast<LPSTR>(octets), sizeof octets) != 4)
        return;  // not an IPv4 address
    // The four bytes are taken as they lie in memory and swapped into the order the formatting
    // call takes. addAddress and deleteAddress swap the same way before sending.
    DWORD inMemory = 0;
    std::memcpy(&inMemory, octets, 4);
    char text[16] = {};
    HANDYFORMATIPADDRESS(HANDYSWAPLONG(inMemory), text);
    HWND list = GetDlgItem(hwnd, kFpList);
    const LRESULT at = GetWindowWord(hwnd, kFpWordPlace) - 1;
    char shown[32] = {};
    // LB_ERR means the list has no such line yet, and the address is then simply inserted. An
    // unchanged line is left alone, so a repeated walk neither flickers nor loses the user's
    // selection.
    if (SendMessage(list, LB_GETTEXT, WPARAM(at), LPARAM(shown)) != LB_ERR) {
        if (std::strcmp(shown, text) == 0)
            return;
        SendMessage(list, LB_DELETESTRING, WPARAM(at), 0);
    }
    // A list box cannot change a line's text, so a changed address is deleted above and inserted
    // at the same index. LB_INSERTSTRING, unlike LB_ADDSTRING, never sorts, which keeps lines and
    // places in step.
    SendMessage(list, LB_INSERTSTRING, WPARAM(at), LPARAM(text));
}

void onValue(HWND hwnd, WPARAM attribute, LPARAM value) {
    const uint32_t n = devwin::NumberValue(value);
    Kept& kept = gKept[hwnd];
    switch (attribute) {
    case kAttrFpActivePort:
        // While a choice waits for OK the poll must not undo it. Of the other values 1 and 2 mark
        // their port, 0 clears both buttons, and anything above 2 changes nothing.
        if (kept.choicePending || n > 2)
            break;
        CheckDlgButton(hwnd, kFpAui1Primary, n == 1);
        CheckDlgButton(hwnd, kFpAui2Primary, n == 2);
        break;
    case kAttrFpAddress:
        showAddress(hwnd, value);
        break;
    case kAttrFpEnable:
        // 1 is disabled and 2 enabled, and only the button that would change the state can be
        // pressed: with 1 Enable is live and Disable is grey.
        if (n == 1 || n == 2) {
            EnableWindow(GetDlgItem(hwnd, kFpEnable), n == 1);
            EnableWindow(GetDlgItem(hwnd, kFpDisable), n == 2);
        }
        break;
    case kAttrFpNumAddr:
        // Another count: the list is built again by the walks.
        if (long(n) != kept.count) {
            kept.count = long(n);
            SendDlgItemMessage(hwnd, kFpList, LB_RESETCONTENT, 0, 0);
        }
        break;
    case kAttrFpInterval:
    case kAttrFpRetrys: {
        char text[16];
        std::snprintf(text, sizeof text, "%u", unsigned(n));
        SetChildText(hwnd, attribute == kAttrFpInterval ? kFpInterval : kFpRetrys, text);
        break;
    }
    default:
        break;
    }
}

void setNumber(HWND hwnd, const char* object, uint32_t value) { SendSet(hwnd, object, 0, uintptr_t(value), 0, nullptr); }

// 1 to 99 in digits only.
bool isSmallNumber(const char* text) {
    // Length and digits are checked before atoi, so it cannot overflow or stop at a stray
    // character. "07" passes as 7; "0" and "00" fail the last test.
    const size_t n = std::strlen(text);
    if (n == 0 || n > 2)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return std::atoi(text) >= 1;
}

// Offers the field's text and asks until the entry is a number from 1 to 99 or the user gives up,
// in which case nothing is sent. The 3 passed as size is two digits and the terminator.
void askNumber(HWND hwnd, int field, const char* caption, const char* prompt, const char* object) {
    char entry[8] = {};
    GetDlgItemText(hwnd, field, entry, 3);
    for (;;) {
        WIDGSETPROMPTLIMIT(hwnd, 2);
        if (WIDGPROMPTTEXT(hwnd, caption, prompt, entry, 3) != 1)
            return;
        if (isSmallNumber(entry))
            break;
        MessageBox(hwnd, "Enter a number from 1 to 99.", caption, MB_OK | MB_ICONEXCLAMATION);
    }
    setNumber(hwnd, object, uint32_t(std::atoi(entry)));
}

void addAddress(HWND hwnd) {
    char entry[18] = {};
    WIDGSETPROMPTLIMIT(hwnd, 17);
    if (WIDGPROMPTTEXT(hwnd, kCaption, "IP Polling Address to add:", entry, sizeof entry) != 1)
        return;
    DWORD address = 0;
    // An address that does not parse is shown back as the text of the box and ends the action;
    // unlike askNumber, this does not prompt again.
    if (!HANDYPARSEIPADDRESS(entry, &address)) {
        MessageBox(hwnd, entry, "Invalid IP address", MB_OK);
        return;
    }
    // The list is not touched here. The new address appears when the poll brings another count and
    // a walk reads the entries.
    SendSet(hwnd, "fPRedundAddAddr", 0, uintptr_t(HANDYSWAPLONG(address)), 0, nullptr);
}

void deleteAddress(HWND hwnd) {
    HWND list = GetDlgItem(hwnd, kFpList);
    const LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
    char text[32] = {};
    DWORD address = 0;
    // The tests run left to right, so the line's text is asked for only when a line is selected.
    // The address to delete is parsed back from that text, since the list keeps no other record of
    // it.
    if (at == LB_ERR || SendMessage(list, LB_GETTEXT, WPARAM(at), LPARAM(text)) == LB_ERR ||
        !HANDYPARSEIPADDRESS(text, &address)) {
        MessageBeep(0);  // nothing chosen
        return;
    }
    // The address is the value; the action has no instance, as Add's.
    if (SendSet(hwnd, "fPRedundDelAddr", 0, uintptr_t(HANDYSWAPLONG(address)), 0, nullptr))
        SendMessage(list, LB_DELETESTRING, WPARAM(at), 0);
}

void onCommand(HWND hwnd, int id) {
    // Sets go out through the window's class, so it is given the device's community before any
    // command is carried out.
    useDeviceCommunity(hwnd);
    Kept& kept = gKept[hwnd];
    switch (id) {
    case kFpAdd:
        addAddress(hwnd);
        break;
    case kFpDelete:
        deleteAddress(hwnd);
        break;
    case kFpIntervalPop:
        askNumber(hwnd, kFpInterval, "Redundancy", "Polling Interval:", "fPRedundPollInterval");
        break;
    case kFpRetrysPop:
        askNumber(hwnd, kFpRetrys, kCaption, "Retrys:", "fPRedundRetrys");
        break;
    case kFpAui1Primary:
    case kFpAui2Primary:
        // BS_RADIOBUTTON buttons do not move their mark themselves. The choice stays in the window
        // until OK sends it, and choicePending holds the polls off until then.
        CheckRadioButton(hwnd, kFpAui1Primary, kFpAui2Primary, id);
        kept.choicePending = true;
        break;
    case kFpOk:
        // Both are unmarked after Reset, and before the first poll has marked one.
        if (!IsDlgButtonChecked(hwnd, kFpAui1Primary) && !IsDlgButtonChecked(hwnd, kFpAui2Primary)) {
            MessageBeep(0);  // no assignment to send
            break;
        }
        setNumber(hwnd, "fPRedundActivePort", IsDlgButtonChecked(hwnd, kFpAui1Primary) ? 1 : 2);
        kept.choicePending = false;
        break;
    case kFpReset:
        // With both marks and the pending choice gone, the next poll shows the port the module
        // reports.
        CheckDlgButton(hwnd, kFpAui1Primary, 0);
        CheckDlgButton(hwnd, kFpAui2Primary, 0);
        kept.choicePending = false;
        setNumber(hwnd, "fPRedundReset", 2);
        break;
    case kFpHelp:
        HANDYSHOWHELP(hwnd, 5320, kHelpFile);
        break;
    case kFpCancel:
        // WM_DESTROY erases this window's gKept entry, so kept refers to nothing once this returns
        // and must not be used after it.
        DestroyWindow(hwnd);
        break;
    case kFpEnable:
    case kFpDisable:
        // The two buttons are not switched here; they change when a poll reports the new state.
        setNumber(hwnd, "fPRedundEnable", id == kFpEnable ? 2 : 1);
        break;
    default:
        break;
    }
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // The null brush leaves the rectangles unfilled, so they only frame the address list with its
    // buttons and the two number fields. The former pen and brush go back before EndPaint releases
    // the device context.
    HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 7, 44, 211, 146);
    Rectangle(dc, 240, 4, 412, 41);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    EndPaint(hwnd, &ps);
}

} // namespace

HWND OlFPRedundancyCreate(HWND opener, int x, int y, WORD communityIndex, const DWORD FAR* ip) {
    // No window at all (its polling timer refused) was told already.
    char community[kCommunitySize] = {}, device[kCommunitySize] = {};
    HWND hwnd = OpenModuleWindow(kFpRedundancyClass, kCaption, 0, x, y, kFpWidth, kFpHeight, opener, g_instance,
                                 communityIndex, community, device, false);
    if (!hwnd)
        return 0;
    if (!TITLECREATEDEVICE(g_instance, hwnd, 0, 5, 2, kFpBanner, ip, 0, device, "sysName") ||
        !devwin::CreateChildControls(hwnd, g_instance, kChildren))
        return FailWindowCreate(hwnd, kCaption, 0);
    // These buttons are hidden as they are made and appear with the other children on
    // WM_SHOWWINDOW.
    for (const WidgButton& b : kButtons)
        if (HWND button = WIDGCREATEBUTTON(hwnd, b.text, b.x, b.y, WORD(b.id), WS_CHILD))
            ShowWindow(button, SW_HIDE);
        else
            return FailWindowCreate(hwnd, kCaption, 0);
    for (int id : {kFpIntervalPop, kFpRetrysPop})
        if (HWND pop = WIDGCREATEPOPBUTTON(g_instance, hwnd, "poptext", WORD(id), 400, id == kFpIntervalPop ? 6 : 23,
                                           9, 16))
            ShowWindow(pop, SW_HIDE);
        else
            return FailWindowCreate(hwnd, kCaption, 0);
    // Must come before the requests below, which are started through the class it opens.
    if (!OpenWindowClass(hwnd, kFpBanner, device))
        return FailWindowCreate(hwnd, kCaption, 0);
    SetWindowWord(hwnd, kFpWordPlace, 1);
    devwin::StartPollRequest(ClassOf(hwnd), hwnd, kPoll, 0, nullptr, 0, nullptr);
    // The timer has been running since WM_CREATE; 0 marks the first walk as under way, so a tick
    // does not start a second one beside it.
    SetWindowWord(hwnd, kFpWordWalkEnded, 0);
    startAddress(hwnd);
    return hwnd;
}

} // namespace orln

using namespace orln;

LRESULT FAR PASCAL OLFPREDUNDANCYWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        if (HANDYSTARTPOLLTIMER(hwnd)) {
            FAULTSHOWID(g_instance, kStrCantCreateTimer, hwnd);
            // Returning -1 from WM_CREATE makes Windows destroy the window and CreateWindow return
            // 0.
            return -1;
        }
        return 0;
    case WM_TIMER:
        // A new walk once the last has ended.
        if (GetWindowWord(hwnd, kFpWordWalkEnded)) {
            SetWindowWord(hwnd, kFpWordWalkEnded, 0);
            SetWindowWord(hwnd, kFpWordPlace, 1);
            startAddress(hwnd);
        }
        return 0;
    case kMsgValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kMsgComplete:
        ReplyCameThrough(hwnd, kStrReceptionFailure);
        // One step of the walk: the answered address has been placed by its kMsgValue, so the
        // place moves on and the next one is asked for. Advancing before the value was shown would
        // put it one line too low.
        if (wParam == kReqFpAddress) {
            SetWindowWord(hwnd, kFpWordPlace, WORD(GetWindowWord(hwnd, kFpWordPlace) + 1));
            startAddress(hwnd);
        }
        return 0;
    case kMsgEnd:
        // The walk ends with any end: past the last address (noSuchName),
        // or a failure, told once an outage; the timer starts it again.
        if (wParam == kReqFpAddress)
            walkEnded(hwnd);
        // Status 2 is SNMP's noSuchName, the ordinary end of a walk, and is not reported.
        if (LONG(lParam) != 2)
            ReportOnce(hwnd, kStrReceptionFailure);
        return 0;
    case kMsgSetFailed: {
        char text[64];
        std::snprintf(text, sizeof text, "WM_COMMSETERROR: %d - %lu", int(wParam), static_cast<unsigned long>(lParam));
        HANDYTRACE(text, "OLFPREDUNDANCYWNDPROC");
        FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
        return 0;
    }
    case kMsgOther:
    case kMsgSetDone:
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, int(wParam));
        return 0;
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        // Covers the ids up to kFpDisable, including the buttons hidden at creation.
        if (wParam)
            devwin::ShowChildren(hwnd, 1, kFpDisable);
        break;
    case WM_DESTROY:
        // Windows may give the same handle to a later window, which would otherwise start with
        // this one's count and pending choice.
        gKept.erase(hwnd);
        EndWindow(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
