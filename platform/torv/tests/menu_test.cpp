// Which menu a click on a board or a port pops: the first existing name of
// the board's class, from the menus of the library that created the board.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "torvtest.h"

namespace {

using torvtest::BoardTest;
using torvtest::Module;
using torvtest::rowY;
using torvtest::told;

// The value lies outside the port indexes, which start at 0, so a click on the board and a click
// on port 0 stay apart.
constexpr int kBoard = -1;   // a click on the board, not on a port
// Kept apart from 0 because a channel set to 0 and a channel never set lead to different menus in
// the ORLN rows.
constexpr int kNever = -1;   // channel never set

// One click and the menu it should pop. The fields are the inputs setUp passes to the board,
// followed by the place of the click and the expected menu name.
struct Row {
    const char* why;
    const char* module;
    WORD callerKind;
    WORD flag;
    WORD slot;
    WORD type;
    WORD count;
    WORD boardKind;
    WORD ringSpeed;
    WORD ringPorts;
    int channel;
    // Pairs of port index and state code, applied on top of the state 0 that ports start with.
    std::vector<std::pair<WORD, BYTE>> states;
    int port;
    const char* menu;  // "" for none
};

// Neighbouring rows often differ in a single input, which shows what decides the menu. With type
// 49 and 12 ring ports of 12, FEROSNMP pops its ring-only menu while BRX pops TRRINGBOARDMENU;
// with 2 ring ports, port 11 is a ring port and port 0 a station.
const Row kRows[] = {
    // Type-only token ring boards.
    {"type-only ring, BRK3", "TORVBRK3.DLL", 4, 0, 3, 49, 0, 2, 16, 0, kNever, {}, kBoard, "TYPEANDSPEEDMENU"},
    {"type-only ring, BRX", "TORVBRX.DLL", 1, 0, 3, 49, 12, 2, 16, 0, kNever, {}, kBoard, "TYPEONLYMENU"},
    {"type-only ring, FEROSNMP", "TORVFEROSNMP.DLL", 1, 0, 2, 184, 0, 0, 0, 0, kNever, {}, kBoard, "TYPEANDSPEEDMENU"},
    // Type-only boards: each library's own name.
    {"type-only, BRK3", "TORVBRK3.DLL", 4, 0, 3, 34, 0, 2, 0, 0, kNever, {}, kBoard, "TORV3RDPARTYBOARDMENU"},
    {"type-only, BRX", "TORVBRX.DLL", 1, 0, 3, 240, 0, 0, 0, 0, kNever, {}, kBoard, "TORV3RDPARTYBOARDMENU"},
    {"type-only, BRKSNMP", "TORVBRKSNMP.DLL", 2, 0, 3, 240, 0, 0, 0, 0, kNever, {}, kBoard, "BRKS3RDPARTYBOARDMENU"},
    {"type-only, ORLN", "TORVORLN.DLL", 5, 0, 3, 34, 0, 0, 0, 0, kNever, {}, kBoard, "ORLN_3RDPARTYBOARDMENU"},
    {"type-only, FEROSNMP", "TORVFEROSNMP.DLL", 1, 0, 3, 34, 8, 2, 0, 0, kNever, {}, kBoard, "TYPEONLYMENU"},
    // Token ring boards.
    {"ring ports only, FEROSNMP", "TORVFEROSNMP.DLL", 1, 0, 2, 49, 12, 0, 16, 12, kNever, {}, kBoard, "TRRINGONLYBOARDMENU"},
    {"ring ports only, BRX has the ring menu", "TORVBRX.DLL", 1, 0, 2, 49, 12, 0, 16, 12, kNever, {}, kBoard, "TRRINGBOARDMENU"},
    {"ring ports", "TORVBRK3.DLL", 4, 0, 2, 51, 12, 0, 16, 2, kNever, {}, kBoard, "TRRINGBOARDMENU"},
    {"stations only", "TORVBRX.DLL", 1, 0, 2, 48, 12, 0, 16, 0, kNever, {}, kBoard, "TRBOARDMENU"},
    {"a ring speed makes a token ring board", "TORVBRX.DLL", 1, 0, 2, 13, 12, 0, 4, 0, kNever, {}, kBoard, "TRBOARDMENU"},
    {"ring port", "TORVFEROSNMP.DLL", 1, 0, 2, 49, 12, 0, 16, 2, kNever, {}, 11, "TRRINGPORTMENU"},
    {"station inserted (5)", "TORVFEROSNMP.DLL", 1, 0, 2, 49, 12, 0, 16, 2, kNever, {{0, 5}}, 0, "TRPORTMENU"},
    {"station state 8", "TORVFEROSNMP.DLL", 1, 0, 2, 49, 12, 0, 16, 2, kNever, {{0, 8}}, 0, "TRPORTMENU"},
    {"station not inserted", "TORVFEROSNMP.DLL", 1, 0, 2, 49, 12, 0, 16, 2, kNever, {{0, 6}}, 0, "TRPORTNONINSMENU"},
    {"station not inserted, BRK3", "TORVBRK3.DLL", 4, 0, 2, 305, 12, 0, 4, 0, kNever, {{0, 7}}, 0, "TRPORTNONINSMENU"},
    // ORLN's bridge board.
    {"bridge board", "TORVORLN.DLL", 5, 0, 1, 185, 4, 0, 0, 0, kNever, {}, kBoard, ""},
    {"bridge board port", "TORVORLN.DLL", 5, 0, 1, 185, 4, 0, 0, 0, kNever, {{0, 26}}, 0, "ORLN_BOARDPORTMENU"},
    // ORLN's Ethernet boards.
    {"on no network", "TORVORLN.DLL", 5, 0, 3, 13, 12, 0, 0, 0, 0, {}, kBoard, "ORLN_NOMGMTMENU"},
    {"on no network, port", "TORVORLN.DLL", 5, 0, 3, 13, 12, 0, 0, 0, 0, {}, 2, ""},
    {"channel never set", "TORVORLN.DLL", 5, 0, 3, 13, 12, 0, 0, 0, kNever, {}, kBoard, "ORLN_BOARDMENU"},
    {"channel never set, port", "TORVORLN.DLL", 5, 0, 3, 13, 12, 0, 0, 0, kNever, {}, 2, "ORLN_PORTMENU"},
    {"on channel B", "TORVORLN.DLL", 5, 0, 3, 13, 12, 0, 0, 0, 6, {}, kBoard, "ORLN_BOARDMENU"},
    {"on channel B, port", "TORVORLN.DLL", 5, 0, 3, 13, 12, 0, 0, 0, 6, {}, 5, "ORLN_PORTMENU"},
    // BRK3's Ethernet boards.
    {"BRK3 board", "TORVBRK3.DLL", 4, 0, 2, 13, 12, 0, 0, 0, kNever, {}, kBoard, "BRK3BOARDMENU"},
    {"slot 1 port 0 beside the extra port", "TORVBRK3.DLL", 4, 0, 1, 13, 13, 0, 0, 0, kNever, {{12, 20}}, 0, "BRK3PORTMENUPA"},
    {"slot 1 port 1 beside the extra port", "TORVBRK3.DLL", 4, 0, 1, 13, 13, 0, 0, 0, kNever, {{12, 20}}, 1, "BRK3PORTMENUPA"},
    {"slot 1 port 2", "TORVBRK3.DLL", 4, 0, 1, 13, 13, 0, 0, 0, kNever, {{12, 20}}, 2, "BRK3PORTMENU"},
    {"slot 1 without the extra port", "TORVBRK3.DLL", 4, 0, 1, 13, 12, 0, 0, 0, kNever, {}, 0, "BRK3PORTMENU"},
    {"slot 2 with a state-20 port", "TORVBRK3.DLL", 4, 0, 2, 13, 13, 0, 0, 0, kNever, {{12, 20}}, 0, "BRK3PORTMENU"},
    // BRKSNMP.
    {"BRKSNMP board", "TORVBRKSNMP.DLL", 2, 0, 4, 13, 12, 0, 0, 0, kNever, {}, kBoard, "BRKSBOARDMENU"},
    {"BRKSNMP port", "TORVBRKSNMP.DLL", 2, 0, 4, 13, 12, 0, 0, 0, kNever, {}, 3, "BRKSPORTMENU"},
    // BRX and FEROSNMP (caller kind 1).
    {"ORLN module in a BRX chassis", "TORVBRX.DLL", 1, 0, 5, 185, 12, 0, 0, 0, kNever, {}, kBoard, "ORLNBOARDMENU"},
    {"ORLN module port", "TORVBRX.DLL", 1, 0, 5, 185, 12, 0, 0, 0, kNever, {}, 4, "ORLNPORTMENU"},
    {"new-style device", "TORVBRX.DLL", 1, 1, 5, 13, 12, 0, 0, 0, kNever, {}, kBoard, "NEWBRK2BOARDMENU"},
    {"new-style device, FEROSNMP's module board", "TORVFEROSNMP.DLL", 1, 1, 5, 13, 12, 0, 0, 0, kNever, {}, kBoard, "TORVBOARDMENU"},
    {"BRX board", "TORVBRX.DLL", 1, 0, 5, 13, 12, 0, 0, 0, kNever, {}, kBoard, "TORVBOARDMENU"},
    {"FEROSNMP's module board", "TORVFEROSNMP.DLL", 1, 0, 1, 178, 12, 0, 0, 0, kNever, {}, kBoard, "TORVBOARDMENU"},
    {"bridge port", "TORVBRX.DLL", 1, 0, 1, 13, 12, 0, 0, 0, kNever, {{0, 15}}, 0, "TORVBRIDGEPORTMENU"},
    {"slot 1 port 1 beside the bridge port", "TORVBRX.DLL", 1, 0, 1, 13, 12, 0, 0, 0, kNever, {{0, 16}}, 1, "TORVPORTMENUPA"},
    {"slot 1 port 2 beside the bridge port", "TORVBRX.DLL", 1, 0, 1, 13, 12, 0, 0, 0, kNever, {{0, 17}}, 2, "TORVPORTMENU"},
    {"slot 2 port 0", "TORVBRX.DLL", 1, 0, 2, 13, 12, 0, 0, 0, kNever, {}, 0, "TORVPORTMENU"},
    {"FEROSNMP holds no Ethernet port menu", "TORVFEROSNMP.DLL", 1, 0, 1, 178, 12, 0, 0, 0, kNever, {}, 0, ""},
};

class MenuChoiceTest : public BoardTest {
protected:
    // Loads a library on first use and keeps it in the map, so rows naming the same library share
    // one instance. The map owns the modules and holds them until the test ends.
    HINSTANCE module(const char* name) {
        auto it = modules.find(name);
        if (it == modules.end()) it = modules.emplace(name, std::make_unique<Module>(name)).first;
        return it->second->get();
    }
    // Builds the board a row describes. The port count is set before the states because a state
    // for a port beyond the count is ignored.
    HWND setUp(const Row& r) {
        HINSTANCE instance = module(r.module);
        // Values below 32 are the error codes of a 16-bit style library load, so a real instance
        // handle is at least 32.
        EXPECT_GE(instance, 32) << r.module;
        HWND b = board(r.slot, instance, r.callerKind, r.flag);
        TORVSETBOARDTYPE(b, r.type);
        TORVSETPORTCOUNT(b, r.count);
        TORVSETBOARDKIND(b, r.boardKind);
        TORVSETRINGSPEED(b, r.ringSpeed);
        TORVSETRINGPORTS(b, r.ringPorts);
        // The call is skipped altogether for kNever, since setting even channel 0 marks the board
        // as having a channel.
        if (r.channel != kNever) TORVSETBOARDCHANNEL(b, static_cast<WORD>(r.channel), instance);
        for (auto [port, state] : r.states) TORVSETPORTSTATE(b, port, state);
        // A board of more than 12 ports starts out showing ports 0 to 9 between arrows. Moving the
        // bottom to the last port shows all 13 without arrows, so that row numbers equal port
        // numbers for the click.
        if (r.count > 12) TORVSETBOTTOMPORT(b, static_cast<WORD>(r.count - 1));
        return b;
    }
    // The first item of the named menu: every test menu's one item.
    WORD firstItem(HINSTANCE instance, const char* name) {
        // The menu is loaded a second time just to learn the item id and destroyed again, which
        // leaves the board's own menu handling out of it.
        HMENU m = LoadMenu(instance, name);
        UINT id = GetMenuItemID(GetSubMenu(m, 0), 0);
        DestroyMenu(m);
        return static_cast<WORD>(id);
    }
    std::map<std::string, std::unique_ptr<Module>> modules;
};

TEST_F(MenuChoiceTest, EachBoardClassPopsTheFirstMenuItsLibraryHolds) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.why);
        // The records are shared by all rows of the loop, so they are emptied before each one;
        // otherwise the counts of one below would include earlier clicks.
        told().clear();
        hubwin::clearRecordedMenus();
        HWND b = setUp(r);
        ASSERT_NE(b, 0);
        bool none = *r.menu == 0;
        WORD item = none ? 0 : firstItem(module(r.module), r.menu);
        // The choice has to be waiting before the click, because the menu pops and is answered
        // while the click is handled.
        if (!none) hubwin::scriptMenuChoice(item);
        // rowY needs the number of rows in the column. The limits of 1 and 24 keep it usable for
        // type-only boards, whose count may be 0.
        int rows = std::max<int>(1, std::min<int>(r.count, 24));
        if (r.port == kBoard)
            wintest::click(b, 14, 5);  // the top cap
        else
            wintest::click(b, 14, rowY(r.port, rows));
        // A row without a menu must also stay silent: no menu popped and nothing sent to the
        // holder.
        if (none) {
            EXPECT_TRUE(hubwin::recordedMenus().empty());
            EXPECT_TRUE(told().empty());
        } else {
            ASSERT_EQ(hubwin::recordedMenus().size(), 1u);
            const hubwin::RecordedMenu& m = hubwin::recordedMenus()[0];
            ASSERT_FALSE(m.items.empty());
            // The first item of each test menu carries the name of its own resource, so its text
            // tells which menu was popped.
            EXPECT_EQ(m.items[0], r.menu);
            EXPECT_EQ(m.chosen, item);
            // The choice reaches the holder with the port and the slot.
            ASSERT_EQ(told().size(), 1u);
            EXPECT_EQ(told()[0].item, item);
            // A click on the board reports port 0, the same number as a click on the first port;
            // the item is what tells the holder the two apart.
            EXPECT_EQ(told()[0].port, r.port == kBoard ? 0 : r.port);
            EXPECT_EQ(told()[0].slot, r.slot);
        }
        EXPECT_EQ(torvtest::commandsSeen(), 0) << "choices come only as TORVM_MENUCOMMAND";
        // The next row creates a board of its own, so this one is removed to keep a single board
        // in the holder.
        DestroyWindow(b);
    }
}

