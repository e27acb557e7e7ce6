/*
 * Turns the simulated device's state into SNMP objects and takes sets back into it. Served builds
 * the groups in openOnce and resolves their names in the MIB database; attach adds the groups the
 * scenario calls for, closes the database and registers the groups whose family the device has.
 * Reads come in through GET_INSTANCE and MO_GET and are answered from a snapshot that each group's
 * collect builds; sets go through checkedSet to the group's own set, first to check, then to
 * apply. setRequestScope must run before a request is handled, since its scope and network decide
 * what the groups show.
 */
#include "served.h"

#include <oidbook.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include <unistd.h>

#include "agentcore/agent.h"

namespace hubsim {

using namespace agentcore;

namespace {

// The families and the repeater network of the request being answered, stored together by
// setRequestScope. They are shared by all groups and stay until the next call. Network 0 is the
// view of no single network, which sees every board.
uint32_t g_scope = SCOPE_ALL;
uint32_t g_network = 0;
// With 250 retries 20 ms apart, open waits about five seconds (250 x 20,000 microseconds), on top
// of the time the attempts themselves take, before it reports the fault.
constexpr int kOpenAttempts = 250;
constexpr useconds_t kOpenRetryMicroseconds = 20000;
// Whether g_task holds the MIB database open. openOnce sets it; open, attach and the destructor
// clear it after closing, so that each opening is closed once, however the start goes.
bool g_open = false;
VistaTask g_task;

// The syntax codes of the MIB database.
enum Syntax : uint16_t {
    // num picks the class a number is served in by these codes, and checkedSet the type of value a
    // set must carry.
    T_NETADDRESS = 1, T_INTEGER = 2, T_IPADDRESS = 3, T_COUNTER = 4, T_GAUGE = 5, T_TIMETICKS = 6,
    T_OCTETS = 7, T_DISPLAY = 8, T_OID = 11
};

// Longest text a DisplayString or an OwnerString may hold.
constexpr size_t kMaxDisplay = 255;
// Used for event descriptions and communities as well as owners: 127 characters are accepted, 128
// are refused with badValue.
constexpr size_t kMaxOwner = 127;

using Snapshot = std::map<Arcs, CFTV>;

// one(0) is the instance of a scalar, as in sysName.0; one(n) and two(a, b) are the usual indexes
// of table rows.
Arcs one(uint32_t a) { return Arcs{a}; }
Arcs two(uint32_t a, uint32_t b) { return Arcs{a, b}; }
// An octet-string index: its length, then its bytes.
void addOctets(Arcs& index, const std::string& bytes) {
    // The address 00-00-81-01-02-03 becomes the seven arcs 6.0.0.129.1.2.3. The loop takes the
    // bytes as unsigned, so that 0x81 gives the arc 129 and not a number extended from its sign.
    index.push_back(static_cast<uint32_t>(bytes.size()));
    for (unsigned char c : bytes)
        index.push_back(c);
}

// A string of fixed size (the token ring MacAddress, SIZE (6)) goes into an
// index as its bytes alone: the size is known from the type, so no length.
void addFixedOctets(Arcs& index, const std::string& bytes) {
    // The address 00-00-81-01-02-03 gives just the six arcs 0.0.129.1.2.3 here, with no leading 6.
    for (unsigned char c : bytes)
        index.push_back(c);
}

// An identifier counts as a prefix of itself, so callers that need something below it compare the
// sizes as well. The size test has to come first: std::equal would otherwise read past the end of
// a shorter arcs.
bool prefixOf(const Arcs& prefix, const Arcs& arcs) {
    return prefix.size() <= arcs.size() && std::equal(prefix.begin(), prefix.end(), arcs.begin());
}

// One served column. rest holds its arcs below the group's base; resolve fills it, the syntax and
// the access from the MIB database, and until then only the name is set.
struct Column {
    std::string name;
    Arcs rest;
    uint16_t type = 0;
    bool writable = false;
};

// One served subtree: a group of scalars or one table.
class Group : public MANAGEDOBJECT {
public:
    // From here on a column is known by its position in this list: collect and set use these
    // numbers, so a name added, removed or moved means that they must change with it.
    Group(const char* base, std::vector<const char*> columns, uint32_t scope) : baseName_(base), scope_(scope) {
        for (const char* c : columns)
            cols_.push_back(Column{c, {}, 0, false});
    }
    Group(std::string base, const std::vector<std::string>& columns, uint32_t scope)
        : baseName_(std::move(base)), scope_(scope) {
        for (const std::string& c : columns)
            cols_.push_back(Column{c, {}, 0, false});
    }
    // Only what attach registered is taken out again. A group whose family the device lacks was
    // never registered and has nothing to undo.
    ~Group() override {
        if (registered_)
            MULTIUNREG(oid(base_));
    }

    // Looks up the base and the columns in the MIB database, which must be open. A column has to
    // lie strictly below the base, and the first name that does not fit ends the search with a
    // message naming it.
    bool resolve(std::string& error) {
        oidbook::Node node;
        if (!oidbook::findByName(baseName_, node)) {
            error = "the MIB database has no " + baseName_;
            return false;
        }
        base_ = node.oid;
        for (Column& c : cols_) {
            if (!oidbook::findByName(c.name, node) || !prefixOf(base_, node.oid) || node.oid.size() == base_.size()) {
                error = "the MIB database has no " + c.name + " under " + baseName_;
                return false;
            }
            // For the base interfaces, 1.3.6.1.2.1.2, and the column ifDescr, 1.3.6.1.2.1.2.2.1.2,
            // the rest is 2.1.2. The keys of a snapshot are this rest followed by the row's index.
            c.rest.assign(node.oid.begin() + static_cast<long>(base_.size()), node.oid.end());
            c.type = node.type;
            c.writable = (node.flags & oidbook::kFlagWrite) != 0;
        }
        return true;
    }
    // Ties the group to its device and enters it in the agent. dev_ must be set before a read or
    // set can run, since snapshot and checkedSet use it without a test. When the place is taken,
    // registered_ stays false and the destructor leaves the base alone.
    bool attach(Device& d) {
        dev_ = &d;
        registered_ = MULTIREG(oid(base_), baseName_.c_str()) == 1;
        return registered_;
    }
    const Arcs& base() const { return base_; }
    const char* name() const { return baseName_.c_str(); }
    bool served() const { return registered_; }
    // The family the group belongs to: served only for the kinds that have it.
    uint32_t family() const { return scope_; }

    // The values of the group now, by their arcs below the base.
    const Snapshot& snapshot() {
        // Only a networked group's values depend on the request's network. The others use 0 here,
        // so that requests from different views do not make them collect again and again.
        uint32_t network = networked_ ? g_network : 0;
        // The cache stands until the device's generation, its hostile mode or the network view
        // changes, so a walk of a large table collects it once and not at each step. A change to
        // the device shows only when its generation moves as well.
        if (cacheGeneration_ != dev_->generation() || cacheHostile_ != dev_->hostile || cacheNetwork_ != network) {
            cache_.clear();
            collect(cache_);
            cacheGeneration_ = dev_->generation();
            cacheHostile_ = dev_->hostile;
            cacheNetwork_ = network;
        }
        return cache_;
    }

    // Settles which instance the next call is for. Kind 3 looks for the first instance after the
    // name and rewrites the name to it. Other kinds only keep the arcs in pending_, and a missing
    // instance is found out later, by MO_GET or the set.
    int16_t GET_INSTANCE(CFOID& name, int16_t kind) override {
        if (!(g_scope & scope_))
            return rc::NO_SUCH_NAME;
        // The arcs from POSITION on are taken as those below the registered base, the form in
        // which a snapshot keeps its keys.
        Arcs rest(name.ARCS() + name.POSITION(), name.ARCS() + name.LENGTH());
        if (kind != 3) {
            pending_ = rest;
            haveNext_ = false;
            return 1;
        }
        const Snapshot& s = snapshot();
        auto it = s.upper_bound(rest);
        if (it == s.end()) {
            // A hostile table walks back to its start, so that a manager
            // that does not check the order of a walk loops for ever.
            if (!(loops_ && dev_->hostile && !s.empty()))
                return rc::NO_SUCH_NAME;
            it = s.begin();
        }
        // The found key takes the place of the arcs asked for, so the answer carries the name of
        // the value it returns. When the key cannot be added to the name, the search ends as if
        // nothing followed.
        name.CUTOFF();
        if (name.ADD_IDS(static_cast<int16_t>(it->first.size()), it->first.data()) != 1)
            return rc::NO_SUCH_NAME;
        // Kept for the MO_GET that follows, which then needs no second lookup. The flag tells it
        // to use this value and not pending_.
        next_ = it->second;
        haveNext_ = true;
        return 1;
    }

    // Answers for the instance the last GET_INSTANCE settled on: the value a search found, which
    // is handed out once, or else a lookup of pending_. This is where a plain get of a missing
    // instance becomes noSuchName.
    int16_t MO_GET(CFTV& value) override {
        if (haveNext_) {
            haveNext_ = false;
            value = next_;
            return 1;
        }
        const Snapshot& s = snapshot();
        auto it = s.find(pending_);
        if (it == s.end())
            return rc::NO_SUCH_NAME;
        value = it->second;
        return 1;
    }

    // The check and the set run the same code and differ in the apply flag alone. A group that can
    // judge something only after the request's earlier bindings took effect leaves that test to
    // the applying pass, as ControlGroup does.
    int16_t CHECK_SET(const CFTV& value) override { return checkedSet(pending_, value, false); }
    int16_t MO_SET(const CFTV& value) override {
        int16_t r = checkedSet(pending_, value, true);
        // Called after the change and whatever the result, so that a snapshot made before the set
        // is not served after it.
        dev_->touch();
        return r;
    }
    void SAVE_UNDO(SETUNDO& undo) override;
    void APPLY_UNDO(SETUNDO& undo) override;

    // Reads one value by its arcs below the base and leaves pending_ and next_ alone, so that
    // sample and rowValue can use it while a request is being handled. It does not look at the
    // request's scope either.
    bool lookup(const Arcs& rest, CFTV& value) {
        const Snapshot& s = snapshot();
        auto it = s.find(rest);
        if (it == s.end())
            return false;
        value = it->second;
        return true;
    }

protected:
    // Puts the instances the group has now into the snapshot, keyed by column and index. The map
    // sorts them, so the rows may be put in whatever order is handy and a walk still goes in
    // SNMP's order.
    virtual void collect(Snapshot& s) = 0;
    // A set of column `col` at `index`, checked only (apply false) or done.
    virtual int16_t set(size_t col, const Arcs& index, const CFTV& value, bool apply) {
        (void)col, (void)index, (void)value, (void)apply;
        // The answer of the groups that take no sets, even for a column that the MIB database
        // marks as writable.
        return rc::NOT_WRITABLE;
    }

    Arcs key(size_t col, const Arcs& index) const {
        Arcs k = cols_[col].rest;
        k.insert(k.end(), index.begin(), index.end());
        return k;
    }
    // A number in the column's own syntax.
    void num(Snapshot& s, size_t col, const Arcs& index, int64_t v) {
        // Values come in as 64 bits and leave as 32. A counter wraps as SNMP counters do,
        // 4294967296 being served as 0, while a gauge stops at its ends, 0 and 4294967295.
        switch (cols_[col].type) {
        case T_COUNTER: s[key(col, index)] = CFTV(CFCOUNTER(static_cast<uint32_t>(v))); break;
        case T_GAUGE: s[key(col, index)] = CFTV(CFGAUGE(static_cast<uint32_t>(std::clamp<int64_t>(v, 0, UINT32_MAX)))); break;
        case T_TIMETICKS: s[key(col, index)] = CFTV(CFTIMETICKS(static_cast<uint32_t>(v))); break;
        case T_IPADDRESS:
        case T_NETADDRESS: s[key(col, index)] = CFTV(CFIPADDRESS(static_cast<uint32_t>(v))); break;
        default: s[key(col, index)] = CFTV(CFINTEGER(static_cast<int32_t>(v))); break;
        }
    }
    void text(Snapshot& s, size_t col, const Arcs& index, const std::string& t) {
        // Text beyond what a CFSTRING can hold is cut. The length is passed on its own because the
        // bytes may be an address or a mask with zeros in it, which must not end the string.
        size_t n = std::min<size_t>(t.size(), static_cast<size_t>(CFSTRING::MAX_LENGTH));
        s[key(col, index)] = CFTV(CFSTRING(t.data(), static_cast<int16_t>(n)));
    }
    void oidValue(Snapshot& s, size_t col, const Arcs& index, const Arcs& arcs) {
        // An empty identifier is served as 0.0, the usual null identifier, so that a column such
        // as ifSpecific, for which {} is passed, still has a value.
        s[key(col, index)] = CFTV(oid(arcs.empty() ? two(0, 0) : arcs));
    }
    static CFOID oid(const Arcs& arcs) {
        CFOID o;
        // Arcs beyond MAX_IDS are dropped, so the size passed on never exceeds what a CFOID holds.
        o.ADD_IDS(static_cast<int16_t>(std::min<size_t>(arcs.size(), CFOID::MAX_IDS)), arcs.data());
        return o;
    }

    // A board of another repeater network than the request's view is not
    // in a networked group's rows.
    bool visible(const Board& b) const { return !b.removed && (!networked_ || !g_network || b.network == g_network); }

    // Set by attach and not owned: the device must outlive the group's registration.
    Device* dev_ = nullptr;
    // Lets the walk of a hostile device start over at the end of this group. Only InterfacesGroup
    // sets it.
    bool loops_ = false;
    // Set by the constructors of the groups whose rows depend on the request's repeater network:
    // visible then filters the boards by it and snapshot keeps its cache by it.
    bool networked_ = false;
    std::vector<Column> cols_;

private:
    // Sets pass here before the group sees them. Scope, column, access, refused subtrees and the
    // type of the value are judged first, so the set methods convert the value without looking at
    // its type again. With no column matching, the name does not exist.
    int16_t checkedSet(const Arcs& rest, const CFTV& value, bool apply) {
        if (!(g_scope & scope_))
            return rc::NO_SUCH_NAME;
        for (size_t c = 0; c < cols_.size(); ++c) {
            // A name that stops at the column's own arcs has no instance, so it matches nothing
            // here and ends as noSuchName.
            if (!prefixOf(cols_[c].rest, rest) || rest.size() == cols_[c].rest.size())
                continue;
            if (!cols_[c].writable)
                return rc::NOT_WRITABLE;
            // The refused subtrees are full identifiers, so the base goes back in front of the
            // arcs before they are compared. The test holds for the check as well as the set, so a
            // refusal comes before the binding changes anything.
            Arcs full = base_;
            full.insert(full.end(), rest.begin(), rest.end());
            for (const Arcs& r : dev_->refused)
                if (prefixOf(r, full))
                    return rc::BAD_VALUE;
            int16_t want = CFVT_INTEGER;
            switch (cols_[c].type) {
            case T_OCTETS:
            case T_DISPLAY: want = CFVT_STRING; break;
            case T_OID: want = CFVT_OID; break;
            case T_IPADDRESS: want = CFVT_IPADDRESS; break;
            case T_COUNTER: want = CFVT_COUNTER; break;
            case T_GAUGE: want = CFVT_GAUGE; break;
            case T_TIMETICKS: want = CFVT_TIMETICKS; break;
            default: break;
            }
            if (value.GET_TYPE() != want)
                return rc::WRONG_TYPE;
            if (cols_[c].type == T_DISPLAY && static_cast<size_t>(CFSTRING(value).LENGTH()) > kMaxDisplay)
                return rc::BAD_VALUE;
            Arcs index(rest.begin() + static_cast<long>(cols_[c].rest.size()), rest.end());
            return set(c, index, value, apply);
        }
        return rc::NO_SUCH_NAME;
    }

