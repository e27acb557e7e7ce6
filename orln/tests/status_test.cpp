// The status window "ORLN Status" against the simulated module: opened as
// the platform opens it, polling only once QVALINK has the reference, its
// front panel checked through TORV's read-back against what the hub
// serves, the commands checked in the hub's PDU log.
#include <handylib.h>
#include <pelta.h>
#include <torv.h>
#include <torvread.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "cells.h"
#include "handylib/tests/dialog_steps.h"
#include "orlntest.h"

namespace {

using namespace orlntest;

class StatusWindow : public OrlnTest {
protected:
    // Opens the window and lets the start cycle, the reload and the board
    // walk run through.
    HWND openAndSettle() {
        HWND w = openStatus();
        settle();
        return w;
    }
    void settle(int rounds = 6) {
        for (int i = 0; i < rounds; ++i)
            advance(500);
    }
    static torv::ShownBoard boardOf(HWND w, int slot) {
        torv::ShownBoard b;
        torv::shownBoard(GetDlgItem(w, slot - 1), b);
        return b;
    }
    // Find Source Address on network A for the address the hub saw on
    // slot 2's first port.
    void findSource(HWND w) {
        dialogsteps::whenIdle({dialogsteps::type("00-00-5E-00-01-02"), dialogsteps::press(IDOK)});
        wintest::menuCommand(w, 740);
        advance(100);
        wintest::onStarved(nullptr);
    }
    // The next input box: what it offers kept in `offered`, `text` typed
    // over it, then OK.
    static void answerNameBox(std::string& offered, const char* text) {
        dialogsteps::whenIdle({[&offered, text](HWND box) {
                                   offered = wintest::childText(box, dialogsteps::kEditField);
                                   dialogsteps::type(text)(box);
                               },
                               dialogsteps::press(IDOK)});
    }
    // The searches of that address network A was asked.
    size_t searches() const {
        return countRequests(oidOf("rptrSrcAddrSrcTableEntryPortGroup", ".0.0.94.0.1.2"), "GetRequest",
                             kNetACommunity);
    }
    // A board item as the board control sends it: port index p from 0.
    void boardItem(HWND w, WORD item, WORD slot, WORD port = 0) {
        wintest::send(w, TORVM_MENUCOMMAND, item, MAKELPARAM(port, slot));
        wintest::pumpUntilIdle();
        advance(100);
    }
};

TEST_F(StatusWindow, OpensHiddenAndPollsNothingBeforeTheReferenceIsReady) {
    auto create = reinterpret_cast<hubplatform::InstanceXYIdCreate>(GetProcAddress(library, MAKEINTRESOURCE(2)));
    ASSERT_TRUE(create);
    const DWORD id = kDeviceId;
    HWND w = create(library, 0, 10, 10, &id, kDeviceCommunity);
    ASSERT_TRUE(w && IsWindow(w));
    EXPECT_EQ(wintest::className(w), "OlStatus");
    EXPECT_EQ(wintest::text(w), "ORLN Status");
    EXPECT_FALSE(wintest::visible(w));
    // QVALINK's message is still in the queue: nothing of the module's own
    // objects has been asked.
    EXPECT_EQ(countRequests(oidOf("chType")), 0u);
    EXPECT_EQ(countRequests(oidOf("oRLNBoardMap")), 0u);
    wintest::pumpUntilIdle();
    EXPECT_EQ(countRequests(oidOf("chType"), "GetRequest", kDeviceCommunity), 1u);
    EXPECT_EQ(countRequests(oidOf("oRLNBoardMap"), "GetRequest", kDeviceCommunity), 1u);
    EXPECT_EQ(countRequests(oidOf("rptrMgmtBoardMap"), "GetRequest", kNetBCommunity), 1u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(StatusWindow, FrontPanelShowsEveryBoardAsTheAgentServesIt) {
    HWND w = openAndSettle();
    ASSERT_TRUE(w && IsWindow(w));
    EXPECT_TRUE(wintest::visible(w));
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, orln::kByteBoardMask), kChassisMap);
    for (const ScenarioBoard& sb : kBoards) {
        SCOPED_TRACE("slot " + std::to_string(sb.slot));
        torv::ShownBoard b = boardOf(w, sb.slot);
        EXPECT_EQ(b.slot, sb.slot);
        EXPECT_EQ(b.type, LOWORD(sb.type));
        EXPECT_EQ(b.typeText, HANDYBOARDTYPETEXT(LOWORD(sb.type)));
        EXPECT_EQ(int(b.ports.size()), sb.ports);
        EXPECT_EQ(b.topPort, 0);
        EXPECT_EQ(b.bottomPort, sb.ports <= 12 ? sb.ports - 1 : 9);
        const WORD channel = sb.communityIndex == 3 ? 5 : sb.communityIndex == 4 ? 6 : sb.communityIndex == 5 ? 7
                             : sb.communityIndex == 6                             ? 8
                                                                                  : 0;
        EXPECT_TRUE(b.channel);
        EXPECT_EQ(b.busState, channel);
        // Admin/Link: each polled port shows the program's code from the
        // served admin, segment and link values; a board without link
        // status its admin state.
        const int polled = std::min(sb.ports, 32);
        for (int p = 1; p <= polled; ++p) {
            const std::string at = "." + std::to_string(sb.slot) + "." + std::to_string(p);
            const int64_t admin = served(oidOf("rptrPortMgmtAdminState", at), sb.communityIndex);
            BYTE expected;
            if (IsAdminOnlyBoardType(sb.type)) {
                expected = admin == 1 ? 2 : admin == 2 ? 1 : 0;
            } else {
                const int64_t seg = served(oidOf("rptrPortHardwareSegStatus", at), sb.communityIndex);
                const int64_t link = served(oidOf("rptrPortHardwareLinkStatus", at), sb.communityIndex);
                expected = admin == 1 ? 2 : admin != 2 ? 0 : seg == 2 ? 3 : link == 1 ? 19 : 1;
            }
            EXPECT_EQ(b.ports[p - 1].state, expected) << "port " << p;
        }
        // Its ports are read with its network's community.
        EXPECT_GT(countRequests(oidOf("rptrPortMgmtAdminState", "." + std::to_string(sb.slot) + ".1"), "GetRequest",
                                communityOf(sb.communityIndex)),
                  0u);
    }
    // The bridge board in slot 1: its ports show the spanning tree states.
    torv::ShownBoard bridge = boardOf(w, 1);
    EXPECT_EQ(bridge.type, 185);
    const int64_t bridgePorts = served(oidOf("dot1dBaseNumPorts", ".0"), 1);
    ASSERT_EQ(int64_t(bridge.ports.size()), bridgePorts);
    for (int n = 1; n <= bridgePorts; ++n) {
        const int64_t state = served(oidOf("dot1dStpPortState", "." + std::to_string(n)), 1);
        EXPECT_EQ(bridge.ports[n - 1].state, state >= 1 && state <= 6 ? 21 + state : 0) << "bridge port " << n;
    }
    // Slot 8 is empty; the networks' buttons are enabled by their maps.
    EXPECT_FALSE(GetDlgItem(w, 7));
    for (int id : {orln::kIdNetA, orln::kIdNetB, orln::kIdNetC})
        EXPECT_TRUE(wintest::enabled(GetDlgItem(w, id))) << id;
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(StatusWindow, PowerSupplyLampsFollowTheChassisType) {
    HWND w = openAndSettle();
    const int64_t type = served(oidOf("chType", ".0"), 2);
    const int lamps = (type == 2 || type == 10 || type == 13)                                           ? 4
                      : (type == 3 || type == 8 || type == 9 || type == 12 || type == 14) ? 2
                                                                                                        : 1;
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(GetDlgItem(w, orln::kIdPs1 + n - 1) != 0, n <= lamps) << "PS-" << n;
    EXPECT_EQ(wintest::childText(w, orln::kIdPs1), "PS-1");
    EXPECT_EQ(countRequests(oidOf("powerSupplyState"), "GetRequest", kDeviceCommunity), size_t(lamps));
}

// Each display mode: the button's text, the boards' view modes, and what a
// port of slot 2 shows.
struct ModeCase {
    WORD mode;
    const char* button;
    WORD view;
};
inline void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.mode << " " << c.button; }
class DisplayModes : public StatusWindow, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DisplayModes, SwitchTheBoardsAndPollTheModesObjects) {
    const ModeCase c = GetParam();
    HWND w = openAndSettle();
    wintest::menuCommand(w, c.mode);
    settle(8);
    EXPECT_EQ(wintest::childText(w, orln::kIdMode), c.button);
    for (int slot = 1; slot <= 7; ++slot) {
        torv::ShownBoard b = boardOf(w, slot);
        // A statistic mode leaves the bridge board's view alone.
        EXPECT_EQ(b.viewMode, (c.view == 5 && slot == 1) ? 0 : c.view) << "slot " << slot;
    }
    torv::ShownBoard b = boardOf(w, 2);
    ASSERT_FALSE(b.ports.empty());
    if (c.mode == 750) {
        EXPECT_EQ(b.ports[0].type, served(oidOf("rptrPortSrcAddrTopoState", ".2.1"), 3));
    } else if (c.mode < 750) {
        for (const torv::ShownPort& p : b.ports)
            EXPECT_LE(p.value, 10000) << "a share is at most 100 %";
        EXPECT_GT(b.ports[0].value, 0) << "slot 2's ports carry traffic";
    }
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

INSTANTIATE_TEST_SUITE_P(Modes, DisplayModes,
                         ::testing::Values(ModeCase{700, "Total Errors", 5}, ModeCase{701, "Collisions", 5},
                                           ModeCase{714, "IP", 5}, ModeCase{718, "64-127", 5},
                                           ModeCase{723, "Load", 5}, ModeCase{750, "PortType", 4},
                                           ModeCase{752, "Admin", 0}, ModeCase{753, "Link", 0}));

TEST_F(StatusWindow, QuickModeChangesGiveOneMoreWalkAndOneStatisticAPort) {
    HWND w = openAndSettle();
    const std::string walkOid = oidOf("chSlotID");
    const size_t walksBefore = countRequests(walkOid + ".2.0");
    // Three changes while the first walk runs: one further walk.
    wintest::send(w, WM_COMMAND, 700, 0);
    wintest::send(w, WM_COMMAND, 701, 0);
    wintest::send(w, WM_COMMAND, 714, 0);
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, orln::kByteWalkState), 3);
    settle(8);
    EXPECT_EQ(countRequests(walkOid + ".2.0") - walksBefore, 2u);
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, orln::kByteWalkState), 0);
    // Now each port polls IP only: no errors or collisions any more.
    const std::string errors = oidOf("rptrPortPktStatsErrors"), colls = oidOf("rptrPortPktStatsColls");
    const size_t errorsBefore = countRequests(errors), collsBefore = countRequests(colls);
    const size_t ipBefore = countRequests(oidOf("rptrPortProtocolIP"));
    settle(6);
    EXPECT_EQ(countRequests(errors), errorsBefore);
    EXPECT_EQ(countRequests(colls), collsBefore);
    EXPECT_GT(countRequests(oidOf("rptrPortProtocolIP")), ipBefore);
}

