// The bridge status window "Bridge Status" against the simulated module:
// opened from the status window's "Bridge..." as the platform's user opens
// it, its four ports checked against snmpget of the same simulator as the
// polling timer cycles through them, its commands checked in the hub's PDU
// log and in the calls SPANNA and PELTA record.
#include <handylib.h>
#include <pelta.h>
#include <peltaread.h>
#include <spanna.h>
#include <spannaread.h>
#include <title.h>
#include <torv.h>
#include <winmenu.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "bridge.h"
#include "orlntest.h"

namespace {

using namespace orlntest;
using orln::BridgePortStateText, orln::InterfaceTypeText, orln::BridgeStateColour, orln::kBridgeStatusClass,
    orln::kBridgeStatusWidth, orln::kBridgeStatusHeight;
using orln::kBrIdAddressA, orln::kBrIdBanner, orln::kBrIdBridge, orln::kBrIdCancel, orln::kBrIdStateA, orln::kBrIdTypeA, orln::kBrIdUpTime, orln::kBrLongCommClass, orln::kBrMsgEnd, orln::kBrMsgValue, orln::kBrReqSpecialDb, orln::kBrWordPort, orln::kBrWordState;

constexpr int kTick = 5000;  // more than the polling timer's interval

// The tests judge the window from two sides: its child controls' texts, and what leaves it, read
// from the hub's PDU log and from the calls and menus recorded by SPANNA, PELTA and hubwin. A test
// opens the window with openBridge, lets the clock run with cycle so that answers reach the
// controls, and then compares.
class BridgeStatus : public OrlnTest {
protected:
    // The recorded calls and menus live outside the fixture object, so they outlast a test.
    // Without the clearing, a call made by an earlier test would be counted in expectations such
    // as calls.size() being 2.
    void SetUp() override {
        OrlnTest::SetUp();
        spanna::clearCalls();
        pelta::clearCalls();
        hubwin::clearRecordedMenus();
    }
    // The status window, settled, and the bridge status window opened from
    // its DEVICE menu's "Bridge...".
    HWND openBridge() {
        // Six steps of 500 ms give the status window three seconds of clock before the menu
        // command reaches it.
        status = openStatus();
        for (int i = 0; i < 6; ++i)
            advance(500);
        wintest::menuCommand(status, 676);
        wintest::pumpUntilIdle();
        HWND w = wintest::findTopLevel(kBridgeStatusClass);
        // ASSERT_TRUE returns without a value and cannot stand in a function that has a result. A
        // failure is noted here, the null handle goes back, and callers assert it before they use
        // the window.
        EXPECT_TRUE(w);
        return w;
    }
    // Lets the timer run the cycle of the four ports (twice).
    void cycle() {
        for (int i = 0; i < 2; ++i)
            advance(kTick);
    }
    // Counts matching object identifiers, not PDUs: a request that names two matching objects adds
    // 2. The match is on the beginning of the text, so a bare column such as ifType takes in every
    // port, while a prefix ending in ".1" would also match ".10".
    size_t count(const std::string& type, const std::string& prefix, const std::string& community) const {
        size_t n = 0;
        for (const Pdu& p : requests())
            if (p.type == type && p.community == community)
                for (const std::string& oid : p.oids)
                    if (oid.rfind(prefix, 0) == 0)
                        ++n;
        return n;
    }
    // Lists the set bindings under the prefix in the order of the log, each as the rest of the
    // identifier, the value and the community, for example ".1=INTEGER:2 orln-bridge". Nothing
    // here empties the log, so a later call in the same test returns the earlier sets as well.
    std::vector<std::string> sets(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const Pdu& p : requests())
            if (p.type == "SetRequest")
                for (const auto& [oid, value] : p.bindings)
                    if (oid.rfind(prefix, 0) == 0)
                        out.push_back(oid.substr(prefix.size()) + "=" + value + " " + p.community);
        return out;
    }
    // The "Bridge" button's menu as the window tracks it: its items' states.
    UINT specialDbState(HWND w) {
        // Clearing first makes the single menu expected below the one this command tracks. The
        // choice has to be scripted before the command is sent, because the menu is tracked while
        // the command is handled and no user is there to end it.
        hubwin::clearRecordedMenus();
        hubwin::scriptMenuChoice(0);
        wintest::command(w, kBrIdBridge);
        wintest::pumpUntilIdle();
        const auto& menus = hubwin::recordedMenus();
        EXPECT_EQ(menus.size(), 1u);
        // EXPECT_EQ does not stop the function, and back() on an empty vector is undefined. 0xFFFF
        // equals neither 0 nor MF_GRAYED, so the caller's comparison fails too instead of passing
        // by chance.
        if (menus.empty())
            return 0xFFFF;
        const auto& items = menus.back().items;
        auto it = std::find(items.begin(), items.end(), "Special Database...");
        EXPECT_NE(it, items.end());
        // The states run parallel to the items, so the item's position picks its state. Only the
        // grey bit is kept: 0 means that the item can be chosen, MF_GRAYED that it cannot.
        return it == items.end() ? 0xFFFF : menus.back().states[size_t(it - items.begin())] & MF_GRAYED;
    }
    // Turns the simulator's printed value into the window's notation. What follows ": ", say "00
    // 00 81 30 00 11", loses its blanks and line ends to become "000081300011", and pairs joined
    // by dashes give "00-00-81-30-00-11". A text without ": " is taken whole.
    std::string macOf(int port) const {
        std::string v = hub.value(oidOf("ifPhysAddress", "." + std::to_string(port)), kDeviceCommunity);
        size_t colon = v.find(": ");
        std::string hex = v.substr(colon == std::string::npos ? 0 : colon + 2), out;
        for (char c : hex)
            if (c != ' ' && c != '\n' && c != '\r')
                out += c;
        std::string dashed;
        // Written as i + 1 < size, the condition also holds up for an empty text, where size() - 1
        // would wrap round to a huge number. A single digit left at the end is dropped.
        for (size_t i = 0; i + 1 < out.size(); i += 2)
            dashed += (dashed.empty() ? "" : "-") + out.substr(i, 2);
        return dashed;
    }

