// The agent: receiving, checking and answering requests, the snmp group
// counters, and sending traps.
#include <poll.h>

#include <initializer_list>
#include <new>

#include "agentcore/agent.h"
#include "clock.h"

namespace agentcore {

namespace {

// Receives, checks and answers SNMP version 1 requests and sends traps, counting the traffic in
// one counter group shared by all agents in the process. HANDLE_ONCE drains both incoming sockets;
// a request datagram goes through receiveInto and decodeRequest to serveRequest, which resolves it
// and replies through sendIn, falling back to TOO_BIG_HANDLER when the answer does not fit.
// Outgoing traps run separately, through sendTraps or directly to sendTrapTo. GLOBAL_INITIALIZE
// must succeed before an agent is constructed, because INITIALIZE otherwise leaves it without
// transports.
constexpr uint16_t kMessageSize = 2048;
constexpr int kSnmpCounters = 29;
// Datagrams served per transport in one pass before the next gets its turn.
constexpr int kBurst = 64;

// Indexed by arc minus one, so the order must match enum Counter. The extra last entry names the
// enableAuthTraps variable, which is no counter.
const char* const kCounterNames[kSnmpCounters + 1] = {
    "snmpInPkts", "snmpOutPkts", "snmpInBadVersions", "snmpInBadCommunityNames",
    "snmpInBadCommunityUses", "snmpInASNParseErrs", "snmpInBadTypes", "snmpInTooBigs",
    "snmpInNoSuchNames", "snmpInBadValues", "snmpInReadOnlys", "snmpInGenErrs",
    "snmpInTotalReqVars", "snmpInTotalSetVars", "snmpInGetRequests", "snmpInGetNexts",
    "snmpInSetRequests", "snmpInGetResponses", "snmpInTraps", "snmpOutTooBigs",
    "snmpOutNoSuchNames", "snmpOutBadValues", "snmpOutReadOnlys", "snmpOutGenErrs",
    "snmpOutGetRequests", "snmpOutGetNexts", "snmpOutSetRequests", "snmpOutGetResponses",
    "snmpOutTraps", "snmpEnableAuthTraps"};

// Each value is the last arc of the counter's object name and its index in g_counters, so
// numbering starts at 1 and slot 0 stays empty. Inserting or reordering an entry changes which
// object is counted.
enum Counter {
    IN_PKTS = 1, OUT_PKTS, IN_BAD_VERSIONS, IN_BAD_COMMUNITY_NAMES, IN_BAD_COMMUNITY_USES,
    IN_ASN_PARSE_ERRS, IN_BAD_TYPES, IN_TOO_BIGS, IN_NO_SUCH_NAMES, IN_BAD_VALUES, IN_READ_ONLYS,
    IN_GEN_ERRS, IN_TOTAL_REQ_VARS, IN_TOTAL_SET_VARS, IN_GET_REQUESTS, IN_GET_NEXTS,
    IN_SET_REQUESTS, IN_GET_RESPONSES, IN_TRAPS, OUT_TOO_BIGS, OUT_NO_SUCH_NAMES, OUT_BAD_VALUES,
    OUT_READ_ONLYS, OUT_GEN_ERRS, OUT_GET_REQUESTS, OUT_GET_NEXTS, OUT_SET_REQUESTS,
    OUT_GET_RESPONSES, OUT_TRAPS,
};

// The snmp group lives as long as the library, like the MIB nodes.
MO_COUNTER* g_counters[kSnmpCounters + 1] = {};
MO_ENUM* g_enableAuthTraps = nullptr;
bool g_groupMade = false;

// Does nothing until GLOBAL_INITIALIZE has created the counters. The sum is unsigned 32-bit, so a
// counter at 4294967295 raised by 1 goes on at 0.
void raise(int arc, uint32_t by = 1) {
    if (g_counters[arc])
        *g_counters[arc] = CFCOUNTER(static_cast<uint32_t>(*g_counters[arc]) + by);
}

// The base is the tooBig counter of one direction. A genErr (5) coming in gives 8 + 5 - 1 = 12,
// IN_GEN_ERRS; noError falls outside the range and is not counted.
void countErrorStatus(int32_t status, int base) {
    // In and out counters of tooBig .. genErr stand in the same order.
    if (status >= SNMP_TOOBIG && status <= SNMP_GENERR)
        raise(base + static_cast<int>(status) - 1);
}

void countPduType(int16_t type, bool in) {
    // Both tables follow the PDU tags, where the response comes before the set request, while the
    // counters have them the other way round. Tag 0xA3 minus 0xA0 gives index 3, the set request.
    static const int inArcs[] = {IN_GET_REQUESTS, IN_GET_NEXTS, IN_GET_RESPONSES, IN_SET_REQUESTS, IN_TRAPS};
    static const int outArcs[] = {OUT_GET_REQUESTS, OUT_GET_NEXTS, OUT_GET_RESPONSES, OUT_SET_REQUESTS,
                                  OUT_TRAPS};
    if (type >= static_cast<int16_t>(TAG_GET_REQUEST) && type <= static_cast<int16_t>(TAG_TRAP))
        raise((in ? inArcs : outArcs)[type - TAG_GET_REQUEST]);
}

// Decides both what gets an answer and whether an unknown community is worth a trap, so a type
// added here changes both.
bool isRequest(int16_t type) {
    return type == static_cast<int16_t>(TAG_GET_REQUEST) ||
           type == static_cast<int16_t>(TAG_GETNEXT_REQUEST) ||
           type == static_cast<int16_t>(TAG_SET_REQUEST);
}

// The tag of the PDU behind a message's version and community, read from
// the bytes when the community itself was too long to decode; 0 when the
// header does not lead to one.
int16_t pduTagBehindCommunity(const uint8_t* p, const uint8_t* end) {
    // Reads one tag and length and leaves p on the first content byte. Lengths take the short form
    // or one or two extra bytes: 82 01 2C gives 300. The indefinite form (0x80) is refused.
    auto header = [&](uint8_t want, size_t& length) {
        if (end - p < 2 || *p != want)
            return false;
        ++p;
        uint8_t first = *p++;
        length = first;
        if (first & 0x80) {
            int n = first & 0x7F;
            if (n == 0 || n > 2 || end - p < n)
                return false;
            length = 0;
            while (n--)
                length = (length << 8) | *p++;
        }
        return true;
    };
    size_t length = 0;
    if (!header(0x30, length) || !header(0x02, length) || static_cast<size_t>(end - p) < length)
        return 0;
    p += length;
    // Equality is refused too, since at least one byte must follow the community: that byte is the
    // tag returned below.
    if (!header(0x04, length) || static_cast<size_t>(end - p) <= length)
        return 0;
    return p[length];
}

}  // namespace

// An arc outside 1 to 29, or a call before the group exists, reads as 0 and so looks the same as a
// counter that never moved.
uint32_t SNMP_COUNTER(int arc) {
    return arc >= 1 && arc <= kSnmpCounters && g_counters[arc] ? static_cast<uint32_t>(*g_counters[arc]) : 0;
}

int32_t SNMP_ENABLE_AUTH_TRAPS() { return g_enableAuthTraps ? static_cast<int32_t>(*g_enableAuthTraps) : 0; }

// Repeated calls return 1 at once, so the objects are created a single time. Counter n gets the
// name 1.3.6.1.2.1.11.n.
int16_t SNMPAGENT_T::GLOBAL_INITIALIZE() {
    if (g_groupMade)
        return 1;
    bool any = false;
    for (int arc = 1; arc <= kSnmpCounters; ++arc) {
        CFOID name("1.3.6.1.2.1.11");
        name.ADD_ID(static_cast<uint32_t>(arc));
        g_counters[arc] = new MO_COUNTER(name, MO_READONLY, kCounterNames[arc - 1]);
        any = any || g_counters[arc];
    }
    // Disabled (2) until a manager enables authentication failure traps.
    g_enableAuthTraps = new MO_ENUM(CFOID("1.3.6.1.2.1.11.30"), MO_READWRITE, CFINTEGER(2), 1, 2,
                                    kCounterNames[kSnmpCounters]);
    if (!any || !g_enableAuthTraps)
        return rc::NO_TRANSPORT;
    g_groupMade = true;
    return 1;
}

// The result of INITIALIZE is not kept. After a failure the transport pointers are null, and calls
// such as HANDLE_ONCE report NO_TRANSPORT.
SNMPAGENT_T::SNMPAGENT_T(CFSOCKET* requests, CFSOCKET* trapsIn, CFSOCKET* trapsOut) {
    startTick_ = hubclock::GetTickCount();
    INITIALIZE(requests, trapsIn, trapsOut);
}

// Frees the work area and the two message buffers only. The sockets belong to the caller and must
// outlive the agent's use of them.
SNMPAGENT_T::~SNMPAGENT_T() {
    LocalFree(workArea_);
    delete received_;
    delete answer_;
}

int16_t SNMPAGENT_T::INITIALIZE(CFSOCKET* requests, CFSOCKET* trapsIn, CFSOCKET* trapsOut) {
    // Cleared first, so that each early return below leaves the agent unconnected instead of
    // holding the sockets of an earlier call.
    requests_ = trapsIn_ = trapsOut_ = nullptr;
    if (!g_groupMade)
        return rc::NO_TRANSPORT;
    if (!workArea_)
        workArea_ = static_cast<uint8_t*>(LocalAlloc(ZERO_FILL, kMessageSize));
    if (!workArea_)
        return rc::NO_TRANSPORT;
    if (!received_)
        received_ = new (std::nothrow) ASN1BUFFER(kMessageSize);
    if (!answer_)
        answer_ = new (std::nothrow) ASN1BUFFER(kMessageSize);
    // The buffer object can exist while its block could not be allocated, hence the error test
    // beside the null test.
    if (!received_ || !answer_ || received_->ERROR_DETECTED() || answer_->ERROR_DETECTED())
        return rc::NO_TRANSPORT;
    requests_ = requests;
    trapsIn_ = trapsIn;
    trapsOut_ = trapsOut;
    return 1;
}

// The tick difference is divided by ten: 12345 ticks since construction give 1234, in the
// hundredths of a second that SNMP time stamps use.
uint32_t SNMPAGENT_T::UPTIME() const { return (hubclock::GetTickCount() - startTick_) / 10u; }

// The write community is compared first, so if both settings hold the same text the sender gets
// write access. An empty setting matches nobody, not even a message with an empty community.
// Callers take a negative result as unknown.
int16_t SNMPAGENT_T::VALIDATE_MESSAGE_COMMUNITY(ASN1SNMP_MESSAGE& message) {
    const AGENTCORE_SETTINGS& s = SETTINGS();
    const CFSTRING& c = message.COMMUNITY();
    if (s.writeCommunity.LENGTH() > 0 && c == s.writeCommunity)
        return AUTH_WRITE;
    if (s.readCommunity.LENGTH() > 0 && c == s.readCommunity)
        return AUTH_READ;
    return rc::DISCARDED;
}

// The destination argument is ignored: the agent address comes from the settings. Both fields are
// overwritten, whatever the caller put into the trap.
int16_t SNMPAGENT_T::SET_SNMP_TRAP_AGENT_ADDR(ASN1SNMP_MESSAGE& trap, const CFIPADDRESS&) {
    trap.SET_TRAP_AGENT_ADDR(SETTINGS().agentAddress);
    trap.SET_TRAP_TIME_STAMP(CFTIMETICKS(UPTIME()));
    return 1;
}

// Sends generic trap 4, authenticationFailure, if the variable is 1. The community may be empty
// here because SEND_TRAP fills in that of each table row.
void SNMPAGENT_T::authenticationFailure() {
    if (SNMP_ENABLE_AUTH_TRAPS() != 1 || !trapsOut_)
        return;
    ASN1SNMP_MESSAGE trap;
    if (trap.CREATE_TRAP(CFSTRING(), CFINTEGER(4), CFINTEGER(0)) == 1)
        SEND_TRAP(trap);
}

// Checks the version, then the community, then counts by type; the first failure settles which
// counter rises. A result of 1 means accepted, and only then is auth.access written. A negative
// result means the datagram is finished, even where a tooBig answer has already gone out.
int16_t SNMPAGENT_T::decodeRequest(ASN1BUFFER& buffer, ASN1SNMP_MESSAGE& message, AUTHINFO& auth,
                                   int16_t& pduType) {
    // A datagram longer than the buffer is dropped without more counting.
    if (buffer.ERROR_DETECTED())
        return rc::DISCARDED;
    // Taken before DECODE moves the cursor, because pduTagBehindCommunity has to read the message
    // again from its first byte.
    const uint8_t* start = buffer.CURRENT();
    int16_t r = message.DECODE(buffer);
    // Only a request the agent would answer makes an unknown community an
    // authentication failure worth a trap: answers and traps, whose sender
    // may be an agent sending traps itself, are counted and dropped.
    auto strangeCommunity = [this](int16_t type) {
        raise(IN_BAD_COMMUNITY_NAMES);
        if (isRequest(type))
            authenticationFailure();
        return rc::DISCARDED;
    };
    if (r < 0 || buffer.ERROR_DETECTED()) {
        // Too big to decode: answered with tooBig, but only to a well-formed
        // header from a sender that knows a community.
        if (r == rc::TOO_BIG && message.PDU()) {
            CFINTEGER version;
            message.GET_VERSION(version);
            int16_t type = 0;
            message.GET_PDU_TYPE(type);
            if (static_cast<int32_t>(version) != 0) {
                raise(IN_BAD_VERSIONS);
            } else if (VALIDATE_MESSAGE_COMMUNITY(message) < 0) {
                return strangeCommunity(type);
            } else if (isRequest(type)) {
                return TOO_BIG_HANDLER(buffer, auth.peerAddress, auth.peerPort);
            } else {
                raise(IN_ASN_PARSE_ERRS);
            }
            return rc::DISCARDED;
        }
        if (r == rc::TOO_BIG && !message.PDU())  // a community too long to be one of ours
            return strangeCommunity(pduTagBehindCommunity(start, buffer.END()));
        raise(IN_ASN_PARSE_ERRS);
        return rc::DISCARDED;
    }
    CFINTEGER version;
    message.GET_VERSION(version);
    // Version 1 of the protocol is written as 0 in the message.
    if (static_cast<int32_t>(version) != 0) {
        raise(IN_BAD_VERSIONS);
        return rc::DISCARDED;
    }
    message.GET_PDU_TYPE(pduType);
    int16_t access = VALIDATE_MESSAGE_COMMUNITY(message);
    if (access < 0)
        return strangeCommunity(pduType);
    auth.access = access;
    CFINTEGER status;
    if (message.GET_PDU_ERROR_STATUS(status) == 1)
        countErrorStatus(status, IN_TOO_BIGS);
    countPduType(pduType, true);
    return 1;
}

// A timeout of -1 selects the SOCKET_LISTEN form without a timeout argument. IN_PKTS rises before
// decoding, so it includes datagrams that are dropped afterwards, but not a listen that returned
// an error or nothing.
int16_t SNMPAGENT_T::receiveInto(ASN1BUFFER& buffer, CFSOCKET& from, ASN1SNMP_MESSAGE& message,
                                 AUTHINFO& auth, int16_t& pduType, int16_t timeout) {
    int16_t r = timeout == -1 ? from.SOCKET_LISTEN(auth, buffer) : from.SOCKET_LISTEN(auth, buffer, timeout);
    if (r < 0)
        return r;
    raise(IN_PKTS);
    return decodeRequest(buffer, message, auth, pduType);
}

// Uses a buffer of its own instead of received_, so it leaves the bytes kept by serveRequest
// alone.
int16_t SNMPAGENT_T::RECEIVE_MESSAGE(ASN1SNMP_MESSAGE& message, AUTHINFO& auth, int16_t& pduType,
                                     int16_t timeout) {
    if (!requests_)
        return rc::NO_TRANSPORT;
    ASN1BUFFER buffer(kMessageSize);
    return receiveInto(buffer, *requests_, message, auth, pduType, timeout);
}

int16_t SNMPAGENT_T::SEND_MESSAGE(const ASN1SNMP_MESSAGE& message, const CFIPADDRESS& to, uint16_t port) {
    if (!requests_)
        return rc::NO_TRANSPORT;
    ASN1BUFFER buffer(kMessageSize);
    return sendIn(buffer, message, to, port);
}

// Encodes backwards from the end of the buffer, which must be fresh or reset. DISCARDED reports a
// message that did not fit; serveRequest relies on this to switch to tooBig. Callers make sure
// that requests_ is set.
int16_t SNMPAGENT_T::sendIn(ASN1BUFFER& buffer, const ASN1SNMP_MESSAGE& message, const CFIPADDRESS& to,
                            uint16_t port) {
    buffer.SET_PTR_TO_END();
    int16_t r = message.ENCODE(buffer);
    if (buffer.ERROR_DETECTED())
        return rc::DISCARDED;
    if (r < 0)
        return r;
    // Narrows the window to the encoded bytes. A 100-byte message in the 2048-byte buffer starts
    // at offset 1948, and without this step the unused bytes in front would count as part of it.
    buffer.SET_CURRENT_TO_BEGIN();
    r = requests_->SOCKET_SEND(to, port, buffer);
    if (r < 0)
        return r;
    raise(OUT_PKTS);
    CFINTEGER status;
    if (message.GET_PDU_ERROR_STATUS(status) == 1)
        countErrorStatus(status, OUT_TOO_BIGS);
    int16_t type = 0;
    if (message.GET_PDU_TYPE(type) == 1)
        countPduType(type, false);
    return 1;
}

// Works from the raw request bytes, as the message may not have been decoded. It returns DISCARDED
// even after a successful send, telling the caller that no further answer is due.
int16_t SNMPAGENT_T::TOO_BIG_HANDLER(ASN1BUFFER& request, const CFIPADDRESS& peer, uint16_t port) {
    ASN1BUFFER answer(kMessageSize);
    if (BUILD_TOO_BIG_RESPONSE(request, answer) != 1) {
        raise(IN_ASN_PARSE_ERRS);  // not a well-formed request after all
        return rc::DISCARDED;
    }
    int16_t r = requests_ ? requests_->SOCKET_SEND(peer, port, answer) : rc::NO_TRANSPORT;
    if (r < 0)
        return r;
    // This path bypasses sendIn, so the three counters it would have raised are raised here.
    raise(OUT_PKTS);
    raise(OUT_TOO_BIGS);
    raise(OUT_GET_RESPONSES);
    return rc::DISCARDED;
}

// One request: receive, check, resolve and answer. 0 when nothing had
// arrived, 1 when a datagram was taken (answered or not).
int16_t SNMPAGENT_T::serveRequest() {
    ASN1BUFFER& buffer = *received_;
    // The buffer is reused for every request, and an earlier one may have left a narrowed window,
    // an error or marks behind.
    buffer.RESET();
    ASN1SNMP_MESSAGE message;
    AUTHINFO received;
    int16_t type = 0;
    int16_t r = receiveInto(buffer, *requests_, message, received, type, -1);
    if (r == rc::NOTHING_RECEIVED)
        return 0;
    if (r < 0 || !isRequest(type))
        return 1;  // answers and traps on the request port are counted and dropped
    auto* request = static_cast<ASN1SNMP_PDU*>(message.PDU());
    // The answer starts from noError whatever the request carried.
    request->SET_ERROR(SNMP_NOERROR, 0);
    // Counted now, because the bindings are later swapped out of the request.
    int16_t count = 0;
    request->GET_NUM_VARBINDS(count);
    // A set from a sender with read access only is refused without calling RESOLVE: it is answered
    // with noSuchName at index 1 and nothing is changed.
    if (type == static_cast<int16_t>(TAG_SET_REQUEST) && received.access != AUTH_WRITE) {
        raise(IN_BAD_COMMUNITY_USES);
        request->SET_ERROR(SNMP_NOSUCHNAME, 1);
    } else {
        // RESOLVE works on a separate copy, so the address and port used for the reply stay as
        // they were received.
        AUTHINFO auth;
        auth.peerAddress = received.peerAddress;
        auth.peerPort = received.peerPort;
        auth.secondAddress = received.secondAddress;
        auth.word3 = received.word3;
        auth.word4 = received.word4;
        auth.access = received.access;
        message.RESOLVE(auth);
        // Variables count only when the whole request succeeded: a get of three adds 3, and one
        // that fails on its third adds nothing.
        if (request->ERROR_STATUS() == SNMP_NOERROR)
            raise(type == static_cast<int16_t>(TAG_SET_REQUEST) ? IN_TOTAL_SET_VARS : IN_TOTAL_REQ_VARS,
                  static_cast<uint32_t>(count));
    }
    auto* response = new ASN1SNMP_GETRESPONSE_PDU(CFINTEGER(request->REQUEST_ID()));
    if (!response)
        return 1;
    // Everything needed from the request is taken before SET_PDU puts the response in its place.
    // The swap hands over the resolved bindings without copying them.
    response->SET_ERROR(request->ERROR_STATUS(), request->ERROR_INDEX());
    response->BINDINGS().SWAP(request->BINDINGS());
    message.SET_PDU(response);
    answer_->RESET();
    r = sendIn(*answer_, message, received.peerAddress, received.peerPort);
    // The answer did not fit. The request bytes are still intact in received_, since the encoding
    // went into answer_; sharing one buffer would destroy them.
    if (r == rc::DISCARDED)
        TOO_BIG_HANDLER(buffer, received.peerAddress, received.peerPort);
    return 1;
}

// IN_TRAPS rises for every datagram taken from the trap socket, before it is decoded, so a
// malformed one is included.
int16_t SNMPAGENT_T::RECEIVE_TRAP(ASN1SNMP_MESSAGE& message, AUTHINFO& auth) {
    if (!trapsIn_)
        return rc::NO_TRANSPORT;
    ASN1BUFFER buffer(kMessageSize);
    int16_t r = trapsIn_->SOCKET_LISTEN(auth, buffer);
    if (r < 0)
        return r;
    raise(IN_TRAPS);
    if (buffer.ERROR_DETECTED())
        return rc::DISCARDED;
    r = message.DECODE(buffer);
    if (r < 0)
        return r;
    return buffer.ERROR_DETECTED() ? rc::DISCARDED : 1;
}

// The decoded trap is dropped on return, so the lasting effect here is the count. Errors also
// return 1, as 0 is reserved for an empty socket.
int16_t SNMPAGENT_T::serveTrap() {
    ASN1SNMP_MESSAGE message;
    AUTHINFO auth;
    return RECEIVE_TRAP(message, auth) == rc::NOTHING_RECEIVED ? 0 : 1;
}

int16_t SNMPAGENT_T::HANDLE_ONCE(int32_t waitMs) {
    if (!requests_ && !trapsIn_)
        return rc::NO_TRANSPORT;
    // Takes one datagram from each socket in turn, so a busy one cannot starve the other. The loop
    // ends when both are empty or after 64 rounds, which bounds the result to 128 and also stops
    // it if a socket keeps returning errors.
    auto drain = [this]() {
        int16_t served = 0;
        for (int i = 0; i < kBurst; ++i) {
            int16_t got = 0;
            if (requests_)
                got = static_cast<int16_t>(got + serveRequest());
            if (trapsIn_)
                got = static_cast<int16_t>(got + serveTrap());
            if (!got)
                break;
            served = static_cast<int16_t>(served + got);
        }
        return served;
    };
    // What is already queued is served before any waiting; poll is reached only if this pass found
    // nothing and the caller allows a wait.
    int16_t served = drain();
    if (served > 0 || waitMs == 0)
        return served;
    pollfd fds[2];
    nfds_t n = 0;
    // Null sockets are skipped, so n is 1 or 2 and poll sees only filled entries.
    for (CFSOCKET* s : {requests_, trapsIn_}) {
        if (!s)
            continue;
        int fd = s->WAIT_HANDLE();
        if (fd < 0)
            return served;  // a transport that cannot be waited on is polled
        fds[n++] = pollfd{fd, POLLIN, 0};
    }
    // A timeout, or a signal interrupting the wait, returns 0 and gives the handler loops a chance
    // to test stop_.
    if (::poll(fds, n, waitMs) <= 0)
        return 0;
    return drain();
}

// Serves the trap socket as well if there is one, since HANDLE_ONCE drains both. stop_ is cleared
// on entry and tested between passes, so a stop set during the endless wait takes effect once poll
// returns.
int16_t SNMPAGENT_T::MESSAGE_HANDLER() {
    if (!requests_)
        return rc::NO_TRANSPORT;
    stop_ = false;
    while (!stop_)
        HANDLE_ONCE(-1);
    return 1;
}

// The same loop as MESSAGE_HANDLER, differing in the socket it requires. Both share stop_.
int16_t SNMPAGENT_T::TRAP_HANDLER() {
    if (!trapsIn_)
        return rc::NO_TRANSPORT;
    stop_ = false;
    while (!stop_)
        HANDLE_ONCE(-1);
    return 1;
}

// Callers check trapsOut_ first. With map set, the address goes through MAP_TRAP_DESTINATION, as
// table rows need; an address given directly by the caller is used unchanged.
int16_t SNMPAGENT_T::sendTrapTo(const ASN1SNMP_MESSAGE& message, const CFIPADDRESS& to, bool map) {
    ASN1BUFFER buffer(kMessageSize);
    buffer.SET_PTR_TO_END();
    int16_t r = message.ENCODE(buffer);
    if (buffer.ERROR_DETECTED())
        return rc::TRAP_TOO_BIG;
    if (r < 0)
        return r;
    buffer.SET_CURRENT_TO_BEGIN();
    r = trapsOut_->SOCKET_SEND(map ? MAP_TRAP_DESTINATION(to) : to, SETTINGS().trapPort, buffer);
    if (r < 0)
        return r;
    raise(OUT_TRAPS);
    return 1;
}

// Without a community the trap goes to every active row under that row's own community; with one,
// only to rows that have the same. The first failure ends the loop, so earlier rows have already
// received the trap. No matching row still returns 1.
int16_t SNMPAGENT_T::sendTraps(const ASN1SNMP_MESSAGE& message, const CFSTRING* community) {
    if (!trapsOut_)
        return rc::NO_TRANSPORT;
    // The caller's message is const, while community, agent address and time stamp are rewritten
    // for the rows, so one copy is reused.
    ASN1SNMP_MESSAGE copy(message);
    SNMPTRAPTABLE& table = TRAP_TABLE();
    for (int16_t k = 0; k < table.GET_NUMENTRIES(); ++k) {
        SNMPTRAPTABLE::ROW row = SNMPTRAPTABLE::DECODE_ROW(table.ROW_AT(k));
        if (row.status != 1)
            continue;
        CFSTRING rowCommunity(row.community);
        if (community && !(rowCommunity == *community))
            continue;
        if (!community)
            copy.SET_COMMUNITY(rowCommunity);
        SET_SNMP_TRAP_AGENT_ADDR(copy, CFIPADDRESS(row.address));
        int16_t r = sendTrapTo(copy, CFIPADDRESS(row.address), true);
        if (r < 0)
            return r;
    }
    return 1;
}

int16_t SNMPAGENT_T::SEND_TRAP(const ASN1SNMP_MESSAGE& message) { return sendTraps(message, nullptr); }

int16_t SNMPAGENT_T::SEND_TRAP_TO_COMMUNITY(const ASN1SNMP_MESSAGE& message) {
    CFSTRING community = message.COMMUNITY();
    return sendTraps(message, &community);
}

// Ignores the trap table: the message keeps its own community and goes to the one address given.
int16_t SNMPAGENT_T::SEND_TRAP(const ASN1SNMP_MESSAGE& message, const CFIPADDRESS& to) {
    if (!trapsOut_)
        return rc::NO_TRANSPORT;
    ASN1SNMP_MESSAGE copy(message);
    SET_SNMP_TRAP_AGENT_ADDR(copy, to);
    return sendTrapTo(copy, to, false);
}

}  // namespace agentcore
