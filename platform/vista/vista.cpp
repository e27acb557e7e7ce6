#include "vista.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace vista;

// Operation numbers handed to the callback.
enum Op : int16_t {
    OP_TRBEGIN = 1, OP_TREND, OP_TRABORT, OP_RECFRST, OP_KEYFIND, OP_CRSET,
    OP_CRGET, OP_RECREAD, OP_RECWRITE, OP_FILLNEW, OP_SETOR, OP_CONNECT,
    OP_FINDFM, OP_FINDNM, OP_DELETE, OP_KEYPREFIND = 58,
};

constexpr int kFileMibInfo = 0;
constexpr int kFileDescription = 1;
constexpr uint32_t kSlotMask = 0x00FFFFFF;
constexpr int kOidLongs = 48;
constexpr int kMaxArcs = 47;

DB_ADDR makeAddr(int file, sqlite3_int64 slot) {
    return (static_cast<uint32_t>(file) << 24) | (static_cast<uint32_t>(slot) & kSlotMask);
}
int addrFile(DB_ADDR a) { return static_cast<int>(a >> 24); }
sqlite3_int64 addrSlot(DB_ADDR a) { return a & kSlotMask; }

// One transaction, so that no other process ever sees the tables without
// the format mark.
const char* const kSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value);"
    "CREATE TABLE IF NOT EXISTS rec_mib_info("
    " slot INTEGER PRIMARY KEY AUTOINCREMENT, image BLOB NOT NULL,"
    " oid_key BLOB NOT NULL UNIQUE, name_key BLOB NOT NULL,"
    " parent INTEGER NOT NULL, arc INTEGER NOT NULL DEFAULT 0, UNIQUE(name_key, parent));"
    // NAME is found through UNIQUE(name_key, parent): a name has few
    // records, and one index less is one page less written per record.
    "CREATE INDEX IF NOT EXISTS mib_info_arc ON rec_mib_info(parent, arc);"
    "CREATE TABLE IF NOT EXISTS rec_mib_description("
    " slot INTEGER PRIMARY KEY AUTOINCREMENT, image BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS set_member(set_no INTEGER NOT NULL,"
    " member INTEGER NOT NULL, owner INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " PRIMARY KEY(set_no, member)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS set_member_owner ON set_member(set_no, owner, seq);"
    "INSERT OR IGNORE INTO meta(key, value) VALUES('format', 'hubdesk-mib-1');"
    "COMMIT;";

// Process-wide lock of one database file: one open file description per
// file and process holds an open-file-description lock, so readers and an
// exclusive writer of this process share it and never shut each other
// out, while another process is refused. Unlike classic record locks it
// survives SQLite closing its own descriptors of the same file.
struct FileLock {
    int fd = -1;
    int shared = 0;
    int exclusive = 0;
};
std::map<std::string, FileLock>& fileLocks() {
    static std::map<std::string, FileLock> locks;
    // A forked child shares our descriptions; it must take locks of its own.
    static pid_t owner = getpid();
    if (owner != getpid()) {
        for (auto& [path, lock] : locks)
            ::close(lock.fd);
        locks.clear();
        owner = getpid();
    }
    return locks;
}
// How long an open waits for another process's open or checkpoint, and
// how long a shared reader waits on a lock once open.
constexpr int kOpenWaitMs = 2000;
constexpr int kReadWaitMs = 250;

// True when the file already holds our tables.
bool hasSchema(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'meta'", -1, &st,
                           nullptr) != SQLITE_OK)
        return false;
    bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

// A byte far from the ones SQLite locks.
constexpr off_t kLockByte = 0x7FFF0000;

