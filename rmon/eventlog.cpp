// The event log: the agent's log entries of one RMON event, each with its
// index, the date it was logged and its description.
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

// Byte offsets into the window's extra bytes. Fields must not overlap: the long at 10 fills bytes
// 10 to 13, so the next one starts at 14.
constexpr int kCommClass = 0; // long
constexpr int kRowHandle = 6; // word
constexpr int kEvent = 8;     // word
constexpr int kStartTime = 10; // long: the agent's start, seconds
constexpr int kRecord = 14;   // long

enum : int { kBanner = 0, kHelp = 1, kCancel = 2, kList = 3, kTitle = 5, kHead = 11 };
constexpr UINT kComplete = 2072;
const char kEmptyLine[] = "-------Event Log Table Empty----------------";

#pragma pack(push, 1)
// Collects one log entry, value by value, until kComplete says that the row is whole.
struct LogRow {
    uint32_t eventIndex;
    uint32_t index;
    uint32_t time;
    // The object allows 255 characters: room for them and the NUL.
    char descr[256];
};
#pragma pack(pop)

// The numbers 92 to 95 come back as the wParam of kMsgValue, and onValue tells the columns apart
// by them; change both together.
const PollAttribute kAttributes[] = {
    {92, "logEventIndex", nullptr, 0, 0},
    {93, "logIndex", nullptr, 0, 0},
    {94, "logTime", nullptr, 0, 0},
    {95, "logDescription", nullptr, 0, 0},
};

// The request of one event's log: its id as the engine knows it, one per
// event window, the name shared.
PollRequestDef walkOf(uint32_t event) {
    // Event 3 gets id 2103. The closing 4 is the number of entries in kAttributes and must follow
    // that table.
    return {static_cast<uint16_t>(2100 + event), "RMON_EVENTLOG", 0, kComplete, kMsgValue, kMsgOther, kMsgEnd,
            kAttributes, 4};
}

HGLOBAL rowHandle(HWND hwnd) { return static_cast<HGLOBAL>(GetWindowWord(hwnd, kRowHandle)); }
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kCommClass)); }
uint32_t eventOf(HWND hwnd) { return GetWindowWord(hwnd, kEvent); }

void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    LogRow* row = static_cast<LogRow*>(GlobalLock(rowHandle(hwnd)));
    // A null value is skipped, which leaves the field at the zero it was cleared to.
    if (row && value) {
        if (attr == 92)
            row->eventIndex = NumberValue(value);
        else if (attr == 93)
            row->index = NumberValue(value);
        else if (attr == 94)
            row->time = NumberValue(value);
        else if (attr == 95)
            CopyStringValue(value, row->descr, sizeof row->descr);
    }
    if (row)
        GlobalUnlock(rowHandle(hwnd));
}

void addEmptyLineIfNone(HWND hwnd) {
    // The count check keeps the placeholder out of a list that has entries and stops it from being
    // added twice.
    if (SendDlgItemMessage(hwnd, kList, LB_GETCOUNT, 0, 0) == 0)
        SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kEmptyLine));
}

