// The bus connection dialog "RIC Configuration", opened by a board's item
// 100 of the status window against the simulated module: the dialog shows
// the board's connection, a new one is set in "hlmConnect" with the device
// community, and the front panel and the board maps follow once the agent
// has accepted it (the hub moves the board to the network chosen).
#include <torv.h>
#include <torvread.h>

#include <functional>
#include <string>

#include "bridge.h"
#include "handylib/tests/dialog_steps.h"
#include "orlntest.h"

namespace {

using namespace orlntest;
using orln::kIdNetB, orln::kIdNetC;

constexpr int kConnectB = 100, kConnectC = 101, kStandAlone = 102, kOk = 103, kCancel = 104, kCurrent = 106;

class BusConnection : public OrlnTest {
protected:
    HWND openAndSettle() {
        HWND w = openStatus();
        settle();
        return w;
    }
    void settle() {
        for (int i = 0; i < 8; ++i)
            advance(500);
    }
    static WORD channelOf(HWND w, int slot) {
        torv::ShownBoard b;
        torv::shownBoard(GetDlgItem(w, slot - 1), b);
        return b.busState;
    }
    // What the dialog showed when it opened.
    struct Shown {
        bool opened = false;
        std::string current, caption;
        int checked = -1;  // the radio button ticked, -1 none
    };
    // Item 100 on `slot`, the dialog driven by `steps` after its state is read.
    Shown item100(HWND w, WORD slot, std::vector<std::function<void(HWND)>> steps) {
        Shown shown;
        steps.insert(steps.begin(), [&shown](HWND box) {
            shown.opened = true;
            char text[32] = {};
            GetWindowText(box, text, sizeof text);
            shown.caption = text;
            GetDlgItemText(box, kCurrent, text, sizeof text);
            shown.current = text;
            for (int id : {kConnectB, kConnectC, kStandAlone})
                if (SendDlgItemMessage(box, id, BM_GETCHECK, 0, 0))
                    shown.checked = id;
        });
        dialogsteps::whenIdle(std::move(steps));
        wintest::send(w, TORVM_MENUCOMMAND, 100, MAKELPARAM(0, slot));
        wintest::onStarved(nullptr);
        wintest::pumpUntilIdle();
        advance(100);
        return shown;
    }
    std::vector<std::string> busSets() const {
        std::vector<std::string> out;
        const std::string prefix = oidOf("hlmConnect");
        for (const Pdu& p : requests())
            if (p.type == "SetRequest")
                for (const auto& [oid, value] : p.bindings)
                    if (oid.rfind(prefix, 0) == 0)
                        out.push_back(oid.substr(prefix.size()) + "=" + value + " " + p.community);
        return out;
    }
    uint32_t boardMap(WORD network) const {
        return uint32_t(served(oidOf("rptrMgmtBoardMap", ".0"), network));
    }
};

TEST_F(BusConnection, ABoardMovedFromBToCIsSetAndThePanelAndTheMapsFollow) {
    HWND w = openAndSettle();
    ASSERT_EQ(channelOf(w, 4), 6) << "slot 4 is on network B";
    ASSERT_TRUE(boardMap(4) & (1u << 3));
    const Shown shown = item100(w, 4, {dialogsteps::press(kConnectC), dialogsteps::press(kOk)});
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.caption, "RIC Configuration");
    EXPECT_EQ(shown.current, "B");
    EXPECT_EQ(shown.checked, kConnectB);
    EXPECT_EQ(busSets(), std::vector<std::string>{".4=INTEGER:2 orln-dev"});
    EXPECT_EQ(channelOf(w, 4), 7) << "network C's channel once the agent accepted";
    // The hub moved the board: network C's map holds it, B's no longer.
    EXPECT_TRUE(boardMap(5) & (1u << 3));
    EXPECT_FALSE(boardMap(4) & (1u << 3));
    settle();
    // The panel reloaded from the device: the board on C, "B" without a board.
    EXPECT_EQ(channelOf(w, 4), 7);
    EXPECT_FALSE(wintest::enabled(GetDlgItem(w, kIdNetB)));
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kIdNetC)));
    // Its ports are asked with network C's community now.
    const size_t before = requests().size();
    settle();
    size_t onC = 0, onB = 0;
    const std::vector<Pdu> after = requests();
    for (size_t n = before; n < after.size(); ++n)
        for (const std::string& oid : after[n].oids)
            if (oid.rfind(oidOf("rptrPortMgmtAdminState", ".4."), 0) == 0)
                ++(after[n].community == kNetCCommunity ? onC : onB);
    EXPECT_GT(onC, 0u);
    EXPECT_EQ(onB, 0u);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    // And back to B, the other way round.
    const Shown back = item100(w, 4, {dialogsteps::press(kConnectB), dialogsteps::press(kOk)});
    EXPECT_EQ(back.current, "C");
    EXPECT_EQ(back.checked, kConnectC);
    EXPECT_EQ(busSets().back(), ".4=INTEGER:1 orln-dev");
    settle();
    EXPECT_EQ(channelOf(w, 4), 6);
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kIdNetB)));
}

TEST_F(BusConnection, NothingIsSetUnlessAnotherConnectionIsConfirmed) {
    HWND w = openAndSettle();
    const struct {
        const char* what;
        WORD slot;
        std::vector<std::function<void(HWND)>> steps;
        bool opens;
    } cases[] = {
        {"OK without a choice", 4, {dialogsteps::press(kOk)}, true},
        {"the connection it has", 4, {dialogsteps::press(kConnectB), dialogsteps::press(kOk)}, true},
        {"a choice cancelled", 4, {dialogsteps::press(kConnectC), dialogsteps::press(kCancel)}, true},
        {"the stand-alone board left so", 6, {dialogsteps::press(kStandAlone), dialogsteps::press(kOk)}, true},
        {"a board of network A", 2, {dialogsteps::press(kConnectB), dialogsteps::press(kOk)}, false},
    };
    for (const auto& c : cases) {
        const WORD before = channelOf(w, c.slot);
        const Shown shown = item100(w, c.slot, c.steps);
        EXPECT_EQ(shown.opened, c.opens) << c.what;
        EXPECT_TRUE(busSets().empty()) << c.what;
        EXPECT_EQ(channelOf(w, c.slot), before) << c.what;
    }
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(BusConnection, ABoardOnNoBusOpensWithNothingChosen) {
    HWND w = openAndSettle();
    ASSERT_EQ(channelOf(w, 7), 0) << "slot 7 is on no network";
    const Shown shown = item100(w, 7, {dialogsteps::press(kCancel)});
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.checked, -1);
    EXPECT_EQ(shown.current, "");
    EXPECT_TRUE(busSets().empty());
}

TEST_F(BusConnection, ARefusedSetLeavesThePanelAsTheDeviceHasIt) {
    HWND w = openAndSettle();
    ASSERT_NE(hub.control("refuse " + oidOf("hlmConnect")).find("ok"), std::string::npos);
    item100(w, 4, {dialogsteps::press(kConnectC), dialogsteps::press(kOk)});
    EXPECT_EQ(busSets().size(), 1u);
    EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
    EXPECT_EQ(channelOf(w, 4), 6);
    EXPECT_TRUE(boardMap(4) & (1u << 3));
    settle();
    EXPECT_EQ(channelOf(w, 4), 6);
    EXPECT_TRUE(wintest::enabled(GetDlgItem(w, kIdNetB)));
    EXPECT_EQ(wintest::boxTexts().size(), 1u);
}

} // namespace