TEST_F(StatusWindow, BoardAndPortCommandsSetTheAgent) {
    HWND w = openAndSettle();
    boardItem(w, 212, 4, 4);  // Disable port 5 of slot 4 (network B)
    EXPECT_EQ(served(oidOf("rptrPortMgmtAdminState", ".4.5"), 4), 1);
    EXPECT_EQ(countRequests(oidOf("rptrPortMgmtAdminState", ".4.5"), "SetRequest", kNetBCommunity), 1u);
    boardItem(w, 211, 4, 4);  // Enable
    EXPECT_EQ(served(oidOf("rptrPortMgmtAdminState", ".4.5"), 4), 2);
    boardItem(w, 206, 4);  // Enable Board
    EXPECT_EQ(countRequests(oidOf("rptrPortGrpMgmtPortsEnable", ".4"), "SetRequest", kNetBCommunity), 1u);
    boardItem(w, 245, 1, 1);  // Disable bridge port 2
    EXPECT_EQ(countRequests(oidOf("dot1dStpPortEnable", ".2"), "SetRequest", kBridgeCommunity), 1u);
    EXPECT_EQ(served(oidOf("dot1dStpPortEnable", ".2"), 1), 2);
    boardItem(w, 246, 1, 1);
    EXPECT_EQ(served(oidOf("dot1dStpPortEnable", ".2"), 1), 1);
    // A port on the stand-alone board is set with its own community.
    boardItem(w, 212, 6, 0);
    EXPECT_EQ(countRequests(oidOf("rptrPortMgmtAdminState", ".6.1"), "SetRequest", kSoloCommunity), 1u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(StatusWindow, NamesAreOfferedAndSetAndTheTypeIsShown) {
    HWND w = openAndSettle();
    const std::string current = hub.value(oidOf("rptrPortGrpMgmtName", ".4"), kNetBCommunity);
    std::string offered;
    answerNameBox(offered, "Closet 3 east");
    boardItem(w, 205, 4);
    EXPECT_NE(current.find(offered), std::string::npos) << offered << " / " << current;
    EXPECT_NE(hub.value(oidOf("rptrPortGrpMgmtName", ".4"), kNetBCommunity).find("Closet 3 east"), std::string::npos);
    dialogsteps::whenIdle({dialogsteps::type("Printer"), dialogsteps::press(IDOK)});
    boardItem(w, 218, 2, 2);
    EXPECT_NE(hub.value(oidOf("rptrPortMgmtName", ".2.3"), kNetACommunity).find("Printer"), std::string::npos);
    wintest::onStarved(nullptr);
    // The port type in a box captioned "Type".
    wintest::clearBoxes();
    boardItem(w, 761, 2, 0);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].caption, "Type");
    // VQM type: the specvqm text of the board type, or " unknown ".
    wintest::clearBoxes();
    boardItem(w, 240, 2);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].caption, "VQM Type");
    EXPECT_FALSE(wintest::boxes()[0].text.empty());
}

