// The chassis-side windows on hubsim's token ring module: ring port status
// ("Ring Port Status") and device information ("Network Information"):
// what they show against snmpget of the same module, their sets in the
// hub's PDU log, the pass of the device information window, and their
// failures.
#include <handylib.h>
#include <pollkit.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ringtest.h"

namespace {

const std::string kRingPort = ringtest::kP + ".4.6.1."; // .column.board.port

// The module's scenario with ring port 2.1's media as given (2 STP, 3
// fibre, or 1, a value the MIB does not name) and the station ports of
// boards 2 and 3 in the admin and link states given.
std::string portScenario(int media, int admin = 2, int link = 2) {
    std::string s = loopmontest::moduleScenario();
    const std::string ringPort = "media2.1:2:2-3";
    if (const size_t at = s.find(ringPort); at != std::string::npos)
        s.replace(at, ringPort.size(), "media2.1:" + std::to_string(media) + (media < 2 ? ":1-3" : ":2-3"));
    const std::string stationPorts = "portstate=admin:2:1-2,link:2";
    if (const size_t at = s.find(stationPorts); at != std::string::npos)
        s.replace(at, stationPorts.size(),
                  "portstate=admin:" + std::to_string(admin) + ":1-2,link:" + std::to_string(link));
    return s;
}

class PortWindows : public ringtest::RingWindowTest {
protected:
    std::string scenario() const override { return portScenario(2); }
    HWND openRingPort(HWND from, WORD port = 1, WORD side = 1) {
        auto create = exported<hubplatform::RingPortStatusCreate>("LOOPMON_TRRINGPORTSTATUSCREATE");
        return create ? create(from, 0, 30, 40, 2, port, side, &agent, ringtest::kChassisCommunity) : 0;
    }
    HWND openDeviceInfo(HWND from) {
        auto create = exported<hubplatform::CallerXYCreate>("LOOPMON_DEVICEINFOCREATE");
        return create ? create(from, 0, 30, 40, &agent, ringtest::kChassisCommunity) : 0;
    }
    std::vector<std::string> portSets() const { return received("SetRequest", kRingPort); }
};

// ---- Ring port status --------------------------------------------------------

TEST_F(PortWindows, RingPortShowsMediaPhantomCurrentAndTheLastWireFault) {
    HWND w = openRingPort(caller);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::className(w), "Loopmon_TRRingPortStatus");
    EXPECT_EQ(wintest::text(w), "Ring Port Status");
    EXPECT_FALSE(wintest::visible(w)) << "the create function does not show its window";
    EXPECT_EQ(GetWindow(w, GW_OWNER), host);
    ShowWindow(w, SW_SHOW);
    // The first answered poll is shown: no second poll is waited for.
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::childText(w, 201), "2");
    EXPECT_EQ(wintest::childText(w, 203), "1 Ring In ");
    EXPECT_EQ(ringNumber(kRingPort + "5.2.1"), 2);
    EXPECT_TRUE(IsDlgButtonChecked(w, 207)) << "STP";
    EXPECT_TRUE(IsDlgButtonChecked(w, 210)) << "Activate";
    EXPECT_TRUE(wintest::enabled(wintest::child(w, 211)));
    TimeFields t{};
    HANDYSPLITTIME(HANDYGETTIME() - 3600, &t);
    char expected[40];
    std::snprintf(expected, sizeof expected, "%2.2u/%2.2u/%2.2u  %2.2u:%2.2u", t.month, t.day, t.year, t.hour,
                  t.minute);
    EXPECT_EQ(wintest::childText(w, 205), expected);
    const std::vector<std::string> gets = received("GetRequest", "community=\"ring-rw\"");
    EXPECT_TRUE(std::any_of(gets.begin(), gets.end(), [](const std::string& g) {
        return g.find(kRingPort + "3.2.1=NULL " + kRingPort + "4.2.1=NULL " + kRingPort + "5.2.1=NULL") !=
               std::string::npos;
    })) << "the three objects at board 2, ring port 1, with the ring's community";
    picture(w, "loopmon-ringport.png");

    // OK without a change sends nothing.
    wintest::command(w, 212);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(portSets().empty());
    // Fibre and Deactivate: both sets, and the agent's values come back.
    wintest::command(w, 208);
    wintest::command(w, 211);
    wintest::command(w, 212);
    wintest::pumpUntilIdle();
    EXPECT_EQ(portSets().size(), 2u);
    EXPECT_EQ(ringNumber(kRingPort + "5.2.1"), 3);
    EXPECT_EQ(ringNumber(kRingPort + "4.2.1"), 3);
    poll();
    EXPECT_TRUE(IsDlgButtonChecked(w, 208));
    EXPECT_FALSE(wintest::enabled(wintest::child(w, 210))) << "a fibre port has no phantom current to set";
    EXPECT_TRUE(wintest::boxes().empty());
}

