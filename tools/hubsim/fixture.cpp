#include "fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "hubwin.h"

namespace hubsim {

namespace {

namespace fs = std::filesystem;

// The program writes its port file once it answers; starting under the
// sanitizers takes a moment.
constexpr int kStartPolls = 1000;
constexpr useconds_t kStartPollMicroseconds = 10000;

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The hubs this process runs. The window layer asks them all to answer
// what they were sent before it gives up on an awaited answer.
std::set<const HubsimProcess*>& running() {
    // Never destroyed: a hub object that outlives the others at exit can
    // still take itself out.
    static auto* hubs = new std::set<const HubsimProcess*>;
    return *hubs;
}

void syncRunning() {
    for (const HubsimProcess* hub : running())
        hub->sync();
}

void noteRunning(const HubsimProcess* hub, bool on) {
    if (on)
        running().insert(hub);
    else
        running().erase(hub);
    hubwin::setPeerBarrier(running().empty() ? std::function<void()>() : syncRunning);
}

}  // namespace

std::string hubsimProgram() { return HUBSIM_PROGRAM; }

std::string runCommand(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    pclose(p);
    return out;
}

HubsimProcess::~HubsimProcess() { stop(); }

bool HubsimProcess::start(const FixtureOptions& options, std::string& error) {
    stop();
    char pattern[] = "/tmp/hubsim-XXXXXX";
    if (!mkdtemp(pattern)) {
        error = "cannot make a work folder";
        return false;
    }
    dir_ = pattern;
    fs::path dir(dir_);
    // The tools read no MIB files and keep no state of their own.
    setenv("MIBS", "", 1);
    setenv("MIBDIRS", (dir / "nomibs").c_str(), 1);
    setenv("SNMP_PERSISTENT_DIR", (dir / "snmp").c_str(), 1);
    setenv("SNMPCONFPATH", (dir / "conf").c_str(), 1);
    std::vector<std::string> args = {hubsimProgram(), "--address", options.address, "--port", "0",
                                     "--port-file", (dir / "ports").string(), "--log", (dir / "pdus.log").string()};
    if (options.manualClock) {
        args.push_back("--clock");
        args.push_back("manual");
    }
    if (options.hostile)
        args.push_back("--hostile");
    std::string scenario = options.scenarioPath;
    if (!options.scenarioText.empty()) {
        scenario = (dir / "test.scenario").string();
        std::ofstream(scenario) << options.scenarioText;
    }
    if (!scenario.empty()) {
        args.push_back("--scenario");
        args.push_back(scenario);
    }
    args.insert(args.end(), options.extraArguments.begin(), options.extraArguments.end());
    fs::path errors = dir / "stderr";
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        error = "cannot start hubsim";
        return false;
    }
    if (pid_ == 0) {
        // The hub ends with the test that started it, also when the test
        // is killed or aborts (a sanitizer's report): left running, it
        // would hold the test's output open and ctest would wait on it.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            _exit(125);
        if (!freopen(errors.c_str(), "w", stderr))
            _exit(126);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    for (int i = 0; i < kStartPolls && !fs::exists(dir / "ports"); ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error = slurp(errors);
            if (error.empty())
                error = "hubsim ended at once";
            return false;
        }
        usleep(kStartPollMicroseconds);
    }
    unsigned port = 0, control = 0;
    std::istringstream(slurp(dir / "ports")) >> port >> control;
    if (!port) {
        error = "hubsim did not start";
        stop();
        return false;
    }
    port_ = static_cast<uint16_t>(port);
    controlPort_ = static_cast<uint16_t>(control);
    agent_ = options.address + ":" + std::to_string(port_);
    noteRunning(this, true);
    return true;
}

void HubsimProcess::stop() {
    noteRunning(this, false);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        dir_.clear();
    }
    port_ = controlPort_ = 0;
}

std::string HubsimProcess::record() const {
    // A request already sent to it has been taken and logged.
    sync();
    return slurp(fs::path(dir_) / "pdus.log");
}

std::string HubsimProcess::control(const std::string& command) const {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return "no answer";
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(controlPort_);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The answer comes at once; the limit only keeps a dead program from
    // hanging the test.
    timeval limit{10, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sendto(s, command.data(), command.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    char reply[512] = {};
    ssize_t n = recv(s, reply, sizeof reply - 1, 0);
    close(s);
    return n > 0 ? std::string(reply, static_cast<size_t>(n)) : "no answer";
}

void HubsimProcess::sync() const {
    if (controlPort_)
        control("sync");
}

bool HubsimProcess::advanceMs(uint64_t ms) const { return control("advance " + std::to_string(ms)).rfind("ok", 0) == 0; }

std::string HubsimProcess::tool(const char* name, const std::string& community, const std::string& rest) const {
    return runCommand(std::string(name) + " -v1 -On -r0 -t2 -c '" + community + "' " + agent_ + " " + rest);
}

std::string HubsimProcess::get(const std::string& oids, const std::string& c) const { return tool("snmpget", c, oids); }
std::string HubsimProcess::walk(const std::string& oid, const std::string& c) const { return tool("snmpwalk", c, oid); }
std::string HubsimProcess::set(const std::string& args, const std::string& c) const { return tool("snmpset", c, args); }

std::string HubsimProcess::value(const std::string& oid, const std::string& c) const {
    std::string out = get(oid, c);
    size_t eq = out.find(" = ");
    if (eq == std::string::npos)
        return out;
    std::string v = out.substr(eq + 3);
    while (!v.empty() && v.back() == '\n')
        v.pop_back();
    return v;
}

}  // namespace hubsim
