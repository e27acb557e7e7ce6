// The system-group window against the simulated Ethernet management module
// (tools/hubsim/scenarios/orln.scenario), opened as the device libraries'
// "System Group..." commands open it; what it shows is checked against
// snmpget of the same simulator, what it sets against the simulator's PDU
// record.
#include <devreg.h>
#include <fixture.h>
#include <snapshot_expect.h>
#include <winsnapshot.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pelta.h"
#include "peltaread.h"
#include "testkit.h"
#include "wintest.h"

namespace {

// Stored under index 2 in the by-reference test, so both ways of opening the window are expected
// to log and use this same community.
constexpr const char kDeviceCommunity[] = "orln-dev";  // community index 2 of the module
const uint8_t kIp[4] = {127, 0, 0, 1};
constexpr WORD kReference = 41;

// Each test gets its own simulator process and window session. A test opens the window, pumps
// messages until the replies are in, then compares the controls with served(), which asks the
// simulator directly, and the requests sent with sets(), which reads the simulator's record.
// Comparing with both sides tells a wrong display from a wrong request.
class PeltaTest : public ::testing::Test {
protected:
    void SetUp() override {
        hubsim::FixtureOptions options;
        // Without the variable the scenario is looked for below the current directory, so the test
        // then has to run from the source root.
        const char* source = std::getenv("HUBDESK_SOURCE_DIR");
        options.scenarioPath = std::string(source ? source : ".") + "/tools/hubsim/scenarios/orln.scenario";
        std::string error;
        // A fatal failure here skips the test body, while TearDown still runs. The port in the
        // next step is read only once the simulator has started.
        ASSERT_TRUE(hub.start(options, error)) << error;
        testkit::useDeviceTestEnvironment(hub.port());
        // The call log is not part of the fixture, and tests below check its exact size, so each
        // starts from an empty one.
        pelta::clearCalls();
    }
    void TearDown() override {
        // The list is taken once, and destroying an owner also destroys the windows it owns. A
        // handle further on may therefore be gone already, which is why each is checked before it
        // is destroyed.
        for (HWND w : wintest::topLevelWindows())
            if (wintest::exists(w))
                DestroyWindow(w);
        wintest::pumpUntilIdle();
    }
    // Opens by address at 50, 50, shows the window as a caller would, and pumps until its first
    // read of the group is done, so a test can look at the fields at once. Zero comes back when no
    // window was made, so callers assert on the result.
    HWND open(const char* community = kDeviceCommunity, HWND parent = 0) {
        HWND w = PELTASYSGROUPFROMADDR(GetModuleHandle(nullptr), parent, 50, 50, community, kIp);
        if (w)
            ShowWindow(w, SW_SHOW);
        wintest::pumpUntilIdle();
        return w;
    }
    // What snmpget of the simulator says of a system object, as the window
    // would show a text.
    std::string served(const std::string& object) const {
        // The object is the last part of the OID: "5" asks for 1.3.6.1.2.1.1.5.0. Only the text up
        // to the first ": " is dropped as the type, so a later colon in the value stays; a value
        // without that mark is taken whole.
        std::string v = hub.value("1.3.6.1.2.1.1." + object + ".0");
        size_t colon = v.find(": ");
        return testkit::unquoted(colon == std::string::npos ? v : v.substr(colon + 2));
    }
    // The prefix is cut from the entries, so a set of sysName reads as 5.0=OCTET STRING:"..." in
    // the order sent.
    std::vector<std::string> sets() const { return testkit::received(hub.record(), "SetRequest", "1.3.6.1.2.1.1."); }
    void type(HWND w, int id, const char* text) { SetDlgItemText(w, id, text); }
    // The pump after the click lets the requests it starts be answered before the caller checks
    // anything.
    void click(HWND w, int id) {
        wintest::command(w, id, BN_CLICKED);
        wintest::pumpUntilIdle();
    }