    std::string baseName_;
    uint32_t scope_;
    Arcs base_;
    bool registered_ = false;
    // The last snapshot, with the generation, hostile mode and network it was collected for in the
    // three fields below.
    Snapshot cache_;
    uint64_t cacheGeneration_ = 0;
    bool cacheHostile_ = false;
    uint32_t cacheNetwork_ = 0;
    // What GET_INSTANCE leaves for the next call: the instance asked for, or the value a search
    // found together with its flag. A group therefore handles one binding at a time.
    Arcs pending_;
    CFTV next_;
    bool haveNext_ = false;
};

// The state before the set request in progress, kept once per request so
// that a refused binding puts every earlier one of the request back.
Device g_before;
// The set request that g_before was copied for, by the agent's own numbering of set requests.
uint32_t g_beforeGeneration = 0;

// Copies the whole device and not just the old value of one column, because a set can reach far
// beyond its column: deleting an event takes its logs, resetting a circuit changes its ports. Only
// the first binding of a request copies; the later ones find the generation noted and keep the
// state from before the first.
void Group::SAVE_UNDO(SETUNDO& undo) {
    undo.object = this;
    if (g_beforeGeneration != CURRENT_SET_GENERATION()) {
        g_before = *dev_;
        g_beforeGeneration = CURRENT_SET_GENERATION();
    }
}

// Puts the whole device back, so undoing one binding undoes the entire request, and more calls for
// the same request restore the same state again. Another generation means that no copy was taken
// for this request, and then nothing is restored.
void Group::APPLY_UNDO(SETUNDO&) {
    if (g_beforeGeneration != CURRENT_SET_GENERATION())
        return;
    dev_->restore(g_before);
}

int32_t integer(const CFTV& v) { return CFINTEGER(v); }
// The bytes are taken by their length and not up to a zero, so that addresses and port masks come
// through whole.
std::string bytes(const CFTV& v) {
    CFSTRING s(v);
    return std::string(s.TEXT(), static_cast<size_t>(s.LENGTH()));
}
Arcs arcsOf(const CFTV& v) {
    CFOID o(v);
    return Arcs(o.ARCS(), o.ARCS() + o.LENGTH());
}

// --- MIB-II --------------------------------------------------------------------

class SystemGroup : public Group {
public:
    SystemGroup()
        : Group("system", {"sysDescr", "sysObjectID", "sysUpTime", "sysContact", "sysName", "sysLocation", "sysServices"},
                SCOPE_MIB2) {}

protected:
    void collect(Snapshot& s) override {
        Device& d = *dev_;
        // The instance arc that all scalars share.
        const Arcs zero = one(0);
        std::string descr = d.sysDescr;
        Arcs objectId = d.sysObjectID;
        if (d.hostile) {
            // Longer than any field of a manager, and an identifier far
            // beyond the arcs a manager keeps.
            descr.resize(600, 'D');
            objectId = d.ifIndexBase;
            // Each added arc is its own position: a base of ten arcs is followed by 10, 11 and so
            // on up to 99, which makes 100 arcs in all.
            while (objectId.size() < 100)
                objectId.push_back(static_cast<uint32_t>(objectId.size()));
        }
        text(s, 0, zero, descr);
        oidValue(s, 1, zero, objectId);
        num(s, 2, zero, d.upTime());
        text(s, 3, zero, d.sysContact);
        text(s, 4, zero, d.hostile ? std::string(300, 'N') : d.sysName);
        text(s, 5, zero, d.sysLocation);
        num(s, 6, zero, d.sysServices);
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        if (index != one(0))
            return rc::NO_SUCH_NAME;
        // Columns 3 to 5, the contact, the name and the location, are the ones a set may change.
        // The pointer serves as the test as well: it stays null for the other columns, which are
        // then refused.
        std::string* field = col == 3 ? &dev_->sysContact : col == 4 ? &dev_->sysName : col == 5 ? &dev_->sysLocation : nullptr;
        if (!field)
            return rc::NOT_WRITABLE;
        if (apply)
            *field = bytes(v);
        return 1;
    }
};

class InterfacesGroup : public Group {
public:
    InterfacesGroup()
        : Group("interfaces",
                {"ifNumber", "ifIndex", "ifDescr", "ifType", "ifMtu", "ifSpeed", "ifPhysAddress", "ifAdminStatus",
                 "ifOperStatus", "ifLastChange", "ifInOctets", "ifInUcastPkts", "ifInNUcastPkts", "ifInDiscards",
                 "ifInErrors", "ifInUnknownProtos", "ifOutOctets", "ifOutUcastPkts", "ifOutNUcastPkts",
                 "ifOutDiscards", "ifOutErrors", "ifOutQLen", "ifSpecific"},
                SCOPE_MIB2) {
        // A hostile device's get-next past the last instance returns ifNumber again, the first
        // instance of the group.
        loops_ = true;
    }

protected:
    // arc goes into the name and ifIndex into the ifIndex column. They are passed apart so that a
    // hostile row can show -1 at the arc 4294967295; for a real interface both are the same
    // number.
    void row(Snapshot& s, uint32_t arc, int32_t ifIndex, const Interface& i, const std::string& mac) {
        const Counters& t = i.total;
        // MIB-II knows fewer counters than RMON: broadcasts and multicasts together make the
        // non-unicast packets, and the five kinds of damaged frames together make ifInErrors.
        uint64_t nonUnicast = t[C_BROADCAST] + t[C_MULTICAST];
        uint64_t errors = t[C_CRC] + t[C_UNDERSIZE] + t[C_OVERSIZE] + t[C_FRAGMENTS] + t[C_JABBERS];
        // values[c - 1] belongs to column c, as ifNumber is column 0 and no part of the row.
        // Columns 2 and 6 hold fillers that the loop skips, being texts put below. Unicast packets
        // stop at 0 where the subtraction would wrap, and ifOutErrors counts one for every 16
        // collisions: 40 collisions give 2.
        const int64_t values[] = {ifIndex, 0, i.type, i.mtu, i.speed, 0, i.adminStatus, i.operStatus, 0,
                                  static_cast<int64_t>(t[C_OCTETS]),
                                  static_cast<int64_t>(t[C_PKTS] > nonUnicast ? t[C_PKTS] - nonUnicast : 0),
                                  static_cast<int64_t>(nonUnicast), static_cast<int64_t>(t[C_DROPS]),
                                  static_cast<int64_t>(errors), 0, static_cast<int64_t>(t[C_OUT_OCTETS]),
                                  static_cast<int64_t>(t[C_OUT_PKTS]), 0, 0, static_cast<int64_t>(t[C_COLLISIONS] / 16),
                                  0};
        for (size_t c = 1; c < 22; ++c)
            if (c != 2 && c != 6)
                num(s, c, one(arc), values[c - 1]);
        text(s, 2, one(arc), i.descr);
        text(s, 6, one(arc), mac);
        oidValue(s, 22, one(arc), {});
    }
    void collect(Snapshot& s) override {
        Device& d = *dev_;
        num(s, 0, one(0), static_cast<int64_t>(d.interfaces.size()));
        for (size_t n = 0; n < d.interfaces.size(); ++n) {
            const Interface& i = d.interfaces[n];
            std::string mac = i.mac;
            // Physical addresses of no byte and of eight.
            if (d.hostile && n < 2)
                mac = n == 0 ? std::string() : i.mac + std::string("\x01\x02", 2);
            row(s, i.index, static_cast<int32_t>(i.index), i, mac);
        }
        if (d.hostile && !d.interfaces.empty()) {
            // Rows whose ifIndex a manager's tables cannot hold.
            const Interface& i = d.interfaces.front();
            // Row 0 sorts before the real rows and 4294967295 after them. Should the device have
            // an interface 8, this row 8 takes the place of its own.
            row(s, 0, 0, i, i.mac);
            row(s, 8, 8, i, i.mac);
            row(s, 0xFFFFFFFFu, -1, i, i.mac);
        }
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        // Only ifAdminStatus has an effect, but the interface is looked up first, so that a wrong
        // index gives noSuchName whatever the column.
        Interface* i = index.size() == 1 ? dev_->interfaceByIndex(index[0]) : nullptr;
        if (!i)
            return rc::NO_SUCH_NAME;
        if (col != 7)
            return rc::NOT_WRITABLE;
        int32_t status = integer(v);
        if (status < 1 || status > 3)
            return rc::BAD_VALUE;
        if (apply) {
            // The operational status follows at once: up (1) gives 1, down (2) and testing (3)
            // both give 2.
            i->adminStatus = status;
            i->operStatus = status == 1 ? 1 : 2;
        }
        return 1;
    }
};

// --- control tables ----------------------------------------------------------------

// A table whose rows a manager creates and deletes through their status
// column, with the life RMON gives it: createRequest makes an
// underCreation row with defaults, valid starts it once its parameters are
// complete, underCreation stops it for changes, invalid deletes it.
template <typename ROW>
class ControlGroup : public Group {
public:
    // ownerCol and statusCol are positions in columns. set handles these two itself and hands the
    // other columns to param.
    ControlGroup(const char* base, std::vector<const char*> columns, uint32_t scope, size_t ownerCol, size_t statusCol)
        : Group(base, std::move(columns), scope), ownerCol_(ownerCol), statusCol_(statusCol) {}

protected:
    // The device's own map, not a copy: what a set stores here is what the simulation and the
    // other groups work with.
    virtual std::map<uint32_t, ROW>& rows() = 0;
    // A parameter column: checked against the row, set when applying.
    virtual int16_t param(ROW& row, size_t col, const CFTV& v, bool apply) = 0;
    // Whether the row has what it needs to become valid.
    virtual bool ready(ROW& row) = 0;
    // Runs right after a row has become valid. Its counterpart deactivate runs before a valid row
    // goes back to underCreation and before a row is deleted, in that case whatever its status
    // was, so it has to cope with a row that was never started.
    virtual void activate(ROW& row) = 0;
    virtual void deactivate(ROW& row) { (void)row; }
    // A column that may change while the row is valid.
    virtual bool live(size_t col) const { (void)col; return false; }

    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        // Control rows are numbered from 1 to 65535. An index outside that can name no row, not
        // even one to be created.
        if (index.size() != 1 || index[0] < 1 || index[0] > 65535)
            return rc::NO_SUCH_NAME;
        auto& table = rows();
        auto it = table.find(index[0]);
        bool exists = it != table.end();
        // The status column takes its own way, since it alone can create a row without a
        // parameter, start it, stop it or delete it.
        if (col == statusCol_)
            return setStatus(table, index[0], integer(v), apply);
        // Counted before the new row is added: with a limit of 10 rows, the eleventh is refused.
        // Rows that exist can still be changed when the table is full.
        if (!exists && table.size() >= dev_->limits.controlRows)
            return rc::BAD_VALUE;
        // Stands in for a row that does not exist yet, so that param has something to judge and to
        // write to. A check throws it away; an applied set copies it into the table once the value
        // is accepted.
        ROW fresh;
        fresh.index = index[0];
        ROW& row = exists ? it->second : fresh;
        // Judged when applied: an earlier binding of the same request may
        // have taken the row back to underCreation.
        if (apply && row.status == VALID && col != ownerCol_ && !live(col))
            return rc::BAD_VALUE;
        int16_t r = 1;
        if (col == ownerCol_) {
            if (static_cast<size_t>(CFSTRING(v).LENGTH()) > kMaxOwner)
                return rc::BAD_VALUE;
            if (apply)
                row.owner = bytes(v);
        } else {
            r = param(row, col, v, apply);
        }
        // Setting a column of a row that does not exist creates it, as
        // createRequest would.
        if (r == 1 && apply && !exists) {
            // The row joins the table only after its first value was accepted, so that a refused
            // set leaves no empty row behind.
            fresh.status = UNDER_CREATION;
            table[index[0]] = fresh;
        }
        return r;
    }

private:
    // Moves a row through its life. createRequest is refused for a row that exists, setting the
    // status a row already has changes nothing, and createRequest itself is never stored, because
    // a new row starts as underCreation.
    int16_t setStatus(std::map<uint32_t, ROW>& table, uint32_t index, int32_t status, bool apply) {
        auto it = table.find(index);
        if (status < VALID || status > INVALID)
            return rc::BAD_VALUE;
        if (it == table.end()) {
            // Deleting a row that is not there succeeds, so a manager may clear an index without
            // asking first whether it is in use.
            if (status == INVALID)
                return 1;
            // valid may follow a createRequest of the same request; it is
            // judged when applied, against the row as it then is.
            if (status == VALID && !apply)
                return 1;
            // valid gets this far only when applied, with no row made by an earlier binding of the
            // request. What is left after this line is createRequest and underCreation, and both
            // make the row.
            if (status == VALID || table.size() >= dev_->limits.controlRows)
                return rc::BAD_VALUE;
            if (apply) {
                // A row made through its status alone has the defaults of its type and waits for
                // its parameters.
                ROW row;
                row.index = index;
                row.status = UNDER_CREATION;
                table[index] = row;
            }
            return 1;
        }
        ROW& row = it->second;
        switch (status) {
        case CREATE_REQUEST: return rc::BAD_VALUE;
        case VALID:
            // Completeness is judged when the request is applied, so that
            // the parameters may come in the same request as the status.
            if (!apply || row.status == VALID)
                return 1;
            // The status changes only once the row is complete; an incomplete row stays
            // underCreation.
            if (!ready(row))
                return rc::BAD_VALUE;
            row.status = VALID;
            activate(row);
            return 1;
        case UNDER_CREATION:
            // Stopping a row that is not running does nothing; only a valid one has something to
            // deactivate.
            if (apply && row.status == VALID) {
                deactivate(row);
                row.status = UNDER_CREATION;
            }
            return 1;
        default:
            if (apply) {
                // deactivate has to come first, for erase destroys the row it is given: an event's
                // logs, for one, are found by the row's index.
                deactivate(row);
                table.erase(it);
            }
            return 1;
        }
    }

    size_t ownerCol_;
    size_t statusCol_;
};

// A data source column: an interface's ifIndex instance.
int16_t sourceParam(Device& d, ControlRow& row, const CFTV& v, bool apply, int kind) {
    // The interface is looked up at the check already, so a row is never pointed at an identifier
    // that names no interface of the device.
    Arcs source = arcsOf(v);
    Interface* itf = d.interfaceOfSource(source);
    // kind 1: Ethernet only, 2: token ring only, 0: any.
    if (!itf || (kind == 1 && itf->tokenRing()) || (kind == 2 && !itf->tokenRing()))
        return rc::BAD_VALUE;
    if (apply)
        row.source = source;
    return 1;
}

// The bounds are inclusive, and a refused value leaves the field as it was. Callers that have more
// to do than store the number pass a local field with apply true and act on the result themselves.
int16_t rangeParam(int32_t& field, const CFTV& v, int32_t lo, int32_t hi, bool apply) {
    int32_t n = integer(v);
    if (n < lo || n > hi)
        return rc::BAD_VALUE;
    if (apply)
        field = n;
    return 1;
}

// --- statistics ------------------------------------------------------------------------

class StatsGroup : public ControlGroup<StatsRow> {
public:
    enum Kind { ETHERNET, RING_MAC, RING_DATA };
    // The index and source columns, the drop events, the counters of
    // `counters`, then owner and status.
    StatsGroup(const char* base, std::vector<const char*> columns, Kind kind, std::vector<int> counters)
        : ControlGroup(base, columns, SCOPE_PROBE, columns.size() - 2, columns.size() - 1), kind_(kind),
          counters_(std::move(counters)) {
        // The drop events stand first in the three tables but are not in the lists that openOnce
        // passes, so they are put in front here. Column c + 2 then shows counters_[c].
        counters_.insert(counters_.begin(), C_DROPS);
    }

protected:
    std::map<uint32_t, StatsRow>& rows() override {
        // The three kinds have rows of their own in the device, so the same index may be used in
        // each of the tables.
        return kind_ == ETHERNET ? dev_->etherStats : kind_ == RING_MAC ? dev_->tokenRingStats : dev_->tokenRingPStats;
    }
    void collect(Snapshot& s) override {
        for (const auto& [index, row] : rows()) {
            Interface* itf = dev_->interfaceOfSource(row.source);
            num(s, 0, one(index), index);
            oidValue(s, 1, one(index), row.source);
            for (size_t c = 0; c < counters_.size(); ++c) {
                int counter = counters_[c];
                // Shows what was counted since the row's base was noted: a total of 1500 over a
                // base of 1200 gives 300. A row that is not valid, or whose interface is not
                // found, shows 0.
                num(s, c + 2, one(index),
                    row.status == VALID && itf ? static_cast<int64_t>(itf->total[counter] - row.base[counter]) : 0);
            }
            text(s, cols_.size() - 2, one(index), row.owner);
            num(s, cols_.size() - 1, one(index), row.status);
        }
    }
    int16_t param(StatsRow& row, size_t col, const CFTV& v, bool apply) override {
        if (col != 1)
            return rc::NOT_WRITABLE;
        // The Ethernet table takes Ethernet interfaces only, and both ring tables take token ring
        // interfaces only.
        return sourceParam(*dev_, row, v, apply, kind_ == ETHERNET ? 1 : 2);
    }
    bool ready(StatsRow& row) override { return dev_->interfaceOfSource(row.source) != nullptr; }
    void activate(StatsRow& row) override { dev_->activateStats(row); }

private:
    Kind kind_;
    std::vector<int> counters_;
};

// --- history ----------------------------------------------------------------------------------

class HistoryControlGroup : public ControlGroup<HistoryRow> {
public:
    HistoryControlGroup()
        : ControlGroup("historyControlEntry",
                       {"historyControlIndex", "historyControlDataSource", "historyControlBucketsRequested",
                        "historyControlBucketsGranted", "historyControlInterval", "historyControlOwner",
                        "historyControlStatus"},
                       SCOPE_PROBE, 5, 6) {}

protected:
    std::map<uint32_t, HistoryRow>& rows() override { return dev_->history; }
    void collect(Snapshot& s) override {
        for (const auto& [index, row] : rows()) {
            Arcs i = one(index);
            num(s, 0, i, index);
            oidValue(s, 1, i, row.source);
            num(s, 2, i, row.requested);
            // Before the row is valid this is what it could get, the request cut to the device's
            // limit: with a limit of 50 buckets, a request for 200 shows 50.
            num(s, 3, i, row.status == VALID ? row.granted : std::min(row.requested, dev_->limits.buckets));
            num(s, 4, i, row.interval);
            text(s, 5, i, row.owner);
            num(s, 6, i, row.status);
        }
    }
    int16_t param(HistoryRow& row, size_t col, const CFTV& v, bool apply) override {
        // The granted buckets, column 3, have no case here, because the device decides that
        // number.
        switch (col) {
        case 1: return sourceParam(*dev_, row, v, apply, 0);
        case 2: return rangeParam(row.requested, v, 1, 65535, apply);
        case 4: return rangeParam(row.interval, v, 1, 3600, apply);
        default: return rc::NOT_WRITABLE;
        }
    }
    bool ready(HistoryRow& row) override { return dev_->interfaceOfSource(row.source) != nullptr; }
    void activate(HistoryRow& row) override { dev_->activateHistory(row); }
    // A row that is stopped loses its samples, so that one started again shows nothing from before
    // the change.
    void deactivate(HistoryRow& row) override { row.buckets.clear(); }
};

// The buckets of the history rows on one kind of interface: the index,
// sample index and interval start columns, then the counters of `counters`,
// then, when `extra`, the utilization (Ethernet) or the active stations.
class HistoryGroup : public Group {
public:
    HistoryGroup(const char* base, std::vector<const char*> columns, bool tokenRing, std::vector<int> counters,
                 bool extra = true)
        : Group(base, std::move(columns), SCOPE_PROBE), tokenRing_(tokenRing), counters_(std::move(counters)),
          extra_(extra) {}

protected:
    void collect(Snapshot& s) override {
        // All history rows are in one map, whatever their interface. Each table picks out those on
        // its kind of interface, so the two ring tables show the same buckets with different
        // counters.
        for (const auto& [index, row] : dev_->history) {
            Interface* itf = dev_->interfaceOfSource(row.source);
            if (!itf || itf->tokenRing() != tokenRing_)
                continue;
            // Counted once for the row from the stations now present, so all its buckets show the
            // same number.
            uint32_t stations = 0;
            for (const Station& st : dev_->stations)
                stations += st.ifIndex == itf->index && st.present ? 1 : 0;
            for (const Bucket& b : row.buckets) {
                // The index is the control row and then the sample number, so a walk goes through
                // one row's samples from the lowest number up.
                Arcs i = two(index, b.sample);
                num(s, 0, i, index);
                num(s, 1, i, b.sample);
                num(s, 2, i, b.start);
                for (size_t c = 0; c < counters_.size(); ++c)
                    num(s, c + 3, i, static_cast<int64_t>(b.delta[counters_[c]]));
                if (extra_)
                    num(s, cols_.size() - 1, i, tokenRing_ ? stations : b.utilization);
            }
        }
    }

private:
    bool tokenRing_;
    std::vector<int> counters_;
    bool extra_;
};

// --- alarms and events ----------------------------------------------------------------------------

class AlarmGroup : public ControlGroup<AlarmRow> {
public:
    // The sampler reads a variable's present value as a number and returns false when it cannot.
    // openOnce passes Served::sample, so an alarm can watch objects of these groups as well as
    // others in the agent.
    explicit AlarmGroup(std::function<bool(const Arcs&, int64_t&)> sampler)
        : ControlGroup("alarmEntry",
                       {"alarmIndex", "alarmInterval", "alarmVariable", "alarmSampleType", "alarmValue",
                        "alarmStartupAlarm", "alarmRisingThreshold", "alarmFallingThreshold",
                        "alarmRisingEventIndex", "alarmFallingEventIndex", "alarmOwner", "alarmStatus"},
                       SCOPE_PROBE, 10, 11),
          sampler_(std::move(sampler)) {}

protected:
    std::map<uint32_t, AlarmRow>& rows() override { return dev_->alarms; }
    void collect(Snapshot& s) override {
        for (const auto& [index, row] : rows()) {
            Arcs i = one(index);
            // The third number only fills the place of alarmVariable, which is an identifier and
            // is put separately. A servedIndex that is not negative is shown in place of the real
            // index, so alarmIndex can then differ from the arc in its own name.
            const int64_t values[] = {row.servedIndex < 0 ? int64_t{index} : row.servedIndex, row.interval, 0,
                                      row.sampleType, row.value, row.startup,
                                      row.rising, row.falling, row.risingEvent, row.fallingEvent};
            for (size_t c = 0; c < 10; ++c)
                if (c != 2)
                    num(s, c, i, values[c]);
            // Lengthened on a copy, so that the alarm itself goes on watching its real variable.
            Arcs variable = row.variable;
            // An identifier longer than any a manager keeps for a variable.
            while (dev_->hostile && variable.size() < 90)
                variable.push_back(static_cast<uint32_t>(variable.size()));
            oidValue(s, 2, i, variable);
            text(s, 10, i, dev_->hostile ? std::string(200, 'O') : row.owner);
            num(s, 11, i, row.status);
        }
    }
    int16_t param(AlarmRow& row, size_t col, const CFTV& v, bool apply) override {
        switch (col) {
        case 1: return rangeParam(row.interval, v, 1, INT32_MAX, apply);
        case 2: {
            // Only a variable that samples as a number can be watched.
            int64_t sample = 0;
            Arcs variable = arcsOf(v);
            if (!sampler_(variable, sample))
                return rc::BAD_VALUE;
            if (apply)
                row.variable = variable;
            return 1;
        }
        case 3: return rangeParam(row.sampleType, v, 1, 2, apply);
        case 5: return rangeParam(row.startup, v, 1, 3, apply);
        case 6: return rangeParam(row.rising, v, INT32_MIN, INT32_MAX, apply);
        case 7: return rangeParam(row.falling, v, INT32_MIN, INT32_MAX, apply);
        // Event 0 is accepted: in RMON it means that crossing the threshold causes no event.
        case 8: return rangeParam(row.risingEvent, v, 0, 65535, apply);
        case 9: return rangeParam(row.fallingEvent, v, 0, 65535, apply);
        default: return rc::NOT_WRITABLE;
        }
    }
    bool ready(AlarmRow& row) override {
        int64_t sample = 0;
        // The variable is sampled once more because it may have gone since it was set: an alarm on
        // a row that was deleted in the meantime cannot start.
        return row.interval > 0 && !row.variable.empty() && sampler_(row.variable, sample);
    }
    void activate(AlarmRow& row) override { dev_->activateAlarm(row); }

private:
    std::function<bool(const Arcs&, int64_t&)> sampler_;
};

class EventGroup : public ControlGroup<EventRow> {
public:
    EventGroup()
        : ControlGroup("eventEntry",
                       {"eventIndex", "eventDescription", "eventType", "eventCommunity", "eventLastTimeSent",
                        "eventOwner", "eventStatus"},
                       SCOPE_PROBE, 5, 6) {}

protected:
    std::map<uint32_t, EventRow>& rows() override { return dev_->events; }
    void collect(Snapshot& s) override {
        for (const auto& [index, row] : rows()) {
            Arcs i = one(index);
            // As with alarms, a servedIndex that is not negative replaces the real index in the
            // value but not in the name.
            num(s, 0, i, row.servedIndex < 0 ? int64_t{index} : row.servedIndex);
            text(s, 1, i, dev_->hostile ? std::string(300, 'E') : row.descr);
            num(s, 2, i, row.type);
            text(s, 3, i, row.community);
            num(s, 4, i, row.lastTimeSent);
            text(s, 5, i, row.owner);
            num(s, 6, i, row.status);
        }
    }
    int16_t param(EventRow& row, size_t col, const CFTV& v, bool apply) override {
        switch (col) {
        case 1:
        case 3: {
            // The description and the community share this case and its limit of 127 characters;
            // only the field that is written differs.
            if (static_cast<size_t>(CFSTRING(v).LENGTH()) > kMaxOwner)
                return rc::BAD_VALUE;
            if (apply)
                (col == 1 ? row.descr : row.community) = bytes(v);
            return 1;
        }
        // In RMON's numbering: none, log, trap, log and trap.
        case 2: return rangeParam(row.type, v, 1, 4, apply);
        default: return rc::NOT_WRITABLE;
        }
    }
    // No column is required, since the defaults already make a usable event.
    bool ready(EventRow&) override { return true; }
    void activate(EventRow&) override {}
    // An event's log goes with it.
    void deactivate(EventRow& row) override { dev_->deleteLogs(row.index); }
};

class LogGroup : public Group {
public:
    LogGroup() : Group("logEntry", {"logEventIndex", "logIndex", "logTime", "logDescription"}, SCOPE_PROBE) {}

protected:
    void collect(Snapshot& s) override {
        for (const auto& [key, row] : dev_->logs) {
            // The log map is keyed by the event and the number of the entry, which are the two
            // arcs of the table's index.
            Arcs i = two(key.first, key.second);
            num(s, 0, i, row.event);
            num(s, 1, i, row.index);
            num(s, 2, i, row.time);
            text(s, 3, i, row.descr);
        }
    }
};

// --- hosts, top N, matrix ---------------------------------------------------------------------------

// The host and matrix control rows: the same columns, told apart by the
// size of their tables. A hostile device gives every row an owner longer
// than any manager keeps, and serves one more row after the last, whose
// data source is longer than any manager keeps.
template <typename ROW>
class CollectorControlGroup : public ControlGroup<ROW> {
public:
    using ControlGroup<ROW>::ControlGroup;

protected:
    // The size of the row's table for the count of its interface's hosts.
    virtual int64_t tableSize(size_t hosts) const = 0;

