// What the simulated hub received, read back from its PDU record: each
// request's kind, community and bindings (identifier and value as the
// record writes them, "INTEGER:7"), and MIB names as the record's dotted
// identifiers.
#pragma once

#include <mibnames.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

struct Received {
    std::string kind;
    std::string community;
    std::vector<std::pair<std::string, std::string>> bindings;
};

// The requests received, in order (sets, gets and get-nexts alike).
inline std::vector<Received> receivedPdus(const std::string& record) {
    std::vector<Received> out;
    std::istringstream in(record);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string uptime, direction, peer, kind, community;
        words >> uptime >> direction >> peer >> kind >> community;
        if (direction != "received" || community.rfind("community=\"", 0) != 0)
            continue;
        Received p;
        p.kind = kind;
        p.community = community.substr(11, community.size() - 12);
        std::string word;
        words >> word >> word; // id=, error=
        while (words >> word) {
            size_t eq = word.find('=');
            if (eq != std::string::npos)
                p.bindings.emplace_back(word.substr(0, eq), word.substr(eq + 1));
        }
        out.push_back(p);
    }
    return out;
}

// The dotted identifier of a MIB object name, with `instance` (".2.1")
// after it; empty when the database lacks the name.
inline std::string oidOf(const std::string& name, const std::string& instance = {}) {
    hubsnmp::MibObject o;
    if (!hubsnmp::resolveName(name, o))
        return {};
    std::string out;
    for (uint32_t arc : o.oid)
        out += (out.empty() ? "" : ".") + std::to_string(arc);
    return out + instance;
}

} // namespace testkit
