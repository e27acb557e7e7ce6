// The matrix window: the traffic between pairs of hosts that one matrix
// control row of the collector has seen, read page by page by source then
// destination (matrixSDTable) or by destination then source
// (matrixDSTable), from a start pair and up to a fetch count; after a page
// the start fields hold the next page's pair.
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "hostpage.h"
#include "rmon.h"

namespace rmon {

namespace {

constexpr int kCommClass = kPageClass; // long
// Handed to the shared page code through kLook; refresh() sets it back to 0, so each round started
// by Refresh can show a reception failure again.
constexpr int kOutage = 4;             // word: a reception failure of this round was shown
constexpr int kRowHandle = kPageRow;   // word
constexpr int kControl = kPageControl; // word: the matrixControlIndex shown
// Counts only rows added to the list since startPage(); a skipped pair does not use up the fetch
// count.
constexpr int kListed = 14;   // word: lines of the current page

enum : int {
    kBanner = 0, kHelp = 1, kCancel = 2, kIfLabel = 3, kIfText = 4, kHeadPair = 5, kList = 7, kHeadOctets = 9,
    kHeadPkts = 10, kHeadErrors = 11, kPairsLabel = 12, kPairsValue = 13, kOwnerLabel = 14, kOwnerValue = 15,
    kStartLabel = 16, kArrow = 17, kStartFirst = 18, kStartSecond = 19, kOrderLabel = 20, kSrcDest = 21,
    kDestSrc = 22, kRefresh = 23, kShowLabel = 24, kVendor = 25, kLiteral = 26, kFetchLabel = 27, kFetch = 28,
};
// Disabled by refresh() and CreateMatrix() before a walk starts. onRow() reads the Vendor button
// for each row, so a click in the middle of a page would mix two kinds of address text in one
// list. The start and fetch fields are not in this set.
const int kPageControls[] = {kDestSrc, kSrcDest, kVendor, kLiteral, kRefresh};

// Each walk has its own row message, so the window procedure learns the order of an arriving row
// from the message and not from the radio buttons.
constexpr UINT kSourceRow = 2051, kDestRow = 2052, kControlComplete = 2053;

// Gathers one table row: the attributes arrive as separate messages and stay here until the row
// message makes a list line of them. The Text members are the literal addresses, which also go
// into the start fields; the Shown members are what the Vendor choice lists.
struct MatrixRow {
    uint8_t dest[kMacBytes];
    uint8_t source[kMacBytes];
    char sourceText[kMacText];
    char destText[kMacText];
    char sourceShown[kMacText];
    char destShown[kMacText];
    uint32_t index, pkts, octets, errors;
    // These two belong to the control read, not to a pair, and outlive the rows of a page.
    uint32_t tableSize, lastDelete;
    // Which of the two addresses came as six bytes.
    uint8_t haveSource, haveDest;
};

// The number in front comes back as the wParam of kMsgValue. The three attribute tables share no
// number, so storeValue() can serve the page and the control read while both are running.
const PollAttribute kSourceAttributes[] = {
    {38, "rmon.matrix.matrixSDTable.matrixSDEntry.matrixSDSourceAddress", nullptr, 0, 0},
    {39, "rmon.matrix.matrixSDTable.matrixSDEntry.matrixSDDestAddress", nullptr, 0, 0},
    {40, "matrixSDIndex", nullptr, 0, 0},
    {41, "rmon.matrix.matrixSDTable.matrixSDEntry.matrixSDPkts", nullptr, 0, 0},
    {42, "rmon.matrix.matrixSDTable.matrixSDEntry.matrixSDOctets", nullptr, 0, 0},
    {43, "rmon.matrix.matrixSDTable.matrixSDEntry.matrixSDErrors", nullptr, 0, 0},
};
const PollAttribute kDestAttributes[] = {
    {44, "rmon.matrix.matrixDSTable.matrixDSEntry.matrixDSSourceAddress", nullptr, 0, 0},
    {45, "rmon.matrix.matrixDSTable.matrixDSEntry.matrixDSDestAddress", nullptr, 0, 0},
    {46, "matrixDSIndex", nullptr, 0, 0},
    {47, "rmon.matrix.matrixDSTable.matrixDSEntry.matrixDSPkts", nullptr, 0, 0},
    {48, "rmon.matrix.matrixDSTable.matrixDSEntry.matrixDSOctets", nullptr, 0, 0},
    {49, "rmon.matrix.matrixDSTable.matrixDSEntry.matrixDSErrors", nullptr, 0, 0},
};
const PollAttribute kControlAttributes[] = {
    {52, "matrixControlTableSize", nullptr, 1, 0},
    {53, "matrixControlLastDeleteTime", nullptr, 1, 0},
    {54, "matrixControlOwner", nullptr, 0, 0},
    {50, "matrixControlIndex", nullptr, 0, 0},
};
// One id per request: the instance chooses the control row.
const PollRequestDef kSourceWalk = {1200, "RMON_SDMATRIX", 0, kSourceRow, kMsgValue, kMsgOther, kMsgEnd,
                                    kSourceAttributes, 6};
const PollRequestDef kDestWalk = {1300, "RMONDS_MATRIX", 0, kDestRow, kMsgValue, kMsgOther, kMsgEnd,
                                  kDestAttributes, 6};
// Its end message differs from the one the walks use, so that the end of this short read is not
// taken for the end of the page.
const PollRequestDef kControlRead = {1400, "RMON_MATRIX_CONTROL", 0, kControlComplete, kMsgValue, kMsgOther,
                                     kPageControlEnd, kControlAttributes, 4};

// Declared ahead because kLook below holds its address.
void addEndLine(HWND hwnd);

// The radio buttons are BS_RADIOBUTTON, not the automatic kind, so a click checks nothing until
// onCommand() calls CheckRadioButton.
const ChildControl kChildren[] = {
    {kIfLabel, nullptr, "Interface:", 225, 30, 100, 16, 0},
    {kIfText, nullptr, "", 325, 30, 275, 16, 0},
    {kOrderLabel, "static", "Order By:", 10, 350, 75, 21, 0},
    {kDestSrc, "button", "Dest-Src", 165, 348, 75, 21, BS_RADIOBUTTON | WS_TABSTOP},
    {kSrcDest, "button", "Src-Dest", 85, 348, 75, 21, BS_RADIOBUTTON | WS_TABSTOP},
    {kShowLabel, "static", "Show Host:", 4, 325, 81, 21, 0}, // room for the text in our font
    {kVendor, "button", "Vendor", 85, 323, 75, 21, BS_RADIOBUTTON | WS_TABSTOP},
    {kLiteral, "button", "Literal", 165, 323, 75, 21, BS_RADIOBUTTON | WS_TABSTOP},
    {kPairsLabel, nullptr, "# of Pairs:", 10, 39, 60, 16, 0},
    {kPairsValue, nullptr, "", 70, 39, 40, 16, 0},
    {kStartLabel, nullptr, "Start at Src-Dest:", 125, 60, 85, 16, 0},
    {kStartFirst, "edit", "", 210, 58, 135, 21, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {kArrow, nullptr, "  --> ", 345, 60, 20, 16, 0},
    {kStartSecond, "edit", "", 365, 58, 135, 21, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {kFetchLabel, nullptr, "Fetch :", 10, 60, 60, 16, 0},
    {kFetch, "edit", "", 70, 58, 40, 21, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {kOwnerLabel, nullptr, "EntryOwner:", 225, 7, 100, 16, 0},
    {kOwnerValue, nullptr, "", 325, 5, 275, 16, 0},
    {kHeadPair, nullptr, " Source Mac           -->    Destination Mac", 10, 85, 250, 21, WS_BORDER},
    {kHeadPkts, nullptr, "    Pkts    ", 340, 85, 80, 21, WS_BORDER},
    {kHeadOctets, nullptr, "   Octets    ", 260, 85, 80, 21, WS_BORDER},
    {kHeadErrors, nullptr, "  Errors    ", 420, 85, 65, 21, WS_BORDER},
    {kList, "listbox", "", 10, 105, 490, 210, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS},
    {kCancel, "button", "Cancel", 425, 348, 65, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kRefresh, "button", "Refresh", 360, 348, 65, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kHelp, "button", "Help", 425, 323, 65, 21, BS_PUSHBUTTON | WS_TABSTOP},
};

const int kHeadings[] = {kHeadPair, kHeadPkts, kHeadOctets, kHeadErrors};
// One stop for each of the five tabs in the line that onRow() formats; a new column needs a new
// stop here, a new heading and a higher count in kLook.
const int kTabs[] = {90, 180, 230, 280, 315};
const PageWindowLook kLook = {"RMONMatrix", "RMON Matrix", 520, 400, kChildren, std::size(kChildren), kHeadings,
                              std::size(kHeadings), kTabs, 5, kList, kIfText, kFetch, 29, 205, sizeof(MatrixRow), kPageControls,
                              std::size(kPageControls), kOutage, &kControlRead, addEndLine};


// What each order shows in its heading and start labels.
struct OrderLook {
    int radio;
    const char* heading;
    const char* startLabel;
    const char* arrow;
};
const OrderLook kSourceOrder = {kSrcDest, "  Source Mac            -->       Destination Mac", "Start at Src-Dest:",
                                "  --> "};
const OrderLook kDestOrder = {kDestSrc, "  Destination           <--       Source Mac   ", "Start at Dest-Src:",
                              " <-- "};

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kCommClass)); }
// CreateMatrix() stores the index as a word, which is enough because matrixControlIndex runs from
// 1 to 65535.
uint32_t controlOf(HWND hwnd) { return GetWindowWord(hwnd, kControl); }
// Only refresh() asks this, once for each page; from then on the order travels with the request
// and its row message.
bool destFirst(HWND hwnd) { return IsDlgButtonChecked(hwnd, kDestSrc) != 0; }

// Users must test row for null before touching it, and let the object go out of scope before going
// on to the next request, as onRow() does.
struct LockedMatrixRow : LockedRow<MatrixRow> {
    explicit LockedMatrixRow(HWND hwnd) : LockedRow(hwnd, kRowHandle) {}
};

void endPage(HWND hwnd) { EndPage(hwnd, kLook); }

// Zero start fields make the next Refresh begin again at the top of the table.
void addEndLine(HWND hwnd) {
    SetDlgItemText(hwnd, kStartFirst, kZeroMacText);
    SetDlgItemText(hwnd, kStartSecond, kZeroMacText);
    SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kEndOfTableLine));
}

