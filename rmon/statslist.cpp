// The statistics list: the probe's statistics entries whose data source is
// one interface, each with its owner; View opens the entry's statistics.
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>

#include "rmon.h"

namespace rmon {

namespace {

// Walks one statistics table of the probe row by row and lists the rows whose data source is this
// window's interface. CreateStatsListWindow starts the first request. Each value message then
// fills one field of a shared Row block, and each completion tests that row, clears it and asks
// for the next, until the end message arrives. The block's handle, the interface, the device
// record and the poll class live in the window's extra bytes, so they must be set before the first
// request. View reads the entry number back from the selected line's text.
constexpr int kCommClass = 0; // long
constexpr int kRowHandle = 6; // word
constexpr int kIfIndex = 8;   // word
constexpr int kRecord = 10;   // long
constexpr int kFailed = 12;   // word: the failure of this walk was shown

enum : int { kBanner = 0, kHelp = 1, kCancel = 2, kList = 3, kHead = 4, kView = 6, kIfLabel = 7, kIfText = 8 };

constexpr UINT kComplete = 2095, kEnd = 2096;
constexpr uint32_t kSourceArcs = 49;

#pragma pack(push, 1)
// One table row, gathered over several value messages. Packed, it comes to 4 + 49 * 4 + 4 + 128 =
// 332 bytes. A sourceCount of 0 means no usable data source.
struct Row {
    uint32_t sourceCount;
    uint32_t source[kSourceArcs];
    int32_t index;
    char owner[128];
};
#pragma pack(pop)
static_assert(sizeof(Row) == 332, "the row buffer is 332 bytes");

// The attribute numbers differ from those of the ring table, so onValue can serve both walks with
// one switch.
const PollAttribute kEtherAttributes[] = {
    {1, "etherStatsIndex", nullptr, 0, 0},
    {2, "etherStatsDataSource", nullptr, 0, 0},
    {3, "etherStatsOwner", nullptr, 0, 0},
};
const PollAttribute kRingAttributes[] = {
    {4, "tokenRingMLStatsIndex", nullptr, 0, 0},
    {5, "tokenRingMLStatsDataSource", nullptr, 0, 0},
    {6, "tokenRingMLStatsOwner", nullptr, 0, 0},
};
// Both walks name the same messages, so the window procedure handles either table alike.
const PollRequestDef kEtherWalk = {3000, "RMON_STATSLS", 0, kComplete, kMsgValue, kMsgOther, kEnd, kEtherAttributes,
                                   3};
const PollRequestDef kRingWalk = {4400, "RMON_TRSTATSLS", 0, kComplete, kMsgValue, kMsgOther, kEnd, kRingAttributes,
                                  3};

// ifIndex.n: the data source of an entry that watches interface n.
const uint32_t kIfIndexPrefix[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 1};

DeviceRecord* recordOf(HWND hwnd) { return static_cast<DeviceRecord*>(GetWindowPtr(hwnd, kRecord)); }
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kCommClass)); }
int32_t ifIndexOf(HWND hwnd) { return int32_t(GetWindowWord(hwnd, kIfIndex)); }

// An interface without a slot counts as not ring, so its walk and its View take the Ethernet side.
bool isRing(HWND hwnd) {
    const InterfaceSlot* slot = SlotOf(recordOf(hwnd), ifIndexOf(hwnd));
    return slot && slot->ifType == 9;
}
const PollRequestDef& walkOf(HWND hwnd) { return isRing(hwnd) ? kRingWalk : kEtherWalk; }

HGLOBAL rowHandle(HWND hwnd) { return static_cast<HGLOBAL>(GetWindowWord(hwnd, kRowHandle)); }

