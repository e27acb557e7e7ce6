// The port association window: which of the module's first two ports is
// the repeater port (1.6.2.7.4.0: 5 port 2 the repeater port, 6 port 1),
// and the user's choice sent to the device. The choice is refused while
// either of the two ports belongs to an enabled redundancy circuit.
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <templatechain.h>
#include <title.h>

#include <cstring>

#include "brk3.h"

namespace brk3 {

using templatechain::ReplyValue;

namespace {

// Window extra bytes.
constexpr int kByteSlot = 0;
constexpr int kByteSecondCircuit = 1; // port 2's circuit, still to be asked about
constexpr int kWordOutstanding = 2;
constexpr int kWordCircuit = 6;       // the circuit asked about (template 457)
constexpr int kWordHasClass = 8;
constexpr int kLongClass = 10;

constexpr WORD kTplAssociation = 455, kTplMembership = 456, kTplCircuitEnable = 457;

enum : int {
    kIdBanner = 2,
    kIdOk = 3,
    kIdHelp = 4,
    kIdPort2Repeater = 5, // port 1 not available, port 2 the repeater port
    kIdPort1Repeater = 6, // port 1 the repeater port, port 2 not available
    kIdCancel = 7,
};

using devwin::ChildControl;
constexpr DWORD kBorder = WS_BORDER | SS_CENTER;
const ChildControl kChildren[] = {
    {8, "helvtext", "Port 1              Port 2", 40, 80, 150, 16, SS_CENTER},
    {kIdPort2Repeater, "button", "", 25, 97, 13, 16, BS_RADIOBUTTON},
    {kIdPort1Repeater, "button", "", 25, 114, 13, 16, BS_RADIOBUTTON},
    {9, "helvtext", "Not Available", 38, 97, 75, 16, kBorder},
    {10, "helvtext", "Repeater", 38, 114, 75, 16, kBorder},
    {11, "helvtext", "Repeater", 112, 97, 75, 16, kBorder},
    {12, "helvtext", "Not Available", 112, 114, 75, 16, kBorder},
    {kIdOk, "button", "OK", 30, 175, 56, 21, BS_PUSHBUTTON},
    {kIdHelp, "button", "Help", 150, 148, 56, 21, BS_PUSHBUTTON},
    {kIdCancel, "button", "Cancel", 150, 175, 56, 21, BS_PUSHBUTTON},
};

HWND bannerOf(HWND hwnd) { return GetDlgItem(hwnd, kIdBanner); }

void countDown(HWND hwnd) {
    const WORD n = GetWindowWord(hwnd, kWordOutstanding);
    SetWindowWord(hwnd, kWordOutstanding, n ? WORD(n - 1) : 0);
}

// The get of `templ`: the circuit for 457, the slot otherwise. A refused
// send is reported and not counted, so the window stays usable.
void request(HWND hwnd, WORD templ) {
    const uint8_t instance[1] = {templ == kTplCircuitEnable ? LOBYTE(GetWindowWord(hwnd, kWordCircuit))
                                                            : HANDYGETWINDOWBYTE(hwnd, kByteSlot)};
    if (!templatechain::SendTemplateGet(hwnd, bannerOf(hwnd), g_instance, HANDYMAPCODE(kMapCodeSet), templ,
                                        instance)) {
        FAULTSHOWID(g_instance, kStrNotResponding, hwnd);
        return;
    }
    SetWindowWord(hwnd, kWordOutstanding, WORD(GetWindowWord(hwnd, kWordOutstanding) + 1));
}

// The checked choice (5 or 6), or 0 when there is none yet.
DWORD choiceOf(HWND hwnd) {
    if (IsDlgButtonChecked(hwnd, kIdPort2Repeater))
        return kIdPort2Repeater;
    if (IsDlgButtonChecked(hwnd, kIdPort1Repeater))
        return kIdPort1Repeater;
    return 0;
}

void check(HWND hwnd, int id) {
    CheckRadioButton(hwnd, kIdPort2Repeater, kIdPort1Repeater, id);
    // OK only once there is a choice to send: the device holds 5 or 6.
    EnableWindow(GetDlgItem(hwnd, kIdOk), choiceOf(hwnd) != 0);
}

void sendChoice(HWND hwnd) {
    const DWORD value = choiceOf(hwnd);
    if (value == 0)
        return;
    SendTemplateSet(hwnd, bannerOf(hwnd), kTplAssociation, &value, g_instance, 0, 0);
}

// Asks about circuit `circuit` (457), or sends the choice when no circuit
// is left to ask about.
void askCircuitOrSend(HWND hwnd, WORD circuit) {
    SetWindowWord(hwnd, kWordCircuit, circuit);
    if (circuit != 0)
        request(hwnd, kTplCircuitEnable);
    else
        sendChoice(hwnd);
}

// The circuit number of one port in 456's reply. The instance byte of
// 457 names circuits 1 to 255: a number no byte holds is no circuit the
// window can ask about, and is taken as none.
WORD circuitOf(const uint8_t* v, size_t at) {
    const uint32_t circuit = v ? ReplyValue(v, at) : 0;
    if (circuit <= 255)
        return WORD(circuit);
    HANDYTRACE("a circuit number out of range", "circuitOf", __LINE__, "b3portas");
    return 0;
}

void onData(HWND hwnd, WORD templ, const uint8_t* v) {
    switch (templ) {
    case kTplAssociation: {
        const uint32_t value = v ? ReplyValue(v, 0) : 0;
        if (value == kIdPort2Repeater || value == kIdPort1Repeater)
            check(hwnd, int(value));
        break;
    }
    case kTplMembership: {
        // Both ports' circuits are asked about, port 1's first.
        const WORD first = circuitOf(v, 0), second = circuitOf(v, 4);
        if (first != 0) {
            HANDYSETWINDOWBYTE(hwnd, kByteSecondCircuit, second != first ? LOBYTE(second) : 0);
            askCircuitOrSend(hwnd, first);
        } else {
            HANDYSETWINDOWBYTE(hwnd, kByteSecondCircuit, 0);
            askCircuitOrSend(hwnd, second);
        }
        break;
    }
    case kTplCircuitEnable:
        if (v && ReplyValue(v, 0) == 2) {
            HANDYSETWINDOWBYTE(hwnd, kByteSecondCircuit, 0);
            FAULTSHOWID(g_instance, kStrCircuitMember, hwnd);
        } else {
            const BYTE next = HANDYGETWINDOWBYTE(hwnd, kByteSecondCircuit);
            HANDYSETWINDOWBYTE(hwnd, kByteSecondCircuit, 0);
            askCircuitOrSend(hwnd, next);
        }
        break;
    default:
        DestroyWindow(hwnd);
        return;
    }
    countDown(hwnd);
}

void onFailure(HWND hwnd, UINT msg, WORD templ) {
    if (templ == kTplMembership || templ == kTplCircuitEnable || templ == kTplAssociation)
        countDown(hwnd);
    // A failed check of the circuits leaves the choice unsent.
    HANDYSETWINDOWBYTE(hwnd, kByteSecondCircuit, 0);
    WORD box = kStrNotResponding;
    if (msg == DORICM_RECVFAIL)
        box = templ == kTplSourceAddress ? kStrSourceNotFound : kStrReceptionFailure;
    else if (msg == DORICM_SETFAIL)
        box = kStrSetFailed;
    FAULTSHOWID(g_instance, box, hwnd);
}

void onCommand(HWND hwnd, int id) {
    switch (id) {
    case kIdOk:
        if (choiceOf(hwnd) != 0)
            request(hwnd, kTplMembership);
        break;
    case kIdPort2Repeater:
    case kIdPort1Repeater:
        check(hwnd, id);
        break;
    case kIdHelp:
        // The window has no topic of its own: the help's contents.
        HANDYSHOWHELP(hwnd, 0, kHelpFile);
        break;
    case kIdCancel:
        PostMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

HWND failCreate(HWND hwnd, WORD box) {
    if (box)
        FAULTSHOWID(g_instance, box, hwnd);
    DestroyWindow(hwnd);
    return 0;
}

} // namespace

HWND B3PORTASSOCIATIONCREATE(HWND parent, HINSTANCE instance, int x, int y, WORD slot, LPCSTR community,
                             const DWORD FAR* address) {
    HWND hwnd = CreateWindow(kPortAssociationClass, "Port Association", WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y,
                             230, 225, parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    if (!TITLECREATEBOARD(g_instance, hwnd, 0, 0, 0, kIdBanner, address, 0, community, "sysName", community, slot,
                          "boardName"))
        return failCreate(hwnd, 0);
    HANDYSETWINDOWBYTE(hwnd, kByteSlot, BYTE(slot));
    const templatechain::BannerAgent agent = templatechain::BannerAgentOf(bannerOf(hwnd));
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, agent.community, &agent.address);
    if (!cls) {
        MessageBox(hwnd, "Can't Create Comm Class", nullptr, MB_OK);
        return failCreate(hwnd, 0);
    }
    SetWindowWord(hwnd, kWordHasClass, 5);
    SetWindowLong(hwnd, kLongClass, LONG(cls));
    if (!devwin::CreateChildControls(hwnd, g_instance, kChildren))
        return failCreate(hwnd, kStrCantCreateChild);
    for (const ChildControl& c : kChildren)
        ShowWindow(GetDlgItem(hwnd, c.id), SW_HIDE);
    EnableWindow(GetDlgItem(hwnd, kIdOk), FALSE);
    request(hwnd, kTplAssociation);
    return IsWindow(hwnd) ? hwnd : 0;
}

} // namespace brk3

extern "C" LRESULT FAR PASCAL B3PORTASSOCIATIONPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    using namespace brk3;
    switch (msg) {
    case WM_COMMAND:
        onCommand(hwnd, int(LOWORD(wParam)));
        return 0;
    case DORICM_DATA:
        onData(hwnd, WORD(wParam), reinterpret_cast<const uint8_t*>(lParam));
        return 0;
    case DORICM_RECVFAIL:
    case DORICM_SETFAIL:
    case DORICM_NORESPONSE:
        onFailure(hwnd, msg, WORD(wParam));
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            devwin::ShowChildren(hwnd, 1, 13);
        break;
    case WM_DESTROY:
        if (GetWindowLong(hwnd, kLongClass))
            devwin::CloseClass(hwnd, kLongClass);
        HANDYCLOSEHELP(hwnd, kHelpFile);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
