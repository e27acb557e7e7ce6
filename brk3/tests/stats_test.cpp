// The statistics window, opened as the status window opens it at device,
// board and port level, against the simulated chassis: its numbers against
// snmpget of the same hub, in total and delta modes; Clear; an agent
// without the broadcast object; a silent agent.
#include "statsfamily.h"

namespace brk3test {
namespace {

constexpr int kPacketsLabel = 212, kUsers = 223, kBytes = 224, kPackets = 225, kTransmit = 226, kReceive = 227, kOow = 228,
              kGiants = 229, kAlign = 230, kCrc = 231, kRunts = 232, kPie = 233, kBroadcastLabel = 234,
              kBroadcasts = 235, kBanner = 201, kCancel = 202, kClear = 204, kDelta = 207, kTotal = 208;

// The items and the objects they show, at each level.
struct Row {
    int item;
    const char* objects[3];
};
const Row kRows[] = {
    {kBytes, {"deviceRecBytes", "boardRecBytes", "portRecBytes"}},
    {kPackets, {"deviceTotalPkts", "boardTotalPkts", "portTotalPkts"}},
    {kTransmit, {"deviceTransmitColls", "boardTransColls", "portXmitColls"}},
    {kReceive, {"deviceRecColls", "boardRecColls", "portRecColls"}},
    {kOow, {"deviceOOWColls", "boardOOWColls", "portOOWColls"}},
    {kGiants, {"deviceGiantFrames", "boardGiants", "portGiants"}},
    {kAlign, {"deviceAlignErrs", "boardAlignErrs", "portAlignErrs"}},
    {kCrc, {"deviceCRCErrs", "boardCRCErrs", "portCRCErrs"}},
    {kRunts, {"deviceRunts", "boardRunts", "ethernetP.portRunts"}},
    {kBroadcasts, {"deviceBroadPkts", "boardBroadPkts", "portBroadPkts"}},
    {kUsers, {"deviceActiveUsers", "boardActiveUsers", "portActiveUsers"}},
};

class StatsWindow : public StatsFamilyTest {
protected:
    HWND open(const Level& l) { return StatsFamilyTest::open("B3STATSCREATE", l); }
    void expectTotals(HWND w, const Level& l) {
        for (const Row& r : kRows)
            EXPECT_EQ(wintest::childText(w, r.item), std::to_string(servedAt(r.objects[l.level], l)))
                << l.name << " " << r.objects[l.level];
    }
};

class StatsAtLevel : public StatsWindow, public ::testing::WithParamInterface<Level> {};

TEST_P(StatsAtLevel, ShowsTheLevelsCountersAsSnmpgetReadsThem) {
    const Level l = GetParam();
    advance(3000);  // traffic before the window opens
    HWND w = open(l);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::className(w), "b3fstat");
    const char* captions[] = {"BRK3 Device Statistics", "BRK3 Board Statistics", "BRK3 Port Statistics"};
    EXPECT_EQ(wintest::text(w), captions[l.level]);
    EXPECT_EQ(GetWindowLong(w, GWL_STYLE) & 0xFFFF, l.level);
    EXPECT_EQ(GetWindowWord(w, 0), l.level ? l.slot : 0);
    EXPECT_EQ(GetWindowWord(w, 2), l.level == 2 ? l.port : 0);
    EXPECT_EQ(GetWindowWord(w, 6), 1 + 2 * l.level) << "the counter request";
    for (int id : {kBanner, kPackets, kPie, kBroadcasts, kCancel, kTotal})
        EXPECT_TRUE(wintest::visible(wintest::child(w, id))) << id;
    EXPECT_EQ(wintest::child(w, kClear) != 0, l.level == 0) << "Clear only at device level";
    EXPECT_EQ(IsDlgButtonChecked(w, kTotal), 1u);
    advance(2000);
    expectTotals(w, l);
    EXPECT_NE(wintest::childText(w, kPackets), "0");
    EXPECT_NE(wintest::childText(w, kBroadcasts), "0");
    // The requests go on: two seconds later, one more poll and new totals.
    const size_t polled = getsOf(kRows[1].objects[l.level], l);
    EXPECT_GT(polled, 0u);
    advance(2000);
    EXPECT_EQ(getsOf(kRows[1].objects[l.level], l), polled + 1);
    expectTotals(w, l);
    // The pie: packets, collisions (transmit and receive), hard and soft
    // errors, in whole per cents of their sum.
    auto n = [&](int item) { return std::stod(wintest::childText(w, item)); };
    const double parts[4] = {n(kPackets), n(kTransmit) + n(kReceive), n(kOow) + n(kGiants),
                             n(kAlign) + n(kCrc) + n(kRunts)};
    const double total = parts[0] + parts[1] + parts[2] + parts[3];
    std::vector<DWORD> expected;
    for (double p : parts)
        expected.push_back(DWORD(p / total * 100));
    EXPECT_EQ(slices(wintest::child(w, kPie)), expected);
    EXPECT_EQ(slices(wintest::child(w, kPie), true), (std::vector<DWORD>{0x00FF00, 0x0000FF, 0xFF0000, 0x00FFFF}));
    EXPECT_TRUE(wintest::boxTexts().empty());
    wintest::command(w, kCancel);
    EXPECT_FALSE(IsWindow(w));
}

// Delta: every counter a change per poll, active users a count and
// broadcasts still a total (its request is not switched).
TEST_P(StatsAtLevel, DeltaShowsTheChangePerPollButActiveUsersAndBroadcasts) {
    const Level l = GetParam();
    advance(3000);
    HWND w = open(l);
    ASSERT_TRUE(w);
    advance(2000);
    wintest::command(w, kDelta);
    EXPECT_EQ(IsDlgButtonChecked(w, kDelta), 1u);
    EXPECT_EQ(IsDlgButtonChecked(w, kTotal), 0u);
    advance(2000);  // the baseline
    std::vector<int64_t> before;
    for (const Row& r : kRows)
        before.push_back(servedAt(r.objects[l.level], l));
    advance(2000);
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Row& r = kRows[i];
        const int64_t now = servedAt(r.objects[l.level], l);
        const bool total = r.item == kUsers || r.item == kBroadcasts;
        EXPECT_EQ(wintest::childText(w, r.item), std::to_string(total ? now : now - before[i]))
            << l.name << " " << r.objects[l.level];
    }
    EXPECT_NE(wintest::childText(w, kPackets), "0") << "traffic in the interval";
    wintest::command(w, kTotal);
    EXPECT_EQ(IsDlgButtonChecked(w, kTotal), 1u);
    advance(2000);
    expectTotals(w, l);
}

