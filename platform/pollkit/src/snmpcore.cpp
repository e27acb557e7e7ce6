// The SNMP exchange shared by the request engines (see snmpcore.h).
#include "snmpcore.h"

#include <agentcore/snmp.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <hubwin.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <clock.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

namespace hubsnmp {
namespace {

using namespace agentcore;

constexpr UINT kFlushMessage = WM_USER + 1;
constexpr UINT kDeliverMessage = WM_USER + 2;
constexpr UINT kTimerId = 1;
constexpr const char kEngineClass[] = "HubdeskSnmpEngine";
constexpr size_t kDatagramMax = 65507;
// The largest request the codec builds (an agent reads at most this much).
constexpr size_t kEncodeArea = 4096;
constexpr uint16_t kDefaultPort = 161;

struct Delivery;
struct Batch;

struct Operation {
    uint64_t id = 0;
    std::shared_ptr<Batch> batch; // the flush it went out with
    size_t slot = 0;
    bool settled = false;         // its part of the batch is done
    Prepare prepare;
    Complete complete;
    Request request;
    int32_t requestId = 0;
    int attempts = 0;
    uint64_t timeoutCall = 0;
    std::vector<uint8_t> datagram;
};

struct AgentKey {
    uint32_t ipv4;
    uint16_t port;
    bool operator<(const AgentKey& o) const { return ipv4 != o.ipv4 ? ipv4 < o.ipv4 : port < o.port; }
};

struct AgentQueue {
    std::deque<std::shared_ptr<Operation>> waiting;
    std::shared_ptr<Operation> inFlight;
};

struct Delivery {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM value;
    std::vector<uint64_t> block; // 8-byte aligned storage for the value record
    bool hasBlock;
    std::function<bool()> wanted;
    std::function<void(uint8_t*)> fixup;
};

// The operations of one flush: their messages are held until every one of
// them has finished, then posted in the order the operations were issued,
// so that a window sees the answers of one turn together.
struct Batch {
    size_t open = 0;
    std::vector<std::deque<Delivery>> slots;
};

struct Core {
    bool settingsRead = false;
    Settings settings;
    int socket = -1;
    int watch = 0;
    bool waitForAnswers = true;
    HWND window = 0;
    bool flushPosted = false;
    uint64_t nextOperation = 1;
    uint64_t nextCall = 1;
    int32_t nextRequestId = 0;
    std::vector<std::shared_ptr<Operation>> pending; // issued, not yet flushed
    std::map<AgentKey, AgentQueue> agents;
    std::map<int32_t, AgentKey> inFlightById;
    std::multimap<uint32_t, uint64_t> callsByDue;       // due tick -> call id (ordered by wrap-free offset)
    std::map<uint64_t, std::pair<uint32_t, std::function<void()>>> calls;
    uint32_t timerDue = 0;
    bool timerSet = false;
    std::deque<Delivery> deliveries;
    std::deque<Delivery>* capture = nullptr; // where deliver() puts messages while an operation completes
    std::vector<std::function<void()>> resetHooks;
    Counters counters;
};

Core& core() {
    static Core c;
    return c;
}

void releaseBatch(Batch& batch) {
    Core& c = core();
    for (auto& slot : batch.slots)
        for (auto& d : slot) {
            c.deliveries.push_back(std::move(d));
            if (c.window)
                PostMessage(c.window, kDeliverMessage, 0, 0);
        }
    batch.slots.clear();
}

void settle(Operation& op) {
    if (!op.batch || op.settled)
        return;
    op.settled = true;
    auto batch = op.batch;
    if (--batch->open == 0)
        releaseBatch(*batch);
}

// Runs fn with the messages it delivers kept in the operation's place of
// its batch.
template <typename Fn>
void capturing(Operation& op, Fn fn) {
    Core& c = core();
    std::deque<Delivery>* saved = c.capture;
    c.capture = op.batch && op.slot < op.batch->slots.size() ? &op.batch->slots[op.slot] : nullptr;
    fn();
    c.capture = saved;
}

// The operation's completion, once, then its part of the batch is done.
void runCompletion(const std::shared_ptr<Operation>& op, const Outcome& outcome) {
    Complete complete = std::move(op->complete);
    op->complete = nullptr;
    if (complete)
        capturing(*op, [&] { complete(outcome); });
    settle(*op);
}

bool due(uint32_t tick, uint32_t at) { return static_cast<int32_t>(tick - at) >= 0; }

std::string envName(const std::string& key) {
    std::string name = "HUBDESK_";
    for (char ch : key)
        name += ch == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return name;
}

uint32_t secondsSetting(const char* key, uint32_t defMs) {
    std::string text = settingText(key, "");
    if (text.empty())
        return defMs;
    char* end = nullptr;
    double s = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || s < 0 || s > 86400)
        return defMs;
    return static_cast<uint32_t>(s * 1000.0 + 0.5);
}

long numberSetting(const char* key, long def, long lo, long hi) {
    std::string text = settingText(key, "");
    if (text.empty())
        return def;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || v < lo || v > hi)
        return def;
    return v;
}

