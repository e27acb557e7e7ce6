// The POLLKIT face of the request engines: comm classes, named requests,
// their polls, walks, deltas and composites, and sets.
// The agent framework's headers come before the window layer's, whose
// memory flags are macros.
#include <agentcore/values.h>

#include "pollkit.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "composite.h"
#include "mibnames.h"
#include "snmpcore.h"

using namespace agentcore;
using hubsnmp::Binding;
using hubsnmp::numberOf;
using hubsnmp::MibObject;
using hubsnmp::Outcome;
using hubsnmp::Syntax;

namespace {

// Indexes into Req::msgs, and the role argument of post.
enum { kComplete, kValue, kOther, kEnd };

// One value of a request: either an object read from the agent or a composite computed from the
// others. The two kinds share one list, so code that pairs attributes with bindings must step over
// the composites.
struct Attribute {
    uint16_t id = 0;
    bool composite = false;
    std::vector<uint16_t> program;
    std::string name;
    // Set once, in ADDATTRIBUTE. An unresolved attribute stays in the list, and startPoll ends the
    // poll with POLLKIT_UNKNOWN_NAME when it meets one.
    bool resolved = false;
    MibObject object;
    uint16_t flagA = 0; // kept; every poll delivers every value whatever it is
    // Nonzero delivers the change since the previous poll in place of the value itself.
    uint16_t delta = 0;
    std::vector<uint32_t> instance;
    // 0 marks a scalar: SETREQUESTINSTANCE passes it by, and a walk asks for its bare identifier
    // unless it is the first object.
    size_t definedCount = 0; // subidentifiers the attribute was defined with
    uint32_t qualifier = 0;
    // False until a value has been seen, and again after the instance changes, so that a delta is
    // not taken between two different rows.
    bool havePrevious = false;
    uint32_t previous = 0;
    bool haveCompositePrevious = false;
    double compositePrevious = 0;
};

// A named request and its polling state. Callbacks and queued messages refer to it by class, id
// and generation rather than by pointer, since it may be stopped or erased before they run.
struct Req {
    uint16_t id = 0;
    HWND receiver = 0;
    std::string name;
    // 0 polls once per start, a positive number is seconds between polls, and a negative one uses
    // the PollInterval setting.
    int16_t period = 0;
    uint16_t msgs[4] = {};
    std::vector<Attribute> attrs;
    // A flag of its own, because an empty community set for the request must still override the
    // class's.
    bool ownCommunitySet = false;
    std::string ownCommunity;
    // The subidentifiers of the last row a walk delivered, or of the starting point; the next step
    // asks for what follows them.
    std::vector<uint32_t> cursor;
    bool cursorSet = false;
    uint32_t walkRows = 0;
    uint64_t generation = 0; // changes on stop: queued messages of before are dropped
    // True only for a started request with a period; a one-shot request never sets it.
    bool running = false;
    // The submitted poll, or 0 when none is outstanding. Each path that finishes a poll must clear
    // it, since a repeat does not start while it is set.
    uint64_t operation = 0;
    uint64_t repeatCall = 0;
    bool havePoll = false;
    uint32_t lastPollTick = 0;
};

struct Cls {
    CommClass handle = 0;
    HINSTANCE instance = 0;
    uint32_t ipv4 = 0;
    std::string community;
    std::map<uint16_t, Req> requests;
};

struct State {
    std::map<CommClass, Cls> classes;
    // Handles count up from here and are not given out again after a class is deleted. 0 is left
    // for the failure answer of newClass.
    CommClass nextHandle = 0x00010001;
    uint64_t nextGeneration = 1;
    int databaseUsers = 0;
};

// The reset hook is registered on first use and drops the classes only. The handle and generation
// counters run on, so what was issued before a reset does not match what is created after it.
State& state() {
    static State s;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        hubsnmp::onReset([] { state().classes.clear(); });
    }
    return s;
}

Cls* findClass(CommClass cls) {
    auto& m = state().classes;
    auto it = m.find(cls);
    return it == m.end() ? nullptr : &it->second;
}

Req* findRequest(CommClass cls, uint16_t id) {
    Cls* c = findClass(cls);
    if (!c)
        return nullptr;
    auto it = c->requests.find(id);
    return it == c->requests.end() ? nullptr : &it->second;
}

// Finds the request only if it has not been stopped, or deleted and created anew, since the
// generation was noted. Deferred work goes through here before touching a request.
Req* findLive(CommClass cls, uint16_t id, uint64_t generation) {
    Req* r = findRequest(cls, id);
    return r && r->generation == generation ? r : nullptr;
}

