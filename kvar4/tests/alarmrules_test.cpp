// The alarm limit field rules on a window of plain edit fields: what each
// check accepts, what it answers to send, the order of the checks and what
// a failure does to the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alarmrules.h"
#include "windows.h"
#include "wintest.h"

namespace {

using namespace kvar4;

// A failed form check returns the number of the field plus one, so these numbers also decide the
// expected results: a bad packet field (7) is reported as 8, which leaves 0 free for "all valid".
constexpr int kInterval = 28, kColl = 2, kTraf = 7, kType = 17, kBroad = 12;

bool g_broadcasts = true;
bool broadcastFlag(HWND) { return g_broadcasts; }
HINSTANCE noInstance() { return 0; }

// The library's numbers with a flag the test sets, and BRK3's, as the
// second library that builds these rules.
AlarmRules rules() {
    // A copy, so the limits and string numbers under test stay the library's own; just the two
    // callbacks are replaced.
    AlarmRules r = kKvar4AlarmRules;
    r.broadcastFlag = broadcastFlag;
    r.stringInstance = noInstance;
    return r;
}
AlarmRules brk3Rules() {
    // Filled by position, so the order has to follow the struct. The two 0xFFFFFFFF are the upper
    // bounds of interval and packets, 1150 to 1155 are string numbers with 1156 standing fifth,
    // where broadcasts look for theirs, and 30 is the command of the time prompt.
    return {10, 0xFFFFFFFF, 0xFFFFFFFF, 1150, 1151, 1152, 1153, 1156, 1154, 1155, 30, broadcastFlag, noInstance};
}

// A window procedure has no access to the fixture, so the recorded commands live in a static that
// outlasts each test; SetUp has to empty it.
std::vector<UINT>& commands() {
    static std::vector<UINT> c;
    return c;
}
LRESULT CALLBACK recordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The prompt's command comes as a menu command would (no control);
    // the edits' own notifications are not of interest.
    if (msg == WM_COMMAND && lParam == 0)
        commands().push_back(UINT(wParam));
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class AlarmRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_broadcasts = true;
        commands().clear();
        WNDCLASS probe;
        // Registering a name twice fails, so the class is registered only when no earlier test has
        // left it behind.
        if (!GetClassInfo(0, "AlarmRulesTest", &probe)) {
            WNDCLASS wc{};
            wc.lpfnWndProc = recordingProc;
            wc.lpszClassName = "AlarmRulesTest";
            ASSERT_TRUE(RegisterClass(&wc));
        }
        window = CreateWindow("AlarmRulesTest", "Alarm", WS_POPUP, 0, 0, 320, 400, 0, 0, 0, nullptr);
        // For a child window the menu argument is its control number, by which SetDlgItemText and
        // the checks find the field.
        for (int id : {kInterval, kColl, kTraf, kType, kBroad})
            CreateWindow("edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, window, static_cast<HMENU>(id),
                         0, nullptr);
        // Every start value passes its check, so a test only has to change the fields it is about.
        fill("0:10:00", "700", "1000", "10", "50");
    }
    void TearDown() override { DestroyWindow(window); }

    void fill(const char* interval, const char* coll, const char* traf, const char* type, const char* broad) {
        SetDlgItemText(window, kInterval, interval);
        SetDlgItemText(window, kColl, coll);
        SetDlgItemText(window, kTraf, traf);
        SetDlgItemText(window, kType, type);
        SetDlgItemText(window, kBroad, broad);
    }

    // Being a member, the session exists before SetUp creates the window and ends after TearDown
    // has destroyed it.
    wintest::Session session;
    HWND window = 0;
};

struct Case {
    const char* text;
    WORD failure; // 0: valid
    // Compared after failures too: a number out of range is still handed back, while text that is
    // no number gives 0.
    DWORD sent;
};

TEST_F(AlarmRulesTest, EachCheckAcceptsItsRangeAndAnswersTheValueToSend) {
    const AlarmRules r = rules();
    struct Field {
        int item;
        WORD (*check)(HWND, int, DWORD*, const AlarmRules&);
        std::vector<Case> cases;
    };
    // Times count in seconds: "1:30" is 60 + 30 = 90. Collisions are typed in hundredths and sent
    // as rounded hundreds: 149 gives 1, 150 gives 2, 740 gives 7. Their range is tested on the
    // typed number, before rounding: 99 would round to 1 and 1501 to 15, yet both fail. 4294967296
    // does not fit 32 bits and counts as no number, unlike 4000000000, which is read and then
    // refused.
    const Field fields[] = {
        {kInterval, CheckAlarmTimePeriod,
         {{"9", 201, 9}, {"10", 0, 10}, {"23:59:59", 0, 86399}, {"24:00:00", 201, 86400}, {"86400", 201, 86400},
          {"1:30", 0, 90}, {"abc", 201, 0}, {"", 201, 0}}},
        {kColl, CheckAlarmCollisionPercent,
         {{"99", 203, 1}, {"100", 0, 1}, {"149", 0, 1}, {"150", 0, 2}, {"740", 0, 7}, {"760", 0, 8}, {"1500", 0, 15},
          {"1501", 203, 15}, {"abc", 202, 0}, {"", 202, 0}, {"-5", 202, 0}}},
        // The thresholds are INTEGERs: 4000000000 would arrive negative.
        {kTraf, CheckAlarmPacketField, {{"0", 0, 0}, {"2147483647", 0, 2147483647u}, {"4000000000", 204, 4000000000u},
                                        {"abc", 204, 0}, {"", 204, 0}, {"4294967296", 204, 0}}},
        {kBroad, CheckAlarmBroadcastField, {{"0", 0, 0}, {"12345", 0, 12345}, {"1x", 205, 0}}},
        {kType, CheckAlarmTypePercent,
         {{"0", 207, 0}, {"1", 0, 1}, {"100", 0, 100}, {"101", 207, 101}, {"x", 206, 0}}},
    };
    for (const Field& f : fields)
        for (const Case& c : f.cases) {
            SetDlgItemText(window, f.item, c.text);
            // A marker no row expects, so a check that leaves the result unwritten is caught even
            // where 0 is due.
            DWORD sent = 0xDEADBEEF;
            EXPECT_EQ(f.check(window, f.item, &sent, r), c.failure) << f.item << " '" << c.text << "'";
            EXPECT_EQ(sent, c.sent) << f.item << " '" << c.text << "'";
            EXPECT_EQ(f.check(window, f.item, nullptr, r), c.failure) << "without a result pointer";
        }
}

