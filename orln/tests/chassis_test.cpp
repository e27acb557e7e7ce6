// The chassis window ("Chassis") and the UPS window ("UPS") against the
// simulated module, opened by the status window's buttons: what they show
// against what the hub serves, every set in the hub's record, the alarm
// quieted, the clock set, the UPS model told and a self test run to its
// end.
#include <widglib.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "chassis.h"
#include "chassistest.h"
#include "handylib/tests/dialog_steps.h"

namespace {

using namespace orlntest;
using namespace orln;

const char* const kDev = orlnmodule::kDeviceCommunity;
// The index given to served() for the module's own values, as the bus connection tests give 4 for
// network B and 5 for C.
constexpr WORD kDeviceIndex = 2;

class ChassisWindow : public ModuleWindowTest {
protected:
    // Opens the window through the status window's button and lets half a second pass for the
    // first answers. A function that returns a value cannot use ASSERT, so a failure here does not
    // stop the test, and callers assert the handle themselves.
    HWND open() {
        HWND w = openFrom(kIdChassis, "olchasis");
        EXPECT_TRUE(w && IsWindow(w));
        advance(500);
        return w;
    }
};

TEST_F(ChassisWindow, ShowsTheChassisAsTheHubServesIt) {
    HWND w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "Chassis");
    EXPECT_TRUE(wintest::visible(w));
    // Type 7 on a chassis with the bus; revision and alarm as served.
    EXPECT_EQ(served(oidOf("chassisType", ".0"), kDeviceIndex), 7);
    EXPECT_EQ(served(oidOf("chassisHLM", ".0"), kDeviceIndex), 2);
    EXPECT_EQ(wintest::childText(w, kChassisType), "T3HLMShunt-HLM");
    EXPECT_EQ(wintest::childText(w, kChassisHwRev), std::to_string(served(oidOf("chassisHWRev", ".0"), kDeviceIndex)));
    EXPECT_EQ(IsDlgButtonChecked(w, kChassisAlarmBox), 1u);
    EXPECT_EQ(wintest::childText(w, kChassisTime), "09:30:15");
    EXPECT_EQ(wintest::childText(w, kChassisDate), "12/27/26");
    // The up time is the agent's, to the second.
    const uint32_t t = uint32_t(served(oidOf("sysUpTime", ".0"), kDeviceIndex));
    char uptime[40];
    // sysUpTime counts hundredths of a second, so 360000 make an hour and 6000 a minute: 372300
    // gives 1, then 62 % 60 = 2, then 3723 % 60 = 3, or 01:02:03.
    std::snprintf(uptime, sizeof uptime, "%02u:%02u:%02u", t / 360000, t / 6000 % 60, t / 100 % 60);
    // 8640000 ticks are a full day. From there on the window puts the days in front, and the text
    // built above would no longer match.
    ASSERT_LT(t, 8640000u);
    EXPECT_EQ(wintest::childText(w, kChassisUptime), uptime);
    // Everything read with the device's community.
    for (const Pdu& p : requests())
        for (const char* name : {"chassisType", "chassisAlarmState", "deviceTime"})
            if (std::find(p.oids.begin(), p.oids.end(), oidOf(name, ".0")) != p.oids.end())
                EXPECT_EQ(p.community, kDev) << name;
    // Without at least one read of chassisType, the community loop above could pass with nothing
    // to compare.
    EXPECT_GT(reads(oidOf("chassisType", ".0")), 0u);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    picture(w, "orln-chassis.png");
}

