// The token ring statistics window against the simulated hub: opened from
// the statistics list of the ring interface, totals that move, Delta that
// shows one poll's changes, and a hub that stops answering.
#include "testagent.h"

#include <fixture.h>
#include <snmpcore.h>

#include <gtest/gtest.h>

#include <string>

#include "rmon.h"

namespace {

// Command and item numbers belong to their own window, so kStatistics of the interfaces window and
// kView of the statistics list can both be 6, and kList names the list box in both.
constexpr int kStatistics = 6, kView = 6, kList = 3;
constexpr int kIfText = 40, kOwner = 42, kMacPackets = 100, kLineErrors = 330, kTotal = 550, kDelta = 560;
// Passed to poll(), which moves the hub and the window by the same span.
constexpr uint32_t kPollMs = 2000;

// Each test starts with the three windows opened one from another, as a user would reach them:
// interfaces, statistics list, ring statistics.
class TokenRingStatistics : public ::testing::Test {
protected:
    void SetUp() override {
        // Registering a window class a second time in one process fails, so the flag outlives the
        // fixture object. It is set only after success, so a failed registration is tried again by
        // the next test.
        static bool registered = false;
        if (!registered) {
            rmon::g_instance = GetModuleHandle(nullptr);
            ASSERT_TRUE(rmon::RegisterClasses(rmon::g_instance));
            registered = true;
        }
        std::string error;
        ASSERT_TRUE(hub.start({}, error)) << error;
        // The port is known only once the hub has started, and the interfaces window must find the
        // environment set when it opens.
        enginetest::useTestEnvironment(hub.port());
        interfaces = rmon::CreateInterfacesWindow(0, rmon::g_instance, 0, 0, "127.0.0.1 public OV");
        ASSERT_NE(interfaces, 0);
        ShowWindow(interfaces, SW_SHOW);
        wintest::pumpUntilIdle();
        // List positions count from 0, so 2 is the third line, which the first test sees as "3 -
        // Token ring 1".
        SendDlgItemMessage(interfaces, kList, LB_SETCURSEL, 2, 0); // the ring interface
        wintest::command(interfaces, kStatistics);
        wintest::pumpUntilIdle();
        list = wintest::findTopLevel("RMONStatsList");
        ASSERT_NE(list, 0);
        SendDlgItemMessage(list, kList, LB_SETCURSEL, 0, 0);
        wintest::command(list, kView);
        wintest::pumpUntilIdle();
        stats = wintest::findTopLevel("RMONTRStatistics");
        ASSERT_NE(stats, 0);
    }
    // Runs even when SetUp stopped at a failed assertion, hence the test for 0. The existence
    // check covers a window that the test itself closed by Cancel.
    void TearDown() override {
        for (HWND w : {stats, list, interfaces})
            if (w && wintest::exists(w))
                DestroyWindow(w);
    }
    // The hub goes first, so that its counters have already moved when the window's timer comes
    // due and reads them.
    void poll() {
        hub.advanceMs(kPollMs);
        wintest::advance(kPollMs);
    }

    wintest::Session session;
    hubsim::HubsimProcess hub;
    HWND interfaces = 0, list = 0, stats = 0;
};

TEST_F(TokenRingStatistics, ShowsTotalsThenTheChangesOfEachPoll) {
    EXPECT_EQ(wintest::text(stats), "RMON Token Ring Statistics");
    EXPECT_EQ(wintest::childText(stats, kIfText), "3 - Token ring 1");
    EXPECT_EQ(wintest::childText(stats, kOwner), "monitor");
    poll();
    uint32_t packets = std::stoul(wintest::childText(stats, kMacPackets));
    EXPECT_GT(packets, 0u);
    poll();
    poll();
    uint32_t later = std::stoul(wintest::childText(stats, kMacPackets));
    EXPECT_GT(later, packets) << "totals move";
    EXPECT_GT(std::stoul(wintest::childText(stats, kLineErrors)), 0u);

    wintest::command(stats, kDelta);
    EXPECT_EQ(IsDlgButtonChecked(stats, kDelta), 1u);
    EXPECT_EQ(IsDlgButtonChecked(stats, kTotal), 0u);
    // The field is read after two polls under Delta, so what it shows no longer stems from the
    // time before the switch.
    poll();
    poll();
    uint32_t change = std::stoul(wintest::childText(stats, kMacPackets));
    EXPECT_GT(change, 0u);
    EXPECT_LT(change, later) << "a poll's change, not the total";
    wintest::command(stats, kTotal);
    poll();
    EXPECT_GE(std::stoul(wintest::childText(stats, kMacPackets)), later);
    EXPECT_TRUE(wintest::boxes().empty());
}

// Counts only boxes with exactly this text; clearBoxes() sets the count back to 0.
size_t failures() {
    size_t n = 0;
    for (const auto& b : wintest::boxes())
        n += b.text == "Reception Failure.";
    return n;
}

TEST_F(TokenRingStatistics, AnOutageIsToldOnceAndCancelCloses) {
    // One attempt per poll, so that each silent poll fails at once.
    setenv("HUBDESK_RETRIES", "0", 1);
    hubsnmp::reloadSettings();
    // No answer is coming while the hub is silent: a pump need not wait long.
    auto outage = [&] {
        hub.control("silent on");
        wintest::setSocketPatience(100);
        // Stops at the first failure told, after at most eight polls. The two further polls below
        // would add boxes if each failure were told.
        for (int i = 0; i < 8 && failures() == 0; ++i)
            wintest::advance(kPollMs + 1);
        wintest::advance(kPollMs + 1);
        wintest::advance(kPollMs + 1);
        wintest::restoreSocketPatience();
    };
    outage();
    EXPECT_EQ(failures(), 1u) << "one box, however many polls fail";
    hub.control("silent off");
    // One answered poll ends the outage. The boxes must then be cleared, or the loop in outage()
    // would find the old failure and not wait for a new one.
    wintest::advance(kPollMs + 1);
    wintest::clearBoxes();
    outage();
    EXPECT_EQ(failures(), 1u) << "a new outage after a success is told again";
    // The environment belongs to the whole process, so the retry setting is taken back for the
    // tests that follow.
    unsetenv("HUBDESK_RETRIES");
    hubsnmp::reloadSettings();
    wintest::command(stats, 20);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(stats));
}

} // namespace