TEST_F(AlarmRulesTest, TheIntervalRangeAndStringsAreEachLibrarysOwn) {
    const AlarmRules brk3 = brk3Rules();
    // The same text fails with 201 under the first rules, whose last valid interval is 86399.
    SetDlgItemText(window, kInterval, "86400");
    EXPECT_EQ(CheckAlarmTimePeriod(window, kInterval, nullptr, brk3), 0) << "BRK3 has no upper bound";
    SetDlgItemText(window, kInterval, "9");
    EXPECT_EQ(CheckAlarmTimePeriod(window, kInterval, nullptr, brk3), 1150);
    SetDlgItemText(window, kColl, "99");
    EXPECT_EQ(CheckAlarmCollisionPercent(window, kColl, nullptr, brk3), 1152);
    SetDlgItemText(window, kBroad, "x");
    EXPECT_EQ(CheckAlarmBroadcastField(window, kBroad, nullptr, brk3), 1156);
    // Above 2147483647, where the first rules stop, but below this library's bound of 4294967295.
    SetDlgItemText(window, kTraf, "4000000000");
    EXPECT_EQ(CheckAlarmPacketField(window, kTraf, nullptr, brk3), 0) << "a library whose objects hold it";
}

TEST_F(AlarmRulesTest, FieldsAreCheckedInOrderAndTheFirstFailureIsReported) {
    const AlarmRules r = rules();
    EXPECT_EQ(CheckAlarmLimitFields(window, kInterval, kColl, kTraf, kType, kBroad, r), 0);
    EXPECT_TRUE(wintest::boxes().empty());

    // Packets, % of type and broadcasts all wrong: packets (the third
    // check) is the one reported, and the focus goes there.
    fill("0:10:00", "700", "abc", "0", "x");
    ShowWindow(window, SW_SHOW);
    EXPECT_EQ(CheckAlarmLimitFields(window, kInterval, kColl, kTraf, kType, kBroad, r), kTraf + 1);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(GetFocus(), GetDlgItem(window, kTraf));
    // Mending one field at a time moves the report to the next bad one, which shows the order
    // packets, % of type, broadcasts.
    fill("0:10:00", "700", "5", "0", "x");
    EXPECT_EQ(CheckAlarmLimitFields(window, kInterval, kColl, kTraf, kType, kBroad, r), kType + 1);
    fill("0:10:00", "700", "5", "5", "x");
    EXPECT_EQ(CheckAlarmLimitFields(window, kInterval, kColl, kTraf, kType, kBroad, r), kBroad + 1);
    EXPECT_EQ(wintest::boxes().size(), 3u) << "one box per failed check";
    // A posted command reaches the window procedure only when the queue is pumped, so an empty
    // list proves nothing before this.
    wintest::pumpUntilIdle();
    EXPECT_TRUE(commands().empty()) << "only an interval failure opens the time prompt";
}

TEST_F(AlarmRulesTest, AnIntervalFailureOpensTheTimePrompt) {
    // All five fields are wrong here, yet one box appears and the interval is named: the checks
    // stop at the first failure.
    fill("9", "99", "abc", "0", "x");
    EXPECT_EQ(CheckAlarmLimitFields(window, kInterval, kColl, kTraf, kType, kBroad, rules()), kInterval + 1);
    EXPECT_EQ(wintest::boxes().size(), 1u);
    wintest::pumpUntilIdle();
    // This 29 is the prompt's command from the rules, though it equals kInterval + 1. The second
    // library tells them apart: its command is 30 while the result stays 29.
    EXPECT_EQ(commands(), std::vector<UINT>{29});
    commands().clear();
    EXPECT_EQ(CheckAlarmLimitFields(window, kInterval, kColl, kTraf, kType, kBroad, brk3Rules()), kInterval + 1);
    wintest::pumpUntilIdle();
    EXPECT_EQ(commands(), std::vector<UINT>{30});
}

TEST_F(AlarmRulesTest, BroadcastsAreLeftOutWhileTheFlagIsCleared) {
    // The broadcast text is invalid throughout, so the first call can return 0 only by not judging
    // it; setting the flag again makes the same window fail.
    fill("0:10:00", "700", "5", "5", "not a number");
    g_broadcasts = false;
    EXPECT_EQ(CheckAlarmLimitFields(window, kInterval, kColl, kTraf, kType, kBroad, rules()), 0);
    EXPECT_TRUE(wintest::boxes().empty());
    g_broadcasts = true;
    EXPECT_EQ(CheckAlarmLimitFields(window, kInterval, kColl, kTraf, kType, kBroad, rules()), kBroad + 1);
}

} // namespace