// A click on an order button changes these two texts at once, but the column heading changes only
// in refresh(), since the list still holds rows in the former order until then.
void showLabels(HWND hwnd, const OrderLook& look) {
    SetDlgItemText(hwnd, kStartLabel, look.startLabel);
    SetDlgItemText(hwnd, kArrow, look.arrow);
}

// The page from the 12-byte start pair, in the order of the pair.
void startPage(HWND hwnd, const uint8_t* pair, bool byDest) {
    // The count and the row block must be clear before the first value arrives. The block is wiped
    // whole, tableSize included, so callers start the control read after this call and not before
    // it.
    SetWindowWord(hwnd, kListed, 0);
    if (LockedMatrixRow r(hwnd); r.row)
        std::memset(r.row, 0, sizeof *r.row);
    // Fifteen numbers have room for the control index and, for each of the two addresses, a length
    // and six bytes: 1 + 2 * 7 = 15.
    uint32_t instance[15];
    const uint16_t n = PageInstance(controlOf(hwnd), pair, 2 * kMacBytes, instance);
    // A request that did not start sends no row or end message, so the page has to be ended here.
    if (!StartPollRequest(classOf(hwnd), hwnd, byDest ? kDestWalk : kSourceWalk, n, instance, 1, nullptr))
        endPage(hwnd);
}

