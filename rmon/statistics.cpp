// The Ethernet statistics window: one entry of the probe's statistics
// table as totals or per-poll changes with percentages, the highest change
// of each counter with the time it was seen, the network load, and three
// pies of packet types, problems and frame sizes.
#include <composite.h>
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

using namespace hubsnmp;

// Window bytes.
constexpr int kCommClass = 0;   // long
// The index of the statistics entry. The three request ids are built from it, and setMode needs it
// again to name the running request.
constexpr int kEntry = 6;       // word
// Picks which six of the twelve problem percentages onStatsValue lets through. Both sets arrive in
// every poll, so switching needs no new request.
constexpr int kOfPackets = 8;   // word: problem rows in per cent of packets (1) or of errors (0)
constexpr int kPeakHandle = 10; // word
constexpr int kPeaks = 12;      // long
// Set while no round of the peak request has completed; onPeakValue ignores values until then.
constexpr int kFirstPeak = 16;  // word
// Like kFirstPeak, but cleared by the first load value itself, not by a completion.
constexpr int kFirstLoad = 18;  // word
// Clock time of the last completed peak round, in seconds. Both the counter peaks and the peak
// load take their time text from it.
constexpr int kPeakTime = 20;   // long
// The three requests report an outage once, and again only after a poll
// has come through: two bytes beyond the window's 24.
constexpr int kOutage = 24; // word

// These ids share one number range with the literal ids in the tables below, and they go up to
// 112, the bound given to ShowChildren. A new control needs a free id in that range or a new
// bound.
enum : int {
    kBanner = 0,
    kHelp = 1,
    kCancel = 2,
    kIfLabel = 3,
    kIfText = 4,
    kTypesPie = 22,
    kProblemsPie = 43,
    kSizesPie = 64,
    kTotal = 65,
    kDelta = 66,
    kFrame = 67,
    kOfErrors = 68,
    kPeakHeading = 105,
    kMode = 108,
    kLoad = 110,
    kPeakLoad = 111,
    kPeakLoadTime = 112,
};

// The statistics request sends its values as the shared kMsgValue; the peak and load requests have
// value messages of their own. That keeps them apart, since the same attribute ids occur in all
// three.
constexpr UINT kStatsComplete = 2024;
constexpr UINT kPeakValue = 2113, kPeakComplete = 2114;
constexpr UINT kLoadComplete = 2115, kLoadValue = 2116;

// COLORREF holds blue in the high byte and red in the low one, so 0xFF0000 is blue and 0x0000FF
// red.
constexpr COLORREF kGreen = 0x00FF00, kOrange = 0x0080FF, kYellow = 0x00FFFF, kRed = 0x0000FF, kCyan = 0xFFFF00,
                   kMagenta = 0xFF00FF, kBlue = 0xFF0000;

// The 17 counters: attribute id, object, and the fields of its row.
struct Counter {
    // Attribute ids name the object in all three requests and in the programs below; they are not
    // child ids, although the numbers overlap.
    uint16_t attr;
    const char* object;
    int value, peak, peakTime;
};
// The order is that of the rows on the screen, not of the ids, which is why 5 stands before 4. The
// position also indexes Peaks::counters, and the fields have to agree with kRows.
const Counter kCounters[] = {
    {1, "etherStatsOctets", 6, 71, 72},
    {2, "etherStatsPkts", 8, 69, 70},
    {3, "etherStatsDropEvents", 10, 73, 74},
    {5, "etherStatsMulticastPkts", 14, 75, 76},
    {4, "etherStatsBroadcastPkts", 17, 77, 78},
    {28, "etherStatsCRCAlignErrors", 26, 81, 82},
    {31, "etherStatsFragments", 29, 83, 84},
    {32, "etherStatsJabbers", 32, 85, 86},
    {33, "etherStatsCollisions", 35, 87, 88},
    {29, "etherStatsUndersizePkts", 38, 89, 90},
    {30, "etherStatsOversizePkts", 41, 91, 92},
    {34, "etherStatsPkts64Octets", 47, 93, 94},
    {35, "etherStatsPkts65to127Octets", 50, 95, 96},
    {36, "etherStatsPkts128to255Octets", 53, 97, 98},
    {37, "etherStatsPkts256to511Octets", 56, 99, 100},
    {38, "etherStatsPkts512to1023Octets", 59, 101, 102},
    {39, "etherStatsPkts1024to1518Octets", 62, 103, 104},
};
// Sizes the peak block and bounds the search in onPeakValue, so it has to change together with the
// table above.
constexpr int kCounterCount = 17;
// The good-unicast row (composite 6).
constexpr int kUnicastValue = 20, kUnicastPeak = 79, kUnicastPeakTime = 80;

