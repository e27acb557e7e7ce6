/*
 * Exercises the vista record store through its d_ calls, on a database file made afresh in a
 * temporary directory for each test. Records are built as raw byte images, stored with d_fillnew
 * and found again by key, by address or by walking a set. The calls share state held in the task:
 * a find, a fill or d_crset chooses the current record, and d_setor takes a set's owner from it,
 * so the order of calls matters. Some tests fork children that open the same path, to check
 * locking and what a process leaves behind when it dies.
 */
#include "vista.h"

#include <gtest/gtest.h>
#include <tempdir.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace {

namespace fs = std::filesystem;
using Image = std::array<unsigned char, vista::kMibInfoSize>;

// Stores the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void putLong(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
// The top byte is widened to unsigned before its shift, since as an int a value of 0x80 or more
// would move into the sign bit.
uint32_t getLong(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Lays out a record as the store takes it: the arc count, the arcs from offset 4, then name and
// parent at their own offsets. {1, 3, 6, 1} puts 4 at offset 0 and the arcs at 4, 8, 12 and 16.
// The rest stays zero. The same image serves as a search key, passed whole for OID_CODE or from
// kNameOffset for the name keys.
Image makeImage(std::initializer_list<uint32_t> arcs, const char* name, DB_ADDR parent = 0) {
    Image im{};
    putLong(im.data(), static_cast<uint32_t>(arcs.size()));
    int i = 1;
    for (uint32_t a : arcs)
        putLong(im.data() + 4 * i++, a);
    std::strncpy(reinterpret_cast<char*>(im.data()) + vista::kNameOffset, name, 63);
    putLong(im.data() + vista::kParentOffset, parent);
    return im;
}

// Holds one exclusively opened database per test. TearDown closes it before tmp_ is destroyed, and
// tests that close task_ midway open it again before they end.
class VistaTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = tmp_.str();
        path_ = dir_ + "/DBMIB.d01";
        // The file does not exist yet at this point; this is the one open that passes the extra
        // true.
        ASSERT_EQ(vista::open(path_.c_str(), vista::OpenMode::Exclusive, &task_, true), vista::S_OKAY);
    }
    void TearDown() override {
        vista::close(&task_);
    }
    // Relies on d_fillnew making the new record current, which is how d_crget gets its address.
    // The record stays current afterwards, so a caller that needs another one must call d_crset
    // first.
    DB_ADDR add(const Image& im) {
        EXPECT_EQ(d_fillnew(vista::MIB_INFO, im.data(), &task_, 0), vista::S_OKAY);
        DB_ADDR a = 0;
        EXPECT_EQ(d_crget(&a, &task_, 0), vista::S_OKAY);
        return a;
    }
    // Answers the status of a lookup by name, S_OKAY or S_NOTFOUND, and not a number of records.
    int count(const char* name) {
        Image key = makeImage({}, name);
        return d_keyfind(vista::NAME, key.data() + vista::kNameOffset, &task_, 0);
    }
    testkit::TempDir tmp_{"vista_test"};
    std::string dir_, path_;
    VistaTask task_;
};

