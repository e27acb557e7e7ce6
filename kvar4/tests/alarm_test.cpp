// The alarm limits window on the simulated module, opened as ORLN opens
// it: what it shows against what the hub holds, the sets of OK in their
// order with the network's community, the field checks, and what the
// window does when the agent lacks the broadcast objects, times out or
// refuses a set.
#include <cstring>
#include <handylib.h>

#include <fstream>
#include <sstream>

#include "../../platform/handylib/tests/dialog_steps.h"
#include "host.h"
#include "pdus.h"

namespace k4test {
namespace {

// Drives the alarm limits window through its control ids and compares three views of one setting:
// the text or check state of the control, the value the simulated hub holds, and the PDUs the hub
// recorded. A Call picks the level, board, port and community; the helpers turn it into an object
// name, an instance and a community to read with. Tests note the PDU count before an action and
// look only at what came after it. The later fixtures change the agent's scenario or the
// registered device before the window is opened.
enum : int {
    kColl = 2, kCollEnable = 4, kCollDisable = 5, kTraf = 7, kTrafEnable = 9, kTrafDisable = 10, kBroad = 12,
    kBroadEnable = 14, kBroadDisable = 15, kType = 17, kCrc = 19, kFraming = 20, kRunts = 21, kOow = 22,
    kGiants = 23, kErrEnable = 24, kErrDisable = 25, kInterval = 28, kPrompt = 29, kOk = 30, kCancel = 31
};

// The objects of one level: the name of each setting.
struct LevelObjects {
    const char* prefix;
    const char* trafDisable;
    const char* collDisable;
    const char* broadDisable;
    const char* errDisable;
};
// Indexed by Call::level: 0 for the whole module, 1 for a board, 2 for a port. The first row has
// null names because that level has no disable settings, so they may be used only where the level
// is not 0; a null pointer must not become a std::string.
const LevelObjects kObjects[] = {
    {"rptrAlarms", nullptr, nullptr, nullptr, nullptr},
    {"rptrPortGrpAlarm", "TrafGrpDisable", "CollBdDisable", "BroadGrpDisable", "ErrGrpDisable"},
    {"rptrPortAlarm", "TrafPortDisable", "CollPortDisable", "BroadPortDisable", "ErrPortDisable"},
};

// The suffix that picks the row of a table: board 3 gives ".3", and port 7 on board 3 gives
// ".3.7". The remaining level uses scalars, whose instance is ".0".
std::string instanceOf(const Call& c) {
    if (c.level == 1)
        return "." + std::to_string(c.board);
    if (c.level == 2)
        return "." + std::to_string(c.board) + "." + std::to_string(c.port);
    return ".0";
}

bool checked(HWND w, int id) { return IsDlgButtonChecked(w, id) != 0; }

// The number after "INTEGER: " of a get.
long number(const std::string& value) {
    // The two characters skipped are the colon and the blank. Window texts go through the same
    // parser with "x: " put in front, so "x: 700" gives 700. Without a separator the result is -1;
    // with one but no digits behind it, std::stol throws.
    size_t at = value.find(": ");
    return at == std::string::npos ? -1 : std::stol(value.substr(at + 2));
}

class AlarmWindow : public Kvar4Host {
protected:
    // Read as the window's network sees it (each network has alarms of
    // its own).
    long agentValue(const Call& c, const std::string& setting) {
        // The level's prefix and the setting make the object name, so "CollThreshold" at level 2
        // is read as rptrPortAlarmCollThreshold at the instance of that board and port.
        return number(hub.value(oidOf(std::string(kObjects[c.level].prefix) + setting, instanceOf(c)),
                                communityOf(c.communityIndex)));
    }
    // The interval is one scalar per network: board and port windows show and set this same
    // object, so it takes neither the level's prefix nor its instance.
    long timebase(const Call& c) {
        return number(hub.value(oidOf("rptrAlarmsAlarmTimebase", ".0"), communityOf(c.communityIndex)));
    }
    // The sets received after the first `from` PDUs.
    std::vector<Received> setsSince(size_t from) {
        // The whole record is parsed again on each call, and `from` is an earlier pduCount(), so
        // the index is right only while the record just grows. The sets stay in the order in which
        // the hub received them.
        std::vector<Received> all = receivedPdus(hub.record()), out;
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].kind == "SetRequest")
                out.push_back(all[i]);
        return out;
    }
    size_t pduCount() { return receivedPdus(hub.record()).size(); }
    void type(HWND w, int id, const char* text) { SetDlgItemText(w, id, text); }
    Call portCall() {
        for (const Call& c : callsOf(kAlarm))
            if (c.level == 2)
                return c;
        return {};
    }
};

