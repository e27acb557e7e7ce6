// ORLN loads as the platform loads it: its thirteen classes, its exports
// at their ordinals, KVAR4's create functions imported by ordinal, its
// strings, menus and icons; a load that cannot register a class or has no
// heap is refused without a box. And the simulated module serves what the
// status window reads, each object with its own community.
#include "orlntest.h"

namespace orlntest {
namespace {

using OrlnLibrary = OrlnTest;

// The table pairs each class with the bytes kept for each of its windows. The number is compared
// exactly, so a window procedure that needs one more word of storage needs its row changed too.
TEST_F(OrlnLibrary, RegistersItsClassesWithTheirExtraBytes) {
    const struct {
        const char* name;
        int extra;
    } classes[] = {{orln::kStatusClass, 34},       {orln::kBridgeStatusClass, 16}, {orln::kSpecialDbClass, 16},
                   {orln::kSummaryStatsClass, 26}, {orln::kBoardSummaryClass, 26}, {orln::kTimerStatsClass, 26},
                   {orln::kPerfGraphClass, 28},    {orln::kPieGraphClass, 24},     {orln::kTrapsClass, 12},
                   {orln::kRedundancyClass, 38},   {orln::kChassisClass, 8},       {orln::kFpRedundancyClass, 8},
                   {orln::kUpsClass, 6}};
    for (const auto& c : classes) {
        WNDCLASS wc = {};
        // GetClassInfo leaves wc zeroed when it finds nothing; stopping here keeps a missing class
        // from being reported as a row of wrong sizes and styles.
        ASSERT_TRUE(GetClassInfo(library, c.name, &wc)) << c.name;
        EXPECT_EQ(wc.cbWndExtra, c.extra) << c.name;
        EXPECT_EQ(wc.cbClsExtra, 0) << c.name;
        // The whole style word is compared, so adding a bit such as CS_DBLCLKS fails as surely as
        // losing one. CS_GLOBALCLASS lets other modules create windows of the class.
        EXPECT_EQ(wc.style, UINT(CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW)) << c.name;
        // A system colour index stands in for a brush handle; the 1 is added because index 0 would
        // otherwise read as no brush.
        EXPECT_EQ(wc.hbrBackground, HBRUSH(COLOR_WINDOW + 1)) << c.name;
    }
}

TEST_F(OrlnLibrary, ExportsItsProceduresAtTheirOrdinals) {
    // The null at index 0 makes an entry's index its ordinal, as ordinals start at 1. A name
    // inserted in the middle would shift every later ordinal, which callers importing by number
    // would not notice.
    const char* names[] = {nullptr,
                           "WEP",
                           "OLSTATUSCREATE",
                           "OLSTATUSWINDPROC",
                           "OLTIMERSTATSWNDPROC",
                           "OLTRAPWNDPROC",
                           "OLPERFGRAPHWNDPROC",
                           "OLPIEGRAPHWNDPROC",
                           "OLBRSTATUSPROC",
                           "RICHLMCONNECTIONSDLGPROC",
                           "OLSUMMARYSTATSPROC",
                           "OLBOARDSUMMARYSTATSPROC",
                           "OLCHASSISWNDPROC",
                           "OLUPSWNDPROC",
                           "OLREDUNDANCYPROC",
                           "OLFPREDUNDANCYWNDPROC",
                           "SPECIALDBINIT",
                           "SPECIALDBCREATE",
                           "SPECIALDBWINDPROC"};
    for (int ordinal = 1; ordinal <= 18; ++ordinal) {
        FARPROC byOrdinal = GetProcAddress(library, MAKEINTRESOURCE(ordinal));
        // Checked before the comparison below because an export missing both by number and by name
        // would give two nulls, and those compare equal.
        EXPECT_TRUE(byOrdinal) << names[ordinal];
        EXPECT_EQ(byOrdinal, GetProcAddress(library, names[ordinal])) << names[ordinal];
    }
    // The status window's procedure is its class's.
    WNDCLASS wc = {};
    ASSERT_TRUE(GetClassInfo(library, orln::kStatusClass, &wc));
    EXPECT_EQ(reinterpret_cast<FARPROC>(wc.lpfnWndProc), GetProcAddress(library, MAKEINTRESOURCE(3)));
}

TEST_F(OrlnLibrary, LoadsKvar4ForItsImportsAndFreesItWithItself) {
    // GetModuleHandle adds no reference, so holding this handle does not keep KVAR4 loaded and
    // cannot spoil the last check.
    HINSTANCE kvar4 = GetModuleHandle("KVAR4");
    ASSERT_TRUE(kvar4) << "loading ORLN loaded KVAR4";
    WNDCLASS wc = {};
    EXPECT_TRUE(GetClassInfo(kvar4, "k4_stat", &wc)) << "KVAR4's LibMain ran";
    FreeLibrary(library);
    // The handle is dead after FreeLibrary and the member belongs to the fixture, so it is cleared
    // rather than left to be used or freed again.
    library = 0;
    EXPECT_FALSE(GetModuleHandle("KVAR4")) << "the last FreeLibrary of ORLN frees KVAR4";
}

TEST_F(OrlnLibrary, HoldsItsStringsMenusAndIcons) {
    const struct {
        UINT id;
        const char* text;
    } strings[] = {{1001, "Can't create window."},  {1007, "Reception Failure."},
                   {1187, "Source Address Not Found."}, {1308, "Bridge Summary Statistics"},
                   {2010, "Gloabal memory allocation failed."}, {2011, "Can't create new commcls."}};
    for (const auto& s : strings) {
        // Zeroed so that a string that fails to load compares as empty text instead of stack
        // contents.
        char text[128] = {};
        EXPECT_GT(LoadString(library, s.id, text, sizeof text), 0) << s.id;
        EXPECT_STREQ(text, s.text) << s.id;
    }
    char none[16] = {};
    EXPECT_EQ(LoadString(library, 1005, none, sizeof none), 0) << "the table has no 1005";
    EXPECT_EQ(LoadString(library, 650, none, sizeof none), 0) << "nor the DORIC box's 650";
    for (const char* menu : {"OlDevMenu", "OlStatusMenu", "RepeaterA", "RepeaterB", "RepeaterC", "ORLN_BOARDMENU",
                             "ORLN_PORTMENU", "ORLN_LMK_BOARDMENU", "ORLN_LMK_PORTMENU", "ORLN_3RDPARTYBOARDMENU",
                             "ORLN_3RDPARTYPORTMENU", "ORLN_NOMGMTMENU", "ORLN_BOARDPORTMENU"}) {
        // A menu that is not attached to a window belongs to its loader, so each one is destroyed;
        // icons from LoadIcon are shared and are not.
        HMENU m = LoadMenu(library, menu);
        EXPECT_TRUE(m) << menu;
        if (m)
            DestroyMenu(m);
    }
    for (const char* icon : {"CHANNEL_A", "CHANNEL_B", "CHANNEL_C", "STAND_ALONE", "Lock"})
        EXPECT_TRUE(LoadIcon(library, icon)) << icon;
}

// A plain TEST instead of the fixture's, since here the load itself is under test and its failure
// is the expected result.
TEST(OrlnLoad, WithoutAHeapTheLibraryRefusesToLoadWithoutABox) {
    wintest::Session session;
    // KVAR4 already loaded (its own LibMain has its own box for this).
    HINSTANCE kvar4 = LoadLibrary("KVAR4.DLL");
    // Values below 32 are LoadLibrary's error codes. KVAR4 must really be in place, or the refusal
    // below could be its own and not ORLN's.
    ASSERT_GE(uintptr_t(kvar4), 32u);
    hubwin::setLibMainHeapSize(0);
    HINSTANCE refused = LoadLibrary("ORLN.DLL");
    // Restored right after the attempt, before anything is checked, so that a failed expectation
    // cannot leave later loads without a heap.
    hubwin::setLibMainHeapSize(0x2000);
    FreeLibrary(kvar4);
    EXPECT_LT(uintptr_t(refused), 32u);
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST(OrlnLoad, AClassThatCannotBeRegisteredRefusesTheLoadWithoutABox) {
    wintest::Session session;
    // Another module's global class of the fourth name in the order.
    WNDCLASS wc = {};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = orln::kSummaryStatsClass;
    // If this registration failed, the name would be free and ORLN would have no conflict to meet,
    // so the test stops here.
    ASSERT_NE(RegisterClass(&wc), 0);
    HINSTANCE refused = LoadLibrary("ORLN.DLL");
    EXPECT_LT(uintptr_t(refused), 32u);
    EXPECT_TRUE(wintest::boxes().empty());
    WNDCLASS later = {};
    // This class comes fifth in the order, directly after the taken name; finding it would mean
    // that registration went on past the failure.
    EXPECT_FALSE(GetClassInfo(0, orln::kBoardSummaryClass, &later)) << "nothing after it is registered";
    // The class belongs to the test program, not to ORLN. Left registered, it would make later
    // loads of ORLN in this process fail.
    UnregisterClass(orln::kSummaryStatsClass, GetModuleHandle(nullptr));
}

// ---- The simulated module ---------------------------------------------------
using OrlnModule = OrlnTest;

TEST_F(OrlnModule, ServesTheChassisWithTheDeviceCommunityOnly) {
    EXPECT_EQ(served(oidOf("chType", ".0"), 2), 13);
    EXPECT_EQ(served(oidOf("oRLNBoardMap", ".0"), 2), kChassisMap);
    const int64_t supplies[] = {3, 3, 4, 2};
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(served(oidOf("powerSupplyState", "." + std::to_string(n)), 2), supplies[n - 1]) << n;
    // Only four supplies exist. A missing instance is recognised by a reply without "INTEGER", the
    // way the other refusals below are checked.
    EXPECT_EQ(hub.value(oidOf("powerSupplyState", ".5"), kDeviceCommunity).find("INTEGER"), std::string::npos);
    // The bus: networks A to C are connections 0 to 2, the boards off them 3.
    const struct {
        int slot, connect;
    } bus[] = {{2, 0}, {4, 1}, {5, 2}, {6, 3}, {7, 0}};  // slot 7 is on no network, nor on the bus
    // Slot 7 answers 0, the same number as a board on network A, so hlmConnect alone does not
    // prove membership. Network A's own board map, 0x06 in a later test, leaves slot 7 out.
    for (const auto& b : bus) {
        EXPECT_EQ(served(oidOf("hlmConnect", "." + std::to_string(b.slot)), 2), b.connect) << b.slot;
        EXPECT_EQ(served(oidOf("hlmCSMACDIndex", "." + std::to_string(b.slot)), 2), b.slot) << b.slot;
    }
    // A network's community does not reach the chassis.
    EXPECT_EQ(hub.value(oidOf("chType", ".0"), kNetACommunity).find("INTEGER"), std::string::npos);
}

TEST_F(OrlnModule, ServesTheModulesTwoRowsInSlotOneAndTheBoardsAfterThem) {
    const std::string walk = hub.walk(oidOf("chSlotModuleType"), kDeviceCommunity);
    const std::string id = oidOf("chSlotModuleType");
    // One GET-NEXT from {1, 1} finds the bridge board {1, 2}.
    const std::string next = hub.tool("snmpgetnext", kDeviceCommunity, "-On " + id + ".1.1");
    EXPECT_NE(next.find(id + ".1.2 = "), std::string::npos) << next;
    EXPECT_NE(next.find(".185"), std::string::npos) << next;
    // The dot in front and the line end behind make the type the whole last component: type 3
    // matches ".3" at a line's end, not ".13" or ".35".
    for (const ScenarioBoard& b : kBoards)
        EXPECT_NE(walk.find("." + std::to_string(b.type) + "\n"), std::string::npos) << b.slot << "\n" << walk;
    EXPECT_EQ(walk.find(id + ".8."), std::string::npos) << "slot 8 is empty";
}

TEST_F(OrlnModule, EachNetworkShowsItsOwnBoardsPortsAndAddresses) {
    // Bit slot - 1 stands for a slot: 0x06 is slots 2 and 3, 0x08 is slot 4 and 0x10 is slot 5.
    EXPECT_EQ(served(oidOf("rptrMgmtBoardMap", ".0"), 3), 0x06);
    EXPECT_EQ(served(oidOf("rptrMgmtBoardMap", ".0"), 4), 0x08);
    EXPECT_EQ(served(oidOf("rptrMgmtBoardMap", ".0"), 5), 0x10);
    for (const ScenarioBoard& b : kBoards) {
        const std::string slot = "." + std::to_string(b.slot);
        EXPECT_EQ(served(oidOf("rptrPortGrpMgmtPortCount", slot), b.communityIndex), b.ports) << b.slot;
        EXPECT_EQ(served(oidOf("rptrPortMgmtAdminState", slot + ".1"), b.communityIndex), 2) << b.slot;
        // Another network's community does not see the board.
        WORD other = b.communityIndex == 3 ? 4 : 3;
        EXPECT_EQ(hub.value(oidOf("rptrPortGrpMgmtPortCount", slot), communityOf(other)).find("INTEGER"),
                  std::string::npos)
            << b.slot;
    }
    EXPECT_EQ(served(oidOf("rptrPortHardwareLinkStatus", ".2.4"), 3), 2);
    EXPECT_EQ(served(oidOf("rptrPortHardwareSegStatus", ".4.5"), 4), 2);
    // 08-00-2B-11-22-33 was seen on port 1 of slot 2 (network A) only.
    const std::string mac = ".8.0.43.17.34.51";
    // The address is the row's index, its six bytes in decimal: 2B is 43, 11 is 17, 22 is 34 and
    // 33 is 51.
    EXPECT_EQ(served(oidOf("rptrSrcAddrSrcTableEntryPortGroup", mac), 3), 2);
    EXPECT_EQ(served(oidOf("rptrSrcAddrSrcTableEntryPort", mac), 3), 1);
    EXPECT_EQ(hub.value(oidOf("rptrSrcAddrSrcTableEntryPort", mac), kNetBCommunity).find("INTEGER"),
              std::string::npos);
    EXPECT_EQ(served(oidOf("dot1dBaseNumPorts", ".0"), 1), 4);
}

TEST_F(OrlnModule, SetsMoveABoardAndEnableAGroupsPorts) {
    // Board 4 (network B) onto network C.
    EXPECT_NE(hub.set(oidOf("hlmConnect", ".4") + " i 2", kDeviceCommunity).find("INTEGER: 2"), std::string::npos);
    // Slot 4's bit 0x08 leaves B's map, which becomes 0, and joins C's 0x10 to give 0x18. The set
    // went out with the device's community, but its effect is read with each network's.
    EXPECT_EQ(served(oidOf("rptrMgmtBoardMap", ".0"), 4), 0);
    EXPECT_EQ(served(oidOf("rptrMgmtBoardMap", ".0"), 5), 0x18);
    // A disabled port of slot 2 comes back with its group's enable.
    hub.set(oidOf("rptrPortMgmtAdminState", ".2.3") + " i 1", kNetACommunity);
    // Admin state 1 is disabled and 2 enabled. Confirming the 1 first shows that the 2 read below
    // comes from the group's set and not from the port's initial state.
    EXPECT_EQ(served(oidOf("rptrPortMgmtAdminState", ".2.3"), 3), 1);
    hub.set(oidOf("rptrPortGrpMgmtPortsEnable", ".2") + " i 2", kNetACommunity);
    advance(1500);
    EXPECT_EQ(served(oidOf("rptrPortMgmtAdminState", ".2.3"), 3), 2);
    // A removed board leaves the chassis map.
    hub.control("board remove 6");
    // Slot 6 is bit 5, 0x20; comparing the whole map also shows that no other board's bit changed.
    EXPECT_EQ(served(oidOf("oRLNBoardMap", ".0"), 2), kChassisMap & ~0x20);
}

} // namespace
} // namespace orlntest
