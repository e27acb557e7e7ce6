// agentd: an SNMP version 1 agent built on the framework, serving probe
// objects of every managed-object type under 1.3.6.1.4.1.64999.9, a small
// managed table, the persistent objects and the trap destination table.
//
//   agentd [--address A] [--port P] [--read-community C] [--write-community C]
//          [--store-dir D] [--trap-port P] [--trap-listen-port P]
//          [--agent-address A] [--port-file F]
//   agentd --print-free-port
//
// Setting 1.3.6.1.4.1.64999.9.99.0 to n sends an enterprise-specific trap n
// to every active trap destination; setting 1.3.6.1.4.1.64999.9.98.0 to a
// text writes it to the library's trap stream.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "agentcore/agent.h"

using namespace agentcore;

namespace {

// A signal handler may portably write only to an object of this type; the loop in main reads it
// and does the actual stopping.
volatile sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

const char kProbes[] = "1.3.6.1.4.1.64999.9";

// Puts a tail under the probe subtree: "8.1" gives 1.3.6.1.4.1.64999.9.8.1. Objects are registered
// without the instance arc, while a binding names the instance, as "1.0" in the trap below.
CFOID probe(const char* tail) {
    std::string name = std::string(kProbes) + "." + tail;
    return CFOID(name.c_str());
}

// An integer whose sets are kept in the persistent object table.
class PersistentInteger : public MO_INTEGER {
public:
    PersistentInteger(const CFOID& name, int32_t initial)
        : MO_INTEGER(name, MO_READWRITE, CFINTEGER(initial), "probeInteger"), name_(name) {}
    // The base class takes the value. The result 2, where the two classes below return 1, is all
    // that this override adds.
    int16_t MO_SET(const CFTV& value) override {
        MO_INTEGER::MO_SET(value);
        return 2;
    }
    // Kept apart from the constructor, as it can only find a value once the store has been read,
    // which main does beforehand.
    void restore() { PERSISTENT_OBJECTS().RESTORE(name_, nullptr, 1); }

private:
    CFOID name_;
};

// A set of this integer asks for a trap; it is sent after the answer.
class TrapTrigger : public MO_INTEGER {
public:
    explicit TrapTrigger(const CFOID& name) : MO_INTEGER(name, MO_READWRITE, CFINTEGER(0), "probeSendTrap") {}
    // Runs while the request is still being handled, so it only leaves a mark; main sends the trap
    // when HANDLE_ONCE has returned.
    int16_t MO_SET(const CFTV& value) override {
        MO_INTEGER::MO_SET(value);
        pending = true;
        return 1;
    }
    // A flag and not a count: two sets before main looks at it make one trap, with the later
    // number.
    bool pending = false;
};

// Works like the trigger: the set stores the text and marks it, and main writes it to the trap
// stream after the pass.
class StreamText : public MO_STRING {
public:
    explicit StreamText(const CFOID& name) : MO_STRING(name, MO_READWRITE, "probeStreamText") {}
    int16_t MO_SET(const CFTV& value) override {
        MO_STRING::MO_SET(value);
        pending = true;
        return 1;
    }
    bool pending = false;
};

// A table keyed by two arcs with an integer column (read-write; a set of a
// missing row creates it) and a text column (read-only).
class ProbeTable : public MO_ADTABLE {
public:
    // Row layout in bytes: 0 to 7 the two key arcs, 8 to 11 the integer, 12 to 27 the text. The
    // offsets 8 and 12 in the methods below depend on it.
    static constexpr int16_t kRow = 8 + 4 + 16;

