// The performance graph and its two breakdowns, opened as ORLN opens them
// on the simulated module: at every level each shows what the simulator
// counts, asks with its network's community (the clock with the
// device's), says once that the device stopped answering and stays
// usable; the breakdowns outlive the graph.
#include <handylib.h>
#include <mibnames.h>
#include <widgread.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "graphscale.h"
#include "host.h"

namespace k4test {
namespace {

// Children of the graph.
constexpr int kLoadLabel = 3, kProtocolButton = 7, kDetailButton = 8, kCancelButton = 10, kGraph = 11;
constexpr int kFramesAverage = 13, kFramesPeak = 17, kFramesPeakTime = 21, kLoadAverage = 12;
constexpr WORD kFrameSeries = 2, kLoadSeries = 6;

// "1.3.6.1...." of a MIB name and an instance.
std::string oidOf(const char* name, const std::vector<uint32_t>& instance) {
    hubsnmp::MibObject o;
    EXPECT_TRUE(hubsnmp::resolveName(name, o)) << name;
    std::string s;
    for (uint32_t a : o.oid)
        s += (s.empty() ? "" : ".") + std::to_string(a);
    if (instance.empty())
        s += ".0";
    for (uint32_t a : instance)
        s += "." + std::to_string(a);
    return s;
}

// The number at the end of a value the snmp tools print.
uint32_t numberIn(const std::string& value) {
    size_t at = value.find_last_of(' ');
    return uint32_t(std::strtoul(value.c_str() + (at == std::string::npos ? 0 : at + 1), nullptr, 10));
}

std::vector<uint32_t> instanceOf(const Call& c) {
    if (c.level == 1)
        return {uint32_t(c.board)};
    if (c.level == 2)
        return {uint32_t(c.board), uint32_t(c.port)};
    return {};
}

// The objects of a level, by the names the windows ask for.
const char* packetsOf(int level) {
    return level == 2 ? "rptrPortPktStatsPackets" : level == 1 ? "rptrPortGrpPktStatsPkts" : "rptrPktStatsPackets";
}

class PerfGraphTest : public Kvar4Host {
protected:
    uint32_t counter(const Call& c, const char* name) {
        return numberIn(hub.value(oidOf(name, instanceOf(c)), communityOf(c.communityIndex)));
    }
    std::vector<LONG> points(HWND graph, WORD series) {
        widglib::ShownGraph g;
        EXPECT_TRUE(widglib::shownGraph(wintest::child(graph, kGraph), g));
        const widglib::ShownSeries* s = g.find(series);
        return s ? s->points : std::vector<LONG>{};
    }
    // The GetRequests the hub received for an object, and how many of them
    // came with `community`.
    // (Only what came after `mark`, a length of the record.)
    std::pair<size_t, size_t> asked(const std::string& oid, const std::string& community, size_t mark = 0) {
        size_t all = 0, with = 0;
        std::istringstream in(hub.record().substr(mark));
        for (std::string line; std::getline(in, line);)
            if (line.find(" received ") != std::string::npos && line.find(" GetRequest ") != std::string::npos && line.find(" " + oid + "=") != std::string::npos) {
                ++all;
                with += line.find(" community=\"" + community + "\" ") != std::string::npos;
            }
        return {all, with};
    }
};

TEST_F(PerfGraphTest, AtEveryLevelTheGraphPlotsTheCountersOfItsNetwork) {
    for (const Call& c : callsOf(kPerfGraph)) {
        SCOPED_TRACE(testing::Message() << c.menu << " " << c.prefix << " board " << c.board);
        const uint32_t before = counter(c, packetsOf(c.level));
        const size_t mark = hub.record().size();
        HWND graph = open(c);
        ASSERT_TRUE(graph);
        EXPECT_EQ(wintest::text(graph), std::string(c.prefix) + " Performance Graph");
        EXPECT_EQ(GetParent(graph), GetParent(host));
        for (int i = 0; i < 3; ++i)
            advance(2000);
        const uint32_t after = counter(c, packetsOf(c.level));
        ASSERT_GT(after, before);
        // Frames every two seconds since the window opened, and the peak
        // at this steady traffic the same.
        const uint32_t perTwoSeconds = (after - before) / 3;
        EXPECT_EQ(wintest::childText(graph, kFramesAverage), std::to_string(perTwoSeconds));
        EXPECT_EQ(wintest::childText(graph, kFramesPeak), std::to_string(perTwoSeconds));
        EXPECT_EQ(wintest::childText(graph, kFramesPeakTime), "09:30:15 12/27/26");
        // One point a poll, at the frames' rate per second.
        const LONG position = ScaleGraphValue(perTwoSeconds / 2, 1.0);
        EXPECT_EQ(points(graph, kFrameSeries), std::vector<LONG>(3, position));
        EXPECT_EQ(points(graph, kLoadSeries).size(), 3u);
        // The counters with the network's community, the clock with the
        // device's.
        auto counters = asked(oidOf(packetsOf(c.level), instanceOf(c)), communityOf(c.communityIndex), mark);
        EXPECT_GE(counters.first, 4u);
        EXPECT_EQ(counters.second, counters.first);
        auto clock = asked(oidOf("deviceTime", {}), kDeviceCommunity, mark);
        EXPECT_GE(clock.first, 1u);
        EXPECT_EQ(clock.second, clock.first);
        DestroyWindow(graph);
        wintest::pumpUntilIdle();
    }
}

TEST_F(PerfGraphTest, TheClockPolledMoreOftenMovesNoStatistics) {
    // The continuous time request completes between the counter polls.
    setenv("HUBDESK_POLLINTERVAL", "0.7", 1);
    hubsnmp::reloadSettings();
    const Call c = callsOf(kPerfGraph)[0];
    const uint32_t before = counter(c, packetsOf(0));
    HWND graph = open(c);
    ASSERT_TRUE(graph);
    for (int i = 0; i < 6; ++i)
        advance(1000);
    unsetenv("HUBDESK_POLLINTERVAL");
    hubsnmp::reloadSettings();
    const uint32_t perTwoSeconds = (counter(c, packetsOf(0)) - before) / 3;
    EXPECT_EQ(wintest::childText(graph, kFramesAverage), std::to_string(perTwoSeconds));
    EXPECT_EQ(wintest::childText(graph, kFramesPeak), std::to_string(perTwoSeconds));
}

// One of the graph's two requests fails at every poll while the other
// answers: the failure is told once, not again after each answer of the
// other request.
TEST_F(PerfGraphTest, ARequestThatKeepsFailingIsToldOnceWhileTheOtherAnswers) {
    const struct {
        const char* what;
        Call call;
        const char* ignored; // an object the hub leaves unanswered, or none
    } cases[] = {
        // Slot 1, the module itself, has no repeater counters: noSuchName.
        {"a board without counters", {"board graph", kPerfGraph, 20, 20, 1, 0, 1, 3, "ORLN Board"}, nullptr},
        {"a device whose clock does not answer", callsOf(kPerfGraph)[0], "deviceTime"},
    };
    testkit::NoRetries noRetries;
    setenv("HUBDESK_POLLINTERVAL", "0.7", 1);
    hubsnmp::reloadSettings();
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        wintest::clearBoxes();
        if (t.ignored)
            ASSERT_NE(hub.control("ignore " + oidOf(t.ignored, {})).find("ok"), std::string::npos);
        wintest::setSocketPatience(100);
        HWND graph = open(t.call);
        ASSERT_TRUE(graph);
        for (int i = 0; i < 6; ++i)
            advance(1000);
        wintest::restoreSocketPatience();
        EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Reception Failure."});
        if (t.ignored)
            ASSERT_NE(hub.control("ignore none").find("ok"), std::string::npos);
        DestroyWindow(graph);
        wintest::pumpUntilIdle();
    }
    unsetenv("HUBDESK_POLLINTERVAL");
    hubsnmp::reloadSettings();
}

TEST_F(PerfGraphTest, ActiveUsersArePlottedAsTheirCount) {
    const Call c = callsOf(kPerfGraph)[3]; // board A
    ASSERT_EQ(c.level, 1);
    HWND graph = open(c);
    ASSERT_TRUE(graph);
    wintest::menuCommand(graph, 503);
    EXPECT_EQ(wintest::childText(graph, kLoadLabel), "Active Users");
    for (int i = 0; i < 3; ++i)
        advance(2000);
    const uint32_t users = counter(c, "rptrPortGrpSrcAddrActiveUsers");
    ASSERT_GT(users, 0u);
    EXPECT_EQ(points(graph, kLoadSeries), std::vector<LONG>(2, ScaleGraphValue(users, 1.0)));
    EXPECT_EQ(wintest::childText(graph, kLoadAverage), std::to_string(users));
}

TEST_F(PerfGraphTest, ASilentDeviceIsReportedOncePerOutageAndTheWindowsStayUsable) {
    testkit::NoRetries noRetries;
    HWND graph = open(callsOf(kPerfGraph)[0]);
    ASSERT_TRUE(graph);
    wintest::command(graph, kDetailButton);
    wintest::command(graph, kProtocolButton);
    advance(2000);
    HWND detail = wintest::findTopLevel("KVar4_Detailgraph"), protocol = wintest::findTopLevel("KVar4_Protocol");
    ASSERT_TRUE(detail && protocol);
    wintest::clearBoxes();
    auto boxesOf = [](HWND owner) {
        size_t n = 0;
        for (const hubwin::RecordedBox& b : wintest::boxes())
            if (b.owner == owner && b.text == "Reception Failure.")
                ++n;
        return n;
    };
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    wintest::setSocketPatience(100);
    for (int i = 0; i < 5; ++i)
        advance(2000);
    // One box a window, whatever the number of failed polls and requests.
    EXPECT_EQ(wintest::boxes().size(), 3u);
    for (HWND w : {graph, detail, protocol})
        EXPECT_EQ(boxesOf(w), 1u) << wintest::text(w);
    ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
    wintest::restoreSocketPatience();
    advance(2000);
    advance(2000);
    // Answers again: the graph goes on, and a new outage is told again.
    EXPECT_EQ(wintest::boxes().size(), 3u);
    wintest::menuCommand(graph, 552);
    EXPECT_EQ(wintest::childText(graph, 5), "Collisions");
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    wintest::setSocketPatience(100);
    for (int i = 0; i < 5; ++i)
        advance(2000);
    wintest::restoreSocketPatience();
    for (HWND w : {graph, detail, protocol})
        EXPECT_EQ(boxesOf(w), 2u) << wintest::text(w);
    for (HWND w : {graph, detail, protocol}) {
        wintest::command(w, w == graph ? kCancelButton : w == detail ? 3 : 2);
        wintest::pumpUntilIdle();
        EXPECT_FALSE(wintest::exists(w));
    }
}

TEST_F(PerfGraphTest, EachTraceButtonHasItsMenu) {
    struct Menu {
        const char* name;
        std::vector<UINT> commands;
    };
    const Menu menus[] = {{"PopPkts", {502, 503, 504}},
                          {"PopFrms", {511, 512}},
                          {"PopErs", {551, 552, 553, 554, 555, 556, 557, 558}}};
    for (const Menu& m : menus) {
        HMENU popup = HANDYLOADPOPUPMENU(library, m.name);
        ASSERT_TRUE(popup) << m.name;
        std::vector<UINT> ids;
        for (int i = 0; i < GetMenuItemCount(popup); ++i)
            ids.push_back(GetMenuItemID(popup, i));
        EXPECT_EQ(ids, m.commands) << m.name;
        DestroyMenu(popup);
    }
}

TEST_F(PerfGraphTest, TheBreakdownsShowTheCountersAndOutliveTheGraph) {
    const Call c = callsOf(kPerfGraph)[4]; // port 1 of board A
    ASSERT_EQ(c.level, 2);
    HWND graph = open(c);
    ASSERT_TRUE(graph);
    wintest::command(graph, kDetailButton);
    wintest::command(graph, kDetailButton);
    wintest::command(graph, kProtocolButton);
    wintest::pumpUntilIdle();
    std::vector<HWND> details, protocols;
    for (HWND w : wintest::topLevelWindows()) {
        if (wintest::className(w) == "KVar4_Detailgraph")
            details.push_back(w);
        if (wintest::className(w) == "KVar4_Protocol")
            protocols.push_back(w);
    }
    ASSERT_EQ(details.size(), 2u) << "each press opens one";
    ASSERT_EQ(protocols.size(), 1u);
    HWND detail = details[0], protocol = protocols[0];
    EXPECT_EQ(wintest::text(detail), "Detail Breakdown");
    EXPECT_EQ(wintest::text(protocol), "Protocol Frame Breakdown");
    EXPECT_TRUE(wintest::visible(detail));
    EXPECT_TRUE(wintest::visible(wintest::child(detail, 16)));
    // The graph closes; the breakdowns go on polling.
    DestroyWindow(graph);
    advance(2000);
    advance(2000);
    ASSERT_TRUE(wintest::exists(detail));
    ASSERT_TRUE(wintest::exists(protocol));
    struct Shown {
        HWND window;
        int item;
        const char* object;
    };
    const Shown shown[] = {
        {detail, 16, "rptrPortPktStatsPackets"},    {detail, 17, "rptrPortPktStatsErrors"},
        {detail, 18, "rptrPortPktStatsColls"},      {detail, 24, "rptrPortPktStatsAlign"},
        {detail, 25, "rptrPortPktStatsCRC"},        {detail, 26, "rptrPortFrameSzRunt"},
        {protocol, 18, "rptrPortFrameSzRunt"},      {protocol, 19, "rptrPortFrameSz64To127"},
        {protocol, 34, "rptrPortProtocolIP"},       {protocol, 38, "rptrPortProtocolNovell"},
        {protocol, 46, "rptrPortPktStatsMulticasts"}, {protocol, 48, "rptrPortPktStatsBroadcasts"},
    };
    for (const Shown& s : shown)
        EXPECT_EQ(wintest::childText(s.window, s.item), std::to_string(counter(c, s.object))) << s.object;
    const uint32_t packets = counter(c, "rptrPortPktStatsPackets"), errors = counter(c, "rptrPortPktStatsErrors"),
                   colls = counter(c, "rptrPortPktStatsColls"),
                   mcast = counter(c, "rptrPortPktStatsMulticasts"),
                   bcast = counter(c, "rptrPortPktStatsBroadcasts");
    const uint32_t unicast = packets - (mcast + errors + bcast);
    EXPECT_EQ(wintest::childText(protocol, 47), std::to_string(unicast));
    widglib::ShownPie frames, addresses;
    ASSERT_TRUE(widglib::shownPie(wintest::child(detail, 8), frames));
    const double total = double(packets) + errors;
    EXPECT_EQ(frames.slices[0].value, DWORD(packets / total * 100));
    EXPECT_EQ(frames.slices[1].value, DWORD(errors / total * 100));
    EXPECT_EQ(frames.slices[3].value, DWORD(colls / total * 100));
    EXPECT_EQ(frames.slices[0].colour, COLORREF(0x00FF00));
    ASSERT_TRUE(widglib::shownPie(wintest::child(protocol, 9), addresses));
    const double kinds = double(mcast) + unicast + bcast;
    EXPECT_EQ(addresses.slices[1].value, DWORD(unicast / kinds * 100));
    // Both ask with the network's community.
    auto asks = asked(oidOf("rptrPortProtocolIP", instanceOf(c)), communityOf(c.communityIndex));
    EXPECT_GE(asks.first, 2u);
    EXPECT_EQ(asks.second, asks.first);
}

TEST_F(PerfGraphTest, ACallerWithoutAReferenceOpensNoGraph) {
    HWND stranger = CreateWindow("K4TestHost", "no reference", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0,
                                 GetModuleHandle(nullptr), nullptr);
    ASSERT_TRUE(stranger);
    wintest::clearBoxes();
    HWND graph = open(callsOf(kPerfGraph)[0], stranger);
    EXPECT_EQ(graph, HWND(0));
    ASSERT_EQ(wintest::boxes().size(), 2u) << "the window's text, then QVALINK's";
    EXPECT_EQ(wintest::boxTexts()[0], "Can't Create Window");
    EXPECT_EQ(wintest::lastBox()->caption, "ORLN Net A Performance Graph");
    EXPECT_EQ(wintest::findTopLevel(kvar4::kPerfGraphClass), HWND(0));
    DestroyWindow(stranger);
    // A level the library does not know opens nothing either.
    Call odd = callsOf(kPerfGraph)[0];
    odd.level = 3;
    wintest::clearBoxes();
    EXPECT_EQ(open(odd), HWND(0));
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>({"Can't Create Window"}));
}

