/*
 * Builds a simulated device from scenario items and then moves it through time in whole seconds.
 * load() reads the items in order, resolves the names that may point forward, and activates the
 * control rows. Traffic is kept as running totals that several rows share, so a row copies the
 * totals when it is activated and gets its results as differences from that copy. advance() runs
 * tick() for each full second that has passed, and tick() grows the totals before history, top-N
 * and alarms look at them. Pairs and baselines name a host by its position in `hosts`, so that
 * order must stay fixed once they exist.
 */
#include "device.h"

#include <algorithm>

#include "clock.h"

namespace hubsim {

// loadItem() uses a Counter value as the index here, so a key out of place would load its rate
// into another counter. A key too few would leave a null pointer at the end, which counterByKey()
// would then compare with a string.
const char* const kCounterKeys[C_COUNT] = {
    "drops", "octets", "pkts", "broadcast", "multicast", "crc", "undersize", "oversize", "fragments",
    "jabbers", "collisions", "p64", "p65", "p128", "p256", "p512", "p1024", "outoctets", "outpkts",
    "macoctets", "macpkts", "purgeevents", "purgepkts", "beaconevents", "beacontime", "beaconpkts",
    "claimevents", "claimpkts", "naunchanges", "lineerrors", "internalerrors", "bursterrors",
    "acerrors", "aborterrors", "lostframes", "congestion", "framecopied", "frequency", "tokenerrors",
    "softerrors", "ringpolls", "tr18", "tr64", "tr128", "tr256", "tr512", "tr1024", "tr2048", "tr4096",
    "tr8192", "trbig"};

// Matches the whole key, case included. The -1 for an unknown key can go straight to burst(),
// which refuses a negative counter.
int counterByKey(const std::string& key) {
    for (int i = 0; i < C_COUNT; ++i)
        if (key == kCounterKeys[i])
            return i;
    return -1;
}

namespace {

// How the packets of an interface fall into the size counters, in tenths
// of a per cent: Ethernet 64, 65-127, 128-255, 256-511, 512-1023,
// 1024-1518; token ring 18-63 up to more than 18000.
constexpr uint32_t kSizeShare[6] = {400, 250, 150, 100, 60, 40};
// Both share tables add up to 1000 and have one entry for each size counter, in Counter order. The
// last entry, 0, keeps derived traffic out of C_TRBIG.
constexpr uint32_t kRingSizeShare[10] = {200, 250, 150, 100, 100, 80, 60, 40, 20, 0};

// Multiplies before dividing to keep precision, so amount * part must fit in 64 bits. The result
// is rounded down: 10 packets at 1 part of 3 give 3. A whole of 0 gives 0 instead of a division by
// zero.
uint64_t share(uint64_t amount, uint64_t part, uint64_t whole) { return whole ? amount * part / whole : 0; }

}  // namespace

// One size counter that is not zero is enough to leave the whole set as the scenario gave it.
void deriveSizeRates(Counters& rate, bool tokenRing) {
    // The loops below walk from first to last, so the size counters of each medium must stay next
    // to each other in Counter.
    int first = tokenRing ? C_TR18 : C_P64, last = tokenRing ? C_TRBIG : C_P1024;
    const uint32_t* shares = tokenRing ? kRingSizeShare : kSizeShare;
    for (int c = first; c <= last; ++c)
        if (rate[c])
            return;
    // The rest of the packets go to the commonest size not given a share.
    uint64_t given = 0;
    for (int c = first; c <= last; ++c) {
        rate[c] = share(rate[C_PKTS], shares[c - first], 1000);
        given += rate[c];
    }
    // Rounding down loses packets, and they are added here so that the sizes sum to the packet
    // rate. With 7 Ethernet packets the shares give 2, 1, 1, 0, 0 and 0, so the 3 left over raise
    // C_P64 to 5. The subtraction can't go below zero, because the shares sum to 1000 and each is
    // rounded down.
    rate[tokenRing ? C_TR64 : C_P64] += rate[C_PKTS] - given;
}

// For example, 1000 packets with 500000 octets in 10 seconds at 10 Mbit/s are 4160000 bits of
// 100000000, which gives 416, or 4.16 per cent.
uint32_t utilization(const Bucket& b, uint32_t intervalSeconds, uint32_t speed) {
    // Bits on the wire, with preamble and inter-frame gap (20 bytes a
    // packet), over the bits the line could carry, in hundredths of a per
    // cent.
    uint64_t bits = (b.delta[C_PKTS] * 20 + b.delta[C_OCTETS]) * 8;
    // A speed of 0 counts as 10 Mbit/s, so the capacity is 0 only for an interval of 0 seconds.
    // The cast makes the product 64 bits wide, since an hour at 10 Mbit/s already overflows 32.
    uint64_t capacity = static_cast<uint64_t>(intervalSeconds) * (speed ? speed : 10000000u);
    if (capacity == 0)
        return 0;
    // A scenario may give more traffic than the line can carry, so the result is capped at 10000,
    // a full line.
    uint64_t u = bits * 10000 / capacity;
    return static_cast<uint32_t>(std::min<uint64_t>(u, 10000));
}

// The time already simulated goes back with the rest of the state, so the next advance() runs
// again the seconds between the earlier copy and now.
void Device::restore(const Device& earlier) {
    // The assignment below overwrites the whole object, hooks included, so they are set aside
    // first.
    auto sample = sampleVariable;
    auto trap = sendTrap;
    auto actionTrap = sendActionTrap;
    uint64_t generation = generation_;
    *this = earlier;
    sampleVariable = sample;
    sendTrap = trap;
    sendActionTrap = actionTrap;
    // The result is above both numbers: 12 now and 9 in the copy give 13. Going back to 9 would
    // let a later state reuse a number that a cache already holds.
    generation_ = std::max(generation, earlier.generation_) + 1;
}

// Milliseconds over 10 are hundredths of a second. The 32-bit result wraps to 0 after about 497
// days.
uint32_t Device::upTime() const {
    return static_cast<uint32_t>((hubclock::current().monotonicMs() - startMs_) / 10);
}

// The pointer leads into the vector, so adding an interface may leave it dangling.
Interface* Device::interfaceByIndex(uint32_t index) {
    for (Interface& i : interfaces)
        if (i.index == index)
            return &i;
    return nullptr;
}

Interface* Device::interfaceOfSource(const Arcs& source) {
    // A source is the base arcs plus one arc for the interface. The size is tested first, which
    // keeps std::equal inside `source` and means back() has an arc to return. An empty source, as
    // in a row not yet set, gives null.
    if (source.size() != ifIndexBase.size() + 1 || !std::equal(ifIndexBase.begin(), ifIndexBase.end(), source.begin()))
        return nullptr;
    return interfaceByIndex(source.back());
}

// Returns positions in `hosts`, in load order, because Pair and the baselines use positions as
// their keys.
std::vector<size_t> Device::hostsOf(uint32_t ifIndex) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < hosts.size(); ++i)
        if (hosts[i].ifIndex == ifIndex)
            out.push_back(i);
    return out;
}