// Ids are not checked for duplicates when attributes are added; the first one in the list wins.
Attribute* findAttribute(Req& r, uint16_t attr) {
    for (auto& a : r.attrs)
        if (a.id == attr)
            return &a;
    return nullptr;
}

// Null becomes an empty string, and longer text is cut at 255 bytes.
std::string text(const char* s) { return s ? std::string(s, strnlen(s, 255)) : std::string(); }

// A null pointer gives no arcs, whatever the count says.
std::vector<uint32_t> arcs(uint16_t count, const uint32_t* subids) {
    if (!subids)
        return {};
    return std::vector<uint32_t>(subids, subids + count);
}

std::vector<uint32_t> concat(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    std::vector<uint32_t> out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// The value record of one attribute value, by the kind of value that came.
enum class Kind { Number, Bytes, Oid, None };

Kind kindOf(const CFTV& v) {
    switch (v.TYPE()) {
    case CFVT_INTEGER:
    case CFVT_COUNTER:
    case CFVT_GAUGE:
    case CFVT_TIMETICKS:
        return Kind::Number;
    case CFVT_STRING:
    case CFVT_OPAQUE:
    case CFVT_IPADDRESS:
        return Kind::Bytes;
    case CFVT_OID:
        return Kind::Oid;
    default:
        return Kind::None;
    }
}

// What a value of this syntax may come as: a number for a numeric object,
// bytes for a string or an address, an identifier for an identifier.
bool fits(Syntax syntax, const CFTV& v) {
    Kind k = kindOf(v);
    if (k == Kind::None)
        return false;
    switch (syntax) {
    case Syntax::Unknown:
        return true;
    case Syntax::OctetString:
        return k == Kind::Bytes && v.TYPE() != CFVT_IPADDRESS;
    case Syntax::IpAddress:
        // The order matters: the cast to CFSTRING is reached only once the address type has been
        // ruled out. A plain string of four bytes also passes as an address.
        return v.TYPE() == CFVT_IPADDRESS ||
               (k == Kind::Bytes && static_cast<const CFSTRING*>(v.VALUE())->LENGTH() == 4);
    case Syntax::ObjectId:
        return k == Kind::Oid;
    default:
        return k == Kind::Number;
    }
}

std::vector<uint8_t> numberBlock(uint32_t n) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &n, 4);
    return b;
}

std::vector<uint8_t> valueBlock(const CFTV& v) {
    switch (kindOf(v)) {
    case Kind::Number:
        return numberBlock(numberOf(v));
    case Kind::Bytes: {
        std::vector<uint8_t> b;
        if (v.TYPE() == CFVT_IPADDRESS) {
            uint32_t a = *static_cast<const CFIPADDRESS*>(v.VALUE());
            // The count 4 as a little-endian 16-bit number, then the octets from the high byte
            // down: 0x01020304 gives 4, 0, 1, 2, 3, 4.
            b = {4, 0, static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 8),
                 static_cast<uint8_t>(a)};
            return b;
        }
        const CFSTRING* s = static_cast<const CFSTRING*>(v.VALUE());
        uint16_t n = static_cast<uint16_t>(s->LENGTH());
        b.resize(2 + n);
        std::memcpy(b.data(), &n, 2);
        if (n)
            std::memcpy(b.data() + 2, s->BYTES(), n);
        return b;
    }
    case Kind::Oid: {
        const CFOID* o = static_cast<const CFOID*>(v.VALUE());
        uint32_t n = static_cast<uint32_t>(o->LENGTH());
        std::vector<uint8_t> b(4 + 4 * n);
        std::memcpy(b.data(), &n, 4);
        if (n)
            std::memcpy(b.data() + 4, o->ARCS(), 4 * n);
        return b;
    }
    default:
        return {};
    }
}

std::vector<uint8_t> doubleBlock(double d) {
    std::vector<uint8_t> b(8);
    std::memcpy(b.data(), &d, 8);
    return b;
}

// Captures the keys, not the request, and is asked just before delivery, so messages still queued
// when the request is stopped are dropped.
std::function<bool()> wantedFor(CommClass cls, uint16_t id, uint64_t generation) {
    return [cls, id, generation] { return findLive(cls, id, generation) != nullptr; };
}

void post(const Req& r, CommClass cls, int role, WPARAM wParam, LPARAM value, std::vector<uint8_t> block = {}) {
    // A message number of 0 means the caller does not want this kind of message.
    if (!r.msgs[role])
        return;
    hubsnmp::deliver(r.receiver, r.msgs[role], wParam, value, std::move(block), wantedFor(cls, r.id, r.generation));
}

