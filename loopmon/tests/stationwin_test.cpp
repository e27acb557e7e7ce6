// The windows of one station on hubsim's token ring module: station
// statistics ("Station Statistics"), timer statistics of the ring and of a
// station, and the management station's statistics: what they show
// against snmpget of the same module, their requests and sets in the hub's
// PDU log, Total and Delta, the timer arithmetic, and their failures.
#include <handylib.h>
#include <pollkit.h>
#include <widglib.h>

#include <algorithm>

#include <cstdio>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ringtest.h"

namespace {

using ringtest::kStation;

// The station's counters: the column of each in the station table, with
// the field that shows it.
struct CounterField {
    // Control id of the text field. An entry reads {field, column}, so {15, 12} says that control
    // 15 shows column 12.
    int field;
    int column;
};
// The columns jump from 13 to 18, so a column cannot be worked out from its field id. The order
// matters too: index 0, column 12, is the counter the first test expects to have moved.
constexpr CounterField kStationCounters[] = {{15, 12}, {17, 13}, {20, 18}, {22, 19}, {24, 20}, {26, 21}, {28, 22},
                                             {30, 23}, {32, 24}, {34, 25}, {36, 26}, {38, 27}, {40, 28}};
// Default station of the openers below. It has to be the address that ringtest::kModuleInstance
// stands for, since the tests compare a window opened on it with objects read at that instance.
const MacAddress kModule = {{0x10, 0x00, 0x5A, 0x00, 0x00, 0x01}};

// The module's scenario with the module's station on board `board`, port
// 3 (its link up an hour before).
std::string stationScenario(const std::string& board = "2") {
    // When the ring-manager line is not in the scenario text, the scenario is returned unchanged.
    // The tests that look for board 2 and port 3 would then fail, not this function.
    std::string s = loopmontest::moduleScenario();
    const std::string module = "name=ring-manager board=1 port=1";
    if (const size_t at = s.find(module); at != std::string::npos)
        s.replace(at, module.size(), "name=ring-manager board=" + board + " port=3");
    return s;
}

// Opens the windows through the library's exports and reads the same counters from two sides: from
// the window's fields and from the module itself. Both lists come out in table order, so a test
// can compare them as whole vectors.
class StationWindows : public ringtest::RingWindowTest {
protected:
    std::string scenario() const override { return stationScenario(); }

