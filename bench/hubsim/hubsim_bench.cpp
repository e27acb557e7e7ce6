// hubsim's answers on loopback, measured in one process: the benchmark
// sends a request over UDP, lets the simulator serve it, and reads the
// answer, so that the figure is the agent's own work and the socket
// round trip, without the scheduling of a second process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "agentcore/agent.h"
#include "client.h"
#include "host.h"

namespace {

using namespace agentcore;

struct Bench {
    hubsim::Simulator sim;
    std::unique_ptr<hubsim::LoopbackClient> client;
    bool ready = false;

    Bench() {
        hubsim::Options o;
        o.port = 0;
        o.manualClock = true;
        std::string error;
        if (!sim.start(o, error)) {
            std::fprintf(stderr, "hubsim_bench: %s\n", error.c_str());
            return;
        }
        // A minute of traffic, so that history buckets and counters are full.
        sim.command("advance 60000");
        client = std::make_unique<hubsim::LoopbackClient>(sim);
        ready = true;
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_GetRequest(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ready) {
        state.SkipWithError("hubsim did not start");
        return;
    }
    for (auto _ : state) {
        CFOID name("1.3.6.1.2.1.16.1.1.1.5.1");
        CFTV value;
        if (!b.client->get(name, value)) {
            state.SkipWithError("no answer");
            return;
        }
    }
    state.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetRequest);

// One get-next walk of everything hubsim serves, from the top of the
// internet subtree to the end of its MIB.
void BM_WholeWalk(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ready) {
        state.SkipWithError("hubsim did not start");
        return;
    }
    size_t objects = 0;
    for (auto _ : state) {
        CFOID name("1.3.6.1");
        CFTV value;
        objects = 0;
        while (b.client->next(name, value))
            ++objects;
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_WholeWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