TEST_F(ChassisWindow, TheAlarmIsQuietedAndItsNoticeGoes) {
    HWND w = open();
    ASSERT_TRUE(w);
    // Sounding: one notice and one "Quiet", however often it is read.
    ASSERT_TRUE(GetDlgItem(w, kChassisAlarmNotice));
    EXPECT_EQ(wintest::childText(w, kChassisAlarmNotice), "A Chassis Alarm is Sounding.");
    EXPECT_TRUE(wintest::visible(GetDlgItem(w, kChassisQuiet)));
    // The alarm state is delivered a second time by hand, as a further poll would do it.
    postNumber(w, kAttrAlarmState, 2);
    size_t notices = 0;
    // Counted over all children, because GetDlgItem finds one match and would hide a duplicate
    // notice.
    for (HWND c : wintest::children(w))
        notices += GetDlgCtrlID(c) == kChassisAlarmNotice;
    EXPECT_EQ(notices, 1u);
    wintest::command(w, kChassisQuiet);
    advance(500);
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0].community, kDev);
    EXPECT_EQ(sets()[0].oid, oidOf("chassisAlarmState", ".0"));
    EXPECT_EQ(sets()[0].value, "INTEGER:1");
    EXPECT_EQ(served(oidOf("chassisAlarmState", ".0"), kDeviceIndex), 1);
    // Read again: the alarm is quiet, the notice and its button are gone.
    EXPECT_FALSE(GetDlgItem(w, kChassisAlarmNotice));
    EXPECT_FALSE(GetDlgItem(w, kChassisQuiet));
    // The enable box goes to the agent with "Ok": unticked, 1.
    wintest::command(w, kChassisAlarmBox);
    EXPECT_EQ(IsDlgButtonChecked(w, kChassisAlarmBox), 0u);
    wintest::command(w, kChassisOk);
    advance(500);
    ASSERT_EQ(sets().size(), 2u);
    EXPECT_EQ(sets()[1].oid, oidOf("chassisAlarmEna", ".0"));
    EXPECT_EQ(sets()[1].value, "INTEGER:1");
    EXPECT_EQ(served(oidOf("chassisAlarmEna", ".0"), kDeviceIndex), 1);
    EXPECT_EQ(IsDlgButtonChecked(w, kChassisAlarmBox), 0u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(ChassisWindow, ShowsEachValueAsTheWindowsOfTheSystemDo) {
    HWND w = open();
    ASSERT_TRUE(w);
    struct Uptime {
        uint32_t ticks;
        const char* text;
    };
    for (const Uptime& u : {Uptime{8640000, "1 days 00:00:00"}, Uptime{8639999, "23:59:59"}, Uptime{0, "00:00:00"},
                            Uptime{4294967295u, "497 days 02:27:52"}}) {
        // The value goes straight to the window, and no time is advanced before the check, so a
        // poll cannot replace it. The largest count, 4294967295, is 497 days with 887295 ticks
        // over: 2 hours, 27 minutes and 52 seconds.
        postNumber(w, kAttrSysUpTime, u.ticks);
        EXPECT_EQ(wintest::childText(w, kChassisUptime), u.text) << u.ticks;
    }
    struct Type {
        uint32_t hlm, type;
        const char* text;
    };
    for (const Type& t : {Type{0, 2, "TORV8"}, Type{0, 9, "T-8"}, Type{2, 7, "T3HLMShunt-HLM"}, Type{1, 1, "OTHER-HLM"},
                          Type{0, 10, "OTHER"}, Type{0, 0, "OTHER"}}) {
        // The text is joined from two attributes, so both are delivered before it is read. An hlm
        // of 1 or 2 adds "-HLM" and 0 does not; types without a name of their own, such as 10 and
        // 0, read "OTHER".
        postNumber(w, kAttrHlm, t.hlm);
        postNumber(w, kAttrChassisType, t.type);
        EXPECT_EQ(wintest::childText(w, kChassisType), t.text) << t.type;
    }
    // An alarm state other than 2 makes nothing, and takes a notice away.
    postNumber(w, kAttrAlarmState, 3);
    EXPECT_FALSE(GetDlgItem(w, kChassisAlarmNotice));
    postNumber(w, kAttrAlarmState, 2);
    EXPECT_TRUE(GetDlgItem(w, kChassisAlarmNotice));
    postNumber(w, kAttrAlarmState, 1);
    EXPECT_FALSE(GetDlgItem(w, kChassisAlarmNotice));
    // The enable box: ticked for 2 only.
    for (uint32_t v : {2u, 1u, 2u, 7u}) {
        // The unknown value 7 follows a 2, so the box must be actively cleared and not merely left
        // as it was.
        postNumber(w, kAttrAlarmEna, v);
        EXPECT_EQ(IsDlgButtonChecked(w, kChassisAlarmBox), v == 2 ? 1u : 0u) << v;
    }
}

TEST_F(ChassisWindow, TheClockIsSetOnlyToATimeAndADate) {
    HWND w = open();
    ASSERT_TRUE(w);
    using namespace dialogsteps;
    // A time out of range is refused with a box, and asked again.
    whenIdle({type("25:00:00"), press(IDOK), type("10:11:12"), press(IDOK)});
    // The steps are queued before the command, because the dialog is driven while it is open.
    // After the refusal the same dialog takes the second time, so one command leads to one box and
    // one set.
    wintest::command(w, kChassisTimePop);
    advance(500);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Enter the time as hh:mm:ss, from 00:00:00 to 23:59:59."});
    // 2025 is no leap year, so 02/29/25 is refused, and 1/2/27 lacks the two-digit month and day.
    // Only the third entry is sent.
    whenIdle({type("02/29/25"), press(IDOK), type("1/2/27"), press(IDOK), type("01/02/28"), press(IDOK)});
    wintest::command(w, kChassisDatePop);
    advance(500);
    ASSERT_EQ(sets().size(), 2u);
    EXPECT_EQ(sets()[0].oid, oidOf("deviceTime", ".0"));
    EXPECT_EQ(sets()[1].oid, oidOf("deviceDate", ".0"));
    // The agent gets bare digits without separators: hhmmss for the time, mmddyy for the date.
    EXPECT_EQ(hub.value(oidOf("deviceTime", ".0"), kDev), "STRING: \"101112\"");
    EXPECT_EQ(hub.value(oidOf("deviceDate", ".0"), kDev), "STRING: \"010228\"");
    // One refused time and two refused dates.
    EXPECT_EQ(wintest::boxes().size(), 3u);
    // The next poll shows the clock as set.
    advance(1000);
    EXPECT_EQ(wintest::childText(w, kChassisTime), "10:11:12");
    EXPECT_EQ(wintest::childText(w, kChassisDate), "01/02/28");
    // Cancelled: nothing is sent.
    whenIdle({press(IDCANCEL)});
    wintest::command(w, kChassisTimePop);
    advance(500);
    EXPECT_EQ(sets().size(), 2u);
}

TEST_F(ChassisWindow, AFailedSetIsToldOnceAndTheWindowStaysUsable) {
    HWND w = open();
    ASSERT_TRUE(w);
    // The hub refuses sets of this one object until told "refuse none"; its reply is checked,
    // since a control that did not take would let the set succeed.
    ASSERT_NE(hub.control("refuse " + oidOf("chassisAlarmEna")).find("ok"), std::string::npos);
    wintest::command(w, kChassisOk);
    advance(500);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    ASSERT_NE(hub.control("refuse none").find("ok"), std::string::npos);
    // A set after the failure must still reach the agent and add no second box.
    wintest::command(w, kChassisQuiet);
    advance(500);
    EXPECT_EQ(served(oidOf("chassisAlarmState", ".0"), kDeviceIndex), 1);
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

TEST_F(ChassisWindow, ASilentDeviceIsToldOnceAnOutage) {
    HWND w = open();
    ASSERT_TRUE(w);
    outage(1);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    // One more box for the second outage: the notice is held back within an outage, not for the
    // life of the window.
    outage(2);
    EXPECT_EQ(wintest::boxTexts(), (std::vector<std::string>{"Reception Failure.", "Reception Failure."}));
    ASSERT_TRUE(IsWindow(w));
    wintest::command(w, kChassisQuiet);
    advance(500);
    EXPECT_EQ(served(oidOf("chassisAlarmState", ".0"), kDeviceIndex), 1);
}

class UpsWindow : public ModuleWindowTest {
protected:
    HWND open() {
        HWND w = openFrom(kIdUps, "olups");
        EXPECT_TRUE(w && IsWindow(w));
        advance(500);
        return w;
    }
    // Picks a model by its zero-based place in the list and confirms it. CB_SETCURSEL sends no
    // selection notice to the parent, so the window learns of the choice with "Ok". The first wait
    // lets the set be answered, the second gives the polling that follows time to fill the window.
    void chooseModel(HWND w, int position) {
        SendDlgItemMessage(w, kUpsModelList, CB_SETCURSEL, WPARAM(position), 0);
        wintest::command(w, kUpsOk);
        advance(500);
        advance(1000);
    }
    // Reads of the model and of the test result together; a count of 0 stands for a window that
    // does not poll.
    size_t upsReads() const { return reads(oidOf("upsID")) + reads(oidOf("upsTest")); }
};

TEST_F(UpsWindow, PollsNothingUntilTheAgentTakesAModel) {
    HWND w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "UPS");
    std::vector<std::string> models;
    for (LRESULT i = 0, n = SendDlgItemMessage(w, kUpsModelList, CB_GETCOUNT, 0, 0); i < n; ++i) {
        // CB_GETLBTEXT takes no buffer size, so this has to hold the longest entry with its
        // terminator.
        char line[40] = {};
        SendDlgItemMessage(w, kUpsModelList, CB_GETLBTEXT, WPARAM(i), LPARAM(line));
        models.push_back(line);
    }
    // The order matters as much as the names, since the place in the list decides which id is
    // sent.
    EXPECT_EQ(models,
              (std::vector<std::string>{"Model 370", "Model 400", "Model 600", "Model 900", "Model 1250",
                                        "Model 2000"}));
    // The labels, values and buttons from 2 to kUpsDisconnect form one run of ids that is switched
    // as a whole; a control added within the run is held to this rule too.
    for (int id = 2; id <= kUpsDisconnect; ++id)
        EXPECT_FALSE(wintest::enabled(GetDlgItem(w, id))) << id;
    for (int id : {kUpsHelp, kUpsCancel, kUpsModelList, kUpsOk})
        EXPECT_TRUE(wintest::enabled(GetDlgItem(w, id))) << id;
    advance(3000);
    EXPECT_EQ(upsReads(), 0u);
    // "Ok" with no model chosen sends nothing.
    wintest::command(w, kUpsOk);
    advance(500);
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(upsReads(), 0u);
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(UpsWindow, AModelToldThenTheValuesAndATestRunToItsEnd) {
    HWND w = open();
    ASSERT_TRUE(w);
    chooseModel(w, 3);
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0].community, kDev);
    EXPECT_EQ(sets()[0].oid, oidOf("upsID", ".0"));
    // The id sent is 257 plus the place in the list: place 3, "Model 900", gives 260.
    EXPECT_EQ(sets()[0].value, "INTEGER:260");
    // Everything from the labels to "Disconnect" is alive, values shown.
    for (int id = 2; id <= kUpsDisconnect; ++id)
        EXPECT_TRUE(wintest::enabled(GetDlgItem(w, id))) << id;
    EXPECT_GT(upsReads(), 0u);
    EXPECT_EQ(wintest::childText(w, kUpsModel), "Model 900");
    EXPECT_EQ(wintest::childText(w, kUpsUptime), "2 day(s) 1 hour(s)");
    EXPECT_EQ(wintest::childText(w, kUpsLine), std::to_string(served(oidOf("upsACLineVoltsIn", ".0"), kDeviceIndex)) + " VAC");
    EXPECT_EQ(wintest::childText(w, kUpsBattery), "120 VAC");
    EXPECT_EQ(wintest::childText(w, kUpsCapacity), "85%");
    EXPECT_EQ(WIDGBARGETVALUE(GetDlgItem(w, kUpsBar)), 85u);
    EXPECT_EQ(wintest::childText(w, kUpsResult), "  No Recent Test");
    // The self test: "testing" while it runs, then the unit is OK.
    wintest::command(w, kUpsTest);
    advance(100);
    // The same object starts the test and reports it: writing 1 starts it, 5 is read while it
    // runs, and 1 is read once the unit is found OK.
    EXPECT_EQ(sets().back().oid, oidOf("upsTest", ".0"));
    EXPECT_EQ(sets().back().value, "INTEGER:1");
    int waited = 100;
    // The text changes only when a poll has fetched the new state, so it is awaited in quarter
    // seconds up to a limit of about four seconds.
    for (; waited < 4000 && wintest::childText(w, kUpsResult) != "  Testing...Please standby"; waited += 250)
        advance(250);
    EXPECT_EQ(wintest::childText(w, kUpsResult), "  Testing...Please standby");
    // Long enough for the hub to finish the test and for a later poll to show the result.
    for (int i = 0; i < 8; ++i)
        advance(1000);
    EXPECT_EQ(served(oidOf("upsTest", ".0"), kDeviceIndex), 1);
    EXPECT_EQ(wintest::childText(w, kUpsResult), "  Unit OK");
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    picture(w, "orln-ups.png");
}

