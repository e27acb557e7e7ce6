// The host and matrix control list window against the simulated hub: the
// rows of its interface, their creation and removal checked in the hub's
// PDU record, refused sets and a silent collector.
#include "collector.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace collectortest;

// Both prefixes stop after the entry and its dot, so a test appends column and row: "6.4" is the
// status of row 4. The two control tables number these columns alike (2 data source, 5 owner, 6
// status), which lets one loop test both sides with the same expected strings.
const char kHostColumns[] = "1.3.6.1.2.1.16.4.1.1.";
const char kMatrixColumns[] = "1.3.6.1.2.1.16.6.1.1.";

// Rows 1 and 3 collect on interface 1, row 2 on interface 2, in both tables.
const char kRows[] = "hostcontrol index=2 source=2 owner=monitor\n"
                     "hostcontrol index=3 source=1 owner=other\n"
                     "matrixcontrol index=2 source=2 owner=monitor\n"
                     "matrixcontrol index=3 source=1 owner=other\n";

// One side of the window, as a test drives it.
struct SideCase {
    // Added to the failure messages, since the same expectation runs once for each side.
    const char* name;
    // Control ids in the list window: the side's list box, then its four buttons.
    int list, view, create, remove, refresh;
    // Used both to pick this side's sets out of the record and to name its objects to the hub.
    const char* columns;
};
// A loop over these runs the host side and then the matrix side, in most tests in the same window
// and against the same hub. The second pass therefore starts with the record and the boxes of the
// first, which is why the tests count sets before each press and clear the boxes where they count
// them.
const SideCase kSideCases[] = {
    {"host", kHostList, kHostView, kHostCreate, kHostDelete, kHostRefresh, kHostColumns},
    {"matrix", kMatrixList, kMatrixView, kMatrixCreate, kMatrixDelete, kMatrixRefresh, kMatrixColumns},
};

// The tests press a button as a user would, pump until the requests have run, then compare three
// views of the result: the lines of the list, the boxes shown and the sets the hub received. The
// hub's record is what proves the order of the sets, which the window itself does not show.
class HostList : public CollectorTest {
protected:
    // The expected strings begin at the column, as in "6.4=INTEGER:2": the prefix passed here is
    // not part of them.
    std::vector<std::string> sets(const char* columns) { return received(hub.record(), "SetRequest", columns); }
    // The sets added since a count was taken with sets() for the same columns. The record is read
    // anew and the first entries are dropped: with 4 before and 8 now, the last four remain. A
    // count taken with another prefix could exceed the size and make the range invalid.
    std::vector<std::string> newSets(const char* columns, size_t before) {
        auto all = sets(columns);
        return {all.begin() + long(before), all.end()};
    }
};

// The argument 1 opens the second interface: the window names "Ethernet segment 2" and lists the
// row with source=2. Rows 1 and 3 lie on the other interface and must be missing on both sides.
TEST_F(HostList, ListsOnlyTheRowsOfItsInterfaceAndEnablesEachSide) {
    HWND list = openHostList(defaultScenarioWith(kRows), 1);
    ASSERT_NE(list, 0);
    EXPECT_EQ(wintest::text(list), "RMON Host Table List");
    EXPECT_EQ(wintest::childText(list, 9), "Ethernet segment 2");
    for (const SideCase& side : kSideCases) {
        // Two hosts on the interface: two hosts, two pairs.
        EXPECT_EQ(listLines(list, side.list), (std::vector<std::string>{"2\t2\tmonitor"})) << side.name;
        // The first row is selected without a click, so View and Delete have a row to act on as
        // soon as the list is filled.
        EXPECT_EQ(SendDlgItemMessage(list, side.list, LB_GETCURSEL, 0, 0), 0) << side.name;
        for (int id : {side.view, side.create, side.remove, side.refresh})
            EXPECT_TRUE(wintest::enabled(wintest::child(list, id))) << side.name << " " << id;
    }
    EXPECT_TRUE(wintest::boxes().empty());
}