void readSettings() {
    Core& c = core();
    Settings s;
    s.pollIntervalMs = secondsSetting("PollInterval", s.pollIntervalMs);
    if (s.pollIntervalMs == 0)
        s.pollIntervalMs = 1; // a continuous request never spins the loop
    s.timeoutMs = secondsSetting("Timeout", s.timeoutMs);
    if (s.timeoutMs == 0)
        s.timeoutMs = 1;
    s.retries = static_cast<int>(numberSetting("Retries", s.retries, 0, 100));
    s.defaultCommunity = settingText("DefaultCommunity", s.defaultCommunity);
    s.walkLimit = static_cast<uint32_t>(numberSetting("WalkLimit", s.walkLimit, 1, 100000000));
    std::string t = settingText("Trace", "0");
    s.trace = !t.empty() && t != "0";
    c.settings = s;
    c.settingsRead = true;
}

LRESULT CALLBACK engineProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

bool ensureWindow() {
    Core& c = core();
    if (c.window && IsWindow(c.window))
        return true;
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = engineProc;
        wc.lpszClassName = kEngineClass;
        registered = RegisterClass(&wc) != 0;
    }
    c.window = CreateWindow(kEngineClass, "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    c.flushPosted = false;
    c.timerSet = false;
    return c.window != 0;
}

void updateAwaiting() {
    Core& c = core();
    if (c.watch)
        hubwin::setFdAwaiting(c.watch, c.waitForAnswers ? static_cast<int>(c.inFlightById.size()) : 0);
}

void armTimer() {
    Core& c = core();
    if (!ensureWindow())
        return;
    if (c.callsByDue.empty()) {
        if (c.timerSet)
            KillTimer(c.window, kTimerId);
        c.timerSet = false;
        return;
    }
    // The earliest call: the map is ordered by raw tick, so look for the
    // one nearest in the future, wrap included.
    uint32_t t = now();
    uint32_t best = 0;
    bool first = true;
    for (const auto& [at, id] : c.callsByDue) {
        uint32_t wait = due(t, at) ? 0 : at - t;
        if (first || wait < best)
            best = wait;
        first = false;
        if (best == 0)
            break;
    }
    if (c.timerSet)
        KillTimer(c.window, kTimerId);
    c.timerSet = SetTimer(c.window, kTimerId, std::max<uint32_t>(best, 1), nullptr) != 0;
}

void runDueCalls() {
    Core& c = core();
    uint32_t t = now();
    for (;;) {
        auto it = std::find_if(c.callsByDue.begin(), c.callsByDue.end(),
                               [&](const auto& e) { return due(t, e.first); });
        if (it == c.callsByDue.end())
            break;
        uint64_t id = it->second;
        c.callsByDue.erase(it);
        auto found = c.calls.find(id);
        if (found == c.calls.end())
            continue;
        auto fn = std::move(found->second.second);
        c.calls.erase(found);
        fn();
    }
    armTimer();
}

