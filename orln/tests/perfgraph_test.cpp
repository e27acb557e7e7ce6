// The performance graph and its detail breakdown against the simulated
// module: a bridge port's graph opened from the bridge board in slot 1 as
// the status window opens it, the whole bridge's as the bridge status
// window does (through the library's create function), their values
// checked against snmpget of the same hub, their requests in its PDU log,
// a failed port of a sweep, the trace choice and a failed creation.
#include <dlfcn.h>
#include <handylib.h>
#include <snmpcore.h>
#include <torv.h>
#include <widgread.h>

#include <cmath>
#include <string>
#include <vector>

#include "bridgegraph.h"
#include "orlntest.h"

namespace {

using namespace orlntest;

constexpr int kGraphControl = 11, kDetailButton = 8, kCancelButton = 10;
constexpr int kAverage0 = 12, kPeak0 = 16, kPeakTime0 = 20;
constexpr WORD kSeries[4] = {6, 8, 4, 2};

// Where a rate per second stands on the graph's value axis.
LONG ScaleGraphValue(uint32_t rate, double) { return rate ? LONG((std::log10(double(rate)) + 1.0) * 100.0) : 0; }

// The library's create function of the graph, as the bridge status window
// calls it (internal to the library: reached by its symbol).
using GraphCreate = HWND (*)(HINSTANCE, HWND, int, int, WORD, WORD, WORD, WORD, WORD, const DWORD*);

class PerfGraph : public OrlnTest {
protected:
    void SetUp() override {
        OrlnTest::SetUp();
        status = openStatus();
        ASSERT_TRUE(status && IsWindow(status));
        for (int i = 0; i < 4; ++i)
            advance(500);
    }
    GraphCreate createFunction() {
        Dl_info info = {};
        EXPECT_TRUE(dladdr(reinterpret_cast<void*>(GetProcAddress(library, "OLPERFGRAPHWNDPROC")), &info));
        void* so = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_TRUE(so);
        auto f = reinterpret_cast<GraphCreate>(dlsym(so, "_ZN4orln28CreatePerformanceGraphWindowEttiitttttPKj"));
        EXPECT_TRUE(f);
        if (so)
            dlclose(so);
        return f;
    }
    // The bridge board's "Performance Graph..." of bridge port `port`
    // (1..4): the status window's item 244 at port index port - 1.
    HWND openPortGraph(int port) {
        wintest::send(status, TORVM_MENUCOMMAND, 244, MAKELPARAM(port - 1, 1));
        wintest::pumpUntilIdle();
        return wintest::findTopLevel("ORLNPerformanceGraph");
    }
    HWND openWholeBridge() {
        GraphCreate create = createFunction();
        if (!create)
            return 0;
        const DWORD id = kDeviceId;
        HWND w = create(library, status, 20, 20, 1, 0, 0, 1, 1, &id);
        wintest::pumpUntilIdle();
        return w;
    }
    uint32_t counter(const std::string& name, int port, WORD index = 1) {
        return uint32_t(served(oidOf(name, "." + std::to_string(port)), index));
    }
    // The per-2000 ms changes of the four traces' counters of `ports`, as
    // snmpget sees them over two seconds of the hub's clock.
    std::vector<uint32_t> perTwoSeconds(const std::vector<int>& ports) {
        auto read = [&] {
            std::vector<uint32_t> v(4, 0);
            for (int p : ports) {
                const uint32_t in = counter("dot1dTpPortInFrames", p), discards = counter("dot1dTpPortInDiscards", p);
                v[0] += in - discards;
                v[1] += discards;
                v[2] += counter("ifInErrors", p, 2) + counter("ifOutErrors", p, 2);
                v[3] += counter("dot1dTpPortOutFrames", p);
            }
            return v;
        };
        const std::vector<uint32_t> before = read();
        EXPECT_TRUE(hub.advanceMs(2000));
        const std::vector<uint32_t> after = read();
        std::vector<uint32_t> d(4);
        for (int k = 0; k < 4; ++k)
            d[k] = after[k] - before[k];
        return d;
    }
    std::vector<LONG> points(HWND graph, WORD series) {
        widglib::ShownGraph g;
        EXPECT_TRUE(widglib::shownGraph(wintest::child(graph, kGraphControl), g));
        const widglib::ShownSeries* s = g.find(series);
        return s ? s->points : std::vector<LONG>{};
    }
    // The requests that asked for `oid`, and how many came with
    // `community`.
    std::pair<size_t, size_t> asked(const std::string& oid, const std::string& community) const {
        size_t all = 0, with = 0;
        for (const Pdu& p : requests())
            for (const std::string& o : p.oids)
                if (o == oid) {
                    ++all;
                    with += p.community == community;
                }
        return {all, with};
    }
    bridgegraph::OrlnGraphState stateOf(HWND graph) {
        bridgegraph::OrlnGraphState s = {};
        HGLOBAL block = static_cast<HGLOBAL>(GetWindowWord(graph, 12));
        if (auto* p = static_cast<const bridgegraph::OrlnGraphState*>(GlobalLock(block))) {
            s = *p;
            GlobalUnlock(block);
        }
        return s;
    }

