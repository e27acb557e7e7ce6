// hubsim: a chassis hub with an RMON probe, simulated as an SNMP version 1
// agent for the console, the device libraries and their tests.
//
//   hubsim [--address A] [--port N] [--scenario FILE] [--mibdb DBMIB.DBD]
//          [--clock manual] [--control-port N] [--trap-port N] [--log FILE]
//          [--hostile] [--port-file FILE]
//
// The port file receives "PORT CONTROLPORT" once both are bound. The
// control port (loopback only) takes one text command a datagram:
// "advance MS" (manual clock), "sync" (answered once every request that
// came before it has been answered), "uptime", "burst IFINDEX COUNTER N",
// "hostile on|off", "silent on|off", "refuse OID|none" (sets under OID are
// refused with badValue), "ignore OID|none" (requests naming an object under
// OID go unanswered) and "stop".
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

[[noreturn]] void usage(const char* message) {
    std::fprintf(stderr, "hubsim: %s\n", message);
    std::fprintf(stderr,
                 "usage: hubsim [--address A] [--port N] [--scenario FILE] [--mibdb FILE] [--clock manual|real]\n"
                 "              [--control-port N] [--trap-port N] [--log FILE] [--hostile] [--port-file FILE]\n");
    std::exit(2);
}

uint16_t portNumber(const std::string& text, const char* what) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < 0 || v > 65535)
        usage((std::string(what) + " must be a port number from 0 to 65535").c_str());
    return static_cast<uint16_t>(v);
}

bool dottedAddress(const std::string& text) {
    int dots = 0;
    int digits = 0;
    long part = 0;
    for (char c : text) {
        if (c == '.') {
            if (digits == 0)
                return false;
            ++dots;
            digits = 0;
            part = 0;
        } else if (c >= '0' && c <= '9' && digits < 3) {
            part = part * 10 + (c - '0');
            ++digits;
            if (part > 255)
                return false;
        } else {
            return false;
        }
    }
    return dots == 3 && digits > 0;
}

}  // namespace

int main(int argc, char** argv) {
    hubsim::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage((a + " needs a value").c_str());
            return argv[++i];
        };
        if (a == "--address")
            options.address = value();
        else if (a == "--port")
            options.port = portNumber(value(), "--port");
        else if (a == "--scenario")
            options.scenario = value();
        else if (a == "--mibdb")
            options.mibdb = value();
        else if (a == "--clock") {
            std::string mode = value();
            if (mode != "manual" && mode != "real")
                usage("--clock takes manual or real");
            options.manualClock = mode == "manual";
        } else if (a == "--control-port")
            options.controlPort = portNumber(value(), "--control-port");
        else if (a == "--trap-port")
            options.trapPort = portNumber(value(), "--trap-port");
        else if (a == "--log")
            options.logPath = value();
        else if (a == "--port-file")
            options.portFile = value();
        else if (a == "--hostile")
            options.hostile = true;
        else
            usage(("unknown option " + a).c_str());
    }
    if (!dottedAddress(options.address))
        usage("--address must be a dotted IPv4 address");

    hubsim::Simulator sim;
    std::string error;
    if (!sim.start(options, error)) {
        std::fprintf(stderr, "hubsim: %s\n", error.c_str());
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // A stop signal that comes between the test of g_stop and the wait
    // would find the wait unbroken (with the manual clock nothing else ends
    // it): the wait is bounded so that the loop always sees the signal.
    constexpr int32_t kStopCheckMs = 100;
    while (!g_stop && !sim.stopped())
        sim.runOnce(kStopCheckMs);
    return 0;
}