    // Null until openBridge or the test itself opens the status window. Tests that close the
    // bridge window, or make its creation fail, use it to see that the status window is still
    // there.
    HWND status = 0;
};

TEST_F(BridgeStatus, OpensFromBridgeAndShowsEachPortAsTheAgentServesIt) {
    HWND w = openBridge();
    ASSERT_TRUE(w);
    EXPECT_TRUE(wintest::visible(w));
    EXPECT_EQ(wintest::text(w), "Bridge Status");
    EXPECT_EQ(GetParent(w), hostWindow) << "owned by the status window's parent";
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, kBridgeStatusWidth);
    EXPECT_EQ(r.bottom - r.top, kBridgeStatusHeight);
    char name[32] = {};
    TITLEGETNAME(GetDlgItem(w, kBrIdBanner), name, sizeof name);
    EXPECT_STREQ(name, "orln-hub");
    cycle();
    for (int port = 1; port <= 4; ++port) {
        // The last argument chooses the community: 1 reads with the bridge's, 2 with the device's.
        // The spanning tree state and the interface type of one port therefore come from two
        // different communities, as the request counts further down also demand.
        const int64_t state = served(oidOf("dot1dStpPortState", "." + std::to_string(port)), 1);
        const int64_t type = served(oidOf("ifType", "." + std::to_string(port)), 2);
        EXPECT_EQ(wintest::childText(w, kBrIdStateA + port - 1), BridgePortStateText(uint32_t(state))) << port;
        EXPECT_EQ(wintest::childText(w, kBrIdTypeA + port - 1), InterfaceTypeText(uint32_t(type))) << port;
        EXPECT_EQ(wintest::childText(w, kBrIdAddressA + port - 1), macOf(port)) << port;
    }
    // As the scenario has them: forwarding, blocking, disabled, broken.
    EXPECT_EQ(wintest::childText(w, kBrIdStateA), "Forwarding");
    // The loop above takes its expected texts from the module's own text functions, so a wrong
    // entry in them could pass there. These literals check the texts themselves against the
    // scenario.
    EXPECT_EQ(wintest::childText(w, kBrIdStateA + 1), "Blocking");
    EXPECT_EQ(wintest::childText(w, kBrIdStateA + 2), "Disabled");
    EXPECT_EQ(wintest::childText(w, kBrIdStateA + 3), "Broken");
    EXPECT_EQ(wintest::childText(w, kBrIdTypeA + 2), "iso88023-csmacd");
    EXPECT_EQ(wintest::childText(w, kBrIdAddressA), "00-00-81-30-00-11");
    // The up time: "%5lu days %s".
    const std::string up = wintest::childText(w, kBrIdUpTime);
    // "%5lu" pads the 0 to five characters and " days " adds six, which makes the 11 compared
    // here. The full length of 19 leaves eight for the time, the width of hh:mm:ss.
    EXPECT_EQ(up.substr(0, 11), "    0 days ") << up;
    EXPECT_EQ(up.size(), 19u) << up;
    // The state with the bridge community, the interfaces with the device's.
    EXPECT_GE(count("GetRequest", oidOf("dot1dStpPortState", ".4"), kBridgeCommunity), 1u);
    EXPECT_EQ(count("GetRequest", oidOf("dot1dStpPortState"), kDeviceCommunity), 0u);
    EXPECT_GE(count("GetRequest", oidOf("ifType", ".4"), kDeviceCommunity), 1u);
    EXPECT_GE(count("GetRequest", oidOf("sysUpTime", ".0"), kDeviceCommunity), 1u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A COLORREF holds blue in its high byte and red in its low one, so 0x0000FF is red, 0xFF0000
// blue, 0xFF00FF magenta and 0x00FF00 green. State 0, which is outside 1 to 6, must read as
// "Broken" like state 6.
TEST_F(BridgeStatus, StateTextsAndTheirColours) {
    const struct {
        uint32_t state;
        const char* text;
        COLORREF colour;
    } cases[] = {
        {1, "Disabled", 0x0000FF}, {2, "Blocking", 0xFF0000},   {3, "Listening", 0xFF00FF},
        {4, "Learning", 0xFF00FF}, {5, "Forwarding", 0x00FF00}, {6, "Broken", 0xFF0000},
        {0, "Broken", 0xFF0000},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(BridgePortStateText(c.state), c.text) << c.state;
        EXPECT_EQ(BridgeStateColour(BridgePortStateText(c.state)), c.colour) << c.state;
    }
    // The colour is chosen by the text and not by the state number, so a text that is no state,
    // the empty one included, has to give black.
    EXPECT_EQ(BridgeStateColour("other"), 0x000000u);
    EXPECT_EQ(BridgeStateColour(""), 0x000000u);
    EXPECT_STREQ(InterfaceTypeText(6), "ethernet-csmacd");
    EXPECT_STREQ(InterfaceTypeText(8), "iso88024-tokenBus");
    // EXPECT_STREQ tells a null pointer from an empty string, so for a type without a text the
    // function must answer "" and not null.
    EXPECT_STREQ(InterfaceTypeText(9), "");
    EXPECT_STREQ(InterfaceTypeText(0), "");
}

TEST_F(BridgeStatus, TheBridgeAndItsPortsAreDisabledAndEnabledWithTheBridgeCommunity) {
    HWND w = openBridge();
    ASSERT_TRUE(w);
    const std::string enable = oidOf("dot1dStpPortEnable");
    wintest::menuCommand(w, 407);  // Disable Bridge
    advance(100);
    // Comparing the whole list fixes four things at once: one set for each port, in port order,
    // with the value 2, and under the bridge community.
    EXPECT_EQ(sets(enable), (std::vector<std::string>{".1=INTEGER:2 orln-bridge", ".2=INTEGER:2 orln-bridge",
                                                       ".3=INTEGER:2 orln-bridge", ".4=INTEGER:2 orln-bridge"}));
    for (int port = 1; port <= 4; ++port)
        EXPECT_EQ(served(enable + "." + std::to_string(port), 1), 2);
    // The set changes the agent, and the window is compared only after the polling timer has had
    // time to read the states again.
    cycle();
    EXPECT_EQ(wintest::childText(w, kBrIdStateA), "Disabled");
    wintest::menuCommand(w, 408);  // Enable Bridge
    advance(100);
    for (int port = 1; port <= 4; ++port)
        EXPECT_EQ(served(enable + "." + std::to_string(port), 1), 1);
    // The port menus: Disable port B, Enable port C.
    wintest::menuCommand(w, 423);
    wintest::menuCommand(w, 426);
    advance(100);
    EXPECT_EQ(served(enable + ".2", 1), 2);
    EXPECT_EQ(served(enable + ".3", 1), 1);
    cycle();
    EXPECT_EQ(wintest::childText(w, kBrIdStateA + 1), "Disabled");
    // The scenario starts port C as disabled, so "Forwarding" shows that enabling it took effect
    // and was read back.
    EXPECT_EQ(wintest::childText(w, kBrIdStateA + 2), "Forwarding");
    // The log has grown over the whole test: four sets to disable the bridge, four to enable it
    // and one for each of the two port commands make 10.
    EXPECT_EQ(sets(enable).size(), 10u);
    EXPECT_TRUE(wintest::boxes().empty());
    // Refused: one "Set Failed." for the command, whatever number of sets.
    ASSERT_NE(hub.control("refuse " + enable).find("ok"), std::string::npos);
    // With the object refused, command 407 still concerns four ports, yet one box may appear. The
    // failure is remembered for a single command only, so 427 afterwards must bring a second box.
    wintest::menuCommand(w, 407);
    advance(100);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    wintest::menuCommand(w, 427);
    advance(100);
    EXPECT_EQ(wintest::boxTexts().size(), 2u) << "the next command is told again";
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(BridgeStatus, SpecialDatabaseIsOfferedOnlyWithNineteenFilters) {
    HWND w = openBridge();
    ASSERT_TRUE(w);
    // The module's filter count is read once at the start, with the bridge
    // community; the count decides the menu: the module reports 19.
    EXPECT_EQ(served(oidOf("vlBridgeSdbEnetTotFtrs", ".0"), 1), 19);
    EXPECT_EQ(specialDbState(w), 0u);
    // The steps go back and forth on purpose: the item must turn grey at 18 and come back at 19,
    // so the last count decides. The final step ends the special database request with 2 and no
    // value, which must grey the item although 19 was reported just before.
    const struct {
        UINT msg;
        uint32_t filters;
        UINT state;
    } steps[] = {
        {kBrMsgValue, 19, 0}, {kBrMsgValue, 18, MF_GRAYED}, {kBrMsgValue, 19, 0}, {kBrMsgEnd, 0, MF_GRAYED},
    };
    for (const auto& s : steps) {
        // The message carries the address of the 32-bit count, not the count. The steps array
        // outlives each send, so the pointer stays good while the window reads it.
        if (s.msg == kBrMsgValue)
            wintest::send(w, kBrMsgValue, 200, reinterpret_cast<LPARAM>(&s.filters));
        else
            wintest::send(w, kBrMsgEnd, kBrReqSpecialDb, 2);
        EXPECT_EQ(specialDbState(w), s.state) << s.filters;
    }
}

TEST_F(BridgeStatus, ItsMenusOpenSpannaPeltaAndTheSpecialDatabaseWithTheirArguments) {
    HWND w = openBridge();
    ASSERT_TRUE(w);
    // Commands 402 and 403 both lead to SPANNA, the second with filterDb set, and 419 leads to
    // PELTA. The order of the first two decides which is calls[0] and which calls[1] below.
    wintest::menuCommand(w, 402);
    wintest::menuCommand(w, 403);
    wintest::menuCommand(w, 419);
    wintest::pumpUntilIdle();
    const auto& calls = spanna::calls();
    // This has to be an ASSERT, since the lines below index both entries.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].filterDb);
    EXPECT_EQ(calls[0].opener, w);
    EXPECT_EQ(calls[0].instance, library);
    EXPECT_EQ(calls[0].x, 10);
    EXPECT_EQ(calls[0].y, 10);
    EXPECT_EQ(std::vector<uint8_t>(calls[0].ip, calls[0].ip + 4), (std::vector<uint8_t>{127, 0, 0, 1}));
    EXPECT_EQ(calls[0].ports, 4);
    EXPECT_EQ(calls[0].readIndex, 1);
    EXPECT_EQ(calls[0].setIndex, 1);
    EXPECT_EQ(calls[0].readCommunity, kBridgeCommunity);
    EXPECT_TRUE(calls[1].filterDb);
    EXPECT_EQ(calls[1].opener, w);
    EXPECT_EQ(calls[1].portNaming, 1);
    EXPECT_EQ(calls[1].readCommunity, kBridgeCommunity);
    for (const auto& c : calls) {
        ASSERT_TRUE(c.window);
        EXPECT_TRUE(wintest::visible(c.window)) << "shown";
    }
    // Both read the bridge with its community; the tree shows the ports.
    EXPECT_EQ(wintest::listLines(calls[0].window, SPANNA_PORTS).size(), 4u);
    EXPECT_GT(wintest::listLines(calls[1].window, SPANNA_FDB_LIST).size(), 30u);
    ASSERT_EQ(pelta::calls().size(), 1u);
    // PELTA gets the device's community and the host window as its parent, whereas both SPANNA
    // calls get the bridge's community and the bridge window as their opener.
    EXPECT_EQ(pelta::calls()[0].community, kDeviceCommunity);
    EXPECT_EQ(pelta::calls()[0].parent, hostWindow);
    EXPECT_EQ(pelta::calls()[0].x, 30);
    EXPECT_TRUE(wintest::visible(pelta::calls()[0].window));
    // The special database's window, shown, owned by the bridge window's
    // parent, its ports named by letters.
    wintest::menuCommand(w, 404);
    wintest::pumpUntilIdle();
    HWND special = wintest::findTopLevel("Commonfiltdb1");
    ASSERT_TRUE(special);
    EXPECT_TRUE(wintest::visible(special));
    EXPECT_EQ(GetParent(special), GetParent(w));
    EXPECT_EQ(GetWindowWord(special, 10), 1);
    EXPECT_EQ(GetWindowWord(special, 12), 1);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(BridgeStatus, TheStatusWindowHandsTheBridgeBoardsOtherItemsToTheBridgeCommands) {
    status = openStatus();
    for (int i = 0; i < 6; ++i)
        advance(500);
    // The item travels in wParam and the slot in the high word of lParam, so MAKELPARAM(0, 1)
    // names slot 1, where the bridge board sits. No bridge status window is open in this test: the
    // status window has to carry out the commands itself.
    auto item = [&](WORD it) {
        wintest::send(status, TORVM_MENUCOMMAND, it, MAKELPARAM(0, 1));
        wintest::pumpUntilIdle();
        advance(100);
    };
    item(407);
    EXPECT_EQ(sets(oidOf("dot1dStpPortEnable")).size(), 4u);
    EXPECT_EQ(served(oidOf("dot1dStpPortEnable", ".4"), 1), 2);
    item(402);
    ASSERT_EQ(spanna::calls().size(), 1u);
    // The opener is now the status window, where the same command from the bridge window's menu
    // names that window.
    EXPECT_EQ(spanna::calls()[0].opener, status);
    EXPECT_TRUE(wintest::visible(spanna::calls()[0].window));
    // The same item of another slot is no bridge command.
    wintest::send(status, TORVM_MENUCOMMAND, 408, MAKELPARAM(0, 2));
    advance(100);
    // Command 408 would have set the port to 1. The 2 left by command 407 shows that the item of
    // slot 2 changed nothing.
    EXPECT_EQ(served(oidOf("dot1dStpPortEnable", ".4"), 1), 2);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(BridgeStatus, ALostAnswerDoesNotStopTheCycle) {
    HWND w = openBridge();
    ASSERT_TRUE(w);
    // A full cycle must be answered before the silence begins, because the type expected to be
    // kept below comes from it.
    cycle();
    testkit::NoRetries noRetries;
    wintest::setSocketPatience(100);
    // The interface objects go unanswered: the states go on being read.
    ASSERT_NE(hub.control("ignore " + oidOf("ifType")).find("ok"), std::string::npos);
    hub.set(oidOf("dot1dStpPortEnable", ".1") + " i 2");
    // Twelve ticks instead of cycle's two: each port's interface request now has to time out
    // before the next port gets its turn, and port A must come round again to show its new state.
    for (int i = 0; i < 12; ++i)
        advance(kTick);
    EXPECT_EQ(wintest::childText(w, kBrIdStateA), "Disabled") << "port A read again";
    EXPECT_EQ(wintest::childText(w, kBrIdTypeA), "ethernet-csmacd") << "kept from the last answer";
    // Taken before the silence ends, so that the later count proves new requests for port 4 and
    // not old ones.
    const size_t before = count("GetRequest", oidOf("dot1dStpPortState", ".4"), kBridgeCommunity);
    ASSERT_NE(hub.control("ignore none").find("ok"), std::string::npos);
    hub.set(oidOf("dot1dStpPortEnable", ".1") + " i 1");
    for (int i = 0; i < 4; ++i)
        advance(kTick);
    wintest::restoreSocketPatience();
    EXPECT_GT(count("GetRequest", oidOf("dot1dStpPortState", ".4"), kBridgeCommunity), before);
    EXPECT_EQ(wintest::childText(w, kBrIdStateA), "Forwarding");
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(BridgeStatus, ATimerTickDuringACycleStartsNothing) {
    testkit::NoRetries noRetries;
    // The ignored request never gets its answer: a pump waits this long
    // for it, long enough for the other answers of a loaded machine.
    wintest::setSocketPatience(500);
    ASSERT_NE(hub.control("ignore " + oidOf("ifType")).find("ok"), std::string::npos);
    HWND w = openBridge();
    ASSERT_TRUE(w);
    // Port 1's interface request waits for its answer: ticks start nothing.
    const size_t asked = count("GetRequest", oidOf("ifType"), kDeviceCommunity);
    // The interface type is ignored from before the window opens, so the very first request stays
    // open. Exactly one must have been sent for the ticks below to meet a waiting cycle.
    ASSERT_EQ(asked, 1u);
    // The timer messages are sent directly and the clock is not moved, so the waiting request
    // cannot time out between them.
    for (int i = 0; i < 3; ++i)
        wintest::send(w, WM_TIMER, 1);
    wintest::pumpUntilIdle();
    EXPECT_EQ(count("GetRequest", oidOf("ifType"), kDeviceCommunity), asked);
    // Its time-out ends the wait, and the cycle goes on to port 2.
    advance(kTick);
    wintest::restoreSocketPatience();
    EXPECT_GE(count("GetRequest", oidOf("ifType", ".2"), kDeviceCommunity), 1u);
}

TEST_F(BridgeStatus, EndSessionReleasesOnceAndAClosedWindowAsksNothing) {
    HWND w = openBridge();
    ASSERT_TRUE(w);
    cycle();
    EXPECT_EQ(wintest::send(w, WM_QUERYENDSESSION), TRUE);
    // The window still exists after the session's end is announced, but its state, port and comm
    // class are already released and zeroed. The close that follows through kBrIdCancel then finds
    // nothing to release a second time.
    EXPECT_EQ(GetWindowWord(w, kBrWordState), 0);
    EXPECT_EQ(GetWindowWord(w, kBrWordPort), 0);
    EXPECT_EQ(GetWindowLong(w, kBrLongCommClass), 0);
    // Only this window reads the interfaces' types.
    const size_t before = count("GetRequest", oidOf("ifType"), kDeviceCommunity);
    // Fifteen seconds, enough for three ticks of a timer that was still running.
    advance(3 * kTick);
    EXPECT_EQ(count("GetRequest", oidOf("ifType"), kDeviceCommunity), before) << "released: no more polls";
    wintest::command(w, kBrIdCancel);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(w));
    EXPECT_TRUE(IsWindow(status)) << "the status window lives on";
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(BridgeStatus, AddressesOfOtherThanSixBytesAreShownAsFarAsTheyGo) {
    // Switched on before the window opens, so that its first answers already carry the odd
    // lengths.
    ASSERT_NE(hub.control("hostile on").find("ok"), std::string::npos);
    HWND w = openBridge();
    ASSERT_TRUE(w);
    cycle();
    EXPECT_EQ(wintest::childText(w, kBrIdAddressA), "") << "an address of no byte";
    EXPECT_EQ(wintest::childText(w, kBrIdAddressA + 1), "00-00-81-30-00-12") << "eight bytes, cut to six";
    EXPECT_EQ(wintest::childText(w, kBrIdAddressA + 2), "00-00-81-30-00-13");
    // Port D's state shows that the odd addresses of the earlier ports did not stop the cycle.
    EXPECT_EQ(wintest::childText(w, kBrIdStateA + 3), "Broken");
    EXPECT_TRUE(IsWindow(w));
}

// The window's blocks cannot be had: it says so once and nothing is left.
TEST_F(BridgeStatus, WithoutMemoryItSaysCantCreateWindowAndLeavesNothing) {
    // The status window is opened directly, because openBridge expects a bridge window and would
    // report the failure wanted here.
    status = openStatus();
    advance(500);
    const size_t windows = wintest::topLevelWindows().size();
    wintest::clearBoxes();
    // The second allocation from here on fails, so the command must follow at once. The call with
    // 0 after it ends the failing before messages are pumped and before the command is tried
    // again.
    wintest::failNthAllocation(2);  // an allocation of its creation
    wintest::menuCommand(status, 676);
    wintest::failNthAllocation(0);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::findTopLevel(kBridgeStatusClass));
    EXPECT_EQ(wintest::topLevelWindows().size(), windows);
    ASSERT_EQ(wintest::boxTexts(), std::vector<std::string>{"Can't Create Window"});
    EXPECT_EQ(wintest::boxes()[0].caption, "Bridge Status");
    EXPECT_TRUE(IsWindow(status));
    // Memory back, the same command opens it.
    wintest::menuCommand(status, 676);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::findTopLevel(kBridgeStatusClass));
}

TEST_F(BridgeStatus, Picture) {
    // Moves the hub on by 95 seconds before the window asks, so that the picture shows an up time
    // of more than a minute.
    ASSERT_TRUE(hub.advanceMs(95u * 1000u));
    HWND w = openBridge();
    ASSERT_TRUE(w);
    cycle();
    picture(w, "orln-bridge.png");
}

} // namespace
