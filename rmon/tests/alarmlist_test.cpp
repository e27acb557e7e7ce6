// The alarm and event list window against the simulated hub: its two
// lists, the creation, change and removal of alarms and events through
// their dialogs (the alarm's variable picked in the MIB browser), checked
// in the hub's PDU record, an alarm that fires and logs to its event, and
// the failures the agent can make of each step.
#include "testagent.h"

#include <fixture.h>
#include <oidtree.h>
#include <pollkit.h>
#include <snmpcore.h>
#include <winsnapshot.h>
#include <snapshot_expect.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "alarms.h"
#include "clipped_texts.h"
#include "rmon.h"

namespace {

using enginetest::NoRetries;

constexpr int kIfList = 3, kIfAlarms = 9;
const char kAlarmColumns[] = "1.3.6.1.2.1.16.3.1.1.";
const char kEventColumns[] = "1.3.6.1.2.1.16.9.1.1.";
const char kOwner[] = "OCTET STRING:\"VELMO KESTRIN - 0.0.0.0\"";

// Alarm 1 watches etherStatsPkts.1 with 32-bit thresholds either side of
// zero; alarm 2 is above its threshold at its first sample, one second in,
// and logs to event 4; alarm 4's variable is outside every MIB the
// console knows, and it is not sampled for a day.
const char kScenario[] =
    "community name=public access=read\n"
    "community name=private access=write\n"
    "interface index=1 descr=\"Ethernet segment 1\" type=6 speed=10000000 mac=00-00-81-10-00-01 pkts=5 "
    "octets=2560\n"
    "interface index=2 descr=\"Ethernet segment 2\" type=6 speed=10000000 mac=00-00-81-10-00-02 pkts=80\n"
    "component id=2 type=6 admin=3 descr=\"RMON probe\" ro=public rw=private\n"
    "stats index=1 source=1 owner=monitor\n"
    "stats index=2 source=2 owner=monitor\n"
    "event index=1 descr=\"Segment busy\" type=2 owner=monitor\n"
    "event index=2 descr=\"Segment quiet\" type=1 owner=monitor\n"
    "event index=4 descr=\"Errors\" type=4 community=public owner=monitor\n"
    "alarm index=1 interval=30 variable=1.3.6.1.2.1.16.1.1.1.5.1 sample=2 startup=3 rising=100000 falling=-5 "
    "risingevent=1 fallingevent=2 owner=monitor\n"
    "alarm index=2 interval=1 variable=1.3.6.1.2.1.2.2.1.3.1 sample=1 startup=1 rising=5 falling=0 "
    "risingevent=4 fallingevent=0 owner=monitor\n"
    "alarm index=4 interval=86400 variable=2.99.1 sample=1 startup=1 rising=5 falling=0 risingevent=0 "
    "fallingevent=0 owner=monitor\n";

const char kEmptyScenario[] = "community name=public access=read\n"
                              "community name=private access=write\n"
                              "interface index=1 descr=\"Segment\" type=6 mac=00-00-81-00-00-01\n"
                              "component id=2 type=6 admin=3 descr=\"RMON probe\" ro=public rw=private\n";

using wintest::listLines;

// The sets of the record under a table's columns, "COLUMN.INDEX=VALUE".
std::vector<std::string> setsIn(const std::string& record, const char* columns) {
    std::vector<std::string> sets;
    std::istringstream in(record);
    const std::string prefix = columns;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" received ") == std::string::npos || line.find(" SetRequest ") == std::string::npos)
            continue;
        for (size_t at = line.find(prefix); at != std::string::npos; at = line.find(prefix, at + 1)) {
            // TYPE:VALUE after the '='; a quoted text runs to its closing
            // quote (the record writes quotes inside as \x22).
            const size_t colon = line.find(':', line.find('=', at));
            size_t end = line[colon + 1] == '"' ? line.find('"', colon + 2) + 1 : line.find(' ', colon);
            if (end == std::string::npos)
                end = line.size();
            sets.push_back(line.substr(at + prefix.size(), end - at - prefix.size()));
            at = end - 1;
        }
    }
    return sets;
}

HWND visibleWindow(const char* caption) { return wintest::findVisibleCaption(caption); }
using wintest::boxTexts;

// Picks a node in the dialog's MIB browser as the user does, by its name.
void pickInBrowser(HWND dlg, const char* name) {
    HWND tree = GetDlgItem(GetDlgItem(dlg, 180), 1);
    ASSERT_NE(tree, 0) << "the dialog has its browser";
    ASSERT_EQ(SendMessage(tree, OTC_SELECTNAME, 0, reinterpret_cast<LPARAM>(name)), 1) << name;
}

