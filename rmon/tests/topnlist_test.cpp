// The top-N list and report windows against the simulated hub: the rows of
// one host table, their creation, change, restart and removal through the
// control entry dialog, checked in the hub's PDU record; the walks of the
// 10-second timer while a row measures; the report of a measurement the
// hub ran; and the failures the agent can make of each step.
#include "collector.h"

#include <pollkit.h>

#include <algorithm>
#include <functional>
#include <handylib.h>

#include "topn.h"

namespace {

using namespace collectortest;

constexpr int kList = 3, kView = 7, kModify = 10, kCreate = 11, kRefresh = 12, kDelete = 13, kRestart = 14;
const char kColumns[] = "1.3.6.1.2.1.16.5.1.1.";
const char kOwner[] = "OCTET STRING:\"VELMO KESTRIN - 0.0.0.0\"";

// Host table 1 watches interface 1, host table 2 interface 2. Top-N row 1
// never ran; row 2 ranks the other host table; row 3 measures for a
// minute from the start; row 1000 is done. The free index is 4.
const char kScenario[] =
    "community name=public access=read\n"
    "community name=private access=write\n"
    "interface index=1 descr=\"Ethernet segment 1\" type=6 mac=00-00-81-10-00-01 pkts=120 octets=61440\n"
    "interface index=2 descr=\"Ethernet segment 2\" type=6 mac=00-00-81-10-00-02 pkts=80\n"
    "host if=1 mac=08-00-20-00-01-01 share=4\n"
    "host if=1 mac=00-00-81-00-01-02 share=3\n"
    "host if=1 mac=00-00-01-00-01-03 share=2\n"
    "host if=2 mac=00-00-81-00-02-01 share=1\n"
    "component id=3 type=13 admin=3 descr=\"Host and matrix collector\" ro=public rw=private\n"
    "hostcontrol index=1 source=1 owner=monitor\n"
    "hostcontrol index=2 source=2 owner=monitor\n"
    "topn index=1 host=1 ratebase=1 duration=0 size=10 owner=monitor\n"
    "topn index=2 host=2 ratebase=2 duration=60 size=10 owner=monitor\n"
    "topn index=3 host=1 ratebase=2 duration=60 size=5 owner=monitor\n"
    "topn index=1000 host=1 ratebase=1 duration=0 size=10 owner=monitor\n";

// The top-N control sets of the record, "COLUMN.INDEX=TYPE:VALUE" each
// (one binding a set).
std::vector<std::string> setsIn(const std::string& record) { return received(record, "SetRequest", kColumns); }

// Walks of the control table the record holds: each starts at its index column.
size_t walksIn(const std::string& record) {
    return received(record, "GetNextRequest", std::string(kColumns) + "1.0").size();
}

HWND visibleWindow(const char* caption) { return wintest::findVisibleCaption(caption); }
using wintest::boxTexts;

// The number a get of one object answers.
uint32_t numberAt(const hubsim::HubsimProcess& hub, const std::string& oid) {
    const std::string v = hub.value(oid);
    const size_t colon = v.find(':');
    return colon == std::string::npos ? 0 : uint32_t(std::stoul(v.substr(colon + 1)));
}

class TopNList : public CollectorTest {
protected:
    void open(const char* scenario = kScenario, uint64_t hubRunsMs = 0, const char* community = "public") {
        hubsim::FixtureOptions options;
        options.scenarioText = scenario;
        std::string error;
        ASSERT_TRUE(hub.start(options, error)) << error;
        enginetest::useTestEnvironment(hub.port());
        if (hubRunsMs)
            ASSERT_TRUE(hub.advanceMs(hubRunsMs));
        // The record as the interfaces window fills it.
        record.agent.ip[0] = 127;
        record.agent.ip[3] = 1;
        std::snprintf(record.address, sizeof record.address, "127.0.0.1");
        std::snprintf(record.community, sizeof record.community, "%s", community);
        record.slots[0].ifIndex = 1;
        std::snprintf(record.slots[0].descr, sizeof record.slots[0].descr, "Ethernet segment 1");
        record.slots[0].ifType = 6;
        std::snprintf(record.collector.roCommunity, sizeof record.collector.roCommunity, "public");
        std::snprintf(record.collector.rwCommunity, sizeof record.collector.rwCommunity, "private");
        list = rmon::CreateTopNListWindow(0, rmon::g_instance, 1, 1, 10, 60, &record);
        ASSERT_NE(list, 0);
        ShowWindow(list, SW_SHOW);
        wintest::pumpUntilIdle();
        wintest::clearBoxes();
    }
    // Answers each control entry dialog: `fill`, then the button.
    void answer(std::function<int(HWND)> fill) {
        wintest::onStarved([this, fill] {
            HWND dlg = visibleWindow("RMON TopN Control Entry");
            if (!dlg)
                return false;
            ++dialogs;
            wintest::command(dlg, fill(dlg));
            return true;
        });
    }
    void settle() {
        for (int i = 0; i < 4; ++i)
            wintest::pumpUntilIdle();
    }
    size_t mark() { return setsIn(hub.record()).size(); }
    std::vector<std::string> since(size_t before) {
        auto all = setsIn(hub.record());
        return {all.begin() + long(before), all.end()};
    }
    void select(uint32_t index) {
        const auto lines = listLines(list, kList);
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(std::to_string(index) + "\t", 0) == 0) {
                SendDlgItemMessage(list, kList, LB_SETCURSEL, WPARAM(i), 0);
                return;
            }
        ADD_FAILURE() << "no row " << index;
    }
    bool enabled(int id) { return wintest::enabled(wintest::child(list, id)); }
    // Both clocks on: the hub's, and the console's timers.
    void run(uint32_t ms) {
        ASSERT_TRUE(hub.advanceMs(ms));
        wintest::advance(ms);
    }

