#include "host.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <cstdlib>
#include <sstream>

#include <oidbook.h>

#include "agentcore/agent.h"
#include "clock.h"
#include "served.h"

namespace hubsim {

using namespace agentcore;

namespace {

constexpr uint64_t kMostAdvanceMs = 86400000;

const char* pduName(int16_t type) {
    switch (type) {
    case TAG_GET_REQUEST: return "GetRequest";
    case TAG_GETNEXT_REQUEST: return "GetNextRequest";
    case TAG_GET_RESPONSE: return "GetResponse";
    case TAG_SET_REQUEST: return "SetRequest";
    case TAG_TRAP: return "Trap";
    default: return "Unknown";
    }
}

std::string quoted(const CFSTRING& s) {
    std::string out = "\"";
    for (int16_t i = 0; i < s.LENGTH(); ++i) {
        unsigned char c = s.BYTES()[i];
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

std::string dotted(const CFOID& o) {
    std::string out;
    for (int16_t i = 0; i < o.LENGTH(); ++i) {
        if (i)
            out += '.';
        out += std::to_string(o.ARCS()[i]);
    }
    return out;
}

// A value as the record shows it: its type and its value.
std::string describe(const CFTV& v) {
    switch (v.GET_TYPE()) {
    case CFVT_INTEGER: return std::string("INTEGER:") + std::to_string(static_cast<int32_t>(CFINTEGER(v)));
    case CFVT_STRING: return std::string("OCTET STRING:") + quoted(CFSTRING(v));
    case CFVT_NULL: return "NULL";
    case CFVT_OID: return std::string("OBJECT IDENTIFIER:") + dotted(CFOID(v));
    case CFVT_IPADDRESS: {
        uint32_t a = CFIPADDRESS(v);
        return std::string("IpAddress:") + std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." +
               std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
    }
    case CFVT_COUNTER: return std::string("Counter:") + std::to_string(static_cast<uint32_t>(CFCOUNTER(v)));
    case CFVT_GAUGE: return std::string("Gauge:") + std::to_string(static_cast<uint32_t>(CFGAUGE(v)));
    case CFVT_TIMETICKS: return std::string("TimeTicks:") + std::to_string(static_cast<uint32_t>(CFTIMETICKS(v)));
    case CFVT_OPAQUE: return std::string("Opaque:") + quoted(CFSTRING(v));
    default: return "none";
    }
}

std::string peerText(const CFIPADDRESS& a, uint16_t port) {
    uint32_t n = a;
    return std::to_string(n >> 24) + "." + std::to_string((n >> 16) & 255) + "." + std::to_string((n >> 8) & 255) +
           "." + std::to_string(n & 255) + ":" + std::to_string(port);
}

// Calls `each` with every binding of a decoded message, in order, until it
// answers false.
template <typename Each>
void eachBinding(ASN1SNMP_MESSAGE& m, Each each) {
    int16_t count = 0;
    m.GET_NUM_VARBINDS(count);
    m.RESET_LIST_TO_BEGIN();
    for (int16_t i = 0; i < count; ++i) {
        CFOID name;
        CFTV value;
        if (m.GET_NEXT_VARBIND(name, value) < 0 || !each(name, value))
            break;
    }
}

// A transport with the PDU record and the silent mode in front.
class TapSocket : public CFSOCKET {
public:
    TapSocket(UDPSOCKET& inner, Device& device, FILE* log) : inner_(inner), device_(device), log_(log) {}
    int16_t IS_VALID() const override { return inner_.IS_VALID(); }
    int WAIT_HANDLE() const override { return inner_.WAIT_HANDLE(); }
    int16_t SOCKET_SEND(const CFIPADDRESS& to, uint16_t port, CFBUFFER& buffer) override {
        record("sent", peerText(to, port), buffer);
        return inner_.SOCKET_SEND(to, port, buffer);
    }
    int16_t SOCKET_LISTEN(AUTHINFO& auth, CFBUFFER& buffer, int16_t timeout) override {
        return inner_.SOCKET_LISTEN(auth, buffer, timeout);
    }
    int16_t SOCKET_LISTEN(AUTHINFO& auth, CFBUFFER& buffer) override {
        int16_t r = inner_.SOCKET_LISTEN(auth, buffer);
        if (r < 0)
            return r;
        record("received", peerText(auth.peerAddress, auth.peerPort), buffer);
        // A silent device takes every datagram and answers none; one that
        // ignores a subtree, every request that names an object in it.
        return device_.silent || namesIgnored(buffer) ? rc::NOTHING_RECEIVED : r;
    }

private:
    bool namesIgnored(const CFBUFFER& buffer) const {
        if (device_.ignored.empty() || buffer.LENGTH() <= 0)
            return false;
        ASN1SNMP_MESSAGE m;
        if (m.DECODE_FROM(buffer.GET_BUFFER(), static_cast<uint16_t>(buffer.LENGTH())) < 0)
            return false;
        bool named = false;
        eachBinding(m, [&](const CFOID& name, const CFTV&) {
            for (const Arcs& under : device_.ignored)
                if (static_cast<size_t>(name.LENGTH()) >= under.size() &&
                    std::equal(under.begin(), under.end(), name.ARCS()))
                    named = true;
            return !named;
        });
        return named;
    }

    void record(const char* direction, const std::string& peer, const CFBUFFER& buffer) {
        if (!log_)
            return;
        ASN1SNMP_MESSAGE m;
        std::string line = std::to_string(device_.upTime()) + " " + direction + " " + peer;
        if (buffer.LENGTH() <= 0 || m.DECODE_FROM(buffer.GET_BUFFER(), static_cast<uint16_t>(buffer.LENGTH())) < 0) {
            line += std::string(" undecodable ") + std::to_string(buffer.LENGTH()) + " bytes";
        } else {
            int16_t type = 0;
            CFINTEGER id, status, index;
            m.GET_PDU_TYPE(type);
            m.GET_PDU_REQUEST_ID(id);
            m.GET_PDU_ERROR_STATUS(status);
            m.GET_PDU_ERROR_INDEX(index);
            line += std::string(" ") + pduName(type) + " community=" + quoted(m.COMMUNITY()) +
                    " id=" + std::to_string(static_cast<int32_t>(id)) +
                    " error=" + std::to_string(static_cast<int32_t>(status)) + "/" +
                    std::to_string(static_cast<int32_t>(index));
            eachBinding(m, [&](const CFOID& name, const CFTV& value) {
                line += std::string(" ") + dotted(name) + "=" + describe(value);
                return true;
            });
        }
        std::fprintf(log_, "%s\n", line.c_str());
        std::fflush(log_);
    }

    UDPSOCKET& inner_;
    Device& device_;
    FILE* log_;
};

// The agent, with the scenario's communities: each reaches the groups the
// scenario gives it, and a component's communities reach that component's
// groups.
class SimAgent : public SNMPAGENT_T {
public:
    SimAgent(CFSOCKET* requests, CFSOCKET* trapsOut, Device& device, std::function<void(uint32_t)> gate)
        : SNMPAGENT_T(requests, nullptr, trapsOut), device_(device), gate_(std::move(gate)) {}
    int16_t VALIDATE_MESSAGE_COMMUNITY(ASN1SNMP_MESSAGE& message) override {
        const CFSTRING& c = message.COMMUNITY();
        std::string name(c.TEXT(), static_cast<size_t>(c.LENGTH()));
        uint32_t readScope = 0, writeScope = 0;
        // A network's view: the one network of every community of the name
        // that has one, unless one of them reaches every network.
        uint32_t network = 0;
        bool everyNetwork = false;
        for (const Community& k : device_.communities)
            if (k.name == name) {
                (k.write ? writeScope : readScope) |= k.scope;
                if (k.network)
                    network = k.network;
                else
                    everyNetwork = true;
            }
        for (const Component& k : device_.components) {
            uint32_t scope = k.type == 6    ? SCOPE_PROBE
                             : k.type == 13 ? SCOPE_COLLECTOR
                                            : SCOPE_CHASSIS | SCOPE_DEVICE | SCOPE_REPEATER4;
            bool named = false;
            if (!k.writeCommunity.empty() && k.writeCommunity == name)
                writeScope |= scope, named = true;
            if (!k.readCommunity.empty() && k.readCommunity == name)
                readScope |= scope, named = true;
            everyNetwork = everyNetwork || named;
        }
        // A community that reaches none of the families this kind of device
        // serves is not the device's: its requests get no answer.
        readScope &= device_.families;
        writeScope &= device_.families;
        if (!readScope && !writeScope)
            return rc::DISCARDED;
        setRequestScope(readScope | writeScope, everyNetwork ? 0 : network);
        gate_(readScope | writeScope);
        return writeScope ? AUTH_WRITE : AUTH_READ;
    }

    // Every trap is stamped with the device's own uptime, the one its
    // sysUpTime shows.
    int16_t SET_SNMP_TRAP_AGENT_ADDR(ASN1SNMP_MESSAGE& trap, const CFIPADDRESS& destination) override {
        SNMPAGENT_T::SET_SNMP_TRAP_AGENT_ADDR(trap, destination);
        trap.SET_TRAP_TIME_STAMP(CFTIMETICKS(device_.upTime()));
        return 1;
    }

private:
    Device& device_;
    std::function<void(uint32_t)> gate_;
};

// The agent framework's own objects (the snmp group, the trap destination
// and persistent object tables), each reached by the communities of one
// family like the served groups: MIB-II's under mib-2, the others the
// chassis's and the device family's. A request's community hides those it does not reach from the
// tree while the request is served.
struct Gate {
    MIBNODE* node;
    MANAGEDOBJECT* object;
    uint32_t family;
};

void collectGates(MIBNODE* node, Arcs& at, const Served& served, std::vector<Gate>& out) {
    for (MIBNODE* n = node; n; n = n->sibling) {
        at.push_back(n->arc);
        if (n->object && !served.owns(n->object)) {
            static const Arcs kMib2{1, 3, 6, 1, 2, 1};
            bool mib2 = at.size() >= kMib2.size() && std::equal(kMib2.begin(), kMib2.end(), at.begin());
            out.push_back(Gate{n, n->object, mib2 ? uint32_t{SCOPE_MIB2} : uint32_t{SCOPE_CHASSIS | SCOPE_DEVICE}});
        }
        collectGates(n->child, at, served, out);
        at.pop_back();
    }
}

}  // namespace

std::string defaultScenarioPath() { return HUBSIM_DEFAULT_SCENARIO; }
std::string defaultMibDatabase() { return HUBSIM_DEFAULT_MIBDB; }

struct Simulator::Impl {
    Options options;
    Device device;
    Served served;
    hubclock::ManualClock manual;
    hubclock::Clock* previousClock = nullptr;
    std::unique_ptr<UDPSOCKET> requests;
    std::unique_ptr<UDPSOCKET> trapsOut;
    FILE* log = nullptr;
    std::unique_ptr<TapSocket> tap;
    std::unique_ptr<TapSocket> trapTap;
    std::unique_ptr<SimAgent> agent;
    std::vector<Gate> gates;
    int control = -1;
    uint16_t controlPort = 0;
    bool stopped = false;
    Simulator* self = nullptr;

    ~Impl() {
        openGates();
        agent.reset();
        if (log)
            std::fclose(log);
        if (control >= 0)
            ::close(control);
        if (previousClock)
            hubclock::install(previousClock);
    }
    bool openControl(std::string& error);
    void serveControl();
    void serveRequests(bool all);
    void sendTrap(const EventRow& ev, const AlarmRow& alarm, bool rising);
    std::string trapCommand(const std::string& line);
    void sendActionTrap(const ActionDecl& action, BoardKey board, uint32_t port);
    void openGates() {
        for (Gate& g : gates)
            g.node->object = g.object;
    }
};

bool Simulator::Impl::openControl(std::string& error) {
    control = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(options.controlPort);
    // Loopback only: the control port changes the device's time and state.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (control < 0 || ::bind(control, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        error = std::string("cannot bind the control port ") + std::to_string(options.controlPort) + " on 127.0.0.1";
        return false;
    }
    socklen_t n = sizeof a;
    ::getsockname(control, reinterpret_cast<sockaddr*>(&a), &n);
    controlPort = ntohs(a.sin_port);
    return true;
}

void Simulator::Impl::serveControl() {
    char text[4096];
    for (;;) {
        sockaddr_in from{};
        socklen_t n = sizeof from;
        ssize_t got = ::recvfrom(control, text, sizeof text - 1, 0, reinterpret_cast<sockaddr*>(&from), &n);
        if (got < 0)
            return;
        if ((ntohl(from.sin_addr.s_addr) >> 24) != 127)
            continue;
        text[got] = '\0';
        std::string answer = self->command(text);
        ::sendto(control, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), n);
    }
}

void Simulator::Impl::sendTrap(const EventRow& ev, const AlarmRow& alarm, bool rising) {
    if (!agent)
        return;
    // RMON's risingAlarm (1) and fallingAlarm (2), from the rmon subtree.
    ASN1SNMP_MESSAGE trap;
    CFOID enterprise;
    Arcs prefix = served.rmonBase();
    enterprise.ADD_IDS(static_cast<int16_t>(prefix.size()), prefix.data());
    trap.CREATE_TRAP(CFSTRING(ev.community.c_str()), CFINTEGER(6), CFINTEGER(rising ? 1 : 2), enterprise);
    CFOID variable;
    variable.ADD_IDS(static_cast<int16_t>(alarm.variable.size()), alarm.variable.data());
    trap.ADD_VARBIND(variable, CFTV(CFINTEGER(alarm.value)));
    agent->SEND_TRAP_TO_COMMUNITY(trap);
}

namespace {

// The words of a command; a word in double quotes may hold blanks.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n'))
            ++i;
        if (i >= line.size())
            break;
        std::string w;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            w = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? line.size() : end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n')
                w.push_back(line[i++]);
        }
        out.push_back(w);
    }
    return out;
}

