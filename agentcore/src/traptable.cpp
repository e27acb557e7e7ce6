// The trap destination table: 1.3.6.1.4.1.64999.1.52.2.1.column.instance.
#include <cstring>

#include "agentcore/agent.h"

namespace agentcore {

namespace {

const char kPrefix[] = "1.3.6.1.4.1.64999.1.52.2.1";
// A row holds the instance in bytes 0 to 3, high byte first, the community in 4 to 35, the status
// in 36 and 37 and the address in 38 to 41, both low byte first. DECODE_ROW, VALID_ROW and
// SET_LEAF share these offsets, so they must change together.
constexpr int kCommunity = 4;
constexpr int kCommunitySize = 32;
constexpr int kStatus = 36;
constexpr int kAddress = 38;

uint32_t readBigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint32_t readLittle32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void writeLittle32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Traps go to single hosts: not to "this network" (0.0.0.0/8), to a
// broadcast (limited, or directed: the host part of its class network all
// ones) or to multicast.
bool soundDestination(const CFIPADDRESS& a) {
    if (SETTINGS().allowBroadcastTraps)
        return true;
    int16_t cls = a.GET_ADDRESS_CLASS();
    if (cls < 1 || cls > 3 || a.IS_LIMITED_BROADCAST())
        return false;
    uint32_t host = ~a.GET_NATURAL_MASK();
    bool thisNetwork = (static_cast<uint32_t>(a) >> 24) == 0;
    return !thisNetwork && a.GET_HOST_ID() != host;
}

}  // namespace

SNMPTRAPTABLE::SNMPTRAPTABLE(int16_t rows) : MO_ADTABLE(CFSTRING("L"), ROW_SIZE, 4, rows), rows_(rows) {}

SNMPTRAPTABLE::ROW SNMPTRAPTABLE::DECODE_ROW(const uint8_t* bytes) {
    ROW row{};
    if (!bytes)
        return row;
    row.instance = readBigEndian(bytes);
    std::memcpy(row.community, bytes + kCommunity, kCommunitySize);
    // Forcing the last byte to zero lets MO_GET build a string from community even if the stored
    // bytes have no ending zero.
    row.community[kCommunitySize - 1] = '\0';
    row.status = static_cast<int16_t>(bytes[kStatus] | (bytes[kStatus + 1] << 8));
    row.address = readLittle32(bytes + kAddress);
    return row;
}

bool SNMPTRAPTABLE::VALID_ROW(const CFSTRING& bytes, uint32_t instance, int16_t rows) {
    // The length is tested first because the checks below read at fixed offsets.
    if (bytes.LENGTH() != ROW_SIZE)
        return false;
    const uint8_t* b = bytes.BYTES();
    if (readBigEndian(b) != instance || instance < 1 || instance > static_cast<uint32_t>(rows))
        return false;
    // A zero must occur within the 32 bytes, so the longest community is 31 characters, the same
    // limit as in CHECK_LEAF.
    if (!std::memchr(b + kCommunity, 0, kCommunitySize))
        return false;
    int status = b[kStatus] | (b[kStatus + 1] << 8);
    return status == 0 || status == 1;
}

bool SNMPTRAPTABLE::RESTORABLE_ROW(const CFSTRING& bytes, const CFOID& name) const {
    // Starting at 0, which VALID_ROW refuses, means a name that yields no end id matches no row.
    uint32_t instance = 0;
    name.GET_END_ID(instance);
    return VALID_ROW(bytes, instance, rows_);
}

int16_t SNMPTRAPTABLE::INITIALIZE() {
    MASSREG(CFOID(kPrefix), 3);
    // Instances run from 1 to rows_, high byte first as readBigEndian expects: i = 258 gives 0, 0,
    // 1, 2. The other bytes stay zero, which means an empty community, status 0 and address
    // 0.0.0.0.
    for (int16_t i = 1; i <= rows_; ++i) {
        uint8_t row[ROW_SIZE] = {};
        row[0] = static_cast<uint8_t>(i >> 24);
        row[1] = static_cast<uint8_t>(i >> 16);
        row[2] = static_cast<uint8_t>(i >> 8);
        row[3] = static_cast<uint8_t>(i);
        ADD(row);
    }
    // Restoring comes after the loop, when the table already has its rows.
    PERSISTENT_OBJECTS().RESTORE(CFOID(kPrefix), this, 1);
    return 1;
}

// Reads the row at current_, with leaf_ choosing the column. CHECK_LEAF and SET_LEAF use the same
// column numbers, so a new column needs a case in all three.
int16_t SNMPTRAPTABLE::MO_GET(CFTV& value) {
    if (!current_)
        return rc::NO_SUCH_NAME;
    ROW row = DECODE_ROW(current_);
    switch (leaf_) {
    case 1: value = CFTV(CFSTRING(row.community)); return 1;
    case 2: value = CFTV(CFINTEGER(row.status)); return 1;
    case 3: value = CFTV(CFIPADDRESS(row.address)); return 1;
    default: return rc::NO_SUCH_NAME;
    }
}

// The type test has to come before each conversion: a CFINTEGER or CFIPADDRESS built from a value
// of another type reports nothing and just keeps its initial value.
int16_t SNMPTRAPTABLE::CHECK_LEAF(const CFTV& value, uint32_t column) {
    switch (column) {
    case 1:
        if (value.GET_TYPE() != CFVT_STRING || CFSTRING(value).LENGTH() > kCommunitySize - 1)
            return rc::BAD_VALUE;
        break;
    case 2: {
        if (value.GET_TYPE() != CFVT_INTEGER)
            return rc::BAD_VALUE;
        int32_t v = CFINTEGER(value);
        if (v != 0 && v != 1)
            return rc::BAD_VALUE;
        break;
    }
    case 3:
        if (value.GET_TYPE() != CFVT_IPADDRESS || !soundDestination(CFIPADDRESS(value)))
            return rc::BAD_VALUE;
        break;
    default: return rc::NO_SUCH_NAME;
    }
    // The arc at the name's current position is the instance, and a name with none left counts as
    // instance 0. A good value gives 4 for instances 1 to rows_ and 1 for others.
    uint32_t instance = name_->RLENGTH() > 0 ? name_->ARCS()[name_->POSITION()] : 0;
    return instance >= 1 && instance <= static_cast<uint32_t>(rows_) ? 4 : 1;
}

int16_t SNMPTRAPTABLE::SET_LEAF(const CFTV& value, uint32_t column) {
    if (!current_)
        return rc::NO_SUCH_NAME;
    switch (column) {
    case 1: {
        CFSTRING s(value);
        // Clearing first removes the tail of a longer old community: "ab" written over "public"
        // would otherwise read "abblic". It also keeps the last byte zero, as COPYOUT is given
        // only 31 bytes.
        std::memset(current_ + kCommunity, 0, kCommunitySize);
        s.COPYOUT(current_ + kCommunity, kCommunitySize - 1);
        break;
    }
    case 2: {
        // Two bytes are enough because CHECK_LEAF accepts only 0 and 1.
        int32_t v = CFINTEGER(value);
        current_[kStatus] = static_cast<uint8_t>(v);
        current_[kStatus + 1] = static_cast<uint8_t>(v >> 8);
        break;
    }
    case 3: writeLittle32(current_ + kAddress, CFIPADDRESS(value)); break;
    default: return rc::NO_SUCH_NAME;
    }
    return 5;
}

}  // namespace agentcore
