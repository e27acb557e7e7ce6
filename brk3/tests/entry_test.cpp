// BRK3 loads as the platform loads it: its fifteen classes in their order
// with their extra bytes, its exports at their ordinals, its strings,
// menus, dialogs and icon; a load that cannot register a class or has no
// heap is refused without a box, the classes before it staying registered.
#include "brk3test.h"

namespace brk3test {
namespace {

using Brk3Library = Brk3Test;

// The classes in the order of registration.
const struct LibraryClass {
    // GetClassInfo looks a class up by this text. The row's position counts too: the refused-load
    // test at the end takes index 8 as the ninth registration.
    const char* name;
    // Expected cbWndExtra, the bytes stored with each window. The bytes stored with the class
    // itself are expected to be 0 for every row.
    int extra;
    // Must agree with the export table further down: b3fstat has 6 here, and 6 is B3STATSWNDPROC
    // there.
    int ordinal;  // the export of its window procedure
} kClassesInOrder[] = {{"B3Status", 38, 36},          {"b3fstat", 12, 6},
                       {"BRK3TimerStats", 20, 3},     {"BRK3SumStats", 14, 7},
                       {"b3frsize", 12, 12},          {"BRK3BoardSummaryStats", 14, 13},
                       {"Performance Graph", 16, 14}, {"b3protocol", 12, 16},
                       {"b3almlmt", 12, 18},          {"b3chasis", 6, 29},
                       {"b3ups", 4, 31},              {"b3upssetup", 4, 33},
                       {"BRK3SourceAddresses", 14, 26}, {"b3portas", 14, 27},
                       {"B3RedundancyClass", 40, 28}};

TEST_F(Brk3Library, RegistersItsClassesWithTheirExtraBytes) {
    const auto& classes = kClassesInOrder;
    // A class added to the library without a row here stops the test instead of going unchecked.
    ASSERT_EQ(std::size(classes), size_t(brk3::kClassCount));
    for (const auto& c : classes) {
        WNDCLASS wc = {};
        // Asserted, because without the class wc would stay zeroed and the checks below would
        // compare nothing real.
        ASSERT_TRUE(GetClassInfo(library, c.name, &wc)) << c.name;
        EXPECT_EQ(wc.cbWndExtra, c.extra) << c.name;
        EXPECT_EQ(wc.cbClsExtra, 0) << c.name;
        // Compared whole, so an extra style bit fails as well as a missing one. CS_GLOBALCLASS
        // lets other modules create windows of these classes.
        EXPECT_EQ(wc.style, UINT(CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW)) << c.name;
        // MAKEINTRESOURCE puts the number in the name pointer, so the lookup goes by ordinal.
        // Equality shows that the class runs the exported procedure and not another.
        EXPECT_EQ(reinterpret_cast<FARPROC>(wc.lpfnWndProc), GetProcAddress(library, MAKEINTRESOURCE(c.ordinal)))
            << c.name;
        // Made a std::string because == on two char pointers would compare addresses, not text.
        if (std::string(c.name) == "Performance Graph") {
            EXPECT_EQ(wc.hbrBackground, HBRUSH(GetStockObject(WHITE_BRUSH)));
            EXPECT_EQ(wc.hIcon, LoadIcon(0, IDI_APPLICATION));
        } else {
            // A system colour stands in for a brush handle as its index plus one, which keeps
            // colour 0 distinct from no brush.
            EXPECT_EQ(wc.hbrBackground, HBRUSH(COLOR_WINDOW + 1)) << c.name;
            EXPECT_FALSE(wc.hIcon) << c.name;
        }
    }
}

TEST_F(Brk3Library, ExportsItsFunctionsAtTheirOrdinals) {
    const struct {
        int ordinal;
        const char* name;
    } exports[] = {{1, "WEP"},
                   {2, "B3STATUSCREATE"},
                   {3, "B3TIMERSTATSWNDPROC"},
                   {4, "B3TIMERSTATSDEVICECREATE"},
                   {5, "B3STATSCREATE"},
                   {6, "B3STATSWNDPROC"},
                   {7, "B3SUMMARYSTATSPROC"},
                   {8, "EDITONETITLEPROC"},
                   {11, "B3FRAMESIZECREATE"},
                   {12, "B3FRAMESIZEWNDPROC"},
                   {13, "B3BOARDSUMMARYSTATSPROC"},
                   {14, "B3PERFGRAPHWNDPROC"},
                   {15, "B3PROTOCOLCREATE"},
                   {16, "B3PROTOCOLWNDPROC"},
                   {17, "B3ALARMCREATE"},
                   {18, "B3ALARMWNDPROC"},
                   {26, "B3SOURCEADDRESSINGPROC"},
                   {27, "B3PORTASSOCIATIONPROC"},
                   {28, "B3REDUNDANCYPROC"},
                   {29, "B3CHASSISWNDPROC"},
                   {30, "B3CHASSISCREATE"},
                   {31, "B3UPSWNDPROC"},
                   {32, "B3UPSCREATE"},
                   {33, "B3UPSSETUPWNDPROC"},
                   {34, "B3UPSSETUPCREATE"},
                   {35, "B3WAITINGDLGPROC"},
                   {36, "B3STATUSWINDPROC"}};
    for (const auto& e : exports) {
        FARPROC byOrdinal = GetProcAddress(library, MAKEINTRESOURCE(e.ordinal));
        // Checked before the comparison, since two failed lookups would be equal to each other.
        EXPECT_TRUE(byOrdinal) << e.name;
        EXPECT_EQ(byOrdinal, GetProcAddress(library, e.name)) << e.name;
    }
    // 9 and 10 are the whole first gap, 19 and 25 the ends of the second, and 37 is the first
    // number past the last export.
    for (int gap : {9, 10, 19, 25, 37})
        EXPECT_FALSE(GetProcAddress(library, MAKEINTRESOURCE(gap))) << gap;
    // The platform knows the status create function's form.
    const hubplatform::CreateExport* e = hubplatform::findCreateExport("B3STATUSCREATE");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->form, hubplatform::Form::XYAddress);
}

TEST_F(Brk3Library, HoldsItsStringsMenusDialogsAndIcon) {
    const struct {
        UINT id;
        const char* text;
    } strings[] = {{1001, "Can't create window."},      {1002, "Can't create child window."},
                   {1003, "Device not responding."},    {1004, "Can't create polling timer."},
                   {1005, "Transmission failure."},     {1006, "Set Failed."},
                   {1007, "Reception Failure."},        {1021, "Out of memory."},
                   {1022, "Low on memory."},            {1180, "Transmission failure."},
                   {1187, "Source Address Not Found."}, {1189, "Port is member of circuit, update not allowed"}};
    for (const auto& s : strings) {
        char text[128] = {};
        // LoadString returns the characters copied, 0 for a missing id. The longest text has 45
        // characters, so 128 bytes cut none short.
        EXPECT_GT(LoadString(library, s.id, text, sizeof text), 0) << s.id;
        EXPECT_STREQ(text, s.text) << s.id;
    }
    for (const char* menu :
         {"B3TORVMenu", "B3TORVMenuNoUPS", "BRK3StatusMenu", "BRK3ErrorMenu", "BRK3FramesizeMenu", "BRK3ProtocolMenu",
          "BRK3BOARDMENU", "BRK3PORTMENU", "BRK3PORTMENUPA", "BRK33RDPARTYPORTMENU", "TORV3RDPARTYBOARDMENU",
          "TRBOARDMENU", "TRRINGBOARDMENU", "TRRINGONLYBOARDMENU", "TYPEANDSPEEDMENU", "TYPEONLYMENU", "TRPORTMENU",
          "TRRINGPORTMENU", "TRPORTNONINSMENU"}) {
        HMENU m = LoadMenu(library, menu);
        // Not asserted, so one missing menu is named and the rest are still tried.
        EXPECT_TRUE(m) << menu;
        if (m)
            DestroyMenu(m);
    }
    // The menu without UPS differs from the other by that entry alone.
    HMENU full = GetSubMenu(LoadMenu(library, "B3TORVMenu"), 0);
    HMENU noUps = GetSubMenu(LoadMenu(library, "B3TORVMenuNoUPS"), 0);
    ASSERT_TRUE(full && noUps);
    EXPECT_EQ(GetMenuItemCount(full), GetMenuItemCount(noUps) + 1);
    // GetMenuState gives -1 for an id it cannot find, so command 728 must be in the full menu and
    // absent from the other.
    EXPECT_NE(GetMenuState(full, 728, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(GetMenuState(noUps, 728, MF_BYCOMMAND), UINT(-1));
    // FindResource only locates the template; no dialog is created and no dialog procedure runs.
    for (const char* dialog : {"BPNAME", "WAITING", "EDITHLM"})
        EXPECT_TRUE(FindResource(library, dialog, RT_DIALOG)) << dialog;
    EXPECT_TRUE(LoadIcon(library, "Lock"));
}

TEST_F(Brk3Library, WepAnswersOne) {
    auto wep = reinterpret_cast<WEPPROC>(GetProcAddress(library, "WEP"));
    ASSERT_TRUE(wep);
    EXPECT_EQ(wep(0), 1);
}

// A plain TEST with its own session, so the load happens in the body, after the heap size has been
// changed.
TEST(Brk3Load, WithoutAHeapTheLibraryRefusesToLoadWithoutABox) {
    wintest::Session session;
    hubwin::setLibMainHeapSize(0);
    HINSTANCE refused = LoadLibrary("BRK3.DLL");
    // Set again straight after the load, so that later loads do not meet the zero.
    hubwin::setLibMainHeapSize(0x2000);
    // LoadLibrary reports failure as a value below 32; a real instance handle is 32 or more.
    EXPECT_LT(uintptr_t(refused), 32u);
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST(Brk3Load, AFailedNinthRegistrationRefusesTheLoadWithoutABox) {
    wintest::Session session;
    // Another module's global class of the ninth name in the order.
    WNDCLASS wc = {};
    // The class must be global to clash: one local to this module would leave the name free for
    // the library's own global class.
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = brk3::kAlarmClass;
    // Ties the index 8 used below to the constant registered here, so reordering the table stops
    // the test.
    ASSERT_STREQ(kClassesInOrder[8].name, brk3::kAlarmClass);
    // If this registration failed there would be no clash, and the load would prove nothing.
    ASSERT_NE(RegisterClass(&wc), 0);
    HINSTANCE refused = LoadLibrary("BRK3.DLL");
    EXPECT_LT(uintptr_t(refused), 32u);
    EXPECT_TRUE(wintest::boxes().empty());
    // The library is unloaded, so the window layer keeps none of its
    // classes (the eight registered before the refusal go with it), and
    // nothing after the ninth was registered.
    WNDCLASS got = {};
    // The ninth name is skipped because this test itself still holds it. Comparing pointers is
    // enough, as both come from the same table.
    for (const LibraryClass& c : kClassesInOrder)
        if (c.name != kClassesInOrder[8].name)
            EXPECT_FALSE(GetClassInfo(0, c.name, &got)) << c.name;
    UnregisterClass(brk3::kAlarmClass, GetModuleHandle(nullptr));
    // Once the name is free the library loads.
    HINSTANCE loaded = LoadLibrary("BRK3.DLL");
    EXPECT_GE(uintptr_t(loaded), 32u);
    // Values below 32 are error codes, not handles, so only a real handle is freed.
    if (uintptr_t(loaded) >= 32)
        FreeLibrary(loaded);
}

} // namespace
} // namespace brk3test