// Items take effect in order, so an interface must come before the hosts, stations and control
// rows that name it. Apart from system and limits, which write straight into the device, the kinds
// read in this function fill a local record and store it only after their own checks pass.
bool Device::loadItem(const ScenarioItem& item, const std::function<bool(const std::string&, Arcs&)>& resolve,
                      std::string& error) {
    ItemReader r(item, error);
    // Reads what the rows on an interface have in common. Once it succeeds the interface is known
    // to exist, so the callers below use the result of interfaceOfSource() without a null test.
    auto source = [&](ControlRow& row) {
        uint32_t ifIndex = 0;
        if (!r.u32("source", ifIndex))
            return false;
        if (!interfaceByIndex(ifIndex))
            return r.fail("source " + std::to_string(ifIndex) + " is not an interface of the scenario");
        // The base is copied into the row and compared again in interfaceOfSource(), so
        // ifIndexBase must have its final value before load() runs.
        row.source = ifIndexBase;
        row.source.push_back(ifIndex);
        row.status = VALID;
        return r.u32("index", row.index) && r.text("owner", row.owner);
    };
    // Refuses only 0. A second row with the same index in the same table replaces the first, since
    // the tables are maps filled by assignment.
    auto needIndex = [&](uint32_t index) { return index != 0 || r.fail("needs index= from 1"); };
    const std::string& k = item.kind;
    if (k == "system") {
        std::string oid;
        if (!r.text("descr", sysDescr) || !r.text("contact", sysContact) || !r.text("name", sysName) ||
            !r.text("location", sysLocation) || !r.i32("services", 0, 127, sysServices) || !r.text("objectid", oid))
            return false;
        // Without an object identifier in the text, sysObjectID keeps the value it had.
        if (!oid.empty() && !resolve(oid, sysObjectID))
            return r.fail("objectid " + oid + " is neither a known name nor a dotted identifier");
    } else if (k == "community") {
        Community c;
        std::string access = "read", groups = "all";
        if (!r.text("name", c.name) || !r.text("access", access) || !r.text("groups", groups) ||
            !r.u32("network", c.network))
            return false;
        if (c.name.empty())
            return r.fail("needs name=");
        if (access != "read" && access != "write")
            return r.fail("access must be read or write");
        if (c.network > 5)
            return r.fail("network must be from 1 to 5 (or 0, every network)");
        c.write = access == "write";
        // The groups may name families declared further on.
        communityGroups_.push_back({communities.size(), groups});
        // Grows in step with communities, one line number for each. The community itself is added
        // last, because the size noted just above has to be its own position.
        communityLines_.push_back(item.line);
        communities.push_back(c);
    } else if (k == "limits") {
        if (!r.i32("buckets", 1, 65535, limits.buckets) || !r.u32("log", limits.logRows) ||
            !r.i32("topn", 1, 1000, limits.topN) || !r.u32("rows", limits.controlRows))
            return false;
    } else if (k == "interface") {
        Interface itf;
        if (!r.u32("index", itf.index) || !r.text("descr", itf.descr) || !r.i32("type", 1, 32, itf.type) ||
            !r.i32("mtu", 0, 65535, itf.mtu) || !r.u32("speed", itf.speed) || !r.mac("mac", itf.mac) ||
            !r.i32("admin", 1, 3, itf.adminStatus) || !r.i32("oper", 1, 3, itf.operStatus))
            return false;
        // Each rate is read as a 32-bit number and widened, while the totals it feeds have 64
        // bits.
        for (int c = 0; c < C_COUNT; ++c) {
            uint32_t v = 0;
            if (!r.u32(kCounterKeys[c], v))
                return false;
            itf.rate[c] = v;
        }
        // Refusing duplicates here makes the first match in interfaceByIndex() the only one.
        if (itf.index == 0 || interfaceByIndex(itf.index))
            return r.fail("needs an index= from 1 that no other interface has");
        // Tests whether the key was given, not whether the rate is 0, so that an explicit
        // outpkts=0 stays 0. Left out, it becomes half the packets, rounded down: 101 gives 50.
        if (!item.values.count("outpkts"))
            itf.rate[C_OUT_PKTS] = itf.rate[C_PKTS] / 2;
        if (!item.values.count("outoctets"))
            itf.rate[C_OUT_OCTETS] = itf.rate[C_OCTETS] / 2;
        deriveSizeRates(itf.rate, itf.tokenRing());
        interfaces.push_back(itf);
    } else if (k == "host") {
        Host h;
        if (!r.u32("if", h.ifIndex) || !r.mac("mac", h.mac) || !r.u32("share", h.share))
            return false;
        if (!interfaceByIndex(h.ifIndex))
            return r.fail("if= must name an interface of the scenario");
        // Counts the hosts already on the same interface, so it must run before this one is added.
        // The third host of an interface gets 3.
        h.creationOrder = static_cast<uint32_t>(hostsOf(h.ifIndex).size() + 1);
        hosts.push_back(h);
    } else if (k == "station") {
        Station s;
        if (!r.u32("if", s.ifIndex) || !r.mac("mac", s.mac) || !r.u32("errors", s.errorRate) ||
            !r.text("name", s.name) || !r.u32("board", s.board) || !r.u32("port", s.port) ||
            (item.values.count("dna") && !r.mac("dna", s.dna)))
            return false;
        for (const auto& [key, value] : item.values) {
            // Picks out the keys with at least one character after the prefix: rate.polls=4 sets
            // rate["polls"] to 4 and starts total["polls"] at 0.
            if (key.size() <= 5 || key.compare(0, 5, "rate.") != 0)
                continue;
            uint32_t v = 0;
            if (!r.u32(key.c_str(), v))
                return false;
            s.rate[key.substr(5)] = v;
            s.total[key.substr(5)] = 0;
        }
        Interface* itf = interfaceByIndex(s.ifIndex);
        if (!itf || !itf->tokenRing())
            return r.fail("if= must name a token ring interface of the scenario");
        stations.push_back(s);
    } else if (k == "component") {
        Component c;
        if (!r.u32("id", c.id) || !r.u32("type", c.type) || !r.i32("admin", 1, 7, c.adminStatus) ||
            !r.text("descr", c.descr) || !r.text("ro", c.readCommunity) || !r.text("rw", c.writeCommunity))
            return false;
        std::string refuse = "no";
        if (!r.text("refuseadmin", refuse) || !needIndex(c.id))
            return false;
        if (refuse != "yes" && refuse != "no")
            return r.fail("refuseadmin must be yes or no");
        c.refuseAdmin = refuse == "yes";
        components.push_back(c);
    } else if (k == "board") {
        if (!loadBoard(item, r))
            return false;
    } else if (k == "port") {
        if (!loadPort(item, r))
            return false;
    } else if (k == "device" || k == "family" || k == "states") {
        if (!loadFamilyItem(item, r))
            return false;
    } else if (k == "table") {
        if (!loadTable(item, r))
            return false;
    } else if (k == "action") {
        if (!loadAction(item, r, resolve))
            return false;
    } else if (k == "redundancy" || k == "circuit" || k == "member") {
        if (!loadRedundancyItem(item, r))
            return false;
    } else if (k == "bridge" || k == "fdb" || k == "static" || k == "sdb" || k == "sdbfilter" || k == "sdbport") {
        if (!loadBridgeItem(item, r))
            return false;
    } else if (k == "stats") {
        StatsRow row;
        if (!source(row) || !needIndex(row.index))
            return false;
        // The medium of the interface decides the table, so the same index may be used once in
        // each of the two.
        auto& table = interfaceOfSource(row.source)->tokenRing() ? tokenRingStats : etherStats;
        table[row.index] = row;
    } else if (k == "pstats") {
        StatsRow row;
        if (!source(row) || !needIndex(row.index))
            return false;
        if (!interfaceOfSource(row.source)->tokenRing())
            return r.fail("source must be a token ring interface");
        tokenRingPStats[row.index] = row;
    } else if (k == "history") {
        HistoryRow row;
        if (!source(row) || !needIndex(row.index) || !r.i32("buckets", 1, 65535, row.requested) ||
            !r.i32("interval", 1, 3600, row.interval))
            return false;
        history[row.index] = row;
    } else if (k == "hostcontrol") {
        HostControlRow row;
        if (!source(row) || !needIndex(row.index))
            return false;
        hostControl[row.index] = row;
    } else if (k == "matrixcontrol") {
        MatrixControlRow row;
        if (!source(row) || !needIndex(row.index))
            return false;
        matrixControl[row.index] = row;
    } else if (k == "event") {
        EventRow row;
        row.status = VALID;
        if (!r.u32("index", row.index) || !r.text("descr", row.descr) || !r.i32("type", 1, 4, row.type) ||
            !r.text("community", row.community) || !r.text("owner", row.owner) || !needIndex(row.index) ||
            !r.number("indexvalue", 0, UINT32_MAX, row.servedIndex))
            return false;
        // The row is filed under its real index, and events are looked up by that. servedIndex
        // only travels along with it.
        events[row.index] = row;
    } else if (k == "alarm") {
        AlarmRow row;
        row.status = VALID;
        std::string variable;
        if (!r.u32("index", row.index) || !r.i32("interval", 1, 86400, row.interval) ||
            !r.text("variable", variable) || !r.i32("sample", 1, 2, row.sampleType) ||
            !r.i32("startup", 1, 3, row.startup) || !r.i32("rising", INT32_MIN, INT32_MAX, row.rising) ||
            !r.i32("falling", INT32_MIN, INT32_MAX, row.falling) ||
            !r.i32("risingevent", 0, 65535, row.risingEvent) ||
            !r.i32("fallingevent", 0, 65535, row.fallingEvent) || !r.text("owner", row.owner) ||
            !needIndex(row.index) || !r.number("indexvalue", 0, UINT32_MAX, row.servedIndex))
            return false;
        if (!resolve(variable, row.variable))
            return r.fail("variable " + variable + " is neither a known name nor a dotted identifier");
        alarms[row.index] = row;
    } else if (k == "topn") {
        TopNRow row;
        row.status = VALID;
        // The duration is read into `remaining`, and startTopN() copies it to `duration` when the
        // row starts. The limits on ratebase matter as well, because rateBase - 1 is used as an
        // index into the seven host counters.
        if (!r.u32("index", row.index) || !r.i32("host", 1, 65535, row.hostIndex) ||
            !r.i32("ratebase", 1, 7, row.rateBase) || !r.i32("duration", 0, INT32_MAX, row.remaining) ||
            !r.i32("size", 1, 65535, row.requested) || !r.text("owner", row.owner) || !needIndex(row.index))
            return false;
        if (!hostControl.count(static_cast<uint32_t>(row.hostIndex)))
            return r.fail("host= must name a hostcontrol row given before it");
        topN[row.index] = row;
    } else {
        return r.fail("unknown kind of item");
    }
    // The record is already stored at this point, so a failure here has to fail the whole load, as
    // it does in load().
    return r.finish();
}