// The programs: sums are pushed in the order shown, then added.
const uint16_t kGoodUnicast[] = {2,      4,      5,      28,     30,     29,     31,     32,
                                 kOpAdd, kOpAdd, kOpAdd, kOpAdd, kOpAdd, kOpAdd, kOpSubtract, kOpEnd};
// A program is postfix: a plain number pushes the value of that attribute, and kOpLiteral makes
// the next number a constant, without which 100 would be read as an attribute id. For 5 multicasts
// in 200 packets, 5 / 200 gives 0.025, and times 100 gives 2.5.
#define PERCENT_OF_PACKETS(a) {a, 2, kOpDivide, kOpLiteral, 100, kOpMultiply, kOpEnd}
// The same with the sum of the six problem counters as divisor. Six values need five additions,
// after which the stack holds the counter and the sum. With 3 CRC errors among 12 problems the
// result is 25.
#define PERCENT_OF_ERRORS(a)                                                                                     \
    {a, 28, 29, 30, 31, 32, 33, kOpAdd, kOpAdd, kOpAdd, kOpAdd, kOpAdd, kOpDivide, kOpLiteral, 100, kOpMultiply, \
     kOpEnd}
const uint16_t kMulticastPct[] = PERCENT_OF_PACKETS(5);
const uint16_t kBroadcastPct[] = PERCENT_OF_PACKETS(4);
// Repeats the good-unicast sum and then divides by packets. With 1000 packets, 100 of them
// multicast, 50 broadcast and 10 faulty, 840 remain, which is 84 per cent. The seven values taken
// off need six additions before the subtraction.
const uint16_t kUnicastPct[] = {2,      4,      5,           28, 30,        29,         31, 32, kOpAdd,
                                kOpAdd, kOpAdd, kOpAdd,      kOpAdd, kOpAdd, kOpSubtract, 2, kOpDivide, kOpLiteral,
                                100,    kOpMultiply, kOpEnd};
// These six programs and the six per-packet ones from kCrcPct on feed the same fields; kOfPackets
// decides which set is shown.
const uint16_t kCrcOfErrors[] = PERCENT_OF_ERRORS(28);
const uint16_t kUndersizeOfErrors[] = PERCENT_OF_ERRORS(29);
const uint16_t kOversizeOfErrors[] = PERCENT_OF_ERRORS(30);
const uint16_t kFragmentsOfErrors[] = PERCENT_OF_ERRORS(31);
const uint16_t kJabbersOfErrors[] = PERCENT_OF_ERRORS(32);
const uint16_t kCollisionsOfErrors[] = PERCENT_OF_ERRORS(33);
const uint16_t kCrcPct[] = PERCENT_OF_PACKETS(28);
const uint16_t kUndersizePct[] = PERCENT_OF_PACKETS(29);
const uint16_t kOversizePct[] = PERCENT_OF_PACKETS(30);
const uint16_t kFragmentsPct[] = PERCENT_OF_PACKETS(31);
const uint16_t kJabbersPct[] = PERCENT_OF_PACKETS(32);
const uint16_t kCollisionsPct[] = PERCENT_OF_PACKETS(33);
const uint16_t kSize64Pct[] = PERCENT_OF_PACKETS(34);
const uint16_t kSize127Pct[] = PERCENT_OF_PACKETS(35);
const uint16_t kSize255Pct[] = PERCENT_OF_PACKETS(36);
const uint16_t kSize511Pct[] = PERCENT_OF_PACKETS(37);
const uint16_t kSize1023Pct[] = PERCENT_OF_PACKETS(38);
const uint16_t kSize1518Pct[] = PERCENT_OF_PACKETS(39);
#undef PERCENT_OF_PACKETS
#undef PERCENT_OF_ERRORS
// Packets less broadcast, multicast, the five error counts and collisions.
const uint16_t kPeakUnicast[] = {2,      4,      5,      28,     30,     29,     31,     32,          33,
                                 kOpAdd, kOpAdd, kOpAdd, kOpAdd, kOpAdd, kOpAdd, kOpAdd, kOpSubtract, kOpEnd};
