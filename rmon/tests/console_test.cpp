// The console against the simulated hub: the command line, the interfaces
// window with its chassis components and collector, a change of agent,
// the statistics list and the Ethernet statistics window; an agent that
// stops answering, one that answers with hostile values, and Debian's
// snmpd.
#include "testagent.h"

#include <agentctl.h>
#include <fixture.h>
#include <pollkit.h>
#include <snmpcore.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rmon.h"

namespace {

// Runs the console's windows in this process against simulated hubs and checks what a user would
// see, along with what the hub received. A Console test starts a hub, which also points the
// console at that hub's port, then opens an interfaces window from a command line and presses
// buttons by control number. Further windows are found by class name. Answers arrive through the
// message loop, so a test pumps or advances time before it reads a list or label that depends on
// one. The console and the hub have separate clocks, and tests use that to make counters move or
// stand still. The last test instead starts the hubdesk program through the shell and reads its
// exit code and the files it leaves.
constexpr int kList = 3, kStatistics = 6, kHistory = 7, kHosts = 8, kOn = 20, kOff = 21, kRingStation = 30;
// One step of the console's clock that makes a poll of the statistics window due. The outage test
// steps 2001 ms, one past it, so that each step is beyond the interval.
constexpr uint32_t kPollMs = 2000;

// Read back from the hub itself after the Off and On buttons: 7 after Off, 3 after On.
const char kAdminOfCollector[] = "1.3.6.1.4.1.64999.2.1.1.3.3";

// Window classes belong to the process, and registering a name twice fails, so the flag outlives
// the single test. A failed ASSERT leaves this function before the flag is set, so the next test
// tries again. Called from SetUp, that fatal failure also keeps the test's body from running.
void registerOnce() {
    static bool done = false;
    if (!done) {
        rmon::g_instance = GetModuleHandle(nullptr);
        ASSERT_TRUE(rmon::RegisterClasses(rmon::g_instance));
        done = true;
    }
}

using wintest::listLines;

// Matches the whole text, not a part of it; each comparison adds 0 or 1. Tests that count one
// event clear the boxes first or start with none.
size_t boxesSaying(const std::string& text) {
    size_t n = 0;
    for (const auto& b : wintest::boxes())
        n += b.text == text;
    return n;
}

// The session belongs to the fixture while each hub is a local of its test, so a hub is gone
// before the session ends, and each test chooses its own scenario.
class Console : public ::testing::Test {
protected:
    void SetUp() override { registerOnce(); }