// Expects a fresh Device, since it appends to the lists. It stops at the first bad item, and what
// was read before that stays in place.
bool Device::load(const Scenario& scenario, const std::function<bool(const std::string&, Arcs&)>& resolve,
                  std::string& error) {
    // Both times start equal, so the first tick is due a full 1000 ms later.
    startMs_ = doneMs_ = hubclock::current().monotonicMs();
    for (const ScenarioItem& item : scenario.items)
        if (!loadItem(item, resolve, error))
            return false;
    if (communities.empty()) {
        error = "the scenario names no community";
        return false;
    }
    if (!resolveFamilies(error))
        return false;
    // Copied before any tick has added to the port totals, so a board put back from here does not
    // carry later traffic.
    insertedBoards = boards;
    // Every ordered pair of hosts on one interface talks.
    for (const Interface& itf : interfaces) {
        // Three hosts on an interface give six pairs, one for each direction. The pairs must exist
        // before the matrix rows are activated below, because those take a baseline for each pair.
        std::vector<size_t> on = hostsOf(itf.index);
        for (size_t a : on)
            for (size_t b : on)
                if (a != b)
                    pairs.push_back(Pair{a, b, {}});
    }
    for (auto& [i, row] : etherStats)
        activateStats(row);
    for (auto& [i, row] : tokenRingStats)
        activateStats(row);
    for (auto& [i, row] : tokenRingPStats)
        activateStats(row);
    for (auto& [i, row] : history)
        activateHistory(row);
    for (auto& [i, row] : hostControl)
        activateHostControl(row);
    for (auto& [i, row] : matrixControl)
        activateMatrixControl(row);
    for (auto& [i, row] : topN)
        startTopN(row);
    // The other tables are active by now, so an alarm that takes its first sample here reads rows
    // that already have their baselines.
    for (auto& [i, row] : alarms)
        activateAlarm(row);
    return true;
}