class AlarmList : public ::testing::Test {
protected:
    // `ignored`: a subtree the hub leaves unanswered from the start.
    void open(const char* scenario, uint64_t hubRunsMs = 0, const char* ignored = nullptr) {
        rmon::g_instance = GetModuleHandle(nullptr);
        WNDCLASS known = {};
        if (!GetClassInfo(rmon::g_instance, "RMONInterfaces", &known))
            ASSERT_TRUE(rmon::RegisterClasses(rmon::g_instance)); // once per process
        hubsim::FixtureOptions options;
        options.scenarioText = scenario;
        std::string error;
        ASSERT_TRUE(hub.start(options, error)) << error;
        enginetest::useTestEnvironment(hub.port());
        if (hubRunsMs)
            ASSERT_TRUE(hub.advanceMs(hubRunsMs));
        if (ignored)
            ASSERT_EQ(hub.control(std::string("ignore ") + ignored), "ok");
        interfaces = rmon::CreateInterfacesWindow(0, rmon::g_instance, 0, 0, "127.0.0.1 public OV");
        ASSERT_NE(interfaces, 0);
        ShowWindow(interfaces, SW_SHOW);
        wintest::pumpUntilIdle();
        SendDlgItemMessage(interfaces, kIfList, LB_SETCURSEL, 0, 0);
        wintest::command(interfaces, kIfAlarms);
        wintest::pumpUntilIdle();
        list = wintest::findTopLevel("RMONAlarmEventList");
        ASSERT_NE(list, 0);
        wintest::clearBoxes();
    }
    void TearDown() override {
        for (HWND w : wintest::topLevelWindows())
            if (wintest::className(w) == "RMONEventLog")
                DestroyWindow(w);
        if (list && wintest::exists(list))
            DestroyWindow(list);
        if (interfaces)
            DestroyWindow(interfaces);
        wintest::pumpUntilIdle();
    }

    // Answers each dialog of that caption: `fill` (which may look at the
    // answer number, from 0), then the button.
    void answer(const char* caption, std::function<int(HWND, int)> fill) {
        dialogs = 0;
        wintest::onStarved([this, caption, fill] {
            HWND dlg = visibleWindow(caption);
            if (!dlg)
                return false;
            const int button = fill(dlg, dialogs++);
            wintest::command(dlg, button);
            return true;
        });
    }
    // A modal dialog spends the pump's patience: pump until its sets are
    // answered.
    void settle() {
        for (int i = 0; i < 4; ++i)
            wintest::pumpUntilIdle();
    }
    size_t mark(const char* columns) { return setsIn(hub.record(), columns).size(); }
    std::vector<std::string> since(size_t before, const char* columns) {
        auto all = setsIn(hub.record(), columns);
        return {all.begin() + long(before), all.end()};
    }
    void select(int id, int line) { SendDlgItemMessage(list, id, LB_SETCURSEL, WPARAM(line), 0); }
    bool enabled(int id) { return wintest::enabled(wintest::child(list, id)); }

    wintest::Session session;
    hubsim::HubsimProcess hub;
    HWND interfaces = 0, list = 0;
    int dialogs = 0;
};

TEST_F(AlarmList, AnEventSentWhenTheAgentsUptimeNeverComesIsDatedUnknown) {
    // The pumps keep their usual patience: the event walk that follows the
    // lost uptime must not be cut short by a slow answer.
    NoRetries once;
    ASSERT_NO_FATAL_FAILURE(open(kScenario, 3000, "1.3.6.1.2.1.1.3"));
    for (int i = 0; i < 10 && listLines(list, rmon::kAelEventList).size() < 3; ++i)
        wintest::advance(5000);
    const auto events = listLines(list, rmon::kAelEventList);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "1    \t --none--\t log\tSegment busy") << "never sent needs no uptime";
    EXPECT_EQ(events[2], "4    \t --unknown--\t log&trap\tErrors");
    size_t told = 0;
    for (const auto& b : wintest::boxes())
        told += b.owner == list;
    EXPECT_LE(told, 1u) << "an outage is told once at most";
    EXPECT_TRUE(enabled(rmon::kAelEventRefresh));
}

TEST_F(AlarmList, ListsAlarmsWithTheirVariablesAndEventsWithTheirDates) {
    ASSERT_NO_FATAL_FAILURE(open(kScenario, 3000));
    EXPECT_EQ(wintest::text(list), "RMON Alarm/Event List");
    const auto alarms = listLines(list, rmon::kAelAlarmList);
    ASSERT_EQ(alarms.size(), 3u);
    EXPECT_EQ(alarms[0], "1    \t00:00:30\tdelta\t-5   \t2    \t100000\t1    \tvalid\tetherStatsPkts.1");
    EXPECT_EQ(alarms[1], "2    \t00:00:01\tabsolute\t0    \t0    \t5    \t4    \tvalid\tifType.1");
    EXPECT_EQ(alarms[2], "4    \t1 day 00:00:00\tabsolute\t0    \t0    \t5    \t0    \tvalid\t")
        << "a variable no MIB names leaves its column empty";
    const auto events = listLines(list, rmon::kAelEventList);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "1    \t --none--\t log\tSegment busy");
    EXPECT_EQ(events[1], "2    \t --none--\t none\tSegment quiet");
    EXPECT_TRUE(std::regex_match(events[2], std::regex(R"(4    \t \d\d/\d\d/\d\d at \d\d:\d\d:\d\d\t log&trap\tErrors)")))
        << events[2];
    for (int id : {rmon::kAelAlarmCreate, rmon::kAelAlarmEdit, rmon::kAelAlarmDelete, rmon::kAelAlarmRefresh,
                   rmon::kAelEventCreate, rmon::kAelEventEdit, rmon::kAelEventDelete, rmon::kAelEventRefresh,
                   rmon::kAelViewLog})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_TRUE(wintest::boxes().empty()) << boxTexts()[0];

    // View Log opens the selected event's log, its entries dated.
    select(rmon::kAelEventList, 2);
    wintest::command(list, rmon::kAelViewLog);
    wintest::pumpUntilIdle();
    HWND log = wintest::findTopLevel("RMONEventLog");
    ASSERT_NE(log, 0);
    EXPECT_EQ(wintest::childText(log, 5), "Log for Event # 4      Errors");
    const auto entries = listLines(log, 3);
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(std::regex_search(entries[0], std::regex(R"(^1    \t  \d\d/\d\d/\d\d at .*rising alarm 2)")))
        << entries[0];
}