TEST_F(AlarmWindow, ShowsTheAgentsSettingsAtEveryLevelWithTheNetworksCommunity) {
    for (const Call& c : callsOf(kAlarm)) {
        SCOPED_TRACE(std::string(c.menu) + " " + c.prefix + " board " + std::to_string(c.board));
        // Taken before the window is opened, because the reads to be counted are those made while
        // it opens.
        const size_t before = pduCount();
        HWND w = open(c);
        ASSERT_TRUE(w && IsWindow(w));
        // A snapshot taken before the expectations below ask the hub for values, so the count of
        // reads further down covers the opening alone.
        const std::vector<Received> all = receivedPdus(hub.record());
        expectOpened(c, w, kvar4::kAlarmClass, "%s Alarm Limits");
        EXPECT_TRUE(wintest::boxes().empty());

        // The agent keeps the collision threshold in hundreds while the window shows it multiplied
        // out: 7 at the agent is "700" in the field. The other thresholds are shown as they are
        // held.
        EXPECT_EQ(number("x: " + wintest::childText(w, kColl)), agentValue(c, "CollThreshold") * 100);
        EXPECT_EQ(number("x: " + wintest::childText(w, kTraf)), agentValue(c, "TrafThreshold"));
        EXPECT_EQ(number("x: " + wintest::childText(w, kBroad)), agentValue(c, "BroadThreshold"));
        EXPECT_EQ(number("x: " + wintest::childText(w, kType)), agentValue(c, "ErrThreshold"));
        char interval[16];
        HANDYSECONDSTOTEXT(DWORD(timebase(c)), interval, sizeof interval);
        EXPECT_EQ(wintest::childText(w, kInterval), interval);
        // In the enable and disable objects 2 stands for a ticked box and 1 for a clear one.
        EXPECT_EQ(checked(w, kCollEnable), agentValue(c, "CollEnable") == 2);
        EXPECT_EQ(checked(w, kTrafEnable), agentValue(c, "TrafEnable") == 2);
        EXPECT_EQ(checked(w, kBroadEnable), agentValue(c, "BroadEnable") == 2);
        EXPECT_EQ(checked(w, kErrEnable), agentValue(c, "ErrEnable") == 2);
        // The error types share one number, a bit for each box: 1 CRC, 2 runts, 4 the Oow box, 8
        // framing and 0x20 giants. The bit 0x10 belongs to none of the boxes checked here.
        const long source = agentValue(c, "ErrSource");
        EXPECT_EQ(checked(w, kCrc), (source & 1) != 0);
        EXPECT_EQ(checked(w, kRunts), (source & 2) != 0);
        EXPECT_EQ(checked(w, kOow), (source & 4) != 0);
        EXPECT_EQ(checked(w, kFraming), (source & 8) != 0);
        EXPECT_EQ(checked(w, kGiants), (source & 0x20) != 0);
        const LevelObjects& o = kObjects[c.level];
        // The module's window must not have these controls at all, which is why their existence is
        // tested and not whether they are enabled.
        for (int id : {int(kCollDisable), int(kTrafDisable), int(kBroadDisable), int(kErrDisable), 6, 11, 16, 26})
            EXPECT_EQ(wintest::child(w, id) != 0, c.level != 0) << "disable control " << id;
        if (c.level != 0) {
            EXPECT_EQ(checked(w, kTrafDisable), agentValue(c, o.trafDisable) == 2);
            EXPECT_EQ(checked(w, kCollDisable), agentValue(c, o.collDisable) == 2);
            EXPECT_EQ(checked(w, kBroadDisable), agentValue(c, o.broadDisable) == 2);
            EXPECT_EQ(checked(w, kErrDisable), agentValue(c, o.errDisable) == 2);
        }
        // Every read of the window's own went out with the network's
        // community (the banner reads its device name with the device's).
        const std::string table =
            oidOf(c.level == 0 ? "rptrAlarms" : c.level == 1 ? "rptrPortGrpAlarmEntry" : "rptrPortAlarmEntry") + ".";
        // An empty OID would leave just the dot, and the prefix test below would mean nothing. The
        // trailing dot also keeps an OID ending in .1 from matching one that goes on as .10.
        ASSERT_NE(table, ".");
        int reads = 0;
        for (size_t i = before; i < all.size(); ++i)
            for (const auto& b : all[i].bindings)
                if (b.first.rfind(table, 0) == 0 || b.first.rfind(oidOf("rptrAlarmsAlarmTimebase"), 0) == 0) {
                    // Counted by binding, so it does not matter how many settings share one PDU.
                    // The interval is tested for by itself because it lies outside the board and
                    // port tables; rfind with position 0 is a "starts with" test.
                    ++reads;
                    EXPECT_EQ(all[i].community, communityOf(c.communityIndex)) << b.first;
                }
        // Ten are the interval, four thresholds, the error source and four enables. Boards and
        // ports add their four disable settings, which makes 14.
        EXPECT_EQ(reads, c.level == 0 ? 10 : 14) << "each setting read once";
        DestroyWindow(w);
        wintest::pumpUntilIdle();
    }
}

