/*
 * Checks CollectInventory as a whole, from a FixedFacts that stands in for the PC to the finished
 * Inventory. A test changes the facts it is about and looks at the fields that depend on them.
 * Counters such as netbiosCommands and netbiosPolls also show how often a service was asked.
 * DisketteCount is called directly, since it needs only the equipment word.
 */
#include "inventory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fixed_facts.h"

namespace pcsweep {
namespace {

using pcdos::DriveKind;

TEST(Inventory, CollectsEveryFactOfTheReferencePc) {
    // The defaults of FixedFacts describe the reference PC, so a change to them must be matched
    // here. The 486 with an index of 999 gets its rate of 16 from the speed table.
    pcdos::FixedFacts facts;
    Inventory inv;
    CollectInventory(facts, inv);
    EXPECT_EQ(inv.Processor, 486);
    EXPECT_EQ(inv.Index, 999u);
    EXPECT_EQ(inv.CPU_Speed, "16");
    EXPECT_EQ(inv.total_conventional, 640u);
    EXPECT_EQ(inv.total_extended, 7168u);
    EXPECT_EQ(inv.DOS_Version, "MS-DOS(6.22)");
    EXPECT_EQ(inv.SerialPorts, 2);
    EXPECT_EQ(inv.ParallelPorts, 1);
    EXPECT_EQ(inv.DisketteDrives, 2);
    EXPECT_EQ(inv.NumFixedDrives, 1);
    EXPECT_EQ(inv.VideoAdapter, "VGA");
    EXPECT_EQ(inv.VideoMonitor, "Analog_Color");
    EXPECT_EQ(inv.NetWare + inv.NetBIOS + inv.DLR, 0);
    EXPECT_STREQ(inv.machine, "");
}

TEST(Inventory, ReportsTheRatedClockWhenTheMachineKnowsIt) {
    pcdos::FixedFacts facts;
    // A known clock replaces the rate looked up by index, which would be 16, but the index is
    // still measured.
    facts.clockMhz = 3400.0;
    Inventory inv;
    CollectInventory(facts, inv);
    EXPECT_EQ(inv.CPU_Speed, "3400");
    EXPECT_EQ(inv.Index, 999u);
}

// Family 0 is an 8088 and reports 0 whatever the facts say. The other sizes pass through uncut, up
// to the largest 32-bit value.
TEST(Inventory, ReportsLargeMemoryAsItIsAndNoExtendedMemoryOnAn8088) {
    const struct {
        int family;
        uint32_t extended;
        uint32_t expected;
    } cases[] = {{4, 15360, 15360}, {4, 40000, 40000}, {4, 67107840, 67107840},
                 {4, 0xFFFFFFFF, 0xFFFFFFFF}, {0, 7168, 0}};
    for (const auto& c : cases) {
        pcdos::FixedFacts facts;
        facts.family = c.family;
        facts.extended = c.extended;
        Inventory inv;
        CollectInventory(facts, inv);
        EXPECT_EQ(inv.total_extended, c.expected) << c.extended;
    }
}

// Bit 0 says whether there are drives, and bits 6 and 7 hold their number less one: 0x0081 has 2
// there and gives 3, while 0x00C0 gives 0 because bit 0 is clear.
TEST(Inventory, CountsDiskettesOnlyWhenTheEquipmentWordHasAny) {
    const std::pair<uint16_t, int16_t> cases[] = {
        {0x0000, 0}, {0x00C0, 0}, {0x0001, 1}, {0x0041, 2}, {0x0081, 3}, {0x00C1, 4}, {0x00C3, 4},
    };
    for (const auto& [word, count] : cases)
        EXPECT_EQ(DisketteCount(word), count) << std::hex << word;
}

TEST(Inventory, CountsPortsWithAnAddressAndFixedDrivesThatHoldAFatVolume) {
    pcdos::FixedFacts facts;
    // Ports count by a nonzero address in whichever slot it stands, so the gaps are skipped and
    // two are left.
    facts.serialPorts = {0, 0x2F8, 0, 0x2E8};
    facts.parallelPorts = {0, 0, 0};
    facts.drives[2] = DriveKind::Fat;
    facts.drives[3] = DriveKind::LargeFat;
    facts.drives[4] = DriveKind::Unreadable;   // network drive
    facts.drives[5] = DriveKind::NotFat;       // CD-ROM with a readable sector
    facts.drives[6] = DriveKind::NoFreeSpace;
    facts.drives[24] = DriveKind::Fat;         // Y:, the last drive counted
    facts.drives[25] = DriveKind::Fat;         // Z: is never counted
    facts.drives[0] = DriveKind::Fat;          // A: is a diskette
    Inventory inv;
    CollectInventory(facts, inv);
    EXPECT_EQ(inv.SerialPorts, 2);
    EXPECT_EQ(inv.ParallelPorts, 0);
    // The three are C:, D: and Y:.
    EXPECT_EQ(inv.NumFixedDrives, 3);
}

TEST(Inventory, KeepsAFullLengthNetWareNameTerminatedAndTrimsTheMachineName) {
    pcdos::FixedFacts facts;
    // The high byte is the major version and the low byte the minor: 0x0315 gives 3 and 21.
    facts.netwareBx = 0x0315;
    facts.connection = 5;
    facts.netwareUser = std::string(48, 'U');
    facts.netwareNode = {0x00, 0x00, 0x1B, 0x12, 0x34, 0x56};
    facts.machine = "PC-ROOM-12";
    Inventory inv;
    // Filled with X so that a terminator left out after the 48 characters would show.
    std::memset(inv.userid, 'X', sizeof inv.userid);
    CollectInventory(facts, inv);
    EXPECT_EQ(inv.NetWare, 1);
    EXPECT_EQ(inv.NetWare_Major, 3);
    EXPECT_EQ(inv.NetWare_Minor, 21);
    EXPECT_EQ(std::string(inv.userid), std::string(48, 'U'));
    EXPECT_EQ(inv.node[2], 0x1B);
    EXPECT_STREQ(inv.machine, "PC-ROOM-12");
}

TEST(Inventory, AsksNothingAboutConnectionZero) {
    pcdos::FixedFacts facts;
    facts.netwareBx = 0x0400;
    facts.connection = 0;
    // The facts do hold a user and a node, so the empty fields below show that neither was taken.
    facts.netwareUser = "NOBODY";
    facts.netwareNode = {1, 2, 3, 4, 5, 6};
    Inventory inv;
    CollectInventory(facts, inv);
    EXPECT_EQ(inv.NetWare, 1);
    EXPECT_STREQ(inv.userid, "");
    EXPECT_EQ(inv.node[0], 0);
}

TEST(Inventory, FindsNetBiosOnlyAfterAPositiveProbe) {
    // The expected commands trace how far the search goes: none without a vector, the probe alone
    // when its code is 0, and the probe plus the adapter status when it is 3.
    const struct {
        bool vector;
        uint8_t probe;
        bool completes;
        int16_t found;
        uint32_t commands;
    } cases[] = {
        {false, 3, true, 0, 0},  // no vector: nothing is issued
        {true, 0, true, 0, 1},   // the probe is not refused as invalid: no status
        {true, 3, true, 1, 2},
    };
    for (const auto& c : cases) {
        pcdos::FixedFacts facts;
        facts.netbiosVectorSet = c.vector;
        facts.netbiosProbeCode = c.probe;
        facts.netbiosCompletes = c.completes;
        facts.netbiosRelease = 2;
        facts.netbiosCard = {0x00, 0x00, 0x1D, 0x0A, 0x0B, 0x0C};
        Inventory inv;
        CollectInventory(facts, inv);
        EXPECT_EQ(inv.NetBIOS, c.found);
        EXPECT_EQ(facts.netbiosCommands, c.commands);
        if (c.found) {
            EXPECT_EQ(inv.ADAPTER_DATA[2], 0x1D);
            EXPECT_EQ(inv.ADAPTER_DATA[6], 2);
        }
    }
}

TEST(Inventory, GivesUpOnAnAdapterStatusThatNeverCompletes) {
    pcdos::FixedFacts facts;
    facts.netbiosVectorSet = true;
    facts.netbiosCompletes = false;
    // The tick moves with each read, so the 37-tick wait runs out after at most 37 polls instead
    // of two seconds.
    facts.readsPerTick = 1;
    Inventory inv;
    CollectInventory(facts, inv);
    EXPECT_EQ(inv.NetBIOS, 0);
    EXPECT_GT(facts.netbiosPolls, 0u);
    EXPECT_LE(facts.netbiosPolls, kNetbiosWaitTicks);
}

TEST(Inventory, TakesTheLanRequesterUserBounded) {
    pcdos::FixedFacts facts;
    facts.dlrPresent = true;
    // Longer than the field: 40 characters are cut to 15 and a terminator.
    facts.dlrUser = std::string(40, 'D');
    Inventory inv;
    CollectInventory(facts, inv);
    EXPECT_EQ(inv.DLR, 1);
    EXPECT_EQ(std::string(inv.DLR_user), std::string(kDlrUserChars, 'D'));
}

}  // namespace
}  // namespace pcsweep
