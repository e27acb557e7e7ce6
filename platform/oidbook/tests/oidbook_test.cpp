/*
 * Tests the text conversions and the database calls, through both the oidbook functions and the
 * OIDBOOK entry points. The conversions between texts and arcs need no database; the other tests
 * make one in a temporary folder beside the dictionary that SetUp() writes. Lookups name no task,
 * so what they find depends on which database is open or chosen at that moment, and the order of
 * opening, closing and choosing in each test is part of what it checks.
 */
#include "oidbook.h"
#include "profile.h"

#include <gtest/gtest.h>
#include <tempdir.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Arcs = std::vector<uint32_t>;

class OidbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = tmp_.str();
        dict_ = dir_ + "/MYMIBS.DBD";
        // Only the dictionary is written here; the data file beside it appears when a test opens
        // the database with initialise.
        std::ofstream(dict_, std::ios::binary) << std::string("V3.00\x1A", 6) << std::string(810, '\0');
    }
    void TearDown() override {
        // The chosen path belongs to the process and would outlive this test's folder.
        oidbook::setDatabasePath("");
    }
    testkit::TempDir tmp_{"oidbook_test"};
    std::string dir_, dict_;
};

TEST(OidbookText, ConvertsTheWayTheDatabaseDoes) {
    struct Case {
        const char* text;
        bool ok;
        Arcs arcs;
    } cases[] = {
        {"1.3.6.1.2.1", true, {1, 3, 6, 1, 2, 1}},
        {"1..3", true, {1, 0, 3}},
        {"4294967295", true, {4294967295u}},
        {"4294967296", false, {}},
        {"1.3.x", false, {}},
        {"", false, {}},
        {"...", false, {}},
        {"1.3.6.1 ", false, {}},
    };
    for (const auto& c : cases) {
        Arcs out;
        EXPECT_EQ(oidbook::textToOid(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.arcs) << c.text;
            // "1..3" is the one accepted text that does not come back unchanged: its empty arc is
            // written out as 0.
            EXPECT_EQ(oidbook::oidToText(out), std::string(c.text) == "1..3" ? "1.0.3" : c.text);
        }
    }
    // One arc and 47 more make 48, one above the limit.
    std::string many = "1";
    for (int i = 0; i < 47; ++i)
        many += ".1";
    Arcs out;
    EXPECT_FALSE(oidbook::textToOid(many, out)) << "48 arcs do not fit OID_CODE";

    int32_t oid[48] = {3, 1, 3, 6};
    char text[200];
    EXPECT_EQ(OIDBOOKOIDTOTEXT(text, oid), 5);
    EXPECT_STREQ(text, "1.3.6");
    oid[0] = 0;
    EXPECT_EQ(OIDBOOKOIDTOTEXT(text, oid), 0);
    EXPECT_STREQ(text, "");
    // In full this would be 47 arcs of 10 digits and 46 dots, 516 characters, so the text has to
    // be cut at 191.
    int32_t big[48] = {47};
    for (int i = 1; i <= 47; ++i)
        big[i] = -1; // 4294967295 each: longer than 191 characters
    EXPECT_EQ(OIDBOOKOIDTOTEXT(text, big), 191);
    EXPECT_EQ(std::strlen(text), 191u);
}

