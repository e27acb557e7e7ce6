// Persistent values: their stored form, the store file, and restoring them.
#include <gtest/gtest.h>
#include <tempdir.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>
#include <string>

#include "agentcore/agent.h"
#include "helpers.h"

using namespace agentcore;
using namespace agentcore::testing;

namespace {

// The fixture owns a fresh folder, and its restarts imitate new processes by dropping the global
// table and store and loading again from that folder. The folder outlives each restart, so
// whatever a test reads back after one has come from the file. TearDown unloads the globals and
// puts the default settings back, because the next test in the same process uses the same objects.
struct PersistTest : ::testing::Test {
    void SetUp() override {
        dir = tmp_.str();
        restart();
    }
    void TearDown() override {
        PERSISTENT_OBJECTS().UNLOAD();
        NVRAM::FORGET_STORE();
        CONFIGURE(AGENTCORE_SETTINGS());
    }
    // What a new process does: read the store, restore the trap rows.
    void restart() { ASSERT_GE(restartWith(), 1); }
    // Returns the result of the load instead of asserting it, so that a test can expect a refused
    // or a damaged store, while restart() insists on at least 1. Memory is cleared before the
    // settings and the load; otherwise values from the earlier run could pass for restored ones.
    int16_t restartWith() {
        PERSISTENT_OBJECTS().UNLOAD();
        NVRAM::FORGET_STORE();
        AGENTCORE_SETTINGS s;
        s.storeDirectory = CFSTRING(dir.c_str());
        // Must match the community that the tests put in their set requests.
        s.writeCommunity = "private";
        CONFIGURE(s);
        // Empties the rows still in memory, so that a trap row found afterwards was restored and
        // not left over.
        TRAP_TABLE().NUKE();
        int16_t loaded = MORESOURCE::MAIN_INITIALIZE();
        EXPECT_EQ(MORESOURCE::INITIALIZE(), 1);
        return loaded;
    }
    std::string store() const { return dir + "/agentcore.nvram"; }
    // The error-status of a set of one integer.
    int32_t set(const char* name, int32_t value) {
        // The value goes through a whole agent pass, as a datagram from a manager would, so the
        // rollback and the saving of a set are exercised too. An error-status is zero or more,
        // which leaves -1 free to mean that there was not exactly one reply.
        FakeSocket requests;
        SNMPAGENT agent(&requests, nullptr, nullptr);
        requests.deliver(request(TAG_SET_REQUEST, "private", 5, {name}, {CFTV(CFINTEGER(value))}));
        agent.HANDLE_ONCE(0);
        return requests.sent.size() == 1 ? decode(requests.sent[0].bytes).status : -1;
    }
    // The saved value of a name, or -1.
    int32_t saved(const std::string& name) {
        // The last 1 of the prefix is the kind of the entry and the saved name follows it whole:
        // 1.3.6.1.4.1.64999.9.301.0 is read at
        // 1.3.6.1.4.1.64999.44.1.1.1.1.3.6.1.4.1.64999.9.301.0. Because -1 means absent, tests
        // that use this helper save no negative values.
        MIB_T mib;
        CFTV value;
        if (mib.GET(CFOID(("1.3.6.1.4.1.64999.44.1.1.1." + name).c_str()), value) != 1)
            return -1;
        return static_cast<int32_t>(CFINTEGER(value));
    }
    testkit::TempDir tmp_{"agentcore-store"};
    std::string dir;
};

// An integer whose sets are kept in the persistent object table.
class KeptInteger : public MO_INTEGER {
public:
    KeptInteger(const char* name, int32_t initial) : MO_INTEGER(CFOID(name), MO_READWRITE, CFINTEGER(initial)) {}
    // The base class stores the value and its result is dropped. The 2 returned in its place is
    // what sets this class apart from a plain MO_INTEGER and gets the value saved.
    int16_t MO_SET(const CFTV& value) override {
        MO_INTEGER::MO_SET(value);
        return 2;
    }
};

// A file that cannot be opened gives an empty string, so a caller that needs real contents has to
// check for that.
std::string bytesOf(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(StoredFormTest, KeyAndValueBytes) {
    uint8_t key[64];
    uint16_t keyLength = 0;
    ASSERT_EQ(POMIB::KEY_RECORD(CFOID("1.3.6.1.4.1.64999.9.1.0"), 1, key, keyLength), 1);
    // After two leading bytes comes the name in BER: tag 06, length 0b for eleven bytes, then 2b
    // for 1.3 (1*40+3). The arc 64999 takes three base-128 bytes, 83 fb 67, since 3*16384 +
    // 123*128 + 103 = 64999.
    EXPECT_EQ(Bytes(key, key + keyLength), hex("00 01 06 0b 2b 06 01 04 01 83 fb 67 09 01 00"));
    uint8_t value[2100];
    int16_t length = 0;
    ASSERT_EQ(POMIB::TV_TO_BUF(CFTV(CFINTEGER(258)), value, length), 1);
    // A type byte 01, then the number with its low byte first: 258 is 0x0102 and is stored as 02
    // 01 00 00.
    EXPECT_EQ(Bytes(value, value + length), hex("0102010000"));
    // These two lengths straddle the limit. A type byte and a two-byte count bring 2045 characters
    // to 2048 bytes, and one more character is refused.
    std::string s2045(2045, 's'), s2046(2046, 's');
    EXPECT_EQ(POMIB::TV_TO_BUF(CFTV(CFSTRING(s2045.c_str())), value, length), 1);
    EXPECT_EQ(POMIB::TV_TO_BUF(CFTV(CFSTRING(s2046.c_str())), value, length), rc::STORE_FAILURE);

    // A stored form whose counts disagree with its size is refused.
    CFTV back;
    // The first case is the sound form of 258 and the second lacks its last byte. The third counts
    // 5 characters but holds 3, and the fourth counts 3 four-byte arcs but holds 2. A leading 00
    // is no known type and has a result of its own, apart from forms that are cut short.
    struct Case { const char* bytes; int16_t result; } cases[] = {
        {"0102010000", 1}, {"01020100", rc::STORE_FAILURE}, {"020500616263", rc::STORE_FAILURE},
        {"0403000100000002000000", rc::STORE_FAILURE}, {"00", rc::STORED_TYPE}, {"0300", rc::STORE_FAILURE}};
    for (const auto& c : cases) {
        Bytes b = hex(c.bytes);
        EXPECT_EQ(POMIB::BUF_TO_TV(b.data(), static_cast<uint32_t>(b.size()), back), c.result) << c.bytes;
    }
    // A name whose key would not fit the key record.
    CFOID deep("1.3");
    // Each 100000 takes three bytes in base 128, so forty of them need 120 bytes, far more than
    // the 64 of the caller's array. The refusal has to come before anything is written past its
    // end.
    for (int i = 0; i < 40; ++i)
        deep.ADD_ID(100000);
    EXPECT_EQ(POMIB::KEY_RECORD(deep, 1, key, keyLength), rc::STORE_FAILURE);
}

TEST_F(PersistTest, SavedValuesAreReadableAndSurviveARestart) {
    POMIB& po = PERSISTENT_OBJECTS();
    // With 0 as the last argument a name that is not in the table yet is turned away; the same
    // call with 1 goes through.
    EXPECT_EQ(po.SAVE(CFOID("1.3.6.1.4.1.64999.9.301.0"), CFTV(CFINTEGER(7)), 0), rc::NO_ROOM);
    ASSERT_EQ(po.SAVE(CFOID("1.3.6.1.4.1.64999.9.301.0"), CFTV(CFINTEGER(7)), 1), 1);
    ASSERT_EQ(po.SAVE(CFOID("1.3.6.1.4.1.64999.9.302.0"), CFTV(CFSTRING("kept")), 1), 1);
    struct stat st {};
    // A save writes a temporary file that then takes the store's name, so after a finished save
    // the store exists and the temporary name is gone.
    EXPECT_EQ(stat((dir + "/agentcore.nvram").c_str(), &st), 0);
    EXPECT_NE(stat((dir + "/agentcore.nvram.tmp").c_str(), &st), 0);

    restart();
    MIB_T mib;
    CFOID name("1.3.6.1.4.1.64999.44.1.1");
    CFTV value;
    // GETNEXT replaces the name with the one it found, so the second call goes on from the first
    // entry. Entries come in key order, 301 before 302.
    ASSERT_EQ(mib.GETNEXT(name, value), 1);
    EXPECT_EQ(text(name), "1.3.6.1.4.1.64999.44.1.1.1.1.3.6.1.4.1.64999.9.301.0");
    EXPECT_EQ(static_cast<int32_t>(CFINTEGER(value)), 7);
    ASSERT_EQ(mib.GETNEXT(name, value), 1);
    EXPECT_STREQ(CFSTRING(value).TEXT(), "kept");
    // Kinds are bytes: an arc beyond 255 lies behind every entry.
    CFOID beyond("1.3.6.1.4.1.64999.44.1.1.256");
    EXPECT_EQ(mib.GETNEXT(beyond, value), rc::NO_SUCH_NAME);

    // A host object restores its saved value after registering.
    MO_INTEGER host(CFOID("1.3.6.1.4.1.64999.9.301"), MO_READWRITE, CFINTEGER(0));
    // The object starts at 0, so the 7 checked next can only have come from the store. The name
    // given here is the object's own, without the .0 under which the value was saved.
    EXPECT_EQ(po.RESTORE(CFOID("1.3.6.1.4.1.64999.9.301"), nullptr, 1), 1);
    EXPECT_EQ(static_cast<int32_t>(host), 7);

    EXPECT_EQ(po.REMOVE(CFOID("1.3.6.1.4.1.64999.9.301.0"), 1), 1);
    restart();
    CFOID first("1.3.6.1.4.1.64999.44.1.1");
    // With 301 removed, the first entry after the restart is 302, which shows that the removal
    // reached the file and not just the table in memory.
    ASSERT_EQ(mib.GETNEXT(first, value), 1);
    EXPECT_STREQ(CFSTRING(value).TEXT(), "kept");
}

TEST_F(PersistTest, TrapRowsAreSavedOnSetAndRestored) {
    FakeSocket requests;
    SNMPAGENT agent(&requests, nullptr, nullptr);
    requests.deliver(request(TAG_SET_REQUEST, "private", 1,
                             {"1.3.6.1.4.1.64999.1.52.2.1.1.2", "1.3.6.1.4.1.64999.1.52.2.1.3.2",
                              "1.3.6.1.4.1.64999.1.52.2.1.2.2"},
                             {CFTV(CFSTRING("trapcomm")), CFTV(CFIPADDRESS("127.0.0.1")), CFTV(CFINTEGER(1))}));
    agent.HANDLE_ONCE(0);
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(decode(requests.sent[0].bytes).status, 0);

    restart();
    // Rows are counted from 0 and instances from 1, so instance 2 is at index 1.
    SNMPTRAPTABLE::ROW row = SNMPTRAPTABLE::DECODE_ROW(TRAP_TABLE().ROW_AT(1));
    EXPECT_EQ(row.instance, 2u);
    EXPECT_STREQ(row.community, "trapcomm");
    EXPECT_EQ(row.status, 1);
    EXPECT_EQ(row.address, 0x7F000001u);
    MIB_T mib;
    CFTV value;
    // The three columns set above are kept as one opaque value, the whole encoded row, under the
    // name of the row's first column.
    ASSERT_EQ(mib.GET(CFOID("1.3.6.1.4.1.64999.44.1.1.1.1.3.6.1.4.1.64999.1.52.2.1.1.2"), value), 1);
    EXPECT_EQ(value.GET_TYPE(), CFVT_OPAQUE);
    EXPECT_EQ(CFSTRING(value).LENGTH(), SNMPTRAPTABLE::ROW_SIZE);

    // A failed set request saves nothing.
    requests.sent.clear();
    // The community is acceptable and the status 7 is not, so the good binding must not be saved
    // on its own. The restart below would bring back "changed" if it had been.
    requests.deliver(request(TAG_SET_REQUEST, "private", 2,
                             {"1.3.6.1.4.1.64999.1.52.2.1.1.2", "1.3.6.1.4.1.64999.1.52.2.1.2.2"},
                             {CFTV(CFSTRING("changed")), CFTV(CFINTEGER(7))}));
    agent.HANDLE_ONCE(0);
    EXPECT_EQ(decode(requests.sent[0].bytes).status, SNMP_BADVALUE);
    restart();
    EXPECT_STREQ(SNMPTRAPTABLE::DECODE_ROW(TRAP_TABLE().ROW_AT(1)).community, "trapcomm");
    TRAP_TABLE().NUKE();
    MORESOURCE::INITIALIZE();
}

TEST_F(PersistTest, ASetTheStoreCannotKeepFailsAsAWhole) {
    FakeSocket requests;
    SNMPAGENT agent(&requests, nullptr, nullptr);
    MO_INTEGER plain(CFOID("1.3.6.1.4.1.64999.9.304"), MO_READWRITE, CFINTEGER(1));
    // The store's directory is gone: nothing can be written.
    AGENTCORE_SETTINGS s = SETTINGS();
    s.storeDirectory = CFSTRING((dir + "/gone").c_str());
    CONFIGURE(s);
    // One binding needs no store and the other does. The failure to save the second must also take
    // back the 9 given to the first.
    requests.deliver(request(TAG_SET_REQUEST, "private", 3,
                             {"1.3.6.1.4.1.64999.9.304.0", "1.3.6.1.4.1.64999.1.52.2.1.1.5"},
                             {CFTV(CFINTEGER(9)), CFTV(CFSTRING("lost"))}));
    agent.HANDLE_ONCE(0);
    ASSERT_EQ(requests.sent.size(), 1u);
    Reply r = decode(requests.sent[0].bytes);
    EXPECT_EQ(r.status, SNMP_GENERR);
    EXPECT_EQ(static_cast<int32_t>(plain), 1);
    EXPECT_STREQ(SNMPTRAPTABLE::DECODE_ROW(TRAP_TABLE().ROW_AT(4)).community, "");
    MIB_T mib;
    CFOID saved("1.3.6.1.4.1.64999.44.1.1.1.1.3.6.1.4.1.64999.1.52.2.1.1.5");
    CFTV value;
    // The table in memory must not hold the value either, or a manager could read as saved
    // something that no file contains.
    EXPECT_EQ(mib.GET(saved, value), rc::NO_SUCH_NAME);
    TRAP_TABLE().NUKE();
    MORESOURCE::INITIALIZE();
}

TEST_F(PersistTest, DamagedStoreIsPutAsideNotOverwritten) {
    ASSERT_EQ(PERSISTENT_OBJECTS().SAVE(CFOID("1.3.6.1.4.1.64999.9.303.0"), CFTV(CFINTEGER(1)), 1), 1);
    {
        // Opened for reading and writing, the file keeps its other bytes and only the one at
        // offset 14 changes. The block closes the stream, so the change is in the file before the
        // store is loaded again.
        std::fstream f(dir + "/agentcore.nvram", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(14);
        f.put('\x7f');
    }
    PERSISTENT_OBJECTS().UNLOAD();
    NVRAM::FORGET_STORE();
    // STORE_FAILURE here means that the damaged file was moved to the .bad name and the table
    // starts empty; STORE_REFUSED is the result when the file stays where it is.
    EXPECT_EQ(MORESOURCE::MAIN_INITIALIZE(), rc::STORE_FAILURE);
    struct stat st {};
    EXPECT_EQ(stat((dir + "/agentcore.nvram.bad").c_str(), &st), 0);
    EXPECT_EQ(PERSISTENT_OBJECTS().GET_NUMENTRIES(), 0);
}

TEST(RestoredRowTest, OnlySoundRowsAreTakenBack) {
    // The row begins with its instance number, high byte first, here 3. The community follows in
    // the 32 bytes from offset 4, and copying four bytes of "abc" includes its terminating zero.
    uint8_t row[SNMPTRAPTABLE::ROW_SIZE] = {0, 0, 0, 3};
    std::memcpy(row + 4, "abc", 4);
    auto bytes = [&](size_t n) { return CFSTRING(row, static_cast<int16_t>(n)); };
    EXPECT_TRUE(SNMPTRAPTABLE::VALID_ROW(bytes(42), 3, 8));
    EXPECT_FALSE(SNMPTRAPTABLE::VALID_ROW(bytes(41), 3, 8));
    // The instance inside the row must be the one asked for: this row says 3 and the caller 4.
    EXPECT_FALSE(SNMPTRAPTABLE::VALID_ROW(bytes(42), 4, 8));
    row[36] = 2;
    EXPECT_FALSE(SNMPTRAPTABLE::VALID_ROW(bytes(42), 3, 8));
    row[36] = 0;
    // Fills all 32 bytes of the community and leaves no terminating zero, so reading it as text
    // would run on into the fields behind it.
    std::memset(row + 4, 'x', 32);
    EXPECT_FALSE(SNMPTRAPTABLE::VALID_ROW(bytes(42), 3, 8));
}

// A store file that is there but cannot be read is neither taken as empty
// nor written over: persistent sets are refused until it can be read, and
// then nothing it held is lost.
TEST_F(PersistTest, UnreadableStoreIsKeptAndRefusesSetsUntilRead) {
    KeptInteger first("1.3.6.1.4.1.64999.9.311", 0);
    KeptInteger second("1.3.6.1.4.1.64999.9.312", 0);
    ASSERT_EQ(set("1.3.6.1.4.1.64999.9.311.0", 7), SNMP_NOERROR);
    // The store with just the first integer in it. Each case below starts from these bytes and is
    // repaired with them.
    const std::string sound = bytesOf(store());
    ASSERT_FALSE(sound.empty());
    struct Case {
        const char* what;
        std::function<void()> spoil;
        mode_t type;
    };
    std::vector<Case> cases = {
        {"a link that loops", [&] { ASSERT_EQ(symlink(store().c_str(), store().c_str()), 0); }, S_IFLNK},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(store().c_str(), 0600), 0); }, S_IFIFO},
        {"a folder", [&] { ASSERT_EQ(mkdir(store().c_str(), 0700), 0); }, S_IFDIR},
    };
    // The superuser can read a file whatever its mode, so for root this case would not make the
    // store unreadable.
    if (geteuid() != 0)
        cases.push_back({"a file without read permission",
                         [&] {
                             std::ofstream(store(), std::ios::binary) << sound;
                             ASSERT_EQ(chmod(store().c_str(), 0), 0);
                         },
                         S_IFREG});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the name so that spoil() can put something else there. Each pass ends with a
        // regular file in place, which is why unlink works for the next one.
        ASSERT_EQ(unlink(store().c_str()), 0);
        c.spoil();
        EXPECT_EQ(restartWith(), rc::STORE_REFUSED);
        EXPECT_NE(std::string(NVRAM::PROBLEM().TEXT()), "");
        EXPECT_EQ(set("1.3.6.1.4.1.64999.9.312.0", 8), SNMP_GENERR);
        EXPECT_EQ(static_cast<int32_t>(second), 0);
        struct stat st {};
        // lstat looks at the entry itself; stat would try to follow the looping link and fail.
        ASSERT_EQ(lstat(store().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        // Putting a file aside is for contents known to be damaged, and these could not even be
        // read.
        EXPECT_NE(lstat((store() + ".bad").c_str(), &st), 0);

        // Readable again: the next set finds the records and keeps them.
        if (c.type == S_IFDIR)
            ASSERT_EQ(rmdir(store().c_str()), 0);
        else
            ASSERT_EQ(unlink(store().c_str()), 0);
        std::ofstream(store(), std::ios::binary) << sound;
        // No restart comes before this set, so the set itself has to read the repaired file again.
        // If it wrote out the empty table in memory instead, the 7 of the first integer would be
        // lost.
        EXPECT_EQ(set("1.3.6.1.4.1.64999.9.312.0", 8), SNMP_NOERROR);
        EXPECT_EQ(saved("1.3.6.1.4.1.64999.9.311.0"), 7);
        restart();
        EXPECT_EQ(saved("1.3.6.1.4.1.64999.9.311.0"), 7);
        EXPECT_EQ(saved("1.3.6.1.4.1.64999.9.312.0"), 8);
        // Goes back to the file with one record, so that the next case does not find the 8 saved
        // by this one.
        std::ofstream(store(), std::ios::binary | std::ios::trunc) << sound;
        restart();
        // A restart does not touch this object, which still holds 8. Calling MO_SET directly puts
        // it back to 0 without a request and so without a save, as the next case expects.
        second.MO_SET(CFTV(CFINTEGER(0)));
    }
}

// A set refused as a whole leaves the objects, the saved values and the
// file as they were, whichever of its bindings the store refused.
TEST_F(PersistTest, RefusedSetReachesNeitherTheStoreNorTheFile) {
    KeptInteger plain("1.3.6.1.4.1.64999.9.321", 0);
    // A name too long for a key record: its save is refused.
    std::string deep = "1.3.6.1.4.1.64999.9.322";
    // The arcs before these take 11 bytes in BER, the fourteen here 3 each and the final .0 one
    // more: 11 + 42 + 1 = 54. With the two leading bytes, the tag and the length the record would
    // need 58.
    for (int i = 0; i < 14; ++i)
        deep += ".100000";
    KeptInteger unkeepable(deep.c_str(), 0);
    ASSERT_EQ(set("1.3.6.1.4.1.64999.9.321.0", 7), SNMP_NOERROR);
    const std::string before = bytesOf(store());

    FakeSocket requests;
    SNMPAGENT agent(&requests, nullptr, nullptr);
    // The binding that can be kept comes first, so its 70 may already have been taken when the
    // second is refused and has to be undone in the object, the table and the file.
    requests.deliver(request(TAG_SET_REQUEST, "private", 6, {"1.3.6.1.4.1.64999.9.321.0", deep + ".0"},
                             {CFTV(CFINTEGER(70)), CFTV(CFINTEGER(71))}));
    agent.HANDLE_ONCE(0);
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(decode(requests.sent[0].bytes).status, SNMP_GENERR);
    EXPECT_EQ(static_cast<int32_t>(plain), 7);
    EXPECT_EQ(static_cast<int32_t>(unkeepable), 0);
    EXPECT_EQ(saved("1.3.6.1.4.1.64999.9.321.0"), 7);
    EXPECT_EQ(bytesOf(store()), before);
    restart();
    EXPECT_EQ(saved("1.3.6.1.4.1.64999.9.321.0"), 7);
}

// A change the file could not take costs no other record its place there.
TEST_F(PersistTest, FailedWriteDropsNoOtherRecord) {
    POMIB& po = PERSISTENT_OBJECTS();
    ASSERT_EQ(po.SAVE(CFOID("1.3.6.1.4.1.64999.9.331.0"), CFTV(CFINTEGER(1)), 1), 1);
    ASSERT_EQ(po.SAVE(CFOID("1.3.6.1.4.1.64999.9.332.0"), CFTV(CFINTEGER(2)), 1), 1);
    // The temporary file cannot be made: no write reaches the file.
    ASSERT_EQ(mkdir((store() + ".tmp").c_str(), 0700), 0);
    // A removal, a change and an addition are each tried, since each has a different state to go
    // back to: the record present, its old value 1, and no record at all.
    EXPECT_EQ(po.REMOVE(CFOID("1.3.6.1.4.1.64999.9.332.0"), 1), rc::STORE_FAILURE);
    EXPECT_EQ(po.SAVE(CFOID("1.3.6.1.4.1.64999.9.331.0"), CFTV(CFINTEGER(10)), 1), rc::STORE_FAILURE);
    EXPECT_EQ(po.SAVE(CFOID("1.3.6.1.4.1.64999.9.333.0"), CFTV(CFINTEGER(3)), 1), rc::STORE_FAILURE);
    EXPECT_EQ(saved("1.3.6.1.4.1.64999.9.331.0"), 1);
    EXPECT_EQ(saved("1.3.6.1.4.1.64999.9.332.0"), 2);
    EXPECT_EQ(saved("1.3.6.1.4.1.64999.9.333.0"), -1);
    ASSERT_EQ(rmdir((store() + ".tmp").c_str()), 0);
    // This save succeeds and writes the other records along with its own. Had one of the failed
    // changes stayed in the table, it would now reach the file, and the checks after the restart
    // would see it.
    ASSERT_EQ(po.SAVE(CFOID("1.3.6.1.4.1.64999.9.334.0"), CFTV(CFINTEGER(4)), 1), 1);
    restart();
    EXPECT_EQ(saved("1.3.6.1.4.1.64999.9.331.0"), 1);
    EXPECT_EQ(saved("1.3.6.1.4.1.64999.9.332.0"), 2);
    EXPECT_EQ(saved("1.3.6.1.4.1.64999.9.333.0"), -1);
    EXPECT_EQ(saved("1.3.6.1.4.1.64999.9.334.0"), 4);
}

// A damaged file is said to be put aside only when it was: one that cannot
// be renamed stays where it is, refused like an unreadable one.
TEST_F(PersistTest, DamagedStoreThatCannotBePutAsideIsRefused) {
    KeptInteger kept("1.3.6.1.4.1.64999.9.341", 0);
    ASSERT_EQ(set("1.3.6.1.4.1.64999.9.341.0", 5), SNMP_NOERROR);
    {
        std::fstream f(store(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(14);
        f.put('\x7f');
    }
    const std::string damaged = bytesOf(store());
    // The name it would be put aside under is a folder that is not empty.
    ASSERT_EQ(mkdir((store() + ".bad").c_str(), 0700), 0);
    std::ofstream(store() + ".bad/kept") << "x";
    EXPECT_EQ(restartWith(), rc::STORE_REFUSED);
    // The message must not claim that the file was moved, so its wording is checked as well as the
    // result.
    EXPECT_NE(std::string(NVRAM::PROBLEM().TEXT()).find("could not be put aside"), std::string::npos);
    EXPECT_EQ(set("1.3.6.1.4.1.64999.9.341.0", 6), SNMP_GENERR);
    // The refused set must leave even the damaged bytes alone, as they are the only copy of what
    // was stored.
    EXPECT_EQ(bytesOf(store()), damaged);

    // Once the name is free, the next reading puts it aside.
    ASSERT_EQ(unlink((store() + ".bad/kept").c_str()), 0);
    ASSERT_EQ(rmdir((store() + ".bad").c_str()), 0);
    // The same damage now gives STORE_FAILURE, because this time the rename works; the set below
    // then starts a new store.
    EXPECT_EQ(restartWith(), rc::STORE_FAILURE);
    EXPECT_EQ(bytesOf(store() + ".bad"), damaged);
    EXPECT_EQ(set("1.3.6.1.4.1.64999.9.341.0", 6), SNMP_NOERROR);
}