TEST_F(VistaTest, KeysFindRecordsAndRefuseDuplicates) {
    DB_ADDR root = add(makeImage({1, 3, 6, 1}, "internet"));
    DB_ADDR a = add(makeImage({1, 3, 6, 1, 2}, "ifEntry", root));
    DB_ADDR b = add(makeImage({1, 3, 6, 1, 3}, "ifEntry", a));
    EXPECT_NE(a, b);
    // Address 0 is what makeImage writes for a record without a parent, so no real record may have
    // it.
    EXPECT_NE(root, 0u);

    // Same OID, or same name under one parent: refused, nothing written.
    EXPECT_EQ(d_fillnew(vista::MIB_INFO, makeImage({1, 3, 6, 1, 2}, "other", root).data(), &task_, 0),
              vista::S_DUPLICATE);
    // The OID is new here, so the refusal can come only from the pair "ifEntry" and root, which a
    // already holds.
    EXPECT_EQ(d_fillnew(vista::MIB_INFO, makeImage({1, 3, 6, 1, 9}, "ifEntry", root).data(), &task_, 0),
              vista::S_DUPLICATE);

    // NAME gives the first of the duplicates; UNIQUE_NAME tells them apart.
    Image key = makeImage({}, "ifEntry", b);
    // The key carries b as parent, which neither ifEntry has, yet a is found: the parent plays no
    // part in NAME.
    ASSERT_EQ(d_keyfind(vista::NAME, key.data() + vista::kNameOffset, &task_, 0), vista::S_OKAY);
    DB_ADDR found = 0;
    d_crget(&found, &task_, 0);
    EXPECT_EQ(found, a);
    Image uk = makeImage({}, "ifEntry", a);
    // With a as parent the match must be b, the ifEntry stored under a.
    ASSERT_EQ(d_keyfind(vista::UNIQUE_NAME, uk.data() + vista::kNameOffset, &task_, 0), vista::S_OKAY);
    d_crget(&found, &task_, 0);
    EXPECT_EQ(found, b);

    // OID_CODE ignores stray bytes past the count.
    Image ok = makeImage({1, 3, 6, 1, 3}, "");
    // The count and five arcs fill bytes 0 to 23; this value lands at byte 40, beyond what the
    // count covers.
    putLong(ok.data() + 4 * 10, 77);
    ASSERT_EQ(d_keyfind(vista::OID_CODE, ok.data(), &task_, 0), vista::S_OKAY);
    Image read{};
    ASSERT_EQ(d_recread(read.data(), &task_, 0), vista::S_OKAY);
    EXPECT_STREQ(reinterpret_cast<char*>(read.data()) + vista::kNameOffset, "ifEntry");
    EXPECT_EQ(getLong(read.data() + vista::kParentOffset), a);

    EXPECT_EQ(count("nothing"), vista::S_NOTFOUND);
    DB_ADDR bad = 0x00FFFFF0;
    EXPECT_EQ(d_crset(&bad, &task_, 0), vista::S_NOTFOUND);
    EXPECT_EQ(d_keyfind(5, key.data(), &task_, 0), vista::S_INVALID);
    // The last argument picks the database within the task; only number 0 is open.
    EXPECT_EQ(d_recfrst(vista::MIB_INFO, &task_, 1), vista::S_DBCLOSED);
}