bool identifier(const std::string& text, CFOID& out) {
    Arcs arcs;
    if (!oidbook::textToOid(text.size() && text[0] == '.' ? text.substr(1) : text, arcs) && !resolveName(text, arcs))
        return false;
    if (arcs.size() < 2 || arcs.size() > static_cast<size_t>(CFOID::MAX_IDS))
        return false;
    out = CFOID();
    out.ADD_IDS(static_cast<int16_t>(arcs.size()), arcs.data());
    return true;
}

bool parseNumber(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || n < lo || n > hi)
        return false;
    out = n;
    return true;
}

// A binding's value by the type letters of the snmp tools: i INTEGER,
// u Gauge, c Counter, t TimeTicks, a IpAddress, o OBJECT IDENTIFIER,
// s OCTET STRING as text, x OCTET STRING in hexadecimal.
bool bindingValue(const std::string& type, const std::string& text, CFTV& out) {
    int64_t n = 0;
    if (type == "i" && parseNumber(text, INT32_MIN, INT32_MAX, n))
        out = CFTV(CFINTEGER(static_cast<int32_t>(n)));
    else if ((type == "u" || type == "c" || type == "t") && parseNumber(text, 0, UINT32_MAX, n))
        out = type == "u" ? CFTV(CFGAUGE(static_cast<uint32_t>(n)))
              : type == "c" ? CFTV(CFCOUNTER(static_cast<uint32_t>(n)))
                            : CFTV(CFTIMETICKS(static_cast<uint32_t>(n)));
    else if (type == "a") {
        in_addr a{};
        if (::inet_pton(AF_INET, text.c_str(), &a) != 1)
            return false;
        out = CFTV(CFIPADDRESS(ntohl(a.s_addr)));
    } else if (type == "o") {
        CFOID o;
        if (!identifier(text, o))
            return false;
        out = CFTV(o);
    } else if (type == "s") {
        if (text.size() > static_cast<size_t>(CFSTRING::MAX_LENGTH))
            return false;
        out = CFTV(CFSTRING(text.data(), static_cast<int16_t>(text.size())));
    } else if (type == "x") {
        std::string bytes;
        std::string digits;
        for (char c : text)
            if (std::isxdigit(static_cast<unsigned char>(c)))
                digits.push_back(c);
            else if (c != ' ' && c != ':' && c != '-')
                return false;
        if (digits.size() % 2 || digits.size() / 2 > static_cast<size_t>(CFSTRING::MAX_LENGTH))
            return false;
        for (size_t i = 0; i < digits.size(); i += 2)
            bytes.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
        out = CFTV(CFSTRING(bytes.data(), static_cast<int16_t>(bytes.size())));
    } else {
        return false;
    }
    return true;
}

