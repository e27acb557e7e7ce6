// The public standard modules compiled in import order into one database,
// checked against a dump reviewed by hand.
#include "fixture.h"
#include "mibrec.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace mibforge;
using namespace oidbook;

std::string env(const char* name) {
    // getenv returns null for an unset variable, and building a std::string from null is
    // undefined. Unset and set-but-empty therefore look the same to callers, which test with
    // empty().
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The order matters twice: a module must come after those it imports from, and the test pairs each
// index here with the same index in outcomes and expects.
const char* const kModules[] = {
    "RFC1155-SMI", "RFC-1212", "RFC-1215", "RFC1213-MIB", "RFC1271-MIB",
    "TOKEN-RING-RMON-MIB", "RFC1231-MIB", "RFC1286-MIB", "RFC1516-MIB",
};

// Compares with the golden file, or rewrites it when asked to.
void checkGolden(const std::string& name, const std::string& actual) {
    std::string path = std::string(MIBFORGE_SOURCE_DIR) + "/mibforge/tests/golden/" + name;
    // Any non-empty value counts, even "0". In this mode nothing is compared, so a run that
    // rewrites the files proves nothing about their content.
    if (!env("MIBFORGE_UPDATE_GOLDEN").empty()) {
        mibtest::writeFile(path, actual);
        return;
    }
    std::string expected = mibtest::readFile(path);
    // A fatal assertion leaves only this helper, so the calling test carries on with its later
    // checks.
    ASSERT_FALSE(expected.empty()) << "missing golden file " << path;
    if (expected == actual)
        return;
    // If one text is a prefix of the other, the scan stops at the shorter one's length.
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    // Backs up to the start of the differing line: for "ab\ncd" against "ab\ncx", at is 4, the
    // line break is at 2 and lineStart becomes 3.
    size_t lineStart = expected.rfind('\n', at);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    FAIL() << name << " differs at byte " << at << ":\nexpected: " << expected.substr(lineStart, 200)
           << "\nactual:   " << actual.substr(lineStart, 200);
}

class SharedMibsTest : public mibtest::MibTest {};

TEST_F(SharedMibsTest, StandardModulesCompileIntoOneDatabase) {
    // Without this variable the test fails; it is not skipped.
    std::string shared = env("HUBDESK_SHARED_DIR");
    ASSERT_FALSE(shared.empty());
    std::vector<std::string> files;
    for (const char* m : kModules)
        files.push_back(shared + "/mibs/" + m + ".txt");
    pool::destroy(); // compileFiles makes its own
    std::vector<CompileOutcome> outcomes;
    std::string error;
    EXPECT_FALSE(compileFiles(dict_, files, &panel_, {2026, 12, 21, 1, 14, 7, 9, 0}, &outcomes, &error))
        << "the three macro modules are rejected";
    pool::create(true);
    pool::lockAll();
    // Must be fatal: the loop below indexes two nine-entry arrays by the size of outcomes.
    ASSERT_EQ(outcomes.size(), 9u) << error;

    // One row per entry of kModules, in its order; a new module needs a row here and a higher
    // count above.
    struct Expect {
        bool accepted;
        uint32_t added;
    } expects[] = {{false, 0}, {false, 0}, {false, 0}, {true, 201}, {true, 213},
                   {true, 182}, {true, 52}, {true, 80}, {true, 65}};
    for (size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].accepted, expects[i].accepted) << kModules[i];
        EXPECT_EQ(outcomes[i].added, expects[i].added) << kModules[i];
        EXPECT_EQ(outcomes[i].stored, expects[i].added) << kModules[i] << ": every record stored was added";
    }
    // The macro modules fail at their MACRO lines, with nothing stored.
    std::string err = errFile();
    // The texts match to the byte, padding included: the number is left-aligned in nine columns,
    // so 25 has seven spaces after it and 9 has eight.
    EXPECT_NE(err.find("LineNumber = 25       \r\nline 25: syntax error\r\nlast token read was <OBJECT-TYPE> "),
              std::string::npos);
    EXPECT_NE(err.find("LineNumber = 9        line 9: syntax error\r\nlast token read was <OBJECT-TYPE> "),
              std::string::npos);
    EXPECT_NE(err.find("LineNumber = 14       line 14: syntax error\r\nlast token read was <TRAP-TYPE> "),
              std::string::npos);
    checkGolden("shared-mibs.ERR", err);

    std::string d = dump();
    checkGolden("shared-mibs.dump", d);

    // Spot checks against the module texts.
    struct Spot {
        const char* name;
        std::vector<uint32_t> oid;
        uint16_t type;
        uint16_t access;
    } spots[] = {
        {"sysUpTime", {1, 3, 6, 1, 2, 1, 1, 3}, 6, kFlagRead},
        {"ifInOctets", {1, 3, 6, 1, 2, 1, 2, 2, 1, 10}, 4, kFlagRead},
        {"ipRouteDest", {1, 3, 6, 1, 2, 1, 4, 21, 1, 1}, 3, kFlagRead | kFlagWrite},
        {"atPhysAddress", {1, 3, 6, 1, 2, 1, 3, 1, 1, 2}, 7, kFlagRead | kFlagWrite},
        {"snmpEnableAuthenTraps", {1, 3, 6, 1, 2, 1, 11, 30}, 2, kFlagRead | kFlagWrite},
        {"etherStatsPkts", {1, 3, 6, 1, 2, 1, 16, 1, 1, 1, 5}, 4, kFlagRead},
        {"alarmVariable", {1, 3, 6, 1, 2, 1, 16, 3, 1, 1, 3}, 11, kFlagRead | kFlagWrite},
        // OwnerString and MacAddress are the modules' own OCTET STRINGs.
        {"eventOwner", {1, 3, 6, 1, 2, 1, 16, 9, 1, 1, 6}, 7, kFlagRead | kFlagWrite},
        {"dot1dBaseBridgeAddress", {1, 3, 6, 1, 2, 1, 17, 1, 1}, 7, kFlagRead},
        {"rptrGroupCapacity", {1, 3, 6, 1, 2, 1, 22, 1, 1, 1}, 2, kFlagRead},
    };
    for (const auto& s : spots) {
        oidbook::Node n;
        // Fatal, because the checks below would otherwise compare a node that was never found.
        ASSERT_TRUE(node(s.name, n)) << s.name;
        EXPECT_EQ(n.oid, s.oid) << s.name;
        EXPECT_EQ(n.type, s.type) << s.name;
        // The mask drops other bits, such as kFlagDeprecated, which is why atTable is checked
        // separately below.
        EXPECT_EQ(n.flags & (kFlagRead | kFlagWrite), s.access) << s.name;
    }
    // The deprecated "at" group keeps its status bit.
    oidbook::Node at;
    ASSERT_TRUE(node("atTable", at));
    EXPECT_TRUE(at.flags & kFlagDeprecated);
}

} // namespace
