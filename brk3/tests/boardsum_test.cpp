// The board summary ("Board Summary Stats") against the simulated chassis:
// opened from a board's menu, the port count (444) and then each port
// (445) read every poll period, twelve rows a page, each port's state and
// bar as the hub serves them, and a board whose port count changes.
#include "sumtest.h"

namespace brk3test {
namespace {

constexpr int kHeading = 4, kPrev = 5, kNext = 6, kNumber = 7, kState = 19, kBar = 31, kScale = 44;

class BoardSummary : public SummaryWindows {
protected:
    HWND openBoard(HWND status, WORD slot) { return openFromBoard(status, 203, slot, 0, brk3::kBoardSummaryClass); }
    std::vector<std::string> numbers(HWND w) const {
        std::vector<std::string> out;
        for (int r = 0; r < 12; ++r)
            if (GetDlgItem(w, kNumber + r) && wintest::visible(GetDlgItem(w, kNumber + r)))
                out.push_back(wintest::childText(w, kNumber + r));
        return out;
    }
    static std::vector<std::string> range(int from, int to) {
        std::vector<std::string> out;
        for (int n = from; n <= to; ++n)
            out.push_back(std::to_string(n));
        return out;
    }
    // The count of requests of 445 for a slot (its first object's tail
    // names the slot and port).
    size_t portReads(int slot) const {
        size_t n = 0;
        for (const Pdu& p : requests())
            if (p.bindings.size() == 7 && p.oids[0].rfind(tail("1.2.2.4.1.3." + std::to_string(slot) + "."), 0) == 0)
                ++n;
        return n;
    }
};

// A 12-port board: twelve rows, both page buttons disabled; a 24-port
// board: ports 1-12 with "Next", then 13-24 with "Prev".
TEST_F(BoardSummary, PagesOfTwelvePorts) {
    HWND status = openAndSettle();
    HWND w = openBoard(status, 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "Board Summary Stats");
    EXPECT_EQ(sizeOf(w).cx, 264);
    EXPECT_EQ(sizeOf(w).cy, 339);
    EXPECT_EQ(numbers(w), range(1, 12));
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kPrev)));
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kNext)));
    EXPECT_EQ(wintest::childText(w, kHeading), "Percent Load");
    EXPECT_TRUE(wintest::visible(GetDlgItem(w, kScale)));

    HWND wide = openBoard(status, 2);
    ASSERT_TRUE(wide);
    EXPECT_EQ(numbers(wide), range(1, 12));
    EXPECT_FALSE(wintest::enabled(GetDlgItem(wide, kPrev)));
    EXPECT_TRUE(wintest::enabled(GetDlgItem(wide, kNext)));
    wintest::command(wide, kNext);
    EXPECT_EQ(numbers(wide), range(13, 24));
    EXPECT_TRUE(wintest::enabled(GetDlgItem(wide, kPrev)));
    EXPECT_FALSE(wintest::enabled(GetDlgItem(wide, kNext)));
    cycle();
    EXPECT_EQ(wintest::childText(wide, kState), "ON") << "port 13's state";
    wintest::command(wide, kPrev);
    EXPECT_EQ(numbers(wide), range(1, 12));
    EXPECT_EQ(wintest::childText(wide, kState), "") << "the page shows no stale state";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// Slot 1's ports: the states (port 2 disabled, port 5 partitioned); the
