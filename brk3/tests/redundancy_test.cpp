// The redundancy window against the simulated third-generation chassis:
// opened from the status window's "Redundancy...", it shows the circuits,
// the selected circuit's polling addresses and the role of each member
// port on the chassis's boards as hubsim serves them, and every command
// reaches the device as the template set the PDU log shows.
#include <handylib.h>
#include <knoblib.h>
#include <knobread.h>
#include <winmenu.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "b3services.h"
#include "brk3test.h"
#include "handylib/tests/dialog_steps.h"
#include "redundancy.h"

namespace {

using namespace brk3test;
using namespace dialogsteps;

constexpr WORD kRedundancyCommand = 682;

class B3Redundancy : public Brk3Test {
protected:
    // The status window, then "Redundancy...", and the first cycle's walks.
    HWND open() {
        status = openStatus();
        settle(4);
        wintest::menuCommand(status, kRedundancyCommand);
        wintest::pumpUntilIdle();
        HWND w = wintest::findTopLevel(brk3::kRedundancyClass);
        EXPECT_TRUE(w);
        settle(4);
        return w;
    }
    // The window alone: the status window that opened it is closed, so
    // that its own requests and boxes stay out of the test.
    HWND openAlone() {
        HWND w = open();
        DestroyWindow(status);
        wintest::pumpUntilIdle();
        return w;
    }
    // A command to the hub that it takes.
    void tellHub(const std::string& command) { ASSERT_EQ(hub.control(command), "ok") << command; }
    void settle(int rounds) {
        for (int i = 0; i < rounds; ++i)
            advance(500);
    }
    void nextCycle() { settle(12); }

    static std::vector<WORD> states(HWND w, int slot) {
        knoblib::ShownBoard b;
        knoblib::shownBoard(GetDlgItem(w, slot), b);
        std::vector<WORD> out;
        for (const auto& p : b.ports)
            out.push_back(p.state);
        return out;
    }
    // The number of a set's value as the PDU log writes it ("INTEGER:7").
    static int64_t intOf(const std::string& v) {
        const size_t colon = v.find(':');
        return std::strtoll(v.c_str() + (colon == std::string::npos ? 0 : colon + 1), nullptr, 10);
    }
    static WORD stateOf(HWND w, int slot, int port) {
        auto s = states(w, slot);
        return port >= 1 && size_t(port) <= s.size() ? s[port - 1] : 0;
    }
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
        wintest::send(w, WM_COMMAND, listId, MAKELPARAM(0, LBN_SELCHANGE));
    }

    HWND status = 0;
};