    HWND status = 0;
};

// Port A forwards (port C of the hub is disabled and counts nothing).
TEST_F(PerfGraph, ABridgePortsGraphFromSlotOnePlotsItsCountersWithoutSpikesAndScrolls) {
    HWND graph = openPortGraph(1);
    ASSERT_TRUE(graph);
    EXPECT_EQ(wintest::text(graph), "ORLN Bridge Port A Performance Graph");
    EXPECT_EQ(GetParent(graph), GetParent(status));
    EXPECT_TRUE(wintest::visible(graph));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(wintest::childText(graph, 3 + k),
                  std::vector<std::string>({"Forwarded", "Filtered", "Total Errors", "Xmitted"})[size_t(k)]);
    for (int i = 0; i < 4; ++i)
        advance(2000);
    // The averages and peaks of steady traffic are the changes per two
    // seconds that snmpget sees; each peak at the device's time.
    const std::vector<uint32_t> expected = perTwoSeconds({1});
    wintest::advance(2000);
    wintest::pumpUntilIdle();
    ASSERT_GT(expected[0], 0u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("row " + std::to_string(k));
        EXPECT_EQ(wintest::childText(graph, kAverage0 + k), std::to_string(expected[size_t(k)]));
        EXPECT_EQ(wintest::childText(graph, kPeak0 + k), std::to_string(expected[size_t(k)]));
        if (expected[size_t(k)])
            EXPECT_EQ(wintest::childText(graph, kPeakTime0 + k), "09:30:15 12/27/26");
        // One point a sample at the rate per second, every one alike: no
        // sample is taken before both requests have answered.
        const std::vector<LONG> shown = points(graph, kSeries[k]);
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown, std::vector<LONG>(shown.size(), ScaleGraphValue(expected[size_t(k)] / 2, 1.0)));
    }
    // The frames with the bridge's community, the errors and the clock with
    // the device's, at the bridge port.
    auto frames = asked(oidOf("dot1dTpPortInFrames", ".1"), communityOf(1));
    EXPECT_GE(frames.first, 4u);
    EXPECT_EQ(frames.second, frames.first);
    auto errors = asked(oidOf("ifInErrors", ".1"), communityOf(2));
    EXPECT_GE(errors.first, 4u);
    EXPECT_EQ(errors.second, errors.first);
    auto clock = asked(oidOf("deviceTime", ".0"), communityOf(2));
    EXPECT_GE(clock.first, 1u);
    EXPECT_EQ(clock.second, clock.first);
    // Two minutes later the graph has scrolled: each series keeps its last
    // points, the newest at "NOW".
    for (int i = 0; i < 75; ++i)
        advance(2000);
    const size_t kept = points(graph, kSeries[0]).size();
    EXPECT_LE(kept, 71u);
    advance(2000);
    EXPECT_EQ(points(graph, kSeries[0]).size(), kept);
    EXPECT_TRUE(wintest::boxes().empty());
    picture(graph, "orln-graph.png");
    wintest::command(graph, kCancelButton);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(graph));
}

