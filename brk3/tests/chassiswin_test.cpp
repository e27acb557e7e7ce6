// The chassis, UPS and UPS setup windows, opened as the status window
// opens them (its "Chassis" button, a board's UPS item, "UPS Setup..." of
// its chassis menu), against the simulated chassis: what they show
// against what the hub serves, every set in its PDU log, and one box an
// outage.
#include <widglib.h>
#include <widgread.h>

#include "chassis.h"
#include "statustest.h"

namespace brk3test {
namespace {

using namespace brk3;

// The texts, table by table.
TEST(ChassisTexts, TypeModelAndHours) {
    struct TypeCase {
        uint32_t type, hlm;
        const char* text;
    };
    for (const TypeCase& c : std::initializer_list<TypeCase>{{1, 0, "OTHER"},
                                                             {3, 2, "TORV5-HLM"},
                                                             {3, 1, "TORV5"},
                                                             {3, 0, "TORV5"},
                                                             {6, 2, "PXQV-HLM"},
                                                             {0, 2, "Unknown (0)"},
                                                             {7, 2, "Unknown (7)"}}) {
        char text[32];
        FormatB3ChassisType(c.type, c.hlm, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.type << " " << c.hlm;
    }
    struct HourCase {
        uint32_t hours;
        const char* text;
    };
    for (const HourCase& c : std::initializer_list<HourCase>{
             {0, "0 hours"}, {23, "23 hours"}, {24, "1 day 0 hours"}, {25, "1 day 1 hours"}, {49, "2 days 1 hours"}}) {
        char text[32];
        FormatB3UpsUptime(c.hours, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.hours;
    }
    EXPECT_STREQ(B3UpsModelText(257), "Model 370");
    EXPECT_STREQ(B3UpsModelText(262), "Model 2000");
    EXPECT_STREQ(B3UpsModelText(256), "Model Unknown");
    EXPECT_STREQ(B3UpsModelText(263), "Model Unknown");
}

class ChassisWindows : public StatusWindow {
protected:
    // The status window's `how` opens the window of `cls`; the status
    // window is closed after.
    enum How { button, boardItemUps, menuUpsSetup };
    HWND openFrom(How how, const char* cls) {
        HWND status = openAndSettle();
        if (!status)
            return 0;
        if (how == button)
            wintest::command(status, kIdChassis);
        else if (how == boardItemUps)
            boardItem(status, 101, 1);
        else
            menu(status, 728);
        wintest::pumpUntilIdle();
        HWND w = wintest::findTopLevel(cls);
        DestroyWindow(status);
        wintest::pumpUntilIdle();
        advance(500);
        return w;
    }
    // Each set's identifier and number, in order.
    std::vector<std::pair<std::string, int64_t>> setNumbers() const {
        std::vector<std::pair<std::string, int64_t>> out;
        for (const auto& [oid, v] : setBindings())
            out.push_back({oid, numberOf(v)});
        return out;
    }
    std::string object(const char* name) const { return oidOf(name, ".0"); }
    // The hub stops answering for a while (each request tried once), and
    // answers again.
    void outage(size_t boxes) {
        const testkit::NoRetries quick;
        wintest::setSocketPatience(20);
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        for (int i = 0; i < 40 && wintest::boxes().size() < boxes; ++i)
            advance(2000);
        for (int i = 0; i < 5; ++i)
            advance(2000);
        ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
        wintest::restoreSocketPatience();
        for (int i = 0; i < 5; ++i)
            advance(2000);
    }
};

TEST_F(ChassisWindows, TheChassisShowsTypeUptimeAndAlarm) {
    HWND w = openFrom(button, kChassisClass);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "Chassis");
    EXPECT_TRUE(wintest::visible(w));
    EXPECT_TRUE(wintest::visible(wintest::child(w, 1))) << "the banner";
    // A TORV5 on the backplane bus (chassisHLM 2).
    EXPECT_EQ(served(oidOf("chassisHLM", ".0")), 2);
    EXPECT_EQ(wintest::childText(w, 5), "TORV5-HLM");
    // The uptime, as the status window writes it.
    const std::string up = value("1.3.6.1.2.1.1.3.0");
    const size_t open = up.find('(');
    ASSERT_NE(open, std::string::npos) << up;
    char text[32];
    FormatUptimeText(DWORD(std::strtoul(up.c_str() + open + 1, nullptr, 10)), text);
    EXPECT_EQ(wintest::childText(w, 3), text);
    // The alarm is enabled and sounding: one warning and one "Quiet".
    EXPECT_EQ(IsDlgButtonChecked(w, 6), 1u);
    size_t warnings = 0;
    for (HWND c : wintest::children(w))
        warnings += GetDlgCtrlID(c) == 7 || GetDlgCtrlID(c) == 8;
    EXPECT_EQ(warnings, 2u);
    EXPECT_EQ(wintest::childText(w, 7), "A Chassis Alarm is Sounding.");
    EXPECT_TRUE(wintest::visible(wintest::child(w, 8)));
    EXPECT_TRUE(wintest::boxes().empty());
    picture(w, "brk3-chassis.png");
}

// Quiet sets the alarm state to 1 and, once the agent took it, the
// warning goes; Ok sets the switch as checked, however often it is pressed
// the warning is there once at most.
TEST_F(ChassisWindows, QuietAndOkAreSetAndReadAgain) {
    HWND w = openFrom(button, kChassisClass);
    ASSERT_TRUE(w);
    wintest::command(w, 6);  // unchecked
    EXPECT_EQ(IsDlgButtonChecked(w, 6), 0u);
    for (int i = 0; i < 3; ++i) {
        wintest::command(w, 9);
        advance(500);
    }
    EXPECT_EQ(served(object("chassisAlarmEna")), 1);
    EXPECT_EQ(IsDlgButtonChecked(w, 6), 0u) << "read back after the set";
    size_t warnings = 0;
    for (HWND c : wintest::children(w))
        warnings += GetDlgCtrlID(c) == 7;
    EXPECT_EQ(warnings, 1u);
    wintest::command(w, 8);
    advance(500);
    EXPECT_EQ(served(object("chassisAlarmState")), 1);
    EXPECT_FALSE(wintest::child(w, 7));
    EXPECT_FALSE(wintest::child(w, 8));
    const auto s = setNumbers();
    ASSERT_EQ(s.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s[i], std::make_pair(object("chassisAlarmEna"), int64_t(1)));
    EXPECT_EQ(s[3], std::make_pair(object("chassisAlarmState"), int64_t(1)));
    for (const Pdu& p : sets())
        EXPECT_EQ(p.community, kCommunity);
    EXPECT_TRUE(wintest::boxes().empty());
    wintest::command(w, 11);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(ChassisWindows, ASilentDeviceIsToldOnceAnOutage) {
    HWND w = openFrom(button, kChassisClass);
    ASSERT_TRUE(w);
    outage(1);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    outage(2);
    EXPECT_EQ(wintest::boxTexts(), (std::vector<std::string>{"Reception Failure.", "Reception Failure."}));
    ASSERT_TRUE(IsWindow(w));
    EXPECT_EQ(wintest::childText(w, 5), "TORV5-HLM");
}

TEST_F(ChassisWindows, TheUpsShowsWhatTheAgentServes) {
    HWND w = openFrom(boardItemUps, kUpsClass);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "UPS");
    EXPECT_EQ(served(object("upsID")), 259);
    EXPECT_EQ(wintest::childText(w, 3), "Model 600");
    EXPECT_EQ(served(object("upsUpTime")), 25);
    EXPECT_EQ(wintest::childText(w, 5), "1 day 1 hours");
    EXPECT_EQ(wintest::childText(w, 7), std::to_string(served(object("upsACLineVoltsIn"))) + " VAC");
    EXPECT_EQ(wintest::childText(w, 9), std::to_string(served(object("upsBatteryVoltsOut"))) + " VAC");
    EXPECT_EQ(wintest::childText(w, 11), std::to_string(served(object("upsBatteryCapacity"))) + "%");
    EXPECT_EQ(WIDGBARGETVALUE(wintest::child(w, 12)), DWORD(served(object("upsBatteryCapacity"))));
    EXPECT_EQ(wintest::childText(w, 17), "  No Recent Test");
    picture(w, "brk3-ups.png");
    // The self-test: testing for five seconds, then the unit is OK.
    wintest::command(w, 16);
    for (int waited = 0; waited < 4000 && wintest::childText(w, 17) != "  Testing...Please standby"; waited += 250)
        advance(250);
    EXPECT_EQ(wintest::childText(w, 17), "  Testing...Please standby");
    for (int waited = 0; waited < 10000 && wintest::childText(w, 17) != "  Unit OK"; waited += 500)
        advance(500);
    EXPECT_EQ(wintest::childText(w, 17), "  Unit OK");
    wintest::command(w, 18);
    advance(500);
    const auto s = setNumbers();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], std::make_pair(object("upsTest"), int64_t(1)));
    EXPECT_EQ(s[1], std::make_pair(object("upsDisconnect"), int64_t(1)));
    EXPECT_TRUE(wintest::boxes().empty());
    wintest::command(w, 20);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(ChassisWindows, TheUpsSetupSendsThePickedModel) {
    HWND w = openFrom(menuUpsSetup, kUpsSetupClass);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "UPS Setup");
    std::vector<std::string> models;
    for (LRESULT i = 0; i < SendDlgItemMessage(w, 3, CB_GETCOUNT, 0, 0); ++i) {
        char line[32] = {};
        SendDlgItemMessage(w, 3, CB_GETLBTEXT, WPARAM(i), LPARAM(line));
        models.push_back(line);
    }
    EXPECT_EQ(models, (std::vector<std::string>{"Model 370", "Model 400", "Model 600", "Model 900", "Model 1250",
                                                "Model 2000"}));
    EXPECT_EQ(SendDlgItemMessage(w, 3, CB_GETCURSEL, 0, 0), 259 - 257) << "the agent's model";
    EXPECT_TRUE(wintest::enabled(wintest::child(w, 6)));
    picture(w, "brk3-upssetup.png");
    SendDlgItemMessage(w, 3, CB_SETCURSEL, 4, 0);
    wintest::command(w, 3, CBN_SELCHANGE);
    wintest::command(w, 6);
    advance(500);
    EXPECT_EQ(setNumbers(), (std::vector<std::pair<std::string, int64_t>>{{object("upsID"), 261}}));
    EXPECT_EQ(served(object("upsID")), 261);
    EXPECT_TRUE(wintest::boxes().empty());
}

// An agent without the UPS object: no selection, no box, and Ok has
// nothing to send (not the 256 of no selection).
TEST_F(ChassisWindows, WithoutAUpsTheSetupSendsNothing) {
    hub.stop();
    startHost({}, scenarioWith({{"table entry=ups ", "#table entry=ups "}, {"action object=upsTest", "#action object=upsTest"}}));
    HWND w = openFrom(menuUpsSetup, kUpsSetupClass);
    ASSERT_TRUE(w);
    EXPECT_EQ(SendDlgItemMessage(w, 3, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_FALSE(wintest::enabled(wintest::child(w, 6)));
    wintest::command(w, 6);
    advance(500);
    EXPECT_TRUE(sets().empty());
    EXPECT_TRUE(wintest::boxes().empty());
    // Picking a model offers Ok.
    SendDlgItemMessage(w, 3, CB_SETCURSEL, 0, 0);
    wintest::command(w, 3, CBN_SELCHANGE);
    EXPECT_TRUE(wintest::enabled(wintest::child(w, 6)));
}

} // namespace
} // namespace brk3test

namespace brk3test {
namespace {

// A set the agent refuses: "Set Failed." once a press, nothing changed on
// the device, and the window goes on (the next press is sent again).
TEST_F(ChassisWindows, ARefusedSetIsToldAndTheWindowGoesOn) {
    HWND w = openFrom(boardItemUps, kUpsClass);
    ASSERT_TRUE(w);
    ASSERT_NE(hub.control("refuse " + object("upsTest")).find("ok"), std::string::npos);
    wintest::command(w, 16);
    advance(500);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    EXPECT_EQ(served(object("upsTest")), 4);
    ASSERT_NE(hub.control("refuse none").find("ok"), std::string::npos);
    wintest::command(w, 16);
    for (int waited = 0; waited < 4000 && wintest::childText(w, 17) != "  Testing...Please standby"; waited += 250)
        advance(250);
    EXPECT_EQ(wintest::childText(w, 17), "  Testing...Please standby");
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

} // namespace
} // namespace brk3test
