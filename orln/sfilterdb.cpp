// The special filter database window and its requests: the bridge's
// filters five rows at a time, read with a filter walk and a port walk,
// changed in the grid and the edit dialog, applied filter by filter and
// read back; filter files opened and saved through PICKLIB.
//
// Beside the window's blocks, each window keeps (in this source) which
// entries it lists: those the device has, those a file loaded and those
// edited. The grid shows them and Apply sends exactly them, so a device
// with filters 1, 2 and 5 shows and gets filters 1, 2 and 5, never a
// default filter 3 in place of filter 5.
#include <faultlib.h>
#include <handylib.h>
#include <qvalink.h>
#include <title.h>
#include <widglib.h>

#include <picklib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "devwin.h"
#include "pollreq.h"
#include "sfilterdb.h"

namespace sdb {

// The values are positional and must keep the order of SpecialDbVariant's members. The shared code
// below reads its window class, window word offsets, icons, request names and reply messages from
// here, so the two windows differ by data and by a few flags.
const SpecialDbVariant kOrlnVariant = {
    "Commonfiltdb1", 16, 5, 10, 12, 14, "sdbplain", "sdbforward", "sdbblock", "orln", 0, 0,
    true, false, false, true, 24, 25, 26, "sdbreq1", "sdbreqport", "sdbreqfilter",
    3394, 3397, 0, 3396, 3398, 3399, kStrOutOfMemoryOrln, 1305, 1306, 0};

// The -1 is the offset of a window word this variant does not have; CreateSpecialDbWindow stores
// its flag argument only when that offset is not negative.
const SpecialDbVariant kXewvqmVariant = {
    "XewCommonfiltdb1", 18, 32, -1, 14, 16, "fdbplain", "fdbforward", "fdbblock", "xewvqm", 186, 200,
    false, true, true, false, 48, 49, 50, "Xewsdbreq1", "Xewsdbreqport", "Xewsdbreqfilter",
    1544, 1547, 0, 1546, 1548, 1549, kStrOutOfMemoryOrln, 1305, 1306, 1021};

namespace {

// The class handle is a long at bytes 0 to 3, so the words begin at 4. Words 4 and 8 hold global
// memory handles, and word 6 the number of listed filters less the grid's rows. Further words have
// offsets that depend on the variant.
constexpr int kLongClass = 0, kWordState = 4, kWordLastFirst = 6, kWordTable = 8;
constexpr int kWidth = 600, kHeight = 290;
constexpr COLORREF kBlue = RGB(0, 0, 255);
// The calls that fill buffers of this size are not told it, so it must not be made smaller than
// what they write.
constexpr size_t kCommunitySize = 32;

// What a window keeps beside its blocks.
struct Window {
    // Points at the variant given to CreateSpecialDbWindow, which must therefore outlive the
    // window.
    const SpecialDbVariant* v = nullptr;
    HINSTANCE instance = 0;
    std::string community;
    bool requestCommunity = false;  // the requests get `community` set on them
    bool reference = false;         // a QVALINK reference to release
    std::string fileName;           // name.ext, at most 12 characters
    std::string filePath;           // the full path it was opened from or saved to
    // One bit for an entry, so kEntries may not exceed 32. Filters 1, 2 and 5 give bits 0, 1 and
    // 4, the value 0x13.
    uint32_t listed = 0;            // bit k: entry k is listed
    bool outageShown = false;       // "Device not responding." shown for the count poll's outage
    bool readFailureShown = false;  // the same for a read of the table, until one completes
    bool readFailed = false;        // a read of the table failed: read again once the device answers
    bool setFailureShown = false;   // "Set Failed." shown for this apply
    bool portWalkWaiting = false;   // the filter walk ended before the port count came
    // 0xFFFF until a first port count arrives, which lets walkEnded tell "not known yet" from a
    // device that reports 0 ports.
    uint16_t lastPorts = 0xFFFF;
};

// The map is never deleted, so it is still there for a message during program exit. A std::map
// does not move its elements, so a Window reference stays good while other windows come and go,
// until WM_DESTROY erases its own entry.
std::map<HWND, Window>& windows() {
    static auto* w = new std::map<HWND, Window>;
    return *w;
}
// Null while CreateWindow still runs, because the entry is added after it returns, and null again
// once WM_DESTROY has erased it.
Window* windowOf(HWND hwnd) {
    auto it = windows().find(hwnd);
    return it == windows().end() ? nullptr : &it->second;
}

using devwin::LockedRow;
using devwin::PollAttribute;
using devwin::PollRequestDef;

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kLongClass)); }

// The result works on the locked bytes themselves, so it must not be used after the lock that
// supplied them is gone.
FilterTable tableOf(HWND, const Window& w, void* bytes) { return FilterTable(bytes, w.v->portBlocks); }

// The entries listed, in filter order.
std::vector<int> listedEntries(const Window& w) {
    std::vector<int> out;
    for (int k = 0; k < kEntries; ++k)
        if (w.listed & (1u << k))
            out.push_back(k);
    return out;
}

// The rows are mapped through this window word and not through the firstVisible of the state
// block; code that scrolls has to set both.
int firstVisible(HWND hwnd, const Window& w) { return int(GetWindowWord(hwnd, w.v->wordFirstVisible)); }

// Turns a grid row into an entry index by position among the listed ones. With filters 1, 2 and 5
// listed and the grid at the top, row 2 gives entry 4 and row 3 gives -1, the mark for an empty
// row.
int entryOf(HWND hwnd, const Window& w, int row) {
    if (row < 0 || row >= kRows)
        return -1;
    const std::vector<int> listed = listedEntries(w);
    const size_t at = size_t(firstVisible(hwnd, w) + row);
    return at < listed.size() ? listed[at] : -1;
}

void setText(HWND hwnd, int id, const char* text) {
    HWND c = GetDlgItem(hwnd, id);
    if (!c)
        return;
    char now[200] = {};
    GetWindowText(c, now, sizeof now);
    // An unchanged text is left alone, so the repeated redraws of the grid do not make it flicker.
    if (std::strcmp(now, text) != 0) {
        SetWindowText(c, text);
        InvalidateRect(c, nullptr, TRUE);
    }
}
void showNa(HWND hwnd, int id, bool show) {
    // SW_SHOWNA shows the control without activating it, so the focus stays where the user has it.
    if (HWND c = GetDlgItem(hwnd, id))
        ShowWindow(c, show ? SW_SHOWNA : SW_HIDE);
}
void setLabel(HWND cell, WORD label) {
    // Word 4 of the icon control holds its label. It is compared first so that an equal label
    // costs no repaint.
    if (!cell || GetWindowWord(cell, 4) == label)
        return;
    SetWindowWord(cell, 4, label);
    InvalidateRect(cell, nullptr, TRUE);
}

// The label of port `port` (1-based; 0 any) in the window's naming.
WORD portLabel(HWND hwnd, const Window& w, int port) {
    if (port <= 0)
        return 255;
    if (GetWindowWord(hwnd, w.v->wordPortNaming)) {
        // Port 3 becomes C in both bytes of the label, whereas the numeric naming puts 3 in the
        // low byte and 0 in the high one.
        const BYTE letter = BYTE('A' + port - 1);
        return MAKEWORD(letter, letter);
    }
    return MAKEWORD(BYTE(port), 0);
}

// Needs twelve readable characters but no terminator, since it reads straight out of the filter's
// data: 112233445566 becomes 11-22-33-44-55-66.
std::string pairs(const char* twelve) {
    std::string out;
    for (int i = 0; i < 6; ++i) {
        if (i)
            out += '-';
        out.append(twelve + 2 * i, 2);
    }
    return out;
}

// Whether destination port index `index` (0-based) of a mask forwards.
bool forwards(const Window& w, const uint8_t* mask, int index) {
    // Without a whole mask just the first byte counts. An index outside the mask reads as blocked,
    // which also covers the second port column at the end of the range.
    if (index < 0 || index >= (w.v->wholeMask ? 32 : 8))
        return false;
    // Port index 0 is the top bit of the first byte. Index 10 is in byte 1, shifted right by 7 - 2
    // = 5.
    return (mask[index / 8] >> (7 - index % 8)) & 1;
}

