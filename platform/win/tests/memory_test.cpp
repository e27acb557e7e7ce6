/*
 * Checks the global and local memory calls through their handles: lock counts, sizes, growth and
 * shrinking, bad handles and allocations made to fail. A block's bytes are reached only through
 * the pointer a lock returns, so the tests lock again after a reallocation to see where the block
 * now lies. The handle itself stays the same when a reallocation succeeds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "wintest.h"

namespace {

class MemoryTest : public ::testing::Test {
protected:
    wintest::Session session;
};

TEST_F(MemoryTest, BlocksAreZeroFilledAndLocksCount) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4608);
    ASSERT_NE(h, 0);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0] | p[4607], 0);
    EXPECT_EQ(GlobalLock(h), p);
    // The mask picks the lock count out of the flags; the two GlobalLock calls above make it 2.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalSize(h), 4608u);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST_F(MemoryTest, FreedAndUnknownHandlesFailCleanly) {
    HGLOBAL h = GlobalAlloc(GHND, 10);
    ASSERT_EQ(GlobalFree(h), 0);
    HLOCAL l = LocalAlloc(LHND, 10);
    ASSERT_EQ(LocalFree(l), 0);
    // A freed handle, null and an arbitrary number must all fail in the same way.
    for (HGLOBAL bad : {h, static_cast<HGLOBAL>(0), static_cast<HGLOBAL>(0x1231)}) {
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_FALSE(GlobalUnlock(bad));
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GlobalReAlloc(bad, 100, GMEM_MOVEABLE), 0);
        EXPECT_EQ(GlobalFree(bad), bad);  // failure answers the handle
    }
    EXPECT_EQ(LocalLock(l), nullptr);
    EXPECT_EQ(LocalFree(l), l);
    EXPECT_EQ(LocalSize(l), 0u);
}

TEST_F(MemoryTest, LargeBlocksGrowKeepingTheirBytesAndZeroFillingTheRest) {
    // 3500 * 27 is 94500 bytes, so the last byte lies beyond what a 16-bit offset can reach.
    const DWORD nodes = 3500 * 27;  // above 64 KB
    HGLOBAL h = GlobalAlloc(GHND, nodes);
    ASSERT_NE(h, 0);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    p[0] = 1;
    p[nodes - 1] = 2;
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 200000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    p = static_cast<uint8_t*>(GlobalLock(h));
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[nodes - 1], 2);
    // Index 94500 is the first byte the growth added and 199999 the last; both must be zero.
    EXPECT_EQ(p[nodes], 0);
    EXPECT_EQ(p[199999], 0);
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 28, GMEM_MOVEABLE), h);  // shrinking keeps the start
    EXPECT_EQ(GlobalSize(h), 28u);
    EXPECT_EQ(static_cast<uint8_t*>(GlobalLock(h))[0], 1);
    GlobalUnlock(h);
    GlobalFree(h);
    EXPECT_EQ(LocalAlloc(LHND, 0x10000), 0);  // a local block stays below 64 KB
    // 0xFFFF, or 65535 bytes, is the largest size under that limit.
    HLOCAL l = LocalAlloc(LHND, 0xFFFF);
    EXPECT_NE(l, 0);
    LocalFree(l);
}

TEST_F(MemoryTest, ALockedBlockThatGrowsLeavesOldPointersOnLiveMemory) {
    HGLOBAL h = GlobalAlloc(GHND, 64);
    auto* old = static_cast<uint8_t*>(GlobalLock(h));
    old[63] = 7;
    // The block is still locked here, so the pointer taken before the growth must stay readable
    // even if the bytes move.
    ASSERT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(old[63], 7);  // still readable (under the address checker too)
    auto* now = static_cast<uint8_t*>(GlobalLock(h));
    EXPECT_EQ(now[63], 7);
    EXPECT_EQ(now[(1 << 20) - 1], 0);
    ASSERT_EQ(GlobalReAlloc(h, 100, GMEM_MOVEABLE), h);  // shrinking stays in place
    EXPECT_EQ(GlobalLock(h), now);
    // Three unlocks match the three locks: before the growth, after it and after the shrinking.
    GlobalUnlock(h);
    GlobalUnlock(h);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST_F(MemoryTest, TheNthAllocationFailsAndAFailedGrowthLeavesTheBlock) {
    HGLOBAL keep = GlobalAlloc(GHND, 16);
    static_cast<uint8_t*>(GlobalLock(keep))[3] = 9;
    GlobalUnlock(keep);
    // The count starts here, so the earlier block is not included. Global, local and reallocation
    // requests share it: a is first, b second and the growth third.
    wintest::failNthAllocation(3);
    HGLOBAL a = GlobalAlloc(GHND, 8);
    HLOCAL b = LocalAlloc(LHND, 8);
    EXPECT_EQ(GlobalReAlloc(keep, 1 << 20, GMEM_MOVEABLE), 0);  // third: fails
    EXPECT_EQ(GlobalSize(keep), 16u);
    EXPECT_EQ(static_cast<uint8_t*>(GlobalLock(keep))[3], 9);
    GlobalUnlock(keep);
    HGLOBAL d = GlobalAlloc(GHND, 8);  // fourth: fine again
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(d, 0);
    // With true, failure persists from the second request on: one success, then both a global and
    // a local request fail, until 0 turns it off.
    wintest::failNthAllocation(2, true);
    EXPECT_NE(GlobalAlloc(GHND, 8), 0);
    EXPECT_EQ(GlobalAlloc(GHND, 8), 0);
    EXPECT_EQ(LocalAlloc(LHND, 8), 0);
    wintest::failNthAllocation(0);
    EXPECT_NE(GlobalAlloc(GHND, 8), 0);
}

TEST_F(MemoryTest, HandlesOfOneKindAreNotTakenForAnother) {
    HGLOBAL g = GlobalAlloc(GHND, 8);
    EXPECT_FALSE(IsWindow(static_cast<HWND>(g)));
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "MemoryTestWindow";
    RegisterClass(&wc);
    HWND w = CreateWindow("MemoryTestWindow", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0);
    EXPECT_EQ(GlobalLock(static_cast<HGLOBAL>(w)), nullptr);
    // A failed free returns the handle it was given, so getting w back means nothing was freed,
    // and the window must still exist.
    EXPECT_EQ(GlobalFree(static_cast<HGLOBAL>(w)), w);
    EXPECT_TRUE(IsWindow(w));
    GlobalFree(g);
}

}  // namespace