constexpr size_t kMostTrapBindings = 32;

}  // namespace

// trap [community=NAME] ENTERPRISE SPECIFIC [NAME TYPE VALUE]...
std::string Simulator::Impl::trapCommand(const std::string& line) {
    std::vector<std::string> w = words(line);
    size_t at = 1;
    std::string community = device.communities.empty() ? "public" : device.communities.front().name;
    if (at < w.size() && w[at].rfind("community=", 0) == 0)
        community = w[at++].substr(10);
    const char* usage = "error: trap takes [community=NAME] ENTERPRISE SPECIFIC and bindings NAME TYPE VALUE "
                        "(TYPE i, u, c, t, a, o, s or x)";
    CFOID enterprise;
    int64_t specific = 0;
    if (w.size() < at + 2 || !identifier(w[at], enterprise) || !parseNumber(w[at + 1], 0, INT32_MAX, specific) ||
        (w.size() - at - 2) % 3 != 0 || (w.size() - at - 2) / 3 > kMostTrapBindings ||
        community.size() > static_cast<size_t>(CFSTRING::MAX_LENGTH))
        return usage;
    ASN1SNMP_MESSAGE trap;
    trap.CREATE_TRAP(CFSTRING(community.c_str()), CFINTEGER(6), CFINTEGER(static_cast<int32_t>(specific)), enterprise);
    for (size_t i = at + 2; i < w.size(); i += 3) {
        CFOID name;
        CFTV value;
        if (!identifier(w[i], name) || !bindingValue(w[i + 1], w[i + 2], value))
            return std::string("error: the binding ") + w[i] + " " + w[i + 1] + " \"" + w[i + 2] + "\" is not valid";
        trap.ADD_VARBIND(name, value);
    }
    if (!agent || agent->SEND_TRAP(trap, CFIPADDRESS("127.0.0.1")) < 0)
        return "error: the trap could not be sent";
    return "ok";
}