// The new row is built in the order the RMON status column asks for: createRequest (2), data
// source, owner, and valid (1) last. The agent thus starts to collect only when the row is
// complete.
TEST_F(HostList, CreateSendsEachSetAtTheFreeIndexOnceTheOneBeforeWasTaken) {
    HWND list = openHostList(defaultScenarioWith(kRows), 1);
    ASSERT_NE(list, 0);
    for (const SideCase& side : kSideCases) {
        // Taken for each side just before its press, so the sets compared below are those of this
        // one creation.
        const size_t before = sets(side.columns).size();
        wintest::command(list, side.create);
        wintest::pumpUntilIdle();
        const auto sent = newSets(side.columns, before);
        // Rows 1 to 3 are taken, also those of the other interface.
        ASSERT_EQ(sent.size(), 4u) << side.name << "\n" << hub.record();
        EXPECT_EQ(sent[0], "6.4=INTEGER:2") << side.name;
        // rfind with position 0 tests for a prefix: it can match at the very start and nowhere
        // else.
        EXPECT_EQ(sent[1].rfind("2.4=", 0), 0u) << sent[1];
        // The data source is an object identifier, ifIndex of interface 2, and not the bare number
        // 2. Only its presence is checked.
        EXPECT_NE(sent[1].find("1.3.6.1.2.1.2.2.1.1.2"), std::string::npos) << sent[1];
        EXPECT_EQ(sent[2].rfind("5.4=", 0), 0u) << sent[2];
        EXPECT_NE(sent[2].find("VELMO KESTRIN - "), std::string::npos) << side.name << ": the console owns its rows";
        // Valid must come last: sent earlier, it would activate a row that still lacks its source
        // or owner.
        EXPECT_EQ(sent[3], "6.4=INTEGER:1") << side.name;
        // The list is read again after the last set without a press of Refresh, so the new row
        // stands below row 2.
        const auto lines = listLines(list, side.list);
        ASSERT_EQ(lines.size(), 2u) << side.name;
        EXPECT_EQ(lines[1].rfind("4\t2\tVELMO KESTRIN - ", 0), 0u) << lines[1];
        // Asked of the hub itself, so the row is proved to exist on the agent and not just in the
        // list's lines.
        EXPECT_NE(hub.value(std::string(side.columns) + "6.4").find("1"), std::string::npos) << side.name;
    }
    EXPECT_TRUE(wintest::boxes().empty());
}

// Deletion is a single set of the status to invalid (4). Row 2 is the selected one because it is
// the only row of this interface.
TEST_F(HostList, DeleteSendsInvalidForTheSelectedRowAndListsAgain) {
    HWND list = openHostList(defaultScenarioWith(kRows), 1);
    ASSERT_NE(list, 0);
    for (const SideCase& side : kSideCases) {
        const size_t before = sets(side.columns).size();
        wintest::command(list, side.remove);
        wintest::pumpUntilIdle();
        // The whole vector is compared, so a second set, or one to another row, fails as well.
        EXPECT_EQ(newSets(side.columns, before), (std::vector<std::string>{"6.2=INTEGER:4"})) << side.name;
        // Rows 1 and 3 still exist on the agent but belong to the other interface, so the list
        // read after the deletion is empty.
        EXPECT_TRUE(listLines(list, side.list).empty()) << side.name;
        // Nothing left to view or delete; a new row can still be made.
        EXPECT_FALSE(wintest::enabled(wintest::child(list, side.view))) << side.name;
        EXPECT_FALSE(wintest::enabled(wintest::child(list, side.remove))) << side.name;
        EXPECT_TRUE(wintest::enabled(wintest::child(list, side.create))) << side.name;
        // Refresh needs no selection, so an empty list leaves it enabled.
        EXPECT_TRUE(wintest::enabled(wintest::child(list, side.refresh))) << side.name;
    }
    EXPECT_TRUE(wintest::boxes().empty());
}

