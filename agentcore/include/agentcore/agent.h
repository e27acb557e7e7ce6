// The agent, its transports, the trap destination table, the persistent
// object table and its store, the trap text stream, and start-up.
//
// A host: CONFIGURE (communities, store directory, trap port); then
// MORESOURCE::MAIN_INITIALIZE (the saved values are read) and
// MORESOURCE::INITIALIZE (trap destinations restored, snmp group made);
// makes its managed objects and lets them RESTORE their saved values;
// makes its transports and an SNMPAGENT on them; then either calls
// MESSAGE_HANDLER, or calls HANDLE_ONCE from its own loop (a test calls it
// with 0 under the manual clock).
#pragma once

#include <cstdint>

#include "agentcore/mib.h"
#include "agentcore/snmp.h"
#include "agentcore/streams.h"
#include "afx.h"

namespace agentcore {

// --- settings ------------------------------------------------------------------

// What the host tells the library; the library reads no files for them.
struct AGENTCORE_SETTINGS {
    CFSTRING readCommunity = "public";
    // Sets are refused until the host names a read-write community.
    CFSTRING writeCommunity;
    // Where the persistent values are kept; empty keeps them in memory only.
    CFSTRING storeDirectory;
    CFSTRING storeName = "agentcore.nvram";
    uint16_t trapPort = 162;
    // The agent's own address, carried by its traps.
    CFIPADDRESS agentAddress;
    // Trap destinations a manager may set: broadcast and multicast are
    // refused unless the host allows them.
    bool allowBroadcastTraps = false;
};

const AGENTCORE_SETTINGS& SETTINGS();
void CONFIGURE(const AGENTCORE_SETTINGS& settings);

// --- transports -------------------------------------------------------------------

class CFSOCKET {
public:
    virtual ~CFSOCKET() = default;
    virtual int16_t IS_VALID() const = 0;
    virtual int16_t SOCKET_SEND(const CFIPADDRESS& to, uint16_t port, CFBUFFER& buffer) = 0;
    virtual int16_t SOCKET_LISTEN(AUTHINFO& auth, CFBUFFER& buffer, int16_t timeout) = 0;
    virtual int16_t SOCKET_LISTEN(AUTHINFO& auth, CFBUFFER& buffer) = 0;
    // A descriptor the agent can wait on with poll(), or -1 when the
    // transport has none (it is then polled without waiting).
    virtual int WAIT_HANDLE() const { return -1; }
};

class SOCKETTASK;

class UDPSOCKET : public CFSOCKET {
public:
    static constexpr uint16_t RECEIVE_AREA = 4096;

    explicit UDPSOCKET(uint16_t port);
    // Binds one local address (0 is any).
    UDPSOCKET(uint16_t port, const CFIPADDRESS& local);
    ~UDPSOCKET() override;
    UDPSOCKET(const UDPSOCKET&) = delete;
    UDPSOCKET& operator=(const UDPSOCKET&) = delete;

    int16_t IS_VALID() const override { return valid_; }
    int16_t SOCKET_SEND(const CFIPADDRESS& to, uint16_t port, CFBUFFER& buffer) override;
    int16_t SOCKET_LISTEN(AUTHINFO& auth, CFBUFFER& buffer, int16_t timeout) override;
    int16_t SOCKET_LISTEN(AUTHINFO& auth, CFBUFFER& buffer) override;
    int WAIT_HANDLE() const override { return valid_ ? socket_ : -1; }
    // The port actually bound (useful after binding port 0).
    uint16_t LOCAL_PORT() const;

private:
    void open(uint16_t port, uint32_t local);
    int16_t valid_ = 0;
    uint8_t* area_ = nullptr;
    int socket_ = -1;
    bool started_ = false;
};

// --- the agent ----------------------------------------------------------------------

class SNMPAGENT_T {
public:
    SNMPAGENT_T(CFSOCKET* requests, CFSOCKET* trapsIn, CFSOCKET* trapsOut);
    virtual ~SNMPAGENT_T();
    SNMPAGENT_T(const SNMPAGENT_T&) = delete;
    SNMPAGENT_T& operator=(const SNMPAGENT_T&) = delete;

    virtual int16_t SET_SNMP_TRAP_AGENT_ADDR(ASN1SNMP_MESSAGE& trap, const CFIPADDRESS& destination);
    virtual CFIPADDRESS MAP_TRAP_DESTINATION(const CFIPADDRESS& address) { return address; }
    // Serves requests and receives traps until STOP is called.
    virtual int16_t MESSAGE_HANDLER();
    virtual int16_t TRAP_HANDLER();
    // 1 for the read community, 2 for the read-write one, negative for any
    // other.
    virtual int16_t VALIDATE_MESSAGE_COMMUNITY(ASN1SNMP_MESSAGE& message);
    virtual int16_t TOO_BIG_HANDLER(ASN1BUFFER& request, const CFIPADDRESS& peer, uint16_t port);

