// The performance graph against the simulated module: the whole bridge's
// graph and a port's, opened through the library's create function as the
// status window opens them (with the status window's community), their
// values checked against snmpget of the same hub, their requests in its
// PDU log, a port that fails during a sweep, the trace choice, Detail and
// Help.
#include <handylib.h>
#include <hubwin.h>
#include <snmpcore.h>
#include <widgread.h>
#include <winmenu.h>

#include <cmath>
#include <string>
#include <vector>

#include "internal.h"
#include "status.h"
#include "xewvqmtest.h"

namespace xewtest {
namespace {

constexpr int kGraphControl = 11, kDetailButton = 8, kHelpButton = 9, kCancelButton = 10;
constexpr int kTraceButton0 = 3, kAverage0 = 12, kPeak0 = 16, kPeakTime0 = 20;
constexpr WORD kSeries[4] = {6, 8, 4, 2};
constexpr uint32_t kTickMs = 5000;  // HandyLib's polling interval

// Where a rate per second stands on the graph's value axis.
LONG ScaleGraphValue(uint32_t rate) { return rate ? LONG((std::log10(double(rate)) + 1.0) * 100.0) : 0; }

// The library's create function of the graph, internal to it (reached by
// its symbol): instance, parent, x, y, port, level, ports, IPv4 address,
// community.
using GraphCreate = HWND (*)(HINSTANCE, HWND, int, int, int, int, int, const void*, const char*);

class XewGraph : public XewTest {
protected:
    GraphCreate createFunction() {
        return internalFunction<GraphCreate>(library, "_ZN6xewvqm21CreatePerfGraphWindowEttiiiiiPKvPKc");
    }
    // The graph as the status window opens it: owned by the status
    // window's parent, at 20, 20, over the module's six ports.
    HWND open(int port, int level, const char* community = kCommunity, int ports = kIfNumber) {
        GraphCreate create = createFunction();
        if (!create)
            return 0;
        const DWORD ip = kDeviceId;
        HWND w = create(library, host(), 20, 20, port, level, ports, &ip, community);
        wintest::pumpUntilIdle();
        return w;
    }
    uint32_t counter(const std::string& name, int port) {
        return uint32_t(servedNumber(name, "." + std::to_string(port)));
    }
    // The four traces' counters summed over `ports` (forwarded: frames out,
    // filtered: discards, errors in and out, received: frames in), and
    // their changes per 2000 ms of the hub's clock.
    std::vector<uint32_t> traces(const std::vector<int>& ports) {
        std::vector<uint32_t> v(4, 0);
        for (int p : ports) {
            v[0] += counter("dot1dTpPortOutFrames", p);
            v[1] += counter("dot1dTpPortInDiscards", p);
            v[2] += counter("ifInErrors", p) + counter("ifOutErrors", p);
            v[3] += counter("dot1dTpPortInFrames", p);
        }
        return v;
    }
    std::vector<uint32_t> perTwoSeconds(const std::vector<int>& ports) {
        const std::vector<uint32_t> before = traces(ports);
        EXPECT_TRUE(hub.advanceMs(2000));
        const std::vector<uint32_t> after = traces(ports);
        std::vector<uint32_t> d(4);
        for (size_t k = 0; k < 4; ++k)
            d[k] = after[k] - before[k];
        return d;
    }
    std::vector<LONG> points(HWND graph, WORD series) {
        widglib::ShownGraph g;
        EXPECT_TRUE(widglib::shownGraph(wintest::child(graph, kGraphControl), g));
        const widglib::ShownSeries* s = g.find(series);
        return s ? s->points : std::vector<LONG>{};
    }
    // The bridge ports the graph's requests asked, in order (the instance
    // of their first binding).
    std::vector<std::string> portsAsked() const {
        std::vector<std::string> out;
        const std::string prefix = oidOf("dot1dTpPortInFrames") + ".";
        for (const Pdu& p : requests())
            if (!p.oids.empty() && p.oids[0].rfind(prefix, 0) == 0)
                out.push_back(p.oids[0].substr(prefix.size()));
        return out;
    }
    // After perTwoSeconds: the window's clock catches up with the hub's,
    // and both go on to the next tick.
    void catchUp() {
        wintest::advance(2000);
        wintest::pumpUntilIdle();
        advance(kTickMs - 2000);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            advance(kTickMs);
    }
};

TEST_F(XewGraph, TheBridgeIsSweptPortByPortWithTheOpenersCommunityAndItsSumsPlotted) {
    HWND graph = open(0, 0);
    ASSERT_TRUE(graph && IsWindow(graph));
    EXPECT_EQ(wintest::className(graph), "XEWVQM Performance Graph");
    EXPECT_EQ(wintest::text(graph), "XEWVQM Bridge Performance Graph");
    EXPECT_EQ(GetParent(graph), host());
    EXPECT_TRUE(wintest::visible(graph));
    RECT r = {};
    GetWindowRect(graph, &r);
    EXPECT_EQ(r.right - r.left, 570);
    EXPECT_EQ(r.bottom - r.top, 218);
    EXPECT_EQ(LOWORD(GetWindowLong(graph, GWL_STYLE)), 0);
    const char* const labels[4] = {"Forwarded", "Filtered", "Errors", "Received"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(wintest::childText(graph, kTraceButton0 + k), labels[k]);
    ticks(4);
    // The averages and peaks of steady traffic are the sums' changes per
    // two seconds that snmpget sees; each peak at the device's time.
    const std::vector<uint32_t> expected = perTwoSeconds({1, 2, 3, 4, 5, 6});
    catchUp();
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(labels[k]);
        ASSERT_GT(expected[size_t(k)], 0u);
        EXPECT_EQ(wintest::childText(graph, kAverage0 + k), std::to_string(expected[size_t(k)]));
        EXPECT_EQ(wintest::childText(graph, kPeak0 + k), std::to_string(expected[size_t(k)]));
        EXPECT_EQ(wintest::childText(graph, kPeakTime0 + k), "09:30:15 12/27/26");
        const std::vector<LONG> shown = points(graph, kSeries[k]);
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown, std::vector<LONG>(shown.size(), ScaleGraphValue(expected[size_t(k)] / 2)));
    }
    // One request a port, ports 1 to 6 in turn, each tick: the port's five
    // counters and the device's clock, all with the status window's
    // community and never the default one.
    const std::vector<std::string> order = portsAsked();
    ASSERT_GE(order.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 12),
              std::vector<std::string>({"1", "2", "3", "4", "5", "6", "1", "2", "3", "4", "5", "6"}));
    bool seen = false;
    for (const Pdu& p : requests()) {
        EXPECT_EQ(p.community, kCommunity);
        if (p.oids.empty() || p.oids[0] != oidOf("dot1dTpPortInFrames", ".3"))
            continue;
        seen = true;
        EXPECT_EQ(p.type, "GetRequest");
        EXPECT_EQ(p.oids, std::vector<std::string>(
                              {oidOf("dot1dTpPortInFrames", ".3"), oidOf("dot1dTpPortOutFrames", ".3"),
                               oidOf("dot1dTpPortInDiscards", ".3"), oidOf("ifInErrors", ".3"),
                               oidOf("ifOutErrors", ".3"), oidOf("comDeviceTime", ".0"),
                               oidOf("comDeviceDate", ".0")}));
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(countRequests("", "", "tovask"), 0u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    picture(graph, "xewvqm-graph.png");
    wintest::command(graph, kCancelButton);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(graph));
    const size_t before = requests().size();
    ticks(2);
    EXPECT_EQ(requests().size(), before) << "nothing is asked once the window is gone";
}

// A port's graph asks its own port alone (not the whole bridge) and is
// captioned as a port's: each tick's single answer is a sample.
TEST_F(XewGraph, APortsGraphAsksItsPortAloneAndPlotsEachAnswer) {
    HWND graph = open(2, 1);
    ASSERT_TRUE(graph && IsWindow(graph));
    EXPECT_EQ(wintest::text(graph), "Port Performance Graph");
    EXPECT_EQ(LOWORD(GetWindowLong(graph, GWL_STYLE)), 1);
    ticks(3);
    const size_t pointsBefore = points(graph, kSeries[0]).size();
    const std::vector<uint32_t> expected = perTwoSeconds({2});
    catchUp();
    EXPECT_GT(points(graph, kSeries[0]).size(), pointsBefore) << "one answer, one sample";
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(wintest::childText(graph, kAverage0 + k), std::to_string(expected[size_t(k)])) << k;
    const std::vector<std::string> order = portsAsked();
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order, std::vector<std::string>(order.size(), "2"));
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A port that does not answer: the sweep's partial sums are dropped, the
// failure is shown once (not at every tick), the next tick sweeps again
// from port 1, and once the port answers the graph goes on without a
// spike; a later outage is shown again.
TEST_F(XewGraph, AFailedPortIsShownOnceAndTheNextTickSweepsAgain) {
    HWND graph = open(0, 0);
    ASSERT_TRUE(graph && IsWindow(graph));
    ticks(3);
    const std::vector<LONG> steady = points(graph, kSeries[0]);
    ASSERT_FALSE(steady.empty());
    const char kBox[] = "Board Error Request 17 for Request Block 17 in XEGRAPH for Board ";
    {
        testkit::NoRetries noRetries;
        wintest::setSocketPatience(200);
        ASSERT_NE(hub.control("ignore " + oidOf("ifInErrors", ".3")).find("ok"), std::string::npos);
        const size_t asked = portsAsked().size();
        ticks(4);
        EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>({kBox}));
        EXPECT_FALSE(wintest::boxes()[0].hasCaption);
        EXPECT_EQ(wintest::boxes()[0].style & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
        // Every tick started a new sweep at port 1, which got as far as 3.
        const std::vector<std::string> order = portsAsked();
        ASSERT_GE(order.size(), asked + 9);
        EXPECT_EQ(std::vector<std::string>(order.end() - 3, order.end()),
                  std::vector<std::string>({"1", "2", "3"}));
        EXPECT_EQ(points(graph, kSeries[0]), steady) << "a sweep that missed a port plots nothing";
        // The last sweep's port 3 has failed before the port answers again.
        advance(3000);
        ASSERT_NE(hub.control("ignore none").find("ok"), std::string::npos);
        wintest::restoreSocketPatience();
    }
    ticks(4);
    const std::vector<LONG> after = points(graph, kSeries[0]);
    ASSERT_GT(after.size(), steady.size());
    EXPECT_EQ(after, std::vector<LONG>(after.size(), steady.front())) << "no spike after the outage";
    EXPECT_EQ(wintest::boxes().size(), 1u);
    {
        testkit::NoRetries noRetries;
        wintest::setSocketPatience(200);
        ASSERT_NE(hub.control("ignore " + oidOf("ifInErrors", ".5")).find("ok"), std::string::npos);
        ticks(2);
        ASSERT_NE(hub.control("ignore none").find("ok"), std::string::npos);
        wintest::restoreSocketPatience();
    }
    EXPECT_EQ(wintest::boxes().size(), 2u) << "a new outage is shown again";
    EXPECT_TRUE(wintest::exists(graph));
}

// A module of eight interfaces, six of them bridge ports: the agent has
// no bridge port counters for interfaces 7 and 8 (noSuchName). The graph
// over the module's eight interfaces sums ports 1 to 6 and plots every
// sweep, and says once that a port could not be read.
class XewGraphUnbridged : public XewGraph {
protected:
    void SetUp() override { startHost({}, unbridgedScenario()); }
};

TEST_F(XewGraphUnbridged, PortsWithoutBridgeCountersAreLeftOutOfTheSums) {
    HWND graph = open(0, 0, kCommunity, 8);
    ASSERT_TRUE(graph && IsWindow(graph));
    ticks(4);
    const std::vector<uint32_t> expected = perTwoSeconds({1, 2, 3, 4, 5, 6});
    catchUp();
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_GT(expected[size_t(k)], 0u);
        EXPECT_EQ(wintest::childText(graph, kAverage0 + k), std::to_string(expected[size_t(k)]));
        const std::vector<LONG> shown = points(graph, kSeries[k]);
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown, std::vector<LONG>(shown.size(), ScaleGraphValue(expected[size_t(k)] / 2)));
    }
    // Each sweep asks all eight, in turn.
    const std::vector<std::string> order = portsAsked();
    ASSERT_GE(order.size(), 16u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 16),
              std::vector<std::string>(
                  {"1", "2", "3", "4", "5", "6", "7", "8", "1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(wintest::boxTexts(),
              std::vector<std::string>({"Board Error Request 17 for Request Block 17 in XEGRAPH for Board "}));
}