// first cycle only keeps the counters; from the second each bar shows its
// port's errors or collisions per hundred frames or its load as the hub
// serves them; the view is switched from the heading's menu.
TEST_F(BoardSummary, StatesAndBarsOfThePorts) {
    HWND status = openAndSettle();
    HWND w = openBoard(status, 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::childText(w, kState + 0), "ON");
    EXPECT_EQ(wintest::childText(w, kState + 1), "OFF");
    EXPECT_EQ(wintest::childText(w, kState + 4), "SEG");
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(bar(w, kBar + r), 0u) << "the first cycle only keeps the counters";
    // The bars of slot 2's port 3, whose traffic shows in every view.
    w = openBoard(status, 2);
    ASSERT_TRUE(w);
    struct Case {
        WORD view;
        const char* heading;
    };
    for (const Case& c :
         {Case{3112, "Percent Errors"}, Case{3113, "Percent Collisions"}, Case{3111, "Percent Load"}}) {
        SCOPED_TRACE(c.heading);
        wintest::command(w, c.view);
        EXPECT_EQ(wintest::childText(w, kHeading), c.heading);
        const std::string at = ".2.3";
        const int64_t e0 = served(tail("1.2.2.4.2.5" + at)), p0 = served(tail("1.2.2.4.2.4" + at)),
                      c0 = served(tail("1.2.2.4.2.6" + at)) + served(tail("1.2.2.4.2.7" + at)),
                      b0 = served(tail("1.2.2.4.2.13" + at));
        cycle();
        const int64_t de = served(tail("1.2.2.4.2.5" + at)) - e0, dp = served(tail("1.2.2.4.2.4" + at)) - p0,
                      dc = served(tail("1.2.2.4.2.6" + at)) + served(tail("1.2.2.4.2.7" + at)) - c0,
                      db = served(tail("1.2.2.4.2.13" + at)) - b0;
        // The load: bytes x 2 / (ms x 25), of 10 Mbit/s, over the poll period.
        const int64_t expected = c.view == 3112   ? de * 100 / (dp + de)
                                 : c.view == 3113 ? dc * 100 / (dp + dc)
                                                  : db * 2 / (int64_t(kPollMs) * 25);
        EXPECT_GT(expected, 0);
        EXPECT_EQ(int64_t(bar(w, kBar + 2)), expected) << "port 3";
    }
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A port's state from its administrative and segment states, in its
// colour: disabled "OFF" red, enabled "ON" green or "SEG" olive, any
// other pair an empty cell. One cycle of our own answers, port by port,
// each taken before the hub's.
TEST_F(BoardSummary, StateTextsAndColours) {
    HWND status = openAndSettle();
    HWND w = openBoard(status, 1);
    ASSERT_TRUE(w);
    DestroyWindow(status);
    ShowWindow(w, SW_SHOWNA);
    struct State {
        uint32_t admin, segment;
        const char* text;
        COLORREF colour;  // of the text; 0: none drawn
    };
    const State states[] = {{1, 1, "OFF", 0x0000FF}, {1, 2, "OFF", 0x0000FF}, {2, 1, "ON", 0x008000},
                            {2, 2, "SEG", 0x008080}, {2, 3, "", 0},           {2, 0, "", 0},
                            {3, 1, "", 0},           {0, 2, "", 0}};
    wintest::send(w, WM_TIMER, 0, 0);
    uint8_t count[25] = {};
    count[21] = 12;
    ASSERT_EQ(wintest::send(w, DORICM_DATA, 444, LPARAM(count)), 0);
    for (int port = 0; port < 12; ++port) {
        const State& st = states[port % std::size(states)];
        uint32_t reply[7] = {st.admin, st.segment, 0, 0, 0, 0, 0};
        wintest::send(w, DORICM_DATA, 445, LPARAM(reply));
    }
    wintest::pumpUntilIdle();
    for (int port = 0; port < 12; ++port) {
        const State& st = states[port % std::size(states)];
        SCOPED_TRACE(testing::Message() << "port " << port + 1 << ": " << st.admin << ", " << st.segment);
        EXPECT_EQ(wintest::childText(w, kState + port), st.text);
        if (st.colour)
            EXPECT_GT(pixelsOf(GetDlgItem(w, kState + port), st.colour), 0);
    }
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A board without ports: each cycle reads its port count and nothing more.
TEST_F(BoardSummary, ABoardWithoutPortsReadsItsCountOnly) {
    HWND status = openAndSettle();
    HWND w = openBoard(status, 8);
    ASSERT_TRUE(w);
    cycle();
    cycle();
    EXPECT_TRUE(numbers(w).empty());
    EXPECT_EQ(portReads(8), 0u);
    size_t counts = 0;
    for (const Pdu& p : requests())
        if (p.bindings.size() == 2 && p.oids[0] == tail("1.2.2.3.1.2.8"))
            ++counts;
    EXPECT_EQ(counts, 3u) << "at once and at each period";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// The 24-port board, seen on its second page, comes back with 4 ports:
// rows 5-12 go with their numbers, states and bars, rows 1-4 keep theirs,
// the scale stays, and the window is back on the first page; then every
// port is read from the first.
TEST_F(BoardSummary, ABoardThatShrinks) {
    HWND status = openAndSettle();
    HWND w = openBoard(status, 2);
    ASSERT_TRUE(w);
    wintest::command(w, kNext);
    // The next cycle's count answered by us before the hub's reply comes.
    wintest::send(w, WM_TIMER, 0, 0);
    uint8_t reply[25] = {};
    reply[21] = 4;
    wintest::send(w, DORICM_DATA, 444, LPARAM(reply));
    wintest::pumpUntilIdle();
    EXPECT_EQ(numbers(w), range(1, 4));
    for (int r = 0; r < 12; ++r) {
        SCOPED_TRACE(r);
        const bool kept = r < 4;
        EXPECT_EQ(GetDlgItem(w, kNumber + r) != 0, kept);
        EXPECT_EQ(GetDlgItem(w, kState + r) != 0, kept);
        EXPECT_EQ(GetDlgItem(w, kBar + r) != 0, kept);
    }
    EXPECT_TRUE(GetDlgItem(w, kScale));
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kPrev)));
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kNext)));
    EXPECT_EQ(wintest::childText(w, kState), "ON") << "port 1 read in the same cycle";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A failure: the device silent, or the board taken out of its slot (its
// reading refused with noSuchName). One box says so, the rows keep what
// they showed, the window polls no more and its commands still work.
TEST_F(BoardSummary, AFailureIsToldOnce) {
    for (const Failure& c : boardSixFailures(15000, kPollMs)) {
        SCOPED_TRACE(c.what);
        HWND status = openAndSettle();
        HWND w = openBoard(status, 6);
        ASSERT_TRUE(w);
        DestroyWindow(status);
        cycle();
        wintest::clearBoxes();
        c.fail();
        EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{c.box});
        ASSERT_TRUE(IsWindow(w));
        c.mend();
        const size_t asked = requests().size();
        cycle();
        cycle();
        EXPECT_EQ(requests().size(), asked) << "the window polls no more";
        EXPECT_EQ(numbers(w), range(1, 8));
        EXPECT_EQ(wintest::childText(w, kState), "ON");
        wintest::command(w, 3112);
        EXPECT_EQ(wintest::childText(w, kHeading), "Percent Errors");
        wintest::command(w, 3111);
        EXPECT_EQ(wintest::boxes().size(), 1u);
        DestroyWindow(w);
    }
}