    // One pass of the handler: serves every datagram that has arrived on
    // the request and incoming-trap transports; when none has, waits up to
    // waitMs (-1 for ever, 0 not at all) for one and serves what came.
    // The number of datagrams served, or -4055 without transports.
    int16_t HANDLE_ONCE(int32_t waitMs);
    void STOP() { stop_ = true; }

    static int16_t GLOBAL_INITIALIZE();

    int16_t RECEIVE_MESSAGE(ASN1SNMP_MESSAGE& message, AUTHINFO& auth, int16_t& pduType, int16_t timeout);
    int16_t SEND_MESSAGE(const ASN1SNMP_MESSAGE& message, const CFIPADDRESS& to, uint16_t port);
    int16_t RECEIVE_TRAP(ASN1SNMP_MESSAGE& message, AUTHINFO& auth);
    int16_t SEND_TRAP(const ASN1SNMP_MESSAGE& message);
    int16_t SEND_TRAP(const ASN1SNMP_MESSAGE& message, const CFIPADDRESS& to);
    int16_t SEND_TRAP_TO_COMMUNITY(const ASN1SNMP_MESSAGE& message);
    // Hundredths of a second since the agent was made.
    uint32_t UPTIME() const;
    bool HAS_TRANSPORTS() const { return requests_ || trapsIn_ || trapsOut_; }

protected:
    int16_t INITIALIZE(CFSOCKET* requests, CFSOCKET* trapsIn, CFSOCKET* trapsOut);

private:
    int16_t receiveInto(ASN1BUFFER& buffer, CFSOCKET& from, ASN1SNMP_MESSAGE& message,
                        AUTHINFO& auth, int16_t& pduType, int16_t timeout);
    int16_t decodeRequest(ASN1BUFFER& buffer, ASN1SNMP_MESSAGE& message, AUTHINFO& auth,
                          int16_t& pduType);
    int16_t serveRequest();
    int16_t sendIn(ASN1BUFFER& buffer, const ASN1SNMP_MESSAGE& message, const CFIPADDRESS& to, uint16_t port);
    int16_t serveTrap();
    int16_t sendTrapTo(const ASN1SNMP_MESSAGE& message, const CFIPADDRESS& to, bool map);
    int16_t sendTraps(const ASN1SNMP_MESSAGE& message, const CFSTRING* community);
    void authenticationFailure();

    uint8_t* workArea_ = nullptr;
    // The request being served and its answer: made once, used for each.
    ASN1BUFFER* received_ = nullptr;
    ASN1BUFFER* answer_ = nullptr;
    CFSOCKET* requests_ = nullptr;
    CFSOCKET* trapsIn_ = nullptr;
    CFSOCKET* trapsOut_ = nullptr;
    uint32_t startTick_ = 0;
    bool stop_ = false;
};

class SNMPAGENT : public SNMPAGENT_T {
public:
    SNMPAGENT(CFSOCKET* requests = nullptr, CFSOCKET* trapsIn = nullptr, CFSOCKET* trapsOut = nullptr)
        : SNMPAGENT_T(requests, trapsIn, trapsOut) {}
};

// The snmp group counters, by their arc under 1.3.6.1.2.1.11 (1 to 29).
uint32_t SNMP_COUNTER(int arc);
int32_t SNMP_ENABLE_AUTH_TRAPS();

// --- the trap destination table ---------------------------------------------------

class SNMPTRAPTABLE : public MO_ADTABLE {
public:
    static constexpr int16_t ROW_SIZE = 42;

    explicit SNMPTRAPTABLE(int16_t rows);
    int16_t INITIALIZE();
    int16_t GET_STATUS() override { return 2; }
    int16_t MO_GET(CFTV& value) override;
    int16_t CHECK_LEAF(const CFTV& value, uint32_t column) override;
    int16_t SET_LEAF(const CFTV& value, uint32_t column) override;
    bool RESTORABLE_ROW(const CFSTRING& bytes, const CFOID& name) const override;

    // Reading the rows in key order: community, status and address.
    struct ROW {
        uint32_t instance;
        char community[32];
        int16_t status;
        uint32_t address;
    };
    static ROW DECODE_ROW(const uint8_t* bytes);
    // A stored row is taken back only when it is a sound row for its name.
    static bool VALID_ROW(const CFSTRING& bytes, uint32_t instance, int16_t rows);

private:
    int16_t rows_;
};

// --- persistent objects -----------------------------------------------------------------

// One stored record: a key and a value. Records made with the key
// constructor belong to the store of the process, which keeps them in a
// file of the host's store directory (when one is set).
class NVRAM : public CFHEAPOBJECT {
public:
    struct FILEENT {
        int16_t a = 1;
        int16_t b = 0;
    };
    NVRAM(const void* key, uint32_t keyLength, uint32_t* valueLength);
    NVRAM(uint32_t* recordNumber, void* keyBuffer, uint32_t* keySize);
    ~NVRAM();
    NVRAM(const NVRAM&) = delete;
    NVRAM& operator=(const NVRAM&) = delete;

