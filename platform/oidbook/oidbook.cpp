/*
 * Looks up nodes of a MIB tree in a record database and converts between dotted text, node names
 * and arrays of arcs. Lookups borrow the task opened last in this process, or open the data file
 * read-only for a single call. Records pass through one fixed byte layout, which also supplies the
 * key for searches by identifier. Opening puts a task on a shared list and closing takes it off,
 * so a task object must outlive the time between the two. The functions at the end offer the same
 * work with plain C types.
 */
#include "oidbook.h"

#include "profile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unordered_set>

namespace oidbook {
namespace {

// Low byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
void put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Tasks this process has open, the most recent last.
std::vector<VistaTask*>& openTasks() {
    // The pointers are borrowed from the callers of open. A task that goes away without close
    // would leave a dangling pointer for the next lookup.
    static std::vector<VistaTask*> tasks;
    return tasks;
}
std::string& chosenPath() {
    static std::string path;
    return path;
}

// A parent must stand before its children in the table, because seed uses the parent's record
// address when it creates the child.
struct SeedNode {
    const char* name;
    const char* oid;
    int parent; // index into the table, -1 for the root
};
// The nodes of the SMI, which no compilable module defines: the root
// "internet" and its well-known branches.
const SeedNode kSeed[] = {
    {"internet", "1.3.6.1", -1},      {"directory", "1.3.6.1.1", 0}, {"mgmt", "1.3.6.1.2", 0},
    {"experimental", "1.3.6.1.3", 0}, {"private", "1.3.6.1.4", 0},   {"enterprises", "1.3.6.1.4.1", 4},
};
constexpr int kSeedCount = sizeof kSeed / sizeof kSeed[0];

// Replaces the whole record at addr, so info must carry every field, not just the changed ones. It
// leaves that record current.
int writeAt(DB_ADDR addr, const MibInfo& info, VistaTask* task) {
    unsigned char buf[vista::kMibInfoSize];
    info.pack(buf);
    int s = d_crset(&addr, task, 0);
    return s ? s : d_recwrite(buf, task, 0);
}

// Works in three passes: create the records with their parent links, work out child and sibling
// links in memory, then write the records again. The links need addresses that exist only once the
// records have been created. The first nonzero status ends the work, and undoing it is left to the
// caller's transaction.
int seed(VistaTask* task) {
    MibInfo nodes[kSeedCount];
    DB_ADDR addr[kSeedCount] = {};
    for (int i = 0; i < kSeedCount; ++i) {
        nodes[i].setName(kSeed[i].name);
        nodes[i].setOid(std::string(kSeed[i].oid));
        if (kSeed[i].parent >= 0) {
            nodes[i].parent = addr[kSeed[i].parent];
            nodes[i].flags |= kFlagParent;
        }
        unsigned char buf[vista::kMibInfoSize];
        nodes[i].pack(buf);
        int s = d_fillnew(vista::MIB_INFO, buf, task, 0);
        // The new record is the current one at this point, which is the only moment its address
        // can be taken this simply.
        if (!s)
            s = d_crget(&addr[i], task, 0);
        if (!s && kSeed[i].parent >= 0) {
            // Connecting needs the parent as owner of the set and the child as current record. So
            // the current record moves to the parent, d_setor makes it the owner, and the current
            // record moves back to the child.
            DB_ADDR parent = addr[kSeed[i].parent];
            s = d_crset(&parent, task, 0);
            if (!s)
                s = d_setor(vista::SIBLINGS, task, 0);
            if (!s)
                s = d_crset(&addr[i], task, 0);
            if (!s)
                s = d_connect(vista::SIBLINGS, task, 0);
        }
        if (s)
            return s;
    }
    // Links: each parent's first child, and the chains of siblings in the
    // order of their last arcs (the table lists them in that order).
    for (int i = 0; i < kSeedCount; ++i) {
        int p = kSeed[i].parent;
        if (p < 0)
            continue;
        // Only the first child in table order gets here: "directory" for "internet", "enterprises"
        // for "private".
        if (!(nodes[p].flags & kFlagChild)) {
            nodes[p].flags |= kFlagChild;
            nodes[p].child = addr[i];
        }
        // The next entry with the same parent becomes the right neighbour, and the break keeps
        // later ones out. For "directory" (index 1) that is "mgmt" (index 2); "private" (index 4)
        // finds none, since "enterprises" has parent 4, not 0.
        for (int j = i + 1; j < kSeedCount; ++j) {
            if (kSeed[j].parent != p)
                continue;
            nodes[i].flags |= kFlagRight;
            nodes[i].right = addr[j];
            nodes[j].flags |= kFlagLeft;
            nodes[j].left = addr[i];
            break;
        }
    }
    for (int i = 0; i < kSeedCount; ++i)
        if (int s = writeAt(addr[i], nodes[i], task))
            return s;
    return 0;
}

int emptyDatabase(VistaTask* task) {
    // Deleting every record takes its memberships and segments along.
    for (;;) {
        // Each round asks for the first record again, as the one found before has been deleted.
        // S_NOTFOUND is the normal end, other statuses are errors.
        int s = d_recfrst(vista::MIB_INFO, task, 0);
        if (s == vista::S_NOTFOUND)
            break;
        if (s || (s = d_delete(task, 0)))
            return s;
    }
    // Takes the description records that are still there after the nodes are gone.
    for (;;) {
        int s = d_recfrst(vista::MIB_DESCRIPTION, task, 0);
        if (s == vista::S_NOTFOUND)
            return 0;
        if (s || (s = d_delete(task, 0)))
            return s;
    }
}

// Runs fn with the task to read from: the most recent open one, or the
// chosen or default database opened shared for this lookup only.
template <typename Fn>
bool withDatabase(Fn fn) {
    // The borrowed task stays open, but fn moves its current record and set owners. Code that uses
    // the same task must not count on them across a lookup.
    if (!openTasks().empty())
        return fn(openTasks().back());
    std::string path = chosenPath().empty() ? defaultDictionaryPath() : chosenPath();
    if (path.empty() || !isDictionary(path))
        return false;
    VistaTask task;
    // Opened through vista::open directly, so this short-lived task never enters the openTasks
    // list.
    if (vista::open(databaseFileOf(path).c_str(), vista::OpenMode::ReadOnly, &task) != 0)
        return false;
    bool ok = fn(&task);
    vista::close(&task);
    return ok;
}

bool readCurrent(VistaTask* task, Node& out) {
    unsigned char buf[vista::kMibInfoSize];
    if (d_recread(buf, task, 0) != 0)
        return false;
    MibInfo info;
    info.unpack(buf);
    out.oid = info.arcs();
    out.name = info.name;
    out.type = info.types;
    out.flags = info.flags;
    out.description.clear();
    // Walking the description segments makes each of them current, so the node's address is kept
    // to return to it. If the address or the set owner cannot be had, the node still counts as
    // read, with an empty description.
    DB_ADDR self = 0;
    if (d_crget(&self, task, 0) == 0 && d_setor(vista::DESCRIPTIONS, task, 0) == 0) {
        char seg[vista::kDescriptionSize];
        // forEachMember returns 0 when the callback stops it, so a failed read has to be carried
        // out in this variable.
        int readStatus = 0;
        int s = forEachMember(task, vista::DESCRIPTIONS, [&] {
            if ((readStatus = d_recread(seg, task, 0)) != 0)
                return false;
            // Ends the segment inside the buffer even if the stored bytes have no NUL, since +=
            // reads up to one.
            seg[vista::kDescriptionSize - 1] = 0;
            out.description += seg;
            return true;
        });
        d_crset(&self, task, 0);
        if (s != 0 || readStatus != 0)
            return false;
    }
    return true;
}

bool lookupName(VistaTask* task, const std::string& name, Node& out) {
    // Cut to 63 characters, just as setName cuts what it stores, so an overlong name still matches
    // its record.
    char key[64] = {};
    std::strncpy(key, name.c_str(), sizeof key - 1);
    if (VISTAKEYPREFIND(vista::NAME, task, 0) != 0 || d_keyfind(vista::NAME, key, task, 0) != 0)
        return false;
    return readCurrent(task, out);
}

bool lookupOid(VistaTask* task, const std::vector<uint32_t>& oid, Node& out) {
    // Refused here because setOid would silently cut a longer identifier and the search could then
    // find a different node.
    if (oid.empty() || oid.size() > kMaxArcs)
        return false;
    MibInfo info;
    info.setOid(oid);
    unsigned char buf[vista::kMibInfoSize];
    // The key is handed over as a packed record with the count and arcs at its start. setOid
    // zeroes the unused places, so equal identifiers give equal bytes.
    info.pack(buf);
    if (d_keyfind(vista::OID_CODE, buf, task, 0) != 0)
        return false;
    return readCurrent(task, out);
}

} // namespace

// Layout: 48 longs fill bytes 0 to 191, the name 192 to 255, four addresses 256 to 271 and three
// 16-bit fields 272 to 277. unpack must use the same offsets, and out needs at least 278 bytes.
void MibInfo::pack(unsigned char* out) const {
    for (int i = 0; i < kOidLongs; ++i)
        put32(out + 4 * i, static_cast<uint32_t>(oid[i]));
    std::memcpy(out + 192, name, 64);
    put32(out + 256, parent);
    put32(out + 260, child);
    put32(out + 264, left);
    put32(out + 268, right);
    put16(out + 272, flags);
    put16(out + 274, types);
    put16(out + 276, descriptionSize);
}

void MibInfo::unpack(const unsigned char* in) {
    for (int i = 0; i < kOidLongs; ++i)
        oid[i] = static_cast<int32_t>(get32(in + 4 * i));
    std::memcpy(name, in + 192, 64);
    // The stored name may fill all 64 bytes, so a NUL is forced before it is used as a string.
    name[63] = 0;
    parent = get32(in + 256);
    child = get32(in + 260);
    left = get32(in + 264);
    right = get32(in + 268);
    flags = get16(in + 272);
    types = get16(in + 274);
    descriptionSize = get16(in + 276);
}

std::vector<uint32_t> MibInfo::arcs() const {
    std::vector<uint32_t> out;
    int n = oid[0];
    // A count outside the array, as in a damaged record, gives an empty result instead of a read
    // past oid.
    if (n < 0 || n > kMaxArcs)
        return out;
    // The casts undo the signed storage: arc 4294967295 is kept as -1 and comes back whole.
    for (int i = 1; i <= n; ++i)
        out.push_back(static_cast<uint32_t>(oid[i]));
    return out;
}

std::string MibInfo::oidText() const { return oidToText(arcs()); }

bool MibInfo::setOid(const std::string& text) {
    std::vector<uint32_t> a;
    // Cleared before parsing, so a text that is refused leaves an identifier of zero arcs, not the
    // old one.
    std::memset(oid, 0, sizeof oid);
    if (!textToOid(text, a))
        return false;
    setOid(a);
    return true;
}

void MibInfo::setOid(const std::vector<uint32_t>& a) {
    std::memset(oid, 0, sizeof oid);
    // Extra arcs are dropped without a sign to the caller, so callers that care check the length
    // first.
    size_t n = std::min<size_t>(a.size(), kMaxArcs);
    oid[0] = static_cast<int32_t>(n);
    for (size_t i = 0; i < n; ++i)
        oid[i + 1] = static_cast<int32_t>(a[i]);
}

void MibInfo::setName(const std::string& text) {
    std::memset(name, 0, sizeof name);
    std::strncpy(name, text.c_str(), sizeof name - 1);
}

std::string oidToText(const std::vector<uint32_t>& arcs) {
    std::string out;
    // Large enough for a dot, ten digits and the NUL, 12 bytes in all.
    char buf[16];
    for (size_t i = 0; i < arcs.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? ".%u" : "%u", arcs[i]);
        out += buf;
    }
    return out;
}