TEST_F(PerfGraphTest, AtEveryLevelTheBreakdownsShowTheSimulatorsCounts) {
    // Items of each window and the object each shows, at device, board
    // and port level.
    struct Item {
        bool protocol;
        int id;
        const char* object[3];
    };
    const Item items[] = {
        {false, 16, {"rptrPktStatsPackets", "rptrPortGrpPktStatsPkts", "rptrPortPktStatsPackets"}},
        {false, 17, {"rptrPktStatsErrors", "rptrPortGrpPktStatsErrors", "rptrPortPktStatsErrors"}},
        {false, 27, {"rptrFrameSzGiant", "rptrPortGrpFrameSzGiant", "rptrPortFrameSzGiant"}},
        {true, 23, {"rptrFrameSz1024To1518", "rptrPortGrpFrameSz1024To1518", "rptrPortFrameSz1024To1518"}},
        {true, 34, {"rptrProtocolsIP", "rptrPortGrpProtocolIP", "rptrPortProtocolIP"}},
        {true, 42, {"rptrProtocolsOther", "rptrPortGrpProtocolOther", "rptrPortProtocolOther"}},
        {true, 48, {"rptrPktStatsBroadcasts", "rptrPortGrpPktStatsBroadcasts", "rptrPortPktStatsBroadcasts"}},
    };
    for (int row : {0, 3, 4}) { // network A, board A, a port of board A
        const Call c = callsOf(kPerfGraph)[size_t(row)];
        SCOPED_TRACE(c.menu);
        HWND graph = open(c);
        ASSERT_TRUE(graph);
        wintest::command(graph, kDetailButton);
        wintest::command(graph, kProtocolButton);
        advance(2000);
        HWND detail = wintest::findTopLevel("KVar4_Detailgraph"), protocol = wintest::findTopLevel("KVar4_Protocol");
        ASSERT_TRUE(detail && protocol);
        EXPECT_EQ(int(LOWORD(wintest::style(detail))), c.level) << "the level in the style";
        for (const Item& i : items)
            EXPECT_EQ(wintest::childText(i.protocol ? protocol : detail, i.id),
                      std::to_string(counter(c, i.object[c.level])))
                << i.object[c.level];
        const char* const packets[] = {"rptrPktStatsPackets", "rptrPortGrpPktStatsPkts", "rptrPortPktStatsPackets"};
        const char* const errors[] = {"rptrPktStatsErrors", "rptrPortGrpPktStatsErrors", "rptrPortPktStatsErrors"};
        const char* const mcasts[] = {"rptrPktStatsMulticasts", "rptrPortGrpPktStatsMulticasts",
                                      "rptrPortPktStatsMulticasts"};
        const char* const bcasts[] = {"rptrPktStatsBroadcasts", "rptrPortGrpPktStatsBroadcasts",
                                      "rptrPortPktStatsBroadcasts"};
        const uint32_t unicast = counter(c, packets[c.level]) - counter(c, errors[c.level]) -
                                 counter(c, mcasts[c.level]) - counter(c, bcasts[c.level]);
        EXPECT_EQ(wintest::childText(protocol, 47), std::to_string(unicast));
        for (HWND w : {graph, detail, protocol})
            DestroyWindow(w);
        wintest::pumpUntilIdle();
    }
}

