/*
 * Shows a bridge's spanning tree and forwarding table in two kinds of window that share one window
 * procedure. Both exported functions collect their arguments in a Call, let open() build the
 * window with its reference, communities and communication classes, and log the result. Answers
 * arrive as messages; the procedure finds the window's state by its handle and passes them to the
 * tree or the filtering database handlers. Neither table is requested at once: the completion of
 * one port or entry starts the request for the next. A successful set leads to a new read of the
 * tree.
 */
#include "spanna.h"
#include "spannaread.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <devwin.h>
#include <faultlib.h>
#include <handylib.h>
#include <hubwin.h>
#include <pollkit.h>
#include <pollreq.h>
#include <qvalink.h>
#include <widglib.h>

namespace {

using devwin::PollAttribute;
using devwin::PollRequestDef;

// QVLGETCMTYNAME is given no size and may fill 32 bytes with the terminator, so a buffer passed to
// it must not be smaller.
constexpr size_t kCommunitySize = 32;
// Ports are read one request after another, so this also bounds the length of a read cycle.
constexpr WORD kMostPorts = 1024;

// The messages of the windows' own requests and sets.
constexpr UINT kMsgComplete = WM_USER + 0x270;
// wParam carries the attribute id and lParam the value. A message without a value is dropped by
// the window procedure.
constexpr UINT kMsgValue = WM_USER + 0x271;
constexpr UINT kMsgOther = WM_USER + 0x272;
// Ends a request that brought no further row: wParam is the request id and lParam the status,
// which for a walk may simply mean the end of the table.
constexpr UINT kMsgEnd = WM_USER + 0x273;
constexpr UINT kMsgSetDone = WM_USER + 0x274;
constexpr UINT kMsgSetFailed = WM_USER + 0x275;

// These come back in wParam of the complete and end messages. The handlers compare them because
// the scalars run beside the ports, and the aging time beside the walk.
constexpr uint16_t kReqScalars = 1, kReqPort = 2, kReqFdb = 3, kReqAging = 4;

const char kTreeCaption[] = "Spanning Tree", kFdbCaption[] = "Filtering Database";

// ---- Requests ------------------------------------------------------------------
// Attribute ids tell the requests' values apart: the spanning tree
// scalars 1 to 14 (the object of arc n is n), a port row's columns 101 to
// 110 (dot1dStpPort is 101), the forwarding entry's 201 to 203, the aging
// time 301.
constexpr WORD kPortAttrBase = 100, kFdbAttrBase = 200, kAgingAttr = 301;
// The id also gives the field on screen: id 5, the designated root, goes to SPANNA_STP_FIRST + 4,
// which is 205. Ids must therefore stay without gaps and in the order of kScalarLabels.
const PollAttribute kScalarAttrs[] = {
    {1, "dot1dStpProtocolSpecification", nullptr, 0, 0}, {2, "dot1dStpPriority", nullptr, 0, 0},
    {3, "dot1dStpTimeSinceTopologyChange", nullptr, 0, 0}, {4, "dot1dStpTopChanges", nullptr, 0, 0},
    {5, "dot1dStpDesignatedRoot", nullptr, 0, 0},          {6, "dot1dStpRootCost", nullptr, 0, 0},
    {7, "dot1dStpRootPort", nullptr, 0, 0},                {8, "dot1dStpMaxAge", nullptr, 0, 0},
    {9, "dot1dStpHelloTime", nullptr, 0, 0},               {10, "dot1dStpHoldTime", nullptr, 0, 0},
    {11, "dot1dStpForwardDelay", nullptr, 0, 0},           {12, "dot1dStpBridgeMaxAge", nullptr, 0, 0},
    {13, "dot1dStpBridgeHelloTime", nullptr, 0, 0},        {14, "dot1dStpBridgeForwardDelay", nullptr, 0, 0},
};
constexpr size_t kScalarCount = sizeof kScalarAttrs / sizeof kScalarAttrs[0];
const char* const kScalarLabels[kScalarCount] = {
    "Protocol:",      "Priority:",      "Since Change:", "Topology Changes:", "Designated Root:",
    "Root Cost:",     "Root Port:",     "Max Age:",      "Hello Time:",       "Hold Time:",
    "Forward Delay:", "Bridge Max Age:", "Bridge Hello:", "Bridge Fwd Delay:"};

// An id less 100 is the column counted from 1, so 106 fills the sixth. The order must be that of
// the headings in kPortColumns.
const PollAttribute kPortAttrs[] = {
    {101, "dot1dStpPort", nullptr, 0, 0},          {102, "dot1dStpPortPriority", nullptr, 0, 0},
    {103, "dot1dStpPortState", nullptr, 0, 0},     {104, "dot1dStpPortEnable", nullptr, 0, 0},
    {105, "dot1dStpPortPathCost", nullptr, 0, 0},  {106, "dot1dStpPortDesignatedRoot", nullptr, 0, 0},
    {107, "dot1dStpPortDesignatedCost", nullptr, 0, 0}, {108, "dot1dStpPortDesignatedBridge", nullptr, 0, 0},
    {109, "dot1dStpPortDesignatedPort", nullptr, 0, 0}, {110, "dot1dStpPortForwardTransitions", nullptr, 0, 0},
};
constexpr size_t kPortColumnCount = sizeof kPortAttrs / sizeof kPortAttrs[0];
// Catches a column added on one side only. It compares the counts, not the order.
static_assert(kPortColumnCount == sizeof spanna::kPortColumns / sizeof spanna::kPortColumns[0]);

const PollAttribute kFdbAttrs[] = {{201, "dot1dTpFdbAddress", nullptr, 0, 0},
                                   {202, "dot1dTpFdbPort", nullptr, 0, 0},
                                   {203, "dot1dTpFdbStatus", nullptr, 0, 0}};
const PollAttribute kAgingAttrs[] = {{301, "dot1dTpAgingTime", nullptr, 0, 0}};

// The four requests share their messages, so values are told apart by attribute id and completions
// by request id.
const PollRequestDef kScalarReq = {kReqScalars, "SPANNA_STP", 0, kMsgComplete, kMsgValue, kMsgOther, kMsgEnd,
                                   kScalarAttrs, uint16_t(kScalarCount)};
const PollRequestDef kPortReq = {kReqPort, "SPANNA_STPPORT", 0, kMsgComplete, kMsgValue, kMsgOther, kMsgEnd,
                                 kPortAttrs, uint16_t(kPortColumnCount)};
const PollRequestDef kFdbReq = {kReqFdb, "SPANNA_FDB", 0, kMsgComplete, kMsgValue, kMsgOther, kMsgEnd,
                                kFdbAttrs, 3};
const PollRequestDef kAgingReq = {kReqAging, "SPANNA_AGING", 0, kMsgComplete, kMsgValue, kMsgOther, kMsgEnd,
                                  kAgingAttrs, 1};

// ---- Window state ----------------------------------------------------------------
struct Window {
    // Chooses the handlers for the window's messages; set once in open().
    bool filterDb = false;
    // 0 until open() has made it and again after WM_DESTROY. The functions that start a read do
    // nothing while it is 0.
    CommClass cls = 0;        // reads, with the read community
    // A class carries a single community, so sets need one of their own. It stays 0 in a filtering
    // database window.
    CommClass setCls = 0;     // sets, with the set community
    std::string readCommunity, setCommunity;
    // Spanning tree: the ports read, the one being read (0: no cycle).
    WORD ports = 0, current = 0;
    // Sized to kPortColumnCount by startPort before a value is stored. A column whose value does
    // not come stays blank.
    std::vector<std::string> columns;        // the row being read
    // Kept from one cycle to the next, so a port that fails to answer still shows its last line.
    // The map also keeps the lines in port order.
    std::map<WORD, std::string> rows;        // the lines shown, by port
    std::vector<std::string> failures;       // what could not be read in this cycle
    // Set when a set succeeds while a cycle is running; nextPort then starts another cycle at the
    // end of this one.
    bool rereadWanted = false;
    // The port whose set is not answered yet, or 0. While it is nonzero no second set is sent.
    WORD pendingSetPort = 0;
    uint32_t pendingSetValue = 0;
    // Filtering database.
    bool portNaming = false;
    // True from the start of a walk until its end. It keeps a second "Refresh" from starting
    // another walk and lets late answers be ignored.
    bool walking = false;
    std::string fdbAddress, fdbPort, fdbStatus;  // the entry being read
    // Collected during the walk and put into the list only at its end, so the old list stays
    // visible until then.
    std::vector<std::string> entries;
};

// Allocated and not freed, so it is still there for messages that come while the process exits.
// Being a map, it keeps references to other entries valid when a window is added, which open()
// relies on.
std::map<HWND, Window>& windows() {
    static auto* w = new std::map<HWND, Window>;
    return *w;
}
// Null for messages sent while CreateWindow still runs, since open() adds the entry afterwards,
// and again once WM_NCDESTROY has erased it.
Window* windowOf(HWND hwnd) {
    auto it = windows().find(hwnd);
    return it == windows().end() ? nullptr : &it->second;
}
std::vector<spanna::Call>& callLog() {
    static auto* c = new std::vector<spanna::Call>;
    return *c;
}

void setStatus(HWND hwnd, const std::string& text) { SetDlgItemText(hwnd, SPANNA_STATUS, text.c_str()); }


const AttributeValueString* stringValue(LPARAM lParam) { return reinterpret_cast<const AttributeValueString*>(lParam); }

// Bytes 80 and 01 become "8001"; a bridge id gets its own notation. A missing value gives an empty
// text.
std::string octetsText(LPARAM lParam, bool bridgeId) {
    const AttributeValueString* v = stringValue(lParam);
    if (!v)
        return "";
    if (bridgeId)
        return spanna::bridgeIdText(v->bytes, v->count);
    std::string text;
    char pair[4];
    for (uint16_t n = 0; n < v->count; ++n) {
        std::snprintf(pair, sizeof pair, "%02X", v->bytes[n]);
        text += pair;
    }
    return text;
}

// Splits off whole days, so the clock text covers less than one day. 9000000 ticks are 90000
// seconds, shown as "1 d" and the clock text for the remaining 3600.
std::string ticksText(uint32_t ticks) {
    char text[32];
    const uint32_t seconds = ticks / 100, days = seconds / 86400;
    char clock[12] = {};
    HANDYSECONDSTOTEXT(seconds % 86400, clock, sizeof clock);
    if (days)
        std::snprintf(text, sizeof text, "%u d %s", days, clock);
    else
        std::snprintf(text, sizeof text, "%s", clock);
    return text;
}

std::string protocolText(uint32_t v) {
    switch (v) {
    case 1: return "unknown";
    case 2: return "decLb100";
    case 3: return "ieee8021d";
    default: return std::to_string(v);
    }
}

// ---- Layout ----------------------------------------------------------------------
constexpr int kTreeWidth = 760, kTreeHeight = 420;
constexpr int kFdbWidth = 330, kFdbHeight = 420;
constexpr int kListLeft = 10;
// Where the columns of the port lines start, in pixels from the list's left.
const int kPortColumnAt[kPortColumnCount] = {0, 34, 88, 166, 226, 284, 430, 478, 624, 664};
const int kFdbColumnAt[3] = {0, 140, 200};

HFONT fontOf() { return WIDGGETFONT(); }

// Answers false when the child could not be made, so callers can chain the calls and stop at the
// first failure. The font is set only if there is one; otherwise the control keeps its default.
bool make(HWND hwnd, HINSTANCE instance, const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy,
          int id) {
    HWND child = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, hwnd, static_cast<HMENU>(id),
                              instance, nullptr);
    if (child && fontOf())
        SendMessage(child, WM_SETFONT, static_cast<WPARAM>(fontOf()), 0);
    return child != 0;
}