// What the window draws: before the module answers, neither media nor
// phantom current is checked and no fault time is written; the first answer
// is drawn at once, and the next poll, which reads the same values, draws
// nothing else.
TEST_F(PortWindows, RingPortDrawsItsFirstAnsweredPoll) {
    HWND w = openRingPort(caller);
    ASSERT_TRUE(w);
    ShowWindow(w, SW_SHOW);
    const std::string before = hub.workDir() + "/ringport-before.png";
    const std::string first = hub.workDir() + "/ringport-first.png";
    const std::string next = hub.workDir() + "/ringport-next.png";
    ASSERT_TRUE(hubwin::saveWindowPng(w, before)) << "taken with the first poll still in flight";
    EXPECT_FALSE(IsDlgButtonChecked(w, 207));
    EXPECT_EQ(wintest::childText(w, 205), "");
    wintest::pumpUntilIdle();
    ASSERT_TRUE(hubwin::saveWindowPng(w, first));
    poll();
    ASSERT_TRUE(hubwin::saveWindowPng(w, next));
    EXPECT_FALSE(hubwin::comparePng(first, before, 0, 0.0).matches) << "the first answer changes the picture";
    const hubwin::PngComparison again = hubwin::comparePng(next, first, 0, 0.0);
    EXPECT_TRUE(again.comparable) << again.error;
    EXPECT_EQ(again.differing, 0) << "the second poll draws what the first already showed";
}

TEST_F(PortWindows, RingPortTextByPortNumberAndSide) {
    const struct {
        WORD port, side;
        const char* text;
    } cases[] = {{1, 1, "1 Ring In "}, {2, 1, "2 Ring Out"}, {2, 0, "2 Ring In "}, {1, 0, "1 Ring Out"},
                 {3, 7, "3 Ring In "}};
    for (const auto& c : cases) {
        HWND w = openRingPort(caller, c.port, c.side);
        ASSERT_TRUE(w);
        EXPECT_EQ(wintest::childText(w, 203), c.text) << c.port << " " << c.side;
        DestroyWindow(w);
    }
}

