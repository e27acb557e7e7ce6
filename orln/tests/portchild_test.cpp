// The board-port helpers every redundancy window builds in (portchild.h),
// on a holder of their own: one control a slot, usable ports, the role
// codes, the dual-port boards' places and a control table that cannot be
// locked.
#include <knobread.h>

#include <gtest/gtest.h>

#include <vector>

#include "cells.h"
#include "portchild.h"
#include "wintest.h"

namespace {

LRESULT CALLBACK holderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Fixture with a bare holder window in place of a redundancy window. The helpers get only the
// holder's handle and reach the table of controls through a word in its extra bytes, so SetUp must
// store that word before a test creates a control.
class PortChildren : public ::testing::Test {
protected:
    void SetUp() override {
        orln = LoadLibrary("ORLN.DLL");  // the strings of the boxes
        knoblib = LoadLibrary("knoblib.dll");
        // LoadLibrary reports failure as a value below 32, not only as null, hence the comparison.
        ASSERT_GE(uintptr_t(orln), 32u);
        ASSERT_GE(uintptr_t(knoblib), 32u);
        g_cellsInstance = orln;
        WNDCLASS wc = {};
        wc.lpfnWndProc = holderProc;
        // The extra bytes must cover the word at g_portChildTableWord, or SetWindowWord fails and
        // the helpers find no table.
        wc.cbWndExtra = 38;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "PortChildHolder";
        RegisterClass(&wc);
        holder = CreateWindow("PortChildHolder", "holder", WS_POPUP, 0, 0, 416, 307, 0, 0, GetModuleHandle(nullptr),
                              nullptr);
        ASSERT_TRUE(holder);
        table = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, kPortChildTableBytes);
        SetWindowWord(holder, g_portChildTableWord, WORD(table));
    }
    void TearDown() override {
        // Controls go first, while the holder's word still leads to the table; the libraries are
        // released last, after the windows that use them.
        DestroyPortChildren(holder, 0xFF);
        DestroyWindow(holder);
        LocalFree(table);
        FreeLibrary(knoblib);
        FreeLibrary(orln);
    }
    HWND create(WORD slot) {
        const POINT at = PortChildPlace(slot, 30);
        return CreatePortChild(holder, slot, at.x, at.y, kPortChildStyle, GetModuleHandle(nullptr));
    }
    // One state per place drawn, with port 1 at index 0; empty when the slot's control cannot be
    // read.
    std::vector<WORD> states(WORD slot) {
        knoblib::ShownBoard b;
        std::vector<WORD> out;
        if (knoblib::shownBoard(PortChild(holder, slot), b))
            for (const auto& p : b.ports)
                out.push_back(p.state);
        return out;
    }
    void setState(WORD slot, WORD port, WORD state) {
        SendMessage(PortChild(holder, slot), WM_COMMAND, KNOBSETPORTSTATE, MAKELPARAM(port, state));
    }

    // As a member it is built before SetUp and destroyed after TearDown, so all window calls of a
    // test fall within it.
    wintest::Session session;
    HINSTANCE orln = 0, knoblib = 0;
    HWND holder = 0;
    HLOCAL table = 0;
};