    // Declared before the simulator and so destroyed after it: members go in reverse order.
    wintest::Session session;
    hubsim::HubsimProcess hub;
};

TEST_F(PeltaTest, OpensHiddenWhereAskedAndShowsTheSystemGroupTheAgentServes) {
    // Called directly and not through open(), which would show the window and hide the fact
    // checked next.
    HWND w = PELTASYSGROUPFROMADDR(GetModuleHandle(nullptr), 0, 50, 50, kDeviceCommunity, kIp);
    ASSERT_TRUE(w);
    EXPECT_FALSE(wintest::visible(w)) << "the caller shows it";
    EXPECT_EQ(wintest::className(w), PELTA_CLASS);
    EXPECT_EQ(wintest::text(w), "System Group - 127.0.0.1");
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 50);
    // The fields are filled by replies that arrive through the message loop, so they are read only
    // after it is idle.
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::childText(w, PELTA_DESCR), served("1"));
    // The fixed text guards the comparison above, which would also hold if both sides were empty.
    EXPECT_EQ(wintest::childText(w, PELTA_DESCR), "Velmora Ethernet management module");
    // The simulator's answer begins with a dot that the window leaves out.
    EXPECT_EQ("." + wintest::childText(w, PELTA_OBJECTID), served("2"));
    EXPECT_EQ(wintest::childText(w, PELTA_CONTACT), served("4"));
    EXPECT_EQ(wintest::childText(w, PELTA_NAME), served("5"));
    EXPECT_EQ(wintest::childText(w, PELTA_LOCATION), served("6"));
    // A match at position 0 means "starts with": the window may add layer names after the number.
    EXPECT_EQ(wintest::childText(w, PELTA_SERVICES).rfind(served("7"), 0), 0u);
    EXPECT_EQ(wintest::childText(w, PELTA_STATUS), "");
    EXPECT_TRUE(wintest::boxes().empty());
    // Every request went with the community given.
    for (const std::string& kind : {"GetRequest", "GetNextRequest"})
        for (const std::string& line : testkit::received(hub.record(), kind, ""))
            if (line.find("1.3.6.1.2.1.1.") != std::string::npos && line.find("\"public\"") == std::string::npos)
                EXPECT_NE(line.find("community=\"orln-dev\""), std::string::npos) << line;
    const auto& calls = pelta::calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].byReference);
    EXPECT_EQ(calls[0].community, kDeviceCommunity);
    EXPECT_EQ(calls[0].x, 50);
    EXPECT_EQ(calls[0].window, w);
}

