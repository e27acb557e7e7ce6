// The ring statistics window ("Network Statistics") on hubsim's token ring
// module: what it shows against snmpget of the same module, its one
// request, Total and Delta, a silent module, and a caller without a
// reference.
#include <pollkit.h>

#include <cstring>
#include <string>
#include <vector>

#include "ringtest.h"

namespace {

using ringtest::kRingMgmt;
using ringtest::kRingStats;

// The Total and Delta buttons. Exactly one is checked at a time, and it decides how the counters
// are shown.
constexpr int kTotal = 29, kDelta = 30;
// The messages by which poll results reach the window: kValue carries one value, with its item
// number in wParam and a pointer in lParam, and kComplete ends the poll.
constexpr UINT kComplete = 3054, kValue = 3056;
// The value field of each counter, with the counter's object number.
struct CounterField {
    int field;
    int object;
};
// Objects 5, 6 and 7 are left out; their fields 24, 26 and 28 are compared one by one instead. The
// order matters, because moduleCounters and shown both follow it and the Delta test picks an entry
// by index.
constexpr CounterField kCounters[] = {{15, 1},  {17, 2},  {19, 3},  {21, 4},  {33, 8},  {35, 9},  {37, 10}, {39, 11},
                                      {41, 12}, {43, 13}, {45, 14}, {47, 15}, {49, 16}, {51, 17}, {53, 18}};

class RingStats : public ringtest::RingWindowTest {
protected:
    // Does not pump messages, so a test can still see the window before its first poll is
    // answered. Callers pump when they want values.
    HWND open(HWND from) {
        auto create = exported<hubplatform::RingStatCreate>("LOOPMON_RINGSTATCREATE");
        return create ? create(from, library, &agent, ringtest::kChassisCommunity) : 0;
    }
    std::string counterOid(int object) const { return kRingStats + std::to_string(object) + ".0"; }
    // Reads the module now, not what the window last polled. The two agree only if the module's
    // counters have not moved since that poll.
    std::vector<long long> moduleCounters() const {
        std::vector<long long> out;
        for (const auto& c : kCounters)
            out.push_back(ringNumber(counterOid(c.object)));
        return out;
    }
    // An empty field converts to 0 here, so blank and zero look alike; a test that cares must read
    // the field's text. The 64-bit result holds any unsigned 32-bit counter.
    std::vector<long long> shown(HWND w) const {
        std::vector<long long> out;
        for (const auto& c : kCounters)
            out.push_back(std::strtoll(wintest::childText(w, c.field).c_str(), nullptr, 10));
        return out;
    }
};

TEST_F(RingStats, ShowsTheModulesValuesAsItsOneRequestReadsThem) {
    ASSERT_TRUE(hub.advanceMs(90000)); // traffic to show
    HWND w = open(caller);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::className(w), "RngStatClass");
    EXPECT_EQ(wintest::text(w), "Network Statistics");
    EXPECT_TRUE(wintest::visible(w)) << "the create function shows its window";
    EXPECT_EQ(GetWindow(w, GW_OWNER), host) << "owned by the calling window's parent";
    RECT r;
    GetWindowRect(w, &r);
    // The create function takes no position, so the window always opens at 50, 50.
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 285);
    // Before the first poll has come back the counters are empty.
    EXPECT_EQ(wintest::childText(w, 53), "");
    wintest::pumpUntilIdle();

    EXPECT_EQ(wintest::childText(w, 6), std::to_string(ringNumber(kRingMgmt + "1.0")) + "MegaBits");
    // The literal text pins the unit and the missing space, which the comparison above would not
    // do for a changed scenario value.
    EXPECT_EQ(wintest::childText(w, 6), "16MegaBits");
    EXPECT_EQ(wintest::childText(w, 8), std::to_string(ringNumber(kRingMgmt + "2.0")));
    EXPECT_EQ(wintest::childText(w, 11), std::to_string(ringNumber(kRingMgmt + "3.0")));
    EXPECT_EQ(ring(kRingMgmt + "4.0"), "Hex-STRING: 10 00 5A 00 00 03 ");
    EXPECT_EQ(wintest::childText(w, 12), "10-00-5A-00-00-03");
    EXPECT_EQ(wintest::childText(w, 26), std::to_string(ringNumber(kRingStats + "6.0")));
    EXPECT_EQ(wintest::childText(w, 28), std::to_string(ringNumber(kRingStats + "7.0")));
    EXPECT_EQ(wintest::childText(w, 24), std::to_string(ringNumber(kRingStats + "5.0")));
    EXPECT_EQ(shown(w), moduleCounters());
    EXPECT_EQ(wintest::childText(w, 10), "Stations Inserted");
    EXPECT_EQ(wintest::childText(w, 52), "Total Errors");
    EXPECT_FALSE(wintest::enabled(wintest::child(w, 1))) << "Help is disabled";
    EXPECT_TRUE(wintest::boxes().empty());

    // One get of the 22 objects in the order they were added, at instance
    // 0, with the token ring community.
    const std::string record = hub.record();
    // The test's own reads use this community too, but they come after the window's first poll, so
    // that poll is the first entry.
    std::vector<std::string> gets = testkit::received(record, "GetRequest", "community=\"ring-rw\"");
    ASSERT_FALSE(gets.empty());
    std::string expected;
    for (int object : {1, 2, 3, 4})
        expected += " " + kRingMgmt + std::to_string(object) + ".0=NULL";
    // Object 1 comes after 4 in the request. The list has to keep this order, since it is compared
    // as one unbroken string.
    for (int object : {2, 3, 4, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
        expected += " " + kRingStats + std::to_string(object) + ".0=NULL";
    EXPECT_NE(gets[0].find(expected), std::string::npos) << gets[0];
    // The other half of the community rule: no request made with the chassis's community may name
    // a ring counter.
    for (const std::string& get : testkit::received(record, "GetRequest", "community=\"private\""))
        EXPECT_EQ(get.find(kRingStats), std::string::npos) << "the ring's objects take index 11's community";
    picture(w, "loopmon-ringstats.png");
}

TEST_F(RingStats, DeltaShowsTheChangeBetweenTheLastTwoPolls) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    // Taken before the module's time moves, so these are the values the window's first poll read.
    const std::vector<long long> first = moduleCounters();
    // The first Delta shows the totals: every change starts from 0.
    wintest::command(w, kDelta);
    EXPECT_TRUE(IsDlgButtonChecked(w, kDelta));
    EXPECT_FALSE(IsDlgButtonChecked(w, kTotal));
    EXPECT_EQ(shown(w), first);

    // The module has to move before the window's clock does. The other way round, the next poll
    // would read the old counters and every change would be 0.
    ASSERT_TRUE(hub.advanceMs(10000));
    wintest::advance(2500);
    const std::vector<long long> second = moduleCounters();
    std::vector<long long> change;
    // The expected change is this poll less the previous one, counter by counter in table order.
    for (size_t i = 0; i < first.size(); ++i)
        change.push_back(second[i] - first[i]);
    EXPECT_EQ(shown(w), change);
    // Entry 2 is field 19, object 3. Without this check a window showing zeros would pass whenever
    // the module stood still.
    EXPECT_GT(change[2], 0) << "the frames move";
    // Pressing the checked button again changes nothing; Total shows the
    // totals at once.
    wintest::command(w, kDelta);
    EXPECT_EQ(shown(w), change);
    // No poll happens between the two buttons, so the window must keep the totals while it shows
    // changes.
    wintest::command(w, kTotal);
    EXPECT_TRUE(IsDlgButtonChecked(w, kTotal));
    EXPECT_FALSE(IsDlgButtonChecked(w, kDelta));
    EXPECT_EQ(shown(w), second);
}