// The trap of an action that ended: its enterprise and specific code, the
// row's values of its binding columns, the scenario's first community.
void Simulator::Impl::sendActionTrap(const ActionDecl& action, BoardKey board, uint32_t port) {
    if (!agent)
        return;
    ASN1SNMP_MESSAGE trap;
    CFOID enterprise;
    enterprise.ADD_IDS(static_cast<int16_t>(action.enterprise.size()), action.enterprise.data());
    std::string community = device.communities.empty() ? "public" : device.communities.front().name;
    trap.CREATE_TRAP(CFSTRING(community.c_str()), CFINTEGER(6), CFINTEGER(action.trap), enterprise);
    for (const std::string& column : action.bindings) {
        Arcs name;
        CFTV value;
        if (!served.rowValue(action.table, column, board, port, name, value))
            continue;
        CFOID oid;
        oid.ADD_IDS(static_cast<int16_t>(std::min<size_t>(name.size(), CFOID::MAX_IDS)), name.data());
        trap.ADD_VARBIND(oid, value);
    }
    agent->SEND_TRAP(trap, CFIPADDRESS("127.0.0.1"));
}

Simulator::Simulator() : impl_(std::make_unique<Impl>()) { impl_->self = this; }
Simulator::~Simulator() = default;

bool Simulator::start(const Options& options, std::string& error) {
    Impl& s = *impl_;
    s.options = options;
    if (options.manualClock) {
        s.previousClock = &hubclock::current();
        hubclock::install(&s.manual);
    }
    std::string mibdb = options.mibdb.empty() ? defaultMibDatabase() : options.mibdb;
    if (!s.served.open(mibdb, error))
        return false;
    // Names given later (the trap command's) are read from the same
    // database once it is closed.
    oidbook::setDatabasePath(mibdb);
    Scenario scenario;
    std::string path = options.scenario.empty() ? defaultScenarioPath() : options.scenario;
    if (!loadScenario(path, scenario, error))
        return false;
    s.device.ifIndexBase = s.served.ifIndexBase();
    s.device.hostile = options.hostile;
    s.device.sendTrap = [this](const EventRow& ev, const AlarmRow& a, bool rising) { impl_->sendTrap(ev, a, rising); };
    s.device.sendActionTrap = [this](const ActionDecl& a, BoardKey board, uint32_t port) {
        impl_->sendActionTrap(a, board, port);
    };
    if (!s.device.load(scenario, resolveName, error)) {
        error = path + ": " + error;
        return false;
    }
    if (!s.served.attach(s.device, error))
        return false;
    // Alarms sample through the served groups, which can be read only
    // once attached: the scenario's alarms take their first value now.
    s.device.sampleVariable = [this](const Arcs& name, int64_t& v) { return impl_->served.sample(name, v); };
    for (auto& [index, row] : s.device.alarms)
        s.device.activateAlarm(row);

    AGENTCORE_SETTINGS settings;
    settings.readCommunity = "";
    CFIPADDRESS bind(options.address.c_str());
    settings.agentAddress = bind;
    settings.trapPort = options.trapPort;
    CONFIGURE(settings);
    // The framework's objects are the process's: made once, whatever the
    // number of simulators a test starts one after the other.
    static bool frameworkStarted = false;
    if (!frameworkStarted && (MORESOURCE::MAIN_INITIALIZE() < 0 || MORESOURCE::INITIALIZE() < 0)) {
        error = "the agent framework could not start";
        return false;
    }
    frameworkStarted = true;
    s.requests = std::make_unique<UDPSOCKET>(options.port, bind);
    if (!s.requests->IS_VALID()) {
        error = std::string("cannot bind ") + options.address + " port " + std::to_string(options.port);
        return false;
    }
    s.trapsOut = std::make_unique<UDPSOCKET>(0, bind);
    if (!options.logPath.empty() && !(s.log = std::fopen(options.logPath.c_str(), "w"))) {
        error = std::string("cannot write the record ") + options.logPath;
        return false;
    }
    // Traps go into the record too.
    s.tap = std::make_unique<TapSocket>(*s.requests, s.device, s.log);
    s.trapTap = std::make_unique<TapSocket>(*s.trapsOut, s.device, s.log);
    s.agent = std::make_unique<SimAgent>(s.tap.get(), s.trapTap.get(), s.device, [this](uint32_t scope) {
        for (Gate& g : impl_->gates)
            g.node->object = (g.family & scope) ? g.object : nullptr;
    });
    Arcs at;
    collectGates(&MIB_T::ROOT(), at, s.served, s.gates);
    if (!s.openControl(error))
        return false;
    if (!options.portFile.empty()) {
        // Written whole, then renamed, so that a reader never sees half.
        std::string temporary = options.portFile + ".part";
        FILE* f = std::fopen(temporary.c_str(), "w");
        if (!f) {
            error = std::string("cannot write ") + options.portFile;
            return false;
        }
        std::fprintf(f, "%u %u\n", port(), s.controlPort);
        std::fclose(f);
        std::rename(temporary.c_str(), options.portFile.c_str());
    }
    return true;
}