// A board name longer than the entry field is offered cut to its twenty
// characters; a name the device refuses is one "Set Failed." and leaves
// the device's name.
TEST_F(StatusWindow, ALongNameIsOfferedCutAndARefusedOneIsToldOnce) {
    const std::string object = oidOf("rptrPortGrpMgmtName", ".4");
    const std::string longName(40, 'N');
    hub.set(object + " s " + longName);
    ASSERT_NE(hub.value(object).find(longName), std::string::npos);
    HWND w = openAndSettle();
    ASSERT_EQ(hub.control("refuse " + oidOf("rptrPortGrpMgmtName")), "ok");
    std::string offered;
    answerNameBox(offered, "Closet 3 east");
    boardItem(w, 205, 4);
    advance(100);
    wintest::onStarved(nullptr);
    EXPECT_EQ(offered, std::string(20, 'N'));
    EXPECT_EQ(countRequests(object, "SetRequest", kNetBCommunity), 1u);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    EXPECT_NE(hub.value(object).find(longName), std::string::npos);
    EXPECT_TRUE(IsWindow(w));
}

// A second "Name..." while the first board's name is still being read is
// ignored: the name typed goes to the board that was asked, not the other.
TEST_F(StatusWindow, OneNameAtATime) {
    HWND w = openAndSettle();
    const std::string slot2 = oidOf("rptrPortGrpMgmtName", ".2"), slot4 = oidOf("rptrPortGrpMgmtName", ".4");
    const std::string before2 = hub.value(slot2);
    std::string offered;
    answerNameBox(offered, "Closet 3 east");
    wintest::send(w, TORVM_MENUCOMMAND, 205, MAKELPARAM(0, 4));
    wintest::send(w, TORVM_MENUCOMMAND, 205, MAKELPARAM(0, 2));
    wintest::pumpUntilIdle();
    advance(100);
    wintest::onStarved(nullptr);
    EXPECT_EQ(countRequests(slot2, "GetRequest", kNetACommunity), 0u);
    EXPECT_EQ(countRequests(slot4, "SetRequest", kNetBCommunity), 1u);
    EXPECT_NE(hub.value(slot4, kNetBCommunity).find("Closet 3 east"), std::string::npos);
    EXPECT_EQ(hub.value(slot2), before2);
    // Once answered, the next "Name..." is taken.
    answerNameBox(offered, "Rack 2");
    boardItem(w, 205, 2);
    EXPECT_NE(hub.value(slot2, kNetACommunity).find("Rack 2"), std::string::npos);
}