// The breakdowns' shares, from counts handed to them as the engine hands
// its values (between two polls, which would bring the simulator's).
TEST_F(PerfGraphTest, TheBreakdownsShareTheirCountsSafely) {
    HWND graph = open(callsOf(kPerfGraph)[4]); // a port
    ASSERT_TRUE(graph);
    wintest::command(graph, kDetailButton);
    wintest::command(graph, kProtocolButton);
    wintest::pumpUntilIdle();
    HWND detail = wintest::findTopLevel("KVar4_Detailgraph"), protocol = wintest::findTopLevel("KVar4_Protocol");
    ASSERT_TRUE(detail && protocol);
    constexpr UINT kValue = 2029, kComplete = 2026;
    auto give = [](HWND w, WPARAM attr, uint32_t v) { wintest::send(w, kValue, attr, LPARAM(&v)); };
    auto slices = [](HWND w, int pie) {
        widglib::ShownPie p;
        EXPECT_TRUE(widglib::shownPie(wintest::child(w, pie), p));
        std::vector<DWORD> v;
        for (const widglib::ShownSlice& s : p.slices)
            v.push_back(s.value);
        return v;
    };
    // Port attributes: 1 packets, 3 collisions, 4 errors, 5 alignment,
    // 6 CRC, 7 out-of-window, 8 runts, 9 giants.
    give(detail, 1, 900);
    give(detail, 4, 100);
    give(detail, 3, 50);
    give(detail, 5, 60);
    give(detail, 6, 40);
    for (WPARAM other : {7, 8, 9})
        give(detail, other, 0);
    wintest::send(detail, kComplete, 3);
    EXPECT_EQ(wintest::childText(detail, 16), "900");
    std::vector<DWORD> frames = slices(detail, 8), errors = slices(detail, 9);
    EXPECT_EQ(frames[0], 90u);
    EXPECT_EQ(frames[1], 10u);
    EXPECT_EQ(frames[3], 5u);
    EXPECT_EQ(errors[0], 60u) << "alignment";
    EXPECT_EQ(errors[1], 40u) << "CRC";
    // A count of 0 leaves its slice as it was.
    give(detail, 3, 0);
    wintest::send(detail, kComplete, 3);
    EXPECT_EQ(slices(detail, 8)[3], 5u);
    // Near the counters' limit the total does not wrap.
    give(detail, 1, 0xFFFFFFF0u);
    give(detail, 4, 0x20);
    wintest::send(detail, kComplete, 3);
    EXPECT_EQ(slices(detail, 8)[0], 99u);
    // More collisions than frames fill the slice, no more.
    give(detail, 1, 10);
    give(detail, 4, 10);
    give(detail, 3, 1000);
    wintest::send(detail, kComplete, 3);
    EXPECT_EQ(slices(detail, 8)[3], 100u);

    // Port attributes: 11 multicasts, 10 broadcasts, 12 unicast (the
    // composite, a double).
    auto unicast = [&](double v) { wintest::send(protocol, kValue, 12, LPARAM(&v)); };
    give(protocol, 11, 100);
    give(protocol, 10, 50);
    unicast(840.0); // 1000 packets less 100, 50 and 10 errors
    wintest::send(protocol, kComplete, 3);
    EXPECT_EQ(wintest::childText(protocol, 47), "840");
    std::vector<DWORD> addresses = slices(protocol, 9);
    EXPECT_EQ(addresses, std::vector<DWORD>({10, 84, 5}));
    // More errors than packets: no unicast at all, not a wrapped count.
    unicast(-60.0);
    wintest::send(protocol, kComplete, 3);
    EXPECT_EQ(wintest::childText(protocol, 47), "0");
    EXPECT_EQ(slices(protocol, 9)[1], 84u) << "a count of 0 leaves its slice";
}

