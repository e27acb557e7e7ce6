/*
 * Deletes branches from a test database and compares text dumps taken before and after. Each test
 * starts from the tree of wideModule, and cut() opens that database, runs deleteSubtree and closes
 * it again, so the dumps see only what reached the disk. The tests cover the order of deletion,
 * the links of the neighbours, and a cut that fails or is cancelled, which must change nothing.
 * The free space probe is shared by the whole process and is put back after each test.
 */
#include "cut.h"
#include "diskfree.h"
#include "fixture.h"

namespace {

using mibtest::MibTest;

// Keeps every status line, which names each run as it is deleted.
class StatusPanel : public mibforge::HeadlessPanel {
public:
    using HeadlessPanel::HeadlessPanel;
    // Records the text first and then passes it on, so the base panel still behaves as usual.
    void setStatus(const std::string& text) override {
        statuses.push_back(text);
        HeadlessPanel::setStatus(text);
    }
    std::vector<std::string> statuses;
};

// 60 siblings under "wide", the 30th stored first so that the parent's
// CHILD_ADDRESS is not its leftmost child, one of them with a child, and
// neighbours on both sides of "wide".
std::string wideModule() {
    std::string body = "other OBJECT IDENTIFIER ::= { enterprises 98 }\n"
                       "wide OBJECT IDENTIFIER ::= { enterprises 99 }\n"
                       "after OBJECT IDENTIFIER ::= { enterprises 100 }\n"
                       "s30 OBJECT IDENTIFIER ::= { wide 30 }\n";
    // Skips 30, which was defined above; a second definition would be refused as a duplicate.
    for (int i = 1; i <= 60; ++i)
        if (i != 30)
            body += "s" + std::to_string(i) + " OBJECT IDENTIFIER ::= { wide " + std::to_string(i) + " }\n";
    body += "leafA OBJECT IDENTIFIER ::= { s30 1 }\n";
    return mibtest::module(body);
}

class CutTest : public MibTest {
protected:
    void SetUp() override {
        MibTest::SetUp();
        ASSERT_TRUE(compile(wideModule())) << askedTexts();
    }
    void TearDown() override {
        // A probe set by one test would otherwise still answer in the next.
        mibforge::setFreeSpaceProbe(nullptr);
        MibTest::TearDown();
    }