    // Answers a bool because gtest's ASSERT macros need a function returning void; callers wrap it
    // in ASSERT_TRUE so that a hub that did not start ends the test.
    bool startHub(hubsim::HubsimProcess& hub, const hubsim::FixtureOptions& options = {}) {
        std::string error;
        if (!hub.start(options, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        // Follows the start because the port is that of the running hub. Tests that change a
        // HUBDESK variable do it after this call and then reload the settings.
        enginetest::useTestEnvironment(hub.port());
        return true;
    }

    // Answers 0 for a refused line. The pump lets the answers to the window's first requests
    // arrive, so callers can read the list at once.
    HWND open(const char* line) {
        HWND w = rmon::CreateInterfacesWindow(0, rmon::g_instance, 0, 0, line);
        if (w)
            ShowWindow(w, SW_SHOW);
        wintest::pumpUntilIdle();
        return w;
    }

    // Lines count from 0, and -1 clears the selection. LB_SETCURSEL sends the parent no selection
    // notice, so what a test sees comes from the button reading the list when it is pressed.
    void select(HWND w, int line) { SendDlgItemMessage(w, kList, LB_SETCURSEL, WPARAM(line), 0); }

    wintest::Session session;
};

TEST_F(Console, CommandLinesWithoutTheExactFormOpenNoWindow) {
    hubsim::HubsimProcess hub;
    ASSERT_TRUE(startHub(hub));
    const char* const refused[] = {
        "127.0.0.1 public ov", "127.0.0.1 public OV ", "127.0.0.1 public", "127.0.0.1  public OV",
        "",                    "127.0.0.300 public OV", "hub-7 public OV",  "127.0.0.1 public OV OV",
    };
    for (const char* line : refused) {
        EXPECT_EQ(rmon::CreateInterfacesWindow(0, rmon::g_instance, 0, 0, line), 0) << '"' << line << '"';
        wintest::pumpUntilIdle();
    }
    EXPECT_EQ(rmon::CreateInterfacesWindow(0, rmon::g_instance, 0, 0, nullptr), 0);
    EXPECT_TRUE(wintest::topLevelWindows().empty());
    EXPECT_TRUE(wintest::boxes().empty());
    // The absence of windows and boxes would not reveal a request sent before the refusal, so the
    // hub's record is searched too.
    EXPECT_EQ(hub.record().find("GET"), std::string::npos) << "no request for a refused line";
    // The whole program ends at once, with the database start undone and a
    // code that says it did not run.
    EXPECT_EQ(rmon::RunConsole(rmon::g_instance, "127.0.0.1 public ov"), 1);
    EXPECT_EQ(pollkit::databaseUsers(), 0);
}

TEST_F(Console, ListsInterfacesAndFindsProbeAndCollector) {
    hubsim::HubsimProcess hub;
    ASSERT_TRUE(startHub(hub));
    HWND w = open("127.0.0.1 public OV");
    ASSERT_NE(w, 0);
    EXPECT_EQ(wintest::text(w), "Velmora Remote-MONitor");
    // A line is ifIndex, address, description and type name, parted by tabs.
    EXPECT_EQ(listLines(w, kList),
              (std::vector<std::string>{"1\t00-00-81-10-00-01\tEthernet segment 1\tethernet-csmacd",
                                        "2\t00-00-81-10-00-02\tEthernet segment 2\tethernet-csmacd",
                                        "3\t00-00-81-10-00-03\tToken ring 1\t802.5tokenRing"}));
    // The window selects its first line by itself. Tests that press a button without calling
    // select rely on this to act on ifIndex 1.
    EXPECT_EQ(SendDlgItemMessage(w, kList, LB_GETCURSEL, 0, 0), 0);
    for (int id : {kStatistics, kHistory, kHosts, kRingStation, kOn, kOff})
        EXPECT_TRUE(wintest::enabled(wintest::child(w, id))) << id;
    EXPECT_TRUE(wintest::visible(wintest::child(w, kRingStation)));
    EXPECT_TRUE(IsDlgButtonChecked(w, kOn));
    EXPECT_TRUE(wintest::boxes().empty());
    EXPECT_NE(hub.record().find("public"), std::string::npos);
    DestroyWindow(w);
    // The quit message is seen once the queue is pumped, so this must come between the destruction
    // and the check.
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::quitSeen()) << "the last interfaces window ends the program";
}

TEST_F(Console, AnEmptyCommunityGoesOutAsTheDefault) {
    hubsim::FixtureOptions options;
    // The scenario names a single community, so a filled list shows which one the requests
    // carried. The record without "public" shows that no other default was tried first.
    options.scenarioText = "community name=tovask access=write\n"
                           "interface index=1 descr=\"Only\" type=6 mac=00-00-81-00-00-09\n";
    hubsim::HubsimProcess hub;
    ASSERT_TRUE(startHub(hub, options));
    HWND w = open("127.0.0.1  OV");
    ASSERT_NE(w, 0);
    EXPECT_EQ(listLines(w, kList).size(), 1u);
    EXPECT_EQ(hub.record().find("public"), std::string::npos);
    DestroyWindow(w);
}

TEST_F(Console, CollectorOffAndOnAndARefusedSet) {
    hubsim::HubsimProcess hub;
    ASSERT_TRUE(startHub(hub));
    // The set goes out with the command line's community: private may write here, and the same
    // press under public is refused further down.
    HWND w = open("127.0.0.1 private OV");
    ASSERT_NE(w, 0);
    wintest::command(w, kOff);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(IsDlgButtonChecked(w, kOff));
    EXPECT_FALSE(wintest::enabled(wintest::child(w, kHosts)));
    EXPECT_EQ(hub.value(kAdminOfCollector), "INTEGER: 7");
    wintest::command(w, kOn);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(IsDlgButtonChecked(w, kOn));
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kHosts)));
    EXPECT_EQ(hub.value(kAdminOfCollector), "INTEGER: 3");
    EXPECT_TRUE(wintest::boxes().empty());
    DestroyWindow(w);
    wintest::pumpUntilIdle();

    // With the read-only community the agent refuses: one box, and the
    // buttons are as they were, ready for another try.
    HWND r = open("127.0.0.1 public OV");
    ASSERT_NE(r, 0);
    wintest::command(r, kOff);
    // Thirty seconds of the console's clock pass before the count, so that a second box raised
    // late would be counted as well.
    wintest::advance(30000);
    EXPECT_EQ(boxesSaying("Set Failed."), 1u);
    EXPECT_TRUE(IsDlgButtonChecked(r, kOn));
    EXPECT_TRUE(wintest::enabled(wintest::child(r, kOn)));
    EXPECT_TRUE(wintest::enabled(wintest::child(r, kOff)));
    EXPECT_TRUE(wintest::enabled(wintest::child(r, kHosts)));
    DestroyWindow(r);
}

