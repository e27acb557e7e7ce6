// The MIB tree, managed objects, managed tables and whole binding lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "agentcore/agent.h"
#include "helpers.h"

using namespace agentcore;
using agentcore::testing::text;

namespace {

// GETNEXT rewrites o in place with the name it found. On failure the text is "none:" plus whatever
// o holds then, which lets a test check that a failed walk left the name alone.
std::string next(const char* name, int16_t* result = nullptr) {
    MIB_T mib;
    CFOID o(name);
    CFTV v;
    int16_t r = mib.GETNEXT(o, v);
    if (result)
        *result = r;
    return r < 0 ? "none:" + text(o) : text(o);
}

// Returns the library's own result code, not an SNMP status; out is written on failure too, so
// check the result before trusting the value.
int16_t get(const char* name, CFTV* out = nullptr) {
    MIB_T mib;
    CFTV v;
    int16_t r = mib.GET(CFOID(name), v);
    if (out)
        *out = v;
    return r;
}

// Sets one object directly through the tree, without a binding list, so callers see codes such as
// NOT_WRITABLE before they are turned into an SNMP status.
int16_t set(const char* name, const CFTV& value) {
    MIB_T mib;
    return mib.SET(CFOID(name), value);
}

// A table of rows keyed by two arcs ("LL"), one integer column; a set of
// a positive value to a missing row creates it.
class PairTable : public MO_ADTABLE {
public:
    // A row is 12 bytes: 8 of key, four for each L, then 4 of value. MASSREG registers two columns
    // under the base, and the destructor must give the same base and count back, which is why
    // base_ is kept.
    PairTable(const char* base, int16_t rows) : MO_ADTABLE(CFSTRING("LL"), 12, 8, rows), base_(base) {
        MASSREG(base_, 2);
    }
    ~PairTable() override { MASSUNREG(base_, 2); }
    void add(uint32_t a, uint32_t b, int32_t v) {
        uint8_t row[12] = {};
        for (int i = 0; i < 4; ++i) {
            // Key arcs are stored with the most significant byte first, so comparing keys byte by
            // byte agrees with comparing the arcs as numbers: 258 becomes 00 00 01 02.
            row[i] = static_cast<uint8_t>(a >> (24 - 8 * i));
            row[4 + i] = static_cast<uint8_t>(b >> (24 - 8 * i));
        }
        // The value is not part of the key, so it stays in the machine's own byte order; MO_GET
        // and SET_LEAF copy it the same way.
        std::memcpy(row + 8, &v, 4);
        ADD(row);
    }
    int16_t GET_STATUS() override { return 2; }
    // Column 1 reads the stored number and column 2 its negative, so a test can tell from the
    // value which column answered: a stored 15 reads as -15 in column 2.
    int16_t MO_GET(CFTV& value) override {
        int32_t v;
        std::memcpy(&v, current_ + 8, 4);
        value = CFTV(CFINTEGER(leaf_ == 1 ? v : -v));
        return 1;
    }
    // Column 2 is derived from column 1 and so cannot be set. A positive integer returns 4, the
    // answer that lets a missing row be created; zero or a negative one returns 1, which accepts
    // the value without asking for a new row.
    int16_t CHECK_LEAF(const CFTV& value, uint32_t column) override {
        if (column != 1)
            return rc::NOT_WRITABLE;
        if (value.GET_TYPE() != CFVT_INTEGER)
            return rc::WRONG_TYPE;
        return static_cast<int32_t>(CFINTEGER(value)) > 0 ? 4 : 1;
    }
    int16_t SET_LEAF(const CFTV& value, uint32_t) override {
        int32_t v = CFINTEGER(value);
        // CHECK_LEAF accepts 999 like any positive integer, so this refusal comes once setting has
        // begun and a new row may already exist. SetIsAllOrNothing uses it to force an undo.
        if (v == 999)
            return rc::BAD_VALUE;  // refused only while setting
        std::memcpy(current_ + 8, &v, 4);
        return 1;
    }

private:
    CFOID base_;
};

// An integer that refuses some values only when it is set.
class Refusing : public MO_INTEGER {
public:
    using MO_INTEGER::MO_INTEGER;
    // Only the set itself is overridden, so 13 passes validation and fails after earlier bindings
    // of the same request have been applied.
    int16_t MO_SET(const CFTV& value) override {
        if (static_cast<int32_t>(CFINTEGER(value)) == 13)
            return rc::NOT_PROVIDED;
        return MO_INTEGER::MO_SET(value);
    }
};

// An integer whose set is checked against the other bindings.
class ListChecked : public MO_INTEGER {
public:
    // Without ENABLE_LIST_VALIDATION the object would be an ordinary integer; with it, a set
    // request also calls CHECK_LIST. The name is kept because the destructor has to unregister it.
    explicit ListChecked(const CFOID& name) : where_(name) {
        ENABLE_LIST_VALIDATION();
        MULTIREG(where_, nullptr);
    }
    ~ListChecked() override { MULTIUNREG(where_); }
    int16_t GET_STATUS() override { return 2; }
    // Accepts everything and records how many bindings the list held at each call, so a test can
    // check both the number of calls and what was visible.
    int16_t CHECK_LIST(const CFOID&, const CFTV&, const ASN1SNMP_VARBINDLIST& list) override {
        seen.push_back(list.LENGTH());
        return 1;
    }
    std::vector<int> seen;

private:
    CFOID where_;
};

// Every MIB_T object works on the same tree, which outlives a single test. That is why the tests
// register under separate arcs, 101 to 111, and why one that registers by hand also has to
// unregister.
struct Fixture : ::testing::Test {
    void SetUp() override { SNMPAGENT_T::GLOBAL_INITIALIZE(); }
};

}  // namespace

