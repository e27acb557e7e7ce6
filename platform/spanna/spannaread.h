// What the tests of SPANNA's callers read back: every call of the two
// operations made in this process, with its arguments and its answer; and
// the texts the windows show for the values they read.
#pragma once

#include "spanna.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace spanna {

struct Call {
    bool filterDb = false;  // SPANNAFILTERDB; else SPANNASPANNINGTREE
    HWND opener = 0;
    HINSTANCE instance = 0;  // SPANNASPANNINGTREE only
    int16_t x = 0, y = 0;    // SPANNASPANNINGTREE only
    uint8_t ip[4] = {};      // network order
    WORD ports = 0, readIndex = 0, setIndex = 0;  // SPANNASPANNINGTREE only
    WORD portNaming = 0;     // SPANNAFILTERDB only
    std::string readCommunity;  // the communities QVALINK gave ("" when none)
    std::string setCommunity;
    HWND window = 0;         // the answer
};

const std::vector<Call>& calls();
void clearCalls();

// dot1dStpPortState and dot1dStpPortEnable as the windows show them.
std::string portStateText(int32_t state);
std::string portEnableText(int32_t enable);
// dot1dTpFdbStatus: "other", "invalid", "learned", "self", "mgmt".
std::string fdbStatusText(int32_t status);
// A BridgeId (two bytes of priority, then the address) as "8000.00-00-81-30-00-01";
// any other length as its bytes in hexadecimal pairs.
std::string bridgeIdText(const uint8_t* bytes, size_t count);
// Hundredths of a second as "20.00 s".
std::string hundredthsText(uint32_t value);
// A bridge port of the filtering database: with naming, 1 to 4 are
// "NET A" to "NET D"; 0 is the bridge itself ("-"), others their number.
std::string fdbPortText(uint32_t port, bool naming);

// The columns of the spanning tree window's port line, in order, and of
// the filtering database's entry line.
// (dot1dStpPort to dot1dStpPortForwardTransitions: the designated root,
// cost, bridge and port, and the forward transitions).
constexpr const char* kPortColumns[] = {"Port", "Priority",        "State", "Enable", "Path Cost", "Designated Root",
                                        "Cost", "Designated Bridge", "Port",  "Changes"};
constexpr const char* kFdbColumns[] = {"Address", "Port", "Status"};
// Lines the filtering database window keeps at most; a bigger table is
// told on its status line.
constexpr size_t kMostFdbLines = 8192;

} // namespace spanna
