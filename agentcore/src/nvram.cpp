// The non-volatile store behind the persistent objects: every record, key
// and value, in one file of the host's store directory. The file is always
// rewritten whole through a temporary file and a rename, so that a crash
// leaves either the old or the new file, never a broken one.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "agentcore/agent.h"

namespace agentcore {

namespace {

const char kMagic[8] = {'H', 'D', 'N', 'V', 'R', 'A', 'M', '1'};

// A record owns its value, a separate block of at least one byte; the key is at most 64 bytes.
struct Record {
    uint8_t key[64];
    uint16_t keyLength;
    uint8_t* value;
    uint16_t valueLength;
    Record* next;
};

// The list keeps the order in which records were added; the file and the numbering of records
// follow it.
Record* g_records = nullptr;
uint32_t g_count = 0;
// While a batch is open, SET and ERASE change only the memory; g_dirty tells BATCH_END whether
// there is anything to write.
bool g_batch = false;
bool g_dirty = false;
// The records as they were when the batch began.
Record* g_before = nullptr;
uint32_t g_beforeCount = 0;
// The file is there but could not be read: it is never written over, and
// changes are refused until it can be read.
bool g_refused = false;
CFSTRING g_problem;

// FNV-1a; the running value is passed back in, so hashing the parts in turn equals hashing the
// whole file at once.
uint32_t fnv(uint32_t h, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

Record* find(const uint8_t* key, uint16_t length) {
    for (Record* r = g_records; r; r = r->next)
        if (r->keyLength == length && std::memcmp(r->key, key, length) == 0)
            return r;
    return nullptr;
}

// The key is neither checked for length nor looked up first: callers must keep it within 64 bytes,
// and value stays null until they set it.
Record* append(const uint8_t* key, uint16_t length) {
    auto* r = static_cast<Record*>(LocalAlloc(ZERO_FILL, sizeof(Record)));
    if (!r)
        return nullptr;
    std::memcpy(r->key, key, length);
    r->keyLength = length;
    Record** tail = &g_records;
    while (*tail)
        tail = &(*tail)->next;
    *tail = r;
    ++g_count;
    return r;
}

void drop(Record* victim) {
    for (Record** p = &g_records; *p; p = &(*p)->next)
        if (*p == victim) {
            *p = victim->next;
            LocalFree(victim->value);
            LocalFree(victim);
            --g_count;
            return;
        }
}

void freeList(Record* list) {
    while (list) {
        Record* next = list->next;
        LocalFree(list->value);
        LocalFree(list);
        list = next;
    }
}

// A copy of the records; false when there was no room for it.
bool copyList(const Record* from, Record*& out) {
    out = nullptr;
    Record** tail = &out;
    for (; from; from = from->next) {
        auto* r = static_cast<Record*>(LocalAlloc(ZERO_FILL, sizeof(Record)));
        // At least one byte is asked for, so that a null result means only lack of room.
        uint8_t* value = static_cast<uint8_t*>(LocalAlloc(ZERO_FILL, from->valueLength ? from->valueLength : 1));
        if (!r || !value) {
            LocalFree(r);
            LocalFree(value);
            freeList(out);
            out = nullptr;
            return false;
        }
        *r = *from;
        // The assignment copied the pointers too. A shared value would be freed twice, once with
        // each list.
        r->value = value;
        r->next = nullptr;
        std::memcpy(value, from->value, from->valueLength);
        *tail = r;
        tail = &r->next;
    }
    return true;
}

// write may take fewer bytes than asked, so the loop goes on with the rest; sum takes in the bytes
// for the trailer.
bool writeAll(int fd, const void* bytes, size_t n, uint32_t& sum) {
    sum = fnv(sum, static_cast<const uint8_t*>(bytes), n);
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (n) {
        ssize_t w = ::write(fd, p, n);
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Writes the store; true when it is safely on disk (or there is no file).
bool writeFile() {
    // With no store directory the records live in memory only, and that counts as written.
    CFSTRING path = NVRAM::STORE_PATH();
    if (path.LENGTH() == 0)
        return true;
    if (g_refused)
        return false;
    // The temporary file lies beside the store, since rename works only within one file system.
    CFSTRING temp = path || CFSTRING(".tmp");
    int fd = ::open(temp.TEXT(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    uint32_t sum = 2166136261u;
    bool ok = writeAll(fd, kMagic, sizeof kMagic, sum);
    // Numbers are laid out byte by byte, lowest first, so the file does not depend on the host:
    // 300 becomes 44, 1, 0, 0.
    uint8_t count[4] = {static_cast<uint8_t>(g_count), static_cast<uint8_t>(g_count >> 8),
                        static_cast<uint8_t>(g_count >> 16), static_cast<uint8_t>(g_count >> 24)};
    ok = ok && writeAll(fd, count, 4, sum);
    for (Record* r = g_records; r && ok; r = r->next) {
        uint8_t kl[2] = {static_cast<uint8_t>(r->keyLength), static_cast<uint8_t>(r->keyLength >> 8)};
        uint8_t vl[2] = {static_cast<uint8_t>(r->valueLength), static_cast<uint8_t>(r->valueLength >> 8)};
        // A record with a 3-byte key and a 5-byte value takes 2 + 3 + 2 + 5 = 12 bytes.
        ok = writeAll(fd, kl, 2, sum) && writeAll(fd, r->key, r->keyLength, sum) && writeAll(fd, vl, 2, sum) &&
             writeAll(fd, r->value, r->valueLength, sum);
    }
    uint32_t final = sum;
    uint8_t trailer[4] = {static_cast<uint8_t>(final), static_cast<uint8_t>(final >> 8),
                          static_cast<uint8_t>(final >> 16), static_cast<uint8_t>(final >> 24)};
    ok = ok && writeAll(fd, trailer, 4, sum);
    // fsync comes before the rename, so the final name does not point to data still on its way to
    // disk. Both calls run even after a failed write, so fd is closed in either case.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.TEXT(), path.TEXT()) != 0) {
        ::unlink(temp.TEXT());
        return false;
    }
    // The rename itself is made durable through the directory.
    int dir = ::open(SETTINGS().storeDirectory.TEXT(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Reads a whole store file into memory; false when it is not a sound one.
bool parse(const uint8_t* data, size_t size) {
    // The shortest file is 16 bytes: 8 of magic, 4 of count and 4 of checksum.
    if (size < sizeof kMagic + 8 || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return false;
    uint32_t want = data[size - 4] | (data[size - 3] << 8) | (data[size - 2] << 16) |
                    (static_cast<uint32_t>(data[size - 1]) << 24);
    if (fnv(2166136261u, data, size - 4) != want)
        return false;
    size_t at = sizeof kMagic;
    uint32_t count = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                     (static_cast<uint32_t>(data[at + 3]) << 24);
    at += 4;
    size_t end = size - 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 2 > end)
            return false;
        uint16_t kl = static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
        at += 2;
        // The key and the length after it are tested in one go, before either is read.
        if (kl > 64 || at + kl + 2 > end)
            return false;
        const uint8_t* key = data + at;
        at += kl;
        uint16_t vl = static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
        at += 2;
        if (at + vl > end)
            return false;
        // Records go straight into the live list, so the caller must clear it when parse gives
        // false.
        Record* r = append(key, kl);
        if (!r)
            return false;
        r->value = static_cast<uint8_t*>(LocalAlloc(ZERO_FILL, vl ? vl : 1));
        if (!r->value)
            return false;
        std::memcpy(r->value, data + at, vl);
        r->valueLength = vl;
        at += vl;
    }
    return at == end;
}

}  // namespace

CFSTRING NVRAM::STORE_PATH() {
    const AGENTCORE_SETTINGS& s = SETTINGS();
    if (s.storeDirectory.LENGTH() == 0)
        return CFSTRING();
    return s.storeDirectory || CFSTRING("/") || s.storeName;
}

void NVRAM::FORGET_STORE() {
    while (g_records)
        drop(g_records);
}

namespace {

// g_refused makes writeFile fail, so the unread file stays untouched until a later load gets past
// it.
int16_t refuse(const CFSTRING& why) {
    NVRAM::FORGET_STORE();
    g_refused = true;
    g_problem = why;
    return rc::STORE_REFUSED;
}

}  // namespace

// Gives 1 for a store that was read, is absent or has no path, STORE_REFUSED for one left in
// place, and STORE_FAILURE for a damaged one put aside, after which the empty store is usable.
int16_t NVRAM::LOAD_STORE() {
    FORGET_STORE();
    g_refused = false;
    g_problem = CFSTRING();
    CFSTRING path = STORE_PATH();
    if (path.LENGTH() == 0)
        return 1;
    // Not blocking: a FIFO in the file's place is refused, not waited on.
    int fd = ::open(path.TEXT(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return 1;  // nothing stored yet
        return refuse(CFSTRING(std::strerror(errno)));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // close may change errno, so the reason is kept first.
        CFSTRING why(std::strerror(errno));
        ::close(fd);
        return refuse(why);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(CFSTRING("it is not a regular file"));
    }
    // A file of 16 MiB or more is not read at all and is handled below as damaged.
    bool ok = st.st_size < (16 << 20);
    size_t size = ok ? static_cast<size_t>(st.st_size) : 0;
    uint8_t* data = ok ? static_cast<uint8_t*>(LocalAlloc(ZERO_FILL, size ? size : 1)) : nullptr;
    size_t got = 0;
    int readError = 0;
    while (data && got < size) {
        ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            readError = errno;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // Lack of memory says nothing about the file, so it is refused in place rather than put aside
    // as damaged.
    if (ok && !data)
        return refuse(CFSTRING("no room to read it"));
    if (readError != 0) {
        LocalFree(data);
        return refuse(CFSTRING(std::strerror(readError)));
    }
    ok = data && got == size && parse(data, size);
    LocalFree(data);
    if (ok)
        return 1;
    // A damaged file is put aside, never overwritten, and the store starts
    // empty; one that cannot be put aside stays where it is, refused.
    FORGET_STORE();
    CFSTRING aside = path || CFSTRING(".bad");
    if (::rename(path.TEXT(), aside.TEXT()) != 0) {
        CFSTRING why = CFSTRING("it is damaged and could not be put aside: ") || CFSTRING(std::strerror(errno));
        return refuse(why);
    }
    g_problem = CFSTRING("it was damaged");
    return rc::STORE_FAILURE;
}

// 1 means usable as before, 2 that the records were just loaded anew. During a batch no reload is
// tried, because it would replace the records the batch is changing.
int16_t NVRAM::USABLE() {
    if (!g_refused || g_batch)
        return g_refused ? rc::STORE_REFUSED : 1;
    int16_t r = LOAD_STORE();
    return r == rc::STORE_REFUSED ? r : 2;
}

CFSTRING NVRAM::PROBLEM() { return g_problem; }

// The copy is what BATCH_END falls back on. Batches do not nest: a second begin would replace the
// first copy.
bool NVRAM::BATCH_BEGIN() {
    freeList(g_before);
    g_before = nullptr;
    if (!copyList(g_records, g_before))
        return false;
    g_beforeCount = g_count;
    g_batch = true;
    g_dirty = false;
    return true;
}

// One of the two lists survives: after success the copy is freed, otherwise it becomes the live
// list. A batch that changed nothing succeeds without writing the file.
bool NVRAM::BATCH_END(bool keep) {
    if (!g_batch)
        return false;
    g_batch = false;
    bool ok = keep && (!g_dirty || writeFile());
    g_dirty = false;
    if (ok) {
        freeList(g_before);
    } else {
        // Nothing of the batch reached the file: the records are again
        // what they were when it began, which is what the file holds.
        freeList(g_records);
        g_records = g_before;
        g_count = g_beforeCount;
    }
    g_before = nullptr;
    return ok;
}

bool NVRAM::EXISTS() const { return find(key_, keyLength_) != nullptr; }

NVRAM::NVRAM(const void* key, uint32_t keyLength, uint32_t* valueLength) {
    if (valueLength)
        *valueLength = 0;
    if (keyLength > sizeof key_)
        return;
    std::memcpy(key_, key, keyLength);
    keyLength_ = static_cast<uint16_t>(keyLength);
}

// Steps through the records: *recordNumber counts from 0 and is raised after each hit, and
// *keySize goes in as room and comes out as length. 0 there means the end, or a key too long for
// the buffer.
NVRAM::NVRAM(uint32_t* recordNumber, void* keyBuffer, uint32_t* keySize) {
    Record* r = g_records;
    for (uint32_t i = 0; r && i < *recordNumber; ++i)
        r = r->next;
    if (!r || r->keyLength > *keySize) {
        *keySize = 0;
        return;
    }
    ++*recordNumber;
    std::memcpy(keyBuffer, r->key, r->keyLength);
    *keySize = r->keyLength;
    std::memcpy(key_, r->key, r->keyLength);
    keyLength_ = r->keyLength;
}

NVRAM::~NVRAM() = default;

// 0 is success, 1 no such record, and 2 a buffer too small, with the needed size in *size.
uint32_t NVRAM::GET(void* buffer, uint32_t* size) {
    Record* r = find(key_, keyLength_);
    if (!r)
        return 1;
    if (*size < r->valueLength) {
        *size = r->valueLength;
        return 2;
    }
    std::memcpy(buffer, r->value, r->valueLength);
    *size = r->valueLength;
    return 0;
}

uint32_t NVRAM::SET(const void* bytes, uint32_t length) {
    if (length > 0xFFFF || keyLength_ == 0)
        return 1;
    // Alone, a change is a batch of its own: kept whole or not at all.
    if (!g_batch) {
        if (!BATCH_BEGIN())
            return 1;
        // The inner call finds g_batch set and takes the path below.
        bool set = SET(bytes, length) == 0;
        return BATCH_END(set) ? 0 : 1;
    }
    // The new value is allocated before the record is touched, so a lack of room leaves the old
    // value in place.
    auto* value = static_cast<uint8_t*>(LocalAlloc(ZERO_FILL, length ? length : 1));
    if (!value)
        return 1;
    Record* r = find(key_, keyLength_);
    if (!r)
        r = append(key_, keyLength_);
    if (!r) {
        LocalFree(value);
        return 1;
    }
    std::memcpy(value, bytes, length);
    LocalFree(r->value);
    r->value = value;
    r->valueLength = static_cast<uint16_t>(length);
    g_dirty = true;
    return 0;
}

uint32_t NVRAM::ERASE() {
    Record* r = find(key_, keyLength_);
    // Erasing what is not there succeeds and writes nothing.
    if (!r)
        return 0;
    if (!g_batch) {
        if (!BATCH_BEGIN())
            return 1;
        bool erased = ERASE() == 0;
        return BATCH_END(erased) ? 0 : 1;
    }
    drop(r);
    g_dirty = true;
    return 0;
}

}  // namespace agentcore