// Port A's breakdown: it forwards to and receives from LAN D alone; LAN B
// (a blocking port) and LAN C (a disabled one) forward nothing.
TEST_F(PerfGraph, ABridgePortsDetailShowsWhatItForwardedToAndReceivedFromTheOtherLans) {
    HWND graph = openPortGraph(1);
    ASSERT_TRUE(graph);
    wintest::command(graph, kDetailButton);
    wintest::pumpUntilIdle();
    HWND detail = wintest::findTopLevel("olpiegraph");
    ASSERT_TRUE(detail);
    EXPECT_EQ(wintest::text(detail), "ORLN Bridge Port A Detail Breakdown");
    EXPECT_EQ(GetParent(detail), GetParent(status));
    RECT r = {};
    GetWindowRect(detail, &r);
    EXPECT_EQ(r.right - r.left, 280);
    EXPECT_EQ(wintest::childText(detail, 3), "Forwarded to");
    EXPECT_EQ(wintest::childText(detail, 4), "Forwarded from");
    const char* const lans[3] = {"LAN B", "LAN C", "LAN D"};
    const int others[3] = {2, 3, 4};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(wintest::childText(detail, 11 + row), lans[row]);
        EXPECT_EQ(wintest::childText(detail, 19 + row), lans[row]);
    }
    EXPECT_FALSE(wintest::child(detail, 14));
    for (int i = 0; i < 2; ++i)
        advance(2000);
    // Each number is the hub's, and each was asked with the bridge's
    // community at {1, other} and {other, 1}.
    uint32_t to[3], from[3];
    double toSum = 0, fromSum = 0;
    for (int row = 0; row < 3; ++row) {
        const std::string out = ".1." + std::to_string(others[row]);
        const std::string in = "." + std::to_string(others[row]) + ".1";
        to[row] = uint32_t(served(oidOf("vlBridgeTpPortFwdPackets", out), 1));
        from[row] = uint32_t(served(oidOf("vlBridgeTpPortFwdPackets", in), 1));
        toSum += to[row];
        fromSum += from[row];
        EXPECT_EQ(wintest::childText(detail, 15 + row), std::to_string(to[row]));
        EXPECT_EQ(wintest::childText(detail, 23 + row), std::to_string(from[row]));
        for (const std::string& at : {out, in}) {
            auto a = asked(oidOf("vlBridgeTpPortFwdPackets", at), communityOf(1));
            EXPECT_GE(a.first, 1u) << at;
            EXPECT_EQ(a.second, a.first) << at;
        }
    }
    // The pies: whole per cent of each total, cut; a LAN that forwarded
    // nothing keeps its slice at 0, so LAN D's is the whole.
    ASSERT_GT(toSum, 0.0);
    ASSERT_GT(fromSum, 0.0);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(to[row], 0u) << lans[row] << " blocks or is disabled";
        EXPECT_EQ(from[row], 0u) << lans[row] << " blocks or is disabled";
    }
    widglib::ShownPie outPie, inPie;
    ASSERT_TRUE(widglib::shownPie(wintest::child(detail, 7), outPie));
    ASSERT_TRUE(widglib::shownPie(wintest::child(detail, 8), inPie));
    DWORD outTotal = 0;
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(outPie.slices[size_t(s)].value, DWORD(double(to[s]) / toSum * 100.0)) << s;
        EXPECT_EQ(inPie.slices[size_t(s)].value, DWORD(double(from[s]) / fromSum * 100.0)) << s;
        outTotal += outPie.slices[size_t(s)].value;
    }
    EXPECT_EQ(outTotal, 100u);
    EXPECT_EQ(outPie.slices[0].colour, COLORREF(0x00FF00));
    EXPECT_EQ(inPie.slices[4].colour, COLORREF(0x000080));
    // Help opens its topic; the breakdown outlives the graph.
    EXPECT_TRUE(wintest::enabled(wintest::child(detail, 1)));
    wintest::command(detail, 1);
    EXPECT_TRUE(handylib::helpViewer("orln"));
    wintest::command(graph, kCancelButton);
    wintest::pumpUntilIdle();
    advance(2000);
    EXPECT_TRUE(wintest::exists(detail));
    EXPECT_TRUE(wintest::boxes().empty());
    picture(detail, "orln-detail.png");
}

