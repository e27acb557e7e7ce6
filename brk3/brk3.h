// BRK3, the library of the third-generation repeater module: its shared
// declarations. The platform loads the library and calls B3STATUSCREATE to
// open a chassis's status window; every other window of the library is
// opened from there. The library polls through numbered request templates
// (its RCDATA resources 400 to 517, templates.rc) that DORIC turns into
// requests, one at a time along a TemplateChain (templatechain.h).
#pragma once

#include <doric.h>
#include <hubplatform.h>
#include <pollkit.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "windows.h"

// ---- The exports ---------------------------------------------------------
// Ordinals: 1 WEP, 2 B3STATUSCREATE, 3 B3TIMERSTATSWNDPROC,
// 4 B3TIMERSTATSDEVICECREATE, 5 B3STATSCREATE, 6 B3STATSWNDPROC,
// 7 B3SUMMARYSTATSPROC, 8 EDITONETITLEPROC, 11 B3FRAMESIZECREATE,
// 12 B3FRAMESIZEWNDPROC, 13 B3BOARDSUMMARYSTATSPROC, 14 B3PERFGRAPHWNDPROC,
// 15 B3PROTOCOLCREATE, 16 B3PROTOCOLWNDPROC, 17 B3ALARMCREATE,
// 18 B3ALARMWNDPROC, 26 B3SOURCEADDRESSINGPROC, 27 B3PORTASSOCIATIONPROC,
// 28 B3REDUNDANCYPROC, 29 B3CHASSISWNDPROC, 30 B3CHASSISCREATE,
// 31 B3UPSWNDPROC, 32 B3UPSCREATE, 33 B3UPSSETUPWNDPROC, 34 B3UPSSETUPCREATE,
// 35 B3WAITINGDLGPROC, 36 B3STATUSWINDPROC; LibMain by name only.
extern "C" {
// The status window of the chassis whose agent `address` points at (its
// IPv4 address in network order), read and set with `community`; hidden
// until the platform shows it. 0 once it has shown why it could not be made.
HWND FAR PASCAL B3STATUSCREATE(HWND parent, int x, int y, const DWORD FAR* address, LPCSTR community);
LRESULT FAR PASCAL B3STATUSWINDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The windows the status window opens at device (level 0: slot 0, port 0),
// board (slot, 0, 0, 1) and port level (slot, port index from 0, 0, 2).
HWND FAR PASCAL B3STATSCREATE(HWND parent, HINSTANCE instance, int x, int y, WORD slot, WORD port, WORD zero,
                              WORD level, LPCSTR community, const DWORD FAR* address);
HWND FAR PASCAL B3FRAMESIZECREATE(HWND parent, HINSTANCE instance, int x, int y, WORD slot, WORD port, WORD zero,
                                  WORD level, LPCSTR community, const DWORD FAR* address);
HWND FAR PASCAL B3PROTOCOLCREATE(HWND parent, HINSTANCE instance, int x, int y, WORD slot, WORD port, WORD zero,
                                 WORD level, LPCSTR community, const DWORD FAR* address);
HWND FAR PASCAL B3ALARMCREATE(HWND parent, HINSTANCE instance, int x, int y, WORD slot, WORD port, WORD zero,
                              WORD level, LPCSTR community, const DWORD FAR* address);
HWND FAR PASCAL B3TIMERSTATSDEVICECREATE(HINSTANCE instance, HWND parent, int x, int y, LPCSTR community,
                                         const DWORD FAR* address);
HWND FAR PASCAL B3CHASSISCREATE(HWND parent, HINSTANCE instance, int x, int y, LPCSTR community,
                                const DWORD FAR* address);
HWND FAR PASCAL B3UPSCREATE(HWND parent, HINSTANCE instance, int x, int y, LPCSTR community,
                            const DWORD FAR* address);
HWND FAR PASCAL B3UPSSETUPCREATE(HWND parent, HINSTANCE instance, int x, int y, LPCSTR community,
                                 const DWORD FAR* address);

LRESULT FAR PASCAL B3TIMERSTATSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL B3STATSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL B3SUMMARYSTATSPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL B3FRAMESIZEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL B3BOARDSUMMARYSTATSPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL B3PERFGRAPHWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL B3PROTOCOLWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL B3ALARMWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL B3CHASSISWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL B3UPSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL B3UPSSETUPWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL B3SOURCEADDRESSINGPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL B3PORTASSOCIATIONPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL B3REDUNDANCYPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The dialogs of smalldlg.cpp: "BPNAME" (EditOneTitle) and "WAITING".
BOOL FAR PASCAL EDITONETITLEPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL FAR PASCAL B3WAITINGDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
}

// The platform calls B3STATUSCREATE in this form.
static_assert(std::is_same_v<decltype(&B3STATUSCREATE), hubplatform::XYAddressCreate>);