// Bits on the wire per millisecond: 192 bits of framing per packet and 8
// per octet.
const uint16_t kLoadBits[] = {2,      kOpLiteral, 192,       kOpMultiply, 1,     kOpLiteral,
                              8,      kOpMultiply, kOpAdd,   kOpElapsed,  kOpDivide, kOpEnd};

// The 17 counter objects, shared by the statistics and the peak request. The argument goes into
// the last member of each entry: 0 asks for totals, 1 for the change since the poll before.
#define OBJECTS(delta)                                                                                          \
    {1, "etherStatsOctets", nullptr, 0, delta}, {2, "etherStatsPkts", nullptr, 0, delta},                     \
        {3, "etherStatsDropEvents", nullptr, 0, delta}, {4, "etherStatsBroadcastPkts", nullptr, 0, delta},      \
        {5, "etherStatsMulticastPkts", nullptr, 0, delta}, {28, "etherStatsCRCAlignErrors", nullptr, 0, delta}, \
        {29, "etherStatsUndersizePkts", nullptr, 0, delta}, {30, "etherStatsOversizePkts", nullptr, 0, delta},  \
        {31, "etherStatsFragments", nullptr, 0, delta}, {32, "etherStatsJabbers", nullptr, 0, delta},           \
        {33, "etherStatsCollisions", nullptr, 0, delta}, {34, "etherStatsPkts64Octets", nullptr, 0, delta},     \
        {35, "etherStatsPkts65to127Octets", nullptr, 0, delta},                                                 \
        {36, "etherStatsPkts128to255Octets", nullptr, 0, delta},                                                \
        {37, "etherStatsPkts256to511Octets", nullptr, 0, delta},                                                \
        {38, "etherStatsPkts512to1023Octets", nullptr, 0, delta},                                               \
        {39, "etherStatsPkts1024to1518Octets", nullptr, 0, delta}

// Starts in totals, matching the Total button checked at creation. Ids 6 to 27 are all programs
// and the counters use 1 to 5 and 28 to 39; setMode and onStatsValue both depend on that split.
const PollAttribute kStatsAttributes[] = {
    OBJECTS(0),
    {6, nullptr, kGoodUnicast, 0, 0},
    {7, nullptr, kMulticastPct, 0, 0},
    {8, nullptr, kBroadcastPct, 0, 0},
    {9, nullptr, kUnicastPct, 0, 0},
    {16, nullptr, kCrcOfErrors, 0, 0},
    {20, nullptr, kUndersizeOfErrors, 0, 0},
    {21, nullptr, kOversizeOfErrors, 0, 0},
    {17, nullptr, kFragmentsOfErrors, 0, 0},
    {18, nullptr, kJabbersOfErrors, 0, 0},
    {19, nullptr, kCollisionsOfErrors, 0, 0},
    {10, nullptr, kCrcPct, 0, 0},
    {14, nullptr, kUndersizePct, 0, 0},
    {15, nullptr, kOversizePct, 0, 0},
    {11, nullptr, kFragmentsPct, 0, 0},
    {12, nullptr, kJabbersPct, 0, 0},
    {13, nullptr, kCollisionsPct, 0, 0},
    {22, nullptr, kSize64Pct, 0, 0},
    {23, nullptr, kSize127Pct, 0, 0},
    {24, nullptr, kSize255Pct, 0, 0},
    {25, nullptr, kSize511Pct, 0, 0},
    {26, nullptr, kSize1023Pct, 0, 0},
    {27, nullptr, kSize1518Pct, 0, 0},
};
// Always asks for changes, whatever mode the user picks: setMode addresses only the statistics
// request. The program itself has 0 because its inputs are changes already.
const PollAttribute kPeakAttributes[] = {OBJECTS(1), {6, nullptr, kPeakUnicast, 0, 0}};
#undef OBJECTS
// Octets and packets are fetched as changes so that the program has bits and elapsed time of the
// same interval. Only attribute 40 is used by onLoadValue.
const PollAttribute kLoadAttributes[] = {
    {1, "etherStatsOctets", nullptr, 0, 1},
    {2, "etherStatsPkts", nullptr, 0, 1},
    {40, nullptr, kLoadBits, 0, 0},
};

