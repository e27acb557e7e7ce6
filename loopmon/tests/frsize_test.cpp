// The frame size and protocol distribution windows, opened through their
// exports from a window holding the module's reference, against hubsim
// playing the token ring module.
#include <widglib.h>
#include <widgread.h>

#include <cstdio>

#include "hubplatform.h"
#include "loopmontest.h"

namespace {

using namespace loopmontest;

// The tests send these ids to the window as WM_COMMAND. kPie and kDelta are also read back with
// IsDlgButtonChecked.
constexpr int kPie = 203, kBar = 204, kCancel = 206, kDelta = 207, kTotal = 208;
// Counts take every second id, 212 to 226. Percentages run from 227 to 234 and bars from 236 to
// 243, so the runs end just before kScale and kPieId.
constexpr int kFirstCount = 212, kFirstPercent = 227, kScale = 235, kFirstBar = 236, kPieId = 244;

// One row per window, so that the same test bodies can check both. The rows must outlive the tests
// because pointers to them are the test parameters.
struct Kind {
    const char* exportName;
    const char* className;
    const char* caption;
    int width, height;
    // There is no trailing dot because counterOf appends the class digit straight to the last
    // number: ".4.3.2" with class 0 gives ".4.3.20.0", and ".4.3.3" with class 7 gives
    // ".4.3.37.0".
    const char* request;  // the objects' tail under the enterprise
    const char* firstLabel;
};
const Kind kFrameSize = {"LOOPMON_TRFRAMESIZECREATE", "Loopmon_trfrsize", "Device Frame Sizes", 402, 280, ".4.3.2",
                         "<< 64"};
const Kind kProtocol = {"LOOPMON_TRPROTOCOLCREATE", "lmtrprotocol", "Device Protocol Statistics", 412, 278, ".4.3.3",
                        "SNA"};

// The OID of class k's counter.
std::string counterOf(const Kind& kind, int k) { return kP + kind.request + std::to_string(k) + ".0"; }

// The TEST_P cases run once for each Kind. The TEST_F cases share the fixture but have no
// parameter, so they must name their Kind and not call GetParam.
class Distribution : public LoopmonTest, public ::testing::WithParamInterface<const Kind*> {
protected:
    // Returns 0 when the export is missing or refuses. The pump runs in the refused case too, so
    // work left in the queue is done before a test looks for windows or boxes.
    HWND open(const Kind& kind, int x = 30, int y = 40) {
        auto create = exportOf<hubplatform::CallerXYCreate>(kind.exportName);
        if (!create)
            return 0;
        HWND w = create(caller, 0, x, y, &kAgent, kDeviceCommunity);
        if (w)
            ShowWindow(w, SW_SHOW);
        wintest::pumpUntilIdle();
        return w;
    }
    // Asks the module itself, one get per class. The result matches the window only while the
    // module's clock has not moved since the window's last poll.
    std::vector<uint64_t> counters(const Kind& kind) {
        std::vector<uint64_t> v;
        for (int k = 0; k < 8; ++k)
            v.push_back(number(counterOf(kind, k)));
        return v;
    }
    std::vector<std::string> shownCounts(HWND w) {
        std::vector<std::string> v;
        for (int k = 0; k < 8; ++k)
            v.push_back(childText(w, kFirstCount + 2 * k));
        return v;
    }
    std::vector<std::string> shownPercents(HWND w) {
        std::vector<std::string> v;
        for (int k = 0; k < 8; ++k)
            v.push_back(childText(w, kFirstPercent + k));
        return v;
    }
    // Reads the value the bar control holds, not a text, so bars and percentages are checked
    // independently.
    std::vector<DWORD> bars(HWND w) {
        std::vector<DWORD> v;
        for (int k = 0; k < 8; ++k)
            v.push_back(WIDGBARGETVALUE(wintest::child(w, kFirstBar + k)));
        return v;
    }
};

// The comparison is made on text, so a separator or padding in a shown count would fail it.
std::vector<std::string> texts(const std::vector<uint64_t>& v) {
    std::vector<std::string> out;
    for (uint64_t n : v)
        out.push_back(std::to_string(n));
    return out;
}

TEST_P(Distribution, OpensOwnedByTheCallersParentAndShowsWhatTheModuleCounts) {
    const Kind& kind = *GetParam();
    startModule();
    // Advancing before the window opens gives the counters time to grow, so the first reading is
    // not taken at the module's start.
    ASSERT_TRUE(hub.advanceMs(10000));
    HWND w = open(kind);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::className(w), kind.className);
    EXPECT_EQ(wintest::text(w), kind.caption);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, kind.width);
    EXPECT_EQ(r.bottom - r.top, kind.height);
    // The caller is a WS_CHILD window, so the expected owner is its top-level parent. This is what
    // lets the window outlive the caller.
    EXPECT_EQ(GetWindow(w, GW_OWNER), host);
    EXPECT_EQ(childText(w, 211), kind.firstLabel);
    // The streamed text is evaluated only when the check fails, so index 0 is read only if there
    // is a box.
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts()[0];
    // The first answer: totals, and deltas equal to them.
    std::vector<uint64_t> now = counters(kind);
    EXPECT_EQ(shownCounts(w), texts(now));
    // No poll happens between the switch and the check, so the window must redraw from the
    // readings it already holds.
    SendMessage(w, WM_COMMAND, kDelta, 0);
    EXPECT_EQ(shownCounts(w), texts(now));
    // The next poll's deltas are the change since.
    SendMessage(w, WM_COMMAND, kTotal, 0);
    // poll moves the module's clock by the full 4 seconds before the engine's clock, so a reading
    // taken in this step already includes the whole change.
    poll(4000);
    std::vector<uint64_t> later = counters(kind);
    EXPECT_EQ(shownCounts(w), texts(later));
    std::vector<uint64_t> change;
    // This is a plain 64-bit difference, so it holds only while no counter wraps at 32 bits. The
    // wrap has its own test below.
    for (int k = 0; k < 8; ++k)
        change.push_back(later[k] - now[k]);
    SendMessage(w, WM_COMMAND, kDelta, 0);
    EXPECT_EQ(shownCounts(w), texts(change));
    EXPECT_TRUE(IsDlgButtonChecked(w, kDelta));
    // The request: the eight counters at instance 0, with the ring's
    // community, again and again.
    std::string record;
    for (const std::string& line : pdus("GetRequest", ""))
        record += line + "\n";
    // The record writes OIDs without the leading dot, which substr(1) removes. A get carries NULL
    // in place of a value.
    for (int k = 0; k < 8; ++k)
        EXPECT_NE(record.find(counterOf(kind, k).substr(1) + "=NULL"), std::string::npos) << record;
    EXPECT_NE(record.find(kRingCommunity), std::string::npos) << record;
    // Closing it ends the polling.
    wintest::command(w, kCancel);
    wintest::pumpUntilIdle();
    EXPECT_FALSE(wintest::exists(w));
    // The baseline is taken after the window is gone. The 10 seconds that follow would cover
    // several 2-second polls if a request were still running.
    size_t asked = pdus("GetRequest", kRingCommunity).size();
    poll(10000);
    EXPECT_EQ(pdus("GetRequest", kRingCommunity).size(), asked);
}

