// The redundancy window of a third-generation chassis ("Redundancy", class
// "B3RedundancyClass"): ORLN's redundancy window (its controls, menus,
// board-port controls and panel, built here from ORLN's sources) over
// DORIC templates 463 to 474, read as one chain a timer tick: the device
// type, the maximum, a walk of the circuits, the selected circuit's
// polling addresses (a get, then get-nexts), the interval and the test
// time, the board map, a walk of the boards, and the circuit's members
// (a get, then get-nexts) with each member port's role. Every change is a
// template set (480 to 492).
#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <knoblib.h>
#include <pollkit.h>
#include <templatechain.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "b3services.h"
#include "brk3.h"
#include "cells.h"
#include "portchild.h"
#include "redundancy.h"

namespace brk3 {

namespace {

using namespace b3red;

// The library-wide values: the slot and port of the last click on a board
// control (cleared after each port command) and the address prompt's
// buffer, which keeps the last address entered.
WORD gMenuSlot = 0, gMenuPort = 0;
char gAddress[16] = "0.0.0.0";

// Templates whose "Reception Failure." box is up for this outage: bit
// (template - 463); the bit goes with the template's next data reply.
std::map<HWND, DWORD> gReceptionShown;

constexpr const char kCaption[] = "Redundancy";
constexpr WORD kIdle = 475, kFirst = 463, kLast = 474;
constexpr BYTE kEnterpriseArc = BYTE(64999 & 0xFF);  // identifier tails keep one byte an arc

WORD word(HWND h, int at) { return GetWindowWord(h, at); }
void setWord(HWND h, int at, WORD v) { SetWindowWord(h, at, v); }
HWND child(HWND h, int id) { return GetDlgItem(h, id); }

DWORD u32(const BYTE* p) {
    DWORD v = 0;
    std::memcpy(&v, p, 4);
    return v;
}
WORD clampByte(DWORD v) { return WORD(v > 255 ? 255 : v); }

// ---- Failures ----------------------------------------------------------------------
void report(HWND h, int code) {
    WORD id = 0;
    switch (code) {
    case kErrLocalLock: id = kStrLocalLock; break;
    case kErrGlobalLock: id = kStrGlobalLock; break;
    case -3: id = kStrCantCreateTimer; break;
    case -6: id = kStrSetFailed; break;
    case -7: id = kStrReceptionFailure; break;
    case -21:
        id = kStrRdNotResponding;
        setWord(h, kRdWordNoResponse, 1);
        break;
    case -22: id = kStrRdNotSupported; break;
    default: id = kStrSetFailed; break;
    }
    FAULTSHOWID(g_instance, id, h);
}

WORD setFailureText(WORD templ) {
    return templ >= 480 && templ <= 492 ? WORD(kStrRdResetFailed + (templ - 480)) : kStrSetFailed;
}

// ---- The view ----------------------------------------------------------------------
BYTE boardMap(HWND h) { return HANDYGETWINDOWBYTE(h, kRdByteBoardMap); }

// The selected circuit: position in list 1016 + 1; 0 when none is selected.
WORD selectedCircuit(HWND h) {
    const LRESULT at = SendDlgItemMessage(h, orln::kRdCircuits, LB_GETCURSEL, 0, 0);
    return at < 0 || at > 254 ? 0 : WORD(at + 1);
}
// The circuit the walks read: the selected one, circuit 1 when none is.
BYTE walkCircuit(HWND h) {
    const WORD c = selectedCircuit(h);
    return BYTE(c ? c : 1);
}


bool onePlainPlace(DWORD type);
bool isDual(DWORD type) { return (IsDualPortBoardType(type) & 1) != 0; }
LRESULT knob(HWND control, WPARAM code, LPARAM lParam) { return SendMessage(control, WM_COMMAND, code, lParam); }

// A dual-port board's six places: 2 and 5 are plain filler (1), the four
// others its ports, without a role (14).
WORD dualPlaceState(WORD place) { return place == 2 || place == 5 ? KNOBSTATE_PLAIN : KNOBSTATE_NONE; }

// Every board control of the map back to its plain look: the one place of
// a board without selectable ports plain (1), a dual-port board's ports
// without a role (14; its places 2 and 5 keep theirs), every port of any
// other board 14.
void clearBoards(HWND h) {
    const BYTE map = boardMap(h);
    for (WORD slot = 1; slot <= 8; ++slot) {
        HWND control = map & (1u << (slot - 1)) ? PortChild(h, slot) : 0;
        if (!control)
            continue;
        const DWORD type = DWORD(LONG(knob(control, KNOBGETBOARDTYPE, 0)));
        const LRESULT count = knob(control, KNOBGETPORTCOUNT, 0);
        if (onePlainPlace(type)) {
            knob(control, KNOBSETPORTSTATE, MAKELPARAM(1, KNOBSTATE_PLAIN));
            continue;
        }
        for (LRESULT n = 1; n <= count && n <= KNOB_MAX_PORTS; ++n)
            if (!isDual(type) || dualPlaceState(WORD(n)) == KNOBSTATE_NONE)
                knob(control, KNOBSETPORTSTATE, MAKELPARAM(WORD(n), KNOBSTATE_NONE));
    }
}

void clearView(HWND h) {
    setWord(h, kRdWordRefresh, 0);
    SendDlgItemMessage(h, orln::kRdAddresses, LB_RESETCONTENT, 0, 0);
    for (int at : {kRdWordWalkIndex, kRdWordPosition, kRdWordSecondMember, kRdWordMemberBoard, kRdWordMemberPort})
        setWord(h, at, 0);
    clearBoards(h);
}

void showIfDiffers(HWND h, int id, const char* text) {
    HWND field = child(h, id);
    if (!field)
        return;
    char shown[64] = {};
    GetWindowText(field, shown, sizeof shown);
    if (std::strcmp(shown, text) != 0)
        SetWindowText(field, text);
}

// ---- Board controls ------------------------------------------------------------------
bool onePlainPlace(DWORD type) {
    const WORD low = LOWORD(type), high = HIWORD(type);
    for (WORD t : {34, 35, 42, 43, 182, 187, 189, 190, 305, 307, 314})
        if (low == t)
            return true;
    return high == 0 && ((low >= 1 && low <= 12) || (low >= 48 && low <= 63));
}

// Where the control of `slot` goes on a device of `type`; false for none.
bool placeOf(HWND h, DWORD type, WORD slot, POINT* at, DWORD* bits) {
    if (HIWORD(type) != 0)
        return false;
    switch (LOWORD(type)) {
    case 1:
    case 176:
    case 177:
    case 178:
        *at = PortChildPlace(slot, word(h, kRdWordSpacing));
        *bits = 0;
        return true;
    case 16:
        *at = slot == 1 ? POINT{91, 125} : slot == 2 ? POINT{91, 70} : POINT{26, 70};
        *bits = 1;
        return true;
    case 32:
        if (slot > 3)
            return false;
        *at = slot == 1 ? POINT{26, 125} : slot == 2 ? POINT{67, 70} : POINT{124, 70};
        *bits = slot == 1 ? 5 : 1;
        return true;
    default:
        return false;
    }
}

DWORD deviceType(HWND h) { return MAKELONG(word(h, kRdWordTypeLow), word(h, kRdWordTypeHigh)); }

// The board map: a control for each slot that has gained a board, none
// for a slot that has lost its own; the board walk then reads the boards
// of the map, from the first. (A slot emptied since the last map is not
// read: the device has no board there to answer for, and its failure
// would stop the walk on that slot.)
void onBoardMap(HWND h, DWORD value) {
    const BYTE old = boardMap(h), now = BYTE(value & 0xFF);
    setWord(h, kRdWordPosition, 1);
    WORD n = 0;
    for (WORD slot = 1; slot <= 8; ++slot) {
        const BYTE bit = BYTE(1u << (slot - 1));
        if ((now & bit) && !(old & bit)) {
            POINT at{};
            DWORD bits = 0;
            if (placeOf(h, deviceType(h), slot, &at, &bits))
                CreatePortChild(h, slot, at.x, at.y, kPortChildStyle | bits, g_instance);
        } else if (!(now & bit) && (old & bit)) {
            DestroyPortChild(h, slot);
        }
        if ((now & bit) && ++n == 1)
            setWord(h, kRdWordPosition, slot);
    }
    setWord(h, kRdWordCount, n);
    HANDYSETWINDOWBYTE(h, kRdByteBoardMap, now);
    setWord(h, kRdWordWalkIndex, 1);
}

// The board of slot word 16 (template 471): its type and port places on
// its control; then the walk moves on to the next board of the map. A
// slot without a control is read again at the walk's next step.
void onBoard(HWND h, const BYTE* v) {
    const WORD slot = word(h, kRdWordPosition);
    const DWORD ports = u32(v), type = u32(v + 4);
    HWND control = PortChild(h, slot);
    if (!control)
        return;
    if (DWORD(LONG(knob(control, KNOBGETBOARDTYPE, 0))) != type)
        knob(control, KNOBSETBOARDTYPE, LPARAM(LONG(type)));
    const LRESULT count = knob(control, KNOBGETPORTCOUNT, slot);
    if (onePlainPlace(type)) {
        knob(control, KNOBSETPORTCOUNT, 1);
        knob(control, KNOBSETPORTSTATE, MAKELPARAM(1, KNOBSTATE_PLAIN));
    } else if (isDual(type)) {
        if (DWORD(count) != 6) {
            knob(control, KNOBSETPORTCOUNT, 6);
            for (WORD place = 6; place >= 1; --place)
                knob(control, KNOBSETPORTSTATE, MAKELPARAM(place, dualPlaceState(place)));
        }
    } else {
        SetPortChildCount(h, slot, ports);
    }
    const int next = NextBoardSlot(boardMap(h), slot);
    if (next <= 8)
        setWord(h, kRdWordPosition, WORD(next));
}

// ---- The chain -----------------------------------------------------------------------
void endMemberWalk(HWND h) {
    for (int at : {kRdWordWalkIndex, kRdWordPosition, kRdWordSecondMember, kRdWordMemberBoard, kRdWordMemberPort})
        setWord(h, at, 0);
    setWord(h, kRdWordCurrent, kIdle);
}

void sendCurrent(HWND h);

// Sends `templ` with `instance` as a get or a get-next; a refusal ends the
// cycle, so that the next tick starts again.
void send(HWND h, WORD templ, const uint8_t* instance, bool next) {
    HWND banner = child(h, orln::kRdBanner);
    const templatechain::BannerAgent a = templatechain::BannerAgentOf(banner);
    const uint16_t option = HANDYMAPCODE(kMapCodeSet);
    const uint16_t refused =
        next ? DORICGETNEXT(0, g_instance, h, option, &a.address, a.community, MAKEINTRESOURCE(templ), instance, 0)
             : DORICGET(0, g_instance, h, option, &a.address, a.community, MAKEINTRESOURCE(templ), instance, 0);
    if (!refused) {
        setWord(h, kRdWordOutstanding, WORD(word(h, kRdWordOutstanding) + 1));
        return;
    }
    if (!word(h, kRdWordNoResponse)) {
        FAULTSHOWID(g_instance, kStrNotResponding, h);
        setWord(h, kRdWordNoResponse, 1);
    }
    endMemberWalk(h);
}

void sendCurrent(HWND h) {
    const WORD t = word(h, kRdWordCurrent);
    if (t > kLast)
        return;
    const BYTE c = walkCircuit(h);
    uint8_t inst[3] = {0, 0, 0};
    bool next = false;
    switch (t) {
    case 463:
    case 464:
    case 470:
        setWord(h, kRdWordCurrent, WORD(t + 1));
        break;
    case 468:
        // A device of type 32 has no test time of day.
        setWord(h, kRdWordCurrent, deviceType(h) == 32 ? 470 : 469);
        break;
    case 469:
        setWord(h, kRdWordCurrent, 470);
        break;
    case 465: {
        const WORD k = word(h, kRdWordWalkIndex), n = word(h, kRdWordCount);
        if (k >= n) {
            setWord(h, kRdWordWalkIndex, 0);
            setWord(h, kRdWordCurrent, 466);
            sendCurrent(h);
            return;
        }
        inst[0] = BYTE(k + 1);
        setWord(h, kRdWordWalkIndex, WORD(k + 1));
        break;
    }
    case 466:
        if (word(h, kRdWordRefresh))
            clearView(h);
        inst[0] = c;
        setWord(h, kRdWordCurrent, 467);
        break;
    case 467: {
        const WORD n = word(h, kRdWordCount), k = word(h, kRdWordWalkIndex), i = word(h, kRdWordPosition);
        if (k >= n) {
            setWord(h, kRdWordWalkIndex, 0);
            setWord(h, kRdWordCurrent, 468);
            setWord(h, kRdWordPosition, 0);
            if (SendDlgItemMessage(h, orln::kRdAddresses, LB_GETCOUNT, 0, 0) != LRESULT(n))
                SendDlgItemMessage(h, orln::kRdAddresses, LB_RESETCONTENT, 0, 0);
            sendCurrent(h);
            return;
        }
        inst[0] = c;
        inst[1] = BYTE(i == 0 ? 1 : i);
        next = i != 0;
        setWord(h, kRdWordWalkIndex, WORD(k + 1));
        break;
    }
    case 471: {
        const WORD n = word(h, kRdWordCount), k = word(h, kRdWordWalkIndex), s = word(h, kRdWordPosition);
        if (n == 0 || k > n) {
            setWord(h, kRdWordWalkIndex, 0);
            setWord(h, kRdWordCurrent, 472);
            setWord(h, kRdWordPosition, 0);
            sendCurrent(h);
            return;
        }
        inst[0] = BYTE(s);
        setWord(h, kRdWordWalkIndex, WORD(k + 1));
        break;
    }
    case 472:
        if (word(h, kRdWordRefresh)) {
            clearView(h);
            setWord(h, kRdWordCurrent, kIdle);
            return;
        }
        inst[0] = c;
        setWord(h, kRdWordCurrent, 473);
        setWord(h, kRdWordMemberBoard, 0);
        setWord(h, kRdWordMemberPort, 0);
        break;
    case 473: {
        const WORD n = word(h, kRdWordCount), k = word(h, kRdWordWalkIndex), m = word(h, kRdWordPosition),
                   m2 = word(h, kRdWordSecondMember);
        const bool refresh = word(h, kRdWordRefresh) != 0;
        if (n == 0 || k > n || refresh || m == 0xFFFF || m2 == 0xFFFF) {
            if (refresh)
                clearView(h);
            endMemberWalk(h);
            return;
        }
        inst[0] = c;
        inst[1] = BYTE(m == 0 ? 1 : m);
        inst[2] = BYTE(m == 0 ? 1 : m2);
        next = m != 0;
        setWord(h, kRdWordCurrent, 474);
        break;
    }
    case 474:
        inst[0] = BYTE(word(h, kRdWordMemberBoard));
        inst[1] = BYTE(word(h, kRdWordMemberPort));
        setWord(h, kRdWordCurrent, 473);
        break;
    default:
        return;
    }
    send(h, t, inst, next);
}

// An identifier tail of the reply at `p` (count byte, then the arcs) is
// prefix `arcs` followed by c (when `circuit`) and one more arc; that last
// arc into `last`.
bool tailIs(const BYTE* p, std::initializer_list<BYTE> arcs, int circuit, WORD* last) {
    const size_t want = arcs.size() + (circuit >= 0 ? 1 : 0) + 1;
    if (p[0] != want)
        return false;
    size_t at = 1;
    for (BYTE a : arcs)
        if (p[at++] != a)
            return false;
    if (circuit >= 0 && p[at++] != BYTE(circuit))
        return false;
    *last = p[at];
    return true;
}

// The handler of a data reply; false when the reply is not handled (a set's,
// or the window has gone).
bool onData(HWND h, WORD templ, const BYTE* v) {
    if (!v)
        return false;
    const BYTE c = walkCircuit(h);
    char text[32];
    switch (templ) {
    case 463: {
        const DWORD type = u32(v + 33);
        setWord(h, kRdWordTypeLow, LOWORD(type));
        setWord(h, kRdWordTypeHigh, HIWORD(type));
        if (type == 177) {
            report(h, -22);
            DestroyWindow(h);
            return false;
        }
        if (type == 32)
            for (int id : {orln::kRdTimeLabel, orln::kRdTime, orln::kRdTimePop})
                if (HWND w = child(h, id))
                    ShowWindow(w, SW_HIDE);
        return true;
    }
    case 464: {
        const WORD most = clampByte(LOWORD(u32(v)));
        setWord(h, kRdWordCount, most);
        if (!word(h, kRdWordRetryBlock))
            setWord(h, kRdWordRetryBlock, WORD(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(most ? most : 1) * 4)));
        return true;
    }
    case 465: {
        StoreCircuitListValue(h, v);
        const WORD k = word(h, kRdWordWalkIndex);
        char name[22] = {};
        std::memcpy(name, v + 4, 21);
        if (k && child(h, orln::kRdCircuits))
            orln::ShowCircuitName(child(h, orln::kRdCircuits), k - 1, name, u32(v + 25) == 2);
        return true;
    }
    case 466: {
        const WORD n = clampByte(u32(v));
        setWord(h, kRdWordCount, n);
        setWord(h, kRdWordPosition, 0);
        if (SendDlgItemMessage(h, orln::kRdAddresses, LB_GETCOUNT, 0, 0) > LRESULT(n))
            SendDlgItemMessage(h, orln::kRdAddresses, LB_RESETCONTENT, 0, 0);
        if (word(h, kRdWordRefresh)) {
            clearView(h);
            setWord(h, kRdWordCurrent, kIdle);
        }
        return true;
    }
    case 467: {
        if (word(h, kRdWordRefresh)) {
            clearView(h);
            setWord(h, kRdWordCurrent, 468);
            return true;
        }
        const WORD k = word(h, kRdWordWalkIndex), before = word(h, kRdWordPosition);
        WORD i = 0;
        // The tail names this circuit's next address, further on than the
        // last one (an index that does not grow would walk for ever).
        if (k == 0 || !tailIs(v + 4, {kEnterpriseArc, 1, 2, 1, 8, 13}, c, &i) || i <= before) {
            setWord(h, kRdWordWalkIndex, 0);
            setWord(h, kRdWordCurrent, 468);
            return true;
        }
        setWord(h, kRdWordPosition, i);
        HANDYFORMATIPADDRESS(HANDYSWAPLONG(u32(v)), text);
        HWND list = child(h, orln::kRdAddresses);
        const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
        if (count < LRESULT(k)) {
            SendMessage(list, LB_ADDSTRING, 0, LPARAM(text));
            if (k == 1)
                SendMessage(list, LB_SETCURSEL, 0, 0);
        } else if (orln::RedundancyListText(list, k - 1) != text) {
            const LRESULT selected = SendMessage(list, LB_GETCURSEL, 0, 0);
            SendMessage(list, LB_DELETESTRING, WPARAM(k - 1), 0);
            SendMessage(list, LB_INSERTSTRING, WPARAM(k - 1), LPARAM(text));
            SendMessage(list, LB_SETCURSEL, WPARAM(selected), 0);
        }
        return true;
    }
    case 468:
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(u32(v)));
        showIfDiffers(h, orln::kRdInterval, text);
        return true;
    case 469:
        // Six characters as hh:mm:ss; a shorter time as the device gave it.
        orln::FormatTestTime(v, strnlen(reinterpret_cast<const char*>(v), 6), text, sizeof text);
        showIfDiffers(h, orln::kRdTime, text);
        return true;
    case 470:
        onBoardMap(h, u32(v));
        return true;
    case 471:
        onBoard(h, v);
        return true;
    case 472:
        setWord(h, kRdWordCount, clampByte(u32(v)));
        setWord(h, kRdWordPosition, 0);
        if (word(h, kRdWordRefresh)) {
            clearView(h);
            setWord(h, kRdWordCurrent, kIdle);
        }
        return true;
    case 473: {
        if (word(h, kRdWordRefresh)) {
            clearView(h);
            setWord(h, kRdWordCurrent, kIdle);
            return true;
        }
        const WORD before = word(h, kRdWordPosition);
        WORD m = 0, m2 = 0;
        if (tailIs(v + 8, {1, 2, 1, 8, 7}, c, &m) && tailIs(v + 16, {1, 2, 1, 8, 8}, c, &m2) && m > before) {
            setWord(h, kRdWordPosition, m);
            setWord(h, kRdWordSecondMember, m2);
            setWord(h, kRdWordMemberBoard, clampByte(u32(v)));
            setWord(h, kRdWordMemberPort, clampByte(u32(v + 4)));
        } else {
            endMemberWalk(h);
        }
        return true;
    }
    case 474: {
        setWord(h, kRdWordWalkIndex, WORD(word(h, kRdWordWalkIndex) + 1));
        const WORD code = RedundancyRoleCode(LONG(u32(v)), LONG(u32(v + 4)));
        if (HWND control = PortChild(h, word(h, kRdWordMemberBoard)))
            SendMessage(control, WM_COMMAND, KNOBSETPORTSTATE, MAKELPARAM(word(h, kRdWordMemberPort), code));
        return true;
    }
    default:
        return false;
    }
}

