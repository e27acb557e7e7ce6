// One poll round of an ORLN status window on hubsim. The chassis holds
// the module and seven repeater boards of 24 ports on networks A to C; the
// window shows "Collisions", so that every port runs its status request
// and its statistic request (about 350 requests a round with the locks,
// the chassis map, the bridge ports and the bus connections). Each
// iteration moves both clocks on by the repeat period and pumps until
// every answer is in: the figure is the wall time of one round, which
// must stay well inside the repeat period.
#include <benchmark/benchmark.h>

#include <devreg.h>
#include <fixture.h>
#include <hubplatform.h>
#include <qvalink.h>
#include <snmpcore.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "wintest.h"

namespace {

constexpr uint32_t kDeviceId = 0x0100007F;
constexpr uint32_t kRepeatMs = 2000;
const char* communityOf(WORD index) {
    switch (index) {
    case 1: return "orln-bridge";
    case 2: return "orln-dev";
    case 3: return "orln-net-a";
    case 4: return "orln-net-b";
    case 5: return "orln-net-c";
    case 6: return "orln-solo";
    case 14: return "orln-nonet";
    default: return "";
    }
}

// orln.scenario with its repeater boards and ports replaced by seven
// boards of 24 ports.
std::string benchScenario(const std::string& dir) {
    std::ifstream in(dir + "/orln.scenario");
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("include file=", 0) == 0)
            line = "include file=" + dir + "/" + line.substr(13);
        const bool board = line.rfind("board slot=", 0) == 0 && line.rfind("board slot=1 ", 0) != 0;
        if (board || line.rfind("port slot=", 0) == 0)
            continue;
        out << line << "\n";
    }
    for (int slot = 2; slot <= 8; ++slot)
        out << "board slot=" << slot << " comp=1 type=3 name=\"Bench " << slot << "\" ports=24 network="
            << 1 + (slot % 3) << " family=rptr4 rate.bytes=20480 rate.pkts=40 rate.colls=2 rate.errors=3\n";
    return out.str();
}

// The windows directory of the run: the MIB database beside the program's
// build, WIN.INI naming it; the agent's port; no community fallback.
void useBenchEnvironment(uint16_t agentPort) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string bin = n > 0 ? std::filesystem::path(std::string(self, size_t(n))).parent_path().string() : ".";
    const std::string dir = std::filesystem::temp_directory_path().string() + "/orln_bench_" + std::to_string(getpid());
    std::filesystem::create_directories(dir + "/mibdb");
    for (const char* name : {"DBMIB.DBD", "DBMIB.d01"})
        std::filesystem::copy_file(bin + "/../mibdb/" + name, dir + "/mibdb/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir + "/WIN.INI") << "[Openview]\nDefaultDataPath=" << dir << "/mibdb\n";
    setenv("HUBDESK_WINDIR", dir.c_str(), 1);
    setenv("HUBDESK_COMMUNITYFALLBACK", "0", 1);
    setenv("HUBDESK_TRAPPORT", std::to_string(20000 + getpid() % 20000).c_str(), 1);
    setenv("HUBDESK_PORT_127_0_0_1", std::to_string(agentPort).c_str(), 1);
    hubsnmp::reloadSettings();
}

struct Bench {
    wintest::Session session;
    hubsim::HubsimProcess hub;
    HINSTANCE library = 0;
    HWND window = 0;
    bool ready = false;

    Bench() {
        const char* source = std::getenv("HUBDESK_SOURCE_DIR");
        hubsim::FixtureOptions options;
        options.scenarioText = benchScenario(std::string(source ? source : ".") + "/tools/hubsim/scenarios");
        std::string error;
        if (!hub.start(options, error)) {
            std::fprintf(stderr, "orln_bench: %s\n", error.c_str());
            return;
        }
        useBenchEnvironment(hub.port());
        devreg::Device d;
        d.id = kDeviceId;
        d.ipv4 = kDeviceId;
        d.name = "orln-bench";
        for (WORD i : {1, 2, 3, 4, 5, 6, 14})
            d.communities[i] = communityOf(i);
        if (!devreg::save(d))
            return;
        library = LoadLibrary("ORLN.DLL");
        if (uintptr_t(library) < 32)
            return;
        auto create = reinterpret_cast<hubplatform::InstanceXYIdCreate>(GetProcAddress(library, MAKEINTRESOURCE(2)));
        const DWORD id = kDeviceId;
        window = create ? create(library, 0, 10, 10, &id, "orln-dev") : 0;
        if (!window)
            return;
        ShowWindow(window, SW_SHOW);
        round();
        SendMessage(window, WM_COMMAND, 701, 0);  // Collisions
        for (int i = 0; i < 4; ++i)
            round();
        ready = true;
    }
    void round() {
        hub.advanceMs(kRepeatMs);
        wintest::advance(kRepeatMs);
        wintest::pumpUntilIdle();
    }
    size_t received() const {
        std::istringstream in(hub.record());
        std::string line;
        size_t n = 0;
        while (std::getline(in, line))
            if (line.find(" received ") != std::string::npos && line.find("\"public\"") == std::string::npos)
                ++n;
        return n;
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_StatusPollRound(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ready) {
        state.SkipWithError("the status window did not open on hubsim");
        return;
    }
    const size_t before = b.received();
    for (auto _ : state)
        b.round();
    const double rounds = static_cast<double>(state.iterations());
    state.counters["requests_per_round"] = static_cast<double>(b.received() - before) / rounds;
    state.counters["repeat_period_ms"] = kRepeatMs;
}
BENCHMARK(BM_StatusPollRound)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