    uint32_t GET(void* buffer, uint32_t* size);
    uint32_t SET(const void* bytes, uint32_t length);
    // Takes the record out of the store (the object stays to be deleted).
    uint32_t ERASE();

    // Store access for start-up and tests. LOAD_STORE answers 1 when the
    // file was read (or there is none yet), -4052 when it was damaged and
    // put aside (the store starts empty), -4062 when it is there but cannot
    // be read (or is no regular file): it is left as it is and the store
    // takes no change until it can be read.
    static int16_t LOAD_STORE();
    // 1 when the store takes changes; a refused file is tried again: 2 when
    // it could now be read (the records are the file's), -4062 when not.
    static int16_t USABLE();
    // Why the file was refused or put aside at the last reading.
    static CFSTRING PROBLEM();
    static void FORGET_STORE();
    // Changes between these two reach the file in one write, and only when
    // END is told to keep them; END answers whether they did. After a
    // refused or failed batch the records are what they were at BEGIN.
    // BEGIN answers false (no batch begun) when there is no room to keep
    // the records as they were.
    static bool BATCH_BEGIN();
    static bool BATCH_END(bool keep);
    // Whether the store holds this record.
    bool EXISTS() const;
    static CFSTRING STORE_PATH();

private:
    uint8_t key_[64] = {};
    uint16_t keyLength_ = 0;
};

class POMIB : public MO_TABLE {
public:
    explicit POMIB(int16_t entries);
    ~POMIB() override;
    int16_t INITIALIZE();
    int16_t SAVE(const CFOID& name, const CFTV& value, uint8_t kind);
    int16_t RESTORE(const CFOID& name, MO_TABLE* table, uint8_t kind);
    int16_t REMOVE(const CFOID& name, uint8_t kind);
    int16_t GET_STATUS() override { return 1; }
    int16_t GET_INSTANCE(CFOID& name, int16_t kind) override;
    int16_t MO_GET(CFTV& value) override;
    // Empties the table (the records stay in the store).
    void UNLOAD();
    // Makes the entries again from the store's records (after a change of
    // the store was refused).
    int16_t RELOAD() { return enumerate(); }
    // 1 when the store takes changes (the entries are made again from it
    // when a refused file could be read at last), else -4052.
    int16_t STORE_READY();

    struct ENTRY {
        uint8_t kind;
        int16_t length;
        uint32_t arcs[CFOID::MAX_IDS];
        NVRAM* record;
    };

    static int16_t TV_TO_BUF(const CFTV& value, uint8_t* buffer, int16_t& length);
    static int16_t BUF_TO_TV(const uint8_t* buffer, uint32_t size, CFTV& value);
    // The key record under which a name is stored; -4052 when it cannot hold it.
    static int16_t KEY_RECORD(const CFOID& name, uint8_t kind, uint8_t* out, uint16_t& length);

protected:
    int16_t COMPARE(const void* a, const void* b) const override;

private:
    static ENTRY makeEntry(uint8_t kind, const CFOID& name, NVRAM* record);
    int16_t enumerate();
    int16_t QUERY_NVRAM(NVRAM* record, CFTV& value);
    ENTRY* current() const { return reinterpret_cast<ENTRY*>(current_); }
    CFOID scratch_;
};

// --- the trap text stream ------------------------------------------------------------------

class ONSTREAM : public OSTREAM {
public:
    explicit ONSTREAM(const CFSTRING& name) : name_(name) {}
    int16_t SPECIAL() override;
    // The agent the stream sends through; the library's global agent
    // (which has no transports) until the host names its own.
    static void ATTACH(SNMPAGENT_T* agent);

private:
    CFSTRING name_;
};

// --- start-up and global objects -----------------------------------------------------------

struct MORESOURCE {
    static int16_t MAIN_INITIALIZE();
    static int16_t INITIALIZE();
};

int16_t LibMain(uint16_t instance, uint16_t dataSegment, uint16_t heapSize, const char* commandLine);

POMIB& PERSISTENT_OBJECTS();
SNMPTRAPTABLE& TRAP_TABLE();
SNMPAGENT& GLOBAL_AGENT();
ONSTREAM& TRAP_STREAM();
ISTREAM& INPUT_STREAM();
// The per-task records of the UDP sockets (one per open socket).
class SOCKETTASK : public hubmfc::CObject {
public:
    explicit SOCKETTASK(uint16_t t) : task(t) {}
    uint16_t task;
};
hubmfc::CObList& SOCKET_TASKS();

}  // namespace agentcore
