// The host table window against the simulated hub: pages in creation and
// in address order, the fetch count, vendor and literal addresses, a start
// that is no address, addresses that are no MAC and a silent collector.
#include "collector.h"

#include <cstdio>

namespace {

using namespace collectortest;

// Control ids of the host window.
constexpr int kList = 6, kHostCount = 16, kOwner = 18, kStartLabel = 19, kStart = 20, kByAddress = 22,
              kByCreation = 23, kRefresh = 24, kVendor = 27, kLiteral = 28, kFetch = 30;
// Compared character for character, including its one space before the last dashes.
const char kEndLine[] = "----------------END OF TABLE --------------------";

// 25 hosts on interface 1: the four of the default scenario (creation
// order 1 to 4), the lowest address there can be, nineteen more of the
// default's vendor, and one whose vendor is known by name.
std::string twentyFiveHosts() {
    std::string extra = "host if=1 mac=00-00-00-00-00-01 share=1\n";
    // 5 to 0x17 gives nineteen hosts, 4 + 1 + 19 + 1 = 25 in all. In creation order the lowest
    // address is 5, so the host ending in 0A is 11, the one ending in 14 is 21 and the last is 25;
    // the page tests rely on these numbers.
    for (int i = 5; i <= 0x17; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "host if=1 mac=00-00-81-00-01-%02X share=1\n", i);
        extra += line;
    }
    extra += "host if=1 mac=08-00-20-12-34-56 share=1\n";
    return defaultScenarioWith(extra);
}

// The window is reached as a user reaches it, through the list and its View button. Each page then
// depends on the two fields: Refresh reads from the start field and leaves the key of the next
// page there.
class HostTable : public CollectorTest {
protected:
    HWND open(const std::string& scenario = {}) {
        HWND list = openHostList(scenario);
        // A list that did not open is passed on as 0, which the test's own assertion reports.
        if (!list)
            return 0;
        return view(list, false);
    }
    // One Refresh with the given start and fetch; answers the lines.
    std::vector<std::string> page(HWND w, const char* start, const char* fetch) {
        // Null leaves the field as the last page left it, which is how the tests walk on from page
        // to page. An empty string is different: it clears the field.
        if (start)
            SetDlgItemText(w, kStart, start);
        if (fetch)
            SetDlgItemText(w, kFetch, fetch);
        wintest::command(w, kRefresh);
        wintest::pumpUntilIdle();
        return listLines(w, kList);
    }
    // Counts the whole host group, so reads of the control table are included with those of the
    // hosts.
    size_t hostWalks() { return received(hub.record(), "GetNextRequest", "1.3.6.1.2.1.16.4.").size(); }
};