    // Gives 0 both when the export is not found and when the window is refused, so ASSERT_TRUE on
    // the result covers either case.
    HWND openStation(HWND from, MacAddress mac = kModule) {
        auto create = exported<hubplatform::StationStatCreate>("LOOPMON_STNSTATCREATE");
        return create ? create(from, library, mac, &agent, ringtest::kChassisCommunity) : 0;
    }
    // 20 and 30 are the window's position, which the ring timer test checks again. Kind 0 is the
    // ring and 2 a station; another kind is refused.
    HWND openTimer(HWND from, WORD kind, MacAddress mac = kModule) {
        auto create = exported<hubplatform::TimerStatsCreate>("LOOPMON_TIMERSTATSCREATE");
        return create ? create(0, from, 20, 30, mac, kind, &agent, ringtest::kChassisCommunity) : 0;
    }
    HWND openMgm(HWND from) {
        auto create = exported<hubplatform::MgmStationStatCreate>("LOOPMON_MGMSTNSTATSCREATE");
        return create ? create(from, 0, kModule, &agent, ringtest::kChassisCommunity) : 0;
    }
    // The column number is followed by the station's instance, so column 13 becomes the table's
    // prefix, then "13.", then the instance.
    std::string stationOid(int column) const { return kStation + std::to_string(column) + "." + ringtest::kModuleInstance; }
    // Asks the module for one column at a time. The result equals what a window shows only while
    // the hub's time has not moved since the window's last poll.
    std::vector<long long> moduleCounters(const CounterField* table, size_t n) const {
        std::vector<long long> out;
        for (size_t i = 0; i < n; ++i)
            out.push_back(ringNumber(stationOid(table[i].column)));
        return out;
    }
    // strtoll turns a blank text into 0, so this cannot tell an empty field from a counter at 0.
    // Tests that care about blanks read childText instead.
    static std::vector<long long> shown(HWND w, const CounterField* table, size_t n) {
        std::vector<long long> out;
        for (size_t i = 0; i < n; ++i)
            out.push_back(std::strtoll(wintest::childText(w, table[i].field).c_str(), nullptr, 10));
        return out;
    }
    // The whole lines of the PDUs of one kind that name `oid`.
    std::vector<std::string> naming(const std::string& kind, const std::string& oid) const {
        std::vector<std::string> out;
        for (const std::string& line : received(kind, ""))
            if (line.find(oid) != std::string::npos)
                out.push_back(line);
        return out;
    }
    // 13 is the number of entries in kStationCounters, here and in the next method; a longer table
    // needs both changed.
    static std::vector<long long> shownStation(HWND w) { return shown(w, kStationCounters, 13); }
    std::vector<long long> stationCounters() const { return moduleCounters(kStationCounters, 13); }
};

// ---- Station statistics ------------------------------------------------------

TEST_F(StationWindows, StationStatisticsShowTheStationsObjectsAndItsLinkTime) {
    // A minute of ring traffic before the window opens, so that its first sample already holds
    // counts above 0.
    ASSERT_TRUE(hub.advanceMs(60000));
    HWND w = openStation(caller);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::className(w), "StnStatClass");
    EXPECT_EQ(wintest::text(w), "Station Statistics");
    EXPECT_EQ(GetWindow(w, GW_OWNER), host);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 404);
    // The answers reach the window as messages, so its fields are read only once the queue has run
    // dry.
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::childText(w, 4), "10-00-5a-00-00-01") << "lower-case pairs joined by -";
    EXPECT_EQ(wintest::childText(w, 5), "ring-manager");
    EXPECT_EQ(wintest::childText(w, 8), "Board Number:2");
    EXPECT_EQ(wintest::childText(w, 7), "Port Number:3");
    EXPECT_EQ(shownStation(w), stationCounters());
    EXPECT_GT(shownStation(w)[0], 0) << "the frames move";
    EXPECT_FALSE(wintest::enabled(wintest::child(w, 1))) << "Help is disabled";
    EXPECT_TRUE(wintest::boxes().empty());

    // The station's sixteen objects at its address, with the ring's
    // community; then, board and port known, the link time at 2.3.
    std::vector<std::string> gets = naming("GetRequest", stationOid(3) + "=NULL");
    ASSERT_FALSE(gets.empty());
    EXPECT_NE(gets[0].find("community=\"ring-rw\""), std::string::npos) << gets[0];
    EXPECT_NE(gets[0].find(stationOid(28) + "=NULL"), std::string::npos) << gets[0];
    poll();
    // The trailing 2.3 is board 2 and port 3, the place stationScenario gives the station by
    // default.
    const std::string link = ringtest::kP + ".4.7.1.3.2.3";
    EXPECT_FALSE(received("GetRequest", link).empty());
    // An hour before now, as "mm/dd/yyyy  hh:mm".
    TimeFields t{};
    HANDYSPLITTIME(HANDYGETTIME() - 3600, &t);
    char expected[40];
    // The precision 2 is a minimum number of digits: a month of 7 becomes 07, while a four-digit
    // year is printed whole.
    std::snprintf(expected, sizeof expected, "%2.2u/%2.2u/%2.2u  %2.2u:%2.2u", t.month, t.day, t.year, t.hour,
                  t.minute);
    EXPECT_EQ(wintest::childText(w, 12), expected);
    picture(w, "loopmon-stnstats.png");
}