void onComplete(HWND hwnd) {
    LogRow* row = static_cast<LogRow*>(GlobalLock(rowHandle(hwnd)));
    if (!row)
        return;
    // The walk does not stop by itself at the last entry of this event. In the window of event 3,
    // a row of event 3 is listed and the next one asked for; a row of event 4 is dropped and ends
    // the walk.
    const bool mine = row->eventIndex == eventOf(hwnd);
    if (mine) {
        const uint32_t start = static_cast<uint32_t>(GetWindowLong(hwnd, kStartTime));
        // Room for the longest line: 10 digits, 3 separator characters, 39 of date, 3 more and 255
        // of description make 310, plus the NUL.
        char date[40], line[360];
        // logTime counts hundredths of a second since the agent's start: 12345 adds 123 seconds to
        // the start time.
        FormatDateTime(start + row->time / 100, date, sizeof date);
        std::snprintf(line, sizeof line, "%-5u\t  %s\t  %s", row->index, date, row->descr);
        SendDlgItemMessage(hwnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    // Cleared so that a value absent from the next row cannot show up as this row's.
    std::memset(row, 0, sizeof *row);
    GlobalUnlock(rowHandle(hwnd));
    if (mine)
        StartPollRequest(classOf(hwnd), hwnd, walkOf(eventOf(hwnd)), 0, nullptr, 1, nullptr);
    else
        addEmptyLineIfNone(hwnd); // the log of this event ended where another's begins
}

void onEnd(HWND hwnd, LONG status) {
    // Only a normal end proves the log empty; after a failure the placeholder would claim
    // something the agent never said.
    if (isNormalEnd(status))
        addEmptyLineIfNone(hwnd);
    else
        FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd); // the lines so far stay
}

const ChildControl kChildren[] = {
    {kTitle, "static", "", 10, 40, 450, 16, 0},
    {kHead, nullptr, "Index   Time                              Description                                   ", 10, 70,
     455, 16, WS_BORDER},
    {kList, "listbox", "", 10, 87, 455, 175, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS},
    {kCancel, "button", "Cancel", 410, 273, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    {kHelp, "button", "Help", 353, 273, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
};

bool createChildren(HWND hwnd, DeviceRecord* record) {
    if (!TITLECREATEDEVICE(g_instance, hwnd, 0, 1, 1, kBanner, record->agent.ip, 0, record->community, "sysName"))
        return false;
    ChildLook look;
    look.headId = kHead;
    look.headText = RGB(0, 0, 128);
    if (!CreateChildControls(hwnd, g_instance, kChildren, look))
        return false;
    static const int tabs[] = {10, 20};
    // The tab stops serve the two tabs that onComplete puts between index, date and description.
    SetUpList(hwnd, kList, tabs, 2, 1000);
    return true;
}

} // namespace

HWND CreateEventLog(HWND parent, HINSTANCE instance, int32_t event, LPCSTR title, uint32_t startTime, int x, int y,
                    DeviceRecord* record) {
    // The event is kept in a window word, so it has to fit in 16 bits.
    if (!record || event < 0 || event > 65535)
        return 0;
    HWND hwnd = CreateWindow("RMONEventLog", "Event Log", WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, 475, 320, parent,
                             0, instance, nullptr);
    if (!hwnd)
        return 0;
    SetWindowPtr(hwnd, kRecord, record);
    // From here on a failure goes through DestroyWindow, so WM_DESTROY does the closing and
    // freeing for each exit.
    if (!createChildren(hwnd, record)) {
        DestroyWindow(hwnd);
        return 0;
    }
    SetDlgItemText(hwnd, kTitle, title ? title : "");
    // Comes after the children, because the banner control is passed along.
    if (!OpenProbeClass(hwnd, GetDlgItem(hwnd, kBanner), record, kCommClass)) {
        DestroyWindow(hwnd);
        return 0;
    }
    HGLOBAL row = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(LogRow));
    if (!row) {
        FAULTSHOWID(instance, kStrLowMemory, hwnd);
        DestroyWindow(hwnd);
        return 0;
    }
    // The row block, event and start time must be in place before the request starts, as the
    // message handlers read them for each row.
    SetWindowWord(hwnd, kRowHandle, WORD(row));
    SetWindowWord(hwnd, kEvent, WORD(event));
    SetWindowLong(hwnd, kStartTime, LONG(startTime));
    // For event 3 the walk starts from 3.0, which sorts just before the first possible entry, 3.1.
    const uint32_t instanceArcs[] = {uint32_t(event), 0};
    StartPollRequest(classOf(hwnd), hwnd, walkOf(uint32_t(event)), 2, instanceArcs, 1, nullptr);
    return hwnd;
}

LRESULT CALLBACK RMONEVENTLOGWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kComplete:
        onComplete(hwnd);
        return 0;
    case kMsgEnd:
        onEnd(hwnd, LONG(lParam));
        return 0;
    case WM_COMMAND:
        if (wParam == kHelp)
            HANDYSHOWHELP(hwnd, 173, "rmon");
        else if (wParam == kCancel)
            DestroyWindow(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        // The range 0 to 11 spans the control ids from kBanner to kHead.
        if (wParam)
            ShowChildren(hwnd, 0, 11);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        // The class is closed first, since the values it delivers are written into the row block
        // freed next.
        CloseClass(hwnd, kCommClass);
        FreeRowBlock(hwnd, kRowHandle);
        HANDYCLOSEHELP(hwnd, "rmon");
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
