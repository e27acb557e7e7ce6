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

// A board in a slot of the chassis, with its ports.
struct Board {
    uint32_t slot = 0;
    uint32_t component = 0;
    int32_t type = 1;
    std::string name;
    std::string version;
    struct Port {
        int32_t adminState = 2;
        std::string name;
    };
    std::vector<Port> ports;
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

// A community and which groups it reaches.
enum Scope : uint32_t { SCOPE_MIB2 = 1, SCOPE_CHASSIS = 2, SCOPE_PROBE = 4, SCOPE_COLLECTOR = 8, SCOPE_ALL = 15 };

struct Community {
    std::string name;
    bool write = false;
    uint32_t scope = SCOPE_ALL;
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
    std::map<uint32_t, Board> boards;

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
    bool loadItem(const ScenarioItem& item, const std::function<bool(const std::string&, Arcs&)>& resolve,
                  std::string& error);

    uint64_t startMs_ = 0;
    uint64_t doneMs_ = 0;
    uint64_t generation_ = 1;
    size_t hostRotation_ = 0;
};

// Sizes the packet-size counters of a rate from its packets, when the
// scenario gave none of them.
void deriveSizeRates(Counters& rate, bool tokenRing);
// Per cent of the line in hundredths, as RMON's history gives it.
uint32_t utilization(const Bucket& bucket, uint32_t intervalSeconds, uint32_t speed);

}  // namespace hubsim