// A dot stores the arc read so far, and the last arc is stored after the loop: "1.3.6" stores 1
// and 3 at the dots and 6 at the end. On failure out may hold the arcs read before the fault, so
// callers must go by the result.
bool textToOid(const std::string& text, std::vector<uint32_t>& out) {
    out.clear();
    uint64_t arc = 0;
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            arc = arc * 10 + static_cast<unsigned>(c - '0');
            // Tested after every digit, so arc is at most 32 bits wide before the multiplication
            // and cannot overflow its 64. 4294967295 passes, 4294967296 is refused.
            if (arc > 0xFFFFFFFFull)
                return false;
            digit = true;
        } else if (c == '.') {
            if (out.size() >= kMaxArcs)
                return false;
            out.push_back(static_cast<uint32_t>(arc));
            arc = 0;
        } else {
            return false;
        }
    }
    if (!digit || out.size() >= kMaxArcs)
        return false;
    out.push_back(static_cast<uint32_t>(arc));
    return true;
}

std::string databaseFileOf(const std::string& dictionaryPath) {
    size_t slash = dictionaryPath.find_last_of('/');
    size_t dot = dictionaryPath.find_last_of('.');
    // A dot before the last slash belongs to a directory: "a.b/mib" becomes "a.b/mib.d01", while
    // "a/mib.dbd" becomes "a/mib.d01".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return dictionaryPath + ".d01";
    return dictionaryPath.substr(0, dot) + ".d01";
}

