// The name resolver over the default MIB database.
#include "testagent.h"

#include <gtest/gtest.h>

#include "mibnames.h"

namespace {

using namespace hubsnmp;

// Builds the vector through its initializer-list constructor, so the table below can write an
// identifier as plain arcs. The arcs are copied into the vector, so the result does not depend on
// the braced list that made it.
std::vector<uint32_t> oid(std::initializer_list<uint32_t> arcs) { return arcs; }

// Each TEST_F gets a new fixture object and SetUp runs before its body, so every test here begins
// with a fresh environment call and a forgetNames call, whatever the tests before it resolved.
class MibNames : public ::testing::Test {
protected:
    // The environment is set before forgetNames runs, so names that are looked up afterwards are
    // looked up with the test settings already in force. Keep this order if more setup is added.
    void SetUp() override {
        // The argument is a port: the Pollkit fixture passes its agent's port in the same place.
        // These tests only resolve names and start no agent, so the standard SNMP port 161 is
        // merely a value to fill it.
        enginetest::useTestEnvironment(161);
        forgetNames();
    }
};

// Three spellings are covered: a bare leaf (sysName), a full dotted path
// (rmon.hosts.hostTable.hostEntry.hostAddress) and a leaf behind one group (commonP.portName). The
// identifiers stop at the object and hold no instance: sysName is 1.3.6.1.2.1.1.5, without the 0
// that a read of a scalar adds.
TEST_F(MibNames, TakesLeavesPathsAndQualifiedLeaves) {
    // Each row pairs a name with its whole identifier and its type. For a column the arcs run
    // through table and entry: ifDescr is 1.3.6.1.2.1, then 2 for the interfaces group, 2 for the
    // table, 1 for the entry and 2 for the column.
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
        // Made anew for each row, so an identifier or type left by the row before cannot satisfy
        // the comparisons.
        MibObject o;
        // An assertion, because after a failed lookup there is nothing meaningful to compare; it
        // ends the test at the first name that does not resolve. The two comparisons below only
        // record a failure, so a row can report a wrong identifier and a wrong type together.
        ASSERT_TRUE(resolveName(c.name, o)) << c.name;
        EXPECT_EQ(o.oid, c.oid) << c.name;
        EXPECT_EQ(o.syntax, c.syntax) << c.name;
    }
}