// The same library and board menu are used on slots 1 and 2, so the slot is the only difference
// that can bring in the extra item.
TEST_F(MenuChoiceTest, Brk3SlotOneBoardMenuOffersTheUpsItem) {
    HINSTANCE brk3 = module("TORVBRK3.DLL");
    HWND one = board(1, brk3, TORV_CALLER_BRK3), two = board(2, brk3, TORV_CALLER_BRK3);
    for (HWND b : {one, two}) TORVSETPORTCOUNT(b, 12);
    hubwin::scriptMenuChoice(TORV_ITEM_UPS);
    wintest::click(one, 14, 5);
    ASSERT_EQ(hubwin::recordedMenus().size(), 1u);
    EXPECT_EQ(hubwin::recordedMenus()[0].items,
              (std::vector<std::string>{"BRK3BOARDMENU", "", "UPS..."}));
    POINT at{14, 5};
    // The click is given in the board's client coordinates while the menu position is recorded in
    // screen coordinates.
    ClientToScreen(one, &at);
    EXPECT_EQ(hubwin::recordedMenus()[0].at.x, at.x) << "the menu pops at the click";
    EXPECT_EQ(hubwin::recordedMenus()[0].at.y, at.y);
    ASSERT_EQ(told().size(), 1u);
    EXPECT_EQ(told()[0].item, TORV_ITEM_UPS);
    EXPECT_EQ(told()[0].slot, 1);
    // No choice is scripted for this click, so the menu counts as dismissed and told() stays at
    // one entry.
    wintest::click(two, 14, 5);
    ASSERT_EQ(hubwin::recordedMenus().size(), 2u);
    EXPECT_EQ(hubwin::recordedMenus()[1].items, (std::vector<std::string>{"BRK3BOARDMENU"}));
    // A dismissed menu tells the holder nothing; the resource is unchanged.
    EXPECT_EQ(told().size(), 1u);
    wintest::click(one, 14, 5);
    // Three items again, not five: the extra entries are added to a copy loaded for this click and
    // do not pile up.
    EXPECT_EQ(hubwin::recordedMenus()[2].items.size(), 3u);
}

