// The test host of KVAR4's windows: it plays ORLN. A hidden window holds a
// QVALINK reference to the simulated Ethernet management module (hubsim
// with tools/hubsim/scenarios/orln.scenario), registered in the device
// registry with a community of its own for each index (2 the device, 3, 4
// and 5 the repeater networks A, B and C, 6 and 14 the boards off them; no
// fallback to the device's community). The library is loaded as ORLN loads it (LoadLibrary
// "KVAR4.DLL") and its four create functions are called through
// GetProcAddress by ordinal, with the argument lists of ORLN's menus.
#pragma once

#include <fixture.h>
#include <hubmodule.h>
#include <qvalink.h>
#include <snapshot_expect.h>
#include <winsnapshot.h>
#include <devreg.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "kvar4.h"
#include "orlnmodule.h"
#include "testkit.h"
#include "wintest.h"

namespace k4test {

// The device's communities, by index, as the registry holds them.
using namespace orlnmodule;
// The agent: 127.0.0.1 (its identifier the four octets read as a
// little-endian number).
constexpr uint32_t kDeviceId = 0x0100007F;
// 127.0.0.1 as stored: the first octet in the low byte.
inline const DWORD* agentBytes() {
    static const DWORD ip = 0x0100007F;
    return &ip;
}

// The boards of orln.scenario: each repeater network's first board (slot)
// and the network's CommunityIndex.
struct BoardOnNetwork {
    int board;
    WORD communityIndex;
};
constexpr BoardOnNetwork kBoardA{2, 3}, kBoardB{4, 4}, kBoardC{5, 5};
// The stand-alone board (CommunityIndex 6) and the one on no network (14).
constexpr BoardOnNetwork kBoardSolo{6, 6}, kBoardNoNet{7, 14};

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

inline void PrintTo(const Call& c, std::ostream* os) {
    *os << c.menu << " board " << c.board << " port " << c.port << " index " << c.communityIndex;
}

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
        for (WORD i : {2, 3, 4, 5, 6, 14})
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

    // The requests the hub received from the windows (the test's own
    // snmp tools use "public" and "private" and are left out), each with
    // its type ("GetRequest"), community and the identifiers it named.
    struct Pdu {
        std::string type, community;
        std::vector<std::string> oids;
        std::string line;
    };
    std::vector<Pdu> requests() const {
        std::vector<Pdu> out;
        std::istringstream in(hub.record());
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string time, direction, peer, word;
            Pdu p;
            words >> time >> direction >> peer >> p.type;
            if (direction != "received")
                continue;
            while (words >> word) {
                if (word.rfind("community=\"", 0) == 0)
                    p.community = word.substr(11, word.size() - 12);
                else if (word.rfind("1.3.6.", 0) == 0)
                    p.oids.push_back(word.substr(0, word.find('=')));
            }
            p.line = line;
            if (p.community != "public" && p.community != "private")
                out.push_back(p);
        }
        return out;
    }
    // Every request a window made for the call used the right community:
    // the network's for the repeater objects, the device's for the system
    // group, the device clock and snmpEnableAuthenTraps. Answers how many
    // requests named repeater objects.
    size_t expectCommunities(const Call& c) const {
        size_t repeater = 0;
        for (const Pdu& p : requests())
            for (const std::string& oid : p.oids) {
                if (oid.rfind("1.3.6.1.4.1.64999.3.", 0) == 0) {
                    EXPECT_EQ(p.community, communityOf(c.communityIndex)) << c.menu << ": " << p.line;
                    ++repeater;
                } else if (oid.rfind("1.3.6.1.2.1.1.", 0) == 0 || oid.rfind("1.3.6.1.4.1.64999.1.1.", 0) == 0 ||
                           oid.rfind("1.3.6.1.2.1.11.", 0) == 0) {
                    EXPECT_EQ(p.community, std::string(kDeviceCommunity)) << c.menu << ": " << p.line;
                } else {
                    ADD_FAILURE() << c.menu << ": an object no KVAR4 window reads: " << p.line;
                }
            }
        return repeater;
    }
    // What a window made by the call must be: its class, caption, level in
    // the style's low word, position and parent.
    void expectOpened(const Call& c, HWND w, const char* cls, const char* captionFormat) const {
        ASSERT_TRUE(w && wintest::exists(w)) << c.menu;
        EXPECT_EQ(wintest::className(w), cls) << c.menu;
        if (captionFormat) {
            char caption[128];
            std::snprintf(caption, sizeof caption, captionFormat, c.prefix ? c.prefix : "");
            EXPECT_EQ(wintest::text(w), caption) << c.menu;
        }
        EXPECT_EQ(LOWORD(wintest::style(w)), c.level) << c.menu;
        RECT r = {};
        GetWindowRect(w, &r);
        EXPECT_EQ(r.left, c.x) << c.menu;
        EXPECT_EQ(r.top, c.y) << c.menu;
        EXPECT_EQ(GetParent(w), GetParent(host)) << c.menu;
    }

    // The number after the type in the snmp tools' value ("Counter32: 42").
    static uint64_t numberOf(const std::string& value) {
        size_t colon = value.find(": ");
        return std::strtoull(value.c_str() + (colon == std::string::npos ? 0 : colon + 2), nullptr, 10);
    }
    // A number the hub serves, read with the network's community.
    uint64_t served(const std::string& oid, WORD communityIndex) const {
        return numberOf(hub.value(oid, communityOf(communityIndex)));
    }

    // A snapshot into the hub's work folder, and under its docs name into
    // HUBDESK_DOCS_DIR when that is set.
    void picture(HWND hwnd, const std::string& name) {
        const std::string path = hub.workDir() + "/" + name;
        ASSERT_TRUE(hubwin::saveWindowPng(hwnd, path));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
        const wintest::ClippedTextAllowed axis(
            "Time in Seconds", "the graph's axis label is 13 pixels high, MS Sans Serif's cell; the narrow "
                               "face's is 14, and its last row, below the descenders, falls outside");
        EXPECT_TRUE(wintest::textsFit(hwnd)) << name;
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