bool setLock(int fd, short type) {
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockByte;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

struct Task {
    sqlite3* db = nullptr;
    std::string path;
    OpenMode mode = OpenMode::Shared;
    bool inTransaction = false;
    DB_ADDR current = 0;
    std::map<int, DB_ADDR> owner;  // per set
    std::map<int, DB_ADDR> member; // per set
    // The position of the current member in its set, as the last find
    // left it: the next member is the first after it, so a walk over a
    // set only ever moves forward, whatever a damaged file says.
    std::map<int, sqlite3_int64> memberSeq; // per set
    bool committed = false; // a commit not yet made durable by sync()
    Callback callback = nullptr;
    int failCountdown = 0;
};

Task* taskOf(VistaTask* t, int dbn) {
    if (!t || !t->impl || dbn != 0)
        return nullptr;
    return static_cast<Task*>(t->impl);
}

int report(Task* t, int status, Op op) {
    if (status < 0 && t && t->callback)
        t->callback(static_cast<int16_t>(status), op, 0);
    return status;
}

int closedStatus(VistaTask* task, int dbn) {
    (void)task;
    (void)dbn;
    return S_DBCLOSED;
}

std::string& lastError() {
    static std::string text;
    return text;
}

int sqliteStatus(int rc) {
    rc &= 0xFF;
    if (rc == SQLITE_CONSTRAINT)
        return S_DUPLICATE;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return S_LOCKED;
    if (rc == SQLITE_READONLY)
        return S_READONLY;
    if (rc == SQLITE_NOTADB)
        return S_NOTDB;
    return S_IOERR;
}

// A failed step: SQLite's words are kept for lastErrorText().
int stepFailure(Task* t, int rc, Op op) {
    lastError() = sqlite3_errmsg(t->db);
    int status = sqliteStatus(rc);
    return report(t, status > 0 ? S_IOERR : status, op);
}

// The result of a step that reads one row: S_OKAY for a row, missing
// when there is none, and a failure status for anything else. A damaged
// file is never taken for the end of the data.
int rowStatus(Task* t, int rc, int missing, Op op) {
    if (rc == SQLITE_ROW)
        return S_OKAY;
    if (rc == SQLITE_DONE)
        return missing;
    return stepFailure(t, rc, op);
}

bool readOnly(const Task* t) { return t->mode == OpenMode::ReadOnly; }

// One use of a prepared statement of the task's cache, reset when it goes
// out of scope so that no read lock outlives the call.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql);
    ~Stmt() {
        if (s_) {
            sqlite3_reset(s_);
            sqlite3_clear_bindings(s_);
        }
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool ok() const { return s_ != nullptr; }
    void bind(int i, sqlite3_int64 v) { sqlite3_bind_int64(s_, i, v); }
    void bindBlob(int i, const void* p, int n) { sqlite3_bind_blob(s_, i, p, n, SQLITE_TRANSIENT); }
    int step() { return sqlite3_step(s_); }
    sqlite3_int64 col(int i) { return sqlite3_column_int64(s_, i); }
    const void* blob(int i) { return sqlite3_column_blob(s_, i); }
    const char* text(int i) {
        const unsigned char* p = sqlite3_column_text(s_, i);
        return p ? reinterpret_cast<const char*>(p) : "";
    }
    int bytes(int i) { return sqlite3_column_bytes(s_, i); }

private:
    sqlite3_stmt* s_ = nullptr;
};

// Prepared statements per connection, keyed by their SQL text, finalised
// when the connection closes.
std::map<sqlite3*, std::map<std::string, sqlite3_stmt*>>& statementCache() {
    static std::map<sqlite3*, std::map<std::string, sqlite3_stmt*>> cache;
    return cache;
}

Stmt::Stmt(sqlite3* db, const char* sql) {
    auto& mine = statementCache()[db];
    auto it = mine.find(sql);
    if (it != mine.end()) {
        s_ = it->second;
        return;
    }
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s_);
        s_ = nullptr;
        return;
    }
    mine.emplace(sql, s_);
}

void dropStatements(sqlite3* db) {
    auto it = statementCache().find(db);
    if (it == statementCache().end())
        return;
    for (auto& [sql, stmt] : it->second)
        sqlite3_finalize(stmt);
    statementCache().erase(it);
}

bool writeFails(Task* t) {
    if (t->failCountdown <= 0)
        return false;
    return --t->failCountdown == 0;
}

int32_t readLong(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The OID_CODE key as stored: the count, cut to 47, and that many arcs,
// with every later element 0, so stray bytes past the count never matter.
std::vector<unsigned char> oidKey(const void* oidCode) {
    const auto* p = static_cast<const unsigned char*>(oidCode);
    std::vector<unsigned char> key(kOidLongs * 4, 0);
    int32_t count = readLong(p);
    if (count < 0)
        count = 0;
    if (count > kMaxArcs)
        count = kMaxArcs;
    std::memcpy(key.data(), p, 4 * static_cast<size_t>(count + 1));
    key[0] = static_cast<unsigned char>(count);
    key[1] = key[2] = key[3] = 0;
    return key;
}

// NAME up to its first NUL, within its 64 bytes.
std::string nameKey(const void* name) {
    const char* p = static_cast<const char*>(name);
    size_t n = strnlen(p, kNameSize);
    return std::string(p, n);
}

uint32_t parentOf(const void* image) {
    return static_cast<uint32_t>(readLong(static_cast<const unsigned char*>(image) + kParentOffset));
}

// S_OKAY when the record at a exists, S_NOTFOUND when not, or a failure.
int recordStatus(Task* t, DB_ADDR a, Op op) {
    const char* sql = nullptr;
    if (addrFile(a) == kFileMibInfo)
        sql = "SELECT 1 FROM rec_mib_info WHERE slot = ?";
    else if (addrFile(a) == kFileDescription)
        sql = "SELECT 1 FROM rec_mib_description WHERE slot = ?";
    else
        return S_NOTFOUND;
    Stmt s(t->db, sql);
    if (!s.ok())
        return stepFailure(t, SQLITE_ERROR, op);
    s.bind(1, addrSlot(a));
    return rowStatus(t, s.step(), S_NOTFOUND, op);
}

// The last arc of an identifier image, the key of the neighbour index.
sqlite3_int64 lastArc(const void* image) {
    const auto* p = static_cast<const unsigned char*>(image);
    int32_t count = readLong(p);
    if (count <= 0 || count > kMaxArcs)
        return -1;
    return static_cast<uint32_t>(readLong(p + 4 * count));
}

// Files written before the index of last arcs get it on their first
// writing open.
int addArcColumn(sqlite3* db) {
    sqlite3_stmt* probe = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT arc FROM rec_mib_info LIMIT 0", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc == SQLITE_OK)
        return SQLITE_OK;
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE; ALTER TABLE rec_mib_info ADD COLUMN arc INTEGER NOT NULL DEFAULT 0;",
                      nullptr, nullptr, nullptr);
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "SELECT slot, image FROM rec_mib_info", -1, &read, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "UPDATE rec_mib_info SET arc = ? WHERE slot = ?", -1, &write, nullptr);
    while (rc == SQLITE_OK) {
        int step = sqlite3_step(read);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW || sqlite3_column_bytes(read, 1) < 8) {
            rc = step == SQLITE_ROW ? SQLITE_CORRUPT : step;
            break;
        }
        sqlite3_bind_int64(write, 1, lastArc(sqlite3_column_blob(read, 1)));
        sqlite3_bind_int64(write, 2, sqlite3_column_int64(read, 0));
        if (sqlite3_step(write) != SQLITE_DONE)
            rc = SQLITE_ERROR;
        sqlite3_reset(write);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "CREATE INDEX IF NOT EXISTS mib_info_arc ON rec_mib_info(parent, arc); COMMIT;",
                          nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