TEST_F(HostTable, PagesInCreationOrderAndLeavesTheNextKeyInTheStartField) {
    HWND w = open(twentyFiveHosts());
    ASSERT_NE(w, 0);
    // The first page: creation order from 1, with the default fetch of 200.
    EXPECT_EQ(wintest::childText(w, kFetch), "200");
    EXPECT_EQ(wintest::childText(w, kStartLabel), "Start at Index:");
    auto lines = listLines(w, kList);
    // 25 hosts and the end line.
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines.back(), kEndLine);
    EXPECT_EQ(lines[0].rfind(" Synptcs-00-01-01\t  1    \t  ", 0), 0u) << lines[0];
    EXPECT_EQ(wintest::childText(w, kHostCount), "25");
    EXPECT_EQ(wintest::childText(w, kOwner), "monitor");

    // Each pass starts from the key the one before left: 1 to 10, 11 to 20, then 21 to 25 with the
    // end line, which makes six lines. At the end of the table the start returns to 1.
    const struct {
        size_t lines;
        const char* next;
        const char* firstLine;
    } pages[] = {{10, "11", " Synptcs-00-01-01\t  1    "},
                 {10, "21", " Synptcs-00-01-0A\t  11   "},
                 {6, "1", " Synptcs-00-01-14\t  21   "}};
    SetDlgItemText(w, kStart, "1");
    for (const auto& p : pages) {
        lines = page(w, nullptr, "10");
        ASSERT_EQ(lines.size(), p.lines) << p.next;
        EXPECT_EQ(lines[0].rfind(p.firstLine, 0), 0u) << lines[0];
        EXPECT_EQ(wintest::childText(w, kStart), p.next);
        // Each page selects its first line anew.
        EXPECT_EQ(SendDlgItemMessage(w, kList, LB_GETCURSEL, 0, 0), 0);
        EXPECT_TRUE(wintest::enabled(wintest::child(w, kRefresh)));
    }
    EXPECT_EQ(lines.back(), kEndLine) << "the last page ends the table";
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(HostTable, PagesInAddressOrderFromTheAddressGiven) {
    HWND w = open(twentyFiveHosts());
    ASSERT_NE(w, 0);
    // Changing the order also resets the start field, since an index is no valid start for the
    // other order.
    wintest::command(w, kByAddress);
    EXPECT_EQ(wintest::childText(w, kStart), "00-00-00-00-00-00");
    EXPECT_EQ(wintest::childText(w, kStartLabel), "Start at Addr:");
    // The checked order again changes nothing.
    SetDlgItemText(w, kStart, "00-00-00-00-00-01");
    wintest::command(w, kByAddress);
    EXPECT_EQ(wintest::childText(w, kStart), "00-00-00-00-00-01");

    // By address, the host created fifth comes first, and the column after the address still shows
    // its creation number 5. The first page takes it and the hosts ending in 01 to 09, so the next
    // key ends in 0A.
    const struct {
        size_t lines;
        const char* next;
        const char* firstLine;
    } pages[] = {{10, "00-00-81-00-01-0A", "00-00-00-00-00-01\t  5    "},
                 {10, "00-00-81-00-01-14", " Synptcs-00-01-0A\t  11   "},
                 {6, "00-00-00-00-00-00", " Synptcs-00-01-14\t  21   "}};
    for (const auto& p : pages) {
        auto lines = page(w, nullptr, "10");
        ASSERT_EQ(lines.size(), p.lines) << p.next;
        EXPECT_EQ(lines[0].rfind(p.firstLine, 0), 0u) << lines[0];
        EXPECT_EQ(wintest::childText(w, kStart), p.next);
        // Only the last page reaches the end of the table.
        if (p.lines == 6)
            EXPECT_EQ(lines.back(), kEndLine);
    }
    // A start between two hosts begins at the next one.
    auto lines = page(w, "00-00-00-00-00-02", "1");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(" Synptcs-00-01-01", 0), 0u) << lines[0];
    EXPECT_EQ(wintest::childText(w, kStart), "00-00-81-00-01-02");
    // Back to creation order: the start field starts again at 1.
    wintest::command(w, kByCreation);
    EXPECT_EQ(wintest::childText(w, kStart), "1");
    EXPECT_EQ(wintest::childText(w, kStartLabel), "Start at Index:");
    EXPECT_TRUE(wintest::boxes().empty());
}

// The buttons change how later lines are written, not those already listed, so each case needs a
// Refresh. The vendor form is one character shorter than the literal one and gets a space in
// front, which keeps the columns aligned.
TEST_F(HostTable, VendorAndLiteralShowTheAddressOfTheLinesAddedAfterwards) {
    HWND w = open(twentyFiveHosts());
    ASSERT_NE(w, 0);
    wintest::command(w, kByAddress);
    const struct {
        int button;
        const char* line;
    } cases[] = {{kLiteral, "08-00-20-12-34-56\t  25   "}, {kVendor, " --Sun---12-34-56\t  25   "}};
    for (const auto& c : cases) {
        wintest::command(w, c.button);
        EXPECT_TRUE(IsDlgButtonChecked(w, c.button));
        // A fetch of one from the host's own address makes it the first line.
        const auto lines = page(w, "08-00-20-12-34-56", "1");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
    }
}

