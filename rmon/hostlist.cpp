// The host and matrix control list window: the hostControlTable and
// matrixControlTable rows that collect on one interface, side by side, the
// creation and removal of such rows, and the host table and matrix windows
// of a selected row. Both sides talk to the host and matrix collector.
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <title.h>
#include <widglib.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "ctlrow.h"
#include "history.h"
#include "hostpage.h"
#include "rmon.h"

namespace rmon {

namespace {

// Byte offsets into the window's extra bytes. The long at 0 fills bytes 0 to 3 and six words
// follow up to byte 15, so a new field must go clear of all of these and of the record pointer at
// 16.
constexpr int kCommClass = 0;   // long
constexpr int kOutage = 4;      // word: a reception failure was shown (beyond the layout's use)
constexpr int kHostRow = 6;     // word
constexpr int kMatrixRow = 8;   // word
constexpr int kIfIndex = 10;    // word
constexpr int kHostFree = 12;   // word: free hostControlIndex candidate
constexpr int kMatrixFree = 14; // word: free matrixControlIndex candidate
constexpr int kRecord = 16;     // long

enum : int {
    kBanner = 0, kHelp = 1, kCancel = 2, kHostList = 3, kHostHead = 4, kHostView = 6, kMatrixView = 7,
    kIfLabel = 8, kIfText = 9, kMatrixList = 10, kMatrixHead = 11, kHostTitle = 13, kMatrixTitle = 14,
    kHostCreate = 15, kMatrixCreate = 16, kHostDelete = 17, kMatrixDelete = 18, kHostRefresh = 19,
    kMatrixRefresh = 20, kHostFrame = 21, kMatrixFrame = 22,
};

constexpr uint32_t kSourceArcs = 49;
constexpr size_t kOwnerBytes = 132;
const uint32_t kIfIndexArcs[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 1};

#pragma pack(push, 1)
// One block per side holds the row being received: values arrive one by one in storeValue, then
// onWalkRow uses the row and clears it. The sizes add up as 4 + 49 * 4 + 4 + 4 + 4 + 132 = 344.
struct ControlRow {
    uint32_t sourceCount;
    uint32_t source[kSourceArcs];
    uint32_t index;
    uint32_t tableSize;
    uint32_t lastDelete;
    char owner[kOwnerBytes];
};
#pragma pack(pop)
static_assert(sizeof(ControlRow) == 344, "a control row is 344 bytes");

// What a row's value is, by its attribute's place after the first.
enum Field { kIndex, kSource, kSize, kLastDelete, kOwner };

// The index stands first because the host side's probe uses this same table with a count of 1 and
// so reads only hostControlIndex. storeValue finds the field by the id, not by the place here, so
// 29 may stand before 28.
const PollAttribute kHostWalkAttributes[] = {
    {26, "hostControlIndex", nullptr, 0, 0},          {27, "hostControlDataSource", nullptr, 0, 0},
    {29, "hostControlLastDeleteTime", nullptr, 0, 0}, {28, "hostControlTableSize", nullptr, 0, 0},
    {30, "hostControlOwner", nullptr, 0, 0},
};
const PollAttribute kMatrixWalkAttributes[] = {
    {33, "matrixControlIndex", nullptr, 0, 0},          {34, "matrixControlDataSource", nullptr, 0, 0},
    {36, "matrixControlLastDeleteTime", nullptr, 0, 0}, {35, "matrixControlTableSize", nullptr, 0, 0},
    {37, "matrixControlOwner", nullptr, 0, 0},
};
const PollAttribute kMatrixProbeAttributes[] = {{50, "matrixControlIndex", nullptr, 0, 0}};

// One side of the window: its table, its controls and its messages.
struct Side {
    int list, view, create, remove, refresh;
    int rowWord, freeWord;
    PollRequestDef walk, probe;
    uint16_t firstAttribute; // the attribute id of the index; the others follow it
    UINT stepDone, stepFailed, createFree;
    const char* statusObject;
    const char* sourceObject;
    const char* ownerObject;
    const char* createFailed;
};

// Dispatch goes by message number alone, so the numbers of the two sides must not meet. Within a
// side only the value message, 2077 or 2056, is shared by walk and probe; their own completion
// messages tell a row to list from an occupied candidate.
const Side kSides[] = {
    {kHostList, kHostView, kHostCreate, kHostDelete, kHostRefresh, kHostRow, kHostFree,
     {1000, "RMON_HOST_CTLLS", 0, 2047, 2077, kMsgOther, 2048, kHostWalkAttributes, 5},
     {3040, "RMON_HOSTCTLCR", 0, 2107, 2077, kMsgOther, 2108, kHostWalkAttributes, 1}, 26, 2105, 2106, 2116,
     "hostControlStatus", "hostControlDataSource", "hostControlOwner", "HostTable Create Failed"},
    {kMatrixList, kMatrixView, kMatrixCreate, kMatrixDelete, kMatrixRefresh, kMatrixRow, kMatrixFree,
     {1500, "RMON_MATRIX_CTLLS", 0, 2054, 2056, kMsgOther, 2055, kMatrixWalkAttributes, 5},
     {3050, "RMON_MTRXCTLCR", 0, 2111, 2056, kMsgOther, 2112, kMatrixProbeAttributes, 1}, 33, 2109, 2110, 2117,
     "matrixControlStatus", "matrixControlDataSource", "matrixControlOwner", "MatrixTable Create Failed"},
};
const Side& kHostSide = kSides[0];
const Side& kMatrixSide = kSides[1];

// The set sequences of each window, one per side.
struct Sequences {
    RowSetSequence side[2];
};
// CreateHostList makes the entry before the first walk, and WM_DESTROY erases it after abandoning
// what is still under way.
std::map<HWND, Sequences> g_sequences;

// The side's place in kSides, 0 or 1, picks its sequence, so the argument must refer to an element
// of that array; the address of a copy would give a meaningless difference.
RowSetSequence& sequenceOf(HWND hwnd, const Side& side) { return g_sequences[hwnd].side[&side - kSides]; }

DeviceRecord* recordOf(HWND hwnd) { return static_cast<DeviceRecord*>(GetWindowPtr(hwnd, kRecord)); }
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kCommClass)); }
uint32_t ifIndexOf(HWND hwnd) { return GetWindowWord(hwnd, kIfIndex); }