TEST_F(AlarmList, AnAgentWithoutAlarmsOrEventsOffersOnlyCreate) {
    ASSERT_NO_FATAL_FAILURE(open(kEmptyScenario));
    EXPECT_TRUE(listLines(list, rmon::kAelAlarmList).empty());
    EXPECT_TRUE(listLines(list, rmon::kAelEventList).empty());
    for (int id : {rmon::kAelAlarmCreate, rmon::kAelEventCreate})
        EXPECT_TRUE(enabled(id)) << id;
    for (int id : {rmon::kAelAlarmEdit, rmon::kAelAlarmDelete, rmon::kAelAlarmRefresh, rmon::kAelEventEdit,
                   rmon::kAelEventDelete, rmon::kAelEventRefresh, rmon::kAelViewLog})
        EXPECT_FALSE(enabled(id)) << id;
    wintest::command(list, rmon::kAelViewLog);
    wintest::pumpUntilIdle();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"No Event Entry Selected!"});
    EXPECT_EQ(wintest::findTopLevel("RMONEventLog"), 0);
}

// An agent whose index column reads 0 for a row: that row is passed over,
// the rows after it are still listed, and both halves end their walks
// with their buttons usable.
TEST_F(AlarmList, ARowWhoseIndexReadsZeroIsPassedOverAndTheWalkGoesOn) {
    const std::string scenario = std::string(kEmptyScenario) +
                                 "event index=1 descr=\"Bad\" type=2 owner=monitor indexvalue=0\n"
                                 "event index=2 descr=\"Good\" type=2 owner=monitor\n"
                                 "alarm index=1 interval=30 variable=1.3.6.1.2.1.2.2.1.3.1 sample=1 startup=1 "
                                 "rising=5 falling=0 risingevent=0 fallingevent=0 owner=monitor indexvalue=0\n"
                                 "alarm index=2 interval=30 variable=1.3.6.1.2.1.2.2.1.3.1 sample=1 startup=1 "
                                 "rising=5 falling=0 risingevent=0 fallingevent=0 owner=monitor\n";
    ASSERT_NO_FATAL_FAILURE(open(scenario.c_str()));
    const auto alarms = listLines(list, rmon::kAelAlarmList);
    const auto events = listLines(list, rmon::kAelEventList);
    ASSERT_EQ(alarms.size(), 1u);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(rmon::LeadingNumber(alarms[0].c_str()), 2u);
    EXPECT_EQ(rmon::AfterThirdTab(events[0].c_str()), std::string("Good"));
    for (int id : {rmon::kAelAlarmCreate, rmon::kAelAlarmEdit, rmon::kAelAlarmDelete, rmon::kAelAlarmRefresh,
                   rmon::kAelEventCreate, rmon::kAelEventEdit, rmon::kAelEventDelete, rmon::kAelEventRefresh,
                   rmon::kAelViewLog})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_TRUE(wintest::boxes().empty());
}