TEST_F(StationWindows, StationStatisticsDeltaAndUnchangedFields) {
    HWND w = openStation(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    // Read before the switch to Delta and before the hub's time moves, so these are the totals the
    // later change is counted from.
    const std::vector<long long> first = stationCounters();
    // Command 42 selects Delta and 41, further down, goes back to Total.
    wintest::command(w, 42);
    EXPECT_EQ(shownStation(w), first) << "the first Delta shows the totals";
    // The hub's counters run on for 10 s, while the window's own clock moves 2.5 s, enough for
    // another poll. Delta is a plain difference of two samples and is not divided by time, so the
    // two spans need not agree.
    ASSERT_TRUE(hub.advanceMs(10000));
    wintest::advance(2500);
    const std::vector<long long> second = stationCounters();
    std::vector<long long> change;
    for (size_t i = 0; i < first.size(); ++i)
        change.push_back(second[i] - first[i]);
    EXPECT_EQ(shownStation(w), change);
    wintest::command(w, 41);
    EXPECT_EQ(shownStation(w), second);

    // A field whose text does not change is not written again.
    HWND name = wintest::child(w, 5);
    RECT none = {0, 0, 0, 0};
    // Empties the field's update region first, so that whatever is found in it after the poll was
    // caused by the poll.
    ValidateRect(name, nullptr);
    poll();
    EXPECT_FALSE(GetUpdateRect(name, &none, FALSE)) << "the unchanged name was not redrawn";
}

// The same station placed on board 0, a board for which the window has no link time to ask.
class StationWithoutBoard : public StationWindows {
protected:
    std::string scenario() const override { return stationScenario("0"); }
};

TEST_F(StationWithoutBoard, NeverAsksItsLinkTime) {
    HWND w = openStation(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    // The link time is asked for only after an answer has brought board and port. Two more polls
    // give such a request time to appear, so that its absence means something.
    poll();
    poll();
    EXPECT_EQ(wintest::childText(w, 8), "Board Number:0");
    // The prefix stops before board and port, so a request for the link time at whatever place
    // would be found.
    EXPECT_TRUE(received("GetRequest", ringtest::kP + ".4.7.1.3.").empty());
    EXPECT_EQ(wintest::childText(w, 12), "");
}

TEST_F(StationWindows, StationRenameSetsTheNameAtTheStationsAddress) {
    HWND w = openStation(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    // The answer is laid ready before the command, because handling the command is what opens the
    // prompt.
    answerPrompt("a-station-name-longer-than-20");
    wintest::command(w, 6);
    wintest::pumpUntilIdle();
    const std::vector<std::string> sets = naming("SetRequest", stationOid(3));
    // Exactly one set: neither a repeat nor a second one with the uncut name. The 29 characters
    // typed are cut to the first 20, which end in "longe".
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_NE(sets[0].find(stationOid(3) + "=OCTET STRING:\"a-station-name-longe\""), std::string::npos) << sets[0];
    // The new name is checked in the window and then in the module, as a field changed without a
    // successful set would pass the first check alone.
    EXPECT_EQ(wintest::childText(w, 5), "a-station-name-longe");
    EXPECT_EQ(ring(stationOid(3)), "STRING: \"a-station-name-longe\"");
    EXPECT_TRUE(wintest::boxes().empty());
}

// Names of any length from the agent are cut to the field, not written past
// a buffer.
TEST_F(StationWindows, ALongNameFromTheAgentIsCutToTwentyCharacters) {
    HWND w = openStation(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    // A name value is a two-byte count followed by its characters, here 302 bytes in all. 300 is 1
    // * 256 + 44, hence the 44 and the 1 below.
    std::vector<uint8_t> value(2 + 300, 'n');
    value[0] = 44; // 300 as a little-endian count
    value[1] = 1;
    // Sent straight to the window as a value message, without the hub. Attribute 2 is the name in
    // this window's request; the timer window numbers its name 9.
    SendMessage(w, 3068, 2, reinterpret_cast<LPARAM>(value.data()));
    EXPECT_EQ(wintest::childText(w, 5), std::string(20, 'n'));
}

// Each window of a station, on a module that stops answering: one box,
// and the window stays.
TEST_F(StationWindows, SilentModuleOneBoxPerOutageForEachStationWindow) {
    // The openers are kept as functions, so that a window is created only when its turn comes and
    // just one of them is polling at a time.
    const struct {
        std::function<HWND()> open;
        const char* box;
    } windows[] = {
        {[&] { return openStation(caller); }, "Station Statistics: Reception Failure."},
        {[&] { return openMgm(caller); }, "TR Mgmt Station Statistics: Reception Failure."},
        {[&] { return openTimer(caller, 2); }, "TR Station Timer Statistics: Reception Failure."},
    };
    for (const auto& c : windows) {
        HWND w = c.open();
        ASSERT_TRUE(w);
        wintest::pumpUntilIdle();
        // Drops whatever was shown while the window opened, so that the list below belongs to the
        // outage alone.
        wintest::clearBoxes();
        silence(4);
        // Compares the whole list of boxes, so a second box during the same silence fails as
        // surely as a missing one.
        EXPECT_EQ(shownBoxes(), std::vector<std::string>{c.box});
        EXPECT_TRUE(wintest::exists(w));
        // The module has to answer again before the next window opens, and this window has to go,
        // or its polls could add boxes to the next round.
        speakAgain();
        DestroyWindow(w);
        wintest::pumpUntilIdle();
    }
}

TEST_F(StationWindows, CallersWithoutAReferenceGetNoStationWindow) {
    HWND other = unreferencedCaller();
    EXPECT_EQ(openStation(other), HWND(0));
    EXPECT_EQ(shownBoxes(), refusalBoxes("Station Statistics"));
    wintest::clearBoxes();
    EXPECT_EQ(openMgm(other), HWND(0));
    EXPECT_EQ(shownBoxes(), refusalBoxes("TR Mgmt Station Statistics"));
    wintest::clearBoxes();
    EXPECT_EQ(openTimer(other, 0), HWND(0));
    // The timer window has one message for whichever step of its creation fails, so it does not
    // show the refusal boxes of the other two.
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{
                                "TR Ring Timer Statistics: Can't Create TR Timer Statistics Window"});
    // The timer window is created before its reference is asked for, so a refusal has to destroy
    // it again. A window left behind would still be owned by the host.
    for (HWND w : wintest::topLevelWindows())
        EXPECT_NE(GetWindow(w, GW_OWNER), host) << wintest::className(w);
}

// ---- Management station statistics -------------------------------------------

constexpr CounterField kMgmCounters[] = {{11, 18}, {13, 19}, {15, 20}, {17, 21}, {19, 22}, {21, 23},
                                         {23, 24}, {25, 25}, {27, 26}, {29, 27}, {31, 28}};

TEST_F(StationWindows, ManagementStationShowsSpeedSoftErrorsAndTheirTotal) {
    ASSERT_TRUE(hub.advanceMs(60000));
    HWND w = openMgm(caller);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::className(w), "MGMStnStatClass");
    EXPECT_EQ(wintest::text(w), "TR Mgmt Station Statistics");
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 325);
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::childText(w, 8), "16 MegaBits") << "a blank before MegaBits";
    // 11 is the number of entries in kMgmCounters. Its last, index 10, is column 28, the soft
    // error total that control 31 shows.
    const std::vector<long long> module = moduleCounters(kMgmCounters, 11);
    EXPECT_EQ(shown(w, kMgmCounters, 11), module);
    EXPECT_GT(module[10], 0);
    // No object gives the hard error counters: their fields stay blank and
    // the sum is the soft total.
    for (int id = 36; id <= 50; id += 2)
        EXPECT_EQ(wintest::childText(w, id), "") << id;
    // Control 33 is the sum of soft and hard errors. With the hard fields blank it equals the soft
    // total in control 31.
    EXPECT_EQ(wintest::childText(w, 33), std::to_string(module[10]));
    EXPECT_FALSE(wintest::enabled(wintest::child(w, 1))) << "Help is disabled";
    EXPECT_TRUE(IsDlgButtonChecked(w, 3));

    // Two requests: the ring's speed and host status at 0, the station's
    // counters at its address.
    const std::vector<std::string> ringGets = naming("GetRequest", ringtest::kRingMgmt + "5.0=NULL");
    ASSERT_FALSE(ringGets.empty());
    EXPECT_NE(ringGets[0].find(ringtest::kRingMgmt + "1.0=NULL"), std::string::npos) << ringGets[0];
    EXPECT_FALSE(naming("GetRequest", stationOid(28)).empty());
    picture(w, "loopmon-mgmstats.png");

    // Delta: the first shows the totals; then the change of a poll.
    wintest::command(w, 4);
    EXPECT_EQ(shown(w, kMgmCounters, 11), module);
    // As in the station's Delta test, the hub gets ten seconds of new counts and the window's
    // clock just enough for one more poll.
    ASSERT_TRUE(hub.advanceMs(10000));
    wintest::advance(2500);
    const std::vector<long long> next = moduleCounters(kMgmCounters, 11);
    EXPECT_EQ(shown(w, kMgmCounters, 11)[10], next[10] - module[10]);
}