TEST_F(PortChildren, ASlotHasOneControlAndOnlyMembersPortsAreUsable) {
    HWND three = create(3);
    ASSERT_TRUE(three);
    EXPECT_EQ(GetDlgCtrlID(three), 3);
    EXPECT_FALSE(create(3)) << "never a second control for a slot";
    EXPECT_EQ(PortChild(holder, 3), three);
    EXPECT_FALSE(create(0));
    EXPECT_FALSE(create(9));
    knoblib::ShownBoard b;
    ASSERT_TRUE(knoblib::shownBoard(three, b));
    EXPECT_EQ(b.slot, 3) << "KNOBSETBOARD with the slot";
    RECT r = {};
    GetWindowRect(three, &r);
    POINT at = {r.left, r.top};
    ScreenToClient(holder, &at);
    // Slots run from right to left, 29 pixels apart: slot 3 lies at 5 * 29 + 11 = 156, and slot 8
    // would lie at 11.
    EXPECT_EQ(at.x, (8 - 3) * 29 + 11);
    EXPECT_EQ(at.y, 66);
    SetPortChildCount(holder, 3, 8);
    EXPECT_EQ(states(3), std::vector<WORD>(8, KNOBSTATE_NONE));
    EXPECT_EQ(IsPortChildUsable(holder, 3, 1), 0);
    // The role alone makes the port usable: the same port counted as 0 just before, in state
    // KNOBSTATE_NONE.
    setState(3, 1, KNOBSTATE_PRIMARY);
    EXPECT_EQ(IsPortChildUsable(holder, 3, 1), 1);
    for (WORD port : {1, 2, 0})
        EXPECT_EQ(IsPortChildUsable(holder, 4, port), 0) << "no control in slot 4";
    EXPECT_EQ(DestroyPortChild(holder, 3), 1);
    EXPECT_FALSE(IsWindow(three));
    EXPECT_EQ(DestroyPortChild(holder, 3), 0);
    EXPECT_EQ(IsPortChildUsable(holder, 3, 1), 0);
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(PortChildren, AMembersRoleFollowsItsTypeAndStatus) {
    // Status matters for types 2 and 3 only, where 2 means active: type 2 gives 12 when active and
    // otherwise 10, even for status 0. Type 1 is 15 either way, and a type outside 1 to 3 gives
    // 14.
    const struct {
        LONG type, status;
        WORD code;
    } cases[] = {{1, 2, 15}, {1, 3, 15}, {2, 2, 12}, {2, 3, 10}, {3, 2, 13},
                 {3, 3, 11}, {0, 2, 14}, {4, 2, 14}, {2, 0, 10}, {-1, 2, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(RedundancyRoleCode(c.type, c.status), c.code) << c.type << " " << c.status;
}

TEST_F(PortChildren, ADualPortBoardKeepsItsPlainPlaces) {
    // Places 2 and 5 are filler, the other four the board's ports.
    const std::vector<WORD> dual = {KNOBSTATE_NONE, KNOBSTATE_PLAIN, KNOBSTATE_NONE,
                                    KNOBSTATE_NONE, KNOBSTATE_PLAIN, KNOBSTATE_NONE};
    ASSERT_TRUE(create(5));
    ASSERT_TRUE(create(2));
    // The type is sent before the count, so that 32 ports come out as six places. 65537 needs the
    // full LONG: cut to a WORD it would be 1.
    SendMessage(PortChild(holder, 5), WM_COMMAND, KNOBSETBOARDTYPE, LPARAM(LONG(65537)));
    SetPortChildCount(holder, 5, 32);
    SetPortChildCount(holder, 2, 12);
    EXPECT_EQ(states(5), dual);
    EXPECT_EQ(states(2), std::vector<WORD>(12, KNOBSTATE_NONE));
    setState(5, 3, KNOBSTATE_BACKUPACTIVE);
    setState(2, 7, KNOBSTATE_PRIMARY);
    // The same count again changes nothing; a reset of the view does.
    SetPortChildCount(holder, 5, 32);
    EXPECT_EQ(states(5)[2], KNOBSTATE_BACKUPACTIVE);
    // One bit a slot, slot 1 lowest: 0x12 is binary 10010, slots 2 and 5. The filler places stay
    // KNOBSTATE_PLAIN.
    ClearPortRoles(holder, 0x12);
    EXPECT_EQ(states(5), dual);
    EXPECT_EQ(states(2), std::vector<WORD>(12, KNOBSTATE_NONE));
}

TEST_F(PortChildren, AControlTableThatCannotBeLockedIsError1193AndNothingIsDone) {
    // Slot 2 is filled while the table is good, so the zeros below come from the failed lock and
    // not from an empty slot.
    ASSERT_TRUE(create(2));
    SetWindowWord(holder, g_portChildTableWord, WORD(0x7777));
    EXPECT_FALSE(create(3));
    EXPECT_EQ(IsPortChildUsable(holder, 2, 1), 0);
    EXPECT_EQ(DestroyPortChild(holder, 2), 0);
    // One box for each of the three calls above.
    ASSERT_EQ(wintest::boxes().size(), 3u);
    for (const auto& box : wintest::boxes()) {
        EXPECT_EQ(box.text, "Fatal Error:Local Lock");
        EXPECT_EQ(box.owner, holder);
    }
    // The real handle must be back before TearDown, which destroys the controls through it.
    SetWindowWord(holder, g_portChildTableWord, WORD(table));
    EXPECT_TRUE(PortChild(holder, 2)) << "the table was left as it was";
}

} // namespace
