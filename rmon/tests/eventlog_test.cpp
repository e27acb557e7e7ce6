// The event log window against the simulated hub: alarms fire at the first
// sample and log to their events; each window lists one event's entries.
#include "testagent.h"

#include <fixture.h>
#include <pollkit.h>
#include <snmpcore.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <cstring>
#include <string>
#include <vector>

#include "rmon.h"

namespace {

// A silent agent is given up after one attempt, so that the test does not
// wait out the engine's retries.
using enginetest::NoRetries;

constexpr int kList = 3, kTitle = 5;
const char kEmpty[] = "-------Event Log Table Empty----------------";
// 12:00 UTC on the first of January 2027: the same date in any time zone
// of the world.
constexpr uint32_t kStart = 1798804800;

// Events 2 and 5 log nothing; 3 gets two entries and 4 one, from alarms on
// ifType (6), above their rising threshold at the first sample.
const char kScenario[] = "community name=public access=read\n"
                         "community name=private access=write\n"
                         "interface index=1 descr=\"Segment\" type=6 mac=00-00-81-00-00-01\n"
                         "component id=2 type=6 admin=3 descr=\"RMON probe\" ro=public rw=private\n"
                         "event index=2 descr=\"quiet\" type=2 owner=t\n"
                         "event index=3 descr=\"three\" type=2 owner=t\n"
                         "event index=4 descr=\"four\" type=2 owner=t\n"
                         "event index=5 descr=\"last\" type=2 owner=t\n"
                         "alarm index=1 interval=1 variable=1.3.6.1.2.1.2.2.1.3.1 sample=1 startup=1 rising=5 "
                         "falling=0 risingevent=3 fallingevent=0 owner=t\n"
                         "alarm index=2 interval=1 variable=1.3.6.1.2.1.2.2.1.3.1 sample=1 startup=1 rising=5 "
                         "falling=0 risingevent=3 fallingevent=0 owner=t\n"
                         "alarm index=3 interval=1 variable=1.3.6.1.2.1.2.2.1.3.1 sample=1 startup=1 rising=5 "
                         "falling=0 risingevent=4 fallingevent=0 owner=t\n";

std::vector<std::string> listLines(HWND hwnd) { return wintest::listLines(hwnd, kList); }

class EventLog : public ::testing::Test {
protected:
    void SetUp() override {
        rmon::g_instance = GetModuleHandle(nullptr);
        WNDCLASS known = {};
        if (!GetClassInfo(rmon::g_instance, "RMONInterfaces", &known))
            ASSERT_TRUE(rmon::RegisterClasses(rmon::g_instance)); // once per process, whichever suite is first
        hubsim::FixtureOptions options;
        options.scenarioText = kScenario;
        std::string error;
        ASSERT_TRUE(hub.start(options, error)) << error;
        enginetest::useTestEnvironment(hub.port());
        ASSERT_TRUE(hub.advanceMs(3000));
        std::memset(&record, 0, sizeof record);
        const uint8_t ip[4] = {127, 0, 0, 1};
        std::memcpy(record.agent.ip, ip, 4);
        std::strcpy(record.community, "public");
        std::strcpy(record.probe.rwCommunity, "private");
        STARTDB();
    }
    void TearDown() override {
        wintest::pumpUntilIdle();
        STOPDB();
    }
    HWND open(int32_t event) {
        HWND w = rmon::CreateEventLog(0, rmon::g_instance, event, "Log for Event # 3", kStart, 10, 60, &record);
        if (w)
            ShowWindow(w, SW_SHOW);
        wintest::pumpUntilIdle();
        return w;
    }

    wintest::Session session;
    hubsim::HubsimProcess hub;
    rmon::DeviceRecord record;
};

TEST_F(EventLog, ListsOneEventsEntriesWithTheirDates) {
    HWND w = open(3);
    ASSERT_NE(w, 0);
    EXPECT_EQ(wintest::text(w), "Event Log");
    EXPECT_EQ(wintest::childText(w, kTitle), "Log for Event # 3");
    const auto lines = listLines(w);
    ASSERT_EQ(lines.size(), 2u) << "the walk stops at event 4's entries";
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i].rfind(std::to_string(i + 1) + "    \t  01/01/27 at ", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find("\t  rising alarm "), std::string::npos) << lines[i];
    }
    EXPECT_TRUE(wintest::boxes().empty());
    DestroyWindow(w);
}

TEST_F(EventLog, AnEventWithoutEntriesSaysSoWhereverItsLogEnds) {
    // Event 2's log is followed by event 3's entries; event 5's by the end
    // of the table.
    for (int32_t event : {2, 5}) {
        HWND w = open(event);
        ASSERT_NE(w, 0);
        EXPECT_EQ(listLines(w), std::vector<std::string>{kEmpty}) << event;
        DestroyWindow(w);
    }
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(EventLog, ASilentProbeIsAReceptionFailureNotAnEmptyLog) {
    NoRetries once;
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    wintest::setSocketPatience(100); // no answer is coming
    HWND w = open(3);
    ASSERT_NE(w, 0);
    for (int i = 0; i < 10 && wintest::boxes().empty(); ++i)
        wintest::advance(30000);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Reception Failure.");
    EXPECT_TRUE(listLines(w).empty());
    DestroyWindow(w);
    hub.control("silent off");
}

} // namespace
