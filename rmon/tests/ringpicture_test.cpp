// The picture of the ring station window on the simulated hub's ring.
#include "collector.h"

namespace {

using namespace collectortest;

class RingStationPicture : public CollectorTest {};

TEST_F(RingStationPicture, ShowsTheRingInRingOrder) {
    constexpr int kRingStationButton = 30, kOrder = 19;
    HWND w = openFromInterfaces({}, 2, kRingStationButton, "RMON Token Ring");
    ASSERT_NE(w, 0);
    // A few polls of the control row, with traffic on the ring.
    ASSERT_TRUE(hub.advanceMs(30000));
    wintest::advance(10001);
    ASSERT_EQ(listLines(w, kOrder).size(), 3u);
    EXPECT_TRUE(wintest::boxes().empty());
    picture(w, "rmon-ring-station.png");
}

} // namespace
