// The small shared pieces of the library: the template set through the
// banner's agent (refused: one "Transmission failure." and false), the
// uptime text, the name dialog "BPNAME" with its own arguments for each
// dialog, and the "WAITING" dialog that its owner ends and that Escape
// closes. smalldlg.cpp is compiled into the tests as well.
#include <title.h>

#include <cstring>

#include "brk3test.h"
#include "handylib/tests/dialog_steps.h"

namespace brk3 {
// The library's instance, as LibMain keeps it (here: the loaded library).
HINSTANCE g_instance = 0;
} // namespace brk3

namespace brk3test {
namespace {

TEST(Brk3Uptime, DaysThenTwoDigitsEachOfHoursMinutesAndSeconds) {
    const struct {
        DWORD ticks;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {99, "00:00:00"},
        {100, "00:00:01"},
        {359999, "00:59:59"},          // one tick less than an hour
        {360000, "01:00:00"},
        {8639999, "23:59:59"},
        {8640000, "1 days 00:00:00"},  // one day, in the plural as the library writes it
        {3 * 8640000u + 5 * 360000u + 7 * 6000u + 9 * 100u + 99, "3 days 05:07:09"},
        {0xFFFFFFFFu, "497 days 02:27:52"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        brk3::FormatUptimeText(c.ticks, buffer);
        EXPECT_STREQ(buffer, c.text) << c.ticks;
    }
}

class Brk3Dialogs : public Brk3Test {
protected:
    void SetUp() override {
        Brk3Test::SetUp();
        brk3::g_instance = library;
        owner = CreateWindow("static", "owner", WS_POPUP, 0, 0, 100, 100, 0, 0, GetModuleHandle(nullptr), nullptr);
    }
    void TearDown() override {
        wintest::onStarved(nullptr);
        brk3::g_instance = 0;
        Brk3Test::TearDown();
    }
    // Types into the name field as a user does (the field is modified).
    static std::function<void(HWND)> typeName(const char* text) {
        return [text](HWND box) {
            SetDlgItemText(box, brk3::kIdNameEdit, text);
            SendDlgItemMessage(box, brk3::kIdNameEdit, EM_SETMODIFY, 1, 0);
        };
    }
    HWND owner = 0;
};

TEST_F(Brk3Dialogs, TheNameDialogShowsItsPromptAndGivesBackWhatWasConfirmed) {
    char name[21] = "Old name";
    std::string prompt, offered;
    dialogsteps::whenIdle({[&](HWND box) {
                               prompt = wintest::childText(box, brk3::kIdNamePrompt);
                               EXPECT_TRUE(wintest::textsFit(box));
                               picture(box, "brk3-bpname.png");
                               offered = wintest::childText(box, brk3::kIdNameEdit);
                               typeName("Closet 4 west")(box);
                           },
                           dialogsteps::press(IDOK)});
    EXPECT_EQ(brk3::EditOneTitle(library, owner, name, "Enter Board Name", 21, nullptr), 1);
    EXPECT_EQ(prompt, "Enter Board Name");
    EXPECT_EQ(offered, "Old name");
    EXPECT_STREQ(name, "Closet 4 west");
}

TEST_F(Brk3Dialogs, ConfirmedWithoutAnEditTheBufferStaysAndCancelGivesZero) {
    char name[21] = "Kept";
    dialogsteps::whenIdle({dialogsteps::press(IDOK)});
    EXPECT_EQ(brk3::EditOneTitle(library, owner, name, "Enter Port Name", 21, nullptr), 1);
    EXPECT_STREQ(name, "Kept");
    dialogsteps::whenIdle({typeName("Changed"), dialogsteps::press(IDCANCEL)});
    EXPECT_EQ(brk3::EditOneTitle(library, owner, name, "Enter Port Name", 21, nullptr), 0);
    EXPECT_STREQ(name, "Kept");
}

// A check routine that refuses the first text it is shown.
int g_checks = 0;
BOOL FAR PASCAL refuseFirst(LPSTR) { return ++g_checks > 1; }

TEST_F(Brk3Dialogs, TheNameIsBoundByTheBufferAndACheckThatRefusesKeepsTheDialog) {
    char name[9] = "";
    g_checks = 0;
    dialogsteps::whenIdle({typeName("a name far longer than eight"), dialogsteps::press(IDOK),
                           typeName("short"), dialogsteps::press(IDOK)});
    EXPECT_EQ(brk3::EditOneTitle(library, owner, name, "Name", 9, refuseFirst), 1);
    EXPECT_EQ(g_checks, 2) << "the first text was refused and the dialog stayed";
    EXPECT_STREQ(name, "short");
    // A text of the whole buffer is cut to fit with its NUL.
    char small[6] = "";
    dialogsteps::whenIdle({typeName("abcdefghij"), dialogsteps::press(IDOK)});
    EXPECT_EQ(brk3::EditOneTitle(library, owner, small, "Name", 6, nullptr), 1);
    EXPECT_LT(strnlen(small, sizeof small), sizeof small);
}

TEST_F(Brk3Dialogs, TwoNameDialogsAtOnceEachWriteIntoTheirOwnCallersBuffer) {
    char outer[21] = "outer before", inner[9] = "inner";
    int innerResult = -1;
    dialogsteps::whenIdle({[&](HWND) {
                               // While the first dialog is up, a second caller asks.
                               dialogsteps::whenIdle({typeName("in"), dialogsteps::press(IDOK)});
                               innerResult = brk3::EditOneTitle(library, owner, inner, "Inner", 9, nullptr);
                               dialogsteps::whenIdle({typeName("out"), dialogsteps::press(IDOK)});
                           }});
    EXPECT_EQ(brk3::EditOneTitle(library, owner, outer, "Outer", 21, nullptr), 1);
    EXPECT_EQ(innerResult, 1);
    EXPECT_STREQ(inner, "in");
    EXPECT_STREQ(outer, "out");
}

// The owner of a "WAITING" dialog: keeps the dialog it announces and ends
// it when told.
HWND g_announced = 0;
LRESULT CALLBACK waitingOwner(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == brk3::kMsgWaitingShown) {
        g_announced = HWND(wParam);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(Brk3Dialogs, TheWaitingDialogAnnouncesItselfAndEndsWhenItsOwnerSaysOrOnEscape) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = waitingOwner;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "b3waitowner";
    RegisterClass(&wc);
    HWND w = CreateWindow("b3waitowner", "", WS_POPUP, 0, 0, 100, 100, 0, 0, GetModuleHandle(nullptr), nullptr);
    auto proc = reinterpret_cast<DLGPROC>(GetProcAddress(library, "B3WAITINGDLGPROC"));
    ASSERT_TRUE(proc);
    g_announced = 0;
    std::string text;
    // The owner ends it with message 2 and zero parameters.
    dialogsteps::whenIdle({[&](HWND box) {
        text = wintest::childText(box, brk3::kIdWaitingText);
        EXPECT_TRUE(wintest::textsFit(box));
        EXPECT_TRUE(hubwin::saveWindowPng(box, hub.workDir() + "/brk3-waiting.png"));
        EXPECT_EQ(g_announced, box);
        SendMessage(g_announced, brk3::kMsgEndWaiting, 0, 0);
    }});
    EXPECT_EQ(DialogBox(library, "WAITING", w, proc), 1);
    EXPECT_EQ(text, "Enabling/Disabling Ports...");
    // Escape closes it, so it never stays up with no way out.
    dialogsteps::whenIdle({dialogsteps::press(IDCANCEL)});
    EXPECT_EQ(DialogBox(library, "WAITING", w, proc), 0);
    DestroyWindow(w);
    UnregisterClass("b3waitowner", GetModuleHandle(nullptr));
}

class Brk3TemplateSet : public Brk3Dialogs {
protected:
    // A banner on the simulated chassis with `community`, as the status
    // window makes its own.
    HWND makeBanner(const char* community, DWORD ip = kDeviceId) {
        return TITLECREATEDEVICE(library, owner, 0, 1, 0, 8, &ip, 0, community, "sysName");
    }
};

TEST_F(Brk3TemplateSet, SendsTheValuesWithTheBannersAgentAndCommunity) {
    HWND banner = makeBanner(kCommunity);
    ASSERT_TRUE(banner);
    const int32_t disable = 1;
    EXPECT_TRUE(brk3::SendTemplateSet(owner, banner, brk3::kTplPortAdmin, &disable, library, 1, 4));
    wintest::pumpUntilIdle();
    EXPECT_EQ(served(tail("1.2.2.4.1.3.1.4")), 1);
    std::vector<Pdu> got = sets();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].community, kCommunity);
    ASSERT_EQ(got[0].bindings.size(), 1u);
    EXPECT_EQ(got[0].bindings[0].first, tail("1.2.2.4.1.3.1.4"));
    EXPECT_EQ(got[0].bindings[0].second, "INTEGER:1");
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(Brk3TemplateSet, AnEmptyCommunityGoesOutAsTheEnginesDefault) {
    // The chassis does not answer "tovask": the banner's read and then the
    // set each wait out one attempt.
    testkit::NoRetries once;
    wintest::setSocketPatience(200);
    HWND banner = makeBanner("");
    ASSERT_TRUE(banner);
    const int32_t restart = 1;
    EXPECT_TRUE(brk3::SendTemplateSet(owner, banner, brk3::kTplRestart, &restart, library, 0, 0));
    for (int i = 0; i < 3; ++i)
        advance(2500);
    bool seen = false;
    for (const Received& r : k4test::receivedPdus(hub.record()))
        seen = seen || (r.kind == "SetRequest" && r.community == "tovask");
    EXPECT_TRUE(seen) << "the set went out with \"tovask\"\n" << hub.record();
    EXPECT_EQ(served(tail("1.2.1.1.18.0")), 0) << "which this chassis does not take";
}

TEST_F(Brk3TemplateSet, ARefusedSetShowsTransmissionFailureOnceAndSaysSo) {
    // A banner with no address: the engine refuses at once.
    HWND banner = makeBanner(kCommunity, 0);
    ASSERT_TRUE(banner);
    const int32_t enable = 2;
    EXPECT_FALSE(brk3::SendTemplateSet(owner, banner, brk3::kTplBoardEnable, &enable, library, 1, 0));
    wintest::pumpUntilIdle();
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "Transmission failure.");
    EXPECT_TRUE(sets().empty());
}

} // namespace
} // namespace brk3test
