// The simulated chassis: its interfaces with their traffic, the RMON
// probe's tables and the chassis components, and how they move with time.
// Time advances in whole seconds of the process clock.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scenario.h"

namespace hubsim {

// The traffic counters every interface keeps; rates are per second.
enum Counter : int {
    C_DROPS, C_OCTETS, C_PKTS, C_BROADCAST, C_MULTICAST, C_CRC, C_UNDERSIZE, C_OVERSIZE, C_FRAGMENTS,
    C_JABBERS, C_COLLISIONS, C_P64, C_P65, C_P128, C_P256, C_P512, C_P1024, C_OUT_OCTETS, C_OUT_PKTS,
    // token ring MAC layer
    C_MAC_OCTETS, C_MAC_PKTS, C_PURGE_EVENTS, C_PURGE_PKTS, C_BEACON_EVENTS, C_BEACON_TIME, C_BEACON_PKTS,
    C_CLAIM_EVENTS, C_CLAIM_PKTS, C_NAUN_CHANGES, C_LINE_ERRORS, C_INTERNAL_ERRORS, C_BURST_ERRORS,
    C_AC_ERRORS, C_ABORT_ERRORS, C_LOST_FRAMES, C_CONGESTION, C_FRAME_COPIED, C_FREQUENCY, C_TOKEN_ERRORS,
    C_SOFT_ERRORS, C_RING_POLLS,
    // token ring data frames by size: 18-63, 64-127, ... 8192-18000, more
    C_TR18, C_TR64, C_TR128, C_TR256, C_TR512, C_TR1024, C_TR2048, C_TR4096, C_TR8192, C_TRBIG,
    C_COUNT
};
using Counters = std::array<uint64_t, C_COUNT>;

// The scenario key of each counter, in Counter order.
extern const char* const kCounterKeys[C_COUNT];
int counterByKey(const std::string& key);

struct Interface {
    uint32_t index = 0;
    std::string descr;
    int32_t type = 6;
    int32_t mtu = 1500;
    uint32_t speed = 10000000;
    std::string mac;
    int32_t adminStatus = 1;
    int32_t operStatus = 1;
    Counters rate{};
    Counters total{};
    // The IEEE 802.5 state of a token ring interface.
    int32_t ringState = 1;        // opened
    int32_t ringOpenStatus = 11;  // last open successful
    int32_t actMonParticipate = 1;
    std::string functional = std::string(6, '\0');
    bool tokenRing() const { return type == 9; }
};

struct Host {
    uint32_t ifIndex = 0;
    std::string mac;
    uint32_t share = 1;
    uint32_t creationOrder = 0;
    // in packets, out packets, in octets, out octets, out errors,
    // out broadcast, out multicast
    std::array<uint64_t, 7> total{};
};

struct Station {
    uint32_t ifIndex = 0;
    std::string mac;
    uint32_t enterTime = 0;
    uint32_t configTime = 0;  // when its configuration was last read, 0 never
    std::array<uint64_t, 16> errors{};
    uint32_t errorRate = 0;
    // Out of the ring after a leave, until it joins again.
    bool present = true;
    uint32_t exitTime = 0;
    uint32_t insertions = 1;
    // What a token ring module tells of the station (rows=station tables):
    // its name, the concentrator board and port it hangs on (board 0: none
    // known), and a downstream neighbour fixed by the scenario (empty: the
    // next station of its ring, the last one's the first).
    std::string name;
    uint32_t board = 0, port = 0;
    std::string dna;
    // Its own counters (counter.NAME of rows=station tables): rate.NAME=
    // a second, moving while the station is on its ring.
    std::map<std::string, uint64_t> rate, total;
};

struct Component {
    uint32_t id = 0;
    uint32_t type = 6;
    int32_t adminStatus = 3;
    std::string descr;
    std::string readCommunity;
    std::string writeCommunity;
    // A component that refuses every change of its administrative status,
    // for the managers' failure paths.
    bool refuseAdmin = false;
};

// Values of a family's declared state, by name: numbers or texts as the
// scenario gives them, served in the syntax of the object that shows them.
using StateMap = std::map<std::string, std::string>;
// A family's declared counters, by name.
using CounterMap = std::map<std::string, uint64_t>;

// A board in a slot of the chassis, with its ports. A slot may hold
// several boards (index 1 and up); the chassis and device tables show the
// first of each slot.
struct Board {
    uint32_t slot = 0;
    uint32_t index = 1;
    uint32_t component = 0;
    int32_t type = 1;
    std::string name;
    std::string version;
    // The repeater network the board is part of, 1 to 3; 4 for a board on
    // none of them (stand-alone or on the bus), 5 for one on no network.
    uint32_t network = 1;
    // The declared family whose state and counters it keeps, 0 none.
    uint32_t family = 0;
    // Taken out of the chassis: no table shows it and its counters stand.
    bool removed = false;
    StateMap state;
    struct Port {
        int32_t adminState = 2;
        std::string name;
        StateMap state;
        CounterMap rate;   // per second
        CounterMap total;
        // The source addresses seen on the port (6 bytes each), in order.
        std::vector<std::string> addresses;
    };
    std::vector<Port> ports;
};
using BoardKey = std::pair<uint32_t, uint32_t>;  // slot, board index

// A family declared by the scenario: the state its device, boards and
// ports keep (with initial values) and the counters of its ports.
struct StateDecl {
    std::string name;
    std::string initial;
    bool ranged = false;
    int64_t lo = 0, hi = 0;
};
struct FamilyDecl {
    std::string name;
    uint32_t bit = 0;
    std::vector<StateDecl> deviceState, boardState, portState;
    std::vector<std::string> counters;
};

// A served table (or group of scalars) declared by the scenario: its
// entry's name in the MIB database, what a row is, the values that make
// its index and the source of each column.
struct TableDecl {
    int line = 0;
    std::string entry;
    uint32_t family = 0;
    // ADDRESS: one row per source address of each port; STATION: one row
    // per station on a ring, at its MAC address's six arcs.
    // LIST: one row per item of a device state that holds a list (items
    // joined by '|'), at the item's place from 1.
    enum Rows { DEVICE, BOARD, PORT, ADDRESS, STATION, LIST } rows = DEVICE;
    std::string list;  // LIST: the device state
    std::vector<std::string> index;  // slot, board, port, network, number
    // Device rows: the one row's instance (index==ARCS or index==MAC), 0
    // when not given.
    std::vector<uint32_t> instance;
    // Device rows at several instances (index==1|2|3): one row each, its
    // states named with the instance's last arc in place of '#'.
    std::vector<std::vector<uint32_t>> instances;
    // Board rows of every board in the chassis, whatever its family
    // (boards=any).
    bool anyBoard = false;
    std::vector<std::pair<std::string, std::string>> columns;  // name, source
};

// A device row's instance as its states are named in place of '#' (the
// arcs joined by '.': "2.1", or "3" for an instance of one arc).
inline std::string instanceText(const std::vector<uint32_t>& instance) {
    std::string out;
    for (uint32_t arc : instance)
        out += (out.empty() ? "" : ".") + std::to_string(arc);
    return out;
}

// A set of `object` (a column of a declared table whose source is a state)
// to `value` (any value when `anyValue`) starts the action: `after`
// simulated seconds later its effects change the row's state.
struct ActionDecl {
    std::string object;
    size_t table = 0;
    std::string state;  // the object's own state
    bool anyValue = true;
    std::string value;
    uint32_t after = 1;
    std::vector<std::pair<std::string, std::string>> effects;  // target, value
    // States the set itself changes at once (state.NAME:VALUE), as a test
    // under way shows itself until its effects end it.
    std::vector<std::pair<std::string, std::string>> startEffects;
    // When it ends, an enterprise-specific trap (`trap` its specific code,
    // -1 none) with the row's values of the `bindings` columns.
    int32_t trap = -1;
    Arcs enterprise;
    std::vector<std::string> bindings;
};
struct PendingAction {
    size_t action = 0;
    uint64_t due = 0;  // simulated second
    BoardKey board{0, 0};  // slot 0: the device's own row
    uint32_t port = 0;     // 0: the board's own row
};

// A simulated transparent bridge: the bridge MIB's base, spanning tree,
// source routing, forwarding database and static tables.
struct BridgePort {
    uint32_t port = 0;
    uint32_t ifIndex = 0;
    int32_t priority = 128;
    int32_t state = 5;  // forwarding
    int32_t enable = 1;
    int32_t pathCost = 100;
    uint32_t forwardTransitions = 1;
    int32_t hopCount = 7, localSegment = 0, bridgeNum = 0, targetSegment = 0, largestFrame = 4, steSpanMode = 1;
    // in frames, out frames, in discards, delay discards, MTU discards
    std::array<uint64_t, 5> rate{}, total{};
    // The frames it had forwarded (in less discarded) when the bridge's
    // forwarding ports last changed, and what it had forwarded by then to
    // each port (by port number less one).
    uint64_t forwardedAtChange = 0;
    std::vector<uint64_t> forwardedTo;
};
struct FdbEntry {
    std::string mac;
    uint32_t port = 0;
    int32_t status = 3;  // learned
};
struct StaticEntry {
    std::string mac;
    uint32_t receivePort = 0;
    std::string allowed;
    int32_t status = 3;  // permanent
};
// The special filter database of the module's bridge (the maker's own
// objects): filters by number, each with the ports a matching frame may
// go to, by receive port.
struct SpecialFilter {
    int32_t state = 2;   // 1 enabled, 2 disabled
    std::string data;    // 156 characters
    int32_t offset = 0;  // 0 to 1437
    std::map<uint32_t, std::string> ports;  // receive port: the 4-byte mask
};
struct SpecialFilterDb {
    bool present = false;
    int32_t total = 0;    // what vlBridgeSdbEnetTotFtrs answers
    int32_t noMatch = 1;
    std::map<uint32_t, SpecialFilter> filters;
};
struct Bridge {
    bool present = false;
    std::string address;
    int32_t type = 2;  // transparent only
    int32_t priority = 32768;
    int32_t maxAge = 2000, helloTime = 200, holdTime = 100, forwardDelay = 1500;
    int32_t bridgeMaxAge = 2000, bridgeHelloTime = 200, bridgeForwardDelay = 1500;
    int32_t agingTime = 300;
    uint32_t topChanges = 1;
    uint32_t learnedDiscards = 0;
    std::vector<BridgePort> ports;
    std::vector<FdbEntry> fdb;
    std::map<std::pair<std::string, uint32_t>, StaticEntry> statics;
    SpecialFilterDb sdb;

