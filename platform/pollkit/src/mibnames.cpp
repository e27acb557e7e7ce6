// Name resolution over the default MIB database, through OIDBOOK.
#include "mibnames.h"

#include <oidbook.h>

#include <unistd.h>

#include <map>

#include "snmpcore.h"

namespace hubsnmp {
namespace {

// One remembered answer. An entry with found false records a name the database lacks, so asking
// for it again costs no second search.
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
        // An object with an unlisted code still resolves. A poll then accepts whatever kind of
        // value comes for it, while SET refuses it.
        return Syntax::Unknown;
    }
}

// Empty pieces are kept: "a..b" gives "a", "" and "b", and an empty name gives one empty piece.
// lookUp turns such names down.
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

// A strict prefix: equal identifiers do not count, so a leaf cannot stand as its own group.
bool isPrefix(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    return a.size() < b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Other processes open the same database; an open that meets one of them
// setting up its connection is refused at once, so it is tried again for a
// moment rather than taken for a missing name.
constexpr int kOpenAttempts = 200;
// With 200 attempts the pauses add up to about one second, during which the calling thread is
// blocked.
constexpr useconds_t kOpenPauseUs = 5000;

// Holds the database open for one lookup. The destructor closes it on each way out of lookUp, and
// only when the open succeeded.
class OpenDatabase {
public:
    OpenDatabase() {
        std::string path = oidbook::defaultDictionaryPath();
        if (path.empty() || !oidbook::isDictionary(path))
            return;
        for (int i = 0; i < kOpenAttempts; ++i) {
            int rc = oidbook::open(path, vista::OpenMode::Shared, false, &task_);
            if (rc == vista::S_OKAY) {
                open_ = true;
                return;
            }
            // Only a lock refusal is worth another try; other errors end the attempts at once.
            if (rc != vista::S_LOCKED)
                return;
            usleep(kOpenPauseUs);
        }
    }
    ~OpenDatabase() {
        if (open_)
            oidbook::close(&task_);
    }
    bool ok() const { return open_; }

private:
    VistaTask task_;
    bool open_ = false;
};

// NoDatabase is kept apart from No because resolveName remembers a No but must not remember a
// failure to open.
enum class Found { Yes, No, NoDatabase };

Found lookUp(const std::string& name, MibObject& out) {
    OpenDatabase db;
    if (!db.ok()) {
        trace("the default MIB database cannot be opened");
        return Found::NoDatabase;
    }
    std::vector<std::string> parts = split(name);
    for (const auto& p : parts)
        if (p.empty())
            return Found::No;
    oidbook::Node leaf;
    if (!oidbook::findByName(parts.back(), leaf) || leaf.oid.empty())
        return Found::No;
    // Each group is checked against the leaf alone, not against its neighbours, so levels may be
    // left out of the path.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        oidbook::Node group;
        if (!oidbook::findByName(parts[i], group) || !isPrefix(group.oid, leaf.oid))
            return Found::No;
    }
    out.oid = leaf.oid;
    out.syntax = syntaxOf(leaf.type);
    out.writable = (leaf.flags & oidbook::kFlagWrite) != 0;
    return Found::Yes;
}

} // namespace

bool resolveName(const std::string& name, MibObject& out) {
    auto& c = cache();
    auto it = c.find(name);
    if (it == c.end()) {
        Entry e;
        Found f = lookUp(name, e.object);
        if (f == Found::NoDatabase)
            return false; // asked again next time
        // Hits and misses are both stored, and a miss is therefore traced once, until forgetNames
        // empties the cache.
        e.found = f == Found::Yes;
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