// The highest receive port a filter can name: the bridge's ports, as far
// as the entries have port blocks.
int mostReceivePort(const Window& w, const SpecialDbState& st) {
    // Block 0 stands for any port, so 5 blocks reach up to port 4: a bridge with 8 ports gives 4,
    // one with 3 ports gives 3.
    return std::min<int>(st.ports, w.v->portBlocks - 1);
}
// The highest position of the port columns' bar: two ports shown of those
// the masks can name.
int mostPortPosition(const Window& w, const SpecialDbState& st) {
    // With 8 ports the highest position is 6, where the columns show ports 7 and 8. With fewer
    // than two ports it is 0.
    const int named = std::min<int>(st.ports, w.v->wholeMask ? 32 : 8);
    return std::max(named - 2, 0);
}

void redrawRow(HWND hwnd, Window& w, int r) {
    const int k = entryOf(hwnd, w, r);
    // Each id here is the first of a run with one id per grid row, so adding r addresses the
    // control of this row.
    const int cells[] = {kIdFileMark, kIdState, kIdSource, kIdDestination, kIdType,
                         kIdOffset, kIdMaskRow, kIdReceivePort, kIdPortFirst, kIdPortSecond};
    if (k < 0) {
        for (int c : cells) {
            setText(hwnd, c + r, "");
            showNa(hwnd, c + r, false);
        }
        return;
    }
    LockedRow<uint8_t> table(hwnd, kWordTable);
    if (!table.row)
        return;
    Entry e = tableOf(hwnd, w, table.row).at(k);
    CheckDlgButton(hwnd, kIdFileMark + r, e.fileMark() == 1);
    CheckDlgButton(hwnd, kIdState + r, e.state() == 1);
    // The data text is laid out as destination (0 to 11), source (12 to 23), type (24 to 27) and
    // then the mask in rows of 16 characters. Mask row 7 begins at 28 + 112 = 140.
    const char* d = e.data();
    setText(hwnd, kIdSource + r, pairs(d + 12).c_str());
    setText(hwnd, kIdDestination + r, pairs(d).c_str());
    setText(hwnd, kIdType + r, std::string(d + 24, 4).c_str());
    char offset[16];
    HANDYINTTOTEXT(e.offset(), offset, 4, sizeof offset);
    setText(hwnd, kIdOffset + r, offset);
    const int maskRow = std::clamp(GetScrollPos(GetDlgItem(hwnd, kIdMaskBar), SB_CTL), 0, 7);
    setText(hwnd, kIdMaskRow + r, std::string(d + 28 + 16 * maskRow, 16).c_str());
    // Held within the entry's port blocks, because it indexes them in the calls below.
    const int port = std::min<int>(e.receivePort(), w.v->portBlocks - 1);
    setLabel(GetDlgItem(hwnd, kIdReceivePort + r), portLabel(hwnd, w, port));
    const int p = std::max(GetScrollPos(GetDlgItem(hwnd, kIdPortBar), SB_CTL), 0);
    if (e.skip(port) == 1) {
        // No port row on the device for this receive port: nothing to show.
        setText(hwnd, kIdPortFirst + r, "");
        setText(hwnd, kIdPortSecond + r, "");
    } else {
        setText(hwnd, kIdPortFirst + r, forwards(w, e.mask(port), p) ? w.v->iconForward : w.v->iconBlock);
        setText(hwnd, kIdPortSecond + r, forwards(w, e.mask(port), p + 1) ? w.v->iconForward : w.v->iconBlock);
    }
    // Labels count ports from 1 while the mask index counts from 0: at position 3 the columns are
    // labelled 4 and 5 and show mask indexes 3 and 4.
    setLabel(GetDlgItem(hwnd, kIdPortFirst + r), portLabel(hwnd, w, p + 1));
    setLabel(GetDlgItem(hwnd, kIdPortSecond + r), portLabel(hwnd, w, p + 2));
    for (int c : cells)
        showNa(hwnd, c + r, true);
}

void redrawRows(HWND hwnd, Window& w) {
    for (int r = 0; r < kRows; ++r)
        redrawRow(hwnd, w, r);
}

// Rows are 30 apart but 31 high, so neighbours share a border line: row 0 spans 83 to 114, row 1
// 113 to 144, and row 4 ends at 234. Painting, hit testing and the placing of the controls rely on
// this one function.
RECT rowRect(int r) { return RECT{6, 83 + 30 * r, 580, 114 + 30 * r}; }

void invalidateRow(HWND hwnd, int r) {
    // Rows outside the grid are accepted and ignored, so callers can pass the -1 that means no
    // selection.
    if (r < 0 || r >= kRows)
        return;
    RECT rc = rowRect(r);
    InvalidateRect(hwnd, &rc, TRUE);
}

void showSelected(HWND hwnd, Window& w, int row) {
    // Passing -1 as the row clears and hides the number. Otherwise entry k is shown as filter k +
    // 1.
    const int k = entryOf(hwnd, w, row);
    if (k < 0) {
        setText(hwnd, kIdSelected, "");
        showNa(hwnd, kIdSelected, false);
        return;
    }
    char number[16];
    HANDYINTTOTEXT(k + 1, number, 2, sizeof number);
    setText(hwnd, kIdSelected, number);
    showNa(hwnd, kIdSelected, true);
}

void enableCommands(HWND hwnd, bool edit, bool ok) {
    EnableWindow(GetDlgItem(hwnd, kIdEdit), edit);
    EnableWindow(GetDlgItem(hwnd, kIdClearPorts), edit);
    EnableWindow(GetDlgItem(hwnd, kIdOk), ok);
}

void select(HWND hwnd, Window& w, SpecialDbState& st, int row) {
    // The old row is invalidated before selectedRow changes and the new one after it, because
    // paint draws the highlight from that field alone. Without the first call the old highlight
    // would stay on the screen.
    invalidateRow(hwnd, st.selectedRow);
    st.selectedRow = int16_t(row);
    invalidateRow(hwnd, row);
    const bool any = row >= 0 && entryOf(hwnd, w, row) >= 0;
    EnableWindow(GetDlgItem(hwnd, kIdEdit), any);
    EnableWindow(GetDlgItem(hwnd, kIdClearPorts), any);
    showSelected(hwnd, w, any ? row : -1);
}

void setCaption(HWND hwnd, const std::string& name) {
    const std::string caption = std::string(kCaption) + " - " + name;
    SetWindowText(hwnd, caption.c_str());
}

// ---- The requests ----------------------------------------------------------------
const PollAttribute kPollAttrs[4] = {{1, "dot1dBaseNumPorts", nullptr, 1, 0},
                                     {3, "vlBridgeSdbEnetTotFtrs", nullptr, 1, 0},
                                     {4, "vlBridgeSdbEnetNoMatch", nullptr, 1, 0},
                                     {2, "dot1dBaseType", nullptr, 1, 0}};
// The leading numbers come back as the attribute in valueArrived. It files 13 and 14 under the
// filter and port that 11 and 12 last named, so the two keys must stay ahead of them.
const PollAttribute kPortAttrs[4] = {{11, "vlBridgeSdbEnetIOFtrNo", nullptr, 0, 0},
                                     {12, "vlBridgeSdbEnetIORcvPort", nullptr, 0, 0},
                                     {13, "vlBridgeSdbEnetIOAllowedToGoTo", nullptr, 0, 0},
                                     {14, "vlBridgeSdbEnetIODelEntry", nullptr, 0, 0}};
// As with the port rows, the key comes first: 8, 9 and 10 are stored under the filter number that
// 7 last delivered.
const PollAttribute kFilterAttrs[4] = {{7, "vlBridgeSdbEnetFtrNo", nullptr, 0, 0},
                                       {8, "vlBridgeSdbEnetState", nullptr, 0, 0},
                                       {9, "vlBridgeSdbEnetFtrData", nullptr, 0, 0},
                                       {10, "vlBridgeSdbEnetDataOffset", nullptr, 0, 0}};

// Both walks share the same four messages, so the window procedure tells them apart by the request
// id in wParam. The id must therefore differ between the two.
PollRequestDef walkRequest(const Window& w, uint16_t id, const char* name, const PollAttribute* attrs) {
    return PollRequestDef{id, name, 0, uint16_t(w.v->msgComplete), uint16_t(w.v->msgValue),
                          uint16_t(w.v->msgOther), uint16_t(w.v->msgEnd), attrs, 4};
}