TEST_F(PerfGraph, TheWholeBridgeIsSweptPortByPortAndAFailedPortSkipsOnlyItsSample) {
    HWND graph = openWholeBridge();
    ASSERT_TRUE(graph && IsWindow(graph));
    EXPECT_EQ(wintest::text(graph), "ORLN Bridge Performance Graph");
    for (int i = 0; i < 4; ++i)
        advance(2000);
    const std::vector<uint32_t> expected = perTwoSeconds({1, 2, 3, 4});
    wintest::advance(2000);
    wintest::pumpUntilIdle();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(wintest::childText(graph, kAverage0 + k), std::to_string(expected[size_t(k)])) << k;
    // The ports in turn, each with its two requests.
    std::vector<std::string> order;
    for (const Pdu& p : requests())
        for (int port = 1; port <= 4; ++port)
            if (!p.oids.empty() && p.oids[0] == oidOf("dot1dTpPortInFrames", "." + std::to_string(port)))
                order.push_back(std::to_string(port));
    ASSERT_GE(order.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 8),
              std::vector<std::string>({"1", "2", "3", "4", "1", "2", "3", "4"}));

    // Port 3's errors go unanswered for twelve seconds: while the sweep
    // waits, the ticks of the 5 s timer start nothing; the failed port's
    // sweep plots nothing, and the next sweep goes on with no spike.
    testkit::NoRetries noRetries;
    setenv("HUBDESK_TIMEOUT", "12", 1);
    hubsnmp::reloadSettings();
    wintest::setSocketPatience(200);
    const std::string port1 = oidOf("dot1dTpPortInFrames", ".1");
    ASSERT_NE(hub.control("ignore " + oidOf("ifInErrors", ".3")).find("ok"), std::string::npos);
    advance(5000);
    const size_t stalled = asked(port1, communityOf(1)).first;
    const size_t pointsBefore = points(graph, kSeries[0]).size();
    for (int i = 0; i < 5; ++i)
        advance(2000);
    EXPECT_EQ(asked(port1, communityOf(1)).first, stalled) << "a tick during a sweep starts nothing";
    ASSERT_NE(hub.control("ignore none").find("ok"), std::string::npos);
    advance(2000);
    advance(2000);
    EXPECT_EQ(points(graph, kSeries[0]).size(), pointsBefore) << "the sweep that missed a port plots nothing";
    unsetenv("HUBDESK_TIMEOUT");
    hubsnmp::reloadSettings();
    wintest::restoreSocketPatience();
    for (int i = 0; i < 3; ++i)
        advance(5000);
    EXPECT_GT(asked(port1, communityOf(1)).first, stalled + 1) << "the sweeps go on";
    const std::vector<LONG> after = points(graph, kSeries[0]);
    ASSERT_GT(after.size(), pointsBefore);
    EXPECT_EQ(after, std::vector<LONG>(after.size(), ScaleGraphValue(expected[0] / 2, 1.0)));
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(PerfGraph, ABridgePortsGraphWaitsOutASilentDeviceQuietlyAndGoesOnWithoutASpike) {
    HWND graph = openPortGraph(2);
    ASSERT_TRUE(graph);
    for (int i = 0; i < 3; ++i)
        advance(2000);
    const std::vector<LONG> before = points(graph, kSeries[0]);
    ASSERT_FALSE(before.empty());
    wintest::clearBoxes();
    {
        testkit::NoRetries noRetries;
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        wintest::setSocketPatience(100);
        for (int i = 0; i < 5; ++i)
            advance(2000);
        // Nothing is plotted from requests that did not answer, and the
        // failures are only traced.
        EXPECT_EQ(points(graph, kSeries[0]), before);
        EXPECT_TRUE(wintest::boxes().empty());
        ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
        wintest::restoreSocketPatience();
    }
    for (int i = 0; i < 4; ++i)
        advance(2000);
    // The traffic goes on at its rate: every point alike, before and after.
    const std::vector<LONG> after = points(graph, kSeries[0]);
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after, std::vector<LONG>(after.size(), before.front()));
    wintest::menuCommand(graph, 582);
    EXPECT_EQ(wintest::childText(graph, 6), "Nothing");
}

