// The trap selection window against the simulated module, opened from the
// status window's device, network, board and port menus: what the agent
// has is read at every level, "OK" sends only the pairs that have a
// choice, each network with its own community, and never a source
// address set for the stand-alone boards.
#include <string>
#include <vector>

#include "chassistest.h"
#include "traps.h"

namespace {

using namespace orlntest;
using namespace orln;

// The networks' CommunityIndex values.
constexpr WORD kNetA = 3, kNetB = 4, kNetC = 5, kSolo = 6;

class TrapWindow : public ModuleWindowTest {
protected:
    HWND open(int item, WORD slot = 0, WORD portIndex = 0) {
        HWND w = openFrom(item, "oltraps", slot, portIndex);
        EXPECT_TRUE(w && IsWindow(w));
        advance(500);
        return w;
    }
    // Which of a pair is chosen: "enable", "disable" or "".
    static std::string chosen(HWND w, int enableId) {
        if (IsDlgButtonChecked(w, enableId))
            return "enable";
        return IsDlgButtonChecked(w, enableId + 1) ? "disable" : "";
    }
    static std::string setText(const Set& s) { return s.community + " " + s.oid + " " + s.value; }
    std::vector<std::string> setTexts() const {
        std::vector<std::string> out;
        for (const Set& s : sets())
            out.push_back(setText(s));
        return out;
    }
};

TEST_F(TrapWindow, APortsTrapsAreReadAndTheChoicesSent) {
    // Slot 4 is on network B; its third port.
    HWND w = open(760, 4, 2);
    ASSERT_TRUE(w);
    EXPECT_EQ(wintest::text(w), "ORLN Port Trap Selection");
    EXPECT_EQ(LOWORD(GetWindowLong(w, GWL_STYLE)), kTrapPortLevel);
    // What the hub serves: link state off, segmentation on, source off.
    EXPECT_EQ(served(oidOf("rptrPortHwTrapSetLink", ".4.3"), kNetB), 1);
    EXPECT_EQ(chosen(w, kTrapLinkEnable), "disable");
    EXPECT_EQ(chosen(w, kTrapSegEnable), "enable");
    EXPECT_EQ(chosen(w, kTrapSaEnable), "disable");
    EXPECT_GT(reads(oidOf("rptrPortSaTrapSetSrcaddr", ".4.3")), 0u);
    CheckRadioButton(w, kTrapLinkEnable, kTrapLinkDisable, kTrapLinkEnable);
    wintest::command(w, kTrapOk);
    advance(500);
    const std::string b = orlnmodule::kNetBCommunity;
    EXPECT_EQ(setTexts(), (std::vector<std::string>{b + " " + oidOf("rptrPortHwTrapSetLink", ".4.3") + " INTEGER:2",
                                                    b + " " + oidOf("rptrPortHwTrapSetSeg", ".4.3") + " INTEGER:2",
                                                    b + " " + oidOf("rptrPortSaTrapSetSrcaddr", ".4.3") +
                                                        " INTEGER:1"}));
    EXPECT_EQ(served(oidOf("rptrPortHwTrapSetLink", ".4.3"), kNetB), 2);
    // The window stays open for more.
    EXPECT_TRUE(IsWindow(w));
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
    picture(w, "orln-traps.png");
}

TEST_F(TrapWindow, ABoardsAndANetworksTrapsAreTheirOwn) {
    struct Case {
        int item;
        WORD slot;
        const char* caption;
        WORD index;
        std::string instance;
        const char* link;
    };
    const Case cases[] = {
        {759, 2, "ORLN Board Trap Selection", kNetA, ".2", "rptrPortGrpHwTrapSetLink"},
        {757, 0, "ORLN Net B Trap Selection", kNetB, ".0", "rptrHwTrapSetLink"},
        {758, 0, "ORLN Net C Trap Selection", kNetC, ".0", "rptrHwTrapSetLink"},
    };
    for (const Case& c : cases) {
        HWND w = open(c.item, c.slot, 0);
        ASSERT_TRUE(w) << c.caption;
        EXPECT_EQ(wintest::text(w), c.caption);
        // Read first: nothing unchosen, so "OK" sends all three as read.
        EXPECT_NE(chosen(w, kTrapLinkEnable), "") << c.caption;
        const size_t before = sets().size();
        CheckRadioButton(w, kTrapLinkEnable, kTrapLinkDisable, kTrapLinkDisable);
        wintest::command(w, kTrapOk);
        advance(500);
        ASSERT_EQ(sets().size(), before + 3) << c.caption;
        EXPECT_EQ(setText(sets()[before]), std::string(communityOf(c.index)) + " " + oidOf(c.link, c.instance) +
                                               " INTEGER:1");
        EXPECT_EQ(served(oidOf(c.link, c.instance), c.index), 1) << c.caption;
        DestroyWindow(w);
        wintest::pumpUntilIdle();
    }
    // Each network keeps its own: network A's was left as it was.
    EXPECT_EQ(served(oidOf("rptrHwTrapSetLink", ".0"), kNetA), 2);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(TrapWindow, TheStandAloneBoardsNeverGetASourceAddressSet) {
    // Slot 6 is stand-alone (index 6).
    HWND w = open(759, 6);
    ASSERT_TRUE(w);
    for (int id : {kTrapSaLabel, kTrapSaEnable, kTrapSaDisable})
        EXPECT_FALSE(wintest::enabled(GetDlgItem(w, id))) << id;
    EXPECT_EQ(reads(oidOf("rptrPortGrpSaTrapSetSrcaddr")), 0u);
    EXPECT_NE(chosen(w, kTrapLinkEnable), "");
    wintest::command(w, kTrapOk);
    advance(500);
    ASSERT_EQ(sets().size(), 2u);
    for (const Set& s : sets()) {
        EXPECT_EQ(s.community, orlnmodule::kSoloCommunity);
        EXPECT_EQ(s.oid.find(oidOf("rptrPortGrpSaTrapSetSrcaddr")), std::string::npos);
    }
}

TEST_F(TrapWindow, TheWholeDeviceSendsOnlyWhatIsChosenForEachNetwork) {
    // Network B's segmentation traps are off, the others' on: the device's
    // pair has no choice, and nothing of it is sent.
    hub.set(oidOf("rptrHwTrapSetSeg", ".0") + " i 1", orlnmodule::kNetBCommunity);
    HWND w = open(755);
    ASSERT_TRUE(w);
    const size_t before = sets().size();
    EXPECT_EQ(wintest::text(w), "ORLN Device Trap Selection");
    EXPECT_EQ(chosen(w, kTrapLinkEnable), "enable");
    EXPECT_EQ(chosen(w, kTrapSegEnable), "");
    EXPECT_EQ(chosen(w, kTrapSaEnable), "disable");
    wintest::command(w, kTrapOk);
    advance(500);
    const std::string link = oidOf("rptrHwTrapSetLink", ".0"), sa = oidOf("rptrSaTrapSetSrcaddr", ".0");
    std::vector<std::string> expected;
    for (WORD index : {kNetA, kNetB, kNetC, kSolo}) {
        expected.push_back(std::string(communityOf(index)) + " " + link + " INTEGER:2");
        if (index != kSolo)
            expected.push_back(std::string(communityOf(index)) + " " + sa + " INTEGER:1");
    }
    const std::vector<std::string> all = setTexts();
    EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()), expected);
    EXPECT_EQ(served(oidOf("rptrHwTrapSetSeg", ".0"), kNetB), 1);
    // A value other than 1 or 2 leaves a pair as it is.
    postNumber(w, kAttrTrapLink, 3);
    EXPECT_EQ(chosen(w, kTrapLinkEnable), "enable");
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// The device refuses every trap set: each OK is told once, however many
// of its sets fail (each network's link and segmentation pairs, and the
// source addresses but the stand-alone boards'), and the window stays for
// another try.
TEST_F(TrapWindow, RefusedSetsAreOneBoxAnOk) {
    HWND w = open(755);
    ASSERT_TRUE(w);
    ASSERT_EQ(hub.control("refuse " + oidOf("rptrHwTrapSetLink")), "ok");
    ASSERT_EQ(hub.control("refuse " + oidOf("rptrSaTrapSetSrcaddr")), "ok");
    for (int ok = 1; ok <= 2; ++ok) {
        SCOPED_TRACE("OK " + std::to_string(ok));
        wintest::clearBoxes();
        const size_t before = sets().size();
        wintest::command(w, kTrapOk);
        advance(500);
        EXPECT_EQ(sets().size() - before, 11u);
        EXPECT_EQ(wintest::boxTexts(), std::vector<std::string>{"Set Failed."});
        EXPECT_TRUE(IsWindow(w));
    }
}

// A device whose registry entry has communities only for networks A and C
// (and the device's own).
class TrapWindowTwoNetworks : public TrapWindow {
protected:
    void registerDevice() override { registerIndexes({1, 2, 3, 5}); }
};

TEST_F(TrapWindowTwoNetworks, TheWholeDeviceSendsForTheNetworksItHasCommunitiesFor) {
    HWND w = open(755);
    ASSERT_TRUE(w);
    wintest::command(w, kTrapOk);
    advance(500);
    ASSERT_EQ(sets().size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(sets()[i].community, i < 3 ? orlnmodule::kNetACommunity : orlnmodule::kNetCCommunity) << i;
}

} // namespace

namespace {

using namespace orlntest;

TEST_F(TrapWindowTwoNetworks, ABoardOfANetworkWithoutCommunityIsToldAndNoWindowOpens) {
    // Slot 4 is on network B, for which the registry holds no community.
    // The status window's polls of network B go unanswered: each is given
    // up at once.
    const testkit::NoRetries quick;
    wintest::setSocketPatience(50);
    HWND w = openFrom(759, "oltraps", 4, 0);
    wintest::restoreSocketPatience();
    EXPECT_FALSE(w);
    ASSERT_EQ(wintest::boxes().size(), 2u) << (wintest::boxes().empty() ? "" : wintest::boxTexts().front());
    EXPECT_EQ(wintest::boxes()[0].text, "Can't Create Window");
    for (const hubwin::RecordedBox& b : wintest::boxes())
        EXPECT_EQ(b.caption, "ORLN Board Trap Selection");
    EXPECT_FALSE(wintest::boxes()[1].text.empty());
    EXPECT_FALSE(wintest::findTopLevel("oltraps"));
}

} // namespace
