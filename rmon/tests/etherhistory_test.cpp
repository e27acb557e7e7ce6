// The Ethernet history window against the simulated hub: the first walk of
// a row's samples, the table and its scrolling, the timer's steps, the
// graph and its series, and what the window does when the probe fails it.
#include "historytest.h"

#include <gswread.h>
#include <winsnapshot.h>
#include <snapshot_expect.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "historywin.h"
#include "rmon.h"

namespace {

using historytest::NoRetries;
using rmon::HistoryCell;

// Row 1 samples interface 1 every 30 s; row 2 samples it every 30 minutes;
// row 4 samples interface 2, which carries only what a test bursts onto it
// (its line is slow, so that small bursts give a visible utilization).
const char kScenario[] =
    "community name=public access=read\n"
    "community name=private access=write\n"
    "limits buckets=1000\n"
    "interface index=1 descr=\"Segment 1\" type=6 mac=00-00-81-00-00-01 pkts=120 octets=61440 broadcast=6 "
    "multicast=3 crc=1 collisions=2 fragments=1\n"
    "interface index=2 descr=\"Quiet segment\" type=6 speed=80000 mac=00-00-81-00-00-02\n"
    "component id=2 type=6 admin=3 descr=\"RMON probe\" ro=public rw=private\n"
    "history index=1 source=1 buckets=50 interval=30 owner=monitor\n"
    "history index=2 source=1 buckets=50 interval=1800 owner=monitor\n"
    "history index=4 source=2 buckets=980 interval=1 owner=bursts\n";

std::vector<std::string> column(HWND w, int c) {
    std::vector<std::string> rows;
    for (int r = 0; r < 16; ++r)
        rows.push_back(wintest::childText(w, HistoryCell(c, r)));
    return rows;
}

struct Range {
    int low, high;
    bool operator==(const Range& o) const { return low == o.low && high == o.high; }
};
Range rangeOf(HWND w, int id) {
    Range r = {-1, -1};
    GetScrollRange(GetDlgItem(w, id), SB_CTL, &r.low, &r.high);
    return r;
}
int posOf(HWND w, int id) { return GetScrollPos(GetDlgItem(w, id), SB_CTL); }
void scroll(HWND w, int bar, int code, int pos = 0) {
    wintest::send(w, WM_HSCROLL, WPARAM(code), MAKELPARAM(WORD(pos), WORD(GetDlgItem(w, bar))));
}

// The history requests the probe received, as "OBJECT.INSTANCE" of their
// first binding, in order.
std::vector<std::string> walkSteps(const std::string& record) {
    std::vector<std::string> steps = testkit::received(record, "GetNextRequest", "1.3.6.1.2.1.16.2.2.1.1.");
    for (std::string& step : steps)
        step = step.substr(0, step.find_first_of(" ="));
    return steps;
}

class EtherHistory : public historytest::HubFixture {
protected:
    void SetUp() override { startHub(kScenario, 1, "Segment 1"); }
    HWND open(int32_t index) {
        HWND w = rmon::CreateHistoryWindow(0, rmon::g_instance, index, 10, 60, &record);
        if (w)
            ShowWindow(w, SW_SHOW);
        wintest::pumpUntilIdle();
        return w;
    }
    // The probe completes `samples` buckets of row 1.
    void sampleRowOne(int samples) { ASSERT_TRUE(hub.advanceMs(uint64_t(samples) * 30000)); }
};

TEST_F(EtherHistory, ARowOfThreeSamplesFillsThreeColumnsDatedByTheProbesUptime) {
    sampleRowOne(3);
    HWND w = open(1);
    ASSERT_NE(w, 0);
    EXPECT_EQ(wintest::text(w), "RMON History");
    EXPECT_EQ(wintest::childText(w, rmon::kHistInterface), "1 - Segment 1");
    EXPECT_EQ(wintest::childText(w, rmon::kHistIndex), "1");
    EXPECT_EQ(wintest::childText(w, rmon::kHistOwner), "monitor");
    // The console's clock reads 09:30:00 on 5 January 2026; the probe has
    // been up 90 s, and its samples start at 0, 30 and 60 s. The year is
    // two digits, not the hundreds that years after 1999 would give.
    const char* times[] = {"09:28:30", "09:29:00", "09:29:30"};
    for (int c = 0; c < 3; ++c) {
        const auto rows = column(w, c);
        SCOPED_TRACE(c);
        EXPECT_EQ(rows[0], "01/05/26");
        EXPECT_EQ(rows[1], times[c]);
        EXPECT_EQ(rows[2], std::to_string(c + 1));
        EXPECT_EQ(rows[5], "3600") << "packets: 120 a second for 30 s";
        EXPECT_EQ(rows[6], "180");
        EXPECT_EQ(rows[7], "90");
        EXPECT_EQ(rows[8], std::to_string(3600 - 180 - 90 - 30 - 30)) << "unicasts: less every other kind";
    }
    EXPECT_EQ(column(w, 3), std::vector<std::string>(16, ""));
    EXPECT_EQ(column(w, 4), std::vector<std::string>(16, ""));
    for (int bar : {rmon::kHistTableBar, rmon::kHistGraphBar}) {
        EXPECT_EQ(rangeOf(w, bar), (Range{0, 0})) << bar;
        EXPECT_FALSE(wintest::enabled(GetDlgItem(w, bar))) << bar;
    }
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, rmon::kHistViewGraph)));
    EXPECT_TRUE(wintest::boxes().empty());
    // One get-next per sample, then the one that leaves the row.
    EXPECT_EQ(walkSteps(hub.record()), (std::vector<std::string>{"1.0", "1.1", "1.2", "1.3"}));
}