TEST_F(Console, ButtonsFollowTheInterfaceType) {
    hubsim::HubsimProcess hub;
    ASSERT_TRUE(startHub(hub));
    HWND w = open("127.0.0.1 public OV");
    ASSERT_NE(w, 0);
    struct Case {
        int line, button;
        const char* box; // null: a window of the console (or its stand-in box)
    } const cases[] = {
        {2, kHistory, "RMON TOKEN RING HISTORY NOT SUPPORTED"},
        {0, kRingStation, "RING STATION ONLY SUPPORTED ON TOKEN RING INTERFACES"},
        {0, kHosts, nullptr},
    };
    for (const Case& c : cases) {
        wintest::clearBoxes();
        select(w, c.line);
        wintest::command(w, c.button);
        wintest::pumpUntilIdle();
        if (!c.box) {
            EXPECT_TRUE(wintest::boxes().empty()) << c.button;
            EXPECT_NE(wintest::findTopLevel("RMONHostList"), 0) << c.button;
            continue;
        }
        // Fatal, because the next lines read the first box, which must exist.
        ASSERT_EQ(wintest::boxes().size(), 1u) << c.box;
        EXPECT_EQ(wintest::boxes()[0].text, c.box);
        EXPECT_FALSE(wintest::boxes()[0].hasCaption);
    }
    // Without a selection a button does nothing.
    wintest::clearBoxes();
    select(w, -1);
    wintest::command(w, kHistory);
    EXPECT_TRUE(wintest::boxes().empty());
    DestroyWindow(w);
}

TEST_F(Console, FollowsAChangeOfAgentAndRefusesABadAddress) {
    hubsim::HubsimProcess first, second;
    ASSERT_TRUE(startHub(first));
    hubsim::FixtureOptions options;
    options.address = "127.0.0.2";
    options.scenarioText = "community name=public access=read\n"
                           "interface index=4 descr=\"Second hub\" type=7 mac=00-00-0C-00-00-04\n";
    std::string error;
    // Started directly and not through startHub, which would point the test environment at the
    // second hub's port while the first is still needed.
    ASSERT_TRUE(second.start(options, error)) << error;
    // A port for one address, named with its dots as underscores, so that both hubs can be reached
    // at once. The reload makes the change count before the window opens.
    setenv("HUBDESK_PORT_127_0_0_2", std::to_string(second.port()).c_str(), 1);
    hubsnmp::reloadSettings();
    HWND w = open("127.0.0.1 public OV");
    ASSERT_NE(w, 0);
    ASSERT_EQ(listLines(w, kList).size(), 3u);
    HWND control = wintest::child(w, 10);

    // 256 does not fit in a byte of an address. The console must tell the expected form and keep
    // the old agent's three lines.
    OIDBOOKSETADDRESS(control, "127.0.0.256");
    wintest::pumpUntilIdle();
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_NE(wintest::boxes()[0].text.find("n.n.n.n"), std::string::npos);
    EXPECT_EQ(listLines(w, kList).size(), 3u) << "a bad address changes nothing";

    OIDBOOKSETADDRESS(control, "127.0.0.2");
    wintest::pumpUntilIdle();
    // The whole list is compared, so lines of the first hub left standing would fail here.
    EXPECT_EQ(listLines(w, kList),
              (std::vector<std::string>{"4\t00-00-0C-00-00-04\tSecond hub\t802.3csmacd"}));
    EXPECT_FALSE(wintest::visible(wintest::child(w, kOn))) << "the second hub has no collector";
    EXPECT_FALSE(wintest::visible(wintest::child(w, kRingStation)));
    EXPECT_NE(second.record().find("public"), std::string::npos);
    DestroyWindow(w);
}