// The whole life of a watch: an event created, an alarm on a counter of
// the interface picked in the browser and tied to that event, the counter
// driven over the threshold, the event's log showing the firing; then both
// rows deleted.
TEST_F(AlarmList, AnAlarmAndAnEventCreatedInTheirDialogsFireAndLog) {
    const rmon_tests::ClippedTexts allowed;
    ASSERT_NO_FATAL_FAILURE(open(kScenario));
    size_t before = mark(kEventColumns);
    answer("RMON Event Entry", [](HWND dlg, int) {
        EXPECT_EQ(wintest::childText(dlg, 141), "3");
        EXPECT_EQ(wintest::childText(dlg, 101), "<Add Description Here>");
        EXPECT_EQ(wintest::childText(dlg, 102), "");
        EXPECT_EQ(wintest::childText(dlg, 103), "VELMO KESTRIN - 0.0.0.0");
        EXPECT_EQ(IsDlgButtonChecked(dlg, 121), 1u) << "log";
        return IDOK;
    });
    wintest::command(list, rmon::kAelEventCreate);
    settle();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(since(before, kEventColumns),
              (std::vector<std::string>{"7.3=INTEGER:2", "2.3=OCTET STRING:\"<Add Description Here>\"",
                                        "3.3=INTEGER:2", "4.3=OCTET STRING:\"\"", std::string("6.3=") + kOwner,
                                        "7.3=INTEGER:1"}))
        << hub.record();
    ASSERT_EQ(listLines(list, rmon::kAelEventList).size(), 4u);
    EXPECT_EQ(listLines(list, rmon::kAelEventList)[2], "3    \t --none--\t log\t<Add Description Here>");

    // The alarm dialog, filled in as the user would, is the docs picture.
    const std::string shots = testing::TempDir() + "alarm_dialog";
    std::filesystem::create_directories(shots);
    before = mark(kAlarmColumns);
    answer("Create RMON Alarm", [&shots](HWND dlg, int) {
        EXPECT_EQ(wintest::childText(dlg, 108), "1") << "the list's interface";
        EXPECT_EQ(wintest::childText(dlg, 101), "60");
        EXPECT_EQ(wintest::childText(dlg, 106), "VELMO KESTRIN - 0.0.0.0");
        EXPECT_EQ(listLines(dlg, 190), (std::vector<std::string>{"0 = <NONE>", "1 = Segment busy", "2 = Segment quiet",
                                                     "3 = <Add Description Here>", "4 = Errors"}));
        pickInBrowser(dlg, "etherStatsPkts");
        EXPECT_EQ(wintest::childText(dlg, 107), "etherStatsPkts");
        SetDlgItemText(dlg, 101, "1");
        wintest::command(dlg, 121); // delta
        SetDlgItemText(dlg, 102, "100");
        SetDlgItemText(dlg, 104, "10");
        SendDlgItemMessage(dlg, 190, LB_SETCURSEL, 3, 0);
        wintest::command(dlg, 195);
        EXPECT_EQ(wintest::childText(dlg, 103), "3");
        wintest::pumpUntilIdle();
        const std::string png = shots + "/rmon-alarm.png";
        EXPECT_TRUE(hubwin::saveWindowPng(dlg, png));
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        EXPECT_TRUE(wintest::textsFit(dlg));
        if (const char* docs = std::getenv("HUBDESK_DOCS_DIR"))
            EXPECT_TRUE(hubwin::saveWindowPng(dlg, std::string(docs) + "/rmon-alarm.png"));
        return IDOK;
    });
    wintest::command(list, rmon::kAelAlarmCreate);
    settle();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(since(before, kAlarmColumns),
              (std::vector<std::string>{"12.3=INTEGER:2", "2.3=INTEGER:1",
                                        "3.3=OBJECT IDENTIFIER:1.3.6.1.2.1.16.1.1.1.5.1", "4.3=INTEGER:2",
                                        "7.3=INTEGER:100", "8.3=INTEGER:10", "9.3=INTEGER:3", "10.3=INTEGER:0",
                                        "6.3=INTEGER:3", std::string("11.3=") + kOwner, "12.3=INTEGER:1"}))
        << hub.record();
    const auto alarms = listLines(list, rmon::kAelAlarmList);
    ASSERT_EQ(alarms.size(), 4u);
    EXPECT_EQ(alarms[2], "3    \t00:00:01\tdelta\t10   \t0    \t100  \t3    \tvalid\tetherStatsPkts.1");
    EXPECT_TRUE(wintest::boxes().empty()) << boxTexts()[0];
    EXPECT_TRUE(wintest::textsFit(list));
    if (const char* docs = std::getenv("HUBDESK_DOCS_DIR"))
        EXPECT_TRUE(hubwin::saveWindowPng(list, std::string(docs) + "/rmon-alarm-list.png"));

    // A thousand packets in one second: the delta crosses 100.
    ASSERT_TRUE(hub.advanceMs(1000));
    ASSERT_NE(hub.control("burst 1 pkts 1000").find("ok"), std::string::npos);
    ASSERT_TRUE(hub.advanceMs(1000));
    wintest::command(list, rmon::kAelEventRefresh);
    wintest::pumpUntilIdle();
    const auto events = listLines(list, rmon::kAelEventList);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].find("--none--"), std::string::npos) << events[2];
    select(rmon::kAelEventList, 2);
    wintest::command(list, rmon::kAelViewLog);
    wintest::pumpUntilIdle();
    HWND log = wintest::findTopLevel("RMONEventLog");
    ASSERT_NE(log, 0);
    const auto entries = listLines(log, 3);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].find("rising alarm 3: value 1005 reached 100"), std::string::npos) << entries[0];
    DestroyWindow(log);

    // Deleting each: invalid, and the list walked again without it.
    struct Case {
        int listId, button, line;
        const char* columns;
        const char* set;
    } const deletes[] = {{rmon::kAelAlarmList, rmon::kAelAlarmDelete, 2, kAlarmColumns, "12.3=INTEGER:4"},
                         {rmon::kAelEventList, rmon::kAelEventDelete, 2, kEventColumns, "7.3=INTEGER:4"}};
    for (const Case& c : deletes) {
        before = mark(c.columns);
        select(c.listId, c.line);
        wintest::command(list, c.button);
        wintest::pumpUntilIdle();
        EXPECT_EQ(since(before, c.columns), std::vector<std::string>{c.set});
        const auto lines = listLines(list, c.listId);
        EXPECT_EQ(lines.size(), 3u);
        for (const auto& l : lines)
            EXPECT_NE(l.rfind("3 ", 0), 0u) << l;
    }
    EXPECT_TRUE(wintest::boxes().empty()) << boxTexts()[0];
}

// Show/Edit sends the numbers the agent has, whole: a threshold of 100000
// and one below zero come back as they were, and wide values go as typed.
TEST_F(AlarmList, ShowEditSendsThresholdsAsThirtyTwoBitNumbers) {
    ASSERT_NO_FATAL_FAILURE(open(kScenario));
    struct Case {
        const char* rising;
        const char* falling;
        std::string risingSet, fallingSet;
    } const cases[] = {{nullptr, nullptr, "7.1=INTEGER:100000", "8.1=INTEGER:-5"},
                       {"2000000000", "-2000000000", "7.1=INTEGER:2000000000", "8.1=INTEGER:-2000000000"}};
    for (const Case& c : cases) {
        answer("Modify RMON Alarm ", [&c](HWND dlg, int) {
            EXPECT_EQ(wintest::childText(dlg, 141), "1");
            EXPECT_EQ(wintest::childText(dlg, 142), "etherStatsPkts.1");
            if (c.rising) {
                SetDlgItemText(dlg, 102, c.rising);
                SetDlgItemText(dlg, 104, c.falling);
            } else {
                EXPECT_EQ(wintest::childText(dlg, 102), "100000");
                EXPECT_EQ(wintest::childText(dlg, 104), "-5");
                EXPECT_EQ(IsDlgButtonChecked(dlg, 121), 1u) << "delta";
                EXPECT_EQ(IsDlgButtonChecked(dlg, 133), 1u) << "both";
            }
            return IDOK;
        });
        const size_t before = mark(kAlarmColumns);
        select(rmon::kAelAlarmList, 0);
        wintest::command(list, rmon::kAelAlarmEdit);
        settle();
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(since(before, kAlarmColumns),
                  (std::vector<std::string>{"12.1=INTEGER:3", "2.1=INTEGER:30",
                                            "3.1=OBJECT IDENTIFIER:1.3.6.1.2.1.16.1.1.1.5.1", "4.1=INTEGER:2",
                                            c.risingSet, c.fallingSet, "9.1=INTEGER:1", "10.1=INTEGER:2",
                                            "6.1=INTEGER:3", "11.1=OCTET STRING:\"monitor\"", "12.1=INTEGER:1"}))
            << hub.record();
        EXPECT_EQ(listLines(list, rmon::kAelAlarmList)[0].rfind("1    \t00:00:30\tdelta\t", 0), 0u);
        EXPECT_TRUE(wintest::boxes().empty()) << boxTexts()[0];
    }
}