    int cut(const std::vector<uint32_t>& oid, StatusPanel& panel, int failWrite = 0) {
        mibforge::Messages messages(&panel);
        messages.setDatabase(dict_);
        VistaTask task;
        // EXPECT and not ASSERT, since a fatal assert cannot be used in a function that returns a
        // value.
        EXPECT_EQ(oidbook::open(dict_, vista::OpenMode::Exclusive, false, &task), 0);
        // Armed after the open, so that the count starts with the writes of the cut. 0 means no
        // failure.
        if (failWrite)
            vista::failNthWrite(&task, failWrite);
        int result = mibforge::deleteSubtree(&task, &messages, oid, dict_);
        oidbook::close(&task);
        return result;
    }
    std::string line(const std::string& oidText) {
        std::string all = "\n" + dump();
        // The line break in front lets the first line match like the others, and the blank behind
        // keeps "1.3.6.1.4.1.99" from matching "1.3.6.1.4.1.99.30". An identifier that is not
        // found gives an empty text.
        size_t at = all.find("\n" + oidText + " ");
        return at == std::string::npos ? "" : all.substr(at + 1, all.find('\n', at + 1) - at - 1);
    }
};

const std::vector<uint32_t> kWide = {1, 3, 6, 1, 4, 1, 99};

TEST_F(CutTest, ABranchOfSixtySiblingsGoesInRunsOfTwentyFiveAndItsNeighboursAreRelinked) {
    StatusPanel panel;
    ASSERT_EQ(cut(kWide, panel), 1) << askedTexts();
    // Children go before their parents, so leafA comes first. The sixty siblings follow in runs
    // that start at s1, s26 and s51, the last with ten records, and each status names the first
    // record of its run.
    EXPECT_EQ(panel.statuses, (std::vector<std::string>{"Now deleting branch:<leafA>.", "Now deleting branch:<s1>.",
                                                         "Now deleting branch:<s26>.",
                                                         "Now deleting branch:<s51>."}));
    for (const char* gone : {"wide", "s1", "s30", "s60", "leafA"})
        EXPECT_FALSE(has(gone)) << gone;
    EXPECT_TRUE(has("other"));
    EXPECT_TRUE(has("after"));
    EXPECT_NE(line("1.3.6.1.4.1.98").find("right=1.3.6.1.4.1.100"), std::string::npos) << line("1.3.6.1.4.1.98");
    EXPECT_NE(line("1.3.6.1.4.1.100").find("left=1.3.6.1.4.1.98"), std::string::npos) << line("1.3.6.1.4.1.100");
    EXPECT_EQ(dump().find("1.3.6.1.4.1.99"), std::string::npos) << "no record of the branch is left";
}

// s30 was stored first, so wide names it as its child. Cutting it must hand that link to s29 and
// join s29 and s31 to each other, or the remaining siblings could no longer be reached.
TEST_F(CutTest, CuttingTheChildTheParentNamesMovesItToTheLeftSibling) {
    StatusPanel panel;
    ASSERT_NE(line("1.3.6.1.4.1.99").find("child=1.3.6.1.4.1.99.30"), std::string::npos);
    ASSERT_EQ(cut({1, 3, 6, 1, 4, 1, 99, 30}, panel), 1);
    EXPECT_NE(line("1.3.6.1.4.1.99").find("child=1.3.6.1.4.1.99.29"), std::string::npos) << line("1.3.6.1.4.1.99");
    EXPECT_NE(line("1.3.6.1.4.1.99.29").find("right=1.3.6.1.4.1.99.31"), std::string::npos);
    EXPECT_NE(line("1.3.6.1.4.1.99.31").find("left=1.3.6.1.4.1.99.29"), std::string::npos);
    EXPECT_FALSE(has("leafA"));
    EXPECT_TRUE(has("s29"));
}

// The cases share one database, and each needs the branch that the one before failed to delete.
// The two later failures strike after deleting has begun, so an equal dump shows that the work
// already done was undone. A cancel is the user's own choice and brings up no message.
TEST_F(CutTest, AFailedOrCancelledCutLeavesTheDatabaseAsItWas) {
    struct Case {
        const char* what;
        uint64_t freeKb;
        long cancelAtPump;
        int failWrite;
        const char* message;
    } cases[] = {
        {"low disk space", 129, 0, 0, "Disk space too low to safely continue."},
        {"cancel half way", 1 << 20, 40, 0, nullptr},
        {"a failed delete", 1 << 20, 0, 30, "Database update failed - terminating processes."},
    };
    for (const auto& c : cases) {
        std::string before = dump();
        // A copy for the lambda to capture by value, since the probe stays installed after this
        // pass of the loop ends.
        uint64_t freeKb = c.freeKb;
        mibforge::setFreeSpaceProbe([freeKb](const std::string&, uint64_t* kb) {
            *kb = freeKb;
            return true;
        });
        mibforge::HeadlessPanel::Options options;
        options.cancelAtPump = c.cancelAtPump;
        StatusPanel panel(options);
        EXPECT_EQ(cut(kWide, panel, c.failWrite), 0) << c.what;
        EXPECT_EQ(dump(), before) << c.what;
        if (c.message) {
            ASSERT_FALSE(panel.asked().empty()) << c.what;
            EXPECT_EQ(panel.asked().back().title, c.message) << c.what;
        } else {
            EXPECT_TRUE(panel.asked().empty()) << c.what;
        }
    }
}

// 150 characters fill two segments of 65 and a third with 20; "stays" takes one. described hangs
// below s30 and goes with the branch, while kept hangs below other and must keep its segment.
TEST_F(CutTest, ACutTakesTheDescriptionsOfTheBranchWithIt) {
    ASSERT_TRUE(compile(mibtest::module("described OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory\n"
                                        "  DESCRIPTION \"" + std::string(150, 'd') + "\"\n"
                                        "  ::= { s30 2 }\n"
                                        "kept OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory\n"
                                        "  DESCRIPTION \"stays\" ::= { other 1 }\n")))
        << askedTexts();
    // Opens and closes the database on each call, because cut() needs it exclusively in between.
    auto segments = [this] {
        VistaTask task;
        EXPECT_EQ(oidbook::open(dict_, vista::OpenMode::Shared, false, &task), 0);
        int n = 0;
        for (int s = d_recfrst(vista::MIB_DESCRIPTION, &task, 0); s == 0; s = d_recnext(vista::MIB_DESCRIPTION, &task, 0))
            ++n;
        oidbook::close(&task);
        return n;
    };
    ASSERT_EQ(segments(), 4) << "three segments of 65 characters and one";
    StatusPanel panel;
    ASSERT_EQ(cut(kWide, panel), 1);
    EXPECT_EQ(segments(), 1);
    EXPECT_TRUE(has("kept"));
}

// An unknown identifier answers 0, the same as a failed cut.
TEST_F(CutTest, ANodeNotInTheDatabaseCutsNothing) {
    StatusPanel panel;
    std::string before = dump();
    EXPECT_EQ(cut({1, 3, 6, 1, 4, 1, 12345}, panel), 0);
    EXPECT_EQ(dump(), before);
}

TEST(FreeSpace, TheRealProbeAnswersForATemporaryFolder) {
    // Passing nullptr brings back the real probe. It is given the path of a file, and a folder
    // that does not exist makes it answer false.
    mibforge::setFreeSpaceProbe(nullptr);
    uint64_t kb = 0;
    ASSERT_TRUE(mibforge::freeKilobytes("/tmp/x.dbd", &kb));
    EXPECT_GT(kb, 0u);
    EXPECT_FALSE(mibforge::freeKilobytes("/no/such/folder/x.dbd", &kb));
}

} // namespace
