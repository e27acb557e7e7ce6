// Byte buffers: CFBUFFER with its movable window and sticky status, and
// ASN1BUFFER, the BER buffer every message is decoded from and encoded into.
#pragma once

#include <cstdint>

#include "agentcore/memory.h"
#include "agentcore/results.h"

namespace agentcore {

class OSTREAM;

class CFBUFFER {
public:
    explicit CFBUFFER(uint16_t size);
    CFBUFFER(const CFBUFFER& other);
    CFBUFFER& operator=(const CFBUFFER& other);
    virtual ~CFBUFFER();

    uint8_t* GET_BUFFER() const { return begin_; }
    int16_t LENGTH() const { return length_; }
    int16_t RLENGTH() const { return static_cast<int16_t>(end_ - current_); }
    int16_t POSITION() const { return static_cast<int16_t>(current_ - begin_); }
    void RESET_PTR() { current_ = begin_; }
    void SET_PTR_TO_END() { current_ = end_; }
    int16_t AT_END_OF_BUFFER() const { return current_ == end_; }
    void SET_CURRENT_TO_BEGIN();
    void SET_CURRENT_TO_END();
    int16_t SET_LENGTH(int16_t n);
    void RESET_LENGTH();
    void RESET_ERROR() { status_ = 1; }
    int16_t ERROR_DETECTED() const { return status_ < 0; }
    int16_t STATUS() const { return status_; }
    void SET_STATUS(int16_t s) { status_ = s; }

    int16_t PUT(uint8_t byte);
    int16_t PUT_BACK(uint8_t byte);
    int16_t GET(char& byte);
    int16_t GET(uint8_t& byte);
    int16_t PEEK(char& byte) const;
    int16_t PEEK(uint8_t& byte) const;
    int16_t COPYIN(const void* bytes, uint16_t n);
    int16_t COPYBACK_IN(const void* bytes, uint16_t n);
    int16_t COPYOUT(void* destination, uint16_t n);

    void HEXDUMP(OSTREAM& os) const;

    // The read and write pointer, for the codec.
    uint8_t* CURRENT() const { return current_; }
    uint8_t* END() const { return end_; }
    void SET_CURRENT(uint8_t* p) { current_ = p; }

protected:
    void allocate(uint16_t size);
    void copyWindow(const CFBUFFER& other);
    int16_t fail();

    uint8_t* begin_ = nullptr;
    uint8_t* end_ = nullptr;
    uint8_t* current_ = nullptr;
    int16_t length_ = 0;
    uint8_t* base_ = nullptr;
    uint8_t* limit_ = nullptr;
    int16_t status_ = 1;
};

int16_t BUFCMP(const CFBUFFER& a, const CFBUFFER& b);
int16_t operator==(const CFBUFFER& a, const CFBUFFER& b);
int16_t operator!=(const CFBUFFER& a, const CFBUFFER& b);
int16_t operator>(const CFBUFFER& a, const CFBUFFER& b);
int16_t operator>=(const CFBUFFER& a, const CFBUFFER& b);
int16_t operator<(const CFBUFFER& a, const CFBUFFER& b);
int16_t operator<=(const CFBUFFER& a, const CFBUFFER& b);

class ASN1BUFFER : public CFBUFFER {
public:
    static constexpr int16_t MAX_OPEN = 8;
    // Strings of this many bytes or more do not decode from a buffer unless
    // its user sets another limit: the agent's own bound on what it takes.
    static constexpr uint16_t AGENT_STRING_LIMIT = 1000;

    explicit ASN1BUFFER(uint16_t size);
    ASN1BUFFER(const ASN1BUFFER& other);
    ASN1BUFFER& operator=(const ASN1BUFFER& other);
    ~ASN1BUFFER() override;

    // Reads a tag and a length; -4010 for an indefinite or over-long form or
    // a length beyond the data (the variables are filled all the same).
    int16_t DECODE_TYPE_LENGTH(uint16_t& tag, uint16_t& length);
    int16_t ENCODE_BEGIN();
    int16_t ENCODE_TYPE_LENGTH(uint16_t tag);
    // The tag at the current position, or 0 (no tag) at the end.
    int16_t ASN1_TYPE_CHECK() const;
    void MARK_PDU_TYPE() { pduMark_ = current_; }
    void MARK_PDU_ERROR() { errorMark_ = current_; }
    void SET_PDU_TYPE(uint16_t tag);
    void SET_PDU_ERROR(uint16_t value);
    const uint8_t* PDU_MARK() const { return pduMark_; }
    // The length from which an OCTET STRING or Opaque is too big to decode.
    uint16_t STRING_LIMIT() const { return stringLimit_; }
    void SET_STRING_LIMIT(uint16_t limit) { stringLimit_ = limit; }

    // Back to the state of a new buffer of its size (its bytes as they are),
    // so that one buffer serves one datagram after another.
    void RESET();

    // Fills the buffer with one datagram: the window becomes its bytes and
    // the current position its first byte. -4017 when it does not fit.
    int16_t FILL(const void* bytes, uint16_t n);
    // After an encode: the message lies from the current position to the end.
    const uint8_t* ENCODED() const { return current_; }
    uint16_t ENCODED_LENGTH() const { return static_cast<uint16_t>(end_ - current_); }

private:
    uint8_t* pduMark_ = nullptr;
    uint8_t* errorMark_ = nullptr;
    uint8_t** saved_ = nullptr;
    int16_t capacity_ = 0;
    int16_t count_ = 0;
    uint16_t stringLimit_ = AGENT_STRING_LIMIT;
};

}  // namespace agentcore