TEST_F(UpsWindow, DisconnectIsSentAtOnce) {
    HWND w = open();
    ASSERT_TRUE(w);
    chooseModel(w, 0);
    // Choosing the model has already made a set, so the disconnect is counted from here.
    const size_t before = sets().size();
    wintest::command(w, kUpsDisconnect);
    advance(500);
    EXPECT_TRUE(wintest::boxes().empty()) << "no confirmation is asked: " << wintest::boxTexts().front();
    ASSERT_EQ(sets().size(), before + 1);
    EXPECT_EQ(sets().back().oid, oidOf("upsDisconnect", ".0"));
    EXPECT_EQ(sets().back().value, "INTEGER:1");
}

TEST_F(UpsWindow, ShowsEachValueAsTheUpsWindowsDo) {
    HWND w = open();
    ASSERT_TRUE(w);
    struct Hours {
        uint32_t hours;
        const char* text;
    };
    for (const Hours& h : {Hours{23, "23 hour(s)"}, Hours{24, "1 day(s) 0 hour(s)"}, Hours{49, "2 day(s) 1 hour(s)"},
                           Hours{0, "0 hour(s)"}}) {
        // No model has been chosen, so the window is not polling and the delivered values stay.
        // Days appear from 24 hours on: 49 is 2 days and 1 hour, while 23 has no day part.
        postNumber(w, kAttrUpsUptime, h.hours);
        EXPECT_EQ(wintest::childText(w, kUpsUptime), h.text) << h.hours;
    }
    // 256 and 263 lie just outside the known ids, 257 to 262.
    for (uint32_t id : {256u, 263u, 0u}) {
        postNumber(w, kAttrUpsId, id);
        EXPECT_EQ(wintest::childText(w, kUpsModel), "Model Unknown") << id;
    }
    postNumber(w, kAttrUpsId, 262);
    EXPECT_EQ(wintest::childText(w, kUpsModel), "Model 2000");
    // A capacity beyond the bar: the bar full, the text as the agent said.
    postNumber(w, kAttrUpsCapacity, 250);
    EXPECT_EQ(WIDGBARGETVALUE(GetDlgItem(w, kUpsBar)), 100u);
    EXPECT_EQ(wintest::childText(w, kUpsCapacity), "250%");
    // Results: each its text; any other value an empty one.
    struct Result {
        uint32_t value;
        const char* text;
    };
    for (const Result& r : {Result{2, "  Unit Failed"}, Result{3, "  Bad Battery"}, Result{4, "  No Recent Test"},
                            Result{0, ""}, Result{5, "  Testing...Please standby"}, Result{6, ""}}) {
        // 0 follows 4 and 6 follows 5, so an unknown value has to wipe the text before it, not
        // leave an old result standing.
        postNumber(w, kAttrUpsTest, r.value);
        EXPECT_EQ(wintest::childText(w, kUpsResult), r.text) << r.value;
    }
}

