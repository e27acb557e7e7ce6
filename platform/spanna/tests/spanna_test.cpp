// The spanning tree and filtering database windows against the simulated
// Ethernet management module's bridge (tools/hubsim/scenarios/orln.scenario),
// opened from a window that holds the device's QVALINK reference, as the
// bridge windows of ORLN and XEWVQM open them: what they show is checked
// against snmpget and snmpwalk of the same simulator, what they ask and set
// against the simulator's PDU record.
#include <devreg.h>
#include <fixture.h>
#include <qvalink.h>
#include <snapshot_expect.h>
#include <winsnapshot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "orlnmodule.h"
#include "spanna.h"
#include "spannaread.h"
#include "testkit.h"
#include "wintest.h"

namespace {

// The address in the order it is written, first octet first, as the SPANNA calls take it.
const uint8_t kIp[4] = {127, 0, 0, 1};
// The same address as one number with the first octet in the lowest byte: 127 is 0x7F at the
// bottom and 1 is 0x01 at the top. kIp and kDeviceId must change together, since the registry
// entry is saved under this number while the windows are opened with kIp.
constexpr uint32_t kDeviceId = 0x0100007F;
const std::string kStp = "1.3.6.1.2.1.17.2.";
// A column and a port follow this prefix, so "4.3" appended is column 4 of port 3.
const std::string kPortEntry = "1.3.6.1.2.1.17.2.15.1.";
// A column and then the six octets of the address, in decimal, follow this prefix.
const std::string kFdbEntry = "1.3.6.1.2.1.17.4.3.1.";

// Keeps the wParam of the reference's message in the window's own word, where openerWindow() looks
// for 1 once the messages are pumped. The word needs the two extra bytes the class is registered
// with.
LRESULT CALLBACK openerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == QVLM_REFERENCE) {
        SetWindowWord(hwnd, 0, WORD(wParam));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Gives each test a running simulator, a registry entry for it and an opener that already holds a
// reference. Tests open windows through openTree() and openFdb(), or directly where the hidden
// window matters, then compare list lines and child texts with what walked(), served() and
// portLine() fetch from the same simulator. What was asked or set is taken from the simulator's
// record through communitiesOf(), and the calls themselves from spanna::calls().
class Spanna : public ::testing::Test {
protected:
    // The order counts: the simulator must run before its port can be handed to the environment,
    // and the registry entry must be saved before the opener asks for a reference to that device.
    void SetUp() override {
        hubsim::FixtureOptions options;
        const char* source = std::getenv("HUBDESK_SOURCE_DIR");
        options.scenarioPath = std::string(source ? source : ".") + "/tools/hubsim/scenarios/orln.scenario";
        std::string error;
        ASSERT_TRUE(hub.start(options, error)) << error;
        testkit::useDeviceTestEnvironment(hub.port());
        // The list of calls outlives a test, and several tests expect an exact number of entries
        // in it.
        spanna::clearCalls();
        // The module's communities by index (1 its bridge), as ORLN's
        // status window finds them.
        registerDevice({1, 2, 3});
        WNDCLASS probe;
        // A window class stays registered for the whole process while the fixture is built anew
        // for each test, so a second RegisterClass would fail. The probe lets only the first test
        // register it.
        if (!GetClassInfo(0, "SpannaTestOpener", &probe)) {
            WNDCLASS wc = {};
            wc.lpfnWndProc = openerProc;
            // Room for one WORD at offset 0, which openerProc writes and openerWindow() reads.
            wc.cbWndExtra = 2;
            wc.hInstance = GetModuleHandle(nullptr);
            wc.lpszClassName = "SpannaTestOpener";
            ASSERT_NE(RegisterClass(&wc), 0);
        }
        opener = openerWindow();
        ASSERT_TRUE(opener);
    }
    void TearDown() override {
        // Destroying an opener also destroys the windows it owns, so a handle from this list may
        // be gone by the time its turn comes. That is why each is checked first.
        for (HWND w : wintest::topLevelWindows())
            if (wintest::exists(w)) {
                // The reference is given back while the window handle it belongs to is still
                // valid.
                QVLDELETEREFERENCE(w);
                DestroyWindow(w);
            }
        wintest::pumpUntilIdle();
    }
    // The registry's entry, with the module's community of each index
    // given; `device` replaces index 2's (XEWVQM's device community reaches
    // its bridge).
    void registerDevice(std::vector<WORD> indexes, const char* device = nullptr) {
        // Indexes left out have no community in the entry saved, which the tests use to provoke
        // failures. `device` is stored at index 2 even when 2 is not among `indexes`, as with {1,
        // 3} and "private".
        devreg::Device d;
        d.id = d.ipv4 = kDeviceId;
        d.name = "orln-hub";
        for (WORD i : indexes)
            d.communities[i] = orlnmodule::communityOf(i);
        if (device)
            d.communities[2] = device;
        ASSERT_TRUE(devreg::save(d));
    }
    // A window that holds the device's reference, as a status window does.
    HWND openerWindow() {
        HWND w = CreateWindow("SpannaTestOpener", "Bridge Status", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0,
                              GetModuleHandle(nullptr), nullptr);
        // The same message number is passed for both notifications, so openerProc needs one branch
        // only and tells the outcome by wParam. These checks are EXPECT and not ASSERT because
        // ASSERT returns without a value, which a function answering an HWND cannot do.
        EXPECT_EQ(QVLNEWREFERENCE(w, kDeviceId, orlnmodule::kDeviceCommunity, QVLM_REFERENCE, QVLM_REFERENCE), QVL_OK);
        wintest::pumpUntilIdle();
        EXPECT_EQ(GetWindowWord(w, 0), 1) << "the reference is ready";
        return w;
    }
    // SPANNA leaves the window hidden, so it is shown here, and pumping lets the first reads
    // finish before the test looks at it. A failed open comes back as 0 for the test to assert on.
    HWND openTree(WORD ports = 4, WORD read = 1, WORD set = 1) {
        HWND w = SPANNASPANNINGTREE(opener, GetModuleHandle(nullptr), 10, 10, kIp, ports, read, set);
        if (w)
            ShowWindow(w, SW_SHOW);
        wintest::pumpUntilIdle();
        return w;
    }
    HWND openFdb(WORD naming = 1) {
        HWND w = SPANNAFILTERDB(opener, kIp, naming);
        if (w)
            ShowWindow(w, SW_SHOW);
        wintest::pumpUntilIdle();
        return w;
    }
    // Returns only when the messages the button led to are worked off, so the caller can check the
    // lists and the status line at once.
    void click(HWND w, int id) {
        wintest::command(w, id, BN_CLICKED);
        wintest::pumpUntilIdle();
    }
    void choose(HWND w, int line) {
        SendDlgItemMessage(w, SPANNA_PORTS, LB_SETCURSEL, WPARAM(line), 0);
    }
    // What snmpwalk of the simulator says under a prefix: each identifier
    // after the prefix, with its value as the tools print it.
    std::vector<std::pair<std::string, std::string>> walked(const std::string& prefix,
                                                            const char* community = "public") const {
        std::vector<std::pair<std::string, std::string>> out;
        std::istringstream in(hub.walk(prefix, community));
        for (std::string line; std::getline(in, line);) {
            // A line reads like ".<prefix>.1 = INTEGER: 5". Lines of another shape, or outside the
            // prefix, are skipped.
            size_t eq = line.find(" = ");
            if (eq == std::string::npos || line.rfind("." + prefix, 0) != 0)
                continue;
            // The +1 skips the dot the tools print in front. A prefix given without a closing dot
            // leaves one on the identifier, so a walk of column 3 answers ".1" for port 1.
            out.emplace_back(line.substr(prefix.size() + 1, eq - prefix.size() - 1), line.substr(eq + 3));
        }
        return out;
    }
    // "INTEGER: 4" gives 4, and text without a colon is read from its start. Anything that does
    // not begin with digits gives 0, so values must be printed as numbers, not as names.
    static int64_t numberOf(const std::string& value) {
        size_t colon = value.find(": ");
        return std::strtoll(value.c_str() + (colon == std::string::npos ? 0 : colon + 2), nullptr, 10);
    }
    int64_t served(const std::string& oid) const { return numberOf(hub.value(oid)); }
    // A BridgeId or other octet value as the tools print it ("Hex-STRING: 80 00 ...").
    std::vector<uint8_t> octetsOf(const std::string& oid) const {
        // The part after the colon is split at blanks and each piece read as base 16, so "80 00"
        // becomes two bytes. The value has to be printed as hex pairs for this to hold.
        std::string v = hub.value(oid);
        std::vector<uint8_t> bytes;
        size_t colon = v.find(": ");
        std::istringstream in(v.substr(colon == std::string::npos ? 0 : colon + 2));
        for (std::string pair; in >> pair;)
            bytes.push_back(uint8_t(std::strtoul(pair.c_str(), nullptr, 16)));
        return bytes;
    }
    // The lines of a port as the window must show them, from snmpget.
    std::string portLine(int port) const {
        const std::string at = "." + std::to_string(port);
        auto col = [&](int c) { return kPortEntry + std::to_string(c) + at; };
        auto id = [&](int c) {
            std::vector<uint8_t> b = octetsOf(col(c));
            return spanna::bridgeIdText(b.data(), b.size());
        };
        std::vector<uint8_t> dport = octetsOf(col(9));
        char dp[8] = {};
        // Column 9 is two octets shown as four hex digits without a separator, 80 01 as "8001".
        // With another length the field stays empty.
        if (dport.size() == 2)
            std::snprintf(dp, sizeof dp, "%02X%02X", dport[0], dport[1]);
        return std::to_string(served(col(1))) + "\t" + std::to_string(served(col(2))) + "\t" +
               spanna::portStateText(int32_t(served(col(3)))) + "\t" +
               spanna::portEnableText(int32_t(served(col(4)))) + "\t" + std::to_string(served(col(5))) + "\t" +
               id(6) + "\t" + std::to_string(served(col(7))) + "\t" + id(8) + "\t" + dp + "\t" +
               std::to_string(served(col(10)));
    }
    // The communities of the window's requests and sets under `prefix`.
    std::map<std::string, int> communitiesOf(const std::string& kind, const std::string& prefix) const {
        // Counts requests per community. "public" and "private" are left out so that the test's
        // own walks, which go with "public", do not mix with the window's. A window that itself
        // reads with "private" therefore cannot be checked here.
        std::map<std::string, int> out;
        std::istringstream in(hub.record());
        for (std::string line; std::getline(in, line);)
            if (line.find(" " + kind + " ") != std::string::npos && line.find(prefix) != std::string::npos) {
                size_t c = line.find("community=\"");
                if (c != std::string::npos) {
                    // 11 is the length of community=" so the name starts at c + 11 and runs to the
                    // next quote.
                    size_t e = line.find('"', c + 11);
                    std::string community = line.substr(c + 11, e - c - 11);
                    if (community != "public" && community != "private")
                        ++out[community];
                }
            }
        return out;
    }

    // Members are destroyed in reverse order, so the simulator ends before the window session
    // does.
    wintest::Session session;
    hubsim::HubsimProcess hub;
    HWND opener = 0;
};

TEST_F(Spanna, SpanningTreeShowsTheScalarsAndEveryPortRowAsTheAgentServesThem) {
    // Opened directly, not through openTree(), so that the window can be seen still hidden. The
    // reads below complete without it ever being shown.
    HWND w = SPANNASPANNINGTREE(opener, GetModuleHandle(nullptr), 10, 10, kIp, 4, 1, 1);
    ASSERT_TRUE(w);
    EXPECT_FALSE(wintest::visible(w)) << "the caller shows it";
    EXPECT_EQ(wintest::className(w), SPANNA_TREE_CLASS);
    EXPECT_EQ(wintest::text(w), "Spanning Tree - 127.0.0.1");
    EXPECT_EQ(GetParent(w), opener) << "owned by its opener";
    wintest::pumpUntilIdle();
    // The scalars, against snmpget.
    EXPECT_EQ(wintest::childText(w, SPANNA_STP_FIRST), "ieee8021d");
    // The control of a scalar is SPANNA_STP_FIRST plus its arc less one: arc 2 is at +1, arc 14 at
    // +13.
    EXPECT_EQ(wintest::childText(w, SPANNA_STP_FIRST + 1), std::to_string(served(kStp + "2.0")));
    EXPECT_EQ(wintest::childText(w, SPANNA_STP_FIRST + 3), std::to_string(served(kStp + "4.0")));
    std::vector<uint8_t> root = octetsOf(kStp + "5.0");
    ASSERT_EQ(root.size(), 8u);
    EXPECT_EQ(wintest::childText(w, SPANNA_STP_FIRST + 4), spanna::bridgeIdText(root.data(), root.size()));
    // A literal beside the comparison above, which uses spanna's own formatter on both sides in
    // effect: two octets, a dot, then six octets with dashes.
    EXPECT_EQ(wintest::childText(w, SPANNA_STP_FIRST + 4), "8000.00-00-81-30-00-01");
    for (int arc : {6, 7})
        EXPECT_EQ(wintest::childText(w, SPANNA_STP_FIRST + arc - 1), std::to_string(served(kStp + std::to_string(arc) + ".0")));
    // These arcs are times in hundredths of a second, so 2000 at arc 8 is shown as "20.00 s".
    for (int arc = 8; arc <= 14; ++arc)
        EXPECT_EQ(wintest::childText(w, SPANNA_STP_FIRST + arc - 1),
                  spanna::hundredthsText(uint32_t(served(kStp + std::to_string(arc) + ".0"))))
            << "arc " << arc;
    EXPECT_EQ(wintest::childText(w, SPANNA_STP_FIRST + 7), "20.00 s");
    // Every port row, against snmpwalk of the port table.
    const auto states = walked(kPortEntry + "3");
    // Proves that ports 1 to 4 are the whole table, so the loop below leaves no row out.
    ASSERT_EQ(states.size(), 4u);
    std::vector<std::string> expected;
    for (int port = 1; port <= 4; ++port)
        expected.push_back(portLine(port));
    EXPECT_EQ(wintest::listLines(w, SPANNA_PORTS), expected);
    // Literals that make sure the scenario still serves ports in different states; otherwise the
    // comparison above could pass on four rows that are all alike.
    EXPECT_EQ(expected[0].substr(0, 2), "1\t");
    EXPECT_NE(expected[1].find("\tblocking\tenabled\t"), std::string::npos) << expected[1];
    EXPECT_NE(expected[2].find("\tdisabled\tdisabled\t"), std::string::npos) << expected[2];
    EXPECT_NE(expected[3].find("\tbroken\t"), std::string::npos) << expected[3];
    EXPECT_EQ(wintest::childText(w, SPANNA_STATUS), "");
    EXPECT_TRUE(wintest::boxes().empty());
    // Every read went with the community of index 1.
    EXPECT_EQ(communitiesOf("GetRequest", "1.3.6.1.2.1.17."),
              (std::map<std::string, int>{{orlnmodule::kBridgeCommunity, 5}}));
    ASSERT_EQ(spanna::calls().size(), 1u);
    const spanna::Call& c = spanna::calls()[0];
    EXPECT_FALSE(c.filterDb);
    EXPECT_EQ(c.opener, opener);
    EXPECT_EQ(c.x, 10);
    EXPECT_EQ(c.ports, 4);
    EXPECT_EQ(c.readIndex, 1);
    EXPECT_EQ(c.setIndex, 1);
    EXPECT_EQ(c.readCommunity, orlnmodule::kBridgeCommunity);
    EXPECT_EQ(c.window, w);
}

TEST_F(Spanna, APortChosenIsDisabledAndEnabledWithTheSetCommunityAndShownAsTheAgentHoldsIt) {
    HWND w = openTree();
    ASSERT_TRUE(w);
    // Nothing is selected yet, so the button must only give the hint. The exact list of sets
    // further down shows that this click sent none.
    click(w, SPANNA_DISABLE);
    EXPECT_EQ(wintest::childText(w, SPANNA_STATUS), "Choose a port first.");
    choose(w, 0);
    click(w, SPANNA_DISABLE);
    // In column 4, 1 is enabled and 2 is disabled. Column 3, the state, follows in the agent: 1 is
    // disabled there.
    EXPECT_EQ(served(kPortEntry + "4.1"), 2);
    EXPECT_EQ(served(kPortEntry + "3.1"), 1);
    EXPECT_EQ(wintest::listLines(w, SPANNA_PORTS)[0], portLine(1)) << "read again after the set";
    choose(w, 2);
    click(w, SPANNA_ENABLE);
    EXPECT_EQ(served(kPortEntry + "4.3"), 1);
    EXPECT_NE(wintest::listLines(w, SPANNA_PORTS)[2].find("\tforwarding\tenabled\t"), std::string::npos);
    // Exactly two sets, each with one value, in the order of the clicks.
    EXPECT_EQ(testkit::received(hub.record(), "SetRequest", kPortEntry),
              (std::vector<std::string>{"4.1=INTEGER:2", "4.3=INTEGER:1"}));
    EXPECT_EQ(communitiesOf("SetRequest", kPortEntry), (std::map<std::string, int>{{orlnmodule::kBridgeCommunity, 2}}));
    EXPECT_EQ(wintest::childText(w, SPANNA_STATUS), "");
    // Refused: told on the status line, the row as the agent has it.
    ASSERT_NE(hub.control("refuse " + kPortEntry + "4").find("ok"), std::string::npos);
    choose(w, 1);
    click(w, SPANNA_DISABLE);
    // rfind from position 0 tests for a prefix; the reason that follows is left open.
    EXPECT_EQ(wintest::childText(w, SPANNA_STATUS).rfind("Not set: port 2, ", 0), 0u)
        << wintest::childText(w, SPANNA_STATUS);
    EXPECT_EQ(served(kPortEntry + "4.2"), 1);
    EXPECT_EQ(wintest::listLines(w, SPANNA_PORTS)[1], portLine(2));
    EXPECT_TRUE(wintest::boxes().empty()) << "SPANNA tells sets on its status line";
}

TEST_F(Spanna, MorePortsAskedThanTheBridgeHasShowOnlyItsOwnAndTheSetsGoWithTheirOwnCommunity) {
    // XEWVQM's form: the device's ifNumber as the port count, its device
    // community (index 2, here one that reaches the bridge) for both.
    registerDevice({1, 3}, "private");
    // The opener from SetUp took its reference under the earlier entry, so a new one is made after
    // the registry has been rewritten.
    DestroyWindow(opener);
    opener = openerWindow();
    // Six ports are asked for and four exist. The two that are missing must neither add lines nor
    // count as a failed read.
    HWND w = openTree(6, 2, 2);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::listLines(w, SPANNA_PORTS).size(), 4u);
    EXPECT_EQ(wintest::childText(w, SPANNA_STATUS), "");
    ASSERT_EQ(spanna::calls().size(), 1u);
    // Taken from the recorded call because communitiesOf() leaves "private" out.
    EXPECT_EQ(spanna::calls()[0].readCommunity, "private");
    EXPECT_EQ(spanna::calls()[0].setCommunity, "private");
}