// The offsets 100, 4000 and 4100 give the three requests of one window different ids. setMode
// builds the id entry + 100 again by itself, so the two places have to stay equal.
PollRequestDef statsRequest(uint16_t entry) {
    return {uint16_t(entry + 100), "RMON_STATS", -1, kStatsComplete, kMsgValue, kMsgOther, kMsgEnd,
            kStatsAttributes, uint16_t(sizeof kStatsAttributes / sizeof kStatsAttributes[0])};
}
PollRequestDef peakRequest(uint16_t entry) {
    return {uint16_t(entry + 4000), "RMON_PEAK_STATS", -1, kPeakComplete, kPeakValue, kMsgOther, kMsgEnd,
            kPeakAttributes, uint16_t(sizeof kPeakAttributes / sizeof kPeakAttributes[0])};
}
PollRequestDef loadRequest(uint16_t entry) {
    return {uint16_t(entry + 4100), "RMON_STATS_LOAD", -1, kLoadComplete, kLoadValue, kMsgOther, kMsgEnd,
            kLoadAttributes, 3};
}

// The percentage composites: attribute, field, pie and slice.
struct Percent {
    uint16_t attr;
    int field, pie, slice;
};
// Slice numbers follow the colours given to the pie: multicast green, broadcast orange, unicast
// yellow, the same as the backgrounds in kRows.
const Percent kTypePercents[] = {{7, 15, kTypesPie, 0}, {8, 18, kTypesPie, 1}, {9, 21, kTypesPie, 2}};
// Per-cent fields of the problem rows from top to bottom. The position is also the slice number
// and has to fit the two orders in onStatsValue.
const int kProblemFields[] = {27, 30, 33, 36, 39, 42};
// Six neighbouring size classes, 22 to 27, onto slices 0 to 5 of the third pie.
const Percent kSizePercents[] = {{22, 48, kSizesPie, 0}, {23, 51, kSizesPie, 1}, {24, 54, kSizesPie, 2},
                                 {25, 57, kSizesPie, 3}, {26, 60, kSizesPie, 4}, {27, 63, kSizesPie, 5}};

// The peak block: one highest change per counter (in the order of
// kCounters) and of good unicast, the highest load, the last octet and
// packet changes.
#pragma pack(push, 1)
struct Peaks {
    // Indexed by position in kCounters, not by attribute id: etherStatsDropEvents, id 3, is at 2.
    uint32_t counters[kCounterCount];
    uint32_t unicast;
    uint32_t load;
    uint32_t lastOctets;
    uint32_t lastPackets;
    uint32_t spare;
};
#pragma pack(pop)
// 17 counters and five single values make 22 words of four bytes, 88 in all.
static_assert(sizeof(Peaks) == 88, "the peak block is 88 bytes");

// The layout: one row of label, value, per cent, peak and peak time.
struct RowLayout {
    int y;
    int label;
    const char* text;
    int value;
    int percent; // 0: none
    COLORREF background;
    int peak, peakTime;
};
// Each row repeats the field ids that kCounters and the percentage tables use to fill it. An id
// changed only here would send the values to a child that does not exist. Background counts only
// where percent is not 0.
const RowLayout kRows[] = {
    {65, 5, "Bytes", 6, 0, 0, 71, 72},
    {80, 7, "Packets", 8, 0, 0, 69, 70},
    {95, 9, "Drop Events", 10, 0, 0, 73, 74},
    {135, 13, "Multicast", 14, 15, kGreen, 75, 76},
    {150, 16, "Broadcast", 17, 18, kOrange, 77, 78},
    {165, 19, "Unicast", 20, 21, kYellow, 79, 80},
    {205, 25, "CRC\\Alignment", 26, 27, kRed, 81, 82},
    {220, 28, "Fragments", 29, 30, kCyan, 83, 84},
    {235, 31, "Jabbers", 32, 33, kMagenta, 85, 86},
    {250, 34, "Collisions", 35, 36, kGreen, 87, 88},
    {265, 37, "Undersized", 38, 39, kOrange, 89, 90},
    {280, 40, "Oversized", 41, 42, kYellow, 91, 92},
    {320, 46, "64", 47, 48, kRed, 93, 94},
    {335, 49, "65 - 127", 50, 51, kCyan, 95, 96},
    {350, 52, "128 - 255", 53, 54, kMagenta, 97, 98},
    {365, 55, "256 - 511", 56, 57, kGreen, 99, 100},
    {380, 58, "512 - 1023", 59, 60, kOrange, 101, 102},
    {395, 61, "1024 - 1518", 62, 63, kYellow, 103, 104},
};