bool setValid(int set) { return set == SIBLINGS || set == DESCRIPTIONS; }

void clearCurrency(Task* t) {
    t->current = 0;
    t->owner.clear();
    t->member.clear();
    t->memberSeq.clear();
}

void forgetAddress(Task* t, DB_ADDR a) {
    if (t->current == a)
        t->current = 0;
    for (auto& [set, addr] : t->owner)
        if (addr == a)
            addr = 0;
    for (auto& [set, addr] : t->member)
        if (addr == a)
            addr = 0;
}

int execSql(Task* t, const char* sql) {
    int rc = sqlite3_exec(t->db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        lastError() = sqlite3_errmsg(t->db);
    return rc == SQLITE_OK ? S_OKAY : sqliteStatus(rc);
}

// What an open found, with its reason kept for lastErrorText().
int openFailure(int status, const std::string& why) {
    lastError() = why;
    return status;
}

} // namespace

namespace vista {

int open(const char* path, OpenMode mode, VistaTask* task, bool create) {
    if (!path || !task)
        return S_INVALID;
    if (task->impl)
        close(task);
    bool reading = mode == OpenMode::ReadOnly;

    // A missing or empty file is a lost database unless the caller makes
    // a new one: it is left as it is.
    struct stat st{};
    bool present = ::stat(path, &st) == 0;
    if (!create && (!present || st.st_size == 0))
        return openFailure(S_NOFILE, present ? "the database file is empty" : "the database file is missing");

    // The lock first: another process's exclusive open refuses us before
    // SQLite touches the file. A reader that cannot write the file locks
    // through a read-only descriptor.
    char resolved[PATH_MAX];
    int probe = ::open(path, O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    bool writable = probe >= 0;
    if (probe < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        if (!reading)
            return openFailure(S_READONLY, std::string("the database file cannot be written: ") + strerror(errno));
        probe = ::open(path, O_RDONLY | O_CLOEXEC);
    }
    if (probe < 0)
        return openFailure(errno == ENOENT ? S_NOFILE : S_IOERR, std::string("cannot open the file: ") + strerror(errno));
    std::string key = realpath(path, resolved) ? resolved : path;
    FileLock& lock = fileLocks()[key];
    if (lock.fd < 0) {
        lock.fd = probe;
    } else {
        ::close(probe);
    }
    bool wasHeldExclusive = lock.exclusive > 0;
    if (mode == OpenMode::Exclusive && !wasHeldExclusive) {
        if (!setLock(lock.fd, F_WRLCK)) {
            int why = errno;
            if (lock.shared == 0 && lock.exclusive == 0) {
                ::close(lock.fd);
                fileLocks().erase(key);
            }
            if (why == EBADF)
                return openFailure(S_READONLY, "the database file cannot be written");
            return openFailure(S_LOCKED, "another program has the database open");
        }
    } else if (mode != OpenMode::Exclusive && lock.shared == 0 && !wasHeldExclusive) {
        if (!setLock(lock.fd, F_RDLCK)) {
            ::close(lock.fd);
            fileLocks().erase(key);
            return openFailure(S_LOCKED, "another program has the database open");
        }
    }
    (mode == OpenMode::Exclusive ? lock.exclusive : lock.shared)++;

    auto* t = new Task;
    t->path = key;
    t->mode = mode;
    task->impl = t;
    // A reader of a file it could write opens it as SQLite's writer does,
    // without writing a record: after a writer was killed the first
    // connection must put the journal in order, which takes a writable
    // file. Only a file that cannot be written is opened read-only.
    bool sqliteReadOnly = reading && !writable;
    int flags = (sqliteReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0)) |
                SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path, &t->db, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(t->db, 0);
        // Opening may meet another process that is opening or checkpointing
        // the same file at that moment: wait for it a little, whatever the
        // mode. Afterwards only a short wait: the message loop must never
        // hang on a lock.
        sqlite3_busy_timeout(t->db, kOpenWaitMs);
        // A write-ahead journal: an interrupted transaction leaves no
        // trace and the file is consistent at every commit. Commits are
        // not synced one by one (one commit per stored MIB object);
        // sync() makes a run of them durable at once.
        // A new file gets small pages: a stored record changes a dozen
        // pages, each written whole to the journal. (An existing file
        // keeps its own size.)
        if (!reading && create)
            sqlite3_exec(t->db, "PRAGMA page_size=1024;", nullptr, nullptr, nullptr);
        if (!reading)
            rc = sqlite3_exec(t->db,
                              "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                              "PRAGMA foreign_keys=OFF;",
                              nullptr, nullptr, nullptr);
        else if (!sqliteReadOnly)
            rc = sqlite3_exec(t->db, "PRAGMA query_only=1;", nullptr, nullptr, nullptr);
        // An exclusive open runs many small transactions (a compile, a
        // cut): the journal is copied back, with its two syncs, every
        // 10000 pages rather than every 1000.
        if (rc == SQLITE_OK && mode == OpenMode::Exclusive)
            rc = sqlite3_exec(t->db, "PRAGMA wal_autocheckpoint=10000;", nullptr, nullptr, nullptr);
    }
    // The schema is written once, by the open that makes the database;
    // later opens only read, so readers never queue behind one another.
    bool schema = false;
    if (rc == SQLITE_OK) {
        schema = hasSchema(t->db);
        rc = sqlite3_errcode(t->db);
        if (reading && (rc & 0xFF) == SQLITE_CANTOPEN) {
            // A journal's shared memory cannot be made beside a file in a
            // folder that cannot be written: nobody can be writing it, so
            // it is read as it stands.
            sqlite3_close_v2(t->db);
            t->db = nullptr;
            std::string uri = "file:" + key + "?immutable=1";
            rc = sqlite3_open_v2(uri.c_str(), &t->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_extended_result_codes(t->db, 0);
                schema = hasSchema(t->db);
                rc = sqlite3_errcode(t->db);
            }
        }
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK && !schema) {
        if (!create) {
            rc = SQLITE_NOTADB;
        } else {
            rc = sqlite3_exec(t->db, kSchema, nullptr, nullptr, nullptr);
        }
    }
    if (rc == SQLITE_OK && !reading)
        rc = addArcColumn(t->db);
    if (rc == SQLITE_OK) {
        Stmt s(t->db, "SELECT value FROM meta WHERE key = 'format'");
        if (!s.ok())
            rc = sqlite3_errcode(t->db);
        else if (s.step() != SQLITE_ROW)
            rc = sqlite3_errcode(t->db) == SQLITE_DONE ? SQLITE_NOTADB : sqlite3_errcode(t->db);
        else if (std::strcmp(s.text(0), "hubdesk-mib-1") != 0)
            rc = SQLITE_NOTADB;
        if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        int status = sqliteStatus(rc);
        if (status == S_DUPLICATE)
            status = S_IOERR;
        std::string why = t->db ? sqlite3_errmsg(t->db) : "cannot open the file";
        if ((rc & 0xFF) == SQLITE_NOTADB)
            why = "not a MIB database";
        close(task);
        return openFailure(status, why);
    }
    sqlite3_busy_timeout(t->db, mode == OpenMode::Exclusive ? kOpenWaitMs : kReadWaitMs);
    return S_OKAY;
}

