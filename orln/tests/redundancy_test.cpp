// The redundancy window against the simulated module: opened from the
// status window's network menus, it shows network A's circuits, the
// selected circuit's polling addresses and the role of each member port on
// the network's boards as hubsim serves them, and every command reaches the
// device as the set the PDU log shows.
#include <handylib.h>
#include <knobread.h>
#include <winmenu.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "handylib/tests/dialog_steps.h"
#include "orlntest.h"
#include "redundancy.h"

namespace {

using namespace orlntest;
using namespace dialogsteps;

class Redundancy : public OrlnTest {
protected:
    // The status window, then "Redundancy..." of network n (3, 4, 5), and
    // the first cycle's walks.
    HWND open(WORD index = 3) {
        status = openStatus();
        settle(6);
        wintest::menuCommand(status, 746 + index - 3);
        wintest::pumpUntilIdle();
        HWND w = wintest::findTopLevel(orln::kRedundancyClass);
        EXPECT_TRUE(w);
        settle(4);
        return w;
    }
    void settle(int rounds) {
        for (int i = 0; i < rounds; ++i)
            advance(500);
    }
    // The timer's next cycle, run through.
    void nextCycle() { settle(12); }

    static knoblib::ShownBoard board(HWND w, int slot) {
        knoblib::ShownBoard b;
        knoblib::shownBoard(GetDlgItem(w, slot), b);
        return b;
    }
    static std::vector<WORD> states(HWND w, int slot) {
        std::vector<WORD> out;
        for (const auto& p : board(w, slot).ports)
            out.push_back(p.state);
        return out;
    }
    static WORD stateOf(HWND w, int slot, int port) {
        auto s = states(w, slot);
        return port >= 1 && size_t(port) <= s.size() ? s[port - 1] : 0;
    }

    // The sets the hub received, as (identifier, value) with the network's
    // community checked.
    // A text value is "STRING:" and the text in quotes (the record's set
    // lines read again, as the text may hold blanks).
    std::vector<std::pair<std::string, std::string>> sets(const std::string& community = kNetACommunity) const {
        std::vector<std::string> setLines;
        std::istringstream in(hub.record());
        for (std::string line; std::getline(in, line);)
            if (line.find(" received ") != std::string::npos && line.find(" SetRequest ") != std::string::npos &&
                line.find("community=\"public\"") == std::string::npos &&
                line.find("community=\"private\"") == std::string::npos)
                setLines.push_back(line);
        std::vector<std::pair<std::string, std::string>> out;
        size_t n = 0;
        for (const Pdu& p : requests())
            if (p.type == "SetRequest") {
                EXPECT_EQ(p.community, community);
                const std::string line = n < setLines.size() ? setLines[n] : std::string();
                ++n;
                for (auto b : p.bindings) {
                    const std::string key = b.first + "=OCTET STRING:";
                    if (b.second == "OCTET" && line.find(key) != std::string::npos) {
                        const size_t text = line.find(key) + key.size();
                        b.second = "STRING:" + line.substr(text, line.find('"', text + 1) + 1 - text);
                    }
                    out.push_back(b);
                }
            }
        return out;
    }
    std::string servedText(const std::string& oid) const { return hub.value(oid, kNetACommunity); }

    // A board control's click on a port, then the port menu's choice.
    void portCommand(HWND w, WORD slot, WORD port, UINT command) {
        hubwin::scriptMenuChoice(command);
        wintest::send(w, WM_COMMAND, slot, MAKELPARAM(port, 0));
        wintest::pumpUntilIdle();
        advance(100);
    }
    void circuitCommand(HWND w, UINT command) {
        hubwin::scriptMenuChoice(command);
        wintest::command(w, orln::kRdCircuit);
        wintest::pumpUntilIdle();
        advance(100);
    }
    void select(HWND w, int listId, int line) {
        SendDlgItemMessage(w, listId, LB_SETCURSEL, WPARAM(line), 0);
    }