uint16_t start(HWND hwnd, const Window& w, const PollRequestDef& def, uint16_t count, const uint32_t* at,
               uint16_t next) {
    // Returns 0 without a box when the window has no class yet, or no longer.
    CommClass cls = classOf(hwnd);
    if (!cls)
        return 0;
    // The variant may want the community set on the class again ahead of each request; it is then
    // handed to the request as well.
    if (w.requestCommunity)
        SETCOMMUNITYNAME(cls, w.community.c_str());
    const uint16_t started =
        devwin::StartPollRequest(cls, hwnd, def, count, at, next, w.requestCommunity ? w.community.c_str() : nullptr);
    if (!started) {
        HANDYDEBUGTEXT("special filter database: request %u not started", unsigned(def.id));
        // A string id of 0 means that this variant reports a failed start in the debug text alone.
        if (w.v->strRequestFailed)
            FAULTSHOWID(w.instance, w.v->strRequestFailed, hwnd);
    }
    return started;
}

bool startFilterWalk(HWND hwnd, const Window& w) {
    // The walk begins at index 0 with next set, below filter 1, so that the first filter is not
    // passed over.
    const uint32_t at = 0;
    return start(hwnd, w, walkRequest(w, w.v->reqFilter, w.v->nameFilter, kFilterAttrs), 1, &at, 1) != 0;
}
void startPortWalk(HWND hwnd, Window& w, SpecialDbState& st) {
    // Filter 0, port 0 lies below the first possible row, filter 1 with receive port 0.
    const uint32_t at[2] = {0, 0};
    st.portRequestDefined = 1;
    // Cleared before the start, so that a later port count does not start this walk a second time.
    w.portWalkWaiting = false;
    start(hwnd, w, walkRequest(w, w.v->reqPort, w.v->namePort, kPortAttrs), 2, at, 1);
}

bool startRequests(HWND hwnd, Window& w, const AgentAddress& agent) {
    CommClass cls = NEWCOMMCLSSTRUCT(w.instance, w.community.c_str(), &agent);
    if (!cls)
        return false;
    // Stored ahead of any request, since start reads the class from the window, and so that
    // release can close it if a request then fails.
    SetWindowLong(hwnd, kLongClass, LONG(cls));
    SETCOMMUNITYNAME(cls, w.community.c_str());
    PollAttribute attrs[4];
    std::copy(std::begin(kPollAttrs), std::end(kPollAttrs), attrs);
    // The poll gets no completion message. Its values come with the same message as those of the
    // walks, and its failure comes as the end message, which the window procedure knows by the
    // request id being neither walk's.
    const PollRequestDef poll = {w.v->reqPoll, w.v->namePoll, -1, 0, uint16_t(w.v->msgValue),
                                 uint16_t(w.v->msgOther), uint16_t(w.v->msgEnd), attrs, 4};
    return start(hwnd, w, poll, 0, nullptr, 0) && startFilterWalk(hwnd, w);
}

// Queues one numeric set. The outcome comes back later as the variant's set-done or set-failed
// message, so the caller learns nothing here.
void setNumber(HWND hwnd, Window& w, const char* object, uint32_t value, uint16_t count, const uint32_t* at) {
    SET(classOf(hwnd), hwnd, object, 2, value, count, at, uint16_t(w.v->msgSetDone), uint16_t(w.v->msgSetFailed));
}
void setBytes(HWND hwnd, Window& w, const char* object, const void* bytes, uint16_t length, uint16_t count,
              const uint32_t* at) {
    // For text and masks the value argument carries the address of the bytes, and the length says
    // how many there are.
    SET(classOf(hwnd), hwnd, object, length, reinterpret_cast<uintptr_t>(bytes), count, at,
        uint16_t(w.v->msgSetDone), uint16_t(w.v->msgSetFailed));
}

// `SendSpecialDbFilter`: the sets of entry k, filter k + 1.
void sendFilter(HWND hwnd, Window& w, Entry e, int k) {
    const uint32_t n = uint32_t(k + 1);
    // Whether the state goes ahead of the other sets or after them depends on the variant. The
    // opposite test at the end of the function makes sure it is sent exactly once.
    if (!w.v->stateLast)
        setNumber(hwnd, w, "vlBridgeSdbEnetState", e.state(), 1, &n);
    setBytes(hwnd, w, "vlBridgeSdbEnetFtrData", e.data(), kDataChars, 1, &n);
    setNumber(hwnd, w, "vlBridgeSdbEnetDataOffset", e.offset(), 1, &n);
    // Only blocks with skip 0 hold a mask that was read, loaded or edited. The others are left
    // out, so no port row is created for them. Index j is the receive port, with 0 for any.
    for (int j = 0; j < e.blocks(); ++j)
        if (e.skip(j) == 0) {
            const uint32_t at[2] = {n, uint32_t(j)};
            setBytes(hwnd, w, "vlBridgeSdbEnetIOAllowedToGoTo", e.mask(j), 4, 2, at);
        }
    // Deletes are sent just after Clear Port Filtering set the flag. They use the value the device
    // delivered for that row, and 0 means there was no such row.
    if (e.deletesPending()) {
        for (int j = 0; j < e.blocks(); ++j)
            if (e.deleteValue(j)) {
                const uint32_t at[2] = {n, uint32_t(j)};
                setNumber(hwnd, w, "vlBridgeSdbEnetIODelEntry", e.deleteValue(j), 2, at);
            }
        // Cleared once sent, so that a further pass over this entry does not repeat the deletes.
        e.setDeletesPending(0);
    }
    if (w.v->stateLast)
        setNumber(hwnd, w, "vlBridgeSdbEnetState", e.state(), 1, &n);
}

void hideRows(HWND hwnd) {
    // Blanks the grid without looking at the entries, for the time in which a read is under way.
    for (int r = 0; r < kRows; ++r)
        for (int c : std::initializer_list<int>{kIdFileMark, kIdState, kIdSource, kIdDestination, kIdType, kIdOffset, kIdMaskRow,
                      kIdReceivePort, kIdPortFirst, kIdPortSecond}) {
            setText(hwnd, c + r, "");
            showNa(hwnd, c + r, false);
        }
}

void setWaitCursor(HWND hwnd, SpecialDbState& st, bool wait) {
    (void)hwnd;
    HCURSOR c = LoadCursor(0, wait ? IDC_WAIT : IDC_ARROW);
    // A cursor kept in the state makes WM_SETCURSOR hold the hourglass, and 0 hands the choice
    // back to the default procedure. SetCursor makes the change visible without a mouse movement.
    st.cursor = wait ? uint16_t(c) : 0;
    SetCursor(c);
}

// The window's OK: every listed filter sent, then the table read again.
void apply(HWND hwnd, Window& w) {
    LockedRow<SpecialDbState> state(hwnd, kWordState);
    LockedRow<uint8_t> table(hwnd, kWordTable);
    if (!state.row || !table.row || !classOf(hwnd))
        return;
    SpecialDbState& st = *state.row;
    enableCommands(hwnd, false, false);
    // The window takes no mouse or keyboard input while the sets go out and the table is reset. It
    // is enabled again at the end even if the walk did not start.
    EnableWindow(hwnd, FALSE);
    // Set before the walk starts, because walkEnded and the completion handling ignore a walk
    // whose bit is clear.
    st.pendingReads = kPortWalk | kFilterWalk;
    setWaitCursor(hwnd, st, true);
    invalidateRow(hwnd, st.selectedRow);
    st.selectedRow = -1;
    showSelected(hwnd, w, -1);
    w.setFailureShown = false;
    FilterTable t = tableOf(hwnd, w, table.row);
    // The sets must be issued before InitialiseTable below, which resets the very entries they are
    // taken from.
    for (int k : listedEntries(w))
        sendFilter(hwnd, w, t.at(k), k);
    SetScrollPos(GetDlgItem(hwnd, kIdFilterBar), SB_CTL, 0, TRUE);
    st.changesMade = 0;
    st.firstVisible = 0;
    SetWindowWord(hwnd, w.v->wordFirstVisible, 0);
    InitialiseTable(t, false);
    // The list starts empty again, so the grid will show what the device reports and not what was
    // sent.
    w.listed = 0;
    hideRows(hwnd);
    if (!startFilterWalk(hwnd, w))
        HANDYDEBUGTEXT("special filter database: the filter walk did not start again");
    EnableWindow(hwnd, TRUE);
}