// Short of memory, the board summary is not made: nothing is left of it,
// its block's failure says "Out of memory.", and the status window stays.
TEST_F(BoardSummary, WithoutMemoryNoWindowIsLeft) {
    HWND status = openAndSettle();
    const std::vector<std::string> told = refusedOpenings(
        [&] { wintest::send(status, TORVM_MENUCOMMAND, 203, MAKELPARAM(0, 1)); }, brk3::kBoardSummaryClass, 16);
    EXPECT_NE(std::find(told.begin(), told.end(), "Out of memory."), told.end());
    EXPECT_TRUE(IsWindow(status));
}

// Opened for a device given no community, the board summary asks with
// the engines' default community.
TEST_F(BoardSummary, AnEmptyCommunityGivesTheEnginesDefault) {
    const DefaultCommunity setting(kCommunity);
    HWND status = openWithoutCommunity();
    const size_t before = requests().size();
    HWND w = openBoard(status, 1);
    ASSERT_TRUE(w);
    DestroyWindow(status);
    cycle();
    EXPECT_EQ(communitiesSince(before), std::vector<std::string>{kCommunity});
    EXPECT_EQ(wintest::childText(w, kState + 1), "OFF");
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(BoardSummary, Picture) {
    HWND status = openAndSettle();
    HWND w = openBoard(status, 1);
    ASSERT_TRUE(w);
    wintest::command(w, 3113);
    cycle();
    cycle();
    const wintest::ClippedTextAllowed numbers({"10", "11", "12"},
                                              "the port number cells are 15 wide with a border, as the layout "
                                              "gives them: a two-digit number takes one pixel more");
    picture(w, "brk3-boardsummary.png");
}

} // namespace
} // namespace brk3test

namespace brk3test {
namespace {

// A board of 30 ports, more than the 24 whose counters the window keeps:
// the third page shows ports 25-30 with their states and no bar, and the
// walk reads every port without writing past its samples.
class BoardSummaryOfThirtyPorts : public BoardSummary {
protected:
    void SetUp() override {
        BoardSummary::SetUp();
        hub.stop();
        startHost({}, scenarioWith({{"name=\"Ethernet 24\" ports=24", "name=\"Ethernet 24\" ports=30"}}));
    }
};

TEST_F(BoardSummaryOfThirtyPorts, PortsPastTheSamplesShowTheirState) {
    HWND status = openAndSettle();
    HWND w = openBoard(status, 2);
    ASSERT_TRUE(w);
    cycle();
    cycle();
    EXPECT_EQ(portReads(2), 3u * 30u) << "every port, every cycle";
    wintest::command(w, kNext);
    cycle();
    EXPECT_GT(bar(w, kBar + 11), 0u) << "port 24 has its bar";
    wintest::command(w, kNext);
    EXPECT_EQ(numbers(w), range(25, 30));
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kNext)));
    cycle();
    cycle();
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(wintest::childText(w, kState + r), "ON") << r;
        EXPECT_EQ(bar(w, kBar + r), 0u) << r;
    }
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

} // namespace
} // namespace brk3test
