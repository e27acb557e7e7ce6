/*
 * Drives boards through the TORV calls and checks what they store, what they show and what they
 * tell their holder. Stored and derived state is compared through shown(), painting through pixel
 * counts and reference pictures, and mouse handling through clicks whose messages collect in
 * told(). Tests that paint or depend on the timer pump messages or advance the clock before they
 * look. A port count has to be set before port values, because calls for ports beyond the count
 * are ignored; ChassisTest::build shows that order for a full chassis.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "snapshot_expect.h"
#include "torvtest.h"
#include "winsnapshot.h"

namespace {

using torvtest::BoardTest;
using torvtest::Module;
using torvtest::rowY;
using torvtest::told;

// Covers the calls that concern a board as a whole. Word properties with a matching getter go
// through one table; the others are checked through shown().
TEST_F(BoardTest, EveryWordOperationIsSetAndReadBack) {
    HWND b = board(3);
    ASSERT_NE(b, 0);
    // Function pointers let nine setter and getter pairs go through the same steps. A new word
    // property needs just one more row.
    struct Pair {
        const char* name;
        void (*set)(HWND, WORD);
        WORD (*get)(HWND);
    };
    static const Pair kPairs[] = {
        {"board type", TORVSETBOARDTYPE, TORVGETBOARDTYPE},
        {"ring speed", TORVSETRINGSPEED, TORVGETRINGSPEED},
        {"HLM state", TORVSETHLMSTATE, TORVGETHLMSTATE},
        {"left", TORVSETHLMLEFT, TORVGETHLMLEFT},
        {"right", TORVSETHLMRIGHT, TORVGETHLMRIGHT},
        {"bypass", TORVSETHLMBYPASS, TORVGETHLMBYPASS},
        {"left arc", TORVSETHLMLEFTARC, TORVGETHLMLEFTARC},
        {"right arc", TORVSETHLMRIGHTARC, TORVGETHLMRIGHTARC},
        {"bypass line", TORVSETHLMBYPASSLINE, TORVGETHLMBYPASSLINE},
    };
    for (const Pair& p : kPairs) {
        EXPECT_EQ(p.get(b), 0) << p.name << " before any set";
        // 0xFFFF shows that the full word is kept without a limit, and the closing 0 puts the
        // property back to its starting value for the checks that follow.
        for (WORD v : {WORD{1}, WORD{2}, WORD{3}, WORD{16}, WORD{0xFFFF}, WORD{0}}) {
            p.set(b, v);
            EXPECT_EQ(p.get(b), v) << p.name;
        }
    }
    // The bus word is shared with the channel, and read back the same way.
    TORVSETBOARDCHANNEL(b, 7, 0);
    EXPECT_EQ(TORVGETHLMSTATE(b), 7);
    EXPECT_TRUE(shown(b).channel);
    TORVSETHLMSTATE(b, 2);
    EXPECT_FALSE(shown(b).channel);

    TORVSETPORTCOUNT(b, 24);
    EXPECT_EQ(TORVGETPORTCOUNT(b), 24);
    // The top is set before the bottom, because a bottom above the current top is moved. Ports 5
    // to 14 make a window of ten.
    TORVSETTOPPORT(b, 5);
    TORVSETBOTTOMPORT(b, 14);
    EXPECT_EQ(TORVGETTOPPORT(b), 5);
    EXPECT_EQ(TORVGETBOTTOMPORT(b), 14);

    EXPECT_FALSE(TORVHASRINGPORTS(b));
    TORVSETRINGPORTS(b, 2);
    EXPECT_TRUE(TORVHASRINGPORTS(b));
    EXPECT_EQ(shown(b).ringPorts, 2);

    // View 0 comes last, so the rest of the test runs in the ordinary state view.
    for (WORD mode : {1, 2, 3, 4, 5, 7, 0}) {
        TORVSETVIEWMODE(b, mode);
        EXPECT_EQ(shown(b).viewMode, mode);
    }
    TORVSETBOARDTYPETEXT(b, "10BASE-T");
    EXPECT_EQ(shown(b).typeText, "10BASE-T");
    TORVSETBOARDKIND(b, TORV_KIND_TYPEONLY);
    EXPECT_EQ(shown(b).boardKind, TORV_KIND_TYPEONLY);
    EXPECT_TRUE(shown(b).typeOnly);
    EXPECT_EQ(shown(b).slot, 3);
    EXPECT_EQ(shown(b).callerKind, TORV_CALLER_BRX);
}

// The base of each field is 100 apart and each port adds its index, so a value kept under another
// port or in another field is noticed. Port 4, for example, has load 204 and errors 404.
TEST_F(BoardTest, EveryPortOperationIsKeptPerPort) {
    HWND b = board(1);
    TORVSETPORTCOUNT(b, 12);
    for (WORD i = 0; i < 12; ++i) {
        TORVSETPORTSTATE(b, i, static_cast<BYTE>(i + 1));
        TORVSETPORTTYPE(b, i, static_cast<WORD>(i + 100));
        TORVSETPORTLOAD(b, i, static_cast<WORD>(i + 200));
        TORVSETPORTCOLLISIONS(b, i, static_cast<WORD>(i + 300));
        TORVSETPORTERRORS(b, i, static_cast<WORD>(i + 400));
        TORVSETPORTVALUE(b, i, static_cast<WORD>(i + 500));
    }
    // A single flashing port is enough to show that the mark belongs to the port and not to the
    // board.
    TORVFLASHPORT(b, 4, 1);
    torv::ShownBoard s = shown(b);
    ASSERT_EQ(s.ports.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const torv::ShownPort& p = s.ports[static_cast<size_t>(i)];
        EXPECT_EQ(p.state, i + 1);
        EXPECT_EQ(p.type, i + 100);
        EXPECT_EQ(p.load, i + 200);
        EXPECT_EQ(p.collisions, i + 300);
        EXPECT_EQ(p.errors, i + 400);
        EXPECT_EQ(p.value, i + 500);
        EXPECT_EQ(p.flashing, i == 4);
    }
}

// The colours of the state codes, as a tester reads a live panel.
TEST_F(BoardTest, EachStateCodeHasItsColourAndMark) {
    struct Case {
        int code;
        COLORREF fill;
        // Labels count from 1 while port indexes count from 0, so index 0 reads "1", or "B1" for
        // the codes with the B mark.
        const char* label;  // for port index 0
        bool diamond;
    };
    static const Case kCases[] = {
        {0, RGB(192, 192, 192), "1", false}, {1, RGB(0, 192, 0), "1", false},
        {2, RGB(255, 0, 0), "1", false},     {3, RGB(255, 255, 0), "1", false},
        {4, RGB(255, 128, 0), "1", false},   {5, RGB(0, 128, 128), "1", false},
        {6, RGB(0, 255, 255), "1", false},   {7, RGB(128, 0, 0), "1", false},
        {8, RGB(0, 255, 0), "1", false},     {9, RGB(128, 0, 128), "1", true},
        {10, RGB(128, 0, 128), "1", true},   {11, RGB(0, 0, 255), "1", true},
        {12, RGB(0, 0, 255), "1", true},     {13, RGB(255, 0, 255), "1", true},
        {14, RGB(255, 0, 255), "1", true},   {15, RGB(0, 192, 0), "B1", false},
        {16, RGB(255, 0, 255), "B1", false}, {17, RGB(255, 0, 0), "B1", false},
        {18, RGB(0, 255, 0), "1", false},    {19, RGB(255, 128, 0), "1", false},
        {20, RGB(255, 255, 255), "1", true}, {21, RGB(128, 128, 128), "1", false},
        {22, RGB(255, 0, 0), "B1", false},   {23, RGB(0, 0, 255), "B1", false},
        {24, RGB(255, 0, 255), "B1", false}, {25, RGB(255, 0, 255), "B1", false},
        {26, RGB(0, 192, 0), "B1", false},   {27, RGB(0, 0, 0), "B1", false},
        // Codes no caller passes draw a neutral white "?".
        {28, RGB(255, 255, 255), "?", false}, {99, RGB(255, 255, 255), "?", false},
        {255, RGB(255, 255, 255), "?", false},
    };
    HWND b = board(2);
    TORVSETPORTCOUNT(b, 4);
    // Views 6 and 100 stand for numbers without a view of their own; the whole table is run for
    // them as well, and they must look like view 0.
    for (WORD mode : {0, 6, 100}) {  // unknown views show states
        TORVSETVIEWMODE(b, mode);
        for (const Case& c : kCases) {
            TORVSETPORTSTATE(b, 0, static_cast<BYTE>(c.code));
            torv::ShownPort p = shown(b).ports[0];
            EXPECT_EQ(p.colour, c.fill) << "code " << c.code;
            EXPECT_EQ(p.label, c.label) << "code " << c.code;
            EXPECT_EQ(p.diamond, c.diamond) << "code " << c.code;
        }
    }
    // Codes alike across callers look alike: 4 and 19, 8 and 18.
    EXPECT_EQ(kCases[4].fill, kCases[19].fill);
    EXPECT_EQ(kCases[8].fill, kCases[18].fill);
}

// Values are hundredths of a percent and the label drops the fraction: 3999 is "39" and 4000 is
// "40". The cases sit on both sides of each colour change, at 1, 100, 1000 and 4000; from 10000 on
// the label stays "99+".
TEST_F(BoardTest, ValueViewsShowPercentOnTheColourRamp) {
    struct Case {
        WORD value;
        COLORREF fill;
        const char* label;
    };
    static const Case kCases[] = {
        {0, RGB(255, 255, 255), "0"}, {1, RGB(0, 192, 0), "0"},     {99, RGB(0, 192, 0), "0"},
        {100, RGB(255, 255, 0), "1"}, {999, RGB(255, 255, 0), "9"}, {1000, RGB(255, 128, 0), "10"},
        {3999, RGB(255, 128, 0), "39"}, {4000, RGB(255, 0, 0), "40"}, {9999, RGB(255, 0, 0), "99"},
        {10000, RGB(255, 0, 0), "99+"}, {65535, RGB(255, 0, 0), "99+"},
    };
    struct View {
        WORD mode;
        void (*set)(HWND, WORD, WORD);
    };
    // Pairs each value view with the setter that feeds it. View 4 is missing because it shows port
    // types, which have a test of their own.
    static const View kViews[] = {{1, TORVSETPORTLOAD},
                                  {2, TORVSETPORTCOLLISIONS},
                                  {3, TORVSETPORTERRORS},
                                  {5, TORVSETPORTVALUE}};
    for (const View& v : kViews) {
        HWND b = board(4);
        TORVSETPORTCOUNT(b, 2);
        TORVSETVIEWMODE(b, v.mode);
        // Never set and set to 0 share the white fill; the empty flag tells them apart, and a
        // value of 0 shows the label "0".
        EXPECT_TRUE(shown(b).ports[0].empty) << "a port never given its value shows nothing";
        EXPECT_EQ(shown(b).ports[0].colour, RGB(255, 255, 255));
        for (const Case& c : kCases) {
            v.set(b, 0, c.value);
            torv::ShownPort p = shown(b).ports[0];
            EXPECT_FALSE(p.empty);
            EXPECT_EQ(p.colour, c.fill) << "view " << v.mode << " value " << c.value;
            EXPECT_EQ(p.label, c.label) << "view " << v.mode << " value " << c.value;
        }
        // The other views' values do not show in this one.
        EXPECT_TRUE(shown(b).ports[1].empty);
        // Port 1 gets 5000 in the three other fields and must still be empty here, so a view
        // cannot fall back on a neighbour's value.
        for (const View& other : kViews)
            if (other.mode != v.mode) other.set(b, 1, 5000);
        EXPECT_TRUE(shown(b).ports[1].empty) << "view " << v.mode;
        DestroyWindow(b);
    }
}

// Types 1 to 4 have colours of their own, 9 shows its digit on grey, and 0 and 10, just outside
// the single digits, show "*" on the same grey.
TEST_F(BoardTest, PortTypeAndNotApplicableViews) {
    HWND b = board(5);
    TORVSETPORTCOUNT(b, 12);
    TORVSETVIEWMODE(b, 4);
    struct Case {
        WORD type;
        COLORREF fill;
        const char* label;
    };
    static const Case kCases[] = {
        {1, RGB(255, 255, 255), "1"}, {2, RGB(192, 224, 255), "2"}, {3, RGB(255, 255, 192), "3"},
        {4, RGB(192, 255, 192), "4"}, {9, RGB(224, 224, 224), "9"}, {0, RGB(224, 224, 224), "*"},
        {10, RGB(224, 224, 224), "*"},
    };
    EXPECT_TRUE(shown(b).ports[0].empty);
    for (const Case& c : kCases) {
        TORVSETPORTTYPE(b, 0, c.type);
        EXPECT_EQ(shown(b).ports[0].colour, c.fill) << c.type;
        EXPECT_EQ(shown(b).ports[0].label, c.label) << c.type;
    }
    // View 7: every port grey with its number, whatever its state.
    TORVSETVIEWMODE(b, 7);
    // State 2 would be red in the state view, so grey here shows that view 7 ignores the state.
    // Index 11 gives the label "12".
    TORVSETPORTSTATE(b, 11, 2);
    EXPECT_EQ(shown(b).ports[11].colour, RGB(160, 160, 160));
    EXPECT_EQ(shown(b).ports[11].label, "12");
}

// Takes one board through several counts and checks that surviving ports keep their data while the
// visible window follows the count.
TEST_F(BoardTest, ACountChangeKeepsThePortsThatRemain) {
    HWND b = board(6);
    TORVSETPORTCOUNT(b, 12);
    // The states repeat 1, 2, 3, 4, so the last port of both 12 and 8 has state 4 and port 2 has
    // state 3. The later checks rely on these numbers.
    for (WORD i = 0; i < 12; ++i) TORVSETPORTSTATE(b, i, static_cast<BYTE>(i % 4 + 1));
    TORVSETPORTLOAD(b, 3, 1234);
    TORVSETBOARDTYPE(b, 13);  // the type never touches the ports
    TORVSETPORTCOUNT(b, 12);  // nor does an unchanged count
    torv::ShownBoard s = shown(b);
    ASSERT_EQ(s.ports.size(), 12u);
    EXPECT_EQ(s.ports[11].state, 4);
    EXPECT_EQ(s.ports[3].load, 1234);
    EXPECT_EQ(s.topPort, 0);
    EXPECT_EQ(s.bottomPort, 11);
    EXPECT_FALSE(s.arrows);

    TORVSETPORTCOUNT(b, 8);
    s = shown(b);
    ASSERT_EQ(s.ports.size(), 8u);
    EXPECT_EQ(s.ports[7].state, 4);
    EXPECT_EQ(s.bottomPort, 7);

    // A larger board shows ports 0 to 9 with arrows until the caller says
    // otherwise; new ports start at state 0 without values.
    TORVSETPORTCOUNT(b, 24);
    s = shown(b);
    ASSERT_EQ(s.ports.size(), 24u);
    EXPECT_EQ(s.ports[2].state, 3);
    EXPECT_EQ(s.ports[20].state, 0);
    EXPECT_EQ(s.ports[20].load, 0);
    EXPECT_EQ(s.topPort, 0);
    EXPECT_EQ(s.bottomPort, 9);
    EXPECT_TRUE(s.arrows);
    // The column is 168 pixels high, and ten ports with two arrows make twelve rows: 168 / 12 =
    // 14.
    EXPECT_EQ(s.rowHeight, 14);

    // BRK3's twelve ports and the extra one: thirteen rows, no arrows.
    TORVSETPORTCOUNT(b, 13);
    TORVSETBOTTOMPORT(b, 12);
    s = shown(b);
    EXPECT_FALSE(s.arrows);
    // The division drops the remainder: 168 / 13 gives rows of 12 pixels.
    EXPECT_EQ(s.rowHeight, 168 / 13);

    // The window is kept within the board.
    TORVSETPORTCOUNT(b, 30);
    // The top is limited to the last port, 29 of 30. The bottom of 3 would then lie above the top
    // and is raised to 29, so the window always holds at least one port.
    TORVSETTOPPORT(b, 200);
    EXPECT_EQ(TORVGETTOPPORT(b), 29);
    TORVSETBOTTOMPORT(b, 3);
    EXPECT_EQ(TORVGETBOTTOMPORT(b), 29);
    // Counts are limited to 255, so 1000 ports are cut to that number.
    TORVSETPORTCOUNT(b, 1000);
    EXPECT_EQ(TORVGETPORTCOUNT(b), 255);
}

// Scrolling is settled inside the board: the window moves one port a click and neither told() nor
// the recorded menus get an entry.
TEST_F(BoardTest, TheArrowRowsScrollTheColumnWithoutTellingTheParent) {
    HWND b = board(2);
    TORVSETPORTCOUNT(b, 24);
    TORVSETTOPPORT(b, 0);
    TORVSETBOTTOMPORT(b, 9);
    wintest::pumpUntilIdle();
    // Rows: the up arrow, ports 0-9, the down arrow.
    wintest::click(b, 14, rowY(11));
    EXPECT_EQ(TORVGETTOPPORT(b), 1);
    EXPECT_EQ(TORVGETBOTTOMPORT(b), 10);
    // Thirty clicks are more than the column can move. It stops with port 23 at the bottom, and
    // since the window keeps its ten ports the top rests at 24 - 10 = 14.
    for (int i = 0; i < 30; ++i) wintest::click(b, 14, rowY(11));
    EXPECT_EQ(TORVGETTOPPORT(b), 14);
    EXPECT_EQ(TORVGETBOTTOMPORT(b), 23);
    wintest::click(b, 14, rowY(0));
    EXPECT_EQ(TORVGETTOPPORT(b), 13);
    EXPECT_TRUE(told().empty());
    EXPECT_TRUE(hubwin::recordedMenus().empty()) << "an arrow pops no menu";
}

// Feeds ports beyond the count, then windows without a board, to the setters and getters. Neither
// may alter a real board or give anything but 0 back.
TEST_F(BoardTest, BadValuesFromTheHolderChangeNothingOutsideTheBoard) {
    HWND b = board(7);
    TORVSETPORTCOUNT(b, 8);
    // In the load view a load that landed on a real port would make it non-empty, which the loop
    // below looks for.
    TORVSETVIEWMODE(b, 1);
    // 8 is the first index past the eight ports, 255 the byte limit and 0xFFFF the value a holder
    // gets by passing -1 as a word.
    for (WORD port : {WORD{8}, WORD{9}, WORD{255}, WORD{0xFFFF}}) {
        TORVSETPORTSTATE(b, port, 2);
        TORVSETPORTTYPE(b, port, 2);
        TORVSETPORTLOAD(b, port, 5000);
        TORVSETPORTCOLLISIONS(b, port, 5000);
        TORVSETPORTERRORS(b, port, 5000);
        TORVSETPORTVALUE(b, port, 5000);
        TORVFLASHPORT(b, port, 1);
    }
    torv::ShownBoard s = shown(b);
    ASSERT_EQ(s.ports.size(), 8u);
    for (const torv::ShownPort& p : s.ports) {
        EXPECT_EQ(p.state, 0);
        EXPECT_TRUE(p.empty);
        EXPECT_FALSE(p.flashing);
    }
    wintest::pumpUntilIdle();  // paints with nothing flashing

    // A slot without a board, a destroyed board and a window that is no
    // board: every operation does nothing and answers 0.
    HWND gone = board(8);
    DestroyWindow(gone);
    // Three kinds of handle without a board: null, one whose window is destroyed, and the holder,
    // which is a live window of another class.
    for (HWND h : {HWND{0}, gone, holder}) {
        TORVSETVIEWMODE(h, 1);
        TORVSETBOARDTYPE(h, 13);
        TORVSETBOARDTYPETEXT(h, "X");
        TORVSETBOARDKIND(h, 2);
        TORVSETPORTCOUNT(h, 12);
        TORVSETTOPPORT(h, 1);
        TORVSETBOTTOMPORT(h, 2);
        TORVSETPORTSTATE(h, 0, 1);
        TORVSETPORTLOAD(h, 0, 1);
        TORVFLASHPORT(h, 0, 1);
        TORVSETRINGSPEED(h, 16);
        TORVSETRINGPORTS(h, 2);
        TORVSETBOARDCHANNEL(h, 5, 0);
        TORVSETHLMSTATE(h, 2);
        TORVSETHLMLEFT(h, 2);
        TORVSETHLMLEFTARC(h, 1);
        EXPECT_EQ(TORVGETBOARDTYPE(h), 0);
        EXPECT_EQ(TORVGETPORTCOUNT(h), 0);
        EXPECT_EQ(TORVGETTOPPORT(h), 0);
        EXPECT_EQ(TORVGETBOTTOMPORT(h), 0);
        EXPECT_EQ(TORVGETRINGSPEED(h), 0);
        EXPECT_FALSE(TORVHASRINGPORTS(h));
        EXPECT_EQ(TORVGETHLMSTATE(h), 0);
        EXPECT_EQ(TORVGETHLMLEFT(h), 0);
        EXPECT_EQ(TORVGETHLMLEFTARC(h), 0);
        torv::ShownBoard none;
        // The read-back refuses these handles as well, so its false can serve to ask whether a
        // window is a board.
        EXPECT_FALSE(torv::shownBoard(h, none));
    }
    EXPECT_EQ(TORVCREATEBOARD(0, 0, 0, 0, 0, 1, 1, 0), 0) << "no parent, no board";
    // A long type text is kept to 32 characters; a null one is empty.
    TORVSETBOARDTYPETEXT(b, std::string(100, 'x').c_str());
    EXPECT_EQ(shown(b).typeText.size(), 32u);
    TORVSETBOARDTYPETEXT(b, nullptr);
    EXPECT_EQ(shown(b).typeText, "");
}

// Follows the flash phase through time and through both ways of ending it, by call and by click.
// Two boards are used because a click has to reach the other one too.
TEST_F(BoardTest, AFoundSourcePortFlashesUntilTheNextClick) {
    HWND first = board(1), second = board(2);
    TORVSETPORTCOUNT(first, 12);
    TORVSETPORTCOUNT(second, 12);
    TORVFLASHPORT(first, 3, 1);
    TORVFLASHPORT(second, 0, 1);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(shown(first).flashDark);
    // Each step of 500 flips the phase, beginning from the normal look: dark, normal, dark. The
    // state and the flashing mark are not altered by it.
    wintest::advance(500);
    EXPECT_TRUE(shown(first).flashDark);
    wintest::advance(500);
    EXPECT_FALSE(shown(first).flashDark);
    wintest::advance(500);
    EXPECT_TRUE(shown(first).flashDark);
    EXPECT_TRUE(shown(first).ports[3].flashing);

    // The holder switches it off port by port...
    TORVFLASHPORT(first, 3, 0);
    EXPECT_FALSE(shown(first).flashDark);
    wintest::advance(500);
    EXPECT_FALSE(shown(first).flashDark) << "no timer left for a board without flashing";

    // ...or the next click on a board stops every board of the window,
    // and pops no menu.
    TORVFLASHPORT(first, 5, 1);
    // Row 0 is not the flashing port. The click still clears port 5 and the second board, and is
    // used up by that, so no menu pops.
    wintest::click(first, 14, rowY(0));
    EXPECT_FALSE(shown(first).ports[5].flashing);
    EXPECT_FALSE(shown(second).ports[0].flashing);
    EXPECT_TRUE(hubwin::recordedMenus().empty());
    wintest::advance(500);
    EXPECT_FALSE(shown(second).flashDark);
}

// Clicks at fixed heights hit the parts of a board that send an item directly instead of popping a
// menu: 29 lies in the bus strip and 226 in the foot.
TEST_F(BoardTest, TheBusStripAndTheRingSpeedSendTheirItems) {
    HWND b = board(3);
    TORVSETPORTCOUNT(b, 4);
    wintest::click(b, 14, 29);
    ASSERT_EQ(told().size(), 1u);
    EXPECT_EQ(told()[0].item, TORV_ITEM_BUS);
    EXPECT_EQ(told()[0].port, 0);
    EXPECT_EQ(told()[0].slot, 3);
    // The ring speed in a token ring board's foot.
    TORVSETBOARDTYPE(b, 49);
    TORVSETRINGSPEED(b, 16);
    wintest::click(b, 14, 226);
    ASSERT_EQ(told().size(), 2u);
    EXPECT_EQ(told()[1].item, TORV_ITEM_RINGSPEED);
    EXPECT_EQ(told()[1].slot, 3);
    EXPECT_TRUE(hubwin::recordedMenus().empty());
    // An Ethernet board's foot is the board.
    TORVSETBOARDTYPE(b, 13);
    // The speed is cleared together with the type, because a ring speed alone is enough to make a
    // token ring board.
    TORVSETRINGSPEED(b, 0);
    wintest::click(b, 14, 226);
    EXPECT_EQ(told().size(), 2u);
    // A double click does what a click does.
    PostMessage(b, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(14, 25));
    wintest::pumpUntilIdle();
    ASSERT_EQ(told().size(), 3u);
    EXPECT_EQ(told()[2].item, TORV_ITEM_BUS);
    // A holder may close the board in answer.
    torvtest::destroyOnTold() = true;
    // The fourth entry shows that the item arrived although the board was destroyed while its own
    // click was still being handled.
    wintest::click(b, 14, 29);
    EXPECT_EQ(told().size(), 4u);
    EXPECT_FALSE(wintest::exists(b));
}

// ---- Pictures ---------------------------------------------------------------

// The cells a board paints, counted down its column beside the cell
// labels (the scroll arrows are narrower): runs of pixels that are not
// the plate.
int paintedCells(HWND b) {
    // Pending painting is done first; otherwise the pixels read below could be those of the state
    // before.
    UpdateWindow(b);
    HDC dc = GetDC(b);
    int cells = 0;
    bool inCell = false;
    // The range is the 168 pixels of the port column, which keeps cap, strip and foot out of the
    // count.
    for (int y = 39; y < 207; ++y) {
        // The pixel at x = 1 on the same line serves as the plate colour, so plain and ring plates
        // need no colours listed here.
        bool cell = GetPixel(dc, 7, y) != GetPixel(dc, 1, y);
        cells += cell && !inCell;
        inCell = cell;
    }
    ReleaseDC(b, dc);
    return cells;
}

// What the read-back says a board shows is what it paints, whatever its
// type: the types BRK3 and FEROSNMP draw on a token ring plate (184, 187,
// 190) show their port cells as the Ethernet and ring boards do.
TEST_F(BoardTest, EveryBoardTypePaintsTheCellsItsReadBackShows) {
    struct Case {
        WORD type;
        WORD ports;
        bool tinted;
    };
    static const Case kCases[] = {{20, 4, false}, {190, 4, true}, {187, 4, true},
                                  {184, 4, true}, {49, 12, true},  {190, 24, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", " + std::to_string(c.ports) + " ports");
        HWND b = board(5, 0, TORV_CALLER_BRK3);
        TORVSETVIEWMODE(b, 0);
        TORVSETBOARDTYPE(b, c.type);
        TORVSETPORTCOUNT(b, c.ports);
        TORVSETBOARDTYPETEXT(b, "?");
        TORVSETTOPPORT(b, 0);
        TORVSETBOTTOMPORT(b, c.ports > 12 ? 9 : c.ports - 1);
        // State 1 is green and so differs from both plates. In state 0 the fill equals the plain
        // plate, and a cell would be counted by its borders.
        for (WORD p = 0; p < c.ports; ++p) TORVSETPORTSTATE(b, p, 1);
        wintest::pumpUntilIdle();
        torv::ShownBoard s = shown(b);
        EXPECT_EQ(s.tokenRing, c.tinted);
        EXPECT_FALSE(s.typeOnly);
        // A board of more than 12 ports shows 10 between its arrows.
        int window = s.bottomPort - s.topPort + 1;
        // The 24-port case has its bottom set to port 9, so ten cells are expected; the other
        // cases show all their ports.
        EXPECT_EQ(window, c.ports > 12 ? 10 : c.ports);
        EXPECT_EQ(s.arrows, c.ports > 12);
        EXPECT_EQ(paintedCells(b), window);
        DestroyWindow(b);
    }
}


// A chassis of eight boards of every sort: Ethernet boards, a larger board
// that scrolls, a bridge port, token ring boards on a bus span with ring
// ports, and a board shown by its type only.
class ChassisTest : public BoardTest {
protected:
    // Fills the boards in two passes: general values by formula, then the special ports and ring
    // data, which overwrite part of the first pass. Moving the second pass up would lose them.
    void build() {
        for (WORD slot = 1; slot <= 8; ++slot) boards[slot - 1] = board(slot, 0);
        static const char* const kTexts[] = {"BRIDGE", "10BT 12", "10BT 24", "TR 12", "TR RING",
                                             "TR 12", "FIBER", "MGMT"};
        static const WORD kTypes[] = {13, 13, 13, 49, 51, 49, 13, 34};
        // The last board has no ports, so its loop below does nothing; it is the one made
        // type-only at the end.
        static const WORD kCounts[] = {12, 12, 24, 12, 8, 12, 6, 0};
        for (int i = 0; i < 8; ++i) {
            HWND b = boards[i];
            TORVSETBOARDTYPE(b, kTypes[i]);
            TORVSETPORTCOUNT(b, kCounts[i]);
            TORVSETBOARDTYPETEXT(b, kTexts[i]);
            for (WORD p = 0; p < kCounts[i]; ++p) {
                // Gives states 1 to 4 in a pattern that differs from board to board: board index
                // 2, port 3 has (9 + 2) % 4 = 3 and so state 4.
                TORVSETPORTSTATE(b, p, static_cast<BYTE>(1 + (p * 3 + i) % 4));
                TORVSETPORTTYPE(b, p, static_cast<WORD>(1 + (p + i) % 5));
                // Spreads the values below 6000 without chance, as reference pictures need the
                // same numbers on each run. Board index 2, port 3 gives 3653, hence 1217
                // collisions, 521 errors and a value of 7306; doubled values can pass 10000 and
                // show "99+".
                WORD v = static_cast<WORD>((p * 997 + i * 331) % 6000);
                TORVSETPORTLOAD(b, p, v);
                TORVSETPORTCOLLISIONS(b, p, static_cast<WORD>(v / 3));
                TORVSETPORTERRORS(b, p, static_cast<WORD>(v / 7));
                TORVSETPORTVALUE(b, p, static_cast<WORD>(v * 2));
            }
        }
        TORVSETPORTSTATE(boards[0], 0, 15);  // slot 1's bridge port
        TORVSETPORTSTATE(boards[0], 1, 17);
        TORVSETPORTSTATE(boards[0], 11, 99);  // a code no caller passes
        TORVSETTOPPORT(boards[2], 0);
        TORVSETBOTTOMPORT(boards[2], 9);
        // Token ring: stations and ring ports, ring speeds, an HLM span
        // from slot 6 down to slot 4 through slot 5.
        for (int i : {3, 4, 5}) {
            TORVSETRINGSPEED(boards[i], i == 4 ? 4 : 16);
            for (WORD p = 0; p < TORVGETPORTCOUNT(boards[i]); ++p)
                TORVSETPORTSTATE(boards[i], p, static_cast<BYTE>(5 + p % 4));
        }
        TORVSETRINGPORTS(boards[4], 2);
        // Ports 6 and 7 are the two ring ports of this eight-port board. Codes 9 and 12 draw as
        // diamonds, and they are set after the loop so that it does not overwrite them.
        TORVSETPORTSTATE(boards[4], 6, 9);
        TORVSETPORTSTATE(boards[4], 7, 12);
        // State 4 draws its line to the right of the marker, state 2 to both sides and state 3 to
        // the left, so the three boards cover each form of the green line as well as both arcs and
        // the bypass line.
        TORVSETHLMSTATE(boards[5], 4);
        TORVSETHLMRIGHTARC(boards[5], 1);
        TORVSETHLMSTATE(boards[4], 2);
        TORVSETHLMBYPASSLINE(boards[4], 1);
        TORVSETHLMSTATE(boards[3], 3);
        TORVSETHLMLEFTARC(boards[3], 1);
        TORVSETBOARDKIND(boards[7], TORV_KIND_TYPEONLY);
        wintest::pumpUntilIdle();
    }
    HWND boards[8] = {};
};

// The boards are built once and only the view number changes between pictures, so a difference
// between two references comes from the view alone.
TEST_F(ChassisTest, EightBoardsInEveryViewLookAsTheirReferences) {
    build();
    // Checks by read-back that scrolling, ring port and type-only boards are really there before
    // any picture is compared.
    torv::ShownBoard s = shown(boards[2]);
    EXPECT_TRUE(s.arrows);
    EXPECT_TRUE(shown(boards[4]).ports[7].diamond);
    EXPECT_TRUE(shown(boards[7]).typeOnly);
    for (WORD mode : {0, 1, 2, 3, 4, 5, 7}) {
        for (HWND b : boards) TORVSETVIEWMODE(b, mode);
        wintest::pumpUntilIdle();
        EXPECT_TRUE(wintest::matchesReference(holder, refDir(), "chassis-view" + std::to_string(mode)))
            << "view " << mode;
        // The documentation picture is taken in view 0 alone, and just when the environment
        // variable names a folder; a normal run writes none.
        if (mode != 0) continue;
        if (const char* docs = std::getenv("HUBDESK_DOCS_DIR"); docs && *docs)
            EXPECT_TRUE(hubwin::saveWindowPng(holder, std::string(docs) + "/torv-chassis.png"));
    }
}

// Puts boards with channel icons, letters and an empty strip side by side in one picture.
TEST_F(BoardTest, OrlnChannelIconsLookAsTheirReference) {
    Module orln("TORVORLN.DLL");
    Module other("TORVBRX.DLL");  // holds no icons: the letters stand in
    ASSERT_GE(orln.get(), 32);
    ASSERT_GE(other.get(), 32);
    torvtest::orlnFace() = true;
    // The 0 belongs to slot 5: its channel counts as set but lies outside 5 to 8, so that strip
    // stays empty. The values 5, 7 and 8 come back for slots 6 to 8.
    static const WORD kChannels[] = {5, 6, 7, 8, 0, 5, 7, 8};
    for (WORD slot = 1; slot <= 8; ++slot) {
        // Slots run from right to left, 27 pixels apart: slot 1 starts at x = 194 and slot 8 at 5.
        HWND b = TORVCREATEBOARD(orln.get(), holder, static_cast<WORD>(slot - 1),
                                 194 - 27 * (slot - 1), 42, slot, TORV_CALLER_ORLN, 0);
        ASSERT_NE(b, 0);
        ShowWindow(b, SW_SHOWNA);
        TORVSETPORTCOUNT(b, 12);
        TORVSETBOARDTYPETEXT(b, "ORLN");
        for (WORD p = 0; p < 12; ++p) TORVSETPORTSTATE(b, p, 1);
        WORD channel = kChannels[slot - 1];
        // The icon library is given with the channel, apart from the one that created the board.
        // Slots 6 to 8 name the library without icons, so they show the letters "A", "C" and "SA".
        TORVSETBOARDCHANNEL(b, channel, slot <= 5 ? orln.get() : other.get());
        EXPECT_EQ(TORVGETHLMSTATE(b), channel);
        EXPECT_TRUE(shown(b).channel);
    }
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::matchesReference(holder, refDir(), "orln-channels"));
}

}  // namespace
