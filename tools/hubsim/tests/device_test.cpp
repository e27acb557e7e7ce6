// The device's behaviour over time, on the manual clock, without the agent.
#include "device.h"

#include <gtest/gtest.h>

#include "clock.h"

namespace hubsim {
namespace {

// Stands in for the MIB name lookup that load() takes; it refuses every name, so the fixture's
// scenario has to manage without names.
bool noNames(const std::string&, Arcs&) { return false; }

// A device with one Ethernet interface and one logging event; the alarm
// variable reads `sample`.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scenario s;
        std::string error;
        ASSERT_TRUE(parseScenario("community name=public\ninterface index=1 pkts=100 octets=12500\n"
                                  "event index=1 type=2\nevent index=2 type=2\nlimits buckets=3\n",
                                  s, error));
        device.ifIndexBase = {1, 3, 6, 1, 2, 1, 2, 2, 1, 1};
        // The callback captures `this` and reads the member at each call, so a test changes what
        // the alarm sees by assigning `sample`.
        device.sampleVariable = [this](const Arcs&, int64_t& v) {
            v = sample;
            return true;
        };
        ASSERT_TRUE(device.load(s, noNames, error)) << error;
    }
    // The fields are filled before activateAlarm() takes the row. The reference returned points
    // into device.alarms and must not be used once that row is removed.
    AlarmRow& addAlarm(int32_t startup, int32_t sampleType) {
        AlarmRow& a = device.alarms[1];
        a.index = 1;
        a.status = VALID;
        a.interval = 1;
        a.variable = {1, 3};
        a.sampleType = sampleType;
        a.startup = startup;
        a.rising = 100;
        a.falling = 10;
        // These are the event indexes declared in SetUp(); run() turns index 1 into 'R' and the
        // other into 'F'.
        a.risingEvent = 1;
        a.fallingEvent = 2;
        device.activateAlarm(a);
        return a;
    }
    // The events logged, in order: 'R' for rising, 'F' for falling.
    std::string run(const std::vector<int64_t>& samples) {
        std::string seen;
        for (int64_t v : samples) {
            size_t before = device.logs.size();
            sample = v;
            // One step is the alarm's whole interval of 1 second, so each element of `samples` is
            // sampled once. The step also gives each pass its own tickTime(), which tells new log
            // entries from older ones.
            clock->advance(1000);
            device.advance();
            for (auto& [key, log] : device.logs)
                if (device.logs.size() > before && log.time == device.tickTime())
                    seen += key.first == 1 ? 'R' : 'F';
        }
        return seen;
    }

    // Declared before the device so that it is constructed first and destroyed last.
    hubclock::ScopedManualClock clock;
    Device device;
    int64_t sample = 0;
};

struct AlarmCase {
    int32_t startup;
    std::vector<int64_t> samples;
    const char* events;
};

class AlarmTest : public DeviceTest, public ::testing::WithParamInterface<AlarmCase> {};

// A value between the thresholds does not rearm the alarm: 150, 150, 50, 150 logs one rising
// event, while 150, 5, 150, 5 logs "RFRF". Reaching a threshold counts as crossing it, so 50, 100,
// 10 logs "RF".
TEST_P(AlarmTest, FiresOncePerCrossing) {
    addAlarm(GetParam().startup, 1);
    EXPECT_EQ(run(GetParam().samples), GetParam().events);
}

// Thresholds 100 rising and 10 falling; startup 1 rising, 2 falling, 3 either.
INSTANTIATE_TEST_SUITE_P(Samples, AlarmTest,
                         ::testing::Values(AlarmCase{1, {150, 150, 50, 150}, "R"},
                                           AlarmCase{1, {150, 5, 150, 5}, "RFRF"},
                                           AlarmCase{1, {5, 5, 150}, "R"},
                                           AlarmCase{2, {150, 150, 5}, "F"},
                                           AlarmCase{2, {5, 150, 5}, "FRF"},
                                           AlarmCase{3, {5, 5, 50, 150}, "FR"},
                                           AlarmCase{3, {50, 100, 10}, "RF"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DeviceTest, DeltaSamplesTakeTheChangeAcrossACounterWrap) {
    // The starting value is set before the alarm is activated, because the first delta is taken
    // against it. From 0xFFFFFF00 up to the wrap is 0x100, and 0x40 more gives 0x140, or 320,
    // above the rising threshold of 100.
    sample = 0xFFFFFF00;
    AlarmRow& a = addAlarm(1, 2);
    EXPECT_EQ(run({0x40}), "R");
    EXPECT_EQ(a.value, 0x140);
}

TEST_F(DeviceTest, AlarmWhoseVariableGoesAwayIsRemoved) {
    addAlarm(3, 1);
    device.sampleVariable = [](const Arcs&, int64_t&) { return false; };
    clock->advance(1000);
    device.advance();
    EXPECT_TRUE(device.alarms.empty());
}

// In 9 seconds four intervals of 2 seconds finish; three buckets are granted of the 10 requested,
// so sample 1 is dropped and 2 to 4 remain. Sample 4 covers seconds 6 to 8, hence a start of 600
// hundredths and 2 x 100 packets.
TEST_F(DeviceTest, HistoryKeepsTheGrantedBucketsWithUtilization) {
    HistoryRow& h = device.history[1];
    h.index = 1;
    h.status = VALID;
    h.source = device.ifIndexBase;
    h.source.push_back(1);
    h.requested = 10;
    h.interval = 2;
    device.activateHistory(h);
    EXPECT_EQ(h.granted, 3);
    clock->advance(9000);
    device.advance();
    ASSERT_EQ(h.buckets.size(), 3u);
    EXPECT_EQ(h.buckets.front().sample, 2u);
    EXPECT_EQ(h.buckets.back().sample, 4u);
    EXPECT_EQ(h.buckets.back().start, 600u);
    EXPECT_EQ(h.buckets.back().delta[C_PKTS], 200u);
    // (200 x 20 + 25000) bytes x 8 over 2 s of 10 Mbit/s: 1.16 %.
    EXPECT_EQ(h.buckets.back().utilization, 116u);
}

TEST(UtilizationTest, StaysWithinTheLineAndNeverDividesByZero) {
    Bucket b;
    // The ull suffix keeps the product in 64 bits. Such a count is far beyond one second of a 10
    // Mbit/s line, so the result is capped at 10000, which is 100 % in hundredths of a percent.
    b.delta[C_OCTETS] = 0xFFFFFFFFull * 4;
    EXPECT_EQ(utilization(b, 1, 10000000), 10000u);
    EXPECT_EQ(utilization(b, 0, 10000000), 0u);
    b.delta[C_OCTETS] = 0;
    EXPECT_EQ(utilization(b, 30, 0), 0u);
}

}  // namespace
}  // namespace hubsim
