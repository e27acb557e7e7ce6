// The front panel redundancy window against the simulated module, opened
// from the status window's device menu: the port assignment, the enable,
// the polling addresses walked again and again, and every set in the
// hub's record; a choice the user has not sent stays while the polls go
// on, and the walk outlives a silent device.
#include <string>
#include <vector>

#include "chassistest.h"
#include "fpredund.h"
#include "handylib/tests/dialog_steps.h"

namespace {

using namespace orlntest;
using namespace orln;

class FpRedundancyWindow : public ModuleWindowTest {
protected:
    HWND open() {
        HWND w = openFrom(754, "OrlnFPRedundancy");
        EXPECT_TRUE(w && IsWindow(w));
        walk();
        return w;
    }
    // Long enough for the polling timer to start a walk and for it to end.
    void walk() {
        for (int i = 0; i < 12; ++i)
            advance(1000);
    }
    std::vector<std::string> addresses(HWND w) const { return wintest::listLines(w, kFpList); }
    std::vector<std::string> served() const {
        std::vector<std::string> out;
        std::string all = hub.walk(oidOf("fPRedundAddrIPAddr"), orlnmodule::kDeviceCommunity);
        for (size_t at = all.find("IpAddress: "); at != std::string::npos; at = all.find("IpAddress: ", at + 1)) {
            size_t end = all.find('\n', at);
            out.push_back(all.substr(at + 11, end == std::string::npos ? std::string::npos : end - at - 11));
        }
        return out;
    }
    const std::vector<std::string> kThree = {"10.1.1.1", "10.1.1.2", "10.1.1.3"};
};

TEST_F(FpRedundancyWindow, ShowsTheFrontPanelAsTheHubServesIt) {
    HWND w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "Front Panel Redundancy");
    EXPECT_EQ(served(), kThree);
    EXPECT_EQ(addresses(w), kThree);
    // AUI 2 primary; enabled, so "Disable" is the one to press.
    EXPECT_EQ(IsDlgButtonChecked(w, kFpAui1Primary), 0u);
    EXPECT_EQ(IsDlgButtonChecked(w, kFpAui2Primary), 1u);
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kFpEnable)));
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kFpDisable)));
    EXPECT_EQ(wintest::childText(w, kFpInterval), "10");
    EXPECT_EQ(wintest::childText(w, kFpRetrys), "3");
    // Walked again and again, the list stays the same three lines.
    walk();
    EXPECT_EQ(addresses(w), kThree);
    for (const Pdu& p : requests())
        for (const std::string& oid : p.oids)
            if (oid.rfind(oidOf("fPRedundAddrIPAddr"), 0) == 0)
                EXPECT_EQ(p.community, orlnmodule::kDeviceCommunity);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    picture(w, "orln-fpredundancy.png");
}

