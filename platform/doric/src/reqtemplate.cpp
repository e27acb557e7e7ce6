// Reading request templates (see reqtemplate.h).
#include "reqtemplate.h"

#include <algorithm>
#include <cstring>

namespace doric {
namespace {

// Bounds that no template in use comes near; beyond them the bytes are not
// a template.
constexpr int kMaxArcs = 128;
constexpr int kMaxEntries = 120;
constexpr uint16_t kMaxSize = 1024;

class Reader {
public:
    Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    // Low byte first: E7 FD gives 0xFDE7, which is negative as int16_t; parseTemplate casts arcs
    // to uint16_t and gets 64999 back. Null bytes or a single byte left over count as the end.
    bool word(int16_t& out) {
        if (!bytes_ || pos_ + 2 > size_)
            return false;
        out = static_cast<int16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t pos_ = 0;
};

bool fail(std::string* why, const char* text) {
    if (why)
        *why = text;
    return false;
}

// The limits follow how pack and valueToSend use the size: an integer is shifted out of 32 bits, a
// text gives up one byte for its NUL and so needs at least one, and an identifier tail writes its
// count into a single byte.
bool sizeFits(int16_t syntax, uint16_t size) {
    switch (syntax) {
    case kInteger:
        return size >= 1 && size <= 4;
    case kTicks:
    case kCounter:
    case kIpAddress:
        return size == 4;
    case kOctets:
        return size <= kMaxSize;
    case kText:
        return size >= 1 && size <= kMaxSize;
    case kOidTail:
        return size <= 255;
    default:
        return false;
    }
}

} // namespace

// Reads the prefix count and arcs, the entry count, then per entry the tail count, tail arcs,
// syntax, size and, if the tail count was negative, the placeholders. out is cleared first and
// filled along the way, so after a false it may hold part of a template. Bytes after the last
// entry are not looked at.
bool parseTemplate(const uint8_t* bytes, size_t size, RequestTemplate& out, std::string* why) {
    out = RequestTemplate();
    Reader r(bytes, size);
    int16_t prefixCount = 0;
    if (!r.word(prefixCount) || prefixCount < 0 || prefixCount > kMaxArcs)
        return fail(why, "bad prefix count");
    for (int i = 0; i < prefixCount; ++i) {
        int16_t arc;
        if (!r.word(arc))
            return fail(why, "prefix past the end");
        out.prefix.push_back(static_cast<uint16_t>(arc));
    }
    int16_t entries = 0;
    if (!r.word(entries) || entries < 1 || entries > kMaxEntries)
        return fail(why, "bad entry count");
    for (int j = 0; j < entries; ++j) {
        TemplateEntry e;
        int16_t n = 0;
        if (!r.word(n) || n == 0 || n < -kMaxArcs || n > kMaxArcs)
            return fail(why, "bad tail count");
        // The sign is only a flag: -3 means three arcs with a placeholder list after the size, 3
        // means three arcs and no list.
        int tailLength = n < 0 ? -n : n;
        if (static_cast<int>(out.prefix.size()) + tailLength > kMaxArcs)
            return fail(why, "identifier too long");
        for (int i = 0; i < tailLength; ++i) {
            int16_t arc;
            if (!r.word(arc))
                return fail(why, "tail past the end");
            e.tail.push_back(static_cast<uint16_t>(arc));
        }
        int16_t syntax = 0, width = 0;
        if (!r.word(syntax) || !r.word(width))
            return fail(why, "entry past the end");
        if (!sizeFits(syntax, static_cast<uint16_t>(width)) || width < 0)
            return fail(why, "unknown syntax code or size");
        e.syntax = syntax;
        e.size = static_cast<uint16_t>(width);
        if (n < 0) {
            int16_t k = 0;
            if (!r.word(k) || k < 1 || k > tailLength)
                return fail(why, "bad placeholder count");
            for (int i = 0; i < k; ++i) {
                int16_t p;
                if (!r.word(p))
                    return fail(why, "placeholders past the end");
                // Placeholders count back from the end of the tail: with three arcs, -1 is the
                // last and -3 the first.
                if (p >= 0 || -p > tailLength)
                    return fail(why, "placeholder outside its tail");
                // The arc under a placeholder is an index into the caller's instance bytes, not
                // part of the name.
                if (e.tail[static_cast<size_t>(tailLength + p)] > 255)
                    return fail(why, "placeholder names no instance byte");
                e.placeholders.push_back(p);
            }
        }
        out.entries.push_back(std::move(e));
    }
    return true;
}

size_t valueWidth(const TemplateEntry& e) { return e.syntax == kOidTail ? e.size + 1u : e.size; }

size_t valuesSize(const RequestTemplate& t) {
    size_t n = 0;
    for (const auto& e : t.entries)
        n += valueWidth(e);
    return n;
}

// The highest index named by a placeholder, plus one: indexes 0 and 3 need four bytes, even if 1
// and 2 go unused.
size_t instanceBytesUsed(const RequestTemplate& t) {
    size_t used = 0;
    for (const auto& e : t.entries)
        for (int16_t p : e.placeholders)
            used = std::max<size_t>(used, e.tail[e.tail.size() - static_cast<size_t>(-p)] + 1u);
    return used;
}

// Tail {4, 1, 0} with placeholder -1 and instance {5, 2} becomes 4.1.5 after the prefix. The
// instance must hold at least instanceBytesUsed bytes; a null one puts 0 in the placeholders.
std::vector<uint32_t> entryOid(const RequestTemplate& t, size_t j, const uint8_t* instance) {
    const TemplateEntry& e = t.entries[j];
    std::vector<uint32_t> oid(t.prefix.begin(), t.prefix.end());
    std::vector<uint32_t> tail(e.tail.begin(), e.tail.end());
    for (int16_t p : e.placeholders) {
        size_t at = tail.size() - static_cast<size_t>(-p);
        uint16_t index = e.tail[at];
        tail[at] = instance ? instance[index] : 0;
    }
    oid.insert(oid.end(), tail.begin(), tail.end());
    return oid;
}

} // namespace doric
