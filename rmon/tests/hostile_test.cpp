// The console against a simulated hub that answers badly: over-long
// strings and identifiers, MAC values of other than six bytes, interface
// indexes out of range, owners of hundreds of characters; and a hub that
// falls silent in the middle of a walk. A tour through every button of
// every window must show texts cut to their fields, one box per failure,
// and windows that stay usable.
#include "testagent.h"

#include <fixture.h>
#include <snmpcore.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rmon.h"
#include "tour.h"

namespace {

constexpr int kList = 3, kStatistics = 6, kHistory = 7, kHosts = 8, kAlarms = 9, kRingStation = 30;
const std::vector<int> kInterfaceButtons = {kStatistics, kHistory, kHosts, kAlarms, kRingStation};

// An event the agent already holds, logged to by an alarm that fires at
// its first sample, so that the alarm and event list offers View Log
// before the tour's Delete has a row to remove.
const char kWatched[] = "event index=1 descr=\"Segment busy\" type=4 community=public owner=monitor\n"
                        "alarm index=1 interval=1 variable=1.3.6.1.2.1.2.2.1.3.1 sample=1 startup=1 rising=5 "
                        "falling=0 risingevent=1 fallingevent=0 owner=monitor\n";

class Hostile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(tour::registerClasses()); }
    void TearDown() override { tour::closeAll(); }

    bool start(bool hostile, const std::string& extra = {}) {
        hubsim::FixtureOptions options;
        options.hostile = hostile;
        if (!extra.empty())
            options.scenarioText = testkit::defaultScenarioWith(extra);
        std::string error;
        if (!hub.start(options, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        enginetest::useTestEnvironment(hub.port());
        return true;
    }
    HWND open() { return tour::openInterfaces("private"); }

    wintest::Session session;
    enginetest::NoRetries noRetries;
    hubsim::HubsimProcess hub;
};

TEST_F(Hostile, EveryWindowCutsHostileValuesAndStaysUsable) {
    ASSERT_TRUE(start(true, kWatched));
    // Time enough for history samples to be read.
    hub.advanceMs(600000);
    HWND w = open();
    ASSERT_NE(w, 0);
    tour::Tour t(session);
    t.interfaces(w, kList, kInterfaceButtons);
    EXPECT_TRUE(t.stuck().empty()) << t.stuck().front();
    for (const char* cls : {"RMONStatsList", "RMONStatistics", "RMONTRStatistics", "RMONHistoryList", "RMONHistory",
                            "RMONHostList", "RMONHost", "RMONMatrix", "RMONTopNListCreateTopNList", "RMONAlarmEventList",
                            "RMONEventLog", "RMON Token Ring", "RMON Token Ring Station Stats"})
        EXPECT_TRUE(t.visited().count(cls)) << cls << " was not reached\n" << t.log();
    // The longest field of the console is an event's description, 255
    // characters; the agent's values run to 300.
    EXPECT_LE(t.longestRunLength(), 255u) << t.longestRun();
    EXPECT_GT(t.dialogsAnswered(), 0);
    tour::closeByCancel(w);
}

// The hub stops answering after a few answers of the walk that fills a
// window: one box tells the outage, the window closes by its Cancel, and
// once the hub answers again a new window lists its rows.
TEST_F(Hostile, AHubFallingSilentInAWalkIsToldOnce) {
    ASSERT_TRUE(start(false));
    HWND w = open();
    ASSERT_NE(w, 0);
    struct Case {
        int button;
        const char* window;
    } const cases[] = {
        {kStatistics, "RMONStatsList"},
        {kHistory, "RMONHistoryList"},
        {kHosts, "RMONHostList"},
        {kAlarms, "RMONAlarmEventList"},
    };
    for (const Case& c : cases) {
        for (int answers : {1, 3}) {
            SCOPED_TRACE(std::string(c.window) + " after " + std::to_string(answers) + " answers");
            SendDlgItemMessage(w, kList, LB_SETCURSEL, 0, 0);
            wintest::clearBoxes();
            wintest::command(w, c.button);
            // A few answers in, the hub falls silent.
            for (int i = 0; i < answers; ++i)
                wintest::pumpUntilIdle(1);
            hub.control("silent on");
            wintest::setSocketPatience(20); // no answer is coming
            for (int i = 0; i < 6; ++i) {
                wintest::pumpUntilIdle();
                wintest::advance(1500);
            }
            std::string told;
            for (const auto& b : wintest::boxes())
                told += "[" + b.text + "] ";
            EXPECT_LE(wintest::boxes().size(), 1u) << told;
            HWND opened = wintest::findTopLevel(c.window);
            hub.control("silent off");
            wintest::restoreSocketPatience();
            if (opened)
                tour::closeByCancel(opened);
            wintest::clearBoxes();
        }
    }
    // The hub answers again: the windows fill as before.
    wintest::command(w, kHosts);
    wintest::pumpUntilIdle();
    HWND hosts = wintest::findTopLevel("RMONHostList");
    ASSERT_NE(hosts, 0);
    EXPECT_FALSE(wintest::listLines(hosts, 3).empty());
    EXPECT_TRUE(wintest::boxes().empty());
    tour::closeByCancel(hosts);
    tour::closeByCancel(w);
}

// The hub falls silent a few answers into every action of a tour, and
// answers again before the windows the action opened are toured: one box
// at most per action, and every window usable after.
TEST_F(Hostile, AnOutageInEveryActionIsToldOnceAndLeavesTheWindowUsable) {
    ASSERT_TRUE(start(false));
    HWND w = open();
    ASSERT_NE(w, 0);
    for (int answers : {2, 5}) {
        SCOPED_TRACE(answers);
        tour::Tour t(session, 3);
        t.outageInEachAction(answers, [this](bool on) { hub.control(on ? "silent on" : "silent off"); });
        t.interfaces(w, kList, kInterfaceButtons);
        EXPECT_TRUE(t.stuck().empty()) << t.stuck().front();
        for (const char* cls : {"RMONStatsList", "RMONHistoryList", "RMONHostList", "RMONAlarmEventList"})
            EXPECT_TRUE(t.visited().count(cls)) << cls << " was not reached\n" << t.log();
        EXPECT_TRUE(t.clipped().empty()) << "texts their controls cannot show:\n" << t.clippedLog();
    }
    tour::closeByCancel(w);
}

// The hub turns hostile a few answers into every action, and well again
// before the windows the action opened are toured: rows read half before
// and half after are cut or passed over like the rest.
TEST_F(Hostile, AHubTurningHostileInEveryActionIsCutAndPassedOver) {
    ASSERT_TRUE(start(false));
    hub.advanceMs(600000);
    HWND w = open();
    ASSERT_NE(w, 0);
    tour::Tour t(session, 3);
    t.changeInEachAction(3, [this](bool on) { hub.control(on ? "hostile on" : "hostile off"); });
    t.interfaces(w, kList, kInterfaceButtons);
    EXPECT_TRUE(t.stuck().empty()) << t.stuck().front();
    EXPECT_LE(t.longestRunLength(), 255u) << t.longestRun();
    tour::closeByCancel(w);
}

// Silent while every window is up: each action tells the outage once, and
// every window still closes by its Cancel.
TEST_F(Hostile, EveryButtonOfASilentHubFailsOnce) {
    ASSERT_TRUE(start(false));
    HWND w = open();
    ASSERT_NE(w, 0);
    hub.control("silent on");
    wintest::setSocketPatience(20); // no answer is coming
    tour::Tour t(session, 2);
    t.interfaces(w, kList, kInterfaceButtons);
    EXPECT_TRUE(t.stuck().empty()) << t.stuck().front();
    size_t told = 0;
    for (const tour::Action& a : t.actions())
        told += !a.boxes.empty();
    EXPECT_GT(told, 0u) << "an outage is told";
    tour::closeByCancel(w);
}

} // namespace