struct LockedControlRow : LockedRow<ControlRow> {
    LockedControlRow(HWND hwnd, const Side& side) : LockedRow(hwnd, side.rowWord) {}
};

// While a walk, probe or set sequence runs, the side's four buttons stay disabled, so a second
// operation cannot use the same row block, free word or sequence. The other side, Help and Cancel
// are not touched. The buttons come back through enableSide.
void disableSide(HWND hwnd, const Side& side) {
    const int ids[] = {side.view, side.create, side.remove, side.refresh};
    EnableChildren(hwnd, ids, false);
}

// Create and Refresh always; View and Delete when a line is there to act on.
void enableSide(HWND hwnd, const Side& side) {
    EnableWindow(GetDlgItem(hwnd, side.create), TRUE);
    EnableWindow(GetDlgItem(hwnd, side.refresh), TRUE);
    const bool lines = SendDlgItemMessage(hwnd, side.list, LB_GETCOUNT, 0, 0) > 0;
    EnableWindow(GetDlgItem(hwnd, side.view), lines ? TRUE : FALSE);
    EnableWindow(GetDlgItem(hwnd, side.remove), lines ? TRUE : FALSE);
    if (lines && SendDlgItemMessage(hwnd, side.list, LB_GETCURSEL, 0, 0) == LB_ERR)
        SendDlgItemMessage(hwnd, side.list, LB_SETCURSEL, 0, 0);
}