// The same scenario with hosterror set to 1. The 11 in the replacement is the length of
// "hosterror:0"; if that text is not there, the scenario stays as it was.
class HardErrorsReported : public StationWindows {
protected:
    std::string scenario() const override {
        std::string s = stationScenario();
        const size_t at = s.find("hosterror:0");
        if (at != std::string::npos)
            s.replace(at, 11, "hosterror:1");
        return s;
    }
};

TEST_F(HardErrorsReported, TheManagementStationShowsOneBoxNotOneAPoll) {
    HWND w = openMgm(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    // Three more polls bring the same status again, and the comparison with a list of one shows
    // that they add no box.
    poll();
    poll();
    poll();
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"TR Mgmt Station Statistics: Hard Errors in Management Station."});
    EXPECT_EQ(wintest::boxes()[0].owner, w);
    EXPECT_TRUE(wintest::exists(w));
}

TEST_F(StationWindows, ManagementCountersThatWrapGiveTheirModuloDifference) {
    HWND w = openMgm(caller);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    wintest::command(w, 4);
    // The counter stands 16 below its wrap at 2^32 and then reads 16: 0x10 - 0xFFFFFFF0 is 0x20 in
    // 32 bits, which gives the 32 expected below.
    uint32_t v = 0xFFFFFFF0u;
    SendMessage(w, 3056, 13, reinterpret_cast<LPARAM>(&v));
    // 3056 delivers one value and 3054 closes the sample. The window works out its differences on
    // 3054, so a value without it would not be shown as a change.
    SendMessage(w, 3054, 100, 0);
    v = 0x10;
    SendMessage(w, 3056, 13, reinterpret_cast<LPARAM>(&v));
    SendMessage(w, 3054, 100, 0);
    EXPECT_EQ(wintest::childText(w, 31), "32");
    EXPECT_EQ(wintest::childText(w, 33), "32");
}

