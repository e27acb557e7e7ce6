// A manager in the simulator's own process: sends one request over
// loopback UDP, lets the simulator serve it, and reads the answer. For
// in-process tests and the benchmark.
#pragma once

#include <cstdint>
#include <string>

#include "agentcore/values.h"
#include "host.h"

namespace hubsim {

class LoopbackClient {
public:
    explicit LoopbackClient(Simulator& sim, const std::string& community = "public");
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    // A get (or get-next) of `name`; the answer's first binding goes to
    // `name` and `value`. False when no answer came or it carried an error
    // (its status then in `errorStatus`).
    bool get(agentcore::CFOID& name, agentcore::CFTV& value);
    bool next(agentcore::CFOID& name, agentcore::CFTV& value);
    int32_t errorStatus = 0;

private:
    bool ask(bool next, agentcore::CFOID& name, agentcore::CFTV& value);
    Simulator& sim_;
    std::string community_;
    int socket_ = -1;
    int32_t id_ = 1;
};

}  // namespace hubsim