bool isRead(WPARAM templ) { return templ >= kFirst && templ <= kLast; }

// A reply of a read lowers the count (a set's reply does not: sets are
// not counted).
void replied(HWND h, WPARAM templ) {
    const WORD n = word(h, kRdWordOutstanding);
    if (isRead(templ) && n)
        setWord(h, kRdWordOutstanding, WORD(n - 1));
}

// The board map of this cycle could not be read: its board walk reads
// nothing (the walk's count and slot would be those the address walk
// left, and ask the device for slot 0).
void noBoardMap(HWND h, WORD templ) {
    if (templ == 470)
        setWord(h, kRdWordCount, 0);
}

void onReceptionFailure(HWND h, WORD templ) {
    noBoardMap(h, templ);
    const WORD t = word(h, kRdWordCurrent);
    if (t == 473 || t == 474) {
        setWord(h, kRdWordCurrent, kIdle);
    } else if (t == 465 || t == 467) {
        if (word(h, kRdWordWalkIndex) < 2) {
            setWord(h, kRdWordWalkIndex, 1);
        } else {
            setWord(h, kRdWordCurrent, WORD(t + 1));
            setWord(h, kRdWordWalkIndex, 0);
        }
    } else if (isRead(templ)) {
        // One box a template an outage: an object the device lacks does not
        // show one every cycle.
        DWORD& shown = gReceptionShown[h];
        const DWORD bit = 1u << (templ - kFirst);
        if (!(shown & bit)) {
            shown |= bit;
            report(h, -7);
        }
    }
    if (word(h, kRdWordCurrent) <= kLast)
        sendCurrent(h);
}