    rmon::DeviceRecord record = {};
    HWND list = 0;
    int dialogs = 0;
};

TEST_F(TopNList, ListsItsHostTablesRowsAndWalksEvery10SecondsOnlyWhileOneMeasures) {
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(wintest::text(list), "RMON TopN List");
    EXPECT_EQ(wintest::childText(list, 9), "Ethernet segment 1");
    EXPECT_EQ(listLines(list, kList), (std::vector<std::string>{
                                          "1\t00:00:00\t10\tInPkts\t00:00:00\tmonitor",
                                          "3\t00:01:00\t5\tOutPkts\t00:01:00\tmonitor",
                                          "1000\t00:00:00\t10\tInPkts\t00:00:00\tmonitor",
                                      }));
    for (int id : {kView, kModify, kCreate, kRefresh, kDelete, kRestart})
        EXPECT_TRUE(enabled(id)) << id;

    // The user's row stays selected across the timer's walks.
    select(3);
    size_t walks = walksIn(hub.record());
    run(10000);
    EXPECT_EQ(walksIn(hub.record()), walks + 1);
    EXPECT_EQ(listLines(list, kList)[1], "3\t00:01:00\t5\tOutPkts\t00:00:50\tmonitor");
    EXPECT_EQ(SendDlgItemMessage(list, kList, LB_GETCURSEL, 0, 0), 1);

    // Hiding and showing the window leaves it idle: Refresh still walks.
    ShowWindow(list, SW_HIDE);
    ShowWindow(list, SW_SHOW);
    wintest::pumpUntilIdle();
    walks = walksIn(hub.record());
    wintest::command(list, kRefresh);
    wintest::pumpUntilIdle();
    EXPECT_EQ(walksIn(hub.record()), walks + 1);

    // The measurement runs out: the walk that sees it done is the last.
    for (int i = 0; i < 5; ++i)
        run(10000);
    EXPECT_EQ(listLines(list, kList)[1], "3\t00:01:00\t5\tOutPkts\tdone\tmonitor");
    walks = walksIn(hub.record());
    run(30000);
    EXPECT_EQ(walksIn(hub.record()), walks) << "no row measures: the timer stopped";
    EXPECT_TRUE(wintest::boxes().empty()) << boxTexts()[0];
}

