// The board summary "ORLN Board Summary Stats" against the simulated
// module: opened from a board's "Summary Statistics..." item, its pages,
// port states and bars checked against what the hub serves.
#include <handylib.h>

#include "sumtest.h"

namespace {

using namespace orlntest;

constexpr int kHeading = 4, kPrev = 5, kNext = 6, kNumber = 7, kState = 19, kBar = 31, kScale = 44;

class BoardSummary : public SummaryTest {
protected:
    HWND openBoard(HWND status, WORD slot) {
        return openFromBoard(status, 203, slot, 0, orln::kBoardSummaryClass);
    }
    static const ScenarioBoard& board(int slot) {
        for (const ScenarioBoard& b : kBoards)
            if (b.slot == slot)
                return b;
        return kBoards[0];
    }
    // The state text of a port as the hub serves its admin and segment
    // status.
    std::string servedState(int slot, int port) const {
        const std::string at = "." + std::to_string(slot) + "." + std::to_string(port);
        const WORD index = board(slot).communityIndex;
        const int64_t admin = served(oidOf("rptrPortMgmtAdminState", at), index);
        const int64_t seg = served(oidOf("rptrPortHardwareSegStatus", at), index);
        return admin == 1 ? "OFF" : admin != 2 ? "" : seg == 1 ? "ON" : seg == 2 ? "SEG" : "";
    }
    // The rows as shown: for each visible row its number and state.
    static std::vector<std::pair<std::string, std::string>> shownRows(HWND w) {
        std::vector<std::pair<std::string, std::string>> rows;
        for (int r = 0; r < 12; ++r)
            if (wintest::visible(GetDlgItem(w, kNumber + r)))
                rows.emplace_back(wintest::childText(w, kNumber + r), wintest::childText(w, kState + r));
        return rows;
    }
};

// Boards of 12, 24 and 32 ports: the pages, "Prev" and "Next", and every
// port's state as served; the 32-port board's history holds all its ports.
TEST_F(BoardSummary, PagesThroughTheBoardsPorts) {
    HWND status = openSettledStatus();
    for (int slot : {2, 4, 5}) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const int ports = board(slot).ports;
        HWND w = openBoard(status, WORD(slot));
        ASSERT_TRUE(w);
        EXPECT_EQ(wintest::text(w), "ORLN Board Summary Stats");
        EXPECT_EQ(sizeOf(w).cx, 264);
        EXPECT_EQ(sizeOf(w).cy, 339);
        EXPECT_EQ(wintest::childText(w, kScale), "0%            50%           100%");
        polls(3);
        for (int first = 0; first < ports; first += 12) {
            SCOPED_TRACE("from port " + std::to_string(first + 1));
            if (first > 0) {
                wintest::command(w, kNext);
                polls(2);
            }
            std::vector<std::pair<std::string, std::string>> expected;
            for (int p = first + 1; p <= std::min(ports, first + 12); ++p)
                expected.emplace_back(std::to_string(p), servedState(slot, p));
            EXPECT_EQ(shownRows(w), expected);
            EXPECT_EQ(wintest::enabled(GetDlgItem(w, kPrev)), first > 0);
            EXPECT_EQ(wintest::enabled(GetDlgItem(w, kNext)), first + 12 < ports);
        }
        // Back to the first page.
        for (int first = (ports - 1) / 12 * 12; first > 0; first -= 12)
            wintest::command(w, kPrev);
        EXPECT_EQ(wintest::childText(w, kNumber), "1");
        EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kPrev)));
        EXPECT_EQ(int(shownRows(w).size()), std::min(ports, 12));
        const std::string last = "." + std::to_string(slot) + "." + std::to_string(ports);
        EXPECT_GT(countRequests(oidOf("rptrPortPktStatsBytes", last), "GetRequest",
                                communityOf(board(slot).communityIndex)),
                  0u)
            << "every port is polled";
        DestroyWindow(w);
    }
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// Port 3 of slot 5 counts collisions and errors without packets.
class BoardSummaryOfQuietPort : public BoardSummary {
protected:
    void SetUp() override { startWith("port slot=5 port=3 rate.pkts=0 rate.colls=2 rate.errors=1"); }
};

// The bars by view: load of 10 Mbit/s, errors and collisions per hundred
// packets between two polls of the port, collisions without packets 100;
// ports polled while on another page are measured as soon as they are
// shown.