bool openSocket();
void startNext(const AgentKey& key);

void split(const AgentKey& key, const std::shared_ptr<Operation>& op);

void finish(const AgentKey& key, const std::shared_ptr<Operation>& op, const Outcome& outcome) {
    Core& c = core();
    auto& q = c.agents[key];
    if (q.inFlight == op)
        q.inFlight.reset();
    c.inFlightById.erase(op->requestId);
    cancelCall(op->timeoutCall);
    updateAwaiting();
    // An answer too big for the agent: ask for each half and join the
    // answers, so that the caller never sees it. A set is one change and is
    // never split.
    if (outcome.status == 1 && op->request.kind != PduKind::Set && op->request.bindings.size() > 1 && op->complete) {
        split(key, op);
        startNext(key);
        return;
    }
    runCompletion(op, outcome);
    startNext(key);
}

void split(const AgentKey& key, const std::shared_ptr<Operation>& op) {
    struct Join {
        Complete complete;
        std::vector<Binding> parts[2];
        int pending = 2;
        bool failed = false;
        Outcome failure;
        size_t firstHalf = 0;
    };
    auto join = std::make_shared<Join>();
    // The operation's own completion, and then its part of the batch.
    join->complete = [op, complete = std::move(op->complete)](const Outcome& o) {
        if (complete)
            capturing(*op, [&] { complete(o); });
        settle(*op);
    };
    op->complete = nullptr;
    auto& bindings = op->request.bindings;
    join->firstHalf = bindings.size() / 2;
    trace("an answer too big: asking for %zu and %zu bindings", join->firstHalf, bindings.size() - join->firstHalf);
    std::shared_ptr<Operation> halves[2];
    for (int h = 0; h < 2; ++h) {
        auto part = std::make_shared<Operation>();
        part->id = op->id; // cancelled with the operation it came from
        part->batch = op->batch;
        part->slot = op->slot;
        part->settled = true; // the operation itself stands for it in the batch
        part->request = op->request;
        auto first = bindings.begin() + static_cast<long>(join->firstHalf);
        part->request.bindings = h == 0 ? std::vector<Binding>(bindings.begin(), first)
                                        : std::vector<Binding>(first, bindings.end());
        part->complete = [join, h](const Outcome& o) {
            if (o.status != 0) {
                if (!join->failed) {
                    join->failed = true;
                    join->failure = o;
                    if (h == 1 && o.errorIndex > 0)
                        join->failure.errorIndex += static_cast<int32_t>(join->firstHalf);
                }
            } else {
                join->parts[h] = o.bindings;
            }
            if (--join->pending > 0)
                return;
            if (join->failed) {
                join->complete(join->failure);
                return;
            }
            Outcome whole;
            whole.bindings = std::move(join->parts[0]);
            whole.bindings.insert(whole.bindings.end(), join->parts[1].begin(), join->parts[1].end());
            join->complete(whole);
        };
        halves[h] = part;
    }
    auto& waiting = core().agents[key].waiting;
    waiting.push_front(halves[1]);
    waiting.push_front(halves[0]);
}

void traceBindings(const char* what, const std::string& ip, uint16_t port, int32_t id,
                   const std::vector<Binding>& bindings, int32_t status) {
    if (!settings().trace)
        return;
    std::string names;
    for (const auto& b : bindings) {
        names += ' ';
        for (size_t i = 0; i < b.oid.size(); ++i) {
            if (i)
                names += '.';
            names += std::to_string(b.oid[i]);
        }
    }
    trace("%s %s:%u id %d status %d%s", what, ip.c_str(), port, id, status, names.c_str());
}

