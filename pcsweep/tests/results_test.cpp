/*
 * Checks the text that goes into the output files without opening any of them. The inventory side
 * runs from referenceInventory through FillPcMib to InventoryLine, and the copy side feeds
 * CopyRecords from a temporary file. Whole lines and blocks are compared, so a changed blank or
 * line end fails a test. Two parameterized tests take the network rules and the splitting into
 * records case by case.
 */
#include "results.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fixed_facts.h"

namespace pcsweep {
namespace {

// Tuesday, March 7, 1995 at 09:05:07; the 2 is the weekday, counted from Sunday as 0.
const hubclock::DateTime kAudit{1995, 3, 7, 2, 9, 5, 7, 0};

// Gives a full inventory of the default facts, with no network present; each test adds what it
// needs to its own copy.
Inventory referenceInventory() {
    pcdos::FixedFacts facts;
    Inventory inv;
    CollectInventory(facts, inv);
    return inv;
}

TEST(AuditTime, HasTheFixedShapeWithABlankPaddedDay) {
    EXPECT_EQ(AuditTime(kAudit), "Tue Mar  7 09:05:07 1995");
    EXPECT_EQ(AuditTime({2026, 12, 21, 1, 23, 59, 0, 0}), "Mon Dec 21 23:59:00 2026");
}

TEST(InventoryLine, WritesTheFieldsInOrderWithDosLineEnd) {
    // Only the network, speed and index are set here; the rest of the expected line comes from the
    // reference PC, so a changed default in FixedFacts changes it too.
    Inventory inv = referenceInventory();
    inv.NetWare = 1;
    inv.NetWare_Major = 3;
    inv.NetWare_Minor = 26;
    inv.NetWare_Connection = 1;
    std::strcpy(inv.userid, "USER1");
    const uint8_t node[6] = {0x00, 0x00, 0x1B, 0x12, 0x34, 0x56};
    std::memcpy(inv.node, node, 6);
    inv.CPU_Speed = "33";
    inv.Index = 612345;
    PcMib mib;
    FillPcMib(inv, kAudit, mib);
    EXPECT_EQ(InventoryLine(mib),
              "00-00-1B-12-34-56 USER1 NetWare_3.26 IPX 80486 33 612345 640 7168 MS-DOS(6.22) 256k 2 1 2 1 "
              "N/A N/A Tue Mar  7 09:05:07 1995 80x25 VGA Analog_Color N/A\r\n");
}

TEST(InventoryLine, BeginsWithFourBlanksWithoutNetworkSoftware) {
    PcMib mib;
    FillPcMib(referenceInventory(), kAudit, mib);
    std::string line = InventoryLine(mib);
    // Address, user, network type and transport are empty but each keeps its blank, so the
    // processor starts at the fifth character.
    EXPECT_EQ(line.substr(0, 10), "    80486 ");
    EXPECT_STREQ(mib.BiosCopyright, "");
    EXPECT_STREQ(mib.ServerName, "");
}

TEST(PcMibField, IsCutToItsSizeWithTheTerminator) {
    PcMib mib;
    // Filling with X first shows a missing terminator, since no zero byte is left over to end the
    // string by chance.
    std::memset(&mib, 'X', sizeof mib);
    SetField(mib.NetUserId, std::string(100, 'u'));
    SetField(mib.NumSerialPorts, "123456");
    SetField(mib.NetAddress, "short");
    EXPECT_EQ(std::string(mib.NetUserId), std::string(29, 'u'));
    EXPECT_STREQ(mib.NumSerialPorts, "1234");
    EXPECT_STREQ(mib.NetAddress, "short");
}

// One mix of network facts and the four fields expected from it. The flags may be set together,
// which is how the order of the rules is tested; release is the NetBIOS level byte.
struct NetworkCase {
    const char* name;
    bool host, netware, netbios, dlr, manual;
    uint8_t release;
    const char* nos;
    const char* xport;
    const char* user;
    const char* address;
};

class NetworkRules : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(NetworkRules, FillTheNetworkFieldsByTheLastRuleThatApplies) {
    const NetworkCase& c = GetParam();
    Inventory inv = referenceInventory();
    // Each block sets only the facts of its own network, with a different address in each, so the
    // expected address tells which rule won.
    if (c.host) {
        inv.host.present = true;
        inv.host.nosType = "Linux";
        inv.host.transport = "TCP/IP";
        inv.host.user = "alice";
        inv.host.hasMac = true;
        const uint8_t mac[6] = {0x02, 0xFC, 0x00, 0x00, 0x00, 0x01};
        std::memcpy(inv.host.mac, mac, 6);
    }
    if (c.netware) {
        inv.NetWare = 1;
        inv.NetWare_Major = 3;
        inv.NetWare_Minor = 12;
        inv.NetWare_Connection = 5;
        std::strcpy(inv.userid, "SUPERVISOR");
        const uint8_t node[6] = {0x00, 0x00, 0x1B, 0x12, 0x34, 0x56};
        std::memcpy(inv.node, node, 6);
    }
    if (c.netbios) {
        inv.NetBIOS = 1;
        const uint8_t card[6] = {0x00, 0x00, 0x1d, 0x0a, 0x0b, 0x0c};
        std::memcpy(inv.ADAPTER_DATA, card, 6);
        inv.ADAPTER_DATA[6] = c.release;
    }
    if (c.dlr) {
        inv.DLR = 1;
        std::strcpy(inv.DLR_user, "OPERATOR1");
        std::strcpy(inv.machine, "PC-ROOM-12");
    }
    PcMib mib;
    FillPcMib(inv, kAudit, mib);
    // Applied after FillPcMib, as in ProcessResults, so that it overrides the rules.
    if (c.manual)
        ApplyManualNetwork({"Banyan VINES", "VINES_IP", "a very long manual user name of 40 chars", "ADDR 7"},
                           mib);
    EXPECT_STREQ(mib.NosType, c.nos);
    EXPECT_STREQ(mib.XportVersion, c.xport);
    EXPECT_STREQ(mib.NetUserId, c.user);
    EXPECT_STREQ(mib.NetAddress, c.address);
}

// The mixed cases show the order: NetBIOS wins over NetWare and the host, the LAN Requester over
// all three, and manual values over everything. The manual user is cut to 29 characters, which
// leaves the blank after "name" at its end. Case names become parts of test names, so they must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkRules,
    ::testing::Values(
        NetworkCase{"none", false, false, false, false, false, 0, "", "", "", ""},
        NetworkCase{"host", true, false, false, false, false, 0, "Linux", "TCP/IP", "alice", "02-FC-00-00-00-01"},
        NetworkCase{"netware", false, true, false, false, false, 0, "NetWare_3.12", "IPX", "SUPERVISOR",
                    "00-00-1B-12-34-56"},
        NetworkCase{"netbios1", false, false, true, false, false, 0, "NetBIOS", "NetBIOS_1.x", "<none>",
                    "00-00-1D-0A-0B-0C"},
        NetworkCase{"netbios2", false, false, true, false, false, 2, "NetBIOS", "NetBIOS_2.x", "<none>",
                    "00-00-1D-0A-0B-0C"},
        NetworkCase{"netbios3", false, false, true, false, false, 3, "NetBIOS", "NetBIOS_3.x", "<none>",
                    "00-00-1D-0A-0B-0C"},
        NetworkCase{"netbios7", false, false, true, false, false, 7, "NetBIOS", "NetBIOS_7", "<none>",
                    "00-00-1D-0A-0B-0C"},
        NetworkCase{"dlr", false, false, false, true, false, 0, "DOS_Lan_Requestor", "MS-Networks", "OPERATOR1",
                    "PC-ROOM-12"},
        NetworkCase{"netwarethennetbios", true, true, true, false, false, 2, "NetBIOS", "NetBIOS_2.x", "<none>",
                    "00-00-1D-0A-0B-0C"},
        NetworkCase{"allthendlr", true, true, true, true, false, 2, "DOS_Lan_Requestor", "MS-Networks",
                    "OPERATOR1", "PC-ROOM-12"},
        NetworkCase{"manualoverall", true, true, true, true, true, 2, "Banyan VINES", "VINES_IP",
                    "a very long manual user name ", "ADDR 7"}),
    [](const ::testing::TestParamInfo<NetworkCase>& info) { return std::string(info.param.name); });

struct CopyCase {
    const char* name;
    std::string source;
    std::string expected;
};

class CopyRecordsTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyRecordsTest, NumbersEachPieceAndEndsWithTheTrailer) {
    const CopyCase& c = GetParam();
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(c.source.data(), 1, c.source.size(), f);
    // Goes back to the start, as CopyRecords reads from the current position.
    std::rewind(f);
    EXPECT_EQ(CopyRecords(f, "00-00-1B-12-34-56"), c.expected);
    std::fclose(f);
}

