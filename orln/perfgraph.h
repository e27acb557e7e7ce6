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

// The window's community (of its CommunityIndex) and the device's, as
// QVALINK gives them for the window's reference.
struct GraphCommunities {
    char window[kCommunitySize] = {};
    char device[kCommunitySize] = {};
};
bool CommunitiesOf(HWND hwnd, WORD communityIndex, GraphCommunities& c);
// A creation that failed: "Can't Create Window" with the window's caption,
// QVALINK's text when it answered with an error, and the window (when
// made) destroyed; 0.
HWND FailGraphCreate(HWND hwnd, const char* caption, uint16_t qvalinkResult);
// The window's device reference given back (a failure traced at `line`
// of `module`).
void DropGraphReference(HWND hwnd, int line, const char* module);
// The trace of a request's end message.
void TraceBoardError(WPARAM request, LPARAM status, int line, const char* module);

// The whole bridge's sweep over its ports (the graph's and the
// breakdown's alike), kept in three window bytes: the port asked next, the
// answers of its two requests, and whether one of this sweep's requests
// failed.
struct SweepBytes {
    int next, answered, partial;
};
// A tick: true, with the communities and the sweep started afresh at port
// 1 (its bytes cleared), when no sweep runs; false during one.
bool BeginSweep(HWND hwnd, const SweepBytes& b, WORD communityIndex, GraphCommunities& c);
// One of the two requests answered (`frames` the frames request, else the
// errors request), or ended without an answer (`failed`: it counts as
// answered, and the sweep is marked partial). True once both have
// answered since the port was asked (the answers then cleared).
bool BothAnswered(HWND hwnd, const SweepBytes& b, bool frames, bool failed);

// The letter of a bridge port (1 'A' .. 4 'D'), '?' for any other.
char BridgePortLetter(int bridgePort);

// The detail breakdown of the graph `graph` (whose title banner is
// `banner`), for the whole bridge (level 0) or one bridge port (level 1):
// the window, shown, or 0 once it has said why it could not be made.
HWND CreateDetailBreakdownWindow(HWND graph, HWND banner, HINSTANCE instance, WORD board, WORD port, LONG level,
                                 WORD bridgePort, WORD communityIndex);

} // namespace orln