TEST_F(StatusWindow, LockingNetworkBTogglesOnlyItsBit) {
    HWND w = openAndSettle();
    ASSERT_EQ(HANDYGETWINDOWBYTE(w, orln::kByteLockFlags), 0);
    wintest::answerNextBox(IDYES);
    wintest::menuCommand(w, 744);
    advance(100);
    ASSERT_FALSE(wintest::boxes().empty());
    EXPECT_EQ(wintest::boxes().back().text, "NOT Locked! Are you sure you want to Lock?");
    EXPECT_EQ(wintest::boxes().back().caption, "Lock/Unlock Ports");
    EXPECT_EQ(countRequests(oidOf("rptrSrcAddrMgmtPortLock"), "SetRequest", kNetBCommunity), 1u);
    EXPECT_EQ(served(oidOf("rptrSrcAddrMgmtPortLock", ".0"), 4), 2);
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, orln::kByteLockFlags), 1 << 2);
    settle(2);
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, orln::kByteLockFlags), 1 << 2) << "the lock poll agrees";
    wintest::clearBoxes();
    wintest::answerNextBox(IDYES);
    wintest::menuCommand(w, 744);
    advance(100);
    ASSERT_FALSE(wintest::boxes().empty());
    EXPECT_EQ(wintest::boxes().back().text, "Locked! Do you want to Unlock?");
    EXPECT_EQ(served(oidOf("rptrSrcAddrMgmtPortLock", ".0"), 4), 1);
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, orln::kByteLockFlags), 0);
    // No on the question sets nothing.
    wintest::answerNextBox(IDNO);
    wintest::menuCommand(w, 743);
    advance(100);
    EXPECT_EQ(countRequests(oidOf("rptrSrcAddrMgmtPortLock"), "SetRequest", kNetACommunity), 0u);
}