int sync(VistaTask* task) {
    Task* t = taskOf(task, 0);
    if (!t)
        return S_DBCLOSED;
    if (readOnly(t) || !t->committed)
        return S_OKAY;
    // A full checkpoint syncs the journal and then the database file.
    // When a reader keeps it from finishing, the journal, which holds
    // every commit, is synced by itself.
    int busy = 0;
    int rc = sqlite3_wal_checkpoint_v2(t->db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        busy = 1;
    else if (rc != SQLITE_OK)
        return stepFailure(t, rc, OP_TREND);
    if (busy) {
        std::string wal = t->path + "-wal";
        int fd = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            bool ok = ::fsync(fd) == 0;
            ::close(fd);
            if (!ok)
                return report(t, openFailure(S_IOERR, "cannot sync the journal"), OP_TREND);
        }
    }
    t->committed = false;
    return S_OKAY;
}

const char* lastErrorText() { return lastError().c_str(); }

void noteError(const char* text) { lastError() = text ? text : ""; }

const char* statusText(int status) {
    switch (status) {
    case S_OKAY: return "ok";
    case S_EOS: return "end of set";
    case S_NOTFOUND: return "not found";
    case S_DUPLICATE: return "duplicate";
    case S_LOCKED: return "busy";
    case S_IOERR: return "damaged";
    case S_NOFILE: return "missing";
    case S_READONLY: return "read-only";
    case S_NOTDB: return "not a database";
    case S_DBCLOSED: return "not open";
    default: return "failed";
    }
}

void close(VistaTask* task) {
    if (!task || !task->impl)
        return;
    auto* t = static_cast<Task*>(task->impl);
    if (t->db) {
        if (t->inTransaction)
            sqlite3_exec(t->db, "ROLLBACK", nullptr, nullptr, nullptr);
        // What this task committed is on disk once it is closed.
        if (t->committed)
            sync(task);
        dropStatements(t->db);
        sqlite3_close_v2(t->db);
    }
    auto it = fileLocks().find(t->path);
    if (it != fileLocks().end()) {
        FileLock& lock = it->second;
        (t->mode == OpenMode::Exclusive ? lock.exclusive : lock.shared)--;
        if (lock.exclusive == 0 && lock.shared == 0) {
            setLock(lock.fd, F_UNLCK);
            ::close(lock.fd);
            fileLocks().erase(it);
        } else if (lock.exclusive == 0) {
            setLock(lock.fd, F_RDLCK);
        }
    }
    delete t;
    task->impl = nullptr;
}

