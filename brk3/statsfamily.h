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