// The values the engine delivers, handed to the window directly: a counter
// that wraps, and active monitor values of other than six bytes.
TEST_F(RingStats, WrappedCountersAndShortAddressesAreTakenSafely) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    wintest::command(w, kDelta);
    // Item 23 is field 53, the last of the 22 objects requested; item 5 below is the fourth, so an
    // item number is its place in the request plus one.
    uint32_t v = 0xFFFFFFF0u;
    SendMessage(w, kValue, 23, reinterpret_cast<LPARAM>(&v));
    // Ending the poll makes 0xFFFFFFF0 the previous value for the next one. Then 16 - 4294967280 +
    // 4294967296 = 32 is the change, while Total shows the plain 16.
    SendMessage(w, kComplete, 100, 0);
    v = 0x10;
    SendMessage(w, kValue, 23, reinterpret_cast<LPARAM>(&v));
    SendMessage(w, kComplete, 100, 0);
    EXPECT_EQ(wintest::childText(w, 53), "32") << "0x10 - 0xFFFFFFF0 modulo 2^32";
    wintest::command(w, kTotal);
    EXPECT_EQ(wintest::childText(w, 53), "16");

    // A counted value: a 16-bit length, then the bytes. The array has room for eight, so the
    // longest count tried below still lies inside it.
    struct {
        uint16_t count;
        uint8_t bytes[8];
    } mac = {4, {1, 2, 3, 4, 5, 6, 7, 8}};
    SendMessage(w, kValue, 5, reinterpret_cast<LPARAM>(&mac));
    // The address read by the earlier poll must disappear rather than stay beside a value that
    // could not be used.
    EXPECT_EQ(wintest::childText(w, 12), "") << "four bytes are no address";
    mac.count = 6;
    SendMessage(w, kValue, 5, reinterpret_cast<LPARAM>(&mac));
    EXPECT_EQ(wintest::childText(w, 12), "01-02-03-04-05-06");
    // Too long is refused like too short; the first six bytes are not taken as an address.
    mac.count = 8;
    SendMessage(w, kValue, 5, reinterpret_cast<LPARAM>(&mac));
    EXPECT_EQ(wintest::childText(w, 12), "");
}

