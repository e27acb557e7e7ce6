// The test host of KVAR4's windows: it plays ORLN. A hidden window holds a
// QVALINK reference to the simulated Ethernet management module (hubsim
// with tools/hubsim/scenarios/orln.scenario), registered in the device
// registry with a community of its own for each index (2 the device, 3, 4
// and 5 the repeater networks A, B and C; no fallback to the device's
// community). The library is loaded as ORLN loads it (LoadLibrary
// "KVAR4.DLL") and its four create functions are called through
// GetProcAddress by ordinal, with the argument lists of ORLN's menus.
#pragma once

#include <fixture.h>
#include <hubmodule.h>
#include <qvalink.h>
#include <winsnapshot.h>
#include <devreg.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kvar4.h"
#include "testkit.h"
#include "wintest.h"

namespace k4test {

// The device's communities, by index, as the registry holds them.
constexpr const char kDeviceCommunity[] = "orln-dev";
constexpr const char kNetACommunity[] = "orln-net-a";
constexpr const char kNetBCommunity[] = "orln-net-b";
constexpr const char kNetCCommunity[] = "orln-net-c";
inline const char* communityOf(WORD index) {
    switch (index) {
    case 2: return kDeviceCommunity;
    case 3: return kNetACommunity;
    case 4: return kNetBCommunity;
    case 5: return kNetCCommunity;
    default: return "";
    }
}
// The agent: 127.0.0.1 (its identifier the four octets read as a
// little-endian number).
constexpr uint32_t kDeviceId = 0x0100007F;
inline const uint8_t* agentBytes() {
    static const uint8_t ip[4] = {127, 0, 0, 1};
    return ip;
}

// The boards of orln.scenario: each repeater network's first board (slot)
// and the network's CommunityIndex.
struct BoardOnNetwork {
    int board;
    WORD communityIndex;
};
constexpr BoardOnNetwork kBoardA{2, 3}, kBoardB{4, 4}, kBoardC{5, 5};

// The four exports, by ordinal.
enum Export : int { kAlarm = 2, kPerfGraph = 5, kSrcAddr = 8, kStat = 10 };
inline const char* exportName(Export e) {
    switch (e) {
    case kAlarm: return "KVAR4_ALARMCREATE";
    case kPerfGraph: return "KVAR4_PERFGRAPHCREATE";
    case kSrcAddr: return "KVAR4_SRCADDRCREATE";
    default: return "KVAR4_STATCREATE";
    }
}

// One call of a create function as ORLN's menus make it.
struct Call {
    const char* menu;  // for messages
    Export which;
    int x, y, board, port, level;
    WORD communityIndex;
    const char* prefix;  // null for the source addresses
};

// Every row of ORLN's calls: networks A to C, a board of each network, a
// port (ORLN passes its port number + 1; here port 1 of the board, so port
// + 1 = 2, and port 0 + 1 = 1).
inline std::vector<Call> callerTable() {
    std::vector<Call> t;
    const char* prefixes[] = {"ORLN Net A", "ORLN Net B", "ORLN Net C"};
    for (int n = 0; n < 3; ++n) {
        WORD ci = WORD(3 + n);
        t.push_back({"network stat", kStat, 20 + 20 * n, 20, 1 + n, 0, 0, ci, prefixes[n]});
        t.push_back({"network graph", kPerfGraph, 20, 20, 0, 0, 0, ci, prefixes[n]});
        t.push_back({"network alarm", kAlarm, 10, 10, 0, 0, 0, ci, prefixes[n]});
    }
    for (const BoardOnNetwork& b : {kBoardA, kBoardB, kBoardC}) {
        t.push_back({"board stat", kStat, 50, 20, b.board, 0, 1, b.communityIndex, "ORLN Board"});
        t.push_back({"board alarm", kAlarm, 20, 20, b.board, 0, 1, b.communityIndex, "ORLN Board"});
        t.push_back({"board graph", kPerfGraph, 20, 20, b.board, 0, 1, b.communityIndex, "ORLN Board"});
        t.push_back({"port stat", kStat, 30, 30, b.board, 1, 2, b.communityIndex, "ORLN Port"});
        t.push_back({"port alarm", kAlarm, 30, 30, b.board, 1, 2, b.communityIndex, "ORLN Port"});
        t.push_back({"port graph", kPerfGraph, 20, 20, b.board, 1, 2, b.communityIndex, "ORLN Port"});
        t.push_back({"port addresses", kSrcAddr, 20, 20, b.board, 1, 0, b.communityIndex, nullptr});
    }
    return t;
}

// The test host's hidden window: it counts QVALINK's message 1624.
inline LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == QVLM_REFERENCE)
        SetWindowWord(hwnd, 0, WORD(wParam));
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Kvar4Host : public ::testing::Test {
protected:
    // Starts the hub with orln.scenario (and `extra` lines after it when
    // given), registers the device, makes the host window with its
    // reference and loads KVAR4.
    void SetUp() override { startHost(); }
    // A test may give the whole scenario instead (`whole`).
    void startHost(const std::string& extra = {}, const std::string& whole = {}) {
        hubsim::FixtureOptions options;
        const std::string scenario = std::string(std::getenv("HUBDESK_SOURCE_DIR") ? std::getenv("HUBDESK_SOURCE_DIR")
                                                                                     : ".") +
                                     "/tools/hubsim/scenarios/orln.scenario";
        if (!whole.empty())
            options.scenarioText = whole;
        else if (extra.empty())
            options.scenarioPath = scenario;
        else
            options.scenarioText = "include file=" + scenario + "\n" + extra + "\n";
        std::string error;
        ASSERT_TRUE(hub.start(options, error)) << error;
        env = testkit::useDeviceTestEnvironment(hub.port());
        registerDevice();
        WNDCLASS known = {};
        if (!GetClassInfo(GetModuleHandle(nullptr), "K4TestHost", &known)) {
            WNDCLASS wc = {};
            wc.lpfnWndProc = hostProc;
            wc.cbWndExtra = 2;
            wc.hInstance = GetModuleHandle(nullptr);
            wc.lpszClassName = "K4TestHost";
            ASSERT_NE(RegisterClass(&wc), 0);
        }
        host = CreateWindow("K4TestHost", "ORLN status", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0,
                            GetModuleHandle(nullptr), nullptr);
        ASSERT_TRUE(host);
        ASSERT_EQ(QVLNEWREFERENCE(host, kDeviceId, "platform-none", QVLM_REFERENCE, QVLM_REFERENCE), QVL_OK);
        wintest::pumpUntilIdle();
        ASSERT_EQ(GetWindowWord(host, 0), 1) << "the reference is ready";
        library = LoadLibrary("KVAR4.DLL");
        ASSERT_GE(uintptr_t(library), 32u) << "KVAR4.DLL loads";
    }
    void TearDown() override {
        for (HWND w : wintest::topLevelWindows())
            if (wintest::exists(w) && w != host)
                DestroyWindow(w);
        if (host && wintest::exists(host)) {
            QVLDELETEREFERENCE(host);
            DestroyWindow(host);
        }
        wintest::pumpUntilIdle();
        if (uintptr_t(library) >= 32)
            FreeLibrary(library);
    }

    // The registry's entry: the address, the name, one community an index.
    virtual void registerDevice() {
        devreg::Device d;
        d.id = kDeviceId;
        d.ipv4 = kDeviceId;
        d.name = "orln-hub";
        for (WORD i : {2, 3, 4, 5})
            d.communities[i] = communityOf(i);
        ASSERT_TRUE(devreg::save(d));
    }

    // The create functions as ORLN imports them.
    KVAR4CREATEPROC create(Export e) const {
        FARPROC p = GetProcAddress(library, MAKEINTRESOURCE(e));
        return reinterpret_cast<KVAR4CREATEPROC>(p);
    }
    KVAR4SRCADDRCREATEPROC createSrcAddr() const {
        return reinterpret_cast<KVAR4SRCADDRCREATEPROC>(GetProcAddress(library, MAKEINTRESOURCE(kSrcAddr)));
    }
    // Makes one call of ORLN's (from `caller`, the host window unless
    // given) and shows the window as ORLN does; pumps until idle.
    HWND open(const Call& c, HWND caller = 0) {
        if (!caller)
            caller = host;
        HWND w = 0;
        if (c.which == kSrcAddr)
            w = createSrcAddr()(caller, GetModuleHandle(nullptr), c.x, c.y, c.board, c.port, c.communityIndex,
                                agentBytes());
        else
            w = create(c.which)(caller, GetModuleHandle(nullptr), c.x, c.y, c.board, c.port, c.level,
                                c.communityIndex, agentBytes(), c.prefix);
        if (w && IsWindow(w))
            ShowWindow(w, SW_SHOW);
        wintest::pumpUntilIdle();
        return w;
    }
    // The calls of one export, of the table.
    static std::vector<Call> callsOf(Export e) {
        std::vector<Call> out;
        for (const Call& c : callerTable())
            if (c.which == e)
                out.push_back(c);
        return out;
    }

    // Time passes on both sides: the hub's clock and the window layer's.
    void advance(uint32_t ms) {
        ASSERT_TRUE(hub.advanceMs(ms));
        wintest::advance(ms);
        wintest::pumpUntilIdle();
    }

    // What the hub's record shows of one kind of PDU ("GetRequest") with
    // the given community: the lines of the record.
    std::vector<std::string> recordLines(const std::string& kind, const std::string& community = {}) const {
        std::vector<std::string> out;
        std::string rec = hub.record();
        size_t at = 0;
        while (at < rec.size()) {
            size_t end = rec.find('\n', at);
            std::string line = rec.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? rec.size() : end + 1;
            if (line.find(kind) != std::string::npos &&
                (community.empty() || line.find(" " + community + " ") != std::string::npos ||
                 line.find("community=" + community) != std::string::npos))
                out.push_back(line);
        }
        return out;
    }

    // A snapshot into the hub's work folder, and under its docs name into
    // HUBDESK_DOCS_DIR when that is set.
    void picture(HWND hwnd, const std::string& name) {
        const std::string path = hub.workDir() + "/" + name;
        ASSERT_TRUE(hubwin::saveWindowPng(hwnd, path));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
        if (const char* docs = std::getenv("HUBDESK_DOCS_DIR"); docs && *docs)
            ASSERT_TRUE(hubwin::saveWindowPng(hwnd, std::string(docs) + "/" + name));
    }

    wintest::Session session;
    hubsim::HubsimProcess hub;
    testkit::DeviceEnvironment env;
    HWND host = 0;
    HINSTANCE library = 0;
};

} // namespace k4test