struct Label {
    int id;
    const char* text;
    int x, y, w;
    bool heading;
};
// The texts of kLoad, kPeakLoad and kPeakLoadTime are placeholders until the first load above the
// stored peak arrives; kMode is rewritten by setMode.
const Label kLabels[] = {
    {kIfLabel, "Interface:", 240, 10, 56, false},
    {kIfText, "", 296, 10, 169, false},
    {107, "Statistic", 10, 50, 80, true},
    {kMode, "Total Count", 89, 50, 90, true},
    {kPeakHeading, "Peak", 310, 35, 50, true},
    {106, "Date      Time", 359, 35, 108, true},
    {109, "% Load", 227, 50, 44, true},
    {kLoad, "0", 271, 50, 38, false},
    {kPeakLoad, "0", 310, 50, 50, false},
    {kPeakLoadTime, "put time here", 359, 50, 108, false},
    {11, "Packet Type", 10, 119, 100, true},
    {12, "%", 180, 119, 25, true},
    {23, "Problems", 10, 189, 55, true},
    {24, "%", 180, 189, 25, true},
    {44, "Frame Size(Bytes)     Packets", 10, 304, 170, true},
    {45, "%", 180, 304, 25, true},
};

// The class is kept as a long in the window bytes and cast back on each use, so nothing else has
// to hold it.
CommClass classOf(HWND hwnd) { return static_cast<CommClass>(GetWindowLong(hwnd, kCommClass)); }
Peaks* peaksOf(HWND hwnd) { return static_cast<Peaks*>(GetWindowPtr(hwnd, kPeaks)); }
uint16_t entryOf(HWND hwnd) { return GetWindowWord(hwnd, kEntry); }

// Labels lie on white of their own, so that a value that changes leaves
// nothing of the one before.
HWND label(HWND hwnd, int id, const char* text, int x, int y, int w, DWORD style) {
    return CreateLabel(hwnd, g_instance, id, text, x, y, w, style, RGB(255, 255, 255));
}

