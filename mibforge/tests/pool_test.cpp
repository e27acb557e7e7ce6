/*
 * Checks the memory pool: how chunks are packed, zeroed, merged and reused, which requests it
 * refuses, how marks release blocks, and how a damaged guard word is reported. The pool is one
 * shared state of the process, so the fixture creates and locks it before each test and destroys
 * it afterwards. The death test has no fixture and builds its pool inside the child process.
 */
#include "pool.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace mibforge;

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        pool::create(true);
        pool::lockAll();
    }
    void TearDown() override {
        // The handler is global, so it is taken out here and does not reach the next test.
        pool::setFatalHandler(nullptr);
        pool::destroy();
    }
};

TEST_F(PoolTest, ChunksAreZeroedPackedAndReused) {
    auto* a = static_cast<char*>(pool::allocate(10));
    auto* b = static_cast<char*>(pool::allocate(10));
    ASSERT_TRUE(a && b);
    // Ten bytes of data and the six bytes before the next chunk's data fill 16, which also keeps
    // the data on multiples of 8.
    EXPECT_EQ(b - a, 16);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
    std::memset(a, 0x5A, 10);
    pool::free(a);
    pool::free(a); // a second free changes nothing
    auto* c = static_cast<char*>(pool::allocate(10));
    EXPECT_EQ(c, a);
    EXPECT_EQ(c[0], 0) << "freed chunks come back zero-filled";

    // A freed chunk followed by a free one grows in place.
    auto* d = static_cast<char*>(pool::allocate(40));
    auto* e = static_cast<char*>(pool::allocate(40));
    pool::free(d);
    pool::free(e);
    // Neither 40-byte chunk can hold 80 bytes, so getting d's address back proves that the two
    // were joined.
    EXPECT_EQ(pool::allocate(80), d);
}

TEST_F(PoolTest, RequestsOutsideTheRulesFail) {
    EXPECT_EQ(pool::allocate(pool::kMaxChunk + 1), nullptr);
    EXPECT_NE(pool::allocate(pool::kMaxChunk), nullptr);
    pool::unlockAll();
    EXPECT_EQ(pool::allocate(8), nullptr) << "an unlocked pool gives nothing";
    pool::lockAll();
    char outside[16];
    pool::free(outside + 8); // not the pool's: ignored
    auto* p = static_cast<char*>(pool::resize(pool::duplicate("abc"), 600));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abc");
}

TEST_F(PoolTest, ReleaseFreesTheBlocksOfItsMarkOnly) {
    // This allocation precedes the mark, so its block must survive the release.
    pool::allocate(100);
    int before = pool::blockCount();
    pool::Mark m = pool::mark();
    ASSERT_NE(m, pool::kNoMark);
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(pool::allocate(40000), nullptr);
    EXPECT_EQ(pool::blockCount(), before + 5);
    pool::release(m);
    EXPECT_EQ(pool::blockCount(), before);
    // Ten marks at most; a failed mark releases nothing.
    pool::Mark marks[pool::kMaxMarks];
    // The mark m was given back above, so all the marks are free for this loop and the next
    // request must fail.
    for (auto& mk : marks)
        mk = pool::mark();
    EXPECT_EQ(pool::mark(), pool::kNoMark);
    pool::release(pool::kNoMark);
    EXPECT_EQ(pool::blockCount(), before);
    pool::release(marks[0]);
}

TEST_F(PoolTest, DamagedGuardWordIsFatal) {
    // Static, because a lambda passed as a plain function pointer cannot capture a local variable.
    static const char* seen;
    seen = nullptr;
    pool::setFatalHandler([](const char* text) { seen = text; });
    auto* p = static_cast<unsigned char*>(pool::allocate(16));
    p[-6] ^= 0xFF; // the guard word of its header
    pool::free(p);
    ASSERT_NE(seen, nullptr);
    EXPECT_STREQ(seen, "Memory Corruption !!! (Free) \r\n");
    seen = nullptr;
    // The damaged chunk is still in the pool, so allocating runs into it as well and reports with
    // its own text.
    pool::allocate(30000);
    pool::allocate(30000);
    EXPECT_STREQ(seen, "Memory Corruption !!! (Alloc) \r\n");
}

// With no handler set, the damage ends the process with status 1. The statement runs in a child
// process, so the test program itself goes on.
TEST(PoolDeathTest, CorruptionEndsTheProgramWithAFailure) {
    EXPECT_EXIT(
        {
            pool::create(true);
            pool::lockAll();
            auto* p = static_cast<unsigned char*>(pool::allocate(16));
            p[-6] ^= 0xFF;
            pool::free(p);
        },
        ::testing::ExitedWithCode(1), "Memory Corruption");
}

} // namespace