void Simulator::runOnce(int32_t waitMs) {
    Impl& s = *impl_;
    pollfd fds[2] = {{s.requests->WAIT_HANDLE(), POLLIN, 0}, {s.control, POLLIN, 0}};
    // With the real clock the device moves each second even when nobody
    // asks, so that alarms fire and buckets fill on time.
    int32_t wait = waitMs;
    if (!s.options.manualClock && (wait < 0 || wait > 1000))
        wait = 1000;
    ::poll(fds, 2, wait);
    s.device.advance();
    if (fds[1].revents & POLLIN)
        s.serveControl();
    if (fds[0].revents & POLLIN)
        s.serveRequests(false);
}

// One burst of the requests waiting, or (`all`) every request waiting
// until the socket is empty.
void Simulator::Impl::serveRequests(bool all) {
    // A bound, so that a flood cannot keep the control port from its answer.
    constexpr int kMostBursts = 1000;
    for (int i = 0; i < kMostBursts; ++i) {
        const int16_t served = agent->HANDLE_ONCE(0);
        // Between requests every object is in the tree and every row in
        // its group, for the alarms and the actions' traps.
        openGates();
        setRequestScope(SCOPE_ALL, 0);
        if (!all || served <= 0)
            return;
    }
}

bool Simulator::stopped() const { return impl_->stopped; }
uint16_t Simulator::port() const { return impl_->requests ? impl_->requests->LOCAL_PORT() : 0; }
uint16_t Simulator::controlPort() const { return impl_->controlPort; }
Device& Simulator::device() { return impl_->device; }