// Short of memory for any of its blocks, a window is not made, says so
// and leaves nothing behind; the graph that opens a breakdown stays.
TEST_F(PerfGraphTest, AWindowWithoutItsBlocksIsNotMade) {
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        wintest::clearBoxes();
        wintest::failNthAllocation(nth);
        HWND graph = open(callsOf(kPerfGraph)[0]);
        wintest::failNthAllocation(0);
        EXPECT_EQ(graph, HWND(0));
        EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>({"Can't Create Window"}));
        EXPECT_EQ(wintest::findTopLevel(kvar4::kPerfGraphClass), HWND(0));
    }
    HWND graph = open(callsOf(kPerfGraph)[0]);
    ASSERT_TRUE(graph);
    struct Case {
        int button;
        int blocks;
        const char* cls;
        const char* failure;
    };
    const Case cases[] = {{kDetailButton, 1, "KVar4_Detailgraph", "Can't Create Window"},
                          {kProtocolButton, 3, "KVar4_Protocol", "Can't Create Protocol Window"}};
    for (const Case& c : cases)
        for (int nth = 1; nth <= c.blocks; ++nth) {
            SCOPED_TRACE(testing::Message() << c.cls << " " << nth);
            wintest::clearBoxes();
            wintest::failNthAllocation(nth);
            wintest::command(graph, c.button);
            wintest::failNthAllocation(0);
            wintest::pumpUntilIdle();
            EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>({c.failure}));
            EXPECT_EQ(wintest::findTopLevel(c.cls), HWND(0));
        }
    EXPECT_TRUE(wintest::exists(graph));
    advance(2000);
    EXPECT_EQ(points(graph, kFrameSeries).size(), 1u) << "the graph goes on";
}