// The list closed while the sets of a new row wait for the agent: the row
// it claimed goes with it, withdrawn, instead of staying claimed on the
// agent until it ages out.
TEST_F(HostList, ClosingTheListInTheMiddleOfACreateWithdrawsTheClaimedRow) {
    // Lives to the end of the test. A repeated owner set could otherwise enter the record and
    // upset the counts of 3 and 4 below.
    NoRetries once;
    HWND list = openHostList(defaultScenarioWith(kRows), 1);
    ASSERT_NE(list, 0);
    wintest::setSocketPatience(100); // the owner's set is not answered
    for (const SideCase& side : kSideCases) {
        SCOPED_TRACE(side.name);
        // The first pass destroys the list, so the second opens a new one from the interfaces
        // window. The matrix side then starts from a fresh walk.
        if (!wintest::exists(list)) {
            wintest::command(interfaces, kIfHosts);
            wintest::pumpUntilIdle();
            list = wintest::findTopLevel("RMONHostList");
            ASSERT_NE(list, 0);
        }
        // Column 5 is the owner. With its set unanswered, the creation stops after the status and
        // the data source were taken and before valid is sent: exactly the state in which a row is
        // claimed but incomplete.
        ASSERT_EQ(hub.control(std::string("ignore ") + side.columns + "5"), "ok");
        const size_t before = sets(side.columns).size();
        wintest::command(list, side.create);
        wintest::pumpUntilIdle();
        // Status, data source and owner have gone out; the fourth set waits for the owner's
        // answer. This proves that the list really closes in the middle of the creation.
        ASSERT_EQ(newSets(side.columns, before).size(), 3u) << hub.record();
        // Must come before the clock is advanced: otherwise the owner's set would time out while
        // the list is still open, which is a different path.
        DestroyWindow(list);
        wintest::advance(2500); // the owner's set times out; what was sent after it goes out
        wintest::pumpUntilIdle();
        hub.control("ignore none");
        // Counted from the same mark as above, so the first three sets appear again and the
        // withdrawal is the fourth.
        const auto sent = newSets(side.columns, before);
        ASSERT_EQ(sent.size(), 4u) << hub.record();
        EXPECT_EQ(sent[0], "6.4=INTEGER:2");
        EXPECT_EQ(sent[2].rfind("5.4=", 0), 0u) << "the owner, unanswered";
        // Invalid (4) stands where a finished creation would have sent valid (1).
        EXPECT_EQ(sent[3], "6.4=INTEGER:4");
        // noSuchName is the SNMPv1 answer for an object that does not exist, so the status of row
        // 4 is gone and not merely changed.
        EXPECT_NE(hub.get(std::string(side.columns) + "6.4").find("noSuchName"), std::string::npos)
            << "no row is left claimed";
    }
    wintest::restoreSocketPatience();
    // The streamed text is evaluated only when the expectation fails, so boxes()[0] is read only
    // if there is a box.
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxes()[0].text;
}

// The default scenario leaves index 2 free. The status set claims row 2, the data source is
// refused, and the next set is already the withdrawal: neither owner nor valid is sent, so there
// are three sets and not four.
TEST_F(HostList, ARefusedDataSourceShowsOneBoxWithdrawsTheRowAndLeavesTheSideUsable) {
    HWND list = openHostList();
    ASSERT_NE(list, 0);
    for (const SideCase& side : kSideCases) {
        // Without this the matrix pass would find the host side's box too and count two.
        wintest::clearBoxes();
        // Column 2 is the data source. The status column stays settable, so both the claim and the
        // withdrawal get through.
        ASSERT_NE(hub.control(std::string("refuse ") + side.columns + "2").find("ok"), std::string::npos);
        const size_t before = sets(side.columns).size();
        wintest::command(list, side.create);
        wintest::pumpUntilIdle();
        const auto sent = newSets(side.columns, before);
        ASSERT_EQ(sent.size(), 3u) << side.name << "\n" << hub.record();
        EXPECT_EQ(sent[0], "6.2=INTEGER:2");
        EXPECT_EQ(sent[1].rfind("2.2=", 0), 0u);
        EXPECT_EQ(sent[2], "6.2=INTEGER:4") << "the half-made row is withdrawn";
        ASSERT_EQ(wintest::boxes().size(), 1u) << side.name;
        EXPECT_EQ(wintest::boxes()[0].text, "Set Failed.");
        // The row that was there before is still listed, and the withdrawn row 2 does not appear
        // beside it.
        EXPECT_EQ(listLines(list, side.list).size(), 1u) << side.name;
        EXPECT_TRUE(wintest::enabled(wintest::child(list, side.create))) << side.name;
        EXPECT_TRUE(wintest::enabled(wintest::child(list, side.view))) << side.name;
    }
    hub.control("refuse none");
}

