// The alarm limits window ("Alarm Limits") for the ring on hubsim's token
// ring module: the limits it shows against snmpget, the sets OK and Reset
// Defaults send (hubsim's PDU record), the range checks before anything is
// sent, entries that the repeating reads leave alone, the time base
// prompt, and its failures.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ringtest.h"

namespace {

using ringtest::kRingAlarms;

// Control ids of the window under test; the alarm rows' ids are written out in the tests.
constexpr int kOk = 2, kResetDefaults = 4, kTimebase = 7, kPopTime = 8;

class AlarmLimits : public ringtest::RingWindowTest {
protected:
    // A null station opens the window for the ring alone. Pumping until idle lets the first reads
    // arrive, so tests can check the fields straight away. If the export is not found the result
    // is 0, which the callers' ASSERT_TRUE catches.
    HWND open(HWND from, const uint8_t* station = nullptr) {
        auto create = exported<hubplatform::AlarmLimitCreate>("LOOPMON_ALARMLIMITCREATE");
        HWND w = create ? create(from, 0, &agent, station, ringtest::kChassisCommunity) : 0;
        wintest::pumpUntilIdle();
        return w;
    }
    // The sets of the alarm objects the hub received, in order.
    std::vector<std::string> sets() const { return received("SetRequest", kRingAlarms); }
    // Builds a set as the hub records it, so that lists can be compared as text: set(3, 100) gives
    // "3.0=INTEGER:100".
    static std::string set(int object, long value) {
        return std::to_string(object) + ".0=INTEGER:" + std::to_string(value);
    }
};

TEST_F(AlarmLimits, ForTheRingShowsTheModulesLimitsWithTheStationRowsDisabled) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::className(w), "AlarmClass");
    EXPECT_EQ(wintest::text(w), "Alarm Limits");
    EXPECT_TRUE(wintest::visible(w));
    EXPECT_EQ(GetWindow(w, GW_OWNER), host);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 320);

    // 600 seconds on the module must read as ten minutes in the window.
    EXPECT_EQ(ring(kRingAlarms + "1.0"), "INTEGER: 600");
    EXPECT_EQ(wintest::childText(w, kTimebase), "00:10:00");
    // Each ring alarm: its box as its enable, its field as its threshold.
    const struct {
        // The object given is the enable; its threshold is always the next number. Box 21 with
        // field 22 thus stands for objects 2 and 3.
        int box, edit, object;
    } alarms[] = {{21, 22, 2}, {23, 24, 4}, {25, 26, 6}, {27, 28, 8}, {29, 30, 10}, {31, 32, 12}, {33, 34, 14}};
    for (const auto& a : alarms) {
        SCOPED_TRACE(wintest::childText(w, a.box));
        // An enable of 2 means on and 1 means off, so a ticked box must match a 2.
        EXPECT_EQ(IsDlgButtonChecked(w, a.box) != 0, ringNumber(kRingAlarms + std::to_string(a.object) + ".0") == 2);
        EXPECT_EQ(wintest::childText(w, a.edit), std::to_string(ringNumber(kRingAlarms + std::to_string(a.object + 1) + ".0")));
        EXPECT_TRUE(wintest::enabled(wintest::child(w, a.box)));
    }
    // Ids 10 to 19 are the five station alarms, a box and a field each; with no station given they
    // must all be disabled.
    for (int id = 10; id <= 19; ++id)
        EXPECT_FALSE(wintest::enabled(wintest::child(w, id))) << id;
    EXPECT_EQ(wintest::childText(w, 18), "Rx Congestion");
    // No station request at all.
    EXPECT_TRUE(received("GetRequest", ringtest::kP + ".4.5.").empty());
    // Shows that the ring's limits were requested, so the missing station request above is not
    // just a window that asked for nothing.
    EXPECT_FALSE(received("GetRequest", kRingAlarms + "15.0").empty());
    EXPECT_TRUE(wintest::boxes().empty());
    picture(w, "loopmon-alarmlimits.png");
}