INSTANTIATE_TEST_SUITE_P(Levels, StatsAtLevel, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.name); });

// A level other than 0, 1 and 2 (as a 32-bit value) makes no window.
TEST_F(StatsWindow, AnotherLevelMakesNoWindow) {
    const size_t windows = wintest::topLevelWindows().size();
    for (auto [zero, level] : {std::pair<WORD, WORD>{0, 3}, {1, 0}, {0, 0xFFFF}})
        EXPECT_EQ(openWith("B3STATSCREATE", 1, 0, zero, level), HWND(0)) << zero << ":" << level;
    EXPECT_EQ(wintest::topLevelWindows().size(), windows + 1) << "only the test's parent";
    EXPECT_TRUE(wintest::boxTexts().empty());
}

// Clear sets deviceResetCounters to 1 (once, with the window's
// community); the device's counters start again from 0.
TEST_F(StatsWindow, ClearResetsTheDevicesCounters) {
    advance(20000);
    HWND w = open(kLevels[0]);
    ASSERT_TRUE(w);
    advance(2000);
    const int64_t before = servedAt("deviceTotalPkts", kLevels[0]);
    ASSERT_GT(before, 2000);
    wintest::command(w, kClear);
    advance(1000);
    const auto s = sets();
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s[0].bindings.size(), 1u);
    EXPECT_EQ(s[0].bindings[0].first, k4test::oidOf("deviceResetCounters", ".0"));
    const std::string& v = s[0].bindings[0].second;
    EXPECT_EQ(std::strtoll(v.c_str() + v.find(':') + 1, nullptr, 10), 1) << v;
    EXPECT_EQ(s[0].community, kCommunity);
    advance(2000);
    EXPECT_LT(servedAt("deviceTotalPkts", kLevels[0]), before / 2);
    EXPECT_EQ(wintest::childText(w, kPackets), std::to_string(servedAt("deviceTotalPkts", kLevels[0])));
    EXPECT_TRUE(wintest::boxTexts().empty());
}