TEST_F(StatusWindow, AFoundSourceAddressFlashesItsPortUntilAClick) {
    HWND w = openAndSettle();
    findSource(w);
    EXPECT_EQ(searches(), 1u);
    torv::ShownBoard b = boardOf(w, 2);
    ASSERT_FALSE(b.ports.empty());
    EXPECT_TRUE(b.ports[0].flashing);
    EXPECT_TRUE(GetDlgItem(w, orln::kIdFlashLabel));
    EXPECT_EQ(GetCapture(), w);
    wintest::send(w, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 100));
    EXPECT_FALSE(boardOf(w, 2).ports[0].flashing);
    EXPECT_FALSE(GetDlgItem(w, orln::kIdFlashLabel));
    EXPECT_NE(GetCapture(), w);
    // An address no port has seen.
    wintest::clearBoxes();
    dialogsteps::whenIdle({dialogsteps::type("02-00-00-00-00-99"), dialogsteps::press(IDOK)});
    wintest::menuCommand(w, 741);
    advance(100);
    wintest::onStarved(nullptr);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Source Address Not Found.");
    EXPECT_TRUE(IsWindow(w));
}

// Two status windows of one device: each window's search flashes its own
// ports and holds the mouse while they flash; a click stops only that
// window's ports, and a window that goes leaves the other's capture alone.
TEST_F(StatusWindow, EachWindowFlashesItsOwnFoundPort) {
    HWND first = openAndSettle();
    HWND second = openStatus(true, 380, 10);
    settle();
    auto flashing = [](HWND w) {
        const torv::ShownBoard b = boardOf(w, 2);
        return !b.ports.empty() && b.ports[0].flashing && GetDlgItem(w, orln::kIdFlashLabel);
    };
    findSource(first);
    ASSERT_TRUE(flashing(first));
    EXPECT_EQ(GetCapture(), first);
    findSource(second);
    ASSERT_TRUE(flashing(second));
    EXPECT_EQ(GetCapture(), second);
    wintest::send(second, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 100));
    EXPECT_FALSE(flashing(second));
    EXPECT_TRUE(flashing(first)) << "the second window's click leaves the first's ports";
    findSource(second);
    ASSERT_TRUE(flashing(second));
    DestroyWindow(first);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(flashing(second));
    EXPECT_EQ(GetCapture(), second) << "the closed window released no capture of the other's";
    wintest::send(second, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 100));
    EXPECT_FALSE(flashing(second));
    EXPECT_EQ(GetCapture(), HWND(0));
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// The device changes while a found port flashes: the panel starts again,
// and the next click still stops the flashing and frees the mouse.
TEST_F(StatusWindow, AClickStopsTheFlashingAfterTheDeviceChanged) {
    HWND w = openAndSettle();
    findSource(w);
    ASSERT_TRUE(GetDlgItem(w, orln::kIdFlashLabel));
    ASSERT_EQ(GetCapture(), w);
    const size_t starts = countRequests(oidOf("chType"));
    ASSERT_EQ(hub.control("board remove 4"), "ok");
    settle(10);
    ASSERT_EQ(countRequests(oidOf("chType")), starts + 1) << "the panel started again";
    wintest::send(w, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 100));
    EXPECT_FALSE(GetDlgItem(w, orln::kIdFlashLabel));
    EXPECT_NE(GetCapture(), w);
    for (int slot = 2; slot <= 7; ++slot)
        for (const auto& port : boardOf(w, slot).ports)
            EXPECT_FALSE(port.flashing) << "slot " << slot;
}

