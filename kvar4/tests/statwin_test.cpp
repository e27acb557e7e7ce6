// The statistics window, opened as ORLN opens it at network, board and
// port level, against the simulated module.
#include <widgread.h>

#include "host.h"
#include "statpie.h"

namespace k4test {
namespace {

// Items of the window.
constexpr int kUsersLabel = 201, kUsers = 202, kBytes = 204, kBroadcastLabel = 205, kBroadcasts = 206,
              kPackets = 208, kCollisions = 210, kOow = 213, kGiants = 215, kAlign = 218, kCrc = 220, kRunts = 222,
              kCancel = 224, kTotal = 225, kDelta = 226, kBanner = 227, kPie = 228;

constexpr const char kRepeater[] = "1.3.6.1.4.1.64999.3.";

// The identifiers the window's items show at each level, under the
// repeater family (mibs/hubdesk-repeater4.mib), with the instance.
struct Shown {
    int item;
    std::string oid;
};
// Builds the rows in a fixed order that the tests rely on: index 1 is the packet counter and the
// last row is the active users. A new row must keep both places.
std::vector<Shown> shownAt(const Call& c) {
    std::vector<Shown> out;
    if (c.level == 0) {
        const std::pair<int, const char*> rows[] = {
            {kBytes, "4.1.1"}, {kPackets, "4.1.2"}, {kCollisions, "4.1.3"}, {kCrc, "4.1.4"}, {kAlign, "4.1.5"},
            {kOow, "4.1.6"},   {kBroadcasts, "4.1.9"}, {kRunts, "4.2.1"},    {kGiants, "4.2.7"}, {kUsers, "5.1"}};
        // Counters of the whole network are single objects, hence the instance .0.
        for (auto [item, tail] : rows)
            out.push_back({item, std::string(kRepeater) + tail + ".0"});
        return out;
    }
    // A board row is found by its board number, a port row by board and port.
    const std::string at = c.level == 1 ? "." + std::to_string(c.board)
                                        : "." + std::to_string(c.board) + "." + std::to_string(c.port);
    const char* table = c.level == 1 ? "7.1." : "9.1.";
    // The columns of the board table; the port table's are one further on.
    const std::pair<int, int> columns[] = {{kBytes, 2},       {kPackets, 3}, {kCollisions, 4}, {kCrc, 5},
                                           {kAlign, 6},       {kOow, 7},     {kBroadcasts, 9}, {kRunts, 11},
                                           {kGiants, 17},     {kUsers, 27}};
    for (auto [item, column] : columns)
        out.push_back({item, std::string(kRepeater) + table + std::to_string(column + (c.level == 2 ? 1 : 0)) + at});
    return out;
}

class StatFixture : public Kvar4Host {
protected:
    // The window's numbers against what snmpget reads of the same hub.
    void expectTotals(HWND w, const Call& c) {
        // Reads the hub at the moment of the call, so a test has to call this right after the
        // window has opened or polled, before more traffic passes.
        for (const Shown& s : shownAt(c))
            EXPECT_EQ(wintest::childText(w, s.item), std::to_string(served(s.oid, c.communityIndex)))
                << c.menu << " item " << s.item << " " << s.oid;
    }
};
class StatWindow : public StatFixture, public ::testing::WithParamInterface<Call> {};

// ORLN's calls, and a board and port off the networks (CommunityIndex 6
// and 14).
std::vector<Call> statCalls() {
    std::vector<Call> out;
    // Keeps ORLN's own order, and with it the numbers in the names of the test cases.
    for (const Call& c : callerTable())
        if (c.which == kStat)
            out.push_back(c);
    // For each of the two boards one call at board level, with port 0, and one at port level for
    // port 2.
    for (const BoardOnNetwork& b : {kBoardSolo, kBoardNoNet}) {
        out.push_back({"board stat", kStat, 50, 20, b.board, 0, 1, b.communityIndex, "ORLN Board"});
        out.push_back({"port stat", kStat, 30, 30, b.board, 2, 2, b.communityIndex, "ORLN Port"});
    }
    return out;
}

TEST_P(StatWindow, ShowsTheLevelsCountersWithItsNetworksCommunity) {
    const Call c = GetParam();
    advance(3000);  // traffic before the window opens
    HWND w = open(c);
    expectOpened(c, w, "k4_stat", "%s Statistics");
    ASSERT_TRUE(w);
    EXPECT_TRUE(wintest::visible(wintest::child(w, kBanner)));
    EXPECT_TRUE(wintest::visible(wintest::child(w, kPackets)));
    EXPECT_EQ(SendDlgItemMessage(w, kTotal, BM_GETCHECK, 0, 0), 1) << "starts in Total";
    expectTotals(w, c);
    // Rules out that the totals above agree just because everything is still zero.
    EXPECT_NE(wintest::childText(w, kPackets), "0");
    // Live: two seconds on, the next poll shows the new totals; one poll
    // of each request every 2 seconds.
    const uint64_t before = served(shownAt(c)[1].oid, c.communityIndex);
    // Counts the requests for the packet counter that carry this network's community, which stands
    // for one poll of the window.
    auto polls = [&] {
        size_t n = 0;
        for (const Pdu& p : requests())
            for (const std::string& oid : p.oids)
                n += p.type == "GetRequest" && oid == shownAt(c)[1].oid && p.community == communityOf(c.communityIndex);
        return n;
    };
    // Counted after the reading above and compared before expectTotals reads again, so the test's
    // own requests cannot fall between the two counts.
    const size_t polled = polls();
    advance(2000);
    EXPECT_EQ(polls(), polled + 1) << "one poll in 2 seconds";
    expectTotals(w, c);
    // The counter has moved, so the matching totals above prove a refresh and not an old display.
    EXPECT_GT(served(shownAt(c)[1].oid, c.communityIndex), before);
    // Zero would mean that the check found no request to look at.
    EXPECT_GT(expectCommunities(c), 0u);
    EXPECT_TRUE(wintest::boxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryCall, StatWindow, ::testing::ValuesIn(statCalls()),
                         [](const auto& info) { return "call" + std::to_string(info.index); });

using StatWindowAlone = StatFixture;

Call boardCall() { return {"board stat", kStat, 50, 20, kBoardA.board, 0, 1, kBoardA.communityIndex, "ORLN Board"}; }

TEST_F(StatWindowAlone, DeltaShowsZeroThenTheChangeOfEachPoll) {
    const Call c = boardCall();
    advance(4000);
    HWND w = open(c);
    ASSERT_TRUE(w);
    const std::vector<Shown> rows = shownAt(c);
    std::vector<uint64_t> first;
    for (const Shown& s : rows)
        first.push_back(served(s.oid, c.communityIndex));
    // No time passes between this command and the checks below, so the zeros come from the switch
    // itself and not from a poll.
    wintest::command(w, kDelta);
    for (int id : {kBytes, kPackets, kCollisions, kOow, kGiants, kAlign, kCrc, kRunts, kBroadcasts})
        EXPECT_EQ(wintest::childText(w, id), "0") << id;
    EXPECT_EQ(wintest::childText(w, kUsers), std::to_string(first.back())) << "active users stay a count";
    // The first poll in Delta mode sets the baseline; each later one shows
    // the change since the poll before.
    advance(2000);
    // What the hub serves at the baseline poll. The next poll must show the difference from these
    // numbers: a counter at 500 here and at 700 two seconds later reads 200.
    std::vector<uint64_t> second;
    for (const Shown& s : rows)
        second.push_back(served(s.oid, c.communityIndex));
    advance(2000);
    // Stops before the last row, the active users, which is checked by itself because it shows a
    // count in both modes.
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        EXPECT_EQ(wintest::childText(w, rows[i].item),
                  std::to_string(served(rows[i].oid, c.communityIndex) - second[i]))
            << rows[i].oid;
    EXPECT_EQ(wintest::childText(w, kUsers), std::to_string(served(rows.back().oid, c.communityIndex)));
    // And back to the totals.
    wintest::command(w, kTotal);
    // Lets one poll pass in the old mode, so that totals stand in place of the changes.
    advance(2000);
    expectTotals(w, c);
}

TEST_F(StatWindowAlone, ShownAgainInDeltaItStaysInDelta) {
    const Call c = boardCall();
    advance(2000);
    HWND w = open(c);
    ASSERT_TRUE(w);
    wintest::command(w, kDelta);
    // The command is sent without a click, so the test sets the two radio buttons itself to match
    // the mode it has chosen.
    SendDlgItemMessage(w, kDelta, BM_SETCHECK, 1, 0);
    SendDlgItemMessage(w, kTotal, BM_SETCHECK, 0, 0);
    advance(2000);
    // Hiding and showing stands for opening the window a second time, where it must not fall back
    // to the Total it starts with.
    ShowWindow(w, SW_HIDE);
    ShowWindow(w, SW_SHOW);
    wintest::pumpUntilIdle();
    EXPECT_EQ(SendDlgItemMessage(w, kDelta, BM_GETCHECK, 0, 0), 1) << "the radio of the mode in force";
    EXPECT_EQ(SendDlgItemMessage(w, kTotal, BM_GETCHECK, 0, 0), 0);
    const std::string before = wintest::childText(w, kPackets);
    // Several polls' worth of traffic has passed by now, so the total is well above what one poll
    // can add and the two modes cannot be confused.
    const uint64_t total = served(shownAt(c)[1].oid, c.communityIndex);
    advance(2000);
    EXPECT_LT(std::stoull(wintest::childText(w, kPackets)), total) << "still the changes, not the totals";
    EXPECT_EQ(wintest::childText(w, kPackets), before) << "the same traffic every poll";
}

TEST_F(StatWindowAlone, Picture) {
    // Some traffic first, so that the picture shows numbers and a pie instead of zeros.
    advance(6000);
    const Call c = callerTable()[0];
    HWND w = open(c);
    ASSERT_TRUE(w);
    advance(2000);
    picture(w, "kvar4-statistics.png");
}

// One port of its own: 1000 packets, 10 collisions, 5 out-of-window
// collisions, 5 giants and 20 CRC errors a second.
class StatPie : public StatFixture {
    void SetUp() override {
        // Takes the place of the base class's SetUp: one port with known rates, so the shares of
        // the pie can be worked out by hand.
        startHost("port slot=3 port=1 rate.pkts=1000 rate.colls=10 rate.oow=5 rate.giant=5 rate.crc=20 rate.align=0 "
                  "rate.runt=0");
    }
};

TEST_F(StatPie, SplitsPacketsErrorsAndCollisions) {
    // Port level, board 3 and port 1, the one port that the scenario above sets up.
    const Call c = {"port stat", kStat, 30, 30, 3, 1, 2, 3, "ORLN Port"};
    HWND w = open(c);
    ASSERT_TRUE(w);
    widglib::ShownPie pie;
    ASSERT_TRUE(widglib::shownPie(wintest::child(w, kPie), pie));
    ASSERT_EQ(pie.slices.size(), 4u);
    // No time has passed since the host started, so the sum is zero as well and the split must not
    // divide by it.
    for (const auto& s : pie.slices)
        EXPECT_EQ(s.value, 0u) << "all counters 0: every slice 0";
    // A COLORREF holds blue, green and red from high to low, so the slices are green, blue, yellow
    // and red.
    const COLORREF colours[] = {0x00FF00, 0xFF0000, 0x00FFFF, 0x0000FF};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(pie.slices[i].colour, colours[i]) << i;
    advance(2000);
    ASSERT_TRUE(widglib::shownPie(wintest::child(w, kPie), pie));
    // 96.2, 0.96, 1.92 and 0.96 per cent, cut.
    const DWORD expected[] = {96, 0, 1, 0};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(pie.slices[i].value, expected[i]) << i;
}

TEST_F(StatWindowAlone, RowsWithoutCountersNeverAppear) {
    // The agent answers nothing about the network's broadcasts and active
    // users; the other counters come as ever.
    ASSERT_NE(hub.control("ignore 1.3.6.1.4.1.64999.3.4.1.9").find("ok"), std::string::npos);
    const testkit::NoRetries quick;
    wintest::setSocketPatience(100);
    const Call c = callerTable()[0];
    advance(2000);
    HWND w = open(c);
    ASSERT_TRUE(w);
    // Leaves time for the unanswered request to fail and for further polls, none of which may
    // bring the row up.
    for (int i = 0; i < 3; ++i)
        advance(5000);
    EXPECT_FALSE(wintest::visible(wintest::child(w, kBroadcastLabel)));
    EXPECT_FALSE(wintest::visible(wintest::child(w, kBroadcasts)));
    EXPECT_TRUE(wintest::visible(wintest::child(w, kUsersLabel))) << "active users came";
    EXPECT_TRUE(wintest::visible(wintest::child(w, kUsers)));
    // The packet counter goes on being refreshed beside the row that has no answer.
    EXPECT_EQ(wintest::childText(w, kPackets), std::to_string(served(shownAt(c)[1].oid, c.communityIndex)));
    EXPECT_TRUE(wintest::boxTexts().empty()) << "a missing row is no failure";
    wintest::restoreSocketPatience();
}

TEST_F(StatWindowAlone, AReceptionFailureIsShownOnceAnOutageAndTheWindowGoesOn) {
    const Call c = boardCall();
    HWND w = open(c);
    ASSERT_TRUE(w);
    const testkit::NoRetries quick;
    // The window is already open, so the silence meets its polls and not its opening.
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    wintest::setSocketPatience(100);
    wintest::clearBoxes();
    for (int i = 0; i < 4; ++i)
        advance(5000);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
    wintest::restoreSocketPatience();
    // Two polls' time, so that the window is reading again and the next silence counts as a new
    // outage.
    advance(2000);
    advance(2000);
    expectTotals(w, c);
    // A new outage is told again, once.
    wintest::clearBoxes();
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    wintest::setSocketPatience(100);
    for (int i = 0; i < 6; ++i)
        advance(5000);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    wintest::restoreSocketPatience();
    // The hub answers again before the window is closed, so Cancel is tried on a window that has
    // lived through two outages.
    ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
    wintest::command(w, kCancel);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(w));
}

TEST_F(StatWindowAlone, ABoardWithoutRepeaterObjectsFailsItsPollsOnce) {
    // Slot 1, the module itself, has no repeater counters: noSuchName.
    const Call c = {"board stat", kStat, 50, 20, 1, 0, 1, 3, "ORLN Board"};
    HWND w = open(c);
    ASSERT_TRUE(w);
    advance(2000);
    advance(2000);
    // The agent does answer here, but with an error, and the window reports it in the words it
    // uses for silence. Two polls have failed by now and there is still just one box.
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    EXPECT_TRUE(wintest::exists(w));
}

TEST(StatisticsPie, SlicesAreWholePerCentsOfTheSum) {
    constexpr uint32_t kMax = 4294967295u;
    // The first count is the packets and gives slice 0. The third and fourth counts together give
    // slice 1, the last three give slice 2, and the second, the collisions, gives slice 3. With
    // seven equal counts that makes 14.3, 28.6, 42.9 and 14.3 per cent, each cut to a whole
    // number. In the last case the packets fall just short of the whole sum, so the result is 99
    // and not a rounded 100.
    const struct {
        StatPieCounts counts;
        uint32_t slices[4];
    } cases[] = {
        {{1000, 10, 5, 5, 0, 20, 0}, {96, 0, 1, 0}},  // 96.2, 0.96, 1.92, 0.96
        {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, 50, 0, 0, 0, 0, 0}, {0, 0, 0, 100}},
        // Near the counters' limit: the sums do not wrap (1/7, 2/7, 3/7, 1/7).
        {{kMax, kMax, kMax, kMax, kMax, kMax, kMax}, {14, 28, 42, 14}},
        {{kMax, 0, 0, 0, 0, 0, 1}, {99, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Filled with a value that no case expects, so a slice left unwritten shows up, above all
        // in the case where everything is zero.
        uint32_t slices[4] = {9, 9, 9, 9};
        SplitStatisticsPie(c.counts, slices);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(slices[s], c.slices[s]) << "packets " << c.counts.packets << " slice " << s;
    }
}

} // namespace
} // namespace k4test