    // Whether a port takes part in forwarding: enabled by dot1dStpPortEnable
    // and neither disabled nor blocking. A port that does not receives and
    // forwards no frame, and no port forwards to it.
    static bool forwards(const BridgePort& p) { return p.enable == 1 && p.state != 1 && p.state != 2; }
    // The frames `from` forwarded to `to` (vlBridgeTpPortFwdPackets): each
    // port's forwarded frames shared among the other forwarding ports in
    // proportion to their numbers, for as long as they forwarded.
    uint64_t forwardedBetween(const BridgePort& from, const BridgePort& to) const;
    // A set of dot1dStpPortEnable (1 enabled, 2 disabled), which the
    // forwarding follows from then on.
    void setEnable(BridgePort& p, int32_t enable);
};

// The redundancy circuits of one repeater network: the device-wide
// polling interval and test time of day, and circuits 1 to `maxCircuits`,
// each with its polling addresses (IPv4, the first octet in the high
// byte). A circuit's members are the ports of the network whose state
// "rcircuit" names it (their "rtype" and "rstatus" their role).
struct RedundancyCircuit {
    std::string name;
    int32_t enable = 1;  // 2 enabled
    int32_t retrys = 3;
    std::vector<uint32_t> addresses;
    // The test finds none of the addresses answering: the backups take over.
    bool unreachable = false;
};
// The port states that make a port a circuit member: rptrRedund's, and
// those of a declared family's "deviceRedundancy" (its port table's
// portCircuit, portRedundancyType and portRedundancyStatus).
struct RedundancyStates {
    const char* circuit;
    const char* type;
    const char* status;
};
inline constexpr RedundancyStates kRptrRedundStates{"rcircuit", "rtype", "rstatus"};
inline constexpr RedundancyStates kDeviceRedundancyStates{"circuit", "redtype", "redstatus"};
struct Redundancy {
    uint32_t maxCircuits = 0;
    int32_t interval = 5;
    std::string testTime = "000000";
    std::map<uint32_t, RedundancyCircuit> circuits;  // 1 .. maxCircuits, declared or not
    uint32_t tests = 0;                               // tests run
    // A declared family (family=) whose device serves these circuits under
    // its "deviceRedundancy" group instead of rptrRedund; 0 for none.
    uint32_t family = 0;
};

// The life of a control row, as RMON's EntryStatus gives it.
enum EntryStatus : int32_t { VALID = 1, CREATE_REQUEST = 2, UNDER_CREATION = 3, INVALID = 4 };

struct ControlRow {
    uint32_t index = 0;
    int32_t status = UNDER_CREATION;
    std::string owner;
    Arcs source;  // an ifIndex instance, empty while not set
};

struct StatsRow : ControlRow {
    Counters base{};
};

struct Bucket {
    uint32_t sample = 0;
    uint32_t start = 0;  // sysUpTime at the start of the interval
    Counters delta{};
    uint32_t utilization = 0;
};

struct HistoryRow : ControlRow {
    int32_t requested = 50;
    int32_t granted = 0;
    int32_t interval = 1800;
    uint32_t elapsed = 0;  // seconds into the current interval
    uint32_t nextSample = 1;
    uint32_t intervalStart = 0;
    Counters atStart{};
    std::deque<Bucket> buckets;
};

struct AlarmRow : ControlRow {
    // The index column as served; -1 serves the row's own index. An agent
    // that gets it wrong is what a manager must survive.
    int64_t servedIndex = -1;
    int32_t interval = 0;
    Arcs variable;
    int32_t sampleType = 2;
    int32_t value = 0;
    int32_t startup = 3;
    int32_t rising = 0;
    int32_t falling = 0;
    int32_t risingEvent = 0;
    int32_t fallingEvent = 0;
    uint32_t elapsed = 0;
    int64_t last = 0;
    bool sampled = false;
    bool risingArmed = true;
    bool fallingArmed = true;
};

struct EventRow : ControlRow {
    int64_t servedIndex = -1; // as in AlarmRow
    std::string descr;
    int32_t type = 1;
    std::string community;
    uint32_t lastTimeSent = 0;
};

struct LogRow {
    uint32_t event = 0;
    uint32_t index = 0;
    uint32_t time = 0;
    std::string descr;
};

struct HostControlRow : ControlRow {
    uint32_t lastDeleteTime = 0;
    std::vector<std::array<uint64_t, 7>> base;  // per host, at activation
};

struct TopNRow : ControlRow {
    int32_t hostIndex = 0;
    int32_t rateBase = 1;
    int32_t remaining = 0;
    int32_t duration = 0;
    int32_t requested = 10;
    int32_t granted = 0;
    uint32_t startTime = 0;
    std::vector<uint64_t> atStart;
    struct Entry {
        std::string mac;
        uint32_t rate;
    };
    std::vector<Entry> report;
};

struct MatrixControlRow : ControlRow {
    uint32_t lastDeleteTime = 0;
    std::map<std::pair<size_t, size_t>, std::array<uint64_t, 3>> base;
};

// A source-destination pair of the matrix, its packets, octets and errors.
struct Pair {
    size_t src;
    size_t dst;
    std::array<uint64_t, 3> total{};
};

// The families of objects a device kind serves and a community reaches:
// the standard groups, then the private families; a scenario's `family`
// items take the bits from F_DECLARED on.
enum Scope : uint32_t {
    SCOPE_MIB2 = 1, SCOPE_CHASSIS = 2, SCOPE_PROBE = 4, SCOPE_COLLECTOR = 8, SCOPE_DEVICE = 16,
    SCOPE_REPEATER4 = 32, SCOPE_BRIDGE = 64, SCOPE_IEEE8025 = 128, F_DECLARED = 256, SCOPE_ALL = 0xFFFFFFFFu
};
constexpr int kMostDeclaredFamilies = 24;

struct Community {
    std::string name;
    bool write = false;
    uint32_t scope = SCOPE_ALL;
    // A repeater network's view (1 to 3, or 4 and 5, the boards off the
    // networks): the boards and ports of the others are not there. 0:
    // every network.
    uint32_t network = 0;
};

struct Limits {
    int32_t buckets = 50;     // buckets granted at most per history row
    uint32_t logRows = 100;   // log rows kept per event
    int32_t topN = 20;        // hosts a top-N report holds at most
    uint32_t controlRows = 64;  // rows a manager may create per control table
};

class Device {
public:
    // Builds the chassis from a scenario; the clock's present time is its
    // start. `resolve` turns a name or dotted text into arcs.
    bool load(const Scenario& scenario, const std::function<bool(const std::string&, Arcs&)>& resolve,
              std::string& error);