TEST_F(HostList, ASilentCollectorShowsOneBoxAndCreatesNothing) {
    // Keeps each failing request to one try.
    NoRetries once;
    HWND list = openHostList();
    ASSERT_NE(list, 0);
    // Both sides read again and both fail: one box tells it.
    pressWhileSilent(list, {kHostRefresh, kMatrixRefresh});
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Reception Failure.");
    // Create and Refresh stay enabled so the user can try again. View is disabled because the
    // failed read left no row to select.
    for (const SideCase& side : kSideCases) {
        EXPECT_TRUE(wintest::enabled(wintest::child(list, side.create))) << side.name;
        EXPECT_TRUE(wintest::enabled(wintest::child(list, side.refresh))) << side.name;
        EXPECT_FALSE(wintest::enabled(wintest::child(list, side.view))) << side.name;
    }
    // A probe without an answer says nothing about the index: no row is made.
    const size_t before = sets(kHostColumns).size();
    wintest::command(list, kHostCreate);
    // The button is disabled while the probe is out, so its return marks the end of the attempt.
    // The bound of ten steps lets the test end even if it never comes back; the last expectation
    // on the button then fails.
    for (int i = 0; i < 10 && !wintest::enabled(wintest::child(list, kHostCreate)); ++i)
        wintest::advance(5000);
    // Sets are counted rather than requests in general, because the probe itself is a read and may
    // appear in the record.
    EXPECT_EQ(sets(kHostColumns).size(), before);
    EXPECT_TRUE(wintest::enabled(wintest::child(list, kHostCreate)));
    // The hub stayed silent through both the refresh and the creation above.
    hub.control("silent off");
}

// Opens both tables from one list, then closes the list to show that neither window depends on it.
TEST_F(HostList, ViewOpensTheTablesOfTheSelectedRows) {
    HWND list = openHostList(defaultScenarioWith(kRows), 1);
    ASSERT_NE(list, 0);
    // The second argument picks the side: false presses for the host table, true for the matrix.
    HWND hosts = view(list, false);
    ASSERT_NE(hosts, 0);
    EXPECT_EQ(wintest::text(hosts), "RMON Hosts");
    EXPECT_EQ(listLines(hosts, 6).size(), 3u) << "two hosts and the end line";
    HWND matrix = view(list, true);
    ASSERT_NE(matrix, 0);
    EXPECT_EQ(wintest::text(matrix), "RMON Matrix");
    EXPECT_EQ(listLines(matrix, 7).size(), 3u) << "two pairs and the end line";
    // They live on when the list closes.
    wintest::command(list, 2);
    // Lets the closing finish before the three windows are looked at.
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(list));
    EXPECT_TRUE(wintest::exists(hosts));
    EXPECT_TRUE(wintest::exists(matrix));
    EXPECT_TRUE(wintest::boxes().empty());
}

} // namespace

