// What the windows of BRK3's statistics family (statistics, frame sizes,
// protocols) share: the level they are opened at, the title banner of that
// level and the agent it gives, the instance of the level's objects, and
// one "Reception Failure." box an outage.
#pragma once

#include <pollkit.h>

#include <cstdint>

#include "windows.h"

namespace brk3 {

constexpr WORD kLevelDevice = 0, kLevelBoard = 1, kLevelPort = 2;

// The 32-bit level of the create functions (its high word `zero`, its low
// word `level`): true for 0 device, 1 board and 2 port.
inline bool IsStatsLevel(WORD zero, WORD level) { return zero == 0 && level <= kLevelPort; }

// The level a statistics-family window was built at: its style's low word.
inline WORD StatsLevelOf(HWND hwnd) { return WORD(GetWindowLong(hwnd, GWL_STYLE) & 0xFFFF); }

// The window of a level from its layout template (style: the level),
// the board in word 0 (board and port levels) and the port in word 2 (port
// level). 0 when the level is none of the three or the template gives no
// window.
HWND BuildStatsWindow(HWND parent, HINSTANCE instance, int x, int y, const WORD templates[3], WORD zero, WORD level,
                      const char* className, WORD board, WORD port);
// Destroys a window whose creation gives up, and answers 0.
HWND GiveUpStatsWindow(HWND hwnd);
// The comm class of the banner's agent: with its address structure
// (`byStruct`), or with its IPv4 address as one number. When none can be
// made, the box "Can't Create Comm Class" over the window, and 0.
CommClass OpenStatsClass(HWND hwnd, HINSTANCE instance, HWND banner, bool byStruct);

// The title banner, child 201 at 0, 0: the agent's "sysName", at board
// level with the board's "boardName", at port level with port + 1's
// "commonP.portName" too. 0 when it cannot be made.
constexpr int kStatsBanner = 201;
HWND CreateStatsBanner(HINSTANCE instance, HWND hwnd, WORD level, WORD board, WORD port, LPCSTR community,
                       const DWORD FAR* agent);

// The agent's address and community as the banner keeps them; an empty
// community becomes the engines' "tovask".
void StatsBannerAgent(HWND banner, AgentAddress* address, char community[32]);

// The instance of the level's objects: none, {board} or {board, port + 1}.
// Answers the number of subidentifiers written.
uint16_t StatsInstance(WORD level, WORD board, WORD port, uint32_t subids[2]);

// One "Reception Failure." (1007) over the window an outage: shown at the
// first failed poll, again only after a poll has come through
// (StatsOutageOver, which the window calls when it goes too).
void StatsPollFailed(HWND hwnd, HINSTANCE instance);
void StatsOutageOver(HWND hwnd);

} // namespace brk3