    ProbeTable(const CFOID& base, int16_t rows) : MO_ADTABLE(CFSTRING("LL"), kRow, 8, rows), base_(base) {
        MASSREG(base_, 2);
    }
    // Must undo the registration with the same base and number that the constructor used.
    ~ProbeTable() override { MASSUNREG(base_, 2); }
    void add(uint32_t a, uint32_t b, int32_t value, const char* text) {
        uint8_t row[kRow] = {};
        // The arcs are stored high byte first, so that comparing keys byte by byte gives numeric
        // order: 255 is 00 00 00 FF and sorts before 256, 00 00 01 00.
        for (int i = 0; i < 4; ++i) {
            row[i] = static_cast<uint8_t>(a >> (24 - 8 * i));
            row[4 + i] = static_cast<uint8_t>(b >> (24 - 8 * i));
        }
        // The value stays in the machine's own byte order, as it is no part of the key. Reading
        // and setting copy it the same way.
        std::memcpy(row + 8, &value, 4);
        // At most 15 characters are copied into the 16 zeroed bytes, so a longer text is cut and
        // still ends in a zero.
        std::strncpy(reinterpret_cast<char*>(row + 12), text, 15);
        ADD(row);
    }
    int16_t GET_STATUS() override { return 2; }
    // Expects the base class to have set leaf_ and current_ to the column and row wanted. Column 1
    // is the integer; any other is answered with the text.
    int16_t MO_GET(CFTV& value) override {
        if (leaf_ == 1) {
            int32_t v;
            std::memcpy(&v, current_ + 8, 4);
            value = CFTV(CFINTEGER(v));
            return 1;
        }
        value = CFTV(CFSTRING(reinterpret_cast<const char*>(current_ + 12)));
        return 1;
    }
    // The column is tested first, so a set of the text column is refused as not writable whatever
    // type it brings.
    int16_t CHECK_LEAF(const CFTV& value, uint32_t column) override {
        if (column != 1)
            return rc::NOT_WRITABLE;
        return value.GET_TYPE() == CFVT_INTEGER ? 4 : rc::WRONG_TYPE;
    }
    // The column needs no look here, since CHECK_LEAF lets only column 1 pass. The value is
    // written straight into the row.
    int16_t SET_LEAF(const CFTV& value, uint32_t) override {
        int32_t v = CFINTEGER(value);
        std::memcpy(current_ + 8, &v, 4);
        return 1;
    }

private:
    CFOID base_;
};

// Tests one option. On a match it moves i on to the value, so that the caller's loop steps over
// both; otherwise it leaves i and out alone, which lets the calls be chained with ||. A name at
// the very end of the line exits with status 2.
bool argument(int argc, char** argv, int& i, const char* name, const char*& out) {
    if (std::strcmp(argv[i], name) != 0)
        return false;
    if (i + 1 >= argc) {
        std::fprintf(stderr, "agentd: %s needs a value\n", name);
        std::exit(2);
    }
    out = argv[++i];
    return true;
}

// Trailing characters are refused, as in "161x". A number too large for long comes back from
// strtol as its limit and fails the range test.
uint16_t portNumber(const char* text, const char* what) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0 || v > 65535) {
        std::fprintf(stderr, "agentd: %s must be a port number from 0 to 65535\n", what);
        std::exit(2);
    }
    return static_cast<uint16_t>(v);
}

// Checks the form alone, digits and exactly three dots, and leaves the conversion to CFIPADDRESS.
// "10.1.2" has two dots and exits with status 2.
CFIPADDRESS address(const char* text, const char* what) {
    int parts = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '.')
            ++parts;
        else if (*p < '0' || *p > '9') {
            // Any count but 3 is refused, so -1 marks a foreign character even when three dots
            // came before it.
            parts = -1;
            break;
        }
    }
    if (parts != 3) {
        std::fprintf(stderr, "agentd: %s must be a dotted IPv4 address\n", what);
        std::exit(2);
    }
    return CFIPADDRESS(text);
}

}  // namespace