TEST_F(TopNList, CreateClaimsTheIndexThenSetsTheRowAndItsReportShowsTheRankedHosts) {
    ASSERT_NO_FATAL_FAILURE(open(kScenario, 5000));
    answer([](HWND) { return IDOK; }); // the defaults
    const size_t before = mark();
    wintest::command(list, kCreate);
    settle();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(since(before), (std::vector<std::string>{"10.4=INTEGER:2", "2.4=INTEGER:1", "6.4=INTEGER:10",
                                                       "4.4=INTEGER:60", "3.4=INTEGER:1",
                                                       std::string("9.4=") + kOwner, "10.4=INTEGER:1"}))
        << hub.record();
    ASSERT_EQ(listLines(list, kList).size(), 4u);
    EXPECT_EQ(listLines(list, kList)[2], "4\t00:01:00\t10\tInPkts\t00:01:00\tVELMO KESTRIN - 0.0.0.0");

    for (int i = 0; i < 6; ++i)
        run(10000);
    EXPECT_EQ(listLines(list, kList)[2], "4\t00:01:00\t10\tInPkts\tdone\tVELMO KESTRIN - 0.0.0.0");
    select(4);
    wintest::command(list, kView);
    settle();
    HWND report = wintest::findTopLevel("RMONTopN");
    ASSERT_NE(report, 0) << boxTexts().size();
    EXPECT_TRUE(wintest::visible(report));
    EXPECT_EQ(wintest::text(report), "Top Hosts by InPkts");
    EXPECT_EQ(wintest::childText(report, 9), "InPkts/sec");
    EXPECT_EQ(wintest::childText(report, 4), "Ethernet segment 1");
    EXPECT_EQ(wintest::childText(report, 14), "00:01:00");
    // The row started a minute ago by the agent's clock.
    char started[48];
    rmon::FormatDateTime(HANDYGETTIME() - 60, started, sizeof started);
    EXPECT_EQ(wintest::childText(report, 12), started);
    // Each rank as the hub ranked it, its rate per second of the minute,
    // every host of the table once.
    const std::vector<std::string> addresses = {"--Sun---00-01-01", "Synptcs-00-01-02", "00-00-01-00-01-03"};
    const auto shown = listLines(report, 10);
    ASSERT_EQ(shown.size(), 3u);
    std::vector<std::string> seen;
    for (uint32_t rank = 1; rank <= 3; ++rank) {
        const uint32_t rate = numberAt(hub, "1.3.6.1.2.1.16.5.2.1.4.4." + std::to_string(rank));
        const std::string& line = shown[rank - 1];
        for (const std::string& a : addresses) {
            char want[128];
            ASSERT_TRUE(rmon::TopNReportLine(rank, a.c_str(), rate, 60, want, sizeof want));
            if (line == want)
                seen.push_back(a);
        }
        ASSERT_EQ(seen.size(), rank) << line << " (rate " << rate << ")";
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_TRUE(wintest::boxes().empty()) << boxTexts()[0];

    picture(report, "rmon-topn-report.png");
}

TEST_F(TopNList, CancelledDialogsWithdrawACreateAndLeaveAModifiedRowAlone) {
    ASSERT_NO_FATAL_FAILURE(open());
    answer([](HWND) { return IDCANCEL; });
    size_t before = mark();
    wintest::command(list, kCreate);
    settle();
    EXPECT_EQ(since(before), (std::vector<std::string>{"10.4=INTEGER:2", "10.4=INTEGER:4"}));
    EXPECT_EQ(listLines(list, kList).size(), 3u);

    before = mark();
    select(3);
    wintest::command(list, kModify);
    settle();
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(since(before).empty()) << "a cancelled change sends nothing";
    EXPECT_TRUE(enabled(kModify));
    EXPECT_TRUE(wintest::boxes().empty()) << boxTexts()[0];
}

// The list closed while its dialog is up: nothing of the window is used
// afterwards, so no box is owned by a window that has gone and no walk
// goes out for it; the row claimed for a create is withdrawn as the
// window goes, and a row being changed is left as it was.
TEST_F(TopNList, ClosingTheListUnderItsDialogEndsItQuietly) {
    for (const int command : {kCreate, kModify}) {
        SCOPED_TRACE(command);
        ASSERT_NO_FATAL_FAILURE(open());
        answer([this](HWND) {
            DestroyWindow(list);
            // Any input wakes the dialog's loop to see its dialog gone.
            PostMessage(0, WM_NULL, 0, 0);
            return IDCANCEL;
        });
        if (command == kModify)
            select(3);
        const size_t requests = hub.record().size();
        const size_t sets = setsIn(hub.record()).size();
        wintest::command(list, command);
        settle();
        EXPECT_EQ(dialogs, 1);
        EXPECT_FALSE(wintest::exists(list));
        const std::vector<std::string> claimed = {"10.4=INTEGER:2", "10.4=INTEGER:4"};
        EXPECT_EQ(since(sets), command == kCreate ? claimed : std::vector<std::string>{}) << hub.record();
        if (command == kCreate)
            EXPECT_NE(hub.get(std::string(kColumns) + "10.4").find("noSuchName"), std::string::npos)
                << "no row is left claimed";
        EXPECT_TRUE(wintest::boxes().empty()) << boxTexts()[0];
        EXPECT_EQ(received(hub.record().substr(requests), "GetNextRequest", kColumns).size(), 0u)
            << "no walk for a window that has gone";
        wintest::onStarved(nullptr);
        hub.stop();
        dialogs = 0;
    }
}

TEST_F(TopNList, ModifySetsTheEditedRowBetweenUnderCreationAndValid) {
    ASSERT_NO_FATAL_FAILURE(open());
    std::string shownIndex;
    answer([&shownIndex](HWND dlg) {
        char text[16] = {};
        GetDlgItemText(dlg, rmon::kTopNIndex, text, sizeof text);
        shownIndex = text;
        EXPECT_TRUE(IsDlgButtonChecked(dlg, 121)) << "the row's rate base, packets out";
        SetDlgItemInt(dlg, rmon::kTopNDuration, 120, FALSE);
        SetDlgItemInt(dlg, rmon::kTopNSize, 3, FALSE);
        wintest::command(dlg, 122); // octets in
        return IDOK;
    });
    const size_t before = mark();
    select(3);
    wintest::command(list, kModify);
    settle();
    EXPECT_EQ(shownIndex, "3");
    const auto sets = since(before);
    ASSERT_EQ(sets.size(), 6u) << hub.record();
    EXPECT_EQ(sets[0], "10.3=INTEGER:3");
    EXPECT_EQ(sets[1], "6.3=INTEGER:3");
    EXPECT_EQ(sets[2], "4.3=INTEGER:120");
    EXPECT_EQ(sets[3], "3.3=INTEGER:3");
    EXPECT_EQ(sets[4], "9.3=OCTET STRING:\"monitor\"");
    EXPECT_EQ(sets[5], "10.3=INTEGER:1");
    EXPECT_EQ(listLines(list, kList)[1], "3\t00:02:00\t3\tInOctets\t00:02:00\tmonitor");
}

TEST_F(TopNList, ADialogValueTheAgentCannotHoldIsRefusedBeforeAnySet) {
    ASSERT_NO_FATAL_FAILURE(open());
    answer([this](HWND dlg) {
        if (dialogs == 1) {
            SetDlgItemText(dlg, rmon::kTopNSize, "0");
            return IDOK; // refused: the dialog stays
        }
        return IDCANCEL;
    });
    const size_t before = mark();
    select(3);
    wintest::command(list, kModify);
    settle();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Value must be between 1 and 2147483647."}));
    EXPECT_TRUE(since(before).empty());
}

TEST_F(TopNList, ViewRestartAndDeleteTakeTheSelectedRow) {
    ASSERT_NO_FATAL_FAILURE(open());
    struct Case {
        uint32_t index;
        int command;
        std::vector<std::string> boxes;
        std::vector<std::string> sets;
    } const cases[] = {
        {1, kView, {"Measurement Never Started!"}, {}},
        {3, kView, {"60 seconds still remain in measurement"}, {}},
        {1, kRestart, {"Interval Not Set, Using Default of 60 seconds"}, {"4.1=INTEGER:60"}},
        {1000, kRestart, {"Interval Not Set, Using Default of 60 seconds"}, {"4.1000=INTEGER:60"}},
        {3, kRestart, {}, {"4.3=INTEGER:60"}},
        {3, kDelete, {}, {"10.3=INTEGER:4"}},
    };
    for (const Case& c : cases) {
        wintest::clearBoxes();
        const size_t before = mark();
        select(c.index);
        wintest::command(list, c.command);
        settle();
        EXPECT_EQ(boxTexts(), c.boxes) << c.index << " " << c.command;
        EXPECT_EQ(since(before), c.sets) << c.index << " " << c.command;
        EXPECT_TRUE(enabled(kCreate));
    }
    EXPECT_EQ(wintest::findTopLevel("RMONTopN"), 0);
    // Restarted rows measure again; the deleted row is gone.
    EXPECT_EQ(listLines(list, kList), (std::vector<std::string>{
                                          "1\t00:01:00\t10\tInPkts\t00:01:00\tmonitor",
                                          "1000\t00:01:00\t10\tInPkts\t00:01:00\tmonitor",
                                      }));
    // After a read of row 1000 the probe still finds the free index.
    answer([](HWND) { return IDCANCEL; });
    const size_t before = mark();
    wintest::command(list, kCreate);
    settle();
    EXPECT_EQ(since(before), (std::vector<std::string>{"10.3=INTEGER:2", "10.3=INTEGER:4"}));
}

TEST_F(TopNList, AnIndexTakenSinceTheWalkIsToldAndNothingIsSet) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Another manager claims index 4 after the list was walked.
    const std::string other = hub.set(std::string(kColumns) + "10.4 i 2");
    ASSERT_EQ(other.find("Error"), std::string::npos) << other;
    answer([](HWND) { return IDOK; });
    const size_t before = mark();
    wintest::command(list, kCreate);
    settle();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"TopN Create Failed"}));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(since(before).empty()) << hub.record();
    EXPECT_TRUE(enabled(kCreate));
    // The walk after it moved the candidate past the other manager's row.
    wintest::clearBoxes();
    answer([](HWND) { return IDCANCEL; });
    wintest::command(list, kCreate);
    settle();
    EXPECT_EQ(since(before), (std::vector<std::string>{"10.5=INTEGER:2", "10.5=INTEGER:4"}));
}

