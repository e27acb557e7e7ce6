// The bus connection dialog "RICHLM" ("RIC Configuration"): a repeater
// board's connection through its RIC to network B or C, or stand-alone.
// The status window opens it for a board's item 100 and, when the user
// chose another connection, sets the board's "hlmConnect"; the picture and
// the board maps follow once the agent has accepted (statuspoll.cpp, on
// the set's own done message), so a refused set leaves the panel as the
// device has it.
#include <devwin.h>
#include <handylib.h>
#include <qvalink.h>
#include <torv.h>

#include <cstring>

#include "bridge.h"
#include "orln.h"
#include "status.h"

namespace orln {

namespace {

constexpr int kConnectB = 100, kConnectC = 101, kStandAlone = 102, kOk = 103, kCancel = 104, kCurrent = 106;
constexpr WORD kCodeB = 6, kCodeC = 7, kCodeStandAlone = 8;

// The dialog works on a library-wide copy of the caller's record.
BusConnection gConnection = {};

} // namespace

bool AskBusConnection(HINSTANCE instance, HWND owner, BusConnection FAR* connection) {
    if (!connection)
        return false;
    gConnection = *connection;
    if (DialogBox(instance, "RICHLM", owner, RICHLMCONNECTIONSDLGPROC) != 1 || gConnection.code == connection->code)
        return false;
    connection->code = gConnection.code;
    return true;
}

void ChangeBusConnection(HWND hwnd, WORD slot) {
    const WORD network = BoardNetworkIndexOf(hwnd, slot);
    HWND board = BoardControl(hwnd, int(slot) - 1);
    const CommClass cls = static_cast<CommClass>(GetWindowLong(hwnd, kLongCommClass));
    if (network == kNetACommunity || !board || !cls)
        return;  // a board of network A has no bus connection to choose
    BusConnection connection = {slot, TORVGETHLMSTATE(board)};
    if (!AskBusConnection(g_instance, hwnd, &connection))
        return;
    char community[kCommunitySize] = {};
    CommunityOf(hwnd, kDeviceCommunity, community);
    SETCOMMUNITYNAME(cls, community);
    const uint32_t at = slot;
    if (!SET(cls, hwnd, "hlmConnect", 1, uint32_t(connection.code - 5), 1, &at, kMsgBusSetDone, 3405))
        return;
    devwin::LockedRow<StatusRecord> rec(hwnd, kWordModuleRecord);
    if (rec.row) {
        rec.row->busSetSlot = slot;
        rec.row->busSetCode = connection.code;
        rec.row->busSetOldIndex = network;
    }
}

} // namespace orln

using namespace orln;

BOOL FAR PASCAL RICHLMCONNECTIONSDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: {
        HWND board = BoardControl(GetParent(dialog), int(gConnection.slot) - 1);
        const WORD state = board ? TORVGETHLMSTATE(board) : 0;
        switch (state) {
        case kCodeB:
            CheckRadioButton(dialog, kConnectB, kStandAlone, kConnectB);
            SetDlgItemText(dialog, kCurrent, "B");
            break;
        case kCodeC:
            CheckRadioButton(dialog, kConnectB, kStandAlone, kConnectC);
            SetDlgItemText(dialog, kCurrent, "C");
            break;
        case kCodeStandAlone:
            CheckRadioButton(dialog, kConnectB, kStandAlone, kStandAlone);
            SetDlgItemText(dialog, kCurrent, "SA");
            break;
        default:
            HANDYTRACE("RICHLM: the board's bus state is none of B, C and stand-alone", "WM_INITDIALOG");
            break;
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (WORD(wParam)) {
        case kConnectB:
        case kConnectC:
        case kStandAlone:
            CheckRadioButton(dialog, kConnectB, kStandAlone, int(WORD(wParam)));
            gConnection.code = WORD(kCodeB + (WORD(wParam) - kConnectB));
            return TRUE;
        case kOk:
        case IDOK:
            EndDialog(dialog, 1);
            return TRUE;
        case kCancel:
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DESTROY:
        return TRUE;
    default:
        return FALSE;
    }
}
