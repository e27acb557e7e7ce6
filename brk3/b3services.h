// The services of BRK3 that the libraries of the later hubs build into
// themselves from BRK3's sources (shared by compilation, no copies): each
// member with the name and the arguments the later libraries call it by.
// This header lists them; the sources they live in are named beside each
// group.
//
// | Member                                         | Declared in, built from            |
// |------------------------------------------------|------------------------------------|
// | ShowBoardPortsAndType, ShowRingBoardPortsAndType, ShowRingBoardPortsAndValue, SET_TR_BOARD_SPEED, GET_TR_BOARD_SPEED, GET_HLM_LEFT ... GET_HLM_STATE, ShowPortLoad, HandleHlmConnectionReply, ClearHlmSpan, PaintBevelFrames | boardservices.h, boardservices.cpp |
// | B3WAITINGDLGPROC                               | brk3.h, smalldlg.cpp               |
// | CreateCircuitTimingFields, IsDualPortBoardType | orln/cells.h, orln/cells.cpp       |
// | DestroyPortChild, IsPortChildUsable            | orln/portchild.h, orln/portchild.cpp |
// | StoreCircuitListValue                          | here, b3services.cpp               |
// | CheckAlarmBroadcastField, CheckAlarmTypePercent | kvar4/alarmrules.h, kvar4/alarmrules.cpp |
// | ScaleGraphValue                                | kvar4/graphscale.h, kvar4/graphscale.cpp |
// | PaintAlarmFrames                               | alarm.h, alarmframes.cpp           |
// | DestroyGraphWindow, SelectGraphTrace, PaintGraphLegendMarks | graph.h, graph.cpp       |
// | ResetTimerStats, AskTimerInterval, DestroySummaryRow | statservices.h, statservices.cpp |
//
// A library that builds them defines `brk3::g_instance` (its own instance:
// the boxes' strings) and `g_cellsInstance`, and sets
// `g_portChildTableWord` to the window word of its board-control table,
// and defines `brk3::g_bevelFrames`, where its chassis bevels go.
#pragma once

#include <cstdint>

#include "alarm.h"
#include "alarmrules.h"
#include "boardservices.h"
#include "brk3.h"
#include "cells.h"
#include "graphscale.h"
#include "portchild.h"
#include "graph.h"
#include "statservices.h"
#include "windows.h"

namespace brk3 {

// ---- The redundancy window's extra bytes (redundancy.cpp) ---------------------------
namespace b3red {
constexpr int kRdByteBoardMap = 1;         // bit k - 1: slot k holds a board
constexpr int kRdWordCurrent = 2;          // the next template; 475 idle
constexpr int kRdWordOutstanding = 4;      // replies outstanding
constexpr int kRdWordNoResponse = 6;       // 1 once "Device Not responding" was shown
constexpr int kRdWordWalkIndex = 8;        // k of the walk in progress
constexpr int kRdWordCount = 10;           // n of the walk in progress
constexpr int kRdWordRetryBlock = 12;      // one 32-bit retry count a circuit
constexpr int kRdWordRefresh = 14;         // the view is cleared at the next step
constexpr int kRdWordPosition = 16;        // address index, first member index, or slot
constexpr int kRdWordControlTable = 18;    // the board-port controls (portchild.h)
constexpr int kRdWordSpacing = 20;         // board spacing, 30
constexpr int kRdWordSecondMember = 22;    // second member index of the last member reply
constexpr int kRdWordMemberBoard = 24;     // board of the member last read
constexpr int kRdWordMemberPort = 26;      // port of the member last read
constexpr int kRdWordTypeLow = 28, kRdWordTypeHigh = 30;  // the device type
constexpr int kRdWordKnoblib = 32;         // KNOBLIB's module, 0 when not loaded
constexpr int kRdWordHaveClass = 34;       // 1 once the window has its comm class
constexpr int kRdLongCommClass = 36;       // the window's CommClass
// The window's error codes of its lock failures.
constexpr int kErrLocalLock = -1, kErrGlobalLock = -2;
} // namespace b3red

// The redundancy window's strings.
constexpr WORD kStrRdResetFailed = 1194;     // "Unable to reset device"; 1195 to 1206 the other sets in order
constexpr WORD kStrRdNotResponding = 1207;   // "Device Not responding"
constexpr WORD kStrRdNotSupported = 1208;    // "Circuit redundancy Not supported on this device"

// ---- Circuit redundancy (b3services.cpp; portchild.cpp and cells.cpp of ORLN) ---------
// The reply's first 32-bit value into slot (window word 8 - 1) of the
// global block of window word 12: 1 when stored; 0 when word 12 or word 8
// is 0 or the slot lies beyond the block; a block that cannot be locked
// shows "Fatal Error: Glocal Lock" (1190) and gives 0.
int StoreCircuitListValue(HWND window, const void FAR* reply);

} // namespace brk3
