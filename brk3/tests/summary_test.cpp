// The summary ("BRK3 Summary Statistics") against the simulated chassis:
// opened from the status window's chassis menu, the occupied slots read
// every five seconds and each reading starting one round over the occupied
// slots, each row's name, type and bar as the hub serves them, a board
// without Ethernet counters named by its own request, and no request loop.
#include <handylib.h>

#include "sumtest.h"

namespace brk3test {
namespace {

constexpr int kHeading = 4, kName = 215, kType = 223, kBar = 231, kScale = 999;
constexpr UINT kBoardEnd = 2032, kRingEnd = 2036;

class Summary : public SummaryWindows {
protected:
    HWND openSummary(HWND status) { return openFromMenu(status, 679, brk3::kSummaryStatsClass); }
    // The summary alone (the status window that opened it closed, so that
    // only the summary asks the hub), in `view`, after its first round.
    HWND openAlone(WORD view) {
        HWND status = openAndSettle();
        HWND w = openSummary(status);
        DestroyWindow(status);
        if (w) {
            wintest::command(w, view);
            advance(1000);
        }
        return w;
    }
    // How many of the summary's board readings (seven objects) named `oid`
    // first (the status window's own cycle reads board names too).
    size_t asked(const std::string& oid) const {
        size_t n = 0;
        for (const Pdu& p : requests())
            if (p.oids.size() == 7 && p.oids[0] == oid)
                ++n;
        return n;
    }
    static std::string slotOid(const char* column, int slot) { return oidOf(column, "." + std::to_string(slot)); }
};

// Every slot's board named and typed after the first round; the bars move
// from the second, each board read once a round.
TEST_F(Summary, RowsOfTheChassis) {
    HWND status = openAndSettle();
    HWND w = openSummary(status);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "BRK3 Summary Statistics");
    EXPECT_EQ(wintest::childText(w, kHeading), "Percent Load");
    EXPECT_TRUE(wintest::visible(GetDlgItem(w, kScale)));
    advance(1000);
    for (const ScenarioBoard& b : kBoards) {
        SCOPED_TRACE(b.slot);
        std::string name = value(slotOid("boardName", b.slot));
        name = name.substr(name.find('"') + 1);
        name = name.substr(0, name.rfind('"'));
        EXPECT_EQ(wintest::childText(w, kName + b.slot - 1), name);
        EXPECT_EQ(wintest::childText(w, kType + b.slot - 1), HANDYBOARDTYPETEXT(b.type));
        EXPECT_EQ(bar(w, kBar + b.slot - 1), 0u) << "the first reading only keeps the counters";
    }
    wintest::command(w, 3112);
    EXPECT_EQ(wintest::childText(w, kHeading), "Percent Errors");
    const int64_t e0 = served(slotOid("boardErrorPkts", 1)), p0 = served(slotOid("boardTotalPkts", 1));
    const size_t named = asked(slotOid("boardName", 1));
    advance(5000);
    const int64_t de = served(slotOid("boardErrorPkts", 1)) - e0, dp = served(slotOid("boardTotalPkts", 1)) - p0;
    EXPECT_GT(de, 0);
    EXPECT_EQ(int64_t(bar(w, kBar)), de * 100 / (dp + de));
    EXPECT_EQ(asked(slotOid("boardName", 1)) - named, 1u) << "one reading of a board a round";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A board without Ethernet counters (its read ends with noSuchName) is
// named and typed by the token ring request, and the round goes on; an end
// of that request goes on to the next slot instead of asking again.
TEST_F(Summary, ABoardWithoutCountersIsNamedOnce) {
    HWND status = openAndSettle();
    HWND w = openSummary(status);
    ASSERT_TRUE(w);
    advance(1000);
    advance(5000);  // a round under way: slot 1 is asked first
    SetDlgItemText(w, kName, "");
    const size_t before = requests().size();
    wintest::send(w, kBoardEnd, 3, 2);
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::childText(w, kName), "Ethernet 1-12") << "named by the token ring request";
    size_t ringReads = 0;
    const std::vector<Pdu> all = requests();
    for (size_t k = before; k < all.size(); ++k)
        if (all[k].oids == std::vector<std::string>{slotOid("boardName", 1), slotOid("boardType", 1)})
            ++ringReads;
    EXPECT_EQ(ringReads, 1u) << "the name and type alone, once";
    const size_t afterRing = requests().size();
    wintest::send(w, kRingEnd, 1, 2);
    for (int i = 0; i < 10; ++i)
        wintest::pumpUntilIdle();
    EXPECT_LE(requests().size(), afterRing + 8) << "no request loop";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A silent device: one box for the outage, and the rows read again when
// it answers.
TEST_F(Summary, ASilentDeviceIsToldOnce) {
    HWND status = openAndSettle();
    HWND w = openSummary(status);
    ASSERT_TRUE(w);
    advance(1000);
    DestroyWindow(status);
    silentFor(20000);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    ASSERT_TRUE(IsWindow(w));
    const size_t named = asked(slotOid("boardName", 2));
    advance(5000);
    advance(5000);
    EXPECT_GE(asked(slotOid("boardName", 2)), named + 1);
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

// A board taken out empties its row; put back, it is read again, its
// first reading only keeping its counters; with every board out nothing
// is asked but the occupied slots.
TEST_F(Summary, BoardsLeavingAndComingBack) {
    HWND w = openAlone(3112);
    ASSERT_TRUE(w);
    advance(5000);
    ASSERT_GT(bar(w, kBar + 1), 0u);
    ASSERT_EQ(hub.control("board remove 2"), "ok");
    advance(5000);
    EXPECT_EQ(wintest::childText(w, kName + 1), "EMPTY");
    EXPECT_EQ(wintest::childText(w, kType + 1), "");
    EXPECT_EQ(bar(w, kBar + 1), 0u);
    const size_t gone = asked(slotOid("boardName", 2));
    advance(5000);
    EXPECT_EQ(asked(slotOid("boardName", 2)), gone) << "an empty slot is not read";
    ASSERT_EQ(hub.control("board insert 2"), "ok");
    advance(5000);
    EXPECT_EQ(wintest::childText(w, kName + 1), "Ethernet 24");
    EXPECT_EQ(bar(w, kBar + 1), 0u) << "the board's first reading since it came back";
    advance(5000);
    EXPECT_GT(bar(w, kBar + 1), 0u);
    for (int slot = 1; slot <= 8; ++slot)
        ASSERT_EQ(hub.control("board remove " + std::to_string(slot)), "ok");
    advance(5000);
    const size_t before = requests().size();
    advance(5000);
    advance(5000);
    size_t boards = 0, slots = 0;
    const std::vector<Pdu> all = requests();
    for (size_t k = before; k < all.size(); ++k)
        (all[k].oids == std::vector<std::string>{oidOf("deviceOccupiedSlots", ".0")} ? slots : boards) += 1;
    EXPECT_EQ(boards, 0u) << "no board is read while the chassis has none";
    EXPECT_EQ(slots, 2u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(wintest::childText(w, kName + i), "EMPTY") << i;
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// One board whose reading goes unanswered: one box while it fails, the
// other boards read each round all the same; once it answers again the
// next failure is told anew.
TEST_F(Summary, AFailingBoardIsToldOncePerOutage) {
    HWND w = openAlone(3112);
    ASSERT_TRUE(w);
    const testkit::NoRetries quick;
    wintest::setSocketPatience(20);
    const std::string failing = "ignore " + slotOid("boardRecBytes", 3);
    ASSERT_NE(hub.control(failing).find("ok"), std::string::npos);
    const size_t read = asked(slotOid("boardName", 4));
    for (int round = 0; round < 4; ++round)
        advance(5000);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    EXPECT_GE(asked(slotOid("boardName", 4)), read + 2) << "the round goes on past the failing board";
    EXPECT_GT(bar(w, kBar + 5), 0u) << "slot 6 after the failing board";
    ASSERT_NE(hub.control("ignore none").find("ok"), std::string::npos);
    advance(5000);
    advance(5000);
    EXPECT_EQ(wintest::boxes().size(), 1u);
    ASSERT_NE(hub.control(failing).find("ok"), std::string::npos);
    advance(5000);
    advance(5000);
    EXPECT_EQ(wintest::boxes().size(), 2u) << "a new outage";
    ASSERT_NE(hub.control("ignore none").find("ok"), std::string::npos);
    wintest::restoreSocketPatience();
}

// Short of memory, the summary is not made: nothing is left of it, its
// blocks' failure says "Out of memory.", and the status window stays.
TEST_F(Summary, WithoutMemoryNoWindowIsLeft) {
    HWND status = openAndSettle();
    const std::vector<std::string> told =
        refusedOpenings([&] { wintest::menuCommand(status, 679); }, brk3::kSummaryStatsClass, 16);
    EXPECT_NE(std::find(told.begin(), told.end(), "Out of memory."), told.end());
    EXPECT_TRUE(IsWindow(status));
}

// Opened for a device given no community, the summary asks with the
// engines' default community (a setting), as the status window does, and
// never with a community of its own.
TEST_F(Summary, AnEmptyCommunityGivesTheEnginesDefault) {
    const DefaultCommunity setting(kCommunity);
    HWND status = openWithoutCommunity();
    HWND w = openSummary(status);
    ASSERT_TRUE(w);
    DestroyWindow(status);
    const size_t before = requests().size();
    advance(1000);
    advance(5000);
    EXPECT_EQ(communitiesSince(before), std::vector<std::string>{kCommunity});
    EXPECT_EQ(wintest::childText(w, kName), "Ethernet 1-12");
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(Summary, Picture) {
    HWND status = openAndSettle();
    HWND w = openSummary(status);
    ASSERT_TRUE(w);
    wintest::command(w, 3113);
    for (int i = 0; i < 3; ++i)
        advance(5000);
    picture(w, "brk3-summary.png");
}

} // namespace
} // namespace brk3test

namespace brk3test {
namespace {

// A chassis whose boards have no Ethernet counters (every board reading
// ends with noSuchName): each row is named and typed by the token ring
// request, its bar stays empty, each board is asked twice a round and no
// box is shown.
class SummaryOfRingBoards : public Summary {
protected:
    void SetUp() override {
        Summary::SetUp();
        hub.stop();
        startHost({}, scenarioWith({{",boardRecBytes:counter.bytes", ""}}));
    }
};

TEST_F(SummaryOfRingBoards, RowsAreNamedByTheRingRequest) {
    HWND w = openAlone(3111);
    ASSERT_TRUE(w);
    const size_t before = requests().size();
    advance(5000);
    advance(5000);
    for (const ScenarioBoard& b : kBoards) {
        SCOPED_TRACE(b.slot);
        EXPECT_NE(wintest::childText(w, kName + b.slot - 1), "EMPTY");
        EXPECT_EQ(wintest::childText(w, kType + b.slot - 1), HANDYBOARDTYPETEXT(b.type));
        EXPECT_EQ(bar(w, kBar + b.slot - 1), 0u);
    }
    EXPECT_EQ(wintest::childText(w, kName + 2), "Token Ring 12");
    EXPECT_EQ(requests().size() - before, 2u * (1 + 2 * std::size(kBoards))) << "per round: the slots, then each board's two readings";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

} // namespace
} // namespace brk3test

namespace brk3test {
namespace {

// A board whose name is longer than the board block holds: its row shows
// the first 31 characters.
class SummaryOfLongName : public Summary {
protected:
    void SetUp() override {
        Summary::SetUp();
        hub.stop();
        startHost({}, scenarioWith({{"name=\"Ethernet 1-12\"", "name=\"" + std::string(40, 'N') + "\""}}));
    }
};

TEST_F(SummaryOfLongName, TheRowShowsWhatTheBlockHolds) {
    HWND w = openAlone(3111);
    ASSERT_TRUE(w);
    advance(5000);
    EXPECT_EQ(wintest::childText(w, kName), std::string(31, 'N'));
    EXPECT_EQ(wintest::childText(w, kName + 1), "Ethernet 24");
}

} // namespace
} // namespace brk3test
