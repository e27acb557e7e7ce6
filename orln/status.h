// The status window's own declarations: its window bytes and words, the
// module record it keeps in a global block, its reply handler and the
// requests and sets the window's commands start. Shared by status.cpp
// (the window) and statuspoll.cpp (its polling and replies).
#pragma once

#include <pollkit.h>

#include <cstdint>

#include "cells.h"
#include "orln.h"
#include "windows.h"

namespace orln {

// Ports a board is polled for: request ids decode to (slot, port, offset)
// only up to port 32 (base = slot x 2000 + port x 60, offsets up to 51).
constexpr int kMaxPolledPorts = 32;

// The block of window word 12: the module record, then what the window
// keeps beside it.
struct StatusRecord : ModuleRecord {
    uint16_t statRequest[kSlots][kMaxPolledPorts];  // each port's running statistic request (0: none)
    uint8_t foundValues;    // bits 0, 1: board and port came in this search's answer
    uint8_t namePending;    // a name read is under way
    uint8_t chassisOutage;  // the chassis map poll failed and "Device not responding." was shown
    uint8_t reloadRow;      // request 6's row is being set up
    BOOL flashing;          // this window's source ports flash
    // A bus connection set awaiting the agent's answer (busconnect.cpp):
    // the slot (0: none), the connection code chosen, the old network index.
    uint16_t busSetSlot, busSetCode, busSetOldIndex;
};

// ---- Reply handler and requests (statuspoll.cpp) ---------------------------
// Every message of the status window passes here first.
void StatusReply(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// QVALINK's message 1624 with wParam 1: a new comm class and the start
// requests. False when the comm class cannot be made (the window then
// destroys itself).
bool StartStatusPolling(HWND hwnd);
// A change of display mode restarts the board walk (or asks for another).
void RequestBoardWalk(HWND hwnd);
// The network index (CommunityIndex) of a slot, from the module record.
WORD BoardNetworkIndex(const StatusRecord& record, uint32_t slot);
WORD BoardNetworkIndexOf(HWND hwnd, uint32_t slot);
// The community QVALINK gives for an index (a 32-byte buffer); false when
// it gives none.
bool CommunityOf(HWND hwnd, WORD index, char* buffer);
// The board control of a slot's child id, or 0.
HWND BoardControl(HWND hwnd, int childId);
// Recreates the board controls from the mask of boards present.
void ConfigureBoards(HWND hwnd, BYTE mask);

// Commands of the window that ask the agent:
void AskBoardName(HWND hwnd, WORD slot);
void AskPortName(HWND hwnd, WORD slot, WORD port);
void AskPortType(HWND hwnd, WORD slot, WORD port);
void SetBoardPortsEnable(HWND hwnd, WORD slot);
void SetPortAdminState(HWND hwnd, WORD slot, WORD port, uint32_t value);
void SetBridgePortEnable(HWND hwnd, WORD port, uint32_t value);
void AskLockOrUnlock(HWND hwnd, WORD network);
// The source address search: a text "00-00-5E-00-01-02" on network
// index 3, 4 or 5 (request 12); false when the text is no address.
bool SearchSourceAddress(HWND hwnd, const char* text, WORD network);
// The source ports stop flashing (a click in the window, or its end).
bool StopSourceFlashing(HWND hwnd);

// The 32-bit number of a value message; the last arc of an identifier.
uint32_t ValueNumber(LPARAM value);

} // namespace orln