// A set that went unanswered is reported as a read is; only a read's
// moves the chain (a set is not one of its steps).
void onNoResponse(HWND h, WORD templ) {
    if (!word(h, kRdWordNoResponse) && templ != 469)
        report(h, -21);
    if (!isRead(templ))
        return;
    noBoardMap(h, templ);
    // An unanswered member (474 next) ends the member walk as an unanswered
    // port role (473 next) does: its port is not known, and the walk would
    // read the last member's port again, or board 0 port 0 for the first.
    const WORD t = word(h, kRdWordCurrent);
    if (t == 473 || t == 474) {
        setWord(h, kRdWordCurrent, kIdle);
    } else if (t == 465 || t == 467) {
        setWord(h, kRdWordCurrent, WORD(t + 1));
        setWord(h, kRdWordWalkIndex, 0);
    }
    if (word(h, kRdWordCurrent) <= kLast)
        sendCurrent(h);
}

// ---- Commands ------------------------------------------------------------------------
void setTemplate(HWND h, WORD templ, DWORD value, BYTE b0 = 0, BYTE b1 = 0) {
    SendTemplateSet(h, child(h, orln::kRdBanner), templ, &value, g_instance, b0, b1);
}


void askInterval(HWND h) {
    char text[21] = {};
    GetWindowText(child(h, orln::kRdInterval), text, sizeof text);
    LONG value = 0;
    if (orln::PromptSmallNumber(h, kCaption, "Polling Interval:", text, sizeof text, &value))
        setTemplate(h, 481, DWORD(value));
}