bool isDictionary(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    char sig[6] = {};
    // A file that cannot be opened or has fewer than six bytes fails here and is no dictionary.
    if (!f.read(sig, sizeof sig))
        return false;
    return std::memcmp(sig, "V3.00\x1A", sizeof sig) == 0;
}

int open(const std::string& dictionaryPath, vista::OpenMode mode, bool initialise, VistaTask* task) {
    if (!task)
        return vista::S_INVALID;
    if (!isDictionary(dictionaryPath))
        return vista::S_IOERR;
    std::string data = databaseFileOf(dictionaryPath);
    int s = vista::open(data.c_str(), mode, task, initialise);
    if (s)
        return s;
    // Emptying and seeding share one transaction, so a failure in either aborts both instead of
    // leaving a half-built tree.
    if (initialise) {
        s = d_trbegin("INITIALISE", task, 0);
        if (!s && initialise)
            s = emptyDatabase(task);
        if (!s)
            s = seed(task);
        if (!s)
            s = d_trend(task, 0);
        else
            d_trabort(task, 0);
        if (s) {
            // Closed through vista::close because the task is not in openTasks yet; it is added
            // only when everything has succeeded.
            vista::close(task);
            return s;
        }
    }
    openTasks().push_back(task);
    return 0;
}

// Calls fn with each member of the set as current record. The result is 0 at the end of the set
// and also when fn returns false, so a callback that stops on an error must report it by other
// means.
int forEachMember(VistaTask* task, int set, const std::function<bool()>& fn) {
    std::unordered_set<DB_ADDR> seen;
    int s = d_findfm(set, task, 0);
    for (; s == 0; s = d_findnm(set, task, 0)) {
        DB_ADDR member = 0;
        if ((s = d_crget(&member, task, 0)) != 0)
            return s;
        // A damaged chain that leads back to an earlier member would otherwise keep this loop
        // going forever.
        if (!seen.insert(member).second) {
            vista::noteError("a member of a set comes round again");
            return vista::S_IOERR;
        }
        if (!fn())
            return 0;
    }
    return s == vista::S_EOS ? 0 : s;
}