TEST_F(AlarmList, EventShowEditSendsTheTypedTextsBetweenUnderCreationAndValid) {
    ASSERT_NO_FATAL_FAILURE(open(kScenario));
    answer("RMON Event Entry", [](HWND dlg, int) {
        EXPECT_EQ(wintest::childText(dlg, 101), "Segment quiet");
        EXPECT_EQ(IsDlgButtonChecked(dlg, 120), 1u) << "no action";
        SetDlgItemText(dlg, 101, "Segment idle");
        SetDlgItemText(dlg, 102, "watchers");
        wintest::command(dlg, 123);
        return IDOK;
    });
    const size_t before = mark(kEventColumns);
    select(rmon::kAelEventList, 1);
    wintest::command(list, rmon::kAelEventEdit);
    settle();
    EXPECT_EQ(since(before, kEventColumns),
              (std::vector<std::string>{"7.2=INTEGER:3", "2.2=OCTET STRING:\"Segment idle\"", "3.2=INTEGER:4",
                                        "4.2=OCTET STRING:\"watchers\"", "6.2=OCTET STRING:\"monitor\"",
                                        "7.2=INTEGER:1"}))
        << hub.record();
    EXPECT_EQ(listLines(list, rmon::kAelEventList)[1], "2    \t --none--\t log&trap\tSegment idle");
}