// The network answers the search with a board or port that is not on the
// panel, or one beyond the byte the window keeps it in (258 is not board
// 2, 257 not port 1): nothing flashes, the address is not found.
struct FoundAt {
    const char* board;
    const char* port;
};
void PrintTo(const FoundAt& f, std::ostream* os) { *os << "board " << f.board << ", port " << f.port; }
class StatusWindowFindingElsewhere : public StatusWindow, public ::testing::WithParamInterface<FoundAt> {
protected:
    void SetUp() override {
        const std::string served = "rptrSrcAddrSrcTableEntryPortGroup:slot,rptrSrcAddrSrcTableEntryPort:port";
        startHost({}, scenarioWith({{served, std::string("rptrSrcAddrSrcTableEntryPortGroup:") + GetParam().board +
                                                 ",rptrSrcAddrSrcTableEntryPort:" + GetParam().port}}));
    }
};

TEST_P(StatusWindowFindingElsewhere, FlashesNothingAndSaysNotFound) {
    HWND w = openAndSettle();
    findSource(w);
    ASSERT_EQ(searches(), 1u);
    for (int slot = 2; slot <= 7; ++slot)
        for (const auto& port : boardOf(w, slot).ports)
            EXPECT_FALSE(port.flashing) << "slot " << slot;
    EXPECT_FALSE(GetDlgItem(w, orln::kIdFlashLabel));
    EXPECT_NE(GetCapture(), w);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Source Address Not Found."});
}