// Both start fields are read before anything changes, so an unreadable address leaves the present
// list standing. Bytes 0 to 5 come from the first field and 6 to 11 from the second, whichever
// order is chosen: with Dest-Src the destination is the first half, as that table is sorted.
void refresh(HWND hwnd) {
    uint8_t pair[2 * kMacBytes] = {};
    if (!ReadStartAddress(hwnd, kStartFirst, pair) || !ReadStartAddress(hwnd, kStartSecond, pair + kMacBytes))
        return;
    SendDlgItemMessage(hwnd, kList, LB_RESETCONTENT, 0, 0);
    EnableChildren(hwnd, kPageControls, false);
    SetWindowWord(hwnd, kOutage, 0);
    ReadFetchCount(hwnd, kFetch);
    // Taken once, so that heading, labels and request agree.
    const bool byDest = destFirst(hwnd);
    const OrderLook& look = byDest ? kDestOrder : kSourceOrder;
    SetDlgItemText(hwnd, kHeadPair, look.heading);
    showLabels(hwnd, look);
    startPage(hwnd, pair, byDest);
    StartControlRead(hwnd, kLook);
}

void storeValue(HWND hwnd, WPARAM attribute, LPARAM value) {
    // A missing value leaves its field as the last clearing left it: zero, or an empty text.
    if (!value)
        return;
    LockedMatrixRow r(hwnd);
    if (!r.row)
        return;
    MatrixRow& row = *r.row;
    switch (attribute) {
    case 38:
    case 44:
        // The flag is set only for a six-byte value. Without it the texts stay empty, and onRow()
        // passes the missing address on to ClassifyPageRow().
        row.haveSource = TakeMac(value, row.source);
        if (row.haveSource)
            MakeAddressTexts(row.source, row.sourceText, row.sourceShown);
        break;
    case 39:
    case 45:
        row.haveDest = TakeMac(value, row.dest);
        if (row.haveDest)
            MakeAddressTexts(row.dest, row.destText, row.destShown);
        break;
    case 40:
    case 46:
        // Says which control row the pair belongs to; a walk that has run past the rows of this
        // control shows itself by another index.
        row.index = NumberValue(value);
        break;
    case 41:
    case 47:
        row.pkts = NumberValue(value);
        break;
    case 42:
    case 48:
        row.octets = NumberValue(value);
        break;
    case 43:
    case 49:
        row.errors = NumberValue(value);
        break;
    case 52:
        row.tableSize = NumberValue(value);
        SetDlgItemInt(hwnd, kPairsValue, row.tableSize, FALSE);
        break;
    case 53:
        row.lastDelete = NumberValue(value);
        break;
    case 54: {
        char owner[51];
        CopyStringValue(value, owner, sizeof owner);
        SetDlgItemText(hwnd, kOwnerValue, owner);
        break;
    }
    default:
        break;
    }
}