namespace brk3 {

// The library's own instance handle, kept by LibMain: the instance of every
// window, control, menu, icon, string and request template of the library.
extern HINSTANCE g_instance;

// ---- Window classes, in the order LibMain registers them ------------------
constexpr const char kStatusClass[] = "B3Status";                        // 38 extra bytes
constexpr const char kStatsClass[] = "b3fstat";                          // 12
constexpr const char kTimerStatsClass[] = "BRK3TimerStats";              // 20
constexpr const char kSummaryStatsClass[] = "BRK3SumStats";              // 14
constexpr const char kFrameSizeClass[] = "b3frsize";                     // 12
constexpr const char kBoardSummaryClass[] = "BRK3BoardSummaryStats";     // 14
constexpr const char kPerfGraphClass[] = "Performance Graph";            // 16
constexpr const char kProtocolClass[] = "b3protocol";                    // 12
constexpr const char kAlarmClass[] = "b3almlmt";                         // 12
constexpr const char kChassisClass[] = "b3chasis";                       // 6
constexpr const char kUpsClass[] = "b3ups";                              // 4
constexpr const char kUpsSetupClass[] = "b3upssetup";                    // 4
constexpr const char kSourceAddressingClass[] = "BRK3SourceAddresses";   // 14
constexpr const char kPortAssociationClass[] = "b3portas";               // 14
constexpr const char kRedundancyClass[] = "B3RedundancyClass";           // 40

// One class of the library, in LibMain's order.
struct LibraryClass {
    const char* name;
    WNDPROC proc;
    int extraBytes;
};
constexpr int kClassCount = 15;
extern const LibraryClass kClasses[kClassCount];

// The registration every class of the library shares: CS_GLOBALCLASS |
// CS_HREDRAW | CS_VREDRAW, no class extra bytes, the arrow cursor,
// COLOR_WINDOW + 1, no menu; the performance graph class takes the
// application icon and the white stock brush. False when RegisterClass
// refuses.
bool RegisterLibraryClass(HINSTANCE instance, const LibraryClass& c);

// ---- The library's strings --------------------------------------------------
constexpr const char kHelpFile[] = "kestrin";
constexpr WORD kStrCantCreateWindow = 1001;     // "Can't create window."
constexpr WORD kStrCantCreateChild = 1002;      // "Can't create child window."
constexpr WORD kStrNotResponding = 1003;        // "Device not responding."
constexpr WORD kStrCantCreateTimer = 1004;      // "Can't create polling timer."
constexpr WORD kStrTransmissionFailure = 1005;  // "Transmission failure."
constexpr WORD kStrSetFailed = 1006;            // "Set Failed."
constexpr WORD kStrReceptionFailure = 1007;     // "Reception Failure."
constexpr WORD kStrOutOfMemory = 1021;          // "Out of memory."
constexpr WORD kStrLowOnMemory = 1022;          // "Low on memory."
constexpr WORD kStrSearchNotSent = 1180;        // "Transmission failure." (the source search)
constexpr WORD kStrSourceNotFound = 1187;       // "Source Address Not Found."
constexpr WORD kStrCircuitMember = 1189;        // "Port is member of circuit, update not allowed"

// ---- The engine's option words ------------------------------------------------
// HANDYMAPCODE's argument for the status cycle and the name reads, and for
// the sets and the other gets.
constexpr WORD kMapCodePoll = 8986, kMapCodeSet = 9155;
constexpr size_t kCommunitySize = 32;

// ---- Request templates ----------------------------------------------------------
// The status cycle (TemplateChain idle 404, first 400).
constexpr WORD kTplChassis = 400, kTplClock = 401, kTplEthernetBoard = 402, kTplPortPair = 403,
               kTplIdle = 404, kTplRingBoard = 406, kTplStationPair = 407, kTplRingPair = 408,
               kTplBoardMasks = 409, kTplBus = 417, kTplUptime = 425, kTplExtraPort = 426, kTplDeviceGraph = 453,
               kTplLock = 505, kTplTwoPortBoard = 506, kTplTypeProbe = 514, kTplProbedBoard = 515,
               kTplVariant = 516, kTplRingMask = 517;
// The status window's other requests: name reads, the source search.
constexpr WORD kTplBoardName = 415, kTplPortName = 475, kTplSourceAddress = 504;
// Sets.
constexpr WORD kTplStationPort = 410, kTplRingPort = 411, kTplRingWalk = 412, kTplStationWalk = 413,
               kTplBusLeft = 419, kTplBusRight = 420, kTplBusBypass = 421, kTplAutomode = 423,
               kTplBoardEnable = 424, kTplPortAdmin = 430, kTplRestart = 432, kTplDate = 433, kTplTime = 434,
               kTplIpAddress = 513;
// Every template of the library, in number order (95).
constexpr WORD kTemplates[] = {
    400, 401, 402, 403, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415, 416, 417, 418, 419, 420,
    421, 422, 423, 424, 425, 426, 427, 428, 429, 430, 431, 432, 433, 434, 435, 436, 439, 440, 441,
    443, 444, 445, 446, 449, 450, 451, 452, 453, 455, 456, 457, 458, 459, 460, 461, 462, 463, 464,
    465, 466, 467, 468, 469, 470, 471, 472, 473, 474, 475, 480, 481, 482, 483, 484, 485, 486, 487,
    488, 489, 490, 491, 492, 501, 502, 503, 504, 505, 506, 510, 511, 512, 513, 514, 515, 516, 517};
static_assert(std::size(kTemplates) == 95);

// ---- Template set, uptime text, the small dialogs (smalldlg.cpp) ---------------
// Sends `values` with template `templ` and the instance {byte0, byte1} to
// the agent of `banner` (its address and community; an empty community is
// the engines' default), the replies to `window`, option HANDYMAPCODE(9155).
// Refused by the engine: "Transmission failure." (1005) over `window`, and
// false; true when it was sent. The window's outstanding count is not
// touched.
bool SendTemplateSet(HWND window, HWND banner, WORD templ, const void FAR* values, HINSTANCE instance, BYTE byte0,
                     BYTE byte1);

// An uptime in hundredths of a second as "[D days ]hh:mm:ss" into `buffer`
// (at least 32 bytes).
void FormatUptimeText(DWORD ticks, LPSTR buffer);

// The one-line modal name dialog "BPNAME" over `owner`: `text` holds the
// initial text and receives the confirmed one (at most `length` bytes with
// its NUL); `prompt` is shown above the edit; `check`, when given, is asked
// about a modified text and keeps the dialog open by answering 0. 1 when
// confirmed, 0 cancelled or not shown. Each dialog keeps its own arguments,
// so two dialogs at once each write into their own caller's buffer.
using EditTitleCheck = BOOL(FAR PASCAL*)(LPSTR text);
int EditOneTitle(HINSTANCE instance, HWND owner, LPSTR text, LPCSTR prompt, int length, EditTitleCheck check);

// The "WAITING" dialog: at WM_INITDIALOG it sends its owner
// kMsgWaitingShown (dialog in wParam, 0) so that the owner can end it by
// sending it kMsgEndWaiting with zero parameters. Escape (IDCANCEL) ends it
// too, so that it can always be closed: the owner forgets the dialog when
// DialogBox returns, however it ended.
constexpr UINT kMsgWaitingShown = 0x4D2;
constexpr UINT kMsgEndWaiting = 2;
// The dialog's item ids.
constexpr int kIdNameEdit = 101, kIdNamePrompt = 102, kIdWaitingText = 1;

// ---- The windows the status window's menus open ------------------------------------
// Each answers its window, or 0 once it has shown why it could not be made.
HWND B3SUMMARYSTATSCREATE(HWND parent, HINSTANCE instance, int x, int y, LPCSTR community, const DWORD FAR* address);
HWND B3TIMERSTATSBOARDCREATE(HINSTANCE instance, HWND parent, int x, int y, WORD slot, LPCSTR community,
                             const DWORD FAR* address);
HWND B3TIMERSTATSPORTCREATE(HINSTANCE instance, HWND parent, int x, int y, WORD slot, WORD port, LPCSTR community,
                            const DWORD FAR* address);
HWND B3BOARDSUMMARYSTATSCREATE(HWND parent, HINSTANCE instance, int x, int y, WORD slot, LPCSTR community,
                               const DWORD FAR* address);
HWND B3SOURCEADDRESSINGCREATE(HWND parent, HINSTANCE instance, int x, int y, WORD slot, WORD port,
                              LPCSTR community, const DWORD FAR* address);
HWND B3PORTASSOCIATIONCREATE(HWND parent, HINSTANCE instance, int x, int y, WORD slot, LPCSTR community,
                             const DWORD FAR* address);
HWND B3RedundancyCreate(HINSTANCE instance, HWND parent, int x, int y, LPCSTR community, const DWORD FAR* address);
// The performance graphs (the second graph issue's windows): device,
// board, and port (board in the high word, port in the low word).
HWND CreateB3DeviceGraph(HINSTANCE instance, HWND parent, int x, int y, LPCSTR community, const DWORD FAR* address);
HWND CreateB3BoardGraph(HINSTANCE instance, HWND parent, int x, int y, WORD board, LPCSTR community,
                        const DWORD FAR* address);
HWND CreateB3PortGraph(HINSTANCE instance, HWND parent, int x, int y, DWORD boardPort, LPCSTR community,
                       const DWORD FAR* address);

} // namespace brk3
