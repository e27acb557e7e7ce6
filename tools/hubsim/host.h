// The simulator process: the agent on its UDP port, the served MIB, the
// device, the PDU record and the loopback control port.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "device.h"

namespace hubsim {

struct Options {
    std::string address = "127.0.0.1";
    uint16_t port = 161;
    std::string scenario;  // empty: the default scenario
    std::string mibdb;     // empty: the build's default MIB database
    bool manualClock = false;
    uint16_t controlPort = 0;
    uint16_t trapPort = 162;
    std::string logPath;
    std::string portFile;
    bool hostile = false;
};

class Simulator {
public:
    Simulator();
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool start(const Options& options, std::string& error);
    // Waits up to waitMs (-1: until something comes) for a request or a
    // control command and serves what came.
    void runOnce(int32_t waitMs);
    bool stopped() const;
    uint16_t port() const;
    uint16_t controlPort() const;
    Device& device();
    // One control command and its answer (also what the control port runs).
    std::string command(const std::string& line);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The default scenario shipped beside the program.
std::string defaultScenarioPath();
std::string defaultMibDatabase();

}  // namespace hubsim