TEST_F(AlarmWindow, OkSendsEverySettingInTheLevelsOrderAndReadsThemAgain) {
    struct Expected {
        int level;
        std::vector<std::string> settings; // in order, after the level's prefix
    };
    // The board's list names the four enables twice: they are first sent as off, then as the boxes
    // say once the thresholds are in. That makes 18 sets against 14 for a port and 10 for the
    // module.
    const std::vector<Expected> levels = {
        {0,
         {"AlarmTimebase", "CollThreshold", "TrafThreshold", "BroadThreshold", "ErrThreshold", "ErrSource",
          "CollEnable", "TrafEnable", "BroadEnable", "ErrEnable"}},
        {1,
         {"CollEnable", "TrafEnable", "BroadEnable", "ErrEnable", "AlarmTimebase", "CollThreshold", "TrafThreshold",
          "BroadThreshold", "ErrThreshold", "ErrSource", "CollEnable", "TrafEnable", "BroadEnable", "ErrEnable",
          "CollBdDisable", "ErrGrpDisable", "TrafGrpDisable", "BroadGrpDisable"}},
        {2,
         {"AlarmTimebase", "CollThreshold", "TrafThreshold", "BroadThreshold", "ErrThreshold", "ErrSource",
          "CollEnable", "TrafEnable", "BroadEnable", "ErrEnable", "CollPortDisable", "ErrPortDisable",
          "TrafPortDisable", "BroadPortDisable"}},
    };
    for (const Expected& e : levels) {
        Call c{};
        for (const Call& k : callsOf(kAlarm))
            if (k.level == e.level && k.communityIndex == 4)
                c = k;
        SCOPED_TRACE(std::string(c.menu));
        HWND w = open(c);
        ASSERT_TRUE(w);
        type(w, kInterval, "00:02:00");
        type(w, kColl, "740");
        type(w, kTraf, "1234");
        type(w, kBroad, "77");
        type(w, kType, "15");
        // Clearing all five first makes the mask known whatever the agent held: the two commands
        // below then leave 1 + 0x20 = 0x21.
        for (int id : {kCrc, kRunts, kOow, kFraming, kGiants})
            CheckDlgButton(w, id, 0);
        // The window toggles its own boxes: CRC and Giants on, traffic
        // alarm off and the collision alarm on.
        wintest::command(w, kCrc);
        wintest::command(w, kGiants);
        // A command flips the box, so each is first put in the opposite state: ticked becomes off,
        // sent as 1, and clear becomes on, sent as 2.
        CheckDlgButton(w, kTrafEnable, 1);
        wintest::command(w, kTrafEnable);
        CheckDlgButton(w, kCollEnable, 0);
        wintest::command(w, kCollEnable);
        const size_t before = pduCount();
        wintest::command(w, kOk);
        wintest::pumpUntilIdle();
        // The text after the << is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();

        const std::vector<Received> sets = setsSince(before);
        // Must stop the test on a mismatch, as the loop uses the index of a set to look up the
        // expected setting.
        ASSERT_EQ(sets.size(), e.settings.size());
        for (size_t i = 0; i < sets.size(); ++i) {
            ASSERT_EQ(sets[i].bindings.size(), 1u);
            const std::string& name = e.settings[i];
            const std::string object = (name == "AlarmTimebase" ? std::string("rptrAlarms") : kObjects[e.level].prefix) + name;
            const std::string instance = name == "AlarmTimebase" ? ".0" : instanceOf(c);
            EXPECT_EQ(sets[i].bindings[0].first, oidOf(object, instance)) << i << " " << object;
            EXPECT_EQ(sets[i].community, communityOf(c.communityIndex)) << object;
        }
        auto valueOf = [&](size_t i) { return sets[i].bindings[0].second; };
        if (e.level == 1)
            for (size_t i = 0; i < 4; ++i)
                EXPECT_EQ(valueOf(i), "INTEGER:1") << "the board's alarms go off first";
        // The field is rounded to the nearest hundred before it is sent, so 740 goes down here and
        // 760 goes up further below.
        EXPECT_EQ(agentValue(c, "CollThreshold"), 7) << "740 is sent as 7";
        EXPECT_EQ(agentValue(c, "TrafThreshold"), 1234);
        EXPECT_EQ(agentValue(c, "BroadThreshold"), 77);
        EXPECT_EQ(agentValue(c, "ErrThreshold"), 15);
        EXPECT_EQ(agentValue(c, "ErrSource"), 0x21);
        EXPECT_EQ(agentValue(c, "TrafEnable"), 1);
        EXPECT_EQ(agentValue(c, "CollEnable"), 2);
        EXPECT_EQ(timebase(c), 120);
        // Nothing agent-wide was touched.
        for (const Received& p : sets)
            EXPECT_NE(p.bindings[0].first, oidOf("snmpEnableAuthenTraps", ".0"));
        // The settings were read again after the sets, and show the agent's.
        std::vector<Received> all = receivedPdus(hub.record());
        EXPECT_EQ(all.back().kind, "GetRequest");
        // The typed 740 has given way to 700, which shows that the field was filled from the
        // agent's answer and not left as it was.
        EXPECT_EQ(wintest::childText(w, kColl), "700");

        type(w, kColl, "760");
        wintest::command(w, kOk);
        wintest::pumpUntilIdle();
        EXPECT_EQ(agentValue(c, "CollThreshold"), 8) << "760 is sent as 8";
        EXPECT_EQ(wintest::childText(w, kColl), "800");
        DestroyWindow(w);
        wintest::pumpUntilIdle();
    }
}