// Must equal the address passed in the test above, as the expected blocks are built from it.
const std::string A = "00-00-1B-12-34-56";
std::string lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "L\n";
    return s;
}

// The long case splits 300 characters into 254 and 46; the exact one fills a piece with 254, so
// the newline alone becomes record 002. In the Ctrl-Z case the escape \x1a ends before T, which is
// no hex digit, and the text after it is not copied.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyRecordsTest,
    ::testing::Values(
        CopyCase{"empty", "", "ESTREAM\r\n"},
        CopyCase{"unixlines", "FILES=40\nBUFFERS=20\n", A + "001FILES=40\r\n" + A + "002BUFFERS=20\r\n" + "ESTREAM\r\n"},
        CopyCase{"doslines", "FILES=40\r\nBUFFERS=20\r\n",
                 A + "001FILES=40\r\n" + A + "002BUFFERS=20\r\n" + "ESTREAM\r\n"},
        CopyCase{"blankline", "\n", A + "001\r\n" + "ESTREAM\r\n"},
        CopyCase{"lonecr", "A\rB\n", A + "001A\rB\r\n" + "ESTREAM\r\n"},
        CopyCase{"nofinalnewline", "PATH=C:\\DOS", A + "001PATH=C:\\DOS\r\nESTREAM\r\n"},
        CopyCase{"ctrlzends", "ONE\n\x1aTWO\n", A + "001ONE\r\n" + "ESTREAM\r\n"},
        CopyCase{"longline", std::string(300, 'x') + "\n",
                 A + "001" + std::string(254, 'x') + A + "002" + std::string(46, 'x') + "\r\n" + "ESTREAM\r\n"},
        CopyCase{"exactpiece", std::string(254, 'y') + "\n",
                 A + "001" + std::string(254, 'y') + A + "002\r\n" + "ESTREAM\r\n"}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST(CopyRecords, NumbersWithAtLeastThreeDigits) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::string text = lines(1000);
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    // An empty address leaves the number at the start of each record.
    std::string out = CopyRecords(f, "");
    std::fclose(f);
    EXPECT_EQ(out.substr(0, 6), "001L\r\n");
    EXPECT_NE(out.find("\r\n042L\r\n"), std::string::npos);
    // The last 16 characters are "1000L" and the trailer, each with its line end: 7 and 9.
    EXPECT_EQ(out.substr(out.size() - 16), "1000L\r\nESTREAM\r\n");
}

}  // namespace
}  // namespace pcsweep
