/*
 * Derives PC service answers from the host: text files under /proc and /sys supply hardware and
 * system values, while library calls supply the clock, terminal size and user. File paths pass
 * through path(), so another root redirects them to a different tree; the terminal, user and
 * gethostname queries run only when the root is "/". The drive calls share a mount list that
 * volumes() builds on first use and then keeps, and volumeOfDrive() turns a zero-based drive
 * number into an entry of it. A source that cannot be read leads to a default or an error code.
 */
#include "linux_facts.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "bootsector.h"

namespace pcdos {

namespace {

constexpr uint16_t kConventionalCapKb = 640;
// biosDataWord() lays out four serial port words first, then three parallel port words, so these
// counts also fix the offsets at which each group starts.
constexpr uint16_t kSerialSlots = 4;
constexpr uint16_t kParallelSlots = 3;
constexpr size_t kMaxVolumes = 23;  // C: to Y:

// Block devices that are not fixed disks of the PC.
const char* const kNotFixed[] = {"loop", "ram", "zram", "sr", "fd", "nbd"};

// An empty file still counts as read and leaves line empty, so callers that need content must
// check for that.
bool readFirstLine(const std::string& file, std::string& line) {
    std::ifstream in(file);
    if (!in)
        return false;
    std::getline(in, line);
    return true;
}

// Base 0 lets the text choose, so "0x3F8" reads as hexadecimal. Text after the number is ignored.
// A file that cannot be read, or whose first line is empty, leaves value as the caller set it.
bool readNumber(const std::string& file, unsigned long long& value, int base = 0) {
    std::string line;
    if (!readFirstLine(file, line) || line.empty())
        return false;
    char* end = nullptr;
    // strtoull reports overflow through errno but does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    value = std::strtoull(line.c_str(), &end, base);
    return errno == 0 && end != line.c_str();
}

// The value of "key : value" in a /proc file such as cpuinfo or meminfo.
bool findField(const std::string& file, const std::string& key, std::string& value) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        // cpuinfo pads its keys with tabs before the colon; without the trim "cpu MHz" would not
        // compare equal.
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
            name.pop_back();
        if (name != key)
            continue;
        size_t start = line.find_first_not_of(" \t", colon + 1);
        value = start == std::string::npos ? std::string() : line.substr(start);
        // The first match wins, so for cpuinfo the answer is that of the first processor listed.
        return true;
    }
    return false;
}

bool isDirectory(const std::string& p) {
    DIR* d = opendir(p.c_str());
    if (!d)
        return false;
    closedir(d);
    return true;
}

// A directory that cannot be opened gives an empty list. Names are sorted because readdir promises
// no order, and callers that take the first match need a repeatable one.
std::vector<std::string> listDirectory(const std::string& p) {
    std::vector<std::string> names;
    DIR* d = opendir(p.c_str());
    if (!d)
        return names;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] != '.')
            names.emplace_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// mountinfo escapes blanks and the like as \ooo.
