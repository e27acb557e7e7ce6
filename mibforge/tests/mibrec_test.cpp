/*
 * Checks how the record layer turns text lines into linked database records. The fixture opens a
 * fresh database exclusively and hands the task to a record layer; add() builds and stores a line,
 * get() reads a record back by identifier, and addr() yields its database address for comparing
 * links. The tests cover sibling order, column parsing, refused lines, description segments and
 * rewrites. The layer and the helpers share one task and its current record, so the order of calls
 * matters.
 */
#include "fixture.h"

#include "mibrec.h"

#include <gtest/gtest.h>

namespace {

using namespace mibforge;

class RecordTest : public mibtest::MibTest {
protected:
    void SetUp() override {
        MibTest::SetUp();
        ASSERT_EQ(oidbook::open(dict_, vista::OpenMode::Exclusive, false, &task_), 0);
        layer_ = std::make_unique<RecordLayer>(&task_, nullptr);
    }
    // The layer works on the address of task_, so it goes first, then the task is closed, and the
    // base class destroys the pool last.
    void TearDown() override {
        layer_.reset();
        oidbook::close(&task_);
        MibTest::TearDown();
    }
    int add(const std::string& name, const std::string& anchor, const std::string& rel, const std::string& rest = "",
            const std::string& description = "") {
        // The first line carries the name, the anchor, the arcs below the anchor and the columns;
        // whatever follows the newline is the description.
        return layer_->addRecord(name + " " + anchor + " " + rel + " " + rest + "\n" + description);
    }
    MibInfo get(const std::string& oid) {
        MibInfo m;
        EXPECT_TRUE(m.setOid(oid));
        EXPECT_EQ(layer_->find(m, kFindOid), 1) << oid;
        return m;
    }
    DB_ADDR addr(const std::string& oid) {
        get(oid);
        // This reads the address of the current record, which the find inside get() has just set.
        // A database call placed between the two would make it answer for another record.
        DB_ADDR a = 0;
        d_crget(&a, &task_, 0);
        return a;
    }
    VistaTask task_;
    std::unique_ptr<RecordLayer> layer_;
};

TEST_F(RecordTest, NewNodeJoinsTheSiblingChainInArcOrder) {
    ASSERT_EQ(add("mib-2", "mgmt", ".1"), 1);
    ASSERT_EQ(add("system", "mgmt", ".1.1"), 1);
    ASSERT_EQ(add("sysObjectID", "mgmt", ".1.1.2", "ObjectID R Mandatory"), 1);
    ASSERT_EQ(add("sysContact", "mgmt", ".1.1.5", "DisplayString R-W Mandatory"), 1);
    // Noted while sysObjectID (arc 2) and sysContact (arc 5) are the children, to show below that
    // a lower arc stored later does not replace it.
    DB_ADDR firstChild = get("1.3.6.1.2.1.1").child;
    // Anchored at mib-2, 1.3.6.1.2.1 and .1.1 give 1.3.6.1.2.1.1.1, a child of the same system
    // node that the lines above reached from mgmt.
    ASSERT_EQ(add("sysDescr", "mib-2", ".1.1", "DisplayString R Mandatory"), 1);

    MibInfo descr = get("1.3.6.1.2.1.1.1");
    MibInfo objectId = get("1.3.6.1.2.1.1.2");
    MibInfo system = get("1.3.6.1.2.1.1");
    // The comparison is exact, so it also proves that no left flag is set: arc 1 has no lower
    // sibling here.
    EXPECT_EQ(descr.flags, kFlagParent | kFlagRight | kFlagRead | kFlagMandatory);
    EXPECT_EQ(descr.right, addr("1.3.6.1.2.1.1.2"));
    EXPECT_EQ(descr.parent, addr("1.3.6.1.2.1.1"));
    EXPECT_EQ(descr.types, 8);
    EXPECT_TRUE(objectId.flags & kFlagLeft);
    EXPECT_EQ(objectId.left, addr("1.3.6.1.2.1.1.1"));
    EXPECT_EQ(objectId.right, addr("1.3.6.1.2.1.1.5"));
    // The child link names the first record stored, not the lowest arc. Code that wants the
    // children in order has to walk left from it first, here from arc 2 to arc 1.
    EXPECT_EQ(system.child, firstChild) << "the first child stored stays the parent's child";
    EXPECT_EQ(firstChild, addr("1.3.6.1.2.1.1.2"));
    EXPECT_EQ(get("1.3.6.1.2.1.1.5").flags & (kFlagRead | kFlagWrite), kFlagRead | kFlagWrite);
}

// Arc 0 is a real arc and not a mark for "none", and 4294967295 must compare as unsigned: taken as
// a signed number it would be -1 and sort before 0.
TEST_F(RecordTest, ArcZeroAndTheLargestArcAreNeighboursToo) {
    ASSERT_EQ(add("zero", "private", ".0"), 1);
    ASSERT_EQ(add("top", "private", ".4294967295"), 1);
    ASSERT_EQ(add("three", "private", ".3"), 1);
    MibInfo zero = get("1.3.6.1.4.0"), three = get("1.3.6.1.4.3"), top = get("1.3.6.1.4.4294967295");
    // enterprises (arc 1) lies between 0 and 3.
    EXPECT_EQ(zero.right, addr("1.3.6.1.4.1"));
    EXPECT_EQ(get("1.3.6.1.4.1").left, addr("1.3.6.1.4.0"));
    EXPECT_EQ(three.left, addr("1.3.6.1.4.1"));
    EXPECT_EQ(three.right, addr("1.3.6.1.4.4294967295"));
    EXPECT_EQ(top.left, addr("1.3.6.1.4.3"));
    EXPECT_FALSE(top.flags & kFlagRight);
    EXPECT_FALSE(zero.flags & kFlagLeft);
}

TEST_F(RecordTest, ColumnsAreReadByTheirWordsNotTheirPlaces) {
    struct Case {
        const char* rel;
        const char* columns;
        uint16_t types;
        uint16_t flags;
    } cases[] = {
        {".21", "R Mandatory", 0, kFlagRead | kFlagMandatory},       // empty type column
        {".22", "Aggregate Mandatory", 10, kFlagMandatory},          // no access column
        {".23", "Integer R-W Obsolete", 2, kFlagRead | kFlagWrite | kFlagObsolete},
        {".24", "Counter R Depreciated", 4, kFlagRead | kFlagDeprecated},
        {".25", "OctetString W Optional", 7, kFlagWrite | kFlagOptional},
        {".26", "", 0, 0},
    };
    for (const auto& c : cases) {
        // Skipping the dot turns ".21" into the name n21. The names must differ, because one
        // parent refuses the same name twice.
        std::string name = std::string("n") + (c.rel + 1);
        ASSERT_EQ(add(name, "private", c.rel, c.columns), 1) << c.columns;
        MibInfo m = get(std::string("1.3.6.1.4") + c.rel);
        EXPECT_EQ(m.types, c.types) << c.columns;
        // The mask keeps access and status and leaves out the links. The row for .26 expects 0
        // although that node has a parent.
        EXPECT_EQ(m.flags & 0x30F, c.flags) << c.columns;
    }
}

TEST_F(RecordTest, RefusedLinesLeaveTheDatabaseAsItWas) {
    ASSERT_EQ(add("ifEntry", "private", ".7"), 1);
    // The data file is compared byte for byte, so even a refused line that wrote and then undid
    // something differently would show.
    std::string before = mibtest::readFile(dir_ + "/DBMIB.d01");
    struct Case {
        std::string line;
        const char* why;
    } cases[] = {
        {"again private .7 \n", "identifier already present"},
        {"ifEntry private .8 \n", "name twice under one parent"},
        {"orphan private .9.1 \n", "no parent"},
        {"lost nosuchanchor .1 \n", "anchor not in the database"},
        {"short private\n", "fewer than three words"},
        {"bad private .x \n", "identifier text does not convert"},
        {"long private .1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1 \n",
         "more than 47 arcs"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layer_->addRecord(c.line), 0) << c.why;
    // A write that fails half way through aborts the whole addition.
    vista::failNthWrite(&task_, 2);
    EXPECT_EQ(add("half", "private", ".10", "", "with a description"), 0);
    vista::failNthWrite(&task_, 0);
    EXPECT_EQ(mibtest::readFile(dir_ + "/DBMIB.d01"), before);
    // ifEntry under another parent is fine.
    EXPECT_EQ(add("ifEntry", "private", ".7.1"), 1);
}

// A node called internet placed below private still gets a parent link, so the name alone does not
// make a record the root.
TEST_F(RecordTest, RootIsKnownByItsIdentifierNotItsName) {
    ASSERT_EQ(add("internet", "private", ".99"), 1);
    MibInfo m = get("1.3.6.1.4.99");
    EXPECT_TRUE(m.flags & kFlagParent);
    EXPECT_EQ(m.parent, addr("1.3.6.1.4"));
    // Anchored at iso, the identifier runs from 1.
    ASSERT_EQ(add("iana", "iso", ".3.6.1.5"), 1);
    EXPECT_EQ(get("1.3.6.1.5").parent, addr("1.3.6.1"));
}

TEST_F(RecordTest, DescriptionsAreKeptInSegmentsOfSixtyFive) {
    // 130 is exactly two segments of 65. X is the last byte of the first and Y the first byte of
    // the second, so a byte lost or doubled at the seam changes the text.
    std::string text(130, 'd');
    text[64] = 'X';
    text[65] = 'Y';
    ASSERT_EQ(add("described", "private", ".50", "Integer R Mandatory", text), 1);
    oidbook::Node n;
    ASSERT_TRUE(oidbook::findByOid({1, 3, 6, 1, 4, 50}, n));
    EXPECT_EQ(n.description, text);
    EXPECT_EQ(get("1.3.6.1.4.50").descriptionSize, 130);
    int segments = 0;
    // This counts the description records of the whole database, which works because the node
    // above is the only one given a description. An exact multiple leaves no empty third segment.
    for (int s = d_recfrst(vista::MIB_DESCRIPTION, &task_, 0); s == 0; s = d_recnext(vista::MIB_DESCRIPTION, &task_, 0))
        ++segments;
    EXPECT_EQ(segments, 2);
}

TEST_F(RecordTest, WordReaderStopsAtADoubleDash) {
    const char* line = "  alpha \t be-ta gam--ma delta";
    std::vector<std::string> words;
    std::string w;
    // nextWord moves line forward itself. The single dash in be-ta stays in the word, while the
    // double dash ends the whole line, so neither "ma" nor "delta" is read.
    while (RecordLayer::nextWord(line, w))
        words.push_back(w);
    EXPECT_EQ(words, (std::vector<std::string>{"alpha", "be-ta", "gam"}));
}

TEST_F(RecordTest, PutRecordAnswersOneForEveryGoodWrite) {
    MibInfo root = get("1.3.6.1");
    EXPECT_EQ(layer_->putRecord(root), 1) << "a rewrite of the root, which has no parent";
    MibInfo mgmt = get("1.3.6.1.2");
    EXPECT_EQ(layer_->putRecord(mgmt), 1) << "already a member of its parent's set";
    // The copy keeps mgmt's name and takes a free identifier, so the name clash under the shared
    // parent is what refuses it.
    MibInfo dup = mgmt;
    dup.setOid(std::string("1.3.6.1.77"));
    EXPECT_EQ(layer_->putRecord(dup), 0) << "mgmt twice under internet";
}

} // namespace
