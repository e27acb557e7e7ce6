// The name resolver over the default MIB database.
#include "testagent.h"

#include <gtest/gtest.h>

#include "mibnames.h"

namespace {

using namespace hubsnmp;

std::vector<uint32_t> oid(std::initializer_list<uint32_t> arcs) { return arcs; }

class MibNames : public ::testing::Test {
protected:
    void SetUp() override {
        enginetest::useTestEnvironment(161);
        forgetNames();
    }
};

TEST_F(MibNames, TakesLeavesPathsAndQualifiedLeaves) {
    const struct {
        const char* name;
        std::vector<uint32_t> oid;
        Syntax syntax;
    } cases[] = {
        {"sysName", oid({1, 3, 6, 1, 2, 1, 1, 5}), Syntax::OctetString},
        {"sysUpTime", oid({1, 3, 6, 1, 2, 1, 1, 3}), Syntax::TimeTicks},
        {"ifDescr", oid({1, 3, 6, 1, 2, 1, 2, 2, 1, 2}), Syntax::OctetString},
        {"etherStatsOctets", oid({1, 3, 6, 1, 2, 1, 16, 1, 1, 1, 4}), Syntax::Counter},
        {"rmon.hosts.hostTable.hostEntry.hostAddress", oid({1, 3, 6, 1, 2, 1, 16, 4, 2, 1, 1}),
         Syntax::OctetString},
        {"historyControlDataSource", oid({1, 3, 6, 1, 2, 1, 16, 2, 1, 1, 2}), Syntax::ObjectId},
        // The maker's private names, the title banners' among them.
        {"chCompID", oid({1, 3, 6, 1, 4, 1, 64999, 2, 1, 1, 1}), Syntax::Integer},
        {"chCompType", oid({1, 3, 6, 1, 4, 1, 64999, 2, 1, 1, 2}), Syntax::ObjectId},
        {"chCompAdminStatus", oid({1, 3, 6, 1, 4, 1, 64999, 2, 1, 1, 3}), Syntax::Integer},
        {"chCompROCommStr", oid({1, 3, 6, 1, 4, 1, 64999, 2, 1, 1, 4}), Syntax::OctetString},
        {"chCompRWCommStr", oid({1, 3, 6, 1, 4, 1, 64999, 2, 1, 1, 5}), Syntax::OctetString},
        {"chSlotID", oid({1, 3, 6, 1, 4, 1, 64999, 2, 2, 1, 1}), Syntax::Integer},
        {"chSlotCompID", oid({1, 3, 6, 1, 4, 1, 64999, 2, 2, 1, 2}), Syntax::Integer},
        {"chSlotModuleType", oid({1, 3, 6, 1, 4, 1, 64999, 2, 2, 1, 3}), Syntax::ObjectId},
        {"chSlotModuleName", oid({1, 3, 6, 1, 4, 1, 64999, 2, 2, 1, 4}), Syntax::OctetString},
        {"chSlotModuleVersion", oid({1, 3, 6, 1, 4, 1, 64999, 2, 2, 1, 5}), Syntax::OctetString},
        {"boardName", oid({1, 3, 6, 1, 4, 1, 64999, 1, 2, 2, 3, 1, 2}), Syntax::OctetString},
        {"commonP.portName", oid({1, 3, 6, 1, 4, 1, 64999, 1, 2, 2, 4, 1, 7}), Syntax::OctetString},
        {"rptrPortGrpMgmtName", oid({1, 3, 6, 1, 4, 1, 64999, 3, 2, 1, 2}), Syntax::OctetString},
        {"rptrPortMgmtName", oid({1, 3, 6, 1, 4, 1, 64999, 3, 3, 1, 3}), Syntax::OctetString},
    };
    for (const auto& c : cases) {
        MibObject o;
        ASSERT_TRUE(resolveName(c.name, o)) << c.name;
        EXPECT_EQ(o.oid, c.oid) << c.name;
        EXPECT_EQ(o.syntax, c.syntax) << c.name;
    }
}

TEST_F(MibNames, RefusesUnknownNamesAndGroupsThatDoNotHoldTheLeaf) {
    for (const char* name : {"noSuchObjectAnywhere", "ethernetP.portName", "system.ifDescr", "", "commonP.",
                             ".sysName", "rmon..hostAddress"}) {
        MibObject o;
        EXPECT_FALSE(resolveName(name, o)) << name;
    }
}

} // namespace
