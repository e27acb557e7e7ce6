// The status window on the chassis variant (1.6.2.7.5.0 = 2): its cycle
// reads each board's masks with 409, sends the slots of the probe mask to
// the type probe 514, draws a type-190 board by its type (515), asks no
// extra port; and a probed board of a type the window cannot draw is
// passed over once, not asked again and again. And a hostile chassis:
// port and slot numbers of no board.
#include "statustest.h"

namespace brk3test {
namespace {

using namespace brk3;

class VariantWindow : public StatusWindow {
protected:
    void SetUp() override {}
    // The variant object served (2), slot 5 of the type given.
    void start(const char* slotFiveType) {
        startHost({}, scenarioWith({{"columns=devicePortAssociation:state.assoc",
                                     "columns=devicePortAssociation:state.assoc,deviceChassisVariant:=2"},
                                    {"board slot=5 type=190", std::string("board slot=5 type=") + slotFiveType}}));
    }
};

TEST_F(VariantWindow, ReadsTheMasksWith409AndProbesTheProbedSlots) {
    start("190");
    HWND w = openAndSettle();
    ASSERT_TRUE(w);
    EXPECT_EQ(GetWindowWord(w, kWordVariant), 1);
    EXPECT_EQ(countRequests(tail("1.6.3.1.1.1.0")), 0u) << "no extra port asked";
    EXPECT_EQ(int(boardOf(w, 1).ports.size()), 12);
    // 409 (three objects) for every occupied slot, none of 517.
    EXPECT_EQ(polls("1.2.1.1.30.0", 3).size(), 8u);
    EXPECT_EQ(polls("1.2.1.1.30.0", 2).size(), 0u);
    // Slot 5: the type probe, then 515; it is drawn by its type only.
    EXPECT_EQ(polls("1.2.2.3.1.3.5", 1).size(), 1u);
    EXPECT_EQ(polls("1.2.1.1.30.0", 4).size(), 1u);
    const torv::ShownBoard five = boardOf(w, 5);
    EXPECT_EQ(five.type, 190);
    EXPECT_TRUE(five.typeOnly);
    EXPECT_EQ(GetWindowWord(w, kWordTemplate), kTplIdle);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

TEST_F(VariantWindow, AProbedBoardOfAnotherTypeIsPassedOverOnce) {
    start("99");
    HWND w = openAndSettle();
    ASSERT_TRUE(w);
    EXPECT_EQ(polls("1.2.2.3.1.3.5", 1).size(), 1u) << "one probe, then the next slot";
    EXPECT_EQ(GetWindowWord(w, kWordTemplate), kTplIdle);
    EXPECT_TRUE(boardOf(w, 6).ports.size() == 8) << "the slots after it are read";
    cycle();
    EXPECT_EQ(polls("1.2.2.3.1.3.5", 1).size(), 2u) << "one probe a cycle";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

// A chassis without the extra port: 516 and 426 both answer noSuchName,
// neither is reported, and the cycle goes on with 425.
TEST_F(VariantWindow, NeitherTheVariantNorTheExtraPortAnsweringIsNoFailure) {
    startHost({}, scenarioWith({{"table entry=deviceBusPortsInfo", "# table entry=deviceBusPortsInfo"}}));
    HWND w = openAndSettle();
    ASSERT_TRUE(w);
    EXPECT_EQ(GetWindowWord(w, kWordExtraPort), 0);
    EXPECT_EQ(int(boardOf(w, 1).ports.size()), 12);
    EXPECT_EQ(countRequests("1.3.6.1.2.1.1.3.0"), 1u) << "425 after the failed 426";
    EXPECT_EQ(GetWindowWord(w, kWordTemplate), kTplIdle);
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

class HostileWindow : public StatusWindow {
protected:
    void SetUp() override {}
};

// Every port answers port number 99 and every board slot 9: the panel
// draws each answer on the port and slot the cycle asked, keeps its
// samples inside its table and goes on polling.
TEST_F(HostileWindow, PortAndSlotNumbersOfNoBoardAreTakenAsTheCyclesOwn) {
    startHost({}, scenarioWith({{"portNumber:port", "portNumber:=99"}, {"boardSlot:slot", "boardSlot:=9"}}));
    HWND w = openAndSettle();
    ASSERT_TRUE(w);
    cycle();
    cycle();
    EXPECT_EQ(GetWindowWord(w, kWordTemplate), kTplIdle);
    for (const ScenarioBoard& sb : kBoards) {
        if (sb.type == 34)
            continue;
        const torv::ShownBoard b = boardOf(w, sb.slot);
        EXPECT_EQ(b.slot, sb.slot);
        EXPECT_GE(int(b.ports.size()), sb.ports) << "slot " << sb.slot;
    }
    EXPECT_EQ(boardOf(w, 1).ports[1].state, 2) << "slot 1's port 2 still shows disabled";
    EXPECT_EQ(polls("1.2.2.3.1.4.2", 25).size(), 36u) << "three cycles of twelve pairs";
    EXPECT_TRUE(wintest::boxes().empty()) << wintest::boxTexts().front();
}

} // namespace
} // namespace brk3test