// False at the first child that fails; the caller then destroys the window, and its children with
// it.
bool createControls(HWND hwnd) {
    constexpr DWORD kRight = 2;
    for (const RowLayout& r : kRows) {
        if (!label(hwnd, r.label, r.text, 10, r.y, 80, 0) || !label(hwnd, r.value, "0", 89, r.y, 75, kRight) ||
            !label(hwnd, r.peak, "0", 310, r.y, 50, kRight) || !label(hwnd, r.peakTime, "", 359, r.y, 108, 0))
            return false;
        if (r.percent) {
            HWND pct = label(hwnd, r.percent, "0", 180, r.y, 25, kRight);
            if (!pct)
                return false;
            // The per-cent field wears the colour of its pie slice, so the rows serve as the pies'
            // legend.
            WIDGSETBKCOLOR(pct, r.background);
        }
    }
    for (const Label& l : kLabels) {
        HWND c = label(hwnd, l.id, l.text, l.x, l.y, l.w, 0);
        if (!c)
            return false;
        if (l.heading)
            WIDGSETTEXTCOLOR(c, kBlue);
    }
    // A plain BS_CHECKBOX does not change its own mark, so the kOfErrors command sets it with
    // CheckDlgButton.
    HWND box = CreateWindow("button", "% of Tot. Errors", WS_CHILD | BS_CHECKBOX | WS_TABSTOP, 65, 190, 94, 14, hwnd,
                            static_cast<HMENU>(kOfErrors), g_instance, nullptr);
    if (!box)
        return false;
    SendMessage(box, WM_SETFONT, WPARAM(WIDGGETFONT()), 0);
    // The order is by slice and equals the backgrounds of the rows from top to bottom. Problems
    // and sizes both have six rows in the same colours and so share a table.
    static const COLORREF kSix[] = {kRed, kCyan, kMagenta, kGreen, kOrange, kYellow};
    static const COLORREF kThree[] = {kGreen, kOrange, kYellow};
    struct PieLayout {
        int id, y, slices;
        const COLORREF* colours;
    };
    static const PieLayout kPies[] = {
        {kTypesPie, 109, 3, kThree}, {kProblemsPie, 210, 6, kSix}, {kSizesPie, 315, 6, kSix}};
    for (const PieLayout& p : kPies) {
        HWND pie = WIDGCREATEPIE(g_instance, hwnd, WORD(p.id), 220, p.y, 75, 75, 0, WORD(p.slices));
        if (!pie)
            return false;
        // Kept hidden during creation; the pies come up with the other children on WM_SHOWWINDOW,
        // their ids 22, 43 and 64 lying in the range shown.
        ShowWindow(pie, SW_HIDE);
        for (int s = 0; s < p.slices; ++s)
            WIDGPIESETCOLOR(pie, WORD(s), p.colours[s]);
    }
    static const ChildControl kButtons[] = {
        {kFrame, "static", "", 20, 425, 150, 22, SS_BLACKFRAME},
        {kTotal, "button", "Total", 22, 427, 60, 18, BS_RADIOBUTTON | WS_TABSTOP},
        {kDelta, "button", "Delta", 92, 427, 60, 18, BS_RADIOBUTTON | WS_TABSTOP},
        {kCancel, "button", "Cancel", 400, 425, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
        {kHelp, "button", "Help", 330, 425, 56, 21, BS_PUSHBUTTON | WS_TABSTOP},
    };
    return CreateChildControls(hwnd, g_instance, kButtons);
}

void setNumber(HWND hwnd, int id, uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    SetDlgItemText(hwnd, id, text);
}

// Writes field and slice from one number, so the two cannot drift apart.
void setPercent(HWND hwnd, int field, int pie, int slice, uint32_t value) {
    setNumber(hwnd, field, value);
    WIDGPIESETVALUE(GetDlgItem(hwnd, pie), WORD(slice), value);
}

// Sorts a value by its attribute id: counters first, because they are read as numbers, then the
// program results, which are read as doubles. Each match returns, and an unknown id changes
// nothing.
void onStatsValue(HWND hwnd, WPARAM attr, LPARAM value) {
    for (const Counter& c : kCounters)
        if (c.attr == attr) {
            setNumber(hwnd, c.value, NumberValue(value));
            return;
        }
    double v = CompositeValue(value);
    if (attr == 6) {
        setNumber(hwnd, kUnicastValue, CountOf(v));
        return;
    }
    for (const Percent& p : kTypePercents)
        if (p.attr == attr) {
            setPercent(hwnd, p.field, p.pie, p.slice, PercentOf(v));
            return;
        }
    for (const Percent& p : kSizePercents)
        if (p.attr == attr) {
            setPercent(hwnd, p.field, p.pie, p.slice, PercentOf(v));
            return;
        }
    // The problem rows: 10-15 per cent of packets, 16-21 per cent of all
    // errors, in the order CRC, fragments, jabbers, collisions, undersize,
    // oversize. A value outside 0 to 100 leaves its field as it was.
    static const uint16_t kOfPacketsOrder[] = {10, 11, 12, 13, 14, 15};
    static const uint16_t kOfErrorsOrder[] = {16, 17, 18, 19, 20, 21};
    // Each poll delivers both sets. The one not chosen matches no entry and is dropped, so after
    // the box is switched the fields keep their old figures until the next poll brings values.
    const uint16_t* order = GetWindowWord(hwnd, kOfPackets) ? kOfPacketsOrder : kOfErrorsOrder;
    for (int i = 0; i < 6; ++i)
        if (order[i] == attr) {
            // A NaN fails both comparisons and is kept out as well. The cast cuts off the
            // fraction: 33.9 is shown as 33.
            if (v >= 0 && v <= 100)
                setPercent(hwnd, kProblemFields[i], kProblemsPie, i, uint32_t(v));
            return;
        }
}

void peakTimeText(HWND hwnd, char* out, size_t size) {
    FormatDateTime(uint32_t(GetWindowLong(hwnd, kPeakTime)), out, size);
}

// Keeps the largest change per counter and writes number and time together, only when a new
// maximum is reached. It works the same whether the window shows totals or changes.
void onPeakValue(HWND hwnd, WPARAM attr, LPARAM value) {
    // A change needs an earlier reading, so the first round is not allowed to set a peak. The word
    // is cleared by the first kPeakComplete.
    if (GetWindowWord(hwnd, kFirstPeak))
        return;
    Peaks* peaks = peaksOf(hwnd);
    if (!peaks)
        return;
    uint32_t* stored = nullptr;
    uint32_t change = 0;
    int peakField = 0, timeField = 0;
    // Good unicast comes from a program and is read as a composite; the counters are read as
    // numbers. Both branches end in the same four variables, so the comparison below is written
    // once.
    if (attr == 6) {
        stored = &peaks->unicast;
        change = CountOf(CompositeValue(value));
        peakField = kUnicastPeak;
        timeField = kUnicastPeakTime;
    } else {
        for (int i = 0; i < kCounterCount; ++i)
            if (kCounters[i].attr == attr) {
                stored = &peaks->counters[i];
                change = NumberValue(value);
                peakField = kCounters[i].peak;
                timeField = kCounters[i].peakTime;
            }
        if (attr == 1)
            peaks->lastOctets = change;
        if (attr == 2)
            peaks->lastPackets = change;
    }
    // An id not in the table leaves stored null. A change equal to the peak is no new peak, so the
    // time shown stays that of the first occurrence, and a zero change does not replace a peak.
    if (!stored || change <= *stored)
        return;
    *stored = change;
    setNumber(hwnd, peakField, change);
    char when[40];
    peakTimeText(hwnd, when, sizeof when);
    SetDlgItemText(hwnd, timeField, when);
}

void onLoadValue(HWND hwnd, WPARAM attr, LPARAM value) {
    // The octet and packet changes of this request arrive here too but serve only as input to the
    // program.
    if (attr != 40)
        return;
    // The first result is thrown away, since it has no full interval behind it, and the word is
    // cleared so that the next one counts.
    if (GetWindowWord(hwnd, kFirstLoad)) {
        SetWindowWord(hwnd, kFirstLoad, 0);
        return;
    }
    uint32_t load = CountOf(CompositeValue(value));
    char text[24];
    // The load is in hundredths of a per cent: 1234 is shown as 12.34, and 5 as 0.05, with the
    // second part padded to two digits. At ten million bits a second the program gives 10000 bits
    // per millisecond, shown as 100.00.
    std::snprintf(text, sizeof text, "%3u.%02u", load / 100, load % 100);
    SetDlgItemText(hwnd, kLoad, text);
    Peaks* peaks = peaksOf(hwnd);
    // The same text goes to both fields, so the peak looks exactly like the load that set it. The
    // comparison uses the number, not the text.
    if (peaks && load > peaks->load) {
        peaks->load = load;
        SetDlgItemText(hwnd, kPeakLoad, text);
        char when[40];
        peakTimeText(hwnd, when, sizeof when);
        SetDlgItemText(hwnd, kPeakLoadTime, when);
    }
}


void onEnd(HWND hwnd, LONG status) {
    (void)status;
    // All three requests end in kMsgEnd, so one silent agent can bring three of them. The first
    // sets the word and shows the box; the others return here until a completion of one of the
    // requests clears it.
    if (GetWindowWord(hwnd, kOutage))
        return;
    // Set before the box is shown, so that an end message handled while it is open does not open
    // another.
    SetWindowWord(hwnd, kOutage, 1);
    FAULTSHOWID(g_instance, kStrReceptionFailure, hwnd);
}

// Changes the running request in place, without starting it again. The peaks and the load go on
// unaffected, and the numbers on the screen follow with the next poll.
void setMode(HWND hwnd, bool delta) {
    CommClass cls = classOf(hwnd);
    uint16_t id = uint16_t(entryOf(hwnd) + 100);
    // Switches the whole request, programs included, so the loop below has to come after it to put
    // attributes 6 to 27 back.
    SETREQUESTMODE(cls, id, 0, delta ? 1 : 0);
    // Percentages are computed from the changes, never differenced.
    if (delta)
        for (uint16_t attr = 6; attr <= 27; ++attr)
            SETATTRIBUTEMODE(cls, id, attr, 0, 0);
    CheckRadioButton(hwnd, kTotal, kDelta, delta ? kDelta : kTotal);
    SetDlgItemText(hwnd, kMode, delta ? "Delta Count" : "Total Count");
}

// The instance is the single arc of the entry's index. A failure in the middle leaves earlier
// requests started; the caller destroys the window, and WM_DESTROY closes the class they were
// started on.
bool startRequests(HWND hwnd, uint16_t entry) {
    CommClass cls = classOf(hwnd);
    uint32_t instance = entry;
    const PollRequestDef defs[] = {statsRequest(entry), peakRequest(entry), loadRequest(entry)};
    for (const PollRequestDef& def : defs)
        if (!StartPollRequest(cls, hwnd, def, 1, &instance, 0, nullptr))
            return false;
    return true;
}

} // namespace