namespace {

using namespace collectortest;

// The list was walked when it opened and took index 2 for free. Create must therefore ask the
// agent about that index again before it claims it; trusting the walk would overwrite the other
// manager's row.
TEST_F(HostList, AnIndexTakenSinceTheWalkIsToldAndNotTakenOver) {
    HWND list = openHostList();
    ASSERT_NE(list, 0);
    const struct {
        int create, listId;
        const char* status; // the status column of row 2
        const char* box;
    } cases[] = {
        {kHostCreate, kHostList, "1.3.6.1.2.1.16.4.1.1.6.2", "HostTable Create Failed"},
        {kMatrixCreate, kMatrixList, "1.3.6.1.2.1.16.6.1.1.6.2", "MatrixTable Create Failed"},
    };
    for (const auto& c : cases) {
        wintest::clearBoxes();
        // Another manager claims the free index after the list was walked.
        ASSERT_EQ(hub.set(std::string(c.status) + " i 2").find("Error"), std::string::npos) << c.status;
        // Counted after the other manager's claim, so that set cannot be mistaken for one of the
        // window's. The prefix is the whole status object of row 2, the first thing a creation
        // would set.
        const size_t before = received(hub.record(), "SetRequest", c.status).size();
        wintest::command(list, c.create);
        wintest::pumpUntilIdle();
        ASSERT_EQ(wintest::boxes().size(), 1u) << c.box;
        EXPECT_EQ(wintest::boxes()[0].text, c.box);
        EXPECT_EQ(received(hub.record(), "SetRequest", c.status).size(), before) << "no set of its own";
        // The attempt is over, so the side can be used again.
        EXPECT_TRUE(wintest::enabled(wintest::child(list, c.create)));
    }
}

// Fails the first to the sixth allocation in turn while a window opens. A window either opens or
// is refused with a box, and at least one failure for each class must lead to a refusal.
TEST_F(HostList, EachWindowThatCannotGetItsMemoryIsNotOpened) {
    HWND list = openHostList();
    ASSERT_NE(list, 0);
    const struct {
        const char* cls;
        HWND opener;
        int button;
    } windows[] = {
        {"RMONHostList", interfaces, kIfHosts},
        {"RMONHost", list, kHostView},
        {"RMONMatrix", list, kMatrixView},
    };
    for (const auto& w : windows) {
        // Counts the rounds in which the window did not open.
        int refused = 0;
        for (int nth = 1; nth <= 6; ++nth) {
            SCOPED_TRACE(std::string(w.cls) + " " + std::to_string(nth));
            wintest::clearBoxes();
            // A window of the same class may already be open: the list stays open while another
            // RMONHostList is requested. Only windows missing from this snapshot count as opened.
            std::vector<HWND> before = wintest::topLevelWindows();
            wintest::failNthAllocation(nth);
            wintest::command(w.opener, w.button);
            wintest::pumpUntilIdle();
            // Zero turns the failure off before the test allocates for its own strings and
            // vectors.
            wintest::failNthAllocation(0);
            bool opened = false;
            for (HWND top : wintest::topLevelWindows())
                if (std::find(before.begin(), before.end(), top) == before.end() &&
                    wintest::className(top) == w.cls) {
                    opened = true;
                    // Closes only the new window, so that the next round starts from the same set
                    // and the openers stay alive.
                    DestroyWindow(top);
                }
            wintest::pumpUntilIdle();
            if (opened)
                continue;
            ++refused;
            ASSERT_FALSE(wintest::boxes().empty());
            // The last box is compared because others may have been shown before it.
            EXPECT_EQ(wintest::boxes().back().text, "Can't create another window.");
        }
        // Guards the loop itself: if no failure ever hit the opening, each round would pass
        // without testing a refusal.
        EXPECT_GE(refused, 1) << w.cls;
    }
}

} // namespace