bool encode(Operation& op) {
    ASN1SNMP_MESSAGE m;
    CFSTRING community(op.request.community.data(), static_cast<int16_t>(std::min<size_t>(op.request.community.size(), 255)));
    int16_t r = op.request.kind == PduKind::Get       ? m.CREATE_GET_REQUEST(community, CFINTEGER(op.requestId))
                : op.request.kind == PduKind::GetNext ? m.CREATE_GETNEXT_REQUEST(community, CFINTEGER(op.requestId))
                                                      : m.CREATE_SET_REQUEST(community, CFINTEGER(op.requestId));
    if (r < 0)
        return false;
    for (const auto& b : op.request.bindings) {
        CFOID name;
        if (b.oid.size() > static_cast<size_t>(CFOID::MAX_IDS) ||
            name.ADD_IDS(static_cast<int16_t>(b.oid.size()), b.oid.data()) < 0)
            return false;
        r = op.request.kind == PduKind::Set ? m.ADD_VARBIND(name, b.value) : m.ADD_VARBIND(name, CFTV(CFNULL()));
        if (r < 0)
            return false;
    }
    op.datagram.assign(kEncodeArea, 0);
    uint16_t used = 0;
    r = m.ENCODE_TO(op.datagram.data(), static_cast<uint16_t>(op.datagram.size()), used);
    if (r < 0 || used == 0) {
        trace("a request does not encode (%d)", r);
        return false;
    }
    op.datagram.resize(used);
    return true;
}

bool sendDatagram(const AgentKey& key, const Operation& op) {
    Core& c = core();
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(key.port);
    std::memcpy(&to.sin_addr, &key.ipv4, 4);
    ssize_t n = sendto(c.socket, op.datagram.data(), op.datagram.size(), 0, reinterpret_cast<sockaddr*>(&to),
                       sizeof to);
    if (n != static_cast<ssize_t>(op.datagram.size()))
        return false;
    ++c.counters.sent;
    return true;
}

void attempt(const AgentKey& key, const std::shared_ptr<Operation>& op);

void onTimeout(AgentKey key, std::weak_ptr<Operation> weak) {
    auto op = weak.lock();
    if (!op || core().agents[key].inFlight != op)
        return;
    op->timeoutCall = 0;
    if (op->attempts <= settings().retries) {
        trace("retry %s:%u id %d (attempt %d)", ipText(key.ipv4).c_str(), key.port, op->requestId, op->attempts + 1);
        attempt(key, op);
        return;
    }
    ++core().counters.timeouts;
    trace("no answer from %s:%u id %d", ipText(key.ipv4).c_str(), key.port, op->requestId);
    Outcome o;
    o.status = -2;
    finish(key, op, o);
}

void attempt(const AgentKey& key, const std::shared_ptr<Operation>& op) {
    ++op->attempts;
    if (!sendDatagram(key, *op)) {
        trace("cannot send to %s:%u", ipText(key.ipv4).c_str(), key.port);
        Outcome o;
        o.status = -4;
        finish(key, op, o);
        return;
    }
    std::weak_ptr<Operation> weak = op;
    op->timeoutCall = callAt(now() + settings().timeoutMs, [key, weak] { onTimeout(key, weak); });
}

void startNext(const AgentKey& key) {
    Core& c = core();
    auto it = c.agents.find(key);
    if (it == c.agents.end())
        return;
    AgentQueue& q = it->second;
    while (!q.inFlight && !q.waiting.empty()) {
        auto op = q.waiting.front();
        q.waiting.pop_front();
        // Request-ids are unique in the process and never 0.
        do {
            c.nextRequestId = c.nextRequestId == INT32_MAX ? 1 : c.nextRequestId + 1;
        } while (c.inFlightById.count(c.nextRequestId));
        op->requestId = c.nextRequestId;
        if (!encode(*op)) {
            Outcome o;
            o.status = -3;
            runCompletion(op, o);
            continue;
        }
        traceBindings(op->request.kind == PduKind::Get       ? "get"
                      : op->request.kind == PduKind::GetNext ? "get-next"
                                                             : "set",
                      ipText(key.ipv4), key.port, op->requestId, op->request.bindings, 0);
        q.inFlight = op;
        c.inFlightById[op->requestId] = key;
        updateAwaiting();
        attempt(key, op);
        if (q.inFlight != op)
            continue; // failed at once; take the next
    }
}