TEST_F(OidbookTest, NewDatabaseGetsTheSmiNodesLinked) {
    VistaTask task;
    ASSERT_EQ(OIDBOOKOPENDB(dir_.c_str(), "MYMIBS.DBD", "MibForge", "s", 1, &task), 0);
    EXPECT_TRUE(fs::exists(dir_ + "/MYMIBS.d01"));

    oidbook::Node internet, mgmt, enterprises;
    ASSERT_TRUE(oidbook::findByName("internet", internet));
    EXPECT_EQ(internet.oid, (Arcs{1, 3, 6, 1}));
    EXPECT_EQ(internet.flags, oidbook::kFlagChild);
    ASSERT_TRUE(oidbook::findByName("mgmt", mgmt));
    // The flags are compared whole: mgmt has directory on its left and experimental on its right,
    // and no Child bit because nothing lies below it yet.
    EXPECT_EQ(mgmt.flags, oidbook::kFlagParent | oidbook::kFlagLeft | oidbook::kFlagRight);
    ASSERT_TRUE(oidbook::findByName("enterprises", enterprises));
    EXPECT_EQ(enterprises.oid, (Arcs{1, 3, 6, 1, 4, 1}));

    // Walk internet's children along the right links: directory .. private.
    unsigned char buf[vista::kMibInfoSize];
    oidbook::MibInfo info;
    info.setName("directory");
    info.pack(buf);
    // The name key is read from its place inside the packed image, hence the offset. The record
    // found becomes the current one, which d_recread() then reads.
    ASSERT_EQ(d_keyfind(vista::NAME, buf + vista::kNameOffset, &task, 0), 0);
    std::vector<std::string> names;
    // The bound lets a chain linked into a ring end with a wrong list instead of looping for ever.
    // Each turn makes the right neighbour current so that the next d_recread() reads it.
    for (int guard = 0; guard < 10; ++guard) {
        ASSERT_EQ(d_recread(buf, &task, 0), 0);
        info.unpack(buf);
        names.push_back(info.name);
        if (!(info.flags & oidbook::kFlagRight))
            break;
        ASSERT_EQ(d_crset(&info.right, &task, 0), 0);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"directory", "mgmt", "experimental", "private"}));

    std::string name, rest;
    // The longest known prefix is enterprises with 6 of the 8 arcs; the remaining 64999 and 3 come
    // back as "64999.3".
    ASSERT_TRUE(oidbook::oidToName({1, 3, 6, 1, 4, 1, 64999, 3}, name, rest));
    EXPECT_EQ(name, "enterprises");
    EXPECT_EQ(rest, "64999.3");
    Arcs arcs;
    ASSERT_TRUE(oidbook::nameToOid("mgmt.1.1", arcs));
    EXPECT_EQ(arcs, (Arcs{1, 3, 6, 1, 2, 1, 1}));
    EXPECT_FALSE(oidbook::nameToOid("nosuchname", arcs));
    OIDBOOKCLOSEDB(&task);
}

TEST_F(OidbookTest, ClosedDatabaseIsReadThroughTheChosenPath) {
    VistaTask task;
    ASSERT_EQ(oidbook::open(dict_, vista::OpenMode::Shared, true, &task), 0);
    oidbook::close(&task);
    oidbook::Node node;
    // Closing the task leaves nothing for the lookup to read, although the file is still on disk.
    EXPECT_FALSE(oidbook::findByName("private", node)) << "no database chosen and no default";
    oidbook::setDatabasePath(dict_);
    EXPECT_TRUE(oidbook::findByName("private", node));
    int32_t oid[48];
    // The answer is the arc count: private is 1.3.6.1.4, so 5.
    EXPECT_EQ(OIDBOOKNAMETOOID(oid, "private"), 5);
    char n[64], r[192];
    EXPECT_EQ(OIDBOOKTEXTTONAME("1.3.6.1.4.1.7", n, r), 1);
    EXPECT_STREQ(n, "enterprises");
    EXPECT_STREQ(r, "7");
    EXPECT_EQ(OIDBOOKTEXTTONAME("2.1", n, r), 0);

    oidbook::setDatabasePath("");
    // DefaultDataPath of the platform's ini file, which WIN.INI names.
    setenv("HUBDESK_WINDIR", dir_.c_str(), 1);
    // The section and key names are spelled in other cases than the code asks for, which checks
    // that case does not matter.
    std::ofstream(dir_ + "/WIN.INI") << "[OpenView]\nOVINISTRING=" << dir_ << "/ov.ini\n";
    std::ofstream(dir_ + "/ov.ini") << "[openview]\ndefaultdatapath=" << dir_ << "\n";
    EXPECT_EQ(oidbook::defaultDictionaryPath(), dir_ + "/DBMIB.DBD");
    std::string renamed = dir_ + "/DBMIB.DBD";
    // Both files are renamed, since the data file is looked for under the dictionary's base name.
    fs::rename(dict_, renamed);
    fs::rename(dir_ + "/MYMIBS.d01", dir_ + "/DBMIB.d01");
    EXPECT_TRUE(oidbook::findByName("internet", node)) << "the default database of DefaultDataPath";
    // Left set, it would point later tests at a folder that is gone.
    unsetenv("HUBDESK_WINDIR");
}

