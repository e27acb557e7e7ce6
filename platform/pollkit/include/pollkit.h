// POLLKIT, the named-request engine: comm classes holding a window's
// requests, each request a list of MIB objects (by name) and composite
// programs, polled once, every n seconds or continuously, its values
// posted to the receiver window as messages whose numbers the request
// chose. SNMP version 1 over UDP.
#pragma once

#include <windows.h>

#include <cstdint>

typedef uint32_t CommClass;

// The agent's address as windows hand it over: bytes 0-5 its physical
// address (zero where not known), bytes 6-9 its IPv4 address in network
// order.
#pragma pack(push, 1)
struct AgentAddress {
    uint8_t mac[6];
    uint8_t ip[4];
};
#pragma pack(pop)
static_assert(sizeof(AgentAddress) == 10, "AgentAddress is 10 bytes");

// What lParam of a value message points to, by the object's syntax:
// numbers one 32-bit value; strings (and IpAddress, four octets in network
// order) a 16-bit count and the bytes; object identifiers a 32-bit count
// and the subidentifiers; composites one double.
#pragma pack(push, 1)
struct AttributeValueString {
    uint16_t count;
    uint8_t bytes[1];
};
struct AttributeValueOid {
    uint32_t count;
    uint32_t subids[1];
};
#pragma pack(pop)

// End statuses of a request (lParam of its end message, and of a set's
// failure message).
constexpr int32_t POLLKIT_WALK_END = -1;      // a walk ran past its table
constexpr int32_t POLLKIT_NO_RESPONSE = -2;   // no answer after the retries
constexpr int32_t POLLKIT_BAD_REPLY = -3;     // an answer that cannot be used
constexpr int32_t POLLKIT_CANNOT_SEND = -4;   // the socket refused
constexpr int32_t POLLKIT_UNKNOWN_NAME = -5;  // an object the MIB database does not hold

extern "C" {

void STARTDB();
void STOPDB();

CommClass NEWCOMMCLSSTRUCT(HINSTANCE instance, const char* community, const AgentAddress* address);
CommClass NEWCOMMCLS(HINSTANCE instance, uint32_t ipv4AsStored, const char* community, const void* reserved);
void DELETECOMMCLS(CommClass cls);
void SETCOMMUNITYNAME(CommClass cls, const char* community);
void SETREQCOMMUNITYNAME(CommClass cls, uint16_t id, const char* community);
void SETREQUESTINSTANCE(CommClass cls, uint16_t id, uint16_t count, const uint32_t* subids, uint32_t qualifier);
void SETATTRIBUTEINSTANCE(CommClass cls, uint16_t id, uint16_t attr, uint16_t count, const uint32_t* subids,
                          uint32_t qualifier);
uint16_t STARTREQUEST(CommClass cls, uint16_t id, const char* name, uint16_t next);
uint16_t NEWREQUEST(CommClass cls, HWND receiver, uint16_t id, uint16_t* existed, const char* name, int16_t period,
                    uint16_t msgComplete, uint16_t msgValue, uint16_t msgOther, uint16_t msgEnd);
void ADDATTRIBUTE(CommClass cls, uint16_t id, uint16_t attr, const char* object, uint16_t flagA, uint16_t delta,
                  uint16_t count, const uint32_t* subids, uint32_t qualifier, uint16_t reserved = 0);
void ADDCOMPOSITATTRIBUTE(CommClass cls, uint16_t id, uint16_t attr, const uint16_t* program, uint16_t flagA,
                          uint16_t delta);
void SETREQUESTMODE(CommClass cls, uint16_t id, uint16_t flagA, uint16_t delta, uint16_t reserved = 0);
void SETATTRIBUTEMODE(CommClass cls, uint16_t id, uint16_t attr, uint16_t flagA, uint16_t delta,
                      uint16_t reserved = 0);
void STOPREQUEST(CommClass cls, uint16_t id);
void DELETEREQUEST(CommClass cls, uint16_t id);
// An integer passes the number itself (length ignored); a string a pointer
// and its byte count; an object identifier a pointer to its subidentifiers
// and their count; an IpAddress a 32-bit number whose bytes in memory are
// the four octets.
uint16_t SET(CommClass cls, HWND receiver, const char* object, uint16_t length, uintptr_t value, uint16_t count,
             const uint32_t* subids, uint16_t msgDone, uint16_t msgFailed, uint32_t reserved = 0);

} // extern "C"

namespace pollkit {
// How many STARTDB calls are not yet matched by STOPDB.
int databaseUsers();
} // namespace pollkit