// Other rows read the same interface totals, so they can't be set to 0 for this row. It remembers
// where they stood instead. With no matching interface the old baseline stays.
void Device::activateStats(StatsRow& row) {
    if (Interface* itf = interfaceOfSource(row.source))
        row.base = itf->total;
}

// Starts the row afresh: old buckets go and sample numbers begin again at 1. A request for 100
// buckets under a limit of 50 is granted 50.
void Device::activateHistory(HistoryRow& row) {
    row.granted = std::min(row.requested, limits.buckets);
    row.elapsed = 0;
    row.nextSample = 1;
    row.buckets.clear();
    row.intervalStart = upTime();
    if (Interface* itf = interfaceOfSource(row.source))
        row.atStart = itf->total;
}

void Device::activateAlarm(AlarmRow& row) {
    row.elapsed = 0;
    row.sampled = false;
    // Both directions start armed, so whichever threshold is reached first can fire.
    row.risingArmed = row.fallingArmed = true;
    row.last = 0;
    // Sample type 2 compares differences, so it needs a starting value now. Otherwise the first
    // difference would be the counter's whole value since the start.
    if (row.sampleType == 2 && sampleVariable)
        sampleVariable(row.variable, row.last);
}

// base[n] belongs to hosts[n], so the two must keep the same order and length.
void Device::activateHostControl(HostControlRow& row) {
    row.base.clear();
    for (const Host& h : hosts)
        row.base.push_back(h.total);
}