namespace {

using namespace collectortest;

// The probe and the collector with communities of their own.
std::string ownCommunities() {
    // The communities are swapped in the text of the default scenario, so everything else about
    // its hosts and rows stays as the other tests know it.
    std::string text = defaultScenarioWith("");
    const struct {
        const char *from, *to;
    } swaps[] = {{"descr=\"RMON probe\" ro=public rw=private", "descr=\"RMON probe\" ro=probe-ro rw=probe-rw"},
                 {"descr=\"Host and matrix collector\" ro=public rw=private",
                  "descr=\"Host and matrix collector\" ro=coll-ro rw=coll-rw"}};
    for (const auto& s : swaps) {
        // Each search text includes the description, because both agents have the same "ro=public
        // rw=private". A text that is not found leaves the scenario unchanged.
        size_t at = text.find(s.from);
        if (at != std::string::npos)
            text.replace(at, std::strlen(s.from), s.to);
    }
    return text;
}

// Walks, a creation and both table windows are run first, then the hub's record is searched for
// all requests to the two groups.
TEST_F(HostList, EveryRequestOfTheHostWindowsGoesToTheCollectorWithItsCommunity) {
    HWND list = openHostList(ownCommunities());
    ASSERT_NE(list, 0);
    ASSERT_EQ(listLines(list, kHostList).size(), 1u) << "the collector answers the list's walks";
    wintest::command(list, kHostCreate);
    wintest::pumpUntilIdle();
    ASSERT_EQ(listLines(list, kHostList).size(), 2u);
    ASSERT_NE(view(list, false), 0);
    ASSERT_NE(view(list, true), 0);
    size_t requests = 0;
    std::istringstream in(hub.record());
    for (std::string line; std::getline(in, line);) {
        // The leading space ties the match to the start of an object identifier, and the final dot
        // keeps a group such as 16.40 from matching 16.4.
        const bool collector = line.find(" 1.3.6.1.2.1.16.4.") != std::string::npos ||
                               line.find(" 1.3.6.1.2.1.16.6.") != std::string::npos;
        // Answers are skipped: only what the hub received shows which community the windows used.
        if (!collector || line.find(" received ") == std::string::npos)
            continue;
        ++requests;
        // Reads are held to the read-write community too, not just the sets.
        EXPECT_NE(line.find("community=\"coll-rw\""), std::string::npos) << line;
    }
    // If the filter matched nothing, the loop above would pass without one comparison.
    EXPECT_GT(requests, 20u);
    EXPECT_TRUE(wintest::boxes().empty());
}

} // namespace

namespace {

using namespace collectortest;

// The list is opened before the hub turns hostile, so the overlong values first arrive with the
// Refresh in the loop.
TEST_F(HostList, OverlongOwnersAreCutAndOverlongDataSourcesMatchNoInterface) {
    HWND list = openHostList();
    ASSERT_NE(list, 0);
    // The hostile hub serves owners of 300 characters, and after row 1 a
    // row 2 whose data source has 60 subidentifiers.
    ASSERT_NE(hub.control("hostile on").find("ok"), std::string::npos);
    for (const SideCase& side : kSideCases) {
        wintest::command(list, side.refresh);
        wintest::pumpUntilIdle();
        const auto lines = listLines(list, side.list);
        ASSERT_EQ(lines.size(), 1u) << side.name;
        EXPECT_EQ(lines[0].rfind("1\t", 0), 0u) << lines[0];
        // Finding 131 letters but not 132 fixes the cut exactly: 131 of the 300 characters are
        // shown.
        EXPECT_NE(lines[0].find("\t" + std::string(131, 'O')), std::string::npos) << side.name;
        EXPECT_EQ(lines[0].find(std::string(132, 'O')), std::string::npos) << side.name << ": cut to its field";
        // Row 2 is not listed but its index is taken.
        const size_t before = received(hub.record(), "SetRequest", side.columns).size();
        wintest::command(list, side.create);
        wintest::pumpUntilIdle();
        const auto sent = received(hub.record(), "SetRequest", side.columns);
        // Stops the test before sent[before] could reach past the end.
        ASSERT_GT(sent.size(), before) << side.name;
        // Index 2 would be chosen if only listed rows were counted; the walk must remember every
        // index it passes.
        EXPECT_EQ(sent[before], "6.3=INTEGER:2") << side.name;
    }
    hub.control("hostile off");
}

} // namespace
