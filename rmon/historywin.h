// What the Ethernet and the token ring history windows share: the sample
// store, the first walk and the timer steps, the table of five samples,
// the graph of up to twenty with its series menus, and the scroll bars.
// Each window describes its own table, requests and series in a
// HistoryKind; the code that runs them is written once, here.
#pragma once

#include <pollreq.h>

#include <cstddef>
#include <cstdint>

#include "rmon.h"

namespace rmon {

// How a table row shows its field.
enum class CellFormat : uint8_t { Empty, Date, Clock, Number, Hundredths };

struct HistoryTableRow {
    int labelId;
    const char* label;
    int field; // word of the sample
    CellFormat format;
};

// A series a menu command puts on a button: the button's text and the
// sample word it draws (-1: nothing, the series stays at 0), scaled.
struct HistorySeries {
    uint16_t command;
    const char* text;
    int field;
    double factor;
};

// One attribute of the sample walk and the word of the sample it fills.
struct HistoryField {
    uint16_t attr;
    int field;
};

struct HistoryKind {
    const char* className;
    const char* caption;
    const char* graphTitle;
    int extraBytes;
    bool keepsRecord; // the device record's pointer in window long 32
    // The sample: words per sample; the words of the control index, the
    // sample index, the interval start and the station time.
    uint16_t words;
    int indexField, sampleField, startField, timeField;
    const HistoryField* fields;
    size_t fieldCount;
    uint16_t compositeAttr; // 0 when the walk has none
    // The requests' attribute ids and the walk.
    uint16_t grantedAttr, ownerAttr, intervalAttr, uptimeAttr;
    const char* walkName;
    uint16_t walkId;
    const PollAttribute* walkAttributes;
    uint16_t walkAttributeCount;
    // Each walk step names the probe's community (the Ethernet window) or
    // runs with the class's own (token ring).
    bool walkCommunity;
    // The time request with the command line's community, or the class's.
    bool timeWithRecordCommunity;
    // A first walk that meets another row's sample before any of its own
    // says "First sample not yet completed" (the walk's end always does).
    bool boxOnNextRow;
    HistoryTableRow rows[16];
    const HistorySeries* series;
    size_t seriesCount;
    const char* upperMenu; // buttons 126 and 127
    const char* lowerMenu; // buttons 128 and 129
    uint16_t initialChoice[4];
    // "Index:", the index and the owner: x and width of each.
    int indexX[3], indexW[3];
};

// Child ids the tests and the windows share.
enum : int {
    kHistBanner = 0,
    kHistHelp = 1,
    kHistCancel = 2,
    kHistTableBar = 116,
    kHistInterface = 121,
    kHistViewGraph = 122,
    kHistIndex = 124,
    kHistOwner = 125,
    kHistSeriesFirst = 126,
    kHistSeriesLast = 129,
    kHistGraphBar = 130,
};
// The table cell of column c (0 to 4) and row r (0 to 15).
constexpr int HistoryCell(int column, int row) { return 20 + 20 * column + row; }

// The graph's value axis: from 0 to the smallest of P, P/2, P/4, ... above
// the largest value (at least 5), P the first power of ten above it.
double HistoryAxisMaximum(double top);

// "mm/dd/yy" and "hh:mm:ss" of a station time; the year in two digits.
void FormatSampleDate(uint32_t seconds, char* out, size_t size);
void FormatSampleClock(uint32_t seconds, char* out, size_t size);

// The most samples a window keeps: past it the oldest goes, so that a
// window left open for days goes on showing the newest samples.
constexpr uint32_t kHistoryMaxSamples = 65535;

// The sample store's arithmetic on its own: where sample `n` goes in a
// store of `capacity` samples already holding `stored`, dropping the
// oldest when full. Answers the new count.
uint32_t AppendSample(uint32_t* store, uint32_t stored, uint32_t capacity, const uint32_t* sample, uint16_t words);

HWND CreateHistoryWindowOf(const HistoryKind& kind, HWND parent, HINSTANCE instance, int32_t index, int x, int y,
                           DeviceRecord* record);
LRESULT HistoryWindowProc(const HistoryKind& kind, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace rmon
