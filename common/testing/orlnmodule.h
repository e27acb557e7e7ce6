// The communities of the simulated Ethernet management module
// (tools/hubsim/scenarios/orln.scenario), by the community index its
// libraries ask for: the tests of ORLN and of KVAR4's windows on it
// register the device with these.
#pragma once

#include <windows.h>

namespace orlnmodule {

constexpr const char kBridgeCommunity[] = "orln-bridge";  // 1, the bridge
constexpr const char kDeviceCommunity[] = "orln-dev";     // 2, the device itself
constexpr const char kNetACommunity[] = "orln-net-a";     // 3, 4, 5: repeater networks A, B, C
constexpr const char kNetBCommunity[] = "orln-net-b";
constexpr const char kNetCCommunity[] = "orln-net-c";
constexpr const char kSoloCommunity[] = "orln-solo";    // 6, boards off the networks
constexpr const char kNoNetCommunity[] = "orln-nonet";  // 14, boards on no network

// The community of an index, "" for one the module has none for.
inline const char* communityOf(WORD index) {
    switch (index) {
    case 1: return kBridgeCommunity;
    case 2: return kDeviceCommunity;
    case 3: return kNetACommunity;
    case 4: return kNetBCommunity;
    case 5: return kNetCCommunity;
    case 6: return kSoloCommunity;
    case 14: return kNoNetCommunity;
    default: return "";
    }
}

} // namespace orlnmodule