TEST_F(UpsWindow, ASilentDeviceIsToldOnceAnOutageAndThePollGoesOn) {
    HWND w = open();
    ASSERT_TRUE(w);
    chooseModel(w, 2);
    outage(1);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    // Polled again once the device answers: a test started now shows.
    wintest::command(w, kUpsTest);
    // Up to two seconds, leaving the loop as soon as the text appears; the check after it decides
    // whether it ever did.
    for (int i = 0; i < 8 && wintest::childText(w, kUpsResult) != "  Testing...Please standby"; ++i)
        advance(250);
    EXPECT_EQ(wintest::childText(w, kUpsResult), "  Testing...Please standby");
    outage(2);
    EXPECT_EQ(wintest::boxes().size(), 2u);
}

TEST_F(UpsWindow, AModelTheAgentRefusesIsToldAndNothingPolls) {
    HWND w = open();
    ASSERT_TRUE(w);
    // The refusal is in place before a model is chosen, so the window never gets an accepted
    // upsID.
    ASSERT_NE(hub.control("refuse " + oidOf("upsID")).find("ok"), std::string::npos);
    chooseModel(w, 5);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    // chooseModel has let one and a half seconds pass by now, time in which a window that polled
    // would have asked.
    EXPECT_EQ(upsReads(), 0u);
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kUpsTest)));
}

} // namespace

