// The token ring history window against the simulated hub: reached from
// the history list's View when the interface's type reads 9 at that
// moment, its MAC-layer samples in the table and the graph, and the series
// its menus offer.
#include "historytest.h"

#include <gswread.h>

#include <algorithm>
#include <string>
#include <vector>

#include "historywin.h"
#include "rmon.h"

namespace {

using rmon::HistoryCell;

// Interface 3 is a ring; row 3 samples it every 30 s.
const char kScenario[] =
    "community name=public access=read\n"
    "community name=private access=write\n"
    "interface index=1 descr=\"Segment 1\" type=6 mac=00-00-81-00-00-01 pkts=120 octets=61440\n"
    "interface index=3 descr=\"Token ring 1\" type=9 mtu=4464 speed=16000000 mac=00-00-81-10-00-03 pkts=60 "
    "octets=48000 macoctets=1200 macpkts=30 purgeevents=1 lineerrors=2 bursterrors=1\n"
    "component id=2 type=6 admin=3 descr=\"RMON probe\" ro=public rw=private\n"
    "history index=1 source=1 buckets=50 interval=30 owner=monitor\n"
    "history index=3 source=3 buckets=50 interval=30 owner=ringwatch\n";

class TokenRingHistory : public historytest::HubFixture {
protected:
    void SetUp() override {
        startHub(kScenario, 3, "Token ring 1");
        ASSERT_TRUE(hub.advanceMs(4 * 30000));
    }
    // The list of interface 3, opened while the record still called it an
    // Ethernet interface; View on its one row with the type read then.
    HWND viewRowThree(uint16_t typeAtView) {
        record.slots[2].ifType = 6;
        HWND list = rmon::CreateHistoryListWindow(0, rmon::g_instance, 3, 10, 60, &record);
        if (!list)
            return 0;
        ShowWindow(list, SW_SHOW);
        wintest::pumpUntilIdle();
        record.slots[2].ifType = typeAtView;
        SendDlgItemMessage(list, 1, LB_SETCURSEL, 0, 0);
        wintest::command(list, 8);
        wintest::pumpUntilIdle();
        return list;
    }
};

TEST_F(TokenRingHistory, ViewOpensTheRingWindowOnlyWhenTheTypeReadsNineAtThatMoment) {
    ASSERT_NE(viewRowThree(6), 0);
    EXPECT_NE(wintest::findTopLevel("RMONHistory"), 0);
    EXPECT_EQ(wintest::findTopLevel("RMONTRHistory"), 0);
    // The Ethernet window finds no Ethernet samples of a ring's row.
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "First sample not yet completed");
    wintest::clearBoxes();
    for (HWND w : wintest::topLevelWindows())
        DestroyWindow(w);
    wintest::pumpUntilIdle();

    ASSERT_NE(viewRowThree(9), 0);
    EXPECT_EQ(wintest::findTopLevel("RMONHistory"), 0);
    HWND w = wintest::findTopLevel("RMONTRHistory");
    ASSERT_NE(w, 0);
    EXPECT_EQ(wintest::text(w), "RMON Token Ring History");
    EXPECT_EQ(wintest::childText(w, rmon::kHistOwner), "ringwatch");
    EXPECT_EQ(wintest::childText(w, 6), "Sample Index:");
    EXPECT_EQ(wintest::childText(w, 18), "Burst Errs:");
    // Four samples, each of 30 s of the ring's MAC-layer traffic.
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(wintest::childText(w, HistoryCell(c, 2)), std::to_string(c + 1));
        EXPECT_EQ(wintest::childText(w, HistoryCell(c, 4)), "36000") << "octets";
        EXPECT_EQ(wintest::childText(w, HistoryCell(c, 5)), "900") << "packets";
        EXPECT_EQ(wintest::childText(w, HistoryCell(c, 6)), "30") << "ring purges";
        EXPECT_EQ(wintest::childText(w, HistoryCell(c, 13)), "60") << "line errors";
        EXPECT_EQ(wintest::childText(w, HistoryCell(c, 15)), "30") << "burst errors";
    }
    EXPECT_EQ(wintest::childText(w, HistoryCell(4, 2)), "");
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(TokenRingHistory, OnlySeriesOfTheRingAreTakenAndTheGraphNeverFreezes) {
    ASSERT_NE(viewRowThree(9), 0);
    HWND w = wintest::findTopLevel("RMONTRHistory");
    ASSERT_NE(w, 0);
    const char* initial[] = {"Packets", "Octets", "Nothing", "Nothing"};
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(wintest::childText(w, rmon::kHistSeriesFirst + b), initial[b]);
    wintest::command(w, rmon::kHistViewGraph);
    wintest::pumpUntilIdle();
    gswdll::ShownGraph g;
    ASSERT_TRUE(gswdll::shownGraph(w, g));
    ASSERT_TRUE(g.complete);
    ASSERT_EQ(g.rows, 4);
    EXPECT_EQ(g.values[0], 900.0);
    EXPECT_EQ(g.values[1], 36000.0);
    EXPECT_NE(std::find(g.labels.begin(), g.labels.end(), "RMON Token Ring History Graph"), g.labels.end());

    // An Ethernet command reaching the window (Broadcasts) is not taken:
    // the button and the graph stay. A ring series is.
    struct Choice {
        UINT command;
        bool fromMenu;
        const char* text;
        double second; // button 127's value in the first row afterwards
    };
    const Choice choices[] = {{600, false, "Octets", 36000.0}, {609, true, "Drop Events", 0.0},
                              {603, true, "Octets", 36000.0}};
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.command);
        hubwin::clearRecordedMenus();
        hubwin::scriptMenuChoice(c.fromMenu ? c.command : 0);
        wintest::command(w, 127);
        wintest::pumpUntilIdle();
        ASSERT_EQ(hubwin::recordedMenus().size(), 1u);
        if (!c.fromMenu)
            wintest::menuCommand(w, int(c.command));
        wintest::pumpUntilIdle();
        EXPECT_EQ(wintest::childText(w, 127), c.text);
        ASSERT_TRUE(gswdll::shownGraph(w, g));
        EXPECT_TRUE(g.complete);
        EXPECT_EQ(g.values[1], c.second);
    }
    hubwin::scriptMenuChoice(610);
    wintest::command(w, 128);
    wintest::pumpUntilIdle();
    EXPECT_EQ(hubwin::recordedMenus().back().items,
              (std::vector<std::string>{"Ring Purges", "Beacons", "Claim Tokens", "Naun Changes", "Line Errors",
                                        "Internal Errors", "Burst Errors", "Nothing"}));
    EXPECT_EQ(wintest::childText(w, 128), "Ring Purges");
    EXPECT_TRUE(wintest::boxes().empty());
}

} // namespace