TEST_F(PortWindows, RingPortOkRightAfterAnUnconfirmedChangeSendsItAgain) {
    HWND w = openRingPort(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    wintest::command(w, 208);
    wintest::command(w, 212);
    wintest::command(w, 212);
    wintest::pumpUntilIdle();
    EXPECT_EQ(received("SetRequest", kRingPort + "5.").size(), 2u);
}

class FibrePort : public PortWindows {
protected:
    std::string scenario() const override { return portScenario(3); }
};

TEST_F(FibrePort, DisablesThePhantomCurrentAndOkSendsNothingOfIt) {
    HWND w = openRingPort(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(IsDlgButtonChecked(w, 208));
    EXPECT_FALSE(wintest::enabled(wintest::child(w, 210)));
    EXPECT_FALSE(wintest::enabled(wintest::child(w, 211)));
    wintest::command(w, 212);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(received("SetRequest", kRingPort + "4.").empty()) << "a disabled group sends nothing";
}

class UnknownMediaPort : public PortWindows {
protected:
    std::string scenario() const override { return portScenario(1); }
};

TEST_F(UnknownMediaPort, OkSendsNoMediaTheUserNeverChose) {
    HWND w = openRingPort(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::enabled(wintest::child(w, 207)));
    EXPECT_FALSE(wintest::enabled(wintest::child(w, 208)));
    wintest::command(w, 212);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(received("SetRequest", kRingPort + "5.").empty());
}

TEST_F(PortWindows, RingPortSilentModuleOneBoxAndACallerWithoutReference) {
    HWND w = openRingPort(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    silence(4);
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Ring Port Status: Reception Failure."});
    EXPECT_TRUE(wintest::exists(w));
    speakAgain();
    wintest::clearBoxes();
    HWND other = unreferencedCaller();
    EXPECT_EQ(openRingPort(other), HWND(0));
    ASSERT_FALSE(wintest::boxes().empty());
    EXPECT_EQ(wintest::boxes()[0].text, "Can't Create Window.");
}

// ---- Device information ------------------------------------------------------

TEST_F(PortWindows, DeviceInformationShowsTheNetworkAfterOnePass) {
    HWND w = openDeviceInfo(caller);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::className(w), "Loopmon_DeviceInfo");
    EXPECT_EQ(wintest::text(w), "Network Information");
    EXPECT_FALSE(wintest::visible(w));
    ShowWindow(w, SW_SHOW);
    wintest::pumpUntilIdle();
    poll();
    EXPECT_EQ(wintest::childText(w, 201), "Ring-1");
    EXPECT_EQ(wintest::childText(w, 210), "1");
    EXPECT_EQ(wintest::childText(w, 212), "1");
    // The module itself, then the token ring boards of slots 2 and 3; the
    // Ethernet board of slot 4 stops the count.
    EXPECT_EQ(wintest::childText(w, 203), "3");
    EXPECT_EQ(wintest::childText(w, 205), std::to_string(ringNumber(ringtest::kP + ".4.2.1.3.0") +
                                                         ringNumber(ringtest::kP + ".4.2.1.4.0")));
    EXPECT_EQ(wintest::childText(w, 207), "10");
    EXPECT_EQ(wintest::childText(w, 209), "8") << "admin 2 with link 2: inserted";
    EXPECT_FALSE(wintest::enabled(wintest::child(w, 213)));
    EXPECT_FALSE(wintest::enabled(wintest::child(w, 214)));
    EXPECT_TRUE(wintest::boxes().empty());
    // The chassis walks take index 2's community, the ring's index 11's.
    for (const std::string& get : received("GetNextRequest", ".1.3.6.1.4.1.64999.1"))
        if (get.find("community=\"ring-rw\"") != std::string::npos)
            EXPECT_EQ(get.find(ringtest::kP + ".4."), std::string::npos) << get;
    picture(w, "loopmon-deviceinfo.png");

    // Next changes nothing on screen until the next pass.
    wintest::command(w, 214);
    EXPECT_EQ(wintest::childText(w, 210), "1");

    // Renaming writes the name where it is read.
    answerPrompt("Ring-East");
    wintest::command(w, 301);
    wintest::pumpUntilIdle();
    EXPECT_EQ(ring(ringtest::kP + ".4.2.1.2.0"), "STRING: \"Ring-East\"");
    EXPECT_EQ(wintest::childText(w, 201), "Ring-East");
}

class PortsNotInserted : public PortWindows {
protected:
    std::string scenario() const override { return portScenario(2, 1, 1); }
};

TEST_F(PortsNotInserted, AdminOneWithLinkOneDoesNotCount) {
    HWND w = openDeviceInfo(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    poll();
    EXPECT_EQ(wintest::childText(w, 209), "0");
}

class TwoNetworks : public PortWindows {
protected:
    std::string scenario() const override {
        std::string s = portScenario(2);
        const std::string net = "component id=2 type=3 descr=\"Token ring network\"\n";
        s.insert(s.find(net) + net.size(), "component id=3 type=3 descr=\"Token ring network 2\"\n");
        return s;
    }
};

TEST_F(TwoNetworks, OnlyTheFirstIsOfferedAndPreviousNextStayDisabled) {
    HWND w = openDeviceInfo(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    poll();
    poll();
    EXPECT_EQ(wintest::childText(w, 210), "1");
    EXPECT_EQ(wintest::childText(w, 212), "1");
    EXPECT_FALSE(wintest::enabled(wintest::child(w, 213)));
    EXPECT_FALSE(wintest::enabled(wintest::child(w, 214)));
}

TEST_F(PortWindows, DeviceInformationSilentModuleOneBoxThenPassesResume) {
    HWND w = openDeviceInfo(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    poll();
    silence(4);
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Network Information: Reception Failure."});
    speakAgain();
    poll();
    poll();
    EXPECT_EQ(wintest::childText(w, 209), "8") << "the passes went on";
    EXPECT_EQ(wintest::boxes().size(), 1u);
    wintest::command(w, 216);
    EXPECT_FALSE(wintest::exists(w));
}

// Both windows are refused for a caller that holds no reference, with
// QVALINK's reason, rather than polling with a community it does not give.
TEST_F(PortWindows, ACallerWithoutAReferenceGetsNeitherWindow) {
    char reason[256];
    QVLTRANSLATEERROR(QVL_OPENER_NO_REFERENCE, reason, 255);
    HWND other = unreferencedCaller();
    const std::vector<std::string> want = {"Can't Create Window.", reason};
    wintest::clearBoxes();
    EXPECT_EQ(openRingPort(other), HWND(0));
    EXPECT_EQ(boxTexts(), want) << "ring port status";
    wintest::clearBoxes();
    EXPECT_EQ(openDeviceInfo(other), HWND(0));
    EXPECT_EQ(boxTexts(), want) << "device information";
    EXPECT_TRUE(received("GetRequest", ringtest::kP).empty()) << "neither window polled";
}

} // namespace