// Builds the window first and starts polling last, since values need the peak block and the two
// first-round words in place. After the window exists, every failure goes through DestroyWindow,
// so WM_DESTROY is the one place that releases the class and the block. The record is used only
// during creation.
HWND CreateStatisticsWindow(HWND parent, HINSTANCE instance, int32_t entry, int x, int y, DeviceRecord* record,
                            int32_t ifIndex) {
    // The largest offset is 4100, so entry may be at most 61435 for the load request's id to stay
    // within 16 bits.
    if (!record || entry < 0 || entry > 0xFFFF - 4100)
        return 0;
    HWND hwnd = CreateWindow("RMONStatistics", "RMON Statistics", WS_POPUPWINDOW | WS_DLGFRAME, x, y, 475, 475, parent,
                             0, instance, nullptr);
    if (!hwnd)
        return 0;
    SetWindowWord(hwnd, kEntry, WORD(entry));
    // The banner has to exist before OpenProbeClass, which is handed its window.
    if (!TITLECREATEDEVICE(instance, hwnd, 0, 10, 2, kBanner, record->agent.ip, 0, record->community, "sysName") ||
        !createControls(hwnd)) {
        DestroyWindow(hwnd);
        return 0;
    }
    // Statistics entry and interface number need not agree. The caller's ifIndex names the
    // interface, and the entry stands in for it only when ifIndex is 0.
    SetInterfaceText(hwnd, kIfText, record, ifIndex ? ifIndex : entry);
    CheckRadioButton(hwnd, kTotal, kDelta, kTotal);
    if (!OpenProbeClass(hwnd, GetDlgItem(hwnd, kBanner), record, kCommClass)) {
        DestroyWindow(hwnd);
        return 0;
    }
    // Matches the box, which starts unchecked: problems are shown in per cent of packets.
    SetWindowWord(hwnd, kOfPackets, 1);
    SetWindowWord(hwnd, kFirstPeak, 1);
    SetWindowWord(hwnd, kFirstLoad, 1);
    if (!KeepLockedBlock(hwnd, kPeakHandle, kPeaks, sizeof(Peaks))) {
        FAULTSHOWID(instance, kStrLowMemory, hwnd);
        DestroyWindow(hwnd);
        return 0;
    }
    if (!startRequests(hwnd, uint16_t(entry))) {
        DestroyWindow(hwnd);
        return 0;
    }
    return hwnd;
}

