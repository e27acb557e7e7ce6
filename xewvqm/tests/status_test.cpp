// The bridge status window "XEWVQM Status" against the simulated module:
// opened through XEBRSTATUSCREATE as the platform opens it, its device
// values and port rows checked against snmpget of the same simulator, its
// paging, its commands checked in the hub's PDU log and in the calls SPANNA
// and PELTA record, and the faults of a module with more than 32
// interfaces, of ports that cannot be read and of refused sets.
#include <handylib.h>
#include <pelta.h>
#include <qvalink.h>
#include <peltaread.h>
#include <spanna.h>
#include <spannaread.h>
#include <winmenu.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "handylib/tests/dialog_steps.h"
#include "status.h"
#include "xewvqmtest.h"

namespace xewtest {
namespace {

using namespace xewvqm;

constexpr int kTick = 5000;  // more than the polling timer's interval

class XewStatus : public XewTest {
protected:
    void SetUp() override {
        XewTest::SetUp();
        spanna::clearCalls();
        pelta::clearCalls();
        hubwin::clearRecordedMenus();
    }
    // The window, opened and swept over its ports (twice).
    HWND openSettled() {
        HWND w = openStatus();
        EXPECT_TRUE(w);
        for (int i = 0; i < 4; ++i)
            advance(kTick);
        return w;
    }
    std::vector<std::string> setsOf(const std::string& name) const {
        const std::string prefix = oidOf(name);
        std::vector<std::string> out;
        for (const Pdu& p : requests())
            if (p.type == "SetRequest")
                for (const auto& [oid, value] : p.bindings)
                    if (oid.rfind(prefix, 0) == 0)
                        out.push_back(oid.substr(prefix.size()) + "=" + value + " " + p.community);
        return out;
    }
    // The "Bridge" button's menu as the window tracks it: the state of
    // "Special Database...".
    UINT specialDbState(HWND w) {
        hubwin::clearRecordedMenus();
        hubwin::scriptMenuChoice(0);
        wintest::command(w, kStIdBridge);
        wintest::pumpUntilIdle();
        const auto& menus = hubwin::recordedMenus();
        EXPECT_EQ(menus.size(), 1u);
        if (menus.empty())
            return 0xFFFF;
        const auto& items = menus.back().items;
        auto it = std::find(items.begin(), items.end(), "Special Database...");
        EXPECT_NE(it, items.end());
        return it == items.end() ? 0xFFFF : menus.back().states[size_t(it - items.begin())] & MF_GRAYED;
    }
    // What row r (0 to 3) shows: port number, state, type, speed or address.
    struct Row {
        std::string port, state, type, speed;
    };
    Row row(HWND w, int r) const {
        return {wintest::childText(w, kStIdPort + r), wintest::childText(w, kStIdState + r),
                wintest::childText(w, kStIdType + r), wintest::childText(w, kStIdSpeed + r)};
    }
    // The row a port of the scenario should show, from what the hub serves.
    Row expected(int port) const {
        const std::string i = "." + std::to_string(port);
        static const char* const kStates[] = {"DISABLED", "BLOCKING", "LISTENING", "LEARNING", "FORWARDING"};
        const int64_t state = numberOf(hub.value(oidOf("dot1dStpPortState", i), kCommunity));
        const int64_t type = numberOf(hub.value(oidOf("ifType", i), kCommunity));
        const int64_t speed = numberOf(hub.value(oidOf("ifSpeed", i), kCommunity));
        Row r;
        r.port = std::to_string(port);
        r.state = state >= 1 && state <= 5 ? kStates[state - 1] : "BROKEN";
        r.type = type == 6 ? "Ethernet" : type == 9 ? "Token Ring" : type == 23 ? "WAN" : "Unknown";
        if (type == 23)
            r.speed = speed > 9999 ? std::to_string(speed / 1000) + " Kbps" : std::to_string(speed) + " bps";
        else
            r.speed = kPorts[port - 1].mac;
        return r;
    }
    void expectRow(HWND w, int r, int port) const {
        const Row shown = row(w, r), want = expected(port);
        EXPECT_EQ(shown.port, want.port) << "row " << r;
        EXPECT_EQ(shown.state, want.state) << "port " << port;
        EXPECT_EQ(shown.type, want.type) << "port " << port;
        EXPECT_EQ(shown.speed, want.speed) << "port " << port;
    }
    // Row r shows `port` unknown: its number, the state and type texts of
    // values the window does not know, no speed or address, no icon.
    void expectUnknown(HWND w, int r, int port) const {
        const Row shown = row(w, r);
        EXPECT_EQ(shown.port, std::to_string(port)) << "row " << r;
        EXPECT_EQ(shown.state, "BROKEN") << "port " << port;
        EXPECT_EQ(shown.type, "Unknown") << "port " << port;
        EXPECT_EQ(shown.speed, "") << "port " << port;
        EXPECT_EQ(rowIcon(w, r), 0) << "port " << port;
    }
    WORD rowIcon(HWND w, int r) const { return GetWindowWord(w, kStWordRowIcon + 2 * r); }
    WORD libraryIcon(HWND w, int kind) const { return GetWindowWord(w, kStWordIcons + 2 * kind); }
};

TEST_F(XewStatus, ShowsTheModuleAndItsFirstFourPortsAsTheAgentServesThem) {
    HWND w = openSettled();
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::className(w), kStatusClass);
    EXPECT_EQ(wintest::text(w), "XEWVQM Status");
    EXPECT_EQ(GetParent(w), hostWindow);
    RECT r = {};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, kStatusWidth);
    EXPECT_EQ(r.bottom - r.top, kStatusHeight);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    // The device values.
    EXPECT_EQ(wintest::childText(w, kStIdFirmware), "V2.14");
    EXPECT_EQ(wintest::childText(w, kStIdDate), "12/27/26");
    EXPECT_EQ(wintest::childText(w, kStIdTime), "09:30:15");
    EXPECT_TRUE(wintest::visible(GetDlgItem(w, kStIdDate))) << "shown with the window";
    const std::string upTime = wintest::childText(w, kStIdUpTime);
    EXPECT_EQ(upTime.substr(0, 10), "    0 days") << upTime;
    // The rows: ports 1 to 4, each with its icon by interface kind.
    for (int p = 1; p <= 4; ++p)
        expectRow(w, p - 1, p);
    EXPECT_EQ(rowIcon(w, 0), libraryIcon(w, 0));
    EXPECT_EQ(rowIcon(w, 2), libraryIcon(w, 1)) << "port 3 is token ring";
    EXPECT_NE(libraryIcon(w, 2), 0);
    // Six interfaces: "Next" offered, "Prev" not.
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kStIdNext)));
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kStIdPrev)));
    // Everything with the community the platform gave.
    for (const Pdu& p : requests())
        EXPECT_EQ(p.community, kCommunity) << p.type;
    EXPECT_GE(countRequests(oidOf("xewDbFracToggle")), 2u) << "request 34 restarted on the ticks";
}

