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
#include <random>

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
struct Ticket;

struct Operation {
    uint64_t id = 0;
    // Its place in the batch it went out with; the place is done when the
    // last holder (the operation, its halves, their join) lets it go.
    std::shared_ptr<Ticket> ticket;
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
    // Per community: how many requests in a row have had no answer after
    // all their attempts (cleared by any answer with that community).
    std::map<std::string, int> unanswered;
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

// The operations of one flush to one agent: their messages are held until
// every one of them has finished, then posted in the order the operations
// were issued, so that a window sees the answers of one turn together. The
// batches of one agent are posted in the order of their turns: a batch
// that finishes early waits for those before it, so that no window sees a
// later turn's failure before an earlier turn's answers. Operations to
// different agents never wait for each other.
struct Batch {
    size_t open = 0;
    std::vector<std::deque<Delivery>> slots;
    uint32_t ipv4 = 0;
    uint16_t port = 0;
    bool finished = false;
};

void releaseBatch(Batch& batch);
bool coreGone = false; // the process is ending: nothing more is posted

struct Ticket {
    Ticket(std::shared_ptr<Batch> b, size_t s) : batch(std::move(b)), slot(s) { ++batch->open; }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket() {
        if (--batch->open == 0 && !coreGone)
            releaseBatch(*batch);
    }
    std::deque<Delivery>& messages() { return batch->slots[slot]; }
    std::shared_ptr<Batch> batch;
    size_t slot;
};

// Request-ids start at a random value in each process: with the sender's
// address they are the only guard against a forged answer from off the path.
int32_t firstRequestId() {
    uint32_t r = 0;
    std::random_device device;
    r = device();
    return static_cast<int32_t>(r & 0x7FFFFFFF);
}

struct Core {
    bool settingsRead = false;
    Settings settings;
    int socket = -1;
    int watch = 0;
    bool waitForAnswers = true;
    HWND window = 0;
    bool flushPosted = false;
    bool deliverPosted = false;
    uint64_t nextOperation = 1;
    uint64_t nextCall = 1;
    int32_t nextRequestId = firstRequestId();
    std::vector<std::shared_ptr<Operation>> pending; // issued, not yet flushed
    std::map<AgentKey, AgentQueue> agents;
    std::map<uint32_t, uint16_t> ports; // the port setting of each address, as read
    std::map<int32_t, AgentKey> inFlightById;
    std::multimap<uint32_t, uint64_t> callsByDue;       // due tick -> call id (ordered by wrap-free offset)
    std::map<uint64_t, std::pair<uint32_t, std::function<void()>>> calls;
    uint32_t timerDue = 0;
    bool timerSet = false;
    std::deque<Delivery> deliveries;
    std::deque<Delivery>* capture = nullptr; // where deliver() puts messages while an operation completes
    std::vector<std::function<void()>> resetHooks;
    // Each agent's batches not yet posted, in the order of their turns.
    std::map<AgentKey, std::deque<std::shared_ptr<Batch>>> batchOrder;
    Counters counters;
    ~Core() { coreGone = true; }
};

Core& core() {
    static Core c;
    return c;
}

// Messages waiting for delivery are handed over by one posted message for
// all that are queued when it is posted (see deliverQueued).
void postDelivery() {
    Core& c = core();
    if (!c.deliverPosted && c.window)
        c.deliverPosted = PostMessage(c.window, kDeliverMessage, 0, 0) != 0;
}

void deliverBatch(Batch& batch) {
    Core& c = core();
    for (auto& slot : batch.slots)
        for (auto& d : slot)
            c.deliveries.push_back(std::move(d));
    batch.slots.clear();
}

void releaseBatch(Batch& batch) {
    Core& c = core();
    batch.finished = true;
    auto it = c.batchOrder.find(AgentKey{batch.ipv4, batch.port});
    if (it == c.batchOrder.end() ||
        std::none_of(it->second.begin(), it->second.end(), [&](const auto& b) { return b.get() == &batch; })) {
        deliverBatch(batch); // not in the order (the engines were reset)
    } else {
        auto& order = it->second;
        while (!order.empty() && order.front()->finished) {
            deliverBatch(*order.front());
            order.pop_front();
        }
        if (order.empty())
            c.batchOrder.erase(it);
    }
    postDelivery();
}

// The operation's part of its batch is done (once the halves it was split
// into are done too).
void settle(Operation& op) { op.ticket.reset(); }

// Runs fn with the messages it delivers kept in the given place of a batch.
template <typename Fn>
void capturingInto(std::deque<Delivery>* place, Fn fn) {
    Core& c = core();
    std::deque<Delivery>* saved = c.capture;
    c.capture = place;
    fn();
    c.capture = saved;
}

template <typename Fn>
void capturing(Operation& op, Fn fn) {
    capturingInto(op.ticket ? &op.ticket->messages() : nullptr, fn);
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
    c.ports.clear();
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
    c.deliverPosted = false;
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
        size_t total = 0;
    };
    auto join = std::make_shared<Join>();
    // The operation's own completion, into its place of the batch; the
    // place is held by the halves and the join, so that however they end
    // (answered, failed, cancelled, thrown away) the batch is settled.
    join->complete = [ticket = op->ticket, complete = std::move(op->complete)](const Outcome& o) {
        if (complete)
            capturingInto(ticket ? &ticket->messages() : nullptr, [&] { complete(o); });
    };
    op->complete = nullptr;
    auto& bindings = op->request.bindings;
    join->firstHalf = bindings.size() / 2;
    join->total = bindings.size();
    trace("an answer too big: asking for %zu and %zu bindings", join->firstHalf, bindings.size() - join->firstHalf);
    std::shared_ptr<Operation> halves[2];
    for (int h = 0; h < 2; ++h) {
        auto part = std::make_shared<Operation>();
        part->id = op->id; // cancelled with the operation it came from
        part->ticket = op->ticket;
        part->request = op->request;
        auto first = bindings.begin() + static_cast<long>(join->firstHalf);
        part->request.bindings = h == 0 ? std::vector<Binding>(bindings.begin(), first)
                                        : std::vector<Binding>(first, bindings.end());
        part->complete = [join, h](const Outcome& o) {
            if (o.status != 0) {
                if (!join->failed) {
                    join->failed = true;
                    join->failure = o;
                    // The second half's index counts from the middle; an
                    // index the half did not have names no binding (0).
                    size_t count = h == 0 ? join->firstHalf : join->total - join->firstHalf;
                    if (o.errorIndex > 0 && static_cast<uint32_t>(o.errorIndex) <= count)
                        join->failure.errorIndex =
                            static_cast<int32_t>(static_cast<size_t>(o.errorIndex) + (h == 1 ? join->firstHalf : 0));
                    else
                        join->failure.errorIndex = 0;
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
    settle(*op); // its halves hold its place now
    auto& waiting = core().agents[key].waiting;
    waiting.push_front(halves[1]);
    waiting.push_front(halves[0]);
}

void traceBindings(const char* what, uint32_t ipv4, uint16_t port, int32_t id, const std::vector<Binding>& bindings,
                   int32_t status) {
    if (!settings().trace)
        return;
    std::string ip = ipText(ipv4);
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
    // An area of about the request's size (a poll's values are NULL), the
    // largest one only when that is not enough.
    size_t estimate = 64 + op.request.community.size();
    for (const auto& b : op.request.bindings)
        estimate += 16 + 5 * b.oid.size() + (op.request.kind == PduKind::Set ? 1024 : 0);
    uint16_t used = 0;
    r = -1;
    if (estimate < kEncodeArea) {
        op.datagram.resize(estimate);
        r = m.ENCODE_TO(op.datagram.data(), static_cast<uint16_t>(op.datagram.size()), used);
    }
    if (r < 0) {
        op.datagram.assign(kEncodeArea, 0);
        r = m.ENCODE_TO(op.datagram.data(), static_cast<uint16_t>(op.datagram.size()), used);
    }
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

// When two requests in a row with one community have had no answer after
// all their attempts, the agent is taken to be gone for that community:
// the reads waiting for it with that community fail at once, whatever turn
// they came from, rather than each waiting out its own time-outs, so that
// a window hears of an outage after two requests' time-outs, not after
// those of all its polls. An agent that drops one request it dislikes and
// answers the next is read as before, and so is one that comes back while
// the second request is still being tried. A read with another community
// is still tried (an agent drops a request of a community it does not know
// and answers the others); a set is a barrier: it and whatever waits
// behind it are still sent.
void onTimeout(AgentKey key, std::weak_ptr<Operation> weak) {
    auto op = weak.lock();
    AgentQueue& q = core().agents[key];
    if (!op || q.inFlight != op)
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
    std::vector<std::shared_ptr<Operation>> alike;
    if (++q.unanswered[op->request.community] >= 2) {
        for (auto it = q.waiting.begin(); it != q.waiting.end() && (*it)->request.kind != PduKind::Set;) {
            if ((*it)->request.community == op->request.community) {
                alike.push_back(*it);
                it = q.waiting.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (!alike.empty())
        trace("%zu more reads waiting for %s:%u fail with it", alike.size(), ipText(key.ipv4).c_str(), key.port);
    finish(key, op, o);
    for (const auto& other : alike)
        runCompletion(other, o);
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
                      key.ipv4, key.port, op->requestId, op->request.bindings, 0);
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
    std::vector<std::shared_ptr<Operation>> issued;
    issued.swap(c.pending);
    // One batch per agent for this turn; each is held open by a place of
    // its own until every operation of the turn has joined it.
    std::map<AgentKey, std::shared_ptr<Batch>> batches;
    std::vector<std::shared_ptr<Ticket>> holds;
    std::vector<AgentKey> touched;
    auto batchFor = [&](const AgentKey& key) {
        auto& b = batches[key];
        if (!b) {
            b = std::make_shared<Batch>();
            b->ipv4 = key.ipv4;
            b->port = key.port;
            c.batchOrder[key].push_back(b);
            b->slots.emplace_back();
            holds.push_back(std::make_shared<Ticket>(b, 0));
        }
        return b;
    };
    for (auto& op : issued) {
        if (!op->prepare)
            continue; // cancelled before it went out
        Prepare prepare = std::move(op->prepare);
        op->prepare = nullptr;
        bool go = false;
        std::deque<Delivery> early; // what the preparation itself delivers
        capturingInto(&early, [&] { go = prepare(op->request); });
        bool sending = go && op->complete;
        if (!sending)
            op->complete = nullptr;
        if (op->request.ipv4 == 0) {
            // No agent named: what it delivered goes at once, and a request
            // to no address cannot be sent.
            for (auto& d : early)
                c.deliveries.push_back(std::move(d));
            postDelivery();
            if (sending) {
                Outcome o;
                o.status = -4;
                runCompletion(op, o);
            }
            continue;
        }
        AgentKey key{op->request.ipv4, op->request.port ? op->request.port : agentPort(op->request.ipv4)};
        auto batch = batchFor(key);
        batch->slots.push_back(std::move(early));
        op->ticket = std::make_shared<Ticket>(batch, batch->slots.size() - 1);
        if (!sending) {
            settle(*op);
            continue;
        }
        if (!openSocket()) {
            Outcome o;
            o.status = -4;
            runCompletion(op, o);
            continue;
        }
        c.agents[key].waiting.push_back(op);
        touched.push_back(key);
    }
    for (const auto& key : touched)
        startNext(key);
    holds.clear(); // a batch whose operations are all done goes now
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

// The head of an answer, read on its own so that an answer whose body
// cannot be decoded is still matched to its request: the message's
// SEQUENCE, version, community, the PDU's tag and its request-id. The
// outer lengths may run past the datagram (a truncated answer); the items
// read must lie within it.
bool readHead(const uint8_t* p, size_t n, uint8_t& pduTag, int32_t& requestId) {
    const uint8_t* end = p + n;
    auto item = [&](uint8_t& tag, size_t& length) {
        if (end - p < 2)
            return false;
        tag = *p++;
        uint8_t first = *p++;
        if (first < 0x80) {
            length = first;
            return true;
        }
        int k = first & 0x7F;
        if (k < 1 || k > 3 || end - p < k)
            return false;
        length = 0;
        while (k--)
            length = (length << 8) | *p++;
        return true;
    };
    uint8_t tag = 0;
    size_t length = 0;
    if (!item(tag, length) || tag != 0x30)
        return false;
    if (!item(tag, length) || tag != 0x02 || length < 1 || length > 4 || static_cast<size_t>(end - p) < length)
        return false;
    p += length; // the version
    if (!item(tag, length) || tag != 0x04 || static_cast<size_t>(end - p) < length)
        return false;
    p += length; // the community
    if (!item(pduTag, length))
        return false;
    if (!item(tag, length) || tag != 0x02 || length < 1 || length > 4 || static_cast<size_t>(end - p) < length)
        return false;
    uint32_t v = (*p & 0x80) ? 0xFFFFFFFFu : 0u;
    for (size_t i = 0; i < length; ++i)
        v = (v << 8) | *p++;
    requestId = static_cast<int32_t>(v);
    return true;
}

void onDatagram(const uint8_t* bytes, size_t n, uint32_t ip, uint16_t port) {
    Core& c = core();
    ++c.counters.received;
    uint8_t pduTag = 0;
    int32_t id = 0;
    if (n > kDatagramMax || !readHead(bytes, n, pduTag, id) || pduTag != TAG_GET_RESPONSE) {
        ++c.counters.dropped;
        trace("dropped a datagram of %zu bytes from %s:%u that is no answer", n, ipText(ip).c_str(), port);
        return;
    }
    auto it = c.inFlightById.find(id);
    if (it == c.inFlightById.end() || it->second.ipv4 != ip || it->second.port != port) {
        ++c.counters.dropped;
        trace("dropped an answer id %d from %s:%u that matches no request in flight", id, ipText(ip).c_str(), port);
        return;
    }
    AgentKey key = it->second;
    auto op = c.agents[key].inFlight;
    if (!op) {
        ++c.counters.dropped;
        return;
    }
    c.agents[key].unanswered.erase(op->request.community); // the agent answers
    Outcome o;
    ASN1SNMP_MESSAGE m;
    // The answer to a request in flight: any string the datagram can hold.
    if (m.DECODE_FROM(bytes, static_cast<uint16_t>(n), 0xFFFF) < 0) {
        ++c.counters.undecodable;
        trace("the answer id %d from %s:%u cannot be decoded", id, ipText(ip).c_str(), port);
        o.status = -3;
        finish(key, op, o);
        return;
    }
    CFINTEGER status, index;
    m.GET_PDU_ERROR_STATUS(status);
    m.GET_PDU_ERROR_INDEX(index);
    o.status = status;
    o.errorIndex = index;
    if (o.status < 0 || o.status > 5)
        o.status = -3;
    // An error-index that names no binding of the request names none.
    if (o.errorIndex < 0 || static_cast<size_t>(o.errorIndex) > op->request.bindings.size())
        o.errorIndex = 0;
    valuesOf(m, o.bindings);
    traceBindings("answer", ip, port, op->requestId, o.bindings, o.status);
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

// Delivers the messages that were queued when the delivery was posted, in
// order; those queued meanwhile (by the windows' handlers) get a posted
// delivery of their own, behind what the windows posted meanwhile.
void deliverQueued() {
    Core& c = core();
    c.deliverPosted = false;
    for (size_t n = c.deliveries.size(); n > 0 && !c.deliveries.empty(); --n)
        deliverNext();
    if (!c.deliveries.empty())
        postDelivery();
}

LRESULT CALLBACK engineProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kFlushMessage:
        flush();
        return 0;
    case kDeliverMessage:
        deliverQueued();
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
    // One datagram each time the loop finds the socket readable: the loop
    // polls again anyway, and a second read would mostly find nothing.
    int id = hubwin::watchFd(s, POLLIN, [handler](int fd, short) {
        static uint8_t buffer[kDatagramMax];
        sockaddr_in from = {};
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0)
            return;
        uint32_t ip = 0;
        std::memcpy(&ip, &from.sin_addr, 4);
        handler(buffer, static_cast<size_t>(n), ip, ntohs(from.sin_port));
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
    // Read once per address until the settings are read again.
    auto& ports = core().ports;
    auto it = ports.find(ipv4);
    if (it != ports.end())
        return it->second;
    long p = numberSetting(("Port." + ipText(ipv4)).c_str(), kDefaultPort, 1, 65535);
    ports[ipv4] = static_cast<uint16_t>(p);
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
            op->complete = nullptr; // a split operation's join goes with its halves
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
    postDelivery();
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

void countWalkLimit() { ++core().counters.walkLimits; }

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
    c.batchOrder.clear();
    c.capture = nullptr;
    c.flushPosted = false;
    c.deliverPosted = false;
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