void postEnd(const Req& r, CommClass cls, int32_t status) {
    // The casts stay signed, so that a status of -2 is still -2 in a wider LPARAM.
    post(r, cls, kEnd, r.id, static_cast<LPARAM>(static_cast<LONG>(status)));
}

void startPoll(CommClass cls, Req& r, bool next);

// Arms the next poll of a periodic request. It is called after a poll has been delivered or has
// failed, so the interval runs from the answer, not from the previous send.
void scheduleRepeat(CommClass cls, Req& r) {
    if (!r.running || r.period == 0)
        return;
    // A period of 5 gives 5000 ms; a negative one takes the PollInterval setting.
    uint32_t interval = r.period < 0 ? hubsnmp::settings().pollIntervalMs : static_cast<uint32_t>(r.period) * 1000u;
    uint16_t id = r.id;
    uint64_t generation = r.generation;
    // A request has one timer at most; a second would start a second chain of polls.
    hubsnmp::cancelCall(r.repeatCall);
    r.repeatCall = hubsnmp::callAt(hubsnmp::now() + interval, [cls, id, generation] {
        Req* live = findLive(cls, id, generation);
        if (!live)
            return;
        live->repeatCall = 0;
        // When a poll is still outstanding nothing is started, as its completion arms the next
        // repeat. Repeats are plain polls and do not step a walk.
        if (live->running && !live->operation)
            startPoll(cls, *live, false);
    });
}

// The column itself does not count: a row needs at least one arc after it.
bool isUnder(const std::vector<uint32_t>& column, const std::vector<uint32_t>& oid) {
    return oid.size() > column.size() && std::equal(column.begin(), column.end(), oid.begin());
}

// The qualifier that reads an instance ending in 0 as the first row under
// the arcs before it.
constexpr uint32_t kFirstRowQualifier = 3;

// Compares arc by arc, as get-next orders identifiers: {1,3,2} comes after {1,3,1,9}, and {1,3,1}
// comes after its own prefix {1,3}.
bool greater(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
}