TEST_F(XewStatus, NextShowsPortsThreeToSixWithTheWanSpeedsAndPrevComesBack) {
    HWND w = openSettled();
    ASSERT_TRUE(w);
    wintest::command(w, kStIdNext);
    for (int p = 3; p <= 6; ++p)
        expectRow(w, p - 3, p);
    // A T1 line of 1544000 bit/s in Kbps, a 9600 bit/s line in bps.
    EXPECT_EQ(row(w, 2).speed, "1544 Kbps");
    EXPECT_EQ(row(w, 3).speed, "9600 bps");
    EXPECT_EQ(rowIcon(w, 2), libraryIcon(w, 2)) << "WAN";
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kStIdNext)));
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kStIdPrev)));
    // Another "Next" only beeps; the next sweep keeps the page.
    wintest::command(w, kStIdNext);
    advance(kTick);
    expectRow(w, 0, 3);
    wintest::command(w, kStIdPrev);
    for (int p = 1; p <= 4; ++p)
        expectRow(w, p - 1, p);
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kStIdPrev)));
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kStIdNext)));
    EXPECT_TRUE(wintest::boxes().empty());
}

// An interface address of other than six bytes is not taken: the row
// keeps the address it showed.
TEST_F(XewStatus, AnAddressThatIsNotSixBytesLongKeepsThePreviousText) {
    HWND w = openSettled();
    ASSERT_TRUE(w);
    ASSERT_EQ(row(w, 0).speed, "00-00-81-60-00-11");
    ASSERT_EQ(GetWindowWord(w, kStWordIfNumber), kIfNumber);
    // Between sweeps the port being read is 1: its values go to port 1.
    struct {
        uint16_t count;
        uint8_t bytes[8];
    } eight = {8, {0x02, 0x60, 0x8C, 0x11, 0x22, 0x33, 0x44, 0x55}};
    wintest::send(w, kStMsgPortValue, 11, reinterpret_cast<LPARAM>(&eight));
    wintest::send(w, kStMsgPortComplete, kStReqPort, 0);
    EXPECT_EQ(row(w, 0).speed, "00-00-81-60-00-11") << "not 02-60-8C-11-22-33";
    // The sweep goes on and shows the agent's address again.
    advance(kTick);
    advance(kTick);
    EXPECT_EQ(row(w, 0).speed, "00-00-81-60-00-11");
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(XewStatus, SpecialDatabaseIsOfferedOnlyWithNineteenFilters) {
    HWND w = openSettled();
    ASSERT_TRUE(w);
    EXPECT_EQ(servedNumber("vlBridgeSdbEnetTotFtrs"), 19);
    EXPECT_EQ(specialDbState(w), 0u);
    const struct {
        UINT msg;
        uint32_t filters;
        UINT state;
    } steps[] = {{kStMsgSdbValue, 19, 0},
                 {kStMsgSdbValue, 18, MF_GRAYED},
                 {kStMsgSdbValue, 19, 0},
                 {kStMsgSdbEnd, 0, MF_GRAYED}};
    for (const auto& s : steps) {
        if (s.msg == kStMsgSdbValue)
            wintest::send(w, kStMsgSdbValue, 1, reinterpret_cast<LPARAM>(&s.filters));
        else
            wintest::send(w, kStMsgSdbEnd, kStReqSdb, 2);
        EXPECT_EQ(specialDbState(w), s.state) << s.filters;
    }
}

TEST_F(XewStatus, PortsAndTheBridgeAreDisabledAndEnabledInThePduLog) {
    HWND w = openSettled();
    ASSERT_TRUE(w);
    const struct {
        int command;
        std::vector<std::string> sets;
    } cases[] = {
        {kStCmdPortDisable, {".1=INTEGER:2 xew-rw"}},      // row 1
        {kStCmdPortDisable + 3, {".2=INTEGER:1 xew-rw"}},  // row 2: enable
        {kStCmdPortDisable + 6, {".4=INTEGER:2 xew-rw"}},  // row 4
        {kStCmdDisableBridge,
         {".1=INTEGER:2 xew-rw", ".2=INTEGER:2 xew-rw", ".3=INTEGER:2 xew-rw", ".4=INTEGER:2 xew-rw",
          ".5=INTEGER:2 xew-rw", ".6=INTEGER:2 xew-rw"}},
    };
    size_t before = 0;
    for (const auto& c : cases) {
        wintest::menuCommand(w, c.command);
        advance(500);
        const std::vector<std::string> all = setsOf("dot1dStpPortEnable");
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(std::min(before, all.size())), all.end()), c.sets)
            << c.command;
        before = all.size();
    }
    for (int p = 1; p <= kIfNumber; ++p)
        EXPECT_EQ(numberOf(hub.value(oidOf("dot1dStpPortEnable", "." + std::to_string(p)), kCommunity)), 2) << p;
    // The next sweep shows them disabled.
    advance(kTick);
    advance(kTick);
    EXPECT_EQ(row(w, 0).state, "DISABLED");
    wintest::menuCommand(w, kStCmdEnableBridge);
    advance(500);
    EXPECT_EQ(setsOf("dot1dStpPortEnable").size(), before + kIfNumber);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(XewStatus, TheDateAndTimeAreSetFromTheirPrompts) {
    HWND w = openSettled();
    ASSERT_TRUE(w);
    std::string offered;
    dialogsteps::whenIdle({[&](HWND box) { offered = wintest::childText(box, dialogsteps::kEditField); },
                           dialogsteps::type("01/02/27"), dialogsteps::press(IDOK)});
    wintest::command(w, kStIdPopDate);
    advance(500);
    EXPECT_EQ(offered, "12/27/26");
    dialogsteps::whenIdle({dialogsteps::type("10:15:00"), dialogsteps::press(IDOK)});
    wintest::command(w, kStIdPopTime);
    advance(500);
    // A cancelled prompt sets nothing.
    dialogsteps::whenIdle({dialogsteps::type("11:00:00"), dialogsteps::press(IDCANCEL)});
    wintest::command(w, kStIdPopTime);
    advance(500);
    ASSERT_EQ(setsOf("comDeviceDate").size(), 1u);
    ASSERT_EQ(setsOf("comDeviceTime").size(), 1u);
    EXPECT_NE(setsOf("comDeviceDate")[0].find("xew-rw"), std::string::npos);
    EXPECT_NE(served("comDeviceDate").find("\"010227\""), std::string::npos) << served("comDeviceDate");
    EXPECT_NE(served("comDeviceTime").find("\"101500\""), std::string::npos) << served("comDeviceTime");
    advance(kTick);
    advance(kTick);
    EXPECT_EQ(wintest::childText(w, kStIdDate), "01/02/27");
    EXPECT_EQ(wintest::childText(w, kStIdTime), "10:15:00");
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(XewStatus, ItsMenusOpenSpannaAndPeltaWithTheModulesArguments) {
    HWND w = openSettled();
    ASSERT_TRUE(w);
    wintest::menuCommand(w, kStCmdSpanningTree);
    wintest::menuCommand(w, kStCmdFilterDb);
    wintest::menuCommand(w, kStCmdSystemGroup);
    wintest::pumpUntilIdle();
    const auto& calls = spanna::calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].filterDb);
    EXPECT_EQ(calls[0].opener, w);
    EXPECT_EQ(calls[0].instance, library);
    EXPECT_EQ(calls[0].x, 10);
    EXPECT_EQ(calls[0].y, 10);
    EXPECT_EQ(std::vector<uint8_t>(calls[0].ip, calls[0].ip + 4), (std::vector<uint8_t>{127, 0, 0, 1}));
    EXPECT_EQ(calls[0].ports, kIfNumber);
    EXPECT_EQ(calls[0].readIndex, 2);
    EXPECT_EQ(calls[0].setIndex, 2);
    EXPECT_EQ(calls[0].readCommunity, kCommunity);
    EXPECT_TRUE(calls[1].filterDb);
    EXPECT_EQ(calls[1].portNaming, 0);
    EXPECT_EQ(calls[1].readCommunity, kCommunity);
    for (const auto& c : calls) {
        ASSERT_TRUE(c.window);
        EXPECT_TRUE(wintest::visible(c.window)) << "shown";
    }
    EXPECT_EQ(wintest::listLines(calls[0].window, SPANNA_PORTS).size(), size_t(kIfNumber));
    EXPECT_GE(wintest::listLines(calls[1].window, SPANNA_FDB_LIST).size(), 6u);
    ASSERT_EQ(pelta::calls().size(), 1u);
    EXPECT_EQ(pelta::calls()[0].community, kCommunity);
    EXPECT_EQ(pelta::calls()[0].parent, hostWindow);
    EXPECT_TRUE(wintest::visible(pelta::calls()[0].window));
    // A row without a port beeps instead of tracking its menu.
    hubwin::clearRecordedMenus();
    hubwin::scriptMenuChoice(0);
    wintest::command(w, kStIdPort);
    wintest::pumpUntilIdle();
    EXPECT_EQ(hubwin::recordedMenus().size(), 1u) << "row 1 has port 1";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A module of 41 interfaces, 40 of them bridge ports (port 41's spanning
// tree state is noSuchName) and port 7 of type other: the table keeps
// ports 1 to 32, the sweep reads on past the port that fails and starts
// again from port 1, and the failure is told once, not once a sweep.
class XewWideModule : public XewStatus {
protected:
    void SetUp() override {
        std::string extra = "interface index=7 descr=\"Port 7\" type=1 speed=10000000 mac=00-00-81-60-01-07\n";
        for (int p = 8; p <= 41; ++p) {
            char mac[24];
            std::snprintf(mac, sizeof mac, "00-00-81-60-01-%02X", p);
            extra += "interface index=" + std::to_string(p) + " descr=\"Port " + std::to_string(p) +
                     "\" type=6 speed=10000000 mac=" + mac + "\n";
        }
        const std::string bridge = "bridge address=00-00-81-60-00-01 ports=6 ";
        XewTest::startHost({}, scenarioWith(bridge, extra + "bridge address=00-00-81-60-00-01 ports=40 "));
        spanna::clearCalls();
        pelta::clearCalls();
    }
};

TEST_F(XewWideModule, KeepsThirtyTwoPortsReadsOnPastAFailedPortAndTellsItOnce) {
    EXPECT_EQ(numberOf(hub.value(oidOf("ifNumber", ".0"), kCommunity)), 41);
    HWND w = openStatus();
    ASSERT_TRUE(w);
    for (int i = 0; i < 8; ++i)
        advance(kTick);
    // Every port up to 41 is asked; the sweep starts again from port 1.
    EXPECT_GE(countRequests(oidOf("ifType", ".41")), 2u);
    EXPECT_GE(countRequests(oidOf("ifType", ".1")), 2u);
    // One box for the ports that cannot be read, captioned "Bridge Status".
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Reception Failure.");
    EXPECT_EQ(wintest::boxes()[0].caption, "Bridge Status");
    // Row 3 showed port 5 (WAN) and shows port 7 (other) on the next page:
    // no icon, not port 5's.
    wintest::command(w, kStIdNext);
    ASSERT_EQ(rowIcon(w, 2), libraryIcon(w, 2));
    wintest::command(w, kStIdNext);
    EXPECT_EQ(row(w, 2).port, "7");
    EXPECT_EQ(row(w, 2).type, "other");
    EXPECT_EQ(rowIcon(w, 2), 0);
    // Paging stops at the last stored port.
    for (int i = 0; i < 20; ++i)
        wintest::command(w, kStIdNext);
    EXPECT_EQ(GetWindowWord(w, kStWordFirst), 29);
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kStIdNext)));
    EXPECT_EQ(row(w, 0).port, "29");
    EXPECT_EQ(row(w, 3).port, "32");
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(XewStatus, ASilentModuleIsToldOnceAndTheSweepStartsAgainWhenItAnswers) {
    HWND w = openSettled();
    ASSERT_TRUE(w);
    testkit::NoRetries noRetries;
    wintest::setSocketPatience(100);
    ASSERT_NE(hub.control("ignore " + oidOf("ifType")).find("ok"), std::string::npos);
    for (int i = 0; i < 6; ++i)
        advance(kTick);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Device not responding.");
    EXPECT_EQ(wintest::boxes()[0].caption, "Bridge Status");
    ASSERT_NE(hub.control("ignore none").find("ok"), std::string::npos);
    hub.set(oidOf("dot1dStpPortEnable", ".1") + " i 2", "private");
    const size_t before = countRequests(oidOf("ifType", ".6"));
    for (int i = 0; i < 4; ++i)
        advance(kTick);
    wintest::restoreSocketPatience();
    EXPECT_GT(countRequests(oidOf("ifType", ".6")), before) << "the sweep reached port 6 again";
    EXPECT_EQ(row(w, 0).state, "DISABLED");
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

// Port 3 stops answering: its row no longer shows the token ring port it
// read before but an unknown port, the sweep reads on to ports 4 to 6 and
// keeps rows 1 and 2 current, the outage is told once, and port 3's row
// shows its values again when it answers.
TEST_F(XewStatus, ASilentPortShowsItsRowUnknownAndThePollGoesOn) {
    HWND w = openSettled();
    ASSERT_TRUE(w);
    expectRow(w, 2, 3);
    ASSERT_EQ(rowIcon(w, 2), libraryIcon(w, 1));
    testkit::NoRetries noRetries;
    wintest::setSocketPatience(100);
    ASSERT_NE(hub.control("ignore " + oidOf("ifType", ".3")).find("ok"), std::string::npos);
    for (int i = 0; i < 4; ++i)
        advance(kTick);
    expectUnknown(w, 2, 3);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Device not responding.");
    EXPECT_EQ(wintest::boxes()[0].caption, "Bridge Status");
    // The ports after it are read in every sweep, and rows 1 and 2 follow
    // the agent.
    hub.set(oidOf("dot1dStpPortEnable", ".1") + " i 2", "private");
    const size_t port1 = countRequests(oidOf("ifType", ".1")), port6 = countRequests(oidOf("ifType", ".6"));
    for (int i = 0; i < 6; ++i)
        advance(kTick);
    EXPECT_GE(countRequests(oidOf("ifType", ".1")), port1 + 2);
    EXPECT_GE(countRequests(oidOf("ifType", ".6")), port6 + 2) << "the sweep reads on past port 3";
    EXPECT_EQ(row(w, 0).state, "DISABLED");
    expectRow(w, 1, 2);
    expectUnknown(w, 2, 3);
    expectRow(w, 3, 4);
    EXPECT_EQ(wintest::boxes().size(), 1u) << "told once, not once a sweep";
    // Port 3 answers again: its row shows it, with its icon.
    ASSERT_NE(hub.control("ignore none").find("ok"), std::string::npos);
    for (int i = 0; i < 4; ++i)
        advance(kTick);
    wintest::restoreSocketPatience();
    expectRow(w, 2, 3);
    EXPECT_EQ(rowIcon(w, 2), libraryIcon(w, 1));
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

// A module of eight interfaces, six of them bridge ports: interfaces 7 and
// 8 have no spanning tree state, so each of their reads is refused
// (noSuchName). Their rows show unknown, told once, and every sweep goes
// on to port 8 and starts again from port 1.
class XewUnbridgedPorts : public XewStatus {
protected:
    void SetUp() override { startHost({}, unbridgedScenario()); }
};

TEST_F(XewUnbridgedPorts, PortsTheAgentRefusesShowUnknownAndTheSweepGoesOn) {
    HWND w = openStatus();
    ASSERT_TRUE(w);
    for (int i = 0; i < 6; ++i)
        advance(kTick);
    EXPECT_GE(countRequests(oidOf("ifType", ".8")), 2u) << "every sweep reaches port 8";
    EXPECT_GE(countRequests(oidOf("ifType", ".1")), 3u) << "and starts again from port 1";
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Reception Failure.");
    EXPECT_EQ(wintest::boxes()[0].caption, "Bridge Status");
    // The last page: ports 5 and 6 as the agent serves them, 7 and 8
    // unknown (no Ethernet or WAN icon, no address or speed).
    wintest::command(w, kStIdNext);
    wintest::command(w, kStIdNext);
    ASSERT_EQ(GetWindowWord(w, kStWordFirst), 5);
    expectRow(w, 0, 5);
    expectRow(w, 1, 6);
    expectUnknown(w, 2, 7);
    expectUnknown(w, 3, 8);
    // They stay so through the next sweeps, told no more.
    advance(kTick);
    advance(kTick);
    expectRow(w, 1, 6);
    expectUnknown(w, 2, 7);
    expectUnknown(w, 3, 8);
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

// Those refused ports, told once, do not hide a later silence of the
// whole module: it is told too, once, and again after the module has
// answered in between.
TEST_F(XewUnbridgedPorts, AModuleThatFallsSilentIsToldThoughPortsAreRefused) {
    HWND w = openStatus();
    ASSERT_TRUE(w);
    for (int i = 0; i < 4; ++i)
        advance(kTick);
    ASSERT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    auto outage = [&] {
        const testkit::NoRetries quick;
        wintest::setSocketPatience(100);
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        for (int i = 0; i < 6; ++i)
            advance(kTick);
        ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
        wintest::restoreSocketPatience();
        for (int i = 0; i < 4; ++i)
            advance(kTick);
    };
    outage();
    EXPECT_EQ(wintest::boxTexts(), (std::vector<std::string>{"Reception Failure.", "Device not responding."}));
    outage();
    EXPECT_EQ(wintest::boxTexts(), (std::vector<std::string>{"Reception Failure.", "Device not responding.",
                                                              "Device not responding."}));
    for (const hubwin::RecordedBox& b : wintest::boxes())
        EXPECT_EQ(b.caption, "Bridge Status");
    expectRow(w, 0, 1);
}

TEST_F(XewStatus, RefusedSetsAreToldOnceACommand) {
    deviceCommunity = kReadOnlyCommunity;
    HWND w = openSettled();
    ASSERT_TRUE(w);
    wintest::menuCommand(w, kStCmdDisableBridge);
    advance(1000);
    ASSERT_EQ(wintest::boxes().size(), 1u) << "six refusals, one box";
    EXPECT_EQ(wintest::boxes()[0].text, "Set Failed.");
    EXPECT_EQ(wintest::boxes()[0].caption, "Bridge Status");
    EXPECT_EQ(setsOf("dot1dStpPortEnable").size(), size_t(kIfNumber));
    EXPECT_EQ(numberOf(hub.value(oidOf("dot1dStpPortEnable", ".1"), kCommunity)), 1) << "refused";
    // The next command is told again.
    wintest::menuCommand(w, kStCmdPortDisable);
    advance(1000);
    EXPECT_EQ(wintest::boxes().size(), 2u);
}

TEST_F(XewStatus, TheEndOfASessionReleasesOnceAndAClosedWindowAsksNothing) {
    HWND w = openSettled();
    ASSERT_TRUE(w);
    // The window holds its reference to the platform's device until then.
    char held[32] = {};
    EXPECT_EQ(QVLGETCMTYNAME(w, 1, held), QVL_OK);
    EXPECT_STREQ(held, kCommunity);
    EXPECT_EQ(wintest::send(w, WM_QUERYENDSESSION), TRUE);
    EXPECT_EQ(QVLGETCMTYNAME(w, 1, held), QVL_NO_REFERENCE) << "the reference is dropped";
    EXPECT_EQ(GetWindowWord(w, kStWordState), 0);
    EXPECT_EQ(GetWindowWord(w, kStWordPorts), 0);
    EXPECT_EQ(GetWindowLong(w, kStLongCommClass), 0);
    const size_t after = countRequests(oidOf("ifType"));
    advance(kTick);
    advance(kTick);
    EXPECT_EQ(countRequests(oidOf("ifType")), after) << "released: nothing more asked";
    // A second end of session and the window's destruction find nothing
    // more to free.
    EXPECT_EQ(wintest::send(w, WM_QUERYENDSESSION), TRUE);
    wintest::command(w, kStIdCancel);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(w));
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(XewStatus, WithoutMemoryItSaysCantCreateWindowAndLeavesNothing) {
    wintest::failNthAllocation(2);
    HWND w = openStatus(false);
    wintest::failNthAllocation(0);
    EXPECT_FALSE(w);
    ASSERT_GE(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Can't Create Window");
    EXPECT_EQ(wintest::boxes()[0].caption, "XEWVQM Status");
    EXPECT_FALSE(wintest::findTopLevel(kStatusClass));
}

TEST_F(XewStatus, Picture) {
    HWND w = openSettled();
    ASSERT_TRUE(w);
    picture(w, "xewvqm-status.png");
}

} // namespace
} // namespace xewtest
