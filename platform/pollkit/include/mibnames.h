// The engines' name resolver: MIB object names to identifiers and syntaxes,
// read from the default MIB database on first use (STARTDB plays no part).
// It takes leaf names ("etherStatsOctets"), dotted paths from a group down
// to the leaf ("rmon.hosts.hostTable.hostEntry.hostAddress") and
// group-qualified leaves ("commonP.portName"); every group named must lie
// above the leaf.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hubsnmp {

enum class Syntax { Unknown, Integer, Counter, Gauge, TimeTicks, OctetString, ObjectId, IpAddress };

struct MibObject {
    std::vector<uint32_t> oid;
    Syntax syntax = Syntax::Unknown;
    bool writable = false;
};

// False (and a trace line) for a name the database does not hold.
bool resolveName(const std::string& name, MibObject& out);
// Forgets what was looked up (a test that points the database elsewhere).
void forgetNames();

bool isNumeric(Syntax s);

} // namespace hubsnmp