TEST_P(Distribution, DestroyingTheCallingWindowLeavesTheWindowPolling) {
    const Kind& kind = *GetParam();
    startModule();
    HWND w = open(kind);
    ASSERT_TRUE(w);
    // The caller holds the reference the window was opened through. Counts that have moved since
    // can match only if the window still receives answers without it.
    DestroyWindow(caller);
    caller = 0;
    poll(2000);
    ASSERT_TRUE(wintest::exists(w));
    EXPECT_EQ(shownCounts(w), texts(counters(kind)));
}

// Test names may contain only letters, digits and underscores, so the pointer parameter is turned
// into a word.
INSTANTIATE_TEST_SUITE_P(Windows, Distribution, ::testing::Values(&kFrameSize, &kProtocol),
                         [](const auto& info) { return std::string(info.param == &kFrameSize ? "FrameSize" : "Protocol"); });

// Percentages: truncated, one up above one half; a sum of 0 shows 0.
TEST_F(Distribution, SharesRoundUpOnlyAboveOneHalf) {
    // Rates count per simulated second. One of eight equal shares is 12.5, exactly one half, and
    // stays 12, so that row adds up to 96. Shares of 1 and 2 give 33.3 and 66.7, shown as 33 and
    // 67. In the last row 10 seconds make 300,000,000 and 100,000,000.
    const struct {
        const char* rates;
        std::vector<std::string> percents;
    } cases[] = {
        {"", {"0", "0", "0", "0", "0", "0", "0", "0"}},
        {"rate.fs0=1 rate.fs1=1 rate.fs2=1 rate.fs3=1 rate.fs4=1 rate.fs5=1 rate.fs6=1 rate.fs7=1",
         {"12", "12", "12", "12", "12", "12", "12", "12"}},
        {"rate.fs0=1 rate.fs1=2", {"33", "67", "0", "0", "0", "0", "0", "0"}},
        // Counts above 42,949,672 (their hundredfold passes 32 bits).
        {"rate.fs0=30000000 rate.fs1=10000000", {"75", "25", "0", "0", "0", "0", "0", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rates);
        startModule(moduleScenarioWithBoards(std::string("board slot=2 comp=2 type=48 name=TR version=3.0 ports=1 "
                                                         "family=tokenring ") + c.rates));
        ASSERT_TRUE(hub.advanceMs(10000));
        HWND w = open(kFrameSize);
        ASSERT_TRUE(w);
        EXPECT_EQ(shownPercents(w), c.percents);
        std::vector<DWORD> expected;
        for (const std::string& p : c.percents)
            expected.push_back(std::stoul(p));
        // Each bar must hold the rounded whole number shown as its percentage, not a finer value.
        EXPECT_EQ(bars(w), expected);
        // Each round starts a module of its own, so the fixture is taken down by hand. The handles
        // are cleared only afterwards, because TearDown needs them, and the framework's own
        // TearDown at the end then finds nothing left to destroy or free.
        TearDown();
        hub.stop();
        host = caller = 0;
        library = 0;
    }
}

// A counter that passes 2^32 gives its delta modulo 2^32.
TEST_F(Distribution, AWrappedCounterGivesTheModuloDifference) {
    startModule(moduleScenarioWithBoards(
        "board slot=2 comp=2 type=48 name=TR version=3.0 ports=1 family=tokenring rate.fs0=1000000000"));
    // Four seconds at 1,000,000,000 a second give 4,000,000,000, still below 2^32 (4,294,967,296).
    // The next two seconds carry the counter past it.
    ASSERT_TRUE(hub.advanceMs(4000));
    HWND w = open(kFrameSize);
    ASSERT_TRUE(w);
    EXPECT_EQ(childText(w, kFirstCount), "4000000000");
    poll(2000);
    // 6,000,000,000 less 4,294,967,296 leaves 1,705,032,704. That is smaller than the earlier
    // reading, yet the delta must still come out as 2,000,000,000.
    EXPECT_EQ(childText(w, kFirstCount), std::to_string((6000000000ull) & 0xFFFFFFFFu));
    SendMessage(w, WM_COMMAND, kDelta, 0);
    EXPECT_EQ(childText(w, kFirstCount), "2000000000");
}

// Pie replaces the bars and their scale; showing the window again in pie
// mode does not bring them back.
TEST_F(Distribution, PieAndBarChangeOnlyWhatIsShown) {
    startModule();
    HWND w = open(kFrameSize);
    ASSERT_TRUE(w);
    HWND pie = wintest::child(w, kPieId);
    ASSERT_TRUE(pie);
    EXPECT_FALSE(wintest::visible(pie));
    EXPECT_TRUE(wintest::visible(wintest::child(w, kFirstBar)));
    // The clocks stand still for the rest of this test, so an unchanged number at the end shows
    // that switching the display sends no request of its own.
    size_t asked = pdus("GetRequest", kRingCommunity).size();
    wintest::command(w, kPie);
    EXPECT_TRUE(wintest::visible(pie));
    EXPECT_TRUE(IsDlgButtonChecked(w, kPie));
    // The scale's id comes directly before the bars', so one loop from 235 to 243 covers the scale
    // and all eight bars.
    for (int id = kScale; id <= kFirstBar + 7; ++id)
        EXPECT_FALSE(wintest::visible(wintest::child(w, id))) << id;
    ShowWindow(w, SW_HIDE);
    ShowWindow(w, SW_SHOW);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(wintest::visible(pie));
    EXPECT_FALSE(wintest::visible(wintest::child(w, kFirstBar)));
    EXPECT_TRUE(wintest::visible(wintest::child(w, kFirstCount)));
    wintest::command(w, kBar);
    EXPECT_FALSE(wintest::visible(pie));
    EXPECT_TRUE(wintest::visible(wintest::child(w, kScale)));
    EXPECT_TRUE(wintest::visible(wintest::child(w, kFirstBar + 7)));
    EXPECT_EQ(pdus("GetRequest", kRingCommunity).size(), asked);
}

// A module that stops answering shows "Reception Failure." once per
// outage; the window stays and shows the module's values once it answers.
TEST_F(Distribution, ASilentModuleShowsOneBoxPerOutage) {
    startModule();
    HWND w = open(kProtocol);
    ASSERT_TRUE(w);
    testkit::NoRetries noRetries;
    wintest::setSocketPatience(100);
    // The control's reply is checked because a module that kept answering would make the box
    // checks below meaningless.
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    // Five polls go unanswered in a row, but only the first failure may raise a box.
    for (int i = 0; i < 5; ++i)
        poll(3000);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Reception Failure."});
    EXPECT_EQ(wintest::boxes()[0].owner, w);
    ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
    wintest::restoreSocketPatience();
    poll(3000);
    poll(3000);
    ASSERT_TRUE(wintest::exists(w));
    EXPECT_EQ(shownCounts(w), texts(counters(kProtocol)));
    // The boxes are not cleared between the outages, so the list grows to two. The good answers in
    // between must have made the window ready to report again.
    wintest::setSocketPatience(100);
    ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
    for (int i = 0; i < 3; ++i)
        poll(3000);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Reception Failure.", "Reception Failure."}));
    wintest::restoreSocketPatience();
}

// A calling window without the module's reference: the boxes, and no
// window left behind.
TEST_P(Distribution, ACallerWithoutAReferenceGetsTheBoxesAndNoWindow) {
    const Kind& kind = *GetParam();
    startModule({}, false);
    // Counted after startModule, so the host window is included and an equal number later means
    // nothing was left over.
    size_t before = wintest::topLevelWindows().size();
    EXPECT_EQ(open(kind), HWND(0));
    std::vector<std::string> b = boxTexts();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0], "Can't Create Window.");
    EXPECT_EQ(wintest::boxes()[0].owner, host);
    // The second box's wording is left open. It is recognised by the window's caption.
    EXPECT_FALSE(b[1].empty());
    EXPECT_EQ(wintest::boxes()[1].caption, kind.caption);
    EXPECT_FALSE(wintest::findTopLevel(kind.className));
    EXPECT_EQ(wintest::topLevelWindows().size(), before);
    EXPECT_TRUE(pdus("GetRequest", kRingCommunity).empty());
}

