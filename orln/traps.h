// The trap selection window ("oltraps"): its levels, window words,
// children and requests.
#pragma once

#include <cstdint>

namespace orln {

constexpr int kTrapsWidth = 250, kTrapsHeight = 295;
// The level, kept in the low word of the window's style.
constexpr int kTrapDeviceLevel = 0, kTrapBoardLevel = 1, kTrapPortLevel = 2;
// Window extra bytes: long 0 the comm class, word 4 the board (slot),
// word 6 the port from 1, word 8 1 when the source address traps are not
// offered (the stand-alone boards' index 6), word 10 the CommunityIndex
// (0 for the whole device).
constexpr int kTrapWordBoard = 4, kTrapWordPort = 6, kTrapWordNoSourceAddress = 8, kTrapWordIndex = 10;
// Children: each pair's "Enable" starts a group of auto radio buttons.
constexpr int kTrapBanner = 1, kTrapLinkEnable = 3, kTrapLinkDisable = 4, kTrapSegEnable = 6, kTrapSegDisable = 7,
              kTrapSaLabel = 8, kTrapSaEnable = 9, kTrapSaDisable = 10, kTrapOk = 11, kTrapCancel = 12,
              kTrapHelp = 13;
// Reads: "OL_TRAP1" (link state, segmentation) and "OL_TRAP2" (source
// address) of the window's network, board or port; at device level one
// request for each network from 20.
constexpr uint16_t kReqTrapFirst = 1, kReqTrapSecond = 2, kReqTrapNetworks = 20;
constexpr uint16_t kAttrTrapLink = 7, kAttrTrapSeg = 8, kAttrTrapSa = 9;

} // namespace orln