TEST_F(EtherHistory, BothBarsScrollTogetherByLinePageAndThumb) {
    sampleRowOne(25);
    HWND w = open(1);
    ASSERT_NE(w, 0);
    EXPECT_EQ(rangeOf(w, rmon::kHistTableBar), (Range{0, 20}));
    EXPECT_EQ(rangeOf(w, rmon::kHistGraphBar), (Range{0, 5}));
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, rmon::kHistTableBar)));
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, rmon::kHistGraphBar)));
    struct Step {
        int code, thumb;
        int pos;                 // both bars afterwards
        const char* firstSample; // column 0's sample index
    };
    const Step steps[] = {
        {SB_LINELEFT, 0, 0, "1"},    // nothing left of the first sample
        {SB_PAGERIGHT, 0, 5, "6"},   {SB_LINERIGHT, 0, 6, "7"}, {SB_PAGELEFT, 0, 1, "2"},
        {SB_PAGELEFT, 0, 0, "1"},    {SB_THUMBPOSITION, 20, 20, "21"}, // the thumb at the end: the last page
        {SB_LINERIGHT, 0, 20, "21"}, {SB_PAGERIGHT, 0, 20, "21"},     {SB_THUMBTRACK, 7, 7, "8"},
        {SB_ENDSCROLL, 0, 7, "8"},
    };
    for (const Step& s : steps) {
        scroll(w, rmon::kHistTableBar, s.code, s.thumb);
        SCOPED_TRACE(std::to_string(s.code) + " " + std::to_string(s.thumb));
        EXPECT_EQ(posOf(w, rmon::kHistTableBar), s.pos);
        EXPECT_EQ(posOf(w, rmon::kHistGraphBar), std::min(s.pos, 5)) << "the graph bar stops at its own end";
        EXPECT_EQ(wintest::childText(w, HistoryCell(0, 2)), s.firstSample);
    }
    EXPECT_EQ(wintest::childText(w, HistoryCell(4, 2)), "12");
}