// Stores one column of the current row. The block is locked only for the length of the call, and a
// null value leaves its field as the last clearing left it, zero.
void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    Row* row = static_cast<Row*>(GlobalLock(rowHandle(hwnd)));
    if (!row || !value) {
        GlobalUnlock(rowHandle(hwnd));
        return;
    }
    switch (attr) {
    case 1:
    case 4:
        row->index = int32_t(NumberValue(value));
        break;
    case 2:
    case 5: {
        const auto* v = reinterpret_cast<const AttributeValueOid*>(value);
        // A data source longer than the field is not kept and matches no
        // interface.
        if (v->count <= kSourceArcs) {
            row->sourceCount = v->count;
            std::memcpy(row->source, v->subids, v->count * sizeof(uint32_t));
        } else {
            row->sourceCount = 0;
        }
        break;
    }
    case 3:
    case 6:
        CopyStringValue(value, row->owner, sizeof row->owner);
        break;
    default:
        break;
    }
    GlobalUnlock(rowHandle(hwnd));
}

// True only for exactly the ten-arc prefix followed by the interface number. For interface 2 that
// is 11 arcs, 1.3.6.1.2.1.2.2.1.1.2. A cleared row has a count of 0 and cannot match.
bool watchesInterface(const Row& row, int32_t ifIndex) {
    constexpr uint32_t n = sizeof kIfIndexPrefix / sizeof kIfIndexPrefix[0];
    return row.sourceCount == n + 1 && std::memcmp(row.source, kIfIndexPrefix, sizeof kIfIndexPrefix) == 0 &&
           row.source[n] == uint32_t(ifIndex);
}

// Runs once a row's values are in. A row of another interface is dropped, but the walk goes on
// either way.
void onComplete(HWND hwnd) {
    Row* row = static_cast<Row*>(GlobalLock(rowHandle(hwnd)));
    if (!row)
        return;
    if (watchesInterface(*row, ifIndexOf(hwnd))) {
        char line[160];
        // The index leads the line because onView parses it from there to know which entry to
        // open.
        std::snprintf(line, sizeof line, "%d\t%s", row->index, row->owner);
        SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        // With nothing selected yet, the first match is selected and View enabled; later matches
        // leave the user's selection alone.
        if (SendDlgItemMessage(hwnd, kList, LB_GETCURSEL, 0, 0) == LB_ERR) {
            SendDlgItemMessage(hwnd, kList, LB_SETCURSEL, 0, 0);
            EnableWindow(GetDlgItem(hwnd, kView), TRUE);
        }
    }
    // Without this, a column the next row fails to deliver would keep this row's value, and a
    // stale data source could list the wrong entry.
    std::memset(row, 0, sizeof *row);
    GlobalUnlock(rowHandle(hwnd));
    StartPollRequest(classOf(hwnd), hwnd, walkOf(hwnd), 0, nullptr, 1, nullptr);
}

void onEnd(HWND hwnd, LONG status) {
    // A probe that cannot be read is not an empty table: say so, once.
    if (!isNormalEnd(status) && !GetWindowWord(hwnd, kFailed)) {
        // Set before the box is shown, so another failed end handled meanwhile finds it set. The
        // word starts at zero because Windows clears extra window bytes.
        SetWindowWord(hwnd, kFailed, 1);
        FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
    }
}

void onView(HWND hwnd) {
    LRESULT at = SendDlgItemMessage(hwnd, kList, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR)
        return;
    // As large as the buffer onComplete builds lines in, so any listed line fits with its
    // terminator.
    char line[160] = {};
    SendDlgItemMessage(hwnd, kList, LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(line));
    int32_t entry = HANDYTEXTTOLONG(line);
    HWND window = isRing(hwnd)
                      ? CreateTokenRingStatisticsWindow(0, g_instance, entry, 10, 60, recordOf(hwnd), ifIndexOf(hwnd))
                      : CreateStatisticsWindow(0, g_instance, entry, 10, 60, recordOf(hwnd), ifIndexOf(hwnd));
    HANDYNEWCHILDWINDOW(hwnd, window);
    ShowNewWindow(hwnd, window);
}

