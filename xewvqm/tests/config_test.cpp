// The configuration window "XEWVQM Configuration" against the simulated
// module: opened from the status window's "Configure Bridge..." as the
// user opens it, its values checked against snmpget of the same simulator,
// its two switches sent on "OK" only when changed (checked in the hub's
// PDU log), a refused switch told and the window kept, and its clock set
// from its prompts.
#include <snmpcore.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "config.h"
#include "handylib/tests/dialog_steps.h"
#include "status.h"
#include "xewvqmtest.h"

namespace xewtest {
namespace {

using namespace xewvqm;

class XewConfig : public XewTest {
protected:
    // The status window, then its "Configure Bridge...", settled.
    HWND openConfig() {
        status = openStatus();
        EXPECT_TRUE(status);
        advance(1000);
        wintest::menuCommand(status, kStCmdConfigure);
        for (int i = 0; i < 3; ++i)
            advance(1000);
        HWND w = wintest::findTopLevel(kConfigClass);
        EXPECT_TRUE(w);
        return w;
    }
    // A click on a check box as the user gives it: the box toggles and
    // tells its window.
    void clickBox(HWND w, int id) {
        HWND box = GetDlgItem(w, id);
        ASSERT_TRUE(box);
        ASSERT_TRUE(wintest::enabled(box));
        RECT r = {};
        GetWindowRect(box, &r);
        POINT at = {r.left + 6, r.top + 8};
        ScreenToClient(w, &at);
        wintest::click(w, at.x, at.y);
        wintest::pumpUntilIdle();
    }
    std::vector<std::string> setsOf(const std::string& name) const {
        const std::string prefix = oidOf(name);
        std::vector<std::string> out;
        for (const Pdu& p : requests())
            if (p.type == "SetRequest")
                for (const auto& [oid, value] : p.bindings)
                    if (oid.rfind(prefix, 0) == 0)
                        out.push_back(oid.substr(prefix.size()) + "=" + value + " " + p.community);
        return out;
    }
    bool checked(HWND w, int id) const { return IsDlgButtonChecked(w, id) == BST_CHECKED; }
    HWND status = 0;
};

TEST_F(XewConfig, ShowsTheRevisionsClockAndSwitchesWithTheStatusWindowsCommunity) {
    HWND w = openConfig();
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "XEWVQM Configuration");
    EXPECT_EQ(GetParent(w), hostWindow) << "owned by the status window's parent";
    EXPECT_TRUE(wintest::visible(w));
    RECT r = {};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, kConfigWidth);
    EXPECT_EQ(r.bottom - r.top, kConfigHeight);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    EXPECT_EQ(wintest::childText(w, kCfgIdFirmware), "V2.14");
    EXPECT_EQ(wintest::childText(w, kCfgIdHardware), std::to_string(servedNumber("xewHWRev")));
    EXPECT_EQ(wintest::childText(w, kCfgIdDate), "12/27/26");
    EXPECT_EQ(wintest::childText(w, kCfgIdTime), "09:30:15");
    // The T1 database exists: its switch is offered, off as the module has
    // it; NV RAM is kept at boot: its switch stays disabled.
    EXPECT_EQ(servedNumber("xewDbExist"), 1);
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kCfgIdT1)));
    EXPECT_EQ(checked(w, kCfgIdT1), servedNumber("xewDbEnabled") == 1);
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kCfgIdNvram)));
    EXPECT_FALSE(checked(w, kCfgIdNvram));
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kCfgIdOk))) << "until a box is clicked";
    // Nothing with the default community: the module's own reaches it.
    EXPECT_EQ(countRequests(oidOf("xewFWRev"), "GetRequest", "tovask"), 0u);
    EXPECT_GE(countRequests(oidOf("xewFWRev"), "GetRequest", kCommunity), 2u) << "the status window's and this";
}