// The key is the positions of the source and destination hosts, the same ones the Pair holds.
void Device::activateMatrixControl(MatrixControlRow& row) {
    row.base.clear();
    for (const Pair& p : pairs)
        row.base[{p.src, p.dst}] = p.total;
}

// Takes the run length from `remaining`, which runTopN() then counts down, and keeps it in
// `duration`. atStart has one value for each host in host order: rateBase 4 picks total[3], the
// octets sent.
void Device::startTopN(TopNRow& row) {
    row.duration = row.remaining;
    row.granted = std::min(row.requested, limits.topN);
    row.startTime = upTime();
    row.report.clear();
    row.atStart.clear();
    for (const Host& h : hosts)
        row.atStart.push_back(h.total[static_cast<size_t>(row.rateBase - 1)]);
}

void Device::deleteLogs(uint32_t eventIndex) {
    // erase() returns the next entry, so the loop goes on without touching the removed one.
    for (auto it = logs.begin(); it != logs.end();)
        it = it->first.first == eventIndex ? logs.erase(it) : std::next(it);
    // Forgetting the last number makes the next log row of this event start at 1 again.
    nextLogIndex.erase(eventIndex);
}

// Adds the amount to the interface, then divides it among the interface's hosts by their share.
// With no hosts only the interface moves.
void Device::spread(Interface& itf, const Counters& amount) {
    for (int c = 0; c < C_COUNT; ++c)
        itf.total[c] += amount[c];
    std::vector<size_t> on = hostsOf(itf.index);
    if (on.empty())
        return;
    uint64_t whole = 0;
    for (size_t h : on)
        whole += hosts[h].share;
    uint64_t pkts = amount[C_PKTS], octets = amount[C_OCTETS];
    // The packets each host sends go to the other hosts in turn, so that
    // every pair of the matrix sees traffic.
    for (size_t n = 0; n < on.size(); ++n) {
        Host& h = hosts[on[n]];
        // Each part is rounded down, so hosts may add up to less than the interface: 10 packets
        // among three equal hosts give 3 each, and the tenth counts on the interface alone.
        uint64_t p = share(pkts, h.share, whole), o = share(octets, h.share, whole);
        h.total[1] += p;
        h.total[3] += o;
        h.total[4] += share(amount[C_CRC], h.share, whole);
        h.total[5] += share(amount[C_BROADCAST], h.share, whole);
        h.total[6] += share(amount[C_MULTICAST], h.share, whole);
        // A lone host still counts as a sender but has nobody to send to. Leaving here also avoids
        // a remainder by zero in the next step.
        if (on.size() < 2)
            continue;
        // With four hosts, the first sends to the second, third and fourth as hostRotation_ goes
        // 0, 1, 2, and at 3 it is back at the second.
        size_t to = on[(n + 1 + hostRotation_ % (on.size() - 1)) % on.size()];
        if (to == on[n])
            to = on[(n + 1) % on.size()];
        hosts[to].total[0] += p;
        hosts[to].total[2] += o;
        for (Pair& pr : pairs)
            if (pr.src == on[n] && pr.dst == to) {
                pr.total[0] += p;
                pr.total[1] += o;
                pr.total[2] += share(amount[C_CRC], h.share, whole);
            }
    }
    ++hostRotation_;
}

