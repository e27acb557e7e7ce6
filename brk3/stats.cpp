// The statistics window ("b3fstat"): the third-generation repeater's
// packet statistics of the whole device, one board or one port (active
// users, bytes, broadcasts, packets, transmit and receive collisions, the
// hard and the soft errors), as totals or as changes per poll, with a pie
// of packets, collisions, hard and soft errors. KVAR4's statistics window
// on the repeater's own objects, built from the level's layout template;
// the agent and community come from its title banner.
#include <faultlib.h>
#include <handylib.h>
#include <pollreq.h>
#include <widglib.h>

#include <devwin.h>

#include "brk3.h"
#include "statpie.h"
#include "statsfamily.h"

namespace brk3 {
namespace {

using devwin::PollAttribute;
using devwin::PollRequestDef;

// Window bytes (12); the board in word 0, the port in word 2.
constexpr int kPieWord = 4, kRequestWord = 6, kClassLong = 8;

// The numbers are those of the layout template's items. kDelta and kTotal must stay neighbours,
// because CheckRadioButton takes them as the ends of one group, and every id here lies in the
// range 201 to 235 that WM_SHOWWINDOW passes on.
enum : int {
    kPacketsLabel = 212, kCollisionsLabel = 213, kHardLabel = 216, kSoftLabel = 219,
    kUsersValue = 223, kBytesValue = 224, kPacketsValue = 225, kTransmitValue = 226, kReceiveValue = 227,
    kOowValue = 228, kGiantsValue = 229, kAlignValue = 230, kCrcValue = 231, kRuntsValue = 232,
    kPie = 233, kBroadcastLabel = 234, kBroadcastValue = 235,
    kCancel = 202, kHelp = 203, kClear = 204, kDelta = 207, kTotal = 208,
};
// kEnd and kBroadcastEnd differ so that the window procedure can tell which of the two requests
// failed; completion and values share one message each.
constexpr UINT kComplete = 2024, kOther = 2025, kEnd = 2026, kValue = 2027, kClearFailed = 2029,
               kBroadcastEnd = 2038;
// A COLORREF holds blue in its high byte and red in its low one, hence 0x0000FF for red and
// 0xFF0000 for blue.
constexpr COLORREF kGreen = 0x00FF00, kRed = 0x0000FF, kBlue = 0xFF0000, kYellow = 0x00FFFF, kGrey = 0xC0C0C0;
// The end status of a request whose object the agent does not have.
constexpr LPARAM kNoSuchName = 2;

// The pie values block.
#pragma pack(push, 1)
struct PieValues {
    // Raw counters as last polled; onValue writes them one at a time and onComplete reads them
    // together.
    uint32_t broadcasts, packets, transmit, receive, oow, giants, align, crc, runts;
};
#pragma pack(pop)
static_assert(sizeof(PieValues) == 36, "nine counters");

// One value of a level: its attribute, object, item and pie field (none
// for bytes and active users).
struct StatValue {
    // Matched against the wParam of kValue, so it must be unique within its table.
    uint16_t attr;
    const char* object;
    int item;
    // A pointer to member lets one loop store every counter; null means the value is shown as text
    // only.
    uint32_t PieValues::* field;
};
#define B3_STAT(attr, object, item, field) {attr, object, item, field}
// The order of rows matters in all three tables: row 9 must be active users, which setMode picks
// by position, and row 10 the broadcasts, which get a request of their own.
const StatValue kDeviceValues[] = {
    B3_STAT(1, "deviceRecBytes", kBytesValue, nullptr),
    B3_STAT(3, "deviceTotalPkts", kPacketsValue, &PieValues::packets),
    B3_STAT(4, "deviceTransmitColls", kTransmitValue, &PieValues::transmit),
    B3_STAT(5, "deviceRecColls", kReceiveValue, &PieValues::receive),
    B3_STAT(6, "deviceOOWColls", kOowValue, &PieValues::oow),
    B3_STAT(7, "deviceGiantFrames", kGiantsValue, &PieValues::giants),
    B3_STAT(8, "deviceAlignErrs", kAlignValue, &PieValues::align),
    B3_STAT(9, "deviceCRCErrs", kCrcValue, &PieValues::crc),
    B3_STAT(10, "deviceRunts", kRuntsValue, &PieValues::runts),
    B3_STAT(11, "deviceActiveUsers", kUsersValue, nullptr),
    B3_STAT(2, "deviceBroadPkts", kBroadcastValue, &PieValues::broadcasts),
};
const StatValue kBoardValues[] = {
    B3_STAT(12, "boardRecBytes", kBytesValue, nullptr),
    B3_STAT(14, "boardTotalPkts", kPacketsValue, &PieValues::packets),
    B3_STAT(15, "boardTransColls", kTransmitValue, &PieValues::transmit),
    B3_STAT(16, "boardRecColls", kReceiveValue, &PieValues::receive),
    B3_STAT(17, "boardOOWColls", kOowValue, &PieValues::oow),
    B3_STAT(18, "boardGiants", kGiantsValue, &PieValues::giants),
    B3_STAT(19, "boardAlignErrs", kAlignValue, &PieValues::align),
    B3_STAT(20, "boardCRCErrs", kCrcValue, &PieValues::crc),
    B3_STAT(21, "boardRunts", kRuntsValue, &PieValues::runts),
    B3_STAT(23, "boardActiveUsers", kUsersValue, nullptr),
    B3_STAT(13, "boardBroadPkts", kBroadcastValue, &PieValues::broadcasts),
};
const StatValue kPortValues[] = {
    B3_STAT(35, "portRecBytes", kBytesValue, nullptr),
    B3_STAT(27, "portTotalPkts", kPacketsValue, &PieValues::packets),
    B3_STAT(29, "portXmitColls", kTransmitValue, &PieValues::transmit),
    B3_STAT(30, "portRecColls", kReceiveValue, &PieValues::receive),
    B3_STAT(34, "portOOWColls", kOowValue, &PieValues::oow),
    B3_STAT(36, "portGiants", kGiantsValue, &PieValues::giants),
    B3_STAT(31, "portAlignErrs", kAlignValue, &PieValues::align),
    B3_STAT(32, "portCRCErrs", kCrcValue, &PieValues::crc),
    B3_STAT(33, "ethernetP.portRunts", kRuntsValue, &PieValues::runts),
    B3_STAT(25, "portActiveUsers", kUsersValue, nullptr),
    B3_STAT(26, "portBroadPkts", kBroadcastValue, &PieValues::broadcasts),
};
#undef B3_STAT
// Counts the rows polled by the main request, 0 to 9; loops over a whole table therefore run to
// kCounterCount inclusive.
constexpr size_t kCounterCount = 10;  // the last of each table is the broadcasts
const StatValue* const kValues[3] = {kDeviceValues, kBoardValues, kPortValues};

// The requests' attributes (flags 0, 0), from the tables above.
PollAttribute gAttributes[3][kCounterCount + 1];
// Fills a level's row on first use, with the null object of the zeroed static array as the sign
// that it is still empty. Both requests of a level point into the same row, and level must be 0 to
// 2.
const PollAttribute* attributesOf(WORD level) {
    PollAttribute* a = gAttributes[level];
    if (!a[0].object)
        for (size_t i = 0; i <= kCounterCount; ++i)
            a[i] = {kValues[level][i].attr, kValues[level][i].object, nullptr, 0, 0};
    return a;
}
// Request ids are odd here and even for broadcasts: levels 0, 1 and 2 give 1, 3 and 5 against 2, 4
// and 6. B3STATSCREATE works out the same id again for kRequestWord, so the two formulas must
// change together.
PollRequestDef counterRequest(WORD level) {
    return {uint16_t(1 + 2 * level), "BRK3_STATS", -1, kComplete, kValue, kOther, kEnd, attributesOf(level),
            uint16_t(kCounterCount)};
}
// Broadcasts are polled apart so that an agent without that object fails this request alone.
// Adding kCounterCount to the row steps to its last attribute.
PollRequestDef broadcastRequest(WORD level) {
    return {uint16_t(2 + 2 * level), "BRK3_STATS2", -1, kComplete, kValue, kOther, kBroadcastEnd,
            attributesOf(level) + kCounterCount, 1};
}

constexpr WORD kLayouts[3] = {1402, 1404, 1403};
constexpr LONG kHelpTopics[3] = {4301, 4303, 4305};
// Indexed by level like kValues: device, board, port. The pie moves down 16 units for each level.
constexpr int kPieY[3] = {100, 116, 132};
const int kValueItems[] = {kUsersValue, kBytesValue, kBroadcastValue, kPacketsValue, kTransmitValue, kReceiveValue,
                           kOowValue,   kGiantsValue, kAlignValue,   kCrcValue,     kRuntsValue};

CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kClassLong)); }

