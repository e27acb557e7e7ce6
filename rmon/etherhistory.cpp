// The Ethernet history window "RMONHistory": the etherHistoryTable samples
// of one history control row, as a table or a graph.
#include <composite.h>

#include "historywin.h"

namespace rmon {

namespace {

using namespace hubsnmp;

// The sample's words in order: index, octets, sample index, interval
// start, drop events, packets, broadcasts, multicasts, undersize,
// oversize, CRC/alignment, fragments, jabbers, collisions, utilization,
// unicasts, station time.
enum : int {
    kIndex, kOctets, kSampleIndex, kStart, kDrops, kPackets, kBroadcasts, kMulticasts, kUndersize, kOversize, kCrc,
    kFragments, kJabbers, kCollisions, kUtilization, kUnicasts, kTime, kWords
};

// Packets less broadcast, multicast, CRC/alignment, oversize, undersize,
// fragment and jabber counts.
const uint16_t kUnicastProgram[] = {6,      7,      8,      11,     10,     9,      12,          13,
                                    kOpAdd, kOpAdd, kOpAdd, kOpAdd, kOpAdd, kOpAdd, kOpSubtract, kOpEnd};

// The index first: the engine knows a walk's row by its first object.
const PollAttribute kWalkAttributes[] = {
    {2, "etherHistoryIndex", nullptr, 0, 0},          {1, "etherHistoryOctets", nullptr, 0, 0},
    {3, "etherHistorySampleIndex", nullptr, 0, 0},    {4, "etherHistoryIntervalStart", nullptr, 0, 0},
    {5, "etherHistoryDropEvents", nullptr, 0, 0},     {6, "etherHistoryPkts", nullptr, 0, 0},
    {7, "etherHistoryBroadcastPkts", nullptr, 0, 0},  {8, "etherHistoryMulticastPkts", nullptr, 0, 0},
    {9, "etherHistoryUndersizePkts", nullptr, 0, 0},  {10, "etherHistoryOversizePkts", nullptr, 0, 0},
    {11, "etherHistoryCRCAlignErrors", nullptr, 0, 0}, {12, "etherHistoryFragments", nullptr, 0, 0},
    {13, "etherHistoryJabbers", nullptr, 0, 0},       {14, "etherHistoryCollisions", nullptr, 0, 0},
    {15, "etherHistoryUtilization", nullptr, 0, 0},   {16, nullptr, kUnicastProgram, 0, 0},
};

const HistoryField kFields[] = {
    {2, kIndex},      {1, kOctets},     {3, kSampleIndex}, {4, kStart},      {5, kDrops},      {6, kPackets},
    {7, kBroadcasts}, {8, kMulticasts}, {9, kUndersize},   {10, kOversize},  {11, kCrc},       {12, kFragments},
    {13, kJabbers},   {14, kCollisions}, {15, kUtilization}, {16, kUnicasts},
};

const HistorySeries kSeries[] = {
    {501, "Packets", kPackets, 1.0},       {600, "Broadcasts", kBroadcasts, 1.0},
    {601, "Multicasts", kMulticasts, 1.0}, {602, "Unicasts", kUnicasts, 1.0},
    {603, "Octets", kOctets, 1.0},         {604, "Utilization", kUtilization, 0.01},
    {552, "Collisions", kCollisions, 1.0}, {553, "CRC Errors", kCrc, 1.0},
    {605, "Fragments", kFragments, 1.0},   {606, "Oversized", kOversize, 1.0},
    {607, "Undersized", kUndersize, 1.0},  {608, "Jabbers", kJabbers, 1.0},
    {504, "Nothing", -1, 0.0},             {558, "Nothing", -1, 0.0},
};

const HistoryKind kEthernet = {
    "RMONHistory", "RMON History", "RMON History Graph", 36, true,
    kWords, kIndex, kSampleIndex, kStart, kTime,
    kFields, sizeof kFields / sizeof kFields[0], 16,
    17, 19, 18, 20,
    "RMON_HISTORY", 400, kWalkAttributes, uint16_t(sizeof kWalkAttributes / sizeof kWalkAttributes[0]),
    true, true, true,
    {
        {5, "Date:", kTime, CellFormat::Date},
        {6, "Time:", kTime, CellFormat::Clock},
        {7, "Sample Index:", kSampleIndex, CellFormat::Number},
        {8, "Drop Events:", kDrops, CellFormat::Number},
        {9, "Octets:", kOctets, CellFormat::Number},
        {10, "Packets:", kPackets, CellFormat::Number},
        {11, "Broadcasts:", kBroadcasts, CellFormat::Number},
        {12, "Multicasts:", kMulticasts, CellFormat::Number},
        {4, "Unicasts:", kUnicasts, CellFormat::Number},
        {13, "% Utilization:", kUtilization, CellFormat::Hundredths},
        {14, "CRC/Align:", kCrc, CellFormat::Number},
        {15, "Undersized:", kUndersize, CellFormat::Number},
        {16, "Oversized:", kOversize, CellFormat::Number},
        {17, "Fragments:", kFragments, CellFormat::Number},
        {18, "Jabbers:", kJabbers, CellFormat::Number},
        {19, "Collisions:", kCollisions, CellFormat::Number},
    },
    kSeries, sizeof kSeries / sizeof kSeries[0],
    "PacketsMenu", "ErrorsMenu",
    {501, 600, 552, 605},
    // "Index:" a little wider than 28: the label font is wider than the
    // one the layout was drawn for, and the index beside it is right-aligned.
    {220, 251, 286}, {34, 30, 194},
};

} // namespace

HWND CreateHistoryWindow(HWND parent, HINSTANCE instance, int32_t index, int x, int y, DeviceRecord* record) {
    return CreateHistoryWindowOf(kEthernet, parent, instance, index, x, y, record);
}

LRESULT CALLBACK RMONHISTORYWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return HistoryWindowProc(kEthernet, hwnd, msg, wParam, lParam);
}

} // namespace rmon