INSTANTIATE_TEST_SUITE_P(Answers, StatusWindowFindingElsewhere,
                         ::testing::Values(FoundAt{"=258", "port"}, FoundAt{"slot", "=257"}, FoundAt{"=9", "port"},
                                           FoundAt{"slot", "=0"}, FoundAt{"slot", "=13"}));

TEST_F(StatusWindow, ABoardTakenOutIsOneDeviceChangeAndThePanelReloads) {
    HWND w = openAndSettle();
    const std::string chType = oidOf("chType");
    ASSERT_EQ(countRequests(chType), 1u);
    ASSERT_TRUE(GetDlgItem(w, 3));
    ASSERT_EQ(hub.control("board remove 4"), "ok");
    settle(10);
    EXPECT_EQ(countRequests(chType), 2u) << "one change, one new start";
    EXPECT_FALSE(GetDlgItem(w, 3)) << "slot 4's board is gone";
    EXPECT_EQ(HANDYGETWINDOWBYTE(w, orln::kByteBoardMask), kChassisMap & ~0x08);
    ASSERT_EQ(hub.control("board insert 4"), "ok");
    settle(10);
    EXPECT_EQ(countRequests(chType), 3u);
    torv::ShownBoard b = boardOf(w, 4);
    EXPECT_EQ(int(b.ports.size()), 24);
    EXPECT_EQ(b.busState, 6);
    settle(6);
    EXPECT_EQ(countRequests(chType), 3u) << "a settled panel reports nothing";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(StatusWindow, MenusOpenKvar4AndTheSystemGroup) {
    HWND w = openAndSettle();
    const size_t before = wintest::topLevelWindows().size();
    boardItem(w, 201, 2);
    HWND stat = wintest::findTopLevel("k4_stat");
    ASSERT_TRUE(stat);
    EXPECT_TRUE(wintest::visible(stat));
    EXPECT_EQ(wintest::text(stat), "ORLN Board Statistics");
    wintest::menuCommand(w, 731);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::findVisibleCaption("ORLN Net A Statistics"));
    wintest::menuCommand(w, 698);
    wintest::pumpUntilIdle();
    HWND pelta = wintest::findTopLevel(PELTA_CLASS);
    ASSERT_TRUE(pelta);
    EXPECT_TRUE(wintest::visible(pelta));
    EXPECT_EQ(wintest::topLevelWindows().size(), before + 3);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A module whose slot 1 holds no bridge board: the row after {1, 1} is
// slot 2's board, which the start sets up on its own, and the board walk
// goes on from it to every other board.
class StatusWithoutBridgeRow : public StatusWindow {
protected:
    void SetUp() override {
        const std::string bridgeRow = "board slot=1 board=2 comp=2 type=185 name=\"Bridge\" ports=0 network=1\n";
        startHost({}, scenarioWith({{bridgeRow, ""}}));
    }
};

TEST_F(StatusWithoutBridgeRow, EveryBoardIsSetUpAfterTheStart) {
    HWND w = openAndSettle();
    EXPECT_EQ(countRequests(oidOf("dot1dBaseNumPorts")), 0u) << "no bridge board to count";
    for (const ScenarioBoard& sb : kBoards) {
        SCOPED_TRACE("slot " + std::to_string(sb.slot));
        const torv::ShownBoard b = boardOf(w, sb.slot);
        EXPECT_EQ(b.type, LOWORD(sb.type));
        EXPECT_EQ(int(b.ports.size()), sb.ports);
        EXPECT_GT(countRequests(oidOf("rptrPortMgmtAdminState", "." + std::to_string(sb.slot) + ".1"), "GetRequest",
                                communityOf(sb.communityIndex)),
                  0u);
    }
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// Network C's community is not in the registry: its map and its lock are
// not asked, the cycle completes without them and "C" stays disabled.
class StatusWithoutNetworkC : public StatusWindow {
protected:
    void registerDevice() override {
        devreg::Device d;
        d.id = kDeviceId;
        d.ipv4 = kDeviceId;
        d.name = "orln-hub";
        for (WORD i : kIndexes)
            if (i != 5)
                d.communities[i] = communityOf(i);
        ASSERT_TRUE(devreg::save(d));
    }
};

TEST_F(StatusWithoutNetworkC, TheCycleCompletesWithoutItsMap) {
    HWND w = openAndSettle();
    EXPECT_EQ(countRequests(oidOf("rptrMgmtBoardMap")), 2u);
    EXPECT_EQ(countRequests(oidOf("rptrSrcAddrMgmtPortLock"), "GetRequest", kNetCCommunity), 0u);
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, orln::kIdNetC)));
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, orln::kIdNetA)));
    // The boards were set up all the same: slot 2 on network A.
    EXPECT_EQ(int(boardOf(w, 2).ports.size()), 12);
    EXPECT_EQ(boardOf(w, 2).busState, 5);
}