// Cancel: a new row is withdrawn at once, a change sends nothing; either
// way the half is usable again.
TEST_F(AlarmList, CancelledDialogsWithdrawANewRowAndLeaveAnOldOneAlone) {
    ASSERT_NO_FATAL_FAILURE(open(kScenario));
    struct Case {
        const char* caption;
        int listId, button;
        const char* columns;
        std::vector<std::string> sets;
        int createButton;
    } const cases[] = {
        {"Create RMON Alarm", rmon::kAelAlarmList, rmon::kAelAlarmCreate, kAlarmColumns,
         {"12.3=INTEGER:2", "12.3=INTEGER:4"}, rmon::kAelAlarmCreate},
        {"Modify RMON Alarm ", rmon::kAelAlarmList, rmon::kAelAlarmEdit, kAlarmColumns, {}, rmon::kAelAlarmCreate},
        {"RMON Event Entry", rmon::kAelEventList, rmon::kAelEventCreate, kEventColumns,
         {"7.3=INTEGER:2", "7.3=INTEGER:4"}, rmon::kAelEventCreate},
        {"RMON Event Entry", rmon::kAelEventList, rmon::kAelEventEdit, kEventColumns, {}, rmon::kAelEventCreate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        answer(c.caption, [](HWND, int) { return IDCANCEL; });
        const size_t before = mark(c.columns);
        select(c.listId, 0);
        wintest::command(list, c.button);
        settle();
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(since(before, c.columns), c.sets);
        EXPECT_EQ(listLines(list, c.listId).size(), 3u);
        EXPECT_TRUE(enabled(c.createButton));
        EXPECT_TRUE(enabled(c.button));
    }
    EXPECT_TRUE(wintest::boxes().empty()) << boxTexts()[0];
}

// A refused variable stops the step: one box that names the variable, the
// claimed row withdrawn instead of made valid with the agent's defaults.
TEST_F(AlarmList, ARefusedSetShowsOneBoxWithdrawsTheNewRowAndLeavesTheWindowUsable) {
    ASSERT_NO_FATAL_FAILURE(open(kScenario));
    struct Case {
        const char* refuse;
        std::vector<std::string> sets;
        const char* box;
    } const cases[] = {
        {"1.3.6.1.2.1.16.3.1.1.12", {"12.3=INTEGER:2"}, "Set Failed."}, // no claim, no dialog
        {"1.3.6.1.2.1.16.3.1.1.3",
         {"12.3=INTEGER:2", "2.3=INTEGER:60", "3.3=OBJECT IDENTIFIER:1.3.6.1.2.1.16.1.1.1.5.1", "12.3=INTEGER:4"},
         "Set failed, ensure variable is readable."},
        {"1.3.6.1.2.1.16.3.1.1.7",
         {"12.3=INTEGER:2", "2.3=INTEGER:60", "3.3=OBJECT IDENTIFIER:1.3.6.1.2.1.16.1.1.1.5.1", "4.3=INTEGER:1",
          "7.3=INTEGER:0", "12.3=INTEGER:4"},
         "Set Failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refuse);
        hub.control("refuse none");
        ASSERT_NE(hub.control(std::string("refuse ") + c.refuse).find("ok"), std::string::npos);
        answer("Create RMON Alarm", [](HWND dlg, int) {
            pickInBrowser(dlg, "etherStatsPkts");
            return IDOK;
        });
        wintest::clearBoxes();
        const size_t before = mark(kAlarmColumns);
        wintest::command(list, rmon::kAelAlarmCreate);
        settle();
        EXPECT_EQ(since(before, kAlarmColumns), c.sets) << hub.record();
        EXPECT_EQ(boxTexts(), std::vector<std::string>{c.box});
        EXPECT_EQ(listLines(list, rmon::kAelAlarmList).size(), 3u);
        EXPECT_TRUE(enabled(rmon::kAelAlarmCreate));
    }
    // A refused delete leaves the list as it was, usable, with the box of
    // a refused set.
    struct Delete {
        const char* refuse;
        int listId, button;
    } const deletes[] = {{"1.3.6.1.2.1.16.3.1.1.12", rmon::kAelAlarmList, rmon::kAelAlarmDelete},
                         {"1.3.6.1.2.1.16.9.1.1.7", rmon::kAelEventList, rmon::kAelEventDelete}};
    for (const Delete& d : deletes) {
        SCOPED_TRACE(d.refuse);
        hub.control("refuse none");
        ASSERT_NE(hub.control(std::string("refuse ") + d.refuse).find("ok"), std::string::npos);
        wintest::clearBoxes();
        const auto lines = listLines(list, d.listId);
        select(d.listId, 0);
        wintest::command(list, d.button);
        wintest::pumpUntilIdle();
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Set Failed."});
        EXPECT_EQ(listLines(list, d.listId), lines);
        EXPECT_TRUE(enabled(d.button));
    }
    hub.control("refuse none");
}

// The variable the dialog takes: a pick of an object an alarm cannot
// sample is refused in the field, a name nothing in the MIB holds ends
// the dialog with its box; either way the claimed row is withdrawn.
TEST_F(AlarmList, AVariableTheDialogCannotTakeWithdrawsTheRow) {
    ASSERT_NO_FATAL_FAILURE(open(kScenario));
    struct Case {
        const char* pick;
        const char* typed;
        std::vector<std::string> boxes;
    } const cases[] = {
        {"etherStatsOwner", nullptr, {"Alarm Variable Lookup Failed!"}},
        {nullptr, "noSuchObjectAnywhere", {"Alarm Variable Lookup Failed!"}},
    };
    for (const Case& c : cases) {
        answer("Create RMON Alarm", [&c](HWND dlg, int) {
            if (c.pick) {
                pickInBrowser(dlg, c.pick);
                EXPECT_EQ(wintest::childText(dlg, 107), "!!Can't set alarm on this type!!");
            } else {
                SetDlgItemText(dlg, 107, c.typed);
            }
            return IDOK;
        });
        wintest::clearBoxes();
        const size_t before = mark(kAlarmColumns);
        wintest::command(list, rmon::kAelAlarmCreate);
        settle();
        EXPECT_EQ(since(before, kAlarmColumns), (std::vector<std::string>{"12.3=INTEGER:2", "12.3=INTEGER:4"}));
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_TRUE(enabled(rmon::kAelAlarmCreate));
    }
}

// Numbers outside what the agent's objects hold are refused in the dialog,
// which stays open on the field; nothing but the claim and its withdrawal
// reaches the agent.
TEST_F(AlarmList, NumbersOutOfRangeAreRefusedInTheDialog) {
    ASSERT_NO_FATAL_FAILURE(open(kScenario));
    struct Case {
        int field;
        const char* text;
        const char* box;
    } const cases[] = {
        {101, "0", "Value must be between 1 and 2147483647."},
        {102, "2147483648", "Value must be between -2147483648 and 2147483647."},
        {104, "ten", "Value must be between -2147483648 and 2147483647."},
        {105, "65536", "Value must be between 0 and 65535."},
        {108, "", "Value must be between 0 and 65535."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HWND focusAfter = 0;
        answer("Create RMON Alarm", [&c, &focusAfter](HWND dlg, int n) {
            if (n == 1) {
                focusAfter = GetFocus() == GetDlgItem(dlg, c.field) ? dlg : 0;
                return IDCANCEL; // the dialog was still open after the box
            }
            pickInBrowser(dlg, "etherStatsPkts");
            SetDlgItemText(dlg, c.field, c.text);
            return IDOK;
        });
        wintest::clearBoxes();
        const size_t before = mark(kAlarmColumns);
        wintest::command(list, rmon::kAelAlarmCreate);
        settle();
        EXPECT_EQ(dialogs, 2);
        EXPECT_NE(focusAfter, 0) << "the focus is on the field to correct";
        EXPECT_EQ(boxTexts(), std::vector<std::string>{c.box});
        EXPECT_EQ(since(before, kAlarmColumns), (std::vector<std::string>{"12.3=INTEGER:2", "12.3=INTEGER:4"}));
    }
}

TEST_F(AlarmList, TheEventChoicesOfferTheFirstTwentyFiveEvents) {
    std::string scenario = kEmptyScenario;
    for (int i = 1; i <= 30; ++i)
        scenario += "event index=" + std::to_string(i) + " descr=\"event " + std::to_string(i) + "\" type=2 owner=t\n";
    ASSERT_NO_FATAL_FAILURE(open(scenario.c_str()));
    ASSERT_EQ(listLines(list, rmon::kAelEventList).size(), 30u);
    answer("Create RMON Alarm", [](HWND dlg, int) {
        EXPECT_EQ(SendDlgItemMessage(dlg, 190, LB_GETCOUNT, 0, 0), 26);
        char line[100] = {};
        SendDlgItemMessage(dlg, 190, LB_GETTEXT, 25, reinterpret_cast<LPARAM>(line));
        EXPECT_STREQ(line, "25 = event 25");
        EXPECT_EQ(SendDlgItemMessage(dlg, 190, LB_GETCURSEL, 0, 0), LB_ERR);
        EXPECT_EQ(wintest::childText(dlg, 103), "");
        EXPECT_EQ(wintest::childText(dlg, 105), "");
        return IDCANCEL;
    });
    wintest::command(list, rmon::kAelAlarmCreate);
    settle();
    EXPECT_EQ(dialogs, 1);
}

// No answer to the probe says nothing about the index: nothing is
// created, the user is told once and can try again.
TEST_F(AlarmList, AProbeOrReadWithoutAnswerCreatesNothingAndLeavesTheHalfUsable) {
    ASSERT_NO_FATAL_FAILURE(open(kScenario));
    NoRetries once;
    wintest::setSocketPatience(100);
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    struct Case {
        int listId, button;
    } const cases[] = {{rmon::kAelAlarmList, rmon::kAelAlarmCreate}, {rmon::kAelEventList, rmon::kAelEventCreate},
                       {rmon::kAelAlarmList, rmon::kAelAlarmEdit}, {rmon::kAelEventList, rmon::kAelEventEdit}};
    const size_t alarmsBefore = mark(kAlarmColumns), eventsBefore = mark(kEventColumns);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        answer("never", [](HWND, int) { return IDCANCEL; });
        select(c.listId, 0);
        wintest::command(list, c.button);
        for (int i = 0; i < 10 && !enabled(c.button); ++i)
            wintest::advance(30000);
        EXPECT_TRUE(enabled(c.button));
        EXPECT_EQ(dialogs, 0);
    }
    // One box per outage, whichever half met it first.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Reception Failure."}));
    hub.control("silent off");
    EXPECT_EQ(mark(kAlarmColumns), alarmsBefore);
    EXPECT_EQ(mark(kEventColumns), eventsBefore);
}

// Another manager took the free index between the walk and the probe:
// nothing is set there, and the list shows that manager's row.
TEST_F(AlarmList, AnIndexTakenSinceTheWalkIsNotCreatedOver) {
    ASSERT_NO_FATAL_FAILURE(open(kScenario));
    struct Case {
        const char* take;
        int listId, button;
        const char* columns;
        const char* box;
    } const cases[] = {
        {"1.3.6.1.2.1.16.3.1.1.12.3 i 2", rmon::kAelAlarmList, rmon::kAelAlarmCreate, kAlarmColumns,
         "Alarm Create Failed"},
        {"1.3.6.1.2.1.16.9.1.1.7.3 i 2", rmon::kAelEventList, rmon::kAelEventCreate, kEventColumns,
         "Event Create Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        ASSERT_EQ(hub.set(c.take).find("Error"), std::string::npos);
        answer("never", [](HWND, int) { return IDCANCEL; });
        wintest::clearBoxes();
        const size_t before = mark(c.columns);
        wintest::command(list, c.button);
        settle();
        EXPECT_EQ(boxTexts(), std::vector<std::string>{c.box});
        EXPECT_EQ(mark(c.columns), before) << "nothing is set";
        const auto lines = listLines(list, c.listId);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2].rfind("3 ", 0), 0u) << lines[2];
        EXPECT_TRUE(enabled(c.button));
    }
}

// Values longer than the window keeps: cut to their fields, an identifier
// too long to keep whole is not shown at all.
TEST_F(AlarmList, AHostileAgentsOverlongValuesAreCut) {
    ASSERT_NO_FATAL_FAILURE(open(kScenario));
    ASSERT_NE(hub.control("hostile on").find("ok"), std::string::npos);
    wintest::command(list, rmon::kAelAlarmRefresh);
    wintest::command(list, rmon::kAelEventRefresh);
    wintest::pumpUntilIdle();
    const auto alarms = listLines(list, rmon::kAelAlarmList);
    ASSERT_EQ(alarms.size(), 3u);
    for (const auto& line : alarms)
        EXPECT_EQ(line.back(), '\t') << "no variable name: " << line;
    const auto events = listLines(list, rmon::kAelEventList);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(rmon::AfterThirdTab(events[0].c_str()), std::string(255, 'E'));
    hub.control("hostile off");
}

// The list window closed while its create dialog is up: the dialog goes
// with it, nothing of the window is used afterwards, and the row claimed
// for the dialog is withdrawn rather than left claimed on the agent.
struct ClosedUnderDialog {
    const char* name;
    const char* caption;
    int create;
    const char* columns;
    const char* status; // the status column at the candidate, 3
};
class AlarmListClosedUnderDialog : public AlarmList, public ::testing::WithParamInterface<ClosedUnderDialog> {};

TEST_P(AlarmListClosedUnderDialog, EndsBothAndWithdrawsTheClaimedRow) {
    const ClosedUnderDialog& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(kScenario));
    const size_t before = mark(c.columns);
    answer(c.caption, [this](HWND, int) {
        DestroyWindow(list);
        return IDCANCEL;
    });
    wintest::command(list, c.create);
    settle();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(wintest::exists(list));
    EXPECT_EQ(visibleWindow(c.caption), 0);
    EXPECT_EQ(rmon::g_activeDialog, 0) << "the loop keeps no dead dialog";
    const std::string status = c.status;
    EXPECT_EQ(since(before, c.columns), (std::vector<std::string>{status + "=INTEGER:2", status + "=INTEGER:4"}))
        << hub.record();
    EXPECT_NE(hub.get(c.columns + status).find("noSuchName"), std::string::npos) << "no row is left claimed";
    EXPECT_TRUE(wintest::boxes().empty()) << boxTexts()[0];
}