TEST_F(Spanna, FilteringDatabaseListsEveryForwardingEntryAsSnmpwalkDoes) {
    HWND w = SPANNAFILTERDB(opener, kIp, 1);
    ASSERT_TRUE(w);
    EXPECT_FALSE(wintest::visible(w));
    EXPECT_EQ(wintest::className(w), SPANNA_FDB_CLASS);
    EXPECT_EQ(wintest::text(w), "Filtering Database - 127.0.0.1");
    ShowWindow(w, SW_SHOW);
    wintest::pumpUntilIdle();
    // Every row of the table, in the agent's order: the address from the
    // row's index, its port named, its status.
    const auto ports = walked(kFdbEntry + "2");
    const auto statuses = walked(kFdbEntry + "3");
    // Keeps the test from passing on a nearly empty table and makes sure there is enough to
    // scroll.
    ASSERT_GT(ports.size(), 30u);
    ASSERT_EQ(ports.size(), statuses.size());
    std::vector<std::string> expected;
    for (size_t n = 0; n < ports.size(); ++n) {
        // The identifier is ".0.0.129.48.0.1". The leading dot is dropped, and each decimal arc
        // becomes two hex digits: 129 gives 81 and 48 gives 30, so the address is
        // 00-00-81-30-00-01.
        std::istringstream arcs(ports[n].first.substr(1));
        std::string address;
        for (std::string arc; std::getline(arcs, arc, '.');) {
            char pair[4];
            std::snprintf(pair, sizeof pair, "%02lX", std::strtoul(arc.c_str(), nullptr, 10));
            address += (address.empty() ? "" : "-") + std::string(pair);
        }
        expected.push_back(address + "\t" + spanna::fdbPortText(uint32_t(numberOf(ports[n].second)), true) + "\t" +
                           spanna::fdbStatusText(int32_t(numberOf(statuses[n].second))));
    }
    const std::vector<std::string> shown = wintest::listLines(w, SPANNA_FDB_LIST);
    EXPECT_EQ(shown, expected);
    // Port 0 is shown as "-", and port 2 in the next check as "NET B".
    EXPECT_EQ(shown.front(), "00-00-81-30-00-01\t-\tself");
    EXPECT_NE(std::find(shown.begin(), shown.end(), "08-00-2B-20-14-94\tNET B\tlearned"), shown.end());
    EXPECT_EQ(wintest::childText(w, SPANNA_FDB_COUNT), std::to_string(expected.size()) + " entries");
    EXPECT_EQ(wintest::childText(w, SPANNA_FDB_AGING), std::to_string(served("1.3.6.1.2.1.17.4.2.0")) + " s");
    EXPECT_EQ(wintest::childText(w, SPANNA_STATUS), "");
    // More entries than the list shows at once: it scrolls to the last.
    HWND list = GetDlgItem(w, SPANNA_FDB_LIST);
    RECT r{};
    GetClientRect(list, &r);
    const LRESULT lineHeight = SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
    // Also guards the division below.
    ASSERT_GT(lineHeight, 0);
    EXPECT_LT((r.bottom - r.top) / lineHeight, LRESULT(expected.size()));
    // The list box stops at its last full page, so the top line ends up short of the one asked
    // for. Only that it moved is checked.
    SendMessage(list, LB_SETTOPINDEX, WPARAM(expected.size() - 1), 0);
    EXPECT_GT(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
    // One get-next a row and one past the end, all with index 1's community.
    EXPECT_EQ(communitiesOf("GetNextRequest", kFdbEntry),
              (std::map<std::string, int>{{orlnmodule::kBridgeCommunity, int(expected.size()) + 1}}));
    EXPECT_TRUE(wintest::boxes().empty());
    // Refresh walks the table again, the list the same.
    click(w, SPANNA_REFRESH);
    EXPECT_EQ(wintest::listLines(w, SPANNA_FDB_LIST), expected);
}

TEST_F(Spanna, WithoutPortNamingPortsAreNumbersReadWithTheDeviceCommunity) {
    // Without naming, the window reads with index 2, so that index is given the community that
    // reaches the bridge.
    registerDevice({1, 3}, orlnmodule::kBridgeCommunity);
    DestroyWindow(opener);
    opener = openerWindow();
    HWND w = openFdb(0);
    ASSERT_TRUE(w);
    const std::vector<std::string> shown = wintest::listLines(w, SPANNA_FDB_LIST);
    ASSERT_GT(shown.size(), 30u);
    // The entry that is shown with "NET B" when ports are named.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "08-00-2B-20-14-94\t2\tlearned"), shown.end());
    ASSERT_EQ(spanna::calls().size(), 1u);
    EXPECT_EQ(spanna::calls()[0].readIndex, 2);
}

TEST(SpannaTexts, ValuesAsTheWindowsShowThem) {
    // Each value goes through all three functions, as the same number means something different in
    // each column. A value without a word is shown as "?" and the number; 0 and 7 test both ends.
    const struct {
        int32_t value;
        const char *state, *enable, *status;
    } cases[] = {
        {0, "? 0", "? 0", "? 0"},
        {1, "disabled", "enabled", "other"},
        {2, "blocking", "disabled", "invalid"},
        {3, "listening", "? 3", "learned"},
        {5, "forwarding", "? 5", "mgmt"},
        {6, "broken", "? 6", "? 6"},
        {7, "? 7", "? 7", "? 7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spanna::portStateText(c.value), c.state) << c.value;
        EXPECT_EQ(spanna::portEnableText(c.value), c.enable) << c.value;
        EXPECT_EQ(spanna::fdbStatusText(c.value), c.status) << c.value;
    }
    const uint8_t id[8] = {0x80, 0x00, 0x00, 0x00, 0x81, 0x30, 0x00, 0x01};
    EXPECT_EQ(spanna::bridgeIdText(id, 8), "8000.00-00-81-30-00-01");
    // With fewer than eight octets there is no dot and no dash, just the digits there are.
    EXPECT_EQ(spanna::bridgeIdText(id, 3), "800000") << "a short value as far as it goes";
    EXPECT_EQ(spanna::bridgeIdText(id, 0), "");
    EXPECT_EQ(spanna::hundredthsText(0), "0.00 s");
    // The hundredths keep their leading zero: 1505 is 15 and 05, not "15.5".
    EXPECT_EQ(spanna::hundredthsText(1505), "15.05 s");
    // Only ports 1 to 4 have names. Above that the number is shown even with naming on, and
    // without naming always the number.
    EXPECT_EQ(spanna::fdbPortText(0, true), "-");
    EXPECT_EQ(spanna::fdbPortText(1, true), "NET A");
    EXPECT_EQ(spanna::fdbPortText(4, true), "NET D");
    EXPECT_EQ(spanna::fdbPortText(5, true), "5");
    EXPECT_EQ(spanna::fdbPortText(3, false), "3");
}

TEST_F(Spanna, ASilentBridgeIsToldOnTheStatusLineAndRefreshReadsItOnceItAnswers) {
    // Lives to the end of the test, so a request is given up after its first timeout.
    testkit::NoRetries noRetries;
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    // Must be set before the windows open, since their first reads already meet the silent agent.
    // It is put back before the agent answers again.
    wintest::setSocketPatience(100);
    HWND tree = openTree();
    HWND fdb = openFdb();
    ASSERT_TRUE(tree && fdb);
    // A minute of the test's clock in steps of three seconds, so that a timeout started during one
    // step can run out in a later one.
    for (int i = 0; i < 20; ++i)
        wintest::advance(3000);
    wintest::restoreSocketPatience();
    // The message names the port at which reading stopped, the first one; what follows it is not
    // checked.
    EXPECT_EQ(wintest::childText(tree, SPANNA_STATUS).rfind("Could not read the bridge (no answer from the agent), port 1", 0), 0u)
        << wintest::childText(tree, SPANNA_STATUS);
    EXPECT_TRUE(wintest::listLines(tree, SPANNA_PORTS).empty());
    EXPECT_EQ(wintest::childText(fdb, SPANNA_STATUS),
              "Could not read the whole filtering database: no answer from the agent.");
    // The same two windows are used again: a failed read leaves them open, and Refresh alone must
    // fill the lists and clear the status line.
    ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
    click(tree, SPANNA_REFRESH);
    click(fdb, SPANNA_REFRESH);
    EXPECT_EQ(wintest::listLines(tree, SPANNA_PORTS).size(), 4u);
    EXPECT_EQ(wintest::childText(tree, SPANNA_STATUS), "");
    EXPECT_GT(wintest::listLines(fdb, SPANNA_FDB_LIST).size(), 30u);
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(Spanna, CallsThatCannotMakeAWindowSayCantCreateWindowAndAnswerZero) {
    HWND noReference = CreateWindow("SpannaTestOpener", "x", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0,
                                    GetModuleHandle(nullptr), nullptr);
    // The length of `boxes` is what counts: one box when SPANNA itself turns the call down, two
    // when QVALINK adds its reason. The empty string only marks that second box, whose text must
    // be anything but empty.
    const struct {
        const char* what;
        std::function<HWND()> call;
        std::vector<std::string> boxes;
    } cases[] = {
        {"no address", [&] { return SPANNASPANNINGTREE(opener, 0, 10, 10, nullptr, 4, 1, 1); }, {"Can't Create Window"}},
        {"no ports", [&] { return SPANNASPANNINGTREE(opener, 0, 10, 10, kIp, 0, 1, 1); }, {"Can't Create Window"}},
        {"no opener", [&] { return SPANNAFILTERDB(0, kIp, 1); }, {"Can't Create Window"}},
        {"an opener without a reference", [&] { return SPANNAFILTERDB(noReference, kIp, 1); },
         {"Can't Create Window", ""}},
        {"an index without a community", [&] { return SPANNASPANNINGTREE(opener, 0, 10, 10, kIp, 4, 1, 6); },
         {"Can't Create Window", ""}},
    };
    for (const auto& c : cases) {
        wintest::clearBoxes();
        // Counted before the call, so a window that was made and then left behind by the failure
        // shows up.
        const size_t windows = wintest::topLevelWindows().size();
        EXPECT_EQ(c.call(), 0) << c.what;
        const auto texts = wintest::boxTexts();
        ASSERT_EQ(texts.size(), c.boxes.size()) << c.what;
        EXPECT_EQ(texts[0], "Can't Create Window") << c.what;
        if (texts.size() == 2) {
            EXPECT_FALSE(texts[1].empty()) << c.what << ": QVALINK's reason";
            EXPECT_EQ(wintest::boxes()[1].caption, wintest::boxes()[0].caption);
        }
        EXPECT_EQ(wintest::topLevelWindows().size(), windows) << c.what << ": nothing left over";
    }
    // Calls that fail are recorded as well, one for each case.
    EXPECT_EQ(spanna::calls().size(), 5u);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(testkit::received(hub.record(), "GetRequest", "1.3.6.1.2.1.17.").empty());
    DestroyWindow(noReference);
}

TEST_F(Spanna, WindowsEndWithTheirOpenerAndAskNothingAfterwards) {
    HWND tree = openTree();
    HWND fdb = openFdb();
    ASSERT_TRUE(tree && fdb);
    // The opener gives up its reference and then goes. Windows destroys owned windows together
    // with their owner, which the two checks below rely on.
    QVLDELETEREFERENCE(opener);
    DestroyWindow(opener);
    opener = 0;
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(tree));
    EXPECT_FALSE(wintest::exists(fdb));
    // The length of the record's text: a single further request would lengthen it. The minute that
    // follows gives a timer left running the time to fire.
    const size_t before = hub.record().size();
    wintest::advance(60000);
    EXPECT_EQ(hub.record().size(), before);
}

TEST_F(Spanna, Pictures) {
    // Moves the simulator's clock on before the windows read, so the pictures show a bridge that
    // has been up for a while.
    ASSERT_TRUE(hub.advanceMs(95u * 1000u));
    HWND tree = openTree();
    HWND fdb = openFdb();
    ASSERT_TRUE(tree && fdb);
    // Puts the selection on port 2, so the picture shows a chosen line.
    choose(tree, 1);
    for (auto [w, name] : {std::pair{tree, "spanna-stp.png"}, std::pair{fdb, "spanna-fdb.png"}}) {
        const std::string path = hub.workDir() + "/" + name;
        ASSERT_TRUE(hubwin::saveWindowPng(w, path));
        EXPECT_TRUE(wintest::textsFit(w)) << name;
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
        // The copy is made only when the variable is set and not empty; an ordinary run writes to
        // the simulator's work directory alone.
        if (const char* docs = std::getenv("HUBDESK_DOCS_DIR"); docs && *docs)
            ASSERT_TRUE(hubwin::saveWindowPng(w, std::string(docs) + "/" + name));
    }
}

} // namespace