void close(VistaTask* task) {
    auto& tasks = openTasks();
    // Taken off the list before it is closed, so that no lookup can pick a closed task.
    tasks.erase(std::remove(tasks.begin(), tasks.end(), task), tasks.end());
    vista::close(task);
}

// An empty path brings the default database back. An open task still takes precedence over either.
void setDatabasePath(const std::string& dictionaryPath) { chosenPath() = dictionaryPath; }

std::string defaultDictionaryPath() {
    std::string dir = defaultDataPath();
    // The empty path is passed on as it is, and withDatabase takes it to mean that there is no
    // database.
    if (dir.empty())
        return std::string();
    if (dir.back() != '/')
        dir += '/';
    return dir + "DBMIB.DBD";
}

bool findByName(const std::string& name, Node& out) {
    return withDatabase([&](VistaTask* t) { return lookupName(t, name, out); });
}

bool findByOid(const std::vector<uint32_t>& oid, Node& out) {
    return withDatabase([&](VistaTask* t) { return lookupOid(t, oid, out); });
}

bool children(const std::vector<uint32_t>& parent, std::vector<Node>& out) {
    out.clear();
    if (parent.empty() || parent.size() > kMaxArcs)
        return false;
    return withDatabase([&](VistaTask* t) {
        MibInfo info;
        info.setOid(parent);
        // Holds the search key first, then serves as the read buffer for each member.
        unsigned char buf[vista::kMibInfoSize];
        info.pack(buf);
        if (d_keyfind(vista::OID_CODE, buf, t, 0) != 0 || d_setor(vista::SIBLINGS, t, 0) != 0)
            return false;
        bool read = true;
        int s = forEachMember(t, vista::SIBLINGS, [&] {
            // Stops the walk and records the failure in one step, since forEachMember itself
            // returns 0 after a stop.
            if (d_recread(buf, t, 0) != 0)
                return read = false;
            MibInfo member;
            member.unpack(buf);
            Node node;
            node.oid = member.arcs();
            node.name = member.name;
            node.type = member.types;
            node.flags = member.flags;
            // Members without a usable identifier are left out; the sort below calls oid.back(),
            // which needs at least one arc.
            if (!node.oid.empty())
                out.push_back(std::move(node));
            return true;
        });
        if (s != 0 || !read)
            return false;
        // Siblings differ in their last arc, so comparing that alone puts them in identifier
        // order.
        std::sort(out.begin(), out.end(), [](const Node& a, const Node& b) { return a.oid.back() < b.oid.back(); });
        return true;
    });
}