TEST_F(AlarmLimits, OkSendsEveryEnableAndTheThresholdsOfTheEnabledAlarmsInOrder) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    type(w, 22, "100");
    // Two steps for one click: the command notifies the window, and CheckDlgButton puts the box in
    // the state OK is to find.
    wintest::command(w, 23); // enable AMP
    CheckDlgButton(w, 23, 1);
    type(w, 24, "5");
    wintest::command(w, 33); // disable Frame Count
    CheckDlgButton(w, 33, 0);
    wintest::command(w, kOk);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::boxes().empty());
    // All seven enables, the even numbers 2 to 14, each followed by its threshold only when it is
    // on. 8, 12 and 14 are off, so 9, 13 and 15 are missing: 7 + 4 = 11 sets.
    const std::vector<std::string> expected = {set(2, 2),  set(3, 100), set(4, 2),  set(5, 5),  set(6, 2),
                                               set(7, 10), set(8, 1),   set(10, 2), set(11, 10), set(12, 1),
                                               set(14, 1)};
    EXPECT_EQ(sets(), expected);
    EXPECT_EQ(ring(kRingAlarms + "3.0"), "INTEGER: 100");
    EXPECT_EQ(ring(kRingAlarms + "4.0"), "INTEGER: 2");
    EXPECT_EQ(ring(kRingAlarms + "14.0"), "INTEGER: 1");
    // The next polls show the module's values again.
    wintest::advance(2500);
    // Once OK is done the fields follow the module again, so these values have made the round trip
    // through the hub.
    EXPECT_EQ(wintest::childText(w, 22), "100");
    EXPECT_TRUE(IsDlgButtonChecked(w, 23));
    EXPECT_FALSE(IsDlgButtonChecked(w, 33));
    EXPECT_TRUE(wintest::exists(w)) << "the window stays open";
}

// Tries both sides of a limit: 2429 and 250001 are refused where 2430 and 250000 pass. A negative
// number and a word that is no number get the same range message.
TEST_F(AlarmLimits, AThresholdOutOfItsRangeIsRefusedBeforeAnythingIsSent) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    const struct {
        int box, edit;
        const char* entry;
        const char* box_text; // empty: accepted
    } cases[] = {
        {33, 34, "2429", "Frame Count: Valid Range 2430-250000"},
        {33, 34, "250001", "Frame Count: Valid Range 2430-250000"},
        {33, 34, "2430", ""},
        {33, 34, "250000", ""},
        {25, 26, "4", "Token Errors: Valid Range 5-7200"},
        {25, 26, "-5", "Token Errors: Valid Range 5-7200"},
        {21, 22, "many", "Ring Purges: Valid Range 1-36000"},
        {21, 22, "36000", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each case must see only its own box, and the sets are counted from here, as the hub's
        // record keeps growing through the loop.
        wintest::clearBoxes();
        const size_t before = sets().size();
        type(w, c.edit, c.entry);
        wintest::command(w, kOk);
        wintest::pumpUntilIdle();
        if (*c.box_text) {
            EXPECT_EQ(shownBoxes(), std::vector<std::string>{c.box_text});
            EXPECT_EQ(wintest::boxes()[0].owner, w);
            // The other alarms' valid settings must be held back too, so a refused OK never leaves
            // the module half changed.
            EXPECT_EQ(sets().size(), before) << "nothing at all is sent";
            EXPECT_EQ(GetFocus(), wintest::child(w, c.edit));
            EXPECT_EQ(wintest::childText(w, c.edit), c.entry) << "left for correction";
        } else {
            EXPECT_TRUE(wintest::boxes().empty());
            const std::vector<std::string> now = sets();
            ASSERT_GT(now.size(), before);
            // Threshold object behind the field: 34 is 15, 26 is 7, and 22 is 3.
            const int object = c.edit == 34 ? 15 : c.edit == 26 ? 7 : 3;
            // Searches only what this case sent, so a set from an earlier case cannot satisfy it.
            EXPECT_NE(std::find(now.begin() + long(before), now.end(), set(object, std::stol(c.entry))), now.end());
        }
        // Puts back a value within range, as a bad entry left behind could be what the next case's
        // OK trips over.
        type(w, c.edit, c.edit == 34 ? "33890" : "10");
    }
}

