// POLLKIT polling agentd on loopback: one window polling 50 attributes
// continuously, and 100 comm classes polling at once. Reports values
// delivered per second (real time) and CPU time per delivered value.
//
// agentd's probe objects are named by a small MIB module compiled into a
// database of the benchmark's own, so that the engine resolves them as it
// resolves every name.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <hubwin.h>
#include <pollkit.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT kComplete = 3000, kValue = 3001, kEnd = 3002;

const char kModule[] = R"(HUBDESK-BENCH-PROBES DEFINITIONS ::= BEGIN
IMPORTS enterprises, Counter, Gauge, TimeTicks FROM RFC1155-SMI;
benchVelmora OBJECT IDENTIFIER ::= { enterprises 64999 }
benchProbes OBJECT IDENTIFIER ::= { benchVelmora 9 }
probeInteger OBJECT-TYPE SYNTAX INTEGER ACCESS read-write STATUS mandatory ::= { benchProbes 1 }
probeString OBJECT-TYPE SYNTAX OCTET STRING ACCESS read-write STATUS mandatory ::= { benchProbes 2 }
probeCounter OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { benchProbes 5 }
probeGauge OBJECT-TYPE SYNTAX Gauge ACCESS read-write STATUS mandatory ::= { benchProbes 9 }
probeTicks OBJECT-TYPE SYNTAX TimeTicks ACCESS read-write STATUS mandatory ::= { benchProbes 10 }
END
)";
const char* const kProbes[] = {"probeInteger", "probeString", "probeCounter", "probeGauge", "probeTicks"};

std::string selfDir() {
    char buf[4096] = {};
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::filesystem::path(std::string(buf, static_cast<size_t>(n))).parent_path().string() : ".";
}

struct World {
    std::string dir;
    pid_t agentd = -1;
    uint16_t port = 0;
    bool ok = false;

    World() {
        char tmpl[] = "/tmp/engines_bench_XXXXXX";
        dir = mkdtemp(tmpl);
        std::string bin = selfDir() + "/../bin";
        std::ofstream(dir + "/probes.mib") << kModule;
        std::string db = dir + "/DBMIB.DBD";
        std::string mibc = bin + "/mibc";
        if (std::system((mibc + " create " + db + " >/dev/null && " + mibc + " compile --warnings=log " + db + " " +
                         dir + "/probes.mib >/dev/null")
                            .c_str()) != 0) {
            std::fprintf(stderr, "engines_bench: the probe module does not compile\n");
            return;
        }
        std::ofstream(dir + "/WIN.INI") << "[Openview]\nDefaultDataPath=" << dir << "\n";
        setenv("HUBDESK_WINDIR", dir.c_str(), 1);
        std::string portFile = dir + "/port";
        agentd = fork();
        if (agentd == 0) {
            std::string exe = bin + "/agentd";
            execl(exe.c_str(), exe.c_str(), "--address", "127.0.0.1", "--port", "0", "--port-file", portFile.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && !port; ++i) {
            std::ifstream in(portFile);
            unsigned p = 0;
            if (in >> p)
                port = static_cast<uint16_t>(p);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!port) {
            std::fprintf(stderr, "engines_bench: agentd did not start\n");
            return;
        }
        setenv("HUBDESK_PORT_127_0_0_1", std::to_string(port).c_str(), 1);
        setenv("HUBDESK_POLLINTERVAL", "0.001", 1);
        ok = true;
    }
    ~World() {
        if (agentd > 0) {
            kill(agentd, SIGTERM);
            waitpid(agentd, nullptr, 0);
        }
        std::filesystem::remove_all(dir);
    }
};

World& world() {
    static World w;
    return w;
}

long g_values = 0;

LRESULT CALLBACK counterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kValue) {
        ++g_values;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND counterWindow() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = counterProc;
        wc.lpszClassName = "EnginesBenchCounter";
        registered = RegisterClass(&wc) != 0;
    }
    return CreateWindow("EnginesBenchCounter", "", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the loop until `target` more values have been delivered.
void pumpValues(long target) {
    long until = g_values + target;
    MSG msg;
    while (g_values < until && GetMessage(&msg, 0, 0, 0))
        DispatchMessage(&msg);
}

void poll(benchmark::State& state, int classes, int attributes) {
    if (!world().ok) {
        state.SkipWithError("no agentd");
        return;
    }
    HWND hwnd = counterWindow();
    AgentAddress address = {};
    address.ip[0] = 127;
    address.ip[3] = 1;
    std::vector<CommClass> all;
    for (int c = 0; c < classes; ++c) {
        CommClass cls = NEWCOMMCLSSTRUCT(1, "public", &address);
        uint16_t existed = 0;
        NEWREQUEST(cls, hwnd, 1, &existed, "BENCH", -1, kComplete, kValue, 0, kEnd);
        for (int a = 0; a < attributes; ++a)
            ADDATTRIBUTE(cls, 1, static_cast<uint16_t>(a), kProbes[a % 5], 0, a % 2, 0, nullptr, 0, 0);
        STARTREQUEST(cls, 1, "BENCH", 0);
        all.push_back(cls);
    }
    const long perIteration = 5000;
    pumpValues(attributes * classes); // the first round
    double cpu = 0;
    long values = 0;
    for (auto _ : state) {
        double before = cpuSeconds();
        pumpValues(perIteration);
        cpu += cpuSeconds() - before;
        values += perIteration;
    }
    for (CommClass cls : all)
        DELETECOMMCLS(cls);
    DestroyWindow(hwnd);
    state.SetItemsProcessed(values);
    state.counters["values_per_s"] = benchmark::Counter(static_cast<double>(values), benchmark::Counter::kIsRate);
    state.counters["cpu_us_per_value"] = values ? cpu * 1e6 / static_cast<double>(values) : 0;
}

void BM_OneWindowFiftyAttributes(benchmark::State& state) { poll(state, 1, 50); }
void BM_HundredClassesAtOnce(benchmark::State& state) { poll(state, 100, 5); }

BENCHMARK(BM_OneWindowFiftyAttributes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HundredClassesAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