// The T1 switch: what "OK" sends after the clicks, from the module's
// "xewDbEnabled" 2.
TEST_F(XewConfig, OkSendsTheT1SwitchOnlyWhenItChangedAndClosesOnceTaken) {
    const struct {
        int clicks;
        std::vector<std::string> sets;
        int64_t after;
    } cases[] = {{1, {".0=INTEGER:1 xew-rw"}, 1}, {2, {}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicks);
        hub.set(oidOf("xewDbEnabled", ".0") + " i 2", "private");
        HWND w = openConfig();
        ASSERT_TRUE(w);
        for (int i = 0; i < c.clicks; ++i)
            clickBox(w, kCfgIdT1);
        EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kCfgIdOk)));
        const size_t before = setsOf("xewDbEnabled").size();
        wintest::command(w, kCfgIdOk);
        advance(500);
        const std::vector<std::string> all = setsOf("xewDbEnabled");
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()), c.sets);
        EXPECT_EQ(servedNumber("xewDbEnabled"), c.after);
        EXPECT_FALSE(wintest::exists(w)) << "closed";
        EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
        DestroyWindow(status);
        wintest::pumpUntilIdle();
    }
}

TEST_F(XewConfig, ARefusedSwitchIsToldAndTheWindowStaysWithTheModulesValues) {
    deviceCommunity = kReadOnlyCommunity;
    HWND w = openConfig();
    ASSERT_TRUE(w);
    clickBox(w, kCfgIdT1);
    ASSERT_TRUE(checked(w, kCfgIdT1));
    wintest::command(w, kCfgIdOk);
    for (int i = 0; i < 3; ++i)
        advance(500);
    ASSERT_TRUE(wintest::exists(w)) << "kept open: the module refused";
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Set Failed.");
    EXPECT_EQ(wintest::boxes()[0].caption, "XEWVQM Configuration");
    EXPECT_EQ(setsOf("xewDbEnabled").size(), 1u);
    EXPECT_EQ(servedNumber("xewDbEnabled"), 2);
    // Read again: the box shows the module's value, usable again.
    EXPECT_FALSE(checked(w, kCfgIdT1));
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kCfgIdT1)));
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kCfgIdCancel)));
    wintest::command(w, kCfgIdCancel);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(w));
}

// A module that clears NV RAM at boot, with a firmware revision of 12
// characters and a hardware revision of nine digits.
class XewConfigNvram : public XewConfig {
protected:
    void SetUp() override {
        XewTest::startHost({}, scenarioWith("fwrev:V2.14,hwrev:3,tarnenabled:1,tarntype:2,tarnlink:1,nvram:2:1-2",
                                            "fwrev:V2.14-BETA-7,hwrev:123456789,tarnenabled:1,tarntype:2,"
                                            "tarnlink:1,nvram:1:1-2"));
    }
};