namespace {

using namespace orlntest;

// Every command of the status window that opens one of these windows opens
// it, shown, with the Part's caption.
class StatusOpensModuleWindows : public OrlnTest {};

TEST_F(StatusOpensModuleWindows, EachCommandOpensItsWindowShown) {
    HWND status = openStatus();
    // Three seconds for the status window to load before the board items for slot 4 are sent.
    for (int i = 0; i < 6; ++i)
        advance(500);
    struct Opens {
        int id;
        bool board;  // a board control's item (slot 4, port index 0)
        const char* cls;
        const char* caption;
    };
    const Opens opens[] = {
        {orln::kIdChassis, false, "olchasis", "Chassis"},
        {orln::kIdUps, false, "olups", "UPS"},
        {754, false, "OrlnFPRedundancy", "Front Panel Redundancy"},
        {755, false, "oltraps", "ORLN Device Trap Selection"},
        {756, false, "oltraps", "ORLN Net A Trap Selection"},
        {757, false, "oltraps", "ORLN Net B Trap Selection"},
        {758, false, "oltraps", "ORLN Net C Trap Selection"},
        {759, true, "oltraps", "ORLN Board Trap Selection"},
        {760, true, "oltraps", "ORLN Port Trap Selection"},
    };
    for (const Opens& o : opens) {
        // Board items carry their place in the LPARAM, the port index in the low word and the slot
        // in the high word, and so go as a message of their own instead of a plain command.
        if (o.board)
            wintest::send(status, orln::kMsgTorvMenuCommand, WPARAM(o.id), MAKELPARAM(0, 4));
        else
            wintest::command(status, o.id);
        wintest::pumpUntilIdle();
        // Found by caption, because the trap windows share the class "oltraps" and only the
        // caption tells which one opened.
        HWND w = wintest::findVisibleCaption(o.caption);
        ASSERT_TRUE(w) << o.caption;
        EXPECT_EQ(wintest::className(w), o.cls);
        // Closed before the next command, so that windows do not pile up and each search sees just
        // the one opened last.
        DestroyWindow(w);
        wintest::pumpUntilIdle();
    }
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

} // namespace