TEST_F(FpRedundancyWindow, AChoiceStaysUntilOkSendsIt) {
    HWND w = open();
    ASSERT_TRUE(w);
    wintest::command(w, kFpAui1Primary);
    walk();
    EXPECT_EQ(IsDlgButtonChecked(w, kFpAui1Primary), 1u);
    EXPECT_EQ(IsDlgButtonChecked(w, kFpAui2Primary), 0u);
    EXPECT_TRUE(sets().empty());
    wintest::command(w, kFpOk);
    advance(500);
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0].oid, oidOf("fPRedundActivePort", ".0"));
    EXPECT_EQ(sets()[0].value, "INTEGER:1");
    EXPECT_EQ(ModuleWindowTest::served(oidOf("fPRedundActivePort", ".0"), 2), 1);
    walk();
    EXPECT_EQ(IsDlgButtonChecked(w, kFpAui1Primary), 1u);
    // Reset (nothing asked first): both are cleared until the next poll.
    wintest::command(w, kFpReset);
    EXPECT_EQ(IsDlgButtonChecked(w, kFpAui1Primary), 0u);
    EXPECT_EQ(IsDlgButtonChecked(w, kFpAui2Primary), 0u);
    // OK without an assignment sends nothing.
    wintest::command(w, kFpOk);
    advance(500);
    ASSERT_EQ(sets().size(), 2u);
    EXPECT_EQ(sets()[1].oid, oidOf("fPRedundReset", ".0"));
    EXPECT_EQ(sets()[1].value, "INTEGER:2");
    walk();
    EXPECT_EQ(IsDlgButtonChecked(w, kFpAui1Primary), 1u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(FpRedundancyWindow, AddressesAreAddedAndDeletedByValue) {
    HWND w = open();
    ASSERT_TRUE(w);
    using namespace dialogsteps;
    whenIdle({type("10.2.2"), press(IDOK)});
    wintest::command(w, kFpAdd);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"10.2.2"});
    EXPECT_EQ(wintest::boxes().back().caption, "Invalid IP address");
    whenIdle({type("10.2.2.2"), press(IDOK)});
    wintest::command(w, kFpAdd);
    advance(500);
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0].oid, oidOf("fPRedundAddAddr", ".0"));
    EXPECT_EQ(sets()[0].value, "IpAddress:10.2.2.2");
    walk();
    EXPECT_EQ(addresses(w), (std::vector<std::string>{"10.1.1.1", "10.1.1.2", "10.1.1.3", "10.2.2.2"}));
    // The second line: its address is the value, without an instance.
    SendDlgItemMessage(w, kFpList, LB_SETCURSEL, 1, 0);
    wintest::command(w, kFpDelete);
    advance(500);
    ASSERT_EQ(sets().size(), 2u);
    EXPECT_EQ(sets()[1].oid, oidOf("fPRedundDelAddr", ".0"));
    EXPECT_EQ(sets()[1].value, "IpAddress:10.1.1.2");
    EXPECT_EQ(served(), (std::vector<std::string>{"10.1.1.1", "10.1.1.3", "10.2.2.2"}));
    walk();
    EXPECT_EQ(addresses(w), (std::vector<std::string>{"10.1.1.1", "10.1.1.3", "10.2.2.2"}));
    // Nothing chosen: nothing sent.
    SendDlgItemMessage(w, kFpList, LB_SETCURSEL, WPARAM(-1), 0);
    wintest::command(w, kFpDelete);
    advance(500);
    EXPECT_EQ(sets().size(), 2u);
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

TEST_F(FpRedundancyWindow, TheTimingsTakeOneToNinetyNine) {
    HWND w = open();
    ASSERT_TRUE(w);
    using namespace dialogsteps;
    whenIdle({type("0"), press(IDOK), type("ab"), press(IDOK), type("15"), press(IDOK)});
    wintest::command(w, kFpIntervalPop);
    EXPECT_EQ(wintest::boxTexts(), (std::vector<std::string>{"Enter a number from 1 to 99.", "Enter a number from 1 to 99."}));
    whenIdle({type("5"), press(IDOK)});
    wintest::command(w, kFpRetrysPop);
    wintest::command(w, kFpDisable);
    advance(500);
    ASSERT_EQ(sets().size(), 3u);
    EXPECT_EQ(sets()[0].oid, oidOf("fPRedundPollInterval", ".0"));
    EXPECT_EQ(sets()[0].value, "INTEGER:15");
    EXPECT_EQ(sets()[1].oid, oidOf("fPRedundRetrys", ".0"));
    EXPECT_EQ(sets()[1].value, "INTEGER:5");
    EXPECT_EQ(sets()[2].oid, oidOf("fPRedundEnable", ".0"));
    EXPECT_EQ(sets()[2].value, "INTEGER:1");
    walk();
    EXPECT_EQ(wintest::childText(w, kFpInterval), "15");
    EXPECT_EQ(wintest::childText(w, kFpRetrys), "5");
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kFpEnable)));
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kFpDisable)));
}

TEST_F(FpRedundancyWindow, TheWalkOutlivesASilentDevice) {
    HWND w = open();
    ASSERT_TRUE(w);
    outage(1);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    // The device answers again: the walks go on and fill the list.
    hub.set(oidOf("fPRedundAddAddr", ".0") + " a 10.3.3.3", orlnmodule::kDeviceCommunity);
    walk();
    walk();
    EXPECT_EQ(addresses(w), (std::vector<std::string>{"10.1.1.1", "10.1.1.2", "10.1.1.3", "10.3.3.3"}));
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

} // namespace
