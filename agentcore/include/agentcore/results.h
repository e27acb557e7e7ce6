// The framework's result codes: 1 (or another positive value) is success,
// a negative code from -4000 to -4062 a failure.
#pragma once

#include <cstdint>

namespace agentcore::rc {

// Named int16_t results that let callers tell failure by sign, as CFBUFFER::ERROR_DETECTED does
// with its test for a status below zero. Comparing with OK alone would mistake other successes for
// failures: NVRAM::USABLE answers 2 when a refused file could now be read.
constexpr int16_t OK = 1;
constexpr int16_t TOO_BIG = -4000;
constexpr int16_t NO_MEMORY = -4001;
constexpr int16_t WRONG_TAG = -4002;
constexpr int16_t NULL_WITH_CONTENT = -4003;
// DECODE_TYPE_LENGTH fills its tag and length even when it answers this, so check the result
// before using them.
constexpr int16_t BAD_TAG_LENGTH = -4010;
constexpr int16_t TOO_MANY_OPEN = -4011;
constexpr int16_t END_OF_LIST = -4012;
constexpr int16_t NO_PDU = -4013;
constexpr int16_t NO_VALUE = -4014;
constexpr int16_t BUFFER_NO_MEMORY = -4015;
constexpr int16_t BUFFER_RANGE = -4017;
constexpr int16_t IP_PIECE = -4019;
constexpr int16_t OID_FULL = -4020;
constexpr int16_t OID_NO_MARK = -4021;
constexpr int16_t OID_NOTHING_BEFORE = -4022;
constexpr int16_t OID_NOTHING_AFTER = -4023;
constexpr int16_t OID_BAD_FORMAT = -4024;
constexpr int16_t OID_ARC_TOO_LARGE = -4025;
constexpr int16_t OID_BAD_INDEX = -4026;
constexpr int16_t TABLE_EMPTY_RANGE = -4027;
constexpr int16_t TABLE_BEYOND = -4028;
constexpr int16_t TABLE_NO_KEY = -4029;
constexpr int16_t TABLE_FULL = -4030;
constexpr int16_t NO_ROOM = -4032;
constexpr int16_t BAD_STATUS = -4033;
constexpr int16_t NOT_PROVIDED = -4034;
constexpr int16_t NULL_HANDLE = -4035;
constexpr int16_t CANNOT_REGISTER = -4036;
constexpr int16_t NO_SUCH_NAME = -4042;
constexpr int16_t BAD_INSTANCE = -4043;
constexpr int16_t BAD_VALUE = -4044;
// MO_TYPED::CHECK_SET answers this on a type mismatch; MO_SET itself converts the value without
// testing its type.
constexpr int16_t WRONG_TYPE = -4045;
constexpr int16_t NOT_WRITABLE = -4046;
constexpr int16_t NO_NODE_MEMORY = -4047;
constexpr int16_t INTERIOR_NODE = -4048;
constexpr int16_t LIST_VALIDATION = -4049;
constexpr int16_t NO_CHILD = -4050;
constexpr int16_t NO_SIBLING = -4051;
// Covers more than file trouble: KEY_RECORD answers it for a name its key cannot hold, and
// LOAD_STORE after putting a damaged file aside, when the store starts empty.
constexpr int16_t STORE_FAILURE = -4052;
constexpr int16_t STORED_TYPE = -4054;
constexpr int16_t NO_TRANSPORT = -4055;
constexpr int16_t DISCARDED = -4056;
constexpr int16_t TRAP_TOO_BIG = -4057;
constexpr int16_t TYPE_NOT_HELD = -4058;
constexpr int16_t TRANSPORT_FAILURE = -4059;
constexpr int16_t NOTHING_RECEIVED = -4060;
constexpr int16_t DATAGRAM_TOO_LONG = -4061;
// The store file is there but cannot be read: it is left as it is.
constexpr int16_t STORE_REFUSED = -4062;

}  // namespace agentcore::rc