namespace {

// Frames in less frames discarded, or 0 when the discards are larger, because the unsigned
// difference would otherwise wrap to a huge number.
uint64_t forwardedBy(const BridgePort& p) { return p.total[0] > p.total[2] ? p.total[0] - p.total[2] : 0; }

}  // namespace

uint64_t Bridge::forwardedBetween(const BridgePort& from, const BridgePort& to) const {
    // Port numbers start at 1 and positions at 0. The list is empty until setEnable() first
    // changes a port, and until then nothing is carried over.
    const uint64_t before = to.port - 1 < from.forwardedTo.size() ? from.forwardedTo[to.port - 1] : 0;
    if (from.port == to.port || !forwards(from) || !forwards(to))
        return before;
    // `to` forwards and is not `from`, so as one of the bridge's ports it adds its own number and
    // the divisor is not 0. With ports 1, 2 and 3 forwarding and 100 new frames from port 1, port
    // 2 gets 100 * 2 / 5 = 40 and port 3 gets 60.
    uint64_t weights = 0;
    for (const BridgePort& other : ports)
        if (other.port != from.port && forwards(other))
            weights += other.port;
    return before + (forwardedBy(from) - from.forwardedAtChange) * to.port / weights;
}

void Bridge::setEnable(BridgePort& p, int32_t enable) {
    if (p.enable == enable)
        return;
    // What each port forwarded so far stays; the sharing starts again
    // among the ports that forward from now on.
    for (BridgePort& from : ports) {
        // Indexed by port number less one, so the ports must be numbered from 1 to the size of the
        // list without gaps.
        std::vector<uint64_t> to(ports.size());
        for (const BridgePort& other : ports)
            to[other.port - 1] = forwardedBetween(from, other);
        // The new list is built aside and moved in only when complete, because forwardedBetween()
        // still reads the old list and the old forwardedAtChange while it is being filled.
        from.forwardedTo = std::move(to);
        from.forwardedAtChange = forwardedBy(from);
    }
    // Changed last: the amounts above must be shared among the ports that were forwarding until
    // now, not among the new set.
    p.enable = enable;
}

// Moves just the one counter, so a burst of packets brings no octets with it. An unknown interface
// or counter changes nothing and returns false.
bool Device::burst(uint32_t ifIndex, int counter, uint64_t amount) {
    Interface* itf = interfaceByIndex(ifIndex);
    if (!itf || counter < 0 || counter >= C_COUNT)
        return false;
    Counters a{};
    a[counter] = amount;
    spread(*itf, a);
    // Each station present on the ring gets the full amount, not a share. Slots count from
    // C_LINE_ERRORS in Counter order, so C_BURST_ERRORS lands in slot 2.
    for (Station& s : stations)
        if (s.ifIndex == ifIndex && s.present && counter >= C_LINE_ERRORS)
            s.errors[static_cast<size_t>(counter - C_LINE_ERRORS) % s.errors.size()] += amount;
    touch();
    return true;
}

void Device::advance() {
    uint64_t now = hubclock::current().monotonicMs();
    // Only whole seconds are used up. With 3000 done and the clock at 5400, two ticks run and the
    // remaining 400 ms wait for a later call. doneMs_ moves before tick(), so tickTime() gives the
    // end of the second being simulated.
    while (doneMs_ + 1000 <= now) {
        doneMs_ += 1000;
        tick();
    }
}

