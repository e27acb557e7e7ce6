// XEWVQM loads as the platform loads it: its four classes in their order,
// its two exports at their ordinals, its strings, menus and icons; a load
// that cannot register a class or has no heap is refused without a box
// and leaves no class behind. And the simulated module serves what the
// windows read, with the module's community.
#include "xewvqmtest.h"

namespace xewtest {
namespace {

using XewLibrary = XewTest;

// Each class is looked up through the library's instance while the fixture keeps it loaded. The
// extra bytes must cover the offsets a window uses: the status window's highest, kStWordIcons at
// 26, fits in its 32. A new window word past the end needs a larger size here and in the class.
TEST_F(XewLibrary, RegistersItsClassesWithTheirExtraBytes) {
    const struct {
        const char* name;
        int extra;
    } classes[] = {{xewvqm::kStatusClass, 32},
                   {xewvqm::kSpecialDbClass, 18},
                   {xewvqm::kPerfGraphClass, 30},
                   {xewvqm::kConfigClass, 6}};
    for (const auto& c : classes) {
        WNDCLASS wc = {};
        ASSERT_TRUE(GetClassInfo(library, c.name, &wc)) << c.name;
        EXPECT_EQ(wc.cbWndExtra, c.extra) << c.name;
        EXPECT_EQ(wc.cbClsExtra, 0) << c.name;
        // CS_GLOBALCLASS lets other modules create these windows without naming this library's
        // instance; the two redraw styles repaint the whole window when its size changes.
        EXPECT_EQ(wc.style, UINT(CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW)) << c.name;
        // A system colour stands in for a brush as its index plus one, so that zero can still mean
        // no brush.
        EXPECT_EQ(wc.hbrBackground, HBRUSH(COLOR_WINDOW + 1)) << c.name;
        EXPECT_EQ(wc.hIcon, HICON(0)) << c.name;
    }
}

TEST_F(XewLibrary, ExportsWepAndTheStatusCreateFunctionAtTheirOrdinals) {
    // Ordinals start at 1, so slot 0 is a filler and the ordinal indexes its own name.
    const char* names[] = {nullptr, "WEP", "XEBRSTATUSCREATE"};
    for (int ordinal = 1; ordinal <= 2; ++ordinal) {
        // MAKEINTRESOURCE makes GetProcAddress search by number; the name must then lead to the
        // same address, so callers bound either way reach one function.
        FARPROC byOrdinal = GetProcAddress(library, MAKEINTRESOURCE(ordinal));
        EXPECT_TRUE(byOrdinal) << names[ordinal];
        EXPECT_EQ(byOrdinal, GetProcAddress(library, names[ordinal])) << names[ordinal];
    }
    EXPECT_FALSE(GetProcAddress(library, MAKEINTRESOURCE(3))) << "the window procedures are not exported";
}

TEST_F(XewLibrary, HoldsItsStringsMenusAndIcons) {
    const struct {
        UINT id;
        const char* text;
    } strings[] = {{1000, "XEWVQM Status"},          {1002, "Can't create child window."},
                   {1006, "Set Failed."},            {1021, "Out of memory."},
                   {1170, "XEWVQM Performance Graph"}, {1171, "Port Performance Graph"},
                   {1182, "Set Failed."},            {1300, "Bridge Status"},
                   {1305, "Device not responding."}, {1306, "Set Failed."},
                   {1307, "Reception Failure."}};
    for (const auto& s : strings) {
        // The buffer is zeroed because an absent id copies nothing: the comparison then sees an
        // empty text and the failure names the id.
        char text[128] = {};
        EXPECT_GT(LoadString(library, s.id, text, sizeof text), 0) << s.id;
        EXPECT_STREQ(text, s.text) << s.id;
    }
    for (const char* menu : {"bridge_status", "port1_statistics", "port2_statistics", "port3_statistics",
                             "port4_statistics"}) {
        // A menu loaded but attached to no window belongs to the caller, hence the DestroyMenu;
        // icons from LoadIcon are shared and are not freed.
        HMENU m = LoadMenu(library, menu);
        EXPECT_TRUE(m) << menu;
        if (m)
            DestroyMenu(m);
    }
    for (const char* icon : {"neticon", "trngicon", "wanicon"})
        EXPECT_TRUE(LoadIcon(library, icon)) << icon;
}

// A plain TEST with its own session, since the load itself is what is examined and the library
// must not be loaded beforehand.
TEST(XewLoad, WithoutAHeapTheLibraryRefusesToLoadWithoutABoxAndKeepsNoClass) {
    wintest::Session session;
    hubwin::setLibMainHeapSize(0);
    HINSTANCE refused = LoadLibrary("XEWVQM.DLL");
    // The heap size outlives the call, so it is put back at once; otherwise the second load below
    // would be refused too.
    hubwin::setLibMainHeapSize(0x2000);
    // LoadLibrary reports failure as a code below 32, not as a null handle; only a value of 32 or
    // more may go to FreeLibrary.
    EXPECT_LT(uintptr_t(refused), 32u);
    EXPECT_TRUE(wintest::boxes().empty());
    WNDCLASS wc = {};
    EXPECT_FALSE(GetClassInfo(0, xewvqm::kStatusClass, &wc)) << "the refused load took its classes back";
    // The next load registers them again.
    HINSTANCE loaded = LoadLibrary("XEWVQM.DLL");
    EXPECT_GE(uintptr_t(loaded), 32u);
    if (uintptr_t(loaded) >= 32)
        FreeLibrary(loaded);
}

TEST(XewLoad, AClassThatCannotBeRegisteredRefusesTheLoadAndTakesBackTheOthers) {
    wintest::Session session;
    // Another module's global class of the third name in the order.
    WNDCLASS wc = {};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = xewvqm::kPerfGraphClass;
    // An ASSERT, because without this class in the way the load would succeed and the test would
    // show nothing.
    ASSERT_NE(RegisterClass(&wc), 0);
    HINSTANCE refused = LoadLibrary("XEWVQM.DLL");
    EXPECT_LT(uintptr_t(refused), 32u);
    EXPECT_TRUE(wintest::boxes().empty());
    WNDCLASS other = {};
    EXPECT_FALSE(GetClassInfo(0, xewvqm::kConfigClass, &other)) << "nothing after it is registered";
    EXPECT_FALSE(GetClassInfo(0, xewvqm::kStatusClass, &other)) << "the first two are taken back";
    EXPECT_FALSE(GetClassInfo(0, xewvqm::kSpecialDbClass, &other));
    // The name must be released before the second load, which would otherwise meet the same clash.
    UnregisterClass(xewvqm::kPerfGraphClass, GetModuleHandle(nullptr));
    // With the name free again the library loads.
    HINSTANCE loaded = LoadLibrary("XEWVQM.DLL");
    EXPECT_GE(uintptr_t(loaded), 32u);
    if (uintptr_t(loaded) >= 32)
        FreeLibrary(loaded);
}

// ---- The simulated module ---------------------------------------------------
using XewModule = XewTest;

TEST_F(XewModule, ServesItsInterfacesAsBridgePortsWithTheSameNumbers) {
    EXPECT_EQ(numberOf(hub.value(oidOf("ifNumber", ".0"), kCommunity)), kIfNumber);
    EXPECT_EQ(numberOf(hub.value(oidOf("dot1dBaseNumPorts", ".0"), kCommunity)), kIfNumber);
    for (int p = 1; p <= kIfNumber; ++p) {
        const std::string i = "." + std::to_string(p);
        // kPorts counts from 0 and SNMP from 1: port 1 is kPorts[0]. One suffix, such as ".1",
        // serves both the interface and the bridge tables.
        const ScenarioPort& s = kPorts[p - 1];
        EXPECT_EQ(numberOf(hub.value(oidOf("ifType", i), kCommunity)), s.type) << p;
        EXPECT_EQ(numberOf(hub.value(oidOf("ifSpeed", i), kCommunity)), int64_t(s.speed)) << p;
        EXPECT_EQ(numberOf(hub.value(oidOf("dot1dStpPortState", i), kCommunity)), s.stpState) << p;
    }
    EXPECT_EQ(numberOf(hub.value(oidOf("vlBridgeSdbEnetTotFtrs", ".0"), kCommunity)), 19);
}

TEST_F(XewModule, ServesTheModulesOwnObjectsAndClockAndTakesTheirSets) {
    const struct {
        const char* name;
        int64_t value;
    } numbers[] = {{"xewDbExist", 1},     {"xewDbEnabled", 2}, {"xewDbFracToggle", 0},       {"xewHWRev", 3},
                   {"xewTarnEnabled", 1}, {"xewTarnType", 2},  {"xewClearNvramOnBoot", 2}};
    for (const auto& n : numbers)
        EXPECT_EQ(numberOf(hub.value(oidOf(n.name, ".0"), kCommunity)), n.value) << n.name;
    // Texts are searched for within the reply, which need not be the bare value. The clock is six
    // digits: 093015 is what the configuration window shows as 09:30:15.
    EXPECT_NE(hub.value(oidOf("xewFWRev", ".0"), kCommunity).find("V2.14"), std::string::npos);
    EXPECT_NE(hub.value(oidOf("comDeviceDate", ".0"), kCommunity).find("122726"), std::string::npos);
    EXPECT_NE(hub.value(oidOf("comDeviceTime", ".0"), kCommunity).find("093015"), std::string::npos);
    // The two switches take 1 and 2 only; the read community sets nothing.
    EXPECT_NE(hub.set(oidOf("xewDbEnabled", ".0") + " i 1", kCommunity).find("INTEGER: 1"), std::string::npos);
    // Read back with a separate request, which shows that the value was stored and not merely
    // echoed in the set's reply.
    EXPECT_EQ(numberOf(hub.value(oidOf("xewDbEnabled", ".0"), kCommunity)), 1);
    // The replies of these two sets are ignored; the value left behind decides. It starts at 2, so
    // 3 must leave 2.
    hub.set(oidOf("xewClearNvramOnBoot", ".0") + " i 3", kCommunity);
    EXPECT_EQ(numberOf(hub.value(oidOf("xewClearNvramOnBoot", ".0"), kCommunity)), 2);
    // 1 is a permitted value, so only the read community can be the reason it is not taken.
    hub.set(oidOf("xewClearNvramOnBoot", ".0") + " i 1", kReadOnlyCommunity);
    EXPECT_EQ(numberOf(hub.value(oidOf("xewClearNvramOnBoot", ".0"), kCommunity)), 2);
    hub.set(oidOf("comDeviceTime", ".0") + " s 101500", kCommunity);
    EXPECT_NE(hub.value(oidOf("comDeviceTime", ".0"), kCommunity).find("101500"), std::string::npos);
}

} // namespace
} // namespace xewtest
