// The persistent object table: saved values by (kind, name), read back from
// the store at start-up and readable at 1.3.6.1.4.1.64999.44.1.1.
#include <cstring>

#include "agentcore/agent.h"

namespace agentcore {

namespace {

// Keeps typed values in a persistent store and mirrors it in memory as a table sorted by kind and
// then name, whose entries own the NVRAM records that reach the values. INITIALIZE loads the store
// and enumerate builds the table from the stored keys. SAVE and REMOVE first pass through
// STORE_READY, which may rebuild the table, and then change store and table together. RESTORE
// feeds saved values back through MIB_T or into another table. For reading by name, GET_INSTANCE
// must select an entry into current_ before MO_GET fetches its value.
constexpr uint16_t kMaxStored = 2 + 1 + 2045;  // the largest stored form
// Two leading bytes plus the encoded name, which leaves the name at most 50 bytes of BER.
constexpr uint16_t kKeyRecord = 52;
constexpr uint16_t kFirstRead = 1000;
const char kTableName[] = "1.3.6.1.4.1.64999.44.1";

// Lowest byte first whatever the host's own order, so 0x01020304 in four bytes is stored as 04 03
// 02 01. getLittle is the inverse and starts from the highest byte.
void putLittle(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t getLittle(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

}  // namespace

POMIB::POMIB(int16_t entries) : MO_TABLE(CFSTRING(""), static_cast<int16_t>(sizeof(ENTRY)), 0, entries) {}

POMIB::~POMIB() { UNLOAD(); }

// The rows hold plain pointers to records, so the records must be deleted before NUKE discards the
// rows. current_ points into a row and would dangle if it were kept.
void POMIB::UNLOAD() {
    for (int16_t k = 0; k < entries_; ++k)
        delete reinterpret_cast<ENTRY*>(ROW_AT(k))->record;
    NUKE();
    current_ = nullptr;
}

int16_t POMIB::COMPARE(const void* a, const void* b) const {
    auto* x = static_cast<const ENTRY*>(a);
    auto* y = static_cast<const ENTRY*>(b);
    if (x->kind != y->kind)
        return x->kind < y->kind ? -1 : 1;
    int16_t n = x->length < y->length ? x->length : y->length;
    for (int16_t i = 0; i < n; ++i)
        if (x->arcs[i] != y->arcs[i])
            return x->arcs[i] < y->arcs[i] ? -1 : 1;
    return x->length == y->length ? 0 : (x->length < y->length ? -1 : 1);
}

POMIB::ENTRY POMIB::makeEntry(uint8_t kind, const CFOID& name, NVRAM* record) {
    ENTRY e{};
    e.kind = kind;
    e.length = name.LENGTH();
    name.COPYOUT(e.arcs);
    e.record = record;
    return e;
}

// Builds the key as a zero byte, the kind and the name as a complete BER item. Kind 1 with name
// 1.3.6 gives 00 01 06 02 2B 06, a length of 6. enumerate takes the same layout apart, so the two
// must change together.
int16_t POMIB::KEY_RECORD(const CFOID& name, uint8_t kind, uint8_t* out, uint16_t& length) {
    ASN1BUFFER b(kKeyRecord + 16);
    // Encoding runs backwards, so the pointer has to start at the end of the buffer.
    b.SET_PTR_TO_END();
    ASN1OID(name).ENCODE(b);
    uint16_t n = b.ENCODED_LENGTH();
    if (b.ERROR_DETECTED() || n + 2 > kKeyRecord)
        return rc::STORE_FAILURE;
    out[0] = 0;
    out[1] = kind;
    std::memcpy(out + 2, b.ENCODED(), n);
    length = static_cast<uint16_t>(n + 2);
    return 1;
}

// The stored form is a type byte followed by four bytes for a number, a two-byte count and the
// content for a string or name, or nothing for a null. INTEGER -2 becomes the type and FE FF FF
// FF, length 5; the name 1.3 takes 3 + 2 * 4 = 11 bytes.
int16_t POMIB::TV_TO_BUF(const CFTV& value, uint8_t* buffer, int16_t& length) {
    int16_t type = value.GET_TYPE();
    buffer[0] = static_cast<uint8_t>(type);
    switch (type) {
    case CFVT_INTEGER:
        putLittle(buffer + 1, static_cast<uint32_t>(static_cast<int32_t>(CFINTEGER(value))), 4);
        length = 5;
        return 1;
    case CFVT_IPADDRESS: putLittle(buffer + 1, CFIPADDRESS(value), 4); length = 5; return 1;
    case CFVT_COUNTER: putLittle(buffer + 1, CFCOUNTER(value), 4); length = 5; return 1;
    case CFVT_GAUGE: putLittle(buffer + 1, CFGAUGE(value), 4); length = 5; return 1;
    case CFVT_TIMETICKS: putLittle(buffer + 1, CFTIMETICKS(value), 4); length = 5; return 1;
    case CFVT_STRING:
    case CFVT_OPAQUE: {
        CFSTRING s(value);
        // The longest string accepted is 2045 bytes, which makes 2048 with its three leading
        // bytes. That is kMaxStored, the largest buffer QUERY_NVRAM will try.
        if (s.LENGTH() >= 2046)
            return rc::STORE_FAILURE;
        putLittle(buffer + 1, static_cast<uint32_t>(s.LENGTH()), 2);
        s.COPYOUT(buffer + 3);
        length = static_cast<int16_t>(3 + s.LENGTH());
        return 1;
    }
    case CFVT_NULL: length = 1; return 1;
    case CFVT_OID: {
        CFOID o(value);
        putLittle(buffer + 1, static_cast<uint32_t>(o.LENGTH()), 2);
        for (int16_t i = 0; i < o.LENGTH(); ++i)
            putLittle(buffer + 3 + 4 * i, o.ARCS()[i], 4);
        length = static_cast<int16_t>(3 + 4 * o.LENGTH());
        return 1;
    }
    default: return rc::STORED_TYPE;
    }
}

int16_t POMIB::BUF_TO_TV(const uint8_t* buffer, uint32_t size, CFTV& value) {
    if (size < 1)
        return rc::STORE_FAILURE;
    // Every count is held against the bytes the store delivered.
    switch (buffer[0]) {
    case CFVT_INTEGER:
    case CFVT_IPADDRESS:
    case CFVT_COUNTER:
    case CFVT_GAUGE:
    case CFVT_TIMETICKS: {
        if (size != 5)
            return rc::STORE_FAILURE;
        uint32_t v = getLittle(buffer + 1, 4);
        switch (buffer[0]) {
        case CFVT_INTEGER: value = CFTV(CFINTEGER(static_cast<int32_t>(v))); break;
        case CFVT_IPADDRESS: value = CFTV(CFIPADDRESS(v)); break;
        case CFVT_COUNTER: value = CFTV(CFCOUNTER(v)); break;
        case CFVT_GAUGE: value = CFTV(CFGAUGE(v)); break;
        default: value = CFTV(CFTIMETICKS(v)); break;
        }
        return 1;
    }
    case CFVT_STRING:
    case CFVT_OPAQUE: {
        if (size < 3)
            return rc::STORE_FAILURE;
        uint32_t n = getLittle(buffer + 1, 2);
        // The size must match the count exactly, so a truncated record is refused as well as one
        // with extra bytes. The upper bound also keeps n within int16_t for the casts below.
        if (n >= 2046 || size != 3 + n)
            return rc::STORE_FAILURE;
        if (buffer[0] == CFVT_STRING)
            value = CFTV(CFSTRING(buffer + 3, static_cast<int16_t>(n)));
        else
            value = CFTV(CFOPAQUE(buffer + 3, static_cast<int16_t>(n)));
        // A value still empty after the assignment means the bytes could not be held, and is
        // reported as lack of room and not as a bad record.
        return value.TYPE() == CFVT_EMPTY ? rc::NO_ROOM : 1;
    }
    case CFVT_NULL:
        if (size != 1)
            return rc::STORE_FAILURE;
        value = CFTV(CFNULL());
        return 1;
    case CFVT_OID: {
        if (size < 3)
            return rc::STORE_FAILURE;
        uint32_t n = getLittle(buffer + 1, 2);
        // With n bounded by MAX_IDS, the loop below cannot offer the name more arcs than it can
        // hold.
        if (n > static_cast<uint32_t>(CFOID::MAX_IDS) || size != 3 + 4 * n)
            return rc::STORE_FAILURE;
        CFOID o;
        for (uint32_t i = 0; i < n; ++i)
            o.ADD_ID(getLittle(buffer + 3 + 4 * i, 4));
        value = CFTV(o);
        return 1;
    }
    default: return rc::STORED_TYPE;
    }
}

int16_t POMIB::QUERY_NVRAM(NVRAM* record, CFTV& value) {
    if (!record)
        return rc::STORE_FAILURE;
    // The read buffer grows while the store asks for more, up to the
    // largest form a value can have.
    uint32_t size = kFirstRead;
    // Result 2 from GET asks for a larger buffer. The sizes tried are 1000, 2000 and then 2048,
    // because doubling again would pass kMaxStored; a 2 at that size counts as a store failure.
    // Each buffer is freed before the next is allocated.
    for (;;) {
        auto* buffer = static_cast<uint8_t*>(LocalAlloc(ZERO_FILL, size));
        if (!buffer)
            return rc::NO_ROOM;
        uint32_t got = size;
        uint32_t r = record->GET(buffer, &got);
        if (r == 2 && size < kMaxStored) {
            LocalFree(buffer);
            size = size * 2 > kMaxStored ? kMaxStored : size * 2;
            continue;
        }
        int16_t result = r == 0 ? BUF_TO_TV(buffer, got, value) : rc::STORE_FAILURE;
        LocalFree(buffer);
        return result;
    }
}

// The table is built even when LOAD_STORE does not return 1, and that result is handed on
// afterwards. A failure of enumerate takes precedence over it.
int16_t POMIB::INITIALIZE() {
    MASSREG(CFOID(kTableName), 1);
    int16_t loaded = NVRAM::LOAD_STORE();
    int16_t r = enumerate();
    if (r < 0)
        return r;
    return loaded == 1 ? 1 : loaded;
}

// Makes an entry for each record of the store.
int16_t POMIB::enumerate() {
    // Starts from an empty table, so a second run neither leaks the old records nor enters them
    // twice.
    UNLOAD();
    uint32_t recordNumber = 0;
    for (;;) {
        uint8_t key[64] = {};
        uint32_t keySize = sizeof key;
        // The loop never changes recordNumber itself and relies on this constructor to move it on.
        // keySize goes in as the room in key and comes back as the size used, with 0 marking the
        // end of the store.
        auto* record = new NVRAM(&recordNumber, key, &keySize);
        if (!record)
            return rc::NO_ROOM;
        if (keySize == 0) {
            delete record;
            break;
        }
        ASN1BUFFER b(static_cast<uint16_t>(keySize));
        b.FILL(key + 2, static_cast<uint16_t>(keySize > 2 ? keySize - 2 : 0));
        ASN1OID name;
        // Only keys in the form made by KEY_RECORD become entries: a zero byte, a kind and one
        // name that fills the rest exactly. Others are passed over without ERASE, so nothing is
        // removed from the store on their account.
        if (key[0] != 0 || keySize < 3 || name.DECODE(b) != 1 || !b.AT_END_OF_BUFFER()) {
            delete record;
            continue;
        }
        ENTRY e = makeEntry(key[1], name, record);
        // Once ADD succeeds the entry owns the record and UNLOAD will delete it; until then it has
        // to be deleted here.
        if (ADD(&e) < 0) {
            delete record;
            return rc::NO_ROOM;
        }
    }
    return 1;
}

// A 2 from USABLE leads to a rebuild, which deletes every entry and record held so far. Callers
// must therefore run this before they take a pointer or position in the table.
int16_t POMIB::STORE_READY() {
    int16_t r = NVRAM::USABLE();
    if (r == 2)
        r = enumerate();
    return r < 0 ? rc::STORE_FAILURE : 1;
}

// Converts the value first, so one that cannot be stored touches neither store nor table. A known
// name has its record overwritten in place, and a new name gets a record and then an entry.
int16_t POMIB::SAVE(const CFOID& name, const CFTV& value, uint8_t kind) {
    if (kind == 0)
        return rc::NO_ROOM;
    if (STORE_READY() != 1)
        return rc::STORE_FAILURE;
    uint8_t stored[kMaxStored + 8];
    int16_t length = 0;
    int16_t r = TV_TO_BUF(value, stored, length);
    if (r < 0)
        return r;
    ENTRY probe = makeEntry(kind, name, nullptr);
    if (auto* found = reinterpret_cast<const ENTRY*>(LOOKUP(&probe))) {
        // A value saved again unchanged (a restore, a repeated set) costs no write.
        uint8_t old[kMaxStored + 8];
        uint32_t oldLength = sizeof old;
        if (found->record->GET(old, &oldLength) == 0 && oldLength == static_cast<uint32_t>(length) &&
            std::memcmp(old, stored, oldLength) == 0)
            return 1;
        return found->record->SET(stored, static_cast<uint32_t>(length)) == 0 ? 1 : rc::STORE_FAILURE;
    }
    uint8_t key[kKeyRecord];
    uint16_t keyLength = 0;
    if ((r = KEY_RECORD(name, kind, key, keyLength)) < 0)
        return r;
    uint32_t valueLength = 0;
    auto* record = new NVRAM(key, keyLength, &valueLength);
    if (!record)
        return rc::NO_ROOM;
    if (record->SET(stored, static_cast<uint32_t>(length)) != 0) {
        delete record;
        return rc::STORE_FAILURE;
    }
    probe.record = record;
    r = ADD(&probe);
    if (r < 0) {
        // Without an entry the new record would be out of reach now and yet reappear at the next
        // enumerate, so it is taken out of the store again.
        record->ERASE();
        delete record;
    }
    return r;
}

namespace {
CFOID nameOf(const POMIB::ENTRY& e) {
    CFOID o;
    o.ADD_IDS(e.length, e.arcs);
    return o;
}

// The position of the first entry at or after (kind, name).
template <typename TABLE>
int16_t firstAtOrAfter(const TABLE& table, const POMIB::ENTRY& probe) {
    // Finds where a run of matching entries begins, even if no entry equals the probe. The order
    // used here must agree with COMPARE, or the scan would stop at the wrong row.
    for (int16_t k = 0; k < table.GET_NUMENTRIES(); ++k) {
        auto* e = reinterpret_cast<const POMIB::ENTRY*>(table.ROW_AT(k));
        if (e->kind > probe.kind || (e->kind == probe.kind && !(nameOf(*e) < nameOf(probe))))
            return k;
    }
    return table.GET_NUMENTRIES();
}
}  // namespace

// Returns 2 if nothing was restored, 1 if at least one value was, or the negative code of the SET
// or ADD that ended the run. Entries whose value cannot be read are skipped.
int16_t POMIB::RESTORE(const CFOID& name, MO_TABLE* table, uint8_t kind) {
    ENTRY probe = makeEntry(kind, name, nullptr);
    int16_t result = 2;
    for (int16_t k = firstAtOrAfter(*this, probe); k < entries_; ++k) {
        auto* e = reinterpret_cast<ENTRY*>(ROW_AT(k));
        CFOID saved = nameOf(*e);
        // The matches are taken to lie side by side in the sorted table, so the first entry that
        // fails the test ends the scan.
        if (e->kind != kind || !(saved || name))
            break;
        CFTV value;
        if (QUERY_NVRAM(e->record, value) != 1)
            continue;
        // With no table given, the value is set under its saved name as a request of the same kind
        // would do it. Otherwise the value is a whole table row, kept as an opaque.
        if (!table) {
            AUTHINFO auth;
            auth.kind = kind;
            MIB_T mib(auth);
            int16_t r = mib.SET(saved, value);
            if (r < 0)
                return r;
            result = 1;
            continue;
        }
        if (value.TYPE() != CFVT_OPAQUE)
            continue;
        CFSTRING row(value);
        if (!table->RESTORABLE_ROW(row, saved))
            continue;
        int16_t r = table->ADD(row.BYTES());
        if (r < 0)
            return r;
        result = 1;
    }
    return result;
}

int16_t POMIB::REMOVE(const CFOID& name, uint8_t kind) {
    if (STORE_READY() != 1)
        return rc::STORE_FAILURE;
    ENTRY probe = makeEntry(kind, name, nullptr);
    int16_t k = firstAtOrAfter(*this, probe);
    while (k < entries_) {
        auto* e = reinterpret_cast<ENTRY*>(ROW_AT(k));
        if (e->kind != kind || !(nameOf(*e) || name))
            break;
        NVRAM* record = e->record;
        // DEL needs a key that outlives the row, so the entry is copied out first. The store
        // record is erased before the row goes; if that fails, the entry stays and still matches
        // the store.
        ENTRY key = *e;
        if (record && record->ERASE() != 0)
            return rc::STORE_FAILURE;
        delete record;
        // k is not advanced, because after the deletion the next entry stands at the same
        // position.
        if (DEL(&key) != 1)
            return rc::STORE_FAILURE;
    }
    current_ = nullptr;
    return 1;
}

int16_t POMIB::GET_INSTANCE(CFOID& name, int16_t kind) {
    if (name.SET_TO_INST() != 1)
        return rc::NO_SUCH_NAME;
    int16_t mark = name.POSITION();
    uint32_t kindArc = 0;
    bool hasKind = name.RLENGTH() > 0;
    if (hasKind)
        kindArc = name.ARCS()[mark];
    // Tested before the cast to uint8_t, where 256 would turn into kind 0 and select the wrong
    // entries.
    if (kindArc > 255)
        return rc::NO_SUCH_NAME;  // beyond every entry
    scratch_.CLEAR();
    for (int16_t i = static_cast<int16_t>(mark + 1); i < name.LENGTH(); ++i)
        scratch_.ADD_ID(name.ARCS()[i]);
    ENTRY probe = makeEntry(static_cast<uint8_t>(kindArc), scratch_, nullptr);
    if (kind == 1) {
        if (!hasKind)
            return rc::NO_SUCH_NAME;
        current_ = const_cast<uint8_t*>(LOOKUP(&probe));
        return current_ ? 1 : rc::NO_SUCH_NAME;
    }
    // With no arc behind the table name there is nothing to search from, so the walk starts at the
    // first entry. A kind arc alone gives an empty name, which sorts before the longer names of
    // that kind.
    const uint8_t* next = hasKind ? NEXT(&probe) : NEXT(nullptr);
    while (next) {
        auto* e = reinterpret_cast<const ENTRY*>(next);
        // Only an entry whose whole name fits behind the table's own name.
        if (mark + 1 + e->length <= CFOID::MAX_IDS) {
            current_ = const_cast<uint8_t*>(next);
            name.SET_TO_INST();
            name.CUTOFF();
            name.ADD_ID(e->kind);
            name.ADD_IDS(e->length, e->arcs);
            name.SET_TO_INST();
            return 1;
        }
        next = NEXT(next);
    }
    return rc::NO_SUCH_NAME;
}

// Column 1 is the only one readable, and only after GET_INSTANCE has set an entry. Any failure to
// fetch the value is reported as NO_ROOM.
int16_t POMIB::MO_GET(CFTV& value) {
    if (leaf_ != 1 || !current())
        return rc::NO_SUCH_NAME;
    return QUERY_NVRAM(current()->record, value) == 1 ? 1 : rc::NO_ROOM;
}

}  // namespace agentcore
