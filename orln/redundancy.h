// The redundancy window of one of the module's repeater networks ("ORLN
// Net A Redundancy", class "ORLNRedundancyClass"): the network's circuits,
// its boards as KNOBLIB board-port controls showing the role of each member
// port of the selected circuit, that circuit's polling addresses, and the
// device-wide polling interval and test time of day; every change is a
// POLLKIT set. The status window opens it from "Redundancy..." of its
// network menus through OlRedundancyCreate (orln.h), which shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "windows.h"

namespace orln {

// `RedundancyCircuit`: one circuit as the windows show it, in the order of
// the fields the agent holds for it.
struct RedundancyCircuit {
    BYTE number;                 // position in the circuit list + 1
    char name[21];               // at most 20 characters
    LONG enable;                 // 2 enabled, 1 disabled
    LONG retries;                // "rptrRedundCrctRetrys"
    LONG members;                // "rptrRedundCrctNumBPs"
};

constexpr const char kRedundancyCreateName[] = "OlRedundancyCreate";
constexpr int kRedundancyWidth = 416, kRedundancyHeight = 307, kRedundancyExtraBytes = 38;

// Window extra bytes.
constexpr int kRdWordRetryBlock = 0, kRdWordControlTable = 2, kRdWordBoardMap = 4, kRdWordSpacing = 6,
              kRdWordKnoblib = 8, kRdWordHaveClass = 10, kRdWordBoardType = 12, kRdWordMemberCount = 14,
              kRdWordCycle = 16, kRdWordMemberIndex = 18, kRdWordAddressIndex = 20;
constexpr int kRdByteCleared = 22, kRdByteCircuitIndex = 23, kRdByteMemberBoard = 24, kRdByteMemberPort = 25,
              kRdByteMemberType = 26, kRdByteEnabled = 27, kRdByteMaxCircuits = 28, kRdByteSelected = 29,
              kRdByteWalkSlot = 30;
constexpr int kRdLongCommClass = 32, kRdWordCommunityIndex = 36;

// The cycle bits of word 16.
constexpr WORD kCycleDevice = 1, kCycleAddresses = 2, kCycleBoards = 4, kCycleMembers = 8, kCycleCircuits = 0x10;
constexpr WORD kCycleWalks = kCycleAddresses | kCycleBoards | kCycleMembers | kCycleCircuits;

// Child ids.
enum : int {
    kRdBanner = 1000, kRdCancel = 1001, kRdHelp = 1002, kRdReset = 1003, kRdIntervalLabel = 1004,
    kRdTimeLabel = 1005, kRdInterval = 1006, kRdTime = 1007, kRdIntervalPop = 1008, kRdTimePop = 1009,
    kRdTest = 1010, kRdCircuit = 1011, kRdAddresses = 1012, kRdAdd = 1013, kRdDelete = 1014,
    kRdAddressLabel = 1015, kRdCircuits = 1016
};
// Menu commands: "RedundancyCircuitMenu" and "RedundancyPortMenu".
enum : WORD {
    kRdRename = 5000, kRdRetry = 5001, kRdCircuitReset = 5002, kRdEnable = 5003, kRdDisable = 5004,
    kRdPrimary = 5005, kRdBackup = 5006, kRdNotUsed = 5007, kRdActivate = 5008, kRdDeactivate = 5009
};
// Reply messages of its requests and sets.
constexpr UINT kRdComplete = 3394, kRdEnd = 3396, kRdValue = 3397, kRdSetDone = 3398, kRdSetFailed = 3399;

// The test time of day as the device's characters show it: six characters
// as "hh:mm:ss", any other count as delivered (at most 8 characters).
void FormatTestTime(const BYTE* chars, size_t count, char* out, size_t size);
// The time of day entered: its decimal digits, which must be exactly six,
// of hours 00-23 and minutes and seconds 00-59; false otherwise.
bool ParseTestTime(const char* entered, char digits[7]);
// A number of 1 to 99 entered as decimal digits only.
bool ParseSmallNumber(const char* entered, LONG* value);

// The window's child controls in their places: the timing fields (1004 to
// 1009), the buttons Cancel, Help, Reset, Test, Add and Delete, the
// "Circuit" button, the address list 1012 and its label, the circuit list
// 1016. False when one could not be made: any of them with `checkAll`,
// else only the four buttons and list 1016.
bool CreateRedundancyControls(HWND window, HINSTANCE instance, bool checkAll);
// WM_PAINT: the board panel's outline with its bevels and the two frames
// of the circuit side.
void PaintRedundancyPanel(HWND window);
// The text of list line `at` ("" when there is none); a circuit's name
// (line number - 1) without the enabled mark " ~" that item data 1 notes.
std::string RedundancyListText(HWND list, LRESULT at);
std::string RedundancyCircuitName(HWND list, int number);
// `ShowCircuitName`: a circuit's name at list line `at`, with " ~" when
// it is enabled (item data 1 keeps the mark): added when the list is
// shorter (line 0 then selected), else replaced when its text differs
// (the selection kept, line 0 when there was none); then line 0 selected
// when nothing is.
void ShowCircuitName(HWND list, LRESULT at, const char* name, bool enabled);
// A number of 1 to 99 through the prompt, which comes again after the
// range box for anything else; false when cancelled.
bool PromptSmallNumber(HWND window, const char* caption, const char* prompt, char* buffer, size_t size, LONG* value);
// The test time of day through the prompt (starting from `shown`), which
// comes again after "Invalid Time" until six digits of a time are given:
// their digits, or false when cancelled.
bool PromptTestTime(HWND window, const char* caption, const char* shown, char digits[7]);
// The port menu "RedundancyPortMenu" at `port` of a board control.
void TrackRedundancyPortMenu(HINSTANCE instance, HWND window, HWND control, WORD port);

} // namespace orln
