// The alarm and event list window and its dialogs: the two row blocks the
// window keeps locked and its dialogs edit, the messages they trade, the
// set steps of each half of the window, and the checks of the numbers the
// user types.
#pragma once

#include <pollkit.h>

#include <cstddef>
#include <cstdint>

#include "ctlrow.h"
#include "windows.h"

namespace rmon {

// ---- Window bytes of "RMONAlarmEventList" -----------------------------------
constexpr int kAlarmClass = 0;      // long: the probe's comm class
constexpr int kUptimeClass = 4;     // long: the class of sysUpTime, the record's community
constexpr int kAlarmRowHandle = 10; // word
constexpr int kEventRowHandle = 12; // word
constexpr int kAlarmRowPtr = 14;    // long
constexpr int kEventRowPtr = 18;    // long
constexpr int kEventMode = 22;      // word
constexpr int kAlarmMode = 24;      // word
constexpr int kEventCandidate = 26; // word
constexpr int kAlarmCandidate = 28; // word
constexpr int kAlarmInstance = 30;  // word: appended to a new alarm's variable
constexpr int kHalves = 32;         // long: the set steps of both halves (AlarmHalves)
constexpr int kStartTime = 36;      // long: the agent's start, local seconds
constexpr int kListRecord = 40;     // long: the opener's device record

constexpr uint16_t kModeAlarmCreate = 12, kModeAlarmEdit = 13, kModeEventCreate = 16, kModeEventEdit = 17;

// ---- Child ids -----------------------------------------------------------------
enum : int {
    kAelBanner = 0, kAelHelp = 1, kAelCancel = 2, kAelAlarmFrame = 3, kAelAlarmList = 5, kAelAlarmHead = 6,
    kAelEventFrame = 7, kAelEventList = 9, kAelEventHead = 10, kAelViewLog = 11,
    kAelAlarmCreate = 12, kAelAlarmEdit = 13, kAelAlarmDelete = 14, kAelAlarmRefresh = 15,
    kAelEventCreate = 16, kAelEventEdit = 17, kAelEventDelete = 18, kAelEventRefresh = 19,
};

// ---- Messages ------------------------------------------------------------------
// Each set of a step answers with its half's done or failed message; a
// step's next set goes out only once the one before was accepted.
constexpr UINT kAlarmSetDone = 2080, kAlarmSetFailed = 2081, kEventSetDone = 2082, kEventSetFailed = 2083;
// Posted to the window: a probe found its index free, a row read is in,
// and a claimed index is ready for its dialog.
constexpr UINT kAlarmCreateFree = 2118, kEventCreateFree = 2119, kAlarmReadIn = 2120, kEventReadIn = 2121;
constexpr UINT kAlarmClaimed = 2122, kEventClaimed = 2123;

// ---- The row blocks ------------------------------------------------------------
constexpr uint32_t kVariableArcs = 49; // the appended instance included
// Room for any name of the MIB with its instance, and for the longest
// dotted text OIDBOOK writes.
constexpr size_t kVariableName = 128;
constexpr size_t kVariableDotted = 192;
constexpr size_t kRowText = 128; // owner and community: 127 characters, as the agent keeps them

#pragma pack(push, 1)
struct AlarmRow {
    uint32_t index;
    uint32_t interval;
    uint32_t variableCount;
    uint32_t variable[kVariableArcs];
    char name[kVariableName];
    char dotted[kVariableDotted];
    uint32_t sampleType;
    int32_t value;
    uint32_t startupAlarm;
    int32_t risingThreshold;
    int32_t fallingThreshold;
    uint32_t risingEvent;
    uint32_t fallingEvent;
    char owner[kRowText];
    uint32_t status;
    uint32_t mode;
};

struct EventRow {
    uint32_t index;
    char description[256];
    uint32_t type;
    char community[kRowText];
    uint32_t lastTimeSent;
    char owner[kRowText];
    uint32_t status;
    uint32_t sysUpTime;
    uint32_t mode;
};
#pragma pack(pop)

AlarmRow* AlarmRowOf(HWND list);
EventRow* EventRowOf(HWND list);

// ---- The set steps of the two halves -----------------------------------------
// What the step under way is for, so that its outcome ends it rightly.
enum class AlarmStep { None, Claim, Fill, Withdraw, Edit, Delete };

struct Half {
    RowSetSequence sequence;
    AlarmStep step = AlarmStep::None;
    // The sets of the step, in order: a failure is the set after those
    // accepted, which tells the user what the agent refused.
    const char* objects[16] = {};
    size_t count = 0;
    size_t accepted = 0;
    bool failed = false;          // a set of the step was refused
    bool walkAfterUptime = false; // an event walk waits for the agent's uptime
    bool outage = false;          // a reception failure was told
};
struct AlarmHalves {
    Half alarm;
    Half event;
};
AlarmHalves* HalvesOf(HWND list);

// Starts a step of one half: the sets are queued with `queue*` and
// issued one after the other by `RunStep`.
void BeginStep(HWND list, Half& half, AlarmStep step, const char* statusObject, uint32_t index, bool alarm);
void QueueNumber(Half& half, const char* object, uint32_t value);
void QueueText(Half& half, const char* object, const char* text);
void QueueOid(Half& half, const char* object, const uint32_t* arcs, uint16_t count);
void RunStep(HWND list, Half& half, bool alarm);
// The half's done and failed messages.
void StepAnswered(HWND list, Half& half, bool alarm, bool accepted, LONG status);

// ---- The window's parts the dialogs and sequences use ---------------------------
void WalkAlarms(HWND list);
void WalkEvents(HWND list);
void EnableAlarmButtons(HWND list);
void EnableEventButtons(HWND list);
void DisableAlarmButtons(HWND list);
void DisableEventButtons(HWND list);
// The number at the start of a list line (its first run of digits); 0
// when it has none. `after` gets the text after its third tab.
uint32_t LeadingNumber(const char* line);
const char* AfterThirdTab(const char* line);

// ---- The sequences (alarmdlg.cpp, eventdlg.cpp) --------------------------------
void CreateAlarmSequence(HWND list);
void AlarmClaimed(HWND list);
// True when the row went back to the agent; false when the user cancelled.
bool EditAlarmSequence(HWND list);
void CreateEventSequence(HWND list);
void EventClaimed(HWND list);
bool EditEventSequence(HWND list);

BOOL CALLBACK RMALARMCREATEPROC(HWND, UINT, WPARAM, LPARAM);
BOOL CALLBACK RMALARMMODIFYPROC(HWND, UINT, WPARAM, LPARAM);
BOOL CALLBACK RMEVENTMODIFYPROC(HWND, UINT, WPARAM, LPARAM);

// ---- Numbers typed into the dialogs ---------------------------------------------
// A field's text as a whole number from low to high; an empty field reads
// as `empty` when given. False, with the box text "Value must be between
// LOW and HIGH.", for anything else.
struct FieldRange {
    int64_t low, high;
    bool emptyAllowed;
    int64_t empty;
};
bool ParseField(const char* text, const FieldRange& range, int64_t& value, char* message, size_t size);
// Reads the dialog's field; on a refusal shows the box and puts the focus
// on the field.
bool ReadField(HWND dlg, int id, const FieldRange& range, int64_t& value);
void SetFieldNumber(HWND dlg, int id, int64_t value);

constexpr FieldRange kIntervalRange = {1, INT32_MAX, false, 0};
constexpr FieldRange kThresholdRange = {INT32_MIN, INT32_MAX, false, 0};
constexpr FieldRange kEventIndexRange = {0, 65535, true, 0};
constexpr FieldRange kInstanceRange = {0, 65535, false, 0};

// Cancel (the row's mode cleared, so the sequence sends nothing of the
// dialog) and Help (item 200) of the three dialogs; false for other items.
bool DialogCancelOrHelp(HWND dlg, uint32_t& mode, int id, int helpTopic);

// The alarm dialogs' radio groups: sample type and startup alarm.
void CheckAlarmRadios(HWND dlg, const AlarmRow& row);
void ReadAlarmRadios(HWND dlg, AlarmRow& row);

} // namespace rmon
