// The device kinds: which families a device serves, the families a
// scenario declares (their state and counters), the tables and actions
// that serve them, boards taken out and put back, stations leaving and
// joining their ring, and the simulated bridge.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "device.h"

namespace hubsim {

namespace {

// Caps the station table in stationJoin. Stations that left keep their entries and count towards
// it, but one of them can still rejoin a full table, because the search for a known address comes
// before this limit is tested.
constexpr size_t kMostStations = 1024;

// Empty text gives an empty list, not a list of one empty item, so an option left empty means
// "none". Otherwise empty items are kept: "a,,b" gives "a", "" and "b", and "a," gives "a" and "".
// The callers rely on this to refuse stray separators.
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> out;
    if (text.empty())
        return out;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(by, start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

// "a:b" as its two parts; the second empty when there is no ':'.
std::pair<std::string, std::string> halves(const std::string& text) {
    // The cut is at the first ':', so the second part may itself hold colons: "x:=1:2" gives "x"
    // and "=1:2". A bare "a" and "a:" come out alike, so loadAction looks for the ':' itself where
    // an empty value is allowed but a missing one is not.
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        return {text, ""};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

// Accepts digits with an optional leading '-'. A lone "-" and "+5" fail. The limit of 12
// characters, sign included, keeps std::stoll from throwing on a number too large. On failure out
// is left as it was.
bool wholeNumber(const std::string& v, int64_t& out) {
    size_t i = (v.size() > 1 && v[0] == '-') ? 1 : 0;
    if (i == v.size() || v.size() > 12 || v.find_first_not_of("0123456789", i) != std::string::npos)
        return false;
    out = std::stoll(v);
    return true;
}

// One row of a lookup table: a scenario word and the family bits it stands for. It serves both the
// family names and the device kinds, where scope may combine several bits.
struct Named {
    const char* name;
    uint32_t scope;
};

// The families of the standard groups and of the private MIB that the
// simulator serves in code; "chassis" in a community's groups also
// reaches the boards and ports of the device and repeater families, as
// the chassis management board's own community does.
const Named kFamilies[] = {{"mib2", SCOPE_MIB2},         {"chassis", SCOPE_CHASSIS | SCOPE_DEVICE | SCOPE_REPEATER4},
                           {"probe", SCOPE_PROBE},       {"collector", SCOPE_COLLECTOR},
                           {"device", SCOPE_DEVICE},     {"repeater4", SCOPE_REPEATER4},
                           {"bridge", SCOPE_BRIDGE},     {"ieee8025", SCOPE_IEEE8025},
                           {"all", SCOPE_ALL}};

// The kinds the simulator knows, with the families each serves; a
// scenario's `device families=` serves another set.
const Named kKinds[] = {
    {"chassis-hub", SCOPE_MIB2 | SCOPE_CHASSIS | SCOPE_PROBE | SCOPE_COLLECTOR | SCOPE_DEVICE | SCOPE_REPEATER4},
    {"rmon-probe", SCOPE_MIB2 | SCOPE_CHASSIS | SCOPE_PROBE | SCOPE_COLLECTOR},
    {"bridge", SCOPE_MIB2 | SCOPE_CHASSIS | SCOPE_DEVICE | SCOPE_BRIDGE},
    {"token-ring-hub", SCOPE_MIB2 | SCOPE_CHASSIS | SCOPE_DEVICE | SCOPE_PROBE | SCOPE_IEEE8025},
    // The token ring management module: no RMON probe; its ring, station
    // and alarm objects are the family its scenario declares.
    {"token-ring-module", SCOPE_MIB2 | SCOPE_CHASSIS | SCOPE_DEVICE | SCOPE_IEEE8025},
    // The third-generation chassis managed by its repeater module: MIB-II,
    // and its boards, ports, counters, bus and settings as the families
    // its scenario declares (brk3.scenario) serve them at the tails of the
    // repeater library's request templates.
    {"third-generation-chassis", SCOPE_MIB2},
    // The Ethernet/WAN module: MIB-II, its bridge over Ethernet, token ring
    // and WAN interfaces (bridge port n on interface n) with the maker's
    // special filter database, and its own objects and clock as the
    // families its scenario declares (xewvqm.scenario).
    {"ethernet-wan-module", SCOPE_MIB2 | SCOPE_CHASSIS | SCOPE_BRIDGE},
};

// What a state list item reads: "name:initial" or "name:initial:lo-hi".
bool parseStates(const std::string& text, std::vector<StateDecl>& out, ItemReader& r, const char* key) {
    // "mode:2:1-4" becomes the state mode, starting at 2 and ranged from 1 to 4; a bare "mode"
    // starts at "0" with no range. Empty text adds nothing and succeeds. On failure the items
    // parsed so far stay in out, so callers pass a list they can throw away.
    for (const std::string& part : split(text, ',')) {
        std::vector<std::string> f = split(part, ':');
        if (f.empty() || f[0].empty() || f.size() > 3)
            return r.fail(std::string(key) + " is a list of name:initial or name:initial:lo-hi");
        StateDecl d;
        d.name = f[0];
        d.initial = f.size() > 1 ? f[1] : "0";
        if (f.size() == 3) {
            // The search for the dash starts at the second character, so a leading '-' belongs to
            // the low bound: "-5-10" splits at position 2 into -5 and 10, and "-5--1" into -5 and
            // -1.
            size_t dash = f[2].find('-', 1);
            if (dash == std::string::npos || !wholeNumber(f[2].substr(0, dash), d.lo) ||
                !wholeNumber(f[2].substr(dash + 1), d.hi) || d.lo > d.hi)
                return r.fail(std::string(key) + ": the range of " + d.name + " is lo-hi");
            // A state with a range must start as a whole number inside it. Without a range the
            // initial value may be any text that holds no ',' or ':'.
            int64_t n = 0;
            if (!wholeNumber(d.initial, n) || n < d.lo || n > d.hi)
                return r.fail(std::string(key) + ": the initial value of " + d.name + " is outside its range");
            d.ranged = true;
        }
        // Only repeats within this one list are caught here. Clashes with states declared earlier
        // are for loadFamilyItem and loadMoreStates to find.
        for (const StateDecl& other : out)
            if (other.name == d.name)
                return r.fail(std::string(key) + " names " + d.name + " twice");
        out.push_back(d);
    }
    return true;
}

// The pointer leads into the list itself, so it holds only until that vector grows. A null result
// is how the loaders learn that a name is undeclared.
const StateDecl* findState(const std::vector<StateDecl>& list, const std::string& name) {
    for (const StateDecl& d : list)
        if (d.name == name)
            return &d;
    return nullptr;
}

// Makes the live values from the declarations. The ranges are not carried over; they stay in the
// StateDecl list.
StateMap initialStates(const std::vector<StateDecl>& list) {
    StateMap m;
    for (const StateDecl& d : list)
        m[d.name] = d.initial;
    return m;
}

// The dotted keys of an item that start with `prefix`, without it.
std::vector<std::string> keysUnder(const ScenarioItem& item, const std::string& prefix) {
    // With prefix "rate." the key "rate.in" gives "in". A key that is nothing but the prefix is
    // skipped, so no empty name comes back.
    std::vector<std::string> out;
    for (const auto& [key, value] : item.values)
        if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0)
            out.push_back(key.substr(prefix.size()));
    return out;
}

// A port's values an item gives: PREFIX.NAME= its states, rate.NAME= its
// counters a second (a key of the family's, each).
// addresses=MAC,MAC,...: the source addresses a port has seen.
bool readAddresses(ItemReader& r, Board::Port& p) {
    // Each address is turned into raw bytes, which are what the port stores. Addresses are
    // appended, so a second port item for the same port adds to the list and does not replace it.
    std::string list;
    if (!r.text("addresses", list))
        return false;
    for (const std::string& text : split(list, ',')) {
        std::string bytes;
        for (size_t i = 0; i < text.size();) {
            size_t n = 0;
            unsigned byte = 0;
            // Takes at most two hexadecimal digits a byte, so "0-0-81-1-2-3" reads the same as
            // "00-00-81-01-02-03". A third digit in a row is no separator and is refused by the
            // check after this loop.
            while (i < text.size() && n < 2 && std::isxdigit(static_cast<unsigned char>(text[i]))) {
                byte = byte * 16 + static_cast<unsigned>(std::stoi(text.substr(i, 1), nullptr, 16));
                ++i;
                ++n;
            }
            if (n == 0 || (i < text.size() && text[i] != '-' && text[i] != ':'))
                return r.fail("addresses is a list of MAC addresses such as 00-00-81-01-02-03,00-00-81-01-02-04");
            bytes.push_back(static_cast<char>(byte));
            if (i < text.size())
                ++i;
        }
        // An empty item between two commas yields no bytes and is refused here as well.
        if (bytes.size() != 6)
            return r.fail("addresses is a list of MAC addresses of six bytes each");
        p.addresses.push_back(bytes);
    }
    return true;
}

// Used at two levels: loadBoard passes "port." to fill the prototype of a board's ports, and
// loadPort passes "state." for one port. Both take counters from "rate.". With no family, a key
// under either prefix is an error.
bool readPortValues(const ScenarioItem& item, ItemReader& r, const FamilyDecl* f, const std::string& statePrefix,
                    Board::Port& p) {
    for (const std::string& name : keysUnder(item, statePrefix)) {
        // The name is tested before p.state[name] is touched, because indexing the map would
        // create the state.
        if (!f || !findState(f->portState, name))
            return r.fail(statePrefix + name + " is no port state of the board's family");
        r.text((statePrefix + name).c_str(), p.state[name]);
    }
    for (const std::string& name : keysUnder(item, "rate.")) {
        // No look at the family is needed: loadBoard has put every counter of the family into the
        // rate map at 0, so a name missing from the map is no counter of it.
        if (!p.rate.count(name))
            return r.fail("rate." + name + " is no counter of the board's family");
        uint32_t v = 0;
        if (!r.u32(("rate." + name).c_str(), v))
            return false;
        p.rate[name] = v;
    }
    return true;
}

}  // namespace

// Compares whole bits, not masks. A board without a family gives null as long as its family field
// is no declared bit, so callers must handle null. The pointer holds until another family is added
// to declaredFamilies.
const FamilyDecl* Device::familyByBit(uint32_t bit) const {
    for (const FamilyDecl& f : declaredFamilies)
        if (f.bit == bit)
            return &f;
    return nullptr;
}

// Finds only families the scenario declared; built-in names such as "mib2" give null. Items can
// therefore refer only to families given earlier in the scenario.
const FamilyDecl* Device::familyByName(const std::string& name) const {
    for (const FamilyDecl& f : declaredFamilies)
        if (f.name == name)
            return &f;
    return nullptr;
}

// The bits of the listed names are joined, so "mib2,bridge" gives SCOPE_MIB2 | SCOPE_BRIDGE. On an
// unknown name the function stops with out holding the bits gathered so far, so a caller must not
// use out after a failure.
bool Device::parseScope(const std::string& text, uint32_t& out) const {
    out = 0;
    for (const std::string& part : split(text, ',')) {
        bool found = false;
        for (const Named& n : kFamilies)
            if (part == n.name) {
                out |= n.scope;
                found = true;
            }
        if (const FamilyDecl* f = familyByName(part)) {
            out |= f->bit;
            found = true;
        }
        if (!found)
            return false;
    }
    // An empty list names no bits and therefore fails too.
    return out != 0;
}

// Has to run after the family items are loaded, because both the device's families= and the
// communities' groups may name declared families. That is why the texts and their line numbers are
// kept until now and not parsed as they are read.
bool Device::resolveFamilies(std::string& error) {
    uint32_t declared = 0;
    for (const FamilyDecl& f : declaredFamilies)
        declared |= f.bit;
    if (!familiesText_.empty()) {
        // A given families= replaces the kind's set entirely. A declared family is then served
        // only if the list names it, unlike in the other branch, which adds every declared family.
        if (!parseScope(familiesText_, families)) {
            error = "line " + std::to_string(familiesLine_) + ": device: families must be a list of mib2, chassis, "
                    "probe, collector, device, repeater4, bridge, ieee8025 or a declared family";
            return false;
        }
    } else {
        // A kind's own families, and every family the scenario declares.
        for (const Named& k : kKinds)
            if (kind == k.name)
                families = k.scope;
        families |= declared;
    }
    // communityGroups_ and communityLines_ run in parallel: entry n of the second is the scenario
    // line of entry n of the first. The number inside a group entry is the community's place in
    // communities.
    for (size_t n = 0; n < communityGroups_.size(); ++n) {
        auto& [index, text] = communityGroups_[n];
        if (!parseScope(text, communities[index].scope)) {
            error = "line " + std::to_string(communityLines_[n]) + ": community: groups must be a list of mib2, "
                    "chassis, probe, collector, device, repeater4, bridge, ieee8025, a declared family or all";
            return false;
        }
    }
    return true;
}

// Serves three item kinds: "device" and "states" are handled and returned early, and what remains
// is read as a family. A new family is entered in the device only at the end, after every check
// has passed.
bool Device::loadFamilyItem(const ScenarioItem& item, ItemReader& r) {
    const std::string& k = item.kind;
    if (k == "device") {
        if (!r.text("kind", kind) || !r.text("families", familiesText_))
            return false;
        // Kept for the error text of resolveFamilies, which works on families= long after this
        // item has been read.
        familiesLine_ = item.line;
        // A kind missing from kKinds is acceptable when families= says what to serve; without it
        // resolveFamilies would find no set of its own for the device.
        bool known = false;
        for (const Named& n : kKinds)
            known = known || kind == n.name;
        if (!known && familiesText_.empty())
            return r.fail("kind " + kind + " is none the simulator knows (chassis-hub, rmon-probe, bridge, "
                          "token-ring-hub, token-ring-module): give its families=");
        return true;
    }
    if (k == "states")
        return loadMoreStates(r);
    // family name= devicestate= boardstate= portstate= counters=
    FamilyDecl f;
    std::string deviceState, boardState, portState, counters;
    if (!r.text("name", f.name) || !r.text("devicestate", deviceState) || !r.text("boardstate", boardState) ||
        !r.text("portstate", portState) || !r.text("counters", counters))
        return false;
    if (f.name.empty() || familyByName(f.name))
        return r.fail("needs a name= that no other family has");
    // A declared family with a built-in name would make parseScope match both and join their bits,
    // so the built-in names are reserved.
    for (const Named& n : kFamilies)
        if (f.name == n.name)
            return r.fail(f.name + " is a family the simulator serves itself");
    if (declaredFamilies.size() >= kMostDeclaredFamilies)
        return r.fail("at most " + std::to_string(kMostDeclaredFamilies) + " families");
    // The bit follows from the order of declaration: the first family gets F_DECLARED, the second
    // F_DECLARED << 1, the third F_DECLARED << 2. The limit just tested bounds the shift.
    f.bit = F_DECLARED << declaredFamilies.size();
    if (!parseStates(deviceState, f.deviceState, r, "devicestate") ||
        !parseStates(boardState, f.boardState, r, "boardstate") || !parseStates(portState, f.portState, r, "portstate"))
        return false;
    // Empty text gives a family without counters. A count other than 1 means a repeated name,
    // which would share one entry in the rate and total maps of a port.
    f.counters = split(counters, ',');
    for (const std::string& c : f.counters)
        if (c.empty() || std::count(f.counters.begin(), f.counters.end(), c) != 1)
            return r.fail("counters is a list of distinct names");
    // The device states of all families live in the one map state, so their names must differ
    // across families. Board and port states live in each board's own maps, so two families may
    // use the same names there.
    for (const StateDecl& d : f.deviceState)
        if (state.count(d.name))
            return r.fail("the device state " + d.name + " is declared by another family");
    StateMap initial = initialStates(f.deviceState);
    state.insert(initial.begin(), initial.end());
    declaredFamilies.push_back(f);
    return true;
}

// Extends a family in place. The board and port states added here reach devices through loadBoard,
// which copies the declarations when a board is read.
bool Device::loadMoreStates(ItemReader& r) {
    // states family= devicestate= boardstate= portstate=: more states of a
    // family declared before, given before its boards (a scenario that
    // includes a shared family adds its own library's states this way).
    std::string name, deviceState, boardState, portState;
    if (!r.text("family", name) || !r.text("devicestate", deviceState) || !r.text("boardstate", boardState) ||
        !r.text("portstate", portState))
        return false;
    auto f = std::find_if(declaredFamilies.begin(), declaredFamilies.end(),
                          [&](const FamilyDecl& d) { return d.name == name; });
    if (f == declaredFamilies.end())
        return r.fail("family= must name a family declared before");
    // A board copies its family's initial states when it is loaded. One loaded earlier would lack
    // the new states, so the order is enforced.
    for (const auto& [key, board] : boards)
        if (board.family == f->bit)
            return r.fail("the states of a family come before its boards");
    // The three lists are parsed in full before the family is touched, so a malformed list leaves
    // it unchanged. Places 0, 1 and 2 stand for device, board and port, in step with lists below.
    std::vector<StateDecl> more[3];
    if (!parseStates(deviceState, more[0], r, "devicestate") || !parseStates(boardState, more[1], r, "boardstate") ||
        !parseStates(portState, more[2], r, "portstate"))
        return false;
    std::vector<StateDecl>* lists[3] = {&f->deviceState, &f->boardState, &f->portState};
    for (int n = 0; n < 3; ++n)
        for (const StateDecl& d : more[n]) {
            // parseStates has seen only the new names, so they are compared with the family's own
            // here. Device states are also looked up in the shared map, which holds those of the
            // other families.
            if (findState(*lists[n], d.name) || (n == 0 && state.count(d.name)))
                return r.fail("the state " + d.name + " is declared already");
            lists[n]->push_back(d);
        }
    // Only device states have live values at this point, so only they go into the state map.
    StateMap initial = initialStates(more[0]);
    state.insert(initial.begin(), initial.end());
    return true;
}

// The board is built in a local and stored as the last step, so an item that fails leaves no board
// behind.
bool Device::loadBoard(const ScenarioItem& item, ItemReader& r) {
    Board b;
    uint32_t ports = 0;
    std::string family;
    if (!r.u32("slot", b.slot) || !r.u32("board", b.index) || !r.u32("comp", b.component) ||
        !r.i32("type", 0, INT32_MAX, b.type) || !r.text("name", b.name) || !r.text("version", b.version) ||
        !r.u32("ports", ports) || !r.u32("network", b.network) || !r.text("family", family))
        return false;
    // Slot 0 is refused for more than tidiness: stateSet and runActions take a board key whose
    // first number is 0 to mean a row of the device itself.
    if (b.slot == 0 || b.index == 0 || boards.count({b.slot, b.index}))
        return r.fail("needs a slot= from 1 (and board= from 1) that no other board has");
    if (ports > 256)
        return r.fail("ports must be from 0 to 256");
    if (b.network < 1 || b.network > 5)
        return r.fail("network must be from 1 to 5");
    const FamilyDecl* f = nullptr;
    // An empty family= is allowed and leaves f null. Such a board has no states and no counters,
    // and any state., port. or rate. key on it is an error.
    if (!family.empty() && !(f = familyByName(family)))
        return r.fail("family " + family + " is not declared before the board");
    if (f) {
        b.family = f->bit;
        // Starts from the declared values; the state. keys below then overwrite single ones.
        b.state = initialStates(f->boardState);
    }
    // state.NAME= a board state, port.NAME= every port's state, rate.NAME=
    // every port's counter a second.
    for (const std::string& name : keysUnder(item, "state.")) {
        if (!f || !findState(f->boardState, name))
            return r.fail("state." + name + " is no board state of the board's family");
        r.text(("state." + name).c_str(), b.state[name]);
    }
    // One prototype is filled and then copied for every port. Giving each counter an entry at 0 in
    // both maps matters: readPortValues knows the counters by the keys of rate, and a reset in
    // runActions clears the keys of total.
    Board::Port proto;
    if (f) {
        proto.state = initialStates(f->portState);
        for (const std::string& c : f->counters)
            proto.rate[c] = proto.total[c] = 0;
    }
    if (!readPortValues(item, r, f, "port.", proto))
        return false;
    // Ports are numbered from 1 but stored from 0, so port p is ports[p - 1]. A board named "A"
    // with ports=2 gets "A port 1" and "A port 2"; a later port item may rename them.
    for (uint32_t p = 1; p <= ports; ++p) {
        proto.name = b.name + " port " + std::to_string(p);
        b.ports.push_back(proto);
    }
    boards[{b.slot, b.index}] = b;
    return true;
}

bool Device::loadPort(const ScenarioItem& item, ItemReader& r) {
    // port slot= board= port= name= state.NAME= rate.NAME=: one port's own
    // values, over those its board gave every port.
    uint32_t slot = 0, index = 1, number = 0;
    // board= may be left out, since index starts at 1, the lowest board number loadBoard accepts.
    if (!r.u32("slot", slot) || !r.u32("board", index) || !r.u32("port", number))
        return false;
    auto it = boards.find({slot, index});
    if (it == boards.end() || number < 1 || number > it->second.ports.size())
        return r.fail("slot=, board= and port= must name a port of a board given before");
    Board& b = it->second;
    Board::Port& p = b.ports[number - 1];
    // Null for a board without a family; readPortValues then refuses any state or rate given for
    // the port.
    const FamilyDecl* f = familyByBit(b.family);
    if (!r.text("name", p.name) || !readAddresses(r, p))
        return false;
    // Here the prefix is "state.", because the item describes a single port. On a board item the
    // same values are written "port.NAME".
    return readPortValues(item, r, f, "state.", p);
}

bool Device::loadTable(const ScenarioItem& item, ItemReader& r) {
    // table entry= family= rows=device|board|port index=... columns=NAME:SOURCE,...
    TableDecl t;
    // The declaration is checked here as far as the family and the kind of row allow, so a wrong
    // column is reported while the scenario loads.
    t.line = item.line;
    std::string family, rows = "device", index, columns, boards;
    if (!r.text("entry", t.entry) || !r.text("family", family) || !r.text("rows", rows) || !r.text("index", index) ||
        !r.text("columns", columns) || !r.text("boards", boards) || !r.text("list", t.list))
        return false;
    // With boards=any the table still belongs to its family: state and counter columns are checked
    // against that family's declarations.
    if (!boards.empty() && boards != "any")
        return r.fail("boards= is any (every board of the chassis, whatever its family) or not given");
    t.anyBoard = boards == "any";
    const FamilyDecl* f = familyByName(family);
    if (!f)
        return r.fail("family= must name a family declared before the table");
    t.family = f->bit;
    if (t.entry.empty())
        return r.fail("needs entry= (the MIB name of the table's entry, or of the scalars' group)");
    if (rows == "device")
        t.rows = TableDecl::DEVICE;
    else if (rows == "board")
        t.rows = TableDecl::BOARD;
    else if (rows == "port")
        t.rows = TableDecl::PORT;
    else if (rows == "address")
        t.rows = TableDecl::ADDRESS;
    else if (rows == "station")
        t.rows = TableDecl::STATION;
    else if (rows == "list")
        t.rows = TableDecl::LIST;
    else
        return r.fail("rows must be device, board, port, address, station or list");
    // Refuses both list= on another kind of row and list rows without list=. The state named must
    // be a device state, since a list belongs to the device and not to a board.
    if ((t.rows == TableDecl::LIST) != !t.list.empty() || (!t.list.empty() && !findState(f->deviceState, t.list)))
        return r.fail("list rows, and only they, need list= naming a device state of the family");
    if (t.rows == TableDecl::LIST && !index.empty())
        return r.fail("list rows stand at their place from 1: no index=");
    // Rows that belong to one port, and so may use the port number as an index or a column.
    // Address rows count, as they are the addresses of a port.
    const bool portRows = t.rows == TableDecl::PORT || t.rows == TableDecl::ADDRESS;
    if (t.rows == TableDecl::STATION && !index.empty())
        return r.fail("station rows stand at the station's MAC address: no index=");
    // Fills in the usual index: "slot" for board rows, "slot,port" for port rows and
    // "slot,port,number" for address rows. Device rows stay without one.
    if (index.empty() && t.rows != TableDecl::STATION && t.rows != TableDecl::LIST)
        index = t.rows == TableDecl::DEVICE  ? ""
                : t.rows == TableDecl::BOARD ? "slot"
                : t.rows == TableDecl::PORT  ? "slot,port"
                                             : "slot,port,number";
    // The scenario writes index==ARCS: the first '=' ends the key and the second begins the value,
    // which is the one tested here. "=1.3|2.5" gives two rows, at 1.3 and at 2.5.
    if (t.rows == TableDecl::DEVICE && !index.empty() && index[0] == '=') {
        // One row at a fixed instance: dotted numbers, or a MAC address
        // (six hexadecimal bytes joined by '-') as its six arcs.
        // Several instances joined by '|' make one row each.
        for (const std::string& arcs : split(index.substr(1), '|')) {
            // A '-' anywhere marks a MAC address and switches to base 16: "00-00-81-01-02-03"
            // becomes the arcs 0, 0, 129, 1, 2, 3. Without one the parts are decimal and joined by
            // dots.
            const bool mac = arcs.find('-') != std::string::npos;
            std::vector<uint32_t> instance;
            for (const std::string& part : split(arcs, mac ? '-' : '.')) {
                char* end = nullptr;
                unsigned long v = std::strtoul(part.c_str(), &end, mac ? 16 : 10);
                if (part.empty() || *end || (mac && v > 255))
                    return r.fail("index==ARCS is dotted numbers or a MAC address");
                instance.push_back(static_cast<uint32_t>(v));
            }
            if (instance.empty() || (mac && instance.size() != 6))
                return r.fail("index==ARCS is dotted numbers or a MAC address");
            t.instances.push_back(instance);
        }
        t.instance = t.instances.front();
        // A single fixed instance is kept in t.instance alone. With several, instances holds them
        // all and t.instance repeats the first, so a non-empty instances is the sign of more than
        // one row.
        if (t.instances.size() == 1)
            t.instances.clear();
        // The instance has been taken over, so the text is dropped; otherwise the loop below would
        // refuse it as an index of a device row.
        index.clear();
    }
    for (const std::string& part : split(index, ',')) {
        // "port" needs a row that belongs to a port, and "number" and "address" need an address
        // row. The other names can be read from the board alone.
        bool ok = part == "slot" || part == "board" || part == "network" || (part == "port" && portRows) ||
                  ((part == "number" || part == "address") && t.rows == TableDecl::ADDRESS);
        if (!ok || t.rows == TableDecl::DEVICE)
            return r.fail("index is a list of slot, board, network, (for port and address rows) port and (for "
                          "address rows) number; device rows have none");
        t.index.push_back(part);
    }
    // Chooses the declarations that a "state." column is checked against: the device's for device
    // rows, the board's for board rows, the port's for port and address rows.
    const std::vector<StateDecl>& states =
        t.rows == TableDecl::DEVICE ? f->deviceState : t.rows == TableDecl::BOARD ? f->boardState : f->portState;
    for (const std::string& part : split(columns, ',')) {
        auto [name, source] = halves(part);
        if (name.empty() || source.empty())
            return r.fail("columns is a list of NAME:SOURCE");
        // A source that begins with '=' is accepted for every kind of row: none of the prefixes
        // tested below matches it, and the branches it can reach keep ok when it is already true.
        bool ok = source[0] == '=';
        if (t.rows == TableDecl::STATION && source.rfind("state.", 0) == 0)
            ok = false;
        else if (source.rfind("state.", 0) == 0 && !t.instances.empty()) {
            ok = true;
            // A '#' in the state's name is replaced by the text of each instance in turn, so each
            // row can have a state of its own, and every one of them must be declared. Without '#'
            // the rows share one state.
            for (const std::vector<uint32_t>& instance : t.instances) {
                std::string state = source.substr(6);
                if (size_t hash = state.find('#'); hash != std::string::npos)
                    state.replace(hash, 1, instanceText(instance));
                ok = ok && findState(states, state) != nullptr;
            }
        } else if (source.rfind("state.", 0) == 0)
            ok = findState(states, source.substr(6)) != nullptr;
        else if (source == "boardmap" || source == "slotmap")
            ok = t.rows == TableDecl::DEVICE;
        else if (source.rfind("arc.", 0) == 0) {
            // An arc of a device row's instance, from 1.
            const unsigned long n = std::strtoul(source.c_str() + 4, nullptr, 10);
            // "arc.2" is the second arc. The digits are checked separately because strtoul stops
            // quietly at the first other character and would read "arc.2x" as 2.
            ok = t.rows == TableDecl::DEVICE && n >= 1 &&
                 source.find_first_not_of("0123456789", 4) == std::string::npos;
            // A device row without a fixed instance counts as having one arc, so only "arc.1" fits
            // it. With several instances the arc must exist in each: for 1.3 and 2.5, "arc.2"
            // passes and "arc.3" fails.
            const size_t arcs = t.instance.empty() ? 1 : t.instance.size();
            for (const std::vector<uint32_t>& instance : t.instances)
                ok = ok && n <= instance.size();
            ok = ok && n <= arcs;
        } else if (source.rfind("count.", 0) == 0 || source.rfind("append.", 0) == 0 ||
                 source.rfind("remove.", 0) == 0)
            // A list state's number of items, and the actions that add an
            // item at its end and take one out.
            ok = t.rows == TableDecl::DEVICE && findState(states, source.substr(source.find('.') + 1)) != nullptr;
        else if (t.rows == TableDecl::LIST)
            ok = ok || source == "number" || source == "item";
        else if (source.rfind("counter.", 0) == 0)
            ok = std::find(f->counters.begin(), f->counters.end(), source.substr(8)) != f->counters.end();
        else if (t.rows == TableDecl::STATION)
            ok = ok || source == "address" || source == "dna" || source == "name" || source == "board" ||
                 source == "port" || source == "errors" || source == "remove";
        else if (t.rows != TableDecl::DEVICE)
            ok = ok || source == "slot" || source == "board" || source == "network" || source == "name" ||
                 source == "type" || source == "version" || source == "ports" || source == "connect" ||
                 (source == "port" && portRows) ||
                 ((source == "number" || source == "address") && t.rows == TableDecl::ADDRESS);
        if (!ok)
            return r.fail("column " + name + ": " + source + " is not a source of a " + rows + " row of family " +
                          family);
        t.columns.push_back({name, source});
    }
    if (t.columns.empty())
        return r.fail("needs columns=");
    // Actions refer to a table by its place in this vector, so tables may be added at the end but
    // must not be reordered or removed once an action has been loaded.
    tables.push_back(t);
    return true;
}

bool Device::loadAction(const ScenarioItem& item, ItemReader& r,
                        const std::function<bool(const std::string&, Arcs&)>& resolve) {
    // action object= value= after= set=TARGET:VALUE,... [start=state.NAME:VALUE,...]
    //        [trap= enterprise= bindings=]
    ActionDecl a;
    // The two lists work at different times: startEffects are written at once when stateSet starts
    // the action, effects when runActions finds it due.
    std::string effects, startEffects, enterprise, bindings;
    if (!r.text("object", a.object) || !r.u32("after", a.after) || !r.text("set", effects) ||
        !r.text("start", startEffects) ||
        !r.i32("trap", 0, INT32_MAX, a.trap) || !r.text("enterprise", enterprise) || !r.text("bindings", bindings))
        return false;
    // Tests whether the key is present, not whether the text is empty, so an action can be tied to
    // the empty value. Without the key any value starts it.
    if (item.values.count("value")) {
        a.anyValue = false;
        r.text("value", a.value);
    }
    if (a.after < 1 || a.after > 86400)
        return r.fail("after must be from 1 to 86400 seconds");
    // The search ends with the first table that has a matching state column. The table's place and
    // the state's name found here are what stateSet later compares with.
    bool found = false;
    for (size_t n = 0; n < tables.size() && !found; ++n)
        for (const auto& [name, source] : tables[n].columns)
            if (name == a.object && source.rfind("state.", 0) == 0) {
                a.table = n;
                a.state = source.substr(6);
                found = true;
            }
    if (!found)
        return r.fail("object= must name a state column of a table declared before the action");
    // The kind of row decides which states the action may change: an action on a port row changes
    // that port's states, one on a board row the board's.
    const TableDecl& t = tables[a.table];
    const FamilyDecl* f = familyByBit(t.family);
    const std::vector<StateDecl>& states =
        t.rows == TableDecl::DEVICE ? f->deviceState : t.rows == TableDecl::BOARD ? f->boardState : f->portState;
    for (const std::string& part : split(effects, ',')) {
        auto [target, value] = halves(part);
        bool ok = false;
        // A bare "state.NAME" sets a state of the row itself. "ports.state.NAME" reaches every
        // port below it, so it needs a board row. runActions cuts these prefixes off by length, 6
        // and 12 characters, and depends on this check.
        if (target.rfind("state.", 0) == 0)
            ok = findState(states, target.substr(6)) != nullptr;
        else if (target.rfind("ports.state.", 0) == 0)
            ok = t.rows == TableDecl::BOARD && findState(f->portState, target.substr(12)) != nullptr;
        else if (target == "counters")
            ok = value == "0";
        // The ':' is looked for in the whole part because halves cannot tell "state.x" from
        // "state.x:". The second is valid and sets the empty value.
        if (!ok || part.find(':') == std::string::npos)
            return r.fail("set is a list of state.NAME:VALUE, ports.state.NAME:VALUE (board rows) or counters:0");
        a.effects.push_back({target, value});
    }
    if (a.effects.empty())
        return r.fail("needs set=");
    // Start effects are narrower than effects: they may only set states of the row, since stateSet
    // takes the first 6 characters off each target without looking at them.
    for (const std::string& part : split(startEffects, ',')) {
        auto [target, value] = halves(part);
        if (target.rfind("state.", 0) != 0 || !findState(states, target.substr(6)) ||
            part.find(':') == std::string::npos)
            return r.fail("start is a list of state.NAME:VALUE");
        a.startEffects.push_back({target, value});
    }
    // A trap number of 0 or more means a trap is sent, a negative one means none. The enterprise
    // is turned into arcs now, so a name that cannot be resolved fails at load and not when the
    // action comes due.
    if (a.trap >= 0 && (enterprise.empty() || !resolve(enterprise, a.enterprise)))
        return r.fail("trap= needs enterprise=, a name or dotted identifier");
    if (a.trap < 0 && (!enterprise.empty() || !bindings.empty()))
        return r.fail("enterprise= and bindings= go with trap=");
    a.bindings = split(bindings, ',');
    // A binding names a column of the same table that starts the action, so it can be read from
    // the row the action ran on. No bindings at all is allowed.
    for (const std::string& b : a.bindings)
        if (std::none_of(t.columns.begin(), t.columns.end(), [&](const auto& c) { return c.first == b; }))
            return r.fail("bindings is a list of columns of the object's table, not " + b);
    actions.push_back(a);
    return true;
}

// Handles the bridge item and those that build on it: fdb, static and the special filter items.
// The bridge comes first because the others check their ports against its number of ports.
bool Device::loadBridgeItem(const ScenarioItem& item, ItemReader& r) {
    const std::string& k = item.kind;
    Bridge& br = bridge;
    if (k == "bridge") {
        uint32_t ports = 2, in = 0, out = 0, discards = 0;
        std::string states;
        if (br.present)
            return r.fail("one bridge a device");
        if (!r.mac("address", br.address) || !r.i32("type", 1, 4, br.type) || !r.u32("ports", ports) ||
            !r.i32("priority", 0, 65535, br.priority) || !r.i32("agingtime", 10, 1000000, br.agingTime) ||
            !r.u32("inframes", in) || !r.u32("outframes", out) || !r.u32("discards", discards) ||
            !r.text("states", states))
            return false;
        if (br.address.size() != 6)
            return r.fail("needs address= of six bytes");
        if (ports < 1 || ports > 64)
            return r.fail("ports must be from 1 to 64");
        // states=5,2,1,6: each port's spanning tree state, port 1 first
        // (forwarding when not given); disabled (1) is a port whose
        // dot1dStpPortEnable is disabled, forwarding once enabled.
        std::vector<int32_t> portStates;
        // Allowing at to equal the size catches a trailing comma: for "5," the second turn starts
        // at 2, finds an empty item and fails. With empty text the loop does not run and every
        // port keeps its default state.
        for (size_t at = 0; !states.empty() && at <= states.size();) {
            size_t comma = states.find(',', at);
            std::string one = states.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            char* end = nullptr;
            long v = std::strtol(one.c_str(), &end, 10);
            if (one.empty() || *end || v < 1 || v > 6)
                return r.fail("states= lists port states from 1 to 6, joined by ','");
            portStates.push_back(static_cast<int32_t>(v));
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
        if (portStates.size() > ports)
            return r.fail("states= gives more states than the bridge has ports");
        for (uint32_t p = 1; p <= ports; ++p) {
            BridgePort bp;
            bp.port = p;
            // Port p is tied to interface p if there is one, otherwise to 0. The interfaces
            // therefore have to be loaded before the bridge item.
            bp.ifIndex = interfaceByIndex(p) ? p : 0;
            bp.rate = {in, out, discards, 0, 0};
            bp.localSegment = static_cast<int32_t>(p);
            if (p <= portStates.size()) {
                // A 1 is not stored as the state: it becomes state 5 with enable 2. For states=5,1
                // port 1 gets state 5 and enable 1, port 2 gets state 5 and enable 2. Ports past
                // the end of the list keep the defaults of BridgePort.
                bp.state = portStates[p - 1] == 1 ? 5 : portStates[p - 1];
                bp.enable = portStates[p - 1] == 1 ? 2 : 1;
            }
            br.ports.push_back(bp);
        }
        // Set last, so a bridge item that fails does not let dependent items through.
        br.present = true;
        return true;
    }
    if (!br.present)
        return r.fail("needs a bridge item before it");
    if (k == "fdb") {
        FdbEntry e;
        if (!r.mac("mac", e.mac) || !r.u32("port", e.port) || !r.i32("status", 1, 5, e.status))
            return false;
        // Port 0 passes on purpose and stands for the bridge itself. Ports run from 1, so the
        // highest valid number equals the size of the list.
        if (e.mac.size() != 6 || e.port > br.ports.size())
            return r.fail("needs mac= of six bytes and port= of the bridge (0 for its own)");
        for (const FdbEntry& other : br.fdb)
            if (other.mac == e.mac)
                return r.fail("the address is in the forwarding database already");
        br.fdb.push_back(e);
        return true;
    }
    if (k == "sdb" || k == "sdbfilter" || k == "sdbport")
        return loadSpecialFilterItem(item, r);
    // static mac= port= allowed= status=
    StaticEntry e;
    // The default mask has one bit a port, rounded up to whole bytes, with every bit set: 8 ports
    // need (8 + 7) / 8 = 1 byte, 9 ports need 2.
    e.allowed = std::string((br.ports.size() + 7) / 8, '\xFF');
    if (!r.mac("mac", e.mac) || !r.u32("port", e.receivePort) || !r.mac("allowed", e.allowed) ||
        !r.i32("status", 1, 5, e.status))
        return false;
    // The key is the address together with the receiving port, so one address may have several
    // static entries as long as their ports differ.
    if (e.mac.size() != 6 || e.receivePort > br.ports.size() || br.statics.count({e.mac, e.receivePort}))
        return r.fail("needs mac= of six bytes and a port= of the bridge (0 for any) not given before with it");
    br.statics[{e.mac, e.receivePort}] = e;
    return true;
}

// The special filter database: `sdb total= nomatch=` (total: the number
// the device reports, the filters given when not set), then `sdbfilter
// number= state= data= offset=` (data: the 156 characters; when shorter,
// filled with 'X') and `sdbport filter= port= allowed=` (the mask's 4
// bytes as hexadecimal pairs).
bool Device::loadSpecialFilterItem(const ScenarioItem& item, ItemReader& r) {
    SpecialFilterDb& db = bridge.sdb;
    if (item.kind == "sdb") {
        // Stays at -1 when total= is not given, a value the accepted range from 0 to 65535 cannot
        // produce.
        int32_t total = -1;
        if (db.present)
            return r.fail("one special filter database a bridge");
        if (!r.i32("total", 0, 65535, total) || !r.i32("nomatch", 1, 2, db.noMatch))
            return false;
        db.total = total;
        db.present = true;
        return true;
    }
    if (!db.present)
        return r.fail("needs an sdb item before it");
    if (item.kind == "sdbfilter") {
        uint32_t number = 0;
        SpecialFilter f;
        if (!r.u32("number", number) || !r.i32("state", 1, 2, f.state) || !r.text("data", f.data) ||
            !r.i32("offset", 0, 1437, f.offset))
            return false;
        // The length is tested before the padding below, because resize would silently cut off
        // longer data.
        if (number < 1 || number > 20 || db.filters.count(number) || f.data.size() > 156)
            return r.fail("needs a new number= from 1 to 20 and data= of at most 156 characters");
        f.data.resize(156, 'X');
        db.filters[number] = f;
        return true;
    }
    uint32_t filter = 0, port = 0;
    std::string allowed;
    if (!r.u32("filter", filter) || !r.u32("port", port) || !r.mac("allowed", allowed))
        return false;
    // The filter is looked up and not created, so a port item cannot bring a filter into being.
    // Port 0 is a key of its own beside the numbered ports.
    auto it = db.filters.find(filter);
    if (it == db.filters.end() || port > bridge.ports.size() || allowed.size() != 4 || it->second.ports.count(port))
        return r.fail("needs a filter= given before, a new port= of the bridge (0 for any) and allowed= of 4 bytes");
    it->second.ports[port] = allowed;
    return true;
}

// redundancy network= circuits= interval= tod=: a repeater network's
// circuits and their device-wide settings; circuit network= number= name=
// enable= retrys= addresses= unreachable=: one of them (its members are the
// ports whose state rcircuit names it).
bool Device::loadRedundancyItem(const ScenarioItem& item, ItemReader& r) {
    if (item.kind == "member") {
        // member slot= port= circuit= type= status=: a port of a board given
        // before in a circuit of its network (type 1 not used, 2 primary, 3
        // backup; status 2 active, 3 inactive).
        uint32_t slot = 0, number = 0, circuit = 0;
        int32_t type = 2, status = 3;
        if (!r.u32("slot", slot) || !r.u32("port", number) || !r.u32("circuit", circuit) ||
            !r.i32("type", 1, 3, type) || !r.i32("status", 2, 3, status))
            return false;
        // A member gives only a slot, so it lands on the slot's board with the lowest number that
        // is not taken out.
        Board* b = firstBoard(slot);
        if (!b || number < 1 || number > b->ports.size())
            return r.fail("slot= and port= must name a port of a board given before");
        // The network is not given in the item but taken from the board. Using find keeps a
        // network without a redundancy item from gaining an empty entry.
        auto red = redundancy.find(b->network);
        if (red == redundancy.end() || circuit < 1 || circuit > red->second.maxCircuits)
            return r.fail("circuit= must be a circuit of the board's network (its redundancy item before it)");
        Board::Port& p = b->ports[number - 1];
        // A redundancy item with family= makes its network use the other set of state names. Since
        // the choice is made here, that item must come before the members.
        const RedundancyStates& k = red->second.family ? kDeviceRedundancyStates : kRptrRedundStates;
        // States are text, so the numbers are converted. These writes go straight into the port's
        // map and create the entries if they are not there.
        p.state[k.circuit] = std::to_string(circuit);
        p.state[k.type] = std::to_string(type);
        p.state[k.status] = std::to_string(status);
        return true;
    }
    uint32_t network = 1;
    if (!r.u32("network", network))
        return false;
    if (network < 1 || network > 3)
        return r.fail("network must be a repeater network, 1 to 3");
    // Indexing creates the entry at first mention, so the redundancy item and the circuit items of
    // one network work on the same record.
    Redundancy& red = redundancy[network];
    if (item.kind == "redundancy") {
        if (!r.u32("circuits", red.maxCircuits) || !r.i32("interval", 1, 99, red.interval) ||
            !r.text("tod", red.testTime))
            return false;
        if (red.maxCircuits > 255)
            return r.fail("circuits must be from 0 to 255");
        std::string family;
        if (!r.text("family", family))
            return false;
        if (!family.empty()) {
            const FamilyDecl* f = familyByName(family);
            if (!f)
                return r.fail("family= must name a family declared before");
            // A non-zero family is what later makes a member item choose the device's state names.
            // Without family= the repeater's names are used.
            red.family = f->bit;
        }
        return true;
    }
    uint32_t number = 0;
    RedundancyCircuit c;
    std::string addresses, unreachable = "no";
    if (!r.u32("number", number) || !r.text("name", c.name) || !r.i32("enable", 1, 2, c.enable) ||
        !r.i32("retrys", 0, 99, c.retrys) || !r.text("addresses", addresses) || !r.text("unreachable", unreachable))
        return false;
    // The upper bound is the circuits= read earlier, so the redundancy item has to stand before
    // its circuits. The same bound applies to members.
    if (number < 1 || number > red.maxCircuits)
        return r.fail("number must be from 1 to the circuits= of the network's redundancy item before it");
    if (unreachable != "yes" && unreachable != "no")
        return r.fail("unreachable must be yes or no");
    c.unreachable = unreachable == "yes";
    for (const std::string& a : split(addresses, ',')) {
        unsigned b[4];
        char end = 0;
        if (std::sscanf(a.c_str(), "%u.%u.%u.%u%c", &b[0], &b[1], &b[2], &b[3], &end) != 4 || b[0] > 255 ||
            b[1] > 255 || b[2] > 255 || b[3] > 255)
            return r.fail("addresses is a list of dotted IPv4 addresses, not " + a);
        // The first number ends up in the highest byte: the parts 1, 2, 3 and 4 give 0x01020304.
        // They are unsigned, so shifting a first part above 127 by 24 bits is well defined.
        c.addresses.push_back(b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]);
    }
    red.circuits[number] = c;
    return true;
}

Board* Device::firstBoard(uint32_t slot) {
    // The map is ordered by slot and then board number, and board numbers start at 1, so the
    // search from {slot, 0} lands on the slot's first board. The loop ends at the next slot; null
    // means the slot has no board in place.
    for (auto it = boards.lower_bound({slot, 0}); it != boards.end() && it->first.first == slot; ++it)
        if (!it->second.removed)
            return &it->second;
    return nullptr;
}

// The board is only marked as taken out and keeps its place in the map, so insertBoard can find it
// again. An unknown board, or one already out, gives false and changes nothing.
bool Device::removeBoard(uint32_t slot, uint32_t index) {
    auto it = boards.find({slot, index});
    if (it == boards.end() || it->second.removed)
        return false;
    it->second.removed = true;
    // Pending actions of the board and of its ports are dropped. Otherwise one started before the
    // removal could come due after the board was put back and change its fresh state.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const PendingAction& p) { return p.board == BoardKey{slot, index}; }),
                  pending.end());
    touch();
    return true;
}

bool Device::insertBoard(uint32_t slot, uint32_t index) {
    auto it = boards.find({slot, index});
    // insertedBoards holds the copies a board is restored from. Without a copy there is nothing to
    // go back to and the call fails, as it does for a board that is still in place.
    auto first = insertedBoards.find({slot, index});
    if (it == boards.end() || !it->second.removed || first == insertedBoards.end())
        return false;
    // A board put back starts again as it came: its state as first given,
    // its counters from 0.
    it->second = first->second;
    touch();
    return true;
}

// The entry stays in the table with its exit time, so a later join finds it and goes on counting
// its insertions. False means no such station is present on that interface.
bool Device::stationLeave(uint32_t ifIndex, const std::string& mac) {
    for (Station& s : stations)
        if (s.ifIndex == ifIndex && s.mac == mac && s.present) {
            s.present = false;
            s.exitTime = upTime();
            touch();
            return true;
        }
    return false;
}

bool Device::stationJoin(uint32_t ifIndex, const std::string& mac) {
    // Only a token ring interface has stations, and a station's address must be six raw bytes, not
    // text.
    Interface* itf = interfaceByIndex(ifIndex);
    if (!itf || !itf->tokenRing() || mac.size() != 6)
        return false;
    // A station seen before on this interface gets its old entry back, with a new enter time and
    // one more insertion. If it is present already the join fails and nothing changes.
    for (Station& s : stations)
        if (s.ifIndex == ifIndex && s.mac == mac) {
            if (s.present)
                return false;
            s.present = true;
            s.enterTime = upTime();
            ++s.insertions;
            touch();
            return true;
        }
    // The probe keeps a bounded station table.
    if (stations.size() >= kMostStations)
        return false;
    Station s;
    s.ifIndex = ifIndex;
    s.mac = mac;
    s.enterTime = upTime();
    stations.push_back(s);
    touch();
    return true;
}

// Starts the actions that hang on a state being given a value; the value itself is not stored
// here. A board key starting with 0 means a device row, and port 0 means the row is not a port's.
void Device::stateSet(size_t table, const std::string& name, const std::string& value, BoardKey board, uint32_t port) {
    for (size_t n = 0; n < actions.size(); ++n) {
        const ActionDecl& a = actions[n];
        // Values are compared as text, so an action declared for "2" does not start on "02".
        // Several actions may match one change, and each is started.
        if (a.table != table || a.state != name || (!a.anyValue && a.value != value))
            continue;
        // A second start of a running action starts it again.
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [&](const PendingAction& p) {
                                         return p.action == n && p.board == board && p.port == port;
                                     }),
                      pending.end());
        // With after=30, an action started at second 100 is due at second 130. runActions carries
        // it out at the first call that finds the clock at 130 or later.
        pending.push_back(PendingAction{n, seconds_ + a.after, board, port});
        if (a.startEffects.empty())
            continue;
        auto it = board.first ? boards.find(board) : boards.end();
        Board* b = it == boards.end() ? nullptr : &it->second;
        // Picks the map by how exact the row is: the port's if the port exists on the board, else
        // the board's, else the device's.
        StateMap& m = b && port && port <= b->ports.size() ? b->ports[port - 1].state : b ? b->state : state;
        for (const auto& [target, to] : a.startEffects)
            m[target.substr(6)] = to;
    }
}