// Turns one polled attribute into its text and, where it has a pie field, a stored counter. The
// chart itself waits for onComplete, so that it is not redrawn for each value.
void onValue(HWND hwnd, WPARAM attr, LPARAM value) {
    const WORD level = StatsLevelOf(hwnd);
    if (!value || level > kLevelPort)
        return;
    for (size_t i = 0; i <= kCounterCount; ++i) {
        const StatValue& v = kValues[level][i];
        if (v.attr != attr)
            continue;
        char text[32] = {};
        HANDYVALUETOTEXT(2, reinterpret_cast<const void*>(value), text, sizeof text);
        SetDlgItemText(hwnd, v.item, text);
        if (v.field) {
            // The block is moveable memory, so it is reached through a lock, and a row that could
            // not be had is skipped while the text stays updated.
            devwin::LockedRow<PieValues> pie(hwnd, kPieWord);
            if (pie.row)
                pie.row->*v.field = devwin::NumberValue(value);
        }
        return;
    }
}

// Either request's completion comes here, so the pie is worked out again from whatever counters
// the block holds at that moment. Broadcasts are left out of the split.
void onComplete(HWND hwnd) {
    StatsOutageOver(hwnd);
    devwin::LockedRow<PieValues> pie(hwnd, kPieWord);
    HWND chart = GetDlgItem(hwnd, kPie);
    if (!pie.row || !chart)
        return;
    const PieValues& v = *pie.row;
    uint32_t split[4] = {};  // packets, hard, soft, collisions
    // The two collision counters are added in 64 bits: 4294967295 and 1 give 4294967296, where a
    // 32-bit sum would wrap to 0.
    SplitStatisticsPie({v.packets, uint64_t(v.transmit) + v.receive, v.oow, v.giants, v.align, v.crc, v.runts},
                       split);
    // The split comes as packets, hard, soft, collisions, but the slices run packets, collisions,
    // hard, soft, to match the colours set at creation. A split of {70, 5, 10, 15} becomes slices
    // {70, 15, 5, 10}.
    const uint32_t slices[4] = {split[0], split[3], split[1], split[2]};
    for (WORD s = 0; s < 4; ++s)
        WIDGPIESETVALUE(chart, s, slices[s]);
}