// The entry for the disabled AMP alarm must raise no box and must not reach the hub.
TEST_F(AlarmLimits, ADisabledAlarmsThresholdIsNeitherCheckedNorSent) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    ASSERT_FALSE(IsDlgButtonChecked(w, 23)) << "AMP is off on the module";
    type(w, 24, "99999");
    wintest::command(w, kOk);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::boxes().empty());
    const std::vector<std::string> sent = sets();
    // The enable went out as off, so OK did send; otherwise the loop below would pass on an empty
    // list.
    EXPECT_NE(std::find(sent.begin(), sent.end(), set(4, 1)), sent.end());
    // rfind from position 0 matches only at the start of the text. A plain search for "5.0=" would
    // also hit "15.0=", the Frame Count threshold, which may well be sent.
    for (const std::string& s : sent)
        EXPECT_NE(s.rfind("5.0=", 0), 0u) << s;
}

TEST_F(AlarmLimits, ResetDefaultsSendsTheSevenDefaultsAndLeavesTheEnables) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    // Remembered so that the end of the test can show the boxes unchanged.
    const bool amp = IsDlgButtonChecked(w, 23) != 0, purges = IsDlgButtonChecked(w, 21) != 0;
    type(w, 22, "5000");
    wintest::command(w, kResetDefaults);
    wintest::pumpUntilIdle();
    // Only the odd objects 3 to 15, the thresholds. Unlike OK, this includes alarms that are off,
    // such as AMP with object 5.
    const std::vector<std::string> expected = {set(3, 70), set(5, 1),   set(7, 10), set(9, 5),
                                               set(11, 10), set(13, 1), set(15, 33890)};
    EXPECT_EQ(sets(), expected);
    // The default replaces the typed 5000 in the field as well as on the module.
    EXPECT_EQ(wintest::childText(w, 22), "70");
    EXPECT_EQ(wintest::childText(w, 34), "33890");
    EXPECT_EQ(IsDlgButtonChecked(w, 23) != 0, amp);
    EXPECT_EQ(IsDlgButtonChecked(w, 21) != 0, purges);
}

// Field 26 and box 25 hold edits not yet sent. A later read must not overwrite them, while a field
// the user left alone must still follow the module.
TEST_F(AlarmLimits, TheRepeatingReadsLeaveWhatTheUserChangedUntilOk) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    type(w, 26, "123");
    const bool token = IsDlgButtonChecked(w, 25) != 0;
    wintest::command(w, 25);
    CheckDlgButton(w, 25, token ? 0 : 1);
    // Another manager changes a limit meanwhile: the untouched field follows.
    hub.set(kRingAlarms + "9.0 i 77", ringtest::kRingCommunity);
    // Counted before time moves on: the assertion after the advances proves that another read took
    // place, without which the unchanged edits would show nothing.
    const size_t polls = received("GetRequest", kRingAlarms + "15.0").size();
    wintest::advance(2500);
    wintest::advance(2500);
    ASSERT_GT(received("GetRequest", kRingAlarms + "15.0").size(), polls);
    EXPECT_EQ(wintest::childText(w, 26), "123");
    EXPECT_EQ(IsDlgButtonChecked(w, 25) != 0, !token);
    // Field 28 is the threshold beside box 27, whose enable is object 8, so it shows object 9,
    // changed to 77 above.
    EXPECT_EQ(wintest::childText(w, 28), "77");
}

TEST_F(AlarmLimits, TheTimeBasePromptSendsSecondsAndRefusesNoTime) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    answerPrompt("00:05:00");
    wintest::command(w, kPopTime);
    wintest::pumpUntilIdle();
    // Five minutes go out as 5 * 60 = 300 seconds, and nothing but the time base is sent.
    EXPECT_EQ(sets(), std::vector<std::string>{set(1, 300)});
    EXPECT_EQ(wintest::childText(w, kTimebase), "00:05:00");
    EXPECT_EQ(ring(kRingAlarms + "1.0"), "INTEGER: 300");

    // Zero is just below the range. The upper end, 86399, is 23:59:59, the last time of day the
    // prompt's format can express.
    answerPrompt("00:00:00");
    wintest::command(w, kPopTime);
    wintest::pumpUntilIdle();
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Alarm Timebase: Valid Range 1-86399"});
    // Still the one set from the first prompt.
    EXPECT_EQ(sets().size(), 1u) << "no time base of 0 is sent";
    EXPECT_EQ(wintest::childText(w, kTimebase), "00:05:00");
}