bool isOpen(const VistaTask* task) { return task && task->impl; }

void setCallback(VistaTask* task, Callback cb) {
    if (Task* t = taskOf(task, 0))
        t->callback = cb;
}

void failNthWrite(VistaTask* task, int n) {
    if (Task* t = taskOf(task, 0))
        t->failCountdown = n < 0 ? 0 : n;
}

} // namespace vista

int d_trbegin(const char* tid, VistaTask* task, int dbn) {
    (void)tid;
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    if (t->inTransaction)
        return report(t, S_TRACTIVE, OP_TRBEGIN);
    if (readOnly(t))
        return report(t, S_READONLY, OP_TRBEGIN);
    int status = execSql(t, "BEGIN IMMEDIATE");
    if (status != S_OKAY)
        return report(t, status < 0 ? status : S_IOERR, OP_TRBEGIN);
    t->inTransaction = true;
    return S_OKAY;
}

int d_trend(VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    if (!t->inTransaction)
        return report(t, S_TRNOTACT, OP_TREND);
    int status = execSql(t, "COMMIT");
    if (status != S_OKAY) {
        sqlite3_exec(t->db, "ROLLBACK", nullptr, nullptr, nullptr);
        t->inTransaction = false;
        clearCurrency(t);
        return report(t, status < 0 ? status : S_IOERR, OP_TREND);
    }
    t->inTransaction = false;
    t->committed = true;
    return S_OKAY;
}

int d_trabort(VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    if (!t->inTransaction)
        return report(t, S_TRNOTACT, OP_TRABORT);
    sqlite3_exec(t->db, "ROLLBACK", nullptr, nullptr, nullptr);
    t->inTransaction = false;
    clearCurrency(t);
    return S_OKAY;
}

int d_recfrst(int rec, VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    const char* sql = nullptr;
    int file = 0;
    if (rec == MIB_INFO) {
        sql = "SELECT MIN(slot) FROM rec_mib_info";
        file = kFileMibInfo;
    } else if (rec == MIB_DESCRIPTION) {
        sql = "SELECT MIN(slot) FROM rec_mib_description";
        file = kFileDescription;
    } else {
        return report(t, S_INVALID, OP_RECFRST);
    }
    Stmt s(t->db, sql);
    if (!s.ok())
        return stepFailure(t, SQLITE_ERROR, OP_RECFRST);
    if (int st = rowStatus(t, s.step(), S_IOERR, OP_RECFRST))
        return st;
    sqlite3_int64 slot = s.col(0);
    if (slot <= 0)
        return S_NOTFOUND;
    t->current = makeAddr(file, slot);
    return S_OKAY;
}

int d_recnext(int rec, VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    int file = rec == MIB_INFO ? kFileMibInfo : rec == MIB_DESCRIPTION ? kFileDescription : -1;
    if (file < 0)
        return report(t, S_INVALID, OP_RECFRST);
    sqlite3_int64 after = (t->current != 0 && addrFile(t->current) == file) ? addrSlot(t->current) : 0;
    Stmt s(t->db, file == kFileMibInfo ? "SELECT MIN(slot) FROM rec_mib_info WHERE slot > ?"
                                       : "SELECT MIN(slot) FROM rec_mib_description WHERE slot > ?");
    if (!s.ok())
        return stepFailure(t, SQLITE_ERROR, OP_RECFRST);
    s.bind(1, after);
    if (int st = rowStatus(t, s.step(), S_NOTFOUND, OP_RECFRST))
        return st;
    if (s.col(0) <= 0)
        return S_NOTFOUND;
    t->current = makeAddr(file, s.col(0));
    return S_OKAY;
}

int d_keyfind(long field, const void* key, VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    if (!key)
        return report(t, S_INVALID, OP_KEYFIND);
    sqlite3_int64 slot = 0;
    if (field == OID_CODE) {
        auto k = oidKey(key);
        Stmt s(t->db, "SELECT slot FROM rec_mib_info WHERE oid_key = ?");
        if (!s.ok())
            return report(t, S_IOERR, OP_KEYFIND);
        s.bindBlob(1, k.data(), static_cast<int>(k.size()));
        if (int st = rowStatus(t, s.step(), S_NOTFOUND, OP_KEYFIND))
            return st;
        slot = s.col(0);
    } else if (field == NAME) {
        std::string n = nameKey(key);
        Stmt s(t->db, "SELECT slot FROM rec_mib_info WHERE name_key = ? ORDER BY slot LIMIT 1");
        if (!s.ok())
            return report(t, S_IOERR, OP_KEYFIND);
        s.bindBlob(1, n.data(), static_cast<int>(n.size()));
        if (int st = rowStatus(t, s.step(), S_NOTFOUND, OP_KEYFIND))
            return st;
        slot = s.col(0);
    } else if (field == UNIQUE_NAME) {
        std::string n = nameKey(key);
        uint32_t parent = static_cast<uint32_t>(readLong(static_cast<const unsigned char*>(key) + kNameSize));
        Stmt s(t->db, "SELECT slot FROM rec_mib_info WHERE name_key = ? AND parent = ?");
        if (!s.ok())
            return report(t, S_IOERR, OP_KEYFIND);
        s.bindBlob(1, n.data(), static_cast<int>(n.size()));
        s.bind(2, parent);
        if (int st = rowStatus(t, s.step(), S_NOTFOUND, OP_KEYFIND))
            return st;
        slot = s.col(0);
    } else {
        return report(t, S_INVALID, OP_KEYFIND);
    }
    if (slot <= 0)
        return S_NOTFOUND;
    t->current = makeAddr(kFileMibInfo, slot);
    return S_OKAY;
}