    void collect(Snapshot& s) override {
        // The base class depends on the template parameter, so its members have to be named
        // through this-> here and below for the compiler to find them.
        Device& d = *this->dev_;
        uint32_t last = 0;
        for (const auto& [index, row] : this->rows()) {
            Interface* itf = d.interfaceOfSource(row.source);
            // positions of the hosts on the row's interface are counted only for a valid row; one
            // still being set up shows the table size for no hosts.
            size_t hosts = row.status == VALID && itf ? d.hostsOf(itf->index).size() : 0;
            put(s, index, row.source, tableSize(hosts), row.lastDeleteTime, row.owner, row.status);
            last = index;
        }
        // The extra row needs an index after the last real one that is still in the range of
        // control rows, so it is left out when 65535 is taken.
        if (d.hostile && last < 65535) {
            // Begins as the ifIndex of interface 1, which is a usable source, and goes on with
            // ones up to 60 arcs.
            Arcs source = {1, 3, 6, 1, 2, 1, 2, 2, 1, 1};
            while (source.size() < 60)
                source.push_back(1);
            put(s, last + 1, source, 0, 0, "", VALID);
        }
    }
    int16_t param(ROW& row, size_t col, const CFTV& v, bool apply) override {
        // The data source is the only parameter. The owner and the status never come here, and the
        // size and the last delete time belong to the device.
        return col == 1 ? sourceParam(*this->dev_, row, v, apply, 0) : rc::NOT_WRITABLE;
    }
    bool ready(ROW& row) override { return this->dev_->interfaceOfSource(row.source) != nullptr; }

private:
    // Writes the six columns that both tables have in the same order, which is why the two
    // constructors must list their names alike.
    void put(Snapshot& s, uint32_t index, const Arcs& source, int64_t size, int64_t lastDelete,
             const std::string& owner, int64_t status) {
        Arcs i = one(index);
        this->num(s, 0, i, index);
        this->oidValue(s, 1, i, source);
        this->num(s, 2, i, size);
        this->num(s, 3, i, lastDelete);
        this->text(s, 4, i, this->dev_->hostile ? std::string(300, 'O') : owner);
        this->num(s, 5, i, status);
    }
};

class HostControlGroup : public CollectorControlGroup<HostControlRow> {
public:
    HostControlGroup()
        : CollectorControlGroup("hostControlEntry",
                                {"hostControlIndex", "hostControlDataSource", "hostControlTableSize",
                                 "hostControlLastDeleteTime", "hostControlOwner", "hostControlStatus"},
                                SCOPE_COLLECTOR, 4, 5) {}

protected:
    std::map<uint32_t, HostControlRow>& rows() override { return dev_->hostControl; }
    // The host table has one row for each host of the interface.
    int64_t tableSize(size_t hosts) const override { return static_cast<int64_t>(hosts); }
    void activate(HostControlRow& row) override { dev_->activateHostControl(row); }
};

// The matrix control rows, kept by the device.
class MatrixControlGroup : public CollectorControlGroup<MatrixControlRow> {
public:
    MatrixControlGroup()
        : CollectorControlGroup("matrixControlEntry",
                                {"matrixControlIndex", "matrixControlDataSource", "matrixControlTableSize",
                                 "matrixControlLastDeleteTime", "matrixControlOwner", "matrixControlStatus"},
                                SCOPE_COLLECTOR, 4, 5) {}

protected:
    std::map<uint32_t, MatrixControlRow>& rows() override { return dev_->matrixControl; }
    // Counts the ordered pairs the hosts could form, not those that have talked: 5 hosts give 5 x
    // 4 = 20, and no hosts give 0.
    int64_t tableSize(size_t hosts) const override { return static_cast<int64_t>(hosts * (hosts ? hosts - 1 : 0)); }
    void activate(MatrixControlRow& row) override { dev_->activateMatrixControl(row); }
};

// The hosts of each valid host control row, by address or by creation order.
class HostGroup : public Group {
public:
    HostGroup(const char* base, std::vector<const char*> columns, bool byTime)
        : Group(base, std::move(columns), SCOPE_COLLECTOR), byTime_(byTime) {}

protected:
    void collect(Snapshot& s) override {
        for (const auto& [index, row] : dev_->hostControl) {
            Interface* itf = dev_->interfaceOfSource(row.source);
            if (row.status != VALID || !itf)
                continue;
            // hostsOf gives positions in the device's list of hosts, and the row's base is kept by
            // the same positions.
            for (size_t h : dev_->hostsOf(itf->index)) {
                const Host& host = dev_->hosts[h];
                std::array<uint64_t, 7> v = host.total;
                // A host whose position lies beyond the base was not there when the base was
                // noted, so its totals count in full. For the others the totals of that time are
                // taken off.
                if (h < row.base.size())
                    for (size_t k = 0; k < v.size(); ++k)
                        v[k] -= row.base[h][k];
                addRow(s, index, host.mac, host.creationOrder, v);
            }
            // An address of seven bytes, which no manager may take for a MAC.
            if (dev_->hostile)
                addRow(s, index, std::string("\x00\x00\x81\xEE\xEE\xEE\xEE", 7), 
                       static_cast<uint32_t>(dev_->hostsOf(itf->index).size() + 1), {});
        }
    }

private:
    // Both host tables have the same columns and differ in the index. The host 00-00-81-01-02-03,
    // created third, is row 1.6.0.0.129.1.2.3 by address and row 1.3 by creation order, under
    // control row 1.
    void addRow(Snapshot& s, uint32_t index, const std::string& mac, uint32_t order, const std::array<uint64_t, 7>& v) {
        Arcs i = one(index);
        if (byTime_)
            i.push_back(order);
        else
            addOctets(i, mac);
        text(s, 0, i, mac);
        num(s, 1, i, order);
        num(s, 2, i, index);
        for (size_t k = 0; k < v.size(); ++k)
            num(s, 3 + k, i, static_cast<int64_t>(v[k]));
    }
    bool byTime_;
};

class TopNControlGroup : public ControlGroup<TopNRow> {
public:
    TopNControlGroup()
        : ControlGroup("hostTopNControlEntry",
                       {"hostTopNControlIndex", "hostTopNHostIndex", "hostTopNRateBase", "hostTopNTimeRemaining",
                        "hostTopNDuration", "hostTopNRequestedSize", "hostTopNGrantedSize", "hostTopNStartTime",
                        "hostTopNOwner", "hostTopNStatus"},
                       SCOPE_COLLECTOR, 8, 9) {}

protected:
    std::map<uint32_t, TopNRow>& rows() override { return dev_->topN; }
    void collect(Snapshot& s) override {
        for (const auto& [index, row] : rows()) {
            Arcs i = one(index);
            // In column order, from the index to the start time. The granted size stays 0 until
            // the row is valid.
            const int64_t values[] = {index, row.hostIndex, row.rateBase, row.remaining, row.duration,
                                      row.requested, row.status == VALID ? row.granted : 0, row.startTime};
            for (size_t c = 0; c < 8; ++c)
                num(s, c, i, values[c]);
            text(s, 8, i, row.owner);
            num(s, 9, i, row.status);
        }
    }
    // A new time remaining restarts the report of a valid row.
    bool live(size_t col) const override { return col == 3; }
    int16_t param(TopNRow& row, size_t col, const CFTV& v, bool apply) override {
        switch (col) {
        case 1: return rangeParam(row.hostIndex, v, 1, 65535, apply);
        case 2: return rangeParam(row.rateBase, v, 1, 7, apply);
        case 3: {
            // On a valid row the new time starts the report again at once. On a row still being
            // set up it is only stored, and activate starts the report later.
            int16_t r = rangeParam(row.remaining, v, 0, INT32_MAX, apply);
            if (r == 1 && apply && row.status == VALID)
                dev_->startTopN(row);
            return r;
        }
        case 5: return rangeParam(row.requested, v, 0, 65535, apply);
        default: return rc::NOT_WRITABLE;
        }
    }
    bool ready(TopNRow& row) override {
        // A report ranks the hosts that a host control row collects, so that row must exist and be
        // valid first: a manager has to start hostControl before hostTopN.
        auto hc = dev_->hostControl.find(static_cast<uint32_t>(row.hostIndex));
        return hc != dev_->hostControl.end() && hc->second.status == VALID;
    }
    void activate(TopNRow& row) override { dev_->startTopN(row); }
};

class TopNGroup : public Group {
public:
    TopNGroup() : Group("hostTopNEntry", {"hostTopNReport", "hostTopNIndex", "hostTopNAddress", "hostTopNRate"}, SCOPE_COLLECTOR) {}

protected:
    void collect(Snapshot& s) override {
        for (const auto& [index, row] : dev_->topN) {
            // The place of an entry in the report, counted from 1, is its rank and the second arc
            // of its index.
            uint32_t rank = 0;
            for (const TopNRow::Entry& e : row.report) {
                Arcs i = two(index, ++rank);
                num(s, 0, i, index);
                num(s, 1, i, rank);
                // Addresses of five bytes, which no manager may take for a MAC.
                text(s, 2, i, dev_->hostile ? e.mac.substr(0, 5) : e.mac);
                num(s, 3, i, e.rate);
            }
        }
    }
};

class MatrixGroup : public Group {
public:
    MatrixGroup(const char* base, std::vector<const char*> columns, bool destFirst)
        : Group(base, std::move(columns), SCOPE_COLLECTOR), destFirst_(destFirst) {}

protected:
    void collect(Snapshot& s) override {
        for (const auto& [index, row] : dev_->matrixControl) {
            Interface* itf = dev_->interfaceOfSource(row.source);
            if (row.status != VALID || !itf)
                continue;
            for (const Pair& p : dev_->pairs) {
                // src and dst are positions in the device's list of hosts, and a pair belongs to
                // the interface of its source host.
                if (dev_->hosts[p.src].ifIndex != itf->index)
                    continue;
                const std::string& src = dev_->hosts[p.src].mac;
                const std::string& dst = dev_->hosts[p.dst].mac;
                std::array<uint64_t, 3> v = p.total;
                // A pair that is missing from the base was first seen after the base was noted,
                // and its totals count in full.
                auto b = row.base.find({p.src, p.dst});
                if (b != row.base.end())
                    for (size_t k = 0; k < 3; ++k)
                        v[k] -= b->second[k];
                addRow(s, index, src, dst, v);
            }
            // A source of seven bytes, which no manager may take for a MAC,
            // talking to the interface's first host.
            std::vector<size_t> on = dev_->hostsOf(itf->index);
            if (dev_->hostile && !on.empty())
                addRow(s, index, std::string("\x00\x00\x81\xEE\xEE\xEE\xEE", 7), dev_->hosts[on[0]].mac, {});
        }
    }

private:
    void addRow(Snapshot& s, uint32_t index, const std::string& src, const std::string& dst,
                const std::array<uint64_t, 3>& v) {
        // The two matrix tables hold the same rows in two orders. Only the index swaps the
        // addresses; the columns below show the source first in both.
        Arcs i = one(index);
        addOctets(i, destFirst_ ? dst : src);
        addOctets(i, destFirst_ ? src : dst);
        text(s, 0, i, src);
        text(s, 1, i, dst);
        num(s, 2, i, index);
        for (size_t k = 0; k < 3; ++k)
            num(s, 3 + k, i, static_cast<int64_t>(v[k]));
    }

