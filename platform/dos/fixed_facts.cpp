/*
 * Answers the PC service calls from stored values instead of from a machine. The constructor sets
 * up a default PC, and loadFixedFacts changes it from a text file of key = value lines, using a
 * table that pairs each key with a setter. The query methods then turn those fields into the
 * register values, sectors and reply blocks that the services would give. Loading belongs before
 * the first query, since a query sees whatever the fields hold at that moment. Clock reads and
 * NetBIOS calls are counted as they happen, and the read count moves the clock.
 */
#include "fixed_facts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "bootsector.h"

namespace pcdos {

namespace {

constexpr uint64_t kLargeVolumeSectors = 2 * 1024 * 1024;  // 1 GB

// A field that does not fit in the buffer is skipped as a whole. Longer text is cut at width
// without a NUL, and shorter text leaves the rest of the field as it was, so the caller clears the
// buffer first.
void copyText(std::span<uint8_t> to, size_t at, size_t width, const std::string& text) {
    if (at + width > to.size())
        return;
    size_t n = std::min(text.size(), width);
    std::memcpy(&to[at], text.data(), n);
}

// Carriage return is in the set so that files with DOS line ends read the same as Linux ones.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool parseNumber(const std::string& text, int base, unsigned long long max,
                 unsigned long long& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise spoil a good number.
    errno = 0;
    out = std::strtoull(text.c_str(), &end, base);
    // The whole text must be used up, so "12x" fails. The minus sign needs its own check because
    // strtoull accepts "-1" and wraps it to a huge value.
    return errno == 0 && *end == '\0' && out <= max && text[0] != '-';
}

template <typename T>
bool parseUnsigned(const std::string& text, T& out, int base = 10) {
    unsigned long long v = 0;
    // The limit is T with all bits set, cast back because ~ works on int for small types: a
    // uint8_t gets 255, so "256" is refused. out is left alone on failure.
    if (!parseNumber(text, base, static_cast<T>(~T{0}), v))
        return false;
    out = static_cast<T>(v);
    return true;
}

// Takes exactly N hexadecimal parts. On failure the parts read so far are already in out, so a
// caller that needs the old value must parse into a copy.
template <size_t N>
bool parseBytes(const std::string& text, std::array<uint8_t, N>& out, char sep) {
    std::string part;
    std::istringstream in(text);
    size_t i = 0;
    while (std::getline(in, part, sep)) {
        if (i == N || !parseUnsigned(part, out[i], 16))
            return false;
        ++i;
    }
    return i == N;
}

// Fewer words than N are fine and the rest become 0: for four ports, "3F8 2F8" gives 3F8, 2F8, 0,
// 0. An empty text clears them all, while one word too many fails.
template <size_t N>
bool parseWords(const std::string& text, std::array<uint16_t, N>& out) {
    out.fill(0);
    std::istringstream in(text);
    std::string part;
    size_t i = 0;
    while (in >> part) {
        if (i == N || !parseUnsigned(part, out[i], 16))
            return false;
        ++i;
    }
    return true;
}

// Both sides of the first dot are separate decimal numbers, not a fraction: "6.2" gives minor 2,
// not 20.
bool parseVersion(const std::string& text, uint8_t& major, uint8_t& minor) {
    size_t dot = text.find('.');
    if (dot == std::string::npos)
        return false;
    return parseUnsigned(text.substr(0, dot), major) && parseUnsigned(text.substr(dot + 1), minor);
}

bool parseDriveKind(const std::string& text, DriveKind& kind) {
    static const struct {
        const char* name;
        DriveKind kind;
    } kKinds[] = {
        {"none", DriveKind::None},          {"fat", DriveKind::Fat},
        {"large", DriveKind::LargeFat},     {"notfat", DriveKind::NotFat},
        {"unreadable", DriveKind::Unreadable}, {"nofree", DriveKind::NoFreeSpace},
    };
    for (const auto& k : kKinds) {
        if (text == k.name) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

bool parseTime(const std::string& text, hubclock::DateTime& t) {
    int y, mo, d, h, mi, s;
    char tail;
    // The trailing %c matches only if something follows the seconds, which makes the count 7, so
    // exactly 6 means a complete time with nothing after it.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 59)
        return false;
    // The remainder can be as low as -6 for dates before 1970, and adding 11 keeps the sum
    // positive as well as making day 0 a 4, with Sunday as 0. For 1995-03-07, day 9196 leaves 5,
    // and 16 % 7 is 2, a Tuesday.
    int64_t days = hubclock::daysFromCivil(y, mo, d);
    // 1970-01-01 was a Thursday.
    t = {y, mo, d, static_cast<int>(((days % 7) + 11) % 7), h, mi, s, 0};
    return true;
}

using Setter = std::function<bool(FixedFacts&, const std::string&)>;

// A setter returns false for a value it refuses, and the loader then reports the line. Some
// setters have already changed the facts by that time.
struct Key {
    const char* name;
    Setter set;
};

// The table is built on the first call and shared afterwards. Drive keys are not in it, because
// their letter varies and the loader handles them itself.
const std::vector<Key>& keys() {
    static const std::vector<Key> kKeys = {
        {"video",
         [](FixedFacts& f, const std::string& v) {
             std::istringstream in(v);
             int c, r, a, m, k;
             if (!(in >> c >> r >> a >> m >> k))
                 return false;
             // The numbers come in the order of VideoConfig: columns, rows, adapter, monitor,
             // memory in KB.
             f.video = {static_cast<int16_t>(c), static_cast<int16_t>(r), static_cast<int16_t>(a),
                        static_cast<int16_t>(m), static_cast<int16_t>(k)};
             return true;
         }},
        {"cpu.family",
         [](FixedFacts& f, const std::string& v) {
             char* end = nullptr;
             long n = std::strtol(v.c_str(), &end, 10);
             // -1 is a legal value, meaning a processor outside the x86 family, which is why this
             // key does not use parseUnsigned.
             if (v.empty() || *end || n < -1 || n > 255)
                 return false;
             f.family = static_cast<int>(n);
             return true;
         }},
        {"cpu.mhz",
         [](FixedFacts& f, const std::string& v) {
             char* end = nullptr;
             f.clockMhz = std::strtod(v.c_str(), &end);
             return !v.empty() && *end == '\0' && f.clockMhz >= 0;
         }},
        {"ticks.start", [](FixedFacts& f, const std::string& v) { return parseUnsigned(v, f.tickStart); }},
        {"ticks.reads", [](FixedFacts& f, const std::string& v) { return parseUnsigned(v, f.readsPerTick); }},
        {"memory.conventional",
         [](FixedFacts& f, const std::string& v) { return parseUnsigned(v, f.conventional); }},
        {"memory.extended", [](FixedFacts& f, const std::string& v) { return parseUnsigned(v, f.extended); }},
        {"dos", [](FixedFacts& f, const std::string& v) { return parseVersion(v, f.dos.major, f.dos.minor); }},
        {"serial", [](FixedFacts& f, const std::string& v) { return parseWords(v, f.serialPorts); }},
        {"parallel", [](FixedFacts& f, const std::string& v) { return parseWords(v, f.parallelPorts); }},
        {"equipment", [](FixedFacts& f, const std::string& v) { return parseUnsigned(v, f.equipment, 16); }},
        {"machine",
         [](FixedFacts& f, const std::string& v) {
             f.machine = v;
             // Fifteen characters is the most that machineName can return beside its NUL.
             return v.size() <= 15;
         }},
        {"netware.version",
         [](FixedFacts& f, const std::string& v) {
             uint8_t major, minor;
             if (!parseVersion(v, major, minor))
                 return false;
             // The major number goes in the high byte: "3.11" becomes 030Bh. A result of 0 means
             // no shell, and netwareConnectionInfo then refuses every request.
             f.netwareBx = static_cast<uint16_t>(major << 8 | minor);
             return true;
         }},
        {"netware.connection",
         [](FixedFacts& f, const std::string& v) { return parseUnsigned(v, f.connection); }},
        {"netware.user",
         [](FixedFacts& f, const std::string& v) {
             f.netwareUser = v;
             return true;
         }},
        {"netware.node", [](FixedFacts& f, const std::string& v) { return parseBytes(v, f.netwareNode, '-'); }},
        {"netware.network",
         [](FixedFacts& f, const std::string& v) { return parseBytes(v, f.netwareNetwork, '-'); }},
        {"netbios",
         [](FixedFacts& f, const std::string& v) {
             // One word sets three switches. "absent" clears the vector, "silent" keeps it but
             // makes the probe answer 0 instead of the invalid-command code 3, and "hangs" leaves
             // an adapter status pending for good.
             f.netbiosVectorSet = v != "absent";
             f.netbiosProbeCode = v == "silent" ? 0 : 3;
             f.netbiosCompletes = v != "hangs";
             return v == "absent" || v == "present" || v == "hangs" || v == "silent";
         }},
        {"netbios.release",
         [](FixedFacts& f, const std::string& v) { return parseUnsigned(v, f.netbiosRelease); }},
        {"netbios.card", [](FixedFacts& f, const std::string& v) { return parseBytes(v, f.netbiosCard, '-'); }},
        {"dlr.user",
         [](FixedFacts& f, const std::string& v) {
             // Naming the key is enough to make the requester present, even with an empty user
             // name.
             f.dlrPresent = true;
             f.dlrUser = v;
             return true;
         }},
        {"host.nos",
         [](FixedFacts& f, const std::string& v) {
             // This is the one host key that marks the host network as present; the other host
             // keys just fill in fields.
             f.host.present = true;
             f.host.nosType = v;
             return true;
         }},
        {"host.transport",
         [](FixedFacts& f, const std::string& v) {
             f.host.transport = v;
             return true;
         }},
        {"host.user",
         [](FixedFacts& f, const std::string& v) {
             f.host.user = v;
             return true;
         }},
        {"host.mac",
         [](FixedFacts& f, const std::string& v) {
             std::array<uint8_t, 6> mac{};
             // Parsing into a local array keeps a bad address from leaving half of itself in the
             // facts.
             if (!parseBytes(v, mac, '-'))
                 return false;
             std::copy(mac.begin(), mac.end(), f.host.mac);
             f.host.hasMac = true;
             return true;
         }},
        {"time", [](FixedFacts& f, const std::string& v) { return parseTime(v, f.time); }},
    };
    return kKeys;
}

}  // namespace

FixedFacts::FixedFacts()
    : video{80, 25, 8, 16, 256},
      family(4),
      clockMhz(0.0),
      tickStart(1000),
      readsPerTick(100),
      conventional(640),
      extended(7168),
      dos{6, 22},
      serialPorts{0x3F8, 0x2F8, 0, 0},
      parallelPorts{0x378, 0, 0},
      equipment(0x0041),
      machine(),
      netwareBx(0),
      connection(0),
      netwareNetwork{},
      netwareNode{},
      netbiosVectorSet(false),
      netbiosProbeCode(3),
      netbiosCompletes(true),
      netbiosRelease(0),
      netbiosCard{},
      dlrPresent(false),
      time{1995, 3, 7, 2, 9, 5, 7, 0} {
    // Drives are indexed from 0 = A:, so the one drive present by default is C:.
    drives.fill(DriveKind::None);
    drives[2] = DriveKind::Fat;
}

// Time advances by reads, not by a real clock, so a loop that waits for a tick ends after a
// predictable number of calls. With the defaults, the first 100 reads give 1000 and the next one
// 1001. A readsPerTick of 0 stops the clock and avoids a division by zero.
uint32_t FixedFacts::biosTicks() {
    uint32_t reads = tickReads++;
    if (readsPerTick == 0)
        return tickStart;
    return tickStart + reads / readsPerTick;
}

// Four serial port words start at offset 0 and three parallel ones at 8: offset 2 gives
// serialPorts[1] and offset 10 gives parallelPorts[1]. Odd offsets and the rest of the area read
// as 0.
uint16_t FixedFacts::biosDataWord(uint16_t offset) {
    if (offset <= 6 && offset % 2 == 0)
        return serialPorts[offset / 2];
    if (offset >= 8 && offset <= 12 && offset % 2 == 0)
        return parallelPorts[(offset - 8) / 2];
    return 0;
}

RegResult FixedFacts::absRead(uint8_t drive, uint16_t count, uint16_t first,
                              std::span<uint8_t> buffer) {
    // Just the boot sector can be read: one sector, starting at 0.
    if (drive >= drives.size() || count != 1 || first != 0)
        return {true, kErrorUnknownUnit};
    switch (drives[drive]) {
    case DriveKind::None:
        return {true, kErrorUnknownUnit};
    case DriveKind::Unreadable:
        return {true, kErrorNotReady};
    case DriveKind::LargeFat:
        // This code tells the caller to try again with absReadPacket, which does answer for such a
        // drive.
        return {true, kErrorVolumeTooLarge};
    case DriveKind::NotFat:
        // The read succeeds with a blank sector, so the caller has to find out from the contents
        // that this is not a FAT volume.
        std::fill(buffer.begin(), buffer.end(), uint8_t{0});
        return {false, 0};
    case DriveKind::Fat:
    case DriveKind::NoFreeSpace:
        fillBootSector(buffer, 40000);
        return {false, 0};
    }
    return {true, kErrorUnknownUnit};
}

RegResult FixedFacts::absReadPacket(uint8_t drive, uint32_t first, uint16_t count,
                                    std::span<uint8_t> buffer) {
    if (drive >= drives.size() || count != 1 || first != 0)
        return {true, kErrorUnknownUnit};
    switch (drives[drive]) {
    case DriveKind::LargeFat:
        // This count is above 65535, so fillBootSector stores it in the 32-bit field and leaves
        // the 16-bit one 0.
        fillBootSector(buffer, kLargeVolumeSectors);
        return {false, 0};
    case DriveKind::None:
    // An unreadable drive gives the unknown-unit code here, while the short form gives not-ready.
    case DriveKind::Unreadable:
        return {true, kErrorUnknownUnit};
    default:
        // A volume that the short form reaches answers the packet form too.
        return absRead(drive, count, static_cast<uint16_t>(first), buffer);
    }
}

uint16_t FixedFacts::diskFreeAx(uint8_t driveNumber) {
    // Drive numbers start at 1 here but at 0 in the absolute reads: 3 is C:, which is drives[2].
    // The check for 0 also keeps the subtraction below from going out of range.
    if (driveNumber == 0 || driveNumber > drives.size())
        return 0xFFFF;
    DriveKind kind = drives[driveNumber - 1];
    // A NoFreeSpace drive gives a good boot sector in absRead yet is reported here as no drive.
    if (kind == DriveKind::None || kind == DriveKind::NoFreeSpace)
        return 0xFFFF;
    return 64;  // sectors per cluster
}

bool FixedFacts::machineName(char (&name)[16]) {
    // DOS pads the name with blanks to 15 characters.
    std::memset(name, ' ', 15);
    name[15] = '\0';
    std::memcpy(name, machine.data(), std::min<size_t>(machine.size(), 15));
    // The buffer is filled in either case; with no name it holds 15 blanks.
    return !machine.empty();
}

uint8_t FixedFacts::netwareConnectionInfo(uint8_t subfunction, uint8_t conn,
                                          std::span<uint8_t> reply) {
    // Only the machine's own connection is known, and connection 0 stands for none, even though it
    // would match the default.
    if (netwareBx == 0 || conn != connection || conn == 0)
        return 0xFF;
    std::fill(reply.begin(), reply.end(), uint8_t{0});
    if (subfunction == 0x16) {
        // Reply: length word, object id (4), object type (2), name (48).
        copyText(reply, 8, 48, netwareUser);
        return 0;
    }
    if (subfunction == 0x13) {
        // The copies below do not check the end of reply themselves, so its size is tested before
        // the first one.
        if (reply.size() < 12)
            return 0xFF;
        std::copy(netwareNetwork.begin(), netwareNetwork.end(), reply.begin() + 2);
        std::copy(netwareNode.begin(), netwareNode.end(), reply.begin() + 6);
        return 0;
    }
    return 0xFF;
}

uint8_t FixedFacts::netbios(Ncb& ncb, std::span<uint8_t> buffer) {
    ++netbiosCommands;
    if (!netbiosVectorSet)
        return 0xFF;
    if (ncb.command != kNetbiosAdapterStatus) {
        // Any command other than adapter status is treated as the presence probe and is finished
        // at once.
        ncb.retcode = netbiosProbeCode;
        ncb.cmplt = netbiosProbeCode;
        return netbiosProbeCode;
    }
    // The block must be marked pending before the poll, because netbiosPoll ignores a block that
    // is not.
    ncb.retcode = kNetbiosPending;
    ncb.cmplt = kNetbiosPending;
    if (netbiosCompletes)
        netbiosPoll(ncb, buffer);
    // The return value is pending even when the poll has already finished the command, so the
    // caller must look at cmplt for the outcome.
    return kNetbiosPending;
}

void FixedFacts::netbiosPoll(Ncb& ncb, std::span<uint8_t> buffer) {
    ++netbiosPolls;
    // A finished block is left as it is, so extra polls change nothing but the counter.
    if (!netbiosCompletes || ncb.cmplt != kNetbiosPending)
        return;
    // The card address fills bytes 0 to 5 and the release byte 6. A smaller buffer gets no data,
    // but the command still completes with code 0.
    if (buffer.size() >= 7) {
        std::copy(netbiosCard.begin(), netbiosCard.end(), buffer.begin());
        buffer[6] = netbiosRelease;
    }
    ncb.retcode = 0;
    ncb.cmplt = 0;
}

uint16_t FixedFacts::dosLanRequester(std::span<char> user) {
    // 7802h is the AX value the service is called with, so returning it looks like an interrupt
    // that nobody handled. The test for an empty buffer also protects size() - 1 below.
    if (!dlrPresent || user.empty())
        return 0x7802;
    size_t n = std::min(dlrUser.size(), user.size() - 1);
    std::memcpy(user.data(), dlrUser.data(), n);
    user[n] = '\0';
    return 0;
}

// Lines take effect one by one, so a later line overrides an earlier one with the same key. After
// a failure the lines before the bad one stay applied, and error names the file, line and key.
bool loadFixedFacts(const std::string& path, FixedFacts& facts, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Everything from the first '#' is a comment, so no value can contain that character.
        std::string text = trim(line.substr(0, line.find('#')));
        if (text.empty())
            continue;
        size_t eq = text.find('=');
        // A line without '=' is taken as a key alone. It never sets anything, but it is still
        // looked up so that the message can tell a known key from an unknown one.
        std::string key = eq == std::string::npos ? text : trim(text.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : trim(text.substr(eq + 1));
        bool done = false;
        bool known = false;
        // The key must be "drive." and one letter in either case: "drive.d" sets drives[3].
        // Marking it known makes the table loop below stop at once.
        if (key.rfind("drive.", 0) == 0 && key.size() == 7 && std::isalpha(static_cast<unsigned char>(key[6]))) {
            known = true;
            size_t index = static_cast<size_t>(std::toupper(static_cast<unsigned char>(key[6])) - 'A');
            done = eq != std::string::npos && parseDriveKind(value, facts.drives[index]);
        }
        for (const Key& k : keys()) {
            if (known)
                break;
            if (key == k.name) {
                known = true;
                done = eq != std::string::npos && k.set(facts, value);
            }
        }
        if (!done) {
            error = path + ":" + std::to_string(number) + ": " +
                    (known ? "bad value for " + key : "unknown key " + key);
            return false;
        }
    }
    return true;
}

}  // namespace pcdos