// The broadcast request ended: an agent without the level's broadcast
// object has its row greyed (and the counters go on); any other failure is
// the outage's one box.
void onBroadcastEnd(HWND hwnd, LPARAM status) {
    if (status != kNoSuchName) {
        StatsPollFailed(hwnd, g_instance);
        return;
    }
    for (int id : {kBroadcastLabel, kBroadcastValue})
        if (HWND item = GetDlgItem(hwnd, id)) {
            WIDGSETTEXTCOLOR(item, kGrey);
            // Asks for a repaint with the background erased, so that the new colour shows at once
            // and not at the next value.
            InvalidateRect(item, nullptr, TRUE);
        }
}

void setMode(HWND hwnd, bool delta) {
    const CommClass cls = classOf(hwnd);
    const WORD request = GetWindowWord(hwnd, kRequestWord);
    if (delta) {
        // The whole request goes to changes first, then the one attribute is set back. Row
        // kCounterCount - 1 holds it at each level: attribute 11, 23 or 25. The remainder by 3
        // keeps the index inside the table.
        SETREQUESTMODE(cls, request, 0, 1, 0);
        // Active users stay a count.
        SETATTRIBUTEMODE(cls, request, kValues[StatsLevelOf(hwnd) % 3][kCounterCount - 1].attr, 0, 0, 0);
    } else {
        SETREQUESTMODE(cls, request, 0, 0, 0);
    }
    CheckRadioButton(hwnd, kDelta, kTotal, delta ? kDelta : kTotal);
}

void onCommand(HWND hwnd, WPARAM id) {
    switch (id) {
    case kCancel:
        DestroyWindow(hwnd);
        break;
    case kHelp:
        HANDYSHOWHELP(hwnd, kHelpTopics[StatsLevelOf(hwnd) % 3], kHelpFile);
        break;
    case kClear:
        // Writes the device's own object whatever the window's level, so Clear in a board or port
        // window asks for the same reset as in the device window.
        SET(classOf(hwnd), hwnd, "deviceResetCounters", 1, 1, 0, nullptr, 0, kClearFailed, 0);
        break;
    case kDelta:
        setMode(hwnd, true);
        break;
    case kTotal:
        setMode(hwnd, false);
        break;
    default:
        break;
    }
}

} // namespace
} // namespace brk3

using namespace brk3;

