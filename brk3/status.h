// The status window's own declarations, shared by status.cpp (the window,
// its commands), statuschain.cpp (its poll cycle and replies) and
// statusboards.cpp (its board controls, the backplane bus, the port walks
// and the source address search): the window bytes and words, the child
// ids, and the board table it keeps in a global block.
#pragma once

#include <templatechain.h>

#include <cstddef>
#include <cstdint>

#include "boardservices.h"
#include "brk3.h"
#include "windows.h"

namespace brk3 {

// ---- Window bytes and words (38 extra bytes) ----------------------------------
constexpr int kWordTemplate = 0;      // TemplateChain: the template in flight, or 404
constexpr int kWordOutstanding = 2;   // TemplateChain: replies outstanding
constexpr int kByteSlotMask = 4;      // the occupied-slot mask last applied to the board controls
constexpr int kByteSlot = 5;          // the cycle's slot index (slot - 1)
constexpr int kBytePort = 6;          // the cycle's port (from 1, the first of a pair)
constexpr int kByteFlashing = 7;      // this window's source ports flash
constexpr int kByteWalkSlot = 8;      // a port walk's slot
constexpr int kByteWalkPort = 9;      // a port walk's port
constexpr int kWordTable = 10;        // the board table (StatusTable)
constexpr int kWordWaiting = 12;      // the "WAITING" dialog of a port walk
constexpr int kByteLock = 14;         // 2 when the ports are locked
constexpr int kByteRingMask = 15;     // low byte of 1.2.1.1.30.0
constexpr int kWordBus = 16;          // 1 when the chassis has the backplane bus
// word 18, kWordSpan (boardservices.h): the HlmSpan record
constexpr int kWordInstance = 20;     // the library's instance
constexpr int kWordView = 22;         // 0 Status, 1 Errors, 2 Protocol, 3 Framesize, 4 Load, 5 Port Type
constexpr int kWordHasClass = 24;     // 1 when the comm class exists
constexpr int kLongCommClass = 26;    // POLLKIT CommClass
constexpr int kWordGraph = 30;        // the status graph's B3GraphState
constexpr int kWordKind = 32;         // counter kind: 40, 41, 42 or a port counter column
constexpr int kWordExtraPort = 34;    // slot 1 shows one more port (template 426 answered)
constexpr int kWordVariant = 36;      // 1.6.2.7.5.0 = 2
constexpr int kStatusExtraBytes = 38;

enum View : WORD { kViewStatus, kViewErrors, kViewProtocol, kViewFramesize, kViewLoad, kViewPortType };
constexpr WORD kKindAdminLink = 40, kKindAdmin = 41, kKindLink = 42, kKindErrors = 5, kKindCollisions = 15;

// ---- Children ---------------------------------------------------------------------
enum : int {
    kIdBanner = 8, kIdMenu = 9, kIdDate = 10, kIdDateButton = 11, kIdTime = 12, kIdTimeButton = 13,
    kIdStatus = 14, kIdLoad = 15, kIdPortType = 16, kIdErrors = 17, kIdFramesize = 18, kIdProtocol = 19,
    kIdKind = 20, kIdHelp = 21, kIdCancel = 22, kIdFlashNotice = 23, kIdUptimeLabel = 24, kIdUptime = 25,
    kIdChassis = 26, kIdGraphLabel = 27, kIdPacketsLabel = 28, kIdErrorsLabel = 29, kIdGraph = 30,
};
constexpr UINT kSetFailedDone = 0x4E0, kSetFailedError = 0x4E1;  // POLLKIT name sets' replies
constexpr RECT kLockRect = {204, 2, 297, 120};

// ---- The board table (window word 10) -----------------------------------------------
// Per slot a SlotRecord (boardservices.h). After the slots, what the
// window tracks beside its chain: requests of its own whose replies must
// not be taken for the chain's.
struct StatusTable {
    SlotRecord slots[kSlots];
    uint8_t chassisMask;     // occupied slots as template 400 read them
    uint8_t lockSets;        // lock sets whose echo is awaited
    uint8_t searches;        // source searches awaited
    uint8_t boardNameReads;  // name reads awaited (415, 475)
    uint8_t portNameReads;
    uint8_t walkTemplate;    // 0, or 412 / 413 - 400 while a walk runs
};
static_assert(offsetof(StatusTable, chassisMask) == 4608, "the slots fill the table's first 4608 bytes");

// The window's board table, locked while a message handles it.
class TableLock {
public:
    explicit TableLock(HWND hwnd);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
    StatusTable* operator->() const { return table_; }
    explicit operator bool() const { return table_ != nullptr; }

private:
    HGLOBAL handle_;
    StatusTable* table_;
};

// ---- The window (status.cpp) -------------------------------------------------------
HINSTANCE LibraryOf(HWND hwnd);
HWND BannerOf(HWND hwnd);
// A failure box of the library's string table over the window.
void ShowFailure(HWND hwnd, WORD string);

// ---- The chain (statuschain.cpp) -----------------------------------------------------
extern const templatechain::TemplateChain kStatusChain;
// The engine's replies (DORICM_*) to the window.
void StatusReply(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The counter kind changed: every port's last kind value is cleared.
void ClearKindValues(HWND hwnd);

// ---- Board controls and actions (statusboards.cpp) ------------------------------------
// Creates and destroys board controls as the occupied-slot mask changed.
void SyncBoardControls(HWND hwnd, BYTE mask);
// The view mode a board created now gets.
WORD ViewModeForNewBoard(HWND hwnd);
void ShowExtraPortCount(HWND hwnd, int id, DWORD count);
// The bus edit of board item 100 on `slot`.
void EditBus(HWND hwnd, WORD slot);
// The port walks (items 232-235) and their replies.
void StartStationWalk(HWND hwnd, WORD slot, DWORD value);
void StartRingWalk(HWND hwnd, WORD slot, DWORD value);
void WalkReply(HWND hwnd, WORD templ, const uint8_t* values);
void EndWalk(HWND hwnd);
void AskAutomode(HWND hwnd, WORD slot);
void AskLockOrUnlock(HWND hwnd);
// The source address search of "Find Source Address..." and its reply.
void SearchSourceAddress(HWND hwnd, const char* text);
void SourceAddressReply(HWND hwnd, const uint8_t* values);
// A click in the window ends its flashing; true when it did.
bool StopSourceFlashing(HWND hwnd);

} // namespace brk3
