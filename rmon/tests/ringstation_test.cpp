// The ring station window against the simulated hub: the control row,
// the stations in ring order, Refresh, and an address of the wrong length.
#include "testagent.h"

#include <fixture.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "rmon.h"

namespace {

// Checks the token ring window, and the station statistics window opened from it, against a
// simulated hub started for each test. The fixture starts the hub, points the console at its port
// and reaches the ring window through the interfaces window, so a test begins with the control row
// and the station list already read. Tests then press buttons, move the console's clock or switch
// the hub's behaviour, and compare the texts of the controls. Waiting is done by pumping until
// idle, except with a silent hub, where the clock is advanced instead.
constexpr int kList = 3, kRingStationButton = 30;
constexpr int kIfText = 4, kTotal = 6, kActive = 8, kState = 10, kChanges = 12, kMonitor = 18, kOrder = 19,
              kRefresh = 23, kStationStats = 26, kStationConfig = 27;

std::vector<std::string> lines(HWND hwnd, int id) { return wintest::listLines(hwnd, id); }

class RingStation : public ::testing::Test {
protected:
    // Window classes belong to the process, so the static flag has them registered once for all
    // the tests. It is set after the assertion, so a failed registration is tried again by the
    // next test.
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            rmon::g_instance = GetModuleHandle(nullptr);
            ASSERT_TRUE(rmon::RegisterClasses(rmon::g_instance));
            registered = true;
        }
    }
    // Returns the ring window, or 0 when a step on the way failed. Text in extra is added to the
    // default scenario; an empty one leaves the scenario option untouched.
    HWND open(bool hostile, const std::string& extra = "") {
        hubsim::FixtureOptions options;
        if (!extra.empty())
            options.scenarioText = testkit::defaultScenarioWith(extra);
        std::string error;
        if (!hub.start(options, error)) {
            ADD_FAILURE() << error;
            return 0;
        }
        // Switched on before the console opens a window, so that its first readings already meet
        // the hostile answers.
        if (hostile)
            hub.control("hostile on");
        // This has to follow the start of the hub, which is what gives the port.
        enginetest::useTestEnvironment(hub.port());
        interfaces = rmon::CreateInterfacesWindow(0, rmon::g_instance, 0, 0, "127.0.0.1 public OV");
        if (!interfaces)
            return 0;
        ShowWindow(interfaces, SW_SHOW);
        wintest::pumpUntilIdle();
        SendDlgItemMessage(interfaces, kList, LB_SETCURSEL, 2, 0); // the ring interface
        wintest::command(interfaces, kRingStationButton);
        wintest::pumpUntilIdle();
        return wintest::findTopLevel("RMON Token Ring");
    }
    // Also runs when open gave up early, with interfaces still 0. The fixture's members are
    // destroyed after it, so these windows go while the hub they read from is still there.
    void TearDown() override {
        if (HWND w = wintest::findTopLevel("RMON Token Ring"))
            DestroyWindow(w);
        if (interfaces && wintest::exists(interfaces))
            DestroyWindow(interfaces);
    }

    wintest::Session session;
    hubsim::HubsimProcess hub;
    HWND interfaces = 0;
};

TEST_F(RingStation, ShowsTheControlRowAndListsTheStationsInRingOrder) {
    HWND w = open(false);
    ASSERT_NE(w, 0);
    EXPECT_EQ(wintest::text(w), "RMON Token Ring ");
    EXPECT_EQ(wintest::childText(w, kIfText), "Token ring 1");
    EXPECT_EQ(wintest::childText(w, kTotal), "3");
    EXPECT_EQ(wintest::childText(w, kActive), "3");
    EXPECT_EQ(wintest::childText(w, kChanges), "1");
    EXPECT_FALSE(wintest::childText(w, kState).empty());
    EXPECT_EQ(wintest::childText(w, kMonitor), "00-00-81-00-03-01");
    const std::vector<std::string> ring = {"1    \t 00-00-81-00-03-01", "2    \t 00-00-81-00-03-02",
                                           "3    \t 00-00-81-00-03-03"};
    EXPECT_EQ(lines(w, kOrder), ring);
    EXPECT_EQ(SendDlgItemMessage(w, kOrder, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kStationStats)));
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kRefresh)));
    EXPECT_FALSE(wintest::enabled(wintest::child(w, kStationConfig)));

    // The timer reads the row again; an unchanged order is not walked again.
    SendDlgItemMessage(w, kOrder, LB_SETCURSEL, 2, 0);
    // The third line, selected above, serves as a marker. Filling the list puts the selection back
    // on the first line, as the check after Refresh shows, so a selection still at 2 means the
    // stations were not read again.
    wintest::advance(10001);
    EXPECT_EQ(SendDlgItemMessage(w, kOrder, LB_GETCURSEL, 0, 0), 2);
    wintest::command(w, kRefresh);
    wintest::pumpUntilIdle();
    EXPECT_EQ(lines(w, kOrder), ring) << "Refresh walks the table afresh";
    EXPECT_EQ(SendDlgItemMessage(w, kOrder, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(wintest::boxes().empty());
    wintest::command(w, 2);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(w));
}