    bool destFirst_;
};

// --- token ring stations -----------------------------------------------------------------------------

// The stations on a ring now, or (`all`) every station the probe has
// seen there, those that left included.
std::vector<const Station*> stationsOn(const Device& d, uint32_t ifIndex, bool all = false) {
    // The pointers lead into the device's own list and hold only until a station is added to it or
    // erased. The order is that of the list, and the ring tables take it as the order on the ring.
    std::vector<const Station*> out;
    for (const Station& s : d.stations)
        if (s.ifIndex == ifIndex && (all || s.present))
            out.push_back(&s);
    return out;
}

class RingStationControlGroup : public Group {
public:
    RingStationControlGroup()
        : Group("ringStationControlEntry",
                {"ringStationControlIfIndex", "ringStationControlTableSize", "ringStationControlActiveStations",
                 "ringStationControlRingState", "ringStationControlBeaconSender", "ringStationControlBeaconNAUN",
                 "ringStationControlActiveMonitor", "ringStationControlOrderChanges", "ringStationControlOwner",
                 "ringStationControlStatus"},
                SCOPE_PROBE) {}

protected:
    void collect(Snapshot& s) override {
        // Six zero bytes stand for no station in the address columns.
        const std::string none(6, '\0');
        for (const Interface& itf : dev_->interfaces) {
            if (!itf.tokenRing())
                continue;
            auto on = stationsOn(*dev_, itf.index);
            Arcs i = one(itf.index);
            num(s, 0, i, itf.index);
            // The table size includes the stations that have left, while the next column counts
            // only those still present.
            num(s, 1, i, static_cast<int64_t>(stationsOn(*dev_, itf.index, true).size()));
            num(s, 2, i, static_cast<int64_t>(on.size()));
            num(s, 3, i, 1);  // normal operation
            text(s, 4, i, none);
            text(s, 5, i, none);
            // The first station in ring order plays the active monitor.
            std::string monitor = on.empty() ? none : on.front()->mac;
            text(s, 6, i, dev_->hostile ? monitor + std::string("\x01\x02", 2) : monitor);
            num(s, 7, i, on.empty() ? 0 : 1);
            // The owner and the status are constants, as the probe keeps these rows itself: the
            // group takes no sets, so a manager can neither add nor remove one.
            text(s, 8, i, "monitor");
            num(s, 9, i, VALID);
        }
    }
};

class RingStationGroup : public Group {
public:
    RingStationGroup()
        : Group("ringStationEntry",
                {"ringStationIfIndex", "ringStationMacAddress", "ringStationLastNAUN", "ringStationStationStatus",
                 "ringStationLastEnterTime", "ringStationLastExitTime", "ringStationDuplicateAddresses",
                 "ringStationInLineErrors", "ringStationOutLineErrors", "ringStationInternalErrors",
                 "ringStationInBurstErrors", "ringStationOutBurstErrors", "ringStationACErrors",
                 "ringStationAbortErrors", "ringStationLostFrameErrors", "ringStationCongestionErrors",
                 "ringStationFrameCopiedErrors", "ringStationFrequencyErrors", "ringStationTokenErrors",
                 "ringStationInBeaconErrors", "ringStationOutBeaconErrors", "ringStationInsertions"},
                SCOPE_PROBE) {}

protected:
    void collect(Snapshot& s) override {
        for (const Interface& itf : dev_->interfaces) {
            // A station that left stays in the table, inactive, with the
            // time it left.
            auto on = stationsOn(*dev_, itf.index);
            for (const Station* station : stationsOn(*dev_, itf.index, true)) {
                const Station& st = *station;
                // The station's place among those present. For one that has left, std::find gives
                // the end, and n equals the size of the list.
                size_t n = static_cast<size_t>(std::find(on.begin(), on.end(), station) - on.begin());
                // MacAddress has a fixed size: six arcs, no length arc.
                Arcs i = one(itf.index);
                addFixedOctets(i, st.mac);
                num(s, 0, i, itf.index);
                text(s, 1, i, st.mac);
                // The upstream neighbour is the station before this one, and the first station's
                // is the last: with 4 stations, place 0 gives (0 + 4 - 1) % 4 = 3. A station that
                // has left shows six zero bytes; the size test also keeps the remainder away from
                // an empty list.
                text(s, 2, i, n < on.size() ? on[(n + on.size() - 1) % on.size()]->mac : std::string(6, '\0'));
                num(s, 3, i, st.present ? 1 : 2);  // active, inactive
                num(s, 4, i, st.enterTime);
                num(s, 5, i, st.present ? 0 : st.exitTime);
                num(s, 6, i, 0);
                // The 14 error counters fill columns 7 to 20 in the order in which the station
                // keeps them.
                for (size_t e = 0; e < 14; ++e)
                    num(s, 7 + e, i, static_cast<int64_t>(st.errors[e]));
                num(s, 21, i, st.insertions);
            }
        }
    }
};

class RingOrderGroup : public Group {
public:
    RingOrderGroup()
        : Group("ringStationOrderEntry", {"ringStationOrderIfIndex", "ringStationOrderOrderIndex", "ringStationOrderMacAddress"},
                SCOPE_PROBE) {}

protected:
    void collect(Snapshot& s) override {
        for (const Interface& itf : dev_->interfaces) {
            // Only the stations present are numbered, from 1 on each ring, so when one leaves,
            // those behind it move up by one.
            uint32_t order = 0;
            for (const Station* st : stationsOn(*dev_, itf.index)) {
                Arcs i = two(itf.index, ++order);
                num(s, 0, i, itf.index);
                num(s, 1, i, order);
                text(s, 2, i, st->mac);
            }
        }
    }
};

// --- the maker's chassis ------------------------------------------------------------------------------

// A component's or module's type as an identifier whose last arc is the
// type: the chassis arc, 0, then the type.
Arcs g_chassis;
Arcs typeIdentifier(uint32_t type) {
    // openOnce stores the chassis arcs at the end of its work, so this gives a full identifier
    // only after a successful open. A type of 7 becomes the chassis identifier followed by 0.7.
    Arcs a = g_chassis;
    a.push_back(0);
    a.push_back(type);
    return a;
}

class ComponentGroup : public Group {
public:
    ComponentGroup()
        : Group("chCompEntry", {"chCompID", "chCompType", "chCompAdminStatus", "chCompROCommStr", "chCompRWCommStr"},
                SCOPE_CHASSIS) {}

protected:
    void collect(Snapshot& s) override {
        for (const Component& c : dev_->components) {
            Arcs i = one(c.id);
            num(s, 0, i, c.id);
            oidValue(s, 1, i, typeIdentifier(c.type));
            num(s, 2, i, c.adminStatus);
            text(s, 3, i, c.readCommunity);
            text(s, 4, i, c.writeCommunity);
        }
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        Component* c = nullptr;
        for (Component& k : dev_->components)
            if (index.size() == 1 && k.id == index[0])
                c = &k;
        if (!c)
            return rc::NO_SUCH_NAME;
        if (col == 2) {
            // A component told to refuse answers badValue in the check already, whatever status is
            // asked for.
            if (c->refuseAdmin)
                return rc::BAD_VALUE;
            return rangeParam(c->adminStatus, v, 1, 7, apply);
        }
        if (col != 3 && col != 4)
            return rc::NOT_WRITABLE;
        // The text is taken without a limit of its own; for a DisplayString column checkedSet has
        // already refused more than 255 characters.
        if (apply)
            (col == 3 ? c->readCommunity : c->writeCommunity) = bytes(v);
        return 1;
    }
};

class SlotGroup : public Group {
public:
    SlotGroup()
        : Group("chSlotEntry", {"chSlotID", "chSlotCompID", "chSlotModuleType", "chSlotModuleName", "chSlotModuleVersion"},
                SCOPE_CHASSIS) {}

protected:
    void collect(Snapshot& s) override {
        for (const auto& [key, b] : dev_->boards) {
            // Every board of the slot that is a component of its own (a
            // management module and its bridge board share slot 1).
            if (!visible(b))
                continue;
            uint32_t slot = key.first;
            Arcs i = two(slot, b.component);
            // Boards of one slot with the same component number would share a row, so the first
            // one met keeps it. The method needs this-> because the loop's own key hides it.
            if (s.count(this->key(0, i)))
                continue;
            num(s, 0, i, slot);
            num(s, 1, i, b.component);
            oidValue(s, 2, i, typeIdentifier(static_cast<uint32_t>(b.type)));
            text(s, 3, i, b.name);
            text(s, 4, i, b.version);
        }
    }
};

// The first board of the slot an index starts with, when the index has
// `arcs` arcs.
Board* boardAt(Device& d, const Arcs& index, size_t arcs) {
    // The size is tested first so that index[0] is never read from an empty index; the callers
    // pass 1 for a board and 2 for a port.
    if (index.size() != arcs)
        return nullptr;
    return d.firstBoard(index[0]);
}

Board::Port* portAt(Device& d, const Arcs& index) {
    Board* b = boardAt(d, index, 2);
    // Ports are numbered from 1 in names and from 0 in the list, so port 1 is ports[0], and 0 is
    // as unknown as a number past the last.
    if (!b || index[1] < 1 || index[1] > b->ports.size())
        return nullptr;
    return &b->ports[index[1] - 1];
}

int16_t setName(std::string* field, const CFTV& v, bool apply) {
    // A null field stands for a row that was not found, which lets the callers pass on the result
    // of their search without testing it.
    if (!field)
        return rc::NO_SUCH_NAME;
    if (apply)
        *field = bytes(v);
    return 1;
}

// The boards and ports of the third-generation device family, the first
// board of each slot.
class BoardGroup : public Group {
public:
    BoardGroup() : Group("boardEntry", {"boardSlot", "boardName", "boardType", "boardPortCount"}, SCOPE_DEVICE) {}

protected:
    void collect(Snapshot& s) override {
        for (const auto& [key, b] : dev_->boards) {
            // A slot may hold several boards. The address comparison lets through only the one
            // that firstBoard picks, the same one that boardAt finds for a set.
            if (b.removed || dev_->firstBoard(key.first) != &b)
                continue;
            uint32_t slot = key.first;
            num(s, 0, one(slot), slot);
            text(s, 1, one(slot), b.name);
            num(s, 2, one(slot), b.type);
            num(s, 3, one(slot), static_cast<int64_t>(b.ports.size()));
        }
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        Board* b = boardAt(*dev_, index, 1);
        return col == 1 ? setName(b ? &b->name : nullptr, v, apply) : rc::NOT_WRITABLE;
    }
};

class PortGroup : public Group {
public:
    PortGroup() : Group("commonP", {"portNumber", "portAdminState", "portName"}, SCOPE_DEVICE) {}

protected:
    void collect(Snapshot& s) override {
        for (const auto& [key, b] : dev_->boards) {
            if (b.removed || dev_->firstBoard(key.first) != &b)
                continue;
            uint32_t slot = key.first;
            for (uint32_t p = 1; p <= b.ports.size(); ++p) {
                num(s, 0, two(slot, p), p);
                num(s, 1, two(slot, p), b.ports[p - 1].adminState);
                text(s, 2, two(slot, p), b.ports[p - 1].name);
            }
        }
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        // Boards and ports are looked up through the index alone, so an unknown slot and an
        // unknown port both end as noSuchName.
        Board::Port* p = portAt(*dev_, index);
        if (!p)
            return rc::NO_SUCH_NAME;
        if (col == 1)
            return rangeParam(p->adminState, v, 1, 2, apply);
        return col == 2 ? setName(&p->name, v, apply) : rc::NOT_WRITABLE;
    }
};

// The same boards and ports as revision 4 repeaters see them: each
// repeater network's view has its own boards only.
class RepeaterGroupGroup : public Group {
public:
    RepeaterGroupGroup() : Group("rptrPortGrpMgmtEntry", {"rptrPortGrpMgmtIndex", "rptrPortGrpMgmtName"}, SCOPE_REPEATER4) {
        // The rows depend on the request's network, so the cache has to be kept by network as
        // well.
        networked_ = true;
    }

protected:
    void collect(Snapshot& s) override {
        for (const auto& [key, b] : dev_->boards) {
            if (!visible(b) || dev_->firstBoard(key.first) != &b)
                continue;
            num(s, 0, one(key.first), key.first);
            text(s, 1, one(key.first), b.name);
        }
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        Board* b = boardAt(*dev_, index, 1);
        // A board of another network is treated as missing, so that a view cannot rename a board
        // it does not show.
        if (b && !visible(*b))
            b = nullptr;
        return col == 1 ? setName(b ? &b->name : nullptr, v, apply) : rc::NOT_WRITABLE;
    }
};

class RepeaterPortGroup : public Group {
public:
    RepeaterPortGroup()
        : Group("rptrPortMgmtEntry", {"rptrPortMgmtGroup", "rptrPortMgmtIndex", "rptrPortMgmtName"}, SCOPE_REPEATER4) {
        networked_ = true;
    }

protected:
    void collect(Snapshot& s) override {
        for (const auto& [key, b] : dev_->boards) {
            // Only the slot's first board counts, even when it belongs to another network; a
            // second board in the slot does not take its place.
            if (!visible(b) || dev_->firstBoard(key.first) != &b)
                continue;
            for (uint32_t p = 1; p <= b.ports.size(); ++p) {
                num(s, 0, two(key.first, p), key.first);
                num(s, 1, two(key.first, p), p);
                text(s, 2, two(key.first, p), b.ports[p - 1].name);
            }
        }
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        Board* b = boardAt(*dev_, index, 2);
        // The board's network is tested before the port is looked up, so ports follow the same
        // rule as their board.
        Board::Port* p = b && visible(*b) ? portAt(*dev_, index) : nullptr;
        return col == 2 ? setName(p ? &p->name : nullptr, v, apply) : rc::NOT_WRITABLE;
    }
};

// --- redundancy circuits ----------------------------------------------------------

// A repeater network's redundancy circuits (rptrRedund): the device-wide
// settings and actions, the circuits, their polling addresses and members,
// and each port's part. Each network's community sees its own circuits (a
// view of no network network 1's; the boards off the networks keep none);
// a circuit's members are the network's ports whose "rcircuit" names it,
// in slot and port order.
class RedundancyGroup : public Group {
public:
    RedundancyGroup()
        : Group("rptrRedund",
                {"rptrRedundMaxCrcts", "rptrRedundPollInterval", "rptrRedundTestTOD", "rptrRedundReset",
                 "rptrRedundPerformTest", "rptrRedundCrctId", "rptrRedundCrctName", "rptrRedundCrctRetrys",
                 "rptrRedundCrctEnable", "rptrRedundCrctNumBPs", "rptrRedundCrctAddAddr", "rptrRedundCrctDelAddr",
                 "rptrRedundCrctReset", "rptrRedundAddrCrctId", "rptrRedundAddrId", "rptrRedundAddrIPAddr",
                 "rptrRedundPortCrctId", "rptrRedundPortId", "rptrRedundPortBoardNum", "rptrRedundPortNum",
                 "rptrPortRedundGroup", "rptrPortRedundIndex", "rptrPortRedundType", "rptrPortRedundStatus",
                 "rptrPortRedundCrctNum"},
                SCOPE_REPEATER4) {
        networked_ = true;
    }

protected:
    // A group of another base whose columns `names` are in the order of Col
    // (nullptr for one it lacks), over the circuits of `network`.
    RedundancyGroup(const char* base, std::vector<const char*> names, uint32_t scope, uint32_t network,
                    const RedundancyStates& states)
        : Group(base, present(names), scope), fixedNetwork_(network), states_(states) {
        // Gives each Col its place among the names that are not null: the names null, A, null, B
        // yield kNone, 0, kNone, 1.
        size_t at = 0;
        for (size_t c = 0; c < names.size(); ++c)
            colOf_.push_back(names[c] ? at++ : kNone);
    }
    static std::vector<const char*> present(const std::vector<const char*>& names) {
        std::vector<const char*> out;
        for (const char* n : names)
            if (n)
                out.push_back(n);
        return out;
    }
    // The largest size_t, which can be no position in cols_.
    static constexpr size_t kNone = ~size_t(0);
    // 0 leaves the network to the request; another number ties the group to that network for every
    // request.
    uint32_t fixedNetwork_ = 0;
    // The names under which a port's circuit, type and status are kept in its state map. The two
    // tables use different names, so they do not share ports.
    RedundancyStates states_ = kRptrRedundStates;
    std::vector<size_t> colOf_;  // Col -> served column (empty: the same)
    size_t col(size_t c) const { return colOf_.empty() ? c : colOf_[c]; }
    // The Col of served column `served`.
    size_t colNamed(size_t served) const {
        if (colOf_.empty())
            return served;
        // The map is searched backwards because set is called with the number of a served column,
        // while its cases are written in terms of Col.
        for (size_t c = 0; c < colOf_.size(); ++c)
            if (colOf_[c] == served)
                return c;
        return kNone;
    }
    void num(Snapshot& s, size_t c, const Arcs& index, int64_t v) {
        // This num and the text below hide those of Group, so that collect can put the columns by
        // their Col and those the table lacks simply drop out.
        if (col(c) != kNone)
            Group::num(s, col(c), index, v);
    }
    void text(Snapshot& s, size_t c, const Arcs& index, const std::string& v) {
        if (col(c) != kNone)
            Group::text(s, col(c), index, v);
    }
    // The value an action column takes to act (rptrRedund 2, deviceRedundancy 1).
    int32_t actValue() const { return colOf_.empty() ? 2 : 1; }