// The communities of the requests the hub received for objects under
// `prefix`.
std::set<std::string> communitiesFor(const std::string& record, const std::string& prefix) {
    // A set, so repeated requests count once; an empty set means that no request touched the
    // prefix.
    std::set<std::string> found;
    std::istringstream in(record);
    for (std::string line; std::getline(in, line);) {
        // Lines without a community, or without the prefix, are passed over. The blank before the
        // prefix ties it to the start of an OID; its end is open, so 1.3.6.1.2.1.2.2.1 matches the
        // columns and rows below it.
        size_t at = line.find(" community=\"");
        if (at == std::string::npos || line.find(" " + prefix) == std::string::npos)
            continue;
        // The searched text, from its blank to the opening quote, is 12 characters, so this is the
        // first character of the name; the next quote ends it.
        size_t from = at + 12;
        found.insert(line.substr(from, line.find('"', from) - from));
    }
    return found;
}

TEST_F(Console, ProbeWindowsTakeTheProbesCommunity) {
    // The hub knows all three communities in each case, so the choice is the console's: the
    // probe's write community if its component has one, else its read community, else that of the
    // command line.
    const std::string common = "community name=cmdline access=read\n"
                               "community name=probe-ro access=read\n"
                               "community name=probe-rw access=write\n"
                               "interface index=1 descr=\"Segment\" type=6 mac=00-00-81-00-00-01\n"
                               "stats index=1 source=1 owner=monitor\n";
    struct Case {
        const char* component;
        const char* community;
    } const cases[] = {
        {"component id=2 type=6 admin=3 ro=probe-ro rw=probe-rw\n", "probe-rw"},
        {"component id=2 type=6 admin=3 ro=probe-ro\n", "probe-ro"},
        {"", "cmdline"},
    };
    for (const Case& c : cases) {
        hubsim::FixtureOptions options;
        options.scenarioText = common + c.component;
        // A new hub for each case, since the scenario is given at the start and the record must
        // hold this case's requests alone.
        hubsim::HubsimProcess hub;
        ASSERT_TRUE(startHub(hub, options));
        HWND w = open("127.0.0.1 cmdline OV");
        ASSERT_NE(w, 0);
        wintest::command(w, kStatistics);
        wintest::pumpUntilIdle();
        HWND list = wintest::findTopLevel("RMONStatsList");
        ASSERT_NE(list, 0);
        EXPECT_EQ(listLines(list, 3), (std::vector<std::string>{"1\tmonitor"})) << c.community;
        // The statistics table belongs to the probe and must be asked with the probe's community,
        // while the interface table checked next stays with the command line's.
        EXPECT_EQ(communitiesFor(hub.record(), "1.3.6.1.2.1.16.1.1.1"), (std::set<std::string>{c.community}));
        EXPECT_EQ(communitiesFor(hub.record(), "1.3.6.1.2.1.2.2.1"), (std::set<std::string>{"cmdline"}));
        // The list must go before the next case, where the search by class name could otherwise
        // find this old window.
        DestroyWindow(list);
        DestroyWindow(w);
        wintest::pumpUntilIdle();
        wintest::clearBoxes();
    }
}

// Opens the statistics list of the first interface and the statistics of
// its first entry.
HWND openStatistics(HWND w, HWND& list) {
    // Chooses no line in either window, so it acts on the current selections. The list is handed
    // back even when the statistics window did not open; the caller destroys both.
    wintest::command(w, kStatistics);
    wintest::pumpUntilIdle();
    list = wintest::findTopLevel("RMONStatsList");
    if (!list)
        return 0;
    // The 6 here is a control of the list window; it merely equals the number of the interfaces
    // window's statistics button.
    wintest::command(list, 6);
    wintest::pumpUntilIdle();
    return wintest::findTopLevel("RMONStatistics");
}