// A count above 500 is cut and written back. With a count of nothing, the first usable row already
// finds the page full: no line is added and that row's key becomes the start, here 5 again. Text
// that is no number acts as 0 but stays in the field.
TEST_F(HostTable, TheFetchCountIsCappedAndAFetchOfNothingOnlyMovesTheStart) {
    HWND w = open(twentyFiveHosts());
    ASSERT_NE(w, 0);
    const struct {
        const char* fetch;
        const char* fetchAfter;
        size_t lines; // end line included
        const char* startAfter;
    } cases[] = {
        {"600", "500", 22, "1"}, // hosts 5 to 25 and the end line
        {"0", "0", 0, "5"},
        {"many", "many", 0, "5"},
    };
    for (const auto& c : cases) {
        const auto lines = page(w, "5", c.fetch);
        EXPECT_EQ(lines.size(), c.lines) << c.fetch;
        EXPECT_EQ(wintest::childText(w, kFetch), c.fetchAfter) << c.fetch;
        EXPECT_EQ(wintest::childText(w, kStart), c.startAfter) << c.fetch;
        EXPECT_TRUE(wintest::enabled(wintest::child(w, kRefresh))) << c.fetch;
    }
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(HostTable, AStartThatIsNoAddressIsLeftForCorrection) {
    HWND w = open();
    ASSERT_NE(w, 0);
    wintest::command(w, kByAddress);
    // Taken after the change of order, so only reads caused by the bad starts would raise it.
    const size_t walks = hostWalks();
    // A wrong digit, an empty field, and a valid address with text behind it: the whole field must
    // be an address.
    for (const char* start : {"00-00-zz-00-00-01", "", "00-00-00-00-00-01 and more"}) {
        wintest::clearBoxes();
        page(w, start, "10");
        ASSERT_EQ(wintest::boxes().size(), 1u) << start;
        EXPECT_EQ(wintest::boxes()[0].text, "Enter the address in the form 00-00-00-00-00-00.");
        // The text stays as typed, so the user can correct it.
        EXPECT_EQ(wintest::childText(w, kStart), start);
        EXPECT_TRUE(wintest::enabled(wintest::child(w, kRefresh)));
    }
    EXPECT_EQ(hostWalks(), walks) << "nothing is read from a start that is no address";
}

TEST_F(HostTable, AnAddressThatIsNoMacIsPassedOver) {
    HWND list = openHostList();
    ASSERT_NE(list, 0);
    // The hostile hub adds a seven-byte address after the four hosts.
    ASSERT_NE(hub.control("hostile on").find("ok"), std::string::npos);
    HWND w = view(list, false);
    ASSERT_NE(w, 0);
    for (int order : {kByCreation, kByAddress}) {
        wintest::command(w, order);
        // In creation order the start is set to 1 by hand, because pressing the order already
        // checked does not reset it. In address order the change of order has just set the zero
        // address.
        const auto lines = page(w, order == kByCreation ? "1" : nullptr, "200");
        // Four hosts and the end line: the odd address adds no line and does not end the page
        // early.
        ASSERT_EQ(lines.size(), 5u) << order;
        EXPECT_EQ(lines.back(), kEndLine) << order;
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].find("EE"), std::string::npos) << lines[i];
    }
    hub.control("hostile off");
}

TEST_F(HostTable, ASilentCollectorShowsOneBoxAndTheWindowStaysUsable) {
    NoRetries once;
    HWND w = open();
    ASSERT_NE(w, 0);
    SetDlgItemText(w, kStart, "1");
    // Two reads fail at once but must share one box.
    pressWhileSilent(w, {kRefresh}); // the page and the control read fail
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Reception Failure.");
    for (int id : {kRefresh, kByAddress, kByCreation, kVendor, kLiteral})
        EXPECT_TRUE(wintest::enabled(wintest::child(w, id))) << id;
    hub.control("silent off");
    // Start and fetch are given again, so the page does not depend on what the failed one left.
    auto lines = page(w, "1", "200");
    EXPECT_EQ(lines.size(), 5u) << "the next Refresh reads again";
}

// One Refresh runs two reads, the page and the control row. The end of one must not be taken for
// the end of the other.
TEST_F(HostTable, TheEndOfTheControlReadDoesNotEndThePage) {
    HWND w = open(twentyFiveHosts());
    ASSERT_NE(w, 0);
    SetDlgItemText(w, kStart, "1");
    SetDlgItemText(w, kFetch, "10");
    // Not pumped yet, so both reads are still under way when the message below arrives.
    wintest::command(w, kRefresh);
    // The control read ends (here: refused) while the page is still read.
    wintest::send(w, 2124, 500, LPARAM(LONG(2)));
    EXPECT_FALSE(wintest::enabled(wintest::child(w, kRefresh))) << "the page goes on";
    wintest::pumpUntilIdle();
    const auto lines = listLines(w, kList);
    EXPECT_EQ(lines.size(), 10u);
    // Ten hosts were listed from 1, so the page finished normally in spite of the failed control
    // read.
    EXPECT_EQ(wintest::childText(w, kStart), "11") << "the next page's key, not the table's start";
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Reception Failure.");
}

TEST_F(HostTable, ThePictureOfTheHostTable) {
    HWND list = openHostList(twentyFiveHosts());
    ASSERT_NE(list, 0);
    // Must come before the window opens, because the counters shown are those read at that moment.
    ASSERT_TRUE(hub.advanceMs(90000)); // some traffic to show
    HWND w = view(list, false);
    ASSERT_NE(w, 0);
    ASSERT_EQ(listLines(w, kList).size(), 26u);
    picture(w, "rmon-hosts.png");
}

} // namespace