bool nameToOid(const std::string& text, std::vector<uint32_t>& out) {
    out.clear();
    if (text.empty())
        return false;
    // A leading digit means a purely numeric identifier, which needs no database.
    if (text[0] >= '0' && text[0] <= '9')
        return textToOid(text, out);
    size_t dot = text.find('.');
    std::string name = text.substr(0, dot);
    std::vector<uint32_t> tail;
    // With the seeded nodes, "mgmt.1.5" splits into "mgmt" and 1.5 and gives 1.3.6.1.2.1.5. A
    // trailing dot, as in "mgmt.", leaves an empty tail and is refused.
    if (dot != std::string::npos && !textToOid(text.substr(dot + 1), tail))
        return false;
    Node node;
    if (!findByName(name, node))
        return false;
    if (node.oid.size() + tail.size() > kMaxArcs)
        return false;
    out = node.oid;
    out.insert(out.end(), tail.begin(), tail.end());
    return true;
}

bool oidToName(const std::vector<uint32_t>& oid, std::string& name, std::string& rest) {
    if (oid.empty() || oid.size() > kMaxArcs)
        return false;
    return withDatabase([&](VistaTask* t) {
        // Tries the longest prefix first, so the deepest known node wins. With just the seeded
        // nodes, 1.3.6.1.2.9 fails at six arcs, then matches "mgmt" at five and leaves "9" in
        // rest. An exact match leaves rest empty; without a match both outputs stay untouched.
        for (size_t n = oid.size(); n > 0; --n) {
            Node node;
            std::vector<uint32_t> prefix(oid.begin(), oid.begin() + static_cast<long>(n));
            if (lookupOid(t, prefix, node)) {
                name = node.name.substr(0, kMaxName);
                rest = oidToText(std::vector<uint32_t>(oid.begin() + static_cast<long>(n), oid.end()));
                return true;
            }
        }
        return false;
    });
}

} // namespace oidbook

