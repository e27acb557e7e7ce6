// For tests that need a device: starts hubsim on free ports with the
// manual clock, drives its clock and state through the control port, asks
// it with Debian's snmp tools (version 1), and stops it at the end.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hubsim {

struct FixtureOptions {
    // The scenario's text, written into the work folder; empty for the
    // default scenario (or `scenarioPath` when given).
    std::string scenarioText;
    std::string scenarioPath;
    // Several agents at once take 127.0.0.2 and up.
    std::string address = "127.0.0.1";
    bool manualClock = true;
    bool hostile = false;
    std::vector<std::string> extraArguments;
};

class HubsimProcess {
public:
    HubsimProcess() = default;
    ~HubsimProcess();
    HubsimProcess(const HubsimProcess&) = delete;
    HubsimProcess& operator=(const HubsimProcess&) = delete;

    // Starts the program and waits until it answers; false with `error`
    // (the program's own message when it refused to start).
    bool start(const FixtureOptions& options, std::string& error);
    void stop();

    uint16_t port() const { return port_; }
    uint16_t controlPort() const { return controlPort_; }
    // "ADDRESS:PORT", as the snmp tools name the agent.
    const std::string& agent() const { return agent_; }
    // The work folder, removed by stop().
    const std::string& workDir() const { return dir_; }
    // Every PDU the program received and sent, one a line, including a
    // request sent to it just before.
    std::string record() const;

    // One control command and its answer ("no answer" when none came).
    std::string control(const std::string& command) const;
    bool advanceMs(uint64_t ms) const;
    // Returns once the hub has answered (or dropped) every request sent to
    // it before: its answers are then waiting in the sender's socket.
    void sync() const;

    // The snmp tools' output (standard output and errors together).
    std::string get(const std::string& oids, const std::string& community = "public") const;
    std::string walk(const std::string& oid, const std::string& community = "public") const;
    std::string set(const std::string& arguments, const std::string& community = "private") const;
    // What follows " = " in a get of one object, or the whole output when
    // it has no value.
    std::string value(const std::string& oid, const std::string& community = "public") const;
    std::string tool(const char* name, const std::string& community, const std::string& rest) const;

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    uint16_t controlPort_ = 0;
    std::string agent_;
    std::string dir_;
};

// A shell command's output, standard errors included.
std::string runCommand(const std::string& command);
// The hubsim program of this build.
std::string hubsimProgram();

}  // namespace hubsim
