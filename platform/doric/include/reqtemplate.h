// The request template format: a prefix of arcs, then entries of a tail,
// a syntax code, a size and placeholder positions; and TemplateValues, the
// entries' values back to back in their sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace doric {

enum SyntaxCode : int16_t {
    kInteger = 0,
    kOctets = 1,
    kTicks = 3,
    kCounter = 4,
    kIpAddress = 6,
    kOidTail = 10,
    kText = 15,
};

struct TemplateEntry {
    std::vector<uint16_t> tail;
    int16_t syntax = 0;
    uint16_t size = 0;
    std::vector<int16_t> placeholders; // positions from the end of the tail
};

struct RequestTemplate {
    std::vector<uint16_t> prefix;
    std::vector<TemplateEntry> entries;
};

// Reads a template from its resource bytes; false (with why) when the bytes
// do not hold one: a count out of range, an entry past the end, a
// placeholder outside its tail, a syntax code or size the engine does not
// know. Padding after the last entry is ignored.
bool parseTemplate(const uint8_t* bytes, size_t size, RequestTemplate& out, std::string* why = nullptr);

// The width of an entry's value in TemplateValues (an identifier tail takes
// its size and a count byte), and of the whole block.
size_t valueWidth(const TemplateEntry& e);
size_t valuesSize(const RequestTemplate& t);
// How many instance bytes the template's placeholders read.
size_t instanceBytesUsed(const RequestTemplate& t);

// The identifier of entry j: prefix, tail, each placeholder arc replaced by
// the instance byte its stored arc names (0 when there is no instance).
std::vector<uint32_t> entryOid(const RequestTemplate& t, size_t j, const uint8_t* instance);

} // namespace doric