// One answered poll or walk step: the values, then the complete message;
// or the end message alone.
void onPollDone(CommClass cls, uint16_t id, uint64_t generation, bool walk, const std::vector<Binding>& asked,
                const Outcome& o, bool firstRows = false) {
    Req* rp = findLive(cls, id, generation);
    if (!rp)
        return;
    Req& r = *rp;
    // Cleared before anything else, so that the repeat armed below finds the request idle.
    r.operation = 0;
    // A failure posts the end message but does not end a periodic request: the next poll is still
    // arranged.
    auto fail = [&](int32_t status) {
        postEnd(r, cls, status);
        scheduleRepeat(cls, r);
    };
    if (o.status != 0) {
        // In SNMP version 1 error-status 2 is noSuchName, which a get-next earns by running off
        // the end of the agent's objects. In a walk that is the normal end.
        fail(walk && o.status == 2 ? POLLKIT_WALK_END : o.status);
        return;
    }
    if (o.bindings.size() != asked.size()) {
        hubsnmp::trace("request %u: %zu bindings answered for %zu asked", id, o.bindings.size(), asked.size());
        fail(POLLKIT_BAD_REPLY);
        return;
    }
    // The row of a walk is decided by the first object.
    std::vector<uint32_t> row;
    size_t objects = 0;
    const Attribute* first = nullptr;
    // Composites have no binding, so the first object may stand later in the list than the first
    // attribute.
    for (const auto& a : r.attrs)
        if (!a.composite && !first)
            first = &a;
    if (walk && first) {
        // Every other binding lies beyond the identifier asked for it.
        for (size_t k = 1; k < o.bindings.size(); ++k)
            if (!greater(o.bindings[k].oid, asked[k].oid)) {
                hubsnmp::trace("request %u: answer %zu of a walk step does not lie beyond the one asked", id, k + 1);
                fail(POLLKIT_BAD_REPLY);
                return;
            }
        const auto& got = o.bindings[0].oid;
        // With column {1,3} and {1,3,5} asked, {1,3,7} is the next row, {1,4,1} has left the
        // column, {1,3,5} is a row already seen, and {1,2} cannot answer the step at all.
        bool under = isUnder(first->object.oid, got);
        bool beyond = greater(got, asked[0].oid);
        if (!under && !beyond) {
            // Neither the next row nor past the column: not an answer to
            // the step (an empty or wrong identifier).
            hubsnmp::trace("request %u: the walk's first answer names an object before the one asked", id);
            fail(POLLKIT_BAD_REPLY);
            return;
        }
        if (!under || !beyond) {
            // Past its column: the table's end; a row already seen: the
            // agent loops, and the walk ends as at the table's end.
            fail(POLLKIT_WALK_END);
            return;
        }
        // Counts this row before comparing, so a limit of 10000 lets 10000 rows through and ends
        // the walk on the next. SETREQUESTINSTANCE starts the count again.
        if (++r.walkRows > hubsnmp::settings().walkLimit) {
            hubsnmp::trace("request %u: the walk stops after %u rows", id, hubsnmp::settings().walkLimit);
            hubsnmp::countWalkLimit();
            fail(POLLKIT_WALK_END);
            return;
        }
        // What follows the column: {1,3,7} under {1,3} leaves row {7}.
        row.assign(got.begin() + static_cast<long>(first->object.oid.size()), got.end());
    }
    // Check every value before anything is delivered: a poll is delivered
    // whole or not at all.
    std::vector<bool> present(r.attrs.size(), false);
    for (size_t i = 0; i < r.attrs.size(); ++i) {
        const Attribute& a = r.attrs[i];
        if (a.composite)
            continue;
        // Bindings come in attribute order without the composites. The index must move on here,
        // ahead of the skip for a sparse column, or later attributes would read their neighbour's
        // value.
        const Binding& b = o.bindings[objects++];
        if (walk && (a.definedCount > 0 || &a == first) && b.oid != concat(a.object.oid, row))
            continue; // a sparse column: no value in this row
        if (firstRows) {
            // The first row under the arcs before the 0, or none at all.
            const std::vector<uint32_t>& from = asked[objects - 1].oid;
            // With {1,3,4,0} asked the prefix is {1,3,4}: {1,3,4,7} is accepted, {1,3,5,1} is not.
            std::vector<uint32_t> prefix(from.begin(), from.end() - 1);
            if (!isUnder(prefix, b.oid)) {
                // The same status an agent gives for a name it lacks, so a receiver sees a missing
                // first row like any other missing instance.
                fail(2);
                return;
            }
        } else if (!walk && b.oid != asked[objects - 1].oid) {
            hubsnmp::trace("request %u: an answer names another object", id);
            fail(POLLKIT_BAD_REPLY);
            return;
        }
        if (!fits(a.object.syntax, b.value)) {
            hubsnmp::trace("request %u: a value of the wrong type for \"%s\"", id, a.name.c_str());
            fail(POLLKIT_BAD_REPLY);
            return;
        }
        present[i] = true;
    }
    uint32_t t = hubsnmp::now();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms. The first poll has nothing to measure from and gives 0. Failed polls do not move
    // lastPollTick, so the time spans back to the last good one.
    double elapsed = r.havePoll ? static_cast<double>(t - r.lastPollTick) : 0.0;
    r.havePoll = true;
    r.lastPollTick = t;

    std::map<uint16_t, double> values;
    std::vector<std::vector<uint8_t>> blocks(r.attrs.size());
    // The second pass pairs attributes with bindings afresh, so the count starts over.
    objects = 0;
    for (size_t i = 0; i < r.attrs.size(); ++i) {
        Attribute& a = r.attrs[i];
        if (a.composite)
            continue;
        const Binding& b = o.bindings[objects++];
        if (!present[i])
            continue;
        if (kindOf(b.value) == Kind::Number) {
            uint32_t raw = numberOf(b.value);
            uint32_t delivered = raw;
            // The first delta is 0. After that the 32-bit subtraction carries a counter over its
            // wrap: 4294967290 followed by 4 gives 10.
            if (a.delta)
                delivered = a.havePrevious ? raw - a.previous : 0;
            // The raw value is kept even when delta is off, so switching delta on later has a base
            // to subtract from at once.
            a.previous = raw;
            a.havePrevious = true;
            blocks[i] = numberBlock(delivered);
            // An INTEGER of 0xFFFFFFFF enters composites as -1, the same bits in a Counter as
            // 4294967295.
            double v = b.value.TYPE() == CFVT_INTEGER && !a.delta ? static_cast<double>(static_cast<int32_t>(delivered))
                                                                   : static_cast<double>(delivered);
            // Composites compute with what is delivered, so an attribute in delta mode contributes
            // its change, not its raw value.
            values[a.id] = v;
        } else {
            blocks[i] = valueBlock(b.value);
            values[a.id] = 0.0;
        }
    }
    // Composites run after all objects are in, so a program may name an object added after it.
    // Among composites list order counts: a program sees the results of earlier ones, while one
    // not yet computed reads as 0.
    for (size_t i = 0; i < r.attrs.size(); ++i) {
        Attribute& a = r.attrs[i];
        if (!a.composite)
            continue;
        double v = hubsnmp::evaluateProgram(
            a.program,
            [&](uint16_t attr, double& out) {
                auto it = values.find(attr);
                if (it == values.end())
                    return false;
                out = it->second;
                return true;
            },
            elapsed);
        double d = v;
        if (a.delta)
            d = a.haveCompositePrevious ? v - a.compositePrevious : 0.0;
        // Keeps the full result rather than the difference, or the next delta would be taken from
        // a delta.
        a.compositePrevious = v;
        a.haveCompositePrevious = true;
        values[a.id] = d;
        blocks[i] = doubleBlock(d);
        present[i] = true;
    }
    for (size_t i = 0; i < r.attrs.size(); ++i)
        if (present[i])
            post(r, cls, kValue, r.attrs[i].id, 0, std::move(blocks[i]));
    // Posted after the values, so a receiver can take it as the sign that the poll's values have
    // all been sent.
    post(r, cls, kComplete, r.id, 0);
    // The cursor moves only once a row has passed every check; after a failed step the same row is
    // asked for again.
    if (walk)
        r.cursor = row;
    scheduleRepeat(cls, r);
}

