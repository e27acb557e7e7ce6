// The bridge status window ("BrStat", "Bridge Status") of the module's
// four-port bridge, and the bus connection dialog "RICHLM": what the
// status window and the tests need beyond orln.h.
#pragma once

#include <cstdint>

#include "orln.h"
#include "windows.h"

namespace orln {

constexpr const char kBridgeStatusCaption[] = "Bridge Status";
constexpr int kBridgeStatusWidth = 234, kBridgeStatusHeight = 295;

// Window extra bytes.
constexpr int kBrBytePort = 0, kBrByteReplies = 1;
constexpr int kBrLongCommClass = 2, kBrWordState = 6, kBrWordDevice = 8, kBrWordPort = 10;

// Child ids.
constexpr int kBrIdBanner = 201, kBrIdHelp = 202, kBrIdCancel = 203, kBrIdUpTime = 206, kBrIdBridge = 209,
              kBrIdPortA = 210, kBrIdStateA = 214, kBrIdTypeA = 218, kBrIdAddressA = 222, kBrIdNetA = 226;

// Requests and their messages.
constexpr uint16_t kBrReqSpecialDb = 100, kBrReqState = 101, kBrReqPort = 102;
constexpr UINT kBrMsgComplete = 3400, kBrMsgEnd = 3402, kBrMsgValue = 3403, kBrMsgSetDone = 3404,
               kBrMsgSetFailed = 3405;
// The number of special filters that makes the special database available.
constexpr uint32_t kSpecialDbFilters = 19;

// The state block (window word 6), in field order; then what this build
// keeps beside it.
#pragma pack(push, 1)
struct BridgeState {
    uint16_t self;          // the block's own handle
    uint8_t shownPort;      // the port last shown, 1 to 4 (0: none yet)
    uint16_t specialDb;     // nonzero while the special database is available
    uint8_t cycle;          // a poll cycle of the four ports is running
    uint8_t setFailShown;   // "Set Failed." shown for the command running
};
// The port block (window word 10): the current port's texts and address,
// as far as its answers came.
struct BridgePortBlock {
    char state[16];
    char type[24];
    uint8_t address[6];
    uint8_t addressCount;   // bytes of the address that came (at most 6)
    uint8_t heard;          // bits: 1 the state, 2 the type, 4 the address
};
#pragma pack(pop)

// The spanning tree state and interface type texts the window shows, and
// the state's colour (COLORREF) by its first letter.
inline const char* BridgePortStateText(uint32_t state) {
    static const char* const kStates[] = {"Disabled", "Blocking", "Listening", "Learning", "Forwarding"};
    return state >= 1 && state <= 5 ? kStates[state - 1] : "Broken";
}
inline const char* InterfaceTypeText(uint32_t type) {
    static const char* const kTypes[] = {"other",      "regular1822",     "hdh1822",         "ddn-x25",
                                         "rfc877-x25", "ethernet-csmacd", "iso88023-csmacd", "iso88024-tokenBus"};
    return type >= 1 && type <= 8 ? kTypes[type - 1] : "";
}
inline COLORREF BridgeStateColour(const char* text) {
    switch (text ? text[0] : 0) {
    case 'B': return 0xFF0000;  // blue
    case 'D': return 0x0000FF;  // red
    case 'F': return 0x00FF00;  // green
    case 'L': return 0xFF00FF;  // magenta
    default: return 0x000000;
    }
}

// The bus connection dialog's messages to the status window: a
// connection the agent accepted is shown on its own done message.
constexpr UINT kMsgBusSetDone = 3406;
// Item 100 of a board: the dialog, and when the user chose another
// connection, the set of "hlmConnect" (its done message 3406).
void ChangeBusConnection(HWND statusWindow, WORD slot);

} // namespace orln