void flush() {
    Core& c = core();
    c.flushPosted = false;
    std::vector<std::shared_ptr<Operation>> batch;
    batch.swap(c.pending);
    std::vector<AgentKey> touched;
    auto together = std::make_shared<Batch>();
    together->open = batch.size();
    together->slots.resize(batch.size());
    for (size_t i = 0; i < batch.size(); ++i) {
        batch[i]->batch = together;
        batch[i]->slot = i;
    }
    for (auto& op : batch) {
        if (!op->prepare) {
            settle(*op); // cancelled
            continue;
        }
        Prepare prepare = std::move(op->prepare);
        op->prepare = nullptr;
        bool go = false;
        capturing(*op, [&] { go = prepare(op->request); });
        if (!go || !op->complete) {
            op->complete = nullptr;
            settle(*op);
            continue;
        }
        if (!openSocket()) {
            Outcome o;
            o.status = -4;
            runCompletion(op, o);
            continue;
        }
        AgentKey key{op->request.ipv4, op->request.port ? op->request.port : agentPort(op->request.ipv4)};
        c.agents[key].waiting.push_back(op);
        touched.push_back(key);
    }
    for (const auto& key : touched)
        startNext(key);
}

bool valuesOf(ASN1SNMP_MESSAGE& m, std::vector<Binding>& out) {
    m.RESET_LIST_TO_BEGIN();
    CFOID name;
    CFTV value;
    while (m.GET_NEXT_VARBIND(name, value) == 1) {
        Binding b;
        b.oid.assign(name.ARCS(), name.ARCS() + name.LENGTH());
        b.value = value;
        out.push_back(std::move(b));
        name.CLEAR();
        value.RESET();
    }
    return true;
}

void onDatagram(const uint8_t* bytes, size_t n, uint32_t ip, uint16_t port) {
    Core& c = core();
    ++c.counters.received;
    ASN1SNMP_MESSAGE m;
    int16_t type = 0;
    CFINTEGER id;
    if (n > 0xFFFF || m.DECODE_FROM(bytes, static_cast<uint16_t>(n)) < 0 || m.GET_PDU_TYPE(type) != 1 ||
        type != TAG_GET_RESPONSE || m.GET_PDU_REQUEST_ID(id) != 1) {
        ++c.counters.dropped;
        trace("dropped an undecodable datagram of %zu bytes from %s:%u", n, ipText(ip).c_str(), port);
        return;
    }
    auto it = c.inFlightById.find(id);
    if (it == c.inFlightById.end() || it->second.ipv4 != ip || it->second.port != port) {
        ++c.counters.dropped;
        trace("dropped an answer id %d from %s:%u that matches no request in flight", static_cast<int32_t>(id),
              ipText(ip).c_str(), port);
        return;
    }
    AgentKey key = it->second;
    auto op = c.agents[key].inFlight;
    if (!op) {
        ++c.counters.dropped;
        return;
    }
    Outcome o;
    CFINTEGER status, index;
    m.GET_PDU_ERROR_STATUS(status);
    m.GET_PDU_ERROR_INDEX(index);
    o.status = status;
    o.errorIndex = index;
    if (o.status < 0 || o.status > 5)
        o.status = -3;
    valuesOf(m, o.bindings);
    traceBindings("answer", ipText(ip), port, op->requestId, o.bindings, o.status);
    finish(key, op, o);
}

bool openSocket() {
    Core& c = core();
    if (c.socket >= 0)
        return true;
    c.socket = listenUdp(0, onDatagram, &c.watch);
    return c.socket >= 0;
}

