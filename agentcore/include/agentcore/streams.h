// The library's own text streams. An output stream collects what is
// inserted and, after every insertion, lets SPECIAL decide where it goes.
// The input stream has no source: extraction leaves its target unchanged.
#pragma once

#include <cstdint>

#include "agentcore/values.h"

namespace agentcore {

class IOS {
public:
    virtual ~IOS() = default;
    virtual int16_t SPECIAL() { return 1; }
    const CFSTRING& TEXT() const { return text_; }
    void CLEAR_TEXT() { text_.CLEAR(); }
    int16_t RADIX() const { return radix_; }
    void SET_RADIX(int16_t r) { radix_ = r; }

protected:
    void append(const char* bytes, int32_t count);
    CFSTRING text_;
    int16_t radix_ = 0;
};

class OSTREAM : public IOS {
public:
    OSTREAM& operator<<(char c);
    OSTREAM& operator<<(unsigned char c);
    OSTREAM& operator<<(const char* text);
    OSTREAM& operator<<(short v);
    OSTREAM& operator<<(unsigned short v);
    OSTREAM& operator<<(int v);
    OSTREAM& operator<<(unsigned int v);
    OSTREAM& operator<<(long v);
    OSTREAM& operator<<(unsigned long v);
    OSTREAM& operator<<(double v);
    OSTREAM& operator<<(float v);
    OSTREAM& operator<<(const OSTREAM& other);
    OSTREAM& operator<<(OSTREAM& (*manipulator)(OSTREAM&)) { return manipulator(*this); }
    OSTREAM& FLUSH() { return *this; }
    int16_t WIDTH(int16_t n) { return n; }
    char FILL(char c) { return c; }

private:
    OSTREAM& put(const char* bytes, int32_t count);
};

OSTREAM& HEX(OSTREAM& os);
OSTREAM& DEC(OSTREAM& os);

class ISTREAM : public IOS {
public:
    ISTREAM& operator>>(char*) { return *this; }
    ISTREAM& operator>>(unsigned char*) { return *this; }
    ISTREAM& operator>>(char&) { return *this; }
    ISTREAM& operator>>(unsigned char&) { return *this; }
    ISTREAM& operator>>(short&) { return *this; }
    ISTREAM& operator>>(int&) { return *this; }
    ISTREAM& operator>>(long&) { return *this; }
    ISTREAM& operator>>(unsigned short&) { return *this; }
    ISTREAM& operator>>(unsigned int&) { return *this; }
    ISTREAM& operator>>(unsigned long&) { return *this; }
    ISTREAM& operator>>(float&) { return *this; }
    ISTREAM& operator>>(double&) { return *this; }
    ISTREAM& operator>>(ISTREAM&) { return *this; }
    ISTREAM& operator>>(ISTREAM& (*manipulator)(ISTREAM&)) { return manipulator(*this); }
    // Reads one word of at most `width` characters; the library's stream
    // has no source, so there is never one.
    bool READ_WORD(CFSTRING& word, int16_t width);
    void SET_WIDTH(int16_t w) { width_ = w; }

private:
    int16_t width_ = 0;
};

// The width of the next word to be read: `is >> SETW(16) >> address`.
struct SETW {
    explicit SETW(int16_t w) : width(w) {}
    int16_t width;
};
ISTREAM& operator>>(ISTREAM& is, SETW w);

// Copies the collected text into a caller's character area after every
// insertion (cut at its size, no terminating zero).
class OSTRSTREAM : public OSTREAM {
public:
    OSTRSTREAM(char* area, int16_t size) : area_(area), size_(size) {}
    int16_t SPECIAL() override;

private:
    char* area_;
    int16_t size_;
};

}  // namespace agentcore
