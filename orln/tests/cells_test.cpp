// The front panel's cells: the rules that turn what the agent reports into
// board and port cells, and the helpers on a window's board controls.
#include <torv.h>
#include <torvread.h>

#include <gtest/gtest.h>
#include <handylib.h>
#include <widglib.h>

#include <limits>
#include <utility>

#include "cells.h"
#include "wintest.h"

namespace {

// Bit n-1 of the mask stands for slot n, and the result is the lowest set slot strictly above the
// one given. With 0x81 from slot 1, bits 0 and 7 are set, so the next is 8. When none is left it
// is 9, one past the last slot, which ends a walk that began at 0.
TEST(OrlnCells, NextBoardSlotFindsTheNextSlotAboveInTheMask) {
    const struct {
        BYTE mask;
        int slot, next;
    } cases[] = {{0x00, 0, 9}, {0x81, 1, 8}, {0xFF, 8, 9}, {0x01, 0, 1}, {0x06, 2, 3}, {0x80, 0, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(NextBoardSlot(c.mask, c.slot), c.next) << int(c.mask) << " " << c.slot;
}

TEST(OrlnCells, BoardTypesAdminOnlyAndDualPort) {
    for (DWORD t : {1u, 5u, 12u, 182u})
        EXPECT_EQ(IsAdminOnlyBoardType(t), 1) << t;
    // 65536 + 182 has the low word of 182 and must still give 0, so the whole DWORD counts here,
    // not its low word.
    for (DWORD t : {0u, 13u, 181u, 183u, 185u, 65536u + 182u})
        EXPECT_EQ(IsAdminOnlyBoardType(t), 0) << t;
    // Dual port needs a high word of 1 together with a low word of 0 or 1: 0x10002 fails on the
    // low word, 0x20000 on the high one.
    EXPECT_EQ(IsDualPortBoardType(0x10000), 1u);
    EXPECT_EQ(IsDualPortBoardType(0x10001), 1u);
    for (DWORD t : {0x10002u, 0x20000u, 0x0u, 0x1u})
        EXPECT_EQ(IsDualPortBoardType(t), 0u) << t;
}

TEST(OrlnCells, StateAndChannelCodes) {
    // The code arrays run parallel to these values. Values outside each known range fall back to
    // 0, or to 21 for a link; bridge states 1 to 6 become 21 plus the value, so 3 gives 24.
    const LONG values[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7};
    const BYTE admin[] = {0, 0, 2, 1, 0, 0, 0, 0, 0};
    const BYTE link[] = {21, 21, 4, 8, 21, 21, 21, 21, 21};
    const BYTE bridge[] = {0, 0, 22, 23, 24, 25, 26, 27, 0};
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(AdminStateCode(values[i]), admin[i]) << values[i];
        EXPECT_EQ(LinkStateCode(values[i]), link[i]) << values[i];
        EXPECT_EQ(BridgePortStateCode(values[i]), bridge[i]) << values[i];
    }
    // Indexes 3 to 6 give the index plus 2. Index 14 gives 0, a code of its own, so callers must
    // tell it from -1, the answer for an index without a channel.
    const struct {
        WORD index;
        int code;
    } networks[] = {{3, 5}, {4, 6}, {5, 7}, {6, 8}, {14, 0}, {2, -1}, {7, -1}};
    for (const auto& n : networks)
        EXPECT_EQ(ChannelCodeOfNetwork(n.index), n.code) << n.index;
    for (LONG c = 0; c <= 3; ++c)
        EXPECT_EQ(ChannelCodeOfConnection(c), c + 5);
    EXPECT_EQ(ChannelCodeOfConnection(4), -1);
    EXPECT_EQ(ChannelCodeOfConnection(-1), -1);
}

TEST(OrlnCells, PortIdsDecodeBackToSlotPortAndOffset) {
    for (DWORD slot : {1u, 2u, 8u})
        for (DWORD port : {1u, 12u, 32u})
            for (DWORD offset : {1u, 4u, 27u, 51u}) {
                // The offset is simply added to the port's base, so it must stay smaller than the
                // gap between two ports, or the id would decode to a neighbour.
                PortId id = DecodePortId(PortBase(slot, port) + offset);
                EXPECT_EQ(id.slot, slot);
                EXPECT_EQ(id.port, port);
                EXPECT_EQ(id.offset, offset);
            }
}

TEST(OrlnCells, PortValuesStayInsideTheirRange) {
    // The fraction is cut, not rounded, and the result held within 0 to 10000. Converting NaN or
    // an out-of-range double to an integer is undefined in C++, so the limits must be applied
    // before the cast; NaN ends as 0.
    const struct {
        double value;
        WORD port;
    } cases[] = {{0.0, 0},      {-3.5, 0},      {1234.9, 1234},  {10000.0, 10000},
                 {65536.0, 10000}, {1e300, 10000}, {std::numeric_limits<double>::quiet_NaN(), 0},
                 {std::numeric_limits<double>::infinity(), 10000}, {-std::numeric_limits<double>::infinity(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PortValueOf(c.value), c.port) << c.value;
    // The last port whose ids decode back, at the largest offset.
    PortId last = DecodePortId(PortBase(7, kMaxPortsPerBoard) + 51);
    EXPECT_EQ(last.slot, 7u);
    EXPECT_EQ(last.port, kMaxPortsPerBoard);
}

TEST(OrlnCells, DisplayModesGiveTheirTextsOffsetsAndObjects) {
    size_t count = 0;
    const DisplayModeInfo* modes = DisplayModes(&count);
    ASSERT_EQ(count, 26u);
    for (size_t i = 0; i < count; ++i) {
        const DisplayModeInfo& m = modes[i];
        EXPECT_EQ(DisplayModeOffset(m.mode), m.offset) << m.mode;
        EXPECT_EQ(m.viewMode, IsStatisticMode(m.mode) ? 5 : m.mode == kModePortType ? 4 : 0) << m.mode;
        // Modes up to kModeLoad also name an object and a program, whose offsets must differ from
        // each other and from what is shown, since equal offsets on one port base give equal ids.
        if (m.mode <= kModeLoad) {
            EXPECT_TRUE(m.object) << m.mode;
            EXPECT_GT(m.programOffset, m.objectOffset) << m.mode;
            EXPECT_NE(m.offset, m.programOffset) << m.mode;
        }
    }
    // An unknown mode gets offset 2 instead of an error.
    EXPECT_EQ(DisplayModeOffset(999), 2);
    EXPECT_STREQ(FindDisplayMode(kModeOow)->menuText, "OOW Coll.");
    EXPECT_STREQ(FindDisplayMode(kModeOow)->buttonText, "OOW");
    EXPECT_STREQ(FindDisplayMode(kModePortType)->buttonText, "PortType");
}

TEST(OrlnCells, ProgramsCarryTheirAttributeWords) {
    WORD words[kMaxProgramWords] = {};
    // The return value is the number of words written. The buffer is shared by the calls below and
    // filled from word 0, so each program is checked before the next one overwrites it.
    ASSERT_EQ(StatisticProgram(4070, 4069, words), 7u);
    EXPECT_EQ(words[0], 4070);
    EXPECT_EQ(words[4], 4069);
    ASSERT_EQ(LoadProgram(4065, words), 16u);
    EXPECT_EQ(words[6], 4065);
    EXPECT_EQ(words[3], 0xFF0D) << "the division is skipped without elapsed time";
    ASSERT_EQ(AdminLinkProgram(4062, 4061, 4063, words), 46u);
    // The first id stands at words 0 and 11; a change to the program's layout has to keep both in
    // step.
    EXPECT_EQ(words[0], 4062);
    EXPECT_EQ(words[11], 4062);
    EXPECT_EQ(words[21], 4061);
    EXPECT_EQ(words[32], 4063);
}

// A parent window with board controls in slots 2 and 5.
class OrlnBoardCells : public ::testing::Test {
protected:
    // A board's control id is its slot minus 1: slot 2 is item 1 and slot 5 item 4. Most helpers
    // below take the item, but SetBoardChannel and FlashSourcePort take the slot.
    void SetUp() override {
        parent = CreateWindow("static", "panel", WS_POPUP, 0, 0, 343, 305, 0, 0, GetModuleHandle(nullptr), nullptr);
        ASSERT_TRUE(parent);
        g_cellsInstance = GetModuleHandle(nullptr);
        for (int slot : {2, 5})
            ASSERT_TRUE(TORVCREATEBOARD(GetModuleHandle(nullptr), parent, WORD(slot - 1), 10 * slot, 42, WORD(slot),
                                        5, 0));
    }
    void TearDown() override { DestroyWindow(parent); }
    // Built before SetUp and destroyed after TearDown, so it outlasts the windows made in between.
    wintest::Session session;
    HWND parent = 0;
};

TEST_F(OrlnBoardCells, ShownPortsOfShortAndLongBoards) {
    const struct {
        DWORD ports;
        WORD top, bottom;
    } cases[] = {{12, 0, 11}, {13, 0, 9}, {8, 0, 7}, {32, 0, 9}};
    for (const auto& c : cases) {
        // SetShownPorts keeps the place of a long board already scrolled, so each case starts
        // again from 0. Up to 12 ports are shown whole, giving bottom 11 for 12; from 13 on, ten
        // are shown, 0 to 9.
        SET_BOARD_TOP_PORT(parent, 1, 0);
        SetBoardPortCount(parent, 1, c.ports);
        SetShownPorts(parent, 1, c.ports);
        EXPECT_EQ(GET_BOARD_TOP_PORT(parent, 1), c.top) << c.ports;
        EXPECT_EQ(GET_BOARD_BOTTOM_PORT(parent, 1), c.bottom) << c.ports;
    }
    // A long board scrolled on keeps its place.
    SET_BOARD_TOP_PORT(parent, 1, 10);
    SET_BOARD_BOTTOM_PORT(parent, 1, 19);
    SetShownPorts(parent, 1, 32);
    EXPECT_EQ(GET_BOARD_TOP_PORT(parent, 1), 10);
    EXPECT_EQ(GET_BOARD_BOTTOM_PORT(parent, 1), 19);
}

TEST_F(OrlnBoardCells, HelpersOnAMissingBoardDoNothing) {
    // Item 0 would be slot 1, which SetUp leaves without a board. The getters answer 0 for it, as
    // they do for a null parent.
    SET_BOARD_TOP_PORT(parent, 0, 3);
    SET_BOARD_BOTTOM_PORT(parent, 0, 3);
    SetBoardPortCount(parent, 0, 12);
    SetBoardType(parent, 0, 3);
    // Channel first, then slot: channel 5 for slot 1, the missing board.
    SetBoardChannel(parent, 5, 1);
    EXPECT_EQ(GET_BOARD_TOP_PORT(parent, 0), 0);
    EXPECT_EQ(GET_BOARD_BOTTOM_PORT(parent, 0), 0);
    EXPECT_EQ(GET_BOARD_TOP_PORT(0, 1), 0);
    EXPECT_FALSE(GetDlgItem(parent, 0));
}

TEST_F(OrlnBoardCells, ViewModesSpareTheBridgeBoardInStatisticModes) {
    HWND bridge = TORVCREATEBOARD(GetModuleHandle(nullptr), parent, 0, 194, 42, 1, 5, 0);
    ASSERT_TRUE(bridge);
    HWND board = GetDlgItem(parent, 1);
    auto view = [](HWND control) {
        torv::ShownBoard shown;
        // EXPECT, because a fatal ASSERT returns without a value and cannot stand in a lambda that
        // returns the view mode.
        EXPECT_TRUE(torv::shownBoard(control, shown));
        return shown.viewMode;
    };
    // Port type comes first to leave 4 on slot 1, a value that neither 5 from the statistic mode
    // nor 0 from the last mode could be mistaken for.
    SetBoardViewModes(parent, kModePortType);
    EXPECT_EQ(view(bridge), 4);
    EXPECT_EQ(view(board), 4);
    SetBoardViewModes(parent, kModeErrors);
    EXPECT_EQ(view(bridge), 4) << "slot 1 keeps its view mode";
    EXPECT_EQ(view(board), 5);
    SetBoardViewModes(parent, kModeAdminLink);
    EXPECT_EQ(view(bridge), 0);
    EXPECT_EQ(view(board), 0);
}

TEST_F(OrlnBoardCells, ShowOrReportWindowReportsAHandleThatIsNoWindow) {
    HWND shown = CreateWindow("static", "opened", WS_POPUP, 0, 0, 10, 10, 0, 0, GetModuleHandle(nullptr), nullptr);
    ShowOrReportWindow(parent, shown);
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_TRUE(wintest::boxes().empty());
    // The answer is queued beforehand, since the box opens inside the call that follows.
    wintest::answerNextBox(IDOK);
    ShowOrReportWindow(parent, HWND(uintptr_t(0x7777)));
    ASSERT_EQ(wintest::boxes().size(), 1u);
    ShowWindowIfValid(HWND(uintptr_t(0x7777)));
    EXPECT_EQ(wintest::boxes().size(), 1u) << "ShowWindowIfValid reports nothing";
    DestroyWindow(shown);
}

TEST_F(OrlnBoardCells, TypeAndChannelGoOntoTheBoard) {
    // A dual-port type's low word is what the board is given.
    SetBoardType(parent, 4, 65537);
    // The channel is 7 and the slot 5, so this reaches item 4, the same board as the line above.
    SetBoardChannel(parent, 7, 5);
    torv::ShownBoard shown;
    ASSERT_TRUE(torv::shownBoard(GetDlgItem(parent, 4), shown));
    EXPECT_EQ(shown.type, 1);
    // The type text may be null, and building a std::string from null is undefined, so null is
    // compared as an empty text.
    EXPECT_EQ(shown.typeText, std::string(HANDYBOARDTYPETEXT(1) ? HANDYBOARDTYPETEXT(1) : ""));
    EXPECT_EQ(shown.busState, 7);
    EXPECT_TRUE(shown.channel);
}

TEST_F(OrlnBoardCells, AFoundPortFlashesWithItsLabelUntilStopped) {
    TORVSETPORTCOUNT(GetDlgItem(parent, 1), 12);
    BOOL flashing = FALSE;
    // A slot or port the agent should not have reported flashes nothing.
    for (auto [slot, port] : {std::pair{BYTE(9), BYTE(1)}, {BYTE(0), BYTE(1)}, {BYTE(2), BYTE(0)}, {BYTE(3), BYTE(1)}})
        FlashSourcePort(parent, slot, port, &flashing, 22);
    EXPECT_FALSE(flashing);
    EXPECT_FALSE(GetDlgItem(parent, 22));
    EXPECT_NE(GetCapture(), parent);

    // Slot and port count from 1 here: slot 2 is item 1, and port 3 is found at ports[2].
    FlashSourcePort(parent, 2, 3, &flashing, 22);
    EXPECT_TRUE(flashing);
    // With the capture, the parent gets the mouse click even when it lands on a child such as a
    // board.
    EXPECT_EQ(GetCapture(), parent);
    HWND label = GetDlgItem(parent, 22);
    ASSERT_TRUE(label);
    EXPECT_EQ(wintest::text(label), "Source Ports\r\nare Flashing.\r\nClick to stop.");
    torv::ShownBoard shown;
    ASSERT_TRUE(torv::shownBoard(GetDlgItem(parent, 1), shown));
    ASSERT_GE(shown.ports.size(), 3u);
    EXPECT_TRUE(shown.ports[2].flashing);
    EXPECT_FALSE(shown.ports[1].flashing);

    StopFlashingPorts(parent, &flashing, 22);
    EXPECT_FALSE(flashing);
    EXPECT_FALSE(GetDlgItem(parent, 22));
    EXPECT_NE(GetCapture(), parent);
    // The earlier snapshot still holds the flashing state, so the board is read again.
    ASSERT_TRUE(torv::shownBoard(GetDlgItem(parent, 1), shown));
    EXPECT_FALSE(shown.ports[2].flashing);
}

TEST_F(OrlnBoardCells, TheCircuitTimingFieldsAreMadeBesideEachOther) {
    ASSERT_EQ(CreateCircuitTimingFields(parent, 20, 40), 1);
    // The columns follow from the origin (20, 40) and the widths: 20 + 90 = 110, then 110 + 67 =
    // 177. The second row lies 17 below the first, while the upper label alone sits one pixel
    // lower than its row.
    const struct {
        int id;
        const char* cls;
        int x, y, w, h;
    } fields[] = {{1004, "helvtext", 20, 41, 90, 14},  {1005, "helvtext", 20, 57, 90, 14},
                  {1006, "helvtext", 110, 40, 67, 16}, {1007, "helvtext", 110, 57, 67, 16},
                  {1008, "poptext", 177, 40, 9, 16},   {1009, "poptext", 177, 57, 9, 16}};
    for (const auto& f : fields) {
        HWND w = GetDlgItem(parent, f.id);
        ASSERT_TRUE(w) << f.id;
        EXPECT_EQ(wintest::className(w), f.cls) << f.id;
        RECT r = {};
        GetWindowRect(w, &r);
        // GetWindowRect answers in screen coordinates, so the corner is converted before it is
        // compared; width and height are differences and need no conversion.
        POINT at = {r.left, r.top};
        ScreenToClient(parent, &at);
        EXPECT_EQ(at.x, f.x) << f.id;
        EXPECT_EQ(at.y, f.y) << f.id;
        EXPECT_EQ(r.right - r.left, f.w) << f.id;
        EXPECT_EQ(r.bottom - r.top, f.h) << f.id;
    }
    EXPECT_EQ(wintest::text(GetDlgItem(parent, 1005)), "Test Time of Day");
}

} // namespace