void Device::tick() {
    ++seconds_;
    // An interface that is not operationally up gets no regular traffic, though burst() can still
    // add to it.
    for (Interface& itf : interfaces)
        if (itf.operStatus == 1)
            spread(itf, itf.rate);
    // A family's port counters move each second by their rates, as long as
    // the board is in its slot.
    for (auto& [key, b] : boards)
        if (!b.removed)
            for (Board::Port& p : b.ports)
                for (auto& [name, rate] : p.rate)
                    p.total[name] += rate;
    for (BridgePort& p : bridge.ports)
        if (Bridge::forwards(p))
            for (size_t c = 0; c < p.total.size(); ++c)
                p.total[c] += p.rate[c];
    runActions();
    for (Station& s : stations) {
        // Adding e before the division spreads the remainder, so the 16 slots together grow by
        // exactly errorRate. At 20 a second, slots 0 to 11 get 1 and slots 12 to 15 get 2.
        for (size_t e = 0; e < s.errors.size() && s.present; ++e)
            s.errors[e] += (s.errorRate + e) / s.errors.size();
        for (auto& [name, rate] : s.rate)
            s.total[name] += s.present ? rate : 0;
    }
    for (auto& [i, row] : history)
        runHistory(row);
    for (auto& [i, row] : topN)
        runTopN(row);
    // An alarm whose variable went away is invalidated and removed.
    for (auto it = alarms.begin(); it != alarms.end();) {
        runAlarm(it->second);
        // runAlarm() only marks the row, and the removal happens here, where the iterator can be
        // moved on properly. A row set INVALID elsewhere goes at the next tick too.
        it = it->second.status == INVALID ? alarms.erase(it) : std::next(it);
    }
    touch();
}

// Rows are stamped with this and not with upTime(), so when advance() catches up on several
// seconds in one call, each of them keeps its own time.
uint32_t Device::tickTime() const { return static_cast<uint32_t>((doneMs_ - startMs_) / 10); }

void Device::runHistory(HistoryRow& row) {
    if (row.status != VALID || row.interval <= 0)
        return;
    Interface* itf = interfaceOfSource(row.source);
    // Counts a second only while the interface exists. With an interval of 30, the bucket closes
    // on the 30th tick.
    if (!itf || ++row.elapsed < static_cast<uint32_t>(row.interval))
        return;
    Bucket b;
    b.sample = row.nextSample++;
    b.start = row.intervalStart;
    for (int c = 0; c < C_COUNT; ++c)
        b.delta[c] = itf->total[c] - row.atStart[c];
    b.utilization = utilization(b, static_cast<uint32_t>(row.interval), itf->speed);
    row.buckets.push_back(b);
    // Drops the oldest buckets while the sample numbers run on: with 50 granted, after 60
    // intervals samples 11 to 60 remain. The lower bound of 0 stops a negative grant from turning
    // into a huge size.
    while (row.buckets.size() > static_cast<size_t>(std::max(row.granted, 0)))
        row.buckets.pop_front();
    // The next interval starts from the very totals this one ended with, so no traffic is lost or
    // counted twice between buckets.
    row.atStart = itf->total;
    row.intervalStart = tickTime();
    row.elapsed = 0;
}

void Device::runAlarm(AlarmRow& row) {
    if (row.status != VALID || row.interval <= 0 || ++row.elapsed < static_cast<uint32_t>(row.interval))
        return;
    row.elapsed = 0;
    int64_t v = 0;
    // Without a hook, or when the variable can't be read, the row becomes INVALID and tick()
    // removes it in the same pass.
    if (!sampleVariable || !sampleVariable(row.variable, v)) {
        row.status = INVALID;
        return;
    }
    int64_t value = v;
    if (row.sampleType == 2) {
        // A 32-bit counter going from 4294967290 to 4 gives -4294967286, which the step below
        // corrects to 10. A small fall, such as a gauge going from 80 to 50, stays at -30.
        value = v - row.last;
        // A counter that wrapped since the last sample.
        if (value < -(int64_t{1} << 31))
            value += int64_t{1} << 32;
        row.last = v;
    }
    // The row holds a signed 32-bit value, so a larger sample is held at the limit: 3000000000
    // becomes 2147483647 and does not turn negative.
    row.value = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    bool first = !row.sampled;
    row.sampled = true;
    bool above = row.value >= row.rising, below = row.value <= row.falling;
    if (first) {
        // Startup 1 lets the first sample fire a rising event, 2 a falling one, and 3 either. A
        // first value between the thresholds fires nothing and leaves both directions armed.
        bool risingAllowed = row.startup == 1 || row.startup == 3;
        bool fallingAllowed = row.startup == 2 || row.startup == 3;
        if (above) {
            // Disarmed even when startup forbids the event. Otherwise a value that simply stays
            // high would fire at the next sample.
            row.risingArmed = false;
            if (risingAllowed)
                fire(static_cast<uint32_t>(row.risingEvent), row, true);
        } else if (below) {
            row.fallingArmed = false;
            if (fallingAllowed)
                fire(static_cast<uint32_t>(row.fallingEvent), row, false);
        }
        return;
    }
    // One event per crossing: a rising event re-arms only once the value
    // has come back down to the falling threshold, and the other way round.
    if (above && row.risingArmed) {
        // With rising 100 and falling 50, the samples 60, 120, 80, 130, 40, 110 fire rising at
        // 120, falling at 40 and rising again at 110. The 130 is silent because the value had not
        // yet come down to 50.
        row.risingArmed = false;
        row.fallingArmed = true;
        fire(static_cast<uint32_t>(row.risingEvent), row, true);
    } else if (below && row.fallingArmed) {
        row.fallingArmed = false;
        row.risingArmed = true;
        fire(static_cast<uint32_t>(row.fallingEvent), row, false);
    }
}