TEST_F(XewConfigNvram, ClearNvRamIsOfferedWhenOnAndSentOffAndLongRevisionsFit) {
    HWND w = openConfig();
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::childText(w, kCfgIdFirmware), "V2.14-BE") << "its first 8 characters";
    EXPECT_EQ(wintest::childText(w, kCfgIdHardware), "123456789") << "the whole number";
    EXPECT_EQ(wintest::childText(status, kStIdFirmware), "V2.14-BE");
    ASSERT_TRUE(wintest::enabled(GetDlgItem(w, kCfgIdNvram)));
    EXPECT_TRUE(checked(w, kCfgIdNvram));
    clickBox(w, kCfgIdNvram);
    wintest::command(w, kCfgIdOk);
    advance(500);
    EXPECT_EQ(setsOf("xewClearNvramOnBoot"), (std::vector<std::string>{".0=INTEGER:2 xew-rw"}));
    EXPECT_TRUE(setsOf("xewDbEnabled").empty());
    EXPECT_EQ(servedNumber("xewClearNvramOnBoot"), 2);
    EXPECT_FALSE(wintest::exists(w));
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(XewConfig, TheClockIsSetFromItsPromptsAndShownAsRead) {
    HWND w = openConfig();
    ASSERT_TRUE(w);
    std::string offered;
    dialogsteps::whenIdle({[&](HWND box) { offered = wintest::childText(box, dialogsteps::kEditField); },
                           dialogsteps::type("10:45:30"), dialogsteps::press(IDOK)});
    wintest::command(w, kCfgIdPopTime);
    advance(500);
    EXPECT_EQ(offered, "09:30:15");
    ASSERT_EQ(setsOf("comDeviceTime").size(), 1u);
    EXPECT_NE(setsOf("comDeviceTime")[0].find("xew-rw"), std::string::npos);
    EXPECT_NE(served("comDeviceTime").find("\"104530\""), std::string::npos) << served("comDeviceTime");
    // The clock request repeats: the window shows the new time.
    for (int i = 0; i < 3; ++i)
        advance(1000);
    EXPECT_EQ(wintest::childText(w, kCfgIdTime), "10:45:30");
    EXPECT_TRUE(wintest::exists(w)) << "a clock set does not close the window";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A module that falls silent: the window's clock, read again and again,
// tells it once (as the status window does, once for itself), and again
// after the module has answered in between.
TEST_F(XewConfig, ASilentModuleIsToldOnceAnOutage) {
    HWND w = openConfig();
    ASSERT_TRUE(w);
    ASSERT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    auto outage = [&] {
        const testkit::NoRetries quick;
        wintest::setSocketPatience(100);
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        for (int i = 0; i < 12; ++i)
            advance(2000);
        ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
        wintest::restoreSocketPatience();
        for (int i = 0; i < 6; ++i)
            advance(2000);
    };
    auto toldBy = [&](const char* caption) {
        size_t n = 0;
        for (const hubwin::RecordedBox& b : wintest::boxes())
            if (b.caption == caption) {
                EXPECT_EQ(b.text, "Device not responding.");
                ++n;
            }
        return n;
    };
    outage();
    EXPECT_EQ(toldBy(kConfigCaption), 1u);
    EXPECT_EQ(toldBy("Bridge Status"), 1u);
    outage();
    EXPECT_EQ(toldBy(kConfigCaption), 2u);
    EXPECT_EQ(wintest::boxes().size(), 4u) << "nothing else";
    EXPECT_EQ(wintest::childText(w, kCfgIdTime), "09:30:15");
    EXPECT_TRUE(wintest::exists(w));
}

// Given no community, the module's windows, the status window and those it
// opens, all go with the engines' default-community setting, whatever it
// is: none with a "tovask" of its own.
TEST_F(XewConfig, WithoutACommunityEveryWindowGoesWithTheDefaultCommunitySetting) {
    struct Setting {
        Setting() {
            setenv("HUBDESK_DEFAULTCOMMUNITY", kReadOnlyCommunity, 1);
            hubsnmp::reloadSettings();
        }
        ~Setting() {
            unsetenv("HUBDESK_DEFAULTCOMMUNITY");
            hubsnmp::reloadSettings();
        }
    } setting;
    deviceCommunity = "";
    HWND w = openConfig();
    ASSERT_TRUE(w);
    wintest::menuCommand(status, kStCmdGraph);
    wintest::menuCommand(status, kStCmdSpecialDb);
    for (int i = 0; i < 6; ++i)
        advance(1000);
    ASSERT_TRUE(wintest::findTopLevel(kPerfGraphClass));
    ASSERT_TRUE(wintest::findTopLevel("XewCommonfiltdb1"));
    EXPECT_EQ(wintest::childText(w, kCfgIdFirmware), "V2.14");
    for (const char* object : {"ifType", "xewFWRev", "comDeviceTime", "dot1dTpPortInFrames"}) {
        SCOPED_TRACE(object);
        EXPECT_GE(countRequests(oidOf(object), "GetRequest", kReadOnlyCommunity), 1u);
    }
    EXPECT_GE(countRequests(oidOf("vlBridgeSdbEnetFtrNo"), "GetNextRequest", kReadOnlyCommunity), 1u)
        << "the special database's walk";
    EXPECT_EQ(countRequests("", "", "tovask"), 0u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(XewConfig, Picture) {
    HWND w = openConfig();
    ASSERT_TRUE(w);
    picture(w, "xewvqm-config.png");
}

} // namespace
} // namespace xewtest