// Every standard object that a window of the named-request generation asks
// for by name.
const char* const kStandardNamesInUse[] = {
    "alarmFallingEventIndex", "alarmFallingThreshold", "alarmIndex", "alarmInterval", "alarmOwner",
    "alarmRisingEventIndex", "alarmRisingThreshold", "alarmSampleType", "alarmStartupAlarm", "alarmStatus",
    "alarmValue", "alarmVariable", "dot1dBaseNumPorts", "dot1dBaseType", "dot1dStpPortEnable",
    "dot1dStpPortState", "dot1dTpPortInDiscards", "dot1dTpPortInFrames", "dot1dTpPortOutFrames",
    "etherHistoryBroadcastPkts", "etherHistoryCRCAlignErrors", "etherHistoryCollisions",
    "etherHistoryDropEvents", "etherHistoryFragments", "etherHistoryIndex", "etherHistoryIntervalStart",
    "etherHistoryJabbers", "etherHistoryMulticastPkts", "etherHistoryOctets", "etherHistoryOversizePkts",
    "etherHistoryPkts", "etherHistorySampleIndex", "etherHistoryUndersizePkts", "etherHistoryUtilization",
    "etherStatsBroadcastPkts", "etherStatsCRCAlignErrors", "etherStatsCollisions", "etherStatsDataSource",
    "etherStatsDropEvents", "etherStatsFragments", "etherStatsIndex", "etherStatsJabbers",
    "etherStatsMulticastPkts", "etherStatsOctets", "etherStatsOversizePkts", "etherStatsOwner",
    "etherStatsPkts", "etherStatsPkts1024to1518Octets", "etherStatsPkts128to255Octets",
    "etherStatsPkts256to511Octets", "etherStatsPkts512to1023Octets", "etherStatsPkts64Octets",
    "etherStatsPkts65to127Octets", "etherStatsUndersizePkts", "eventCommunity", "eventDescription",
    "eventIndex", "eventLastTimeSent", "eventOwner", "eventStatus", "eventType",
    "historyControlBucketsGranted", "historyControlBucketsRequested", "historyControlDataSource",
    "historyControlIndex", "historyControlInterval", "historyControlOwner", "historyControlStatus",
    "hostAddress", "hostControlDataSource", "hostControlIndex", "hostControlLastDeleteTime",
    "hostControlOwner", "hostControlStatus", "hostControlTableSize", "hostCreationOrder", "hostEntry",
    "hostInOctets", "hostInPkts", "hostIndex", "hostOutBroadcastPkts", "hostOutErrors",
    "hostOutMulticastPkts", "hostOutOctets", "hostOutPkts", "hostTable", "hostTimeAddress",
    "hostTimeCreationOrder", "hostTimeInOctets", "hostTimeInPkts", "hostTimeIndex",
    "hostTimeOutBroadcastPkts", "hostTimeOutErrors", "hostTimeOutMulticastPkts", "hostTimeOutOctets",
    "hostTimeOutPkts", "hostTopN", "hostTopNAddress", "hostTopNControlIndex", "hostTopNDuration",
    "hostTopNGrantedSize", "hostTopNHostIndex", "hostTopNIndex", "hostTopNOwner", "hostTopNRate",
    "hostTopNRateBase", "hostTopNReport", "hostTopNRequestedSize", "hostTopNStartTime", "hostTopNStatus",
    "hostTopNTimeRemaining", "hosts", "ifDescr", "ifInErrors", "ifIndex", "ifNumber", "ifOutErrors",
    "ifPhysAddress", "ifSpeed", "ifType", "logDescription", "logEventIndex", "logIndex", "logTime",
    "matrixControlDataSource", "matrixControlIndex", "matrixControlLastDeleteTime", "matrixControlOwner",
    "matrixControlStatus", "matrixControlTableSize", "matrixDSDestAddress", "matrixDSEntry", "matrixDSErrors",
    "matrixDSIndex", "matrixDSOctets", "matrixDSPkts", "matrixDSSourceAddress", "matrixDSTable",
    "matrixSDDestAddress", "matrixSDEntry", "matrixSDErrors", "matrixSDIndex", "matrixSDOctets",
    "matrixSDPkts", "matrixSDSourceAddress", "matrixSDTable", "ringStationACErrors", "ringStationAbortErrors",
    "ringStationCongestionErrors", "ringStationControlActiveMonitor", "ringStationControlActiveStations",
    "ringStationControlBeaconNAUN", "ringStationControlBeaconSender", "ringStationControlIfIndex",
    "ringStationControlOrderChanges", "ringStationControlOwner", "ringStationControlRingState",
    "ringStationControlStatus", "ringStationControlTableSize", "ringStationDuplicateAddresses",
    "ringStationEntry", "ringStationFrameCopiedErrors", "ringStationFrequencyErrors",
    "ringStationInBeaconErrors", "ringStationInBurstErrors", "ringStationInLineErrors",
    "ringStationInsertions", "ringStationInternalErrors", "ringStationLastEnterTime",
    "ringStationLastExitTime", "ringStationLastNAUN", "ringStationLostFrameErrors", "ringStationMacAddress",
    "ringStationOrderIfIndex", "ringStationOrderMacAddress", "ringStationOrderOrderIndex",
    "ringStationOutBeaconErrors", "ringStationOutBurstErrors", "ringStationOutLineErrors",
    "ringStationStationStatus", "ringStationTable", "ringStationTokenErrors", "sysDescr", "sysLocation",
    "sysName", "sysUpTime", "tokenRingMLHistoryDropEvents", "tokenRingMLHistoryIndex",
    "tokenRingMLHistoryIntervalStart", "tokenRingMLHistorySampleIndex", "tokenRingMLStatsACErrors",
    "tokenRingMLStatsAbortErrors", "tokenRingMLStatsBeaconEvents", "tokenRingMLStatsBeaconPkts",
    "tokenRingMLStatsBeaconTime", "tokenRingMLStatsBurstErrors", "tokenRingMLStatsClaimTokenPkts",
    "tokenRingMLStatsCongestionErrors", "tokenRingMLStatsDataSource", "tokenRingMLStatsDropEvents",
    "tokenRingMLStatsFrameCopiedErrors", "tokenRingMLStatsFrequencyErrors", "tokenRingMLStatsIndex",
    "tokenRingMLStatsInternalErrors", "tokenRingMLStatsLineErrors", "tokenRingMLStatsLostFrameErrors",
    "tokenRingMLStatsMacOctets", "tokenRingMLStatsMacPkts", "tokenRingMLStatsNAUNChanges",
    "tokenRingMLStatsOwner", "tokenRingMLStatsRingPollEvents", "tokenRingMLStatsRingPurgeEvents",
    "tokenRingMLStatsRingPurgePkts", "tokenRingMLStatsSoftErrorReports", "tokenRingMLStatsTokenErrors",
};

// The list mixes columns with scalars, groups, tables and entries (hosts, hostTable, hostEntry),
// so no type is compared, only that each name resolves to an identifier long enough to be an
// object. A name added to the list needs no further data.
TEST_F(MibNames, EveryStandardNameTheWindowsUseResolves) {
    // Failures are gathered instead of asserted one by one, so one run tells how many names are
    // missing and not just that one is.
    std::vector<std::string> missing;
    for (const char* name : kStandardNamesInUse) {
        MibObject o;
        // The length is looked at only after a successful lookup. Eight arcs is the shortest a
        // listed name can have: 1.3.6.1.2.1 is six, a group such as system makes seven and its
        // member sysName eight; hosts, 1.3.6.1.2.1.16.4, has eight as well.
        if (!resolveName(name, o) || o.oid.size() < 8)
            missing.push_back(name);
    }
    // The conditional keeps the index away from an empty vector, and gives both branches as text
    // that the message can take.
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, the first: " << (missing.empty() ? "" : missing[0]);
}

// Two kinds of refusal are tested: names whose parts are well formed but do not belong together,
// and names with an empty part. A qualifier is therefore a condition that the leaf must meet, not
// a hint that may be ignored.
TEST_F(MibNames, RefusesUnknownNamesAndGroupsThatDoNotHoldTheLeaf) {
    // portName resolves behind commonP in the table above but must not behind ethernetP, and
    // ifDescr lies in the interfaces group, not under system. The last four have an empty part:
    // nothing at all, after the dot, before it, and between two dots. For .sysName the leaf alone
    // would resolve, so the leading dot is what refuses it.
    for (const char* name : {"noSuchObjectAnywhere", "ethernetP.portName", "system.ifDescr", "", "commonP.",
                             ".sysName", "rmon..hostAddress"}) {
        MibObject o;
        // Only the return value is part of the rule; what the object holds after a refusal is not
        // examined. The check does not stop the loop, so each of the names is tried.
        EXPECT_FALSE(resolveName(name, o)) << name;
    }
}

} // namespace