// Reads the side's rows from the start. The list is emptied, the free candidate goes back to 1 and
// the row block is cleared, since onWalkRow builds all of this up again row by row.
void startWalk(HWND hwnd, const Side& side) {
    disableSide(hwnd, side);
    SendDlgItemMessage(hwnd, side.list, LB_RESETCONTENT, 0, 0);
    SetWindowWord(hwnd, side.freeWord, 1);
    if (LockedControlRow r(hwnd, side); r.row)
        std::memset(r.row, 0, sizeof *r.row);
    // A get-next from index 0 delivers the lowest row first, whatever its index is from 1 up.
    uint32_t zero = 0;
    // Without a walk no end message comes to enable the buttons, so it is done here; the empty
    // list leaves only Create and Refresh.
    if (!StartPollRequest(classOf(hwnd), hwnd, side.walk, 1, &zero, 1, nullptr))
        enableSide(hwnd, side);
}

// Puts one attribute of the row under way into its field. An attribute that brings no value leaves
// the zero from the last clearing. On the matrix side, for example, id 35 less 33 gives 2, which
// is kSize.
void storeValue(HWND hwnd, const Side& side, WPARAM attribute, LPARAM value) {
    LockedControlRow r(hwnd, side);
    if (!r.row || !value)
        return;
    // The probe of the matrix side reads its index under an id of its own.
    const int field = attribute == 50 ? kIndex : int(attribute) - side.firstAttribute;
    switch (field) {
    case kIndex:
        r.row->index = NumberValue(value);
        break;
    case kSource: {
        // An identifier longer than the field is not kept, so it matches
        // no interface.
        const auto* v = reinterpret_cast<const AttributeValueOid*>(value);
        r.row->sourceCount = 0;
        if (v->count <= kSourceArcs) {
            r.row->sourceCount = v->count;
            std::memcpy(r.row->source, v->subids, v->count * sizeof(uint32_t));
        }
        break;
    }
    case kSize:
        r.row->tableSize = NumberValue(value);
        break;
    case kLastDelete:
        r.row->lastDelete = NumberValue(value);
        break;
    case kOwner:
        CopyStringValue(value, r.row->owner, sizeof r.row->owner);
        break;
    default:
        break;
    }
}