// ---- Timer statistics --------------------------------------------------------

// The bars of each row: rate, average, peak.
DWORD bar(HWND w, int id) { return WIDGBARGETVALUE(wintest::child(w, id)); }

TEST_F(StationWindows, RingTimerStatisticsRatesPerIntervalFromTheModulesCounters) {
    HWND w = openTimer(caller, 0);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::className(w), "Loopmon_TimerStats");
    EXPECT_EQ(wintest::text(w), "TR Ring Timer Statistics");
    // The window's kind is kept in the low word of its style: 0 here for the ring, 2 in the
    // station's test.
    EXPECT_EQ(wintest::style(w) & 0xFFFF, 0u);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_EQ(wintest::childText(w, 10), "Frames");
    EXPECT_EQ(wintest::childText(w, 21), "00:00:01") << "BackgroundInterval defaults to 1 s";
    EXPECT_EQ(wintest::child(w, 27), HWND(0)) << "no station controls for the ring";
    wintest::pumpUntilIdle();
    EXPECT_EQ(bar(w, 1), 0u) << "the first sample only records";
    // Taken before the hub's time moves, so these are the values that the window's first sample
    // recorded.
    const long long frames = ringNumber(ringtest::kRingStats + "3.0");
    const long long kbytes = ringNumber(ringtest::kRingStats + "4.0");
    // Both clocks move by the same 2000 ms. The hub's makes the counters grow and the window's is
    // what the growth is divided by, so unequal steps would give another rate.
    ASSERT_TRUE(hub.advanceMs(2000));
    wintest::advance(2000);
    wintest::pumpUntilIdle();
    // Two seconds passed and the interval is one second, so the growth is halved. The integer
    // division drops the remainder just as the window's does.
    const long long perSecond = (ringNumber(ringtest::kRingStats + "3.0") - frames) / 2;
    EXPECT_GT(perSecond, 0);
    EXPECT_EQ(bar(w, 1), DWORD(perSecond)) << "frames a second";
    EXPECT_EQ(bar(w, 3), DWORD(perSecond)) << "the first rate is the peak";
    EXPECT_EQ(bar(w, 7), DWORD((ringNumber(ringtest::kRingStats + "4.0") - kbytes) / 2)) << "kilobytes a second";
    EXPECT_NE(wintest::childText(w, 29).find("Time of Peak"), std::string::npos);
    const std::vector<std::string> gets = naming("GetRequest", ringtest::kRingStats + "3.0=NULL");
    ASSERT_FALSE(gets.empty());
    // The objects stand in the request in the order of the window's attribute table: kilobytes,
    // total errors, frames.
    EXPECT_NE(gets[0].find(ringtest::kRingStats + "4.0=NULL " + ringtest::kRingStats + "18.0=NULL " +
                           ringtest::kRingStats + "3.0=NULL"),
              std::string::npos)
        << gets[0];
    picture(w, "loopmon-timerstats.png");

    // Clear: every bar 0, the peak times blank; the next sample starts a run.
    wintest::command(w, 16);
    // Controls 1 to 9 are the rate, average and peak bars of the frames, errors and kilobytes
    // rows.
    for (int id = 1; id <= 9; ++id)
        EXPECT_EQ(bar(w, id), 0u) << id;
    for (int id = 29; id <= 31; ++id)
        EXPECT_EQ(wintest::childText(w, id), " ");
}

