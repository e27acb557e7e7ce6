// Which pop-up menu a click on a board or one of its ports shows: the
// board's class picks a list of names, and the first of them that the
// creating library holds wins. A library holds only its own menus, so one
// list serves every library of a caller kind.
#include <initializer_list>
#include <string>

#include "board.h"
#include "torv.h"

namespace torv {

namespace {

using Names = std::initializer_list<const char*>;

constexpr WORD kBridgeBoardType = 185;
constexpr BYTE kExtraPortState = 20;

// The order of names is the priority, so a special menu must stand before its general fallback.
std::string firstExisting(const Board& b, Names names) {
    for (const char* name : names)
        if (FindResource(b.instance, name, RT_MENU)) return name;
    return {};
}

// Both ends count; equal bounds test for a single state.
bool hasPortInState(const Board& b, BYTE low, BYTE high) {
    for (const Port& p : b.ports)
        if (p.state >= low && p.state <= high) return true;
    return false;
}

// Ports 0 and 1 of slot 1 beside its bridge or extra port.
bool isBesideSlotOnePort(const Board& b, int port, BYTE low, BYTE high) {
    return b.slot == 1 && (port == 0 || port == 1) && hasPortInState(b, low, high);
}

// Reads the port's state without a range check, relying on chooseMenu to have turned away ports
// past the end.
std::string tokenRingMenu(const Board& b, int port) {
    int count = static_cast<int>(b.ports.size());
    if (port < 0) {
        if (b.ringPorts && b.ringPorts == count)
            return firstExisting(b, {"TRRINGONLYBOARDMENU", "TRRINGBOARDMENU"});
        if (b.ringPorts) return firstExisting(b, {"TRRINGBOARDMENU"});
        return firstExisting(b, {"TRBOARDMENU"});
    }
    // Ring ports are settled before the state is looked at, so their state does not affect the
    // menu.
    if (isRingPort(b, port)) return firstExisting(b, {"TRRINGPORTMENU"});
    BYTE state = b.ports[static_cast<size_t>(port)].state;
    if (state == 5 || state == 8) return firstExisting(b, {"TRPORTMENU"});
    // A library without the first menu still offers the ordinary port menu.
    return firstExisting(b, {"TRPORTNONINSMENU", "TRPORTMENU"});
}

std::string ethernetMenu(const Board& b, int port) {
    bool board = port < 0;
    switch (b.callerKind) {
    case TORV_CALLER_ORLN:
        // A zero bus state counts only if the channel call was the last writer. The board then has
        // a reduced menu and its ports none.
        if (b.channelSet && b.busState == 0)
            return board ? firstExisting(b, {"ORLN_NOMGMTMENU"}) : std::string();
        return firstExisting(b, {board ? "ORLN_BOARDMENU" : "ORLN_PORTMENU"});
    case TORV_CALLER_BRK3:
        if (board) return firstExisting(b, {"BRK3BOARDMENU"});
        if (isBesideSlotOnePort(b, port, kExtraPortState, kExtraPortState))
            return firstExisting(b, {"BRK3PORTMENUPA"});
        return firstExisting(b, {"BRK3PORTMENU"});
    case TORV_CALLER_BRKSNMP:
        return firstExisting(b, {board ? "BRKSBOARDMENU" : "BRKSPORTMENU"});
    case TORV_CALLER_BRX:
        if (board) {
            if (b.type == kBridgeBoardType) return firstExisting(b, {"ORLNBOARDMENU"});
            if (b.flag) return firstExisting(b, {"NEWBRK2BOARDMENU", "TORVBOARDMENU"});
            return firstExisting(b, {"TORVBOARDMENU"});
        }
        // The order decides: a port in a bridge state gets the bridge menu even on a board of type
        // 185 or in slot 1.
        if (isBridgePort(b, port)) return firstExisting(b, {"TORVBRIDGEPORTMENU"});
        if (b.type == kBridgeBoardType) return firstExisting(b, {"ORLNPORTMENU"});
        // Covers states 15-17 only, although isBridgePort also accepts 22-27.
        if (isBesideSlotOnePort(b, port, 15, 17)) return firstExisting(b, {"TORVPORTMENUPA"});
        return firstExisting(b, {"TORVPORTMENU"});
    default:
        return {};
    }
}

}  // namespace

// Tests run from the most special board to the general one. Type-only boards come first because
// they may have no ports at all, and token ring comes before the bridge type because ring data
// alone makes any type a token ring board.
std::string chooseMenu(const Board& b, int port) {
    bool board = port < 0;
    if (!board && (port >= static_cast<int>(b.ports.size()))) return {};
    if (isTypeOnly(b)) {
        // A board of kind 2 can still hold ports, but they have no menu.
        if (!board) return {};
        if (isTokenRing(b))
            return firstExisting(b, {"TYPEANDSPEEDMENU", "TYPEONLYMENU", "TORV3RDPARTYBOARDMENU"});
        return firstExisting(b, {"TORV3RDPARTYBOARDMENU", "BRKS3RDPARTYBOARDMENU",
                                 "ORLN_3RDPARTYBOARDMENU", "TYPEONLYMENU", "ORLN_NOMGMTMENU"});
    }
    if (isTokenRing(b)) return tokenRingMenu(b, port);
    // For this caller kind a bridge board answers clicks on its ports only.
    if (b.callerKind == TORV_CALLER_ORLN && b.type == kBridgeBoardType)
        return board ? std::string() : firstExisting(b, {"ORLN_BOARDPORTMENU"});
    return ethernetMenu(b, port);
}

}  // namespace torv