// True when every object of the request is read as the first row under
// the arcs before its instance's last arc: qualifier 3 on an instance that
// ends in the arc 0 ({slot, 0}: the slot's first row, whatever its
// component). A request that mixes such attributes with others reads them
// all as they stand.
bool readsFirstRows(const Req& r) {
    size_t ruled = 0, objects = 0;
    for (const auto& a : r.attrs) {
        if (a.composite)
            continue;
        ++objects;
        if (a.qualifier == kFirstRowQualifier && !a.instance.empty() && a.instance.back() == 0)
            ++ruled;
    }
    if (ruled && ruled != objects)
        hubsnmp::trace("request %u: %zu of %zu objects read the first row; all are read as they stand", r.id,
                       ruled, objects);
    // False when no object qualifies, which also covers a request made of composites alone.
    return ruled && ruled == objects;
}

// Submits one poll or walk step. The first callback builds the bindings when the core flushes; the
// second hands the answer, with what was asked, to onPollDone.
void startPoll(CommClass cls, Req& r, bool next) {
    Cls* c = findClass(cls);
    if (!c)
        return;
    uint16_t id = r.id;
    uint64_t generation = r.generation;
    std::string classCommunity = c->community;
    // Shared by both callbacks: filled at the flush, then compared with the answer. Rebuilding it
    // on completion could go wrong, as instances or the cursor may have changed by then.
    auto asked = std::make_shared<std::vector<Binding>>();
    const bool firstRows = !next && readsFirstRows(r);
    r.operation = hubsnmp::submit(
        [cls, id, generation, next, firstRows, classCommunity, asked](hubsnmp::Request& q) {
            // The request may have been stopped or deleted between the start and the flush, so it
            // is looked up again.
            Req* live = findLive(cls, id, generation);
            Cls* owner = findClass(cls);
            if (!live || !owner)
                return false;
            q.ipv4 = owner->ipv4; // what this delivers joins the agent's batch
            bool firstObject = true;
            for (const auto& a : live->attrs) {
                if (a.composite)
                    continue;
                if (!a.resolved) {
                    // Returning false withdraws the operation and onPollDone will not run, so its
                    // work is done here: the id is cleared, the end message posted and the repeat
                    // arranged.
                    live->operation = 0;
                    postEnd(*live, cls, POLLKIT_UNKNOWN_NAME);
                    scheduleRepeat(cls, *live);
                    return false;
                }
                Binding b;
                // The first object of a walk steps from the cursor even
                // when it was defined without an instance (its first step
                // asks the bare column).
                if (next)
                    b.oid = a.definedCount > 0 || firstObject ? concat(a.object.oid, live->cursor) : a.object.oid;
                else
                    b.oid = a.instance.empty() ? concat(a.object.oid, {0}) : concat(a.object.oid, a.instance);
                asked->push_back(std::move(b));
                firstObject = false;
            }
            if (asked->empty()) {
                // Only composites: evaluated over nothing, delivered as a poll.
                live->operation = 0;
                // Passed as a plain poll even for a walk step, since there is no column to follow;
                // the empty outcome matches the empty list asked.
                onPollDone(cls, id, generation, false, {}, Outcome{});
                return false;
            }
            // The first rows: a get-next from {..., 0}.
            q.kind = next || firstRows ? hubsnmp::PduKind::GetNext : hubsnmp::PduKind::Get;
            // The request's own community is read at the flush, so one set right after
            // STARTREQUEST still counts. The class's was noted at the start.
            q.community = hubsnmp::effectiveCommunity(live->ownCommunitySet ? live->ownCommunity : classCommunity);
            q.bindings = *asked;
            return true;
        },
        [cls, id, generation, next, firstRows, asked](const Outcome& o) {
            onPollDone(cls, id, generation, next, *asked, o, firstRows);
        });
}