// The reads are complete: the table as read.
void showTable(HWND hwnd, Window& w, SpecialDbState& st) {
    const int listed = int(listedEntries(w).size());
    st.rowsShown = uint16_t(std::min(listed, kRows));
    st.firstVisible = 0;
    SetWindowWord(hwnd, w.v->wordFirstVisible, 0);
    // May be negative: 3 listed filters in 5 rows store -2. The scroll range below is held at 0
    // for that reason.
    SetWindowWord(hwnd, kWordLastFirst, WORD(listed - kRows));
    HWND bar = GetDlgItem(hwnd, kIdFilterBar);
    // The bar counts positions of the top row: 12 filters in 5 rows give 0 to 7.
    SetScrollRange(bar, SB_CTL, 0, std::max(listed - kRows, 0), FALSE);
    SetScrollPos(bar, SB_CTL, 0, TRUE);
    redrawRows(hwnd, w);
    // This must come before select, which switches Edit and Clear Port Filtering off again when
    // nothing is listed. OK stays enabled in either case.
    enableCommands(hwnd, true, true);
    select(hwnd, w, st, listed > 0 ? 0 : -1);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// After a failed read, once the device answers again: the table is read
// afresh, as after an apply.
void readAgain(HWND hwnd, Window& w, SpecialDbState& st, FilterTable t) {
    // Dropped first, so that the next port count does not start yet another read while this one
    // runs.
    w.readFailed = false;
    InitialiseTable(t, false);
    w.listed = 0;
    hideRows(hwnd);
    // The failure had cleared both bits; without them the walks would stop after their first row.
    st.pendingReads = kPortWalk | kFilterWalk;
    setWaitCursor(hwnd, st, true);
    startFilterWalk(hwnd, w);
}

// Drives the read in two stages: the end of the filter walk starts the port walk, and the end of
// the port walk shows the table. A failure of either ends the read.
void walkEnded(HWND hwnd, Window& w, WPARAM id, LONG status) {
    LockedRow<SpecialDbState> state(hwnd, kWordState);
    if (!state.row)
        return;
    SpecialDbState& st = *state.row;
    if (status != POLLKIT_WALK_END) {
        // Only the end of the table completes a read: a table read in part
        // is never shown, nor applied over the device's filters.
        st.pendingReads = 0;
        // Otherwise the next port count would start a port walk for a read that has already
        // failed.
        w.portWalkWaiting = false;
        // valueArrived looks at this when the next port count comes, which is the sign that the
        // device answers, and then reads the table afresh.
        w.readFailed = true;
        if (!w.readFailureShown) {
            w.readFailureShown = true;
            FAULTSHOWID(w.instance, w.v->strNotResponding, hwnd);
        }
        setWaitCursor(hwnd, st, false);
        return;
    }
    bool finished = false;
    // The bit is checked along with the id, so a late end from a read already given up does
    // nothing.
    if (id == w.v->reqFilter && (st.pendingReads & kFilterWalk)) {
        st.pendingReads &= uint16_t(~kFilterWalk);
        // The port rows are stored by receive port: the walk waits for the
        // number of ports.
        if (st.ports == 0 && w.lastPorts == 0xFFFF)
            w.portWalkWaiting = true;
        else
            startPortWalk(hwnd, w, st);
    } else if (id == w.v->reqPort && (st.pendingReads & kPortWalk)) {
        st.pendingReads &= uint16_t(~kPortWalk);
        finished = true;
    }
    // The end of the port walk alone sets finished, so an end message that matched no stage cannot
    // show the table.
    if (st.pendingReads == 0 && finished) {
        w.readFailureShown = false;
        showTable(hwnd, w, st);
    }
    // While the filter walk has ended and the port count is still awaited, the cursor is left as
    // it is, so the hourglass stays.
    if (!st.pendingReads || !w.portWalkWaiting)
        setWaitCursor(hwnd, st, st.pendingReads != 0);
}

// The columns of a row come as separate messages. The keys (7 for filters, 11 and 12 for port
// rows) are kept in the state block, and the columns that follow are stored under them.
void valueArrived(HWND hwnd, Window& w, WORD attr, LPARAM value) {
    LockedRow<SpecialDbState> state(hwnd, kWordState);
    LockedRow<uint8_t> table(hwnd, kWordTable);
    if (!state.row || !table.row)
        return;
    SpecialDbState& st = *state.row;
    FilterTable t = tableOf(hwnd, w, table.row);
    const uint32_t number = devwin::NumberValue(value);
    // Maps filter number 1 to kEntries onto an index from 0. Other numbers give -1 and a debug
    // line, so a device with more filters than the table holds cannot write past its end.
    auto filterEntry = [&](uint32_t n) -> int {
        if (n < 1 || n > uint32_t(kEntries)) {
            HANDYDEBUGTEXT("special filter database: filter number %lu out of range", (unsigned long)n);
            return -1;
        }
        return int(n - 1);
    };
    switch (attr) {
    case 1: {
        st.ports = uint16_t(std::min<uint32_t>(number, 0xFFFF));
        if (st.ports != w.lastPorts) {
            // The port columns start again only when the count changes, so
            // the continuous poll leaves the user's scrolling alone.
            w.lastPorts = st.ports;
            // The range depends on the count just stored in st.ports: 4 ports give positions 0 to
            // 2.
            HWND bar = GetDlgItem(hwnd, kIdPortBar);
            SetScrollRange(bar, SB_CTL, 0, mostPortPosition(w, st), FALSE);
            SetScrollPos(bar, SB_CTL, 0, TRUE);
            redrawRows(hwnd, w);
        }
        // This must follow the storing of the count, because port rows are accepted or refused by
        // mostReceivePort, which uses it.
        if (w.portWalkWaiting)
            startPortWalk(hwnd, w, st);
        // Nothing may be pending here, so that a read in progress is not reset under its own walk.
        if (w.readFailed && st.pendingReads == 0)
            readAgain(hwnd, w, st, t);
        break;
    }
    case 3: st.totalFilters = uint16_t(std::min<uint32_t>(number, 0xFFFF)); break;
    case 4: st.noMatch = uint16_t(number); break;
    case 7: st.currentFilter = uint16_t(std::min<uint32_t>(number, 0xFFFF)); break;
    case 8:
    case 9:
    case 10: {
        const int k = filterEntry(st.currentFilter);
        if (k < 0)
            break;
        Entry e = t.at(k);
        if (attr == 8) {
            // Anything other than 1 is stored as 2, so the entry holds one of the two states the
            // grid and the sets deal with.
            e.setState(number == 1 ? 1 : 2);
        } else if (attr == 9) {
            char text[kDataChars + 1] = {};
            devwin::CopyStringValue(value, text, sizeof text);
            // The device's text over the new table's, as far as it goes.
            std::memcpy(e.data(), text, std::strlen(text));
        } else {
            e.setOffset(uint16_t(std::min<uint32_t>(number, kMostOffset)));
        }
        // A filter becomes listed when its state, data or offset arrives. The number alone does
        // not list it, nor does a port row.
        w.listed |= 1u << k;
        break;
    }
    case 11: st.currentPortFilter = uint16_t(std::min<uint32_t>(number, 0xFFFF)); break;
    case 12: st.currentReceivePort = uint16_t(std::min<uint32_t>(number, 0xFFFF)); break;
    case 13:
    case 14: {
        const uint32_t n = st.currentPortFilter;
        const int j = st.currentReceivePort;
        // With 3 ports and 5 blocks, receive ports 0 to 3 are stored and 4 is dropped. While the
        // count is 0, just the row for any port is kept.
        if (n < 1 || n > uint32_t(kFileEntries) || j > mostReceivePort(w, st)) {
            HANDYDEBUGTEXT("special filter database: port row %lu.%d not stored", (unsigned long)n, j);
            break;
        }
        Entry e = t.at(int(n - 1));
        if (attr == 13) {
            const auto* s = reinterpret_cast<const AttributeValueString*>(value);
            // Starts as zeros, so a mask shorter than four bytes leaves the remaining ports
            // blocked. Longer ones are cut at four.
            uint8_t mask[4] = {};
            if (s)
                std::memcpy(mask, s->bytes, std::min<size_t>(s->count, 4));
            std::memcpy(e.mask(j), mask, 4);
            // Skip 0 marks the block as holding a real mask; the grid then shows its icons and
            // Apply sends it.
            e.setSkip(j, 0);
        } else {
            // Merely kept here. It is sent to the device if the user clears the port filtering and
            // applies.
            e.setDeleteValue(j, uint16_t(number));
        }
        break;
    }
    default: break;
    }
}

// ---- Commands ---------------------------------------------------------------------
void markChanged(HWND hwnd) {
    LockedRow<SpecialDbState> state(hwnd, kWordState);
    if (state.row)
        state.row->changesMade = 1;
}

// The blocks and the entry of row r, while a command changes it.
struct RowEntry {
    // Both blocks stay locked for as long as the object lives, so the Entry taken from it must not
    // outlive it.
    RowEntry(HWND hwnd, Window& w, int r)
        : k(entryOf(hwnd, w, r)), state(hwnd, kWordState), table(hwnd, kWordTable) {}
    // To be checked before entry is called, which uses the table and the index without a test of
    // its own.
    bool valid() const { return k >= 0 && state.row && table.row; }
    Entry entry(const Window& w) const { return FilterTable(table.row, w.v->portBlocks).at(k); }
    const int k;
    LockedRow<SpecialDbState> state;
    LockedRow<uint8_t> table;
};

void toggleBox(HWND hwnd, Window& w, int id, int r) {
    RowEntry row(hwnd, w, r);
    if (!row.valid())
        return;
    // The boxes are made with styles that do not tick themselves, so the control still shows the
    // old state here, and the new one has to be set by hand.
    const bool ticked = !IsDlgButtonChecked(hwnd, id);
    CheckDlgButton(hwnd, id, ticked);
    Entry e = row.entry(w);
    // Taking the row off the id leaves the first id of the run, which tells the file mark from the
    // state. The mark is 1 or 0, but the state is 1 or 2.
    if (id - r == kIdFileMark)
        e.setFileMark(ticked ? 1 : 0);
    else
        e.setState(ticked ? 1 : 2);
    row.state.row->changesMade = 1;
}

void cycleReceivePort(HWND hwnd, Window& w, int r) {
    RowEntry row(hwnd, w, r);
    if (!row.valid())
        return;
    Entry e = row.entry(w);
    // Runs through 0 up to the highest receive port and back to 0: with a highest port of 4, a
    // click on 4 gives 0, which is any port.
    const int next = e.receivePort() + 1;
    e.setReceivePort(uint16_t(next > mostReceivePort(w, *row.state.row) ? 0 : next));
    row.state.row->changesMade = 1;
    redrawRow(hwnd, w, r);
}

void togglePort(HWND hwnd, Window& w, int r, bool second) {
    RowEntry row(hwnd, w, r);
    if (!row.valid())
        return;
    Entry e = row.entry(w);
    const int port = std::min<int>(e.receivePort(), w.v->portBlocks - 1);
    const int index = std::max(GetScrollPos(GetDlgItem(hwnd, kIdPortBar), SB_CTL), 0) + (second ? 1 : 0);
    if (index >= (w.v->wholeMask ? 32 : 8))
        return;
    // A block without a port row counts as blocked for every port, so the first click on it always
    // turns the port to forward.
    const bool wasForward = e.skip(port) == 0 && forwards(w, e.mask(port), index);
    uint8_t* mask = e.mask(port);
    // What the unused block still holds must not become live with this click: after it, only the
    // clicked port forwards.
    if (e.skip(port) == 1)
        std::memset(mask, 0, 4);
    // sendFilter sends four bytes whatever the variant, so the three that have no meaning here are
    // zeroed.
    if (!w.v->wholeMask)
        std::memset(mask + 1, 0, 3);
    // The same bit order as in forwards: index 2 gives 1 << 5, that is 0x20.
    const uint8_t bit = uint8_t(1u << (7 - index % 8));
    if (wasForward)
        mask[index / 8] &= uint8_t(~bit);
    else
        mask[index / 8] |= bit;
    e.setSkip(port, 0);
    row.state.row->changesMade = 1;
    redrawRow(hwnd, w, r);
}

void clearPortFiltering(HWND hwnd, Window& w) {
    LockedRow<SpecialDbState> state(hwnd, kWordState);
    LockedRow<uint8_t> table(hwnd, kWordTable);
    if (!state.row || !table.row)
        return;
    const int k = entryOf(hwnd, w, state.row->selectedRow);
    if (k < 0)
        return;
    Entry e = tableOf(hwnd, w, table.row).at(k);
    // Skip 1 hides the icons of these blocks and keeps their masks out of the sets. The pending
    // flag set below makes sendFilter delete the device's rows instead.
    for (int j = 0; j < e.blocks(); ++j) {
        std::memset(e.mask(j), 0, 4);
        e.setSkip(j, 1);
    }
    e.setDeletesPending(1);
    state.row->changesMade = 1;
    redrawRows(hwnd, w);
}

void help(HWND hwnd, const Window& w, LONG topic) {
    // A variant whose help topic is 0 gets a message box in place of the help file.
    if (topic)
        HANDYSHOWHELP(hwnd, topic, w.v->helpFile);
    else
        MessageBox(hwnd, "Help for Special Filter Database not implemented.", kCaption, MB_OK | MB_ICONINFORMATION);
}

void filtersMenu(HWND hwnd, Window& w) {
    HMENU menu = HANDYLOADPOPUPMENU(w.instance, "sdbfiltermenu");
    if (!menu)
        return;
    LockedRow<SpecialDbState> state(hwnd, kWordState);
    // Save needs a path from an earlier Open or Save As; saveCommand makes the same check again
    // before it writes.
    const bool named = state.row && state.row->fileNamed && !w.filePath.empty();
    EnableMenuItem(menu, kMenuSave, MF_BYCOMMAND | (named ? MF_ENABLED : MF_GRAYED));
    RECT r;
    GetWindowRect(GetDlgItem(hwnd, kIdFilters), &r);
    // The chosen item arrives as a WM_COMMAND with lParam 0, which command handles as a menu
    // choice. The menu itself is finished with once this returns.
    TrackPopupMenu(menu, 0, r.left, r.bottom, 0, hwnd, nullptr);
    DestroyMenu(menu);
}

// Open and Save As through PICKLIB, loaded for the command.
void fileCommand(HWND hwnd, Window& w, bool save) {
    HINSTANCE picklib = LoadLibrary("picklib.dll");
    // A LoadLibrary result below 32 is an error code and not a module, so there is nothing to
    // free.
    if (uintptr_t(picklib) < 32)
        return;
    auto pick = reinterpret_cast<PICKLIBPICKPROC>(GetProcAddress(picklib, save ? "utlSaveAs" : "utlPickFile"));
    auto split = reinterpret_cast<PICKLIBSPLITPROC>(GetProcAddress(picklib, "split"));
    char path[PICKLIB_PATH_SIZE] = {};
    if (pick && pick(hwnd, w.fileName.c_str(), path) && split) {
        // The path is terminated at the buffer's end before split reads it as a string.
        path[sizeof path - 1] = 0;
        char directory[PICKLIB_PATH_SIZE] = {}, name[PICKLIB_NAME_SIZE] = {}, extension[PICKLIB_EXT_SIZE] = {};
        split(path, directory, name, extension);
        const std::string shown = std::string(name) + "." + extension;
        // The blocks are locked after the file dialog has closed, so they are not held while the
        // user browses.
        LockedRow<uint8_t> table(hwnd, kWordTable);
        LockedRow<SpecialDbState> state(hwnd, kWordState);
        if (table.row && state.row) {
            FilterTable t = tableOf(hwnd, w, table.row);
            bool done;
            if (save) {
                done = WriteSpecialDbFile(hwnd, t, path, shown);
            } else {
                uint32_t loaded = 0;
                done = ReadSpecialDbFile(hwnd, t, path, shown, &loaded);
                if (done) {
                    // Entries from the file join those already listed. With filters 1 and 2
                    // listed, a file that holds filter 5 leaves 1, 2 and 5.
                    w.listed |= loaded;
                    // The device does not have the loaded filters until Apply, so Cancel has to
                    // ask about them too.
                    state.row->changesMade = 1;
                }
            }
            if (done) {
                // Name, path and caption change after a success alone. A failed Open or Save As
                // leaves Save pointing at the earlier file.
                w.fileName = shown;
                w.filePath = path;
                state.row->fileNamed = 1;
                setCaption(hwnd, shown);
                if (!save) {
                    const int listed = int(listedEntries(w).size());
                    SetWindowWord(hwnd, kWordLastFirst, WORD(listed - kRows));
                    state.row->rowsShown = uint16_t(std::min(listed, kRows));
                    SetScrollRange(GetDlgItem(hwnd, kIdFilterBar), SB_CTL, 0, std::max(listed - kRows, 0), TRUE);
                    redrawRows(hwnd, w);
                    showSelected(hwnd, w, state.row->selectedRow);
                }
            }
        }
    }
    FreeLibrary(picklib);
}

void saveCommand(HWND hwnd, Window& w) {
    LockedRow<uint8_t> table(hwnd, kWordTable);
    LockedRow<SpecialDbState> state(hwnd, kWordState);
    if (!table.row || !state.row || !state.row->fileNamed || w.filePath.empty())
        return;
    WriteSpecialDbFile(hwnd, tableOf(hwnd, w, table.row), w.filePath, w.fileName);
}

void command(HWND hwnd, Window& w, WORD id, LPARAM lParam) {
    // Control notifications carry the control's handle in lParam, and menu commands carry 0.
    if (lParam == 0) {
        switch (id) {
        case kMenuOpen: fileCommand(hwnd, w, false); break;
        case kMenuSave: saveCommand(hwnd, w); break;
        case kMenuSaveAs: fileCommand(hwnd, w, true); break;
        default: break;
        }
        return;
    }
    // Each grid column owns kRows consecutive ids, so the difference from the first one is the
    // row.
    if (id >= kIdFileMark && id < kIdFileMark + kRows)
        return toggleBox(hwnd, w, id, id - kIdFileMark);
    if (id >= kIdState && id < kIdState + kRows)
        return toggleBox(hwnd, w, id, id - kIdState);
    if (id >= kIdReceivePort && id < kIdReceivePort + kRows)
        return cycleReceivePort(hwnd, w, id - kIdReceivePort);
    if (id >= kIdPortFirst && id < kIdPortFirst + kRows)
        return togglePort(hwnd, w, id - kIdPortFirst, false);
    if (id >= kIdPortSecond && id < kIdPortSecond + kRows)
        return togglePort(hwnd, w, id - kIdPortSecond, true);
    switch (id) {
    case kIdEdit: RunSpecialDbEditDialog(hwnd); break;
    case kIdClearPorts: clearPortFiltering(hwnd, w); break;
    case kIdHelp: help(hwnd, w, w.v->helpTopicWindow); break;
    case kIdCancel: {
        LockedRow<SpecialDbState> state(hwnd, kWordState);
        const bool changed = state.row && state.row->changesMade == 1;
        if (changed && MessageBox(hwnd, "Changes have been made, Cancel them?", kCaption,
                                  MB_YESNO | MB_ICONQUESTION) == IDNO)
            break;
        // Posted and not sent, so the close is handled after this command has returned and let go
        // of its lock and its reference to the window's data.
        PostMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    }
    case kIdOk: apply(hwnd, w); break;
    case kIdFilters: filtersMenu(hwnd, w); break;
    default: break;
    }
}

int scrolled(int code, int pos, int now, int low, int high, int line, int page) {
    int next = now;
    switch (code) {
    case SB_LINEUP: next = now - line; break;
    case SB_LINEDOWN: next = now + line; break;
    case SB_PAGEUP: next = now - page; break;
    case SB_PAGEDOWN: next = now + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = pos; break;
    case SB_TOP: next = low; break;
    case SB_BOTTOM: next = high; break;
    default: break;
    }
    // The inner max keeps the bounds in order, which std::clamp requires. With 12 filters, a page
    // down from 4 aims at 9 and stops at 7.
    return std::clamp(next, low, std::max(low, high));
}

void scroll(HWND hwnd, Window& w, int code, int pos, HWND bar) {
    int low = 0, high = 0;
    GetScrollRange(bar, SB_CTL, &low, &high);
    const int now = GetScrollPos(bar, SB_CTL);
    const int id = GetDlgCtrlID(bar);
    if (id == kIdFilterBar) {
        // The range is worked out from the list and not read from the bar, so filters listed since
        // the bar was last set can be reached.
        const int listed = int(listedEntries(w).size());
        const int next = scrolled(code, pos, now, 0, std::max(listed - kRows, 0), 1, kRows);
        SetScrollPos(bar, SB_CTL, next, TRUE);
        // The window word and the state block are kept equal; the word is the one entryOf uses.
        SetWindowWord(hwnd, w.v->wordFirstVisible, WORD(next));
        LockedRow<SpecialDbState> state(hwnd, kWordState);
        if (state.row) {
            state.row->firstVisible = uint16_t(next);
            // The selection belongs to the grid row and not to the filter, so scrolling puts
            // another filter under it and its number must be shown again.
            if (state.row->selectedRow >= 0)
                showSelected(hwnd, w, state.row->selectedRow);
        }
        redrawRows(hwnd, w);
    } else if (id == kIdPortBar || id == kIdMaskBar) {
        // The port grid shows two ports at a time, so a page moves by two. The mask moves by one
        // row.
        const int next = scrolled(code, pos, now, low, high, 1, id == kIdPortBar ? 2 : 1);
        SetScrollPos(bar, SB_CTL, next, TRUE);
        redrawRows(hwnd, w);
    }
}

void click(HWND hwnd, Window& w, int x, int y) {
    LockedRow<SpecialDbState> state(hwnd, kWordState);
    if (!state.row)
        return;
    const POINT pt{x, y};
    for (int r = 0; r < kRows; ++r) {
        RECT rc = rowRect(r);
        if (!PtInRect(&rc, pt) || entryOf(hwnd, w, r) < 0)
            continue;
        // A click on the selected row takes the selection away. On the border line two rows share,
        // the upper row wins when it holds a filter.
        select(hwnd, w, *state.row, state.row->selectedRow == r ? -1 : r);
        return;
    }
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    {
        LockedRow<SpecialDbState> state(hwnd, kWordState);
        if (state.row && state.row->selectedRow >= 0 && state.row->selectedRow < kRows) {
            RECT rc = rowRect(state.row->selectedRow);
            // Drawn a pixel smaller, and before the frames, so the highlight does not cover the
            // blue lines.
            InflateRect(&rc, -1, -1);
            FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        }
    }
    HBRUSH blue = CreateSolidBrush(kBlue);
    for (int r = 0; r < kRows; ++r) {
        RECT rc = rowRect(r);
        FrameRect(dc, &rc, blue);
    }
    // Frames around the mask column and the two port columns, over the height of the grid, in line
    // with the scroll bars above them.
    RECT columns[] = {{330, 83, 446, 234}, {485, 83, 580, 234}};
    for (RECT& rc : columns)
        FrameRect(dc, &rc, blue);
    DeleteObject(blue);
    EndPaint(hwnd, &ps);
}

// Releases what the window holds, once.
void release(HWND hwnd, Window& w) {
    // The class is closed before the blocks are freed, because replies to its requests are written
    // into them.
    devwin::CloseClass(hwnd, kLongClass);
    for (int word : {kWordState, kWordTable}) {
        if (HGLOBAL h = static_cast<HGLOBAL>(GetWindowWord(hwnd, word))) {
            // Zeroed before the block is freed, so a second call, as when WM_DESTROY follows
            // WM_QUERYENDSESSION, finds nothing left to free.
            SetWindowWord(hwnd, word, 0);
            GlobalFree(h);
        }
    }
    if (w.reference) {
        w.reference = false;
        QVLDELETEREFERENCE(hwnd);
    }
    HANDYCLOSEHELP(hwnd, w.v->helpFile);
}

// ---- The controls --------------------------------------------------------------------
bool createControls(HWND hwnd, const Window& w) {
    HINSTANCE inst = w.instance;
    // The children start without WS_VISIBLE. WM_SHOWWINDOW shows the fixed ones, and redrawRow
    // shows a grid row once it has a filter.
    const DWORD hidden = WS_CHILD;
    struct Head {
        int id;
        int x, y, cx, cy;
        const char* text;
        bool centred;
    };
    // Ids 50 to 58 appear again as numbers in the WM_SHOWWINDOW list. A heading added here stays
    // hidden unless it is added there as well.
    const Head heads[] = {{50, 4, 64, 20, 15, "File", true},
                          {51, 32, 64, 50, 15, "Enable", false},
                          {52, 86, 52, 40, 30, "Source\nAddress", true},
                          {53, 178, 52, 70, 30, "Destination\nAddress", true},
                          {54, 257, 52, 30, 30, "Data\nType", true},
                          {55, 294, 52, 30, 30, "Data\nOffset", true},
                          {56, 362, 52, 52, 15, "Data Mask", true},
                          {57, 447, 52, 39, 30, "Receive\nPort(s)", true},
                          {58, 490, 52, 80, 15, "Port Filtering", true},
                          {68, 250, 245, 75, 15, "Selected Filter", true}};
    for (const Head& h : heads) {
        HWND c = CreateWindow(WIDGLABELCLASS(), h.text, hidden | (h.centred ? SS_CENTER : SS_LEFT), h.x, h.y, h.cx,
                              h.cy, hwnd, static_cast<HMENU>(h.id), inst, nullptr);
        if (!c)
            return false;
        WIDGSETTEXTCOLOR(c, kBlue);
    }
    struct Plain {
        int id;
        const char* cls;
        const char* text;
        int x, y, cx, cy;
        DWORD style;
        bool disabled;
    };
    const Plain plain[] = {
        {kIdFilterBar, "scrollbar", "", 579, 83, 16, 151, SBS_VERT, false},
        {kIdPortBar, "scrollbar", "", 485, 68, 95, 16, SBS_HORZ, false},
        {kIdMaskBar, "scrollbar", "", 330, 68, 116, 16, SBS_HORZ, false},
        {kIdEdit, "button", "Edit", 5, 245, 55, 20, BS_PUSHBUTTON, true},
        {kIdClearPorts, "button", "Clear Port Filtering", 65, 245, 125, 20, BS_PUSHBUTTON, true},
        {kIdHelp, "button", "Help", 418, 245, 55, 20, BS_PUSHBUTTON, false},
        {kIdCancel, "button", "Cancel", 538, 245, 55, 20, BS_PUSHBUTTON, false},
        {kIdOk, "button", "OK", 478, 245, 55, 20, BS_PUSHBUTTON, true},
        {kIdSelected, WIDGLABELCLASS(), "01", 325, 245, 20, 20, SS_CENTER, false},
    };
    for (const Plain& p : plain) {
        HWND c = CreateWindow(p.cls, p.text, hidden | p.style | (p.disabled ? WS_DISABLED : 0), p.x, p.y, p.cx, p.cy,
                              hwnd, static_cast<HMENU>(p.id), inst, nullptr);
        if (!c)
            return false;
    }
    SetScrollRange(GetDlgItem(hwnd, kIdFilterBar), SB_CTL, 0, 0, FALSE);
    // A provisional range that holds until the first port count arrives and valueArrived sets the
    // real one.
    SetScrollRange(GetDlgItem(hwnd, kIdPortBar), SB_CTL, 0, 3, FALSE);
    SetScrollRange(GetDlgItem(hwnd, kIdMaskBar), SB_CTL, 0, 7, FALSE);
    HWND box = WIDGCREATETEXTBOX(inst, hwnd, "Filters", kIdFilters, 6, 42, 60, 18);
    if (!box)
        return false;
    ShowWindow(box, SW_HIDE);
    for (int r = 0; r < kRows; ++r) {
        const RECT row = rowRect(r);
        // Positions are relative to the row's rectangle, and the row number is added to the id,
        // which builds the runs of ids that command and redrawRow count on.
        auto at = [&](int id, const char* cls, int dx, int dy, int cx, int cy, DWORD style) {
            return CreateWindow(cls, "", hidden | style, row.left + dx, row.top + dy, cx, cy, hwnd,
                                static_cast<HMENU>(id + r), inst, nullptr) != 0;
        };
        if (!at(kIdFileMark, "button", 4, 8, 15, 16, BS_CHECKBOX) || !at(kIdState, "button", 25, 8, 15, 16, BS_RADIOBUTTON) ||
            !at(kIdSource, WIDGLABELCLASS(), 45, 8, 100, 16, SS_CENTER) ||
            !at(kIdDestination, WIDGLABELCLASS(), 150, 8, 100, 16, SS_CENTER) ||
            !at(kIdType, WIDGLABELCLASS(), 254, 8, 29, 16, SS_CENTER) ||
            !at(kIdOffset, WIDGLABELCLASS(), 288, 8, 29, 16, SS_CENTER) ||
            !at(kIdMaskRow, WIDGLABELCLASS(), 325, 8, 114, 16, SS_CENTER))
            return false;
        const struct {
            int id, dx, cx;
            const char* icon;
        } icons[] = {{kIdReceivePort, 452, 15, w.v->iconPlain},
                     {kIdPortFirst, 485, 40, w.v->iconBlock},
                     {kIdPortSecond, 530, 40, w.v->iconBlock}};
        for (const auto& i : icons) {
            HWND c = WIDGCREATEICONCTRL(inst, hwnd, i.icon, WORD(i.id + r), row.left + i.dx, row.top + 8, i.cx, 16);
            if (!c)
                return false;
            // Hidden until redrawRow finds a filter for the row.
            ShowWindow(c, SW_HIDE);
        }
    }
    return true;
}

bool allocateBlocks(HWND hwnd, const Window& w) {
    HGLOBAL state = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kStateBytes);
    if (!state)
        return false;
    // Each handle goes into its window word at once, so if a later step fails, destroying the
    // window frees what was allocated through release.
    SetWindowWord(hwnd, kWordState, WORD(state));
    HGLOBAL table = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, TableBytes(w.v->portBlocks));
    if (!table)
        return false;
    SetWindowWord(hwnd, kWordTable, WORD(table));
    LockedRow<SpecialDbState> st(hwnd, kWordState);
    LockedRow<uint8_t> t(hwnd, kWordTable);
    if (!st.row || !t.row)
        return false;
    st.row->firstVisible = 0;
    st.row->selectedRow = -1;
    st.row->pendingReads = kPortWalk | kFilterWalk;
    st.row->fileNamed = 0;
    HCURSOR wait = LoadCursor(0, IDC_WAIT);
    st.row->cursor = uint16_t(wait);
    SetCursor(wait);
    InitialiseTable(FilterTable(t.row, w.v->portBlocks), true);
    return true;
}

} // namespace

