// The history list window against the simulated hub: its rows, and the
// create, modify and delete of a row through the control entry dialog,
// checked in the hub's PDU record and in its table.
#include "testagent.h"

#include <fixture.h>
#include <pollkit.h>
#include <snmpcore.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rmon.h"

namespace {

// A silent agent is given up after one attempt, so that the test does not
// wait out the engine's retries.
using enginetest::NoRetries;

constexpr int kIfList = 3, kIfHistory = 7;
constexpr int kList = 1, kCreate = 9, kDelete = 10, kModify = 11, kRefresh = 12;
const char kColumns[] = "1.3.6.1.2.1.16.2.1.1.";

using wintest::listLines;

// The history control sets of the record, "COLUMN.INDEX=VALUE" each.
std::vector<std::string> setsIn(const std::string& record) { return testkit::received(record, "SetRequest", kColumns); }

HWND dialogOpen() {
    for (HWND w : wintest::topLevelWindows())
        if (wintest::text(w) == "RMON History Control Entry" && wintest::visible(w))
            return w;
    return 0;
}

class HistoryList : public ::testing::Test {
protected:
    void SetUp() override {
        rmon::g_instance = GetModuleHandle(nullptr);
        WNDCLASS known = {};
        if (!GetClassInfo(rmon::g_instance, "RMONInterfaces", &known))
            ASSERT_TRUE(rmon::RegisterClasses(rmon::g_instance)); // once per process, whichever suite is first
        std::string error;
        ASSERT_TRUE(hub.start({}, error)) << error;
        enginetest::useTestEnvironment(hub.port());
        interfaces = rmon::CreateInterfacesWindow(0, rmon::g_instance, 0, 0, "127.0.0.1 public OV");
        ASSERT_NE(interfaces, 0);
        ShowWindow(interfaces, SW_SHOW);
        wintest::pumpUntilIdle();
        SendDlgItemMessage(interfaces, kIfList, LB_SETCURSEL, 0, 0);
        wintest::command(interfaces, kIfHistory);
        wintest::pumpUntilIdle();
        list = wintest::findTopLevel("RMONHistoryList");
        ASSERT_NE(list, 0);
        wintest::clearBoxes();
    }
    void TearDown() override {
        if (list && wintest::exists(list))
            DestroyWindow(list);
        if (interfaces)
            DestroyWindow(interfaces);
        wintest::pumpUntilIdle();
    }

    // The dialog's answer: the fields to type (item, number), then OK or
    // Cancel.
    void answerDialog(std::vector<std::pair<int, UINT>> fields, int button) {
        wintest::onStarved([this, fields, button] {
            HWND dlg = dialogOpen();
            if (!dlg)
                return false;
            ++dialogs;
            for (const auto& [item, value] : fields)
                SetDlgItemInt(dlg, item, value, FALSE);
            wintest::command(dlg, button);
            return true;
        });
    }
    // The dialog runs inside a pump of its own: pump again until the sets
    // it started are answered.
    void settle() {
        for (int i = 0; i < 4; ++i)
            wintest::pumpUntilIdle();
    }
    size_t setsBefore() { return setsIn(hub.record()).size(); }
    std::vector<std::string> newSets(size_t before) {
        auto all = setsIn(hub.record());
        return {all.begin() + long(before), all.end()};
    }

