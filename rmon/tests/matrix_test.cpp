// The matrix window against the simulated hub: pages by source and by
// destination, the start pair carried from one order to the other, the
// fetch count and a silent collector.
#include "collector.h"

namespace {

using namespace collectortest;

// Drives the matrix window against the simulated hub and compares its lines, labels and start
// fields with what four known hosts must give. The hosts all talk to one another, so the whole
// table is 4 x 3 = 12 pairs plus an end line. A test opens the window from the host list and then
// asks for pages. Each page leaves the pair that follows it in the two start fields, and the next
// page starts from there, so the order of the pages within a test matters.
constexpr int kHeading = 5, kList = 7, kPairs = 13, kOwner = 15, kStartLabel = 16, kArrow = 17, kFirst = 18,
              kSecond = 19, kSrcDest = 21, kDestSrc = 22, kRefresh = 23, kFetch = 28;
const char kEndLine[] = "----------------END OF TABLE --------------------";
const char kZero[] = "00-00-00-00-00-00";

// The four hosts of the default scenario's first interface, as shown.
std::string host(int n) { return " Synptcs-00-01-0" + std::to_string(n); }
// The same host as host(n), but in the form the start fields hold: the plain address, without the
// vendor name and the leading space of a list line. Both helpers append n as a single digit, so
// they hold for 1 to 9.
std::string mac(int n) { return "00-00-81-00-01-0" + std::to_string(n); }

class Matrix : public CollectorTest {
protected:
    // Selects the first line of the host list, presses its matrix button and waits for the first
    // page. Returns 0 when the list or the window did not open, so callers assert on the result
    // before they use it.
    HWND open() {
        HWND list = openHostList();
        if (!list)
            return 0;
        SendDlgItemMessage(list, kMatrixList, LB_SETCURSEL, 0, 0);
        wintest::command(list, kMatrixView);
        HWND w = wintest::findTopLevel("RMONMatrix");
        // The first page runs like any other: no Refresh on top of it.
        if (w)
            EXPECT_FALSE(wintest::enabled(wintest::child(w, kRefresh)));
        // The check above has to come before this call, which lets the first page finish; Refresh
        // is enabled again after a page, and the check would fail.
        wintest::pumpUntilIdle();
        return w;
    }
    // Fills the fields whose argument is not null, presses Refresh and returns the lines once the
    // window is idle. A null leaves the field as it stands, which is how a test goes on from the
    // pair the previous page left. If the window refuses the input, the old lines come back.
    std::vector<std::string> page(HWND w, const char* first, const char* second, const char* fetch) {
        if (first)
            SetDlgItemText(w, kFirst, first);
        if (second)
            SetDlgItemText(w, kSecond, second);
        if (fetch)
            SetDlgItemText(w, kFetch, fetch);
        wintest::command(w, kRefresh);
        wintest::pumpUntilIdle();
        return listLines(w, kList);
    }
};

TEST_F(Matrix, PagesBySourceFromTheZeroPairAndLeavesTheNextPair) {
    HWND w = open();
    ASSERT_NE(w, 0);
    auto lines = listLines(w, kList);
    ASSERT_EQ(lines.size(), 13u) << "twelve pairs of four hosts, and the end line";
    // rfind with position 0 matches only at the start of the line, so the two hosts are compared
    // and whatever follows the second tab is not.
    EXPECT_EQ(lines[0].rfind(host(1) + "  -->\t" + host(2) + "\t", 0), 0u) << lines[0];
    EXPECT_EQ(lines.back(), kEndLine);
    EXPECT_EQ(wintest::childText(w, kPairs), "12");
    EXPECT_EQ(wintest::childText(w, kOwner), "monitor");
    EXPECT_EQ(wintest::childText(w, kStartLabel), "Start at Src-Dest:");

    // By source the pairs run 1-2, 1-3, 1-4, 2-1, 2-3, then 2-4, 3-1, 3-2, 3-4, 4-1, then 4-2,
    // 4-3. Pages of five therefore leave 2-4 and 4-2 as the next pairs; the third holds two pairs
    // and the end line, after which the start is back at zeros.
    const struct {
        size_t lines;
        int firstSource, firstDest;
        const char *nextFirst, *nextSecond;
    } pages[] = {{5, 1, 2, "00-00-81-00-01-02", "00-00-81-00-01-04"},
                 {5, 2, 4, "00-00-81-00-01-04", "00-00-81-00-01-02"},
                 {3, 4, 2, kZero, kZero}};
    for (const auto& p : pages) {
        lines = page(w, nullptr, nullptr, "5");
        ASSERT_EQ(lines.size(), p.lines);
        EXPECT_EQ(lines[0].rfind(host(p.firstSource) + "  -->\t" + host(p.firstDest) + "\t", 0), 0u) << lines[0];
        EXPECT_EQ(wintest::childText(w, kFirst), p.nextFirst);
        EXPECT_EQ(wintest::childText(w, kSecond), p.nextSecond);
        EXPECT_TRUE(wintest::enabled(wintest::child(w, kRefresh)));
    }
    EXPECT_EQ(lines.back(), kEndLine);
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(Matrix, DestSrcStartsAtThePairTheSourceOrderLeftReadAsDestinationThenSource) {
    HWND w = open();
    ASSERT_NE(w, 0);
    page(w, nullptr, nullptr, "5"); // leaves 02 -> 04
    wintest::command(w, kDestSrc);
    EXPECT_EQ(wintest::childText(w, kStartLabel), "Start at Dest-Src:");
    EXPECT_EQ(wintest::childText(w, kArrow), " <-- ");
    EXPECT_EQ(wintest::childText(w, kFirst), mac(2)) << "the start fields keep their texts";
    // Read as destination 02 and source 04, the start is the last pair of destination 02. The five
    // lines are then 2-4, 3-1, 3-2, 3-4 and 4-1, destination first, which leaves 4-2 as the next
    // pair.
    auto lines = page(w, nullptr, nullptr, "5");
    EXPECT_EQ(wintest::childText(w, kHeading), "  Destination           <--       Source Mac   ");
    ASSERT_EQ(lines.size(), 5u);
    // Destination 02 from source 04, then destination 03 from each source.
    EXPECT_EQ(lines[0].rfind(host(2) + "   <--\t" + host(4) + "\t", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(host(3) + "   <--\t" + host(1) + "\t", 0), 0u) << lines[1];
    EXPECT_EQ(wintest::childText(w, kFirst), mac(4));
    EXPECT_EQ(wintest::childText(w, kSecond), mac(2));
    wintest::command(w, kSrcDest);
    EXPECT_EQ(wintest::childText(w, kArrow), "  --> ");
    // The three nulls keep the pair 04, 02 and the count of 5, so only the order differs: the same
    // fields now mean source 04 to destination 02.
    lines = page(w, nullptr, nullptr, nullptr);
    EXPECT_EQ(wintest::childText(w, kHeading), "  Source Mac            -->       Destination Mac");
    EXPECT_EQ(lines[0].rfind(host(4) + "  -->\t" + host(2) + "\t", 0), 0u) << lines[0];
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(Matrix, AZeroPairStartsEitherOrderAtItsFirstPairAndFetchOfNothingMovesTheStart) {
    HWND w = open();
    ASSERT_NE(w, 0);
    const struct {
        int order;
        const char* fetch;
        size_t lines;
        const char* firstLine; // of a page with lines
    } cases[] = {
        {kSrcDest, "1", 1, "  -->\t"},
        {kDestSrc, "1", 1, "   <--\t"},
        {kSrcDest, "none", 0, nullptr},
        {kDestSrc, "none", 0, nullptr},
    };
    for (const auto& c : cases) {
        wintest::command(w, c.order);
        // Writing zeros into both fields makes each case independent of the pair the case before
        // it left.
        const auto lines = page(w, kZero, kZero, c.fetch);
        ASSERT_EQ(lines.size(), c.lines) << c.order << " " << c.fetch;
        if (c.firstLine)
            EXPECT_EQ(lines[0].rfind(host(1) + c.firstLine + host(2) + "\t", 0), 0u) << lines[0];
        // The pair after the page (01 and 03 in either order), or the first
        // pair itself for a fetch of nothing.
        EXPECT_EQ(wintest::childText(w, kFirst), mac(1)) << c.order << " " << c.fetch;
        EXPECT_EQ(wintest::childText(w, kSecond), mac(c.lines ? 3 : 2)) << c.order << " " << c.fetch;
    }
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(Matrix, AStartPairThatIsNoAddressIsLeftForCorrection) {
    HWND w = open();
    ASSERT_NE(w, 0);
    // Taken before the refused Refresh, to show that an address of three octets stops the page
    // before the list is touched.
    const auto before = listLines(w, kList);
    page(w, kZero, "00-00-81", "5");
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Enter the address in the form 00-00-00-00-00-00.");
    EXPECT_EQ(listLines(w, kList), before) << "the lines stay";
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kRefresh)));
}

TEST_F(Matrix, APairWhoseAddressIsNoMacIsPassedOver) {
    HWND list = openHostList();
    ASSERT_NE(list, 0);
    // The hostile hub adds a pair from a seven-byte source to host 01: last
    // by source, among destination 01's pairs by destination.
    ASSERT_NE(hub.control("hostile on").find("ok"), std::string::npos);
    HWND w = view(list, true);
    ASSERT_NE(w, 0);
    for (int order : {kSrcDest, kDestSrc}) {
        wintest::command(w, order);
        // 200 is more than the table holds, so one page reaches its end in either order: the 12
        // good pairs and the end line, with no line for the added pair.
        const auto lines = page(w, kZero, kZero, "200");
        ASSERT_EQ(lines.size(), 13u) << order;
        EXPECT_EQ(lines.back(), kEndLine);
        for (const auto& line : lines)
            EXPECT_EQ(line.find("EE"), std::string::npos) << line;
    }
    // A page full just before the pair takes its key from the pair after it.
    const auto lines = page(w, kZero, kZero, "3");
    ASSERT_EQ(lines.size(), 3u);
    // The loop ended in destination order, so the three lines are destination 01 from 02, 03 and
    // 04. The added pair would come next; skipping it leaves destination 02 from source 01.
    EXPECT_EQ(wintest::childText(w, kFirst), mac(2));
    EXPECT_EQ(wintest::childText(w, kSecond), mac(1));
    EXPECT_TRUE(wintest::boxes().empty());
    hub.control("hostile off");
}

TEST_F(Matrix, ASilentCollectorShowsOneBoxAndTheWindowStaysUsable) {
    NoRetries once;
    HWND w = open();
    ASSERT_NE(w, 0);
    pressWhileSilent(w, {kRefresh}); // the page and the control read fail
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Reception Failure.");
    EXPECT_TRUE(wintest::enabled(wintest::child(w, kDestSrc)));
    hub.control("silent off");
    // Zeros and a large count ask for the whole table, which shows that the window recovers
    // without being reopened.
    EXPECT_EQ(page(w, kZero, kZero, "200").size(), 13u);
}

TEST_F(Matrix, ThePictureOfTheMatrix) {
    HWND list = openHostList();
    ASSERT_NE(list, 0);
    // The hub's clock has to move before the window opens, because the picture is of the first
    // page and no Refresh follows.
    ASSERT_TRUE(hub.advanceMs(90000)); // some traffic to show
    HWND w = view(list, true);
    ASSERT_NE(w, 0);
    ASSERT_EQ(listLines(w, kList).size(), 13u);
    picture(w, "rmon-matrix.png");
}

} // namespace