TEST_F(TopNList, ARefusedSetShowsOneBoxWithdrawsTheRowAndLeavesTheWindowUsable) {
    ASSERT_NO_FATAL_FAILURE(open());
    struct Case {
        const char* refused; // column
        std::vector<std::string> sets;
        int dialogs;
    } const cases[] = {
        // The rate base refused: nothing after it, and the claimed row withdrawn.
        {"3", {"10.4=INTEGER:2", "2.4=INTEGER:1", "6.4=INTEGER:10", "4.4=INTEGER:60", "3.4=INTEGER:1",
               "10.4=INTEGER:4"}, 1},
        // The claim refused: no dialog for a row the agent would not make.
        {"10", {"10.4=INTEGER:2"}, 0},
    };
    for (const Case& c : cases) {
        wintest::clearBoxes();
        dialogs = 0;
        ASSERT_NE(hub.control(std::string("refuse ") + kColumns + c.refused).find("ok"), std::string::npos);
        answer([](HWND) { return IDOK; });
        const size_t before = mark();
        wintest::command(list, kCreate);
        settle();
        EXPECT_EQ(since(before), c.sets) << c.refused;
        EXPECT_EQ(dialogs, c.dialogs) << c.refused;
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Set Failed."})) << c.refused;
        EXPECT_EQ(listLines(list, kList).size(), 3u);
        for (int id : {kView, kModify, kCreate, kRefresh, kDelete, kRestart})
            EXPECT_TRUE(enabled(id)) << id;
        hub.control("refuse none");
    }
}