// The control read shares the row block with the page: its values must
// not be cleared by a row of the page, nor the page's by it.
void clearPairFields(MatrixRow& row) {
    // Any further field that the control read fills must be saved and put back here as well, or
    // the next row wipes it. The rest has to go: an index or flag left over would make an
    // incomplete next row look complete.
    const uint32_t size = row.tableSize, lastDelete = row.lastDelete;
    std::memset(&row, 0, sizeof row);
    row.tableSize = size;
    row.lastDelete = lastDelete;
}

// Runs once the values of a row are stored: decides what becomes of the row, clears the block for
// the next one, and either continues the walk or ends the page.
void onRow(HWND hwnd, bool byDest) {
    const uint32_t listed = GetWindowWord(hwnd, kListed);
    // Read anew for each row, because the fetch field stays enabled while a page runs.
    const uint32_t fetch = ReadFetchCount(hwnd, kFetch);
    bool next = false;
    {
        LockedMatrixRow r(hwnd);
        if (!r.row)
            return;
        MatrixRow& row = *r.row;
        const bool vendor = IsDlgButtonChecked(hwnd, kVendor) != 0;
        const char* source = vendor ? row.sourceShown : row.sourceText;
        const char* dest = vendor ? row.destShown : row.destText;
        // Only List and Skip ask for another row. With a fetch count of 20, the twentieth line
        // brings listed to 20; the row after it is Full and is not listed, but its pair becomes
        // the start of the next page.
        switch (ClassifyPageRow(row.index, controlOf(hwnd), row.haveSource && row.haveDest, fetch, listed)) {
        case PageRow::List: {
            // The longest line is the Dest-Src one: 24 characters up to the first tab, 18 for the
            // second address and its tab, and three numbers of 16 with theirs, 90 in all. Octets
            // come before packets, as the headings stand from left to right.
            char line[160];
            std::snprintf(line, sizeof line,
                          byDest ? "%17s   <--\t%17s\t%-15lu\t%-15lu\t%-15lu\t" : "%17s  -->\t%17s\t%-15lu\t%-15lu\t%-15lu\t",
                          byDest ? dest : source, byDest ? source : dest, (unsigned long)row.octets,
                          (unsigned long)row.pkts, (unsigned long)row.errors);
            SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
            SetWindowWord(hwnd, kListed, WORD(listed + 1));
            next = true;
            break;
        }
        case PageRow::Skip: // a pair whose address is no MAC names no hosts
            next = true;
            break;
        case PageRow::Full:
            // The literal texts are used even when Vendor is chosen, because refresh() parses
            // these fields back into bytes. They go in the order of the walk, first key first.
            SetDlgItemText(hwnd, kStartFirst, byDest ? row.destText : row.sourceText);
            SetDlgItemText(hwnd, kStartSecond, byDest ? row.sourceText : row.destText);
            break;
        case PageRow::TableEnd:
            addEndLine(hwnd);
            break;
        }
        clearPairFields(row);
    }
    // The block above has ended by now, so the row is no longer held when the next request is
    // made. The definition must be the one startPage() used for this order.
    ContinuePage(hwnd, kLook, byDest ? kDestWalk : kSourceWalk, next);
}