// A list with headings over its columns: the tab stops (dialog units of
// the list's font) are placed where the headings stand.
bool makeList(HWND hwnd, HINSTANCE instance, int id, int y, int width, int height, const char* const* headings,
              const int* at, size_t count) {
    bool made = true;
    for (size_t c = 0; c < count; ++c) {
        // A heading reaches to where the next column starts, the last one to just short of the
        // list's edge.
        const int right = c + 1 < count ? at[c + 1] : width - 4;
        // The heading ids follow from the list's id: SPANNA_PORTS, 220, gives 320 to 329, which
        // stays clear of the buttons at 301 to 304.
        made = made && devwin::CreateLabel(hwnd, instance, 100 + id + int(c), headings[c], kListLeft + 2 + at[c], y,
                                           right - at[c] - 2, WS_VISIBLE);
    }
    made = made && make(hwnd, instance, "listbox", "", WS_BORDER | WS_VSCROLL | LBS_USETABSTOPS | LBS_NOTIFY, kListLeft,
                        y + 18, width, height, id);
    if (!made)
        return false;
    // The columns' pixels in the dialog units of the list's tab stops.
    const int average = hubwin::dialogBaseWidth(fontOf());
    // A horizontal dialog unit is a quarter of the font's average character width. With an average
    // of 8 pixels, a column at 88 gets a tab stop at 88 * 4 / 8 = 44. The first column starts at
    // the edge and needs none.
    std::vector<int> tabs;
    for (size_t c = 1; c < count; ++c)
        tabs.push_back(at[c] * 4 / average);
    devwin::SetUpListInItsFont(hwnd, id, tabs.data(), int(tabs.size()), 0);
    return true;
}

