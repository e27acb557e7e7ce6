// What the tests of several folders share: a temporary folder, a free
// port, the environment the request engines run in (for the engines' own
// tests and for the device libraries' tests), Debian's snmpd as a peer,
// and readers of the simulated hub's scenario and PDU record.
#pragma once

#include <gtest/gtest.h>
#include <snmpcore.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tempdir.h"

namespace testkit {

// ---- Folders and ports -------------------------------------------------
// (TempDir: tempdir.h. The pieces up to Debian's snmpd are inline, so that
// a test that only includes testagent.h needs no more libraries than
// before.)

// A UDP port free on loopback at the moment of asking.
inline uint16_t freePort() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// ---- The engines' environment ------------------------------------------
// A windows directory of the process's own (made once, removed at exit)
// with WIN.INI naming a copy of the default MIB database, and `agentPort`
// as the port of 127.0.0.1 (HUBDESK_PORT_127_0_0_1); the engines reread
// their settings.
inline void useTestEnvironment(uint16_t agentPort) {
    // Made once a process and removed at its exit.
    static const TempDir dir("enginetest");
    static const bool made = [] {
        // A copy of the default MIB database of our own, so that other
        // tests reading the build's copy meet no open of ours. Only the
        // dictionary and the data file: the journal files beside them come
        // and go with other processes' opens.
        const char* bin = std::getenv("HUBDESK_BINARY_DIR");
        const std::string from = std::string(bin ? bin : ".") + "/mibdb/";
        std::filesystem::create_directory(dir.file("mibdb"));
        for (const char* name : {"DBMIB.DBD", "DBMIB.d01"})
            std::filesystem::copy_file(from + name, dir.file("mibdb/") + name);
        std::ofstream(dir.file("WIN.INI")) << "[Openview]\nDefaultDataPath=" << dir.file("mibdb") << "\n";
        setenv("HUBDESK_WINDIR", dir.path().c_str(), 1);
        return true;
    }();
    (void)made;
    setenv("HUBDESK_PORT_127_0_0_1", std::to_string(agentPort).c_str(), 1);
    hubsnmp::reloadSettings();
}

// What the device libraries' tests run with: the same windows directory,
// no fallback of a community index the device registry lacks to the
// device's own community (HUBDESK_COMMUNITYFALLBACK=0), DORIC's trap port
// on a free port (never 162), and the ports of the agents at 127.0.0.1 and
// 127.0.0.2 (a second agent's port 0 leaves 127.0.0.2 unmapped).
struct DeviceEnvironment {
    uint16_t agentPort = 0;
    uint16_t secondAgentPort = 0;
    uint16_t trapPort = 0;
};
inline DeviceEnvironment useDeviceTestEnvironment(uint16_t agentPort, uint16_t secondAgentPort = 0) {
    DeviceEnvironment e;
    e.agentPort = agentPort;
    e.secondAgentPort = secondAgentPort;
    do
        e.trapPort = freePort();
    while (e.trapPort == 162);
    setenv("HUBDESK_COMMUNITYFALLBACK", "0", 1);
    setenv("HUBDESK_TRAPPORT", std::to_string(e.trapPort).c_str(), 1);
    if (secondAgentPort)
        setenv("HUBDESK_PORT_127_0_0_2", std::to_string(secondAgentPort).c_str(), 1);
    else
        unsetenv("HUBDESK_PORT_127_0_0_2");
    useTestEnvironment(agentPort); // rereads the settings
    return e;
}

// While it lives, a request is given up after its first attempt, so a test
// of a silent agent fails each poll at once.
struct NoRetries {
    NoRetries() {
        setenv("HUBDESK_RETRIES", "0", 1);
        hubsnmp::reloadSettings();
    }
    ~NoRetries() {
        unsetenv("HUBDESK_RETRIES");
        hubsnmp::reloadSettings();
    }
    NoRetries(const NoRetries&) = delete;
    NoRetries& operator=(const NoRetries&) = delete;
};

// ---- Debian's snmpd --------------------------------------------------------
constexpr const char kSnmpdProgram[] = "/usr/sbin/snmpd";
// True under CI (CI=true in the environment), where a missing peer is a
// failure rather than a reason to skip.
bool underCi();
bool snmpdInstalled();
bool programInstalled(const char* path);

// snmpd on a free loopback port, with a configuration and a log of its
// own in a temporary folder; it answers 127.0.0.1 only, `readCommunity`
// read-only and, when given, `writeCommunity` read-write.
class Snmpd {
public:
    explicit Snmpd(const std::string& readCommunity = "public", const std::string& writeCommunity = {});
    ~Snmpd();
    Snmpd(const Snmpd&) = delete;
    Snmpd& operator=(const Snmpd&) = delete;

    uint16_t port() const { return port_; }
    // "127.0.0.1:PORT", as the snmp tools name the agent.
    std::string target() const;
    // True once it answers a get of sysUpTime (within five seconds).
    bool ready() const;
    // A stopped agent answers nothing; continued, it answers what waited.
    void stop() const;
    void resume() const;
    // A net-snmp tool's standard output (version 1, the read community,
    // no MIB files read, one second and two retries): NAME OPTIONS TARGET
    // OID.
    std::string tool(const char* name, const std::string& options, const std::string& oid) const;

private:
    TempDir dir_;
    std::string community_;
    uint16_t port_;
    pid_t pid_ = -1;
};

// ---- Debian's snmptrapd ----------------------------------------------------
constexpr const char kSnmptrapdProgram[] = "/usr/sbin/snmptrapd";

// snmptrapd on a free loopback port, logging every trap it takes (numeric
// identifiers, any community) to a file of its own, for as long as it
// lives.
class Snmptrapd {
public:
    Snmptrapd();
    ~Snmptrapd();
    Snmptrapd(const Snmptrapd&) = delete;
    Snmptrapd& operator=(const Snmptrapd&) = delete;

    // True once it has written its start line (within five seconds).
    bool ready() const { return ready_; }
    uint16_t port() const { return port_; }
    // Its log so far.
    std::string contents() const;
    // Waits up to `ms` of real time for `text` in the log.
    bool waitFor(const std::string& text, int ms = 5000) const;

private:
    TempDir dir_;
    uint16_t port_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// A value the tools print without its line end and the quotes around a
// text.
std::string unquoted(std::string s);

// ---- The simulated hub -------------------------------------------------
// The default scenario (tools/hubsim/default.scenario) with more lines
// after it.
std::string defaultScenarioWith(const std::string& extra);

// The PDUs the hub received of one kind ("SetRequest", "GetNextRequest"),
// each as the text after `prefix` in its line ("COLUMN.INDEX=VALUE" for a
// column prefix); lines without the prefix are left out.
std::vector<std::string> received(const std::string& record, const std::string& kind, const std::string& prefix);

} // namespace testkit

// In a test or its SetUp: skips when one of Debian's programs (a full
// path) is not installed, and fails instead under CI.
#define TESTKIT_REQUIRE_PROGRAM(path)                                                                            \
    do {                                                                                                         \
        if (!::testkit::programInstalled(path)) {                                                                \
            if (::testkit::underCi())                                                                            \
                GTEST_FAIL() << (path) << " is not installed (needed under CI)";                                 \
            else                                                                                                 \
                GTEST_SKIP() << (path) << " is not installed";                                                   \
        }                                                                                                        \
    } while (0)
#define TESTKIT_REQUIRE_SNMPD() TESTKIT_REQUIRE_PROGRAM(::testkit::kSnmpdProgram)