TEST_F(Distribution, Pictures) {
    startModule();
    ASSERT_TRUE(hub.advanceMs(30000));
    HWND frames = open(kFrameSize, 10, 10);
    ASSERT_TRUE(frames);
    picture(frames, "loopmon-frame-sizes.png");
    // The first window is 402 wide and starts at 10, so it ends at 412. Placing this one at 420
    // keeps them from overlapping.
    HWND protocols = open(kProtocol, 420, 10);
    ASSERT_TRUE(protocols);
    wintest::command(protocols, kPie);
    wintest::pumpUntilIdle();
    // picture also checks the file's size and that the texts fit their controls, so this test can
    // fail on layout.
    picture(protocols, "loopmon-protocols-pie.png");
}

}  // namespace

namespace {

// The platform's own way in: `hubdesk open loopmon ... --export`, the
// real program, on the module.
TEST_F(Distribution, OpensThroughThePlatformHost) {
    startModule();
    ASSERT_TRUE(hub.advanceMs(20000));
    const std::string pictures = hub.workDir() + "/pictures";
    std::filesystem::create_directories(pictures);
    for (const char* name : {"LOOPMON_TRFRAMESIZECREATE", "LOOPMON_TRPROTOCOLCREATE"}) {
        SCOPED_TRACE(name);
        // The program runs as a separate process, so the fixture supplies only the module and its
        // surroundings. The shell echoes the exit status because runCommand hands back text.
        // HUBDESK_BINDIR must be set.
        std::string out = hubsim::runCommand(std::string("env -u DISPLAY HUBDESK_COMMUNITYFALLBACK=0 ") +
                                             std::getenv("HUBDESK_BINDIR") +
                                             "/hubdesk open loopmon 127.0.0.1 private 11=ring-rw --export " + name +
                                             " --pictures " + pictures + "; echo exit=$?");
        EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
    }
    size_t pngs = 0;
    // Each match adds 1, and the two runs must leave two separate files.
    for (const auto& f : std::filesystem::directory_iterator(pictures))
        pngs += f.path().extension() == ".png";
    EXPECT_EQ(pngs, 2u);
    // Both asked the ring's counters with the ring's community.
    std::string record;
    for (const std::string& line : pdus("GetRequest", ""))
        record += line + "\n";
    EXPECT_NE(record.find(counterOf(kFrameSize, 0).substr(1)), std::string::npos);
    EXPECT_NE(record.find(counterOf(kProtocol, 7).substr(1)), std::string::npos);
}

}  // namespace