LRESULT CALLBACK RMONSTATSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgValue:
        onStatsValue(hwnd, wParam, lParam);
        return 0;
    // Load and statistics rounds need nothing more than to end a reported outage, so that the next
    // one is told again.
    case kStatsComplete:
    case kLoadComplete:
        SetWindowWord(hwnd, kOutage, 0);
        return 0;
    case kPeakValue:
        onPeakValue(hwnd, wParam, lParam);
        return 0;
    case kPeakComplete:
        SetWindowWord(hwnd, kOutage, 0);
        // The time is taken once per round, so all peaks set from it carry the same time. Clearing
        // kFirstPeak afterwards opens the next round to onPeakValue.
        SetWindowLong(hwnd, kPeakTime, LONG(HANDYGETTIME()));
        SetWindowWord(hwnd, kFirstPeak, 0);
        return 0;
    case kLoadValue:
        onLoadValue(hwnd, wParam, lParam);
        return 0;
    case kMsgEnd:
        onEnd(hwnd, LONG(lParam));
        return 0;
    case WM_COMMAND:
        switch (wParam) {
        case kTotal:
            setMode(hwnd, false);
            break;
        case kDelta:
            setMode(hwnd, true);
            break;
        case kOfErrors: {
            // The mark is read before it changes: a checked box means errors were the base, so
            // packets become the base again and the mark goes, and the other way round.
            UINT was = IsDlgButtonChecked(hwnd, kOfErrors);
            SetWindowWord(hwnd, kOfPackets, was ? 1 : 0);
            CheckDlgButton(hwnd, kOfErrors, was ? 0 : 1);
            break;
        }
        case kHelp:
            HANDYSHOWHELP(hwnd, 119, "rmon");
            break;
        case kCancel:
            DestroyWindow(hwnd);
            break;
        default:
            break;
        }
        return 0;
    case WM_SHOWWINDOW:
        // Id 112 is kPeakLoadTime, the highest in use, and 0 is the banner, so the range takes in
        // every child, the hidden pies among them.
        if (wParam)
            ShowChildren(hwnd, 0, 112);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Runs for a normal close and for a failed creation alike, so it may find only part of the
    // window's resources in place.
    case WM_DESTROY:
        CloseClass(hwnd, kCommClass);
        FreeLockedBlock(hwnd, kPeakHandle, kPeaks);
        HANDYCLOSEHELP(hwnd, "rmon");
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace rmon