INSTANTIATE_TEST_SUITE_P(
    BothHalves, AlarmListClosedUnderDialog,
    ::testing::Values(ClosedUnderDialog{"Alarm", "Create RMON Alarm", rmon::kAelAlarmCreate, kAlarmColumns, "12.3"},
                      ClosedUnderDialog{"Event", "RMON Event Entry", rmon::kAelEventCreate, kEventColumns, "7.3"}),
    [](const ::testing::TestParamInfo<ClosedUnderDialog>& info) { return std::string(info.param.name); });

// The window closed under the box that tells its agent's clock could not
// be read (the event lines wait for that clock): nothing of the window is
// used after the box.
TEST_F(AlarmList, ClosingTheWindowUnderAnUptimeFailureBoxUsesNothingOfIt) {
    NoRetries once;
    ASSERT_NO_FATAL_FAILURE(open(kScenario));
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    wintest::setSocketPatience(100); // no answer is coming
    int shown = 0;
    wintest::onBox([&](const hubwin::RecordedBox&) {
        ++shown;
        DestroyWindow(list);
        return IDOK;
    });
    wintest::command(list, rmon::kAelEventRefresh);
    for (int i = 0; i < 3 && wintest::exists(list); ++i)
        wintest::advance(3000);
    wintest::onBox(nullptr);
    hub.control("silent off");
    wintest::restoreSocketPatience();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(wintest::exists(list));
}

