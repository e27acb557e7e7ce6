// The test fixture of XEWVQM's windows: the simulated Ethernet/WAN module
// (hubsim with tools/hubsim/scenarios/xewvqm.scenario, or that scenario
// with lines of a test's own after it) registered in the device registry
// with the module's community "xew-rw" for every index (no fallback to
// another community), XEWVQM loaded by name as the platform loads it
// (LoadLibrary "XEWVQM.DLL") and XEBRSTATUSCREATE called in the platform's
// form, under the manual clock (testkit::DeviceLibraryTest, which ORLN's
// and BRK3's fixtures share).
#pragma once

#include <devreg.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "devicelib.h"
#include "testkit.h"
#include "wintest.h"
#include "xewvqm.h"

namespace xewtest {

// The module's community, and a read-only one of the same view.
constexpr const char kCommunity[] = "xew-rw";
constexpr const char kReadOnlyCommunity[] = "xew-ro";
constexpr WORD kIndexes[] = {1, 2};

// The agent: 127.0.0.1, its identifier the four octets read as a
// little-endian number (the first octet in the low byte).
constexpr uint32_t kDeviceId = 0x0100007F;

// The interfaces of xewvqm.scenario (bridge port n on interface n).
struct ScenarioPort {
    int type;
    uint32_t speed;
    const char* mac;
    int stpState;
};
constexpr ScenarioPort kPorts[] = {
    {6, 10000000, "00-00-81-60-00-11", 5}, {6, 10000000, "00-00-81-60-00-12", 2},
    {9, 16000000, "00-00-81-60-00-13", 1}, {6, 10000000, "00-00-81-60-00-14", 4},
    {23, 1544000, "00-00-81-60-00-15", 5}, {23, 9600, "00-00-81-60-00-16", 3},
};
constexpr int kIfNumber = 6;

using testkit::oidOf;

class XewTest : public testkit::DeviceLibraryTest {
protected:
    void SetUp() override { startHost(); }
    // Starts the hub with xewvqm.scenario (and `extra` lines after it when
    // given), registers the device with `deviceCommunity` and loads XEWVQM.
    // A test may give the whole scenario instead (`whole`).
    void startHost(const std::string& extra = {}, const std::string& whole = {}) {
        startDevice("xewvqm.scenario", "XEWVQM.DLL", extra, whole);
    }
    // xewvqm.scenario's text with `from` replaced by `to`.
    static std::string scenarioWith(const std::string& from, const std::string& to) {
        return editedScenario("xewvqm.scenario", {{from, to}});
    }
    // xewvqm.scenario with two interfaces more, 7 (Ethernet) and 8 (WAN),
    // that are no bridge ports: the agent answers noSuchName for their
    // bridge port objects.
    static std::string unbridgedScenario() {
        const std::string bridge = "bridge address=00-00-81-60-00-01 ports=6 ";
        return scenarioWith(bridge, "interface index=7 descr=\"Port 7\" type=6 speed=10000000 "
                                    "mac=00-00-81-60-00-17\n"
                                    "interface index=8 descr=\"Port 8\" type=23 speed=64000 "
                                    "mac=00-00-81-60-00-18\n" +
                                        bridge);
    }

    // The registry's entry: the address, the name, the community for every
    // index.
    void registerDevice() override {
        devreg::Device d;
        d.id = kDeviceId;
        d.ipv4 = kDeviceId;
        d.name = "xew-bridge";
        for (WORD i : kIndexes)
            d.communities[i] = deviceCommunity;
        ASSERT_TRUE(devreg::save(d));
    }

    // XEBRSTATUSCREATE as the platform host calls it (`hubdesk open XEWVQM
    // 127.0.0.1 xew-rw`): the library's instance, the host's hidden window
    // as parent, the device identifier and the device community. Shown as
    // the host shows it when `show`.
    HWND openStatus(bool show = true, int x = 10, int y = 10) {
        return openThroughPlatform("XEBRSTATUSCREATE", kDeviceId, deviceCommunity.c_str(), show, x, y);
    }

    // Polling timer ticks (and the replies they bring), `ticks` of them.
    void settle(int ticks = 12, uint32_t ms = 1000) {
        for (int i = 0; i < ticks; ++i)
            advance(ms);
    }

    // What the hub serves for an object (snmpget with "public").
    std::string served(const std::string& name, const std::string& instance = ".0") const {
        return hub.value(oidOf(name, instance), "public");
    }
    int64_t servedNumber(const std::string& name, const std::string& instance = ".0") const {
        return numberOf(served(name, instance));
    }

    std::string deviceCommunity = kCommunity;
};

} // namespace xewtest