void askTestTime(HWND h) {
    char shown[16] = {}, digits[7];
    GetWindowText(child(h, orln::kRdTime), shown, 9);
    if (!orln::PromptTestTime(h, kCaption, shown, digits))
        return;
    char value[6];
    std::memcpy(value, digits, 6);
    SendTemplateSet(h, child(h, orln::kRdBanner), 483, value, g_instance, 0, 0);
}

void addAddress(HWND h, BYTE c) {
    if (EditOneTitle(g_instance, h, gAddress, "Enter I.P. Address", sizeof gAddress, nullptr) != 1)
        return;
    DWORD address = 0;
    if (!HANDYPARSEIPADDRESS(gAddress, &address)) {
        MessageBox(h, gAddress, "Invalid IP address", MB_OK);
        return;
    }
    setTemplate(h, 488, HANDYSWAPLONG(address), c);
}

void deleteAddress(HWND h, BYTE c) {
    HWND list = child(h, orln::kRdAddresses);
    const LRESULT selected = SendMessage(list, LB_GETCURSEL, 0, 0);
    DWORD address = 0;
    if (selected < 0 || !HANDYPARSEIPADDRESS(orln::RedundancyListText(list, selected).c_str(), &address)) {
        MessageBeep(0);
        return;
    }
    setTemplate(h, 489, HANDYSWAPLONG(address), c);
}

