// hubsim's answers on loopback, measured in one process: the benchmark
// sends a request over UDP, lets the simulator serve it, and reads the
// answer, so that the figure is the agent's own work and the socket
// round trip, without the scheduling of a second process.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "agentcore/agent.h"
#include "host.h"

namespace {

using namespace agentcore;

struct Bench {
    hubsim::Simulator sim;
    int client = -1;
    sockaddr_in agent{};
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
        client = ::socket(AF_INET, SOCK_DGRAM, 0);
        agent.sin_family = AF_INET;
        agent.sin_port = htons(sim.port());
        agent.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A minute of traffic, so that history buckets and counters are full.
        sim.command("advance 60000");
        ready = client >= 0;
    }

    // One request and its answer; false when none came.
    bool ask(bool next, CFOID& name, CFTV& value, int32_t id) {
        ASN1SNMP_MESSAGE m;
        if (next)
            m.CREATE_GETNEXT_REQUEST(CFSTRING("public"), CFINTEGER(id));
        else
            m.CREATE_GET_REQUEST(CFSTRING("public"), CFINTEGER(id));
        m.ADD_VARBIND(name);
        uint8_t area[2048];
        uint16_t used = 0;
        if (m.ENCODE_TO(area, sizeof area, used) < 0)
            return false;
        ::sendto(client, area, used, 0, reinterpret_cast<sockaddr*>(&agent), sizeof agent);
        sim.runOnce(1000);
        ssize_t n = ::recv(client, area, sizeof area, MSG_DONTWAIT);
        if (n <= 0)
            return false;
        ASN1SNMP_MESSAGE answer;
        if (answer.DECODE_FROM(area, static_cast<uint16_t>(n)) < 0)
            return false;
        CFINTEGER status;
        answer.GET_PDU_ERROR_STATUS(status);
        if (static_cast<int32_t>(status) != 0)
            return false;
        answer.RESET_LIST_TO_BEGIN();
        return answer.GET_NEXT_VARBIND(name, value) >= 0;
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
    int32_t id = 1;
    for (auto _ : state) {
        CFOID name("1.3.6.1.2.1.16.1.1.1.5.1");
        CFTV value;
        if (!b.ask(false, name, value, id++)) {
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
    int32_t id = 1;
    size_t objects = 0;
    for (auto _ : state) {
        CFOID name("1.3.6.1");
        CFTV value;
        objects = 0;
        while (b.ask(true, name, value, id++))
            ++objects;
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_WholeWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