TEST_F(BoardSummaryOfQuietPort, BarsMeasureEachPortBetweenTwoPolls) {
    HWND status = openSettledStatus();
    HWND w = openBoard(status, 5);
    ASSERT_TRUE(w);
    polls(3);
    // Slot 5: 30720 bytes, 60 packets, 6 collisions and 2 errors a second a
    // port.
    struct View {
        WORD command;
        const char* heading;
        DWORD port1, port3;
    };
    for (const View& v : {View{3111, "Percent Load", 2, 2}, View{3112, "Percent Errors", 3, 0},
                          View{3113, "Percent Collisions", 10, 100}}) {
        SCOPED_TRACE(v.heading);
        wintest::menuCommand(w, v.command);
        polls(2);
        EXPECT_EQ(wintest::childText(w, kHeading), v.heading);
        EXPECT_NEAR(double(bar(w, kBar)), double(v.port1), 1.0);
        EXPECT_EQ(bar(w, kBar + 2), v.port3);
    }
    // The next page's ports have their baselines: one more pass measures
    // them.
    wintest::command(w, kNext);
    EXPECT_EQ(bar(w, kBar), 0u);
    polls(1);
    for (int r = 0; r < 12; ++r)
        EXPECT_NEAR(double(bar(w, kBar + r)), 10.0, 1.0) << "port " << 13 + r;
    // A heading click offers the views (the menu is tracked, no box).
    wintest::command(w, kHeading);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A port switched off shows "OFF"; a silent device is told once and the
// window polls on when it answers again.
TEST_F(BoardSummary, StatesFollowTheDeviceAndASilenceIsToldOnce) {
    HWND status = openSettledStatus();
    HWND w = openBoard(status, 2);
    ASSERT_TRUE(w);
    DestroyWindow(status);
    polls(2);
    ASSERT_EQ(wintest::childText(w, kState + 1), "ON");
    silentFor(10);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    ASSERT_TRUE(IsWindow(w));
    EXPECT_NE(hub.set(oidOf("rptrPortMgmtAdminState", ".2.2") + " i 1", kNetACommunity).find("INTEGER: 1"),
              std::string::npos);
    polls(3);
    EXPECT_EQ(wintest::childText(w, kState + 1), "OFF");
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

TEST_F(BoardSummary, Picture) {
    HWND status = openSettledStatus();
    HWND w = openBoard(status, 4);
    ASSERT_TRUE(w);
    polls(3);
    wintest::menuCommand(w, 3113);
    polls(2);
    picture(w, "orln-boardsummary.png");
}

} // namespace

// Port counts the agent gives that the board's page does not fit: a
// board of none shows no rows and pages nowhere; one of 200 pages through
// every port, its history as long as its count.
class BoardSummaryOfOddCounts : public BoardSummary {
protected:
    void SetUp() override {
        startWith({}, scenarioWith({{"name=\"Unattached ports 1-8\" ports=8", "name=\"Unattached ports 1-8\" ports=0"},
                                    {"name=\"Net C ports 1-32\" ports=32", "name=\"Net C ports 1-32\" ports=200"}}));
    }
};

TEST_F(BoardSummaryOfOddCounts, PagesOnlyThroughPortsThatExist) {
    HWND status = openSettledStatus();
    HWND none = openBoard(status, 7);
    ASSERT_TRUE(none);
    polls(2);
    EXPECT_TRUE(shownRows(none).empty());
    EXPECT_FALSE(GetDlgItem(none, kNumber)) << "no rows are made";
    EXPECT_FALSE(wintest::enabled(GetDlgItem(none, kPrev)));
    EXPECT_FALSE(wintest::enabled(GetDlgItem(none, kNext)));
    DestroyWindow(none);
    HWND many = openBoard(status, 5);
    ASSERT_TRUE(many);
    polls(2);
    int pages = 1;
    while (wintest::enabled(GetDlgItem(many, kNext))) {
        wintest::command(many, kNext);
        ++pages;
    }
    EXPECT_EQ(pages, 17);
    EXPECT_EQ(shownRows(many).size(), 8u);
    EXPECT_EQ(wintest::childText(many, kNumber), "193");
    polls(6);
    EXPECT_GT(bar(many, kBar), 0u) << "port 193 measured";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}