// The graph of such a port alone: nothing answered, so nothing is
// plotted (not a line of zeros), and that is said once.
TEST_F(XewGraphUnbridged, APortWithoutBridgeCountersPlotsNothing) {
    HWND graph = open(7, 1, kCommunity, 8);
    ASSERT_TRUE(graph && IsWindow(graph));
    ticks(4);
    EXPECT_GE(portsAsked().size(), 4u);
    for (WORD series : kSeries)
        EXPECT_TRUE(points(graph, series).empty()) << series;
    EXPECT_EQ(wintest::boxes().size(), 1u);
    EXPECT_TRUE(wintest::exists(graph));
}

// The trace buttons' menus: each counter command names its trace, the
// fourth's item reads "Received" as its trace does; "Nothing" empties a
// trace; Detail shows only its box; Help opens "xewvqm".
TEST_F(XewGraph, TheTraceMenusDetailAndHelp) {
    HWND graph = open(0, 0);
    ASSERT_TRUE(graph && IsWindow(graph));
    const struct {
        const char* menu;
        UINT counter, nothing;
        const char* item;
    } menus[] = {{"Forwarded", 502, 504, "Forwarded"},
                 {"Filtered", 511, 512, "Filtered"},
                 {"PopErs", 551, 558, "Total Errors"},
                 {"Xmit", 581, 582, "Received"}};
    for (const auto& m : menus) {
        HMENU menu = LoadMenu(library, m.menu);
        ASSERT_TRUE(menu) << m.menu;
        char text[32] = {};
        GetMenuString(GetSubMenu(menu, 0), m.counter, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, m.item) << m.menu;
        GetMenuString(GetSubMenu(menu, 0), m.nothing, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, "Nothing") << m.menu;
        DestroyMenu(menu);
    }
    ticks(3);
    ASSERT_FALSE(points(graph, kSeries[3]).empty());
    wintest::menuCommand(graph, 582);
    EXPECT_EQ(wintest::childText(graph, kTraceButton0 + 3), "Nothing");
    ticks(2);
    EXPECT_TRUE(points(graph, kSeries[3]).empty());
    EXPECT_EQ(wintest::childText(graph, kAverage0 + 3), "0");
    wintest::menuCommand(graph, 581);
    EXPECT_EQ(wintest::childText(graph, kTraceButton0 + 3), "Received");
    wintest::menuCommand(graph, 551);
    EXPECT_EQ(wintest::childText(graph, kTraceButton0 + 2), "Total Errors");
    ticks(3);
    EXPECT_FALSE(points(graph, kSeries[3]).empty());

    wintest::command(graph, kDetailButton);
    wintest::pumpUntilIdle();
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Detail screen for XEWVQM not implemented.");
    EXPECT_EQ(wintest::boxes()[0].caption, "XEWVQM");
    EXPECT_EQ(wintest::boxes()[0].style & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    EXPECT_EQ(wintest::boxes()[0].owner, graph);
    EXPECT_TRUE(wintest::exists(graph));
    wintest::command(graph, kHelpButton);
    EXPECT_TRUE(handylib::helpViewer("xewvqm"));
    EXPECT_NE(handylib::helpViewerText("xewvqm").find("118"), std::string::npos);
    wintest::command(graph, kCancelButton);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(handylib::helpViewer("xewvqm")) << "the graph closes its help";
}

// Opened without a community the graph falls back on the default one.
TEST_F(XewGraph, AnEmptyCommunityGivesTheDefaultCommunity) {
    HWND graph = open(0, 0, "");
    ASSERT_TRUE(graph && IsWindow(graph));
    ticks(2);
    EXPECT_GE(countRequests(oidOf("dot1dTpPortInFrames"), "GetRequest", "tovask"), 6u);
    EXPECT_EQ(countRequests(oidOf("dot1dTpPortInFrames"), "GetRequest", kCommunity), 0u);
}

// Short of memory for any of its three blocks the graph is not made, says
// so once and leaves no window behind; with memory it opens.
TEST_F(XewGraph, AGraphWithoutItsBlocksIsNotMade) {
    int refused = 0;
    for (int nth = 1; nth <= 6; ++nth) {
        SCOPED_TRACE(nth);
        wintest::clearBoxes();
        wintest::failNthAllocation(nth);
        HWND w = open(0, 0);
        wintest::failNthAllocation(0);
        wintest::pumpUntilIdle();
        if (w) {
            DestroyWindow(w);
            wintest::pumpUntilIdle();
            continue;
        }
        EXPECT_EQ(wintest::findTopLevel("XEWVQM Performance Graph"), HWND(0));
        EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Out of memory."});
        ++refused;
    }
    EXPECT_EQ(refused, 3);  // the state, reply and statistics blocks
    HWND w = open(0, 0);
    EXPECT_TRUE(w && IsWindow(w));
}

// The status window's menus open the bridge's graph over its ifNumber
// ports ("Performance Graph..." of "Bridge") and the graph of a row's port
// (the port button's menu: row 2 is port 2), owned by its own parent, read
// with its community.
TEST_F(XewGraph, TheStatusWindowsMenusOpenTheBridgesAndAPortsGraph) {
    HWND status = openStatus();
    ASSERT_TRUE(status && IsWindow(status));
    ticks(2);
    wintest::menuCommand(status, xewvqm::kStCmdGraph);
    HWND graph = wintest::findTopLevel("XEWVQM Performance Graph");
    ASSERT_TRUE(graph);
    EXPECT_EQ(wintest::text(graph), "XEWVQM Bridge Performance Graph");
    EXPECT_EQ(GetParent(graph), GetParent(status));
    EXPECT_TRUE(wintest::visible(graph));
    ticks(2);
    std::vector<std::string> order = portsAsked();
    ASSERT_GE(order.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(order.end() - 6, order.end()),
              std::vector<std::string>({"1", "2", "3", "4", "5", "6"}));
    DestroyWindow(graph);
    wintest::pumpUntilIdle();

    const size_t before = portsAsked().size();
    wintest::menuCommand(status, xewvqm::kStCmdPortGraph + 1);
    graph = wintest::findTopLevel("XEWVQM Performance Graph");
    ASSERT_TRUE(graph);
    EXPECT_EQ(wintest::text(graph), "Port Performance Graph");
    ticks(2);
    order = portsAsked();
    ASSERT_GT(order.size(), before);
    EXPECT_EQ(std::vector<std::string>(order.begin() + long(before), order.end()),
              std::vector<std::string>(order.size() - before, "2"));
    EXPECT_EQ(countRequests("", "", "tovask"), 0u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    EXPECT_TRUE(IsWindow(status));
}

} // namespace
} // namespace xewtest