TEST_F(AlarmWindow, ShowsTheErrorTypesOfTheAgentsSource) {
    const Call c = portCall();
    // 41 is 32 + 8 + 1, so exactly giants, framing and CRC should be ticked.
    ASSERT_EQ(hub.set(oidOf("rptrPortAlarmErrSource", instanceOf(c)) + " i 41").find("Error"), std::string::npos);
    HWND w = open(c);
    ASSERT_TRUE(w);
    EXPECT_TRUE(checked(w, kCrc));
    EXPECT_TRUE(checked(w, kFraming));
    EXPECT_TRUE(checked(w, kGiants));
    EXPECT_FALSE(checked(w, kRunts));
    EXPECT_FALSE(checked(w, kOow));
}

TEST_F(AlarmWindow, AFieldThatFailsItsCheckIsReportedAndNothingIsSent) {
    HWND w = open(portCall());
    ASSERT_TRUE(w);
    struct Case {
        int item;
        const char* text;
        const char* box;
    };
    // The numbers sit just outside the limits: 99 and 1501 around 100-1500, 0 and 101 around
    // 1-100. 4000000000 fits an unsigned 32-bit number but not a signed one, and "1x" starts with
    // a digit yet must be rejected as a whole.
    const Case cases[] = {
        {kInterval, "00:00:09", "Time period out of range."},
        {kInterval, "24:00:00", "Time period out of range."},
        {kColl, "99", "% collisions: out of range. Should be 100-1500"},
        {kColl, "1501", "% collisions: out of range. Should be 100-1500"},
        {kColl, "ab", "% collisions: invalid format."},
        {kTraf, "abc", "Packets: value out of range or invalid format."},
        {kTraf, "4000000000", "Packets: value out of range or invalid format."},
        {kType, "0", "% of type: out of range. Should be 1-100"},
        {kType, "101", "% of type: out of range. Should be 1-100"},
        {kType, "x", "% of type: invalid format."},
        {kBroad, "1x", "Broadcasts: value out of range or invalid format."},
    };
    // Each pass refills all five fields with valid values, so the one field overwritten afterwards
    // is the only possible cause of a message.
    const std::string good[] = {"00:10:00", "700", "1000", "50", "10"};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        type(w, kInterval, good[0].c_str());
        type(w, kColl, good[1].c_str());
        type(w, kTraf, good[2].c_str());
        type(w, kBroad, good[3].c_str());
        type(w, kType, good[4].c_str());
        type(w, k.item, k.text);
        wintest::clearBoxes();
        std::string prompt;
        // A bad interval brings up the time prompt during the OK command, so the step that answers
        // it has to be queued beforehand. It copies the texts before it presses Cancel, while the
        // prompt still exists.
        if (k.item == kInterval)
            dialogsteps::whenIdle({[&](HWND box) {
                prompt = wintest::text(box) + "|" + wintest::childText(box, dialogsteps::kEditField);
                dialogsteps::press(IDCANCEL)(box);
            }});
        const size_t before = pduCount();
        wintest::command(w, kOk);
        wintest::pumpUntilIdle();
        EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{k.box});
        EXPECT_TRUE(setsSince(before).empty());
        if (k.item == kInterval)
            EXPECT_NE(prompt.find(k.text), std::string::npos) << "the time prompt opens on the interval: " << prompt;
        else
            EXPECT_EQ(GetFocus(), wintest::child(w, k.item));
        // The step above refers to `prompt`, which ends with this pass, so no hook may be left for
        // the next one.
        wintest::onStarved(nullptr);
    }
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(AlarmWindow, ThePromptButtonChangesTheInterval) {
    const Call c = portCall();
    HWND w = open(c);
    ASSERT_TRUE(w);
    // Queued before the command for the same reason: the prompt opens while the button's command
    // is being handled.
    dialogsteps::whenIdle({dialogsteps::type("00:05:00"), dialogsteps::press(IDOK)});
    wintest::command(w, kPrompt);
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::childText(w, kInterval), "00:05:00");
    wintest::command(w, kOk);
    wintest::pumpUntilIdle();
    // Five minutes are 300 seconds, and they reach the agent with OK.
    EXPECT_EQ(timebase(c), 300);
}