TEST_F(RingStats, ASilentModuleShowsOneBoxPerOutageAndTheWindowGoesOn) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    const std::string before = wintest::childText(w, 19);
    silence(4);
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Network Statistics: Reception Failure."});
    // The box belongs to the statistics window itself, not to the host window that owns it.
    EXPECT_EQ(wintest::boxes()[0].owner, w);
    EXPECT_EQ(wintest::childText(w, 19), before) << "the last values stay";
    // Moves the counters on while the module is silent, so the field can match the module
    // afterwards only if a new poll was answered.
    ASSERT_TRUE(hub.advanceMs(10000));
    speakAgain();
    EXPECT_EQ(wintest::childText(w, 19), std::to_string(ringNumber(kRingStats + "3.0"))) << "polling went on";
    // The boxes are not cleared between the outages, so the count of two below covers both. The
    // answered poll in between is what makes this a new outage.
    silence(3);
    EXPECT_EQ(wintest::boxes().size(), 2u) << "a new outage, one more box";
    EXPECT_TRUE(wintest::exists(w));
}

TEST_F(RingStats, CancelClosesAndTheWindowOutlivesItsCaller) {
    HWND w = open(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    // The window is owned by the caller's parent, so destroying the caller does not destroy it as
    // an owned window.
    DestroyWindow(caller);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::exists(w));
    // Command 2 is IDCANCEL, the standard id of a Cancel button.
    wintest::command(w, 2);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(w));
    // The request went with the window.
    const size_t gets = received("GetRequest", kRingStats).size();
    // In the Delta test 2500 is enough to bring the next poll, so a request still registered would
    // show up well within this time.
    wintest::advance(10000);
    EXPECT_EQ(received("GetRequest", kRingStats).size(), gets);
}

TEST_F(RingStats, ACallerWithoutAReferenceGetsBothBoxesAndNoWindow) {
    HWND other = unreferencedCaller();
    EXPECT_EQ(open(other), HWND(0));
    EXPECT_EQ(wintest::findTopLevel("RngStatClass"), HWND(0));
    // Looks for windows of any class owned by the host, in case the refused attempt left one other
    // than the statistics window behind.
    for (HWND w : wintest::topLevelWindows())
        EXPECT_NE(GetWindow(w, GW_OWNER), host) << wintest::className(w);
    EXPECT_EQ(shownBoxes(), refusalBoxes("Network Statistics"));
}

} // namespace