bool makeTreeChildren(HWND hwnd, HINSTANCE instance) {
    bool made = true;
    // Two columns of seven fields. For n = 9, the hold time, column is 1 and row 2, so its label
    // stands at 355, 50 and its value has the id 210.
    for (size_t n = 0; n < kScalarCount; ++n) {
        const int column = n < 7 ? 0 : 1, row = int(n % 7);
        const int x = 10 + column * 345, y = 10 + row * 20;
        made = made && devwin::CreateLabel(hwnd, instance, 101 + int(n), kScalarLabels[n], x, y, 120, WS_VISIBLE) &&
               make(hwnd, instance, "static", "", 0, x + 124, y, 210, 16, SPANNA_STP_FIRST + int(n));
    }
    made = made && makeList(hwnd, instance, SPANNA_PORTS, 154, kTreeWidth - 30, 160, spanna::kPortColumns,
                            kPortColumnAt, kPortColumnCount);
    const int y = 340;
    made = made && make(hwnd, instance, "static", "", 0, 10, y - 6, kTreeWidth - 30, 16, SPANNA_STATUS) &&
           make(hwnd, instance, "button", "Enable Port", WS_TABSTOP | BS_PUSHBUTTON, 10, y + 16, 96, 26, SPANNA_ENABLE) &&
           make(hwnd, instance, "button", "Disable Port", WS_TABSTOP | BS_PUSHBUTTON, 114, y + 16, 96, 26,
                SPANNA_DISABLE) &&
           make(hwnd, instance, "button", "Refresh", WS_TABSTOP | BS_PUSHBUTTON, 218, y + 16, 80, 26, SPANNA_REFRESH) &&
           make(hwnd, instance, "button", "Close", WS_TABSTOP | BS_DEFPUSHBUTTON, kTreeWidth - 100, y + 16, 80, 26,
                SPANNA_CLOSE);
    return made;
}