// View starts disabled and stays so until onComplete lists a first entry.
const ChildControl kChildren[] = {
    {kHead, nullptr, "Index           Owner", 10, 70, 310, 16, 0},
    {kIfLabel, nullptr, "Interface:", 10, 50, 70, 16, 0},
    {kIfText, nullptr, "", 80, 50, 200, 16, 0},
    {kList, "listbox", "", 10, 87, 310, 100, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS},
    {kCancel, "button", "Cancel", 272, 208, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kHelp, "button", "Help", 272, 183, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kView, "button", "View", 190, 208, 80, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
};

bool createChildren(HWND hwnd, DeviceRecord* record, int32_t ifIndex) {
    if (!TITLECREATEDEVICE(g_instance, hwnd, 0, 0, 0, kBanner, record->agent.ip, 0, record->community, "sysName"))
        return false;
    ChildLook look;
    look.labelBack = RGB(255, 255, 255);
    look.headId = kHead;
    look.headText = RGB(0, 0, 0x80);
    if (!CreateChildControls(hwnd, g_instance, kChildren, look))
        return false;
    static const int tabs[] = {32};
    SetUpList(hwnd, kList, tabs, 1, 400);
    SetInterfaceText(hwnd, kIfText, record, ifIndex);
    return true;
}

} // namespace

// Returns 0 when the record is null or any step fails, destroying a window already made. On
// success the window is still hidden and the list empty: rows arrive later as messages, and
// showing it is left to the caller.
HWND CreateStatsListWindow(HWND parent, HINSTANCE instance, int32_t ifIndex, int x, int y, DeviceRecord* record) {
    if (!record)
        return 0;
    HWND hwnd = CreateWindow("RMONStatsList", "RMON Statistics List", WS_POPUPWINDOW | WS_DLGFRAME, x, y, 350, 255,
                             parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    // WM_DESTROY hands this word to FreeRowBlock even when creation stops early, so it holds zero
    // until there is a block.
    SetWindowWord(hwnd, kRowHandle, 0);
    SetWindowWord(hwnd, kIfIndex, WORD(ifIndex));
    SetWindowPtr(hwnd, kRecord, record);
    if (!createChildren(hwnd, record, ifIndex)) {
        DestroyWindow(hwnd);
        return 0;
    }
    // Needs the banner control, so createChildren must have run first.
    if (!OpenProbeClass(hwnd, GetDlgItem(hwnd, kBanner), record, kCommClass)) {
        DestroyWindow(hwnd);
        return 0;
    }
    // Zeroed, so the first row starts as empty as the later ones that onComplete clears.
    HGLOBAL row = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Row));
    if (!row) {
        FAULTSHOWID(instance, kStrLowMemory, hwnd);
        DestroyWindow(hwnd);
        return 0;
    }
    // Must precede the request below, since onValue and onComplete reach the row only through this
    // word.
    SetWindowWord(hwnd, kRowHandle, WORD(row));
    uint32_t zero = 0;
    // The first request passes a single 0 as its start; those made by onComplete pass none.
    StartPollRequest(classOf(hwnd), hwnd, walkOf(hwnd), 1, &zero, 1, nullptr);
    return hwnd;
}

LRESULT CALLBACK RMONSTATSLISTWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kComplete:
        onComplete(hwnd);
        return 0;
    case kEnd:
        onEnd(hwnd, LONG(lParam));
        return 0;
    case WM_COMMAND:
        if (wParam == kView)
            onView(hwnd);
        else if (wParam == kHelp)
            HANDYSHOWHELP(hwnd, 117, "rmon");
        else if (wParam == kCancel)
            DestroyWindow(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            ShowChildren(hwnd, 0, 8);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        // The class is closed before the row block goes, as value messages write into that block.
        CloseClass(hwnd, kCommClass);
        FreeRowBlock(hwnd, kRowHandle);
        HANDYCLOSEHELP(hwnd, "rmon");
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