TEST_F(Console, StatisticsListAndEthernetStatistics) {
    hubsim::HubsimProcess hub;
    hubsim::FixtureOptions options;
    // Adds a second entry for ifIndex 1 with an index that does not follow on, so the list must
    // show the entry's own index, 7, and not its position.
    options.scenarioText = testkit::defaultScenarioWith("stats index=7 source=1 owner=second\n");
    ASSERT_TRUE(startHub(hub, options));
    HWND w = open("127.0.0.1 public OV");
    ASSERT_NE(w, 0);
    HWND list = 0;
    wintest::command(w, kStatistics);
    wintest::pumpUntilIdle();
    list = wintest::findTopLevel("RMONStatsList");
    ASSERT_NE(list, 0);
    EXPECT_EQ(listLines(list, 3), (std::vector<std::string>{"1\tmonitor", "7\tsecond"}))
        << "only the entries on ifIndex.1";
    EXPECT_EQ(wintest::childText(list, 8), "1 - Ethernet segment 1");
    EXPECT_TRUE(wintest::enabled(wintest::child(list, 6)));

    wintest::command(list, 6);
    wintest::pumpUntilIdle();
    HWND stats = wintest::findTopLevel("RMONStatistics");
    ASSERT_NE(stats, 0);
    EXPECT_EQ(wintest::childText(stats, 4), "1 - Ethernet segment 1");
    EXPECT_EQ(wintest::childText(stats, 71), "0") << "the first peak poll is not shown";
    EXPECT_EQ(wintest::childText(stats, 110), "0") << "nor the first load";
    std::string packets = wintest::childText(stats, 8);
    for (int i = 0; i < 3; ++i) {
        // The hub's clock moves first, so its counters have grown when the console polls. In the
        // other order the poll would read the counters from before the step.
        hub.advanceMs(kPollMs);
        wintest::advance(kPollMs);
    }
    EXPECT_NE(wintest::childText(stats, 8), packets) << "totals move";
    // Blanks may pad the front; then come one to three digits and exactly two decimals, as in "
    // 12.34".
    EXPECT_TRUE(std::regex_match(wintest::childText(stats, 110), std::regex(R"( *\d{1,3}\.\d\d)")))
        << wintest::childText(stats, 110);
    EXPECT_NE(wintest::childText(stats, 69), "0") << "a packet peak from the second peak poll on";
    EXPECT_TRUE(std::regex_match(wintest::childText(stats, 70),
                                 std::regex(R"(\d\d/\d\d/\d\d at \d\d:\d\d:\d\d)")))
        << wintest::childText(stats, 70);
    // A share in percent. A negative text would fail too: "-1" is read as a huge unsigned number
    // and becomes 4294967295 here.
    uint32_t unicast = std::stoul(wintest::childText(stats, 21));
    EXPECT_LE(unicast, 100u);

    // Delta: the changes of one poll; a quiet hub gives 0, never garbage.
    wintest::command(stats, 66);
    EXPECT_EQ(wintest::childText(stats, 108), "Delta Count");
    // The hub's clock stands still for both polls. Whatever the first is compared with, the second
    // compares two readings of the same counters, so the changes are 0.
    wintest::advance(kPollMs);
    wintest::advance(kPollMs);
    EXPECT_EQ(wintest::childText(stats, 8), "0");
    EXPECT_EQ(wintest::childText(stats, 15), "0");
    EXPECT_EQ(wintest::childText(stats, 48), "0");
    wintest::command(stats, 65);
    EXPECT_EQ(wintest::childText(stats, 108), "Total Count");
    EXPECT_TRUE(wintest::boxes().empty());

    DestroyWindow(w);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::exists(stats)) << "opened windows live on until the program ends";
    DestroyWindow(stats);
    DestroyWindow(list);
}

