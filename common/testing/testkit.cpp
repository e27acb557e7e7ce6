/*
 * Runs snmpd and snmptrapd as child processes for the tests, and turns files and tool output into
 * text a test can compare. Each daemon object finishes its configuration in its own temporary
 * folder before it forks, and its destructor ends and reaps the child before the folder member is
 * removed. Snmptrapd waits for its start line in the constructor, while Snmpd returns at once, so
 * a test calls ready() before it relies on an answer.
 */
#include "testkit.h"

#include <fixture.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testkit {

bool underCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

bool programInstalled(const char* path) { return access(path, X_OK) == 0; }

bool snmpdInstalled() { return programInstalled(kSnmpdProgram); }

Snmpd::Snmpd(const std::string& readCommunity, const std::string& writeCommunity)
    : dir_("snmpd"), community_(readCommunity), port_(freePort()) {
    {
        // The block closes the stream before the fork, so the file is complete when snmpd reads
        // it.
        std::ofstream conf(dir_.file("snmpd.conf"));
        conf << "agentAddress udp:127.0.0.1:" << port_ << "\n"
             << "rocommunity " << readCommunity << " 127.0.0.1\n";
        if (!writeCommunity.empty())
            conf << "rwcommunity " << writeCommunity << " 127.0.0.1\n";
    }
    pid_ = fork();
    if (pid_ == 0) {
        setenv("SNMP_PERSISTENT_DIR", dir_.path().c_str(), 1);
        const std::string conf = dir_.file("snmpd.conf"), pid = dir_.file("snmpd.pid"), log = dir_.file("snmpd.log");
        // With -f the daemon stays in the foreground, so pid_ remains the process that the signals
        // and waitpid reach.
        execl(kSnmpdProgram, kSnmpdProgram, "-f", "-Lf", log.c_str(), "-C", "-c", conf.c_str(), "-p", pid.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails. A plain exit would run the parent's static destructors in
        // the child and could remove folders still in use.
        _exit(127);
    }
}

Snmpd::~Snmpd() {
    // After a failed fork pid_ is -1, and kill(-1) would signal every process the user may signal.
    if (pid_ > 0) {
        // A process held by stop() leaves SIGTERM pending, and waitpid would then block for good.
        kill(pid_, SIGCONT);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

Snmptrapd::Snmptrapd() : dir_("snmptrapd"), port_(freePort()) {
    const std::string conf = dir_.file("snmptrapd.conf"), log = dir_.file("traps.log");
    const std::string persistent = dir_.file("state"), listen = "udp:127.0.0.1:" + std::to_string(port_);
    std::ofstream(conf) << "disableAuthorization yes\n";
    pid_ = fork();
    if (pid_ == 0) {
        setenv("SNMP_PERSISTENT_DIR", persistent.c_str(), 1);
        execl(kSnmptrapdProgram, "snmptrapd", "-f", "-n", "-On", "-C", "-c", conf.c_str(), "-M", "/dev/null", "-m", "",
              "-Lf", log.c_str(), listen.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ready_ = pid_ > 0 && waitFor("NET-SNMP version");
}

Snmptrapd::~Snmptrapd() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string Snmptrapd::contents() const {
    std::ifstream in(dir_.file("traps.log"));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Snmptrapd::waitFor(const std::string& text, int ms) const {
    // The log is read before the limit is checked, so 0 ms still looks once. With 120 ms it looks
    // at 0, 50, 100 and 150.
    for (int waited = 0;; waited += 50) {
        if (contents().find(text) != std::string::npos)
            return true;
        if (waited >= ms)
            return false;
        usleep(50000);
    }
}

std::string Snmpd::target() const { return "127.0.0.1:" + std::to_string(port_); }

bool Snmpd::ready() const {
    for (int i = 0; i < 100; ++i) {
        if (tool("snmpget", "-Ovq", "1.3.6.1.2.1.1.3.0").find(':') != std::string::npos)
            return true;
        usleep(50000);
    }
    return false;
}

void Snmpd::stop() const { kill(pid_, SIGSTOP); }
void Snmpd::resume() const { kill(pid_, SIGCONT); }

std::string Snmpd::tool(const char* name, const std::string& options, const std::string& oid) const {
    // The tool's errors are left out, so that a timeout reads as no answer.
    return hubsim::runCommand("(MIBS= " + std::string(name) + " -v1 -c '" + community_ + "' -t 1 -r 2 " + options +
                              " " + target() + " " + oid + " 2>/dev/null)");
}

std::string unquoted(std::string s) {
    // Line ends go first, or the closing quote would not be last. A lone quote is kept.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    return s;
}

std::string defaultScenarioWith(const std::string& extra) {
    std::ifstream in(std::string(std::getenv("HUBDESK_SOURCE_DIR")) + "/tools/hubsim/default.scenario");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text + "\n" + extra;
}

std::vector<std::string> received(const std::string& record, const std::string& kind, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(record);
    for (std::string line; std::getline(in, line);) {
        if (line.find(" received ") == std::string::npos || line.find(" " + kind + " ") == std::string::npos)
            continue;
        // The rest of the line comes whole, later bindings included: prefix "1.2." on
        // "1.2.3=INTEGER:7 1.2.4=INTEGER:8" gives the single entry "3=INTEGER:7 1.2.4=INTEGER:8".
        size_t at = line.find(prefix);
        if (at != std::string::npos)
            out.push_back(line.substr(at + prefix.size()));
    }
    return out;
}

} // namespace testkit