// The module's scenario with the ports' broadcast alarm objects left out:
// the agent answers them noSuchName.
std::string scenarioWithoutPortBroadcasts() {
    return moduleScenarioWith([](std::string& family) {
        // Each name is removed together with its leading comma, so the rest of the column list
        // stays well formed. A family without the column is left unchanged.
        for (const char* column : {",rptrPortAlarmBroadEnable:state.broaden", ",rptrPortAlarmBroadThreshold:state.broadth",
                                   ",rptrPortAlarmBroadPortDisable:state.broaddis"}) {
            const size_t at = family.find(column);
            if (at != std::string::npos)
                family.erase(at, std::strlen(column));
        }
    });
}

class AlarmWithoutBroadcasts : public AlarmWindow {
protected:
    // Replaces the fixture's usual start, so the agent lacks the objects before a window can read
    // them.
    void SetUp() override { startHost({}, scenarioWithoutPortBroadcasts()); }
};

TEST_F(AlarmWithoutBroadcasts, TheBroadcastControlsAreDisabledAndLeftOutOfChecksAndSets) {
    const Call c = portCall();
    HWND w = open(c);
    ASSERT_TRUE(w);
    EXPECT_TRUE(wintest::boxes().empty()) << "an agent without the objects is no failure";
    for (int id : {12, 13, 14, 15, 16})
        EXPECT_FALSE(wintest::enabled(wintest::child(w, id))) << id;
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kTraf)));
    // Text that would fail the check if the field still took part in it.
    type(w, kBroad, "not a number");
    const size_t before = pduCount();
    wintest::command(w, kOk);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::boxes().empty());
    const std::vector<Received> sets = setsSince(before);
    // A port's 14 settings less the broadcast threshold, enable and disable.
    EXPECT_EQ(sets.size(), 11u);
    for (const Received& p : sets)
        EXPECT_EQ(p.bindings[0].first.find(oidOf("rptrPortAlarmBroadEnable")), std::string::npos);
}