TEST_F(RingStation, StationStatsReadsTheSelectedStation) {
    HWND w = open(false);
    ASSERT_NE(w, 0);
    SendDlgItemMessage(w, kOrder, LB_SETCURSEL, 0, 0);
    wintest::command(w, kStationStats);
    wintest::pumpUntilIdle();
    HWND stats = wintest::findTopLevel("RMON Token Ring Station Stats");
    ASSERT_NE(stats, 0);
    EXPECT_EQ(wintest::childText(stats, 40), "Token ring 1");
    EXPECT_EQ(wintest::childText(stats, 60), "00-00-81-00-03-01") << "the station of the selected line";
    for (int id : {100, 120, 140})
        EXPECT_FALSE(wintest::childText(stats, id).empty()) << id;
    EXPECT_EQ(wintest::childText(stats, 120), "Unknown") << "the hub gives no enter time";
    EXPECT_EQ(wintest::childText(stats, 140), "Unknown") << "a station still on the ring never left it";
    // regex_match must cover the whole text, so an empty field or a word such as Unknown fails
    // here.
    for (int id : {190, 210, 510, 155, 175})
        EXPECT_TRUE(std::regex_match(wintest::childText(stats, id), std::regex(R"(\d+)"))) << id;
    EXPECT_TRUE(wintest::boxes().empty());
    // TearDown looks only for the ring and interfaces windows, so the test closes this one itself.
    DestroyWindow(stats);
}

// The window's two readings go to one agent: when it is silent both fail,
// and the outage is told once.
TEST_F(RingStation, ASilentAgentsStationStatsAreToldOnce) {
    enginetest::NoRetries noRetries;
    HWND w = open(false);
    ASSERT_NE(w, 0);
    // The hub falls silent only after the ring window has filled, and the boxes are cleared below,
    // so what is counted comes from the statistics window alone.
    hub.control("silent on");
    wintest::setSocketPatience(20); // no answer is coming
    wintest::clearBoxes();
    wintest::command(w, kStationStats);
    // Time for both readings to time out, one after the other.
    for (int i = 0; i < 14; ++i)
        wintest::advance(1500);
    std::vector<std::string> told;
    for (const auto& b : wintest::boxes())
        told.push_back(b.text);
    // Comparing the whole list catches a second box as well as a wrong text.
    EXPECT_EQ(told, std::vector<std::string>{"Reception Failure."});
    HWND stats = wintest::findTopLevel("RMON Token Ring Station Stats");
    ASSERT_NE(stats, 0);
    // The empty field is distinct from Unknown, which is shown when the agent answers but gives no
    // time.
    EXPECT_EQ(wintest::childText(stats, 120), "") << "no dates without the agent's times";
    wintest::command(stats, 20);
    EXPECT_FALSE(wintest::exists(stats)) << "Cancel closes it";
    hub.control("silent off");
    wintest::restoreSocketPatience();
}

TEST_F(RingStation, TheWalkEndsAtTheNextRingAndRefreshStaysUsable) {
    // The added interface is also of type 9 and has one station, so a walk that ran past the end
    // of its own ring would list 4 stations instead of 3.
    HWND w = open(false, "interface index=4 descr=\"Token ring 2\" type=9 mtu=4464 speed=16000000 "
                         "mac=00-00-81-10-00-04\nstation if=4 mac=00-00-81-00-04-01\n");
    ASSERT_NE(w, 0);
    EXPECT_EQ(lines(w, kOrder).size(), 3u) << "the station of the next ring is not listed";
    // The second round checks the buttons after the first round's Refresh, so a Refresh that left
    // them disabled would show.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(wintest::enabled(wintest::child(w, kRefresh))) << round;
        EXPECT_TRUE(wintest::enabled(wintest::child(w, kStationStats))) << round;
        wintest::command(w, kRefresh);
        wintest::pumpUntilIdle();
        EXPECT_EQ(lines(w, kOrder).size(), 3u) << round;
    }
}

TEST_F(RingStation, AnAddressOfTheWrongLengthIsShownEmpty) {
    HWND w = open(true);
    ASSERT_NE(w, 0);
    EXPECT_EQ(wintest::childText(w, kMonitor), "") << "eight bytes are no station address";
    // The total comes from the same control row, so one bad address must not cost the row its
    // other fields.
    EXPECT_EQ(wintest::childText(w, kTotal), "3");
}

} // namespace