// Ends all activity but keeps the request and its attributes, so it can be started again.
void stop(Req& r) {
    hubsnmp::cancel(r.operation);
    r.operation = 0;
    hubsnmp::cancelCall(r.repeatCall);
    r.repeatCall = 0;
    r.running = false;
    // The new generation makes findLive fail for callbacks and queued messages of the old one.
    r.generation = state().nextGeneration++;
}

// A null community or a zero address is refused with 0; an empty community is accepted and
// replaced by the default setting when sending.
CommClass newClass(HINSTANCE instance, uint32_t ipv4, const char* community) {
    if (!community || ipv4 == 0)
        return 0;
    State& s = state();
    Cls c;
    c.handle = s.nextHandle++;
    c.instance = instance;
    c.ipv4 = ipv4;
    c.community = text(community);
    CommClass h = c.handle;
    s.classes.emplace(h, std::move(c));
    return h;
}

} // namespace

extern "C" {

void STARTDB() { ++state().databaseUsers; }

void STOPDB() {
    // A surplus STOPDB is ignored, so the count never drops below zero.
    if (state().databaseUsers > 0)
        --state().databaseUsers;
}

CommClass NEWCOMMCLSSTRUCT(HINSTANCE instance, const char* community, const AgentAddress* address) {
    if (!address)
        return 0;
    uint32_t ipv4 = 0;
    // Copied byte for byte, so the first octet becomes the low byte on a little-endian machine.
    // The physical address is not used.
    std::memcpy(&ipv4, address->ip, 4);
    return newClass(instance, ipv4, community);
}

CommClass NEWCOMMCLS(HINSTANCE instance, uint32_t ipv4AsStored, const char* community, const void*) {
    // The four bytes as stored, read as a little-endian number: the first
    // octet is the low byte, as in the rest of the engine.
    return newClass(instance, ipv4AsStored, community);
}

void DELETECOMMCLS(CommClass cls) {
    Cls* c = findClass(cls);
    if (!c)
        return;
    // Operations and timers are cancelled while the requests still exist; erasing the class then
    // frees them.
    for (auto& [id, r] : c->requests)
        stop(r);
    state().classes.erase(cls);
}

void SETCOMMUNITYNAME(CommClass cls, const char* community) {
    if (Cls* c = findClass(cls); c && community)
        c->community = text(community);
}

void SETREQCOMMUNITYNAME(CommClass cls, uint16_t id, const char* community) {
    Req* r = findRequest(cls, id);
    if (!r || !community)
        return;
    // A null leaves things as they were, but an empty string counts as set and hides the class's
    // community.
    r->ownCommunitySet = true;
    r->ownCommunity = text(community);
}

// Points the request at another row, or at a new starting place for a walk. A poll not yet flushed
// already uses it.
void SETREQUESTINSTANCE(CommClass cls, uint16_t id, uint16_t count, const uint32_t* subids, uint32_t qualifier) {
    Req* r = findRequest(cls, id);
    if (!r)
        return;
    std::vector<uint32_t> given = arcs(count, subids);
    for (auto& a : r->attrs) {
        if (a.composite || a.definedCount == 0)
            continue; // scalars stay scalars
        // The qualifier goes with the instance (3: the first row, below).
        a.qualifier = qualifier;
        // Each attribute takes no more arcs than it was defined with: given {4,7}, one defined
        // with a single arc gets {4}.
        std::vector<uint32_t> inst(given.begin(), given.begin() + static_cast<long>(std::min(a.definedCount, given.size())));
        // Setting the same instance again must not disturb a running delta.
        if (inst != a.instance) {
            a.instance = inst;
            a.havePrevious = false;
        }
    }
    // The cursor takes the arcs uncut, and the flag keeps an attribute added later from replacing
    // them.
    r->cursor = given;
    r->cursorSet = true;
    r->walkRows = 0;
}

void SETATTRIBUTEINSTANCE(CommClass cls, uint16_t id, uint16_t attr, uint16_t count, const uint32_t* subids,
                          uint32_t qualifier) {
    Req* r = findRequest(cls, id);
    if (!r)
        return;
    Attribute* a = findAttribute(*r, attr);
    if (!a || a->composite)
        return;
    std::vector<uint32_t> inst = arcs(count, subids);
    if (inst != a->instance)
        a->havePrevious = false;
    a->instance = inst;
    // The new length becomes the defined one, so a scalar given an instance here is from now on
    // treated as a table object. The walk cursor is not touched.
    a->definedCount = inst.size();
    a->qualifier = qualifier;
}

// Answers 1 when the request exists, even if it is already polling, and 0 otherwise. The outcome
// of the poll arrives as messages.
uint16_t STARTREQUEST(CommClass cls, uint16_t id, const char*, uint16_t next) {
    Req* r = findRequest(cls, id);
    if (!r)
        return 0;
    if (r->operation) {
        if (r->period != 0)
            return 1; // already polling: never a second chain
        // A newer start of a one-shot request replaces the one in flight.
        hubsnmp::cancel(r->operation);
        r->operation = 0;
    }
    // A waiting repeat is dropped because the poll starts now and arranges its own successor.
    hubsnmp::cancelCall(r->repeatCall);
    r->repeatCall = 0;
    r->running = r->period != 0;
    startPoll(cls, *r, next != 0);
    return 1;
}

uint16_t NEWREQUEST(CommClass cls, HWND receiver, uint16_t id, uint16_t* existed, const char* name, int16_t period,
                    uint16_t msgComplete, uint16_t msgValue, uint16_t msgOther, uint16_t msgEnd) {
    Cls* c = findClass(cls);
    if (!c)
        return 0;
    // An existing request is left entirely as it is, with its receiver, period and messages, and
    // the call still answers 1; the caller learns of it through existed.
    if (c->requests.count(id)) {
        if (existed)
            *existed = 1;
        return 1;
    }
    if (existed)
        *existed = 0;
    Req r;
    r.id = id;
    r.receiver = receiver;
    r.name = text(name);
    r.period = period;
    r.msgs[kComplete] = msgComplete;
    r.msgs[kValue] = msgValue;
    (void)msgOther; // never sent: no window acts on it
    r.msgs[kEnd] = msgEnd;
    // A fresh number, so messages left over from a deleted request with the same id are not taken
    // for this one's.
    r.generation = state().nextGeneration++;
    c->requests.emplace(id, std::move(r));
    return 1;
}

void ADDATTRIBUTE(CommClass cls, uint16_t id, uint16_t attr, const char* object, uint16_t flagA, uint16_t delta,
                  uint16_t count, const uint32_t* subids, uint32_t qualifier, uint16_t) {
    Req* r = findRequest(cls, id);
    if (!r || !object)
        return;
    Attribute a;
    a.id = attr;
    a.name = text(object);
    // The outcome is not reported here; an unknown name shows when the request is started.
    a.resolved = hubsnmp::resolveName(a.name, a.object);
    a.flagA = flagA;
    a.delta = delta;
    a.instance = arcs(count, subids);
    a.definedCount = a.instance.size();
    a.qualifier = qualifier;
    bool firstObject = true;
    for (const auto& other : r->attrs)
        if (!other.composite)
            firstObject = false;
    // The first object's instance is where a walk begins, unless SETREQUESTINSTANCE has already
    // chosen a place.
    if (firstObject && !r->cursorSet)
        r->cursor = a.instance;
    r->attrs.push_back(std::move(a));
}

void ADDCOMPOSITATTRIBUTE(CommClass cls, uint16_t id, uint16_t attr, const uint16_t* program, uint16_t flagA,
                          uint16_t delta) {
    Req* r = findRequest(cls, id);
    if (!r || !program)
        return;
    Attribute a;
    a.id = attr;
    a.composite = true;
    // A copy, so the caller's words need not outlive this call.
    a.program = hubsnmp::copyProgram(program);
    a.flagA = flagA;
    a.delta = delta;
    r->attrs.push_back(std::move(a));
}

void SETREQUESTMODE(CommClass cls, uint16_t id, uint16_t flagA, uint16_t delta, uint16_t) {
    Req* r = findRequest(cls, id);
    if (!r)
        return;
    // Reaches only the attributes present now; those added later bring their own mode.
    for (auto& a : r->attrs) {
        a.flagA = flagA;
        a.delta = delta;
    }
}

void SETATTRIBUTEMODE(CommClass cls, uint16_t id, uint16_t attr, uint16_t flagA, uint16_t delta, uint16_t) {
    Req* r = findRequest(cls, id);
    if (!r)
        return;
    if (Attribute* a = findAttribute(*r, attr)) {
        a->flagA = flagA;
        a->delta = delta;
    }
}

void STOPREQUEST(CommClass cls, uint16_t id) {
    if (Req* r = findRequest(cls, id))
        stop(*r);
}

void DELETEREQUEST(CommClass cls, uint16_t id) {
    Cls* c = findClass(cls);
    if (!c)
        return;
    auto it = c->requests.find(id);
    if (it == c->requests.end())
        return;
    // Must come before the erase: it needs the operation and timer ids held in the request.
    stop(it->second);
    c->requests.erase(it);
}

// Writes one object. 1 means the set was queued and its result will come as a message; 0 means it
// was refused here and no message follows.
uint16_t SET(CommClass cls, HWND receiver, const char* object, uint16_t length, uintptr_t value, uint16_t count,
             const uint32_t* subids, uint16_t msgDone, uint16_t msgFailed, uint32_t) {
    Cls* c = findClass(cls);
    if (!c || !object)
        return 0;
    MibObject mo;
    if (!hubsnmp::resolveName(text(object), mo))
        return 0;
    Binding b;
    // Without subidentifiers the object is taken as a scalar, at instance 0.
    b.oid = count ? concat(mo.oid, arcs(count, subids)) : concat(mo.oid, {0});
    // Only the low 32 bits count for numbers and addresses; strings and identifiers use the full
    // value as a pointer.
    uint32_t number = static_cast<uint32_t>(value);
    switch (mo.syntax) {
    case Syntax::Integer:
        b.value = CFTV(CFINTEGER(static_cast<int32_t>(number)));
        break;
    case Syntax::Counter:
        b.value = CFTV(CFCOUNTER(number));
        break;
    case Syntax::Gauge:
        b.value = CFTV(CFGAUGE(number));
        break;
    case Syntax::TimeTicks:
        b.value = CFTV(CFTIMETICKS(number));
        break;
    case Syntax::OctetString: {
        // A null pointer is allowed with length 0, which writes an empty string.
        if (!value && length)
            return 0;
        CFSTRING s;
        if (length && !s.ASSIGN(reinterpret_cast<const void*>(value), length))
            return 0;
        b.value = CFTV(s);
        break;
    }
    case Syntax::ObjectId: {
        if ((!value && length) || length > CFOID::MAX_IDS)
            return 0;
        CFOID o;
        if (length)
            o.ADD_IDS(static_cast<int16_t>(length), reinterpret_cast<const uint32_t*>(value));
        b.value = CFTV(o);
        break;
    }
    case Syntax::IpAddress: {
        // The octets are taken in memory order and put together with the first one highest: bytes
        // 1, 2, 3, 4 become 0x01020304.
        uint8_t x[4];
        std::memcpy(x, &number, 4);
        b.value = CFTV(CFIPADDRESS((uint32_t{x[0]} << 24) | (uint32_t{x[1]} << 16) | (uint32_t{x[2]} << 8) | x[3]));
        break;
    }
    default:
        return 0; // a syntax the engine cannot encode
    }
    hubsnmp::Request q;
    q.ipv4 = c->ipv4;
    q.kind = hubsnmp::PduKind::Set;
    // Address and community are fixed at the call, so later changes to the class do not affect a
    // set already queued.
    q.community = hubsnmp::effectiveCommunity(c->community);
    q.bindings.push_back(std::move(b));
    // A set belongs to no request, so its result is wanted for as long as the class exists.
    auto wanted = [cls] { return findClass(cls) != nullptr; };
    hubsnmp::submit([q](hubsnmp::Request& out) {
        out = q;
        return true;
    },
                    [receiver, msgDone, msgFailed, wanted](const Outcome& o) {
                        // Success carries zeros. A failure carries the error index in wParam and
                        // the status in lParam, signed as in postEnd.
                        if (o.status == 0)
                            hubsnmp::deliver(receiver, msgDone, 0, 0, {}, wanted);
                        else
                            hubsnmp::deliver(receiver, msgFailed, static_cast<WPARAM>(o.errorIndex),
                                             static_cast<LPARAM>(static_cast<LONG>(o.status)), {}, wanted);
                    });
    return 1;
}

} // extern "C"

namespace pollkit {
int databaseUsers() { return state().databaseUsers; }
} // namespace pollkit
