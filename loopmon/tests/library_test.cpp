// The library's load: the heap check, the eleven classes with their window
// bytes and icon, and the resources every window takes from the library.
#include <gtest/gtest.h>
#include <hubmodule.h>

#include <string>

#include "windows.h"
#include "wintest.h"

namespace {

// The heap size is a setting outside the library and outlasts a test. TearDown puts it back so
// that the zero of the first test does not refuse later loads.
class LoopmonLoad : public ::testing::Test {
protected:
    wintest::Session session;
    void TearDown() override { hubwin::setLibMainHeapSize(4096); }
};

TEST_F(LoopmonLoad, NoHeapRefusesTheLoadWithItsBoxAndRegistersNoClass) {
    // Must come before LoadLibrary, because the library checks its heap while it is loading.
    hubwin::setLibMainHeapSize(0);
    HINSTANCE library = LoadLibrary("LOOPMON.DLL");
    EXPECT_LT(static_cast<unsigned>(library), 32u);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    const auto& box = wintest::boxes()[0];
    EXPECT_EQ(box.text, "LibMain Error -- No Heap Available.");
    EXPECT_EQ(box.caption, "LOOPMON.DLL Error");
    EXPECT_EQ(box.owner, 0);
    // The low four bits hold the box's button set. An icon would lie above them and is not
    // checked.
    EXPECT_EQ(box.style & 0x0F, static_cast<UINT>(MB_OK));
    WNDCLASS wc{};
    // AlarmClass heads the list of classes, so its absence shows that the load stopped before
    // registering.
    EXPECT_FALSE(GetClassInfo(0, "AlarmClass", &wc));
}

TEST_F(LoopmonLoad, RegistersTheElevenClassesWithTheirWindowBytes) {
    HINSTANCE library = LoadLibrary("LOOPMON.DLL");
    ASSERT_GE(static_cast<unsigned>(library), 32u);
    EXPECT_TRUE(wintest::boxes().empty());
    const struct {
        const char* name;
        int bytes;
        bool icon;
    } classes[] = {
        {"AlarmClass", 8, false},
        {"RngStatClass", 8, false},
        {"StnStatClass", 18, false},
        {"Loopmon_TRRingPortStatus", 20, false},
        {"Loopmon_TimerStats", 30, false},
        {"Loopmon_DeviceInfo", 32, false},
        {"Loopmon_trfrsize", 6, false},
        {"lmtrprotocol", 6, false},
        {"Loopmon_StationListWndClass", 20, true},
        {"MGMStnStatClass", 8, false},
        {"Loopmon TRConfig", 6, false},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        WNDCLASS wc{};
        ASSERT_TRUE(GetClassInfo(library, c.name, &wc));
        EXPECT_EQ(wc.style, static_cast<UINT>(CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW));
        EXPECT_EQ(wc.cbWndExtra, c.bytes);
        EXPECT_EQ(wc.cbClsExtra, 0);
        // A class may give a system colour in place of a brush, written as the colour's number
        // plus 1.
        EXPECT_EQ(wc.hbrBackground, static_cast<HBRUSH>(COLOR_WINDOW + 1));
        // Only whether there is an icon is compared, and only the station list's class has one.
        EXPECT_EQ(wc.hIcon != 0, c.icon);
        EXPECT_EQ(wc.lpszMenuName, nullptr);
    }
    // The strings the windows' boxes read.
    char text[80];
    const struct {
        UINT id;
        const char* text;
    } strings[] = {{101, "Can't Create Child Window."}, {104, "Can't Create Window."},
                   {105, "Can't Create CommCls."},      {106, "Set Failed."},
                   {107, "Reception Failure."},         {108, "Hard Errors in Management Station."},
                   {501, "Number of Nodes :"},          {525, "Active Monitor :"},
                   {539, "Port:"},                      {1022, "Low on memory."}};
    for (const auto& s : strings) {
        // LoadString returns 0 for an id it does not find. Stopping here keeps the text of the
        // previous round from being compared.
        ASSERT_GT(LoadString(library, s.id, text, sizeof text), 0) << s.id;
        EXPECT_STREQ(text, s.text);
    }
    HMENU menu = LoadMenu(library, "TRMapSelections");
    ASSERT_TRUE(menu);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_TRUE(popup);
    EXPECT_EQ(GetMenuItemCount(popup), 5);
    // This destroys the popup with it, so the popup needs no call of its own.
    DestroyMenu(menu);
    FreeLibrary(library);
}

// The classes are registered in their order, and the first that cannot be
// registered refuses the library without a box: here the sixth, whose
// name another module holds already.
TEST_F(LoopmonLoad, AClassThatCannotBeRegisteredRefusesTheLoadWithoutABox) {
    WNDCLASS taken{};
    // CS_GLOBALCLASS makes the name visible to other modules, which is what makes the library's
    // own registration of it collide.
    taken.style = CS_GLOBALCLASS;
    taken.lpfnWndProc = DefWindowProc;
    taken.hInstance = GetModuleHandle(nullptr);
    taken.lpszClassName = "Loopmon_DeviceInfo";
    ASSERT_TRUE(RegisterClass(&taken));
    HINSTANCE library = LoadLibrary("LOOPMON.DLL");
    EXPECT_LT(static_cast<unsigned>(library), 32u);
    EXPECT_TRUE(wintest::boxes().empty());
    WNDCLASS wc{};
    // These are the seventh and the eleventh class. Neither may exist, since registration stops at
    // the sixth.
    EXPECT_FALSE(GetClassInfo(0, "Loopmon_trfrsize", &wc));
    EXPECT_FALSE(GetClassInfo(0, "Loopmon TRConfig", &wc));
    // The class belongs to the test program and would otherwise remain, refusing the library in
    // any later test of the same process.
    UnregisterClass("Loopmon_DeviceInfo", GetModuleHandle(nullptr));
}

}  // namespace