// An event number without a valid row is ignored, so an alarm may name an event that does not
// exist.
void Device::fire(uint32_t eventIndex, AlarmRow& alarm, bool rising) {
    auto it = events.find(eventIndex);
    if (it == events.end() || it->second.status != VALID)
        return;
    EventRow& ev = it->second;
    // Set for every event type, including those that neither log nor send a trap.
    ev.lastTimeSent = tickTime();
    // Type 2 logs, type 3 sends a trap and type 4 does both.
    if (ev.type == 2 || ev.type == 4) {
        uint32_t& next = nextLogIndex[eventIndex];
        LogRow log;
        log.event = eventIndex;
        // The map starts a new event at 0, so its first log row is 1. Trimming old rows leaves
        // this number alone, so an index is not used again until deleteLogs() resets it.
        log.index = ++next;
        log.time = ev.lastTimeSent;
        log.descr = (rising ? "rising alarm " : "falling alarm ") + std::to_string(alarm.index) + ": value " +
                    std::to_string(alarm.value) + (rising ? " reached " : " fell to ") +
                    std::to_string(rising ? alarm.rising : alarm.falling);
        // Cuts or pads the text to exactly 255 characters.
        if (hostile)
            log.descr.resize(255, 'L');
        logs[{eventIndex, log.index}] = log;
        size_t kept = 0;
        for (auto l = logs.rbegin(); l != logs.rend(); ++l)
            if (l->first.first == eventIndex)
                ++kept;
        while (kept-- > limits.logRows) {
            // Keys sort by event and then by log number, so this finds the event's lowest number,
            // its oldest row. With 101 rows and a limit of 100 one row goes, and a limit of 0
            // removes even the new one.
            auto oldest = logs.lower_bound({eventIndex, 0});
            logs.erase(oldest);
        }
    }
    if ((ev.type == 3 || ev.type == 4) && sendTrap)
        sendTrap(ev, alarm, rising);
}

void Device::runTopN(TopNRow& row) {
    if (row.status != VALID || row.remaining <= 0)
        return;
    // The report is made once, on the tick that brings the count to 0. After that the row rests
    // until it is started again.
    if (--row.remaining > 0)
        return;
    // The host table may have gone or changed since the row started, so it is looked up again. If
    // it is not valid, the report stays empty.
    auto hc = hostControl.find(static_cast<uint32_t>(row.hostIndex));
    row.report.clear();
    if (hc == hostControl.end() || hc->second.status != VALID)
        return;
    Interface* itf = interfaceOfSource(hc->second.source);
    if (!itf)
        return;
    std::vector<std::pair<uint64_t, size_t>> rates;
    for (size_t h : hostsOf(itf->index)) {
        // A host added after the start has no starting value and counts from 0.
        uint64_t start = h < row.atStart.size() ? row.atStart[h] : 0;
        // The figure is the growth over the whole run and is not divided by the seconds: from 5000
        // to 8000 it is 3000.
        rates.push_back({hosts[h].total[static_cast<size_t>(row.rateBase - 1)] - start, h});
    }
    // A stable sort keeps hosts with equal figures in their load order, so the same run gives the
    // same report.
    std::stable_sort(rates.begin(), rates.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [rate, h] : rates) {
        if (row.report.size() >= static_cast<size_t>(row.granted))
            break;
        // The served figure has 32 bits, so a larger one is held at the maximum instead of
        // wrapping to a small number.
        row.report.push_back({hosts[h].mac, static_cast<uint32_t>(std::min<uint64_t>(rate, UINT32_MAX))});
    }
}

}  // namespace hubsim