bool withRetryBlock(HWND h, WORD c, LONG* read, const LONG* store) {
    HGLOBAL block = static_cast<HGLOBAL>(word(h, kRdWordRetryBlock));
    if (!block || DWORD(c) * 4 > GlobalSize(block))
        return false;
    auto* counts = static_cast<LONG*>(GlobalLock(block));
    if (!counts) {
        report(h, kErrGlobalLock);
        return false;
    }
    if (store)
        counts[c - 1] = *store;
    if (read)
        *read = counts[c - 1];
    GlobalUnlock(block);
    return true;
}

void onCircuitCommand(HWND h, WORD command) {
    const WORD c = selectedCircuit(h);
    if (c == 0)
        return;
    const BYTE b = BYTE(c);
    switch (command) {
    case orln::kRdAdd:
        addAddress(h, b);
        return;
    case orln::kRdDelete:
        deleteAddress(h, b);
        return;
    case orln::kRdRename: {
        // The whole name the circuit has, up to its field's 20 characters:
        // a name cut to a shorter prompt would be written back cut.
        char name[21] = {};
        std::snprintf(name, sizeof name, "%s", orln::RedundancyCircuitName(child(h, orln::kRdCircuits), c).c_str());
        WIDGSETPROMPTLIMIT(h, 20);
        if (WIDGPROMPTTEXT(h, kCaption, "Circuit Name:", name, sizeof name) <= 0)
            return;
        HWND list = child(h, orln::kRdCircuits);
        orln::ShowCircuitName(list, c - 1, name, SendMessage(list, LB_GETITEMDATA, WPARAM(c - 1), 0) == 1);
        if (SendMessage(list, LB_GETCURSEL, 0, 0) < 0)
            SendMessage(list, LB_SETCURSEL, WPARAM(c - 1), 0);
        char value[21] = {};
        std::memcpy(value, name, std::strlen(name));
        SendTemplateSet(h, child(h, orln::kRdBanner), 484, value, g_instance, b, 0);
        return;
    }
    case orln::kRdRetry: {
        LONG stored = 0;
        if (!withRetryBlock(h, c, &stored, nullptr))
            return;
        char text[21] = {};
        std::snprintf(text, sizeof text, "%u", unsigned(WORD(stored)));
        LONG value = 0;
        if (orln::PromptSmallNumber(h, kCaption, "Circuit Retry:", text, sizeof text, &value)) {
            withRetryBlock(h, c, nullptr, &value);
            setTemplate(h, 487, DWORD(value), b);
        }
        return;
    }
    case orln::kRdCircuitReset:
        setTemplate(h, 486, 1, b);
        setWord(h, kRdWordRefresh, 1);
        return;
    case orln::kRdEnable:
    case orln::kRdDisable:
        setTemplate(h, 485, command == orln::kRdEnable ? 2 : 1, b);
        return;
    default:
        return;
    }
}

