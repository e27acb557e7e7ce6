// The network-model database engine that holds a MIB database: records,
// keys, sets, database addresses, currency and transactions, kept in one
// SQLite file per database.
//
// Every operation takes the caller's task block and the database number
// (always 0) last, and answers a status: 0 success, positive for the
// ordinary outcomes (end of set, not found, duplicate), negative for
// failures. The task's callback sees every negative status.
#pragma once

#include <cstddef>
#include <cstdint>

using DB_ADDR = uint32_t;

// The task block a caller owns; open() fills it, close() empties it.
struct VistaTask {
    void* impl = nullptr;
};

namespace vista {

// Status codes.
constexpr int S_OKAY = 0;
constexpr int S_EOS = 1;        // end of set
constexpr int S_NOTFOUND = 2;   // key not present, no record, bad address
constexpr int S_DUPLICATE = 3;  // a unique key would be broken
constexpr int S_NOCR = -1;      // no current record
constexpr int S_NOCO = -2;      // no current owner of the set
constexpr int S_TRACTIVE = -3;  // d_trbegin inside a transaction
constexpr int S_TRNOTACT = -4;  // d_trend/d_trabort outside one
constexpr int S_DBCLOSED = -5;  // not open, or database number not 0
constexpr int S_INVALID = -6;   // unknown record type, key or set
constexpr int S_LOCKED = -7;    // another open holds the database
constexpr int S_IOERR = -8;     // I/O failure or damaged file (a read or write that failed)
constexpr int S_NOFILE = -9;    // the database file is missing or empty
constexpr int S_READONLY = -10; // the file or its folder cannot be written
constexpr int S_NOTDB = -11;    // the file is not such a database
constexpr int S_ISMEMBER = -14; // already connected to that set

// Schema numbers of the MIB database.
constexpr int MIB_INFO = 10000;
constexpr int MIB_DESCRIPTION = 10001;
constexpr long OID_CODE = 0;
constexpr long NAME = 1;
constexpr long UNIQUE_NAME = 9;
constexpr int SIBLINGS = 20000;
constexpr int DESCRIPTIONS = 20001;

// Record images as the callers read and write them.
constexpr size_t kMibInfoSize = 278;
constexpr size_t kDescriptionSize = 66;
constexpr size_t kOidCodeOffset = 0;
constexpr size_t kNameOffset = 192;
constexpr size_t kNameSize = 64;
constexpr size_t kParentOffset = 256;

enum class OpenMode {
    Shared,    // readers and one writer at a time; never waits for a lock
    Exclusive, // refuses other processes until closed; readers of this
               // process may keep working beside it
    ReadOnly,  // as Shared, but never writes: works on a file or folder
               // that cannot be written; every write answers S_READONLY
};

// Opens the database file at path into task. Only with create is a
// missing or empty file made into a new database; without it such a file
// answers S_NOFILE and is left as it is. Returns S_OKAY, S_LOCKED when
// another process holds a conflicting lock, S_READONLY when a writing
// mode meets a file or folder that cannot be written, S_NOTDB for a file
// that is not such a database, or S_IOERR when it cannot be read.
int open(const char* path, OpenMode mode, VistaTask* task, bool create = false);

// Makes every commit so far durable: commits are not synced one by one,
// so a run of transactions (a compile) ends with this; close() does it
// too. S_OKAY or S_IOERR.
int sync(VistaTask* task);

// The text of the last failure of any task of this process (SQLite's own
// words for a failed read or write, or why an open failed).
const char* lastErrorText();
// Replaces that text, for a failure a caller found in what it read.
void noteError(const char* text);

// A short word for a status, as the tools report it: "missing", "busy",
// "read-only", "damaged", "not a database" ...
const char* statusText(int status);

// The member of the SIBLINGS set owned by parent whose last arc is the
// closest below (left) or above arc, through the index of last arcs.
// S_OKAY with *found and the record made current, S_NOTFOUND when there
// is none.
int neighbour(DB_ADDR parent, uint32_t arc, bool left, uint32_t* found, VistaTask* task);
// Aborts an open transaction, releases the lock and empties the task.
void close(VistaTask* task);
bool isOpen(const VistaTask* task);

// Called with (status, operation number, 0) whenever an operation of the
// task fails with a negative status.
using Callback = void (*)(int16_t status, int16_t operation, int16_t zero);
void setCallback(VistaTask* task, Callback cb);

// Test hook: the n-th write operation from now (1 = the next) fails with
// S_IOERR; 0 switches the hook off.
void failNthWrite(VistaTask* task, int n);

} // namespace vista

int d_trbegin(const char* tid, VistaTask* task, int dbn);
int d_trend(VistaTask* task, int dbn);
int d_trabort(VistaTask* task, int dbn);
int d_recfrst(int rec, VistaTask* task, int dbn);
// The record of that type after the current one, in address order.
int d_recnext(int rec, VistaTask* task, int dbn);
int d_keyfind(long field, const void* key, VistaTask* task, int dbn);
int VISTAKEYPREFIND(long field, VistaTask* task, int dbn);
// The next record with the current record's key value, in key order (only
// NAME allows duplicates); S_NOTFOUND when there is none.
int d_keynext(long field, VistaTask* task, int dbn);
int d_crset(const DB_ADDR* addr, VistaTask* task, int dbn);
int d_crget(DB_ADDR* addr, VistaTask* task, int dbn);
int d_recread(void* rec, VistaTask* task, int dbn);
int d_recwrite(const void* rec, VistaTask* task, int dbn);
int d_fillnew(int rec, const void* recval, VistaTask* task, int dbn);
int d_setor(int set, VistaTask* task, int dbn);
int d_connect(int set, VistaTask* task, int dbn);
int d_findfm(int set, VistaTask* task, int dbn);
int d_findnm(int set, VistaTask* task, int dbn);
int d_delete(VistaTask* task, int dbn);