    // The order is that of the names given to the constructors. set also relies on its ranges: the
    // scalars up to TEST, the circuit columns up to C_RESET and the port columns from P_TYPE to
    // P_CIRCUIT. A column put in the middle moves all that follow.
    enum Col {
        MAX, INTERVAL, TOD, RESET, TEST, C_ID, C_NAME, C_RETRYS, C_ENABLE, C_MEMBERS, C_ADD, C_DEL, C_RESET, A_CIRCUIT,
        A_ID, A_ADDRESS, M_CIRCUIT, M_ID, M_BOARD, M_PORT, P_GROUP, P_INDEX, P_TYPE, P_STATUS, P_CIRCUIT, A_COUNT
    };
    uint32_t network() const { return fixedNetwork_ ? fixedNetwork_ : g_network ? g_network : 1; }
    Redundancy* redundancy() {
        // A network without a redundancy entry gives null, which leaves the table empty and makes
        // sets fail with noSuchName.
        auto it = dev_->redundancy.find(network());
        return it == dev_->redundancy.end() ? nullptr : &it->second;
    }
    static int32_t portValue(const Board::Port& p, const char* name, int32_t otherwise) {
        // A state that is missing or empty reads as the fallback, so a port needs no redundancy
        // state to be shown: it appears as type 1, status 3 and circuit 0.
        auto it = p.state.find(name);
        return it == p.state.end() || it->second.empty() ? otherwise : static_cast<int32_t>(std::strtol(it->second.c_str(), nullptr, 10));
    }
    // Each port of the network's boards (the first of each slot), in order.
    template <typename Each>
    void eachPort(Each each) {
        for (auto& [key, b] : dev_->boards) {
            // The network is compared here as well, because visible lets every board through in a
            // view of no network and in a group tied to one network.
            if (!visible(b) || dev_->firstBoard(key.first) != &b || b.network != network())
                continue;
            for (uint32_t p = 1; p <= b.ports.size(); ++p)
                each(key.first, p, b.ports[p - 1]);
        }
    }
    std::vector<std::pair<uint32_t, uint32_t>> membersOf(uint32_t circuit) {
        // Membership is kept at the ports alone and the list is made from them on each call, so
        // the two cannot disagree. A member's place in this list is its number in the member
        // table.
        std::vector<std::pair<uint32_t, uint32_t>> out;
        eachPort([&](uint32_t slot, uint32_t port, Board::Port& p) {
            if (portValue(p, states_.circuit, 0) == static_cast<int32_t>(circuit))
                out.push_back({slot, port});
        });
        return out;
    }
    RedundancyCircuit* circuitAt(const Arcs& index) {
        Redundancy* r = redundancy();
        if (!r || index.size() != 1 || index[0] < 1 || index[0] > r->maxCircuits)
            return nullptr;
        // The map makes the circuit with its defaults when it is named for the first time. The
        // range test before it keeps numbers above the maximum from creating entries.
        return &r->circuits[index[0]];
    }
    void collect(Snapshot& s) override {
        Redundancy* r = redundancy();
        if (!r)
            return;
        const Arcs zero = one(0);
        // Hostile: more circuits than there are rows, a time of three
        // characters, a name beyond the field and a member outside the
        // chassis.
        const bool hostile = dev_->hostile;
        num(s, MAX, zero, hostile ? 300 : r->maxCircuits);
        num(s, INTERVAL, zero, r->interval);
        text(s, TOD, zero, hostile ? std::string("123") : r->testTime);
        // The action columns have no state to show: reads give 1 for the resets and the test, and
        // 0 for the two address actions.
        num(s, RESET, zero, 1);
        num(s, TEST, zero, 1);
        for (uint32_t c = 1; c <= r->maxCircuits; ++c) {
            const RedundancyCircuit& k = r->circuits[c];
            auto members = membersOf(c);
            if (hostile && c == 1)
                members.push_back({40, 0});
            num(s, C_ID, one(c), c);
            text(s, C_NAME, one(c), hostile && c == r->maxCircuits ? std::string(40, 'N') : k.name);
            num(s, C_RETRYS, one(c), k.retrys);
            num(s, C_ENABLE, one(c), k.enable);
            num(s, C_MEMBERS, one(c), static_cast<int64_t>(members.size()));
            num(s, C_ADD, one(c), 0);
            num(s, C_DEL, one(c), 0);
            num(s, C_RESET, one(c), 1);
            // Addresses are numbered by their place, so after one is removed those behind it move
            // down by one.
            for (uint32_t n = 1; n <= k.addresses.size(); ++n) {
                num(s, A_CIRCUIT, two(c, n), c);
                num(s, A_ID, two(c, n), n);
                num(s, A_ADDRESS, two(c, n), k.addresses[n - 1]);
            }
            for (uint32_t n = 1; n <= members.size(); ++n) {
                num(s, M_CIRCUIT, two(c, n), c);
                num(s, M_ID, two(c, n), n);
                num(s, M_BOARD, two(c, n), members[n - 1].first);
                num(s, M_PORT, two(c, n), members[n - 1].second);
            }
        }
        // Each port of the network gets a row here, whether or not it is in a circuit.
        eachPort([&](uint32_t slot, uint32_t port, Board::Port& p) {
            num(s, P_GROUP, two(slot, port), slot);
            num(s, P_INDEX, two(slot, port), port);
            num(s, P_TYPE, two(slot, port), portValue(p, states_.type, 1));
            num(s, P_STATUS, two(slot, port), portValue(p, states_.status, 3));
            num(s, P_CIRCUIT, two(slot, port), portValue(p, states_.circuit, 0));
        });
    }
    // Every member of `circuit` (0: of any circuit) leaves it.
    void release(uint32_t circuit) {
        eachPort([&](uint32_t, uint32_t, Board::Port& p) {
            int32_t c = portValue(p, states_.circuit, 0);
            // Ports in no circuit are left alone. The three texts stored for the others are the
            // same as the fallbacks that collect shows for a port without state: circuit 0, type 1
            // and status 3.
            if (c && (!circuit || c == static_cast<int32_t>(circuit))) {
                p.state[states_.circuit] = "0";
                p.state[states_.type] = "1";
                p.state[states_.status] = "3";
            }
        });
    }
    // The test: in each enabled circuit the primaries are active while one
    // of its addresses answers, else the backups.
    void test(Redundancy& r) {
        ++r.tests;
        for (uint32_t c = 1; c <= r.maxCircuits; ++c) {
            const RedundancyCircuit& k = r.circuits[c];
            if (k.enable != 2)
                continue;
            // A circuit without an address has nothing that could answer, so it goes over to its
            // backups just like an unreachable one.
            const bool primaries = !k.unreachable && !k.addresses.empty();
            eachPort([&](uint32_t, uint32_t, Board::Port& p) {
                if (portValue(p, states_.circuit, 0) != static_cast<int32_t>(c))
                    return;
                // Type 2 is a primary and type 3 a backup; status 2 is active and 3 is not. The
                // port becomes active when its part agrees with the result: with primaries true a
                // type 2 port gets 2 and a type 3 port 3, with primaries false the other way
                // round. Type 1 keeps its status.
                int32_t type = portValue(p, states_.type, 1);
                if (type == 2 || type == 3)
                    p.state[states_.status] = (type == 2) == primaries ? "2" : "3";
            });
        }
    }
    int16_t set(size_t served, const Arcs& index, const CFTV& v, bool apply) override {
        Redundancy* r = redundancy();
        // From here on the column is a Col, while cols_ still has to be asked with the served
        // number.
        const size_t col = colNamed(served);
        if (!r || col == kNone)
            return rc::NO_SUCH_NAME;
        // Only integer columns are converted here; the texts and addresses are converted in their
        // own cases.
        const int32_t n = cols_[served].type == T_INTEGER ? integer(v) : 0;
        // An action column accepts 1 and 2 but acts on only one of them, and only when applying.
        // The other number succeeds without effect.
        auto action = [&](auto act) -> int16_t {
            if (n != 1 && n != 2)
                return rc::BAD_VALUE;
            if (apply && n == actValue())
                act();
            return 1;
        };
        if (col <= TEST) {
            if (index != one(0))
                return rc::NO_SUCH_NAME;
            switch (col) {
            case INTERVAL:
                if (n < 1 || n > 99)
                    return rc::BAD_VALUE;
                if (apply)
                    r->interval = n;
                return 1;
            case TOD: {
                // Six digits: hours 00-23, minutes and seconds 00-59.
                std::string t = bytes(v);
                bool digits = t.size() == 6 && std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
                // The test for digits has to stay in front, because std::stoi throws on text that
                // does not start with a number. 235959 is the last time accepted; 240000 is
                // refused.
                if (!digits || std::stoi(t.substr(0, 2)) > 23 || std::stoi(t.substr(2, 2)) > 59 ||
                    std::stoi(t.substr(4, 2)) > 59)
                    return rc::BAD_VALUE;
                if (apply)
                    r->testTime = t;
                return 1;
            }
            case RESET:
                return action([&] {
                    // The device reset disables every circuit and drops its addresses, but the
                    // names and the retry counts stay. The ports are released afterwards in one
                    // go.
                    for (auto& [c, k] : r->circuits) {
                        k.enable = 1;
                        k.addresses.clear();
                    }
                    release(0);
                });
            case TEST: return action([&] { test(*r); });
            default: return rc::NOT_WRITABLE;
            }
        }
        if (col <= C_RESET) {
            RedundancyCircuit* k = circuitAt(index);
            if (!k)
                return rc::NO_SUCH_NAME;
            switch (col) {
            case C_NAME: {
                std::string t = bytes(v);
                // The circuit name has a limit of its own, 20 characters, well below that of a
                // DisplayString.
                if (t.size() > 20)
                    return rc::BAD_VALUE;
                if (apply)
                    k->name = t;
                return 1;
            }
            case C_RETRYS:
                if (n < 0 || n > 99)
                    return rc::BAD_VALUE;
                if (apply)
                    k->retrys = n;
                return 1;
            case C_ENABLE:
                if (n != 1 && n != 2)
                    return rc::BAD_VALUE;
                if (apply)
                    k->enable = n;
                return 1;
            case C_ADD:
            case C_DEL: {
                uint32_t a = CFIPADDRESS(v);
                auto at = std::find(k->addresses.begin(), k->addresses.end(), a);
                // Deleting an address that the circuit lacks is refused, but adding one it already
                // has succeeds without a second copy, even when the list is full. A seventeenth
                // different address is refused.
                if (col == C_DEL && at == k->addresses.end())
                    return rc::BAD_VALUE;
                if (col == C_ADD && at == k->addresses.end() && k->addresses.size() >= 16)
                    return rc::BAD_VALUE;
                if (apply && col == C_ADD && at == k->addresses.end())
                    k->addresses.push_back(a);
                if (apply && col == C_DEL)
                    k->addresses.erase(at);
                return 1;
            }
            case C_RESET:
                // Unlike the device reset, the reset of one circuit leaves its addresses as they
                // are; it disables the circuit and releases its ports.
                return action([&] {
                    k->enable = 1;
                    release(index[0]);
                });
            default: return rc::NOT_WRITABLE;
            }
        }
        if (col >= P_TYPE && col <= P_CIRCUIT) {
            Board::Port* found = nullptr;
            // The port is searched among those of the network and not looked up by slot, so a port
            // outside the view is not found.
            if (index.size() == 2)
                eachPort([&](uint32_t slot, uint32_t port, Board::Port& p) {
                    if (slot == index[0] && port == index[1])
                        found = &p;
                });
            if (!found)
                return rc::NO_SUCH_NAME;
            // A type runs from 1 to 3, a status from 2 to 3 and a circuit from 0, for none, to the
            // network's maximum.
            const int32_t lo = col == P_TYPE ? 1 : col == P_STATUS ? 2 : 0;
            const int32_t hi = col == P_TYPE ? 3 : col == P_STATUS ? 3 : static_cast<int32_t>(r->maxCircuits);
            if (n < lo || n > hi)
                return rc::BAD_VALUE;
            if (apply)
                found->state[col == P_TYPE ? states_.type : col == P_STATUS ? states_.status : states_.circuit] = std::to_string(n);
            return 1;
        }
        return rc::NOT_WRITABLE;
    }
};


// The redundancy circuits of a declared family's device ("deviceRedundancy",
// the third-generation chassis): the circuits of network 1 (a redundancy
// item with family=) with the same rules as rptrRedund's, at its own
// identifiers; the maximum and the device reset are its device table's
// states, the ports' parts its port table's (portCircuit, ...). Its
// actions act on 1.
class DeviceRedundancyGroup : public RedundancyGroup {
public:
    // Each null marks a Col that this table lacks. The list has to follow the enum place by place,
    // which is why the address count stands at the very end, at A_COUNT.
    explicit DeviceRedundancyGroup(uint32_t family)
        : RedundancyGroup("deviceRedundancy",
                          {nullptr, "circuitPollInterval", "circuitTestTime", nullptr, "circuitPerformTest", nullptr,
                           "circuitName", "circuitRetryCount", "circuitEnable", "circuitMemberCount",
                           "circuitAddAddress", "circuitDeleteAddress", "circuitReset", nullptr, nullptr,
                           "circuitAddress", nullptr, nullptr, "circuitMemberBoard", "circuitMemberPort", nullptr,
                           nullptr, nullptr, nullptr, nullptr, "circuitAddressCount"},
                          family, 1, kDeviceRedundancyStates) {}

protected:
    void collect(Snapshot& s) override {
        RedundancyGroup::collect(s);
        Redundancy* r = redundancy();
        if (!r)
            return;
        // The count of addresses is the one column that rptrRedund does not have, so it is added
        // here after the shared ones.
        for (uint32_t c = 1; c <= r->maxCircuits; ++c)
            num(s, A_COUNT, one(c), static_cast<int64_t>(r->circuits[c].addresses.size()));
    }
};

// A table (or group of scalars) that the scenario declares for a family:
// its rows are the device, its boards or their ports; each column shows
// a value of the row as its source names it.
class DeclaredGroup : public Group {
public:
    // The declaration is copied, and number is its place among the device's tables: the number
    // stateSet is given and the one Served::rowValue takes.
    DeclaredGroup(const TableDecl& t, size_t number)
        : Group(t.entry, names(t), t.family), table_(t), number_(number) {
        // A network's view sees its own boards of every declared family,
        // and the device's counters are the sums over those boards.
        networked_ = true;
    }

protected:
    static std::vector<std::string> names(const TableDecl& t) {
        std::vector<std::string> out;
        for (const auto& [name, source] : t.columns)
            out.push_back(name);
        return out;
    }
    // One row as eachRow hands it out. What is set tells the kind: a port number means a port,
    // else a board pointer a board, else a station pointer a station, and an empty Row is the
    // device itself. stateOf and counter choose what they read by the port and the board.
    struct Row {
        BoardKey key{0, 0};
        Board* board = nullptr;
        uint32_t port = 0;    // from 1 for port and address rows
        uint32_t number = 0;  // from 1 for address rows; a device row's place in index==A|B
        Station* station = nullptr;  // station rows
    };
    // Builds the instance arcs of a row: the item's number for a list, the bare address bytes for
    // a station, the declared instance or 0 for the device, and for boards and ports the parts
    // that the scenario's index names, in their order.
    Arcs indexOf(const Row& r) const {
        if (table_.rows == TableDecl::LIST)
            return one(r.number);
        if (table_.rows == TableDecl::STATION)
            return macArcs(r.station->mac);
        if (table_.rows == TableDecl::DEVICE && !table_.instances.empty())
            return Arcs(table_.instances[r.number].begin(), table_.instances[r.number].end());
        if (table_.rows == TableDecl::DEVICE)
            return table_.instance.empty() ? one(0) : Arcs(table_.instance.begin(), table_.instance.end());
        Arcs i;
        for (const std::string& part : table_.index) {
            if (part == "address") {
                // The address's octets, one arc each.
                for (char c : r.board->ports[r.port - 1].addresses[r.number - 1])
                    i.push_back(static_cast<uint8_t>(c));
                continue;
            }
            // With the parts slot and port, port 7 of the board in slot 3 gets the index 3.7.
            i.push_back(part == "slot"      ? r.key.first
                        : part == "board"   ? r.key.second
                        : part == "network" ? r.board->network
                        : part == "number"  ? r.number
                                            : r.port);
        }
        return i;
    }
    // The state a column's source names for the row: '#' stands for a
    // device row's instance (index==1|2|3, index==2.1|2.2), its arcs
    // joined by '.'.
    std::string stateName(const Row& r, const std::string& src) const {
        // The first six characters are the prefix "state.". With the instances 2.1 and 2.2, the
        // source state.mode# names the state mode2.1 in the first row and mode2.2 in the second.
        std::string name = src.substr(6);
        if (size_t hash = name.find('#'); hash != std::string::npos && !table_.instances.empty())
            name.replace(hash, 1, instanceText(table_.instances[r.number]));
        return name;
    }
    // The slots of the boards the request's view shows (bit s - 1 for slot
    // s): every board of the chassis, or the family's own.
    int64_t slotMap(bool familyOnly) const {
        // Boards in the slots 1, 3 and 4 give 1 + 4 + 8 = 13. Two boards in one slot set the same
        // bit, and slots beyond 32 have none.
        uint32_t map = 0;
        for (const auto& [key, b] : dev_->boards)
            if (visible(b) && (!familyOnly || b.family == table_.family) && key.first >= 1 && key.first <= 32)
                map |= 1u << (key.first - 1);
        // The cast goes through 32 signed bits because the map is served as an INTEGER: slot 32
        // sets the top bit and makes the number negative.
        return static_cast<int32_t>(map);
    }
    static Arcs macArcs(const std::string& mac) {
        Arcs a;
        for (unsigned char c : mac)
            a.push_back(c);
        return a;
    }
    // A station's downstream neighbour: the one the scenario fixed, else
    // the next station on its ring (the last one's is the first).
    std::string downstreamOf(const Station& st) const {
        if (!st.dna.empty())
            return st.dna;
        // Remembers the first station present on the ring for the case that st is the last one. A
        // station alone on its ring comes out as its own neighbour.
        const Station* first = nullptr;
        bool passed = false;
        for (const Station& o : dev_->stations) {
            if (o.ifIndex != st.ifIndex || !o.present)
                continue;
            if (!first)
                first = &o;
            if (passed)
                return o.mac;
            // Compares addresses and not contents, so st must be the element of the device's list
            // itself; a copy would never be recognised.
            passed = &o == &st;
        }
        return first ? first->mac : st.mac;
    }
    // The items of a list state ('|' between them).
    std::vector<std::string> items(const std::string& state) {
        std::vector<std::string> out;
        // An empty Row means the device, so the lists are kept in the device's state or, in a
        // network's view, in that network's copy of it.
        const std::string& text = stateOf(Row{})[state];
        // An empty text is a list without items, not a list with one empty item. Otherwise a|b|c
        // gives three items and the last one ends the loop.
        for (size_t start = 0; !text.empty();) {
            size_t end = text.find('|', start);
            out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return out;
    }
    // A set of a list action: its value appended, or taken out (badValue
    // when it is not there, or the list holds 32 already).
    int16_t setList(const std::string& src, size_t col, const CFTV& v, bool apply) {
        // The name of the list follows the first dot, so append.x and remove.x work on the same
        // state x.
        const std::string state = src.substr(src.find('.') + 1);
        std::string item;
        switch (cols_[col].type) {
        case T_IPADDRESS:
        case T_NETADDRESS: {
            const uint32_t a = CFIPADDRESS(v);
            // Written as dotted text with the top byte first, the form in which the list is read
            // back and compared.
            item = std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." +
                   std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
            break;
        }
        case T_OCTETS:
        case T_DISPLAY: item = bytes(v); break;
        case T_INTEGER: item = std::to_string(integer(v)); break;
        default: return rc::NOT_WRITABLE;
        }
        // The separator may not occur in an item, or one appended item would come back as two. An
        // empty item is refused because an empty text already stands for an empty list.
        if (item.empty() || item.find('|') != std::string::npos)
            return rc::BAD_VALUE;
        std::vector<std::string> list = items(state);
        auto at = std::find(list.begin(), list.end(), item);
        // An append does not look for an equal item, so the same one can be in the list twice; a
        // removal takes out the first of them.
        if (src.rfind("append.", 0) == 0) {
            if (list.size() >= 32)
                return rc::BAD_VALUE;
            list.push_back(item);
        } else {
            if (at == list.end())
                return rc::BAD_VALUE;
            list.erase(at);
        }
        // The work so far was done on a copy of the list, so a check can end here with the stored
        // list as it was.
        if (!apply)
            return 1;
        std::string text;
        for (const std::string& i : list)
            text += (text.empty() ? "" : "|") + i;
        stateOf(Row{})[state] = text;
        return 1;
    }
    // Calls the function for each row that the table has in the request's view. Both collect and
    // the sets find their rows through it, so a set reaches only what a walk shows.
    template <typename Each>
    void eachRow(Each each) {
        if (table_.rows == TableDecl::LIST) {
            const size_t n = items(table_.list).size();
            for (uint32_t k = 1; k <= n; ++k)
                each(Row{{0, 0}, nullptr, 0, k});
            return;
        }
        if (table_.rows == TableDecl::DEVICE) {
            // A table without declared instances still has its one row, the device, which is why
            // at least one round is made.
            for (uint32_t n = 0; n < std::max<size_t>(1, table_.instances.size()); ++n)
                each(Row{{0, 0}, nullptr, 0, n});
            return;
        }
        if (table_.rows == TableDecl::STATION) {
            for (Station& st : dev_->stations)
                if (st.present) {
                    Row r;
                    r.station = &st;
                    each(r);
                }
            return;
        }
        for (auto& [key, b] : dev_->boards) {
            // An anyBoard table shows the first board of each slot whatever its family; the others
            // show every board of their own family.
            if (table_.anyBoard ? dev_->firstBoard(key.first) != &b : b.family != table_.family)
                continue;
            if (!visible(b))
                continue;
            if (table_.rows == TableDecl::BOARD)
                each(Row{key, &b, 0});
            else if (table_.rows == TableDecl::PORT)
                for (uint32_t p = 1; p <= b.ports.size(); ++p)
                    each(Row{key, &b, p});
            else
                for (uint32_t p = 1; p <= b.ports.size(); ++p)
                    for (uint32_t n = 1; n <= b.ports[p - 1].addresses.size(); ++n)
                        each(Row{key, &b, p, n});
        }
    }
    // A repeater network's view keeps device state of its own (its alarms).
    StateMap& stateOf(const Row& r) {
        // The port is asked first, since a port row carries its board as well.
        if (r.port)
            return r.board->ports[r.port - 1].state;
        if (r.board)
            return r.board->state;
        if (!g_network)
            return dev_->state;
        // The first time a network's view needs its state, it starts as a copy of the device's.
        // try_emplace leaves an existing one alone, so from then on the two change apart.
        return dev_->networkStates.try_emplace(g_network, dev_->state).first->second;
    }
    // A counter of the row: a port's own, a board's the sum of its ports,
    // the device's the sum of every board of the family.
    uint64_t counter(const Row& r, const std::string& name) {
        // Ports that lack the named counter add nothing, so boards whose ports count different
        // things can be summed together.
        auto sum = [&](const Board& b) {
            uint64_t t = 0;
            for (const Board::Port& p : b.ports) {
                auto it = p.total.find(name);
                t += it == p.total.end() ? 0 : it->second;
            }
            return t;
        };
        if (r.port) {
            const CounterMap& t = r.board->ports[r.port - 1].total;
            auto it = t.find(name);
            return it == t.end() ? 0 : it->second;
        }
        if (r.board)
            return sum(*r.board);
        uint64_t t = 0;
        for (const auto& [key, b] : dev_->boards)
            if (b.family == table_.family && visible(b))
                t += sum(b);
        return t;
    }
    // Turns the text of a state or constant into a value of the column's syntax. Sets store their
    // values as text that this reads back.
    void value(Snapshot& s, size_t col, const Arcs& i, const std::string& v) {
        switch (cols_[col].type) {
        case T_OCTETS:
            // "x:" and hexadecimal digits: those bytes (a MAC address).
            if (v.rfind("x:", 0) == 0) {
                std::string bytes;
                // Takes the digits in pairs: x:00A1 gives the two bytes 00 and A1. A last digit
                // without a partner is left out.
                for (size_t n = 2; n + 1 < v.size(); n += 2)
                    bytes.push_back(static_cast<char>(std::strtoul(v.substr(n, 2).c_str(), nullptr, 16)));
                text(s, col, i, bytes);
                return;
            }
            text(s, col, i, v);
            return;
        case T_DISPLAY: text(s, col, i, v); return;
        case T_IPADDRESS:
        case T_NETADDRESS:
            // An address may be written as dotted text or as one plain number; the dot tells which
            // it is.
            if (v.find('.') != std::string::npos) {
                s[key(col, i)] = CFTV(CFIPADDRESS(v.c_str()));
                return;
            }
            num(s, col, i, std::strtoll(v.c_str(), nullptr, 10));
            return;
        case T_OID: {
            Arcs a;
            resolveName(v, a);
            oidValue(s, col, i, a);
            return;
        }
        default: num(s, col, i, std::strtoll(v.c_str(), nullptr, 10));
        }
    }
    void collect(Snapshot& s) override {
        // The constants and the station rows have to be dealt with before the other sources,
        // because a station row has no board for those to read. A column whose source matches none
        // of the forms is left out of the row.
        eachRow([&](const Row& r) {
            Arcs i = indexOf(r);
            for (size_t c = 0; c < cols_.size(); ++c) {
                // A source that begins with '=' is a constant, and arc.N is the Nth arc of the
                // row's own index, counted from 1: for the index 3.7, arc.2 gives 7.
                const std::string& src = table_.columns[c].second;
                if (src[0] == '=')
                    value(s, c, i, src.substr(1));
                else if (r.station)
                    stationValue(s, c, i, *r.station, src);
                else if (src.rfind("state.", 0) == 0)
                    value(s, c, i, stateOf(r)[stateName(r, src)]);
                else if (src == "boardmap" || src == "slotmap")
                    num(s, c, i, slotMap(src == "boardmap"));
                else if (src.rfind("arc.", 0) == 0)
                    num(s, c, i, i[std::strtoul(src.c_str() + 4, nullptr, 10) - 1]);
                else if (src == "item")
                    value(s, c, i, items(table_.list)[r.number - 1]);
                else if (src.rfind("count.", 0) == 0)
                    num(s, c, i, static_cast<int64_t>(items(src.substr(6)).size()));
                else if (src.rfind("append.", 0) == 0 || src.rfind("remove.", 0) == 0)
                    value(s, c, i, cols_[c].type == T_IPADDRESS ? "0.0.0.0" : "0");
                else if (src == "connect")
                    // A board on no network (5) is on no bus either: 0.
                    num(s, c, i, r.board->network >= 1 && r.board->network <= 4 ? r.board->network - 1 : 0);
                else if (src.rfind("counter.", 0) == 0)
                    num(s, c, i, static_cast<int64_t>(counter(r, src.substr(8)) & 0xFFFFFFFFu));
                else if (src == "slot")
                    num(s, c, i, r.key.first);
                else if (src == "board")
                    num(s, c, i, r.key.second);
                else if (src == "port")
                    num(s, c, i, r.port);
                else if (src == "number")
                    num(s, c, i, r.number);
                else if (src == "address")
                    text(s, c, i, r.board->ports[r.port - 1].addresses[r.number - 1]);
                else if (src == "network")
                    num(s, c, i, r.board->network);
                else if (src == "ports")
                    num(s, c, i, static_cast<int64_t>(r.board->ports.size()));
                else if (src == "type")
                    num(s, c, i, r.board->type);
                else if (src == "version")
                    text(s, c, i, r.board->version);
                else if (src == "name")
                    text(s, c, i, r.port ? r.board->ports[r.port - 1].name : r.board->name);
            }
        });
    }
    void stationValue(Snapshot& s, size_t c, const Arcs& i, const Station& st, const std::string& src) {
        if (src == "address")
            text(s, c, i, st.mac);
        else if (src == "dna")
            text(s, c, i, downstreamOf(st));
        else if (src == "name")
            text(s, c, i, st.name);
        else if (src == "board")
            num(s, c, i, st.board);
        else if (src == "port")
            num(s, c, i, st.port);
        else if (src.rfind("counter.", 0) == 0) {
            // A counter the station does not have is served as 0, and only the low 32 bits of the
            // others are kept, so that a large count wraps as an SNMP counter does.
            auto it = st.total.find(src.substr(8));
            num(s, c, i, it == st.total.end() ? 0 : static_cast<int64_t>(it->second & 0xFFFFFFFFu));
        } else if (src == "errors") {
            uint64_t t = 0;
            for (uint64_t e : st.errors)
                t += e;
            num(s, c, i, static_cast<int64_t>(t & 0xFFFFFFFFu));
        } else if (src == "remove")
            num(s, c, i, 1);
    }
    // A set of a station row: its name, or 2 of the removal column, which
    // takes the station off its ring.
    int16_t setStation(size_t col, const Arcs& index, const CFTV& v, bool apply) {
        const std::string& src = table_.columns[col].second;
        if (src != "name" && src != "remove")
            return rc::NOT_WRITABLE;
        // eachRow passes only the stations that are present, so one that has left its ring cannot
        // be named or removed again.
        Station* found = nullptr;
        eachRow([&](const Row& r) {
            if (!found && indexOf(r) == index)
                found = r.station;
        });
        if (!found)
            return rc::NO_SUCH_NAME;
        if (src == "remove") {
            // Both 2 and 3 take the station off its ring. 1, which this column gives when read, is
            // refused.
            if (cols_[col].type != T_INTEGER || (integer(v) != 2 && integer(v) != 3))
                return rc::BAD_VALUE;
            if (apply)
                dev_->stationLeave(found->ifIndex, found->mac);
            return 1;
        }
        if (cols_[col].type != T_OCTETS && cols_[col].type != T_DISPLAY)
            return rc::NOT_WRITABLE;
        if (apply)
            found->name = bytes(v);
        return 1;
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        if (table_.rows == TableDecl::STATION)
            return setStation(col, index, v, apply);
        const std::string& src = table_.columns[col].second;
        if (table_.rows == TableDecl::DEVICE && (src.rfind("append.", 0) == 0 || src.rfind("remove.", 0) == 0))
            return index == indexOf(Row{}) ? setList(src, col, v, apply) : rc::NO_SUCH_NAME;
        bool isState = src.rfind("state.", 0) == 0;
        // Of the sources only a state, a name and the bus connection can be set. The rest are
        // constants, parts of the index or numbers that the simulation counts.
        if (!isState && src != "name" && src != "connect")
            return rc::NOT_WRITABLE;
        // The Row is copied, but its board pointer leads to the device's own board, so what is
        // written through it below reaches the device.
        Row found;
        bool have = false;
        eachRow([&](const Row& r) {
            if (!have && indexOf(r) == index) {
                found = r;
                have = true;
            }
        });
        // Names and connections belong to boards and ports, so a row of the device has none to
        // set.
        if (!have || ((src == "name" || src == "connect") && !found.board))
            return rc::NO_SUCH_NAME;
        if (src == "connect") {
            // A board's bus connection moves it to another network:
            // 0 to 2 the networks A to C, 3 the boards off them.
            if (cols_[col].type != T_INTEGER)
                return rc::BAD_VALUE;
            int32_t n = integer(v);
            if (n < 0 || n > 3)
                return rc::BAD_VALUE;
            // The network is one more than the number set: 0 moves the board to network 1 and 3 to
            // network 4. collect takes the one off again when the column is read. Once moved, the
            // board is gone from the view of the network it left.
            if (apply)
                found.board->network = static_cast<uint32_t>(n) + 1;
            return 1;
        }
        std::string text;
        switch (cols_[col].type) {
        case T_OCTETS:
        case T_DISPLAY: text = bytes(v); break;
        // The identifier is kept as text like every other state, and value turns it back into arcs
        // when it is read.
        case T_OID: text = oidbook::oidToText(arcsOf(v)); break;
        case T_IPADDRESS: {
            // Kept as dotted text, as a scenario gives an address (the
            // first octet in the top byte of the number).
            const uint32_t a = CFIPADDRESS(v);
            text = std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
                   std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
            break;
        }
        case T_INTEGER: {
            int32_t n = integer(v);
            // The kind of the row decides which declarations apply: those of port states, board
            // states or device states. Only a state declared with a range is limited, and it is
            // looked up by its full name, with '#' already replaced.
            if (isState) {
                const FamilyDecl* f = dev_->familyByBit(table_.family);
                const auto& states = found.port ? f->portState : found.board ? f->boardState : f->deviceState;
                for (const StateDecl& d : states)
                    if (d.name == stateName(found, src) && d.ranged && (n < d.lo || n > d.hi))
                        return rc::BAD_VALUE;
            }
            text = std::to_string(n);
            break;
        }
        default: return rc::NOT_WRITABLE;
        }
        // All tests lie above this line, so a check ends here with nothing written.
        if (!apply)
            return 1;
        if (!isState) {
            (found.port ? found.board->ports[found.port - 1].name : found.board->name) = text;
            return 1;
        }
        // The value is stored before stateSet is called, so whatever that does finds the new value
        // in place.
        stateOf(found)[stateName(found, src)] = text;
        dev_->stateSet(number_, stateName(found, src), text, found.key, found.port);
        return 1;
    }

public:
    // The value of a column in one row: the device's (slot 0), a board's
    // (port 0) or a port's.
    bool rowValue(const std::string& column, BoardKey board, uint32_t port, Arcs& name, CFTV& value) {
        Row row;
        // List items, stations and addresses cannot be told by a board and a port, so such tables
        // have no answer here.
        if (table_.rows == TableDecl::ADDRESS || table_.rows == TableDecl::STATION || table_.rows == TableDecl::LIST)
            return false;
        if (table_.rows != TableDecl::DEVICE) {
            auto it = dev_->boards.find(board);
            // The kind of the table and the port number have to agree: a port table needs a port,
            // a board table needs port 0.
            if (it == dev_->boards.end() || (table_.rows == TableDecl::PORT) != (port != 0))
                return false;
            row = Row{board, &it->second, port};
        }
        for (size_t c = 0; c < cols_.size(); ++c)
            if (cols_[c].name == column) {
                Arcs rest = key(c, indexOf(row));
                // Read from the snapshot and not from the board, so a row the present view does
                // not show, or a port the board lacks, is reported as missing.
                if (!lookup(rest, value))
                    return false;
                name = base();
                name.insert(name.end(), rest.begin(), rest.end());
                return true;
            }
        return false;
    }

private:
    TableDecl table_;
    size_t number_;
};

// A station's configuration: read on request of the config control row,
// and the row through which a manager removes a station from its ring.
Station* stationAt(Device& d, const Arcs& index) {
    for (Station& st : d.stations) {
        if (!st.present)
            continue;
        // The index is built just as the tables build it, the interface and six address arcs, and
        // compared as a whole. That spares taking a manager's arcs apart and checking each of
        // them.
        Arcs i = one(st.ifIndex);
        addFixedOctets(i, st.mac);
        if (i == index)
            return &st;
    }
    return nullptr;
}

class RingConfigControlGroup : public Group {
public:
    RingConfigControlGroup()
        : Group("ringStationConfigControlEntry",
                {"ringStationConfigControlIfIndex", "ringStationConfigControlMacAddress",
                 "ringStationConfigControlRemove", "ringStationConfigControlUpdateStats"},
                SCOPE_PROBE) {}

protected:
    void collect(Snapshot& s) override {
        for (const Station& st : dev_->stations) {
            if (!st.present)
                continue;
            Arcs i = one(st.ifIndex);
            addFixedOctets(i, st.mac);
            num(s, 0, i, st.ifIndex);
            text(s, 1, i, st.mac);
            num(s, 2, i, 1);  // stable
            num(s, 3, i, 1);  // stable
        }
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        // Points into the device's list of stations. The removal below turns the pointer into a
        // position for erase, after which it must not be used any more.
        Station* st = stationAt(*dev_, index);
        if (!st)
            return rc::NO_SUCH_NAME;
        if (col != 2 && col != 3)
            return rc::NOT_WRITABLE;
        // 1 is what these columns show when read, and setting it asks for nothing. 2 asks for the
        // action: a removal in column 2, a reading of the configuration in column 3.
        int32_t request = integer(v);
        if (request != 1 && request != 2)
            return rc::BAD_VALUE;
        if (!apply || request == 1)
            return 1;
        // The station leaves the ring at once, or its configuration is
        // read at once.
        if (col == 2)
            dev_->stations.erase(dev_->stations.begin() + (st - dev_->stations.data()));
        else
            st->configTime = dev_->upTime();
        return 1;
    }
};

class RingConfigGroup : public Group {
public:
    RingConfigGroup()
        : Group("ringStationConfigEntry",
                {"ringStationConfigIfIndex", "ringStationConfigMacAddress", "ringStationConfigUpdateTime",
                 "ringStationConfigLocation", "ringStationConfigMicrocode", "ringStationConfigGroupAddress",
                 "ringStationConfigFunctionalAddress"},
                SCOPE_PROBE) {}

protected:
    void collect(Snapshot& s) override {
        uint8_t n = 0;
        for (const Station& st : dev_->stations) {
            // Counts every station of the device, also those not shown here, so a station's
            // location number does not depend on which other configurations have been read.
            ++n;
            // A configuration appears only after the control row has asked for it: until then
            // configTime is 0.
            if (!st.configTime || !st.present)
                continue;
            Arcs i = one(st.ifIndex);
            addFixedOctets(i, st.mac);
            num(s, 0, i, st.ifIndex);
            text(s, 1, i, st.mac);
            num(s, 2, i, st.configTime);
            text(s, 3, i, std::string("\0\0\0", 3) + static_cast<char>(n));
            text(s, 4, i, "0000000001");
            text(s, 5, i, std::string("\xC0\0\0\0", 4));
            text(s, 6, i, std::string("\0\0\x01\0", 4));
        }
    }
};

// --- the bridge MIB over the simulated bridge ---------------------------------------------------

// A bridge identifier: the priority in two bytes, then the address.
std::string bridgeId(int32_t priority, const std::string& mac) {
    std::string id;
    // The high byte goes first: priority 32768, or 0x8000, gives the bytes 80 00 in front of the
    // address. Identifiers compared as strings are therefore ordered by priority and then by
    // address.
    id.push_back(static_cast<char>((priority >> 8) & 0xFF));
    id.push_back(static_cast<char>(priority & 0xFF));
    return id + mac;
}

BridgePort* bridgePortAt(Device& d, const Arcs& index) {
    // Bridge ports are numbered from 1, so port 1 is ports[0], and an index of more or fewer than
    // one arc names none.
    if (index.size() != 1 || index[0] < 1 || index[0] > d.bridge.ports.size())
        return nullptr;
    return &d.bridge.ports[index[0] - 1];
}

class BridgeBaseGroup : public Group {
public:
    BridgeBaseGroup()
        : Group("dot1dBase",
                {"dot1dBaseBridgeAddress", "dot1dBaseNumPorts", "dot1dBaseType", "dot1dBasePort", "dot1dBasePortIfIndex",
                 "dot1dBasePortCircuit", "dot1dBasePortDelayExceededDiscards", "dot1dBasePortMtuExceededDiscards"},
                SCOPE_BRIDGE) {}

protected:
    void collect(Snapshot& s) override {
        const Bridge& b = dev_->bridge;
        // Without a bridge the group has no instances at all, and a walk goes straight past it.
        if (!b.present)
            return;
        text(s, 0, one(0), b.address);
        num(s, 1, one(0), static_cast<int64_t>(b.ports.size()));
        num(s, 2, one(0), b.type);
        for (const BridgePort& p : b.ports) {
            num(s, 3, one(p.port), p.port);
            num(s, 4, one(p.port), p.ifIndex);
            oidValue(s, 5, one(p.port), {});
            // The places 3 and 4 of total are the delay and the MTU discards. BridgeTpGroup serves
            // the places 0 to 2.
            num(s, 6, one(p.port), static_cast<int64_t>(p.total[3]));
            num(s, 7, one(p.port), static_cast<int64_t>(p.total[4]));
        }
    }
};

class BridgeStpGroup : public Group {
public:
    BridgeStpGroup()
        : Group("dot1dStp",
                {"dot1dStpProtocolSpecification", "dot1dStpPriority", "dot1dStpTimeSinceTopologyChange",
                 "dot1dStpTopChanges", "dot1dStpDesignatedRoot", "dot1dStpRootCost", "dot1dStpRootPort",
                 "dot1dStpMaxAge", "dot1dStpHelloTime", "dot1dStpHoldTime", "dot1dStpForwardDelay",
                 "dot1dStpBridgeMaxAge", "dot1dStpBridgeHelloTime", "dot1dStpBridgeForwardDelay", "dot1dStpPort",
                 "dot1dStpPortPriority", "dot1dStpPortState", "dot1dStpPortEnable", "dot1dStpPortPathCost",
                 "dot1dStpPortDesignatedRoot", "dot1dStpPortDesignatedCost", "dot1dStpPortDesignatedBridge",
                 "dot1dStpPortDesignatedPort", "dot1dStpPortForwardTransitions"},
                SCOPE_BRIDGE) {}

protected:
    void collect(Snapshot& s) override {
        const Bridge& b = dev_->bridge;
        if (!b.present)
            return;
        // The bridge is the root of its spanning tree.
        const Arcs zero = one(0);
        std::string self = bridgeId(b.priority, b.address);
        // Each number stands at the place of its column. The fifth is only a filler, because the
        // designated root is an identifier and is put as text below. The root's cost and port are
        // 0, which is what a bridge reports that is the root itself.
        const int64_t scalars[] = {3, b.priority, dev_->upTime(), b.topChanges, 0, 0, 0, b.maxAge, b.helloTime,
                                   b.holdTime, b.forwardDelay, b.bridgeMaxAge, b.bridgeHelloTime, b.bridgeForwardDelay};
        for (size_t c = 0; c < 14; ++c)
            if (c != 4)
                num(s, c, zero, scalars[c]);
        text(s, 4, zero, self);
        for (const BridgePort& p : b.ports) {
            Arcs i = one(p.port);
            num(s, 14, i, p.port);
            num(s, 15, i, p.priority);
            num(s, 16, i, p.enable == 1 ? p.state : 1);  // disabled
            num(s, 17, i, p.enable);
            num(s, 18, i, p.pathCost);
            text(s, 19, i, self);
            num(s, 20, i, 0);
            text(s, 21, i, self);
            // The port's identifier is its priority and its number in one byte each: priority 128
            // and port 3 give the bytes 80 03.
            text(s, 22, i, std::string{static_cast<char>(p.priority & 0xFF), static_cast<char>(p.port & 0xFF)});
            num(s, 23, i, p.forwardTransitions);
        }
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        Bridge& b = dev_->bridge;
        if (!b.present)
            return rc::NO_SUCH_NAME;
        // The first 14 columns are scalars of the bridge and the rest belong to its ports, so the
        // index is read in two different ways.
        if (col < 14) {
            if (index != one(0))
                return rc::NO_SUCH_NAME;
            switch (col) {
            case 1: return rangeParam(b.priority, v, 0, 65535, apply);
            // These times are in hundredths of a second: a maximum age of 6 to 40 seconds, a hello
            // time of 1 to 10 and a forward delay of 4 to 30.
            case 11: return rangeParam(b.bridgeMaxAge, v, 600, 4000, apply);
            case 12: return rangeParam(b.bridgeHelloTime, v, 100, 1000, apply);
            case 13: return rangeParam(b.bridgeForwardDelay, v, 400, 3000, apply);
            default: return rc::NOT_WRITABLE;
            }
        }
        BridgePort* p = bridgePortAt(*dev_, index);
        if (!p)
            return rc::NO_SUCH_NAME;
        switch (col) {
        case 15: return rangeParam(p->priority, v, 0, 255, apply);
        case 17: {
            int32_t enable = 0;
            // The number is checked into a local variable, because the change itself is made by
            // setEnable and not by storing the new value in the port here.
            const int16_t r = rangeParam(enable, v, 1, 2, true);
            if (r == 1 && apply)
                b.setEnable(*p, enable);
            return r;
        }
        case 18: return rangeParam(p->pathCost, v, 1, 65535, apply);
        default: return rc::NOT_WRITABLE;
        }
    }
};

class BridgeSrGroup : public Group {
public:
    BridgeSrGroup()
        : Group("dot1dSr",
                {"dot1dSrPort", "dot1dSrPortHopCount", "dot1dSrPortLocalSegment", "dot1dSrPortBridgeNum",
                 "dot1dSrPortTargetSegment", "dot1dSrPortLargestFrame", "dot1dSrPortSTESpanMode",
                 "dot1dSrPortSpecInFrames", "dot1dSrPortSpecOutFrames", "dot1dSrPortApeInFrames",
                 "dot1dSrPortApeOutFrames", "dot1dSrPortSteInFrames", "dot1dSrPortSteOutFrames",
                 "dot1dSrPortSegmentMismatchDiscards", "dot1dSrPortDuplicateSegmentDiscards",
                 "dot1dSrPortHopCountExceededDiscards"},
                SCOPE_BRIDGE) {}

protected:
    void collect(Snapshot& s) override {
        if (!dev_->bridge.present)
            return;
        for (const BridgePort& p : dev_->bridge.ports) {
            Arcs i = one(p.port);
            // Columns 0 to 6 in order; the seven numbers and the first loop have to keep the same
            // count.
            const int64_t v[] = {p.port, p.hopCount, p.localSegment, p.bridgeNum, p.targetSegment, p.largestFrame,
                                 p.steSpanMode};
            for (size_t c = 0; c < 7; ++c)
                num(s, c, i, v[c]);
            // A transparent bridge routes no source-routed frame.
            for (size_t c = 7; c < 16; ++c)
                num(s, c, i, 0);
        }
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        // Without a bridge no port is looked up, so each column answers noSuchName.
        BridgePort* p = dev_->bridge.present ? bridgePortAt(*dev_, index) : nullptr;
        if (!p)
            return rc::NO_SUCH_NAME;
        switch (col) {
        case 1: return rangeParam(p->hopCount, v, 1, 7, apply);
        case 2: return rangeParam(p->localSegment, v, 0, 65535, apply);
        case 3: return rangeParam(p->bridgeNum, v, 0, 65535, apply);
        case 4: return rangeParam(p->targetSegment, v, 0, 65535, apply);
        case 5: return rangeParam(p->largestFrame, v, 0, 255, apply);
        case 6: return rangeParam(p->steSpanMode, v, 1, 3, apply);
        default: return rc::NOT_WRITABLE;
        }
    }
};

class BridgeTpGroup : public Group {
public:
    BridgeTpGroup()
        : Group("dot1dTp",
                {"dot1dTpLearnedEntryDiscards", "dot1dTpAgingTime", "dot1dTpFdbAddress", "dot1dTpFdbPort",
                 "dot1dTpFdbStatus", "dot1dTpPort", "dot1dTpPortMaxInfo", "dot1dTpPortInFrames", "dot1dTpPortOutFrames",
                 "dot1dTpPortInDiscards"},
                SCOPE_BRIDGE) {}

protected:
    void collect(Snapshot& s) override {
        const Bridge& b = dev_->bridge;
        if (!b.present)
            return;
        num(s, 0, one(0), b.learnedDiscards);
        num(s, 1, one(0), b.agingTime);
        for (const FdbEntry& e : b.fdb) {
            // MacAddress has a fixed size: its six bytes, no length arc.
            Arcs i;
            addFixedOctets(i, e.mac);
            text(s, 2, i, e.mac);
            num(s, 3, i, e.port);
            num(s, 4, i, e.status);
        }
        for (const BridgePort& p : b.ports) {
            Arcs i = one(p.port);
            num(s, 5, i, p.port);
            // The largest information field is a constant here, the 1500 bytes of Ethernet, for
            // ports of either kind.
            num(s, 6, i, 1500);
            num(s, 7, i, static_cast<int64_t>(p.total[0]));
            num(s, 8, i, static_cast<int64_t>(p.total[1]));
            num(s, 9, i, static_cast<int64_t>(p.total[2]));
        }
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        // The aging time is the only settable column. It gets here only when there is no bridge,
        // hence noSuchName, while the other columns are refused with or without a bridge.
        if (!dev_->bridge.present || col != 1)
            return col == 1 ? rc::NO_SUCH_NAME : rc::NOT_WRITABLE;
        if (index != one(0))
            return rc::NO_SUCH_NAME;
        return rangeParam(dev_->bridge.agingTime, v, 10, 1000000, apply);
    }
};

// The maker's forwarding counters of the bridge: the frames each port
// received and forwarded (those it did not discard), shared among the
// other forwarding ports in proportion to their numbers (with all four
// forwarding, port 3 forwards a seventh to port 1, two to port 2 and four
// to port 4). A disabled or blocking port forwards nothing and is
// forwarded nothing.
class BridgeForwardingGroup : public Group {
public:
    BridgeForwardingGroup()
        : Group("vlBridgeTp", {"vlBridgeTpPortFwdFrom", "vlBridgeTpPortFwdTo", "vlBridgeTpPortFwdPackets"},
                SCOPE_BRIDGE) {}

protected:
    void collect(Snapshot& s) override {
        const Bridge& b = dev_->bridge;
        if (!b.present)
            return;
        for (const BridgePort& from : b.ports)
            for (const BridgePort& to : b.ports) {
                // A port does not forward to itself, so four ports make 4 x 3 = 12 rows.
                if (to.port == from.port)
                    continue;
                const Arcs i = {from.port, to.port};
                num(s, 0, i, from.port);
                num(s, 1, i, to.port);
                num(s, 2, i, static_cast<int64_t>(b.forwardedBetween(from, to)));
            }
    }
};

// The static table: a set at a new address and receive port makes the
// row; a status of invalid (2) removes it.
constexpr size_t kMostStaticRows = 256;

class BridgeStaticGroup : public Group {
public:
    BridgeStaticGroup()
        : Group("dot1dStatic", {"dot1dStaticAddress", "dot1dStaticReceivePort", "dot1dStaticAllowedToGoTo", "dot1dStaticStatus"},
                SCOPE_BRIDGE) {}

protected:
    static Arcs indexOf(const StaticEntry& e) {
        // Six address arcs and then the receive port, seven in all, which is the length that set
        // asks for.
        Arcs i;
        addFixedOctets(i, e.mac);
        i.push_back(e.receivePort);
        return i;
    }
    void collect(Snapshot& s) override {
        if (!dev_->bridge.present)
            return;
        for (const auto& [key, e] : dev_->bridge.statics) {
            Arcs i = indexOf(e);
            text(s, 0, i, e.mac);
            num(s, 1, i, e.receivePort);
            text(s, 2, i, e.allowed);
            num(s, 3, i, e.status);
        }
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        Bridge& b = dev_->bridge;
        // The receive port may be 0, which in the bridge MIB stands for any port, up to the number
        // of ports. Each address arc is then tested to fit in a byte, since a larger one could
        // only be cut off.
        if (!b.present || index.size() != 7 || index[6] > b.ports.size())
            return rc::NO_SUCH_NAME;
        std::string mac;
        for (size_t n = 0; n < 6; ++n) {
            if (index[n] > 255)
                return rc::NO_SUCH_NAME;
            mac.push_back(static_cast<char>(index[n]));
        }
        auto key = std::make_pair(mac, index[6]);
        auto it = b.statics.find(key);
        // Only a new row is held back by the limit; existing ones can be changed or removed when
        // the table is full.
        if (it == b.statics.end() && b.statics.size() >= kMostStaticRows)
            return rc::BAD_VALUE;
        // Work goes on with a copy, so a check changes nothing. A new row starts as permanent (3)
        // and lets frames go to all ports: one bit a port, rounded up to whole bytes, so 4 ports
        // take one byte and 9 ports two.
        StaticEntry row = it == b.statics.end() ? StaticEntry{mac, index[6], std::string((b.ports.size() + 7) / 8, '\xFF'), 3}
                                                : it->second;
        switch (col) {
        case 0:
            // The index names the row: its address column holds the same.
            if (bytes(v) != mac)
                return rc::BAD_VALUE;
            break;
        case 1:
            if (integer(v) != static_cast<int32_t>(index[6]))
                return rc::BAD_VALUE;
            break;
        case 2:
            if (bytes(v).size() > 64)
                return rc::BAD_VALUE;
            row.allowed = bytes(v);
            break;
        case 3:
            // apply is true even during a check, because the field belongs to the copy.
            if (rangeParam(row.status, v, 1, 5, true) != 1)
                return rc::BAD_VALUE;
            break;
        default: return rc::NOT_WRITABLE;
        }
        if (!apply)
            return 1;
        // Erasing works for a row that never existed as well, so setting a new row to invalid
        // leaves the table as it was.
        if (row.status == 2)
            b.statics.erase(key);
        else
            b.statics[key] = row;
        return 1;
    }
};

// --- the special filter database of the bridge (the maker's objects) ---------------------------

// Filters 1 to 20; a set of a filter's state, data or offset makes the
// filter, a set of a port row's mask makes the row (a port of the bridge,
// or 0 for any), a set of its delete entry to 2 removes it. Hostile: a
// total of 500, filters 0 and 99 and port rows at receive port 7 and for
// filter 20 (none of them settable).
constexpr uint32_t kMostSpecialFilters = 20;

class SpecialFilterGroup : public Group {
public:
    SpecialFilterGroup()
        : Group("vlBridgeSdbEnet",
                {"vlBridgeSdbEnetTotFtrs", "vlBridgeSdbEnetNoMatch", "vlBridgeSdbEnetFtrNo", "vlBridgeSdbEnetState",
                 "vlBridgeSdbEnetFtrData", "vlBridgeSdbEnetDataOffset", "vlBridgeSdbEnetIOFtrNo",
                 "vlBridgeSdbEnetIORcvPort", "vlBridgeSdbEnetIOAllowedToGoTo", "vlBridgeSdbEnetIODelEntry"},
                SCOPE_BRIDGE) {}

protected:
    void filterRow(Snapshot& s, uint32_t n, const SpecialFilter& f) {
        num(s, 2, one(n), n);
        num(s, 3, one(n), f.state);
        text(s, 4, one(n), f.data);
        num(s, 5, one(n), f.offset);
    }
    void portRow(Snapshot& s, uint32_t n, uint32_t port, const std::string& mask) {
        num(s, 6, two(n, port), n);
        num(s, 7, two(n, port), port);
        text(s, 8, two(n, port), mask);
        num(s, 9, two(n, port), 2);
    }
    void collect(Snapshot& s) override {
        const SpecialFilterDb& db = dev_->bridge.sdb;
        if (!dev_->bridge.present || !db.present)
            return;
        // A total of zero or more given for the database is shown as it is; a negative one means
        // that the filters are counted.
        num(s, 0, one(0), dev_->hostile ? 500 : db.total >= 0 ? db.total : static_cast<int64_t>(db.filters.size()));
        num(s, 1, one(0), db.noMatch);
        for (const auto& [n, f] : db.filters) {
            filterRow(s, n, f);
            for (const auto& [port, mask] : f.ports)
                portRow(s, n, port, mask);
        }
        if (dev_->hostile) {
            SpecialFilter odd;
            odd.state = 1;
            // 200 characters where a set accepts only 156. The last port row below has a mask of 8
            // bytes where a set accepts only 4.
            odd.data = std::string(200, 'F');
            filterRow(s, 0, odd);
            filterRow(s, 99, odd);
            portRow(s, 1, 7, std::string(4, '\xFF'));
            portRow(s, 20, 1, std::string(4, '\xFF'));
            portRow(s, 99, 1, std::string(8, '\xFF'));
        }
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        Bridge& b = dev_->bridge;
        // The database of filters may be missing even on a device with a bridge, so both are
        // tested, here as in collect.
        SpecialFilterDb& db = b.sdb;
        if (!b.present || !db.present)
            return rc::NO_SUCH_NAME;
        if (col == 1) {
            if (index != one(0))
                return rc::NO_SUCH_NAME;
            return rangeParam(db.noMatch, v, 1, 2, apply);
        }
        // Columns 0 and 2 are the total and the filter's number, 6 and 7 the index of a port row:
        // none of them is for a manager to change.
        if (col < 3 || col == 6 || col == 7)
            return rc::NOT_WRITABLE;
        if (index.empty() || index[0] < 1 || index[0] > kMostSpecialFilters)
            return rc::NO_SUCH_NAME;
        const uint32_t n = index[0];
        if (col <= 5) {
            if (index.size() != 1)
                return rc::NO_SUCH_NAME;
            // The filter is put together as a copy and stored only when applying. A new one starts
            // with state 2, 156 characters X and offset 0, so a single set of one column is enough
            // to make a whole filter.
            SpecialFilter f = db.filters.count(n) ? db.filters[n] : SpecialFilter{2, std::string(156, 'X'), 0, {}};
            if (col == 3 && rangeParam(f.state, v, 1, 2, true) != 1)
                return rc::BAD_VALUE;
            if (col == 4) {
                std::string d = bytes(v);
                if (d.size() != 156 || d.find_first_not_of("0123456789ABCDEFabcdefXx") != std::string::npos)
                    return rc::BAD_VALUE;
                f.data = d;
            }
            if (col == 5 && rangeParam(f.offset, v, 0, 1437, true) != 1)
                return rc::BAD_VALUE;
            if (apply)
                db.filters[n] = f;
            return 1;
        }
        auto it = db.filters.find(n);
        // A port row needs a filter that exists already, as only the filter columns make one. The
        // port may be 0, for any, up to the number of ports of the bridge.
        if (index.size() != 2 || it == db.filters.end() || index[1] > b.ports.size())
            return rc::NO_SUCH_NAME;
        const uint32_t port = index[1];
        if (col == 8) {
            // A mask is always exactly 4 bytes, whatever the number of ports; setting it for a
            // port without a row makes the row.
            if (bytes(v).size() != 4)
                return rc::BAD_VALUE;
            if (apply)
                it->second.ports[port] = bytes(v);
            return 1;
        }
        // col 9: the delete entry, 2 removes the row.
        if (!it->second.ports.count(port))
            return rc::NO_SUCH_NAME;
        // 1 is accepted as well and changes nothing.
        int32_t del = 1;
        if (rangeParam(del, v, 1, 2, true) != 1)
            return rc::BAD_VALUE;
        if (apply && del == 2)
            it->second.ports.erase(port);
        return 1;
    }
};

// --- the IEEE 802.5 tables of the token ring interfaces ----------------------------------------

constexpr uint32_t kRingSpeeds[] = {0, 0, 1000000, 4000000, 16000000};

class Ieee8025Group : public Group {
public:
    Ieee8025Group()
        : Group("ieee8025",
                {"ieee8025IfIndex", "ieee8025Commands", "ieee8025RingStatus", "ieee8025RingState",
                 "ieee8025RingOpenStatus", "ieee8025RingSpeed", "ieee8025UpStream", "ieee8025ActMonParticipate",
                 "ieee8025Functional", "ieee8025StatsIfIndex", "ieee8025StatsLineErrors", "ieee8025StatsBurstErrors",
                 "ieee8025StatsACErrors", "ieee8025StatsAbortTransErrors", "ieee8025StatsInternalErrors",
                 "ieee8025StatsLostFrameErrors", "ieee8025StatsReceiveCongestions", "ieee8025StatsFrameCopiedErrors",
                 "ieee8025StatsTokenErrors", "ieee8025StatsSoftErrors", "ieee8025StatsHardErrors",
                 "ieee8025StatsSignalLoss", "ieee8025StatsTransmitBeacons", "ieee8025StatsRecoverys",
                 "ieee8025StatsLobeWires", "ieee8025StatsRemoves", "ieee8025StatsSingles", "ieee8025StatsFreqErrors",
                 "ieee8025TimerIfIndex", "ieee8025TimerReturnRepeat", "ieee8025TimerHolding", "ieee8025TimerQueuePDU",
                 "ieee8025TimerValidTransmit", "ieee8025TimerNoToken", "ieee8025TimerActiveMon",
                 "ieee8025TimerStandbyMon", "ieee8025TimerErrorReport", "ieee8025TimerBeaconTransmit",
                 "ieee8025TimerBeaconReceive"},
                SCOPE_IEEE8025) {}

protected:
    static int32_t speedCode(uint32_t speed) {
        // The code is the speed's place in kRingSpeeds: 16000000 gives 4, and a set of 4 takes
        // 16000000 from the same place. The places 0 and 1 hold no speed and are not searched.
        for (int32_t c = 2; c <= 4; ++c)
            if (kRingSpeeds[c] == speed)
                return c;
        return 1;  // unknown
    }
    void collect(Snapshot& s) override {
        for (const Interface& itf : dev_->interfaces) {
            if (!itf.tokenRing())
                continue;
            Arcs i = one(itf.index);
            // Only the stations present now count for the ring's status and for the upstream
            // neighbour.
            auto on = stationsOn(*dev_, itf.index);
            const Counters& t = itf.total;
            bool opened = itf.ringState == 1;
            num(s, 0, i, itf.index);
            num(s, 1, i, 1);  // reads no-op
            // No problems, or Single Station when no other station is on
            // the ring; no status while not open.
            num(s, 2, i, !opened ? 131072 : on.empty() ? 64 : 0);
            num(s, 3, i, itf.ringState);
            num(s, 4, i, itf.ringOpenStatus);
            num(s, 5, i, speedCode(itf.speed));
            // The upstream neighbour: the last station of the ring order.
            text(s, 6, i, opened && !on.empty() ? on.back()->mac : std::string(6, '\0'));
            num(s, 7, i, itf.actMonParticipate);
            text(s, 8, i, itf.functional);
            // Each number goes to column 9 plus its place. What the simulation does not count is
            // 0, and the last but one, for the single station condition, is 1 while no station is
            // present on the ring.
            const int64_t stats[] = {
                itf.index, static_cast<int64_t>(t[C_LINE_ERRORS]), static_cast<int64_t>(t[C_BURST_ERRORS]),
                static_cast<int64_t>(t[C_AC_ERRORS]), static_cast<int64_t>(t[C_ABORT_ERRORS]),
                static_cast<int64_t>(t[C_INTERNAL_ERRORS]), static_cast<int64_t>(t[C_LOST_FRAMES]),
                static_cast<int64_t>(t[C_CONGESTION]), static_cast<int64_t>(t[C_FRAME_COPIED]),
                static_cast<int64_t>(t[C_TOKEN_ERRORS]), static_cast<int64_t>(t[C_SOFT_ERRORS]), 0, 0,
                static_cast<int64_t>(t[C_BEACON_EVENTS]), static_cast<int64_t>(t[C_PURGE_EVENTS]), 0, 0,
                on.empty() ? 1 : 0, static_cast<int64_t>(t[C_FREQUENCY])};
            for (size_t c = 0; c < 19; ++c)
                num(s, 9 + c, i, stats[c]);
            // The standard's default timer values, in 100 microseconds.
            const int64_t timers[] = {itf.index, 40, 400, 50, 100, 2600, 70000, 150000, 2000, 1600, 1600};
            // Columns 28 to 38, the first of them being the interface's index again.
            for (size_t c = 0; c < 11; ++c)
                num(s, 28 + c, i, timers[c]);
        }
    }
    int16_t set(size_t col, const Arcs& index, const CFTV& v, bool apply) override {
        Interface* itf = index.size() == 1 ? dev_->interfaceByIndex(index[0]) : nullptr;
        if (!itf || !itf->tokenRing())
            return rc::NO_SUCH_NAME;
        switch (col) {
        case 1: {
            // open, reset: the station is on its ring again; close: off it.
            int32_t command = 1;
            if (rangeParam(command, v, 1, 4, true) != 1)
                return rc::BAD_VALUE;
            // Command 1 does nothing. 2 and 3 both put the ring state back to 1 and the open
            // status to 11; 4 sets the ring state to 2 and leaves the open status of the last
            // opening.
            if (apply && command != 1) {
                itf->ringState = command == 4 ? 2 : 1;
                if (command != 4)
                    itf->ringOpenStatus = 11;
            }
            return 1;
        }
        case 5: {
            int32_t code = speedCode(itf->speed);
            // Only the codes with a speed behind them can be set; 1, which is shown for an unknown
            // speed, is refused.
            if (rangeParam(code, v, 2, 4, true) != 1)
                return rc::BAD_VALUE;
            if (apply)
                itf->speed = kRingSpeeds[code];
            return 1;
        }
        case 7: return rangeParam(itf->actMonParticipate, v, 1, 2, apply);
        case 8:
            if (bytes(v).size() != 6)
                return rc::BAD_VALUE;
            if (apply)
                itf->functional = bytes(v);
            return 1;
        default: return rc::NOT_WRITABLE;
        }
    }
};

// Both ends are included. The tables rely on the counters being numbered in the order of their MIB
// columns: a counter put in the middle of a range moves every column after it.
std::vector<int> counterRange(int first, int last) {
    std::vector<int> out;
    for (int c = first; c <= last; ++c)
        out.push_back(c);
    return out;
}

}  // namespace

void setRequestScope(uint32_t scope, uint32_t network) {
    // Both are stored together, so that a request never runs with its own scope and the network of
    // the one before.
    g_scope = scope;
    g_network = network;
}
uint32_t requestScope() { return g_scope; }

bool resolveName(const std::string& text, Arcs& out) { return oidbook::nameToOid(text, out); }

struct Served::Impl {
    // Owns the groups. The pointers in declared lead to some of them, so they are void once this
    // list is cleared.
    std::vector<std::unique_ptr<Group>> groups;
    std::vector<DeclaredGroup*> declared;  // by table, among the groups
    Arcs ifIndex;
    Arcs rmon;
};

Served::Served() : impl_(std::make_unique<Impl>()) {}

Served::~Served() {
    // The groups go first, while the agent can still be asked to forget them: each destructor
    // takes its own base out.
    impl_->groups.clear();
    if (g_open) {
        oidbook::close(&g_task);
        g_open = false;
    }
}

// Reads an object as a number for the alarms. It fails for an object that does not exist and for
// one whose value is a text, an address or an identifier.
bool Served::sample(const Arcs& name, int64_t& value) {
    CFTV v;
    bool found = false;
    // Our own groups are read directly, so that sampling never re-enters
    // an object that is in the middle of a set.
    for (auto& g : impl_->groups)
        if (g->served() && prefixOf(g->base(), name)) {
            // Only the first served group that covers the name is asked. If it has no such
            // instance, the name still goes to the agent below.
            found = g->lookup(Arcs(name.begin() + static_cast<long>(g->base().size()), name.end()), v);
            break;
        }
    if (!found) {
        CFOID oid;
        oid.ADD_IDS(static_cast<int16_t>(std::min<size_t>(name.size(), CFOID::MAX_IDS)), name.data());
        MIB_T mib;
        if (mib.GET(oid, v) < 0)
            return false;
    }
    // An INTEGER keeps its sign, while the other three go through 32 unsigned bits, so that a
    // counter at 4294967295 is compared as that number and not as -1.
    switch (v.GET_TYPE()) {
    case CFVT_INTEGER: value = static_cast<int32_t>(CFINTEGER(v)); return true;
    case CFVT_COUNTER: value = static_cast<uint32_t>(CFCOUNTER(v)); return true;
    case CFVT_GAUGE: value = static_cast<uint32_t>(CFGAUGE(v)); return true;
    case CFVT_TIMETICKS: value = static_cast<uint32_t>(CFTIMETICKS(v)); return true;
    default: return false;
    }
}

bool Served::open(const std::string& dictionaryPath, std::string& error) {
    // Other processes opening the same database hold it for moments and
    // the database layer never waits for them: a refused read is retried
    // for a few seconds before it counts as a fault.
    for (int attempt = 0;; ++attempt) {
        if (openOnce(dictionaryPath, error))
            return true;
        // A failed attempt may have built all the groups and opened the database before a name was
        // refused. Both are undone, so that the next attempt starts from nothing and no group is
        // there twice.
        impl_->groups.clear();
        if (g_open) {
            oidbook::close(&g_task);
            g_open = false;
        }
        // A fault that does not pass, such as a name the database really lacks, goes through the
        // same retries and is reported with the message of the last attempt.
        if (attempt >= kOpenAttempts)
            return false;
        ::usleep(kOpenRetryMicroseconds);
    }
}

// Builds the groups that every simulator has and gives them their identifiers. On success the
// database stays open, because attach still has to look up the names of the scenario's own tables;
// on failure open cleans up.
bool Served::openOnce(const std::string& dictionaryPath, std::string& error) {
    if (!g_open) {
        if (oidbook::open(dictionaryPath, vista::OpenMode::Shared, false, &g_task) != 0) {
            error = std::string("cannot open the MIB database ") + dictionaryPath;
            return false;
        }
        g_open = true;
    }
    // Holds a pointer to this Served. That is sound because the only group that keeps the sampler
    // is owned by it and goes with it.
    auto sampler = [this](const Arcs& name, int64_t& value) { return sample(name, value); };
    auto& g = impl_->groups;
    g.push_back(std::make_unique<SystemGroup>());
    g.push_back(std::make_unique<InterfacesGroup>());
    // The names have to follow the order of the counters. The 21 columns here are the index, the
    // source, the drop events, the 16 counters from C_OCTETS to C_P1024, the owner and the status.
    g.push_back(std::make_unique<StatsGroup>(
        "etherStatsEntry",
        std::vector<const char*>{"etherStatsIndex", "etherStatsDataSource", "etherStatsDropEvents", "etherStatsOctets",
                                 "etherStatsPkts", "etherStatsBroadcastPkts", "etherStatsMulticastPkts",
                                 "etherStatsCRCAlignErrors", "etherStatsUndersizePkts", "etherStatsOversizePkts",
                                 "etherStatsFragments", "etherStatsJabbers", "etherStatsCollisions",
                                 "etherStatsPkts64Octets", "etherStatsPkts65to127Octets",
                                 "etherStatsPkts128to255Octets", "etherStatsPkts256to511Octets",
                                 "etherStatsPkts512to1023Octets", "etherStatsPkts1024to1518Octets", "etherStatsOwner",
                                 "etherStatsStatus"},
        StatsGroup::ETHERNET, counterRange(C_OCTETS, C_P1024)));
    g.push_back(std::make_unique<StatsGroup>(
        "tokenRingMLStatsEntry",
        std::vector<const char*>{
            "tokenRingMLStatsIndex", "tokenRingMLStatsDataSource", "tokenRingMLStatsDropEvents",
            "tokenRingMLStatsMacOctets", "tokenRingMLStatsMacPkts", "tokenRingMLStatsRingPurgeEvents",
            "tokenRingMLStatsRingPurgePkts", "tokenRingMLStatsBeaconEvents", "tokenRingMLStatsBeaconTime",
            "tokenRingMLStatsBeaconPkts", "tokenRingMLStatsClaimTokenEvents", "tokenRingMLStatsClaimTokenPkts",
            "tokenRingMLStatsNAUNChanges", "tokenRingMLStatsLineErrors", "tokenRingMLStatsInternalErrors",
            "tokenRingMLStatsBurstErrors", "tokenRingMLStatsACErrors", "tokenRingMLStatsAbortErrors",
            "tokenRingMLStatsLostFrameErrors", "tokenRingMLStatsCongestionErrors",
            "tokenRingMLStatsFrameCopiedErrors", "tokenRingMLStatsFrequencyErrors", "tokenRingMLStatsTokenErrors",
            "tokenRingMLStatsSoftErrorReports", "tokenRingMLStatsRingPollEvents", "tokenRingMLStatsOwner",
            "tokenRingMLStatsStatus"},
        StatsGroup::RING_MAC, counterRange(C_MAC_OCTETS, C_RING_POLLS)));
    // Two ranges are joined because the counters between them, such as the CRC errors, have no
    // column in this table: first the octets and packets, then the classes of frame size.
    std::vector<int> dataCounters = counterRange(C_OCTETS, C_MULTICAST);
    for (int c : counterRange(C_TR18, C_TRBIG))
        dataCounters.push_back(c);
    g.push_back(std::make_unique<StatsGroup>(
        "tokenRingPStatsEntry",
        std::vector<const char*>{
            "tokenRingPStatsIndex", "tokenRingPStatsDataSource", "tokenRingPStatsDropEvents",
            "tokenRingPStatsDataOctets", "tokenRingPStatsDataPkts", "tokenRingPStatsDataBroadcastPkts",
            "tokenRingPStatsDataMulticastPkts", "tokenRingPStatsDataPkts18to63Octets",
            "tokenRingPStatsDataPkts64to127Octets", "tokenRingPStatsDataPkts128to255Octets",
            "tokenRingPStatsDataPkts256to511Octets", "tokenRingPStatsDataPkts512to1023Octets",
            "tokenRingPStatsDataPkts1024to2047Octets", "tokenRingPStatsDataPkts2048to4095Octets",
            "tokenRingPStatsDataPkts4096to8191Octets", "tokenRingPStatsDataPkts8192to18000Octets",
            "tokenRingPStatsDataPktsGreaterThan18000Octets", "tokenRingPStatsOwner", "tokenRingPStatsStatus"},
        StatsGroup::RING_DATA, dataCounters));
    g.push_back(std::make_unique<HistoryControlGroup>());
    // The range starts at the drop events and stops at the collisions, since the history has no
    // columns for the frame sizes that the statistics table goes on with.
    g.push_back(std::make_unique<HistoryGroup>(
        "etherHistoryEntry",
        std::vector<const char*>{"etherHistoryIndex", "etherHistorySampleIndex", "etherHistoryIntervalStart",
                                 "etherHistoryDropEvents", "etherHistoryOctets", "etherHistoryPkts",
                                 "etherHistoryBroadcastPkts", "etherHistoryMulticastPkts",
                                 "etherHistoryCRCAlignErrors", "etherHistoryUndersizePkts",
                                 "etherHistoryOversizePkts", "etherHistoryFragments", "etherHistoryJabbers",
                                 "etherHistoryCollisions", "etherHistoryUtilization"},
        false, counterRange(C_DROPS, C_COLLISIONS)));
    std::vector<int> ringCounters = counterRange(C_MAC_OCTETS, C_RING_POLLS);
    // HistoryGroup does not add the drop events itself as StatsGroup does, so they are put in
    // front here.
    ringCounters.insert(ringCounters.begin(), C_DROPS);
    g.push_back(std::make_unique<HistoryGroup>(
        "tokenRingMLHistoryEntry",
        std::vector<const char*>{
            "tokenRingMLHistoryIndex", "tokenRingMLHistorySampleIndex", "tokenRingMLHistoryIntervalStart",
            "tokenRingMLHistoryDropEvents", "tokenRingMLHistoryMacOctets", "tokenRingMLHistoryMacPkts",
            "tokenRingMLHistoryRingPurgeEvents", "tokenRingMLHistoryRingPurgePkts",
            "tokenRingMLHistoryBeaconEvents", "tokenRingMLHistoryBeaconTime", "tokenRingMLHistoryBeaconPkts",
            "tokenRingMLHistoryClaimTokenEvents", "tokenRingMLHistoryClaimTokenPkts",
            "tokenRingMLHistoryNAUNChanges", "tokenRingMLHistoryLineErrors", "tokenRingMLHistoryInternalErrors",
            "tokenRingMLHistoryBurstErrors", "tokenRingMLHistoryACErrors", "tokenRingMLHistoryAbortErrors",
            "tokenRingMLHistoryLostFrameErrors", "tokenRingMLHistoryCongestionErrors",
            "tokenRingMLHistoryFrameCopiedErrors", "tokenRingMLHistoryFrequencyErrors",
            "tokenRingMLHistoryTokenErrors", "tokenRingMLHistorySoftErrorReports",
            "tokenRingMLHistoryRingPollEvents", "tokenRingMLHistoryActiveStations"},
        true, ringCounters));
    std::vector<int> dataHistory = dataCounters;
    dataHistory.insert(dataHistory.begin(), C_DROPS);
    // This table ends with its last counter, hence the false at the end: with true, the number of
    // stations would be written over that counter's column.
    g.push_back(std::make_unique<HistoryGroup>(
        "tokenRingPHistoryEntry",
        std::vector<const char*>{
            "tokenRingPHistoryIndex", "tokenRingPHistorySampleIndex", "tokenRingPHistoryIntervalStart",
            "tokenRingPHistoryDropEvents", "tokenRingPHistoryDataOctets", "tokenRingPHistoryDataPkts",
            "tokenRingPHistoryDataBroadcastPkts", "tokenRingPHistoryDataMulticastPkts",
            "tokenRingPHistoryDataPkts18to63Octets", "tokenRingPHistoryDataPkts64to127Octets",
            "tokenRingPHistoryDataPkts128to255Octets", "tokenRingPHistoryDataPkts256to511Octets",
            "tokenRingPHistoryDataPkts512to1023Octets", "tokenRingPHistoryDataPkts1024to2047Octets",
            "tokenRingPHistoryDataPkts2048to4095Octets", "tokenRingPHistoryDataPkts4096to8191Octets",
            "tokenRingPHistoryDataPkts8192to18000Octets", "tokenRingPHistoryDataPktsGreaterThan18000Octets"},
        true, dataHistory, false));
    g.push_back(std::make_unique<AlarmGroup>(sampler));
    g.push_back(std::make_unique<HostControlGroup>());
    g.push_back(std::make_unique<HostGroup>(
        "hostEntry",
        std::vector<const char*>{"hostAddress", "hostCreationOrder", "hostIndex", "hostInPkts", "hostOutPkts",
                                 "hostInOctets", "hostOutOctets", "hostOutErrors", "hostOutBroadcastPkts",
                                 "hostOutMulticastPkts"},
        false));
    // The flag at the end selects the index: true sorts the hosts by creation order, where the
    // table before sorts the same hosts by address.
    g.push_back(std::make_unique<HostGroup>(
        "hostTimeEntry",
        std::vector<const char*>{"hostTimeAddress", "hostTimeCreationOrder", "hostTimeIndex", "hostTimeInPkts",
                                 "hostTimeOutPkts", "hostTimeInOctets", "hostTimeOutOctets", "hostTimeOutErrors",
                                 "hostTimeOutBroadcastPkts", "hostTimeOutMulticastPkts"},
        true));
    g.push_back(std::make_unique<TopNControlGroup>());
    g.push_back(std::make_unique<TopNGroup>());
    g.push_back(std::make_unique<MatrixControlGroup>());
    g.push_back(std::make_unique<MatrixGroup>(
        "matrixSDEntry",
        std::vector<const char*>{"matrixSDSourceAddress", "matrixSDDestAddress", "matrixSDIndex", "matrixSDPkts",
                                 "matrixSDOctets", "matrixSDErrors"},
        false));
    // The same pairs as in the table before, with the destination first in the index.
    g.push_back(std::make_unique<MatrixGroup>(
        "matrixDSEntry",
        std::vector<const char*>{"matrixDSSourceAddress", "matrixDSDestAddress", "matrixDSIndex", "matrixDSPkts",
                                 "matrixDSOctets", "matrixDSErrors"},
        true));
    g.push_back(std::make_unique<EventGroup>());
    g.push_back(std::make_unique<LogGroup>());
    g.push_back(std::make_unique<RingStationControlGroup>());
    g.push_back(std::make_unique<RingStationGroup>());
    g.push_back(std::make_unique<RingOrderGroup>());
    g.push_back(std::make_unique<RingConfigControlGroup>());
    g.push_back(std::make_unique<RingConfigGroup>());
    g.push_back(std::make_unique<ComponentGroup>());
    g.push_back(std::make_unique<SlotGroup>());
    g.push_back(std::make_unique<BoardGroup>());
    g.push_back(std::make_unique<PortGroup>());
    g.push_back(std::make_unique<RepeaterGroupGroup>());
    g.push_back(std::make_unique<RepeaterPortGroup>());
    g.push_back(std::make_unique<RedundancyGroup>());
    g.push_back(std::make_unique<BridgeForwardingGroup>());
    g.push_back(std::make_unique<BridgeBaseGroup>());
    g.push_back(std::make_unique<BridgeStpGroup>());
    g.push_back(std::make_unique<BridgeSrGroup>());
    g.push_back(std::make_unique<BridgeTpGroup>());
    g.push_back(std::make_unique<BridgeStaticGroup>());
    g.push_back(std::make_unique<SpecialFilterGroup>());
    g.push_back(std::make_unique<Ieee8025Group>());
    // All groups are resolved, also those the device will not serve, as its families are not known
    // before attach. A MIB database that lacks one of the names is therefore refused whatever the
    // scenario says.
    for (auto& group : g)
        if (!group->resolve(error))
            return false;
    oidbook::Node node;
    if (!oidbook::findByName("ifIndex", node)) {
        error = "the MIB database has no ifIndex";
        return false;
    }
    impl_->ifIndex = node.oid;
    if (!oidbook::findByName("chassis", node)) {
        error = "the MIB database has no chassis";
        return false;
    }
    // typeIdentifier builds the types of components and modules on these arcs.
    g_chassis = node.oid;
    if (!oidbook::findByName("rmon", node)) {
        error = "the MIB database has no rmon";
        return false;
    }
    impl_->rmon = node.oid;
    return true;
}

Arcs Served::ifIndexBase() const { return impl_->ifIndex; }

bool Served::rowValue(size_t table, const std::string& column, BoardKey board, uint32_t port, Arcs& name,
                      CFTV& value) {
    // The number is the table's place in the scenario. A table of a family that the device does
    // not have was never registered and gives no value.
    if (table >= impl_->declared.size() || !impl_->declared[table]->served())
        return false;
    return impl_->declared[table]->rowValue(column, board, port, name, value);
}

bool Served::owns(const void* object) const {
    // Each group is turned into a MANAGEDOBJECT pointer before the comparison, since a bare
    // pointer can only be compared reliably with one made from the same class.
    for (const auto& g : impl_->groups)
        if (static_cast<const MANAGEDOBJECT*>(g.get()) == object)
            return true;
    return false;
}
Arcs Served::rmonBase() const { return impl_->rmon; }

bool Served::attach(Device& device, std::string& error) {
    // The scenario's own tables take their identifiers from the database
    // still open, then it closes.
    std::vector<std::unique_ptr<DeclaredGroup>> declared;
    // The new groups are built and resolved in lists of their own first, so that a table with an
    // unknown name fails before impl_ is changed. The message carries the table's line in the
    // scenario.
    for (size_t n = 0; n < device.tables.size(); ++n) {
        auto group = std::make_unique<DeclaredGroup>(device.tables[n], n);
        if (!group->resolve(error)) {
            error = "line " + std::to_string(device.tables[n].line) + ": table: " + error;
            return false;
        }
        declared.push_back(std::move(group));
    }
    std::vector<std::unique_ptr<Group>> circuits;
    for (const auto& [network, red] : device.redundancy) {
        // Only redundancy entries given with a family have a table of their own; the others are
        // seen through RedundancyGroup.
        if (!red.family)
            continue;
        auto group = std::make_unique<DeviceRedundancyGroup>(red.family);
        if (!group->resolve(error))
            return false;
        circuits.push_back(std::move(group));
    }
    if (g_open) {
        oidbook::close(&g_task);
        g_open = false;
    }
    impl_->declared.clear();
    for (auto& group : declared) {
        // The plain pointer is taken before the move. Moving the unique_ptr leaves the group
        // itself where it is, so the pointer stays good.
        impl_->declared.push_back(group.get());
        impl_->groups.push_back(std::move(group));
    }
    for (auto& group : circuits)
        impl_->groups.push_back(std::move(group));
    // Each family is served only by the kinds that have it: a walk of a
    // probe shows no repeater objects.
    for (auto& g : impl_->groups) {
        // Families are bits, and one bit in common is enough. A group that is skipped here stays
        // in the list unregistered, and sample and rowValue pass over it.
        if (!(g->family() & device.families))
            continue;
        // On a failure the groups registered so far remain in the agent until Served is destroyed
        // and their destructors take them out.
        if (!g->attach(device)) {
            error = std::string("cannot serve ") + g->name() + ": another object holds its place";
            return false;
        }
    }
    return true;
}

}  // namespace hubsim