void onPortCommand(HWND h, WORD command) {
    const WORD slot = gMenuSlot, port = gMenuPort;
    gMenuSlot = gMenuPort = 0;
    const BYTE s = BYTE(slot), p = BYTE(port);
    const bool usable = slot && port && IsPortChildUsable(h, slot, port);
    switch (command) {
    case orln::kRdPrimary:
    case orln::kRdBackup: {
        const WORD c = selectedCircuit(h);
        if (!slot || !port || !PortChild(h, slot) || !c) {
            MessageBeep(0);
            return;
        }
        if (!usable)
            setTemplate(h, 492, c, s, p);
        setTemplate(h, 490, command == orln::kRdPrimary ? 2 : 3, s, p);
        return;
    }
    case orln::kRdNotUsed:
        if (!usable) {
            MessageBeep(0);
            return;
        }
        setTemplate(h, 490, 1, s, p);
        SendMessage(PortChild(h, slot), WM_COMMAND, KNOBSETPORTSTATE, MAKELPARAM(port, KNOBSTATE_NONE));
        return;
    case orln::kRdActivate:
    case orln::kRdDeactivate:
        // Both act on circuit members only.
        if (!usable) {
            MessageBeep(0);
            return;
        }
        setTemplate(h, 491, command == orln::kRdActivate ? 2 : 3, s, p);
        return;
    default:
        return;
    }
}