std::string unescapeMount(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Three more characters must follow the backslash. For "\040" the digits give 4 * 8 + 0 =
        // 32, a blank; a sequence with a non-octal digit is copied unchanged.
        if (s[i] == '\\' && i + 3 < s.size()) {
            int v = 0;
            bool ok = true;
            for (size_t k = 1; k <= 3; ++k) {
                if (s[i + k] < '0' || s[i + k] > '7') {
                    ok = false;
                    break;
                }
                v = v * 8 + (s[i + k] - '0');
            }
            if (ok) {
                out += static_cast<char>(v);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

uint32_t saturate32(unsigned long long v) {
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

}  // namespace

LinuxFacts::LinuxFacts(std::string root) : root_(std::move(root)) {
    // Trailing slashes go because the paths appended later start with one. The size check keeps
    // "/" itself, which other methods compare against to recognise the real machine.
    while (root_.size() > 1 && root_.back() == '/')
        root_.pop_back();
}

std::string LinuxFacts::path(const std::string& rel) const {
    if (root_ == "/")
        return rel;
    return root_ + rel;
}

VideoConfig LinuxFacts::videoConfig() {
    VideoConfig v;
    v.textCols = 80;
    v.textRows = 25;
    // Under another root the 80 by 25 default stands, so the result does not depend on the
    // terminal in use. Otherwise the first of the three streams that reports a nonzero size
    // decides, which still works when output is redirected.
    if (root_ == "/") {
        winsize ws{};
        for (int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
            if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
                v.textCols = static_cast<int16_t>(std::min<int>(ws.ws_col, SHRT_MAX));
                v.textRows = static_cast<int16_t>(std::min<int>(ws.ws_row, SHRT_MAX));
                break;
            }
        }
    }
    bool haveDrm = false;
    bool connected = false;
    for (const std::string& name : listDirectory(path("/sys/class/drm"))) {
        if (!startsWith(name, "card"))
            continue;
        // A name without a hyphen, such as card0, is the adapter; card0-VGA-1 is one of its
        // connectors and has a status file.
        if (name.find('-') == std::string::npos) {
            haveDrm = true;
            continue;
        }
        std::string status;
        if (readFirstLine(path("/sys/class/drm/" + name + "/status"), status) && status == "connected")
            connected = true;
    }
    std::string fb = path("/sys/class/graphics/fb0");
    bool haveFb = isDirectory(fb);
    if (haveDrm || haveFb)
        v.adapter = 8;  // VGA
    if (connected)
        v.monitor = 16;  // Analog_Color
    std::string size;
    unsigned long long bpp = 0;
    if (haveFb && readFirstLine(fb + "/virtual_size", size) && readNumber(fb + "/bits_per_pixel", bpp, 10)) {
        unsigned long long w = 0, h = 0;
        if (std::sscanf(size.c_str(), "%llu,%llu", &w, &h) == 2) {
            // For 1024 by 768 at 32 bits this is 1024 * 768 * 32 / 8 / 1024 = 3072 KB. Larger
            // results are capped at 32767, the limit of the signed 16-bit field.
            unsigned long long kb = w * h * bpp / 8 / 1024;
            v.memoryKb = static_cast<int16_t>(std::min<unsigned long long>(kb, SHRT_MAX));
        }
    }
    return v;
}

int LinuxFacts::cpuFamily() {
    std::string value;
    std::string cpuinfo = path("/proc/cpuinfo");
    // Only x86 processors report a vendor and family this way.
    if (!findField(cpuinfo, "vendor_id", value) || !findField(cpuinfo, "cpu family", value))
        return -1;
    return std::atoi(value.c_str());
}

double LinuxFacts::cpuClockMhz() {
    unsigned long long khz = 0;
    // The rated maximum comes first, in kHz, so 3600000 becomes 3600.0. The cpuinfo figure is the
    // fallback, and 0.0 means that neither source gave a clock.
    if (readNumber(path("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"), khz, 10) && khz > 0)
        return static_cast<double>(khz) / 1000.0;
    std::string value;
    if (findField(path("/proc/cpuinfo"), "cpu MHz", value))
        return std::max(0.0, std::strtod(value.c_str(), nullptr));
    return 0.0;
}

uint32_t LinuxFacts::biosTicks() {
    // The BIOS timer runs at 1193182 / 65536 Hz.
    uint64_t ms = hubclock::realMonotonicMs();
    // Multiplying before dividing keeps the fraction: 1000 ms gives 18 ticks. The 64-bit product
    // leaves room for long uptimes, and the cast makes the count wrap at 32 bits.
    return static_cast<uint32_t>(ms * 1193182ull / 65536000ull);
}

uint16_t LinuxFacts::conventionalKb() {
    for (const std::string& entry : listDirectory(path("/sys/firmware/memmap"))) {
        std::string dir = path("/sys/firmware/memmap/" + entry);
        unsigned long long start = 1, end = 0;
        std::string type;
        // Only the RAM range that starts at address 0 describes conventional memory.
        if (!readNumber(dir + "/start", start, 16) || start != 0 || !readNumber(dir + "/end", end, 16) ||
            !readFirstLine(dir + "/type", type) || type != "System RAM")
            continue;
        // The end address is inclusive, hence the + 1: an end of 9fbff gives 654336 / 1024 = 639
        // KB. Without a matching range the answer is the full 640.
        return static_cast<uint16_t>(std::min<unsigned long long>((end + 1) / 1024, kConventionalCapKb));
    }
    return kConventionalCapKb;
}

uint32_t LinuxFacts::extendedKb() {
    std::string value;
    if (!findField(path("/proc/meminfo"), "MemTotal", value))
        return 0;
    unsigned long long kb = std::strtoull(value.c_str(), nullptr, 10);
    // The first 1024 KB lie below extended memory. The comparison keeps a smaller total from
    // wrapping round to a huge unsigned value.
    return saturate32(kb > 1024 ? kb - 1024 : 0);
}

DosVersion LinuxFacts::dosVersion() {
    std::string release;
    DosVersion v;
    if (!readFirstLine(path("/proc/sys/kernel/osrelease"), release))
        return v;
    unsigned major = 0, minor = 0;
    // One number is enough, in which case minor stays 0. A release of "6.1.0" yields 6 and 1; each
    // part is capped at 255 to fit its byte.
    if (std::sscanf(release.c_str(), "%u.%u", &major, &minor) >= 1) {
        v.major = static_cast<uint8_t>(std::min(major, 255u));
        v.minor = static_cast<uint8_t>(std::min(minor, 255u));
    }
    return v;
}

uint16_t LinuxFacts::biosDataWord(uint16_t offset) {
    // Entries are two bytes wide, so an odd offset falls between two of them.
    if (offset % 2 != 0)
        return 0;
    unsigned long long port = 0;
    if (offset < 2 * kSerialSlots) {
        std::string dir = path("/sys/class/tty/ttyS" + std::to_string(offset / 2));
        unsigned long long type = 0;
        // A serial port counts when a UART answered at its address.
        if (readNumber(dir + "/port", port, 0) && readNumber(dir + "/type", type, 10) && type != 0)
            return static_cast<uint16_t>(port);
        return 0;
    }
    // Offset 8 is parallel slot 0 and offset 12 is slot 2; from 14 on the slot check fails and the
    // answer is 0.
    uint16_t slot = static_cast<uint16_t>((offset - 2 * kSerialSlots) / 2);
    if (slot < kParallelSlots &&
        readNumber(path("/proc/sys/dev/parport/parport" + std::to_string(slot) + "/base-addr"), port, 10))
        return static_cast<uint16_t>(port);
    return 0;
}

uint16_t LinuxFacts::equipmentList() {
    int diskettes = 0;
    for (const std::string& name : listDirectory(path("/sys/block"))) {
        if (startsWith(name, "fd"))
            ++diskettes;
    }
    if (diskettes == 0)
        return 0;
    diskettes = std::min(diskettes, 4);
    // Bit 0 says that diskettes exist, and bits 6 and 7 hold their number less one. Two drives
    // give 0x0001 | 1 << 6 = 0x41; the cap at 4 keeps the count within two bits.
    return static_cast<uint16_t>(0x0001 | (diskettes - 1) << 6);
}

const std::vector<LinuxFacts::Volume>& LinuxFacts::volumes() {
    if (volumesRead_)
        return volumes_;
    // Set before reading, so a failed or empty read is remembered too. The list then stays
    // unchanged, which keeps the pointers from volumeOfDrive() valid.
    volumesRead_ = true;
    std::ifstream in(path("/proc/self/mountinfo"));
    std::string line;
    std::set<std::string> seen;
    // Accepted mounts take letters in mount table order, starting at C:.
    while (std::getline(in, line) && volumes_.size() < kMaxVolumes) {
        std::istringstream fields(line);
        std::string id, parent, devno, rootDir, mountPoint;
        if (!(fields >> id >> parent >> devno >> rootDir >> mountPoint))
            continue;
        std::string word;
        // A varying number of optional fields stands before the lone "-"; the file system type and
        // source follow it.
        while (fields >> word && word != "-") {
        }
        std::string fsType, source;
        // Sources outside /dev/, such as proc or tmpfs, are no disks. The device number check
        // keeps a volume mounted in several places from taking several letters.
        if (!(fields >> fsType >> source) || !startsWith(source, "/dev/") || seen.count(devno))
            continue;
        char resolved[PATH_MAX];
        std::string link = path("/sys/dev/block/" + devno);
        // The resolved folder ends in the kernel's own device name, which the prefix list needs,
        // since the mount source may be an alias.
        if (!realpath(link.c_str(), resolved))
            continue;
        std::string dir = resolved;
        std::string name = dir.substr(dir.rfind('/') + 1);
        bool excluded = false;
        for (const char* prefix : kNotFixed)
            excluded = excluded || startsWith(name, prefix);
        if (excluded)
            continue;
        unsigned long long removable = 0;
        // A partition keeps its disk's removable flag in the disk's folder.
        if (!readNumber(dir + "/removable", removable, 10))
            readNumber(dir.substr(0, dir.rfind('/')) + "/removable", removable, 10);
        // If neither folder has a readable flag, removable is still 0 and the volume counts as
        // fixed.
        if (removable != 0)
            continue;
        Volume v;
        v.device = name;
        v.mountPoint = unescapeMount(mountPoint);
        unsigned long long sectors = 0;
        readNumber(dir + "/size", sectors, 10);
        v.sectors = sectors;
        seen.insert(devno);
        volumes_.push_back(v);
    }
    return volumes_;
}

const LinuxFacts::Volume* LinuxFacts::volumeOfDrive(uint8_t drive) {
    const std::vector<Volume>& list = volumes();
    // Drive 2 is C: and maps to entry 0. The check for A: and B: must come before the subtraction,
    // which would go negative for them.
    if (drive < 2 || static_cast<size_t>(drive - 2) >= list.size())
        return nullptr;
    return &list[drive - 2];
}

RegResult LinuxFacts::absRead(uint8_t drive, uint16_t count, uint16_t first,
                              std::span<uint8_t> buffer) {
    const Volume* v = volumeOfDrive(drive);
    // Only a read of the single first sector can be answered, as no other sector is made up here.
    if (!v || count != 1 || first != 0)
        return {true, kErrorUnknownUnit};
    // This separate code tells the caller that the drive exists but needs absReadPacket(), which
    // has no such size limit.
    if (v->sectors > kShortReadSectors)
        return {true, kErrorVolumeTooLarge};
    // A Linux volume has no FAT boot sector of its own; the drive shows the
    // sector DOS would see for a volume of that size.
    if (!fillBootSector(buffer, v->sectors))
        return {true, kErrorUnknownUnit};
    return {false, 0};
}

RegResult LinuxFacts::absReadPacket(uint8_t drive, uint32_t first, uint16_t count,
                                    std::span<uint8_t> buffer) {
    const Volume* v = volumeOfDrive(drive);
    if (!v || count != 1 || first != 0 || !fillBootSector(buffer, v->sectors))
        return {true, kErrorUnknownUnit};
    return {false, 0};
}

uint16_t LinuxFacts::diskFreeAx(uint8_t driveNumber) {
    // Numbers here start at 1 for A:, unlike in absRead(), so 3 becomes drive 2, which is C:. Zero
    // names no particular drive and is refused before the subtraction.
    if (driveNumber == 0)
        return 0xFFFF;
    const Volume* v = volumeOfDrive(static_cast<uint8_t>(driveNumber - 1));
    struct statvfs st {};
    // statvfs serves only to confirm that the mount point answers; its figures do not enter the
    // result.
    if (!v || statvfs(path(v->mountPoint).c_str(), &st) != 0)
        return 0xFFFF;
    return 64;  // sectors per cluster of the boot sector we show
}

bool LinuxFacts::machineName(char (&name)[16]) {
    // The name is padded with blanks to 15 characters and ends in a zero byte. Longer host names
    // are cut, and a false return leaves the blanks in place.
    std::memset(name, ' ', 15);
    name[15] = '\0';
    std::string host;
    if (!readFirstLine(path("/proc/sys/kernel/hostname"), host) && root_ == "/") {
        char buf[256] = {};
        if (gethostname(buf, sizeof buf - 1) == 0)
            host = buf;
    }
    if (host.empty() || host == "(none)")
        return false;
    std::memcpy(name, host.data(), std::min<size_t>(host.size(), 15));
    return true;
}

HostNetwork LinuxFacts::hostNetwork() {
    HostNetwork net;
    net.present = true;
    net.nosType = "Linux";
    net.transport = "TCP/IP";
    if (root_ == "/") {
        if (passwd* pw = getpwuid(geteuid()))
            net.user = pw->pw_name;
    }
    std::ifstream routes(path("/proc/net/route"));
    std::string line;
    std::getline(routes, line);  // heading
    std::string iface;
    unsigned long bestMetric = ~0ul;
    while (std::getline(routes, line)) {
        std::istringstream f(line);
        std::string name, dest, gateway, flags, refcnt, use, metric, mask;
        if (!(f >> name >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask))
            continue;
        unsigned long m = std::strtoul(metric.c_str(), nullptr, 10);
        // Flags bit 0: the route is up.
        if (dest == "00000000" && mask == "00000000" && (std::strtoul(flags.c_str(), nullptr, 16) & 1) &&
            m < bestMetric) {
            iface = name;
            bestMetric = m;
        }
    }
    if (iface.empty())
        return net;
    std::string address;
    if (!readFirstLine(path("/sys/class/net/" + iface + "/address"), address))
        return net;
    unsigned b[6];
    char tail;
    // The trailing %c makes longer hardware addresses convert seven items instead of six, so they
    // are rejected rather than cut to six bytes.
    if (std::sscanf(address.c_str(), "%x:%x:%x:%x:%x:%x%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5],
                    &tail) != 6)
        return net;
    bool allZero = true;
    for (int i = 0; i < 6; ++i) {
        net.mac[i] = static_cast<uint8_t>(b[i]);
        allZero = allZero && b[i] == 0;
    }
    // Point-to-point links answer 00:00:00:00:00:00; that is no address.
    net.hasMac = !allZero;
    return net;
}

hubclock::DateTime LinuxFacts::localTime() { return hubclock::localNow(); }

}  // namespace pcdos
