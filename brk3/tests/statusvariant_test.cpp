// The status window on the chassis variant (1.6.2.7.5.0 = 2): its cycle
// reads each board's masks with 409, sends the slots of the probe mask to
// the type probe 514, draws a type-190 board by its type (515), asks no
// extra port; and a probed board of a type the window cannot draw is
// passed over once, not asked again and again.
#include <fstream>
#include <sstream>

#include "statustest.h"

namespace brk3test {
namespace {

using namespace brk3;

// brk3.scenario with the variant object served (2) and slot 5's type
// replaced by `slotFiveType`.
std::string variantScenario(const std::string& dir, const char* slotFiveType) {
    std::ifstream in(dir + "brk3.scenario");
    std::stringstream all;
    all << in.rdbuf();
    std::string s = all.str();
    const std::string assoc = "columns=devicePortAssociation:state.assoc";
    const size_t at = s.find(assoc);
    if (at != std::string::npos)
        s.insert(at + assoc.size(), ",deviceChassisVariant:state.hlm");
    const std::string five = "board slot=5 type=190";
    const size_t b = s.find(five);
    if (b != std::string::npos)
        s.replace(b, five.size(), std::string("board slot=5 type=") + slotFiveType);
    return s;
}

class VariantWindow : public StatusWindow {
protected:
    void SetUp() override {}
    void start(const char* slotFiveType) { startHost({}, variantScenario(scenarioDir(), slotFiveType)); }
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

} // namespace
} // namespace brk3test
