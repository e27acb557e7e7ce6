// The test fixture of BRK3's windows: the simulated third-generation
// chassis (hubsim with tools/hubsim/scenarios/brk3.scenario) registered in
// the device registry with its community (no fallback of a community
// index to the device's own), BRK3 loaded by name as the platform loads it
// (LoadLibrary "BRK3.DLL") and B3STATUSCREATE called in the platform's
// form, under the manual clock.
#pragma once

#include <devreg.h>
#include <fixture.h>
#include <hubmodule.h>
#include <hubplatform.h>
#include <snapshot_expect.h>
#include <winsnapshot.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "brk3.h"
#include "pdus.h"
#include "devicelib.h"
#include "testkit.h"
#include "wintest.h"

namespace brk3test {

// The agent: 127.0.0.1, its identifier the four octets read as a
// little-endian number (the first octet in the low byte).
constexpr uint32_t kDeviceId = 0x0100007F;
// The community the platform hands BRK3 (brk3.scenario's).
constexpr const char kCommunity[] = "brk3-rw";

// MIB names as dotted identifiers, and what the hub received, as KVAR4's
// tests read them.
using k4test::oidOf;
using k4test::Received;

// The enterprise prefix of the templates, as dotted text.
constexpr const char kEnterprise[] = "1.3.6.1.4.1.64999";

class Brk3Test : public testkit::DeviceLibraryTest {
protected:
    // Starts the hub with brk3.scenario (and `extra` lines after it when
    // given), registers the device and loads BRK3.
    void SetUp() override { startHost(); }
    // A test may give the whole scenario instead (`whole`), and may start
    // the hub again after hub.stop().
    void startHost(const std::string& extra = {}, const std::string& whole = {}) {
        startDevice("brk3.scenario", "BRK3.DLL", extra, whole);
    }
    // brk3.scenario's text with each `from` replaced by its `to` (the
    // first place each stands), for a test's own chassis:
    //     startHost({}, scenarioWith({{"portNumber:port", "portNumber:=99"}}));
    // A `from` that is not in the text fails the test.
    static std::string scenarioWith(const std::vector<std::pair<std::string, std::string>>& edits) {
        return editedScenario("brk3.scenario", edits);
    }
    // The registry's entry: the address, the name and the community.
    void registerDevice() override {
        devreg::Device d;
        d.id = kDeviceId;
        d.ipv4 = kDeviceId;
        d.name = "brk3-hub";
        d.communities[2] = kCommunity;
        ASSERT_TRUE(devreg::save(d));
    }

    // B3STATUSCREATE as the platform host calls it (`hubdesk open BRK3
    // 127.0.0.1 brk3-rw`): the host's hidden window as parent, the device
    // identifier and the community. The window is shown as the host shows
    // it when `show`.
    HWND openStatus(bool show = true, int x = 10, int y = 10) {
        return openThroughPlatform("B3STATUSCREATE", kDeviceId, kCommunity, show, x, y);
    }

    // A value the hub serves (as the snmp tools print it), and a number.
    std::string value(const std::string& oid) const { return hub.value(oid, "public"); }
    int64_t served(const std::string& oid) const { return numberOf(value(oid)); }
    // A private object by its tail under the enterprise.
    static std::string tail(const std::string& t) { return std::string(kEnterprise) + "." + t; }
};

// The pixels of a child drawn in `colour`.
inline int pixelsOf(HWND item, COLORREF colour) {
    UpdateWindow(item);
    HDC dc = GetDC(item);
    RECT r;
    GetClientRect(item, &r);
    int n = 0;
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            n += GetPixel(dc, x, y) == colour;
    ReleaseDC(item, dc);
    return n;
}

} // namespace brk3test