// A refused Clear: "Set Failed." once, the counters as they were, the
// window still polling.
TEST_F(StatsWindow, ARefusedClearShowsSetFailed) {
    startHost({}, scenarioWith({{"resetctr:0:0-1", "resetctr:0:0-0"}}));
    advance(5000);
    HWND w = open(kLevels[0]);
    ASSERT_TRUE(w);
    advance(2000);
    const int64_t before = servedAt("deviceTotalPkts", kLevels[0]);
    wintest::command(w, kClear);
    advance(2000);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    ASSERT_FALSE(wintest::boxes().empty());
    EXPECT_EQ(wintest::boxes()[0].owner, w);
    EXPECT_GE(servedAt("deviceTotalPkts", kLevels[0]), before);
    advance(2000);
    EXPECT_EQ(wintest::childText(w, kPackets), std::to_string(servedAt("deviceTotalPkts", kLevels[0])));
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

// A chassis without the broadcast objects: the row turns grey and stays at
// "0", without a box; the counters go on.
TEST_F(StatsWindow, AnAgentWithoutBroadcastsGreysTheRow) {
    startHost({}, scenarioWith({{"deviceBroadPkts:counter.bcast,", ""}, {"boardBroadPkts:counter.bcast,", ""}}));
    advance(3000);
    for (const Level& l : {kLevels[0], kLevels[1]}) {
        HWND w = open(l);
        ASSERT_TRUE(w);
        advance(2000);
        advance(2000);
        EXPECT_EQ(wintest::childText(w, kBroadcasts), "0") << l.name;
        EXPECT_EQ(wintest::childText(w, kPackets), std::to_string(servedAt(kRows[1].objects[l.level], l)))
            << l.name;
        // The row is drawn in grey (its text's pixels 0xC0C0C0), the
        // packets row is not.
        EXPECT_GT(pixelsOf(wintest::child(w, kBroadcastLabel), 0xC0C0C0), 0) << l.name;
        EXPECT_GT(pixelsOf(wintest::child(w, kBroadcasts), 0xC0C0C0), 0) << l.name;
        EXPECT_EQ(pixelsOf(wintest::child(w, kPackets), 0xC0C0C0), 0) << l.name;
        EXPECT_EQ(pixelsOf(wintest::child(w, kPacketsLabel), 0xC0C0C0), 0) << l.name;
        DestroyWindow(w);
        wintest::pumpUntilIdle();
    }
    EXPECT_TRUE(wintest::boxTexts().empty());
}

// A silent agent: one "Reception Failure." over the window however many
// polls fail, the last values kept; another outage after an answer has
// its own box.
TEST_F(StatsWindow, ASilentAgentShowsOneBoxAnOutage) {
    advance(3000);
    HWND w = open(kLevels[1]);
    ASSERT_TRUE(w);
    advance(2000);
    const std::string packets = wintest::childText(w, kPackets);
    const testkit::NoRetries quick;
    wintest::setSocketPatience(300);
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    for (int i = 0; i < 5; ++i)
        advance(3000);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    ASSERT_FALSE(wintest::boxes().empty());
    EXPECT_EQ(wintest::boxes()[0].owner, w);
    EXPECT_EQ(wintest::childText(w, kPackets), packets);
    ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
    for (int i = 0; i < 3; ++i)
        advance(3000);
    EXPECT_EQ(wintest::childText(w, kPackets), std::to_string(servedAt("boardTotalPkts", kLevels[1])));
    EXPECT_EQ(wintest::boxes().size(), 1u);
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    for (int i = 0; i < 3; ++i)
        advance(3000);
    ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
    wintest::restoreSocketPatience();
    EXPECT_EQ(wintest::boxes().size(), 2u) << "the second outage's box";
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(StatsWindow, Picture) {
    advance(30000);
    HWND w = open(kLevels[0]);
    ASSERT_TRUE(w);
    advance(2000);
    EXPECT_TRUE(wintest::boxTexts().empty());
    picture(w, "brk3-stats.png");
}

} // namespace
} // namespace brk3test