TEST_F(MenuChoiceTest, ItemsAboveAByteTravelWhole) {
    // ORLN's items run past 255: the full word reaches the holder.
    HINSTANCE orln = module("TORVORLN.DLL");
    HWND b = board(4, orln, TORV_CALLER_ORLN);
    TORVSETPORTCOUNT(b, 12);
    WORD item = firstItem(orln, "ORLN_PORTMENU");
    // The test proves nothing with a small id: one of 255 or less would look the same if it were
    // cut to a byte.
    ASSERT_GT(item, 255);
    hubwin::scriptMenuChoice(item);
    wintest::click(b, 14, rowY(7));
    ASSERT_EQ(told().size(), 1u);
    EXPECT_EQ(told()[0].item, item);
    EXPECT_EQ(told()[0].port, 7);
    EXPECT_EQ(told()[0].slot, 4);
    // A holder may close the board in answer to a menu choice.
    torvtest::destroyOnTold() = true;
    // A scripted choice serves one menu, so the second click needs its own. The count of two below
    // shows the choice arrived before the board was destroyed.
    hubwin::scriptMenuChoice(item);
    wintest::click(b, 14, rowY(2));
    EXPECT_EQ(told().size(), 2u);
    EXPECT_FALSE(wintest::exists(b));
}

}  // namespace