// Memory that runs out while the window is made: no window, the opener
// says so, and nothing of the half-made window is left behind.
TEST_F(AlarmList, NoMemoryWhileItIsMadeOpensNoWindow) {
    ASSERT_NO_FATAL_FAILURE(open(kEmptyScenario));
    DestroyWindow(list);
    wintest::pumpUntilIdle();
    int refused = 0;
    for (int nth = 1; nth <= 6; ++nth) {
        SCOPED_TRACE(nth);
        wintest::clearBoxes();
        wintest::failNthAllocation(nth);
        wintest::command(interfaces, kIfAlarms);
        wintest::pumpUntilIdle();
        wintest::failNthAllocation(0);
        if (HWND w = wintest::findTopLevel("RMONAlarmEventList")) {
            DestroyWindow(w);
            wintest::pumpUntilIdle();
            continue;
        }
        ++refused;
        ASSERT_FALSE(wintest::boxes().empty());
        EXPECT_EQ(wintest::boxes().back().text, "Can't create another window.");
    }
    EXPECT_GE(refused, 1) << "the row blocks are among the first allocations";
}

// A name longer than 31 characters is looked up whole and sent as its
// identifier with the instance (the hub has no token ring statistics row
// to sample, so it refuses the variable).
TEST_F(AlarmList, ALongVariableNameIsLookedUpWhole) {
    ASSERT_NO_FATAL_FAILURE(open(kScenario));
    answer("Create RMON Alarm", [](HWND dlg, int) {
        SetDlgItemText(dlg, 107, "tokenRingMLStatsFrameCopiedErrors");
        return IDOK;
    });
    const size_t before = mark(kAlarmColumns);
    wintest::command(list, rmon::kAelAlarmCreate);
    settle();
    const auto sets = since(before, kAlarmColumns);
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[2], "3.3=OBJECT IDENTIFIER:1.3.6.1.2.1.16.1.2.1.21.1");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Set failed, ensure variable is readable."});
}

TEST(AlarmFields, ParseFieldTakesWholeNumbersInRangeOnly) {
    struct Case {
        const char* text;
        rmon::FieldRange range;
        bool ok;
        int64_t value;
    } const cases[] = {
        {"60", rmon::kIntervalRange, true, 60},
        {" 2147483647 ", rmon::kIntervalRange, true, INT32_MAX},
        {"0", rmon::kIntervalRange, false, 0},
        {"-1", rmon::kIntervalRange, false, 0},
        {"", rmon::kIntervalRange, false, 0},
        {"-2147483648", rmon::kThresholdRange, true, INT32_MIN},
        {"-2147483649", rmon::kThresholdRange, false, 0},
        {"100000", rmon::kThresholdRange, true, 100000},
        {"12x", rmon::kThresholdRange, false, 0},
        {"99999999999999999999", rmon::kThresholdRange, false, 0},
        {"", rmon::kEventIndexRange, true, 0},
        {"65535", rmon::kEventIndexRange, true, 65535},
        {"65536", rmon::kEventIndexRange, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t value = -42;
        char message[96] = {};
        EXPECT_EQ(rmon::ParseField(c.text, c.range, value, message, sizeof message), c.ok);
        if (c.ok)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_EQ(value, -42) << "nothing stored";
        EXPECT_EQ(message[0] == 0, c.ok) << message;
    }
}

TEST(AlarmFields, ListLinesGiveTheirIndexAndDescription) {
    EXPECT_EQ(rmon::LeadingNumber("12   \t --none--\t log\tBusy"), 12u);
    EXPECT_EQ(rmon::LeadingNumber("no digits"), 0u);
    EXPECT_EQ(rmon::LeadingNumber("99999999999"), 0u) << "too wide for any index";
    EXPECT_STREQ(rmon::AfterThirdTab("3    \t 01/01/27 at 12:00:00\t log\tBusy\tport"), "Busy\tport");
    EXPECT_STREQ(rmon::AfterThirdTab("3\tone\ttwo"), "");
}

} // namespace