    HWND status = 0;
};

TEST_F(Redundancy, ShowsTheNetworksCircuitsAddressesAndMemberRolesAsTheHubServesThem) {
    HWND w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "ORLN Net A Redundancy");
    EXPECT_TRUE(wintest::visible(w));
    EXPECT_EQ(GetParent(w), GetParent(status));
    // The circuits: one line each up to the maximum, " ~" on the enabled.
    ASSERT_EQ(served(oidOf("rptrRedundMaxCrcts", ".0"), 3), 4);
    EXPECT_EQ(wintest::listLines(w, orln::kRdCircuits),
              (std::vector<std::string>{"Uplink to core ~", "Server room", "", ""}));
    EXPECT_EQ(SendDlgItemMessage(w, orln::kRdCircuits, LB_GETCURSEL, 0, 0), 0);
    // Circuit 1's polling addresses, the interval and the time of day.
    EXPECT_EQ(wintest::listLines(w, orln::kRdAddresses), (std::vector<std::string>{"10.1.1.1", "10.1.1.2"}));
    EXPECT_EQ(wintest::childText(w, orln::kRdInterval), std::to_string(served(oidOf("rptrRedundPollInterval", ".0"), 3)));
    EXPECT_EQ(wintest::childText(w, orln::kRdTime), "02:00:00");
    // Network A's boards (slots 2 and 3) and no other, with the ports the
    // network reports and the members' roles: 2.1 primary and active, 2.2
    // backup; every other port has none.
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_EQ(GetDlgItem(w, slot) != 0, slot == 2 || slot == 3) << slot;
    ASSERT_EQ(states(w, 2).size(), size_t(served(oidOf("rptrPortGrpMgmtPortCount", ".2"), 3)));
    EXPECT_EQ(states(w, 3).size(), 8u);
    std::vector<WORD> slot2(12, KNOBSTATE_NONE);
    slot2[0] = KNOBSTATE_PRIMARYACTIVE;
    slot2[1] = KNOBSTATE_BACKUP;
    EXPECT_EQ(states(w, 2), slot2);
    EXPECT_EQ(states(w, 3), std::vector<WORD>(8, KNOBSTATE_NONE));
    EXPECT_EQ(board(w, 2).slot, 2);
    EXPECT_EQ(board(w, 2).boardType, 3u) << "the last arc of the slot's module type";
    // The board types come from the slot table's first row of each slot,
    // with the device's community.
    bool firstRow = false;
    for (const Pdu& p : requests())
        if (p.type == "GetNextRequest" && !p.oids.empty() && p.oids[0] == oidOf("chSlotModuleType", ".2.0"))
            firstRow = p.community == kDeviceCommunity;
    EXPECT_TRUE(firstRow);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    // The cycles go on; each reads the board map again, and a slot keeps
    // its one control.
    const size_t names = countRequests(oidOf("rptrRedundCrctName"));
    HWND control2 = GetDlgItem(w, 2);
    nextCycle();
    EXPECT_GT(countRequests(oidOf("rptrRedundCrctName")), names);
    EXPECT_EQ(GetDlgItem(w, 2), control2);
    size_t boards = 0;
    for (HWND c : wintest::children(w))
        boards += wintest::className(c) == KNOBLIB_CLASS;
    EXPECT_EQ(boards, 2u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(Redundancy, AnotherCircuitChosenShowsItsAddressesAndRolesAtTheNextCycle) {
    HWND w = open();
    ASSERT_TRUE(w);
    select(w, orln::kRdCircuits, 1);
    nextCycle();
    EXPECT_EQ(wintest::listLines(w, orln::kRdAddresses), std::vector<std::string>{"10.2.0.9"});
    // Circuit 2: 3.4 primary, 3.5 backup, 2.6 "not used"; circuit 1's
    // roles are gone.
    EXPECT_EQ(stateOf(w, 2, 1), KNOBSTATE_NONE);
    EXPECT_EQ(stateOf(w, 2, 2), KNOBSTATE_NONE);
    EXPECT_EQ(stateOf(w, 2, 6), KNOBSTATE_NOTUSED);
    EXPECT_EQ(stateOf(w, 3, 4), KNOBSTATE_PRIMARY);
    EXPECT_EQ(stateOf(w, 3, 5), KNOBSTATE_BACKUP);
    // A test makes its backup active: its addresses do not answer. The
    // circuit is enabled first.
    circuitCommand(w, orln::kRdEnable);
    wintest::command(w, orln::kRdTest);
    nextCycle();
    EXPECT_EQ(wintest::listLines(w, orln::kRdCircuits)[1], "Server room ~");
    EXPECT_EQ(stateOf(w, 3, 4), KNOBSTATE_PRIMARY);
    EXPECT_EQ(stateOf(w, 3, 5), KNOBSTATE_BACKUPACTIVE);
    EXPECT_EQ(sets(), (std::vector<std::pair<std::string, std::string>>{
                          {oidOf("rptrRedundCrctEnable", ".2"), "INTEGER:2"},
                          {oidOf("rptrRedundPerformTest", ".0"), "INTEGER:2"}}));
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// Each command of the window and its circuit menu: what the prompt
// offered, the one set the hub received, and what the hub holds after it.
TEST_F(Redundancy, CommandsSetTheDeviceAndItsCircuits) {
    HWND w = open();
    ASSERT_TRUE(w);
    std::string offered;
    auto offeredThen = [&](const char* entry) {
        return std::vector<std::function<void(HWND)>>{
            [&](HWND box) { offered = wintest::childText(box, kEditField); }, type(entry), press(IDOK)};
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string offered;  // "" when no prompt
        std::string object, value;
    };
    const std::vector<Case> cases = {
        {"interval", [&] { whenIdle(offeredThen("7")); wintest::command(w, orln::kRdIntervalPop); }, "5",
         oidOf("rptrRedundPollInterval", ".0"), "INTEGER:7"},
        {"time of day", [&] { whenIdle(offeredThen("12:30:00")); wintest::command(w, orln::kRdTimePop); },
         "02:00:00", oidOf("rptrRedundTestTOD", ".0"), "STRING:\"123000\""},
        {"rename", [&] { whenIdle(offeredThen("Core")); circuitCommand(w, orln::kRdRename); }, "Uplink to core",
         oidOf("rptrRedundCrctName", ".1"), "STRING:\"Core\""},
        {"retries", [&] { whenIdle(offeredThen("5")); circuitCommand(w, orln::kRdRetry); }, "3",
         oidOf("rptrRedundCrctRetrys", ".1"), "INTEGER:5"},
        {"add", [&] { whenIdle(offeredThen("10.1.1.9")); wintest::command(w, orln::kRdAdd); }, "",
         oidOf("rptrRedundCrctAddAddr", ".1"), "IpAddress:10.1.1.9"},
        {"delete", [&] { select(w, orln::kRdAddresses, 0); wintest::command(w, orln::kRdDelete); }, "",
         oidOf("rptrRedundCrctDelAddr", ".1"), "IpAddress:10.1.1.1"},
        {"disable", [&] { circuitCommand(w, orln::kRdDisable); }, "", oidOf("rptrRedundCrctEnable", ".1"),
         "INTEGER:1"},
    };
    size_t before = sets().size();
    for (const Case& c : cases) {
        offered.clear();
        c.act();
        wintest::pumpUntilIdle();
        advance(200);
        wintest::onStarved(nullptr);
        const auto got = sets();
        ASSERT_EQ(got.size(), before + 1) << c.what;
        EXPECT_EQ(got.back().first, c.object) << c.what;
        EXPECT_EQ(got.back().second, c.value) << c.what;
        if (!c.offered.empty())
            EXPECT_EQ(offered, c.offered) << c.what;
        before = got.size();
    }
    // What the device holds, and what the window shows at its next cycle.
    EXPECT_EQ(served(oidOf("rptrRedundPollInterval", ".0"), 3), 7);
    EXPECT_EQ(served(oidOf("rptrRedundCrctRetrys", ".1"), 3), 5);
    EXPECT_NE(servedText(oidOf("rptrRedundTestTOD", ".0")).find("123000"), std::string::npos);
    EXPECT_EQ(wintest::listLines(w, orln::kRdAddresses), std::vector<std::string>{"10.1.1.2"})
        << "Delete takes the line away at once";
    nextCycle();
    EXPECT_EQ(wintest::childText(w, orln::kRdInterval), "7");
    EXPECT_EQ(wintest::childText(w, orln::kRdTime), "12:30:00");
    EXPECT_EQ(wintest::listLines(w, orln::kRdCircuits)[0], "Core");
    EXPECT_EQ(wintest::listLines(w, orln::kRdAddresses), (std::vector<std::string>{"10.1.1.2", "10.1.1.9"}));
    // Renaming an enabled circuit without a change sends its name alone.
    circuitCommand(w, orln::kRdEnable);
    nextCycle();
    ASSERT_EQ(wintest::listLines(w, orln::kRdCircuits)[0], "Core ~");
    whenIdle({press(IDOK)});
    circuitCommand(w, orln::kRdRename);
    wintest::onStarved(nullptr);
    EXPECT_EQ(sets().back().second, "STRING:\"Core\"");
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(Redundancy, ResetsClearTheRolesAtOnceAndTheDeviceReleasesTheMembers) {
    HWND w = open();
    ASSERT_TRUE(w);
    ASSERT_EQ(stateOf(w, 2, 1), KNOBSTATE_PRIMARYACTIVE);
    circuitCommand(w, orln::kRdCircuitReset);
    advance(200);
    EXPECT_EQ(sets().back(), std::make_pair(oidOf("rptrRedundCrctReset", ".1"), std::string("INTEGER:2")));
    EXPECT_EQ(states(w, 2), std::vector<WORD>(12, KNOBSTATE_NONE));
    nextCycle();
    EXPECT_EQ(served(oidOf("rptrRedundCrctNumBPs", ".1"), 3), 0);
    EXPECT_EQ(states(w, 2), std::vector<WORD>(12, KNOBSTATE_NONE));
    EXPECT_EQ(wintest::listLines(w, orln::kRdCircuits)[0], "Uplink to core");
    wintest::command(w, orln::kRdReset);
    advance(200);
    EXPECT_EQ(sets().back(), std::make_pair(oidOf("rptrRedundReset", ".0"), std::string("INTEGER:2")));
    nextCycle();
    EXPECT_TRUE(wintest::listLines(w, orln::kRdAddresses).empty());
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// The port menu on a port of a board control: a port without a role joins
// the selected circuit before it takes its type; Activate and Deactivate
// and Not used act on members only, and beep elsewhere.
TEST_F(Redundancy, PortCommandsTakePortsIntoTheCircuitAndSetTheirRoles) {
    HWND w = open();
    ASSERT_TRUE(w);
    using Sets = std::vector<std::pair<std::string, std::string>>;
    size_t before = sets().size();
    auto newSets = [&] {
        const Sets all = sets();
        Sets out(all.begin() + long(before), all.end());
        before = all.size();
        return out;
    };
    // Nothing for a port without a role.
    for (UINT c : {orln::kRdActivate, orln::kRdDeactivate, orln::kRdNotUsed})
        portCommand(w, 2, 3, c);
    EXPECT_TRUE(newSets().empty());
    portCommand(w, 2, 3, orln::kRdPrimary);
    EXPECT_EQ(newSets(), (Sets{{oidOf("rptrPortRedundCrctNum", ".2.3"), "INTEGER:1"},
                               {oidOf("rptrPortRedundType", ".2.3"), "INTEGER:2"}}));
    nextCycle();
    EXPECT_EQ(served(oidOf("rptrRedundCrctNumBPs", ".1"), 3), 3);
    EXPECT_EQ(stateOf(w, 2, 3), KNOBSTATE_PRIMARY);
    struct Step {
        UINT command;
        Sets sent;
        WORD shown;  // at the next cycle
    };
    const Step steps[] = {
        {orln::kRdActivate, {{oidOf("rptrPortRedundStatus", ".2.3"), "INTEGER:2"}}, KNOBSTATE_PRIMARYACTIVE},
        {orln::kRdDeactivate, {{oidOf("rptrPortRedundStatus", ".2.3"), "INTEGER:3"}}, KNOBSTATE_PRIMARY},
        {orln::kRdBackup, {{oidOf("rptrPortRedundType", ".2.3"), "INTEGER:3"}}, KNOBSTATE_BACKUP},
        {orln::kRdNotUsed, {{oidOf("rptrPortRedundType", ".2.3"), "INTEGER:1"}}, KNOBSTATE_NOTUSED},
    };
    for (const Step& s : steps) {
        portCommand(w, 2, 3, s.command);
        EXPECT_EQ(newSets(), s.sent) << s.command;
        if (s.command == orln::kRdNotUsed)
            EXPECT_EQ(stateOf(w, 2, 3), KNOBSTATE_NONE) << "shown at once";
        nextCycle();
        EXPECT_EQ(stateOf(w, 2, 3), s.shown) << s.command;
    }
    // A slot without a board: nothing, whatever the command.
    portCommand(w, 4, 1, orln::kRdPrimary);
    portCommand(w, 4, 1, orln::kRdActivate);
    EXPECT_TRUE(newSets().empty());
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// The life of a circuit: the empty circuit 3 is named, given a polling
// address and a primary and a backup port, enabled and tested (its
// address answers: the primary is active); its reset lets the members go
// and disables it, and its address is deleted.
TEST_F(Redundancy, ACircuitIsCreatedTestedAndDeleted) {
    HWND w = open();
    ASSERT_TRUE(w);
    select(w, orln::kRdCircuits, 2);
    nextCycle();
    ASSERT_TRUE(wintest::listLines(w, orln::kRdAddresses).empty());
    const size_t before = sets().size();
    whenIdle({type("Lab"), press(IDOK)});
    circuitCommand(w, orln::kRdRename);
    whenIdle({type("10.3.3.3"), press(IDOK)});
    wintest::command(w, orln::kRdAdd);
    wintest::onStarved(nullptr);
    portCommand(w, 3, 1, orln::kRdPrimary);
    portCommand(w, 3, 2, orln::kRdBackup);
    circuitCommand(w, orln::kRdEnable);
    wintest::command(w, orln::kRdTest);
    advance(200);
    using Sets = std::vector<std::pair<std::string, std::string>>;
    const Sets all = sets();
    EXPECT_EQ(Sets(all.begin() + long(before), all.end()),
              (Sets{{oidOf("rptrRedundCrctName", ".3"), "STRING:\"Lab\""},
                    {oidOf("rptrRedundCrctAddAddr", ".3"), "IpAddress:10.3.3.3"},
                    {oidOf("rptrPortRedundCrctNum", ".3.1"), "INTEGER:3"},
                    {oidOf("rptrPortRedundType", ".3.1"), "INTEGER:2"},
                    {oidOf("rptrPortRedundCrctNum", ".3.2"), "INTEGER:3"},
                    {oidOf("rptrPortRedundType", ".3.2"), "INTEGER:3"},
                    {oidOf("rptrRedundCrctEnable", ".3"), "INTEGER:2"},
                    {oidOf("rptrRedundPerformTest", ".0"), "INTEGER:2"}}));
    nextCycle();
    EXPECT_EQ(wintest::listLines(w, orln::kRdCircuits)[2], "Lab ~");
    EXPECT_EQ(wintest::listLines(w, orln::kRdAddresses), std::vector<std::string>{"10.3.3.3"});
    EXPECT_EQ(served(oidOf("rptrRedundCrctNumBPs", ".3"), 3), 2);
    EXPECT_EQ(stateOf(w, 3, 1), KNOBSTATE_PRIMARYACTIVE);
    EXPECT_EQ(stateOf(w, 3, 2), KNOBSTATE_BACKUP);
    // Reset and delete.
    circuitCommand(w, orln::kRdCircuitReset);
    EXPECT_EQ(states(w, 3), std::vector<WORD>(8, KNOBSTATE_NONE)) << "cleared at once";
    select(w, orln::kRdAddresses, 0);
    wintest::command(w, orln::kRdDelete);
    advance(200);
    EXPECT_EQ(sets().back(), std::make_pair(oidOf("rptrRedundCrctDelAddr", ".3"), std::string("IpAddress:10.3.3.3")));
    nextCycle();
    EXPECT_EQ(served(oidOf("rptrRedundCrctNumBPs", ".3"), 3), 0);
    EXPECT_EQ(wintest::listLines(w, orln::kRdCircuits)[2], "Lab");
    EXPECT_TRUE(wintest::listLines(w, orln::kRdAddresses).empty());
    EXPECT_EQ(states(w, 3), std::vector<WORD>(8, KNOBSTATE_NONE));
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// What the prompts refuse: a time of day must be six digits of a time, the
// interval and the retries a number of 1 to 99; the prompt comes again
// and Cancel leaves the device alone.
TEST_F(Redundancy, PromptsRefuseWhatTheDeviceCannotTake) {
    HWND w = open();
    ASSERT_TRUE(w);
    struct Case {
        int button;
        const char* entered;
        const char* box;
    };
    const Case cases[] = {
        {orln::kRdTimePop, "1230", "Invalid Time"},     {orln::kRdTimePop, "99:99:99", "Invalid Time"},
        {orln::kRdTimePop, "ab", "Invalid Time"},       {orln::kRdTimePop, "1:2:3:4:5", "Invalid Time"},
        {orln::kRdIntervalPop, "0", "Value must be between 1 and 99."},
        {orln::kRdIntervalPop, "ab", "Value must be between 1 and 99."},
    };
    for (const Case& c : cases) {
        wintest::clearBoxes();
        whenIdle({type(c.entered), press(IDOK), press(IDCANCEL)});
        wintest::command(w, c.button);
        wintest::pumpUntilIdle();
        wintest::onStarved(nullptr);
        ASSERT_EQ(wintest::boxes().size(), 1u) << c.entered;
        EXPECT_EQ(wintest::boxes()[0].text, c.box) << c.entered;
        if (c.button == orln::kRdTimePop)
            EXPECT_EQ(wintest::boxes()[0].caption, "CIRCUIT REDUNDANCY");
    }
    // A bad address, and Delete with no address chosen.
    wintest::clearBoxes();
    whenIdle({type("10.1.1"), press(IDOK)});
    wintest::command(w, orln::kRdAdd);
    wintest::onStarved(nullptr);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Invalid IP address");
    wintest::command(w, orln::kRdDelete);
    advance(200);
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(wintest::childText(w, orln::kRdTime), "02:00:00");
}

TEST_F(Redundancy, ARefusedSetIsOneBoxAndTheWindowGoesOn) {
    HWND w = open();
    ASSERT_TRUE(w);
    ASSERT_EQ(hub.control("refuse " + oidOf("rptrRedundPerformTest")), "ok");
    wintest::command(w, orln::kRdTest);
    advance(200);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    ASSERT_EQ(hub.control("refuse none"), "ok");
    wintest::command(w, orln::kRdTest);
    advance(200);
    EXPECT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(served(oidOf("rptrRedundPerformTest", ".0"), 3), 1);
    EXPECT_EQ(sets().size(), 2u);
}

// A request that fails shows "Reception Failure." once for the outage;
// the cycle still ends, and the next ones run and recover.
TEST_F(Redundancy, AReceptionFailureIsOneBoxAndPollingGoesOn) {
    HWND w = open();
    ASSERT_TRUE(w);
    const testkit::NoRetries quick;
    wintest::setSocketPatience(20);
    ASSERT_EQ(hub.control("ignore " + oidOf("rptrRedundCrctName")), "ok");
    for (int i = 0; i < 4; ++i) {
        nextCycle();
        advance(3000);
    }
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    ASSERT_EQ(hub.control("ignore none"), "ok");
    wintest::restoreSocketPatience();
    const size_t names = countRequests(oidOf("rptrRedundCrctName"));
    nextCycle();
    nextCycle();
    EXPECT_GT(countRequests(oidOf("rptrRedundCrctName")), names + 3) << "the walks run again";
    EXPECT_EQ(wintest::listLines(w, orln::kRdCircuits)[0], "Uplink to core ~");
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

// Network C's window: its dual-port board draws six places of which 2 and
// 5 are filler, the other four its ports.
TEST_F(Redundancy, ADualPortBoardDrawsSixPlacesOfWhichTwoAndFiveAreFiller) {
    HWND w = open(5);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "ORLN Net C Redundancy");
    ASSERT_TRUE(GetDlgItem(w, 5));
    EXPECT_EQ(board(w, 5).boardType, 65537u);
    EXPECT_EQ(states(w, 5), (std::vector<WORD>{KNOBSTATE_NONE, KNOBSTATE_PLAIN, KNOBSTATE_NONE, KNOBSTATE_NONE,
                                                KNOBSTATE_PLAIN, KNOBSTATE_NONE}));
    // No port of it is a member, so none is usable.
    portCommand(w, 5, 1, orln::kRdActivate);
    EXPECT_TRUE(sets(kNetCCommunity).empty());
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// Without KNOBLIB the window says so once and works on without boards:
// the circuits and addresses are shown, no port counts as usable.
TEST_F(Redundancy, WithoutKnoblibTheWindowWorksWithoutBoards) {
    status = openStatus();
    settle(6);
    ASSERT_FALSE(GetModuleHandle("KNOBLIB.DLL"));
    const std::string empty = hub.workDir() + "/no-libraries";
    std::filesystem::create_directories(empty);
    setenv("HUBDESK_LIBDIR", empty.c_str(), 1);
    wintest::menuCommand(status, 746);
    wintest::pumpUntilIdle();
    unsetenv("HUBDESK_LIBDIR");
    HWND w = wintest::findTopLevel(orln::kRedundancyClass);
    ASSERT_TRUE(w);
    settle(4);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Cannot load KNOBLIB.DLL");
    EXPECT_EQ(wintest::boxes()[0].caption, "OlRedundancyCreate");
    EXPECT_EQ(wintest::listLines(w, orln::kRdCircuits)[0], "Uplink to core ~");
    EXPECT_EQ(wintest::listLines(w, orln::kRdAddresses), (std::vector<std::string>{"10.1.1.1", "10.1.1.2"}));
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_FALSE(GetDlgItem(w, slot)) << slot;
    portCommand(w, 2, 1, orln::kRdActivate);
    nextCycle();
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(wintest::boxes().size(), 1u) << wintest::boxTexts().back();
}

TEST_F(Redundancy, ClosesWithCancelAndReleasesItsBoards) {
    HWND w = open(4);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "ORLN Net B Redundancy");
    EXPECT_EQ(wintest::listLines(w, orln::kRdCircuits), (std::vector<std::string>{"", ""}));
    HWND b = GetDlgItem(w, 4);
    ASSERT_TRUE(b);
    wintest::command(w, orln::kRdCancel);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(b));
    EXPECT_TRUE(IsWindow(status));
    const size_t asked = countRequests(oidOf("rptrRedund"));
    advance(6000);
    advance(6000);
    EXPECT_EQ(countRequests(oidOf("rptrRedund")), asked) << "a closed window polls no more";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A device that counts more circuits than it has, sends a time of three
// characters, a name longer than the field and a member on slot 40: the
// window keeps within its fields, says once that the circuits beyond the
// rows fail, and goes on polling.
TEST_F(Redundancy, AHostileDeviceNeitherOverrunsNorStopsTheWindow) {
    HWND w = open();
    ASSERT_TRUE(w);
    ASSERT_NE(hub.control("hostile on").find("ok"), std::string::npos);
    nextCycle();
    nextCycle();
    EXPECT_EQ(wintest::childText(w, orln::kRdTime), "123");
    const auto lines = wintest::listLines(w, orln::kRdCircuits);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], std::string(20, 'N'));
    std::vector<std::string> mine;
    for (const auto& b : wintest::boxes())
        if (b.owner == w)
            mine.push_back(b.text);
    EXPECT_EQ(mine, std::vector<std::string>{"Reception Failure."});
    const size_t names = countRequests(oidOf("rptrRedundCrctName"));
    nextCycle();
    EXPECT_GT(countRequests(oidOf("rptrRedundCrctName")), names);
    EXPECT_EQ(stateOf(w, 2, 1), KNOBSTATE_PRIMARYACTIVE);
    wintest::command(w, orln::kRdTest);
    advance(200);
    EXPECT_EQ(sets().back(), std::make_pair(oidOf("rptrRedundPerformTest", ".0"), std::string("INTEGER:2")));
}

TEST_F(Redundancy, Picture) {
    HWND w = open();
    ASSERT_TRUE(w);
    picture(w, "orln-redundancy.png");
}

} // namespace