TEST_F(PerfGraph, TheWholeBridgesDetailShowsEachLanAndItsShares) {
    HWND graph = openWholeBridge();
    ASSERT_TRUE(graph);
    wintest::command(graph, kDetailButton);
    wintest::pumpUntilIdle();
    HWND detail = wintest::findTopLevel("olpiegraph");
    ASSERT_TRUE(detail);
    EXPECT_EQ(wintest::text(detail), "ORLN Bridge Detail Breakdown");
    EXPECT_FALSE(wintest::enabled(wintest::child(detail, 1)));
    // One polling interval (5 s): the hub's counters as the sweep of its
    // tick read them (no time passed since): forwarded, filtered, errors
    // and transmitted of each LAN.
    advance(5000);
    uint32_t columns[4][4] = {};
    for (int lan = 1; lan <= 4; ++lan) {
        SCOPED_TRACE("LAN " + std::to_string(lan));
        EXPECT_EQ(wintest::childText(detail, 10 + lan), std::string("LAN ") + char('A' + lan - 1));
        const uint32_t in = counter("dot1dTpPortInFrames", lan), discards = counter("dot1dTpPortInDiscards", lan);
        const size_t l = size_t(lan - 1);
        columns[0][l] = in - discards;
        columns[1][l] = discards;
        columns[2][l] = counter("ifInErrors", lan, 2) + counter("ifOutErrors", lan, 2);
        columns[3][l] = counter("dot1dTpPortOutFrames", lan);
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(wintest::childText(detail, 14 + 8 * col + lan), std::to_string(columns[col][l])) << col;
    }
    // Each LAN's whole per cent, cut, of its column's total; LAN C (a
    // disabled port) counts nothing, so its slices are never set.
    for (int col = 0; col < 4; ++col) {
        SCOPED_TRACE("pie " + std::to_string(7 + col));
        double total = 0;
        for (uint32_t v : columns[col])
            total += v;
        ASSERT_GT(total, 0.0);
        EXPECT_EQ(columns[col][2], 0u) << "LAN C is disabled";
        widglib::ShownPie shown;
        ASSERT_TRUE(widglib::shownPie(wintest::child(detail, 7 + col), shown));
        ASSERT_EQ(shown.slices.size(), 5u);
        for (size_t lan = 0; lan < 4; ++lan)
            EXPECT_EQ(shown.slices[lan].value, DWORD(double(columns[col][lan]) / total * 100.0)) << lan;
    }
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(PerfGraph, ANothingChoiceKeepsItsRowAtZeroAndTheOtherTracesStartAgain) {
    HWND graph = openPortGraph(1);
    ASSERT_TRUE(graph);
    for (int i = 0; i < 3; ++i)
        advance(2000);
    ASSERT_FALSE(points(graph, kSeries[0]).empty());
    wintest::menuCommand(graph, 504);
    EXPECT_EQ(wintest::childText(graph, 3), "Nothing");
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(wintest::childText(graph, kPeakTime0 + k), " ");
    bridgegraph::OrlnGraphState s = stateOf(graph);
    EXPECT_EQ(s.firstCycle, 1);
    EXPECT_EQ(s.traces[0].choice, 504);
    // Every series starts again; the forwarded row stays at 0 and its series
    // empty, the three others plot from the next sample on.
    EXPECT_TRUE(points(graph, kSeries[0]).empty());
    EXPECT_TRUE(points(graph, kSeries[1]).empty());
    for (int i = 0; i < 3; ++i)
        advance(2000);
    EXPECT_TRUE(points(graph, kSeries[0]).empty());
    EXPECT_EQ(wintest::childText(graph, kAverage0), "0");
    EXPECT_EQ(wintest::childText(graph, kPeak0), "0");
    EXPECT_EQ(points(graph, kSeries[1]).size(), 2u);
    EXPECT_EQ(stateOf(graph).firstCycle, 0);
    // And back: the label is the trace's own again.
    wintest::menuCommand(graph, 502);
    EXPECT_EQ(wintest::childText(graph, 3), "Forwarded");
    wintest::menuCommand(graph, 9999);
    EXPECT_EQ(stateOf(graph).traces[0].choice, 502);
}

TEST_F(PerfGraph, ABoardWindowWithoutABridgePortHasThreeTracesAndAFailedReferenceIsToldOnce) {
    GraphCreate create = createFunction();
    ASSERT_TRUE(create);
    const DWORD id = kDeviceId;
    // No bridge flag: the bridge port number is 0, trace 1 goes on series
    // 2 and there is no fourth trace.
    HWND board = create(library, status, 20, 20, 2, 0, 1, 0, 3, &id);
    wintest::pumpUntilIdle();
    ASSERT_TRUE(board && IsWindow(board));
    EXPECT_EQ(wintest::text(board), "ORLN Board Performance Graph");
    bridgegraph::OrlnGraphState s = stateOf(board);
    EXPECT_EQ(s.bridgePort, 0);
    EXPECT_EQ(s.traces[1].series, 2);
    EXPECT_EQ(s.traces[3].choice, 0);
    wintest::menuCommand(board, 581);
    EXPECT_EQ(stateOf(board).traces[3].choice, 0);
    DestroyWindow(board);
    wintest::pumpUntilIdle();

    // An opener without a device reference: the window is not made, and
    // the two boxes say so with its caption.
    HWND stranger = CreateWindow("static", "x", WS_POPUP, 0, 0, 10, 10, 0, 0, GetModuleHandle(nullptr), nullptr);
    wintest::clearBoxes();
    EXPECT_FALSE(create(library, stranger, 20, 20, 2, 0, 1, 1, 1, &id));
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::findTopLevel("ORLNPerformanceGraph"));
    ASSERT_EQ(wintest::boxes().size(), 2u);
    EXPECT_EQ(wintest::boxes()[0].text, "Can't Create Window");
    EXPECT_EQ(wintest::boxes()[0].caption, "ORLN Bridge Port B Performance Graph");
    EXPECT_EQ(wintest::boxes()[1].caption, "ORLN Bridge Port B Performance Graph");
    DestroyWindow(stranger);
}

} // namespace