TEST_F(B3Redundancy, ShowsTheCircuitsAddressesAndMemberRolesAsTheHubServesThem) {
    HWND w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "Redundancy");
    EXPECT_TRUE(wintest::visible(w));
    // One line a circuit up to the maximum, " ~" on the enabled one.
    ASSERT_EQ(served(tail("1.2.1.1.20.0")), 8);
    EXPECT_EQ(wintest::listLines(w, orln::kRdCircuits),
              (std::vector<std::string>{"Uplink ~", "Servers", "Spare", "", "", "", "", ""}));
    EXPECT_EQ(SendDlgItemMessage(w, orln::kRdCircuits, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(wintest::listLines(w, orln::kRdAddresses), (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
    EXPECT_EQ(wintest::childText(w, orln::kRdInterval), std::to_string(served(tail("1.2.1.8.1.0"))));
    EXPECT_EQ(wintest::childText(w, orln::kRdTime), "09:30:00");
    // Every occupied slot has its control with the ports it reports; the
    // members' roles as the ports' redundancy type and status say.
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_TRUE(GetDlgItem(w, slot)) << slot;
    EXPECT_EQ(states(w, 1).size(), size_t(served(tail("1.2.2.3.1.4.1"))));
    EXPECT_EQ(stateOf(w, 1, 6), KNOBSTATE_PRIMARYACTIVE);
    EXPECT_EQ(stateOf(w, 2, 1), KNOBSTATE_BACKUP);
    EXPECT_EQ(stateOf(w, 1, 5), KNOBSTATE_NONE);
    EXPECT_EQ(states(w, 8), std::vector<WORD>{KNOBSTATE_PLAIN}) << "a portless board draws one plain place";
    // The address and member walks: a get of the first, get-nexts after.
    EXPECT_GE(countRequests(tail("1.2.1.8.13.1.1"), "GetRequest"), 1u);
    EXPECT_GE(countRequests(tail("1.2.1.8.13.1.1"), "GetNextRequest"), 1u);
    EXPECT_GE(countRequests(tail("1.2.1.8.7.1.1"), "GetNextRequest"), 1u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    // The cycles go on, and a slot keeps its one control.
    const size_t names = countRequests(tail("1.2.1.8.4."));
    HWND control1 = GetDlgItem(w, 1);
    nextCycle();
    EXPECT_GT(countRequests(tail("1.2.1.8.4.")), names);
    EXPECT_EQ(GetDlgItem(w, 1), control1);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(B3Redundancy, AnotherCircuitChosenShowsItsAddressesAndRolesAtTheNextCycle) {
    HWND w = open();
    ASSERT_TRUE(w);
    select(w, orln::kRdCircuits, 1);
    nextCycle();
    nextCycle();
    EXPECT_EQ(wintest::listLines(w, orln::kRdAddresses), std::vector<std::string>{"127.0.0.3"});
    EXPECT_EQ(stateOf(w, 6, 2), KNOBSTATE_PRIMARY);
    EXPECT_EQ(stateOf(w, 1, 6), KNOBSTATE_NONE) << "circuit 1's roles are cleared";
    // A circuit without addresses or members leaves both empty.
    select(w, orln::kRdCircuits, 4);
    nextCycle();
    nextCycle();
    EXPECT_TRUE(wintest::listLines(w, orln::kRdAddresses).empty());
    EXPECT_EQ(stateOf(w, 6, 2), KNOBSTATE_NONE);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// Each command: the one set the hub received (template and value), and
// what the hub holds after it.
TEST_F(B3Redundancy, CommandsSetTheDeviceAndItsCircuits) {
    HWND w = open();
    ASSERT_TRUE(w);
    std::string offered;
    auto offeredThen = [&](const char* entry) {
        return std::vector<std::function<void(HWND)>>{
            [&](HWND box) { offered = wintest::childText(box, kEditField); }, type(entry), press(IDOK)};
    };
    // The address dialog takes an entry the user changed.
    auto entered = [&](const char* entry) {
        return std::vector<std::function<void(HWND)>>{
            [&, entry](HWND box) {
                offered = wintest::childText(box, kEditField);
                SetDlgItemText(box, kEditField, entry);
                SendDlgItemMessage(box, kEditField, EM_SETMODIFY, 1, 0);
            },
            press(IDOK)};
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string offered;  // "" when not looked at
        std::string object, value;
    };
    const std::vector<Case> cases = {
        {"interval", [&] { whenIdle(offeredThen("7")); wintest::command(w, orln::kRdIntervalPop); }, "5",
         tail("1.2.1.8.1.0"), "INTEGER:7"},
        {"time of day", [&] { whenIdle(offeredThen("12:30:00")); wintest::command(w, orln::kRdTimePop); },
         "09:30:00", tail("1.2.1.8.2.0"), "OCTET"},
        {"rename", [&] { whenIdle(offeredThen("Core")); circuitCommand(w, orln::kRdRename); }, "Uplink",
         tail("1.2.1.8.4.1"), "OCTET"},
        {"retries", [&] { whenIdle(offeredThen("5")); circuitCommand(w, orln::kRdRetry); }, "3",
         tail("1.2.1.8.5.1"), "INTEGER:5"},
        {"add", [&] { whenIdle(entered("127.0.0.9")); wintest::command(w, orln::kRdAdd); }, "0.0.0.0",
         tail("1.2.1.8.11.1"), "IpAddress:127.0.0.9"},
        {"delete", [&] { SendDlgItemMessage(w, orln::kRdAddresses, LB_SETCURSEL, 0, 0); wintest::command(w, orln::kRdDelete); },
         "", tail("1.2.1.8.12.1"), "IpAddress:127.0.0.1"},
        {"disable", [&] { circuitCommand(w, orln::kRdDisable); }, "", tail("1.2.1.8.14.1"), "INTEGER:1"},
        {"enable", [&] { circuitCommand(w, orln::kRdEnable); }, "", tail("1.2.1.8.14.1"), "INTEGER:2"},
        {"test", [&] { wintest::command(w, orln::kRdTest); }, "", tail("1.2.1.8.3.0"), "INTEGER:1"},
        {"circuit reset", [&] { circuitCommand(w, orln::kRdCircuitReset); }, "", tail("1.2.1.8.15.1"), "INTEGER:1"},
        {"reset", [&] { wintest::command(w, orln::kRdReset); }, "", tail("1.2.1.1.25.0"), "INTEGER:1"},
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
        ASSERT_EQ(got.back().bindings.size(), 1u) << c.what;
        EXPECT_EQ(got.back().bindings[0].first, c.object) << c.what;
        EXPECT_EQ(got.back().bindings[0].second.rfind(c.value, 0), 0u) << c.what << ": " << got.back().bindings[0].second;
        if (!c.offered.empty())
            EXPECT_EQ(offered, c.offered) << c.what;
        before = got.size();
    }
    EXPECT_EQ(served(tail("1.2.1.8.1.0")), 7);
    EXPECT_EQ(served(tail("1.2.1.8.5.1")), 5);
    EXPECT_NE(value(tail("1.2.1.8.2.0")).find("123000"), std::string::npos);
    EXPECT_NE(value(tail("1.2.1.8.4.1")).find("Core"), std::string::npos);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    // The address entered last is the next Add's initial text; one the
    // parser refuses is shown back, and nothing is sent.
    whenIdle(entered("300.1.2.3"));
    wintest::command(w, orln::kRdAdd);
    wintest::onStarved(nullptr);
    EXPECT_EQ(offered, "127.0.0.9");
    ASSERT_EQ(wintest::boxTexts().size(), 1u);
    EXPECT_EQ(wintest::boxTexts().front(), "300.1.2.3");
    EXPECT_EQ(sets().size(), before);
}

// What the prompts refuse (a retry count or an interval must be 1 to 99,
// a time of day six digits of a time) and what acts on nothing: the
// circuit commands with no circuit selected, the port roles of a port
// outside any circuit.
TEST_F(B3Redundancy, NothingIsSentThatTheDeviceCannotTakeOrForNoCircuit) {
    HWND w = open();
    ASSERT_TRUE(w);
    const size_t before = sets().size();
    whenIdle({type("ab"), press(IDOK), type(""), press(IDOK), press(IDCANCEL)});
    wintest::command(w, orln::kRdIntervalPop);
    wintest::onStarved(nullptr);
    whenIdle({type("25:00:00"), press(IDOK), press(IDCANCEL)});
    wintest::command(w, orln::kRdTimePop);
    wintest::onStarved(nullptr);
    EXPECT_EQ(sets().size(), before);
    const auto boxes = wintest::boxTexts();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "Value must be between 1 and 99.");
    EXPECT_EQ(boxes[2], "Invalid Time");
    // No circuit selected: the circuit commands do nothing.
    SendDlgItemMessage(w, orln::kRdCircuits, LB_SETCURSEL, WPARAM(-1), 0);
    for (UINT c : {orln::kRdDisable, orln::kRdEnable, orln::kRdCircuitReset})
        circuitCommand(w, c);
    wintest::command(w, orln::kRdDelete);
    EXPECT_EQ(sets().size(), before);
    // The next reading of the circuits selects the first again.
    nextCycle();
    EXPECT_EQ(SendDlgItemMessage(w, orln::kRdCircuits, LB_GETCURSEL, 0, 0), 0);
    // Deactivate and Activate act on members only.
    SendDlgItemMessage(w, orln::kRdCircuits, LB_SETCURSEL, 0, 0);
    portCommand(w, 1, 3, orln::kRdDeactivate);
    portCommand(w, 1, 3, orln::kRdActivate);
    EXPECT_EQ(sets().size(), before);
    portCommand(w, 2, 1, orln::kRdActivate);
    ASSERT_EQ(sets().size(), before + 1);
    EXPECT_EQ(sets().back().bindings[0].first, tail("1.2.2.4.2.17.2.1"));
}

// A port without a role joins the selected circuit before it takes its
// role; Not used sets the type and clears the role at once.
TEST_F(B3Redundancy, PortCommandsTakePortsIntoTheCircuitAndSetTheirRoles) {
    HWND w = open();
    ASSERT_TRUE(w);
    size_t before = sets().size();
    portCommand(w, 1, 3, orln::kRdPrimary);
    auto got = sets();
    ASSERT_EQ(got.size(), before + 2);
    EXPECT_EQ(got[before].bindings[0].first, tail("1.2.2.4.2.15.1.3"));
    EXPECT_EQ(intOf(got[before].bindings[0].second), 1);
    EXPECT_EQ(got[before + 1].bindings[0].first, tail("1.2.2.4.2.16.1.3"));
    EXPECT_EQ(intOf(got[before + 1].bindings[0].second), 2);
    nextCycle();
    EXPECT_EQ(stateOf(w, 1, 3), served(tail("1.2.2.4.2.17.1.3")) == 2 ? KNOBSTATE_PRIMARYACTIVE : KNOBSTATE_PRIMARY);
    before = sets().size();
    portCommand(w, 2, 1, orln::kRdNotUsed);
    got = sets();
    ASSERT_EQ(got.size(), before + 1);
    EXPECT_EQ(got.back().bindings[0].first, tail("1.2.2.4.2.16.2.1"));
    EXPECT_EQ(intOf(got.back().bindings[0].second), 1);
    EXPECT_EQ(stateOf(w, 2, 1), KNOBSTATE_NONE);
    // Backup on a port without a role; Deactivate on a member.
    before = sets().size();
    portCommand(w, 1, 4, orln::kRdBackup);
    portCommand(w, 1, 6, orln::kRdDeactivate);
    got = sets();
    ASSERT_EQ(got.size(), before + 3);
    EXPECT_EQ(got[before].bindings[0].first, tail("1.2.2.4.2.15.1.4"));
    EXPECT_EQ(got[before + 1].bindings[0].first, tail("1.2.2.4.2.16.1.4"));
    EXPECT_EQ(intOf(got[before + 1].bindings[0].second), 3);
    EXPECT_EQ(got[before + 2].bindings[0].first, tail("1.2.2.4.2.17.1.6"));
    EXPECT_EQ(intOf(got[before + 2].bindings[0].second), 3);
    nextCycle();
    EXPECT_EQ(stateOf(w, 1, 6), KNOBSTATE_PRIMARY) << "port 6 is primary, no longer active";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// Deleting the selected address: the next cycle shows the device's list,
// whose first address is selected again, so that Delete goes on working.
TEST_F(B3Redundancy, ADeletedAddressLeavesTheDevicesListWithTheFirstSelected) {
    HWND w = open();
    ASSERT_TRUE(w);
    SendDlgItemMessage(w, orln::kRdAddresses, LB_SETCURSEL, 1, 0);
    wintest::command(w, orln::kRdDelete);
    wintest::pumpUntilIdle();
    ASSERT_FALSE(sets().empty());
    EXPECT_EQ(sets().back().bindings[0].second, "IpAddress:127.0.0.2");
    EXPECT_EQ(wintest::listLines(w, orln::kRdAddresses).size(), 2u) << "the list waits for the device";
    nextCycle();
    EXPECT_EQ(wintest::listLines(w, orln::kRdAddresses), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(SendDlgItemMessage(w, orln::kRdAddresses, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A chassis of its own: a dual-port board in slot 6 (six places, 2 and 5
// plain filler, the other four its ports), a member of circuit 2 on its
// port 3, and a first circuit whose name fills its 20 characters.
TEST_F(B3Redundancy, ADualPortBoardsFillerPlacesStayPlainAndANameIsOfferedWhole) {
    hub.stop();
    startHost({}, scenarioWith({{"board slot=6 type=22 name=\"Ethernet 8\" ports=8",
                                 "board slot=6 type=65537 name=\"Dual port\" ports=6"},
                                {"member slot=6 port=2", "member slot=6 port=3"},
                                {"name=\"Uplink\"", "name=\"Uplink to the core 1\""}}));
    HWND w = open();
    ASSERT_TRUE(w);
    const std::vector<WORD> plain = {KNOBSTATE_NONE, KNOBSTATE_PLAIN, KNOBSTATE_NONE,
                                     KNOBSTATE_NONE, KNOBSTATE_PLAIN, KNOBSTATE_NONE};
    EXPECT_EQ(states(w, 6), plain);
    // Circuit 2's member on port 3, and back without a role when circuit 1
    // is chosen again; the filler places keep their look throughout.
    select(w, orln::kRdCircuits, 1);
    nextCycle();
    nextCycle();
    std::vector<WORD> member = plain;
    member[2] = KNOBSTATE_PRIMARY;
    EXPECT_EQ(states(w, 6), member);
    select(w, orln::kRdCircuits, 0);
    nextCycle();
    EXPECT_EQ(states(w, 6), plain);
    // Rename offers the whole name, without the enabled mark.
    ASSERT_EQ(wintest::listLines(w, orln::kRdCircuits).front(), "Uplink to the core 1 ~");
    std::string offered;
    whenIdle({[&](HWND box) { offered = wintest::childText(box, kEditField); }, press(IDCANCEL)});
    circuitCommand(w, orln::kRdRename);
    wintest::onStarved(nullptr);
    EXPECT_EQ(offered, "Uplink to the core 1");
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A board taken out of the chassis: its control goes, and the board walk
// reads the boards still there, without a box for the empty slot.
TEST_F(B3Redundancy, ABoardTakenOutLosesItsControlAndTheWalkGoesOn) {
    HWND w = openAlone();
    ASSERT_TRUE(w);
    ASSERT_TRUE(GetDlgItem(w, 1));
    tellHub("board remove 1");
    nextCycle();
    EXPECT_FALSE(GetDlgItem(w, 1));
    const size_t slot8 = countRequests(tail("1.2.2.3.1.4.8"));
    nextCycle();
    EXPECT_GT(countRequests(tail("1.2.2.3.1.4.8")), slot8) << "the last board is still read";
    EXPECT_EQ(states(w, 8), std::vector<WORD>{KNOBSTATE_PLAIN});
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// Sets the device refuses: each one's own box, once a set; the window
// goes on, and the same commands reach the device once it takes them.
TEST_F(B3Redundancy, EachRefusedSetShowsItsOwnBox) {
    HWND w = openAlone();
    ASSERT_TRUE(w);
    tellHub("refuse " + std::string(kEnterprise));
    const struct {
        std::function<void()> act;
        std::vector<std::string> boxes;
    } cases[] = {
        {[&] { wintest::command(w, orln::kRdReset); }, {"Unable to reset device"}},
        {[&] { wintest::command(w, orln::kRdTest); }, {"Unable to Test"}},
        {[&] { circuitCommand(w, orln::kRdEnable); }, {"Unable to Enable circuit"}},
        {[&] { circuitCommand(w, orln::kRdCircuitReset); }, {"Unable to Reset circuit"}},
        {[&] { SendDlgItemMessage(w, orln::kRdAddresses, LB_SETCURSEL, 0, 0); wintest::command(w, orln::kRdDelete); },
         {"Can't delete this IP address"}},
        {[&] { portCommand(w, 1, 3, orln::kRdPrimary); },
         {"Unable to associate port with circuit", "Unable to set port type"}},
        {[&] { portCommand(w, 1, 6, orln::kRdActivate); }, {"Unable to set port status"}},
    };
    size_t shown = 0;
    for (const auto& c : cases) {
        nextCycle();  // the view as it is, with its refresh done
        c.act();
        advance(200);
        const auto texts = wintest::boxTexts();
        ASSERT_EQ(texts.size(), shown + c.boxes.size()) << c.boxes.front();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + long(shown), texts.end()), c.boxes);
        shown = texts.size();
    }
    tellHub("refuse none");
    const size_t before = sets().size();
    wintest::command(w, orln::kRdTest);
    advance(200);
    EXPECT_EQ(sets().size(), before + 1);
    EXPECT_EQ(wintest::boxTexts().size(), shown);
    EXPECT_EQ(served(tail("1.2.1.8.3.0")), 1);
}

// A set the device never answers: "Device Not responding" once, the
// polling goes on, and a later failure has its box again.
TEST_F(B3Redundancy, AnUnansweredSetIsOneBoxAndPollingGoesOn) {
    HWND w = openAlone();
    ASSERT_TRUE(w);
    const testkit::NoRetries quick;
    wintest::setSocketPatience(20);
    tellHub("ignore " + tail("1.2.1.8.3"));
    wintest::command(w, orln::kRdTest);
    for (int i = 0; i < 3; ++i)
        advance(1000);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Device Not responding"});
    const size_t names = countRequests(tail("1.2.1.8.4."));
    nextCycle();
    EXPECT_GT(countRequests(tail("1.2.1.8.4.")), names);
    tellHub("refuse " + tail("1.2.1.1.25"));
    wintest::command(w, orln::kRdReset);
    advance(200);
    EXPECT_EQ(wintest::boxTexts(), (std::vector<std::string>{"Device Not responding", "Unable to reset device"}));
    wintest::restoreSocketPatience();
}

// A chassis without the redundancy objects: each object the cycle reads
// outside its walks ("Reception Failure.", the interval's and the test
// time's) is one box, once; the walks end quietly, and the window goes on
// polling without another box.
TEST_F(B3Redundancy, AChassisWithoutCircuitsIsOneBoxAnObjectOnce) {
    hub.stop();
    startHost({}, scenarioWith({{"redundancy network=1 circuits=8 interval=5 tod=093000 family=b3", ""},
                                {"circuit network=1 number=1 name=\"Uplink\" enable=2 retrys=3 "
                                 "addresses=127.0.0.1,127.0.0.2", ""},
                                {"circuit network=1 number=2 name=\"Servers\" enable=1 retrys=2 addresses=127.0.0.3 "
                                 "unreachable=yes", ""},
                                {"circuit network=1 number=3 name=\"Spare\" enable=1 retrys=1 addresses=127.0.0.4", ""},
                                {"member slot=1 port=6 circuit=1 type=2 status=2", ""},
                                {"member slot=2 port=1 circuit=1 type=3 status=3", ""},
                                {"member slot=6 port=2 circuit=2 type=2 status=3", ""}}));
    HWND w = openAlone();
    ASSERT_TRUE(w);
    const std::vector<std::string> once = {"Reception Failure.", "Reception Failure."};
    EXPECT_EQ(wintest::boxTexts(), once);
    const size_t boards = countRequests(tail("1.2.2.3.1.4."));
    nextCycle();
    nextCycle();
    EXPECT_EQ(wintest::boxTexts(), once);
    EXPECT_GT(countRequests(tail("1.2.2.3.1.4.")), boards) << "the cycles go on";
    EXPECT_TRUE(wintest::listLines(w, orln::kRdCircuits).empty());
    EXPECT_TRUE(GetDlgItem(w, 1)) << "the boards are drawn";
}

// A hostile agent: 300 circuits, a test time of three characters, a name
// beyond its field, a member on board 40. The window shows what fits, asks
// no circuit beyond those the device has, and polls on without a box.
TEST_F(B3Redundancy, AHostileAgentIsShownWithinItsFields) {
    HWND w = openAlone();
    ASSERT_TRUE(w);
    tellHub("hostile on");
    nextCycle();
    nextCycle();
    EXPECT_EQ(wintest::childText(w, orln::kRdTime), "123");
    const auto circuits = wintest::listLines(w, orln::kRdCircuits);
    ASSERT_EQ(circuits.size(), 8u);
    EXPECT_EQ(circuits[7].substr(0, 20), std::string(20, 'N'));
    EXPECT_LE(circuits[7].size(), 23u);
    EXPECT_EQ(countRequests(tail("1.2.1.8.4.10")), 0u) << "the walk ends at the first circuit missing";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    const size_t names = countRequests(tail("1.2.1.8.4."));
    nextCycle();
    EXPECT_GT(countRequests(tail("1.2.1.8.4.")), names);
}

// The board map goes unanswered while another circuit is chosen: one
// box; the cycle reads no board (nor slot 0) and no member of the old
// circuit, and ends; the next reads the new circuit.
TEST_F(B3Redundancy, AnUnansweredBoardMapEndsTheCycleAfterAnotherCircuitIsChosen) {
    HWND w = openAlone();
    ASSERT_TRUE(w);
    const testkit::NoRetries quick;
    wintest::setSocketPatience(20);
    tellHub("ignore " + tail("1.2.1.1.4"));
    const size_t maps = countRequests(tail("1.2.1.1.4.0"));
    for (int i = 0; i < 20 && countRequests(tail("1.2.1.1.4.0")) == maps; ++i)
        advance(250);
    ASSERT_GT(countRequests(tail("1.2.1.1.4.0")), maps) << "the cycle waits for the map";
    ASSERT_TRUE(wintest::boxes().empty());
    tellHub("ignore none");
    select(w, orln::kRdCircuits, 1);
    const size_t members = countRequests(tail("1.2.1.8.7.1")), boards = countRequests(tail("1.2.2.3.1.4."));
    advance(3000);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Device Not responding"});
    EXPECT_EQ(countRequests(tail("1.2.2.3.1.4.")), boards);
    EXPECT_EQ(countRequests(tail("1.2.1.8.7.1")), members);
    nextCycle();
    nextCycle();
    EXPECT_EQ(wintest::listLines(w, orln::kRdAddresses), std::vector<std::string>{"127.0.0.3"});
    EXPECT_EQ(stateOf(w, 6, 2), KNOBSTATE_PRIMARY);
    EXPECT_EQ(countRequests(tail("1.2.2.3.1.4.0")), 0u);
    EXPECT_EQ(wintest::boxTexts().size(), 1u);
    wintest::restoreSocketPatience();
}

// Without KNOBLIB the window says so once and works on without boards:
// the circuits and addresses are shown, no port counts as usable.
TEST_F(B3Redundancy, WithoutKnoblibTheWindowWorksWithoutBoards) {
    status = openStatus();
    settle(4);
    ASSERT_FALSE(GetModuleHandle("KNOBLIB.DLL"));
    const std::string empty = hub.workDir() + "/no-libraries";
    std::filesystem::create_directories(empty);
    setenv("HUBDESK_LIBDIR", empty.c_str(), 1);
    wintest::menuCommand(status, kRedundancyCommand);
    wintest::pumpUntilIdle();
    unsetenv("HUBDESK_LIBDIR");
    HWND w = wintest::findTopLevel(brk3::kRedundancyClass);
    ASSERT_TRUE(w);
    settle(4);
    const auto boxes = wintest::boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot load KNOBLIB.DLL");
    EXPECT_EQ(boxes[0].caption, "B3RedundancyCreate");
    EXPECT_EQ(wintest::listLines(w, orln::kRdCircuits).front(), "Uplink ~");
    EXPECT_EQ(wintest::listLines(w, orln::kRdAddresses), (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_FALSE(GetDlgItem(w, slot)) << slot;
    const size_t before = sets().size();
    portCommand(w, 1, 6, orln::kRdActivate);
    portCommand(w, 1, 6, orln::kRdNotUsed);
    EXPECT_EQ(sets().size(), before);
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

// A device of type 177 has no circuit redundancy: the box, then the
// window closes after the first reply.
TEST_F(B3Redundancy, ADeviceWithoutRedundancyClosesTheWindow) {
    hub.stop();
    startHost({}, scenarioWith({{"devicestate=type:1,", "devicestate=type:177,"}}));
    status = openStatus();
    settle(4);
    wintest::menuCommand(status, kRedundancyCommand);
    wintest::pumpUntilIdle();
    settle(4);
    EXPECT_FALSE(wintest::findTopLevel(brk3::kRedundancyClass));
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Circuit redundancy Not supported on this device"});
    EXPECT_EQ(countRequests(tail("1.2.1.1.20.0")), 0u) << "nothing is read after the device type";
    EXPECT_TRUE(wintest::exists(status));
}

// A device of type 32 has no test time of day and room for three boards:
// the time row is hidden and never read, slots 1 to 3 get their controls
// where that chassis draws them, the other slots none; the circuits and
// the members' roles are shown as on any device.
TEST_F(B3Redundancy, ADeviceOfType32ShowsThreeBoardsAndNoTestTime) {
    hub.stop();
    startHost({}, scenarioWith({{"devicestate=type:1,", "devicestate=type:32,"}}));
    HWND w = open();
    ASSERT_TRUE(w);
    nextCycle();
    for (int id : {orln::kRdTimeLabel, orln::kRdTime, orln::kRdTimePop})
        EXPECT_FALSE(wintest::visible(GetDlgItem(w, id))) << id;
    for (int id : {orln::kRdIntervalLabel, orln::kRdInterval, orln::kRdIntervalPop})
        EXPECT_TRUE(wintest::visible(GetDlgItem(w, id))) << id;
    EXPECT_EQ(countRequests(tail("1.2.1.8.2.0")), 0u) << "the test time is not read";
    EXPECT_GE(countRequests(tail("1.2.1.8.1.0")), 2u) << "the interval is, every cycle";
    const POINT places[] = {{26, 125}, {67, 70}, {124, 70}};
    for (int slot = 1; slot <= 3; ++slot) {
        HWND c = GetDlgItem(w, slot);
        ASSERT_TRUE(c) << slot;
        RECT r;
        GetWindowRect(c, &r);
        POINT at = {r.left, r.top};
        ScreenToClient(w, &at);
        EXPECT_EQ(at.x, places[slot - 1].x) << slot;
        EXPECT_EQ(at.y, places[slot - 1].y) << slot;
    }
    for (int slot = 4; slot <= 8; ++slot)
        EXPECT_FALSE(GetDlgItem(w, slot)) << slot;
    // The board walk stops moving at slot 4, the first board without a
    // control: the boards after it are not read (the status window, which
    // reads them too, is closed first).
    DestroyWindow(status);
    wintest::pumpUntilIdle();
    auto boardReads = [&](int slot) { return countRequests(tail("1.2.2.3.1.4." + std::to_string(slot))); };
    std::vector<size_t> before;
    for (int slot = 1; slot <= 8; ++slot)
        before.push_back(boardReads(slot));
    nextCycle();
    EXPECT_GT(boardReads(3), before[2]);
    EXPECT_GE(boardReads(4), before[3] + 2);
    for (int slot = 5; slot <= 8; ++slot)
        EXPECT_EQ(boardReads(slot), before[slot - 1]) << slot;
    EXPECT_EQ(wintest::listLines(w, orln::kRdCircuits).front(), "Uplink ~");
    EXPECT_EQ(stateOf(w, 1, 6), KNOBSTATE_PRIMARYACTIVE);
    EXPECT_EQ(stateOf(w, 2, 1), KNOBSTATE_BACKUP);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A silent device: one "Device Not responding" box, the window keeps
// polling, and its values come back when the device answers again.
TEST_F(B3Redundancy, ASilentDeviceIsOneBoxAndPollingGoesOn) {
    HWND w = open();
    ASSERT_TRUE(w);
    const testkit::NoRetries quick;
    wintest::setSocketPatience(20);
    ASSERT_EQ(hub.control("silent on"), "ok");
    for (int i = 0; i < 3; ++i) {
        nextCycle();
        advance(3000);
    }
    // (The status window behind it shows its own "Device not responding.".)
    const auto boxes = wintest::boxTexts();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Device Not responding"), 1);
    ASSERT_EQ(hub.control("silent off"), "ok");
    wintest::restoreSocketPatience();
    const size_t names = countRequests(tail("1.2.1.8.4."));
    for (int i = 0; i < 4; ++i)
        nextCycle();
    EXPECT_GT(countRequests(tail("1.2.1.8.4.")), names);
    EXPECT_EQ(wintest::listLines(w, orln::kRdAddresses), (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
}

// The end of a session releases what the window holds, once: it asks the
// device nothing more, and its destruction finds nothing left to free.
TEST_F(B3Redundancy, TheEndOfASessionReleasesOnce) {
    HWND w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::send(w, WM_QUERYENDSESSION), TRUE);
    EXPECT_EQ(GetWindowLong(w, brk3::b3red::kRdLongCommClass), 0);
    const size_t names = countRequests(tail("1.2.1.8.4."));
    nextCycle();
    nextCycle();
    EXPECT_EQ(countRequests(tail("1.2.1.8.4.")), names) << "released: nothing more asked";
    EXPECT_EQ(wintest::send(w, WM_QUERYENDSESSION), TRUE);
    DestroyWindow(w);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(w));
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(B3Redundancy, Picture) {
    HWND w = open();
    ASSERT_TRUE(w);
    picture(w, "brk3-redundancy.png");
}

} // namespace