TEST_F(VistaTest, SetsKeepInsertionOrderAndDeleteCleansUp) {
    DB_ADDR root = add(makeImage({1, 3, 6, 1}, "internet"));
    DB_ADDR kids[3];
    for (int i = 0; i < 3; ++i) {
        std::string n = "kid" + std::to_string(i);
        // The last arcs run 5, 4, 3 while the kids are added, so a set sorted by OID would come
        // out in the reverse of insertion order.
        kids[i] = add(makeImage({1, 3, 6, 1, static_cast<uint32_t>(5 - i)}, n.c_str(), root));
        // Connecting takes four steps: make root current, make it the set's owner, make the kid
        // current again, then connect it. Without the second d_crset root itself would be the
        // record to connect.
        ASSERT_EQ(d_crset(&root, &task_, 0), 0);
        ASSERT_EQ(d_setor(vista::SIBLINGS, &task_, 0), 0);
        ASSERT_EQ(d_crset(&kids[i], &task_, 0), 0);
        ASSERT_EQ(d_connect(vista::SIBLINGS, &task_, 0), 0);
    }
    // The last kid is still current and already connected, so a second connect is refused.
    EXPECT_EQ(d_connect(vista::SIBLINGS, &task_, 0), vista::S_ISMEMBER);

    // Two description segments on kid1.
    ASSERT_EQ(d_crset(&kids[1], &task_, 0), 0);
    ASSERT_EQ(d_setor(vista::DESCRIPTIONS, &task_, 0), 0);
    for (const char* seg : {"first", "second"}) {
        char buf[vista::kDescriptionSize] = {};
        std::strcpy(buf, seg);
        ASSERT_EQ(d_fillnew(vista::MIB_DESCRIPTION, buf, &task_, 0), 0);
        // No d_crset is needed here, because d_fillnew has just made the segment current while
        // kid1 stays the owner.
        ASSERT_EQ(d_connect(vista::DESCRIPTIONS, &task_, 0), 0);
    }

    ASSERT_EQ(d_crset(&root, &task_, 0), 0);
    ASSERT_EQ(d_setor(vista::SIBLINGS, &task_, 0), 0);
    DB_ADDR seen[4] = {};
    int n = 0;
    // The bound of 4 keeps a walk that does not end from overrunning seen, and one member too many
    // still shows up as a wrong n.
    for (int s = d_findfm(vista::SIBLINGS, &task_, 0); s == 0 && n < 4; s = d_findnm(vista::SIBLINGS, &task_, 0))
        d_crget(&seen[n++], &task_, 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(seen[0], kids[0]);
    EXPECT_EQ(seen[2], kids[2]);

    // Deleting kid1 removes it from the set and takes its segments along.
    ASSERT_EQ(d_crset(&kids[1], &task_, 0), 0);
    ASSERT_EQ(d_delete(&task_, 0), 0);
    EXPECT_EQ(d_crget(&seen[3], &task_, 0), vista::S_NOCR);
    // The two segments of kid1 were the only descriptions in the file, so finding none shows that
    // both went with it.
    EXPECT_EQ(d_recfrst(vista::MIB_DESCRIPTION, &task_, 0), vista::S_NOTFOUND);
    ASSERT_EQ(d_crset(&root, &task_, 0), 0);
    ASSERT_EQ(d_setor(vista::SIBLINGS, &task_, 0), 0);
    n = 0;
    for (int s = d_findfm(vista::SIBLINGS, &task_, 0); s == 0 && n < 4; s = d_findnm(vista::SIBLINGS, &task_, 0))
        ++n;
    EXPECT_EQ(n, 2);
    // The freed name can be used again; the freed slot is not reused.
    DB_ADDR again = add(makeImage({1, 3, 6, 1, 4}, "kid1", root));
    EXPECT_GT(again, kids[2]);
}

// Puts both an insert and a change to an existing record in the transaction, since the abort has
// to undo either kind, on disk and in the keys.
TEST_F(VistaTest, AbortedTransactionLeavesTheFileAsItWas) {
    DB_ADDR root = add(makeImage({1, 3, 6, 1}, "internet"));
    std::ifstream before(path_, std::ios::binary);
    std::string bytesBefore((std::istreambuf_iterator<char>(before)), {});

    ASSERT_EQ(d_trbegin("ADD RECORD", &task_, 0), 0);
    EXPECT_EQ(d_trbegin("ADD RECORD", &task_, 0), vista::S_TRACTIVE);
    add(makeImage({1, 3, 6, 1, 2}, "mgmt", root));
    Image changed = makeImage({1, 3, 6, 1}, "renamed");
    // The add above left "mgmt" current; without this the rewrite would hit the new record instead
    // of root.
    ASSERT_EQ(d_crset(&root, &task_, 0), 0);
    ASSERT_EQ(d_recwrite(changed.data(), &task_, 0), 0);
    ASSERT_EQ(d_trabort(&task_, 0), 0);
    EXPECT_EQ(d_trend(&task_, 0), vista::S_TRNOTACT);

    std::ifstream after(path_, std::ios::binary);
    std::string bytesAfter((std::istreambuf_iterator<char>(after)), {});
    EXPECT_EQ(bytesBefore, bytesAfter);
    EXPECT_EQ(count("mgmt"), vista::S_NOTFOUND);
    EXPECT_EQ(count("internet"), vista::S_OKAY);
    // Opening again makes the lookups start from what the file holds rather than from the state of
    // the task that aborted.
    vista::close(&task_);
    ASSERT_EQ(vista::open(path_.c_str(), vista::OpenMode::Exclusive, &task_), vista::S_OKAY);
    EXPECT_EQ(count("mgmt"), vista::S_NOTFOUND);
    EXPECT_EQ(count("internet"), vista::S_OKAY);
}

TEST_F(VistaTest, ProcessDyingInATransactionLeavesNoTrace) {
    DB_ADDR root = add(makeImage({1, 3, 6, 1}, "internet"));
    // Closed before the fork because the child opens the file exclusively, which another process
    // holding it would prevent.
    vista::close(&task_);
    pid_t pid = fork();
    if (pid == 0) {
        VistaTask t;
        if (vista::open(path_.c_str(), vista::OpenMode::Exclusive, &t) != 0 || d_trbegin("ADD RECORD", &t, 0) != 0)
            _exit(1);
        for (uint32_t i = 1; i <= 50; ++i)
            d_fillnew(vista::MIB_INFO, makeImage({1, 3, 6, 1, i}, ("n" + std::to_string(i)).c_str(), root).data(), &t, 0);
        // _exit skips destructors, so t is not closed in an orderly way and the child does not
        // remove the temporary directory the parent still uses.
        _exit(0); // dies with the transaction open
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Status 0 shows that the child got its transaction open, so the missing names below are not
    // due to a failed start.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(vista::open(path_.c_str(), vista::OpenMode::Exclusive, &task_), vista::S_OKAY);
    EXPECT_EQ(count("n1"), vista::S_NOTFOUND);
    EXPECT_EQ(count("n50"), vista::S_NOTFOUND);
    EXPECT_EQ(count("internet"), vista::S_OKAY);
    // Committed work survives the same way.
    vista::close(&task_);
    pid = fork();
    if (pid == 0) {
        VistaTask t;
        if (vista::open(path_.c_str(), vista::OpenMode::Shared, &t) != 0 || d_trbegin("ADD RECORD", &t, 0) != 0)
            _exit(1);
        d_fillnew(vista::MIB_INFO, makeImage({1, 3, 6, 1, 2}, "mgmt", root).data(), &t, 0);
        _exit(d_trend(&t, 0) == 0 ? 0 : 1);
    }
    waitpid(pid, &status, 0);
    ASSERT_EQ(vista::open(path_.c_str(), vista::OpenMode::Exclusive, &task_), vista::S_OKAY);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(count("mgmt"), vista::S_OKAY);
}

TEST_F(VistaTest, FailedWriteIsReportedToTheCallback) {
    // Static because the callback is a lambda without captures, which can still reach static
    // variables; they are reset below as they outlive one run of the test.
    static int lastStatus, calls;
    lastStatus = calls = 0;
    vista::setCallback(&task_, [](int16_t status, int16_t, int16_t) {
        lastStatus = status;
        ++calls;
    });
    // Counting starts here: storing "a" passes as the first write and storing "b" fails as the
    // second.
    vista::failNthWrite(&task_, 2);
    add(makeImage({1}, "a"));
    EXPECT_EQ(d_fillnew(vista::MIB_INFO, makeImage({2}, "b").data(), &task_, 0), vista::S_IOERR);
    EXPECT_EQ(lastStatus, vista::S_IOERR);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(count("b"), vista::S_NOTFOUND);
}

TEST_F(VistaTest, ExclusiveOpenShutsOutOtherProcessesButNotThisOne) {
    VistaTask reader;
    ASSERT_EQ(vista::open(path_.c_str(), vista::OpenMode::Shared, &reader), vista::S_OKAY);
    add(makeImage({1, 3, 6, 1}, "internet"));
    Image key = makeImage({}, "internet");
    // The reader was opened before the record was added and still finds it, so tasks of one
    // process see each other's writes.
    EXPECT_EQ(d_keyfind(vista::NAME, key.data() + vista::kNameOffset, &reader, 0), vista::S_OKAY);
    vista::close(&reader);

    // Tries the open in a child, since a second open in this process would not be shut out. Exit
    // code 7 means locked, 0 opened and 1 some other failure.
    auto childOpen = [&](vista::OpenMode mode) {
        pid_t pid = fork();
        if (pid == 0) {
            VistaTask other;
            int s = vista::open(path_.c_str(), mode, &other);
            _exit(s == vista::S_LOCKED ? 7 : s == 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WEXITSTATUS(status);
    };
    EXPECT_EQ(childOpen(vista::OpenMode::Shared), 7);
    EXPECT_EQ(childOpen(vista::OpenMode::Exclusive), 7);
    vista::close(&task_);
    ASSERT_EQ(vista::open(path_.c_str(), vista::OpenMode::Shared, &task_), 0);
    EXPECT_EQ(childOpen(vista::OpenMode::Shared), 0);
    // Shared holders admit one another, but a single one is enough to keep an exclusive open out.
    EXPECT_EQ(childOpen(vista::OpenMode::Exclusive), 7);
}

TEST_F(VistaTest, ManyProcessesOpenOneDatabaseTogether) {
    add(makeImage({1, 3, 6, 1}, "internet"));
    vista::close(&task_);
    // Several programs reading the one MIB database start at the same
    // moment (a console, simulators, tests): every shared open must work.
    constexpr int kChildren = 8;
    pid_t pids[kChildren];
    for (pid_t& pid : pids) {
        pid = fork();
        if (pid == 0) {
            // Repeated opening and closing makes the children's opens overlap with others' closes,
            // 320 rounds in all. Exit code 1 tells of a failed open, 2 of a failed lookup.
            for (int i = 0; i < 40; ++i) {
                VistaTask t;
                if (vista::open(path_.c_str(), vista::OpenMode::Shared, &t) != vista::S_OKAY)
                    _exit(1);
                Image key = makeImage({}, "internet");
                int found = d_keyfind(vista::NAME, key.data() + vista::kNameOffset, &t, 0);
                vista::close(&t);
                if (found != vista::S_OKAY)
                    _exit(2);
            }
            _exit(0);
        }
    }
    for (pid_t pid : pids) {
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    ASSERT_EQ(vista::open(path_.c_str(), vista::OpenMode::Exclusive, &task_), vista::S_OKAY);
}

TEST_F(VistaTest, ForeignFileIsRefused) {
    std::string other = dir_ + "/OLD.d01";
    // The temporary stream is destroyed at the end of the statement, so the text is on file before
    // the open below.
    std::ofstream(other) << "this is not a database of ours, just some bytes of text";
    VistaTask t;
    EXPECT_EQ(vista::open(other.c_str(), vista::OpenMode::Shared, &t), vista::S_NOTDB);
    EXPECT_FALSE(vista::isOpen(&t));
}

// A reader never writes: its writes are refused as read-only, and it
// reads what is there.
TEST_F(VistaTest, ReadOnlyOpenReadsAndRefusesWrites) {
    DB_ADDR root = add(makeImage({1, 3, 6, 1}, "internet"));
    vista::close(&task_);
    VistaTask reader;
    ASSERT_EQ(vista::open(path_.c_str(), vista::OpenMode::ReadOnly, &reader), vista::S_OKAY);
    // Makes root current, so that the refused rewrite and delete below are due to the open mode
    // and not to a missing current record.
    EXPECT_EQ(d_crset(&root, &reader, 0), vista::S_OKAY);
    EXPECT_EQ(d_trbegin("ADD RECORD", &reader, 0), vista::S_READONLY);
    EXPECT_EQ(d_fillnew(vista::MIB_INFO, makeImage({1, 3, 6, 2}, "x").data(), &reader, 0), vista::S_READONLY);
    EXPECT_EQ(d_recwrite(makeImage({1, 3, 6, 1}, "y").data(), &reader, 0), vista::S_READONLY);
    EXPECT_EQ(d_delete(&reader, 0), vista::S_READONLY);
    vista::close(&reader);
    std::string missing = dir_ + "/NONE.d01";
    EXPECT_EQ(vista::open(missing.c_str(), vista::OpenMode::ReadOnly, &reader), vista::S_NOFILE);
    // A read-only open of a missing path must not create the file.
    EXPECT_FALSE(fs::exists(missing));
    ASSERT_EQ(vista::open(path_.c_str(), vista::OpenMode::Exclusive, &task_), vista::S_OKAY);
}

} // namespace