int VISTAKEYPREFIND(long field, VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    if (field != OID_CODE && field != NAME && field != UNIQUE_NAME)
        return report(t, S_INVALID, OP_KEYPREFIND);
    return S_OKAY;
}

int d_keynext(long field, VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    if (field != OID_CODE && field != NAME && field != UNIQUE_NAME)
        return report(t, S_INVALID, OP_KEYFIND);
    if (t->current == 0 || addrFile(t->current) != kFileMibInfo)
        return report(t, S_NOCR, OP_KEYFIND);
    if (field != NAME)
        return S_NOTFOUND;
    Stmt s(t->db,
           "SELECT slot FROM rec_mib_info WHERE name_key = (SELECT name_key FROM rec_mib_info WHERE slot = ?1)"
           " AND slot > ?1 ORDER BY slot LIMIT 1");
    if (!s.ok())
        return report(t, S_IOERR, OP_KEYFIND);
    s.bind(1, addrSlot(t->current));
    if (int st = rowStatus(t, s.step(), S_NOTFOUND, OP_KEYFIND))
        return st;
    t->current = makeAddr(kFileMibInfo, s.col(0));
    return S_OKAY;
}

int d_crset(const DB_ADDR* addr, VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    if (!addr)
        return S_NOTFOUND;
    if (int st = recordStatus(t, *addr, OP_CRSET))
        return st;
    t->current = *addr;
    return S_OKAY;
}

int d_crget(DB_ADDR* addr, VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    if (!addr)
        return report(t, S_INVALID, OP_CRGET);
    if (t->current == 0)
        return report(t, S_NOCR, OP_CRGET);
    *addr = t->current;
    return S_OKAY;
}

int d_recread(void* rec, VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    if (!rec)
        return report(t, S_INVALID, OP_RECREAD);
    if (t->current == 0)
        return report(t, S_NOCR, OP_RECREAD);
    bool info = addrFile(t->current) == kFileMibInfo;
    Stmt s(t->db, info ? "SELECT image FROM rec_mib_info WHERE slot = ?"
                       : "SELECT image FROM rec_mib_description WHERE slot = ?");
    if (!s.ok())
        return report(t, S_IOERR, OP_RECREAD);
    s.bind(1, addrSlot(t->current));
    if (int st = rowStatus(t, s.step(), S_NOCR, OP_RECREAD))
        return st < 0 ? st : report(t, S_NOCR, OP_RECREAD);
    size_t want = info ? kMibInfoSize : kDescriptionSize;
    size_t have = static_cast<size_t>(s.bytes(0));
    std::memset(rec, 0, want);
    std::memcpy(rec, s.blob(0), have < want ? have : want);
    return S_OKAY;
}

int d_recwrite(const void* rec, VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    if (!rec)
        return report(t, S_INVALID, OP_RECWRITE);
    if (readOnly(t))
        return report(t, S_READONLY, OP_RECWRITE);
    if (t->current == 0)
        return report(t, S_NOCR, OP_RECWRITE);
    if (int st = recordStatus(t, t->current, OP_RECWRITE))
        return st < 0 ? st : report(t, S_NOCR, OP_RECWRITE);
    if (writeFails(t))
        return report(t, S_IOERR, OP_RECWRITE);
    int rc;
    if (addrFile(t->current) == kFileMibInfo) {
        auto k = oidKey(rec);
        std::string n = nameKey(static_cast<const char*>(rec) + kNameOffset);
        // A write that keeps the keys (a link or a flag of a neighbour)
        // changes the image alone, and so no page of the indexes.
        bool sameKeys = false;
        {
            Stmt r(t->db, "SELECT oid_key, name_key, parent FROM rec_mib_info WHERE slot = ?");
            if (!r.ok())
                return report(t, S_IOERR, OP_RECWRITE);
            r.bind(1, addrSlot(t->current));
            if (int st = rowStatus(t, r.step(), S_NOCR, OP_RECWRITE))
                return st < 0 ? st : report(t, S_NOCR, OP_RECWRITE);
            sameKeys = static_cast<size_t>(r.bytes(0)) == k.size() && std::memcmp(r.blob(0), k.data(), k.size()) == 0 &&
                       static_cast<size_t>(r.bytes(1)) == n.size() &&
                       (n.empty() || std::memcmp(r.blob(1), n.data(), n.size()) == 0) &&
                       static_cast<uint32_t>(r.col(2)) == parentOf(rec);
        }
        if (sameKeys) {
            Stmt s(t->db, "UPDATE rec_mib_info SET image = ? WHERE slot = ?");
            if (!s.ok())
                return report(t, S_IOERR, OP_RECWRITE);
            s.bindBlob(1, rec, static_cast<int>(kMibInfoSize));
            s.bind(2, addrSlot(t->current));
            rc = s.step();
            if (rc != SQLITE_DONE)
                return stepFailure(t, rc, OP_RECWRITE);
            return S_OKAY;
        }
        Stmt s(t->db,
               "UPDATE rec_mib_info SET image = ?, oid_key = ?, name_key = ?, parent = ?, arc = ? WHERE slot = ?");
        if (!s.ok())
            return report(t, S_IOERR, OP_RECWRITE);
        s.bindBlob(1, rec, static_cast<int>(kMibInfoSize));
        s.bindBlob(2, k.data(), static_cast<int>(k.size()));
        s.bindBlob(3, n.data(), static_cast<int>(n.size()));
        s.bind(4, parentOf(rec));
        s.bind(5, lastArc(rec));
        s.bind(6, addrSlot(t->current));
        rc = s.step();
    } else {
        Stmt s(t->db, "UPDATE rec_mib_description SET image = ? WHERE slot = ?");
        if (!s.ok())
            return report(t, S_IOERR, OP_RECWRITE);
        s.bindBlob(1, rec, static_cast<int>(kDescriptionSize));
        s.bind(2, addrSlot(t->current));
        rc = s.step();
    }
    if (rc == SQLITE_CONSTRAINT)
        return report(t, S_DUPLICATE, OP_RECWRITE);
    if (rc != SQLITE_DONE)
        return stepFailure(t, rc, OP_RECWRITE);
    return S_OKAY;
}

