// The test fixture of ORLN's windows: the simulated Ethernet management
// module (hubsim with tools/hubsim/scenarios/orln.scenario) registered in
// the device registry with a community of its own for each index (1 the
// bridge, 2 the device, 3, 4 and 5 the repeater networks A, B and C, 6 and
// 14 the boards off them; no fallback to the device's community), ORLN
// loaded by name as the platform loads it (LoadLibrary "ORLN.DLL", which
// loads KVAR4.DLL for its imports) and OLSTATUSCREATE called in the
// platform's form, under the manual clock.
#pragma once

#include <devreg.h>
#include <fixture.h>
#include <hubmodule.h>
#include <hubplatform.h>
#include <qvalink.h>
#include <snapshot_expect.h>
#include <winsnapshot.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "orln.h"
#include "pdus.h"
#include "orlnmodule.h"
#include "devicelib.h"
#include "testkit.h"
#include "wintest.h"

namespace orlntest {

// The device's communities, by index, as the registry holds them.
using namespace orlnmodule;
constexpr WORD kIndexes[] = {1, 2, 3, 4, 5, 6, 14};

// The agent: 127.0.0.1, its identifier the four octets read as a
// little-endian number (the first octet in the low byte).
constexpr uint32_t kDeviceId = 0x0100007F;

// The boards of orln.scenario: slot, ports, board type, CommunityIndex of
// its network. Slot 1 is the module: {1, 1} itself, {1, 2} its bridge
// board (type 185); slot 8 is empty.
struct ScenarioBoard {
    int slot;
    int ports;
    DWORD type;
    WORD communityIndex;
};
constexpr ScenarioBoard kBoards[] = {
    {2, 12, 3, 3}, {3, 8, 182, 3}, {4, 24, 3, 4}, {5, 32, 65537, 5}, {6, 8, 3, 6}, {7, 8, 3, 14},
};
constexpr BYTE kChassisMap = 0x7F;  // slots 1 to 7

// MIB names as dotted identifiers, and what the hub received, as KVAR4's
// tests read them.
using k4test::oidOf;
using k4test::Received;

class OrlnTest : public testkit::DeviceLibraryTest {
protected:
    // Starts the hub with orln.scenario (and `extra` lines after it when
    // given), registers the device and loads ORLN.
    void SetUp() override { startHost(); }
    // A test may give the whole scenario instead (`whole`).
    void startHost(const std::string& extra = {}, const std::string& whole = {}) {
        startDevice("orln.scenario", "ORLN.DLL", extra, whole);
    }

    // The registry's entry: the address, the name, one community an index.
    void registerDevice() override {
        devreg::Device d;
        d.id = kDeviceId;
        d.ipv4 = kDeviceId;
        d.name = "orln-hub";
        for (WORD i : kIndexes)
            d.communities[i] = communityOf(i);
        ASSERT_TRUE(devreg::save(d));
    }

    // OLSTATUSCREATE as the platform host calls it (`hubdesk open ORLN
    // 127.0.0.1 orln-dev`): the library's instance, the host's hidden
    // window as parent, the device identifier and the device community.
    // The window is shown as the host shows it when `show`.
    HWND openStatus(bool show = true, int x = 10, int y = 10) {
        return openThroughPlatform("OLSTATUSCREATE", kDeviceId, kDeviceCommunity, show, x, y);
    }

    // orln.scenario with the repeater family it includes written in its
    // place, and each (text, replacement) pair of `changes` made in it.
    static std::string scenarioWith(const std::vector<std::pair<std::string, std::string>>& changes) {
        std::ifstream in(scenarioDir() + "shared/repeater4.scenario");
        std::stringstream family;
        family << in.rdbuf();
        std::vector<std::pair<std::string, std::string>> edits = {
            {"include file=shared/repeater4.scenario", family.str()}};
        edits.insert(edits.end(), changes.begin(), changes.end());
        return editedScenario("orln.scenario", edits);
    }
    // A number the hub serves, read with the community of `index`.
    int64_t served(const std::string& oid, WORD index) const { return numberOf(hub.value(oid, communityOf(index))); }
};

} // namespace orlntest
