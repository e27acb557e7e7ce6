// What the history window tests share: the simulated hub started on a
// scenario of the test's own, a device record that points at it, and the
// console's classes and request database.
#pragma once

#include "testagent.h"

#include <fixture.h>
#include <pollkit.h>
#include <snmpcore.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "rmon.h"

namespace historytest {

using enginetest::NoRetries;

class HubFixture : public ::testing::Test {
protected:
    // The hub plays `scenario`; the record names interface `ifIndex` (its
    // slot with `descr`) as the one selected.
    void startHub(const char* scenario, int32_t ifIndex, const char* descr) {
        rmon::g_instance = GetModuleHandle(nullptr);
        WNDCLASS known = {};
        if (!GetClassInfo(rmon::g_instance, "RMONInterfaces", &known))
            ASSERT_TRUE(rmon::RegisterClasses(rmon::g_instance));
        hubsim::FixtureOptions options;
        options.scenarioText = scenario;
        std::string error;
        ASSERT_TRUE(hub.start(options, error)) << error;
        enginetest::useTestEnvironment(hub.port());
        std::memset(&record, 0, sizeof record);
        const uint8_t ip[4] = {127, 0, 0, 1};
        std::memcpy(record.agent.ip, ip, 4);
        std::strcpy(record.community, "public");
        std::strcpy(record.probe.rwCommunity, "private");
        record.selectedIf = ifIndex;
        rmon::InterfaceSlot& slot = record.slots[ifIndex - 1];
        slot.ifIndex = ifIndex;
        std::strcpy(slot.descr, descr);
        slot.ifType = 6;
        STARTDB();
        started = true;
    }
    void TearDown() override {
        for (HWND w : wintest::topLevelWindows())
            DestroyWindow(w);
        wintest::pumpUntilIdle();
        if (started)
            STOPDB();
    }

    wintest::Session session;
    hubsim::HubsimProcess hub;
    rmon::DeviceRecord record;
    bool started = false;
};

} // namespace historytest