// Runs when a row of the walk is complete. Every row delivered counts for the free index, whatever
// interface it collects on, but only rows of this window's interface are listed.
void onWalkRow(HWND hwnd, const Side& side) {
    {
        LockedControlRow r(hwnd, side);
        if (!r.row)
            return;
        // Rows come in ascending order, so the candidate moves up only while there is no gap: rows
        // 1, 2 and 4 take it from 1 to 2 to 3, and 4 leaves it at 3. At 65535 it stays, as one
        // more would wrap to 0 in a word.
        if (r.row->index == GetWindowWord(hwnd, side.freeWord) && r.row->index < 0xFFFF)
            SetWindowWord(hwnd, side.freeWord, WORD(r.row->index + 1));
        if (IsInterfaceSource(r.row->source, r.row->sourceCount, ifIndexOf(hwnd))) {
            char line[200];
            // The index must stay first in the line: SelectedLineIndex reads it back from there
            // for View and Delete. The two tabs match the stops set in createChildren.
            std::snprintf(line, sizeof line, "%ld\t%ld\t%s", long(int32_t(r.row->index)),
                          long(int32_t(r.row->tableSize)), r.row->owner);
            SendDlgItemMessage(hwnd, side.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        }
        // A column that the agent leaves out of the next row would otherwise show this row's
        // value.
        std::memset(r.row, 0, sizeof *r.row);
    }
    StartPollRequest(classOf(hwnd), hwnd, side.walk, 0, nullptr, 1, nullptr);
}

// The outage word is shared by both sides, so two walks that fail together show one box. A normal
// end clears it, which lets a later outage be told again. Lines listed before a failure stay in
// the list.
void onWalkEnd(HWND hwnd, const Side& side, LONG status) {
    // An agent that does not answer must not look like one without rows.
    if (isNormalEnd(status))
        SetWindowWord(hwnd, kOutage, 0);
    else
        ReceptionFailureOnce(hwnd, kOutage);
    enableSide(hwnd, side);
}

// Pending means that a set is under way and its message will come back through onSideMessage. Any
// other outcome, done or failed, reads the rows again, so that the list shows what the agent
// holds; the end of that walk enables the buttons.
void stepOutcome(HWND hwnd, const Side& side, RowSetSequence::Outcome outcome) {
    if (outcome == RowSetSequence::Outcome::Pending)
        return;
    if (outcome == RowSetSequence::Outcome::Failed)
        FAULTSHOWID(g_instance, kStrSetFailed, hwnd); // once per step
    startWalk(hwnd, side);
}

// The index is free: the row is claimed, given this interface as its data
// source and the console as its owner, and made valid, each set once the
// agent took the one before.
void onCreateFree(HWND hwnd, const Side& side) {
    // The data source names the ifIndex instance of the interface: for interface 3 it is
    // 1.3.6.1.2.1.2.2.1.1.3, ten fixed arcs and then the index.
    uint32_t source[11];
    std::memcpy(source, kIfIndexArcs, sizeof kIfIndexArcs);
    source[10] = ifIndexOf(hwnd);
    char owner[kOwnerBytes];
    MakeOwnerText(owner, sizeof owner);
    RowSetSequence& seq = sequenceOf(hwnd, side);
    seq.begin(classOf(hwnd), hwnd, side.statusObject, GetWindowWord(hwnd, side.freeWord), WORD(side.stepDone),
              WORD(side.stepFailed), true);
    // The order counts: RMON lets a data source be changed only while the row is not valid, so it
    // goes in between the create request and the valid status.
    seq.addStatus(kStatusCreateRequest);
    seq.addOid(side.sourceObject, source, 11);
    seq.addText(side.ownerObject, owner);
    seq.addStatus(kStatusValid);
    stepOutcome(hwnd, side, seq.start());
}

// The probe ended without delivering a row. If that shows the candidate to be free, creation goes
// on in a posted message, run after this handler has returned, and the side stays disabled
// meanwhile. Any other end counts as a reception failure and gives the buttons back without a new
// walk.
void onProbeEnd(HWND hwnd, const Side& side, LONG status) {
    if (ClassifyProbeEnd(status) == ProbeEnd::Free) {
        PostMessage(hwnd, side.createFree, 0, 0);
        return;
    }
    ReceptionFailureOnce(hwnd, kOutage);
    enableSide(hwnd, side);
}

void openTable(HWND hwnd, const Side& side) {
    uint32_t index = 0;
    if (!SelectedLineIndex(hwnd, side.list, index))
        return;
    HWND parent = GetParent(hwnd);
    DeviceRecord* record = recordOf(hwnd);
    const int32_t ifIndex = int32_t(ifIndexOf(hwnd));
    // The side is told by its address, so this too relies on the argument being an element of
    // kSides. Either window gets this window's parent as its own, and the same device record.
    HWND window = &side == &kHostSide ? CreateHostTable(parent, g_instance, index, ifIndex, 10, 60, record)
                                      : CreateMatrix(parent, g_instance, index, ifIndex, 10, 60, record);
    HANDYNEWCHILDWINDOW(hwnd, window);
    ShowNewWindow(hwnd, window);
}

void onCommand(HWND hwnd, int id) {
    for (const Side& side : kSides) {
        if (id == side.refresh) {
            startWalk(hwnd, side);
            return;
        }
        if (id == side.view) {
            openTable(hwnd, side);
            return;
        }
        if (id == side.create) {
            disableSide(hwnd, side);
            // The candidate comes from the last walk and may have been taken since, so it is read
            // once more, this time as an exact get and not a get-next. A row found there means
            // taken, an end without one may mean free, and onSideMessage continues from either.
            const uint32_t candidate = GetWindowWord(hwnd, side.freeWord);
            if (!StartPollRequest(classOf(hwnd), hwnd, side.probe, 1, &candidate, 0, nullptr))
                startWalk(hwnd, side);
            return;
        }
        if (id == side.remove) {
            uint32_t index = 0;
            if (!SelectedLineIndex(hwnd, side.list, index))
                return;
            disableSide(hwnd, side);
            RowSetSequence& seq = sequenceOf(hwnd, side);
            seq.begin(classOf(hwnd), hwnd, side.statusObject, index, WORD(side.stepDone), WORD(side.stepFailed),
                      false);
            // Setting the status to invalid is how RMON removes a control row; the walk after the
            // set then lists what is left.
            seq.addStatus(kStatusInvalid);
            stepOutcome(hwnd, side, seq.start());
            return;
        }
    }
    if (id == kHelp)
        HANDYSHOWHELP(hwnd, 177, "rmon");
    else if (id == kCancel)
        DestroyWindow(hwnd);
}

// Handles the engine's messages of either side; false for any other.
bool onSideMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    for (const Side& side : kSides) {
        if (msg == side.walk.msgValue) { // also the value of the side's probe
            storeValue(hwnd, side, wParam, lParam);
        } else if (msg == side.walk.msgComplete) {
            onWalkRow(hwnd, side);
        } else if (msg == side.walk.msgEnd) {
            onWalkEnd(hwnd, side, LONG(lParam));
        } else if (msg == side.probe.msgComplete) {
            // The agent holds a row at the candidate: another manager's.
            MessageBox(hwnd, side.createFailed, nullptr, MB_OK);
            startWalk(hwnd, side);
        } else if (msg == side.probe.msgEnd) {
            onProbeEnd(hwnd, side, LONG(lParam));
        } else if (msg == side.createFree) {
            onCreateFree(hwnd, side);
        } else if (msg == side.stepDone || msg == side.stepFailed) {
            RowSetSequence& seq = sequenceOf(hwnd, side);
            // A set without an answer tells the outage in its own box; the
            // walk after it stays quiet while the agent is silent.
            if (msg == side.stepFailed && LONG(lParam) == POLLKIT_NO_RESPONSE)
                SetWindowWord(hwnd, kOutage, 1);
            stepOutcome(hwnd, side, msg == side.stepDone ? seq.onDone() : seq.onFailed(LONG(lParam)));
        } else {
            continue;
        }
        return true;
    }
    return false;
}