TEST_F(OidbookTest, ExclusiveOpenWorksBesideAReaderAndInitialiseEmpties) {
    VistaTask reader, writer;
    ASSERT_EQ(oidbook::open(dict_, vista::OpenMode::Shared, true, &reader), 0);
    ASSERT_EQ(OIDBOOKOPENDB(dir_.c_str(), "MYMIBS.DBD", "MibForge", "x", 0, &writer), 0);
    oidbook::MibInfo extra;
    extra.setName("mib-2");
    extra.setOid(std::string("1.3.6.1.2.1"));
    unsigned char buf[vista::kMibInfoSize];
    extra.pack(buf);
    ASSERT_EQ(d_fillnew(vista::MIB_INFO, buf, &writer, 0), 0);
    OIDBOOKCLOSEDB(&writer);
    oidbook::Node node;
    // With the writer closed, the reader is the task still open, so this lookup shows that it sees
    // a record stored through another task.
    EXPECT_TRUE(oidbook::findByName("mib-2", node));
    oidbook::close(&reader);

    VistaTask again;
    // The reader was closed before this exclusive open, so the lookups below go through the
    // emptied database.
    ASSERT_EQ(oidbook::open(dict_, vista::OpenMode::Exclusive, true, &again), 0);
    EXPECT_FALSE(oidbook::findByName("mib-2", node)) << "initialise starts over";
    EXPECT_TRUE(oidbook::findByName("internet", node));
    oidbook::close(&again);

    std::ofstream(dir_ + "/BAD.DBD") << "not a dictionary";
    VistaTask bad;
    EXPECT_NE(OIDBOOKOPENDB(dir_.c_str(), "BAD.DBD", "MibForge", "s", 0, &bad), 0);
    EXPECT_NE(OIDBOOKOPENDB(dir_.c_str(), "MISSING.DBD", "MibForge", "s", 0, &bad), 0);
}

// A lost data file is never taken for an empty database: only an open
// that initialises makes one.
TEST_F(OidbookTest, MissingOrEmptyDataFileIsRefusedNotMadeAnew) {
    std::string data = dir_ + "/MYMIBS.d01";
    for (bool empty : {false, true}) {
        // In the second round this removes the database made at the end of the first.
        fs::remove(data);
        if (empty)
            std::ofstream(data).flush();
        for (const char* mode : {"s", "x"}) {
            VistaTask task;
            EXPECT_EQ(OIDBOOKOPENDB(dir_.c_str(), "MYMIBS.DBD", "MibForge", mode, 0, &task), vista::S_NOFILE)
                << (empty ? "empty" : "missing") << " file, mode " << mode;
            EXPECT_FALSE(vista::isOpen(&task));
            // A refused open leaves the disk as it was: a missing file stays missing and an empty
            // one keeps its 0 bytes.
            EXPECT_EQ(fs::exists(data), empty);
            if (empty)
                EXPECT_EQ(fs::file_size(data), 0u);
        }
        // The same state is accepted once initialise is 1, so the refusals above came from that
        // argument and not from the dictionary.
        VistaTask made;
        ASSERT_EQ(OIDBOOKOPENDB(dir_.c_str(), "MYMIBS.DBD", "MibForge", "s", 1, &made), 0);
        oidbook::Node node;
        EXPECT_TRUE(oidbook::findByName("internet", node));
        OIDBOOKCLOSEDB(&made);
    }
}

} // namespace
