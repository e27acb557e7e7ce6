// ORLN's performance graph ("ORLNPerformanceGraph", perfgraph.cpp) and its
// detail breakdown ("olpiegraph", detail.cpp): what the two share. The
// graph's create function is in orln.h (the status and bridge status
// windows call it).
#pragma once

#include <pollreq.h>

#include "orln.h"

namespace orln {

// The messages of the bridge requests: complete, value, other, end; the
// time request completes with 3394.
constexpr UINT kMsgGraphComplete = 3400, kMsgGraphValue = 3403, kMsgGraphOther = 3401, kMsgGraphEnd = 3402,
               kMsgGraphTimeComplete = 3394;

// The whole bridge's requests, at the instance {bridge port}: the frame
// counters (1 in, 2 out, 3 discarded; the window's community) and the
// errors (4 in, 5 out; the device's), ids 14 and 15.
extern const devwin::PollRequestDef kBridgeFramesRequest;
extern const devwin::PollRequestDef kBridgeErrorsRequest;
constexpr uint16_t kReqBridgeFrames = 14, kReqBridgeErrors = 15;

// The letter of a bridge port (1 'A' .. 4 'D'), '?' for any other.
char BridgePortLetter(int bridgePort);

// The detail breakdown of the graph `graph` (whose title banner is
// `banner`), for the whole bridge (level 0) or one bridge port (level 1):
// the window, shown, or 0 once it has said why it could not be made.
HWND CreateDetailBreakdownWindow(HWND graph, HWND banner, HINSTANCE instance, WORD board, WORD port, LONG level,
                                 WORD bridgePort, WORD communityIndex);

} // namespace orln
