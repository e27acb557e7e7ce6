// The token ring history window "RMONTRHistory": the MAC-layer history
// samples (tokenRingMLHistoryTable) of one history control row, built on
// the Ethernet window's machinery. Besides the index, sample index,
// interval start and drop events it reads the MAC-layer counters, so that
// the octets and packets rows and the ring rows below them show the
// probe's numbers, and its menus offer series a ring has.
#include "historywin.h"

namespace rmon {

namespace {

// Slots of the values of one sample. No entry of kFields fills kTime: the kind names it on its
// own, and the Date and Time rows both read it. kWords must stay last, so that it is the number of
// slots, here 17.
enum : int {
    kIndex, kSampleIndex, kStart, kDrops, kOctets, kPackets, kTime,
    kPurges, kPurgePkts, kBeacons, kBeaconTime, kBeaconPkts, kClaimPkts, kNaunChanges, kLineErrors,
    kInternalErrors, kBurstErrors, kWords
};

// The leading number is what ties an attribute to its slot in kFields, so the two tables must
// change together. For example 13, the beacon events, goes to kBeacons, which the "Bcn Events:"
// row and the Beacons series then read.
const PollAttribute kWalkAttributes[] = {
    {2, "tokenRingMLHistoryIndex", nullptr, 0, 0},
    {3, "tokenRingMLHistorySampleIndex", nullptr, 0, 0},
    {4, "tokenRingMLHistoryIntervalStart", nullptr, 0, 0},
    {5, "tokenRingMLHistoryDropEvents", nullptr, 0, 0},
    {1, "tokenRingMLHistoryMacOctets", nullptr, 0, 0},
    {6, "tokenRingMLHistoryMacPkts", nullptr, 0, 0},
    {11, "tokenRingMLHistoryRingPurgeEvents", nullptr, 0, 0},
    {12, "tokenRingMLHistoryRingPurgePkts", nullptr, 0, 0},
    {13, "tokenRingMLHistoryBeaconEvents", nullptr, 0, 0},
    {14, "tokenRingMLHistoryBeaconTime", nullptr, 0, 0},
    {15, "tokenRingMLHistoryBeaconPkts", nullptr, 0, 0},
    {16, "tokenRingMLHistoryClaimTokenPkts", nullptr, 0, 0},
    {17, "tokenRingMLHistoryNAUNChanges", nullptr, 0, 0},
    {18, "tokenRingMLHistoryLineErrors", nullptr, 0, 0},
    {19, "tokenRingMLHistoryInternalErrors", nullptr, 0, 0},
    {20, "tokenRingMLHistoryBurstErrors", nullptr, 0, 0},
};

// Pairs of attribute number and slot, one for each attribute of the walk. The order of the pairs
// follows the walk table, not the slots.
const HistoryField kFields[] = {
    {2, kIndex},       {3, kSampleIndex}, {4, kStart},        {5, kDrops},       {1, kOctets},
    {6, kPackets},     {11, kPurges},     {12, kPurgePkts},   {13, kBeacons},    {14, kBeaconTime},
    {15, kBeaconPkts}, {16, kClaimPkts},  {17, kNaunChanges}, {18, kLineErrors}, {19, kInternalErrors},
    {20, kBurstErrors},
};

// Each series has a menu id, a caption, the slot it plots and a factor. "Nothing" has slot -1,
// which is no index into a sample. The ids 501, 603 and 558 appear again in the kind below and
// must stay in this table.
const HistorySeries kSeries[] = {
    {501, "Packets", kPackets, 1.0},          {603, "Octets", kOctets, 1.0},
    {609, "Drop Events", kDrops, 1.0},        {610, "Ring Purges", kPurges, 1.0},
    {611, "Beacons", kBeacons, 1.0},          {612, "Claim Tokens", kClaimPkts, 1.0},
    {613, "Naun Changes", kNaunChanges, 1.0}, {614, "Line Errors", kLineErrors, 1.0},
    {615, "Internal Errors", kInternalErrors, 1.0}, {616, "Burst Errors", kBurstErrors, 1.0},
    {504, "Nothing", -1, 0.0},                {558, "Nothing", -1, 0.0},
};

// All that sets this window apart from the others of its machinery. The values are matched to the
// members of HistoryKind by position alone, so two neighbours of one type can change places
// without an error from the compiler. The table lengths come from sizeof and follow when an entry
// is added.
const HistoryKind kTokenRing = {
    "RMONTRHistory", "RMON Token Ring History", "RMON Token Ring History Graph", 32, false,
    kWords, kIndex, kSampleIndex, kStart, kTime,
    kFields, sizeof kFields / sizeof kFields[0], 0,
    7, 9, 8, 10,
    "RMON_TR_HISTORY", 4900, kWalkAttributes, uint16_t(sizeof kWalkAttributes / sizeof kWalkAttributes[0]),
    false, false, false,
    {
        {4, "Date:", kTime, CellFormat::Date},
        {5, "Time:", kTime, CellFormat::Clock},
        {6, "Sample Index:", kSampleIndex, CellFormat::Number},
        {7, "Drop Events:", kDrops, CellFormat::Number},
        {8, "Octets:", kOctets, CellFormat::Number},
        {9, "Packets:", kPackets, CellFormat::Number},
        {10, "Ring Purges:", kPurges, CellFormat::Number},
        {11, "Rng Purge Pkts:", kPurgePkts, CellFormat::Number},
        {19, "Bcn Events:", kBeacons, CellFormat::Number},
        {12, "Bcn Time:", kBeaconTime, CellFormat::Number},
        {13, "Bcn Pkts:", kBeaconPkts, CellFormat::Number},
        {14, "Claim Tkn Pkts:", kClaimPkts, CellFormat::Number},
        {15, "Naun Changes:", kNaunChanges, CellFormat::Number},
        {16, "Line Errs:", kLineErrors, CellFormat::Number},
        {17, "Internal Errs:", kInternalErrors, CellFormat::Number},
        {18, "Burst Errs:", kBurstErrors, CellFormat::Number},
    },
    kSeries, sizeof kSeries / sizeof kSeries[0],
    "TRPacketsMenu", "TRErrorsMenu",
    {501, 603, 558, 558},
    {220, 275, 295}, {60, 15, 190},
};

} // namespace

// Creation and the window procedure below must name the same kind, since the slots, ids and tables
// of a window are read through it.
HWND CreateTokenRingHistoryWindow(HWND parent, HINSTANCE instance, int32_t index, int x, int y, DeviceRecord* record) {
    return CreateHistoryWindowOf(kTokenRing, parent, instance, index, x, y, record);
}

LRESULT CALLBACK RMONTRHISTORYWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return HistoryWindowProc(kTokenRing, hwnd, msg, wParam, lParam);
}

} // namespace rmon