    // Runs the simulation up to the clock's present time.
    void advance();
    // Hundredths of a second since the start.
    uint32_t upTime() const;
    // The time of the last second simulated, in hundredths since the start.
    uint32_t tickTime() const;
    // Changes whenever a value may have changed.
    uint64_t generation() const { return generation_; }
    void touch() { ++generation_; }
    // Takes back an earlier copy of the state, keeping the host's hooks and
    // moving the generation on, so that no cache of the later state stays.
    void restore(const Device& earlier);

    // Traffic added at once to an interface (its hosts share it).
    bool burst(uint32_t ifIndex, int counter, uint64_t amount);

    // Reads a value of the served MIB for an alarm; set by the host.
    std::function<bool(const Arcs&, int64_t&)> sampleVariable;
    // Sends an event's trap; set by the host.
    std::function<void(const EventRow&, const AlarmRow&, bool rising)> sendTrap;
    // Sends the trap of an action that ended on a row; set by the host.
    std::function<void(const ActionDecl&, BoardKey board, uint32_t port)> sendActionTrap;
    // The ifIndex instance arcs (ifIndex.n without n).
    Arcs ifIndexBase;

    Interface* interfaceByIndex(uint32_t index);
    Interface* interfaceOfSource(const Arcs& source);
    void activateStats(StatsRow& row);
    void activateHistory(HistoryRow& row);
    void activateAlarm(AlarmRow& row);
    void activateHostControl(HostControlRow& row);
    void activateMatrixControl(MatrixControlRow& row);
    void startTopN(TopNRow& row);
    void deleteLogs(uint32_t eventIndex);
    std::vector<size_t> hostsOf(uint32_t ifIndex) const;

