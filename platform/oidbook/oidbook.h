// MIB name and identifier services over a MIB database: opening and
// closing the database, the record image its nodes are kept in, and the
// conversions between names, dotted texts and identifiers that the MIB
// utility and the request engines use.
//
// The conversions that take no task read the database this process most
// recently opened and has not closed; otherwise the one named with
// setDatabasePath(); otherwise "DBMIB.DBD" in the default data directory.
// Those last two are opened shared for each lookup and closed again.
#pragma once

#include <vista.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace oidbook {

// Flag bits of a node.
constexpr uint16_t kFlagRead = 0x01;
constexpr uint16_t kFlagWrite = 0x02;
constexpr uint16_t kFlagMandatory = 0x04;
constexpr uint16_t kFlagObsolete = 0x08;
constexpr uint16_t kFlagLeft = 0x10;
constexpr uint16_t kFlagRight = 0x20;
constexpr uint16_t kFlagChild = 0x40;
constexpr uint16_t kFlagParent = 0x80;
constexpr uint16_t kFlagOptional = 0x100;
constexpr uint16_t kFlagDeprecated = 0x200;

constexpr int kOidLongs = 48;
constexpr int kMaxArcs = 47;
constexpr size_t kMaxText = 191; // longest dotted text written
constexpr size_t kMaxName = 63;  // longest name written

// The data of a MIB_INFO record; pack() and unpack() give the 278-byte
// little-endian image the database holds.
struct MibInfo {
    int32_t oid[kOidLongs] = {}; // [0] the count, then the arcs
    char name[64] = {};
    DB_ADDR parent = 0;
    DB_ADDR child = 0;
    DB_ADDR left = 0;
    DB_ADDR right = 0;
    uint16_t flags = 0;
    uint16_t types = 0;
    uint16_t descriptionSize = 0;

    void pack(unsigned char* out) const;
    void unpack(const unsigned char* in);
    std::vector<uint32_t> arcs() const;
    std::string oidText() const;
    // False when the text does not convert or has more than 47 arcs.
    bool setOid(const std::string& text);
    void setOid(const std::vector<uint32_t>& arcs);
    void setName(const std::string& text);
};

// One node as the conversions report it.
struct Node {
    std::vector<uint32_t> oid;
    std::string name;
    uint16_t type = 0; // the TYPES code: 2 Integer, 4 Counter, 5 Gauge, 6 TimeTicks ...
    uint16_t flags = 0;
    std::string description;
};

// "%lu" for the first arc, ".%lu" for each further one.
std::string oidToText(const std::vector<uint32_t>& arcs);
// Digits accumulate an arc, "." ends one (an empty arc is 0), the end of
// the text ends the last; any other character, no digit at all, an arc
// above 4294967295 or more than 47 arcs fail.
bool textToOid(const std::string& text, std::vector<uint32_t>& out);

// The database file beside a dictionary: its base name with ".d01".
std::string databaseFileOf(const std::string& dictionaryPath);
// True when the file starts with the dictionary signature.
bool isDictionary(const std::string& path);

// Opens the database of the dictionary at dictionaryPath. initialise
// makes the database or empties it; a database that is new or emptied
// gets its root "internet" (1.3.6.1) and the SMI nodes directory, mgmt,
// experimental, private and enterprises. Without initialise a missing or
// empty database file answers vista::S_NOFILE and is left as it is.
// Answers a VISTA status, 0 on success.
int open(const std::string& dictionaryPath, vista::OpenMode mode, bool initialise, VistaTask* task);

// Walks the members of the set owned by the current record, calling
// fn() with each made current (fn answers false to stop). A walk that
// meets a member a second time stops with vista::S_IOERR: only a damaged
// file does that, and it would never end otherwise. Answers
// S_OKAY at the end of the set, or the status that ended the walk.
int forEachMember(VistaTask* task, int set, const std::function<bool()>& fn);
void close(VistaTask* task);

// As the MIB tree window's message 1136: the database read when no task
// is open. An empty path goes back to the default database.
void setDatabasePath(const std::string& dictionaryPath);
std::string defaultDictionaryPath();

// Database lookups (see the note at the top for which database).
bool findByName(const std::string& name, Node& out);
bool findByOid(const std::vector<uint32_t>& oid, Node& out);
// The children of a node, from its SIBLINGS set, ordered by their last
// arc (without descriptions). False when the node is not in the database.
bool children(const std::vector<uint32_t>& parent, std::vector<Node>& out);
// A name, a name followed by ".n.n", or a dotted numeric text.
bool nameToOid(const std::string& text, std::vector<uint32_t>& out);
// The longest known prefix's name and the arcs after it ("" for an exact
// match).
bool oidToName(const std::vector<uint32_t>& oid, std::string& name, std::string& rest);

} // namespace oidbook

// The entry points as the MIB utility and RMON call them.
// mode: "x" exclusive, "r" read-only, anything else shared.
int OIDBOOKOPENDB(const char* directory, const char* file, const char* program, const char* mode, int initialise,
                  VistaTask* task);
void OIDBOOKCLOSEDB(VistaTask* task);
void OIDBOOKSETCALLBACK(vista::Callback callback, VistaTask* task);
// oid: the count and the arcs. Writes at most 191 characters and a NUL;
// answers the length written, 0 for a count of 0 or above 128.
int16_t OIDBOOKOIDTOTEXT(char* text, const int32_t* oid);
// Fills 48 longs; answers the arc count, 0 when the text does not convert.
int OIDBOOKTEXTTOOID(const char* text, int32_t* oid);
// name: at least 64 bytes; rest: at least 192 bytes. 1 or 0.
int OIDBOOKTEXTTONAME(const char* text, char* name, char* rest);
// oid: 48 longs. The arc count, 0 when the text names no object.
int OIDBOOKNAMETOOID(int32_t* oid, const char* name);