TEST_F(AlarmLimits, ARefusedSetShowsOneBoxForTheCommand) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    // The prefix ends in a dot, which is cut off to name the whole group of ring alarm objects;
    // every set to it is then refused.
    ASSERT_NE(hub.control("refuse " + kRingAlarms.substr(0, kRingAlarms.size() - 1)).find("ok"), std::string::npos);
    wintest::command(w, kOk);
    wintest::pumpUntilIdle();
    // OK sends several sets and each of them fails, yet the user gets one box. The boxes are then
    // cleared, so that Reset Defaults is judged on its own.
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Alarm Limits: Set Failed."});
    wintest::clearBoxes();
    wintest::command(w, kResetDefaults);
    wintest::pumpUntilIdle();
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Alarm Limits: Set Failed."});
    EXPECT_TRUE(wintest::exists(w));
}

// Repeated failures within one outage share a box, and hearing from the module again arms the next
// one. The boxes are not cleared in between, so the 2 at the end is one for each outage.
TEST_F(AlarmLimits, ASilentModuleShowsOneBoxPerOutage) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    silence(4);
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Alarm Limits: Reception Failure."});
    speakAgain();
    silence(2);
    EXPECT_EQ(wintest::boxes().size(), 2u);
    EXPECT_TRUE(wintest::exists(w));
}

// When the reference is refused the caller gets 0, and no window of the class may be left behind.
TEST_F(AlarmLimits, ACallerWithoutAReferenceGetsBothBoxesAndNoWindow) {
    EXPECT_EQ(open(unreferencedCaller()), HWND(0));
    EXPECT_EQ(wintest::findTopLevel("AlarmClass"), HWND(0));
    EXPECT_EQ(shownBoxes(), refusalBoxes("Alarm Limits"));
}

} // namespace