    // system group
    std::string sysDescr = "Velmora chassis hub";
    Arcs sysObjectID;
    std::string sysContact, sysName = "hub", sysLocation;
    int32_t sysServices = 3;
    std::vector<Community> communities;
    Limits limits;
    bool hostile = false;
    bool silent = false;
    // Sets of objects under these names are refused with badValue, for
    // the managers' failure paths.
    std::vector<Arcs> refused;
    // Requests naming an object under these are taken and never answered:
    // one table falls silent while the rest of the agent answers.
    std::vector<Arcs> ignored;

    std::vector<Interface> interfaces;
    std::vector<Host> hosts;
    std::vector<Pair> pairs;
    std::vector<Station> stations;
    std::vector<Component> components;
    std::map<BoardKey, Board> boards;
    // Each board as the scenario gave it, for its re-insertion.
    std::map<BoardKey, Board> insertedBoards;

    // The kind of device played and the families it serves.
    std::string kind = "chassis-hub";
    uint32_t families = 0;
    std::vector<FamilyDecl> declaredFamilies;
    // The device state of the declared families as each repeater
    // network's view keeps it (1 to 5), made from `state` when first read.
    std::map<uint32_t, StateMap> networkStates;
    std::vector<TableDecl> tables;
    std::vector<ActionDecl> actions;
    std::vector<PendingAction> pending;
    StateMap state;  // the device's own declared state
    Bridge bridge;
    // Each repeater network's redundancy circuits (1 to 3; a view of no
    // network sees network 1's).
    std::map<uint32_t, Redundancy> redundancy;