extern "C" {

// Builds the window in steps, each leaving its result in the window bytes before the next can
// fail. The level is used as an index unchecked here, so callers must pass 0, 1 or 2.
HWND FAR PASCAL B3STATSCREATE(HWND parent, HINSTANCE instance, int x, int y, WORD board, WORD port, WORD zero,
                              WORD level, LPCSTR community, const DWORD FAR* address) {
    HWND hwnd = BuildStatsWindow(parent, instance, x, y, kLayouts, zero, level, kStatsClass, board, port);
    if (!hwnd)
        return 0;
    for (int id : kValueItems)
        SetDlgItemText(hwnd, id, "0");
    CheckRadioButton(hwnd, kDelta, kTotal, kTotal);
    // Zeroed memory matters: a completion that arrives before some counter has come then reads 0
    // for it.
    HGLOBAL pie = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PieValues));
    if (!pie) {
        FAULTSHOWID(instance, kStrOutOfMemory, hwnd);
        return GiveUpStatsWindow(hwnd);
    }
    // Stored before the banner is tried, since WM_DESTROY finds the block to free through this
    // word.
    SetWindowWord(hwnd, kPieWord, WORD(pie));
    HWND banner = CreateStatsBanner(instance, hwnd, level, board, port, community, address);
    if (!banner)
        return GiveUpStatsWindow(hwnd);
    // The label backgrounds serve as the pie's legend and must agree with the slice colours below.
    WIDGSETBKCOLOR(GetDlgItem(hwnd, kPacketsLabel), kGreen);
    WIDGSETBKCOLOR(GetDlgItem(hwnd, kCollisionsLabel), kRed);
    WIDGSETBKCOLOR(GetDlgItem(hwnd, kHardLabel), kBlue);
    WIDGSETBKCOLOR(GetDlgItem(hwnd, kSoftLabel), kYellow);
    const CommClass cls = OpenStatsClass(hwnd, instance, banner, true);
    if (!cls)
        return GiveUpStatsWindow(hwnd);
    // setMode addresses the counter request by this id.
    SetWindowWord(hwnd, kRequestWord, WORD(1 + 2 * level));
    SetWindowLong(hwnd, kClassLong, static_cast<LONG>(cls));
    uint32_t subids[2] = {};
    // A count of 0 means the objects need no instance, and a null pointer is then passed in place
    // of the array.
    const uint16_t count = StatsInstance(level, board, port, subids);
    devwin::StartPollRequest(cls, hwnd, counterRequest(level), count, count ? subids : nullptr, 0, nullptr);
    devwin::StartPollRequest(cls, hwnd, broadcastRequest(level), count, count ? subids : nullptr, 0, nullptr);
    // The polls are already started by now; onComplete copes with a chart that does not exist yet
    // by returning early.
    HWND chart = WIDGCREATEPIE(instance, hwnd, kPie, 210, kPieY[level], 65, 65, 0, 4);
    if (!chart)
        return GiveUpStatsWindow(hwnd);
    const COLORREF colours[4] = {kGreen, kRed, kBlue, kYellow};
    for (WORD s = 0; s < 4; ++s)
        WIDGPIESETCOLOR(chart, s, colours[s]);
    return hwnd;
}

LRESULT FAR PASCAL B3STATSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // Zero stands for no block and no class until B3STATSCREATE stores them.
    case WM_CREATE:
        SetWindowWord(hwnd, kPieWord, 0);
        SetWindowLong(hwnd, kClassLong, 0);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case kValue:
        onValue(hwnd, wParam, lParam);
        return 0;
    case kComplete:
        onComplete(hwnd);
        return 0;
    case kOther:
        return 0;
    // Failure of the main counters, unlike that of the broadcasts, is reported whatever its
    // status.
    case kEnd:
        StatsPollFailed(hwnd, g_instance);
        return 0;
    case kBroadcastEnd:
        onBroadcastEnd(hwnd, lParam);
        return 0;
    case kClearFailed:
        FAULTSHOWID(g_instance, kStrSetFailed, hwnd);
        return 0;
    case WM_COMMAND:
        onCommand(hwnd, wParam);
        return 0;
    case WM_SHOWWINDOW:
        // wParam is zero when the window is being hidden, and the children are then left alone.
        if (wParam)
            devwin::ShowChildren(hwnd, 201, 235);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Cancel, the system menu and a failed creation that destroys the window all release the block
    // and the class here.
    case WM_DESTROY:
        devwin::FreeRowBlock(hwnd, kPieWord);
        devwin::CloseClass(hwnd, kClassLong);
        HANDYCLOSEHELP(hwnd, kHelpFile);
        StatsOutageOver(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // extern "C"