// Each control of the matrix side sits 180 units to the right of its host counterpart. The buttons
// of both sides start disabled and are enabled when the first walk ends.
const ChildControl kChildren[] = {
    {kHostHead, nullptr, "Index         # of Hosts     Owner", 10, 101, 175, 16, 0},
    {kMatrixHead, nullptr, "Index       # of Hosts    Owner", 190, 101, 175, 16, 0},
    {kHostTitle, "static", "HOST TABLES", 25, 75, 150, 25, SS_CENTER},
    {kMatrixTitle, "static", "MATRIX TABLES", 205, 75, 150, 25, SS_CENTER},
    {kIfLabel, "static", "Interface:", 25, 50, 70, 16, 0},
    {kHostList, "listbox", "", 10, 118, 173, 115, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS},
    {kMatrixList, "listbox", "", 190, 118, 173, 115, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS},
    {kHostFrame, "static", "", 8, 70, 177, 233, SS_BLACKFRAME},
    {kMatrixFrame, "static", "", 188, 70, 177, 233, SS_BLACKFRAME},
    {kCancel, "button", "Cancel", 312, 326, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kHelp, "button", "Help", 312, 304, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kHostView, "button", "View ", 10, 228, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kHostCreate, "button", "Create ", 71, 228, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kHostDelete, "button", "Delete", 71, 250, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kHostRefresh, "button", "Refresh ", 10, 250, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kMatrixView, "button", "View ", 190, 228, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kMatrixCreate, "button", "Create ", 251, 228, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kMatrixDelete, "button", "Delete ", 251, 250, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {kMatrixRefresh, "button", "Refresh ", 190, 250, 56, 21, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
};

bool createChildren(HWND hwnd, DeviceRecord* record, int32_t ifIndex) {
    if (!TITLECREATEDEVICE(g_instance, hwnd, 0, 0, 0, kBanner, record->agent.ip, 0, record->community, "sysName"))
        return false;
    if (!CreateChildControls(hwnd, g_instance, kChildren))
        return false;
    for (int head : {kHostHead, kMatrixHead})
        WIDGSETTEXTCOLOR(GetDlgItem(hwnd, head), RGB(0, 0, 128));
    static const int tabs[] = {42, 80};
    for (int list : {kHostList, kMatrixList})
        SetUpListInItsFont(hwnd, list, tabs, 2, 500);
    const InterfaceSlot* slot = SlotOf(record, ifIndex);
    const ChildControl ifText = {kIfText, "static", slot ? slot->descr : "", 100, 50, 250, 16, 0};
    return CreateChildControls(hwnd, g_instance, &ifText, 1);
}

} // namespace

// Answers 0 on any failure, with no window left behind. Interface and record go into the window
// first, then come children, comm class and row blocks, and the walks start last because their
// rows need all of these.
HWND CreateHostList(HWND parent, HINSTANCE instance, int32_t ifIndex, int x, int y, DeviceRecord* record) {
    if (!record)
        return 0;
    HWND hwnd = CreateWindow("RMONHostList", "RMON Host Table List", WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, 380,
                             375, parent, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    SetWindowWord(hwnd, kIfIndex, WORD(ifIndex));
    SetWindowWord(hwnd, kHostFree, 1);
    SetWindowWord(hwnd, kMatrixFree, 1);
    SetWindowPtr(hwnd, kRecord, record);
    if (!createChildren(hwnd, record, ifIndex) ||
        !OpenCollectorClass(hwnd, GetDlgItem(hwnd, kBanner), record, kCommClass)) {
        DestroyWindow(hwnd);
        return 0;
    }
    for (const Side& side : kSides) {
        // The handle goes into the window word at once, so if the second allocation fails,
        // WM_DESTROY still finds the first block and frees it.
        HGLOBAL row = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(ControlRow));
        if (!row) {
            FAULTSHOWID(instance, kStrLowMemory, hwnd);
            DestroyWindow(hwnd);
            return 0;
        }
        SetWindowWord(hwnd, side.rowWord, WORD(row));
    }
    g_sequences[hwnd] = Sequences{};
    startWalk(hwnd, kHostSide);
    startWalk(hwnd, kMatrixSide);
    return hwnd;
}

LRESULT CALLBACK RMONHOSTLISTWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (onSideMessage(hwnd, msg, wParam, lParam))
        return 0;
    switch (msg) {
    case WM_COMMAND:
        onCommand(hwnd, int(wParam));
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            ShowChildren(hwnd, 0, 22);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        // A row whose sets are under way and not made valid goes with the
        // window, not left claimed on the agent.
        if (auto at = g_sequences.find(hwnd); at != g_sequences.end())
            for (RowSetSequence& seq : at->second.side)
                seq.abandon();
        // The order counts: the sequences are abandoned while the comm class they were begun on is
        // still open, and the row blocks go only after the class is closed, since arriving values
        // are written into them.
        CloseClass(hwnd, kCommClass);
        g_sequences.erase(hwnd);
        for (const Side& side : kSides)
            FreeRowBlock(hwnd, side.rowWord);
        HANDYCLOSEHELP(hwnd, "rmon");
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