bool makeFdbChildren(HWND hwnd, HINSTANCE instance) {
    bool made = devwin::CreateLabel(hwnd, instance, 101, "Aging Time:", 10, 10, 80, WS_VISIBLE) &&
                make(hwnd, instance, "static", "", 0, 94, 10, 80, 16, SPANNA_FDB_AGING) &&
                make(hwnd, instance, "static", "", SS_RIGHT, 190, 10, 110, 16, SPANNA_FDB_COUNT) &&
                makeList(hwnd, instance, SPANNA_FDB_LIST, 34, kFdbWidth - 30, 280, spanna::kFdbColumns, kFdbColumnAt, 3);
    const int y = 340;
    made = made && make(hwnd, instance, "static", "", 0, 10, y - 6, kFdbWidth - 30, 16, SPANNA_STATUS) &&
           make(hwnd, instance, "button", "Refresh", WS_TABSTOP | BS_PUSHBUTTON, 10, y + 16, 80, 26, SPANNA_REFRESH) &&
           make(hwnd, instance, "button", "Close", WS_TABSTOP | BS_DEFPUSHBUTTON, kFdbWidth - 100, y + 16, 80, 26,
                SPANNA_CLOSE);
    return made;
}

// ---- The spanning tree window ------------------------------------------------------
std::string joined(const std::vector<std::string>& columns) {
    std::string line;
    // Tabs stand between the columns only. A blank column still gets its tab, so the values after
    // it stay under their headings.
    for (size_t c = 0; c < columns.size(); ++c)
        line += (c ? "\t" : "") + columns[c];
    return line;
}

// Rebuilds the list from the rows. Clearing it drops the selection, so its position is saved first
// and set again if there still is such a line; without a selection the position is negative.
void showRows(HWND hwnd, const Window& w) {
    HWND list = GetDlgItem(hwnd, SPANNA_PORTS);
    const LRESULT selected = SendMessage(list, LB_GETCURSEL, 0, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const auto& [port, line] : w.rows)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (selected >= 0 && selected < LRESULT(w.rows.size()))
        SendMessage(list, LB_SETCURSEL, WPARAM(selected), 0);
}

void startPort(HWND hwnd, Window& w) {
    // Blanks the row first, or a value this port does not answer would show the text of the port
    // before.
    w.columns.assign(kPortColumnCount, "");
    const uint32_t at = w.current;
    if (!devwin::StartPollRequest(w.cls, hwnd, kPortReq, 1, &at, 0, w.readCommunity.c_str())) {
        w.failures.push_back("port " + std::to_string(w.current));
        // No answer will come for a request that was not sent, so the cycle ends here. Left
        // nonzero, this would block each later read.
        w.current = 0;
    }
}

// Begins a cycle with the scalars and port 1; the further ports follow from nextPort. A call
// during a running cycle does nothing, so "Refresh" cannot mix two cycles.
void startTreeRead(HWND hwnd, Window& w) {
    if (!w.cls || w.current)
        return;
    w.failures.clear();
    setStatus(hwnd, "Reading the spanning tree...");
    // The scalars and rows keep what they showed until the answers come.
    if (!devwin::StartPollRequest(w.cls, hwnd, kScalarReq, 0, nullptr, 0, w.readCommunity.c_str()))
        w.failures.push_back("the bridge");
    // Marks the cycle as running and is needed by startPort, which reads the port number from
    // here. A refused scalar request does not keep the ports from being read.
    w.current = 1;
    startPort(hwnd, w);
}

// One port done (read or not): the next, or the end of the cycle.
void nextPort(HWND hwnd, Window& w) {
    // Shown after each port, so the list fills while the cycle goes on. With 4 ports, 1 to 3 lead
    // to the next request and 4 to the end.
    showRows(hwnd, w);
    if (w.current && w.current < w.ports) {
        ++w.current;
        startPort(hwnd, w);
        return;
    }
    // Must be 0 before the repeated read below, since startTreeRead returns at once while a port
    // is current.
    w.current = 0;
    if (w.failures.empty()) {
        setStatus(hwnd, w.rows.empty() ? "The bridge has none of these ports." : "");
    } else {
        std::string what;
        for (const std::string& f : w.failures)
            what += (what.empty() ? "" : ", ") + f;
        setStatus(hwnd, "Could not read " + what + ".");
    }
    if (w.rereadWanted) {
        // Cleared before the new cycle starts, so one request for a reread causes one cycle.
        w.rereadWanted = false;
        startTreeRead(hwnd, w);
    }
}