std::string Simulator::command(const std::string& line) {
    Impl& s = *impl_;
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "advance") {
        uint64_t ms = 0;
        // A day at most a command, so that one command cannot keep the
        // device busy for hours catching up.
        if (!(in >> ms) || ms > kMostAdvanceMs)
            return std::string("error: advance takes milliseconds, at most ") + std::to_string(kMostAdvanceMs);
        if (!s.options.manualClock)
            return "error: the clock is not manual";
        s.manual.advance(ms);
        s.device.advance();
        return std::string("ok ") + std::to_string(s.device.upTime());
    }
    if (verb == "sync") {
        // Every request that reached the agent before this command is
        // answered (or dropped, as the device's mode says) before the
        // command's own answer goes: once a client has that answer, every
        // answer it will get to what it sent before is already with it.
        s.device.advance();
        s.serveRequests(true);
        return "ok";
    }
    if (verb == "uptime") {
        s.device.advance();
        return std::string("ok ") + std::to_string(s.device.upTime());
    }
    if (verb == "burst") {
        uint32_t ifIndex = 0;
        std::string key;
        uint64_t amount = 0;
        if (!(in >> ifIndex >> key >> amount))
            return "error: burst takes an ifIndex, a counter and an amount";
        s.device.advance();
        if (!s.device.burst(ifIndex, counterByKey(key), amount))
            return std::string("error: no interface ") + std::to_string(ifIndex) + " or no counter " + key;
        return "ok";
    }
    if (verb == "hostile" || verb == "silent") {
        std::string mode;
        in >> mode;
        if (mode != "on" && mode != "off")
            return std::string("error: ") + verb + " takes on or off";
        (verb == "hostile" ? s.device.hostile : s.device.silent) = mode == "on";
        s.device.touch();
        return "ok";
    }
    if (verb == "refuse" || verb == "ignore") {
        // Both keep a list of subtrees: one more, or "none" to empty it.
        std::vector<Arcs>& list = verb == "refuse" ? s.device.refused : s.device.ignored;
        std::string what;
        in >> what;
        Arcs name;
        if (what == "none") {
            list.clear();
            return "ok";
        }
        if (!oidbook::textToOid(what, name) || name.empty())
            return "error: " + verb + " takes a dotted identifier or none";
        list.push_back(name);
        return "ok";
    }
    if (verb == "trap")
        return s.trapCommand(line);
    if (verb == "board") {
        std::string what;
        uint32_t slot = 0, index = 1;
        in >> what >> slot;
        if (!in || (what != "remove" && what != "insert"))
            return "error: board takes remove or insert, a slot and a board (1 when not given)";
        if (!(in >> index))
            index = 1;
        s.device.advance();
        bool done = what == "remove" ? s.device.removeBoard(slot, index) : s.device.insertBoard(slot, index);
        if (!done)
            return "error: no board " + std::to_string(slot) + "." + std::to_string(index) +
                   (what == "remove" ? " in its slot" : " taken out");
        return "ok";
    }
    if (verb == "station") {
        std::string what, macText;
        uint32_t ifIndex = 0;
        in >> what >> ifIndex >> macText;
        std::string mac;
        unsigned b[6];
        char sep[5];
        if (!in || (what != "leave" && what != "join") ||
            std::sscanf(macText.c_str(), "%2x%c%2x%c%2x%c%2x%c%2x%c%2x", &b[0], &sep[0], &b[1], &sep[1], &b[2], &sep[2],
                        &b[3], &sep[3], &b[4], &sep[4], &b[5]) != 11)
            return "error: station takes leave or join, an ifIndex and a MAC address such as 00-00-81-00-03-01";
        for (unsigned byte : b)
            mac.push_back(static_cast<char>(byte));
        s.device.advance();
        bool done = what == "leave" ? s.device.stationLeave(ifIndex, mac) : s.device.stationJoin(ifIndex, mac);
        if (!done)
            return "error: no such station " + std::string(what == "leave" ? "on" : "off") + " the ring of interface " +
                   std::to_string(ifIndex);
        return "ok";
    }
    if (verb == "stop") {
        s.stopped = true;
        return "ok";
    }
    return std::string("error: unknown command ") + verb;
}

}  // namespace hubsim
