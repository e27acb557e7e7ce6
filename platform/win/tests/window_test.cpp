/*
 * Checks how windows are created, shown, moved, owned and destroyed, largely by the order of the
 * messages they receive. Windows of the test class pass their messages through a handler that a
 * test can replace, and the fixture logs them. A handler that returns false leaves the message to
 * further processing; one that returns true answers it with the result it set. Several tests clear
 * the log after setup, so that later messages alone count. Others probe storage: a test window has
 * 16 extra bytes, used as words, longs or pointers at byte offsets.
 */
#include <gtest/gtest.h>

#include <set>

#include "logging_window.h"
#include "wintest.h"

using namespace wintest_support;

namespace {

class WindowTest : public LoggingWindowTest {};

TEST_F(WindowTest, CreateRunsCreateInsideCreateWindowAndShowFromCreateSendsShowWindowFirst) {
    HWND seenInCreate = 0;
    void* seenParam = nullptr;
    // Starts true so that the check below fails if WM_SHOWWINDOW does not come.
    bool childExistedAtShow = true;
    int param = 7;
    handler() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
        // The child's messages reach this handler too; without this distinction its WM_CREATE
        // would create yet another child, and so on without end.
        bool top = !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD);
        if (msg == WM_CREATE && top) {
            seenInCreate = hwnd;
            seenParam = reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams;
            EXPECT_TRUE(IsWindow(hwnd));
            // Shown before the child is made, so WM_SHOWWINDOW arrives while number 5 does not
            // exist yet.
            ShowWindow(hwnd, SW_SHOWNA);
            createChild(hwnd, 5);
        }
        if (msg == WM_SHOWWINDOW && top) childExistedAtShow = GetDlgItem(hwnd, 5) != 0;
        return false;
    };
    registerTestClass();
    HWND w = CreateWindow("testwindow", "Caption", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, &param);
    ASSERT_NE(w, 0);
    EXPECT_EQ(seenInCreate, w);
    EXPECT_EQ(seenParam, &param);
    EXPECT_FALSE(childExistedAtShow);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(wintest::text(w), "Caption");
    std::vector<UINT> order = messagesOf(w, {WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW, WM_SIZE});
    EXPECT_EQ(order, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW, WM_SIZE}));
    // The child was created hidden and stays hidden until shown.
    HWND child = GetDlgItem(w, 5);
    EXPECT_FALSE(IsWindowVisible(child));
    ShowWindow(child, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(child));
}

TEST_F(WindowTest, CreateFailsWhenCreateAnswersMinusOneAndTheWindowIsGone) {
    HWND failed = 0;
    handler() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_CREATE) return false;
        failed = hwnd;
        // -1 from WM_CREATE refuses the window. CreateWindow then returns 0, so the handle is kept
        // here for the checks made once it is gone.
        r = -1;
        return true;
    };
    EXPECT_EQ(createTop(), 0);
    EXPECT_FALSE(IsWindow(failed));
    // A refused window still gets both farewell messages, so a handler can free what it made in
    // WM_CREATE.
    EXPECT_EQ(messagesOf(failed, {WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(createChild(0, 1), 0);  // a child needs a parent
}

TEST_F(WindowTest, DestroyGoesOwnedPopupsFirstThenParentBeforeChildren) {
    HWND platform = createTop("platform");
    HWND opener = createTop("opener", WS_POPUP, platform);
    HWND owned = createTop("owned", WS_POPUP, opener);
    HWND child = createChild(opener, 10);
    HWND grandchild = createChild(child, 11);
    bool parentAliveInChildDestroy = false;
    // Starts as 1, so 0 afterwards proves that the creation was tried and refused.
    HWND createdDuringDestroy = 1;
    handler() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_DESTROY && hwnd == grandchild) parentAliveInChildDestroy = IsWindow(opener) && IsWindow(child);
        if (msg == WM_DESTROY && hwnd == opener) createdDuringDestroy = CreateWindow(
            "TestWindow", "", WS_CHILD, 0, 0, 1, 1, opener, static_cast<HMENU>(99), 0, nullptr);
        return false;
    };
    log().clear();
    ASSERT_TRUE(DestroyWindow(opener));
    auto seq = sequence({WM_DESTROY, WM_NCDESTROY});
    // The owned pop-up goes completely before the opener starts. Then WM_DESTROY runs from parent
    // to child and WM_NCDESTROY back from child to parent, so a parent outlives its children.
    std::vector<std::pair<HWND, UINT>> expected{
        {owned, WM_DESTROY},      {owned, WM_NCDESTROY},     {opener, WM_DESTROY},
        {child, WM_DESTROY},      {grandchild, WM_DESTROY},  {grandchild, WM_NCDESTROY},
        {child, WM_NCDESTROY},    {opener, WM_NCDESTROY}};
    EXPECT_EQ(seq, expected);
    EXPECT_TRUE(parentAliveInChildDestroy);
    EXPECT_EQ(createdDuringDestroy, 0);  // no new child under a window that goes
    for (HWND h : {opener, owned, child, grandchild}) EXPECT_FALSE(IsWindow(h));
    // Closing the opener leaves its owner (and the owner's other pop-ups).
    EXPECT_TRUE(IsWindow(platform));
    EXPECT_FALSE(DestroyWindow(opener));
}