void onTreeValue(HWND hwnd, Window& w, WORD id, LPARAM lParam) {
    if (id >= 1 && id <= kScalarCount) {
        const WORD attribute = id;
        std::string text;
        const uint32_t n = devwin::NumberValue(lParam);
        switch (attribute) {
        case 1: text = protocolText(n); break;
        case 3: text = ticksText(n); break;
        case 5: text = octetsText(lParam, true); break;
        // The bridge's timers count hundredths of a second, so 2000 is shown as "20.00 s".
        case 8: case 9: case 10: case 11: case 12: case 13: case 14: text = spanna::hundredthsText(n); break;
        default: text = std::to_string(n); break;
        }
        SetDlgItemText(hwnd, SPANNA_STP_FIRST + attribute - 1, text.c_str());
        return;
    }
    const WORD attribute = WORD(id - kPortAttrBase);
    // The id itself is tested because for ids below 100 the subtraction wraps around in a WORD.
    // The second test keeps the index inside w.columns.
    if (id <= kPortAttrBase || attribute > kPortColumnCount || !w.current)
        return;
    const uint32_t n = devwin::NumberValue(lParam);
    std::string& column = w.columns[attribute - 1];
    switch (attribute) {
    case 3: column = spanna::portStateText(int32_t(n)); break;
    case 4: column = spanna::portEnableText(int32_t(n)); break;
    case 6: case 8: column = octetsText(lParam, true); break;
    // The designated port is an octet string, not a number, and is shown as hexadecimal digits.
    case 9: column = octetsText(lParam, false); break;
    default: column = std::to_string(n); break;
    }
}

// Only a port's completion moves the cycle on; the scalars were already shown value by value. The
// row is stored under the port that was asked for, whatever number the agent put into it.
void onTreeComplete(HWND hwnd, Window& w, WORD request) {
    if (request != kReqPort || !w.current)
        return;
    w.rows[w.current] = joined(w.columns);
    nextPort(hwnd, w);
}

void onTreeEnd(HWND hwnd, Window& w, WORD request, LONG status) {
    // The port cycle goes on without the scalars; the failure joins the list that nextPort reads
    // at the end of the cycle.
    if (request == kReqScalars) {
        w.failures.push_back("the bridge (" + devwin::RequestFailureText(status) + ")");
        return;
    }
    if (request != kReqPort || !w.current)
        return;
    // A port the bridge does not have (noSuchName) is not shown; any other
    // failure keeps the port's last line and is told; the cycle goes on.
    if (status == 2)
        w.rows.erase(w.current);
    else
        w.failures.push_back("port " + std::to_string(w.current) + " (" + devwin::RequestFailureText(status) + ")");
    nextPort(hwnd, w);
}

// Takes the port from the start of the chosen line: "3", a tab and the rest give 3, since strtoul
// stops at the tab. 0 stands for no selection, a blank number or one out of range.
WORD selectedPort(HWND hwnd) {
    HWND list = GetDlgItem(hwnd, SPANNA_PORTS);
    const LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (at < 0)
        return 0;
    char line[256] = {};
    SendMessage(list, LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(line));
    const unsigned long port = std::strtoul(line, nullptr, 10);
    return port >= 1 && port <= 65535 ? WORD(port) : 0;
}

// Value 1 enables and 2 disables, as portEnableText reads them. A click while another set is
// unanswered is ignored, so the answer can be matched to its port.
void setPortEnable(HWND hwnd, Window& w, uint32_t value) {
    if (!w.setCls || w.pendingSetPort)
        return;
    const WORD port = selectedPort(hwnd);
    if (!port) {
        setStatus(hwnd, "Choose a port first.");
        return;
    }
    // The port number is the index of the row to set.
    const uint32_t at = port;
    if (!SET(w.setCls, hwnd, "dot1dStpPortEnable", 1, value, 1, &at, kMsgSetDone, kMsgSetFailed)) {
        setStatus(hwnd, "Could not send the set of port " + std::to_string(port) + ".");
        return;
    }
    // Noted only after the set was accepted. Had it been noted before a refusal, no answer would
    // come to clear it, and further sets would be blocked.
    w.pendingSetPort = port;
    w.pendingSetValue = value;
    setStatus(hwnd, std::string(value == 1 ? "Enabling" : "Disabling") + " port " + std::to_string(port) + "...");
}

void onSetDone(HWND hwnd, Window& w) {
    if (!w.pendingSetPort)
        return;
    w.pendingSetPort = 0;
    // The agent holds the new value: the window shows what it now says.
    if (w.current)
        w.rereadWanted = true;
    else
        startTreeRead(hwnd, w);
}

void onSetFailed(HWND hwnd, Window& w, LONG status) {
    if (!w.pendingSetPort)
        return;
    // Copied because the pending port is cleared before the message is made up. The rows are not
    // read again after a failed set.
    const WORD port = w.pendingSetPort;
    w.pendingSetPort = 0;
    setStatus(hwnd, "Not set: port " + std::to_string(port) + ", " + devwin::RequestFailureText(status) + ".");
}

// ---- The filtering database window ----------------------------------------------------
void showEntries(HWND hwnd, const Window& w) {
    HWND list = GetDlgItem(hwnd, SPANNA_FDB_LIST);
    // Drawing is off while the lines go in, which may be thousands, and the list is then painted
    // once. Without it each added line could cause a repaint.
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& line : w.entries)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    const std::string count = std::to_string(w.entries.size()) + (w.entries.size() == 1 ? " entry" : " entries");
    SetDlgItemText(hwnd, SPANNA_FDB_COUNT, count.c_str());
}

