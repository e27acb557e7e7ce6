// Values between SNMP bindings and TemplateValues (see packing.h).
#include "packing.h"

#include <algorithm>
#include <cstring>

namespace doric {
namespace {

using namespace agentcore;
using hubsnmp::isNumber;
using hubsnmp::numberOf;

const CFSTRING* bytesOf(const CFTV& v) {
    if (v.TYPE() == CFVT_STRING || v.TYPE() == CFVT_OPAQUE)
        return static_cast<const CFSTRING*>(v.VALUE());
    return nullptr;
}

// Packs one answered binding into its place; false when the value cannot
// be stored in the entry's syntax.
bool pack(const TemplateEntry& e, const hubsnmp::Binding& b, uint8_t* out) {
    switch (e.syntax) {
    case doric::kInteger:
    case doric::kTicks:
    case doric::kCounter: {
        if (!isNumber(b.value))
            return false;
        uint32_t n = numberOf(b.value);
        for (size_t i = 0; i < e.size; ++i)
            out[i] = static_cast<uint8_t>(n >> (8 * i));
        return true;
    }
    case doric::kIpAddress: {
        if (b.value.TYPE() == CFVT_IPADDRESS) {
            uint32_t a = *static_cast<const CFIPADDRESS*>(b.value.VALUE());
            uint8_t x[4] = {static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 8),
                            static_cast<uint8_t>(a)};
            std::memcpy(out, x, 4);
            return true;
        }
        const CFSTRING* s = bytesOf(b.value);
        if (!s || s->LENGTH() != 4)
            return false;
        std::memcpy(out, s->BYTES(), 4);
        return true;
    }
    case doric::kOctets:
    case doric::kText: {
        const CFSTRING* s = bytesOf(b.value);
        if (!s)
            return false;
        // A text always keeps its NUL; octets may fill their field.
        size_t room = e.syntax == doric::kText ? e.size - 1u : e.size;
        size_t n = std::min<size_t>(static_cast<size_t>(s->LENGTH()), room);
        if (n)
            std::memcpy(out, s->BYTES(), n);
        return true;
    }
    case doric::kOidTail: {
        // The last arcs of the identifier the agent named, one byte each.
        size_t n = std::min<size_t>(e.size, b.oid.size());
        out[0] = static_cast<uint8_t>(n);
        for (size_t i = 0; i < n; ++i)
            out[1 + i] = static_cast<uint8_t>(b.oid[b.oid.size() - n + i] & 0xFF);
        return true;
    }
    default:
        return false;
    }
}

// The value a set sends for one entry, from its place in the caller's block.
} // namespace

bool valueToSend(const TemplateEntry& e, const uint8_t* in, CFTV& out) {
    switch (e.syntax) {
    case doric::kInteger: {
        uint32_t n = 0;
        for (size_t i = 0; i < e.size; ++i)
            n |= uint32_t{in[i]} << (8 * i);
        out = CFTV(CFINTEGER(static_cast<int32_t>(n)));
        return true;
    }
    case doric::kTicks:
    case doric::kCounter: {
        uint32_t n;
        std::memcpy(&n, in, 4);
        out = e.syntax == doric::kTicks ? CFTV(CFTIMETICKS(n)) : CFTV(CFCOUNTER(n));
        return true;
    }
    case doric::kIpAddress:
        out = CFTV(CFIPADDRESS((uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8) | in[3]));
        return true;
    case doric::kOctets:
        out = CFTV(CFSTRING(in, static_cast<int16_t>(e.size)));
        return true;
    case doric::kText:
        out = CFTV(CFSTRING(in, static_cast<int16_t>(strnlen(reinterpret_cast<const char*>(in), e.size))));
        return true;
    default:
        return false; // an identifier tail cannot be set
    }
}

bool packAll(const RequestTemplate& t, const std::vector<hubsnmp::Binding>& bindings, std::vector<uint8_t>& block) {
    if (bindings.size() != t.entries.size())
        return false;
    block.assign(doric::valuesSize(t), 0);
    size_t offset = 0;
    for (size_t j = 0; j < t.entries.size(); ++j) {
        if (!pack(t.entries[j], bindings[j], block.data() + offset))
            return false;
        offset += doric::valueWidth(t.entries[j]);
    }
    return true;
}


} // namespace doric