TEST_F(AlarmWindow, ABroadcastReadThatTimesOutIsAFailureNotAMissingObject) {
    testkit::NoRetries noRetries;
    const Call c = portCall();
    // The agent gives no answer for this one object, unlike noSuchName, which is an answer and
    // disables the controls.
    ASSERT_NE(hub.control("ignore " + oidOf("rptrPortAlarmBroadEnable")).find("ok"), std::string::npos);
    wintest::setSocketPatience(100);
    HWND w = open(c);
    ASSERT_TRUE(w);
    // Moves the test's clock on in steps, so that the wait for the missing answer can run out.
    for (int i = 0; i < 5; ++i)
        wintest::advance(3000);
    wintest::restoreSocketPatience();
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    // After a timeout it is not known whether the objects exist, so the controls have to stay
    // usable.
    for (int id : {12, 14, 15})
        EXPECT_TRUE(wintest::enabled(wintest::child(w, id))) << id;
    EXPECT_EQ(number("x: " + wintest::childText(w, kColl)), agentValue(c, "CollThreshold") * 100)
        << "the other settings are shown";
}

TEST_F(AlarmWindow, ASilentAgentGivesOneReceptionFailureARound) {
    testkit::NoRetries noRetries;
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    wintest::setSocketPatience(100);
    HWND w = open(portCall());
    ASSERT_TRUE(w);
    for (int i = 0; i < 5; ++i)
        wintest::advance(3000);
    // None of the port's settings can be read, yet the user gets a single box and not one for each
    // setting.
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    wintest::restoreSocketPatience();
    ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(AlarmWindow, RefusedSetsShowOneSetFailedAnOkAndTheWindowGoesOn) {
    const Call c = portCall();
    HWND w = open(c);
    ASSERT_TRUE(w);
    ASSERT_NE(hub.control("refuse " + oidOf("rptrPortAlarmEntry")).find("ok"), std::string::npos);
    // The second round shows that the limit of one box applies to each OK and not to the life of
    // the window.
    for (int round = 0; round < 2; ++round) {
        wintest::clearBoxes();
        type(w, kColl, "900");
        wintest::command(w, kOk);
        wintest::pumpUntilIdle();
        EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."}) << "round " << round;
        // The refused 900 must not stay in the field, where it would look as if it had been
        // accepted.
        EXPECT_EQ(wintest::childText(w, kColl), std::to_string(agentValue(c, "CollThreshold") * 100))
            << "the agent's value is read back";
    }
    ASSERT_NE(hub.control("refuse none").find("ok"), std::string::npos);
    wintest::clearBoxes();
    type(w, kColl, "900");
    wintest::command(w, kOk);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::boxes().empty());
    EXPECT_EQ(agentValue(c, "CollThreshold"), 9);
    wintest::command(w, kCancel);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(IsWindow(w));
}