int d_fillnew(int rec, const void* recval, VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    if (!recval || (rec != MIB_INFO && rec != MIB_DESCRIPTION))
        return report(t, S_INVALID, OP_FILLNEW);
    if (readOnly(t))
        return report(t, S_READONLY, OP_FILLNEW);
    if (writeFails(t))
        return report(t, S_IOERR, OP_FILLNEW);
    int rc;
    if (rec == MIB_INFO) {
        auto k = oidKey(recval);
        std::string n = nameKey(static_cast<const char*>(recval) + kNameOffset);
        Stmt s(t->db, "INSERT INTO rec_mib_info(image, oid_key, name_key, parent, arc) VALUES(?, ?, ?, ?, ?)");
        if (!s.ok())
            return report(t, S_IOERR, OP_FILLNEW);
        s.bindBlob(1, recval, static_cast<int>(kMibInfoSize));
        s.bindBlob(2, k.data(), static_cast<int>(k.size()));
        s.bindBlob(3, n.data(), static_cast<int>(n.size()));
        s.bind(4, parentOf(recval));
        s.bind(5, lastArc(recval));
        rc = s.step();
    } else {
        Stmt s(t->db, "INSERT INTO rec_mib_description(image) VALUES(?)");
        if (!s.ok())
            return report(t, S_IOERR, OP_FILLNEW);
        s.bindBlob(1, recval, static_cast<int>(kDescriptionSize));
        rc = s.step();
    }
    if (rc == SQLITE_CONSTRAINT)
        return S_DUPLICATE;
    if (rc != SQLITE_DONE)
        return stepFailure(t, rc, OP_FILLNEW);
    sqlite3_int64 slot = sqlite3_last_insert_rowid(t->db);
    if (slot > static_cast<sqlite3_int64>(kSlotMask))
        return report(t, S_IOERR, OP_FILLNEW);
    t->current = makeAddr(rec == MIB_INFO ? kFileMibInfo : kFileDescription, slot);
    return S_OKAY;
}

int d_setor(int set, VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    if (!setValid(set))
        return report(t, S_INVALID, OP_SETOR);
    if (t->current == 0)
        return report(t, S_NOCR, OP_SETOR);
    if (addrFile(t->current) != kFileMibInfo)
        return report(t, S_INVALID, OP_SETOR);
    t->owner[set] = t->current;
    t->member[set] = 0;
    t->memberSeq[set] = 0;
    return S_OKAY;
}

int d_connect(int set, VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    if (!setValid(set))
        return report(t, S_INVALID, OP_CONNECT);
    if (t->current == 0)
        return report(t, S_NOCR, OP_CONNECT);
    DB_ADDR owner = t->owner[set];
    if (owner == 0)
        return report(t, S_NOCO, OP_CONNECT);
    int wantFile = set == SIBLINGS ? kFileMibInfo : kFileDescription;
    if (addrFile(t->current) != wantFile)
        return report(t, S_INVALID, OP_CONNECT);
    if (readOnly(t))
        return report(t, S_READONLY, OP_CONNECT);
    {
        Stmt s(t->db, "SELECT 1 FROM set_member WHERE set_no = ? AND member = ?");
        if (!s.ok())
            return report(t, S_IOERR, OP_CONNECT);
        s.bind(1, set);
        s.bind(2, t->current);
        int st = rowStatus(t, s.step(), S_NOTFOUND, OP_CONNECT);
        if (st == S_OKAY)
            return report(t, S_ISMEMBER, OP_CONNECT);
        if (st < 0)
            return st;
    }
    if (writeFails(t))
        return report(t, S_IOERR, OP_CONNECT);
    Stmt s(t->db,
           "INSERT INTO set_member(set_no, member, owner, seq) VALUES(?1, ?2, ?3,"
           " (SELECT IFNULL(MAX(seq), 0) + 1 FROM set_member WHERE set_no = ?1 AND owner = ?3))");
    if (!s.ok())
        return report(t, S_IOERR, OP_CONNECT);
    s.bind(1, set);
    s.bind(2, t->current);
    s.bind(3, owner);
    int rc = s.step();
    if (rc != SQLITE_DONE)
        return stepFailure(t, rc, OP_CONNECT);
    t->member[set] = t->current;
    t->memberSeq[set] = 0;
    return S_OKAY;
}

