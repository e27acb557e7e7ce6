// The status window's board controls, the backplane-bus (HLM) span that
// joins token ring boards on the picture and its edit dialog, and the
// management actions of the board and port menus: the port walks under
// the "WAITING" dialog, board automode, locking the ports, and the search
// for a source address with the flashing of the port found.
#include <faultlib.h>
#include <handylib.h>
#include <torv.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "cells.h"
#include "status.h"

namespace brk3 {

using templatechain::ReplyValue;

namespace {

// A stored handle can be nonzero after its window was destroyed, so both tests are needed before a
// message is sent to it.
bool isOpen(HWND hwnd) { return hwnd && IsWindow(hwnd); }

// The search's notice, blue, under the chassis.
constexpr char kFlashNotice[] = "Source Ports are Flashing. Click to stop.";

} // namespace

// Errors is the one view that also depends on the counter kind: kind 15 gives mode 2 and the other
// kinds give 5, the mode that Protocol and Framesize share.
WORD ViewModeForNewBoard(HWND hwnd) {
    switch (GetWindowWord(hwnd, kWordView)) {
    case kViewErrors:
        return GetWindowWord(hwnd, kWordKind) == kKindCollisions ? 2 : 5;
    case kViewProtocol:
    case kViewFramesize:
        return 5;
    case kViewLoad:
        return 1;
    case kViewPortType:
        return 4;
    default:
        return 0;
    }
}

// Only slots whose bit differs from the last applied mask are touched, so board replies can pass
// the same mask again without recreating controls. From 0x05 to 0x06, slot 1 is destroyed, slot 2
// is created and slot 3 keeps its control.
void SyncBoardControls(HWND hwnd, BYTE mask) {
    const BYTE old = HANDYGETWINDOWBYTE(hwnd, kByteSlotMask);
    // Stored before the loop: a slot whose control could not be created is not tried again, nor
    // its box shown again, until its bit changes.
    HANDYSETWINDOWBYTE(hwnd, kByteSlotMask, mask);
    for (int s = 1; s <= kSlots; ++s) {
        const BYTE bit = BYTE(1u << (s - 1));
        if ((old & bit) == (mask & bit))
            continue;
        if (mask & bit) {
            // The control's number is the slot less one, as BoardControl expects. Each further
            // slot lies 27 units lower from 201, so slot 3 is placed at 147.
            HWND c = TORVCREATEBOARD(LibraryOf(hwnd), hwnd, WORD(s - 1), 201 - 27 * (s - 1), 66, WORD(s),
                                     TORV_CALLER_BRK3, 0);
            if (!c) {
                ShowFailure(hwnd, kStrCantCreateChild);
                continue;
            }
            // The mode is set while the control is still hidden, so it first appears in the
            // window's current view.
            TORVSETVIEWMODE(c, ViewModeForNewBoard(hwnd));
            ShowWindow(c, SW_SHOWNA);
        } else if (HWND c = BoardControl(hwnd, s - 1)) {
            DestroyWindow(c);
        }
    }
}

// `id` counts from 0. With the extra port noted, slot 1 reporting 12 ports gets 13, and the added
// one, index 12, is put in state 20.
void ShowExtraPortCount(HWND hwnd, int id, DWORD count) {
    HWND c = BoardControl(hwnd, id);
    if (!c)
        return;
    if (id == 0 && GetWindowWord(hwnd, kWordExtraPort)) {
        TORVSETPORTCOUNT(c, WORD(count + 1));
        TORVSETPORTSTATE(c, WORD(count), 20);
    } else {
        TORVSETPORTCOUNT(c, WORD(count));
    }
}

// ---- The backplane-bus span ----------------------------------------------------

void EditBus(HWND hwnd, WORD slot) {
    if (slot <= 1 || slot > kSlots)
        return;
    // S is a slot number, but the getters count boards from 0, so id S is the board after the
    // edited one. For slot 4, ids 4, 3 and 2 are read, which are slots 5, 4 and 3. Slot 1 is
    // refused above because its third id would be -1.
    const int S = slot;
    // The ring goes on above (up) or below (down) the three boards shown.
    WORD up = 0, down = 0;
    // The scan moves outward until a bypass of 0 ends it or a board with bypass 1 and right side 2
    // sets `up`; boards matching neither are passed over. The loop below mirrors it with the left
    // side, starting at S - 2.
    for (int id = S; id <= kSlots; ++id) {
        const WORD bypass = GET_HLM_BYPASS(hwnd, id);
        if (bypass == 0)
            break;
        if (bypass == 1 && GET_HLM_RIGHT(hwnd, id) == 2) {
            up = 1;
            break;
        }
    }
    for (int id = S - 2; id >= 0; --id) {
        const WORD bypass = GET_HLM_BYPASS(hwnd, id);
        if (bypass == 0)
            break;
        if (bypass == 1 && GET_HLM_LEFT(hwnd, id) == 2) {
            down = 1;
            break;
        }
    }
    WORD record[TORV_HLMRECORD_WORDS] = {};
    record[0] = WORD(S);
    // Pass k = 1 is the edited board, so its left, right and bypass land in words 4, 5 and 6, the
    // words compared after the dialog.
    for (int k = 0; k < 3; ++k) {
        const int id = S - k;
        record[1 + 3 * k] = GET_HLM_LEFT(hwnd, id);
        record[2 + 3 * k] = GET_HLM_RIGHT(hwnd, id);
        record[3 + 3 * k] = GET_HLM_BYPASS(hwnd, id);
        record[10 + k] = GET_HLM_STATE(hwnd, id);
        record[15 + 3 * k] = GET_HLM_BYPASSLINE(hwnd, id);
        record[16 + 3 * k] = GET_HLM_LEFTARC(hwnd, id);
        record[17 + 3 * k] = GET_HLM_RIGHTARC(hwnd, id);
    }
    record[13] = up;
    record[14] = down;
    // Kept before the dialog gets the record, since these words are compared afterwards to find
    // what was changed.
    const DWORD left = record[4], right = record[5], bypass = record[6];
    if (!TORVEDITHLM(LibraryOf(hwnd), hwnd, record))
        return;
    const BYTE s = BYTE(S);
    if (record[6] != bypass) {
        const DWORD v = record[6];
        SendTemplateSet(hwnd, BannerOf(hwnd), kTplBusBypass, &v, LibraryOf(hwnd), s, 0);
    }
    // A side that read 3 before the dialog is never sent, whatever the record holds afterwards.
    if (left != 3 && record[4] != left) {
        const DWORD v = record[4];
        SendTemplateSet(hwnd, BannerOf(hwnd), kTplBusLeft, &v, LibraryOf(hwnd), s, 0);
    }
    if (right != 3 && record[5] != right) {
        const DWORD v = record[5];
        SendTemplateSet(hwnd, BannerOf(hwnd), kTplBusRight, &v, LibraryOf(hwnd), s, 0);
    }
}

// ---- Port walks ------------------------------------------------------------------

namespace {

// Runs the "WAITING" dialog over the walk; whatever ends it (the last
// answer, a failure, the user) the walk is over once it returns.
void waitForWalk(HWND hwnd, WORD templ) {
    {
        // The inner scope unlocks the table before the modal dialog starts, so the block does not
        // stay locked for the length of the walk.
        TableLock table(hwnd);
        if (table)
            table->walkTemplate = uint8_t(templ - 400);
    }
    // The dialog's own message loop delivers the replies to the window, so WalkReply advances the
    // walk while this call is still blocked.
    DialogBox(LibraryOf(hwnd), "WAITING", hwnd, reinterpret_cast<DLGPROC>(B3WAITINGDLGPROC));
    SetWindowWord(hwnd, kWordWaiting, 0);
    // The window may have been destroyed while the dialog ran; its table is then left alone.
    if (!IsWindow(hwnd))
        return;
    TableLock table(hwnd);
    if (table)
        table->walkTemplate = 0;
}

// Slot and port come from the window bytes, so callers must store them before calling.
bool sendWalkSet(HWND hwnd, WORD templ, DWORD value) {
    const BYTE slot = HANDYGETWINDOWBYTE(hwnd, kByteWalkSlot), port = HANDYGETWINDOWBYTE(hwnd, kByteWalkPort);
    return SendTemplateSet(hwnd, BannerOf(hwnd), templ, &value, LibraryOf(hwnd), slot, port);
}

// Gives 0 when no walk runs, which matches neither walk template, so late walk replies are
// dropped.
WORD walkTemplate(HWND hwnd) {
    TableLock table(hwnd);
    return table && table->walkTemplate ? WORD(400 + table->walkTemplate) : 0;
}

} // namespace

void StartStationWalk(HWND hwnd, WORD slot, DWORD value) {
    if (slot < 1 || slot > kSlots || !BoardControl(hwnd, slot - 1))
        return;
    HANDYSETWINDOWBYTE(hwnd, kByteWalkSlot, BYTE(slot));
    HANDYSETWINDOWBYTE(hwnd, kByteWalkPort, 1);
    if (sendWalkSet(hwnd, kTplStationWalk, value))
        waitForWalk(hwnd, kTplStationWalk);
}

void StartRingWalk(HWND hwnd, WORD slot, DWORD value) {
    HWND c = slot >= 1 && slot <= kSlots ? BoardControl(hwnd, slot - 1) : 0;
    if (!c)
        return;
    // The ring ports are the board's last two: with 14 ports the walk sets 13, then 14. The upper
    // limit exists because the port is kept in a byte.
    const WORD n = TORVGETPORTCOUNT(c);
    if (n < 2 || n > 255)
        return;
    HANDYSETWINDOWBYTE(hwnd, kByteWalkSlot, BYTE(slot));
    HANDYSETWINDOWBYTE(hwnd, kByteWalkPort, BYTE(n - 1));
    if (sendWalkSet(hwnd, kTplRingWalk, value))
        waitForWalk(hwnd, kTplRingWalk);
}

// Clearing the walk template makes later replies of this walk go unheeded. waitForWalk clears the
// same fields again once the dialog returns, which changes nothing.
void EndWalk(HWND hwnd) {
    HWND dialog = static_cast<HWND>(GetWindowWord(hwnd, kWordWaiting));
    SetWindowWord(hwnd, kWordWaiting, 0);
    {
        TableLock table(hwnd);
        if (table)
            table->walkTemplate = 0;
    }
    if (isOpen(dialog))
        SendMessage(dialog, kMsgEndWaiting, 0, 0);
}

void WalkReply(HWND hwnd, WORD templ, const uint8_t* values) {
    // Only the answer to the walk's own set goes on with it.
    if (walkTemplate(hwnd) != templ)
        return;
    HWND c = BoardControl(hwnd, HANDYGETWINDOWBYTE(hwnd, kByteWalkSlot) - 1);
    const int count = c ? TORVGETPORTCOUNT(c) : 0;
    // A station walk leaves out the two ring ports: of 14 ports it ends at 12. If the control has
    // gone, the count is 0 and the walk ends.
    const int bound = templ == kTplStationWalk && c && TORVHASRINGPORTS(c) ? count - 2 : count;
    const BYTE port = HANDYGETWINDOWBYTE(hwnd, kByteWalkPort);
    if (port < bound && port < 255) {
        HANDYSETWINDOWBYTE(hwnd, kByteWalkPort, BYTE(port + 1));
        // The value comes from the reply just received, so it is carried from port to port without
        // being stored in the window.
        if (!sendWalkSet(hwnd, templ, values ? ReplyValue(values, 0) : 0))
            EndWalk(hwnd);
    } else {
        EndWalk(hwnd);
    }
}

void AskAutomode(HWND hwnd, WORD slot) {
    if (MessageBox(hwnd, "Do you want to set board to AUTOMODE ?", "Board AUTOMODE", MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    const DWORD value = 2;
    SendTemplateSet(hwnd, BannerOf(hwnd), kTplAutomode, &value, LibraryOf(hwnd), BYTE(slot), 0);
}

void AskLockOrUnlock(HWND hwnd) {
    const bool locked = HANDYGETWINDOWBYTE(hwnd, kByteLock) == 2;
    if (MessageBox(hwnd, locked ? "Locked! Do you want to Unlock?" : "NOT Locked! Are you sure you want to Lock?",
                   "Lock/Unlock Ports", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The lock byte is not changed here; it follows when the set's echo or the cycle's own read
    // arrives.
    const DWORD value = locked ? 1 : 2;
    if (SendTemplateSet(hwnd, BannerOf(hwnd), kTplLock, &value, LibraryOf(hwnd), 0, 0)) {
        TableLock table(hwnd);
        // The cycle reads the same template, so this count is what identifies an echo that is not
        // the chain's answer. The limit keeps the byte from wrapping to 0.
        if (table && table->lockSets < 255)
            ++table->lockSets;
    }
}

// ---- The source address search ---------------------------------------------------

void SearchSourceAddress(HWND hwnd, const char* text) {
    BYTE mac[6] = {};
    if (!HANDYPARSEMAC(text, mac))
        return;
    if (!templatechain::SendTemplateGet(hwnd, BannerOf(hwnd), LibraryOf(hwnd), HANDYMAPCODE(kMapCodeSet),
                                        kTplSourceAddress, mac)) {
        ShowFailure(hwnd, kStrSearchNotSent);
        return;
    }
    // Counted only once the request is sent; a reply with no search awaited is ignored.
    TableLock table(hwnd);
    if (table && table->searches < 255)
        ++table->searches;
}

void SourceAddressReply(HWND hwnd, const uint8_t* values) {
    const BYTE b = values[0], p = values[1];
    HWND c = b >= 1 && b <= kSlots ? BoardControl(hwnd, b - 1) : 0;
    // Board and port count from 1 in the reply, and a board without a control here is reported as
    // not found too.
    if (!c || p < 1 || p > TORVGETPORTCOUNT(c)) {
        MessageBox(hwnd, "Source Address Not Found", "Find Source Address", MB_OK | MB_ICONINFORMATION);
        return;
    }
    TORVFLASHPORT(c, WORD(p - 1), 1);
    // A further search may succeed while the notice is still up; the existing one is then reused.
    if (!GetDlgItem(hwnd, kIdFlashNotice)) {
        HWND notice = CreateWindow("helvtext", kFlashNotice, WS_CHILD, 41, 329, 300, 14, hwnd,
                                   HMENU(kIdFlashNotice), LibraryOf(hwnd), nullptr);
        if (notice) {
            WIDGSETTEXTCOLOR(notice, RGB(0, 0, 255));
            ShowWindow(notice, SW_SHOWNA);
            UpdateWindow(notice);
        }
    }
    // With the capture set, a click over a board control also reaches this window, where it can
    // end the flashing.
    SetCapture(hwnd);
    HANDYSETWINDOWBYTE(hwnd, kByteFlashing, 1);
}

bool StopSourceFlashing(HWND hwnd) {
    if (!HANDYGETWINDOWBYTE(hwnd, kByteFlashing))
        return false;
    BOOL flag = TRUE;
    StopFlashingPorts(hwnd, &flag, kIdFlashNotice);
    HANDYSETWINDOWBYTE(hwnd, kByteFlashing, 0);
    return true;
}

} // namespace brk3