TEST_F(Console, ATokenRingInterfaceListsTheRingStatistics) {
    hubsim::HubsimProcess hub;
    ASSERT_TRUE(startHub(hub));
    HWND w = open("127.0.0.1 public OV");
    ASSERT_NE(w, 0);
    select(w, 2);
    wintest::command(w, kStatistics);
    wintest::pumpUntilIdle();
    HWND list = wintest::findTopLevel("RMONStatsList");
    ASSERT_NE(list, 0);
    EXPECT_EQ(listLines(list, 3), (std::vector<std::string>{"3\tmonitor"}));
    EXPECT_EQ(communitiesFor(hub.record(), "1.3.6.1.2.1.16.1.1.1").size(), 0u) << "not the Ethernet table";
    // The window was opened with public, yet this table is asked with private: the probe's
    // community, as in the test of the probe's windows.
    EXPECT_EQ(communitiesFor(hub.record(), "1.3.6.1.2.1.16.1.2.1"), (std::set<std::string>{"private"}));
    DestroyWindow(list);
    DestroyWindow(w);
}

TEST_F(Console, StatisticsTellAnOutageOnce) {
    hubsim::HubsimProcess hub;
    ASSERT_TRUE(startHub(hub));
    // One attempt per poll, so that each silent poll fails at once.
    setenv("HUBDESK_RETRIES", "0", 1);
    hubsnmp::reloadSettings();
    HWND w = open("127.0.0.1 public OV");
    ASSERT_NE(w, 0);
    HWND list = 0;
    HWND stats = openStatistics(w, list);
    ASSERT_NE(stats, 0);
    // Polls until the failure is told (a bounded number), then polls on.
    // While the hub is silent no answer is coming, so a pump need not wait
    // long for one.
    auto outage = [&] {
        hub.control("silent on");
        wintest::setSocketPatience(100);
        // Stops at the first box, or after 8 polls, about 16 seconds of the console's clock. The
        // two further polls after the loop would raise a second box if each failure were told.
        for (int i = 0; i < 8 && boxesSaying("Reception Failure.") == 0; ++i)
            wintest::advance(kPollMs + 1);
        wintest::advance(kPollMs + 1);
        wintest::advance(kPollMs + 1);
        wintest::restoreSocketPatience();
    };
    outage();
    EXPECT_EQ(boxesSaying("Reception Failure."), 1u) << "one box, however many polls fail";
    hub.control("silent off");
    // One poll must succeed between the outages. Without it the second silence would continue the
    // first and raise no box. The boxes are cleared after it so that the next count starts from 0.
    wintest::advance(kPollMs + 1);
    wintest::clearBoxes();
    outage();
    EXPECT_EQ(boxesSaying("Reception Failure."), 1u) << "a new outage after a success is told again";
    DestroyWindow(stats);
    DestroyWindow(list);
    DestroyWindow(w);
}

TEST_F(Console, HostileValuesAreCutAndSkipped) {
    hubsim::FixtureOptions options;
    options.hostile = true;
    hubsim::HubsimProcess hub;
    ASSERT_TRUE(startHub(hub, options));
    HWND w = open("127.0.0.1 public OV");
    ASSERT_NE(w, 0);
    std::vector<std::string> lines = listLines(w, kList);
    // Long texts from the agent must be cut before they reach the list.
    for (const std::string& line : lines)
        EXPECT_LT(line.size(), 200u) << line;
    ASSERT_EQ(lines.size(), 5u) << "the looping table ends at a row already seen";
    EXPECT_EQ(lines[0], "1\t\tEthernet segment 1\tethernet-csmacd") << "an address of no byte";
    // The first 20 characters are the index, a tab, 17 for six bytes in hex with five hyphens, and
    // a tab. The tab at the end proves that the address stops after six bytes.
    EXPECT_EQ(lines[1].substr(0, 20), "2\t00-00-81-10-00-02\t") << "eight bytes cut to six";
    // Interfaces without a slot are of no known type.
    for (int line : {3, 4}) {
        wintest::clearBoxes();
        select(w, line);
        wintest::command(w, kStatistics);
        ASSERT_EQ(wintest::boxes().size(), 1u) << lines[size_t(line)];
        EXPECT_EQ(wintest::boxes()[0].text, "TOKEN RING RMON STATISTICS NOT SUPPORTED AT THIS TIME");
    }
    wintest::clearBoxes();
    // Back to the Ethernet line, since openStatistics acts on the current selection, which the
    // loop left on the last line.
    select(w, 0);
    HWND list = 0;
    HWND stats = openStatistics(w, list);
    ASSERT_NE(stats, 0);
    for (int i = 0; i < 3; ++i) {
        hub.advanceMs(kPollMs);
        wintest::advance(kPollMs);
    }
    // Shares in percent must stay within 100 whatever counters the agent sends.
    for (int id : {15, 18, 21, 27, 48})
        EXPECT_LE(std::stoul(wintest::childText(stats, id)), 100u) << id;
    EXPECT_EQ(listLines(list, 3).size(), 1u) << "an owner of 200 characters, cut";
    DestroyWindow(w);
    DestroyWindow(stats);
    DestroyWindow(list);
}