void onPortClick(HWND h, WORD slot, WORD port) {
    HWND control = PortChild(h, slot);
    if (!control)
        return;
    gMenuSlot = slot;
    gMenuPort = port;
    orln::TrackRedundancyPortMenu(g_instance, h, control, port);
}

void onCommand(HWND h, WORD id, LPARAM lParam) {
    if (id >= 1 && id <= 8) {
        onPortClick(h, id, LOWORD(lParam));
        return;
    }
    switch (id) {
    case orln::kRdCancel:
        DestroyWindow(h);
        return;
    case orln::kRdHelp:
        HANDYSHOWHELP(h, 4282, kHelpFile);
        return;
    case orln::kRdCircuit:
        HANDYTRACKMENU(g_instance, child(h, orln::kRdCircuit), h, "RedundancyCircuitMenu");
        return;
    case orln::kRdReset:
        setTemplate(h, 480, 1);
        setWord(h, kRdWordRefresh, 1);
        return;
    case orln::kRdTest:
        setTemplate(h, 482, 1);
        return;
    case orln::kRdIntervalPop:
        askInterval(h);
        return;
    case orln::kRdTimePop:
        askTestTime(h);
        return;
    case orln::kRdCircuits:
        if (HIWORD(lParam) == LBN_SELCHANGE)
            setWord(h, kRdWordRefresh, 1);
        return;
    case 4000:
        if (HWND w = HWND(LOWORD(lParam)); w && IsWindow(w)) {
            RECT r{};
            GetWindowRect(w, &r);
            setWord(h, kRdWordSpacing, WORD(r.right - r.left));
        }
        if (HIWORD(lParam) == 1)
            setWord(h, kRdWordRefresh, 1);
        return;
    case orln::kRdAdd:
    case orln::kRdDelete:
    case orln::kRdRename:
    case orln::kRdRetry:
    case orln::kRdCircuitReset:
    case orln::kRdEnable:
    case orln::kRdDisable:
        onCircuitCommand(h, id);
        return;
    case orln::kRdPrimary:
    case orln::kRdBackup:
    case orln::kRdNotUsed:
    case orln::kRdActivate:
    case orln::kRdDeactivate:
        onPortCommand(h, id);
        return;
    default:
        return;
    }
}

// ---- Life ------------------------------------------------------------------------------
bool onCreate(HWND h) {
    g_portChildTableWord = kRdWordControlTable;
    setWord(h, kRdWordCurrent, kIdle);
    for (int at : {0, kRdWordOutstanding, kRdWordNoResponse, kRdWordWalkIndex, kRdWordCount, kRdWordRetryBlock,
                   kRdWordPosition, kRdWordHaveClass, kRdWordSecondMember, kRdWordMemberBoard, kRdWordMemberPort,
                   kRdWordTypeLow, kRdWordTypeHigh})
        setWord(h, at, 0);
    SetWindowLong(h, kRdLongCommClass, 0);
    setWord(h, kRdWordRefresh, 1);
    setWord(h, kRdWordControlTable, WORD(LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, kPortChildTableBytes)));
    HANDYSETWINDOWBYTE(h, kRdByteBoardMap, 0);
    setWord(h, kRdWordSpacing, 30);
    setWord(h, kRdWordKnoblib, WORD(LoadBoardPortLibrary(h, "B3RedundancyCreate")));
    return true;
}

