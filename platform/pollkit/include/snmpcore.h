// The SNMP exchange under the request engines: one UDP socket for the
// process, a queue per agent with one request in flight, retries and
// time-outs on the process clock, the engines' settings, and the delivery
// queue through which every reply reaches its window as a posted message.
//
// Everything runs on the window layer's message loop: operations issued
// while a message is handled go out when that handler has returned (the
// core posts itself a flush), in the order issued, per agent.
#pragma once

#include <agentcore/values.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hubsnmp {

// ---- Settings --------------------------------------------------------------
// WIN.INI section "hubdesk"; the environment variable HUBDESK_ + the key in
// capitals (dots as underscores) overrides each.
struct Settings {
    uint32_t pollIntervalMs = 2000; // continuous requests ("PollInterval", seconds)
    uint32_t timeoutMs = 2000;      // per attempt ("Timeout", seconds)
    int retries = 3;                // attempts after the first ("Retries")
    std::string defaultCommunity = "tovask"; // sent for an empty community
    uint32_t walkLimit = 10000;     // rows of one walk ("WalkLimit")
    bool trace = false;             // every PDU and every posted message on stderr
};
const Settings& settings();
// Reads the settings again (they are read once, at the engines' first use).
void reloadSettings();
// A setting as text: environment first, then WIN.INI, then def.
std::string settingText(const std::string& key, const std::string& def);
// The UDP port of one agent ("Port.A.B.C.D", default 161).
uint16_t agentPort(uint32_t ipv4);
// The community that goes out for the one given.
std::string effectiveCommunity(const std::string& community);

// IPv4 addresses travel as four octets in network order; as a number here
// the first octet is the low byte (the bytes as stored, read little-endian).
std::string ipText(uint32_t ipv4);

// ---- Values and sockets -----------------------------------------------------
// Whether a value is one of the numeric types, and its exact 32 bits
// (INTEGER as its two's complement).
bool isNumber(const agentcore::CFTV& v);
uint32_t numberOf(const agentcore::CFTV& v);

// A datagram that came: its bytes and the sender (IPv4 as stored).
using DatagramHandler = std::function<void(const uint8_t* bytes, size_t size, uint32_t ipv4, uint16_t port)>;
// A non-blocking UDP socket bound to port (0: any) on every address,
// read from the message loop; answers the descriptor, or -1, and the
// loop's watch of it in *watch.
int listenUdp(uint16_t port, DatagramHandler handler, int* watch = nullptr);

// ---- Requests ---------------------------------------------------------------
enum class PduKind { Get, GetNext, Set };

struct Binding {
    std::vector<uint32_t> oid;
    agentcore::CFTV value;
};

struct Request {
    uint32_t ipv4 = 0;
    uint16_t port = 0; // 0: the agent's port setting
    PduKind kind = PduKind::Get;
    std::string community; // already the effective one
    std::vector<Binding> bindings;
};

// status: 0 answered without error, 1..5 the agent's error-status,
// -2 no answer after the retries, -3 an answer to the request that cannot
// be decoded (or an error-status no agent sends), at once and without
// retries, -4 the request could not be sent. Whether the bindings that
// came fit the request is the engine's to check.
struct Outcome {
    int32_t status = 0;
    int32_t errorIndex = 0;
    std::vector<Binding> bindings;
};

// prepare runs at the flush, so that what a handler changes after issuing
// (a community set after the start) still applies; false withdraws the
// operation. complete runs once, when the answer is in or has failed.
using Prepare = std::function<bool(Request&)>;
using Complete = std::function<void(const Outcome&)>;

// Answers an operation id (never 0).
uint64_t submit(Prepare prepare, Complete complete);
// The operation's completion will not run; one not yet sent is withdrawn,
// one in flight frees its agent at once (its late answer is dropped).
void cancel(uint64_t operation);

// ---- Timers -----------------------------------------------------------------
// Runs fn at the process tick `due` (or at once when it has passed), from
// the message loop. Answers an id for cancelCall.
uint64_t callAt(uint32_t due, std::function<void()> fn);
void cancelCall(uint64_t id);
uint32_t now();

// ---- Delivery ---------------------------------------------------------------
// Posts msg to hwnd through the engine's queue. With a block, lParam is a
// pointer to a copy of it, valid while the window handles the message;
// else lParam is `value`. wanted is asked again just before delivery
// (stopped or deleted requests answer false); a window that is gone gets
// nothing.
void deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM value, std::vector<uint8_t> block,
             std::function<bool()> wanted);
// As above; fixup is given the block's final place just before delivery
// (a record that points into itself).
void deliver(HWND hwnd, UINT msg, WPARAM wParam, std::vector<uint8_t> block, std::function<bool()> wanted,
             std::function<void(uint8_t*)> fixup);

// ---- Host side ----------------------------------------------------------------
struct Counters {
    uint64_t sent = 0;        // datagrams, retries included
    uint64_t received = 0;
    uint64_t dropped = 0;     // datagrams that answered nothing in flight, or did not decode
    uint64_t timeouts = 0;    // operations that failed for want of an answer
    uint64_t delivered = 0;   // messages handed to windows
    uint64_t discarded = 0;   // messages whose window or request had gone
    uint64_t undecodable = 0; // answers to a request in flight whose body did not decode
    uint64_t walkLimits = 0;  // walks stopped at the WalkLimit setting
};
const Counters& counters();
// A walk was stopped at the WalkLimit setting (counted in walkLimits).
void countWalkLimit();
// With false, the message loop's idle pump does not wait for answers in
// flight (tests of time-outs move the manual clock instead).
void setWaitForAnswers(bool wait);
// Called when the engine's state is thrown away (its window destroyed at the
// end of a test session): the faces forget their classes and registrations.
void onReset(std::function<void()> hook);
// Throws away every operation, timer and queued message.
void reset();
// Trace line (when the Trace setting is on).
void trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace hubsnmp
