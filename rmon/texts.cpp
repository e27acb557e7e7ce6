// The console's texts: agent values turned into what the lists and fields
// show, the vendor names of address prefixes, and the platform's setting
// for the management station's address.
#include <handylib.h>

#include <cstdio>
#include <cstring>

#include "rmon.h"

namespace rmon {

const char kOwnerPrefix[] = "VELMO KESTRIN - ";

namespace {

// Indexed by ifType - 1: type 6 reads "ethernet-csmacd" and type 9 "802.5tokenRing". The order is
// therefore fixed, and new names go at the end.
const char* const kIfTypes[] = {
    "other",         "reg1822",       "hdhl1822",     "ddn-x25",       "rfc877-x25",     "ethernet-csmacd",
    "802.3csmacd",   "802.4tokenBus", "802.5tokenRing", "802.6man",    "starLan",        "proteon10Mbit",
    "proteon80Mbit", "hyperchannel",  "fddi",         "lap",           "sdlc",           "ds1",
    "e1",            "basicISDN",     "primaryISDN",  "propPTP",       "ppp",            "softwareLoopBack",
    "eon",           "ethernet-3MBit", "nsip",        "slip",          "ultra",          "ds3",
    "sip",           "frame-relay"};
// IfTypeName has the same 32 as its upper bound; change both together with the table.
static_assert(sizeof(kIfTypes) / sizeof(kIfTypes[0]) == 32, "ifType names 1 to 32");

// One row ties the first three bytes of a MAC address to a short display name.
struct Vendor {
    uint8_t prefix[3];
    char name[9]; // at most eight characters
};

// Pasting 0x in front lets the rows be written as addresses are printed. It also makes 08 a
// hexadecimal number, where a bare 08 would be an invalid octal one.
#define V(a, b, c, n) {{0x##a, 0x##b, 0x##c}, n}
// VendorName scans from the top and takes the first match, so the rows need no sorting.
const Vendor kVendors[] = {
    V(00, 00, 0C, "--cisco-"), V(00, 00, 1D, "Velmrax"),  V(00, 00, 0F, "-NeXt--"),  V(00, 00, 11, "Tktronx"),
    V(00, 00, 1B, "-Novell"),  V(00, 00, 20, "DataInt"),  V(00, 00, 22, "Visual-"),  V(00, 00, 29, "--IMC--"),
    V(00, 00, 2A, "--TRW--"),  V(00, 00, 2E, "-ACER--"),  V(00, 00, 3C, "Auspex-"),  V(00, 00, 3D, "--AT&T-"),
    V(00, 00, 62, "Honeywl"),  V(00, 00, 65, "NetwkGn"),  V(00, 00, 6B, "--MIPS-"),  V(00, 00, 7E, "NetFram"),
    V(00, 00, 80, "-Harris"),  V(00, 00, 81, "Synptcs"),  V(00, 00, 89, "CaymanS"),  V(00, 00, 93, "Proteon"),
    V(00, 00, 98, "CrossCm"),  V(00, 00, A2, "Wellflt"),  V(00, 00, A3, "--NAT--"),  V(00, 00, A7, "--NCD--"),
    V(00, 00, A9, "NetSyst"),  V(00, 00, AA, "-Xerox-"),  V(00, 00, AC, "-Apollo"),  V(00, 00, B0, "--RAD--"),
    V(00, 00, BC, "AllenBr"),  V(00, 00, C0, "WestDig"),  V(00, 00, C6, "Eon(HP)"),  V(00, 00, C9, "Emulex-"),
    V(00, 00, D1, "Adaptek"),  V(00, 00, D8, "-Novell"),  V(00, 00, EF, "Atlntec"),  V(00, 00, F0, "Samsung"),
    V(00, 08, 19, "-Dayna-"),  V(00, 08, A1, "McroTst"),  V(00, 08, 2D, "Xylgics"),  V(00, 08, 8C, "FrontSW"),
    V(00, 08, A1, "McroTst"),  V(00, AA, 00, "-Intel-"),  V(00, DD, 00, "---UB--"),  V(00, DD, 01, "---UB--"),
    V(02, 07, 01, "RacalDt"),  V(02, 60, 8C, "--3Com-"),  V(02, CF, 1F, "--CMC--"),  V(08, 00, 01, "--CV---"),
    V(08, 00, 03, "--ACC--"),  V(08, 00, 07, "-Apple-"),  V(08, 00, 09, "--HP---"),  V(08, 00, 0D, "---ICL-"),
    V(08, 00, 0E, "--NCR--"),  V(08, 00, 10, "--ATT&T-"), V(08, 00, 11, "Tektrnx"),  V(08, 00, 14, "Excelan"),
    V(08, 00, 1A, "--DG---"),  V(08, 00, 1B, "--DG---"),  V(08, 00, 1E, "-Apollo"),  V(08, 00, 20, "--Sun--"),
    V(08, 00, 28, "--TI---"),  V(08, 00, 2B, "--DEC--"),  V(08, 00, 41, "--DCA--"),  V(08, 00, 45, "Xylogic"),
    V(08, 00, 47, "Sequent"),  V(08, 00, 5A, "--IBM--"),  V(08, 00, 69, "--SGI--"),  V(08, 00, 7C, "VitaLnk"),
    V(08, 00, 87, "-Xyplex"),  V(08, 00, 89, "Kinetix"),  V(08, 00, 90, "-Retix-"),
};
#undef V
static_assert(sizeof(kVendors) / sizeof(kVendors[0]) == 71, "71 vendor rows");

const char kUnknown[] = "?????????";

// Agent enumerations count from 1, so value 1 is names[0]. A 0 or a value above count gives the
// question marks instead of reading outside the array; count must therefore not exceed the length
// of names. A text too long for out is cut and still terminated.
void enumText(uint16_t value, const char* const* names, uint16_t count, char* out, size_t size) {
    const char* text = value >= 1 && value <= count ? names[value - 1] : kUnknown;
    std::snprintf(out, size, "%s", text);
}

} // namespace

// Ticks are hundredths of a second, 8640000 to a day. For 8650000 ticks, days is 1 and the
// remaining 10000 ticks give a clock text for 100 seconds, after "1 day ". The largest 32-bit
// value comes to 497 days.
void FormatTimeTicks(uint32_t ticks, char* out, size_t size) {
    uint32_t days = ticks / 8640000u;
    char clock[16] = {};
    // The remainder keeps the clock below 24 hours; the division drops fractions of a second.
    HANDYSECONDSTOTEXT((ticks % 8640000u) / 100u, clock, sizeof clock);
    if (days == 0)
        std::snprintf(out, size, "%s", clock);
    else
        std::snprintf(out, size, days == 1 ? "%u day %s" : "%u days %s", days, clock);
}

// Month comes before day, and each field is padded to two digits: 7 March 2004, 9:05:00 reads
// "03/07/04 at 09:05:00".
void FormatDateTime(uint32_t seconds, char* out, size_t size) {
    TimeFields t = {};
    HANDYSPLITTIME(seconds, &t);
    // Two digits of the year, so that years after 1999 read as they should.
    std::snprintf(out, size, "%2.2u/%2.2u/%2.2u at %2.2u:%2.2u:%2.2u", unsigned(t.month), unsigned(t.day),
                  unsigned(t.year % 100), unsigned(t.hour), unsigned(t.minute), unsigned(t.second));
}

// Value 3 reads "InOctets". The parameter has 16 bits, so the top-N list passes 0 for anything
// above 65535; a plain cast would turn 65537 into 1 and show "InPkts".
void RateBaseText(uint16_t value, char* out, size_t size) {
    static const char* const names[] = {"InPkts",    "OutPkts",     "InOctets",   "OutOctets",
                                        "OutErrors", "OutBcstPkts", "OutMcstPkts"};
    enumText(value, names, 7, out, size);
}

// Status 1 reads "valid" and 4 "invalid"; the count passed on must follow the array, as in the
// functions below.
void EntryStatusText(uint16_t value, char* out, size_t size) {
    static const char* const names[] = {"valid", "createRequest", "underCreation", "invalid"};
    enumText(value, names, 4, out, size);
}

void EventTypeText(uint16_t value, char* out, size_t size) {
    static const char* const names[] = {"none", "log", "trap", "log&trap"};
    enumText(value, names, 4, out, size);
}

// The names start at 1, so state 4 reads "beaconFrameStreaming".
void RingStateText(uint16_t value, char* out, size_t size) {
    static const char* const names[] = {"normalOperation",      "ringPurge",           "claimToken",
                                        "beaconFrameStreaming", "beaconBitStreaming",  "beaconRingSignalLoss",
                                        "beaconSetRecoveryMode"};
    enumText(value, names, 7, out, size);
}

void StationStatusText(uint16_t value, char* out, size_t size) {
    static const char* const names[] = {"active", "inactive", "forcedRemoval"};
    enumText(value, names, 3, out, size);
}

// Unlike the texts above, an unknown type gives a null pointer, which the caller must test before
// printing. A name returned is static and needs no freeing.
LPCSTR IfTypeName(uint16_t ifType) { return ifType >= 1 && ifType <= 32 ? kIfTypes[ifType - 1] : nullptr; }

// Returns 0 for a known prefix and -1 otherwise, in which case out is left untouched. Only the
// first three bytes of mac are read.
int VendorName(const uint8_t* mac, char* out, size_t size) {
    for (const Vendor& v : kVendors)
        if (std::memcmp(v.prefix, mac, 3) == 0) {
            size_t n = strnlen(v.name, 8);
            // Checked before size - 1 below, which would wrap to a huge number for a size of 0.
            // The prefix still counts as found.
            if (size == 0)
                return 0;
            // Leaves room for the terminator: with a size of 5, "--cisco-" becomes "--ci".
            n = n < size - 1 ? n : size - 1;
            std::memcpy(out, v.name, n);
            out[n] = 0;
            return 0;
        }
    return -1;
}

// Accepts the result of a failed creation: the top-N list passes its report window here without
// stopping on 0, and the user then gets the box.
void ShowNewWindow(HWND opener, HWND window) {
    if (!ShowWindowIfValid(window))
        MessageBox(opener, "Can't create another window.", nullptr, MB_OK);
}

void GetManagerAddress(char* out, WORD size) {
    char file[256] = {};
    GetProfileString("OpenView", "ovinistring", " ", file, sizeof file);
    GetPrivateProfileString("OpenView", "ip_address", "0.0.0.0", out, size, file);
}

// Interface n lives in slot n - 1. The result points into the record, so it must not be kept
// longer than the record.
const InterfaceSlot* SlotOf(const DeviceRecord* record, int32_t ifIndex) {
    if (!record || ifIndex < 1 || ifIndex > kSlots)
        return nullptr;
    const InterfaceSlot* slot = &record->slots[ifIndex - 1];
    // The slot must also carry the number asked for; a slot that holds another one counts as no
    // interface.
    return slot->ifIndex == ifIndex ? slot : nullptr;
}

namespace {
// The write community wins, then the read one, then the device's own. A component with ro=public
// and rw=private thus yields "private". The caller's buffer must hold kCommunityText bytes.
void componentCommunity(const DeviceRecord* record, const ComponentRecord& c, char* out) {
    const char* text = record->community;
    if (c.rwCommunity[0])
        text = c.rwCommunity;
    else if (c.roCommunity[0])
        text = c.roCommunity;
    // The precision limits how far the source is read, even if it has no terminator within that
    // length.
    std::snprintf(out, kCommunityText, "%.*s", int(kCommunityText - 1), text);
}
} // namespace

void ProbeCommunity(const DeviceRecord* record, char* out) { componentCommunity(record, record->probe, out); }
void CollectorCommunity(const DeviceRecord* record, char* out) {
    componentCommunity(record, record->collector, out);
}

} // namespace rmon