void deliverNext() {
    Core& c = core();
    if (c.deliveries.empty())
        return;
    Delivery d = std::move(c.deliveries.front());
    c.deliveries.pop_front();
    if (!IsWindow(d.hwnd) || (d.wanted && !d.wanted())) {
        ++c.counters.discarded;
        trace("message %u to window %u discarded", d.msg, d.hwnd);
        return;
    }
    ++c.counters.delivered;
    if (d.hasBlock && d.fixup)
        d.fixup(reinterpret_cast<uint8_t*>(d.block.data()));
    LPARAM lParam = d.hasBlock ? reinterpret_cast<LPARAM>(d.block.data()) : d.value;
    trace("message %u to window %u wParam %u lParam %ld", d.msg, d.hwnd, d.wParam,
          d.hasBlock ? 0L : static_cast<long>(d.value));
    SendMessage(d.hwnd, d.msg, d.wParam, lParam);
}

LRESULT CALLBACK engineProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kFlushMessage:
        flush();
        return 0;
    case kDeliverMessage:
        deliverNext();
        return 0;
    case WM_TIMER:
        if (wParam == kTimerId) {
            core().timerSet = false;
            KillTimer(hwnd, kTimerId);
            runDueCalls();
        }
        return 0;
    case WM_DESTROY:
        // The window layer is being cleared (the end of a session): what the
        // engine holds can no longer be delivered.
        if (core().window == hwnd) {
            core().window = 0;
            reset();
        }
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace

bool isNumber(const CFTV& v) {
    int16_t t = v.TYPE();
    return t == CFVT_INTEGER || t == CFVT_COUNTER || t == CFVT_GAUGE || t == CFVT_TIMETICKS;
}

uint32_t numberOf(const CFTV& v) {
    switch (v.TYPE()) {
    case CFVT_INTEGER:
        return static_cast<uint32_t>(static_cast<int32_t>(*static_cast<const CFINTEGER*>(v.VALUE())));
    case CFVT_COUNTER:
        return *static_cast<const CFCOUNTER*>(v.VALUE());
    case CFVT_GAUGE:
        return *static_cast<const CFGAUGE*>(v.VALUE());
    case CFVT_TIMETICKS:
        return *static_cast<const CFTIMETICKS*>(v.VALUE());
    default:
        return 0;
    }
}

int listenUdp(uint16_t port, DatagramHandler handler, int* watch) {
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    if (port) {
        int yes = 1;
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    }
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        close(s);
        return -1;
    }
    int id = hubwin::watchFd(s, POLLIN, [handler](int fd, short) {
        static uint8_t buffer[kDatagramMax];
        for (;;) {
            sockaddr_in from = {};
            socklen_t len = sizeof from;
            ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0)
                return;
            uint32_t ip = 0;
            std::memcpy(&ip, &from.sin_addr, 4);
            handler(buffer, static_cast<size_t>(n), ip, ntohs(from.sin_port));
        }
    });
    if (watch)
        *watch = id;
    return s;
}

const Settings& settings() {
    if (!core().settingsRead)
        readSettings();
    return core().settings;
}

void reloadSettings() { readSettings(); }

std::string settingText(const std::string& key, const std::string& def) {
    if (const char* v = std::getenv(envName(key).c_str()))
        return v;
    char buf[256] = {};
    GetProfileString("hubdesk", key.c_str(), def.c_str(), buf, sizeof buf);
    return buf;
}

uint16_t agentPort(uint32_t ipv4) {
    long p = numberSetting(("Port." + ipText(ipv4)).c_str(), kDefaultPort, 1, 65535);
    return static_cast<uint16_t>(p);
}

std::string effectiveCommunity(const std::string& community) {
    return community.empty() ? settings().defaultCommunity : community;
}

std::string ipText(uint32_t ipv4) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", ipv4 & 0xFF, (ipv4 >> 8) & 0xFF, (ipv4 >> 16) & 0xFF, ipv4 >> 24);
    return buf;
}

uint64_t submit(Prepare prepare, Complete complete) {
    Core& c = core();
    auto op = std::make_shared<Operation>();
    op->id = c.nextOperation++;
    op->prepare = std::move(prepare);
    op->complete = std::move(complete);
    c.pending.push_back(op);
    if (!c.flushPosted && ensureWindow())
        c.flushPosted = PostMessage(c.window, kFlushMessage, 0, 0) != 0;
    return op->id;
}