using MibTest = Fixture;

TEST_F(MibTest, GetNextWalksInLexicographicOrder) {
    MO_INTEGER a(CFOID("1.3.6.1.4.1.64999.9.101.1"), MO_READONLY, CFINTEGER(1));
    MO_INTEGER b(CFOID("1.3.6.1.4.1.64999.9.101.2"), MO_READONLY, CFINTEGER(2));
    // Answers are instances, an object's name plus .0, whatever the start. From 101.1.7, already
    // past 101.1.0 but still before 101.2, the walk goes on to 101.2.0; from 101.1, before its own
    // instance, it gives 101.1.0.
    struct Case { const char* from; const char* to; } cases[] = {
        {"1.3.6.1.4.1.64999.9.101", "1.3.6.1.4.1.64999.9.101.1.0"},
        {"1.3.6.1.4.1.64999.9.101.1.0", "1.3.6.1.4.1.64999.9.101.2.0"},
        {"1.3.6.1.4.1.64999.9.101.0", "1.3.6.1.4.1.64999.9.101.1.0"},
        {"1.3.6.1.4.1.64999.9.101.1", "1.3.6.1.4.1.64999.9.101.1.0"},
        {"1.3.6.1.4.1.64999.9.101.1.7", "1.3.6.1.4.1.64999.9.101.2.0"},
        {"1.3.6.1.4.1.64999.9.100.99", "1.3.6.1.4.1.64999.9.101.1.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(next(c.from), c.to) << c.from;

    // Beyond the last object: nothing, and the name comes back as it was.
    int16_t r = 0;
    // This needs the shared tree to hold no object after 101.2, so an object that another test
    // left registered under a higher arc would break it.
    EXPECT_EQ(next("1.3.6.1.4.1.64999.9.101.2.0", &r), "none:1.3.6.1.4.1.64999.9.101.2.0");
    EXPECT_EQ(r, rc::NO_SUCH_NAME);
    {
        MO_INTEGER c(CFOID("1.3.6.1.4.1.64999.9.101.5"), MO_READONLY, CFINTEGER(5));
        // The start name need not exist: 101.3 is not registered, and the walk still finds the
        // next object after it.
        EXPECT_EQ(next("1.3.6.1.4.1.64999.9.101.3"), "1.3.6.1.4.1.64999.9.101.5.0");
    }
    // The two failures differ: 101 is a node on the way with no object, while 101.1.1 reaches the
    // object at 101.1 and asks it for an instance other than 0.
    EXPECT_EQ(get("1.3.6.1.4.1.64999.9.101"), rc::NO_SUCH_NAME);
    EXPECT_EQ(get("1.3.6.1.4.1.64999.9.101.1.1"), rc::BAD_INSTANCE);
}

TEST_F(MibTest, RegistrationOrderAndBrowsing) {
    MIB_T mib;
    MIBHANDLE h;
    MO_NULL x, y;
    // Names outside arc 1 are refused; the walk from the top further down finds arc 1 there and no
    // sibling beside it.
    EXPECT_EQ(mib.REGISTER(CFOID("2.1"), &x, h, 0, nullptr), rc::CANNOT_REGISTER);
    // Registered in the order 5, 3, 4, so the sorted children read back later come from the tree
    // and not from the order of the calls.
    EXPECT_EQ(mib.REGISTER(CFOID("1.3.6.1.4.1.64999.9.102.5"), &x, h, 0, "five"), 1);
    EXPECT_EQ(mib.REGISTER(CFOID("1.3.6.1.4.1.64999.9.102.3"), &y, h, 0, nullptr), 1);
    EXPECT_EQ(mib.REGISTER(CFOID("1.3.6.1.4.1.64999.9.102.4"), nullptr, h, 0, nullptr), 1);
    // A name that already has an object is refused to a second one, and x stays registered there,
    // as the name lookup that follows confirms.
    EXPECT_EQ(mib.REGISTER(CFOID("1.3.6.1.4.1.64999.9.102.5"), &y, h, 0, nullptr), rc::CANNOT_REGISTER);
    CFSTRING name;
    // The result tells the cases apart: 2 when the node was registered with a text, 1 when the
    // node exists without one.
    EXPECT_EQ(mib.GET_NAME(CFOID("1.3.6.1.4.1.64999.9.102.5"), name), 2);
    EXPECT_STREQ(name.TEXT(), "five");
    EXPECT_EQ(mib.GET_NAME(CFOID("1.3.6.1.4.1.64999.9.102"), name), 1);

    MIBHANDLE walk;
    uint32_t arc = 0;
    EXPECT_EQ(mib.DOWN(walk, arc), 1);
    EXPECT_EQ(arc, 1u);
    EXPECT_EQ(mib.OVER(walk, arc), rc::NO_SIBLING);
    // Down to ...102 and read its children in order.
    MIBHANDLE at;
    // Registering no object on a node that already exists is used here to get a handle to it; its
    // children stay in place.
    mib.REGISTER(CFOID("1.3.6.1.4.1.64999.9.102"), nullptr, at, 0, nullptr);
    std::vector<uint32_t> arcs;
    // DOWN moves the handle to the first child and OVER to the next sibling, so the loop ends at
    // the last child.
    if (mib.DOWN(at, arc) == 1) {
        arcs.push_back(arc);
        while (mib.OVER(at, arc) == 1)
            arcs.push_back(arc);
    }
    EXPECT_EQ(arcs, (std::vector<uint32_t>{3, 4, 5}));
    // x and y are locals whose addresses were handed to the tree, so both come out before the test
    // returns. The node at 102.4 was given no object.
    EXPECT_EQ(mib.UNREGISTER(CFOID("1.3.6.1.4.1.64999.9.102.5")), 1);
    EXPECT_EQ(mib.UNREGISTER(CFOID("1.3.6.1.4.1.64999.9.102.3")), 1);
    EXPECT_EQ(mib.UNREGISTER(CFOID("1.3.6.1.4.1.64999.9.102.3")), rc::NO_SUCH_NAME);
}

TEST_F(MibTest, ScalarsCheckTypeRangeAccessAndInstance) {
    MO_INTEGER rw(CFOID("1.3.6.1.4.1.64999.9.103.1"), MO_READWRITE, CFINTEGER(4));
    MO_INTEGER ro(CFOID("1.3.6.1.4.1.64999.9.103.2"), MO_READONLY, CFINTEGER(4));
    MO_ENUM choice(CFOID("1.3.6.1.4.1.64999.9.103.3"), MO_READWRITE, CFINTEGER(1), 1, 2, nullptr);
    char text[8] = "abc";
    // The 8 is the whole room in text, terminating zero included, so seven characters are the
    // longest value: "12345678" is refused along with "123456789".
    MO_INDIRECT indirect(CFOID("1.3.6.1.4.1.64999.9.103.4"), MO_READWRITE, CFVT_STRING, 8, text, nullptr);
    // The cases run in order on the same objects, and the reads after the loop depend on that: the
    // 9 must survive the refused sets that follow it. The enumeration takes 1 to 2 and is tried
    // just outside both ends, with 0 and 3.
    struct Case { const char* name; CFTV value; int16_t result; } cases[] = {
        {"1.3.6.1.4.1.64999.9.103.1.0", CFTV(CFCOUNTER(1)), rc::WRONG_TYPE},
        {"1.3.6.1.4.1.64999.9.103.1.0", CFTV(CFINTEGER(9)), 1},
        {"1.3.6.1.4.1.64999.9.103.1.5", CFTV(CFINTEGER(9)), rc::BAD_INSTANCE},
        {"1.3.6.1.4.1.64999.9.103.2.0", CFTV(CFINTEGER(9)), rc::NOT_WRITABLE},
        {"1.3.6.1.4.1.64999.9.103.3.0", CFTV(CFINTEGER(0)), rc::BAD_VALUE},
        {"1.3.6.1.4.1.64999.9.103.3.0", CFTV(CFINTEGER(3)), rc::BAD_VALUE},
        {"1.3.6.1.4.1.64999.9.103.3.0", CFTV(CFINTEGER(2)), 1},
        {"1.3.6.1.4.1.64999.9.103.4.0", CFTV(CFSTRING("123456789")), rc::BAD_VALUE},
        {"1.3.6.1.4.1.64999.9.103.4.0", CFTV(CFSTRING("12345678")), rc::BAD_VALUE},
        {"1.3.6.1.4.1.64999.9.103.4.0", CFTV(CFSTRING("xy")), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set(c.name, c.value), c.result) << c.name;
    CFTV v;
    EXPECT_EQ(get("1.3.6.1.4.1.64999.9.103.1.0", &v), 1);
    EXPECT_EQ(static_cast<int32_t>(CFINTEGER(v)), 9);
    EXPECT_EQ(get("1.3.6.1.4.1.64999.9.103.4.0", &v), 1);
    // A shorter text ends at its terminating zero, not at the old tail.
    EXPECT_STREQ(CFSTRING(v).TEXT(), "xy");
    EXPECT_EQ(rw.SET_STATUS(3), rc::BAD_STATUS);
    EXPECT_EQ(rw.SET_STATUS(2), 1);
}

TEST_F(MibTest, IndirectIdentifierKeepsItsCountAndSize) {
    uint32_t words[4] = {0, 0, 0, 0};
    MO_INDIRECT oid(CFOID("1.3.6.1.4.1.64999.9.104.1"), MO_READWRITE, CFVT_OID, sizeof words, words, nullptr);
    EXPECT_EQ(set("1.3.6.1.4.1.64999.9.104.1.0", CFTV(CFOID("1.3.6.1"))), rc::BAD_VALUE);
    EXPECT_EQ(set("1.3.6.1.4.1.64999.9.104.1.0", CFTV(CFOID("1.3.6"))), 1);
    CFTV v;
    get("1.3.6.1.4.1.64999.9.104.1.0", &v);
    EXPECT_EQ(text(CFOID(v)), "1.3.6");
}

TEST_F(MibTest, TableGetNextFollowsKeyOrder) {
    PairTable t("1.3.6.1.4.1.64999.9.105.1", 4);
    // A cell's name is the base, the column, then the two key arcs, so this row's cells are
    // 105.1.1.1.0 and 105.1.2.1.0.
    t.add(1, 0, 10);
    t.add(1, 5, 15);
    t.add(2, 1, 21);
    // The walk finishes a column before it starts the next: after 2.1, the last row of column 1,
    // comes 1.0 in column 2. A start longer than a key, 1.5.9, sorts after row 1.5 and so leads to
    // 2.1.
    struct Case { const char* from; const char* to; } cases[] = {
        {"1.3.6.1.4.1.64999.9.105.1.1", "1.3.6.1.4.1.64999.9.105.1.1.1.0"},
        // A short instance: the row whose key it begins comes first.
        {"1.3.6.1.4.1.64999.9.105.1.1.1", "1.3.6.1.4.1.64999.9.105.1.1.1.0"},
        {"1.3.6.1.4.1.64999.9.105.1.1.1.0", "1.3.6.1.4.1.64999.9.105.1.1.1.5"},
        {"1.3.6.1.4.1.64999.9.105.1.1.1.3", "1.3.6.1.4.1.64999.9.105.1.1.1.5"},
        {"1.3.6.1.4.1.64999.9.105.1.1.1.5.9", "1.3.6.1.4.1.64999.9.105.1.1.2.1"},
        {"1.3.6.1.4.1.64999.9.105.1.1.2.1", "1.3.6.1.4.1.64999.9.105.1.2.1.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(next(c.from), c.to) << c.from;
    // GET wants an exact key, unlike GETNEXT: half a key and a full key without a row are both
    // refused as instances.
    EXPECT_EQ(get("1.3.6.1.4.1.64999.9.105.1.1.1"), rc::BAD_INSTANCE);
    EXPECT_EQ(get("1.3.6.1.4.1.64999.9.105.1.1.1.4"), rc::BAD_INSTANCE);
    CFTV v;
    EXPECT_EQ(get("1.3.6.1.4.1.64999.9.105.1.2.1.5", &v), 1);
    EXPECT_EQ(static_cast<int32_t>(CFINTEGER(v)), -15);
}

TEST_F(MibTest, TableRowCreationCountsDistinctRowsPerRequest) {
    // Room for two rows with one taken leaves one free, so validation that counted the new row 2.2
    // once per binding would need two places and refuse the request.
    PairTable t("1.3.6.1.4.1.64999.9.106.1", 2);
    t.add(1, 1, 1);
    // Runs the bindings as one set request and returns its SNMP status, or 0 on success. The index
    // counts bindings from 1.
    auto request = [](std::vector<std::pair<std::string, int32_t>> bindings, int32_t* index = nullptr) {
        ASN1SNMP_VARBINDLIST list;
        for (auto& b : bindings)
            list.ADD_VARBIND(CFOID(b.first.c_str()), CFTV(CFINTEGER(b.second)));
        AUTHINFO auth;
        ASN1INTEGER status(0), errorIndex(0);
        int16_t r = list.SET_RESOLVE(auth, status, errorIndex);
        if (index)
            *index = errorIndex;
        return r < 0 ? static_cast<int32_t>(status) : 0;
    };
    // One new row named twice needs one free row.
    EXPECT_EQ(request({{"1.3.6.1.4.1.64999.9.106.1.1.2.2", 5}, {"1.3.6.1.4.1.64999.9.106.1.1.2.2", 6}}), 0);
    EXPECT_EQ(t.GET_NUMENTRIES(), 2);
    // The table is full now: a new row is refused in validation, genErr.
    int32_t index = 0;
    EXPECT_EQ(request({{"1.3.6.1.4.1.64999.9.106.1.1.3.3", 5}}, &index), SNMP_GENERR);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(t.GET_NUMENTRIES(), 2);
    // A request that failed elsewhere leaves no count behind.
    uint8_t key[8] = {0, 0, 0, 2, 0, 0, 0, 2};
    // The key is written as add() writes it, high byte first, so this removes row 2.2 and leaves
    // one place free again.
    t.DEL(key);
    // The first binding is valid and needs the free place; the second has only half a key and
    // fails the request. If the place stayed counted, the table could look full to the next
    // request, which must succeed.
    EXPECT_EQ(request({{"1.3.6.1.4.1.64999.9.106.1.1.3.3", 5}, {"1.3.6.1.4.1.64999.9.106.1.1.9", 5}}),
              SNMP_NOSUCHNAME);
    EXPECT_EQ(request({{"1.3.6.1.4.1.64999.9.106.1.1.3.3", 5}}), 0);
}

TEST_F(MibTest, SetIsAllOrNothing) {
    MO_INTEGER first(CFOID("1.3.6.1.4.1.64999.9.107.1"), MO_READWRITE, CFINTEGER(1));
    Refusing refusing(CFOID("1.3.6.1.4.1.64999.9.107.2"), MO_READWRITE, CFINTEGER(2));
    PairTable t("1.3.6.1.4.1.64999.9.107.3", 4);
    t.add(1, 1, 11);
    // In the first case an integer and a row are changed and row 4.4 is created before the fourth
    // binding refuses 13, so the undo has to cover all three. In the second, the refusing binding
    // is the one that needs new row 5.5, so that row has to go as well.
    struct Case { const char* what; std::vector<std::pair<const char*, int32_t>> bindings; int32_t status, index; } cases[] = {
        {"refused while setting", {{"1.3.6.1.4.1.64999.9.107.1.0", 7}, {"1.3.6.1.4.1.64999.9.107.3.1.1.1", 12},
                                   {"1.3.6.1.4.1.64999.9.107.3.1.4.4", 44}, {"1.3.6.1.4.1.64999.9.107.2.0", 13}},
         SNMP_GENERR, 4},
        {"table refuses while setting", {{"1.3.6.1.4.1.64999.9.107.1.0", 7}, {"1.3.6.1.4.1.64999.9.107.3.1.5.5", 999}},
         SNMP_BADVALUE, 2},
    };
    // Both cases run on the same objects, so the second also relies on the first having been
    // undone completely.
    for (const auto& c : cases) {
        ASN1SNMP_VARBINDLIST list;
        for (auto& b : c.bindings)
            list.ADD_VARBIND(CFOID(b.first), CFTV(CFINTEGER(b.second)));
        AUTHINFO auth;
        ASN1INTEGER status(0), index(0);
        EXPECT_LT(list.SET_RESOLVE(auth, status, index), 0) << c.what;
        EXPECT_EQ(static_cast<int32_t>(status), c.status) << c.what;
        EXPECT_EQ(static_cast<int32_t>(index), c.index) << c.what;
        // Nothing changed: values back, created rows gone.
        EXPECT_EQ(static_cast<int32_t>(first), 1) << c.what;
        EXPECT_EQ(t.GET_NUMENTRIES(), 1) << c.what;
        CFTV v;
        get("1.3.6.1.4.1.64999.9.107.3.1.1.1", &v);
        EXPECT_EQ(static_cast<int32_t>(CFINTEGER(v)), 11) << c.what;
    }
}

TEST_F(MibTest, ListValidationSeesEarlierBindingsAndKeepsTheAccessTest) {
    ListChecked checked(CFOID("1.3.6.1.4.1.64999.9.108.1"));
    MO_INTEGER ro(CFOID("1.3.6.1.4.1.64999.9.108.2"), MO_READONLY, CFINTEGER(1));
    MO_INTEGER rw(CFOID("1.3.6.1.4.1.64999.9.108.3"), MO_READWRITE, CFINTEGER(1));
    {
        ASN1SNMP_VARBINDLIST list;
        list.ADD_VARBIND(CFOID("1.3.6.1.4.1.64999.9.108.3.0"), CFTV(CFINTEGER(2)));
        list.ADD_VARBIND(CFOID("1.3.6.1.4.1.64999.9.108.1.0"), CFTV(CFINTEGER(3)));
        AUTHINFO auth;
        ASN1INTEGER status(0), index(0);
        EXPECT_EQ(list.SET_RESOLVE(auth, status, index), 1);
        // One entry means CHECK_LIST ran once for the request; its value 2 shows that the list
        // held the checked binding as well as the one before it.
        EXPECT_EQ(checked.seen, (std::vector<int>{2}));
        EXPECT_EQ(static_cast<int32_t>(checked), 3);
    }
    {
        // A read-only object behind a list-checked one is still refused
        // before anything is set.
        ASN1SNMP_VARBINDLIST list;
        list.ADD_VARBIND(CFOID("1.3.6.1.4.1.64999.9.108.1.0"), CFTV(CFINTEGER(8)));
        list.ADD_VARBIND(CFOID("1.3.6.1.4.1.64999.9.108.2.0"), CFTV(CFINTEGER(8)));
        AUTHINFO auth;
        ASN1INTEGER status(0), index(0);
        EXPECT_LT(list.SET_RESOLVE(auth, status, index), 0);
        // A read-only object is reported to the manager as noSuchName, although a direct set
        // returns NOT_WRITABLE. The value 3 from the previous request shows the first binding's 8
        // did not stay.
        EXPECT_EQ(static_cast<int32_t>(status), SNMP_NOSUCHNAME);
        EXPECT_EQ(static_cast<int32_t>(index), 2);
        EXPECT_EQ(static_cast<int32_t>(checked), 3);
    }
}

TEST_F(MibTest, GetListStopsAtTheFailingBinding) {
    MO_INTEGER a(CFOID("1.3.6.1.4.1.64999.9.109.1"), MO_READONLY, CFINTEGER(5));
    ASN1SNMP_VARBINDLIST list;
    list.ADD_VARBIND(CFOID("1.3.6.1.4.1.64999.9.109.1.0"));
    list.ADD_VARBIND(CFOID("1.3.6.1.4.1.64999.9.109.9.0"));
    list.ADD_VARBIND(CFOID("1.3.6.1.4.1.64999.9.109.1.0"));
    AUTHINFO auth;
    ASN1INTEGER status(0), index(0);
    // The second name does not exist, so resolving stops there with index 2: the first binding
    // already has its value and the third is not looked up.
    EXPECT_EQ(list.GET_RESOLVE(auth, status, index), rc::NO_SUCH_NAME);
    EXPECT_EQ(static_cast<int32_t>(status), SNMP_NOSUCHNAME);
    EXPECT_EQ(static_cast<int32_t>(index), 2);
    list.RESET();
    CFTV v;
    list.RESET();
    // Each NEXT moves on one binding, so the bare call further down skips the failed one and the
    // last call reads the third.
    list.NEXT()->VALUE()->GET_VALUE(v);
    EXPECT_EQ(v.GET_TYPE(), CFVT_INTEGER);
    list.NEXT();
    list.NEXT()->VALUE()->GET_VALUE(v);
    EXPECT_EQ(v.GET_TYPE(), CFVT_STRING);  // untouched
}

TEST_F(MibTest, ObjectRegisteredAsItsOwnInstance) {
    MO_INTEGER own(CFINTEGER(31));
    // The name given here is the complete instance, so the object answers at 110.7.2 itself and
    // adding .0 is a wrong instance. An ordinary scalar such as the one at 110.8 still answers at
    // .0.
    ASSERT_EQ(own.MULTIREG_INSTANCE(CFOID("1.3.6.1.4.1.64999.9.110.7.2")), 1);
    MO_INTEGER after(CFOID("1.3.6.1.4.1.64999.9.110.8"), MO_READONLY, CFINTEGER(8));
    CFTV v;
    EXPECT_EQ(get("1.3.6.1.4.1.64999.9.110.7.2", &v), 1);
    EXPECT_EQ(static_cast<int32_t>(CFINTEGER(v)), 31);
    EXPECT_EQ(get("1.3.6.1.4.1.64999.9.110.7.2.0"), rc::BAD_INSTANCE);
    EXPECT_EQ(next("1.3.6.1.4.1.64999.9.110.7"), "1.3.6.1.4.1.64999.9.110.7.2");
    EXPECT_EQ(next("1.3.6.1.4.1.64999.9.110.7.2"), "1.3.6.1.4.1.64999.9.110.8.0");
    // own was registered by hand under this name and is a local, so it is taken out of the tree by
    // hand too.
    own.MULTIUNREG(CFOID("1.3.6.1.4.1.64999.9.110.7.2"));
}

TEST_F(MibTest, NoRoomIsReportedNotCrashed) {
    MIB_T mib;
    MIBHANDLE h;
    MO_NULL x;
    // Makes the next allocation fail. It is set again before each call under test, since every one
    // of them should meet the failure at its first allocation.
    LocalAllocFailAt(1);
    EXPECT_EQ(mib.REGISTER(CFOID("1.3.6.1.4.1.64999.9.111.1"), &x, h, 0, nullptr), rc::NO_NODE_MEMORY);
    ASN1SNMP_VARBINDLIST list;
    LocalAllocFailAt(1);
    EXPECT_EQ(list.ADD_VARBIND(CFOID("1.3"), CFTV(CFINTEGER(1))), rc::NO_MEMORY);
    // The failed call must leave no half-made binding behind.
    EXPECT_EQ(list.LENGTH(), 0);
    ASN1SNMP_MESSAGE m;
    CFSTRING empty;  // takes no block, so the first allocation is the PDU's
    LocalAllocFailAt(1);
    EXPECT_EQ(m.CREATE_GET_REQUEST(empty, CFINTEGER(1)), rc::NO_MEMORY);
    EXPECT_EQ(m.PDU(), nullptr);
    // Zero switches the failure off before LibMain, which has to succeed, and before the tests
    // that follow in the same process.
    LocalAllocFailAt(0);
    EXPECT_EQ(LibMain(1, 2, 1024, ""), 1);
}

TEST_F(MibTest, TableWhoseKeyIsNotItsFormatTakesNoRows) {
    // The key length must equal the sum of the format's parts: LL is 4 + 4 = 8, CSL is 1 + 2 + 4 =
    // 7, and LL with 6 gets no rows. A matching sum is not enough, though: eight L make exactly 32
    // and are still refused, as is a format with the letter X.
    struct Case { const char* format; int16_t key; int16_t rows; } cases[] = {
        {"LL", 8, 4}, {"LL", 6, 0}, {"LLLLLLLL", 32, 0}, {"LX", 5, 0}, {"CSL", 7, 4}};
    for (const auto& c : cases) {
        // Rows of 40 bytes have room for even the 32-byte key, so row size is not what refuses it.
        // A refused format shows as a capacity of 0 instead of the 4 rows asked for.
        MO_TABLE t(CFSTRING(c.format), 40, c.key, 4);
        EXPECT_EQ(t.GET_MAXNUMENTRIES(), c.rows) << c.format << " " << c.key;
    }
}