// A silent device: "Device not responding." once an outage, however many
// poll periods it lasts; none while it answers again and the ports are
// polled once more; one more box for the next outage. The window's polls
// go out together and wait in the agent's one queue; once two in a row of
// one community have no answer the others of that community fail with
// them, so the box comes after a few requests' time-outs, not after a
// hundred.
TEST_F(StatusWindow, ASilentDeviceIsToldOnceAnOutage) {
    HWND w = openAndSettle();
    ASSERT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    const testkit::NoRetries quick;
    const std::string map = oidOf("oRLNBoardMap"), admin = oidOf("rptrPortMgmtAdminState", ".2.1");
    // Silent until `boxes` boxes are shown, then `more` periods (the
    // next period's failures come after as many time-outs again).
    auto outage = [&](size_t boxes, int more) {
        wintest::setSocketPatience(20);
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        int periods = 0;
        while (wintest::boxes().size() < boxes && periods < 300) {
            advance(2000);
            ++periods;
        }
        // Two requests' time-outs for each of the seven communities the
        // window reads with, at most.
        EXPECT_LE(periods, 16) << "the outage is told after a few time-outs";
        for (int i = 0; i < more; ++i)
            advance(2000);
        ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
        wintest::restoreSocketPatience();
    };
    auto viewModes = [&] {
        std::vector<WORD> modes;
        for (int slot = 1; slot <= 7; ++slot)
            modes.push_back(boardOf(w, slot).viewMode);
        return modes;
    };
    const std::vector<WORD> shown = viewModes();
    outage(1, 20);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Device not responding."});
    ASSERT_FALSE(wintest::boxes().empty());
    EXPECT_EQ(wintest::boxes()[0].owner, w);
    ASSERT_TRUE(IsWindow(w));
    EXPECT_EQ(viewModes(), std::vector<WORD>(7, 7)) << "the panel is shown stale during the outage";
    // The device answers again: the chassis map and the ports are polled
    // and answered, and nothing more is shown.
    settle(4);
    const size_t maps = countRequests(map), ports = countRequests(admin);
    settle(8);
    EXPECT_GT(countRequests(map), maps);
    EXPECT_GT(countRequests(admin), ports);
    EXPECT_EQ(wintest::boxes().size(), 1u) << wintest::boxTexts().back();
    EXPECT_EQ(int(boardOf(w, 2).ports.size()), 12);
    EXPECT_EQ(viewModes(), shown) << "the panel shows the display mode again";
    // A new outage: one more box.
    outage(2, 5);
    EXPECT_EQ(wintest::boxTexts(), (std::vector<std::string>{"Device not responding.", "Device not responding."}));
    settle(4);
    EXPECT_EQ(wintest::boxes().size(), 2u);
    // The window stays usable: a command still reaches the device.
    boardItem(w, 212, 4, 4);
    EXPECT_EQ(served(oidOf("rptrPortMgmtAdminState", ".4.5"), 4), 1);
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(StatusWindow, Picture) {
    HWND w = openAndSettle();
    picture(w, "orln-status.png");
}

} // namespace