TEST_F(StationWindows, TimerArithmeticOnTheSamplesTheEngineDelivers) {
    HWND w = openTimer(caller, 0);
    ASSERT_TRUE(w);
    wintest::pumpUntilIdle();
    // The hub stops answering, so that no real sample can mix with those sent by hand.
    hub.control("silent on");
    wintest::command(w, 16); // a new run, fed by hand below
    // Time moves first, because the window dates a sample when 3054 arrives. The three values only
    // fill the current sample until then.
    auto sample = [&](uint32_t frames, uint32_t errors, uint32_t kbytes, uint32_t ms) {
        wintest::advance(ms);
        SendMessage(w, 3056, 4, reinterpret_cast<LPARAM>(&frames));
        SendMessage(w, 3056, 3, reinterpret_cast<LPARAM>(&errors));
        SendMessage(w, 3056, 2, reinterpret_cast<LPARAM>(&kbytes));
        SendMessage(w, 3054, 1, 0);
    };
    sample(1000, 10, 100, 0);
    EXPECT_EQ(bar(w, 1), 0u);
    sample(1500, 10, 100, 2000);
    EXPECT_EQ(bar(w, 1), 250u) << "500 frames in 2000 ms, per 1 s";
    EXPECT_EQ(bar(w, 2), 250u);
    // 1 error * 1000 / 600000 is 0 in integers, but a counter that grew is shown as at least 1.
    // The frames did not grow, so their rate really is 0.
    sample(1500, 11, 100, 600000);
    EXPECT_EQ(bar(w, 4), 1u) << "one error over ten minutes still shows";
    EXPECT_EQ(bar(w, 1), 0u);
    EXPECT_EQ(bar(w, 3), 250u) << "the peak stays";
    // 500 ms is too short to be used: the window returns before it touches a bar, so the frames
    // rate stays at the 0 of the sample before.
    sample(1600, 11, 100, 500);
    EXPECT_EQ(bar(w, 1), 0u) << "a sample under a second after the last is dropped";
    // 10 frames after 1500 starts a new run and leaves the bars alone. The next sample then gives
    // 500 * 1000 / 2000 = 250, for the average as well, since the start has moved too.
    sample(10, 0, 0, 2000);
    sample(510, 0, 0, 2000);
    EXPECT_EQ(bar(w, 1), 250u) << "a counter that went back started a new run";
    EXPECT_EQ(bar(w, 2), 250u);
}