namespace {

// A station on the ring with alarm limits of its own, in the module's
// station alarm table at the station's address.
class StationAlarmLimits : public AlarmLimits {
protected:
    // Extends the standard module scenario in two places: the token ring family gets state
    // variables for the five enables and thresholds, and a table row ties them to the station's
    // columns.
    std::string scenario() const override {
        std::string text = loopmontest::moduleScenario();
        const std::string family = "family name=tokenring devicestate=";
        const size_t at = text.find(family);
        // Without the family line there is nowhere to insert, so the scenario stays as it was and
        // the station's checks fail instead.
        if (at == std::string::npos)
            return text;
        // Each item is a name, a starting value and a range. The trailing comma joins the list to
        // the items already there.
        text.insert(at + family.size(), "lineen:2:1-2,lineth:2:1-3600,internalen:1:1-2,internalth:1:1-3600,"
                                        "bursten:2:1-2,burstth:10:5-18000,acen:1:1-2,acth:2:1-1800,"
                                        "congesten:2:1-2,congestth:124:1-90000,");
        return text + "table entry=tRingAlarmsStnEntry family=tokenring rows=device index==10-00-5A-00-00-02 "
                      "columns=tRingAlarmsStnAddress:=x:10005A000002,"
                      "tRingAlarmsStnEnblLineErrsEnable:state.lineen,"
                      "tRingAlarmsStnEnblInternalErrsEnable:state.internalen,"
                      "tRingAlarmsStnEnblBurstErrsEnable:state.bursten,"
                      "tRingAlarmsStnEnblACErrsEnable:state.acen,"
                      "tRingAlarmsStnEnblRcvrCongestEnable:state.congesten,"
                      "tRingAlarmsStnThrshLineErrsThreshold:state.lineth,"
                      "tRingAlarmsStnThrshInternalErrsThreshold:state.internalth,"
                      "tRingAlarmsStnThrshBurstErrsThreshold:state.burstth,"
                      "tRingAlarmsStnThrshACErrsThreshold:state.acth,"
                      "tRingAlarmsStnThrshRcvrCongestThreshold:state.congestth\n";
    }
    // The same address as in the table row above. kAt repeats it as an index in decimal, where
    // 0x10 is 16 and 0x5A is 90.
    static constexpr uint8_t kStationMac[6] = {0x10, 0x00, 0x5A, 0x00, 0x00, 0x02};
    const std::string kStationAlarms = ringtest::kP + ".4.5.1.";
    const std::string kAt = ".16.0.90.0.0.2";
    // For column 7 and value 3000 this gives "7.16.0.90.0.0.2=INTEGER:3000".
    std::string stationSet(int column, long value) const {
        return std::to_string(column) + kAt + "=INTEGER:" + std::to_string(value);
    }
    std::vector<std::string> stationSets() const { return received("SetRequest", kStationAlarms); }
};

TEST_F(StationAlarmLimits, TheStationRowsShowAndSendTheStationsLimitsAtItsAddress) {
    HWND w = open(caller, kStationMac);
    ASSERT_TRUE(w);
    EXPECT_TRUE(wintest::boxes().empty());
    // Each station alarm: box and field against the station's row.
    const struct {
        // Column is the enable, and the threshold lies five further on: Burst, box 14 and field
        // 15, uses columns 4 and 9.
        int box, edit, column;
    } alarms[] = {{10, 11, 2}, {12, 13, 3}, {14, 15, 4}, {16, 17, 5}, {18, 19, 6}};
    for (const auto& a : alarms) {
        SCOPED_TRACE(wintest::childText(w, a.box));
        EXPECT_TRUE(wintest::enabled(wintest::child(w, a.box)));
        EXPECT_EQ(IsDlgButtonChecked(w, a.box) != 0,
                  ringNumber(kStationAlarms + std::to_string(a.column) + kAt) == 2);
        EXPECT_EQ(wintest::childText(w, a.edit),
                  std::to_string(ringNumber(kStationAlarms + std::to_string(a.column + 5) + kAt)));
    }
    EXPECT_FALSE(received("GetRequest", kStationAlarms + "11" + kAt).empty());

    // A station threshold out of range stops OK before anything is sent.
    type(w, 15, "4");
    wintest::command(w, kOk);
    wintest::pumpUntilIdle();
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Burst: Valid Range 5-18000"});
    // The ring's sets normally go first, so none of them here means the station's fields are
    // checked before any sending starts.
    EXPECT_TRUE(sets().empty());
    EXPECT_TRUE(stationSets().empty());

    wintest::clearBoxes();
    type(w, 15, "20");
    type(w, 11, "3000");
    wintest::command(w, kOk);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::boxes().empty());
    // Seven enables and the thresholds of the four ring alarms that are on.
    EXPECT_EQ(sets().size(), 11u) << "the ring's settings first";
    // Same rule as for the ring: columns 3 and 5 are off, so their thresholds 8 and 10 are left
    // out. 3000 and 20 are the typed values, and 124 is the scenario's own.
    const std::vector<std::string> expected = {stationSet(2, 2), stationSet(7, 3000), stationSet(3, 1),
                                               stationSet(4, 2), stationSet(9, 20),   stationSet(5, 1),
                                               stationSet(6, 2), stationSet(11, 124)};
    EXPECT_EQ(stationSets(), expected);
    EXPECT_EQ(ring(kStationAlarms + "7" + kAt), "INTEGER: 3000");

    // Reset Defaults: the ring's seven and the station's five thresholds.
    wintest::command(w, kResetDefaults);
    wintest::pumpUntilIdle();
    // The record still holds the eight sets from OK, so only the last five belong to Reset
    // Defaults.
    const std::vector<std::string> all = stationSets();
    const std::vector<std::string> defaults(all.end() - 5, all.end());
    // All five thresholds, including 8 and 10, whose alarms are off, and no enables.
    EXPECT_EQ(defaults, (std::vector<std::string>{stationSet(7, 2), stationSet(8, 1), stationSet(9, 10),
                                                  stationSet(10, 2), stationSet(11, 124)}));
    EXPECT_EQ(wintest::childText(w, 11), "2");
}

} // namespace