void onCommand(HWND hwnd, int id) {
    switch (id) {
    case kSrcDest:
    case kDestSrc:
        // The start fields keep their texts: the pair the other order left
        // is read in this order at the next Refresh.
        showLabels(hwnd, id == kDestSrc ? kDestOrder : kSourceOrder);
        // CheckRadioButton clears a range of ids, so the two buttons of a group need neighbouring
        // ids with the lower one passed first.
        CheckRadioButton(hwnd, kSrcDest, kDestSrc, id);
        break;
    case kVendor:
    case kLiteral:
        // Lines already listed are plain text and keep their form; the choice shows from the next
        // page on.
        CheckRadioButton(hwnd, kVendor, kLiteral, id);
        break;
    case kRefresh:
        refresh(hwnd);
        break;
    default:
        break;
    }
}

} // namespace

HWND CreateMatrix(HWND parent, HINSTANCE instance, uint32_t control, int32_t ifIndex, int x, int y,
                  DeviceRecord* record) {
    HWND hwnd = CreatePageWindow(kLook, parent, instance, ifIndex, x, y, record);
    if (!hwnd)
        return 0;
    // Must be set before startPage(), which builds the instance of the first request from it.
    SetWindowWord(hwnd, kControl, WORD(control));
    // Has to match the false passed to startPage() below, which walks in source order.
    CheckDlgButton(hwnd, kSrcDest, BST_CHECKED);
    CheckDlgButton(hwnd, kVendor, BST_CHECKED);
    showLabels(hwnd, kSourceOrder);
    SetDlgItemText(hwnd, kStartFirst, kZeroMacText);
    SetDlgItemText(hwnd, kStartSecond, kZeroMacText);
    // The first page runs with the order and display controls disabled, as
    // every page does: a Refresh on top of it would mix two walks' rows.
    EnableChildren(hwnd, kPageControls, false);
    // An all-zero pair sorts before any other, so the first page starts at the top of the table.
    const uint8_t zero[2 * kMacBytes] = {};
    startPage(hwnd, zero, false);
    StartControlRead(hwnd, kLook);
    return hwnd;
}

LRESULT CALLBACK RMONMATRIXWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The shared page code sees each message first; only what it does not take reaches the switch.
    if (PageWindowMessage(hwnd, kLook, msg, wParam, lParam))
        return 0;
    switch (msg) {
    case kMsgValue:
        storeValue(hwnd, wParam, lParam);
        return 0;
    case kSourceRow:
        onRow(hwnd, false);
        return 0;
    case kDestRow:
        onRow(hwnd, true);
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, int(wParam));
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