HWND CreateSpecialDbWindow(const SpecialDbVariant& variant, HINSTANCE instance, HWND owner, HWND opener,
                           const void* ip, const char* community, const char* bannerCommunity, WORD flag,
                           WORD portNaming) {
    HWND hwnd = CreateWindow(variant.className, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 50, 50, kWidth,
                             kHeight, owner, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    // From here on a failure ends in DestroyWindow, whose WM_DESTROY releases what was acquired
    // and erases this entry; w must not be used after that call.
    Window& w = windows()[hwnd];
    w.v = &variant;
    w.instance = instance;
    if (variant.wordFlag >= 0)
        SetWindowWord(hwnd, variant.wordFlag, flag);
    // The communities start empty (the default community then applies)
    // when the device's entry has none.
    char network[kCommunitySize] = {}, device[kCommunitySize] = {};
    if (opener && QVLNEWWNDREFERENCE(hwnd, opener) == 1) {
        w.reference = true;
        // Of the opener's two community names, the first serves the requests and the second the
        // banner.
        if (QVLGETCMTYNAME(hwnd, 1, network) != 1)
            network[0] = 0;
        if (QVLGETCMTYNAME(hwnd, 2, device) != 1)
            device[0] = 0;
    }
    // Null and empty differ here: null falls back to the device's community, while an empty string
    // is passed on as it is.
    const char* banner = bannerCommunity ? bannerCommunity : device;
    HWND title = TITLECREATEDEVICE(instance, hwnd, 0, 4, 4, kIdBanner, ip, 0, banner, "sysName");
    if (!title) {
        DestroyWindow(hwnd);
        return 0;
    }
    SetWindowWord(hwnd, variant.wordPortNaming, portNaming);
    if (!createControls(hwnd, w)) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (!allocateBlocks(hwnd, w)) {
        FAULTSHOWID(instance, variant.strOutOfMemory, hwnd);
        DestroyWindow(hwnd);
        return 0;
    }
    AgentAddress agent = {};
    // The requests take the agent's address from the title control, so the title has to be made
    // before them.
    TITLEGETADDRESS(title, &agent);
    // In order of preference: the caller's community, even an empty one, then the network name
    // read through the opener, then the title control's own.
    if (community) {
        w.community = community;
    } else if (opener) {
        w.community = network;
    } else {
        char own[kCommunitySize] = {};
        TITLEGETCOMMUNITY(title, own);
        w.community = own;
    }
    w.requestCommunity = variant.requestCommunity;
    if (!startRequests(hwnd, w, agent)) {
        FAULTSHOWID(instance, variant.strNotResponding, hwnd);
        DestroyWindow(hwnd);
        return 0;
    }
    setCaption(hwnd, kDefaultFileName);
    // Messages may have been handled during the start, so the handle is returned only if the
    // window still exists.
    return IsWindow(hwnd) ? hwnd : 0;
}

HWND XewSpecialDbCreate(HINSTANCE instance, HWND parent, WORD portNaming, const AgentAddress* agent,
                        const char* community) {
    // With neither an opener nor a request community, the window takes no QVALINK reference and
    // asks the title control for its community.
    if (!agent)
        return 0;
    // The caller's community as it is: an empty one goes as the engines'
    // default community at send time.
    return CreateSpecialDbWindow(kXewvqmVariant, instance, parent, 0, agent->ip, nullptr, community ? community : "", 0,
                                 portNaming);
}

LRESULT SpecialDbWindowProc(const SpecialDbVariant& variant, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null for messages sent during creation, so the cases that need the window's data test it
    // first. Reply messages are compared after the switch because their numbers come from the
    // variant and are not constants.
    Window* w = windowOf(hwnd);
    switch (msg) {
    case WM_CREATE:
        // No filters are listed yet, so the number listed less the grid's rows is simply minus the
        // rows.
        SetWindowWord(hwnd, kWordLastFirst, WORD(-kRows));
        return 0;
    case WM_SHOWWINDOW:
        if (wParam && w) {
            for (int id : std::initializer_list<int>{kIdBanner, 50, 51, 52, 53, 54, 55, 56, 57, 58, kIdFilterBar, kIdPortBar, kIdMaskBar, kIdEdit,
                           kIdClearPorts, kIdHelp, kIdCancel, kIdOk, kIdFilters, kIdSelectedLabel})
                showNa(hwnd, id, true);
            LockedRow<SpecialDbState> state(hwnd, kWordState);
            showSelected(hwnd, *w, state.row ? state.row->selectedRow : -1);
        }
        break;
    case WM_SETCURSOR: {
        LockedRow<SpecialDbState> state(hwnd, kWordState);
        if (state.row && state.row->cursor) {
            SetCursor(HCURSOR(state.row->cursor));
            // TRUE ends the cursor handling; the default procedure would otherwise put the arrow
            // back.
            return TRUE;
        }
        break;
    }
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        if (w)
            click(hwnd, *w, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
        return 0;
    case WM_COMMAND:
        if (w)
            command(hwnd, *w, WORD(wParam), lParam);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        if (w)
            scroll(hwnd, *w, int(wParam), int16_t(LOWORD(lParam)), static_cast<HWND>(HIWORD(lParam)));
        return 0;
    case WM_QUERYENDSESSION:
        // The session may end without a WM_DESTROY, so things are released here already. The map
        // entry stays, and a later WM_DESTROY finds the handles zeroed.
        if (w)
            release(hwnd, *w);
        return TRUE;
    case WM_DESTROY:
        if (w) {
            release(hwnd, *w);
            windows().erase(hwnd);
        }
        return 0;
    default:
        break;
    }
    if (w && msg == kMsgRedrawRows) {
        redrawRows(hwnd, *w);
        return 0;
    }
    if (w && (msg == variant.msgComplete || msg == variant.msgEnd)) {
        LockedRow<SpecialDbState> state(hwnd, kWordState);
        // A locked state that is missing, or a read already given up, gives 0 here, and the walk
        // is then not carried on.
        const uint16_t pending = state.row ? state.row->pendingReads : 0;
        if (msg == variant.msgComplete) {
            // One row read: the walk goes on while it runs.
            if (WORD(wParam) == variant.reqFilter && (pending & kFilterWalk))
                start(hwnd, *w, walkRequest(*w, variant.reqFilter, variant.nameFilter, kFilterAttrs), 0, nullptr, 1);
            else if (WORD(wParam) == variant.reqPort && (pending & kPortWalk))
                start(hwnd, *w, walkRequest(*w, variant.reqPort, variant.namePort, kPortAttrs), 0, nullptr, 1);
            return 0;
        }
        // An end message with one of the walks' ids goes to walkEnded. What remains below belongs
        // to the port count poll.
        if (WORD(wParam) == variant.reqFilter || WORD(wParam) == variant.reqPort) {
            walkEnded(hwnd, *w, wParam, LONG(lParam));
            return 0;
        }
        // The count poll failed: the port walk waits for the count no more.
        if (w->portWalkWaiting && state.row)
            startPortWalk(hwnd, *w, *state.row);
        if (!w->outageShown) {
            // Stays set until a port count arrives again, so a long outage brings up one box and
            // not one for each failed poll.
            w->outageShown = true;
            FAULTSHOWID(w->instance, variant.strNotResponding, hwnd);
        }
        return 0;
    }
    if (w && msg == variant.msgValue) {
        valueArrived(hwnd, *w, WORD(wParam), lParam);
        // The device answers again: a later outage gets its box.
        if (WORD(wParam) == 1)
            w->outageShown = false;
        return 0;
    }
    if (w && msg == variant.msgSetFailed) {
        // One box an apply, however many of its sets fail.
        if (!w->setFailureShown) {
            w->setFailureShown = true;
            FAULTSHOWID(w->instance, variant.strSetFailed, hwnd);
        }
        return 0;
    }
    // Nothing to do for a set that worked, as apply reads the whole table back anyway.
    if (w && msg == variant.msgSetDone)
        return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int EntryOfRow(HWND window, int row) {
    Window* w = windowOf(window);
    return w ? entryOf(window, *w, row) : -1;
}

std::string CurrentFilePath(HWND window) {
    Window* w = windowOf(window);
    return w ? w->filePath : std::string();
}

// The window of a dialog's owner, for the edit dialog.
const SpecialDbVariant* VariantOf(HWND window) {
    Window* w = windowOf(window);
    return w ? w->v : nullptr;
}
HINSTANCE InstanceOf(HWND window) {
    Window* w = windowOf(window);
    return w ? w->instance : 0;
}
int SelectedEntry(HWND window) {
    Window* w = windowOf(window);
    LockedRow<SpecialDbState> state(window, kWordState);
    // Gives -1 for an unknown window, for no selection and for a selected row that is empty, so
    // callers have one value to test.
    return w && state.row ? entryOf(window, *w, state.row->selectedRow) : -1;
}
void MarkEdited(HWND window, int k) {
    Window* w = windowOf(window);
    // Lists the entry even if the device never reported it: k = 2 makes filter 3 appear at the
    // next redraw and go out with the next Apply. An index out of range lists nothing, but the
    // window still counts as changed.
    if (w && k >= 0 && k < kEntries)
        w->listed |= 1u << k;
    markChanged(window);
}

} // namespace sdb