void cancel(uint64_t operation) {
    if (!operation)
        return;
    Core& c = core();
    for (auto& op : c.pending)
        if (op->id == operation) {
            op->prepare = nullptr;
            op->complete = nullptr;
            return;
        }
    // A split operation has its halves under the same id: every one goes.
    std::vector<AgentKey> freed;
    for (auto& [key, q] : c.agents) {
        for (auto it = q.waiting.begin(); it != q.waiting.end();) {
            if ((*it)->id != operation) {
                ++it;
                continue;
            }
            auto op = *it;
            it = q.waiting.erase(it);
            op->complete = nullptr;
            settle(*op);
        }
        if (q.inFlight && q.inFlight->id == operation) {
            auto op = q.inFlight;
            op->complete = nullptr;
            settle(*op);
            q.inFlight.reset();
            c.inFlightById.erase(op->requestId);
            cancelCall(op->timeoutCall);
            updateAwaiting();
            freed.push_back(key);
        }
    }
    for (const auto& key : freed)
        startNext(key);
}

uint64_t callAt(uint32_t dueTick, std::function<void()> fn) {
    Core& c = core();
    uint64_t id = c.nextCall++;
    c.calls[id] = {dueTick, std::move(fn)};
    c.callsByDue.emplace(dueTick, id);
    armTimer();
    return id;
}

void cancelCall(uint64_t id) {
    if (!id)
        return;
    Core& c = core();
    auto it = c.calls.find(id);
    if (it == c.calls.end())
        return;
    auto range = c.callsByDue.equal_range(it->second.first);
    for (auto r = range.first; r != range.second; ++r)
        if (r->second == id) {
            c.callsByDue.erase(r);
            break;
        }
    c.calls.erase(it);
}

uint32_t now() { return hubclock::GetTickCount(); }

void deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM value, std::vector<uint8_t> block,
             std::function<bool()> wanted) {
    Core& c = core();
    if (!msg || !ensureWindow())
        return;
    Delivery d;
    d.hwnd = hwnd;
    d.msg = msg;
    d.wParam = wParam;
    d.value = value;
    d.hasBlock = !block.empty();
    if (d.hasBlock) {
        d.block.assign((block.size() + 7) / 8, 0);
        std::memcpy(d.block.data(), block.data(), block.size());
    }
    d.wanted = std::move(wanted);
    if (c.capture) {
        c.capture->push_back(std::move(d));
        return;
    }
    c.deliveries.push_back(std::move(d));
    PostMessage(c.window, kDeliverMessage, 0, 0);
}

void deliver(HWND hwnd, UINT msg, WPARAM wParam, std::vector<uint8_t> block, std::function<bool()> wanted,
             std::function<void(uint8_t*)> fixup) {
    std::deque<Delivery>& into = core().capture ? *core().capture : core().deliveries;
    size_t before = into.size();
    deliver(hwnd, msg, wParam, 0, std::move(block), std::move(wanted));
    if (into.size() > before)
        into.back().fixup = std::move(fixup);
}

const Counters& counters() { return core().counters; }

void setWaitForAnswers(bool wait) {
    core().waitForAnswers = wait;
    updateAwaiting();
}

void onReset(std::function<void()> hook) { core().resetHooks.push_back(std::move(hook)); }

void reset() {
    Core& c = core();
    c.pending.clear();
    c.agents.clear();
    c.inFlightById.clear();
    c.calls.clear();
    c.callsByDue.clear();
    c.deliveries.clear();
    c.capture = nullptr;
    c.flushPosted = false;
    c.timerSet = false;
    c.settingsRead = false;
    c.waitForAnswers = true;
    updateAwaiting();
    for (auto& hook : c.resetHooks)
        hook();
}

void trace(const char* fmt, ...) {
    if (!settings().trace)
        return;
    std::va_list args;
    va_start(args, fmt);
    std::fprintf(stderr, "hubsnmp: ");
    std::vfprintf(stderr, fmt, args);
    std::fputc('\n', stderr);
    va_end(args);
}

} // namespace hubsnmp