TEST_F(EtherHistory, EachIntervalTheTimerFetchesTheSamplesCompletedSince) {
    sampleRowOne(3);
    HWND w = open(1);
    ASSERT_NE(w, 0);
    const size_t before = walkSteps(hub.record()).size();
    sampleRowOne(2);
    wintest::advance(30000);
    EXPECT_EQ(wintest::childText(w, HistoryCell(3, 2)), "4");
    EXPECT_EQ(wintest::childText(w, HistoryCell(4, 2)), "5");
    auto steps = walkSteps(hub.record());
    EXPECT_EQ(std::vector<std::string>(steps.begin() + long(before), steps.end()),
              (std::vector<std::string>{"1.3", "1.4", "1.5"}))
        << "on from the last sample stored, not from the row's start";
    EXPECT_EQ(rangeOf(w, rmon::kHistTableBar), (Range{0, 0}));
    sampleRowOne(1);
    wintest::advance(30000);
    EXPECT_EQ(rangeOf(w, rmon::kHistTableBar), (Range{0, 1}));
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(EtherHistory, ARowWithoutSamplesSaysSoOnceAndStartsNoTimer) {
    // Row 4 is the table's last row: before its first second its walk
    // meets the end of the table. A minute on, row 2 (every 30 minutes)
    // still has none, and its walk meets row 4's samples.
    const struct {
        uint64_t advanceMs;
        int32_t index;
    } cases[] = {{0, 4}, {60000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(c.advanceMs == 0 || hub.advanceMs(c.advanceMs));
        wintest::clearBoxes();
        HWND w = open(c.index);
        ASSERT_NE(w, 0);
        ASSERT_EQ(wintest::boxes().size(), 1u);
        EXPECT_EQ(wintest::boxes()[0].text, "First sample not yet completed");
        EXPECT_EQ(wintest::boxes()[0].caption, "RMON History");
        EXPECT_FALSE(wintest::enabled(GetDlgItem(w, rmon::kHistViewGraph)));
        const size_t steps = walkSteps(hub.record()).size();
        wintest::advance(1800000);
        EXPECT_EQ(walkSteps(hub.record()).size(), steps) << "no timer";
        EXPECT_EQ(wintest::boxes().size(), 1u);
        DestroyWindow(w);
    }
}

TEST_F(EtherHistory, ARowFoundWithoutSamplesAfterAFailedFirstWalkSaysSoOnceAndStopsItsTimer) {
    // The probe answers the control row but not its samples: the first
    // walk fails and the timer takes it up again.
    historytest::NoRetries once;
    ASSERT_EQ(hub.control("ignore 1.3.6.1.2.1.16.2.2"), "ok");
    wintest::setSocketPatience(100); // no answer is coming
    HWND w = open(4);
    ASSERT_NE(w, 0);
    for (int i = 0; i < 10 && wintest::boxes().empty(); ++i)
        wintest::advance(5000);
    ASSERT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
    // Answered again, the row proves to have no sample yet.
    ASSERT_EQ(hub.control("ignore none"), "ok");
    wintest::restoreSocketPatience();
    wintest::clearBoxes();
    for (int i = 0; i < 5 && wintest::boxes().empty(); ++i)
        wintest::advance(1001);
    ASSERT_EQ(wintest::boxTexts(), std::vector<std::string>{"First sample not yet completed"});
    const size_t steps = walkSteps(hub.record()).size();
    wintest::advanceInSteps(10000, 1001);
    EXPECT_EQ(wintest::boxes().size(), 1u) << "told once, not at every interval";
    EXPECT_EQ(walkSteps(hub.record()).size(), steps) << "the timer stopped";
    EXPECT_TRUE(wintest::exists(w));
    DestroyWindow(w);
}

TEST_F(EtherHistory, TheGraphDrawsTheChosenSeriesOnItsScale) {
    // Two samples of row 4: one of 1 packet and 1185 octets on the slow
    // line (12.05 % of it), one of three thousand million packets.
    ASSERT_NE(hub.control("burst 2 pkts 1").find("ok"), std::string::npos);
    ASSERT_NE(hub.control("burst 2 octets 1185").find("ok"), std::string::npos);
    ASSERT_TRUE(hub.advanceMs(1000));
    ASSERT_NE(hub.control("burst 2 pkts 3000000000").find("ok"), std::string::npos);
    ASSERT_TRUE(hub.advanceMs(1000));
    HWND w = open(4);
    ASSERT_NE(w, 0);
    EXPECT_EQ(wintest::childText(w, HistoryCell(0, 9)), "12.05");
    EXPECT_EQ(wintest::childText(w, HistoryCell(1, 5)), "3000000000");

    wintest::command(w, rmon::kHistViewGraph);
    wintest::pumpUntilIdle();
    EXPECT_EQ(wintest::childText(w, rmon::kHistViewGraph), "View Table");
    EXPECT_FALSE(wintest::visible(GetDlgItem(w, HistoryCell(0, 0))));
    EXPECT_FALSE(wintest::visible(GetDlgItem(w, rmon::kHistTableBar)));
    EXPECT_TRUE(wintest::visible(GetDlgItem(w, rmon::kHistGraphBar)));
    for (int id = rmon::kHistSeriesFirst; id <= rmon::kHistSeriesLast; ++id)
        EXPECT_TRUE(wintest::visible(GetDlgItem(w, id))) << id;

    gswdll::ShownGraph g;
    ASSERT_TRUE(gswdll::shownGraph(w, g));
    ASSERT_TRUE(g.complete);
    ASSERT_EQ(g.rows, 2);
    EXPECT_EQ(g.values[0], 1.0);
    EXPECT_EQ(g.values[4], 3000000000.0) << "a count past 2^31 is drawn as the count it is";
    EXPECT_DOUBLE_EQ(0.8 * g.height / g.scale, 5e9);

    // Button 127 to utilization, then everything to "Nothing".
    struct Choice {
        int button;
        UINT command;
        const char* text;
    };
    hubwin::clearRecordedMenus();
    hubwin::scriptMenuChoice(604);
    wintest::command(w, 127);
    wintest::pumpUntilIdle();
    ASSERT_EQ(hubwin::recordedMenus().size(), 1u);
    EXPECT_EQ(hubwin::recordedMenus()[0].items,
              (std::vector<std::string>{"Packets", "Octets", "Multicasts", "Broadcasts", "Unicasts", "Utilization",
                                        "Nothing"}));
    EXPECT_EQ(wintest::childText(w, 127), "Utilization");
    ASSERT_TRUE(gswdll::shownGraph(w, g));
    EXPECT_DOUBLE_EQ(g.values[1], 12.05);
    EXPECT_DOUBLE_EQ(g.values[5], 100.0);
    const Choice nothing[] = {{126, 504, "Nothing"}, {127, 504, "Nothing"}, {128, 558, "Nothing"},
                              {129, 558, "Nothing"}};
    for (const Choice& c : nothing) {
        hubwin::scriptMenuChoice(c.command);
        wintest::command(w, c.button);
        wintest::pumpUntilIdle();
        EXPECT_EQ(wintest::childText(w, c.button), c.text);
    }
    ASSERT_TRUE(gswdll::shownGraph(w, g));
    EXPECT_EQ(g.values, std::vector<double>(8, 0.0));
    EXPECT_DOUBLE_EQ(0.8 * g.height / g.scale, 10.0) << "zero lines on an axis from 0 to 10";

    wintest::command(w, rmon::kHistViewGraph);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(gswdll::shownGraph(w, g)) << "the graph is closed";
    EXPECT_EQ(wintest::childText(w, rmon::kHistViewGraph), "View Graph");
    EXPECT_TRUE(wintest::visible(GetDlgItem(w, HistoryCell(0, 0))));
    EXPECT_FALSE(wintest::visible(GetDlgItem(w, 126)));
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST(HistoryAxis, TheMaximumIsThePowerOfTenOrTheHalvingJustAboveTheLargestValue) {
    const struct {
        double top, maximum;
    } cases[] = {{0, 10}, {5, 10}, {7, 10}, {9.99, 10}, {10, 12.5}, {50, 100}, {100, 125}, {120, 125},
                 {126, 250}, {3e9, 5e9}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(rmon::HistoryAxisMaximum(c.top), c.maximum) << c.top;
}

TEST(HistoryStore, AFullStoreDropsItsOldestSample) {
    uint32_t store[3 * 2] = {};
    uint32_t n = 0;
    for (uint32_t i = 1; i <= 5; ++i) {
        const uint32_t sample[2] = {i, i * 10};
        n = rmon::AppendSample(store, n, 3, sample, 2);
    }
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::vector<uint32_t>(store, store + 6), (std::vector<uint32_t>{3, 30, 4, 40, 5, 50}));
}

TEST_F(EtherHistory, AWindowOpenPastNineHundredAndSixtyThreeSamplesKeepsCollecting) {
    ASSERT_TRUE(hub.advanceMs(970000));
    HWND w = open(4);
    ASSERT_NE(w, 0);
    // The first walk takes longer than one pump's patience for answers.
    for (int i = 0; i < 10 && rangeOf(w, rmon::kHistTableBar).high < 965; ++i)
        wintest::pumpUntilIdle();
    EXPECT_EQ(rangeOf(w, rmon::kHistTableBar), (Range{0, 965}));
    ASSERT_TRUE(hub.advanceMs(1000));
    wintest::advance(1000);
    ASSERT_TRUE(wintest::exists(w));
    EXPECT_EQ(rangeOf(w, rmon::kHistTableBar), (Range{0, 966}));
    scroll(w, rmon::kHistTableBar, SB_THUMBPOSITION, 966);
    EXPECT_EQ(wintest::childText(w, HistoryCell(4, 2)), "971");
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(EtherHistory, AProbeThatFallsSilentIsReportedOnceAndTheTimerTakesUpAgain) {
    NoRetries once;
    sampleRowOne(3);
    HWND w = open(1);
    ASSERT_NE(w, 0);
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    wintest::setSocketPatience(100); // no answer is coming
    // The step goes out, it times out and is tried once more, which times
    // out too: one box, and the window keeps what it has.
    for (int i = 0; i < 3; ++i)
        wintest::advance(30000);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Reception Failure.");
    EXPECT_TRUE(wintest::exists(w));
    EXPECT_EQ(wintest::childText(w, HistoryCell(2, 2)), "3") << "the samples stay";
    hub.control("silent off");
    wintest::restoreSocketPatience();
    sampleRowOne(1);
    wintest::advance(30000);
    EXPECT_EQ(wintest::childText(w, HistoryCell(3, 2)), "4");
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

TEST_F(EtherHistory, AnAnsweredStepWithNothingNewEndsTheOutageSoTheNextIsToldAgain) {
    // Row 4 is the table's last: a step with no new sample walks past the
    // end of the table, and that answer ends an outage as a sample does.
    NoRetries once;
    ASSERT_TRUE(hub.advanceMs(3000));
    HWND w = open(4);
    ASSERT_NE(w, 0);
    for (int outage = 1; outage <= 2; ++outage) {
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        wintest::setSocketPatience(100);
        // The engine gives up on a step after its 2 s time-out.
        for (int i = 0; i < 6; ++i)
            wintest::advance(1000);
        EXPECT_EQ(wintest::boxes().size(), size_t(outage)) << "outage " << outage;
        // The step still out times out; the next is answered.
        hub.control("silent off");
        wintest::restoreSocketPatience();
        for (int i = 0; i < 3; ++i)
            wintest::advance(1000);
        EXPECT_EQ(wintest::boxes().size(), size_t(outage)) << "the answered step is no failure";
    }
    EXPECT_EQ(wintest::childText(w, HistoryCell(2, 2)), "3") << "the samples stay";
}

// The window closed while its reception failure box is up (its opener
// closed under it): nothing of the window is used after the box.
TEST_F(EtherHistory, AWindowClosedUnderItsFailureBoxIsNotUsedAfterIt) {
    NoRetries once;
    sampleRowOne(3);
    for (const bool undated : {false, true}) {
        SCOPED_TRACE(undated ? "the sample's date" : "the walk step");
        // Undated: the probe answers the walk but not the sysUpTime get
        // that goes with the command line's community.
        std::strcpy(record.community, undated ? "nobody" : "public");
        int shown = 0;
        wintest::onBox([&](const hubwin::RecordedBox&) {
            ++shown;
            DestroyWindow(wintest::findTopLevel("RMONHistory"));
            return IDOK;
        });
        wintest::setSocketPatience(100); // no answer is coming
        HWND w = open(1);
        ASSERT_NE(w, 0);
        if (!undated) {
            ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        }
        for (int i = 0; i < 3 && wintest::exists(w); ++i)
            wintest::advance(30000);
        wintest::onBox(nullptr);
        hub.control("silent off");
        wintest::restoreSocketPatience();
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(wintest::exists(w));
        wintest::clearBoxes();
    }
}

TEST_F(EtherHistory, ASampleThatCannotBeDatedIsReportedOnceAndTheTimerTriesAgain) {
    // The probe answers the walk, but not the sysUpTime get that goes with
    // the command line's community.
    NoRetries once;
    std::strcpy(record.community, "nobody");
    sampleRowOne(3);
    wintest::setSocketPatience(100); // no answer is coming
    HWND w = open(1);
    ASSERT_NE(w, 0);
    for (int i = 0; i < 10 && wintest::boxes().empty(); ++i)
        wintest::advance(3000);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Reception Failure.");
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, rmon::kHistViewGraph)));
    const size_t steps = walkSteps(hub.record()).size();
    wintest::advanceInSteps(2 * 30000 + 6000, 3000);
    EXPECT_EQ(walkSteps(hub.record()).size(), steps + 2) << "one step an interval, not a window left for dead";
    EXPECT_EQ(wintest::boxes().size(), 1u);
    EXPECT_TRUE(wintest::exists(w));
}

TEST_F(EtherHistory, TwoWindowsInGraphViewEachDrawIntoTheirOwnGraph) {
    sampleRowOne(3); // and 90 samples of row 4
    HWND first = open(1), second = open(4);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    for (HWND w : {first, second})
        wintest::command(w, rmon::kHistViewGraph);
    wintest::pumpUntilIdle();
    gswdll::ShownGraph before, g;
    ASSERT_TRUE(gswdll::shownGraph(second, before));
    ASSERT_EQ(before.rows, 20);
    hubwin::scriptMenuChoice(603);
    wintest::command(first, 126);
    wintest::pumpUntilIdle();
    ASSERT_TRUE(gswdll::shownGraph(first, g));
    ASSERT_EQ(g.rows, 3);
    EXPECT_EQ(g.values[0], 1843200.0) << "octets of 30 s";
    ASSERT_TRUE(gswdll::shownGraph(second, g));
    EXPECT_EQ(g.values, before.values) << "the window opened last keeps its own picture";
    // The second closes in graph view; the first still draws.
    DestroyWindow(second);
    wintest::pumpUntilIdle();
    hubwin::scriptMenuChoice(501);
    wintest::command(first, 126);
    wintest::pumpUntilIdle();
    ASSERT_TRUE(gswdll::shownGraph(first, g));
    EXPECT_EQ(g.values[0], 3600.0);
    EXPECT_TRUE(g.complete);
}

TEST_F(EtherHistory, AStoreThatCannotGrowKeepsItsSamplesAndStopsCollecting) {
    sampleRowOne(51); // the probe keeps the newest 50: samples 2 to 51
    HWND w = open(1);
    ASSERT_NE(w, 0);
    EXPECT_EQ(rangeOf(w, rmon::kHistTableBar), (Range{0, 45}));
    sampleRowOne(1);
    wintest::failNthAllocation(1);
    wintest::advance(30000);
    wintest::failNthAllocation(0);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Memory exhausted - cannot collect more samples");
    EXPECT_EQ(wintest::boxes()[0].caption, "RMON History");
    ASSERT_TRUE(wintest::exists(w)) << "the samples it has stay on screen";
    EXPECT_EQ(rangeOf(w, rmon::kHistTableBar), (Range{0, 45}));
    const size_t steps = walkSteps(hub.record()).size();
    sampleRowOne(1);
    wintest::advance(30000);
    EXPECT_EQ(walkSteps(hub.record()).size(), steps) << "no more steps";
}

TEST_F(EtherHistory, AnAllocationFailingAnywhereInCreationLeavesNoBlockBehind) {
    sampleRowOne(3);
    const size_t blocks = hubwin::liveGlobalBlocks();
    for (int nth = 1; nth <= 6; ++nth) {
        SCOPED_TRACE(nth);
        wintest::clearBoxes();
        wintest::failNthAllocation(nth);
        HWND w = open(1);
        wintest::failNthAllocation(0);
        // A window that could not get its sample store closes itself.
        if (w && wintest::exists(w))
            DestroyWindow(w);
        EXPECT_EQ(wintest::findTopLevel("RMONHistory"), 0) << "no half-made window";
        wintest::pumpUntilIdle();
        EXPECT_EQ(hubwin::liveGlobalBlocks(), blocks);
    }
}

// The history list's View opens this window for an Ethernet interface.
TEST_F(EtherHistory, TheListsViewOpensTheSamplesOfTheSelectedRow) {
    sampleRowOne(3);
    HWND list = rmon::CreateHistoryListWindow(0, rmon::g_instance, 1, 10, 60, &record);
    ASSERT_NE(list, 0);
    ShowWindow(list, SW_SHOW);
    wintest::pumpUntilIdle();
    wintest::advance(10000); // the list's uptime poll
    SendDlgItemMessage(list, 1, LB_SETCURSEL, 0, 0);
    wintest::command(list, 8);
    wintest::pumpUntilIdle();
    HWND w = wintest::findTopLevel("RMONHistory");
    ASSERT_NE(w, 0);
    EXPECT_TRUE(wintest::visible(w));
    EXPECT_EQ(wintest::childText(w, HistoryCell(2, 2)), "3");
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(EtherHistory, TheGraphPictureIsWritten) {
    // Twenty samples of a busy afternoon: bursts of broadcasts and
    // collisions on top of the steady traffic.
    for (int i = 0; i < 20; ++i) {
        const int wave = (i * 7) % 10;
        hub.control("burst 1 pkts " + std::to_string(800 * wave));
        hub.control("burst 1 broadcast " + std::to_string(150 * ((i * 3) % 7)));
        hub.control("burst 1 collisions " + std::to_string(40 * (wave % 4)));
        sampleRowOne(1);
    }
    HWND w = open(1);
    ASSERT_NE(w, 0);
    wintest::command(w, rmon::kHistViewGraph);
    wintest::pumpUntilIdle();
    const testkit::TempDir dir("hist_picture");
    const std::string file = dir.file("rmon-history-graph.png");
    ASSERT_TRUE(hubwin::saveWindowPng(w, file));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    EXPECT_TRUE(wintest::textsFit(w));
    if (const char* docs = std::getenv("HUBDESK_DOCS_DIR"))
        EXPECT_TRUE(hubwin::saveWindowPng(w, std::string(docs) + "/rmon-history-graph.png"));
}

} // namespace
