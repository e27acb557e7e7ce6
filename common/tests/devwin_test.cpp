// The shared window helpers: showing what a create function returned or
// reporting it from the caller's own table, child tables made in the
// caller's instance, the blocks kept in window words, and the readers of
// the values the engines post.
#include <gtest/gtest.h>
#include <testkit.h>
#include <wintest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "devwin.h"

namespace {

using namespace devwin;

// Gives each test a fresh owner window. The session member is constructed with the fixture, before
// SetUp makes that window.
class DevWin : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS known = {};
        // Asked first, so that a class left registered by an earlier test is not registered a
        // second time.
        if (!GetClassInfo(self(), "DevWinTest", &known)) {
            WNDCLASS wc = {};
            wc.lpfnWndProc = DefWindowProc;
            wc.hInstance = self();
            // Room for the offsets the tests pass. The pointer at 4 and the class long at 8 belong
            // to different tests, each with its own owner, so they never meet in one window.
            wc.cbWndExtra = 16;
            wc.lpszClassName = "DevWinTest";
            ASSERT_NE(RegisterClass(&wc), 0);
        }
        owner = make("Owner");
    }
    static HINSTANCE self() { return GetModuleHandle(nullptr); }
    HWND make(const char* caption) {
        return CreateWindow("DevWinTest", caption, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, self(), nullptr);
    }
    wintest::Session session;
    HWND owner = 0;
};

TEST_F(DevWin, AWindowIsShownAndAnythingElseIsReportedFromTheCallersTable) {
    // A destroyed window leaves a handle that is not zero yet names nothing, so a check for zero
    // alone would not pass this case.
    HWND gone = make("gone");
    DestroyWindow(gone);
    struct Case {
        HWND window;
        bool shown;
    } const cases[] = {{make("new"), true}, {0, false}, {gone, false}};
    for (const Case& c : cases) {
        wintest::clearBoxes();
        ShowOrReportWindow(owner, c.window, self());
        if (c.shown) {
            EXPECT_TRUE(wintest::visible(c.window));
            EXPECT_TRUE(wintest::boxes().empty());
        } else {
            ASSERT_EQ(wintest::boxes().size(), 1u);
            EXPECT_EQ(wintest::boxes()[0].text, "Can't create window.");
            EXPECT_EQ(wintest::boxes()[0].owner, owner);
        }
        // The new window is already visible here and the answer must still be true: the result
        // tells whether the handle is valid, not whether its state changed.
        EXPECT_EQ(ShowWindowIfValid(c.window), c.shown);
    }
}

TEST_F(DevWin, ChildTablesAreMadeInTheCallersInstanceAndShownOverTheirRange) {
    // A fake instance of a library: its children carry it, not the program's.
    const HINSTANCE library = HINSTANCE(WORD(self()) + 1);
    // Ids 3, 4 and 6 leave a gap at 5 for the range call below. The row without a class name must
    // still give a child with its text.
    const ChildControl table[] = {
        {3, "button", "OK", 0, 0, 40, 20, BS_PUSHBUTTON},
        {4, nullptr, "Label", 0, 20, 80, 16, 0},
        {6, "listbox", "", 0, 40, 80, 60, 0},
    };
    ASSERT_TRUE(CreateChildControls(owner, library, table));
    ASSERT_NE(CreateLabel(owner, library, 7, "Value", 90, 0, 40, 0, RGB(255, 255, 255)), 0);
    for (int id : {3, 4, 6, 7}) {
        HWND c = wintest::child(owner, id);
        ASSERT_NE(c, 0) << id;
        EXPECT_EQ(HINSTANCE(GetWindowWord(c, GWW_HINSTANCE)), library) << id;
        EXPECT_FALSE(wintest::visible(c)) << "made hidden: " << id;
    }
    EXPECT_EQ(wintest::text(wintest::child(owner, 4)), "Label");
    ShowWindow(owner, SW_SHOW);
    // Both ends are included and a missing id must not end the walk, so 6 is shown although 5 is
    // absent. 7 lies outside the range and stays hidden.
    ShowChildren(owner, 3, 6); // 5 does not exist
    EXPECT_TRUE(wintest::visible(wintest::child(owner, 6)));
    EXPECT_FALSE(wintest::visible(wintest::child(owner, 7)));
    // 4 lies between the two listed ids and must stay enabled, since this helper takes a list and
    // not a range.
    const int ids[] = {3, 6};
    EnableChildren(owner, ids, false);
    EXPECT_FALSE(wintest::enabled(wintest::child(owner, 3)));
    EXPECT_TRUE(wintest::enabled(wintest::child(owner, 4)));

    // The row that fails stands in the middle, so the absence of 10 shows that creation stops
    // there. Whether 8 stays is not checked.
    const ChildControl broken[] = {{8, "button", "", 0, 0, 1, 1, 0}, {9, "NoSuchClass", "", 0, 0, 1, 1, 0},
                                   {10, "button", "", 0, 0, 1, 1, 0}};
    EXPECT_FALSE(CreateChildControls(owner, library, broken));
    EXPECT_EQ(wintest::child(owner, 10), 0) << "nothing after the first failure";
}