// The list closed under its "Set Failed." box: that box is the only one,
// and nothing more is sent for the window.
TEST_F(TopNList, ClosingTheListUnderItsSetFailedBoxTellsNothingMore) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NE(hub.control(std::string("refuse ") + kColumns + "10").find("ok"), std::string::npos);
    wintest::onBox([this](const hubwin::RecordedBox&) {
        DestroyWindow(list);
        return IDOK;
    });
    const size_t requests = hub.record().size();
    wintest::command(list, kCreate);
    settle();
    wintest::onBox(nullptr);
    EXPECT_FALSE(wintest::exists(list));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Set Failed."}));
    EXPECT_TRUE(received(hub.record().substr(requests), "GetNextRequest", kColumns).empty());
    hub.control("refuse none");
}

TEST_F(TopNList, ASilentAgentIsToldOnceForEachCommandAndTheWindowStaysUsable) {
    ASSERT_NO_FATAL_FAILURE(open());
    run(61000); // no row measures any more: no timer walks in between
    NoRetries once;
    wintest::setSocketPatience(100); // no answer is coming
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    // The walk last: its failure empties the list the others select in.
    struct Case {
        int command;
        uint32_t select;
    } const cases[] = {{kView, 3}, {kModify, 3}, {kRestart, 1}, {kCreate, 0}, {kRefresh, 0}};
    for (const Case& c : cases) {
        wintest::clearBoxes();
        if (c.select)
            select(c.select);
        const size_t before = mark();
        wintest::command(list, c.command);
        for (int i = 0; i < 10 && wintest::boxes().empty(); ++i)
            wintest::advance(30000);
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Reception Failure."})) << c.command;
        EXPECT_TRUE(since(before).empty()) << c.command;
        EXPECT_TRUE(enabled(kCreate)) << c.command;
        EXPECT_TRUE(enabled(kRefresh) || c.command == kRefresh) << c.command;
        EXPECT_EQ(dialogs, 0);
    }
    wintest::restoreSocketPatience();
    hub.control("silent off");
}