// Everything the window holds goes once, each handle cleared as it goes:
// at WM_QUERYENDSESSION, and at WM_DESTROY whatever is left.
void release(HWND h) {
    HANDYSTOPTIMER(h);
    if (HLOCAL table = static_cast<HLOCAL>(word(h, kRdWordControlTable))) {
        DestroyPortChildren(h, boardMap(h));
        LocalFree(table);
        setWord(h, kRdWordControlTable, 0);
    }
    HANDYSETWINDOWBYTE(h, kRdByteBoardMap, 0);
    if (HINSTANCE knoblib = static_cast<HINSTANCE>(word(h, kRdWordKnoblib))) {
        FreeLibrary(knoblib);
        setWord(h, kRdWordKnoblib, 0);
    }
    devwin::CloseClass(h, kRdLongCommClass);
    setWord(h, kRdWordHaveClass, 0);
    setWord(h, kRdWordNoResponse, 0);
    if (HGLOBAL block = static_cast<HGLOBAL>(word(h, kRdWordRetryBlock))) {
        GlobalFree(block);
        setWord(h, kRdWordRetryBlock, 0);
    }
    HANDYCLOSEHELP(h, kHelpFile);
    gReceptionShown.erase(h);
}

} // namespace

HWND B3RedundancyCreate(HINSTANCE instance, HWND parent, int x, int y, LPCSTR community, const DWORD FAR* address) {
    HWND h = CreateWindow(kRedundancyClass, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, 416, 307, parent, 0,
                          instance, nullptr);
    if (!h)
        return 0;
    HWND banner =
        TITLECREATEDEVICE(g_instance, h, 0, 5, 2, orln::kRdBanner, address, 0, community, "sysName");
    if (!banner) {
        DestroyWindow(h);
        return 0;
    }
    AgentAddress agent = {};
    char bannerCommunity[33] = {};
    TITLEGETADDRESS(banner, &agent);
    TITLEGETCOMMUNITY(banner, bannerCommunity);
    bannerCommunity[32] = 0;
    CommClass cls = NEWCOMMCLSSTRUCT(g_instance, bannerCommunity[0] ? bannerCommunity : "tovask", &agent);
    if (!cls) {
        MessageBox(h, "Can't Create Comm Class", nullptr, MB_OK);
        DestroyWindow(h);
        return 0;
    }
    setWord(h, kRdWordHaveClass, 1);
    SetWindowLong(h, kRdLongCommClass, LONG(cls));
    if (!orln::CreateRedundancyControls(h, g_instance, false)) {
        DestroyWindow(h);
        return 0;
    }
    if (HANDYSTARTPOLLTIMER(h)) {
        DestroyWindow(h);
        FAULTSHOWID(g_instance, kStrCantCreateTimer, parent);
        return 0;
    }
    ShowWindow(h, SW_SHOWNORMAL);
    devwin::ShowChildren(h, orln::kRdBanner, orln::kRdCircuits);
    SendMessage(h, WM_TIMER, 0, 0);
    return IsWindow(h) ? h : 0;
}

} // namespace brk3

using namespace brk3;
using namespace brk3::b3red;

extern "C" LRESULT FAR PASCAL B3REDUNDANCYPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        return onCreate(hwnd) ? 0 : -1;
    case WM_PAINT:
        orln::PaintRedundancyPanel(hwnd);
        return 0;
    case WM_TIMER:
        if (word(hwnd, kRdWordCurrent) > kLast && word(hwnd, kRdWordOutstanding) == 0) {
            setWord(hwnd, kRdWordCurrent, kFirst);
            sendCurrent(hwnd);
        }
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, WORD(wParam), lParam);
        return 0;
    case DORICM_DATA:
        replied(hwnd, wParam);
        if (onData(hwnd, WORD(wParam), reinterpret_cast<const BYTE*>(lParam))) {
            setWord(hwnd, kRdWordNoResponse, 0);
            if (auto it = gReceptionShown.find(hwnd); it != gReceptionShown.end())
                it->second &= ~(1u << (WORD(wParam) - kFirst));
            if (word(hwnd, kRdWordCurrent) < kIdle)
                sendCurrent(hwnd);
        }
        return 0;
    case DORICM_RECVFAIL:
        replied(hwnd, wParam);
        if (isRead(wParam))
            onReceptionFailure(hwnd, WORD(wParam));
        return 0;
    case DORICM_SETFAIL:
        if (!word(hwnd, kRdWordNoResponse))
            FAULTSHOWID(g_instance, setFailureText(WORD(wParam)), hwnd);
        return 0;
    case DORICM_NORESPONSE:
        replied(hwnd, wParam);
        onNoResponse(hwnd, WORD(wParam));
        return 0;
    case WM_QUERYENDSESSION:
        // Released already here, once: WM_DESTROY then finds nothing.
        release(hwnd);
        return TRUE;
    case WM_DESTROY:
        release(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