TEST_F(StationWindows, TimerIntervalFromTheIniAndANewIntervalChangesThePeriod) {
    // The platform's ini, as WIN.INI's ovinistring names it, with 0.
    char named[260] = "";
    GetProfileString("OpenView", "ovinistring", "", named, sizeof named);
    // A copy of the platform's ini, named for this test only.
    const std::string ini = hub.workDir() + "/ov.ini";
    // The test writes to the ini, so it works on a copy; WIN.INI is pointed at that copy until the
    // end of the test.
    if (named[0] && std::filesystem::exists(named))
        std::filesystem::copy_file(named, ini, std::filesystem::copy_options::overwrite_existing);
    WriteProfileString("OpenView", "ovinistring", ini.c_str());
    // The MIB database stays where WIN.INI names it.
    char data[260] = "";
    GetPrivateProfileString("OpenView", "DefaultDataPath", "", data, sizeof data, ini.c_str());
    if (!data[0]) {
        GetProfileString("OpenView", "DefaultDataPath", "", data, sizeof data);
        WritePrivateProfileString("OpenView", "DefaultDataPath", data, ini.c_str());
    }
    WritePrivateProfileString("OpenView", "BackgroundInterval", "0", ini.c_str());
    // The device registry lives in that ini too: the module's communities
    // go into the copy, or the windows would ask with the default one and
    // get no answer.
    ASSERT_NO_FATAL_FAILURE(enrollModule());
    HWND w = openTimer(caller, 0);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::childText(w, 21), "00:00:01") << "0 becomes 1";
    // The interval is read from the ini while a window is being created, so a changed ini shows
    // only in a new window.
    DestroyWindow(w);
    WritePrivateProfileString("OpenView", "BackgroundInterval", "5", ini.c_str());
    w = openTimer(caller, 0);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::childText(w, 21), "00:00:05");
    wintest::pumpUntilIdle();

    answerPrompt("00:00:10");
    wintest::command(w, 20);
    EXPECT_EQ(wintest::childText(w, 21), "00:00:10");
    // A minute at the new period: six polls, where the old one would have
    // made twelve, each answered.
    const std::string oid = ringtest::kRingStats + "18.0";
    // Counted before the minute starts, as the log still holds the polls made at the old interval.
    const size_t before = received("GetRequest", oid).size();
    // The hub's answers without error.
    const auto answered = [&] {
        // Goes through the hub's record line by line. A line adds 1 only if it was sent, is a
        // GetResponse, has no error and carries a counter for the object.
        std::istringstream in(hub.record());
        size_t n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find(" sent ") != std::string::npos && line.find(" GetResponse ") != std::string::npos &&
                 line.find(" error=0/0 ") != std::string::npos && line.find(oid + "=Counter") != std::string::npos;
        return n;
    };
    const size_t answeredBefore = answered();
    wintest::advanceInSteps(60000, 500);
    wintest::pumpUntilIdle();
    const size_t polls = received("GetRequest", oid).size() - before;
    // 60 s at 10 s is six polls; one more or less depends on where the minute falls between two
    // polls.
    EXPECT_GE(polls, 5u);
    EXPECT_LE(polls, 7u) << "one poll in 10 s";
    EXPECT_EQ(answered() - answeredBefore, polls) << "each with the ring's community";

    // An interval the request's period cannot carry is refused.
    answerPrompt("00:00:00");
    wintest::command(w, 20);
    EXPECT_EQ(wintest::childText(w, 21), "00:00:10");
    EXPECT_FALSE(wintest::boxes().empty());
    // Points WIN.INI back at the first ini. Where no name was set before, the null pointer deletes
    // the entry instead of leaving an empty one.
    WriteProfileString("OpenView", "ovinistring", named[0] ? named : nullptr);
}

TEST_F(StationWindows, StationTimerStatisticsShowTheStationAndRenameIt) {
    HWND w = openTimer(caller, 2);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "TR Station Timer Statistics");
    EXPECT_EQ(wintest::style(w) & 0xFFFF, 2u) << "the kind in the style's low word";
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::childText(w, 27), "ring-manager");
    EXPECT_EQ(wintest::childText(w, 26), "2");
    EXPECT_EQ(wintest::childText(w, 33), "3");
    EXPECT_EQ(wintest::childText(w, 32), "10-00-5A-00-00-01");
    // The station's counters are asked for at its address; column 13 stands for the rest of the
    // request.
    EXPECT_FALSE(naming("GetRequest", stationOid(13) + "=NULL").empty());
    answerPrompt("desk-7");
    wintest::command(w, 28);
    wintest::pumpUntilIdle();
    EXPECT_EQ(ring(stationOid(3)), "STRING: \"desk-7\"");
    EXPECT_EQ(wintest::childText(w, 27), "desk-7");
}

TEST_F(StationWindows, ATimerKindOtherThanRingOrStationOpensNoWindow) {
    // Kind 1 lies between ring and station. It is refused before a window is created, and since
    // only kind 2 is captioned "Station", the box says "Ring".
    EXPECT_EQ(openTimer(caller, 1), HWND(0));
    EXPECT_EQ(wintest::findTopLevel("Loopmon_TimerStats"), HWND(0));
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{
                                "TR Ring Timer Statistics: Can't Create TR Timer Statistics Window"});
}

} // namespace