// Carries out the actions that have come due, in the order they were started and not by due time.
// If the clock has jumped ahead, several may run in one call.
void Device::runActions() {
    for (size_t i = 0; i < pending.size();) {
        // A copy, because the entry is erased below while its fields are still needed.
        PendingAction p = pending[i];
        if (p.due > seconds_) {
            ++i;
            continue;
        }
        // Removing the entry moves the next one to place i, which is why i goes up only when an
        // entry is left waiting. It is erased before its effects run, so the skip for a missing
        // board below drops the action as well.
        pending.erase(pending.begin() + static_cast<long>(i));
        const ActionDecl& a = actions[p.action];
        Board* b = nullptr;
        if (p.board.first) {
            auto it = boards.find(p.board);
            if (it == boards.end() || it->second.removed)
                continue;
            b = &it->second;
        }
        // Null for a board or device row, and for a port number the board does not have; the
        // effects then apply to the board or the device.
        Board::Port* port = b && p.port && p.port <= b->ports.size() ? &b->ports[p.port - 1] : nullptr;
        for (const auto& [target, value] : a.effects) {
            if (target == "counters") {
                // A reset: the row's counters start again from 0.
                auto clear = [](Board::Port& q) {
                    for (auto& [c, v] : q.total)
                        v = 0;
                };
                // The reach of a reset follows the row: one port, every port of one board, or
                // every port of every board for a device row. Only the totals go to 0; the rates
                // stay, so counting can go on from there.
                if (port)
                    clear(*port);
                else if (b)
                    std::for_each(b->ports.begin(), b->ports.end(), clear);
                else
                    for (auto& [key, board] : boards)
                        std::for_each(board.ports.begin(), board.ports.end(), clear);
            } else if (target.rfind("ports.state.", 0) == 0) {
                if (b)
                    for (Board::Port& q : b->ports)
                        q.state[target.substr(12)] = value;
            } else {
                // Written straight into the map and not through stateSet, so an effect does not
                // start another action.
                StateMap& m = port ? port->state : b ? b->state : state;
                m[target.substr(6)] = value;
            }
        }
        // The trap goes out after all effects are in place, so values read for its bindings are
        // the new ones. sendActionTrap may be unset, in which case the action still runs without a
        // trap.
        if (a.trap >= 0 && sendActionTrap) {
            touch();
            sendActionTrap(a, p.board, p.port);
        }
    }
}

}  // namespace hubsim