TEST_F(PeltaTest, UpTimeAndServicesReadAsAUserReadsThem) {
    HWND w = open();
    ASSERT_TRUE(w);
    // Three minutes and four seconds later, on Refresh.
    ASSERT_TRUE(hub.advanceMs(184u * 1000u));
    // Taken after the clock has moved but before Refresh, so the later inequality shows that the
    // click renewed the text.
    std::string before = wintest::childText(w, PELTA_UPTIME);
    click(w, PELTA_REFRESH);
    std::string ticks = hub.value("1.3.6.1.2.1.1.3.0");
    // The answer holds the raw count in brackets, in hundredths of a second. Parsing starts after
    // the bracket and stops at the closing one: (18432) gives 18432, and 184 after the division,
    // shown as 00:03:04.
    uint64_t seconds = std::strtoull(ticks.substr(ticks.find('(') + 1).c_str(), nullptr, 10) / 100;
    // From 86400 seconds on the window puts a day count in front, which the format below does not
    // build.
    ASSERT_LT(seconds, 86400u);
    char expected[48];
    std::snprintf(expected, sizeof expected, "%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
    EXPECT_NE(wintest::childText(w, PELTA_UPTIME), before);
    EXPECT_EQ(wintest::childText(w, PELTA_UPTIME), expected);
    std::string services = served("7");
    unsigned number = static_cast<unsigned>(std::strtoul(services.c_str(), nullptr, 10));
    std::string shown = wintest::childText(w, PELTA_SERVICES);
    EXPECT_EQ(shown.rfind(std::to_string(number), 0), 0u) << shown;
    // Bit value 2 stands for layer 2, so the name is expected only when the served number has it.
    if (number & 2u)
        EXPECT_NE(shown.find("datalink"), std::string::npos) << shown;
}

// Plain functions without window or simulator, hence no fixture.
TEST(PeltaTexts, UpTimeAndServicesAtTheirEdges) {
    // Ticks are hundredths and are cut, not rounded: 99 is still second 0, and 8639999 is 86399
    // seconds, the last of the day. The largest 32-bit value is 42949672 seconds: 497 days take
    // 42940800, and the 8872 left are 02:27:52.
    const struct {
        uint32_t ticks;
        const char* shown;
    } upTimes[] = {
        {0, "00:00:00"},            {99, "00:00:00"},           {8639999, "23:59:59"},
        {8640000, "1 day 00:00:00"}, {17283700, "2 days 00:00:37"}, {4294967295u, "497 days 02:27:52"},
    };
    for (const auto& c : upTimes)
        EXPECT_EQ(pelta::upTimeText(c.ticks), c.shown) << c.ticks;
    // Layer n counts as 2 to the power n - 1, so 72 is 8 + 64, layers 4 and 7, and 79 is 1 + 2 + 4
    // + 8 + 64. With no named layer, as for 0 and 48, the brackets are left out as well.
    const struct {
        uint32_t services;
        const char* shown;
    } services[] = {
        {0, "0"},
        {2, "2 (datalink)"},
        {72, "72 (end-to-end, applications)"},
        {48, "48"},  // layers 5 and 6 have no name in the system group
        {79, "79 (physical, datalink, internet, end-to-end, applications)"},
    };
    for (const auto& c : services)
        EXPECT_EQ(pelta::servicesText(c.services), c.shown) << c.services;
}

TEST_F(PeltaTest, SetSendsOnlyTheChangedFieldsAndThenShowsWhatTheAgentHolds) {
    HWND w = open();
    ASSERT_TRUE(w);
    type(w, PELTA_NAME, "core-hub-3");
    type(w, PELTA_LOCATION, "Riser room, rack 4");
    click(w, PELTA_SET);
    // One entry for each changed field, in object order, name before location; the untouched
    // contact is absent.
    EXPECT_EQ(sets(), (std::vector<std::string>{"5.0=OCTET STRING:\"core-hub-3\"", "6.0=OCTET STRING:\"Riser room, rack 4\""}));
    for (const std::string& line : testkit::received(hub.record(), "SetRequest", ""))
        EXPECT_NE(line.find("community=\"orln-dev\""), std::string::npos) << line;
    EXPECT_EQ(served("5"), "core-hub-3");
    EXPECT_EQ(served("6"), "Riser room, rack 4");
    EXPECT_EQ(served("4"), "LAN operations") << "the contact was not touched";
    // Changed elsewhere: the window reads the group again after its sets.
    EXPECT_EQ(wintest::childText(w, PELTA_NAME), "core-hub-3");
    EXPECT_EQ(wintest::childText(w, PELTA_STATUS), "");
    // Nothing changed since: no request.
    click(w, PELTA_SET);
    EXPECT_EQ(sets().size(), 2u);
    EXPECT_EQ(wintest::childText(w, PELTA_STATUS), "Nothing has changed.");
    // An emptied field is a change too.
    type(w, PELTA_CONTACT, "");
    click(w, PELTA_SET);
    ASSERT_EQ(sets().size(), 3u);
    EXPECT_EQ(sets()[2], "4.0=OCTET STRING:\"\"");
    EXPECT_EQ(served("4"), "");
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(PeltaTest, RefusedSetIsToldOnTheStatusLineOnceAndTheWindowGoesOn) {
    HWND w = open();
    ASSERT_TRUE(w);
    // The simulator's answer is asserted, since the test would prove nothing if the refusal had
    // not been set up.
    ASSERT_NE(hub.control("refuse 1.3.6.1.2.1.1.4").find("ok"), std::string::npos);
    type(w, PELTA_CONTACT, "Night desk");
    type(w, PELTA_NAME, "hub-b");
    // The contact, object 4, goes before the name, object 5, so its refusal keeps the name from
    // being sent although both were changed.
    click(w, PELTA_SET);
    std::string status = wintest::childText(w, PELTA_STATUS);
    EXPECT_EQ(status.rfind("Not set: sysContact, ", 0), 0u) << status;
    EXPECT_EQ(sets().size(), 1u) << "the sets stop at the refused one";
    EXPECT_EQ(served("4"), "LAN operations");
    EXPECT_EQ(served("5"), "orln-hub");
    EXPECT_EQ(wintest::childText(w, PELTA_CONTACT), "Night desk") << "what the user typed stays to mend";
    EXPECT_TRUE(wintest::boxes().empty()) << "PELTA shows no box of its own";
    // Accepted again, the same click sets both.
    ASSERT_NE(hub.control("refuse none").find("ok"), std::string::npos);
    // Neither field has to be typed again: both still differ from what was last read from the
    // agent.
    click(w, PELTA_SET);
    EXPECT_EQ(served("4"), "Night desk");
    EXPECT_EQ(served("5"), "hub-b");
    EXPECT_EQ(wintest::childText(w, PELTA_STATUS), "");
}

TEST_F(PeltaTest, ReadOnlyCommunityCannotSetAndSaysSo) {
    HWND w = open("public");
    ASSERT_TRUE(w);
    // Shows that reading works with this community, so the failure below belongs to the set alone.
    ASSERT_EQ(wintest::childText(w, PELTA_NAME), "orln-hub");
    type(w, PELTA_NAME, "other");
    click(w, PELTA_SET);
    EXPECT_EQ(wintest::childText(w, PELTA_STATUS).rfind("Not set: sysName, ", 0), 0u);
    EXPECT_EQ(served("5"), "orln-hub");
}

TEST_F(PeltaTest, SilentAgentLeavesTheFieldsAndTellsTheStatusLine) {
    // Stays in force until the end of the test by its scope.
    testkit::NoRetries noRetries;
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    // Set before open(), whose pump would otherwise wait on the silent simulator with the usual
    // patience.
    wintest::setSocketPatience(100);
    HWND w = open();
    ASSERT_TRUE(w);
    // Five steps of 3000 ms make 15 seconds, enough for the unanswered read to be given up.
    for (int i = 0; i < 5; ++i)
        wintest::advance(3000);
    wintest::restoreSocketPatience();
    EXPECT_EQ(wintest::childText(w, PELTA_STATUS), "Could not read the system group: no answer from the agent.");
    EXPECT_EQ(wintest::childText(w, PELTA_NAME), "");
    // Nothing heard, nothing to compare: Set sends nothing.
    type(w, PELTA_NAME, "x");
    click(w, PELTA_SET);
    EXPECT_TRUE(sets().empty());
    ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
    // The read that now succeeds replaces the typed "x" and clears the message on the status line.
    click(w, PELTA_REFRESH);
    EXPECT_EQ(wintest::childText(w, PELTA_NAME), "orln-hub");
    EXPECT_EQ(wintest::childText(w, PELTA_STATUS), "");
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(PeltaTest, ByReferenceTheDeviceCommunityOfThePlatformIsUsed) {
    devreg::Device d;
    d.id = d.ipv4 = 0x0100007F;
    d.reference = kReference;
    d.name = "orln-hub";
    d.communities[2] = kDeviceCommunity;
    // A second community, so that taking the wrong index would show in the log check below.
    d.communities[3] = "orln-net-a";
    ASSERT_TRUE(devreg::save(d));
    HWND w = PELTASYSGROUPFROMREF(GetModuleHandle(nullptr), 0, kReference, 30, 40);
    ASSERT_TRUE(w);
    EXPECT_FALSE(wintest::visible(w));
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::childText(w, PELTA_NAME), "orln-hub");
    ASSERT_EQ(pelta::calls().size(), 1u);
    EXPECT_TRUE(pelta::calls()[0].byReference);
    EXPECT_EQ(pelta::calls()[0].community, kDeviceCommunity);
    EXPECT_EQ(std::vector<uint8_t>(pelta::calls()[0].ip, pelta::calls()[0].ip + 4),
              std::vector<uint8_t>(kIp, kIp + 4));
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    // Without community 2 (and no fallback under test), no window.
    d.communities.erase(2);
    // The change counts only once saved, because the call is given just the reference and looks
    // the device up.
    ASSERT_TRUE(devreg::save(d));
    EXPECT_EQ(PELTASYSGROUPFROMREF(GetModuleHandle(nullptr), 0, kReference, 30, 40), 0);
    EXPECT_EQ(PELTASYSGROUPFROMREF(GetModuleHandle(nullptr), 0, 999, 30, 40), 0) << "an unknown reference";
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(PeltaTest, CallsThatCannotMakeAWindowAnswerZeroAndShowNothing) {
    HINSTANCE inst = GetModuleHandle(nullptr);
    EXPECT_EQ(PELTASYSGROUPFROMADDR(inst, 0, 0, 0, "", kIp), 0) << "no community";
    EXPECT_EQ(PELTASYSGROUPFROMADDR(inst, 0, 0, 0, nullptr, kIp), 0);
    EXPECT_EQ(PELTASYSGROUPFROMADDR(inst, 0, 0, 0, kDeviceCommunity, nullptr), 0) << "no address";
    EXPECT_EQ(PELTASYSGROUPFROMADDR(inst, HWND(0x7777), 0, 0, kDeviceCommunity, kIp), 0) << "a parent that is no window";
    EXPECT_TRUE(wintest::boxes().empty());
    // Failed calls are logged too, one entry for each of the four.
    EXPECT_EQ(pelta::calls().size(), 4u);
    // Gives a request left waiting the chance to go out, so the empty record means that none was
    // made.
    wintest::pumpUntilIdle();
    EXPECT_TRUE(testkit::received(hub.record(), "GetRequest", "1.3.6.1.2.1.1.").empty());
}

TEST_F(PeltaTest, OwnedWindowEndsWithItsOwnerAndCloseEndsItsRequests) {
    HWND owner = CreateWindow("static", "Status", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, GetModuleHandle(nullptr),
                              nullptr);
    ASSERT_TRUE(owner);
    HWND w = open(kDeviceCommunity, owner);
    ASSERT_TRUE(w);
    // For an owned top-level window GetParent answers the owner.
    EXPECT_EQ(GetParent(w), owner);
    HWND other = open();
    ASSERT_TRUE(other);
    DestroyWindow(owner);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(w));
    EXPECT_TRUE(wintest::exists(other)) << "an unowned one lives on by itself";
    click(other, PELTA_CLOSE);
    EXPECT_FALSE(wintest::exists(other));
    // Counted after the close, then a minute is let pass: a timer or retry that outlived the
    // window would add to the record.
    size_t before = hub.record().size();
    wintest::advance(60000);
    EXPECT_EQ(hub.record().size(), before) << "a closed window asks nothing";
}

TEST_F(PeltaTest, Picture) {
    ASSERT_TRUE(hub.advanceMs(95u * 1000u));  // a module up for a while
    HWND w = open();
    ASSERT_TRUE(w);
    const std::string path = hub.workDir() + "/pelta-sysgroup.png";
    ASSERT_TRUE(hubwin::saveWindowPng(w, path));
    EXPECT_TRUE(wintest::textsFit(w));
    // A low bound that only rules out an empty or broken picture; the look itself is not compared.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    // The copy for the documentation is written only when the variable is set and not empty.
    if (const char* docs = std::getenv("HUBDESK_DOCS_DIR"); docs && *docs)
        ASSERT_TRUE(hubwin::saveWindowPng(w, std::string(docs) + "/pelta-sysgroup.png"));
}

} // namespace