int main(int argc, char** argv) {
    const char* bindAddress = "127.0.0.1";
    const char* agentAddress = nullptr;
    const char* port = "161";
    const char* readCommunity = "public";
    const char* writeCommunity = "private";
    const char* storeDir = nullptr;
    const char* trapPort = "162";
    const char* trapListenPort = nullptr;
    const char* portFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--print-free-port") == 0) {
            UDPSOCKET s(0, CFIPADDRESS(0x7F000001u));
            std::printf("%u\n", s.LOCAL_PORT());
            return s.IS_VALID() ? 0 : 1;
        }
        if (argument(argc, argv, i, "--address", bindAddress) || argument(argc, argv, i, "--port", port) ||
            argument(argc, argv, i, "--read-community", readCommunity) ||
            argument(argc, argv, i, "--write-community", writeCommunity) ||
            argument(argc, argv, i, "--store-dir", storeDir) || argument(argc, argv, i, "--trap-port", trapPort) ||
            argument(argc, argv, i, "--trap-listen-port", trapListenPort) ||
            argument(argc, argv, i, "--agent-address", agentAddress) ||
            argument(argc, argv, i, "--port-file", portFile))
            continue;
        std::fprintf(stderr, "agentd: unknown option %s\n", argv[i]);
        return 2;
    }

    AGENTCORE_SETTINGS settings;
    settings.readCommunity = readCommunity;
    settings.writeCommunity = writeCommunity;
    if (storeDir)
        settings.storeDirectory = storeDir;
    settings.trapPort = portNumber(trapPort, "--trap-port");
    // Both addresses are checked before CONFIGURE, so a bad option ends the program before the
    // store is touched. Without --agent-address the agent gives the address it binds to.
    CFIPADDRESS bind = address(bindAddress, "--address");
    settings.agentAddress = agentAddress ? address(agentAddress, "--agent-address") : bind;
    CONFIGURE(settings);

    // Trouble with the store is reported but does not stop the agent. The two named codes must be
    // tested before the general negative case, which would otherwise swallow their messages.
    int16_t loaded = MORESOURCE::MAIN_INITIALIZE();
    CFSTRING path = NVRAM::STORE_PATH();
    if (loaded == rc::STORE_FAILURE)
        std::fprintf(stderr, "agentd: the store %s was damaged; it was put aside as %s.bad and starts empty\n",
                     path.TEXT(), path.TEXT());
    else if (loaded == rc::STORE_REFUSED)
        std::fprintf(stderr,
                     "agentd: the store %s cannot be read (%s); it is left as it is, and persistent sets are "
                     "refused until it can be read\n",
                     path.TEXT(), NVRAM::PROBLEM().TEXT());
    else if (loaded < 0)
        std::fprintf(stderr, "agentd: the persistent values could not be read (error %d)\n", loaded);
    if (MORESOURCE::INITIALIZE() < 0) {
        std::fprintf(stderr, "agentd: no room for the snmp group\n");
        return 1;
    }

    PersistentInteger integer(probe("1"), 42);
    // Replaces the starting 42 by the stored value, and so has to follow both MAIN_INITIALIZE and
    // the constructor.
    integer.restore();
    MO_STRING string(probe("2"), MO_READWRITE, CFSTRING("probe"), "probeString");
    MO_ENUM choice(probe("3"), MO_READWRITE, CFINTEGER(1), 1, 2, "probeEnum");
    MO_OPAQUE opaque(probe("4"), MO_READWRITE, CFOPAQUE("opaque"), "probeOpaque");
    MO_COUNTER counter(probe("5"), MO_READONLY, CFCOUNTER(0xFFFFFFFFu), "probeCounter");
    MO_OID oid(probe("6"), MO_READWRITE, CFOID("1.3.6.1"), "probeOid");
    // The object works on this buffer itself, so the buffer is declared first and outlives it.
    char indirectText[8] = "abc";
    MO_INDIRECT indirect(probe("7"), MO_READWRITE, CFVT_STRING, sizeof indirectText, indirectText, "probeIndirect");
    ProbeTable table(probe("8.1"), 16);
    table.add(1, 0, 10, "one.zero");
    table.add(1, 5, 15, "one.five");
    MO_GAUGE gauge(probe("9"), MO_READWRITE, CFGAUGE(7u), "probeGauge");
    MO_TIMETICKS ticks(probe("10"), MO_READWRITE, CFTIMETICKS(100u), "probeTicks");
    MO_IPADDRESS ip(probe("11"), MO_READWRITE, CFIPADDRESS("10.1.2.3"), "probeAddress");
    MO_NULL null(probe("12"), "probeNull");
    StreamText streamText(probe("98"));
    TrapTrigger trigger(probe("99"));

    // Bound only when the objects exist, so that the first request already finds them.
    UDPSOCKET requests(portNumber(port, "--port"), bind);
    if (!requests.IS_VALID()) {
        std::fprintf(stderr, "agentd: cannot bind %s port %s\n", bindAddress, port);
        return 1;
    }
    UDPSOCKET trapsOut(0, bind);
    UDPSOCKET* trapsIn = nullptr;
    if (trapListenPort) {
        // On the heap because it is optional: without --trap-listen-port the agent is given a null
        // pointer.
        trapsIn = new UDPSOCKET(portNumber(trapListenPort, "--trap-listen-port"), bind);
        if (!trapsIn->IS_VALID()) {
            std::fprintf(stderr, "agentd: cannot bind %s port %s for traps\n", bindAddress, trapListenPort);
            return 1;
        }
    }
    SNMPAGENT agent(&requests, trapsIn, &trapsOut);
    ONSTREAM::ATTACH(&agent);

    if (portFile) {
        FILE* f = std::fopen(portFile, "w");
        if (!f) {
            std::fprintf(stderr, "agentd: cannot write %s\n", portFile);
            return 1;
        }
        // The port really bound is written, not the one asked for: with --port 0 the system picks
        // one, and this file is how a caller learns it.
        std::fprintf(f, "%u\n", requests.LOCAL_PORT());
        std::fclose(f);
    }

    struct sigaction sa {};
    // The flags stay zero, thus without SA_RESTART, so a signal that arrives during the wait
    // interrupts it.
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    // A stop signal that comes between the test of g_stop and the wait
    // would find the wait unbroken: the wait is bounded so that the loop
    // always sees the signal.
    constexpr int32_t kStopCheckMs = 100;
    while (!g_stop) {
        agent.HANDLE_ONCE(kStopCheckMs);
        if (trigger.pending) {
            trigger.pending = false;
            ASN1SNMP_MESSAGE trap;
            // Generic trap 6 means enterprise-specific in SNMP version 1, and the number set
            // becomes the specific code: setting the trigger to 7 sends trap 7. The binding
            // carries the current value of the persistent integer.
            trap.CREATE_TRAP(CFSTRING(), CFINTEGER(6), CFINTEGER(static_cast<int32_t>(trigger)));
            trap.ADD_VARBIND(probe("1.0"), CFTV(CFINTEGER(static_cast<int32_t>(integer))));
            agent.SEND_TRAP(trap);
        }
        if (streamText.pending) {
            streamText.pending = false;
            TRAP_STREAM() << streamText.TEXT();
        }
    }
    delete trapsIn;
    return 0;
}