void startFdbRead(HWND hwnd, Window& w) {
    if (!w.cls || w.walking)
        return;
    // Set before the first request, because onFdbComplete and onFdbEnd drop answers that come
    // while it is false.
    w.walking = true;
    w.entries.clear();
    w.fdbAddress.clear();
    setStatus(hwnd, "Reading the filtering database...");
    // The aging time is a separate request whose outcome does not affect the walk; onFdbEnd blanks
    // its field if it fails.
    devwin::StartPollRequest(w.cls, hwnd, kAgingReq, 0, nullptr, 0, w.readCommunity.c_str());
    // The walk starts before the table's first address.
    const uint32_t start = 0;
    // Rows are indexed by the six bytes of the address. The single part 0 sorts before such an
    // index, even before 0.0.129 and so on, so the first row found is the first of the table.
    if (!devwin::StartPollRequest(w.cls, hwnd, kFdbReq, 1, &start, 1, w.readCommunity.c_str())) {
        w.walking = false;
        setStatus(hwnd, "Could not read the filtering database.");
    }
}

// Gathers the parts of one entry; onFdbComplete joins them into a line. Taking 200 from the id
// gives the column, 201 being the address.
void onFdbValue(HWND hwnd, Window& w, WORD id, LPARAM lParam) {
    if (id == kAgingAttr) {
        const std::string text = std::to_string(devwin::NumberValue(lParam)) + " s";
        SetDlgItemText(hwnd, SPANNA_FDB_AGING, text.c_str());
        return;
    }
    switch (id - kFdbAttrBase) {
    case 1: {
        // An address of other than six bytes is shown as far as it goes.
        const AttributeValueString* v = stringValue(lParam);
        // Zeroed, so a missing value leaves an empty address.
        char text[24] = {};
        if (v)
            devwin::FormatPhysAddress(v->bytes, v->count, text, sizeof text);
        w.fdbAddress = text;
        break;
    }
    case 2: w.fdbPort = spanna::fdbPortText(devwin::NumberValue(lParam), w.portNaming); break;
    case 3: w.fdbStatus = spanna::fdbStatusText(int32_t(devwin::NumberValue(lParam))); break;
    default: break;
    }
}

// A walk that got under way ends here, whether the table ended, the line limit was reached or a
// request failed. The entries read so far are shown in each case.
void endFdbWalk(HWND hwnd, Window& w, const std::string& status) {
    w.walking = false;
    showEntries(hwnd, w);
    setStatus(hwnd, status);
}

void onFdbComplete(HWND hwnd, Window& w, WORD request) {
    if (request != kReqFdb || !w.walking)
        return;
    w.entries.push_back(w.fdbAddress + "\t" + w.fdbPort + "\t" + w.fdbStatus);
    // Checked after the entry is added, so the list holds up to 8192 lines; the next row is then
    // not asked for.
    if (w.entries.size() >= spanna::kMostFdbLines) {
        endFdbWalk(hwnd, w, "Only the first " + std::to_string(spanna::kMostFdbLines) + " entries are shown.");
        return;
    }
    // The next row, from the one just read.
    if (!devwin::StartPollRequest(w.cls, hwnd, kFdbReq, 0, nullptr, 1, w.readCommunity.c_str()))
        endFdbWalk(hwnd, w, "Could not read the whole filtering database.");
}

void onFdbEnd(HWND hwnd, Window& w, WORD request, LONG status) {
    // Only the aging field is blanked, so it does not keep a value from an earlier read. The walk
    // goes on.
    if (request == kReqAging) {
        SetDlgItemText(hwnd, SPANNA_FDB_AGING, "");
        return;
    }
    if (request != kReqFdb || !w.walking)
        return;
    // The normal end of the table, which leaves the status line empty; another status is told
    // together with the partial list.
    if (status == POLLKIT_WALK_END)
        endFdbWalk(hwnd, w, "");
    else
        endFdbWalk(hwnd, w, "Could not read the whole filtering database: " + devwin::RequestFailureText(status) + ".");
}