namespace {

int findMember(Task* t, int set, bool first, Op op) {
    if (!setValid(set))
        return report(t, S_INVALID, op);
    DB_ADDR owner = t->owner[set];
    if (owner == 0)
        return report(t, S_NOCO, op);
    sqlite3_int64 after = 0;
    DB_ADDR cur = t->member[set];
    if (!first && cur != 0) {
        // The member's place in the set, as the set's own row has it.
        Stmt s(t->db, "SELECT seq FROM set_member WHERE set_no = ? AND member = ? AND owner = ?");
        if (!s.ok())
            return report(t, S_IOERR, op);
        s.bind(1, set);
        s.bind(2, cur);
        s.bind(3, owner);
        if (int st = rowStatus(t, s.step(), S_EOS, op))
            return st;
        after = s.col(0);
        // A member found through the index of the set's order must be at
        // the place the index gave: when not, the file is damaged, and
        // going on could meet the same members again and again.
        sqlite3_int64 indexed = t->memberSeq[set];
        if (indexed != 0 && indexed != after) {
            lastError() = "the index of a set disagrees with its members";
            return report(t, S_IOERR, op);
        }
    }
    Stmt s(t->db,
           "SELECT member, seq FROM set_member WHERE set_no = ? AND owner = ? AND seq > ? ORDER BY seq LIMIT 1");
    if (!s.ok())
        return report(t, S_IOERR, op);
    s.bind(1, set);
    s.bind(2, owner);
    s.bind(3, after);
    if (int st = rowStatus(t, s.step(), S_EOS, op))
        return st;
    DB_ADDR m = static_cast<DB_ADDR>(s.col(0));
    sqlite3_int64 seq = s.col(1);
    if (seq <= after) {
        lastError() = "a set's members are out of order";
        return report(t, S_IOERR, op);
    }
    t->member[set] = m;
    t->memberSeq[set] = seq;
    t->current = m;
    return S_OKAY;
}

} // namespace

int d_findfm(int set, VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    return findMember(t, set, true, OP_FINDFM);
}

int d_findnm(int set, VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    return findMember(t, set, false, OP_FINDNM);
}

int d_delete(VistaTask* task, int dbn) {
    Task* t = taskOf(task, dbn);
    if (!t)
        return closedStatus(task, dbn);
    DB_ADDR a = t->current;
    if (readOnly(t))
        return report(t, S_READONLY, OP_DELETE);
    if (a == 0)
        return report(t, S_NOCR, OP_DELETE);
    if (int st = recordStatus(t, a, OP_DELETE))
        return st < 0 ? st : report(t, S_NOCR, OP_DELETE);
    if (writeFails(t))
        return report(t, S_IOERR, OP_DELETE);
    // A record takes its description segments with it and leaves its
    // SIBLINGS members unowned; all of it under one savepoint so that a
    // failure leaves nothing half done.
    if (execSql(t, "SAVEPOINT vista_delete") != S_OKAY)
        return report(t, S_IOERR, OP_DELETE);
    const char* steps[] = {
        "DELETE FROM rec_mib_description WHERE slot IN (SELECT member & 16777215 FROM set_member"
        " WHERE set_no = 20001 AND owner = ?1)",
        "DELETE FROM set_member WHERE owner = ?1",
        "DELETE FROM set_member WHERE member = ?1",
        addrFile(a) == kFileMibInfo ? "DELETE FROM rec_mib_info WHERE slot = ?1 & 16777215"
                                    : "DELETE FROM rec_mib_description WHERE slot = ?1 & 16777215",
    };
    bool ok = true;
    for (const char* sql : steps) {
        Stmt s(t->db, sql);
        if (!s.ok()) {
            ok = false;
            break;
        }
        s.bind(1, a);
        if (s.step() != SQLITE_DONE) {
            ok = false;
            break;
        }
    }
    if (!ok)
        lastError() = sqlite3_errmsg(t->db);
    execSql(t, ok ? "RELEASE vista_delete" : "ROLLBACK TO vista_delete; RELEASE vista_delete");
    if (!ok)
        return report(t, S_IOERR, OP_DELETE);
    forgetAddress(t, a);
    return S_OKAY;
}

int vista::neighbour(DB_ADDR parent, uint32_t arc, bool left, uint32_t* found, VistaTask* task) {
    Task* t = taskOf(task, 0);
    if (!t)
        return S_DBCLOSED;
    Stmt s(t->db, left ? "SELECT slot, arc FROM rec_mib_info WHERE parent = ?1 AND arc >= 0 AND arc < ?2"
                         " ORDER BY arc DESC LIMIT 1"
                       : "SELECT slot, arc FROM rec_mib_info WHERE parent = ?1 AND arc > ?2 ORDER BY arc LIMIT 1");
    if (!s.ok())
        return stepFailure(t, SQLITE_ERROR, OP_FINDNM);
    s.bind(1, parent);
    s.bind(2, arc);
    if (int st = rowStatus(t, s.step(), S_NOTFOUND, OP_FINDNM))
        return st;
    if (found)
        *found = static_cast<uint32_t>(s.col(1));
    t->current = makeAddr(kFileMibInfo, s.col(0));
    return S_OKAY;
}
