// Encoding and decoding one get-response of ten bindings.
#include <benchmark/benchmark.h>

#include <vector>

#include "agentcore/snmp.h"

using namespace agentcore;

namespace {

ASN1SNMP_MESSAGE response() {
    ASN1SNMP_MESSAGE m;
    m.CREATE_GET_REQUEST(CFSTRING("public"), CFINTEGER(123456));
    // Binding i gets a name ending in i and the value i * 1000003, so the ten counters run from
    // 1000003 to 10000030.
    for (uint32_t i = 1; i <= 10; ++i) {
        CFOID name("1.3.6.1.2.1.2.2.1.10");
        name.ADD_ID(i);
        m.ADD_VARBIND(name, CFTV(CFCOUNTER(i * 1000003u)));
    }
    return m;
}

void BM_EncodeMessage(benchmark::State& state) {
    ASN1SNMP_MESSAGE m = response();
    uint8_t out[2048];
    uint16_t used = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(m.ENCODE_TO(out, sizeof out, used));
}
BENCHMARK(BM_EncodeMessage);

void BM_DecodeMessage(benchmark::State& state) {
    ASN1SNMP_MESSAGE m = response();
    uint8_t out[2048];
    uint16_t used = 0;
    // Encoded once, outside the timed loop; used then carries the message's length into every
    // decode.
    m.ENCODE_TO(out, sizeof out, used);
    for (auto _ : state) {
        // A new message for each pass, so none decodes into a used one; its construction and
        // destruction count in the measured time.
        ASN1SNMP_MESSAGE back;
        benchmark::DoNotOptimize(back.DECODE_FROM(out, used));
    }
}
BENCHMARK(BM_DecodeMessage);

}  // namespace

BENCHMARK_MAIN();