    wintest::Session session;
    hubsim::HubsimProcess hub;
    HWND interfaces = 0, list = 0;
    int dialogs = 0;
};

TEST_F(HistoryList, ListsTheRowsOfItsInterfaceAndEnablesItsButtons) {
    EXPECT_EQ(wintest::text(list), "RMON History List");
    EXPECT_EQ(listLines(list, kList), (std::vector<std::string>{"1\t00:00:30\t00:25:00\tmonitor",
                                                                "2\t00:30:00\t1 day 01:00:00\tmonitor"}));
    for (int id : {kCreate, kDelete, kModify, kRefresh})
        EXPECT_TRUE(wintest::enabled(wintest::child(list, id))) << id;
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(HistoryList, CreateClaimsTheFreeIndexThenSetsTheRowAndMakesItValid) {
    // Row 3 samples another interface: it is not listed but its index is taken.
    answerDialog({{101, 1}, {102, 0}, {103, 0}, {104, 2}, {105, 0}, {106, 0}}, 110);
    const size_t before = setsBefore();
    wintest::command(list, kCreate);
    settle();
    EXPECT_EQ(dialogs, 1);
    const auto sets = newSets(before);
    ASSERT_EQ(sets.size(), 6u) << hub.record();
    EXPECT_EQ(sets[0], "7.4=INTEGER:2");
    EXPECT_EQ(sets[1].rfind("2.4=", 0), 0u);
    EXPECT_NE(sets[1].find("1.3.6.1.2.1.2.2.1.1.1"), std::string::npos) << sets[1];
    EXPECT_EQ(sets[2], "3.4=INTEGER:120");
    EXPECT_EQ(sets[3], "5.4=INTEGER:60");
    EXPECT_EQ(sets[4].rfind("6.4=", 0), 0u);
    EXPECT_NE(sets[4].find("VELMO KESTRIN - "), std::string::npos) << sets[4];
    EXPECT_EQ(sets[5], "7.4=INTEGER:1");
    const auto lines = listLines(list, kList);
    ASSERT_EQ(lines.size(), 3u);
    // The hub grants 50 of the 120 buckets: the duration shown is what
    // the agent keeps, and the user is told once.
    EXPECT_EQ(lines[2].rfind("4\t00:01:00\t00:50:00\tVELMO KESTRIN - ", 0), 0u) << lines[2];
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Duration truncated due to limited resources.");
    EXPECT_TRUE(wintest::enabled(wintest::child(list, kCreate)));
}

TEST_F(HistoryList, CancelledDialogsWithdrawACreateAndLeaveAModifiedRowAlone) {
    answerDialog({}, 111);
    size_t before = setsBefore();
    wintest::command(list, kCreate);
    settle();
    EXPECT_EQ(newSets(before), (std::vector<std::string>{"7.4=INTEGER:2", "7.4=INTEGER:4"}));
    EXPECT_EQ(listLines(list, kList).size(), 2u);

    before = setsBefore();
    SendDlgItemMessage(list, kList, LB_SETCURSEL, 1, 0);
    wintest::command(list, kModify);
    settle();
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(newSets(before).empty()) << "a cancelled change sends nothing";
    EXPECT_NE(hub.value("1.3.6.1.2.1.16.2.1.1.7.2").find("1"), std::string::npos);
    EXPECT_TRUE(wintest::boxes().empty());
}

// The list closed while its dialog is up: the row claimed for a create is
// withdrawn as the window goes, a row being changed is left as it was, and
// nothing more is told or sent for the window.
TEST_F(HistoryList, ClosingTheListUnderItsDialogWithdrawsOnlyAClaimedRow) {
    struct Case {
        int command;
        std::vector<std::string> sets;
    } const cases[] = {{kCreate, {"7.4=INTEGER:2", "7.4=INTEGER:4"}}, {kModify, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        if (!wintest::exists(list)) {
            wintest::command(interfaces, kIfHistory);
            wintest::pumpUntilIdle();
            list = wintest::findTopLevel("RMONHistoryList");
            ASSERT_NE(list, 0);
        }
        wintest::onStarved([this] {
            if (!dialogOpen())
                return false;
            ++dialogs;
            DestroyWindow(list);
            PostMessage(0, WM_NULL, 0, 0); // the dialog's loop wakes to see it gone
            return true;
        });
        dialogs = 0;
        SendDlgItemMessage(list, kList, LB_SETCURSEL, 1, 0);
        const size_t before = setsBefore();
        wintest::command(list, c.command);
        settle();
        wintest::onStarved(nullptr);
        EXPECT_EQ(dialogs, 1);
        EXPECT_FALSE(wintest::exists(list));
        EXPECT_EQ(dialogOpen(), 0);
        EXPECT_EQ(newSets(before), c.sets) << hub.record();
        EXPECT_NE(hub.value("1.3.6.1.2.1.16.2.1.1.7.2").find("1"), std::string::npos) << "the changed row stays";
        EXPECT_NE(hub.get("1.3.6.1.2.1.16.2.1.1.7.4").find("noSuchName"), std::string::npos)
            << "no row is left claimed";
        EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxes()[0].text;
    }
}

TEST_F(HistoryList, ModifySetsTheEditableObjectsBetweenUnderCreationAndValid) {
    answerDialog({{101, 10}, {102, 0}, {103, 1}, {104, 0}, {105, 0}, {106, 0}}, 110);
    const size_t before = setsBefore();
    SendDlgItemMessage(list, kList, LB_SETCURSEL, 1, 0);
    wintest::command(list, kModify);
    settle();
    const auto sets = newSets(before);
    ASSERT_EQ(sets.size(), 5u) << hub.record();
    EXPECT_EQ(sets[0], "7.2=INTEGER:3");
    EXPECT_EQ(sets[1], "3.2=INTEGER:144");
    EXPECT_EQ(sets[2], "5.2=INTEGER:600");
    EXPECT_EQ(sets[3].rfind("6.2=", 0), 0u);
    EXPECT_EQ(sets[4], "7.2=INTEGER:1");
    EXPECT_EQ(listLines(list, kList)[1].rfind("2\t00:10:00\t", 0), 0u) << listLines(list, kList)[1];
}

TEST_F(HistoryList, DeleteAsksFirstAndSendsInvalidOnlyOnOk) {
    struct Case {
        int answer;
        std::vector<std::string> sets;
        size_t linesAfter;
    } const cases[] = {{IDCANCEL, {}, 2}, {IDOK, {"7.1=INTEGER:4"}, 1}};
    for (const Case& c : cases) {
        wintest::clearBoxes();
        wintest::answerNextBox(c.answer);
        const size_t before = setsBefore();
        SendDlgItemMessage(list, kList, LB_SETCURSEL, 0, 0);
        wintest::command(list, kDelete);
        wintest::pumpUntilIdle();
        ASSERT_EQ(wintest::boxes().size(), 1u);
        EXPECT_EQ(wintest::boxes()[0].text, "Delete index 1?");
        EXPECT_EQ(newSets(before), c.sets);
        EXPECT_EQ(listLines(list, kList).size(), c.linesAfter);
    }
}

TEST_F(HistoryList, ARefusedParameterShowsOneBoxWithdrawsTheRowAndLeavesTheWindowUsable) {
    ASSERT_NE(hub.control("refuse 1.3.6.1.2.1.16.2.1.1.5").find("ok"), std::string::npos);
    answerDialog({}, 110);
    const size_t before = setsBefore();
    wintest::command(list, kCreate);
    settle();
    const auto sets = newSets(before);
    ASSERT_EQ(sets.size(), 5u) << hub.record();
    EXPECT_EQ(sets[4], "7.4=INTEGER:4");
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Set Failed.");
    EXPECT_EQ(listLines(list, kList).size(), 2u);
    EXPECT_TRUE(wintest::enabled(wintest::child(list, kCreate)));
}

// A button pressed twice before the agent answered the first press, the
// agent silent: each window tells the outage once at most, and the list
// is usable again once the agent answers.
TEST_F(HistoryList, APressRepeatedBeforeItsAnswerTellsAnOutageOncePerWindow) {
    constexpr int kView = 8;
    NoRetries once;
    // The rows' first intervals are over, so that View opens the samples.
    ASSERT_TRUE(hub.advanceMs(120000));
    wintest::advance(10000);
    answerDialog({}, 110);
    wintest::onBox([](const hubwin::RecordedBox&) { return IDOK; });
    // Presses the button as the mouse does: a disabled one takes nothing.
    auto press = [this](int id) {
        RECT r = {};
        GetWindowRect(wintest::child(list, id), &r);
        POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(list, &at);
        wintest::click(list, at.x, at.y);
    };
    // Each button of a case pressed twice, in one outage.
    const std::vector<std::vector<int>> cases = {{kDelete}, {kView}, {kModify}, {kCreate}, {kRefresh}, {kDelete, kView}};
    for (const auto& buttons : cases) {
        SCOPED_TRACE(testing::PrintToString(buttons));
        wintest::command(list, kRefresh);
        wintest::pumpUntilIdle();
        ASSERT_FALSE(listLines(list, kList).empty());
        SendDlgItemMessage(list, kList, LB_SETCURSEL, 0, 0);
        wintest::clearBoxes();
        ASSERT_EQ(hub.control("silent on"), "ok");
        wintest::setSocketPatience(20); // no answer is coming
        for (int id : buttons) {
            press(id);
            press(id);
            for (int i = 0; i < 4; ++i)
                wintest::advance(3000);
        }
        std::map<HWND, int> outages;
        for (const auto& b : wintest::boxes())
            if (b.text == "Reception Failure." || b.text == "Set Failed.")
                ++outages[b.owner];
        for (const auto& [owner, told] : outages)
            EXPECT_LE(told, 1) << wintest::className(owner) << ": " << testing::PrintToString(wintest::boxTexts());
        hub.control("silent off");
        wintest::restoreSocketPatience();
        wintest::advance(3000);
        for (HWND w : wintest::topLevelWindows())
            if (w != list && w != interfaces && wintest::exists(w) && wintest::visible(w))
                DestroyWindow(w);
        wintest::pumpUntilIdle();
        ASSERT_TRUE(wintest::exists(list));
        EXPECT_TRUE(wintest::enabled(wintest::child(list, kRefresh)));
    }
    wintest::onBox(nullptr);
    wintest::onStarved(nullptr);
}

TEST_F(HistoryList, AProbeWithoutAnswerCreatesNothing) {
    NoRetries once;
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    wintest::setSocketPatience(100); // no answer is coming
    const size_t before = setsBefore();
    wintest::command(list, kCreate);
    for (int i = 0; i < 10 && wintest::boxes().empty(); ++i)
        wintest::advance(30000);
    EXPECT_TRUE(newSets(before).empty()) << hub.record();
    ASSERT_GE(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Reception Failure.");
    EXPECT_EQ(dialogs, 0);
    hub.control("silent off");
}

} // namespace

namespace {

TEST_F(HistoryList, ViewWaitsForTheRowsFirstInterval) {
    constexpr int kView = 8;
    SendDlgItemMessage(list, kList, LB_SETCURSEL, 0, 0); // interval 30 s; the hub has run 0 s
    wintest::command(list, kView);
    wintest::pumpUntilIdle();
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "First sample not yet completed");
    EXPECT_EQ(wintest::boxes()[0].caption, "RMON History");
    // Once the agent's uptime, polled every 10 s, covers the interval the
    // box no longer comes.
    ASSERT_TRUE(hub.advanceMs(31000));
    wintest::advance(10001);
    wintest::clearBoxes();
    wintest::command(list, kView);
    wintest::pumpUntilIdle();
    for (const auto& b : wintest::boxes())
        EXPECT_NE(b.text, "First sample not yet completed");
}

} // namespace