// A device clock text longer than its 8 characters is cut to them.
TEST_F(PerfGraphTest, AnOverlongDeviceTimeIsCutToItsField) {
    HWND graph = open(callsOf(kPerfGraph)[0]);
    ASSERT_TRUE(graph);
    advance(2000);
    advance(2000);
    // Between two polls: the device's texts, then a burst of frames.
    session.clock().advance(2000);
    auto text = [&](WPARAM attr, const std::string& t) {
        std::vector<uint8_t> v(2 + t.size());
        v[0] = uint8_t(t.size());
        v[1] = uint8_t(t.size() >> 8);
        std::copy(t.begin(), t.end(), v.begin() + 2);
        wintest::send(graph, 2029, attr, LPARAM(v.data()));
    };
    text(1, std::string(40, '1'));
    text(2, "12272699999999999999");
    uint32_t frames = counter(callsOf(kPerfGraph)[0], "rptrPktStatsPackets") + 100000;
    wintest::send(graph, 2029, 23, LPARAM(&frames));
    wintest::send(graph, 2026, 1);
    // Kept to 8 characters each, shown as the time and date they begin with.
    EXPECT_EQ(wintest::childText(graph, kFramesPeakTime), "11:11:11 12/27/26");
}

TEST_F(PerfGraphTest, APictureOfTheGraphOfAPort) {
    HWND graph = open(callsOf(kPerfGraph)[4]);
    ASSERT_TRUE(graph);
    for (int i = 0; i < 70; ++i)
        advance(2000);
    picture(graph, "kvar4-perfgraph.png");
    if (const char* where = std::getenv("K4_LOOK_DIR")) {
        wintest::command(graph, kDetailButton);
        wintest::command(graph, kProtocolButton);
        advance(2000);
        hubwin::saveWindowPng(wintest::findTopLevel("KVar4_Detailgraph"), std::string(where) + "/detail.png");
        hubwin::saveWindowPng(wintest::findTopLevel("KVar4_Protocol"), std::string(where) + "/protocol.png");
    }
}

} // namespace
} // namespace k4test