TEST_F(DevWin, BlocksInWindowWordsAreFreedOnceAndLockedOnlyWhileUsed) {
    // A handle word takes two bytes, so the row's word at 2 fits between the handle at 0 and the
    // pointer at 4.
    constexpr int kHandle = 0, kPointer = 4, kRow = 2;
    ASSERT_TRUE(KeepLockedBlock(owner, kHandle, kPointer, 64));
    auto* bytes = static_cast<uint8_t*>(GetWindowPtr(owner, kPointer));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::count(bytes, bytes + 64, 0), 64) << "zero-filled";
    // Both slots must be zero afterwards; that is how the second call can tell that nothing is
    // left to free.
    FreeLockedBlock(owner, kHandle, kPointer);
    EXPECT_EQ(GetWindowWord(owner, kHandle), 0);
    EXPECT_EQ(GetWindowPtr(owner, kPointer), nullptr);
    FreeLockedBlock(owner, kHandle, kPointer); // harmless

    {
        LockedRow<uint32_t> none(owner, kRow);
        EXPECT_EQ(none.row, nullptr);
    }
    // Movable on purpose: a fixed block keeps no lock count, and the check of GMEM_LOCKCOUNT would
    // prove nothing.
    HGLOBAL row = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    SetWindowWord(owner, kRow, WORD(row));
    {
        // The inner scope ends the LockedRow, and with it the lock, before the flags are read.
        LockedRow<uint32_t> r(owner, kRow);
        ASSERT_NE(r.row, nullptr);
        *r.row = 42;
    }
    EXPECT_EQ(GlobalFlags(row) & GMEM_LOCKCOUNT, 0u) << "unlocked again";
    // This call frees the block, so the test must not call GlobalFree on it as well.
    FreeRowBlock(owner, kRow);
    EXPECT_EQ(GetWindowWord(owner, kRow), 0);
    FreeRowBlock(owner, kRow); // harmless
}

TEST_F(DevWin, AClassWithoutAnAddressIsToldAndTheClassInTheLongIsDeletedOnce) {
    testkit::useTestEnvironment(testkit::freePort());
    constexpr int kClass = 8;
    // No banner gives no address: no class, the caller's text in a box.
    EXPECT_FALSE(OpenCommClass(owner, self(), 0, "public", kClass, "Can't Create MIB2 Comm Class"));
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Can't Create MIB2 Comm Class"});
    EXPECT_EQ(GetWindowLong(owner, kClass), 0);

    AgentAddress agent = {};
    const uint8_t loopback[4] = {127, 0, 0, 1};
    std::memcpy(agent.ip, loopback, 4);
    // Made directly and stored by hand, because OpenCommClass needs a banner to take the address
    // from. Once it is in the long, CloseClass is what deletes it.
    const CommClass cls = NEWCOMMCLSSTRUCT(self(), "public", &agent);
    ASSERT_NE(cls, 0);
    SetWindowLong(owner, kClass, LONG(cls));
    CloseClass(owner, kClass);
    EXPECT_EQ(GetWindowLong(owner, kClass), 0);
    CloseClass(owner, kClass); // nothing left to delete
}

TEST(DevWinValues, ValueRecordsAreReadWithinTheirField) {
    struct {
        uint16_t count;
        char bytes[8];
    } text = {5, {'a', 'b', 0, 'c', 'd'}};
    // Room for three characters and the NUL, so the five bytes "abxcd" come out as "abx".
    char out[4];
    CopyStringValue(LPARAM(&text), out, sizeof out);
    EXPECT_STREQ(out, "ab") << "cut at the NUL inside";
    text.bytes[2] = 'x';
    CopyStringValue(LPARAM(&text), out, sizeof out);
    EXPECT_STREQ(out, "abx") << "cut to the field";
    // The field still holds "abx", so an empty result shows that a null record clears it.
    CopyStringValue(0, out, sizeof out);
    EXPECT_STREQ(out, "");
    // Above 2147483647, so the value needs the full unsigned 32-bit range.
    const uint32_t number = 4000000000u;
    EXPECT_EQ(NumberValue(LPARAM(&number)), number);
    EXPECT_EQ(NumberValue(0), 0u);
    const double real = 12.5;
    EXPECT_EQ(CompositeValue(LPARAM(&real)), 12.5);
    EXPECT_EQ(CompositeValue(0), 0.0);
}

TEST(DevWinValues, PhysicalAddressesShowWhatCameCutToSixBytes) {
    const uint8_t bytes[8] = {0x00, 0x00, 0x81, 0x10, 0x00, 0x01, 0xEE, 0xFF};
    struct Case {
        size_t count;
        const char* text;
    } const cases[] = {{0, ""}, {2, "00-00"}, {6, "00-00-81-10-00-01"}, {8, "00-00-81-10-00-01"}};
    for (const Case& c : cases) {
        // Six octets need 12 digits, 5 dashes and a NUL, 18 in all. The fill of 'x' shows that a
        // count of 0 still writes the terminator.
        char out[18];
        std::memset(out, 'x', sizeof out);
        FormatPhysAddress(bytes, c.count, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.count;
    }
    // Each octet takes three bytes, counting its dash or the final NUL, so six bytes hold exactly
    // two.
    char small[6];
    FormatPhysAddress(bytes, 6, small, sizeof small);
    EXPECT_STREQ(small, "00-00") << "whole octets only";
}

TEST(DevWinValues, CompositesBecomeSafeNumbers) {
    // In C++ converting NaN, an infinity or an out-of-range double to an integer is undefined, so
    // the helpers must settle these values before the cast. Percentages are held to 0 to 100 and
    // counts to 0 to 4294967295, and fractions are dropped, not rounded: 42.9 gives 42.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(PercentOf(nan), 0u);
    EXPECT_EQ(PercentOf(inf), 100u);
    EXPECT_EQ(PercentOf(-3), 0u);
    EXPECT_EQ(PercentOf(42.9), 42u);
    EXPECT_EQ(CountOf(-1), 0u);
    EXPECT_EQ(CountOf(nan), 0u);
    EXPECT_EQ(CountOf(1e12), 4294967295u);
    EXPECT_EQ(CountOf(1234.7), 1234u);
}

} // namespace