TEST_F(TopNList, TheTimersWalksTellAnOutageOnceAndRefillTheListAfterIt) {
    ASSERT_NO_FATAL_FAILURE(open());
    NoRetries once;
    wintest::setSocketPatience(100);
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    const size_t walks = walksIn(hub.record());
    wintest::advanceInSteps(35000, 2500); // three walks of the timer
    EXPECT_GE(walksIn(hub.record()), walks + 3);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Reception Failure."}));
    hub.control("silent off");
    wintest::restoreSocketPatience();
    wintest::clearBoxes();
    wintest::advanceInSteps(12500, 2500);
    EXPECT_EQ(listLines(list, kList).size(), 3u);
    EXPECT_TRUE(enabled(kView));
    EXPECT_TRUE(wintest::boxes().empty()) << boxTexts()[0];
}

TEST_F(TopNList, NoReportOpensBeforeTheAgentsClockIsIn) {
    // The command line's community, which the hub does not know, reads
    // sysUpTime; the collector's reads the rows.
    NoRetries once;
    wintest::setSocketPatience(100); // no answer is coming for the clock (nor the banner's name)
    ASSERT_NO_FATAL_FAILURE(open(kScenario, 61000, "unknown"));
    for (int i = 0; i < 10 && listLines(list, kList).size() < 3; ++i)
        wintest::advance(5000);
    wintest::clearBoxes();
    select(3);
    wintest::command(list, kView);
    for (int i = 0; i < 10 && wintest::boxes().empty(); ++i)
        wintest::advance(30000);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Reception Failure."}));
    EXPECT_EQ(wintest::findTopLevel("RMONTopN"), 0) << "no start made from a clock of 0";
    EXPECT_TRUE(enabled(kView));
    wintest::restoreSocketPatience();
}