    const FamilyDecl* familyByBit(uint32_t bit) const;
    const FamilyDecl* familyByName(const std::string& name) const;
    // The first board of a slot, the one the chassis and device tables show.
    Board* firstBoard(uint32_t slot);
    // Takes a board out of its slot, or puts it back as it was first
    // inserted (its counters from 0); false when there is no such board or
    // it already is so.
    bool removeBoard(uint32_t slot, uint32_t index);
    bool insertBoard(uint32_t slot, uint32_t index);
    // A station leaves its ring, or joins it again (as a new station when
    // it never was on the ring).
    bool stationLeave(uint32_t ifIndex, const std::string& mac);
    bool stationJoin(uint32_t ifIndex, const std::string& mac);
    // A set of a declared table's state column has been applied: starts the
    // actions it triggers for that row.
    void stateSet(size_t table, const std::string& state, const std::string& value, BoardKey board, uint32_t port);
    // The simulated seconds since the start.
    uint64_t seconds() const { return seconds_; }

    std::map<uint32_t, StatsRow> etherStats;
    std::map<uint32_t, StatsRow> tokenRingStats;
    std::map<uint32_t, StatsRow> tokenRingPStats;
    std::map<uint32_t, HistoryRow> history;
    std::map<uint32_t, AlarmRow> alarms;
    std::map<uint32_t, EventRow> events;
    std::map<std::pair<uint32_t, uint32_t>, LogRow> logs;
    std::map<uint32_t, uint32_t> nextLogIndex;
    std::map<uint32_t, HostControlRow> hostControl;
    std::map<uint32_t, TopNRow> topN;
    std::map<uint32_t, MatrixControlRow> matrixControl;

private:
    void tick();
    void runHistory(HistoryRow& row);
    void runAlarm(AlarmRow& row);
    void runTopN(TopNRow& row);
    void fire(uint32_t eventIndex, AlarmRow& alarm, bool rising);
    void spread(Interface& itf, const Counters& amount);
    void runActions();
    bool loadFamilyItem(const ScenarioItem& item, ItemReader& r);
    bool loadMoreStates(ItemReader& r);
    bool loadTable(const ScenarioItem& item, ItemReader& r);
    bool loadAction(const ScenarioItem& item, ItemReader& r,
                    const std::function<bool(const std::string&, Arcs&)>& resolve);
    bool loadBoard(const ScenarioItem& item, ItemReader& r);
    bool loadBridgeItem(const ScenarioItem& item, ItemReader& r);
    bool loadSpecialFilterItem(const ScenarioItem& item, ItemReader& r);
    bool loadPort(const ScenarioItem& item, ItemReader& r);
    bool loadRedundancyItem(const ScenarioItem& item, ItemReader& r);
    bool loadItem(const ScenarioItem& item, const std::function<bool(const std::string&, Arcs&)>& resolve,
                  std::string& error);

    uint64_t startMs_ = 0;
    uint64_t doneMs_ = 0;
    uint64_t generation_ = 1;
    uint64_t seconds_ = 0;
    // Read once every item is in: the names of the families may be
    // declared after the items that name them.
    std::string familiesText_;
    int familiesLine_ = 0;
    std::vector<std::pair<size_t, std::string>> communityGroups_;
    std::vector<int> communityLines_;
    bool resolveFamilies(std::string& error);
    bool parseScope(const std::string& text, uint32_t& out) const;
    size_t hostRotation_ = 0;
};

// Sizes the packet-size counters of a rate from its packets, when the
// scenario gave none of them.
void deriveSizeRates(Counters& rate, bool tokenRing);
// Per cent of the line in hundredths, as RMON's history gives it.
uint32_t utilization(const Bucket& bucket, uint32_t intervalSeconds, uint32_t speed);

}  // namespace hubsim