int OIDBOOKOPENDB(const char* directory, const char* file, const char* program, const char* mode, int initialise,
                  VistaTask* task) {
    (void)program; // the caller's name; no lookup or message of ours uses it
    if (!file || !task)
        return vista::S_INVALID;
    std::string path = file;
    // A file that starts with a slash is an absolute path, and the directory is then ignored.
    if (directory && *directory && file[0] != '/') {
        path = directory;
        if (path.back() != '/')
            path += '/';
        path += file;
    }
    // Only the first letter of mode counts, in either case: x is exclusive, r read-only, and a
    // null or other text shared.
    vista::OpenMode m = vista::OpenMode::Shared;
    if (mode && (mode[0] == 'x' || mode[0] == 'X'))
        m = vista::OpenMode::Exclusive;
    else if (mode && (mode[0] == 'r' || mode[0] == 'R'))
        m = vista::OpenMode::ReadOnly;
    return oidbook::open(path, m, initialise != 0, task);
}

void OIDBOOKCLOSEDB(VistaTask* task) { oidbook::close(task); }

void OIDBOOKSETCALLBACK(vista::Callback callback, VistaTask* task) { vista::setCallback(task, callback); }

int16_t OIDBOOKOIDTOTEXT(char* text, const int32_t* oid) {
    if (!text)
        return 0;
    text[0] = 0;
    if (!oid || oid[0] <= 0 || oid[0] > 128)
        return 0;
    // Counts up to 128 are accepted, but no more than kMaxArcs arcs are converted.
    int n = oid[0] > oidbook::kMaxArcs ? oidbook::kMaxArcs : oid[0];
    std::vector<uint32_t> arcs;
    for (int i = 1; i <= n; ++i)
        arcs.push_back(static_cast<uint32_t>(oid[i]));
    std::string s = oidbook::oidToText(arcs);
    // The cut is by characters and may fall inside an arc. The caller's buffer needs kMaxText + 1
    // bytes.
    if (s.size() > oidbook::kMaxText)
        s.resize(oidbook::kMaxText);
    std::memcpy(text, s.c_str(), s.size() + 1);
    return static_cast<int16_t>(s.size());
}

int OIDBOOKTEXTTOOID(const char* text, int32_t* oid) {
    if (!oid)
        return 0;
    // The caller's array must have kOidLongs elements. It is zeroed before parsing, so a failure
    // leaves a count of 0 in the first one.
    std::memset(oid, 0, sizeof(int32_t) * oidbook::kOidLongs);
    std::vector<uint32_t> arcs;
    if (!text || !oidbook::textToOid(text, arcs))
        return 0;
    oid[0] = static_cast<int32_t>(arcs.size());
    for (size_t i = 0; i < arcs.size(); ++i)
        oid[i + 1] = static_cast<int32_t>(arcs[i]);
    return static_cast<int>(arcs.size());
}

int OIDBOOKTEXTTONAME(const char* text, char* name, char* rest) {
    std::vector<uint32_t> arcs;
    std::string n, r;
    if (!text || !oidbook::textToOid(text, arcs) || !oidbook::oidToName(arcs, n, r))
        return 0;
    // Either output may be null if it is not wanted. strncpy pads with zeros to its full count, so
    // the buffers need kMaxName + 1 and kMaxText + 1 bytes even for short results.
    if (name) {
        std::strncpy(name, n.c_str(), oidbook::kMaxName);
        name[oidbook::kMaxName] = 0;
    }
    if (rest) {
        std::strncpy(rest, r.c_str(), oidbook::kMaxText);
        rest[oidbook::kMaxText] = 0;
    }
    return 1;
}

int OIDBOOKNAMETOOID(int32_t* oid, const char* name) {
    if (!oid)
        return 0;
    std::memset(oid, 0, sizeof(int32_t) * oidbook::kOidLongs);
    std::vector<uint32_t> arcs;
    // nameToOid also takes dotted numbers, so both forms work here. The array is filled as in
    // OIDBOOKTEXTTOOID, the count first.
    if (!name || !oidbook::nameToOid(name, arcs))
        return 0;
    oid[0] = static_cast<int32_t>(arcs.size());
    for (size_t i = 0; i < arcs.size(); ++i)
        oid[i + 1] = static_cast<int32_t>(arcs[i]);
    return static_cast<int>(arcs.size());
}
