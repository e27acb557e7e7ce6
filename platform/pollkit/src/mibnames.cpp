// Name resolution over the default MIB database, through OIDBOOK.
#include "mibnames.h"

#include <oidbook.h>

#include <map>

#include "snmpcore.h"

namespace hubsnmp {
namespace {

struct Entry {
    bool found = false;
    MibObject object;
};

std::map<std::string, Entry>& cache() {
    static std::map<std::string, Entry> c;
    return c;
}

// The TYPES codes of the MIB database.
Syntax syntaxOf(uint16_t type) {
    switch (type) {
    case 2:
        return Syntax::Integer;
    case 1:
    case 3:
        return Syntax::IpAddress;
    case 4:
        return Syntax::Counter;
    case 5:
        return Syntax::Gauge;
    case 6:
        return Syntax::TimeTicks;
    case 7:
    case 8:
        return Syntax::OctetString;
    case 11:
        return Syntax::ObjectId;
    default:
        return Syntax::Unknown;
    }
}

std::vector<std::string> split(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = name.find('.', start);
        parts.push_back(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            return parts;
        start = dot + 1;
    }
}

bool isPrefix(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    return a.size() < b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool lookUp(const std::string& name, MibObject& out) {
    std::vector<std::string> parts = split(name);
    for (const auto& p : parts)
        if (p.empty())
            return false;
    oidbook::Node leaf;
    if (!oidbook::findByName(parts.back(), leaf) || leaf.oid.empty())
        return false;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        oidbook::Node group;
        if (!oidbook::findByName(parts[i], group) || !isPrefix(group.oid, leaf.oid))
            return false;
    }
    out.oid = leaf.oid;
    out.syntax = syntaxOf(leaf.type);
    out.writable = (leaf.flags & oidbook::kFlagWrite) != 0;
    return true;
}

} // namespace

bool resolveName(const std::string& name, MibObject& out) {
    auto& c = cache();
    auto it = c.find(name);
    if (it == c.end()) {
        Entry e;
        e.found = lookUp(name, e.object);
        if (!e.found)
            trace("the MIB database holds no object \"%s\"", name.c_str());
        it = c.emplace(name, e).first;
    }
    if (!it->second.found)
        return false;
    out = it->second.object;
    return true;
}

void forgetNames() { cache().clear(); }

bool isNumeric(Syntax s) {
    return s == Syntax::Integer || s == Syntax::Counter || s == Syntax::Gauge || s == Syntax::TimeTicks;
}

} // namespace hubsnmp