TEST_F(TopNList, AReportOfNoHostsOrNotStartedSaysSoAndOnlySixOctetsNameAHost) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(hub.advanceMs(61000)); // row 2's minute is over, row 3's too
    char hostLine[128];
    ASSERT_TRUE(rmon::TopNReportLine(1, "Synptcs-00-02-01", numberAt(hub, "1.3.6.1.2.1.16.5.2.1.4.2.1"), 60,
                                     hostLine, sizeof hostLine));
    const std::string none = "No hosts had > 0 of selected rate base.";
    struct Case {
        uint32_t start;
        int32_t index;
        bool hostile;
        std::vector<std::string> lines;
    } const cases[] = {
        {0, 2, false, {}},
        {86400, 2, false, {hostLine}},
        {86400, 1, false, {none}}, // row 1 never ran: its walk meets row 2's report first
        {86400, 2, true, {none}},  // an address of five octets names no host
    };
    for (const Case& c : cases) {
        hub.control(c.hostile ? "hostile on" : "hostile off");
        const std::string before = hub.record();
        HWND report = rmon::CreateTopNReportWindow(0, rmon::g_instance, "OutPkts", c.start, c.index, 60, 1, 10, 60,
                                                   &record);
        ASSERT_NE(report, 0);
        ShowWindow(report, SW_SHOW);
        wintest::pumpUntilIdle();
        EXPECT_EQ(wintest::text(report), "Top Hosts by OutPkts");
        if (c.start == 0) {
            EXPECT_EQ(wintest::childText(report, 12), "NOT YET STARTED");
            EXPECT_EQ(hub.record().find("1.3.6.1.2.1.16.5.2.1", before.size()), std::string::npos)
                << "a report not started asks nothing";
        }
        EXPECT_EQ(listLines(report, 10), c.lines) << c.index << (c.hostile ? " hostile" : "");
        DestroyWindow(report);
        wintest::pumpUntilIdle();
    }
    hub.control("hostile off");
    EXPECT_TRUE(wintest::boxes().empty()) << boxTexts()[0];
}

TEST_F(TopNList, AReportTheAgentDoesNotAnswerIsAReceptionFailureNotAnEmptyReport) {
    ASSERT_NO_FATAL_FAILURE(open());
    DestroyWindow(list); // its timer's walks would fail too
    list = 0;
    NoRetries once;
    wintest::setSocketPatience(100); // no answer is coming
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    HWND report = rmon::CreateTopNReportWindow(0, rmon::g_instance, "InPkts", 86400, 2, 60, 1, 10, 60, &record);
    ASSERT_NE(report, 0);
    for (int i = 0; i < 10 && wintest::boxes().empty(); ++i)
        wintest::advance(30000);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Reception Failure."}));
    EXPECT_TRUE(listLines(report, 10).empty());
    wintest::restoreSocketPatience();
    hub.control("silent off");
}

TEST_F(TopNList, TheHostTablesTopNButtonOpensTheListOfThatHostTable) {
    ASSERT_NO_FATAL_FAILURE(open());
    HWND hosts = rmon::CreateHostTable(0, rmon::g_instance, 2, 2, 10, 60, &record);
    ASSERT_NE(hosts, 0);
    ShowWindow(hosts, SW_SHOW);
    wintest::pumpUntilIdle();
    wintest::command(hosts, 25);
    wintest::pumpUntilIdle();
    HWND second = 0;
    for (HWND w : wintest::topLevelWindows())
        if (wintest::className(w) == "RMONTopNListCreateTopNList" && w != list)
            second = w;
    ASSERT_NE(second, 0) << boxTexts().size();
    EXPECT_TRUE(wintest::visible(second));
    EXPECT_EQ(listLines(second, kList), (std::vector<std::string>{"2\t00:01:00\t10\tOutPkts\t00:01:00\tmonitor"}));
    EXPECT_TRUE(wintest::boxes().empty()) << boxTexts()[0];
    DestroyWindow(second);
    DestroyWindow(hosts);
}

} // namespace
