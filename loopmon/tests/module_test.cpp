// The simulated token ring module as the windows read it: the module's
// station at its MAC address, the ring's values at instance 0, the
// chassis's own address, each reached by its own community, and the alarm
// limits refused outside their ranges.
#include "loopmontest.h"

namespace {

using namespace loopmontest;

class Module : public LoopmonTest {};

TEST_F(Module, ServesTheRingAndTheModulesStationToTheirCommunities) {
    startModule();
    const std::string station = ".16.0.90.0.0.1";  // 10-00-5A-00-00-01
    const struct {
        std::string oid;
        const char* community;
        std::string value;
    } cases[] = {
        {kP + ".1.2.2.2.3.2.3" + station, kRingCommunity, "STRING: \"ring-manager\""},
        {kP + ".1.2.2.2.3.2.2" + station, kRingCommunity, "Hex-STRING: 10 00 5A 00 00 01 "},
        {kP + ".1.2.2.2.3.2.8" + station, kRingCommunity, "Hex-STRING: 10 00 5A 00 00 02 "},
        {kP + ".1.2.2.2.3.3.1.7.0", kRingCommunity, "INTEGER: 2"},
        {kP + ".4.1.1.0", kRingCommunity, "INTEGER: 16"},
        {kP + ".4.1.4.0", kRingCommunity, "Hex-STRING: 10 00 5A 00 00 03 "},
        {kP + ".4.4.15.0", kRingCommunity, "INTEGER: 33890"},
        {kP + ".2.3.1.0", kDeviceCommunity, "IpAddress: 127.0.0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hub.value(c.oid, c.community), c.value) << c.oid;
    // Each community reaches its own objects only.
    EXPECT_NE(hub.get(kP + ".4.1.1.0", kDeviceCommunity).find("noSuchName"), std::string::npos);
    EXPECT_NE(hub.get(kP + ".2.3.1.0", kRingCommunity).find("noSuchName"), std::string::npos);
    // A threshold outside its range is refused; one inside is kept.
    EXPECT_NE(hub.set(kP + ".4.4.15.0 i 2429", kRingCommunity).find("badValue"), std::string::npos);
    hub.set(kP + ".4.4.15.0 i 2430", kRingCommunity);
    EXPECT_EQ(hub.value(kP + ".4.4.15.0", kRingCommunity), "INTEGER: 2430");
    hub.set(kP + ".1.2.2.2.3.2.3" + station + " s hub-manager", kRingCommunity);
    EXPECT_EQ(hub.value(kP + ".1.2.2.2.3.2.3" + station, kRingCommunity), "STRING: \"hub-manager\"");
}

}  // namespace