// ---- The window procedure -----------------------------------------------------------
LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = windowOf(hwnd);
    switch (msg) {
    case kMsgValue:
        if (w && lParam)
            w->filterDb ? onFdbValue(hwnd, *w, WORD(wParam), lParam) : onTreeValue(hwnd, *w, WORD(wParam), lParam);
        return 0;
    case kMsgComplete:
        if (w)
            w->filterDb ? onFdbComplete(hwnd, *w, WORD(wParam)) : onTreeComplete(hwnd, *w, WORD(wParam));
        return 0;
    case kMsgEnd:
        if (w)
            w->filterDb ? onFdbEnd(hwnd, *w, WORD(wParam), LONG(lParam))
                        : onTreeEnd(hwnd, *w, WORD(wParam), LONG(lParam));
        return 0;
    case kMsgOther:
        return 0;
    case kMsgSetDone:
        if (w)
            onSetDone(hwnd, *w);
        return 0;
    case kMsgSetFailed:
        if (w)
            onSetFailed(hwnd, *w, LONG(lParam));
        return 0;
    case WM_COMMAND:
        // The control's id is the whole of wParam and the notification code is the high word of
        // lParam. Selection messages, which LBS_NOTIFY makes the lists send, are dropped here.
        if (HIWORD(lParam) != BN_CLICKED && HIWORD(lParam) != 0)
            return 0;
        switch (wParam) {
        case SPANNA_ENABLE:
        case SPANNA_DISABLE:
            if (w && !w->filterDb)
                setPortEnable(hwnd, *w, wParam == SPANNA_ENABLE ? 1 : 2);
            return 0;
        case SPANNA_REFRESH:
            // Has no effect while a read is running; both functions check that themselves.
            if (w)
                w->filterDb ? startFdbRead(hwnd, *w) : startTreeRead(hwnd, *w);
            return 0;
        case SPANNA_CLOSE:
        case IDCANCEL:
            DestroyWindow(hwnd);
            return 0;
        default:
            return 0;
        }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        if (w) {
            // Deletes whichever classes exist, since a window that failed halfway may have one or
            // none. Zeroing them keeps a late message from starting a request on a deleted class.
            for (CommClass* cls : {&w->cls, &w->setCls}) {
                if (*cls)
                    DELETECOMMCLS(*cls);
                *cls = 0;
            }
            const uint16_t dropped = QVLDELETEREFERENCE(hwnd);
            // A window whose chaining was refused has no reference to delete, so a failure here is
            // only traced and does not stop the destruction.
            if (dropped != QVL_OK) {
                char why[256] = {};
                QVLTRANSLATEERROR(dropped, why, sizeof why - 1);
                HANDYTRACE(why, "WM_DESTROY", 0, "SPANNA");
            }
        }
        return 0;
    // The state goes with the window's last message, since WM_DESTROY still needs it. From here on
    // w points to nothing and must not be used.
    case WM_NCDESTROY:
        windows().erase(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Registers the class for the first window and finds it there for later ones.
bool registerClass(const char* name) {
    WNDCLASS probe;
    if (GetClassInfo(0, name, &probe))
        return true;
    WNDCLASS wc{};
    // Makes the class usable from each module of the process, as callers may pass an instance of
    // their own.
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = windowProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

// A failed creation, told as the system's create functions tell it.
HWND failCreate(HWND hwnd, const char* caption, uint16_t qvalinkResult) {
    FAULTSHOWTEXT("Can't Create Window", caption);
    // 0 means that the failure did not come from QVALINK, so there is no second text to show.
    if (qvalinkResult && qvalinkResult != QVL_OK) {
        char why[256] = {};
        QVLTRANSLATEERROR(qvalinkResult, why, sizeof why - 1);
        FAULTSHOWTEXT(why, caption);
    }
    // Destroying the window also cleans up: WM_DESTROY deletes its classes and its reference,
    // WM_NCDESTROY its state. The caller must not touch the Window entry after this.
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    return 0;
}

// The window, its reference chained to the opener and its communities.
HWND open(spanna::Call& call, const char* cls, const char* caption, int width, int height) {
    const HINSTANCE instance = call.instance ? call.instance : GetModuleHandle(nullptr);
    if (!call.opener || !IsWindow(call.opener) || !registerClass(cls))
        return failCreate(0, caption, 0);
    char dotted[16];
    // The bytes are in network order, so they are printed as they stand. The longest address has
    // 15 characters and fits with its terminator.
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", call.ip[0], call.ip[1], call.ip[2], call.ip[3]);
    const std::string title = std::string(caption) + " - " + dotted;
    // Created without WS_VISIBLE, so the window stays hidden until the caller shows it. With the
    // opener as owner, it is destroyed along with it.
    HWND hwnd = CreateWindow(cls, title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, call.x, call.y, width, height,
                             call.opener, 0, instance, nullptr);
    if (!hwnd)
        return failCreate(0, caption, 0);
    Window& w = windows()[hwnd];
    w.filterDb = call.filterDb;
    w.ports = call.ports;
    w.portNaming = call.portNaming != 0;
    // The steps depend on each other: a community can be looked up only through the chained
    // reference, and the classes need the communities. The first failure stays in result and skips
    // the lookups after it.
    uint16_t result = QVLNEWWNDREFERENCE(hwnd, call.opener);
    char community[kCommunitySize] = {};
    if (result == QVL_OK)
        result = QVLGETCMTYNAME(hwnd, call.readIndex, community);
    w.readCommunity = community;
    if (result == QVL_OK && !call.filterDb) {
        char set[kCommunitySize] = {};
        result = QVLGETCMTYNAME(hwnd, call.setIndex, set);
        w.setCommunity = set;
    }
    // Copied into the call before the check below, because failCreate destroys the window and with
    // it w; the log then still shows what was obtained.
    call.readCommunity = w.readCommunity;
    call.setCommunity = w.setCommunity;
    if (result != QVL_OK)
        return failCreate(hwnd, caption, result);
    AgentAddress address{};  // no physical address: the bridge MIB needs none
    std::memcpy(address.ip, call.ip, sizeof address.ip);
    w.cls = NEWCOMMCLSSTRUCT(instance, w.readCommunity.c_str(), &address);
    if (!call.filterDb)
        w.setCls = NEWCOMMCLSSTRUCT(instance, w.setCommunity.c_str(), &address);
    const bool made = call.filterDb ? makeFdbChildren(hwnd, instance) : makeTreeChildren(hwnd, instance);
    // Checked once for all parts; failCreate releases those that were made. The first read follows
    // only after this, as it writes to the status line and its answers go to the children.
    if (!w.cls || (!call.filterDb && !w.setCls) || !made)
        return failCreate(hwnd, caption, 0);
    if (call.filterDb)
        startFdbRead(hwnd, w);
    else
        startTreeRead(hwnd, w);
    return hwnd;
}

// A null address leaves the four bytes 0, so the refused call can still be logged.
void copyIp(spanna::Call& call, const void* ip) {
    if (ip)
        std::memcpy(call.ip, ip, sizeof call.ip);
}

} // namespace

// Arguments out of range are refused before a window exists, but told and logged like other
// failures. The call is logged after open(), which has by then filled in the communities.
extern "C" HWND SPANNASPANNINGTREE(HWND opener, HINSTANCE instance, int16_t x, int16_t y, const void* ip, WORD ports,
                                   WORD readIndex, WORD setIndex) {
    spanna::Call call;
    call.opener = opener;
    call.instance = instance;
    call.x = x;
    call.y = y;
    copyIp(call, ip);
    call.ports = ports;
    call.readIndex = readIndex;
    call.setIndex = setIndex;
    if (!ip || ports < 1 || ports > kMostPorts)
        call.window = failCreate(0, kTreeCaption, 0);
    else
        call.window = open(call, SPANNA_TREE_CLASS, kTreeCaption, kTreeWidth, kTreeHeight);
    callLog().push_back(call);
    return call.window;
}

extern "C" HWND SPANNAFILTERDB(HWND opener, const void* ip, WORD portNaming) {
    spanna::Call call;
    call.filterDb = true;
    call.opener = opener;
    call.x = 10;
    call.y = 10;
    copyIp(call, ip);
    call.portNaming = portNaming;
    // The port naming also decides the community index: 1 with names, 2 without. No set community
    // is looked up for this window, so setIndex stays 0.
    call.readIndex = portNaming ? 1 : 2;
    call.window = ip ? open(call, SPANNA_FDB_CLASS, kFdbCaption, kFdbWidth, kFdbHeight) : failCreate(0, kFdbCaption, 0);
    callLog().push_back(call);
    return call.window;
}

namespace spanna {

// The states count from 1, so 5 is "forwarding". A value outside 1 to 6 is shown as it came, 7 as
// "? 7".
std::string portStateText(int32_t state) {
    static const char* const kStates[] = {"disabled", "blocking", "listening", "learning", "forwarding", "broken"};
    return state >= 1 && state <= 6 ? kStates[state - 1] : "? " + std::to_string(state);
}

std::string portEnableText(int32_t enable) {
    return enable == 1 ? "enabled" : enable == 2 ? "disabled" : "? " + std::to_string(enable);
}

// Counts from 1 as well: 3 is "learned", and 6 would be shown as "? 6".
std::string fdbStatusText(int32_t status) {
    static const char* const kStatuses[] = {"other", "invalid", "learned", "self", "mgmt"};
    return status >= 1 && status <= 5 ? kStatuses[status - 1] : "? " + std::to_string(status);
}

std::string bridgeIdText(const uint8_t* bytes, size_t count) {
    char text[64] = {};
    if (count == 8) {
        std::snprintf(text, sizeof text, "%02X%02X.%02X-%02X-%02X-%02X-%02X-%02X", bytes[0], bytes[1], bytes[2],
                      bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
        return text;
    }
    std::string out;
    // At most 20 bytes are written out, so an overlong value gives no more than 40 digits.
    for (size_t n = 0; n < count && n < 20; ++n) {
        std::snprintf(text, sizeof text, "%02X", bytes[n]);
        out += text;
    }
    return out;
}

// The fraction is padded to two digits: 1505 gives "15.05 s", which without the padding would read
// 15.5.
std::string hundredthsText(uint32_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%u.%02u s", value / 100, value % 100);
    return text;
}

// With naming, port 2 is "NET B" and port 5 is still "5". The check for 0 comes first, since 'A' +
// 0 - 1 would not be a letter.
std::string fdbPortText(uint32_t port, bool naming) {
    if (port == 0)
        return "-";
    if (naming && port <= 4)
        return std::string("NET ") + char('A' + port - 1);
    return std::to_string(port);
}

// Refers to the log itself, not a copy: later calls appear in it, and clearCalls empties it for
// whoever holds the reference.
const std::vector<Call>& calls() { return callLog(); }
void clearCalls() { callLog().clear(); }

} // namespace spanna