// ---- Debian's snmpd ------------------------------------------------------

TEST_F(Console, ListsTheInterfacesOfDebiansSnmpd) {
    TESTKIT_REQUIRE_SNMPD();
    testkit::Snmpd snmpd("rmontest");
    ASSERT_TRUE(snmpd.ready()) << "snmpd did not answer on port " << snmpd.port();
    // There is no simulated hub here, so the console is pointed at snmpd's port directly.
    enginetest::useTestEnvironment(snmpd.port());
    HWND w = open("127.0.0.1 rmontest OV");
    ASSERT_NE(w, 0);
    std::vector<std::string> lines = listLines(w, kList);
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 can match at the start alone, so this asks whether the line begins
    // with index 1, on Linux the loopback interface.
    EXPECT_EQ(lines[0].rfind("1\t", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("softwareLoopBack"), std::string::npos) << lines[0];
    EXPECT_FALSE(wintest::visible(wintest::child(w, kOn))) << "snmpd has no chassis components";
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kStatistics)));
    EXPECT_TRUE(wintest::boxes().empty());
    DestroyWindow(w);
    wintest::pumpUntilIdle();
}

// ---- The platform host ---------------------------------------------------

TEST(PlatformHost, StartsTheConsoleAndPassesItsExitCode) {
    // Serves as the Windows directory of the started program, and must outlive the checks below,
    // which read the files left in it.
    const testkit::TempDir folder("rmon_host");
    const std::string dir = folder.str();
    std::string bin = std::getenv("HUBDESK_BINDIR");
    // Assignments before a command hold for that command alone. Leak reports are off because they
    // would change the exit code, which is what the cases compare.
    std::string env = "HUBDESK_WINDIR=" + dir + " ASAN_OPTIONS=detect_leaks=0 ";
    struct Case {
        std::string arguments;
        int code;
    } const cases[] = {
        {"rmon 127.0.0.300 public", 1},
        {"rmon", 2},
        {"open x", 2},
    };
    for (const Case& c : cases) {
        // The result is a wait status, not an exit code: WEXITSTATUS has a meaning once WIFEXITED
        // has ruled out an end by a signal. A refused console line gives 1, as RunConsole does; a
        // missing or unknown command gives 2.
        int status = std::system((env + bin + "/hubdesk " + c.arguments + " >/dev/null 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.code) << c.arguments;
    }
    // The host owns the platform's file and names it in WIN.INI.
    char named[256] = {};
    // The started program had the folder from its own environment; this process needs it too
    // before it reads WIN.INI.
    setenv("HUBDESK_WINDIR", dir.c_str(), 1);
    GetProfileString("OpenView", "ovinistring", "", named, sizeof named);
    EXPECT_EQ(std::string(named), dir + "/OV.INI");
    char ip[32] = {};
    // Reads from the file that WIN.INI has just named, so the check follows the same path as a
    // program looking for the platform's settings.
    GetPrivateProfileString("OpenView", "ip_address", "", ip, sizeof ip, named);
    EXPECT_STREQ(ip, "0.0.0.0");
    char owner[64];
    // The console's own function must give the same address as the platform's file read directly.
    rmon::GetManagerAddress(owner, sizeof owner);
    EXPECT_STREQ(owner, "0.0.0.0");
}

} // namespace