TEST_F(WindowTest, WindowMayDestroyItselfInsideItsHandlerAndItsHandleIsNotReusedSoon) {
    HWND w = createTop();
    handler() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_COMMAND) return false;
        DestroyWindow(hwnd);
        EXPECT_FALSE(IsWindow(hwnd));
        r = 42;
        return true;
    };
    PostMessage(w, WM_USER + 1, 0, 0);
    EXPECT_EQ(SendMessage(w, WM_COMMAND, 1, 0), 42);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(SendMessage(w, WM_COMMAND, 1, 0), 0);
    EXPECT_EQ(wintest::pumpUntilIdle(), 0);  // its posted message went with it
    handler() = nullptr;
    std::set<HWND> later;
    // One window is made and destroyed at a time, which would soon hand out the old number again
    // if freed handles were reused directly. The 500 rounds set the distance tested.
    for (int i = 0; i < 500; ++i) {
        HWND h = createTop();
        later.insert(h);
        DestroyWindow(h);
    }
    EXPECT_EQ(later.count(w), 0u);
}

TEST_F(WindowTest, ClosingThroughDefaultProcessingDestroys) {
    HWND w = createTop();
    SendMessage(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
}

// An offset into the 16 extra bytes, and whether a two-byte word starting there fits.
struct WordCase {
    int index;
    bool inside;
};
void PrintTo(const WordCase& c, std::ostream* os) { *os << "offset " << c.index; }

class WindowWordBounds : public WindowTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(WindowWordBounds, WordsInsideExtraBytesKeepValuesOthersReadZeroAndWriteNothing) {
    HWND w = createTop();
    HWND other = createTop();
    const WordCase c = GetParam();
    EXPECT_EQ(GetWindowWord(w, c.index), 0);  // zero-filled at creation
    // The old value is 0 in both cases: zero-filled inside, and the failure result outside.
    WORD previous = SetWindowWord(w, c.index, 0xBEEF);
    EXPECT_EQ(previous, 0);
    EXPECT_EQ(GetWindowWord(w, c.index), c.inside ? 0xBEEF : 0);
    EXPECT_EQ(GetWindowWord(other, c.index), 0);
}

// 16 extra bytes: words at 0..14 (odd offsets too), nothing from 15 on.
INSTANTIATE_TEST_SUITE_P(Offsets, WindowWordBounds,
                         ::testing::Values(WordCase{0, true}, WordCase{3, true}, WordCase{14, true},
                                           WordCase{15, false}, WordCase{16, false},
                                           WordCase{1000, false}),
                         [](const auto& info) { return "at" + std::to_string(info.param.index); });

TEST_F(WindowTest, LongsAtUnalignedOffsetsAreLittleEndianAndBounded) {
    HWND w = createTop();
    EXPECT_EQ(SetWindowLong(w, 10, 0x11223344), 0);
    EXPECT_EQ(GetWindowLong(w, 10), 0x11223344);
    EXPECT_EQ(GetWindowWord(w, 10), 0x3344);
    EXPECT_EQ(GetWindowWord(w, 12), 0x1122);
    // The bytes from 10 on are 44 33 22 11 00, so a long read at 11 takes 33 22 11 00.
    EXPECT_EQ(GetWindowLong(w, 11), 0x00112233);
    EXPECT_EQ(SetWindowLong(w, 13, -1), 0);  // 13..16 runs past 16 bytes
    // Still the upper half of the first value: the refused write left alone even the bytes that
    // would have fitted.
    EXPECT_EQ(GetWindowLong(w, 12), 0x1122);
    EXPECT_EQ(SetWindowLong(w, 12, -1), 0x1122);
    EXPECT_EQ(GetWindowLong(w, 12), -1);
}

TEST_F(WindowTest, StyleLowWordOfTopLevelWindowIsDataAndOverlappedWindowsGetACaption) {
    HWND device = createTop("lvl", WS_POPUP | WS_CAPTION | 2);
    EXPECT_EQ(GetWindowWord(device, GWL_STYLE), 2);
    EXPECT_EQ(wintest::style(device) & 0xFFFF, 2u);
    // WS_BORDER is one of the two bits of WS_CAPTION; the missing one is added at creation because
    // the window is overlapped. The 1 in the low word must survive this.
    HWND overlapped = createTop("ov", WS_BORDER | WS_SYSMENU | 1);
    EXPECT_EQ(wintest::style(overlapped) & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_EQ(GetWindowWord(overlapped, GWL_STYLE), 1);
    RECT outer, client;
    GetWindowRect(overlapped, &outer);
    GetClientRect(overlapped, &client);
    EXPECT_EQ(outer.right - outer.left, 200);  // the size given is the outer size
    // The client rectangle starts at 0, so its bottom is its height; more than 10 pixels go to the
    // caption and frame.
    EXPECT_LT(client.bottom, outer.bottom - outer.top - 10);
}

TEST_F(WindowTest, PointerSlotsKeepFarPointersBehindATokenInTheLong) {
    HWND w = createTop();
    int record = 0;
    EXPECT_EQ(SetWindowPtr(w, 10, &record), nullptr);
    EXPECT_EQ(GetWindowPtr(w, 10), &record);
    // The slot takes the four bytes 10 to 13, so the words at 8 and 14 are its neighbours. The
    // token must differ from 0, which is what a cleared slot reads.
    LONG token = GetWindowLong(w, 10);
    EXPECT_NE(token, 0);
    EXPECT_EQ(GetWindowWord(w, 8), 0);  // the bytes around it are untouched
    EXPECT_EQ(GetWindowWord(w, 14), 0);
    // Overwriting the long forgets the pointer; a cleared slot reads 0.
    SetWindowLong(w, 10, 5);
    EXPECT_EQ(GetWindowPtr(w, 10), nullptr);
    SetWindowPtr(w, 10, &record);
    EXPECT_EQ(SetWindowPtr(w, 10, nullptr), &record);
    EXPECT_EQ(GetWindowLong(w, 10), 0);
    // Outside the extra bytes, or on a dead window, there is no slot.
    EXPECT_EQ(SetWindowPtr(w, 13, &record), nullptr);
    // Four bytes from 13 would end at 16, one past the last.
    EXPECT_EQ(GetWindowPtr(w, 13), nullptr);
    SetWindowPtr(w, 0, &record);
    DestroyWindow(w);
    EXPECT_EQ(GetWindowPtr(w, 0), nullptr);
}

TEST_F(WindowTest, StaleForeignAndZeroHandlesFailTheWayTheSystemReports) {
    HWND stale = createTop();
    DestroyWindow(stale);
    // A live handle of another kind, so the window calls must check what a handle stands for, not
    // merely that it is in use.
    HGLOBAL block = GlobalAlloc(GHND, 16);
    HWND foreign = static_cast<HWND>(block);
    for (HWND bad : {stale, foreign, static_cast<HWND>(0), static_cast<HWND>(0x7777)}) {
        SCOPED_TRACE(bad);
        char buf[8] = "x";
        RECT r{1, 2, 3, 4};
        EXPECT_FALSE(IsWindow(bad));
        EXPECT_EQ(SendMessage(bad, WM_USER, 0, 0), 0);
        // PostMessage takes 0 as the calling thread's own queue, which is a valid target, so 0 is
        // replaced here.
        EXPECT_FALSE(PostMessage(bad ? bad : static_cast<HWND>(0x7777), WM_USER, 0, 0));
        EXPECT_FALSE(DestroyWindow(bad));
        EXPECT_FALSE(ShowWindow(bad, SW_SHOW));
        EXPECT_FALSE(MoveWindow(bad, 0, 0, 1, 1, TRUE));
        EXPECT_EQ(GetWindowText(bad, buf, sizeof buf), 0);
        EXPECT_EQ(buf[0], 0);
        EXPECT_EQ(SetWindowWord(bad, 0, 1), 0);
        EXPECT_EQ(GetWindowLong(bad, 0), 0);
        EXPECT_EQ(GetParent(bad), 0);
        EXPECT_EQ(GetDlgItem(bad, 1), 0);
        GetWindowRect(bad, &r);
        EXPECT_EQ(r.right, 0);
        // With 0 this would start a timer that belongs to no window, a valid call, so 0 is
        // replaced again.
        EXPECT_EQ(SetTimer(bad ? bad : static_cast<HWND>(0x7777), 1, 100, nullptr), 0u);
        SetWindowText(bad, "ignored");
    }
    // GlobalFree gives 0 on success: none of the calls above, DestroyWindow included, has freed
    // the foreign block.
    EXPECT_EQ(GlobalFree(block), 0);
}

TEST_F(WindowTest, ClassesAreFoundWithoutCaseAndRegistrationRules) {
    registerTestClass();
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TESTWINDOW";
    EXPECT_EQ(RegisterClass(&wc), 0);  // the name is taken, whatever its case
    wc.lpszClassName = " Performance Graph";
    wc.cbWndExtra = 44;
    EXPECT_NE(RegisterClass(&wc), 0);
    HWND g = CreateWindow(" performance graph", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    ASSERT_NE(g, 0);
    // Lookup ignores case, but the name comes back as it was registered, leading space included.
    EXPECT_EQ(wintest::className(g), " Performance Graph");
    SetWindowWord(g, 42, 9);
    EXPECT_EQ(GetWindowWord(g, 42), 9);
    EXPECT_FALSE(UnregisterClass(" Performance Graph", 0));  // a window still uses it
    DestroyWindow(g);
    EXPECT_TRUE(UnregisterClass(" Performance Graph", 0));
    wc.cbWndExtra = -1;
    EXPECT_EQ(RegisterClass(&wc), 0);
}

TEST_F(WindowTest, PopupsAreOwnedByTheTopLevelWindowOfTheParentArgument) {
    HWND platform = createTop("platform");
    HWND child = createChild(platform, 3);
    // A child cannot own a pop-up; ownership goes to its top-level window, which GetParent then
    // reports for the pop-up.
    HWND popup = createTop("popup", WS_POPUP, child);
    EXPECT_EQ(GetParent(popup), platform);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), platform);
    EXPECT_EQ(GetParent(child), platform);
    EXPECT_EQ(GetDlgCtrlID(child), 3);
    EXPECT_EQ(FindWindow("TESTWINDOW", "POPUP"), popup);
    EXPECT_EQ(FindWindow(nullptr, "nothing"), 0);
}

TEST_F(WindowTest, MinimizingAnOwnerHidesAndRestoresItsPopupsWithShowWindow) {
    HWND owner = createTop("owner", WS_POPUP | WS_VISIBLE);
    HWND popup = createTop("popup", WS_POPUP | WS_VISIBLE, owner);
    log().clear();
    ShowWindow(owner, SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(popup));
    ShowWindow(owner, SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(popup));
    std::vector<LPARAM> statuses;
    for (const Logged& l : log())
        if (l.hwnd == popup && l.msg == WM_SHOWWINDOW) statuses.push_back(l.lParam);
    // Hidden and shown once each; the lParam tells the pop-up that its owner caused it, not a
    // ShowWindow call of its own.
    EXPECT_EQ(statuses, (std::vector<LPARAM>{SW_PARENTCLOSING, SW_PARENTOPENING}));
}

TEST_F(WindowTest, FocusCaptureAndEnableFollowTheirWindows) {
    HWND top = createTop("top", WS_POPUP | WS_VISIBLE);
    HWND a = createChild(top, 1, WS_VISIBLE);
    HWND b = createChild(top, 2, WS_VISIBLE);
    SetFocus(a);
    log().clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(messagesOf(a, {WM_KILLFOCUS}).size(), 1u);
    EXPECT_EQ(messagesOf(b, {WM_SETFOCUS}).size(), 1u);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_FALSE(EnableWindow(b, FALSE));  // was enabled
    EXPECT_TRUE(EnableWindow(b, FALSE));   // already disabled
    EXPECT_EQ(GetFocus(), 0);              // a disabled window loses the focus
    EXPECT_FALSE(IsWindowEnabled(b));
    SetCapture(a);
    EXPECT_EQ(GetCapture(), a);
    // Destroying the capturing window must release the capture, or later mouse input would go to a
    // dead handle.
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(WindowTest, MovingSendsSizeAndMoveAndCoordinatesMapThroughParents) {
    HWND top = createTop("top", WS_POPUP);
    HWND child = createChild(top, 1);
    log().clear();
    MoveWindow(child, 5, 6, 70, 80, TRUE);
    EXPECT_EQ(messagesOf(child, {WM_SIZE, WM_MOVE}), (std::vector<UINT>{WM_SIZE, WM_MOVE}));
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 15);  // top-level at (10, 20), no frame
    EXPECT_EQ(r.top, 26);
    EXPECT_EQ(r.right - r.left, 70);
    // 10 + 5 + 1 = 16 and 20 + 6 + 1 = 27 on the screen. Seen from the top window's client area,
    // that is 6 and 7.
    POINT p{1, 1};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 16);
    EXPECT_EQ(p.y, 27);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 7);
    log().clear();
    MoveWindow(child, 5, 6, 70, 80, TRUE);
    EXPECT_TRUE(messagesOf(child, {WM_SIZE, WM_MOVE}).empty());  // nothing changed
}

}  // namespace