// A board's OK turns its four alarms off before it sends the thresholds: a
// threshold the agent refuses must not leave them off. The enables of the
// boxes still go out after the failure, and the window shows what the
// agent then holds.
TEST_F(AlarmWindow, ABoardsRefusedThresholdLeavesItsAlarmsAsTheBoxesSay) {
    Call c{};
    for (const Call& k : callsOf(kAlarm))
        if (k.level == 1)
            c = k;
    ASSERT_EQ(c.level, 1);
    HWND w = open(c);
    ASSERT_TRUE(w);
    // Asked of the window, since it disables these controls when the agent has no broadcast
    // objects for boards; the counts and checks below depend on it.
    const bool broadcasts = wintest::enabled(wintest::child(w, kBroadEnable));
    // Only this object is refused. It comes sixth in the board's order, after the four enables
    // sent as off and the interval, so the alarms are already off when the failure happens.
    ASSERT_NE(hub.control("refuse " + oidOf("rptrPortGrpAlarmCollThreshold")).find("ok"), std::string::npos);
    struct Box {
        int id;
        const char* setting;
        bool on;
    };
    const Box boxes[] = {{kCollEnable, "CollEnable", true},
                         {kTrafEnable, "TrafEnable", false},
                         {kErrEnable, "ErrEnable", true},
                         {kBroadEnable, "BroadEnable", true},
                         {kCollDisable, "CollBdDisable", true},
                         {kErrDisable, "ErrGrpDisable", false}};
    for (const Box& b : boxes) {
        // Sets the opposite of the wanted state, because the command that follows toggles it.
        CheckDlgButton(w, b.id, b.on ? 0 : 1);
        wintest::command(w, b.id);
    }
    type(w, kColl, "900");
    const size_t before = pduCount();
    wintest::command(w, kOk);
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    // Without broadcasts four of the 18 sets drop out: the threshold, the disable and the enable,
    // which would go out twice.
    EXPECT_EQ(setsSince(before).size(), broadcasts ? 18u : 14u) << "the sets after the refused one went out";
    for (const Box& b : boxes) {
        if (!broadcasts && b.id == kBroadEnable)
            continue;
        EXPECT_EQ(agentValue(c, b.setting), b.on ? 2 : 1) << b.setting;
        EXPECT_EQ(checked(w, b.id), b.on) << b.setting << " as read back";
    }
    EXPECT_EQ(wintest::childText(w, kColl), std::to_string(agentValue(c, "CollThreshold") * 100));
    ASSERT_NE(hub.control("refuse none").find("ok"), std::string::npos);
    DestroyWindow(w);
    wintest::pumpUntilIdle();
}

} // namespace
} // namespace k4test

namespace k4test {
namespace {

// A device the registry knows without network B's community (index 4).
class AlarmWithoutNetworkB : public AlarmWindow {
protected:
    // Leaves index 4 out of the registered communities, so a window opened for that network finds
    // none to use.
    void registerDevice() override {
        devreg::Device d;
        d.id = kDeviceId;
        d.ipv4 = kDeviceId;
        d.name = "orln-hub";
        for (WORD i : {2, 3, 5})
            d.communities[i] = communityOf(i);
        ASSERT_TRUE(devreg::save(d));
    }
};

// The two boxes of a failed creation: the window's text, then QVALINK's,
// with one caption; and no window is left.
void expectCreationFailure(HWND made, const char* text, const char* caption) {
    EXPECT_EQ(made, HWND(0));
    // The two boxes are read by index below, so a wrong count has to end the helper here.
    ASSERT_EQ(wintest::boxes().size(), 2u);
    EXPECT_EQ(wintest::boxes()[0].text, text);
    EXPECT_EQ(wintest::boxes()[0].caption, caption);
    EXPECT_FALSE(wintest::boxes()[1].text.empty()) << "QVALINK's text of its error";
    EXPECT_EQ(wintest::boxes()[1].caption, caption);
}

TEST_F(AlarmWithoutNetworkB, FailsWithItsTextAndQvalinksWhenTheNetworksCommunityIsMissing) {
    Call c{};
    for (const Call& k : callsOf(kAlarm))
        if (k.level == 2 && k.communityIndex == 4)
            c = k;
    // Counted before the attempt, so that a half-made window left behind would show as a
    // difference.
    const size_t windows = wintest::topLevelWindows().size();
    expectCreationFailure(open(c), "Can't Create Alarm Limits Window", "");
    EXPECT_EQ(wintest::topLevelWindows().size(), windows);
}

TEST_F(AlarmWindow, FailsWhenItsCallerHoldsNoReference) {
    HWND stranger = CreateWindow("K4TestHost", "no reference", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0,
                                 GetModuleHandle(nullptr), nullptr);
    // Counted after the stranger was created, so it is part of both counts and only the failed
    // window could change them.
    const size_t windows = wintest::topLevelWindows().size();
    expectCreationFailure(open(portCall(), stranger), "Can't Create Alarm Limits Window", "");
    EXPECT_EQ(wintest::topLevelWindows().size(), windows);
    const size_t before = receivedPdus(hub.record()).size();
    // Gives a timer left over from the failed window time to fire; a PDU sent by it would raise
    // the count.
    wintest::advance(5000);
    EXPECT_EQ(receivedPdus(hub.record()).size(), before) << "nothing polls";
    DestroyWindow(stranger);
}

} // namespace
} // namespace k4test
