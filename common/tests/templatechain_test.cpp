// The template chain: a tick starts a cycle only when the chain is idle
// with nothing outstanding; only the answer to the request in flight moves
// it; a refused request or a failure reply stops it for good (one box, the
// last values kept, no more polls); the words can sit anywhere in the
// window's bytes. And a window polling a real agent through DORIC with the
// agent of its banner, cycle after cycle.
#include "templatechain.h"

#include <doric.h>
#include <title.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "testagent.h"
#include "wintest.h"

namespace {

using templatechain::TemplateChain;

// What the test window's sender did, and whether the engine takes it.
std::vector<WORD> g_sent;
bool g_refuse = false;

bool recordSend(HWND, WORD templ) {
    g_sent.push_back(templ);
    return !g_refuse;
}

// A status window's chain (words 0 and 2, idle 404, first 400) and a
// redundancy window's (words 2 and 4, idle 475, first 463).
const TemplateChain kStatus{404, 400, recordSend};
const TemplateChain kRedundancy{475, 463, recordSend, 2, 4};

class Chain : public ::testing::Test {
protected:
    void SetUp() override {
        g_sent.clear();
        g_refuse = false;
        WNDCLASS wc = {};
        wc.lpfnWndProc = DefWindowProc;
        wc.cbWndExtra = 8;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "chaintest";
        RegisterClass(&wc);
        w = CreateWindow("chaintest", "", WS_POPUP, 0, 0, 10, 10, 0, 0, GetModuleHandle(nullptr), nullptr);
        ASSERT_TRUE(w);
        kStatus.reset(w);
    }
    void TearDown() override {
        DestroyWindow(w);
        UnregisterClass("chaintest", GetModuleHandle(nullptr));
    }
    wintest::Session session;
    HWND w = 0;
};

TEST_F(Chain, ATickStartsACycleOnlyWhenIdleWithNothingOutstanding) {
    EXPECT_EQ(kStatus.current(w), 404);
    EXPECT_EQ(kStatus.outstanding(w), 0);
    EXPECT_TRUE(kStatus.tick(w));
    EXPECT_EQ(g_sent, std::vector<WORD>{400});
    EXPECT_EQ(kStatus.current(w), 400);
    EXPECT_EQ(kStatus.outstanding(w), 1);
    // A cycle runs: later ticks do nothing.
    EXPECT_FALSE(kStatus.tick(w));
    EXPECT_FALSE(kStatus.tick(w));
    EXPECT_EQ(g_sent.size(), 1u);
    // Idle again but a reply still outstanding: nothing either.
    SetWindowWord(w, 0, 404);
    EXPECT_FALSE(kStatus.tick(w));
    EXPECT_EQ(g_sent.size(), 1u);
}

TEST_F(Chain, EachAnswerNamesTheNextTemplateUntilTheCycleEndsAndTheNextTickStartsAnother) {
    kStatus.tick(w);
    const WORD cycle[] = {516, 425, 401, 453, 505, 517, 402, 403, 403};
    WORD inFlight = 400;
    for (WORD next : cycle) {
        EXPECT_TRUE(kStatus.advance(w, inFlight, next)) << inFlight;
        EXPECT_EQ(kStatus.current(w), next);
        EXPECT_EQ(kStatus.outstanding(w), 1);
        inFlight = next;
    }
    EXPECT_TRUE(kStatus.advance(w, inFlight, 404));
    EXPECT_EQ(kStatus.outstanding(w), 0);
    EXPECT_TRUE(kStatus.idleNow(w));
    std::vector<WORD> want = {400};
    want.insert(want.end(), std::begin(cycle), std::end(cycle));
    EXPECT_EQ(g_sent, want) << "idle is never sent";
    EXPECT_TRUE(kStatus.tick(w));
    EXPECT_EQ(g_sent.back(), 400);
}

TEST_F(Chain, AReplyThatIsNotTheAnswerInFlightMovesNothing) {
    kStatus.tick(w);
    kStatus.advance(w, 400, 516);
    const struct {
        WPARAM templ;
        const char* what;
    } strays[] = {{415, "a name read's reply"},
                  {400, "a late reply of the template before"},
                  {404, "the idle number"}};
    for (const auto& s : strays) {
        EXPECT_FALSE(kStatus.isAnswer(w, s.templ)) << s.what;
        EXPECT_FALSE(kStatus.advance(w, s.templ, 425)) << s.what;
        EXPECT_FALSE(kStatus.fail(w, s.templ)) << s.what;
        EXPECT_EQ(kStatus.current(w), 516) << s.what;
        EXPECT_EQ(kStatus.outstanding(w), 1) << s.what;
    }
    EXPECT_EQ(g_sent, (std::vector<WORD>{400, 516}));
    // Between cycles nothing is in flight: no reply is an answer.
    kStatus.advance(w, 516, 404);
    EXPECT_FALSE(kStatus.advance(w, 516, 425));
    EXPECT_EQ(kStatus.outstanding(w), 0);
}

TEST_F(Chain, AFailureReplyStopsTheChainWhereItIsForGood) {
    kStatus.tick(w);
    kStatus.advance(w, 400, 516);
    EXPECT_TRUE(kStatus.fail(w, 516)) << "the window shows its box";
    EXPECT_TRUE(kStatus.stopped(w));
    EXPECT_EQ(kStatus.current(w), 516);
    EXPECT_EQ(kStatus.outstanding(w), 1);
    // No second box, no later poll, and a late data reply of the same
    // template does not start it again.
    EXPECT_FALSE(kStatus.fail(w, 516));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(kStatus.tick(w));
    EXPECT_FALSE(kStatus.advance(w, 516, 425));
    EXPECT_FALSE(kStatus.sendCurrent(w));
    EXPECT_EQ(g_sent, (std::vector<WORD>{400, 516}));
    // WM_CREATE of a new window starts afresh.
    kStatus.reset(w);
    EXPECT_FALSE(kStatus.stopped(w));
    EXPECT_TRUE(kStatus.tick(w));
}

TEST_F(Chain, ARefusedRequestCountsAsOutstandingAndStopsTheChain) {
    g_refuse = true;
    EXPECT_TRUE(kStatus.tick(w));
    EXPECT_EQ(kStatus.outstanding(w), 1);
    EXPECT_TRUE(kStatus.stopped(w));
    g_refuse = false;
    EXPECT_FALSE(kStatus.tick(w));
    EXPECT_FALSE(kStatus.advance(w, 400, 516)) << "no reply comes to a refused request";
    EXPECT_EQ(g_sent, std::vector<WORD>{400});
    // A refusal in mid-cycle stops it the same way.
    kStatus.reset(w);
    kStatus.tick(w);
    g_refuse = true;
    EXPECT_TRUE(kStatus.advance(w, 400, 516));
    EXPECT_TRUE(kStatus.stopped(w));
    EXPECT_EQ(kStatus.outstanding(w), 1);
}

TEST_F(Chain, AWindowsOwnBranchOnAFailureGoesOnWithAdvance) {
    // The status window asks 426 where 516 is missing, and 425 where 426
    // is: its branches, not failures of the chain.
    kStatus.tick(w);
    kStatus.advance(w, 400, 516);
    EXPECT_TRUE(kStatus.advance(w, 516, 426));
    EXPECT_TRUE(kStatus.advance(w, 426, 425));
    EXPECT_FALSE(kStatus.stopped(w));
    EXPECT_EQ(g_sent, (std::vector<WORD>{400, 516, 426, 425}));
}

TEST_F(Chain, TheWordsMaySitElsewhereInTheWindow) {
    SetWindowWord(w, 0, 0x1234);
    SetWindowWord(w, 6, 0x5678);
    kRedundancy.reset(w);
    EXPECT_EQ(GetWindowWord(w, 2), 475);
    EXPECT_EQ(GetWindowWord(w, 4), 0);
    EXPECT_TRUE(kRedundancy.tick(w));
    EXPECT_TRUE(kRedundancy.advance(w, 463, 464));
    EXPECT_EQ(GetWindowWord(w, 2), 464);
    EXPECT_EQ(GetWindowWord(w, 4), 1);
    EXPECT_EQ(GetWindowWord(w, 0), 0x1234);
    EXPECT_EQ(GetWindowWord(w, 6), 0x5678);
    EXPECT_EQ(g_sent, (std::vector<WORD>{463, 464}));
}

// ---- Against an agent -------------------------------------------------------
// A window that polls through DORIC with the agent of its banner (child 8):
// 400 (the chassis), 403 for slot 5's ports 2 and 3 with the column in
// byte 3, then idle; a failure is counted as its one box.
using namespace enginetest;

HINSTANCE g_templates = 0;
int g_cycles = 0, g_boxes = 0;
uint32_t g_lastBytes = 0;

bool sendWithBanner(HWND window, WORD templ) {
    static const uint8_t ports[4] = {5, 2, 3, 13};
    return templatechain::SendTemplateGet(window, GetDlgItem(window, 8), g_templates, 32, templ,
                                          templ == 403 ? ports : nullptr);
}
const TemplateChain kPolling{404, 400, sendWithBanner};

LRESULT CALLBACK pollingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER:
        kPolling.tick(hwnd);
        return 0;
    case DORICM_DATA:
        if (kPolling.isAnswer(hwnd, wParam) && wParam == 403)
            std::memcpy(&g_lastBytes, reinterpret_cast<const uint8_t*>(lParam) + 4, 4);
        if (kPolling.advance(hwnd, wParam, wParam == 400 ? 403 : 404) && wParam == 403)
            ++g_cycles;
        return 0;
    case DORICM_RECVFAIL:
    case DORICM_NORESPONSE:
        if (kPolling.fail(hwnd, wParam))
            ++g_boxes;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ChainOnAnAgent : public ::testing::Test {
protected:
    ChainOnAnAgent()
        : name(CFOID("1.3.6.1.4.1.64999.1.1.1.2"), MO_READWRITE, CFSTRING("Hub One")),
          slots(CFOID("1.3.6.1.4.1.64999.1.2.1.1.4"), MO_READWRITE, CFINTEGER(0x10)),
          hlm(CFOID("1.3.6.1.4.1.64999.1.6.1.3.4"), MO_READWRITE, CFINTEGER(2)),
          sysName(CFOID("1.3.6.1.2.1.1.5"), MO_READWRITE, CFSTRING("hub-one")),
          admin("1.3.6.1.4.1.64999.1.2.2.4.1.3"), bytes("1.3.6.1.4.1.64999.1.2.2.4.2.13") {
        useTestEnvironment(agent.port());
        admin.rows[{5, 2}] = CFTV(CFINTEGER(2));
        bytes.rows[{5, 2}] = CFTV(CFCOUNTER(77u));
        g_templates = LoadLibrary("DORICTESTTEMPLATES.DLL");
        g_cycles = g_boxes = 0;
        g_lastBytes = 0;
        WNDCLASS wc = {};
        wc.lpfnWndProc = pollingProc;
        wc.cbWndExtra = 4;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "chainpolling";
        RegisterClass(&wc);
        w = CreateWindow("chainpolling", "", WS_POPUP, 0, 0, 100, 40, 0, 0, GetModuleHandle(nullptr), nullptr);
        kPolling.reset(w);
        const DWORD ip = loopback();
        banner = TITLECREATEDEVICE(GetModuleHandle(nullptr), w, 0, 0, 0, 8, &ip, 0, "public", "sysName");
    }
    ~ChainOnAnAgent() override {
        DestroyWindow(w);
        UnregisterClass("chainpolling", GetModuleHandle(nullptr));
        FreeLibrary(g_templates);
    }
    wintest::Session session;
    Agent agent;
    MO_STRING name;
    MO_INTEGER slots, hlm;
    MO_STRING sysName;
    Column admin, bytes;
    HWND w = 0, banner = 0;
};

TEST_F(ChainOnAnAgent, PollsCycleAfterCycleWithTheBannersAgentAndStopsAtTheFirstFailure) {
    ASSERT_GE(uintptr_t(g_templates), 32u);
    ASSERT_TRUE(banner);
    const templatechain::BannerAgent a = templatechain::BannerAgentOf(banner);
    EXPECT_STREQ(a.community, "public");
    EXPECT_EQ(a.address.ip[0], 127);
    EXPECT_EQ(a.address.ip[3], 1);
    for (int tick = 1; tick <= 3; ++tick) {
        SendMessage(w, WM_TIMER, 1, 0);
        wintest::pumpUntilIdle();
        EXPECT_EQ(g_cycles, tick);
        EXPECT_TRUE(kPolling.idleNow(w));
        EXPECT_EQ(kPolling.outstanding(w), 0);
    }
    EXPECT_EQ(g_lastBytes, 77u) << "slot 5 port 2's bytes, column 13 from instance byte 3";
    EXPECT_EQ(g_boxes, 0);
    // Port 3 leaves the agent: the next cycle's 403 is answered noSuchName,
    // one box, and the chain polls no more.
    admin.rows.clear();
    SendMessage(w, WM_TIMER, 1, 0);
    wintest::pumpUntilIdle();
    EXPECT_EQ(g_boxes, 1);
    EXPECT_TRUE(kPolling.stopped(w));
    for (int i = 0; i < 3; ++i) {
        SendMessage(w, WM_TIMER, 1, 0);
        wintest::pumpUntilIdle();
    }
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(g_cycles, 3);
}

} // namespace
